/*
 * Feeds JSON text to the model's readers for the screen index and the navigation bar, then checks
 * the fields they fill and the compact text they write back. The template rule and the diagnostic
 * classification are plain functions and are checked straight from their arguments. Keys in the
 * expected text stand in alphabetical order because QJsonObject keeps them sorted.
 */
#include "TestJson.h"

#include <tavrel/model/HmiModel.h>

#include <gtest/gtest.h>

#include <QJsonArray>

TEST(IndexNav, IndexReadsDefaultsAndFillsScreenFiles)
{
    const HmiIndex index = HmiIndex::fromJson(jsonObject(R"({"screens":[{"screenId":"main"},{}]})"));
    EXPECT_EQ(index.schemaVersion, 0); // the project store refuses it
    EXPECT_EQ(index.mode, "embedded");
    EXPECT_EQ(index.themeId, "default");
    ASSERT_EQ(index.screens.size(), 2);
    // The file name is derived from the id when the entry names none. An entry without an id is
    // kept as well, with both fields empty.
    EXPECT_EQ(index.screens.at(0).file, "screens/main.json");
    EXPECT_EQ(compact(index.toJson()),
              R"({"mode":"embedded","resources":[],"schemaVersion":0,"screens":[{"file":"screens/main.json",)"
              R"("screenId":"main"},{"file":"","screenId":""}],"startupScreenId":"","themeId":"default"})");
    // Lookup ignores case, so "MAIN" finds the entry "main" and returns its file. An id that is
    // not in the index still gets a path built from it, and a null id gives an empty one.
    EXPECT_EQ(index.fileForScreen(QStringLiteral("MAIN")), "screens/main.json");
    EXPECT_EQ(index.fileForScreen(QStringLiteral("other")), "screens/other.json");
    EXPECT_EQ(index.fileForScreen(QString()), "");
    EXPECT_EQ(index.indexOfScreen(QStringLiteral("Main")), 0);
    // A fresh index starts at version 1, while one read from text without the key gets 0, so the
    // two can be told apart.
    EXPECT_EQ(HmiIndex().schemaVersion, 1);

    // The level the index asks of a screen's user guards the screen on the panel where its own file asks none:
    // it is kept within 0..9 and written back.
    const HmiIndex guarded = HmiIndex::fromJson(jsonObject(
        R"({"screens":[{"screenId":"a","minLevel":4},{"screenId":"b","minLevel":12},{"screenId":"c","minLevel":-1}]})"));
    ASSERT_EQ(guarded.screens.size(), 3);
    EXPECT_EQ(guarded.screens.at(0).minLevel, 4);
    EXPECT_EQ(guarded.screens.at(1).minLevel, 9);
    EXPECT_EQ(guarded.screens.at(2).minLevel, 0);
    const QJsonArray written = guarded.toJson().value(QStringLiteral("screens")).toArray();
    EXPECT_EQ(written.at(0).toObject().value(QStringLiteral("minLevel")).toInt(), 4);
    // Level 0 is left out when writing: -1 was raised to 0, so the third screen has no minLevel
    // key.
    EXPECT_FALSE(written.at(2).toObject().contains(QStringLiteral("minLevel")));
}

TEST(IndexNav, NavigationItemsFromArrayOrPairText)
{
    // Flattens each item to "label/screenId", so one list comparison covers both fields and the
    // order.
    auto items = [](const HmiNav &nav) {
        QStringList out;
        for (const HmiNavItem &i : nav.items)
            out << i.label + QLatin1Char('/') + i.screenId;
        return out;
    };
    const HmiNav fromArray = HmiNav::fromJson(jsonObject(
        R"({"items":[{"screenId":"s1"},{"label":"","screenId":""},{"label":"X"}],"showClock":"no"})"));
    // A missing label takes the screen id, an item with neither is dropped, and an item with only
    // a label stays.
    EXPECT_EQ(items(fromArray), (QStringList{"s1/s1", "X/"}));
    // The text "no" is not a JSON boolean, so the default of true remains.
    EXPECT_TRUE(fromArray.showClock);
    EXPECT_FALSE(fromArray.toJson().contains("title"));
    // In pair text a part without "=" serves as both label and screen id.
    EXPECT_EQ(items(HmiNav::fromJson(jsonObject(R"({"items":"A=s1,B"})"))), (QStringList{"A/s1", "B/B"}));
    EXPECT_TRUE(HmiNav::fromJson(jsonObject(R"({"items":5})")).items.isEmpty());
    EXPECT_EQ(hmiNavFromJson(jsonValue(R"({"nav":{"title":"T"}})")).title, "T");
    // An array at the top level is not unwrapped and yields an empty navigation.
    EXPECT_EQ(hmiNavFromJson(jsonValue(R"([{"title":"T"}])")).title, "");
    EXPECT_EQ(compact(hmiNavToJson(hmiNavFromJson(jsonValue(R"({"title":"T","showClock":false,"items":"m"})")))),
              R"({"items":[{"label":"m","screenId":"m"}],"showClock":false,"title":"T"})");
}

TEST(IndexNav, TemplateScreenRule)
{
    struct Case
    {
        const char *kind;
        const char *own;
        const char *expected;
    };
    // The screen's own value is trimmed first. "none" in either case or "-" turns the template
    // off, and an empty value inherits the runtime's " base ", trimmed to "base". Popups and
    // templates get no template even when they name one.
    const Case cases[] = {
        {"page", " none ", ""}, {"page", "NONE", ""},      {"page", "-", ""},
        {"page", " tpl1 ", "tpl1"}, {"page", "", "base"},  {"faceplate", "", "base"},
        {"Popup", "tpl1", ""},  {"TEMPLATE", "tpl1", ""},
    };
    HmiRuntimeSettings runtime;
    runtime.templateScreenId = QStringLiteral(" base ");
    for (const Case &c : cases) {
        HmiDocument screen;
        screen.kind = QString::fromUtf8(c.kind);
        screen.templateScreenId = QString::fromUtf8(c.own);
        EXPECT_EQ(hmiResolveTemplateScreenId(screen, runtime), QString::fromUtf8(c.expected))
            << c.kind << " / '" << c.own << "'";
    }
}

TEST(IndexNav, DiagnosticClassification)
{
    // The code may follow a prefix such as "main: " and may run to more digits, but its letters
    // must be upper case.
    EXPECT_TRUE(hmiIsAiWriteSoftWarning(QStringLiteral("main: BIND-003 unknown tag (element x)")));
    EXPECT_TRUE(hmiIsAiWriteSoftWarning(QStringLiteral("LOC-0010 longer code")));
    EXPECT_FALSE(hmiIsAiWriteSoftWarning(QStringLiteral("main: LOG-001 something")));
    EXPECT_FALSE(hmiIsAiWriteSoftWarning(QStringLiteral("loc-001 lower case")));
    EXPECT_EQ(hmiDiagnosticSeverity(QStringLiteral("TAG-001")), "warning");
    EXPECT_EQ(hmiDiagnosticSeverity(QStringLiteral("ACT-002")), "error");
}
