#include "SimProcess.h"

#include <firmware/tests/FirmwareFixture.h>
#include "LinkClient.h"

#include <modbus/tests/ModbusPeers.h>
#include <shell/CoSimSharedMemory.h>
#include <shell/PLCInstance.h>
#include <shell/SimServer.h>

#include <HeldLoopbackConnections.h>
#include <MissingPeer.h>
#include <OtherAccount.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

#include <atomic>
#include <memory>
#include <random>
#include <string>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace SimTest;

namespace {

quint16 dataPortOf(const QByteArray &reply)
{
    return reply.startsWith("OK:") ? quint16(reply.mid(3).trimmed().toUInt()) : 0;
}

// Downloads a file through the class-128 transfer; the first result that is not 0, else 0.
int download(TcpLink &link, const QByteArray &name, const QByteArray &content)
{
    int result = link.send(LinkClient::frame(128, 0x21, LinkClient::fileInfo(content) + name + '\0')).result();
    for (int at = 0, first = 1; result == 0 && (at < content.size() || first); at += 512, first = 0)
        result = link.send(LinkClient::frame(128, first ? 0x22 : 0x23, content.mid(at, 512))).result();
    return result == 0 ? link.send(LinkClient::frame(128, 0x24, {})).result() : result;
}

qint64 readRegister(TcpLink &link, quint8 kind, quint16 address)
{
    const Reply r = link.send(LinkClient::frame(1, 0x14, Bytes::be16(1) + Bytes::of({char(kind), 1}) + Bytes::be16(address)));
    if (r.payload.size() != 4)
        return -1;
    const auto *p = reinterpret_cast<const quint8 *>(r.payload.constData());
    return qint64(quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]);
}

// The section as a co-simulation reader in another process maps it.
class SectionReader
{
public:
    SectionReader(const QString &instanceName, quint16 dataPort)
    {
        const QByteArray name = '/' + CoSimSharedMemory::keyFor(instanceName, dataPort).toUtf8();
        const int fd = shm_open(name.constData(), O_RDWR, 0);
        if (fd < 0)
            return;
        void *view = mmap(nullptr, CoSimSharedMemory::kSectionSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (view != MAP_FAILED)
            m_view = static_cast<quint8 *>(view);
    }
    ~SectionReader()
    {
        if (m_view)
            munmap(m_view, CoSimSharedMemory::kSectionSize);
    }
    bool isOpen() const { return m_view; }
    std::atomic<quint32> &u32(int offset) { return *reinterpret_cast<std::atomic<quint32> *>(m_view + offset); }
    // A consistent copy of one image byte: equal, even sequence numbers around the read.
    int imageByte(int offset)
    {
        for (int i = 0; i < 1000; ++i) {
            const quint32 before = u32(12).load();
            const quint8 value = m_view[CoSimSharedMemory::kImageOffset + offset];
            if (before % 2 == 0 && u32(12).load() == before)
                return value;
        }
        return -1;
    }
    quint8 *slot() { return m_view + CoSimSharedMemory::kWriteSlotOffset; }

private:
    quint8 *m_view = nullptr;
};

} // namespace

class ControlServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sim.start();
        ASSERT_TRUE(sim.connectControl(control)) << sim.log().constData();
    }

    // Ended through its own control line, so that its instances give their
    // shared sections back.
    void TearDown() override
    {
        if (sim.process.state() == QProcess::NotRunning || control.state() != QAbstractSocket::ConnectedState)
            return;
        command(control, "SHUTDOWN\n");
        sim.process.waitForFinished(5000);
    }

    // A name no other test run on this machine uses, for the shared section.
    static QString uniqueName(const char *base)
    {
        return QString::fromLatin1(base) + QString::number(QCoreApplication::applicationPid());
    }

    SimProcess sim;
    QTcpSocket control;
};

TEST_F(ControlServerTest, CreateReplaceDestroyAndShutDown)
{
    const quint16 first = dataPortOf(command(control, "CREATE_INSTANCE:PLC1:5000\n"));
    ASSERT_NE(first, 0);
    // Recreating the name replaces the instance and its port.
    const quint16 second = dataPortOf(command(control, "CREATE_INSTANCE:PLC1:5000\n"));
    ASSERT_NE(second, 0);
    EXPECT_TRUE(waitUntil([&] { return sim.log().contains("Replaced existing instance before recreate: \"PLC1\""); }));
    // Asked of the simulator's own sockets: another program may take the freed port.
    EXPECT_FALSE(first != second && processListensOn(sim.process.processId(), first));

    // An empty name field is a name like any other.
    EXPECT_NE(dataPortOf(command(control, "CREATE_INSTANCE:\n")), 0);
    EXPECT_EQ(command(control, "DESTROY_INSTANCE:\n"), "OK\n");
    EXPECT_TRUE(waitUntil([&] { return sim.log().contains("Destroying instance: \"\""); }));
    EXPECT_EQ(command(control, "DESTROY_INSTANCE\n"), "ERR:missing name\n");
    EXPECT_EQ(command(control, "DESTROY_INSTANCE:never-made\n"), "OK\n");
    // Lower-case and unknown commands, and a create without a name, get no reply.
    control.write("shutdown\nCREATE_INSTANCE\nHELLO\n");
    control.flush();
    EXPECT_EQ(readLine(control), QByteArray());
    EXPECT_EQ(sim.process.state(), QProcess::Running);

    // Two commands in one segment are answered in order; CR LF is trimmed.
    control.write("DESTROY_INSTANCE:PLC1\r\nSHUTDOWN\r\n");
    EXPECT_EQ(readLine(control), "OK\n");
    EXPECT_EQ(readLine(control), "OK\n");
    ASSERT_TRUE(sim.waitForExit(10000));
    EXPECT_EQ(sim.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.process.exitCode(), 0);
}

TEST_F(ControlServerTest, QuitsByItselfAfterTheLastInstanceIsGone)
{
    ASSERT_NE(dataPortOf(command(control, "CREATE_INSTANCE:idle:0\n")), 0);
    ASSERT_EQ(command(control, "DESTROY_INSTANCE:idle\n"), "OK\n");
    ASSERT_TRUE(sim.waitForExit(10000));
    EXPECT_EQ(sim.process.exitCode(), 0);
    EXPECT_TRUE(sim.log().contains("Scheduling idle quit in 2 seconds"));
    EXPECT_TRUE(sim.log().contains("No simulation instances, quitting QuorvantisSIM"));
}

TEST_F(ControlServerTest, AnOverlongControlLineEndsTheConnection)
{
    control.write(QByteArray(SimServer::kMaxLineLength + 10, 'A'));
    EXPECT_TRUE(waitUntil([&] { return control.state() == QAbstractSocket::UnconnectedState; }));
    QTcpSocket again;
    ASSERT_TRUE(sim.connectControl(again));
    EXPECT_EQ(command(again, "DESTROY_INSTANCE:x\n"), "OK\n");
}

