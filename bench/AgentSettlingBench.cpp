// The work around an agent turn beyond the model's reply time, over the 18
// shipped skills and a project of two PLCs: the system prompt of one round
// with four matched skills, the project rules and a request history of 40
// requests; and the settling of a turn: the situation resolver with one
// probe batch (Glob through the tool executor) and its verdict, the target
// gate and the clarifier's question, with a model that answers at once.
// Targets: the assembly under 2 ms, the settling overhead under 5 ms.
#include "QtBenchMain.h"
#include "ShippedSkills.h"
#include "AgentToolWorkspace.h"

#include <agent/AgentV2Util.h>
#include <agent/plan/AgentSession.h>
#include <agent/routing/ILlmClient.h>
#include <agent/routing/ToolAdapters.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolRegistry.h>
#include <agent/settling/PlcTargetGate.h>
#include <agent/settling/PromptAssembler.h>
#include <agent/settling/SituationResolver.h>
#include <agent/settling/SkillRouteClarifier.h>
#include <agent/routing/SkillRouter.h>
#include <project/PLC_Project.h>

#include <QJsonArray>
#include <QJsonDocument>


namespace {

using namespace AgentV2;

constexpr int kRequests = 40;

// The first request of a resolve asks for one Glob; the next one gets the verdict.
class ProbingModel : public ILlmClient
{
public:
    void sendRequest(const LlmRequest &request) override
    {
        LlmResponse reply;
        reply.ok = true;
        if (request.messages.size() == 2) {
            const QJsonObject function{{"name", "Glob"}, {"arguments", R"({"path":"PLC_0/FB"})"}};
            reply.toolCalls = QJsonArray{QJsonObject{{"id", "p1"}, {"type", "function"}, {"function", function}}};
        } else {
            reply.content = R"({"dispatch":"intent_route","brief":"edit the conveyor FB","notes":"PLC_0"})";
        }
        emit responseReady(reply);
    }
    void cancel() override {}
    QString baseUrl() const override { return QString(); }
};

// Two PLCs of 20 ST blocks each.
struct Workspace : AgentToolWorkspace
{
    Workspace() : AgentToolWorkspace({"PLC_0", "PLC_1"}, 20) {}
};

TurnInput request()
{
    TurnInput input;
    input.text = "Change [@PLC_0/FB/Block3] so that the conveyor stops on PLC_0 when the sensor trips";
    input.plainText = input.text;
    input.extras.insert("frame_paths", QJsonArray{"PLC_0/FB/Block3", "PLC_0/Main"});
    input.extras.insert("ide_context", QJsonObject{{"project_plcs", QJsonArray{"PLC_0", "PLC_1"}}});
    return input;
}

QJsonObject stateWithRequests()
{
    QJsonArray requests;
    for (int i = 1; i <= kRequests; ++i)
        requests.append(QJsonObject{{"turn", i}, {"text", QStringLiteral("Request %1: %2").arg(i).arg(QString(200, 'r'))}});
    return {{"user_requests", requests}};
}

// Stands in for the context manager's request history: one line per request.
QString requestHistory(const QJsonObject &state)
{
    QString text = QStringLiteral("[User request history — authoritative for follow-ups]\n");
    for (const QJsonValue &entry : state.value(QStringLiteral("user_requests")).toArray())
        text += QStringLiteral("— Turn %1: %2\n").arg(entry.toObject().value("turn").toInt()).arg(entry.toObject().value("text").toString());
    return text;
}

void BM_PromptAssembly(benchmark::State &state)
{
    SkillRouter router(&shippedSkills(), SkillRouterConfig());
    const QString rules = QStringLiteral("[naming.md]\n") + QString(4000, 'x');
    PromptAssembler assembler(&router, {false, true, rules, QStringLiteral("Answer briefly.")}, requestHistory);
    AgentV2::AgentSession session;
    session.setStateObject(stateWithRequests());
    SkillRouteResult route;
    route.matched_skill_ids = QStringList{"st-edit", "main-wiring", "hardware-config", "hmi-edit"};
    TurnInput input = request();
    input.extras.insert("target_plc", "PLC_0");
    int size = 0;
    for (auto _ : state) {
        const AssembledPrompt prompt = assembler.assemble(session, input, route, AgentMode);
        size = prompt.systemPrompt.size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["prompt_chars"] = size;
}
BENCHMARK(BM_PromptAssembly)->Unit(benchmark::kMicrosecond);

void BM_TurnSettlingOverhead(benchmark::State &state)
{
    Workspace &space = madeInsideTheApplication<Workspace>();
    SkillRouter router(&shippedSkills(), SkillRouterConfig());
    ProbingModel model;
    const TurnInput input = request();
    const QStringList plcs = space.project->plcNames();
    SkillRouteResult route;
    route.candidate_skill_ids = QStringList{"st-edit", "main-wiring"};
    route.intent.plc_candidates = {{"PLC_0", 0.8}};
    for (auto _ : state) {
        const SituationResult situation = SituationResolver::resolve(&model, "kestrel-aux", &space.registryAdapter,
                                                                     &space.executorAdapter, input, AgentMode);
        if (situation.degraded) {
            state.SkipWithError(situation.degradeReason.toUtf8().constData());
            break;
        }
        benchmark::DoNotOptimize(PlcTargetGate::resolvePlc(input, plcs, route.intent.plc_candidates));
        benchmark::DoNotOptimize(SkillRouteClarifier::buildQuestion(&router, input, route, 1));
    }
}
BENCHMARK(BM_TurnSettlingOverhead)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
