/*
 * Checks how operand and constant texts are recognised, taken apart, compared and converted. Two
 * tables run through one parameterised test that looks up the recogniser by name, so one text can
 * be tried against several of them. Plain tests then cover numbers, areas, scopes, addressing
 * modes, K and H constants and times. The last test compares the direct address reader with
 * regular expressions over fixed and random texts.
 */
#include <PrintQt.h>
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/TypeTable.h>
#include <plcmodel/VarDeclarationText.h>

#include "RandomTexts.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <random>

namespace {

using Recogniser = std::function<bool(const QString &)>;

// One text, the recogniser it is given to, and the answer expected from it.
struct OperandCase
{
    const char *text;
    // A key of the table in recogniserNamed. A name is used instead of a function pointer so that
    // a failed row can print which recogniser it was.
    const char *recogniser;
    bool expected;
};

// The table is built once, on the first call. A key that is not in it makes at() throw, so a
// misspelt row fails its test instead of passing unnoticed.
Recogniser recogniserNamed(const std::string &name)
{
    static const std::map<std::string, Recogniser> recognisers = {
        {"bit", isBitOperand},           {"word", isWordOperand},
        {"wordBit", isWordBitOperand},   {"b", isBRegisterOperand},
        {"timerCounter", isTimerCounterOperand}, {"kn", isKnOperand},
        {"label", isLabelOperand},       {"interrupt", isInterruptOperand},
        {"v", hasVIndex},                {"z", hasZIndex},
        {"varId", isVarIdOperand},       {"varIdElement", isVarIdElement},
        {"fbMember", isFbMemberAddress}, {"device", isDeviceOperand},
        {"decimal", isDecimalConstant},  {"hex", isHexConstant},
        {"octal", isOctalConstant},      {"binary", isBinaryConstant},
        {"real", isRealLiteral},         {"string", isStringLiteral},
        {"time", isTimeLiteral},         {"symbol", isSymbolName},
        {"number", isNumberLiteral},     {"typed", isTypedConstant},
        {"variableIndex", hasVariableIndex},
    };
    return recognisers.at(name);
}

class OperandClassification : public ::testing::TestWithParam<OperandCase> {};


TEST_P(OperandClassification, RecognisesExactlyItsForm)
{
    const OperandCase &c = GetParam();
    EXPECT_EQ(recogniserNamed(c.recogniser)(QString::fromUtf8(c.text)), c.expected)
        << c.recogniser << "(" << c.text << ")";
}

// X and Y take octal digits only, so X8 is no bit operand but remains free as a symbol name. The
// bit test is strict, while the device test trims and ignores case: " M0" and "m0" pass only
// there. A bit group has one to eight groups, so K0M0 and K9M0 fail. Some rows depend on how a
// word could be read: HEAD is H with the hex digits EAD and so a constant, while HELLO is not and
// can be a symbol. Numbers too big for their range are refused, as 16#1_0000_0000 is with its 33
// bits.
INSTANTIATE_TEST_SUITE_P(Operands, OperandClassification, ::testing::Values(
    OperandCase{"X7", "bit", true}, OperandCase{"Y777", "bit", true}, OperandCase{"X8", "bit", false},
    OperandCase{"X1000", "bit", true}, OperandCase{"Y1777", "bit", true}, OperandCase{"X1778", "bit", false},
    OperandCase{"x7", "bit", false}, OperandCase{" M0", "bit", false},
    OperandCase{"M9999", "bit", true}, OperandCase{"SM8000", "bit", true}, OperandCase{"M10000", "bit", false},
    OperandCase{"X00017", "bit", false}, OperandCase{" M0", "device", true}, OperandCase{"m0", "device", true},
    OperandCase{"D10V3", "device", true}, OperandCase{"Valve", "device", false},
    OperandCase{"D10.F", "wordBit", true}, OperandCase{"SD5.a", "wordBit", true},
    OperandCase{"D10.10", "wordBit", false}, OperandCase{"D10.", "wordBit", false},
    OperandCase{"B10.1", "wordBit", false}, OperandCase{"GVL::D100", "word", true},
    OperandCase{"D0100", "word", true}, OperandCase{"B12", "b", true}, OperandCase{"B15999", "b", true},
    OperandCase{"B159999", "b", false}, OperandCase{"K4X1760", "kn", true}, OperandCase{"K4Y17600", "kn", false}, OperandCase{"T999", "timerCounter", true},
    OperandCase{"C1000", "timerCounter", false}, OperandCase{"K8X0", "kn", true},
    OperandCase{"K1M9999", "kn", true}, OperandCase{"K0M0", "kn", false}, OperandCase{"K9M0", "kn", false},
    OperandCase{"K4D0", "kn", false}, OperandCase{"P255", "label", true}, OperandCase{"P256", "label", false},
    OperandCase{"I127", "interrupt", true}, OperandCase{"I128", "interrupt", false},
    OperandCase{"V7", "v", true}, OperandCase{"D10V3", "v", true}, OperandCase{"M100Z2", "z", true},
    OperandCase{"K4M0Z1", "z", false}, OperandCase{"V8", "v", false}, OperandCase{"D10v3", "v", false},
    OperandCase{"#0", "varId", true}, OperandCase{"#999", "varId", true}, OperandCase{"#1000", "varId", false},
    OperandCase{"#", "varId", false}, OperandCase{"#12[3].4", "varIdElement", true},
    OperandCase{"@1.22", "fbMember", true}, OperandCase{"@1.2222", "fbMember", false},
    // constants
    OperandCase{"K123", "decimal", true}, OperandCase{"-5", "decimal", true}, OperandCase{"+7", "decimal", true},
    OperandCase{"K-5", "decimal", true}, OperandCase{"k123", "decimal", false},
    OperandCase{"99999999999999999999", "decimal", false}, OperandCase{"H1F", "hex", true},
    OperandCase{"h1f", "hex", true}, OperandCase{"16#FF_FF", "hex", true}, OperandCase{"16#ffff", "hex", true},
    OperandCase{"H_", "hex", false}, OperandCase{"16#1_0000_0000", "hex", false},
    OperandCase{"O17", "octal", true}, OperandCase{"o1_7", "octal", true}, OperandCase{"8#777", "octal", true},
    OperandCase{"O8", "octal", false}, OperandCase{"2#1010", "binary", true}, OperandCase{"0B1_0", "binary", true},
    OperandCase{"true", "binary", true}, OperandCase{"2#102", "binary", false},
    OperandCase{"E1.5", "real", true}, OperandCase{"E5", "real", true}, OperandCase{"3.14", "real", true},
    OperandCase{"e1.5", "real", false}, OperandCase{"\"3.14\"", "real", false}, OperandCase{"1e3", "real", false},
    OperandCase{"TRUE", "number", false}, OperandCase{"0b11", "number", true},
    OperandCase{"\"", "string", false}, OperandCase{"''", "string", true}, OperandCase{"\"it's\"", "string", true},
    OperandCase{"'it's'", "string", false}, OperandCase{"'a\"b'", "string", true},
    OperandCase{"AXIS_REF#AXIS_1", "typed", true}, OperandCase{"axis_ref#axis_1", "typed", true},
    OperandCase{"AXIS_REF#AXIS_255", "typed", false}, OperandCase{"INT#5", "typed", false},
    OperandCase{"AXIS_REF#AXIS_1#X", "typed", false},
    OperandCase{"tod#23:59:59.999", "time", true}, OperandCase{"T#1d2h3m4s5ms6us7ns", "time", true},
    OperandCase{"time#1.5h", "time", true}, OperandCase{"24:00:00", "time", false},
    OperandCase{"T#5", "time", false}, OperandCase{"T#1x", "time", false},
    OperandCase{"A[1][H2]", "variableIndex", false}, OperandCase{"A[1][i]", "variableIndex", true},
    OperandCase{"A[ ]", "variableIndex", true}, OperandCase{"A", "variableIndex", false},
    // symbol names
    OperandCase{"Motor1", "symbol", true}, OperandCase{"X8", "symbol", true}, OperandCase{"M10000", "symbol", true},
    OperandCase{"B0", "symbol", true}, OperandCase{"I0", "symbol", true}, OperandCase{"V1", "symbol", true},
    OperandCase{"E1", "symbol", true}, OperandCase{"HELLO", "symbol", true}, OperandCase{"FC999", "symbol", true},
    OperandCase{"GVL::Pump", "symbol", true}, OperandCase{"1abc", "symbol", false},
    OperandCase{"true", "symbol", false}, OperandCase{"K10", "symbol", false}, OperandCase{"HEAD", "symbol", false},
    OperandCase{"K4M0", "symbol", false}, OperandCase{"x7", "symbol", false}, OperandCase{"SD0", "symbol", false},
    OperandCase{"D0.1", "symbol", false}, OperandCase{"T5", "symbol", false}, OperandCase{"P255", "symbol", false},
    OperandCase{"FC12", "symbol", false}, OperandCase{"FB998", "symbol", false}));

// The word register shapes are read by hand and the literal tests skip their patterns on the
// first character; the edges of both, as the patterns decide them.
INSTANTIATE_TEST_SUITE_P(ShortCuts, OperandClassification, ::testing::Values(
    OperandCase{"D", "word", false}, OperandCase{"SD", "word", false}, OperandCase{"D9999", "word", true},
    OperandCase{"SD0", "word", true}, OperandCase{"D10000", "word", false}, OperandCase{"DS1", "word", false},
    OperandCase{"d1", "word", false}, OperandCase{"D1.F", "word", false}, OperandCase{"D1\n", "word", true},
    OperandCase{"D1\n\n", "word", false}, OperandCase{"D\u0661", "word", false},
    OperandCase{"SD9999.0", "wordBit", true}, OperandCase{"D10000.1", "wordBit", false},
    OperandCase{"D1.g", "wordBit", false}, OperandCase{"D1.FF", "wordBit", false},
    OperandCase{"D.1", "wordBit", false}, OperandCase{"D1.a\n", "wordBit", true},
    OperandCase{"SM10", "bit", true}, OperandCase{"S10", "bit", true}, OperandCase{"B1", "bit", false},
    OperandCase{"SM", "bit", false}, OperandCase{"SM12345", "bit", false}, OperandCase{"SX1", "bit", false},
    OperandCase{"SM1\n", "bit", true}, OperandCase{"X1\n\n", "bit", false}, OperandCase{"Y", "bit", false},
    OperandCase{"C999", "timerCounter", true}, OperandCase{"GVL::B7", "b", true},
    OperandCase{"Z7", "z", true}, OperandCase{"V", "v", false},
    OperandCase{"", "decimal", false}, OperandCase{"K", "decimal", false}, OperandCase{"-", "decimal", false},
    OperandCase{"K-", "decimal", false}, OperandCase{"KK1", "decimal", false}, OperandCase{"1K", "decimal", false},
    OperandCase{"GVL::12", "decimal", true}, OperandCase{"1F", "hex", false}, OperandCase{"16#", "hex", false},
    OperandCase{"8#8", "octal", false}, OperandCase{"0b", "binary", false}, OperandCase{"FALSE", "binary", true},
    OperandCase{"t#5s", "time", true}, OperandCase{"5s", "time", false}, OperandCase{"7:30:00", "time", true},
    OperandCase{"AXIS_1", "typed", false}));

TEST(OperandParts, NumbersAndAreas)
{
    bool ok = false;
    // Octal 17 is 8 + 7 = 15. The same holds inside a bit group: K4X10 gives 8, while K4M10 gives
    // 10 because M counts in decimal. The group count, a bit number, an index register and a scope
    // do not enter the result.
    EXPECT_EQ(operandNumber(QStringLiteral("X17")), 15);
    EXPECT_EQ(operandNumber(QStringLiteral("D100.3")), 100);
    EXPECT_EQ(operandNumber(QStringLiteral("D10Z2")), 10);
    EXPECT_EQ(operandNumber(QStringLiteral("K4X10")), 8);
    EXPECT_EQ(operandNumber(QStringLiteral("K4M10")), 10);
    EXPECT_EQ(operandNumber(QStringLiteral("GVL::D100")), 100);
    EXPECT_EQ(operandNumber(QStringLiteral("VALVE"), &ok), 0);
    EXPECT_FALSE(ok);
    // The 9 is no octal digit, so the number is 0, yet ok stays true. A caller cannot take ok as
    // proof of a valid address.
    EXPECT_EQ(operandNumber(QStringLiteral("X9"), &ok), 0);
    EXPECT_TRUE(ok);
    // An area needs letters followed by a number, so digits alone and letters alone both give an
    // empty text.
    EXPECT_TRUE(operandArea(QStringLiteral("100")).isEmpty());
    EXPECT_TRUE(operandArea(QStringLiteral("ABC")).isEmpty());
    // For a bit group the answer is the leading K and not the area of its bits. Code that needs
    // the M has to look behind the group count.
    EXPECT_EQ(operandArea(QStringLiteral("K4M0")), QStringLiteral("K"));
    EXPECT_EQ(operandArea(QStringLiteral("GVL::D100")), QStringLiteral("D"));
    // The bit is one hex digit, so A is 10. D8002 comes back as word 2, which is 8000 less. A text
    // without a bit gives two zeros, so the form has to be checked before this result is used.
    EXPECT_EQ(parseWordBitOperand(QStringLiteral("D100.A")), qMakePair(quint16(100), quint16(10)));
    EXPECT_EQ(parseWordBitOperand(QStringLiteral("D8002.3")), qMakePair(quint16(2), quint16(3)));
    EXPECT_EQ(parseWordBitOperand(QStringLiteral("D100")), qMakePair(quint16(0), quint16(0)));
    EXPECT_EQ(operandTypeKind(QStringLiteral("M0")), PLC_TypeKind::Bool);
    EXPECT_EQ(operandTypeKind(QStringLiteral("D0.1")), PLC_TypeKind::Bool);
    EXPECT_EQ(operandTypeKind(QStringLiteral("B3")), PLC_TypeKind::Byte);
    EXPECT_EQ(operandTypeKind(QStringLiteral("SD20")), PLC_TypeKind::Word);
    // Invalid does not mean malformed: T0 gets it although it has the form of a timer, and the
    // empty text gets it too.
    EXPECT_EQ(operandTypeKind(QStringLiteral("T0")), PLC_TypeKind::Invalid);
    EXPECT_EQ(operandTypeKind(QString()), PLC_TypeKind::Invalid);
    EXPECT_EQ(knGroupCount(QStringLiteral("K4M0")), 4);
}

TEST(OperandParts, ScopedNamesAndLines)
{
    // The cut is made at the last separator, so everything before it, a::b here, is the scope.
    EXPECT_EQ(nameWithoutScope(QStringLiteral("a::b::c")), QStringLiteral("c"));
    EXPECT_EQ(scopeOfName(QStringLiteral("a::b::c")), QStringLiteral("a::b"));
    EXPECT_EQ(qualifyName(QStringLiteral("D0"), QStringLiteral("P1")), QStringLiteral("P1::D0"));
    // A name that already has a scope keeps it. An empty scope does not count as one: "::D0" gets
    // the prefix in front of its own separator, which makes four colons in a row.
    EXPECT_EQ(qualifyName(QStringLiteral("A::D0"), QStringLiteral("P1")), QStringLiteral("A::D0"));
    EXPECT_EQ(qualifyName(QStringLiteral("::D0"), QStringLiteral("P1")), QStringLiteral("P1::::D0"));
    // Unlike qualifyName this replaces the scope the name had, X by P1, and trims the new one. An
    // empty scope adds no separator, but an empty name still leaves "P1::".
    EXPECT_EQ(joinScopedName(QStringLiteral(" P1 "), QStringLiteral("X::Y")), QStringLiteral("P1::Y"));
    EXPECT_EQ(joinScopedName(QStringLiteral("P1"), QString()), QStringLiteral("P1::"));
    EXPECT_EQ(joinScopedName(QString(), QStringLiteral("Y")), QStringLiteral("Y"));
    EXPECT_EQ(splitOperands(QStringLiteral("  MOV   K10\t D0 ")), (QStringList{"MOV", "K10", "D0"}));
    // Blanks do not split inside quotes, brackets or parentheses. A closing bracket that was never
    // opened is an ordinary character, so "]x" is an operand of its own.
    EXPECT_EQ(splitOperands(QStringLiteral("OUT \"a b\" [1, 2] f(x, y) ]x")),
              (QStringList{"OUT", "\"a b\"", "[1, 2]", "f(x, y)", "]x"}));
    // A quote that is never closed takes in the rest of the line, blank included.
    EXPECT_EQ(splitOperands(QStringLiteral("LD 'open end")), (QStringList{"LD", "'open end"}));
    // There is one entry for each operand and none for the mnemonic. An operand without a scope
    // gives an empty entry, so positions in the list still match the operands.
    EXPECT_EQ(operandScopes(QStringLiteral("MOV G::D0 D1")), (QStringList{"G", ""}));
    EXPECT_EQ(stripOperandScopes(QStringLiteral("MOV G::D0 D1")), QStringLiteral("MOV D0 D1"));
}

TEST(OperandParts, ComparisonsAndAddressingModes)
{
    // Letter case and leading zeros do not matter, but the scope does: A::D0 and B::D0 differ.
    EXPECT_TRUE(operandsEqual(QStringLiteral("g::d10"), QStringLiteral("G::D010")));
    // The bit number is not compared, so two bits of one word count as equal. A caller that must
    // tell them apart has to compare the bits as well.
    EXPECT_TRUE(operandsEqual(QStringLiteral("D0.1"), QStringLiteral("D0.2")));
    EXPECT_FALSE(operandsEqual(QStringLiteral("A::D0"), QStringLiteral("B::D0")));
    EXPECT_TRUE(operandsEqual(QStringLiteral("K4M0"), QStringLiteral("K4M00")));
    EXPECT_TRUE(operandsEqual(QStringLiteral("K10"), QStringLiteral("K010")));
    // Octal 10 is point 8, yet K4X8 is not equal to it, as 8 is no octal digit. The group count
    // must match too, so K4M0 and K2M0 differ although both start at M0.
    EXPECT_FALSE(operandsEqual(QStringLiteral("K4X10"), QStringLiteral("K4X8")));
    EXPECT_FALSE(operandsEqual(QStringLiteral("K4M0"), QStringLiteral("K2M0")));
    EXPECT_TRUE(sameDeviceOperand(QStringLiteral("X010"), QStringLiteral("X10")));
    // The comparison works on letters and number, so even names that are no device match when only
    // leading zeros differ.
    EXPECT_TRUE(sameDeviceOperand(QStringLiteral("MOTOR1"), QStringLiteral("MOTOR01")));
    // The index register is left out of the comparison, although at run time it can move the
    // access to another address.
    EXPECT_TRUE(sameDeviceOperand(QStringLiteral("D10V1"), QStringLiteral("D10")));
    QString first;
    QString other;
    EXPECT_TRUE(checkSameAddressingMode({"D0", "D10"}));
    // A constant belongs to neither mode, so K10 between two relays does no harm.
    EXPECT_TRUE(checkSameAddressingMode({"M0", "K10", "M100"}));
    // On a clash the two outputs receive the operands that do not go together, already trimmed,
    // ready for mixedAddressingMessage. Both pointers can be left out, as the other calls do.
    EXPECT_FALSE(checkSameAddressingMode({" D0.1", "M0 "}, &first, &other));
    EXPECT_EQ(first, QStringLiteral("D0.1"));
    EXPECT_EQ(other, QStringLiteral("M0"));
    EXPECT_FALSE(checkSameAddressingMode({"D0", "D0.1"}));
    EXPECT_EQ(mixedAddressingMessage(QStringLiteral("D0.1"), QStringLiteral("M0")),
              QStringLiteral("Operands must use the same addressing mode: both bit addresses (e.g. D0.1 and D0.5, or "
                             "M0 and M100), or both word registers (e.g. D0 and D10). Mixed use of D0.1 and M0 is not "
                             "allowed."));
    // Blanks, letter case and a trailing P are ignored. A bare "P" must not pass, since nothing is
    // left once its P is taken off.
    EXPECT_TRUE(isZrstOrDeco(QStringLiteral(" zrstp ")));
    EXPECT_TRUE(isZrstOrDeco(QStringLiteral("DECO")));
    EXPECT_FALSE(isZrstOrDeco(QStringLiteral("P")));
    EXPECT_FALSE(isZrstOrDeco(QStringLiteral("ZRS")));
    EXPECT_TRUE(isUnconditionalMnemonic(QStringLiteral("fend")));
    // Case is ignored here too, but blanks are not, so the caller has to trim the mnemonic first.
    EXPECT_FALSE(isUnconditionalMnemonic(QStringLiteral(" END")));
    EXPECT_TRUE(isEdgeModifierMnemonic(QStringLiteral("mep")));
}

TEST(ConstantValues, KhConstantsAndTimes)
{
    EXPECT_EQ(parseKHConstant(QStringLiteral("H1F")), 31);
    // The sign stands between the letter and the digits: H-1F is -(16 + 15) = -31.
    EXPECT_EQ(parseKHConstant(QStringLiteral("H-1F")), -31);
    EXPECT_EQ(parseKHConstant(QStringLiteral("K-5")), -5);
    EXPECT_EQ(parseKHConstant(QStringLiteral("12")), 12);
    // Without an H the text is read as decimal, and the A spoils it. Unreadable and empty input
    // gives 0, the same value as a real zero, so callers must test the form beforehand if the
    // difference matters.
    EXPECT_EQ(parseKHConstant(QStringLiteral("1A")), 0);
    EXPECT_EQ(parseKHConstant(QStringLiteral("K")), 0);
    EXPECT_EQ(parseKHConstant(QString()), 0);
    // 12:30:00.5 is 43200000 + 1800000 + 500 = 45000500 ms. Units must not grow from left to
    // right, so 2h1d gives 0, but the same unit may repeat and adds up: 1s2s is 3000. Fractions of
    // a millisecond are cut off, so 1500us is 1. Fifty days are 4320000000 ms, more than 32 bits
    // hold, and stop at 4294967295 instead of wrapping. A negative time or an hour of 24 gives 0,
    // which is also the value of midnight.
    const QList<QPair<const char *, quint32>> times = {
        {"TOD#12:30:00.5", 45000500u}, {"7:05:09", 25509000u}, {"T#1h30m", 5400000u},
        {"TIME#1.5s", 1500u}, {"T#1d_2h", 93600000u}, {"T#2h1d", 0u}, {"T#-5s", 0u},
        {"T#1500us", 1u}, {"T#50d", 4294967295u}, {"24:00:00", 0u}, {"T#1s2s", 3000u},
        {"T#99999999999999999999d", 4294967295u}, {"tod#0:0:1.05", 0u}, {"0:00:01.05", 1050u}};
    for (const auto &t : times)
        EXPECT_EQ(timeLiteralToMs(QString::fromUtf8(t.first)), t.second) << t.first;
    EXPECT_EQ(formatTimeOfDay(0), QStringLiteral("00:00:00.000"));
    EXPECT_EQ(formatTimeOfDay(45000500u), QStringLiteral("12:30:00.500"));
    EXPECT_EQ(formatTimeOfDay(86399999u), QStringLiteral("23:59:59.999"));
    // 86400000 ms are a whole day, so the clock starts again at zero instead of showing 24 hours.
    EXPECT_EQ(formatTimeOfDay(86400000u), QStringLiteral("00:00:00.000"));
}

} // namespace

