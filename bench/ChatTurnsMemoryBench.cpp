// What a chat keeps of each turn: 100 turns of one Write of the Main program each, sent with Enter in the chat
// window of the real main window's AI action, against a scripted chat-completions server on loopback, on a project
// of one PLC whose Main program each turn rewrites and builds. Measured: the heap in use (malloc's own count, after
// it gave back what it could) and the resident size after 10, 50 and 100 turns, as kilobytes a turn from the 10th
// and from the 50th. Target: from the 50th turn on, when the chat keeps the widgets of the rows near its window
// only, the heap grows by less than 100 KB a turn.

#include "CounterBlocks.h"
#include "IdeBenchStart.h"
#include "QtBenchMain.h"

#include <agent/chat/AiChatDialog.h>
#include <agent/chat/ChartIdeContext.h>
#include <agent/chat/ChartSessionChat.h>
#include <agent/chat/ChartSessionPane.h>
#include <agent/chat/tests/ChatOwnModel.h>
#include <agent/chat/tests/ChatReplies.h>
#include <agent/context/snapshot/IdeContext.h>
#include <agent/llm/AiServiceSettings.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/settings/ChartUserRegistry.h>
#include <app/Global.h>
#include <main/IdeStartup.h>
#include <main/MainWindow.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kWarmTurns = 10;
constexpr int kSteadyTurns = 50;
constexpr int kTurns = 100;
constexpr int kBlocks = 0;

struct Memory
{
    double heapKb = 0;
    double residentKb = 0;
};

Memory memoryNow()
{
    malloc_trim(0);
    Memory memory;
    memory.heapKb = double(mallinfo2().uordblks) / 1024.0;
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = statm.readAll().split(' ');
        if (fields.size() > 1)
            memory.residentKb = fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024.0;
    }
    return memory;
}

// A signed-in user with a model of their own on the scripted server, the platform on the same server, and what
// the IDE's start installs; data and settings in the bench's box; the project written to its folder.
struct TurnsRoad
{
    TurnsRoad()
    {
        startIdeParts(box, true);
        AiServiceSettings service;
        service.platformBaseUrl = server.url(QStringLiteral("/platform"));
        service.platformHost = QStringLiteral("127.0.0.1:%1/platform").arg(server.port());
        AiServiceSettings::setCurrent(service);
        ChartUserRegistry::saveLogin(QStringLiteral("bench"), QStringLiteral("bench-account-key"), QString(), 42);
        ChartUserRegistry registry;
        ready = registry.restoreSavedLogin();
        registry.reloadAiSettings();
        ready = ready
                && useOwnModel(registry.aiSettings(), QStringLiteral("bench-model"), QStringLiteral("Own model"),
                               server.url(QStringLiteral("/v1")), QStringLiteral("bench-model-key"));
        ChartIdeContext::setBuilder([](QWidget *window) { return buildIdeContext(qobject_cast<MainWindow *>(window)); });
        installAgentProjectFinder();
        ready = ready
                && server.route(QStringLiteral("/platform/v1/chat/completions"),
                                completionReply(QStringLiteral(
                                    "{\"dispatch\":\"intent_route\",\"brief\":\"rewrite Main\",\"distilled_request\":"
                                    "\"Rewrite PLC_0/Main\",\"skills\":[\"project-explore\"],\"confidence\":0.9}")));
        folder = writeCounterProject(box.filePath(QStringLiteral("project")) + QLatin1Char('/'), kBlocks);
        ready = ready && !folder.isEmpty();
    }

    QTemporaryDir box;
    ScriptedHttpServer server;
    QString folder;
    bool ready = false;
};

bool turnEnded(ChartSessionPane &pane)
{
    const QJsonArray messages = pane.session()->messages();
    return !pane.agentChart()->isBusy() && !messages.isEmpty()
           && messages.last().toObject().value(QStringLiteral("role")).toString() == QLatin1String("assistant")
           && !pane.session()->lastUserMessage().value(QStringLiteral("project_backup")).toObject().value(
                   QStringLiteral("md5")).toString().isEmpty();
}

