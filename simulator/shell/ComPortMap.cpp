/*
 * Keeps a table of logical to local serial ports per PLC name in the settings, with no copy held
 * in memory, so each lookup reads the stored state. Names are normalised on the way in and again
 * on the way out. A serial module's request runs from resolveComPort through comPortDevicePath to
 * comPortMapLookup, and uses the PLC name that setCurrentInstanceName left on the same thread.
 */
#include "ComPortMap.h"

#include <firmware/SimulatorSettings.h>

#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>
#include <cstring>

namespace {

// One name per thread, so instances on different threads do not see each other's. Where it was
// never set it is empty, and resolveComPort then reads the "default" group.
thread_local QString t_instanceName;

const QString kDevicePrefix = QStringLiteral("/dev/");

template <typename Work>
auto withGroup(const QString &plcName, Work work)
{
    // The settings object lives only for this call, so `work` must return values and nothing that
    // refers into it.
    SimulatorSettings settings;
    settings.beginGroup(comPortMapGroup(plcName));
    return work(settings);
}

QString mapKey(const QString &logicalPort)
{
    // " COM0" and "com0" become the same key, so case and outer blanks do not matter.
    return logicalPort.trimmed().toLower();
}

int trailingNumber(const QString &name)
{
    // "ttyUSB12" gives 12. A name without a final digit leaves an empty string, which toInt()
    // turns into 0, so it sorts first.
    int start = name.size();
    while (start > 0 && name.at(start - 1).isDigit())
        --start;
    return name.midRef(start).toInt();
}

} // namespace

QString normalizeComPortName(const QString &text)
{
    QString name = text.trimmed();
    // The escaped literal is the four characters \\.\, hence the 4 removed.
    if (name.startsWith(QLatin1String("\\\\.\\")))
        name.remove(0, 4);
    else if (name.startsWith(kDevicePrefix))
        name.remove(0, kDevicePrefix.size());
    while (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    static const QRegularExpression comName(QStringLiteral("^com\\d+$"), QRegularExpression::CaseInsensitiveOption);
    return comName.match(name).hasMatch() ? name.toUpper() : name;
}

bool comPortNumberLess(const QString &a, const QString &b)
{
    return trailingNumber(a) < trailingNumber(b);
}

QStringList listSerialPorts()
{
    QStringList ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString name = normalizeComPortName(info.portName());
        if (!name.isEmpty() && !ports.contains(name))
            ports.append(name);
    }
    // The stable sort keeps ports with equal numbers, such as ttyS0 and ttyUSB0, in the order they
    // were found.
    std::stable_sort(ports.begin(), ports.end(), comPortNumberLess);
    return ports;
}

QString comPortMapGroup(const QString &plcName)
{
    const QString name = plcName.trimmed();
    return QStringLiteral("ComPortMap/") + (name.isEmpty() ? QStringLiteral("default") : name);
}

QString comPortMapLookup(const QString &plcName, const QString &logicalPort)
{
    const QString key = mapKey(logicalPort);
    if (key.isEmpty())
        return {};
    return withGroup(plcName, [&key](QSettings &s) { return normalizeComPortName(s.value(key).toString()); });
}

QString comPortDevicePath(const QString &plcName, const QString &logicalPort)
{
    const QString port = comPortMapLookup(plcName, logicalPort);
    return port.isEmpty() ? QString() : kDevicePrefix + port;
}

void comPortMapStore(const QString &plcName, const QString &logicalPort, const QString &port)
{
    const QString key = mapKey(logicalPort);
    if (key.isEmpty())
        return;
    const QString value = normalizeComPortName(port);
    withGroup(plcName, [&](QSettings &s) {
        if (value.isEmpty())
            s.remove(key);
        else
            s.setValue(key, value);
        return 0;
    });
}

QStringList comPortMapKeys(const QString &plcName)
{
    return withGroup(plcName, [](QSettings &s) { return s.childKeys(); });
}

void setCurrentInstanceName(const char *utf8Name)
{
    t_instanceName = utf8Name ? QString::fromUtf8(utf8Name) : QString();
}

int resolveComPort(const char *logicalPort, char *out, int outSize)
{
    if (!logicalPort || !out || outSize < 2)
        return -1;
    const QByteArray path = comPortDevicePath(t_instanceName, QString::fromUtf8(logicalPort)).toUtf8();
    // The size test leaves room for the zero: "/dev/ttyUSB0" has 12 bytes and needs an outSize of
    // at least 13.
    if (path.isEmpty() || path.size() >= outSize)
        return -1;
    // QByteArray keeps a zero behind its data, so one byte more than size() may be copied.
    std::memcpy(out, path.constData(), size_t(path.size()) + 1);
    return 0;
}
