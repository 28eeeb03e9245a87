// The assistant's revert of a turn in the real main window, for a project of 500 Structured Text blocks whose
// folder also holds 2,000 small files of the user's in 40 folders: the turn's archive written as a send writes
// it, one block changed and saved as the turn's tool would, then the bubble's revert button pressed and its
// question answered Yes. Measured: the window's longest pause (the longest gap between ticks of a 5 ms timer of
// the window) from the press until the window has been quiet for a while, and the time from the press until the
// project is back. Three rounds. Target: no pause over 100 ms.

#include "BenchStats.h"
#include "ChatBoxAnswerer.h"
#include "ChatRevertableTurn.h"
#include "CounterBlocks.h"
#include "IdeBenchStart.h"
#include "QtBenchMain.h"
#include "WindowPause.h"

#include <agent/settings/ChartUserRegistry.h>
#include <agent/tools/ToolContext.h>
#include <foundation/files/FileBytes.h>
#include <frames/ProgramEditorFrame.h>
#include <main/IdeStartup.h>
#include <main/MainWindow.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFrame>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <memory>

namespace {

constexpr int kBlocks = 500;
constexpr int kUsersFiles = 2000;
constexpr int kRounds = 3;

struct RevertRoad
{
    RevertRoad()
    {
        startIdeParts(box, true);
        registry = std::make_unique<ChartUserRegistry>();
        registry->setLogin(QStringLiteral("bench"), QStringLiteral("bench-account-key"), QString(), 1);
        folder = writeCounterProject(box.filePath(QStringLiteral("project")) + QLatin1Char('/'), kBlocks);
        for (int i = 0; !folder.isEmpty() && i < kUsersFiles; ++i) {
            const QString file = folder + QStringLiteral("documents/part-%1/note-%2.txt").arg(i % 40).arg(i);
            if (!QDir().mkpath(QFileInfo(file).path())
                || !writeFileBytes(file, QByteArray("a note of the user's ") + QByteArray::number(i)))
                folder.clear();
        }
    }
    QTemporaryDir box;
    std::unique_ptr<ChartUserRegistry> registry;
    QString folder;
};

// The bytes of the project's block sources, by path.
QMap<QString, QByteArray> blockSources(const QString &folder)
{
    QMap<QString, QByteArray> sources;
    QDirIterator it(folder, {QStringLiteral("*.st")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray bytes;
        sources.insert(path, readFileBytes(path, bytes) ? bytes : QByteArray("(unread)"));
    }
    return sources;
}

ProgramEditorFrame *firstBlock(MainWindow &window)
{
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    return fbs->findBlockByPath(fbs->pathPrefix() + QStringLiteral("/Block1"));
}

void BM_RevertOneTurnOfALargeProject(benchmark::State &state)
{
    RevertRoad &road = madeInsideTheApplication<RevertRoad>();
    if (road.folder.isEmpty()) {
        state.SkipWithError("the project could not be written");
        return;
    }
    std::vector<double> pauses;
    std::vector<double> reverts;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            MainWindow window;
            window.resize(1280, 800);
            window.show();
            if (!window.openProject(road.folder)) {
                state.SkipWithError("the project could not be opened");
                return;
            }
            ToolContext::setProjectFinder([&window](const QObject *) { return window.project(); });
            ChartSessionPane pane(road.registry.get(), QUuid::createUuid().toString(QUuid::WithoutBraces),
                                  QStringLiteral("Bench"));
            pane.resize(700, 500);
            pane.show();
            waitForHistory(pane);
            const QString archive = storeRevertableTurn(pane, road.registry->sessionsDirPath());
            ProgramEditorFrame *block = firstBlock(window);
            QFrame *shell = pane.findChild<QFrame *>(QStringLiteral("ChartUserShell"));
            auto *revert = shell ? shell->findChild<QToolButton *>(QStringLiteral("ChartUserBubbleUndoBtn")) : nullptr;
            if (archive.isEmpty() || !block || !revert) {
                state.SkipWithError("no turn to revert");
                return;
            }
            const QMap<QString, QByteArray> before = blockSources(road.folder);
            // The turn's change, saved as the assistant's write saves it.
            block->setProgramLines(counterBlockText(1, 90 + round).split(QLatin1Char('\n')));
            window.project()->saveProject();
            (void)longestPauseUntilQuiet([] {});
            double revertMs = 0;
            {
                ChatBoxAnswerer answerer;
                pauses.push_back(longestPauseUntilQuiet([&] {
                    QElapsedTimer clock;
                    clock.start();
                    QTest::mouseClick(revert, Qt::LeftButton);
                    revertMs = clock.nsecsElapsed() / 1e6;
                }));
            }
            reverts.push_back(revertMs);
            const bool back = pane.session()->messages().isEmpty() && !QFileInfo::exists(archive)
                              && blockSources(road.folder) == before;
            pane.shutdown();
            installAgentProjectFinder();
            window.closeProject(false);
            if (!back) {
                state.SkipWithError("the revert did not take the turn back");
                return;
            }
            std::fprintf(stderr, "round %d, revert of %d blocks and %d user's files: longest pause %.1f ms, revert %.1f ms\n",
                         round, kBlocks, kUsersFiles, pauses.back(), revertMs);
        }
    }
    reportMinMedianMax(state, "longest_pause_ms", pauses);
    reportMinMedianMax(state, "revert_ms", reverts);
}
BENCHMARK(BM_RevertOneTurnOfALargeProject)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runIdeWindowBenchmarks(argc, argv, "chatrevert");
}
