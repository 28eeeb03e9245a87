#include "FirmwareFixture.h"

#include <firmware/BaseTick.h>
#include <firmware/HardwareServices.h>
#include <vm/core/VmHardware.h>
#include <vm/program/HexList.h>
#include <firmware/ModuleImage.h>
#include <firmware/OSThreadWrapper.h>
#include <firmware/OperandText.h>
#include <firmware/SoftwareTimers.h>
#include <vm/program/SystemDeviceTables.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

void writeHostFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST_F(FirmwareTest, FileLayerOpensByModeAndStatsRelativeToTheRoot)
{
    writeHostFile(path("data"), "abcdef");
    FsFile *file = nullptr;
    ASSERT_EQ(fsOpen(&file, "data", FsModeWrite), 0);  // read and write, no truncation
    quint32 n = 0;
    char buffer[8] = {};
    ASSERT_EQ(fsRead(file, buffer, 3, &n), 0);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(QByteArray(buffer, 3), "abc");
    fsClose(&file);
    EXPECT_EQ(file, nullptr);

    ASSERT_EQ(fsOpen(&file, "data", FsModeWrite | FsModeCreateAlways), 0);  // 0x0A empties it
    fsClose(&file);
    FsFileInfo info;
    info.size = 77;
    ASSERT_EQ(fsStat("data", &info), FR_OK);
    EXPECT_EQ(info.size, 0u);
    EXPECT_STREQ(info.name, "data");

    FsFileInfo untouched;
    untouched.size = 5;
    EXPECT_EQ(fsStat("missing", &untouched), FR_NO_FILE);
    EXPECT_EQ(untouched.size, 5u);
    EXPECT_EQ(fsOpen(&file, "missing", 0x01), -1);
    EXPECT_EQ(file, nullptr);
    EXPECT_STREQ(fsErrorText(20), "Unknown error");
    EXPECT_STREQ(fsErrorText(-1), "Unknown error");
    EXPECT_STREQ(fsErrorText(4), "FR_NO_FILE: File not found");
}

TEST(OsLayer, MemoryAndTasks)
{
    EXPECT_EQ(osMalloc(0), nullptr);
    auto *block = static_cast<quint8 *>(osMalloc(16));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(block[i], 0);
    osFree(block);

    static std::atomic<int> runs{0};
    runs = 0;
    OSThreadWrapper *task = osTaskCreate("worker", 2, 0, [](void *) { ++runs; }, nullptr);
    ASSERT_NE(task, nullptr);
    task->wait(5000);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(task->objectName(), QStringLiteral("worker"));
    osTaskDelete(task);
    EXPECT_EQ(osTaskCreate("none", 3, 0, nullptr, nullptr), nullptr);
}

