// The agent runtime's own time around the model, against the scripted server
// on loopback answering at once. A 40-round turn through the runtime (routing,
// settling, prompt assembly, context build, hook chain, event relay and the
// chat session's updates), each reply a Read of one block until the 40th
// answers in text: reported is the IDE's time per round (reply received to the
// next request sent, which includes the Read itself, and the process's
// processor time per round without the waits on the socket), the server's per
// round as the baseline. And a Task sub-agent of eight rounds of Glob calls: its
// time beyond the server's. Targets: under 15 ms of IDE time per round, the
// sub-agent's overhead under 50 ms.
#include "AgentToolWorkspace.h"
#include "QtBenchMain.h"

#include <agent/llm/LLMClient.h>
#include <agent/llm/tests/ScriptedHttpServer.h>
#include <agent/runtime/AgentV2Runtime.h>
#include <agent/runtime/SubagentRunner.h>
#include <agent/session/AgentSession.h>
#include <agent/settings/AiAgentSettings.h>

#include <QElapsedTimer>

#include <ctime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace {

using namespace AgentV2;

constexpr int kTurnRounds = 40;
constexpr int kSubagentRounds = 8;

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject streamedRead(int round)
{
    const QJsonObject function{{"name", "Read"}, {"arguments", QStringLiteral(R"({"path":"PLC_0/FB/Block%1"})").arg(round % 20)}};
    const QJsonObject call{{"index", 0}, {"id", QStringLiteral("r%1").arg(round)}, {"type", "function"}, {"function", function}};
    return {{"chunks", QJsonArray{sseEvent(sseDelta({{"tool_calls", QJsonArray{call}}})), QStringLiteral("data: [DONE]\n\n")}}};
}

// The auxiliary model's answers before a turn's rounds: the situation verdict, then the skill that reads blocks.
void pushSettling(ScriptedHttpServer &server)
{
    auto compactReply = [](const QJsonObject &answer) { return completionReply(compact(answer)); };
    server.push(compactReply({{"dispatch", "intent_route"}, {"brief", "read the blocks of PLC_0"}}));
    server.push(compactReply({{"distilled_request", "read the blocks of PLC_0"},
                              {"skills", QJsonArray{"project-explore"}},
                              {"confidence", 0.9}}));
}

