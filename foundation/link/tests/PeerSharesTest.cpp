#include <foundation/link/PeerShares.h>

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Places written as "<peer>[!own][~yields]" each, used in the order given.
QVector<PeerShares::Place> placesOf(const QStringList &written)
{
    QVector<PeerShares::Place> places;
    for (const QString &text : written) {
        PeerShares::Place place;
        place.peer = text.section(QLatin1Char('!'), 0, 0).section(QLatin1Char('~'), 0, 0);
        place.own = text.contains(QLatin1Char('!'));
        place.yields = text.contains(QLatin1Char('~'));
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
        {"at the total, the peer two above", repeated("a", 4) + QStringList{"b", "b", "me!", "me!"}, "c", false, true, 0},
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
