// The simulation road from "Start simulation" to a value read back from the
// running program, on the real QuorvantisSIM, with the frames the IDE sends
// recorded on the way.
#include <app/BuildDockWidget.h>
#include <app/buildMainwnd.h>
#include "OnlineTestSupport.h"
#include "ProjectFixture.h"

#include <ladder/UserFunc_VarEdit.h>
#include <ladder/ldeditsForm.h>
#include <online/debug/tests/LadderNetworks.h>
#include <st/forms/StEditor.h>

#include <app/BulidOutMessage.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <plcmodel/BuildMessage.h>
#include <frames/Framebase.h>
#include <frames/ProgramEditorFrame.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/SimProcessManager.h>
#include <online/link/tests/ControlTestServer.h>
#include <online/link/tests/LinkTestPeer.h>
#include <online/link/tests/RecordingProxy.h>
#include <online/transfer/OnlineDialogs.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>
#include <project/ProjectTree.h>

#include <foundation/link/LinkProtocol.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSystemTrayIcon>
#include <QHostAddress>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <PrintQt.h>

#include <csignal>
#include <memory>

namespace {

// One step of the road as the device sees it.
QString milestone(const QByteArray &frame)
{
    const int frameClass = quint8(frame.at(1));
    const int command = qFromBigEndian<quint16>(frame.constData() + 2);
    const QByteArray payload = frame.mid(8, frame.size() - 10);
    if (frameClass == Link::ControlClass && command == Link::CmdRunControl)
        return QStringLiteral("run %1").arg(quint8(payload.at(0)));
    if (frameClass == Link::ControlClass && command == Link::CmdMemory)
        return QStringLiteral("memory %1").arg(qFromBigEndian<quint16>(payload.constData()));
    if (frameClass == Link::FileClass && command == Link::FileDownloadPrepare)
        return QStringLiteral("file ") + QString::fromUtf8(payload.mid(72).constData());
    return QString();
}

// A configuration frame whose download answers as it is told: 130 (unchanged)
// or 128 (nothing to send) stops no start, a failure stops it.
class UnchangedConfig : public Framebase
{
public:
    UnchangedConfig(PLC_Project *plc, const QString &name, int answer)
        : Framebase(plc)
        , m_answer(answer)
    {
        setNameAndTitle(name, name);
        setFolderPath(plc->name);
    }
    bool isDownloadable() const override { return true; }
    int downloadToDevice() override { return m_answer; }

private:
    int m_answer;
};

// The real simulator of the test's own manager with the instance of PLC_0; it ends with the test, also when an
// assertion ends it early.
struct SimulatorInstance
{
    SimulatorInstance()
    {
        if (simulator.startAndWait())
            port = simulator.manager.acquireInstancePort("PLC_0", "QV110");
    }
    ~SimulatorInstance() { simulator.manager.shutdown(); }

    TestSimulator simulator{QUORVANTIS_SIM_PROGRAM};
    int port = 0;
};

class PlcSimulation : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        registerLadderEditor();
        registerStEditor();
    }

    // PLC_0 in a main window, its Main moving 42 to D0, started on the simulator, with what the message window
    // tells that begins with the prefix.
    struct TellingPlc
    {
        PLC_Project *plc = nullptr;
        std::unique_ptr<StandInMainWindow> window;
        std::shared_ptr<QStringList> told = std::make_shared<QStringList>();
        QString notStarted;  // why, where it did not start
    };
    TellingPlc startTellingPlc0(const QString &prefix)
    {
        TellingPlc started;
        started.plc = addPlc(*project, "PLC_0");
        started.window = std::make_unique<StandInMainWindow>(project.get());
        if (!writeMoveToD0(started.plc)) {
            started.notStarted = QStringLiteral("Main was not written");
            return started;
        }
        QObject::connect(BulidOutMessage::instance(), &BulidOutMessage::sendShowBuildInfo, started.window.get(),
                         [told = started.told, prefix](const QString &, const QString &, const QString &info) {
                             if (info.contains(prefix))
                                 *told << info;
                         });
        ModalAnswerer answerer;
        QString error;
        if (!started.plc->startVirUvuulation(&error))
            started.notStarted = QStringLiteral("not started: ") + answerer.texts.join('\n') + error;
        return started;
    }
};

