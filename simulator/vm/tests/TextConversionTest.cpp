/*
 * Assembles short programs around the text conversion instructions, runs them on the VM and checks
 * the device words, flags and errors they leave. SM161 is shared state: it selects one character
 * per word or two packed characters per word, and it stays as set for later runs of the same test.
 * Larger groups of cases are rows in a table with one loop over them. Refused conversions are
 * checked for what they leave in the destination as well as for the error.
 */
#include "InstructionCase.h"
#include "ProgramRun.h"

#include <limits>
#include <string>

using namespace Asm;

namespace {

class TextConversion : public ProgramRun
{
protected:
    // Copies raw bytes from the device image, so a NUL does not shorten the result and untouched
    // filler can be compared like text.
    std::string bytes(int n, int count) const
    {
        return std::string(reinterpret_cast<const char *>(vmImage() + Device::dOffset(n)), size_t(count));
    }
    void byteMode(bool on) { plcWriteBit(Device::sm(161), on); }
};

// ASCI, HEX, CCD and CRC are the code words that HexCheck.cpp binds to hexToAscii, asciiToHex,
// checkCode and crc.
constexpr quint16 ASCI = 0x00B4, HEX = 0x00B6, CCD = 0x00B8, CRC = 0x0188, ESTR = 0x00F9, EVAL = 0x00FB,
                  STR = 0x01A0, DSTR = 0x01A1, VAL = 0x01A2, DVAL = 0x01A3;

TEST_F(TextConversion, HexDigitsToAsciiInBothModes)
{
    // The most significant digit comes first. Packed, '1' '2' gives 0x3231 because the first
    // character takes the low byte, and 'A' 'B' gives 0x4241.
    setD(0, 0x12AB);
    byteMode(false);
    run(Program{w({LD, SM(0), ASCI}), D(0), D(10), k(4), w({END})});
    EXPECT_EQ(d(10), 0x3231);
    EXPECT_EQ(d(11), 0x4241);
    byteMode(true);
    run(Program{w({LD, SM(0), ASCI}), D(0), D(20), k(4), w({END})});
    // In 8-bit mode each character has its own word with a zero high byte, so the fourth one is in
    // D23.
    EXPECT_EQ(d(20), 0x31);
    EXPECT_EQ(d(23), 0x42);
    expectNoError();
    // Four digits read two words of S (n / 4 further words), three read one.
    run(Program{w({LD, SM(0), ASCI}), SD(2239), D(20), k(4), w({END})});
    expectOperandError();
    run(Program{w({LD, SM(0), ASCI}), SD(2239), D(20), k(3), w({END})});
    expectNoError();
}

TEST_F(TextConversion, AsciiToHexStopsAtTheFirstInvalidCharacter)
{
    byteMode(false);
    setText(0, "12ab");
    // The destination must be cleared first: the instruction replaces only the digits it converts
    // and keeps the rest of the word.
    setD(10, 0);
    run(Program{w({LD, SM(0), HEX}), D(0), D(10), k(4), w({END})});
    EXPECT_EQ(d(10), 0x12AB);
    expectNoError();
    // The fifth position lies behind the four digits and holds no hex digit, so the larger count
    // alone makes the same text fail.
    run(Program{w({LD, SM(0), HEX}), D(0), D(10), k(5), w({END})});
    expectOperandError();
    // With two digits the '1' belongs at shift 4, which gives 0x10; 'G' then ends the loop and
    // nothing is rolled back.
    setText(0, "1G");
    setD(10, 0);
    run(Program{w({LD, SM(0), HEX}), D(0), D(10), k(2), w({END})});
    expectOperandError();
    EXPECT_EQ(d(10), 0x10) << "the digit before the invalid one is written";
    // 8-bit mode reads the low byte of each character word: positions
    // behind the 128-byte text count as its padding.
    byteMode(true);
    // The words hold valid digits well past the limit, so the refusal can only come from the
    // position: character 64 would be at byte 2 * 64 = 128, the first one outside the text.
    for (int i = 0; i < 70; ++i)
        setD(100 + i, '1');
    run(Program{w({LD, SM(0), HEX}), D(100), D(10), k(65), w({END})});
    expectOperandError();
}

TEST_F(TextConversion, CheckCodeAndCrc)
{
    byteMode(true);
    setD(0, 1);
    setD(1, 2);
    setD(2, 3);
    run(Program{w({LD, SM(0), CCD}), D(0), D(10), k(3), w({END})});
    // The sum goes to the first word, 1 + 2 + 3 = 6, and the XOR to the second, 1 ^ 2 ^ 3 = 0.
    EXPECT_EQ(d(10), 6);
    EXPECT_EQ(d(11), 0);
    // The nearest counts on either side of the accepted range 1 to 256.
    for (qint16 n : {qint16(0), qint16(257)}) {
        run(Program{w({LD, SM(0), CCD}), D(0), D(10), k(n), w({END})});
        expectOperandError();
    }

    // The digits "123456789" are the customary check input for a CRC, and 0x4B37 is its known
    // result for the Modbus variant.
    for (int i = 0; i < 9; ++i)
        setD(20 + i, quint16('1' + i));
    run(Program{w({LD, SM(0), CRC}), D(20), D(40), k(9), w({END})});
    EXPECT_EQ(d(40), 0x4B37);
    const quint16 request[6] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};
    for (int i = 0; i < 6; ++i)
        setD(50 + i, request[i]);
    run(Program{w({LD, SM(0), CRC}), D(50), D(41), k(6), w({END})});
    EXPECT_EQ(d(41), 0xCDC5);
    // Timer values are four-byte cells. The 0xAB in the second byte must stay out of the CRC, so
    // the result has to equal that of the plain words.
    for (int i = 0; i < 6; ++i)
        plcWriteU32(Device::kTimerValueBytes + 4 * i, request[i] | 0xAB00);
    run(Program{w({LD, SM(0), CRC}), tv(0), D(42), k(6), w({END})});
    EXPECT_EQ(d(42), 0xCDC5) << "one byte from each cell";
    expectNoError();
    run(Program{w({LD, SM(0), CRC}), D(20), D(43), k(0), w({END})});
    expectOperandError();

