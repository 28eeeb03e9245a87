// A chat's history in the session pane. Reopening: a stored session of 500
// messages (250 turns) is rebuilt into message nodes and drawn as rows until
// the pane has loaded and painted once; beside it the node rebuild alone.
// Target: under 1 s. A chat of 2,000 messages against one of only the rows its
// window shows: reopening the long one should cost about as much as the short
// one (the ratio's min/median/max are reported). Revert: one turn of a project of 50 Structured Text
// blocks taken back (question answered, whole-project restore, history and
// archives cleared, bubbles archived); beside it the bare whole-project
// restore of the same archive as the floor. Target: under 2 s.

#include "BenchStats.h"
#include "ChatBoxAnswerer.h"
#include "ChatRevertableTurn.h"
#include "ChatBenchWorkspace.h"
#include "WindowPause.h"

#include <agent/chat/ChartSessionChat.h>
#include <agent/chat/ChartSessionListing.h>
#include <agent/chat/ChartSessionPane.h>
#include <agent/chat/ChartTranscriptRebuild.h>
#include <agent/chat/ChartTurnBackup.h>
#include <agent/chatpane/ChartSessionVirtualList.h>
#include <agent/runtime/AgentChart.h>
#include <agent/session/AgentSession.h>
#include <agent/session/ChartSessionBackup.h>
#include <agent/session/ProjectChatIdentity.h>
#include <agent/session/SessionListIndex.h>
#include <foundation/files/FileBytes.h>
#include <agent/backup/ProjectArchiveRestore.h>
#include <agent/backup/SessionSnapshot.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace {

constexpr int kTurns = 250;

QString reply(int turn)
{
    return QStringLiteral("Block %1 counts the parts of **line %2** and resets the counter at the end of the shift; "
                          "the output `Q%1` is set while the count is below the limit.")
        .arg(turn)
        .arg(turn % 7);
}

void fillSession(AgentSession &session, int turns = kTurns)
{
    for (int turn = 1; turn <= turns; ++turn) {
        session.appendUserMessage(QStringLiteral("Explain block %1 of [@PLC_0/Main]").arg(turn), QJsonObject());
        session.appendAssistantText(reply(turn));
    }
}

QString storeSession(int turns = kTurns)
{
    ChatBenchWorkspace &space = chatBenchWorkspace();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString sessions = space.registry->ensureSessionsDir();
    ChartSessionBackup::ensureSessionDir(sessions, id);
    AgentSession session;
    session.setId(id);
    session.setStorageFile(ChartSessionBackup::sessionFilePath(sessions, id));
    fillSession(session, turns);
    session.save();
    return id;
}

