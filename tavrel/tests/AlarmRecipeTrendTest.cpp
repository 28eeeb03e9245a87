/*
 * Checks how alarm, recipe and trend definitions pass from JSON into structs and back, and how the
 * values held in them are judged. Most tests feed a small JSON text to a reader, then compare
 * either the fields or the compact text written again, so defaults, clamping and omitted keys show
 * in one string. Alarm conditions are also run against a table of variable values. The last test
 * draws random texts for recipe values and compares the product with a separately written oracle,
 * then sends each accepted value through both recipe readers. Its seeds are fixed, so a failure
 * can be repeated from the seed and draw number in its message.
 */
#include "TestJson.h"

#include <tavrel/model/HmiModel.h>

#include <hmi-schema/HmiTagTypes.h>

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <map>

#include <gtest/gtest.h>

TEST(Alarms, DefinitionsWriteOnlyWhatTheirModeUses)
{
    // An empty object gives the defaults. The written form still carries id, message and severity,
    // even when blank, while the default mode, the range and the two true flags are left out.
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
    // Expected texts list their keys alphabetically because QJsonObject keeps them sorted. A field
    // that the mode does not use is dropped even if the input gave it: mode "in" loses its limit
    // of 80 and gets the default min 0 and max 100 written instead. The text "no" is not a JSON
    // bool, so ackRequired keeps its default and stays unwritten.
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
    // The value 5 lies under the limit of 80 but above zero, so an alarm whose limit came back as
    // 0 would fire here.
    const QHash<QString, QString> low{{QStringLiteral("v"), QStringLiteral("5")}};
    EXPECT_FALSE(hmiAlarmIsActive(hi, &low));

    // The entry with an empty id is dropped, while "A" and "a" both stay, as reading does not
    // merge ids that differ in case. The lookup ignores case and returns the first match, hence
    // index 0 for "a".
    const QVector<HmiAlarmDef> list = hmiAlarmsFromJson(jsonValue(R"({"alarms":[{"id":"A"},{"id":""},{"id":"a"}]})"));
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(hmiIndexOfId(list, QStringLiteral("a")), 0);
    EXPECT_EQ(hmiIndexOfId(list, QStringLiteral("b")), -1);
    // An object without the expected key and a JSON null both read as an empty list.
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
    // Every row runs with limit 80, min 10 and max 20. At the edges, "hi" needs more than the
    // limit, "in" includes both ends and "out" excludes them. A bool is compared as text, so "1.0"
    // is not on although "1" is. An empty mode acts as bool, an unknown one such as "eq" stays
    // inactive, and so does a numeric mode given "abc".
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
    // An alarm without a readable value is inactive: its variable is not in the table, there is no
    // table, or it names no variable.
    EXPECT_FALSE(hmiAlarmIsActive(a, &other));
    EXPECT_FALSE(hmiAlarmIsActive(a, nullptr));
    a.var.clear();
    EXPECT_FALSE(hmiAlarmIsActive(a, &other));
}

TEST(Alarms, HistoryRecords)
{
    // Times are cut towards zero, so 1.9 becomes 1 and -2.5 becomes -2. A time given as text reads
    // as 0, and a record without an id is skipped.
    const QVector<HmiAlarmRecord> history = hmiAlarmHistoryFromJson(
        jsonValue(R"({"history":[{"id":"a","raisedMs":1.9,"goneMs":-2.5,"ackedMs":"5"},{"message":"no id"}]})"));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.at(0).raisedMs, 1);
    EXPECT_EQ(history.at(0).goneMs, -2);
    EXPECT_EQ(history.at(0).ackedMs, 0);
    EXPECT_EQ(compact(HmiAlarmRecord().toJson()), R"({"id":"","message":"","severity":"","state":""})");
    // The goneMs of -2 and the ackedMs of 0 are held in the record but not written; the positive
    // raisedMs is.
    EXPECT_EQ(compact(hmiAlarmHistoryToJson(history)), R"([{"id":"a","message":"","raisedMs":1,"severity":"","state":""}])");
}

