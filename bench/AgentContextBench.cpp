// What the model gets back and sees each round. The salvage of a 1 MB screen
// Write cut in its last widget (target under 10 ms), and the window of a round
// on a session of 2,000 messages with 300 tool rounds, 40 Reads and 60 Writes:
// the elision passes and the window selection (target under 20 ms).
#include <agent/AgentV2Util.h>
#include <agent/context/ContextManager.h>

#include <benchmark/benchmark.h>

#include <QJsonDocument>

namespace {

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString cutScreenWrite()
{
    QString text = R"({"path":"HMI_1/screens/Home","content":{"screenId":"Home","background":"#fff","elements":[)";
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += QStringLiteral(R"({"id":"w%1","type":"button","x":%1,"y":%1,"text":"Start pump %1"},)").arg(i);
    return text + R"({"id":"last","type":"lab)";
}

void BM_SalvageCutScreenWrite(benchmark::State &state)
{
    const QString arguments = cutScreenWrite();
    for (auto _ : state) {
        QJsonObject salvaged;
        benchmark::DoNotOptimize(AgentV2Util::salvageTruncatedToolArgs(arguments, &salvaged));
    }
}
BENCHMARK(BM_SalvageCutScreenWrite)->Unit(benchmark::kMillisecond);

QJsonObject call(const QString &id, const QString &name, const QJsonObject &arguments)
{
    return {{"id", id}, {"type", "function"}, {"function", QJsonObject{{"name", name}, {"arguments", compact(arguments)}}}};
}

AgentV2::HistoryView longTurn()
{
    AgentV2::HistoryView view;
    view.messages.append(QJsonObject{{"role", "user"}, {"content", "Build the conveyor program"}});
    const QString body(1500, 'x');
    for (int round = 0; round < 300; ++round) {
        const QString id = QStringLiteral("c%1").arg(round);
        const QString path = QStringLiteral("PLC_0/FB/FB_%1").arg(round % 25);
        QJsonObject arguments{{"path", path}};
        QString name = "Glob";
        QJsonObject result{{"ok", true}};
        if (round % 5 == 0 && round / 5 < 60) {
            name = "Write";
            arguments.insert("content", body);
            result = {{"ok", true}, {"path", path}, {"lint_clean", round % 2 == 0}, {"content", body}};
        } else if (round % 7 == 1 && round / 7 < 40) {
            name = "Read";
            result = {{"ok", true}, {"content", body + body}, {"total_lines", 40}, {"start_line", 1}, {"end_line", 40}};
        }
        view.messages.append(QJsonObject{{"role", "assistant"}, {"content", ""}, {"tool_calls", QJsonArray{call(id, name, arguments)}}});
        view.messages.append(QJsonObject{{"role", "tool"}, {"tool_call_id", id}, {"content", compact(result)}});
        for (int note = 0; note < 4 && view.messages.size() < 2000; ++note)
            view.messages.append(QJsonObject{{"role", "assistant"}, {"content", QStringLiteral("Step note %1").arg(note)}});
    }
    view.count = view.messages.size();
    view.stepStarts = {0, 400};
    view.lastStepStart = 400;
    view.subStepBoundaries = {600, 900};
    return view;
}

void BM_RoundWindow(benchmark::State &state)
{
    const AgentV2::HistoryView stored = longTurn();
    for (auto _ : state) {
        AgentV2::HistoryView view = stored;
        AgentV2::ContextManager::elideMutationResults(view.messages);
        AgentV2::ContextManager::elideCommandSnapshots(view.messages);
        benchmark::DoNotOptimize(AgentV2::ContextManager::selectWindow(view, 0, {"one", "two"}));
    }
}
BENCHMARK(BM_RoundWindow)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
