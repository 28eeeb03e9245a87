/*
 * Runs whole turns through the runtime and checks how it is put together: which hooks, tools,
 * skills and models a turn gets, and what reaches the server, the chat session and the telemetry.
 * A test usually routes the auxiliary model, queues one main reply for each expected round, sends
 * a message and waits for the turn to end. What prepareTurn sets up can be checked at once, while
 * anything that depends on a reply needs the wait. Global state that a test changes, such as the
 * IDE language or the service settings, is put back within that test.
 */
#include "RuntimeFixture.h"

#include <agent/base/AiChangeSet.h>
#include <agent/hooks/HardwareProposalHooks.h>
#include <agent/hooks/HmiLayoutAuditHook.h>
#include <agent/hooks/HmiSemanticAuditHook.h>
#include <agent/hooks/MainCallsNestGateHook.h>
#include <agent/hooks/ManifestArtifactHooks.h>
#include <agent/hooks/PlanStepPathGateHook.h>
#include <agent/hooks/PlantSpecAuditHook.h>
#include <agent/hooks/PolicyHooks.h>
#include <agent/hooks/WriteAuditHooks.h>
#include <agent/llm/AiServiceSettings.h>
#include <agent/tools/ToolContext.h>
#include <app/Global.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <typeindex>

using namespace AgentV2;

namespace {

// The hook is dereferenced inside typeid, so the result is its actual class and not the base
// class. The list keeps the order of the chain.
std::vector<std::type_index> kinds(const HookChain &chain)
{
    std::vector<std::type_index> out;
    for (const auto &hook : chain.hooks())
        out.emplace_back(typeid(*hook));
    return out;
}

// Compared element by element, so the order counts as much as the content.
const std::vector<std::type_index> kBaseHooks{typeid(ReadOnlyModeHook),     typeid(AskUserBudgetHook),
                                              typeid(ReadRepeatedPathHook), typeid(CallerSyncHook),
                                              typeid(RenameCallerConfirmHook), typeid(DangerousCommandHook)};

// Keeps the order in which the request offers the tools; a body without tools gives an empty list.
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
    // Attached before the message is sent, otherwise the change to busy would be missed.
    QSignalSpy busy(runtime.get(), &AgentV2Runtime::busyChanged);
    send("List the FBs of PLC_0", ChatMode);
    // The chain and the read-only flag are set while the turn is prepared, so they are checked
    // without waiting for the reply.
    EXPECT_EQ(kinds(runtime->hookChain()), kBaseHooks);
    EXPECT_TRUE(registry.readOnlyMode());
    ASSERT_TRUE(waitForTurnEnd());

    const QList<QJsonObject> requests = mainRequests();
    ASSERT_EQ(requests.size(), 1);
    const QStringList tools = toolNames(requests.first());
    EXPECT_EQ(tools, (QStringList{"Glob", "ListCatalog", "Read", "ReadBackup", "Grep", "ask_user"}))
        << "a read-only route offers its skill's tools; " << tools.join(", ").toStdString();
    EXPECT_FALSE(tools.contains("Write"));
    EXPECT_TRUE(appended.contains("[Speak]\nPLC_0 has the FBs Motor and Valve."));
    // The turn may report more than two changes; what counts is that the first says busy and the
    // last says free.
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
    EXPECT_EQ(begins.first().value("aux_model").toString(), "kestrel-code")
        << "an endpoint without a planning model of its own plans with the chat model";
    EXPECT_EQ(begins.first().value("mode").toInt(), 0);
    const QList<QJsonObject> ends = telemetry("end");
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends.first().value("outcome").toString(), "completed");
    // One queued reply means one model round.
    EXPECT_EQ(ends.first().value("llm_rounds").toInt(), 1);
}