TEST_F(ControlServerTest, ASecondStartExitsAtOnceAndATakenPortIsReported)
{
    SimProcess second(sim.tempPath());
    second.start();
    ASSERT_TRUE(second.waitForExit(5000));
    EXPECT_EQ(second.process.exitCode(), 1);
    // It says who holds the lock.
    EXPECT_TRUE(second.log().contains(QStringLiteral("The simulator is already running (process %1 on ")
                                          .arg(sim.process.processId())
                                          .toUtf8()))
        << second.log().constData();

    // A lock anyone may plant in the shared temporary folder stops nobody.
    SimProcess beside;
    QLockFile planted(beside.tempPath() + QStringLiteral("/QuorvantisSIM.singleinstance.lock"));
    ASSERT_TRUE(planted.tryLock());
    beside.start(freePort());
    QTcpSocket besideLine;
    ASSERT_TRUE(beside.connectControl(besideLine)) << beside.log().constData();
    EXPECT_EQ(command(besideLine, "SHUTDOWN\n"), "OK\n");

    // Another temporary folder, the control port already taken.
    SimProcess blocked;
    blocked.start(sim.controlPort);
    ASSERT_TRUE(blocked.waitForExit(5000));
    EXPECT_EQ(blocked.process.exitCode(), 255);
    EXPECT_TRUE(blocked.log().contains(
        QStringLiteral("Port %1 is already in use. The simulation program cannot be started.")
            .arg(sim.controlPort).toUtf8()));

    // The lock goes with the program, also when it is killed.
    SimProcess afterRefusal(blocked.tempPath());
    afterRefusal.start();
    QTcpSocket line;
    ASSERT_TRUE(afterRefusal.connectControl(line));
    sim.process.kill();
    ASSERT_TRUE(sim.waitForExit(5000));
    SimProcess afterCrash(sim.tempPath());
    afterCrash.start();
    QTcpSocket again;
    ASSERT_TRUE(afterCrash.connectControl(again));
    EXPECT_EQ(command(again, "SHUTDOWN\n"), "OK\n");
    EXPECT_EQ(command(line, "SHUTDOWN\n"), "OK\n");
}

TEST_F(ControlServerTest, DataPortAnswersGoodFramesAndRunsADownloadedProgram)
{
    const QString name = uniqueName("link");
    const quint16 port = dataPortOf(command(control, "CREATE_INSTANCE:" + name.toUtf8() + ":0\n"));
    ASSERT_NE(port, 0);
    TcpLink link;
    ASSERT_TRUE(link.open(port));

    // A good frame, split over two segments, gets one reply with a good check.
    const QByteArray state = LinkClient::frame(1, 0x05, {});
    link.sendRaw(state.left(5));
    link.socket().waitForBytesWritten(1000);
    const Reply reply = link.send(state.mid(5));
    ASSERT_TRUE(reply.received);
    EXPECT_EQ(reply.raw.left(4), QByteArray::fromHex("22010005"));
    EXPECT_EQ(LinkClient::withChecksum(reply.raw.left(reply.raw.size() - 2)), reply.raw);
    EXPECT_EQ(reply.result(), quint8(PlcStop));

    // A broken check gets no reply and a log line; the stream goes on.
    QByteArray broken = state;
    broken[broken.size() - 1] = char(broken.at(broken.size() - 1) ^ 0x5A);
    link.sendRaw(broken + QByteArray::fromHex("00ff") + LinkClient::frame(3, 0x05, {}) + state);
    const Reply after = link.receive();
    ASSERT_TRUE(after.received);
    EXPECT_EQ(after.raw.left(4), QByteArray::fromHex("22010005"));
    EXPECT_TRUE(waitUntil([&] { return sim.log().contains("Receive Message : CRC Error"); }));
    EXPECT_TRUE(sim.log().contains("Receive Message : INVALID"));

    // LD SM0, MOV K42 D10, then Y0 := M0.
    using namespace Code;
    const std::vector<quint16> code = join({{LD, 12352, MOV}, K(42), D(10), {LD, M(0), OUT, Y(0), END}});
    ASSERT_EQ(link.send(LinkClient::frame(1, 0x04, QByteArray(1, char(PlcStop)) + Bytes::zeros(16))).result(),
              PlcStop);
    QFile progCfg(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/ProgCfg.xml"));
    ASSERT_TRUE(progCfg.open(QIODevice::ReadOnly));
    ASSERT_EQ(download(link, "0:/APP", program(code)), 0);
    ASSERT_EQ(download(link, "ProgCfg", progCfg.readAll()), 0);
    ASSERT_EQ(link.send(LinkClient::frame(1, 0x01, Bytes::be16(0x0010) + Bytes::zeros(16))).result(), 0);
    link.send(LinkClient::frame(1, 0x04, QByteArray(1, char(PlcRun)) + Bytes::zeros(16)));
    EXPECT_TRUE(waitUntil([&] { return readRegister(link, 8, 6144 + 20) == 42; }));

    // The co-simulation reader sees the scans and gets its write to Y1 applied.
    SectionReader section(name, port);
    ASSERT_TRUE(section.isOpen());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&section.u32(0)), 4), "ZPLC");
    EXPECT_TRUE(waitUntil([&] { return section.imageByte(6144 + 20) == 42; }));
    EXPECT_TRUE(waitUntil([&] { return section.imageByte(1544) & 1; }));  // SM0 while running
    quint8 *slot = section.slot();
    slot[8] = 2;  // area Y
    slot[9] = 0;
    slot[10] = slot[11] = 0xFF;
    slot[12] = 1;
    slot[13] = slot[14] = slot[15] = 0;
    slot[24] = 1;
    section.u32(CoSimSharedMemory::kWriteSlotOffset).store(CoSimSharedMemory::SlotPending);
    EXPECT_TRUE(waitUntil([&] { return section.u32(CoSimSharedMemory::kWriteSlotOffset).load() != 1; }));
    EXPECT_EQ(section.u32(CoSimSharedMemory::kWriteSlotOffset).load(), quint32(CoSimSharedMemory::SlotDone));
    EXPECT_TRUE(waitUntil([&] { return readRegister(link, 1, 2049) == 1; }));
    EXPECT_TRUE(waitUntil([&] { return section.imageByte(256) == 0x02; }));
}

TEST_F(ControlServerTest, TwoSimulatorsWithAPlcOfOneNameHaveASectionEach)
{
    const QByteArray name = uniqueName("twin").toUtf8();
    const quint16 port = dataPortOf(command(control, "CREATE_INSTANCE:" + name + ":0\n"));
    ASSERT_NE(port, 0);
    TcpLink link;
    ASSERT_TRUE(link.open(port));
    // D100 = 0x5A in the first simulator's image.
    link.send(LinkClient::frame(1, 0x13, Bytes::be16(1) + Bytes::be16(0xFFFD) + Bytes::be32(16)
                                             + Bytes::be32((6144 + 200) * 8) + Bytes::of({0x5A, 0})));
    ASSERT_TRUE(waitUntil([&] { return readRegister(link, 8, 6144 + 200) == 0x5A; }));
    SectionReader section(QString::fromUtf8(name), port);
    ASSERT_TRUE(section.isOpen());
    ASSERT_TRUE(waitUntil([&] { return section.imageByte(6144 + 200) == 0x5A; }));
    const quint32 stamp = section.u32(16).load();

    // A second simulator with an instance of the same name has a section of its own.
    SimProcess other;
    other.start();
    QTcpSocket otherControl;
    ASSERT_TRUE(other.connectControl(otherControl)) << other.log().constData();
    const quint16 otherPort = dataPortOf(command(otherControl, "CREATE_INSTANCE:" + name + ":0\n"));
    ASSERT_NE(otherPort, 0);
    TcpLink otherLink;
    ASSERT_TRUE(otherLink.open(otherPort));
    otherLink.send(LinkClient::frame(1, 0x13, Bytes::be16(1) + Bytes::be16(0xFFFD) + Bytes::be32(16)
                                                  + Bytes::be32((6144 + 200) * 8) + Bytes::of({0x33, 0})));
    ASSERT_TRUE(waitUntil([&] { return readRegister(otherLink, 8, 6144 + 200) == 0x33; }));
    {
        SectionReader otherSection(QString::fromUtf8(name), otherPort);
        ASSERT_TRUE(otherSection.isOpen()) << other.log().constData();
        EXPECT_TRUE(waitUntil([&] { return otherSection.imageByte(6144 + 200) == 0x33; }));
    }
    EXPECT_FALSE(other.log().contains("Co-simulation memory not available for instance"));
    EXPECT_EQ(section.imageByte(6144 + 200), 0x5A) << "the first simulator's image is its own";
    EXPECT_EQ(command(otherControl, "SHUTDOWN\n"), "OK\n");
    ASSERT_TRUE(other.waitForExit(10000));
    EXPECT_FALSE(SectionReader(QString::fromUtf8(name), otherPort).isOpen()) << "the second gave its section back";

    // The first section is unchanged and published; its creator removes it.
    EXPECT_EQ(section.u32(16).load(), stamp);
    EXPECT_EQ(section.imageByte(6144 + 200), 0x5A);
    EXPECT_EQ(command(control, "DESTROY_INSTANCE:" + name + "\n"), "OK\n");
    EXPECT_TRUE(waitUntil([&] { return !SectionReader(QString::fromUtf8(name), port).isOpen(); }));
}

