/*
 * Drives the agent loop through plans whose builds fail, with a scripted server in place of the
 * model, and checks when the loop repairs, asks the user or ends the turn. offerAndRun queues the
 * routing answer and the rounds, submits the request, then confirms the chosen steps; from there
 * the requests use up the queued replies in order. CompileRepair covers write grants and the stop
 * after repeated failures, LockedRepair the errors that name a locked variable tab. The outcome is
 * read from the recorded requests and the loop's signals, so reply order and request counts are
 * part of what is checked.
 */
#include "LoopFixture.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <functional>

using namespace AgentV2;

namespace {

// The AND lacks its right operand, so a build reports a syntax error, while Write still stores the
// text and answers ok.
const char *BrokenSource = "FUNCTION_BLOCK FB_Broken\n"
                           "VAR_OUTPUT\n    run : BOOL;\nEND_VAR\n"
                           "run := undeclared_flag AND;\n"
                           "END_FUNCTION_BLOCK";

const char *StoppedQuestion =
    "Automatic compile repair stopped (too many rounds or repeating errors). Reply \"manual\" to edit in the IDE then "
    "call ReadLints(build=true), or \"cancel\" to stop the plan.";

// A routed plan of which the steps a filter picks run.
class PlanStepsFixture : public LoopFixture
{
protected:
    // With model routing on, the first queued reply of a turn is spent on choosing the skills, so
    // request 0 is the routing and the rounds start at request 1.
    PlanStepsFixture() { routeWithModel = true; }

    // Offers the plan of the routing answer, then confirms the picked steps with these rounds queued.
    void offerAndRun(const QString &routing, const QString &request, const std::function<bool(const PlanStep &)> &runs,
                     const QList<QJsonObject> &rounds)
    {
        // The queue is filled before submit, because the routing request takes its reply from it.
        // A failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_TRUE(server.push(completionReply(routing)));
        for (const QJsonObject &round : rounds)
            ASSERT_TRUE(server.push(round));
        submit(request);
        ASSERT_EQ(loop->phase(), WaitingForPlanConfirmation);
        // The picked steps are sent back as positions in the plan that was offered, not as ids.
        QJsonArray selected;
        for (int i = 0; i < loop->plan().steps.size(); ++i)
            if (runs(loop->plan().steps[i]))
                selected.append(i);
        answer("confirm", {{"plan_ui_action", "confirm"}, {"plan_selected_indices", selected}});
    }
    void answer(const QString &text, const QJsonObject &extras = {})
    {
        TurnInput input;
        input.text = text;
        input.plainText = text;
        input.extras = extras;
        loop->submit(&session, input);
    }
    // Without a path ReadLints builds the whole project, and these are the builds the repair
    // counts.
    static QJsonObject build(const QString &id) { return toolCallsReply({toolCall(id, "ReadLints", {{"build", true}})}); }
};

// A plan of hardware, two task FBs, Main and the verification; the project
// holds an FB that does not compile.
class CompileRepair : public PlanStepsFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before call can write. The broken block is stored
        // here, before there is a plan, so no step's path rules stand in the way.
        LoopFixture::SetUp();
        const QJsonObject written = call("Write", {{"path", "PLC_0/FB/FB_Broken"}, {"content", BrokenSource}});
        ASSERT_TRUE(written["ok"].toBool()) << QJsonDocument(written).toJson().constData();
    }

    void runSteps(const std::function<bool(const PlanStep &)> &runs, const QList<QJsonObject> &rounds)
    {
        offerAndRun(
            R"({"distilled_request":"Configure the hardware, then FB_A and FB_B","skills":["hardware-config","st-edit"],"confidence":0.9,
                "manifest":{"tasks":[{"id":"task1","task_fb":"FB_A","comment":"fills the tank"},
                                     {"id":"task2","task_fb":"FB_B","comment":"drains the tank"}],
                            "main_calls":["FB_A","FB_B"]}})",
            "Configure the hardware, then write FB_A to fill and FB_B to drain the tank", runs, rounds);
    }
    void runVerifyStep(const QList<QJsonObject> &rounds)
    {
        runSteps([](const PlanStep &step) { return step.skill == "__verify__"; }, rounds);
    }
    static QJsonObject writeBroken(const QString &id)
    {
        // Writes back the source the block already has, so the write can succeed without mending
        // anything and the next build fails in the same way.
        return toolCall(id, "Write", {{"path", "PLC_0/FB/FB_Broken"}, {"content", BrokenSource}});
    }
    static QJsonObject buildBroken(const QString &id)
    {
        return toolCall(id, "ReadLints", {{"build", true}, {"path", "PLC_0/FB/FB_Broken"}});
    }
    // The result the model got back for the call in the request after it (later ones may elide it).
    QString toolResult(const QString &callId)
    {
        // Searches from the oldest request on, so an id used again in a later run gives the first
        // run's result. An unknown id gives an empty string, on which a check that some text is
        // absent would pass.
        for (int i = 0; i < server.requests().size(); ++i)
            for (const QJsonValue &message : messagesOfRole(i, "tool"))
                if (message["tool_call_id"].toString() == callId)
                    return message["content"].toString();
        return QString();
    }
    // Builds that keep failing on FB_Broken until the repair stops and asks.
    void reachRepairStop(QSignalSpy &asked)
    {
        const int before = server.requests().size();
        // In the first round w0 comes before l1, the project build that opens the grant, and is
        // refused; w1 in the second round gets through. The project builds l1 to l4 make one
        // failure and three repeats, while the single-block builds p1 and p2 do not add to the
        // count.
        runVerifyStep({toolCallsReply({writeBroken("w0"), buildBroken("p1"), toolCall("l1", "ReadLints", {{"build", true}})}),
                       toolCallsReply({writeBroken("w1"), buildBroken("p2"), toolCall("l2", "ReadLints", {{"build", true}})}),
                       build("l3"), build("l4")});
        ASSERT_TRUE(waitForTurnEnd());
        ASSERT_EQ(loop->phase(), WaitingForAskUserAnswer);
        ASSERT_EQ(server.requests().size() - before, 5) << "the routing and four rounds";
        EXPECT_EQ(asked.last().at(0).toString(), StoppedQuestion);
    }
};

} // namespace

