/*
 * Pins the vocabulary tables and operand functions of ILSyntax to literal expected values with
 * GoogleTest. The table tests compare counts, sample entries and, for tables shared with the PLC
 * model, object addresses. OperandTest runs one yes/no predicate on one text for each row of its
 * list, while the OperandSyntax tests call the parsers, which report success as a bool and write
 * the result through a pointer. No test leaves anything behind for another, so a new row or test
 * can go anywhere.
 */
#include <plcmodel/PlcVocabulary.h>
#include <quillon/ILOperandSyntax.h>
#include <quillon/QuillonTables.h>

#include <gtest/gtest.h>

using namespace ILSyntax;

TEST(VocabularyTables, BuiltinTypesByKind)
{
    EXPECT_EQ(builtinTypeByKind(PLC_TypeKind::Bool).kind(), PLC_TypeKind::Bool);
    // Struct and Enum each answer with one particular type, so a lookup by kind can't tell one
    // structure from another.
    EXPECT_EQ(builtinTypeByKind(PLC_TypeKind::Struct).name(), QStringLiteral("T_32Bit"));
    EXPECT_EQ(builtinTypeByKind(PLC_TypeKind::Enum).name(), QStringLiteral("AXIS_REF"));
    // A kind without a builtin type yields a type of kind Invalid, which callers can test for.
    EXPECT_EQ(builtinTypeByKind(PLC_TypeKind::Pointer).kind(), PLC_TypeKind::Invalid);
    EXPECT_EQ(builtinTypeByKind(PLC_TypeKind::String).bitSize(), 1024);
    EXPECT_EQ(builtinTypeByKind(PLC_TypeKind::Kn).bitSize(), 32);
    // Id 22 is a gap in the catalogue; count() asks about it without the exception that at()
    // throws for a missing key.
    EXPECT_EQ(builtinTypeCatalogue().count(22), 0u);

    const PLC_DataType &axis = builtinTypeCatalogue().at(256);
    // The member names run one ahead of their values: Axis255 has the value 254, and Axis0 is no
    // member, so its text is empty.
    ASSERT_EQ(axis.members().size(), 255);
    EXPECT_EQ(axis.enumValueText(QStringLiteral("Axis255")), QStringLiteral("254"));
    EXPECT_TRUE(axis.enumValueText(QStringLiteral("Axis0")).isEmpty());
    EXPECT_EQ(builtinTypeCatalogue().at(4098).members().size(), 3);
}

TEST(VocabularyTables, MnemonicsAndIndexRegisters)
{
    EXPECT_EQ(comparisonOperatorTable().size(), 36u);
    // The table holds the bare relation, which is why LD= and LDD= share one value and ORD<> gives
    // just <>.
    EXPECT_EQ(comparisonOperatorTable().at(QStringLiteral("LD=")), comparisonOperatorTable().at(QStringLiteral("LDD=")));
    EXPECT_EQ(comparisonOperatorTable().at(QStringLiteral("ORD<>")), QStringLiteral("<>"));
    // FLDD= is missing from this table although FLDD<> counts as a load mnemonic below, so neither
    // table can stand in for the other.
    EXPECT_EQ(comparisonOperatorTable().count(QStringLiteral("FLDD=")), 0u);
    EXPECT_EQ(loadMnemonicList().size(), 22);
    EXPECT_TRUE(loadMnemonicList().contains(QStringLiteral("FLDD<>")));
    EXPECT_FALSE(loadMnemonicList().contains(QStringLiteral("FLD<>")));
    EXPECT_FALSE(loadMnemonicList().contains(QStringLiteral("AND")));
    EXPECT_EQ(zRegisterCodeMap().at(QStringLiteral("Z5")), std::make_pair(0x86FC, 0x863F));
    EXPECT_EQ(vRegisterCodeMap().at(QStringLiteral("V0")), std::make_pair(0x86BA, 0x863E));
    // V0 and V7 differ in the second number as well as the first, so neither half of the pair is a
    // constant for all V registers.
    EXPECT_EQ(vRegisterCodeMap().at(QStringLiteral("V7")), std::make_pair(0x8606, 0x8640));
    EXPECT_EQ(typeBitSizeTable().size(), 30u);
}

