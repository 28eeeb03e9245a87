/*
 * Maps the port names used in configurations to Linux device and interface names, and finds the
 * panel's id and serial number. The port lookups share the one table that panelPorts builds. The
 * serial comes from the first source that gives one: the environment, the device tree, cpuinfo,
 * and last the panel id, which itself falls back to the host name.
 */
#include "PanelPorts.h"

#include <QFile>
#include <QSysInfo>

namespace Hmi {

namespace {

const char kDeviceTreeSerial[] = "/sys/firmware/devicetree/base/serial-number";
const char kCpuInfo[] = "/proc/cpuinfo";

bool isEthernet(const PanelPort &port)
{
    return port.kind == QLatin1String("ethernet");
}

// An unset variable and an empty one both count as not set.
QString environmentText(const char *name, bool *set)
{
    *set = !qEnvironmentVariableIsEmpty(name);
    return *set ? QString::fromLocal8Bit(qgetenv(name)).trimmed() : QString();
}

} // namespace

QList<PanelPort> panelPorts()
{
    return {
        {QStringLiteral("COM1"), QStringLiteral("rs232"), QStringLiteral("/dev/ttyS1")},
        {QStringLiteral("COM2"), QStringLiteral("rs485"), QStringLiteral("/dev/ttyS3")},
        {QStringLiteral("Eth_1"), QStringLiteral("ethernet"), QStringLiteral("eth0")},
        {QStringLiteral("Eth_2"), QStringLiteral("ethernet"), QStringLiteral("eth1")},
    };
}

QString serialDeviceForPort(const QString &port)
{
    const QString text = port.trimmed();
    // A device path is taken as it is, so devices outside the table work too.
    if (text.startsWith(QLatin1String("/dev/")))
        return text;
    for (const PanelPort &p : panelPorts()) {
        if (!isEthernet(p) && p.name.compare(text, Qt::CaseInsensitive) == 0)
            return p.device;
    }
    return QString();
}

QString nicForPort(const QString &port)
{
    const QString text = port.trimmed();
    // "eth0" is returned as typed, while "Eth_1" has an underscore at index 3 and goes on to the
    // table, which gives eth0. The size test keeps at(3) in range.
    if (text.size() >= 4 && text.startsWith(QLatin1String("eth"), Qt::CaseInsensitive) && text.at(3).isDigit())
        return text;
    for (const PanelPort &p : panelPorts()) {
        if (isEthernet(p) && p.name.compare(text, Qt::CaseInsensitive) == 0)
            return p.device;
    }
    return QString();
}

bool portIsRs485(const QString &port)
{
    const QString text = port.trimmed();
    const QString device = serialDeviceForPort(text);
    for (const PanelPort &p : panelPorts()) {
        if (p.kind != QLatin1String("rs485"))
            continue;
        // The name or the device may match, so "com2" and "/dev/ttyS3" both give true.
        if (p.name.compare(text, Qt::CaseInsensitive) == 0 || (!device.isEmpty() && device == p.device))
            return true;
    }
    return false;
}

QString systemPanelId()
{
    bool set = false;
    const QString id = environmentText("HMI_PANEL_ID", &set);
    return set ? id : QSysInfo::machineHostName().trimmed();
}

QString cpuInfoSerialFrom(const QString &cpuInfoPath)
{
    QFile file(cpuInfoPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // A /proc file has no size, so atEnd() turns true after the first buffered piece: read it whole.
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The value is what follows the first colon: "Serial : 12ab" gives "12ab".
        const int colon = line.indexOf(':');
        if (line.startsWith("Serial") && colon >= 0)
            return QString::fromLatin1(line.mid(colon + 1)).trimmed();
    }
    return QString();
}

QString cpuInfoSerial()
{
    return cpuInfoSerialFrom(QString::fromLatin1(kCpuInfo));
}

QString systemSerialFrom(const QString &deviceTreePath, const QString &cpuInfoPath)
{
    bool set = false;
    const QString fromEnvironment = environmentText("HMI_DEVICE_SERIAL", &set);
    if (set)
        return fromEnvironment;
    QFile tree(deviceTreePath);
    if (tree.open(QIODevice::ReadOnly)) {
        QByteArray bytes = tree.readAll();
        // Device tree strings end with a zero byte, which trimmed() would leave in the serial.
        const int zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
        const QString serial = QString::fromUtf8(bytes).trimmed();
        if (!serial.isEmpty())
            return serial;
    }
    const QString cpu = cpuInfoSerialFrom(cpuInfoPath);
    // These values count as no serial, so the panel id stands in.
    if (cpu.isEmpty() || cpu == QLatin1String("0") || cpu == QLatin1String("0000000000000000"))
        return systemPanelId();
    return cpu;
}

QString systemSerial()
{
    return systemSerialFrom(QString::fromLatin1(kDeviceTreeSerial), QString::fromLatin1(kCpuInfo));
}

// Each occurrence is replaced, in exact case only; other text in braces stays as it is.
QString applyServiceTokens(const QString &text, const QString &panelId, const QString &serial)
{
    QString out = text;
    out.replace(QLatin1String("{panelId}"), panelId);
    out.replace(QLatin1String("{serial}"), serial);
    return out;
}

} // namespace Hmi