// The first failing build names FB_Broken, outside the verification step: the
// grant lets a write to it through; the same failure three more times stops
// the repair and asks the user.
TEST_F(CompileRepair, AFailureOutsideTheStepOpensTheGrantAndRepeatsStopIt)
{
    QSignalSpy asked(loop.get(), &AgentLoop::askUserPrompted);
    reachRepairStop(asked);
    const QString refused = toolResult("w0");
    EXPECT_TRUE(refused.contains("plan_step_path_forbidden")) << refused.toStdString();
    const QString mustFix = toolResult("p1");
    EXPECT_TRUE(mustFix.contains("[Must fix compile errors] No embedded source on this result for PLC_0/FB/FB_Broken."))
        << mustFix.toStdString();
    EXPECT_TRUE(mustFix.contains("\"allowed_tools\":[\"ReadLints\",\"Read\",\"Glob\"]")) << "the verify step's tools";
    EXPECT_TRUE(toolResult("l1").contains("\"path\":\"PLC_0/FB/FB_Broken\""));
    const QString granted = toolResult("w1");
    EXPECT_TRUE(granted.contains("\"ok\":true")) << granted.toStdString();
    // p2 is the same build as p1, one round later. The check for the syntax error also guards the
    // one after it, which an empty result would pass.
    const QString underGrant = toolResult("p2");
    EXPECT_TRUE(underGrant.contains("Syntax error")) << underGrant.toStdString();
    EXPECT_FALSE(underGrant.contains("[Must fix")) << "the grant's repair goes without the step's guidance";
    EXPECT_FALSE(session.isBusy());
}

// Three writes to the granted path that do not mend it stop the repair at the next failing build.
TEST_F(CompileRepair, ThreeWritesToAGrantedPathStopTheRepair)
{
    QSignalSpy asked(loop.get(), &AgentLoop::askUserPrompted);
    // l1 opens the grant, the three writes fill one round, and l2 stops the repair although it is
    // only the second failing build, so the count of writes decides here and not the repeats.
    runVerifyStep({build("l1"), toolCallsReply({writeBroken("w1"), writeBroken("w2"), writeBroken("w3")}), build("l2")});
    ASSERT_TRUE(waitForTurnEnd());
    ASSERT_EQ(loop->phase(), WaitingForAskUserAnswer);
    EXPECT_EQ(server.requests().size(), 4) << "the routing and three rounds";
    EXPECT_EQ(asked.last().at(0).toString(), StoppedQuestion);
}

