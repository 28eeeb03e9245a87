#include <modbus/tests/ModbusPeers.h>
#include <foundation/modbus/ModbusChecksum.h>

#include <modbus/ModbusContext.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ContextDeleter {
    void operator()(ModbusContext *ctx) const
    {
        mb_close(ctx);
        mb_free(ctx);
    }
};
using ContextPtr = std::unique_ptr<ModbusContext, ContextDeleter>;

ContextPtr serialContext(const QByteArray &path, int slave, bool ascii = false)
{
    ContextPtr ctx(mb_new_serial(path.constData(), 9600, 'N', 8, 1));
    if (!ctx)
        return ctx;
    EXPECT_EQ(mb_set_slave(ctx.get(), slave), 0);
    EXPECT_EQ(mb_set_ascii_mode(ctx.get(), ascii ? 1 : 0), 0);
    EXPECT_EQ(mb_set_response_timeout(ctx.get(), 0, 200000), 0);
    EXPECT_EQ(mb_connect(ctx.get()), 0);
    return ctx;
}

// A connected master of station 1 on the line's far end, at the timed slave's rate.
ContextPtr timedSlaveMaster(const TimedSlaveLine &line, int timeoutMs, int baud = kTimedSlaveBaud)
{
    ContextPtr ctx(mb_new_serial(line.masterDevice().toUtf8().constData(), baud, 'N', 8, 1));
    if (!ctx || mb_set_slave(ctx.get(), 1) != 0 || mb_set_response_timeout(ctx.get(), 0, unsigned(timeoutMs) * 1000) != 0
        || mb_connect(ctx.get()) != 0)
        return nullptr;
    return ctx;
}

} // namespace

TEST(ModbusFraming, CrcAndAsciiLines)
{
    const QByteArray rtu = hexBytes("01 03 00 00 00 01 84 0A");
    EXPECT_EQ(ModbusWire::crc16(reinterpret_cast<const quint8 *>(rtu.constData()), 6), 0x0A84);

    const char line[] = ":010300000001FB\r\n";
    quint8 decoded[16] = {};
    ASSERT_EQ(mb_ascii_decode(line, 17, decoded, sizeof decoded), 8);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(decoded), 8), rtu);

    for (const char *bad : {":010300000001FC\r\n", ":010300000001F\r\n", ":010300000001FB\n\n", ":0103000000G1FB\r\n"})
        EXPECT_EQ(mb_ascii_decode(bad, int(std::strlen(bad)), decoded, sizeof decoded), -1) << bad;

    char out[40];
    ASSERT_EQ(mb_ascii_encode(reinterpret_cast<const quint8 *>(rtu.constData()), 8, out, sizeof out), 17);
    EXPECT_EQ(QByteArray(out, 17), QByteArray(line));
}

TEST(ModbusTransport, SetUpLimits)
{
    ContextPtr serial(mb_new_serial("/dev/null", 0, 'X', 9, 3));
    ContextPtr tcp(mb_new_tcp("127.0.0.1", 502));
    ASSERT_TRUE(serial && tcp);
    EXPECT_EQ(serial->slave, -1);
    EXPECT_EQ(tcp->slave, 255);
    for (ModbusContext *ctx : {serial.get(), tcp.get()}) {
        ASSERT_EQ(mb_set_slave(ctx, 7), 0);
        EXPECT_EQ(mb_set_slave(ctx, 250), -1);
        EXPECT_EQ(errno, 22);
        EXPECT_EQ(ctx->slave, 7);
        EXPECT_EQ(mb_set_response_timeout(ctx, 0, 0), -1);
        EXPECT_EQ(mb_set_response_timeout(ctx, 0, 1000000), -1);
        EXPECT_EQ(mb_set_indication_timeout(ctx, 0, 0), 0);
        EXPECT_TRUE(ctx->indicationTimeout.unlimited());
    }
    EXPECT_EQ(mb_set_slave(serial.get(), 255), -1);
    EXPECT_EQ(mb_set_slave(tcp.get(), 255), 0);
    EXPECT_EQ(mb_set_ascii_mode(tcp.get(), 1), -1);
    EXPECT_EQ(mb_new_tcp("", 502), nullptr);
    EXPECT_EQ(mb_new_tcp("1234567890.123456", 502), nullptr);
    EXPECT_EQ(mb_new_serial("", 9600, 'N', 8, 1), nullptr);
    EXPECT_EQ(errno, 22);
    EXPECT_STREQ(mb_strerror(138), "Connection timed out");
    EXPECT_STREQ(mb_strerror(112345680), "Illegal data address");
}

