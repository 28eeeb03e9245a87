#include <foundation/modbus/MbapHeader.h>
#include <foundation/modbus/ModbusAscii.h>
#include <foundation/modbus/ModbusChecksum.h>
#include <foundation/modbus/ModbusLine.h>
#include <foundation/modbus/ModbusRequest.h>
#include <foundation/modbus/ModbusWordOrder.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace ModbusWire;

namespace {

using Bytes = std::vector<uint8_t>;

// "01 03 00 0A" as bytes; spaces are for the reader.
Bytes hex(const char *text)
{
    Bytes out;
    std::string digits;
    for (const char *p = text; *p; ++p) {
        if (*p != ' ')
            digits += *p;
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

} // namespace

TEST(ModbusChecksum, KnownVectors)
{
    struct Case {
        const char *bytes;
        uint16_t crc;
        uint8_t lrc;
    };
    const Case cases[] = {
        {"", 0xFFFF, 0x00},
        {"01 03 00 00 00 0A", 0xCDC5, 0xF2},
        {"01 03 00 00 00 01", 0x0A84, 0xFB},
        {"F7 03 13 89 00 0A", 0x3504, 0x60},
        {"31 32 33 34 35 36 37 38 39", 0x4B37, 0x23},
    };
    for (const Case &c : cases) {
        const Bytes b = hex(c.bytes);
        EXPECT_EQ(crc16(b.data(), b.size()), c.crc) << c.bytes;
        EXPECT_EQ(lrc(b.data(), b.size()), c.lrc) << c.bytes;
        uint16_t running = kCrcStart;
        for (uint8_t byte : b)
            running = crc16Step(running, byte);
        EXPECT_EQ(running, c.crc) << c.bytes;
        Bytes withLrc = b;
        withLrc.push_back(c.lrc);
        EXPECT_EQ(lrc(withLrc.data(), withLrc.size()), 0) << c.bytes;
    }
}

TEST(ModbusChecksum, RtuFrameEndsInItsCrcLowByteFirst)
{
    const Bytes frame = hex("01 03 00 00 00 0A C5 CD");
    EXPECT_TRUE(crc16Holds(frame.data(), frame.size()));
    Bytes swapped = hex("01 03 00 00 00 0A CD C5");
    EXPECT_FALSE(crc16Holds(swapped.data(), swapped.size()));
    Bytes changed = frame;
    changed[3] = 1;
    EXPECT_FALSE(crc16Holds(changed.data(), changed.size()));
    EXPECT_TRUE(crc16Holds(hex("FF FF").data(), 2));
    EXPECT_FALSE(crc16Holds(frame.data(), 1));
}

TEST(ModbusAscii, HexDigits)
{
    const std::string digits = "0123456789ABCDEF";
    for (int c = 0; c < 256; ++c) {
        const size_t upper = digits.find(char(std::toupper(c)));
        const int expected = c != 0 && upper != std::string::npos ? int(upper) : -1;
        EXPECT_EQ(asciiHexValue(char(c)), expected) << c;
    }
    for (int v = 0; v < 16; ++v)
        EXPECT_EQ(asciiHexDigit(v), digits[size_t(v)]) << v;
    EXPECT_EQ(asciiHexDigit(0x5C), 'C');
}

TEST(ModbusAscii, LineOfAMessage)
{
    const Bytes message = hex("01 03 00 00 00 01");
    char line[32];
    ASSERT_EQ(asciiLineSize(message.size()), 17u);
    ASSERT_EQ(encodeAsciiLine(message.data(), message.size(), line, sizeof line), 17u);
    EXPECT_EQ(std::string(line, 17), ":010300000001FB\r\n");
    EXPECT_EQ(encodeAsciiLine(message.data(), message.size(), line, 16), 0u);

    const Bytes f7 = hex("F7 03 13 89 00 0A");
    ASSERT_EQ(encodeAsciiLine(f7.data(), f7.size(), line, sizeof line), 17u);
    EXPECT_EQ(std::string(line, 17), ":F7031389000A60\r\n");
}

TEST(ModbusAscii, DigitsOfALine)
{
    struct Case {
        const char *digits;
        size_t room;
        AsciiDecode result;
        const char *message;
    };
    const Case cases[] = {
        {"010300000001FB", 16, AsciiDecode::Ok, "01 03 00 00 00 01"},
        {"f7031389000a60", 16, AsciiDecode::Ok, "F7 03 13 89 00 0A"},
        {"0103FC", 16, AsciiDecode::Ok, "01 03"},
        {"010300000001FB", 7, AsciiDecode::Ok, "01 03 00 00 00 01"},
        {"010300000001FB", 6, AsciiDecode::BadLength, ""},
        {"0103FC0", 16, AsciiDecode::BadLength, ""},
        {"01FF", 16, AsciiDecode::BadLength, ""},
        {"", 16, AsciiDecode::BadLength, ""},
        {"0103000000G1FB", 16, AsciiDecode::BadDigit, ""},
        {"01030000 001FB", 16, AsciiDecode::BadDigit, ""},
        {"010300000001FC", 16, AsciiDecode::BadLrc, ""},
    };
    for (const Case &c : cases) {
        uint8_t out[16] = {};
        size_t size = 99;
        EXPECT_EQ(decodeAsciiDigits(c.digits, std::strlen(c.digits), out, c.room, &size), c.result) << c.digits;
        if (c.result == AsciiDecode::Ok) {
            EXPECT_EQ(Bytes(out, out + size), hex(c.message)) << c.digits;
        }
    }
}

TEST(MbapHeader, RoundTripAndChecks)
{
    const MbapHeader h = MbapHeader::forPdu(0x1234, 0x11, 5);
    uint8_t frame[kMbapSize] = {};
    h.write(frame);
    EXPECT_EQ(Bytes(frame, frame + kMbapSize), hex("12 34 00 00 00 06 11"));
    const MbapHeader back = MbapHeader::read(frame);
    EXPECT_EQ(back.transaction, 0x1234);
    EXPECT_EQ(back.protocol, 0);
    EXPECT_EQ(back.length, 6);
    EXPECT_EQ(back.unit, 0x11);
    EXPECT_EQ(back.pduSize(), 5u);
    EXPECT_EQ(back.frameSize(), 12u);

    MbapHeader::setFrameSize(frame, 260);
    EXPECT_EQ(MbapHeader::read(frame).length, 254);

    struct Case {
        const char *header;
        MbapCheck check;
    };
    const Case cases[] = {
        {"0001 0000 0002 01", MbapCheck::Ok},         {"0001 0000 00FE 01", MbapCheck::Ok},
        {"0001 0000 0001 01", MbapCheck::BadLength},  {"0001 0000 0000 01", MbapCheck::BadLength},
        {"0001 0000 00FF 01", MbapCheck::BadLength},  {"0001 0000 0105 01", MbapCheck::BadLength},
        {"0001 0001 0006 01", MbapCheck::BadProtocol}, {"FFFF FFFF FFFF FF", MbapCheck::BadProtocol},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MbapHeader::read(hex(c.header).data()).check(), c.check) << c.header;
}

// Each function at its limits and one past them, cut frames and byte counts
// that disagree, with the exception a server answers.
TEST(ModbusRequest, FaultsAndTheirExceptions)
{
    struct Case {
        const char *fields;
        int data;  // bytes of values after the fields
        RequestFault fault;
        uint8_t exception;
    };
    const Case cases[] = {
        {"", 0, RequestFault::Truncated, 3},
        {"00", 0, RequestFault::UnknownFunction, 1},
        {"08 0000 0000", 0, RequestFault::UnknownFunction, 1},
        {"2B 0E 01 00", 0, RequestFault::UnknownFunction, 1},
        {"16 0000 FFFF 0000", 0, RequestFault::UnknownFunction, 1},

        {"01 0000 0001", 0, RequestFault::None, 0},
        {"01 0000 07D0", 0, RequestFault::None, 0},
        {"01 0000 07D1", 0, RequestFault::Quantity, 3},
        {"01 0000 0000", 0, RequestFault::Quantity, 3},
        {"02 0000 07D0", 0, RequestFault::None, 0},
        {"02 0000 07D1", 0, RequestFault::Quantity, 3},
        {"01 FFFF 0001", 0, RequestFault::None, 0},
        {"01 FFFF 0002", 0, RequestFault::Address, 2},
        {"02 F830 07D0", 0, RequestFault::None, 0},
        {"02 F831 07D0", 0, RequestFault::Address, 2},
        {"01 0000 00", 0, RequestFault::Truncated, 3},
        {"01", 0, RequestFault::Truncated, 3},

        {"03 0000 007D", 0, RequestFault::None, 0},
        {"03 0000 007E", 0, RequestFault::Quantity, 3},
        {"04 0000 007D", 0, RequestFault::None, 0},
        {"04 0000 007E", 0, RequestFault::Quantity, 3},
        {"04 0000 0000", 0, RequestFault::Quantity, 3},
        {"03 FF83 007D", 0, RequestFault::None, 0},
        {"03 FF84 007D", 0, RequestFault::Address, 2},
        {"03 0064", 0, RequestFault::Truncated, 3},
        {"04 0064 0001 00", 0, RequestFault::None, 0},

        {"05 0000 FF00", 0, RequestFault::None, 0},
        {"05 FFFF 1234", 0, RequestFault::None, 0},
        {"05 0000 FF", 0, RequestFault::Truncated, 3},
        {"05 00", 0, RequestFault::Truncated, 3},
        {"06 FFFF FFFF", 0, RequestFault::None, 0},
        {"06 0001 00", 0, RequestFault::Truncated, 3},

        {"0F 0000 07B0 F6", 246, RequestFault::None, 0},
        {"0F 0000 07B1 F7", 247, RequestFault::Quantity, 3},
        {"0F 0000 0000 00", 0, RequestFault::Quantity, 3},
        {"0F 0000 000A 02", 2, RequestFault::None, 0},
        {"0F 0000 000A 03", 3, RequestFault::ByteCount, 3},
        {"0F 0000 000A 01", 1, RequestFault::ByteCount, 3},
        {"0F 0000 000A 02", 1, RequestFault::ByteCount, 3},
        {"0F 0000 000A", 0, RequestFault::Truncated, 3},
        {"0F FFF7 000A 02", 2, RequestFault::Address, 2},
        {"0F FFF6 000A 02", 2, RequestFault::None, 0},

        {"10 0000 007B F6", 246, RequestFault::None, 0},
        {"10 0000 007C F8", 248, RequestFault::Quantity, 3},
        {"10 0000 0000 00", 0, RequestFault::Quantity, 3},
        {"10 0000 0001 03", 3, RequestFault::ByteCount, 3},
        {"10 0000 0002 04", 3, RequestFault::ByteCount, 3},
        {"10 0000 0002", 0, RequestFault::Truncated, 3},
        {"10 FFFF 0002 04", 4, RequestFault::Address, 2},
        {"10 FFFE 0002 04", 4, RequestFault::None, 0},

        {"17 0000 007D 0000 0079 F2", 242, RequestFault::None, 0},
        {"17 0000 007E 0000 0001 02", 2, RequestFault::Quantity, 3},
        {"17 0000 0001 0000 007A F4", 244, RequestFault::Quantity, 3},
        {"17 0000 0000 0000 0001 02", 2, RequestFault::Quantity, 3},
        {"17 0000 0001 0000 0000 00", 0, RequestFault::Quantity, 3},
        {"17 0000 0001 0000 0001 03", 3, RequestFault::ByteCount, 3},
        {"17 0000 0001 0000 0002 04", 2, RequestFault::ByteCount, 3},
        {"17 0000 0001 0000 0001", 0, RequestFault::Truncated, 3},
        {"17 FFFF 0002 0000 0001 02", 2, RequestFault::Address, 2},
        {"17 0000 0001 FFFF 0002 04", 4, RequestFault::Address, 2},
    };
    for (const Case &c : cases) {
        Bytes pdu = hex(c.fields);
        pdu.insert(pdu.end(), size_t(c.data), 0x5A);
        const ModbusRequest r = ModbusRequest::decode(pdu.data(), pdu.size());
        EXPECT_EQ(r.fault, c.fault) << c.fields << " +" << c.data;
        EXPECT_EQ(r.ok(), c.fault == RequestFault::None) << c.fields;
        if (!r.ok()) {
            EXPECT_EQ(code(r.exception()), c.exception) << c.fields;
        }
    }
    EXPECT_EQ(ModbusRequest::decode(nullptr, 5).fault, RequestFault::Truncated);
}

TEST(ModbusRequest, FieldsOfEachFunction)
{
    struct Case {
        const char *pdu;
        uint16_t address, quantity, value, writeAddress, writeQuantity;
        const char *data;
    };
    const Case cases[] = {
        {"01 0013 0025", 0x13, 0x25, 0, 0, 0, ""},
        {"04 0008 0001", 8, 1, 0, 0, 0, ""},
        {"05 00AC FF00", 0xAC, 1, 0xFF00, 0, 0, ""},
        {"06 0001 0003", 1, 1, 3, 0, 0, ""},
        {"0F 0013 000A 02 CD 01", 0x13, 10, 0, 0, 0, "CD 01"},
        {"10 0001 0002 04 000A 0102 FF", 1, 2, 0, 0, 0, "000A 0102"},
        {"17 0003 0006 000E 0003 06 00FF 00FF 00FF", 3, 6, 0, 0x0E, 3, "00FF 00FF 00FF"},
    };
    for (const Case &c : cases) {
        const Bytes pdu = hex(c.pdu);
        const ModbusRequest r = ModbusRequest::decode(pdu.data(), pdu.size());
        ASSERT_TRUE(r.ok()) << c.pdu;
        EXPECT_EQ(r.function, pdu[0]) << c.pdu;
        EXPECT_EQ(r.address, c.address) << c.pdu;
        EXPECT_EQ(r.quantity, c.quantity) << c.pdu;
        EXPECT_EQ(r.value, c.value) << c.pdu;
        EXPECT_EQ(r.writeAddress, c.writeAddress) << c.pdu;
        EXPECT_EQ(r.writeQuantity, c.writeQuantity) << c.pdu;
        EXPECT_EQ(Bytes(r.data, r.data + r.dataSize), hex(c.data)) << c.pdu;
    }

    const Bytes coils = hex("0F 0013 000A 02 CD 01");
    const ModbusRequest w = ModbusRequest::decode(coils.data(), coils.size());
    std::string bits;
    for (int i = 0; i < w.quantity; ++i)
        bits += w.bit(i) ? '1' : '0';
    EXPECT_EQ(bits, "1011001110");
    EXPECT_TRUE(w.is(Function::WriteMultipleCoils));

    const Bytes registers = hex("10 0001 0002 04 000A 0102");
    const ModbusRequest rr = ModbusRequest::decode(registers.data(), registers.size());
    EXPECT_EQ(rr.word(0), 0x000A);
    EXPECT_EQ(rr.word(1), 0x0102);

    for (const char *single : {"05 0000 FF00", "05 0000 0000"})
        EXPECT_TRUE(ModbusRequest::decode(hex(single).data(), 5).coilValueValid()) << single;
    for (const char *single : {"05 0000 1234", "05 0000 00FF", "05 0000 FFFF"})
        EXPECT_FALSE(ModbusRequest::decode(hex(single).data(), 5).coilValueValid()) << single;
}

TEST(ModbusWordOrder, ImagesOfEachOrder)
{
    struct Case {
        const char *name;
        const char *register16;
        const char *value32;
        const char *value64;
    };
    const Case cases[] = {
        {"ABCD", "12 34", "3F 80 00 00", "01 02 03 04 05 06 07 08"},
        {"CDAB", "12 34", "00 00 3F 80", "03 04 01 02 07 08 05 06"},
        {"BADC", "34 12", "80 3F 00 00", "02 01 04 03 06 05 08 07"},
        {"DCBA", "34 12", "00 00 80 3F", "08 07 06 05 04 03 02 01"},
    };
    for (const Case &c : cases) {
        WordOrder order = WordOrder::Abcd;
        ASSERT_TRUE(parseWordOrder(c.name, &order)) << c.name;
        struct Image {
            const char *bigEndian;
            const char *wire;
        };
        for (const Image &image : {Image{"12 34", c.register16}, Image{"3F 80 00 00", c.value32},
                                   Image{"01 02 03 04 05 06 07 08", c.value64}}) {
            Bytes b = hex(image.bigEndian);
            applyWordOrder(b.data(), b.size(), order);
            EXPECT_EQ(b, hex(image.wire)) << c.name << " " << image.bigEndian;
            applyWordOrder(b.data(), b.size(), order);
            EXPECT_EQ(b, hex(image.bigEndian)) << c.name << " back";
        }
    }
    WordOrder order = WordOrder::Cdab;
    for (const char *text : {"cdab", " ABCD", "", "ABC", "ABCDE"})
        EXPECT_FALSE(parseWordOrder(text, &order)) << text;
    EXPECT_FALSE(parseWordOrder(nullptr, &order));
    EXPECT_EQ(order, WordOrder::Cdab);
}

namespace {

// A raw pseudo-terminal: the test writes as the far end, the line's helpers read the near one.
struct RawPty
{
    RawPty()
    {
        if (::openpty(&far, &near, nullptr, nullptr, nullptr) != 0)
            return;
        for (int fd : {far, near}) {
            termios t{};
            tcgetattr(fd, &t);
            cfmakeraw(&t);
            tcsetattr(fd, TCSANOW, &t);
        }
        ::fcntl(far, F_SETFL, ::fcntl(far, F_GETFL) | O_NONBLOCK);
    }
    ~RawPty()
    {
        ::close(far);
        ::close(near);
    }
    bool nearReadable() const
    {
        pollfd p{near, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }
    int far = -1;
    int near = -1;
};

// A frame a test's slave writes afterMs after the write before it, the first afterMs after the slave's start.
struct TimedWrite
{
    int afterMs;
    std::vector<uint8_t> bytes;
};

// Writes the frames to the pseudo-terminal's far end in a thread of its own. Each wait counts from the write before
// it: writes stay apart however long a busy machine holds the thread.
std::thread writeInTurn(const RawPty &pty, std::chrono::steady_clock::time_point start, std::vector<TimedWrite> writes)
{
    return std::thread([fd = pty.far, start, writes = std::move(writes)] {
        auto from = start;
        for (const TimedWrite &w : writes) {
            std::this_thread::sleep_until(from + std::chrono::milliseconds(w.afterMs));
            (void)!::write(fd, w.bytes.data(), w.bytes.size());
            from = std::chrono::steady_clock::now();
        }
    });
}

} // namespace

TEST(ModbusLine, FrameGapsAndQuietTimes)
{
    const struct
    {
        int baud, bits, gap;
    } gaps[] = {{9600, 10, 4}, {4800, 10, 7}, {1200, 11, 32}, {19200, 10, 2}, {115200, 10, 2}, {0, 10, 2}};
    for (const auto &g : gaps)
        EXPECT_EQ(ModbusWire::rtuFrameGapMs(g.baud, g.bits), g.gap) << g.baud;
    const std::pair<int, int> quiet[] = {{0, 200}, {100, 200}, {500, 500}, {1000, 1000}, {60000, 1000}};
    for (const auto &[timeout, ms] : quiet)
        EXPECT_EQ(ModbusWire::lateReplyQuietMs(timeout), ms) << timeout;
    // An 8-byte request and 3.5 characters, rounded up to the microsecond: 11979.2 us at 9600, 998.3 us at 115200.
    const struct
    {
        int baud, bits;
        long long us;
    } crossings[] = {{9600, 10, 11980}, {115200, 10, 999}, {1200, 11, 105417}, {0, 10, 0}};
    for (const auto &c : crossings)
        EXPECT_EQ(ModbusWire::rtuEarliestAnswer(8, c.baud, c.bits).count(), c.us) << c.baud;
}

// What a line brought is dropped before a request, a line that keeps sending only up to a bound;
// after a failed reply the helper reads on until the line stays quiet, the late bytes with it.
TEST(ModbusLine, InputIsDroppedAndLateBytesWaitedOut)
{
    RawPty pty;
    ASSERT_GE(pty.near, 0);
    const std::string held(1000, 'x');
    ASSERT_EQ(::write(pty.far, held.data(), held.size()), ssize_t(held.size()));
    ASSERT_TRUE(pty.nearReadable());
    ModbusWire::discardLineInput(pty.near);
    EXPECT_FALSE(pty.nearReadable());
    ModbusWire::discardLineInput(-1);

    // A line that never stops sending: the drop before a request still ends.
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        const std::string chunk(4096, 'f');
        while (flooding)
            if (::write(pty.far, chunk.data(), chunk.size()) < 0)
                std::this_thread::yield();
    });
    ModbusWire::discardLineInput(pty.near);
    flooding = false;
    flood.join();
    ModbusWire::discardLineInput(pty.near);

    // A late answer in pieces: all of it goes, and a line that then stays quiet ends the wait.
    for (int piece = 0; piece < 5; ++piece)
        ASSERT_EQ(::write(pty.far, "late!", 5), 5);
    ModbusWire::awaitLineSilence(pty.near, 200);
    EXPECT_FALSE(pty.nearReadable());
}

namespace {

// The state letter of a process ('S' while it sleeps in a wait), from its stat line.
char processState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t name = line.rfind(')');
    return name == std::string::npos || name + 2 >= line.size() ? '?' : line[name + 2];
}

template <typename Predicate>
bool within(std::chrono::milliseconds bound, Predicate done)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

// Before a request a frame still coming is dropped to its end, not cut where the drop found it; after an answer
// what comes within a frame gap is told.
TEST(ModbusLine, AFrameComingIsDroppedWholeAndMoreBehindAnAnswerTold)
{
    RawPty pty;
    ASSERT_GE(pty.near, 0);
    EXPECT_FALSE(ModbusWire::moreWithinFrameGap(pty.near, 9600, 10));
    ModbusWire::dropBeforeRequest(pty.near, 500);
    std::atomic<bool> written{false};
    ASSERT_EQ(::write(pty.far, "c", 1), 1);
    ASSERT_TRUE(within(std::chrono::milliseconds(2000), [&] { return pty.nearReadable(); }));
    std::thread rest([&] {
        for (int piece = 0; piece < 10; ++piece) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            (void)!::write(pty.far, "opy", 3);
        }
        written = true;
    });
    // Pieces 2 ms apart: a gap far longer than that ends the drop only after the last.
    ModbusWire::dropBeforeRequest(pty.near, 500);
    EXPECT_TRUE(written);
    EXPECT_FALSE(pty.nearReadable());
    rest.join();

