#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QTimer>

namespace Hmi {

// Warnings about a client address, one line per address and interval: its first line is
// written at once, the rest are counted into one line with the last of them when the
// interval ends or the log is flushed.
class PeerLog
{
public:
    static constexpr int kIntervalMs = 60 * 1000;

    PeerLog();
    ~PeerLog();
    PeerLog(const PeerLog &) = delete;
    PeerLog &operator=(const PeerLog &) = delete;

    void setIntervalMs(int ms) { m_intervalMs = qMax(1, ms); }
    void note(const QString &peer, const QString &line);
    // Writes the counts of every address (all) or of those whose interval ended.
    void flush(bool all);

private:
    struct Peer
    {
        qint64 since = 0;
        int more = 0;
        QString lastLine;
    };

    QHash<QString, Peer> m_peers;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_intervalMs = kIntervalMs;
};

} // namespace Hmi
