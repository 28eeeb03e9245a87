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
    const PeerAccount account = PeerAccount::ofConnection(peer, peerPort, local, localPort);
    if (account.kind != PeerAccount::OtherHost)
        result.account = account.text();
    result.own = account.kind == PeerAccount::ThisAccount;
    // A local account is one peer whichever of the machine's addresses it comes from. One that cannot be told
    // stands with the other unknown ones of its address: a failed lookup makes no peer of its own.
    result.key = account.uid >= 0 ? QStringLiteral("local|") + result.account : peerKey(peer.toString());
    return result;
}

std::optional<QString> PeerShares::mostHolding(const QHash<QString, int> &held, bool (*counts)(const QString &group))
{
    // A group may be named "": the peers whose address could not be read.
    std::optional<QString> most;
    int mostHeld = 0;
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if ((counts && !counts(it.key())) || it.value() <= 0)
            continue;
        if (!most || it.value() > mostHeld || (it.value() == mostHeld && it.key() < *most)) {
            most = it.key();
            mostHeld = it.value();
        }
    }
    return most;
}

namespace {

// The widths of network an IPv6 peer counts by at the total, the narrowest first: its routed site (/56), then
// the organisation the sites are routed to (/48), then the provider's allocation the organisations lie in (/32).
// Any other peer counts as its key at each.
constexpr int kNetworkBits[] = {56, 48, 32};

// A network of many hosts, or an account of this machine: such a group gives up a place to a newcomer of another
// that holds kGiveWayMargin fewer, though it holds no more than its share, so that groups come to hold alike. One
// host's places (a site's displays behind one address) stay within its share.
bool isNetworkOrAccount(const QString &group)
{
    return group.endsWith(QLatin1String("/56")) || group.endsWith(QLatin1String("/48"))
           || group.endsWith(QLatin1String("/32")) || group.startsWith(QLatin1String("local|"));
}

QString groupAt(const QString &key, int bits)
{
    return peerPrefix(key, bits);
}

} // namespace

std::optional<QString> PeerShares::overShare(const QHash<QString, int> &heldByOthers, const Peer &newcomer, int share)
{
    for (const int bits : kNetworkBits) {
        QHash<QString, int> held;
        for (auto it = heldByOthers.cbegin(); it != heldByOthers.cend(); ++it)
            held[groupAt(it.key(), bits)] += it.value();
        // The own account's newcomer takes a place of whoever holds the most.
        if (newcomer.own)
            return mostHolding(held);
        const int heldByMine = held.take(groupAt(newcomer.key, bits));
        // A newcomer takes a place of the network or account holding the most when that holds far more than the
        // newcomer's; else only a host holding far more than the newcomer's, and more than its share, gives one up.
        const std::optional<QString> mostNetwork = mostHolding(held, isNetworkOrAccount);
        if (mostNetwork && held.value(*mostNetwork) >= heldByMine + kGiveWayMargin)
            return mostNetwork;
        const std::optional<QString> most = mostHolding(held);
        if (most && held.value(*most) > share && held.value(*most) >= heldByMine + kGiveWayMargin)
            return most;
    }
    return std::nullopt;
}

bool PeerShares::inNetwork(const QString &peer, const QString &network)
{
    for (const int bits : kNetworkBits) {
        if (groupAt(peer, bits) == network)
            return true;
    }
    return false;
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

PeerShares::Verdict PeerShares::admit(const QVector<Place> &places, const Peer &peer, qint64 nowMs,
                                      const QString &identity)
{
    Verdict verdict;
    // The places of the own account are kept for it: no newcomer of another takes one at the total.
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
    const bool atShare = std::count_if(places.cbegin(), places.cend(), ofPeer) >= m_share;
    verdict.admitted = true;
    // Where a place must give way, the newcomer's own that it left behind (a connection its page gave up that has not
    // ended here yet, gone quiet) does, whenever, and the peer's give-way is not counted: it is no other's place. A
    // place of its identity not known quiet is asked first; one that answered makes the newcomer an ordinary one: the
    // identity travels in the clear, and two live displays naming one do not take each other's places.
    if ((atShare || full) && !identity.isEmpty()) {
        const auto named = [&](const Place &place) { return ofPeer(place) && place.identity == identity; };
        verdict.givesWay = firstToGiveWay(places, [&](const Place &place) { return named(place) && place.quiet; });
        if (verdict.givesWay >= 0) {
            verdict.itsOwn = true;
            return verdict;
        }
        verdict.namesake = firstToGiveWay(places, named);
        if (verdict.namesake >= 0 && !places.at(verdict.namesake).answered) {
            verdict.admitted = false;
            return verdict;
        }
    }
    if (atShare) {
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
    const std::optional<QString> most = overShare(held, peer, m_share);
    if (most) {
        verdict.givesWay =
            firstToGiveWay(places, [&most](const Place &place) { return !place.own && inNetwork(place.peer, *most); });
        return verdict;
    }
    // Many peers within their share each holding one that has not come whole keep no newcomer out.
    verdict.givesWay = firstToGiveWay(places, [](const Place &place) { return place.starting && !place.own; });
    if (verdict.givesWay >= 0)
        return verdict;
    // The own account's newcomer, with every place its own already (its share set above the total), takes its
    // least used, but not again soon after: its displays past the total would take each other's places in turn.
    const auto lately = m_gaveWay.constFind(peer.key);
    if (peer.own && (lately == m_gaveWay.constEnd() || nowMs - *lately >= kGaveWayLatelyMs))
        verdict.givesWay = firstToGiveWay(places, [](const Place &place) { return place.own; });
    if (verdict.givesWay >= 0) {
        rememberGiveWay(peer.key, nowMs);
        return verdict;
    }
    verdict.admitted = false;
    verdict.refusal = Verdict::Total;
    return verdict;
}
