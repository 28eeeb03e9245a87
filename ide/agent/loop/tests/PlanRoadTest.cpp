/*
 * Follows a plan from its card to its end and checks the rules that hold inside a running step. In
 * most tests offerPlan queues the routing reply and submits a request, the loop stops in
 * WaitingForPlanConfirmation, and reply then sends the card's action. Routing takes request 0, so
 * the first round of a confirmed plan is request 1 and its tool results appear in request 2. Steps
 * are found by skill and not by a fixed index, and the indices sent back choose which of them run.
 * The step lookups of the loop are tested separately on a hand-made list.
 */
#include "LoopFixture.h"

#include <agent/plan/PlanOrchestrator.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>

#include <PrintQt.h>

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace AgentV2;

namespace {

class PlanRoad : public LoopFixture
{
protected:
    // The base SetUp reads this flag, so it is set before that runs.
    PlanRoad() { routeWithModel = true; }

    // Two skills from different domains make the route a plan, and the two tasks of the manifest
    // give it a block each to write.
    static QJsonObject routingReply()
    {
        return completionReply(
            R"({"distilled_request":"Configure the hardware, then FB_A and FB_B","skills":["hardware-config","st-edit"],"confidence":0.9,
                "manifest":{"tasks":[{"id":"task1","task_fb":"FB_A","comment":"fills the tank"},
                                     {"id":"task2","task_fb":"FB_B","comment":"drains the tank"}],
                            "main_calls":["FB_A","FB_B"]}})");
    }
    // A failed ASSERT here leaves only this helper, so the callers check the phase themselves
    // before they go on.
    void offerPlan(const QJsonObject &extras = {})
    {
        ASSERT_TRUE(server.push(routingReply()));
        submit("Configure the hardware, then write FB_A to fill and FB_B to drain the tank", AgentMode, extras);
    }
    // The action is sent both as the typed text and as plan_ui_action. It is inserted last and so
    // replaces a value of that name in the extras.
    void reply(const QString &action, const QJsonObject &extras = {})
    {
        TurnInput input;
        input.text = action;
        input.plainText = action;
        input.extras = extras;
        input.extras.insert("plan_ui_action", action);
        loop->submit(&session, input);
    }
    // Gives the first step with the skill, or -1 if there is none.
    int stepOfSkill(const QString &skill) const
    {
        const QVector<PlanStep> &steps = loop->plan().steps;
        for (int i = 0; i < steps.size(); ++i)
            if (steps[i].skill == skill)
                return i;
        return -1;
    }
};

} // namespace

// A route to two domains offers a plan card and waits; a confirmation without the
// hardware step skips it and starts the task step, which refuses a Write before its sub-plan.
TEST_F(PlanRoad, TheCardWaitsThenTheConfirmedPlanRunsWithoutTheDeselectedStep)
{
    // The card is issued while submit is still running, so the spies have to exist before
    // offerPlan.
    QSignalSpy plans(loop.get(), &AgentLoop::planUpdated);
    QSignalSpy finals(loop.get(), &AgentLoop::assistantMessageFinal);
    offerPlan();
    ASSERT_EQ(loop->phase(), WaitingForPlanConfirmation);
    // A waiting card does not hold the session, so the user can still answer it.
    EXPECT_FALSE(session.isBusy());
    ASSERT_EQ(server.requests().size(), 1) << "only the routing request";
    ASSERT_FALSE(finals.isEmpty());
    const QString card = finals.last().at(0).toString();
    EXPECT_TRUE(card.startsWith("Execution plan (confirm to run step by step)")) << card.toStdString();
    EXPECT_TRUE(card.endsWith("Check steps then click Start or Cancel; or enter revision notes and click Revise plan."));
    ASSERT_FALSE(plans.isEmpty());
    EXPECT_TRUE(plans.last().at(0).toString().startsWith("[ExecutionPlan]"));

    const int hardware = stepOfSkill("hardware-config");
    ASSERT_GE(hardware, 0);
    // The task steps follow the hardware step directly, in the order of the manifest, so this is
    // the one for FB_A.
    const int firstTask = hardware + 1;
    ASSERT_LT(firstTask, loop->plan().steps.size());
    EXPECT_EQ(loop->plan().steps[firstTask].scope, "FB_A");
    QJsonArray selected;
    // Every step but the hardware one stays selected. What is missing from this list is marked
    // Skipped on confirmation.
    for (int i = 0; i < loop->plan().steps.size(); ++i)
        if (i != hardware)
            selected.append(i);

    ASSERT_TRUE(server.push(toolCallsReply({toolCall("w1", "Write", {{"path", "PLC_0/FB/FB_A"},
                                                                      {"content", "FUNCTION_BLOCK FB_A\nEND_FUNCTION_BLOCK"}})})));
    reply("confirm", {{"plan_selected_indices", selected}});
    // The three requests are the routing, the first round of the task step and the one that
    // returns the result of the Write.
    ASSERT_TRUE(server.waitForRequests(3, 20000));
    loop->stop();
    EXPECT_EQ(loop->plan().steps[hardware].status, PlanStepStatus::Skipped);
    EXPECT_EQ(loop->plan().steps[firstTask].status, PlanStepStatus::Running);
    QString result;
    for (const QJsonValue &message : messagesOfRole(2, "tool"))
        result = message["content"].toString();
    EXPECT_TRUE(result.contains("plan_split_required")) << result.toStdString();
    // The refusal comes before the tool runs, so no block appears in the project.
    EXPECT_EQ(plc->getFBs()->findBlockByPath("PLC_0/FB/FB_A"), nullptr);
}

