// What the agent loop asks on every call and turn end, over the records of a
// long turn: the whole Agent-mode chain before a Write, the plan sequential
// gate, the turn exit gate and the plan step path gate, each over 50, 500 and
// 5,000 tool records; and the main-calls nesting gate's ReadLints without a
// path over a project of 100 function blocks. Targets: the chain and each
// gate under 0.5 ms at 500 records, the nesting gate under 150 ms.
#include "QtBenchMain.h"

#include <agent/hooks/HookChain.h>
#include <agent/hooks/HookRegistration.h>
#include <agent/hooks/MainCallsNestGateHook.h>
#include <agent/hooks/PlanSequentialGate.h>
#include <agent/hooks/PlanStepPathGateHook.h>
#include <agent/hooks/TurnExitGate.h>
#include <agent/routing/ToolAdapters.h>
#include <agent/tools/ToolRegistry.h>
#include <agent/tools/tests/AiTextBlock.h>
#include <frames/tests/TestProgramEditor.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QJsonDocument>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace AgentV2;

// Tool arguments and results travel as JSON strings rather than objects, so the records and calls
// below go through this compact form, which has no spaces or line breaks.
QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A turn of reads, writes and lints over 40 blocks.
QJsonArray records(int count)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i) {
        // The block number wraps at 40 while the name cycles in threes: record 0 is a Write of
        // Block0, record 40 a Read of Block0 and record 41 a ReadLints of Block1. A longer turn
        // therefore returns to the same blocks under different tools instead of naming new ones.
        const QString path = QStringLiteral("PLC_0/FB/Block%1").arg(i % 40);
        const char *name = i % 3 == 0 ? "Write" : i % 3 == 1 ? "Read" : "ReadLints";
        out.append(QJsonObject{{"tool_call_id", QStringLiteral("c%1").arg(i)},
                               {"name", name},
                               {"arguments", json({{"path", path}, {"offset", i}})},
                               {"result", json({{"ok", true}, {"lint_clean", true}})},
                               {"ok", true}});
    }
    return out;
}

// Two steps: a task of five sub-steps, Block0 to Block4, and a closing verify step. The benchmarks
// write Block0, the path of the sub-step marked current.
ExecutionPlan plan()
{
    ExecutionPlan p;
    PlanStep task;
    task.skill = "st-edit";
    task.layer = "task";
    task.scope = "FB_Task";
    for (int i = 0; i < 5; ++i)
        task.subSteps.append({QStringLiteral("PLC_0/FB/Block%1").arg(i), "fb", "", "", false, 0});
    task.currentSubStep = 0;
    PlanStep verify;
    verify.skill = "__verify__";
    // The list takes copies, so both steps must be filled in before this line; a later change to
    // task would not reach the plan.
    p.steps = {task, verify};
    p.current = 0;
    p.sharedArtifacts = {{"locked_address_contract", QJsonObject{{"type_names", QJsonArray{"T1", "T2"}}}},
                         {"task_fb_manifest", QJsonObject{{"main_calls", QJsonArray{"FB_Task", "FB_Other"}}}}};
    return p;
}

// The step index and skill here must agree with the first step that plan() builds. Step and turn
// get the same records, as if the whole turn had run inside this one step.
HookContext planContext(int count)
{
    HookContext context;
    context.planActive = true;
    context.plan = plan();
    context.stepIndex = 0;
    context.stepSkillId = "st-edit";
    context.turnToolCalls = records(count);
    context.stepToolCalls = context.turnToolCalls;
    context.userText = "modify the conveyor";
    return context;
}

