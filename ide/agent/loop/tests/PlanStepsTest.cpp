/*
 * Drives the agent loop with scripted model replies and checks how it offers, revises and carries
 * out a plan. A fixture test first has the plan offered, then queues the replies in the order the
 * coming requests will use them up, and submits a confirmation or revision notes. It then reads
 * the outcome from the loop's plan, its tool records, the session's notes and the requests the
 * server kept. Request 0 is the routing call, so round n of a confirmed plan is request n. The
 * last two tests call static helpers of the loop directly and need no server.
 */
#include "LoopFixture.h"

#include <agent/plan/PlanOrchestrator.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>

#include <PrintQt.h>

#include <QSignalSpy>
#include <QTest>

using namespace AgentV2;

namespace {

// The block name has to match the last part of the path it is written to, PLC_0/FB/FB_A, and the
// text has to lint clean, or the advance after it would be refused.
const char *FbASource = "FUNCTION_BLOCK FB_A\n"
                        "VAR_INPUT\n    level : INT;\nEND_VAR\n"
                        "VAR_OUTPUT\n    fill : BOOL;\nEND_VAR\n"
                        "fill := level < 80;\n"
                        "END_FUNCTION_BLOCK";

class SubPlanRoad : public LoopFixture
{
protected:
    // Set in the constructor because GoogleTest builds the fixture before it calls SetUp, so the
    // flag already holds when the base class sets itself up.
    SubPlanRoad() { routeWithModel = true; }