// The library's tables are views of the PLC model's vocabulary, not copies of it.
TEST(VocabularyTables, AreViewsOfTheModelsVocabulary)
{
    // Comparing addresses proves that both names return the same object; a copy with equal
    // contents would fail here.
    EXPECT_EQ(&loadMnemonicList(), &PlcVocabulary::contactStartMnemonics());
    EXPECT_EQ(&vIndexedPattern(), &PlcVocabulary::vIndexPattern());
    EXPECT_EQ(&radixLiteralPattern(), &PlcVocabulary::basedIntegerPattern());
    // This table has another container type than the model's, so it can't be the same object and
    // is compared by content after conversion.
    const std::map<qint32, qint32> model = kindSizeTable().toStdMap();
    const std::map<int, int> sizes(model.begin(), model.end());
    EXPECT_EQ(typeBitSizeTable(), sizes);
    // The model's symbol may carry something in front of the relation, hence endsWith. For a
    // mnemonic the model lacks, value() gives an empty string, which fails for every relation that
    // isn't empty.
    for (const auto &[mnemonic, relation] : comparisonOperatorTable())
        EXPECT_TRUE(PlcVocabulary::comparisonSymbols().value(mnemonic).endsWith(relation)) << mnemonic.toStdString();
}

// One row of the operand list. The predicate is a plain function pointer, so a row can name an
// ILSyntax function directly, provided it takes just a QString and returns bool.
struct SyntaxCase
{
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char *name;
    bool (*test)(const QString &);
    const char *text;
    bool expected;
};

// Has no state of its own; it exists to give TEST_P its parameter type.
class OperandTest : public ::testing::TestWithParam<SyntaxCase>
{
};

