// The pane's small controls on a real pane: the folded reasoning of a stored
// reply and its Expand button, the send/stop button and the revert button
// while the real agent waits on a stalled model, the review offer below a
// finished reply, and the heights reserved in a row.
#include "ChatCloudFixture.h"
#include "ChatModalAnswer.h"

#include <agent/chat/ChartLiveTurnView.h>
#include <agent/chat/ChartRowReservations.h>
#include <agent/chat/ChartThoughtBlock.h>
#include <agent/chat/RequirementReviewOfferWidget.h>
#include <agent/chatpane/ChartSessionVirtualList.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/session/ChartSessionBackup.h>
#include <agent/settings/AiAgentSettings.h>
#include <agent/settings/ChartUserRegistry.h>
#include <agent/mcp/McpManifest.h>
#include <agent/tools/McpPluginRegistry.h>

#include <PrintQt.h>
#include <TestScreenshots.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// One line more than a folded block shows, while kThreeLines is exactly at that limit; the folding
// tests depend on this difference.
const QString kFourLines = QStringLiteral("Read the network.\nCheck the counter.\nCompare the preset.\nAnswer.");
const QString kThreeLines = QStringLiteral("Read the network.\nCheck the counter.\nAnswer.");

// A new id for each pane keeps the stored sessions of the tests apart.
QString newSessionId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Counts what the session has recorded, not the bubbles on screen, so it tells whether a click
// really sent a message.
int userMessageCount(AgentSession *session)
{
    int count = 0;
    for (const QJsonValue &message : session->messages())
        count += message.toObject().value("role").toString() == "user" ? 1 : 0;
    return count;
}

// Looks the button up by its choice value, such as "review" or "skip", and not by its label, which
// the offer can set itself. The result is null when the card has no such button.
QPushButton *cardButton(QWidget *card, const QString &value)
{
    return card->findChild<QPushButton *>("ChartCardButton_" + value);
}

} // namespace

// For tests that need neither a server nor a signed-in user: their panes get a null registry, and
// agent signals are emitted by hand where needed.
class ChatControls : public ChatFixture
{
};

TEST_F(ChatControls, StoredReasoningFoldsAtFourLinesAndExpandShowsItWhole)
{
    ChartSessionPane pane(nullptr, newSessionId(), "New chat");
    // Stored before the history loads, as a session file would hold them.
    pane.session()->appendUserMessage("Explain the counter", {});
    // The third argument is the reasoning stored with the reply; the two replies differ in it by
    // one line, which puts them on either side of the folding limit.
    pane.session()->appendAssistantMessage("The counter counts parts.", {}, kFourLines);
    pane.session()->appendUserMessage("And the preset?", {});
    pane.session()->appendAssistantMessage("The preset is 10.", {}, kThreeLines);
    pane.resize(700, 600);
    pane.show();
    ASSERT_TRUE(waitForHistory(&pane));

    const QList<ChartThoughtBlock *> blocks = pane.findChildren<ChartThoughtBlock *>("ChartSessionThoughtBlock");
    ASSERT_EQ(blocks.size(), 2);
    // The blocks come in the order of the replies, so the first one has the four lines.
    ChartThoughtBlock *folded = blocks[0];
    ChartThoughtBlock *whole = blocks[1];
    EXPECT_EQ(whole->body()->text(), kThreeLines);
    EXPECT_TRUE(whole->expandButton()->isHidden()) << "three lines are shown as they are";
    const QString shown = folded->body()->text();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026"))) << shown.toStdString();
    EXPECT_EQ(shown.count('\n'), 2) << "three lines of the four";
    // Without the ellipsis the folded text must be an unchanged beginning of the full one.
    EXPECT_TRUE(kFourLines.startsWith(shown.chopped(1)));
    ASSERT_FALSE(folded->expandButton()->isHidden());
    EXPECT_EQ(folded->expandButton()->text(), "Expand");

    QWidget *row = pane.conversationList()->rowWidgetsExceptTail().first();
    // Taken before the click, as the height to compare the expanded row with.
    const int foldedRow = pane.conversationList()->rowHeightOf(row);
    QuorvantisTest::keepScreenshot(&pane, "chat/pane-thought-folded.png");
    QTest::mouseClick(folded->expandButton(), Qt::LeftButton);
    EXPECT_EQ(folded->body()->text(), kFourLines);
    EXPECT_EQ(folded->expandButton()->text(), "Collapse");
    EXPECT_GT(pane.conversationList()->rowHeightOf(row), foldedRow) << "the row grows with the shown text";
    QTest::qWait(50);
    QuorvantisTest::keepScreenshot(&pane, "chat/pane-thought-expanded.png");
    QTest::mouseClick(folded->expandButton(), Qt::LeftButton);
    EXPECT_EQ(folded->body()->text(), shown);

    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(QUORVANTIS_IDE_CHINESE_CATALOGUE)));
    QCoreApplication::installTranslator(&chinese);
    // Laying the block out again sets the button's text anew, this time through the installed
    // translator.
    layoutThoughtBlock(folded, folded->width(), 0);
    EXPECT_EQ(folded->expandButton()->text(), QString::fromUtf8("\xe5\xb1\x95\xe5\xbc\x80"));
    // Translators act on the whole application, so this one is removed before other tests compare
    // English labels.
    QCoreApplication::removeTranslator(&chinese);

    // The second argument marks the block as archived, which turns folding off: all four lines
    // show and there is no button.
    ChartThoughtBlock archived(kFourLines, true);
    layoutThoughtBlock(&archived, 400, 400);
    EXPECT_EQ(archived.body()->text(), kFourLines) << "history shows its reasoning whole";
    EXPECT_TRUE(archived.expandButton()->isHidden());
}

