#include "FirmwareFixture.h"

#include <firmware/ConfigLoader.h>
#include <firmware/PlcFileTransfer.h>
#include <firmware/PlcLinkHandler.h>
#include <firmware/RetainedImage.h>
#include <firmware/SoftwareTimers.h>
#include <foundation/link/LinkProtocol.h>

#include <foundation/files/tests/FileFaults.h>

#include <MissingPeer.h>

#include <QLoggingCategory>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

QByteArray be16(quint16 v) { return QByteArray(1, char(v >> 8)) + char(v); }
QByteArray be32(quint32 v) { return be16(quint16(v >> 16)) + be16(quint16(v)); }

// A request as the link port hands it over: command, length field, payload.
QByteArray request(quint16 command, const QByteArray &payload)
{
    return be16(command) + be32(quint32(payload.size())) + payload;
}

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/") + QString::fromUtf8(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QPair<QtMsgType, QString>> g_logged;

void recordMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    g_logged.append(qMakePair(type, text));
}

} // namespace

// A step that began after the monitor read its clock is no long scan: the scan times stay as the
// steps left them, never 65,535 ms.
TEST_F(FirmwareTest, AStepStampedAfterTheMonitorsClockIsNoLongScan)
{
    PlcLinkHandler link(*ctx);
    ctx->state = PlcRun;
    plcWriteU16(Device::sdOffset(Device::SD_ScanCurrent), 3);
    plcWriteU16(Device::sdOffset(Device::SD_ScanMaximum), 7);
    std::vector<quint8> buffer(kLinkReplyCapacity + 8);
    const QByteArray readMonitor = request(Link::CmdReadMonitor, {});
    for (const quint32 ahead : {1u, 50u, 5000u}) {
        ctx->lastStepMs = quint32(osGetTickMs()) + ahead;
        std::copy(readMonitor.begin(), readMonitor.end(), buffer.begin());
        (void)link.dispatch(buffer.data(), quint32(readMonitor.size()));
        EXPECT_EQ(plcReadU16(Device::sdOffset(Device::SD_ScanCurrent)), 3) << ahead;
        EXPECT_EQ(plcReadU16(Device::sdOffset(Device::SD_ScanMaximum)), 7) << ahead;
    }
}

// Each served request logs its operation at information level, a refused one
// at warning level; with information messages off only the warnings remain.
TEST_F(FirmwareTest, EachLinkOperationLogsItsOutcome)
{
    PlcLinkHandler link(*ctx);
    std::vector<quint8> buffer(kLinkReplyCapacity + 8);
    auto dispatch = [&](const QByteArray &bytes) {
        std::copy(bytes.begin(), bytes.end(), buffer.begin());
        return link.dispatch(buffer.data(), quint32(bytes.size()));
    };
    const QByteArray readState = request(0x05, {});
    const QByteArray badMonitor = request(0x10, be16(1)).left(7);
    const QString ok = QStringLiteral("PLC upper operation=read-state status=ok\n");
    const QString failed = QStringLiteral("PLC upper operation=configure-monitor status=failed\n");
    QLoggingCategory *category = QLoggingCategory::defaultCategory();
    const bool infoWas = category->isInfoEnabled();
    const QtMessageHandler previous = qInstallMessageHandler(&recordMessage);
    for (const bool info : {true, false}) {
        SCOPED_TRACE(info ? "information on" : "information off");
        category->setEnabled(QtInfoMsg, info);
        g_logged.clear();
        EXPECT_GT(dispatch(readState), 0);
        EXPECT_LT(dispatch(badMonitor), 0);
        QList<QPair<QtMsgType, QString>> expected;
        if (info)
            expected.append(qMakePair(QtInfoMsg, ok));
        expected.append(qMakePair(QtWarningMsg, failed));
        EXPECT_EQ(g_logged, expected);
    }
    qInstallMessageHandler(previous);
    category->setEnabled(QtInfoMsg, infoWas);
}