// Sections are named by their instance's port, so one a killed simulator left
// is rarely met again under its own name: a simulator removes those nobody
// holds when it makes its first section, and leaves a held one alone.
TEST_F(ControlServerTest, SectionsThatKilledSimulatorsLeftAreRemovedAndHeldOnesKept)
{
    auto makeSection = [](const QByteArray &key) {
        const QByteArray name = '/' + key;
        const int fd = shm_open(name.constData(), O_CREAT | O_EXCL | O_RDWR, 0600);
        if (fd >= 0 && ftruncate(fd, CoSimSharedMemory::kSectionSize) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    auto exists = [](const QByteArray &key) {
        const int fd = shm_open(('/' + key).constData(), O_RDONLY, 0);
        if (fd >= 0)
            ::close(fd);
        return fd >= 0;
    };
    const QByteArray left = CoSimSharedMemory::keyFor(uniqueName("left"), 1).toUtf8();
    const QByteArray held = CoSimSharedMemory::keyFor(uniqueName("held"), 2).toUtf8();
    const int leftFd = makeSection(left);
    ASSERT_GE(leftFd, 0);
    ::close(leftFd);  // as a killed simulator leaves it: full size, nobody's lock
    const int heldFd = makeSection(held);
    ASSERT_GE(heldFd, 0);
    ASSERT_EQ(flock(heldFd, LOCK_EX), 0);

    const QByteArray name = uniqueName("sweeper").toUtf8();
    ASSERT_NE(dataPortOf(command(control, "CREATE_INSTANCE:" + name + ":0\n")), 0);
    EXPECT_TRUE(waitUntil([&] { return !exists(left); })) << "the abandoned section stays";
    EXPECT_TRUE(exists(held)) << "a section another process holds was removed";
    shm_unlink(('/' + held).constData());
    ::close(heldFd);
    if (exists(left))
        shm_unlink(('/' + left).constData());
}

namespace {

// The values of the unit at path 0001 in a read-monitor reply that lists only
// it, or empty when the reply has no such unit.
QByteArray unitValues(const Reply &reply)
{
    const QByteArray &p = reply.payload;
    // paused (1), position (4), path length 1, path 0001, value bytes (4)
    if (p.size() < 13 || p.mid(5, 4) != Bytes::be16(1) + Bytes::be16(1))
        return {};
    const auto *b = reinterpret_cast<const quint8 *>(p.constData()) + 9;
    const quint32 n = quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
    return p.mid(13, int(n));
}

} // namespace

TEST_F(ControlServerTest, DownloadsWhileMonitoringChangeNoVariableTheyDidNotWrite)
{
    // Two configurations of unit 0001, each with initial values: two INTs, of
    // which only the first is ever written; then a STRING and an INT, which no
    // write fits.
    const QByteArray twoInts = "<ProgCfg><FB Name=\"A\" Id=\"3\"><Var Type=\"8\" Len=\"16\" Attr=\"3\"/>"
                               "<Var Type=\"8\" Len=\"16\" Attr=\"3\"><DefV Value=\"34,12\"/></Var></FB>"
                               "<FBInstS><Inst Id=\"3\" FB=\"true\" Path=\"0001\"/></FBInstS></ProgCfg>";
    const QByteArray stringAndInt = "<ProgCfg><FB Name=\"B\" Id=\"4\"><Var Type=\"17\" Len=\"256\" Attr=\"3\">"
                                    "<DefV Value=\"68,65,6c,6c,6f\"/></Var><Var Type=\"8\" Len=\"16\" Attr=\"3\">"
                                    "<DefV Value=\"21,43\"/></Var></FB>"
                                    "<FBInstS><Inst Id=\"4\" FB=\"true\" Path=\"0001\"/></FBInstS></ProgCfg>";
    const QByteArray initialString = QByteArray("hello") + Bytes::zeros(27) + Bytes::of({0x21, 0x43});
    auto unchanged = [&](const QByteArray &v) {
        if (v.size() == 4)
            return v.mid(2) == Bytes::of({0x34, 0x12}) && (v.left(2) == Bytes::zeros(2) || v.left(2) == Bytes::of({7, 0}));
        return v.isEmpty() || v == initialString;
    };
    const quint16 port = dataPortOf(command(control, "CREATE_INSTANCE:" + uniqueName("reload").toUtf8() + ":0\n"));
    ASSERT_NE(port, 0);
    TcpLink monitor, loader, writer;
    ASSERT_TRUE(monitor.open(port));
    ASSERT_TRUE(loader.open(port));
    ASSERT_TRUE(writer.open(port));
    ASSERT_EQ(download(loader, "0:/APP", program({Code::END})), 0);
    const QByteArray configure = LinkClient::frame(1, 0x10, Bytes::be16(0) + Bytes::be16(0) + Bytes::be16(1)
                                                                + Bytes::be16(0) + Bytes::be16(1) + Bytes::be16(1));
    const QByteArray read = LinkClient::frame(1, 0x11, {});
    // INT 7 into the first variable of unit 0001; refused (no reply) where it does not fit.
    const QByteArray write = LinkClient::frame(1, 0x15, Bytes::be16(1) + Bytes::be16(1) + Bytes::be16(0)
                                                            + Bytes::be16(2) + Bytes::of({7, 0}));
    const QByteArray complete = LinkClient::frame(1, 0x01, Bytes::be16(0x0010) + Bytes::zeros(16));

    int reads = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(download(loader, "ProgCfg", round % 2 ? stringAndInt : twoInts), 0);
        loader.sendRaw(complete);
        for (int i = 0; i < 5; ++i) {
            writer.sendRaw(write);
            ASSERT_TRUE(monitor.send(configure).received);
            const QByteArray values = unitValues(monitor.send(read));
            EXPECT_TRUE(unchanged(values)) << values.toHex().constData();
            reads += values.isEmpty() ? 0 : 1;
        }
        ASSERT_EQ(loader.receive().result(), 0);
    }
    EXPECT_GT(reads, 0);
    EXPECT_EQ(sim.process.state(), QProcess::Running);

    // The last configuration loaded once more with no write in flight; a write
    // checked against this model lands on the variable it names.
    ASSERT_EQ(loader.send(complete).result(), 0);
    ASSERT_TRUE(monitor.send(configure).received);
    EXPECT_TRUE(waitUntil([&] { return unitValues(monitor.send(read)) == initialString; }));
    const QByteArray second = LinkClient::frame(1, 0x15, Bytes::be16(1) + Bytes::be16(1) + Bytes::be16(1)
                                                             + Bytes::be16(2) + Bytes::of({5, 0}));
    // (One accepted before the reload took place is dropped with the old model.)
    EXPECT_TRUE(waitUntil([&] {
        return monitor.send(second).received
               && unitValues(monitor.send(read)) == initialString.left(32) + Bytes::of({5, 0});
    }));
}

// A seeded stream of random and mutated frames, datagrams, control lines and
// downloads sent at one instance; the instance beside it keeps scanning and
// every port keeps answering. QUORVANTIS_FUZZ_SEED picks another stream.
TEST_F(ControlServerTest, HostileTrafficLeavesTheOtherInstanceScanningAndEveryPortAnswering)
{
    using namespace Code;
    constexpr quint16 INC = 0x0040;
    const quint32 seed = qEnvironmentVariableIsSet("QUORVANTIS_FUZZ_SEED")
                             ? quint32(qEnvironmentVariableIntValue("QUORVANTIS_FUZZ_SEED"))
                             : 20261219u;
    SCOPED_TRACE("seed " + std::to_string(seed) + " (QUORVANTIS_FUZZ_SEED repeats it)");
    std::mt19937 random(seed);
    auto below = [&random](int n) { return int(random() % quint32(n)); };
    auto junk = [&](int n) {
        QByteArray bytes(n, '\0');
        for (char &c : bytes)
            c = char(below(256));
        return bytes;
    };
    auto mutate = [&](QByteArray bytes) {
        for (int i = 1 + below(4); i > 0 && !bytes.isEmpty(); --i)
            bytes[below(bytes.size())] = char(below(256));
        return bytes;
    };

    const QByteArray steadyName = uniqueName("steady").toUtf8();
    const quint16 steadyPort = dataPortOf(command(control, "CREATE_INSTANCE:" + steadyName + ":0\n"));
    ASSERT_NE(steadyPort, 0);
    TcpLink steady;
    ASSERT_TRUE(steady.open(steadyPort));
    ASSERT_EQ(download(steady, "0:/APP", program(join({{LD, 12352, INC}, D(30), {END}}))), 0);
    ASSERT_EQ(steady.send(LinkClient::frame(1, 0x01, Bytes::be16(0x0010) + Bytes::zeros(16))).result(), 0);
    steady.send(LinkClient::frame(1, 0x04, QByteArray(1, char(PlcRun)) + Bytes::zeros(16)));
    auto scanning = [&] {
        const qint64 before = readRegister(steady, 8, 6144 + 60);
        return before >= 0 && waitUntil([&] { return readRegister(steady, 8, 6144 + 60) != before; });
    };
    ASSERT_TRUE(scanning());

    const QByteArray targetName = uniqueName("target").toUtf8();
    const quint16 targetPort = dataPortOf(command(control, "CREATE_INSTANCE:" + targetName + ":0\n"));
    ASSERT_NE(targetPort, 0);
    // Mutated frames may configure monitoring and then stop polling: the target stays, as its creator runs.
    auto answers = [&] {
        TcpLink fresh;
        return fresh.open(targetPort) && fresh.send(LinkClient::frame(1, 0x05, {})).received;
    };
    // Valid requests of every class, the material of the mutations.
    const std::vector<QByteArray> valid = {
        LinkClient::frame(1, 0x05, {}),
        LinkClient::frame(1, 0x02, {}),
        LinkClient::frame(1, 0x14, Bytes::be16(1) + Bytes::of({8, 1}) + Bytes::be16(6144)),
        LinkClient::frame(1, 0x13, Bytes::be16(1) + Bytes::be16(0xFFFD) + Bytes::be32(16) + Bytes::be32(6144 * 8)
                                       + Bytes::of({1, 2})),
        LinkClient::frame(1, 0x10, Bytes::be16(1) + Bytes::be16(1) + Bytes::be16(1) + Bytes::be16(1)
                                       + Bytes::be16(4352) + Bytes::be16(0x13) + Bytes::be32(0) + Bytes::be16(8)
                                       + Bytes::be32(4352) + Bytes::be16(1) + Bytes::be16(1) + Bytes::be16(1)
                                       + Bytes::be16(1)),
        LinkClient::frame(1, 0x11, {}),
        LinkClient::frame(1, 0x15, Bytes::be16(1) + Bytes::be16(1) + Bytes::be16(0) + Bytes::be16(2) + Bytes::of({1, 2})),
        LinkClient::frame(1, 0x20, Bytes::be32(1) + Bytes::be32(1) + Bytes::be16(7) + Bytes::be32(0) + Bytes::be32(1)),
        LinkClient::frame(1, 0x04, QByteArray(1, char(PlcRun)) + Bytes::zeros(16)),
        LinkClient::frame(1, 0x01, Bytes::be16(0x0010) + Bytes::zeros(16)),
        LinkClient::frame(2, 0x01, {}),
        LinkClient::frame(128, 0x31, LinkClient::fileInfo({}, false) + "APP" + '\0'),
        LinkClient::frame(128, 0x32, Bytes::be32(0xFFFFFFFF)),
        LinkClient::frame(128, 0x21, LinkClient::fileInfo("abc") + "F" + '\0'),
        LinkClient::frame(128, 0x22, "abc"),
        LinkClient::frame(128, 0x24, {}),
    };
    // Control lines: mutated commands for names of their own, and junk. None
    // asks for a port or addresses the two instances, or shuts down.
    const std::vector<QByteArray> lines = {"DESTROY_INSTANCE:other", "DESTROY_INSTANCE:",
                                           "CREATE_INSTANCE", "DESTROY_INSTANCE"};
    int created = 0;
    auto loader = std::make_unique<TcpLink>();
    ASSERT_TRUE(loader->open(targetPort));
    auto noise = std::make_unique<TcpLink>();
    ASSERT_TRUE(noise->open(targetPort));
    QUdpSocket udp;
    ASSERT_TRUE(udp.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QTcpSocket lineSocket;
    ASSERT_TRUE(sim.connectControl(lineSocket));

    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        switch (below(8)) {
        case 0:
            noise->sendRaw(junk(1 + below(1100)));
            break;
        case 1:
        case 2: {
            QByteArray frame = mutate(valid[size_t(below(int(valid.size())))]);
            // Half of them with a checksum that holds, so that they reach a handler.
            if (below(2) && frame.size() > 2)
                frame = LinkClient::withChecksum(frame.left(frame.size() - 2));
            noise->sendRaw(frame);
            break;
        }
        case 3:
            udp.writeDatagram(below(2) ? junk(1 + below(1100)) : mutate(valid[size_t(below(int(valid.size())))]),
                              QHostAddress::LocalHost, targetPort);
            break;
        case 4: {
            QByteArray line = below(3) ? mutate(lines[size_t(below(int(lines.size())))]) : junk(below(200));
            if (below(8) == 0 && created < 4) {
                ++created;
                line = "CREATE_INSTANCE:extra" + QByteArray::number(created) + ":0";
            }
            line.replace('\n', ' ');
            const bool creates = line.contains("CREATE_INSTANCE:") && !line.startsWith("CREATE_INSTANCE:extra");
            if (creates || line.toUpper().contains("SHUTDOWN"))
                break;
            lineSocket.write(line + '\n');
            break;
        }
        case 5: {
            // A random program or a mutated valid one, loaded and run.
            std::vector<quint16> code = join({{LD, 12352, INC}, D(30), {END}});
            for (quint16 &w : code)
                w = below(3) ? w : quint16(random());
            if (below(2))
                code.resize(size_t(1 + below(40)), quint16(random()));
            download(*loader, "0:/APP", program(code));
            loader->send(LinkClient::frame(1, 0x01, Bytes::be16(0x0010) + Bytes::zeros(16)), 1000);
            loader->send(LinkClient::frame(1, 0x04, QByteArray(1, char(PlcRun)) + Bytes::zeros(16)), 1000);
            break;
        }
        case 6:
            download(*loader, below(2) ? QByteArray("ProgCfg") : junk(1 + below(12)).replace('\0', 'x'),
                     mutate("<ProgCfg><MAIN><Var Name=\"D1\" Type=\"8\" Len=\"16\"/></MAIN></ProgCfg>"));
            break;
        default:
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            break;
        }
        if (lineSocket.state() != QAbstractSocket::ConnectedState) {
            lineSocket.abort();
            ASSERT_TRUE(sim.connectControl(lineSocket));
        }
        if (step % 50 == 49) {
            ASSERT_EQ(sim.process.state(), QProcess::Running) << sim.log().right(3000).constData();
            ASSERT_TRUE(scanning());
            ASSERT_TRUE(answers());
            // A connection the noise has desynchronised is replaced, as an IDE would reconnect.
            noise = std::make_unique<TcpLink>();
            (void)noise->open(targetPort);
        }
    }
    ASSERT_EQ(sim.process.state(), QProcess::Running) << sim.log().right(3000).constData();
    EXPECT_TRUE(scanning());
    EXPECT_TRUE(answers());
    QTcpSocket again;
    ASSERT_TRUE(sim.connectControl(again));
    EXPECT_EQ(command(again, "DESTROY_INSTANCE:never-made\n"), "OK\n");
    EXPECT_EQ(command(again, "SHUTDOWN\n"), "OK\n");
    ASSERT_TRUE(sim.waitForExit(10000)) << sim.log().right(3000).constData();
    EXPECT_EQ(sim.process.exitCode(), 0);
}

TEST_F(ControlServerTest, DataPortAnswersDatagramsAndTheSilentPortNever)
{
    const quint16 port = dataPortOf(command(control, "CREATE_INSTANCE:udp:0\n"));
    ASSERT_NE(port, 0);
    QUdpSocket udp;
    ASSERT_TRUE(udp.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QByteArray state = LinkClient::frame(1, 0x05, {});
    const QByteArray reply = exchangeDatagram(udp, port, state, 10000);
    ASSERT_EQ(reply.size(), 11);
    EXPECT_EQ(reply.left(4), QByteArray::fromHex("22010005"));
    EXPECT_EQ(LinkClient::withChecksum(reply.left(9)), reply);

    // Neither an oversized datagram nor anything sent to the silent port is answered.
    EXPECT_TRUE(exchangeDatagram(udp, port, QByteArray(1041, char(0x22)), 200).isEmpty());
    EXPECT_TRUE(exchangeDatagram(udp, sim.silentUdpPort, state, 200).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return sim.log().contains("Receive Message : INVALID"); }, 10000));
}