TEST(ChatThoughtText, ElidingKeepsWhatCannotBeMeasured)
{
    const QFont font;
    // 299 characters without a line feed, so lines can only come from wrapping at the given width.
    const QString longLine = QString("word ").repeated(60).trimmed();
    // With a width of 8 or zero lines nothing sensible can be fitted, and the text comes back
    // whole instead of as a bare ellipsis. A text that fits, or an empty one, gets no ellipsis.
    struct Case {
        QString text;
        int lines;
        int width;
        QString expected;
    } cases[] = {
        {longLine, 3, 8, longLine},
        {longLine, 0, 200, longLine},
        {"", 3, 200, ""},
        {"short", 1, 200, "short"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(elideToLines(c.text, c.lines, c.width, font), c.expected) << c.width << " " << c.lines;
    const QString one = elideToLines(longLine, 1, 200, font);
    EXPECT_TRUE(one.endsWith(QStringLiteral("\u2026"))) << one.toStdString();
    // The limit of 200 is checked without the ellipsis and the blank before it.
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(one.chopped(1).trimmed()), 200);
    EXPECT_TRUE(longLine.startsWith(one.chopped(1)));
}

TEST(ChatRowReservations, ReleasingTheLastChildNeverLeavesTheRowBelowForty)
{
    ChartRowReservations reservations;
    QWidget row;
    auto *layout = new QVBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The spacing counts in the row's total: 120 + 50 + 6 = 176. The children are only parented to
    // the row and not added to its layout, since the totals come from the reserved heights.
    layout->setSpacing(6);
    auto *card = new QWidget(&row);
    auto *body = new QWidget(&row);
    ASSERT_TRUE(reservations.reserveChildHeight(card, &row, 120));
    ASSERT_TRUE(reservations.reserveChildHeight(body, &row, 50));
    ASSERT_EQ(reservations.rowTotal(&row), 120 + 50 + 6);
    // Attached after the reservations, so it records just the releases that follow.
    QSignalSpy shrunk(&reservations, &ChartRowReservations::rowTotalShrunk);

    // Releasing "under" a widget includes the widget itself when it has a reservation: 176 - 120 -
    // 6 = 50.
    reservations.releaseChildrenUnder(card);
    EXPECT_EQ(reservations.rowTotal(&row), 50) << "the card and the spacing before the body leave";
    reservations.releaseChildrenUnder(&row);  // what lies inside the row: the body
    EXPECT_EQ(reservations.rowTotal(&row), 40) << "the last child: 50 - 50 is raised to 40";
    ASSERT_EQ(shrunk.size(), 2);
    // The signal's second argument is the new total, already raised to the minimum.
    EXPECT_EQ(shrunk.at(1).at(1).toInt(), 40);

    // The row still stands at its minimum of 40 here, so the total is read back after the new
    // reservation and not assumed.
    ASSERT_TRUE(reservations.reserveChildHeight(card, &row, 10));
    const int total = reservations.rowTotal(&row);
    // Deleting a widget must release its reservation without a call, or the row would keep the
    // height of a card that is gone.
    delete card;  // released as it goes
    EXPECT_EQ(reservations.rowTotal(&row), qMax(40, total - 10));
    EXPECT_GE(reservations.rowTotal(&row), 40);
    // The body was released with the row's children above, so this second release must change
    // nothing.
    reservations.releaseChild(body);  // no reservation any more
    EXPECT_GE(reservations.rowTotal(&row), 40);
}

// The real agent of a signed-in user: the situation verdict and the routing answer at once, then the
// reply round gets the given answer.
class ChatControlsAgent : public ChatCloudFixture
{
protected:
    // The server repeats the last reply of its sequence, so any further round gets this same
    // answer.
    void signInWithReply(const QJsonObject &reply) { signInForRounds({reply}); }
};

TEST_F(ChatControlsAgent, AToolCommandSendsWhileTheReplyRunsAQuestionStopsIt)
{
    // The stall keeps the reply running through both cases of the table; it is ended by stop()
    // below.
    signInWithReply({{"stall_ms", 20000}});  // the reply keeps running
    const QString sessionId = newSessionId();
    ChartSessionPane pane(registry.get(), sessionId, "New chat");
    // The first message has its project backup; the one sent below gets none (there is no project).
    const QString backupId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The archive's path is built from the session id and the backup id, and the message carries
    // the same backup id. That is how the pane can tell which message has a backup.
    const QString archive = ChartSessionBackup::preTurnArchivePath(registry->sessionsDirPath(), sessionId, backupId);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(archive).path()));
    QFile archiveFile(archive);
    ASSERT_TRUE(archiveFile.open(QIODevice::WriteOnly));
    archiveFile.write("archive");
    // The archive is complete on disk before the pane loads its history.
    archiveFile.close();
    pane.session()->appendUserMessage("What does Main do?", {{"user_backup_id", backupId}});
    pane.session()->appendAssistantText("It counts parts.");
    pane.resize(700, 600);
    pane.show();
    ASSERT_TRUE(waitForHistory(&pane));
    pane.modeCombo()->setCurrentIndex(2);
    QToolButton *button = pane.actionButton();
    pane.composer()->setFocus();
    QTest::keyClicks(pane.composer(), "Explain the counter");
    QTest::mouseClick(button, Qt::LeftButton);
    // Two requests are the situation verdict and the routing answer, so the third shows that the
    // turn has reached the stalled reply round.
    ASSERT_TRUE(waitFor([&] { return pane.isReplyRunning() && server.requests().size() >= 3; }));
    // Searches again on each call, so the checks after the turn don't rely on buttons found while
    // it ran.
    const auto reverts = [&pane] { return pane.findChildren<QToolButton *>("ChartUserBubbleUndoBtn"); };
    ASSERT_EQ(reverts().size(), 2);
    for (QToolButton *revert : reverts())
        EXPECT_TRUE(revert->isHidden()) << "no revert while the agent works";

    // While a reply runs, the composer's text decides what the button does: a tool name followed
    // by JSON arguments is sent, an ordinary question turns the button into Stop.
    struct Case {
        const char *composer;
        const char *tip;
        QString dialogText;
    } cases[] = {
        {R"(ListCatalog {"keyword":"TON"})", "Send", "Please open a project first."},
        {"Why does it stop?", "Stop",
         "Stop the current reply? This will restore the state before you sent this message."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.composer);
        pane.composer()->clear();
        QTest::keyClicks(pane.composer(), c.composer);
        EXPECT_EQ(button->toolTip(), c.tip);
        EXPECT_EQ(button->property("stopLook").toBool(), QString(c.tip) == "Stop");
        // The tool test finds no project; the stop question is declined.
        ModalAnswer answer(QString(c.tip) == "Stop" ? QMessageBox::No : QMessageBox::Ok);
        // The click opens a modal message box, so its answer has to be set up beforehand.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(answer.texts(), QStringList{c.dialogText});
        // Neither case ends the reply: the tool command runs beside it, and the stop question was
        // answered with No.
        EXPECT_TRUE(pane.isReplyRunning());
    }

    // Stops the agent directly; the pane's button would ask first.
    pane.agentChart()->stop();
    ASSERT_TRUE(waitFor([&] { return !pane.isReplyRunning(); }));
    ASSERT_EQ(reverts().size(), 2);
    QToolButton *revert = nullptr;
    for (QToolButton *button : reverts()) {
        // The bubble is recognised by its text, so the check does not depend on the order of the
        // buttons.
        const bool backedUp =
            ChartSessionPane::enclosingUserShell(button)->property("chartUserText").toString() == "What does Main do?";
        // isHidden reads the button's own flag, which does not depend on whether the surrounding
        // widgets are on screen.
        EXPECT_EQ(button->isHidden(), !backedUp) << "only a message with its backup offers a revert";
        if (backedUp)
            revert = button;
    }
    ASSERT_TRUE(revert);
    EXPECT_EQ(revert->toolTip(), "Revert project to before this message was sent");
    auto *shell = ChartSessionPane::enclosingUserShell(revert);
    ASSERT_TRUE(shell);
    // A double click on the text opens the bubble for editing.
    QTest::mouseDClick(shell->findChild<QPlainTextEdit *>("ChartUserBubbleLabel")->viewport(), Qt::LeftButton, {},
                       QPoint(6, 6));
    ASSERT_FALSE(shell->property("bubbleCollapsed").toBool());
    EXPECT_FALSE(revert->isVisible()) << "an expanded bubble has none";
}

