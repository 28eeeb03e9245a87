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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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

namespace {

// What the timer callbacks saw: their tags in firing order, with the tick
// (ms) each was fired at.
struct TimerLog {
    struct Entry {
        int tag;
        quint32 nowMs;
    };
    std::vector<Entry> fired;
    std::vector<int> tags() const
    {
        std::vector<int> out;
        for (const Entry &e : fired)
            out.push_back(e.tag);
        return out;
    }
};

struct TimerProbe {
    TimerLog *log;
    int tag;
    static void fire(void *self, quint32 nowMicroseconds)
    {
        auto *p = static_cast<TimerProbe *>(self);
        p->log->fired.push_back({p->tag, nowMicroseconds / 1000});
    }
};

struct TimerSpec {
    const char *name;
    quint32 microseconds;
    TimerProbe *probe;
};

// Arms the timers in order within one firmware tick and returns that tick.
qint64 armWithinOneTick(const std::vector<TimerSpec> &specs, std::vector<quint32> &handles)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const qint64 start = osGetTickMs();
        while (osGetTickMs() == start) {
        }
        const qint64 tick = osGetTickMs();
        handles.assign(specs.size(), 0);
        for (size_t i = 0; i < specs.size(); ++i)
            EXPECT_EQ(osTimerStart(specs[i].microseconds, specs[i].name, &TimerProbe::fire, specs[i].probe, &handles[i]),
                      0);
        if (osGetTickMs() == tick)
            return tick;
        for (size_t i = 0; i < specs.size(); ++i)
            osTimerCancel(specs[i].name, handles[i]);
    }
    ADD_FAILURE() << "the tick moved during every attempt";
    return -1;
}

void waitForTick(qint64 tick)
{
    while (osGetTickMs() < tick)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

constexpr char kLong[] = "long";

} // namespace

// Twenty slots for the whole process: the 21st start fails and leaves the
// handle alone; a cancelled slot is the next one given out; a cancel matches
// the name's address, not its text.
TEST(SoftwareTimers, TwentySlotsThenMinusOne)
{
    osTimerTableInit();
    TimerLog log;
    TimerProbe probe{&log, 1};
    std::vector<quint32> handles;
    for (int i = 0; i < kOsTimerSlots; ++i) {
        quint32 handle = 0;
        ASSERT_EQ(osTimerStart(60000000, kLong, &TimerProbe::fire, &probe, &handle), 0) << "timer " << i + 1;
        handles.push_back(handle);
    }
    std::vector<quint32> sorted = handles;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < kOsTimerSlots; ++i)
        EXPECT_EQ(sorted[size_t(i)], quint32(i + 1));

    quint32 untouched = 77;
    EXPECT_EQ(osTimerStart(1000, kLong, &TimerProbe::fire, &probe, &untouched), -1);
    EXPECT_EQ(untouched, 77u);
    EXPECT_EQ(osTimerStart(1000, kLong, &TimerProbe::fire, &probe, nullptr), -1);

    const char sameText[] = "long";
    osTimerCancel(sameText, handles[5]);
    EXPECT_EQ(osTimerStart(1000, kLong, &TimerProbe::fire, &probe, nullptr), -1);
    for (quint32 outside : {0u, 21u, 0xFFFFFFFFu})
        osTimerCancel(kLong, outside);
    EXPECT_EQ(osTimerStart(1000, kLong, &TimerProbe::fire, &probe, nullptr), -1);

    osTimerCancel(kLong, handles[5]);
    quint32 again = 0;
    EXPECT_EQ(osTimerStart(60000000, kLong, &TimerProbe::fire, &probe, &again), 0);
    EXPECT_EQ(again, handles[5]);
    for (quint32 handle : handles)
        osTimerCancel(kLong, handle);
    osTimerProcess();
    EXPECT_TRUE(log.fired.empty());
}

// One pass fires every due timer, earliest first, and of timers due at the
// same time the one armed last first; each sees the pass's one tick.
TEST(SoftwareTimers, FireEarliestFirstAndNewestOfEqualTimesFirst)
{
    TimerLog log;
    TimerProbe p1{&log, 1}, p2{&log, 2}, p3{&log, 3}, p4{&log, 4}, p5{&log, 5}, p6{&log, 6};
    std::vector<quint32> handles;
    const qint64 armed = armWithinOneTick({{"a", 30000, &p1},
                                           {"b", 10000, &p2},
                                           {"c", 20000, &p3},
                                           {"d", 10000, &p4},
                                           {"e", 1, &p5},
                                           {"f", 1500, &p6}},
                                          handles);
    ASSERT_GE(armed, 0);
    waitForTick(armed + 30);
    osTimerProcess();
    EXPECT_EQ(log.tags(), (std::vector<int>{6, 5, 4, 2, 3, 1}));
    for (const TimerLog::Entry &e : log.fired)
        EXPECT_EQ(e.nowMs, log.fired.front().nowMs);
    osTimerProcess();
    EXPECT_EQ(log.fired.size(), 6u);
}