// One request for holding register 0 of the given slave, answered with exact bytes.
TEST(ModbusTransport, SerialRepliesAndTheirResults)
{
    struct Case {
        const char *name;
        int slave;
        QByteArray reply;
        int result;
        int error;
    };
    const Case cases[] = {
        {"good reply", 1, rtuFrame("01 03 02 12 34"), 1, 0},
        {"silent slave", 1, QByteArray(), -1, 138},
        {"exception 2", 1, rtuFrame("01 83 02"), -1, 112345680},
        {"exception 12", 1, rtuFrame("01 83 0C"), -1, 112345692},
        {"other slave", 3, rtuFrame("05 03 02 00 07"), -1, 112345695},
        {"broadcast accepts any", 0, rtuFrame("05 03 02 12 34"), 1, 0},
        {"bad crc", 1, hexBytes("01 03 02 12 34 00 00"), -1, 112345690},
    };
    for (const Case &c : cases) {
        PtyPeer peer;
        ASSERT_TRUE(peer.valid());
        ContextPtr ctx = serialContext(peer.path, c.slave);
        ASSERT_TRUE(ctx);
        peer.answerOnce(c.reply);
        quint16 value = 0;
        errno = 0;
        const int result = mb_read_holding_registers(ctx.get(), 0, 1, &value);
        const int error = errno;
        peer.join();
        EXPECT_EQ(peer.request, rtuFrame(QByteArray::number(c.slave, 16).rightJustified(2, '0') + " 03 00 00 00 01"))
            << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        if (c.result < 0)
            EXPECT_EQ(error, c.error) << c.name << " " << mb_strerror(error);
        else
            EXPECT_EQ(value, 0x1234) << c.name;
    }
}

// Two registers of one shape read in turn from a slave that misbehaves on its line: each read gives its own
// register's value or fails, never the other's, another station's or an answer nobody asked for; a slave
// that only repeats its answers is still read. A run is judged only when the slave kept its mode's timing (a busy
// machine may hold it), of a few runs.
TEST(ModbusTransport, AnswersSentAgainOrRefusedNeverFillTheNextRead)
{
    struct Run
    {
        int good = 0;
        int wrong = 0;
        int answered = 0;
        int late = 0;
    };
    for (const TimedSlaveCase &c : kTimedSlaveCases) {
        SCOPED_TRACE(c.name);
        const std::optional<Run> run = runWithTimelyPeers<Run>(c.name, [&] {
            Run made;
            TimedSlaveLine line;
            const QString failure = line.start(c.mode, c.ms, c.baud);
            ContextPtr ctx = failure.isEmpty() ? timedSlaveMaster(line, kTimedSlaveTimeoutMs, c.baud) : nullptr;
            if (!ctx) {
                ADD_FAILURE() << "no master on the slave's line " << failure.toStdString();
                return made;
            }
            for (int read = 0; read < 12; ++read) {
                const int address = read % 2;
                QThread::msleep(unsigned(c.pauseMs));
                quint16 value = 0;
                if (mb_read_holding_registers(ctx.get(), address, 1, &value) == 1) {
                    made.wrong += value == 1000 + address ? 0 : 1;
                    ++made.good;
                }
            }
            made.answered = line.slave.answered();
            made.late = line.slave.late();
            return made;
        });
        if (!run)
            continue;
        EXPECT_EQ(run->wrong, 0) << "reads with the other register's value or another frame's";
        if (c.good < 0)
            EXPECT_GT(run->good, 0) << run->answered << " answered";
        else
            EXPECT_EQ(run->good, c.good) << run->answered << " answered";
    }
}

