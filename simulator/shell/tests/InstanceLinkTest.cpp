#include <firmware/tests/FirmwareFixture.h>
#include "LinkClient.h"

#include <shell/PLCInstance.h>
#include <firmware/PlcLinkHandler.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

using namespace Code;

namespace {

QByteArray dataFile(const char *name)
{
    QFile file(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/") + QString::fromUtf8(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray program(const std::vector<quint16> &words)
{
    QByteArray bytes;
    for (quint16 w : words)
        bytes += Bytes::of({char(w & 0xFF), char(w >> 8)});
    return bytes;
}

// LD SM0 (always on while running), MOV K42 D10, then Y0 := M0.
const std::vector<quint16> kMoveAndCopy = join({{LD, 12352, MOV}, K(42), D(10), {LD, M(0), OUT, Y(0), END}});
const std::vector<quint16> kTwoCoils = {LD, M(0), OUT, Y(0), LD, M(0), OUT, Y(1), END};

QByteArray accessRecord(quint16 flags, const QByteArray &control, const QByteArray &write,
                        const QByteArray &read = Bytes::zeros(16))
{
    return control + write + read + Bytes::of({char(flags), char(flags >> 8), 0, 0});
}

} // namespace

class InstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        startInstance();
    }

    void TearDown() override { plc.reset(); }

    void startInstance()
    {
        plc = std::make_unique<PLCInstance>(QStringLiteral("plc1"), m_root.path());
        plc->start();
        link.setInstance(plc.get());
    }

    void restartInstance()
    {
        plc.reset();
        startInstance();
    }

    quint32 state() const { return link.send(1, 0x05).result(); }

    // Downloads the program and the configuration and runs them.
    void downloadAndRun(const std::vector<quint16> &code, const QByteArray &progCfg = dataFile("LinkProgCfg.xml"))
    {
        ASSERT_EQ(link.runControl(PlcStop).result(), PlcStop);
        ASSERT_EQ(link.download("0:/APP", program(code)).back(), 0);
        ASSERT_EQ(link.download("ProgCfg", progCfg).back(), 0);
        ASSERT_EQ(link.clear(0x0010), 0);
        link.runControl(PlcRun);
        ASSERT_TRUE(LinkClient::waitFor([this] { return state() == PlcRun; }));
    }

    QString rootPath(const char *name) const { return m_root.filePath(QString::fromUtf8(name)); }
    QString outsidePath() const { return QDir(m_root.path()).absoluteFilePath(QStringLiteral("../qv-outside")); }

    QTemporaryDir m_root;
    std::unique_ptr<PLCInstance> plc;
    LinkClient link{nullptr};
};