// Five broken FBs mended one a round: the failing paths change every build,
// so no repeat stops the repair; the fifth failing build does. While the
// grant is open the step's system prompt lists the granted paths.
TEST_F(CompileRepair, FiveFailingBuildsWithChangingPathsStopTheRepair)
{
    const QStringList names{"FB_Broken", "FB_Broken2", "FB_Broken3", "FB_Broken4", "FB_Broken5"};
    const auto source = [](const QString &name, bool broken) {
        return QString("FUNCTION_BLOCK %1\nVAR_OUTPUT\n    run : BOOL;\nEND_VAR\nrun := %2;\nEND_FUNCTION_BLOCK")
            .arg(name, broken ? "undeclared_flag AND" : "TRUE");
    };
    // SetUp has already stored FB_Broken, so only the other four are written here.
    for (const QString &name : names.mid(1))
        ASSERT_TRUE(call("Write", {{"path", "PLC_0/FB/" + name}, {"content", source(name, true)}})["ok"].toBool());
    QList<QJsonObject> rounds{build("l1")};
    // Round i mends names[i] and builds again, so l1 fails on five blocks, l2 on four, and l5
    // still on FB_Broken5 alone. That fifth failure stops the repair before the last block gets
    // its write.
    for (int i = 0; i < 4; ++i)
        rounds << toolCallsReply({toolCall(QString("w%1").arg(i), "Write",
                                           {{"path", "PLC_0/FB/" + names[i]}, {"content", source(names[i], false)}}),
                                  toolCall(QString("l%1").arg(i + 2), "ReadLints", {{"build", true}})});
    QSignalSpy asked(loop.get(), &AgentLoop::askUserPrompted);
    runVerifyStep(rounds);
    ASSERT_TRUE(waitForTurnEnd());
    ASSERT_EQ(loop->phase(), WaitingForAskUserAnswer);
    EXPECT_EQ(server.requests().size(), 6) << "the routing and five rounds";
    EXPECT_EQ(asked.last().at(0).toString(), StoppedQuestion);
    for (int i = 0; i < 3; ++i)  // the last round's results reach no request
        EXPECT_TRUE(toolResult(QString("w%1").arg(i)).contains("\"ok\":true")) << "granted write " << i;
    // Request 1 is the first round, sent before a build has failed. Request 2 follows l1 and lists
    // the failing paths one to a line; request 5 follows w0, w1 and w2, so FB_Broken3 has been
    // mended and has left the list.
    const auto stepPrompt = [this](int request) { return messageText(messagesOfRole(request, "system").first()["content"]); };
    EXPECT_FALSE(stepPrompt(1).contains("[Lint-failure write grant — active]"));
    EXPECT_TRUE(stepPrompt(2).contains("[Lint-failure write grant — active]"));
    EXPECT_TRUE(stepPrompt(2).contains("- PLC_0/FB/FB_Broken\n- PLC_0/FB/FB_Broken2\n")) << stepPrompt(2).toStdString();
    EXPECT_FALSE(stepPrompt(5).contains("- PLC_0/FB/FB_Broken3\n")) << "the grant follows the failing paths";
}

