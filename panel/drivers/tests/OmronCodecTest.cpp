// Omron addresses, FINS memory area commands, FINS/TCP packets, Host Link frames and the read planner.
#include <drivers/common/HexText.h>
#include <drivers/common/TcpSocket.h>
#include <drivers/omron/OmronBatchPlanner.h>
#include <drivers/omron/OmronCodec.h>
#include <drivers/omron/OmronFrame.h>

#include <modbus/tests/ModbusPeers.h>

#include <gtest/gtest.h>

#include <termios.h>

#include <cctype>
#include <cstring>

using namespace hmi::omron;

namespace {

// Upper case, two digits per byte and no separators, so results compare directly with the literals
// in the tables. The buffer needs three characters: two digits and the terminating zero.
std::string hex(const Bytes &bytes)
{
    std::string out;
    char b[4];
    for (uint8_t v : bytes) {
        snprintf(b, sizeof b, "%02X", v);
        out += b;
    }
    return out;
}

// Takes two digits at a time, the first as the high half of the byte: "1A" gives 1 << 4 | 10 =
// 0x1A. The condition i + 1 < size keeps the second index inside the text, so empty text gives no
// bytes and a lone last digit is dropped.
Bytes bytesOf(const std::string &hexText)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hexText.size(); i += 2)
        out.push_back(uint8_t(hmi::hexDigit(uint8_t(hexText[i])) << 4 | hmi::hexDigit(uint8_t(hexText[i + 1]))));
    return out;
}

// The tests that compare whole frames rely on the header's defaults, 80 00 02 and then zeros;
// sid() gives write access to the last of the ten bytes.
FinsHeader headerWithSid(uint8_t sid)
{
    FinsHeader h;
    h.sid() = sid;
    return h;
}

// Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
// returns an Address. A text that does not parse is therefore reported, and the calling test goes
// on with whatever the parser left in a.
Address at(const char *text)
{
    Address a;
    std::string error;
    EXPECT_TRUE(parseAddress(text, a, &error)) << text << ": " << error;
    return a;
}

} // namespace

TEST(OmronCodec, Addresses)
{
    struct Case
    {
        const char *text;
        const char *error; // null: parses
        uint32_t area;
        int isBit;
        unsigned word;
        unsigned bit;
        uint8_t code;
    };
    // The refused rows also fix which message wins. "DM" has a prefix but nothing after it, so the
    // whole form is rejected, while "D.5" and "D 100" get past the prefix and fail on the word
    // index. The 24-digit index must be reported as out of range, not wrap round to a small valid
    // word.
    const Case cases[] = {
        {"D100", nullptr, 0, 0, 100, 0, 0x82},
        {"d100.3", nullptr, 0, 1, 100, 3, 0x02},
        {"CIO65535", nullptr, 1, 0, 65535, 0, 0xB0},
        {"cio0.15", nullptr, 1, 1, 0, 15, 0x30},
        {"W3.4", nullptr, 2, 1, 3, 4, 0x31},
        {"HR0010", nullptr, 3, 0, 10, 0, 0xB2},
        {"A960.4", nullptr, 4, 1, 960, 4, 0x33},
        {"CIO65536", "word index is out of range", 0, 0, 0, 0, 0},
        {"D99999999999999999999999", "word index is out of range", 0, 0, 0, 0, 0},
        {"D100.16", "bit index must be in range 0..15", 0, 0, 0, 0, 0},
        {"D100.", "bit index must be decimal", 0, 0, 0, 0, 0},
        {"D100.1.2", "bit index must be decimal", 0, 0, 0, 0, 0},
        {"D.5", "word index must be decimal", 0, 0, 0, 0, 0},
        {"D 100", "word index must be decimal", 0, 0, 0, 0, 0},
        {"100", "address must contain an area prefix and word index", 0, 0, 0, 0, 0},
        {"DM", "address must contain an area prefix and word index", 0, 0, 0, 0, 0},
        {"X100", "unsupported memory area", 0, 0, 0, 0, 0},
        {"", "address is empty", 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Address a;
        // A leftover text shows that the parser itself empties the error on success; starting with
        // an empty string would prove nothing.
        std::string error = "stale";
        const bool ok = parseAddress(c.text, a, &error);
        if (c.error) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, c.error);
            continue;
        }
        // Stops the test here, since the fields below mean nothing when parsing failed.
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(a.area, c.area);
        EXPECT_EQ(a.isBit, c.isBit);
        EXPECT_EQ(a.word, c.word);
        EXPECT_EQ(a.bit, c.bit);
        EXPECT_EQ(finsAreaCode(a), c.code);
    }
    // The areas in use are numbered 0 to 4, so 5 is the first one without a code. The answer 0
    // stands for "no such area" and differs from all the codes in the table above.
    Address outside;
    outside.area = 5;
    EXPECT_EQ(finsAreaCode(outside), 0);
}