TEST_F(PlanRoad, CancelEndsTheTurnWithoutChanges)
{
    offerPlan();
    ASSERT_EQ(loop->phase(), WaitingForPlanConfirmation);
    // These spies are made after the card was shown, so they count only what the cancel causes.
    QSignalSpy finals(loop.get(), &AgentLoop::assistantMessageFinal);
    QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);
    reply("cancel");
    // Cancelling is finished when submit returns; no waiting is needed before the checks.
    ASSERT_EQ(finals.count(), 1);
    EXPECT_EQ(finals.first().at(0).toString(), "Plan cancelled; no project changes were made.");
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.first().at(0).value<TurnSummary>().phase, 12);
    EXPECT_EQ(loop->phase(), Idle);
    EXPECT_EQ(server.requests().size(), 1);
}

// Typed replies to the waiting card: a blank one starts nothing and asks no
// model; a message of another session drops the plan and begins its own turn.
TEST_F(PlanRoad, TypedRepliesToTheWaitingCard)
{
    offerPlan();
    ASSERT_EQ(loop->phase(), WaitingForPlanConfirmation);
    const int steps = loop->plan().steps.size();
    TurnInput blank;
    // The text is only spaces and no card action is given, so there is nothing to treat as a
    // revision of the plan.
    blank.text = "   ";
    loop->submit(&session, blank);
    EXPECT_EQ(loop->phase(), WaitingForPlanConfirmation);
    EXPECT_FALSE(session.isBusy());
    EXPECT_EQ(loop->plan().steps.size(), steps);
    EXPECT_EQ(server.requests().size(), 1) << "only the routing request";

    // A different session object with its own id, while the first one still owns the waiting plan.
    AgentV2::AgentSession other;
    other.setId("s2");
    // This route names a single skill, so the new turn goes straight to its first round without a
    // card.
    ASSERT_TRUE(server.push(completionReply(R"({"distilled_request":"Add FB_Motor","skills":["st-edit"],"confidence":0.9})")));
    TurnInput request;
    request.text = "Add a start/stop FB_Motor";
    request.plainText = request.text;
    loop->submit(&other, request);
    // Request 0 is the first routing, request 1 the routing of the new turn and request 2 its
    // first round, which is read below.
    ASSERT_TRUE(server.waitForRequests(3, 20000)) << "the new turn's routing and its first round";
    loop->stop();
    EXPECT_TRUE(loop->plan().steps.isEmpty()) << "the waiting plan was dropped";
    EXPECT_TRUE(messageText(messagesOfRole(2, "user").last()["content"]).contains("Add a start/stop FB_Motor"));
    EXPECT_FALSE(session.isBusy());
}

// Works on a list without a loop or server, since both lookups are static. Only step 1 can run at
// first; the second st-edit step is skipped to show that a lookup passes over it.
TEST(PlanSteps, RunnableStepsAndStepsOfASkill)
{
    QVector<PlanStep> steps(4);
    steps[0].skill = "hardware-config";
    steps[1].skill = "st-edit";
    steps[2].skill = "st-edit";
    steps[3].skill = "__verify__";
    steps[0].status = PlanStepStatus::Skipped;
    steps[2].status = PlanStepStatus::Skipped;
    steps[3].status = PlanStepStatus::Skipped;
    // The search starts after the given index, so -1 includes step 0. That one is skipped, which
    // leaves 1.
    EXPECT_EQ(AgentLoop::nextRunnableStep(steps, -1), 1);
    EXPECT_EQ(AgentLoop::nextRunnableStep(steps, 1), -1) << "every later step is skipped";
    EXPECT_EQ(AgentLoop::nextRunnableStep(steps, 3), -1) << "on the last step";
    EXPECT_EQ(AgentLoop::nextRunnableStep({}, -1), -1);

    // Spaces around the skill are ignored, and the first step that is not skipped is taken.
    EXPECT_EQ(AgentLoop::stepIndexForSkill(steps, " st-edit "), 1);
    EXPECT_EQ(AgentLoop::stepIndexForSkill(steps, "__verify__"), -1) << "the verification step is skipped";
    EXPECT_EQ(AgentLoop::stepIndexForSkill(steps, ""), -1);
    // Step 0 was skipped until now and would not have been found.
    steps[0].status = PlanStepStatus::Pending;
    EXPECT_EQ(AgentLoop::stepIndexForSkill(steps, "HARDWARE-CONFIG"), 0) << "hardware skills match each other";
}

