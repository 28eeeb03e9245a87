// The runtime actions of a card on a PLC of a real project: the action word is
// read without regard to case and blanks, a simulation starts and stops on the
// real QuorvantisSIM, and an online connection is closed by the stop.
#include <agent/chat/ChartCardActions.h>
#include <main/tests/IdeFixture.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/tests/ModalAnswerer.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/tests/OnlineTestSupport.h>

#include <PrintQt.h>
#include <MissingPeer.h>

using namespace ChartCardActions;

class ChatRuntimeActions : public IdeFixture
{
};

TEST_F(ChatRuntimeActions, ASimulationStartsAndStopsAndAStopClosesAnOnlineConnection)
{
    IdeSimulator simulator;
    if (!simulator.simulator.installed)
        QUORVANTIS_MISSING_PEER("QuorvantisSIM is not built");
    installBuildParts();
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString folder = box.filePath("runtime") + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder) && window.createProject(folder));
    addDeviceOfModel(window, "QV110", "PLC_0");
    ProjectMag *project = window.project();
    PLC_Project *plc = project->findPlc("PLC_0");
    ASSERT_TRUE(plc);
    ASSERT_TRUE(project->saveProject());

    // The empty program is confirmed when the simulation starts.
    ModalAnswerer answerer([](QWidget *modal) {
        if (auto *box = qobject_cast<ModernMessageBox *>(modal))
            clickBoxButton(box, QMessageBox::Yes);
    });
    QString reason;
    EXPECT_FALSE(performRuntimeAction(project, "PLC_0", "start", &reason));
    EXPECT_EQ(reason, "Unknown runtime action: start");
    EXPECT_FALSE(plc->online) << "an unknown word starts nothing";

    ASSERT_TRUE(performRuntimeAction(project, "PLC_0", "Simulation ", &reason)) << reason.toStdString();
    EXPECT_TRUE(plc->online);
    EXPECT_EQ(plc->runtimeMode(), 1);
    EXPECT_EQ(runtimeActionsFor(project, "PLC_0", {"simulation", "online"}),
              QStringList({"stop_simulation", "keep_current"}));
    EXPECT_FALSE(performRuntimeAction(project, "PLC_0", "simulation", &reason));
    EXPECT_EQ(reason, "PLC \"PLC_0\" simulation is already running.");
    EXPECT_TRUE(performRuntimeAction(project, "PLC_0", "stop_simulation", &reason)) << reason.toStdString();
    EXPECT_FALSE(plc->online);
    EXPECT_EQ(plc->runtimeMode(), 0);

    // Online, not simulated: the stop closes the connection.
    plc->activeLink = plc->link;
    plc->online = true;
    ASSERT_EQ(plc->runtimeMode(), 2);
    EXPECT_EQ(runtimeActionsFor(project, "PLC_0", {}), QStringList({"go_offline", "keep_current"}));
    EXPECT_TRUE(performRuntimeAction(project, "PLC_0", "stop_simulation", &reason)) << reason.toStdString();
    EXPECT_FALSE(plc->online);
}
