/*
 * Checks how address schemas are loaded from JSON fixtures and how device addresses are handled
 * with them. The fixtures are read afresh in each test, so the tests share no state. The first
 * test covers loading and area lookup, the second taking addresses apart and putting them
 * together, the third which tag types an area accepts. The last two are mostly tables, where a new
 * case is one more row.
 */
#include "TestJson.h"

#include <tavrel/model/HmiModel.h>

#include <gtest/gtest.h>

namespace {

// A file that is missing gives a schema that is not valid rather than a failure here, which
// LoadingRules relies on.
HmiAddressSchema fixture(const char *name)
{
    return hmiLoadAddressSchema(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/schemas/") + QString::fromUtf8(name));
}

// Puts the three results into one text, "area|offset|bit", so one comparison checks them all. The
// start values "?" and -99 are no expected results: a part the split leaves unset shows up in the
// failure message. A bit of -1 means the address names none.
QString split(const QString &address, const HmiAddressSchema &schema)
{
    QString area = QStringLiteral("?"), offset = QStringLiteral("?");
    int bit = -99;
    if (!hmiSplitDeviceAddress(address, schema, &area, &offset, &bit))
        return QStringLiteral("no split");
    return area + QLatin1Char('|') + offset + QLatin1Char('|') + QString::number(bit);
}

} // namespace

TEST(AddressSchemas, LoadingRules)
{
    const HmiAddressSchema s = fixture("areas.json");
    EXPECT_EQ(compact(QJsonObject{{"a", QJsonArray::fromStringList(s.syntax)}}), R"({"a":["D100","DB10.2"]})");
    // An ASSERT, because at() below must not be reached with fewer areas.
    ASSERT_EQ(s.areas.size(), 7); // the entry with neither prefix nor alias is skipped
    EXPECT_EQ(s.areas.at(1).prefix, "DB");
    EXPECT_EQ(s.areas.at(1).radix, 10);
    EXPECT_EQ(s.areas.at(1).minAddr, 1);
    EXPECT_EQ(s.areas.at(1).maxAddr, 10);
    EXPECT_EQ(s.areas.at(0).maxAddr, -1);
    EXPECT_EQ(s.areas.at(2).prefix, "AL");
    EXPECT_EQ(s.areas.at(2).name, "AL");
    EXPECT_EQ(s.areas.at(0).bitWidth, 16);
    EXPECT_EQ(s.areas.at(2).bitWidth, 8);
    EXPECT_EQ(s.areas.at(3).bitWidth, 32);
    EXPECT_EQ(s.areas.at(4).bitWidth, 32);
    EXPECT_EQ(s.areas.at(5).bitWidth, 16);
    EXPECT_EQ(s.areas.at(5).radix, 16);
    EXPECT_EQ(s.areas.at(6).dataTypes, QStringList{"bit"});
    EXPECT_TRUE(s.isValid());

    const HmiAddressSchema withBom = fixture("bom.json");
    EXPECT_EQ(withBom.areas.size(), s.areas.size());
    EXPECT_EQ(withBom.family, "test");
    EXPECT_FALSE(fixture("array.json").isValid());
    EXPECT_FALSE(fixture("missing.json").isValid());
    EXPECT_FALSE(hmiLoadAddressSchema(QString()).isValid());

    const HmiAddressSchema modbus = fixture("modbus.json");
    EXPECT_EQ(modbus.addressJoiner, ":");
    ASSERT_EQ(modbus.areas.size(), 1);
    EXPECT_EQ(modbus.areas.at(0).prefix, "HR");
    EXPECT_EQ(fixture("modbus-own-joiner.json").addressJoiner, "#");

    // Blanks around the prefix and its case do not matter. The pointer is asserted first as the
    // next line follows it.
    ASSERT_NE(s.findArea(QStringLiteral(" d ")), nullptr);
    EXPECT_EQ(s.findArea(QStringLiteral(" d "))->prefix, "D");
    EXPECT_EQ(s.findArea(QString()), nullptr);
    EXPECT_EQ(s.findArea(QStringLiteral("data blocks")), nullptr);
}

TEST(AddressSchemas, SplitAndCompose)
{
    const HmiAddressSchema s = fixture("areas.json");
    const HmiAddressSchema modbus = fixture("modbus.json");
    // Without areas the leading letters are the area. A ':' is dropped only directly behind them,
    // so "X:10" gives offset 10 but "X10:5" keeps "10:5"; a bit that is no number counts as none.
    const HmiAddressSchema none;
    EXPECT_EQ(split(QStringLiteral("DB10.2"), s), "DB|10|2");
    EXPECT_EQ(split(QStringLiteral(" d100 "), s), "D|100|-1");
    EXPECT_EQ(split(QStringLiteral("HR:40"), modbus), "HR|40|-1");
    EXPECT_EQ(split(QStringLiteral("X:10"), none), "X|10|-1");
    EXPECT_EQ(split(QStringLiteral("X10:5"), none), "X|10:5|-1");
    EXPECT_EQ(split(QStringLiteral("X10.x"), none), "X|10|-1");
    EXPECT_EQ(split(QStringLiteral("100"), none), "no split");
    EXPECT_EQ(split(QStringLiteral("ABC"), none), "no split");
    EXPECT_EQ(split(QStringLiteral("  "), none), "no split");

    struct Compose
    {
        const char *area, *offset;
        int bit;
        const char *joiner, *expected;
    };
    // The bit comes from the argument alone: "100.7" with -1 loses its ".7". An area or joiner the
    // offset already starts with is not doubled, and with neither area nor offset the result is
    // empty even with bit 3.
    const Compose cases[] = {
        {"D", "100", 3, "", "D100.3"},  {"D", "100.7", -1, "", "D100"}, {"", "D100", 2, "", "D100.2"},
        {"HR", ":40", -1, ":", "HR:40"}, {"D", "", 5, "", "D.5"},       {"D", "D100", -1, "", "D100"},
        {"HR", "40", -1, ":", "HR:40"},  {"", "", 3, "", ""},
    };
    for (const Compose &c : cases) {
        EXPECT_EQ(Hmi::composeDeviceAddress(QString::fromUtf8(c.area), QString::fromUtf8(c.offset), c.bit,
                                          QString::fromUtf8(c.joiner)),
                  QString::fromUtf8(c.expected))
            << c.area << "/" << c.offset << "/" << c.bit;
    }
}

TEST(AddressSchemas, AreaAcceptsTagType)
{
    auto area = [](const char *kind, bool bits, QStringList types = {}) {
        HmiAddressArea a;
        a.kind = QString::fromUtf8(kind);
        a.bitAddressing = bits;
        a.dataTypes = types;
        return a;
    };
    struct Case
    {
        HmiAddressArea area;
        const char *type;
        bool accepted;
    };
    // BOOL needs a bit area or bit addressing: "word" refuses it without and accepts it with, even
    // where the listed types name only INT. A listed "BIT" also stands for BOOL, and a list with
    // INT alone refuses REAL.
    const Case cases[] = {
        {area("word", false), "BOOL", false},
        {area("word", true), "bool", true},
        {area("db", false), "STRING", true},
        {area("db", false), "BOOL", false},
        {area("bit", false), "INT", false},
        {area("bit", false), "BOOL", true},
        {area("", false), "REAL", true},
        {area("dint", false), "DINT", false},
        {area("bit_or_byte", false), "INT", true},
        {area("byte", true), "STRING", false},
        {area("string", false), " string ", true},
        {area("timer", false), "INT", true},
        {area("bit", false, {"BIT"}), "BOOL", true},
        {area("word", true, {"INT"}), "BOOL", true},
        {area("word", false, {"INT"}), "REAL", false},
    };
    for (const Case &c : cases) {
        // Kind and type are printed with a failure, since the line number is the same for every
        // row.
        EXPECT_EQ(hmiAddressAreaMatchesTagType(c.area, QString::fromUtf8(c.type)), c.accepted)
            << qPrintable(c.area.kind) << " " << c.type;
    }
}
