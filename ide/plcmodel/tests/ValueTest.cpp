/*
 * Checks the way of a PLC value from typed text to bytes and back to text, then into a variable,
 * its XML row and the record that writes it to a PLC. Parsing and formatting are driven by tables
 * of cases, with values written as hex in memory order, low byte first. The variable tests build
 * on both: a text is parsed into the stored bytes, and the display text is made from those bytes
 * again. The last test needs a device description on disk and a process-wide locator for it, which
 * has to be reset at the end.
 */
#include <PrintQt.h>
#include <plcmodel/PLC_Var.h>
#include <plcmodel/TypeTable.h>
#include <plcmodel/TypeText.h>
#include <plcmodel/ValueLiteral.h>
#include <plcmodel/ValueText.h>

#include <QXmlStreamWriter>

#include <gtest/gtest.h>

namespace K = PLC_TypeKind;
namespace F = ValueDisplayFormat;

namespace {

// The values start at 1, so that a member's value cannot be mistaken for its position in the list.
PLC_DataType colorEnum()
{
    return PLC_DataType(QStringLiteral("Color"), {{QStringLiteral("Red"), 1}, {QStringLiteral("Green"), 2}});
}

TEST(IntegerLiteral, BasesPrefixesAndFailures)
{
    // A sign may stand before the H prefix ("-H10" is -16) or after K ("K-5" is -5). A typed
    // literal may carry its own base, as in "WORD#16#FF", which is 15 * 16 + 15 = 255. Underscores
    // between digits and blanks around the text are ignored, and a sign before TRUE has no effect.
    const QList<QPair<const char *, qint64>> good = {
        {"h1f", 31}, {"-H10", -16}, {"K-5", -5}, {"B101", 5}, {"16#FF", 255}, {"WORD#16#FF", 255},
        {"8#17", 15}, {"2#1010_1010", 170}, {"1_000", 1000}, {"-TRUE", 1}, {" false ", 0},
        {"+7", 7}, {"-0", 0}, {" 12 ", 12}, {"123456789012345678", 123456789012345678},
        {"-1234567890123456789", -1234567890123456789}};
    for (const auto &c : good) {
        // The start value is none of the expected results, so the cases that give 0 show that the
        // parser really wrote it.
        qint64 value = -99;
        EXPECT_TRUE(parseIntegerLiteral(QString::fromUtf8(c.first), &value)) << c.first;
        EXPECT_EQ(value, c.second) << c.first;
    }
    // The refusals cover a digit outside its base ("2#102"), a second sign ("K+-5"), blanks inside
    // the text, a prefix or sign without digits, and a number too large for 64 bits. The last
    // entry is a character outside ASCII, which must not pass as a digit.
    for (const char *bad : {"0x10", "", "2#102", "H0x10", "K 5", "K+-5", "99999999999999999999", "H", "-", "+", "12a",
                            "5 5", "\xd9\xa3"}) {
        qint64 value = 0;
        EXPECT_FALSE(parseIntegerLiteral(QString::fromUtf8(bad), &value)) << bad;
    }
}

// One row of the parse table. A null hex stands for a refusal, which differs from a parse that
// succeeds and gives zero bytes.
struct ParseCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and consist of
    // letters, digits and underscores.
    const char *name;
    PLC_DataType type;
    const char *text;
    const char *hex;  // nullptr: the parse fails
};

class ValueParse : public ::testing::TestWithParam<ParseCase> {};

// A refused text must both clear the flag and give no bytes, so that a caller who looks at one of
// them is not misled. The expected hex is in lower case because toHex writes it that way.
TEST_P(ValueParse, GivesLittleEndianBytes)
{
    const ParseCase &c = GetParam();
    bool ok = false;
    const QByteArray bytes = parseValueLiteral(QString::fromUtf8(c.text), c.type, &ok);
    EXPECT_EQ(ok, c.hex != nullptr);
    if (c.hex) {
        EXPECT_EQ(bytes.toHex(), QByteArray(c.hex));
    } else {
        EXPECT_TRUE(bytes.isEmpty());
    }
}

