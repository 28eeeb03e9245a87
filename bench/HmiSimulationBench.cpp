// The HMI simulation road beside the PLC's: "Simulation" of a 50-screen HMI
// project until a WebSocket client of the runtime's gateway receives the
// first snapshot of the start screen, once with palisade already running and
// once with palisade started by the IDE, and the pack preparation alone on the
// GUI thread. Targets: under 3 s running, under 6 s started, preparePack under
// 2 s beyond the font subsetter's own time.
#include <frames/commands/HmiFrameCommands.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <frames/tests/ModalAnswerer.h>
#include <hmidesigner/tests/HmiTransferSupport.h>
#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>
#include <online/link/tests/SimulatorInstall.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <foundation/widgets/ModernMessageBox.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QWebSocket>

#include <benchmark/benchmark.h>

#include <csignal>
#include <functional>
#include <memory>

namespace {

// Drives the designer's simulation start from a generated project to the first message a gateway
// client gets. The setup builds the project and the runtime's environment in a temporary box,
// starts the simulation, watches the runtime's log and its WebSocket, and stops the process again.
// A caller counts the finished reloads in the log before it starts the simulation and passes that
// number to the wait, so that an earlier pack is not taken for the new one. Each benchmark has a
// setup of its own and must check its frame before using it.
HmiElement element(const QString &id, const QString &type, int x, int y)
{
    HmiElement e;
    e.id = id;
    e.type = type;
    e.x = x;
    e.y = y;
    e.w = 90;
    e.h = 36;
    e.z = 1;
    return e;
}

// An HMI device of the installed panel type with 50 screens of 20 elements,
// and the environment the detached start passes on to palisade: a slot with
// a start pack of its own and runtime.json with free gateway ports.
struct HmiSimulationSetup
{
    HmiSimulationSetup()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("QuorvantisBench"));
        QCoreApplication::setApplicationName(QStringLiteral("hmisimulation"));
        // Moves the user-scope settings into the box before the designer is installed, so that the
        // bench leaves the user's own settings alone.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, box.filePath(QStringLiteral("settings")));
        installHmiDesigner();
        // The same port goes into the key file and is later watched by stopRuntime() to see the
        // runtime end.
        transferPort = freePort();
        const QString keyFile = box.filePath(QStringLiteral("private.ini"));
        writePrivateSettings(keyFile, "bench-key-0123456789abcdef", transferPort);
        HmiManagerFrame::setTransferKeyFile(keyFile);

        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(box.filePath(QStringLiteral("Line")));
        device = new HmiDevice(project.get(), QStringLiteral("HMI_1"), QStringLiteral("QH700"), QStringLiteral("QH707"), 0x707);
        project->appendHmiDevice(device);
        frame = qobject_cast<HmiManagerFrame *>(device->frame);
        // Leaves frame null and the environment unmade; the benchmarks then skip, and the
        // destructor still works because pid is 0.
        if (!frame)
            return;
        // Must come before the screens: the loop below looks up the open editor of Home and
        // replaces its document, and a missing entry would give a null pointer.
        frame->ensureStartupScreen();
        for (int t = 0; t < 10; ++t) {
            HmiTag tag;
            tag.id = QStringLiteral("T%1").arg(t);
            tag.type = QStringLiteral("INT");
            hmiTestContent(frame->store).tags.append(tag);
        }
        for (int s = 0; s < 50; ++s) {
            const QString id = s == 0 ? QStringLiteral("Home") : QStringLiteral("Screen%1").arg(s);
            HmiDocument document = HmiDocument::makeEmpty(id, 800, 480);
            for (int i = 0; i < 20; ++i) {
                // Even numbers become Numeric, odd ones Label, ten of each per screen. Seven
                // columns 100 apart and rows 60 apart keep the 90 x 36 elements clear of each
                // other: i = 9 lies in column 2, row 1, at (210, 70).
                HmiElement e = element(QStringLiteral("e%1").arg(i), i % 2 ? QStringLiteral("Label") : QStringLiteral("Numeric"),
                                       10 + 100 * (i % 7), 10 + 60 * (i / 7));
                e.props.insert(QStringLiteral("text"), QStringLiteral("Item %1").arg(i));
                // Only the even elements are bound, so i % 10 reaches T0, T2, T4, T6 and T8, each
                // twice per screen.
                if (e.type == QLatin1String("Numeric"))
                    e.bindings.append({QStringLiteral("value"), QStringLiteral("T%1").arg(i % 10), QString(), QString()});
                document.elements.append(e);
            }
            if (s == 0)
                frame->openEditors().value(id)->setDocument(document);
            else
                frame->createScreenEditor(id, document, true);
        }

