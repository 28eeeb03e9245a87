// The first showing of a block opened from the project tree of a 500-block project in the IDE's main
// window, with the IDE's own editors and look: the window's pause from the open to the block shown and
// painted, for ten blocks each run, quiet (argument 0) and beside one busy loop per CPU (argument 1).
// Target: every pause under 100 ms.
#include "BenchStats.h"
#include "IdeBenchStart.h"
#include "QtBenchMain.h"

#include <app/main/MainWindow.h>
#include <frames/ProgramEditorFrame.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <plcmodel/userfunbase.h>
#include <project/SubsManager.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kBlocks = 500;
constexpr int kOpened = 10;

struct LargeProject
{
    LargeProject()
    {
        startIdeParts(box);
        folder = box.filePath(QStringLiteral("Large")) + QLatin1Char('/');
        // Lives only in this constructor: what remains is the saved folder and the block paths,
        // and each window loads the project from disk.
        ProjectMag project;
        project.setFolder(folder);
        PLC_Project *plc =
            project.addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        // Blocks go to the three managers in turn, so block 0 is a subprogram, block 1 an FB and
        // block 2 an FC.
        SubsManager *managers[] = {plc->getSubPrograms(), plc->getFBs(), plc->getFCs()};
        for (int b = 0; b < kBlocks; ++b) {
            SubsManager *manager = managers[b % 3];
            ProgramEditorFrame *block = manager->newBlock(QStringLiteral("Block_%1").arg(b), manager->pathPrefix(), b % 2, QString());
            if (block)
                paths << block->fullPath(true);
        }
        // Requiring the full count also makes a path's index equal to its block number, as a block
        // that could not be made adds no path.
        saved = project.saveProject() && paths.size() == kBlocks;
    }

    QTemporaryDir box;
    QString folder;
    QStringList paths;
    bool saved = false;
};

// One thread spinning on each CPU while it lives.
class BusyLoops
{
public:
    explicit BusyLoops(bool on)
    {
        for (int core = 0; on && core < QThread::idealThreadCount(); ++core)
            m_threads.emplace_back([this] {
                // Relaxed order is enough, because the flag guards no other data.
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyLoops()
    {
        // Has to come before the joins, which would otherwise wait forever for the spinning
        // threads.
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }

private:
    // Declared before the threads, so it is initialised before the first of them reads it.
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// Handling an event can post further ones, such as a layout that asks for a paint. Repeating the
// pass catches these, and the fixed number of rounds ends even if something keeps posting.
void settle()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void BM_FirstShowingOfABlockFromTheTree(benchmark::State &state)
{
    LargeProject &project = madeInsideTheApplication<LargeProject>();
    if (!project.saved) {
        state.SkipWithError("the generated project could not be saved");
        return;
    }
    std::vector<double> pauses;
    for (auto _ : state) {
        // A new window for each iteration, so that no block has been shown in it before.
        MainWindow window;
        window.resize(1400, 900);
        window.show();
        if (!window.openProject(project.folder)) {
            state.SkipWithError("the project did not open");
            return;
        }
        // Work left over from opening the project is done here and does not count towards the
        // first block's pause.
        settle();
        double longest = 0;
        {
            // The load starts once the project is open and stops with this scope, before the
            // window is closed, so it bears on the measured pauses alone.
            const BusyLoops busy(state.range(0) != 0);
            for (int i = 0; i < kOpened; ++i) {
                // Spreads the ten blocks over the project: 1, 51, 101 and so on up to 451. As the
                // step of 50 is no multiple of 3, all three kinds of block come up.
                const QString path = project.paths.at((i * kBlocks) / kOpened + 1);
                auto *frame = dynamic_cast<Framebase *>(window.project()->findProgramBlock(path));
                if (!frame) {
                    state.SkipWithError("a block of the project was not found");
                    return;
                }
                const auto start = std::chrono::steady_clock::now();
                window.activateFrame(frame);
                // The pause includes this, since activating the frame alone may leave its painting
                // in the event queue.
                settle();
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                pauses.push_back(ms);
                longest = std::max(longest, ms);
            }
        }
        // The time reported for an iteration is its worst pause, in seconds: 85 ms is passed as
        // 0.085. The counters below cover all 30 pauses of the three iterations.
        state.SetIterationTime(longest / 1000.0);
        window.closeProject(false);
    }
    reportMinMedianMax(state, "pause_ms", pauses);
}
BENCHMARK(BM_FirstShowingOfABlockFromTheTree)
    ->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runIdeWindowBenchmarks(argc, argv, "blockfirstshow");
}
