/*
 * Checks how a tag is read from JSON, what is written back, and the small functions that work on
 * tags. The first test is a table: each row's text is parsed into a tag, one optional check looks
 * at the tag and another at the JSON written from that same tag. Keeping the two apart matters
 * because some values are corrected on reading and others only on writing. The second test covers
 * list reading, lookup by id, scaling between raw and engineering values, and the rule for good
 * quality.
 */
#include "TestJson.h"

#include <tavrel/model/HmiModel.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One row of the table. Either check may be null when a row concerns only reading or only writing;
// the loop tests for that before the call.
struct TagCase
{
    const char *name;
    const char *input;
    std::function<void(const HmiTag &)> check;
    std::function<void(const QJsonObject &)> checkWritten;
};

} // namespace

TEST(Tags, ReadingRulesAndWrittenForm)
{
    // Numbers out of range are corrected on reading: decimals are held to 0..6, so 9 gives 6 and
    // -2 gives 0, and a cycle of 5 becomes 20. Values equal to the default, such as a cycle of 200
    // or the origin User, are left out when writing.
    const TagCase cases[] = {
        {"name stands in for id", R"({"name":" Pump1 "})", [](const HmiTag &t) { EXPECT_EQ(t.id, "Pump1"); },
         nullptr},
        // What the runtime reads of a tag the designer keeps and writes back, though it shows neither.
        {"wait and write level kept", R"({"id":"a","connectionId":"P","timeoutMs":1500,"minLevel":2})",
         [](const HmiTag &t) {
             // Checked both in the tag and in the output, since a value that was read but not
             // written would be lost on the next save.
             EXPECT_EQ(t.timeoutMs, 1500);
             EXPECT_EQ(t.minLevel, 2);
         },
         [](const QJsonObject &o) {
             EXPECT_EQ(o.value("timeoutMs").toInt(), 1500);
             EXPECT_EQ(o.value("minLevel").toInt(), 2);
         }},
        {"no wait given, none written", R"({"id":"a","connectionId":"P"})", nullptr,
         [](const QJsonObject &o) {
             EXPECT_FALSE(o.contains("timeoutMs"));
             EXPECT_FALSE(o.contains("minLevel"));
         }},
        // A numeric tag's limits are written only where the file gave them: without them the panel bounds the tag
        // by its type alone, and a save must not narrow it to 0 .. 100.
        {"no limits given, none written", R"({"id":"a","type":"INT"})",
         [](const HmiTag &t) { EXPECT_FALSE(t.hasMin || t.hasMax); },
         [](const QJsonObject &o) {
             EXPECT_FALSE(o.contains("min"));
             EXPECT_FALSE(o.contains("max"));
         }},
        {"a minimum alone stays alone", R"({"id":"a","type":"REAL","min":-5})",
         [](const HmiTag &t) { EXPECT_TRUE(t.hasMin && !t.hasMax); },
         [](const QJsonObject &o) {
             // A lone minimum must not bring a maximum with it, or saving would add a limit that
             // the file never had.
             EXPECT_EQ(o.value("min"), QJsonValue(-5));
             EXPECT_FALSE(o.contains("max"));
         }},
        {"a maximum that is no number is none", R"({"id":"a","type":"DINT","min":1,"max":"9"})", nullptr,
         [](const QJsonObject &o) {
             // The maximum is given as the text "9". It is not converted but treated as absent,
             // while the valid minimum beside it is kept.
             EXPECT_EQ(o.value("min"), QJsonValue(1));
             EXPECT_FALSE(o.contains("max"));
         }},
        {"decimals clamped high", R"({"id":"a","type":"REAL","decimals":9})",
         [](const HmiTag &t) { EXPECT_EQ(t.decimals, 6); }, nullptr},
        {"decimals clamped low", R"({"id":"a","type":"REAL","decimals":-2})",
         [](const HmiTag &t) { EXPECT_EQ(t.decimals, 0); }, nullptr},
        {"DINT has no decimals", R"({"id":"a","type":"DINT","decimals":3})",
         [](const HmiTag &t) { EXPECT_EQ(t.decimals, 0); }, nullptr},
        {"REAL keeps decimals", R"({"id":"a","type":"REAL","decimals":3})",
         [](const HmiTag &t) { EXPECT_EQ(t.decimals, 3); },
         [](const QJsonObject &o) { EXPECT_EQ(o.value("decimals").toInt(), 3); }},
        {"cycle raised to 20", R"({"id":"a","cycleMs":5})", [](const HmiTag &t) { EXPECT_EQ(t.cycleMs, 20); },
         [](const QJsonObject &o) { EXPECT_EQ(o.value("cycleMs").toInt(), 20); }},
        {"default cycle not written", R"({"id":"a","cycleMs":200})", nullptr,
         [](const QJsonObject &o) { EXPECT_FALSE(o.contains("cycleMs")); }},
        {"BOOL drops unit and scaling", R"({"id":"a","type":"BOOL","unit":"bar","scaleEnabled":true,"min":5})",
         [](const HmiTag &t) {
             // The type decides which fields count: for a BOOL, unit and scaling are already
             // dropped on reading, though the input sets both.
             EXPECT_TRUE(t.unit.isEmpty());
             EXPECT_FALSE(t.scaleEnabled);
         },
         [](const QJsonObject &o) {
             // The input does give a minimum of 5, but limits belong to numeric types and are not
             // written for a BOOL.
             EXPECT_FALSE(o.contains("min"));
             EXPECT_FALSE(o.contains("max"));
             EXPECT_FALSE(o.contains("unit"));
         }},
        {"address split", R"({"id":"a","address":"D100.3"})",
         [](const HmiTag &t) {
             // D100.3 is taken apart into the leading letters, the offset, which stays text, and
             // the bit after the dot.
             EXPECT_EQ(t.addrType, "D");
             EXPECT_EQ(t.addrOffset, "100");
             EXPECT_EQ(t.addrBit, 3);
         },
         nullptr},
        {"address composed", R"({"id":"a","addrType":"D","addrOffset":"100"})",
         [](const HmiTag &t) { EXPECT_EQ(t.address, "D100"); }, nullptr},
        {"address composed with bit", R"({"id":"a","addrType":"D","addrOffset":"100","addrBit":4})",
         [](const HmiTag &t) { EXPECT_EQ(t.address, "D100.4"); }, nullptr},
        {"bit taken from address when area given", R"({"id":"a","addrType":"D","addrOffset":"7","address":"D7.2"})",
         [](const HmiTag &t) { EXPECT_EQ(t.addrBit, 2); }, nullptr},
        {"numeric offset reads empty", R"({"id":"a","addrType":"D","addrOffset":100})",
         [](const HmiTag &t) {
             // The offset has to be a JSON string. The number 100 reads as empty, and the address
             // composed from what is left is just D.
             EXPECT_TRUE(t.addrOffset.isEmpty());
             EXPECT_EQ(t.address, "D");
         },
         nullptr},
        {"scan always", R"({"id":"a","scan":"ALWAYS"})", [](const HmiTag &t) { EXPECT_TRUE(t.scanAlways); },
         [](const QJsonObject &o) { EXPECT_EQ(o.value("scan").toString(), "always"); }},
        {"BOOL init from text", R"({"id":"a","type":"BOOL","init":"1"})",
         [](const HmiTag &t) { EXPECT_EQ(t.init, QVariant(true)); },
         [](const QJsonObject &o) { EXPECT_EQ(o.value("init"), QJsonValue(true)); }},
        {"INT init from text", R"({"id":"a","type":"INT","init":" 12.5 "})",
         [](const HmiTag &t) { EXPECT_EQ(t.init, QVariant(12.5)); },
         [](const QJsonObject &o) { EXPECT_EQ(o.value("init"), QJsonValue(12.5)); }},
        {"INT init unreadable", R"({"id":"a","type":"int","init":"abc"})",
         [](const HmiTag &t) { EXPECT_FALSE(t.init.isValid()); },
         [](const QJsonObject &o) { EXPECT_FALSE(o.contains("init")); }},
        {"STRING init", R"({"id":"a","type":"STRING","init":"hi"})",
         [](const HmiTag &t) { EXPECT_EQ(t.init, QVariant(QStringLiteral("hi"))); }, nullptr},
        {"blank kind", R"({"id":"a","kind":"   "})", [](const HmiTag &t) { EXPECT_EQ(t.kind, "plc"); }, nullptr},
        {"kind kept as read, written trimmed", R"({"id":"a","kind":" internal "})",
         [](const HmiTag &t) { EXPECT_EQ(t.kind, " internal "); },
         [](const QJsonObject &o) { EXPECT_EQ(o.value("kind").toString(), "internal"); }},
        {"user origin not written", R"({"id":"a","origin":"User"})", nullptr,
         [](const QJsonObject &o) { EXPECT_FALSE(o.contains("origin")); }},
        {"addr origin written", R"({"id":"a","origin":"addr"})", nullptr,
         [](const QJsonObject &o) { EXPECT_EQ(o.value("origin").toString(), "addr"); }},
        {"older description and empty type", R"({"id":"a","type":"","description":"d"})",
         [](const HmiTag &t) {
             // The comment is taken from the key "description" when that is what the file has. The
             // empty type stays empty in memory.
             EXPECT_EQ(t.comment, "d");
             EXPECT_EQ(t.type, "");
         },
         [](const QJsonObject &o) {
             // Only writing replaces the empty type, with BOOL, and the text moves to the key
             // "comment".
             EXPECT_EQ(o.value("type").toString(), "BOOL");
             EXPECT_EQ(o.value("comment").toString(), "d");
         }},
    };
    for (const TagCase &c : cases) {
        SCOPED_TRACE(c.name);
        // One parsed tag serves both checks, so the written form is that of a tag that has passed
        // the reading rules.
        const HmiTag t = HmiTag::fromJson(jsonObject(c.input));
        // Calling an empty std::function throws, so rows with nullptr must be skipped here.
        if (c.check)
            c.check(t);
        if (c.checkWritten)
            c.checkWritten(t.toJson());
    }
}