TEST(RecipesTrends, RecipeReadingAndWrittenForm)
{
    // A recipe without a name takes its id. The default persist of true is not written, whereas
    // the params array is, even when empty.
    const HmiRecipe bare = HmiRecipe::fromJson(jsonObject(R"({"id":"r1"})"));
    EXPECT_EQ(bare.name, "r1");
    EXPECT_TRUE(bare.persist);
    EXPECT_EQ(compact(bare.toJson()), R"({"id":"r1","name":"r1","params":[]})");

    // The fourth entry has no var and is dropped, leaving five of six. Six significant digits
    // would turn 3.14159265 into 3.14159 and 1234567 into 1.23457e+06, which the list below rules
    // out.
    const HmiRecipe r = HmiRecipe::fromJson(jsonObject(
        R"({"id":"r","persist":false,"params":[{"var":"a","value":3.14159265},{"var":"b","value":true},)"
        R"({"var":"c","value":[1]},{"value":1},{"var":"d","value":1234567},{"var":"e","value":0.00001}]})"));
    QStringList values;
    for (const HmiRecipeParam &p : r.params)
        values << p.var + QLatin1Char('=') + p.value;
    // Every digit of a number is kept, so the save writes back the value the file gave.
    EXPECT_EQ(values, (QStringList{"a=3.14159265", "b=true", "c=[1]", "d=1234567", "e=1e-05"}));
    EXPECT_EQ(r.toJson().value("persist"), QJsonValue(false));
    // Although the param holds the array as the text "[1]", it is written back as a JSON array,
    // not as a string.
    EXPECT_EQ(r.toJson().value("params").toArray().at(2).toObject().value("value"), QJsonValue(QJsonArray{1}));
    EXPECT_EQ(hmiRecipesFromJson(jsonValue(R"({"recipes":[{"id":"x"}]})")).size(), 1);
    EXPECT_TRUE(hmiRecipesFromJson(jsonValue("3")).isEmpty());
    // A bare array is accepted as well as an object holding "recipes".
    EXPECT_EQ(hmiIndexOfId(hmiRecipesFromJson(jsonValue(R"([{"id":"X"}])")), QStringLiteral("x")), 0);
}