TEST_F(RuntimeWiring, AgentModeAddsThePlanHooksAndLeavesTheWriteTools)
{
    // Chat mode is prepared first to show that the next call replaces its hooks and its read-only
    // flag instead of adding to them.
    runtime->prepareTurn(&settings, ChatMode);
    runtime->prepareTurn(&settings, AgentMode);
    std::vector<std::type_index> agent = kBaseHooks;
    agent.emplace_back(typeid(PlanStepPathGateHook));
    agent.emplace_back(typeid(MainCallsNestGateHook));
    agent.emplace_back(typeid(HardwareProposalDialogHook));
    agent.emplace_back(typeid(UserVarManifestArtifactHook));
    agent.emplace_back(typeid(HardwareAcceptanceExpiryHook));
    agent.emplace_back(typeid(HardwareStepCompleteHook));
    agent.emplace_back(typeid(UserTypeManifestArtifactHook));
    EXPECT_EQ(kinds(runtime->hookChain()), agent);
    EXPECT_FALSE(registry.readOnlyMode());

    // The setting takes effect with the next prepareTurn, which rebuilds the chain.
    settings.setSemanticAuditEnabled(true);
    runtime->prepareTurn(&settings, AgentMode);
    std::vector<std::type_index> audited = agent;
    audited.emplace_back(typeid(EipConfigAuditHook));
    audited.emplace_back(typeid(ModbusWriteAuditHook));
    audited.emplace_back(typeid(HardwareChannelParamsAuditHook));
    // Three plant hooks in a row, then the layout and semantic pair twice. With the 13 agent hooks
    // and the 3 write audits before them the chain has 13 + 3 + 3 + 4 = 23 entries.
    audited.insert(audited.end(), 3, typeid(PlantSpecAuditHook));
    for (int stage = 0; stage < 2; ++stage) {
        audited.emplace_back(typeid(HmiLayoutAuditHook));
        audited.emplace_back(typeid(HmiSemanticAuditHook));
    }
    EXPECT_EQ(kinds(runtime->hookChain()), audited);
    EXPECT_EQ(runtime->hardwareProposals().auditModel(), "kestrel-audit");
    EXPECT_NE(runtime->hardwareProposals().auditLlm(), nullptr) << "the main adapter audits without an auxiliary client";
    // Kept only to compare addresses with the client chosen later; it is not called.
    const ILlmClient *mainAdapter = runtime->hardwareProposals().auditLlm();
    useAuxModel();
    runtime->prepareTurn(&settings, AgentMode);
    EXPECT_NE(runtime->hardwareProposals().auditLlm(), nullptr);
    EXPECT_NE(runtime->hardwareProposals().auditLlm(), mainAdapter) << "with an auxiliary client it audits";
    runtime->prepareTurn(&settings, ChatMode);
    EXPECT_EQ(runtime->hardwareProposals().auditLlm(), nullptr) << "chat mode runs no audits";
    EXPECT_TRUE(runtime->hardwareProposals().auditModel().isEmpty());
    // Agent mode is prepared once more so that there is a configuration to keep. The call with
    // null settings then asks for chat mode, and neither the hooks nor the read-only flag follow
    // it.
    runtime->prepareTurn(&settings, AgentMode);
    runtime->prepareTurn(nullptr, ChatMode);
    EXPECT_EQ(kinds(runtime->hookChain()), audited) << "no settings leave the configuration";
    EXPECT_FALSE(registry.readOnlyMode());
}

TEST_F(RuntimeWiring, AMessageDuringAModelRoundIsRefused)
{
    QJsonObject stalled = streamedText("Done.");
    // Holds the reply back for 600 ms, so that the second message arrives while the round is still
    // open.
    stalled.insert("delay_ms", 600);
    routeTo("project-explore");
    ASSERT_TRUE(server.push(stalled));
    send("List the FBs of PLC_0");
    // Waits for the request itself and not for a fixed time; from then on the loop is known to be
    // waiting for the model.
    ASSERT_TRUE(waitForMainRequests(1));
    ASSERT_EQ(runtime->loop().phase(), WaitingForModel);
    runtime->sendUserMessage("and the programs", {});
    EXPECT_EQ(errors, QStringList{"Agent is busy; wait for the current turn to finish."});
    ASSERT_TRUE(waitForTurnEnd());
    // Checked after the turn has ended, so a second turn started by the refused message would show
    // up here.
    EXPECT_EQ(mainRequests().size(), 1) << "the refused message started nothing";
    EXPECT_EQ(telemetry("begin").size(), 1);
}