// Every request cut at every length, and with every byte set to 0xFF, is
// answered or refused; the writes it leaves are applied at the next step.
TEST_F(FirmwareTest, MalformedLinkRequestsAreRefusedWithoutHarm)
{
    storeFile("ProgCfg", fixture("ProgCfg.xml"));
    ConfigLoader loader(ctx.get());
    ASSERT_TRUE(loader.parsingProgramConfig());
    PlcLinkHandler link(*ctx);
    PlcFileTransfer files(ctx->accessInfo);
    setAccessFlags(ctx->accessInfo, AccessFlags::Loaded);

    const QByteArray breakpoint = be32(1) + be16(7) + be32(0) + be32(1) + QByteArray(1, '\1') + be32(4)
                                  + be32(0) + QByteArray(1, '\0') + be32(0) + be32(0) + QByteArray(2, '\0');
    const std::vector<QByteArray> classOne = {
        request(0x01, be16(0x0016) + QByteArray(16, '\0')),
        request(0x02, {}),
        request(0x05, {}),
        request(0x10, be16(2) + be16(1) + be16(1) + be16(1) + be16(4352) + be16(2048) + be16(1) + be16(0x13)
                          + be32(0) + be16(8) + be32(4352) + be16(1) + be16(1)),
        request(0x11, {}),
        request(0x13, be16(3) + be16(1) + be32(1) + be32(4352) + QByteArray(1, '\1') + be16(17) + be32(4)
                          + be32(6144) + QByteArray("abc", 4) + be16(0xFFFD) + be32(12) + be32(6144 * 8)
                          + QByteArray(3, '\x5A')),
        request(0x14, be16(3) + QByteArray(1, '\1') + QByteArray(1, '\1') + be16(4352) + QByteArray(1, '\x13')
                          + QByteArray(1, '\x08') + be16(4352) + QByteArray(1, '\x06') + QByteArray(1, '\1')
                          + be16(6144)),
        request(0x15, be16(1) + be16(1) + be16(0) + be16(2) + QByteArray("\1\2", 2)),
        request(0x20, be32(1) + breakpoint),
        request(0x21, {}),
        request(0x22, be32(2) + be32(4) + be32(6)),
        request(0x23, {}),
        request(0x24, {}),
        request(0x40, {}),
        request(0x41, QByteArray(22, '\0')),
    };
    QByteArray info(72, '\0');
    info[52] = 0x02;
    const std::vector<QByteArray> fileRequests = {
        request(0x21, info + "ROBUST" + '\0'),
        request(0x22, "chunk"),
        request(0x24, {}),
        request(0x31, info + "ProgCfg" + '\0'),
        request(0x32, be32(64)),
        request(0x34, {}),
    };

    std::vector<quint8> buffer(kLinkReplyCapacity + 8);
    auto run = [&buffer](const QByteArray &bytes, auto &&dispatch) {
        std::fill(buffer.begin(), buffer.end(), quint8(0));
        std::copy(bytes.begin(), bytes.end(), buffer.begin());
        const int n = dispatch(buffer.data(), quint32(bytes.size()));
        EXPECT_LE(n, int(kLinkReplyCapacity));
    };
    auto variants = [](const QByteArray &good) {
        std::vector<QByteArray> out;
        for (int cut = 0; cut < good.size(); ++cut)
            out.push_back(good.left(cut));
        for (int at = 0; at < good.size(); ++at) {
            QByteArray changed = good;
            changed[at] = '\xFF';
            out.push_back(changed);
        }
        return out;
    };
    for (const QByteArray &good : classOne) {
        for (const QByteArray &bad : variants(good)) {
            run(bad, [&link](quint8 *c, quint32 n) { return link.dispatch(c, n); });
            link.applyPendingWrites();
        }
    }
    for (const QByteArray &good : fileRequests) {
        for (const QByteArray &bad : variants(good))
            run(bad, [&files](quint8 *c, quint32 n) { return files.dispatch(c, n); });
    }
    engine().clearAll();
    SUCCEED();
}

TEST_F(FirmwareTest, TruncatedProgramConfigurationsNeverCrashTheLoad)
{
    const QByteArray full = fixture("ProgCfg.xml");
    ASSERT_FALSE(full.isEmpty());
    ConfigLoader loader(ctx.get());
    RetainedImage retained;
    loader.retained = &retained;
    int loaded = 0;
    for (int cut = 0; cut <= full.size(); cut += 7) {
        storeFile("ProgCfg", full.left(cut));
        loaded += loader.parsingProgramConfig() ? 1 : 0;
    }
    storeFile("ProgCfg", full);
    EXPECT_TRUE(loader.parsingProgramConfig());
    EXPECT_LE(loaded, 2);  // only a cut at the very end leaves a complete document
}