TEST_F(ChatControls, AReviewOfferStaysBelowTheFinishedReplyAndAsksOnce)
{
    ChartSessionPane pane(nullptr, newSessionId(), "New chat");
    pane.resize(700, 600);
    pane.show();
    ASSERT_TRUE(waitForHistory(&pane));
    AgentSession *session = pane.session();
    // The message goes both into the session and, as a node, into the live turn: the finished
    // reply is rebuilt from the session, while the running one is shown by the live turn.
    session->appendUserMessage("Make a counter for the parts", {});
    ChatMessageNode user;
    user.isUser = true;
    user.text = "Make a counter for the parts";
    QWidget *turn = pane.liveTurn()->beginTurn(user, 0);
    session->appendAssistantText("The counter is in Main.");
    // Emitting the agent's signal stands for a reply, so no model is needed. After the marker line
    // comes JSON; its blank review label falls back to "Review coverage", while "Later" is kept.
    emit pane.agentChart()->assistantAppended(
        R"([AI/RequirementReview]
{"question":"Shall I check how well the project covers your request?","review_label":"  ","skip_label":"Later"})");
    auto *live = turn->findChild<RequirementReviewOfferWidget *>("RequirementReviewOfferWidget");
    ASSERT_TRUE(live);
    EXPECT_TRUE(waitFor([&] { return live->isVisible(); }));

    // The turn ends: its reply is rebuilt from the session and the offer stays below it.
    emit pane.agentChart()->busyChanged(false);
    // The turn container becomes null once the live turn has handed over to the finished reply.
    ASSERT_TRUE(waitFor([&] { return pane.liveTurn()->turnContainer() == nullptr; }));
    QTest::qWait(50);
    const QList<RequirementReviewOfferWidget *> cards =
        turn->findChildren<RequirementReviewOfferWidget *>("RequirementReviewOfferWidget");
    // Exactly one card: rebuilding the reply must neither drop the offer nor add a second one.
    ASSERT_EQ(cards.size(), 1);
    RequirementReviewOfferWidget *card = cards.first();
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(card->isInteractive());
    EXPECT_EQ(cardButton(card, "review")->text(), "Review coverage");
    EXPECT_EQ(cardButton(card, "skip")->text(), "Later");
    // A row lower than the card's bottom edge would cut its buttons off.
    EXPECT_GE(pane.conversationList()->rowHeightOf(turn), card->geometry().bottom()) << "the row holds the whole card";
    QuorvantisTest::keepScreenshot(&pane, "chat/pane-review-offer.png");

    const int before = userMessageCount(session);
    QTest::mouseClick(cardButton(card, "review"), Qt::LeftButton);
    // The first click locks the card before it returns, so the second one meets a disabled button.
    // The count is read without waiting because the message is recorded within the click.
    QTest::mouseClick(cardButton(card, "review"), Qt::LeftButton);
    EXPECT_EQ(userMessageCount(session), before + 1) << "two quick clicks ask once";
    const QJsonObject asked = session->lastUserMessage();
    const QString request = "Please review requirement coverage against the prior-turn artifacts: read existing "
                            "code/hardware, list functional gaps or deviations versus the original request, then ask "
                            "whether to patch them. Do not regenerate a new greenfield plan.";
    EXPECT_EQ(asked["content"].toString(), request);
    EXPECT_EQ(asked["user_plain"].toString(), request);
    // The flag marks the message as a review request, apart from its wording.
    EXPECT_EQ(asked["requirement_review"], QJsonValue(true));
    EXPECT_FALSE(cardButton(card, "review")->isEnabled());
    EXPECT_FALSE(cardButton(card, "skip")->isEnabled());
    // The click has started a turn of the agent, which must end before the pane is destroyed.
    ASSERT_TRUE(waitFor([&] { return !pane.agentChart()->isBusy(); }));
}

