/*
 * Checks the chat facade against a scripted HTTP server, from static helpers such as titles and
 * prompts up to whole turns. The fixture class builds the facade on a session that already has its
 * id and file, and hands it the fixture's project, so tools run on real blocks. A turn test queues
 * the main model's replies in the order the rounds will ask for them and gives the auxiliary model
 * one fixed answer under its own path. It then sends a message and spins the event loop until the
 * turn stops. Results are read from what left the facade: requests the server recorded, signals,
 * stored files and telemetry.
 */
#include "RuntimeFixture.h"

#include <agent/log/AiAgentLog.h>
#include <agent/runtime/AgentChart.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/util/PromptBodies.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <agent/session/SessionJournal.h>

using namespace AgentV2;

// The title comes from the first line with text, less its surrounding quotes and closing stops. In
// the first case "List the function blocks" is exactly 24 characters long (4+1+3+1+8+1+6), so the
// cut falls on a word end. Where nothing usable is left, as with blanks, a bare pair of quotes or
// a code fence, the title is empty.
TEST(AgentChartTitle, FirstLineWithoutQuotesAndStopsCutTo24Characters)
{
    const struct {
        QString text;
        QString title;
    } cases[] = {
        {QStringLiteral("\u201CList the function blocks of PLC_0 please\u3002\u201D"), "List the function blocks"},
        {QStringLiteral("\u201CAdd a motor FB\u3002\u201D"), "Add a motor FB"},
        {"```st\nFUNCTION_BLOCK Motor\n```", QString()},
        {"Start the pump!!!", "Start the pump"},
        {"  Rename Valve\nand update the callers", "Rename Valve"},
        {"\u300CMain\u300D", "Main"},
        {"Start Main?;", "Start Main"},
        {"   ", QString()},
        {"\"\"", QString()},
    };
    // The input is printed on failure because the cases share one line and could not be told apart
    // otherwise.
    for (const auto &c : cases)
        EXPECT_EQ(AgentChart::titleFromText(c.text), c.title) << c.text.toStdString();
}

// Mode 0 gets the read-only prompt and mode 1 the agent's. An unlisted number such as 5 falls back
// to the agent prompt, while mode 2 has an empty one. The last check keeps the first two from
// passing with the same text.
TEST(AgentChartModes, CaptionsAndPromptsOfTheThreeModes)
{
    EXPECT_EQ(AgentChart::chatModeCaption(), "Chat (read-only)");
    EXPECT_EQ(AgentChart::agentModeCaption(), "Assistant (can modify project)");
    EXPECT_TRUE(AgentChart::toolTestModeHint().startsWith("Invoke Facade tools directly without the LLM."));
    EXPECT_EQ(AgentChart::systemPromptForMode(0), PromptBodies::readOnlyPrompt());
    EXPECT_EQ(AgentChart::systemPromptForMode(1), PromptBodies::agentCorePrompt());
    EXPECT_EQ(AgentChart::systemPromptForMode(5), PromptBodies::agentCorePrompt());
    EXPECT_TRUE(AgentChart::systemPromptForMode(2).isEmpty());
    EXPECT_NE(AgentChart::systemPromptForMode(0), AgentChart::systemPromptForMode(1));
}

// Covers both kinds of ownership: a facade built without a session creates one as its own child,
// and a facade given a session that has a parent leaves that parent in place.
TEST(AgentChartSetUp, WithoutSessionItOwnsOneAndBindsNoConversation)
{
    AgentChart chart;
    ASSERT_NE(chart.session(), nullptr);
    EXPECT_EQ(chart.session()->parent(), &chart);
    // The model name is there before any endpoint has been configured.
    EXPECT_EQ(chart.session()->model(), "kestrel-code");
    EXPECT_TRUE(chart.session()->id().isEmpty());
    EXPECT_EQ(chart.auxClient()->channel(), "AuxLLM");
    EXPECT_FALSE(chart.auxClient()->streamEnabled());
    EXPECT_FALSE(chart.isBusy());
    EXPECT_FALSE(chart.isAwaitingPlanConfirmation());

    // The owner outlives the inner block, so the session can be checked after the facade is gone.
    QObject owner;
    auto *session = new ::AgentSession(&owner);
    {
        AgentChart given(session);
        EXPECT_EQ(given.session(), session);
        EXPECT_EQ(session->parent(), &owner) << "a session handed in keeps its parent";
    }
    // Still one child after the facade's end. Had the facade deleted the session or taken it over,
    // the owner would have none left.
    EXPECT_EQ(owner.children().size(), 1);
}