    void SetUp() override
    {
        // Must come first: the next lines use the loop that the base class provides.
        LoopFixture::SetUp();
        AgentLoopSettings settings;
        // Looks the project up at each call instead of keeping a pointer, so the loop gets
        // whatever the fixture holds at that moment.
        settings.project = [this]() -> const ProjectMag * { return project.get(); };
        loop->setSettings(settings);
    }
    // Hardware, FB_A, FB_B, Main and the verification, shown for confirmation.
    void offerPlan()
    {
        // The routing reply must be queued before submit, which uses it up. ASSERT macros compile
        // only in functions returning void, so this helper cannot hand back a step index; tests
        // ask stepOfScope for it.
        ASSERT_TRUE(server.push(completionReply(
            R"({"distilled_request":"Configure the hardware, then FB_A and FB_B","skills":["hardware-config","st-edit"],"confidence":0.9,
                "manifest":{"tasks":[{"id":"task1","task_fb":"FB_A","comment":"fills the tank"},
                                     {"id":"task2","task_fb":"FB_B","comment":"drains the tank"}],
                            "main_calls":["FB_A","FB_B"]}})")));
        submit("Configure the hardware, then write FB_A to fill and FB_B to drain the tank");
        // There is no wait here: submit has brought the loop to this phase by the time it returns.
        ASSERT_EQ(loop->phase(), WaitingForPlanConfirmation);
    }
    void confirm(const QStringList &skillsOrScopes)
    {
        // The confirmation names steps by their position in the plan. With the order hardware,
        // FB_A, FB_B, Main, verification, confirm({"Main"}) sends [3]. A skill name selects each
        // step that has that skill, and a name that matches nothing is silently left out.
        QJsonArray selected;
        for (int i = 0; i < loop->plan().steps.size(); ++i) {
            const PlanStep &step = loop->plan().steps[i];
            if (skillsOrScopes.contains(step.scope) || skillsOrScopes.contains(step.skill))
                selected.append(i);
        }
        TurnInput input;
        input.text = "confirm";
        input.extras = {{"plan_ui_action", "confirm"}, {"plan_selected_indices", selected}};
        loop->submit(&session, input);
    }
    // Gives the first match, or -1 when no step has the scope; the revision test uses -1 as proof
    // that an old step is gone.
    int stepOfScope(const QString &scope) const
    {
        for (int i = 0; i < loop->plan().steps.size(); ++i)
            if (loop->plan().steps[i].scope == scope)
                return i;
        return -1;
    }
    // Keeps the order in which the request listed the tools. The tests that compare whole lists
    // therefore pin the order as well as the names.
    QStringList offeredTools(int request)
    {
        QStringList names;
        for (const QJsonValue &tool : requestBody(request).value("tools").toArray())
            names << tool["function"]["name"].toString();
        return names;
    }
    // What the loop answered to the call, as the model saw it.
    QJsonObject resultOf(const QString &callId)
    {
        // The result is stored as JSON text inside the record and is parsed again here. An unknown
        // id or a result that is not a JSON object gives an empty object, so a missing field reads
        // as "" or false. The first record with the id wins, so a test must give its calls
        // distinct ids.
        for (const QJsonValue &record : loop->turnToolRecords())
            if (record["tool_call_id"].toString() == callId)
                return QJsonDocument::fromJson(record["result"].toString().toUtf8()).object();
        return {};
    }
};

} // namespace

// The task step of FB_A from its Discover to its declared queue, then the verification:
// a Write before the declaration is refused, the declaration skips a reused item, an advance
// without evidence is refused, a lint-clean Write lets it advance and the complete queue
// closes the step; the verification offers three tools and its clean build ends the plan.
TEST_F(SubPlanRoad, ATaskStepDeclaresWritesAndAdvancesItsQueueThenTheVerifyEndsThePlan)
{
    offerPlan();
    // Read again after the run: the steps keep their positions through confirmation and execution.
    const int task = stepOfScope("FB_A");
    ASSERT_GE(task, 0);
    // One reply per round, so w0 answers request 1, d1 request 2, a1 request 3, w1 request 4, l1
    // request 5, a2 request 6 and l2 request 7. The effect of a call shows in the request after
    // it: request 3 is the first one sent after the declaration.
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("w0", "Write", {{"path", "PLC_0/FB/FB_A"}, {"content", FbASource}})})));
    ASSERT_TRUE(server.push(toolCallsReply({toolCall(
        "d1", "declare_sub_plan_steps",
        {{"steps", QJsonArray{QJsonObject{{"target", "PLC_0/FB/Motor"}, {"reused", true}},
                              QJsonObject{{"target", "PLC_0/FB/FB_A"}, {"comment", "fills the tank"}}}}})})));
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("a1", "plan_substep_advance", {{"summary", "early"}})})));
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("w1", "Write", {{"path", "PLC_0/FB/FB_A"}, {"content", FbASource}})})));
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("l1", "ReadLints", {{"path", "PLC_0/FB/FB_A"}, {"build", true}})})));
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("a2", "plan_substep_advance", {{"summary", "FB_A fills"}})})));
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("l2", "ReadLints", {{"build", true}})})));
    // The spies must exist before confirm, or signals emitted during the submit would be lost.
    QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);
    QSignalSpy plans(loop.get(), &AgentLoop::planUpdated);
    confirm({"FB_A", PlanOrchestrator::verifyStepId()});
    // wait() reports only a signal that arrives while it waits. The second operand accepts a turn
    // that had already completed before the wait began.
    ASSERT_TRUE(completed.wait(30000) || !completed.isEmpty());
    // An ASSERT, because the checks below index requests up to number 7. Eight requests also show
    // that the clean build ends the turn without a further closing round.
    ASSERT_EQ(server.requests().size(), 8) << "the routing request and seven rounds";

    EXPECT_EQ(offeredTools(1), (QStringList{"Glob", "ListCatalog", "LookupBlockPins", "Read", "ReadBackup", "ask_user",
                                            "declare_sub_plan_steps"}))
        << "before its declaration the step offers only Discover";
    // Compares the first 120 characters of a skill's section, enough to tell which skill the
    // system prompt carries without pinning its whole text.
    const auto systemPrompt = [this](int request) { return messagesOfRole(request, "system").first()["content"].toString(); };
    EXPECT_TRUE(systemPrompt(1).contains(assembler->matchedSkillsSection({"fb-design"}).left(120)))
        << "a task step designs its split first";
    EXPECT_TRUE(systemPrompt(4).contains(assembler->matchedSkillsSection({"st-edit"}).left(120)))
        << "and writes its blocks once declared";
    EXPECT_FALSE(systemPrompt(4).contains(assembler->matchedSkillsSection({"fb-design"}).left(120)));
    // The refusal goes back to the model as an ordinary tool result, so the turn continues with
    // the next round.
    EXPECT_EQ(resultOf("w0").value("error").toString(), "plan_split_required");

    const QJsonObject declared = resultOf("d1");
    EXPECT_EQ(declared.value("status").toString(), "declared");
    // The index counts from 0: Motor at 0 is reused, so work starts at 1.
    EXPECT_EQ(declared.value("sub_step_index").toInt(), 1) << "the reused item is skipped";
    EXPECT_EQ(declared.value("current_target").toString(), "PLC_0/FB/FB_A");
    EXPECT_TRUE(offeredTools(3).contains("plan_substep_advance")) << "after the declaration the step's own tools";

    const QJsonObject early = resultOf("a1");
    EXPECT_EQ(early.value("error").toString(), "plan_substep_evidence_incomplete");
    EXPECT_TRUE(early.value("message").toString().startsWith("Cannot advance: need successful Write/StrReplace on "
                                                              "PLC_0/FB/FB_A with lint_clean=true"))
        << early.value("message").toString().toStdString();

    const QJsonObject advanced = resultOf("a2");
    EXPECT_EQ(advanced.value("status").toString(), "substep_advanced");
    // Of the two items one was reused, so this single advance exhausts the queue. The answer then
    // leaves next_target out instead of sending it empty.
    EXPECT_TRUE(advanced.value("queue_complete").toBool());
    EXPECT_FALSE(advanced.contains("next_target"));

    EXPECT_EQ(offeredTools(7), (QStringList{"Glob", "Read", "ReadLints"})) << "the queue complete closed the task step";
    bool planRequest = false;
    for (const QJsonValue &message : messagesOfRole(7, "user"))
        planRequest = planRequest || messageText(message["content"]).startsWith("[User request — authoritative for this PLAN]");
    EXPECT_TRUE(planRequest) << "a step with progress carries the authoritative request";

    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.first().at(0).value<TurnSummary>().phase, 12);
    EXPECT_EQ(loop->phase(), Idle);
    const PlanStep &done = loop->plan().steps[task];
    EXPECT_EQ(done.status, PlanStepStatus::Done);
    ASSERT_EQ(done.subSteps.size(), 2);
    // The status is a plain number: 3 marks a reused item that the queue passes over, 2 an item
    // closed by an advance. A reopened item goes back to 0, as the next test shows.
    EXPECT_EQ(done.subSteps[0].status, 3);
    EXPECT_EQ(done.subSteps[1].status, 2);
    EXPECT_EQ(done.subSteps[1].comment, "fills the tank");
    // The cache is keyed by the bare block name, Motor, while the full path stands inside the
    // entry.
    EXPECT_TRUE(done.catalogCache.contains("Motor")) << "the declaration prefetched the pins of its blocks";
    EXPECT_EQ(done.catalogCache.value("FB_A").toObject().value("path").toString(), "PLC_0/FB/FB_A")
        << "the written FB joins the step's cache";
    EXPECT_EQ(loop->plan().steps.last().status, PlanStepStatus::Done);
    // The refused advance with the summary "early" left no note.
    EXPECT_EQ(session.planStepNotes(), QStringList{"FB_A fills"}) << "the last advance's summary closes the step";
    EXPECT_FALSE(plans.isEmpty());
    // Looks in the project itself, so the Write is proven by its effect and not just by its
    // reported result.
    EXPECT_NE(plc->getFBs()->findBlockByPath("PLC_0/FB/FB_A"), nullptr);
}