void BM_AgentChainBeforeWrite(benchmark::State &state)
{
    ToolRegistry tools;
    // The adapter and the services hold plain pointers, so the registry and the adapter are
    // declared before the chain and outlive it.
    ToolRegistryAdapter registry(&tools);
    HookServices services;
    services.mode = 1;
    services.toolRegistry = &registry;
    HookChain chain;
    registerHooks(chain, services);
    // Built once outside the loop, so that making up to 5,000 records is not timed.
    const HookContext prepared = planContext(int(state.range(0)));
    for (auto _ : state) {
        // Each pass starts from a fresh copy, so nothing the chain changes in its context carries
        // over to the next. The copy is timed, but Qt's JSON arrays share their data until
        // written, so it does not duplicate the records.
        HookContext context = prepared;
        ToolCall call{"x", "Write", json({{"path", "PLC_0/FB/Block0"}, {"content", "FUNCTION_BLOCK Block0 END_FUNCTION_BLOCK"}})};
        benchmark::DoNotOptimize(chain.beforeToolCall(call, context));
    }
}

void BM_PlanSequentialGate(benchmark::State &state)
{
    PlanGateInput input;
    input.skillId = "st-edit";
    input.stepToolCalls = records(int(state.range(0)));
    input.plan = plan();
    // Only this benchmark's plan loses its layer; plan() returns by value, so the other benchmarks
    // keep "task".
    input.plan.steps[0].layer.clear();
    input.stepIndex = 0;
    const PlanSequentialGate gate;
    for (auto _ : state)
        benchmark::DoNotOptimize(gate.check(input));
}

void BM_TurnExitGate(benchmark::State &state)
{
    TurnExitInput input;
    input.userText = "modify the conveyor";
    input.reply = "Done.";
    input.turnToolCalls = records(int(state.range(0)));
    const TurnExitGate gate;
    for (auto _ : state)
        benchmark::DoNotOptimize(gate.check(input));
}

// One context serves all passes, so unlike the chain benchmark no copying is timed, only the
// gate's run.
void BM_PlanStepPathGate(benchmark::State &state)
{
    PlanStepPathGateHook gate;
    HookContext context = planContext(int(state.range(0)));
    context.toolName = "Write";
    context.arguments = json({{"path", "PLC_0/FB/Block0"}, {"content", "FUNCTION_BLOCK Block0 END_FUNCTION_BLOCK"}});
    for (auto _ : state)
        benchmark::DoNotOptimize(gate.run(context));
}

// A project whose blocks each hold an instance of the next one and call it.
struct NestProject
{
    NestProject()
    {
        registerTestEditors();
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(folder.path());
        PLC_Project *plc = project->addPlc("PLC_0", "QV100", "QV110", 0x110);
        for (int block = 0; block < 100; ++block) {
            const QString name = QStringLiteral("Block%1").arg(block);
            // The instance type wraps at the end: Block0 holds a Block1, and Block99 holds a
            // Block0 because (99 + 1) % 100 is 0. The calls thus form a closed ring of 100 blocks.
            const QString text = QStringLiteral("FUNCTION_BLOCK %1\nVAR\n    t : TON;\n    helper : Block%2;\nEND_VAR\n"
                                                "t(IN := TRUE, PT := T#1s);\nhelper();\nEND_FUNCTION_BLOCK")
                                     .arg(name)
                                     .arg((block + 1) % 100);
            AiTextBlock::addTo(plc->getFBs(), plc, project.get(), name, "st", text);
        }
    }
    // Declared before the project, so it is destroyed after it and the directory still exists
    // while the project is torn down.
    QTemporaryDir folder;
    std::unique_ptr<ProjectMag> project;
};

void BM_NestGateReadLintsWholeProject(benchmark::State &state)
{
    NestProject &space = madeInsideTheApplication<NestProject>();
    MainCallsNestGateHook gate([&space]() -> const ProjectMag * { return space.project.get(); });
    HookContext context = planContext(50);
    context.toolName = "ReadLints";
    // No path is given, which is what makes this the whole-project case.
    context.arguments = json({{"build", true}});
    context.result = json({{"ok", true}});
    for (auto _ : state)
        benchmark::DoNotOptimize(gate.run(context));
}

} // namespace

// Steps of ten between the sizes make growth easy to read: a linear gate takes about ten times
// longer at each one.
BENCHMARK(BM_AgentChainBeforeWrite)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanSequentialGate)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurnExitGate)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanStepPathGate)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NestGateReadLintsWholeProject)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
