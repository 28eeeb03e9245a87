// The serial port and the RTU and ASCII masters, against the Python Modbus
// server on a socat pseudo-terminal pair and against scripted pty peers.
#include "PluginLoader.h"

#include <drivers/common/SerialPort.h>
#include <foundation/modbus/ModbusChecksum.h>
#include <modbus/tests/ModbusPeers.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>

#include <termios.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace {

HmiValueView int16(int v)
{
    HmiValueView view{};
    view.type = HMI_VALUE_INT16;
    view.v.i16 = int16_t(v);
    return view;
}

// A serial master plug-in started on one device.
struct SerialMaster
{
    explicit SerialMaster(const char *path, const QString &device) : plugin(path), devicePath(device.toStdString())
    {
        cfg.serialPort = devicePath.c_str();
        cfg.baudRate = 9600;
        cfg.dataBits = 8;
        cfg.stopBits = 1;
        cfg.parity = "N";
        cfg.station = 1;
        cfg.timeoutMs = 1000;
        cfg.reconnectMs = 3000;
    }
    ~SerialMaster() { api.destroy(d); }

    bool start(const std::vector<HmiMapEntry> &map)
    {
        return api.start(d, &cfg, map.data(), int(map.size()), &sink.sink) == 1;
    }
    int lastValue(const std::string &id) const
    {
        for (auto it = sink.seen.rbegin(); it != sink.seen.rend(); ++it)
            if (it->tagId == id)
                return it->value.type == HMI_VALUE_BOOL ? it->value.v.b : it->value.v.i16;
        return -1;
    }
    // Polls at the poll-clock time now until each of ids has read good, and returns the poll-clock time reached. A
    // reading waits for the line's verdict, which a slave slow to answer on a busy machine puts past the poll that
    // read it: a panel shows it at a later poll, which reports it without a request. One thrown away is read again a
    // period later. Bounded: the ids' last reports then show what went wrong.
    long long pollUntilGood(long long now, int periodMs, const std::vector<std::string> &ids)
    {
        size_t from = sink.seen.size();
        api.poll(d, now);
        QElapsedTimer waited;
        waited.start();
        for (int reads = 1; reads < 5 && waited.elapsed() < 5000;) {
            std::map<std::string, int> quality;
            for (size_t i = from; i < sink.seen.size(); ++i)
                quality[sink.seen[i].tagId] = sink.seen[i].quality;
            const auto good = [&](const std::string &id) {
                return quality.count(id) && quality[id] == HMI_QUALITY_GOOD;
            };
            const auto reported = [&](const std::string &id) { return quality.count(id) > 0; };
            if (std::all_of(ids.begin(), ids.end(), good))
                break;
            if (std::all_of(ids.begin(), ids.end(), reported)) {
                from = sink.seen.size();
                api.poll(d, now += periodMs);
                ++reads;
            } else {
                QThread::msleep(5);
                api.poll(d, now);
            }
        }
        return now;
    }

    // Polls once at the poll-clock time now, then again at the same time, which sends nothing, until the line's verdict
    // on tags tags is reported (bounded): the value each was reported good with, or -1 for a reading thrown away.
    std::map<std::string, int> pollForVerdicts(long long now, size_t tags)
    {
        const size_t from = sink.seen.size();
        api.poll(d, now);
        std::map<std::string, int> reported;
        QElapsedTimer waited;
        waited.start();
        while (reported.size() < tags && waited.elapsed() < 3000) {
            QThread::msleep(5);
            api.poll(d, now);
            for (size_t i = from; i < sink.seen.size(); ++i)
                reported[sink.seen[i].tagId] = sink.seen[i].quality == HMI_QUALITY_GOOD ? sink.seen[i].value.v.i16 : -1;
        }
        return reported;
    }

    LoadedPlugin plugin;
    HmiDriverApi api = plugin.table();
    std::string devicePath;
    HmiDriverConfig cfg{};
    CollectingSink sink;
    void *d = api.create();
};

QByteArray swapLastTwo(QByteArray frame)
{
    const int n = frame.size();
    const char last = frame[n - 1];
    frame[n - 1] = frame[n - 2];
    frame[n - 2] = last;
    return frame;
}

// Tags A (register 0) and B (register 10) polled a second apart on the poll clock, pauseMs apart in real time,
// until the slave answered `wanted` reads: the values each read good.
std::map<std::string, std::set<int>> readsOfAAndB(SerialMaster &m, const std::function<int()> &answered, int wanted,
                                                  int pauseMs = 0)
{
    m.cfg.reconnectMs = 1;
    std::map<std::string, std::set<int>> good;
    if (!m.start({{"A", "4x0", "r", HMI_VALUE_INT16, 100}, {"B", "4x10", "r", HMI_VALUE_INT16, 100}})) {
        ADD_FAILURE() << "the master did not start";
        return good;
    }
    long long now = 10000;
    for (int i = 0; i < 40 && answered() < wanted; ++i) {
        QThread::msleep(unsigned(pauseMs));
        m.api.poll(m.d, now += 1000);
    }
    EXPECT_GE(answered(), wanted);
    for (const Reported &r : m.sink.seen)
        if (r.quality == HMI_QUALITY_GOOD)
            good[r.tagId].insert(r.value.v.i16);
    return good;
}