// WORD wraps where other kinds refuse: 70000 - 65536 = 4464 = 0x1170, stored as 70 11. TIME and
// TOD count milliseconds, so 12:00:00 is 43200000 = 0x02932E00. DATE counts days from 1970-01-01,
// so 2024-02-29 is 19782 = 0x4D46, and DT counts whole seconds. REAL refuses 1e-40, which is below
// the normal range of a float, while LREAL takes it. A BOOL text that is not recognised, even "
// TRUE" with its blank, succeeds as 0, and so does a TIME whose body after T# cannot be read.
INSTANTIATE_TEST_SUITE_P(Kinds, ValueParse, ::testing::Values(
    ParseCase{"enum_literal", colorEnum(), "Color#Red", "0100"},
    ParseCase{"enum_any_case", colorEnum(), "color#red", "0100"},
    ParseCase{"enum_number", colorEnum(), "1", "0100"},
    ParseCase{"enum_bare_member", colorEnum(), "Red", nullptr},
    ParseCase{"int_minus_one", PLC_DataType(K::Int), "-1", "ffff"},
    ParseCase{"word_wraps", PLC_DataType(K::Word), "70000", "7011"},
    ParseCase{"dint", PLC_DataType(K::Dint), "16#12345678", "78563412"},
    ParseCase{"lword", PLC_DataType(K::Lword), "1", "0100000000000000"},
    ParseCase{"usint_range", PLC_DataType(K::Usint), "256", nullptr},
    ParseCase{"sint_low", PLC_DataType(K::Sint), "-128", "80"},
    ParseCase{"uint_range", PLC_DataType(K::Uint), "-1", nullptr},
    ParseCase{"udint_top", PLC_DataType(K::Udint), "4294967295", "ffffffff"},
    ParseCase{"ulint_negative", PLC_DataType(K::Ulint), "-1", nullptr},
    ParseCase{"real_subnormal", PLC_DataType(K::Real), "1e-40", nullptr},
    ParseCase{"real_zero", PLC_DataType(K::Real), "0", "00000000"},
    ParseCase{"real_e_prefix", PLC_DataType(K::Real), "E1.5", "0000c03f"},
    ParseCase{"real_typed", PLC_DataType(K::Real), "REAL#2.5", "00002040"},
    ParseCase{"real_too_big", PLC_DataType(K::Real), "1e39", nullptr},
    ParseCase{"lreal_subnormal", PLC_DataType(K::Lreal), "1e-40", "9c577727266ca137"},
    ParseCase{"bool_true", PLC_DataType(K::Bool), "true", "01"},
    ParseCase{"bool_one", PLC_DataType(K::Bool), "1", "01"},
    ParseCase{"bool_typed", PLC_DataType(K::Bool), "BOOL#TRUE", "01"},
    ParseCase{"bool_yes", PLC_DataType(K::Bool), "yes", "00"},
    ParseCase{"bool_blank", PLC_DataType(K::Bool), " TRUE", "00"},
    ParseCase{"time_1s", PLC_DataType(K::Time), "T#1s", "e8030000"},
    ParseCase{"time_clock", PLC_DataType(K::Time), "12:00:00", "002e9302"},
    ParseCase{"time_no_prefix", PLC_DataType(K::Time), "5s", nullptr},
    ParseCase{"time_bad_body", PLC_DataType(K::Time), "T#xyz", "00000000"},
    ParseCase{"tod", PLC_DataType(K::Tod), "TOD#00:00:01", "e8030000"},
    ParseCase{"tod_bad", PLC_DataType(K::Tod), "25:00:00", nullptr},
    ParseCase{"date", PLC_DataType(K::Date), "D#1970-01-02", "01000000"},
    ParseCase{"date_before_epoch", PLC_DataType(K::Date), "D#1969-12-31", nullptr},
    ParseCase{"date_leap_day", PLC_DataType(K::Date), "d#2024-02-29", "464d0000"},
    ParseCase{"date_not_existing", PLC_DataType(K::Date), "D#2023-02-30", nullptr},
    ParseCase{"dt_epoch", PLC_DataType(K::Dt), "DT#1970-01-01-00:00:00", "0000000000000000"},
    ParseCase{"dt_drops_ms", PLC_DataType(K::Dt), "DT#1970-01-01-00:00:01.500", "0100000000000000"},
    ParseCase{"dt_bad_hour", PLC_DataType(K::Dt), "DT#1970-01-01-24:00:00", nullptr},
    ParseCase{"string", PLC_DataType(K::String), "\"ab\"", "6162"},
    ParseCase{"string_single_quotes", PLC_DataType(K::String), "'ab'", nullptr},
    ParseCase{"bcd", PLC_DataType(K::Bcd), "1234", "3412"},
    ParseCase{"bcd_too_big", PLC_DataType(K::Bcd), "10000", nullptr},
    ParseCase{"bcd_sign", PLC_DataType(K::Bcd), "-1", nullptr},
    ParseCase{"pointer", PLC_DataType(K::Pointer), "65535", "ffff"},
    ParseCase{"pointer_range", PLC_DataType(K::Pointer), "65536", nullptr},
    ParseCase{"p_operand", PLC_DataType(K::POperand), "7", "07000000"},
    ParseCase{"const", PLC_DataType(K::Const), "x1", "7831"},
    ParseCase{"struct", findTypeByName(QStringLiteral("T_32Bit")), "1", nullptr},
    ParseCase{"invalid", PLC_DataType(K::Invalid), "1", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ValueValidation, MessagesPerKind)
{
    // Each text is refused by its kind, many of them by just one step: 32768 for INT, 256 for
    // BYTE, -129 for SINT. The messages are compared word for word, so a change of wording has to
    // be made here too.
    const QList<std::tuple<qint32, const char *, const char *>> failures = {
        {K::Int, "32768", "The input must be an INT type value (-32768 to 32767)"},
        {K::Time, "12:00:00", "The input must be a TIME type value (T#... or TIME#...)"},
        {K::Word, "x", "The input must be a word type value"},
        {K::Dword, "x", "The input must be a Dword type value"},
        {K::Lword, "x", "The input must be a Qword type value"},
        {K::Real, "1e39", "The input must be a float type value"},
        {K::Bcd, "12a", "The input must be a BCD type value (0-9999)"},
        {K::String, "ab", "The input must be string"},
        {K::Tod, "T#", "The input must be a TOD type value (HH:MM:SS or T#...)"},
        {K::Byte, "256", "The input must be a byte type value (0-255)"},
        {K::Sint, "-129", "The input must be a SINT type value (-128 to 127)"},
        {K::Usint, "-1", "The input must be a USINT type value (0-255)"},
        {K::Uint, "65536", "The input must be a UINT type value (0-65535)"},
        {K::Dint, "2147483648", "The input must be a DINT type value"},
        {K::Udint, "4294967296", "The input must be a UDINT type value (0 to 2^32-1)"},
        {K::Lint, "1.5", "The input must be a LINT type value"},
        {K::Ulint, "-1", "The input must be a ULINT type value (0 to 2^64-1)"},
        {K::Lreal, "abc", "The input must be a LREAL type value"},
        {K::Date, "D#2100-13-01", "The input must be a DATE type value (D#yyyy-MM-dd or DATE#yyyy-MM-dd)"},
        {K::Dt, "DT#2024-01-01", "The input must be a DT type value (DT#yyyy-MM-dd-HH:MM:SS)"},
        {K::Pointer, "-1", "The input must be a POINT type value"},
        {K::POperand, "P", "The input must be a P type value"}};
    for (const auto &c : failures) {
        QString message;
        EXPECT_FALSE(PLC_DataType(std::get<0>(c)).validateValueText(QString::fromUtf8(std::get<1>(c)), &message))
            << std::get<1>(c);
        EXPECT_EQ(message, QString::fromUtf8(std::get<2>(c)));
    }
    QString message;
    // -1 is accepted for a WORD because the value wraps to 16 bits, whereas UINT above refuses
    // 65536.
    EXPECT_TRUE(PLC_DataType(K::Word).validateValueText(QStringLiteral("-1"), &message));
    // Validation and parsing are separate checks: this text in single quotes passes here, while
    // parseValueLiteral refuses the same text for a STRING.
    EXPECT_TRUE(PLC_DataType(K::String).validateValueText(QStringLiteral("'ab'"), &message));
    EXPECT_TRUE(PLC_DataType(K::Bool).validateValueText(QStringLiteral("anything"), &message));
    // Accepted values leave the message untouched, so one string can serve several checks in a
    // row.
    EXPECT_TRUE(message.isEmpty());
    // The numbers are display formats in the order they are offered. UDINT offers a single one,
    // and BOOL offers none.
    EXPECT_EQ(displayFormatsForKind(K::Int), (QList<qint32>{0, 1, 2, 5, 8}));
    EXPECT_EQ(displayFormatsForKind(K::Udint), (QList<qint32>{0}));
    EXPECT_TRUE(displayFormatsForKind(K::Bool).isEmpty());
    EXPECT_EQ(displayFormatNames().at(4), QStringLiteral("eFLOAT"));
}

// One row of the format table. The bytes may be fewer than the kind holds: "01" as a DWORD still
// shows 1, while no bytes at all give an empty text.
struct FormatCase
{
    qint32 kind;
    const char *hex;
    qint32 format;
    const char *text;
};

// Runs each row as a test of its own, so one wrong format does not hide the results of the others.
class ScalarFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ScalarFormat, ShowsBytesInFormat)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(formatScalarValue(QByteArray::fromHex(c.hex), c.kind, c.format), QString::fromUtf8(c.text));
}

