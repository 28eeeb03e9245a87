// Ctrl+S the way a user saves, for projects of 50 and 500 Structured Text
// blocks: the project opened from its folder in the real main window with the
// IDE's editors, one block's text changed in its editor, and Ctrl+S on the
// window. Measured: Ctrl+S until its save (written and synced on a worker) has
// told its outcome, and the longest pause of a 5 ms timer of the window from
// Ctrl+S until then (the window paints only between such ticks), and the
// longest pause after the block's text is set, while the editors follow up
// the edit (the open's own follow-up still pending, as the text is set right after the open) and after a
// second edit of that block once the window has settled; on a quiet disk and beside a writer that writes and syncs a file
// of the same disk all along. Rounds alternate the sizes.
// With an HMI also the first Ctrl+S after the project was opened, which packs the HMI's UI font afresh
// (a run of fontTools when a python on PATH has it; else the small built-in font is copied whole).
// Target: no pause over 100 ms at 50 and at 500 blocks, quiet and beside the writer.
// Also a block's first showing as the project tree's double-click opens it, in a project of 500 blocks,
// quiet and beside one busy loop per CPU. Target: no pause over 100 ms.
// Also Save As and Project Settings of 500 blocks and 4,000 files of the user's onto another real disk, and the
// project tree's Encrypt and Decrypt of 500 blocks. Target: no pause over 100 ms.
// Two rounds of each by default; --largest runs five and adds the first save with an HMI of 100 screens.

#include "BenchStats.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include "BusyLoops.h"
#include "CounterBlocks.h"
#include "IdeBenchStart.h"
#include "LargestSizes.h"
#include "QtBenchMain.h"
#include "WindowPause.h"

#include <app/FolderOps.h>
#include <foundation/files/FileBytes.h>
#include <foundation/files/tests/ImageDisk.h>
#include <main/MainWindow.h>
#include <frames/ProgramEditorFrame.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <project/PLC_Project.h>
#include <project/PasswordDialogs.h>
#include <project/ProjectTree.h>
#include <project/SubsManager.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

