#include <modbus/tests/ModbusPeers.h>
#include <modbus/tests/ModbusLimitRequests.h>

#include <modbus/tests/ModuleFixture.h>
#include <foundation/modbus/ModbusChecksum.h>
#include <modbus/ModbusContext.h>
#include <modbus/ModbusSlave.h>
#include <vm/program/ProgramVariable.h>
#include <shell/ComPortMap.h>

#include <QDeadlineTimer>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>

#include <modbus.h>

#include <LoopbackPorts.h>
#include <MessageCapture.h>

#include <gtest/gtest.h>

namespace {

// Below the kernel's ephemeral range: no other program's listen on port 0 takes it before the slave listens.
int freeTcpPort()
{
    return QuorvantisTest::portBelowEphemeralRange();
}

QByteArray hexOf(const quint8 *data, int n)
{
    return QByteArray(reinterpret_cast<const char *>(data), n).toHex(' ');
}


class ModbusSlaveTest : public ModuleTest
{
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        tcp = mb_new_tcp(nullptr, 502);
    }
    void TearDown() override
    {
        mb_free(tcp);
        ModuleTest::TearDown();
    }

    // The reply's PDU (function onwards) to a TCP request PDU.
    QByteArray ask(const char *pduHex, quint32 access = 0)
    {
        const QByteArray pdu = hexBytes(pduHex);
        QByteArray frame = hexBytes("00 07 00 00 00 00 01") + pdu;
        frame[5] = char(pdu.size() + 1);
        quint8 reply[300];
        const int n = plcModbusProcessRequest(tcp, reinterpret_cast<const quint8 *>(frame.constData()), frame.size(),
                                              access, reply);
        if (n <= 0)
            return QByteArray::number(n);
        EXPECT_EQ(QByteArray(reinterpret_cast<char *>(reply), 2), hexBytes("00 07"));
        return QByteArray(reinterpret_cast<char *>(reply) + 7, n - 7).toHex(' ');
    }

    void storeSection(const char *name, const QByteArray &xml) { storeFile(name, xml); }

    // The RTU slave of ID 3 on com1, the first end of a socat pair; D40 holds 0x0A0B.
    void startSerialSlave(PLC_MODULE::plc_modbusRtuSlave &slave)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        ASSERT_TRUE(pair.start());
        // The map holds names of this machine's devices: the pty that the link points to.
        comPortMapStore(QStringLiteral("PLC_A"), QStringLiteral("com1"), QFileInfo(pair.a).canonicalFilePath());
        storeSection("MBSLAVE", "<MBSlave Port=\"com1\" ID=\"3\" Timeout=\"50\"/>");
        plcBitSet(Device::sm(81));
        ASSERT_TRUE(slave.loadConfig("MBSLAVE"));
        ASSERT_TRUE(waitFor([&] { return !plcBitTest(Device::sm(81)); }));
        plcWriteU16(Device::dOffset(40), 0x0A0B);
    }

    ModbusContext *tcp = nullptr;
    QTemporaryDir settings;
    SocatPair pair;
};

} // namespace

