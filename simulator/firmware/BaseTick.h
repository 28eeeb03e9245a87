#pragma once

#include <QtGlobal>

// Per-instance state of the 1 ms base tick: one prescaler per timer and the
// counters of the clock bits SM11..SM14.
struct TickState {
    quint8 prescaler[256] = {};
    quint16 clockCounters[4] = {};
};

void tickTimers(TickState &state);
void tickClockBits(TickState &state);
void tickClockWords();
void tickClockAdjust();
// The timer side of the compact timer coil instruction.
void timerCoilOn(int n);
void timerCoilOff(int n);
