/*
 * Checks how frames are built, verified and cut out of a byte stream, and then how the link asks
 * again when answers go wrong. The first group works on PLCConnect's static functions and on
 * BufferLink, which has no socket and is fed by appendReceived. The exchange tests use a real
 * local connection between RecordingEthLink and LinkTestPeer, whose handlers often count requests
 * to answer each attempt differently. There the number of requests and the recorded pauses show
 * which failures are repeated, and how.
 */
#include "LinkTestPeer.h"
#include <online/link/PLCConnect.h>
#include "RecordingEthLink.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace {
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A link whose transport is only its receive buffer, for cutting frames.
class BufferLink : public PLCConnect
{
public:
    // Sending and raw reading give nothing, so bytes enter through appendReceived alone and a test
    // decides exactly where the stream is split.
    bool sendFrame(const QByteArray &) override { return false; }
    int receiveFrame(QByteArray &out, int maxLength) override { return takeFrame(out, maxLength); }
    bool sendRaw(const QByteArray &) override { return false; }
    int receiveRaw(QByteArray &) override { return 0; }
    bool open() override { return false; }
    bool close() override { return true; }
    bool connectDevice() override { return false; }
    bool setConnectParams(const QStringList &) override { return true; }
    QStringList connectParams() const override { return {}; }
    void moveSocketsToThread(QThread *) override {}
    void connectSocketSignals() override {}
    void closePushSocket() override {}
    quint16 localPort() const override { return 0; }
};
}

TEST(LinkFrame, BuildsFramesByteForByte)
{
    // A frame is 0x22, the class, two command bytes, four length bytes, the payload and a two-byte
    // check, with numbers big-endian. The check is the two's complement of the byte sum: 0x22 +
    // 0x01 + 0x02 = 0x25, and 0x10000 - 0x25 = 0xffdb.
    EXPECT_EQ(PLCConnect::buildFrame(1, 2, {}).toHex(), QByteArray("22010002000000" "00ffdb"));
    EXPECT_EQ(PLCConnect::buildFrame(17, 0x8000, hex("aabb")).toHex(), QByteArray("221180000000" "0002aabbfde6"));
    // The command is written as its low 16 bits.
    EXPECT_EQ(PLCConnect::buildFrame(128, 0x10021, hex("01")).mid(2, 2).toHex(), QByteArray("0021"));
}

TEST(LinkFrame, ChecksTheTwosComplementSum)
{
    const QByteArray good = PLCConnect::buildFrame(128, 0x32, hex("00000400"));
    EXPECT_TRUE(PLCConnect::checkFrame(good));
    for (int i = 0; i < good.size(); ++i) {
        QByteArray bad = good;
        // Flipping the lowest bit of one byte shifts either the sum or the stored check, so the
        // two no longer match, whichever of the 14 bytes is hit.
        bad[i] = char(bad.at(i) ^ 0x01);
        EXPECT_FALSE(PLCConnect::checkFrame(bad)) << "byte " << i;
    }
    // Two bytes are fewer than the 10 of the smallest frame and must be refused rather than read
    // past their end.
    EXPECT_FALSE(PLCConnect::checkFrame(hex("2201")));
}

TEST(LinkFrame, FrameLengthRefusesOversizedPayloads)
{
    // Seven bytes end inside the length field, so no length is known yet. The next line fails on
    // its first byte, which is not 0x22.
    EXPECT_EQ(PLCConnect::frameLength(hex("22010002000000")), 0);
    EXPECT_EQ(PLCConnect::frameLength(hex("2301000200000000")), 0);
    // The eight leading bytes suffice: 8 + 3 + 2 = 13, although payload and check have not
    // arrived.
    EXPECT_EQ(PLCConnect::frameLength(hex("2201000200000003")), 13);
    // The client takes frames up to the 1040 bytes a simulated PLC takes.
    EXPECT_EQ(PLCConnect::frameLength(hex("2201000200000406")), 1040);
    // 0x407 is 1031, which makes 1041 bytes, one above the limit. Refusing it keeps a garbage
    // length from making the link wait for data that never comes.
    EXPECT_EQ(PLCConnect::frameLength(hex("2201000200000407")), 0);
    EXPECT_EQ(PLCConnect::frameLength(hex("2201000200100000")), 0);
}

