/*
 * Checks that the two ends of the link protocol agree byte for byte: frames, replies, requests,
 * file records, scrambling and texts. A table of known frames goes through the client's encoder
 * and the PLC's reply writer, then through the reassembly and readers of both ends. The other
 * tests take one part each and try its limits: the longest frame, a full reply, a request read to
 * its end, a record one byte short. Expected bytes are written out as hex, so a mistake shared by
 * a writer and its reader still shows.
 */
#include <foundation/link/LinkProtocol.h>
#include <foundation/link/LinkReplyWriter.h>
#include <foundation/link/LinkRequestReader.h>
#include <foundation/link/PlcFileInfo.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One known frame. In the wire "2201000500000000ffd8", 22 is the sync byte, 01 the class, 0005 the
// command, then four bytes of payload length and two of check. The bytes before the check add up
// to 0x28, and 0x10000 - 0x28 = 0xffd8.
struct CodecCase
{
    const char *name;
    quint8 frameClass;
    quint16 command;
    QByteArray payload;
    QByteArray wire; // the frame as hex
};

// Frames as the IDE sends them and as a PLC answers them: the client's
// encoder and the PLC's in-place reply writer must give the same bytes, and
// both ends must read them back.
const CodecCase kCases[] = {
    {"read_state_request", Link::ControlClass, Link::CmdReadState, {}, "2201000500000000ffd8"},
    {"run_state_reply", Link::ControlClass, Link::CmdRunControl, QByteArray(1, char(PlcRun)),
     "220100040000000101ffd7"},
    {"upload_chunk_request", Link::FileClass, Link::FileUploadStart, QByteArray::fromHex("00000400"),
     "228000320000000400000400ff24"},
    {"heartbeat_with_payload", Link::PushClass, Link::PushHeartbeat, QByteArray::fromHex("aabb"),
     "2211800000000002aabbfde6"},
    {"monitor_reply", Link::ControlClass, Link::CmdReadMonitor, QByteArray::fromHex("00000000010203"),
     "220100110000000700000000010203ffbf"},
    {"file_announce", Link::FileClass, Link::FileDownloadPrepare,
     QByteArray(PlcFileInfo::RecordSize, '\0') + QByteArray("PLCLOG", 7),
     "228000210000004f" + QByteArray(2 * PlcFileInfo::RecordSize, '0') + "504c434c4f4700fd2d"},
};

class LinkCodec : public ::testing::TestWithParam<CodecCase> {};

// Takes one frame of the table through writing and reading at both ends. Reading starts from the
// expected bytes and not from what was written, so a failure points to one side.
TEST_P(LinkCodec, BothEndsWriteAndReadTheSameBytes)
{
    const CodecCase &c = GetParam();
    const QByteArray wire = QByteArray::fromHex(c.wire);

    // The client's encoder.
    EXPECT_EQ(linkFrameEncode(c.frameClass, c.command, c.payload).toHex(), c.wire);

    // The PLC's reply, written over a request of the same class and command.
    std::vector<quint8> buffer(kLinkBufferSize);
    // The reply writer leaves sync, class and command as they stand in the buffer, so they are put
    // there first, as a received request would have left them.
    buffer[0] = kLinkSync;
    buffer[1] = c.frameClass;
    linkPutBe16(buffer.data() + 2, c.command);
    LinkReplyWriter reply(buffer.data() + 2);
    reply.bytes(c.payload.constData(), quint32(c.payload.size()));
    // finish() counts from the command field, so 2 is added for sync and class. For
    // run_state_reply that is 7 + 2 = 9, and the check brings the frame to 11 bytes.
    const int n = linkFrameFinish(buffer.data(), reply.finish() + 2);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(buffer.data()), n).toHex(), c.wire);

    // The client's reassembly and field readers, behind noise and a sync byte
    // whose length cannot be.
    QByteArray received = QByteArray::fromHex("00ff22010005ffffffff") + wire;
    // The cut drops the garbage but leaves the frame itself at the front of the buffer, unlike
    // linkFrameExtract below, which copies the frame out and removes it.
    ASSERT_EQ(linkFrameCut(received, linkReplyFrameSize(kLinkPayloadMax)), wire.size());
    EXPECT_EQ(received, wire);
    EXPECT_TRUE(linkFrameCheck(reinterpret_cast<const quint8 *>(wire.constData()), wire.size()));
    EXPECT_TRUE(linkFrameEchoes(wire, c.frameClass, c.command));
    EXPECT_EQ(linkFramePayloadLength(wire), c.payload.size());
    EXPECT_EQ(linkFramePayload(wire), c.payload);

    // The PLC's reassembly and request reader.
    QByteArray stream = "xy" + wire + wire.left(5);
    std::vector<quint8> frame(kLinkBufferSize);
    ASSERT_EQ(linkFrameExtract(stream, frame.data()), wire.size());
    EXPECT_EQ(stream, wire.left(5)); // the next frame waits for its rest
    // The payload length stands at offset 4 in big-endian order, and the reader gets just that
    // many bytes from behind the header, without the check.
    LinkRequestReader in(frame.data() + kLinkHeaderSize, linkBe32(frame.data() + 4));
    EXPECT_EQ(in.left(), quint32(c.payload.size()));
    const quint8 *payload = in.take(in.left());
    // An empty payload must give a pointer too: null is kept for a read that fails.
    ASSERT_TRUE(payload);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(payload), c.payload.size()), c.payload);

    // Any damaged byte fails the check.
    for (int i = 0; i < wire.size(); ++i) {
        // Flipping one bit moves a single byte by 16 up or down, so the sum and the check can no
        // longer agree, whichever byte is hit, the check's own two included.
        QByteArray bad = wire;
        bad[i] = char(bad.at(i) ^ 0x10);
        EXPECT_FALSE(linkFrameCheck(reinterpret_cast<const quint8 *>(bad.constData()), bad.size())) << i;
    }
}

