/*
 * Checks how the summary of older chat history is stored as one tagged text note and read back,
 * and which messages count as notes put in by the agent. The writer's output is fed to the parser,
 * so both must agree on the tag and the JSON keys.
 */
#include <agent/context/ContextManager.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

using AgentV2::ContextManager;

TEST(SummaryNotes, WrittenAndReadBack)
{
    const QString note = ContextManager::summaryNoteText(12, "  goals and outcomes ");
    EXPECT_EQ(note, R"([[HISTORY_SUMMARY]]{"covered_count":12,"summary":"goals and outcomes"})");
    int covered = -1;
    QString summary;
    ASSERT_TRUE(ContextManager::parseSummaryNote("   " + note, &covered, &summary));
    EXPECT_EQ(covered, 12);
    EXPECT_EQ(summary, "goals and outcomes");

    // Blanks between tag and JSON are accepted, a missing summary is no error, and a negative
    // count is raised to 0.
    ASSERT_TRUE(ContextManager::parseSummaryNote(R"([[HISTORY_SUMMARY]] {"covered_count":-3})", &covered, &summary));
    EXPECT_EQ(covered, 0);
    // The tag is case-sensitive and must be followed by a JSON object, so broken JSON and an array
    // are both refused.
    EXPECT_FALSE(ContextManager::parseSummaryNote(R"([[history_summary]]{"covered_count":1})"));
    EXPECT_FALSE(ContextManager::parseSummaryNote("[[HISTORY_SUMMARY]]{bad"));
    EXPECT_FALSE(ContextManager::parseSummaryNote("[[HISTORY_SUMMARY]][1]"));
}

TEST(SummaryNotes, InjectedNotes)
{
    // The role is matched after trimming and ignoring case. The content needs only its leading
    // tag, so a note with broken JSON still counts as injected.
    const struct
    {
        QJsonObject message;
        bool injected;
    } cases[]{
        {{{"role", " System "}, {"content", "  [[HISTORY_SUMMARY]]{bad"}}, true},
        {{{"role", "system"}, {"content", "[[GUARD_LOG]] loop stopped"}}, true},
        {{{"role", "system"}, {"content", "[[history_summary]]{}"}}, false},
        {{{"role", "user"}, {"content", "[[HISTORY_SUMMARY]]{}"}}, false},
        {{{"role", "system"}, {"content", "[History summary]\n..."}}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContextManager::isInjectedNote(c.message), c.injected) << c.message.value("content").toString().toStdString();
}