TEST_F(InstanceTest, DownloadCompleteLoadsTheCodeAndTheLinkDrivesIt)
{
    const LinkReply connect = link.send(1, 0x00);
    EXPECT_EQ(connect.raw.size(), 6);
    EXPECT_EQ(connect.command, 0x00);
    const LinkReply info = link.send(1, 0x02);
    EXPECT_TRUE(info.payload.startsWith("TYPE:Z907-K3-T5#ID:13440555#COMMAX:0400#MAC:"));
    EXPECT_TRUE(info.payload.contains("#GW:0:0:0:0"));
    EXPECT_EQ(state(), quint32(PlcStop));  // a fresh instance starts stopped

    downloadAndRun(kMoveAndCopy);
    EXPECT_TRUE(QFile::exists(rootPath("APP.att")));
    EXPECT_TRUE(QFile::exists(rootPath("ProgCfg.att")));
    ASSERT_TRUE(LinkClient::waitFor([this] { return link.readRegister(8, 6144 + 20) == 42; }));
    EXPECT_EQ(link.readRegister(1, 12432), 1);  // SM80: MBMASTER listed, no module takes it

    // The IDE sends a BOOL with length 0 and its one value byte.
    EXPECT_EQ(link.writeRegister(1, M(0), QByteArray(1, '\1'), 0), 2);
    EXPECT_TRUE(LinkClient::waitFor([this] { return link.readRegister(1, Y(0)) == 1; }));
    EXPECT_EQ(link.writeRegister(1, M(0), QByteArray(1, '\0'), 1), 2);
    EXPECT_TRUE(LinkClient::waitFor([this] { return link.readRegister(1, Y(0)) == 0; }));
    EXPECT_EQ(link.writeRegister(0xFFFF, 6144 + 40, QByteArray("\x34\x12", 2), 2), 2);
    EXPECT_TRUE(LinkClient::waitFor([this] { return link.readRegister(8, 6144 + 40) == 0x1234; }));

    // Texts end with one zero byte after an odd count, a zero word after an even one.
    ASSERT_EQ(link.writeRegister(0xFFFF, 6144 + 60, QByteArray(6, '\xFF'), 6), 2);
    ASSERT_EQ(link.writeRegister(17, 6144 + 60, QByteArray("abc", 4), 4), 2);
    ASSERT_EQ(link.writeRegister(0xFFFF, 6144 + 70, QByteArray("\xFF\xFF\xFF\xFF", 4), 4), 2);
    ASSERT_EQ(link.writeRegister(17, 6144 + 70, QByteArray("ab", 3), 3), 2);
    ASSERT_TRUE(LinkClient::waitFor([this] { return link.readRegister(10, 6144 + 70) == 0x00006261; }));
    EXPECT_EQ(link.readRegister(10, 6144 + 60), 0x00636261);
    EXPECT_EQ(link.readRegister(9, 6144 + 64), 0xFFFF);

    // Offsets from the link are checked against the device image.
    EXPECT_EQ(link.writeRegister(0xFFFD, 26624 * 8, QByteArray("\x55", 1), 8), 2);
    const LinkReply outside = link.send(1, 0x14, Bytes::be16(1) + Bytes::of({8, 1}) + Bytes::be16(0xFFFF));
    EXPECT_EQ(outside.raw.size(), 6);
    EXPECT_EQ(outside.command, 0x14);

    // A download while running is loaded by the next run step, without a stop.
    const std::vector<quint16> moveOther = join({{LD, 12352, MOV}, K(77), D(10), {END}});
    ASSERT_EQ(link.download("APP", program(moveOther)).back(), 0);
    ASSERT_EQ(link.clear(0x0010), 0);
    EXPECT_TRUE(LinkClient::waitFor([this] { return link.readRegister(8, 6144 + 20) == 77; }));
    EXPECT_EQ(state(), quint32(PlcRun));

    const LinkReply clock = link.send(1, 0x40);
    ASSERT_EQ(clock.payload.size(), 6);
    quint8 now[7];
    osLocalTime(now);
    EXPECT_EQ(quint8(clock.payload[0]), now[0]);
    EXPECT_EQ(link.send(1, 0x41, Bytes::zeros(22)).result(), 0);
    EXPECT_FALSE(link.send(1, 0x41, Bytes::zeros(10)).received);

    const LinkReply unknown = link.send(1, 0x03);
    EXPECT_EQ(unknown.command, 0xFFFF);
    EXPECT_EQ(unknown.raw.size(), 6);
    EXPECT_FALSE(link.send(1, 0x04, Bytes::zeros(16)).received);  // payload of 16 bytes: no reply

    QByteArray corrupt = LinkClient::frame(1, 0x05, {});
    corrupt[corrupt.size() - 1] = char(corrupt[corrupt.size() - 1] ^ 1);
    EXPECT_FALSE(link.sendFrame(corrupt).received);
}

TEST_F(InstanceTest, AxisMonitorAnswersAsHardwareWithoutAxes)
{
    auto axis = [this](quint8 mode, quint32 channel, quint32 interval) {
        const QByteArray payload = Bytes::of({char(mode), 0}) + Bytes::le32(0) + Bytes::le32(channel)
                                   + Bytes::le32(interval);
        return link.send(2, 0x11, payload).result();
    };
    EXPECT_EQ(axis(1, 5, 10), 82);
    EXPECT_EQ(axis(2, 1, 0), 81);
    EXPECT_EQ(axis(2, 1, 100), 0);
    EXPECT_EQ(axis(1, 1, 10), 83);
    EXPECT_FALSE(link.send(2, 0x10).received);
}