// The case's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Frames, LinkCodec, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The check is the two's complement of the byte sum modulo 2^16 for every
// length and alignment, also where long runs of 0xFF fill the partial sums.
TEST(LinkCodecCheck, IsTheNegatedByteSumForEveryLengthAndAlignment)
{
    // The 8 spare bytes let the longest run start at the offsets up to 7 without leaving the
    // buffer.
    std::vector<quint8> random(2100 + 8);
    quint32 seed = 17;
    for (quint8 &b : random) {
        // A fixed seed gives the same bytes at each run, so a failure can be repeated. The upper
        // bits are taken because the low bits of such a generator repeat after a few steps.
        seed = seed * 1103515245u + 12345u;
        b = quint8(seed >> 16);
    }
    const std::vector<quint8> ones(2100 + 8, 0xFF);
    for (const std::vector<quint8> *bytes : {static_cast<const std::vector<quint8> *>(&random), &ones}) {
        for (int offset = 0; offset < 8; ++offset) {
            // Takes each length up to 40, then steps of 37 up to 2075. The odd step lets the
            // lengths run through every remainder of 8 or 16, where a sum taken in blocks has its
            // tail. 2075 bytes of 0xFF add up to 529125, which wraps eight times and leaves 4837.
            for (int n = 0; n <= 2100; n += n < 40 ? 1 : 37) {
                quint16 sum = 0;
                for (int i = 0; i < n; ++i)
                    sum = quint16(sum + (*bytes)[size_t(offset + i)]);
                // The subtraction is cut back to 16 bits, so a sum of 0, as for length 0, expects
                // a check of 0 and not 0x10000.
                ASSERT_EQ(linkFrameCheckValue(bytes->data() + offset, n), quint16(0u - sum))
                    << "length " << n << ", offset " << offset;
            }
        }
    }
}

