/*
 * Tests what TolerantJsonScanner delivers from incomplete or irregular JSON. Its parse methods
 * return whether the value was complete, while the output may still receive what was read before
 * the trouble, so the tests check the two separately. String escapes are tested through
 * AgentV2Util::unescapeJsonString, and nesting against the scanner's own depth limit.
 */
#include <agent/AgentV2Util.h>
#include <agent/util/TolerantJsonScanner.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The expected text lists keys in sorted order, as QJsonObject stores them, not in the order of
// the input.
struct ObjectCase
{
    const char *name;
    QString text;
    bool lenient;
    bool complete;
    QString expected;  // compact JSON of the delivered members
};

} // namespace

TEST(TolerantJsonScanner, ObjectsDeliverWhatWasCompleteBeforeTheCut)
{
    // The text stops inside a key of the third widget. Lenient reading keeps the two widgets
    // before it, while strict reading drops the whole elements member because its array never
    // closed.
    const QString screen = R"({"id":"Home","title":"Main","elements":[{"id":"b1","type":"button"},)"
                           R"({"id":"l1","type":"label"},{"id":"b2","ty)";
    const std::vector<ObjectCase> cases{
        {"screen cut in third widget, lenient", screen, true, false,
         R"({"elements":[{"id":"b1","type":"button"},{"id":"l1","type":"label"}],"id":"Home","title":"Main"})"},
        {"screen cut in third widget, strict", screen, false, false, R"({"id":"Home","title":"Main"})"},
        {"cut in a nested object", R"({"a":1,"b":{"c":2,"d":)", false, false, R"({"a":1})"},
        {"cut in a strict array", R"({"a":"x","list":[1,2,)", false, false, R"({"a":"x"})"},
        {"doubled, leading and trailing commas", R"({,"a":[,1,,2,],,"b":true,})", false, true,
         R"({"a":[1,2],"b":true})"},
        {"escaped key", R"({"say \"hi\"":1})", false, true, R"({"say \"hi\"":1})"},
        {"key cut before its quote", R"({"a":1,"bro)", false, false, R"({"a":1})"},
        {"capital TRUE ends the object", R"({"a":1,"b":TRUE,"c":2})", false, false, R"({"a":1})"},
        {"Null ends the object", R"({"a":null,"b":Null})", false, false, R"({"a":null})"},
        {"number forms", R"({"a":-1.5,"b":2e3,"c":1E+2,"d":5e-1})", false, true,
         R"({"a":-1.5,"b":2000,"c":100,"d":0.5})"},
        {"lone minus", R"({"a":1,"b":-})", false, false, R"({"a":1})"},
        {"lone point", R"({"a":1,"b":.})", false, false, R"({"a":1})"},
        {"repeated key replaces", R"({"a":1,"a":2})", false, true, R"({"a":2})"},
    };
    for (const ObjectCase &c : cases) {
        QJsonObject object;
        TolerantJsonScanner scanner(c.text, 0);
        // False doesn't mean an empty object: for {"a":1,"bro the call fails, yet the object must
        // hold a.
        EXPECT_EQ(scanner.parseObject(&object, c.lenient), c.complete) << c.name;
        EXPECT_EQ(compact(object), c.expected) << c.name;
    }
}

TEST(TolerantJsonScanner, StringEscapesDecodeOrStayAsText)
{
    const struct
    {
        QString raw;
        QString expected;
    } cases[]{
        {R"(a\u0041b)", "aAb"},
        {R"(\u4e2d)", QString::fromUtf8("中")},
        {R"(\u00G1x)", "u00G1x"},
        {R"(\u12)", "u12"},
        {R"(\q)", "q"},
        {R"(tab\there\n)", "tab\there\n"},
        {R"(\"\/\\)", "\"/\\"},
        {R"(end\)", "end\\"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AgentV2Util::unescapeJsonString(c.raw), c.expected) << c.raw.toStdString();

    // A string that ends right after a backslash is incomplete.
    const QString cut = R"("abc\)";
    QString text;
    // Unescaping accepts a final backslash, but parsing can't: the closing quote hasn't been seen.
    EXPECT_FALSE(TolerantJsonScanner(cut, 0).parseString(&text));
}

TEST(TolerantJsonScanner, ElementArrayKeepsCompleteObjectsAndStopsAtOthers)
{
    const QString withNumber = R"([{"a":1},3,{"b":2}])";
    QJsonArray elements;
    EXPECT_FALSE(TolerantJsonScanner(withNumber, 0).parseElementArray(&elements));
    // Reading stops at the 3, so the object after it isn't reached although it is complete.
    EXPECT_EQ(elements.size(), 1);

    const QString strictCut = R"([1,2)";
    // A failed strict array leaves the output as it was, so the earlier entry must still be there
    // and neither 1 nor 2 added.
    QJsonArray untouched{QStringLiteral("kept")};
    EXPECT_FALSE(TolerantJsonScanner(strictCut, 0).parseArray(&untouched));
    EXPECT_EQ(untouched, QJsonArray{QStringLiteral("kept")});
}

TEST(TolerantJsonScanner, NestingStopsAtTheDepthLimit)
{
    // Builds balanced arrays, for example [[]] for a depth of 2, so that depth is the sole reason
    // for a failure. The limit itself is still accepted. Inside an object the same kMaxDepth
    // arrays fail, because the object takes up one level.
    const auto nested = [](int depth) {
        return QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
    };
    EXPECT_TRUE(TolerantJsonScanner(nested(TolerantJsonScanner::kMaxDepth), 0).parseValue());
    EXPECT_FALSE(TolerantJsonScanner(nested(TolerantJsonScanner::kMaxDepth + 1), 0).parseValue());

    // A too deep member is dropped; the members before it are kept.
    const QString deep = R"({"a":1,"b":)" + nested(TolerantJsonScanner::kMaxDepth) + "}";
    QJsonObject object;
    EXPECT_FALSE(TolerantJsonScanner(deep, 0).parseObject(&object));
    EXPECT_EQ(compact(object), R"({"a":1})");
}