TEST_F(FirmwareTest, ReadMonitorReportsTimersCountersAndBitGroups)
{
    PlcLinkHandler link(*ctx);
    plcSetTimerPreset(5, 300);
    plcSetTimerValue(5, 120);
    plcBitSet(quint16(Device::kTimerCoilBit + 5));
    plcSetCounterValue(2, 9);
    plcBitSet(quint16(Device::kCounterContactBit + 2));
    plcWriteU16(Device::dOffset(0), 0xA5C3);
    auto words = [](std::initializer_list<quint16> list) {
        QByteArray out;
        for (quint16 w : list)
            out += be16(w);
        return out;
    };
    // Three register entries: timer 5, counter 2, K2 from D0's first bit.
    const QByteArray config = words({0, 3, 0, 0, 1, 127, 0, 4096, 1, 0, 2048 + 10, 2, 128, 0, 4098, 1, 0,
                                     4096 + 4, 3, 0x13, 0, 0, 2, 0, 6144 * 8});
    std::vector<quint8> buffer(kLinkReplyCapacity + 8);
    auto dispatch = [&](quint16 command, const QByteArray &payload) {
        const QByteArray bytes = request(command, payload);
        std::copy(bytes.begin(), bytes.end(), buffer.begin());
        const int n = link.dispatch(buffer.data(), quint32(bytes.size()));
        return n < 6 ? QByteArray() : QByteArray(reinterpret_cast<const char *>(buffer.data()) + 6, n - 6);
    };
    ASSERT_FALSE(dispatch(0x10, config).isEmpty());
    const QByteArray reply = dispatch(0x11, {});
    const QByteArray expected = QByteArray(5, '\0')
                                + words({1, 127}) + be32(4096) + words({10}) + QByteArray("\x01\x00", 2)
                                + QByteArray("\x2C\x01\x00\x00", 4) + QByteArray("\x78\x00\x00\x00", 4)
                                + words({2, 128}) + be32(4098) + words({6}) + QByteArray("\x02\x00", 2)
                                + QByteArray("\x09\x00\x00\x00", 4)
                                + words({3, 0x13}) + be32(0) + words({4}) + QByteArray("\xC3\x00\x00\x00", 4);
    EXPECT_EQ(reply.toHex(), expected.toHex());
}

namespace {

// A section module as the loader sees one: it takes every load and records the calls.
class RecordingModule : public ConfigSectionModule
{
public:
    bool load(const char *section) override
    {
        calls << QByteArray("load ") + section;
        return true;
    }
    void stop() override { calls << "stop"; }
    QList<QByteArray> calls;
};

} // namespace

TEST_F(FirmwareTest, SectionsNoLongerListedAreTakenDown)
{
    RecordingModule scanner;
    ConfigLoader loader(ctx.get());
    loader.eipScanner = &scanner;
    storeFile("ProgCfg", "<ProgCfg><Config><EIPSCAN/></Config></ProgCfg>");
    ASSERT_TRUE(loader.parsingProgramConfig());
    EXPECT_FALSE(plcBitTest(Device::sm(84)));
    EXPECT_EQ(ctx->configuredSections, SectionFlag::EipScan);
    storeFile("ProgCfg", "<ProgCfg><Config/></ProgCfg>");
    ASSERT_TRUE(loader.parsingProgramConfig());
    EXPECT_EQ(ctx->configuredSections, 0u);
    EXPECT_EQ(scanner.calls, (QList<QByteArray>{"stop", "load EIPSCAN", "stop", "stop"}));
}

namespace {

// The detach work of the third watchdog expiry, holding on until the handler
// is destroyed or a bound passes.
struct DetachWatch {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool destroyed = false;
    bool destroyedWhileRunning = false;

