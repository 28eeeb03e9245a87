#pragma once

#include <agent/AgentV2Util.h>
#include <agent/util/SkillLoader.h>
#include <agent/util/SkillRouter.h>
#include <app/Global.h>
#include <project/tests/ProjectFixture.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

// A project of the IDE with English as the IDE language and the shipped
// skills behind the rule router, as the agent of a chat has them.
class SettlingFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        ASSERT_TRUE(paramsDir.isValid());
        Global_Param &params = Global::instance()->params;
        oldParams = params.filePath();
        params.setFilePath(paramsDir.filePath("global_params.xml"));
        (void)params.setValue("LANGUAGE", 0);
        QString error;
        ASSERT_TRUE(AgentV2::SkillLoader::loadDirectory(AgentV2Util::agentSkillsDir(), skills, &error))
            << error.toStdString();
    }
    void TearDown() override
    {
        Global::instance()->params.setFilePath(oldParams);
        ProjectFixture::TearDown();
    }

    static TurnInput turn(const QString &text, const QJsonObject &extras = {})
    {
        TurnInput input;
        input.text = text;
        input.plainText = text;
        input.extras = extras;
        return input;
    }

    QTemporaryDir paramsDir;
    QString oldParams;
    AgentV2::SkillList skills;
    AgentV2::SkillRouter router{&skills, AgentV2::SkillRouterConfig()};
};