struct CutCase
{
    const char *name;
    QByteArray buffer;
    // The limit counts the whole frame, not its payload; 0 means no extra limit.
    int maxLength;
    QList<QByteArray> frames; // frames returned by successive cuts
    QByteArray left;          // what stays in the buffer
};

class LinkTakeFrame : public ::testing::TestWithParam<CutCase> {};

TEST_P(LinkTakeFrame, CutsFramesOutOfTheBuffer)
{
    const CutCase &c = GetParam();
    BufferLink link;
    link.appendReceived(c.buffer);
    QList<QByteArray> got;
    QByteArray out;
    // Cuts until no frame is left, and that last call must also empty the output, as checked
    // below.
    while (link.takeFrame(out, c.maxLength) > 0)
        got << out;
    EXPECT_EQ(got, c.frames);
    EXPECT_TRUE(out.isEmpty());
    // What stayed is completed by later bytes.
    link.appendReceived(PLCConnect::buildFrame(1, 5, hex("02")));
    // In the partial case 9 of 18 bytes are waiting, and the first 9 of the 11 new bytes complete
    // them. The result starts with the kept bytes but its check does not match, so takeFrame cuts
    // by length and leaves the check to checkFrame.
    ASSERT_GT(link.takeFrame(out, c.maxLength), 0);
    if (c.left.isEmpty())
        EXPECT_EQ(out, PLCConnect::buildFrame(1, 5, hex("02")));
    else
        EXPECT_EQ(out.left(c.left.size()), c.left);
}

// With a one-byte payload this frame is 11 bytes long and kInfo, with eight, is 18. A maximum of
// 11 therefore lets the first through and skips the second.
const QByteArray kState = PLCConnect::buildFrame(1, 5, hex("01"));
const QByteArray kInfo = PLCConnect::buildFrame(1, 2, QByteArray("TYPE:QV1"));

