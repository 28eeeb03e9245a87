/*
 * Throttles warnings per peer: note() writes a peer's first line and counts those that follow,
 * while flush(), run by the timer, by note() and on destruction, writes that count with the latest
 * line.
 */
#include "PeerLog.h"

#include <palisade/shell/RuntimeLog.h>

namespace Hmi {

PeerLog::PeerLog()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this]() { flush(false); });
    m_clock.start();
}

PeerLog::~PeerLog()
{
    flush(true);
}

void PeerLog::note(const QString &peer, const QString &line)
{
    const qint64 now = m_clock.elapsed();
    auto it = m_peers.find(peer);
    if (it != m_peers.end() && now - it->since < m_intervalMs) {
        ++it->more;
        it->lastLine = line;
        return;
    }
    // The interval ended before the timer came round, so the old count is written ahead of the new
    // line.
    if (it != m_peers.end() && it->more > 0)
        flush(false);
    logWarn(line);
    m_peers.insert(peer, Peer{now, 0, QString()});
    if (!m_timer.isActive())
        m_timer.start(m_intervalMs);
}

void PeerLog::flush(bool all)
{
    const qint64 now = m_clock.elapsed();
    for (auto it = m_peers.begin(); it != m_peers.end();) {
        if (!all && now - it->since < m_intervalMs) {
            ++it;
            continue;
        }
        // Nothing was held back, so the peer is dropped and its next line is written at once.
        if (it->more == 0) {
            it = m_peers.erase(it);
            continue;
        }
        // Seconds are rounded up: 60001 ms gives 61.
        logWarn(QStringLiteral("%1 (%2 more in %3 s)").arg(it->lastLine).arg(it->more).arg((now - it->since + 999) / 1000));
        // A peer that keeps on stays counted: one line per interval at most.
        it->since = now;
        it->more = 0;
        it->lastLine.clear();
        ++it;
    }
    if (m_peers.isEmpty())
        m_timer.stop();
}

} // namespace Hmi