TEST(LinkCodecLimits, BothEndsCutFramesAtTheOneLimit)
{
    // Neither end takes a frame above kLinkFrameMax bytes.
    const QByteArray fits = linkFrameEncode(1, 0x13, QByteArray(kLinkPayloadMax, 'a'));
    // One payload byte above the limit. The filler 'a' is 0x61 and never the sync byte 0x22, so
    // nothing inside the payload can pass for the start of a frame.
    const QByteArray tooLong = linkFrameEncode(1, 0x13, QByteArray(kLinkPayloadMax + 1, 'a'));
    const QByteArray next = linkFrameEncode(1, 5, {});
    std::vector<quint8> out(kLinkBufferSize);

    QByteArray stream = fits;
    EXPECT_EQ(linkFrameExtract(stream, out.data()), kLinkFrameMax);
    stream = tooLong + next;
    EXPECT_EQ(linkFrameExtract(stream, out.data()), next.size()); // the long frame is dropped as garbage
    stream = tooLong + next;
    EXPECT_EQ(linkFrameCut(stream, linkReplyFrameSize(kLinkPayloadMax)), next.size());  // the IDE's cut
    EXPECT_EQ(stream, next);

    // The declared length alone decides, before any payload has come: 0x406 = 1030 is the largest
    // payload and gives the size of the whole frame with its 10 bytes of overhead, while 0x407
    // gives 0.
    EXPECT_EQ(linkFrameDeclaredLength(QByteArray::fromHex("2201000200000406"), kLinkPayloadMax), kLinkFrameMax);
    EXPECT_EQ(linkFrameDeclaredLength(QByteArray::fromHex("2201000200000407"), kLinkPayloadMax), 0);
    EXPECT_EQ(linkFrameDeclaredLength(QByteArray::fromHex("2201000200100000"), kLinkPayloadMax), 0);
    // A limit below the frame overhead cuts nothing and drops the sync byte.
    stream = next;
    // The shortest frame has 10 bytes, so a limit of 5 refuses it. No second sync byte follows in
    // it, so the rest goes as garbage too.
    EXPECT_EQ(linkFrameCut(stream, 5), 0);
    EXPECT_TRUE(stream.isEmpty());
}

// The capacity counts from the command field, so the 6 bytes of command and length take their part
// of it before the payload does.
TEST(LinkCodecReplies, WriterStaysInsideTheReplyCapacity)
{
    std::vector<quint8> buffer(kLinkBufferSize);
    LinkReplyWriter fill(buffer.data());
    const std::vector<quint8> block(kLinkReplyCapacity - LinkReplyWriter::PayloadOffset);
    fill.bytes(block.data(), quint32(block.size()));
    EXPECT_EQ(fill.finish(), int(kLinkReplyCapacity));

    LinkReplyWriter over(buffer.data());
    over.bytes(block.data(), quint32(block.size()));
    // One byte more than fits marks the writer as overflowed, and finish() then gives -1 instead
    // of a length, so a caller must look at it before sending.
    over.u8(1);
    EXPECT_TRUE(over.overflow());
    EXPECT_EQ(over.finish(), -1);

    // The values are chosen so that the payload reads 01 to 0d in order once each is written its
    // own way: le16 of 0x0908 gives 08 09. The sizes are 1 + 2 + 4 + 2 + 4 = 13.
    LinkReplyWriter mixed(buffer.data());
    mixed.u8(0x01);
    mixed.be16(0x0203);
    mixed.be32(0x04050607);
    mixed.le16(0x0908);
    mixed.le32(0x0d0c0b0a);
    ASSERT_EQ(mixed.finish(), 6 + 13);
    // Starts at offset 2 since the writer does not set the command: 4 bytes of length and 13 of
    // payload make 17.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(buffer.data()) + 2, 17).toHex(),
              QByteArray("0000000d" "010203040506070809" "0a0b0c0d"));

    // A bare result is a payload of one byte, 6 + 1 = 7, with 0x82 = 130 as its code. An empty
    // reply is the 6 bytes alone.
    EXPECT_EQ(LinkReplyWriter::result(buffer.data(), Link::ResultFileNotModified), 7);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(buffer.data()) + 2, 5).toHex(), QByteArray("0000000182"));
    EXPECT_EQ(LinkReplyWriter::empty(buffer.data()), 6);
}

TEST(LinkCodecRequests, ReaderNeverReadsPastTheEnd)
{
    const quint8 bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    LinkRequestReader in(bytes, sizeof bytes);
    quint8 a = 0;
    quint16 b = 0;
    quint32 c = 0;
    // The reads take 1 + 2 + 4 = 7 bytes, the whole input, and && keeps them in this order.
    ASSERT_TRUE(in.u8(a) && in.be16(b) && in.be32(c));
    EXPECT_EQ(a, 0x01);
    EXPECT_EQ(b, 0x0203);
    EXPECT_EQ(c, 0x04050607u);
    EXPECT_FALSE(in.u8(a));
    EXPECT_EQ(in.take(1), nullptr);

    // From the command field: u16 command, u32 length, payload.
    const quint8 request[] = {0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x07};
    // The request declares 1 byte of payload, so only 6 + 1 = 7 bytes match. With 5 bytes not even
    // the length field is complete.
    EXPECT_TRUE(LinkRequestReader::lengthMatches(request, 7));
    EXPECT_FALSE(LinkRequestReader::lengthMatches(request, 6));
    EXPECT_FALSE(LinkRequestReader::lengthMatches(request, 5));

    LinkRequestReader shortRead(bytes, 3);
    // Four bytes are asked for and three are there. As nothing is taken, the two-byte read below
    // still succeeds.
    EXPECT_FALSE(shortRead.be32(c));
    EXPECT_EQ(shortRead.left(), 3u); // a failed read takes nothing
    EXPECT_TRUE(shortRead.be16(b));
}

