// Routing one request at the start of a turn, over the 18 shipped skills with
// three attached frame paths: the rule router alone, and the intent router
// with a model that answers at once, which leaves only the router's own work
// (request text, reply reading, validation, merge, frame-path priorities)
// beyond the model's reply time. Targets: rule routing under 1 ms, the intent
// router's overhead under 5 ms.
#include "CoreBenchMain.h"
#include "ShippedSkills.h"

#include <agent/AgentV2Util.h>
#include <agent/routing/ILlmClient.h>
#include <agent/routing/IntentSkillRouter.h>

#include <benchmark/benchmark.h>

#include <QJsonArray>

namespace {

using namespace AgentV2;

TurnInput request()
{
    TurnInput input;
    input.text = "Add a start/stop FB for the conveyor and call it from Main [@PLC_0/FB/Conveyor]";
    input.plainText = input.text;
    input.extras.insert("frame_paths", QJsonArray{"PLC_0/Main", "PLC_0/FB/Conveyor", "PLC_0/Hardwareconfig"});
    input.extras.insert("ide_context", QJsonObject{{"project_plcs", QJsonArray{"PLC_0", "PLC_1"}}});
    return input;
}

// The scripted model's answer, given back inside the request.
class AnsweringModel : public ILlmClient
{
public:
    void sendRequest(const LlmRequest &) override
    {
        LlmResponse reply;
        reply.ok = true;
        reply.content = R"({"distilled_request":"Add a start/stop FB","skills":["st-edit","main-wiring"],"confidence":0.9,)"
                        R"("plc_candidates":[{"name":"PLC_0","score":75}],)"
                        R"("manifest":{"tasks":[{"id":"task1","task_fb":"FB_StartStop","comment":"start/stop"}],"main_calls":["FB_StartStop"]}})";
        emit responseReady(reply);
    }
    void cancel() override {}
    QString baseUrl() const override { return QString(); }
};

void BM_RuleRouting(benchmark::State &state)
{
    SkillRouter router(&shippedSkills(), SkillRouterConfig());
    const TurnInput input = request();
    for (auto _ : state)
        benchmark::DoNotOptimize(router.route(input, AgentMode));
    state.counters["skills"] = shippedSkills().size();
}
BENCHMARK(BM_RuleRouting)->Unit(benchmark::kMicrosecond);

void BM_IntentRoutingOverhead(benchmark::State &state)
{
    AnsweringModel model;
    IntentSkillRouter router(&shippedSkills(), SkillRouterConfig());
    router.setLlm(&model, "kestrel-aux");
    const TurnInput input = request();
    for (auto _ : state)
        benchmark::DoNotOptimize(router.route(input, AgentMode));
}
BENCHMARK(BM_IntentRoutingOverhead)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv);
}