TEST_F(ChatControls, NotNowLocksTheOfferAndSendsNothing)
{
    ChartSessionPane pane(nullptr, newSessionId(), "New chat");
    pane.resize(700, 600);
    pane.show();
    ASSERT_TRUE(waitForHistory(&pane));
    ChatMessageNode user;
    user.isUser = true;
    user.text = "Make a counter";
    QWidget *turn = pane.liveTurn()->beginTurn(user, 0);
    // What follows the marker is no JSON here, so the whole text is taken as the question.
    emit pane.agentChart()->assistantAppended("[AI/RequirementReview]\nShall I check the coverage?");
    auto *card = turn->findChild<RequirementReviewOfferWidget *>("RequirementReviewOfferWidget");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->findChildren<QLabel *>().last()->text(), "Shall I check the coverage?") << "a plain offer is the question";
    QTest::mouseClick(cardButton(card, "skip"), Qt::LeftButton);
    // Nothing was stored in this session, so zero shows that declining sends no message.
    EXPECT_EQ(userMessageCount(pane.session()), 0);
    EXPECT_FALSE(cardButton(card, "review")->isEnabled());
    QTest::mouseClick(cardButton(card, "review"), Qt::LeftButton);
    EXPECT_EQ(userMessageCount(pane.session()), 0);
}

