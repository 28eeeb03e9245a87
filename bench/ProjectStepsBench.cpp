// A new user's first steps in the main window, each timed on the window's thread as the user waits for it:
// New Project's Accept (the project made in an empty folder, with its tree, pages and first save) and
// "Add Device"'s OK (PLC_0 made, a QV110, with its tree rows and pages). Targets: each under 100 ms.
#include <app/Global.h>
#include <frames/tests/ModalAnswerer.h>
#include <main/IdeStartup.h>
#include <main/MainWindow.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>
#include <project/AddPlcDialog.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

namespace {

void newProject(benchmark::State &state)
{
    QTemporaryDir box;
    Global::instance()->params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    int made = 0;
    for (auto _ : state) {
        const QString folder = box.filePath(QStringLiteral("Project%1/").arg(made++));
        QDir().mkpath(folder);
        window.closeProject(false);
        QElapsedTimer timer;
        timer.start();
        const bool created = window.createProject(folder);
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!created) {
            state.SkipWithError("the project was not made");
            return;
        }
    }
    window.closeProject(false);
}
BENCHMARK(newProject)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// From the dialog's OK to the window's next turn.
void addDevice(benchmark::State &state)
{
    QTemporaryDir box;
    Global::instance()->params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    int made = 0;
    for (auto _ : state) {
        const QString folder = box.filePath(QStringLiteral("Project%1/").arg(made++));
        QDir().mkpath(folder);
        window.closeProject(false);
        if (!window.createProject(folder)) {
            state.SkipWithError("the project was not made");
            return;
        }
        QElapsedTimer sinceOk;
        ModalAnswerer answerer([&sinceOk](QWidget *modal) {
            auto *dialog = qobject_cast<addPLCDialog *>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            QTreeWidget *list = dialog->deviceTree();
            const QList<QTreeWidgetItem *> found =
                list->findItems(QStringLiteral("QV110"), Qt::MatchContains | Qt::MatchRecursive);
            if (!found.isEmpty())
                list->setCurrentItem(found.first());
            sinceOk.start();
            QMetaObject::invokeMethod(dialog, "accept");
        });
        window.projectTreeOfProject()->addNewDevice();
        QCoreApplication::processEvents();
        state.SetIterationTime(double(sinceOk.nsecsElapsed()) / 1e9);
        if (window.project()->plcs.size() != 1) {
            state.SkipWithError("no device was added");
            return;
        }
    }
    window.closeProject(false);
}
BENCHMARK(addDevice)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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
    // The IDE's own parts, editors and look, as it starts.
    applyIdeLook(app);
    installIdeParts();
    const QStringList unread = installIdeEditors();
    if (!unread.isEmpty())
        std::fprintf(stderr, "catalogue: %s\n", qPrintable(unread.join(QStringLiteral("; "))));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
