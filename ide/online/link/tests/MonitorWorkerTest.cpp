/*
 * Drives MonitorWorker tick by tick against a LinkTestPeer that plays the PLC. A test hands over a
 * set with modifyMonitorVars, queues reply payloads in MonitorDevice and calls doMonitoring, which
 * sends a configuration when one is due and then reads. The exchange is over when that call
 * returns, so replies have to be queued before it, and values, signals and recorded configurations
 * can be checked right after it. One test runs worker and link on a separate thread with its own
 * event loop instead.
 */
#include "LinkTestPeer.h"
#include <online/link/MonitorPlan.h>
#include <online/link/MonitorWorker.h>
#include <plcmodel/PLC.h>
#include "RecordingEthLink.h"
#include "SmallPlc.h"
#include <plcmodel/TypeTable.h>

#include <gtest/gtest.h>

#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <memory>

namespace {
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QByteArray be16(quint16 v)
{
    QByteArray b;
    appendBE16(b, v);
    return b;
}

QByteArray be32(quint32 v)
{
    QByteArray b;
    appendBE32(b, v);
    return b;
}

PLC_VAR_PTR var(PLC *plc, const QString &name, qint32 kind, const QString &address)
{
    auto v = std::make_shared<PLC_Var>(plc, name, kind);
    v->setAddress(address);
    return v;
}

// The device end: acknowledges configurations and answers reads, by datagram or by frame, with
// the next scripted reply.
struct MonitorDevice
{
    // The handlers run on the peer's thread while tests queue replies from theirs, so both sides
    // take this lock.
    QMutex mutex;
    // Holds accepted configurations only; refused ones are counted in refusedFrames.
    QList<QByteArray> configurations;
    QList<QByteArray> replies; // payloads; an empty list leaves reads unanswered
    bool refuseConfiguration = false;
    int refusedFrames = 0;

    void install(LinkTestPeer &peer)
    {
        peer.setHandler([this](const LinkTestPeer::Request &r) -> QList<QByteArray> {
            QMutexLocker lock(&mutex);
            // With no reply queued, a read falls through to the next check and gets no answer,
            // which the link sees as silence.
            if (r.command == 0x11 && !replies.isEmpty())
                return {LinkTestPeer::reply(r, replies.takeFirst())};
            if (r.command != 0x10)
                return {};
            if (refuseConfiguration) {
                // Counts frames, not exchanges, so each repeated attempt of the link adds one.
                ++refusedFrames;
                return {};
            }
            configurations << r.payload;
            // The acknowledgement carries the number of payload bytes received, as 32 bits
            // big-endian.
            return {LinkTestPeer::reply(r, be32(quint32(r.payload.size())))};
        });
        // Datagrams take from the same queue as frames, whatever their command, so a script need
        // not know which way the worker reads.
        peer.setRawHandler([this](const LinkTestPeer::Request &r) -> QList<QByteArray> {
            QMutexLocker lock(&mutex);
            if (replies.isEmpty())
                return {};
            return {LinkTestPeer::reply(r, replies.takeFirst())};
        });
    }
    void queue(const QByteArray &payload)
    {
        QMutexLocker lock(&mutex);
        replies << payload;
    }
};

struct MonitorFixture : ::testing::Test
{
    std::unique_ptr<PLC> plc = smallPlc();
    LinkTestPeer peer;
    MonitorDevice device;
    // Members are built in this order and destroyed in reverse: the link needs the peer's port,
    // and the worker goes before the link and the PLC it points to.
    RecordingEthLink link{peer.port()};
    MonitorWorker worker{plc.get(), &link, 200};

    void SetUp() override { device.install(peer); }

    void monitor(const PLCMonitorVariants &set) { worker.modifyMonitorVars(QVariant::fromValue(set)); }
};
} // namespace

