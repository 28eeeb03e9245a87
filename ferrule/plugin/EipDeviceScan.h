#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class EipConfigWidget;
class QWidget;

// What the catalogue says about one scanned device.
struct EipScanMatch
{
    QString edsPath;
    QString catalog;
    QString revision;
    QString moduleName;
    bool fixIO = false;
    // No revision folder is at or below the device's revision: the highest is taken.
    bool revisionFallback = false;
    // The device's revision is above every revision folder.
    bool revisionNewer = false;
    int revisionMajor = 0;
    int revisionMinor = 0;
};

struct EipScannedDevice
{
    QString productCode;
    QString revision;
    QString ip;
};

// One request of the plug-in's class through the widget's connect service.
bool plcConnectRead(EipConfigWidget *widget, quint8 command, quint16 subCommand, QByteArray *payload,
                    quint32 *status, quint32 timeoutMs = 0);
EipScanMatch matchScannedDevice(const QString &deviceXmlPath, const QString &productCode, const QString &revision);
// The result text of a scan reply; false when the reply holds none.
bool eipScanResultText(const QByteArray &payload, QString *text);
QList<EipScannedDevice> eipScannedDevices(const QString &text);
// Adds every device of a scan reply, each as its own undo step; false when the reply cannot be read.
bool eipAddScanResult(EipConfigWidget *widget, const QByteArray &payload);
// The whole scan with its progress dialog; false without a widget or connect service.
bool eipScanDevices(EipConfigWidget *widget, QWidget *parent);
