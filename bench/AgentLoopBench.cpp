// The agent loop's own time around the model, against the scripted server on
// loopback answering at once: a turn of 60 rounds, each reply a batch of five
// Reads through the real hooks and executor on a project of 20 ST blocks,
// until the round cap ends it. Reported: the loop's time per round (reply
// received to the next request sent; it grows with the turn's records, 300 at
// the end), the server's time per round (request sent to reply received) as
// the baseline, and the whole turn. Targets: under 15 ms of loop time per
// round, the 60-round turn within 1.5 s plus the server's time.
#include "AgentToolWorkspace.h"
#include "QtBenchMain.h"
#include "ShippedSkills.h"

#include <agent/context/ContextManager.h>
#include <agent/hooks/HookChain.h>
#include <agent/hooks/HookRegistration.h>
#include <agent/hooks/PlanSequentialGate.h>
#include <agent/hooks/TurnExitGate.h>
#include <agent/llm/LLMClient.h>
#include <agent/llm/tests/ScriptedHttpServer.h>
#include <agent/loop/AgentLoop.h>
#include <agent/routing/LlmClientAdapter.h>
#include <agent/settling/PromptAssembler.h>
#include <agent/routing/SkillRouter.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

using namespace AgentV2;

constexpr int kReadsPerReply = 5;

QJsonObject fiveReads()
{
    QJsonArray calls;
    for (int i = 0; i < kReadsPerReply; ++i) {
        const QJsonObject function{{"name", "Read"}, {"arguments", QStringLiteral(R"({"path":"PLC_0/FB/Block%1"})").arg(i)}};
        calls.append(QJsonObject{{"index", i}, {"id", QStringLiteral("r%1").arg(i)}, {"type", "function"}, {"function", function}});
    }
    return {{"chunks", QJsonArray{sseEvent(sseDelta({{"tool_calls", calls}})), QStringLiteral("data: [DONE]\n\n")}}};
}

struct LoopWorkspace : AgentToolWorkspace
{
    LoopWorkspace() : AgentToolWorkspace({"PLC_0"}, 20)
    {
        server.route("/v1/chat/completions", fiveReads());
        HookServices services;
        services.toolRegistry = &registryAdapter;
        registerHooks(hooks, services);
        client.setApiKey("k");
        client.setBaseUrl(server.url("/v1"));
        llm.setClient(&client);
    }

    ScriptedHttpServer server;
    SkillRouter router{&shippedSkills(), SkillRouterConfig()};
    PromptAssembler assembler{&router, PromptAssemblerOptions()};
    ContextManager contextManager;
    HookChain hooks;
    TurnExitGate exitGate;
    PlanSequentialGate planGate;
    LLMClient client;
    LlmClientAdapter llm;
};

void BM_SixtyRoundTurn(benchmark::State &state)
{
    LoopWorkspace &space = madeInsideTheApplication<LoopWorkspace>();
    if (!space.server.isRunning()) {
        state.SkipWithError("the scripted server did not start");
        return;
    }
    AgentLoopDeps deps;
    deps.llmClient = &space.llm;
    deps.toolRegistry = &space.registryAdapter;
    deps.toolExecutor = &space.executorAdapter;
    deps.skillRouter = &space.router;
    deps.promptAssembler = &space.assembler;
    deps.contextManager = &space.contextManager;
    deps.turnExitGate = &space.exitGate;
    deps.planSequentialGate = &space.planGate;
    deps.hookChain = &space.hooks;

    QElapsedTimer clock;
    clock.start();
    qint64 sentAt = 0, repliedAt = 0, loopNs = 0, serverNs = 0, turnNs = 0;
    int rounds = 0;
    QObject::connect(&space.client, &LLMClient::requestSent, [&] {
        sentAt = clock.nsecsElapsed();
        if (repliedAt > 0)
            loopNs += sentAt - repliedAt;
    });
    QObject::connect(&space.llm, &ILlmClient::responseReady, [&] {
        repliedAt = clock.nsecsElapsed();
        serverNs += repliedAt - sentAt;
        ++rounds;
    });
    for (auto _ : state) {
        AgentLoop loop(deps);
        AgentV2::AgentSession session;
        session.setId("bench");
        QEventLoop wait;
        QString failure;
        QObject::connect(&loop, &AgentLoop::turnCompleted, &wait, &QEventLoop::quit);
        // The round cap ends the turn as an error; any other error, or a
        // question back, means the turn did not run its rounds.
        QObject::connect(&loop, &AgentLoop::errorOccurred, &wait, [&](const QString &code, const QString &message) {
            if (code != QLatin1String("max_llm_rounds"))
                failure = code + ": " + message;
            wait.quit();
        });
        QObject::connect(&loop, &AgentLoop::askUserPrompted, &wait, [&](const QString &question) {
            failure = "asked back: " + question;
            wait.quit();
        });
        TurnInput input;
        input.text = "Explain what the function blocks of PLC_0 do";
        input.plainText = input.text;
        repliedAt = 0;
        const qint64 start = clock.nsecsElapsed();
        loop.submit(&session, input);
        wait.exec();
        turnNs += clock.nsecsElapsed() - start;
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toStdString().c_str());
            return;
        }
    }
    const double turns = double(state.iterations());
    state.counters["loop_ms_per_round"] = rounds > turns ? loopNs / 1e6 / (rounds - turns) : 0;
    state.counters["server_ms_per_round"] = rounds ? serverNs / 1e6 / rounds : 0;
    state.counters["turn_ms"] = turnNs / 1e6 / turns;
    state.counters["server_ms_per_turn"] = serverNs / 1e6 / turns;
    state.counters["rounds_per_turn"] = rounds / turns;
}
BENCHMARK(BM_SixtyRoundTurn)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