// Another account of this machine neither commands the simulator nor reaches
// a simulated PLC; the account that runs it still does both.
TEST_F(ControlServerTest, AnotherAccountIsRefusedOnEveryPort)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    const quint16 port = dataPortOf(command(control, "CREATE_INSTANCE:guarded:0\n"));
    ASSERT_NE(port, 0);
    const QByteArray state = LinkClient::frame(1, 0x05, {});
    struct Case {
        const char *transport;
        quint16 port;
        QByteArray bytes;
    };
    const std::vector<Case> cases{{"tcp", sim.controlPort, "SHUTDOWN\n"},
                                  {"tcp", sim.controlPort, "DESTROY_INSTANCE:guarded\n"},
                                  {"tcp", port, state},
                                  {"udp", port, state}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        const QByteArray seen =
            other.run(QStringLiteral("/usr/bin/python3"), QuorvantisTest::peerScript(c.transport, c.port, c.bytes))
                .trimmed();
        EXPECT_EQ(seen, QByteArray(c.transport == QByteArray("tcp") ? "closed" : "quiet"));
    }
    const QByteArray account = "uid " + QByteArray::number(other.uid()) + " is not the simulator's account";
    for (const QByteArray &line : {QByteArray("Control connection from 127.0.0.1:"),
                                   "Instance TCP connection on port " + QByteArray::number(port) + " from",
                                   QByteArray("Datagram from 127.0.0.1:"), account})
        EXPECT_TRUE(waitUntil([&] { return sim.log().contains(line); })) << line.constData();

    // The instance is there and answers its own account, over TCP and UDP.
    TcpLink link;
    ASSERT_TRUE(link.open(port));
    EXPECT_EQ(link.send(state).result(), quint8(PlcStop));
    QUdpSocket udp;
    ASSERT_TRUE(udp.bind(QHostAddress(QHostAddress::LocalHost), 0));
    EXPECT_EQ(exchangeDatagram(udp, port, state, 10000).size(), 11);
    EXPECT_EQ(command(control, "DESTROY_INSTANCE:guarded\n"), "OK\n");
}