// Runs the facade on the fixture's session and server. The session is held by the fixture's smart
// pointer but, having no parent, also becomes the facade's child, which decides the order in
// TearDown.
class AgentChartRoad : public RuntimeFixture
{
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        runtime.reset();  // the facade brings its own
        // Id and file are set before the facade is built. The tests later find this id as the
        // conversation id of both clients, in the backup signal and in the telemetry.
        chatSession->setId("chat-e2e");
        chatSession->setStorageFile(data.filePath("sessions/chat-e2e.json"));
        chatSession->setAutoSave(true);
        chart = std::make_unique<AgentChart>(chatSession.get());
        // Without the project the Glob calls of the turn tests would have no blocks to list.
        chart->toolExecutor()->toolContext()->setProjectMag(project.get());
    }
    void TearDown() override
    {
        // The facade goes first and takes the session with it. The release after it drops the
        // dangling pointer without deleting; otherwise the smart pointer would delete the session
        // a second time.
        chart.reset();
        (void)chatSession.release();  // a session without parent became the facade's child and died with it
        RuntimeFixture::TearDown();
    }
    // Spins the event loop in 20 ms steps, since replies arrive through it. The result is the
    // state at the end and not the timer, so a turn that finishes in the last step still counts.
    // Call it after a message was sent: a facade that has not started is idle at once.
    bool waitUntilIdle(int timeoutMs = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (chart->isBusy() && timer.elapsed() < timeoutMs)
            QTest::qWait(20);
        return !chart->isBusy();
    }
    // Parsed bodies of the requests to exactly this path, in the order they were recorded. The
    // path tells the two models apart, as both are served by one server.
    QList<QJsonObject> bodiesOf(const QString &path)
    {
        QList<QJsonObject> out;
        for (const QJsonObject &request : server.requests())
            if (request.value("path").toString() == path)
                out.append(QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object());
        return out;
    }

    std::unique_ptr<AgentChart> chart;
};

