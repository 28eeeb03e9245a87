/*
 * Checks PLCConnect's commands over an Ethernet link against a scripted peer in the test. The
 * peer's handler turns each request into the pieces to send back, and the peer keeps the requests
 * for comparison. The table-driven test judges the result, the first request and the number of
 * requests; the separate tests cover decoded values, a late reply, the signals of the slots and
 * the raw monitor channel. The link connects to the port the peer reports, so the peer is created
 * first.
 */
#include "LinkTestPeer.h"
#include <online/link/PLCConnect.h>
#include "RecordingEthLink.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>

namespace {
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

const QByteArray kPassword = hex("00112233445566778899aabbccddeeff");
const QByteArray kZeros(16, '\0');

// One row of the command table. The expected command and payload are compared with the first
// request only; expectedRequests also counts the repeats, and must be at least 1 because the test
// reads that first request.
struct CommandCase
{
    const char *name;
    std::function<int(PLCConnect &)> call;
    LinkTestPeer::Handler device;
    int expectedResult;
    int expectedCommand;
    QByteArray expectedPayload;
    int expectedRequests;
};

class LinkCommand : public ::testing::TestWithParam<CommandCase> {};

// Adapts a function giving one frame to the peer's handler type, which returns a list of pieces to
// send.
LinkTestPeer::Handler answer(std::function<QByteArray(const LinkTestPeer::Request &)> f)
{
    return [f](const LinkTestPeer::Request &r) -> QList<QByteArray> { return {f(r)}; };
}

// The frame with a declared payload two bytes longer than it carries, check repaired.
QByteArray declaringMore(const QByteArray &frame)
{
    // Drops the old two-byte check before changing the length. Only byte 7 is raised, with no
    // carry into its neighbour, so this suits short payloads: a declared 2 becomes 4.
    QByteArray body = frame.left(frame.size() - 2);
    body[7] = char(body.at(7) + 2);
    quint16 sum = 0;
    for (char c : body)
        sum = quint16(sum + quint8(c));
    // The check is the two's complement of the 16-bit byte sum, high byte first. A sum of 0x0123
    // gives 0xfedd, appended as fe dd; without this repair the frame would fail on its check
    // rather than on its length.
    const quint16 check = quint16(0x10000 - sum);
    return body + QByteArray(1, char(check >> 8)) + QByteArray(1, char(check & 0xff));
}

// Answers any request with the given status, whatever state or value the request asked for.
LinkTestPeer::Handler echoStatus(quint8 status)
{
    return answer([status](const LinkTestPeer::Request &r) { return LinkTestPeer::status(r, status); });
}
} // namespace

TEST_P(LinkCommand, SendsTheRequestAndJudgesTheReply)
{
    const CommandCase &c = GetParam();
    LinkTestPeer peer;
    peer.setHandler(c.device);
    RecordingEthLink link(peer.port());
    EXPECT_EQ(c.call(link), c.expectedResult);
    const auto requests = peer.requests();
    // Stops the test on a wrong count, so that at(0) below is never reached with an empty list.
    ASSERT_EQ(requests.size(), c.expectedRequests);
    EXPECT_EQ(requests.at(0).command, c.expectedCommand);
    EXPECT_EQ(requests.at(0).payload.toHex(), c.expectedPayload.toHex());
}