// A busy machine's thousands of sockets keep none of the user's own
// connections out of the control or the data port.
TEST_F(ControlServerTest, TheUsersOwnConnectionsAreTakenOnABusyMachine)
{
    const QuorvantisTest::HeldLoopbackConnections busy(5000);
    ASSERT_TRUE(busy.problem().isEmpty()) << busy.problem().toStdString();
    const quint16 port = dataPortOf(command(control, "CREATE_INSTANCE:busy:0\n"));
    ASSERT_NE(port, 0);
    const QByteArray state = LinkClient::frame(1, 0x05, {});
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        QTcpSocket another;
        another.connectToHost(QHostAddress::LocalHost, sim.controlPort);
        ASSERT_TRUE(another.waitForConnected(10000));
        EXPECT_EQ(command(another, "DESTROY_INSTANCE:never-made\n"), "OK\n");
        TcpLink link;
        ASSERT_TRUE(link.open(port));
        EXPECT_EQ(link.send(state).result(), quint8(PlcStop));
    }
    EXPECT_FALSE(sim.log().contains("is not the simulator's account"));
    EXPECT_EQ(command(control, "DESTROY_INSTANCE:busy\n"), "OK\n");
}

// An IDE of its own: another process that asks for the instance, configures its monitor and reads it every
// 100 ms, as the IDE's monitor does, until it is stopped or killed.
class IdeStandIn
{
public:
    IdeStandIn(quint16 controlPort, const QByteArray &name)
    {
        static const char script[] = R"(
import socket, sys, time
control = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
control.sendall(("CREATE_INSTANCE:" + sys.argv[2] + ":0\n").encode())
reply = control.makefile().readline().strip()
print(reply, flush=True)
link = socket.create_connection(("127.0.0.1", int(reply[3:])))
for frame in sys.argv[3:]:
    link.sendall(bytes.fromhex(frame))
    link.recv(65536)
print("monitoring", flush=True)
while True:
    link.sendall(bytes.fromhex(sys.argv[4]))
    link.recv(65536)
    time.sleep(0.1)
)";
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-c"), QString::fromLatin1(script), QString::number(controlPort),
                       QString::fromLatin1(name), QString::fromLatin1(LinkClient::frame(1, 0x10, {}).toHex()),
                       QString::fromLatin1(LinkClient::frame(1, 0x11, {}).toHex())});
    }
    ~IdeStandIn()
    {
        signal(SIGCONT);
        process.kill();
        process.waitForFinished(5000);
    }
    // The data port of its instance, once it monitors it.
    quint16 waitForMonitoring()
    {
        if (!waitUntil([&] { return m_out.contains("monitoring\n") || !readOut(); }, 20000))
            return 0;
        return m_out.startsWith("OK:") ? quint16(m_out.mid(3, m_out.indexOf('\n') - 3).toUInt()) : 0;
    }
    void signal(int number) const
    {
        if (process.state() != QProcess::NotRunning)
            ::kill(pid_t(process.processId()), number);
    }

    QProcess process;

