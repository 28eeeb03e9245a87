/*
 * Turns a connection's assembly records into data-set rows and back, reads EDS files into a flat
 * key table, and answers what a binding key such as "0:O:2" stands for. Rows come from the
 * assembly's payload variables or, failing these, from comma-separated lists, the form
 * eipStoreDataSetRows() writes. Binding keys are resolved along two routes: names and help texts
 * through the rows of a device item, PLC types through the attributes of a Device element.
 */
#include "EipDataSetRows.h"

#include <ferrule/model/EipConnection.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/util/EipUtils.h>

#include <QDomElement>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <algorithm>

namespace {

// On failure *value is 0. Negative numbers pass, so callers that use the value as an index check
// the range themselves.
bool readIndex(const QString &text, int *value)
{
    bool ok = false;
    *value = text.toInt(&ok, 10);
    return ok;
}

// The row a key points at, or null; rows holds the direction's rows for as long as the pointer is used.
const EipDataSetRow *bindingRow(const EipDeviceItem *device, const QString &key, QList<EipDataSetRow> &rows)
{
    const QStringList parts = key.split(QLatin1Char(':'));
    if (!device || parts.size() != 3)
        return nullptr;
    int c = 0, r = 0;
    if (!readIndex(parts.at(0), &c) || !readIndex(parts.at(2), &r) || c < 0 || c >= device->userConnections.size()
        || r < 0)
        return nullptr;
    rows = eipDataSetRows(device, device->userConnections.at(c), parts.at(1) == QLatin1String("O"));
    return r < rows.size() ? &rows.at(r) : nullptr;
}

// The sort position of a well-formed binding key; false for any other text.
bool keyOrder(const QString &key, int order[3])
{
    const QStringList parts = key.split(QLatin1Char(':'));
    if (parts.size() != 3 || (parts.at(1) != QLatin1String("O") && parts.at(1) != QLatin1String("I")))
        return false;
    order[1] = parts.at(1) == QLatin1String("O") ? 0 : 1;
    return readIndex(parts.at(0), &order[0]) && readIndex(parts.at(2), &order[2]);
}

} // namespace

bool eipBindingKeyLess(const QString &a, const QString &b)
{
    // The arrays stay unset or half filled for a key of another form, so the tests below have to
    // come before any use of them.
    int x[3], y[3];
    const bool wellA = keyOrder(a, x), wellB = keyOrder(b, y);
    if (wellA != wellB)
        return wellA;
    // Keys such as "1:O:0" and "01:O:0" hold equal numbers; comparing their text still gives them
    // a fixed order. Otherwise the numbers decide, so "2:O:0" comes before "10:O:0".
    if (!wellA || std::equal(x, x + 3, y))
        return a < b;
    return std::lexicographical_compare(x, x + 3, y, y + 3);
}

QList<EipDataSetRow> eipDataSetRows(const EipDeviceItem *device, const EipConnection &c, bool output)
{
    if (!device)
        return {};
    const int size = output ? c.effectiveO2tSize() : c.effectiveT2oSize();
    if (size <= 0)
        return {};
    const EipEdsParam *assembly = output ? c.o2tAssembly.get() : c.t2oAssembly.get();
    const EipEdsParam *sizeParam = output ? c.o2tSizeParam.get() : c.t2oSizeParam.get();
    // Declared at this level because layout may point at it until the function ends.
    EipEdsParam buffer;
    const EipEdsParam *layout = EipUtils::resolveAssemblyParam(device, assembly, sizeParam, &buffer);
    if (!layout)
        return {};
    QList<EipDataSetRow> rows;
    for (const EipAssemblyVariable &v : EipUtils::assemblyPayloadVariables(device, assembly, size))
        rows.append({v.name, v.dataType, v.bitLength, v.comment});
    // Payload variables are returned as they are; the size correction below is for rows built from
    // the lists.
    if (!rows.isEmpty())
        return rows;
    const QStringList names = layout->Name.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList types = layout->DataType.split(QLatin1Char(','));
    const QStringList helps = layout->HelpString.split(QLatin1Char(','));
    // At least one row is made, so an assembly without member names still shows one and
    // rows.last() below has something to refer to.
    const int n = qMax(1, names.size());
    for (int i = 0; i < n; ++i) {
        EipDataSetRow row;
        row.name = names.value(i).trimmed();
        if (row.name.isEmpty())
            row.name = output ? QStringLiteral("Output Data") : QStringLiteral("Input Data");
        row.dataType = EipUtils::edsTypeToIecName(i < types.size() ? types.at(i) : layout->DataType);
        // The width comes from the record, then from the type; 8 bits stand in when neither gives
        // one.
        row.bitLength = layout->memberBits(i);
        if (row.bitLength <= 0)
            row.bitLength = EipUtils::iecTypeBits(row.dataType);
        if (row.bitLength <= 0)
            row.bitLength = 8;
        row.help = i < helps.size() ? helps.at(i) : layout->HelpString;
        rows.append(row);
    }
    int total = 0;
    for (const EipDataSetRow &row : rows)
        total += row.bitLength;
    // The last row takes up the difference to the connection's size: with 4 bytes and rows of 16
    // and 8 bits it grows from 8 to 16. When the other rows already fill the size, it is held at
    // one bit.
    if (total != size * 8) {
        int &last = rows.last().bitLength;
        last = last + size * 8 - total;
        if (last < 2)
            last = 1;
    }
    return rows;
}