TEST(OmronCodec, MemoryCommandsAndResponses)
{
    // After the ten header bytes ending in SID 05 come the command 0101, area code 82, word 100 as
    // 0064, bit 00 and the count 10 as 000A, with the high byte first.
    const Bytes read = encodeMemoryRead(headerWithSid(0x05), at("D100"), 10);
    EXPECT_EQ(hex(read), "80000200000000000005" "010182006400000A");
    // For a bit address the area code changes to 30 and the byte after the word carries the bit,
    // 15 as 0F; the count 2 then means two bits, not two words.
    EXPECT_EQ(hex(encodeMemoryRead(headerWithSid(1), at("CIO0.15"), 2)), "80000200000000000001" "0101300000" "0F0002");
    // Invalid requests are reported by an empty result, so a caller has to test for that before
    // sending.
    EXPECT_TRUE(encodeMemoryRead(headerWithSid(1), at("D0"), 0).empty());
    // substr(20) skips the ten header bytes, which are twenty hex digits. The count 0001 runs
    // across the two literals: 00 ends the first, 01 begins the second, and the last 01 is the
    // bit's value, which takes a whole byte.
    EXPECT_EQ(hex(encodeMemoryWriteBits(headerWithSid(9), at("W3.4"), {true})).substr(20), "01023100030400" "0101");
    EXPECT_EQ(hex(encodeMemoryWriteWords(headerWithSid(9), at("D10"), {0x1234, 0x5678})).substr(20),
              "010282000A000002" "12345678");
    // The kind of address must fit the kind of write: words to a bit address, bits to a word
    // address and an empty list of values are all refused with an empty result.
    EXPECT_TRUE(encodeMemoryWriteWords(headerWithSid(1), at("D1.2"), {1}).empty());
    EXPECT_TRUE(encodeMemoryWriteBits(headerWithSid(1), at("D1"), {true}).empty());
    EXPECT_TRUE(encodeMemoryWriteWords(headerWithSid(1), at("D1"), {}).empty());

    struct Case
    {
        const char *name;
        std::string frame;
        // For both sid and command, -1 switches the comparison off, as the row "checks skipped"
        // shows: a reply to 0102 is then accepted.
        int sid;
        int command;
        const char *error; // "" ok
        std::string data;
    };
    // Ten header bytes of a reply, ending in SID 05. With two bytes of command and two of end code
    // after them, the shortest complete reply has 14 bytes.
    const std::string head = "C0000200000000000005";
    const Case cases[] = {
        {"14 bytes, end code 0", head + "01010000", 5, 0x0101, "", ""},
        {"data", head + "010100001234", 5, 0x0101, "", "1234"},
        {"end code 0x0040", head + "01010040", 5, 0x0101, "FINS end code indicates PLC error", ""},
        {"other sid", head + "01010000", 6, 0x0101, "FINS SID does not match request", ""},
        {"other command", head + "01020000", 5, 0x0101, "FINS response command does not match request", ""},
        {"checks skipped", head + "01020000", -1, -1, "", ""},
        {"short", head + "010100", 5, 0x0101, "FINS response is shorter than 14 bytes", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FinsResponse r = decodeFinsResponse(bytesOf(c.frame), c.sid, c.command);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.ok, std::string(c.error).empty());
        EXPECT_EQ(hex(r.data), c.data);
        // 28 hex digits are the 14 bytes of a complete reply. From that length on the SID is
        // filled in even when the reply is refused, so the row "other sid" still reports 5; only
        // the short frame is left out.
        if (c.frame.size() >= 28) {
            EXPECT_EQ(r.sid, 5);
        }
    }
    // A refusal by the PLC keeps the end code and command, so the caller can report the cause and
    // not just the general error text.
    const FinsResponse refused = decodeFinsResponse(bytesOf(head + "01010040"), 5, 0x0101);
    EXPECT_EQ(refused.endCode, 0x0040);
    EXPECT_EQ(refused.command, 0x0101);
}