TEST_F(AgentChartRoad, EndpointsAndKeys)
{
    // The key a client sends, read from the request that reached the server; empty when none was sent.
    const auto keySentBy = [this](LLMClient *client) {
        // A reply alone does not prove a request: without the count, a client that failed before
        // sending would be credited with the header of the request before it.
        const int before = server.requests().size();
        QSignalSpy replied(client, &LLMClient::replyReceived);
        client->sendRequest({QJsonObject{{"role", "user"}, {"content", "hi"}}}, "m", {}, QString(), std::nullopt,
                            QString(), false);
        if (!replied.wait(5000) || server.requests().size() == before)
            return QString();
        return server.requests().last().value("headers").toObject().value("authorization").toString();
    };
    ASSERT_TRUE(server.route("/v1/chat/completions", completionReply("ok")));
    ASSERT_TRUE(server.route("/aux/v1/chat/completions", completionReply("ok")));
    const QString mainUrl = server.url("/v1");
    chart->configureEndpoints(mainUrl, "main-key", "kestrel-code", "kestrel-aux", 0.7, 0.8);
    // With no auxiliary address given, the auxiliary client shares the main model's address and
    // key.
    EXPECT_EQ(chart->auxClient()->baseUrl(), mainUrl);
    EXPECT_EQ(keySentBy(chart->auxClient()), "Bearer main-key");
    EXPECT_FALSE(chart->auxClient()->streamEnabled());
    const LlmRequestOptions options = chart->auxClient()->requestOptions();
    // The auxiliary client keeps its own fixed sampling; the 0.7 and 0.8 passed above are for the
    // main model.
    EXPECT_DOUBLE_EQ(options.temperature, 0.2);
    EXPECT_DOUBLE_EQ(options.topP, 0.9);
    EXPECT_EQ(options.seed, 42);
    EXPECT_FALSE(options.enableThinking);

    // Same address, new key: both clients have to pick it up, although nothing else changed.
    chart->configureEndpoints(mainUrl, "other-key", "kestrel-code", "kestrel-aux", 0.7, 0.8);
    EXPECT_EQ(keySentBy(chart->mainClient()), "Bearer other-key");
    EXPECT_EQ(keySentBy(chart->auxClient()), "Bearer other-key");

    // The same server under the name localhost counts as another host. The path differs too, so
    // these requests meet the auxiliary route. The blanks around address and key must be trimmed,
    // or neither comparison below would hold.
    const QString otherHost = QStringLiteral("http://localhost:%1/aux/v1").arg(server.port());
    chart->configureEndpoints(mainUrl, "main-key", "kestrel-code", "kestrel-aux", 0.7, 0.8, " " + otherHost + " ",
                              " aux-key ");
    EXPECT_EQ(chart->auxClient()->baseUrl(), otherHost);
    EXPECT_EQ(keySentBy(chart->auxClient()), "Bearer aux-key");
    // Another host with an empty key: the request goes out without an authorization header and
    // does not fall back to the main key.
    chart->configureEndpoints(mainUrl, "main-key", "kestrel-code", "kestrel-aux", 0.7, 0.8, otherHost, QString());
    EXPECT_TRUE(keySentBy(chart->auxClient()).isEmpty()) << "the main key never goes to another host";
    EXPECT_EQ(chart->runtime()->mainModel(), "kestrel-code");
    EXPECT_EQ(chart->runtime()->auxModel(), "kestrel-aux");
    EXPECT_DOUBLE_EQ(chart->runtime()->loop().settings().temperature, 0.7) << "the main model's sampling reaches the rounds";
    EXPECT_DOUBLE_EQ(chart->runtime()->loop().settings().topP, 0.8);

    // The key of a model without an address is for no server, least of all the previous one.
    chart->configureEndpoints(QString(), "k", QString(), QString(), -1, -1);
    EXPECT_TRUE(chart->mainClient()->baseUrl().isEmpty());
    const int sentBefore = server.requests().size();
    // Here the signal is counted and not waited for. The refusal is emitted inside sendRequest,
    // and wait() would look for a later one.
    QSignalSpy refused(chart->mainClient(), &LLMClient::replyReceived);
    chart->mainClient()->sendRequest({QJsonObject{{"role", "user"}, {"content", "hi"}}}, "m", {}, QString(),
                                     std::nullopt, QString(), false);
    ASSERT_EQ(refused.count(), 1) << "refused at once";
    EXPECT_FALSE(refused.last().at(1).toBool());
    EXPECT_EQ(server.requests().size(), sentBefore);
    // The empty model name in the last configuration did not blank the session's model.
    EXPECT_EQ(chatSession->model(), "kestrel-code");
}

TEST_F(AgentChartRoad, SetConversationLogRootTrimsAndMovesTheLog)
{
    chart->setConversationLogRoot("  " + data.filePath("user-sessions") + "  ");
    EXPECT_EQ(chart->conversationLogRoot(), data.filePath("user-sessions"));
    // Only the root was set here. The conversation id that both clients carry is the session's,
    // from SetUp.
    EXPECT_EQ(chart->mainClient()->conversationId(), "chat-e2e");
    EXPECT_EQ(chart->auxClient()->conversationId(), "chat-e2e");
}

