/*
 * Pins the MELSEC encoders and decoders to exact bytes and exact error texts, and checks the
 * option readers and the UDP socket that sit beside them. Frames are written as spaced hex or
 * plain text and turned into Bytes by small helpers, then compared whole with what an encoder
 * returns or handed to a decoder. An address text is parsed first, and the resulting DeviceAddress
 * feeds the encoders. The MC and A1E encoders report bad arguments by throwing, while the parsers
 * and decoders return false and fill an error string, so each style has its own way of being
 * checked. The socket test runs against a real loopback peer.
 */
#include <drivers/common/DriverOptions.h>
#include <drivers/common/UdpSocket.h>
#include <drivers/melsec/MelsecCodec.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>

using namespace hmi::melsec;

namespace {

// Spaces are dropped before the digits are paired, so "50 00" and "5000" give the same two bytes.
// The digits must come in pairs: the loop stops at i + 1, which leaves a single last digit out of
// the result.
Bytes hex(const char *text)
{
    Bytes out;
    std::string digits;
    for (const char *p = text; *p; ++p)
        if (*p != ' ')
            digits += *p;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// The terminating zero is not copied, so the result can be compared whole with an ASCII frame.
Bytes text(const char *s)
{
    return Bytes(s, s + std::strlen(s));
}

// Parses with the MC rules, where X and Y numbers are hexadecimal. EXPECT does not stop the test,
// so after a failed parse the caller goes on with whatever the address then holds, and the message
// printed here explains the failures that follow.
DeviceAddress parsed(const char *address)
{
    DeviceAddress a;
    std::string error;
    EXPECT_TRUE(parseAddress(address, a, &error)) << address << ": " << error;
    return a;
}

// Returns the exception's text so that a refusal can be compared as a string. A call that does not
// throw yields "nothing thrown", which shows up as a plain mismatch; an exception of another type
// is not caught here and fails the whole test.
std::string thrown(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::invalid_argument &e) {
        return e.what();
    }
    return "nothing thrown";
}

} // namespace

