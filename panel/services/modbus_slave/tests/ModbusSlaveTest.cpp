#include <services/modbus_slave/ModbusFraming.h>
#include <services/modbus_slave/ModbusSlave.h>

#include <drivers/tests/PluginLoader.h>
#include <modbus/tests/ModbusLimitRequests.h>
#include <modbus/tests/ModbusPeers.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <MissingPeer.h>
#include <OtherAccount.h>
#include <PrivateNetwork.h>
#include <modbus.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

// The host side of the hooks: tag values and the writes, from the service thread.
struct TagHost
{
    mutable QMutex mutex;
    QHash<QString, QVariant> values;
    QVector<Hmi::ExternalWriteRequest> writes;

    Hmi::ServiceHooks hooks()
    {
        Hmi::ServiceHooks h;
        h.readTag = [this](const QString &tag) {
            QMutexLocker lock(&mutex);
            return Hmi::ServiceTagValue{values.contains(tag), values.value(tag), QStringLiteral("good"), 1};
        };
        // A request of several values is checked whole before any is written: only writes land.
        h.requestWrite = [this](const Hmi::ExternalWriteRequest &r, QString *) {
            QMutexLocker lock(&mutex);
            if (r.checkOnly)
                return 0;
            writes.append(r);
            values[r.tag] = r.value;
            return 0;
        };
        return h;
    }
    int writeCount() const
    {
        QMutexLocker lock(&mutex);
        return writes.size();
    }
    Hmi::ExternalWriteRequest write(int i) const
    {
        QMutexLocker lock(&mutex);
        return writes.value(i);
    }
};

Hmi::ModbusMapEntry holding(const char *tag, int address)
{
    Hmi::ModbusMapEntry e;
    e.tag = QString::fromLatin1(tag);
    e.area = QStringLiteral("holding");
    e.address = address;
    e.type = QStringLiteral("INT16");
    e.access = QStringLiteral("rw");
    return e;
}

Hmi::ModbusMapEntry coil(const char *tag, int address)
{
    Hmi::ModbusMapEntry e = holding(tag, address);
    e.area = QStringLiteral("coil");
    e.type = QStringLiteral("BOOL");
    return e;
}

// TCP on an ephemeral loopback port, two holding registers and a coil.
Hmi::ModbusSlaveConfig tcpConfig()
{
    Hmi::ModbusSlaveConfig c;
    c.tcp.enabled = true;
    c.tcp.listenPort = 0;
    c.tcp.listenAddress = QStringLiteral("127.0.0.1");
    c.maps = {holding("T1", 100), holding("T2", 101), coil("C", 0)};
    return c;
}

int listenPort(const Hmi::ModbusSlave &slave)
{
    return slave.statusJson().value(QStringLiteral("listen")).toString().section(QLatin1Char(':'), -1).toInt();
}

QJsonValue statusOf(const Hmi::ModbusSlave &slave, const char *key)
{
    return slave.statusJson().value(QLatin1String(key));
}

QByteArray readRequest(quint16 transaction, quint8 unit, quint16 address)
{
    QByteArray pdu = QByteArray::fromHex("03");
    pdu.append(char(address >> 8)).append(char(address & 0xFF)).append('\0').append('\x01');
    return Hmi::modbusWrapTcp(transaction, unit, pdu);
}

// Reads exactly n bytes or what came before the bound.
QByteArray readBytes(QTcpSocket &socket, int n)
{
    QByteArray out;
    for (int i = 0; i < 100 && out.size() < n; ++i) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(100)
            && socket.state() != QAbstractSocket::ConnectedState)
            break;
        out.append(socket.read(n - out.size()));
    }
    return out;
}

bool connectTo(QTcpSocket &socket, int port)
{
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(5000);
}

