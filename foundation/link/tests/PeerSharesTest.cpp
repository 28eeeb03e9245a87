#include <foundation/link/PeerShares.h>

#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Places written as "<peer>[!own][~yields][^starting][%quiet][=answered][#identity]" each, used in the order given.
QVector<PeerShares::Place> placesOf(const QStringList &written)
{
    QVector<PeerShares::Place> places;
    for (const QString &text : written) {
        PeerShares::Place place;
        const QString marks = text.section(QLatin1Char('#'), 0, 0);
        place.identity = text.section(QLatin1Char('#'), 1);
        place.peer = marks.section(QLatin1Char('!'), 0, 0)
                         .section(QLatin1Char('~'), 0, 0)
                         .section(QLatin1Char('^'), 0, 0)
                         .section(QLatin1Char('%'), 0, 0)
                         .section(QLatin1Char('='), 0, 0);
        place.own = marks.contains(QLatin1Char('!'));
        place.yields = marks.contains(QLatin1Char('~'));
        place.starting = marks.contains(QLatin1Char('^'));
        place.quiet = marks.contains(QLatin1Char('%'));
        place.answered = marks.contains(QLatin1Char('='));
        place.usedMs = places.size();
        place.order = quint64(places.size());
        places.append(place);
    }
    return places;
}

QStringList repeated(const QString &place, int times)
{
    QStringList list;
    for (int i = 0; i < times; ++i)
        list.append(place);
    return list;
}

// The keys of count IPv6 hosts, each its own /64, all of one routed /56 (2001:db8:0:100::/56).
QStringList networksOfOneSite(int count, const QString &marks = QString())
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys.append(QStringLiteral("2001:db8:0:1%1::/64").arg(i, 2, 16, QLatin1Char('0')) + marks);
    return keys;
}

// The keys of count IPv6 hosts, each in a routed /56 of its own, all of one /48 (2001:db8::/48).
QStringList sitesOfOneOrganisation(int count)
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys.append(QStringLiteral("2001:db8:0:%1::/64").arg((i + 1) << 8, 0, 16));
    return keys;
}

// The keys of count IPv6 hosts, each in a /48 of its own, all of one provider's /32 (2001:db8::/32).
QStringList organisationsOfOneProvider(int count)
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys.append(QStringLiteral("2001:db8:%1::/64").arg(i + 1, 0, 16));
    return keys;
}

// The displays of count accounts of this machine, each holding perAccount places.
QStringList displaysOfAccounts(int count, int perAccount)
{
    QStringList keys;
    for (int account = 0; account < count; ++account)
        for (int i = 0; i < perAccount; ++i)
            keys.append(QStringLiteral("local|uid %1").arg(1001 + account));
    return keys;
}

// The keys of count IPv4 hosts of one network.
QStringList addressesOfOneNetwork(int count, const QString &marks = QString())
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys.append(QStringLiteral("192.0.2.%1").arg(10 + i) + marks);
    return keys;
}

struct ShareCase
{
    const char *name;
    QStringList places;
    const char *newcomer;
    bool own;
    bool admitted;
    // The place that gives way, -1 for none.
    int givesWay;
};

} // namespace

