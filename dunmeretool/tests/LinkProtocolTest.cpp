#include "DebugLines.h"
#include "EventLoopWait.h"
#include "ModuleSimulator.h"
#include "ToolFolder.h"

#include <dunmeretool/link/TCPThread.h>
#include <dunmeretool/link/sTcpSocket.h>
#include <dunmeretool/model/module.h>

#include <gtest/gtest.h>

#include <MissingPeer.h>
#include <PrintQt.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUdpSocket>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

class ModuleLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!simulator.startNetwork(QStringLiteral("127.0.0.2"), extraOptions()))
            QUORVANTIS_MISSING_PEER("the module simulator (python3): " << qPrintable(simulator.startFailure()));
        ports.useSimulator(simulator);
    }
    virtual QStringList extraOptions() const { return {}; }

    ModuleSimulator simulator;
    LinkPortsOverride ports;
    TCPThread worker;
};

TEST_F(ModuleLink, ScanCollectsSplitRepliesUntilEnd)
{
    QSignalSpy infos(&worker, &TCPThread::Sendmodule);
    QSignalSpy parameters(&worker, &TCPThread::SendmodulePrm);
    QSignalSpy finished(&worker, &TCPThread::finished);
    worker.Scanmodulestart(QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.2"));
    ASSERT_EQ(infos.size(), 1);
    const QByteArray info = infos.at(0).at(0).toByteArray();
    EXPECT_TRUE(info.startsWith("moduletype:TR-EC16#"));
    EXPECT_TRUE(info.endsWith("#end")) << info.constData();
    ASSERT_EQ(parameters.size(), 1);
    EXPECT_EQ(parameters.at(0).at(0).toByteArray(), QByteArray("PRM:") + QByteArray::fromHex("0102030405060708") + "#end");
    EXPECT_EQ(finished.size(), 1);
}

TEST_F(ModuleLink, AnInformationReplyTooLateAsksForNoParameters)
{
    simulator.set(QStringLiteral("info_pause_ms"), QStringLiteral("1500"));
    QSignalSpy infos(&worker, &TCPThread::Sendmodule);
    QSignalSpy parameters(&worker, &TCPThread::SendmodulePrm);
    worker.Scanmodulestart(QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(infos.size(), 0);
    EXPECT_EQ(parameters.size(), 0) << qPrintable(parameters.value(0).value(0).toByteArray());
    EXPECT_EQ(simulator.text("log"), "R");
}

TEST_F(ModuleLink, ADownloadSucceedsOnlyWhenTheModuleKeepsTheLinkAfterTheBlock)
{
    ToolFolder folder;
    module coupler("TR-EC16", "TR-EC16");
    coupler.setNetwork(QStringLiteral("127.0.0.2"));
    coupler.downloadSelected = 1;
    const QByteArray block = coupler.parameterBlock();
    ASSERT_FALSE(block.isEmpty());
    const struct {
        const char *drop;
        const char *state;
        bool stored;
    } cases[] = {{"1", "127.0.0.2#下载出错", false}, {"0", "127.0.0.2#下载成功", true}};
    for (const auto &c : cases) {
        simulator.set(QStringLiteral("drop_after_block"), QLatin1String(c.drop));
        QSignalSpy states(&worker, &TCPThread::SendCurIP);
        worker.couplers = {&coupler};
        worker.DownParamter();
        ASSERT_FALSE(states.isEmpty()) << c.drop;
        EXPECT_EQ(states.last().at(0).toString(), c.state) << c.drop;
        EXPECT_EQ(waitFor([&] { return simulator.bytes("params") == block; }, c.stored ? 3000 : 300), c.stored)
            << c.drop;
    }
    EXPECT_TRUE(simulator.text("log").startsWith("P dropped P")) << qPrintable(simulator.text("log"));

    coupler.setNetwork(QStringLiteral("127.0.0.9"));  // no module listens there
    QSignalSpy states(&worker, &TCPThread::SendCurIP);
    worker.DownParamter();
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.last().at(0).toString(), "127.0.0.9#连接超时");
}

TEST_F(ModuleLink, GreetingAtTheFirstByteCounts)
{
    simulator.set(QStringLiteral("greeting_at_zero"), QStringLiteral("1"));
    QSignalSpy infos(&worker, &TCPThread::Sendmodule);
    worker.Scanmodulestart(QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(infos.size(), 1);
}

TEST_F(ModuleLink, PlugDownloadSendsHeaderThenAcknowledgedChunks)
{
    struct Case {
        int length;
        const char *header;
        QString chunks;
    };
    for (const Case &c : {Case{300, "4312100000012c", "300"}, Case{2500, "431210000009c4", "1000,1000,500"},
                          Case{0, "43121000000000", ""}}) {
        EXPECT_EQ(worker.DownPlugConfig(QStringLiteral("127:0:0:2"), 18, 16, QByteArray(c.length, 'x')), 1) << c.length;
        EXPECT_EQ(simulator.text("plug"), (QString(c.header) + " " + c.chunks).trimmed()) << c.length;
    }
}

TEST_F(ModuleLink, PlugUploadTakesWhatTheSizeAnnounces)
{
    QByteArray data("kept");
    EXPECT_EQ(worker.UploadPlugConfig(QStringLiteral("127.0.0.2"), 1, 2, data), 1);
    EXPECT_EQ(data, QByteArray("kept")) << "SIZE 0 appends nothing";

    const QByteArray stored = QByteArray(250, 'a');
    ModuleSimulator filled;
    ASSERT_TRUE(filled.startBeside(simulator, QStringLiteral("127.0.0.3"), {"--plug-upload", stored.toHex()}))
        << qPrintable(filled.startFailure());
    QByteArray read;
    EXPECT_EQ(worker.UploadPlugConfig(QStringLiteral("127.0.0.3"), 1, 2, read), 1);
    EXPECT_EQ(read, stored);

    filled.set(QStringLiteral("upload_extra"), QStringLiteral("5"));
    QByteArray tooMuch;
    EXPECT_EQ(worker.UploadPlugConfig(QStringLiteral("127.0.0.3"), 1, 2, tooMuch), -1);
    EXPECT_EQ(tooMuch.left(250), stored) << "bytes already appended stay";

    // A size no plug configuration has is refused before anything is taken.
    filled.set(QStringLiteral("upload_extra"), QStringLiteral("0"));
    filled.set(QStringLiteral("upload_announce"), QStringLiteral("2147483647"));
    QByteArray huge("kept");
    EXPECT_EQ(worker.UploadPlugConfig(QStringLiteral("127.0.0.3"), 1, 2, huge), -1);
    EXPECT_EQ(huge, QByteArray("kept"));
}

TEST_F(ModuleLink, DatagramTransfers)
{
    EXPECT_EQ(worker.udp_DownPlugConfig(QStringLiteral("127.0.0.2"), 1, 2, {}), -1);
    EXPECT_FALSE(simulator.text("log").contains("udp:")) << "empty data sends nothing";

    struct Case {
        const char *answer;
        int result;
    };
    for (const Case &c : {Case{"OK", 1}, Case{"+OK", 1}, Case{"NO", -1}}) {
        simulator.set(QStringLiteral("udp_answer"), QLatin1String(c.answer));
        EXPECT_EQ(worker.udp_DownPlugConfig(QStringLiteral("127.0.0.2"), 1, 2, "ab"), c.result) << c.answer;
    }
    EXPECT_TRUE(simulator.text("log").contains("udp:430102000000026162"));

    QByteArray data;
    EXPECT_EQ(worker.udp_UploadPlugConfig(QStringLiteral("127.0.0.2"), 7, 8, data), 1);
    EXPECT_TRUE(simulator.text("log").contains("udp:55070800000000 ")
                || simulator.text("log").endsWith("udp:55070800000000"))
        << "seven bytes: " << qPrintable(simulator.text("log"));

    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, moduleLinkPorts().datagramLocal));
    EXPECT_EQ(worker.udp_DownPlugConfig(QStringLiteral("127.0.0.2"), 1, 2, "ab"), -1) << "local port in use";
    EXPECT_EQ(worker.udp_UploadPlugConfig(QStringLiteral("127.0.0.2"), 1, 2, data), -1);
}