// The peer closed the connection within the bound.
bool closedByPeer(QTcpSocket &socket)
{
    return waitFor([&socket]() {
        socket.waitForReadyRead(20);
        socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
}

} // namespace

TEST(ModbusSlaveTcp, LibmodbusClientReadsAndWritesTags)
{
    TagHost host;
    host.values = {{"T1", 11}, {"T2", -2}, {"C", false}};
    Hmi::ModbusSlave slave;
    Hmi::ModbusSlaveConfig config = tcpConfig();
    config.allowLevel = 4;
    slave.start(config, host.hooks());
    ASSERT_TRUE(statusOf(slave, "running").toBool()) << statusOf(slave, "error").toString().toStdString();
    EXPECT_TRUE(statusOf(slave, "listen").toString().startsWith(QLatin1String("127.0.0.1:")));

    modbus_t *ctx = modbus_new_tcp("127.0.0.1", listenPort(slave));
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(modbus_connect(ctx), 0);
    uint16_t regs[2] = {};
    ASSERT_EQ(modbus_read_registers(ctx, 100, 2, regs), 2);
    EXPECT_EQ(regs[0], 11);
    EXPECT_EQ(regs[1], 0xFFFE);
    ASSERT_EQ(modbus_write_register(ctx, 101, 7), 1);
    ASSERT_EQ(modbus_write_bit(ctx, 0, 1), 1);
    uint8_t bit = 0;
    ASSERT_EQ(modbus_read_bits(ctx, 0, 1, &bit), 1);
    EXPECT_EQ(bit, 1);
    EXPECT_EQ(modbus_write_register(ctx, 5, 1), -1);  // unmapped: exception 2
    EXPECT_EQ(errno, EMBXILADD);

    ASSERT_EQ(host.writeCount(), 2);
    const Hmi::ExternalWriteRequest w = host.write(0);
    EXPECT_EQ(w.tag, QStringLiteral("T2"));
    EXPECT_EQ(w.value, QVariant(7));
    EXPECT_EQ(w.level, 4);
    EXPECT_EQ(w.source, QStringLiteral("modbus"));
    EXPECT_TRUE(w.origin.startsWith(QLatin1String("127.0.0.1:")));
    const QJsonArray clients = statusOf(slave, "clients").toArray();
    ASSERT_EQ(clients.size(), 1);
    // A loopback client's writes name its account besides its address.
    EXPECT_EQ(w.origin, clients.at(0).toString() + QStringLiteral(" (uid %1)").arg(::geteuid()));
    modbus_close(ctx);
    modbus_free(ctx);

    EXPECT_TRUE(waitFor([&]() { return statusOf(slave, "clients").toArray().isEmpty(); }));
    EXPECT_EQ(statusOf(slave, "requests").toInt(), 5);
    EXPECT_EQ(statusOf(slave, "errors").toInt(), 1);
    EXPECT_EQ(statusOf(slave, "lastError").toString(), QStringLiteral("address"));

    // Stopped: not running, no clients, the counters stay.
    slave.stop();
    EXPECT_FALSE(statusOf(slave, "running").toBool());
    EXPECT_EQ(statusOf(slave, "requests").toInt(), 5);
}

// The panel's own Modbus TCP master against this slave, both in one word order: a REAL setpoint of
// 12.5 written at 4x10 by function 16 reaches the host as 12.5 and reads back as 12.5.
TEST(ModbusSlaveTcp, APanelMasterWritesARealInTheSlavesWordOrder)
{
    for (const char *order : {"ABCD", "CDAB", "BADC", "DCBA"}) {
        SCOPED_TRACE(order);
        TagHost host;
        host.values = {{"Sp", 0.0}};
        Hmi::ModbusSlave slave;
        Hmi::ModbusSlaveConfig config = tcpConfig();
        Hmi::ModbusMapEntry sp = holding("Sp", 10);
        sp.type = QStringLiteral("REAL");
        sp.width = 2;
        config.maps = {sp};
        config.wordOrder = QLatin1String(order);
        slave.start(config, host.hooks());
        ASSERT_TRUE(statusOf(slave, "running").toBool()) << statusOf(slave, "error").toString().toStdString();

        DriverUnderTest master(TARNLINK_MODBUS_TCP_PATH);
        ASSERT_EQ(master.start(listenPort(slave), std::string(R"({"wordOrder":")") + order + R"("})",
                               {entry("Sp", "4x10", HMI_VALUE_REAL)}, 1),
                  1)
            << master.error();
        HmiValueView value{};
        value.type = HMI_VALUE_REAL;
        value.v.f32 = 12.5f;
        ASSERT_EQ(master.api.write(master.d, "Sp", &value), 1) << master.error();
        ASSERT_EQ(host.writeCount(), 1);
        EXPECT_EQ(host.write(0).value.toDouble(), 12.5);
        master.api.poll(master.d, 10000);
        ASSERT_NE(master.last("Sp"), nullptr) << master.error();
        EXPECT_EQ(master.last("Sp")->quality, HMI_QUALITY_GOOD);
        EXPECT_EQ(master.last("Sp")->value.v.f32, 12.5f);
    }
}

TEST(ModbusSlaveTcp, UnitIdsAndFraming)
{
    TagHost host;
    host.values = {{"T1", 1}, {"T2", 2}};
    for (const bool any : {false, true}) {
        Hmi::ModbusSlave slave;
        Hmi::ModbusSlaveConfig config = tcpConfig();
        config.tcp.unitId = 9;
        config.tcp.acceptAnyUnitId = any;
        slave.start(config, host.hooks());
        QTcpSocket socket;
        ASSERT_TRUE(connectTo(socket, listenPort(slave)));
        // Units 0, 255, 9 and (only with acceptAnyUnitId) 5, all in one segment: replies in order.
        socket.write(readRequest(1, 0, 100) + readRequest(2, 255, 101) + readRequest(3, 5, 100) + readRequest(4, 9, 101));
        const int replies = any ? 4 : 3;
        const QByteArray got = readBytes(socket, 11 * replies);
        ASSERT_EQ(got.size(), 11 * replies) << any;
        QByteArray buffer = got;
        QVector<int> transactions;
        QVector<int> values;
        quint16 transaction = 0;
        QByteArray pdu;
        while (Hmi::modbusPullTcp(&buffer, &transaction, nullptr, &pdu, nullptr) == 1) {
            transactions.append(transaction);
            values.append(quint8(pdu[2]) << 8 | quint8(pdu[3]));
        }
        EXPECT_EQ(transactions, any ? QVector<int>({1, 2, 3, 4}) : QVector<int>({1, 2, 4}));
        EXPECT_EQ(values, any ? QVector<int>({1, 2, 1, 2}) : QVector<int>({1, 2, 2}));
        EXPECT_EQ(statusOf(slave, "errors").toInt(), any ? 0 : 1);
        if (!any) {
            EXPECT_EQ(statusOf(slave, "lastError").toString(), QStringLiteral("unit id"));
        }
    }

    // Bad headers count "bad mbap" and close the connection: a length past a unit and a whole PDU too.
    Hmi::ModbusSlave slave;
    slave.start(tcpConfig(), host.hooks());
    const char *headers[] = {"0001 0001 0006 01 0300640001", "0001 0000 0001 01", "0001 0000 0105 01",
                             "0001 0000 00FF 01"};
    int count = 0;
    for (const char *header : headers) {
        QTcpSocket socket;
        ASSERT_TRUE(connectTo(socket, listenPort(slave)));
        socket.write(QByteArray::fromHex(QByteArray(header).replace(' ', "")));
        EXPECT_TRUE(closedByPeer(socket)) << header;
        ++count;
        EXPECT_TRUE(waitFor([&]() { return statusOf(slave, "errors").toInt() == count; })) << header;
        EXPECT_EQ(statusOf(slave, "lastError").toString(), QStringLiteral("bad mbap"));
    }
}

TEST(ModbusSlaveTcp, ConnectionLimits)
{
    TagHost host;
    Hmi::ModbusSlave slave;
    Hmi::ModbusSlaveConfig config = tcpConfig();
    config.tcp.maxClients = 2;
    config.tcp.idleTimeoutMs = 4000;
    slave.start(config, host.hooks());
    const int port = listenPort(slave);
    QTcpSocket a, b, c;
    ASSERT_TRUE(connectTo(a, port));
    ASSERT_TRUE(connectTo(b, port));
    ASSERT_TRUE(waitFor([&]() { return statusOf(slave, "clients").toArray().size() == 2; }));
    ASSERT_TRUE(connectTo(c, port));
    EXPECT_TRUE(closedByPeer(c));
    EXPECT_EQ(statusOf(slave, "lastError").toString(), QStringLiteral("max clients"));
    // Silent clients are dropped by the idle check.
    EXPECT_TRUE(closedByPeer(a));
    EXPECT_TRUE(closedByPeer(b));
    EXPECT_TRUE(waitFor([&]() { return statusOf(slave, "clients").toArray().isEmpty(); }));

    // A peer outside allowIps and a port whose interface does not exist are refused.
    struct Case { const char *allow; const char *port; const char *error; };
    const Case cases[] = {{"10.9.9.9", "", "ip rejected"}, {"", "eth9", "wrong nic"}, {"", "Eth_7", "wrong nic"}};
    for (const Case &k : cases) {
        Hmi::ModbusSlaveConfig refusing = tcpConfig();
        if (*k.allow)
            refusing.allowIps = QStringList{QString::fromLatin1(k.allow)};
        refusing.tcp.port = QString::fromLatin1(k.port);
        slave.start(refusing, host.hooks());
        QTcpSocket socket;
        ASSERT_TRUE(connectTo(socket, listenPort(slave)));
        EXPECT_TRUE(closedByPeer(socket)) << k.error;
        EXPECT_TRUE(waitFor([&]() { return statusOf(slave, "lastError").toString() == QLatin1String(k.error); }));
        EXPECT_TRUE(statusOf(slave, "clients").toArray().isEmpty());
    }
}

// A client whose next request is always there before its answer went: one thread sends reads of register 100 a
// batch at a time, far faster than a slave answers them, so that the line always holds some however the machine
// schedules the thread, while another takes the answers, until stopped.
class FloodingClient
{
public:
    explicit FloodingClient(int port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
            return;
        sender = std::thread([this]() {
            QByteArray batch;
            for (int i = 0; i < 256; ++i)
                batch += readRequest(1, 1, 100);
            while (!stopping && ::send(fd, batch.constData(), size_t(batch.size()), MSG_NOSIGNAL) > 0) {
            }
        });
        receiver = std::thread([this]() {
            char chunk[4096];
            for (ssize_t n = 1; n > 0;) {
                n = ::recv(fd, chunk, sizeof chunk, 0);
                answered += n > 0 ? n : 0;
            }
        });
    }
    ~FloodingClient()
    {
        stopping = true;
        ::shutdown(fd, SHUT_RDWR);
        if (sender.joinable())
            sender.join();
        if (receiver.joinable())
            receiver.join();
        ::close(fd);
    }
    // The bytes of answers taken so far.
    long answeredBytes() const { return answered; }

private:
    int fd = -1;
    std::atomic<bool> stopping{false};
    std::atomic<long> answered{0};
    std::thread sender;
    std::thread receiver;
};

// A client whose requests come back to back is served several in a row without the thread's sleep, but only for
// a turn: another client's reads and a new connection are answered meanwhile, and the flood is served throughout.
// The flood is served a while first, so that it is served back to back when the others come.
TEST(ModbusSlaveTcp, AClientThatAsksBackToBackLeavesTheOthersTheirTurn)
{
    TagHost host;
    host.values = {{"T1", 11}};
    Hmi::ModbusSlave slave;
    slave.start(tcpConfig(), host.hooks());
    const int port = listenPort(slave);
    FloodingClient flood(port);
    ASSERT_TRUE(waitFor([&]() { return flood.answeredBytes() > 256 * 1024; }));
    for (int connection = 0; connection < 3; ++connection) {
        modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
        ASSERT_NE(ctx, nullptr);
        // A busy machine may hold the slave's thread a while; a connection left waiting for the flood's end waits
        // past this.
        modbus_set_response_timeout(ctx, 3, 0);
        ASSERT_EQ(modbus_connect(ctx), 0);
        int read = 0;
        for (int i = 0; i < 20; ++i) {
            uint16_t value = 0;
            if (modbus_read_registers(ctx, 100, 1, &value) != 1 || value != 11)
                break;
            ++read;
        }
        EXPECT_EQ(read, 20) << "connection " << connection;
        modbus_close(ctx);
        modbus_free(ctx);
    }
    const long before = flood.answeredBytes();
    EXPECT_TRUE(waitFor([&]() { return flood.answeredBytes() > before; }));
    EXPECT_EQ(statusOf(slave, "errors").toInt(), 0);
}

// A plain loopback client with a small receive window, so that the slave's answers back up soon.
class NarrowClient
{
public:
    explicit NarrowClient(int port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int window = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    ~NarrowClient() { ::close(fd); }
    // Sends the requests' bytes while the peer takes them; false once it closed the connection.
    bool sendAll(const QByteArray &bytes)
    {
        for (int done = 0; done < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += int(n);
        }
        return true;
    }
    // Exactly n bytes, or what came before a quiet second.
    QByteArray receive(int n)
    {
        QByteArray out;
        char chunk[4096];
        pollfd p{fd, POLLIN, 0};
        while (out.size() < n && ::poll(&p, 1, 1000) == 1) {
            const ssize_t got = ::recv(fd, chunk, size_t(std::min<int>(sizeof chunk, n - out.size())), 0);
            if (got <= 0)
                break;
            out.append(chunk, int(got));
        }
        return out;
    }
    bool connected = false;

private:
    int fd = -1;
};

// Runs the other account's clients (polling_clients.py with the arguments) until they hold their connections,
// and reads register 100 five times meanwhile as the runtime's own account from host: the reads that gave 11.
int ownReadsBesideOtherClients(const QuorvantisTest::OtherAccount &other, const QString &script,
                               const QStringList &arguments, const char *host, int port)
{
    QProcess clients;
    other.start(&clients, QStringLiteral("/usr/bin/python3"), QStringList{script} + arguments);
    QByteArray told;
    const bool held = waitFor([&]() {
        clients.waitForReadyRead(20);
        told += clients.readAllStandardOutput();
        return told.contains("held") || clients.state() == QProcess::NotRunning;
    }, 60000) && told.contains("held");
    EXPECT_TRUE(held) << told.constData() << clients.readAllStandardError().constData();
    int read = 0;
    for (int i = 0; held && i < 5; ++i) {
        modbus_t *ctx = modbus_new_tcp(host, port);
        if (!ctx)
            break;
        uint16_t value = 0;
        read += modbus_connect(ctx) == 0 && modbus_read_registers(ctx, 100, 1, &value) == 1 && value == 11 ? 1 : 0;
        modbus_close(ctx);
        modbus_free(ctx);
    }
    clients.closeWriteChannel();
    if (!clients.waitForFinished(20000))
        clients.kill();
    clients.waitForFinished(5000);
    return read;
}

QByteArray readOf100(quint16 transaction)
{
    return Hmi::modbusWrapTcp(transaction, 1, QByteArray::fromHex("0300000064"));
}

// A client that goes on asking without reading its answers is dropped once the answers waiting
// for it pass a bound; the others are served meanwhile.
// Another account's clients take every place, polling or silent, from one address or several: the runtime's
// own account reads all the same, 5 of 5, and the others keep their places but for the one that gave way.
TEST(ModbusSlaveTcp, AnotherAccountsClientsLeaveTheOwnAccountItsReads)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    // The other account may not reach the checkout: it runs a copy of the script in a folder of its own.
    QuorvantisTest::OtherAccountFolder reachable(other);
    const QString script = reachable.copy(QStringLiteral(MODBUS_SLAVE_TEST_DATA "/polling_clients.py"),
                                          QStringLiteral("polling_clients.py"));
    ASSERT_TRUE(reachable.problem().isEmpty()) << reachable.problem().toStdString();
    struct Row
    {
        const char *kind;
        const char *addresses;
    };
    for (const Row &row : {Row{"polling", "127.0.0.2,127.0.0.3,127.0.0.4,127.0.0.5"}, Row{"polling", "127.0.0.2,127.0.0.2,127.0.0.2,127.0.0.2"},
                           Row{"silent", "127.0.0.2,127.0.0.3,127.0.0.4,127.0.0.5"}}) {
        SCOPED_TRACE(std::string(row.kind) + " from " + row.addresses);
        TagHost host;
        host.values = {{"T1", 11}, {"T2", 12}, {"C", false}};
        Hmi::ModbusSlave slave;
        Hmi::ModbusSlaveConfig config = tcpConfig();
        ASSERT_EQ(config.tcp.maxClients, 4);
        slave.start(config, host.hooks());
        EXPECT_EQ(ownReadsBesideOtherClients(other, script,
                                             {QString::number(listenPort(slave)), QLatin1String(row.kind),
                                              QLatin1String(row.addresses)},
                                             "127.0.0.1", listenPort(slave)),
                  5);
    }
}

// On the machine's own address (192.0.2.2 here, in a network of the test's own), another account's clients are
// that account's, not a peer every local account shares: the runtime's own account reads through that address
// all the same, 5 of 5.
TEST(ModbusSlaveTcp, AnotherAccountsClientsThroughTheMachinesAddressLeaveTheOwnAccountItsReads)
{
    if (!QuorvantisTest::insidePrivateNetwork()) {
        const QString refusal = QuorvantisTest::privateNetworkRefusal();
        if (!refusal.isEmpty())
            QUORVANTIS_MISSING_PEER(refusal.toStdString());
        QuorvantisTest::runInPrivateNetwork(
            "ModbusSlaveTcp.AnotherAccountsClientsThroughTheMachinesAddressLeaveTheOwnAccountItsReads");
        return;
    }
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    ASSERT_TRUE(QuorvantisTest::runQuietly(QStringLiteral("ip"), {"addr", "add", "192.0.2.2/32", "dev", "lo"}));
    QuorvantisTest::OtherAccountFolder reachable(other);
    const QString script = reachable.copy(QStringLiteral(MODBUS_SLAVE_TEST_DATA "/polling_clients.py"),
                                          QStringLiteral("polling_clients.py"));
    ASSERT_TRUE(reachable.problem().isEmpty()) << reachable.problem().toStdString();
    TagHost host;
    host.values = {{"T1", 11}, {"T2", 12}, {"C", false}};
    Hmi::ModbusSlave slave;
    Hmi::ModbusSlaveConfig config = tcpConfig();
    config.tcp.listenAddress = QStringLiteral("192.0.2.2");
    slave.start(config, host.hooks());
    EXPECT_EQ(ownReadsBesideOtherClients(other, script,
                                         {QString::number(listenPort(slave)), QStringLiteral("polling"),
                                          QStringLiteral("192.0.2.2,192.0.2.2,192.0.2.2,192.0.2.2"), QStringLiteral("192.0.2.2")},
                                         "192.0.2.2", listenPort(slave)),
              5);
}

TEST(ModbusSlaveTcp, AClientThatNeverReadsItsAnswersIsDropped)
{
    TagHost host;
    Hmi::ModbusSlaveConfig config = tcpConfig();
    config.maps.clear();
    for (int i = 0; i < 100; ++i) {
        config.maps.push_back(holding(qPrintable(QStringLiteral("H%1").arg(i)), i));
        host.values.insert(QStringLiteral("H%1").arg(i), i * 3);
    }
    Hmi::ModbusSlave slave;
    slave.start(config, host.hooks());
    const int port = listenPort(slave);
    constexpr int kAnswerBytes = 209;
    NarrowClient reader(port);
    NarrowClient deaf(port);
    ASSERT_TRUE(reader.connected && deaf.connected);
    ASSERT_TRUE(waitFor([&]() { return statusOf(slave, "clients").toArray().size() == 2; }));

    QByteArray burst;
    for (int t = 1; t <= 2000; ++t)
        burst += readOf100(quint16(t));
    bool refused = false;
    for (int i = 0; i < 200 && !refused; ++i)
        refused = !deaf.sendAll(burst) || statusOf(slave, "clients").toArray().size() < 2;
    EXPECT_TRUE(refused);
    EXPECT_TRUE(waitFor([&]() { return statusOf(slave, "clients").toArray().size() == 1; }));

    ASSERT_TRUE(reader.sendAll(readOf100(7)));
    QByteArray answer = reader.receive(kAnswerBytes);
    ASSERT_EQ(answer.size(), kAnswerBytes);
    quint16 transaction = 0;
    QByteArray pdu;
    ASSERT_EQ(Hmi::modbusPullTcp(&answer, &transaction, nullptr, &pdu, nullptr), 1);
    EXPECT_EQ(transaction, 7);
    EXPECT_EQ(quint8(pdu[2 + 2 * 99]) << 8 | quint8(pdu[3 + 2 * 99]), 297);
}

// A connection taken from a listener of the test's own, its client end in *client; with reset, the client reset it
// (SO_LINGER 0) before it was taken, and the system names no peer of it any more. -1 when the loopback refused.
int takenConnection(bool reset, int *client)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    *client = ::socket(AF_INET, SOCK_STREAM, 0);
    int taken = -1;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(listener, 4) == 0
        && ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size) == 0
        && ::connect(*client, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        if (reset) {
            const linger now{1, 0};
            ::setsockopt(*client, SOL_SOCKET, SO_LINGER, &now, sizeof now);
            ::close(*client);
            *client = -1;
        }
        taken = ::accept(listener, nullptr, nullptr);
    }
    ::close(listener);
    return taken;
}

