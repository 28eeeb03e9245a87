/*
 * Checks the audit that compares a drafted task split with the user's request before any plan is
 * offered. The server is scripted in pairs, a routing reply with two tasks and then the audit's
 * opinion on it. A rejection sends the loop back to the routing, an aligned split leads to the
 * plan card, and a stop during the audit ends the turn. Spies on messages, errors, plans and turn
 * ends show which way was taken.
 */
#include "LoopFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace AgentV2;

namespace {

// With audits on, the audit model reads the task split of a drafted plan
// before the card is offered; the router and the audit share the auxiliary model.
class TaskSplitAudit : public LoopFixture
{
protected:
    TaskSplitAudit() { routeWithModel = true; }

    void SetUp() override
    {
        LoopFixture::SetUp();
        // Starts from default settings and sets only the audit fields, with a model name that can
        // be recognised in the request.
        AgentLoopSettings settings;
        settings.semanticAuditEnabled = true;
        settings.auditModelId = "kestrel-audit";
        loop->setSettings(settings);
    }
    static QJsonObject routingReply()
    {
        // Each task has its own function block, which gives the audit a split to judge.
        return completionReply(
            R"({"distilled_request":"FB_A fills and FB_B drains the tank","skills":["st-edit"],"confidence":0.9,
                "manifest":{"tasks":[{"id":"task1","task_fb":"FB_A","comment":"fills the tank"},
                                     {"id":"task2","task_fb":"FB_B","comment":"drains the tank"}],
                            "main_calls":["FB_A","FB_B"]}})");
    }
    static QJsonObject rejection()
    {
        // The one issue is a distinctive sentence, so the tests can find it again in the next
        // routing request and in the text shown to the user.
        return completionReply(R"({"aligned":false,"severity":"block","issues":["draining is one domain with filling"]})");
    }
    void request() { submit("Write FB_A to fill and FB_B to drain the tank"); }
};

// The common tail of all three rejection messages; the issue from the audit follows as a list
// item.
const char *Rejected = "[Audit] Task split does not match the user's request; plan was not started. Revise the request "
                       "or task comments and try again:\n- draining is one domain with filling";

} // namespace

// Two rejected splits re-route the request with the audit's reason; the third ends the turn.
TEST_F(TaskSplitAudit, ARejectedSplitIsReroutedTwiceThenTheTurnFails)
{
    // Three rounds of routing and audit make six requests: 0, 2 and 4 are routings, 1, 3 and 5
    // audits. So index 1 shows the audit's model and index 2 the first re-route.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(server.push(routingReply()));
        ASSERT_TRUE(server.push(rejection()));
    }
    QSignalSpy finals(loop.get(), &AgentLoop::assistantMessageFinal);
    QSignalSpy errors(loop.get(), &AgentLoop::errorOccurred);
    QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);
    QSignalSpy plans(loop.get(), &AgentLoop::planUpdated);
    request();

    ASSERT_EQ(server.requests().size(), 6) << "three routings, each audited";
    EXPECT_EQ(requestBody(1)["model"].toString(), "kestrel-audit");
    EXPECT_TRUE(server.requests().at(2).value("body").toString().contains("draining is one domain with filling"))
        << "the re-route carries the audit's reason";
    // At least three, as the indexes below need them; further messages would not fail the test.
    ASSERT_GE(finals.size(), 3);
    EXPECT_EQ(finals.at(0).at(0).toString(),
              QString("[Audit] Task split rejected; re-routing intent (attempt 1/2).\n") + Rejected);
    EXPECT_EQ(finals.at(1).at(0).toString(),
              QString("[Audit] Task split rejected; re-routing intent (attempt 2/2).\n") + Rejected);
    const QString final =
        QString("[Audit] Task split still misaligned after 2 re-route attempt(s); plan was not started.\n") + Rejected;
    EXPECT_EQ(finals.at(2).at(0).toString(), final);
    ASSERT_EQ(errors.size(), 1);
    // The error carries a fixed code first and then the same text as the last message.
    EXPECT_EQ(errors.first().at(0).toString(), "manifest_audit_misaligned");
    EXPECT_EQ(errors.first().at(1).toString(), final);
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed.first().at(0).value<TurnSummary>().phase, Failed);
    EXPECT_TRUE(plans.isEmpty()) << "no plan was offered";
    EXPECT_EQ(loop->phase(), Idle);
    EXPECT_FALSE(session.isBusy());
}

// Severity "warn" does not hold the plan back when the split is aligned. The loop stops at the
// plan card after two requests, so no round starts before the user confirms.
TEST_F(TaskSplitAudit, AnAlignedSplitOffersThePlan)
{
    ASSERT_TRUE(server.push(routingReply()));
    ASSERT_TRUE(server.push(completionReply(R"({"aligned":true,"severity":"warn","issues":[]})")));
    request();
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(loop->phase(), WaitingForPlanConfirmation);
}

// A stop while the audit waits cancels it; nothing more is sent and no plan is offered.
TEST_F(TaskSplitAudit, AStopDuringTheAuditSendsNothingMore)
{
    ASSERT_TRUE(server.push(routingReply()));
    ASSERT_TRUE(server.push(QJsonObject{{"stall_ms", 20000}}));
    QSignalSpy plans(loop.get(), &AgentLoop::planUpdated);
    QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);
    // The routing is request 1 and gets its answer; the audit is request 2 and stalls, so the stop
    // falls into the audit.
    stopOnceRequested(2);
    request();
    EXPECT_EQ(loop->phase(), Stopped);
    EXPECT_FALSE(session.isBusy());
    QTest::qWait(300);
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(plans.isEmpty());
    // A stopped turn still reports its end, exactly once and with the phase Stopped.
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed.first().at(0).value<TurnSummary>().phase, Stopped);
}
