#include "PeerShares.h"

#include "PeerAccount.h"
#include "PeerKey.h"

#include <algorithm>

namespace {

// Enough for every peer a busy panel meets in the interval; past it the oldest are forgotten.
constexpr int kMaxRemembered = 1024;

} // namespace

PeerShares::PeerShares(int share, int total, int ownPlaces)
    : m_share(qMax(1, share)), m_total(qMax(1, total)), m_ownPlaces(qBound(0, ownPlaces, m_total - 1))
{
}

PeerShares::Peer PeerShares::peerOf(const QHostAddress &peer, quint16 peerPort, const QHostAddress &local,
                                    quint16 localPort)
{
    Peer result;
    result.key = peerKey(peer.toString());
    bool v4 = false;
    const QHostAddress plain(peer.toIPv4Address(&v4));
    if (!(v4 ? plain : peer).isLoopback())
        return result;
    // An account that cannot be told stands with the other unknown ones: a failed lookup makes no peer of its own.
    const PeerAccount account = PeerAccount::ofConnection(peer, peerPort, local, localPort);
    if (account.uid >= 0)
        result.key += QLatin1Char('|') + account.text();
    result.own = account.kind == PeerAccount::ThisAccount;
    return result;
}

QString PeerShares::mostHolding(const QHash<QString, int> &held)
{
    QString most;
    int mostHeld = 0;
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (it.value() > mostHeld || (it.value() == mostHeld && it.key() < most)) {
            most = it.key();
            mostHeld = it.value();
        }
    }
    return most;
}

QString PeerShares::overShare(const QHash<QString, int> &heldByOthers, const Peer &newcomer)
{
    // The own account's newcomer takes a place of whoever holds the most; another's only of one holding far more.
    const QString most = mostHolding(heldByOthers);
    if (newcomer.own)
        return most;
    if (most.isEmpty() || most == newcomer.key
        || heldByOthers.value(most) < heldByOthers.value(newcomer.key) + kGiveWayMargin)
        return QString();
    return most;
}

template <typename Match>
int PeerShares::firstToGiveWay(const QVector<Place> &places, const Match &match)
{
    int chosen = -1;
    for (int i = 0; i < places.size(); ++i) {
        const Place &place = places.at(i);
        if (!match(place))
            continue;
        if (chosen < 0) {
            chosen = i;
            continue;
        }
        const Place &best = places.at(chosen);
        if (place.yields != best.yields) {
            if (place.yields)
                chosen = i;
        } else if (place.usedMs != best.usedMs ? place.usedMs < best.usedMs : place.order < best.order) {
            chosen = i;
        }
    }
    return chosen;
}

void PeerShares::rememberGiveWay(const QString &peer, qint64 nowMs)
{
    if (!m_gaveWay.contains(peer) && m_gaveWay.size() >= kMaxRemembered) {
        for (auto it = m_gaveWay.begin(); it != m_gaveWay.end();)
            it = nowMs - it.value() > kGaveWayLatelyMs ? m_gaveWay.erase(it) : std::next(it);
        if (m_gaveWay.size() >= kMaxRemembered)
            m_gaveWay.clear();
    }
    m_gaveWay.insert(peer, nowMs);
}

PeerShares::Verdict PeerShares::admit(const QVector<Place> &places, const Peer &peer, qint64 nowMs)
{
    Verdict verdict;
    // The places of the own account are kept for it: no newcomer takes one at the total.
    QHash<QString, int> held;
    int others = 0;
    for (const Place &place : places) {
        if (!place.own) {
            ++held[place.peer];
            ++others;
        }
    }
    const auto ofPeer = [&peer](const Place &place) { return place.peer == peer.key; };
    const bool full = places.size() >= m_total || (!peer.own && others >= m_total - m_ownPlaces);
    verdict.admitted = true;
    if (std::count_if(places.cbegin(), places.cend(), ofPeer) >= m_share) {
        // At its share the peer's own place gives way: one that yields, or where the peer's least used one does
        // (not at the total, and only when the peer did not take one so lately, or its connections would take
        // each other's places in turn).
        verdict.givesWay = firstToGiveWay(places, ofPeer);
        if (places.at(verdict.givesWay).yields)
            return verdict;
        const auto lately = m_gaveWay.constFind(peer.key);
        if (m_leastUsedGivesWay && !full && (lately == m_gaveWay.constEnd() || nowMs - *lately >= kGaveWayLatelyMs)) {
            rememberGiveWay(peer.key, nowMs);
            return verdict;
        }
        verdict.admitted = false;
        verdict.givesWay = -1;
        verdict.refusal = full ? Verdict::Total : Verdict::Share;
        return verdict;
    }
    if (!full)
        return verdict;
    verdict.givesWay = firstToGiveWay(places, [](const Place &place) { return place.yields && !place.own; });
    if (verdict.givesWay >= 0)
        return verdict;
    const QString most = overShare(held, peer);
    if (most.isEmpty()) {
        verdict.admitted = false;
        verdict.refusal = Verdict::Total;
        return verdict;
    }
    verdict.givesWay = firstToGiveWay(places, [&most](const Place &place) { return !place.own && place.peer == most; });
    return verdict;
}