int valueOf(const Reported &r)
{
    return r.value.type == HMI_VALUE_BOOL ? r.value.v.b : r.value.v.i16;
}

// The tags of map read from the device at baud with a time-out of 200 ms, polled on the real clock for runMs: what
// each read good, the readings thrown away, and the reads the slave answered meanwhile.
struct PacedReads
{
    std::map<std::string, std::set<int>> good;
    int uncertain = 0;
    int answered = 0;
    // Answers a crossing converter carried later than a master leaves room for, or a timed slave let go late.
    int late = 0;
};
PacedReads pollOnTheClock(const QString &device, int baud, const std::vector<HmiMapEntry> &map, int runMs,
                          const std::function<int()> &answered)
{
    PacedReads result;
    SerialMaster m(TARNLINK_MODBUS_RTU_PATH, device);
    m.cfg.baudRate = baud;
    m.cfg.timeoutMs = 200;
    m.cfg.reconnectMs = 1;
    if (!m.start(map)) {
        ADD_FAILURE() << "the master did not start: " << m.api.error(m.d);
        return result;
    }
    const int before = answered();
    QElapsedTimer run;
    run.start();
    while (run.elapsed() < runMs) {
        m.api.poll(m.d, QDateTime::currentMSecsSinceEpoch());
        QThread::msleep(1);
    }
    result.answered = answered() - before;
    for (const Reported &r : m.sink.seen) {
        if (r.quality == HMI_QUALITY_GOOD)
            result.good[r.tagId].insert(valueOf(r));
        result.uncertain += r.quality == HMI_QUALITY_UNCERTAIN ? 1 : 0;
    }
    return result;
}

// Four tags, registers 0, 10, 20 and 30, read every 50 ms from a timed slave (pollOnTheClock).
PacedReads readFourTagsFor(const AnsweringSlaveCase &c, int runMs)
{
    TimedSlaveLine line;
    const QString failure = line.start(c);
    if (!failure.isEmpty()) {
        ADD_FAILURE() << failure.toStdString();
        return PacedReads();
    }
    PacedReads reads = pollOnTheClock(line.masterDevice(), c.baud,
                                      {{"T0", "4x0", "r", HMI_VALUE_INT16, 50},
                                       {"T10", "4x10", "r", HMI_VALUE_INT16, 50},
                                       {"T20", "4x20", "r", HMI_VALUE_INT16, 50},
                                       {"T30", "4x30", "r", HMI_VALUE_INT16, 50}},
                                      runMs, [&] { return line.slave.answered(); });
    reads.late = line.slave.late();
    return reads;
}

// Each tag read good only its own register's value (register n holds 1000 + n).
void expectEachTagItsOwn(const PacedReads &reads)
{
    for (const auto &tag : reads.good)
        EXPECT_EQ(tag.second, std::set<int>{1000 + std::stoi(tag.first.substr(1))}) << tag.first;
}

// Tags of one read of each function from a table slave: coils 0-9, discrete inputs 0-12, holding registers 0-1,
// input register 0; and the value each must read (TableRtuSlave).
struct TableTags
{
    TableTags()
    {
        const auto add = [this](const std::string &id, const std::string &address, int type, int value) {
            ids.push_back(id);
            addresses.push_back(address);
            types.push_back(type);
            expected[id] = value;
        };
        for (int n = 0; n < 10; ++n)
            add("C" + std::to_string(n), "coil:" + std::to_string(n), HMI_VALUE_BOOL, TableRtuSlave::coilOn(n));
        for (int n = 0; n < 13; ++n)
            add("I" + std::to_string(n), "di:" + std::to_string(n), HMI_VALUE_BOOL, TableRtuSlave::inputOn(n));
        for (int n = 0; n < 2; ++n)
            add("H" + std::to_string(n), "hr:" + std::to_string(n), HMI_VALUE_INT16, 1000 + n);
        add("R0", "ir:0", HMI_VALUE_INT16, 2000);
    }
    std::vector<HmiMapEntry> map(int periodMs) const
    {
        std::vector<HmiMapEntry> entries;
        for (size_t i = 0; i < ids.size(); ++i)
            entries.push_back({ids[i].c_str(), addresses[i].c_str(), "r", types[i], periodMs});
        return entries;
    }

    std::vector<std::string> ids, addresses;
    std::vector<int> types;
    std::map<std::string, int> expected;
};