// A reply refused, or none in time, leaves the line to fall quiet: a slave's answer that comes late behind it is
// dropped, never taken for the next read's.
TEST(ModbusTransport, WhatFollowsARefusedAnswerIsWaitedOut)
{
    for (const RefusedAnswerCase &c : refusedAnswerCases()) {
        SCOPED_TRACE(c.name);
        PtyPeer peer;
        ASSERT_TRUE(peer.valid());
        ContextPtr ctx = serialContext(peer.path, 1);
        ASSERT_TRUE(ctx);
        ASSERT_EQ(mb_set_response_timeout(ctx.get(), 0, kRefusedAnswerTimeoutMs * 1000), 0);
        peer.answerTwoRequests(c.first, c.lateMs, rtuFrame(kLateAnswerHex), rtuFrame(kNextAnswerHex));
        quint16 value = 0;
        EXPECT_EQ(mb_read_holding_registers(ctx.get(), 0, 1, &value), -1);
        EXPECT_EQ(errno, c.simError) << mb_strerror(errno);
        EXPECT_EQ(mb_read_holding_registers(ctx.get(), 0, 1, &value), 1);
        EXPECT_EQ(value, 1234);
        peer.join();
    }
}

// A reply the master reads only after its request could have crossed the line, as a busy machine wakes its thread
// late, is refused as it would be read in time, even where it may have come before the crossing: dropped as an
// earlier request's, it would leave the frame behind it (here a slave's answer holding 999) to be taken for the
// answer. The master is held (stopped) across the crossing while the reply comes.
TEST(ModbusTransport, ARefusedReplyReadLateIsStillRefused)
{
    // 1200 baud: the request crosses in 96 ms, time enough to hold the master before it looks again.
    constexpr int kBaud = 1200;
    constexpr int kCrossingMs = 96;
    for (const RefusedAnswerCase &c : refusedAnswerCases()) {
        if (c.first.isEmpty())
            continue;
        SCOPED_TRACE(c.name);
        PtyPeer peer;
        ASSERT_TRUE(peer.valid());
        ContextPtr ctx(mb_new_serial(peer.path.constData(), kBaud, 'N', 8, 1));
        ASSERT_TRUE(ctx);
        ASSERT_EQ(mb_set_slave(ctx.get(), 1), 0);
        // Generous: a busy machine may hold this test between its steps while the master runs.
        ASSERT_EQ(mb_set_response_timeout(ctx.get(), kPeerAnswerSeconds, 0), 0);
        ASSERT_EQ(mb_connect(ctx.get()), 0);
        int result[2];
        ASSERT_EQ(::pipe(result), 0);
        const pid_t master = ::fork();
        ASSERT_GE(master, 0);
        if (master == 0) {
            quint16 value = 0;
            const int outcome[2] = {mb_read_holding_registers(ctx.get(), 0, 1, &value), errno};
            (void)!::write(result[1], outcome, sizeof outcome);
            ::_exit(0);
        }
        ::close(result[1]);
        const QByteArray request = peer.readBytes(8, 5000);
        const auto seen = std::chrono::steady_clock::now();
        ::kill(master, SIGSTOP);
        EXPECT_EQ(request, rtuFrame("01 03 00 00 00 01"));
        std::this_thread::sleep_until(seen + std::chrono::milliseconds(kCrossingMs + 100));
        peer.write(c.first);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(master, SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(c.lateMs));
        peer.write(rtuFrame(kLateAnswerHex));
        int status = 0;
        ASSERT_EQ(::waitpid(master, &status, 0), master);
        int outcome[2] = {0, 0};
        EXPECT_EQ(::read(result[0], outcome, sizeof outcome), ssize_t(sizeof outcome));
        ::close(result[0]);
        EXPECT_EQ(outcome[0], -1);
        EXPECT_EQ(outcome[1], c.simError) << mb_strerror(outcome[1]);
    }
}