TEST(RecipesTrends, TrendReadingAndWrittenForm)
{
    struct Case
    {
        const char *input;
        int interval, capacity;
    };
    // The interval has a floor of 50 and is 200 when absent; 600000 passes unchanged. The capacity
    // is held within 8 to 4096, is 80 when absent, and loses its fraction, so 80.5 gives 80.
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
    // Pens given as one text are split at semicolons and commas, with blanks trimmed and the empty
    // piece in ";," skipped. An entry without "=" puts its text in both var and color, as t3
    // shows.
    const HmiTrendDef t =
        HmiTrendDef::fromJson(jsonObject(R"({"id":"t","pens":"t1=#ff0000; t2 = #00ff00;, t3"})"));
    EXPECT_EQ(compact(t.toJson()),
              R"({"id":"t","max":100,"min":0,"name":"t","pens":[{"color":"#ff0000","var":"t1"},)"
              R"({"color":"#00ff00","var":"t2"},{"color":"t3","var":"t3"}]})");
    // The panel's history depth, which the designer shows nowhere, is kept as the file gave it.
    const auto written = [](const char *json) { return HmiTrendDef::fromJson(jsonObject(json)).toJson(); };
    EXPECT_EQ(written(R"({"id":"t","historyCapacity":3600})").value("historyCapacity"), QJsonValue(3600));
    EXPECT_FALSE(written(R"({"id":"t","historyCapacity":0})").contains("historyCapacity"));
    // Of the three array entries, the one without a var and the bare number are dropped. A missing
    // color stays empty here.
    const HmiTrendDef arrayPens = HmiTrendDef::fromJson(jsonObject(R"({"pens":[{"var":"a"},{"color":"red"},3]})"));
    ASSERT_EQ(arrayPens.pens.size(), 1);
    EXPECT_EQ(compact(arrayPens.toJson().value("pens").toArray()), R"([{"color":"","var":"a"}])");

    const QVector<HmiTrendDef> list = hmiTrendsFromJson(jsonValue(R"({"trends":[{"id":"Trend1"},{"name":"x"}]})"));
    ASSERT_EQ(list.size(), 1);
    ASSERT_NE(hmiFindTrend(list, QStringLiteral("trend1")), nullptr);
    // An empty id must find nothing, even in a list holding a trend with an empty id.
    QVector<HmiTrendDef> withEmpty = list;
    withEmpty.append(HmiTrendDef());
    EXPECT_EQ(hmiFindTrend(withEmpty, QString()), nullptr);
    EXPECT_EQ(hmiIndexOfId(list, QStringLiteral("TREND1")), 0);
}

namespace {

// What a tag of each type takes as a recipe value, written apart from the product: 'n' a number within
// [low, high] (below high when open), 'b' a bool, 's' a text.
struct OracleType
{
    char kind;
    double low = 0;
    double high = 0;
    // Tested on the value, not on the spelling: "5." and "1e3" are whole, "2.5E-3" is not.
    bool whole = false;
    // Set for the 64-bit integers. Their true maximum, such as 2^63 - 1, has no exact double and
    // rounds up to 2^63, so the bound is 2^63 itself and is excluded.
    bool openHigh = false;
};

const std::map<QString, OracleType> &oracleTypes()
{
    // A power of two is exact in a double, so the 64-bit bounds carry no rounding error.
    const double two63 = std::ldexp(1.0, 63);
    static const std::map<QString, OracleType> types = {
        {"BOOL", {'b'}},
        {"STRING", {'s'}},
        {"INT", {'n', -32768, 32767, true}},
        {"INT16", {'n', -32768, 32767, true}},
        {"UINT", {'n', 0, 65535, true}},
        {"UINT16", {'n', 0, 65535, true}},
        {"WORD", {'n', 0, 65535, true}},
        {"DINT", {'n', -2147483648.0, 2147483647.0, true}},
        {"INT32", {'n', -2147483648.0, 2147483647.0, true}},
        {"UDINT", {'n', 0, 4294967295.0, true}},
        {"UINT32", {'n', 0, 4294967295.0, true}},
        {"DWORD", {'n', 0, 4294967295.0, true}},
        {"REAL", {'n', -FLT_MAX, FLT_MAX}},
        {"FLOAT", {'n', -FLT_MAX, FLT_MAX}},
        {"FLOAT32", {'n', -FLT_MAX, FLT_MAX}},
        {"LREAL", {'n', -DBL_MAX, DBL_MAX}},
        {"DOUBLE", {'n', -DBL_MAX, DBL_MAX}},
        {"FLOAT64", {'n', -DBL_MAX, DBL_MAX}},
        {"LINT", {'n', -two63, two63, true, true}},
        {"INT64", {'n', -two63, two63, true, true}},
        {"ULINT", {'n', 0, 2 * two63, true, true}},
        {"LWORD", {'n', 0, 2 * two63, true, true}},
    };
    return types;
}

// A decimal number, all of the text but the spaces around it.
bool oracleNumber(const QString &text, double *value)
{
    // A digit is required before or after the point, so ".5" and "5." pass. The pattern has to run
    // before strtod, which would itself accept "nan", "inf" and "0x10" and would read "12abc" as
    // 12.
    static const QRegularExpression decimal(QStringLiteral(R"(^\s*[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?\s*$)"));
    if (!decimal.match(text).hasMatch())
        return false;
    *value = std::strtod(text.trimmed().toLatin1().constData(), nullptr);
    // "1e999" fits the pattern but overflows to infinity, so it is refused here.
    return std::isfinite(*value);
}

// Picks one of four families of text: awkward words, whole numbers around type limits, decimals
// with a fraction, and numbers with an exponent.
QString drawnText(QRandomGenerator &random)
{
    static const char *const words[] = {"true", "FALSE", "True", "1", "0", "on", "yes", "", " ", "abc", "007",
                                        "0070", "1,5", "0x10", "12abc", "\"q\"", "-0", "+5", ".5", "5.", "1e3",
                                        "2.5E-3", "1e999", "-1e999", "nan", "inf", " 12 ", "TRUE "};
    static const double edges[] = {0, 1, 32767, 32768, 65535, 65536, 2147483647.0, 2147483648.0, 4294967295.0,
                                   4294967296.0, 9007199254740993.0, std::ldexp(1.0, 63), std::ldexp(1.0, 64),
                                   3.4028234663852886e38, 3.5e38};
    switch (random.bounded(4)) {
    case 0:
        return QString::fromUtf8(words[random.bounded(int(std::size(words)))]);
    case 1: {
        // Moves the limit by -1, 0 or +1: 32767 gives 32766, 32767 or 32768, of which INT takes
        // the first two. At 2^63 and above the step is lost in rounding and the limit itself is
        // drawn.
        const double edge = edges[random.bounded(int(std::size(edges)))] + double(random.bounded(3)) - 1;
        return QString::number(random.bounded(2) ? -edge : edge, 'f', 0);
    }
    // The fraction may come out as 0, giving texts such as "12.0" that a whole-number type must
    // still take.
    case 2:
        return QString::number(random.bounded(-100000, 100000)) + QLatin1Char('.')
               + QString::number(random.bounded(1000));
    default:
        // The upper bounds are excluded, so exponents run from -40 to 39. A draw like "999e39"
        // lies beyond the range of REAL but within that of LREAL.
        return QString::number(random.bounded(-1000, 1000)) + QStringLiteral("e") + QString::number(random.bounded(-40, 40));
    }
}

} // namespace

// Values typed for a tag of each type of the table (and of a type it does not know): each taken as its tag takes
// it or refused, as an oracle of its own says; a taken one is written as what it is, and read back (by the
// designer and by the pack's one reading the panel uses) it is the same value, written again to the same bytes.
TEST(RecipesTrends, AValueTypedForATagIsWrittenAsItsTypeTakesItAndReadBackAlike)
{
    // A type name missing from the oracle would be treated as text further down, so the test stops
    // here until oracleTypes() covers it.
    QStringList types = Hmi::tagTypeNames();
    for (const QString &type : qAsConst(types))
        ASSERT_TRUE(oracleTypes().count(type)) << "the oracle knows no type " << type.toStdString();
    // Neither of these is in the oracle's table, so any text is expected to be taken for them,
    // unchanged.
    types << QStringLiteral("TIME") << QString();
    for (const quint32 seed : {1u, 2u, 3u}) {
        QRandomGenerator random(seed);
        for (int i = 0; i < 2000; ++i) {
            const QString type = types.at(random.bounded(types.size()));
            const QString text = drawnText(random);
            const auto known = oracleTypes().find(type);
            const OracleType oracle = known == oracleTypes().end() ? OracleType{'s'} : known->second;
            // Undefined means that the value must be refused; one of the branches below replaces
            // it when the type takes the text.
            QJsonValue expected(QJsonValue::Undefined);
            double number = 0;
            // Used for bools, which are matched without regard to case or outer spaces: "TRUE " is
            // true, while "on" and "yes" are refused. Text types use the untrimmed text.
            const QString word = text.trimmed().toLower();
            if (oracle.kind == 's')
                expected = text;
            else if (oracle.kind == 'b' && (word == "true" || word == "1" || word == "false" || word == "0"))
                expected = word == "true" || word == "1";
            else if (oracle.kind == 'n' && oracleNumber(text, &number) && (!oracle.whole || std::floor(number) == number)
                     && number >= oracle.low && (oracle.openHigh ? number < oracle.high : number <= oracle.high))
                expected = number;
            const std::string trace = QStringLiteral("seed %1 draw %2: %3 '%4'").arg(seed).arg(i).arg(type, text).toStdString();

            // Filled beforehand so that a refusal can be seen to leave the old value in place.
            HmiRecipeParam param{QStringLiteral("T"), QStringLiteral("before"), HmiRecipeValueKind::Text};
            QString reason;
            const bool taken = hmiRecipeValueOfType(type, text, &param, &reason);
            ASSERT_EQ(taken, !expected.isUndefined()) << trace << " " << reason.toStdString();
            if (!taken) {
                EXPECT_TRUE(reason.startsWith(QStringLiteral("the value of T (%1): ").arg(type))) << trace;
                EXPECT_EQ(param.value, QStringLiteral("before")) << trace;
                continue;
            }
            // Compares the JSON type as well as the value: "1" typed for a BOOL must become true,
            // not the number 1 or a string.
            ASSERT_EQ(param.json(), expected) << trace;
            EXPECT_TRUE(hmiRecipeValueFault(param).isEmpty()) << trace;

            HmiRecipe recipe;
            recipe.id = QStringLiteral("R");
            recipe.params = {param};
            const QByteArray written = QJsonDocument(recipe.toJson()).toJson();
            const QJsonObject read = QJsonDocument::fromJson(written).object();
            const HmiRecipe again = HmiRecipe::fromJson(read);
            ASSERT_EQ(again.params.size(), 1) << trace;
            EXPECT_EQ(again.params.at(0).value, param.value) << trace;
            EXPECT_EQ(again.params.at(0).kind, param.kind) << trace;
            EXPECT_EQ(QJsonDocument(again.toJson()).toJson(), written) << trace;
            // Takes the same parsed object as the reading above, so both readers are judged on
            // identical input. Comparing through QJsonValue keeps the type in the check: "007"
            // typed for a STRING must not come back as the number 7.
            const Hmi::RecipeDef panel = Hmi::readRecipeDef(read);
            ASSERT_EQ(panel.params.size(), 1) << trace;
            EXPECT_EQ(QJsonValue::fromVariant(panel.params.at(0).value), expected) << trace;
        }
    }
}
