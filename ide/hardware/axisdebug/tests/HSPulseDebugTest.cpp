/*
 * Drives HSPulseDebug against a peer object owned by the test and checks both the bytes it sends
 * and the monitoring state it reports. The fixture joins a PLC to the peer through a recording
 * link; a test then starts monitoring on an axis, sends commands and reads back what the peer
 * received. That order matters, because sendCommand returns 1 and sends nothing until a monitor
 * runs. Tests steer the replies through axisResult and the peer's refusal flags, so lost answers
 * and refusals can be produced at will.
 */
#include <hardware/axisdebug/HSPulseDebug.h>
#include <online/link/tests/LinkTestPeer.h>
#include <online/link/tests/RecordingEthLink.h>
#include <project/PLC_Project.h>
#include <project/tests/ProjectFixture.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Keeps only the axis commands, so the monitor's own traffic does not upset the counts and
// payloads the tests compare.
QList<LinkTestPeer::Request> axisRequests(const LinkTestPeer &peer)
{
    QList<LinkTestPeer::Request> list;
    for (const LinkTestPeer::Request &r : peer.requests()) {
        if (r.frameClass == 2 && r.command == 0x11)
            list << r;
    }
    return list;
}

// A PLC whose active link goes to a peer that serves the monitor commands
// and answers every axis command with the result byte of `axisResult`.
class AxisLink : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        plc = addPlc(*project, "PLC_0");
        peer.serveMonitor(true);
        peer.setHandler([this](const LinkTestPeer::Request &r) -> QList<QByteArray> {
            // An empty list means no reply, which the sender sees as a lost answer; a negative
            // axisResult selects this for axis commands. The value is read at each request, so a
            // test can change it after SetUp.
            if (r.frameClass != 2 || axisResult < 0)
                return {};
            return {LinkTestPeer::status(r, quint8(axisResult))};
        });
        link = std::make_unique<RecordingEthLink>(peer.port());
        plc->activeLink = link.get();
    }
    void TearDown() override
    {
        // The PLC holds a plain pointer to the link, so it is cleared before the link is
        // destroyed.
        plc->activeLink = nullptr;
        link.reset();
        ProjectFixture::TearDown();
    }

    PLC_Project *plc = nullptr;
    LinkTestPeer peer;
    std::unique_ptr<RecordingEthLink> link;
    QAtomicInt axisResult = 0;
};

} // namespace

TEST(AxisDebugCommand, EncodesFourteenLittleEndianBytes)
{
    // The layout is action, operation, speed as a float, axis number and a last four-byte field.
    // 150.5f is 0x43168000 and so goes out as 00 80 16 43.
    AxisDebugCommand stop;
    stop.operation = AxisDebugOperation::Speed;
    stop.speed = 150.5f;
    stop.axisNumber = 4;
    EXPECT_EQ(stop.encode(), hex("0002" "00801643" "04000000" "00000000"));

    AxisDebugCommand interval;
    interval.action = AxisDebugAction::SetSampleInterval;
    interval.operation = AxisDebugOperation::RelativePosition;
    interval.axisNumber = 1;
    // For this action the last field is an integer: 100 is 0x64, low byte first.
    interval.intervalMs = 100;
    EXPECT_EQ(interval.encode(), hex("0201" "00000000" "01000000" "64000000"));

    AxisDebugCommand move;
    move.action = AxisDebugAction::Start;
    // For a start the same last field holds a float: 2.5f is 0x40200000. The axis number is left
    // unset here and encodes as 1.
    move.argument = 2.5f;
    EXPECT_EQ(move.encode(), hex("0100" "00000000" "01000000" "00002040"));
}

