#include "LoopFixture.h"

#include <project/PLC_Project.h>
#include <project/SubsManager.h>

#include <PrintQt.h>

#include <QTest>

#include <QElapsedTimer>
#include <QTimer>
#include <QSignalSpy>

using namespace AgentV2;

namespace {

class CapsAndFailures : public LoopFixture
{
protected:
    // Every request gets these replies in turn, the last one again and again.
    void answerAlways(const QJsonArray &sequence) { ASSERT_TRUE(server.route("/v1/chat/completions", {{"sequence", sequence}})); }

    QJsonObject globReply() const
    {
        return toolCallsReply({toolCall("g1", "Glob", {{"path", "PLC_0/FB"}})});
    }
};

struct CapCase
{
    const char *name;
    QJsonArray replies;
};

} // namespace

// Whatever the model keeps doing, the turn ends at the round cap after exactly 60 requests.
TEST_F(CapsAndFailures, EveryRoadEndsAtTheRoundCap)
{
    const CapCase cases[] = {
        {"tool calls forever", {globReply()}},
    };
    for (const CapCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = server.requests().size();
        answerAlways(c.replies);
        QSignalSpy errors(loop.get(), &AgentLoop::errorOccurred);
        QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);
        submit("Keep working on PLC_0/FB");
        ASSERT_TRUE(waitForTurnEnd(60000));
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.first().at(0).toString(), "max_llm_rounds");
        EXPECT_EQ(errors.first().at(1).toString(), "Reached max LLM rounds (60).");
        EXPECT_EQ(server.requests().size() - before, 60);
        EXPECT_EQ(completed.first().at(0).value<TurnSummary>().phase, 14);
        EXPECT_EQ(loop->phase(), Idle);
        EXPECT_FALSE(session.isBusy());
    }
}

// A model that keeps ending its turn past the exit gate's reminder gets three reminders; its next
// answer ends the turn with what stays undone, in words the user can read, instead of the round cap.
TEST_F(CapsAndFailures, AnIgnoredExitReminderEndsTheTurnAfterThreeWithWhatStaysUndone)
{
    const QJsonObject broken = toolCallsReply({toolCall(
        "w1", "Write",
        {{"path", "PLC_0/FB/Counter"},
         {"content", "FUNCTION_BLOCK Counter\nVAR\n  n : INT;\nEND_VAR\nn := missing + 1;\nEND_FUNCTION_BLOCK"}})});
    answerAlways({broken, textReply("Counter is done.")});
    QSignalSpy errors(loop.get(), &AgentLoop::errorOccurred);
    QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);
    QSignalSpy finals(loop.get(), &AgentLoop::assistantMessageFinal);
    submit("Add a counter FB to PLC_0");
    ASSERT_TRUE(waitForTurnEnd(60000));
    EXPECT_EQ(errors.count(), 0);
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.first().at(0).value<TurnSummary>().phase, 12);
    EXPECT_EQ(server.requests().size(), 5) << "the write, three refused answers and the last one";
    int reminders = 0;
    for (const QJsonValue &message : session.messages())
        if (message["content"].toString().startsWith("Engineering changes were made this turn"))
            ++reminders;
    EXPECT_EQ(reminders, 3);
    ASSERT_FALSE(finals.isEmpty());
    const QString text = finals.last().at(0).toString();
    // The write's own check found errors: the notice names them instead of a missing build.
    EXPECT_TRUE(text.startsWith("Counter is done.\n\nThe turn ended after 3 reminders without its last check: The check "
                                "of the changes found errors: PLC_0/FB/Counter: line 6: Variable missing not found"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Fix them and build the project before you download it.")) << text.toStdString();
    EXPECT_FALSE(text.contains("max_llm_rounds"));
    EXPECT_EQ(loop->phase(), Idle);
    EXPECT_FALSE(session.isBusy());
}

// Three dropped connections: the round is sent again after 2 s and after 5 s more, then the
// turn fails with the network error. (The transport itself may resend a dropped request at once.)
TEST_F(CapsAndFailures, NetworkErrorsAreRetriedTwiceThenFail)
{
    answerAlways({QJsonObject{{"drop", true}}});
    QSignalSpy errors(loop.get(), &AgentLoop::errorOccurred);
    QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);
    QElapsedTimer timer;
    timer.start();
    submit("hello");
    QList<qint64> arrivals;
    while (completed.isEmpty() && timer.elapsed() < 20000) {
        if (server.waitForRequests(arrivals.size() + 1, 100))
            arrivals << timer.elapsed();
    }
    ASSERT_EQ(completed.count(), 1);
    QList<qint64> longGaps;
    for (int i = 1; i < arrivals.size(); ++i)
        if (arrivals[i] - arrivals[i - 1] >= 1500)
            longGaps << arrivals[i] - arrivals[i - 1];
    ASSERT_EQ(longGaps.size(), 2) << arrivals.size() << " requests";
    // Arrivals are seen by polling, which a loaded machine makes late by a few hundred
    // milliseconds: the bounds only tell the 2 s wait from the 5 s one.
    EXPECT_GE(longGaps[0], 1500);
    EXPECT_LT(longGaps[0], 4000);
    EXPECT_GE(longGaps[1], 4400);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().at(0).toString(), "network_error");
    EXPECT_TRUE(errors.first().at(1).toString().startsWith("Network error: ")) << errors.first().at(1).toString().toStdString();
}

TEST_F(CapsAndFailures, AQuotaErrorFailsAtOnce)
{
    answerAlways({QJsonObject{{"status", 402}, {"body", R"({"error":{"message":"no balance"}})"}}});
    QSignalSpy errors(loop.get(), &AgentLoop::errorOccurred);
    submit("hello");
    ASSERT_TRUE(waitForTurnEnd());
    EXPECT_EQ(server.requests().size(), 1);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().at(0).toString(), "quota_exhausted");
}

