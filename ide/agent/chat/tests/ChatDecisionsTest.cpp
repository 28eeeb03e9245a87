// Decisions taken on the cards of a turn, end to end: the real agent loop on
// a scripted chat-completions server asks for the target PLC and how it should
// run; the user's clicks go back as structured user turns, and "Start
// simulation" starts the real QuorvantisSIM through the IDE's simulation start.
#include <agent/chat/AiChatDialog.h>
#include <agent/chat/ChartIdeContext.h>
#include <agent/chat/ChartSessionChat.h>
#include <agent/chat/ChartSessionPane.h>
#include <agent/context/IdeContext.h>
#include <agent/chat/PlanCardWidget.h>
#include <agent/chat/PlcTargetPickWidget.h>
#include <agent/chat/RuntimeConnectPickWidget.h>
#include <agent/llm/AiAgentLog.h>
#include <agent/llm/AiServiceSettings.h>
#include <agent/llm/tests/ScriptedHttpServer.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/settings/AiAgentSettings.h>
#include <agent/settings/ChartUserRegistry.h>
#include <agent/tools/ToolContext.h>
#include <app/main/IdeStartup.h>
#include <app/main/tests/IdeFixture.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/tests/ModalAnswerer.h>
#include <project/PLC_Project.h>
#include <project/tests/OnlineTestSupport.h>

#include <PrintQt.h>
#include <TestScreenshots.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject toolCallReply(const QString &name, const QJsonObject &arguments)
{
    const QJsonObject call{{"index", 0},
                           {"id", "call-" + name},
                           {"type", "function"},
                           {"function", QJsonObject{{"name", name}, {"arguments", compact(arguments)}}}};
    return {{"chunks", QJsonArray{sseEvent(sseDelta({{"tool_calls", QJsonArray{call}}})), "data: [DONE]\n\n"}}};
}

QPushButton *buttonWithText(QWidget *card, const QString &text)
{
    for (QPushButton *button : card->findChildren<QPushButton *>()) {
        if (button->text() == text || button->text().startsWith(text + ' '))
            return button;
    }
    return nullptr;
}

// The last user message of the session with its extras.
QJsonObject lastUserMessage(AgentSession *session)
{
    const QJsonArray &messages = session->messages();
    for (int i = messages.size() - 1; i >= 0; --i) {
        if (messages.at(i).toObject().value("role").toString() == "user")
            return messages.at(i).toObject();
    }
    return {};
}

} // namespace

class ChatDecisions : public IdeFixture
{
protected:
    void SetUp() override
    {
        IdeFixture::SetUp();
        ASSERT_TRUE(server.isRunning());
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", box.filePath("data").toUtf8());
        (void)Global::instance()->params.setValue(QStringLiteral("AI_CHART_FOLDER"), box.filePath("data/ai"));
        AiAgentLog::shutdown();
        savedService = AiServiceSettings::current();
        AiServiceSettings service;
        service.platformBaseUrl = server.url("/platform");
        service.platformHost = QStringLiteral("127.0.0.1:%1/platform").arg(server.port());
        AiServiceSettings::setCurrent(service);
        ChartUserRegistry::saveLogin("decision-user", "sk-decisions-account", QString(), 7);
        ChartUserRegistry registry;
        ASSERT_TRUE(registry.restoreSavedLogin());
        registry.reloadAiSettings();
        AiAgentSettings *settings = registry.aiSettings();
        AiModelConfig own;
        own.id = "decision-model";
        own.name = "Decision model";
        own.baseUrl = server.url("/v1");
        own.modelId = "kestrel-code";
        ASSERT_TRUE(own.setApiKey("model-key-of-the-decisions"));
        QList<AiModelConfig> models = settings->models();
        models.append(own);
        ASSERT_TRUE(settings->applyAll("decision-model", models, QString(), settings->skills(), false));
        ChartIdeContext::setBuilder([](QWidget *window) { return buildIdeContext(qobject_cast<MainWindow *>(window)); });
        installAgentProjectFinder();
    }
    void TearDown() override
    {
        ChartIdeContext::setBuilder({});
        ToolContext::setProjectFinder({});
        AiAgentLog::shutdown();
        AiAgentLog::setConversationLogRoot(QString());
        AiServiceSettings::setCurrent(savedService);
        qputenv("XDG_DATA_HOME", savedDataHome);
        IdeFixture::TearDown();
    }
    template <typename Predicate>
    static bool waitFor(Predicate predicate, int timeoutMs = 15000)
    {
        return waitUntil(predicate, timeoutMs);
    }

