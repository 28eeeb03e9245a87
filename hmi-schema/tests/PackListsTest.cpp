// The one reading of a pack's alarms, trends and users, which the designer and the runtime both take: each case a
// member as a file may hold it and what both sides then hold.

#include <hmi-schema/HmiPackLists.h>
#include <hmi-schema/HmiSecretHash.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Hmi;

namespace {

// Checks how the JSON members of a pack become alarm, trend, recipe, user and user settings
// records, with defaults, limits and older forms applied. Each test parses a literal into an
// object, hands it to one reader and compares the resulting fields, mostly from a table whose
// failures print the JSON concerned. Text that does not parse to an object yields an empty one
// here, so a mistyped literal reads as a member with nothing set instead of stopping the test.
QJsonObject objectOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(PackLists, AnAlarmReadsItsConditionDefaultsAndOlderKey)
{
    const struct
    {
        const char *json;
        const char *mode;
        const char *severity;
        bool ackRequired;
        bool retainHistory;
    } cases[] = {
        {R"({"id":"A"})", "bool", "alarm", true, true},
        {R"({"id":"A","mode":"hi","severity":"warning","ackRequired":false})", "hi", "warning", false, true},
        // An older file names the condition "condition", which the panel has always run where both are given.
        {R"({"id":"A","condition":"out","retainHistory":false})", "out", "alarm", true, false},
        {R"({"id":"A","condition":"lo","mode":"in"})", "lo", "alarm", true, true},
        {R"({"id":"A","mode":7,"ackRequired":"no"})", "bool", "alarm", true, true},
    };
    for (const auto &c : cases) {
        const AlarmDef read = readAlarmDef(objectOf(c.json));
        EXPECT_EQ(read.id, QStringLiteral("A")) << c.json;
        EXPECT_EQ(read.mode, QLatin1String(c.mode)) << c.json;
        EXPECT_EQ(read.severity, QLatin1String(c.severity)) << c.json;
        EXPECT_EQ(read.ackRequired, c.ackRequired) << c.json;
        EXPECT_EQ(read.retainHistory, c.retainHistory) << c.json;
    }
    // The text "9" is not converted to a number, so max falls back to 100, while the fractional
    // 80.5 is kept as given.
    const AlarmDef limits = readAlarmDef(objectOf(R"({"id":"A","limit":80.5,"min":-1,"max":"9"})"));
    EXPECT_EQ(limits.limit, 80.5);
    EXPECT_EQ(limits.min, -1);
    EXPECT_EQ(limits.max, 100) << "a maximum that is no number is the default";
}

TEST(PackLists, ATrendReadsItsSamplingWithinItsBoundsAndItsPensInEitherForm)
{
    // Whole numbers out of range are clamped: an interval of 5 becomes 50, and a capacity of 1
    // becomes 8 and 100000000 becomes 4096. A fraction or a text takes the default instead, so
    // 75.5 gives 200. A historyCapacity of 0 also gives its default, 86400.
    const struct
    {
        const char *json;
        const char *name;
        int intervalMs;
        int capacity;
        int historyCapacity;
        const char *pens; // var=color, joined by ','
    } cases[] = {
        {R"({"id":"T"})", "T", 200, 80, 86400, ""},
        {R"({"id":"T","name":"Flow","intervalMs":5,"capacity":1,"historyCapacity":0})", "Flow", 50, 8, 86400, ""},
        {R"({"id":"T","intervalMs":1000,"capacity":100000000,"historyCapacity":3600})", "T", 1000, 4096, 3600, ""},
        {R"({"id":"T","intervalMs":75.5,"capacity":"100"})", "T", 200, 80, 86400, ""},
        {R"({"id":"T","pens":[{"var":"A","color":"red"},{"color":"blue"},{"var":"B"}]})", "T", 200, 80, 86400,
         "A=red,B="},
        {R"({"id":"T","pens":"A=red, B=blue"})", "T", 200, 80, 86400, "A=red,B=blue"},
    };
    for (const auto &c : cases) {
        const TrendDef read = readTrendDef(objectOf(c.json));
        EXPECT_EQ(read.name, QLatin1String(c.name)) << c.json;
        EXPECT_EQ(read.intervalMs, c.intervalMs) << c.json;
        EXPECT_EQ(read.capacity, c.capacity) << c.json;
        EXPECT_EQ(read.historyCapacity, c.historyCapacity) << c.json;
        // Joining the pens into one string checks their number, order and colours at once; a pen
        // without a colour shows as "B=", and one without a var is gone.
        QStringList pens;
        for (const TrendPen &pen : read.pens)
            pens.append(pen.var + QLatin1Char('=') + pen.color);
        EXPECT_EQ(pens.join(QLatin1Char(',')), QLatin1String(c.pens)) << c.json;
    }
}

TEST(PackLists, ARecipeReadsItsNameItsValuesAndDropsAValueNamingNoVariable)
{
    // With only an id given, the name repeats the id and persist is true.
    const RecipeDef bare = readRecipeDef(objectOf(R"({"id":"mix"})"));
    EXPECT_EQ(bare.name, QStringLiteral("mix"));
    EXPECT_TRUE(bare.persist);
    const RecipeDef read = readRecipeDef(objectOf(R"({"id":"mix","name":"Mix","persist":false,"params":[
        {"var":"","value":1},{"value":2},{"var":"a","value":1234567.25},{"var":"b","value":true},
        {"var":"c","value":"7"},{"var":"d","value":[1]},{"var":"e"}]})"));
    EXPECT_EQ(read.name, QStringLiteral("Mix"));
    EXPECT_FALSE(read.persist);
    // Seven params go in and five remain, in file order. The text "7" stays text, and both the
    // array and the absent value become an invalid QVariant without costing the entry its place.
    const QVariantList values{1234567.25, true, QStringLiteral("7"), QVariant(), QVariant()};
    // Stops the test on a wrong count, since the loop below would otherwise index past the end of
    // the shorter list.
    ASSERT_EQ(read.params.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        // Relies on the surviving variables being named a, b, c and so on in order.
        EXPECT_EQ(read.params.at(i).var, QString(QLatin1Char('a' + i)));
        EXPECT_EQ(read.params.at(i).value, values.at(i)) << i;
    }
}

