// The first road through the suite: the process manager starts the real
// simulator, the link downloads a program assembled from IL for the installed
// model, runs it, reads what it computes and writes a register it uses.
#include <plcmodel/InstructionCatalogue.h>
#include <online/link/MonitorWorker.h>
#include <plcmodel/PLC.h>
#include <online/link/PLCEthConnect.h>
#include <app/PathHelpers.h>
#include <plcmodel/PlcHostServices.h>
#include <online/link/SimProcessManager.h>
#include <online/link/tests/RecordingProxy.h>
#include <online/link/tests/SimulatorInstall.h>
#include <foundation/link/LinkProtocol.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {
// Polls the monitor until the condition holds or five seconds have passed.
bool monitorUntil(MonitorWorker &worker, const std::function<bool()> &done)
{
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        worker.doMonitoring();
    }
    return true;
}

qint16 valueOf(const PLC_VAR_PTR &var)
{
    const QByteArray bytes = var->valueBytes();
    return bytes.size() < 2 ? 0 : qint16(quint8(bytes.at(0)) | quint8(bytes.at(1)) << 8);
}
} // namespace

// The installed model, and the real simulator running a program assembled from IL for it.
class SimulatorRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString listDir = QCoreApplication::applicationDirPath() + "/Devicelist/Eng";
        ASSERT_TRUE(InstructionCatalogue::load(listDir, listDir).isEmpty());
        PlcHostServices::setDescriptionLocator([listDir](const QString &family, const QString &type) {
            return deviceDescriptionFile(family, type, listDir);
        });
        plc = std::make_unique<PLC>(nullptr, "QV100", "QV110", 0x110);
    }

    void TearDown() override
    {
        plc.reset();
        PlcHostServices::reset();
        InstructionCatalogue::clear();
    }

    // Stops the instance, downloads code and configuration, announces the end of the download
    // and runs; the link then talks to the instance through `port`, its own or a proxy's.
    void runProgram(const QStringList &il, const std::function<quint16(quint16)> &linkPort = {})
    {
        ASSERT_TRUE(plc->assemble(il.join('\r') + '\r')) << plc->assemblyErrors.toStdString();
        QFile progCfg(QUORVANTIS_TEST_DATA_DIR "/ProgCfg.xml");
        ASSERT_TRUE(progCfg.open(QIODevice::ReadOnly));
        // The manager starts the simulator because its control port is closed, and creates the instance.
        ASSERT_TRUE(simulator.installed);
        const int port = simulator.manager.acquireInstancePort("Line1", "QV110");
        ASSERT_GT(port, 0);
        link = std::make_unique<PLCEthConnect>("127.0.0.1", linkPort ? linkPort(quint16(port)) : port);
        const QByteArray noPassword(16, '\0');
        ASSERT_EQ(link->runStop(2, noPassword), 0);
        ASSERT_EQ(link->downloadFile("APP", plc->codeWords, true, true, noPassword), 0);
        ASSERT_EQ(link->downloadFile("ProgCfg", progCfg.readAll(), true, true, noPassword), 0);
        QSignalSpy downloaded(link.get(), &PLCConnect::sigPLCMemoryCmdResult);
        link->onPLCMemoryCmd(16, noPassword);
        ASSERT_EQ(downloaded.size(), 1);
        ASSERT_EQ(downloaded.at(0).at(0).toInt(), 0);
        ASSERT_EQ(link->runStop(1, noPassword), 0);
        int state = 0;
        ASSERT_EQ(link->readState(state), 0);
        EXPECT_EQ(state, 1);
    }

    PLC_VAR_PTR word(const QString &address)
    {
        auto var = std::make_shared<PLC_Var>(plc.get(), address, PLC_TypeKind::Int);
        var->setAddress(address);
        return var;
    }

    std::unique_ptr<PLC> plc;
    TestSimulator simulator{QUORVANTIS_SIM_PROGRAM};
    std::unique_ptr<PLCEthConnect> link;
};

