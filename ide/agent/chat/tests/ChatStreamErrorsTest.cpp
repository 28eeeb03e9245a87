// A model reply that breaks, as the user meets it in a real pane with the
// real agent of a signed-in user: a cut stream is marked below what arrived
// and its retry is shown, a stalled model is named by the silence that ended
// it, and an oversized reply ends the turn with its own error.
#include "ChatCloudFixture.h"

#include <agent/chat/ChartLiveTurnView.h>
#include <agent/runtime/AgentChart.h>

#include <TestScreenshots.h>

#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QUuid>

namespace {

// A fresh id for each pane keeps the tests from sharing a session.
QString newSessionId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Packs the raw stream pieces into the script object that the scripted server plays back for one
// reply round.
QJsonObject streamOf(const QStringList &chunks)
{
    return {{"chunks", QJsonArray::fromStringList(chunks)}};
}

// A complete reply carries both a finish_reason and the closing [DONE] event. The cut reply below
// has neither, which is what makes the pane treat it as broken.
QJsonObject finishedReply(const QString &text)
{
    const QJsonObject last{{"choices", QJsonArray{QJsonObject{{"index", 0}, {"delta", QJsonObject{{"content", text}}},
                                                              {"finish_reason", "stop"}}}}};
    return streamOf({sseEvent(last), "data: [DONE]\n\n"});
}

// The readers below return an empty string while the widget they look for does not exist, so a
// waitFor loop can poll them before the bubble appears and after it is gone.
class ChatStreamErrors : public ChatCloudFixture
{
protected:
    // Types only after the history has loaded. The ASSERT leaves just this helper when it fails;
    // the calling test goes on to its own waits.
    void send(ChartSessionPane &pane)
    {
        pane.resize(700, 600);
        pane.show();
        ASSERT_TRUE(waitForHistory(&pane));
        pane.composer()->setFocus();
        QTest::keyClicks(pane.composer(), "Explain the counter");
        QTest::keyClick(pane.composer(), Qt::Key_Return);
    }
    static QString streamed(ChartSessionPane &pane)
    {
        QPlainTextEdit *body = pane.liveTurn()->streamingBody();
        return body ? body->toPlainText() : QString();
    }
    static QString caption(ChartSessionPane &pane)
    {
        QWidget *bubble = pane.liveTurn()->streamingBubble();
        QLabel *label = bubble ? bubble->findChild<QLabel *>("ChartSessionThinkingLabel") : nullptr;
        return label ? label->text() : QString();
    }
    // Waits for both signs, the reply no longer running and the live turn's container gone, so
    // that lastReply() reads the finished transcript and not a turn still being replaced.
    bool waitForTurnEnd(ChartSessionPane &pane, int timeoutMs)
    {
        return waitFor([&] { return !pane.isReplyRunning() && pane.liveTurn()->turnContainer() == nullptr; }, timeoutMs);
    }
    static QString lastReply(ChartSessionPane &pane)
    {
        const QList<QTextBrowser *> bodies = pane.findChildren<QTextBrowser *>("ChartAssistantBody");
        return bodies.isEmpty() ? QString() : bodies.last()->toPlainText();
    }
};

} // namespace

TEST_F(ChatStreamErrors, ACutReplyIsMarkedAndItsRetryShown)
{
    // The first try ends cleanly on the wire but without its end mark, in the middle of the text.
    signInForRounds({streamOf({sseEvent(sseDelta({{"content", "The answer is cu"}}))}),
                       finishedReply("The counter counts the parts.")});
    ChartSessionPane pane(registry.get(), newSessionId(), "New chat");
    send(pane);
    // The 2 s pause before the second try is the window in which the mark, the caption and the
    // screenshot are taken.
    ASSERT_TRUE(waitFor([&] { return streamed(pane).contains("Retrying"); }, 15000)) << streamed(pane).toStdString();
    const QString shown = streamed(pane);
    // "The answer is cu" has 16 characters, spaces included, which is the number the mark has to
    // name.
    const QString mark = "⚠ Network error: Reply cut off after 16 characters of text (the stream ended before its end "
                         "mark) Retrying (1 of 2) in 2 s.";
    ASSERT_TRUE(shown.contains(mark)) << shown.toStdString();
    EXPECT_LT(shown.indexOf("The answer is cu"), shown.indexOf(mark)) << "the mark stands below the cut text";
    EXPECT_EQ(caption(pane), "Retrying…");
    QuorvantisTest::keepScreenshot(&pane, "chat/pane-reply-cut-retrying.png");

    ASSERT_TRUE(waitForTurnEnd(pane, 20000));
    EXPECT_EQ(lastReply(pane), "The counter counts the parts.");
    // Two requests come on top of the tries of the reply round: 2 + 2 tries = 4 here, 2 + 3 = 5
    // for the stalled model, 2 + 1 = 3 for the oversized reply.
    EXPECT_EQ(server.requests().size(), 4) << "the cut reply was asked for once more";
}