        // A start pack of its own, so that the slot's runtime.json with free gateway ports applies.
        environment = std::make_unique<SimulationEnvironment>(box.filePath(QStringLiteral("sim")),
                                                              idlePack(box.filePath(QStringLiteral("idle"))));
        log = environment->log;
        wsPort = environment->wsPort;
    }
    ~HmiSimulationSetup()
    {
        // The runtime goes first, while the environment and the box it was started with still
        // exist. The process-wide key file and frame registrations are undone last, after the
        // project that uses them.
        stopRuntime();
        environment.reset();
        project.reset();
        HmiManagerFrame::setTransferKeyFile(QString());
        IdeCommands::makeHmiDeviceFrame.unregister();
        IdeCommands::makePlcHmiFrame.unregister();
    }

    // "Simulation" as the device menu runs it; the pid of a started runtime is kept.
    bool simulate(QString *error)
    {
        // Closes a message box that the start may open; with nobody there to answer, a modal one
        // would hold up the run.
        ModalAnswerer answerer([](QWidget *modal) {
            if (qobject_cast<ModernMessageBox *>(modal))
                modal->close();
        });
        StartedPidCapture capture;
        const bool started = frame->startLocalSimulation(error);
        // A start that finds the runtime already running yields no new pid; the old one is then
        // kept, so that stopRuntime() can still end that process.
        if (capture.pid() > 0)
            pid = capture.pid();
        return started;
    }

    // Until a new client of the gateway is greeted on Home and receives its first patch.
    bool firstSnapshotOfHome(int reloadsBefore)
    {
        // With two reloads counted before the start, this waits for the third. Connecting earlier
        // could measure a snapshot of the previous pack.
        if (!waitFor([&] { return countOf(log, QStringLiteral("pack reload finished")) > reloadsBefore; }, 30000))
            return false;
        QWebSocket socket;
        bool greeted = false;
        bool patched = false;
        // Connected before open(), so that no message is missed. A patch counts only after a hello
        // that names Home; if another screen is greeted, patched stays false and the wait ends
        // after 30 seconds.
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString &text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            const QString kind = message.value(QStringLiteral("t")).toString();
            if (kind == QLatin1String("hello"))
                greeted = message.value(QStringLiteral("screenId")).toString() == QLatin1String("Home");
            else if (kind == QLatin1String("patch") && greeted)
                patched = true;
        });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(wsPort)));
        return waitFor([&] { return patched; }, 30000);
    }

    void stopRuntime()
    {
        // Also makes a second call harmless. The guard matters because kill() with 0 or a negative
        // pid signals whole process groups.
        if (pid <= 0)
            return;
        ::kill(pid_t(pid), SIGTERM);
        // SIGTERM only asks the process to end. Waiting until its transfer port is closed, for at
        // most 20 seconds, keeps the next start from meeting the old runtime.
        waitFor([&] { return !HmiManagerFrame::isLocalPortListening(quint16(transferPort)); }, 20000);
        pid = 0;
    }

    // Declared first and so destroyed last, after the project and environment whose files lie in
    // it.
    QTemporaryDir box;
    std::unique_ptr<ProjectMag> project;
    HmiDevice *device = nullptr;
    HmiManagerFrame *frame = nullptr;
    int transferPort = 0;
    quint16 wsPort = 0;
    std::unique_ptr<SimulationEnvironment> environment;
    QString log;
    qint64 pid = 0;
};

void BM_HmiSimulationWithPalisadeStarted(benchmark::State &state)
{
    HmiSimulationSetup setup;
    if (!setup.frame) {
        state.SkipWithError("no HMI frame for the device");
        return;
    }
    for (auto _ : state) {
        const int reloads = countOf(setup.log, QStringLiteral("pack reload finished"));
        QString error;
        // A start without a pid is refused too: it would mean that a runtime was already there,
        // which is the other benchmark's case.
        if (!setup.simulate(&error) || setup.pid <= 0 || !setup.firstSnapshotOfHome(reloads)) {
            state.SkipWithError(("the simulation did not show Home: " + error).toStdString().c_str());
            break;
        }
        // Shutting down is needed for the next cold start but is not part of the measured way.
        state.PauseTiming();
        setup.stopRuntime();
        state.ResumeTiming();
    }
}
// Wall-clock time, because most of the wait is spent on another process, which this thread's CPU
// time would not show.
BENCHMARK(BM_HmiSimulationWithPalisadeStarted)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_HmiSimulationWithPalisadeRunning(benchmark::State &state)
{
    HmiSimulationSetup setup;
    QString error;
    // The first start happens outside the loop, so its cost is not timed; 0 accepts the first
    // reload in the log of this new environment.
    if (!setup.frame || !setup.simulate(&error) || !setup.firstSnapshotOfHome(0)) {
        state.SkipWithError(("the runtime did not start: " + error).toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        const int reloads = countOf(setup.log, QStringLiteral("pack reload finished"));
        // The process from the first start serves every pass; the setup's destructor ends it.
        if (!setup.simulate(&error) || !setup.firstSnapshotOfHome(reloads)) {
            state.SkipWithError(("the simulation did not show Home: " + error).toStdString().c_str());
            break;
        }
    }
}
BENCHMARK(BM_HmiSimulationWithPalisadeRunning)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_HmiPreparePack(benchmark::State &state)
{
    HmiSimulationSetup setup;
    if (!setup.frame) {
        state.SkipWithError("no HMI frame for the device");
        return;
    }
    // Outlives the loop, so the counter reports the last pack made, or 0 if the first attempt
    // failed.
    qint64 bytes = 0;
    for (auto _ : state) {
        QString error;
        if (!setup.frame->preparePack(&error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        bytes = setup.frame->preparedPack().size();
    }
    state.counters["pack_bytes"] = double(bytes);
}
BENCHMARK(BM_HmiPreparePack)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
