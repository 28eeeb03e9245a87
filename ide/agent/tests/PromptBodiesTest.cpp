/*
 * Tests how prompt texts are loaded and put together. The fixture points the global parameters at
 * a temporary file, selects English and collects log messages, so each test can check both the
 * text returned by PromptBodies and the warnings raised on the way.
 */
#include <agent/util/PromptBodies.h>
#include <app/Global.h>

#include <MessageCapture.h>
#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace {

// English as the IDE language, and the Qt message log collected.
class PromptBodiesTest : public ::testing::Test
{
protected:
    // The old path is saved before it is replaced, so setValue works on the temporary file and
    // TearDown can put the path back. Capturing starts last, which keeps messages from the setup
    // itself out of the log.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Global_Param &params = Global::instance()->params;
        oldParams = params.filePath();
        params.setFilePath(dir.filePath("global_params.xml"));
        (void)params.setValue("LANGUAGE", 0);
        messageLog.emplace();
    }
    // The path is restored here while dir still exists; the temporary folder is removed later,
    // when the fixture is destroyed.
    void TearDown() override
    {
        messageLog.reset();
        Global::instance()->params.setFilePath(oldParams);
    }

    QTemporaryDir dir;
    QString oldParams;
    std::optional<MessageCapture> messageLog;
};

} // namespace

TEST_F(PromptBodiesTest, OtherLanguageFileIsReadAndKept)
{
    EXPECT_EQ(PromptBodies::loadPrompt("tests/ch-only.md", "fallback"), "A prompt shipped only in Chinese.\n");
    // A repeated call must give the same text, and neither call may warn about the missing English
    // file.
    EXPECT_EQ(PromptBodies::loadPrompt("tests/ch-only.md", "fallback"), "A prompt shipped only in Chinese.\n");
    EXPECT_TRUE(messageLog->texts(QtWarningMsg).isEmpty());
}

TEST_F(PromptBodiesTest, EmptyFileGivesTheFallbackAndAWarningOnEveryCall)
{
    for (int call = 0; call < 2; ++call)
        EXPECT_EQ(PromptBodies::loadPrompt("tests/empty-prompt.md", "built-in"), "built-in");
    const QString warning = "[PromptBodies] empty prompt file :/AI/Agent/ENG/tests/empty-prompt.md; using embedded fallback.";
    // Two calls give two equal warnings: returning the fallback once doesn't silence the next
    // call.
    EXPECT_EQ(messageLog->texts(QtWarningMsg), (QStringList{warning, warning}));
    EXPECT_EQ(PromptBodies::loadPrompt("tests/missing.md", "built-in"), "built-in");
    EXPECT_TRUE(messageLog->texts(QtWarningMsg).last().startsWith("[PromptBodies] failed to open "));
}

TEST_F(PromptBodiesTest, ModePromptsAndTheCombinedAgentPrompt)
{
    const QString core = PromptBodies::agentCorePrompt().trimmed();
    const QString addon = PromptBodies::plcAddonPrompt().trimmed();
    ASSERT_FALSE(core.isEmpty());
    ASSERT_FALSE(addon.isEmpty());
    // Both parts are trimmed before joining, so exactly one blank line separates them and one line
    // break ends the text, however the prompt files themselves end.
    EXPECT_EQ(PromptBodies::combinedAgentPrompt(), core + "\n\n" + addon + "\n");
    EXPECT_EQ(PromptBodies::promptForAgentFlag(true), PromptBodies::combinedAgentPrompt());
    EXPECT_EQ(PromptBodies::promptForAgentFlag(false), PromptBodies::readOnlyPrompt());
    EXPECT_NE(PromptBodies::readOnlyPrompt(), PromptBodies::combinedAgentPrompt());
    // The wording is left open; a text of more than 40 characters ending in a line break is enough
    // to tell a real prompt from an empty one.
    for (const QString &text : {PromptBodies::hmiAddonPrompt(), PromptBodies::auxJsonDiscipline(),
                                PromptBodies::auxTextDiscipline(), PromptBodies::historyCompressionDiscipline(),
                                PromptBodies::planConfirmIntentPrompt(), PromptBodies::planRevisePrompt(),
                                PromptBodies::turnExitPendingReadLints()})
        EXPECT_TRUE(text.endsWith('\n') && text.trimmed().size() > 40) << text.toStdString();
}