TEST_F(PlcSimulation, StartSimulationDownloadsRunsAndGoesOnline)
{
    // The real simulator holds the instance; the IDE reaches it through a
    // control port and a data port that record what it says.
    SimulatorInstance simulator;
    ASSERT_GT(simulator.port, 0);
    RecordingProxy dataPort{quint16(simulator.port)};
    ControlTestServer control([&](const QString &line) {
        return line.startsWith("CREATE_INSTANCE:") ? QStringLiteral("OK:%1").arg(dataPort.port()) : QStringLiteral("OK");
    });
    SimProcessManager::instance()->setControlPort(control.port());

    PLC_Project *plc = addPlc(*project, "PLC_0");
    plc->registerFrame(new UnchangedConfig(plc, QStringLiteral("Unchanged"), 130));
    plc->registerFrame(new UnchangedConfig(plc, QStringLiteral("Empty"), 128));
    StandInMainWindow window(project.get());
    // The ladder Main moves 42 to D0 and calls the ST block Scale with a on D0
    // and b on D1; Scale calls an instance of the ST block Twice.
    ASSERT_TRUE(writeMoveToD0(plc));
    ProgramEditorFrame *twice = addBlock(plc->getFBs(), QStringLiteral("Twice"), 1);
    ProgramEditorFrame *scale = addBlock(plc->getFBs(), QStringLiteral("Scale"), 1);
    ASSERT_TRUE(twice && scale);
    ASSERT_TRUE(writeStBlock(twice, QStringLiteral("VAR_INPUT\n    x : INT;\nEND_VAR\nVAR_OUTPUT\n    y : INT;\nEND_VAR"),
                             QStringLiteral("y := x * 2;")));
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(
        scale, plc->mainFrame(), 1, QStringLiteral("inner(x := a);\nb := inner.y + 1;"),
        kFb1Declarations + QStringLiteral("\nVAR\n    inner : Twice;\nEND_VAR")));

    QStringList build;
    BuildMessageCapture capture(&build, nullptr);
    ModalAnswerer answerer;
    QString error;
    ASSERT_TRUE(plc->startVirUvuulation(&error)) << (answerer.texts + build).join("\n").toStdString();
    // The start confirmed the run: the status line says so at once, not "Stop" until the monitor's first answer.
    QString status;
    plc->statusTextAndColor(&status, nullptr);
    EXPECT_EQ(status, "Run");
    EXPECT_EQ(build.join('\n').toStdString(), "Info:Build end step: 75   FB number :2    FC number: 0");
    // Only the progress box showed; no step failed.
    EXPECT_EQ(answerer.texts, QStringList({"Waiting|Waiting for configuration simulation"}));
    EXPECT_EQ(control.lines(), QStringList({"CREATE_INSTANCE:PLC_0:QV110"}));

    QStringList road;
    QByteArray downloadComplete;
    for (const QByteArray &frame : dataPort.frames()) {
        const QString step = milestone(frame);
        if (step.isEmpty())
            continue;
        road << step;
        if (step == "memory 16")
            downloadComplete = frame;
    }
    EXPECT_EQ(road, QStringList({"run 2", "file ProgCfg", "file APP", "memory 16", "run 1"}));
    EXPECT_EQ(downloadComplete.toHex(' '),
              QByteArray("22 01 00 01 00 00 00 12 00 10 ") + QByteArray(16, '\0').toHex(' ') + " ff ba");

    // Online with 200 ms polling: the tree shows the PLC running, and D0 reads what Main computes.
    EXPECT_TRUE(plc->online);
    EXPECT_EQ(plc->simulationLink()->connectionKind(), 3);
    EXPECT_EQ(plc->monitorRefreshInterval, 200);
    auto d0 = std::make_shared<PLC_Var>(plc, QStringLiteral("D0"), PLC_TypeKind::Int);
    d0->setAddress(QStringLiteral("D0"));
    auto d1 = std::make_shared<PLC_Var>(plc, QStringLiteral("D1"), PLC_TypeKind::Int);
    d1->setAddress(QStringLiteral("D1"));
    WatchFrame watch0(plc, d0);
    WatchFrame watch1(plc, d1);
    window.open = {&watch0, &watch1};
    StopRunButton *button = ProjectTree::runStopButton(window.tree, plc->plcTreeItem());
    ASSERT_NE(button, nullptr);
    // D1 = Twice(42) + 1.
    ASSERT_TRUE(waitUntil([&] { return button->isChecked() && wordValue(d0) == 42 && wordValue(d1) == 85; }))
        << "running " << button->isChecked() << ", D0 " << wordValue(d0) << ", D1 " << wordValue(d1);

    // A second start changes nothing and says why.
    EXPECT_TRUE(plc->startVirUvuulation(&error));
    EXPECT_EQ(error, "PLC \"PLC_0\" simulation is already running.");

    plc->onPLCCloseConnest(false);
    EXPECT_FALSE(plc->online);
    // The release is not answered: the control port sees it when it arrives.
    EXPECT_TRUE(waitUntil([&] { return control.lines().last() == QLatin1String("DESTROY_INSTANCE:PLC_0"); }))
        << control.lines().join(",").toStdString();
}

TEST_F(PlcSimulation, StartsThatCannotGoOnlineLeaveNothingBehind)
{
    // A device that takes everything but the program code.
    LinkTestPeer instance;
    instance.setHandler([](const LinkTestPeer::Request &r) -> QList<QByteArray> {
        if (r.frameClass == Link::ControlClass && r.command == Link::CmdRunControl)
            return {LinkTestPeer::status(r, quint8(r.payload.at(0)))};
        if (r.frameClass == Link::FileClass && r.command == Link::FileDownloadPrepare
            && r.payload.mid(72) == QByteArray("APP", 4))
            return {LinkTestPeer::status(r, 131)};
        return {LinkTestPeer::status(r, 0)};
    });
    ControlTestServer control([&](const QString &line) {
        return line.startsWith("CREATE_INSTANCE:") ? QStringLiteral("OK:%1").arg(instance.port()) : QStringLiteral("OK");
    });
    SimProcessManager::instance()->setControlPort(control.port());

    struct Case
    {
        const char *name;
        const char *plcName;
        bool program;
        QStringList expectedTexts;
        QStringList expectedControl;
        int codeWordCapacity = 0; // the PLC's own when 0
        int configurationAnswer = 0; // a configuration "Modbus_Tcp" answering this, when not 0
    };
    const Case cases[] = {
        {"empty program, declined", "Empty", false,
         {"Simulation|The program is empty or has compilation errors! Do you need to continue the simulation?"}, {}},
        {"a program the build refused", "TooLarge", true,
         {"Simulation error|The build failed, so the simulation was not started:\n"
          "Error:The program takes 9 code words; the PLC's code buffer holds 2."},
         {}, 2},
        {"a name that would end the control line", "A\nSHUTDOWN", true,
         {"Simulation fail|Failed to allocate simulation instance"}, {}},
        {"refused program code", "Refused", true,
         {"Waiting|Waiting for configuration simulation", "Waiting|Simulation error:Don't load program code file"},
         {"CREATE_INSTANCE:Refused:QV110", "DESTROY_INSTANCE:Refused"}},
        {"a refused configuration, named with the reason", "Cfg", true,
         {"Waiting|Waiting for configuration simulation",
          "Waiting|Simulation error:Don't load new config file Modbus_Tcp: " + Link::resultText(Link::ResultFileWriteFailed)},
         {"CREATE_INSTANCE:Cfg:QV110", "DESTROY_INSTANCE:Cfg"}, 0, Link::ResultFileWriteFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PLC_Project *plc = addPlc(*project, QString::fromUtf8(c.plcName));
        if (c.program) {
            ASSERT_TRUE(writeMoveToD0(plc));
        }
        if (c.codeWordCapacity > 0)
            plc->codeWordCapacity = c.codeWordCapacity;
        if (c.configurationAnswer != 0)
            plc->registerFrame(new UnchangedConfig(plc, QStringLiteral("Modbus_Tcp"), c.configurationAnswer));
        ModalAnswerer answerer([](QWidget *modal) {
            if (auto *box = qobject_cast<ModernMessageBox *>(modal))
                clickBoxButton(box, QMessageBox::No, QStringLiteral("Close"));
        });
        QString error;
        EXPECT_FALSE(plc->startVirUvuulation(&error));
        EXPECT_EQ(answerer.texts, c.expectedTexts) << answerer.texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(plc->online);
        EXPECT_EQ(plc->activeLink, nullptr);
        EXPECT_TRUE(waitUntil([&] { return control.lines().size() >= c.expectedControl.size(); }));
        EXPECT_EQ(control.lines().mid(control.lines().size() - c.expectedControl.size()), c.expectedControl);
        if (c.expectedControl.isEmpty()) {
            EXPECT_TRUE(control.lines().isEmpty());
        }
        project->removePlc(plc);
    }
}

// A start of the simulation from the PLC node's menu whose stop before the
// downloads or run after them does not go through says so and leaves nothing behind.
TEST_F(PlcSimulation, ARunControlThatFailsEndsTheStart)
{
    struct Case
    {
        const char *name;
        int stopAnswer;
        int runAnswer;
        QList<int> expectedRuns;  // the states run control sent, attempts included
    };
    const Case cases[] = {
        {"stop never confirmed", 0x7f, kEchoState, {2, 2, 2, 2}},
        {"stop refused", Link::ResultControlDenied, kEchoState, {2}},
        {"run never confirmed", kEchoState, 0x7f, {2, 1, 1, 1, 1}},
        {"run refused", kEchoState, Link::ResultControlDenied, {2, 1}},
    };
    const QString failed = QStringLiteral("Waiting|Simulation error: run/stop control failed, please retry");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LinkTestPeer instance;
        instance.setHandler([c](const LinkTestPeer::Request &r) -> QList<QByteArray> {
            if (r.frameClass == Link::ControlClass && r.command == Link::CmdRunControl)
                return {runControlReply(r, c.stopAnswer, c.runAnswer)};
            return {LinkTestPeer::status(r, 0)};
        });
        ControlTestServer control([&](const QString &line) {
            return line.startsWith("CREATE_INSTANCE:") ? QStringLiteral("OK:%1").arg(instance.port())
                                                       : QStringLiteral("OK");
        });
        SimProcessManager::instance()->setControlPort(control.port());
        PLC_Project *plc = addPlc(*project, QStringLiteral("Sim%1").arg(int(&c - cases)));
        ASSERT_TRUE(writeMoveToD0(plc));
        ModalAnswerer answerer([](QWidget *modal) {
            if (auto *box = qobject_cast<ModernMessageBox *>(modal))
                clickBoxButton(box, QMessageBox::No, QStringLiteral("Close"));
            else
                modal->close();  // the control password prompt
        });
        ASSERT_TRUE(triggerPlcMenuEntry(plc, QStringLiteral("Start simulation")));
        EXPECT_EQ(answerer.texts, QStringList({"Waiting|Waiting for configuration simulation", failed}));
        QList<int> runs;
        for (const LinkTestPeer::Request &r : instance.requests()) {
            if (r.frameClass == Link::ControlClass && r.command == Link::CmdRunControl)
                runs << quint8(r.payload.at(0));
        }
        EXPECT_EQ(runs, c.expectedRuns);
        EXPECT_FALSE(plc->online);
        EXPECT_EQ(plc->activeLink, nullptr);
        EXPECT_TRUE(waitUntil([&] { return control.lines().size() >= 2; }));
        EXPECT_EQ(control.lines().last(), QStringLiteral("DESTROY_INSTANCE:%1").arg(plc->name));
        project->removePlc(plc);
    }
}

