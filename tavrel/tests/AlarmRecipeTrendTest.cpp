#include "TestJson.h"

#include <tavrel/model/HmiModel.h>

#include <gtest/gtest.h>

TEST(Alarms, DefinitionsWriteOnlyWhatTheirModeUses)
{
    const HmiAlarmDef empty = HmiAlarmDef::fromJson(QJsonObject());
    EXPECT_EQ(empty.severity, "alarm");
    EXPECT_EQ(empty.mode, "bool");
    EXPECT_EQ(empty.max, 100);
    EXPECT_TRUE(empty.ackRequired);
    EXPECT_TRUE(empty.retainHistory);
    EXPECT_EQ(compact(empty.toJson()), R"({"id":"","message":"","severity":"alarm"})");

    struct Case
    {
        const char *input;
        const char *written;
    };
    const Case cases[] = {
        {R"({"id":"a","mode":"hi","limit":80})", R"({"id":"a","limit":80,"message":"","mode":"hi","severity":"alarm"})"},
        {R"({"id":"a","mode":"in","limit":80})",
         R"({"id":"a","max":100,"message":"","min":0,"mode":"in","severity":"alarm"})"},
        {R"({"id":"a","mode":"","limit":80,"severity":""})", R"({"id":"a","message":"","severity":"alarm"})"},
        // The condition test lowers the mode, so its limits are kept in any letter case.
        {R"({"id":"a","mode":"HI","limit":80})", R"({"id":"a","limit":80,"message":"","mode":"HI","severity":"alarm"})"},
        {R"({"id":"a","mode":"Out","min":1,"max":2})",
         R"({"id":"a","max":2,"message":"","min":1,"mode":"Out","severity":"alarm"})"},
        {R"({"id":"a","ackRequired":"no","sound":true,"retainHistory":false})",
         R"({"id":"a","message":"","retainHistory":false,"severity":"alarm","sound":true})"},
        // An older file's condition, which the panel runs, is shown and written as the mode.
        {R"({"id":"a","condition":"lo","limit":3})",
         R"({"id":"a","limit":3,"message":"","mode":"lo","severity":"alarm"})"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compact(HmiAlarmDef::fromJson(jsonObject(c.input)).toJson()), QString::fromUtf8(c.written)) << c.input;

    // Written and read back, a capital HI still fires above its limit only.
    const HmiAlarmDef hi = HmiAlarmDef::fromJson(HmiAlarmDef::fromJson(jsonObject(
        R"({"id":"a","var":"v","mode":"HI","limit":80})")).toJson());
    const QHash<QString, QString> low{{QStringLiteral("v"), QStringLiteral("5")}};
    EXPECT_FALSE(hmiAlarmIsActive(hi, &low));

    const QVector<HmiAlarmDef> list = hmiAlarmsFromJson(jsonValue(R"({"alarms":[{"id":"A"},{"id":""},{"id":"a"}]})"));
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(hmiIndexOfId(list, QStringLiteral("a")), 0);
    EXPECT_EQ(hmiIndexOfId(list, QStringLiteral("b")), -1);
    EXPECT_TRUE(hmiAlarmsFromJson(jsonValue(R"({"other":[]})")).isEmpty());
    EXPECT_TRUE(hmiAlarmsFromJson(jsonValue("null")).isEmpty());
}

TEST(Alarms, ConditionTest)
{
    struct Case
    {
        const char *mode;
        const char *value;
        bool active;
    };
    const Case cases[] = {
        {"bool", "TRUE", true}, {"bool", "1", true},   {"", "1", true},     {"bool", "1.0", false},
        {"bool", "on", false},  {"hi", "80", false},   {"hi", "80.5", true}, {"HI", "81", true},
        {"lo", "79", true},     {"in", "10", true},    {"in", "20", true},  {"in", "20.1", false},
        {"out", "10", false},   {"out", "20", false},  {"out", "9.9", true}, {"hi", "abc", false},
        {"in", "abc", false},   {"eq", "80", false},
    };
    for (const Case &c : cases) {
        HmiAlarmDef a;
        a.var = QStringLiteral("v");
        a.mode = QString::fromUtf8(c.mode);
        a.limit = 80;
        a.min = 10;
        a.max = 20;
        const QHash<QString, QString> values{{QStringLiteral("v"), QString::fromUtf8(c.value)}};
        EXPECT_EQ(hmiAlarmIsActive(a, &values), c.active) << c.mode << " " << c.value;
    }
    HmiAlarmDef a;
    a.var = QStringLiteral("v");
    const QHash<QString, QString> other{{QStringLiteral("w"), QStringLiteral("1")}};
    EXPECT_FALSE(hmiAlarmIsActive(a, &other));
    EXPECT_FALSE(hmiAlarmIsActive(a, nullptr));
    a.var.clear();
    EXPECT_FALSE(hmiAlarmIsActive(a, &other));
}

TEST(Alarms, HistoryRecords)
{
    const QVector<HmiAlarmRecord> history = hmiAlarmHistoryFromJson(
        jsonValue(R"({"history":[{"id":"a","raisedMs":1.9,"goneMs":-2.5,"ackedMs":"5"},{"message":"no id"}]})"));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.at(0).raisedMs, 1);
    EXPECT_EQ(history.at(0).goneMs, -2);
    EXPECT_EQ(history.at(0).ackedMs, 0);
    EXPECT_EQ(compact(HmiAlarmRecord().toJson()), R"({"id":"","message":"","severity":"","state":""})");
    EXPECT_EQ(compact(hmiAlarmHistoryToJson(history)), R"([{"id":"a","message":"","raisedMs":1,"severity":"","state":""}])");
}