// Share 4, total 8, one place kept for the runtime's own account.
TEST(PeerShares, WhoGivesWayToANewcomer)
{
    const ShareCase cases[] = {
        {"room", {"a", "b"}, "c", false, true, -1},
        {"at its share, its yielding place", {"a", "a~", "a", "a", "b"}, "a", false, true, 1},
        {"at its share, none yields", repeated("a", 4), "a", false, false, -1},
        {"others fill all but the own place", {"a", "b", "c", "d", "e", "f", "g"}, "h", false, false, -1},
        {"the own place is the own account's", {"a", "b", "c", "d", "e", "f", "g"}, "me", true, true, -1},
        {"at the total, anyone's yielding place", QStringList{"a", "a", "a", "b~"} + repeated("c", 3) + QStringList{"me!"}, "d",
         false, true, 3},
        {"at the total, a peer within its share keeps its places in use", repeated("a", 4) + QStringList{"b", "b", "me!", "me!"},
         "c", false, false, -1},
        {"at the total, /64s of one /56 above its share", networksOfOneSite(5) + QStringList{"b", "me!", "me!"}, "c", false,
         true, 0},
        {"at the total, /64s of one /56 above its share, to a newcomer of the same /56", networksOfOneSite(5)
         + QStringList{"b", "me!", "me!"}, "2001:db8:0:1ff::/64", false, false, -1},
        {"at the total, /64s of distinct /48s of distinct /32s are peers of their own",
         QStringList{"2001:db8:1:100::/64", "2001:db9:2:200::/64", "2001:dba:3:300::/64", "2001:dbb:4:400::/64",
                     "2001:dbc:5:500::/64", "b", "me!", "me!"}, "c", false, false, -1},
        {"at the total, /48s of one /32 holding one each give a place to a new host",
         QStringList{"2001:db8:1:100::/64", "2001:db8:2:200::/64", "2001:db8:3:300::/64", "2001:db8:4:400::/64",
                     "2001:db8:5:500::/64", "b", "me!", "me!"}, "c", false, true, 0},
        {"at the total, /56s of one /48 holding one each give a place to a new host",
         sitesOfOneOrganisation(5) + QStringList{"b", "me!", "me!"}, "c", false, true, 0},
        {"at the total, /56s of one /48 holding one each, to a new site of the same /48",
         sitesOfOneOrganisation(5) + QStringList{"b", "me!", "me!"}, "2001:db8:0:ff00::/64", false, false, -1},
        {"at the total, an account that holds none takes a place of the account holding the most",
         QStringList{"local|uid 1002", "local|uid 1001", "local|uid 1001", "local|uid 1001", "local|uid 1002", "b",
                     "c", "me!"}, "local|uid 1005", false, true, 1},
        {"at the total, an account that holds one takes none within the others' share",
         QStringList{"local|uid 1002", "local|uid 1001", "local|uid 1001", "local|uid 1001", "local|uid 1002", "b",
                     "c", "me!"}, "local|uid 1002", false, false, -1},
        {"at the total, an account holding one keeps it", QStringList{"local|uid 1001", "a", "a", "b", "b", "c", "c", "me!"},
         "local|uid 1005", false, false, -1},
        {"at the total, one host's places within its share are kept, an account's are not",
         QStringList{"a", "a", "a", "local|uid 1001", "local|uid 1001", "b", "c", "me!"}, "local|uid 1005", false, true, 3},
        {"at the total, a young request when no peer holds more than its share",
         QStringList{"a", "b^", "c^", "d", "e", "f", "g", "me!"}, "h", false, true, 1},
        {"at the total, the own account's yielding place is kept", QStringList{"me!~", "a", "b", "c", "d", "e", "f", "g"},
         "h", false, false, -1},
        {"at the total, the own account's young request is kept", QStringList{"me!^", "a", "b", "c", "d", "e", "f", "g"},
         "h", false, false, -1},
        {"at the total, anyone's yielding place before the own account's", QStringList{"me!~", "a", "b~", "c", "d", "e", "f", "g"},
         "h", false, true, 2},
        {"at the total, one above is no reason", repeated("a", 4) + repeated("b", 3) + QStringList{"me!"}, "b", false, false, -1},
        {"at the total, the own account's newcomer takes the most's",
         QStringList{"b", "a", "a", "a", "b", "c", "c", "me!"}, "me", true, true, 1},
        {"the own account's places are no one's to take", repeated("me!", 4) + QStringList{"a", "b", "c", "d"}, "e", false,
         false, -1},
    };
    for (const ShareCase &c : cases) {
        SCOPED_TRACE(c.name);
        PeerShares shares(4, 8);
        const PeerShares::Verdict verdict = shares.admit(placesOf(c.places), {QLatin1String(c.newcomer), c.own}, 0);
        EXPECT_EQ(verdict.admitted, c.admitted);
        EXPECT_EQ(verdict.givesWay, c.givesWay);
    }
}

struct OverShareCase
{
    const char *name;
    QStringList held;
    const char *newcomer;
    bool own;
    // The network whose place gives way, null for none, and how many of the held places lie in it.
    const char *network;
    int inIt;
};

