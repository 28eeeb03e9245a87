/*
 * Two test fixtures that load the shipped skills afresh before each test, so a test may change its
 * own list. The second adds the transport setup, which runs first. In both, the language member is
 * constructed before SetUp asks for the skills directory.
 */
#pragma once

#include <agent/AgentV2Util.h>
#include <agent/llm/tests/TransportFixture.h>
#include <agent/routing/SkillLoader.h>
#include <agent/util/tests/EnglishIdeLanguage.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTemporaryDir>

// The English edition of the shipped skills.
class ShippedSkills : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(AgentV2::SkillLoader::loadDirectory(AgentV2Util::agentSkillsDir(), skills, &error)) << error.toStdString();
        // This count rises or falls with the shipped skill files. A mismatch is fatal, so the test
        // body does not run.
        ASSERT_EQ(skills.size(), 18);
    }

    static TurnInput request(const QString &text, const QStringList &framePaths = {})
    {
        TurnInput input;
        input.text = text;
        input.plainText = text;
        if (!framePaths.isEmpty())
            input.extras.insert("frame_paths", QJsonArray::fromStringList(framePaths));
        return input;
    }

    EnglishIdeLanguage english;
    AgentV2::SkillList skills;
};

// The shipped skills and the scripted chat-completions server as the auxiliary model.
class ScriptedRouting : public TransportFixture
{
protected:
    void SetUp() override
    {
        TransportFixture::SetUp();
        ASSERT_TRUE(AgentV2::SkillLoader::loadDirectory(AgentV2Util::agentSkillsDir(), skills));
    }
    EnglishIdeLanguage english;
    AgentV2::SkillList skills;
};