// The table slave behind a converter, the tags of map read (pollOnTheClock).
PacedReads readTableBehind(const ConverterCase &c, const std::vector<HmiMapEntry> &map, int runMs)
{
    ConvertedLine line;
    const QString failure = line.start(c);
    if (!failure.isEmpty()) {
        ADD_FAILURE() << failure.toStdString();
        return PacedReads();
    }
    PacedReads reads = pollOnTheClock(line.masterDevice(), c.baud, map, runMs, [&] { return line.slave.answered(); });
    reads.late = line.late();
    return reads;
}

} // namespace

TEST(SerialPort, LineSettings)
{
    struct Case
    {
        int dataBits, stopBits;
        char parity;
        int timeoutMs;
        tcflag_t size, parityFlags;
        bool twoStops;
        int vtime;
    };
    const Case cases[] = {
        {7, 2, 'E', 1, CS7, PARENB, true, 1},
        {5, 1, 'N', 150, CS8, 0, false, 2},
        {8, 1, 'O', 1000, CS8, PARENB | PARODD, false, 10},
        {8, 3, 'x', 99, CS8, 0, false, 1},
        {8, 1, 'N', 60000, CS8, 0, false, 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.timeoutMs);
        hmi::SerialSettings s;
        s.baudRate = 19200;
        s.dataBits = c.dataBits;
        s.stopBits = c.stopBits;
        s.parity = c.parity;
        s.timeoutMs = c.timeoutMs;
        termios t{};
        t.c_cflag = CRTSCTS | CS8 | PARODD;
        t.c_lflag = ICANON | ECHO | ISIG;
        t.c_iflag = IXON | ICRNL;
        ASSERT_TRUE(hmi::SerialPort::configureLine(s, &t));
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD), c.parityFlags);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops);
        EXPECT_EQ(t.c_cflag & (CRTSCTS | CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
        EXPECT_EQ(int(t.c_cc[VTIME]), c.vtime);
        EXPECT_EQ(int(t.c_cc[VMIN]), 0);
        EXPECT_EQ(t.c_lflag | t.c_iflag | t.c_oflag, 0u);
        EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
        EXPECT_EQ(cfgetispeed(&t), speed_t(B19200));
    }

    // On a real tty the raw line and the read timing hold; opening again replaces the descriptor.
    PtyPeer peer;
    ASSERT_TRUE(peer.valid());
    hmi::SerialSettings s;
    s.path = peer.path.toStdString();
    s.timeoutMs = 150;
    hmi::SerialPort port;
    std::string error;
    ASSERT_TRUE(port.open(s, &error)) << error;
    ASSERT_TRUE(port.open(s, &error)) << error;
    termios t{};
    ASSERT_EQ(tcgetattr(port.descriptor(), &t), 0);
    EXPECT_EQ(int(t.c_cc[VTIME]), 2);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(port.close(), 0);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.close(), 0);
}

TEST(SerialPort, FailuresCloseThePort)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.valid());
    hmi::SerialSettings s;
    s.path = peer.path.toStdString();
    s.baudRate = 14400;
    hmi::SerialPort port;
    std::string error;
    EXPECT_FALSE(port.open(s, &error));
    EXPECT_EQ(error, "unsupported baud rate");
    EXPECT_FALSE(port.isOpen());

    s.baudRate = 9600;
    s.timeoutMs = 100;
    ASSERT_TRUE(port.open(s, &error)) << error;
    uint8_t buffer[3];
    EXPECT_FALSE(port.readExact(buffer, 3, &error)); // a silent peer: one VTIME, then the failure
    EXPECT_EQ(error, "serial read timed out");
    EXPECT_FALSE(port.isOpen());

    s.path = "/nonexistent/tty";
    EXPECT_FALSE(port.open(s, &error));
    EXPECT_EQ(error, "open serial port failed: No such file or directory");
}

struct PythonSerialCase
{
    const char *kind;
    const char *plugin;
};

class SerialAgainstPython : public ::testing::TestWithParam<PythonSerialCase>
{
};