    byteMode(false);
    // The same nine digits packed two per word, the odd last one alone in a low byte.
    const quint16 packed[5] = {0x3231, 0x3433, 0x3635, 0x3837, 0x0039};
    for (int i = 0; i < 5; ++i)
        setD(60 + i, packed[i]);
    // A count of 0 is accepted in 16-bit mode and yields the CRC start value, while 8-bit mode
    // refused it above.
    run(Program{w({LD, SM(0), CRC}), D(60), D(44), k(9), w({CRC}), D(60), D(45), k(0), w({END})});
    EXPECT_EQ(d(44), 0x4B37);
    EXPECT_EQ(d(45), 0xFFFF);
    expectNoError();
}

struct TextRow
{
    const char *name;
    // ESTR takes three words: form (0 decimal, 1 exponent), total width and decimals. STR and DSTR
    // take width and decimals only.
    std::vector<qint16> format;
    Words instruction;  // opcode and operands; the format block is D0, the text D10
    std::string expected;  // empty: refused
};

TEST_F(TextConversion, NumbersToText)
{
    // The sign stands in the first column and the number is right-aligned, so -1234 with two
    // decimals in eight columns becomes "-  12.34". "12345.00" needs exactly eight characters,
    // hence width 8 passes and width 6 is refused.
    const TextRow rows[] = {
        {"Decimal", {0, 8, 2}, Program{w({ESTR}), real(3.5f), D(0), D(10)}.words(), "    3.50"},
        {"Negative", {0, 8, 2}, Program{w({ESTR}), real(-3.5f), D(0), D(10)}.words(), "-   3.50"},
        {"TooLong", {0, 6, 2}, Program{w({ESTR}), real(12345.0f), D(0), D(10)}.words(), ""},
        {"Exact", {0, 8, 2}, Program{w({ESTR}), real(12345.0f), D(0), D(10)}.words(), "12345.00"},
        {"Exponent", {1, 10, 2}, Program{w({ESTR}), real(1500.0f), D(0), D(10)}.words(), "  1.50E+03"},
        {"ExponentTooShort", {1, 5, 2}, Program{w({ESTR}), real(1500.0f), D(0), D(10)}.words(), ""},
        {"UnknownForm", {2, 10, 2}, Program{w({ESTR}), real(1500.0f), D(0), D(10)}.words(), ""},
        {"Word", {8, 2}, Program{w({STR}), D(0), k(-1234), D(10)}.words(), "-  12.34"},
        {"WordTooWide", {9, 2}, Program{w({STR}), D(0), k(1), D(10)}.words(), ""},
        {"Double", {12, 3}, Program{w({DSTR}), D(0), k32(-1234567), D(10)}.words(), "-   1234.567"},
    };
    for (const TextRow &r : rows) {
        for (size_t i = 0; i < r.format.size(); ++i)
            setD(int(i), quint16(r.format[i]));
        // The filler shows whether a refused conversion has touched the start of the destination.
        setText(10, std::string(24, '#'));
        run(Program{w({LD, SM(0)}), r.instruction, w({END})});
        if (r.expected.empty()) {
            expectOperandError();
            EXPECT_EQ(bytes(10, 4), "####") << r.name;
        } else {
            expectNoError();
            EXPECT_EQ(bytes(10, int(r.expected.size())), r.expected) << r.name;
        }
    }
}

