// A new user's first steps in the main window, each timed on the window's thread as the user waits for it:
// New Project's Accept (the project made in an empty folder, with its tree, pages and first save) and
// "Add Device"'s OK (PLC_0 made, a QV110, with its tree rows and pages). Targets: each under 100 ms.
#include "IdeBenchStart.h"
#include "QtBenchMain.h"

#include <app/Global.h>
#include <frames/tests/ModalAnswerer.h>
#include <main/MainWindow.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>
#include <project/AddPlcDialog.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>


namespace {

// The main window shown, its parameters in a box of its own, and a folder for each project it makes there.
struct StepsWindow
{
    StepsWindow()
    {
        Global::instance()->params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
        window.resize(1200, 800);
        window.show();
    }
    ~StepsWindow() { window.closeProject(false); }
    // The next project's folder, the window's project closed.
    QString nextFolder()
    {
        const QString folder = box.filePath(QStringLiteral("Project%1/").arg(made++));
        QDir().mkpath(folder);
        window.closeProject(false);
        return folder;
    }

    QTemporaryDir box;
    MainWindow window;
    int made = 0;
};

void newProject(benchmark::State &state)
{
    StepsWindow steps;
    for (auto _ : state) {
        const QString folder = steps.nextFolder();
        QElapsedTimer timer;
        timer.start();
        const bool created = steps.window.createProject(folder);
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!created) {
            state.SkipWithError("the project was not made");
            return;
        }
    }
}
BENCHMARK(newProject)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// From the dialog's OK to the window's next turn.
void addDevice(benchmark::State &state)
{
    StepsWindow steps;
    MainWindow &window = steps.window;
    for (auto _ : state) {
        if (!window.createProject(steps.nextFolder())) {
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
}
BENCHMARK(addDevice)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runIdeWindowBenchmarks<IdePartsInstalled>(argc, argv, "projectsteps");
}
