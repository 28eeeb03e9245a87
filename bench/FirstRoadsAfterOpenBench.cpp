// The first road a user takes after opening a project of 500 Structured Text blocks in the real main window,
// each in a window of its own that opened the project and settled: Project > Compile, a package export, the
// double-click on a block's node of the project tree, Ctrl+S after an edit of one block, the assistant's Read of
// every block, Project Settings' move of the project to a new name (each round on a copy of its own), and the find
// dock's search of one block's variable across the project, typed and Return pressed. Measured: the
// road's longest pause of a 5 ms timer of the window, from its start until the window has been quiet for a while
// (the window paints only between such ticks). Three rounds of each.
// Target: each as short as the same road once every block's editor is built.

#include "BenchStats.h"
#include "CounterBlocks.h"
#include "IdeBenchStart.h"
#include "QtBenchMain.h"
#include "WindowPause.h"

#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>

#include <frames/ProgramEditorFrame.h>
#include <main/MainWindow.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>
#include <project/SubsManager.h>
#include <search/FindDockWidget.h>
#include <search/FindInputForms.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

constexpr int kBlocks = 500;
constexpr int kRounds = 3;

struct FirstRoads
{
    FirstRoads()
    {
        startIdeParts(box);
        folder = writeCounterProject(box.filePath(QStringLiteral("project")) + QLatin1Char('/'), kBlocks);
    }
    QTemporaryDir box;
    QString folder;
};


ProgramEditorFrame *counterBlock(MainWindow &window, int number)
{
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    return fbs->findBlockByPath(fbs->pathPrefix() + QStringLiteral("/Block%1").arg(number));
}

// The road taken in the window; false when it could not be taken.
using Road = std::function<bool(MainWindow &window, const QString &box)>;

bool compileAll(MainWindow &window, const QString &)
{
    auto *compile = window.findChild<QAction *>(QStringLiteral("actionChangle"));
    if (!compile || !compile->isEnabled())
        return false;
    compile->trigger();
    return true;
}

bool exportPackage(MainWindow &window, const QString &box)
{
    const QString target = box + QStringLiteral("/first-export.QvProjzip");
    QFuture<ProjectMag::ExportOutcome> exported = window.project()->exportArchiveInBackground(target);
    while (!exported.isFinished())
        QTest::qWait(5);
    QFile::remove(target);
    return bool(exported.result());
}

bool doubleClickBlock(MainWindow &window, const QString &)
{
    ProgramEditorFrame *block = counterBlock(window, 7);
    QTreeWidgetItem *node = block ? ProjectTree::findItemOfFrame(window.projectTreeOfProject(), block) : nullptr;
    if (!node)
        return false;
    emit window.projectTreeOfProject()->itemDoubleClicked(node, 0);
    return block->isVisible();
}

bool editAndSave(MainWindow &window, const QString &)
{
    ProgramEditorFrame *block = counterBlock(window, 1);
    if (!block)
        return false;
    block->setProgramLines(counterBlockText(1, 70).split(QLatin1Char('\n')));
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    while (window.project()->backgroundSaveRunning())
        QTest::qWait(1);
    return true;
}

// One Read after another, the window's events handled between them as between the model's tool calls.
bool assistantReadsEveryBlock(MainWindow &window, const QString &)
{
    ToolExecutor assistant;
    assistant.toolContext()->setProjectMag(window.project());
    int read = 0;
    for (ProgramEditorFrame *frame : window.project()->programFrames()) {
        if (frame->language() != 1)
            continue;
        const QString answer =
            assistant.executeTool(QStringLiteral("Read"), QStringLiteral("{\"path\":\"%1\"}").arg(frame->fullPath(true)));
        read += answer.contains(QStringLiteral("\"content\"")) ? 1 : 0;
        QCoreApplication::processEvents();
    }
    return read == kBlocks;
}

bool moveProject(MainWindow &window, const QString &box)
{
    return window.relocateProject(box + QStringLiteral("/Moved"), QStringLiteral("Moved"), QString(), true);
}

// Block42's counter as a whole word over the whole project: its two uses on each of the block's 59 lines.
bool findAcrossTheProject(MainWindow &window, const QString &)
{
    auto *open = window.findChild<QAction *>(QStringLiteral("actionFindMenu"));
    auto *dock = window.findChild<FindDockWidget *>();
    if (!open || !dock)
        return false;
    open->trigger();
    dock->modeCombo()->setCurrentIndex(0);
    dock->rangeCombo()->setCurrentIndex(2);
    FindFormUi *form = dock->findTextForm()->ui;
    form->checkBoxWhole->setChecked(true);
    form->lineEditSearch->setText(QStringLiteral("counter42"));
    QTest::keyClick(form->lineEditSearch, Qt::Key_Return);
    return dock->table()->rowCount() == 2 * 59;
}

struct FirstRoad
{
    std::string name;
    Road road;
    // The road changes the project's folder: each round takes it on a copy of its own.
    bool onACopy = false;
};

void BM_FirstRoadAfterOpen(benchmark::State &state)
{
    static const std::map<int, FirstRoad> roads = {
        {0, {"build", compileAll}}, {1, {"export", exportPackage}}, {2, {"double_click", doubleClickBlock}},
        {3, {"save", editAndSave}}, {4, {"assistant_read", assistantReadsEveryBlock}},
        {5, {"move", moveProject, true}}, {6, {"find", findAcrossTheProject}}};
    const auto &[name, road, onACopy] = roads.at(int(state.range(0)));
    FirstRoads &first = madeInsideTheApplication<FirstRoads>();
    if (first.folder.isEmpty()) {
        state.SkipWithError("the project could not be written");
        return;
    }
    std::vector<double> pauses;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            QTemporaryDir copy(first.box.filePath(QStringLiteral("round-XXXXXX")));
            const QString folder = onACopy ? copy.filePath(QStringLiteral("project")) + QLatin1Char('/') : first.folder;
            if (onACopy && QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), first.folder, folder}) != 0) {
                state.SkipWithError("the project could not be copied");
                return;
            }
            MainWindow window;
            window.resize(1280, 800);
            window.show();
            if (!window.openProject(folder)) {
                state.SkipWithError("the project could not be opened");
                return;
            }
            // The open's own follow-up is not the road's.
            (void)longestPauseUntilQuiet([] {});
            bool taken = false;
            pauses.push_back(
                longestPauseUntilQuiet([&] { taken = road(window, onACopy ? copy.path() : first.box.path()); }));
            window.closeProject(false);
            if (!taken) {
                state.SkipWithError("the road could not be taken");
                return;
            }
            std::fprintf(stderr, "round %d, first %s after the open of %d blocks: longest pause %.1f ms\n", round,
                         name.c_str(), kBlocks, pauses.back());
        }
    }
    reportMinMedianMax(state, "pause_ms_first_" + name, pauses);
}
BENCHMARK(BM_FirstRoadAfterOpen)->ArgName("road")->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runIdeWindowBenchmarks(argc, argv, "firstroads");
}
