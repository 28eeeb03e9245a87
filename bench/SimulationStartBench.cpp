// The simulation road of the IDE on the real QuorvantisSIM: "Start
// simulation" of a one-rung ladder program until the PLC is online (build,
// instance, the two prescribed 500 ms waits, downloads, run), with the
// longest pause of a 5 ms timer of the window meanwhile (the first start's on
// its own), the first start of a process, quiet and beside one busy loop per
// CPU (each round a fresh run of this program, in the folder it was started in), and the
// download of a 1 MiB sources archive to a simulated instance. Targets: under
// 2.5 s to online, no pause over 100 ms, at least 1 MB/s. The HMI simulation's road
// (HmiSimulationBench.cpp) runs in the same program, this start its reference. And the first start of a fresh
// run on a project an earlier run saved, whose PLC has its default HMI, with the build's save.
#include "BenchStats.h"
#include "BusyLoops.h"

#include <plcmodel/BuildMessage.h>
#include <app/Global.h>
#include <ladder/ldeditsForm.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/SimProcessManager.h>
#include <online/link/tests/SimulatorInstall.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <hmidesigner/HmiDesigner.h>
#include <project/IdePlcServices.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/tests/OnlineTestSupport.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

bool portOpen(int port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, quint16(port));
    return probe.waitForConnected(200);
}

struct SimulatedProject
{
    SimulatedProject()
    {
        Global::instance()->params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
        SimProcessManager::instance()->setProgramDir(simulator.programs.path());
        SimProcessManager::instance()->setControlPort(simulator.manager.controlPort());
        project.setFolder(box.filePath(QStringLiteral("Line")) + QLatin1Char('/'));
        plc = project.addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        writeMoveToD0(plc);
    }
    ~SimulatedProject() { SimProcessManager::instance()->shutdown(); }

    QTemporaryDir box;
    TestSimulator simulator{QUORVANTIS_SIM_PROGRAM};
    ProjectMag project{static_cast<QWidget *>(nullptr)};
    PLC_Project *plc = nullptr;
};

// "Start simulation" of the PLC, with the longest pause of a 5 ms timer of the window meanwhile; the start's
// outcome, and the texts of what it showed and built.
struct WatchedStart
{
    bool online = false;
    double longestPauseMs = 0;
    QString said;
};