TEST_F(AxisLink, StreamAndAxisNumberFollowTheAxisIndex)
{
    struct Case
    {
        int index;
        int stream;
        char axisNumber;
    };
    // The index counts from 0, the axis number from 1: index 3 gives stream 0x1001 + 3 = 0x1004
    // and axis number 4.
    for (const Case &c : {Case{0, 0x1001, 1}, Case{3, 0x1004, 4}}) {
        peer.clearRequests();
        HSPulseDebug debug(plc);
        debug.setAxisIndex(c.index);
        AxisDebugCommand command;
        command.axisNumber = c.index + 1;
        EXPECT_EQ(debug.sendCommand(command), 1) << "not monitoring yet";
        EXPECT_TRUE(axisRequests(peer).isEmpty());

        QList<QByteArray> bodies;
        ASSERT_TRUE(debug.startMonitor(nullptr, [&bodies](const QByteArray &body) { bodies << body; }));
        EXPECT_TRUE(debug.isMonitoring());
        EXPECT_EQ(peer.subscribedStreams(), QList<int>({c.stream}));
        EXPECT_EQ(debug.sendCommand(command), 0);
        const auto sent = axisRequests(peer);
        ASSERT_EQ(sent.size(), 1);
        // Bytes 6 to 9 are the axis number, behind the action, the operation and the four-byte
        // speed.
        EXPECT_EQ(sent.first().payload.mid(6, 4), QByteArray(1, c.axisNumber) + QByteArray(3, '\0'));

        ASSERT_TRUE(peer.sendStream(c.stream, hex("0000" "01000000")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bodies.isEmpty(); }, 5000));
        EXPECT_EQ(bodies, QList<QByteArray>({hex("000001000000")}));

        EXPECT_TRUE(debug.stopMonitor());
        EXPECT_FALSE(debug.isMonitoring());
        EXPECT_TRUE(peer.subscribedStreams().isEmpty());
    }
}

TEST_F(AxisLink, WithoutALinkNothingIsSent)
{
    // A missing link and a missing PLC behave alike: starting fails, while stopping succeeds
    // because nothing is running.
    plc->activeLink = nullptr;
    HSPulseDebug debug(plc);
    EXPECT_FALSE(debug.startMonitor(nullptr, [](const QByteArray &) {}));
    EXPECT_EQ(debug.sendCommand(AxisDebugCommand()), 1);
    EXPECT_TRUE(debug.stopMonitor());
    HSPulseDebug orphan(nullptr);
    EXPECT_FALSE(orphan.startMonitor(nullptr, [](const QByteArray &) {}));
    EXPECT_TRUE(orphan.stopMonitor());
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(AxisLink, ResultBytesComeBackAndMotionIsNeverResent)
{
    HSPulseDebug debug(plc);
    ASSERT_TRUE(debug.startMonitor(nullptr, [](const QByteArray &) {}));
    AxisDebugCommand start;
    start.action = AxisDebugAction::Start;
    // The peer's result byte must reach the caller unchanged, not folded into a general error.
    axisResult = 83;
    EXPECT_EQ(debug.sendCommand(start), 83);

    // A lost reply to a start is not asked again; a stop may be.
    axisResult = -1;
    peer.clearRequests();
    EXPECT_EQ(debug.sendCommand(start), PLCConnect::Error);
    EXPECT_EQ(axisRequests(peer).size(), 1);
    peer.clearRequests();
    EXPECT_EQ(debug.sendCommand(AxisDebugCommand()), PLCConnect::Error);
    EXPECT_EQ(axisRequests(peer).size(), PLCConnect::Attempts);
}

TEST_F(AxisLink, MissedHeartbeatsEndMonitoringOnce)
{
    link->setHeartbeatInterval(20);
    HSPulseDebug debug(plc);
    QSignalSpy lost(&debug, &HSPulseDebug::sigMonitorDisconnected);
    ASSERT_TRUE(debug.startMonitor(nullptr, [](const QByteArray &) {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.heartbeatCount() > 0; }, 5000));
    // The third flag refuses heartbeats. One was seen before this, so the monitor is known to have
    // been running when it fails.
    peer.setMonitorRefusals(false, false, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost.count() > 0; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.commands().endsWith(0x0002); }, 5000));
    // Delivers events still queued, so that a second disconnect signal would show up in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(lost.count(), 1);
    EXPECT_FALSE(debug.isMonitoring());
}

TEST_F(AxisLink, RefusedUnsubscriptionKeepsMonitoring)
{
    HSPulseDebug debug(plc);
    ASSERT_TRUE(debug.startMonitor(nullptr, [](const QByteArray &) {}));
    // The second flag refuses unsubscription; the object must then go on reporting that it
    // monitors.
    peer.setMonitorRefusals(false, true, false);
    EXPECT_FALSE(debug.stopMonitor());
    EXPECT_TRUE(debug.isMonitoring());

    // The first flag refuses subscription, so a second object on another axis must not report
    // monitoring.
    peer.setMonitorRefusals(true, false, false);
    HSPulseDebug other(plc);
    other.setAxisIndex(1);
    EXPECT_FALSE(other.startMonitor(nullptr, [](const QByteArray &) {}));
    EXPECT_FALSE(other.isMonitoring());
}
