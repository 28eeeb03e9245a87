// What a chat keeps of each turn: 100 turns of one Write of the Main program each, sent with Enter in the chat
// window of the real main window's AI action, against a scripted chat-completions server on loopback, on a project
// of one PLC whose Main program each turn rewrites and builds. Measured: the heap in use (malloc's own count, after
// it gave back what it could) and the resident size after 10, 50 and 100 turns, as kilobytes a turn from the 10th
// and from the 50th. Target: from the 50th turn on, when the chat keeps the widgets of the rows near its window
// only, the heap grows by less than 100 KB a turn. A second run of 300 turns with one tool-call id for every call
// measures the window's longest pause, the bytes written a turn, and the heap and resident size a turn from the
// 100th turn on beside what the session file holds of a turn.

#include "AiActionChat.h"
#include "CounterBlocks.h"
#include "IdeBenchStart.h"
#include "QtBenchMain.h"

#include <agent/chat/ChartIdeContext.h>
#include <agent/chat/ChartSessionPane.h>
#include <agent/chat/tests/ChatOwnModel.h>
#include <agent/chat/tests/ChatReplies.h>
#include <agent/context/snapshot/IdeContext.h>
#include <agent/llm/AiServiceSettings.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/session/SessionJournal.h>
#include <agent/settings/ChartUserRegistry.h>
#include <app/Global.h>
#include <main/IdeStartup.h>
#include <main/MainWindow.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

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

