/*
 * Two GoogleTest fixtures load the skill directory after setting LANGUAGE to 0 in a temporary
 * parameter file. Global::instance()->params is shared by the whole process, so each remembers the
 * previous file path on set-up and puts it back on tear-down. The second one does this inside
 * TransportFixture's own set-up and tear-down.
 */
#pragma once

#include <agent/AgentV2Util.h>
#include <agent/llm/tests/TransportFixture.h>
#include <agent/util/SkillLoader.h>

#include <app/Global.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTemporaryDir>

// The English edition of the shipped skills, with the IDE language set in a
// parameter file of the test's own.
class ShippedSkills : public ::testing::Test
{
protected:
    void SetUp() override { loadSkills(); }
    void TearDown() override { restoreParams(); }

    void loadSkills()
    {
        ASSERT_TRUE(paramsDir.isValid());
        Global_Param &params = Global::instance()->params;
        oldParams = params.filePath();
        // The path is switched first, so that LANGUAGE is set while the test's own file is the
        // current one.
        params.setFilePath(paramsDir.filePath("global_params.xml"));
        (void)params.setValue("LANGUAGE", 0);
        QString error;
        ASSERT_TRUE(AgentV2::SkillLoader::loadDirectory(AgentV2Util::agentSkillsDir(), skills, &error)) << error.toStdString();
        // The count is exact: adding or removing a skill means changing it here.
        ASSERT_EQ(skills.size(), 18);
    }
    void restoreParams() { Global::instance()->params.setFilePath(oldParams); }

    static TurnInput request(const QString &text, const QStringList &framePaths = {})
    {
        TurnInput input;
        input.text = text;
        input.plainText = text;
        // An empty list leaves the key out instead of storing an empty array.
        if (!framePaths.isEmpty())
            input.extras.insert("frame_paths", QJsonArray::fromStringList(framePaths));
        return input;
    }

    QTemporaryDir paramsDir;
    QString oldParams;
    AgentV2::SkillList skills;
};

// The shipped skills and the scripted chat-completions server as the auxiliary model.
class ScriptedRouting : public TransportFixture
{
protected:
    void SetUp() override
    {
        TransportFixture::SetUp();
        ASSERT_TRUE(paramsDir.isValid());
        Global_Param &params = Global::instance()->params;
        oldParams = params.filePath();
        params.setFilePath(paramsDir.filePath("global_params.xml"));
        (void)params.setValue("LANGUAGE", 0);
        ASSERT_TRUE(AgentV2::SkillLoader::loadDirectory(AgentV2Util::agentSkillsDir(), skills));
    }
    void TearDown() override
    {
        Global::instance()->params.setFilePath(oldParams);
        // The base goes last, the reverse of SetUp.
        TransportFixture::TearDown();
    }

    QTemporaryDir paramsDir;
    QString oldParams;
    AgentV2::SkillList skills;
};