// Connections reset before the slave took them are closed at once, never clients under an empty address that
// hold a place: the one place is there for the next client.
TEST(ModbusSlaveTcp, AConnectionResetBeforeItWasTakenIsClosedAtOnce)
{
    TagHost host;
    Hmi::ModbusSlaveConfig config = tcpConfig();
    config.tcp.maxClients = 1;
    const auto status = std::make_shared<Hmi::MbSharedStatus>();
    Hmi::ModbusWorker worker(config, host.hooks(), status);
    const auto clients = [&status]() {
        QMutexLocker lock(&status->mutex);
        return status->clients;
    };
    int client = -1;
    for (int i = 0; i < 3; ++i) {
        const int reset = takenConnection(true, &client);
        ASSERT_GE(reset, 0);
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        ASSERT_NE(::getpeername(reset, reinterpret_cast<sockaddr *>(&peer), &size), 0) << "the reset did not arrive";
        worker.onNewConnection(reset);
        EXPECT_EQ(::fcntl(reset, F_GETFD), -1) << "the connection was kept";
        EXPECT_TRUE(clients().isEmpty()) << clients().join(QLatin1Char(' ')).toStdString();
    }

    const int taken = takenConnection(false, &client);
    ASSERT_GE(taken, 0);
    sockaddr_in own{};
    socklen_t size = sizeof own;
    ASSERT_EQ(::getsockname(client, reinterpret_cast<sockaddr *>(&own), &size), 0);
    worker.onNewConnection(taken);
    EXPECT_EQ(clients(), QStringList{QStringLiteral("127.0.0.1:%1").arg(ntohs(own.sin_port))});
    ::close(client);
}

