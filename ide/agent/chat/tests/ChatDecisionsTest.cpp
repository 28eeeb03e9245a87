// Decisions taken on the cards of a turn, end to end: the real agent loop on
// a scripted chat-completions server asks for the target PLC and how it should
// run; the user's clicks go back as structured user turns, and "Start
// simulation" starts the real QuorvantisSIM through the IDE's simulation start.
#include <agent/chat/AiChatDialog.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <agent/chat/tests/ChatSignedInFixture.h>
#include <agent/chat/ChartIdeContext.h>
#include <agent/chat/ChartSessionChat.h>
#include <agent/chat/ChartSessionPane.h>
#include <agent/chat/ChartTurnBackup.h>
#include <agent/context/snapshot/IdeContext.h>
#include <agent/settings/CredentialCipher.h>
#include <agent/chat/ForceConfirmPickWidget.h>
#include <agent/chat/HmiSimulatePickWidget.h>
#include <agent/chat/HmiValidationFixWidget.h>
#include <agent/chat/PlanCardWidget.h>
#include <agent/chat/PlcTargetPickWidget.h>
#include <agent/chat/RequirementReviewOfferWidget.h>
#include <agent/chat/RuntimeConnectPickWidget.h>
#include <agent/chatpane/ChartSessionVirtualList.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/log/AiAgentLog.h>
#include <agent/llm/AiServiceSettings.h>
#include <agent/llm/tests/ScriptedHttpServer.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/settings/AiAgentSettings.h>
#include <agent/settings/ChartUserRegistry.h>
#include <agent/tools/ToolContext.h>
#include <main/IdeStartup.h>
#include <main/tests/IdeFixture.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/commands/HmiFrameCommands.h>
#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>
#include <hmidesigner/tests/HmiTransferSupport.h>
#include <online/link/tests/SimulatorInstall.h>
#include <project/HmiDevice.h>
#include <frames/tests/ModalAnswerer.h>
#include <project/PLC_Project.h>
#include <project/tests/OnlineTestSupport.h>

#include <PrintQt.h>
#include <TestScreenshots.h>

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QJsonArray>
#include <QTextEdit>
#include <QThread>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <signal.h>
#include <functional>
#include <MissingPeer.h>

namespace {

// The JSON text on one line. The tests use it for tool-call arguments, which the chat-completions
// protocol carries as a string holding JSON, and for planning answers whose message content is
// itself a JSON object.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Scripts a model turn that calls one tool. Without an id the call gets one made from the tool's
// name, so "ask_user" becomes "call-ask_user"; a test that later looks up the result with
// toolResult() passes an id of its own, such as "call-apply".
QJsonObject toolCallReply(const QString &name, const QJsonObject &arguments, const QString &id = QString())
{
    const QJsonObject call{{"index", 0},
                           {"id", id.isEmpty() ? "call-" + name : id},
                           {"type", "function"},
                           {"function", QJsonObject{{"name", name}, {"arguments", compact(arguments)}}}};
    // The whole call travels in a single delta, and the "[DONE]" event then ends the stream.
    return {{"chunks", QJsonArray{sseEvent(sseDelta({{"tool_calls", QJsonArray{call}}})), "data: [DONE]\n\n"}}};
}

// A text reply of the chat model, which streams.
QJsonObject streamedText(const QString &text)
{
    return {{"chunks", QJsonArray{sseEvent(sseDelta({{"content", text}})), "data: [DONE]\n\n"}}};
}

// Finds a button by its caption, or by the caption followed by a space and more text. "PLC_1"
// therefore matches a button "PLC_1 (mentioned)" but not "PLC_10". Gives null when no button of
// the card fits.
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
    // Searches from the end, so earlier turns in the same session do not matter. The tests mostly
    // read this straight after a click without waiting, so they also rely on the card's handler
    // having stored the message before the click returns.
    const QJsonArray &messages = session->messages();
    for (int i = messages.size() - 1; i >= 0; --i) {
        if (messages.at(i).toObject().value("role").toString() == "user")
            return messages.at(i).toObject();
    }
    // With no user message yet, the empty object makes later key lookups read as empty strings and
    // contains() as false, so a comparison fails instead of crashing.
    return {};
}

// The caption of the last widget of the conversation's last row: the usage line once the turn ended.
QString closingCaptionOfLastRow(ChartSessionPane *pane)
{
    // Each step below falls through to null, so an empty list, a row without a layout or a last
    // item without the caption gives an empty string. That lets the tests poll this function while
    // the pane is still building the row.
    const QList<QWidget *> rows = pane->conversationList()->rowWidgetsExceptTail();
    QLayout *layout = rows.isEmpty() ? nullptr : rows.last()->layout();
    // A layout item that is a spacer or a nested layout has no widget and gives null here, which
    // the next line handles.
    QWidget *last = layout && layout->count() > 0 ? layout->itemAt(layout->count() - 1)->widget() : nullptr;
    auto *caption = last ? last->findChild<QLabel *>("ChartAssistantCaption") : nullptr;
    return caption ? caption->text() : QString();
}

} // namespace

// The fixture behind these tests. A test opens the chat on a saved project, pushes the model's
// replies in the order the agent loop will ask for them, and then types or clicks as a user does.
// The replies have to be in place before the action that makes the loop ask, because the loop goes
// on as soon as it has the decision.
class ChatDecisions : public ChatSignedInFixture
{
protected:
    void SetUp() override { signIn("decision-user", "sk-decisions-account", "decision-model", "model-key-of-the-decisions"); }
    template <typename Predicate>
    static bool waitFor(Predicate predicate, int timeoutMs = 15000)
    {
        // Forwards to waitUntil() with a default limit of 15 s, so a test can leave the limit out.
        // A false result means the condition did not come true in time.
        return waitUntil(predicate, timeoutMs);
    }

    // The pane of the chat window once its list is shown and the pane's history has loaded; null when it does not.
    static ChartSessionPane *loadedPaneOf(AiChatDialog *dialog)
    {
        // The order of the two waits matters: the current pane is read once the chat has finished
        // listing its sessions, and the history wait then runs on that pane. A request typed
        // before the history has loaded would meet a pane that is still filling its rows.
        ChartSessionChat *chat = findSessionChat(dialog);
        if (!chat || !waitFor([chat] { return !chat->isListing(); }))
            return nullptr;
        ChartSessionPane *pane = chat->currentPane();
        return pane && waitFor([&] { return !pane->historyLoading; }) ? pane : nullptr;
    }

    // The shown window with a new project of these PLCs, saved, and the chat window of the AI action.
    AiChatDialog *openChatOnProject(MainWindow &window, const QStringList &plcs)
    {
        installBuildParts();
        window.resize(1280, 800);
        window.show();
        // EXPECT is used here instead of ASSERT because the ASSERT macros return without a value
        // and so do not compile in a function that returns a pointer. Failures that make it
        // pointless to go on return null, and the tests assert on that.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // A test that opens several windows in turn, as the typed-answer test does, comes back to
        // this same folder; mkpath() also succeeds for a folder that already exists.
        const QString projectFolder = box.filePath("decisions") + QLatin1Char('/');
        if (!QDir().mkpath(projectFolder) || !window.createProject(projectFolder))
            return nullptr;
        for (const QString &plc : plcs)
            addDeviceOfModel(window, "QV110", plc);
        // Compares the order too: {"PLC_0", "PLC_1"} has to come back in the order the devices
        // were added.
        EXPECT_EQ(window.project()->plcNames(), plcs);
        // The project is on disk before the chat opens, so the first request of a test starts from
        // a saved project.
        EXPECT_TRUE(window.project()->saveProject());
        QAction *action = window.findChild<QAction *>("actionAITool");
        if (!action)
            return nullptr;
        action->trigger();
        // Looked up right after the trigger, so the action has to create the dialog before it
        // returns. The result may still be null, in which case the check below records a failure
        // and the caller gets the null.
        auto *dialog = window.findChild<AiChatDialog *>();
        EXPECT_TRUE(dialog && QTest::qWaitForWindowExposed(dialog));
        return dialog;
    }

    // The loaded pane of that chat window; null when either does not come.
    ChartSessionPane *openPaneOnProject(MainWindow &window, const QStringList &plcs)
    {
        return loadedPaneOf(openChatOnProject(window, plcs));
    }
};