// The same bytes read differently per kind: 00 00 00 80 is 0x80000000, which is 2147483648 as
// UDINT and -2147483648 as DINT. BCD reads each half byte as a digit, so 34 12 shows 1234, and ff
// 00 shows nothing because F is no decimal digit. BOOL looks at the lowest bit: 03 is True, 02 is
// False. A STRING ends at its first zero byte. TIME leaves out units that are zero, so 60000 ms is
// T#1m, but a zero time still shows T#0ms.
INSTANTIATE_TEST_SUITE_P(Formats, ScalarFormat, ::testing::Values(
    FormatCase{K::Int, "ffff", F::Dec, "-1"}, FormatCase{K::Int, "ffff", F::UDec, "65535"},
    FormatCase{K::Int, "ffff", F::Hex, "H(FFFF)"}, FormatCase{K::Int, "ffff", F::Bin, "B(1111111111111111)"},
    FormatCase{K::Int, "ffff", F::Float, ""}, FormatCase{K::Word, "4142", F::Ascii, "A(AB)"},
    FormatCase{K::Word, "3412", F::Bcd, "BCD(1234)"}, FormatCase{K::Word, "ff00", F::Bcd, ""},
    FormatCase{K::Udint, "00000080", F::Dec, "2147483648"}, FormatCase{K::Udint, "00000080", F::UDec, "2147483648"},
    FormatCase{K::Udint, "00000080", F::Float, "2147483648"}, FormatCase{K::Dint, "00000080", F::Dec, "-2147483648"},
    FormatCase{K::Dword, "01", F::Dec, "1"}, FormatCase{K::Kn, "78563412", F::Bcd, "BCD(12345678)"},
    FormatCase{K::Lword, "ffffffffffffffff", F::UDec, "18446744073709551615"},
    FormatCase{K::Lint, "feffffffffffffff", F::Time, "-2"}, FormatCase{K::Ulint, "ff", F::Hex, "H(FF)"},
    FormatCase{K::Byte, "41", F::Ascii, "A(A)"}, FormatCase{K::Usint, "41", F::Ascii, "(A)"},
    FormatCase{K::Uint, "4142", F::Ascii, "(AB)"}, FormatCase{K::Sint, "ff", F::Dec, "-1"},
    FormatCase{K::Sint, "ff", F::UDec, "255"}, FormatCase{K::Pointer, "0a00", F::Hex, "H(A)"},
    FormatCase{K::POperand, "0a", F::Ascii, "10"}, FormatCase{K::Enum, "ffff", F::Hex, "-1"},
    FormatCase{K::Bool, "03", F::Dec, "True"}, FormatCase{K::Bool, "02", F::Dec, "False"},
    FormatCase{K::Real, "0000c03f", F::Float, "1.500"}, FormatCase{K::Real, "0000c03f", F::EFloat, "1.500e+00"},
    FormatCase{K::Lreal, "000000000000f83f", F::Dec, "1.500000"},
    FormatCase{K::Bcd, "1200", F::Dec, "12"}, FormatCase{K::Bcd, "1200", F::EFloat, "E(1.200000E+01)"},
    FormatCase{K::Bcd, "1200", F::Float, "F(12.000000)"}, FormatCase{K::Bcd, "1200", F::Time, "Unsupported"},
    FormatCase{K::Bcd, "1200", F::Bcd, "BCD(12)"}, FormatCase{K::Bcd, "1200", 9, ""},
    FormatCase{K::String, "610062", F::Ascii, "\"a\""},
    FormatCase{K::Time, "c9385e05", F::Time, "T#1d1h1m1s1ms"}, FormatCase{K::Time, "00", F::Time, "T#0ms"},
    FormatCase{K::Time, "60ea0000", F::Time, "T#1m"}, FormatCase{K::Time, "60ea0000", F::Dec, "60000"},
    FormatCase{K::Date, "00000000", F::Time, "D#1970-01-01"}, FormatCase{K::Date, "01", F::Dec, "1"},
    FormatCase{K::Tod, "002e9302", F::Hex, "TOD#12:00:00.000"}, FormatCase{K::Const, "4b35", F::Dec, "K5"},
    FormatCase{K::Struct, "01", F::Dec, ""}, FormatCase{K::Int, "", F::Dec, ""}));