TEST_F(RuntimeWiring, StoppingEndsTheTurnAsStoppedAndNotBusy)
{
    QJsonObject stalled = streamedText("late");
    // The delay is far longer than the test needs, so the reply cannot end the turn before stop
    // does.
    stalled.insert("delay_ms", 2000);
    routeTo("project-explore");
    ASSERT_TRUE(server.push(stalled));
    send("List the FBs of PLC_0");
    ASSERT_TRUE(waitForMainRequests(1));
    runtime->stop();
    // No events are processed between stop and these checks, so the turn has to be closed, and its
    // end record written, before stop returns.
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
    // Two prepared turns in two languages give two load records, the last of them for the language
    // just set.
    ASSERT_EQ(loads.size(), 2);
    EXPECT_TRUE(loads.last().value("ok").toBool());
    EXPECT_EQ(loads.last().value("locale").toString(), "CH");
    EXPECT_EQ(loads.last().value("loaded_count").toInt(), runtime->skills().size());
    EXPECT_TRUE(loads.last().value("skills_dir").toString().contains("/CH/"));
    (void)Global::instance()->params.setValue("LANGUAGE", 0);

    // The folder is only named and not created, so loading has to fail. Setting the language back
    // before this is why the message below says ENG.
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
    // Both %1 marks are filled by the one arg call, so the path is expected twice in the message.
    EXPECT_TRUE(debugLog().contains(QStringLiteral("load failed: skills directory not found: %1 (dir=%1, locale=ENG)")
                                             .arg(data.filePath("no-skills"))));
}

TEST_F(RuntimeWiring, WithoutAChatSessionTurnsRunAndNothingIsPersisted)
{
    // The chat session object lives on in the fixture but is no longer known to the runtime, so
    // its message list shows whether anything is still copied into it.
    runtime->setChatSession(nullptr);
    chatSession->setId("detached");
    // The change set is one instance for the whole process, so it is filled by hand here. The
    // check after it makes sure that the entry was there, as the last expectation would prove
    // nothing otherwise.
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
    // Each comparison adds 1 or 0, which counts the requests on the auxiliary path. The single
    // main request then shows that routing did not use the main model.
    int auxRequests = 0;
    for (const QJsonObject &request : server.requests())
        auxRequests += request.value("path").toString() == QLatin1String("/aux/v1/chat/completions");
    EXPECT_GT(auxRequests, 0);
    EXPECT_EQ(mainRequests().size(), 1);
}

TEST_F(RuntimeWiring, AnAnswerToAWaitingQuestionGoesOnAndOnlyNewEntriesArePersisted)
{
    // These two entries stand for a reopened chat. They must appear once at the end, followed only
    // by what this turn adds.
    chatSession->appendUserMessage("What is Motor?", {});
    chatSession->appendAssistantText("Motor is an ST function block.");
    routeTo("project-explore");
    // The replies are used in order: the first round asks the user, and the second one runs after
    // the answer has come.
    ASSERT_TRUE(server.push(toolCallReply("ask-1", "ask_user", {{"question", "Which PLC?"}})));
    ASSERT_TRUE(server.push(streamedText("PLC_0 has Motor and Valve.")));
    send("List the FBs");
    ASSERT_TRUE(waitForTurnEnd());
    // The wait above ends although the turn is not finished, because a loop that waits for the
    // user does not count as busy.
    ASSERT_EQ(runtime->loop().phase(), WaitingForAskUserAnswer);
    EXPECT_TRUE(runtime->isAwaitingMoreInfo());
    EXPECT_TRUE(appended.contains("[AI/AskUser]\nWhich PLC?"));
    EXPECT_TRUE(errors.isEmpty());

    // Sent without prepareTurn, since the answer continues the turn that is already set up.
    runtime->sendUserMessage("PLC_0", {});
    EXPECT_TRUE(errors.isEmpty()) << "the answer to a waiting question is no second message";
    ASSERT_TRUE(waitForTurnEnd());
    EXPECT_TRUE(appended.contains("[Speak]\nPLC_0 has Motor and Valve."));
    const QList<QJsonObject> requests = mainRequests();
    ASSERT_EQ(requests.size(), 2);
    QStringList roles;
    for (const QJsonValue &message : chatSession->messages())
        roles << message.toObject().value("role").toString();
    // The first two roles are the old history. The other three are the assistant's tool call, the
    // tool result and the final text; "List the FBs" and "PLC_0" are not stored by the runtime.
    EXPECT_EQ(roles, (QStringList{"user", "assistant", "assistant", "tool", "assistant"}))
        << "the reopened history is not copied again; the pane stores the user's own messages";
    EXPECT_EQ(chatSession->toolTrace().size(), 1) << "the ask_user call is copied into the chat session's trace";
    EXPECT_EQ(chatSession->messages().last().toObject().value("content").toString(), "PLC_0 has Motor and Valve.");
    // The question's result, copied while it still waited, is the user's answer now, as in the agent's session.
    const QJsonObject askResult = chatSession->messages().at(3).toObject();
    EXPECT_EQ(askResult.value("tool_call_id").toString(), "ask-1");
    EXPECT_TRUE(askResult.value("content").toString().contains("PLC_0")) << askResult.value("content").toString().toStdString();
}

