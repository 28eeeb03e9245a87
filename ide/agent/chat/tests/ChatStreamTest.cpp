/*
 * Plays the agent's part towards a real chat pane: the tests emit the agent's signals themselves
 * and read back the widgets that result. RunningTurn opens a pane with one turn in progress. From
 * there, whole tagged chunks arrive through assistantAppended and pieces of text through
 * assistantStreamDelta. Replies and questions become cards inside the turn's widget, while
 * thinking, plan and tool lines gather in a streaming bubble at the tail of the conversation list.
 * The busy flag decides whether that bubble may appear. The last test fills the session instead
 * and ends the turn with busyChanged.
 */
#include <agent/ChartNestedLoopGuard.h>
#include <agent/chat/ChartLiveTurnView.h>
#include <agent/chat/ChartSessionPane.h>
#include <agent/chat/ChartUiPulse.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/chatpane/ChartSessionVirtualList.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTest>

namespace {

// A shown pane with one running turn; the agent's busy state is the test's.
struct RunningTurn
{
    // The busy probe is installed before beginTurn(). It captures this and reads the field when
    // called, so a test changes the agent's state just by setting busy.
    RunningTurn()
    {
        pane.resize(700, 600);
        pane.show();
        QApplication::processEvents();
        live = pane.liveTurn();
        live->setBusyProbe([this] { return busy; });
        ChatMessageNode user;
        user.isUser = true;
        user.text = QStringLiteral("Explain [@PLC0/Main]");
        turn = live->beginTurn(user, 0);
        QApplication::processEvents();
    }
    // As the agent relays them.
    void chunk(const QString &text) { emit pane.agentChart()->assistantAppended(text); }
    // Reasoning is the default, which is why the bodies expected below start with "[Thinking] ".
    void delta(const QString &text, bool reasoning = true) { emit pane.agentChart()->assistantStreamDelta(text, reasoning); }
    QString body() const { return live->streamingBody() ? live->streamingBody()->toPlainText() : QString(); }
    // Finds only the cards in this turn. The streaming body is a QPlainTextEdit outside this
    // search, so streamed text does not count as a reply.
    QStringList replies() const
    {
        QStringList out;
        for (QTextBrowser *browser : turn->findChildren<QTextBrowser *>(QStringLiteral("ChartAssistantBody")))
            out << browser->toPlainText();
        return out;
    }
    // The registry pointer is null: no user is signed in, and the signals come from the test.
    ChartSessionPane pane{nullptr, QStringLiteral("3f0e4f5c-1c39-4d2b-8a57-6f3a0d1e9b21"), QStringLiteral("New chat")};
    ChartLiveTurnView *live = nullptr;
    QWidget *turn = nullptr;
    bool busy = true;
};

} // namespace

// The first delta creates the bubble and writes the prefix; the second only appends, so the prefix
// stands once.
TEST(ChatStream, DeltasGrowTheStreamingBubbleAtTheTail)
{
    RunningTurn run;
    ChartSessionVirtualList *list = run.pane.conversationList();
    EXPECT_EQ(run.turn->objectName(), "ChartSessionTurn");
    EXPECT_TRUE(run.turn->findChild<QFrame *>("ChartUserShell"));
    EXPECT_TRUE(list->containsRowWidget(run.turn));

    run.delta("Reading the ");
    ASSERT_TRUE(run.live->streamingBubble());
    EXPECT_EQ(run.live->streamingBubble()->objectName(), "ChartSessionStreamingBubble");
    EXPECT_EQ(list->tailWidget()->objectName(), "ChartSessionThinkingRow");
    EXPECT_EQ(list->rowWidgets().last(), list->tailWidget());
    EXPECT_EQ(run.body(), "[Thinking] Reading the ");
    run.delta("network.");
    EXPECT_EQ(run.body(), "[Thinking] Reading the network.");
    EXPECT_FALSE(run.live->streamingBody()->isHidden());
    EXPECT_EQ(run.live->streamingBubble()->findChild<QLabel *>("ChartSessionThinkingLabel")->text(), "Think…");

    // Ending the turn removes the tail row but leaves the turn's own row in the list.
    run.live->finishTurn();
    EXPECT_EQ(list->tailWidget(), nullptr) << "the streaming bubble goes with the turn";
    EXPECT_TRUE(list->containsRowWidget(run.turn));
}