    // The shown window with a new project of these PLCs, saved, and the chat window of the AI action.
    AiChatDialog *openChatOnProject(MainWindow &window, const QStringList &plcs)
    {
        installBuildParts();
        window.resize(1280, 800);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QString projectFolder = box.filePath("decisions") + QLatin1Char('/');
        if (!QDir().mkpath(projectFolder) || !window.createProject(projectFolder))
            return nullptr;
        for (const QString &plc : plcs)
            addDeviceOfModel(window, "QV110", plc);
        EXPECT_EQ(window.project()->plcNames(), plcs);
        EXPECT_TRUE(window.project()->saveProject());
        QAction *action = window.findChild<QAction *>("actionAITool");
        if (!action)
            return nullptr;
        action->trigger();
        auto *dialog = window.findChild<AiChatDialog *>();
        EXPECT_TRUE(dialog && QTest::qWaitForWindowExposed(dialog));
        return dialog;
    }

    ScriptedHttpServer server;
    QByteArray savedDataHome;
    AiServiceSettings savedService;
};

TEST_F(ChatDecisions, TargetPickAndSimulationStartGoBackAsStructuredTurns)
{
    IdeSimulator simulator;
    if (!simulator.simulator.installed)
        GTEST_SKIP() << "QuorvantisSIM is not built";
    MainWindow window;
    AiChatDialog *dialog = openChatOnProject(window, {"PLC_0", "PLC_1"});
    ASSERT_TRUE(dialog);
    PLC_Project *plc1 = window.project()->findPlc("PLC_1");
    ChartSessionPane *pane = dialog->findChild<ChartSessionPane *>();
    ASSERT_TRUE(pane);
    ASSERT_TRUE(waitFor([&] { return !pane->historyLoading; }));

    // The situation verdict sends the request to the target gate.
    ASSERT_TRUE(server.push(completionReply(compact({{"dispatch", "ui_gate"}, {"create_kind", "plc"}, {"gate_mode", "pick"}}))));
    auto *composer = pane->findChild<QPlainTextEdit *>("ChartSessionComposer");
    ASSERT_TRUE(composer);
    composer->setFocus();
    QTest::keyClicks(composer, "Check the counter of PLC_1");
    QTest::keyClick(composer, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return pane->findChild<PlcTargetPickWidget *>("PlcTargetPickWidget") != nullptr; }));
    auto *target = pane->findChild<PlcTargetPickWidget *>("PlcTargetPickWidget");
    QPushButton *plc0Button = buttonWithText(target, "PLC_0");
    QPushButton *plc1Button = buttonWithText(target, "PLC_1");
    QStringList texts;
    for (QPushButton *button : target->findChildren<QPushButton *>())
        texts << button->text();
    ASSERT_TRUE(plc0Button && plc1Button) << texts.join('|').toStdString();
    QTest::qWait(150);
    QuorvantisTest::keepScreenshot(dialog->grab().toImage(), "ai-chat/decision-target-card.png");
    bool amberNote = false;
    for (QLabel *label : target->findChildren<QLabel *>())
        amberNote = amberNote || label->text().contains("(mentioned — please confirm)");
    EXPECT_TRUE(amberNote || plc1Button->text().contains("mentioned"));

    // PLC_1: the loop settles the request again and the model asks how the PLC should run.
    ASSERT_TRUE(server.push(completionReply(compact({{"dispatch", "intent_route"}, {"brief", "counter of PLC_1"}}))));
    ASSERT_TRUE(server.push(completionReply(
        compact({{"distilled_request", "Check the counter"}, {"skills", QJsonArray{"project-explore"}}, {"confidence", 0.9}}))));
    ASSERT_TRUE(server.push(toolCallReply("ask_user", {{"question", "How should PLC_1 run?"},
                                                       {"offer_runtime_connect", true},
                                                       {"plc_name", "PLC_1"},
                                                       {"modes", QJsonArray{"simulation", "online"}}})));
    QTest::mouseClick(plc1Button, Qt::LeftButton);
    const QJsonObject picked = lastUserMessage(pane->session());
    EXPECT_EQ(picked["content"].toString(), "PLC_1");
    EXPECT_EQ(picked["user_plain"].toString(), "PLC_1");
    EXPECT_EQ(picked["plc_target_ui_action"].toString(), "select");
    EXPECT_EQ(picked["target_plc"].toString(), "PLC_1");
    EXPECT_FALSE(plc0Button->isEnabled());
    EXPECT_FALSE(plc1Button->isEnabled());

    ASSERT_TRUE(waitFor([&] { return pane->findChild<RuntimeConnectPickWidget *>("RuntimeConnectPickWidget") != nullptr; }))
        << QJsonDocument(pane->session()->messages()).toJson().toStdString();
    auto *runtime = pane->findChild<RuntimeConnectPickWidget *>("RuntimeConnectPickWidget");
    QPushButton *simulate = buttonWithText(runtime, "Start simulation");
    ASSERT_TRUE(simulate);
    EXPECT_TRUE(buttonWithText(runtime, "Keep current"));
    EXPECT_TRUE(pane->agentChart()->isAwaitingClarification());
    QTest::qWait(150);
    QuorvantisTest::keepScreenshot(dialog->grab().toImage(), "ai-chat/decision-runtime-card.png");

    // "Start simulation": the IDE starts QuorvantisSIM for PLC_1; the empty program is confirmed.
    ASSERT_TRUE(server.push(completionReply("PLC_1 runs in the simulator.")));
    ModalAnswerer answerer([](QWidget *modal) {
        if (auto *box = qobject_cast<ModernMessageBox *>(modal))
            clickBoxButton(box, QMessageBox::Yes);
    });
    QTest::mouseClick(simulate, Qt::LeftButton);
    EXPECT_TRUE(plc1->online);
    EXPECT_EQ(plc1->runtimeMode(), 1);
    const QJsonObject started = lastUserMessage(pane->session());
    EXPECT_EQ(started["runtime_connect_ui_action"].toString(), "simulation");
    EXPECT_EQ(started["target_plc"].toString(), "PLC_1");
    EXPECT_EQ(started["user_plain"].toString(),
              "Started simulation for PLC_1 in the IDE. Wait until it finishes, then call debug_runtime_env.");
    EXPECT_FALSE(simulate->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !pane->agentChart()->isLoopActive() && !pane->agentChart()->isAwaitingClarification(); }));
    plc1->closeconnect();
}