// The queue's rules once it exists: a repeated declaration is refused, a write to the current
// target gets the sub-step's duty as its comment, and an advance after a reopen needs fresh evidence.
TEST_F(SubPlanRoad, ARepeatedDeclarationIsRefusedAndAReopenNeedsFreshEvidence)
{
    offerPlan();
    const int task = stepOfScope("FB_A");
    // The first item carries a comment and the second just a title, to exercise both sources of a
    // sub-step's duty.
    const QJsonArray queue{QJsonObject{{"target", "PLC_0/FB/FB_A"}, {"comment", "fills the tank"}},
                           QJsonObject{{"target", "PLC_0/FB/FB_A2"}, {"title", "helper of FB_A"}}};
    // These eight replies answer requests 1 to 8. The StrReplace aims at Motor, which is not in
    // the queue, and depends on the fixture's Motor containing T#2s. The reopen gives its target
    // in lower case, so it succeeds only if paths are matched without regard to case.
    for (const QJsonObject &reply :
         {toolCallsReply({toolCall("d1", "declare_sub_plan_steps", {{"steps", queue}})}),
          toolCallsReply({toolCall("w1", "Write", {{"path", "PLC_0/FB/FB_A"}, {"content", FbASource}})}),
          toolCallsReply({toolCall("l1", "ReadLints", {{"path", "PLC_0/FB/FB_A"}, {"build", true}})}),
          toolCallsReply({toolCall("s1", "StrReplace",
                                   {{"path", "PLC_0/FB/Motor"}, {"old_string", "T#2s"}, {"new_string", "T#3s"}})}),
          toolCallsReply({toolCall("d2", "declare_sub_plan_steps", {{"steps", queue}})}),
          toolCallsReply({toolCall("a1", "plan_substep_advance", {})}),
          toolCallsReply({toolCall("r1", "plan_substep_reopen", {{"target", "plc_0/fb/fb_a"}})}),
          toolCallsReply({toolCall("a2", "plan_substep_advance", {})})})
        ASSERT_TRUE(server.push(reply));
    confirm({"FB_A"});
    // Ten requests are the routing call and nine rounds. The tenth is sent once a2 has been
    // answered, so its record exists by then; no reply is queued for that round, hence the stop.
    ASSERT_TRUE(server.waitForRequests(10, 20000));
    loop->stop();

    EXPECT_TRUE(resultOf("w1").value("ok").toBool());
    // The model sent just a path and content; the record shows the arguments after the loop added
    // the comment. The search text has no space after the colon because it expects compact JSON.
    QString writeArguments;
    for (const QJsonValue &record : loop->turnToolRecords())
        if (record["tool_call_id"].toString() == "w1")
            writeArguments = record["arguments"].toString();
    EXPECT_TRUE(writeArguments.contains(R"("comment":"fills the tank")")) << writeArguments.toStdString();
    EXPECT_EQ(resultOf("d2").value("status").toString(), "already_declared");
    EXPECT_EQ(resultOf("d2").value("current_target").toString(), "PLC_0/FB/FB_A");
    const QJsonObject advanced = resultOf("a1");
    EXPECT_EQ(advanced.value("status").toString(), "substep_advanced");
    // FB_A2 is still open, so the cursor moves from 0 to 1 and the answer names the next target.
    EXPECT_FALSE(advanced.value("queue_complete").toBool());
    EXPECT_EQ(advanced.value("next_target").toString(), "PLC_0/FB/FB_A2");
    EXPECT_EQ(resultOf("r1").value("status").toString(), "substep_reopened");
    const QJsonObject stale = resultOf("a2");
    EXPECT_EQ(stale.value("error").toString(), "plan_substep_evidence_incomplete");
    EXPECT_TRUE(stale.value("message").toString().contains(" (fresh evidence required after reopen)"));
    const PlanStep &step = loop->plan().steps[task];
    // The reopen took the cursor back from 1 to 0. The item's earlier Write and lint no longer
    // count, which is why a2 is refused although nothing in the block changed.
    EXPECT_EQ(step.currentSubStep, 0);
    EXPECT_EQ(step.subSteps[0].status, 0);
    EXPECT_GE(step.subSteps[0].evidenceFloor, 1);
    EXPECT_TRUE(resultOf("s1").value("ok").toBool());
    EXPECT_EQ(step.catalogCache.value("Motor").toObject().value("path").toString(), "PLC_0/FB/Motor")
        << "the block a StrReplace changed joins the step's cache";
    EXPECT_EQ(step.subSteps[1].comment, "helper of FB_A") << "the title stands in for the comment";
    // The advance a1 had no summary, so the note is built from the path. The reopen does not
    // withdraw it.
    EXPECT_EQ(session.subStepNotes(), QStringList{"[Sub-step done] path=PLC_0/FB/FB_A ok"});
}