// The record has 72 bytes with numbers in little-endian order, unlike the big-endian header of the
// frame around it. A digest shorter than its 16 bytes is filled up with zeros.
TEST(LinkCodecFileInfo, RecordIsLittleEndianWithZeroFilledDigests)
{
    PlcFileInfo info;
    info.size = 0x01020304;
    info.md5 = QByteArray(16, '\x11');
    info.passwordDigest = QByteArray("pw");
    info.flags = PlcFileInfo::FlagMd5Valid | PlcFileInfo::FlagScrambled;
    const QByteArray record = info.encode();
    ASSERT_EQ(record.size(), PlcFileInfo::RecordSize);
    EXPECT_EQ(record.left(4).toHex(), QByteArray("04030201"));
    EXPECT_EQ(record.mid(4, 16), QByteArray(16, '\x11'));
    EXPECT_EQ(record.mid(20, 16), QByteArray("pw") + QByteArray(14, '\0'));
    // The two flags together are 0x0006, low byte first.
    EXPECT_EQ(record.mid(52, 2).toHex(), QByteArray("0600"));
    EXPECT_EQ(record.mid(54), QByteArray(18, '\0'));

    PlcFileInfo back;
    // Bytes behind the record, where a file name follows, do not disturb the decoding.
    ASSERT_TRUE(PlcFileInfo::decode(record + "name", back));
    EXPECT_EQ(back.size, info.size);
    EXPECT_EQ(back.md5, info.md5);
    EXPECT_EQ(back.flags, info.flags);
    // 71 bytes are one short of a record.
    EXPECT_FALSE(PlcFileInfo::decode(record.left(71), back));
}

TEST(LinkCodecFileInfo, PackUploadRecordCarriesItsAuthenticator)
{
    PackUploadInfo info;
    info.size = 1234;
    info.md5 = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    info.attributes = PackUploadInfo::AttrMd5;
    info.name = "HMI";
    // Without a key the authenticator's 32 bytes stay zero. The size 1234 is 0x04d2, so it is
    // written d2 04 00 00.
    const QByteArray unsigned_ = info.encode();
    ASSERT_EQ(unsigned_.size(), PackUploadInfo::MinimumSize);
    EXPECT_EQ(unsigned_.left(4).toHex(), QByteArray("d2040000"));
    EXPECT_EQ(unsigned_.mid(PackUploadInfo::AuthOffset, 32), QByteArray(32, '\0'));
    EXPECT_EQ(unsigned_.mid(52, 4).toHex(), QByteArray("02000000"));
    // The length of 4 takes in the literal's ending zero, which belongs to the record: 72 + 4 = 76
    // bytes.
    EXPECT_EQ(unsigned_.mid(72), QByteArray("HMI", 4));

    const QByteArray signed_ = info.encode("secret");
    // HMAC-SHA256("secret", d2040000 | md5 | 02000000 | "HMI"), computed with python3's hmac.
    EXPECT_EQ(signed_.mid(PackUploadInfo::AuthOffset, 32).toHex(),
              QByteArray("4b83918cc51854340f5bf203427b104bcc3ad3e385f790775db8d1ad15417fd0"));
    EXPECT_NE(info.expectedAuthenticator("secret"), info.expectedAuthenticator("other"));
    PackUploadInfo back;
    ASSERT_TRUE(PackUploadInfo::decode(signed_, back));
    EXPECT_EQ(back.size, info.size);
    EXPECT_EQ(back.md5, info.md5);
    EXPECT_EQ(back.attributes, info.attributes);
    EXPECT_EQ(back.name, QByteArray("HMI"));
    EXPECT_TRUE(back.authenticates("secret"));
    EXPECT_FALSE(back.authenticates("other"));
    // encode() does not store the authenticator in the object it is called on, so only the decoded
    // copy can be authenticated.
    EXPECT_FALSE(info.authenticates("secret"));

    // A name without its zero byte reads as empty; a short record is refused.
    ASSERT_TRUE(PackUploadInfo::decode(signed_.left(72) + "HMIX", back));
    // "HMIX" fills the same 4 bytes as "HMI" with its zero, so the record is long enough and only
    // the missing zero empties the name.
    EXPECT_TRUE(back.name.isEmpty());
    EXPECT_FALSE(PackUploadInfo::decode(signed_.left(75), back));
}