private:
    bool readOut()
    {
        m_out += process.readAllStandardOutput();
        return process.state() != QProcess::NotRunning;
    }
    QByteArray m_out;
};

// The IDE held past three watchdog periods (stopped, as a loaded machine leaves it, or a debugger holds it)
// keeps its simulation; only its end ends it, and then the simulator quits as it does without instances.
TEST_F(ControlServerTest, AnInstanceOutlivesItsIdesSilenceAndEndsWithItsIde)
{
    const QByteArray name = uniqueName("held").toLatin1();
    IdeStandIn ide(sim.controlPort, name);
    const quint16 port = ide.waitForMonitoring();
    ASSERT_NE(port, 0) << ide.process.readAllStandardError().constData();
    EXPECT_TRUE(sim.log().contains(
        QStringLiteral("Instance %1 lives while its IDE (pid %2) runs").arg(QString::fromLatin1(name)).arg(ide.process.processId()).toLatin1()))
        << sim.log().constData();

    const QByteArray detached = "Monitor watchdog expired, IDE detached: \"" + name + '"';
    ide.signal(SIGSTOP);
    ASSERT_TRUE(waitUntil([&] { return sim.log().contains(detached); }, 10000)) << sim.log().constData();
    QThread::msleep(2000);
    TcpLink link;
    ASSERT_TRUE(link.open(port));
    EXPECT_EQ(link.send(LinkClient::frame(1, 0x05, {})).result(), quint8(PlcStop));
    ide.signal(SIGCONT);
    QThread::msleep(1000);
    EXPECT_EQ(link.send(LinkClient::frame(1, 0x05, {})).result(), quint8(PlcStop));
    EXPECT_FALSE(sim.log().contains("Destroying instance"));

    ide.process.kill();
    ASSERT_TRUE(ide.process.waitForFinished(5000));
    ASSERT_TRUE(sim.waitForExit(10000)) << sim.log().constData();
    EXPECT_EQ(sim.process.exitCode(), 0);
    EXPECT_TRUE(sim.log().contains("has exited, destroying instance: \"" + name + '"')) << sim.log().constData();
}

// The test's own link left unserved past the watchdog: the instance of a running creator stays.
TEST_F(ControlServerTest, AnIdeThatStopsMonitoringKeepsItsInstance)
{
    const quint16 port = dataPortOf(command(control, "CREATE_INSTANCE:watched:0\n"));
    ASSERT_NE(port, 0);
    TcpLink link;
    ASSERT_TRUE(link.open(port));
    ASSERT_TRUE(link.send(LinkClient::frame(1, 0x10, {})).received);
    ASSERT_TRUE(waitUntil([&] { return sim.log().contains("Monitor watchdog expired, IDE detached: \"watched\""); },
                          10000));
    EXPECT_FALSE(sim.waitForExit(4000));
    EXPECT_EQ(link.send(LinkClient::frame(1, 0x05, {})).result(), quint8(PlcStop));
    EXPECT_FALSE(sim.log().contains("Destroying instance"));
}

// Another IDE on the machine (a process of its own) with a PLC of the same name: while the IDE that made the
// instance runs, stopped too, nobody else replaces it, destroys it or ends the simulator; once that IDE has ended,
// the name is free again.
TEST_F(ControlServerTest, AnotherIdesInstanceIsNeitherReplacedNorDestroyedNorEndedWithTheSimulator)
{
    const QByteArray name = uniqueName("PLC_0_").toLatin1();
    IdeStandIn owner(sim.controlPort, name);
    const quint16 port = owner.waitForMonitoring();
    ASSERT_NE(port, 0) << owner.process.readAllStandardError().constData();
    TcpLink link;
    ASSERT_TRUE(link.open(port));
    ASSERT_NE(dataPortOf(command(control, "CREATE_INSTANCE:mine:0\n")), 0);

    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "the owner stopped" : "the owner running");
        if (stopped)
            owner.signal(SIGSTOP);
        EXPECT_EQ(command(control, "CREATE_INSTANCE:" + name + ":0\n"), "ERR:held\n");
        EXPECT_EQ(command(control, "DESTROY_INSTANCE:" + name + "\n"), "ERR:held\n");
        EXPECT_EQ(command(control, "SHUTDOWN\n"), "ERR:held\n");
        EXPECT_EQ(sim.process.state(), QProcess::Running);
        EXPECT_EQ(link.send(LinkClient::frame(1, 0x05, {})).result(), quint8(PlcStop));
    }
    owner.signal(SIGCONT);
    EXPECT_FALSE(sim.log().contains("Destroying instance: \"" + name + '"')) << sim.log().constData();
    EXPECT_TRUE(sim.log().contains("CREATE_INSTANCE of " + name + " refused: another IDE (pid "
                                   + QByteArray::number(owner.process.processId()) + ") runs an instance of that name"))
        << sim.log().constData();
    // Its own instances are still the requester's to replace and destroy.
    EXPECT_NE(dataPortOf(command(control, "CREATE_INSTANCE:mine:0\n")), 0);
    EXPECT_EQ(command(control, "DESTROY_INSTANCE:mine\n"), "OK\n");

    owner.process.kill();
    ASSERT_TRUE(owner.process.waitForFinished(5000));
    EXPECT_NE(dataPortOf(command(control, "CREATE_INSTANCE:" + name + ":0\n")), 0);
    EXPECT_EQ(command(control, "SHUTDOWN\n"), "OK\n");
    EXPECT_TRUE(sim.waitForExit(10000));
}

namespace {

// The start of a stand-in IDE in Python: its control line and the answer to the create of a name.
const char kCreatePrelude[] = R"(
import os, signal, socket, subprocess, sys, time
def create(port, name):
    control = socket.create_connection(("127.0.0.1", port))
    control.sendall(("CREATE_INSTANCE:" + name + ":0\n").encode())
    return control, control.makefile().readline().strip()
)";

QByteArray standInScript(const char *body)
{
    return QByteArray(kCreatePrelude) + body;
}

} // namespace

// An IDE that has ended while its parent has not collected it yet (a zombie) runs no more: its instance ends as
// that of an IDE reaped at once does, and the name is another's to take.
TEST_F(ControlServerTest, TheInstanceOfAnEndedIdeNotYetCollectedEnds)
{
    const QByteArray name = uniqueName("uncollected").toLatin1();
    QProcess parent;
    parent.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(standInScript(R"(
read, write = os.pipe()
ide = os.fork()
if ide == 0:
    control, reply = create(int(sys.argv[1]), sys.argv[2])
    os.write(write, (reply + "\n").encode())
    os._exit(0)
print(ide, os.fdopen(read).readline().strip(), flush=True)
time.sleep(600)
)")),
                  QString::number(sim.controlPort), QString::fromLatin1(name)});
    ASSERT_TRUE(waitUntil([&] { return parent.canReadLine() || parent.state() == QProcess::NotRunning; }, 20000));
    const QList<QByteArray> said = parent.readLine().trimmed().split(' ');
    ASSERT_EQ(said.size(), 2) << parent.readAllStandardError().constData();
    const QByteArray ide = said.at(0);
    ASSERT_TRUE(said.at(1).startsWith("OK:")) << said.at(1).constData();
    const auto state = [&ide] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(ide)));
        const QByteArray text = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
        const int close = text.lastIndexOf(')');
        return close < 0 ? '?' : text.mid(close + 2, 1).at(0);
    };
    ASSERT_TRUE(waitUntil([&] { return state() == 'Z'; }, 10000)) << state();

    EXPECT_TRUE(waitUntil([&] {
        return sim.log().contains("The IDE that created it (pid " + ide + ") has exited, destroying instance: \"" + name + '"');
    }, 10000)) << sim.log().constData();
    EXPECT_EQ(state(), 'Z');
    EXPECT_NE(dataPortOf(command(control, "CREATE_INSTANCE:" + name + ":0\n")), 0);
    parent.kill();
    parent.waitForFinished(5000);
}

