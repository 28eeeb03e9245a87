#pragma once

#include <QtGlobal>

// Named one-shot software timers whose callbacks run on one timer thread of
// the process. More than 1,500 microseconds are rounded to whole milliseconds;
// up to 1,500 give 1 ms.
using OsTimerCallback = void (*)(void *argument);

int osTimerStart(quint32 microseconds, const char *name, OsTimerCallback callback, void *argument,
                 quint32 *id);
// Stops the timer of that id; an id of 0 does nothing.
void osTimerStop(const char *name, quint32 id);
// Stops every timer started with that argument and waits for a callback of
// theirs that is running, also one whose id was already taken.
void osTimerStopAll(void *argument);