TEST_P(SerialAgainstPython, ReadsAndWritesAStation)
{
    SocatPair pair;
    ASSERT_TRUE(pair.start());
    PythonModbusServer server;
    // Station 300 is clamped to 247, the server's unit.
    ASSERT_TRUE(server.start({QLatin1String(GetParam().kind), pair.a, QStringLiteral("247")}));
    ASSERT_EQ(server.command("set 10 111 222 333"), QByteArray("ok"));

    SerialMaster m(GetParam().plugin, pair.b);
    m.cfg.station = 300;
    ASSERT_TRUE(m.start({{"A", "4x10", "r", HMI_VALUE_INT16, 100},
                         {"B", "4x11", "rw", HMI_VALUE_INT16, 100},
                         {"C", "coil:3", "rw", HMI_VALUE_BOOL, 100}}));
    EXPECT_EQ(m.api.quality(m.d), 1);
    long long now = m.pollUntilGood(10000, 100, {"A", "B", "C"});
    EXPECT_EQ(m.api.quality(m.d), 2) << m.api.error(m.d);
    EXPECT_EQ(m.lastValue("A"), 111);
    EXPECT_EQ(m.lastValue("B"), 222);
    EXPECT_EQ(m.lastValue("C"), 0);

    const HmiValueView v = int16(-5);
    EXPECT_EQ(m.api.write(m.d, "B", &v), 1) << m.api.error(m.d);
    HmiValueView on{};
    on.type = HMI_VALUE_BOOL;
    on.v.b = true;
    EXPECT_EQ(m.api.write(m.d, "C", &on), 1) << m.api.error(m.d);
    EXPECT_EQ(server.registers(11, 1), QList<int>{65531});
    EXPECT_EQ(server.registers(3, 1, "coils"), QList<int>{1});
    m.pollUntilGood(now + 100, 100, {"B", "C"});
    EXPECT_EQ(m.lastValue("B"), -5);
    EXPECT_EQ(m.lastValue("C"), 1);

    EXPECT_EQ(m.api.write(m.d, "A", &v), 0);
    EXPECT_STREQ(m.api.error(m.d), "tag is read-only");
}

INSTANTIATE_TEST_SUITE_P(Framings, SerialAgainstPython,
                         ::testing::Values(PythonSerialCase{"rtu", TARNLINK_MODBUS_RTU_PATH},
                                           PythonSerialCase{"ascii", TARNLINK_MODBUS_ASCII_PATH}),
                         [](const ::testing::TestParamInfo<PythonSerialCase> &info) {
                             return std::string(info.param.kind);
                         });

TEST(ModbusRtuDriver, FramesAndBadReplies)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.valid());
    SerialMaster m(TARNLINK_MODBUS_RTU_PATH, QString::fromLatin1(peer.path));
    m.cfg.station = 0; // becomes 1
    ASSERT_TRUE(m.start({{"A", "4x0", "rw", HMI_VALUE_INT16, 100}}));

    peer.answerOnce(rtuFrame("01 03 02 04 D2"));
    m.pollUntilGood(10000, 100, {"A"});
    peer.join();
    EXPECT_EQ(peer.request, hexBytes("01 03 00 00 00 01 84 0A"));
    EXPECT_EQ(m.lastValue("A"), 1234);
    EXPECT_EQ(m.api.quality(m.d), 2);

    // Swapped CRC bytes in a write's echo: refused, the link stays up.
    peer.answerOnce(swapLastTwo(rtuFrame("01 06 00 00 00 07")));
    const HmiValueView v = int16(7);
    EXPECT_EQ(m.api.write(m.d, "A", &v), 0);
    peer.join();
    EXPECT_STREQ(m.api.error(m.d), "Modbus RTU station/CRC mismatch");
    EXPECT_EQ(m.api.quality(m.d), 2);

    // The same in a poll closes the link and waits for the reconnect time.
    peer.answerOnce(swapLastTwo(rtuFrame("01 03 02 00 09")));
    m.api.poll(m.d, 20000);
    peer.join();
    EXPECT_STREQ(m.api.error(m.d), "Modbus RTU station/CRC mismatch");
    EXPECT_EQ(m.api.quality(m.d), 0);
    m.api.poll(m.d, 21000); // inside the wait: nothing sent
    EXPECT_TRUE(peer.read(200).isEmpty());

    // Another station's reply with a right CRC, and an exception reply.
    peer.answerOnce(rtuFrame("02 03 02 00 09"));
    m.api.poll(m.d, 30000);
    peer.join();
    EXPECT_STREQ(m.api.error(m.d), "Modbus RTU station/CRC mismatch");
    // An exception is a whole answer: the tag reads bad, the line stays open.
    peer.answerOnce(rtuFrame("01 83 02"));
    m.api.poll(m.d, 40000);
    peer.join();
    EXPECT_STREQ(m.api.error(m.d), "Modbus exception 2 reading hr:0 count 1");
    EXPECT_EQ(m.api.quality(m.d), 2);
    ASSERT_FALSE(m.sink.seen.empty());
    EXPECT_EQ(m.sink.seen.back().tagId, "A");
    EXPECT_EQ(m.sink.seen.back().quality, HMI_QUALITY_BAD);
    peer.answerOnce(rtuFrame("01 03 02 00 0A"));
    m.pollUntilGood(40100, 100, {"A"});
    peer.join();
    EXPECT_EQ(m.lastValue("A"), 10);
    EXPECT_EQ(m.sink.seen.back().quality, HMI_QUALITY_GOOD);
}

