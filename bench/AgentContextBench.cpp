// What the model gets back and sees each round. The salvage of a 1 MB screen
// Write cut in its last widget (target under 10 ms; beside it Qt's strict parse of the same bytes), and the message list of a
// round built from a session of 2,000 messages with 300 tool rounds, 40 Reads
// and 60 Writes: rehydration, elision, the window and the summary (target under 20 ms).
#include <agent/AgentV2Util.h>
#include <agent/context/ContextManager.h>
#include <agent/plan/AgentSession.h>

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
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

// A salvage that fails fast would time best: each benchmark first checks that the cut screen is salvaged whole.
bool salvagesEveryCompleteWidget(benchmark::State &state, const QString &arguments)
{
    QJsonObject salvaged;
    const int widgets = arguments.count(QLatin1String("\"type\":\"button\""));
    if (AgentV2Util::salvageTruncatedToolArgs(arguments, &salvaged)
        && salvaged.value(QStringLiteral("content")).toObject().value(QStringLiteral("elements")).toArray().size()
               == widgets)
        return true;
    state.SkipWithError("the cut screen Write was not salvaged with every complete widget");
    return false;
}

void BM_SalvageCutScreenWrite(benchmark::State &state)
{
    const QString arguments = cutScreenWrite();
    if (!salvagesEveryCompleteWidget(state, arguments))
        return;
    for (auto _ : state) {
        QJsonObject salvaged;
        benchmark::DoNotOptimize(AgentV2Util::salvageTruncatedToolArgs(arguments, &salvaged));
    }
}
BENCHMARK(BM_SalvageCutScreenWrite)->Unit(benchmark::kMillisecond);

// The floor in alternating rounds: Qt's strict parse of the same screen closed after its last complete widget
// (UTF-8, in one thread), which builds the same object from bytes known to be whole.
void BM_SalvageBesideStrictParse(benchmark::State &state)
{
    const QString arguments = cutScreenWrite();
    if (!salvagesEveryCompleteWidget(state, arguments))
        return;
    const int brace = arguments.indexOf(QLatin1String("{\"screenId\""));
    const QByteArray closed = (arguments.mid(brace, arguments.lastIndexOf(QLatin1String("},")) + 1 - brace)
                               + QStringLiteral("]}")).toUtf8();
    double salvageNs = 0;
    double floorNs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        {
            QJsonObject salvaged;
            benchmark::DoNotOptimize(AgentV2Util::salvageTruncatedToolArgs(arguments, &salvaged));
        }
        salvageNs += double(clock.nsecsElapsed());
        clock.start();
        {
            const QJsonDocument parsed = QJsonDocument::fromJson(closed);
            benchmark::DoNotOptimize(parsed.isObject());
        }
        floorNs += double(clock.nsecsElapsed());
    }
    const double rounds = double(state.iterations());
    state.counters["salvage_ms"] = salvageNs / rounds / 1e6;
    state.counters["strict_parse_ms"] = floorNs / rounds / 1e6;
    state.counters["ratio"] = salvageNs / floorNs;
}
BENCHMARK(BM_SalvageBesideStrictParse)->Unit(benchmark::kMillisecond)->UseRealTime();

QJsonObject call(const QString &id, const QString &name, const QJsonObject &arguments)
{
    return {{"id", id}, {"type", "function"}, {"function", QJsonObject{{"name", name}, {"arguments", compact(arguments)}}}};
}

// 2,000 messages with 300 tool rounds, 40 of them whole Reads and 60 Writes, in the second of two plan steps.
void fillLongTurn(AgentV2::AgentSession &session)
{
    session.appendSystem(QStringLiteral("earlier turn"));
    TurnInput input;
    input.text = QStringLiteral("Build the conveyor program");
    session.appendUser(input);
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
        session.appendAssistantToolCalls(QString(), QJsonArray{call(id, name, arguments)}, QStringLiteral("because"));
        session.appendTool(id, compact(result));
        for (int note = 0; note < 5 && session.messages().size() < 2001; ++note)
            session.appendAssistant(QStringLiteral("Step note %1").arg(note), QString());
    }
    session.appendSystem(AgentV2::ContextManager::summaryNoteText(200, QStringLiteral("Motor and pump written")));
    session.beginPlanStep(1, QString());
    session.beginPlanStep(400, QStringLiteral("Hardware step done"));
    session.beginSubStep(600, QStringLiteral("FB_Motor done"));
    session.beginSubStep(900, QStringLiteral("FB_Pump done"));
}

void BM_BuildMessages(benchmark::State &state)
{
    AgentV2::AgentSession session;
    fillLongTurn(session);
    AgentV2::ContextManager manager;
    manager.setTurnStartIndex(1);
    manager.configureForModel(QString(), QStringLiteral("deepseek-chat"));
    for (auto _ : state) {
        manager.setRoundHint(QStringLiteral("[Round] 12; CURRENT target PLC_0/FB/FB_3"));
        QJsonArray out;
        manager.buildMessages(out, session);
        benchmark::DoNotOptimize(out);
    }
    state.counters["messages"] = session.messages().size();
}
BENCHMARK(BM_BuildMessages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