// At the total, as a listener without a share per peer asks (the OPC UA server's sessions): held places counted by
// network, an IPv6 site by its /56, and which network's place gives way.
TEST(PeerShares, WhoGivesUpAPlaceAtTheTotal)
{
    const OverShareCase cases[] = {
        {"/64s of one /56 holding one each are one peer holding the most", networksOfOneSite(5) + QStringList{"b", "b"},
         "c", false, "2001:db8:0:100::/56", 5},
        {"to a newcomer of the same /56 nobody gives way", networksOfOneSite(5) + QStringList{"b"}, "2001:db8:0:1ff::/64",
         false, nullptr, 0},
        {"/64s of distinct /32s holding one each keep theirs",
         QStringList{"2001:db8:1:100::/64", "2001:db9:2:200::/64", "2001:dba:3:300::/64"}, "c", false, nullptr, 0},
        {"/56s of one /48 holding one each are one network holding the most", sitesOfOneOrganisation(3), "c", false,
         "2001:db8::/48", 3},
        {"to a newcomer of the same /48 nobody gives way", sitesOfOneOrganisation(3), "2001:db8:0:ff00::/64", false, nullptr, 0},
        {"a local account holding none takes the most's", displaysOfAccounts(3, 2) + QStringList{"b"}, "local|uid 1009",
         false, "local|uid 1001", 2},
        {"a local account holding one takes the most's that holds two more",
         displaysOfAccounts(2, 3) + QStringList{"local|uid 1009"}, "local|uid 1009", false, "local|uid 1001", 3},
        {"a local account holding one above the newcomer's keeps its places",
         displaysOfAccounts(1, 2) + QStringList{"local|uid 1009"}, "local|uid 1009", false, nullptr, 0},
        {"/48s of one /32 holding one each are one network holding the most", organisationsOfOneProvider(3), "3fff::/64",
         false, "2001:db8::/32", 3},
        {"to a newcomer of the same /32 nobody gives way", organisationsOfOneProvider(3), "2001:db8:ff::/64", false, nullptr, 0},
        {"an IPv4 host two above the newcomer's", QStringList{"a", "a", "a", "b"}, "b", false, "a", 3},
        {"one above is no reason", QStringList{"a", "a", "b"}, "b", false, nullptr, 0},
        {"the own account's newcomer takes the most's", networksOfOneSite(2) + QStringList{"b"}, "me", true,
         "2001:db8:0:100::/56", 2},
        {"peers whose address could not be read give a place up to the own account", QStringList{"", ""}, "me", true,
         "", 2},
        {"and to a host when they hold two more than its", QStringList{"", "", "", "b"}, "b", false, "", 3},
    };
    for (const OverShareCase &c : cases) {
        SCOPED_TRACE(c.name);
        QHash<QString, int> held;
        for (const QString &peer : c.held)
            ++held[peer];
        const std::optional<QString> network = PeerShares::overShare(held, {QLatin1String(c.newcomer), c.own});
        ASSERT_EQ(network.has_value(), c.network != nullptr);
        if (!network)
            continue;
        EXPECT_EQ(*network, QLatin1String(c.network));
        EXPECT_EQ(std::count_if(c.held.cbegin(), c.held.cend(),
                                [&network](const QString &peer) { return PeerShares::inNetwork(peer, *network); }),
                  c.inIt);
    }
}

// A peer whose displays stay open gives way with its least used at its share, but not again soon after: its
// displays do not take each other's places in turn.
TEST(PeerShares, APeerAtItsShareGivesWayOnceInAWhile)
{
    PeerShares shares(2, 8);
    shares.setLeastUsedGivesWay(true);
    const QVector<PeerShares::Place> places = placesOf({"a", "a"});
    EXPECT_EQ(shares.admit(places, {QStringLiteral("a"), false}, 1000).givesWay, 0);
    const PeerShares::Verdict soon = shares.admit(places, {QStringLiteral("a"), false}, 2000);
    EXPECT_FALSE(soon.admitted);
    EXPECT_EQ(soon.refusal, PeerShares::Verdict::Share);
    EXPECT_EQ(shares.admit(places, {QStringLiteral("b"), false}, 2000).givesWay, -1);
    EXPECT_EQ(shares.admit(places, {QStringLiteral("a"), false}, 1000 + PeerShares::kGaveWayLatelyMs).givesWay, 0);
}

