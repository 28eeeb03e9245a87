// Opening a generated project of 3 PLCs and 300 program blocks in the main
// window, and the check behind the close question (the project saved into a
// temporary folder and compared with its folder). Each iteration is one open
// or one check. Targets: open under 2 s, the close question shown under 1 s.
// A new user's project opened as the welcome page's recent list opens it: one
// PLC with four expansion modules, one block and five HMI screens (target: under
// 100 ms), and the same PLC with 500 blocks and 50 screens.
#include "IdeBenchStart.h"
#include "QtBenchMain.h"
#include "WindowPause.h"

#include <app/Global.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/rack/Module.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <main/MainWindow.h>
#include <main/WelcomeForm.h>
#include <plcmodel/PlcHostServices.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

struct GeneratedProject
{
    GeneratedProject()
    {
        Global::instance()->params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
        folder = box.filePath(QStringLiteral("Line")) + QLatin1Char('/');
        ProjectMag project;
        project.setFolder(folder);
        int made = 0;
        for (int p = 0; p < 3; ++p) {
            PLC_Project *plc = project.addPlc(QStringLiteral("PLC_%1").arg(p), QStringLiteral("QV100"),
                                              QStringLiteral("QV110"), 0x110);
            SubsManager *managers[] = {plc->getSubPrograms(), plc->getFBs(), plc->getFCs()};
            for (int b = 0; b < 100; ++b, ++made) {
                SubsManager *manager = managers[b % 3];
                // Function block and function names are unique across the project.
                const QString name = QStringLiteral("Block_%1").arg(made);
                const QString folderPath = manager->pathPrefix() + (b % 2 ? QStringLiteral("/Group%1").arg(b % 5) : QString());
                if (!manager->newBlock(name, folderPath, 1, QString()))
                    std::fprintf(stderr, "block %s not made\n", qPrintable(name));
            }
        }
        saved = project.saveProject() && made == 300;
    }

    QTemporaryDir box;
    QString folder;
    bool saved = false;
};

// One PLC (a QV110) with four modules in its rack, `blocks` program blocks and `screens` screens in its HMI.
struct WalkProject
{
    WalkProject(int blocks, int screens)
    {
        Global::instance()->params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
        folder = box.filePath(QStringLiteral("Walk")) + QLatin1Char('/');
        ProjectMag project;
        project.setFolder(folder);
        PLC_Project *plc = project.addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        auto *rack = qobject_cast<Hardwareconfig *>(plc->findSimpleFrame(QStringLiteral("Hardwareconfig")));
        if (rack) {
            rack->resize(1100, 600);
            rack->show();
            const char *const modules[] = {"QV-16DI", "QV-4AI", "QV-16DI", "QV-4AI"};
            for (int slot = 1; slot <= 4; ++slot) {
                rack->pressFrame(rack->cpuModule()->frameAtSlot(slot), Qt::LeftButton);
                rack->addSubModule(modules[slot - 1]);
            }
            rack->hide();
        }
        int made = 0;
        SubsManager *managers[] = {plc->getSubPrograms(), plc->getFBs(), plc->getFCs()};
        for (int b = 0; b < blocks; ++b)
            made += managers[b % 3]->newBlock(QStringLiteral("Block_%1").arg(b), managers[b % 3]->pathPrefix(), 1,
                                              QString()) != nullptr;
        auto *hmi = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
        int shown = 0;
        if (hmi) {
            hmi->ensureStartupScreen();
            for (int s = 1; s < screens; ++s)
                shown += hmi->createScreenEditor(QStringLiteral("Screen%1").arg(s),
                                                 HmiDocument::makeEmpty(QStringLiteral("Screen%1").arg(s), 800, 480),
                                                 true) != nullptr;
        }
        saved = rack && rack->cpuModule()->rightSubModules().size() == 4 && made == blocks && shown == screens - 1
                && project.saveProject();
        if (!saved)
            std::fprintf(stderr, "rack %d, modules %d, blocks %d, screens %d\n", rack != nullptr,
                         rack ? int(rack->cpuModule()->rightSubModules().size()) : 0, made, shown);
    }

    QTemporaryDir box;
    QString folder;
    bool saved = false;
};

// A click on the project's entry in the welcome page's recent list, pressed from the window's event loop: the
// window's longest pause from the click until the opened project's window has been quiet for half a second (what
// the opening leaves for later turns of the event loop counted with it), beside the click's own handler.
void openFromTheRecentList(benchmark::State &state)
{
    WalkProject project(int(state.range(0)), int(state.range(1)));
    if (!project.saved) {
        state.SkipWithError("the project could not be made");
        return;
    }
    std::vector<double> handlers, pauses;
    for (auto _ : state) {
        MainWindow window;
        window.resize(1200, 800);
        window.show();
        // Opened once, the project is the first of the recent list.
        if (!window.openProject(project.folder) || !window.closeProject(false) || !window.welcomePage()) {
            state.SkipWithError("the project did not open the first time");
            return;
        }
        QListWidget *recent = window.welcomePage()->recentList();
        QListWidgetItem *entry = recent->count() ? recent->item(0) : nullptr;
        if (!entry) {
            state.SkipWithError("the recent list holds no entry");
            return;
        }
        QCoreApplication::processEvents();
        WindowPause pause;
        double handler = 0;
        QTimer::singleShot(0, [&] {
            pause.start();
            const auto start = std::chrono::steady_clock::now();
            QTest::mouseClick(recent->viewport(), Qt::LeftButton, Qt::NoModifier, recent->visualItemRect(entry).center());
            handler = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        });
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(pause.longestMs() / 1000.0);
        handlers.push_back(handler);
        pauses.push_back(pause.longestMs());
        if (!window.project() || window.project()->plcs.size() != 1) {
            state.SkipWithError("the project did not open");
            return;
        }
        window.closeProject(false);
    }
    if (!pauses.empty()) {
        state.counters["longest_pause_ms_max"] = *std::max_element(pauses.begin(), pauses.end());
        state.counters["click_handler_ms_max"] = *std::max_element(handlers.begin(), handlers.end());
    }
}
BENCHMARK(openFromTheRecentList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)
    ->ArgNames({"blocks", "screens"})->Args({1, 5})->Args({500, 50});

GeneratedProject &generated()
{
    static GeneratedProject project;
    return project;
}

void openProject(benchmark::State &state)
{
    GeneratedProject &project = generated();
    if (!project.saved) {
        state.SkipWithError("the generated project could not be saved");
        return;
    }
    for (auto _ : state) {
        MainWindow window;
        const auto start = std::chrono::steady_clock::now();
        const bool opened = window.openProject(project.folder);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000.0);
        if (!opened) {
            state.SkipWithError("the project did not open");
            return;
        }
        window.closeProject(false);
    }
}
BENCHMARK(openProject)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void closeQuestionCheck(benchmark::State &state)
{
    GeneratedProject &project = generated();
    MainWindow window;
    if (!project.saved || !window.openProject(project.folder)) {
        state.SkipWithError("the generated project did not open");
        return;
    }
    for (auto _ : state) {
        if (!window.session().projectUnchanged()) {
            state.SkipWithError("an unchanged project compared as changed");
            break;
        }
    }
    window.closeProject(false);
}
BENCHMARK(closeQuestionCheck)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runIdeWindowBenchmarks<IdePartsInstalled>(argc, argv, "projectopen");
}