// A slave answering past the time-out: its answer is never taken for the next
// read's, whose register it does not hold. Register n of the peer holds 1000 + n.
TEST(ModbusRtuDriver, LateAnswersAreNeverAnotherReadsValues)
{
    for (const LateSlaveCase &c : kLateSlaveCases) {
        SCOPED_TRACE(c.name);
        SocatPair pair;
        ASSERT_TRUE(pair.start());
        LateRtuSlave slave;
        ASSERT_TRUE(slave.start(pair.a, c, 11)) << slave.startFailure().toStdString();
        SerialMaster m(TARNLINK_MODBUS_RTU_PATH, pair.b);
        m.cfg.timeoutMs = kLateSlaveTimeoutMs;
        std::map<std::string, std::set<int>> good = readsOfAAndB(m, [&] { return slave.answered(); }, 16);
        if (c.late) {
            EXPECT_TRUE(good.empty()) << good.size() << " tags read good";
            EXPECT_STREQ(m.api.error(m.d), "serial read timed out");
        } else {
            EXPECT_EQ(good["A"], std::set<int>{1000});
            EXPECT_EQ(good["B"], std::set<int>{1010});
        }
    }
}

// A slave that misbehaves on its line (answers sent again, another station's or a broken answer first, a stray
// one unasked): each tag reads its own register's value or reads bad, never another register's or a stray's. A run
// is judged only when the slave kept its mode's timing (a busy machine may hold it), of a few runs.
TEST(ModbusRtuDriver, AnswersSentAgainOrRefusedNeverFillAnotherRead)
{
    struct Run
    {
        std::map<std::string, std::set<int>> good;
        int late = 0;
    };
    for (const TimedSlaveCase &c : kTimedSlaveCases) {
        SCOPED_TRACE(c.name);
        const std::optional<Run> run = runWithTimelyPeers<Run>(c.name, [&] {
            TimedSlaveLine line;
            const QString failure = line.start(c.mode, c.ms, c.baud);
            if (!failure.isEmpty()) {
                ADD_FAILURE() << failure.toStdString();
                return Run();
            }
            SerialMaster m(TARNLINK_MODBUS_RTU_PATH, line.masterDevice());
            m.cfg.baudRate = c.baud;
            m.cfg.timeoutMs = kTimedSlaveTimeoutMs;
            Run made{readsOfAAndB(m, [&] { return line.slave.answered(); }, 12, c.pauseMs)};
            made.late = line.slave.late();
            return made;
        });
        if (!run)
            continue;
        for (const auto &tag : run->good)
            EXPECT_EQ(tag.second, std::set<int>{tag.first == "A" ? 1000 : 1010}) << tag.first;
        EXPECT_EQ(run->good.empty(), c.good == 0 || !c.readingsStand) << run->good.size() << " tags read good";
    }
}

// A slave whose answers come again 10 or 20 ms after them, into the next reads: a reading whose exchange a frame
// more follows is thrown away, so no tag ever reads good with another register's value, and the master asks at
// the pace it keeps with the same slave sending each answer once.
TEST(ModbusRtuDriver, AnswersSentAgainLaterNeverFillAnotherRead)
{
    for (const AnsweringSlaveCase &c : kCopyingSlaveCases) {
        SCOPED_TRACE(c.name);
        const PacedReads once = readFourTagsFor(withoutCopy(c), 2000);
        expectEachTagItsOwn(once);
        const std::optional<PacedReads> copied =
            runWithTimelyPeers<PacedReads>(c.name, [&] { return readFourTagsFor(c, 2000); });
        if (!copied)
            continue;
        expectEachTagItsOwn(*copied);
        EXPECT_GT(copied->uncertain, 0) << "no reading thrown away";
        // Beside the copies the pace gives the waits of the answers refused with a copy right behind them, each
        // until the line has been quiet for the slave's round trip and half again; a busy machine stretches those
        // waits more than the plain run's. A master that waited out its time-out after each copy would ask far
        // fewer than an eighth as often.
        EXPECT_GE(copied->answered, once.answered / 8) << once.answered << " answered without the copies";
        EXPECT_GT(once.answered, 0);
    }
}

// Slaves drawn at other times and rates: no tag reads good with another register's value.
TEST(ModbusRtuDriver, AnswersSentAgainAtDrawnTimesNeverFillAnotherRead)
{
    for (const AnsweringSlaveCase &c : drawnCopyingSlaveCases()) {
        SCOPED_TRACE(c.name);
        const std::optional<PacedReads> reads =
            runWithTimelyPeers<PacedReads>(c.name, [&] { return readFourTagsFor(c, 2000); });
        if (reads)
            expectEachTagItsOwn(*reads);
    }
}

// A slave on a virtual line that answers the moment a request comes, before any line could have carried it: its
// answer fits the request whole and is read, each tag its own register's value.
TEST(ModbusRtuDriver, ASlaveThatAnswersAtOnceIsRead)
{
    PacedReads reads = readFourTagsFor(AnsweringSlaveCase{"at once", 0, -1}, 1500);
    for (const char *tag : {"T0", "T10", "T20", "T30"})
        EXPECT_EQ(reads.good[tag], std::set<int>{1000 + std::atoi(tag + 1)}) << tag;
}