TEST_F(MonitorFixture, ConfigurationDescribesEveryVariable)
{
    PLCMonitorVariants set;
    for (int i = 0; i < 17; ++i)
        set.vars.push_back(var(plc.get(), QStringLiteral("M%1").arg(i), PLC_TypeKind::Bool, QStringLiteral("M%1").arg(i)));
    set.vars.push_back(var(plc.get(), "D10", PLC_TypeKind::Int, "D10"));
    set.vars.push_back(var(plc.get(), "K4M0", PLC_TypeKind::Kn, "K4M0"));
    // A dereferenced variable gets no setAddress call; its size and address are asked from the
    // variable itself when the expected bytes are built below.
    auto target = std::make_shared<PLC_Var>(plc.get(), "t", PLC_DataType(PLC_TypeKind::Deref, typeForKind(PLC_TypeKind::Dint)));
    set.vars.push_back(target);
    set.fcInstances.push_back({{0, 3}, {}});
    set.fbInstances.push_back({{0, 1, 2}, {}});
    monitor(set);
    // Five zero bytes are the shortest reply that counts as a read: no halt, step 0 and no values.
    device.queue(QByteArray(5, '\0'));
    worker.doMonitoring();

    ASSERT_EQ(device.configurations.size(), 1);
    const QByteArray request = device.configurations.at(0);
    // The request opens with four counts: bits, words, FC instances and FB instances.
    QByteArray expected = be16(17) + be16(3) + be16(1) + be16(1);
    // Bits are addressed by bit number: the M area starts at byte 0x100, so M16 is 0x800 + 16 =
    // 0x810.
    for (int i = 0; i < 17; ++i)
        expected += be16(quint16(0x100 * 8 + i));
    // A word entry holds index, kind, type id, value size and byte address. D words are two bytes
    // each, so D10 lies at 0x2000 + 20 = 0x2014.
    expected += be16(0) + be16(PLC_TypeKind::Int) + be32(quint32(typeIdOf(typeForKind(PLC_TypeKind::Int)))) + be16(2)
        + be32(0x2000 + 2 * 10);
    // K4M0 starts at a bit, so its address is a bit number like those above, and it has 0 as its
    // type id.
    expected += be16(1) + be16(PLC_TypeKind::Kn) + be32(0) + be16(4) + be32(0x100 * 8);
    // A dereference is sent with the kind 0xfffd and no type id.
    expected += be16(2) + be16(0xfffd) + be32(0) + be16(quint16(target->valueSize())) + be32(quint32(target->addressNumber()));
    // An instance is sent as the length of its call path and the path itself, FC before FB.
    expected += be16(2) + be16(0) + be16(3);
    expected += be16(3) + be16(0) + be16(1) + be16(2);
    EXPECT_EQ(request.toHex(), expected.toHex());

    // Sent once; the next tick only reads.
    device.queue(QByteArray(5, '\0'));
    worker.doMonitoring();
    EXPECT_EQ(device.configurations.size(), 1);
}

TEST_F(MonitorFixture, ReplyValuesReachTheVariables)
{
    PLCMonitorVariants set;
    std::vector<PLC_VAR_PTR> bits;
    for (int i = 0; i < 17; ++i) {
        bits.push_back(var(plc.get(), QStringLiteral("M%1").arg(i), PLC_TypeKind::Bool, QStringLiteral("M%1").arg(i)));
        set.vars.push_back(bits.back());
    }
    auto d10 = var(plc.get(), "D10", PLC_TypeKind::Int, "D10");
    auto d11 = var(plc.get(), "D11", PLC_TypeKind::Int, "D11");
    set.vars.push_back(d10);
    set.vars.push_back(d11);
    auto fbIn = var(plc.get(), "IN", PLC_TypeKind::Int, "");
    auto fbOut = var(plc.get(), "OUT", PLC_TypeKind::Dint, "");
    // The null entry between the two members stands for a gap; it must neither be dereferenced nor
    // use up reply bytes.
    set.fbInstances.push_back({{0, 1}, {fbIn, nullptr, fbOut}});
    set.fbInstances.push_back({{0, 2}, {var(plc.get(), "X", PLC_TypeKind::Int, "")}});
    monitor(set);

    QByteArray reply = hex("0000000000");
    // The lowest bit of each word comes first: 0x8005 sets 0, 2 and 15, and variable 16 is bit 0
    // of the second word.
    reply += be16(0x8005) + be16(0x0001);                        // bits 0, 2, 15 and 16
    // Entry headers are big-endian, but value bytes are stored just as they arrive, so 34 12 is
    // expected unchanged.
    reply += be16(0) + be16(PLC_TypeKind::Int) + be32(0) + be16(2) + hex("3412");
    // Index 1 is D11, an Int, so its value must stay zero. The stated size of 2 still has to be
    // skipped to reach what follows.
    reply += be16(1) + be16(PLC_TypeKind::Real) + be32(0) + be16(2) + hex("ffff"); // wrong kind: skipped
    // No monitored instance has the path {0, 9}. Its length of 2 lets the reader step over the
    // data to the next section.
    reply += be16(2) + be16(0) + be16(9) + be32(2) + hex("aaaa");                  // unknown instance
    // Six bytes for the two real members: 01 00 goes to IN and the other four to OUT, with nothing
    // spent on the gap.
    reply += be16(2) + be16(0) + be16(1) + be32(6) + hex("0100" "02000000");
    device.queue(reply);
    worker.doMonitoring();

    for (int i = 0; i < 17; ++i) {
        const bool on = i == 0 || i == 2 || i == 15 || i == 16;
        EXPECT_EQ(bits[i]->valueBytes().at(0), on ? 1 : 0) << i;
    }
    EXPECT_EQ(d10->valueBytes(), hex("3412"));
    EXPECT_EQ(d11->valueBytes(), hex("0000"));
    EXPECT_EQ(fbIn->valueBytes(), hex("0100"));
    EXPECT_EQ(fbOut->valueBytes(), hex("02000000"));
}

