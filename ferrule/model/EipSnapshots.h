#pragma once

#include <ferrule/model/EipConnection.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class EipDeviceItem;
class QDomDocument;
class QDomElement;

// The editable settings of one device, as the device pages change them.
struct DeviceConfigSnapshot
{
    QString ip;
    EipElectronicKeying keying;
    EipConnectionParameters connectionParameters;
    QByteArray connectionsXml;
    QHash<QString, QString> ioPlcMapping;
    QString deviceStateAddress;
    bool notDownLoadToPlc = false;

    bool operator==(const DeviceConfigSnapshot &o) const;
    bool operator!=(const DeviceConfigSnapshot &o) const { return !(*this == o); }
};

struct VoRuzeSessionEntry
{
    int uniqueId = -1;
    QString name;
    QString moduleName;
    QString version;
    bool fixIO = false;
    QString ip;
    QString edsPath;
    QByteArray doReroDadidi;
    int lane = -1;
    int slot = -1;

    bool operator==(const VoRuzeSessionEntry &o) const;
};

using VoRuzeSession = QList<VoRuzeSessionEntry>;

DeviceConfigSnapshot eipCaptureDeviceConfig(const EipDeviceItem *device);
VoRuzeSession eipCaptureVoRuzeSession(const QList<EipDeviceItem *> &devices);
void eipApplyDeviceElement(EipDeviceItem *device, const QDomElement &element);

// The configuration file's forms of a connection and of its parts, shared with the snapshots.
QDomElement eipConnectionElement(QDomDocument &doc, const EipDeviceItem *device, const EipConnection &connection);
QList<EipConnection> eipReadConnections(const QDomElement &userConnections, const EipDeviceItem *device);
EipConnectionParameters eipReadConnectionParameters(const QDomElement &element);
// Applies an "ElectronicKeying" element; keepValues keeps the current value texts for missing attributes.
void eipReadKeying(const QDomElement &element, EipElectronicKeying &keying, bool keepValues);
QHash<QString, QString> eipReadMapping(const QDomElement &element);