// On a desktop without a system tray (offscreen has none) the IDE says so once
// in the message window and no box waits for an answer, however often the
// simulation starts; the simulator it starts speaks the IDE's language.
TEST_F(PlcSimulation, ADesktopWithoutATrayIsToldOnceInTheMessageWindowAndTheSimulatorGetsTheLanguage)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    IdeSimulator sim;
    const QString log = sim.simulator.temp.filePath(QStringLiteral("simulator.log"));
    ASSERT_TRUE(sim.simulator.keepLog(log));
    SimProcessManager::instance()->setSimulatorLanguage(QStringLiteral("en"));
    struct LanguageReset
    {
        ~LanguageReset() { SimProcessManager::instance()->setSimulatorLanguage(QString()); }
    } reset;
    PLC_Project *plc = addPlc(*project, "PLC_0");
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc));
    QStringList notes;
    QObject::connect(BulidOutMessage::instance(), &BulidOutMessage::sendShowBuildInfo, &window,
                     [&notes](const QString &plcName, const QString &, const QString &info) {
                         if (info.contains(QLatin1String("no system tray")))
                             notes << plcName + QLatin1Char('|') + info;
                     });
    for (int start = 0; start < 2; ++start) {
        ModalAnswerer answerer;
        QString error;
        ASSERT_TRUE(plc->startVirUvuulation(&error)) << start << " " << error.toStdString();
        EXPECT_EQ(answerer.texts, QStringList({"Waiting|Waiting for configuration simulation"})) << start;
        plc->onPLCCloseConnest(false);
    }
    EXPECT_EQ(notes, QStringList({"PLC_0|This desktop has no system tray: the simulator runs in its own window, and "
                                  "closing that window ends the simulation."}));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray lines = file.readAll();
    EXPECT_TRUE(lines.contains("Texts in en")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("No system tray available")) << lines.toStdString();
}

// "Start simulation" from the PLC node's menu: a timer of the window runs while the instance the simulator
// gave is given its time, before the progress box shows, and the start then runs the built program.
TEST_F(PlcSimulation, TheWindowsTimersRunWhileTheInstanceIsGivenItsTimeAndTheStartRunsTheProgram)
{
    IdeSimulator sim;
    PLC_Project *plc = addPlc(*project, "PLC_0");
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc));
    plc->simulationPort = 0;
    bool progressShown = false;
    bool tickedBeforeTheProgress = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->windowTitle() == QLatin1String("Waiting"))
                progressShown = true;
        }
        if (plc->simulationPort > 0 && !progressShown)
            tickedBeforeTheProgress = true;
    });
    ticker.start(5);
    ModalAnswerer answerer;
    ASSERT_TRUE(triggerPlcMenuEntry(plc, QStringLiteral("Start simulation")));
    ticker.stop();
    EXPECT_EQ(answerer.texts, QStringList({"Waiting|Waiting for configuration simulation"}));
    EXPECT_TRUE(tickedBeforeTheProgress) << "the window's timers ran while the instance was given its time";
    ASSERT_TRUE(plc->online);
    auto d0 = std::make_shared<PLC_Var>(plc, QStringLiteral("D0"), PLC_TypeKind::Int);
    d0->setAddress(QStringLiteral("D0"));
    WatchFrame watch(plc, d0);
    window.open = {&watch};
    EXPECT_TRUE(waitUntil([&] { return wordValue(d0) == 42; })) << "D0 " << wordValue(d0);
    plc->onPLCCloseConnest(false);
}

