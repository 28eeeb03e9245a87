// Opening a generated project of 3 PLCs and 300 program blocks in the main
// window, and the check behind the close question (the project saved into a
// temporary folder and compared with its folder). Each iteration is one open
// or one check. Targets: open under 2 s, the close question shown under 1 s.
#include <app/Global.h>
#include <main/MainWindow.h>
#include <frames/tests/TestProgramEditor.h>
#include <plcmodel/PlcHostServices.h>
#include <project/IdePlcServices.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <unistd.h>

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
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The main window's welcome page is a web view.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    registerTestEditors();
    installIdePlcServices();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
