#pragma once

#include <QtGlobal>

// Tells from the PLC's current scan time (SD10), read at every monitor
// refresh, whether its scan has not ended: a PLC in an endless loop reports
// the running time of its scan there, which grows as the clock does, where a
// PLC with long scans that end reports times that come and go.
class UnendedScanWatch
{
public:
    // Scans shorter than this are never taken for unended.
    static constexpr int kShownFromMs = 1000;
    // A reading that has not changed for this long no longer shows a running scan.
    static constexpr int kStaleAfterMs = 2000;
    // SD10 stops at the largest 16-bit value; a scan held there runs on past what it tells.
    static constexpr int kLargestScanMs = 65535;

    void observe(int scanMs, qint64 nowMs);
    bool unended() const { return m_unended; }
    int scanMs() const { return m_scanMs; }
    bool unendedPastLargest() const { return m_unended && m_scanMs >= kLargestScanMs; }

private:
    bool m_seen = false;
    bool m_unended = false;
    int m_scanMs = 0;
    qint64 m_changedAtMs = 0;
};