// "Start simulation" from the PLC node's menu, a program counting its scans in D300: from the start on, while
// the window's timer ticks and the monitor's first readings come in, the status line and the node's Run/Stop
// button say Run, never Stop.
TEST_F(PlcSimulation, TheStatusSaysRunFromTheStartOnWhileTheProgramRuns)
{
    IdeSimulator sim;
    PLC_Project *plc = addPlc(*project, "PLC_0");
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeAlwaysOnBox(plc, QStringLiteral("INC"), {QStringLiteral("D300")}));
    const PLC_VAR_PTR scans = reader(plc, "D300", PLC_TypeKind::Int);
    WatchFrame watch(plc, scans);
    window.open = {&watch};
    ModalAnswerer answerer;
    ASSERT_TRUE(triggerPlcMenuEntry(plc, QStringLiteral("Start simulation")));
    ASSERT_TRUE(plc->online) << answerer.texts.join('\n').toStdString();
    StopRunButton *button = ProjectTree::runStopButton(window.tree, plc->plcTreeItem());
    ASSERT_TRUE(button);
    QStringList otherThanRun;
    EXPECT_TRUE(waitUntil([&] {
        QString status;
        plc->statusTextAndColor(&status, nullptr);
        if (status != QLatin1String("Run") || !button->isChecked())
            otherThanRun << QStringLiteral("%1, button %2, D300 = %3")
                                .arg(status, button->isChecked() ? "Run" : "Stop")
                                .arg(wordValue(scans));
        return wordValue(scans) >= 300;
    })) << "D300 = " << wordValue(scans);
    otherThanRun.removeDuplicates();
    EXPECT_TRUE(otherThanRun.isEmpty()) << otherThanRun.mid(0, 5).join('\n').toStdString();
    plc->onPLCCloseConnest(false);
}

// "Start simulation" of a project made in the IDE and never saved saves it once, from whatever folder the IDE
// was started in: the project's folder gets the project's own files and none of the working folder's, the
// program runs, and the window's timer ticks while the start runs.
TEST_F(PlcSimulation, TheFirstStartOfANewProjectSavesOnlyTheProjectFromAnyWorkingFolder)
{
    IdeSimulator sim;
    QTemporaryDir working;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(working.isValid() && elsewhere.isValid());
    // A file of the working folder whose path is also an absolute one: it was read from there.
    const QString mirrored = QDir::cleanPath(elsewhere.filePath(QStringLiteral("notes.txt"))).mid(1);
    for (const QString &path : {working.filePath(mirrored), QLatin1Char('/') + mirrored}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("not the project's") > 0);
    }
    const QString kept = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    PLC_Project *plc = addPlc(*project, "PLC_0");
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    ModalAnswerer answerer;
    const bool triggered = triggerPlcMenuEntry(plc, QStringLiteral("Start simulation"));
    QDir::setCurrent(kept);
    ticker.stop();
    ASSERT_TRUE(triggered);
    EXPECT_TRUE(plc->online) << answerer.texts.join('\n').toStdString();
    EXPECT_EQ(answerer.texts, QStringList({"Waiting|Waiting for configuration simulation"}));
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("PRJ/Project.xml"))));
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(mirrored))) << "a file of another folder went into the project";
    auto d0 = std::make_shared<PLC_Var>(plc, QStringLiteral("D0"), PLC_TypeKind::Int);
    d0->setAddress(QStringLiteral("D0"));
    WatchFrame watch(plc, d0);
    window.open = {&watch};
    EXPECT_TRUE(waitUntil([&] { return wordValue(d0) == 42; })) << "D0 " << wordValue(d0);
    plc->onPLCCloseConnest(false);
}

} // namespace

