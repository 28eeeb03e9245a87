/*
 * Checks how the agent finds its resource files for the language set in the IDE, and how a routing
 * prompt file is split into sections. The fixture points the shared Global parameters at a file in
 * a temporary folder, so a test can switch languages without touching the real settings. Each test
 * on paths or on the loaded prompt sets a language first and then compares what comes back, since
 * the language is looked up through those global parameters. Language 0 leads to the ENG folder
 * and the other tested values lead to CH.
 */
#include <agent/AgentV2Util.h>
#include <agent/util/IntentExtractRoutingLoader.h>
#include <app/Global.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The IDE language in a parameter file of the test's own.
class AgentResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Global_Param &params = Global::instance()->params;
        // The old path is read before it is replaced, because TearDown hands it back. The
        // parameters belong to the Global instance, which outlives the test, so later tests would
        // otherwise keep a path into a deleted folder.
        oldParams = params.filePath();
        params.setFilePath(dir.filePath("global_params.xml"));
    }
    void TearDown() override { Global::instance()->params.setFilePath(oldParams); }
    void setLanguage(int language) { (void)Global::instance()->params.setValue("LANGUAGE", language); }

    QTemporaryDir dir;
    QString oldParams;
};

QString writeFile(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
    return file.fileName();
}

// Trimming removes the line end that readLine keeps, so the result compares directly with a
// literal. A path that can't be opened gives an empty string, which fails the comparison.
QString firstLine(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readLine()).trimmed() : QString();
}

} // namespace

TEST_F(AgentResources, TheIdeLanguageChoosesTheEdition)
{
    setLanguage(0);
    EXPECT_EQ(AgentV2Util::agentResourcePath("prompts/agent-core.md"), ":/AI/Agent/ENG/prompts/agent-core.md");
    // Reading through the resolved path proves that the file exists and is the right edition; the
    // path text alone would not show that.
    EXPECT_EQ(firstLine(AgentV2Util::agentResourcePath("prompts/agent-core.md")),
              "[Reply language: English — highest priority]");
    EXPECT_EQ(AgentV2Util::agentResourcePath("skills/../io_kinds.json"), ":/AI/Agent/ENG/io_kinds.json");
    EXPECT_EQ(AgentV2Util::agentResourcePath("prompts/none.md"), ":/AI/Agent/ENG/prompts/none.md")
        << "a file in neither folder gives the chosen folder's path";
    setLanguage(1);
    EXPECT_EQ(firstLine(AgentV2Util::agentResourcePath("prompts/agent-core.md")), "[回复语言：简体中文 — 最高优先级]");
    EXPECT_EQ(AgentV2Util::agentResourcePath("skills/st-edit.json"), ":/AI/Agent/CH/skills/st-edit.json");
}

TEST_F(AgentResources, CleanedPathsAndTheOtherEditionAsFallback)
{
    setLanguage(0);
    EXPECT_EQ(AgentV2Util::agentResourcePath("  ./prompts//./agent-core.md "), ":/AI/Agent/ENG/prompts/agent-core.md");
    // Under language 0 the answer is still a CH path, because the chosen folder lacks this file
    // and the other one has it.
    EXPECT_EQ(AgentV2Util::agentResourcePath("tests/ch-only.md"), ":/AI/Agent/CH/tests/ch-only.md");
    EXPECT_EQ(AgentV2Util::agentSkillsDir(), ":/AI/Agent/ENG/skills");
    setLanguage(1);
    EXPECT_EQ(AgentV2Util::agentResourcePath("prompts/agent-core.md"), ":/AI/Agent/CH/prompts/agent-core.md");
    EXPECT_EQ(AgentV2Util::agentSkillsDir(), ":/AI/Agent/CH/skills");
}

TEST_F(AgentResources, TheSecondNamesGiveTheSameAnswers)
{
    // The value 7 covers a number that is neither of the two usual settings; it must behave like 1
    // and give CH.
    for (const int language : {0, 1, 7}) {
        setLanguage(language);
        EXPECT_EQ(AgentV2Util::localizedLanguageFolder(), language == 0 ? "ENG" : "CH");
        EXPECT_EQ(AgentV2Util::localizedLanguageFolder(), AgentV2Util::agentLanguageFolder());
        for (const char *path : {"prompts/situation-resolve.md", "tests/ch-only.md", "prompts/none.md"})
            EXPECT_EQ(AgentV2Util::localizedResourcePath(path), AgentV2Util::agentResourcePath(path)) << path;
    }
}

TEST_F(AgentResources, PromptSectionsOfARoutingFile)
{
    // In the first case the heading matches despite its capitals and underscore, and the title
    // before it is dropped. The unknown heading "## Notes" stays inside the system prompt, but the
    // one after the clarify prompt ends that section, so "gone" is lost. The result is false when
    // no system prompt is found, even if a clarify prompt is.
    const std::tuple<QString, bool, QString, QString> cases[] = {
        // file text, has a system prompt, system prompt, clarify prompt
        {"# Title\nignored\n## System_Prompt\nRoute.\n## Notes\n  kept\n## clarify_prompt\nAsk.\n## Notes\ngone\n", true,
         "Route.\n## Notes\n  kept", "Ask."},
        {"## system_prompt\nOnly.\n### Sub\ntext\n", true, "Only.\n### Sub\ntext", ""},
        {"## clarify_prompt\nAsk only.\n", false, "", "Ask only."},
    };
    for (const auto &[text, ok, system, clarify] : cases) {
        // Starting from stale text proves that the parser clears an output whose section is
        // absent, as in the last two cases.
        QString systemOut = "stale", clarifyOut = "stale";
        EXPECT_EQ(IntentExtractRoutingLoader::parseSections(writeFile(dir, "p.md", text), &systemOut, &clarifyOut), ok);
        EXPECT_EQ(systemOut, system) << qPrintable(text);
        EXPECT_EQ(clarifyOut, clarify) << qPrintable(text);
    }
    EXPECT_FALSE(IntentExtractRoutingLoader::parseSections(dir.filePath("missing.md")));
}

TEST_F(AgentResources, TheRoutingPromptFollowsTheLanguage)
{
    setLanguage(0);
    const IntentExtractRoutingLoader::Cache english = IntentExtractRoutingLoader::load();
    EXPECT_EQ(english.languageFolder, "ENG");
    EXPECT_TRUE(english.systemPrompt.startsWith("[Role]\nYou route one user request")) << qPrintable(english.systemPrompt);
    setLanguage(1);
    const IntentExtractRoutingLoader::Cache chinese = IntentExtractRoutingLoader::load();
    EXPECT_EQ(chinese.languageFolder, "CH");
    EXPECT_NE(chinese.systemPrompt, english.systemPrompt);
    EXPECT_FALSE(chinese.systemPrompt.contains("## clarify_prompt"));
    // Going back to language 0 after CH was loaded shows that a prompt kept from the previous load
    // is not reused for another language.
    setLanguage(0);
    EXPECT_EQ(IntentExtractRoutingLoader::systemPrompt(), english.systemPrompt);
}
