#pragma once

// One busy loop per CPU, from its making until it goes: the benchmarks' busy machine.

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

class BusyLoops
{
public:
    BusyLoops()
    {
        const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned cpu = 0; cpu < cpus; ++cpu)
            m_loops.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyLoops()
    {
        m_stop = true;
        for (std::thread &loop : m_loops)
            loop.join();
    }
    BusyLoops(const BusyLoops &) = delete;
    BusyLoops &operator=(const BusyLoops &) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_loops;
};