// Downloads through the PLC's download dialog with "Stop PLC" left unchecked,
// while the simulated PLC runs: new declarations come with the code built for
// them at one scan boundary and the PLC runs on; the variables whose instance,
// block, name and type are unchanged keep their values (a counter, a RETAIN
// one and the counter of another block's instance), the others start from
// their initial values and the dialog names them; a download of code alone, or
// one that only swaps two declarations of one size, keeps every value where it is.
TEST_F(PlcSimulation, ADownloadWhileRunningBringsItsVariablesWithItsCode)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    PLC_Project *plc = addPlc(*project, "PLC_0");
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc, 40));
    ProgramEditorFrame *inner = addBlock(plc->getFBs(), QStringLiteral("Ticks"), 1);
    ProgramEditorFrame *block = addBlock(plc->getFBs(), QStringLiteral("Versions"), 1);
    ASSERT_TRUE(inner && block);
    ASSERT_TRUE(writeStBlock(inner, QStringLiteral("VAR_OUTPUT\n    n : INT;\nEND_VAR"), QStringLiteral("n := n + 1;")));
    const QString counting = QStringLiteral("cnt := cnt + 1;\nkept := kept + 1;\nticks();\n"
                                            "D10 := cnt;\nD11 := kept;\nD12 := ticks.n;\n");
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(
        block, plc->mainFrame(), 1, counting + QStringLiteral("b := ver;"),
        kFb1Declarations + QStringLiteral("\nVAR\n    cnt : INT;\n    ver : INT := 1;\n    wide : INT := 5;\n"
                                          "    sign : INT := -1;\n    ticks : Ticks;\n    hist : ARRAY[0..1] OF INT;\n"
                                          "END_VAR\nVAR RETAIN\n    kept : INT;\nEND_VAR")));
    {
        ModalAnswerer answerer;
        QString error;
        ASSERT_TRUE(plc->startVirUvuulation(&error)) << (answerer.texts.join('\n') + error).toStdString();
    }
    std::map<QString, PLC_VAR_PTR> values;
    std::vector<std::unique_ptr<WatchFrame>> watches;
    for (const char *name : {"D1", "D10", "D11", "D12", "D13", "D14", "D15", "SD67"}) {
        values[QLatin1String(name)] = reader(plc, name, PLC_TypeKind::Int);
        watches.push_back(std::make_unique<WatchFrame>(plc, values[QLatin1String(name)]));
        window.open.append(watches.back().get());
    }
    auto value = [&](const char *name) { return wordOf(values[QLatin1String(name)]); };
    ASSERT_TRUE(waitUntil([&] { return value("D1") == 1 && value("D10") >= 50; })) << "D1 " << value("D1");

    delete plc->link;
    plc->link = new PLCEthConnect(QStringLiteral("127.0.0.1"), plc->simulationPort);
    installOnlineDialogs();
    struct Uninstall
    {
        ~Uninstall() { uninstallOnlineDialogs(); }
    } uninstall;
    const auto downloadRunning = [&](const QString &declarations, const QString &body) {
        EXPECT_TRUE(writeStBlock(block, kFb1Declarations + declarations, body));
        EXPECT_EQ(plc->convert(), QString());
        DownloadDriver download;
        download.uncheck(QStringLiteral("Stop PLC"));
        plc->onPLCDown(false);
        EXPECT_EQ(download.dialogs, 1);
        EXPECT_FALSE(download.timedOut) << download.report();
        EXPECT_EQ(download.status(plc->name, QStringLiteral("Program")).toStdString(), "OK") << download.report();
        return download.boxes.filter(QStringLiteral("Download while running|"));
    };

    // extra is new, wide is a DINT now, sign a UINT of the same width, ver a new initial value and
    // cnt moved behind it: the counters run on from where they were, ver keeps 1, extra, wide and
    // sign start from 30, 7 and 9 (sign not from the bits of its INT -1), and the array, whose
    // layout the PLC is not told, starts again too.
    const int counted = value("D10"), keptCounted = value("D11"), ticked = value("D12");
    const auto changed = downloadRunning(
        QStringLiteral("\nVAR\n    extra : INT := 30;\n    ver : INT := 2;\n    cnt : INT;\n    wide : DINT := 7;\n"
                       "    sign : UINT := 9;\n    ticks : Ticks;\n    hist : ARRAY[0..1] OF INT;\nEND_VAR\nVAR RETAIN\n"
                       "    kept : INT;\nEND_VAR"),
        counting + QStringLiteral("D13 := extra;\nD14 := DINT_TO_INT(wide);\nD15 := UINT_TO_INT(sign);\n"
                                  "b := ver + extra + a;"));
    // The watches are read in turns: each value is waited for, not only the first that shows the new code.
    EXPECT_TRUE(waitUntil([&] {
        return value("D1") == 71 && value("D13") == 30 && value("D14") == 7 && value("D15") == 9
               && value("D10") > counted && value("D11") > keptCounted && value("D12") > ticked;
    })) << "D1 " << value("D1") << ", D13 " << value("D13") << ", D14 " << value("D14") << ", D15 " << value("D15")
        << ", SD67 " << value("SD67");
    EXPECT_GT(value("D10"), counted);
    EXPECT_GT(value("D11"), keptCounted);
    EXPECT_GT(value("D12"), ticked);
    EXPECT_EQ(value("SD67"), 0);
    EXPECT_EQ(changed.join('\n').toStdString(),
              "Download while running|PLC_0 runs on with the values of its variables. These start again from their "
              "initial values:\nfb1.extra\nfb1.hist\nfb1.sign\nfb1.wide");
    int state = -1;
    EXPECT_EQ(PLC_Project::readRunState(state, plc->link), 0);
    EXPECT_EQ(state, 1);
    // What the IDE compares is what the PLC runs.
    bool programInSync = false, hardwareInSync = false;
    plc->activeLink = plc->link;
    EXPECT_EQ(plc->checkProjectSync(programInSync, hardwareInSync), 0);
    plc->activeLink = plc->simulationLink();
    EXPECT_TRUE(programInSync);

    // The same declarations with other code: cnt has counted the scans since the start.
    const QString declared = QStringLiteral("\nVAR\n    extra : INT := 30;\n    ver : INT := 2;\n    cnt : INT;\n"
                                            "    wide : DINT := 7;\n    sign : UINT := 9;\n    ticks : Ticks;\n"
                                            "    hist : ARRAY[0..1] OF INT;\nEND_VAR\nVAR RETAIN\n    kept : INT;\nEND_VAR");
    const int before = value("D10");
    const auto codeOnly = downloadRunning(declared, counting + QStringLiteral("b := extra + 1;"));
    EXPECT_TRUE(waitUntil([&] { return value("D1") == 31 && value("D10") > before; }))
        << "D1 " << value("D1") << ", SD67 " << value("SD67");
    EXPECT_GT(value("D10"), before);
    EXPECT_TRUE(codeOnly.isEmpty()) << codeOnly.join('\n').toStdString();

    // Only ver and extra swapped, a configuration of the same size: the new code reads extra where
    // the new layout holds it.
    downloadRunning(QStringLiteral("\nVAR\n    ver : INT := 2;\n    extra : INT := 30;\n    cnt : INT;\n"
                                   "    wide : DINT := 7;\n    sign : UINT := 9;\n    ticks : Ticks;\n"
                                   "    hist : ARRAY[0..1] OF INT;\nEND_VAR\nVAR RETAIN\n    kept : INT;\nEND_VAR"),
                    counting + QStringLiteral("b := extra + 2;"));
    EXPECT_TRUE(waitUntil([&] { return value("D1") == 32; })) << "D1 " << value("D1") << ", SD67 " << value("SD67");
    EXPECT_EQ(PLC_Project::readRunState(state, plc->link), 0);
    EXPECT_EQ(state, 1);

    // A configuration that does not load while running leaves no code running without its
    // variables: the PLC stops.
    EXPECT_EQ(plc->link->downloadFile(QStringLiteral("ProgCfg"), QByteArray("<ProgCfg><FB"), true, false,
                                      QByteArray(16, '\0')),
              0);
    EXPECT_EQ(plc->notifyDownloadComplete(plc->link), 0);
    EXPECT_TRUE(waitUntil([&] { return PLC_Project::readRunState(state, plc->link) == 0 && state == 2; }))
        << "run state " << state;
    window.open.clear();
    plc->onPLCCloseConnest(false);
}