TEST_F(MonitorFixture, HaltIsReportedWithItsStep)
{
    QSignalSpy hits(&worker, &MonitorWorker::sigBreakpointsHit);
    auto bit = var(plc.get(), "M0", PLC_TypeKind::Bool, "M0");
    monitor({{bit}, {}, {}});
    // The first byte is the halt flag and the next four are the step, big-endian: 0x123 is 291. No
    // value bytes follow, so the bit keeps its zero.
    device.queue(hex("0100000123"));
    worker.doMonitoring();
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits.at(0).at(0).toInt(), 291);
    EXPECT_EQ(bit->valueBytes().at(0), 0);
}

// Whoever hears of a halt, or of a PLC that runs, reads the values of the reading that told it.
TEST_F(MonitorFixture, AHaltIsToldOnceTheValuesReadWithItAreStored)
{
    auto bit = var(plc.get(), "M0", PLC_TypeKind::Bool, "M0");
    auto d10 = var(plc.get(), "D10", PLC_TypeKind::Int, "D10");
    monitor({{bit, d10}, {}, {}});
    QByteArray toldBit, toldWord;
    // Copies the values at the moment of the signal. With direct connections this runs inside the
    // emission, so values stored only afterwards would be missed.
    const auto keep = [&] {
        toldBit = bit->valueBytes();
        toldWord = d10->valueBytes();
    };
    QObject::connect(&worker, &MonitorWorker::sigBreakpointsHit, &worker, keep, Qt::DirectConnection);
    QObject::connect(&worker, &MonitorWorker::sigNotHalted, &worker, keep, Qt::DirectConnection);
    // Halt, run and halt again, each with a different word, so a value left over from the previous
    // reading cannot pass.
    const struct
    {
        const char *head;
        quint16 bits;
        const char *word;
    } readings[] = {{"0100000123", 0x0001, "0c00"}, {"0000000000", 0x0000, "0d00"}, {"0100000124", 0x0001, "0e00"}};
    for (const auto &reading : readings) {
        SCOPED_TRACE(reading.head);
        // Emptied before each tick so that a signal that never comes is noticed instead of being
        // hidden by the last copy.
        toldBit.clear();
        toldWord.clear();
        device.queue(hex(reading.head) + be16(reading.bits) + be16(0) + be16(PLC_TypeKind::Int) + be32(0) + be16(2)
                     + hex(reading.word));
        worker.doMonitoring();
        ASSERT_FALSE(toldBit.isEmpty()) << "no halt nor run told";
        EXPECT_EQ(toldBit.at(0), char(reading.bits & 1));
        EXPECT_EQ(toldWord, hex(reading.word));
    }
}

