#include "RuntimeFixture.h"

#include <agent/AiChangeSet.h>
#include <agent/hooks/MainCallsNestGateHook.h>
#include <agent/hooks/PlanStepPathGateHook.h>
#include <agent/hooks/PolicyHooks.h>
#include <app/Global.h>

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <typeindex>

using namespace AgentV2;

namespace {

std::vector<std::type_index> kinds(const HookChain &chain)
{
    std::vector<std::type_index> out;
    for (const auto &hook : chain.hooks())
        out.emplace_back(typeid(*hook));
    return out;
}

const std::vector<std::type_index> kBaseHooks{typeid(ReadOnlyModeHook),     typeid(AskUserBudgetHook),
                                              typeid(ReadRepeatedPathHook), typeid(CallerSyncHook),
                                              typeid(RenameCallerConfirmHook), typeid(DangerousCommandHook)};

QStringList toolNames(const QJsonObject &body)
{
    QStringList names;
    for (const QJsonValue &tool : body.value("tools").toArray())
        names.append(tool.toObject().value("function").toObject().value("name").toString());
    return names;
}

} // namespace

class RuntimeWiring : public RuntimeFixture
{
};

TEST_F(RuntimeWiring, ChatModeRunsTheBaseHooksOnTheReadOnlyTools)
{
    routeTo("project-explore");
    ASSERT_TRUE(server.push(streamedText("PLC_0 has the FBs Motor and Valve.")));
    QSignalSpy busy(runtime.get(), &AgentV2Runtime::busyChanged);
    send("List the FBs of PLC_0", ChatMode);
    EXPECT_EQ(kinds(runtime->hookChain()), kBaseHooks);
    EXPECT_TRUE(registry.readOnlyMode());
    ASSERT_TRUE(waitForTurnEnd());

    const QList<QJsonObject> requests = mainRequests();
    ASSERT_EQ(requests.size(), 1);
    const QStringList tools = toolNames(requests.first());
    EXPECT_EQ(tools.size(), 25) << tools.join(", ").toStdString();
    EXPECT_FALSE(tools.contains("Write"));
    EXPECT_TRUE(appended.contains("[Speak]\nPLC_0 has the FBs Motor and Valve."));
    ASSERT_GE(busy.size(), 2);
    EXPECT_TRUE(busy.first().first().toBool());
    EXPECT_FALSE(busy.last().first().toBool());
    EXPECT_FALSE(chatSession->isBusy());
    ASSERT_FALSE(chatSession->messages().isEmpty());
    EXPECT_EQ(chatSession->messages().last().toObject().value("content").toString(), "PLC_0 has the FBs Motor and Valve.");

    const QList<QJsonObject> begins = telemetry("begin");
    ASSERT_EQ(begins.size(), 1);
    EXPECT_EQ(begins.first().value("engine").toString(), "v2");
    EXPECT_EQ(begins.first().value("session_id").toString(), "chat-1");
    EXPECT_EQ(begins.first().value("model").toString(), "kestrel-code");
    EXPECT_EQ(begins.first().value("aux_model").toString(), "kestrel-plan");
    EXPECT_EQ(begins.first().value("mode").toInt(), 0);
    const QList<QJsonObject> ends = telemetry("end");
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends.first().value("outcome").toString(), "completed");
    EXPECT_EQ(ends.first().value("llm_rounds").toInt(), 1);
}

