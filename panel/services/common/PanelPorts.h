#pragma once

#include <QList>
#include <QString>

namespace Hmi {

// One physical port of the panel as configurations name it.
struct PanelPort
{
    QString name;
    QString kind;
    QString device;
};

QList<PanelPort> panelPorts();
// A panel serial port name (any case) or a /dev path to its device; empty otherwise.
QString serialDeviceForPort(const QString &port);
// A panel Ethernet port name (any case) or an ethN name to its interface; empty otherwise.
QString nicForPort(const QString &port);
bool portIsRs485(const QString &port);

QString systemPanelId();
QString systemSerial();
QString cpuInfoSerial();
// The same, reading the given files in place of the system's (for tests).
QString systemSerialFrom(const QString &deviceTreePath, const QString &cpuInfoPath);
QString cpuInfoSerialFrom(const QString &cpuInfoPath);

QString applyServiceTokens(const QString &text, const QString &panelId, const QString &serial);

} // namespace Hmi