// An IDE has ended and a later process took its id: that process is not the IDE, whose instance ends. The simulator
// and the stand-ins run in a process-id namespace of their own, where the test hands the ended IDE's id to the next
// process while the simulator is stopped, so that the simulator sees the id taken before it looks.
TEST(ControlServer, TheInstanceOfAnEndedIdeEndsWhenALaterProcessHasItsId)
{
    const QStringList isolate{QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--pid"),
                              QStringLiteral("--fork"), QStringLiteral("--mount-proc")};
    QProcess probe;
    probe.start(QStringLiteral("unshare"), isolate + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                                                 QStringLiteral("echo 50 > /proc/sys/kernel/ns_last_pid")});
    if (!probe.waitForFinished(20000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        QUORVANTIS_MISSING_PEER("no process-id namespace of this user's own (unshare, util-linux): "
                                << probe.readAllStandardError().toStdString());

    SimProcess sim;
    QProcess run;
    run.setProcessEnvironment(sim.process.processEnvironment());
    run.setProcessChannelMode(QProcess::MergedChannels);
    const QString log = sim.tempPath() + QStringLiteral("/sim.log");
    const QByteArray name = "reused";
    run.start(QStringLiteral("unshare"), isolate + QStringList{QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                                                               QString::fromLatin1(standInScript(R"(
program, port, udp, name, log = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
sim = subprocess.Popen([program, "--server", "--control-port", str(port), "--udp-port", udp],
                       stdout=open(log, "wb"), stderr=subprocess.STDOUT)
for _ in range(400):
    try:
        socket.create_connection(("127.0.0.1", port)).close()
        break
    except OSError:
        time.sleep(0.05)
created, created_w = os.pipe()
go, go_w = os.pipe()
ide = os.fork()
if ide == 0:
    control, reply = create(port, name)
    os.write(created_w, (reply + "\n").encode())
    os.read(go, 1)
    os._exit(0)
print("created", os.fdopen(created).readline().strip(), flush=True)
os.kill(sim.pid, signal.SIGSTOP)
os.write(go_w, b"x")
os.waitpid(ide, 0)
time.sleep(0.2)  # the next process starts clock ticks later
with open("/proc/sys/kernel/ns_last_pid", "w") as last:
    last.write(str(ide - 1))
taker = os.fork()
if taker == 0:
    time.sleep(600)
    os._exit(0)
print("id taken", taker == ide, flush=True)
os.kill(sim.pid, signal.SIGCONT)
line = "has exited, destroying instance: \"" + name + "\""
for _ in range(200):
    if line in open(log).read():
        break
    time.sleep(0.05)
control, reply = create(port, name)
print("taken again", reply, flush=True)
control.sendall(b"SHUTDOWN\n")
control.makefile().readline()
sim.wait(20)
os.kill(taker, signal.SIGKILL)
)")),
                                                               QStringLiteral(QUORVANTIS_SIM_PROGRAM),
                                                               QString::number(sim.controlPort),
                                                               QString::number(sim.silentUdpPort),
                                                               QString::fromLatin1(name), log});
    ASSERT_TRUE(run.waitForFinished(120000));
    const QByteArray output = run.readAll();
    QFile logFile(log);
    const QByteArray simLog = logFile.open(QIODevice::ReadOnly) ? logFile.readAll() : QByteArray();
    const QByteArray all = output + "\n--- simulator\n" + simLog;
    ASSERT_TRUE(output.contains("created OK:")) << all.constData();
    ASSERT_TRUE(output.contains("id taken True")) << all.constData();
    EXPECT_TRUE(simLog.contains("has exited, destroying instance: \"reused\"")) << all.constData();
    EXPECT_TRUE(output.contains("taken again OK:")) << all.constData();
    EXPECT_EQ(run.exitCode(), 0) << all.constData();
}

// Without a runtime folder, and with the fallback in the temporary folder
// taken by another account, the lock lies in the user's cache folder.
TEST(ControlServer, ThePlantedRuntimeFolderOfAnotherAccountMovesTheLockToTheUsersCache)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    SimProcess sim;
    const QString planted = sim.tempPath() + QStringLiteral("/runtime-") + qEnvironmentVariable("USER", "root");
    ASSERT_TRUE(QDir().mkpath(planted));
    ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), other.uid(), gid_t(-1)), 0);
    const QString cache = sim.tempPath() + QStringLiteral("/cache");
    QProcessEnvironment env = sim.process.processEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    env.insert(QStringLiteral("USER"), qEnvironmentVariable("USER", "root"));
    sim.process.setProcessEnvironment(env);
    sim.process.setWorkingDirectory(sim.tempPath());
    sim.start();
    QTcpSocket control;
    ASSERT_TRUE(sim.connectControl(control)) << sim.log().constData();
    EXPECT_TRUE(QFileInfo::exists(cache + QStringLiteral("/QuorvantisSIM/QuorvantisSIM.singleinstance.lock")));
    EXPECT_FALSE(QFileInfo::exists(sim.tempPath() + QStringLiteral("/QuorvantisSIM.singleinstance.lock")));
    EXPECT_EQ(command(control, "SHUTDOWN\n"), "OK\n");
}

// The IDE of the first instance goes silent just as the name is created again:
// its detach is on its way while the second instance is made.
TEST(ControlServer, ALateDetachOfAReplacedInstanceLeavesTheNewOne)
{
    SimServer server;
    const quint16 controlPort = freePort();
    ASSERT_TRUE(server.listen(controlPort));
    std::atomic<bool> detachSent{false};
    int created = 0;
    QObject::connect(&server, &SimServer::instanceCreated, [&](const QString &, PLCInstance *instance) {
        if (created++ == 0)
            QObject::connect(instance, &PLCInstance::finished, instance, [&detachSent, instance] {
                if (!detachSent.exchange(true))
                    emit instance->ideDetached();
            }, Qt::DirectConnection);
    });
    QTcpSocket control;
    control.connectToHost(QHostAddress::LocalHost, controlPort);
    ASSERT_TRUE(waitUntil([&] { return control.state() == QAbstractSocket::ConnectedState; }));
    auto create = [&] {
        control.write("CREATE_INSTANCE:PLC1:0\n");
        waitUntil([&] { return control.canReadLine(); }, 20000);
        return dataPortOf(control.readLine());
    };
    ASSERT_NE(create(), 0);
    const quint16 second = create();
    ASSERT_NE(second, 0);
    ASSERT_TRUE(detachSent);
    QCoreApplication::sendPostedEvents();
    TcpLink link;
    EXPECT_TRUE(link.open(second));
    EXPECT_TRUE(link.send(LinkClient::frame(1, 0x10, {})).received);
}

