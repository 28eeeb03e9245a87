// Going online: the connect checks, the monitor request and a session on the
// real simulator, with the project tree of a stand-in main window.
#include "OnlineTestSupport.h"
#include "ProjectFixture.h"

#include <frames/FrameHost.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/SimProcessManager.h>
#include <online/link/tests/LinkTestPeer.h>
#include <online/link/tests/SimulatorInstall.h>
#include <project/PLC_Project.h>
#include <project/ProjectTree.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTcpServer>

namespace {

using PlcOnline = ProjectFixture;

TEST_F(PlcOnline, ConnectToAnUnreachableDeviceStaysOffline)
{
    PLC_Project *plc = addPlc(*project, "PLC1");
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    plc->link = new PLCEthConnect("127.0.0.1", port);
    ModalAnswerer answerer;
    plc->onPLCDebug(false);
    EXPECT_TRUE(answerer.texts.contains("connect fail|Could not connect to device")) << answerer.texts.join("\n").toStdString();
    EXPECT_FALSE(plc->online);
}

TEST_F(PlcOnline, TheRequestAlwaysHoldsTheStateVariables)
{
    PLC_Project *plc = addPlc(*project, "PLC1");
    EXPECT_TRUE(plc->rebuildMonitorRequest().isEmpty());
    LinkTestPeer peer;
    PLCEthConnect link("127.0.0.1", peer.port());
    plc->activeLink = &link;
    QSignalSpy sent(plc, &PLC_Project::updataMonitorBuf);
    plc->rebuildMonitorRequest();
    std::vector<PLC_VAR_PTR> expected{plc->runVar, plc->errorVar};
    for (const PLC_VAR_PTR &bit : plc->sectionBits)
        expected.push_back(bit);
    expected.push_back(plc->sd10Var);
    expected.push_back(plc->sd12Var);
    EXPECT_EQ(plc->monitorRequest().vars, expected);
    EXPECT_EQ(sent.count(), 1);
    // Nothing changed: nothing is sent again.
    plc->rebuildMonitorRequest();
    EXPECT_EQ(sent.count(), 1);
    // An error adds the six error bits after "Error".
    plc->errorVar->setValueBytes(QByteArray(1, 1));
    plc->rebuildMonitorRequest();
    EXPECT_EQ(sent.count(), 2);
    const std::vector<PLC_VAR_PTR> &vars = plc->monitorRequest().vars;
    ASSERT_GE(vars.size(), 8u);
    EXPECT_EQ(vars[2], plc->ioConfigErrorVar);
    EXPECT_EQ(vars[7], plc->operationErrorVar);
    plc->activeLink = nullptr;
}

TEST_F(PlcOnline, ProjectSyncComparesTheDeviceFilesByDigest)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    PLC_Project *plc = addPlc(*project, "Sync1");
    const int port = SimProcessManager::instance()->acquireInstancePort("Sync1", "QV110");
    ASSERT_GT(port, 0);
    PLCEthConnect link("127.0.0.1", port);
    plc->activeLink = &link;
    const QByteArray none(16, '\0');
    ASSERT_EQ(link.downloadFile("ProgCfg", plc->writeProgCfg().toUtf8(), true, true, none), 0);

    bool program = true;
    bool hardware = false;
    // No "APP" on the device matches only an empty program.
    plc->codeWords.clear();
    ASSERT_EQ(plc->checkProjectSync(program, hardware), 0);
    EXPECT_TRUE(program);
    EXPECT_TRUE(hardware);
    plc->codeWords = QByteArray::fromHex("0102030405060708");
    ASSERT_EQ(plc->checkProjectSync(program, hardware), 0);
    EXPECT_FALSE(program);

    ASSERT_EQ(link.downloadFile("APP", plc->codeWords, true, true, none), 0);
    ASSERT_EQ(plc->checkProjectSync(program, hardware), 0);
    EXPECT_TRUE(program);
    plc->codeWords[3] = 0x7f;  // same size, one byte differs
    ASSERT_EQ(plc->checkProjectSync(program, hardware), 0);
    EXPECT_FALSE(program);

    // A read-protected device asks for the password; a cancel is 1 and Connect says why.
    ASSERT_TRUE(protectDevice(plc, link, 3));
    {
        PromptAnswers prompts;
        EXPECT_EQ(plc->checkProjectSync(program, hardware), 1);
        EXPECT_EQ(prompts.prompts, 1);
    }
    link.close();
    plc->activeLink = nullptr;
    plc->link = new PLCEthConnect("127.0.0.1", port);
    {
        ModalAnswerer answerer;  // cancels the password prompt, closes the message
        plc->onPLCDebug(false);
        EXPECT_EQ(answerer.dialogs, 2);
        EXPECT_TRUE(answerer.texts.contains(
            "Configuration sync failed|Could not verify project sync with the PLC; the PLC may be starting. Please "
            "wait and try again."))
            << answerer.texts.join("\n").toStdString();
        EXPECT_FALSE(plc->online);
    }
    EXPECT_TRUE(SimProcessManager::instance()->releaseInstance("Sync1"));
}

TEST_F(PlcOnline, ASessionEndsWhenTheDeviceStopsAnswering)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    PLC_Project *plc = addPlc(*project, "Live1");
    StandInMainWindow host(project.get());
    QTreeWidgetItem *node = plc->plcTreeItem();
    ASSERT_NE(node, nullptr);
    const int port = SimProcessManager::instance()->acquireInstancePort("Live1", "QV110");
    ASSERT_GT(port, 0);
    plc->link = new PLCEthConnect("127.0.0.1", port);
    plc->activeLink = plc->link;
    ASSERT_TRUE(plc->link->open());
    plc->openconnect();
    EXPECT_TRUE(plc->online);
    EXPECT_NE(ProjectTree::runStopButton(host.tree, node), nullptr);
    EXPECT_EQ(plc->monitorRefreshInterval, 200);
    // The GUI tick builds the request; the worker's polls fill the scan time.
    ASSERT_TRUE(waitUntil([&] { return !plc->monitorRequest().vars.empty(); }));

    EXPECT_TRUE(SimProcessManager::instance()->releaseInstance("Live1"));
    ASSERT_TRUE(waitUntil([&] { return !plc->online; })) << "still online after the instance went";
    EXPECT_EQ(ProjectTree::runStopButton(host.tree, node), nullptr);
    EXPECT_EQ(plc->monitorThread(), nullptr);
    EXPECT_EQ(plc->activeLink, nullptr);
}

} // namespace