TEST(ModbusSlaveTcp, PortInUseLeavesItStopped)
{
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
    TagHost host;
    Hmi::ModbusSlave slave;
    Hmi::ModbusSlaveConfig config = tcpConfig();
    config.tcp.listenPort = taken.serverPort();
    slave.start(config, host.hooks());
    EXPECT_FALSE(statusOf(slave, "running").toBool());
    EXPECT_FALSE(statusOf(slave, "error").toString().isEmpty());
    EXPECT_TRUE(Hmi::ModbusSlave().statusJson().isEmpty());
}

namespace {

// The test's end of a socat pseudo-terminal pair, raw.
class SerialEnd
{
public:
    explicit SerialEnd(const QString &path)
    {
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        termios t{};
        if (m_fd >= 0 && tcgetattr(m_fd, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(m_fd, TCSANOW, &t);
        }
    }
    ~SerialEnd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool valid() const { return m_fd >= 0; }
    void send(const QByteArray &bytes) { (void)!::write(m_fd, bytes.constData(), size_t(bytes.size())); }
    // What arrives within the bound, ending 200 ms after the last byte.
    // Milliseconds from now until an answer begins to come (-1: none within firstMs); its bytes stay to be received.
    qint64 msUntilAnswer(int firstMs = 3000)
    {
        QElapsedTimer waited;
        waited.start();
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, firstMs) > 0 ? waited.elapsed() : -1;
    }
    QByteArray receive(int firstMs = 3000)
    {
        QByteArray out;
        pollfd p{m_fd, POLLIN, 0};
        int wait = firstMs;
        while (::poll(&p, 1, wait) > 0) {
            char buffer[512];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, int(n));
            wait = 200;
        }
        return out;
    }

private:
    int m_fd = -1;
};

