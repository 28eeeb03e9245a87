#pragma once

#include <QHash>
#include <QList>
#include <QString>

class EipConnection;
class EipDeviceItem;
class QDomElement;

// One member row of a connection's data set, as the connection page, the
// configuration file and the AI document list it.
struct EipDataSetRow
{
    QString name;
    QString dataType;
    int bitLength = 0;
    QString help;
};

// The rows of one direction (output: originator to target); none without a device or a size.
QList<EipDataSetRow> eipDataSetRows(const EipDeviceItem *device, const EipConnection &connection, bool output);

// Makes the rows the direction's data set: the assembly record's lists, its size in bytes (a row below one bit
// counting as one) and the connection's size of that direction.
void eipStoreDataSetRows(EipConnection &connection, bool output, const QList<EipDataSetRow> &rows);

// Every "section/key" entry of an EDS file (both lower-case) with its value; empty when the file does not open.
QHash<QString, QString> eipReadEdsKeys(const QString &path);

// Binding keys in the order of the scanner's I/O map: by connection, output before input, then by row;
// keys of another form after them, by text.
bool eipBindingKeyLess(const QString &a, const QString &b);

// The row a binding key "connection:O|I:row" points at, by name or help; empty when it points at none.
QString eipAiBindingVariable(const EipDeviceItem *device, const QString &bindingKey);
QString eipAiBindingHelp(const EipDeviceItem *device, const QString &bindingKey);

// The PLC type a mapping entry asks for; regionHint 1 is the bit area M, 3 the word area D.
struct EipBindingPlcType
{
    QString type = QStringLiteral("UINT");
    int bitWidth = 16;
    int regionHint = 3;
};
EipBindingPlcType eipAiBindingPlcType(const QDomElement &device, const QString &bindingKey);

// "o2tDs"/"t2oDs" when the element carries that data set, else the assembly prefix "o2tAsm"/"t2oAsm".
QString eipAiDataSetAttributePrefix(const QDomElement &connection, bool output);
// The Connection element at that position of a Device element's first UserConnections; null when none.
QDomElement eipAiConnectionElementAt(const QDomElement &device, int position);
