#pragma once

#include <QtGlobal>

// One table of 20 one-shot software timers for the whole process. The timers
// have no thread of their own: they fire in osTimerProcess, which every
// simulated PLC calls at the start of its run step, so a callback runs on the
// thread of whichever PLC steps first after its due time and must not assume
// that PLC's context. Time is the firmware tick in microseconds, modulo 2^32.
using OsTimerCallback = void (*)(void *argument, quint32 nowMicroseconds);

constexpr int kOsTimerSlots = 20;

// Sets up the table; once per process, later calls do nothing. The other
// calls set it up themselves when nobody did yet.
void osTimerTableInit();

// Arms a timer: 0 and the handle (1..20) in *handle, or -1 with *handle left
// as it was when every slot is taken. Periods are counted in whole ticks (up
// to 1,500 microseconds give 1 ms, longer ones are rounded, at most 100 s);
// the timer fires on the first osTimerProcess that many ticks after now.
int osTimerStart(quint32 microseconds, const char *name, OsTimerCallback callback, void *argument,
                 quint32 *handle);
// Cancels the timer of that handle while its slot still carries that name
// (the pointer, not the text); 0 and unknown handles do nothing.
void osTimerCancel(const char *name, quint32 handle);
// Fires every due timer, earliest first; of timers due at the same time the
// last armed first. A slot is free again before its callback runs.
void osTimerProcess();
// Returns once no callback with that argument runs on another thread, for an
// owner about to be destroyed after it cancelled its timers.
void osTimerWaitForCallbacks(void *argument);