TEST_F(ChatDecisions, TargetPickAndSimulationStartGoBackAsStructuredTurns)
{
    // Declared before the window and therefore destroyed after it, so the simulator support
    // outlives the project that connects to it.
    IdeSimulator simulator;
    if (!simulator.simulator.installed)
        QUORVANTIS_MISSING_PEER("QuorvantisSIM is not built");
    MainWindow window;
    AiChatDialog *dialog = openChatOnProject(window, {"PLC_0", "PLC_1"});
    ASSERT_TRUE(dialog);
    PLC_Project *plc1 = window.project()->findPlc("PLC_1");
    ChartSessionPane *pane = loadedPaneOf(dialog);
    ASSERT_TRUE(pane);

    // The situation verdict sends the request to the target gate.
    ASSERT_TRUE(server.push(completionReply(compact({{"dispatch", "ui_gate"}, {"create_kind", "plc"}, {"gate_mode", "pick"}}))));
    auto *composer = pane->findChild<QPlainTextEdit *>("ChartSessionComposer");
    ASSERT_TRUE(composer);
    // The request goes through the real composer, key by key, and Return sends it. This covers the
    // same path as a user's typing, not just a call into the agent.
    composer->setFocus();
    QTest::keyClicks(composer, "Check the counter of PLC_1");
    QTest::keyClick(composer, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return pane->findChild<PlcTargetPickWidget *>("PlcTargetPickWidget") != nullptr; }));
    auto *target = pane->findChild<PlcTargetPickWidget *>("PlcTargetPickWidget");
    QPushButton *plc0Button = buttonWithText(target, "PLC_0");
    QPushButton *plc1Button = buttonWithText(target, "PLC_1");
    // Collected for the failure message alone: when a PLC's button is missing, the log shows which
    // captions the card did offer.
    QStringList texts;
    for (QPushButton *button : target->findChildren<QPushButton *>())
        texts << button->text();
    ASSERT_TRUE(plc0Button && plc1Button) << texts.join('|').toStdString();
    // Gives the new card time to be laid out and painted, since a grab taken at once could show it
    // half built.
    QTest::qWait(150);
    QuorvantisTest::keepScreenshot(dialog->grab().toImage(), "ai-chat/decision-target-card.png");
    // The request text names PLC_1, so the card has to mark that PLC as mentioned while still
    // asking. The mark may stand in a label of the card or in the caption of the button, and
    // either is accepted.
    bool amberNote = false;
    for (QLabel *label : target->findChildren<QLabel *>())
        amberNote = amberNote || label->text().contains("(mentioned — please confirm)");
    EXPECT_TRUE(amberNote || plc1Button->text().contains("mentioned"));

    // PLC_1: the loop settles the request again and the model asks how the PLC should run.
    ASSERT_TRUE(server.push(completionReply(compact({{"dispatch", "intent_route"}, {"brief", "counter of PLC_1"}}))));
    ASSERT_TRUE(server.push(completionReply(
        compact({{"distilled_request", "Check the counter"}, {"skills", QJsonArray{"project-explore"}}, {"confidence", 0.9}}))));
    // The "offer_runtime_connect" and "plc_name" arguments are what bring up the runtime card. A
    // question without an offer shows no such card, as RuntimeChoicesAndPlainQuestions checks.
    ASSERT_TRUE(server.push(toolCallReply("ask_user", {{"question", "How should PLC_1 run?"},
                                                       {"offer_runtime_connect", true},
                                                       {"plc_name", "PLC_1"},
                                                       {"modes", QJsonArray{"simulation", "online"}}})));
    // The three replies above are pushed first because this click lets the loop run on: it takes
    // the verdict, the route and the question one after the other without another user action.
    QTest::mouseClick(plc1Button, Qt::LeftButton);
    // The message carries the choice twice: as plain text for the conversation and as the keys
    // "plc_target_ui_action" and "target_plc", which say which PLC was picked without reading the
    // text.
    const QJsonObject picked = lastUserMessage(pane->session());
    EXPECT_EQ(picked["content"].toString(), "PLC_1");
    EXPECT_EQ(picked["user_plain"].toString(), "PLC_1");
    EXPECT_EQ(picked["plc_target_ui_action"].toString(), "select");
    EXPECT_EQ(picked["target_plc"].toString(), "PLC_1");
    // The button that was not clicked locks as well, so one card cannot send two different
    // targets.
    EXPECT_FALSE(plc0Button->isEnabled());
    EXPECT_FALSE(plc1Button->isEnabled());

    ASSERT_TRUE(waitFor([&] { return pane->findChild<RuntimeConnectPickWidget *>("RuntimeConnectPickWidget") != nullptr; }))
        << QJsonDocument(pane->session()->messages()).toJson().toStdString();
    auto *runtime = pane->findChild<RuntimeConnectPickWidget *>("RuntimeConnectPickWidget");
    QPushButton *simulate = buttonWithText(runtime, "Start simulation");
    ASSERT_TRUE(simulate);
    EXPECT_TRUE(buttonWithText(runtime, "Keep current"));
    // The loop has stopped at the question and waits for the card, so the choice below continues
    // this turn and does not start another one.
    EXPECT_TRUE(pane->agentChart()->isAwaitingClarification());
    QTest::qWait(150);
    QuorvantisTest::keepScreenshot(dialog->grab().toImage(), "ai-chat/decision-runtime-card.png");

    // "Start simulation": the IDE starts QuorvantisSIM for PLC_1; the empty program is confirmed.
    ASSERT_TRUE(server.push(streamedText("PLC_1 runs in the simulator.")));
    // Installed before the click because a modal box runs its own event loop inside mouseClick();
    // without something to answer it, the click would not return. The local name box hides the
    // fixture's box within the lambda.
    ModalAnswerer answerer([](QWidget *modal) {
        if (auto *box = qobject_cast<ModernMessageBox *>(modal))
            clickBoxButton(box, QMessageBox::Yes);
    });
    QTest::mouseClick(simulate, Qt::LeftButton);
    // Checked without a wait: the simulation start has finished by the time the click returns. The
    // runtime mode is 1 after this start, and the test of the runtime choices checks that it is
    // not 1 for a PLC left alone.
    EXPECT_TRUE(plc1->online);
    EXPECT_EQ(plc1->runtimeMode(), 1);
    const QJsonObject started = lastUserMessage(pane->session());
    EXPECT_EQ(started["runtime_connect_ui_action"].toString(), "simulation");
    EXPECT_EQ(started["target_plc"].toString(), "PLC_1");
    EXPECT_EQ(started["user_plain"].toString(),
              "Started simulation for PLC_1 in the IDE. Wait until it finishes, then call debug_runtime_env.");
    EXPECT_FALSE(simulate->isEnabled());
    // Both conditions are asked for, because a loop standing at a question has not finished its
    // turn. The usage line is waited for separately below, since the pane draws it after the agent
    // is done.
    ASSERT_TRUE(waitFor([&] { return !pane->agentChart()->isLoopActive() && !pane->agentChart()->isAwaitingClarification(); }));
    EXPECT_TRUE(waitFor([&] { return closingCaptionOfLastRow(pane).startsWith("This turn: "); }))
        << "the turn ends with its usage line, not " << closingCaptionOfLastRow(pane).toStdString();
    // Ends the PLC's connection to the simulator while the window and its project still exist.
    plc1->closeconnect();
}

