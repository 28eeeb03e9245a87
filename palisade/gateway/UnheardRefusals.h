#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace Hmi {

// Refusals a display's page may not have heard: one told on a connection its page had given up (an input held by
// a silent loss that came once it ended) is told again on the display's next connection, until a connection its
// toast went on answers it. Kept by the identity the page names and the peer it came from: the identity is named in
// clear, so a client of another peer naming it is told nothing and takes nothing, and what is kept is bounded in
// count and age, as any client may name any number of identities. A page older than the runtime names no identity
// and answers no toast: what its peer's such pages are owed is kept under the empty identity and told to each of them
// that comes within a short span, as any of them may be the page that made the input.
class UnheardRefusals
{
public:
    // A refusal of the display's input, to be told.
    void keep(const QString &display, const QString &peer, const QString &text, qint64 nowMs);
    // What the display is owed now, oldest first.
    QStringList owed(const QString &display, const QString &peer, qint64 nowMs);
    // What the peer's older pages are owed now: kept under the empty identity within kOlderPagesOwedMs of the last.
    QStringList owedToOlderPages(const QString &peer, qint64 nowMs);
    // The last of what it is owed went on the connection (its accept order) as the toast numbered `toast`.
    void told(const QString &display, const QString &peer, quint64 connection, quint64 toast);
    // The page of the connection answered the toast numbered `toast`: what it was owed when that toast went is heard.
    void heard(quint64 connection, quint64 toast);
    int size() const { return int(m_owed.size()); }

    static constexpr int kMaxDisplays = 64;
    // One peer naming ever new identities takes the places of its own older ones, not those of other peers.
    static constexpr int kMaxPerPeer = 8;
    static constexpr int kMaxTexts = 4;
    static constexpr int kMaxToasts = 4;
    static constexpr qint64 kKeptMs = 10 * 60 * 1000;
    // Long enough for a page that gave its connection up to be greeted on its next one once its network is back.
    static constexpr qint64 kOlderPagesOwedMs = 30 * 1000;

private:
    struct Owed
    {
        QString display;
        QString peer;
        QStringList texts;
        qint64 keptMs = 0;
        // The last toast that told it on each connection since it was last kept; an answer to any of them ends it.
        struct Toast
        {
            quint64 connection = 0;
            quint64 number = 0;
        };
        QVector<Toast> toasts;
    };
    int indexOf(const QString &display, const QString &peer) const;
    void forgetStale(qint64 nowMs);
    // Oldest first.
    QVector<Owed> m_owed;
};

} // namespace Hmi