TEST_F(RuntimeWiring, ThePlanningModelFollowsItsEndpointAndLightRoundsStayOnTheMainOne)
{
    // The service settings are shared by the process; they are saved here and put back after the
    // loop.
    const AiServiceSettings saved = AiServiceSettings::current();
    AiServiceSettings services;
    services.platformBaseUrl = "https://platform.test";
    services.qwenBaseUrl = "https://qwen.test/compatible-mode/v1";
    AiServiceSettings::setCurrent(services);
    const QString mainUrl = server.url("/v1");
    // On the platform's endpoint the given name kestrel-aux gives way to kestrel-plan, and on the
    // qwen endpoint an empty name becomes qwen-turbo; light rounds keep kestrel-code in both. On
    // the main endpoint the trimmed name serves both purposes, and without a name the chat model
    // does.
    const struct {
        QString auxUrl;
        QString auxModel;
        QString resolved;
        QString light;
    } cases[] = {
        {"https://platform.test/v1", "kestrel-aux", "kestrel-plan", "kestrel-code"},
        {"https://qwen.test/compatible-mode/v1", "", "qwen-turbo", "kestrel-code"},
        {mainUrl, " kestrel-aux ", "kestrel-aux", "kestrel-aux"},
        {mainUrl, "", "kestrel-code", "kestrel-code"},
    };
    runtime->setAuxLlmClient(&auxClient);
    for (const auto &c : cases) {
        // The address has to be set before setModels, which works out the planning model from it.
        auxClient.setBaseUrl(c.auxUrl);
        runtime->setModels("kestrel-code", c.auxModel);
        EXPECT_EQ(runtime->auxModel(), c.resolved) << c.auxUrl.toStdString();
        EXPECT_EQ(runtime->loop().settings().auxModelId, c.resolved);
        EXPECT_EQ(runtime->loop().settings().lightModelId, c.light) << c.auxUrl.toStdString();
    }
    AiServiceSettings::setCurrent(saved);

    // This runtime has no client, so neither the main nor the auxiliary address can decide the
    // model, and light rounds take the planning model too.
    AgentV2Runtime unwired;
    unwired.setModels("kestrel-code", QString());
    EXPECT_EQ(unwired.auxModel(), "kestrel-plan") << "no endpoint at all";
    EXPECT_EQ(unwired.loop().settings().lightModelId, "kestrel-plan");
}

TEST_F(RuntimeWiring, RoundsCarryTheChatModelsSamplingUnlessUnset)
{
    routeTo("project-explore");  // a light skill: its rounds take the light model
    runtime->setModels("kestrel-code", "kestrel-aux");
    runtime->setSamplingParams(0.7, 0.35);
    ASSERT_TRUE(server.push(streamedText("Motor and Valve.")));
    send("List the FBs of PLC_0");
    ASSERT_TRUE(waitForTurnEnd());
    // Negative values mean unset. The second request is then expected to carry 0.2 and 0.9 instead
    // of 0.7 and 0.35.
    runtime->setSamplingParams(-1, -1);
    ASSERT_TRUE(server.push(streamedText("Motor and Valve.")));
    send("List the FBs of PLC_0 again");
    ASSERT_TRUE(waitForTurnEnd());

    const QList<QJsonObject> requests = mainRequests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_DOUBLE_EQ(requests.at(0).value("temperature").toDouble(), 0.7);
    EXPECT_DOUBLE_EQ(requests.at(0).value("top_p").toDouble(), 0.35);
    EXPECT_EQ(requests.at(0).value("seed").toInt(), 42);
    EXPECT_DOUBLE_EQ(requests.at(1).value("temperature").toDouble(), 0.2) << "unset values leave the tier's";
    EXPECT_DOUBLE_EQ(requests.at(1).value("top_p").toDouble(), 0.9);
    for (const QJsonObject &request : requests)
        EXPECT_EQ(request.value("model").toString(), "kestrel-code")
            << "the planning model lives on another endpoint than the light round";
}