TEST_F(ChatControlsAgent, TheReasoningOfAFinishedReplyIsFoldedAboveIt)
{
    // The reasoning and the answer arrive as separate stream events, and the final [DONE] ends the
    // stream.
    signInWithReply({{"chunks", QJsonArray{sseEvent(sseDelta({{"reasoning_content", kFourLines}})),
                                           sseEvent(sseDelta({{"content", "The counter counts parts."}})),
                                           "data: [DONE]\n\n"}}});
    ChartSessionPane pane(registry.get(), newSessionId(), "New chat");
    pane.resize(700, 600);
    pane.show();
    ASSERT_TRUE(waitForHistory(&pane));
    pane.composer()->setFocus();
    QTest::keyClicks(pane.composer(), "Explain the counter");
    // Sends with the Return key, where the other tests click the button.
    QTest::keyClick(pane.composer(), Qt::Key_Return);
    // Both conditions are needed: the reply may have stopped while the live turn is still shown,
    // and the block checked below must be the one of the finished reply.
    ASSERT_TRUE(waitFor([&] { return !pane.isReplyRunning() && pane.liveTurn()->turnContainer() == nullptr; }, 15000));
    auto *thought = pane.findChild<ChartThoughtBlock *>("ChartSessionThoughtBlock");
    ASSERT_TRUE(thought) << QJsonDocument(pane.session()->messages()).toJson().toStdString();
    // The body holds only the folded text, so the full reasoning is read from the property.
    EXPECT_EQ(thought->property("thoughtFullText").toString(), kFourLines);
    EXPECT_FALSE(thought->expandButton()->isHidden());
    QuorvantisTest::keepScreenshot(&pane, "chat/pane-thought-of-a-reply.png");
}