// One table of replies to the stopped repair.
TEST_F(CompileRepair, RepliesToTheStoppedRepair)
{
    QSignalSpy asked(loop.get(), &AgentLoop::askUserPrompted);
    QSignalSpy errors(loop.get(), &AgentLoop::errorOccurred);
    QSignalSpy finals(loop.get(), &AgentLoop::assistantMessageFinal);

    reachRepairStop(asked);
    // A reply that fits no option leaves the loop waiting and puts the same question again with a
    // hint added.
    answer("whatever");
    ASSERT_EQ(loop->phase(), WaitingForAskUserAnswer);
    EXPECT_EQ(asked.last().at(0).toString(),
              QString(StoppedQuestion) + "\nCould not parse that reply. Use \"rerun\", \"manual\", or \"cancel\".");
    answer("rerun");
    ASSERT_EQ(loop->phase(), WaitingForAskUserAnswer) << "rerun is not offered by this question";
    const int before = server.requests().size();
    // The reply has to be queued before the answer, because the answer itself sends the next
    // request. Letter case does not matter: MANUAL is taken as manual.
    ASSERT_TRUE(server.push(build("l5")));
    answer("MANUAL");
    ASSERT_TRUE(server.waitForRequests(before + 1, 20000));
    loop->stop();
    bool manualNote = false;
    for (const QJsonValue &message : messagesOfRole(before, "system"))
        manualNote = manualNote || messageText(message["content"]).startsWith("[Lint-failure] You will edit the project manually.");
    EXPECT_TRUE(manualNote);

    // The second plan again needs four failing builds, so nothing of the first plan's count is
    // carried over.
    reachRepairStop(asked);
    errors.clear();
    // The reply holds both rerun and stop and must be taken as a cancel.
    answer("please rerun, no wait, stop");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().at(0).toString(), "plan_recovery_cancelled");
    EXPECT_EQ(errors.first().at(1).toString(), "Plan stopped at your request. Project changes already made were kept.");
    EXPECT_TRUE(finals.last().at(0).toString().contains("Plan stopped at your request.")) << finals.last().at(0).toString().toStdString();
    EXPECT_EQ(loop->phase(), Idle);
    EXPECT_FALSE(session.isBusy());
}

TEST(CompileRepairPaths, PathSetSimilarity)
{
    // Similarity is the number of shared paths over the number of distinct paths in both sets, and
    // two empty sets count as equal. Paths are compared without case or outer blanks, and an empty
    // path is dropped. For {a, b} and {b, c} one of three paths is shared, which gives 1/3.
    EXPECT_DOUBLE_EQ(AgentLoop::pathSetSimilarity({}, {}), 1.0);
    EXPECT_DOUBLE_EQ(AgentLoop::pathSetSimilarity({}, {"PLC_0/FB/A"}), 0.0);
    EXPECT_DOUBLE_EQ(AgentLoop::pathSetSimilarity({" plc_0/fb/a "}, {"PLC_0/FB/A", ""}), 1.0);
    EXPECT_DOUBLE_EQ(AgentLoop::pathSetSimilarity({"a", "b"}, {"b", "c"}), 1.0 / 3);
}
namespace {

// The broken statement names TankTab, so the build error falls on the tab that TankTabContractHook
// puts in the contract.
const char *LockedSource = "FUNCTION_BLOCK FB_Tank\n"
                           "VAR_OUTPUT\n    run : BOOL;\nEND_VAR\n"
                           "run := TankTab AND;\n"
                           "END_FUNCTION_BLOCK";

// Stands in for the user-variables hooks: every build result lands the variable
// tab TankTab in the plan's locked address contract.
class TankTabContractHook : public IHook
{
public:
    int phase() const override { return PostToolUse; }
    HookDecision run(HookContext &context) override
    {
        HookDecision decision;
        // The contract comes with the build result itself: l1 is the first ReadLints of the plan,
        // and its failure is already judged against TankTab. Other tools get a default decision.
        if (context.toolName == QLatin1String("ReadLints"))
            decision.sharedArtifacts.insert("locked_address_contract", QJsonObject{{"tab_names", QJsonArray{"TankTab"}}});
        return decision;
    }
};

// The skills the hooks saw for each ReadLints call.
class SkillsSeenHook : public IHook
{
public:
    // The list is borrowed, not owned, and has to outlive the last ReadLints call; the test stops
    // the loop before its list goes out of scope.
    explicit SkillsSeenHook(QList<QStringList> *seen) : m_seen(seen) {}
    int phase() const override { return PreToolUse; }
    HookDecision run(HookContext &context) override
    {
        if (context.toolName == QLatin1String("ReadLints"))
            m_seen->append(context.matchedSkills);
        return HookDecision();
    }

private:
    QList<QStringList> *m_seen;
};

// A plan whose task step FB_Tank fails to build on an error that names the
// locked variable tab: the loop asks to rerun the user-variables step.
class LockedRepair : public PlanStepsFixture
{
protected:
    void SetUp() override
    {
        LoopFixture::SetUp();
        hooks.addHook(std::make_unique<TankTabContractHook>());
        ASSERT_TRUE(call("Write", {{"path", "PLC_0/FB/FB_Tank"}, {"content", LockedSource}})["ok"].toBool());
    }
    // Routes to the skills with the one task FB_Tank and runs the steps of the skills given, but Main.
    void runSteps(const QString &skills, const QStringList &running, const QList<QJsonObject> &rounds)
    {
        // The skills text goes into the JSON as it stands, so it must itself be a JSON array. Main
        // is held back by its layer, as picking by skill alone could let it run too.
        offerAndRun(QString(R"({"distilled_request":"Tank FB","skills":%1,"confidence":0.9,
                               "manifest":{"tasks":[{"id":"task1","task_fb":"FB_Tank","comment":"fills the tank"}],
                                           "main_calls":["FB_Tank"]}})").arg(skills),
                    "Write FB_Tank to fill the tank from the tank tab",
                    [running](const PlanStep &step) { return running.contains(step.skill) && step.layer != "main"; }, rounds);
    }
};

