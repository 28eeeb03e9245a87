#pragma once

#include <QString>
#include <QStringList>

// The map from a simulated PLC's logical serial ports (com0, com1, ...) to
// this machine's serial ports, kept per PLC name in the simulator's settings
// (SimulatorSettings, group "ComPortMap/<name>").

// Local serial port names in normal form, without duplicates, in the order
// of the number they end in.
QStringList listSerialPorts();
// Trimmed, without a device prefix ("\\.\" or "/dev/") and trailing ':';
// COM port names are upper-cased (" com3: " gives COM3). Other names are
// device names of this system and keep their case (ttyUSB0).
QString normalizeComPortName(const QString &text);
bool comPortNumberLess(const QString &a, const QString &b);
QString comPortMapGroup(const QString &plcName);
QString comPortMapLookup(const QString &plcName, const QString &logicalPort);
// The device to open for a mapped port ("/dev/" and the name), empty when unmapped.
QString comPortDevicePath(const QString &plcName, const QString &logicalPort);
// Stores the mapping; an empty port removes it.
void comPortMapStore(const QString &plcName, const QString &logicalPort, const QString &port);
QStringList comPortMapKeys(const QString &plcName);

// The PLC the calling thread works for, whose map the serial modules use.
void setCurrentInstanceName(const char *utf8Name);
// The device path of a logical port of the current PLC, with its zero, into
// `out`: 0 on success; -1 when unmapped, an argument is missing or the path
// does not fit (out is then left as it was).
int resolveComPort(const char *logicalPort, char *out, int outSize);
