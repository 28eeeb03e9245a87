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
#include <online/link/tests/SimulatorInstall.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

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

TEST(SimulatorEndToEnd, DownloadRunMonitorAndWriteOnTheRealSimulator)
{
    // The installed model with its instruction catalogue.
    const QString listDir = QCoreApplication::applicationDirPath() + "/Devicelist/Eng";
    ASSERT_TRUE(InstructionCatalogue::load(listDir, listDir).isEmpty());
    PlcHostServices::setDescriptionLocator([listDir](const QString &family, const QString &type) {
        return deviceDescriptionFile(family, type, listDir);
    });
    PLC plc(nullptr, "QV100", "QV110", 0x110);
    ASSERT_TRUE(plc.assemble(QStringList({"LDI M100", "MOV K42 D10", "ADD D20 K1 D21", "FEND", "END"}).join('\r')
                             + '\r'))
        << plc.assemblyErrors.toStdString();
    QFile progCfg(QUORVANTIS_TEST_DATA_DIR "/ProgCfg.xml");
    ASSERT_TRUE(progCfg.open(QIODevice::ReadOnly));

    // The manager starts the simulator because its control port is closed, and creates the instance.
    TestSimulator simulator(QUORVANTIS_SIM_PROGRAM);
    ASSERT_TRUE(simulator.installed);
    SimProcessManager &manager = simulator.manager;
    const int port = manager.acquireInstancePort("Line1", "QV110");
    ASSERT_GT(port, 0);

    // Stop, download code and configuration, announce the end of the download, run.
    PLCEthConnect link("127.0.0.1", port);
    const QByteArray noPassword(16, '\0');
    ASSERT_EQ(link.runStop(2, noPassword), 0);
    ASSERT_EQ(link.downloadFile("APP", plc.codeWords, true, true, noPassword), 0);
    ASSERT_EQ(link.downloadFile("ProgCfg", progCfg.readAll(), true, true, noPassword), 0);
    QSignalSpy downloaded(&link, &PLCConnect::sigPLCMemoryCmdResult);
    link.onPLCMemoryCmd(16, noPassword);
    ASSERT_EQ(downloaded.size(), 1);
    ASSERT_EQ(downloaded.at(0).at(0).toInt(), 0);
    ASSERT_EQ(link.runStop(1, noPassword), 0);
    int state = 0;
    ASSERT_EQ(link.readState(state), 0);
    EXPECT_EQ(state, 1);

    // The monitor reads what the program computes.
    auto d10 = std::make_shared<PLC_Var>(&plc, "D10", PLC_TypeKind::Int);
    auto d21 = std::make_shared<PLC_Var>(&plc, "D21", PLC_TypeKind::Int);
    d10->setAddress("D10");
    d21->setAddress("D21");
    MonitorWorker worker(&plc, &link, 200);
    worker.modifyMonitorVars(QVariant::fromValue(PLCMonitorVariants{{d10, d21}, {}, {}}));
    ASSERT_TRUE(monitorUntil(worker, [&] { return valueOf(d10) == 42 && valueOf(d21) == 1; }))
        << "D10 " << valueOf(d10) << ", D21 " << valueOf(d21);

    // A register write reaches the program: D21 follows D20.
    auto d20 = std::make_shared<PLC_Var>(&plc, "D20", PLC_TypeKind::Int);
    d20->setAddress("D20");
    d20->setValueBytes(QByteArray::fromHex("0700"));
    QByteArray write;
    appendBE16(write, 1);
    appendWriteRequest(d20, write);
    link.onModfiyvalues(QVariant(write), 1);
    EXPECT_TRUE(monitorUntil(worker, [&] { return valueOf(d21) == 8; })) << "D21 " << valueOf(d21);

    // The instance goes, then the simulator.
    link.close();
    EXPECT_TRUE(manager.releaseInstance("Line1"));
    manager.shutdown();
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, manager.controlPort());
    EXPECT_FALSE(probe.waitForConnected(500));

    PlcHostServices::reset();
    InstructionCatalogue::clear();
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