const char *LockedQuestion = "Compile errors involve address-locked types or variable tabs. Reply \"rerun\" to reactivate "
                             "the user-variables step, \"manual\" to edit in the IDE yourself, or \"cancel\" to stop the plan.";

} // namespace

TEST_F(LockedRepair, RerunWithoutAUserVariablesStepAsksAgain)
{
    QSignalSpy asked(loop.get(), &AgentLoop::askUserPrompted);
    // One failing build is enough for the question here, because the error names a locked tab,
    // where the plain repair waits for repeats.
    runSteps(R"(["hardware-config","st-edit"])", {"st-edit"}, {build("l1")});
    ASSERT_TRUE(waitForTurnEnd());
    ASSERT_EQ(loop->phase(), WaitingForAskUserAnswer);
    EXPECT_EQ(asked.last().at(0).toString(), LockedQuestion);
    // With no step to start again, the first rerun gets a narrower question that offers manual and
    // cancel; the second is then handled like an unknown word.
    answer("rerun");
    ASSERT_EQ(loop->phase(), WaitingForAskUserAnswer);
    EXPECT_EQ(asked.last().at(0).toString(), "Compile errors involve address-locked types or variable tabs, but this plan "
                                             "has no user-variables step. Reply \"manual\" or \"cancel\".");
    answer("rerun");
    EXPECT_TRUE(asked.last().at(0).toString().endsWith("Could not parse that reply. Use \"rerun\", \"manual\", or \"cancel\"."))
        << "rerun is offered only once";
}

// The user-variables step runs, then the task step's build fails on the locked
// tab; "rerun" starts the user-variables step again with the task step pending.
TEST_F(LockedRepair, RerunStartsTheUserVariablesStepAgain)
{
    QSignalSpy asked(loop.get(), &AgentLoop::askUserPrompted);
    QList<QStringList> skillsSeen;
    hooks.addHook(std::make_unique<SkillsSeenHook>(&skillsSeen));
    // The text reply ends the user-variables step, so l1 is the build of the task step and the
    // only ReadLints the hook sees.
    runSteps(R"(["user-variables","st-edit"])", {"user-variables", "st-edit"},
             {textReply("The tank tab is in place."), build("l1")});
    ASSERT_TRUE(waitForTurnEnd());
    ASSERT_EQ(loop->phase(), WaitingForAskUserAnswer);
    ASSERT_EQ(asked.last().at(0).toString(), LockedQuestion);
    EXPECT_EQ(skillsSeen, QList<QStringList>{QStringList{"fb-design"}}) << "the task step's skills, not the turn's";
    const QVector<PlanStep> &steps = loop->plan().steps;
    int userVariables = -1;
    int task = -1;
    for (int i = 0; i < steps.size(); ++i) {
        if (steps[i].skill == "user-variables")
            userVariables = i;
        if (steps[i].scope == "FB_Tank" && steps[i].layer == "task")
            task = i;
    }
    ASSERT_GE(userVariables, 0);
    ASSERT_GT(task, userVariables);
    EXPECT_EQ(steps[userVariables].status, PlanStepStatus::Done);

    // No reply is queued for the rerun: the test needs just the request, whose index is the count
    // taken here, and then stops the loop with the step still running.
    const int before = server.requests().size();
    answer("Rerun");
    ASSERT_TRUE(server.waitForRequests(before + 1, 20000));
    loop->stop();
    EXPECT_EQ(loop->plan().steps[userVariables].status, PlanStepStatus::Running);
    EXPECT_EQ(loop->plan().steps[task].status, PlanStepStatus::Pending);
    const QString stepPrompt = messageText(messagesOfRole(before, "system").first()["content"]);
    EXPECT_TRUE(stepPrompt.contains("\n\n[User-variables step reactivated after compile errors"))
        << "the note closes the step's system prompt";
    EXPECT_TRUE(stepPrompt.endsWith("Then plan_advance; later PLAN steps will rerun."));
}

