// The JSON typing rules every reader of packs and services uses.

#include <hmi-schema/HmiJsonRead.h>

#include <gtest/gtest.h>

#include <limits>

using namespace Hmi;

namespace {

// Feeds values of different JSON kinds to the typed readers and checks what each returns, with a
// distinct fallback passed in so that a refusal shows in the result. One table drives both
// families: the readers that take a value directly and those that look it up in an object by key,
// which must agree row by row. A second test covers absent keys, members of another kind and the
// trimming of text lists.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

// Each value read by every rule; the fallbacks are -7, -0.5, "fb" and true. The
// non-finite rows are those the services and the runtime's pack reader took as
// numbers while the designer took the fallback.
TEST(JsonRead, EveryRuleOverEveryKindOfValue)
{
    // No conversion between kinds is expected: the text "3" gives -7 as an int, and 2.5 gives -7
    // rather than 2 or 3.
    const struct
    {
        const char *what;
        QJsonValue value;
        int asInt;
        double asDouble;
        const char *asText;
        bool asBool;
    } cases[] = {
        {"text", QJsonValue(QStringLiteral("3")), -7, -0.5, "3", true},
        {"empty text", QJsonValue(QString()), -7, -0.5, "", true},
        {"whole number", QJsonValue(3), 3, 3, "fb", true},
        {"fraction", QJsonValue(2.5), -7, 2.5, "fb", true},
        {"negative zero", QJsonValue(-0.0), 0, 0, "fb", true},
        {"largest int", QJsonValue(2147483647.0), 2147483647, 2147483647.0, "fb", true},
        {"past the largest int", QJsonValue(2147483648.0), -7, 2147483648.0, "fb", true},
        {"smallest int", QJsonValue(-2147483648.0), std::numeric_limits<int>::min(), -2147483648.0, "fb", true},
        {"past the smallest int", QJsonValue(-2147483649.0), -7, -2147483649.0, "fb", true},
        {"huge", QJsonValue(1e300), -7, 1e300, "fb", true},
        {"NaN", QJsonValue(kNaN), -7, -0.5, "fb", true},
        {"Infinity", QJsonValue(kInf), -7, -0.5, "fb", true},
        {"-Infinity", QJsonValue(-kInf), -7, -0.5, "fb", true},
        {"false", QJsonValue(false), -7, -0.5, "fb", false},
        {"null", QJsonValue(), -7, -0.5, "fb", true},
        {"undefined", QJsonValue(QJsonValue::Undefined), -7, -0.5, "fb", true},
        {"array", QJsonValue(QJsonArray{1}), -7, -0.5, "fb", true},
        {"object", QJsonValue(QJsonObject{{"v", 1}}), -7, -0.5, "fb", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(jsonInt(c.value, -7), c.asInt) << c.what;
        EXPECT_EQ(jsonDouble(c.value, -0.5), c.asDouble) << c.what;
        EXPECT_EQ(jsonText(c.value, QStringLiteral("fb")), QString::fromLatin1(c.asText)) << c.what;
        EXPECT_EQ(jsonBool(c.value, true), c.asBool) << c.what;
        // The start value 99 occurs in no row, so an output written on refusal would show: 2.5
        // must return false and leave 99, while 3 must return true and store 3.
        int whole = 99;
        // Here -7 doubles as the mark of a refused value, so a row whose accepted int is -7 would
        // break this check and the next.
        EXPECT_EQ(jsonWholeInt(c.value, &whole), c.asInt != -7) << c.what;
        EXPECT_EQ(whole, c.asInt != -7 ? c.asInt : 99) << c.what << ": a refused value leaves the output alone";

        // Inserting an undefined value into a QJsonObject leaves the key out, so that row tests a
        // missing "k".
        const QJsonObject object{{QStringLiteral("k"), c.value}};
        EXPECT_EQ(keyInt(object, "k", -7), c.asInt) << c.what;
        EXPECT_EQ(keyDouble(object, "k", -0.5), c.asDouble) << c.what;
        EXPECT_EQ(keyText(object, "k", QStringLiteral("fb")), QString::fromLatin1(c.asText)) << c.what;
        EXPECT_EQ(keyBool(object, "k", true), c.asBool) << c.what;
    }
}

TEST(JsonRead, MembersAbsentOrOfAnotherKind)
{
    const QJsonObject object{{"list", QJsonArray{" a ", 3, "", "  ", "b", QJsonValue()}},
                             {"inner", QJsonObject{{"x", 1}}},
                             {"word", "text"}};
    EXPECT_EQ(keyInt(object, "absent", 4), 4);
    EXPECT_EQ(keyText(object, "absent"), QString());
    EXPECT_EQ(keyObject(object, "inner").value("x").toInt(), 1);
    EXPECT_TRUE(keyObject(object, "list").isEmpty());
    EXPECT_TRUE(keyArray(object, "word").isEmpty());
    EXPECT_EQ(keyArray(object, "list").size(), 6);
    // Of the six items only " a " and "b" survive: the number and the null are no texts, and ""
    // and "  " are empty once trimmed.
    EXPECT_EQ(keyTrimmedTexts(object, "list"), QStringList({"a", "b"}));
    EXPECT_TRUE(keyTrimmedTexts(object, "inner").isEmpty());
}