QByteArray rtu(const char *hex)
{
    return Hmi::modbusAppendCrc(QByteArray::fromHex(QByteArray(hex).replace(' ', "")));
}

} // namespace

TEST(ModbusSlaveRtu, FramesOnAPseudoTerminal)
{
    SocatPair pair;
    ASSERT_TRUE(pair.start());
    const QString device = QFileInfo(pair.a).symLinkTarget();
    ASSERT_TRUE(device.startsWith(QLatin1String("/dev/"))) << device.toStdString();
    TagHost host;
    host.values = {{"T1", 300}, {"C", false}};
    Hmi::ModbusSlave slave;
    Hmi::ModbusSlaveConfig config;
    config.rtu.enabled = true;
    config.rtu.port = device;
    config.rtu.unitId = 3;
    config.maps = {holding("T1", 100), coil("C", 0)};
    slave.start(config, host.hooks());
    ASSERT_TRUE(statusOf(slave, "running").toBool()) << statusOf(slave, "error").toString().toStdString();
    EXPECT_EQ(statusOf(slave, "listen").toString(), device);

    SerialEnd line(QFileInfo(pair.b).symLinkTarget());
    ASSERT_TRUE(line.valid());
    const QByteArray read = rtu("03 03 0064 0001");
    const QByteArray reply = rtu("03 03 02 012C");

    // A one-byte PDU is answered with exception 3.
    line.send(rtu("03 03"));
    EXPECT_EQ(line.receive().toHex(), rtu("03 83 03").toHex());
    EXPECT_EQ(statusOf(slave, "lastError").toString(), QStringLiteral("short pdu"));
    EXPECT_EQ(statusOf(slave, "requests").toInt(), 1);

    // Broadcast write done silently; broadcast read and other units get nothing.
    line.send(rtu("00 05 0000 FF00"));
    ASSERT_TRUE(waitFor([&]() { return host.writeCount() == 1; }));
    EXPECT_EQ(host.write(0).origin, QStringLiteral("rtu"));
    line.send(rtu("00 03 0064 0001"));
    EXPECT_TRUE(waitFor([&]() { return statusOf(slave, "requests").toInt() == 3; }));
    line.send(rtu("07 03 0064 0001"));
    EXPECT_TRUE(waitFor([&]() { return statusOf(slave, "lastError").toString() == QLatin1String("unit id"); }));
    // The answer comes no sooner than the request could have crossed a line at the rate (9600: eight characters and
    // 3.5 of silence, 12 ms), though the pseudo-terminal brought it at once.
    line.send(read);
    EXPECT_GE(line.msUntilAnswer(), 11);
    EXPECT_EQ(line.receive().toHex(), reply.toHex());
    EXPECT_EQ(statusOf(slave, "errors").toInt(), 2);

    // Two frames without a gap read as one and fail their check.
    line.send(read + read);
    EXPECT_TRUE(waitFor([&]() { return statusOf(slave, "lastError").toString() == QLatin1String("crc"); }));
    line.send(read);
    EXPECT_EQ(line.receive().toHex(), reply.toHex());
    // Last on the line, so that nothing can join it: a 3-byte frame is not even counted.
    const int counted = statusOf(slave, "requests").toInt();
    line.send(QByteArray::fromHex("030300"));
    EXPECT_TRUE(line.receive(500).isEmpty());
    EXPECT_EQ(statusOf(slave, "requests").toInt(), counted);
    slave.stop();

    // pymodbus's serial client on the same line.
    slave.start(config, host.hooks());
    QProcess client;
    client.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(MODBUS_SLAVE_TEST_DATA "/serial_client.py"), QFileInfo(pair.b).symLinkTarget(),
                  QStringLiteral("3")});
    ASSERT_TRUE(client.waitForFinished(20000));
    EXPECT_EQ(client.readAllStandardOutput().trimmed(), QByteArray("read 300 wrote 9"));
    EXPECT_EQ(host.write(host.writeCount() - 1).value, QVariant(9));
}

