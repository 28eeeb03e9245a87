#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class EipDeviceItem;
class Fieldbusplugins;
class IFieldbusMapService;
struct EipEdsParam;

struct EipIoMapRow
{
    QString key;
    QString type;
    QString bitWidth;
    QString name;
    QString description;
};

struct FieldbusMapReply;

struct EipPlcAddress
{
    enum Region { None, M, D };
    Region region = None;
    qint32 start = 0;
    qint32 end = 0;
};

struct EipAddressCursor
{
    qint32 mLow = 0;
    qint32 mHigh = 8191;
    qint32 dLow = 0;
    qint32 dHigh = 8191;
    qint32 nextM = 0;
    qint32 nextD = 0;
};

QVector<EipIoMapRow> collectMappingRows(const EipDeviceItem *device);
QVector<QPair<QString, QString>> mappingRowPairs(const EipDeviceItem *device);
bool parsePlcAddress(const QString &text, EipPlcAddress &out);
QString normalizeIecTypeName(const QString &text);
int wordsForType(const QString &type, const QString &bitWidth);
int wordsForBits(const QString &bitWidth);
QString bitWidthForType(const QString &type);
QString memberTypeText(const EipEdsParam &description, int index, int count);
// The raw type texts of all members at once.
QStringList memberTypeTexts(const EipEdsParam &description, int count);
QStringList splitCommaList(const QString &text);
void setMappingAddress(EipDeviceItem *device, const QString &key, const QString &address);
EipAddressCursor scanAddressCursor(const EipDeviceItem *device);
QString allocateLocalAddress(const QString &type, const QString &bitWidth, EipAddressCursor &cursor);
bool allocateRowAddress(Fieldbusplugins *plugin, EipDeviceItem *device, const QString &key, const QString &type,
                        const QString &bitWidth, QString &address);
// Mode 1 gives every row a new address; any other mode keeps what is valid.
void syncDeviceMapping(Fieldbusplugins *plugin, EipDeviceItem *device, int mode);
void releaseDeviceBindings(Fieldbusplugins *plugin, EipDeviceItem *device);
// One request for a row of the device; true when the service accepted it.
bool sendMapRequest(IFieldbusMapService *service, const EipDeviceItem *device, quint8 operation, const QString &key,
                    const QString &type, const QString &bitWidth, const QString &address, FieldbusMapReply &reply);
// The service a device's requests go to: the plug-in's for the device's widget, else the widget's own.
IFieldbusMapService *eipMapServiceFor(Fieldbusplugins *plugin, const EipDeviceItem *device);