// An answer refused, or none in time, leaves the line to fall quiet: a slave's answer that comes late behind it is
// dropped, never taken for the next read's.
TEST(ModbusRtuDriver, WhatFollowsARefusedAnswerIsWaitedOut)
{
    for (const RefusedAnswerCase &c : refusedAnswerCases()) {
        SCOPED_TRACE(c.name);
        PtyPeer peer;
        ASSERT_TRUE(peer.valid());
        SerialMaster m(TARNLINK_MODBUS_RTU_PATH, QString::fromLatin1(peer.path));
        m.cfg.timeoutMs = kRefusedAnswerTimeoutMs;
        m.cfg.reconnectMs = 1;
        ASSERT_TRUE(m.start({{"A", "4x0", "r", HMI_VALUE_INT16, 100}}));
        peer.answerTwoRequests(c.first, c.lateMs, rtuFrame(kLateAnswerHex), rtuFrame(kNextAnswerHex));
        m.api.poll(m.d, 10000);
        EXPECT_STREQ(m.api.error(m.d), c.runtimeError);
        m.api.poll(m.d, 20000);
        peer.join();
        std::set<int> good;
        for (const Reported &r : m.sink.seen)
            if (r.quality == HMI_QUALITY_GOOD)
                good.insert(r.value.v.i16);
        EXPECT_EQ(good, std::set<int>{1234});
    }
}

// A slave that trickles its answer a byte at a time is given up once the whole answer is past its bound from the
// time-out and the rate.
TEST(ModbusRtuDriver, ATrickledAnswerIsGivenUpAtItsBound)
{
    TimedSlaveLine line;
    ASSERT_EQ(line.start("trickle", 400), QString());
    SerialMaster m(TARNLINK_MODBUS_RTU_PATH, line.masterDevice());
    m.cfg.baudRate = kTimedSlaveBaud;
    m.cfg.timeoutMs = 60;
    ASSERT_TRUE(m.start({{"A", "4x0", "r", HMI_VALUE_INT16, 100}}));
    QElapsedTimer took;
    took.start();
    m.api.poll(m.d, 10000);
    // Its bound is 60 ms and seven characters, then the line's quiet time; the trickle takes 2.8 s.
    EXPECT_LT(took.elapsed(), 1200);
    EXPECT_STREQ(m.api.error(m.d), "serial read timed out");
    EXPECT_EQ(m.lastValue("A"), -1);
}

TEST(ModbusRtuDriver, StartRules)
{
    SerialMaster m(TARNLINK_MODBUS_RTU_PATH, QStringLiteral("/nonexistent/tty"));
    struct Case
    {
        HmiMapEntry entry;
        const char *error; // null: start succeeds
    };
    const Case cases[] = {
        {{"C", "coil:1", "r", HMI_VALUE_INT16, 100}, "bit area requires BOOL"},
        {{"S", "4x1", "r", HMI_VALUE_STRING, 100}, "unsupported register value type"},
        {{"A", "4x1", nullptr, HMI_VALUE_INT16, 0}, nullptr},
        {{"N", nullptr, "r", HMI_VALUE_INT16, 100}, "invalid Modbus zero-based address"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry.tagId);
        EXPECT_EQ(m.start({c.entry}), c.error == nullptr) << m.api.error(m.d);
        if (c.error) {
            EXPECT_STREQ(m.api.error(m.d), c.error);
        }
    }
    // An empty tag id fails at once and leaves the error text as it was.
    EXPECT_FALSE(m.start({{"", "4x1", "r", HMI_VALUE_INT16, 100}}));
    EXPECT_STREQ(m.api.error(m.d), "invalid Modbus zero-based address");

    // An empty map: polls report good without traffic once the port opened; a missing one fails the open.
    ASSERT_TRUE(m.start({}));
    m.api.poll(m.d, 1000);
    EXPECT_EQ(m.api.quality(m.d), 0);
    EXPECT_STREQ(m.api.error(m.d), "open serial port failed: No such file or directory");
    m.api.stop(m.d);
    EXPECT_EQ(m.api.quality(m.d), 0);
    const char *ids[] = {"A"};
    EXPECT_EQ(m.api.setActive(m.d, ids, 1), 0);
    EXPECT_STREQ(m.api.error(m.d), "driver is not running");
}

