/*
 * Checks how token counts are read from a usage object and how they are summed and stored. One
 * test runs a table of key spellings through extractUsageCounts; the other records usage on the
 * process-wide tracker while moving it between two temporary folders, and compares its file, its
 * signal and its totals.
 */
#include <agent/llm/TokenCostTracker.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

void writeJson(const QString &path, const QJsonObject &object)
{
    // ASSERT_TRUE needs a void function, and a failure here leaves this helper only, not the test
    // that called it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(object).toJson());
}

} // namespace

TEST(TokenUsage, ProviderKeyVariantsAreRead)
{
    struct Case {
        const char *usage;
        bool found;
        int prompt, completion, total;
    };
    // A missing total becomes the sum (10 + 5 = 15), a given one wins over it (12, not 7 + 3), and
    // a count sent as text reads as 0.
    const Case cases[] = {
        {R"({"input_tokens":10,"output_tokens":5})", true, 10, 5, 15},
        {R"({"prompt_tokens":10})", true, 10, 0, 10},
        {R"({"total_tokens":50})", true, 0, 0, 50},
        {R"({"prompt_tokens":7,"completion_tokens":3,"total_tokens":12})", true, 7, 3, 12},
        {R"({"prompt_tokens":"9","completion_tokens":2})", true, 0, 2, 2},
        {R"({"prompt_tokens":0,"completion_tokens":0,"total_tokens":0})", true, 0, 0, 0},
        {R"({"cached":4})", false, -1, -1, -1},
        {R"({})", false, -1, -1, -1},
    };
    for (const Case &c : cases) {
        // Starting at -1 shows that the outputs stay untouched when nothing is found.
        int prompt = -1, completion = -1, total = -1;
        const bool found = extractUsageCounts(QJsonDocument::fromJson(c.usage).object(), &prompt, &completion, &total);
        EXPECT_EQ(found, c.found) << c.usage;
        EXPECT_EQ(prompt, c.prompt) << c.usage;
        EXPECT_EQ(completion, c.completion) << c.usage;
        EXPECT_EQ(total, c.total) << c.usage;
    }
}

TEST(TokenUsage, TotalsByChannelAndModelAreKeptInTheDataFolder)
{
    QTemporaryDir a, b;
    TokenCostTracker *tracker = TokenCostTracker::instance();
    // The stored totals grow from here: 4 + 2 = 6 requests and 100 + 15 + 3 = 118 tokens, while
    // the foreign key "note" has to survive the rewrite.
    writeJson(a.filePath("ai_token_usage.json"), {{"requests", 4}, {"total_tokens", 100}, {"note", "kept"}});
    tracker->setDataDir(a.path());
    // The tracker is shared by the whole process, so earlier tests may have counted already; only
    // the difference is compared.
    const QJsonObject sessionBefore = tracker->sessionTotals();
    QSignalSpy changed(tracker, &TokenCostTracker::totalsChanged);

    tracker->recordUsage("qwen-plus", 10, 5, "MainLLM");
    tracker->recordUsage("qwen-plus", 2, 1, "AuxLLM");

    ASSERT_EQ(changed.count(), 2);
    const QJsonObject stored = readJson(a.filePath("ai_token_usage.json"));
    EXPECT_EQ(stored.value("note").toString(), "kept");
    EXPECT_EQ(stored.value("requests").toInt(), 6);
    EXPECT_EQ(stored.value("total_tokens").toInt(), 118);
    EXPECT_EQ(stored.value("prompt_tokens").toInt(), 12);
    EXPECT_EQ(stored.value("completion_tokens").toInt(), 6);
    const QJsonObject byCategory = stored.value("by_category").toObject();
    // QJsonObject sorts its keys, hence AuxLLM comes first although it was recorded second.
    EXPECT_EQ(byCategory.keys(), (QStringList{"AuxLLM", "MainLLM"}));
    EXPECT_EQ(byCategory.value("MainLLM").toObject().value("total_tokens").toInt(), 15);
    EXPECT_EQ(stored.value("by_model").toObject().keys(), QStringList{"qwen-plus"});
    EXPECT_EQ(stored.value("by_model").toObject().value("qwen-plus").toObject().value("total_tokens").toInt(), 18);
    EXPECT_EQ(changed.last().at(0).toJsonObject().value("requests").toInt(),
              sessionBefore.value("requests").toInt() + 2);

    // Another folder starts from its own file; coming back reads the first again.
    tracker->setDataDir(b.path());
    EXPECT_TRUE(tracker->persistedTotals().isEmpty());
    // Changed while the other folder is in use, so 40 can only come from reading the file again.
    writeJson(a.filePath("ai_token_usage.json"), {{"requests", 40}});
    tracker->setDataDir(a.path());
    EXPECT_EQ(tracker->persistedTotals().value("requests").toInt(), 40);
    // The same folder again reads nothing.
    writeJson(a.filePath("ai_token_usage.json"), {{"requests", 99}});
    // Blanks around the path must not make it another folder: 40 stays and 99 is not read.
    tracker->setDataDir(" " + a.path() + " ");
    EXPECT_EQ(tracker->persistedTotals().value("requests").toInt(), 40);
}