TEST_F(SimulatorRoad, DownloadRunMonitorAndWriteOnTheRealSimulator)
{
    runProgram({"LDI M100", "MOV K42 D10", "ADD D20 K1 D21", "FEND", "END"});
    ASSERT_FALSE(HasFatalFailure());

    // The monitor reads what the program computes.
    const PLC_VAR_PTR d10 = word("D10");
    const PLC_VAR_PTR d21 = word("D21");
    MonitorWorker worker(plc.get(), link.get(), 200);
    worker.modifyMonitorVars(QVariant::fromValue(PLCMonitorVariants{{d10, d21}, {}, {}}));
    ASSERT_TRUE(monitorUntil(worker, [&] { return valueOf(d10) == 42 && valueOf(d21) == 1; }))
        << "D10 " << valueOf(d10) << ", D21 " << valueOf(d21);

    // A register write reaches the program: D21 follows D20.
    const PLC_VAR_PTR d20 = word("D20");
    d20->setValueBytes(QByteArray::fromHex("0700"));
    QByteArray write;
    appendBE16(write, 1);
    appendWriteRequest(d20, write);
    link->onModfiyvalues(QVariant(write), 1);
    EXPECT_TRUE(monitorUntil(worker, [&] { return valueOf(d21) == 8; })) << "D21 " << valueOf(d21);

    // The instance goes, then the simulator.
    link->close();
    SimProcessManager &manager = simulator.manager;
    EXPECT_TRUE(manager.releaseInstance("Line1"));
    manager.shutdown();
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, manager.controlPort());
    EXPECT_FALSE(probe.waitForConnected(500));
}

// Far more word variables than one monitor configuration holds: every value arrives, each
// configuration fits one frame and goes out once a tick, and the link answers between ticks.
TEST_F(SimulatorRoad, ThreeHundredWordVariablesAreAllMonitored)
{
    constexpr int Count = 300;
    QStringList il = {"LDI M100"};
    for (int i = 0; i < Count; ++i)
        il << QStringLiteral("MOV K%1 D%2").arg(1000 + i).arg(i);
    il << "FEND" << "END";
    std::unique_ptr<RecordingProxy> proxy;
    runProgram(il, [&proxy](quint16 port) {
        proxy = std::make_unique<RecordingProxy>(port);
        return proxy->port();
    });
    ASSERT_FALSE(HasFatalFailure());

    PLCMonitorVariants set;
    for (int i = 0; i < Count; ++i)
        set.vars.push_back(word(QStringLiteral("D%1").arg(i)));
    MonitorWorker worker(plc.get(), link.get(), 200);
    QSignalSpy finished(&worker, &MonitorWorker::monitoringFinished);
    QSignalSpy messages(&worker, &MonitorWorker::sigMonitorMessage);
    worker.modifyMonitorVars(QVariant::fromValue(set));
    const int before = proxy->frames().size();
    int ticks = 0;
    const bool arrived = monitorUntil(worker, [&] {
        ++ticks;
        for (int i = 0; i < Count; ++i) {
            if (valueOf(set.vars[std::size_t(i)]) != 1000 + i)
                return false;
        }
        return true;
    });
    ASSERT_TRUE(arrived) << "D299 " << valueOf(set.vars.back());
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    int state = 0;
    EXPECT_EQ(link->readState(state), 0);
    EXPECT_EQ(state, 1);

    const QList<QByteArray> frames = proxy->frames().mid(before);
    int configurations = 0;
    for (const QByteArray &frame : frames) {
        EXPECT_LE(frame.size(), kLinkFrameMax);
        if (frame.size() > 3 && quint8(frame.at(3)) == Link::CmdConfigureMonitor)
            ++configurations;
    }
    EXPECT_GE(configurations, 5) << "300 words take five configurations";
    EXPECT_LE(configurations, ticks) << "at most one configuration a tick, none sent twice in one";
    link->close();
}

// A test that stops early, as a failed assertion does, still ends its simulator.
TEST(SimulatorEndToEnd, TheTestSimulatorEndsTheServerItLeavesWithAnInstance)
{
    quint16 control = 0;
    {
        TestSimulator simulator(QUORVANTIS_SIM_PROGRAM);
        ASSERT_TRUE(simulator.installed);
        ASSERT_GT(simulator.manager.acquireInstancePort("Left", "QV110"), 0);
        control = quint16(simulator.manager.controlPort());
    }
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, control);
    EXPECT_FALSE(probe.waitForConnected(500));
}