// Timers against real time while every scan takes more than 20 ms (a loop of 400,000 passes): the
// ladder timer T0 of 3 s (a 100 ms base) and an ST TON of 3 s called twice a scan come on after
// 3 s of real time, measured from the first scan the IDE sees.
TEST_F(PlcSimulation, TimersRunInRealTimeWhateverTheScansLengthAndCalls)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    PLC_Project *plc = addPlc(*project, "PLC_0");
    StandInMainWindow window(project.get());
    ProgramEditorFrame *block = addBlock(plc->getFBs(), QStringLiteral("Slow"), 1);
    ASSERT_TRUE(block);
    ASSERT_TRUE(rung(ladderOf(plc->mainFrame()), 0,
                     {cell<LdCell>({"SM0"}, nullptr, 0), cell<CoilCell>({"T0", "K30"}, "OUT", 1)}));
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(
        block, plc->mainFrame(), 1,
        QStringLiteral("FOR k := 1 TO 400000 DO\n    n := n + 1;\nEND_FOR;\nD22 := 1;\nt1(IN := TRUE, PT := T#3s);\n"
                       "t1(IN := TRUE, PT := T#3s, Q => q);\nIF q THEN D20 := 1; END_IF;\nb := a;"),
        kFb1Declarations + QStringLiteral("\nVAR\n    t1 : TON;\n    q : BOOL;\n    k : DINT;\n    n : DINT;\nEND_VAR")));
    ASSERT_TRUE(rung(ladderOf(plc->mainFrame()), 2,
                     {cell<LdCell>({"T0"}, nullptr, 0), cell<InstructionCell>({"K1", "D21"}, "MOV", 1, 3)}));
    {
        ModalAnswerer answerer;
        QString error;
        ASSERT_TRUE(plc->startVirUvuulation(&error)) << (answerer.texts.join('\n') + error).toStdString();
    }
    const PLC_VAR_PTR started = reader(plc, "D22", PLC_TypeKind::Int);
    const PLC_VAR_PTR fbTimer = reader(plc, "D20", PLC_TypeKind::Int);
    const PLC_VAR_PTR ladderTimer = reader(plc, "D21", PLC_TypeKind::Int);
    const PLC_VAR_PTR scanTime = reader(plc, "SD10", PLC_TypeKind::Int);
    WatchFrame watchStarted(plc, started), watchFb(plc, fbTimer), watchLadder(plc, ladderTimer), watchScan(plc, scanTime);
    window.open = {&watchStarted, &watchFb, &watchLadder, &watchScan};
    ASSERT_TRUE(waitUntil([&] { return wordOf(started) == 1; }));
    QElapsedTimer clock;
    clock.start();
    qint64 fbOn = -1, ladderOn = -1;
    EXPECT_TRUE(waitUntil([&] {
        if (fbOn < 0 && wordOf(fbTimer) == 1)
            fbOn = clock.elapsed();
        if (ladderOn < 0 && wordOf(ladderTimer) == 1)
            ladderOn = clock.elapsed();
        return fbOn >= 0 && ladderOn >= 0;
    }, 30000));
    // The IDE sees the first scan and each timer up to a few of its polls late.
    EXPECT_GT(wordOf(scanTime), 20) << "the scans are to take longer than 20 ms";
    EXPECT_GE(fbOn, 2500);
    EXPECT_LE(fbOn, 4500);
    EXPECT_GE(ladderOn, 2500);
    EXPECT_LE(ladderOn, 4500);
    window.open.clear();
    plc->onPLCCloseConnest(false);
}

// The first start on a loaded machine: the simulator answers with the instance's port before the port takes
// connections. The start waits for it and runs; a port that never comes is named in the start's box.
TEST_F(PlcSimulation, TheStartWaitsForAnInstanceLateToListenAndNamesAPortThatNeverComes)
{
    SimulatorInstance simulator;
    ASSERT_GT(simulator.port, 0);
    const int instancePort = simulator.port;
    struct WaitReset
    {
        ~WaitReset() { PLC_Project::instanceConnectWaitMs = 20000; }
    } reset;

    {
        RecordingProxy late{quint16(instancePort), 3000};
        ControlTestServer control([&](const QString &line) {
            return line.startsWith("CREATE_INSTANCE:") ? QStringLiteral("OK:%1").arg(late.port()) : QStringLiteral("OK");
        });
        SimProcessManager::instance()->setControlPort(control.port());
        PLC_Project *plc = addPlc(*project, "PLC_0");
        StandInMainWindow window(project.get());
        ASSERT_TRUE(writeMoveToD0(plc));
        ModalAnswerer answerer;
        QString error;
        ASSERT_TRUE(plc->startVirUvuulation(&error)) << (answerer.texts.join('\n') + error).toStdString();
        EXPECT_EQ(answerer.texts, QStringList({"Waiting|Waiting for configuration simulation"}));
        QStringList road;
        for (const QByteArray &frame : late.frames())
            if (const QString step = milestone(frame); !step.isEmpty())
                road << step;
        EXPECT_EQ(road, QStringList({"run 2", "file ProgCfg", "file APP", "memory 16", "run 1"}));
        EXPECT_TRUE(plc->online);
        plc->onPLCCloseConnest(false);
        project->removePlc(plc);
    }

    PLC_Project::instanceConnectWaitMs = 1500;
    RecordingProxy never{quint16(instancePort), 600000};
    ControlTestServer control([&](const QString &line) {
        return line.startsWith("CREATE_INSTANCE:") ? QStringLiteral("OK:%1").arg(never.port()) : QStringLiteral("OK");
    });
    SimProcessManager::instance()->setControlPort(control.port());
    PLC_Project *plc = addPlc(*project, "PLC_1");
    ASSERT_TRUE(writeMoveToD0(plc));
    ModalAnswerer answerer([](QWidget *modal) {
        if (auto *box = qobject_cast<ModernMessageBox *>(modal))
            clickBoxButton(box, QMessageBox::No, QStringLiteral("Close"));
    });
    QString error;
    EXPECT_FALSE(plc->startVirUvuulation(&error));
    EXPECT_EQ(answerer.texts,
              QStringList({"Waiting|Waiting for configuration simulation",
                           QStringLiteral("Waiting|Simulation error:Conneect failed to simulation executable (port %1 "
                                          "took no connection within 1.5 s)")
                               .arg(never.port())}));
    EXPECT_FALSE(plc->online);
    EXPECT_TRUE(waitUntil([&] { return control.lines().contains(QStringLiteral("DESTROY_INSTANCE:PLC_1")); }));
}

