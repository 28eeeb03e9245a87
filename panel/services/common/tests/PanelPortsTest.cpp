/*
 * Checks how panel port names resolve to serial devices and network interfaces, and how the
 * panel's id and serial fall back from environment variables to other sources. EnvVar objects
 * change the process environment for one block and can nest, so an identity lookup must run while
 * the guard that sets up its case is alive. Files in a temporary directory replace the system's
 * own, which keeps the serial lookups independent of the machine.
 */
#include <services/common/PanelPorts.h>

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets or clears an environment variable for one scope.
class EnvVar
{
public:
    EnvVar(const char *name, const char *value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~EnvVar()
    {
        // An originally unset variable is removed again, not left behind as an empty one.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

QString writeFile(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    // Leaving the function destroys file, which closes it and flushes the bytes before the path is
    // used.
    return path;
}

} // namespace

TEST(PanelPorts, PortLookups)
{
    struct Case { const char *port; const char *device; const char *nic; bool rs485; };
    // COM and Eth_ names are trimmed and matched in any case, device paths only in their exact
    // case; COM3 and a bare eth resolve to nothing.
    const Case cases[] = {
        {" COM1 ", "/dev/ttyS1", "", false}, {"com1", "/dev/ttyS1", "", false}, {"COM2", "/dev/ttyS3", "", true},
        {"com2", "/dev/ttyS3", "", true},    {"/dev/ttyS3", "/dev/ttyS3", "", true}, {"COM3", "", "", false},
        {"Eth_1", "", "eth0", false},        {"ETH_2", "", "eth1", false},          {"eth0", "", "eth0", false},
        {"eth5", "", "eth5", false},         {"eth", "", "", false},                {"wlan0", "", "", false},
        {" /dev/ttyUSB0 ", "/dev/ttyUSB0", "", false}, {"/DEV/ttyS1", "", "", false}, {"", "", "", false},
    };
    for (const Case &c : cases) {
        const QString port = QString::fromLatin1(c.port);
        EXPECT_EQ(Hmi::serialDeviceForPort(port), QString::fromLatin1(c.device)) << c.port;
        EXPECT_EQ(Hmi::nicForPort(port), QString::fromLatin1(c.nic)) << c.port;
        EXPECT_EQ(Hmi::portIsRs485(port), c.rs485) << c.port;
    }
    EXPECT_EQ(Hmi::panelPorts().size(), 4);
}

TEST(PanelPorts, IdentityFallbacks)
{
    QTemporaryDir dir;
    const QString zeros = writeFile(dir, "cpuinfo0", "processor\t: 0\nSerial\n\nSerial\t\t: 0000000000000000\n");
    const QString cpu = writeFile(dir, "cpuinfo", "Serial\t: 00000000abcd1234\n");
    // The explicit length of 11 keeps the bytes after the NUL; the expected serial ends at that
    // NUL.
    const QString tree = writeFile(dir, "serial-number", QByteArray("DT-77\0\nrest", 11));
    const QString missing = dir.filePath(QStringLiteral("none"));
    {
        // Set but blank gives an empty id, while unset falls back to the host name further down.
        EnvVar id("HMI_PANEL_ID", "   ");
        EXPECT_EQ(Hmi::systemPanelId(), QString());
    }
    EnvVar id("HMI_PANEL_ID", " line-4 ");
    EXPECT_EQ(Hmi::systemPanelId(), QStringLiteral("line-4"));
    {
        EnvVar serial("HMI_DEVICE_SERIAL", nullptr);
        EXPECT_EQ(Hmi::systemSerialFrom(missing, zeros), QStringLiteral("line-4"));
        EXPECT_EQ(Hmi::systemSerialFrom(missing, cpu), QStringLiteral("00000000abcd1234"));
        EXPECT_EQ(Hmi::systemSerialFrom(tree, cpu), QStringLiteral("DT-77"));
        EXPECT_EQ(Hmi::cpuInfoSerialFrom(missing), QString());
    }
    EnvVar serial("HMI_DEVICE_SERIAL", " 0 ");
    EXPECT_EQ(Hmi::systemSerialFrom(tree, cpu), QStringLiteral("0"));
    {
        EnvVar none("HMI_PANEL_ID", nullptr);
        EXPECT_EQ(Hmi::systemPanelId(), QSysInfo::machineHostName().trimmed());
    }

    EXPECT_EQ(Hmi::applyServiceTokens(QStringLiteral("{panelId}-{serial}"), QStringLiteral("p"), QStringLiteral("s")),
              QStringLiteral("p-s"));
    // The panel id goes in first, so a {serial} inside it is replaced too: {panelId} becomes
    // a{serial}, then a9.
    EXPECT_EQ(Hmi::applyServiceTokens(QStringLiteral("{panelId}"), QStringLiteral("a{serial}"), QStringLiteral("9")),
              QStringLiteral("a9"));
    EXPECT_EQ(Hmi::applyServiceTokens(QStringLiteral("{PanelId} plain"), QStringLiteral("p"), QStringLiteral("s")),
              QStringLiteral("{PanelId} plain"));
}
