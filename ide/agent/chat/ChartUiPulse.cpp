/*
 * Merges repeated requests into one delayed signal: kick and armRelayout each push their own
 * deadline back, and a shared timer emits on the first tick at or past it, then stops once neither
 * is pending.
 */
#include "ChartUiPulse.h"

ChartUiPulse::ChartUiPulse(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(100);
    m_clock.start();
    connect(&m_timer, &QTimer::timeout, this, &ChartUiPulse::tick);
}

void ChartUiPulse::kick()
{
    m_renderDeadline = now() + 110;
    startUnlessNested();
}

void ChartUiPulse::armRelayout()
{
    m_relayoutDeadline = now() + 280;
    startUnlessNested();
}

void ChartUiPulse::onNestedLoopChanged(bool nested)
{
    if (nested == m_nested)
        return;
    m_nested = nested;
    // Deadlines survive the pause, so one that passed meanwhile fires on the first tick after the
    // restart.
    if (nested)
        m_timer.stop();
    else if ((m_renderDeadline > 0 || m_relayoutDeadline > 0) && !m_timer.isActive())
        m_timer.start();
}

void ChartUiPulse::stopWhenIdle()
{
    if (m_renderDeadline <= 0 && m_relayoutDeadline <= 0)
        m_timer.stop();
}

void ChartUiPulse::startUnlessNested()
{
    if (!m_nested && !m_timer.isActive())
        m_timer.start();
}

void ChartUiPulse::tick()
{
    if (m_nested)
        return;
    if (m_renderDeadline > 0 && now() >= m_renderDeadline) {
        // Cleared before the signal, so a kick from a directly connected slot sets a new deadline
        // that is kept.
        m_renderDeadline = 0;
        emit renderDue();
    }
    if (m_relayoutDeadline > 0 && now() >= m_relayoutDeadline) {
        m_relayoutDeadline = 0;
        emit relayoutDue();
    }
    stopWhenIdle();
}