// The model asks for the tool of an approved plug-in that never answers: while the call waits the window
// serves its events and the turn names the plug-in tool, and the pane's Stop ends the call and the turn.
TEST_F(ChatControlsAgent, StopEndsAPlugInCallThatNeverAnswers)
{
    // A complete tool call in one delta: its name is that of the plug-in's tool, and its arguments
    // are an empty JSON object.
    const QJsonObject call{{"index", 0},
                           {"id", "p1"},
                           {"type", "function"},
                           {"function", QJsonObject{{"name", "silent"}, {"arguments", "{}"}}}};
    signInWithReply({{"chunks", QJsonArray{sseEvent(sseDelta({{"tool_calls", QJsonArray{call}}})), "data: [DONE]\n\n"}}});
    AiAgentSettings *settings = registry->aiSettings();
    const QString plugins = QDir(settings->dataDir()).filePath("ai_agent_plugins");
    ASSERT_TRUE(QDir().mkpath(plugins));
    // The responder records what it receives in this file, which the watcher and the final check
    // both read.
    const QString record = dir.filePath("plugin.jsonl");
    // The plug-in is a Python script run over standard input and output, so the test needs an
    // interpreter at this path.
    const QJsonObject manifest{
        {"plugin_id", "responder"}, {"transport", "stdio"}, {"command", "/usr/bin/python3"},
        {"args", QJsonArray{QStringLiteral(QUORVANTIS_MCP_RESPONDER), "--stdio", "--record", record}},
        {"tools", QJsonArray{QJsonObject{{"name", "silent"}, {"read_only", true}}}}};
    const QString path = QDir(plugins).filePath("responder.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(manifest).toJson());
    file.close();
    // The approval ties the file name to the manifest's digest, so it can be computed only after
    // the file has been written and closed.
    settings->setApprovedManifests({{"responder.json", McpManifest::read(path, false, {}).digest()}});
    // Far longer than the 30 seconds waited below, so a call that ends in that time was ended by
    // Stop and not by its own timeout.
    settings->setMcpCallTimeoutSec(600);
    ASSERT_TRUE(settings->applyAll(settings->activeModelId(), settings->models(), QString(), settings->skills(), true));

    ChartSessionPane pane(registry.get(), newSessionId(), "New chat");
    pane.resize(700, 600);
    pane.show();
    ASSERT_TRUE(waitForHistory(&pane));
    // The pane is created after the settings are applied, and by now its registry must know the
    // tool, or the model's call could not reach the plug-in.
    ASSERT_TRUE(pane.agentChart()->mcpPluginRegistry()->hasTool("silent"));
    QToolButton *button = pane.actionButton();
    QString caption;
    int ticks = 0;
    bool pressed = false;
    // The timer can fire only while events are being served, so its ticks during the call show
    // that the window is not blocked.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *label = pane.findChild<QLabel *>("ChartSessionThinkingLabel");
        if (!pressed && label && label->text().startsWith("Running plug-in tool silent")) {
            caption = label->text();
            QuorvantisTest::keepScreenshot(&pane, "chat/pane_plugin_call_running.png");
            // Served while the call waits; the Stop is pressed once the plug-in has the call.
            QFile recorded(record);
            // Stop waits for at least five ticks with the caption shown and for the recorded
            // "tools/call", so it meets a call that is really under way. The tick is counted
            // first, and the file is read only from the fifth one on.
            if (++ticks >= 5 && recorded.open(QIODevice::ReadOnly) && recorded.readAll().contains("tools/call")) {
                // Set before the click, because the stop question runs its own event loop in which
                // this timer goes on firing; otherwise a later tick would click again.
                pressed = true;
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
    });
    watcher.start(20);
    // Answers Yes to the stop question, and is set up before the reply starts because the watcher
    // may press Stop at any time after that.
    ModalAnswer answer(QMessageBox::Yes);
    pane.composer()->setFocus();
    QTest::keyClicks(pane.composer(), "Explain the counter");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return pressed && !pane.isReplyRunning(); }, 30000)) << qPrintable(caption);
    watcher.stop();
    EXPECT_EQ(caption, "Running plug-in tool silent\u2026 (Stop ends it)");
    EXPECT_EQ(answer.texts(), QStringList{"Stop the current reply? This will restore the state before you sent this message."});
    // The pending call itself has ended too, not just the turn that was waiting for it.
    EXPECT_FALSE(pane.agentChart()->mcpPluginRegistry()->isCalling());
    QStringList methods;
    // The lambda reads the record in one go after the turn has ended, and gives an empty list if
    // the file cannot be opened.
    for (const QByteArray &line : [&] {
             QFile recorded(record);
             return recorded.open(QIODevice::ReadOnly) ? recorded.readAll().split('\n') : QList<QByteArray>();
         }()) {
        // Splitting at line feeds leaves an empty piece after the last line, which is no message.
        if (!line.trimmed().isEmpty())
            methods << QJsonDocument::fromJson(line).object().value("method").toString();
    }
    // The whole exchange in order: the two handshake messages and then one call, with no repeat of
    // it and no further message after the stop.
    EXPECT_EQ(methods, QStringList({"initialize", "notifications/initialized", "tools/call"}));
    // Shuts the pane down while the registry it uses and the plug-in's record folder still exist.
    pane.shutdown();
}