// Rounds of each measure: two by default, five with --largest (which adds the HMI of 100 screens).
int roundsOfEach = 2;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The IDE's editors and catalogue as its start installs them, and saved projects of 50 and 500 blocks.
struct SaveRoad
{
    SaveRoad() { startIdeParts(box); }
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

// Writes 1 MiB blocks into a file of folder and syncs each, until it goes.
class SyncingWriter
{
public:
    explicit SyncingWriter(const QString &folder)
        : m_path(QFile::encodeName(folder + QStringLiteral("/busy-writer")))
        , m_thread([this] { run(); })
    {
    }
    ~SyncingWriter()
    {
        m_stop = true;
        m_thread.join();
        ::unlink(m_path.constData());
    }

private:
    void run()
    {
        const int fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return;
        const QByteArray chunk(1 << 20, 'w');
        for (int round = 0; !m_stop; ++round) {
            // The file stays at 64 MiB at most.
            if (round % 64 == 0 && (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0))
                break;
            if (::write(fd, chunk.constData(), size_t(chunk.size())) < 0)
                break;
            (void)::fdatasync(fd);
        }
        ::close(fd);
    }

    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct SaveTimes
{
    double saveMs = -1;
    double longestPauseMs = 0;
    double editPauseMs = 0;
    double settledEditPauseMs = 0;
};


// The window shown with the project of folder open in it.
bool openShown(MainWindow &window, const QString &folder)
{
    window.resize(1280, 800);
    window.show();
    return !folder.isEmpty() && window.openProject(folder);
}

// One block edited, then Ctrl+S on the window.
SaveTimes saveOnce(MainWindow &window, int round)
{
    SaveTimes times;
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    ProgramEditorFrame *block = fbs->findBlockByPath(fbs->pathPrefix() + QStringLiteral("/Block1"));
    if (!block)
        return times;
    QApplication::setActiveWindow(&window);
    // The editors' own follow-up of the edit is measured on its own: it is not the save's.
    times.editPauseMs = longestPauseUntilQuiet(
        [&] { block->setProgramLines(counterBlockText(1, 60 + round).split(QLatin1Char('\n'))); });
    // The measure above waited until the window was quiet: this edit is the block's alone.
    times.settledEditPauseMs = longestPauseUntilQuiet(
        [&] { block->setProgramLines(counterBlockText(1, 80 + round).split(QLatin1Char('\n'))); });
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
    while (window.project()->backgroundSaveRunning())
        QTest::qWait(1);
    times.saveMs = double(nowNs() - start) / 1e6;
    times.longestPauseMs = std::max(times.longestPauseMs, double(nowNs() - lastTick) / 1e6);
    ticker.stop();
    return times;
}

// A text of the HMI with a character no text of this process had: the save packs a new subset of its UI font.
void writeNewCharacter(HmiManagerFrame *hmi)
{
    static int typed = 0;
    HmiAlarmDef alarm;
    alarm.id = QStringLiteral("Note%1").arg(hmi->store.alarms().size());
    alarm.message = QString(QChar(0x4E00 + 7 * ++typed));
    hmiTestContent(hmi->store).alarms.append(alarm);
}

void BM_SaveRounds(benchmark::State &state)
{
    SaveRoad &road = madeInsideTheApplication<SaveRoad>();
    std::map<std::string, std::vector<double>> save;
    std::map<std::string, std::vector<double>> pause;
    std::map<std::string, std::vector<double>> editPause;
    std::map<std::string, std::vector<double>> settledEditPause;
    for (auto _ : state) {
        for (int round = 0; round < 2 * roundsOfEach; ++round) {
            const bool busy = round >= roundsOfEach;
            std::unique_ptr<SyncingWriter> writer;
            if (busy)
                writer = std::make_unique<SyncingWriter>(road.box.path());
            for (int blocks : round % 2 ? std::vector<int>{500, 50} : std::vector<int>{50, 500}) {
                const std::string key = std::to_string(blocks) + (busy ? "_busy" : "_quiet");
                const QString folder = road.projectFolder(blocks);
                MainWindow window;
                if (!openShown(window, folder)) {
                    state.SkipWithError("the project could not be written or opened");
                    return;
                }
                const SaveTimes times = saveOnce(window, round);
                window.closeProject(false);
                if (times.saveMs < 0) {
                    state.SkipWithError("the block to edit is missing");
                    return;
                }
                save[key].push_back(times.saveMs);
                pause[key].push_back(times.longestPauseMs);
                editPause[key].push_back(times.editPauseMs);
                settledEditPause[key].push_back(times.settledEditPauseMs);
                std::fprintf(stderr,
                             "round %d, %s blocks: save %.1f ms, longest pause %.1f ms, after the edit %.1f ms, "
                             "after an edit once settled %.1f ms\n",
                             round, key.c_str(), times.saveMs, times.longestPauseMs, times.editPauseMs,
                             times.settledEditPauseMs);
            }
        }
    }
    for (const auto &[key, values] : save) {
        reportMinMedianMax(state, "save_ms_" + key, values);
        reportMinMedianMax(state, "pause_ms_" + key, pause[key]);
        reportMinMedianMax(state, "edit_pause_ms_" + key, editPause[key]);
        reportMinMedianMax(state, "settled_edit_pause_ms_" + key, settledEditPause[key]);
    }
}
BENCHMARK(BM_SaveRounds)->Unit(benchmark::kMillisecond)->Iterations(1);

// A package export of the project open in the window, at 50 and 500 blocks, as the menu entry starts it: the
// window's longest pause from the export's start until the window has been quiet for a while.
// Target: no pause over 100 ms.
void BM_PackageExport(benchmark::State &state)
{
    SaveRoad &road = madeInsideTheApplication<SaveRoad>();
    std::map<int, std::vector<double>> pauses;
    for (auto _ : state) {
        for (int round = 0; round < roundsOfEach; ++round) {
            for (int blocks : {50, 500}) {
                MainWindow window;
                if (!openShown(window, road.projectFolder(blocks))) {
                    state.SkipWithError("the project could not be written or opened");
                    return;
                }
                // The open's own follow-up is not the export's.
                (void)longestPauseUntilQuiet([] {});
                const QString target = road.box.filePath(QStringLiteral("export-%1.QvProjzip").arg(blocks));
                QFuture<ProjectMag::ExportOutcome> exported;
                pauses[blocks].push_back(
                    longestPauseUntilQuiet([&] { exported = window.project()->exportArchiveInBackground(target); }));
                exported.waitForFinished();
                window.closeProject(false);
                QFile::remove(target);
                if (!exported.result()) {
                    state.SkipWithError("the package was not exported");
                    return;
                }
                std::fprintf(stderr, "round %d, export of %d blocks: longest pause %.1f ms\n", round, blocks,
                             pauses[blocks].back());
            }
        }
    }
    for (const auto &[blocks, values] : pauses)
        reportMinMedianMax(state, "export_pause_ms_" + std::to_string(blocks), values);
}
BENCHMARK(BM_PackageExport)->Unit(benchmark::kMillisecond)->Iterations(1);

// Project Settings' move of a 500-block project to a new name, as its dialog ends in: the window's longest
// pause, a rename on the same disk and a copy onto another one (/dev/shm where it is another disk).
void BM_ProjectSettingsMove(benchmark::State &state)
{
    constexpr int kBlocks = 500;
    SaveRoad &road = madeInsideTheApplication<SaveRoad>();
    QTemporaryDir otherDisk(QStringLiteral("/dev/shm/qv-move-bench-XXXXXX"));
    const bool twoDisks = otherDisk.isValid() && QStorageInfo(otherDisk.path()).device() != QStorageInfo(road.box.path()).device();
    std::map<std::string, std::vector<double>> pauses;
    for (auto _ : state) {
        for (int round = 0; round < roundsOfEach; ++round) {
            for (const bool across : {false, true}) {
                if (across && !twoDisks)
                    continue;
                const QString source = road.box.filePath(QStringLiteral("move-source")) + QLatin1Char('/');
                QDir(source).removeRecursively();
                if (!copyFolderFiles(road.projectFolder(kBlocks), source)) {
                    state.SkipWithError("the project could not be copied");
                    return;
                }
                const QString target = (across ? otherDisk.path() : road.box.path()) + QStringLiteral("/Moved");
                MainWindow window;
                if (!openShown(window, source)) {
                    state.SkipWithError("the project could not be opened");
                    return;
                }
                (void)longestPauseUntilQuiet([] {});
                bool moved = false;
                const std::string key = across ? "onto_another_disk" : "rename";
                pauses[key].push_back(longestPauseUntilQuiet(
                    [&] { moved = window.relocateProject(target, QStringLiteral("Moved"), QString(), true); }));
                window.closeProject(false);
                QDir(target).removeRecursively();
                if (!moved) {
                    state.SkipWithError("the project was not moved");
                    return;
                }
                std::fprintf(stderr, "round %d, move of %d blocks (%s): longest pause %.1f ms\n", round, kBlocks,
                             key.c_str(), pauses[key].back());
            }
        }
    }
    for (const auto &[key, values] : pauses)
        reportMinMedianMax(state, "move_pause_ms_" + key, values);
}
BENCHMARK(BM_ProjectSettingsMove)->Unit(benchmark::kMillisecond)->Iterations(1);

// The project tree's Change password/encrypt and then Decrypt of a project of 500 blocks, as their password
// dialogs end in: the window's longest pause from the dialog's OK until the window has been quiet for a while.
void BM_EncryptAndDecrypt(benchmark::State &state)
{
    constexpr int kBlocks = 500;
    SaveRoad &road = madeInsideTheApplication<SaveRoad>();
    std::map<std::string, std::vector<double>> pauses;
    for (auto _ : state) {
        for (int round = 0; round < roundsOfEach; ++round) {
            const QString source = road.box.filePath(QStringLiteral("encrypt-source")) + QLatin1Char('/');
            QDir(source).removeRecursively();
            if (!copyFolderFiles(road.projectFolder(kBlocks), source)) {
                state.SkipWithError("the project could not be copied");
                return;
            }
            MainWindow window;
            if (!openShown(window, source)) {
                state.SkipWithError("the project could not be opened");
                return;
            }
            auto *tree = window.findChild<ProjectTree *>();
            for (const bool encrypt : {true, false}) {
                const std::unique_ptr<QMenu> menu(tree->createProjectMenu());
                QAction *entry = nullptr;
                for (QAction *action : menu->actions()) {
                    if (action->text() == (encrypt ? QStringLiteral("Change password/encrypt") : QStringLiteral("Decrypt\u200c")))
                        entry = action;
                }
                if (!entry) {
                    state.SkipWithError("the project's menu has no such entry");
                    return;
                }
                (void)longestPauseUntilQuiet([] {});
                // The pause counts from the dialog's OK: the dialog itself waits for the user.
                WindowPause pause;
                ModalAnswerer answerer([&](QWidget *modal) {
                    const bool asked = qobject_cast<encryptDialog *>(modal) || qobject_cast<unEncryptDlg *>(modal);
                    if (!asked) {
                        if (!qobject_cast<QProgressDialog *>(modal))
                            modal->close();
                        return;
                    }
                    for (auto *edit : modal->findChildren<QLineEdit *>()) {
                        if (edit->objectName().startsWith(QLatin1String("lineEditInput")))
                            edit->setText(QStringLiteral("secret"));
                    }
                    QTimer::singleShot(0, [&pause, ok = modal->findChild<QPushButton *>(QStringLiteral("btnOK"))] {
                        pause.start();
                        ok->click();
                    });
                });
                entry->trigger();
                // What the road leaves the window to follow up counts too, and the tick after a pause tells it.
                const double afterwards = longestPauseUntilQuiet([] {});
                const double longest = std::max(afterwards, pause.longestMs());
                if (QFileInfo::exists(source + QStringLiteral("prj.data")) != encrypt) {
                    state.SkipWithError(encrypt ? "the project was not protected" : "the project's protection was not taken away");
                    return;
                }
                const std::string key = encrypt ? "encrypt" : "decrypt";
                pauses[key].push_back(longest);
                std::fprintf(stderr, "round %d, %s of %d blocks: longest pause %.1f ms%s\n", round, key.c_str(), kBlocks,
                             longest, answerer.texts.isEmpty() ? "" : qPrintable(QStringLiteral(" (told: %1)").arg(answerer.texts.join(QStringLiteral(" | ")))));
            }
            window.closeProject(false);
        }
    }
    for (const auto &[key, values] : pauses)
        reportMinMedianMax(state, key + "_pause_ms", values);
}
BENCHMARK(BM_EncryptAndDecrypt)->Unit(benchmark::kMillisecond)->Iterations(1);

// Save As and Project Settings onto another real disk (an ext4 image on a loop device, not memory) of a
// 500-block project whose folder also holds small files of the user's in 40 folders (4,000; 20,000 with
// --largest), as their dialogs end in: the window's longest pause while the folder is written there (and, for the
// move, the old one removed).
void BM_SaveAsAndMoveOntoAnotherRealDisk(benchmark::State &state)
{
    constexpr int kBlocks = 500;
    const int kUsersFiles = int(state.range(0));
    SaveRoad &road = madeInsideTheApplication<SaveRoad>();
    ImageDisk otherDisk(qint64(1) << 30, ImageDisk::Kind::Ext4);
    if (!otherDisk.mounted()) {
        state.SkipWithError(otherDisk.problem().toStdString().c_str());
        return;
    }
    std::map<std::string, std::vector<double>> pauses;
    for (auto _ : state) {
        for (int round = 0; round < roundsOfEach; ++round) {
            for (const bool move : {false, true}) {
                const QString source = road.box.filePath(QStringLiteral("disk-source")) + QLatin1Char('/');
                QDir(source).removeRecursively();
                bool made = copyFolderFiles(road.projectFolder(kBlocks), source);
                for (int i = 0; made && i < kUsersFiles; ++i) {
                    const QString file = source + QStringLiteral("documents/part-%1/note-%2.txt").arg(i % 40).arg(i);
                    made = QDir().mkpath(QFileInfo(file).path()) && writeFileBytes(file, QByteArray("a note of the user's ") + QByteArray::number(i));
                }
                if (!made) {
                    state.SkipWithError("the project could not be copied");
                    return;
                }
                const QString target = otherDisk.filePath(move ? QStringLiteral("Moved") : QStringLiteral("Copy"));
                MainWindow window;
                if (!openShown(window, source)) {
                    state.SkipWithError("the project could not be opened");
                    return;
                }
                (void)longestPauseUntilQuiet([] {});
                bool written = false;
                const std::string key = move ? "project_settings" : "save_as";
                pauses[key].push_back(longestPauseUntilQuiet(
                    [&] { written = window.relocateProject(target, QFileInfo(target).fileName(), QString(), move); }));
                window.closeProject(false);
                QDir(target).removeRecursively();
                if (!written) {
                    state.SkipWithError("the project was not written onto the other disk");
                    return;
                }
                std::fprintf(stderr, "round %d, %s of %d blocks and %d user's files onto another disk: longest pause %.1f ms\n",
                             round, key.c_str(), kBlocks, kUsersFiles, pauses[key].back());
            }
        }
    }
    for (const auto &[key, values] : pauses)
        reportMinMedianMax(state, "other_disk_pause_ms_" + key, values);
}
BENCHMARK(BM_SaveAsAndMoveOntoAnotherRealDisk)->ArgName("users_files")->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Blocks opened one after another by a double-click on their node in the project tree of a shown window holding a
// project of 500 blocks: the window's longest pause from each double-click until the window has been quiet for a
// while, each block's first showing.
void BM_FirstShowOfABlock(benchmark::State &state)
{
    constexpr int kBlocks = 500;
    SaveRoad &road = madeInsideTheApplication<SaveRoad>();
    const QString folder = road.projectFolder(kBlocks);
    std::unique_ptr<BusyLoops> busy;
    if (state.range(0))
        busy = std::make_unique<BusyLoops>();
    std::vector<double> pauses;
    for (auto _ : state) {
        MainWindow window;
        if (!openShown(window, folder)) {
            state.SkipWithError("the project could not be written or opened");
            return;
        }
        (void)longestPauseUntilQuiet([] {});
        SubsManager *fbs = window.project()->plcs.front()->getFBs();
        for (int round = 0; round < roundsOfEach; ++round) {
            const ProgramEditorFrame *block =
                fbs->findBlockByPath(fbs->pathPrefix() + QStringLiteral("/Block%1").arg(100 * round + 7));
            QTreeWidgetItem *node = block ? ProjectTree::findItemOfFrame(window.projectTreeOfProject(), block) : nullptr;
            if (!node) {
                state.SkipWithError("the block's node is missing");
                return;
            }
            pauses.push_back(longestPauseUntilQuiet([&] { emit window.projectTreeOfProject()->itemDoubleClicked(node, 0); }));
            if (!block->isVisible()) {
                state.SkipWithError("the block did not show");
                return;
            }
            std::fprintf(stderr, "round %d, first showing of a block of %d%s: longest pause %.1f ms\n", round, kBlocks,
                         busy ? " beside busy loops" : "", pauses.back());
        }
        window.closeProject(false);
    }
    reportMinMedianMax(state, "first_show_pause_ms", pauses);
}
BENCHMARK(BM_FirstShowOfABlock)->ArgName("busy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The project opened in the shown window, its PLC's HMI given that many screens; null, with the bench skipped
// and why, when that fails.
HmiManagerFrame *openWithHmiScreens(MainWindow &window, const QString &folder, int screens, benchmark::State &state)
{
    if (!openShown(window, folder)) {
        state.SkipWithError("the project could not be written or opened");
        return nullptr;
    }
    auto *hmi = qobject_cast<HmiManagerFrame *>(window.project()->plcs.front()->hmiFrame());
    if (!hmi) {
        state.SkipWithError("the PLC has no HMI designer");
        return nullptr;
    }
    for (int screen = 0; screen < screens; ++screen) {
        bool created = false;
        hmi->ensureScreenEditorObject(QStringLiteral("Screen%1").arg(screen), &created, QStringLiteral("page"));
    }
    return hmi;
}

// Ctrl+S of a project of 50 blocks whose PLC has an HMI of 20 screens, quiet: the designer's files go
// into the save's copy beside the blocks', and what it left unchanged is linked in. Each round's HMI has
// a new character in its texts, as after the user typed a word, so its UI font is packed afresh.
void BM_SaveWithHmi(benchmark::State &state)
{
    constexpr int kScreens = 20;
    SaveRoad &road = madeInsideTheApplication<SaveRoad>();
    std::vector<double> save;
    std::vector<double> pause;
    for (auto _ : state) {
        const QString folder = writeCounterProject(road.box.filePath(QStringLiteral("project-hmi")) + QLatin1Char('/'), 50);
        MainWindow window;
        HmiManagerFrame *hmi = openWithHmiScreens(window, folder, kScreens, state);
        if (!hmi)
            return;
        for (int round = 0; round < roundsOfEach; ++round) {
            writeNewCharacter(hmi);
            const SaveTimes times = saveOnce(window, round);
            save.push_back(times.saveMs);
            pause.push_back(times.longestPauseMs);
            std::fprintf(stderr, "round %d, HMI of %d screens: save %.1f ms, longest pause %.1f ms\n", round, kScreens,
                         times.saveMs, times.longestPauseMs);
        }
        window.closeProject(false);
    }
    reportMinMedianMax(state, "save_ms_hmi", save);
    reportMinMedianMax(state, "pause_ms_hmi", pause);
}
BENCHMARK(BM_SaveWithHmi)->Unit(benchmark::kMillisecond)->Iterations(1);

// File > Export Project Package of a project of 50 blocks whose PLC has an HMI of 20 screens, quiet and beside
// one busy loop per CPU: the window's longest pause from the export's start until it has been quiet a while.
// Each round's HMI has a new character in its texts, so its UI font is packed afresh.
void BM_PackageExportWithHmi(benchmark::State &state)
{
    constexpr int kScreens = 20;
    const bool busy = state.range(0) != 0;
    SaveRoad &road = madeInsideTheApplication<SaveRoad>();
    std::vector<double> pause;
    for (auto _ : state) {
        const QString folder =
            writeCounterProject(road.box.filePath(QStringLiteral("project-export-hmi")) + QLatin1Char('/'), 50);
        MainWindow window;
        HmiManagerFrame *hmi = openWithHmiScreens(window, folder, kScreens, state);
        if (!hmi)
            return;
        for (int round = 0; round < roundsOfEach; ++round) {
            writeNewCharacter(hmi);
            (void)longestPauseUntilQuiet([] {});
            const QString target = road.box.filePath(QStringLiteral("export-hmi.QvProjzip"));
            QFuture<ProjectMag::ExportOutcome> exported;
            {
                std::unique_ptr<BusyLoops> loops;
                if (busy)
                    loops = std::make_unique<BusyLoops>();
                pause.push_back(
                    longestPauseUntilQuiet([&] { exported = window.project()->exportArchiveInBackground(target); }));
                exported.waitForFinished();
            }
            QFile::remove(target);
            if (!exported.result()) {
                state.SkipWithError("the package was not exported");
                return;
            }
            std::fprintf(stderr, "round %d, export with an HMI of %d screens%s: longest pause %.1f ms\n", round,
                         kScreens, busy ? " beside a busy loop per CPU" : "", pause.back());
        }
        window.closeProject(false);
    }
    reportMinMedianMax(state, "export_pause_ms_hmi", pause);
}
BENCHMARK(BM_PackageExportWithHmi)->ArgNames({"busy"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The first Ctrl+S after the project was opened, for HMIs of 20 and 100 screens, quiet and beside the writer:
// the project (50 blocks) with its HMI is written once, then each round opens it in a new window and saves it
// once after a new character was typed in the HMI's texts, so nothing the process kept from an earlier save helps.
void BM_FirstSaveWithHmi(benchmark::State &state)
{
    const int screens = int(state.range(0));
    const bool busy = state.range(1) != 0;
    SaveRoad &road = madeInsideTheApplication<SaveRoad>();
    const QString folder = writeCounterProject(
        road.box.filePath(QStringLiteral("project-first-hmi-%1").arg(screens)) + QLatin1Char('/'), 50);
    {
        MainWindow window;
        if (!openWithHmiScreens(window, folder, screens, state))
            return;
        if (saveOnce(window, 0).saveMs < 0) {
            state.SkipWithError("the block to edit is missing");
            return;
        }
        window.closeProject(false);
    }
    std::vector<double> save;
    std::vector<double> pause;
    std::unique_ptr<SyncingWriter> writer;
    if (busy)
        writer = std::make_unique<SyncingWriter>(road.box.path());
    for (auto _ : state) {
        for (int round = 1; round <= roundsOfEach; ++round) {
            MainWindow window;
            if (!openShown(window, folder)) {
                state.SkipWithError("the project could not be opened again");
                return;
            }
            if (auto *opened = qobject_cast<HmiManagerFrame *>(window.project()->plcs.front()->hmiFrame()))
                writeNewCharacter(opened);
            const SaveTimes times = saveOnce(window, round);
            save.push_back(times.saveMs);
            pause.push_back(times.longestPauseMs);
            std::fprintf(stderr, "round %d, first save, HMI of %d screens%s: save %.1f ms, longest pause %.1f ms\n",
                         round, screens, busy ? " beside the writer" : "", times.saveMs, times.longestPauseMs);
            window.closeProject(false);
        }
    }
    reportMinMedianMax(state, "save_ms_first", save);
    reportMinMedianMax(state, "pause_ms_first", pause);
}
BENCHMARK(BM_FirstSaveWithHmi)->ArgNames({"screens", "busy"})->ArgsProduct({{20}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);

void registerLargestSaves()
{
    roundsOfEach = 5;
    benchmark::RegisterBenchmark("BM_FirstSaveWithHmi", BM_FirstSaveWithHmi)
        ->ArgNames({"screens", "busy"})
        ->ArgsProduct({{100}, {0, 1}})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_SaveAsAndMoveOntoAnotherRealDisk", BM_SaveAsAndMoveOntoAnotherRealDisk)
        ->ArgName("users_files")
        ->Arg(20000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

} // namespace

int main(int argc, char **argv)
{
    registerLargestSizesWhenAsked(argc, argv, registerLargestSaves);
    return runIdeWindowBenchmarks(argc, argv, "projectsave");
}