TEST_F(MonitorFixture, ThreeFailedReadsInARowFinishOnce)
{
    QSignalSpy finished(&worker, &MonitorWorker::monitoringFinished);
    monitor({{var(plc.get(), "D10", PLC_TypeKind::Int, "D10")}, {}, {}});
    worker.startMonitoring();
    // Two silent reads, then a good one: the count starts again.
    worker.doMonitoring();
    worker.doMonitoring();
    // The success must reset the count; otherwise the next failure would be the third and finish
    // too early.
    device.queue(QByteArray(5, '\0') + be16(0) + be16(PLC_TypeKind::Int) + be32(0) + be16(2) + hex("0100"));
    worker.doMonitoring();
    EXPECT_TRUE(finished.isEmpty());
    // A reply too short to hold values counts as a failed read.
    device.queue(hex("00000000"));
    // Takes the four-byte reply, one short of the head, as the first failure. The tick after it
    // gets no answer and is the second.
    worker.doMonitoring();
    worker.doMonitoring();
    EXPECT_TRUE(finished.isEmpty());
    // The third failure in a row ends the monitoring.
    worker.doMonitoring();
    EXPECT_EQ(finished.size(), 1);
    worker.doMonitoring();
    // Neither another failed tick nor an explicit stop may report the end a second time.
    worker.monitoringStopped();
    EXPECT_EQ(finished.size(), 1);
}

TEST_F(MonitorFixture, NothingMonitoredIsNoFailure)
{
    // Before a set is configured the device has nothing to send back.
    QSignalSpy finished(&worker, &MonitorWorker::monitoringFinished);
    // Four rounds, one more than the three failures that would end the monitoring.
    for (int i = 0; i < 4; ++i) {
        device.queue(QByteArray());
        worker.doMonitoring();
    }
    EXPECT_TRUE(finished.isEmpty());
}

TEST_F(MonitorFixture, ARefusedConfigurationIsNotSentEveryTickAndShowsNotMonitored)
{
    QSignalSpy messages(&worker, &MonitorWorker::sigMonitorMessage);
    auto d10 = var(plc.get(), "D10", PLC_TypeKind::Int, "D10");
    // This one-variable configuration is accepted and stays in the device while the larger set is
    // refused below.
    monitor({{d10}, {}, {}});
    device.queue(QByteArray(5, '\0') + be16(0) + be16(PLC_TypeKind::Int) + be32(0) + be16(2) + hex("0700"));
    worker.doMonitoring();
    EXPECT_EQ(d10->valueBytes(), hex("0700"));

    auto d20 = var(plc.get(), "D20", PLC_TypeKind::Int, "D20");
    device.refuseConfiguration = true;
    monitor({{d10, d20}, {}, {}});
    for (const char *value : {"0800", "0900", "0a00"}) {
        // The replies hold only entry 0, because the device still works by the earlier
        // configuration. D10 has index 0 in both sets.
        device.queue(QByteArray(5, '\0') + be16(0) + be16(PLC_TypeKind::Int) + be32(0) + be16(2) + hex(value));
        worker.doMonitoring();
        EXPECT_EQ(d10->valueBytes(), hex(value)); // read with the configuration in force
    }
    EXPECT_EQ(device.refusedFrames, PLCConnect::Attempts) << "one exchange, not one a tick";
    EXPECT_EQ(d20->valueText(0), "not monitored");
    EXPECT_NE(d10->valueText(0), "not monitored");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(),
              "Online monitoring: 1 of 2 variables can be monitored over the PLC link; the others show \"not "
              "monitored\".");

    // A changed set is offered again.
    device.refuseConfiguration = false;
    // Handing over the set again lifts the refusal, even though it lists the same variables as
    // before.
    monitor({{d10, d20}, {}, {}});
    device.queue(QByteArray(5, '\0') + be16(0) + be16(PLC_TypeKind::Int) + be32(0) + be16(2) + hex("0b00")
                 + be16(1) + be16(PLC_TypeKind::Int) + be32(0) + be16(2) + hex("0c00"));
    worker.doMonitoring();
    // The first set and the retried one; the refused offer was not recorded.
    EXPECT_EQ(device.configurations.size(), 2);
    EXPECT_EQ(d20->valueBytes(), hex("0c00"));
    EXPECT_EQ(d20->valueText(0), "12");
    // Nothing new is announced once all variables are monitored.
    EXPECT_EQ(messages.size(), 1);
}