TEST(ValueFormat, CompoundsAndBits)
{
    const PLC_DataType s(QStringLiteral("S"), {{QStringLiteral("a"), PLC_DataType(K::Int)},
                                               {QStringLiteral("b"), PLC_DataType(K::Bool)}}, K::Struct, true);
    // The INT takes bytes 0 and 1, the BOOL byte 2, and byte 3 is padding that does not show in
    // the text.
    EXPECT_EQ(formatValueBytes(QByteArray::fromHex("01000100"), s, F::Dec), QStringLiteral("(a := 1, b := True)"));
    const PLC_DataType array = makeArrayType(QStringLiteral("1..3"), PLC_DataType(K::Int));
    EXPECT_EQ(formatValueBytes(QByteArray::fromHex("010002000300"), array, F::Dec), QStringLiteral("[1, 2, 3]"));
    EXPECT_EQ(formatValueBytes(QByteArray::fromHex("0200"), colorEnum(), F::Dec), QStringLiteral("Color#Green"));
    // 7 is the value of no member of Color, so there is no name to show and the text is empty.
    EXPECT_TRUE(formatValueBytes(QByteArray::fromHex("0700"), colorEnum(), F::Dec).isEmpty());
    // Bits count from the lowest bit of the first byte. In 01 80, bit 0 is the 1 of the first byte
    // and bit 15 the top bit of 0x80 in the second; bits past the end read as 0.
    EXPECT_EQ(valueBit(QByteArray::fromHex("0180"), 0), 1);
    EXPECT_EQ(valueBit(QByteArray::fromHex("0180"), 15), 1);
    EXPECT_EQ(valueBit(QByteArray::fromHex("0180"), 16), 0);
    EXPECT_EQ(valueBit(QByteArray::fromHex("01"), 9), 0);
    // Bit 65536 reads as bit 0, as an index cut down to 16 bits does. This is unlike bit 9 above,
    // which is past the end and gives 0.
    EXPECT_EQ(valueBit(QByteArray::fromHex("01"), 65536), 1);
}