// A direct address of the declarations (%IX0.1, MW10, D100, X17, in either case) is read a
// character at a time; the patterns it was read by before stand as the oracle over texts made of
// the characters such addresses are written with, and over the forms that lie beside them.
TEST(OperandParts, DirectAddressesAreThoseOfTheirPatterns)
{
    using RE = QRegularExpression;
    // The three forms are I, Q or M with an optional size letter and an optional second number, D
    // with a decimal number, and X or Y with up to three octal digits. Any of them may start with
    // a percent sign. The anchors make the whole text count, so a trailing dot as in "QW12." is
    // refused.
    const RE patterns[] = {
        RE(QStringLiteral("^%?[IQM]([XBWDbwxd])?[0-9]{1,4}(\\.[0-9]{1,4})?$"), RE::CaseInsensitiveOption),
        RE(QStringLiteral("^%?D[0-9]{1,4}$"), RE::CaseInsensitiveOption),
        RE(QStringLiteral("^%?[XY][0-7]{1,3}$"), RE::CaseInsensitiveOption),
    };
    // Trims first because the patterns are anchored: " %IX0.1 " with its outer blanks is still an
    // address. Text that is empty after trimming is never one.
    auto oracle = [&patterns](const QString &text) {
        const QString t = text.trimmed();
        return !t.isEmpty() && std::any_of(std::begin(patterns), std::end(patterns),
                                           [&t](const RE &p) { return p.match(t).hasMatch(); });
    };
    // Edges that random text would seldom hit. Y1000 has four digits and is no address here,
    // although the bit operand test accepts X1000. The dotless i and the Arabic digit one trip a
    // reader that folds case or tests digits by Unicode rules, while the patterns take neither.
    QStringList texts = {QString(), QStringLiteral(" "), QStringLiteral("%"), QStringLiteral(" %IX0.1 "),
                         QStringLiteral("D10000"), QStringLiteral("X8"), QStringLiteral("Y777"),
                         QStringLiteral("Y1000"), QStringLiteral("MD1.2345"), QStringLiteral("\u0131X1"),
                         QStringLiteral("QW12."), QStringLiteral("%%D1"), QStringLiteral("d\u0661")};
    // The characters are those of real addresses in both cases, with 8 and 9 as digits that are
    // not octal, so that texts fall on both sides of each pattern.
    texts << randomTexts(QStringLiteral("%IQMXBWDYixdq0178.9 "), 20000, 8, 20270103);
    int addresses = 0;
    // qAsConst keeps the loop from detaching the list, which would copy it if it were shared.
    for (const QString &text : qAsConst(texts)) {
        EXPECT_EQ(isDirectPlcAddress(text), oracle(text)) << text.toStdString();
        addresses += oracle(text) ? 1 : 0;
    }
    // Guards the test itself: if hardly any text were an address, a reader that refuses everything
    // would agree with the oracle almost all the time.
    EXPECT_GT(addresses, 300);
}