// A model may stream a text that has already arrived as a reply chunk. Such an echo must not show
// a second time in the bubble, but a short piece that merely occurs in the reply is still new
// text.
TEST(ChatStream, ReplyChunksBecomeCardsAndTheirEchoIsNotStreamed)
{
    RunningTurn run;
    // The tag is accepted in lower case and after leading spaces, and the blank space around the
    // text is trimmed.
    run.chunk("  [speak]\n\n   The main block has 3 networks; network 2 latches the pump.  \n\n");
    EXPECT_EQ(run.replies(), QStringList{"The main block has 3 networks; network 2 latches the pump."});
    auto *caption = run.turn->findChild<QLabel *>("ChartAssistantCaption");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), "Reply");
    EXPECT_TRUE(run.turn->findChild<QWidget *>("ChartSessionLiveFormalWrap"));

    // The reply of 58 characters: its own text, a 48-character piece of it and an 18-character one.
    struct Case {
        QString delta;
        bool shown;
    };
    // The first row differs from the reply only in a double space and a line break, so whitespace
    // must not matter in the comparison.
    const Case cases[] = {
        {"The  main block has 3 networks;\nnetwork 2 latches the pump.", false},
        {"The main block has 3 networks; network 2 latches", false},
        {"network 2 latches ", true},
    };
    // A separate turn with a 40-character reply: a 30-character part of it is held back, a
    // 19-character part is shown. Nothing here pins the border between the two.
    RunningTurn forty;
    forty.chunk("[Speak]\n" + QString("0123456789").repeated(4));
    forty.delta(QString("0123456789").repeated(3));
    EXPECT_TRUE(forty.body().isEmpty()) << "30 characters inside a 40-character reply";
    forty.delta(QString("0123456789").repeated(2).left(19));
    EXPECT_EQ(forty.body(), "[Thinking] " + QString("0123456789").repeated(2).left(19));
    for (const Case &c : cases) {
        // The body keeps growing, so each row is judged by whether the body changed, not by its
        // content.
        const QString before = run.body();
        run.delta(c.delta);
        EXPECT_EQ(run.body() != before, c.shown) << c.delta.toStdString();
    }
}

// Three states: idle, where a progress chunk and a late delta leave no bubble but a question still
// gets its card; busy, where progress lines add up; and a turn whose row has left the list.
TEST(ChatStream, IdleChunksPlanProgressAndAGoneTurn)
{
    RunningTurn run;
    run.busy = false;
    run.chunk("[PlanProgress]\nPlan progress ●○");
    run.delta("late delta");
    EXPECT_EQ(run.live->streamingBubble(), nullptr) << "nothing but cards while idle";
    run.chunk("[AI/AskUser]\nWhich PLC?");
    EXPECT_EQ(run.replies(), QStringList{"Which PLC?"});

    run.busy = true;
    run.chunk("[PlanProgress]\nPlan progress ●○");
    EXPECT_EQ(run.body(), "· Plan progress ●○") << "no line break into an empty body";
    run.chunk("[PlanProgress]\nPlan progress ✓●");
    EXPECT_EQ(run.body(), "· Plan progress ●○\n· Plan progress ✓●");
    EXPECT_EQ(run.live->streamingBubble()->findChild<QLabel *>("ChartSessionThinkingLabel")->text(), "Working…");

    RunningTurn gone;
    // With its row removed the turn has no host for cards, so both kinds of signal must be dropped
    // without opening a new bubble.
    gone.pane.conversationList()->removeRow(gone.turn);
    gone.chunk("[Speak]\nhello");
    gone.delta("hello");
    EXPECT_EQ(gone.live->streamingBubble(), nullptr);
    EXPECT_EQ(gone.live->assistantHost(), nullptr);
}

// The pulse timer must not render while a nested event loop runs, yet the render asked for
// meanwhile must not be lost.
TEST(ChatStream, ThePulseRestsWhileTheAssistantWaits)
{
    RunningTurn run;
    ChartUiPulse *pulse = run.pane.uiPulse();
    QSignalSpy rendered(pulse, &ChartUiPulse::renderDue);
    // The guard is static, so each enter() needs its leave(). The checks in between are EXPECTs,
    // which carry on after a failure, so leave() is reached and later tests do not start inside a
    // wait.
    ChartNestedLoopGuard::enter();
    EXPECT_TRUE(pulse->nestedLoopActive());
    run.delta("text during a wait");
    EXPECT_FALSE(pulse->isRunning()) << "armed inside the wait, it waits";
    // Runs the event loop, so a timer that was wrongly started would have time to fire.
    QTest::qWait(250);
    EXPECT_EQ(rendered.count(), 0);
    ChartNestedLoopGuard::leave();
    EXPECT_TRUE(pulse->isRunning()) << "the pending render restarts the pulse when the wait ends";
    EXPECT_TRUE(rendered.wait(1000));
    QTest::qWait(150);
    EXPECT_FALSE(pulse->isRunning()) << "without deadlines it stops";
    // A wait during which nothing was requested must not start the pulse on leaving.
    ChartNestedLoopGuard::enter();
    ChartNestedLoopGuard::leave();
    EXPECT_FALSE(pulse->isRunning()) << "and stays stopped";
}