// The timer thread sleeps until the earliest timer and is woken only for an
// earlier one: a timer started during a long wait still fires on time, a
// re-armed one fires once at its new time, a stopped one never.
TEST(SoftwareTimers, FireWhateverTheThreadSleepsFor)
{
    struct Fired {
        std::atomic<int> count{0};
        static void hit(void *self) { ++static_cast<Fired *>(self)->count; }
    };
    auto waitFor = [](const Fired &f, int count, int limitMs) {
        for (int waited = 0; f.count.load() < count && waited < limitMs; waited += 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return f.count.load() >= count;
    };
    Fired late, early, rearmed, stopped;
    quint32 lateId = 0;
    quint32 id = 0;
    ASSERT_EQ(osTimerStart(60000000, "late", &Fired::hit, &late, &lateId), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the thread now sleeps for the late one
    ASSERT_EQ(osTimerStart(10000, "early", &Fired::hit, &early, &id), 0);
    EXPECT_TRUE(waitFor(early, 1, 5000));

    ASSERT_EQ(osTimerStart(30000, "rearmed", &Fired::hit, &stopped, &id), 0);
    osTimerStop("rearmed", id);
    ASSERT_EQ(osTimerStart(60000, "rearmed", &Fired::hit, &rearmed, &id), 0);
    EXPECT_TRUE(waitFor(rearmed, 1, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(stopped.count.load(), 0);
    EXPECT_EQ(rearmed.count.load(), 1);
    EXPECT_EQ(late.count.load(), 0);
    osTimerStop("late", lateId);
}

TEST(OsLayer, LocalTimeCountsSundayAsZero)
{
    quint8 record[7];
    osLocalTime(record);
    EXPECT_EQ(record[6], QDate::currentDate().dayOfWeek() % 7);
    EXPECT_GE(record[1], 1);
    EXPECT_LE(record[1], 12);
}

TEST(SystemDeviceTables, LookUpFlags)
{
    EXPECT_EQ(systemBitEntry(12352 + 5), nullptr);
    ASSERT_NE(systemBitEntry(12352 + 255), nullptr);
    EXPECT_EQ(systemBitEntry(12352 + 255)->flags, 7u);
    ASSERT_NE(systemBitEntry(12352 + 0), nullptr);
    EXPECT_EQ(systemBitEntry(12352 + 0)->flags, 0u);
    ASSERT_NE(systemWordEntry(11072 + 61), nullptr);
    EXPECT_EQ(systemWordEntry(11072 + 61)->flags, 1u);
    EXPECT_EQ(systemWordEntry(11072 + 21), nullptr);
}

TEST_F(FirmwareTest, HeapPoolsFallBackAndRegionMerges)
{
    InstanceHeapStats before = heapStats();
    void *small = heapAlloc(20);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(heapStats().poolBlocksInUse[2], before.poolBlocksInUse[2] + 1);  // the 24-byte pool
    EXPECT_TRUE(plcIsInstanceMemory(small));
    heapFree(small);

    std::vector<void *> taken;
    for (int i = 0; i < 180; ++i)
        taken.push_back(heapAlloc(24));
    const quint64 regionBefore = heapStats().regionBytesInUse;
    void *overflow = heapAlloc(20);
    ASSERT_NE(overflow, nullptr);
    EXPECT_EQ(heapStats().regionBytesInUse, regionBefore + 24);
    heapFree(overflow);
    for (void *p : taken)
        heapFree(p);

    void *a = heapAlloc(100);
    void *b = heapAlloc(200);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(heapStats().regionBytesInUse, 104u + 200u);
    heapFree(a);
    heapFree(b);
    const InstanceHeapStats after = heapStats();
    EXPECT_EQ(after.regionBytesInUse, 0u);
    EXPECT_EQ(after.regionBlocks, 1);
    EXPECT_EQ(after.largestFreeBlock, 69024u - 32u);

    int foreign = 0;
    heapFree(&foreign);  // ignored
    EXPECT_EQ(heapStats().regionBlocks, 1);
}

TEST_F(FirmwareTest, MemoryClearKeepsTimerPresetsAndProtectedSystemDevices)
{
    plcSetTimerPreset(3, 50);
    plcWriteU16(Device::dOffset(0), 1234);
    plcBitSet(Code::M(7));
    plcBitSet(Device::sm(0));   // flags 0: kept
    plcBitSet(Device::sm(67));  // flags 1: cleared
    plcWriteU16(Device::sdOffset(1100), 9);  // above SD1023
    plcWriteU16(Device::sdOffset(12), 9);
    plcClearMemory();
    EXPECT_EQ(plcTimerPreset(3), 50);
    EXPECT_EQ(plcReadU16(Device::dOffset(0)), 0);
    EXPECT_FALSE(plcBitTest(Code::M(7)));
    EXPECT_TRUE(plcBitTest(Device::sm(0)));
    EXPECT_FALSE(plcBitTest(Device::sm(67)));
    EXPECT_EQ(plcReadU16(Device::sdOffset(1100)), 9);
    EXPECT_EQ(plcReadU16(Device::sdOffset(12)), 0);
    EXPECT_EQ(plcReadU8AtBit(9), 0);  // not byte aligned
}

struct OperandCase {
    const char *text;
    bool bit;
    quint16 expected;
};

class OperandTextCase : public ::testing::TestWithParam<OperandCase> {};

TEST_P(OperandTextCase, ResolvesAddress)
{
    const OperandCase &c = GetParam();
    EXPECT_EQ(c.bit ? parseBitOperandText(c.text) : parseWordOperandText(c.text), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Texts, OperandTextCase,
                         ::testing::Values(OperandCase{"X17", true, 1024 + 15}, OperandCase{"X18", true, 1024 + 1},
                                           OperandCase{"EN_T5", true, 3077}, OperandCase{"OUT_C7", true, 4103},
                                           OperandCase{"M12032", true, 4352 + 12032},
                                           OperandCase{"M12033", true, 0}, OperandCase{"Q1", true, 0},
                                           OperandCase{"D8000", false, 0}, OperandCase{"SD767", false, 23678},
                                           OperandCase{"D10", false, 6164}, OperandCase{"T2", false, 3080},
                                           OperandCase{"M", true, 0}));

TEST(HexList, ParsesPathsAndInitialValues)
{
    QVector<quint16> path;
    ASSERT_TRUE(parseHexWordList("\"0001, 002A\"", &path));
    EXPECT_EQ(path, (QVector<quint16>{0x0001, 0x002A}));
    EXPECT_FALSE(parseHexWordList("12345", &path));
    EXPECT_FALSE(parseHexWordList("1;2", &path));
    EXPECT_FALSE(parseHexWordList("5", &path));
    ASSERT_TRUE(parseHexWordList("05", &path));
    EXPECT_EQ(path, QVector<quint16>{5});
    QByteArray bytes;
    ASSERT_TRUE(parseHexByteList("FF,01 0A", &bytes));
    EXPECT_EQ(bytes, QByteArray("\xFF\x01\x0A", 3));
    EXPECT_FALSE(parseHexByteList("100", &bytes));
}

TEST_F(FirmwareTest, TimersAdvanceByTheirBaseAndClockBitsToggle)
{
    TickState tick;
    plcBitSet(quint16(Device::kTimerCoilBit + 10));
    plcSetTimerPreset(10, 5);
    plcBitSet(quint16(Device::kTimerCoilBit + 247));
    plcSetTimerPreset(247, 1000);
    for (int i = 0; i < 500; ++i)
        tickTimers(tick);
    EXPECT_EQ(plcTimerValue(10), 5);
    EXPECT_EQ(plcTimerValue(247), 500);
    EXPECT_EQ(plcTimerBit(10), 0);  // the contact follows at the coil instruction
    timerCoilOn(10);
    EXPECT_EQ(plcTimerBit(10), 1);

    timerCoilOff(247);
    timerCoilOff(10);
    EXPECT_EQ(plcTimerValue(247), 500);
    EXPECT_EQ(plcTimerPreset(247), 1000);
    EXPECT_EQ(plcTimerValue(10), 0);
    EXPECT_EQ(plcTimerPreset(10), 0);

    int on = 0;
    for (int i = 0; i < 20; ++i) {
        tickClockBits(tick);
        on += plcBitTest(Device::sm(11)) ? 1 : 0;
    }
    EXPECT_EQ(on, 10);
}

TEST_F(FirmwareTest, RaisedPresetTurnsTheContactOffAndTheTimerCountsOn)
{
    plcSetTimerPreset(3, 2);
    plcSetTimerValue(3, 2);
    timerCoilOn(3);
    ASSERT_EQ(plcTimerBit(3), 1);
    plcSetTimerPreset(3, 4);
    timerCoilOn(3);
    EXPECT_EQ(plcTimerBit(3), 0);
    EXPECT_EQ(plcTimerValue(3), 2);
}

TEST_F(FirmwareTest, ClockWordsFollowTheHostClock)
{
    tickClockWords();
    quint8 now[7];
    osLocalTime(now);
    EXPECT_EQ(plcReadU16(Device::sdOffset(18)), now[0]);
    EXPECT_EQ(plcReadU16(Device::sdOffset(17)), now[1]);
    EXPECT_EQ(plcReadU16(Device::sdOffset(19)), now[6]);
}

TEST_F(FirmwareTest, ModuleImagesCopyAroundTheScan)
{
    quint8 inputBits[2] = {0xA5, 0x03};
    ModuleImage *in = registerModuleImage(ctx.get(), "M8", ModuleImage::Bits, ModuleImage::Input, 10, inputBits, 0);
    ASSERT_NE(in, nullptr);
    plcBitSet(Code::M(18));  // bit 2 of the partial byte stays
    quint16 words[2] = {0};
    ModuleImage *out = registerModuleImage(ctx.get(), "D5", ModuleImage::Words, ModuleImage::Output, 2, words, 0);
    ASSERT_NE(out, nullptr);
    plcWriteU16(Device::dOffset(5), 0x1111);
    plcWriteU16(Device::dOffset(6), 0x2222);
    static int calls = 0;
    calls = 0;
    ModuleImage *empty = registerModuleImage(ctx.get(), "D7", ModuleImage::Words, ModuleImage::Output, 0, words, 0);
    empty->callback = [](void *, quint32) { ++calls; };
    EXPECT_EQ(registerModuleImage(ctx.get(), "D7", 4, ModuleImage::Output, 1, words, 0), nullptr);

    copyInputImages(*ctx);
    copyOutputImages(*ctx);
    EXPECT_EQ(plcBitMemory()[(4352 + 8) / 8], 0xA5);
    EXPECT_TRUE(plcBitTest(Code::M(16)));
    EXPECT_TRUE(plcBitTest(Code::M(17)));
    EXPECT_TRUE(plcBitTest(Code::M(18)));
    EXPECT_EQ(words[0], 0x1111);
    EXPECT_EQ(words[1], 0x2222);
    EXPECT_EQ(calls, 1);
}

TEST(MessageStore, LogsKeepTheLast512LinesWithRisingIds)
{
    MessageStore store;
    for (int i = 0; i < 513; ++i)
        appendMonitorLine(&store, 16, QString::number(i));
    const QList<MonitorLine> all = monitorLinesAfter(&store, 16, 0);
    ASSERT_EQ(all.size(), 512);  // the first line (id 0) was dropped
    EXPECT_EQ(all.first().text, QStringLiteral("1"));
    EXPECT_EQ(all.last().id, 512u);
    clearMonitorLog(&store, 16);
    EXPECT_TRUE(monitorLinesAfter(&store, 16, 0).isEmpty());
    appendMonitorLine(&store, 16, QStringLiteral("next"));
    EXPECT_EQ(monitorLinesAfter(&store, 16, 512).first().id, 513u);
    appendMonitorLine(&store, 18, QStringLiteral("other type"));
    EXPECT_TRUE(monitorLinesAfter(&store, 18, 0).isEmpty());

    bindMessageStore(&store);
    const quint8 onlyHash[3] = {0, 17, '#'};
    recordMonitorFrame(onlyHash, 3);
    const quint8 frame[] = {0, 17, ' ', 'T', 'X', ' ', '#'};
    recordMonitorFrame(frame, sizeof frame);
    // The first line of a log has id 0, so it is read from the start with the list itself.
    store.appendMonitorLine(17, QStringLiteral("marker"));
    const QList<MonitorLine> lines = store.monitorLinesAfter(17, 0);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first().text, QStringLiteral("marker"));
    EXPECT_EQ(lines.first().id, 1u);  // id 0 went to "TX", the '#'-only record added nothing
    bindMessageStore(nullptr);
}

TEST(MessageStore, DiagnosisLinesCarryTheTimeStamp)
{
    DiagnosisBuffer buffer;
    diagnosisLog("nothing bound\n");
    bindDiagnosisBuffer(&buffer);
    diagnosisLog("%d: Operation_Error\n\r\n", 2);
    bindDiagnosisBuffer(nullptr);
    const QStringList lines = diagnosisLines(&buffer);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d-\\d\\d-\\d\\d:2: Operation_Error$"))
                    .match(lines.first())
                    .hasMatch())
        << lines.first().toStdString();
}

TEST_F(FirmwareTest, HardwareServicesAnswerAsHardwareThatTakesNoAction)
{
    VmHardware &hardware = vmHardware(*ctx);
    quint32 handle = 5;
    EXPECT_EQ(hardware.requestStart(&handle), 7001);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(hardware.stubNotSupported(), 7001);
    quint16 error = 0;
    EXPECT_FALSE(halAxisDebug(1, 1, 0, 0.0f, 1, &error));
    EXPECT_EQ(error, 1001);
    EXPECT_EQ(halReadClock(nullptr), 1);

    quint16 readBuffer[4] = {1, 2, 3, 4};
    quint16 writeBuffer[2] = {};
    auto slot = std::make_shared<ModbusSlotBuffers>();
    slot->readCount = 4;
    slot->writeCount = 2;
    slot->readBuffer = readBuffer;
    slot->writeBuffer = writeBuffer;
    ModuleImage *image = linkModbusSlotImage(ctx.get(), "D100", slot);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->direction, quint32(ModuleImage::Input));
    EXPECT_EQ(image->address, 6144 + 200);
    EXPECT_EQ(image->bitLength, 64u);
    EXPECT_EQ(slot.use_count(), 1);  // the reference handed over was released
    copyInputImages(*ctx);
    EXPECT_EQ(plcReadU16(Device::dOffset(103)), 4);
}