// A status such as 10 or 82 comes back as the result after one request, while a missing or
// unfitting reply gives 1 after four. A clock is sent as six bytes after the 16 password bytes,
// the year counted from 2000: 2031-07-04 09:05:03 becomes 1f 07 04 09 05 03. The monitor
// configuration must be answered with its own length in four bytes, so ten bytes need 0000000a,
// and four bytes answered with 5 fail.
INSTANTIATE_TEST_SUITE_P(Commands, LinkCommand, ::testing::Values(
    CommandCase{"run_with_password",
        [](PLCConnect &l) { return l.runStop(1, kPassword); },
        echoStatus(1), 0, 0x04, hex("01") + kPassword, 1},
    CommandCase{"stop_echoing_another_state_fails",
        [](PLCConnect &l) { return l.runStop(2, QByteArray()); },
        echoStatus(1), 1, 0x04, hex("02") + kZeros, 4},
    CommandCase{"run_refused_password_is_passed_on_at_once",
        [](PLCConnect &l) { return l.runStop(1, kPassword); },
        echoStatus(10), 10, 0x04, hex("01") + kPassword, 1},
    CommandCase{"write_clock",
        [](PLCConnect &l) { return l.writeClock(QDateTime(QDate(2031, 7, 4), QTime(9, 5, 3)), QByteArray()); },
        echoStatus(0), 0, 0x41, kZeros + hex("1f0704090503"), 1},
    CommandCase{"write_clock_denied",
        [](PLCConnect &l) { return l.writeClock(QDateTime(QDate(2031, 7, 4), QTime(9, 5, 3)), kPassword); },
        echoStatus(10), 10, 0x41, kPassword + hex("1f0704090503"), 1},
    CommandCase{"read_info_of_zero_length_fails",
        [](PLCConnect &l) { QByteArray out; return l.readInfo(out); },
        answer([](const LinkTestPeer::Request &r) { return LinkTestPeer::reply(r, {}); }), 1, 0x02, {}, 4},
    CommandCase{"configure_monitor_echoes_length",
        [](PLCConnect &l) { return l.configureMonitor(hex("0001000000000000000a")); },
        answer([](const LinkTestPeer::Request &r) { return LinkTestPeer::reply(r, hex("0000000a")); }),
        0, 0x10, hex("0001000000000000000a"), 1},
    CommandCase{"configure_monitor_wrong_length_fails",
        [](PLCConnect &l) { return l.configureMonitor(hex("00010000")); },
        answer([](const LinkTestPeer::Request &r) { return LinkTestPeer::reply(r, hex("00000005")); }),
        1, 0x10, hex("00010000"), 4},
    CommandCase{"transact_passes_device_status",
        [](PLCConnect &l) { return l.transact(2, 0x11, hex("0102")); },
        echoStatus(82), 82, 0x11, hex("0102"), 1},
    CommandCase{"request_with_no_timeout_receives_once",
        [](PLCConnect &l) { QByteArray out; return l.request(0x20, 0x05, hex("aa"), out, 0); },
        [](const LinkTestPeer::Request &) { return QList<QByteArray>(); }, 1, 0x05, hex("aa"), 4}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LinkCommandReplies, ReadStateAndClockValues)
{
    LinkTestPeer peer;
    peer.setHandler([](const LinkTestPeer::Request &r) -> QList<QByteArray> {
        if (r.command == 0x05)
            return {LinkTestPeer::status(r, 2)};
        if (r.command == 0x40)
            return {LinkTestPeer::reply(r, hex("1f0704090503"))};
        return {};
    });
    RecordingEthLink link(peer.port());
    // Starts at a value the peer doesn't send, so a state left unwritten would show.
    int state = -1;
    EXPECT_EQ(link.readState(state), 0);
    EXPECT_EQ(state, 2);
    QDateTime clock;
    EXPECT_EQ(link.readClock(clock), 0);
    EXPECT_EQ(clock, QDateTime(QDate(2031, 7, 4), QTime(9, 5, 3)));
}

TEST(LinkCommandReplies, RequestReturnsThePayloadOfALateReply)
{
    LinkTestPeer peer;
    peer.setHandler([](const LinkTestPeer::Request &r) -> QList<QByteArray> {
        const QByteArray frame = LinkTestPeer::reply(r, hex("0102030405"));
        return {QByteArray(), frame}; // the reply comes one piece gap after the request
    });
    RecordingEthLink link(peer.port());
    QByteArray out;
    EXPECT_EQ(link.request(2, 0x10, {}, out, 2000), 0);
    EXPECT_EQ(out, hex("0102030405"));
    // A single request proves that the reply was awaited within the 2000 ms, not obtained by
    // sending again.
    EXPECT_EQ(peer.requests().size(), 1);
}

TEST(LinkCommandReplies, SlotsReportThroughTheirSignals)
{
    LinkTestPeer peer;
    peer.setHandler([](const LinkTestPeer::Request &r) -> QList<QByteArray> {
        if (r.command == 0x01)
            return {LinkTestPeer::status(r, 9)};
        if (r.command == 0x13)
            return {LinkTestPeer::reply(r, hex("0002"))};
        if (r.command == 0x20)
            return {LinkTestPeer::status(r, 0)};
        return {};
    });
    RecordingEthLink link(peer.port());
    QSignalSpy memory(&link, &PLCConnect::sigPLCMemoryCmdResult);
    QSignalSpy breakpoints(&link, &PLCConnect::sigModifyBreakpointsResult);

    link.onPLCMemoryCmd(16, kPassword);
    ASSERT_EQ(memory.size(), 1);
    EXPECT_EQ(memory.at(0).at(0).toInt(), 9);
    // The number 16 travels as two bytes, high byte first, ahead of the password: 00 10.
    EXPECT_EQ(peer.requests().last().payload, hex("0010") + kPassword);

    link.onModifyBreakpoints(QVariant(hex("00010000002a")));
    link.onStepRunPLC(); // unanswered
    // Both slots report through the same signal: the answered change gives 0, the unanswered step
    // gives 1.
    ASSERT_EQ(breakpoints.size(), 2);
    EXPECT_EQ(breakpoints.at(0).at(0).toInt(), 0);
    EXPECT_EQ(breakpoints.at(1).at(0).toInt(), 1);

    // Forgets the earlier commands, so that the list compared below holds only what the next three
    // calls send: one 0x13, since an empty value or a count of 0 sends nothing.
    peer.clearRequests();
    link.onModfiyvalues(QVariant(hex("0002")), 2);
    link.onModfiyvalues(QVariant(QByteArray()), 1); // nothing to write
    link.onModfiyFBValues(hex("0001"), 0);           // nothing to write
    EXPECT_EQ(peer.commands(), QList<int>({0x13}));
}

TEST(LinkMonitorRead, RawChannelRepliesAreChecked)
{
    LinkTestPeer peer;
    // Captured by reference, so each row sets its reply before the read without a new handler.
    // Left empty, the peer stays silent, which is the row expecting 135.
    QByteArray next;
    peer.setRawHandler([&next](const LinkTestPeer::Request &) -> QList<QByteArray> {
        if (next.isEmpty())
            return {};
        return {next};
    });
    RecordingEthLink link(peer.port());
    const QByteArray good = PLCConnect::buildFrame(1, 0x11, hex("0000000000aabb"));
    struct Row { QByteArray reply; int result; };
    // A damaged frame gives 5, while an intact frame with another command, or with a declared
    // length it doesn't fill, gives 4.
    const QList<Row> rows = {
        {good, 0},
        {QByteArray(), 135},
        {LinkTestPeer::corrupt(good), 5},
        {PLCConnect::buildFrame(1, 0x12, hex("00")), 4},
        {declaringMore(PLCConnect::buildFrame(1, 0x11, hex("0102"))), 4},
    };
    for (const Row &row : rows) {
        next = row.reply;
        QByteArray out;
        EXPECT_EQ(link.readMonitor(out), row.result) << row.reply.toHex().constData();
        if (row.result == 0) {
            EXPECT_EQ(out, hex("0000000000aabb"));
        }
    }
    // The raw channel needs no TCP connection.
    EXPECT_TRUE(std::all_of(peer.requests().cbegin(), peer.requests().cend(),
                            [](const LinkTestPeer::Request &r) { return r.raw; }));
}
