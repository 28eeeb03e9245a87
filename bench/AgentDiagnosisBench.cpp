// The Command tool's snapshots of running systems: debug_snapshot of an
// instance monitor with 80 variables of an FB that runs in the real
// QuorvantisSIM, and hmi_snapshot of a palisade simulation with 500 tags.
// Targets: a snapshot under 300 ms, an HMI snapshot under 500 ms with its
// HTTP requests.

#include "QtBenchMain.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/tests/HmiTransferSupport.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/Contacts.h>
#include <ladder/ldeditsForm.h>
#include <online/link/tests/SimulatorInstall.h>
#include <project/FBVarMonitorForm.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>
#include <project/tests/OnlineTestSupport.h>
#include <st/forms/StEditVarForm.h>
#include <st/forms/StEditor.h>
#include <variables/panel/FBVarEditForm.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

namespace {

// Brings up two live systems, a PLC simulation with an open instance monitor and an HMI simulation
// in its own process, and times the Command tool's snapshots of them. Each fixture does its slow
// start in the constructor and records the outcome in a member, which its benchmark checks first,
// so a failed start is reported instead of timed. The destructors detach the executor from the
// project and then stop what was started. After the loop, the size of the last answer shows
// whether the snapshot was complete.
constexpr int kMonitoredVariables = 80;
// The tags are named HMI_T0 to HMI_T499.
constexpr int kTags = 500;

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// PLC_0 simulating: Main calls the ST block Wide, whose 80 variables count up, and its monitor is open.
struct SimulatedInstance
{
    // Each step needs the one before it: the project, the written block, the running simulation,
    // and then the monitor on a call site. An early return leaves monitor null, which is how the
    // benchmark learns that the setup failed.
    SimulatedInstance()
    {
        registerLadderEditor();
        registerStEditor();
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(folder.path());
        plc = project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        window = std::make_unique<StandInMainWindow>(project.get());
        // The block is written only if the simulator is installed, as the condition stops at its
        // first true part.
        if (!simulator.simulator.installed || !writeWide())
            return;
        // Stays in scope to the end of the constructor, so it covers both the start of the
        // simulation and the opening of the monitor.
        ModalAnswerer answerer;
        if (!plc->startVirUvuulation(nullptr))
            return;
        std::shared_ptr<userFunInfo> site;
        // The loop has no break, so the last path with call sites would win. writeWide places a
        // single call of Wide, and that is the site wanted here.
        for (const FunctionBlockCallPathPtr &path : plc->fbInstances)
            if (!path->callSites.empty())
                site = path->callSites.front();
        monitor = site ? plc->fbMonitorFrame(QStringLiteral("Wide(FBMonitor)")) : nullptr;
        // A monitor that cannot open the call path counts as no monitor, so the pointer is either
        // null or ready for snapshots.
        if (!monitor || !monitor->openCallPath(site))
            monitor = nullptr;
        if (monitor)
            window->open = {monitor};
        executor.toolContext()->setProjectMag(project.get());
    }
    // The body runs while the project and the window still exist. The window's list is emptied
    // before the members go, so it does not keep a monitor that is about to disappear, and the
    // connection is closed only if the PLC is still online.
    ~SimulatedInstance()
    {
        executor.toolContext()->setProjectMag(nullptr);
        window->open.clear();
        if (plc->online)
            plc->onPLCCloseConnest(false);
    }