TEST(MelsecCodec, Addresses)
{
    struct Case
    {
        const char *text;
        // Picks the parser: true for parseFxAddress, false for parseAddress.
        bool fx;
        const char *device; // null: fails
        uint32_t number;
        // The bit after the dot in a word address, -1 when the address has none. D200.3 gives 3.
        int bit;
        const char *error;
    };
    // The X rows show the two radices side by side: X1F is 1 * 16 + 15 = 31 for MC but no octal
    // number for FX, and FX X17 is 1 * 8 + 7 = 15 while X18 is refused. D16777215 is 0xFFFFFF, the
    // largest number three bytes can hold, so the next one up must fail.
    const Case cases[] = {
        {" d100 ", false, "D", 100, -1, nullptr},
        {"zr10", false, "ZR", 10, -1, nullptr},
        {"Z10", false, "Z", 10, -1, nullptr},
        {"X1F", false, "X", 31, -1, nullptr},
        {"X1F", true, nullptr, 0, 0, "invalid or out-of-range device number"},
        {"X17", true, "X", 15, -1, nullptr},
        {"X18", true, nullptr, 0, 0, "invalid or out-of-range device number"},
        {"D200.3", false, "D", 200, 3, nullptr},
        {"M10.1", false, nullptr, 0, 0, "bit suffix is only valid for word devices"},
        {"D10.16", false, nullptr, 0, 0, "word bit index must be 0..15"},
        {"D10.", false, nullptr, 0, 0, "word bit index must be 0..15"},
        {"D2.308.3..D2-0999999999999", false, nullptr, 0, 0, "word bit index must be 0..15"},
        {"D16777215", false, "D", 16777215, -1, nullptr},
        {"D16777216", false, nullptr, 0, 0, "invalid or out-of-range device number"},
        {"D1F", false, nullptr, 0, 0, "invalid or out-of-range device number"},
        {"D", false, nullptr, 0, 0, "invalid or out-of-range device number"},
        {"Q5", false, nullptr, 0, 0, "unsupported device"},
        {"", false, nullptr, 0, 0, "empty address"},
        {"   ", true, nullptr, 0, 0, "empty address"},
        {"sw1A", false, "SW", 26, -1, nullptr},
        {"R0", true, "R", 0, -1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        DeviceAddress a;
        // Both presets are markers. The 4242 must survive a refusal, which proves that a failed
        // parse does not touch the number, and "old" must be gone after a success, which proves
        // that the error text is cleared.
        a.number = 4242;
        std::string error = "old";
        const bool ok = c.fx ? parseFxAddress(c.text, a, &error) : parseAddress(c.text, a, &error);
        EXPECT_EQ(ok, c.device != nullptr);
        if (c.device) {
            EXPECT_EQ(a.device, c.device);
            EXPECT_EQ(a.number, c.number);
            EXPECT_EQ(a.bit, c.bit);
            EXPECT_TRUE(error.empty());
        } else {
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(a.number, 4242u); // left as it was
        }
    }
    // The parser also fills in the kind and the binary code, which the encoders rely on to choose
    // the subcommand and to fill the device byte.
    EXPECT_EQ(parsed("X0").kind, DeviceKind::Bit);
    EXPECT_EQ(parsed("X0").code, 0x9C);
    EXPECT_EQ(parsed("ZR0").code, 0xB0);
}

TEST(MelsecCodec, BinaryFrames)
{
    const Mc3eRoute route;
    // The length field 0C 00 counts what follows it: timer 2, command 2, subcommand 2, number 3,
    // device code 1 and point count 2 make 12. Numbers go low byte first, so D100 is 64 00 00 and
    // ten points are 0A 00.
    EXPECT_EQ(encodeBatchRead(route, parsed("D100"), 10), hex("50 00 00 FF FF 03 00 0C 00 10 00 01 04 00 00 64 00 00 A8 0A 00"));
    // Bits travel two to a byte with the first in the high nibble, so 1, 0, 1 becomes 10 10 and
    // the unused last nibble stays zero. The two data bytes raise the length from 12 to 14, 0E.
    const Bytes bits = encodeBatchWriteBits(route, parsed("M0"), {1, 0, 1});
    EXPECT_EQ(bits, hex("50 00 00 FF FF 03 00 0E 00 10 00 01 14 01 00 00 00 00 90 03 00 10 10"));
    // Each word goes low byte first, 0x1234 as 34 12, and two words add four bytes to the length:
    // 12 + 4 = 16, 10 hex.
    EXPECT_EQ(encodeBatchWriteWords(route, parsed("D10"), {0x1234, 0xFFFF}),
              hex("50 00 00 FF FF 03 00 10 00 10 00 01 14 00 00 0A 00 00 A8 02 00 34 12 FF FF"));
    // Going from 3E to 4E swaps the subheader and inserts four bytes: the serial 0x0102 as 02 01
    // and two zero bytes. From the route on the frame is unchanged, and so is the length 0C,
    // because it counts only what stands behind it.
    EXPECT_EQ(encode4eRequest(encodeBatchRead(route, parsed("D100"), 10), 0x0102),
              hex("54 00 02 01 00 00 00 FF FF 03 00 0C 00 10 00 01 04 00 00 64 00 00 A8 0A 00"));

    EXPECT_EQ(thrown([&] { encodeBatchRead(route, parsed("D0"), 0); }), "MC device range or point count is invalid");
    // One value lies within the count range, so what is refused here is the word device D0. The
    // device kind and the count share one message, as they do for the word write to M0 below.
    EXPECT_EQ(thrown([&] { encodeBatchWriteBits(route, parsed("D0"), {1}); }), "bit write requires 1..65535 bit values");
    EXPECT_EQ(thrown([&] { encodeBatchWriteBits(route, parsed("M0"), {2}); }), "MC bit values must be zero or one");
    EXPECT_EQ(thrown([&] { encodeBatchWriteWords(route, parsed("M0"), {1}); }), "word write exceeds the 3E length field");
    // The frame begins with D0, the subheader of a reply, where a 3E request begins with 50.
    EXPECT_EQ(thrown([&] { encode4eRequest(hex("D0 00 00 00 00 00 00 00 00"), 1); }),
              "4E conversion requires a 3E binary request");

    // A refusal: code 0xC051, no payload; its words fail with the code's name.
    Mc3eResponse r;
    std::string error;
    // Decoding the frame succeeds although the PLC refused the request: the return value speaks of
    // the frame's form, and the outcome is left in completionCode for the caller to look at.
    ASSERT_TRUE(decodeResponse(hex("D0 00 00 FF FF 03 00 02 00 51 C0"), r, &error)) << error;
    EXPECT_EQ(r.completionCode, 0xC051);
    EXPECT_TRUE(r.payload.empty());
    std::vector<uint16_t> words;
    // Zero points would agree with the empty payload, so the completion code is the one thing that
    // can make this call fail.
    EXPECT_FALSE(decodeWords(r, 0, words, &error));
    EXPECT_EQ(error, "MC completion code 0xC051 (point count error)");

    // The length 06 covers the two bytes of the completion code and four of payload, which hold
    // two words, low byte first.
    ASSERT_TRUE(decodeResponse(hex("D0 00 00 FF FF 03 00 06 00 00 00 34 12 CD AB"), r, &error));
    ASSERT_TRUE(decodeWords(r, 2, words, &error));
    EXPECT_EQ(words, (std::vector<uint16_t>{0x1234, 0xABCD}));
    // Three points need six payload bytes and the reply holds four.
    EXPECT_FALSE(decodeWords(r, 3, words, &error));
    EXPECT_EQ(error, "MC word payload length does not match requested points");

    struct Bad
    {
        const char *bytes;
        const char *error;
    };
    // The third row declares 3 bytes and carries 2. In the last row the declared length 1 does
    // agree with the single byte that follows, but a completion code needs two, so the frame is
    // refused as too short.
    const Bad bad[] = {
        {"D0 00 00 FF FF 03 00 02", "MC 3E response is shorter than 11 bytes"},
        {"D4 00 00 FF FF 03 00 02 00 00 00", "unexpected MC 3E response subheader"},
        {"D0 00 00 FF FF 03 00 03 00 00 00", "MC 3E response length field does not match frame"},
        {"D0 00 00 FF FF 03 00 01 00 00", "MC 3E response is shorter than 11 bytes"},
    };
    for (const Bad &b : bad) {
        EXPECT_FALSE(decodeResponse(hex(b.bytes), r, &error));
        EXPECT_EQ(error, b.error) << b.bytes;
    }

    // 4E: the serial must match, the reserved bytes be zero.
    const Bytes reply4e = hex("D4 00 07 00 00 00 00 FF FF 03 00 04 00 00 00 10 01");
    ASSERT_TRUE(decode4eResponse(reply4e, 7, r, &error)) << error;
    std::vector<uint8_t> bitValues;
    // Three points fill one and a half bytes. The nibbles of 10 01 are 1, 0, 0, 1; the fourth is
    // padding and is ignored even though it is set.
    ASSERT_TRUE(decodeBits(r, 3, bitValues, &error)) << error;
    EXPECT_EQ(bitValues, (std::vector<uint8_t>{1, 0, 0}));
    EXPECT_FALSE(decode4eResponse(reply4e, 8, r, &error));
    EXPECT_EQ(error, "MC 4E response serial does not match request");
    // The same reply with 01 in the first reserved byte. The serial is still 7 and matches, so the
    // reserved check alone decides.
    EXPECT_FALSE(decode4eResponse(hex("D4 00 07 00 01 00 00 FF FF 03 00 04 00 00 00 10 01"), 7, r, &error));
    EXPECT_EQ(error, "MC 4E response reserved field is nonzero");

    // The high nibble 1 is a valid bit and the low nibble 2 is not. The list must end up empty, so
    // a caller cannot use the points decoded before the bad one.
    r.payload = {0x12};
    EXPECT_FALSE(decodeBits(r, 2, bitValues, &error));
    EXPECT_EQ(error, "MC bit payload contains a non-binary nibble");
    EXPECT_TRUE(bitValues.empty());
    EXPECT_STREQ(completionCodeName(0xC059), "unsupported command");
    EXPECT_STREQ(completionCodeName(0x1234), "unknown completion code");
}

TEST(MelsecCodec, AsciiFrames)
{
    const Mc3eRoute route;
    // In ASCII the length counts characters, not bytes of data: timer 4, command 4, subcommand 4,
    // device 8 and count 4 make 24, written 0018. Fields go high digit first, the reverse of the
    // binary frame.
    EXPECT_EQ(encodeAsciiBatchRead(route, parsed("D100"), 2), text("500000FF03FF000018001004010000D*0001000002"));
    const Bytes x = encodeAsciiBatchRead(route, parsed("X1A"), 16);
    // The device field starts at character 30, after 18 characters of subheader, route and length
    // and 12 of timer, command and subcommand. It takes two characters for the name and six for
    // the number, in hexadecimal for X.
    EXPECT_EQ(std::string(x.begin() + 30, x.begin() + 38), "X*00001A");
    // A two-letter name fills its part of the field, so there is no '*' to pad it.
    const Bytes zr = encodeAsciiBatchRead(route, parsed("ZR123"), 1);
    EXPECT_EQ(std::string(zr.begin() + 30, zr.begin() + 38), "ZR000123");
    // A word adds four characters, 24 + 4 = 28 or 1C. A bit adds just one, so the two bits below
    // give 26 or 1A, without the nibble padding of the binary frame.
    EXPECT_EQ(encodeAsciiBatchWriteWords(route, parsed("D10"), {0xABCD}),
              text("500000FF03FF00001C001014010000D*0000100001ABCD"));
    EXPECT_EQ(encodeAsciiBatchWriteBits(route, parsed("M3"), {1, 0}),
              text("500000FF03FF00001A001014010001M*000003000210"));
    // D1000000 is below the 24-bit limit and parses, but its seven decimal digits do not fit the
    // six of the ASCII field. The limit therefore belongs to this encoder and not to the parser.
    EXPECT_EQ(thrown([&] { encodeAsciiBatchWriteWords(route, parsed("D1000000"), {1}); }),
              "MC ASCII device number exceeds its six-character field");
    EXPECT_EQ(thrown([&] { encodeAsciiBatchWriteBits(route, parsed("M0"), {3}); }),
              "MC ASCII bit values must be zero or one");
    EXPECT_EQ(thrown([&] { encodeAsciiBatchRead(route, parsed("D0"), 0); }), "invalid MC ASCII device or point count");

    McAsciiResponse r;
    std::string error;
    // Lower-case digits are accepted in the length and in the data. The length 000c is 12: four
    // characters of completion code and eight for two words.
    ASSERT_TRUE(decodeAsciiResponse(text("D00000FF03FF00000c00001234abcd"), r, &error)) << error;
    std::vector<uint16_t> words;
    ASSERT_TRUE(decodeAsciiWords(r, 2, words, &error)) << error;
    EXPECT_EQ(words, (std::vector<uint16_t>{0x1234, 0xABCD}));
    // The length field says 3 while six characters follow it.
    EXPECT_FALSE(decodeAsciiResponse(text("D00000FF03FF000003000000"), r, &error));
    EXPECT_EQ(error, "MC ASCII response length field does not match frame");
    EXPECT_FALSE(decodeAsciiResponse(text("D00000FF03FF00000400G0"), r, &error));
    EXPECT_EQ(error, "MC ASCII completion code is not hexadecimal");

    // From here the response is filled by hand, which reaches the payload checks without building
    // a frame around each payload. "0102" has the right length for four bits, so the '2' is what
    // fails.
    r.completionCode = 0;
    r.payload = "0102";
    std::vector<uint8_t> bits;
    EXPECT_FALSE(decodeAsciiBits(r, 4, bits, &error));
    EXPECT_EQ(error, "MC ASCII bit payload is not binary");
    EXPECT_TRUE(bits.empty());
    // Two words need eight characters and this payload has seven.
    r.payload = "1234567";
    EXPECT_FALSE(decodeAsciiWords(r, 2, words, &error));
    EXPECT_EQ(error, "MC ASCII word payload length does not match request");
    // The payload still has the wrong length, yet the error names the completion code: the code is
    // checked before the length.
    r.completionCode = 0xC059;
    EXPECT_FALSE(decodeAsciiWords(r, 2, words, &error));
    EXPECT_EQ(error, "MC ASCII completion code is nonzero");
}

// The readers search the option text for a name and fall back to the given default. They take a
// null text as one without options.
TEST(DriverOptions, Readers)
{
    struct Case
    {
        const char *options;
        const char *name;
        int expected;
    };
    // The default -7 appears in no option text, so it shows that the reader gave up: on a quoted
    // number, an overflowing one, a name without a value or a missing name. A fraction is cut, 4.9
    // to 4, and a leading plus sign is accepted.
    const Case ints[] = {
        {R"({"maxGap":"4"})", "maxGap", -7},
        {R"({"maxGap": 4.9})", "maxGap", 4},
        {R"({"maxGap": -12 })", "maxGap", -12},
        {R"({"maxGap": +3})", "maxGap", 3},
        {R"({"maxGap": 99999999999})", "maxGap", -7},
        {R"({"maxGap"})", "maxGap", -7},
        {R"({"other":1})", "maxGap", -7},
        {nullptr, "maxGap", -7},
    };
    for (const Case &c : ints)
        EXPECT_EQ(hmi::readIntOption(c.options, c.name, -7), c.expected) << (c.options ? c.options : "null");
    // With a number behind the name the reader goes on to the next quoted text, which here is the
    // following key. The result is "transport" and not the default.
    EXPECT_EQ(hmi::readTextOption(R"({"frame":4,"transport":"udp"})", "frame", "3e"), "transport");
    EXPECT_EQ(hmi::readTextOption(R"({"frame": "4E"})", "frame", "3e"), "4E");
    // A text without its closing quote counts as absent and gives the default.
    EXPECT_EQ(hmi::readTextOption(R"({"frame": "4E)", "frame", "3e"), "3e");
    // Escapes are not interpreted: the value ends at the first quote, even behind a backslash,
    // which leaves the letter a and one backslash.
    EXPECT_EQ(hmi::readTextOption(R"({"frame": "a\"b"})", "frame", "3e"), "a\\");
    EXPECT_EQ(hmi::readTextOption(nullptr, "frame", "3e"), "3e");
}

// A loopback datagram peer that answers late: the reply of a timed-out request
// is waiting when the next request goes out, and must not be taken for its reply.
TEST(UdpSocket, LateRepliesAreDroppedBeforeTheNextRequest)
{
    const int peer = ::socket(AF_INET, SOCK_DGRAM, 0);
    // The port stays zero, so bind picks a free one and getsockname below reads it back into the
    // same structure for connectTo.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(peer, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    socklen_t n = sizeof a;
    getsockname(peer, reinterpret_cast<sockaddr *>(&a), &n);

    hmi::UdpSocket socket;
    std::string error = "kept";
    Bytes response;
    // Before a connection there is nothing to send on. The call fails without writing an error, so
    // the earlier text stays.
    EXPECT_FALSE(socket.transact({1}, &response, 100, &error));
    EXPECT_EQ(error, "kept");
    EXPECT_FALSE(socket.connectTo("no-such-host.invalid", 1, 100, &error));
    // Looks for the prefix at position 0 only. The rest of the message comes from the system and
    // may differ between platforms.
    EXPECT_EQ(error.rfind("getaddrinfo: ", 0), 0u) << error;
    ASSERT_TRUE(socket.connectTo("127.0.0.1", ntohs(a.sin_port), 200, &error)) << error;

    EXPECT_FALSE(socket.transact({'A'}, &response, 100, &error)); // nobody answers in time
    EXPECT_EQ(error.rfind("udp receive: ", 0), 0u) << error;
    // The socket must stay open after a time-out. Otherwise the late datagram sent below would
    // have nowhere to arrive and the test would prove nothing.
    EXPECT_TRUE(socket.isOpen());
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    uint8_t buffer[64];
    // Takes the one byte 'A' off the peer's queue and learns the sender's address from it; the
    // late reply goes to that address.
    ASSERT_EQ(::recvfrom(peer, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromSize), 1);
    ASSERT_EQ(::sendto(peer, "late", 4, 0, reinterpret_cast<sockaddr *>(&from), fromSize), 4);

    // The late reply now waits on the socket; the next exchange gets its own reply only.
    std::thread answer([&] {
        // The peer has to answer on its own thread because transact blocks the test's thread until
        // the reply is there. The thread uses peer, from and fromSize by reference, so it must be
        // joined before they go away.
        uint8_t request[64];
        const ssize_t got = ::recvfrom(peer, request, sizeof request, 0, reinterpret_cast<sockaddr *>(&from), &fromSize);
        if (got > 0)
            ::sendto(peer, "0123456789", 10, 0, reinterpret_cast<sockaddr *>(&from), fromSize);
    });
    // Loopback delivers at once: the late datagram is queued before the request goes out.
    ASSERT_TRUE(socket.transact({'B'}, &response, 7, &error)) << error;
    // The join comes before the peer is closed, as the thread still sends through it.
    answer.join();
    // The third argument of transact is the largest reply wanted: ten bytes were sent and seven
    // are kept. The old datagram would have shown up as "late".
    EXPECT_EQ(response, text("0123456")); // cut to the maximum
    socket.close();
    ::close(peer);
}

TEST(MelsecCodec, A1eFrames)
{
    DeviceAddress d100;
    DeviceAddress y0;
    DeviceAddress tn;
    // D and Y are read by the FX rules and TN5 by the MC rules, since the FX list has no TN. The
    // A1E encoders take addresses from either parser.
    ASSERT_TRUE(parseFxAddress("D100", d100, nullptr));
    ASSERT_TRUE(parseFxAddress("Y0", y0, nullptr));
    ASSERT_TRUE(parseAddress("TN5", tn, nullptr));
    // The fields are command 01, PC number FF, timer 0A 00, a four-byte device number, the name,
    // and the point count. The name goes last letter first and is filled with a space: D is 20 44,
    // and TN below is 4E 54.
    EXPECT_EQ(encodeA1eRead(d100, 3, 0xFF, 10), hex("01 FF 0A 00 64 00 00 00 20 44 03 00"));
    EXPECT_EQ(encodeA1eRead(tn, 1, 0xFF, 10), hex("01 FF 0A 00 05 00 00 00 4E 54 01 00"));
    // The point count has one byte, so 256 is sent as 0. That is why a request for 0 points has to
    // be refused below: on the wire it would look the same as 256.
    EXPECT_EQ(encodeA1eRead(d100, 256, 0xFF, 10)[10], 0x00);
    EXPECT_EQ(encodeA1eWriteBits(y0, {1, 0, 1}, 0xFF, 10), hex("02 FF 0A 00 00 00 00 00 20 59 03 00 10 10"));
    EXPECT_EQ(encodeA1eWriteWords(d100, {0x1234}, 0xFF, 10), hex("03 FF 0A 00 64 00 00 00 20 44 01 00 34 12"));
    EXPECT_EQ(thrown([&] { encodeA1eRead(d100, 257, 0xFF, 10); }), "A1E device or point count is invalid");
    EXPECT_EQ(thrown([&] { encodeA1eRead(d100, 0, 0xFF, 10); }), "A1E device or point count is invalid");
    EXPECT_EQ(thrown([&] { encodeA1eWriteWords(y0, {1}, 0xFF, 10); }), "A1E word write is invalid");
    EXPECT_EQ(thrown([&] { encodeA1eWriteBits(d100, {1}, 0xFF, 10); }), "A1E bit write is invalid");
    EXPECT_EQ(thrown([&] { encodeA1eWriteBits(y0, {1, 2}, 0xFF, 10); }), "A1E bit values must be zero or one");

    struct Case
    {
        const char *bytes;
        // The command of the request; the reply must carry it with 0x80 added, so 01 is answered
        // by 81.
        uint8_t command;
        // Payload bytes due when the completion code is zero; a write expects none.
        uint32_t expected;
        const char *error; // null: decodes
        // Checked for the refused replies too: in the fourth row the length is wrong, yet the 0x5B
        // has already been stored.
        uint8_t code;
    };
    // A nonzero completion code ends the reply. "81 5B" decodes although two data bytes were
    // expected, and with one more byte behind the code it is refused. "01 00 00 00" lacks the 0x80
    // that marks an answer.
    const Case cases[] = {
        {"83 00", 0x03, 0, nullptr, 0},
        {"83 00 00", 0x03, 0, "A1E response length does not match completion status", 0},
        {"81 5B", 0x01, 2, nullptr, 0x5B},
        {"81 5B 10", 0x01, 2, "A1E response length does not match completion status", 0x5B},
        {"01 00 00 00", 0x01, 2, "A1E response command does not match request", 0},
        {"81", 0x01, 2, "A1E response is shorter than two bytes", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        A1eResponse r;
        std::string error;
        EXPECT_EQ(decodeA1eResponse(hex(c.bytes), c.command, c.expected, r, &error), c.error == nullptr);
        EXPECT_EQ(error, c.error ? c.error : "");
        EXPECT_EQ(r.completionCode, c.code);
        EXPECT_TRUE(r.payload.empty());
    }
    A1eResponse refusal;
    std::string error;
    // As with 3E, a refusal is a well-formed reply; it is the word decoder that turns it into a
    // failure.
    ASSERT_TRUE(decodeA1eResponse(hex("81 5B"), 0x01, 2, refusal, &error));
    std::vector<uint16_t> words;
    EXPECT_FALSE(decodeA1eWords(refusal, 1, words, &error));
    EXPECT_EQ(error, "A1E completion code is nonzero");

    A1eResponse bitsReply;
    bitsReply.payload = {0x12};
    // The 9 is a marker that must vanish: a failed decode empties the list instead of leaving old
    // values in it.
    std::vector<uint8_t> bits{9};
    EXPECT_FALSE(decodeA1eBits(bitsReply, 2, bits, &error));
    EXPECT_EQ(error, "A1E bit payload contains a non-binary nibble");
    EXPECT_TRUE(bits.empty());
    bitsReply.payload = {0x10};
    ASSERT_TRUE(decodeA1eBits(bitsReply, 2, bits, &error));
    EXPECT_EQ(bits, (std::vector<uint8_t>{1, 0}));
    // One point uses the high nibble only, so the F in the padding does not matter.
    bitsReply.payload = {0x1F};
    ASSERT_TRUE(decodeA1eBits(bitsReply, 1, bits, &error));
    EXPECT_EQ(bits, (std::vector<uint8_t>{1}));
}

TEST(MelsecCodec, FxProgrammingPort)
{
    struct Case
    {
        const char *text;
        // Also serves as the expected result: any value from 0 up means that the mapping succeeds.
        int byteAddress; // -1: refused
        int bitOffset;
        const char *error;
    };
    // Words take two bytes each: D100 is 0x1000 + 200 = 0x10C8, and T10 is 0x0800 + 20 = 0x0814.
    // Counters from C200 on take four, so C201 is at 0x0C04. Bits go eight to a byte: X17 is octal
    // 15, byte 1 and bit 7 from 0x0080. D100.12 lies in the high byte, at 0x10C9 bit 4. D30719
    // ends the map at 0xFFFE, and D30720 would need 0x10000.
    const Case cases[] = {
        {"X17", 0x0081, 7, nullptr},  {"Y0", 0x00A0, 0, nullptr},   {"M8000", 0x04E8, 0, nullptr},
        {"S0", 0x0000, 0, nullptr},   {"D0", 0x1000, 0, nullptr},   {"D100", 0x10C8, 0, nullptr},
        {"T10", 0x0814, 0, nullptr},  {"C199", 0x0B8E, 0, nullptr}, {"C200", 0x0C00, 0, nullptr},
        {"C201", 0x0C04, 0, nullptr}, {"D30719", 0xFFFE, 0, nullptr}, {"D100.12", 0x10C9, 4, nullptr},
        {"D30720", -1, 0, "FX serial word address exceeds 16-bit memory map"},
        {"R0", -1, 0, "soft device is not supported by FX programming port"},
        {"M600000", -1, 0, "FX serial bit address exceeds 16-bit memory map"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        DeviceAddress parsedFx;
        ASSERT_TRUE(parseFxAddress(c.text, parsedFx, nullptr));
        FxSerialAddress mapped;
        std::string error = "old";
        EXPECT_EQ(mapFxSerialAddress(parsedFx, mapped, &error), c.byteAddress >= 0);
        if (c.byteAddress >= 0) {
            EXPECT_EQ(mapped.byteAddress, c.byteAddress);
            EXPECT_EQ(mapped.bitOffset, c.bitOffset);
            EXPECT_TRUE(error.empty());
        } else {
            EXPECT_EQ(error, c.error);
        }
    }

    // The checksum adds the characters after the leading 0x02 up to and including 0x03 and keeps
    // the low byte as two hex digits. Here the sum is 0x171, sent as '7' '1'.
    EXPECT_EQ(encodeFxRead(0x10C8, 2), Bytes({0x02, '0', '1', '0', 'C', '8', '0', '2', 0x03, '7', '1'}));
    // These encoders answer a bad count with an empty frame instead of an exception, so callers
    // have to test for it before sending.
    EXPECT_TRUE(encodeFxRead(0, 0).empty());
    EXPECT_TRUE(encodeFxRead(0, 65).empty());
    EXPECT_TRUE(encodeFxWrite(0, {}).empty());
    EXPECT_TRUE(encodeFxWrite(0, Bytes(65, 1)).empty());
    // A write starts with '1' instead of '0' and carries the data as hex digits before the 0x03.
    // Its sum is 0x1D9, hence 'D' '9'.
    EXPECT_EQ(encodeFxWrite(0x10C8, {0x08}), Bytes({0x02, '1', '1', '0', 'C', '8', '0', '1', '0', '8', 0x03, 'D', '9'}));

    Bytes data;
    std::string error;
    // 0x33 + 0x34 + 0x31 + 0x32 + 0x03 = 0xCD, so this checksum is right, and the bad replies
    // below are variations of this frame.
    const Bytes reply{0x02, '3', '4', '1', '2', 0x03, 'C', 'D'};
    ASSERT_TRUE(decodeFxRead(reply, 2, data, &error)) << error;
    EXPECT_EQ(data, Bytes({0x34, 0x12}));
    struct Bad
    {
        Bytes reply;
        const char *error;
    };
    // The last row has a correct checksum, 0xE0, so the check on the data digits is reached. The
    // "ce" row shows that lower-case checksum digits are read as hex: it fails as a mismatch, not
    // as non-hexadecimal.
    const Bad bad[] = {
        {{0x02, '3', '4', '1', '2', 0x03, 'C'}, "FX serial read response framing or length is invalid"},
        {{0x02, '3', '4', '1', '2', 0x04, 'C', 'D'}, "FX serial read response framing or length is invalid"},
        {{0x02, '3', '4', '1', '2', 0x03, 'c', 'e'}, "FX serial checksum mismatch"},
        {{0x02, '3', '4', '1', '2', 0x03, 'X', 'D'}, "FX serial checksum is not hexadecimal"},
        {{0x02, '3', 'G', '1', '2', 0x03, 'E', '0'}, "FX serial read data is not hexadecimal"},
    };
    for (const Bad &b : bad) {
        // Filled again before each reply, so that every failure has to empty the list itself.
        data = {9};
        EXPECT_FALSE(decodeFxRead(b.reply, 2, data, &error));
        EXPECT_EQ(error, b.error);
        EXPECT_TRUE(data.empty());
    }
    EXPECT_TRUE(decodeFxAcknowledgement({0x06}, &error));
    EXPECT_FALSE(decodeFxAcknowledgement({0x15}, &error));
    EXPECT_EQ(error, "FX PLC returned NAK");
    // The acknowledgement must be exactly one byte; a second 0x06 makes it invalid.
    EXPECT_FALSE(decodeFxAcknowledgement({0x06, 0x06}, &error));
    EXPECT_EQ(error, "invalid FX acknowledgement");
}

// Every device of both lists, as the parser reads it and as each frame carries it: the binary code and
// the subcommand of its unit in 3E and 4E, the name and the number's radix in ASCII, the letters and the
// command of its unit in A1E.
TEST(MelsecCodec, EveryDeviceInEveryFrame)
{
    struct Row
    {
        const char *name;
        uint8_t code;
        DeviceKind kind;
        // The base of the number in address texts. It decides which digits the parser accepts, and
        // for MC devices how the ASCII frames write the number.
        int radix;
    };
    const DeviceKind bit = DeviceKind::Bit;
    const DeviceKind word = DeviceKind::Word;
    const Row mc[] = {
        {"ZR", 0xB0, word, 10}, {"SM", 0x91, bit, 10},  {"SD", 0xA9, word, 10}, {"TS", 0xC1, bit, 10},
        {"TC", 0xC0, bit, 10},  {"TN", 0xC2, word, 10}, {"SS", 0xC7, bit, 10},  {"SC", 0xC6, bit, 10},
        {"SN", 0xC8, word, 10}, {"CS", 0xC4, bit, 10},  {"CC", 0xC3, bit, 10},  {"CN", 0xC5, word, 10},
        {"SB", 0xA1, bit, 16},  {"SW", 0xB5, word, 16}, {"DX", 0xA2, bit, 16},  {"DY", 0xA3, bit, 16},
        {"D", 0xA8, word, 10},  {"M", 0x90, bit, 10},   {"X", 0x9C, bit, 16},   {"Y", 0x9D, bit, 16},
        {"L", 0x92, bit, 10},   {"F", 0x93, bit, 10},   {"V", 0x94, bit, 10},   {"B", 0xA0, bit, 16},
        {"S", 0x98, bit, 10},   {"W", 0xB4, word, 16},  {"R", 0xAF, word, 10},  {"Z", 0xCC, word, 10},
    };
    // The code is 0 here because the FX rows are tested with A1E alone, which names a device by
    // letters. X and Y are octal in this list and hexadecimal in the MC list.
    const Row fx[] = {
        {"X", 0, bit, 8},   {"Y", 0, bit, 8},   {"M", 0, bit, 10},  {"S", 0, bit, 10},
        {"D", 0, word, 10}, {"C", 0, word, 10}, {"T", 0, word, 10}, {"R", 0, word, 10},
    };
    const Mc3eRoute route;
    // An ASSERT inside the lambda leaves only the lambda, so one bad row does not keep the others
    // from being tested; the trace names the row.
    const auto check = [&](const Row &row, bool isFx) {
        SCOPED_TRACE(std::string(isFx ? "FX " : "MC ") + row.name);
        const std::string name = row.name;
        DeviceAddress a;
        std::string error;
        // Each call overwrites the address and error shared by the whole check, so the order of
        // the calls below matters.
        const auto parse = [&](const std::string &text) {
            return isFx ? parseFxAddress(text, a, &error) : parseAddress(text, a, &error);
        };
        // "17" in the row's radix; a lower-case name is the same device.
        std::string lower = name;
        for (char &c : lower)
            c = char(std::tolower(uint8_t(c)));
        ASSERT_TRUE(parse(lower + "17")) << error;
        EXPECT_EQ(a.device, name);
        EXPECT_EQ(a.code, row.code);
        EXPECT_EQ(a.kind, row.kind);
        // "17" is radix + 7: 15 in octal, 17 in decimal, 23 in hexadecimal. One text thus tells
        // all three radices apart.
        EXPECT_EQ(a.number, uint32_t(row.radix + 7));
        EXPECT_EQ(parse(name + "8"), row.radix > 8);
        EXPECT_EQ(parse(name + "A"), row.radix == 16);
        // The last of the refused forms on purpose: for a bit device the error read right below
        // must come from this call.
        EXPECT_EQ(parse(name + "3.4"), row.kind == word);
        if (row.kind == bit) {
            EXPECT_EQ(error, "bit suffix is only valid for word devices");
        }

        // Parsing again restores a plain address without the bit left by "3.4". The number is then
        // set directly, as the text "26" would mean a different number in each radix.
        ASSERT_TRUE(parse(name + "0"));
        a.number = 26;
        const bool isBit = row.kind == bit;
        const Bytes a1e = encodeA1eRead(a, 1, 0xFF, 10);
        EXPECT_EQ(a1e[0], isBit ? 0x00 : 0x01);
        // The second letter, or a space for a one-letter name, goes before the first letter.
        EXPECT_EQ(a1e[8], name.size() > 1 ? uint8_t(name[1]) : 0x20);
        EXPECT_EQ(a1e[9], uint8_t(name[0]));
        EXPECT_EQ(isBit ? encodeA1eWriteBits(a, {1}, 0xFF, 10)[0] : encodeA1eWriteWords(a, {1}, 0xFF, 10)[0],
                  isBit ? 0x02 : 0x03);
        if (isFx)
            return;

        // 3E and 4E binary: number 26 low byte first, the code, the unit in the subcommand.
        const Bytes read = encodeBatchRead(route, a, 1);
        // Bytes 13 and 14 are the subcommand, 1 for bit units and 0 for word units; 15 to 17 are
        // the number and 18 is the code.
        EXPECT_EQ(Bytes(read.begin() + 13, read.begin() + 19), Bytes({uint8_t(isBit), 0x00, 0x1A, 0x00, 0x00, row.code}));
        const Bytes read4e = encode4eRequest(read, 1);
        // The four bytes that 4E inserts move the code from 18 to 22.
        EXPECT_EQ(read4e[22], row.code);
        const Bytes write = isBit ? encodeBatchWriteBits(route, a, {1}) : encodeBatchWriteWords(route, a, {1});
        EXPECT_EQ(write[13], uint8_t(isBit));
        EXPECT_EQ(write[18], row.code);

        // ASCII: the name padded with '*', number 26 in six digits of the device's radix.
        const std::string number = row.radix == 16 ? "00001A" : "000026";
        const std::string field = name + (name.size() == 1 ? "*" : "") + number;
        const Bytes ascii = encodeAsciiBatchRead(route, a, 1);
        EXPECT_EQ(std::string(ascii.begin() + 26, ascii.begin() + 38), (isBit ? "0001" : "0000") + field);
        const Bytes asciiWrite =
            isBit ? encodeAsciiBatchWriteBits(route, a, {1}) : encodeAsciiBatchWriteWords(route, a, {1});
        // Starts four characters earlier than the read check, so that the write command 1401 is
        // compared as well.
        EXPECT_EQ(std::string(asciiWrite.begin() + 22, asciiWrite.begin() + 38),
                  std::string("1401") + (isBit ? "0001" : "0000") + field);
    };
    for (const Row &row : mc)
        check(row, false);
    for (const Row &row : fx)
        check(row, true);
    DeviceAddress none;
    // Both devices exist in the MC list, so the refusal shows that the FX parser keeps a list of
    // its own.
    EXPECT_FALSE(parseFxAddress("ZR0", none, nullptr));
    EXPECT_FALSE(parseFxAddress("B0", none, nullptr));
}

TEST(MelsecCodec, EveryCompletionCodeName)
{
    // 0xC057 and 0xC05A lie between known codes and must stay unknown: names are matched code by
    // code, not by range.
    const std::pair<uint16_t, const char *> names[] = {
        {0x0000, "success"},
        {0xC050, "request data error"},
        {0xC051, "point count error"},
        {0xC052, "request length error"},
        {0xC053, "command or subcommand error"},
        {0xC054, "device specification error"},
        {0xC055, "device range error"},
        {0xC056, "request access error"},
        {0xC059, "unsupported command"},
        {0xC05B, "CPU error"},
        {0xC05C, "request content error"},
        {0xC061, "request data length error"},
        {0xC057, "unknown completion code"},
        {0xC05A, "unknown completion code"},
        {0x0001, "unknown completion code"},
        {0xFFFF, "unknown completion code"},
    };
    for (const auto &n : names)
        EXPECT_STREQ(completionCodeName(n.first), n.second) << std::hex << n.first;
}
