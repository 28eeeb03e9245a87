#include "BaseTick.h"

#include "HardwareServices.h"

#include <vm/core/PlcInstanceContext.h>

#include <algorithm>

namespace {

// Extra ticks before a timer value advances, by timer number.
int prescalerLimit(int n)
{
    if (n >= 200 && n <= 245)
        return 9;
    if (n >= 246 && n <= 249)
        return 0;
    return 99;
}

bool validTimer(int n)
{
    return n >= 0 && n < Device::kTimerCount;
}

quint16 restartBit(int n)
{
    return quint16(Device::kTimerRestartBit + n);
}

quint16 contactBit(int n)
{
    return quint16(Device::kTimerContactBit + n);
}

constexpr quint16 kClockPeriods[4] = {10, 100, 1000, 60000};
constexpr int kClockBits[4] = {11, 12, 13, 14};

} // namespace

void tickTimers(TickState &state, quint64 ticks)
{
    for (int n = 0; n < Device::kTimerCount; ++n) {
        quint8 &prescaler = state.prescaler[n];
        if (!plcTimerCoilBit(n)) {
            prescaler = 0;
            continue;
        }
        const quint64 value = quint32(plcTimerValue(n));
        const quint64 preset = quint32(plcTimerPreset(n));
        if (value >= preset || plcTimerBit(n)) {
            prescaler = 0;
            continue;
        }
        // Each timer value step takes prescalerLimit + 1 ticks; a late tick catches up all it missed.
        const quint64 period = quint64(prescalerLimit(n)) + 1;
        const quint64 total = prescaler + ticks;
        const quint64 reached = value + total / period;
        prescaler = reached >= preset ? 0 : quint8(total % period);
        plcSetTimerValue(n, qint32(quint32(std::min(reached, preset))));
    }
}

void tickClockBits(TickState &state, quint64 ticks)
{
    for (int i = 0; i < 4; ++i) {
        quint16 &counter = state.clockCounters[i];
        const quint64 period = kClockPeriods[i];
        const quint64 last = (counter + ticks - 1) % period;
        plcWriteBit(Device::sm(kClockBits[i]), last < period / 2);
        counter = quint16((counter + ticks) % period);
    }
}

void runBaseTicks(TickState &state, quint64 ticks)
{
    if (ticks == 0)
        return;
    tickTimers(state, ticks);
    tickClockBits(state, ticks);
    state.sinceClockAdjust += ticks;
    if (state.sinceClockAdjust >= 10) {
        state.sinceClockAdjust %= 10;
        tickClockAdjust();
    }
    state.sinceClockWords += ticks;
    if (state.sinceClockWords >= 500) {
        state.sinceClockWords %= 500;
        tickClockWords();
    }
}

void tickClockWords()
{
    quint8 clock[7];
    if (halReadClock(clock) != 0)
        return;
    // SD13 second .. SD18 year, SD19 day of week
    const int order[7] = {5, 4, 3, 2, 1, 0, 6};
    for (int i = 0; i < 7; ++i)
        plcWriteU16(Device::sdOffset(13 + i), clock[order[i]]);
}

void tickClockAdjust()
{
    if (!plcBitTest(Device::sm(17)))
        return;
    auto sd = [](int n) { return quint8(plcReadU16(Device::sdOffset(n))); };
    quint8 record[7] = {sd(18), sd(17), sd(16), sd(15), sd(14), sd(13), sd(19)};
    if (record[5] >= 30)
        ++record[4];
    record[5] = 0;
    (void)halSetClock(record);
}

void timerCoilOn(int n)
{
    if (!validTimer(n))
        return;
    const quint32 value = quint32(plcTimerValue(n));
    const quint32 preset = quint32(plcTimerPreset(n));
    if (value >= preset) {
        plcBitSet(contactBit(n));
    } else if (plcTimerBit(n)) {
        plcBitReset(contactBit(n));
    } else if (plcBitTest(restartBit(n))) {
        plcSetTimerValue(n, 0);
        plcBitReset(restartBit(n));
    }
}

void timerCoilOff(int n)
{
    if (!validTimer(n))
        return;
    plcBitReset(contactBit(n));
    plcBitReset(quint16(Device::kTimerCoilBit + n));
    plcBitReset(restartBit(n));
    if (n < 246) {
        plcSetTimerValue(n, 0);
        plcSetTimerPreset(n, 0);
    }
}
