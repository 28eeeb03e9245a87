#pragma once

#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QVector>

#include <optional>
#include <utility>

// The one admission rule of every port the runtime listens on. A peer is its address (an IPv6 host by
// its /64), and on this machine, where every local account's clients share the addresses (loopback and
// the machine's own), the account that owns the connection. Each peer holds at most its share of the
// places; the runtime's own account has places no other peer may take. When a newcomer finds no room, a
// place gives way before anyone is refused: at its share one of its peer's that yields (unauthenticated,
// silent, idle). At the total, where an IPv6 peer counts by its /56 (one routed site holds many /64s), then by
// its /48 (the sites of one organisation) and then by its /32 (a provider's), one that yields first; else one of
// the network or local account that holds the most, where that holds kGiveWayMargin more than the newcomer's;
// else one of the peer that holds the most places,
// when that is more than its share and at least kGiveWayMargin more than the newcomer's peer (any, for the own
// account's newcomer); else one still starting (a request within its grace). A place in use of a peer within its
// share is kept, and so are the places of one host within its share. Where a place must give way (at the share or the
// total), a newcomer that names the identity of a place of its peer (a display connecting again) takes that place once
// its connection has gone quiet.
class PeerShares
{
public:
    struct Peer
    {
        Peer(QString key = QString(), bool own = false, QString account = QString())
            : key(std::move(key)), own(own), account(std::move(account))
        {
        }
        QString key;
        // The runtime's own account, from any of the machine's addresses.
        bool own = false;
        // The account of a peer on this machine, as a log line names who operates ("uid 1000"); empty for
        // another host.
        QString account;
    };
    // One place a listener holds for a connection (or a session).
    struct Place
    {
        Place(QString peer = QString(), bool own = false, bool yields = false, qint64 usedMs = 0, quint64 order = 0,
              bool starting = false)
            : peer(std::move(peer)), own(own), yields(yields), usedMs(usedMs), order(order), starting(starting)
        {
        }
        QString peer;
        bool own = false;
        // Gives way before any place in use: it has not authenticated, said nothing or been idle.
        bool yields = false;
        // When it was last used (sent, read or answered); the least used gives way first, then the oldest.
        qint64 usedMs = 0;
        quint64 order = 0;
        // Not in use yet, within its grace (a request not come whole): at the total it gives way rather than
        // the newcomer be refused.
        bool starting = false;
        // Who holds it within its peer, as the client names itself (a display's page); empty for none.
        QString identity;
        // Its connection has gone quiet (its client did not answer when asked): a newcomer naming its identity takes
        // it back. Or it answered when asked lately: it is live, and such a newcomer is an ordinary one.
        bool quiet = false;
        bool answered = false;
    };
    struct Verdict
    {
        bool admitted = false;
        // The index of the place that gives way for the newcomer; -1 for none.
        int givesWay = -1;
        // Why it was refused: its peer holds its share, or every place is taken.
        enum Refusal { None, Share, Total } refusal = None;
        // The place that gives way is the newcomer's own: it came again under the same identity.
        bool itsOwn = false;
        // The index of a live place of the newcomer's identity, which the verdict did not give it; -1 for none. Not
        // admitted and not refused: that place is to be asked whether it is still there first, and the newcomer
        // admitted again once it answered or did not in time.
        int namesake = -1;
    };

    // A peer more than this many places above the newcomer's gives one up at the total: a smaller margin
    // would let two peers take each other's places in turn.
    static constexpr int kGiveWayMargin = 2;
    // How long a peer whose place in use gave way at its share may not take another's in use the same way.
    static constexpr qint64 kGaveWayLatelyMs = 30 * 1000;

    PeerShares(int share, int total, int ownPlaces = 1);
    void setShare(int share) { m_share = qMax(1, share); }
    // Whether a peer at its share gives way with its least used place in use, where its connections stay
    // open for good (displays), rather than only with one that yields.
    void setLeastUsedGivesWay(bool givesWay) { m_leastUsedGivesWay = givesWay; }

    // Who the far end of a connection is.
    static Peer peerOf(const QHostAddress &peer, quint16 peerPort, const QHostAddress &local, quint16 localPort);
    // Who gives a place up at the total for a newcomer, from the places each peer but the own account holds (by
    // its key, as peerOf tells it): counted by network, an IPv6 peer by its /56, then by its /48 and its /32, the
    // network or account holding the most when that holds at least kGiveWayMargin more than the newcomer's, else
    // the peer holding the most when that is above share and kGiveWayMargin more than the newcomer's network (any
    // for the own account's newcomer); none for none (a group may be "": the peers whose address could not be read). A
    // place whose peer lies in it (inNetwork) gives way.
    static std::optional<QString> overShare(const QHash<QString, int> &heldByOthers, const Peer &newcomer, int share = 0);
    static bool inNetwork(const QString &peer, const QString &network);

    // What the coming of a newcomer of `peer` does to `places` at nowMs; identity: who it is within its peer, as it
    // names itself, empty for none.
    Verdict admit(const QVector<Place> &places, const Peer &peer, qint64 nowMs, const QString &identity = QString());
    int share() const { return m_share; }

private:
    // The group holding the most places, of those counts takes (all, without it); none for none.
    static std::optional<QString> mostHolding(const QHash<QString, int> &held, bool (*counts)(const QString &group) = nullptr);
    // Of the places that match, the one that yields, else the least used, else the oldest; -1 for none.
    template <typename Match>
    static int firstToGiveWay(const QVector<Place> &places, const Match &match);
    void rememberGiveWay(const QString &peer, qint64 nowMs);

    int m_share;
    int m_total;
    int m_ownPlaces;
    bool m_leastUsedGivesWay = false;
    // Peers whose place in use gave way at their share, and when.
    QHash<QString, qint64> m_gaveWay;
};