// A running simulation that ends by no doing of the user (the simulator's window closed, its PLC destroyed by
// another) is told in the message window with the reason, and the PLC goes offline.
TEST_F(PlcSimulation, ASimulationThatEndsByItselfIsToldWithItsReason)
{
    struct Case
    {
        const char *name;
        QByteArray line;
        QString told;
    };
    const Case cases[] = {
        {"the simulator ended", "SHUTDOWN\n", "Warning: The simulation of PLC \"PLC_0\" ended: the simulator has exited."},
        {"its instance destroyed", "DESTROY_INSTANCE:PLC_0\n",
         "Warning: The simulation of PLC \"PLC_0\" ended: the simulator no longer holds its PLC."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IdeSimulator sim;
        BuildDockWidget buildInfo;
        QObject::connect(BulidOutMessage::instance(), &BulidOutMessage::sendShowBuildInfo, &buildInfo,
                         &BuildDockWidget::showBuildInfo);
        const TellingPlc started = startTellingPlc0(QStringLiteral("The simulation of"));
        ASSERT_EQ(started.notStarted, QString());
        PLC_Project *plc = started.plc;
        const QStringList &told = *started.told;
        QTcpSocket other;
        other.connectToHost(QHostAddress::LocalHost, quint16(SimProcessManager::instance()->controlPort()));
        ASSERT_TRUE(other.waitForConnected(10000));
        other.write(c.line);
        ASSERT_TRUE(other.waitForBytesWritten(10000));
        EXPECT_TRUE(waitUntil([&] { return !plc->online; }, 30000));
        EXPECT_EQ(told, QStringList({c.told}));
        EXPECT_EQ(buildInfo.mainWnd()->warningFilterButton()->text(), "Warning: 1") << "the Build info window counts it";
        QString status;
        plc->statusTextAndColor(&status, nullptr);
        EXPECT_EQ(status, "Offline");
        project->removePlc(plc);
    }
}

// The simulator held (stopped, as a loaded machine or a debugger leaves it) and let go: while its process lives the
// IDE shows the PLC not answering and comes back to the same instance once it answers; one that ends while held ends
// the simulation with its reason.
TEST_F(PlcSimulation, AHeldSimulatorIsWaitedForAndItsPlcAnswersAgainWhenLetGo)
{
    IdeSimulator sim;
    const TellingPlc started = startTellingPlc0(QStringLiteral("The simulat"));
    ASSERT_EQ(started.notStarted, QString());
    PLC_Project *plc = started.plc;
    StandInMainWindow &window = *started.window;
    QStringList &told = *started.told;
    const int port = plc->simulationPort;
    auto d0 = std::make_shared<PLC_Var>(plc, QStringLiteral("D0"), PLC_TypeKind::Int);
    d0->setAddress(QStringLiteral("D0"));
    WatchFrame watch(plc, d0);
    window.open = {&watch};
    const auto status = [plc] {
        QString text;
        plc->statusTextAndColor(&text, nullptr);
        return text;
    };
    // A fresh answer of the PLC: the value its program moves, read anew.
    const auto answersAgain = [&] {
        d0->setValueBytes(QByteArray(2, '\0'));
        return waitUntil([&] { return plc->online && wordValue(d0) == 42 && status() == "Run"; }, 30000);
    };
    ASSERT_TRUE(answersAgain()) << status().toStdString();
    const ProcessIdentity simulator = simulatorOfTheIde();
    ASSERT_TRUE(simulator.isKnown());

    const QStringList waitedFor{"Warning: The simulated PLC \"PLC_0\" is not answering; the IDE waits for it while its "
                                "simulator holds it.",
                                "Info: The simulated PLC \"PLC_0\" answers again."};
    for (const int seconds : {1, 2, 4}) {
        SCOPED_TRACE(seconds);
        told.clear();
        ASSERT_EQ(::kill(pid_t(simulator.pid), SIGSTOP), 0);
        QStringList shown;
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < seconds * 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (!shown.contains(status()))
                shown << status();
        }
        ASSERT_EQ(::kill(pid_t(simulator.pid), SIGCONT), 0);
        EXPECT_TRUE(answersAgain()) << status().toStdString();
        EXPECT_EQ(plc->simulationPort, port);
        EXPECT_FALSE(shown.contains("Offline")) << shown.join(", ").toStdString();
        // A second's silence may end before the monitor counts it as one.
        if (seconds > 1 || !told.isEmpty()) {
            EXPECT_EQ(told, waitedFor);
            EXPECT_TRUE(shown.contains("Not answering")) << shown.join(", ").toStdString();
        }
    }

    told.clear();
    ASSERT_EQ(::kill(pid_t(simulator.pid), SIGSTOP), 0);
    EXPECT_TRUE(waitUntil([&] { return status() == "Not answering"; }, 30000)) << status().toStdString();
    ASSERT_EQ(::kill(pid_t(simulator.pid), SIGKILL), 0);
    EXPECT_TRUE(waitUntil([&] { return !plc->online; }, 30000));
    EXPECT_EQ(told, QStringList({waitedFor.front(), "Warning: The simulation of PLC \"PLC_0\" ended: the simulator has exited."}));
    EXPECT_EQ(status(), "Offline");
    project->removePlc(plc);
}