void eipStoreDataSetRows(EipConnection &connection, bool output, const QList<EipDataSetRow> &rows)
{
    // An existing record keeps its other fields, such as DefaultValue; only the lists and the size
    // are replaced.
    std::unique_ptr<EipEdsParam> &slot = output ? connection.o2tAssembly : connection.t2oAssembly;
    if (!slot)
        slot = std::make_unique<EipEdsParam>();
    QStringList names, types, sizes, helps;
    int bits = 0;
    for (const EipDataSetRow &row : rows) {
        names.append(row.name);
        types.append(row.dataType);
        sizes.append(QString::number(row.bitLength));
        helps.append(row.help);
        bits += qMax(1, row.bitLength);
    }
    slot->Name = names.join(QLatin1Char(','));
    slot->DataType = types.join(QLatin1Char(','));
    slot->DataSizeRaw = sizes.join(QLatin1Char(','));
    slot->HelpString = helps.join(QLatin1Char(','));
    // Rounded up to whole bytes: three rows of 1 bit and one of 16 make 19 bits, so 3 bytes. No
    // rows give 0.
    slot->SizeBytes = (bits + 7) / 8;
    (output ? connection.o2tSize : connection.t2oSize) = slot->SizeBytes;
}

QHash<QString, QString> eipReadEdsKeys(const QString &path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 1)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // Cutting at the last semicolon drops the terminator and what follows it: "Revision = 1.1;
        // note" under [File] gives file/revision with the value 1.1.
        const int semicolon = value.lastIndexOf(QLatin1Char(';'));
        if (semicolon >= 0)
            value = value.left(semicolon).trimmed();
        if (value.size() > 1 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        // A repeated key overwrites the earlier value.
        keys.insert(section + QLatin1Char('/') + line.left(eq).trimmed().toLower(), value);
    }
    return keys;
}

QString eipAiBindingVariable(const EipDeviceItem *device, const QString &bindingKey)
{
    QList<EipDataSetRow> rows;
    // The pointer leads into rows, so the name is copied out before that list goes.
    const EipDataSetRow *row = bindingRow(device, bindingKey, rows);
    return row ? row->name : QString();
}

QString eipAiBindingHelp(const EipDeviceItem *device, const QString &bindingKey)
{
    QList<EipDataSetRow> rows;
    const EipDataSetRow *row = bindingRow(device, bindingKey, rows);
    return row ? row->help : QString();
}

EipBindingPlcType eipAiBindingPlcType(const QDomElement &device, const QString &bindingKey)
{
    EipBindingPlcType result;
    const QStringList parts = bindingKey.split(QLatin1Char(':'));
    int c = 0, r = 0;
    if (parts.size() != 3 || !readIndex(parts.at(0), &c) || !readIndex(parts.at(2), &r) || c < 0 || r < 0)
        return result;
    const QDomElement connection = eipAiConnectionElementAt(device, c);
    if (connection.isNull())
        return result;
    const QString prefix = eipAiDataSetAttributePrefix(connection, parts.at(1) == QLatin1String("O"));
    const QString type =
        connection.attribute(prefix + QLatin1String("DataType")).split(QLatin1Char(',')).value(r).trimmed().toUpper();
    int size = 0;
    if (!readIndex(connection.attribute(prefix + QLatin1String("DataSizeRaw")).split(QLatin1Char(',')).value(r),
                   &size))
        size = 0;
    // A size of 1 makes the entry a BOOL whatever type is written, and a BOOL stays one bit wide
    // whatever size is given.
    if (type == QLatin1String("BOOL") || size == 1)
        return {QStringLiteral("BOOL"), 1, 1};
    result.type = type.isEmpty() ? QStringLiteral("UINT") : type;
    // Sixteen bits is the smallest width here: a SINT of 8 gets 16, a DINT of 32 keeps 32. A
    // missing or unreadable size counts as 0 and so gives 16 too.
    result.bitWidth = size > 16 ? size : 16;
    return result;
}

QString eipAiDataSetAttributePrefix(const QDomElement &connection, bool output)
{
    const QString base = output ? QStringLiteral("o2tDs") : QStringLiteral("t2oDs");
    // The mere presence of either attribute decides, not its value.
    if (connection.hasAttribute(base + QLatin1String("Name")) || connection.hasAttribute(base + QLatin1String("Has")))
        return base;
    return output ? QStringLiteral("o2tAsm") : QStringLiteral("t2oAsm");
}

QDomElement eipAiConnectionElementAt(const QDomElement &device, int position)
{
    if (position < 0)
        return QDomElement();
    const QDomElement list = device.firstChildElement(QStringLiteral("UserConnections"));
    int i = 0;
    // Only Connection elements are counted. A missing list ends the loop at once, because its
    // first child is null.
    for (QDomElement c = list.firstChildElement(QStringLiteral("Connection")); !c.isNull();
         c = c.nextSiblingElement(QStringLiteral("Connection")), ++i)
        if (i == position)
            return c;
    return QDomElement();
}