// Each plan step has a budget of its own: a step whose model never stops calling tools ends at 160 rounds.
TEST_F(PlanRoad, AStepEndsAtItsOwnRoundCap)
{
    offerPlan();
    ASSERT_EQ(loop->phase(), WaitingForPlanConfirmation);
    // The route replaces the queue for this address. Its sequence has one reply, which is repeated
    // for every further request, so the model asks for the same Glob without end.
    ASSERT_TRUE(server.route("/v1/chat/completions",
                             {{"sequence", QJsonArray{toolCallsReply({toolCall("g1", "Glob", {{"path", "PLC_0/FB"}})})}}}));
    QSignalSpy errors(loop.get(), &AgentLoop::errorOccurred);
    QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);
    // No selection is sent with this confirmation, and the plan begins with its first step.
    reply("confirm");
    // wait is false if the signal came before it was called, so the spy is checked as well.
    ASSERT_TRUE(completed.wait(120000) || !completed.isEmpty());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().at(0).toString(), "max_llm_rounds");
    EXPECT_EQ(errors.first().at(1).toString(), "Reached max LLM rounds (160) for current plan step.");
    // One routing request and 160 rounds make 161; reaching the cap sends nothing more.
    EXPECT_EQ(server.requests().size(), 1 + 160);
    EXPECT_EQ(loop->plan().steps.first().status, PlanStepStatus::Failed);
}