// One turn: the model rewrites Main, builds and answers; false when the turn did not end.
bool oneTurn(TurnsRoad &road, ChartSessionPane &pane, int turn)
{
    const QString content =
        QStringLiteral(R"({"networks":[{"network":"Network_1","logic_st":"","note":"turn %1"}]})").arg(turn);
    if (!road.server.push(toolCallReply(QStringLiteral("Write"), {{"path", "PLC_0/Main"}, {"content", content}},
                                        QStringLiteral("w%1").arg(turn)))
        || !road.server.push(toolCallReply(QStringLiteral("ReadLints"), {{"build", true}}, QStringLiteral("l%1").arg(turn)))
        || !road.server.push(streamed({QStringLiteral("Rewritten.")}, 0)))
        return false;
    pane.composer()->setPlainText(QStringLiteral("Rewrite Main, turn %1").arg(turn));
    QTest::keyClick(pane.composer(), Qt::Key_Return);
    QElapsedTimer wait;
    wait.start();
    while (!turnEnded(pane) && wait.elapsed() < 8000)
        QTest::qWait(5);
    QTest::qWait(20);
    // The bench's own server keeps no log of the requests: what is measured is the IDE's.
    const QList<QJsonObject> requests = road.server.requests();
    road.server.forgetRequests();
    if (!turnEnded(pane)) {
        for (const QJsonObject &request : requests)
            std::fprintf(stderr, "request %s: %s\n", qPrintable(request.value("path").toString()),
                         qPrintable(request.value("body").toString().right(300)));
        std::fprintf(stderr, "turn %d did not end: %d requests, busy %d, last message %s\n", turn,
                     int(requests.size()), int(pane.agentChart()->isBusy()),
                     qPrintable(QString::fromUtf8(QJsonDocument(pane.session()->messages().last().toObject())
                                                      .toJson(QJsonDocument::Compact)).left(400)));
    }
    return turnEnded(pane);
}

void BM_HundredTurns(benchmark::State &state)
{
    TurnsRoad &road = madeInsideTheApplication<TurnsRoad>();
    if (!road.ready) {
        state.SkipWithError("the scripted server, the model or the project could not be set up");
        return;
    }
    for (auto _ : state) {
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        if (!window.openProject(road.folder)) {
            state.SkipWithError("the project did not open");
            return;
        }
        QAction *action = window.findChild<QAction *>(QStringLiteral("actionAITool"));
        if (action)
            action->trigger();
        auto *dialog = window.findChild<AiChatDialog *>();
        ChartSessionPane *pane = dialog ? findSessionChat(dialog)->currentPane() : nullptr;
        if (!pane) {
            state.SkipWithError("the chat window did not open");
            return;
        }
        QElapsedTimer loading;
        loading.start();
        while (pane->historyLoading && loading.elapsed() < 10000)
            QTest::qWait(5);
        pane->composer()->setFocus();
        Memory warm;
        Memory steady;
        for (int turn = 1; turn <= kTurns; ++turn) {
            if (!oneTurn(road, *pane, turn)) {
                state.SkipWithError("a turn did not end");
                return;
            }
            if (turn == kWarmTurns)
                warm = memoryNow();
            if (turn == kSteadyTurns)
                steady = memoryNow();
        }
        const Memory last = memoryNow();
        state.counters["heap_kb_per_turn"] = (last.heapKb - warm.heapKb) / (kTurns - kWarmTurns);
        state.counters["rss_kb_per_turn"] = (last.residentKb - warm.residentKb) / (kTurns - kWarmTurns);
        // Past the rows the chat keeps near its window, a turn adds only what the session keeps of it.
        state.counters["heap_kb_per_late_turn"] = (last.heapKb - steady.heapKb) / (kTurns - kSteadyTurns);
        std::fprintf(stderr, "heap %.0f KB -> %.0f KB -> %.0f KB, resident %.0f KB -> %.0f KB after %d, %d, %d turns\n",
                     warm.heapKb, steady.heapKb, last.heapKb, warm.residentKb, last.residentKb, kWarmTurns,
                     kSteadyTurns, kTurns);
        window.closeProject(false);
    }
}
BENCHMARK(BM_HundredTurns)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runIdeWindowBenchmarks(argc, argv, "chatturns");
}