    // Writes the block Wide and a network in the main program that calls it. It returns false as
    // soon as the editor, the declarations or the network refuse a part, and the constructor then
    // gives up before starting the simulation.
    bool writeWide()
    {
        ProgramEditorFrame *wide = plc->getFBs()->newBlock(QStringLiteral("Wide"), plc->getFBs()->pathPrefix(), 1, QString());
        auto *editor = wide ? dynamic_cast<StEditor *>(wide->editor()) : nullptr;
        if (!editor)
            return false;
        QString declarations = QStringLiteral("VAR_INPUT\n    a : INT;\nEND_VAR\nVAR\n");
        QString body;
        // Starts at 1 because the input a is the first of the 80 variables; the loop adds v1 to
        // v79. Each v grows by a whenever the body runs, so the values keep changing between
        // snapshots.
        for (int i = 1; i < kMonitoredVariables; ++i) {
            declarations += QStringLiteral("    v%1 : INT;\n").arg(i);
            body += QStringLiteral("v%1 := v%1 + a;\n").arg(i);
        }
        declarations += QStringLiteral("END_VAR");
        editor->varEditForm()->setDeclarationText(declarations);
        // Has to succeed before the call box is built, because the box takes its ports from the
        // block's variables.
        if (!editor->varEditForm()->textForm()->parseDeclarations(true))
            return false;
        editor->editForm()->setTextSilently(body);
        auto *box = new CallBoxCell(0, 1, 0, 3, 2);
        box->userFunInfo->funpath = wide->fullPath(true);
        box->userFunInfo->instname = QStringLiteral("wide1");
        box->rebuildPorts(wide->variables());
        // Comes after rebuildPorts, which creates the pins from the variables. Each pin gets an
        // operand, so no port of the call stays open.
        for (const PortPtr &pin : box->allPortItems())
            pin->Refvar = QStringLiteral("K1");
        auto *contact = new LdCell(0, 0);
        contact->setOperands({QStringLiteral("SM0")});
        LDEditbaseForm *network = dynamic_cast<ldeditsForm *>(plc->mainFrame()->editor())->networkList().at(0);
        // The box goes in only after the contact was accepted, and the result is true only if both
        // are in the network.
        return network->insertCell(contact) && network->insertCell(box);
    }