namespace {

// The shown card that still takes a decision.
PlanCardWidget *livePlanCard(ChartSessionPane *pane)
{
    for (PlanCardWidget *card : pane->findChildren<PlanCardWidget *>("ChartPlanCard")) {
        if (!card->isFinished() && card->isVisible())
            return card;
    }
    return nullptr;
}

// A route to two domains: the pane shows a new plan card and the loop waits for its decision.
PlanCardWidget *planCardOfTheTank(ChartSessionPane *pane, ScriptedHttpServer &server)
{
    if (!server.push(completionReply(compact({{"dispatch", "intent_route"}, {"brief", "hardware and two FBs"}})))
        || !server.push(completionReply(
            R"({"distilled_request":"Configure the hardware, then FB_A and FB_B","skills":["hardware-config","st-edit"],"confidence":0.9,
            "manifest":{"tasks":[{"id":"task1","task_fb":"FB_A","comment":"fills the tank"},
                                 {"id":"task2","task_fb":"FB_B","comment":"drains the tank"}],
                        "main_calls":["FB_A","FB_B"]}})")))
        return nullptr;
    auto *composer = pane->findChild<QPlainTextEdit *>("ChartSessionComposer");
    composer->setFocus();
    QTest::keyClicks(composer, "Configure the hardware, then write FB_A to fill and FB_B to drain the tank");
    QTest::keyClick(composer, Qt::Key_Return);
    if (!waitUntil([&] { return livePlanCard(pane) != nullptr; }, 15000)
        || !waitUntil([&] { return pane->agentChart()->isAwaitingPlanConfirmation(); }, 15000))
        return nullptr;
    return livePlanCard(pane);
}

} // namespace

// Step 2 unchecked and Start go back as "Start (%1 steps selected)" with the kept indices, and the card locks.
TEST_F(ChatDecisions, APlanConfirmedOnItsCardKeepsTheCheckedSteps)
{
    MainWindow window;
    AiChatDialog *dialog = openChatOnProject(window, {"PLC_0"});
    ASSERT_TRUE(dialog);
    ChartSessionPane *pane = dialog->findChild<ChartSessionPane *>();
    ASSERT_TRUE(pane && waitFor([&] { return !pane->historyLoading; }));
    PlanCardWidget *card = planCardOfTheTank(pane, server);
    ASSERT_TRUE(card);
    auto *steps = card->findChild<QListWidget *>("ChartPlanStepList");
    ASSERT_TRUE(steps);
    ASSERT_GE(steps->count(), 3);
    QJsonArray kept;
    for (int i = 0; i < steps->count(); ++i) {
        if (i != 1)
            kept.append(i);
    }
    const QString startText = QStringLiteral("Start (%1 steps selected)").arg(kept.size());
    QTest::qWait(150);
    QuorvantisTest::keepScreenshot(dialog->grab().toImage(), "ai-chat/decision-plan-card.png");
    for (QPushButton *button : card->findChildren<QPushButton *>())
        EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << button->text().toStdString() << " is clipped";

    steps->setFocus();
    steps->setCurrentRow(1);
    QTest::keyClick(steps->viewport(), Qt::Key_Space);
    if (steps->item(1)->checkState() != Qt::Unchecked)
        QTest::keyClick(steps, Qt::Key_Space);
    ASSERT_EQ(steps->item(1)->checkState(), Qt::Unchecked);
    ASSERT_TRUE(server.push(completionReply("Hardware checked.")));
    QTest::mouseClick(card->findChild<QPushButton *>("ChartPlanStartButton"), Qt::LeftButton);
    const QJsonObject confirmed = lastUserMessage(pane->session());
    EXPECT_EQ(confirmed["content"].toString(), startText);
    EXPECT_EQ(confirmed["user_plain"].toString(), startText);
    EXPECT_EQ(confirmed["plan_ui_action"].toString(), "confirm");
    EXPECT_EQ(confirmed["plan_selected_indices"].toArray(), kept);
    EXPECT_FALSE(card->findChild<QPushButton *>("ChartPlanStartButton")->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !pane->agentChart()->isAwaitingPlanConfirmation(); }));
    pane->agentChart()->stop();
}