TEST_F(ChatStreamErrors, AStalledModelSaysWhatItWaitsForAndWhichSilenceEndedIt)
{
    AiServiceSettings service = AiServiceSettings::current();
    // The pane shows whole seconds, so 1500 ms reads as 2 s in the texts below.
    service.streamFirstByteMs = 1500;
    service.streamIdleMs = 1500;
    AiServiceSettings::setCurrent(service);
    // The server stays silent for 20 s, far beyond the 1.5 s limit, so it is the client's timeout
    // that ends a try.
    signInForRounds({QJsonObject{{"stall_ms", 20000}}});
    ChartSessionPane pane(registry.get(), newSessionId(), "New chat");
    send(pane);
    ASSERT_TRUE(waitFor([&] { return caption(pane) == "Waiting for the model's first byte (at most 2 s)…"; }, 10000))
        << caption(pane).toStdString();
    QTest::qWait(50);
    QuorvantisTest::keepScreenshot(&pane, "chat/pane-waiting-first-byte.png");
    // The second mark is due after about 1.5 + 2 + 1.5 = 5 s. The first one is still in the body
    // then, so both can be checked together.
    ASSERT_TRUE(waitFor([&] { return streamed(pane).contains("(2 of 2)"); }, 20000)) << streamed(pane).toStdString();
    EXPECT_TRUE(streamed(pane).contains(
        "⚠ Request timed out: No reply from the model within 2 s Retrying (1 of 2) in 2 s."));
    EXPECT_TRUE(streamed(pane).contains(
        "⚠ Request timed out: No reply from the model within 2 s Retrying (2 of 2) in 5 s."));
    QuorvantisTest::keepScreenshot(&pane, "chat/pane-stalled-retrying.png");

    ASSERT_TRUE(waitForTurnEnd(pane, 20000));
    // Once the retries are used up, the error code and its text stand as the reply itself, without
    // the retry wording.
    EXPECT_EQ(lastReply(pane), "stall_timeout: Request timed out: No reply from the model within 2 s");
    EXPECT_EQ(server.requests().size(), 5) << "three tries of the reply round";
    QuorvantisTest::keepScreenshot(&pane, "chat/pane-stalled-gave-up.png");
}

TEST_F(ChatStreamErrors, AnOversizedReplyEndsTheTurnAtOnce)
{
    // One line of 5 x 1024 x 1024 characters with no line break, so it passes the 4 MB limit
    // before any event in it could be complete. The valid event sent ahead of it puts text into
    // the reply first.
    const QString endless = "data: {\"choices\":[{\"delta\":{\"content\":\"" + QString(5 * 1024 * 1024, QLatin1Char('y'));
    signInForRounds({streamOf({sseEvent(sseDelta({{"content", "Here it comes."}})), endless})});
    ChartSessionPane pane(registry.get(), newSessionId(), "New chat");
    send(pane);
    ASSERT_TRUE(waitForTurnEnd(pane, 20000));
    EXPECT_EQ(lastReply(pane), "reply_too_large: Reply too large: one line of the stream passed 4 MB");
    EXPECT_EQ(server.requests().size(), 3) << "an oversized reply is not asked for again";
    QuorvantisTest::keepScreenshot(&pane, "chat/pane-reply-too-large.png");
}
