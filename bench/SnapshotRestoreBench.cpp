// The undo of an AI turn on a project of 300 Structured Text blocks, 20
// user variable tables and an HMI of 30 screens: the turn snapshot (save, pack, tree path file and AI
// views), packing the same folder with zip as the floor, and the whole-project
// restore of that snapshot into the open project, also with the user variable frame open. Targets: a snapshot under
// 1.5 s and within twice the zip floor, a restore under 3 s; a turn begun
// while a write of the folder runs holds the window under 0.25 s.

#include "CounterBlocks.h"
#include "QtBenchMain.h"

#include <agent/backup/ProjectArchiveRestore.h>
#include <agent/backup/SessionSnapshot.h>
#include <frames/tests/TestProgramEditor.h>
#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>
#include <variables/frames/Var_formForm.h>
#include <variables/frames/VariableFrames.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureInterface>
#include <QProcess>
#include <QtConcurrent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kBlocks = 300;
constexpr int kTables = 20;
constexpr int kScreens = 30;

struct Workspace
{
    Workspace()
    {
        registerTestEditors();
        installVariableFrames();
        installHmiDesigner();
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(folder.filePath(QStringLiteral("project/")));
        QDir().mkpath(project->folder);
        PLC_Project *plc =
            project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        addCounterBlocks(plc, project.get(), kBlocks, 100);
        if (auto *users = qobject_cast<Var_formForm *>(plc->findSimpleFrame(QStringLiteral("User variable")))) {
            for (int table = 0; table < kTables; ++table) {
                QJsonArray rows;
                for (int row = 0; row < 20; ++row)
                    rows.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("v%1_%2").arg(table).arg(row)},
                                            {QStringLiteral("type"), QStringLiteral("INT")}});
                users->aiWriteUserVarRows(rows, QStringLiteral("Table%1").arg(table), false, true, QString());
            }
        }
        if (auto *hmi = qobject_cast<HmiManagerFrame *>(plc->hmiFrame())) {
            bool created = false;
            for (int screen = 0; screen < kScreens; ++screen)
                hmi->ensureScreenEditor(QStringLiteral("Screen%1").arg(screen), &created, QStringLiteral("page"));
        }
        tree = std::make_unique<ProjectTree>(project.get());
        archive = folder.filePath(QStringLiteral("b1.prj.data"));
    }

    QTemporaryDir folder;
    std::unique_ptr<ProjectMag> project;
    std::unique_ptr<ProjectTree> tree;
    QString archive;
};

Workspace &workspace()
{
    return madeInsideTheApplication<Workspace>();
}

void BM_Snapshot(benchmark::State &state)
{
    Workspace &space = workspace();
    for (auto _ : state)
        if (!snapshotToArchive(space.project.get(), space.archive))
            state.SkipWithError("snapshot failed");
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond)->Iterations(5);