    ASSERT_EQ(::write(pty.far, "more", 4), 4);
    EXPECT_TRUE(ModbusWire::moreWithinFrameGap(pty.near, 9600, 10));
    EXPECT_FALSE(ModbusWire::moreWithinFrameGap(-1, 9600, 10));
}

// While a request crosses the line, what comes answers an earlier one and is dropped; an answer that came after
// it stays for the reply even when the master sees it only late, as a busy machine wakes a thread: a master held
// (stopped) across the crossing time finds its answer there when it goes on.
TEST(ModbusLine, WhatComesWhileTheRequestCrossesIsDroppedItsAnswerKept)
{
    RawPty pty;
    ASSERT_GE(pty.near, 0);
    int result[2];
    ASSERT_EQ(::pipe(result), 0);
    // A pseudo-terminal hands written bytes on a moment later: each write is seen arrive before the master may go on.
    const auto arrived = [&] { return within(std::chrono::milliseconds(2000), [&] { return pty.nearReadable(); }); };
    // An earlier request's answer, on the line as the request goes.
    ASSERT_EQ(::write(pty.far, "stale", 5), 5);
    ASSERT_TRUE(arrived());
    // 1800 bytes at 9600 baud cross in 1878 ms: time enough to see the master wait in it.
    const int requestBytes = 1800;
    const auto sent = std::chrono::steady_clock::now();
    const auto crossed = sent + ModbusWire::rtuEarliestAnswer(requestBytes, 9600, 10);
    const pid_t master = ::fork();
    ASSERT_GE(master, 0);
    if (master == 0) {
        // A read's frame, padded: "stale" fits no answer to it.
        std::vector<uint8_t> request{1, 3, 0, 0, 0, 1, 0x84, 0x0A};
        request.resize(size_t(requestBytes));
        ModbusWire::LineEcho echo;
        (void)ModbusWire::takeAnswerStart(pty.near, sent, request.data(), request.size(), 9600, 10, 5000, &echo);
        char kept[64];
        ssize_t n = 0;
        if (pty.nearReadable())
            n = ::read(pty.near, kept, sizeof kept);
        (void)!::write(result[1], kept, size_t(n > 0 ? n : 0));
        ::_exit(0);
    }
    ::close(result[1]);
    // Dropped, the master waits on.
    EXPECT_TRUE(within(std::chrono::milliseconds(1000),
                       [&] { return processState(master) == 'S' && !pty.nearReadable(); }))
        << "the early bytes were not taken";
    ::kill(master, SIGSTOP);
    std::this_thread::sleep_until(crossed + std::chrono::milliseconds(100));
    ASSERT_EQ(::write(pty.far, "answer", 6), 6);
    EXPECT_TRUE(arrived());
    ::kill(master, SIGCONT);
    int status = 0;
    ASSERT_EQ(::waitpid(master, &status, 0), master);
    char kept[64];
    const ssize_t n = ::read(result[0], kept, sizeof kept);
    ::close(result[0]);
    EXPECT_EQ(std::string(kept, size_t(n > 0 ? n : 0)), "answer");
}

