#include "UnendedScanWatch.h"

void UnendedScanWatch::observe(int scanMs, qint64 nowMs)
{
    if (!m_seen || scanMs != m_scanMs) {
        const qint64 grown = qint64(scanMs) - m_scanMs;
        // The time stops at the largest value, so its last step is shorter than the clock's: reached by a
        // growing time it is a scan running past what it tells, also after readings that paused (a busy PC).
        const bool keptUp = 2 * grown >= nowMs - m_changedAtMs || scanMs == kLargestScanMs;
        m_unended = m_seen && scanMs >= kShownFromMs && grown > 0 && keptUp;
        m_seen = true;
        m_scanMs = scanMs;
        m_changedAtMs = nowMs;
        return;
    }
    if (scanMs != kLargestScanMs && nowMs - m_changedAtMs > kStaleAfterMs)
        m_unended = false;
}