// Cancel and Revise plan on the card go back with their own UI-action keys, and the card locks.
TEST_F(ChatDecisions, APlanCancelledOrRevisedOnItsCardSaysSo)
{
    struct Case {
        const char *notes;
        const char *button;
        const char *sent;
        const char *action;
        bool replanned;
    };
    const Case cases[] = {{"", "ChartPlanCancelButton", "Cancel", "cancel", false},
                          {"add a timer", "ChartPlanReviseButton", "Revise plan: add a timer", "revise", true}};
    MainWindow window;
    AiChatDialog *dialog = openChatOnProject(window, {"PLC_0"});
    ASSERT_TRUE(dialog);
    ChartSessionPane *pane = dialog->findChild<ChartSessionPane *>();
    ASSERT_TRUE(pane && waitFor([&] { return !pane->historyLoading; }));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        PlanCardWidget *card = planCardOfTheTank(pane, server);
        ASSERT_TRUE(card);
        auto *notes = card->findChild<QPlainTextEdit *>("ChartPlanRevisionNotes");
        QTest::mouseClick(notes->viewport(), Qt::LeftButton);
        QTest::keyClicks(notes, c.notes);
        ASSERT_TRUE(server.push(completionReply("Understood.")));
        auto *button = card->findChild<QPushButton *>(c.button);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        const QJsonObject sent = lastUserMessage(pane->session());
        EXPECT_EQ(sent["content"].toString(), c.sent);
        EXPECT_EQ(sent["user_plain"].toString(), c.sent);
        EXPECT_EQ(sent["plan_ui_action"].toString(), c.action);
        EXPECT_FALSE(sent.contains("plan_selected_indices"));
        EXPECT_EQ(sent["plan_revision_feedback"].toString(), c.notes);
        EXPECT_EQ(sent.contains("plan_revision_feedback"), *c.notes != 0);
        EXPECT_FALSE(button->isEnabled());
        if (c.replanned)
            EXPECT_TRUE(waitFor([&] { return livePlanCard(pane) && livePlanCard(pane) != card; }))
                << "the revised plan waits on a card of its own";
        else
            EXPECT_TRUE(waitFor([&] { return !pane->agentChart()->isAwaitingPlanConfirmation(); }));
        pane->agentChart()->stop();
        ASSERT_TRUE(waitFor([&] { return !pane->agentChart()->isLoopActive(); }));
        QTest::qWait(150);
    }
}