TEST_F(ModbusSlaveTest, WindowsLimitsAndExceptions)
{
    plcWriteU16(Device::dOffset(7999), 0xBEEF);
    plcWriteU16(2048, 0x1122);
    plcBitSet(Device::kInputBit + 0);
    plcBitSet(Device::kInputBit + 9);
    plcWriteU16(Device::dOffset(0), 0x0102);

    struct Case {
        const char *request;
        const char *reply;
    };
    const Case cases[] = {
        {"03 0000 007E", "83 03"},
        {"03 1F3F 0002", "83 02"},
        {"03 1F3F 0001", "03 02 be ef"},
        {"04 3500 0001", "04 02 02 01"},
        {"03 3500 0001", "83 02"},
        {"06 2900 0001", "86 02"},
        {"03 2900 0001", "03 02 11 22"},
        {"05 0000 1234", "85 03"},
        {"05 36B0 FF00", "85 02"},
        {"02 3500 0010", "02 02 01 02"},
        {"01 3500 0001", "81 02"},
        {"08 0000 0000", "88 01"},
        {"85 0000 FF00", "85 01"},  // a code with its high bit set never answers as another function
        {"10 0000 0001 03 0001 0002", "90 03"},
        // Cut before the value, a byte count past what the quantity needs, a run past 65535.
        {"05 00", "85 03"},
        {"06 0064 00", "86 03"},
        {"0F 1F40 000A 03 FF 02 00", "8f 03"},
        {"03 FFFF 0002", "83 02"},
        {"17 0000 0001 0064 0000 00", "97 03"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ask(c.request), QByteArray(c.reply)) << c.request;

    const QByteArray full = ask("03 0000 007D");
    EXPECT_EQ(full.left(8), QByteArray("03 fa 01"));
    EXPECT_EQ(QByteArray::fromHex(QByteArray(full).replace(' ', "")).size(), 2 + 250);
}

TEST_F(ModbusSlaveTest, WritesReachDeviceMemory)
{
    EXPECT_EQ(ask("0F 1F40 000A 02 FF 02"), QByteArray("0f 1f 40 00 0a"));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(plcBitTest(Device::sm(i))) << i;
    EXPECT_FALSE(plcBitTest(Device::sm(8)));
    EXPECT_TRUE(plcBitTest(Device::sm(9)));

    EXPECT_EQ(ask("06 0064 ABCD"), QByteArray("06 00 64 ab cd"));
    EXPECT_EQ(plcReadU16(Device::dOffset(100)), 0xABCD);
    EXPECT_EQ(ask("10 3000 0002 04 8001 0003"), QByteArray("10 30 00 00 02"));
    EXPECT_TRUE(plcBitTest(Device::kRelayBit + 0));
    EXPECT_TRUE(plcBitTest(Device::kRelayBit + 15));
    EXPECT_TRUE(plcBitTest(Device::kRelayBit + 17));
    EXPECT_FALSE(plcBitTest(Device::kRelayBit + 18));
    EXPECT_EQ(ask("05 0005 FF00"), QByteArray("05 00 05 ff 00"));
    EXPECT_TRUE(plcBitTest(Device::kRelayBit + 5));
    // Write then read: the write stands even when the read lies outside the windows.
    EXPECT_EQ(ask("17 0064 0001 0065 0001 02 0042"), QByteArray("17 02 ab cd"));
    EXPECT_EQ(plcReadU16(Device::dOffset(101)), 0x42);
    EXPECT_EQ(ask("17 3500 0001 0066 0001 02 0043"), QByteArray("97 02"));
}

TEST_F(ModbusSlaveTest, AccessModes)
{
    setCurrentAccessTable(ctx.get());
    for (quint32 mode : {1u, 2u}) {
        EXPECT_EQ(ask("03 0000 0001", mode), QByteArray("83 02")) << mode;
        EXPECT_EQ(ask("01 0000 0001", mode), QByteArray("81 02")) << mode;
        EXPECT_EQ(ask("03 0000 007E", mode), QByteArray("83 03")) << "limits come first";
    }
    // D10 and D11 (one DINT) and M3 open to clients.
    VarDescriptor *word = internVarDescriptor(10, 32, false, 5, nullptr, true);
    ProgramVariable *d10 = createProgramVariable(word);
    d10->deviceAddress = Device::dOffset(10);
    VarDescriptor *bit = internVarDescriptor(1, 1, false, 5, nullptr, true);
    ProgramVariable *m3 = createProgramVariable(bit);
    m3->deviceAddress = Device::kRelayBit + 3;
    ctx->programVariables = {d10, m3};
    EXPECT_EQ(ask("03 000A 0002", 1), QByteArray("03 04 00 00 00 00"));
    EXPECT_EQ(ask("03 000A 0003", 1), QByteArray("83 02"));
    EXPECT_EQ(ask("05 0003 FF00", 1), QByteArray("05 00 03 ff 00"));
    EXPECT_EQ(ask("05 0004 FF00", 1), QByteArray("85 02"));
    EXPECT_EQ(ask("03 000A 0002", 2), QByteArray("83 02"));
    setCurrentAccessTable(nullptr);
}

TEST_F(ModbusSlaveTest, SerialBroadcastWritesWithoutReply)
{
    ModbusContext *serial = mb_new_serial("/dev/null", 9600, 'N', 8, 1);
    ASSERT_EQ(mb_set_slave(serial, 4), 0);
    quint8 request[8] = {0x00, 0x06, 0x00, 0x05, 0x00, 0x63};
    const quint16 crc = ModbusWire::crc16(request, 6);
    request[6] = quint8(crc);
    request[7] = quint8(crc >> 8);
    quint8 reply[300];
    EXPECT_EQ(plcModbusProcessRequest(serial, request, 8, 0, reply), 0);
    EXPECT_EQ(plcReadU16(Device::dOffset(5)), 0x63);
    request[0] = 4;
    EXPECT_EQ(plcModbusProcessRequest(serial, request, 8, 0, reply), 6);
    EXPECT_EQ(hexOf(reply, 6), QByteArray("04 06 00 05 00 63"));
    mb_free(serial);
}

// The TCP slave as two independent clients see it: libmodbus in this process
// and the Python client in another.
TEST_F(ModbusSlaveTest, TcpSlaveServesTwoClients)
{
    const int port = freeTcpPort();
    storeSection("MTSLAVE", "<MTSlave Port=\"" + QByteArray::number(port) + "\" Access=\"0\" Timeout=\"0\"/>");
    PLC_MODULE::plc_modbusTcpSlave slave(binding);
    plcBitSet(Device::sm(83));
    ASSERT_TRUE(slave.loadConfig("MTSLAVE"));
    ASSERT_TRUE(waitFor([&] { return slave.listening(); }));
    EXPECT_FALSE(plcBitTest(Device::sm(83)));
    slave.setMonitor(1);

    modbus_t *client = modbus_new_tcp("127.0.0.1", port);
    ASSERT_TRUE(client);
    modbus_set_slave(client, 1);
    // libmodbus waits 0.5 s by default, which a loaded machine's slave thread can outlast.
    ASSERT_EQ(modbus_set_response_timeout(client, 5, 0), 0);
    ASSERT_EQ(modbus_connect(client), 0);
    ASSERT_EQ(modbus_write_register(client, 0, 4321), 1);
    EXPECT_EQ(plcReadU16(Device::dOffset(0)), 4321);
    plcWriteU16(Device::dOffset(1), 77);
    uint16_t values[2] = {};
    ASSERT_EQ(modbus_read_registers(client, 0, 2, values), 2);
    EXPECT_EQ(values[1], 77);
    EXPECT_EQ(modbus_read_registers(client, 7999, 2, values), -1);
    EXPECT_EQ(errno, EMBXILADD);

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {modbusTestScript("modbus_client.py"), QString::number(port), QStringLiteral("1")});
    ASSERT_TRUE(python.waitForFinished(15000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), QByteArray("read 4321 77 wrote 5"));
    EXPECT_EQ(plcReadU16(Device::dOffset(2)), 5);

    modbus_close(client);
    modbus_free(client);
    const QList<MonitorLine> lines = store.monitorLinesAfter(17, 0);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.first().text.contains(QStringLiteral(": Tx 00"))) << lines.first().text.toStdString();

    slave.destroy();
    EXPECT_FALSE(slave.listening());
}