// Follows one agent turn through routing, a tool call and the spoken answer. The main model is
// asked twice: the first reply calls Glob, the second request carries its result and gets the
// text.
TEST_F(AgentChartRoad, OneTurnEndToEnd)
{
    // The auxiliary route returns this same JSON to every request, so the situation request and
    // the routing request both receive it.
    const QString distilled = QStringLiteral(
        "{\"distilled_request\":\"List the FBs of PLC_0\",\"skills\":[\"project-explore\"],\"confidence\":0.9}");
    ASSERT_TRUE(server.route("/aux/v1/chat/completions", completionReply(distilled)));
    ASSERT_TRUE(server.push(toolCallReply("g1", "Glob", {{"pattern", "PLC_0/FB/*"}})));
    // The usage comes in an event of its own with no choices. Its 1200 and 30 tokens add up to the
    // 1230 looked for in the usage file below.
    const QJsonObject usage{{"choices", QJsonArray()}, {"usage", QJsonObject{{"prompt_tokens", 1200}, {"completion_tokens", 30}}}};
    ASSERT_TRUE(server.push({{"chunks", QJsonArray{sseEvent(sseDelta({{"content", "PLC_0 has the FBs Motor and Valve."}})),
                                                   sseEvent(usage), "data: [DONE]\n\n"}}}));

    settings.setDataDir(data.filePath("user-data"));
    chart->setConversationLogRoot(data.filePath("conversations"));
    chart->configureEndpoints(server.url("/v1"), "k", "kestrel-code", "kestrel-aux", -1, -1, server.url("/aux/v1"), "ak");
    chart->applySettings(&settings, AgentMode);
    chart->setStreaming(true);
    // The spies must exist before the message is sent, since the busy signal is already expected
    // when sendUserMessage returns.
    QSignalSpy busy(chart.get(), &AgentChart::busyChanged);
    QSignalSpy deltas(chart.get(), &AgentChart::assistantStreamDelta);
    QSignalSpy appendedTexts(chart.get(), &AgentChart::assistantAppended);
    QSignalSpy titles(chart.get(), &AgentChart::autoSessionTitleReady);
    QSignalSpy backups(chart.get(), &AgentChart::turnBackupFinished);
    // The blanks around the backup id are trimmed: the signal below reports b1.
    chart->setTurnBackup(" b1 ", data.filePath("b1.zip"), "md5");
    // The user's message is in the session before the turn starts; the turn's token usage is read
    // back from that same message at the end.
    chatSession->appendUserMessage("List the FBs of PLC_0", {});
    chart->sendUserMessage("List the FBs of PLC_0", {{"user_plain", "List the FBs of PLC_0"}, {"target_plc", "PLC_0"}});
    ASSERT_FALSE(busy.isEmpty());
    EXPECT_TRUE(busy.first().first().toBool());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(busy.last().first().toBool());
    // Called twice on purpose: the first call hands the record on and uses it up, the second must
    // stay silent.
    chart->finishTurnBackup();
    chart->finishTurnBackup();
    ASSERT_EQ(backups.size(), 1) << "the backup record is handed on once";
    EXPECT_EQ(backups.first().at(1).toString(), "chat-e2e");
    EXPECT_EQ(backups.first().at(2).toString(), "b1");

    const QList<QJsonObject> aux = bodiesOf("/aux/v1/chat/completions");
    ASSERT_GE(aux.size(), 2) << "the situation and the routing request";
    for (const QJsonObject &body : aux) {
        EXPECT_DOUBLE_EQ(body.value("temperature").toDouble(), 0.2);
        EXPECT_DOUBLE_EQ(body.value("top_p").toDouble(), 0.9);
        EXPECT_EQ(body.value("seed").toInt(), 42);
        EXPECT_FALSE(body.value("stream").toBool());
    }
    const QList<QJsonObject> rounds = bodiesOf("/v1/chat/completions");
    // One round for the tool call and one for the answer. A third would mean the loop went on
    // after plain text.
    ASSERT_EQ(rounds.size(), 2);
    const QJsonArray tools = rounds.first().value("tools").toArray();
    EXPECT_EQ(tools.size(), 6) << "a read-only route offers its skill's tools";
    EXPECT_FALSE(QJsonDocument(tools).toJson().contains("for_agent"));
    const QString system = rounds.first().value("messages").toArray().first().toObject().value("content").toString();
    EXPECT_TRUE(system.contains("[Matched skills this turn]")) << system.left(400).toStdString();
    EXPECT_TRUE(system.startsWith(PromptBodies::agentCorePrompt().trimmed().left(200)));
    // The target named in the message's context, not one parsed from the text, ends up in this
    // block of the system prompt.
    EXPECT_TRUE(system.contains("[This turn targets — IDE gate + user edit path, authoritative]\n- PLC: PLC_0"));
    // The tool result is taken from the second request because that is where the model sees it.
    QString globResult;
    for (const QJsonValue &message : rounds.at(1).value("messages").toArray())
        if (message.toObject().value("role").toString() == "tool")
            globResult = message.toObject().value("content").toString();
    EXPECT_TRUE(globResult.contains("PLC_0/FB/Motor")) << globResult.toStdString();

    EXPECT_FALSE(deltas.isEmpty());
    // Other texts may be appended during the turn, so it is enough that one of them is the answer.
    bool spoke = false;
    for (const QList<QVariant> &args : appendedTexts)
        spoke = spoke || args.first().toString() == "[Speak]\nPLC_0 has the FBs Motor and Valve.";
    EXPECT_TRUE(spoke);
    ASSERT_FALSE(titles.isEmpty());
    // The request has 21 characters, under the limit of 24, so the title is the whole text.
    EXPECT_EQ(titles.first().first().toString(), "List the FBs of PLC_0");

    // Saving may still be under way when the turn is idle; reading the file earlier could find an
    // older state.
    chatSession->waitForAutoSave();
    // The chat as a reader finds it: the file and the steps its journal adds.
    QJsonObject storedChat;
    ASSERT_TRUE(SessionJournal::read(chatSession->storageFile(), &storedChat, nullptr));
    const QJsonArray stored = storedChat.value("messages").toArray();
    ASSERT_GE(stored.size(), 2);
    EXPECT_EQ(stored.first().toObject().value("role").toString(), "user");
    EXPECT_EQ(stored.last().toObject().value("content").toString(), "PLC_0 has the FBs Motor and Valve.");
    // A lower bound and not an exact number, so tokens counted from other requests of the turn do
    // not break the check.
    EXPECT_GE(chatSession->lastUserMessage().value("turn_usage").toObject().value("prompt_tokens").toInt(), 1200);
    QFile usageFile(data.filePath("user-data/ai_token_usage.json"));
    ASSERT_TRUE(usageFile.open(QIODevice::ReadOnly)) << "the token usage of the turn is stored";
    EXPECT_TRUE(usageFile.readAll().contains("1230"));

    // The log is shut down before its file is read, so that no entry is still on its way to the
    // disk.
    AiAgentLog::shutdown();
    QFile conversation(data.filePath("conversations/chat-e2e/ai_agent_conversation.log"));
    ASSERT_TRUE(conversation.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(conversation.readAll());
    EXPECT_TRUE(logged.contains("user_turn")) << logged.left(600).toStdString();
    EXPECT_TRUE(logged.contains("List the FBs of PLC_0"));

    const QList<QJsonObject> routes = telemetry("skill_route");
    ASSERT_EQ(routes.size(), 1);
    EXPECT_EQ(routes.first().value("mode").toInt(), 1);
    EXPECT_TRUE(routes.first().value("extract_ok").toBool());
    EXPECT_EQ(routes.first().value("distilled_request").toString(), "List the FBs of PLC_0");
    EXPECT_TRUE(routes.first().value("matched_skill_ids").isArray());
    const QList<QJsonObject> ends = telemetry("end");
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends.first().value("engine").toString(), "v2");
    EXPECT_EQ(ends.first().value("session_id").toString(), "chat-e2e");
    EXPECT_EQ(ends.first().value("model").toString(), "kestrel-code");
    EXPECT_EQ(ends.first().value("aux_model").toString(), "kestrel-aux");
    // The single Glob call. Failed or repeated calls would show up here as another number.
    EXPECT_EQ(ends.first().value("tool_calls").toInt(), 1);
}