TEST_P(OperandTest, Classifies)
{
    EXPECT_EQ(GetParam().test(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

// Many rows sit on either side of a limit: P255 is a label and P256 isn't, #999 is a variable and
// #1000 isn't. H123456789 has nine hex digits, 36 bits, and is refused. X8 fails because X numbers
// are octal. A scope prefix doesn't decide the class: GVL::K5 is a constant, GVL::D0 is not. A row
// added here needs no other change, since the lambda at the end takes the test name from it.
INSTANTIATE_TEST_SUITE_P(
    Operands, OperandTest,
    ::testing::Values(SyntaxCase{"decimal_in_quotes", isDecimalConstant, "\"12\"", false},
                      SyntaxCase{"decimal_with_underscore", isDecimalConstant, "1_000", false},
                      SyntaxCase{"decimal_signed", isDecimalConstant, "K-5", true},
                      SyntaxCase{"hex_lower_case", isHexConstant, "h1f", true},
                      SyntaxCase{"hex_radix", isHexConstant, "16#FF_FF", true},
                      SyntaxCase{"hex_beyond_32_bits", isHexConstant, "H123456789", false},
                      SyntaxCase{"time_of_day_24", isTimeLiteral, "24:00:00", false},
                      SyntaxCase{"time_of_day", isTimeLiteral, "TOD#23:59:59.999", true},
                      SyntaxCase{"duration", isTimeLiteral, "T#1h_30m", true},
                      SyntaxCase{"constant_decimal", isConstant, "K-5", true},
                      SyntaxCase{"constant_signed", isConstant, "+7", true},
                      SyntaxCase{"constant_hex", isConstant, "h1f", true},
                      SyntaxCase{"constant_duration", isConstant, "t#5s", true},
                      SyntaxCase{"constant_time_of_day", isConstant, "TOD#23:59:59", true},
                      SyntaxCase{"constant_scoped", isConstant, "GVL::K5", true},
                      SyntaxCase{"constant_scoped_register", isConstant, "GVL::D0", false},
                      SyntaxCase{"constant_register", isConstant, "D0", false},
                      SyntaxCase{"constant_timer", isConstant, "T0", false},
                      SyntaxCase{"constant_empty", isConstant, "", false},
                      SyntaxCase{"constant_sign_only", isConstant, "K-", false},
                      SyntaxCase{"constant_nineteen_digits", isConstant, "1234567890123456789", true},
                      SyntaxCase{"real_with_point", isRealConstant, "0.25", true},
                      SyntaxCase{"data_bit_is_no_real", isRealConstant, "D10.1", false},
                      SyntaxCase{"v_indexed", isVIndexedOperand, "D100V3", true},
                      SyntaxCase{"v8_is_no_index", isVIndexedOperand, "V8", false},
                      SyntaxCase{"index_without_device", isVIndexedOperand, "100V3", false},
                      SyntaxCase{"indexed_bit_is_not_indexed", isVIndexedOperand, "D100V3.1", false},
                      SyntaxCase{"fb_variable_999", isFBVarOperand, "#999", true},
                      SyntaxCase{"fb_variable_1000", isFBVarOperand, "#1000", false},
                      SyntaxCase{"label_255", isLabelOperand, "P255", true},
                      SyntaxCase{"label_256", isLabelOperand, "P256", false},
                      SyntaxCase{"interrupt_128", isInterruptNumber, "I128", false},
                      SyntaxCase{"scoped_bit_device", isBitDeviceOperand, "GVL::M10", true},
                      SyntaxCase{"octal_only", isBitDeviceOperand, "X8", false},
                      SyntaxCase{"special_relay", isBitDeviceOperand, "SM12", true},
                      SyntaxCase{"register_is_no_bit", isBitDeviceOperand, "D0", false},
                      SyntaxCase{"scoped_register_is_no_bit", isBitDeviceOperand, "GVL::D0", false},
                      SyntaxCase{"string_with_the_other_quote", isStringLiteral, "'a\"b'", true},
                      SyntaxCase{"string_with_its_own_quote", isStringLiteral, "'a'b'", false},
                      SyntaxCase{"offset_with_bit", isOffsetOperand, "#3[10].2", true}),
    [](const ::testing::TestParamInfo<SyntaxCase> &info) { return std::string(info.param.name); });

// Decimal values up to the 64-bit limit, with K and a sign; beyond it, none.
TEST(OperandSyntax, DecimalConstantValues)
{
    // The largest signed 64-bit value is 9223372036854775807, so that number passes with a minus
    // sign, while twenty nines overflow and fail. K alone has no digits, and in 5K the letter
    // stands on the wrong side.
    const struct
    {
        const char *text;
        bool ok;
        qint64 value;
    } cases[] = {{"K-5", true, -5}, {"+7", true, 7}, {"K0", true, 0}, {"123456789012345678", true, 123456789012345678LL},
                 {"K-9223372036854775807", true, -9223372036854775807LL}, {"99999999999999999999", false, 0},
                 {"K", false, 0}, {"5K", false, 0}};
    for (const auto &c : cases) {
        qint64 value = 0;
        EXPECT_EQ(constantValue(QString::fromLatin1(c.text), &value), c.ok) << c.text;
        // After a failure the content of value is left open, so only the return value counts.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(OperandSyntax, TokensKeepQuotesAndBrackets)
{
    // Blanks separate tokens only outside quotes and brackets. The quotes stay part of the token,
    // and so do the blanks inside the brackets.
    EXPECT_EQ(splitILTokens(QStringLiteral("LD= 'a b' D0")),
              (QStringList{QStringLiteral("LD="), QStringLiteral("'a b'"), QStringLiteral("D0")}));
    EXPECT_EQ(splitILTokens(QStringLiteral("MOV D0[ D1 ] D2")),
              (QStringList{QStringLiteral("MOV"), QStringLiteral("D0[ D1 ]"), QStringLiteral("D2")}));
}

TEST(OperandSyntax, TimeValues)
{
    struct Row { const char *text; bool ok; quint32 ms; };
    // One hour and thirty minutes are 3600000 + 1800000 = 5400000 ms. 250 us is valid but rounds
    // down to 0 ms. Units must run from large to small, so T#1m1h fails, and 50 days are
    // 4320000000 ms, more than the 4294967295 a quint32 holds.
    for (const Row &row : {Row{"T#1h30m", true, 5400000}, Row{"TOD#23:59:59.999", true, 86399999},
                           Row{"T#1.5s", true, 1500}, Row{"T#250us", true, 0}, Row{"T#1m1h", false, 0},
                           Row{"T#-5s", false, 0}, Row{"T#50d", false, 0}}) {
        // Starts at 1 so that the expected 0 of T#250us proves that the function wrote its result.
        quint32 ms = 1;
        EXPECT_EQ(timeLiteralToMs(QString::fromLatin1(row.text), &ms), row.ok) << row.text;
        if (row.ok) {
            EXPECT_EQ(ms, row.ms) << row.text;
        }
    }
}

TEST(OperandSyntax, DataBitsAndIntegers)
{
    int word = 0;
    int bit = 0;
    // ASSERT rather than EXPECT, because the checks that follow read what the call wrote.
    ASSERT_TRUE(parseDataBit(QStringLiteral("D8123.1"), &word, &bit));
    EXPECT_EQ(word, 8123);
    EXPECT_EQ(bit, 1);
    ASSERT_TRUE(parseDataBit(QStringLiteral("SD5.3"), &word, &bit));
    // SD numbers are offset by 8000, so SD5 is reported as word 8005, while D8123 keeps its own
    // number.
    EXPECT_EQ(word, 8005);
    EXPECT_EQ(bit, 3);

    qint64 v = 0;
    // The sign stands before the radix letter: 1F hex is 31, negated -31.
    ASSERT_TRUE(parseIntegerConstant(QStringLiteral("-H1F"), &v));
    EXPECT_EQ(v, -31);
    ASSERT_TRUE(parseIntegerConstant(QStringLiteral("2#1010_1010"), &v));
    EXPECT_EQ(v, 170);
    ASSERT_TRUE(parseIntegerConstant(QStringLiteral("true"), &v));
    EXPECT_EQ(v, 1);
    // A fraction is refused, not cut down to 1.
    EXPECT_FALSE(parseIntegerConstant(QStringLiteral("K1.5"), &v));
}
