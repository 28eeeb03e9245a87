#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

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