// A newcomer naming the identity of a place of its peer (a display connecting again) takes that place once its
// connection has gone quiet, at its share, at the total, as often as it comes, and its peer's give-way is not counted:
// the peer's next newcomer of another identity still takes its least used place, once. No identity, an identity of
// another peer's place, or one no place holds makes an ordinary newcomer. Within its share and the total it takes a
// place of its own beside the old.
TEST(PeerShares, ANewcomerNamingItsOwnPlaceTakesItBack)
{
    PeerShares roomy(2, 4);
    const PeerShares::Verdict beside = roomy.admit(placesOf({QStringLiteral("a#x")}), {QStringLiteral("a")}, 0, QStringLiteral("x"));
    EXPECT_TRUE(beside.admitted);
    EXPECT_EQ(beside.givesWay, -1);
    PeerShares shares(1, 4);
    shares.setLeastUsedGivesWay(true);
    const PeerShares::Peer a{QStringLiteral("a")};
    const QVector<PeerShares::Place> one = placesOf({QStringLiteral("b"), QStringLiteral("a%#x")});
    for (int again = 0; again < 3; ++again) {
        const PeerShares::Verdict verdict = shares.admit(one, a, 1000 + again, QStringLiteral("x"));
        EXPECT_TRUE(verdict.admitted) << again;
        EXPECT_EQ(verdict.givesWay, 1) << again;
        EXPECT_TRUE(verdict.itsOwn) << again;
    }
    const PeerShares::Verdict other = shares.admit(one, a, 1010, QStringLiteral("y"));
    EXPECT_EQ(other.givesWay, 1);
    EXPECT_FALSE(other.itsOwn);
    for (const char *identity : {"z", "", "b"}) {
        const PeerShares::Verdict next = shares.admit(one, a, 1020, QLatin1String(identity));
        EXPECT_FALSE(next.admitted) << identity;
        EXPECT_EQ(next.refusal, PeerShares::Verdict::Share) << identity;
    }
    // At the total its own place is its again; another peer's place of the same identity is not its.
    const QVector<PeerShares::Place> full =
        placesOf({QStringLiteral("b#x"), QStringLiteral("b"), QStringLiteral("a%#x"), QStringLiteral("c")});
    EXPECT_EQ(shares.admit(full, a, 1030, QStringLiteral("x")).givesWay, 2);
    const QVector<PeerShares::Place> crowded =
        placesOf({QStringLiteral("c%#x"), QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("b")});
    const PeerShares::Verdict ofAnother = shares.admit(crowded, {QStringLiteral("d")}, 1030, QStringLiteral("x"));
    EXPECT_FALSE(ofAnother.itsOwn);
    EXPECT_EQ(ofAnother.namesake, -1);
    EXPECT_EQ(ofAnother.givesWay, 1);
    // Places of no identity are nobody's own.
    const PeerShares::Verdict unnamed = shares.admit(placesOf({QStringLiteral("e%")}), {QStringLiteral("e")}, 1040, QString());
    EXPECT_FALSE(unnamed.itsOwn);
}

// A newcomer naming the identity of a place not known quiet waits, neither admitted nor refused, while that place is
// asked, and nothing is counted meanwhile. Once it answered (a copy of the identity, or a second page that names it)
// the newcomer is an ordinary one told which place it names: at its share that place gives way no more often than
// any place of its peer does; beside the place, within the share, it takes one of its own; at the total no one's.
TEST(PeerShares, ANewcomerNamingALivePlaceIsAnOrdinaryOne)
{
    PeerShares shares(1, 4);
    shares.setLeastUsedGivesWay(true);
    const PeerShares::Peer a{QStringLiteral("a")};
    for (int asked = 0; asked < 3; ++asked) {
        const PeerShares::Verdict waits = shares.admit(placesOf({QStringLiteral("b"), QStringLiteral("a#x")}), a, 1000, QStringLiteral("x"));
        EXPECT_FALSE(waits.admitted);
        EXPECT_EQ(waits.refusal, PeerShares::Verdict::None);
        EXPECT_EQ(waits.namesake, 1);
        EXPECT_EQ(waits.givesWay, -1);
    }
    const QVector<PeerShares::Place> one = placesOf({QStringLiteral("b"), QStringLiteral("a=#x")});
    const PeerShares::Verdict first = shares.admit(one, a, 1000, QStringLiteral("x"));
    EXPECT_FALSE(first.itsOwn);
    EXPECT_EQ(first.namesake, 1);
    EXPECT_EQ(first.givesWay, 1);
    for (int again = 1; again < 30; ++again) {
        const PeerShares::Verdict verdict = shares.admit(one, a, 1000 + again * 1000, QStringLiteral("x"));
        EXPECT_FALSE(verdict.admitted) << again;
        EXPECT_EQ(verdict.namesake, 1) << again;
        EXPECT_EQ(verdict.refusal, PeerShares::Verdict::Share) << again;
    }
    EXPECT_EQ(shares.admit(one, a, 1000 + PeerShares::kGaveWayLatelyMs, QStringLiteral("x")).givesWay, 1);
    PeerShares roomy(16, 64);
    const PeerShares::Verdict beside = roomy.admit(one, a, 0, QStringLiteral("x"));
    EXPECT_TRUE(beside.admitted);
    EXPECT_EQ(beside.givesWay, -1);
    const QVector<PeerShares::Place> full =
        placesOf({QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("a=#x"), QStringLiteral("c")});
    const PeerShares::Verdict atTotal = PeerShares(2, 4).admit(full, a, 0, QStringLiteral("x"));
    EXPECT_FALSE(atTotal.admitted);
    EXPECT_EQ(atTotal.namesake, 2);
}

