// Going online: the connect checks, the monitor request and a session on the
// real simulator, with the project tree of a stand-in main window.
#include "OnlineTestSupport.h"
#include "ProjectFixture.h"

#include <app/BulidOutMessage.h>
#include <frames/FrameHost.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/SimProcessManager.h>
#include <online/link/tests/LinkTestPeer.h>
#include <online/link/tests/RecordingProxy.h>
#include <online/link/tests/SimulatorInstall.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>
#include <project/UnendedScanWatch.h>
#include <project/ProjectTree.h>

#include <foundation/link/LinkProtocol.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimerEvent>
#include <QtEndian>

namespace {

using PlcOnline = ProjectFixture;

// The payloads of the monitor configurations the IDE sent to the device
// (the reads go by datagram).
QList<QByteArray> monitorConfigurations(const RecordingProxy &proxy)
{
    QList<QByteArray> sent;
    for (const QByteArray &frame : proxy.frames()) {
        if (frame.size() >= 10 && quint8(frame.at(1)) == Link::ControlClass
            && qFromBigEndian<quint16>(frame.constData() + 2) == Link::CmdConfigureMonitor)
            sent << frame.mid(8, frame.size() - 10);
    }
    return sent;
}

// The number of word entries a monitor configuration asks for.
int wordEntries(const QByteArray &configuration)
{
    return configuration.size() < 4 ? -1 : qFromBigEndian<quint16>(configuration.constData() + 2);
}

// Takes a PLC online through a link to the port, and offline again when it goes.
struct OnlineSession
{
    OnlineSession(PLC_Project *plc, quint16 port)
        : plc(plc)
    {
        plc->link = new PLCEthConnect("127.0.0.1", port);
        plc->activeLink = plc->link;
        opened = plc->link->open();
        if (opened)
            plc->openconnect();
    }
    ~OnlineSession() { plc->closeconnect(); }
    PLC_Project *plc;
    bool opened = false;
};

// A watching frame that counts how often the tick refreshes it.
class CountingWatch : public WatchFrame
{
public:
    using WatchFrame::WatchFrame;
    void refreshMonitorView(const std::vector<PLC_VAR_PTR> *) override { ++refreshes; }
    int refreshes = 0;
};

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

// The tick rebuilds the request at most every 400 ms: a frame opened just
// after a rebuild is refreshed but not polled until the interval has passed.
TEST_F(PlcOnline, ATickWithin400msOfTheLastRebuildSendsNoRequest)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    PLC_Project *plc = addPlc(*project, "Tick1");
    StandInMainWindow host(project.get());
    const int port = SimProcessManager::instance()->acquireInstancePort("Tick1", "QV110");
    ASSERT_GT(port, 0);
    RecordingProxy device{quint16(port)};
    constexpr qint64 ms = 1000000;
    qint64 now = 1000 * ms;
    plc->setMonitorClock([&now] { return now; });
    const OnlineSession online(plc, device.port());
    ASSERT_TRUE(online.opened);

    // The first tick rebuilds at "now"; the clock stands still, so no later tick does.
    ASSERT_TRUE(waitUntil([&] { return monitorConfigurations(device).size() == 1; }));
    const int stateWords = wordEntries(monitorConfigurations(device).first());
    QSignalSpy sent(plc, &PLC_Project::updataMonitorBuf);
    auto d0 = std::make_shared<PLC_Var>(plc, QStringLiteral("D0"), PLC_TypeKind::Int);
    d0->setAddress(QStringLiteral("D0"));
    CountingWatch watch(plc, d0);
    host.open = {&watch};
    const auto tick = [plc] {
        QTimerEvent event(plc->monitorTimerId);
        QCoreApplication::sendEvent(plc, &event);
    };

    now += 399 * ms;
    tick();
    EXPECT_EQ(sent.count(), 0);
    EXPECT_GE(watch.refreshes, 1);
    const auto &vars = plc->monitorRequest().vars;
    EXPECT_EQ(std::find(vars.begin(), vars.end(), d0), vars.end());
    // The timer's own ticks at the same time send nothing either, and the
    // worker, polling all the while, configures nothing new.
    ASSERT_TRUE(waitUntil([&] { return watch.refreshes >= 4; }));
    EXPECT_EQ(sent.count(), 0);
    EXPECT_EQ(monitorConfigurations(device).size(), 1);

    now += 2 * ms;  // 401 ms after the rebuild
    tick();
    EXPECT_EQ(sent.count(), 1);
    ASSERT_FALSE(plc->monitorRequest().vars.empty());
    EXPECT_EQ(plc->monitorRequest().vars.front(), d0);
    // The next configuration asks for D0 too, and its value comes back.
    ASSERT_TRUE(waitUntil([&] { return monitorConfigurations(device).size() == 2 && d0->valueBytes().size() == 2; }));
    EXPECT_EQ(wordEntries(monitorConfigurations(device).last()), stateWords + 1);
    EXPECT_EQ(sent.count(), 1);
}