namespace {

std::vector<uint8_t> sealed(std::vector<uint8_t> frame)
{
    const uint16_t crc = ModbusWire::crc16(frame.data(), frame.size());
    frame.push_back(uint8_t(crc));
    frame.push_back(uint8_t(crc >> 8));
    return frame;
}

} // namespace

// Before a request can have crossed the line only the whole answer that fits it is kept, as a slave on a virtual
// line gives at once: another station's, another function's or count's, a broken checksum are dropped; a whole
// answer with another behind it before the line's own answer time was an earlier one's. The request's own echo is
// passed over, and a single write's second copy is its answer.
TEST(ModbusLine, EarlyBytesAreKeptOnlyWhenTheyFitTheRequest)
{
    const std::vector<uint8_t> read = sealed({1, 3, 0, 0, 0, 1});
    const std::vector<uint8_t> write = sealed({1, 6, 0, 0, 0, 7});
    const std::vector<uint8_t> answer = sealed({1, 3, 2, 0x04, 0xD2});
    const std::vector<uint8_t> other = sealed({1, 3, 2, 0x00, 0x09});
    std::vector<uint8_t> broken = answer;
    broken.back() ^= 0xFF;
    const auto joined = [](std::vector<uint8_t> first, const std::vector<uint8_t> &second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    using Echo = ModbusWire::LineEcho::Kind;
    struct Case
    {
        const char *name;
        const std::vector<uint8_t> &request;
        std::vector<std::vector<uint8_t>> writes; // 100 ms apart, the first at once
        std::vector<uint8_t> kept;
        bool dropped;
        Echo learnt;
    };
    const Case cases[] = {
        {"nothing", read, {}, {}, false, Echo::Unknown},
        {"its whole answer", read, {answer}, answer, false, Echo::Plain},
        {"its exception", read, {sealed({1, 0x83, 2})}, sealed({1, 0x83, 2}), false, Echo::Plain},
        {"another station's", read, {sealed({2, 3, 2, 0x04, 0xD2})}, {}, true, Echo::Unknown},
        {"another function's", read, {sealed({1, 4, 2, 0x04, 0xD2})}, {}, true, Echo::Unknown},
        {"another count's", read, {sealed({1, 3, 4, 0, 1, 0, 2})}, {}, true, Echo::Unknown},
        {"a broken checksum", read, {broken}, {}, true, Echo::Unknown},
        {"a write's own echo", write, {write}, {}, false, Echo::Echoes},
        {"a write's echo, then its answer", write, {write, write}, write, false, Echo::Echoes},
        {"a write's echo and its answer at once", write, {joined(write, write)}, write, false, Echo::Echoes},
        {"a read's echo, then its answer", read, {read, answer}, answer, false, Echo::Echoes},
        {"a read's echo in parts and its answer", read, {{1, 3, 0}, joined({0, 0, 1, 0x84, 0x0A}, answer)}, answer,
         false, Echo::Echoes},
        {"its answer's start", read, {{1, 3}}, {1, 3}, false, Echo::Unknown},
        {"an answer, then another", read, {other, answer}, answer, true, Echo::Plain},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawPty pty;
        ASSERT_GE(pty.near, 0);
        std::vector<TimedWrite> writes;
        for (const std::vector<uint8_t> &bytes : c.writes)
            writes.push_back({writes.empty() ? 0 : 100, bytes});
        const auto sent = std::chrono::steady_clock::now();
        std::thread slave = writeInTurn(pty, sent, std::move(writes));
        // 300 baud: the request crosses in 383 ms, time enough for a busy machine to bring every write before it,
        // each apart. No bound beyond the crossing.
        ModbusWire::LineEcho echo;
        const ModbusWire::AnswerStart start =
            ModbusWire::takeAnswerStart(pty.near, sent, c.request.data(), c.request.size(), 300, 10, 0, &echo);
        slave.join();
        EXPECT_EQ(start.bytes, c.kept);
        EXPECT_EQ(start.dropped, c.dropped);
        EXPECT_EQ(start.early, !c.kept.empty());
        EXPECT_EQ(echo.kind(), c.learnt);
    }
    ModbusWire::LineEcho echo;
    const ModbusWire::AnswerStart none =
        ModbusWire::takeAnswerStart(-1, std::chrono::steady_clock::now(), read.data(), read.size(), 300, 10, 0, &echo);
    EXPECT_TRUE(none.bytes.empty());
    EXPECT_FALSE(none.dropped);
}

// A whole answer that fits a request before it could have crossed the line and another within the line's own answer
// time (a slave on a virtual line answering at once, a converter's copy of an earlier answer beside it, either first)
// cannot be told apart: the reading taken is thrown away, the first of a round too, when nothing else is held. One
// answer alone before the crossing gives a reading that stands.
TEST(ModbusLine, TwoAnswersInOnesTimeGiveNoReading)
{
    using Verdict = ModbusWire::ReadingHold::Verdict;
    const std::vector<uint8_t> read = sealed({1, 3, 0, 0, 0, 1});
    const std::vector<uint8_t> own = sealed({1, 3, 2, 0x03, 0xE8});
    const std::vector<uint8_t> copy = sealed({1, 3, 2, 0x04, 0x06});
    struct Case
    {
        const char *name;
        std::vector<TimedWrite> writes;
        const std::vector<uint8_t> &kept;
        bool undecided;
        Verdict verdict;
    };
    // At 300 baud the request crosses in 383 ms and the line's own answer ends 233 ms later.
    const Case cases[] = {
        {"the slave's answer, then a copy, both before the crossing", {{0, own}, {100, copy}}, copy, true,
         Verdict::Void},
        {"the slave's answer before the crossing, a copy after it", {{0, own}, {450, copy}}, copy, true, Verdict::Void},
        {"a copy before the crossing, the slave's answer after it", {{0, copy}, {450, own}}, own, true, Verdict::Void},
        {"the slave's answer alone before the crossing", {{0, own}}, own, false, Verdict::Stand},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawPty pty;
        ASSERT_GE(pty.near, 0);
        const auto sent = std::chrono::steady_clock::now();
        std::thread slave = writeInTurn(pty, sent, c.writes);
        ModbusWire::LineEcho echo;
        const ModbusWire::AnswerStart start =
            ModbusWire::takeAnswerStart(pty.near, sent, read.data(), read.size(), 300, 10, 1000, &echo);
        slave.join();
        EXPECT_EQ(start.bytes, c.kept);
        EXPECT_EQ(start.undecided, c.undecided);
        // As a master holds the round's first reading, nothing held before it.
        ModbusWire::ReadingHold hold;
        hold.hold(sent, std::chrono::steady_clock::now(), start.early, int(read.size()), start.bytes.data(),
                  int(start.bytes.size()), 300, 10, 1000, start.undecided);
        EXPECT_EQ(hold.settle(pty.near, ModbusWire::rtuFrameGapMs(300, 10), true), c.verdict);
    }
}

// An answer of 7 bytes for the held readings.
const uint8_t kAnswer[7] = {1, 3, 2, 0x04, 0xD2, 0x3A, 0xD9};

// An answer is known to have come after its request crossed only when the line was seen empty since the crossing: one
// read late, by a thread the machine held, may be a copy sent as the request went, and is taken as early. Bytes read
// late that fit no answer are the answer, which the master refuses: they may be this request's own answer broken, and
// what comes behind them no answer to it. At 115200 baud the request crosses in under a millisecond, not at once.
TEST(ModbusLine, AnAnswerReadLateIsTakenForEarly)
{
    const std::vector<uint8_t> read = sealed({1, 3, 0, 0, 0, 1});
    const std::vector<uint8_t> answer = sealed({1, 3, 2, 0x04, 0xD2});
    std::vector<uint8_t> broken = answer;
    broken.back() ^= 0xFF;
    const std::vector<uint8_t> otherStation = sealed({2, 3, 2, 0x04, 0xD2});
    struct Case
    {
        const char *name;
        const std::vector<uint8_t> &frame;
        int baud;
        int writtenAfterMs, readAfterMs;
        bool early;
    };
    // At 9600 baud the request crosses in 12 ms.
    const Case cases[] = {
        {"sent at once, read 60 ms later", answer, 9600, 0, 60, true},
        {"sent 40 ms after, read as it comes", answer, 9600, 40, 0, false},
        {"sent 40 ms after, read 80 ms later", answer, 9600, 40, 80, true},
        {"sent at once, read 60 ms later, 115200 baud", answer, 115200, 0, 60, true},
        {"a broken checksum sent 40 ms after, read 80 ms later", broken, 9600, 40, 80, false},
        {"a broken checksum sent at once, read 60 ms later", broken, 9600, 0, 60, false},
        {"another station's answer sent 40 ms after, read 80 ms later", otherStation, 9600, 40, 80, false},
        {"a broken checksum sent at once, read 60 ms later, 115200 baud", broken, 115200, 0, 60, false},
    };
    RawPty pty;
    ASSERT_GE(pty.near, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto sent = std::chrono::steady_clock::now();
        std::thread slave = writeInTurn(pty, sent, {{c.writtenAfterMs, c.frame}});
        std::this_thread::sleep_until(sent + std::chrono::milliseconds(c.readAfterMs));
        ModbusWire::LineEcho echo;
        const ModbusWire::AnswerStart start =
            ModbusWire::takeAnswerStart(pty.near, sent, read.data(), read.size(), c.baud, 10, 1000, &echo);
        slave.join();
        EXPECT_EQ(start.bytes, c.frame);
        EXPECT_EQ(start.early, c.early);
        EXPECT_FALSE(start.dropped);
        ModbusWire::discardLineInput(pty.near);
    }
}

// Held readings stand once the line has stayed quiet long enough behind the last request, and are thrown away by a
// byte meanwhile, a spoil, or an answer taken in less than half the first one's round trip.
TEST(ModbusLine, HeldReadingsStandOnlyOnAQuietLine)
{
    using Clock = std::chrono::steady_clock;
    using Verdict = ModbusWire::ReadingHold::Verdict;
    RawPty pty;
    ASSERT_GE(pty.near, 0);
    ModbusWire::ReadingHold hold;
    EXPECT_EQ(hold.settle(pty.near, 2, false), Verdict::Stand);

    // A request of 8 and an answer of 7 bytes at 19200 baud take 8 ms on the line in whole milliseconds; a trip of
    // 40 ms waits 60 from the request, and the slave's turnaround (the trip less the line's time) and half again
    // from the answer: 88, each with 5 ms more for the line's jitter: 93.
    auto sent = Clock::now();
    hold.hold(sent, sent + std::chrono::milliseconds(40), false, 8, kAnswer, 7, 19200, 10, 1000, false);
    EXPECT_TRUE(hold.holding());
    EXPECT_GT(hold.quietLeft().count(), 0);
    EXPECT_LE(hold.quietLeft().count(), 93);
    if (Clock::now() < sent + std::chrono::milliseconds(70)) {
        EXPECT_EQ(hold.settle(pty.near, 2, false), Verdict::Pending);
    }
    EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Stand);
    EXPECT_GE(Clock::now(), sent + std::chrono::milliseconds(93));
    EXPECT_FALSE(hold.holding());
    EXPECT_EQ(hold.quietLeft().count(), 0);

    // A byte while it waits: thrown away, and the line is left quiet.
    sent = Clock::now();
    hold.hold(sent, sent, false, 8, kAnswer, 7, 19200, 10, 1000, false);
    ASSERT_EQ(::write(pty.far, "x", 1), 1);
    EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Void);
    EXPECT_FALSE(pty.nearReadable());

    // Spoiled, a closed line's: thrown away at once.
    sent = Clock::now();
    hold.hold(sent, sent, false, 8, kAnswer, 7, 19200, 10, 1000, false);
    hold.spoil();
    EXPECT_EQ(hold.settle(-1, 2, false), Verdict::Void);

    // The first answer in 40 ms, the next in 5: the next came before the slave could answer.
    sent = Clock::now();
    hold.hold(sent - std::chrono::milliseconds(40), sent, false, 8, kAnswer, 7, 19200, 10, 1000, false);
    hold.hold(sent, sent + std::chrono::milliseconds(5), false, 8, kAnswer, 7, 19200, 10, 1000, false);
    EXPECT_EQ(hold.settle(pty.near, 2, false), Verdict::Void);

    // The slave's answer in 35 ms, then one in 20 that stands (a copy past half the first one's time cannot be told);
    // the first of the next readings taken in 40, the next in 10: a copy, which the shorter trip remembered must not
    // let stand. Nor may an answer in less than half the first one's time where the first was read late (76 ms): a
    // busy machine costs the readings, never a value another request's answer gave.
    sent = Clock::now();
    hold.hold(sent, sent + std::chrono::milliseconds(35), false, 8, kAnswer, 7, 19200, 10, 1000, false);
    hold.hold(sent, sent + std::chrono::milliseconds(20), false, 8, kAnswer, 7, 19200, 10, 1000, false);
    EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Stand);
    for (const int firstMs : {40, 76}) {
        sent = Clock::now();
        hold.hold(sent - std::chrono::milliseconds(firstMs), sent, false, 8, kAnswer, 7, 19200, 10, 1000, false);
        hold.hold(sent, sent + std::chrono::milliseconds(firstMs == 40 ? 10 : 35), false, 8, kAnswer, 7, 19200, 10,
                  1000, false);
        EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Void) << "first taken in " << firstMs << " ms";
    }
    sent = Clock::now();
    hold.hold(sent - std::chrono::milliseconds(76), sent, false, 8, kAnswer, 7, 19200, 10, 1000, false);
    hold.hold(sent, sent + std::chrono::milliseconds(5), false, 8, kAnswer, 7, 19200, 10, 1000, false);
    EXPECT_EQ(hold.settle(pty.near, 2, false), Verdict::Void);

    // A spoil with nothing held spoils nothing later.
    hold.spoil();
    sent = Clock::now();
    hold.hold(sent, sent, false, 8, kAnswer, 7, 19200, 10, 1000, false);
    EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Stand);
}