// Some servers give every tool call of a chat the same id: a turn still writes the session file as often as the
// first turn did, however long the chat, and each copied tool result stays with its own message.
TEST_F(AgentChartRoad, RepeatedToolCallIdsCostEveryTurnAlike)
{
    ASSERT_TRUE(server.route("/aux/v1/chat/completions",
                             completionReply("{\"distilled_request\":\"List the FBs\",\"skills\":[\"project-explore\"],"
                                             "\"confidence\":0.9}")));
    chart->configureEndpoints(server.url("/v1"), "k", "kestrel-code", "kestrel-aux", -1, -1, server.url("/aux/v1"), "ak");
    chart->applySettings(&settings, AgentMode);
    // Counts the saves, which is the cost this test measures. A turn that touched the results of
    // earlier turns again would save more often as the chat grows.
    QSignalSpy saved(chatSession.get(), &::AgentSession::autoSaved);
    QList<int> savesOfTurn;
    constexpr int turns = 12;
    // Each turn uses up three replies: two Glob calls with the same id and a closing text. All 24
    // calls of the 12 turns are therefore named call_1.
    for (int turn = 1; turn <= turns; ++turn) {
        ASSERT_TRUE(server.push(toolCallReply("call_1", "Glob", {{"pattern", "PLC_0/FB/*"}})));
        ASSERT_TRUE(server.push(toolCallReply("call_1", "Glob", {{"pattern", "PLC_0/*"}})));
        ASSERT_TRUE(server.push(streamedText(QStringLiteral("Turn %1 done.").arg(turn))));
        const int before = saved.count();
        chatSession->appendUserMessage(QStringLiteral("List the FBs, turn %1").arg(turn), {});
        chart->sendUserMessage(QStringLiteral("List the FBs, turn %1").arg(turn), {});
        ASSERT_TRUE(waitUntilIdle()) << "turn " << turn;
        chatSession->waitForAutoSave();
        // Delivers signals still in the queue, so that a save is counted for the turn that caused
        // it and not for the next.
        QCoreApplication::processEvents();
        savesOfTurn.append(saved.count() - before);
    }
    // Turn 12 has eleven turns of history behind it and turn 1 none, so any cost that grows with
    // the chat shows in this comparison.
    EXPECT_LE(savesOfTurn.last(), savesOfTurn.first()) << "saves a turn: " << ::testing::PrintToString(savesOfTurn);

    QStringList results;
    for (const QJsonValue &message : chatSession->messages())
        if (message.toObject().value("role").toString() == "tool")
            results.append(message.toObject().value("content").toString());
    ASSERT_EQ(results.size(), 2 * turns);
    for (int i = 0; i < results.size(); i += 2) {
        EXPECT_TRUE(results.at(i).contains("PLC_0/FB/Motor")) << results.at(i).toStdString();
        EXPECT_NE(results.at(i), results.at(i + 1)) << "each call keeps its own result";
    }
}