// A task step that keeps discovering gets one forced sub-step for its FB, under the turn's
// PLC, else the project's only PLC, so that the step can be satisfied.
TEST_F(PlanRoad, TheForcedSubStepTargetsTheTurnsPlc)
{
    // The extras sent with the turn, the PLC names the project reports and the path the sub-step
    // should then get.
    struct Case
    {
        QJsonObject extras;
        QStringList plcs;
        const char *target;
    };
    // In the first row the turn names PLC_7, which wins over the project's PLC_0. In the second
    // the only PLC, Press, is used. The third has neither and ends at PLC_0.
    const Case cases[] = {
        {{{"target_plc", "PLC_7"}}, {"PLC_0"}, "PLC_7/FB/FB_A"},
        {{}, {"Press"}, "Press/FB/FB_A"},
        {{}, {}, "PLC_0/FB/FB_A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        AgentLoopSettings settings;
        // The case is copied into the lambda because the loop keeps the settings after this
        // iteration.
        settings.plcNames = [c] { return c.plcs; };
        loop->setSettings(settings);
        // All cases share one server, whose request list keeps growing, so each case counts from
        // here.
        const int before = server.requests().size();
        const QJsonObject glob = toolCallsReply({toolCall("g1", "Glob", {{"path", "PLC_0/FB"}})});
        // The first request gets the routing reply and all later ones the Glob, so the step only
        // ever discovers.
        ASSERT_TRUE(server.route("/v1/chat/completions", {{"sequence", QJsonArray{routingReply(), glob}}}));
        submit("Configure the hardware, then write FB_A to fill and FB_B to drain the tank", AgentMode, c.extras);
        ASSERT_EQ(loop->phase(), WaitingForPlanConfirmation);
        // Selecting from here on leaves out the hardware step, so the FB_A task is the first to
        // run.
        const int task = stepOfSkill("hardware-config") + 1;
        QJsonArray selected;
        for (int i = task; i < loop->plan().steps.size(); ++i)
            selected.append(i);
        reply("confirm", {{"plan_selected_indices", selected}});
        // One routing request and five of the step: by the last of them the sub-step has been
        // forced.
        ASSERT_TRUE(server.waitForRequests(before + 1 + 5, 20000));
        loop->stop();
        // A request of the stopped turn still on its way would take the next case's routing reply.
        for (int seen = -1, quiet = 0, round = 0; quiet < 3 && round < 100; ++round) {
            QTest::qWait(100);
            const int now = server.requests().size();
            // Three readings in a row without a new request end the wait. seen starts at -1, so
            // the first reading never counts as quiet, and 100 rounds of 100 ms limit the wait to
            // about ten seconds.
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
        const PlanStep &step = loop->plan().steps[task];
        // The manifest has two tasks, but this step covers FB_A alone, so it gets one sub-step,
        // with the comment of that task.
        ASSERT_EQ(step.subSteps.size(), 1);
        EXPECT_EQ(step.subSteps.first().target, c.target);
        EXPECT_EQ(step.subSteps.first().comment, "fills the tank");
        // The forced sub-step is already the current one, so the step can go on with it at once.
        EXPECT_EQ(step.currentSubStep, 0);
    }
}

// Inside a step a second ListCatalog of keywords the step's cache holds is answered from the cache.
TEST_F(PlanRoad, ACoveredListCatalogIsAnsweredFromTheStepCache)
{
    offerPlan();
    ASSERT_EQ(loop->phase(), WaitingForPlanConfirmation);
    const int task = stepOfSkill("hardware-config") + 1;
    QJsonArray selected;
    for (int i = task; i < loop->plan().steps.size(); ++i)
        selected.append(i);
    // The two calls ask for the same thing in different forms: a single keyword in capitals, then
    // a list with the word in small letters. The cache has to see through both differences.
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("c1", "ListCatalog", {{"keyword", "TON"}})})));
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("c2", "ListCatalog", {{"keywords", QJsonArray{"ton"}}})})));
    reply("confirm", {{"plan_selected_indices", selected}});
    // Request 2 returns the result of c1 and request 3 that of c2.
    ASSERT_TRUE(server.waitForRequests(4, 20000));
    loop->stop();
    const QString first = messagesOfRole(2, "tool").last()["content"].toString();
    ASSERT_TRUE(first.contains("\"ok\":true")) << first.toStdString();
    // The cache belongs to the step and keeps the keyword as first asked.
    EXPECT_TRUE(loop->plan().steps[task].catalogCache.contains("TON")) << first.toStdString();
    const QString second = messagesOfRole(3, "tool").last()["content"].toString();
    EXPECT_TRUE(second.contains("\"catalog_cache_hit\"")) << second.toStdString();
    // The answer repeats the keyword as the second call spelled it, not as the cache holds it.
    EXPECT_TRUE(second.contains("\"cached_keywords\":[\"ton\"]")) << second.toStdString();
    bool cacheBlock = false;
    // The cached entries are also put before the model in a system message; it may stand anywhere
    // among them, so all are looked at.
    for (const QJsonValue &message : messagesOfRole(3, "system"))
        cacheBlock = cacheBlock || messageText(message["content"]).startsWith("[Catalog cache;");
    EXPECT_TRUE(cacheBlock) << "the round shows the step's cache";
}

// A clean build in the verification step finishes the plan without another round.
TEST_F(PlanRoad, ACleanBuildInTheVerifyStepFinishesThePlan)
{
    offerPlan();
    ASSERT_EQ(loop->phase(), WaitingForPlanConfirmation);
    const int verify = stepOfSkill("__verify__");
    // Verification closes the plan, so finishing it leaves no step to move on to.
    ASSERT_EQ(verify, loop->plan().steps.size() - 1);
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("l1", "ReadLints", {{"build", true}})})));
    QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);
    QSignalSpy offered(loop.get(), &AgentLoop::requirementReviewOffered);
    // Only the verification step is selected, so the build is the first and only thing the plan
    // does.
    reply("confirm", {{"plan_selected_indices", QJsonArray{verify}}});
    ASSERT_TRUE(completed.wait(20000));
    // The result of the build is not sent back to the model; the loop ends the plan on its own.
    EXPECT_EQ(server.requests().size(), 2) << "the routing request and one round";
    EXPECT_EQ(completed.first().at(0).value<TurnSummary>().phase, 12);
    // The finished plan offers the coverage review once, before the turn is reported complete.
    ASSERT_EQ(offered.size(), 1);
    // The signal carries the review offer as JSON text, from which only the question is compared.
    EXPECT_EQ(QJsonDocument::fromJson(offered.first().at(0).toString().toUtf8()).object().value("question").toString(),
              "The plan is done. Shall I check how well the project now covers your request?");
    // The step counts as done without a plan_advance call, because the build was clean.
    EXPECT_EQ(loop->plan().steps[verify].status, PlanStepStatus::Done);
    EXPECT_EQ(loop->phase(), Idle);
}