// A request that a serial adapter hands on in two parts, a few milliseconds apart after its latency timer, is one
// request; one broken by a pause far past that is two broken frames, answered not at all.
TEST(ModbusSlaveRtu, ARequestInTwoPartsIsOneRequest)
{
    SocatPair pair;
    ASSERT_TRUE(pair.start());
    TagHost host;
    host.values = {{"T1", 300}};
    Hmi::ModbusSlave slave;
    Hmi::ModbusSlaveConfig config;
    config.rtu.enabled = true;
    config.rtu.port = QFileInfo(pair.a).symLinkTarget();
    config.rtu.unitId = 3;
    config.maps = {holding("T1", 100)};
    slave.start(config, host.hooks());
    ASSERT_TRUE(statusOf(slave, "running").toBool()) << statusOf(slave, "error").toString().toStdString();
    SerialEnd line(QFileInfo(pair.b).symLinkTarget());
    ASSERT_TRUE(line.valid());
    const QByteArray read = rtu("03 03 0064 0001");
    const QByteArray write = rtu("03 10 0064 0001 02 012C");
    const struct
    {
        const char *name;
        QByteArray request;
        int cut;
        int pauseMs;
        QByteArray reply;
    } cases[] = {
        {"a read in parts 3 ms apart", read, 2, 3, rtu("03 03 02 012C")},
        {"a read in parts 5 ms apart", read, 4, 5, rtu("03 03 02 012C")},
        {"a read in parts 20 ms apart", read, 6, 20, rtu("03 03 02 012C")},
        {"a write in parts 40 ms apart, cut before its count", write, 5, 40, rtu("03 10 0064 0001")},
        {"a write in parts 40 ms apart, cut in its values", write, 8, 40, rtu("03 10 0064 0001")},
        {"a read broken by a pause", read, 4, 150, QByteArray()},
        {"a whole read after it", read, 8, 0, rtu("03 03 02 012C")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        line.send(c.request.left(c.cut));
        QThread::msleep(ulong(c.pauseMs));
        line.send(c.request.mid(c.cut));
        EXPECT_EQ(line.receive(c.reply.isEmpty() ? 600 : 3000).toHex(' ').toStdString(), c.reply.toHex(' ').toStdString());
    }
    slave.stop();
}

TEST(ModbusSlaveRtu, OpenFailuresAndFrameGaps)
{
    TagHost host;
    Hmi::ModbusSlave slave;
    Hmi::ModbusSlaveConfig config;
    config.rtu.enabled = true;
    config.maps = {holding("T1", 0)};
    struct Case { const char *port; const char *error; };
    const Case cases[] = {{"COM9", "unknown serial port"}, {"/dev/nope-tty", "open /dev/nope-tty: No such file or directory"}};
    for (const Case &c : cases) {
        config.rtu.port = QString::fromLatin1(c.port);
        slave.start(config, host.hooks());
        EXPECT_FALSE(statusOf(slave, "running").toBool());
        EXPECT_EQ(statusOf(slave, "error").toString(), QString::fromLatin1(c.error));
    }
    EXPECT_EQ(Hmi::modbusFrameGapMs(9600, 8, QStringLiteral("none"), 1), 4);
    EXPECT_EQ(Hmi::modbusFrameGapMs(4800, 8, QStringLiteral("none"), 1), 7);
    EXPECT_EQ(Hmi::modbusFrameGapMs(1200, 8, QStringLiteral("even"), 1), 32);
    EXPECT_EQ(Hmi::modbusFrameGapMs(19200, 8, QStringLiteral("none"), 1), 2);
    EXPECT_EQ(Hmi::modbusFrameGapMs(115200, 8, QStringLiteral("none"), 1), 2);
}

// Each function's quantity at its limit is served and one past it is exception 3, over TCP: every coil
// and register a write reaches is a tag of its own.
TEST(ModbusSlaveTcp, QuantitiesAtTheLimitAndOnePast)
{
    Hmi::ModbusSlaveConfig config = tcpConfig();
    config.maps.clear();
    for (int i = 0; i < 1968; ++i)
        config.maps.push_back(coil(qPrintable(QStringLiteral("C%1").arg(i)), i));
    for (int i = 0; i < 123; ++i)
        config.maps.push_back(holding(qPrintable(QStringLiteral("H%1").arg(i)), i));
    Hmi::ModbusMapEntry discrete = coil("D", 0);
    discrete.area = QStringLiteral("discrete");
    Hmi::ModbusMapEntry input = holding("I", 0);
    input.area = QStringLiteral("input");
    config.maps.push_back(discrete);
    config.maps.push_back(input);
    TagHost host;
    Hmi::ModbusSlave slave;
    slave.start(config, host.hooks());
    ASSERT_TRUE(statusOf(slave, "running").toBool()) << statusOf(slave, "error").toString().toStdString();
    QTcpSocket socket;
    ASSERT_TRUE(connectTo(socket, listenPort(slave)));
    quint16 transaction = 0;
    expectModbusLimitsHeld([&](const QByteArray &pdu) { return modbusTcpExchange(socket, ++transaction, pdu); });
    EXPECT_EQ(host.writeCount(), 1968 + 123);
    EXPECT_EQ(statusOf(slave, "lastError").toString(), QStringLiteral("quantity"));
}