TEST_F(ControlServerTest, AnEndlessScanNeverTakesTheSimulatorDown)
{
    using namespace Code;
    constexpr quint16 CJ = 0x0010, INC = 0x0040;
    // P0: LD SM0; INC D30; CJ P0 — never reaches END.
    const std::vector<quint16> endless = join({{CodeWord::HeaderP, LD, 12352, INC}, D(30), {CJ}, K(0), {END}});
    const std::vector<quint16> counting = join({{LD, 12352, INC}, D(30), {END}});
    QFile progCfgFile(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/ProgCfg.xml"));
    ASSERT_TRUE(progCfgFile.open(QIODevice::ReadOnly));
    const QByteArray progCfg = progCfgFile.readAll();
    auto startRunning = [&](TcpLink &link, const QByteArray &name, const std::vector<quint16> &code) {
        const quint16 port = dataPortOf(command(control, "CREATE_INSTANCE:" + name + ":0\n"));
        ASSERT_NE(port, 0);
        ASSERT_TRUE(link.open(port));
        ASSERT_EQ(download(link, "0:/APP", program(code)), 0);
        ASSERT_EQ(download(link, "ProgCfg", progCfg), 0);
        ASSERT_EQ(link.send(LinkClient::frame(1, 0x01, Bytes::be16(0x0010) + Bytes::zeros(16))).result(), 0);
        link.send(LinkClient::frame(1, 0x04, QByteArray(1, char(PlcRun)) + Bytes::zeros(16)));
    };
    auto advancing = [](TcpLink &link) {
        const qint64 before = readRegister(link, 8, 6144 + 60);
        return waitUntil([&] { return readRegister(link, 8, 6144 + 60) != before; });
    };

    TcpLink beside, endlessLink;
    startRunning(beside, uniqueName("beside").toUtf8(), counting);
    const QByteArray endlessName = uniqueName("endless").toUtf8();
    startRunning(endlessLink, endlessName, endless);
    ASSERT_TRUE(advancing(endlessLink));
    EXPECT_EQ(command(control, "DESTROY_INSTANCE:" + endlessName + "\n"), "OK\n");
    EXPECT_TRUE(waitUntil([&] { return sim.log().contains("Destroying instance: \"" + endlessName + '"'); }));
    EXPECT_TRUE(advancing(beside));

    // Shut down with one instance looping and one in Stop.
    TcpLink again;
    startRunning(again, endlessName, endless);
    ASSERT_TRUE(advancing(again));
    ASSERT_EQ(beside.send(LinkClient::frame(1, 0x04, QByteArray(1, char(PlcStop)) + Bytes::zeros(16))).result(),
              PlcStop);
    EXPECT_EQ(command(control, "SHUTDOWN\n"), "OK\n");
    ASSERT_TRUE(sim.waitForExit(10000)) << sim.log().right(3000).constData();
    EXPECT_EQ(sim.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.process.exitCode(), 0);
    EXPECT_FALSE(sim.log().contains("Timeout waiting for instance thread"));
    EXPECT_FALSE(sim.log().contains("Instance thread slow to stop"));
}

namespace {

// What the Python Modbus master says after reading D0 and D1 and writing D2 at host:port.
QByteArray masterExchange(const QHostAddress &host, quint16 port)
{
    QProcess master;
    master.start(QStringLiteral("/usr/bin/python3"), {modbusTestScript("modbus_client.py"), QString::number(port),
                                                      QStringLiteral("1"), host.toString()});
    if (!master.waitForFinished(20000))
        master.kill();
    return master.readAllStandardOutput().trimmed();
}

// Runs the PLC on the link with its Modbus TCP slave on a free port at address, and answers the port once the
// simulator listens there (0 when it does not). Another program may take a free port before the slave listens on
// it: the PLC is then stopped and its slave given another.
quint16 runWithModbusSlave(SimProcess &sim, TcpLink &link, const QHostAddress &address)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const quint16 port = freePort();
        if (download(link, "MTSLAVE", "<MTSlave Port=\"" + QByteArray::number(port) + "\"/>") != 0
            || link.send(LinkClient::frame(1, 0x01, Bytes::be16(0x0010) + Bytes::zeros(16))).result() != 0)
            return 0;
        link.send(LinkClient::frame(1, 0x04, QByteArray(1, char(PlcRun)) + Bytes::zeros(16)));
        const QByteArray taken = "Unable to listen on " + address.toString().toUtf8() + " port " + QByteArray::number(port);
        const auto listens = [&] { return processListensOn(sim.process.processId(), port); };
        waitUntil([&] { return listens() || sim.log().contains(taken); }, 30000);
        if (listens())
            return port;
        link.send(LinkClient::frame(1, 0x04, QByteArray(1, char(PlcStop)) + Bytes::zeros(16)));
    }
    return 0;
}

} // namespace

// A simulated PLC's Modbus TCP slave listens where the simulator's ports do: a
// master reaches it at the simulator's address and at no other of this machine.
TEST(SimulatorModbusSlave, ListensOnTheSimulatorsAddressOnly)
{
    struct Case {
        QHostAddress listen;
        QHostAddress other;
    };
    std::vector<Case> cases{{QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("127.0.0.2"))},
                            {QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(QStringLiteral("127.0.0.1"))}};
    const QHostAddress outside = outsideAddress();
    if (!outside.isNull())
        cases.push_back({outside, QHostAddress(QStringLiteral("127.0.0.1"))});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.listen.toString().toStdString());
        SimProcess sim;
        sim.host = c.listen;
        sim.extraArguments = QStringList{QStringLiteral("--listen-address"), c.listen.toString()};
        sim.start();
        QTcpSocket control;
        ASSERT_TRUE(sim.connectControl(control)) << sim.log().constData();
        const quint16 dataPort = dataPortOf(command(control, "CREATE_INSTANCE:mtslave:0\n"));
        ASSERT_NE(dataPort, 0);
        TcpLink link;
        ASSERT_TRUE(link.open(dataPort, c.listen));
        using namespace Code;
        ASSERT_EQ(download(link, "0:/APP", program(join({{LD, 12352, MOV}, K(42), D(0), {END}}))), 0);
        ASSERT_EQ(download(link, "ProgCfg",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<ProgCfg><Config><MTSLAVE/></Config><MAIN/></ProgCfg>"),
                  0);
        const quint16 slavePort = runWithModbusSlave(sim, link, c.listen);
        ASSERT_NE(slavePort, 0) << sim.log().constData();

        QByteArray answer;
        EXPECT_TRUE(waitUntil([&] { return (answer = masterExchange(c.listen, slavePort)) == "read 42 0 wrote 5"; },
                              30000))
            << answer.constData();
        // Bound to its address alone, no other's nor all of them: a master at another address reaches no simulator.
        // (A master's exchange there says nothing: another program may take the port at that address.)
        EXPECT_EQ(processListeningAddresses(sim.process.processId(), slavePort), QList<QHostAddress>{c.listen});
        // Another account of this machine reads nothing at the simulator's address.
        const QuorvantisTest::OtherAccount account;
        if (account.available() && c.listen.isLoopback()) {
            const QByteArray readD0 = QByteArray::fromHex("000100000006010300000001");
            EXPECT_EQ(account.run(QStringLiteral("/usr/bin/python3"),
                                  QuorvantisTest::peerScript("tcp", slavePort, readD0, c.listen.toString()))
                          .trimmed(),
                      QByteArray("closed"));
            EXPECT_TRUE(waitUntil([&] { return sim.log().contains("is not the simulator's account"); }))
                << sim.log().constData();
        }
        const QByteArray listening = "Modbus TCP Slave listening on " + c.listen.toString().toUtf8() + " port "
                                     + QByteArray::number(slavePort);
        // The plain line comes after the warning, when there is one.
        EXPECT_TRUE(waitUntil([&] { return sim.log().contains(listening + '\n'); })) << sim.log().constData();
        EXPECT_EQ(sim.log().contains(listening + ": reachable from the network"), !c.listen.isLoopback())
            << sim.log().constData();
        command(control, "SHUTDOWN\n");
        EXPECT_TRUE(sim.waitForExit(10000));
    }
}