TEST(ModbusAsciiDriver, FramesAndBadReplies)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.valid());
    SerialMaster m(TARNLINK_MODBUS_ASCII_PATH, QString::fromLatin1(peer.path));
    ASSERT_TRUE(m.start({{"A", "4x0", "r", HMI_VALUE_INT16, 100}}));

    // Noise before the colon is skipped; lower-case hex is read.
    peer.answerOnce("xx:01030204d224\r\n");
    m.api.poll(m.d, 10000);
    peer.join();
    EXPECT_EQ(peer.request, QByteArray(":010300000001FB\r\n"));
    EXPECT_EQ(m.lastValue("A"), 1234);

    struct Case
    {
        const char *reply;
        const char *error;
    };
    const Case cases[] = {
        {":01030204D225\r\n", "Modbus ASCII station/LRC mismatch"},
        {":02030204D223\r\n", "Modbus ASCII station/LRC mismatch"},
        {":0103\r\n", "invalid Modbus ASCII frame"},
        {":01030204D22\r\n", "invalid Modbus ASCII frame"},
        {":0103020GD224\r\n", "invalid Modbus ASCII hex"},
    };
    long long now = 20000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        peer.answerOnce(c.reply);
        m.api.poll(m.d, now);
        peer.join();
        EXPECT_STREQ(m.api.error(m.d), c.error);
        EXPECT_EQ(m.api.quality(m.d), 0);
        now += 10000;
    }
    // A line that never ends is cut off at 1024 characters.
    peer.answerOnce(":" + QByteArray(1100, '0'));
    m.api.poll(m.d, now);
    peer.join();
    EXPECT_STREQ(m.api.error(m.d), "invalid Modbus ASCII frame");
}

// Readings thrown away because a copy came among them in less than half the slave's round trip tell nothing of the
// slave's own time: copies taken next wait for the slave's answers as long as its answers took before, and are
// thrown away when they come. At 115200 baud, tags A (register 0, 1000) and B (register 10, 1010): the slave answers
// each in 80 ms; then A in 30, and a converter sends that answer again 2 ms after B's read; then each read is
// answered 2 ms after by a copy of the other's answer, and by the slave's own 80 ms after. A run is judged only when
// the peer wrote each frame in time, of a few runs.
TEST(ModbusRtuDriver, ReadingsThrownAwayForACopyLeaveTheSlavesRoundTrip)
{
    struct Run
    {
        // Per poll, the value each tag was reported good with, or -1 for a reading thrown away.
        std::vector<std::map<std::string, int>> polls;
        int late = 0;
    };
    const QByteArray a = rtuFrame("01 03 02 03 E8");
    const QByteArray b = rtuFrame("01 03 02 03 F2");
    const std::optional<Run> run = runWithTimelyPeers<Run>("a copy among readings", [&] {
        Run made;
        PtyPeer peer;
        SerialMaster m(TARNLINK_MODBUS_RTU_PATH, QString::fromLatin1(peer.path));
        m.cfg.baudRate = 115200;
        if (!peer.valid() || !m.start({{"A", "4x0", "r", HMI_VALUE_INT16, 100}, {"B", "4x10", "r", HMI_VALUE_INT16, 100}})) {
            ADD_FAILURE() << "no master on the peer's line";
            return made;
        }
        bool onTime = false;
        std::thread slave([&] {
            onTime = answerOnTime(peer, {{{80, a}}, {{80, b}}, {{30, a}}, {{2, a}}, {{2, b}, {80, a}}, {{2, a}, {80, b}}});
        });
        long long now = 10000;
        for (int poll = 0; poll < 3; ++poll) {
            made.polls.push_back(m.pollForVerdicts(now += 1000, 2));
        }
        slave.join();
        made.late = onTime ? 0 : 1;
        return made;
    });
    if (!run)
        return;
    using Reports = std::map<std::string, int>;
    EXPECT_EQ(run->polls, (std::vector<Reports>{{{"A", 1000}, {"B", 1010}}, {{"A", -1}, {"B", -1}}, {{"A", -1}, {"B", -1}}}))
        << "the copies read as each other's tag stood";
}

// Two answers that fit a read within the line's own answer time: the tag read from the one the master keeps is never
// reported good.
TEST(ModbusRtuDriver, TwoAnswersInOnesTimeGiveNoReading)
{
    using Reports = std::map<std::string, int>;
    const auto outcomes = readUndecidedAnswers<Reports>([](PtyPeer &peer) {
        SerialMaster m(TARNLINK_MODBUS_RTU_PATH, QString::fromLatin1(peer.path));
        m.cfg.baudRate = kUndecidedAnswerBaud;
        if (!peer.valid() || !m.start({{"A", "4x0", "r", HMI_VALUE_INT16, 100}})) {
            ADD_FAILURE() << "no master on the peer's line";
            return Reports();
        }
        return m.pollForVerdicts(10000, 1);
    });
    for (const auto &[c, reported] : outcomes) {
        SCOPED_TRACE(c->name);
        if (!reported)
            continue;
        EXPECT_EQ(*reported, (Reports{{"A", -1}})) << "the reading of one of two answers stood";
    }
}