// SM83 tells a PLC program that its TCP slave failed: once the slave says it listens, a stale error
// from before must be gone. Read at the first moment it says so, start after start.
TEST_F(ModbusSlaveTest, TcpSlaveClearsItsErrorBitBeforeItSaysItListens)
{
    PLC_MODULE::plc_modbusTcpSlave slave(binding);
    int stale = 0;
    for (int start = 0; start < 40; ++start) {
        storeSection("MTSLAVE", "<MTSlave Port=\"" + QByteArray::number(freeTcpPort()) + "\" Access=\"0\"/>");
        plcBitSet(Device::sm(83));
        ASSERT_TRUE(slave.loadConfig("MTSLAVE"));
        const QDeadlineTimer deadline(30000);
        while (!slave.listening() && !deadline.hasExpired()) {
        }
        ASSERT_TRUE(slave.listening()) << "start " << start;
        stale += plcBitTest(Device::sm(83)) ? 1 : 0;
        slave.destroy();
    }
    EXPECT_EQ(stale, 0) << "starts of 40 that said they listen while SM83 still told of an error";
}

TEST_F(ModbusSlaveTest, InvalidHeadersAreLogged)
{
    const int port = freeTcpPort();
    storeSection("MTSLAVE", "<MTSlave Port=\"" + QByteArray::number(port) + "\"/>");
    PLC_MODULE::plc_modbusTcpSlave slave(binding);
    ASSERT_TRUE(slave.loadConfig("MTSLAVE"));
    ASSERT_TRUE(waitFor([&] { return slave.listening(); }));
    MessageCapture capture;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(socket.waitForConnected(3000));
    // Each bad header is logged, and the connection stays and answers the next good request.
    const struct {
        const char *frame;
        const char *logged;
    } cases[] = {
        {"00 01 00 00 00 ff 01 03", "Invalid frame length 261 from"},
        {"00 03 00 01 00 06 01 03 00 00 00 01", "Invalid protocol id 1 from"},
    };
    for (const auto &c : cases) {
        socket.write(hexBytes(c.frame));
        socket.waitForBytesWritten(1000);
        EXPECT_TRUE(waitFor([&] { return capture.texts().join('|').contains(QLatin1String(c.logged)); })) << c.frame;
        socket.write(hexBytes("00 02 00 00 00 06 01 03 00 00 00 01"));
        ASSERT_TRUE(socket.waitForReadyRead(3000)) << c.frame;
        EXPECT_EQ(socket.readAll().left(2), hexBytes("00 02")) << c.frame;
    }
    slave.destroy();
}

