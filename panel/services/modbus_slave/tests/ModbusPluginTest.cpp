#include <services/common/ServicePlugin.h>
#include <services/common/ServicesConfig.h>

#include <modbus/tests/ModbusPeers.h>

#include <QHostAddress>
#include <QLibrary>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList g_logged;

void collect(int level, const QString &message)
{
    g_logged.append(QString::number(level) + QLatin1Char(' ') + message);
}

// Runs the function with standard output going to a pipe and returns what it wrote.
template <typename F>
QByteArray captureStdout(F run)
{
    std::fflush(stdout);
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const int saved = ::dup(1);
    ::dup2(fds[1], 1);
    run();
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    ::close(fds[1]);
    QByteArray out;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, int(n));
    ::close(fds[0]);
    return out;
}

Hmi::ServicesConfig tcpOn(int unitId)
{
    Hmi::ServicesConfig c;
    c.modbusSlave.enabled = true;
    c.modbusSlave.active = true;
    c.modbusSlave.tcp.enabled = true;
    c.modbusSlave.tcp.listenPort = 0;
    c.modbusSlave.tcp.unitId = unitId;
    Hmi::ModbusMapEntry e;
    e.tag = QStringLiteral("T1");
    e.area = QStringLiteral("holding");
    e.address = 0;
    e.type = QStringLiteral("INT16");
    e.access = QStringLiteral("rw");
    c.modbusSlave.maps = {e};
    return c;
}

int portOf(const Hmi::ServicePlugin &plugin)
{
    return plugin.statusJson().value(QStringLiteral("listen")).toString().section(QLatin1Char(':'), -1).toInt();
}

} // namespace

TEST(ModbusSlavePlugin, CreatedThroughItsEntry)
{
    QLibrary library(QStringLiteral(BRINDLE_MODBUS_SLAVE_PATH));
    const auto create = reinterpret_cast<Hmi::ServiceCreateFunction>(library.resolve("brindle_create"));
    ASSERT_NE(create, nullptr) << library.errorString().toStdString();

    EXPECT_EQ(create(Hmi::kServicePluginVersion + 1, &collect), nullptr);

    // Without a callback the lines go to standard output, one a message.
    std::unique_ptr<Hmi::ServicePlugin> quiet;
    const QByteArray out = captureStdout([&]() {
        quiet.reset(create(Hmi::kServicePluginVersion, nullptr));
        ASSERT_NE(quiet, nullptr);
        quiet->start(tcpOn(1), Hmi::ServiceHooks());
    });
    EXPECT_EQ(out, QByteArray("modbus tcp 127.0.0.1:") + QByteArray::number(portOf(*quiet)) + "\n");
    EXPECT_TRUE(g_logged.isEmpty());

    // Empty hooks: reads give zeros and writes fail, nothing throws.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(portOf(*quiet)));
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(QByteArray::fromHex("00010000000601030000000100010000000601060000000A"));
    QByteArray replies;
    ASSERT_TRUE(waitFor([&]() {
        socket.waitForReadyRead(20);
        replies.append(socket.readAll());
        return replies.size() >= 20;
    }));
    EXPECT_EQ(replies.toHex(), QByteArray("0001000000050103020000000100000003018604"));

    // Deleting a started plug-in stops its server.
    const int port = portOf(*quiet);
    quiet.reset();
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, quint16(port));
    EXPECT_FALSE(late.waitForConnected(2000));

    // With a callback; a second start restarts with the second configuration.
    std::unique_ptr<Hmi::ServicePlugin> plugin(create(Hmi::kServicePluginVersion, &collect));
    plugin->start(tcpOn(1), Hmi::ServiceHooks());
    const int first = portOf(*plugin);
    plugin->start(tcpOn(2), Hmi::ServiceHooks());
    ASSERT_EQ(g_logged.size(), 2);
    EXPECT_EQ(g_logged.at(1), QStringLiteral("2 modbus tcp 127.0.0.1:%1").arg(portOf(*plugin)));
    QTcpSocket old;
    old.connectToHost(QHostAddress::LocalHost, quint16(first));
    EXPECT_TRUE(first == portOf(*plugin) || !old.waitForConnected(2000));
    EXPECT_TRUE(plugin->statusJson().value(QStringLiteral("running")).toBool());

    // Off loopback the slave says that it is open to the network, naming the address as it listens: "::" serves
    // IPv6 as well as IPv4.
    for (const char *bind : {"0.0.0.0", "::"}) {
        SCOPED_TRACE(bind);
        Hmi::ServicesConfig open = tcpOn(1);
        open.modbusSlave.tcp.listenAddress = QLatin1String(bind);
        plugin->start(open, Hmi::ServiceHooks());
        const QString shown = QByteArray(bind) == "::" ? QStringLiteral("[::]") : QLatin1String(bind);
        EXPECT_EQ(g_logged.value(g_logged.size() - 2), QStringLiteral("2 modbus tcp %1:%2").arg(shown).arg(portOf(*plugin)));
        EXPECT_EQ(g_logged.last(), QStringLiteral("1 modbus tcp open to the network on %1: clients need no login; "
                                                  "readOnly, allowIps and allowLevel protect the tags")
                                       .arg(shown));
    }
    plugin->stop();
    EXPECT_FALSE(plugin->statusJson().value(QStringLiteral("running")).toBool());
}
