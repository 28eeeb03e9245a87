#include "SoftwareTimers.h"

#include "OsLayer.h"

#include <QMutex>
#include <QWaitCondition>

#include <thread>
#include <vector>

namespace {

constexpr quint32 kNone = kOsTimerSlots;
// Longer periods would leave the signed comparison of due times.
constexpr quint32 kLongestPeriodUs = 100000000;
constexpr char kFreeName[] = "<free>";

struct TimerSlot {
    const char *name = kFreeName;
    quint8 active = 0;
    quint32 due = 0;
    quint32 next = kNone;
    quint32 previous = kNone;
    OsTimerCallback callback = nullptr;
    void *argument = nullptr;
};

// A callback that has left the table and not yet returned.
struct RunningCallback {
    void *argument;
    std::thread::id thread;
};

// An active slot is on the active list, ordered by due time; every other slot
// is on the free list.
struct TimerTable {
    TimerTable() : mutex(osMutexCreate())
    {
        for (quint32 i = 0; i < kNone; ++i) {
            entries[i].next = i + 1 < kNone ? i + 1 : kNone;
            entries[i].previous = i > 0 ? i - 1 : kNone;
        }
        freeHead = 0;
    }

    void unlink(quint32 index, quint32 &head)
    {
        TimerSlot &s = entries[index];
        if (s.previous != kNone)
            entries[s.previous].next = s.next;
        else
            head = s.next;
        if (s.next != kNone)
            entries[s.next].previous = s.previous;
        s.next = s.previous = kNone;
    }

    void pushFront(quint32 index, quint32 &head)
    {
        TimerSlot &s = entries[index];
        s.previous = kNone;
        s.next = head;
        if (head != kNone)
            entries[head].previous = index;
        head = index;
    }

    // In front of every slot due at the same time or later.
    void insertActive(quint32 index)
    {
        const quint32 due = entries[index].due;
        if (activeHead == kNone || qint32(due - entries[activeHead].due) <= 0) {
            pushFront(index, activeHead);
            return;
        }
        quint32 after = activeHead;
        while (entries[after].next != kNone && qint32(entries[entries[after].next].due - due) < 0)
            after = entries[after].next;
        TimerSlot &s = entries[index];
        s.previous = after;
        s.next = entries[after].next;
        if (s.next != kNone)
            entries[s.next].previous = index;
        entries[after].next = index;
    }

    void release(quint32 index)
    {
        entries[index].active = 0;
        pushFront(index, freeHead);
    }

    bool running(void *argument) const
    {
        const std::thread::id self = std::this_thread::get_id();
        for (const RunningCallback &r : runningCallbacks)
            if (r.argument == argument && r.thread != self)
                return true;
        return false;
    }

    TimerSlot entries[kOsTimerSlots];
    quint32 activeHead = kNone;
    quint32 freeHead = kNone;
    OsMutex *mutex;
    QWaitCondition callbackDone;
    std::vector<RunningCallback> runningCallbacks;
};

TimerTable &table()
{
    // Never destroyed: callbacks may still be armed when the process ends.
    static TimerTable *const instance = new TimerTable;
    return *instance;
}

quint32 tickMicroseconds()
{
    return quint32(quint64(osGetTickMs()) * 1000u);
}

// The period in whole ticks, less half a tick, so that the timer is due on
// the first tick at least that many ticks ahead.
quint32 adjustedPeriod(quint32 microseconds)
{
    const quint32 limited = qMin(microseconds, kLongestPeriodUs);
    const quint32 ms = limited <= 1500 ? 1 : (limited + 500) / 1000;
    const quint32 us = ms * 1000;
    return us > 500 ? us - 500 : us;
}

} // namespace

void osTimerTableInit()
{
    (void)table();
}

int osTimerStart(quint32 microseconds, const char *name, OsTimerCallback callback, void *argument,
                 quint32 *handle)
{
    TimerTable &t = table();
    const quint32 now = tickMicroseconds();
    const quint32 period = adjustedPeriod(microseconds);
    quint32 index;
    {
        OsMutexLocker lock(t.mutex);
        index = t.freeHead;
        if (index == kNone)
            return -1;
        t.unlink(index, t.freeHead);
        TimerSlot &s = t.entries[index];
        s.active = 1;
        s.name = name;
        s.callback = callback;
        s.argument = argument;
        s.due = now + period;
        t.insertActive(index);
    }
    if (handle)
        *handle = index + 1;
    return 0;
}

void osTimerCancel(const char *name, quint32 handle)
{
    if (handle == 0 || handle > kNone)
        return;
    TimerTable &t = table();
    const quint32 index = handle - 1;
    OsMutexLocker lock(t.mutex);
    TimerSlot &s = t.entries[index];
    if (s.name != name || !s.active)
        return;
    t.unlink(index, t.activeHead);
    t.release(index);
}

void osTimerProcess()
{
    TimerTable &t = table();
    const quint32 now = tickMicroseconds();
    osMutexLock(t.mutex);
    while (t.activeHead != kNone && qint32(now - t.entries[t.activeHead].due) >= 0) {
        const quint32 index = t.activeHead;
        t.unlink(index, t.activeHead);
        const OsTimerCallback callback = t.entries[index].callback;
        void *const argument = t.entries[index].argument;
        t.release(index);
        if (!callback)
            continue;
        t.runningCallbacks.push_back({argument, std::this_thread::get_id()});
        osMutexUnlock(t.mutex);
        callback(argument, now);
        osMutexLock(t.mutex);
        for (auto it = t.runningCallbacks.begin(); it != t.runningCallbacks.end(); ++it) {
            if (it->argument == argument && it->thread == std::this_thread::get_id()) {
                t.runningCallbacks.erase(it);
                break;
            }
        }
        t.callbackDone.wakeAll();
    }
    osMutexUnlock(t.mutex);
}

void osTimerWaitForCallbacks(void *argument)
{
    TimerTable &t = table();
    OsMutexLocker lock(t.mutex);
    while (t.running(argument))
        t.callbackDone.wait(t.mutex);
}