TEST(RecipesTrends, RecipeReadingAndWrittenForm)
{
    const HmiRecipe bare = HmiRecipe::fromJson(jsonObject(R"({"id":"r1"})"));
    EXPECT_EQ(bare.name, "r1");
    EXPECT_TRUE(bare.persist);
    EXPECT_EQ(compact(bare.toJson()), R"({"id":"r1","name":"r1","params":[]})");

    const HmiRecipe r = HmiRecipe::fromJson(jsonObject(
        R"({"id":"r","persist":false,"params":[{"var":"a","value":3.14159265},{"var":"b","value":true},)"
        R"({"var":"c","value":[1]},{"value":1},{"var":"d","value":1234567},{"var":"e","value":0.00001}]})"));
    QStringList values;
    for (const HmiRecipeParam &p : r.params)
        values << p.var + QLatin1Char('=') + p.value;
    // Every digit of a number is kept, so the save writes back the value the file gave.
    EXPECT_EQ(values, (QStringList{"a=3.14159265", "b=true", "c=", "d=1234567", "e=1e-05"}));
    EXPECT_EQ(r.toJson().value("persist"), QJsonValue(false));
    EXPECT_EQ(hmiRecipesFromJson(jsonValue(R"({"recipes":[{"id":"x"}]})")).size(), 1);
    EXPECT_TRUE(hmiRecipesFromJson(jsonValue("3")).isEmpty());
    EXPECT_EQ(hmiIndexOfId(hmiRecipesFromJson(jsonValue(R"([{"id":"X"}])")), QStringLiteral("x")), 0);
}

TEST(RecipesTrends, TrendReadingAndWrittenForm)
{
    struct Case
    {
        const char *input;
        int interval, capacity;
    };
    const Case cases[] = {
        {R"({"intervalMs":10})", 50, 80},    {R"({"capacity":0})", 200, 8},
        {R"({"capacity":100000})", 200, 4096}, {R"({"capacity":80.5})", 200, 80},
        {R"({"intervalMs":600000})", 600000, 80},
    };
    for (const Case &c : cases) {
        const HmiTrendDef t = HmiTrendDef::fromJson(jsonObject(c.input));
        EXPECT_EQ(t.intervalMs, c.interval) << c.input;
        EXPECT_EQ(t.capacity, c.capacity) << c.input;
    }
    const HmiTrendDef t =
        HmiTrendDef::fromJson(jsonObject(R"({"id":"t","pens":"t1=#ff0000; t2 = #00ff00;, t3"})"));
    EXPECT_EQ(compact(t.toJson()),
              R"({"id":"t","max":100,"min":0,"name":"t","pens":[{"color":"#ff0000","var":"t1"},)"
              R"({"color":"#00ff00","var":"t2"},{"color":"t3","var":"t3"}]})");
    // The panel's history depth, which the designer shows nowhere, is kept as the file gave it.
    const auto written = [](const char *json) { return HmiTrendDef::fromJson(jsonObject(json)).toJson(); };
    EXPECT_EQ(written(R"({"id":"t","historyCapacity":3600})").value("historyCapacity"), QJsonValue(3600));
    EXPECT_FALSE(written(R"({"id":"t","historyCapacity":0})").contains("historyCapacity"));
    const HmiTrendDef arrayPens = HmiTrendDef::fromJson(jsonObject(R"({"pens":[{"var":"a"},{"color":"red"},3]})"));
    ASSERT_EQ(arrayPens.pens.size(), 1);
    EXPECT_EQ(compact(arrayPens.toJson().value("pens").toArray()), R"([{"color":"","var":"a"}])");

    const QVector<HmiTrendDef> list = hmiTrendsFromJson(jsonValue(R"({"trends":[{"id":"Trend1"},{"name":"x"}]})"));
    ASSERT_EQ(list.size(), 1);
    ASSERT_NE(hmiFindTrend(list, QStringLiteral("trend1")), nullptr);
    QVector<HmiTrendDef> withEmpty = list;
    withEmpty.append(HmiTrendDef());
    EXPECT_EQ(hmiFindTrend(withEmpty, QString()), nullptr);
    EXPECT_EQ(hmiIndexOfId(list, QStringLiteral("TREND1")), 0);
}