// Contrast to the task steps: this step is closed with plan_advance and has no queue to declare.
// The third request is sent after the Glob was answered, so waiting for it guarantees that g1 has
// a record.
TEST_F(SubPlanRoad, TheMainStepOffersItsSkillsToolsAndPlanAdvance)
{
    offerPlan();
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("g1", "Glob", {{"pattern", "PLC_0/**"}})})));
    confirm({"Main"});
    ASSERT_TRUE(server.waitForRequests(3, 20000));
    loop->stop();
    const QStringList tools = offeredTools(1);
    EXPECT_TRUE(tools.contains("plan_advance"));
    EXPECT_TRUE(tools.contains("ask_user"));
    EXPECT_FALSE(tools.contains("declare_sub_plan_steps")) << "the Main step has no sub-plan";
    EXPECT_EQ(resultOf("g1").value("ok").toBool(), true) << "a broad Glob outside Phase B runs";
}

// Typed notes on the offered plan go to the revision exchange; an accepted revision shows the new plan.
TEST_F(SubPlanRoad, TypedRevisionNotesReviseTheOfferedPlan)
{
    offerPlan();
    // Starts from the current settings, because setSettings with a fresh object would drop the
    // project callback from SetUp.
    AgentLoopSettings settings = loop->settings();
    settings.auxModelId = "kestrel-aux";
    loop->setSettings(settings);
    // Typed text costs two exchanges: the first reply classifies it, and the intent "other" leads
    // on to the second, which brings the new manifest.
    ASSERT_TRUE(server.push(completionReply(R"({"intent":"other","reason":"edit"})")));
    ASSERT_TRUE(server.push(completionReply(
        R"({"skills":["st-edit"],"manifest":{"tasks":[{"id":"t1","task_fb":"FB_C","comment":"mixes"},
                                                      {"id":"t2","task_fb":"FB_D","comment":"heats"}]}})")));
    QSignalSpy finals(loop.get(), &AgentLoop::assistantMessageFinal);
    QSignalSpy plans(loop.get(), &AgentLoop::planUpdated);
    TurnInput input;
    input.text = "Use FB_C and FB_D instead, without hardware";
    // Both exchanges are over when submit returns, so the checks follow without a wait.
    loop->submit(&session, input);
    EXPECT_EQ(loop->phase(), WaitingForPlanConfirmation);
    EXPECT_FALSE(session.isBusy());
    EXPECT_GE(stepOfScope("FB_C"), 0);
    EXPECT_EQ(stepOfScope("FB_A"), -1);
    ASSERT_EQ(finals.count(), 1);
    EXPECT_TRUE(finals.first().at(0).toString().endsWith(
        "Check steps then click Start or Cancel; or enter revision notes and click Revise plan."));
    EXPECT_EQ(plans.count(), 1);
    // The last request so far is the revision, and its last message must carry the user's own
    // words.
    const QJsonObject revise = requestBody(server.requests().size() - 1);
    EXPECT_TRUE(messageText(revise["messages"].toArray().last()["content"]).contains("Use FB_C and FB_D instead"));

    // A revision the model cannot make keeps the plan.
    ASSERT_TRUE(server.push(completionReply(R"({"skills":[]})")));
    TurnInput card;
    // Here the action and the feedback come in the extras instead of as typed text. The empty
    // skills list yields no plan, so the loop says so in a second final message and FB_C stays.
    card.extras = {{"plan_ui_action", "revise"}, {"plan_revision_feedback", "nonsense"}};
    loop->submit(&session, card);
    ASSERT_EQ(finals.count(), 2);
    EXPECT_TRUE(finals.last().at(0).toString().contains(
        "Could not revise the plan from your feedback. Please edit and retry, or click Start/Cancel."));
    EXPECT_GE(stepOfScope("FB_C"), 0);
    EXPECT_EQ(loop->phase(), WaitingForPlanConfirmation);
}