namespace {

// The shown card that still takes a decision.
PlanCardWidget *livePlanCard(ChartSessionPane *pane)
{
    // Cards of earlier plans stay in the conversation after their decision, so the search skips
    // the finished ones. Without that, the second plan of a test would be answered on the first
    // plan's locked card.
    for (PlanCardWidget *card : pane->findChildren<PlanCardWidget *>("ChartPlanCard")) {
        if (!card->isFinished() && card->isVisible())
            return card;
    }
    return nullptr;
}

// Types at the cursor of the composer and sends with Return, so the composer has to be empty
// beforehand or the old text goes along. It returns without waiting for the agent, and the caller
// waits for the state it needs.
void sendRequest(ChartSessionPane *pane, const QString &text)
{
    auto *composer = pane->findChild<QPlainTextEdit *>("ChartSessionComposer");
    composer->setFocus();
    QTest::keyClicks(composer, text);
    QTest::keyClick(composer, Qt::Key_Return);
}

// A route to two domains: the pane shows a new plan card and the loop waits for its decision.
PlanCardWidget *planCardOfTheTank(ChartSessionPane *pane, ScriptedHttpServer &server)
{
    // The first reply sends the request on to be routed, and the second is the route itself. Its
    // two skills, "hardware-config" and "st-edit", lead to a plan, whereas the single skill of
    // pushRoute() does not. Both are pushed before the request is typed.
    if (!server.push(completionReply(compact({{"dispatch", "intent_route"}, {"brief", "hardware and two FBs"}})))
        || !server.push(completionReply(
            R"({"distilled_request":"Configure the hardware, then FB_A and FB_B","skills":["hardware-config","st-edit"],"confidence":0.9,
            "manifest":{"tasks":[{"id":"task1","task_fb":"FB_A","comment":"fills the tank"},
                                 {"id":"task2","task_fb":"FB_B","comment":"drains the tank"}],
                        "main_calls":["FB_A","FB_B"]}})")))
        return nullptr;
    sendRequest(pane, "Configure the hardware, then write FB_A to fill and FB_B to drain the tank");
    // Two waits, because a visible card does not yet mean that the loop waits for its decision. A
    // click in between would reach an agent that is not listening for it.
    if (!waitUntil([&] { return livePlanCard(pane) != nullptr; }, 15000)
        || !waitUntil([&] { return pane->agentChart()->isAwaitingPlanConfirmation(); }, 15000))
        return nullptr;
    return livePlanCard(pane);
}

// Space on a step of the plan card's list unchecks it, as a user does it.
bool uncheckPlanStep(QListWidget *steps, int row)
{
    // The key goes to the viewport first and to the list itself if the step is still checked. The
    // state is read in between, so a first press that worked is not undone by a second. The result
    // tells whether the step really ended up unchecked.
    steps->setFocus();
    steps->setCurrentRow(row);
    QTest::keyClick(steps->viewport(), Qt::Key_Space);
    if (steps->item(row)->checkState() != Qt::Unchecked)
        QTest::keyClick(steps, Qt::Key_Space);
    return steps->item(row)->checkState() == Qt::Unchecked;
}

} // namespace

// Step 2 unchecked and Start go back as "Start (%1 steps selected)" with the kept indices, and the card locks.
TEST_F(ChatDecisions, APlanConfirmedOnItsCardKeepsTheCheckedSteps)
{
    MainWindow window;
    ChartSessionPane *pane = openPaneOnProject(window, {"PLC_0"});
    ASSERT_TRUE(pane);
    PlanCardWidget *card = planCardOfTheTank(pane, server);
    ASSERT_TRUE(card);
    auto *steps = card->findChild<QListWidget *>("ChartPlanStepList");
    ASSERT_TRUE(steps);
    ASSERT_GE(steps->count(), 3);
    // Builds the expected selection with zero-based rows, so leaving out row 1 drops the second
    // step. With four steps the array is [0, 2, 3] and the text below reads "Start (3 steps
    // selected)".
    QJsonArray kept;
    for (int i = 0; i < steps->count(); ++i) {
        if (i != 1)
            kept.append(i);
    }
    const QString startText = QStringLiteral("Start (%1 steps selected)").arg(kept.size());
    QTest::qWait(150);
    QuorvantisTest::keepScreenshot(pane->window()->grab().toImage(), "ai-chat/decision-plan-card.png");
    // A button cut off by the edge of the card or of the pane has a visible region smaller than
    // its own rectangle, so this comparison catches a card laid out too narrow or too low.
    for (QPushButton *button : card->findChildren<QPushButton *>())
        EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << button->text().toStdString() << " is clipped";

    ASSERT_TRUE(uncheckPlanStep(steps, 1));
    ASSERT_TRUE(server.push(completionReply("Hardware checked.")));
    QTest::mouseClick(card->findChild<QPushButton *>("ChartPlanStartButton"), Qt::LeftButton);
    // The count in the text and the indices have to agree. The indices refer to the whole list and
    // are not renumbered after the dropped step, so the receiver can match them to the plan it
    // sent.
    const QJsonObject confirmed = lastUserMessage(pane->session());
    EXPECT_EQ(confirmed["content"].toString(), startText);
    EXPECT_EQ(confirmed["user_plain"].toString(), startText);
    EXPECT_EQ(confirmed["plan_ui_action"].toString(), "confirm");
    EXPECT_EQ(confirmed["plan_selected_indices"].toArray(), kept);
    EXPECT_FALSE(card->findChild<QPushButton *>("ChartPlanStartButton")->isEnabled());
    // One reply is scripted for the running plan, so the test waits just until the loop has left
    // the confirmation and then stops it, without running the remaining steps.
    ASSERT_TRUE(waitFor([&] { return !pane->agentChart()->isAwaitingPlanConfirmation(); }));
    pane->agentChart()->stop();
}

// A plan run to its end offers the coverage review below its reply; the offer is kept with the
// conversation and its Review button asks for the review.
TEST_F(ChatDecisions, AFinishedPlanOffersTheCoverageReviewBelowItsReply)
{
    MainWindow window;
    ChartSessionPane *pane = openPaneOnProject(window, {"PLC_0"});
    ASSERT_TRUE(pane);
    PlanCardWidget *card = planCardOfTheTank(pane, server);
    ASSERT_TRUE(card);
    auto *steps = card->findChild<QListWidget *>("ChartPlanStepList");
    ASSERT_TRUE(steps);
    // With at least three steps, the loop below has something to uncheck in front of the last one.
    // For three steps it unchecks rows 0 and 1 and leaves row 2 checked.
    ASSERT_GE(steps->count(), 3);
    // Only the last step, the build check, runs.
    for (int i = 0; i + 1 < steps->count(); ++i)
        ASSERT_TRUE(uncheckPlanStep(steps, i)) << i;
    // The step takes two replies: the first calls the build check, and once its result has gone
    // back to the model, the second ends the step with text.
    ASSERT_TRUE(server.push(toolCallReply("ReadLints", {{"build", true}}, "l1")));
    ASSERT_TRUE(server.push(completionReply("The project builds clean.")));
    QTest::mouseClick(card->findChild<QPushButton *>("ChartPlanStartButton"), Qt::LeftButton);
    // Searches the pane anew at each call and does not keep pointers, because rows may be rebuilt
    // while the reply ends and an old pointer could then be left dangling.
    const auto offers = [pane] {
        return pane->findChildren<RequirementReviewOfferWidget *>("RequirementReviewOfferWidget");
    };
    // Given 30 s, twice the usual limit, because a real build runs between the click and the
    // offer.
    ASSERT_TRUE(waitUntil([&] { return !pane->isReplyRunning() && !offers().isEmpty(); }, 30000))
        << QJsonDocument(pane->session()->messages()).toJson().toStdString();
    // Waits until exactly one offer is left and shown, so a second offer for the same plan fails
    // here.
    ASSERT_TRUE(waitUntil([&] { return offers().size() == 1 && offers().first()->isVisible(); }, 5000));
    RequirementReviewOfferWidget *offer = offers().first();
    EXPECT_TRUE(offer->isInteractive());
    const QJsonArray messages = pane->session()->messages();
    // The offer is stored as a message whose content starts with a marker. Counting the markers
    // shows that it was written to the conversation, and not written again when the pane drew it.
    int stored = 0;
    for (const QJsonValue &message : messages) {
        const QString content = message.toObject().value("content").toString();
        stored += content.startsWith("[AI/RequirementReview]") ? 1 : 0;
    }
    EXPECT_EQ(stored, 1) << "the offer is kept once, with the conversation";
    QTest::qWait(100);
    QuorvantisTest::keepScreenshot(pane->window()->grab().toImage(), "ai-chat/plan-done-review-offer.png");

    // Takes the first button found in the offer; the check below then confirms by its caption that
    // it is the one that asks for the review.
    QPushButton *review = nullptr;
    for (QPushButton *button : offer->findChildren<QPushButton *>())
        review = review ? review : button;
    ASSERT_TRUE(review);
    EXPECT_EQ(review->text(), "Review coverage");
    ASSERT_TRUE(server.push(completionReply("FB_A and FB_B cover the request.")));
    QTest::mouseClick(review, Qt::LeftButton);
    // Compared as a JSON value and not through toBool(), so a missing key or a value of another
    // type fails instead of being converted.
    EXPECT_EQ(lastUserMessage(pane->session())["requirement_review"], QJsonValue(true));
    EXPECT_FALSE(offer->isInteractive());
    pane->agentChart()->stop();
}

// Cancel and Revise plan on the card go back with their own UI-action keys, and the card locks.
TEST_F(ChatDecisions, APlanCancelledOrRevisedOnItsCardSaysSo)
{
    // One way to answer the plan card without starting it: the notes typed first, the object name
    // of the button, the text and the action key expected in the message, and whether a new plan
    // card has to follow.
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
    ChartSessionPane *pane = openPaneOnProject(window, {"PLC_0"});
    ASSERT_TRUE(pane);
    // Both cases run in the same pane, one turn after the other, so the second one also shows that
    // a fresh card works beside a finished one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        PlanCardWidget *card = planCardOfTheTank(pane, server);
        ASSERT_TRUE(card);
        auto *notes = card->findChild<QPlainTextEdit *>("ChartPlanRevisionNotes");
        // The click lands on the viewport because that is the child widget in which a text edit
        // receives mouse events. For the cancel case the notes are empty and the typing below does
        // nothing.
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
        // The step selection belongs to a confirmed plan; for a cancel or a revision, its presence
        // would suggest that some steps had been approved.
        EXPECT_FALSE(sent.contains("plan_selected_indices"));
        // A missing key and an empty string both read as "", so this line alone cannot tell them
        // apart. The next one does: for empty notes the key has to be absent, for "add a timer" it
        // has to be there.
        EXPECT_EQ(sent["plan_revision_feedback"].toString(), c.notes);
        EXPECT_EQ(sent.contains("plan_revision_feedback"), *c.notes != 0);
        EXPECT_FALSE(button->isEnabled());
        if (c.replanned)
            EXPECT_TRUE(waitFor([&] { return livePlanCard(pane) && livePlanCard(pane) != card; }))
                << "the revised plan waits on a card of its own";
        else
            EXPECT_TRUE(waitFor([&] { return !pane->agentChart()->isAwaitingPlanConfirmation(); }));
        // The loop is stopped and seen to be idle before the next case, so that the next request
        // starts a turn of its own and is not taken as an answer to this one.
        pane->agentChart()->stop();
        ASSERT_TRUE(waitFor([&] { return !pane->agentChart()->isLoopActive(); }));
        QTest::qWait(150);
    }
}