// Readings thrown away because a copy came among them in less than half the slave's round trip tell nothing of the
// slave's own time: a copy taken alone next waits for the slave's answer as long as its answers took before, and
// is thrown away when that answer comes. At 115200 baud: the slave answers register 0 in 80 ms; then in 30, and a
// converter sends that answer again 2 ms after a read of register 1; then the same copy answers the next read of
// register 1, and the slave's own answer (1001) comes 80 ms after it. A run is judged only when the peer wrote each
// frame in time, of a few runs.
TEST(ModbusTransport, ReadingsThrownAwayForACopyLeaveTheSlavesRoundTrip)
{
    struct Run
    {
        std::vector<int> verdicts;
        quint16 copied = 0;
        int late = 0;
    };
    const QByteArray answer0 = rtuFrame("01 03 02 03 E8");
    const QByteArray answer1 = rtuFrame("01 03 02 03 E9");
    const std::optional<Run> run = runWithTimelyPeers<Run>("a copy among readings", [&] {
        Run made;
        PtyPeer peer;
        ContextPtr ctx(peer.valid() ? mb_new_serial(peer.path.constData(), 115200, 'N', 8, 1) : nullptr);
        if (!ctx || mb_set_slave(ctx.get(), 1) != 0 || mb_set_response_timeout(ctx.get(), 0, 500000) != 0
            || mb_connect(ctx.get()) != 0) {
            ADD_FAILURE() << "no master on the peer's line";
            return made;
        }
        bool onTime = false;
        std::thread slave([&] {
            onTime = answerOnTime(peer, {{{80, answer0}}, {{30, answer0}}, {{2, answer0}}, {{2, answer0}, {80, answer1}}});
        });
        quint16 value = 0;
        for (const std::vector<int> &round : std::vector<std::vector<int>>{{0}, {0, 1}, {1}}) {
            for (int address : round)
                EXPECT_EQ(mb_read_holding_registers(ctx.get(), address, 1, &value), 1)
                    << address << " " << mb_strerror(errno);
            made.verdicts.push_back(mb_settle_readings(ctx.get(), true));
        }
        made.copied = value;
        slave.join();
        made.late = onTime ? 0 : 1;
        return made;
    });
    if (!run)
        return;
    EXPECT_EQ(run->copied, 1000);
    EXPECT_EQ(run->verdicts, (std::vector<int>{1, -1, -1})) << "the copy read as register 1 stood";
}

// Two answers that fit a read within the line's own answer time: the one the master keeps gives a reading that never
// stands.
TEST(ModbusTransport, TwoAnswersInOnesTimeGiveNoReading)
{
    // The read's result, then its reading's verdict.
    using Outcome = std::pair<int, int>;
    const auto outcomes = readUndecidedAnswers<Outcome>([](PtyPeer &peer) {
        ContextPtr ctx(peer.valid() ? mb_new_serial(peer.path.constData(), kUndecidedAnswerBaud, 'N', 8, 1) : nullptr);
        if (!ctx || mb_set_slave(ctx.get(), 1) != 0 || mb_set_response_timeout(ctx.get(), 0, 500000) != 0
            || mb_connect(ctx.get()) != 0) {
            ADD_FAILURE() << "no master on the peer's line";
            return Outcome();
        }
        quint16 value = 0;
        const int read = mb_read_holding_registers(ctx.get(), 0, 1, &value);
        return Outcome(read, mb_settle_readings(ctx.get(), true));
    });
    for (const auto &[c, outcome] : outcomes) {
        SCOPED_TRACE(c->name);
        if (!outcome)
            continue;
        EXPECT_EQ(outcome->first, 1);
        EXPECT_EQ(outcome->second, -1) << "the reading of one of two answers stood";
    }
}

// A slave that trickles its answer a byte within each byte time-out is given up once the whole answer is past its
// bound from the time-out and the rate, not after a byte time-out for each byte.
TEST(ModbusTransport, ATrickledAnswerIsGivenUpAtItsBound)
{
    TimedSlaveLine line;
    ASSERT_EQ(line.start("trickle", 400), QString());
    ContextPtr ctx = timedSlaveMaster(line, 60);
    ASSERT_TRUE(ctx);
    QElapsedTimer took;
    took.start();
    quint16 value = 0;
    EXPECT_EQ(mb_read_holding_registers(ctx.get(), 0, 1, &value), -1);
    EXPECT_EQ(errno, ModbusError::TimedOut) << mb_strerror(errno);
    // Its bound is 60 ms and seven characters, then the line's quiet time; the trickle takes 2.8 s.
    EXPECT_LT(took.elapsed(), 1200);
}

TEST(ModbusTransport, AsciiLinesOnTheWire)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.valid());
    ContextPtr ctx = serialContext(peer.path, 1, true);
    ASSERT_TRUE(ctx);

    quint8 frame[16] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(mb_send_frame(ctx.get(), frame, 6), 8);
    EXPECT_EQ(peer.read(), QByteArray(":010300000001FB\r\n"));

    // Damaged lines and noise before the good one are dropped; the good one answers.
    peer.answerOnce(QByteArray("noise:0103021234B5\r\n"       // wrong LRC
                               ":0103021234B\r\n"             // even length
                               ":0103021234B4\n"              // no CR LF
                               ":01030212G4B4\r\n"            // not hexadecimal
                               "xx:0103021234B4\r\n"));
    quint16 value = 0;
    EXPECT_EQ(mb_read_holding_registers(ctx.get(), 0, 1, &value), 1);
    peer.join();
    EXPECT_EQ(peer.request, QByteArray(":010300000001FB\r\n"));
    EXPECT_EQ(value, 0x1234);
}