// A second submit while a request waits is refused; a stop then sends nothing more and drops the late reply.
TEST_F(CapsAndFailures, BusyThenStopped)
{
    QJsonObject late = textReply("late");
    late.insert("delay_ms", 1500);
    ASSERT_TRUE(server.push(late));
    QSignalSpy errors(loop.get(), &AgentLoop::errorOccurred);
    QSignalSpy finals(loop.get(), &AgentLoop::assistantMessageFinal);
    submit("hello");
    ASSERT_TRUE(server.waitForRequests(1, 10000));
    ASSERT_EQ(loop->phase(), WaitingForModel);
    const int messages = session.messages().size();
    submit("another request");
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().at(0).toString(), "busy");
    EXPECT_EQ(errors.first().at(1).toString(), "AgentLoop is busy; wait for the current turn to finish.");
    EXPECT_EQ(session.messages().size(), messages);

    QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);
    loop->stop();
    EXPECT_EQ(loop->phase(), Stopped);
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.first().at(0).value<TurnSummary>().phase, 13);
    EXPECT_FALSE(session.isBusy());
    QTest::qWait(2500);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(loop->phase(), Stopped);
    EXPECT_TRUE(finals.isEmpty()) << "the late reply was dropped";

    // A new turn after the stop starts from zero.
    ASSERT_TRUE(server.push(textReply("fresh")));
    submit("hello again");
    ASSERT_TRUE(waitForTurnEnd());
    EXPECT_EQ(loop->roundsUsed(), 1);
}

namespace {

class RoutedStop : public LoopFixture
{
protected:
    RoutedStop() { routeWithModel = true; }
};

} // namespace

// A stop while the routing request of the auxiliary model waits on a server that never
// answers ends that wait, and the loop sends no round.
TEST_F(RoutedStop, AStopDuringRoutingSendsNothingMore)
{
    ASSERT_TRUE(server.push(QJsonObject{{"stall_ms", 20000}}));
    QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);
    QElapsedTimer timer;
    timer.start();
    stopOnceRequested(1);
    submit("Add a start/stop FB_Motor");
    EXPECT_LT(timer.elapsed(), 10000) << "the stop ended the routing wait";
    QTest::qWait(500);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(loop->phase(), Stopped);
    EXPECT_EQ(completed.count(), 1);
    EXPECT_FALSE(session.isBusy());
}

namespace {

// A model whose replies the test gives as records, answered from the event loop.
class ScriptedReplies : public ILlmClient
{
public:
    void sendRequest(const LlmRequest &request) override
    {
        requests << request;
        const LlmResponse reply = replies.isEmpty() ? LlmResponse() : replies.takeFirst();
        QTimer::singleShot(0, this, [this, reply] { emit responseReady(reply); });
    }
    void cancel() override {}
    QString baseUrl() const override { return QString(); }
    QList<LlmResponse> replies;
    QList<LlmRequest> requests;
};

LlmResponse failure(const QString &code, const QString &message = QString())
{
    LlmResponse reply;
    reply.errorCode = code;
    reply.errorMessage = message;
    return reply;
}

// Routed by the auxiliary model on the scripted server, always to st-edit.
class ErrorReplies : public LoopFixture
{
protected:
    ErrorReplies() { routeWithModel = true; }
    void SetUp() override
    {
        LoopFixture::SetUp();
        ASSERT_TRUE(server.route("/v1/chat/completions",
                                 completionReply(R"({"distilled_request":"Edit FB Motor","skills":["st-edit"],"confidence":0.9})")));
        AgentLoopDeps deps;
        deps.llmClient = &model;
        deps.auxLlmClient = &auxLlm;
        deps.toolRegistry = &registryAdapter;
        deps.toolExecutor = &executorAdapter;
        deps.skillRouter = router.get();
        deps.promptAssembler = assembler.get();
        deps.contextManager = &contextManager;
        deps.turnExitGate = &exitGate;
        deps.planSequentialGate = &planGate;
        deps.hookChain = &hooks;
        loop = std::make_unique<AgentLoop>(deps);
    }
    ScriptedReplies model;
};

} // namespace

// An error without code or message is retried twice, then fails as "llm_error";
// a time-out in an ST turn adds the recovery note before the retry.
TEST_F(ErrorReplies, EmptyErrorsAndTimeouts)
{
    QSignalSpy errors(loop.get(), &AgentLoop::errorOccurred);
    model.replies = {failure(""), failure(""), failure("")};
    submit("hello");
    ASSERT_TRUE(waitForTurnEnd(15000));
    EXPECT_EQ(model.requests.size(), 3);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().at(0).toString(), "llm_error");
    EXPECT_EQ(errors.first().at(1).toString(), "llm_error");

    model.requests.clear();
    model.replies = {failure("timeout", "timed out")};
    LlmResponse done;
    done.ok = true;
    done.content = "FB_Motor is planned.";
    model.replies << done;
    QSignalSpy routed(loop.get(), &AgentLoop::skillRouted);
    submit("Change the start/stop logic of [@PLC_0/FB/Motor]", AgentMode,
           {{"frame_paths", QJsonArray{"PLC_0/FB/Motor"}}});
    ASSERT_TRUE(waitForTurnEnd(15000));
    ASSERT_EQ(routed.count(), 1);
    ASSERT_TRUE(routed.first().at(0).value<SkillRouteResult>().matched_skill_ids.contains("st-edit"));
    ASSERT_GE(model.requests.size(), 2);
    bool note = false;
    for (const QJsonValue &message : model.requests[1].messages)
        note = note || message["content"].toString().startsWith("(system) Previous LLM request timed out");
    EXPECT_TRUE(note);
}