// Two PLCs of one process: the second TCP slave takes the server over and the
// first one says so.
TEST_F(ModbusSlaveTest, SecondTcpSlaveTakesOverAndTheFirstReportsIt)
{
    PlcInstanceContext other;
    MessageStore otherStore;
    ModuleBinding otherBinding{other.memory, &otherStore, nullptr, "PLC_B"};
    const int port = freeTcpPort();
    storeSection("MTSLAVE", "<MTSlave Port=\"" + QByteArray::number(port) + "\"/>");
    PLC_MODULE::plc_modbusTcpSlave first(otherBinding);
    PLC_MODULE::plc_modbusTcpSlave second(binding);
    ASSERT_TRUE(first.loadConfig("MTSLAVE"));
    ASSERT_TRUE(waitFor([&] { return first.listening(); }));
    ASSERT_TRUE(second.loadConfig("MTSLAVE"));
    ASSERT_TRUE(waitFor([&] { return second.listening(); }));
    EXPECT_FALSE(first.listening());
    EXPECT_TRUE((other.memory[Device::sm(83) / 8] >> (Device::sm(83) % 8)) & 1);
    EXPECT_TRUE(otherStore.diagnosis().lines().join('\n').contains(QStringLiteral("another PLC took over")));
    EXPECT_FALSE(plcBitTest(Device::sm(83)));
    // Removing the first PLC's section leaves the second PLC's server running.
    first.stop();
    EXPECT_TRUE(second.listening());
    second.destroy();
    EXPECT_FALSE(first.listening()) << "a slave whose section is gone does not come back";
}

// The slave that took the server over stops: the one it took it from serves again, clears its error bit and
// says so.
TEST_F(ModbusSlaveTest, TheSlaveTakenOverServesAgainWhenTheOtherStops)
{
    PlcInstanceContext other;
    MessageStore otherStore;
    ModuleBinding otherBinding{other.memory, &otherStore, nullptr, "PLC_B"};
    const int port = freeTcpPort();
    storeSection("MTSLAVE", "<MTSlave Port=\"" + QByteArray::number(port) + "\"/>");
    PLC_MODULE::plc_modbusTcpSlave first(otherBinding);
    ASSERT_TRUE(first.loadConfig("MTSLAVE"));
    ASSERT_TRUE(waitFor([&] { return first.listening(); }));
    {
        PLC_MODULE::plc_modbusTcpSlave second(binding);
        ASSERT_TRUE(second.loadConfig("MTSLAVE"));
        ASSERT_TRUE(waitFor([&] { return second.listening(); }));
        ASSERT_FALSE(first.listening());
        second.stop();
        EXPECT_FALSE(second.listening());
    }
    ASSERT_TRUE(waitFor([&] { return first.listening(); }));
    EXPECT_FALSE((other.memory[Device::sm(83) / 8] >> (Device::sm(83) % 8)) & 1) << "the error bit is cleared";
    EXPECT_TRUE(otherStore.diagnosis().lines().join('\n').contains(QStringLiteral("port %1 serves again").arg(port)));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(socket.waitForConnected(3000));
    socket.write(hexBytes("00 02 00 00 00 06 01 03 00 00 00 01"));
    ASSERT_TRUE(socket.waitForReadyRead(3000));
    EXPECT_EQ(socket.readAll().left(2), hexBytes("00 02")) << "the first PLC's server answers";
    first.destroy();
}

TEST_F(ModbusSlaveTest, SerialSlaveAnswersOnItsMappedPort)
{
    PLC_MODULE::plc_modbusRtuSlave slave(binding);
    startSerialSlave(slave);

    ModbusContext *master = mb_new_serial(pair.b.toUtf8().constData(), 9600, 'N', 8, 1);
    ASSERT_EQ(mb_connect(master), 0);
    ASSERT_EQ(mb_set_slave(master, 3), 0);
    ASSERT_EQ(mb_set_response_timeout(master, kPeerAnswerSeconds, 0), 0);
    quint16 value = 0;
    EXPECT_EQ(mb_read_holding_registers(master, 40, 1, &value), 1) << mb_strerror(errno);
    EXPECT_EQ(value, 0x0A0B);
    EXPECT_EQ(mb_write_register(master, 41, 9), 1);
    EXPECT_EQ(plcReadU16(Device::dOffset(41)), 9);
    mb_close(master);
    mb_free(master);

    // Unmapped now: the slave ends, says why and shows the failure.
    comPortMapStore(QStringLiteral("PLC_A"), QStringLiteral("com1"), QString());
    slave.applyPortMapping();
    EXPECT_TRUE(plcBitTest(Device::sm(81)));
    EXPECT_FALSE(slave.taskRunning());
}