WatchedStart startWatched(PLC_Project *plc)
{
    // Only the progress box may show; anything else is a failed start.
    ModalAnswerer answerer;
    QStringList build;
    BuildMessageCapture capture(&build, nullptr);
    WatchedStart start;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        start.longestPauseMs = std::max(start.longestPauseMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    sinceTick.start();
    ticker.start();
    start.online = plc && plc->startVirUvuulation(nullptr) && plc->online;
    start.longestPauseMs = std::max(start.longestPauseMs, double(sinceTick.nsecsElapsed()) / 1e6);
    start.said = (answerer.texts + build).join(QStringLiteral(" / "));
    return start;
}

void BM_StartSimulationToOnline(benchmark::State &state)
{
    SimulatedProject setup;
    double longestPauseMs = 0;
    double firstPauseMs = -1;
    for (auto _ : state) {
        const WatchedStart start = startWatched(setup.plc);
        longestPauseMs = std::max(longestPauseMs, start.longestPauseMs);
        if (firstPauseMs < 0)
            firstPauseMs = start.longestPauseMs;
        if (!start.online) {
            state.SkipWithError(("the simulation did not start: " + start.said).toStdString().c_str());
            break;
        }
        state.PauseTiming();
        const int port = setup.plc->simulationPort;
        setup.plc->onPLCCloseConnest(false);
        // The release is not answered: the next start waits until the instance has gone.
        for (int i = 0; i < 100 && portOpen(port); ++i)
            QThread::msleep(50);
        state.ResumeTiming();
    }
    state.counters["longest_pause_ms"] = longestPauseMs;
    state.counters["first_pause_ms"] = firstPauseMs;
}
BENCHMARK(BM_StartSimulationToOnline)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The first start's pause of a fresh run of this program; negative when the run failed.
double firstStartPauseOfAProcess()
{
    QProcess run;
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--benchmark_filter=^BM_StartSimulationToOnline"), QStringLiteral("--benchmark_format=json")});
    if (!run.waitForFinished(120000) || run.exitCode() != 0)
        return -1;
    const QJsonArray runs = QJsonDocument::fromJson(run.readAllStandardOutput()).object().value("benchmarks").toArray();
    return runs.isEmpty() ? -1 : runs.first().toObject().value("first_pause_ms").toDouble(-1);
}

void BM_FirstStartOfAProcess(benchmark::State &state)
{
    std::unique_ptr<BusyLoops> busy;
    if (state.range(0))
        busy = std::make_unique<BusyLoops>();
    std::vector<double> pauses;
    for (auto _ : state) {
        const double pause = firstStartPauseOfAProcess();
        if (pause < 0) {
            state.SkipWithError("a run of the first start failed");
            return;
        }
        pauses.push_back(pause);
    }
    reportMinMedianMax(state, "first_pause_ms", pauses);
}
BENCHMARK(BM_FirstStartOfAProcess)->ArgName("busy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The IDE's build saves the project first ("Save project before build", on by default): a window that does so.
class SavingWindow : public StandInMainWindow
{
public:
    explicit SavingWindow(ProjectMag *project) : StandInMainWindow(project), m_project(project) {}
    void beginBuild() override { m_project->saveProjectOnWorker(); }

private:
    ProjectMag *m_project;
};

// The folder of a project that another run of this program saved; the run that opens it is registered only then.
const char kSavedProjectVariable[] = "QV_BENCH_SAVED_PROJECT";

// A user's first start: the IDE opened on a project from disk whose PLC has its default HMI, never opened, and
// "Start simulation" with the build's save; the longest pause of a 5 ms timer of the window meanwhile.
void BM_StartOfTheSavedProject(benchmark::State &state)
{
    QTemporaryDir box;
    Global::instance()->params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
    TestSimulator simulator{QUORVANTIS_SIM_PROGRAM};
    SimProcessManager::instance()->setProgramDir(simulator.programs.path());
    SimProcessManager::instance()->setControlPort(simulator.manager.controlPort());
    installHmiDesigner();
    ProjectMag project{static_cast<QWidget *>(nullptr)};
    if (!project.openProject(qEnvironmentVariable(kSavedProjectVariable))) {
        state.SkipWithError("the saved project did not open");
        return;
    }
    SavingWindow window(&project);
    PLC_Project *plc = project.findPlc(QStringLiteral("PLC_0"));
    double longestPauseMs = 0;
    for (auto _ : state) {
        const WatchedStart start = startWatched(plc);
        longestPauseMs = start.longestPauseMs;
        if (!start.online) {
            state.SkipWithError(("the simulation did not start: " + start.said).toStdString().c_str());
            break;
        }
        plc->onPLCCloseConnest(false);
    }
    state.counters["first_pause_ms"] = longestPauseMs;
    SimProcessManager::instance()->shutdown();
}

// Saves a project with one PLC, its one-rung program and its default HMI into the folder, as a user's earlier
// session of the IDE left it.
bool saveProjectWithDefaultHmi(const QString &folder)
{
    QTemporaryDir box;
    Global::instance()->params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
    installHmiDesigner();
    ProjectMag project{static_cast<QWidget *>(nullptr)};
    project.setFolder(folder + QLatin1Char('/'));
    PLC_Project *plc = project.addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    return plc && plc->supportsHmi && writeMoveToD0(plc) && project.saveProject();
}

// The first start's pause of a fresh run of this program on a project an earlier run saved: the road of a user
// who opens the IDE on yesterday's project. Target: no pause over 100 ms.
void BM_FirstStartOfAProjectOpenedFromDisk(benchmark::State &state)
{
    // The HMI's font is subset with fontTools as on a user's machine: Debian's python3 holds it (python3-fonttools),
    // for this run's save and the next run's alike.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/usr/bin:" + path);
    std::vector<double> pauses;
    for (auto _ : state) {
        QTemporaryDir box;
        const QString folder = box.filePath(QStringLiteral("Line"));
        if (!saveProjectWithDefaultHmi(folder)) {
            state.SkipWithError("the project was not saved");
            break;
        }
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kSavedProjectVariable), folder);
        run.setProcessEnvironment(environment);
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--benchmark_filter=^BM_StartOfTheSavedProject/"), QStringLiteral("--benchmark_format=json")});
        const QJsonArray runs = run.waitForFinished(120000) && run.exitCode() == 0
                                    ? QJsonDocument::fromJson(run.readAllStandardOutput()).object().value("benchmarks").toArray()
                                    : QJsonArray();
        const double pause = runs.isEmpty() ? -1 : runs.first().toObject().value("first_pause_ms").toDouble(-1);
        if (pause < 0) {
            state.SkipWithError("a run of the saved project's first start failed");
            break;
        }
        pauses.push_back(pause);
    }
    qputenv("PATH", path);
    reportMinMedianMax(state, "first_pause_ms", pauses);
}
BENCHMARK(BM_FirstStartOfAProjectOpenedFromDisk)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SourcesArchiveDownload(benchmark::State &state)
{
    SimulatedProject setup;
    const int port = SimProcessManager::instance()->acquireInstancePort(QStringLiteral("PLC_0"), QStringLiteral("QV110"));
    PLCEthConnect link(QStringLiteral("127.0.0.1"), quint16(port));
    QByteArray archive(1 << 20, '\0');
    for (char &c : archive)
        c = char(QRandomGenerator::global()->generate());
    quint32 round = 0;
    for (auto _ : state) {
        // Another archive each time: an unchanged one is answered without a transfer.
        ++round;
        memcpy(archive.data(), &round, sizeof round);
        setup.plc->archiveData = archive;
        if (setup.plc->downloadAppCode(&link) != 0) {
            state.SkipWithError("the archive download failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * archive.size());
    link.close();
}
BENCHMARK(BM_SourcesArchiveDownload)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerLadderEditor();
    installIdePlcServices();
    if (!qEnvironmentVariableIsEmpty(kSavedProjectVariable))
        benchmark::RegisterBenchmark("BM_StartOfTheSavedProject", BM_StartOfTheSavedProject)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