// In the stray header case, the 0x22 at offset 0 yields the length 0x01000500 and the one at
// offset 2 yields 0x05000000. Both are too large, so the search moves on to the real header at
// offset 3.
INSTANTIATE_TEST_SUITE_P(Frames, LinkTakeFrame, ::testing::Values(
    CutCase{"garbage_before", hex("0001ff") + kState, 0, {kState}, {}},
    CutCase{"stray_header_in_garbage", hex("22ff22") + kState, 0, {kState}, {}},
    CutCase{"two_frames_in_one_read", kState + kInfo, 0, {kState, kInfo}, {}},
    CutCase{"longer_than_maximum_skipped", kInfo + kState, 11, {kState}, {}},
    CutCase{"oversized_length_dropped", hex("22010002ffffffff") + kState, 0, {kState}, {}},
    CutCase{"partial_frame_waits", kState + kInfo.left(9), 0, {kState}, kInfo.left(9)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LinkFrame, PartialFrameIsKeptUntilComplete)
{
    BufferLink link;
    QByteArray out;
    // The pieces are 5, 5 and 8 bytes. The first ends inside the length field, the second has the
    // length but only two payload bytes, and the third completes the 18.
    link.appendReceived(kInfo.left(5));
    EXPECT_EQ(link.takeFrame(out, 0), 0);
    link.appendReceived(kInfo.mid(5, 5));
    EXPECT_EQ(link.takeFrame(out, 0), 0);
    link.appendReceived(kInfo.mid(10));
    EXPECT_EQ(link.takeFrame(out, 0), kInfo.size());
    EXPECT_EQ(out, kInfo);
}

TEST(LinkFrame, ResultTexts)
{
    // Codes such as 133 and 134 have no text of their own and share one with negative values, so
    // the text cannot stand in for the code.
    const QList<QPair<int, QString>> table = {
        {0, "OK"}, {1, "Error"}, {3, "Failed to open connection"}, {5, "CRC check failed"},
        {84, "Axis debug rejected error"}, {130, "The file has not been modified"},
        {133, "Unknown error"}, {134, "Unknown error"}, {137, "The file is busy"},
        {255, "Undefined error"}, {-1, "Unknown error"}};
    for (const auto &row : table)
        EXPECT_EQ(PLCConnect::resultText(row.first), row.second) << row.first;
}

// ---- Exchanges over a real TCP connection --------------------------------

TEST(LinkExchange, ReplySplitAcrossReadsIsReassembled)
{
    LinkTestPeer peer;
    peer.setHandler([](const LinkTestPeer::Request &r) -> QList<QByteArray> {
        const QByteArray frame = LinkTestPeer::reply(r, QByteArray("TYPE:QV1#ID:0001"));
        // The first cut falls inside the command and the second after two payload bytes. A single
        // recorded request shows that a short read is waited out and not counted as a failed
        // attempt.
        return {frame.left(3), frame.mid(3, 7), frame.mid(10)};
    });
    RecordingEthLink link(peer.port());
    QByteArray info;
    EXPECT_EQ(link.readInfo(info), 0);
    EXPECT_EQ(info, QByteArray("TYPE:QV1#ID:0001"));
    ASSERT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(peer.requests().at(0).frame.toHex(), QByteArray("22010002000000" "00ffdb"));
}

TEST(LinkExchange, CorruptCheckIsAskedAgainWithoutPause)
{
    LinkTestPeer peer;
    int seen = 0;
    peer.setHandler([&seen](const LinkTestPeer::Request &r) -> QList<QByteArray> {
        const QByteArray good = LinkTestPeer::status(r, 2);
        // Only the first answer is damaged. A whole frame with a wrong check is asked for again at
        // once, hence no recorded pause.
        return {++seen == 1 ? LinkTestPeer::corrupt(good) : good};
    });
    RecordingEthLink link(peer.port());
    int state = -1;
    EXPECT_EQ(link.readState(state), 0);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(peer.requests().size(), 2);
    EXPECT_TRUE(link.retryPauses().isEmpty());
}

TEST(LinkExchange, SilentPeerEndsAfterFourAttemptsWithPauses)
{
    LinkTestPeer peer; // accepts the connection, never answers
    RecordingEthLink link(peer.port());
    int state = -1;
    EXPECT_EQ(link.readState(state), 1);
    EXPECT_EQ(peer.requests().size(), 4);
    // Four attempts have three pauses between them; none follows the last one, where waiting would
    // be pointless.
    EXPECT_EQ(link.retryPauses(), QList<int>({200, 200, 200}));
}

TEST(LinkExchange, MismatchedRepliesAreFailedAttempts)
{
    // Another command echoed, then a state above 2, then a wrong payload length.
    LinkTestPeer peer;
    int seen = 0;
    // Each of the first three answers has a correct check but does not fit the question, so each
    // costs a pause of 200, unlike a damaged frame. The fourth and last attempt succeeds.
    peer.setHandler([&seen](const LinkTestPeer::Request &r) -> QList<QByteArray> {
        switch (++seen) {
        case 1: return {PLCConnect::buildFrame(1, 4, hex("01"))};
        case 2: return {LinkTestPeer::status(r, 3)};
        case 3: return {LinkTestPeer::reply(r, hex("0101"))};
        default: return {LinkTestPeer::status(r, 1)};
        }
    });
    RecordingEthLink link(peer.port());
    int state = -1;
    EXPECT_EQ(link.readState(state), 0);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(link.retryPauses(), QList<int>({200, 200, 200}));
}

TEST(LinkExchange, ClosedPortFailsToConnect)
{
    quint16 port;
    {
        // Binding port 0 lets the system choose a free port. The probe is destroyed at the end of
        // the block, before the link connects, so the port has no listener.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    RecordingEthLink link(port);
    int state = -1;
    EXPECT_EQ(link.readState(state), 3);
    QByteArray info;
    EXPECT_EQ(link.readInfo(info), 3);
    EXPECT_FALSE(link.connectDevice());
}

TEST(LinkExchange, PeerThatDropsTheConnectionEndsInAnError)
{
    LinkTestPeer peer;
    peer.setDropConnections(true);
    RecordingEthLink link(peer.port());
    int state = -1;
    EXPECT_EQ(link.readState(state), 1);
    // A dropped connection ends the command after one request, where mere silence would lead to
    // four.
    EXPECT_EQ(peer.requests().size(), 1);
    // The next command connects again.
    peer.setDropConnections(false);
    peer.setHandler([](const LinkTestPeer::Request &r) { return QList<QByteArray>{LinkTestPeer::status(r, 1)}; });
    EXPECT_EQ(link.readState(state), 0);
    EXPECT_EQ(state, 1);
}

TEST(LinkExchange, FramesOfOneSegmentStayBufferedUntilTheNextSend)
{
    LinkTestPeer peer;
    int seen = 0;
    peer.setHandler([&seen](const LinkTestPeer::Request &r) -> QList<QByteArray> {
        // Both frames go out in one write. The first satisfies readState, and the second stays in
        // the link's buffer.
        if (++seen <= 2)
            return {LinkTestPeer::status(r, 1) + LinkTestPeer::status(r, 2)};
        return {LinkTestPeer::status(r, 0)};
    });
    RecordingEthLink link(peer.port());
    int state = -1;
    ASSERT_EQ(link.readState(state), 0);
    EXPECT_EQ(state, 1);
    QByteArray second;
    // 11 bytes is exactly a frame with a one-byte payload, which sits at index 8. Taking the frame
    // here shows that it was kept.
    ASSERT_GT(link.receiveFrame(second, 11), 0);
    EXPECT_EQ(quint8(second.at(8)), 2);
    EXPECT_FALSE(link.open()); // already connected: the connection stays up

    // Leaves another spare frame with state 2 behind. If the next send did not discard it, the
    // following read would return 2 instead of the fresh 0.
    ASSERT_EQ(link.readState(state), 0);
    EXPECT_EQ(state, 1);
    ASSERT_EQ(link.readState(state), 0);
    EXPECT_EQ(state, 0); // the frame left over went with the send
}

TEST(LinkFrame, ArbitraryStreamsOnlyEverYieldWholeFrames)
{
    // Noise with real frames mixed in, fed in pieces of any size.
    quint32 seed = 12345;
    // A fixed seed and plain unsigned arithmetic make each run produce the same stream, so a
    // failure can be repeated.
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return seed >> 16; };
    for (int round = 0; round < 300; ++round) {
        QByteArray stream;
        for (int part = 0; part < 8; ++part) {
            if (next() % 3 == 0) {
                stream += PLCConnect::buildFrame(int(next() % 256), int(next()), QByteArray(int(next() % 40), 'x'));
            } else {
                const int n = int(next() % 30);
                // About a quarter of the noise bytes are forced to 0x22, so that false headers are
                // frequent.
                for (int i = 0; i < n; ++i)
                    stream += char(next() % 4 == 0 ? 0x22 : next());
            }
        }
        BufferLink link;
        QByteArray out;
        for (int pos = 0; pos < stream.size();) {
            const int piece = 1 + int(next() % 17);
            link.appendReceived(stream.mid(pos, piece));
            pos += piece;
            // Alternates at random between no limit and 50. The largest frame built above has 39 +
            // 10 = 49 bytes, so the limit affects frames formed from noise. Such frames may carry
            // a wrong check, which is why only header and length are verified.
            while (link.takeFrame(out, int(next() % 2) ? 0 : 50) > 0) {
                ASSERT_GE(out.size(), 10);
                ASSERT_EQ(quint8(out.at(0)), 0x22);
                ASSERT_EQ(PLCConnect::frameLength(out), out.size());
            }
        }
    }
}