    static void detached(void *context)
    {
        auto *self = static_cast<DetachWatch *>(context);
        std::unique_lock<std::mutex> lock(self->mutex);
        self->entered = true;
        self->changed.notify_all();
        self->changed.wait_for(lock, std::chrono::milliseconds(300), [self] { return self->destroyed; });
        self->destroyedWhileRunning = self->destroyed;
    }
};

// Another PLC's run steps: a thread that fires the software timers every 2 ms.
class RunSteps
{
public:
    RunSteps()
        : m_thread([this] {
              while (!m_stop.load()) {
                  osTimerProcess();
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          })
    {
    }
    ~RunSteps()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

// The third expiry fires on another PLC's run step; the handler destroyed
// meanwhile waits for its detach work to end.
TEST_F(FirmwareTest, DestroyingALinkHandlerWaitsForItsWatchdogsDetachWork)
{
    DetachWatch watch;
    auto *link = new PlcLinkHandler(*ctx);
    link->setDetachCallback(&DetachWatch::detached, &watch);
    RunSteps otherPlc;
    QByteArray readMonitor = request(0x11, {});
    std::vector<quint8> buffer(kLinkReplyCapacity + 8);
    std::copy(readMonitor.begin(), readMonitor.end(), buffer.begin());
    ASSERT_GT(link->dispatch(buffer.data(), quint32(readMonitor.size())), 0);  // arms the watchdog
    {
        std::unique_lock<std::mutex> lock(watch.mutex);
        ASSERT_TRUE(watch.changed.wait_for(lock, std::chrono::seconds(20), [&watch] { return watch.entered; }));
    }
    std::thread destroyer([&] {
        delete link;
        std::lock_guard<std::mutex> lock(watch.mutex);
        watch.destroyed = true;
        watch.changed.notify_all();
    });
    destroyer.join();
    EXPECT_FALSE(watch.destroyedWhileRunning);
}

namespace {

struct DetachCount {
    int count = 0;
    qint64 tick = 0;
    std::thread::id thread;
    static void detached(void *self)
    {
        auto *d = static_cast<DetachCount *>(self);
        ++d->count;
        d->tick = osGetTickMs();
        d->thread = std::this_thread::get_id();
    }
};

// Timer passes on the calling thread until the tick or until `done`.
template <typename Done>
void passesUntil(qint64 tick, Done done)
{
    while (osGetTickMs() < tick && !done()) {
        osTimerProcess();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    osTimerProcess();
}

} // namespace

// The watchdog fires in the timer passes of whichever thread makes them, here
// the test's own: a monitor request re-arms it and starts the count again, the
// third expiry in a row detaches once, and nothing is armed after that.
TEST_F(FirmwareTest, TheMonitorWatchdogDetachesAtTheThirdExpiryInTheCallingPass)
{
    PlcLinkHandler link(*ctx);
    DetachCount detach;
    link.setDetachCallback(&DetachCount::detached, &detach);
    const QByteArray readMonitor = request(0x11, {});
    std::vector<quint8> buffer(kLinkReplyCapacity + 8);
    auto monitor = [&] {
        std::copy(readMonitor.begin(), readMonitor.end(), buffer.begin());
        const qint64 tick = osGetTickMs();
        EXPECT_GT(link.dispatch(buffer.data(), quint32(readMonitor.size())), 0);
        return tick;
    };
    auto never = [] { return false; };

    qint64 armed = monitor();
    passesUntil(armed + 1001, never);  // two expiries on an unloaded machine
    EXPECT_EQ(detach.count, 0);
    armed = monitor();
    passesUntil(armed + 20000, [&detach] { return detach.count > 0; });
    ASSERT_EQ(detach.count, 1);
    EXPECT_GE(detach.tick, armed + 1500);
    EXPECT_EQ(detach.thread, std::this_thread::get_id());
    passesUntil(osGetTickMs() + 1002, never);
    EXPECT_EQ(detach.count, 1);
}

// A disk that fills up while a device file is written: the firmware reports the
// failure and the stored program stays as it was, through its own store and a
// download over the link alike.
TEST_F(FirmwareTest, AFullDiskKeepsTheStoredFileAndReportsTheFailure)
{
    const QByteArray stored(40, 'o');
    storeFile("APP", stored);
    const QByteArray replacement(300, 'n');
    auto storedIsIntact = [&stored] {
        std::vector<quint8> buffer(kMaxDeviceFileSize);
        quint32 size = 0;
        StoredFileInfo info;
        return loadDeviceFile("APP", buffer.data(), quint32(buffer.size()), &size) && size == quint32(stored.size())
               && QByteArray(reinterpret_cast<const char *>(buffer.data()), int(size)) == stored
               && verifyStoredFile("APP", &info);
    };

    PlcFileTransfer files(ctx->accessInfo);
    setAccessFlags(ctx->accessInfo, AccessFlags::Loaded);
    StoredFileInfo info;
    info.size = quint32(replacement.size());
    info.flags = StoredFileInfo::FlagDigest;
    const QByteArray digest = QCryptographicHash::hash(replacement, QCryptographicHash::Md5);
    std::memcpy(info.contentDigest, digest.constData(), 16);
    QByteArray record(StoredFileInfo::kSize, '\0');
    info.toBytes(reinterpret_cast<quint8 *>(record.data()));
    std::vector<quint8> buffer(kLinkReplyCapacity + 8);
    auto resultOf = [&buffer, &files](const QByteArray &bytes) {
        std::fill(buffer.begin(), buffer.end(), quint8(0));
        std::copy(bytes.begin(), bytes.end(), buffer.begin());
        files.dispatch(buffer.data(), quint32(bytes.size()));
        return int(buffer[6]);
    };
    {
        // Room for the attribute records, not for the new content.
        const FileSizeLimit full(128);
        EXPECT_FALSE(storeDeviceFile("APP", replacement));
        EXPECT_TRUE(storedIsIntact());

        ASSERT_EQ(resultOf(request(Link::FileDownloadPrepare, record + "APP" + '\0')), int(Link::ResultOk));
        ASSERT_EQ(resultOf(request(Link::FileDownloadStart, replacement)), int(Link::ResultOk));
        EXPECT_NE(resultOf(request(Link::FileDownloadComplete, {})), int(Link::ResultOk));
        EXPECT_TRUE(storedIsIntact());
    }
    // With room again the same download replaces it.
    ASSERT_EQ(resultOf(request(Link::FileDownloadPrepare, record + "APP" + '\0')), int(Link::ResultOk));
    ASSERT_EQ(resultOf(request(Link::FileDownloadStart, replacement)), int(Link::ResultOk));
    EXPECT_EQ(resultOf(request(Link::FileDownloadComplete, {})), int(Link::ResultOk));
    EXPECT_TRUE(storeDeviceFile("APP", replacement));
}

// Retained values that can no longer be written (a full disk, a read-only instance folder) are told once in the
// PLC's diagnosis, the file keeping the values written last; every persist tries again, and the first that
// succeeds is told too.
TEST_F(FirmwareTest, RetainedValuesThatCannotBeKeptAreToldOnceAndTriedAgain)
{
    RetainedImage image;
    ASSERT_TRUE(image.persist());
    const auto fileBytes = [this] {
        QFile file(path(RetainedImage::kFileName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto told = [this](const char *text) { return diagnosis().filter(QLatin1String(text)).size(); };
    enum Fault { FullDisk, ReadOnlyInstanceFolder };
    int round = 0;
    for (const Fault fault : {FullDisk, ReadOnlyInstanceFolder}) {
        SCOPED_TRACE(fault == FullDisk ? "full disk" : "read-only instance folder");
        ++round;
        const QByteArray before = fileBytes();
        {
            std::unique_ptr<FileSizeLimit> full;
            std::unique_ptr<ReadOnlyFolder> readOnly;
            if (fault == FullDisk) {
                full = std::make_unique<FileSizeLimit>(64);
            } else {
                readOnly = std::make_unique<ReadOnlyFolder>(path(""));
                if (!readOnly->mounted())
                    QUORVANTIS_MISSING_PEER("a read-only bind mount (it needs root)");
            }
            if (round % 2)
                plcBitSet(Device::SM_Running);
            else
                plcBitReset(Device::SM_Running);
            image.save(*ctx);
            for (int i = 0; i < 3; ++i)
                EXPECT_FALSE(image.persist());
            EXPECT_EQ(told("RETAIN: retained values are no longer kept ("), round);
            EXPECT_EQ(fileBytes(), before);
        }
        EXPECT_EQ(told("RETAIN: retained values are kept again"), round - 1);
        EXPECT_TRUE(image.persist());
        EXPECT_TRUE(image.persist());
        EXPECT_EQ(told("RETAIN: retained values are kept again"), round);
        EXPECT_NE(fileBytes(), before);
    }
}