// More word variables than one configuration holds: the pages are configured one a tick in
// turn, each read with its own entries, and no request passes the frame.
TEST_F(MonitorFixture, ALargeSetIsReadAPageATick)
{
    PLCMonitorVariants set;
    for (int i = 0; i < 100; ++i)
        set.vars.push_back(var(plc.get(), QStringLiteral("D%1").arg(i), PLC_TypeKind::Int, QStringLiteral("D%1").arg(i)));
    monitor(set);
    // An independent plan from the same set tells which page the worker should send on each tick.
    const MonitorPlan plan(*plc, set);
    ASSERT_EQ(plan.pages().size(), 2u);
    const std::size_t first = plan.pages()[0].words.size();
    // Indexes restart at 0 on each page, while base carries on the numbering of the values. The
    // shift by 8 makes the big-endian bytes a little-endian number: for D5, 0x0500 is sent as 05
    // 00.
    auto reply = [](std::size_t count, int base) {
        QByteArray payload(5, '\0');
        for (std::size_t i = 0; i < count; ++i)
            payload += be16(quint16(i)) + be16(PLC_TypeKind::Int) + be32(0) + be16(2) + be16(quint16((base + int(i)) << 8));
        return payload;
    };
    for (int round = 0; round < 2; ++round) {
        device.queue(reply(first, 0));
        worker.doMonitoring();
        // The second page begins where the first ended, so its values start from that count.
        device.queue(reply(100 - first, int(first)));
        worker.doMonitoring();
    }
    // Two rounds of two pages. With more than one page the device has to be configured again at
    // each change, unlike a single page, which is sent once.
    ASSERT_EQ(device.configurations.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(device.configurations.at(i), plan.pages()[std::size_t(i % 2)].request) << i;
        EXPECT_LE(device.configurations.at(i).size(), kLinkPayloadMax);
    }
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(set.vars[std::size_t(i)]->valueBytes(), be16(quint16(i << 8))) << "D" << i;
}

// Pages the PLC refuses leave the turn: each is offered once, and their variables show as not
// monitored while the reads go on.
TEST_F(MonitorFixture, RefusedPagesLeaveTheTurn)
{
    QSignalSpy messages(&worker, &MonitorWorker::sigMonitorMessage);
    PLCMonitorVariants set;
    for (int i = 0; i < 100; ++i)
        set.vars.push_back(var(plc.get(), QStringLiteral("D%1").arg(i), PLC_TypeKind::Int, QStringLiteral("D%1").arg(i)));
    device.refuseConfiguration = true;
    monitor(set);
    QSignalSpy finished(&worker, &MonitorWorker::monitoringFinished);
    for (int tick = 0; tick < 5; ++tick) {
        // The queue always has an answer ready, so each tick's read succeeds although no
        // configuration is in force. The replies are all alike, so any left over do no harm to
        // later ticks.
        for (int reply = 0; reply < 2; ++reply)
            device.queue(QByteArray(5, '\0'));
        worker.doMonitoring();
    }
    // Five ticks go by, yet only two frames were refused: a refused page is not offered again in
    // its later turns.
    EXPECT_EQ(device.refusedFrames, 2) << "each page once";
    for (const PLC_VAR_PTR &v : set.vars)
        EXPECT_EQ(v->valueText(0), "not monitored") << v->name().toStdString();
    ASSERT_FALSE(messages.isEmpty());
    // Only the last message is checked, as it is the one that covers the refusal of both pages.
    EXPECT_TRUE(messages.last().at(0).toString().startsWith("Online monitoring: 0 of 100 variables"));
    EXPECT_TRUE(finished.isEmpty()) << "the reads still succeed";
}

TEST(MonitorWorkerAlone, WithoutAPlcItFinishesAtStart)
{
    MonitorWorker worker(nullptr, nullptr, 200);
    QSignalSpy finished(&worker, &MonitorWorker::monitoringFinished);
    // No event loop runs here, so the signal has to come from within this call. The null link must
    // not be used on the way.
    worker.startMonitoring();
    EXPECT_EQ(finished.size(), 1);
}

