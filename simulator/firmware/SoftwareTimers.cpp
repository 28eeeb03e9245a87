#include "SoftwareTimers.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
    Clock::time_point due;
    OsTimerCallback callback;
    void *argument;
};

class TimerThread
{
public:
    TimerThread() : m_thread([this] { run(); }) {}
    ~TimerThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    quint32 start(std::chrono::milliseconds delay, OsTimerCallback callback, void *argument)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const quint32 id = ++m_nextId == 0 ? ++m_nextId : m_nextId;
        const Clock::time_point due = Clock::now() + delay;
        m_timers[id] = Timer{due, callback, argument};
        // A timer due after the one the thread sleeps for is found when it
        // wakes for that one: a re-armed watchdog wakes nobody.
        if (due < m_sleepingUntil)
            m_wake.notify_all();
        return id;
    }

    // Returns only once the timer's callback is not running any more, unless
    // the callback itself stops it.
    void stop(quint32 id)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        void *argument = nullptr;
        const auto it = m_timers.find(id);
        if (it != m_timers.end()) {
            argument = it->second.argument;
            m_timers.erase(it);
        }
        if (std::this_thread::get_id() == m_thread.get_id())
            return;
        m_idle.wait(lock, [this, id, argument] {
            return m_runningId != id && (!argument || m_runningArgument != argument);
        });
    }

    // Removes every timer of that argument and returns once none of their
    // callbacks runs any more (at once on the timer thread itself).
    void stopAllFor(void *argument)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (auto it = m_timers.begin(); it != m_timers.end();)
            it = it->second.argument == argument ? m_timers.erase(it) : std::next(it);
        if (std::this_thread::get_id() == m_thread.get_id())
            return;
        m_idle.wait(lock, [this, argument] { return m_runningArgument != argument; });
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_quit) {
            auto next = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
                if (next == m_timers.end() || it->second.due < next->second.due)
                    next = it;
            }
            if (next == m_timers.end()) {
                m_sleepingUntil = Clock::time_point::max();
                m_wake.wait(lock);
                m_sleepingUntil = Clock::time_point::min();
                continue;
            }
            const Clock::time_point due = next->second.due;
            if (due > Clock::now()) {
                m_sleepingUntil = due;
                m_wake.wait_until(lock, due);
                m_sleepingUntil = Clock::time_point::min();
                continue;
            }
            const Timer fired = next->second;
            m_runningId = next->first;
            m_runningArgument = next->second.argument;
            m_timers.erase(next);
            lock.unlock();
            fired.callback(fired.argument);
            lock.lock();
            m_runningId = 0;
            m_runningArgument = nullptr;
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    quint32 m_runningId = 0;
    void *m_runningArgument = nullptr;
    std::map<quint32, Timer> m_timers;
    quint32 m_nextId = 0;
    bool m_quit = false;
    // What the thread sleeps until: the earliest due time it saw, max without
    // a timer, min while it is awake (it looks at every timer before it sleeps).
    Clock::time_point m_sleepingUntil = Clock::time_point::max();
    std::thread m_thread;
};

TimerThread &timerThread()
{
    static TimerThread thread;
    return thread;
}

} // namespace

int osTimerStart(quint32 microseconds, const char *, OsTimerCallback callback, void *argument,
                 quint32 *id)
{
    if (!callback)
        return -1;
    const quint32 ms = microseconds > 1500 ? (microseconds + 500) / 1000 : 1;
    const quint32 started = timerThread().start(std::chrono::milliseconds(ms), callback, argument);
    if (id)
        *id = started;
    return 0;
}

void osTimerStop(const char *, quint32 id)
{
    if (id != 0)
        timerThread().stop(id);
}

void osTimerStopAll(void *argument)
{
    if (argument)
        timerThread().stopAllFor(argument);
}