// Each function's quantity at its limit is served and one past it is exception 3, over the TCP server.
TEST_F(ModbusSlaveTest, QuantitiesAtTheLimitAndOnePastOverTcp)
{
    const int port = freeTcpPort();
    storeSection("MTSLAVE", "<MTSlave Port=\"" + QByteArray::number(port) + "\" Access=\"0\" Timeout=\"0\"/>");
    PLC_MODULE::plc_modbusTcpSlave slave(binding);
    ASSERT_TRUE(slave.loadConfig("MTSLAVE"));
    ASSERT_TRUE(waitFor([&] { return slave.listening(); }));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(socket.waitForConnected(3000));
    quint16 transaction = 0;
    expectModbusLimitsHeld([&](const QByteArray &pdu) { return modbusTcpExchange(socket, ++transaction, pdu); });
    slave.destroy();
}

// On an RTU line a request ends where the line falls silent: one of a function the slave does not know
// is answered with exception 1; one that comes in two parts a serial adapter's pause apart is whole, and
// one broken by a pause far longer than that is two broken frames, answered not at all, after which a
// whole one is served again.
TEST_F(ModbusSlaveTest, RtuRequestsEndAtTheLinesSilence)
{
    PLC_MODULE::plc_modbusRtuSlave slave(binding);
    startSerialSlave(slave);

    const int line = ::open(QFileInfo(pair.b).canonicalFilePath().toUtf8().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(line, 0);
    termios raw{};
    tcgetattr(line, &raw);
    cfmakeraw(&raw);
    tcsetattr(line, TCSANOW, &raw);
    // What the slave answers within a bound: one frame, or nothing.
    const auto answer = [line](int boundMs) {
        QByteArray got;
        pollfd p{line, POLLIN, 0};
        for (int wait = boundMs; ::poll(&p, 1, wait) > 0; wait = 100) {
            char chunk[256];
            const ssize_t n = ::read(line, chunk, sizeof chunk);
            if (n <= 0)
                break;
            got.append(chunk, int(n));
        }
        return got;
    };
    const QByteArray read40 = rtuFrame("03 03 00 28 00 01");
    const QByteArray writeAt40 = rtuFrame("03 10 00 28 00 01 02 0A 0B");
    const struct
    {
        const char *name;
        QByteArray first, rest;
        int pauseMs;
        QByteArray reply;
    } cases[] = {
        {"a whole read", read40, QByteArray(), 0, rtuFrame("03 03 02 0A 0B")},
        {"an unknown function", rtuFrame("03 2B 0E 01 00"), QByteArray(), 0, rtuFrame("03 AB 01")},
        {"a function with no body", rtuFrame("03 41"), QByteArray(), 0, rtuFrame("03 C1 01")},
        {"a read in parts 5 ms apart", read40.left(3), read40.mid(3), 5, rtuFrame("03 03 02 0A 0B")},
        {"a read in parts 20 ms apart", read40.left(6), read40.mid(6), 20, rtuFrame("03 03 02 0A 0B")},
        {"a write in parts 40 ms apart, cut before its count", writeAt40.left(6), writeAt40.mid(6), 40,
         rtuFrame("03 10 00 28 00 01")},
        {"a read broken by a pause", read40.left(3), read40.mid(3), 150, QByteArray()},
        {"a flood with no silence in it", QByteArray(64 * 1024, char(0x03)), QByteArray(), 0, QByteArray()},
        {"a whole read after it", read40, QByteArray(), 0, rtuFrame("03 03 02 0A 0B")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::write(line, c.first.constData(), size_t(c.first.size())), c.first.size());
        if (!c.rest.isEmpty()) {
            QThread::msleep(ulong(c.pauseMs)); // the peer's pause inside its frame
            ASSERT_EQ(::write(line, c.rest.constData(), size_t(c.rest.size())), c.rest.size());
        }
        EXPECT_EQ(answer(c.reply.isEmpty() ? 600 : 2000).toHex(' ').toStdString(), c.reply.toHex(' ').toStdString());
    }
    ::close(line);
    slave.stop();
}