TEST_F(RuntimeWiring, AMessageDuringAPlanConfirmationIsTheAnswerAndEachMessageBringsItsMetadata)
{
    // One routed reply names two skills and a manifest with two tasks, which is enough for the
    // runtime to show a plan and wait for its confirmation.
    useAuxModel(R"({"distilled_request":"Configure the hardware, then FB_A and FB_B","skills":["hardware-config","st-edit"],
                    "confidence":0.9,"manifest":{"tasks":[{"id":"task1","task_fb":"FB_A","comment":"fills the tank"},
                    {"id":"task2","task_fb":"FB_B","comment":"drains the tank"}],"main_calls":["FB_A","FB_B"]}})");
    ToolContext *tools = executor.toolContext();
    // Leftover data of an earlier turn. The request has no attached_files of its own, so comparing
    // the whole object shows that the scratch is replaced and not merged.
    tools->scratch = QJsonObject{{"attached_files", QJsonArray{QJsonObject{{"path", "/old/plant.pdf"}}}}};
    const QJsonObject request{{"user_plain", "Configure the hardware, then write FB_A and FB_B"},
                              {"ide_context", QJsonObject{{"active_frame", "PLC_0/FB/Motor"}}}};
    send("Configure the hardware, then write FB_A to fill and FB_B to drain the tank", AgentMode, request);
    EXPECT_EQ(tools->scratch, request) << "the previous turn's attachments are gone";
    QElapsedTimer timer;
    timer.start();
    // Waits for the confirmation and not for the end of the turn. If the time runs out, the phase
    // check after the loop fails and ends the test.
    while (!runtime->isAwaitingPlanConfirmation() && timer.elapsed() < 20000)
        QTest::qWait(20);
    ASSERT_EQ(runtime->loop().phase(), WaitingForPlanConfirmation);
    EXPECT_TRUE(mainRequests().isEmpty()) << "the plan card waits before any round";

    const QJsonObject answer{{"plan_ui_action", "cancel"}};
    // The message goes straight to the waiting plan. It raises no busy error, and its context
    // replaces that of the first message in the scratch.
    runtime->sendUserMessage("cancel", answer);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(tools->scratch, answer);
    ASSERT_TRUE(waitForTurnEnd());
    EXPECT_TRUE(appended.contains("[Speak]\nPlan cancelled; no project changes were made."));
    EXPECT_EQ(runtime->loop().phase(), Idle);
    EXPECT_FALSE(chatSession->isBusy());
    // Still no main request: planning used the auxiliary model, and cancelling needs no model at
    // all.
    EXPECT_TRUE(mainRequests().isEmpty());
}

TEST_F(RuntimeWiring, WithOnlyAMainClientRoutingAsksNoModel)
{
    // The words of the shipped skills route the request: the one request is the turn's round.
    ASSERT_TRUE(server.push(streamedText("Motor and Valve.")));
    send("List the FBs of PLC_0");
    ASSERT_TRUE(waitForTurnEnd());
    EXPECT_EQ(runtime->loop().phase(), Idle);
    const QList<QJsonObject> requests = mainRequests();
    // The auxiliary client was never set here, so a routing request could only have gone to the
    // main path and would be counted.
    ASSERT_EQ(requests.size(), 1) << "neither routing nor the situation went to the main model";
    EXPECT_FALSE(requests.first().value("tools").toArray().isEmpty());
    EXPECT_TRUE(appended.contains("[Speak]\nMotor and Valve."));

    // A request that no skill's words name asks the user, still without the model.
    send("history of PLC_0");
    ASSERT_TRUE(waitForTurnEnd());
    EXPECT_EQ(runtime->loop().phase(), WaitingForIntentAnswer) << "the rules find no skill and ask the user";
    // No reply was queued for the second message, and the total stays at the one request of the
    // first turn.
    EXPECT_EQ(mainRequests().size(), 1);
}