TEST(LiteralFormat, DetectedFromText)
{
    // The prefix decides before the digits do, and "BCD123" must not be taken for a binary number
    // because of its leading B. Octal text has no format of its own and counts as decimal, as does
    // a blank text. Detection is wider than parsing: "0x1f" is detected as hexadecimal, but
    // parseIntegerLiteral refuses such a prefix.
    const QList<QPair<const char *, qint32>> cases = {
        {"t#5s", F::Time}, {"16#FF", F::Hex}, {"2#1010", F::Bin}, {"8#17", F::Dec}, {"0x1f", F::Hex},
        {"H1F", F::Hex}, {"BCD123", F::Bcd}, {"B1010", F::Bin}, {"E1.5", F::EFloat}, {"1.5E3", F::EFloat},
        {"-.5", F::Float}, {"K10", F::Dec}, {"12", F::Dec}, {"   ", F::Dec}};
    for (const auto &c : cases)
        EXPECT_EQ(detectLiteralFormat(QString::fromUtf8(c.first)), c.second) << c.first;
    EXPECT_EQ(displayFormatLabel(1), QStringLiteral("uDec"));
    EXPECT_TRUE(displayFormatLabel(9).isEmpty());
}

TEST(VarValues, InitialValuesAndTexts)
{
    PLC_Var var(nullptr, QStringLiteral("v"), K::Int);
    // A refused text leaves the variable without an initial value, so both the bytes and the text
    // stay empty.
    EXPECT_FALSE(var.setInitialValueText(QStringLiteral("abc")));
    EXPECT_TRUE(var.initialValueBytes().isEmpty());
    EXPECT_TRUE(var.initialValueText().isEmpty());
    EXPECT_TRUE(var.setInitialValueText(QStringLiteral("16#10")));
    // The display follows the base in which the value was typed: 16#10 comes back as H(10). The
    // decimal 20 set next switches the display back to decimal.
    EXPECT_EQ(var.initialValueText(), QStringLiteral("H(10)"));
    EXPECT_TRUE(var.setInitialValueText(QStringLiteral("20")));
    EXPECT_EQ(var.initialValueText(), QStringLiteral("20"));
    EXPECT_FALSE(var.replaceInitialValueText(QString()));

    const PLC_DataType pair(QStringLiteral("P"), {{QStringLiteral("a"), PLC_DataType(K::Int)},
                                                  {QStringLiteral("b"), PLC_DataType(K::Bool)}}, K::Struct, true);
    PLC_Var compound(nullptr, QStringLiteral("c"), pair);
    // The items land where their members lie in the whole value (the BOOL after the INT, then the padding).
    EXPECT_TRUE(compound.setInitialValueList(QStringLiteral("5,TRUE")));
    EXPECT_EQ(compound.initialValueBytes().toHex(), QByteArray("05000100"));
    // A list with the wrong number of items is refused before anything is changed, so the earlier
    // bytes survive.
    EXPECT_FALSE(compound.setInitialValueList(QStringLiteral("1,2,3")));
    EXPECT_EQ(compound.initialValueBytes().toHex(), QByteArray("05000100"));
    // Here the count is right but the item x is no INT. This failure clears the value instead of
    // keeping the old one, unlike the wrong count above.
    EXPECT_FALSE(compound.setInitialValueList(QStringLiteral("x,1")));
    EXPECT_TRUE(compound.initialValueBytes().isEmpty());
    EXPECT_EQ(compound.valueText(F::Dec), QStringLiteral("{...}"));

    PLC_Var three(nullptr, QStringLiteral("a"), makeArrayType(QStringLiteral("0..2"), PLC_DataType(K::Int)));
    three.setValueBytes(QByteArray::fromHex("010002000300"));
    // The short text shows the first two elements and puts dots for the rest. An array of exactly
    // two, as below, is shown whole without dots.
    EXPECT_EQ(three.valueText(F::Dec), QStringLiteral("{1, 2, ...}"));
    PLC_Var two(nullptr, QStringLiteral("a"), makeArrayType(QStringLiteral("0..1"), PLC_DataType(K::Int)));
    two.setValueBytes(QByteArray::fromHex("01000200"));
    EXPECT_EQ(two.valueText(F::Dec), QStringLiteral("{1, 2}"));

    PLC_Var text(nullptr, QStringLiteral("s"), K::String);
    text.setValueBytes("a b");
    // Blanks become non-breaking spaces because HTML would otherwise collapse a run of them.
    EXPECT_EQ(text.valueHtml(), QStringLiteral("\"a&nbsp;b\""));

    auto timer = std::make_shared<PLC_Var>(nullptr, QStringLiteral("t"), findTypeByName(QStringLiteral("T_32Bit")));
    // With no value set yet, the timer reads as off. The byte 02 set next has just bit 1 on, and
    // that is enough for the output to read as on.
    EXPECT_FALSE(instanceOutState(timer));
    timer->setFirstValueByte('\x02');
    EXPECT_TRUE(instanceOutState(timer));
}