    // Members are destroyed in reverse order, so the executor and the window go before the project
    // they point to, and the folder goes last.
    QTemporaryDir folder;
    IdeSimulator simulator;
    std::unique_ptr<ProjectMag> project;
    PLC_Project *plc = nullptr;
    std::unique_ptr<StandInMainWindow> window;
    // Not owned here; null means that the simulated instance is not usable.
    FBVarMonitorForm *monitor = nullptr;
    ToolExecutor executor;
};

void BM_DebugSnapshotOfAnInstanceMonitor(benchmark::State &state)
{
    SimulatedInstance &instance = madeInsideTheApplication<SimulatedInstance>();
    if (!instance.monitor) {
        state.SkipWithError("the simulated instance monitor could not be opened");
        return;
    }
    const QString arguments = compact(QJsonObject{{"action", "debug_snapshot"},
                                                  {"module_path", "PLC_0/FB/Wide"},
                                                  {"mode", "monitor_only"}});
    QString answer;
    for (auto _ : state) {
        answer = instance.executor.executeTool(QStringLiteral("Command"), arguments);
        benchmark::DoNotOptimize(answer);
        // Handles events that queued up during the snapshot, so they do not pile up over many
        // rounds. This lies inside the timed loop and counts towards the result.
        QCoreApplication::processEvents();
    }
    const QJsonObject result = QJsonDocument::fromJson(answer.toUtf8()).object();
    // The input a and v1 to v79 make 80 entries; another number means an error or an incomplete
    // snapshot, and the start of the answer becomes the error text.
    if (result.value("vars").toArray().size() != kMonitoredVariables)
        state.SkipWithError(answer.left(200).toUtf8().constData());
}
BENCHMARK(BM_DebugSnapshotOfAnInstanceMonitor)->Unit(benchmark::kMillisecond);

// Handed to the ModalAnswerer while the HMI simulation starts. It closes message boxes of this one
// type and leaves other widgets as they are.
void closeMessageBoxes(QWidget *widget)
{
    if (qobject_cast<ModernMessageBox *>(widget))
        widget->close();
}

// The HMI of PLC_1 with 500 tags simulated by palisade, started as the HMI's "Simulation" starts it.
struct SimulatedHmi
{
    SimulatedHmi()
    {
        // Must come before settings objects are created, since Qt applies a changed path only to
        // later ones. User settings then go to the temporary folder instead of the real profile.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.filePath(QStringLiteral("settings")));
        installHmiDesigner();
        const int transferPort = freePort();
        const QString keyFile = folder.filePath(QStringLiteral("private.ini"));
        writePrivateSettings(keyFile, "bench-key-0123456789abcdef", transferPort);
        HmiManagerFrame::setTransferKeyFile(keyFile);
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(folder.filePath(QStringLiteral("Line")));
        PLC_Project *plc = project->addPlc(QStringLiteral("PLC_1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        // The cast gives null if the PLC has no frame of this type; the constructor then returns
        // with running still false.
        frame = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
        executor.toolContext()->setProjectMag(project.get());
        if (!frame)
            return;
        QJsonArray tags;
        for (int i = 0; i < kTags; ++i)
            tags.append(QJsonObject{{"id", QStringLiteral("HMI_T%1").arg(i)}, {"type", "INT"}, {"kind", "internal"}});
        // The content is serialised on its own and passed as a string, so the JSON is nested: the
        // tool arguments hold the tag document as text.
        executor.executeTool(QStringLiteral("Write"), compact(QJsonObject{{"path", "PLC_1/HMI/tags"},
                                                                         {"content", compact(QJsonObject{{"tags", tags}})}}));
        executor.executeTool(QStringLiteral("Write"),
                             compact(QJsonObject{{"path", "PLC_1/HMI/screens/Home"},
                                                 {"content", compact(QJsonObject{{"screenId", "Home"},
                                                                                 {"kind", "page"},
                                                                                 {"width", 800},
                                                                                 {"height", 480},
                                                                                 {"elements", QJsonArray{}}})}}));
        environment = std::make_unique<SimulationEnvironment>(folder.filePath(QStringLiteral("sim")),
                                                              idlePack(folder.filePath(QStringLiteral("idle"))));
        hmiTestContent(frame->store).runtime.runtimeHost = QString();
        // The runtime must get the environment's port before the simulation starts, because the
        // check below asks for the index on that same port.
        hmiTestContent(frame->store).runtime.runtimeHttpPort = environment->httpPort;
        StartedPidCapture capture;
        ModalAnswerer answerer(closeMessageBoxes);
        // A successful start is not enough: running becomes true only once the gateway answers
        // with Home as its startup screen, the page written above.
        running = frame->startLocalSimulation(nullptr)
                  && waitFor([&] {
                         return gatewayJson(environment->httpPort, QStringLiteral("/api/index"))
                                    .value(QStringLiteral("startupScreenId"))
                                == QLatin1String("Home");
                     }, 30000);
        // Read even when running is false, so that a process that started but did not answer in
        // time is still ended by the destructor.
        pid = capture.pid();
    }
    ~SimulatedHmi()
    {
        executor.toolContext()->setProjectMag(nullptr);
        // The check matters because kill with 0 signals the caller's whole process group and with
        // -1 nearly every process it may signal. SIGTERM only asks the process to end, and nothing
        // here waits for it.
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        // The key file path is static and would outlive this object, while the file itself
        // vanishes with the folder.
        HmiManagerFrame::setTransferKeyFile(QString());
    }

    QTemporaryDir folder;
    std::unique_ptr<ProjectMag> project;
    HmiManagerFrame *frame = nullptr;
    std::unique_ptr<SimulationEnvironment> environment;
    ToolExecutor executor;
    bool running = false;
    qint64 pid = 0;
};

void BM_HmiSnapshotOfFiveHundredTags(benchmark::State &state)
{
    SimulatedHmi &hmi = madeInsideTheApplication<SimulatedHmi>();
    if (!hmi.running) {
        state.SkipWithError("palisade did not start");
        return;
    }
    const QString arguments = compact(QJsonObject{{"action", "hmi_snapshot"}, {"hmi_root", "PLC_1/HMI"}});
    QString answer;
    for (auto _ : state) {
        answer = hmi.executor.executeTool(QStringLiteral("Command"), arguments);
        benchmark::DoNotOptimize(answer);
    }
    // The HMI has 500 tags, yet a complete answer is taken to hold 80 values. This 80 is
    // independent of kMonitoredVariables, although the numbers agree.
    if (QJsonDocument::fromJson(answer.toUtf8()).object().value("values").toArray().size() != 80)
        state.SkipWithError(answer.left(200).toUtf8().constData());
}
BENCHMARK(BM_HmiSnapshotOfFiveHundredTags)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvantisBench"));
    QCoreApplication::setApplicationName(QStringLiteral("agentdiagnosis"));
    return runQtBenchmarks(argc, argv);
}