TEST(ChatStream, ControlChunksBecomeTranscriptLinesInTheStreamingBody)
{
    // Each chunk in turn, and the body's new last line after it (empty: the chunk adds nothing).
    struct Case {
        QString chunk;
        QString line;
    };
    // The rows build on each other. The speak call sets the last spoken text, so the thinking line
    // that repeats it adds nothing. Neither ask_user nor a capitalised "Speak" sets it, so
    // thinking the same question afterwards does show. In the plan row a known tool gets its
    // display name, an unknown one keeps its raw name.
    const Case cases[] = {
        {"[PlannerPlan]\n- action: edit Main\n- allowed_tools: ask_user, no_such_tool",
         "Plan  action=edit Main  allow Ask user, no_such_tool"},
        {"[CompletionAudit]\n- decision: done\n- reason: all networks compile", "Audit  done  all networks compile"},
        {"[ToolCall]\n- name: speak\n- arguments: {\"text\": \"  Pump   latched in network 2  \"}", ""},
        {"[Thinking] Pump latched in network 2", ""},
        {"[ToolCall]\n- name: ask_user\n- arguments: {\"text\": \"Which PLC should run the pump?\"}", ""},
        {"[ToolCall]\n- name: Speak\n- arguments: {\"text\": \"Which PLC should run the pump?\"}", ""},
        {"[Thinking] Which PLC should run the pump?", "Think  Which PLC should run the pump?"},
        {"[ToolResult]\nok", ""},
    };
    RunningTurn run;
    QString lastLine;
    for (const Case &c : cases) {
        run.chunk(c.chunk);
        // An unchanged last line is taken as "nothing added". A chunk that repeated the previous
        // line would look the same, so neighbouring rows need different lines.
        const QString line = run.body().section(QLatin1Char('\n'), -1);
        EXPECT_EQ(line == lastLine ? QString() : line, c.line) << c.chunk.toStdString();
        lastLine = line;
    }
    EXPECT_EQ(run.live->lastSpeakText(), "Pump latched in network 2") << "only an exact speak call names the reply";
    ASSERT_TRUE(run.live->streamingBubble());
    EXPECT_EQ(run.live->streamingBubble()->findChild<QLabel *>("ChartSessionThinkingLabel")->text(),
              "Generating reply…");
}

// No chunk is sent in this test, so the reply card can only come from the session's messages,
// which must be stored before busyChanged announces the end.
TEST(ChatStream, AFinishedTurnEndsWithItsTokenUsageLine)
{
    RunningTurn run;
    AgentSession *session = run.pane.session();
    ASSERT_TRUE(session);
    session->appendUserMessage("Explain [@PLC0/Main]", {});
    session->appendAssistantText("Main latches the pump.");
    // Goes to the user message although the assistant text was appended after it. 65000 ms is 65
    // s, shown as 1:05.
    session->mergeIntoLastUserMessage(
        {{"turn_usage", QJsonObject{{"total_tokens", 12}, {"lifetime_total_tokens", 56}, {"elapsed_ms", 65000}}}});
    // The probe has to agree with the signal emitted next.
    run.busy = false;
    emit run.pane.agentChart()->busyChanged(false);
    QApplication::processEvents();

    EXPECT_EQ(run.replies(), QStringList{"Main latches the pump."});
    QLayout *rows = run.turn->layout();
    ASSERT_TRUE(rows && rows->count() > 0);
    // The usage line must be the last item of the turn's layout, below the reply.
    QWidget *last = rows->itemAt(rows->count() - 1)->widget();
    ASSERT_TRUE(last);
    QStringList captions;
    for (QLabel *caption : last->findChildren<QLabel *>("ChartAssistantCaption"))
        captions << caption->text();
    EXPECT_EQ(captions, QStringList{"This turn: 12 tokens · Total: 56 tokens · 1:05"});
}