// A block's pointer inputs in a ladder call box, bound as the user types them into the pins with Return: a
// register passes its address, and so does ADR(register); the block reads and writes through them on the
// simulator. A name that is no name is never declared.
TEST_F(PlcSimulation, APointerPinOfALadderCallBoxPassesItsOperandsAddress)
{
    IdeSimulator sim;
    PLC_Project *plc = addPlc(*project, "PLC_0");
    StandInMainWindow window(project.get());
    ASSERT_TRUE(rung(ladderOf(plc->mainFrame()), 0,
                     {cell<LdCell>({"SM0"}, nullptr, 0), cell<InstructionCell>({"K21", "D100"}, "MOV", 1, 3)}));
    ProgramEditorFrame *scale = addBlock(plc->getFBs(), QStringLiteral("Scale"), 1);
    ASSERT_NE(scale, nullptr);
    ASSERT_TRUE(writeStBlock(scale,
                             QStringLiteral("VAR_INPUT\n    PRAW : POINTER TO INT;\n    POUT : POINTER TO INT;\nEND_VAR\n"
                                            "VAR_OUTPUT\n    ENG : INT;\nEND_VAR"),
                             QStringLiteral("ENG := PRAW^ * 2 + 1;\nPOUT^ := 77;")));
    auto *contact = new LdCell(0, 0);
    contact->setOperands({QStringLiteral("SM0")});
    auto *placed = new CallBoxCell(0, 1, 0, 3, 3);
    placed->userFunInfo->funpath = scale->fullPath(true);
    placed->userFunInfo->instname = QStringLiteral("s1");
    placed->rebuildPorts(scale->variables());
    ASSERT_TRUE(rung(ladderOf(plc->mainFrame()), 1, {contact, placed}));
    LDScene *scene = ladderOf(plc->mainFrame())->networkList().at(1)->ldScene();
    const auto boxNow = [&] { return dynamic_cast<CallBoxCell *>(scene->elementAt(1, 0)); };
    const auto drawn = [&](CallBoxCell *box) { return dynamic_cast<UserFunc_Element *>(scene->drawingOf(box)); };
    ASSERT_TRUE(boxNow() && drawn(boxNow()));
    (void)painted(scene);
    {
        ModalAnswerer answerer;
        CallBoxCell *box = boxNow();
        drawn(box)->openPinEditor(drawn(box)->operandRectOf(box->allPortItems().at(0)), box->allPortItems().at(0));
        // Each Return commits its pin and opens the next one's editor on the box that replaced it.
        for (const char *typed : {"d100", "ADR(D200)", "D1"}) {
            SCOPED_TRACE(typed);
            UserFunc_VarEdit *editor = drawn(boxNow())->pinEditor();
            ASSERT_NE(editor, nullptr);
            editor->lineEdit()->setText(QString::fromLatin1(typed));
            QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
            (void)painted(scene);
        }
        EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('\n').toStdString();
    }
    EXPECT_EQ(boxNow()->inputArgs(), QStringList({"D100", "ADR(D200)"}));
    EXPECT_EQ(boxNow()->outputPins.at(0)->Refvar, QStringLiteral("D1"));

    QStringList build;
    {
        BuildMessageCapture capture(&build, nullptr);
        ModalAnswerer answerer;
        QString error;
        ASSERT_TRUE(plc->startVirUvuulation(&error)) << (answerer.texts + build).join('\n').toStdString();
    }
    std::map<QString, PLC_VAR_PTR> values;
    std::vector<std::unique_ptr<WatchFrame>> watches;
    for (const char *name : {"D1", "D100", "D200", "SD67"}) {
        values[QLatin1String(name)] = reader(plc, name, PLC_TypeKind::Int);
        watches.push_back(std::make_unique<WatchFrame>(plc, values[QLatin1String(name)]));
        window.open.append(watches.back().get());
    }
    auto value = [&](const char *name) { return wordOf(values[QLatin1String(name)]); };
    EXPECT_TRUE(waitUntil([&] { return value("D1") == 43 && value("D200") == 77; }))
        << "D1 " << value("D1") << ", D100 " << value("D100") << ", D200 " << value("D200") << ", SD67 "
        << value("SD67");
    EXPECT_EQ(value("D100"), 21);
    EXPECT_EQ(value("SD67"), 0);
    plc->onPLCCloseConnest(false);
}

// A block refused for a keyword name and called from the ladder Main, mended in its panel: the build names the
// ladder editor's remedy, with no instruction meant for the assistant's tools, and the box's "Update from
// Definition" gives it the block's interface, after which the program runs.
TEST_F(PlcSimulation, ABoxPlacedWhileItsBlockWasRefusedIsToldItsRemedyAndRunsOnceUpdated)
{
    IdeSimulator sim;
    PLC_Project *plc = addPlc(*project, "PLC_0");
    StandInMainWindow window(project.get());
    ProgramEditorFrame *top = addBlock(plc->getFBs(), QStringLiteral("Top"), 1);
    ASSERT_NE(top, nullptr);
    EXPECT_FALSE(typeStBlock(top, QStringLiteral("VAR_INPUT\n    ON : INT;\nEND_VAR\nVAR_OUTPUT\n    Q : INT;\nEND_VAR"),
                             QStringLiteral("Q := ON * 2;")));
    ASSERT_NE(callFromMain(top, plc->mainFrame(), 0), nullptr);
    ASSERT_TRUE(rung(ladderOf(plc->mainFrame()), 1,
                     {cell<LdCell>({"SM0"}, nullptr, 0), cell<InstructionCell>({"K21", "D0"}, "MOV", 1, 3)}));
    ASSERT_TRUE(writeStBlock(top, QStringLiteral("VAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    Q : INT;\nEND_VAR"),
                             QStringLiteral("Q := a * 2;")));

    const QString told = QStringLiteral("FB 'Top': definition was modified; call site is out of sync: choose "
                                        "\"Update from Definition\" in the box's context menu");
    {
        QStringList build;
        BuildMessageCapture capture(&build, nullptr);
        ModalAnswerer answerer;
        QString error;
        EXPECT_FALSE(plc->startVirUvuulation(&error));
        const QString shown = (build + answerer.texts).join('\n');
        EXPECT_TRUE(build.join('\n').contains(told)) << shown.toStdString();
        EXPECT_TRUE(error.contains(told)) << error.toStdString();
        for (const char *forTheAssistant : {"LookupBlockPins", "logic_st", "LD JSON", "ReadLints"})
            EXPECT_FALSE(shown.contains(QLatin1String(forTheAssistant))) << shown.toStdString();
    }

    LDScene *scene = ladderOf(plc->mainFrame())->networkList().at(0)->ldScene();
    const auto boxNow = [&] { return dynamic_cast<CallBoxCell *>(scene->elementAt(1, 0)); };
    ASSERT_NE(boxNow(), nullptr);
    (void)painted(scene);
    ElementItem *drawing = scene->drawingOf(boxNow());
    ASSERT_NE(drawing, nullptr);
    drawing->setSelected(true);
    QMenu menu;
    scene->fillContextMenu(&menu, drawing->sceneBoundingRect().center());
    QAction *update = nullptr;
    for (QAction *action : menu.actions())
        if (action->text() == QLatin1String("Update from Definition"))
            update = action;
    ASSERT_NE(update, nullptr);
    update->trigger();
    ASSERT_NE(boxNow(), nullptr);
    EXPECT_EQ(boxNow()->inputPins.size(), 1u);
    (void)painted(scene);
    auto *drawn = dynamic_cast<UserFunc_Element *>(scene->drawingOf(boxNow()));
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(drawn->commitPinText(boxNow()->inputPins.at(0), QStringLiteral("D0")));
    (void)painted(scene);
    drawn = dynamic_cast<UserFunc_Element *>(scene->drawingOf(boxNow()));
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(drawn->commitPinText(boxNow()->outputPins.at(0), QStringLiteral("D1")));

    {
        ModalAnswerer answerer;
        QString error;
        ASSERT_TRUE(plc->startVirUvuulation(&error)) << (answerer.texts.join('\n') + error).toStdString();
    }
    const PLC_VAR_PTR d1 = reader(plc, "D1", PLC_TypeKind::Int);
    WatchFrame watch(plc, d1);
    window.open = {&watch};
    EXPECT_TRUE(waitUntil([&] { return wordOf(d1) == 42; })) << "D1 " << wordOf(d1);
    plc->onPLCCloseConnest(false);
}
