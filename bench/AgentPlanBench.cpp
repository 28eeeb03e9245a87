// The plan texts rebuilt before every plan round, on a plan of 40 steps: the
// tagged text written and read back, the plan card's summary, and the progress
// and artifacts blocks of step 20 with 200 written paths. Targets: the round
// trip under 1 ms, each block under 0.5 ms.
#include <agent/plan/PlanOrchestrator.h>
#include <agent/plan/PlanPromptBlocks.h>

#include <benchmark/benchmark.h>

#include <QJsonArray>

namespace {

using AgentV2::ExecutionPlan;
using AgentV2::PlanStep;

QJsonArray manifestRows(int count)
{
    QJsonArray rows;
    // Only a percent sign followed by a number is a place marker, so "%IX" stays as it is and row
    // 3 gets the address %IX3.0.
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{"name", QStringLiteral("Var_%1").arg(i)}, {"type", "BOOL"}, {"at", QStringLiteral("%IX%1.0").arg(i)}});
    return rows;
}

// A plan caught in the middle: steps 1 to 19 done, step 20 running, the rest pending. Ids count
// from 1 but current is an index from 0, so step 20 is index 19.
ExecutionPlan fortyStepPlan()
{
    ExecutionPlan plan;
    for (int i = 0; i < 40; ++i) {
        PlanStep step;
        step.id = i + 1;
        step.skill = "st-edit";
        step.layer = "task";
        step.scope = QStringLiteral("FB_Task%1").arg(i + 1);
        step.title = "Task function block: " + step.scope;
        step.comment = QStringLiteral("Runs conveyor section %1 with its interlocks and alarms").arg(i + 1);
        step.status = i < 19 ? AgentV2::PlanStepStatus::Done : AgentV2::PlanStepStatus::Pending;
        // Ten of the 40 steps, at indexes 0, 4 and so on to 36, carry 20 rows each; five of them
        // lie before the running step.
        if (i % 4 == 0)
            step.artifacts.insert("user_var_manifest", manifestRows(20));
        plan.steps.append(step);
    }
    // Must follow the loop, which leaves this step pending.
    plan.steps[19].status = AgentV2::PlanStepStatus::Running;
    plan.current = 19;
    QJsonArray calls;
    for (const PlanStep &step : plan.steps)
        calls.append(step.scope);
    plan.sharedArtifacts.insert("task_fb_manifest", QJsonObject{{"main_calls", calls}});
    return plan;
}

// Distinct paths, so none can be merged as a duplicate.
QStringList writtenPaths()
{
    QStringList paths;
    for (int i = 0; i < 200; ++i)
        paths.append(QStringLiteral("PLC_0/FB/FB_Helper%1").arg(i));
    return paths;
}

void BM_PlanTextRoundTrip(benchmark::State &state)
{
    const ExecutionPlan plan = fortyStepPlan();
    for (auto _ : state) {
        // Writing and parsing are timed together; the plan itself is built once, outside the loop.
        const ExecutionPlan back = PlanOrchestrator::parsePlanText(PlanOrchestrator::planToTaggedText(plan));
        benchmark::DoNotOptimize(back.steps.size());
    }
}
BENCHMARK(BM_PlanTextRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_PlanSummaryText(benchmark::State &state)
{
    const ExecutionPlan plan = fortyStepPlan();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlanOrchestrator::planSummaryText(plan.steps));
}
BENCHMARK(BM_PlanSummaryText)->Unit(benchmark::kMicrosecond);

void BM_ProgressBlockStep20(benchmark::State &state)
{
    const ExecutionPlan plan = fortyStepPlan();
    const QStringList written = writtenPaths();
    const QStringList pending{"ReadLints(build=true) required before turn exit"};
    // The 19 is the index of the running step and must match plan.current in fortyStepPlan().
    for (auto _ : state)
        benchmark::DoNotOptimize(PlanOrchestrator::progressBlock(plan.steps, 19, written, pending));
}
BENCHMARK(BM_ProgressBlockStep20)->Unit(benchmark::kMicrosecond);

void BM_ArtifactsBlockStep20(benchmark::State &state)
{
    const ExecutionPlan plan = fortyStepPlan();
    // Takes the whole plan rather than just its steps, so the shared artifacts are within reach
    // too.
    for (auto _ : state)
        benchmark::DoNotOptimize(PlanOrchestrator::artifactsBlock(plan, 19, "st-edit"));
}
BENCHMARK(BM_ArtifactsBlockStep20)->Unit(benchmark::kMicrosecond);

} // namespace

// The library's own main creates no Qt application object, so benchmarks added here must not need
// one.
BENCHMARK_MAIN();