TEST(ModbusTransport, LimitsFailWithoutSending)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.valid());
    ContextPtr ctx = serialContext(peer.path, 1);
    ASSERT_TRUE(ctx);
    quint8 states[2100];
    quint16 words[130];
    EXPECT_EQ(mb_read_coils(ctx.get(), 0, 0, states), -1);
    EXPECT_EQ(errno, 112345694);
    EXPECT_EQ(mb_read_coils(ctx.get(), 0, 2001, states), -1);
    EXPECT_EQ(errno, 112345694);
    EXPECT_EQ(mb_read_holding_registers(ctx.get(), 0, 126, words), -1);
    EXPECT_EQ(mb_write_registers(ctx.get(), 0, 124, words), -1);
    EXPECT_EQ(mb_write_coils(ctx.get(), 0, 1969, states), -1);
    EXPECT_EQ(errno, 112345694);
    EXPECT_TRUE(peer.read(100).isEmpty());
}

TEST(ModbusTransport, EveryErrorText)
{
    const std::pair<int, const char *> texts[] = {
        {138, "Connection timed out"},
        {112345679, "Illegal function"},
        {112345680, "Illegal data address"},
        {112345681, "Illegal data value"},
        {112345682, "Slave device or server failure"},
        {112345683, "Acknowledge"},
        {112345684, "Slave device or server is busy"},
        {112345685, "Negative acknowledge"},
        {112345686, "Memory parity error"},
        {112345688, "Gateway path unavailable"},
        {112345689, "Target device failed to respond"},
        {112345690, "Invalid CRC"},
        {112345691, "Invalid data"},
        {112345692, "Invalid exception code"},
        {112345694, "Too many data"},
        {112345695, "Response not from requested slave"},
    };
    for (const auto &t : texts)
        EXPECT_STREQ(mb_strerror(t.first), t.second) << t.first;
    // Exception codes 0 and 9 and the unused offsets get the runtime's own text.
    for (int number : {112345678, 112345687, 112345693, 112345696, 22})
        EXPECT_STREQ(mb_strerror(number), std::strerror(number)) << number;
}