// The own account's displays past the total, its share above it: a newcomer takes its least used place, but not
// again soon after, or the displays would close each other in turn.
TEST(PeerShares, TheOwnAccountPastTheTotalTakesItsOwnPlaceOnceInAWhile)
{
    PeerShares shares(100, 4);
    const QVector<PeerShares::Place> places = placesOf(repeated(QStringLiteral("me!"), 4));
    const PeerShares::Peer me{QStringLiteral("me"), true};
    EXPECT_EQ(shares.admit(places, me, 1000).givesWay, 0);
    const PeerShares::Verdict soon = shares.admit(places, me, 2000);
    EXPECT_FALSE(soon.admitted);
    EXPECT_EQ(soon.refusal, PeerShares::Verdict::Total);
    EXPECT_EQ(shares.admit(places, me, 1000 + PeerShares::kGaveWayLatelyMs).givesWay, 0);
}

struct CrowdCase
{
    const char *name;
    QStringList places;
    const char *newcomer;
    bool own;
    bool admitted;
    // The peers one of whose places may give way; none when nothing gives way.
    QStringList givingWay;
};

// A panel's 64 places and a share of 16: a crowd of many peers, each within its share, keeps the places it uses
// and a site's own displays behind one address; a routed /56 is one peer where every place is taken; requests not
// come whole yield when many peers hold one each.
TEST(PeerShares, ACrowdOfManyPeersOfOnePlace)
{
    const QStringList site = repeated(QStringLiteral("198.51.100.7"), 10);
    const CrowdCase cases[] = {
        {"60 IPv4 hosts of one network and a site's 4: the new host waits, the site keeps its displays",
         addressesOfOneNetwork(60) + repeated(QStringLiteral("198.51.100.7"), 4), "203.0.113.9", false, false, {}},
        {"54 /64s of one /56 and a site's 10: the /56 gives a place to a new host", networksOfOneSite(54) + site,
         "203.0.113.9", false, true, networksOfOneSite(54)},
        {"64 /64s of one /56: a new IPv6 host of another site gets in", networksOfOneSite(64), "2001:db8:7::/64", false,
         true, networksOfOneSite(64)},
        {"64 /64s of distinct sites each with a young request: a new host takes one",
         QStringList{} + addressesOfOneNetwork(54, QStringLiteral("^")) + site, "203.0.113.9", false, true,
         addressesOfOneNetwork(54)},
        {"a site's 10 and 54 hosts in use: nobody gives way", addressesOfOneNetwork(54) + site, "203.0.113.9", false, false,
         {}},
        {"the own account, its share above the total, holding every place", repeated(QStringLiteral("me!"), 64), "me", true,
         true, {QStringLiteral("me")}},
        {"64 /56s of one /48: a new host gets in", sitesOfOneOrganisation(64), "203.0.113.9", false, true,
         sitesOfOneOrganisation(64)},
        {"four accounts of this machine at their share: a fifth account gets in", displaysOfAccounts(4, 16),
         "local|uid 1009", false, true, displaysOfAccounts(4, 16)},
        {"four accounts of this machine at their share: one of them waits", displaysOfAccounts(4, 16), "local|uid 1002",
         false, false, {}},
        {"four accounts of this machine and a fifth holding one: the fifth gets another",
         displaysOfAccounts(3, 16) + repeated(QStringLiteral("local|uid 1004"), 15) + QStringList{"local|uid 1009"},
         "local|uid 1009", false, true, displaysOfAccounts(3, 16)},
        {"five accounts holding alike: none takes another's", displaysOfAccounts(4, 13) + repeated(QStringLiteral("local|uid 1009"), 12),
         "local|uid 1009", false, false, {}},
        {"64 /48s of one /32: a new host of another /32 gets in", organisationsOfOneProvider(64), "3fff::/64", false, true,
         organisationsOfOneProvider(64)},
    };
    for (const CrowdCase &c : cases) {
        SCOPED_TRACE(c.name);
        PeerShares shares(c.own ? 100 : 16, 64);
        const QVector<PeerShares::Place> places = placesOf(c.places);
        const PeerShares::Verdict verdict = shares.admit(places, {QLatin1String(c.newcomer), c.own}, 0);
        EXPECT_EQ(verdict.admitted, c.admitted);
        if (c.givingWay.isEmpty()) {
            EXPECT_EQ(verdict.givesWay, -1);
        } else {
            ASSERT_GE(verdict.givesWay, 0);
            EXPECT_TRUE(c.givingWay.contains(places.at(verdict.givesWay).peer))
                << places.at(verdict.givesWay).peer.toStdString();
        }
    }
}