TEST_F(TextConversion, TextToReal)
{
    struct Row
    {
        const char *text;
        float value;
        quint16 flag;  // 0: none
        bool refused;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // 1e39 exceeds the largest float and becomes infinity with the carry flag. The space inside "1
    // 2.5" is skipped, which gives 12.5, while a second point, a stray letter or 25 digits are
    // refused.
    for (const Row &r : {Row{"1.5E3", 1500.0f, 0, false}, Row{"0", 0.0f, Device::SM_Zero, false},
                         Row{"-2", -2.0f, Device::SM_Borrow, false}, Row{"1e39", inf, Device::SM_Carry, false},
                         Row{"1 2.5", 12.5f, 0, false}, Row{"1..2", 0, 0, true},
                         Row{"1234567890123456789012345", 0, 0, true}, Row{"12x", 0, 0, true}}) {
        setText(0, r.text);
        // A marker value that a refused conversion must leave in place.
        setD32(40, 0x7777);
        run(Program{w({LD, SM(0), EVAL}), D(0), D(40), w({END})});
        if (r.refused) {
            expectOperandError();
            EXPECT_EQ(d32(40), 0x7777) << r.text;
            continue;
        }
        expectNoError();
        EXPECT_EQ(quint32(d32(40)), realBits(r.value)) << r.text;
        // All three flags are checked on each accepted row; a row with flag 0 matches none of
        // them, so all must be off.
        for (quint16 f : {Device::SM_Zero, Device::SM_Borrow, Device::SM_Carry})
            EXPECT_EQ(bit(f), f == r.flag) << r.text << " flag " << f;
    }
}

TEST_F(TextConversion, TextToIntegers)
{
    setText(0, "12.34");
    // "12.34" yields three results: its length 5 and its 2 decimals in the register pair, and the
    // digits without the point, 1234, as the value.
    run(Program{w({LD, SM(0), VAL}), D(0), D(20), D(30), w({DVAL}), D(0), D(22), D(32), w({END})});
    expectNoError();
    EXPECT_EQ(d(30), 1234);
    EXPECT_EQ(d(20), 5);
    EXPECT_EQ(d(21), 2);
    EXPECT_EQ(d32(32), 1234);
    setText(0, "1.234");
    setD(30, 9);
    run(Program{w({LD, SM(0), VAL}), D(0), D(20), D(30), w({END})});
    expectOperandError();
    EXPECT_EQ(d(30), 9);
    // 123456789 is a valid number but does not fit in the 16-bit result.
    for (const char *text : {"123456789", "1", "9e99999"}) {
        setText(0, text);
        run(Program{w({LD, SM(0), VAL}), D(0), D(20), D(30), w({END})});
        expectOperandError();
    }
}

} // namespace