TEST(Tags, ListsLookupsScalingAndQuality)
{
    // Three entries go in and two come out: the one without an id is dropped, as nothing could
    // refer to it.
    const QVector<HmiTag> fromArray = hmiTagsFromJson(jsonValue(R"([{"id":"Pump1"},{"comment":"no id"},{"id":"B"}])"));
    ASSERT_EQ(fromArray.size(), 2);
    // The list may also be wrapped in an object under "tags". A value that is neither form, like
    // the 7 below, gives an empty list and no error.
    EXPECT_EQ(hmiTagsFromJson(jsonValue(R"({"tags":[{"id":"x"}]})")).size(), 1);
    EXPECT_TRUE(hmiTagsFromJson(jsonValue("7")).isEmpty());
    // The lookup ignores case and returns the stored tag with its own spelling. The test stops
    // here on null because the next line reads through the pointer.
    ASSERT_NE(hmiFindTag(fromArray, QStringLiteral("pump1")), nullptr);
    EXPECT_EQ(hmiFindTag(fromArray, QStringLiteral("pump1"))->id, "Pump1");
    EXPECT_EQ(hmiIndexOfId(fromArray, QStringLiteral("nope")), -1);

    // Only the exact upper-case names INT, DINT and REAL count as numeric. The function does not
    // fold case itself, and the related types UINT and LREAL are excluded.
    for (const char *type : {"int", "UINT", "LREAL", "BOOL"})
        EXPECT_FALSE(hmiTagTypeIsNumeric(QString::fromUtf8(type))) << type;
    for (const char *type : {"INT", "DINT", "REAL"})
        EXPECT_TRUE(hmiTagTypeIsNumeric(QString::fromUtf8(type))) << type;

    HmiTag t;
    t.type = QStringLiteral("INT");
    t.scaleEnabled = true;
    // The engineering range is left at its default of 0..100. Raw 12 lies (12 - 4) / (20 - 4) =
    // 0.5 of the way, so 50. Raw 0 gives -4 / 16 = -0.25, so -25: values outside the raw range are
    // extrapolated, not clamped.
    t.rawMin = 4;
    t.rawMax = 20;
    EXPECT_DOUBLE_EQ(hmiTagRawToEng(t, 12), 50);
    EXPECT_DOUBLE_EQ(hmiTagRawToEng(t, 0), -25);
    EXPECT_DOUBLE_EQ(hmiTagEngToRaw(t, 50), 12);
    // Equal raw limits leave no span to divide by. The result is then 0, the lower engineering
    // limit, whatever the raw value is.
    t.rawMax = 4;
    EXPECT_DOUBLE_EQ(hmiTagRawToEng(t, 99), 0);
    // With scaling off the limits are ignored and the raw value passes through, even with the
    // empty raw span still set.
    t.scaleEnabled = false;
    EXPECT_DOUBLE_EQ(hmiTagRawToEng(t, 99), 99);

    QHash<QString, QString> values;
    const char *bad[] = {"0", "FALSE", "Bad", "timeout"};
    // The whole text is compared, neither trimmed nor read as a number: "0" is bad, but "00" and "
    // 0" are good, and so is an empty text.
    const char *good[] = {"1", "00", "ok", "", " 0"};
    for (const char *text : bad) {
        values.insert(QStringLiteral("q"), QString::fromUtf8(text));
        EXPECT_FALSE(hmiQualityIsGood(&values, QStringLiteral("q"))) << text;
    }
    for (const char *text : good) {
        values.insert(QStringLiteral("q"), QString::fromUtf8(text));
        EXPECT_TRUE(hmiQualityIsGood(&values, QStringLiteral("q"))) << text;
    }
    // Missing information counts as good: an unknown variable, no value table at all, or a tag
    // that names no quality variable.
    EXPECT_TRUE(hmiQualityIsGood(&values, QStringLiteral("missing")));
    EXPECT_TRUE(hmiQualityIsGood(nullptr, QStringLiteral("q")));
    EXPECT_TRUE(hmiQualityIsGood(&values, QString()));
}