namespace {

// The situation verdict and the route of an ordinary request, as the planning model answers them.
bool pushRoute(ScriptedHttpServer &server, const QString &brief)
{
    // Pushes two replies, and the loop takes both before it reaches the model's actual answer,
    // which the caller pushes next. The single skill and the confidence of 0.9 let the loop go
    // straight to work; an empty skill list with 0.1 makes it ask for the kind of task instead.
    return server.push(completionReply(compact({{"dispatch", "intent_route"}, {"brief", brief}})))
           && server.push(completionReply(
               compact({{"distilled_request", brief}, {"skills", QJsonArray{"project-explore"}}, {"confidence", 0.9}})));
}

// The shown card of that kind that still takes a decision.
template <typename Card>
Card *liveCard(ChartSessionPane *pane)
{
    // Finds the card by its type. Besides being unfinished and visible it has to be interactive: a
    // card can be undecided and still be inert because the agent that asked no longer waits.
    for (Card *card : pane->findChildren<Card *>()) {
        if (!card->isFinished() && card->isInteractive() && card->isVisible())
            return card;
    }
    return nullptr;
}

// Taken before and after a click, this shows whether the click sent something: an equal count
// means that nothing went to the agent.
int userMessageCount(AgentSession *session)
{
    int count = 0;
    for (const QJsonValue &message : session->messages())
        count += message.toObject().value("role").toString() == "user" ? 1 : 0;
    return count;
}

// The stored result of the latest tool call of that id.
QString toolResult(AgentSession *session, const QString &callId)
{
    // Searches from the end because call ids can repeat: toolCallReply() gives each "ask_user"
    // without an id the same one. An empty string means that no result has been stored for that id
    // so far.
    const QJsonArray &messages = session->messages();
    for (int i = messages.size() - 1; i >= 0; --i) {
        if (messages.at(i).toObject().value("tool_call_id").toString() == callId)
            return messages.at(i).toObject().value("content").toString();
    }
    return {};
}

bool settled(ChartSessionPane *pane)
{
    // True at once for an agent that has nothing to do, so it belongs after the action that sets
    // the loop going. It covers both the loop and an open question, and gives false after 15 s.
    return waitUntil([&] { return !pane->agentChart()->isLoopActive() && !pane->agentChart()->isAwaitingClarification(); },
                     15000);
}

// The HMI designer makes the frames of the devices and PLC HMIs created while it is installed.
struct HmiDesignerInstalled
{
    HmiDesignerInstalled() { installHmiDesigner(); }
    ~HmiDesignerInstalled()
    {
        // These two hooks are shared by the whole process. Left registered, they would make HMI
        // frames in later tests that expect to run without the designer.
        IdeCommands::makeHmiDeviceFrame.unregister();
        IdeCommands::makePlcHmiFrame.unregister();
    }
};

// The HMI designer, its transfers on a port of their own (other tests run panels on the default one at the
// same time) until the end of the test.
struct HmiDesignerOnItsOwnPort : HmiDesignerInstalled
{
    // The base class has installed the designer before this body runs. The settings file is
    // written first and its path handed over second, so the frames are never pointed at a file
    // that does not exist yet.
    explicit HmiDesignerOnItsOwnPort(const QString &keyFile)
    {
        writePrivateSettings(keyFile, "0123456789abcdef0123456789abcdef", freePort());
        HmiManagerFrame::setTransferKeyFile(keyFile);
    }
    ~HmiDesignerOnItsOwnPort() { HmiManagerFrame::setTransferKeyFile(QString()); }
};

// A button whose click action was removed on the start screen: an error that blocks the simulation.
// The start screen's button with a removed action (which blocks the simulation and the save) put on, or taken off.
void setBlockingButton(HmiManagerFrame *hmi, bool on)
{
    // Works on a copy of the shown document and puts it back as one edit. An earlier "Lamp" is
    // removed in both directions, so repeated calls never leave two buttons with the same id.
    HmiScreenEditor *editor = hmi->ensureStartupScreen();
    HmiDocument document = editor->currentDocument();
    // Runs from the end because removeAt() moves the later elements down; going backwards, the
    // indices still to be visited stay valid.
    for (int i = document.elements.size() - 1; i >= 0; --i)
        if (document.elements.at(i).id == QLatin1String("Lamp"))
            document.elements.removeAt(i);
    if (!on) {
        editor->editDocument(QStringLiteral("Edit"), [&](HmiDocument &shown) { shown = document; });
        return;
    }
    HmiElement element;
    element.id = QStringLiteral("Lamp");
    element.type = QStringLiteral("Button");
    element.x = element.y = 10;
    element.w = 80;
    element.h = 40;
    element.z = 1;
    // The action has an event and a command but names nothing for "hide" to act on. The test
    // asserts through simulationContractBlocks() that the validation does report an error for it.
    HmiAction removed;
    removed.event = QStringLiteral("click");
    removed.cmd = QStringLiteral("hide");
    element.actions.append(removed);
    document.elements.append(element);
    editor->editDocument(QStringLiteral("Edit"), [&](HmiDocument &shown) { shown = document; });
}

// A request answered by a question that offers the HMI simulation of the root, and the runtime of PLC_0 too.
HmiSimulatePickWidget *askHmiSimulation(ChartSessionPane *pane, ScriptedHttpServer &server, const QString &root)
{
    // Pushes the route and then the question, so the caller adds just the reply that follows the
    // user's choice. The root is not checked here, which lets a test ask for an HMI that the
    // project does not have.
    if (!pushRoute(server, "preview the HMI")
        || !server.push(toolCallReply("ask_user", {{"question", "Start the HMI simulation of " + root + "?"},
                                                   {"offer_hmi_simulate", true},
                                                   {"hmi_root", root},
                                                   {"offer_runtime_connect", true},
                                                   {"plc_name", "PLC_0"}})))
        return nullptr;
    sendRequest(pane, "Preview the HMI in the simulator");
    // Waits for the card and for the waiting agent together, since the choice counts only when
    // both are there.
    if (!waitUntil([&] { return liveCard<HmiSimulatePickWidget>(pane) && pane->agentChart()->isAwaitingClarification(); },
                   15000))
        return nullptr;
    return liveCard<HmiSimulatePickWidget>(pane);
}

} // namespace

// Both offers: the HMI one. Project validation blocks the simulation: the fix card shows the errors and palisade
// never starts; a decision after the agent stopped waiting does nothing; "Modify" ends the question and sends
// the screen's fix as a new turn for that HMI.
TEST_F(ChatDecisions, AnHmiSimulationThatValidationBlocksAsksOnTheFixCard)
{
    // Installed before the window, because the HMI device added below gets its frame from the
    // designer's hooks at the moment it is created.
    HmiDesignerOnItsOwnPort designer(box.filePath("private.ini"));
    MainWindow window;
    AiChatDialog *dialog = openChatOnProject(window, {"PLC_0"});
    ASSERT_TRUE(dialog);
    addDeviceOfModel(window, "QH707", "HMI_0");
    HmiDevice *device = window.project()->findHmiDevice("HMI_0");
    auto *hmi = device ? qobject_cast<HmiManagerFrame *>(device->frame) : nullptr;
    ASSERT_TRUE(hmi);
    ChartSessionPane *pane = loadedPaneOf(dialog);
    ASSERT_TRUE(pane);
    // The same errors stop the project's save, and so a turn's backup and the turn: the question's turn is asked
    // with the screen whole, and the screen breaks before the user answers. The save's warning is answered.
    ModalAnswerer saveWarnings([](QWidget *modal) {
        if (auto *box = qobject_cast<ModernMessageBox *>(modal))
            clickBoxButton(box, QMessageBox::Ok);
        else
            modal->close();
    });

    struct Case
    {
        // The button to press on the fix card, and whether the agent is stopped before that press.
        // A stopped agent must not receive anything from the card.
        const char *button;
        bool stoppedFirst;
    };
    for (const Case &c : {Case{"Keep as is", true}, Case{"Modify", false}}) {
        SCOPED_TRACE(c.button);
        // Takes off the button that the previous case put on, so that this turn can save the
        // project and make its backup. The button comes back after the question has been asked.
        setBlockingButton(hmi, false);
        HmiSimulatePickWidget *card = askHmiSimulation(pane, server, "HMI_0");
        ASSERT_TRUE(card);
        setBlockingButton(hmi, true);
        QString errors;
        // Confirms that the screen really blocks before the click is tried, and keeps the
        // validation's own text for comparison with what the fix card shows.
        ASSERT_TRUE(hmi->simulationContractBlocks(&errors));
        EXPECT_FALSE(liveCard<RuntimeConnectPickWidget>(pane)) << "both offers use the HMI one";
        if (c.stoppedFirst) {
            QTest::qWait(150);
            QuorvantisTest::keepScreenshot(dialog->grab().toImage(), "ai-chat/decision-hmi-card.png");
        }
        // Taken before the click, as the blocked start must not send a message: the turn stays
        // open until the user decides on the fix card.
        const int sent = userMessageCount(pane->session());
        StartedPidCapture started;
        QTest::mouseClick(buttonWithText(card, "Start HMI simulation"), Qt::LeftButton);
        // The capture records the process started while it is in scope, and 0 means that none was.
        // The port check below adds that no runtime listens there either.
        EXPECT_EQ(started.pid(), 0) << "palisade never starts";
        EXPECT_FALSE(HmiManagerFrame::isLocalPortListening(quint16(hmi->transferPort())));
        // The offer card counts as decided although nothing was sent; the decision has moved on to
        // the fix card.
        EXPECT_TRUE(card->isFinished());
        EXPECT_EQ(userMessageCount(pane->session()), sent) << "the user decides first";
        HmiValidationFixWidget *fix = liveCard<HmiValidationFixWidget>(pane);
        ASSERT_TRUE(fix);
        EXPECT_EQ(fix->detailsLabel()->text(), errors.trimmed());
        if (c.stoppedFirst) {
            QTest::qWait(150);
            QuorvantisTest::keepScreenshot(dialog->grab().toImage(), "ai-chat/decision-hmi-fix-card.png");
            {
                // The chat opened again rebuilds its rows from the file: the question's row shows the
                // blocked offer with its fix card and the errors, both inert for an agent that no longer asks.
                ChartUserRegistry reader;
                // This second pane has a registry of its own, which first has to take up the saved
                // login and the AI settings before it can open the same session.
                ASSERT_TRUE(reader.restoreSavedLogin());
                reader.reloadAiSettings();
                ChartSessionPane reopened(&reader, pane->sessionId(), "Reopened");
                reopened.resize(700, 600);
                reopened.show();
                ASSERT_TRUE(waitFor([&] { return !reopened.historyLoading; }));
                const auto offers = reopened.findChildren<HmiSimulatePickWidget *>("HmiSimulatePickWidget");
                const auto fixes = reopened.findChildren<HmiValidationFixWidget *>("HmiValidationFixWidget");
                ASSERT_EQ(offers.size(), 1);
                ASSERT_EQ(fixes.size(), 1);
                // An equal parent shows that the offer and its fix card were rebuilt side by side
                // in the question's row and not as two separate entries.
                EXPECT_EQ(offers.first()->parentWidget(), fixes.first()->parentWidget()) << "one row";
                EXPECT_FALSE(offers.first()->isInteractive());
                EXPECT_FALSE(fixes.first()->isInteractive());
                EXPECT_EQ(fixes.first()->detailsLabel()->text(), errors.trimmed());
                QTest::qWait(100);
                QuorvantisTest::keepScreenshot(reopened.grab().toImage(), "ai-chat/reopened-hmi-fix-card.png");
            }
            // The card is still on the screen after the stop, so the click below tests the handler
            // itself. The short wait leaves time for a message that should not come.
            pane->agentChart()->stop();
            ASSERT_TRUE(settled(pane));
            QTest::mouseClick(buttonWithText(fix, c.button), Qt::LeftButton);
            QTest::qWait(50);
            EXPECT_EQ(userMessageCount(pane->session()), sent) << "a stale fix card sends nothing";
            continue;
        }
        ASSERT_TRUE(pushRoute(server, "fix the start screen"));
        ASSERT_TRUE(server.push(streamedText("The lamp button gets its action back.")));
        QTest::mouseClick(buttonWithText(fix, c.button), Qt::LeftButton);
        // Waited for and not read at once, because "Modify" first ends the open question and then
        // sends the fix as a new turn. Exactly one message has to be added.
        ASSERT_TRUE(waitFor([&] { return userMessageCount(pane->session()) == sent + 1; }));
        const QJsonObject fixing = lastUserMessage(pane->session());
        const QString content = fixing["content"].toString();
        // The message names the HMI and its start screen in one reference and then lists the
        // validation errors, so the agent knows both where to work and what to repair.
        EXPECT_TRUE(content.startsWith("Please fix [@HMI_0/screens/Home] using these validation errors:\n"))
            << content.toStdString();
        EXPECT_TRUE(content.endsWith(errors.trimmed())) << content.toStdString();
        EXPECT_EQ(fixing["target_hmi_root"].toString(), "HMI_0");
        // The action key would mark the message as an answer to the simulation question. This one
        // is a request of its own, so the key has to be missing.
        EXPECT_FALSE(fixing.contains("hmi_simulate_ui_action"));
        EXPECT_TRUE(settled(pane));
    }
}