// Each master operation: its function code and count on the wire at its limit, and one past the limit
// refused with "Too many data" before anything is sent.
TEST(ModbusTransport, FunctionsAndLimitsOfTheMasterOperations)
{
    quint8 states[2001] = {};
    quint16 words[126] = {};
    struct Operation
    {
        const char *name;
        int function;
        int limit; // 0: a single write
        std::function<int(ModbusContext *, int)> call;
    };
    const Operation operations[] = {
        {"read coils", 1, 2000, [&](ModbusContext *c, int n) { return mb_read_coils(c, 0, n, states); }},
        {"read inputs", 2, 2000, [&](ModbusContext *c, int n) { return mb_read_discrete_inputs(c, 0, n, states); }},
        {"read holding", 3, 125, [&](ModbusContext *c, int n) { return mb_read_holding_registers(c, 0, n, words); }},
        {"read input registers", 4, 125,
         [&](ModbusContext *c, int n) { return mb_read_input_registers(c, 0, n, words); }},
        {"write coil", 5, 0, [](ModbusContext *c, int) { return mb_write_coil(c, 0, 1); }},
        {"write register", 6, 0, [](ModbusContext *c, int) { return mb_write_register(c, 0, 7); }},
        {"write coils", 15, 1968, [&](ModbusContext *c, int n) { return mb_write_coils(c, 0, n, states); }},
        {"write registers", 16, 123, [&](ModbusContext *c, int n) { return mb_write_registers(c, 0, n, words); }},
    };
    // Gathers a whole request before answering it: the reads with zeros, the writes with their echo.
    QByteArray pending;
    QByteArray last;
    ScriptedTcpPeer peer([&](const QByteArray &bytes) {
        pending += bytes;
        if (pending.size() < 7 || pending.size() < 6 + (quint8(pending[4]) << 8 | quint8(pending[5])))
            return QByteArray();
        last = pending;
        pending.clear();
        const int function = quint8(last[7]);
        const int count = quint8(last[10]) << 8 | quint8(last[11]);
        QByteArray pdu;
        if (function <= 4) {
            const int size = function <= 2 ? (count + 7) / 8 : 2 * count;
            pdu = QByteArray(1, char(function)) + char(size) + QByteArray(size, '\0');
        } else {
            pdu = last.mid(7, 5);
        }
        QByteArray reply = last.left(4) + char(0) + char(pdu.size() + 1) + last.mid(6, 1) + pdu;
        return reply;
    });
    ContextPtr ctx(mb_new_tcp("127.0.0.1", peer.port));
    ASSERT_EQ(mb_set_slave(ctx.get(), 1), 0);
    ASSERT_EQ(mb_connect(ctx.get()), 0);
    for (const Operation &op : operations) {
        SCOPED_TRACE(op.name);
        const int count = op.limit > 0 ? op.limit : 1;
        last.clear();
        errno = 0;
        EXPECT_EQ(op.call(ctx.get(), count), count) << mb_strerror(errno);
        ASSERT_GE(last.size(), 12);
        EXPECT_EQ(quint8(last[7]), op.function);
        if (op.limit == 0)
            continue;
        EXPECT_EQ(quint8(last[10]) << 8 | quint8(last[11]), op.limit);
        const int sent = peer.requests;
        for (int refused : {0, op.limit + 1}) {
            errno = 0;
            EXPECT_EQ(op.call(ctx.get(), refused), -1) << refused;
            EXPECT_EQ(errno, 112345694) << refused;
        }
        EXPECT_EQ(peer.requests, sent);
    }
}

TEST(ModbusTransport, TcpRepliesMustMatchTheRequest)
{
    struct Case {
        const char *name;
        int transactionDelta;
        int protocol;
        int result;
    };
    const Case cases[] = {{"matching", 0, 0, 1}, {"other transaction", 1, 0, -1}, {"protocol 1", 0, 1, -1}};
    for (const Case &c : cases) {
        ScriptedTcpPeer peer([&c](const QByteArray &request) {
            QByteArray reply = request.left(4);
            const int id = ((quint8(request[0]) << 8) | quint8(request[1])) + c.transactionDelta;
            reply[0] = char(id >> 8);
            reply[1] = char(id);
            reply[3] = char(c.protocol);
            return reply + hexBytes("00 05 01 03 02 00 2A");
        });
        ContextPtr ctx(mb_new_tcp("127.0.0.1", peer.port));
        ASSERT_EQ(mb_set_slave(ctx.get(), 1), 0);
        ASSERT_EQ(mb_connect(ctx.get()), 0) << c.name;
        quint16 value = 0;
        EXPECT_EQ(mb_read_holding_registers(ctx.get(), 0, 1, &value), c.result) << c.name;
        if (c.result < 0)
            EXPECT_EQ(errno, 112345691) << c.name;
        else
            EXPECT_EQ(value, 42);
    }
}

TEST(ModbusTransport, TcpSilentServerTimesOutAndRefusedConnect)
{
    ScriptedTcpPeer silent([](const QByteArray &) { return QByteArray(); });
    ContextPtr ctx(mb_new_tcp("127.0.0.1", silent.port));
    ASSERT_EQ(mb_set_response_timeout(ctx.get(), 0, 100000), 0);
    ASSERT_EQ(mb_connect(ctx.get()), 0);
    quint16 value = 0;
    EXPECT_EQ(mb_read_holding_registers(ctx.get(), 0, 1, &value), -1);
    EXPECT_EQ(errno, 138);
    EXPECT_STREQ(mb_strerror(errno), "Connection timed out");

    RefusingPort closed;
    ContextPtr refused(mb_new_tcp("127.0.0.1", closed.port));
    EXPECT_EQ(mb_connect(refused.get()), -1);
    EXPECT_EQ(errno, 107);
    EXPECT_FALSE(mb_is_connected(refused.get()));
}