// The slave's round trip is measured from answers that came after their request crossed and from a frame more found
// while readings waited, unless it copies an answer taken; it holds for the readings held and those after them
// until another is measured. An answer taken before the crossing (a copy a converter sent again) measures none and
// waits as long as the slave's own answer may take; an undecided one, which may be such a copy, only lengthens it.
TEST(ModbusLine, HeldReadingsWaitForTheSlavesOwnRoundTrip)
{
    using Clock = std::chrono::steady_clock;
    using Verdict = ModbusWire::ReadingHold::Verdict;
    RawPty pty;
    ASSERT_GE(pty.near, 0);
    ModbusWire::ReadingHold hold;
    // A copy taken at once that waits only the line's own 8 ms and half again and 5 for the line's jitter, and
    // stands.
    const auto copyWaitsTheLinesTime = [&hold, &pty] {
        const auto at = Clock::now();
        hold.hold(at, at, true, 8, kAnswer, 7, 19200, 10, 1000, false);
        EXPECT_LE(hold.quietLeft().count(), 17);
        EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Stand);
    };
    // Early answers leave no round trip behind.
    auto sent = Clock::now();
    hold.hold(sent, sent + std::chrono::milliseconds(30), true, 8, kAnswer, 7, 19200, 10, 1000, false);
    EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Stand);
    copyWaitsTheLinesTime();

    // The slave's answer in 40 ms, then a frame 50 ms after the request while the reading waits: thrown away. Copies
    // taken at once next measure nothing, so each waits those 50 ms and half again, however many stood; an answer
    // of the slave's own in 5 ms measures anew, and the readings after it wait the line's own time again.
    sent = Clock::now();
    hold.hold(sent, sent + std::chrono::milliseconds(40), false, 8, kAnswer, 7, 19200, 10, 1000, false);
    std::thread late = writeInTurn(pty, sent, {{50, {1, 3, 2, 0, 9, 0x78, 0x42}}});
    EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Void);
    late.join();
    for (int copies = 0; copies < 3; ++copies) {
        sent = Clock::now();
        hold.hold(sent, sent, true, 8, kAnswer, 7, 19200, 10, 1000, false);
        EXPECT_GE(hold.quietLeft().count(), 70) << "copies taken before: " << copies;
        EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Stand);
    }
    sent = Clock::now();
    hold.hold(sent, sent + std::chrono::milliseconds(5), false, 8, kAnswer, 7, 19200, 10, 1000, false);
    EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Stand);
    copyWaitsTheLinesTime();

    // The slave's answers measured at 50 ms; then two copies that came after the crossing, in 11 and in 2 ms: thrown
    // away by the second, which came in less than half the first one's time, and neither shortens the round trip.
    // Readings that stand in 5 ms, the slave's own, measure it anew; so do readings thrown away by a frame more that
    // copies their answer.
    sent = Clock::now();
    hold.hold(sent, sent + std::chrono::milliseconds(50), false, 8, kAnswer, 7, 19200, 10, 1000, false);
    late = writeInTurn(pty, sent, {{60, {1, 3, 2, 0, 9, 0x78, 0x42}}});
    EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Void);
    late.join();
    sent = Clock::now();
    hold.hold(sent, sent + std::chrono::milliseconds(11), false, 8, kAnswer, 7, 19200, 10, 1000, false);
    hold.hold(sent, sent + std::chrono::milliseconds(2), false, 8, kAnswer, 7, 19200, 10, 1000, false);
    EXPECT_EQ(hold.settle(pty.near, 2, false), Verdict::Void);
    sent = Clock::now();
    hold.hold(sent, sent + std::chrono::milliseconds(2), false, 8, kAnswer, 7, 19200, 10, 1000, false);
    EXPECT_GE((hold.quietLeft() + std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent)).count(),
              90);
    EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Stand);
    sent = Clock::now();
    hold.hold(sent, sent + std::chrono::milliseconds(5), false, 8, kAnswer, 7, 19200, 10, 1000, false);
    EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Stand);
    copyWaitsTheLinesTime();
    sent = Clock::now();
    hold.hold(sent, sent + std::chrono::milliseconds(50), false, 8, kAnswer, 7, 19200, 10, 1000, false);
    late = writeInTurn(pty, sent, {{60, {1, 3, 2, 0, 9, 0x78, 0x42}}});
    EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Void);
    late.join();
    sent = Clock::now();
    hold.hold(sent, sent + std::chrono::milliseconds(5), false, 8, kAnswer, 7, 19200, 10, 1000, false);
    late = writeInTurn(pty, sent, {{10, std::vector<uint8_t>(kAnswer, kAnswer + 7)}});
    EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Void);
    late.join();
    copyWaitsTheLinesTime();

    // A copy of the answer taken, 30 ms after: thrown away, and it measures nothing.
    sent = Clock::now();
    hold.hold(sent, sent, true, 8, kAnswer, 7, 19200, 10, 1000, false);
    hold.hold(sent, sent, true, 8, kAnswer, 7, 19200, 10, 100, false);
    late = writeInTurn(pty, sent, {{5, std::vector<uint8_t>(kAnswer, kAnswer + 7)}});
    EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Void);
    late.join();
    copyWaitsTheLinesTime();

    // The slave's answer in 80 ms; then an undecided one in 9 (two answers within one's time, the one kept maybe the
    // copy): thrown away, and its trip only lengthens the slave's, so a copy taken at once next still waits those
    // 80 ms and half again.
    sent = Clock::now();
    hold.hold(sent, sent + std::chrono::milliseconds(80), false, 8, kAnswer, 7, 19200, 10, 1000, false);
    EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Stand);
    sent = Clock::now();
    hold.hold(sent, sent + std::chrono::milliseconds(9), false, 8, kAnswer, 7, 19200, 10, 1000, true);
    EXPECT_EQ(hold.settle(pty.near, 2, false), Verdict::Void);
    sent = Clock::now();
    hold.hold(sent, sent, true, 8, kAnswer, 7, 19200, 10, 1000, false);
    EXPECT_GE((hold.quietLeft() + std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent)).count(),
              120);
    EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Stand);

    // Another line: what was measured is forgotten, the readings held keep their wait.
    sent = Clock::now();
    hold.hold(sent, sent + std::chrono::milliseconds(40), false, 8, kAnswer, 7, 19200, 10, 1000, false);
    hold.forgetTrips();
    hold.hold(sent, sent + std::chrono::milliseconds(40), true, 8, kAnswer, 7, 19200, 10, 1000, false);
    EXPECT_GE(hold.quietLeft().count(), 40);
    EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Stand);
    copyWaitsTheLinesTime();
}