// "Start HMI simulation" runs the HMI's own simulation start: palisade starts with the project downloaded.
TEST_F(ChatDecisions, StartHmiSimulationStartsPalisade)
{
    if (!QFileInfo(HmiManagerFrame::runtimeProgram()).isFile())
        QUORVANTIS_MISSING_PEER("palisade is not built");
    HmiDesignerOnItsOwnPort designer(box.filePath("private.ini"));
    // Read before the simulation environment takes over the configuration folder, since from then
    // on the same call gives the path inside the new folder. The copy below needs both paths.
    const QString secret = CredentialCipher::secretFilePath();
    SimulationEnvironment environment(box.filePath("sim"), idlePack(box.filePath("idle")));
    // The simulation's configuration folder is the IDE's too from here on: the user's secret, under
    // which the sign-in's keys are stored, goes with it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(CredentialCipher::secretFilePath()).path()));
    ASSERT_TRUE(QFile::copy(secret, CredentialCipher::secretFilePath()));
    MainWindow window;
    ChartSessionPane *pane = openPaneOnProject(window, {"PLC_0"});
    ASSERT_TRUE(pane);
    addDeviceOfModel(window, "QH707", "HMI_0");
    HmiDevice *device = window.project()->findHmiDevice("HMI_0");
    auto *hmi = device ? qobject_cast<HmiManagerFrame *>(device->frame) : nullptr;
    ASSERT_TRUE(hmi);
    // Makes sure that the HMI has a start screen before its simulation is started.
    hmi->ensureStartupScreen();
    hmiTestContent(hmi->store).runtime.runtimeHost = QString();
    // Set directly in the project's content so that the runtime uses the HTTP port reserved by
    // this environment and does not meet another test's runtime.
    hmiTestContent(hmi->store).runtime.runtimeHttpPort = environment.httpPort;
    HmiSimulatePickWidget *card = askHmiSimulation(pane, server, "HMI_0");
    ASSERT_TRUE(card);
    ASSERT_TRUE(server.push(streamedText("palisade is up.")));
    qint64 pid = 0;
    // Texts of message boxes that came up during the start. They are printed when the expected
    // message is missing, as a box usually says why the start failed.
    QStringList boxes;
    {
        // The capture and the answerer live just as long as the click. The process id is copied
        // out before the block ends, because the capture is gone afterwards.
        StartedPidCapture started;
        ModalAnswerer answerer([&boxes](QWidget *modal) {
            if (qobject_cast<ModernMessageBox *>(modal)) {
                for (QLabel *label : modal->findChildren<QLabel *>())
                    boxes << label->text();
                // An unexpected box is closed so that the click can return, and its text has been
                // kept by then. Other modal widgets are left alone.
                modal->close();
            }
        });
        QTest::mouseClick(buttonWithText(card, "Start HMI simulation"), Qt::LeftButton);
        pid = started.pid();
    }
    EXPECT_GT(pid, 0) << "palisade started";
    const QJsonObject sent = lastUserMessage(pane->session());
    EXPECT_EQ(sent["content"].toString(),
              "Started HMI simulation for HMI_0. Wait until palisade is ready, then call hmi_runtime_env.")
        << boxes.join('|').toStdString();
    EXPECT_EQ(sent["hmi_simulate_ui_action"].toString(), "simulate");
    EXPECT_TRUE(settled(pane));
    // The runtime is a process of its own and would outlive the test. The check for a positive id
    // matters: kill() with 0 sends the signal to the whole process group, including the test
    // itself.
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
}

