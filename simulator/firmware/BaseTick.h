#pragma once

#include <QtGlobal>

// Per-instance state of the 1 ms base tick: one prescaler per timer, the
// counters of the clock bits SM11..SM14 and the ticks since the clock's last
// adjustment and word update.
struct TickState {
    quint8 prescaler[256] = {};
    quint16 clockCounters[4] = {};
    quint64 sinceClockAdjust = 0;
    quint64 sinceClockWords = 0;
};

// `ticks` base ticks at once, as many single ticks would do them.
void tickTimers(TickState &state, quint64 ticks);
void tickClockBits(TickState &state, quint64 ticks);
void runBaseTicks(TickState &state, quint64 ticks);
void tickClockWords();
void tickClockAdjust();
// The timer side of the compact timer coil instruction.
void timerCoilOn(int n);
void timerCoilOff(int n);