// The chat window's first open beside 1,000 chats on disk: 960 small ones and 40 of 2 MB of another project, and
// three of the open project's own. From the making of the window until its first paint and its list shown, the
// window's longest pause (the longest gap between ticks of a 5 ms timer). Target: under 100 ms. The folder was
// listed once before, so its chats were saved beside an index of them, as a user's are after the first open. Beside
// it the worker's reading of the list, with that index and without it.
void BM_FirstOpenBesideAThousandChats(benchmark::State &state)
{
    ChatBenchWorkspace &space = chatBenchWorkspace();
    ChatBenchProject &own = space.projectOf(2);
    space.current = &own;
    // The folder of the user the window signs in itself.
    const QString sessions = ChartSessionChat().userRegistry()->ensureSessionsDir();
    const QString folder = normalizeProjectFolder(own.project->folder);
    const ProjectChatIdentity identity = ProjectChatIdentity::resolve(folder);
    const QString projectId = identity.id();
    const ChartSessionListing earlierOpen(sessions, folder, identity);
    const auto store = [&](const QString &id, const QString &project, const QString &projectFolder, int turns,
                           int replyBytes) {
        ChartSessionBackup::ensureSessionDir(sessions, id);
        AgentSession session;
        session.setId(id);
        session.setTitle(id);
        session.setProjectId(project);
        session.setProjectFolder(projectFolder);
        session.setStorageFile(ChartSessionBackup::sessionFilePath(sessions, id));
        for (int turn = 0; turn < turns; ++turn) {
            session.appendUserMessage(QStringLiteral("Explain block %1").arg(turn), QJsonObject());
            session.appendAssistantText(QString(replyBytes, QLatin1Char('r')));
        }
        session.save();
    };
    for (int i = 0; i < 1000; ++i)
        store(QStringLiteral("other-%1").arg(i), QStringLiteral("another-project"), QStringLiteral("/elsewhere"),
              i < 40 ? 100 : 2, i < 40 ? 20000 : 200);
    for (int i = 0; i < 3; ++i)
        store(QStringLiteral("own-%1").arg(i), projectId, folder, 4, 200);
    std::vector<double> pauses;
    int listed = 0;
    for (auto _ : state) {
        WindowPause pause;
        std::unique_ptr<ChartSessionChat> chat;
        bool painted = false;
        QTimer::singleShot(0, [&] {
            pause.start();
            chat = std::make_unique<ChartSessionChat>();
            chat->resize(920, 780);
            chat->show();
            QTimer::singleShot(0, [&] { painted = true; });
        });
        QElapsedTimer bound;
        bound.start();
        while ((!painted || !chat || chat->isListing() || bound.elapsed() < 200) && bound.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        listed = chat ? chat->sessionCount() : 0;
        pauses.push_back(pause.longestMs());
        state.SetIterationTime(pause.longestMs() / 1e3);
        chat.reset();
    }
    std::vector<double> workerMs;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer worker;
        worker.start();
        const ChartSessionListing listing(sessions, folder, identity);
        workerMs.push_back(worker.nsecsElapsed() / 1e6);
    }
    reportMinMedianMax(state, "worker_ms", workerMs);
    // Without the index (a folder of an earlier version): every chat is read. It is put back after.
    QByteArray index;
    const bool indexed = readFileBytes(SessionListIndex::filePath(sessions), index);
    QFile::remove(SessionListIndex::filePath(sessions));
    QElapsedTimer unindexed;
    unindexed.start();
    { const ChartSessionListing listing(sessions, folder, identity); }
    state.counters["worker_unindexed_ms"] = unindexed.nsecsElapsed() / 1e6;
    if (indexed && !writeFileBytes(SessionListIndex::filePath(sessions), index))
        state.SkipWithError("the index could not be put back");
    state.counters["chats_on_disk"] = 1003;
    state.counters["listed"] = listed;
    reportMinMedianMax(state, "longest_pause_ms", pauses);
}
BENCHMARK(BM_FirstOpenBesideAThousandChats)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReopenStoredSession(benchmark::State &state)
{
    ChatBenchWorkspace &space = chatBenchWorkspace();
    const QString id = storeSession();
    for (auto _ : state) {
        ChartSessionPane pane(space.registry.get(), id, QStringLiteral("Bench"));
        pane.resize(700, 700);
        pane.show();
        if (!waitForHistory(pane))
            state.SkipWithError("the history never loaded");
        pane.repaint();
        state.PauseTiming();
        if (pane.messageNodes().size() != 2 * kTurns)
            state.SkipWithError("the nodes do not match the stored session");
        pane.shutdown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReopenStoredSession)->Unit(benchmark::kMillisecond)->Iterations(5);

// Milliseconds from the pane's creation until its history has loaded and painted once; the rows it shows.
double reopenMs(const QString &id, int *shownRows)
{
    ChatBenchWorkspace &space = chatBenchWorkspace();
    QElapsedTimer clock;
    clock.start();
    ChartSessionPane pane(space.registry.get(), id, QStringLiteral("Bench"));
    pane.resize(700, 700);
    pane.show();
    const bool loaded = waitForHistory(pane);
    pane.repaint();
    const double ms = clock.nsecsElapsed() / 1e6;
    if (shownRows) {
        const QPair<int, int> range = pane.conversationList()->materializedRange();
        *shownRows = range.second - range.first + 1;
    }
    pane.shutdown();
    return loaded ? ms : -1;
}

// 2,000 messages (1,000 turns) reopened against a chat of only the turns the window materialises.
void BM_ReopenLongChatAgainstVisibleRows(benchmark::State &state)
{
    constexpr int kLongTurns = 1000;
    const QString longId = storeSession(kLongTurns);
    int shown = 0;
    if (reopenMs(longId, &shown) < 0 || shown <= 0) {
        state.SkipWithError("the long history never loaded");
        return;
    }
    const QString shortId = storeSession(shown);
    std::vector<double> ratios;
    std::vector<double> longMs;
    for (auto _ : state) {
        const double full = reopenMs(longId, nullptr);
        const double visible = reopenMs(shortId, nullptr);
        if (full < 0 || visible <= 0) {
            state.SkipWithError("a history never loaded");
            break;
        }
        ratios.push_back(full / visible);
        longMs.push_back(full);
    }
    state.counters["rows_shown"] = shown;
    state.counters["long_ms_median"] = percentile(longMs, 0.5);
    state.counters["ratio_min"] = percentile(ratios, 0);
    state.counters["ratio_median"] = percentile(ratios, 0.5);
    state.counters["ratio_max"] = percentile(ratios, 1);
}
BENCHMARK(BM_ReopenLongChatAgainstVisibleRows)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_RebuildNodesOnly(benchmark::State &state)
{
    AgentSession session;
    fillSession(session);
    const QJsonArray messages = session.messages();
    for (auto _ : state)
        benchmark::DoNotOptimize(ChartTranscriptRebuild::rebuild(messages));
}
BENCHMARK(BM_RebuildNodesOnly)->Unit(benchmark::kMillisecond);

void BM_RevertOneTurn(benchmark::State &state)
{
    ChatBenchWorkspace &space = chatBenchWorkspace();
    space.current = &space.projectOf(int(state.range(0)));
    ChatBoxAnswerer answerer;
    for (auto _ : state) {
        state.PauseTiming();
        ChartSessionPane pane(space.registry.get(), QUuid::createUuid().toString(QUuid::WithoutBraces),
                              QStringLiteral("Bench"));
        pane.resize(700, 500);
        pane.show();
        waitForHistory(pane);
        const QString archive = storeRevertableTurn(pane, space.registry->sessionsDirPath());
        QFrame *shell = pane.findChild<QFrame *>(QStringLiteral("ChartUserShell"));
        if (archive.isEmpty() || !shell)
            state.SkipWithError("no turn to revert");
        state.ResumeTiming();
        pane.revertMessage(shell);
        state.PauseTiming();
        if (!pane.session()->messages().isEmpty() || QFileInfo::exists(archive))
            state.SkipWithError("the revert did not take the turn back");
        QTest::qWait(20);  // the deferred result box
        pane.shutdown();
        state.ResumeTiming();
    }
    space.current = nullptr;
}
BENCHMARK(BM_RevertOneTurn)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor of the revert: the whole-project restore of the same archive alone.
void BM_BareWholeProjectRestore(benchmark::State &state)
{
    ChatBenchWorkspace &space = chatBenchWorkspace();
    ChatBenchProject &project = space.projectOf(int(state.range(0)));
    const QString archive = project.folder.filePath(QStringLiteral("floor.prj.data"));
    if (!snapshotToArchive(project.project.get(), archive)) {
        state.SkipWithError("snapshot failed");
        return;
    }
    for (auto _ : state) {
        QString text;
        QString code;
        if (!ProjectArchiveRestore(project.project.get()).restoreWholeProjectFromArchiveFile(archive, &text, &code, false))
            state.SkipWithError(qPrintable(text));
    }
}
BENCHMARK(BM_BareWholeProjectRestore)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvantisBench"));
    QCoreApplication::setApplicationName(QStringLiteral("chathistory"));
    return runQtBenchmarks(argc, argv);
}