TEST_F(AgentChartRoad, AwaitingPlanConfirmationExactlyInPhaseEight)
{
    // Two skills and a manifest with two tasks make the turn stop at a plan. No reply is queued
    // for the main model, as the plan is reached on the auxiliary answer.
    ASSERT_TRUE(server.route("/aux/v1/chat/completions", completionReply(R"({"distilled_request":"Configure the hardware, then FB_A and FB_B",
        "skills":["hardware-config","st-edit"],"confidence":0.9,"manifest":{"tasks":[{"id":"task1","task_fb":"FB_A","comment":"fills"},
        {"id":"task2","task_fb":"FB_B","comment":"drains"}],"main_calls":["FB_A","FB_B"]}})")));
    chart->configureEndpoints(server.url("/v1"), "k", "kestrel-code", "kestrel-aux", -1, -1, server.url("/aux/v1"), "ak");
    chart->applySettings(&settings, AgentMode);
    QList<int> phases;
    // Compares flag and phase at every phase change, so the facade may not lag behind the loop
    // even while a listener is being told.
    QObject::connect(chart.get(), &AgentChart::agentPhaseChanged, [this, &phases] {
        phases << chart->runtime()->loop().phase();
        EXPECT_EQ(chart->isAwaitingPlanConfirmation(), chart->runtime()->loop().phase() == WaitingForPlanConfirmation);
    });
    chart->sendUserMessage("Configure the hardware, then write FB_A to fill and FB_B to drain the tank", {});
    QElapsedTimer timer;
    timer.start();
    // Waits for the plan itself. Idleness would not do, since a turn that ended without a plan is
    // idle too, and a waiting one is not busy either.
    while (!chart->isAwaitingPlanConfirmation() && timer.elapsed() < 20000)
        QTest::qWait(20);
    ASSERT_TRUE(chart->isAwaitingPlanConfirmation());
    EXPECT_FALSE(chart->isBusy());

    chart->sendUserMessage("cancel", {{"plan_ui_action", "cancel"}});
    // Checked without spinning the event loop: the cancel takes effect before sendUserMessage
    // returns.
    EXPECT_FALSE(chart->isAwaitingPlanConfirmation());
    EXPECT_TRUE(phases.contains(WaitingForPlanConfirmation));
    EXPECT_TRUE(phases.contains(Preparing)) << "the busy phases were seen too";
}
