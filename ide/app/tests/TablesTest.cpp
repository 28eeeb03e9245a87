/*
 * Pins the contents of the shared lookup tables and regular expressions, so an accidental change
 * to a list or pattern fails a test. The keyword and mnemonic tables are checked by size, by
 * chosen entries and by how the lists overlap. The patterns run through one parameterized test,
 * where a table row names the pattern, the text and whether a match is expected. What a pattern
 * captures and the archive signatures have tests of their own.
 */
#include <app/MnemonicTables.h>
#include <app/SharedPatterns.h>
#include <app/StKeywordTables.h>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(MnemonicTables, ContactStartListIsExactAndCaseSensitive)
{
    EXPECT_EQ(ldContactStartMnemonics.size(), 22);
    EXPECT_EQ(ldContactStartMnemonics.first(), "LD");
    EXPECT_EQ(ldContactStartMnemonics.last(), "FLDD<>");
    EXPECT_TRUE(ldContactStartMnemonics.contains("LDF"));
    EXPECT_FALSE(ldContactStartMnemonics.contains("ld="));
    EXPECT_FALSE(ldContactStartMnemonics.contains("ANDD>="));
    EXPECT_FALSE(ldContactStartMnemonics.contains("OR="));
}

TEST(MnemonicTables, ComparisonSymbolsFollowTheFamilyPrefixes)
{
    EXPECT_EQ(comparisonMnemonicSymbols.size(), 54);
    // The symbol keeps the family's type letter: LDD< gives D< and FLDD<= gives F<=, while the
    // plain LD=, AND<> and OR>= give the bare operator.
    const QList<QPair<QString, QString>> expected = {
        {"LD=", "="},     {"AND<>", "<>"},   {"OR>=", ">="},   {"LDD<", "D<"},
        {"ANDD>=", "D>="}, {"ORD=", "D="},   {"FLDD<=", "F<="}, {"FANDD>", "F>"},
        {"FORD<>", "F<>"},
    };
    for (const auto &row : expected)
        EXPECT_EQ(comparisonMnemonicSymbols.value(row.first), row.second) << row.first.toStdString();
    // ORDD= and FORDD< are refused because the OR family spells these forms ORD= and FORD<>, with
    // a single D.
    for (const char *notKey : {"ORDD=", "FORDD<", "LD", "AND", "OR", "LDF", "ld="})
        EXPECT_FALSE(comparisonMnemonicSymbols.contains(notKey)) << notKey;
}

TEST(StKeywordTables, ListsHaveTheirSizesAndSharedMiddle)
{
    EXPECT_EQ(stProgramKeywords.size(), 32);
    EXPECT_EQ(stFunctionBlockKeywords.size(), 34);
    EXPECT_EQ(stFunctionKeywords.size(), 32);
    EXPECT_EQ(stTypeDeclKeywords.size(), 10);
    EXPECT_EQ(stDataTypeNames.size(), 36);
    EXPECT_EQ(stVarKeywords.size(), 12);
    EXPECT_EQ(stOperatorWords.size(), 24);

    EXPECT_EQ(stProgramKeywords.mid(2), stFunctionKeywords.mid(2));
    // The 34 function block words are 2 leading ones, the 30 shared with programs and functions,
    // and 2 trailing ones. A word added to the shared part therefore changes the sizes above as
    // well as the 30 and 32 used here.
    EXPECT_EQ(stFunctionBlockKeywords.mid(2, 30), stProgramKeywords.mid(2));
    EXPECT_EQ(stFunctionBlockKeywords.mid(32), (QStringList{"THIS", "SUPER"}));
    EXPECT_EQ(stProgramKeywords.at(2), "IF");
    EXPECT_EQ(stProgramKeywords.last(), "XOR");
    EXPECT_FALSE(stProgramKeywords.contains("THIS"));
    EXPECT_FALSE(stProgramKeywords.contains("MOD"));
    EXPECT_TRUE(stOperatorWords.contains("MOD"));
    for (const QStringList *list : {&stProgramKeywords, &stTypeDeclKeywords, &stVarKeywords, &stOperatorWords})
        for (const QString &word : *list)
            EXPECT_EQ(word, word.toUpper());
}

struct PatternCase
{
    const char *name;
    // Building the cases takes just the pattern's address; the pattern is first used when the test
    // runs, so the table does not need it constructed earlier.
    const QRegularExpression *pattern;
    const char *text;
    bool matches;
};

void PrintTo(const PatternCase &c, std::ostream *os)
{
    *os << c.name;
}


class SharedPatternsMatch : public ::testing::TestWithParam<PatternCase> {};

TEST_P(SharedPatternsMatch, GivesExpectedResult)
{
    const PatternCase &c = GetParam();
    // hasMatch() accepts a match anywhere in the text unless the pattern anchors itself. A true
    // row does not prove that the whole text fits: 2#1071 counts as a match although 7 is not a
    // binary digit.
    EXPECT_EQ(c.pattern->match(QString::fromUtf8(c.text)).hasMatch(), c.matches) << c.text;
}

INSTANTIATE_TEST_SUITE_P(SharedPattern, SharedPatternsMatch, ::testing::Values(
    PatternCase{"v7_alone", &vIndexPattern, "V7", true},
    PatternCase{"indexed_by_v", &vIndexPattern, "D100V3", true},
    PatternCase{"v8", &vIndexPattern, "V8", false},
    PatternCase{"lower_v", &vIndexPattern, "v3", false},
    PatternCase{"letters_then_v", &vIndexPattern, "DV3", false},
    PatternCase{"indexed_by_z", &zIndexPattern, "D10Z7", true},
    PatternCase{"z_in_v_pattern", &vIndexPattern, "D1Z1", false},
    PatternCase{"id_zero", &varIdOperandPattern, "#0", true},
    PatternCase{"id_999", &varIdOperandPattern, "#999", true},
    PatternCase{"id_1000", &varIdOperandPattern, "#1000", false},
    PatternCase{"id_none", &varIdOperandPattern, "#", false},
    PatternCase{"typed_hex", &basedIntegerPattern, "WORD#16#FF", true},
    PatternCase{"binary_bad_digit", &basedIntegerPattern, "2#1071", true},
    PatternCase{"base3", &basedIntegerPattern, "3#12", false},
    PatternCase{"lower_hex_digits", &basedIntegerPattern, "16#ff", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SharedPatterns, BasedIntegerCapturesBaseAndDigits)
{
    const QRegularExpressionMatch match = basedIntegerPattern.match("WORD#16#FF");
    // A failed match ends the test here, before the captures are read.
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ(match.captured(1), "16");
    EXPECT_EQ(match.captured(2), "FF");
}

TEST(SharedPatterns, ArchiveSignatures)
{
    EXPECT_EQ(archiveMagic, QByteArray("REVERIVAR1"));
    EXPECT_EQ(archiveMagic.size(), 10);
    EXPECT_EQ(archiveMetaTag, QByteArray("META"));
}
