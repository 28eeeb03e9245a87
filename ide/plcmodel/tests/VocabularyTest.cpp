/*
 * Checks the fixed word tables of the PLC language: comparison mnemonics, contact mnemonics and
 * duration units. The comparison table is tested against the rule by which its entries are
 * spelled, while the contact starts are compared with a list built in the expected order.
 */
#include <PrintQt.h>
#include <plcmodel/ComparisonMnemonics.h>
#include <plcmodel/PlcVocabulary.h>

#include <gtest/gtest.h>

#include <QSet>

using namespace PlcVocabulary;

TEST(PlcVocabulary, ComparisonFormsAreDistinctAndSpellTheirSymbols)
{
    const std::vector<ComparisonMnemonic> &all = comparisonMnemonics();
    // The forms that start a contact make up 18 of these: LD, LDD and FLDD with six relations
    // each.
    ASSERT_EQ(all.size(), 54u);
    QSet<QString> seen;
    for (const ComparisonMnemonic &c : all) {
        EXPECT_FALSE(seen.contains(c.mnemonic)) << c.mnemonic.toStdString();
        seen.insert(c.mnemonic);
        EXPECT_TRUE(c.mnemonic.endsWith(c.relation)) << c.mnemonic.toStdString();
        const QString widthMark = c.width == ComparisonMnemonic::Word ? QString()
                                  : c.width == ComparisonMnemonic::DoubleWord ? QStringLiteral("D")
                                                                              : QStringLiteral("F");
        // The ending alone is a weak check, because "LD>=" also ends in "=". Comparing the whole
        // symbol, such as "D>=" for LDD>=, pins down both width and relation.
        EXPECT_EQ(c.symbol, widthMark + c.relation) << c.mnemonic.toStdString();
        EXPECT_EQ(comparisonSymbol(c.mnemonic.toLower()), c.symbol);
    }
    EXPECT_FALSE(isComparisonMnemonic(QStringLiteral("ORDD=")));
    // LDF is the load of a falling contact, not a comparison.
    EXPECT_FALSE(isComparisonMnemonic(QStringLiteral("LDF")));
}

TEST(PlcVocabulary, ContactStartsAreThePlainLoadsThenTheLoadComparisons)
{
    QStringList expected;
    for (ContactKind kind : {Open, Closed, Rising, Falling})
        expected.append(contactMnemonic(kind, Load));
    EXPECT_EQ(expected, (QStringList{"LD", "LDI", "LDP", "LDF"}));
    for (const char *relation : {"=", ">", "<", ">=", "<=", "<>"})
        expected << QStringLiteral("LD") + relation << QStringLiteral("LDD") + relation;
    for (const char *relation : {"=", ">", "<", ">=", "<=", "<>"})
        expected << QStringLiteral("FLDD") + relation;
    EXPECT_EQ(contactStartMnemonics(), expected);

    EXPECT_EQ(contactMnemonic(Closed, Series), "ANI");
    EXPECT_EQ(contactMnemonic(Rising, Parallel), "ORP");
    EXPECT_EQ(contactMnemonic(Open, Parallel), "OR");
}

TEST(PlcVocabulary, DurationUnitsRiseFromDaysToNanoseconds)
{
    int rank = 0;
    for (const char *name : {"d", "h", "m", "s", "ms", "us", "ns"}) {
        const DurationUnit *unit = durationUnit(QLatin1String(name));
        ASSERT_NE(unit, nullptr) << name;
        EXPECT_GT(unit->rank, rank) << name;
        rank = unit->rank;
    }
    EXPECT_EQ(durationUnit(QStringLiteral("m"))->milliseconds, 60000.0);
    // Unit names are case-sensitive: "ms" is known, "MS" is not.
    EXPECT_EQ(durationUnit(QStringLiteral("MS")), nullptr);
    EXPECT_EQ(durationUnit(QStringLiteral("w")), nullptr);
}