// An initial list as a declaration writes it (items after ", "): each item in its leaf's place of
// the whole value, BOOLs of a packed array as bits, and read back as written.
TEST(VarValues, InitialListsLandWhereTheirLeavesLie)
{
    const PLC_DataType pair(QStringLiteral("P"), {{QStringLiteral("on"), PLC_DataType(K::Bool)},
                                                  {QStringLiteral("n"), PLC_DataType(K::Int)}}, K::Struct, true);
    // Ten BOOLs need two bytes: items 0 and 9 set bit 0 of the first and bit 1 of the second,
    // giving 01 02. In the two-dimensional array the last index runs fastest, and -4 is stored as
    // fc. In the struct the BOOL comes first, so a padding byte follows it and the INT starts at
    // byte 2.
    const struct
    {
        PLC_DataType type;
        const char *list;
        const char *hex;
        const char *text;
    } cases[] = {
        {makeArrayType(QStringLiteral("0..2"), PLC_DataType(K::Bool)), "0, 1, 0", "02", "[False, True, False]"},
        {makeArrayType(QStringLiteral("0..9"), PLC_DataType(K::Bool)), "1, 0, 0, 0, 0, 0, 0, 0, 0, 1", "0102",
         "[True, False, False, False, False, False, False, False, False, True]"},
        {makeArrayType(QStringLiteral("0..1"), PLC_DataType(K::Int)), "4, 5", "04000500", "[4, 5]"},
        {makeArrayType(QStringLiteral("0..1, 0..1"), PLC_DataType(K::Sint)), "1, 2, 3, -4", "010203fc",
         "[[1, 2], [3, -4]]"},
        {pair, "1, 7", "01000700", "(on := True, n := 7)"},
    };
    for (const auto &c : cases) {
        // Adds the list to each failure message, since the cases share the same check lines.
        SCOPED_TRACE(c.list);
        PLC_Var var(nullptr, QStringLiteral("v"), c.type);
        ASSERT_TRUE(var.setInitialValueList(QString::fromUtf8(c.list)));
        EXPECT_EQ(var.initialValueBytes().toHex(), QByteArray(c.hex));
        // BOOLs typed as 0 and 1 come back as False and True, because the text is made from the
        // stored bytes and not from what was typed.
        EXPECT_EQ(var.initialValueText(), QString::fromUtf8(c.text));
    }
}