TEST_F(RuntimeWiring, AgentModeAddsThePlanHooksAndLeavesTheWriteTools)
{
    runtime->prepareTurn(&settings, ChatMode);
    runtime->prepareTurn(&settings, AgentMode);
    std::vector<std::type_index> agent = kBaseHooks;
    agent.emplace_back(typeid(PlanStepPathGateHook));
    agent.emplace_back(typeid(MainCallsNestGateHook));
    EXPECT_EQ(kinds(runtime->hookChain()), agent);
    EXPECT_FALSE(registry.readOnlyMode());

    settings.setSemanticAuditEnabled(true);
    runtime->prepareTurn(&settings, AgentMode);
    EXPECT_EQ(kinds(runtime->hookChain()), agent) << "no audit hook has landed yet";
    EXPECT_EQ(runtime->hardwareProposals().auditModel(), "kestrel-audit");
    EXPECT_NE(runtime->hardwareProposals().auditLlm(), nullptr) << "the main adapter audits without an auxiliary client";
    runtime->prepareTurn(&settings, ChatMode);
    EXPECT_EQ(runtime->hardwareProposals().auditLlm(), nullptr) << "chat mode runs no audits";
    EXPECT_TRUE(runtime->hardwareProposals().auditModel().isEmpty());
    runtime->prepareTurn(&settings, AgentMode);
    runtime->prepareTurn(nullptr, ChatMode);
    EXPECT_EQ(kinds(runtime->hookChain()), agent) << "no settings leave the configuration";
    EXPECT_FALSE(registry.readOnlyMode());
}

TEST_F(RuntimeWiring, AMessageDuringAModelRoundIsRefused)
{
    QJsonObject stalled = streamedText("Done.");
    stalled.insert("delay_ms", 600);
    routeTo("project-explore");
    ASSERT_TRUE(server.push(stalled));
    send("List the FBs of PLC_0");
    ASSERT_TRUE(waitForMainRequests(1));
    ASSERT_EQ(runtime->loop().phase(), WaitingForModel);
    runtime->sendUserMessage("and the programs", {});
    EXPECT_EQ(errors, QStringList{"Agent is busy; wait for the current turn to finish."});
    ASSERT_TRUE(waitForTurnEnd());
    EXPECT_EQ(mainRequests().size(), 1) << "the refused message started nothing";
    EXPECT_EQ(telemetry("begin").size(), 1);
}

TEST_F(RuntimeWiring, StoppingEndsTheTurnAsStoppedAndNotBusy)
{
    QJsonObject stalled = streamedText("late");
    stalled.insert("delay_ms", 2000);
    routeTo("project-explore");
    ASSERT_TRUE(server.push(stalled));
    send("List the FBs of PLC_0");
    ASSERT_TRUE(waitForMainRequests(1));
    runtime->stop();
    EXPECT_FALSE(chatSession->isBusy());
    EXPECT_FALSE(runtime->isBusy());
    const QList<QJsonObject> ends = telemetry("end");
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends.first().value("outcome").toString(), "stopped");
}

TEST_F(RuntimeWiring, SkillsFollowTheIdeLanguageAndAMissingFolderLeavesNone)
{
    runtime->prepareTurn(&settings, AgentMode);
    EXPECT_EQ(runtime->skillsLocale(), "ENG");
    const int english = runtime->skills().size();
    EXPECT_GT(english, 0);
    (void)Global::instance()->params.setValue("LANGUAGE", 1);
    runtime->prepareTurn(&settings, AgentMode);
    EXPECT_EQ(runtime->skillsLocale(), "CH");
    const QList<QJsonObject> loads = telemetry("skill_load");
    ASSERT_EQ(loads.size(), 2);
    EXPECT_TRUE(loads.last().value("ok").toBool());
    EXPECT_EQ(loads.last().value("locale").toString(), "CH");
    EXPECT_EQ(loads.last().value("loaded_count").toInt(), runtime->skills().size());
    EXPECT_TRUE(loads.last().value("skills_dir").toString().contains("/CH/"));
    (void)Global::instance()->params.setValue("LANGUAGE", 0);

    runtime->setSkillsFolderOverride(data.filePath("no-skills"));
    routeTo("project-explore");
    ASSERT_TRUE(server.push(streamedText("Motor and Valve.")));
    send("List the FBs of PLC_0");
    EXPECT_TRUE(runtime->skills().isEmpty());
    EXPECT_TRUE(runtime->skillsLocale().isEmpty());
    ASSERT_TRUE(waitForTurnEnd());
    EXPECT_TRUE(appended.contains("[Speak]\nMotor and Valve.")) << "the turn goes on without skills";
    const QList<QJsonObject> failed = telemetry("skill_load");
    EXPECT_FALSE(failed.last().value("ok").toBool());
    EXPECT_EQ(failed.last().value("loaded_count").toInt(), 0);
    EXPECT_TRUE(debugLog().contains(QStringLiteral("load failed: skills directory not found: %1 (dir=%1, locale=ENG)")
                                             .arg(data.filePath("no-skills"))));
}