// The transport as a client of an independent server, over TCP and both serial framings.
TEST(ModbusTransport, ExchangesWithPymodbus)
{
    auto exercise = [](ModbusContext *ctx, PythonModbusServer &server, const char *name) {
        const quint16 written[3] = {11, 2222, 65535};
        EXPECT_EQ(mb_write_registers(ctx, 10, 3, written), 3) << name << " " << mb_strerror(errno);
        EXPECT_EQ(server.registers(10, 3), (QList<int>{11, 2222, 65535})) << name;
        EXPECT_EQ(mb_write_register(ctx, 20, 77), 1) << name;
        quint16 read[4] = {};
        EXPECT_EQ(mb_read_holding_registers(ctx, 10, 4, read), 4) << name;
        EXPECT_EQ(read[1], 2222);
        const quint8 coils[10] = {1, 0, 1, 1, 0, 0, 0, 0, 1, 1};
        EXPECT_EQ(mb_write_coils(ctx, 3, 10, coils), 10) << name;
        EXPECT_EQ(mb_write_coil(ctx, 0, 1), 1) << name;
        quint8 states[13] = {};
        EXPECT_EQ(mb_read_coils(ctx, 0, 13, states), 13) << name;
        EXPECT_EQ(QByteArray(reinterpret_cast<char *>(states), 13), hexBytes("01 00 00 01 00 01 01 00 00 00 00 01 01"))
            << name;
    };

    PythonModbusServer tcp;
    ASSERT_TRUE(tcp.start({QStringLiteral("tcp"), QStringLiteral("0"), QStringLiteral("1")}));
    ContextPtr ctx(mb_new_tcp("127.0.0.1", tcp.port));
    ASSERT_EQ(mb_set_slave(ctx.get(), 1), 0);
    ASSERT_EQ(mb_set_response_timeout(ctx.get(), kPeerAnswerSeconds, 0), 0);
    ASSERT_EQ(mb_connect(ctx.get()), 0);
    exercise(ctx.get(), tcp, "tcp");

    for (const char *framing : {"rtu", "ascii"}) {
        SocatPair pair;
        ASSERT_TRUE(pair.start());
        PythonModbusServer serial;
        ASSERT_TRUE(serial.start({QString::fromUtf8(framing), pair.a, QStringLiteral("1")}));
        ContextPtr line = serialContext(pair.b.toUtf8(), 1, std::strcmp(framing, "ascii") == 0);
        ASSERT_TRUE(line);
        ASSERT_EQ(mb_set_response_timeout(line.get(), kPeerAnswerSeconds, 0), 0);
        exercise(line.get(), serial, framing);
    }
}

// A single write's answer is its request byte for byte: on a line that echoes, its first copy is the echo, and a
// slave that never answers leaves the write failed with the time-out, whether the echo came before the request could
// have crossed the line or after, the line fresh or known to echo from a read. A slave that answers confirms it, on
// a line with or without echo.
TEST(ModbusTransport, ARequestsEchoConfirmsNoWrite)
{
    for (const EchoedWriteCase &c : kEchoedWriteCases) {
        SCOPED_TRACE(c.line.name);
        ConvertedLine line;
        ASSERT_EQ(line.start(c.line), QString());
        ContextPtr ctx(mb_new_serial(line.masterDevice().toUtf8().constData(), c.line.baud, 'N', 8, 1));
        ASSERT_TRUE(ctx);
        ASSERT_EQ(mb_set_slave(ctx.get(), 1), 0);
        ASSERT_EQ(mb_set_response_timeout(ctx.get(), 0, 150000), 0);
        ASSERT_EQ(mb_connect(ctx.get()), 0);
        if (c.readFirst) {
            quint16 value = 0;
            (void)mb_read_holding_registers(ctx.get(), 0, 1, &value);
        }
        for (const auto &write : std::vector<std::function<int()>>{[&] { return mb_write_register(ctx.get(), 7, 4321); },
                                                                   [&] { return mb_write_coil(ctx.get(), 4, 1); }}) {
            errno = 0;
            EXPECT_EQ(write(), c.confirmed ? 1 : -1) << mb_strerror(errno);
            if (!c.confirmed) {
                EXPECT_EQ(errno, ModbusError::TimedOut) << mb_strerror(errno);
            }
        }
        // Written either way: the silent slave carries a write out without answering it.
        EXPECT_EQ(line.slave.holdingRegister(7), 4321);
        EXPECT_EQ(line.slave.coil(4), 1);
    }
}