// Scrambling is an XOR with a repeated key, so a second pass with the same key and offsets undoes
// the first.
TEST(LinkCodecScrambler, ScramblingTwiceGivesTheDataBackFromAnyOffset)
{
    QByteArray data("0123456789abcdef");
    const QByteArray key(kLinkDefaultScramblerKey);
    auto *p = reinterpret_cast<quint8 *>(data.data());
    linkScramble(p, 5, key, 0);
    // The last argument is the chunk's place in the whole data. With 0 here, byte 9 would be
    // treated as byte 4 and the single pass below could not restore the text.
    linkScramble(p + 5, quint32(data.size() - 5), key, 5); // in two chunks
    EXPECT_EQ(quint8(data.at(0)), quint8('0' ^ key.at(0)));
    EXPECT_EQ(quint8(data.at(9)), quint8('9' ^ key.at(1)));
    linkScramble(p, quint32(data.size()), key, 0);
    EXPECT_EQ(data, QByteArray("0123456789abcdef"));
}

TEST(LinkCodecTexts, CodesHaveTheirTexts)
{
    EXPECT_EQ(Link::resultText(Link::ResultControlDenied), QStringLiteral("Control permission denied"));
    EXPECT_EQ(Link::resultText(Link::ResultFileMismatch), QStringLiteral("CRC mismatch"));
    // A code without a text of its own falls back to the common one.
    EXPECT_EQ(Link::resultText(Link::ResultBadFileName), QStringLiteral("Unknown error"));
    EXPECT_STREQ(Link::controlCommandName(Link::CmdMemory), "clear/download-complete");
    EXPECT_STREQ(Link::controlCommandName(0x99), "unknown");
    EXPECT_STREQ(Link::fileCommandName(Link::FileUploadComplete), "upload-complete");
    // Gives null here, while controlCommandName gives "unknown" for a number it does not know, so
    // a caller must check this result before printing it.
    EXPECT_EQ(Link::fileCommandName(Link::FileDownloadData), nullptr);
}

// Every result code by its number, as the device's status bytes carry it, with its text.
TEST(LinkCodecTexts, EveryResultCodeAndItsText)
{
    // The "Unknown error" entries at the end lie just outside the known ranges or in the gap at
    // 133 and 134, so a text that slips by one code is noticed.
    const std::pair<int, const char *> texts[] = {
        {0, "OK"},
        {1, "Error"},
        {2, "Parameters not defined"},
        {3, "Failed to open connection"},
        {4, "Error during read operation"},
        {5, "CRC check failed"},
        {6, "Error during return process"},
        {7, "PLC types are inconsistent"},
        {8, "PLC types are inconsistent but compatible"},
        {9, "Security error"},
        {10, "Control permission denied"},
        {80, "Axis debug bad payload"},
        {81, "Axis debug bad sample interval"},
        {82, "Axis debug bad channel"},
        {83, "Axis debug control error"},
        {84, "Axis debug rejected error"},
        {128, "The file is empty"},
        {129, "CRC mismatch"},
        {130, "The file has not been modified"},
        {131, "Failed to write to file"},
        {132, "Permission denied to write to file"},
        {135, "Read operation timed out"},
        {136, "Permission denied to read file"},
        {137, "The file is busy"},
        {255, "Undefined error"},
        {11, "Unknown error"},
        {79, "Unknown error"},
        {85, "Unknown error"},
        {133, "Unknown error"},
        {134, "Unknown error"},
        {138, "Unknown error"},
        {-1, "Unknown error"},
    };
    for (const auto &t : texts)
        EXPECT_EQ(Link::resultText(t.first), QLatin1String(t.second)) << t.first;
}

} // namespace