// A clean project build in the Main step, an ST editing step whose next step is
// the verification, starts that step with the build as its evidence, so the
// plan ends without another round.
TEST_F(CompileRepair, ACleanBuildBeforeTheVerificationCompletesIt)
{
    ASSERT_TRUE(call("Delete", {{"path", "PLC_0/FB/FB_Broken"}})["ok"].toBool());
    QSignalSpy completed(loop.get(), &AgentLoop::turnCompleted);
    QSignalSpy plans(loop.get(), &AgentLoop::planUpdated);
    const QJsonObject helperType{{"path", "GLOBAL/UserStructForm/ST_Level"},
                                 {"content", "TYPE ST_Level :\nSTRUCT\n    high : BOOL;\nEND_STRUCT\nEND_TYPE"}};
    // The write and the build share one round. With Main and the verification as the only steps
    // picked, the verification comes straight after Main, and the queue holds no reply for it.
    runSteps([](const PlanStep &step) { return step.layer == "main" || step.skill == "__verify__"; },
             {toolCallsReply({toolCall("w1", "Write", helperType), toolCall("l1", "ReadLints", {{"build", true}})})});
    // wait returns false when the signal came before it was called, so the spy's own record is
    // checked too.
    ASSERT_TRUE(completed.wait(20000) || !completed.isEmpty());
    EXPECT_EQ(server.requests().size(), 2) << "the routing and one round";
    EXPECT_EQ(completed.first().at(0).value<TurnSummary>().phase, Completed);
    for (const PlanStep &step : loop->plan().steps)
        EXPECT_TRUE(step.status == PlanStepStatus::Done || step.status == PlanStepStatus::Skipped) << step.title.toStdString();
    // Steps that were not picked may be Skipped, but the verification has to be Done although it
    // had no round of its own.
    EXPECT_EQ(loop->plan().steps.last().status, PlanStepStatus::Done);
}

// While a block is edited, a failed build check stands until a project write lands after it.
TEST_F(CompileRepair, AFailedBuildCheckStandsUntilTheNextWrite)
{
    const QString fixed = QString(BrokenSource).replace("undeclared_flag AND", "TRUE");
    ASSERT_TRUE(server.push(completionReply(R"({"distilled_request":"Mend FB_Broken","skills":["st-edit"],"confidence":0.9})")));
    ASSERT_TRUE(server.push(toolCallsReply({buildBroken("p1")})));
    ASSERT_TRUE(server.push(toolCallsReply({toolCall("w1", "Write", {{"path", "PLC_0/FB/FB_Broken"}, {"content", fixed}})})));
    ASSERT_TRUE(server.push(textReply("Mended.")));
    const int before = server.requests().size();
    EXPECT_FALSE(loop->lintFailedSinceLastWrite());
    submit("Mend FB_Broken so that it compiles");
    // The third request, after the routing and the build round, carries the result of p1, while
    // the write w1 is still to come: here the flag must be set. The fourth carries the result of
    // w1 and finds the flag cleared.
    ASSERT_TRUE(server.waitForRequests(before + 3, 20000)) << loop->phase();
    EXPECT_FALSE(loop->plan().steps.size() > 0 && loop->phase() == WaitingForPlanConfirmation);
    EXPECT_FALSE(toolResult("p1").contains("\"ok\":true")) << toolResult("p1").toStdString();
    EXPECT_TRUE(loop->lintFailedSinceLastWrite());
    ASSERT_TRUE(server.waitForRequests(before + 4, 20000)) << loop->phase();
    EXPECT_TRUE(toolResult("w1").contains("\"ok\":true")) << toolResult("w1").toStdString();
    EXPECT_FALSE(loop->lintFailedSinceLastWrite());
    loop->stop();
}