TEST(VarValues, ProgramConfigurationRow)
{
    PLC_Var var(nullptr, QStringLiteral("ret"), K::Int);
    var.setKind(PLC_VarKind::ReturnValue);
    var.setId(4);
    QString xml;
    {
        QXmlStreamWriter writer(&xml);
        var.writeXml(writer);
    }
    // Without an initial value the row is a single empty element with no DefV inside.
    EXPECT_EQ(xml, QStringLiteral("<Var Name=\"ret\" Id=\"4\" Nvm=\"false\" Attr=\"1\" Type=\"8\" Len=\"16\"/>"));
    ASSERT_TRUE(var.setInitialValueText(QStringLiteral("10")));
    xml.clear();
    {
        QXmlStreamWriter writer(&xml);
        var.writeXml(writer);
    }
    // The value is written as its bytes in hex, low byte first and split by commas: 10 is 0x000a,
    // so "0a,00". The DefV repeats the Id of its variable.
    EXPECT_TRUE(xml.contains(QStringLiteral("<DefV Id=\"4\" Value=\"0a,00\"/>"))) << xml.toStdString();
}

} // namespace

#include <plcmodel/PLC.h>
#include <plcmodel/PlcHostServices.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(WriteRecords, PayloadLayoutPerKind)
{
    const auto plain = std::make_shared<PLC_Var>(nullptr, QStringLiteral("b"), K::Bool);
    QByteArray bytes;
    // A variable without an owner or an address yields just these two bytes.
    appendWriteRequest(plain, bytes);
    EXPECT_EQ(bytes.toHex(), QByteArray("0001"));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QDir().mkpath(folder.filePath(QStringLiteral("Fam")));
    QFile file(folder.filePath(QStringLiteral("Fam/T1.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A small description that gives the M and D areas a length and a start address, which the bit
    // and word addresses below depend on.
    file.write("<Device><PLC_DEVICE>"
               "<M type=\"BIT\" Length=\"8000\"><start_address name=\"StartAdd\">544</start_address></M>"
               "<D type=\"WORD\" Length=\"8000\"><start_address name=\"StartAdd\">6144</start_address></D>"
               "</PLC_DEVICE></Device>");
    // Closing writes out what is still buffered, so that a reader of the file finds the whole
    // description.
    file.close();
    // The locator is held for the whole process and refers to the local folder. It therefore has
    // to be reset before this test returns, or later lookups would use a folder object that no
    // longer exists.
    PlcHostServices::setDescriptionLocator([&folder](const QString &family, const QString &type) {
        return folder.filePath(family + QLatin1Char('/') + type + QStringLiteral(".xml"));
    });
    // The family and type names must match the path of the file written above, Fam/T1.xml.
    PLC plc(nullptr, QStringLiteral("Fam"), QStringLiteral("T1"), 1);
    plc.name = QStringLiteral("PLC_1");

    const auto bit = std::make_shared<PLC_Var>(&plc, QStringLiteral("m"), K::Bool);
    EXPECT_EQ(bit->ownerName(), QStringLiteral("PLC_1"));
    bit->setAddress(QStringLiteral("M3"));
    bit->setValueBytes(QByteArray::fromHex("01"));
    QByteArray record;
    appendWriteRequest(bit, record);
    const quint16 bitAddress = plc.varBitAddress(bit);
    // The expected record below is built from this same address. If the lookup gave 0, both sides
    // would agree and the comparison would prove nothing.
    EXPECT_NE(bitAddress, 0);
    // The address is padded to four hex digits, high byte first, and the value byte 01 comes last.
    EXPECT_EQ(record.toHex(), QByteArray("0001000000000000") + QByteArray::number(bitAddress, 16).rightJustified(4, '0')
                                  + "01");

    const auto word = std::make_shared<PLC_Var>(&plc, QStringLiteral("d"), K::Int);
    word->setAddress(QStringLiteral("D10"));
    word->setValueBytes(QByteArray::fromHex("3412"));
    // Records are appended to the array, so the bit's record has to be cleared first.
    record.clear();
    // Puts two bytes in front to show that the request is added after what is already there.
    appendBE16(record, 1);
    appendWriteRequest(word, record);
    // The address is written high byte first, but the value bytes go in as they are stored, low
    // byte first: 34 12 stays 34 12.
    EXPECT_EQ(record.toHex(), QByteArray("0001") + "0008" + "00000002"
                                  + QByteArray::number(plc.varWordAddress(word), 16).rightJustified(8, '0') + "3412");

    const auto target = std::make_shared<PLC_Var>(&plc, QStringLiteral("p"),
                                                  PLC_DataType(K::Deref, PLC_DataType(K::Dint)));
    target->setAddress(QStringLiteral("D20"));
    record.clear();
    appendWriteRequest(target, record);
    // The record of a dereferenced pointer has another form and carries no address from
    // varWordAddress. Since the variable has no value set, it ends in zero bytes.
    EXPECT_EQ(record.toHex(), QByteArray("fffd") + "00000020" + "00000014" + "00000000");
    PlcHostServices::reset();
}

} // namespace
