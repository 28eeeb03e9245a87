/*
 * Checks how the catalog of IO kinds is read from JSON text, what it falls back to when the text
 * yields no kind, and that the installed resource loads with its expected entries.
 */
#include <agent/base/IoKindCatalog.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

TEST(IoKindCatalog, ParsesKindsAndSkipsBlankAndRepeatedIds)
{
    // Ids are trimmed before they are compared, so " di " and "di" are one id; the first entry
    // wins and the later label and category are lost.
    const IoKindCatalog catalog = IoKindCatalog::parse(QStringLiteral(R"({"version":1,"io_kinds":[
        {"id":" di ","label":"DI","category":"digital","description":"kept"},
        {"id":"","label":"none"}, {"label":"no id"},
        {"id":"di","label":"second","category":"other"},
        {"id":"ai_x","label":"  ","category":" "}]})"));
    EXPECT_EQ(catalog.ids(), QStringList({"di", "ai_x"}));
    EXPECT_EQ(catalog.kinds().at(0).toObject().value("description").toString(), "kept");
    EXPECT_EQ(catalog.labelFor(" di "), "DI");
    EXPECT_EQ(catalog.labelFor("ai_x"), "ai_x") << "a blank label falls back to the id";
    EXPECT_EQ(catalog.labelFor("unknown"), "unknown");
    EXPECT_EQ(catalog.labelFor("  "), "-");
    // "ai_x" is absent because its category is blank.
    EXPECT_EQ(catalog.categoryById(), QJsonObject({{"di", "digital"}}));
    const QJsonObject answer = QJsonDocument::fromJson(catalog.keywordSearchText("ai").toUtf8()).object();
    EXPECT_EQ(answer.value("keyword").toString(), "ai");
    EXPECT_EQ(answer.value("io_kinds").toArray().size(), 2) << "the keyword does not filter";
}

TEST(IoKindCatalog, BuiltInKindsWhenTheFileYieldsNone)
{
    // Four ways to yield nothing: no text, an array at the top level, an entry whose id is blank,
    // and broken JSON.
    for (const char *text : {"", "[1,2]", "{\"io_kinds\":[{\"id\":\" \"}]}", "{broken"}) {
        SCOPED_TRACE(text);
        const IoKindCatalog catalog = IoKindCatalog::parse(QString::fromLatin1(text));
        EXPECT_EQ(catalog.ids(), QStringList({"di", "do", "TBD"}));
        EXPECT_EQ(catalog.labelFor("do"), "DO");
        EXPECT_EQ(catalog.categoryById(),
                  QJsonObject({{"di", "fallback"}, {"do", "fallback"}, {"TBD", "fallback"}}));
    }
}

TEST(IoKindCatalog, TheInstalledResourceHoldsTheVocabulary)
{
    const IoKindCatalog &catalog = IoKindCatalog::instance();
    // A lower bound lets the vocabulary grow, while the first and last ids pin its order.
    EXPECT_GE(catalog.ids().size(), 42);
    EXPECT_EQ(catalog.ids().first(), "ai_tc");
    EXPECT_EQ(catalog.ids().last(), "TBD");
    EXPECT_EQ(catalog.categoryById().value("do_pnp").toString(), "digital");
    EXPECT_EQ(catalog.categoryById().value("modbus_holding").toString(), "modbus");
}