TEST(OmronCodec, FinsTcpPackets)
{
    // 18 bytes are a FINS header, a command and six bytes of parameters, the size of a memory
    // read. The length field counts the eight bytes of command and error code that follow it as
    // well: 18 + 8 = 26 = 0x1A, while the whole packet is 16 + 18 = 34 bytes.
    const Bytes frame(18, 0xAB);
    const Bytes packet = encodeFinsTcpPacket(FinsTcpFrame, frame, 0);
    ASSERT_EQ(packet.size(), 34u);
    EXPECT_EQ(hex(Bytes(packet.begin(), packet.begin() + 16)), "46494E530000001A0000000200000000");
    // The four payload bytes hold the client node, here 0; the length is 8 + 4 = 0x0C.
    EXPECT_EQ(hex(encodeFinsTcpNodeAddressRequest(0)), "46494E530000000C000000000000000000000000");

    struct Case
    {
        const char *name;
        std::string packet;
        const char *error;
        uint32_t command;
        std::string payload;
    };
    // The length must match the bytes present exactly: 9 with no payload is refused, since 8
    // already covers command and error code. An error code in the header is the one refusal here
    // that still hands over command and payload; the others leave command at 0 and the payload
    // empty.
    const Case cases[] = {
        {"node address request", "46494E530000000C000000000000000000000000", "", 0, "00000000"},
        {"node address reply", "46494E53000000100000000100000000000000010000000A", "", 1, "000000010000000A"},
        {"empty frame", "46494E53000000080000000200000000", "", 2, ""},
        {"error notification", "46494E53000000080000000300000000", "", 3, ""},
        {"command 4", "46494E53000000080000000400000000", "FINS/TCP command is unsupported", 0, ""},
        {"length one above", "46494E53000000090000000200000000", "FINS/TCP length is invalid", 0, ""},
        {"command 6", "46494E53000000080000000600000000", "FINS/TCP command is unsupported", 0, ""},
        {"header error", "46494E530000000A0000000200000001BEEF", "FINS/TCP header reports an error", 2, "BEEF"},
        {"magic", "46494E54000000080000000200000000", "FINS/TCP magic is invalid", 0, ""},
        {"short", "46494E530000000800000002000000", "FINS/TCP packet is shorter than 16 bytes", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FinsTcpPacket p = decodeFinsTcpPacket(bytesOf(c.packet));
        EXPECT_EQ(p.error, c.error);
        EXPECT_EQ(p.ok, std::string(c.error).empty());
        EXPECT_EQ(p.command, c.command);
        EXPECT_EQ(hex(p.payload), c.payload);
    }
    EXPECT_EQ(decodeFinsTcpPacket(bytesOf("46494E530000000A0000000200000001BEEF")).errorCode, 1u);
}

// The reading procedure refuses a bad length from the 16 header bytes alone, before any payload.
TEST(OmronCodec, FinsTcpReadingRefusesBadLengths)
{
    // 7 is less than the eight bytes the length has to cover, and 0x00010001 is 65537, which would
    // call for a payload of 65529 bytes.
    for (const char *length : {"00000007", "00010001"}) {
        SCOPED_TRACE(length);
        // Only the 16 header bytes are sent. A reader that took the large length at its word would
        // wait for data that never comes and end with another error than the one expected below.
        const QByteArray reply = QByteArray::fromHex(QByteArray("46494E53") + length + "0000000200000000");
        ScriptedTcpPeer peer([&](const QByteArray &) { return reply; });
        ASSERT_GT(peer.port, 0);
        hmi::TcpSocket socket;
        std::string error;
        ASSERT_TRUE(socket.connectTo("127.0.0.1", uint16_t(peer.port), 1000, &error)) << error;
        // The content does not matter: the peer gives the same reply whatever it receives, and
        // this byte is there to prompt it.
        const unsigned char ping = 0;
        ASSERT_TRUE(socket.sendAll(&ping, 1, &error));
        FinsTcpPacket packet;
        EXPECT_FALSE(readFinsTcpPacket(socket, packet, &error));
        EXPECT_EQ(error, "invalid FINS/TCP packet length");
    }
}

TEST(OmronCodec, HostLinkFrames)
{
    // The FCS is the XOR of all characters, the "@" included: 40 ^ 30 ^ 30 ^ 46 ^ 41 ^ 30 = 77 in
    // hex. With no characters it stays 0.
    EXPECT_EQ(hostLinkFcs("@00FA0"), 0x77);
    EXPECT_EQ(hostLinkFcs(""), 0);
    FinsHeader h;
    h.sid() = 0x01;
    const Bytes fins = encodeMemoryRead(h, at("D100"), 10);
    // Only four of the ten header bytes travel in the text: 80, 00, 00 and the SID 01. The command
    // and its parameters follow unchanged.
    const std::string body = "@00FA0" "800000010101820064" "00000A";
    char fcs[3];
    snprintf(fcs, sizeof fcs, "%02X", hostLinkFcs(body));
    EXPECT_EQ(encodeHostLinkFinsRequest(0, 0, fins), body + fcs + "*\r");
    // Unit 100 does not fit two decimal digits, wait 16 does not fit one hex digit, and 11 bytes
    // are one short of a FINS header with its command. Each gives an empty text.
    EXPECT_EQ(encodeHostLinkFinsRequest(100, 0, fins), "");
    EXPECT_EQ(encodeHostLinkFinsRequest(0, 16, fins), "");
    EXPECT_EQ(encodeHostLinkFinsRequest(0, 0, Bytes(11, 0)), "");
    EXPECT_EQ(encodeHostLinkFinsRequest(7, 5, fins).substr(0, 6), "@07FA5");

    // Adds a correct FCS and the ending to any text, so that a row with a fault elsewhere fails
    // for that fault and not for its checksum.
    auto reply = [](const std::string &inner, bool lower = false) {
        char f[3];
        snprintf(f, sizeof f, lower ? "%02x" : "%02X", hostLinkFcs(inner));
        return inner + f + "*\r";
    };
    struct Case
    {
        const char *name;
        std::string text;
        int unit;
        const char *error;
        std::string data;
    };
    // The bodies carry SID 01 and command 0101, which the call below expects. The last two rows
    // are written out in full because reply() would correct them: the right FCS of that text is
    // 37, so G1 is not hex and 0F is hex but wrong. In "noise first" the FCS is right, and only
    // the characters before the "@" cause the refusal.
    const Case cases[] = {
        {"empty reply", reply("@02FA00" "C00000010101" "0000"), 2, "", ""},
        {"data, lower-case FCS", reply("@02FA00" "C00000010101" "0000" "00ff", true), 2, "", "00FF"},
        {"any unit", reply("@03FA00" "C00000010101" "0000"), -1, "", ""},
        {"other unit", reply("@03FA00" "C00000010101" "0000"), 2, "HostLink unit does not match request", ""},
        {"end code", reply("@02FA00" "C00000010101" "0040"), 2, "FINS end code indicates PLC error", ""},
        {"response code", reply("@02FA01" "C00000010101" "0000"), 2, "HostLink response code indicates an error", ""},
        {"not FA", reply("@02RD00" "C00000010101" "0000"), 2, "HostLink response command is not FA", ""},
        {"odd body", reply("@02FA00" "C00000010101" "00000"), 2, "HostLink FINS response payload length is invalid", ""},
        {"not hex", reply("@02FA00" "C00000010101" "00zz"), 2, "HostLink FINS response payload is not hexadecimal", ""},
        {"noise first", "xx" + reply("@02FA00" "C00000010101" "0000"), 2, "HostLink frame delimiters are invalid", ""},
        {"unit digits", reply("@0xFA00" "C00000010101" "0000"), 2, "HostLink unit number is invalid", ""},
        {"FCS digits", "@02FA00C000000101010000G1*\r", 2, "HostLink FCS is not hexadecimal", ""},
        {"FCS value", "@02FA00C0000001010100000F*\r", 2, "HostLink FCS mismatch", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FinsResponse r = decodeHostLinkFinsResponse(c.text, c.unit, 1, 0x0101);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(hex(r.data), c.data);
    }
    // Seventeen body characters are too few for a FINS reply.
    EXPECT_EQ(decodeHostLinkFinsResponse(reply("@02FA00C00000010101000"), 2, 1, 0x0101).error,
              "HostLink FINS response payload length is invalid");
}

// Every area under each of its prefixes, in both access kinds: the area code the read and the write carry.
TEST(OmronCodec, EveryAreaCodeOfEveryAccess)
{
    struct Row
    {
        uint32_t area;
        const char *prefixes[2];
        uint8_t wordCode;
        uint8_t bitCode;
    };
    // In each row the bit code is the word code without its top bit, for example 0xB1 and 0x31.
    const Row rows[] = {
        {0, {"D", "DM"}, 0x82, 0x02},  {1, {"C", "CIO"}, 0xB0, 0x30}, {2, {"W", "WR"}, 0xB1, 0x31},
        {3, {"H", "HR"}, 0xB2, 0x32}, {4, {"A", "AR"}, 0xB3, 0x33},
    };
    const FinsHeader header = headerWithSid(1);
    for (const Row &row : rows) {
        for (const char *prefix : row.prefixes) {
            std::string lower = prefix;
            for (char &c : lower)
                c = char(std::tolower(uint8_t(c)));
            // Each prefix is tried as a word in upper case and as a bit in lower case, such as
            // "CIO300" and "cio300.7", so both spellings are covered without doubling the table.
            for (const std::string &text : {std::string(prefix) + "300", lower + "300.7"}) {
                SCOPED_TRACE(text);
                const bool isBit = text.find('.') != std::string::npos;
                const uint8_t code = isBit ? row.bitCode : row.wordCode;
                Address a;
                std::string error;
                ASSERT_TRUE(parseAddress(text, a, &error)) << error;
                EXPECT_EQ(a.area, row.area);
                EXPECT_EQ(a.isBit, int(isBit));
                EXPECT_EQ(finsAreaCode(a), code);
                // Area code, word 300 (0x012C), the bit, two items.
                const Bytes read = encodeMemoryRead(header, a, 2);
                EXPECT_EQ(hex(Bytes(read.begin() + 10, read.end())),
                          hex({0x01, 0x01, code, 0x01, 0x2C, uint8_t(isBit ? 7 : 0), 0x00, 0x02}));
                // The access kind has to choose the encoder, because the wrong one returns an
                // empty result.
                const Bytes write = isBit ? encodeMemoryWriteBits(header, a, {true}) : encodeMemoryWriteWords(header, a, {1});
                // Guards the indexes below: bytes 10 and 11 are the command, byte 12 is the area
                // code.
                ASSERT_GT(write.size(), 12u);
                EXPECT_EQ(write[11], 0x02);
                EXPECT_EQ(write[12], code);
            }
        }
    }
}

// Which bytes of the FINS header travel in a Host Link text and where the reply's fields come from.
TEST(OmronCodec, HostLinkFieldsOfRequestAndReply)
{
    FinsHeader h;
    // Gives every header byte its own value, 0x10 to 0x19, so a byte taken from the wrong place
    // shows up in the text; with the default header most of them would be zero and look alike.
    for (uint8_t i = 0; i < 10; ++i)
        h.bytes[i] = uint8_t(0x10 + i);
    const std::string text = encodeHostLinkFinsRequest(42, 0xB, encodeMemoryRead(h, at("D100"), 10));
    struct Field
    {
        size_t offset;
        const char *characters;
    };
    // start, unit, header code, response wait, ICF (byte 0), DA2 (byte 5), SA2 (byte 8), SID (byte 9),
    // then the command from byte 10 on, FCS, end.
    const Field fields[] = {{0, "@"},         {1, "42"},  {3, "FA"},  {5, "B"}, {6, "10"}, {8, "15"}, {10, "18"},
                            {12, "19"},      {14, "0101820064" "00000A"}, {32, "*\r"}};
    // 14 characters up to the SID, 16 for the command and its parameters, two for the FCS and two
    // for the ending.
    ASSERT_EQ(text.size(), 34u);
    for (const Field &f : fields)
        EXPECT_EQ(text.substr(f.offset, std::strlen(f.characters)), f.characters) << f.offset;
    char fcs[3];
    // The FCS covers the first 30 characters, from the "@" up to the FCS itself.
    snprintf(fcs, sizeof fcs, "%02X", hostLinkFcs(text.substr(0, 30)));
    EXPECT_EQ(text.substr(30, 2), fcs);

    // Reply body: response code, ICF, DA2, SA2, SID, command, end code, data.
    const std::string inner = "@42FA" "00" "C0" "15" "18" "19" "0102" "0000" "BEEF";
    snprintf(fcs, sizeof fcs, "%02X", hostLinkFcs(inner));
    const FinsResponse r = decodeHostLinkFinsResponse(inner + fcs + "*\r", 42, 0x19, 0x0102);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.sid, 0x19);
    EXPECT_EQ(r.command, 0x0102);
    EXPECT_EQ(r.endCode, 0);
    EXPECT_EQ(hex(r.data), "BEEF");
    // This lower layer splits the text without reading the FINS part: the body is what lies
    // between "FA" and the FCS, still as hex characters and with the response code in front.
    const HostLinkFrame frame = decodeHostLinkFrame(inner + fcs + "*\r");
    EXPECT_EQ(frame.unit, 42);
    EXPECT_EQ(frame.command, "FA");
    EXPECT_EQ(frame.body, "00C0151819010200" "00BEEF");
}

TEST(OmronPlanner, Runs)
{
    // The width is in items of the address's own kind: words for "D100", bits for "CIO0.15".
    auto point = [](const char *tag, const char *address, uint16_t width = 1) {
        return BatchPoint{tag, at(address), width};
    };
    struct Plan
    {
        unsigned word;
        unsigned bit;
        unsigned count;
        std::vector<std::string> tags;
    };
    struct Case
    {
        const char *name;
        std::vector<BatchPoint> points;
        unsigned short maxCount;
        unsigned short gap;
        std::vector<Plan> plans;
    };
    // Words D0 to D999 without a hole. A limit of 498 cuts them into 498 + 498 + 4, so the reads
    // start at 0, 498 and 996.
    std::vector<BatchPoint> longRun;
    for (int w = 0; w < 1000; ++w)
        longRun.push_back(BatchPoint{"T" + std::to_string(w), at(("D" + std::to_string(w)).c_str()), 1});
    // The gap is the number of unwanted items a read may carry along: with 1, D100 and D102 become
    // one read of three words including D101. Bits count on across words, so CIO0.15 and CIO1.0
    // are neighbours. A point wider than the limit appears in several plans under the same tag.
    // Points of width 0 or reaching past word 65535, as D65535 with two words does, are left out,
    // and a limit of 0 gives no plans at all.
    const Case cases[] = {
        {"touching words", {point("A", "D100"), point("B", "D101", 2), point("C", "D103")}, 498, 0,
         {{100, 0, 4, {"A", "B", "C"}}}},
        {"gap 0", {point("A", "D100"), point("B", "D102")}, 498, 0, {{100, 0, 1, {"A"}}, {102, 0, 1, {"B"}}}},
        {"gap 1", {point("A", "D100"), point("B", "D102")}, 498, 1, {{100, 0, 3, {"A", "B"}}}},
        {"bits across a word", {point("A", "CIO0.15"), point("B", "CIO1.0")}, 498, 0, {{0, 15, 2, {"A", "B"}}}},
        {"word and bit of one word", {point("A", "D5"), point("B", "D5.3")}, 498, 0,
         {{5, 0, 1, {"A"}}, {5, 3, 1, {"B"}}}},
        {"areas apart", {point("A", "D5"), point("B", "W5")}, 498, 0, {{5, 0, 1, {"A"}}, {5, 0, 1, {"B"}}}},
        {"cut at 498", longRun, 498, 0, {{0, 0, 498, {}}, {498, 0, 498, {}}, {996, 0, 4, {}}}},
        // A two-word point across the cut moves the cut to its start, so it is read whole.
        {"two words at an odd distance", {point("A", "D0", 3), point("B", "D3", 2), point("C", "D5")}, 4, 0,
         {{0, 0, 3, {"A"}}, {3, 0, 3, {"B", "C"}}}},
        {"wider than a read", {point("A", "D0", 4)}, 3, 0, {{0, 0, 3, {"A"}}, {3, 0, 1, {"A"}}}},
        {"left out", {point("A", "D7", 0), point("B", "D65535", 2)}, 498, 0, {}},
        {"same address twice", {point("A", "D1"), point("B", "D1")}, 498, 0, {{1, 0, 1, {"A", "B"}}}},
        {"largest count 0", {point("A", "D1")}, 0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<BatchPlan> plans = planBatches(c.points, c.maxCount, c.gap);
        // Must stop the case on a mismatch, because the loop indexes the expected plans by the
        // same i.
        ASSERT_EQ(plans.size(), c.plans.size());
        for (size_t i = 0; i < plans.size(); ++i) {
            EXPECT_EQ(plans[i].address.word, c.plans[i].word);
            EXPECT_EQ(plans[i].address.bit, c.plans[i].bit);
            EXPECT_EQ(plans[i].count, c.plans[i].count);
            // An empty list of tags means that they are not compared, which spares the long run a
            // thousand names.
            if (c.plans[i].tags.empty())
                continue;
            std::vector<std::string> tags;
            for (const BatchPoint &p : plans[i].points)
                tags.push_back(p.tagId);
            EXPECT_EQ(tags, c.plans[i].tags);
        }
    }
}

TEST(OmronHostLink, LineSettings)
{
    struct Case
    {
        const char *name;
        int station;
        const char *parity;
        const char *options;
        const char *error;
        char parityLetter;
    };
    // A missing parity and an empty one both mean even, and "None" is accepted with a capital. The
    // station must lie in 0..99 and responseWait in one hex digit, so 16 is refused.
    const Case cases[] = {
        {"station -1", -1, nullptr, nullptr, "HostLink unit must be in range 0..99", 0},
        {"station 100", 100, nullptr, nullptr, "HostLink unit must be in range 0..99", 0},
        {"station 99, defaults", 99, nullptr, nullptr, "", 'E'},
        {"odd", 0, "odd", nullptr, "", 'O'},
        {"none", 0, "None", nullptr, "", 'N'},
        {"empty parity", 0, "", nullptr, "", 'E'},
        {"wait 16", 0, nullptr, R"({"responseWait": 16})", "HostLink serial port/responseWait is invalid", 0},
        {"wait 5", 0, nullptr, R"({"responseWait": 5})", "", 'E'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroes all fields, so the settings a row does not name are really absent: pointers are
        // null and numbers 0.
        HmiDriverConfig cfg{};
        cfg.serialPort = "/dev/ttyS9";
        cfg.station = c.station;
        cfg.parity = c.parity;
        cfg.driverOptions = c.options;
        HostLinkLine line;
        std::string error;
        // The return value and the error text must agree: success exactly when the text is empty.
        EXPECT_EQ(hostLinkLine(cfg, line, &error), std::string(c.error).empty());
        EXPECT_EQ(error, c.error);
        // A refused configuration has no line settings worth comparing.
        if (!error.empty())
            continue;
        EXPECT_EQ(line.settings.parity, c.parityLetter);
        EXPECT_EQ(line.unit, c.station);
    }
    // No serial settings: 9600 baud, 7 data bits, even parity, 2 stop bits on the line itself.
    HmiDriverConfig cfg{};
    cfg.serialPort = "/dev/ttyS9";
    HostLinkLine line;
    std::string error;
    ASSERT_TRUE(hostLinkLine(cfg, line, &error));
    termios t{};
    ASSERT_TRUE(hmi::SerialPort::configureLine(line.settings, &t));
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    // CSIZE is a mask of several bits, so the character size has to be cut out and compared as a
    // whole.
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS7));
    // Even parity is PARENB set with PARODD clear; testing PARENB alone would let odd parity pass.
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD), tcflag_t(PARENB));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    // The port name has no default. A missing one is refused with the same text as a bad
    // responseWait.
    cfg.serialPort = nullptr;
    EXPECT_FALSE(hostLinkLine(cfg, line, &error));
    EXPECT_EQ(error, "HostLink serial port/responseWait is invalid");
}