// While the module takes its time, datagrams from another address or another port of the module's
// address reach the tool's port first; only the module's own reply may count.
TEST_F(ModuleLink, DatagramRepliesOnlyFromTheModulePort)
{
    struct Stray {
        const char *address;
        quint16 port;
    };
    simulator.set(QStringLiteral("udp_pause_ms"), QStringLiteral("300"));
    for (const Stray &stray : {Stray{"127.0.0.1", moduleLinkPorts().datagramModule}, Stray{"127.0.0.2", 0}}) {
        std::atomic_bool done{false};
        const quint16 toolPort = moduleLinkPorts().datagramLocal;
        std::thread sender([&] {
            QUdpSocket socket;
            if (!socket.bind(QHostAddress(QLatin1String(stray.address)), stray.port))
                return;
            for (int sent = 0; sent < 40 && !done; ++sent) {
                socket.writeDatagram("NO", QHostAddress::LocalHost, toolPort);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        QByteArray data;
        EXPECT_EQ(worker.udp_DownPlugConfig(QStringLiteral("127.0.0.2"), 1, 2, "ab"), 1) << stray.address;
        EXPECT_EQ(worker.udp_UploadPlugConfig(QStringLiteral("127.0.0.2"), 7, 8, data), 1) << stray.address;
        EXPECT_NE(data, QByteArray("NO")) << stray.address;
        done = true;
        sender.join();
    }
}

TEST_F(ModuleLink, MonitorSwitchesAndNetworkSettings)
{
    worker.switchMonitor(QStringLiteral("127:0:0:2"), true);
    worker.switchMonitor(QStringLiteral("127.0.0.2"), false);
    worker.switchTemperatureCurve(QStringLiteral("127.0.0.2"), 3, 1);
    const QByteArray block = QByteArray::fromHex("C0A80114C0A80101FFFFFF00");
    EXPECT_EQ(worker.writeNetworkSettings(QStringLiteral("127.0.0.2"), block), 0);
    // The simulator notes "S" before it has read the block: the wait is for the block itself.
    EXPECT_TRUE(waitFor([&] { return simulator.text("log") == "440001 440000 540301 S"; }, 3000))
        << qPrintable(simulator.text("log"));
    EXPECT_TRUE(waitFor([&] { return simulator.bytes("network") == block; }, 3000))
        << qPrintable(simulator.bytes("network").toHex());

    simulator.set(QStringLiteral("silent"), QStringLiteral("1"));
    DebugLines lines;
    worker.switchMonitor(QStringLiteral("127.0.0.2"), true);
    EXPECT_TRUE(lines.contains(QStringLiteral("waitread TIMEOUT want=1 cur=0 accum=0B")));
    EXPECT_EQ(worker.writeNetworkSettings(QStringLiteral("127.0.0.2"), block), -1);
}

TEST_F(ModuleLink, UploadReadsTheInformationOfEveryCouplerInTurn)
{
    ModuleSimulator other;
    ASSERT_TRUE(other.startBeside(simulator, QStringLiteral("127.0.0.3"), {"--type", "SVY-EC8", "--submodules", "8193"}))
        << qPrintable(other.startFailure());
    module first(QStringLiteral("TR-EC16"), QStringLiteral("TR-EC16"));
    module nobody(QStringLiteral("TR-EC16"), QStringLiteral("TR-EC16"));
    module second(QStringLiteral("SVY-EC8"), QStringLiteral("SVY"));
    first.ip = QStringLiteral("127:0:0:2");
    nobody.ip = QStringLiteral("127.0.0.9");
    second.ip = QStringLiteral("127.0.0.3");
    worker.couplers = {&first, &nobody, &second};
    QSignalSpy addresses(&worker, &TCPThread::SendCurIP);
    QSignalSpy infos(&worker, &TCPThread::Sendmodule);
    QSignalSpy parameters(&worker, &TCPThread::SendmodulePrm);
    QSignalSpy finished(&worker, &TCPThread::finished);
    worker.UpParamte();
    QStringList reported;
    for (const QList<QVariant> &signal : qAsConst(addresses))
        reported << signal.at(0).toString();
    EXPECT_EQ(reported, (QStringList{"127.0.0.2", "127.0.0.9", "127.0.0.3"}));
    ASSERT_EQ(infos.size(), 2);
    EXPECT_TRUE(infos.at(0).at(0).toByteArray().startsWith("moduletype:TR-EC16#"));
    EXPECT_TRUE(infos.at(1).at(0).toByteArray().startsWith("moduletype:SVY-EC8#"));
    EXPECT_TRUE(infos.at(1).at(0).toByteArray().endsWith("#end"));
    EXPECT_EQ(parameters.size(), 0) << "no parameters are asked for";
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(simulator.text("log"), "R");
    EXPECT_EQ(other.text("log"), "R");
}

TEST_F(ModuleLink, MonitorSendsItsTwoBytesToTheHostAddress)
{
    QSignalSpy finished(&worker, &TCPThread::finished);
    worker.hostAddress = QStringLiteral("127:0:0:2");
    worker.monitorArg1 = 0x1A5;
    worker.monitorArg2 = 7;
    worker.Monitor();
    EXPECT_TRUE(waitFor([&] { return simulator.text("log") == "4da507"; }, 3000)) << qPrintable(simulator.text("log"));
    worker.hostAddress = QStringLiteral("127.0.0.9");
    worker.Monitor();
    EXPECT_EQ(finished.size(), 2) << "also when no module answers";
}

TEST_F(ModuleLink, ScanGoesOnPastSilentAndRefusingAddresses)
{
    ModuleSimulator silent;
    ASSERT_TRUE(silent.startBeside(simulator, QStringLiteral("127.0.0.3"), {})) << qPrintable(silent.startFailure());
    silent.set(QStringLiteral("silent"), QStringLiteral("1"));
    QSignalSpy addresses(&worker, &TCPThread::SendCurIP);
    QSignalSpy infos(&worker, &TCPThread::Sendmodule);
    QElapsedTimer timer;
    timer.start();
    worker.Scanmodulestart(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.4"));
    EXPECT_LT(timer.elapsed(), 8000);
    ASSERT_EQ(addresses.size(), 4);
    EXPECT_EQ(addresses.at(3).at(0).toString(), "127.0.0.4");
    EXPECT_EQ(infos.size(), 1);
}

TEST_F(ModuleLink, ScanOfAnEmptyRangeOrAfterStopTriesNothingMore)
{
    QSignalSpy addresses(&worker, &TCPThread::SendCurIP);
    QSignalSpy finished(&worker, &TCPThread::finished);
    worker.Scanmodulestart(QStringLiteral("127.0.0.9"), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(addresses.size(), 0);
    EXPECT_EQ(finished.size(), 1);
    worker.Scanmodulestart(QStringLiteral("127.0.0"), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(finished.size(), 2);

    QObject::connect(&worker, &TCPThread::SendCurIP, [this] { worker.stopRequested.storeRelaxed(1); });
    worker.Scanmodulestart(QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.200"));
    EXPECT_EQ(addresses.size(), 1);
    EXPECT_EQ(finished.size(), 3);
}

// The tool's command socket against a loopback peer that the test writes for the module.
class ReplyFrames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        socket.setstate(CONNECTING);
        socket.connectToHost(QHostAddress::LocalHost, server.serverPort());
        ASSERT_TRUE(socket.waitForConnected(2000));
        ASSERT_TRUE(server.waitForNewConnection(2000));
        peer = server.nextPendingConnection();
        send("> Software version V2\r\n");
        ASSERT_TRUE(socket.waitread(CONNECTED));
    }
    void send(const QByteArray &bytes)
    {
        peer->write(bytes);
        peer->flush();
    }

    QTcpServer server;
    sTcpSocket socket;
    QTcpSocket *peer = nullptr;
};

TEST_F(ReplyFrames, TheRestOfAnEarlierReplyIsNotTheNextOne)
{
    socket.setstate(GETMODULEINFO);
    send("moduletype:TR-EC16#");
    ASSERT_TRUE(whileRunning([&] { return !socket.recvAccum.isEmpty(); }, 3000));
    socket.setstate(GETMODULEPRM);
    send("mac:00#e");
    send("nd" "PRM:\x01\x02#end");
    ASSERT_TRUE(socket.waitread(MODULEPRM_DONE));
    EXPECT_EQ(socket.recvData, QByteArray("PRM:\x01\x02#end"));
}

TEST_F(ReplyFrames, AReplyOverTheCapIsRefusedThroughItsEnd)
{
    socket.setstate(GETMODULEINFO);
    const QByteArray huge(sTcpSocket::kReplyCap + 4096, 'x');
    send(huge);
    send("#end");
    EXPECT_FALSE(socket.waitread(MODULEINFO_DONE));
    EXPECT_LE(socket.recvAccum.size(), sTcpSocket::kReplyCap);
    socket.setstate(GETMODULEINFO);
    send("moduletype:TR-EC16#end");
    ASSERT_TRUE(socket.waitread(MODULEINFO_DONE));
    EXPECT_EQ(socket.recvData, QByteArray("moduletype:TR-EC16#end"));
}

TEST(FirmwareHeader, MakesTheByteSumZero)
{
    EXPECT_EQ(firmwareHeaderFor(QByteArray::fromHex("010203")), QByteArray::fromHex("CDAB571303000000FAFFFFFF"));
    EXPECT_EQ(firmwareHeaderFor({}), QByteArray::fromHex("CDAB57130000000000000000"));
}

} // namespace

namespace {

// Stations beside another get its ports at their own addresses although another program listens there on
// ports the kernel may hand the first station at its address: about one in seven of them here.
TEST(ModuleSimulatorPorts, AStationBesideAnotherGetsItsPortsWhereAnotherProgramListens)
{
    std::vector<std::unique_ptr<QTcpServer>> others;
    for (int i = 0; i < 4000; ++i) {
        others.push_back(std::make_unique<QTcpServer>());
        ASSERT_TRUE(others.back()->listen(QHostAddress(QStringLiteral("127.0.0.3")), 0)) << i;
    }
    for (int start = 0; start < 15; ++start) {
        ModuleSimulator first;
        if (!first.startNetwork(QStringLiteral("127.0.0.2")))
            QUORVANTIS_MISSING_PEER("the module simulator (python3): " << qPrintable(first.startFailure()));
        ModuleSimulator beside;
        ASSERT_TRUE(beside.startBeside(first, QStringLiteral("127.0.0.3"))) << "start " << start << ": "
                                                                             << qPrintable(beside.startFailure());
        EXPECT_EQ(beside.text("ports").section(QLatin1Char(' '), 0, 1),
                  QStringLiteral("%1 %2").arg(first.commandPort).arg(first.firmwarePort));
    }
}

} // namespace
