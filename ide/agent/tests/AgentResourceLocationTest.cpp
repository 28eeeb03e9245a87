#include <agent/AgentV2Util.h>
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
        oldParams = params.filePath();
        params.setFilePath(dir.filePath("global_params.xml"));
    }
    void TearDown() override { Global::instance()->params.setFilePath(oldParams); }
    void setLanguage(int language) { (void)Global::instance()->params.setValue("LANGUAGE", language); }

    QTemporaryDir dir;
    QString oldParams;
};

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
    EXPECT_EQ(firstLine(AgentV2Util::agentResourcePath("prompts/agent-core.md")),
              "[Reply language: English — highest priority]");
    EXPECT_EQ(AgentV2Util::agentResourcePath("skills/../io_kinds.json"), ":/AI/Agent/ENG/io_kinds.json");
    EXPECT_EQ(AgentV2Util::agentResourcePath("prompts/none.md"), ":/AI/Agent/ENG/prompts/none.md")
        << "a file in neither folder gives the chosen folder's path";
    setLanguage(1);
    EXPECT_EQ(firstLine(AgentV2Util::agentResourcePath("prompts/agent-core.md")), "[回复语言：简体中文 — 最高优先级]");
    EXPECT_EQ(AgentV2Util::agentResourcePath("skills/st-edit.json"), ":/AI/Agent/CH/skills/st-edit.json");
}
