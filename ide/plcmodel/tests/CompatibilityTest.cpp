/*
 * Checks the rules for assigning one type to another, the conversions written where types differ,
 * and the recognition of constants. The table at the top gives checkTypeCompatibility a source, a
 * target and an operand text and compares both score and reason. The Conversion tests cover
 * warnings, the ANYTO line and constant operands. The last of them also look at remembered
 * answers, and there the type table is shared state that the test changes and then restores.
 */
#include <PrintQt.h>
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/TypeTable.h>

#include "RandomTexts.h"

#include <gtest/gtest.h>

namespace K = PLC_TypeKind;

namespace {

// Lets the table write its types as declarations, such as "ARRAY[0..9] OF INT".
PLC_DataType typeOf(const char *text)
{
    return PLC_DataType::fromDeclarationText(QString::fromUtf8(text));
}

// In this table a score of 10 is a match, 5 a conversion that is accepted and 0 a refusal. A
// conversion fills the reason too, so only the score tells whether the types fit. The operand
// matters because a literal is judged by its value and not just by its type.
struct ScoreCase
{
    const char *name;
    PLC_DataType source;
    PLC_DataType target;
    const char *operand;
    int score;
    const char *reason;
};

class Compatibility : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(Compatibility, ScoresAndReasons)
{
    const ScoreCase &c = GetParam();
    // Starts with a text of its own to show that the reason is overwritten in each case, with an
    // empty text when the types match.
    QString reason = QStringLiteral("stale");
    EXPECT_EQ(checkTypeCompatibility(c.source, c.target, QString::fromUtf8(c.operand), &reason), c.score);
    EXPECT_EQ(reason, QString::fromUtf8(c.reason));
}

// The members are the same for any name, so two of these differ in name alone. Pointers to them
// match all the same.
PLC_DataType structNamed(const char *name)
{
    return PLC_DataType(QString::fromUtf8(name), {{QStringLiteral("x"), PLC_DataType(K::Int)}}, K::Struct, true);
}

// Variables go by type, literals by value: DINT to REAL scores 5 for the variable a, yet the
// literal 10 is refused by a REAL, and 300 is refused by a BYTE, which ends at 255. String
// variables compare declared lengths, so STRING(10) fits STRING(20) but STRING(30) does not. A
// string literal also needs a byte for its end: STRING(2) holds 'a' but not 'ab', and STRING(1)
// holds only the empty text. Arrays compare their elements and may start at different bounds.
INSTANTIATE_TEST_SUITE_P(Types, Compatibility, ::testing::Values(
    ScoreCase{"equal", typeOf("INT"), typeOf("INT"), "", 10, ""},
    ScoreCase{"int_to_dint", typeOf("INT"), typeOf("DINT"), "a", 5,
              "Implicit integer promotion: signed source widened to wider signed target type"},
    ScoreCase{"dint_to_int", typeOf("DINT"), typeOf("INT"), "a", 0,
              "Type mismatch: DINT -> INT, reason: Type conversion between DINT and INT is not allowed"},
    ScoreCase{"uint_to_int", typeOf("UINT"), typeOf("INT"), "a", 5,
              "No safe integer promotion: requires narrowing or signed/unsigned-unsafe conversion"},
    ScoreCase{"usint_to_dint", typeOf("USINT"), typeOf("DINT"), "a", 5,
              "Implicit integer promotion: unsigned source widened to target type"},
    ScoreCase{"real_to_dint", typeOf("REAL"), typeOf("DINT"), "a", 5,
              "No implicit numeric promotion rule for the given source/target types"},
    ScoreCase{"dint_to_real", typeOf("DINT"), typeOf("REAL"), "a", 5,
              "Implicit numeric promotion: integer source converted to REAL target"},
    ScoreCase{"dint_to_lreal", typeOf("DINT"), typeOf("LREAL"), "a", 0,
              "Type mismatch: DINT -> LREAL, reason: Type conversion between DINT and LREAL is not allowed"},
    ScoreCase{"word_to_uint", typeOf("WORD"), typeOf("UINT"), "a", 10, ""},
    ScoreCase{"byte_to_usint", typeOf("BYTE"), typeOf("USINT"), "a", 10, ""},
    ScoreCase{"enum_to_uint", findTypeByName(QStringLiteral("AXIS_REF")), typeOf("UINT"), "a", 10, ""},
    ScoreCase{"reference", PLC_DataType(K::Reference, typeOf("INT")), typeOf("INT"), "a", 10, ""},
    ScoreCase{"pointers_to_structs", PLC_DataType(K::Pointer, structNamed("A")),
              PLC_DataType(K::Pointer, structNamed("B")), "", 10, ""},
    ScoreCase{"pointer_to_int", typeOf("POINTER TO INT"), typeOf("INT"), "", 0,
              "Type mismatch: POINTER -> INT, reason: Source type is POINTER, but target type is not POINTER"},
    ScoreCase{"pointer_bases", typeOf("POINTER TO INT"), typeOf("POINTER TO REAL"), "", 0,
              "Type mismatch: POINTER -> POINTER, reason: Pointer base type mismatch (INT != REAL)"},
    ScoreCase{"arrays_other_bounds", typeOf("ARRAY[0..9] OF INT"), typeOf("ARRAY[1..10] OF INT"), "", 10, ""},
    ScoreCase{"arrays_other_element", typeOf("ARRAY[0..9] OF INT"), typeOf("ARRAY[0..9] OF DINT"), "", 0,
              "Type mismatch: ARRAY -> ARRAY, reason: Array base type mismatch (INT != DINT)"},
    ScoreCase{"array_to_int", typeOf("ARRAY[0..9] OF INT"), typeOf("INT"), "", 0,
              "Type mismatch: ARRAY -> INT, reason: Source type is ARRAY, but target type is not ARRAY"},
    ScoreCase{"string_fits", typeOf("STRING(10)"), typeOf("STRING(20)"), "s", 10, ""},
    ScoreCase{"string_too_long", typeOf("STRING(30)"), typeOf("STRING(20)"), "s", 0,
              "Type mismatch: STRING(30) -> STRING(20), reason: Source STRING length 30 exceeds target STRING "
              "length 20"},
    ScoreCase{"const_300_byte", typeOf("INT"), typeOf("BYTE"), "300", 0,
              "Type mismatch: INT -> BYTE, reason: Constant value 300 is out of range for target type"},
    ScoreCase{"const_minus_udint", typeOf("INT"), typeOf("UDINT"), "-1", 0,
              "Type mismatch: INT -> UDINT, reason: Constant value -1 is out of range for target type"},
    ScoreCase{"const_minus_lword", typeOf("INT"), typeOf("LWORD"), "-1", 0,
              "Type mismatch: INT -> LWORD, reason: Constant value -1 is out of range for target type"},
    ScoreCase{"const_bool", typeOf("INT"), typeOf("BOOL"), "0", 10, ""},
    ScoreCase{"real_const_lreal", typeOf("REAL"), typeOf("LREAL"), "1.5", 0,
              "Type mismatch: REAL -> LREAL, reason: Floating point constants only support matching to REAL"},
    ScoreCase{"int_const_real", typeOf("INT"), typeOf("REAL"), "10", 0,
              "Type mismatch: INT -> REAL, reason: Type conversion between INT and REAL is not allowed"},
    ScoreCase{"mixed_quotes", PLC_DataType(K::Const), typeOf("STRING(5)"), "\"ab'", 10, ""},
    ScoreCase{"unquoted_string", PLC_DataType(K::Const), typeOf("STRING(5)"), "a", 0,
              "Type mismatch: Const -> STRING(5), reason: Target is STRING, but constant is not a valid quoted "
              "string"},
    ScoreCase{"long_string_const", PLC_DataType(K::Const), typeOf("STRING(2)"), "'abc'", 0,
              "STRING constant 'abc' has 3 characters, which a STRING[2] cannot hold: it holds at most 1, as a "
              "STRING[n] holds n - 1 characters, its last byte ending the text"},
    ScoreCase{"string_const_without_room_for_its_end", typeOf("STRING(2)"), typeOf("STRING(2)"), "'ab'", 0,
              "STRING constant 'ab' has 2 characters, which a STRING[2] cannot hold: it holds at most 1, as a "
              "STRING[n] holds n - 1 characters, its last byte ending the text"},
    ScoreCase{"string_const_into_a_string_of_one_byte", typeOf("STRING(1)"), typeOf("STRING(1)"), "'a'", 0,
              "STRING constant 'a' has 1 character, which a STRING[1] cannot hold: it holds no character, as a "
              "STRING[n] holds n - 1 characters, its last byte ending the text"},
    ScoreCase{"empty_string_const_into_a_string_of_one_byte", typeOf("STRING(1)"), typeOf("STRING(1)"), "''", 10, ""},
    ScoreCase{"string_const_with_room_for_its_end", PLC_DataType(K::Const), typeOf("STRING(2)"), "'a'", 10, ""},
    ScoreCase{"time_const", typeOf("INT"), typeOf("TIME"), "T#5s", 10, ""},
    ScoreCase{"untyped_symbol", PLC_DataType(K::Const), typeOf("INT"), "Motor", 0,
              "Type mismatch: Const -> INT, reason: Type conversion between Const and INT is not allowed"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Conversion, WarningsAndAnyTo)
{
    // Several warnings come as one text, joined by a semicolon: here one for lost precision and
    // one for narrowing 64 bits to 32.
    EXPECT_EQ(conversionWarnings(typeOf("LINT"), typeOf("REAL")),
              QStringLiteral("Type conversion warning: converting integer type LINT to floating-point type REAL may "
                             "lose precision; Type conversion warning: narrowing conversion from LINT to REAL may "
                             "cause data loss or overflow"));
    EXPECT_EQ(conversionWarnings(typeOf("INT"), typeOf("UINT")),
              QStringLiteral("Type conversion warning: converting signed type INT to unsigned type UINT may produce "
                             "unexpected values for negative numbers"));
    EXPECT_TRUE(conversionWarnings(typeOf("WORD"), typeOf("UINT")).isEmpty());
    QString warnings = QStringLiteral("stale");
    // The line names the source type, the target type, the source operand and the destination, in
    // that order. The conversion gives no warning, so the stale text has to be cleared.
    EXPECT_EQ(buildAnyToConversion(typeOf("WORD"), typeOf("UINT"), QStringLiteral("D0"), QStringLiteral("D1"), &warnings),
              QStringLiteral("ANYTO 5 9 D0 D1"));
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(buildAnyToConversion(typeOf("DINT"), typeOf("REAL"), QStringLiteral("v"), QStringLiteral("tmp")),
              QStringLiteral("ANYTO 10 14 v tmp"));
    // Equal types need no conversion, so an empty text means there is nothing to insert and is not
    // an error.
    EXPECT_TRUE(buildAnyToConversion(typeOf("INT"), typeOf("INT"), QStringLiteral("a"), QStringLiteral("b")).isEmpty());
    EXPECT_EQ(displayFormatName(9), QStringLiteral("Unknown Format"));
    EXPECT_EQ(displayFormatName(4), QStringLiteral("eFLOAT"));
    // A kind without a name is shown by its number.
    EXPECT_EQ(typeDisplayName(PLC_DataType(300)), QStringLiteral("Type(300)"));
    // The name is that of the element, without the array around it and without the string length.
    EXPECT_EQ(elementTypeName(typeOf("ARRAY[0..1] OF STRING(5)")), QStringLiteral("STRING"));
}

TEST(Conversion, ConstantOperands)
{
    auto constant = std::make_shared<PLC_Var>(QStringLiteral("c"), PLC_VarKind::Constant);
    auto variable = std::make_shared<PLC_Var>(nullptr, QStringLiteral("v"), K::Int);
    // A variable of constant kind counts without any address. Others count only once their address
    // holds a literal, as K5 does below.
    EXPECT_TRUE(hasConstantValue(constant));
    EXPECT_FALSE(hasConstantValue(variable));
    variable->setAddress(QStringLiteral("K5"));
    EXPECT_TRUE(hasConstantValue(variable));
    // Without a variable the answer is false, even though the text is a literal. With one, the
    // literal text alone is enough for a true answer.
    EXPECT_FALSE(isConstantOperand(nullptr, QStringLiteral("5")));
    EXPECT_TRUE(isConstantOperand(std::make_shared<PLC_Var>(nullptr, QStringLiteral("x"), K::Int), QStringLiteral("T#1s")));
    for (const char *literal : {"5", "AXIS_REF#AXIS_1", "16#F", "8#7", "TRUE", "1.5", "T#1s", "'s'"})
        EXPECT_TRUE(isConstantLiteral(QString::fromUtf8(literal))) << literal;
    EXPECT_FALSE(isConstantLiteral(QStringLiteral("Motor")));
}

// A text is a constant when one of the literal forms reads it: the device operands told at once
// (D100, SD812, M5.3, X17) answer as every form's own test does, over 20,000 random texts.
TEST(Conversion, ConstantLiteralsAreThoseOfTheLiteralForms)
{
    auto oracle = [](const QString &t) {
        return isDecimalConstant(t) || isTypedConstant(t) || isHexConstant(t) || isOctalConstant(t)
               || isBinaryConstant(t) || isRealLiteral(t) || isTimeLiteral(t) || isStringLiteral(t);
    };
    // Fixed texts for the border between the two groups: D100 is a device operand, while
    // D#1970-01-03 starts with the same letter and has to reach the literal tests.
    QStringList texts = {QStringLiteral("D100"), QStringLiteral("SD812"), QStringLiteral("M5.3"), QStringLiteral("D1.5"),
                         QStringLiteral("S1::D2"), QStringLiteral("X17"), QStringLiteral("Y0"), QStringLiteral("D"),
                         QStringLiteral("D#1970-01-03"), QStringLiteral("SM0"), QStringLiteral("DT#1970-01-01-00:00:00")};
    // The alphabet mixes device letters with the digits, quotes and signs that literals use, so
    // the random texts fall on both sides.
    texts << randomTexts(QStringLiteral("DMSXYKHTEdt0189.#:'-+ "), 20000, 6, 20270103);
    // qAsConst keeps the loop from detaching the list, which would copy it.
    for (const QString &text : qAsConst(texts))
        EXPECT_EQ(isConstantLiteral(text), oracle(text)) << text.toStdString();
}

// Answers are remembered per text; a typed constant follows its enum type as it is now.
TEST(Conversion, ConstantLiteralAnswersStayThoseOfTheirText)
{
    // The second round asks for texts already answered, so a wrong remembered answer shows there.
    for (int round = 0; round < 2; ++round) {
        for (const char *literal : {"5", "-7", "K5", "1.5", "T#1s", "'s'", "16#F"})
            EXPECT_TRUE(isConstantLiteral(QString::fromUtf8(literal))) << literal << " round " << round;
        for (const char *text : {"D100", "SD500", "Motor", "", "5 5"})
            EXPECT_FALSE(isConstantLiteral(QString::fromUtf8(text))) << text << " round " << round;
    }
    const QString typed = QStringLiteral("Mode#On");
    // Asked before the type exists, so that a false answer is there to be remembered. Registering
    // Mode has to turn it to true, and removing the type has to turn it back.
    EXPECT_FALSE(isConstantLiteral(typed));
    ASSERT_TRUE(PLC_DataType::registerInTypeTable(PLC_DataType(QStringLiteral("Mode"), {{QStringLiteral("On"), 1}})));
    EXPECT_TRUE(isConstantLiteral(typed));
    // Also empties the shared table of user types, so Mode does not reach tests that run later.
    removeUserTypes();
    EXPECT_FALSE(isConstantLiteral(typed));
}

} // namespace
