#pragma once

#include <agent/routing/tests/RoutingFixture.h>

#include <agent/routing/SkillRouter.h>
#include <project/tests/ProjectFixture.h>

#include <QJsonArray>
#include <QJsonObject>

// A project of the IDE with English as the IDE language and the shipped
// skills behind the rule router, as the agent of a chat has them.
class SettlingFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        QString error;
        ASSERT_TRUE(AgentV2::SkillLoader::loadDirectory(AgentV2Util::agentSkillsDir(), skills, &error))
            << error.toStdString();
    }
    static TurnInput turn(const QString &text, const QJsonObject &extras = {})
    {
        TurnInput input;
        input.text = text;
        input.plainText = text;
        input.extras = extras;
        return input;
    }

    EnglishIdeLanguage english;
    AgentV2::SkillList skills;
    AgentV2::SkillRouter router{&skills, AgentV2::SkillRouterConfig()};
};