// What the agent hears of an HMI simulation choice that starts nothing.
TEST_F(ChatDecisions, HmiSimulationChoicesTellTheAgentWhatHappened)
{
    // The project holds a single PLC and no HMI. "Keep current" still succeeds for HMI_0, because
    // it changes nothing and looks nothing up, while a start for HMI_9 has to report that the HMI
    // was not found.
    MainWindow window;
    ChartSessionPane *pane = openPaneOnProject(window, {"PLC_0"});
    ASSERT_TRUE(pane);
    struct Case
    {
        const char *root;
        const char *button;
        const char *action;
        const char *sent;
    } cases[] = {
        {"HMI_0", "Keep current", "keep_current", "Kept current HMI simulation state for HMI_0. Call hmi_runtime_env next."},
        {"HMI_9", "Start HMI simulation", "simulate", "Could not start HMI simulation for HMI_9: HMI was not found."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        HmiSimulatePickWidget *card = askHmiSimulation(pane, server, c.root);
        ASSERT_TRUE(card);
        // Even a start that failed goes back to the agent as an answer, so the loop asks the model
        // once more and needs this reply.
        ASSERT_TRUE(server.push(streamedText("Noted.")));
        QTest::mouseClick(buttonWithText(card, c.button), Qt::LeftButton);
        const QJsonObject sent = lastUserMessage(pane->session());
        EXPECT_EQ(sent["content"].toString(), c.sent);
        EXPECT_EQ(sent["user_plain"].toString(), c.sent);
        EXPECT_EQ(sent["hmi_simulate_ui_action"].toString(), c.action);
        EXPECT_EQ(sent["target_hmi_root"].toString(), c.root);
        EXPECT_TRUE(card->isFinished());
        EXPECT_TRUE(settled(pane));
    }
}

// A request sent the moment the agent goes idle, before the pane drew the end of that turn, keeps its own
// turn: its question comes as a card that takes the decision, and the earlier card stays answered.
TEST_F(ChatDecisions, ARequestSentAsTheReplyEndsGetsAQuestionCardThatAnswers)
{
    MainWindow window;
    ChartSessionPane *pane = openPaneOnProject(window, {"PLC_0"});
    ASSERT_TRUE(pane);
    HmiSimulatePickWidget *first = askHmiSimulation(pane, server, "HMI_0");
    ASSERT_TRUE(first);
    // Everything for both turns is queued before the first click, because the second request is
    // sent from inside a signal handler, where the test gets no chance to push replies in between.
    ASSERT_TRUE(server.push(streamedText("Noted.")));
    ASSERT_TRUE(pushRoute(server, "preview the HMI"));
    ASSERT_TRUE(server.push(toolCallReply("ask_user", {{"question", "Start the HMI simulation of HMI_9?"},
                                                       {"offer_hmi_simulate", true},
                                                       {"hmi_root", "HMI_9"}})));
    bool sent = false;
    // Runs inside the signal that reports the agent idle, which is the earliest moment at which a
    // request can follow. The handler ignores changes to busy and acts when the last stored
    // message is the first turn's reply, "Noted.".
    const QMetaObject::Connection idle =
        QObject::connect(pane->agentChart(), &AgentChart::busyChanged, pane, [&](bool busy) {
            const QJsonArray &messages = pane->session()->messages();
            if (busy || sent || messages.isEmpty() || messages.last().toObject().value("content").toString() != "Noted.")
                return;
            // Set before the send, because sending makes the agent busy again and brings further
            // signals into this handler; set afterwards, the request could go out twice.
            sent = true;
            sendRequest(pane, "Preview the HMI in the simulator");
        });
    QTest::mouseClick(buttonWithText(first, "Keep current"), Qt::LeftButton);
    const bool asked = waitUntil(
        [&] { return liveCard<HmiSimulatePickWidget>(pane) && pane->agentChart()->isAwaitingClarification(); }, 30000);
    // The handler holds references to local variables, so it is taken off as soon as the wait is
    // over and before an assertion can leave the test.
    QObject::disconnect(idle);
    ASSERT_TRUE(sent);
    ASSERT_TRUE(asked);
    HmiSimulatePickWidget *card = liveCard<HmiSimulatePickWidget>(pane);
    // The target line tells the new card from the earlier one, which asked about HMI_0. Without it
    // the test could pass on the old card coming alive again.
    EXPECT_EQ(card->findChild<QLabel *>("ChartCardTargetLine")->text(), "Target HMI: HMI_9");
    ASSERT_TRUE(server.push(streamedText("Noted.")));
    QTest::mouseClick(buttonWithText(card, "Start HMI simulation"), Qt::LeftButton);
    EXPECT_EQ(lastUserMessage(pane->session())["content"].toString(),
              "Could not start HMI simulation for HMI_9: HMI was not found.");
    EXPECT_TRUE(settled(pane));
}

// "keep_current" leaves the PLC alone, a failed action still reports why and the turn goes on, a choice after
// the agent stopped waiting sends nothing, and a question without an offer is only its text.
TEST_F(ChatDecisions, RuntimeChoicesAndPlainQuestions)
{
    MainWindow window;
    AiChatDialog *dialog = openChatOnProject(window, {"PLC_0"});
    ASSERT_TRUE(dialog);
    PLC_Project *plc = window.project()->findPlc("PLC_0");
    ChartSessionPane *pane = loadedPaneOf(dialog);
    ASSERT_TRUE(pane);
    const QJsonObject offer{{"question", "How should PLC_0 run?"}, {"offer_runtime_connect", true}, {"plc_name", "PLC_0"}};
    // The project has no PLC_9, so a start for it fails after the user's click and not already
    // when the question is asked.
    const QJsonObject unknownPlc{{"question", "How should PLC_9 run?"}, {"offer_runtime_connect", true}, {"plc_name", "PLC_9"}};
    struct Case
    {
        // The cases share one pane and run in order. Each asks again, so each click goes to a
        // fresh card and not to one that an earlier case has answered.
        QJsonObject question;
        const char *button;
        const char *action;
        const char *plc;
        const char *sent;  // null: nothing goes to the agent
    } cases[] = {
        {offer, "Keep current", "keep_current", "PLC_0", "Kept current runtime state for PLC_0. Continue with next step."},
        {unknownPlc, "Start simulation", "simulation", "PLC_9",
         "Could not start simulation for PLC_9: PLC \"PLC_9\" was not found."},
        {offer, "Keep current", "keep_current", "PLC_0", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(pushRoute(server, "run PLC_0"));
        ASSERT_TRUE(server.push(toolCallReply("ask_user", c.question)));
        sendRequest(pane, "Run PLC_0");
        ASSERT_TRUE(waitFor([&] { return liveCard<RuntimeConnectPickWidget>(pane) && pane->agentChart()->isAwaitingClarification(); }))
            << QJsonDocument(pane->session()->messages()).toJson().toStdString();
        RuntimeConnectPickWidget *card = liveCard<RuntimeConnectPickWidget>(pane);
        QPushButton *button = buttonWithText(card, c.button);
        ASSERT_TRUE(button);
        const int before = userMessageCount(pane->session());
        // The third case: the agent is stopped while the card still shows its buttons. The click
        // then has to leave the count of user messages as it was.
        if (!c.sent) {
            pane->agentChart()->stop();
            ASSERT_TRUE(settled(pane));
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::qWait(50);
            EXPECT_EQ(userMessageCount(pane->session()), before);
            continue;
        }
        ASSERT_TRUE(server.push(streamedText("Continuing with the next step.")));
        QTest::mouseClick(button, Qt::LeftButton);
        const QJsonObject sent = lastUserMessage(pane->session());
        EXPECT_EQ(sent["content"].toString(), c.sent);
        EXPECT_EQ(sent["runtime_connect_ui_action"].toString(), c.action);
        EXPECT_EQ(sent["target_plc"].toString(), c.plc);
        // Looks at PLC_0 in each case, including the one that asks about PLC_9: a failed start
        // must not fall back to the PLC that does exist.
        EXPECT_FALSE(plc->online) << "the PLC was not touched";
        EXPECT_NE(plc->runtimeMode(), 1);
        ASSERT_TRUE(settled(pane));
        // Once the loop has settled, the last message is the model's reply. This shows that the
        // choice, even the failed one, was taken as an answer and that the turn went on from
        // there.
        const QJsonObject reply = pane->session()->messages().last().toObject();
        EXPECT_EQ(reply["content"].toString(), "Continuing with the next step.") << "the turn goes on";
        EXPECT_TRUE(waitFor([&] { return closingCaptionOfLastRow(pane).startsWith("This turn: "); }));
    }

    ASSERT_TRUE(pushRoute(server, "timer base"));
    ASSERT_TRUE(server.push(toolCallReply("ask_user", {{"question", "Which timer base does the line use?"}})));
    sendRequest(pane, "Add a timer");
    ASSERT_TRUE(waitFor([&] { return pane->agentChart()->isAwaitingClarification(); }));
    // Leaves time for a card to appear before checking that none did; checked at once, the three
    // lines below would pass too easily.
    QTest::qWait(100);
    EXPECT_FALSE(liveCard<RuntimeConnectPickWidget>(pane));
    EXPECT_FALSE(liveCard<HmiSimulatePickWidget>(pane));
    EXPECT_FALSE(liveCard<ForceConfirmPickWidget>(pane));
    pane->agentChart()->stop();
    EXPECT_TRUE(settled(pane));
}

// Revise plan with a blank note sends nothing and the card still waits.
TEST_F(ChatDecisions, ABlankRevisionSendsNothingAndKeepsThePlanCard)
{
    MainWindow window;
    ChartSessionPane *pane = openPaneOnProject(window, {"PLC_0"});
    ASSERT_TRUE(pane);
    PlanCardWidget *card = planCardOfTheTank(pane, server);
    ASSERT_TRUE(card);
    auto *notes = card->findChild<QPlainTextEdit *>("ChartPlanRevisionNotes");
    QTest::mouseClick(notes->viewport(), Qt::LeftButton);
    QTest::keyClicks(notes, "   ");
    // No reply is pushed in this test after the plan, since a blank note must not reach the agent.
    // Three spaces stand for a note that looks filled in but says nothing.
    const int before = userMessageCount(pane->session());
    QTest::mouseClick(card->findChild<QPushButton *>("ChartPlanReviseButton"), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(userMessageCount(pane->session()), before);
    EXPECT_FALSE(card->isFinished());
    // The plan is still open on both sides, the card and the loop, so the user can write a real
    // note or start the plan afterwards.
    EXPECT_TRUE(pane->agentChart()->isAwaitingPlanConfirmation());
    pane->agentChart()->stop();
}

// "Create PLC" and "Create HMI" open the add-device dialog; its answer goes back as "create_done" (with the only
// device of its kind as the target) or "create_cancelled". Each in a project of PLC_0 and PLC_1 of its own.
struct CreationCase
{
    const char *kind;
    const char *model;  // null: the dialog is cancelled
    const char *sent;
    const char *action;
    // Set even where no target is expected, because the test then checks that the message does not
    // contain this key.
    const char *targetKey;
    const char *target;  // null: no target key
};

// Each CreationCase runs as a test of its own, with a new sign-in, a new project and a new window,
// so a device created by one case is not there for the next.
class ChatCreations : public ChatDecisions, public ::testing::WithParamInterface<CreationCase>
{
};

TEST_P(ChatCreations, ReportTheNewDeviceOrTheCancel)
{
    const CreationCase &c = GetParam();
    HmiDesignerInstalled designer;
    MainWindow window;
    ChartSessionPane *pane = openPaneOnProject(window, {"PLC_0", "PLC_1"});
    ASSERT_TRUE(pane);
    const bool hmi = QLatin1String(c.kind) == QLatin1String("hmi");
    ASSERT_TRUE(server.push(completionReply(compact({{"dispatch", "ui_gate"}, {"create_kind", c.kind}, {"gate_mode", "create"}}))));
    sendRequest(pane, hmi ? "Add an operator panel" : "Add another PLC");
    ASSERT_TRUE(waitFor([&] { return liveCard<PlcTargetPickWidget>(pane) && pane->agentChart()->isAwaitingPlcTarget(); }));
    PlcTargetPickWidget *card = liveCard<PlcTargetPickWidget>(pane);
    QPushButton *create = buttonWithText(card, hmi ? "Create HMI" : "Create PLC");
    ASSERT_TRUE(create);
    // Counted before the click, so the check afterwards measures what the dialog added.
    const int plcs = window.project()->plcNames().size();
    // The add-device dialog is modal and opens inside the click below, so it has to be filled in
    // from here. Any other modal widget is closed, which lets the click return and the later
    // checks fail with a message.
    ModalAnswerer answerer([&c](QWidget *modal) {
        auto *add = qobject_cast<addPLCDialog *>(modal);
        if (!add) {
            modal->close();
            return;
        }
        auto *buttons = add->findChild<QDialogButtonBox *>("buttonBox");
        if (c.model) {
            QTreeWidget *list = add->deviceTree();
            // Searches the whole tree, because the models may sit below group entries, and matches
            // on part of the text. When nothing fits, the dialog keeps its own selection.
            const QList<QTreeWidgetItem *> found = list->findItems(c.model, Qt::MatchContains | Qt::MatchRecursive);
            if (!found.isEmpty())
                list->setCurrentItem(found.first());
        }
        QTest::mouseClick(buttons->button(c.model ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    QTest::mouseClick(create, Qt::LeftButton);
    // Starts from two PLCs: a created PLC makes three, while a created HMI or a cancelled dialog
    // leaves two.
    EXPECT_EQ(window.project()->plcNames().size(), plcs + (c.model && !hmi ? 1 : 0));
    const QJsonObject sent = lastUserMessage(pane->session());
    EXPECT_EQ(sent["content"].toString(), c.sent);
    EXPECT_EQ(sent["user_plain"].toString(), c.sent);
    EXPECT_EQ(sent["plc_target_ui_action"].toString(), c.action);
    // The created HMI is the only one of its kind and is named as the target. The created PLC is
    // the third, so the message names none and the choice stays open.
    EXPECT_EQ(sent[c.targetKey].toString(), c.target ? c.target : "");
    EXPECT_EQ(sent.contains(c.targetKey), c.target != nullptr);
    EXPECT_FALSE(create->isEnabled());
    // What the loop makes of the new device is not this test's: the turn ends here.
    pane->agentChart()->stop();
    EXPECT_TRUE(waitFor([&] { return !pane->agentChart()->isLoopActive(); }));
}

INSTANTIATE_TEST_SUITE_P(
    TargetCard, ChatCreations,
    ::testing::Values(CreationCase{"hmi", "QH707", "Created HMI", "create_done", "target_hmi_root", "HMI_0"},
                      CreationCase{"plc", "QV110", "Created PLC", "create_done", "target_plc", nullptr},
                      CreationCase{"plc", nullptr, "Create PLC cancelled", "create_cancelled", "target_plc", nullptr}),
    [](const ::testing::TestParamInfo<CreationCase> &info) {
        // Gives the names hmi_created, plc_created and plc_cancelled. GoogleTest needs them to be
        // unique and free of spaces, so a further case with the same kind and outcome would need
        // another suffix.
        return std::string(info.param.kind) + (info.param.model ? "_created" : "_cancelled");
    });

// Only the user's click on the force card grants the one-time token that applying a force in the simulator needs.
TEST_F(ChatDecisions, OnlyTheForceCardGrantsTheConfirmation)
{
    IdeSimulator simulator;
    if (!simulator.simulator.installed)
        QUORVANTIS_MISSING_PEER("QuorvantisSIM is not built");
    MainWindow window;
    AiChatDialog *dialog = openChatOnProject(window, {"PLC_0"});
    ASSERT_TRUE(dialog);
    PLC_Project *plc = window.project()->findPlc("PLC_0");
    {
        // The simulation is started directly here and not through a card, since this test is about
        // the force. The block ends the answerer, so later boxes are not confirmed by it.
        ModalAnswerer answerer([](QWidget *modal) {
            if (auto *box = qobject_cast<ModernMessageBox *>(modal))
                clickBoxButton(box, QMessageBox::Yes);
        });
        QString error;
        ASSERT_TRUE(plc->startVirUvuulation(&error)) << error.toStdString();
    }
    ASSERT_TRUE(plc->online);
    ChartSessionPane *pane = loadedPaneOf(dialog);
    ASSERT_TRUE(pane);
    // Kept as one object because the apply call below repeats the same arguments and adds just the
    // mode and the token.
    const QJsonObject force{{"action", "propose_force"},
                            {"plc_name", "PLC_0"},
                            {"purpose", "Check that the pump latches"},
                            {"items", QJsonArray{QJsonObject{{"name", "M0.0"}, {"to_value", "TRUE"}}}}};
    ASSERT_TRUE(pushRoute(server, "force the pump input"));
    ASSERT_TRUE(server.push(toolCallReply("Command", force, "call-propose")));
    // This question carries no offer arguments. The force card appears because a proposal was made
    // earlier in the same turn; a plain question without one stays text.
    ASSERT_TRUE(server.push(toolCallReply("ask_user", {{"question", "Force M0.0 to TRUE in the simulator?"}})));
    sendRequest(pane, "Force the pump input and watch the latch");
    // On failure the log shows the result of the proposal, as a refused proposal is the likeliest
    // reason for a missing card.
    ASSERT_TRUE(waitFor([&] { return liveCard<ForceConfirmPickWidget>(pane) && pane->agentChart()->isAwaitingClarification(); }))
        << toolResult(pane->session(), "call-propose").toStdString();
    ForceConfirmPickWidget *card = liveCard<ForceConfirmPickWidget>(pane);
    QTest::qWait(150);
    QuorvantisTest::keepScreenshot(dialog->grab().toImage(), "ai-chat/decision-force-card.png");

    QTest::mouseClick(buttonWithText(card, "Apply force"), Qt::LeftButton);
    const QJsonObject sent = lastUserMessage(pane->session());
    // The conversation shows this short sentence, while the token stands in the content, which is
    // what the model receives.
    EXPECT_EQ(sent["user_plain"].toString(), "Apply the force experiment");
    EXPECT_EQ(sent["force_confirm_ui_action"].toString(), "apply");
    const QString content = sent["content"].toString();
    // The token is the last word of the content: the text after the last space. With no space at
    // all, lastIndexOf() gives -1 and the whole content would be taken.
    const QString token = content.mid(content.lastIndexOf(' ') + 1);
    EXPECT_FALSE(token.isEmpty());
    QJsonObject apply = force;
    apply.insert("mode", "apply");
    apply.insert("confirm_token", token);
    // This reply can be written no earlier, because the token exists only once the user has
    // clicked. It is pushed before settled() starts to wait for the loop.
    ASSERT_TRUE(server.push(toolCallReply("Command", apply, "call-apply")));
    ASSERT_TRUE(server.push(streamedText("The force ran in the simulator.")));
    ASSERT_TRUE(settled(pane));
    bool tokenReachedTheModel = false;
    for (const QJsonObject &request : server.requests())
        tokenReachedTheModel = tokenReachedTheModel || request.value("body").toString().contains(token);
    EXPECT_TRUE(tokenReachedTheModel) << "the answer to the question carries the token";
    // The apply call has to have produced a JSON result. What matters is that it was not turned
    // away for want of a confirmation; whether the force then worked is not checked here.
    const QJsonObject applied = QJsonDocument::fromJson(toolResult(pane->session(), "call-apply").toUtf8()).object();
    EXPECT_FALSE(applied.isEmpty());
    EXPECT_NE(applied["error"].toString(), "confirmation_required") << QJsonDocument(applied).toJson().toStdString();
    // Asking for the token once more has to fail, since the apply call has used it up. A second
    // force therefore needs a second click.
    EXPECT_FALSE(pane->agentChart()->toolExecutor()->toolContext()->consumeConfirmation(token)) << "spent once";
    plc->closeconnect();
}

namespace {

// The shell frames of the user bubbles in a row.
int userBubblesIn(QWidget *row)
{
    // Counts 0 for a missing row, so a caller gets a failed comparison and not a crash.
    return row ? row->findChildren<QFrame *>("ChartUserShell").size() : 0;
}

// A project archive of the session folder for that message's backup id.
bool hasTurnArchive(const QString &sessionsFolder, ChartSessionPane *pane, const QJsonObject &message)
{
    // The archive lies at <sessions folder>/<session id>/<backup id>.prj.data, so the message's
    // own id is enough to find it.
    return QFileInfo::exists(sessionsFolder + "/" + pane->sessionId() + "/"
                             + message.value("user_backup_id").toString() + ".prj.data");
}

// Whether the message's turn archive is whole: a worker writes it after the send, and the session records its md5
// once it is done. Waits for it at most 15 s.
bool turnArchiveWritten(const QString &sessionsFolder, ChartSessionPane *pane, const QJsonObject &message)
{
    // Just the id is taken from the passed message, which is a copy from the moment of sending.
    // The md5 is added to the stored message later, so each poll reads the session's messages
    // again.
    const QString id = message.value("user_backup_id").toString();
    return waitUntil([&] {
        for (const QJsonValue &value : pane->session()->messages()) {
            const QJsonObject stored = value.toObject();
            // Both are asked for: the recorded md5 says that the worker has finished, and the file
            // check says that the archive is really there. A missing "project_backup" reads as an
            // empty md5 and keeps the wait going.
            if (stored.value("user_backup_id").toString() == id)
                return !stored.value("project_backup").toObject().value("md5").toString().isEmpty()
                       && hasTurnArchive(sessionsFolder, pane, stored);
        }
        return false;
    }, 15000);
}

// The plain text the row's labels and text views show.
QString shownText(QWidget *row)
{
    // Reads the widgets and not the stored messages, so a test can tell what the user sees from
    // what the session holds.
    QStringList texts;
    for (const QLabel *label : row->findChildren<QLabel *>())
        texts << label->text();
    for (const QTextEdit *view : row->findChildren<QTextEdit *>())
        texts << view->toPlainText();
    return texts.join('\n');
}

bool hasHanText(const QString &text)
{
    // Looks for characters of the main block of CJK ideographs, 0x4E00 to 0x9FFF with both ends
    // included. One such character is enough.
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    }
    return false;
}

struct ContinuationCase
{
    const char *name;
    // Null where the text of the question is not checked. Otherwise it has to be a whole line of
    // the stored question and also appear in the row.
    const char *questionShows;  // a line of the agent's question
    QStringList plcs;
    const char *request;
    std::function<bool(ScriptedHttpServer &)> question;  // the replies that end in the agent's question
    // Each kind of question has a waiting state of its own in the loop, so the case names the one
    // it expects.
    std::function<bool(AgentChart *)> waiting;
    const char *answer;
    std::function<bool(ScriptedHttpServer &)> afterAnswer;  // the replies of the rest of the turn
};

} // namespace

// A typed answer while the agent waits for the user (its question, the kind of task, the target PLC) answers
// inside the running turn: its bubble joins the turn's row, the message carries no IDE context and takes no
// project backup, and the turn goes on to its reply.
TEST_F(ChatDecisions, ATypedAnswerToAWaitingAgentContinuesTheTurn)
{
    // Makes a step that pushes one final text. It keeps just the pointer, which is fine for the
    // string literals passed here because they live as long as the program.
    const auto finalText = [](const char *text) {
        return [text](ScriptedHttpServer &server) { return server.push(streamedText(text)); };
    };
    // The cases differ in how much of the planning is repeated after the answer. A clarification
    // goes straight on to the reply, the kind of task needs a new route, and a target PLC needs
    // both the verdict and the route again.
    const ContinuationCase cases[] = {
        {"question", nullptr, {"PLC_0"}, "Add a timer to the line",
         [](ScriptedHttpServer &server) {
             return pushRoute(server, "timer base")
                    && server.push(toolCallReply("ask_user", {{"question", "Which timer base does the line use?"}}));
         },
         [](AgentChart *chart) { return chart->isAwaitingClarification(); }, "Ten milliseconds",
         finalText("The timer uses a base of ten milliseconds.")},
        {"kind of task", "• [Project Explore] The user wants to know what the project ho...",
         {"PLC_0"}, "Sort out the thing over there",
         [](ScriptedHttpServer &server) {
             // No skill and a confidence of 0.1 leave the loop without a kind of task to work on,
             // so it asks the user instead of guessing.
             return server.push(completionReply(compact({{"dispatch", "intent_route"}, {"brief", "unclear"}})))
                    && server.push(completionReply(
                        compact({{"distilled_request", "unclear"}, {"skills", QJsonArray{}}, {"confidence", 0.1}})));
         },
         [](AgentChart *chart) { return chart->isAwaitingUserAnswer(); }, "Show me the blocks of the project",
         [](ScriptedHttpServer &server) {
             return server.push(completionReply(compact({{"distilled_request", "Show the blocks of the project"},
                                                         {"skills", QJsonArray{"project-explore"}},
                                                         {"confidence", 0.9}})))
                    && server.push(streamedText("The project holds the block Main."));
         }},
        {"target PLC", nullptr, {"PLC_0", "PLC_1"}, "Check the counter of one PLC",
         [](ScriptedHttpServer &server) {
             return server.push(
                 completionReply(compact({{"dispatch", "ui_gate"}, {"create_kind", "plc"}, {"gate_mode", "pick"}})));
         },
         [](AgentChart *chart) { return chart->isAwaitingPlcTarget(); }, "PLC_1",
         [](ScriptedHttpServer &server) {
             return pushRoute(server, "counter of PLC_1") && server.push(streamedText("The counter of PLC_1 counts up."));
         }},
    };
    for (const ContinuationCase &c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window;
        ChartSessionPane *pane = openPaneOnProject(window, c.plcs);
        ASSERT_TRUE(pane);
        ASSERT_TRUE(c.question(server));
        sendRequest(pane, c.request);
        // Also waits until the pane no longer counts the agent as busy, so the answer is typed
        // into a pane that has taken in the question.
        ASSERT_TRUE(waitFor([&] { return c.waiting(pane->agentChart()) && !pane->isAgentBusy(); }))
            << QJsonDocument(pane->session()->messages()).toJson().toStdString();
        QTest::qWait(100);
        const QJsonObject request = lastUserMessage(pane->session());
        EXPECT_TRUE(request.contains("ide_context"));
        // The turn's first message is the counterpart to the checks below: it does have an IDE
        // context and an archive, so their absence on the answer means something. Waiting here
        // also keeps a late archive from being mistaken for the answer's.
        EXPECT_TRUE(turnArchiveWritten(sessionsFolder, pane, request));
        const QList<QWidget *> rowsBefore = pane->conversationList()->rowWidgetsExceptTail();
        ASSERT_FALSE(rowsBefore.isEmpty());
        // The widget itself is kept, so the later count of bubbles shows that the answer went into
        // this very row and not into a rebuilt or a new one.
        QWidget *turnRow = rowsBefore.last();
        EXPECT_EQ(userBubblesIn(turnRow), 1);
        if (c.questionShows) {
            // Each assistant message overwrites the one before, which leaves the latest, the
            // agent's question.
            QString question;
            for (const QJsonValue &message : pane->session()->messages()) {
                if (message.toObject().value("role").toString() == "assistant")
                    question = message.toObject().value("content").toString();
            }
            EXPECT_TRUE(question.split('\n').contains(c.questionShows)) << question.toStdString();
            EXPECT_FALSE(hasHanText(question)) << "an English IDE asks in English: " << question.toStdString();
            EXPECT_TRUE(shownText(turnRow).contains(c.questionShows)) << shownText(turnRow).toStdString();
        }

        ASSERT_TRUE(c.afterAnswer(server));
        // Marks where the answer's requests begin. Searching from this index keeps earlier
        // requests, which may hold the same words, out of the check further down.
        const int requestsBefore = server.requests().size();
        sendRequest(pane, c.answer);
        const QJsonObject answer = lastUserMessage(pane->session());
        EXPECT_EQ(answer["content"].toString(), c.answer);
        EXPECT_EQ(answer["user_plain"].toString(), c.answer);
        EXPECT_FALSE(answer.contains("ide_context"));
        EXPECT_FALSE(answer.contains("project_backup"));
        EXPECT_FALSE(answer["user_backup_id"].toString().isEmpty()) << "the session gives every message its id";
        EXPECT_NE(answer["user_backup_id"].toString(), request["user_backup_id"].toString());
        // The answer has a backup id like other messages, so only the missing file shows that no
        // backup was taken for it.
        EXPECT_FALSE(hasTurnArchive(sessionsFolder, pane, answer));
        EXPECT_EQ(userBubblesIn(turnRow), 2) << "the answer joins the turn's row";
        EXPECT_EQ(pane->conversationList()->rowWidgetsExceptTail().size(), rowsBefore.size());

        ASSERT_TRUE(settled(pane));
        EXPECT_TRUE(waitFor([&] { return closingCaptionOfLastRow(pane).startsWith("This turn: "); }))
            << QJsonDocument(pane->session()->messages()).toJson().toStdString();
        const QString reply = pane->session()->messages().last().toObject().value("content").toString();
        EXPECT_FALSE(reply.isEmpty());
        bool answerReachedTheModel = false;
        const QList<QJsonObject> requests = server.requests();
        for (int i = requestsBefore; i < requests.size(); ++i)
            answerReachedTheModel = answerReachedTheModel || requests.at(i).value("body").toString().contains(c.answer);
        EXPECT_TRUE(answerReachedTheModel);
        QTest::qWait(150);
        QuorvantisTest::keepScreenshot(pane->window()->grab().toImage(),
                                       QStringLiteral("ai-chat/continuation-%1.png").arg(QString(c.name).replace(' ', '-')));
    }
}

// Enter in an empty composer while the plan card waits starts the plan: "Start executing the plan" goes out as
// a new turn with its own backup and no "user_plain", and the agent leaves the card's wait.
TEST_F(ChatDecisions, AnEmptySendWhileThePlanWaitsStartsIt)
{
    MainWindow window;
    ChartSessionPane *pane = openPaneOnProject(window, {"PLC_0"});
    ASSERT_TRUE(pane);
    PlanCardWidget *card = planCardOfTheTank(pane, server);
    ASSERT_TRUE(card);
    const int rows = pane->conversationList()->rowWidgetsExceptTail().size();
    const int sent = userMessageCount(pane->session());
    // A typed start is read by the model first, so the script has one reply more than for a click
    // on the card's Start button: the intent "confirm" comes before the first step's reply.
    ASSERT_TRUE(server.push(completionReply(compact({{"intent", "confirm"}}))));
    ASSERT_TRUE(server.push(completionReply("Hardware checked.")));
    auto *composer = pane->findChild<QPlainTextEdit *>("ChartSessionComposer");
    // The test rests on an empty composer; text left in it would be sent as a remark on the plan
    // and not as its start.
    ASSERT_TRUE(composer->toPlainText().isEmpty());
    composer->setFocus();
    QTest::keyClick(composer, Qt::Key_Return);
    ASSERT_EQ(userMessageCount(pane->session()), sent + 1);
    const QJsonObject start = lastUserMessage(pane->session());
    EXPECT_EQ(start["content"].toString(), "Start executing the plan");
    EXPECT_FALSE(start.contains("user_plain"));
    EXPECT_TRUE(start.contains("ide_context"));
    EXPECT_TRUE(turnArchiveWritten(sessionsFolder, pane, start));
    EXPECT_EQ(pane->conversationList()->rowWidgetsExceptTail().size(), rows + 1) << "a turn of its own";
    EXPECT_TRUE(waitFor([&] { return !pane->agentChart()->isAwaitingPlanConfirmation(); }));
    bool confirmAsked = false;
    // Looks through the request bodies for the sentence, which shows that the model was asked
    // about it and that the plan was not started by the pane alone.
    for (const QJsonObject &request : server.requests())
        confirmAsked = confirmAsked || request.value("body").toString().contains("Start executing the plan");
    EXPECT_TRUE(confirmAsked);
    pane->agentChart()->stop();
    EXPECT_TRUE(waitFor([&] { return !pane->agentChart()->isLoopActive(); }));
}

// A revert pressed as soon as the agent waits for the user's answer takes the project back to the turn's own
// backup, which the pane waits for when its worker still writes it.
TEST_F(ChatDecisions, ARevertPressedAtOnceWaitsForTheTurnsBackup)
{
    MainWindow window;
    ChartSessionPane *pane = openPaneOnProject(window, {"PLC_0"});
    ASSERT_TRUE(pane);
    ASSERT_TRUE(server.push(completionReply(compact({{"dispatch", "intent_route"}, {"brief", "unclear"}}))));
    ASSERT_TRUE(server.push(
        completionReply(compact({{"distilled_request", "unclear"}, {"skills", QJsonArray{}}, {"confidence", 0.1}}))));
    // A worker slower than the question, so that the agent waits before the archive is whole.
    ChartSessionBackup::setBackupWorkerHook([](const QString &) { QThread::msleep(300); });
    sendRequest(pane, "Sort out the thing over there");
    // The delay is meant for the backup of the request just sent, so it is taken off again before
    // the revert does its own work.
    ChartSessionBackup::setBackupWorkerHook({});
    // Copied now because the revert removes the message from the session, and the last check still
    // needs its backup id.
    const QJsonObject request = lastUserMessage(pane->session());
    QToolButton *revert = nullptr;
    // The button is looked up again at each poll, as the bubble may not be there yet. The agent
    // has to be waiting and the button visible, which is the earliest point at which a user could
    // press it.
    ASSERT_TRUE(waitFor([&] {
        QFrame *shell = pane->findChild<QFrame *>("ChartUserShell");
        revert = shell ? shell->findChild<QToolButton *>("ChartUserBubbleUndoBtn") : nullptr;
        return pane->agentChart()->isAwaitingUserAnswer() && revert && revert->isVisible();
    })) << QJsonDocument(pane->session()->messages()).toJson().toStdString();
    QStringList boxes;
    {
        // Two boxes are expected: the question whether to revert, and then the result. Their texts
        // are kept in that order, and each box is answered with Yes where it has such a button.
        ModalAnswerer answerer([&boxes](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                boxes << box->text();
            answerWith(QDialogButtonBox::Yes)(modal);
        });
        QTest::mouseClick(revert, Qt::LeftButton);
        // Waits inside the block so that the answerer is still there for the second box. That box
        // can come well after the click, because the pane first waits for the delayed archive.
        ASSERT_TRUE(waitFor([&] { return boxes.size() >= 2; })) << boxes.join('\n').toStdString();
    }
    EXPECT_TRUE(boxes.at(1).startsWith("The project has been restored")) << boxes.at(1).toStdString();
    // The reverted turn was the whole conversation, so no user message is left. Its text goes back
    // into the composer, ready to be changed and sent again.
    EXPECT_EQ(userMessageCount(pane->session()), 0);
    EXPECT_EQ(pane->findChild<QPlainTextEdit *>("ChartSessionComposer")->toPlainText(), "Sort out the thing over there");
    EXPECT_FALSE(hasTurnArchive(sessionsFolder, pane, request)) << "the reverted turn's archive is deleted";
}