// A second reply while the first waits for the auxiliary model is refused; the plan is revised once.
TEST_F(SubPlanRoad, AReplyWhileTheRevisionWaitsIsRefused)
{
    offerPlan();
    AgentLoopSettings settings = loop->settings();
    settings.auxModelId = "kestrel-aux";
    loop->setSettings(settings);
    QJsonObject slow = completionReply(R"({"intent":"other"})");
    // The delay keeps the classification open long enough for the second submit to arrive in the
    // middle of it.
    slow.insert("delay_ms", 2000);
    ASSERT_TRUE(server.push(slow));
    ASSERT_TRUE(server.push(completionReply(R"({"skills":[]})")));
    QSignalSpy errors(loop.get(), &AgentLoop::errorOccurred);
    // Must be registered before the submit below, which does not return until the revision is
    // finished. Request 1 was the routing, so the second request is the classification, and the
    // cancel enters the loop while the first submit is still running.
    onceRequested(2, [this] {
        TurnInput cancel;
        cancel.extras = {{"plan_ui_action", "cancel"}};
        loop->submit(&session, cancel);
    });
    TurnInput notes;
    notes.text = "Rename FB_B to FB_Drain";
    loop->submit(&session, notes);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().at(0).toString(), "busy");
    EXPECT_EQ(loop->phase(), WaitingForPlanConfirmation) << "the cancel did not act";
    EXPECT_GE(stepOfScope("FB_A"), 0);
    // Routing, classification and revision: the refused cancel caused no request. The revision had
    // an empty skills list, so FB_A is still in the plan.
    EXPECT_EQ(server.requests().size(), 3);
}