// A line that brings the master's requests back (a two-wire converter whose receiver stays on), the echo at once
// or after the request could have crossed: every read of every function, several coils and inputs in one, gives
// its own values good, none thrown away, at the pace of the same slave on a line without echo; lines drawn at
// other times and rates alike. A run is judged only when its peers kept their timing, of a few runs.
TEST(ModbusRtuDriver, AnEchoingLineIsReadAtItsPace)
{
    const TableTags tags;
    for (const ConverterCase &c : echoingLineCases()) {
        SCOPED_TRACE(c.name);
        const PacedReads plain = readTableBehind(withoutEcho(c), tags.map(50), 1000);
        const std::optional<PacedReads> echoed =
            runWithTimelyPeers<PacedReads>(c.name, [&] { return readTableBehind(c, tags.map(50), 1000); });
        if (!echoed)
            continue;
        for (const std::string &id : tags.ids) {
            const auto read = echoed->good.find(id);
            EXPECT_EQ(read == echoed->good.end() ? std::set<int>() : read->second, std::set<int>{tags.expected.at(id)})
                << id;
        }
        // None thrown away for the echo; a busy machine that holds the master may still have one poll's taken for a
        // copy.
        EXPECT_LE(echoed->uncertain, int(tags.ids.size())) << "readings thrown away";
        // A busy machine slows both runs alike.
        EXPECT_GE(echoed->answered, plain.answered / 2) << plain.answered << " answered without the echo";
    }
}

// A single write's answer is its request byte for byte: on a line that echoes, its first copy is the echo, and a
// slave that never answers leaves the write unconfirmed, whether the echo came before the request could have
// crossed the line or after, the line fresh or known to echo from a read. A slave that answers confirms it, on a
// line with or without echo.
TEST(ModbusRtuDriver, ARequestsEchoConfirmsNoWrite)
{
    for (const EchoedWriteCase &c : kEchoedWriteCases) {
        SCOPED_TRACE(c.line.name);
        ConvertedLine line;
        ASSERT_EQ(line.start(c.line), QString());
        SerialMaster m(TARNLINK_MODBUS_RTU_PATH, line.masterDevice());
        m.cfg.baudRate = c.line.baud;
        m.cfg.timeoutMs = 150;
        ASSERT_TRUE(m.start({{"C", "coil:4", "rw", HMI_VALUE_BOOL, 100}, {"H", "hr:7", "rw", HMI_VALUE_INT16, 100}}));
        if (c.readFirst)
            m.api.poll(m.d, 10000);
        HmiValueView on{};
        on.type = HMI_VALUE_BOOL;
        on.v.b = true;
        const HmiValueView v = int16(4321);
        EXPECT_EQ(m.api.write(m.d, "H", &v), c.confirmed ? 1 : 0) << m.api.error(m.d);
        EXPECT_EQ(m.api.write(m.d, "C", &on), c.confirmed ? 1 : 0) << m.api.error(m.d);
        if (!c.confirmed) {
            EXPECT_STREQ(m.api.error(m.d), "serial read timed out");
        }
        // Written either way: the silent slave carries a write out without answering it.
        EXPECT_EQ(line.slave.holdingRegister(7), 4321);
        EXPECT_EQ(line.slave.coil(4), 1);
    }
}

// A converter that sends the last answer again the moment the next request goes, before a slave 20 to 80 ms late:
// no tag ever reads good with another tag's value; the readings a copy took are thrown away. Converters drawn at
// other delays and rates alike. A run is judged only when the converter carried every answer as soon as a master
// leaves room for (a busy machine may hold the peers), of a few runs.
TEST(ModbusRtuDriver, ACrossingConverterFillsNoTagWithAnothersValue)
{
    for (const ConverterCase &c : crossingConverterCases()) {
        SCOPED_TRACE(c.name);
        // Two reads of one shape: registers 0 and 10, or coils 0-9 and 20-29.
        std::vector<std::string> ids, addresses;
        std::map<std::string, int> expected;
        for (int first : {0, 10}) {
            for (int n = 0; n < (c.coils ? 10 : 1); ++n) {
                const int address = c.coils ? 2 * first + n : first;
                ids.push_back((c.coils ? "C" : "H") + std::to_string(address));
                addresses.push_back((c.coils ? "coil:" : "hr:") + std::to_string(address));
                expected[ids.back()] = c.coils ? TableRtuSlave::coilOn(address) : 1000 + address;
            }
        }
        std::vector<HmiMapEntry> map;
        for (size_t i = 0; i < ids.size(); ++i)
            map.push_back({ids[i].c_str(), addresses[i].c_str(), "r", c.coils ? HMI_VALUE_BOOL : HMI_VALUE_INT16,
                           kCrossingReadPeriodMs});
        const std::optional<PacedReads> reads =
            runWithTimelyPeers<PacedReads>(c.name, [&] { return readTableBehind(c, map, 2000); });
        if (!reads)
            continue;
        int wrong = 0;
        for (const auto &tag : reads->good)
            wrong += tag.second == std::set<int>{expected.at(tag.first)} ? 0 : 1;
        EXPECT_EQ(wrong, 0) << "tags that read another's value good";
        EXPECT_GT(reads->uncertain, 0) << "no reading thrown away";
        EXPECT_GT(reads->answered, 0);
    }
}
