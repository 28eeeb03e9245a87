#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

// The window's longest pause: the longest gap between ticks of a 5 ms timer of the window's thread since start().
class WindowPause
{
public:
    WindowPause()
    {
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceTick.nsecsElapsed() / 1e6);
            m_sinceTick.restart();
        });
    }
    void start()
    {
        m_longest = 0;
        m_sinceTick.start();
        m_tick.start(5);
    }
    double longestMs() const { return m_longest; }

private:
    QTimer m_tick;
    QElapsedTimer m_sinceTick;
    double m_longest = 0;
};

// The longest pause of a 5 ms timer of the window's thread from the road's start until the window has been quiet
// (no pause over 20 ms) for half a second, or ten seconds have passed: what a road leaves the window to follow up
// counts too.
inline double longestPauseUntilQuiet(const std::function<void()> &road)
{
    constexpr qint64 kQuietMs = 500;
    constexpr qint64 kBoundMs = 10'000;
    double longest = 0;
    QElapsedTimer sinceTick;
    QElapsedTimer sinceLongTick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double pause = sinceTick.nsecsElapsed() / 1e6;
        longest = std::max(longest, pause);
        if (pause > 20)
            sinceLongTick.restart();
        sinceTick.restart();
    });
    ticker.start();
    QElapsedTimer sinceStart;
    sinceStart.start();
    sinceTick.start();
    road();
    longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
    sinceTick.restart();
    sinceLongTick.start();
    while (sinceLongTick.elapsed() < kQuietMs && sinceStart.elapsed() < kBoundMs) {
        QEventLoop wait;
        QTimer::singleShot(5, &wait, &QEventLoop::quit);
        wait.exec();
    }
    return longest;
}