TEST_F(MonitorFixture, RunsOnTheOnlineThreadAndHandsTheLinkBack)
{
    auto d10 = var(plc.get(), "D10", PLC_TypeKind::Int, "D10");
    // The worker now ticks by itself, so a stock of replies is queued before it starts.
    for (int i = 0; i < 50; ++i)
        device.queue(QByteArray(5, '\0') + be16(0) + be16(PLC_TypeKind::Int) + be32(0) + be16(2) + hex("2a00"));
    QThread online;
    worker.moveToThread(&online);
    // Worker and link are moved while they still belong to this thread, and both to the same one,
    // so the worker can use the link's sockets directly.
    link.moveSocketsToThread(&online);
    // The worker lives on the new thread, so its slot runs there once the thread has started.
    QObject::connect(&online, &QThread::started, &worker, &MonitorWorker::startMonitoring);
    // Counted on this thread: the signal comes from the online thread.
    QObject here;
    int finished = 0;
    // The context object belongs to this thread, so the lambda is queued here and the plain int
    // needs no lock. It runs while qWaitFor processes events.
    QObject::connect(&worker, &MonitorWorker::monitoringFinished, &here, [&finished] { ++finished; });
    online.start();
    // Queued by name into the worker's thread, so the set is changed between ticks and not during
    // one.
    QMetaObject::invokeMethod(&worker, "modifyMonitorVars", Qt::QueuedConnection,
                              Q_ARG(QVariant, QVariant::fromValue(PLCMonitorVariants{{d10}, {}, {}})));

    ASSERT_TRUE(QTest::qWaitFor([&] { return d10->valueBytes() == hex("2a00"); }, 5000));
    QMetaObject::invokeMethod(&worker, "monitoringStopped", Qt::QueuedConnection);
    // The thread is ended only after the finish was reported, so the worker has had its event loop
    // for the handover.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, 5000));
    online.quit();
    online.wait();
    // The test does not move the link back itself; the worker has to do so before the fixture
    // destroys it on this thread.
    EXPECT_EQ(link.thread(), QThread::currentThread());
}

TEST_F(MonitorFixture, ArbitraryRepliesAreReadWithinTheirBounds)
{
    PLCMonitorVariants set;
    std::vector<PLC_VAR_PTR> all;
    for (int i = 0; i < 20; ++i)
        set.vars.push_back(var(plc.get(), QStringLiteral("M%1").arg(i), PLC_TypeKind::Bool, QStringLiteral("M%1").arg(i)));
    for (int i = 0; i < 3; ++i)
        set.vars.push_back(var(plc.get(), QStringLiteral("D%1").arg(i), PLC_TypeKind::Dint, QStringLiteral("D%1").arg(i)));
    set.fbInstances.push_back({{0, 1}, {var(plc.get(), "A", PLC_TypeKind::Int, ""), var(plc.get(), "B", PLC_TypeKind::Int, "")}});
    set.fcInstances.push_back({{0, 2}, {var(plc.get(), "C", PLC_TypeKind::Dint, "")}});
    monitor(set);
    device.queue(QByteArray(5, '\0'));
    // The configuration is accepted here, so the ticks that follow only read.
    worker.doMonitoring(); // configured

    // A complete reply of 79 bytes: the head, 20 bits in two words, three Dint entries, then the
    // FC section and the FB section.
    const QByteArray good = QByteArray(5, '\0') + be16(0xffff) + be16(0x000f)
        + be16(0) + be16(PLC_TypeKind::Dint) + be32(0) + be16(4) + hex("01020304")
        + be16(1) + be16(PLC_TypeKind::Dint) + be32(0) + be16(4) + hex("05060708")
        + be16(2) + be16(PLC_TypeKind::Dint) + be32(0) + be16(4) + hex("090a0b0c")
        + be16(2) + be16(0) + be16(2) + be32(4) + hex("0d0e0f10")
        + be16(2) + be16(0) + be16(1) + be32(4) + hex("11121314");
    // A fixed seed gives the same replies in each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition, and the upper half is used because the low bits of such a
    // generator repeat quickly.
    quint32 seed = 777;
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return seed >> 16; };
    for (int round = 0; round < 200; ++round) {
        // At least the halt flag and step, so every round is a read that gets parsed.
        QByteArray reply = good.left(5 + int(next() % (good.size() - 4)));
        // The cut leaves between 5 and 79 bytes; then up to three bytes are overwritten anywhere,
        // so counts, sizes and lengths can claim more than the reply holds.
        for (int flips = int(next() % 4); flips > 0 && !reply.isEmpty(); --flips)
            reply[int(next() % reply.size())] = char(next());
        device.queue(reply);
        worker.doMonitoring();
    }
    // Mangled replies may have left any value behind. Zeroing these two shows that the last reply
    // wrote them, and that the worker still reads properly after the 200 rounds.
    set.vars.back()->setValueBytes(QByteArray(4, '\0'));
    set.fcInstances[0].vars[0]->setValueBytes(QByteArray(4, '\0'));
    device.queue(good);
    worker.doMonitoring();
    EXPECT_EQ(set.vars.back()->valueBytes(), hex("090a0b0c"));
    EXPECT_EQ(set.fcInstances[0].vars[0]->valueBytes(), hex("0d0e0f10"));
}