// The part of the snapshot that saves the project to its folder.
void BM_SaveOnly(benchmark::State &state)
{
    Workspace &space = workspace();
    for (auto _ : state)
        if (!space.project->saveProject())
            state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ZipFloor(benchmark::State &state)
{
    Workspace &space = workspace();
    space.project->saveProject();
    const QString zip = space.folder.filePath(QStringLiteral("floor.zip"));
    for (auto _ : state) {
        QFile::remove(zip);
        QProcess process;
        process.setWorkingDirectory(space.project->folder);
        process.start(QStringLiteral("zip"), {QStringLiteral("-qr"), zip, QStringLiteral(".")});
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            state.SkipWithError("zip failed");
    }
}
BENCHMARK(BM_ZipFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

// The snapshot and zip of the files it saved in alternating rounds: the ratio of each round.
void BM_SnapshotAgainstZip(benchmark::State &state)
{
    Workspace &space = workspace();
    const QString zip = space.folder.filePath(QStringLiteral("floor.zip"));
    const auto timed = [](const std::function<bool()> &run) {
        QElapsedTimer clock;
        clock.start();
        return run() ? double(clock.nsecsElapsed()) / 1e6 : -1.0;
    };
    const auto snapshot = [&] { return snapshotToArchive(space.project.get(), space.archive); };
    const auto zipped = [&] {
        QFile::remove(zip);
        QProcess process;
        process.setWorkingDirectory(space.project->folder);
        process.start(QStringLiteral("zip"), {QStringLiteral("-qr"), zip, QStringLiteral(".")});
        return process.waitForFinished(60000) && process.exitCode() == 0;
    };
    std::vector<double> ratios;
    int round = 0;
    for (auto _ : state) {
        const bool zipFirst = round++ % 2;
        const double first = zipFirst ? timed(zipped) : timed(snapshot);
        const double second = zipFirst ? timed(snapshot) : timed(zipped);
        const double snapshotMs = zipFirst ? second : first;
        const double zipMs = zipFirst ? first : second;
        if (snapshotMs < 0 || zipMs <= 0) {
            state.SkipWithError("the snapshot or zip failed");
            return;
        }
        ratios.push_back(snapshotMs / zipMs);
        std::fprintf(stderr, "round %d: snapshot %.1f ms, zip %.1f ms, ratio %.2f\n", round, snapshotMs, zipMs,
                     snapshotMs / zipMs);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_med"] = ratios[ratios.size() / 2];
    state.counters["ratio_max"] = ratios.back();
}
BENCHMARK(BM_SnapshotAgainstZip)->Unit(benchmark::kMillisecond)->Iterations(5);

// A turn begun while a write of the folder runs (Save As, a move, Ctrl+S of a large folder), that write held until
// the copy is taken: the window's share (the copy) is timed, the archive follows the write on a worker. Target: the
// window's share under 0.25 s whatever the write's length, as when no write runs.
void BM_TurnBegunDuringAWrite(benchmark::State &state)
{
    Workspace &space = workspace();
    // The write that runs has written the project already: what the archive follows is the folder it leaves.
    if (!space.project->saveProject()) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        QFutureInterface<void> write;
        write.reportStarted();
        space.project->holdSavesUntil(write.future());
        QElapsedTimer clock;
        clock.start();
        std::shared_ptr<SnapshotCopy> snapshot = SnapshotCopy::take(space.project.get(), space.archive);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!snapshot) {
            state.SkipWithError("the copy failed");
            return;
        }
        QFuture<SnapshotCopy::Written> written = QtConcurrent::run([snapshot] { return snapshot->write(); });
        write.reportFinished();
        if (written.result() != SnapshotCopy::Written::Whole)
            state.SkipWithError("the archive was not written after the write");
    }
}
BENCHMARK(BM_TurnBegunDuringAWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void restoreFromTheSnapshot(benchmark::State &state, Workspace &space)
{
    QString text;
    QString code;
    if (!ProjectArchiveRestore(space.project.get()).restoreWholeProjectFromArchiveFile(space.archive, &text, &code, false))
        state.SkipWithError(qPrintable(code + QLatin1Char(' ') + text));
}

void BM_Restore(benchmark::State &state)
{
    Workspace &space = workspace();
    if (!snapshotToArchive(space.project.get(), space.archive)) {
        state.SkipWithError("snapshot failed");
        return;
    }
    for (auto _ : state)
        restoreFromTheSnapshot(state, space);
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same restore with the user variable frame open (shown and polished), as the assistant's revert finds it
// when the user had the tables open: its reload sets the tabs' style on widgets already polished.
void BM_RestoreWithTheVariableFrameOpen(benchmark::State &state)
{
    Workspace &space = workspace();
    QWidget *frame = space.project->plcs.front()->findSimpleFrame(QStringLiteral("User variable"));
    if (!frame || !snapshotToArchive(space.project.get(), space.archive)) {
        state.SkipWithError("no frame or no snapshot");
        return;
    }
    frame->resize(1000, 700);
    frame->show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        restoreFromTheSnapshot(state, space);
        QCoreApplication::processEvents();
    }
    frame->hide();
}
BENCHMARK(BM_RestoreWithTheVariableFrameOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvantisBench"));
    QCoreApplication::setApplicationName(QStringLiteral("snapshotrestore"));
    return runQtBenchmarks(argc, argv);
}
