#include "UnendedScanWatch.h"

void UnendedScanWatch::observe(int scanMs, qint64 nowMs)
{
    if (!m_seen || scanMs != m_scanMs) {
        const qint64 grown = qint64(scanMs) - m_scanMs;
        m_unended = m_seen && scanMs >= kShownFromMs && grown > 0 && 2 * grown >= nowMs - m_changedAtMs;
        m_seen = true;
        m_scanMs = scanMs;
        m_changedAtMs = nowMs;
        return;
    }
    if (scanMs != kLargestScanMs && nowMs - m_changedAtMs > kStaleAfterMs)
        m_unended = false;
}