TEST(PackLists, AUserReadsItsLevelKindAndOnlyAWellFormedHash)
{
    // Made by the real hasher so that the row using it can be verified against "1234" after
    // reading.
    const QByteArray hash = makeSecretHash(QStringLiteral("1234")).toUtf8();
    const struct
    {
        // Holds its own bytes because one row is joined with the hash at run time; a plain pointer
        // into that temporary would dangle.
        QByteArray json;
        const char *name;
        int level;
        const char *kind;
        bool hashed;
    } cases[] = {
        {R"({"id":"op"})", "op", 0, "pin", false},
        {R"({"id":"op","name":"Operator","level":12,"secretKind":"PASSWORD","pinHash":")" + hash + R"("})",
         "Operator", 9, "password", true},
        {R"({"id":"op","level":-3,"kind":"口令"})", "op", 0, "password", false},
        // A level that is no whole number is none: the lower level, as the designer always showed it.
        {R"({"id":"op","level":7.5,"secretKind":"pin","kind":"password"})", "op", 0, "pin", false},
        {R"({"id":"op","pinHash":"sha256$short"})", "op", 0, "pin", false},
        // A plain secret is never taken by the reading.
        {R"({"id":"op","pin":"1234"})", "op", 0, "pin", false},
    };
    for (const auto &c : cases) {
        const UserRecord read = readUserRecord(objectOf(c.json));
        EXPECT_EQ(read.name, QLatin1String(c.name)) << c.json.constData();
        EXPECT_EQ(read.level, c.level) << c.json.constData();
        EXPECT_EQ(read.secretKind, QLatin1String(c.kind)) << c.json.constData();
        EXPECT_EQ(!read.pinHash.isEmpty(), c.hashed) << c.json.constData();
        // A filled field alone proves little, so the hash as read must still verify against the
        // secret it was made from.
        if (c.hashed) {
            EXPECT_TRUE(verifySecretHash(read.pinHash, QStringLiteral("1234")));
        }
    }
    // Settings are clamped as well: the timeout of -5 becomes 0 and the guest level of 11 becomes
    // 9, the same top level as for users.
    const UserSettingsRecord settings =
        readUserSettingsRecord(objectOf(R"({"requireLogin":true,"inactivityTimeoutSec":-5,"guestLevel":11})"));
    EXPECT_TRUE(settings.requireLogin);
    EXPECT_EQ(settings.inactivityTimeoutSec, 0);
    EXPECT_EQ(settings.guestLevel, 9);
}