// A timer fires on the first pass whose tick is at least its period in whole
// milliseconds after the tick it was armed at: up to 1,500 microseconds count
// as 1 ms, longer periods are rounded.
TEST(SoftwareTimers, FireOnTheFirstPassAWholePeriodLater)
{
    const std::pair<quint32, qint64> cases[] = {{1, 1}, {1500, 1}, {1501, 2}, {2499, 2}, {2600, 3}, {20000, 20},
                                                {500000, 500}};
    for (const auto &[microseconds, ms] : cases) {
        SCOPED_TRACE(microseconds);
        TimerLog log;
        TimerProbe probe{&log, 1};
        std::vector<quint32> handles;
        const qint64 armed = armWithinOneTick({{"period", microseconds, &probe}}, handles);
        ASSERT_GE(armed, 0);
        for (int pass = 0; log.fired.empty() && pass < 1000000; ++pass) {
            const qint64 before = osGetTickMs();
            osTimerProcess();
            if (log.fired.empty())
                ASSERT_LT(before, armed + ms) << "a pass at or after the period left the timer";
            else
                EXPECT_GE(qint64(log.fired.front().nowMs), armed + ms) << "fired early";
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_EQ(log.fired.size(), 1u);
    }
}

// A period beyond what the table keeps waits the longest it keeps instead of
// firing at once.
TEST(SoftwareTimers, AnOverlongPeriodDoesNotFireAtOnce)
{
    TimerLog log;
    TimerProbe probe{&log, 1};
    std::vector<quint32> handles;
    const qint64 armed = armWithinOneTick({{kLong, 200000000, &probe}}, handles);
    ASSERT_GE(armed, 0);
    waitForTick(armed + 3);
    osTimerProcess();
    EXPECT_TRUE(log.fired.empty());
    osTimerCancel(kLong, handles[0]);
}

namespace {

// A watchdog-like timer that starts itself again from its own callback.
struct Rearming {
    int fired = 0;
    int rearmResult = 1;
    quint32 handle = 0;
    static constexpr char kName[] = "rearm";
    static void fire(void *self, quint32)
    {
        auto *r = static_cast<Rearming *>(self);
        ++r->fired;
        r->rearmResult = osTimerStart(1, kName, &Rearming::fire, r, &r->handle);
    }
};

} // namespace

// The slot is free before the callback runs: with the other nineteen slots
// taken a callback still re-arms its own timer, which the same pass does not
// fire again.
TEST(SoftwareTimers, ACallbackRearmsItselfInAFullTable)
{
    TimerLog log;
    TimerProbe filler{&log, 1};
    std::vector<quint32> fillers;
    for (int i = 0; i < kOsTimerSlots - 1; ++i) {
        quint32 handle = 0;
        ASSERT_EQ(osTimerStart(60000000, kLong, &TimerProbe::fire, &filler, &handle), 0);
        fillers.push_back(handle);
    }
    Rearming rearming;
    const qint64 armed = osGetTickMs();
    ASSERT_EQ(osTimerStart(1, Rearming::kName, &Rearming::fire, &rearming, &rearming.handle), 0);
    EXPECT_EQ(osTimerStart(1, kLong, &TimerProbe::fire, &filler, nullptr), -1);
    waitForTick(armed + 2);
    osTimerProcess();
    EXPECT_EQ(rearming.fired, 1);
    EXPECT_EQ(rearming.rearmResult, 0);
    waitForTick(osGetTickMs() + 2);
    osTimerProcess();
    EXPECT_EQ(rearming.fired, 2);
    osTimerCancel(Rearming::kName, rearming.handle);
    for (quint32 handle : fillers)
        osTimerCancel(kLong, handle);
    EXPECT_TRUE(log.fired.empty());
}

// A handle kept after its timer fired cancels nothing once the slot carries
// another name; under the same name it cancels the timer armed since.
TEST(SoftwareTimers, AStaleHandleCancelsOnlyUnderItsOwnName)
{
    static constexpr char kFirst[] = "first";
    static constexpr char kSecond[] = "second";
    TimerLog log;
    TimerProbe first{&log, 1}, second{&log, 2};
    std::vector<quint32> handles;
    qint64 armed = armWithinOneTick({{kFirst, 1, &first}}, handles);
    const quint32 stale = handles[0];
    waitForTick(armed + 1);
    osTimerProcess();
    ASSERT_EQ(log.tags(), std::vector<int>{1});

    armed = armWithinOneTick({{kSecond, 1, &second}}, handles);
    ASSERT_EQ(handles[0], stale);  // the freed slot is given out first
    osTimerCancel(kFirst, stale);
    waitForTick(armed + 1);
    osTimerProcess();
    EXPECT_EQ(log.tags(), (std::vector<int>{1, 2}));

    armed = armWithinOneTick({{kSecond, 1, &second}}, handles);
    ASSERT_EQ(handles[0], stale);
    osTimerCancel(kSecond, stale);
    waitForTick(armed + 1);
    osTimerProcess();
    EXPECT_EQ(log.tags(), (std::vector<int>{1, 2}));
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

// The build's count of a program's values against the heap that hands them
// out: what the count says fits is allocated whole in any order, and what it
// refuses fails in the order that overflows the largest values of a pool.
TEST_F(FirmwareTest, TheCountOfTheVariableAreaHoldsForTheHeapInEveryOrder)
{
    struct Case
    {
        const char *name;
        std::vector<std::size_t> sizes;  // in the order that overflows the largest into the region
    };
    const auto many = [](int count, std::size_t size) { return std::vector<std::size_t>(std::size_t(count), size); };
    const auto joined = [](std::vector<std::size_t> a, const std::vector<std::size_t> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"1965 INT", many(1965, 2)},
        {"1966 INT", many(1966, 2)},
        {"an array filling the region", {68992}},
        {"an array one byte larger", {68993}},
        {"an array of the whole area", {98304}},
        {"the 48-byte pool overflowing its largest", joined(joined({68912}, many(120, 33)), {48})},
        {"the 48-byte pool overflowing one byte more", joined(joined({68920}, many(120, 33)), {48})},
        {"every pool full and the region exactly", joined(joined(joined(many(240, 8), many(240, 16)),
                                                                 joined(many(180, 24), many(180, 32))),
                                                          joined(joined(many(120, 48), many(120, 64)), {68992}))},
        {"every pool full and one value more", joined(joined(joined(many(240, 8), many(241, 16)),
                                                             joined(many(180, 24), many(180, 32))),
                                                      joined(joined(many(120, 48), many(120, 64)), {68992}))},
    };
    const auto allocatedWhole = [](const std::vector<std::size_t> &sizes) {
        std::vector<void *> taken;
        bool whole = true;
        for (std::size_t size : sizes) {
            void *p = heapAlloc(size);
            whole = whole && p;
            taken.push_back(p);
        }
        for (void *p : taken)
            heapFree(p);
        return whole;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plcarea::AreaUse use;
        for (std::size_t size : c.sizes)
            use.addValue(qint64(size));
        const bool fits = use.bytesTaken() <= plcarea::kVariableAreaBytes;
        EXPECT_EQ(allocatedWhole(c.sizes), fits) << use.bytesTaken();
        if (fits) {
            EXPECT_TRUE(allocatedWhole(std::vector<std::size_t>(c.sizes.rbegin(), c.sizes.rend())));
            std::vector<std::size_t> ascending = c.sizes;
            std::sort(ascending.begin(), ascending.end());
            EXPECT_TRUE(allocatedWhole(ascending));
        }
        EXPECT_EQ(heapStats().regionBytesInUse, 0u);
    }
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
        tickTimers(tick, 1);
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
        tickClockBits(tick, 1);
        on += plcBitTest(Device::sm(11)) ? 1 : 0;
    }
    EXPECT_EQ(on, 10);
}

// A tick that comes late (a scan longer than a tick) runs the ticks it missed at once: the timers
// of every base and the clock bits stand where as many single ticks leave them.
TEST_F(FirmwareTest, LateTicksCatchUpEveryMillisecond)
{
    const quint64 total = 1277;
    for (const quint64 chunk : {quint64(1), quint64(7), quint64(20), quint64(21), quint64(60), quint64(999), total}) {
        SCOPED_TRACE(chunk);
        TickState tick;
        for (const int n : {10, 200, 247}) {
            plcBitSet(quint16(Device::kTimerCoilBit + n));
            plcSetTimerPreset(n, 1000);
            plcSetTimerValue(n, 0);
        }
        for (quint64 done = 0; done < total; done += std::min(chunk, total - done))
            runBaseTicks(tick, std::min(chunk, total - done));
        EXPECT_EQ(plcTimerValue(10), int(total / 100));
        EXPECT_EQ(plcTimerValue(200), int(total / 10));
        EXPECT_EQ(plcTimerValue(247), 1000);
        const int periods[] = {10, 100, 1000, 60000};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(plcBitTest(Device::sm(11 + i)), (total - 1) % periods[i] < quint64(periods[i] / 2)) << "SM" << 11 + i;
    }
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
