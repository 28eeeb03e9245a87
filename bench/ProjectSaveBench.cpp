// Ctrl+S the way a user saves, for projects of 50 and 500 Structured Text
// blocks: the project opened from its folder in the real main window with the
// IDE's editors, one block's text changed in its editor, and Ctrl+S on the
// window. Measured: Ctrl+S until the save is back, and the longest pause of a
// 5 ms timer of the window from Ctrl+S until then (the window paints only
// between such ticks). Rounds alternate the sizes.
// Target: no pause over 100 ms at 50 and at 500 blocks.

#include "BenchStats.h"
#include "CounterBlocks.h"
#include "QtBenchMain.h"

#include <app/Global.h>
#include <app/main/IdeStartup.h>
#include <app/main/MainWindow.h>
#include <frames/ProgramEditorFrame.h>
#include <project/SubsManager.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <map>

namespace {

constexpr int kRounds = 5;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The IDE's editors and catalogue as its start installs them, and saved projects of 50 and 500 blocks.
struct SaveRoad
{
    SaveRoad()
    {
        Global::instance()->params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
        (void)Global::instance()->params.setValue(QStringLiteral("LANGUAGE"), 0);
        installIdeParts();
        for (const QString &problem : installIdeEditors())
            std::fprintf(stderr, "catalogue: %s\n", qPrintable(problem));
        applyIdeLook(*qApp);
    }
    QString projectFolder(int blocks)
    {
        QString &folder = folders[blocks];
        if (!folder.isEmpty())
            return folder;
        folder = writeCounterProject(box.filePath(QStringLiteral("project-%1").arg(blocks)) + QLatin1Char('/'), blocks);
        return folder;
    }

    QTemporaryDir box;
    std::map<int, QString> folders;
};

struct SaveTimes
{
    double saveMs = -1;
    double longestPauseMs = 0;
};

// One block edited, then Ctrl+S on the window.
SaveTimes saveOnce(MainWindow &window, int round)
{
    SaveTimes times;
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ProgramEditorFrame *block = fbs->findBlockByPath(fbs->pathPrefix() + QStringLiteral("/Block1"));
    if (!block)
        return times;
    block->setProgramLines(counterBlockText(1, 60 + round).split(QLatin1Char('\n')));
    QApplication::setActiveWindow(&window);
    QTimer ticker;
    qint64 lastTick = 0;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = nowNs();
        times.longestPauseMs = std::max(times.longestPauseMs, double(now - lastTick) / 1e6);
        lastTick = now;
    });
    ticker.start();
    const qint64 start = nowNs();
    lastTick = start;
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    times.saveMs = double(nowNs() - start) / 1e6;
    times.longestPauseMs = std::max(times.longestPauseMs, double(nowNs() - lastTick) / 1e6);
    ticker.stop();
    return times;
}

void BM_SaveRounds(benchmark::State &state)
{
    SaveRoad &road = madeInsideTheApplication<SaveRoad>();
    std::map<int, std::vector<double>> save;
    std::map<int, std::vector<double>> pause;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            for (int blocks : round % 2 ? std::vector<int>{500, 50} : std::vector<int>{50, 500}) {
                const QString folder = road.projectFolder(blocks);
                MainWindow window;
                window.resize(1280, 800);
                window.show();
                if (folder.isEmpty() || !window.openProject(folder)) {
                    state.SkipWithError("the project could not be written or opened");
                    return;
                }
                const SaveTimes times = saveOnce(window, round);
                window.closeProject(false);
                if (times.saveMs < 0) {
                    state.SkipWithError("the block to edit is missing");
                    return;
                }
                save[blocks].push_back(times.saveMs);
                pause[blocks].push_back(times.longestPauseMs);
                std::fprintf(stderr, "round %d, %d blocks: save %.1f ms, longest pause %.1f ms\n", round, blocks,
                             times.saveMs, times.longestPauseMs);
            }
        }
    }
    for (int blocks : {50, 500}) {
        reportMinMedianMax(state, "save_ms_" + std::to_string(blocks), save[blocks]);
        reportMinMedianMax(state, "pause_ms_" + std::to_string(blocks), pause[blocks]);
    }
}
BENCHMARK(BM_SaveRounds)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runIdeWindowBenchmarks(argc, argv, "projectsave");
}