// A watched value larger than any link frame is shown as not monitored, the user is told once in
// the message window, and the other values still arrive.
TEST_F(PlcOnline, AValueNoFrameCarriesIsNotMonitoredAndToldOnce)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    PLC_Project *plc = addPlc(*project, "Wide1");
    StandInMainWindow host(project.get());
    const int port = SimProcessManager::instance()->acquireInstancePort("Wide1", "QV110");
    ASSERT_GT(port, 0);
    QSignalSpy messages(BulidOutMessage::instance(), &BulidOutMessage::sendShowBuildInfo);
    auto table = std::make_shared<PLC_Var>(plc, QStringLiteral("table"),
                                           PLC_DataType::arrayOf(PLC_DataType(PLC_TypeKind::Int), 0, 599));
    table->setAddress(QStringLiteral("D100"));
    auto d0 = std::make_shared<PLC_Var>(plc, QStringLiteral("D0"), PLC_TypeKind::Int);
    d0->setAddress(QStringLiteral("D0"));
    {
        // D0 holds 7 before the session, so its value shows when it arrives.
        PLCEthConnect writer("127.0.0.1", port);
        d0->setValueBytes(QByteArray::fromHex("0700"));
        QByteArray write;
        appendBE16(write, 1);
        appendWriteRequest(d0, write);
        writer.onModfiyvalues(QVariant(write), 1);
        writer.close();
        d0->setValueBytes(QByteArray(2, '\0'));
    }
    WatchFrame wide(plc, table);
    WatchFrame narrow(plc, d0);
    host.open = {&wide, &narrow};
    const OnlineSession online(plc, quint16(port));
    ASSERT_TRUE(online.opened);

    ASSERT_TRUE(waitUntil([&] { return table->valueText(0) == "not monitored"; }));
    ASSERT_TRUE(waitUntil([&] { return d0->valueText(0) == "7"; })) << d0->valueText(0).toStdString();
    // The message comes by its own road; it may follow the values.
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), "Wide1");
    const QString text = messages.at(0).at(2).toString();
    const int total = int(plc->monitorRequest().vars.size());
    EXPECT_EQ(text, QStringLiteral("Online monitoring: %1 of %2 variables can be monitored over the PLC link; the "
                                   "others show \"not monitored\".")
                        .arg(total - 1)
                        .arg(total));
    plc->closeconnect();
    EXPECT_NE(table->valueText(0), "not monitored") << "offline, nothing is marked";
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(SimProcessManager::instance()->releaseInstance("Wide1"));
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

// The current scan time read at each refresh: one that grows with the clock
// is a scan that has not ended; long scans that end, or a reading that stops
// coming, are not.
TEST(UnendedScanWatchTest, AScanTimeGrowingWithTheClockIsAScanThatHasNotEnded)
{
    struct Reading {
        int scanMs;
        qint64 nowMs;
        bool unended;
    };
    struct Case {
        const char *name;
        std::vector<Reading> readings;
    };
    const Case cases[] = {
        {"an endless loop", {{1200, 0, false}, {1400, 200, true}, {1400, 300, true}, {1600, 400, true}}},
        {"short scans", {{2, 0, false}, {3, 200, false}, {2, 400, false}}},
        {"long scans that end", {{1500, 0, false}, {1510, 200, false}, {1490, 400, false}, {1500, 600, false}}},
        {"the loop ends", {{1200, 0, false}, {1400, 200, true}, {3, 400, false}}},
        {"no more readings", {{1200, 0, false}, {1400, 200, true}, {1400, 2201, false}}},
        {"past the largest time", {{65000, 0, false}, {65535, 500, true}, {65535, 60000, true}}},
        // The last step to the largest time is shorter than the clock's.
        {"reaching the largest time", {{65300, 0, false}, {65500, 200, true}, {65535, 400, true}, {65535, 30000, true}}},
        // Readings that paused past the stale time, then the largest time reached after a long wait.
        {"reaching the largest time after a pause",
         {{60000, 0, false}, {61000, 1000, true}, {61000, 3500, false}, {65535, 12000, true}, {65535, 60000, true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UnendedScanWatch watch;
        for (const Reading &r : c.readings) {
            watch.observe(r.scanMs, r.nowMs);
            EXPECT_EQ(watch.unended(), r.unended) << r.scanMs << " at " << r.nowMs;
        }
    }
}