QJsonObject completedGlob(int round)
{
    const QJsonObject function{{"name", "Glob"}, {"arguments", R"({"pattern":"PLC_0/FB/*"})"}};
    const QJsonObject message{{"role", "assistant"},
                              {"content", ""},
                              {"tool_calls", QJsonArray{QJsonObject{{"id", QStringLiteral("g%1").arg(round)},
                                                                    {"type", "function"},
                                                                    {"function", function}}}}};
    return {{"body", compact({{"choices", QJsonArray{QJsonObject{{"index", 0}, {"message", message}}}}})}};
}

struct RuntimeWorkspace : AgentToolWorkspace
{
    RuntimeWorkspace() : AgentToolWorkspace({"PLC_0"}, 20)
    {
        client.setApiKey("k");
        client.setBaseUrl(server.url("/v1"));
        auxClient.setApiKey("k");
        auxClient.setBaseUrl(server.url("/v1"));
        runtime.setChatSession(&session);
        runtime.setMainLlmClient(&client);
        runtime.setAuxLlmClient(&auxClient);
        runtime.setToolBackends(&executor, &registry);
        // The auxiliary model settles the turn and routes it before the rounds.
        runtime.setModels("kestrel-code", "kestrel-aux");
        session.setId("bench");
        llm.setClient(&client);
    }

    ScriptedHttpServer server;
    LLMClient client;
    LLMClient auxClient;
    ::AgentSession session;
    AiAgentSettings settings;
    AgentV2Runtime runtime;
    LlmClientAdapter llm;
};

// Times from the client's own signals: server time is request sent to reply received.
struct RoundClock
{
    explicit RoundClock(LLMClient &client)
    {
        clock.start();
        QObject::connect(&client, &LLMClient::requestSent, [this] {
            sentAt = clock.nsecsElapsed();
            if (repliedAt > 0)
                ideNs += sentAt - repliedAt;
        });
        QObject::connect(&client, &LLMClient::replyReceived, [this] {
            repliedAt = clock.nsecsElapsed();
            serverNs += repliedAt - sentAt;
            ++rounds;
        });
    }
    QElapsedTimer clock;
    qint64 sentAt = 0, repliedAt = 0, ideNs = 0, serverNs = 0;
    int rounds = 0;
};

constexpr int kTurnTimeoutMs = 60000;

// Waits for the runtime to go idle, noting what it says meanwhile, so that a
// turn that never ends fails with its reason instead of holding the run.
class TurnWait
{
public:
    explicit TurnWait(AgentV2Runtime &runtime)
    {
        m_connections << QObject::connect(&runtime, &AgentV2Runtime::busyChanged, &m_loop, [this](bool busy) {
            if (!busy)
                m_loop.quit();
        });
        m_connections << QObject::connect(&runtime, &AgentV2Runtime::errorOccurred, &m_loop,
                                          [this](const QString &text) { m_said << "error: " + text; });
        m_connections << QObject::connect(&runtime, &AgentV2Runtime::assistantAppended, &m_loop,
                                          [this](const QString &text) { m_said << "answer: " + text.left(200); });
        m_connections << QObject::connect(
            &runtime, &AgentV2Runtime::llmRetryScheduled, &m_loop,
            [this](int attempt, int, int, const QString &code, const QString &message) {
                m_said << QStringLiteral("retry %1: %2 %3").arg(attempt).arg(code, message);
            });
    }
    ~TurnWait()
    {
        for (const QMetaObject::Connection &connection : m_connections)
            QObject::disconnect(connection);
    }
    bool untilIdle(int timeoutMs)
    {
        bool timedOut = false;
        QTimer::singleShot(timeoutMs, &m_loop, [&] {
            timedOut = true;
            m_loop.quit();
        });
        m_loop.exec();
        return !timedOut;
    }
    const QStringList &said() const { return m_said; }

private:
    QEventLoop m_loop;
    QStringList m_said;
    QList<QMetaObject::Connection> m_connections;
};

void BM_FortyRoundTurn(benchmark::State &state)
{
    RuntimeWorkspace &space = madeInsideTheApplication<RuntimeWorkspace>();
    if (!space.server.isRunning()) {
        state.SkipWithError("the scripted server did not start");
        return;
    }
    RoundClock timing(space.client);
    qint64 turnNs = 0;
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        pushSettling(space.server);
        for (int round = 1; round < kTurnRounds; ++round)
            space.server.push(streamedRead(round));
        space.server.push({{"chunks", QJsonArray{sseEvent(sseDelta({{"content", "Read them all."}})),
                                                 QStringLiteral("data: [DONE]\n\n")}}});
        TurnWait wait(space.runtime);
        timing.repliedAt = 0;
        const qint64 start = timing.clock.nsecsElapsed();
        space.runtime.prepareTurn(&space.settings, AgentMode);
        space.runtime.sendUserMessage("Read the blocks of PLC_0", {});
        if (!wait.untilIdle(kTurnTimeoutMs)) {
            const QString said = QStringLiteral("the turn did not end within %1 s after %2 rounds; the runtime said: %3")
                                     .arg(kTurnTimeoutMs / 1000)
                                     .arg(timing.rounds)
                                     .arg(wait.said().isEmpty() ? QStringLiteral("nothing") : wait.said().join(" | "));
            state.SkipWithError(said.toUtf8().constData());
            return;
        }
        turnNs += timing.clock.nsecsElapsed() - start;
    }
    const double turns = double(state.iterations());
    // The process's processor time per round: the IDE's own work, without waits on the socket.
    state.counters["ide_cpu_ms_per_round"] =
        timing.rounds ? 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC / timing.rounds : 0;
    state.counters["ide_ms_per_round"] = timing.rounds > turns ? timing.ideNs / 1e6 / (timing.rounds - turns) : 0;
    state.counters["server_ms_per_round"] = timing.rounds ? timing.serverNs / 1e6 / timing.rounds : 0;
    state.counters["rounds_per_turn"] = timing.rounds / turns;
    state.counters["turn_ms"] = turnNs / 1e6 / turns;
}
BENCHMARK(BM_FortyRoundTurn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EightRoundSubagent(benchmark::State &state)
{
    RuntimeWorkspace &space = madeInsideTheApplication<RuntimeWorkspace>();
    if (!space.server.isRunning()) {
        state.SkipWithError("the scripted server did not start");
        return;
    }
    SubagentRunner runner(&space.llm, &space.registryAdapter, &space.executorAdapter, "kestrel-code");
    TaskDelegatingToolExecutor delegating(&runner, &space.executorAdapter);
    RoundClock timing(space.client);
    qint64 taskNs = 0;
    for (auto _ : state) {
        for (int round = 0; round < kSubagentRounds; ++round)
            space.server.push(completedGlob(round));
        const qint64 start = timing.clock.nsecsElapsed();
        const qint64 serverBefore = timing.serverNs;
        const QString result = delegating.runTask(ToolCall{"t", "Task", R"({"description":"d","prompt":"find the FBs"})"});
        taskNs += timing.clock.nsecsElapsed() - start - (timing.serverNs - serverBefore);
        benchmark::DoNotOptimize(result);
    }
    state.counters["overhead_ms_per_task"] = taskNs / 1e6 / double(state.iterations());
    state.counters["server_ms_per_round"] = timing.rounds ? timing.serverNs / 1e6 / timing.rounds : 0;
}
BENCHMARK(BM_EightRoundSubagent)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