// One turn: the model rewrites Main, builds and answers; false when the turn did not end. With repeatedIds every
// call of every turn has the id "call_1", as some servers give.
bool oneTurn(TurnsRoad &road, ChartSessionPane &pane, int turn, bool repeatedIds = false)
{
    const QString writeId = repeatedIds ? QStringLiteral("call_1") : QStringLiteral("w%1").arg(turn);
    const QString lintId = repeatedIds ? QStringLiteral("call_1") : QStringLiteral("l%1").arg(turn);
    const QString content =
        QStringLiteral(R"({"networks":[{"network":"Network_1","logic_st":"","note":"turn %1"}]})").arg(turn);
    if (!road.server.push(toolCallReply(QStringLiteral("Write"), {{"path", "PLC_0/Main"}, {"content", content}}, writeId))
        || !road.server.push(toolCallReply(QStringLiteral("ReadLints"), {{"build", true}}, lintId))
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

// What the session file and its journal took from the disk between two looks: the file's size where it was written
// again (a new inode), and what the journal grew by, or its whole size where it was started again. A turn that
// writes the file twice counts once.
class SessionFileWrites
{
public:
    explicit SessionFileWrites(QString file) : m_file(std::move(file)) { look(); }

    double bytesSinceLastLook()
    {
        const Look before = m_last;
        look();
        double bytes = m_last.fileInode != before.fileInode || m_last.fileTime != before.fileTime ? m_last.fileSize : 0;
        const bool journalStartedAgain = m_last.journalInode != before.journalInode || m_last.journalSize < before.journalSize;
        bytes += journalStartedAgain ? m_last.journalSize : m_last.journalSize - before.journalSize;
        return bytes;
    }

private:
    struct Look
    {
        ino_t fileInode = 0;
        double fileTime = 0;
        double fileSize = 0;
        ino_t journalInode = 0;
        double journalSize = 0;
    };
    void look()
    {
        struct stat file = {};
        struct stat journal = {};
        const bool hasFile = ::stat(QFile::encodeName(m_file).constData(), &file) == 0;
        const bool hasJournal = ::stat(QFile::encodeName(SessionJournal::pathOf(m_file)).constData(), &journal) == 0;
        m_last = {hasFile ? file.st_ino : 0, hasFile ? file.st_mtim.tv_sec + file.st_mtim.tv_nsec / 1e9 : 0,
                  hasFile ? double(file.st_size) : 0, hasJournal ? journal.st_ino : 0,
                  hasJournal ? double(journal.st_size) : 0};
    }

    QString m_file;
    Look m_last;
};

// The chat's messages as the session file holds them, in kilobytes.
double sessionKb(ChartSessionPane &pane)
{
    return double(QJsonDocument(pane.session()->messages()).toJson(QJsonDocument::Compact).size()) / 1024.0;
}

// The bytes this process has handed to write() so far.
double bytesWrittenSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toDouble();
    return 0;
}

// The main window shown with the road's project open and the chat window of its AI action, history loaded; what
// failed, else empty.
const char *openProjectChat(MainWindow &window, const TurnsRoad &road, ChartSessionPane **pane)
{
    if (!road.ready)
        return "the scripted server, the model or the project could not be set up";
    window.resize(1280, 800);
    window.show();
    if (!window.openProject(road.folder))
        return "the project did not open";
    *pane = chatOfTheAiAction(window);
    if (!*pane)
        return "the chat window did not open";
    QElapsedTimer loading;
    loading.start();
    while ((*pane)->historyLoading && loading.elapsed() < 10000)
        QTest::qWait(5);
    (*pane)->composer()->setFocus();
    return "";
}

void BM_HundredTurns(benchmark::State &state)
{
    TurnsRoad &road = madeInsideTheApplication<TurnsRoad>();
    for (auto _ : state) {
        MainWindow window;
        ChartSessionPane *pane = nullptr;
        if (const char *failed = openProjectChat(window, road, &pane); *failed) {
            state.SkipWithError(failed);
            return;
        }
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

// 300 turns whose tool calls all have one id: the longest the window goes unanswered within a turn, and the bytes
// the IDE writes a turn, over the first and the last 50 turns. A turn's cost grows with what it adds, not with the
// chat: the late figures stay level with the early ones.
void BM_RepeatedToolCallIds(benchmark::State &state)
{
    constexpr int turns = 300;
    constexpr int band = 50;
    TurnsRoad &road = madeInsideTheApplication<TurnsRoad>();
    for (auto _ : state) {
        MainWindow window;
        ChartSessionPane *pane = nullptr;
        if (const char *failed = openProjectChat(window, road, &pane); *failed) {
            state.SkipWithError(failed);
            return;
        }
        double longestPauseMs = 0;
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestPauseMs = std::max(longestPauseMs, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        std::vector<double> pauses;
        std::vector<double> bytes;
        std::vector<double> sessionBytes;
        SessionFileWrites sessionWrites(pane->session()->storageFile());
        Memory atHundred;
        double sessionKbAtHundred = 0;
        for (int turn = 1; turn <= turns; ++turn) {
            if (turn == kTurns + 1) {
                atHundred = memoryNow();
                sessionKbAtHundred = sessionKb(*pane);
            }
            const double before = bytesWrittenSoFar();
            longestPauseMs = 0;
            sinceTick.start();
            ticker.start();
            const bool ended = oneTurn(road, *pane, turn, true);
            ticker.stop();
            if (!ended) {
                state.SkipWithError("a turn did not end");
                return;
            }
            pauses.push_back(longestPauseMs);
            bytes.push_back(bytesWrittenSoFar() - before);
            pane->session()->waitForAutoSave();
            sessionBytes.push_back(sessionWrites.bytesSinceLastLook());
        }
        const auto mean = [](std::vector<double>::const_iterator from, std::vector<double>::const_iterator to) {
            return std::accumulate(from, to, 0.0) / double(std::distance(from, to));
        };
        state.counters["longest_pause_ms"] = *std::max_element(pauses.begin(), pauses.end());
        state.counters["early_longest_pause_ms"] = *std::max_element(pauses.begin(), pauses.begin() + band);
        state.counters["late_longest_pause_ms"] = *std::max_element(pauses.end() - band, pauses.end());
        state.counters["early_kb_written_per_turn"] = mean(bytes.begin(), bytes.begin() + band) / 1024.0;
        state.counters["late_kb_written_per_turn"] = mean(bytes.end() - band, bytes.end()) / 1024.0;
        state.counters["early_session_file_kb_written_per_turn"] =
            mean(sessionBytes.begin(), sessionBytes.begin() + band) / 1024.0;
        state.counters["late_session_file_kb_written_per_turn"] = mean(sessionBytes.end() - band, sessionBytes.end()) / 1024.0;
        // What a late turn keeps, beside what the session itself holds of it.
        const Memory last = memoryNow();
        const int late = turns - kTurns;
        state.counters["late_heap_kb_per_turn"] = (last.heapKb - atHundred.heapKb) / late;
        state.counters["late_rss_kb_per_turn"] = (last.residentKb - atHundred.residentKb) / late;
        state.counters["late_session_kb_per_turn"] = (sessionKb(*pane) - sessionKbAtHundred) / late;
        window.closeProject(false);
    }
}
BENCHMARK(BM_RepeatedToolCallIds)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runIdeWindowBenchmarks(argc, argv, "chatturns");
}