// A stop while the typed reply is being classified sends nothing more: no revision, no round.
TEST_F(SubPlanRoad, AStopWhileTheReplyIsClassifiedSendsNothingMore)
{
    offerPlan();
    AgentLoopSettings settings = loop->settings();
    settings.auxModelId = "kestrel-aux";
    loop->setSettings(settings);
    // The server holds this reply back, so the stop has to end a request that is still open.
    ASSERT_TRUE(server.push(QJsonObject{{"stall_ms", 20000}}));
    stopOnceRequested(2);
    TurnInput notes;
    notes.text = "Rename FB_B to FB_Drain";
    loop->submit(&session, notes);
    ASSERT_TRUE(QTest::qWaitFor([this] { return loop->phase() == Stopped; }, 20000)) << "phase " << loop->phase();
    // Gives a request sent after the stop time to reach the server; without this pause the count
    // below could pass too early.
    QTest::qWait(300);
    EXPECT_EQ(server.requests().size(), 2) << "the routing request and the cancelled classification";
    EXPECT_EQ(loop->phase(), Stopped);
    EXPECT_FALSE(session.isBusy());
}

namespace {

// Reports what a Glob found as the step's artefact and a part of the locked address contract.
class ArtifactHook : public IHook
{
public:
    // Runs after the tool, when there is a finished call to report on.
    int phase() const override { return PostToolUse; }
    HookDecision run(HookContext &context) override
    {
        HookDecision decision;
        if (context.toolName != "Glob")
            return decision;
        // Counted before the report is built, so the first Glob reports count 1 and Tab1, the
        // second count 2 and Tab2. Both reports use the same keys, which lets the test tell
        // replacing from uniting.
        ++runs;
        decision.stepArtifacts = {{"pending_soft_vars", QJsonObject{{"count", runs}}}};
        decision.sharedArtifacts = {
            {"locked_address_contract", QJsonObject{{"tab_names", QJsonArray{QString("Tab%1").arg(runs)}}}}};
        return decision;
    }
    int runs = 0;
};

} // namespace

