#include "BaseTick.h"

#include "HardwareServices.h"

#include <vm/core/PlcInstanceContext.h>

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

void tickTimers(TickState &state)
{
    for (int n = 0; n < Device::kTimerCount; ++n) {
        quint8 &prescaler = state.prescaler[n];
        if (!plcTimerCoilBit(n)) {
            prescaler = 0;
            continue;
        }
        const quint32 value = quint32(plcTimerValue(n));
        if (value >= quint32(plcTimerPreset(n)) || plcTimerBit(n)) {
            prescaler = 0;
            continue;
        }
        if (prescaler < prescalerLimit(n)) {
            ++prescaler;
        } else {
            prescaler = 0;
            plcSetTimerValue(n, qint32(value + 1));
        }
    }
}

void tickClockBits(TickState &state)
{
    for (int i = 0; i < 4; ++i) {
        quint16 &counter = state.clockCounters[i];
        plcWriteBit(Device::sm(kClockBits[i]), counter < kClockPeriods[i] / 2);
        if (++counter >= kClockPeriods[i])
            counter = 0;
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
