#include "ProgramRun.h"

#include <vm/program/InstanceMemory.h>

#include <string>

using namespace Asm;

namespace {

class Strings : public ProgramRun
{};

constexpr quint16 SMOV = 0x01B2, SADD = 0x01A4, LEN = 0x01A6, LEFT = 0x01AA, RIGHT = 0x01A8, MIDR = 0x01AC,
                  MIDW = 0x01AE, INSTR = 0x01B0;

TEST_F(Strings, MoveConcatAndLength)
{
    setText(0, "");
    setD(10, 0x4141);
    run(Program{w({LD, SM(0), SMOV}), D(0), D(10), w({END})});
    EXPECT_EQ(d(10), 0x4100) << "an empty text writes one NUL byte";
    setText(0, "ABC");
    setText(4, "DE");
    run(Program{w({LD, SM(0), SADD}), D(0), D(4), D(10), w({LEN}), D(10), D(20), w({END})});
    EXPECT_EQ(text(10), "ABCDE");
    EXPECT_EQ(d(20), 5);
    // Five characters and the NUL need three further words of the region.
    run(Program{w({LD, SM(0), SADD}), D(0), D(4), SD(2237), w({END})});
    expectOperandError();
}

TEST_F(Strings, TextFillingTheOperandBufferStillEnds)
{
    setText(0, std::string(200, 'z'));
    run(Program{w({LD, SM(0), SMOV}), D(0), D(200), w({LEN}), D(0), D(400), w({END})});
    EXPECT_EQ(text(200), std::string(128, 'z'));
    EXPECT_EQ(d(400), 128);
    expectNoError();
}

TEST_F(Strings, ConstantTextOperand)
{
    run(Program{w({LD, SM(0), SMOV}), op(0x8A82, quint16('A' | 'B' << 8)), op(0x8A83, 0), D(10), w({END})});
    EXPECT_EQ(text(10), "AB");
}

TEST_F(Strings, LeftRightAndMiddleParts)
{
    setText(0, "ABCDEF");
    run(Program{w({LD, SM(0), LEFT}), D(0), D(10), k(2), w({RIGHT}), D(0), D(20), k(2), w({LEFT}), D(0), D(30),
                k(0), w({END})});
    EXPECT_EQ(text(10), "AB");
    EXPECT_EQ(text(20), "EF");
    EXPECT_EQ(text(30), "");
    expectNoError();
    run(Program{w({LD, SM(0), LEFT}), D(0), D(10), k(7), w({END})});
    expectOperandError();

    struct Mid
    {
        qint16 s, c;
        const char *result;  // nullptr: refused
    };
    for (const Mid &m : {Mid{2, 3, "BCD"}, Mid{2, -1, "BCDEF"}, Mid{2, 5, nullptr}, Mid{0, 1, nullptr}}) {
        setText(10, "old");
        setD(40, quint16(m.s));
        setD(41, quint16(m.c));
        run(Program{w({LD, SM(0), MIDR}), D(0), D(10), D(40), w({END})});
        if (m.result) {
            expectNoError();
            EXPECT_EQ(text(10), m.result) << m.s << " " << m.c;
        } else {
            expectOperandError();
            EXPECT_EQ(text(10), "old");
        }
    }
}

TEST_F(Strings, MidWriteOverwritesInPlace)
{
    setText(0, "XY");
    for (const auto &[s, result] : {std::pair<int, const char *>{3, "ABXYEF"}, {6, "ABCDEX"}}) {
        setText(10, "ABCDEF");
        setD(40, quint16(s));
        setD(41, 2);
        run(Program{w({LD, SM(0), MIDW}), D(0), D(10), D(40), w({END})});
        EXPECT_EQ(text(10), result);
    }
    expectNoError();
}

TEST_F(Strings, Search)
{
    setText(0, "CD");
    setText(4, "ABCDCD");
    setText(8, "XY");
    run(Program{w({LD, SM(0), INSTR}), D(0), D(4), D(20), k(1), w({INSTR}), D(0), D(4), D(21), k(4), w({INSTR}),
                D(8), D(4), D(22), k(1), w({END})});
    EXPECT_EQ(d(20), 3);
    EXPECT_EQ(d(21), 5);
    EXPECT_EQ(d(22), 0);
    run(Program{w({LD, SM(0), INSTR}), D(0), D(4), D(20), k(0), w({END})});
    expectOperandError();
}

// The typed string functions.
struct StringCase
{
    const char *name;
    quint16 code;
    std::vector<std::string> texts;  // in D0, D70, D140
    std::vector<qint16> numbers;     // L and P, after the texts
    std::string result;
};

class StringFunctions : public Strings, public ::testing::WithParamInterface<StringCase> {};

TEST_P(StringFunctions, Results)
{
    const StringCase &c = GetParam();
    Words body{c.code};
    for (size_t i = 0; i < c.texts.size(); ++i) {
        setText(int(70 * i), c.texts[i]);
        const Words t = D(int(70 * i));
        body.insert(body.end(), t.begin(), t.end());
    }
    for (qint16 n : c.numbers) {
        const Words t = k(n);
        body.insert(body.end(), t.begin(), t.end());
    }
    const Words out = D(300);
    body.insert(body.end(), out.begin(), out.end());
    setText(300, "old");
    run(Program{w({LD, SM(0)}), body, w({END})});
    expectNoError();
    if (c.code == 0x9200 || c.code == 0x9208)
        EXPECT_EQ(std::to_string(d(300)), c.result);
    else
        EXPECT_EQ(text(300), c.result);
}

const std::string k100(100, 'a');
const std::string k127(127, 'b');

INSTANTIATE_TEST_SUITE_P(Rows, StringFunctions, ::testing::Values(
    StringCase{"LenEmpty", 0x9200, {""}, {}, "0"},
    StringCase{"Len127", 0x9200, {k127}, {}, "127"},
    StringCase{"Left", 0x9201, {"ABCDE"}, {2}, "AB"},
    StringCase{"LeftLong", 0x9201, {"ABCDE"}, {9}, "ABCDE"},
    StringCase{"LeftNegative", 0x9201, {"ABCDE"}, {-1}, ""},
    StringCase{"Right", 0x9202, {"ABCDE"}, {2}, "DE"},
    StringCase{"RightAll", 0x9202, {"ABCDE"}, {5}, "ABCDE"},
    StringCase{"Mid", 0x9203, {"ABCDE"}, {2, 2}, "BC"},
    StringCase{"MidToTheEnd", 0x9203, {"ABCDE"}, {9, 4}, "DE"},
    StringCase{"MidBehind", 0x9203, {"ABCDE"}, {2, 6}, ""},
    StringCase{"Insert", 0x9205, {"ABCDE", "xy"}, {2}, "ABxyCDE"},
    StringCase{"InsertAtEnd", 0x9205, {"ABCDE", "xy"}, {5}, "ABCDE"},
    StringCase{"InsertAtZero", 0x9205, {"ABCDE", "xy"}, {0}, "ABCDE"},
    StringCase{"InsertCutTo127", 0x9205, {k100, k100}, {50}, std::string(50, 'a') + std::string(77, 'a')},
    StringCase{"Delete", 0x9206, {"ABCDE"}, {2, 2}, "ADE"},
    StringCase{"DeleteToTheEnd", 0x9206, {"ABCDE"}, {9, 3}, "AB"},
    StringCase{"DeleteTheLast", 0x9206, {"ABC"}, {1, 3}, "AB"},
    StringCase{"DeleteTwoToTheLast", 0x9206, {"ABC"}, {2, 2}, "A"},
    StringCase{"DeletePastTheLast", 0x9206, {"ABC"}, {1, 4}, ""},
    StringCase{"DeleteNothing", 0x9206, {"ABCDE"}, {0, 2}, ""},
    StringCase{"Replace", 0x9207, {"ABCDE", "xy"}, {2, 2}, "AxyDE"},
    StringCase{"ReplaceToTheEnd", 0x9207, {"ABCDE", "xy"}, {9, 3}, "ABxy"},
    StringCase{"ReplaceTheLast", 0x9207, {"ABCDE", "xy"}, {1, 5}, "ABCDxy"},
    StringCase{"ReplacePastTheLast", 0x9207, {"ABCDE", "xy"}, {1, 6}, ""},
    StringCase{"ReplaceAtZero", 0x9207, {"ABCDE", "xy"}, {2, 0}, ""},
    StringCase{"Find", 0x9208, {"ABCABC", "CA"}, {}, "3"},
    StringCase{"FindNone", 0x9208, {"ABC", "X"}, {}, "0"},
    StringCase{"FindEmpty", 0x9208, {"ABC", ""}, {}, "1"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Strings, ConcatCountsAndCuts)
{
    setText(0, "AB");
    setText(70, "");
    setText(140, "CD");
    run(Program{w({LD, SM(0), 0x9204}), k(3), D(0), D(70), D(140), D(300), w({END})});
    EXPECT_EQ(text(300), "ABCD");
    setText(0, k100);
    run(Program{w({LD, SM(0), 0x9204}), k(2), D(0), D(0), D(300), w({END})});
    EXPECT_EQ(text(300), std::string(127, 'a'));
    expectNoError();
    // Not run: COUNT + 1 operands are stepped over; then a move runs.
    run(Program{w({LD, M(0), 0x9204}), k(2), D(0), D(0), D(300), w({LD, SM(0), 0x9211}), k(7), D(400), w({END})});
    EXPECT_EQ(d(400), 7);
    expectNoError();
}

TEST_F(Strings, ResultWhoseNulByteLeavesTheRegionIsRefused)
{
    setText(0, "ABC");
    plcWriteU16(Device::sdOffset(2238), 0x5A5A);
    run(Program{w({LD, SM(0), 0x9201}), D(0), k(3), SD(2238), w({END})});
    expectOperandError();
    EXPECT_EQ(sdWord(2238), 0x5A5A);
}

// A program value of the variable area is bounded by its own bytes: a STRING of 128 bytes takes a
// concatenation cut to 127 characters and its 0 byte whatever the inputs' lengths; one of 10 bytes
// takes 9 characters, and a 10th is refused with the value and the one behind it unchanged.
TEST_F(Strings, AProgramValueTakesTheCharactersAndTheirZeroByte)
{
    const struct
    {
        int bytes;
        int first;
        int second;
        int written;  // -1: refused
    } cases[] = {
        {128, 63, 63, 126}, {128, 63, 64, 127}, {128, 64, 64, 127}, {128, 80, 80, 127}, {128, 127, 127, 127},
        {10, 4, 5, 9},      {10, 5, 5, -1},     {11, 5, 5, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << ": " << c.first << " + " << c.second);
        auto *value = static_cast<quint8 *>(heapAlloc(c.bytes));
        auto *behind = static_cast<quint8 *>(heapAlloc(2));
        ASSERT_TRUE(value && behind);
        std::memset(value, 'z', size_t(c.bytes));
        behind[0] = 0x5A;
        setText(0, std::string(size_t(c.first), 'a'));
        setText(100, std::string(size_t(c.second), 'b'));
        setD32(300, qint32(plcBitAddressOf(value)));
        run(Program{w({LD, SM(0), 0x9204}), k(2), D(0), D(100), op(OperandKind::WordPointer, 2 * 300), w({END})});
        const std::string joined = std::string(size_t(c.first), 'a') + std::string(size_t(c.second), 'b');
        if (c.written < 0) {
            expectOperandError();
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(value), size_t(c.bytes)),
                      std::string(size_t(c.bytes), 'z'));
        } else {
            expectNoError();
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(value)), joined.substr(0, size_t(c.written)));
        }
        EXPECT_EQ(behind[0], 0x5A);
        heapFree(behind);
        heapFree(value);
    }
}

} // namespace