// What a hook reports about the step stays with the step; the locked contract grows across calls.
TEST_F(SubPlanRoad, HookArtefactsAreKeptInTheStepAndThePlan)
{
    offerPlan();
    // The hook list takes ownership, so the test checks the hook through the plan and keeps no
    // pointer to it.
    hooks.addHook(std::make_unique<ArtifactHook>());
    const int task = stepOfScope("FB_A");
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("g1", "Glob", {{"pattern", "PLC_0/FB/*"}})})));
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("g2", "Glob", {{"pattern", "PLC_0/FC/*"}})})));
    confirm({"FB_A"});
    // Routing, g1, g2 and the round after g2: by the fourth request both reports have been taken
    // in.
    ASSERT_TRUE(server.waitForRequests(4, 20000));
    loop->stop();
    EXPECT_EQ(loop->plan().steps[task].artifacts.value("pending_soft_vars").toObject().value("count").toInt(), 2)
        << "a later report replaces the key";
    EXPECT_EQ(loop->plan().sharedArtifacts.value("locked_address_contract").toObject().value("tab_names").toArray(),
              (QJsonArray{"Tab1", "Tab2"}))
        << "the contract is united";
}

TEST(PlanRoundText, StepTraceAndRequestSection)
{
    // Four entries give two parts: an entry without a name and one that is no object are dropped.
    // A call without a path shows "-", and a path is trimmed.
    const QJsonArray trace{QJsonObject{{"name", "Write"}, {"ok", false}, {"arguments", "{}"}},
                           QJsonObject{{"name", "ReadLints"}, {"ok", true}, {"arguments", R"({"path":" PLC_0/FB/A "})"}},
                           QJsonObject{{"ok", true}}, QJsonValue(3)};
    EXPECT_EQ(AgentLoop::stepTraceLine(trace), "Write(-)=fail, ReadLints(PLC_0/FB/A)=ok");
    EXPECT_EQ(AgentLoop::stepTraceLine({}), "");

    // With every source blank the section is null, so no bare header is sent. Otherwise the user's
    // own words win over the distilled text, trimmed, and an attached folder alone is enough to
    // produce a section.
    EXPECT_TRUE(AgentLoop::userRequestSection("", " ", {}, true).isNull());
    const QString header = "[User request — authoritative for this PLAN]\nThis PLAN uses this section as the requirement "
                           "source of truth; [History narrative] is summary only and must not override this section.\n\n";
    EXPECT_EQ(AgentLoop::userRequestSection("distilled", "  ", {}, true).toString(), header + "distilled");
    EXPECT_EQ(AgentLoop::userRequestSection("distilled", " own words ", {}, false).toString(), header + "own words");
    const QJsonValue folders = AgentLoop::userRequestSection("", "", {{"attached_folders", QJsonArray{"/nowhere"}}}, true);
    ASSERT_TRUE(folders.isString());
    EXPECT_TRUE(folders.toString().startsWith(header));
}

// The cursor moves past items of status 3 and may end equal to the queue's size, so check it
// against the size before using it as an index. With statuses 3, 3, 0 it goes from 0 to 2; once
// the third is 3 as well, it goes to 3.
TEST(PlanSubSteps, ReusedItemsAreSkipped)
{
    PlanStep step;
    step.subSteps.resize(3);
    step.subSteps[0].status = 3;
    step.subSteps[1].status = 3;
    AgentLoop::skipReusedSubSteps(step);
    EXPECT_EQ(step.currentSubStep, -1) << "an undeclared queue keeps its cursor";
    step.currentSubStep = 0;
    AgentLoop::skipReusedSubSteps(step);
    EXPECT_EQ(step.currentSubStep, 2);
    step.subSteps[2].status = 3;
    AgentLoop::skipReusedSubSteps(step);
    EXPECT_EQ(step.currentSubStep, 3) << "past the end when every item is reused";

    PlanStep layered;
    layered.skill = "st-edit";
    // The layer is compared without outer spaces or case. With the same skill, "main" gives no
    // sub-plan, so the layer decides here.
    layered.layer = " TASK ";
    EXPECT_TRUE(AgentLoop::usesSubPlan(layered));
    layered.layer = "main";
    EXPECT_FALSE(AgentLoop::usesSubPlan(layered));
}