TEST_F(RuntimeWiring, WithoutAChatSessionTurnsRunAndNothingIsPersisted)
{
    runtime->setChatSession(nullptr);
    chatSession->setId("detached");
    AiChangeSet::instance()->rebuildFromSessionData({}, {{"changes", QJsonArray{QJsonObject{{"path", "PLC_0/FB/Motor"}}}}});
    ASSERT_TRUE(AiChangeSet::instance()->contains("PLC_0/FB/Motor"));
    routeTo("project-explore");
    ASSERT_TRUE(server.push(streamedText("Motor and Valve.")));
    send("List the FBs of PLC_0");
    ASSERT_TRUE(waitForTurnEnd());
    EXPECT_TRUE(appended.contains("[Speak]\nMotor and Valve."));
    EXPECT_TRUE(chatSession->messages().isEmpty());
    EXPECT_FALSE(telemetry("end").first().contains("session_id"));
    EXPECT_FALSE(AiChangeSet::instance()->contains("PLC_0/FB/Motor")) << "without a chat session the change set is cleared";
}

TEST_F(RuntimeWiring, TheAuxiliaryModelRoutesWhenSet)
{
    routeTo("project-explore");
    ASSERT_TRUE(server.push(streamedText("Motor and Valve.")));
    send("List the FBs of PLC_0");
    ASSERT_TRUE(waitForTurnEnd());
    int auxRequests = 0;
    for (const QJsonObject &request : server.requests())
        auxRequests += request.value("path").toString() == QLatin1String("/aux/v1/chat/completions");
    EXPECT_GT(auxRequests, 0);
    EXPECT_EQ(mainRequests().size(), 1);
}

TEST_F(RuntimeWiring, AnAnswerToAWaitingQuestionGoesOnAndOnlyNewEntriesArePersisted)
{
    chatSession->appendUserMessage("What is Motor?", {});
    chatSession->appendAssistantText("Motor is an ST function block.");
    routeTo("project-explore");
    ASSERT_TRUE(server.push(toolCallReply("ask-1", "ask_user", {{"question", "Which PLC?"}})));
    ASSERT_TRUE(server.push(streamedText("PLC_0 has Motor and Valve.")));
    send("List the FBs");
    ASSERT_TRUE(waitForTurnEnd());
    ASSERT_EQ(runtime->loop().phase(), WaitingForAskUserAnswer);
    EXPECT_TRUE(runtime->isAwaitingMoreInfo());
    EXPECT_TRUE(appended.contains("[AI/AskUser]\nWhich PLC?"));
    EXPECT_TRUE(errors.isEmpty());

    runtime->sendUserMessage("PLC_0", {});
    EXPECT_TRUE(errors.isEmpty()) << "the answer to a waiting question is no second message";
    ASSERT_TRUE(waitForTurnEnd());
    EXPECT_TRUE(appended.contains("[Speak]\nPLC_0 has Motor and Valve."));
    const QList<QJsonObject> requests = mainRequests();
    ASSERT_EQ(requests.size(), 2);
    QStringList roles;
    for (const QJsonValue &message : chatSession->messages())
        roles << message.toObject().value("role").toString();
    EXPECT_EQ(roles, (QStringList{"user", "assistant", "assistant", "tool", "assistant"}))
        << "the reopened history is not copied again; the pane stores the user's own messages";
    EXPECT_EQ(chatSession->toolTrace().size(), 1) << "the ask_user call is copied into the chat session's trace";
    EXPECT_EQ(chatSession->messages().last().toObject().value("content").toString(), "PLC_0 has Motor and Valve.");
}
