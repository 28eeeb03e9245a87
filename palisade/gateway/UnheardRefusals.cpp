/*
 * Remembers, in one short list, the refusal texts owed to a page until it answers a toast that
 * told them. keep() files a text under display and peer, owed() hands the texts out, told() notes
 * which toast carried them on which connection, and heard() drops the entry once one of those
 * toasts is answered. The list runs from oldest to newest kept, and evictions rely on that order.
 * Time comes from the caller, so entries age out only when a method that takes nowMs runs.
 */
#include "UnheardRefusals.h"

#include <algorithm>

namespace Hmi {

int UnheardRefusals::indexOf(const QString &display, const QString &peer) const
{
    for (int i = 0; i < m_owed.size(); ++i) {
        if (m_owed.at(i).display == display && m_owed.at(i).peer == peer)
            return i;
    }
    return -1;
}

void UnheardRefusals::forgetStale(qint64 nowMs)
{
    m_owed.erase(std::remove_if(m_owed.begin(), m_owed.end(),
                                [nowMs](const Owed &owed) { return nowMs - owed.keptMs > kKeptMs; }),
                 m_owed.end());
}

void UnheardRefusals::keep(const QString &display, const QString &peer, const QString &text, qint64 nowMs)
{
    forgetStale(nowMs);
    Owed owed;
    const int at = indexOf(display, peer);
    if (at >= 0) {
        // Taking the entry out and appending it below moves it to the newest end, and needs no
        // eviction.
        owed = m_owed.takeAt(at);
    } else {
        const auto ofPeer = [&peer](const Owed &o) { return o.peer == peer; };
        // A peer at its limit loses its own oldest entry, the first one found, even when the list
        // has room.
        if (std::count_if(m_owed.cbegin(), m_owed.cend(), ofPeer) >= kMaxPerPeer)
            m_owed.erase(std::find_if(m_owed.begin(), m_owed.end(), ofPeer));
        else if (m_owed.size() >= kMaxDisplays)
            m_owed.removeFirst();
        owed.display = display;
        owed.peer = peer;
    }
    // Nothing told it yet.
    owed.toasts.clear();
    // A repeated text moves to the end instead of being told twice: A, B, C and then A again
    // leaves B, C, A.
    owed.texts.removeAll(text);
    owed.texts.append(text);
    while (owed.texts.size() > kMaxTexts)
        owed.texts.removeFirst();
    owed.keptMs = nowMs;
    m_owed.append(owed);
}

QStringList UnheardRefusals::owed(const QString &display, const QString &peer, qint64 nowMs)
{
    forgetStale(nowMs);
    const int at = indexOf(display, peer);
    return at < 0 ? QStringList() : m_owed.at(at).texts;
}

QStringList UnheardRefusals::owedToOlderPages(const QString &peer, qint64 nowMs)
{
    forgetStale(nowMs);
    const int at = indexOf(QString(), peer);
    return at < 0 || nowMs - m_owed.at(at).keptMs > kOlderPagesOwedMs ? QStringList() : m_owed.at(at).texts;
}

void UnheardRefusals::told(const QString &display, const QString &peer, quint64 connection, quint64 toast)
{
    const int at = indexOf(display, peer);
    if (at < 0)
        return;
    // On one connection the last toast tells what came before it.
    QVector<Owed::Toast> &toasts = m_owed[at].toasts;
    toasts.erase(std::remove_if(toasts.begin(), toasts.end(), [connection](const Owed::Toast &told) { return told.connection == connection; }),
                 toasts.end());
    // A connection has one toast on record, so a later toast makes an answer to an earlier one
    // count for nothing.
    toasts.append({connection, toast});
    while (toasts.size() > kMaxToasts)
        toasts.removeFirst();
}

void UnheardRefusals::heard(quint64 connection, quint64 toast)
{
    m_owed.erase(std::remove_if(m_owed.begin(), m_owed.end(),
                                [&](const Owed &owed) {
                                    return std::any_of(owed.toasts.cbegin(), owed.toasts.cend(), [&](const Owed::Toast &told) {
                                        return told.connection == connection && told.number == toast;
                                    });
                                }),
                 m_owed.end());
}

} // namespace Hmi