// A slave whose answers vary by half its shortest round trip, seen through a line that hands answers on a few
// milliseconds late now and then (a USB adapter, a serial server, a busy machine): after its own answer measured
// at the short end, a copy taken at once waits until its slowest answer has surely been seen, at a high rate too.
TEST(ModbusLine, HeldReadingsWaitForTheSlowestAnswerALineHandsOn)
{
    using Clock = std::chrono::steady_clock;
    using Verdict = ModbusWire::ReadingHold::Verdict;
    struct Case
    {
        const char *name;
        int baud;
        int fromMs, toMs; // the slave's delay after its request crossed
    };
    const Case cases[] = {
        {"20-30 ms late, 57600 baud", 57600, 20, 30},
        {"30-40 ms late, 115200 baud", 115200, 30, 40},
        {"60-80 ms late, 9600 baud", 9600, 60, 80},
    };
    // What a line may add to when an answer is seen.
    constexpr int kJitterMs = 5;
    RawPty pty;
    ASSERT_GE(pty.near, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModbusWire::ReadingHold hold;
        const int crossedMs =
            int(std::chrono::duration_cast<std::chrono::milliseconds>(ModbusWire::rtuEarliestAnswer(8, c.baud, 10)).count());
        auto sent = Clock::now();
        hold.hold(sent, sent + std::chrono::milliseconds(crossedMs + c.fromMs), false, 8, kAnswer, 7, c.baud, 10,
                  1000, false);
        EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Stand);

        sent = Clock::now();
        hold.hold(sent, sent, true, 8, kAnswer, 7, c.baud, 10, 1000, false);
        const auto waited =
            hold.quietLeft() + std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
        EXPECT_GE(waited.count(), crossedMs + c.toMs + kJitterMs);
        EXPECT_EQ(hold.settle(pty.near, 2, true), Verdict::Stand);
    }
}