TEST_F(InstanceTest, ReDownloadReplacesTheFileOnlyWhenComplete)
{
    const QByteArray first = program(kMoveAndCopy);
    ASSERT_EQ(link.download("APP", first), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(link.download("APP", first), std::vector<int>{130});

    const QByteArray second = program(kTwoCoils);
    ASSERT_EQ(link.send(128, 0x21, LinkClient::fileInfo(second) + "APP" + '\0').result(), 0);
    ASSERT_EQ(link.send(128, 0x22, second.left(4)).result(), 0);
    EXPECT_EQ(link.send(128, 0x24).result(), 129);  // fewer bytes than announced
    QFile stored(rootPath("APP"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), first);
    EXPECT_EQ(link.download("APP", first), std::vector<int>{130});  // still verifies

    // An interrupted transfer followed by a new one leaves no half file behind either.
    ASSERT_EQ(link.send(128, 0x21, LinkClient::fileInfo(second) + "APP" + '\0').result(), 0);
    ASSERT_EQ(link.send(128, 0x22, second.left(4)).result(), 0);
    EXPECT_EQ(link.download("HARD", "<Hdconfig/>").back(), 0);
    EXPECT_EQ(link.download("APP", first), std::vector<int>{130});

    // Upload: the stored information and the content, without any password digest.
    const LinkReply prepared = link.send(128, 0x31, LinkClient::fileInfo({}, false) + "APP" + '\0');
    ASSERT_EQ(prepared.length, 72u);
    EXPECT_EQ(prepared.payload.left(4), Bytes::le32(quint32(first.size())));
    EXPECT_EQ(prepared.payload.mid(20, 16), Bytes::zeros(16));
    const LinkReply chunk = link.send(128, 0x32, Bytes::be32(100000));
    EXPECT_EQ(chunk.payload, first);
    EXPECT_EQ(link.send(128, 0x33, Bytes::be32(512)).length, 0u);
    EXPECT_EQ(link.send(128, 0x34).result(), 0);
    EXPECT_EQ(link.send(128, 0x31, LinkClient::fileInfo({}, false) + "NONE" + '\0').result(), 128);
}

TEST_F(InstanceTest, LinkFileNamesStayInsideTheInstanceFolder)
{
    const QByteArray escape = QDir(m_root.path()).relativeFilePath(outsidePath()).toUtf8();
    for (const QByteArray &name : {escape, outsidePath().toUtf8(), QByteArray("sub/APP"), QByteArray("..\\APP"),
                                   QByteArray("C:APP"), QByteArray(".."), QByteArray("0:/")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(link.download(name, "data"), std::vector<int>{133});
        EXPECT_EQ(link.send(128, 0x31, LinkClient::fileInfo({}, false) + name + '\0').result(), 133);
    }
    EXPECT_FALSE(QFile::exists(outsidePath()));
    EXPECT_FALSE(QFile::exists(outsidePath() + QStringLiteral(".att")));
    EXPECT_EQ(link.download("0:/HARD", "<Hdconfig/>").back(), 0);
    EXPECT_TRUE(QFile::exists(rootPath("HARD")));
}

TEST_F(InstanceTest, AccessLevelGuardsEveryDownloadAndTheControlOperations)
{
    const QByteArray control = Bytes::md5("control");
    const QByteArray write = Bytes::md5("write");
    // Level 2 (write protected), run/stop and clock need the control password.
    ASSERT_EQ(link.download("AccInfo", accessRecord(0x0006, control, write)).back(), 0);
    EXPECT_TRUE(QFile::exists(rootPath("ACCINFO")));
    ASSERT_EQ(link.clear(0x0020), 0);

    EXPECT_EQ(link.download("NEWNAME", "x"), std::vector<int>{132});  // a new name is checked too
    EXPECT_EQ(link.download("NEWNAME", "x", write).back(), 0);
    EXPECT_EQ(link.runControl(PlcRun).result(), 10);
    EXPECT_EQ(link.runControl(PlcStop, control).result(), PlcStop);
    EXPECT_EQ(link.send(1, 0x41, Bytes::zeros(22)).result(), 10);
    EXPECT_EQ(link.send(128, 0x31, LinkClient::fileInfo({}, false) + "NEWNAME" + '\0').result(), 136);
    EXPECT_EQ(link.send(128, 0x31, LinkClient::fileInfo({}, false, write) + "ACCINFO" + '\0').result(), 136);

    // A record damaged on disk stops the PLC at the reload; the record in force
    // stays, with its passwords, so a good record can still be brought in.
    QFile record(rootPath("ACCINFO"));
    ASSERT_TRUE(record.open(QIODevice::ReadWrite));
    record.seek(48);
    record.write(QByteArray(2, '\0'));  // clear every protection flag
    record.close();
    EXPECT_EQ(link.clear(0x0020), 1);
    EXPECT_EQ(state(), quint32(PlcStop));
    EXPECT_EQ(link.runControl(PlcRun).result(), 10);
    EXPECT_EQ(link.download("NEWNAME", "y"), std::vector<int>{132});
    EXPECT_EQ(link.download("NEWNAME", "y", write).back(), 0);
    const QByteArray other = Bytes::md5("other");
    ASSERT_EQ(link.download("AccInfo", accessRecord(0x0006, other, write), write).back(), 0);
    EXPECT_EQ(link.clear(0x0020), 0);
    EXPECT_EQ(link.runControl(PlcStop, control).result(), 10) << "the new record is in force";
    EXPECT_EQ(link.runControl(PlcStop, other).result(), PlcStop);
    // Damage the record again: the restart below must find it invalid.
    ASSERT_TRUE(record.open(QIODevice::ReadWrite));
    record.seek(48);
    record.write(QByteArray(2, '\0'));
    record.close();

    // Fail closed at start as well: only a missing record runs unprotected.
    restartInstance();
    EXPECT_EQ(link.runControl(PlcRun, control).result(), 9);
    QFile::remove(rootPath("ACCINFO.att"));
    restartInstance();
    EXPECT_EQ(link.runControl(PlcRun).result(), PlcRun);
}

TEST_F(InstanceTest, ClearFlagsRunInOrderAndStopAtARefusedCheck)
{
    const QByteArray write = Bytes::md5("write");
    // Level 1: clearing the program needs the write password.
    ASSERT_EQ(link.download("ACCINFO", accessRecord(0x0001, Bytes::zeros(16), write)).back(), 0);
    ASSERT_EQ(link.clear(0x0020), 0);
    EXPECT_EQ(link.clear(0x0011), 10);
    EXPECT_EQ(link.clear(0x0011, write), 0);
    // Every step of a factory reset is checked in order, the program clear first.
    EXPECT_EQ(link.clear(0xFFFF), 10);
    EXPECT_EQ(link.clear(0xFFFF, write), 0);  // the record is gone until a restart
    EXPECT_EQ(link.runControl(PlcRun).result(), 9);
    EXPECT_EQ(link.send(1, 0x01, Bytes::be16(0)).result(), 1);  // short request

    // A factory reset of a PLC that never had an access record.
    QFile::remove(rootPath("ACCINFO.att"));
    restartInstance();
    const quint32 before = state();
    EXPECT_EQ(link.clear(0xFFFF), 0);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(link.readRegister(1, 12352 + 61), 0);  // no hardware error
}

TEST_F(InstanceTest, RetainedVariablesSurviveARestart)
{
    downloadAndRun({END});
    // D20 is retained, D21 is not and has the initial value 7.
    ASSERT_TRUE(LinkClient::waitFor([this] { return link.readRegister(8, 6144 + 42) == 7; }));
    ASSERT_EQ(link.writeRegister(0xFFFF, 6144 + 40, QByteArray("\x39\x30", 2), 2), 2);
    ASSERT_EQ(link.writeRegister(0xFFFF, 6144 + 42, QByteArray("\x63\x00", 2), 2), 2);
    ASSERT_TRUE(LinkClient::waitFor([this] { return link.readRegister(8, 6144 + 42) == 99; }));

    restartInstance();
    EXPECT_EQ(link.readRegister(8, 6144 + 40), 12345);
    EXPECT_EQ(link.readRegister(8, 6144 + 42), 7);
    EXPECT_EQ(state(), quint32(PlcRun));  // the stored run flag
}

TEST_F(InstanceTest, ScrambledDownloadsAreReadBackPlain)
{
    ASSERT_EQ(link.download("APP", program(kMoveAndCopy), Bytes::zeros(16), true).back(), 0);
    ASSERT_EQ(link.download("ProgCfg", dataFile("LinkProgCfg.xml"), Bytes::zeros(16), true).back(), 0);
    QFile stored(rootPath("ProgCfg"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), LinkClient::scramble(dataFile("LinkProgCfg.xml")));  // kept as transferred
    ASSERT_EQ(link.clear(0x0010), 0);
    link.runControl(PlcRun);
    ASSERT_TRUE(LinkClient::waitFor([this] { return link.readRegister(8, 6144 + 20) == 42; }));
    EXPECT_EQ(link.readRegister(1, 12432), 1);  // the configuration was parsed: SM80
    EXPECT_EQ(link.download("ProgCfg", dataFile("LinkProgCfg.xml"), Bytes::zeros(16), true), std::vector<int>{130});
}

TEST_F(InstanceTest, ADownloadWhoseProgramCannotBeLoadedIsGivenUpAndStopsThePlc)
{
    // No APP on the device: the download end cannot be loaded and is given up
    // after a few attempts, with the PLC stopped.
    ASSERT_EQ(link.runControl(PlcRun).result(), PlcRun);
    ASSERT_EQ(link.clear(0x0010), 0);
    ASSERT_TRUE(LinkClient::waitFor([&] { return state() == PlcStop; }));

    // Once given up, the PLC runs again on request; a good download loads.
    ASSERT_EQ(link.runControl(PlcRun).result(), PlcRun);
    downloadAndRun(kMoveAndCopy);
    EXPECT_TRUE(LinkClient::waitFor([this] { return link.readRegister(8, 6144 + 20) == 42; }));
}

TEST_F(InstanceTest, RunControlAnswersWithTheStateReachedWhenTheInstanceThreadIsLate)
{
    // The instance thread is held up (as on a loaded machine) past the reply's
    // short pause: the reply still tells the state the request reached.
    for (quint8 requested : {quint8(PlcRun), quint8(PlcStop), quint8(PlcRun)}) {
        std::atomic<bool> held{false};
        QMetaObject::invokeMethod(plc.get(), [&held] {
            held = true;
            QThread::msleep(100);
        });
        ASSERT_TRUE(LinkClient::waitFor([&held] { return held.load(); }));
        EXPECT_EQ(link.runControl(requested).result(), requested);
        EXPECT_EQ(state(), requested);
    }
}

TEST_F(InstanceTest, DamagedConfigurationDoesNotKeepTheProgramFromRunning)
{
    downloadAndRun(kMoveAndCopy, "<ProgCfg><MAIN><Var Name=\"D1\"");
    ASSERT_TRUE(LinkClient::waitFor([this] { return link.readRegister(8, 6144 + 20) == 42; }));
    const QStringList lines = plc->messageStore()->diagnosis().lines();
    EXPECT_TRUE(lines.filter(QStringLiteral("Failed to parse PLC Config file")).size() >= 1);
}

namespace {

QByteArray words(std::initializer_list<quint16> list)
{
    QByteArray out;
    for (quint16 w : list)
        out += Bytes::be16(w);
    return out;
}

QByteArray breakpointRecord(quint32 id, quint32 position, bool truncated = false)
{
    QByteArray r = Bytes::be32(1) + Bytes::be16(7) + Bytes::be32(0);
    r += Bytes::be32(id) + QByteArray(1, '\1') + Bytes::be32(position) + Bytes::be32(0) + QByteArray(1, '\0')
         + Bytes::be32(0) + Bytes::be32(0) + Bytes::zeros(2);
    return truncated ? r.left(r.size() - 5) : r;
}

} // namespace

TEST_F(InstanceTest, MonitorReportsValuesAndASilentIdeDetachesUntilItReadsAgain)
{
    downloadAndRun(kMoveAndCopy);
    std::atomic<bool> detached{false};
    QObject::connect(plc.get(), &PLCInstance::ideDetached, plc.get(), [&detached] { detached = true; },
                     Qt::DirectConnection);
    // Bits Y0 and M0; D10 as two bytes; the Motor instance at path 1.
    const QByteArray config = words({2, 1, 1, 0, Y(0), M(0), 7, 0x40, 0, 0, 2, 0, 6144 + 20, 1, 1});
    const LinkReply configured = link.send(1, 0x10, config);
    EXPECT_EQ(configured.be32(0), quint32(config.size()));
    ASSERT_EQ(link.writeRegister(1, M(0), QByteArray(1, '\1'), 1), 2);
    ASSERT_TRUE(LinkClient::waitFor([this] { return link.readRegister(1, Y(0)) == 1; }));

    // Write-fb-variable: path 1, variable 0 (INT) := 0x0102.
    EXPECT_TRUE(link.send(1, 0x15, words({1, 1, 0, 2}) + QByteArray("\x02\x01", 2)).received);
    EXPECT_FALSE(link.send(1, 0x15, words({1, 1, 9, 2}) + QByteArray("\x02\x01", 2)).received);
    LinkReply monitor;
    ASSERT_TRUE(LinkClient::waitFor([&] {
        monitor = link.send(1, 0x11);
        return monitor.payload.endsWith(QByteArray("\x02\x01\x00", 3));
    }));
    const QByteArray expected = QByteArray(5, '\0')                                    // not paused
                                + Bytes::be16(0x0003)                                  // Y0, M0
                                + Bytes::be16(7) + Bytes::be16(0x40) + Bytes::be32(0)  // register head
                                + Bytes::be16(2) + QByteArray("\x2A\x00", 2)           // D10
                                + words({1, 1}) + Bytes::be32(3) + QByteArray("\x02\x01\x00", 3);
    EXPECT_EQ(monitor.payload, expected);

    EXPECT_TRUE(LinkClient::waitFor([&detached] { return detached.load(); }, 5000));
    // An IDE that was only late reads on with its configuration: the instance's values are in the reply again.
    EXPECT_EQ(link.send(1, 0x11).payload, expected);
}

TEST_F(InstanceTest, BreakpointsAndStepsThroughTheLink)
{
    downloadAndRun(kTwoCoils);
    ASSERT_TRUE(link.send(1, 0x10, words({0, 0, 0, 0})).received);
    auto pause = [this] {
        const LinkReply r = link.send(1, 0x11);
        return std::make_pair(int(quint8(r.payload[0])), qint32(r.be32(1)));
    };
    EXPECT_EQ(pause(), std::make_pair(0, 0));
    ASSERT_TRUE(link.send(1, 0x20, Bytes::be32(1) + breakpointRecord(1, 4)).received);
    ASSERT_TRUE(LinkClient::waitFor([&] { return pause() == std::make_pair(1, 4); }));

    // A truncated second record applies nothing and gets no reply.
    EXPECT_FALSE(link.send(1, 0x20, Bytes::be32(2) + breakpointRecord(2, 6) + breakpointRecord(3, 8, true)).received);
    EXPECT_EQ(pause(), std::make_pair(1, 4));

    ASSERT_TRUE(link.send(1, 0x22, Bytes::be32(1) + Bytes::be32(6)).received);  // step over to 6
    ASSERT_TRUE(LinkClient::waitFor([&] { return pause() == std::make_pair(1, 6); }));
    EXPECT_FALSE(link.send(1, 0x22, Bytes::be32(3) + Bytes::be32(6)).received);  // count past the payload

    ASSERT_TRUE(link.send(1, 0x23).received);  // run on: the breakpoint at 4 holds again
    ASSERT_TRUE(LinkClient::waitFor([&] { return pause() == std::make_pair(1, 4); }));
    ASSERT_TRUE(link.send(1, 0x21).received);
    EXPECT_TRUE(LinkClient::waitFor([&] { return pause() == std::make_pair(0, 0); }));
}

// A scan held at a breakpoint holds up its run step, yet the watchdog still
// fires on the PLC's own thread when the IDE falls silent: the IDE counts as
// detached and the scan runs on.
TEST_F(InstanceTest, AScanPausedAtABreakpointRunsOnWhenTheIdeFallsSilent)
{
    constexpr quint16 kInc = 0x0040;
    downloadAndRun(join({{LD, 12352, kInc}, D(30), {END}}));
    std::atomic<bool> detached{false};
    std::atomic<QThread *> detachThread{nullptr};
    QObject::connect(
        plc.get(), &PLCInstance::ideDetached, plc.get(),
        [&] {
            detachThread = QThread::currentThread();
            detached = true;
        },
        Qt::DirectConnection);
    ASSERT_TRUE(link.send(1, 0x10, words({0, 0, 0, 0})).received);
    ASSERT_TRUE(link.send(1, 0x20, Bytes::be32(1) + breakpointRecord(1, 2)).received);
    ASSERT_TRUE(LinkClient::waitFor([this] {
        const LinkReply r = link.send(1, 0x11);
        return quint8(r.payload[0]) == 1 && r.be32(1) == 2;
    }));
    const qint64 held = link.readRegister(8, 6144 + 60);

    ASSERT_TRUE(LinkClient::waitFor([&detached] { return detached.load(); }, 10000));
    EXPECT_EQ(detachThread.load(), plc->thread());
    EXPECT_TRUE(LinkClient::waitFor([&] { return link.readRegister(8, 6144 + 60) != held; }));
}

namespace {
constexpr quint16 CJ = 0x0010, INC = 0x0040;
// P0: LD SM0; INC D30; CJ P0 — a scan that never reaches END and shows it runs.
const std::vector<quint16> kEndlessScan = join({{CodeWord::HeaderP, LD, 12352, INC}, D(30), {CJ}, K(0), {END}});
} // namespace

TEST_F(InstanceTest, AScanThatNeverEndsStaysControllableAndEndsWithTheInstance)
{
    downloadAndRun({END});
    ASSERT_EQ(link.writeRegister(0xFFFF, 6144 + 40, QByteArray("\x39\x30", 2), 2), 2);  // D20, retained
    ASSERT_TRUE(LinkClient::waitFor([this] { return link.readRegister(8, 6144 + 40) == 12345; }));
    auto looping = [this] {
        const qint64 before = link.readRegister(8, 6144 + 60);
        return LinkClient::waitFor([&] { return link.readRegister(8, 6144 + 60) != before; });
    };

    auto runProgram = [this](const std::vector<quint16> &code) {
        link.runControl(PlcStop);
        ASSERT_EQ(link.download("0:/APP", program(code)).back(), 0);
        ASSERT_EQ(link.clear(0x0010), 0);
        link.runControl(PlcRun);
    };
    runProgram(kEndlessScan);
    ASSERT_TRUE(looping());
    // Reads, monitoring and the state are answered while the scan loops.
    EXPECT_EQ(link.readRegister(8, 6144 + 40), 12345);
    EXPECT_TRUE(link.send(1, 0x10).received);
    EXPECT_TRUE(link.send(1, 0x11).received);
    EXPECT_EQ(state(), quint32(PlcRun));

    // Stop ends the looping scan.
    link.runControl(PlcStop);
    ASSERT_TRUE(LinkClient::waitFor([this] { return state() == PlcStop; }));
    const qint64 stopped = link.readRegister(8, 6144 + 60);
    link.send(1, 0x05);
    EXPECT_EQ(link.readRegister(8, 6144 + 60), stopped);

    // A download completed while the scan loops replaces the program.
    link.runControl(PlcRun);
    ASSERT_TRUE(looping());
    ASSERT_EQ(link.download("0:/APP", program(kMoveAndCopy)).back(), 0);
    ASSERT_EQ(link.clear(0x0010), 0);
    EXPECT_TRUE(LinkClient::waitFor([this] { return link.readRegister(8, 6144 + 20) == 42; }));
    const qint64 replaced = link.readRegister(8, 6144 + 60);
    link.send(1, 0x05);
    EXPECT_EQ(link.readRegister(8, 6144 + 60), replaced);

    // Destroyed while looping, the instance goes through its own stop: the
    // retained value is written and read back after the restart, which runs
    // (and loops) again from the stored run flag.
    runProgram(kEndlessScan);
    ASSERT_TRUE(looping());
    restartInstance();
    EXPECT_EQ(link.readRegister(8, 6144 + 40), 12345);
    EXPECT_EQ(state(), quint32(PlcRun));
    EXPECT_TRUE(looping());
}

TEST_F(InstanceTest, ASlowScanGivesWayToStopAndDestroy)
{
    downloadAndRun({END});
    // SM39 with D39 = 60000: a minute between run steps.
    ASSERT_EQ(link.writeRegister(0xFFFF, 6144 + 78, Bytes::of({char(0x60), char(0xEA)}), 2), 2);
    ASSERT_EQ(link.writeRegister(1, 12352 + 39, QByteArray(1, '\1'), 1), 2);
    ASSERT_TRUE(LinkClient::waitFor([this] { return link.readRegister(8, 6144 + 78) == 60000; }));
    link.runControl(PlcStop);
    ASSERT_TRUE(LinkClient::waitFor([this] { return state() == PlcStop; }));
    link.runControl(PlcRun);
    ASSERT_TRUE(LinkClient::waitFor([this] { return state() == PlcRun; }));
    restartInstance();
    EXPECT_EQ(state(), quint32(PlcRun));
}

TEST_F(InstanceTest, NoReplyIsLongerThanTheLargestFrame)
{
    QByteArray big(3000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    ASSERT_EQ(link.download("BIG", big).back(), 0);
    ASSERT_EQ(link.send(128, 0x31, LinkClient::fileInfo({}, false) + "BIG" + '\0').length, 72u);
    // Reads that ask for everything get one frame at a time.
    QByteArray read;
    for (int chunk = 0x32; read.size() <= big.size(); chunk = 0x33) {
        const LinkReply r = link.send(128, quint16(chunk), Bytes::be32(0xFFFFFFFF));
        ASSERT_TRUE(r.received);
        ASSERT_LE(r.raw.size(), kLinkFrameMax);
        if (r.payload.isEmpty())
            break;
        read += r.payload;
    }
    EXPECT_EQ(read, big);
    EXPECT_EQ(link.send(128, 0x34).result(), 0);

    // A monitor configuration whose values would not fit one frame is not
    // answered; one that fits is.
    auto monitorOf = [](quint16 bytes) {
        return Bytes::be16(0) + Bytes::be16(1) + Bytes::be16(0) + Bytes::be16(0) + Bytes::be16(1) + Bytes::be16(8)
               + Bytes::be32(0) + Bytes::be16(bytes) + Bytes::be32(6144);
    };
    ASSERT_TRUE(link.send(1, 0x10, monitorOf(2000)).received);
    EXPECT_FALSE(link.send(1, 0x11).received);
    ASSERT_TRUE(link.send(1, 0x10, monitorOf(64)).received);
    const LinkReply fits = link.send(1, 0x11);
    ASSERT_TRUE(fits.received);
    EXPECT_EQ(fits.length, 5u + 10u + 64u);
}
