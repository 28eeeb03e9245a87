/*
 * Checks the texts PlanOrchestrator builds from plan steps: the block that shows a step's queue
 * and the hint given once that queue is complete. Both tests start from one task step with three
 * sub-steps and change a single field per case. The expected strings are compared literally, so a
 * change of wording in the orchestrator has to be made here too.
 */
#include <agent/plan/PlanOrchestrator.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

using namespace AgentV2;

namespace {

// The three sub-steps cover the three settled looks of a queue line: [x] for the first, the
// cursor's arrow for the second and [~] with the tag [reused] for the third. The duty text is
// padded to show that it is trimmed.
PlanStep taskStep()
{
    PlanStep step;
    step.skill = "st-edit";
    step.title = "Conveyor";
    step.layer = "task";
    step.scope = "FB_Conveyor";
    step.subSteps = {{"PLC_1/FB/Shared", "shared", "", "", false, 2},
                     {"PLC_1/FB/Sub", "subfb", " counts the parts ", "", false, 0},
                     {"PLC_1/FB/Lib", "", "", "", true, 3}};
    step.currentSubStep = 1;
    return step;
}

PlanStep named(const QString &skill, const QString &title)
{
    PlanStep step;
    step.skill = skill;
    step.title = title;
    return step;
}

} // namespace

TEST(SubPlanTexts, TheQueueBlockFollowsTheCursor)
{
    // The cursor counts from 0 but the text from 1, so currentSubStep 1 reads "current #2".
    const QString block = PlanOrchestrator::subPlanBlock({taskStep()}, 0);
    EXPECT_EQ(block.split('\n'),
              (QStringList{"[In-step sub-plan]",
                           "Phase B (current target only). Do not re-declare. Pins/types: [Catalog cache] / user_type_manifest. "
                           "Write current target now.",
                           "Queue (3 items, current #2):", "  [x] PLC_1/FB/Shared [shared]", "  -> PLC_1/FB/Sub [subfb]",
                           "  [~] PLC_1/FB/Lib [reused]",
                           "Current target=PLC_1/FB/Sub. Advance: Write/StrReplace with lint_clean=true → "
                           "plan_substep_advance(summary=\"…\") (optional ReadLints(build=true, path=PLC_1/FB/Sub) if compile "
                           "was not attached). Revise: plan_substep_reopen.",
                           "Duty comment: counts the parts (inject into Write comment if omitted)."}));

    PlanStep undeclared = taskStep();
    // A cursor of -1 means the queue has not been declared, and the block asks for the split even
    // though sub-steps are present.
    undeclared.currentSubStep = -1;
    const QString phaseA = PlanOrchestrator::subPlanBlock({undeclared}, 0);
    EXPECT_TRUE(phaseA.startsWith("[In-step sub-plan]\nPhase A (split):"));
    EXPECT_TRUE(phaseA.contains("TaskFB (scope=FB_Conveyor last)"));
    EXPECT_TRUE(phaseA.endsWith("Status: not split yet."));

    PlanStep complete = taskStep();
    // Cursor 3 is one past the last of three items. The number shown stays at #3, no line carries
    // the arrow, and the second item falls back to [ ].
    complete.currentSubStep = 3;
    const QString done = PlanOrchestrator::subPlanBlock({complete}, 0);
    EXPECT_TRUE(done.contains("Queue (3 items, current #3):\n  [x] PLC_1/FB/Shared [shared]\n  [ ] PLC_1/FB/Sub [subfb]\n"
                              "  [~] PLC_1/FB/Lib [reused]\n"));
    EXPECT_TRUE(done.endsWith("Status: queue complete → system auto-advances PLAN step (revise: plan_substep_reopen)."));
    EXPECT_FALSE(done.contains("Current target="));

    PlanStep plain = taskStep();
    // Without a kind the line ends after the path, with no empty brackets.
    plain.subSteps = {{"PLC_1/FB/Only", "", "", "", false, 0}};
    plain.currentSubStep = 0;
    EXPECT_TRUE(PlanOrchestrator::subPlanBlock({plain}, 0).contains("\n  -> PLC_1/FB/Only\n"));

    PlanStep main = taskStep();
    main.layer = "main";
    // No block for a step of another layer, nor for an index past the end of the plan.
    EXPECT_EQ(PlanOrchestrator::subPlanBlock({main}, 0), "");
    EXPECT_EQ(PlanOrchestrator::subPlanBlock({taskStep()}, 1), "");
}

TEST(SubPlanTexts, TheQueueCompleteHintNamesTheNextStep)
{
    const QVector<PlanStep> steps{taskStep(), named("st-edit", "Main wiring")};
    EXPECT_TRUE(PlanOrchestrator::queueCompleteHint(PlanOrchestrator::stepPosition(steps, 0))
                    .endsWith("plan_substep_reopen.\nNext step: #2/2 \"Main wiring\" (st-edit)."));
    EXPECT_TRUE(PlanOrchestrator::queueCompleteHint(PlanOrchestrator::stepPosition(steps, 1))
                    .endsWith("\nThis is the last step: the system may finish it automatically, or call plan_advance."));
    // A default position still yields the heading.
    EXPECT_TRUE(PlanOrchestrator::queueCompleteHint({}).startsWith("[HINT — sub-step queue complete]\n"));
}
