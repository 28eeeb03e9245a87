/*
 * Checks Hmi::TagBus purely from outside: values go in through set, put, publish and seed, and
 * come back through value, ids and snapshotJson, while a QSignalSpy counts the tagsChanged
 * notices. Time is the hand-set g_now, which the bus reads through testClock, so ages are exact
 * and nothing waits. Tests build their own bus but share g_now, so those that install the clock
 * set it first.
 */
#include <palisade/tagbus/TagBus.h>

#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using Hmi::TagBus;

namespace {

qint64 g_now = 1000;
// Reads g_now at each call, so assigning g_now moves the bus's time without installing the clock
// again.
qint64 testClock()
{
    return g_now;
}

// The ids carried by one notice, its first argument. QSignalSpy::at needs a valid index, so
// callers assert the count first.
QStringList signalIds(const QSignalSpy &spy, int index)
{
    return spy.at(index).at(0).toStringList();
}

} // namespace

TEST(TagBus, ReadsWritesAndChangeNotices)
{
    TagBus bus;
    bus.setClock(testClock);
    g_now = 1000;
    // An unknown id reads with good quality and the default time-out; only the invalid value tells
    // that nothing is held.
    const Hmi::TagValue unknown = bus.value(QStringLiteral("nope"));
    EXPECT_FALSE(unknown.value.isValid());
    EXPECT_EQ(unknown.quality, QStringLiteral("good"));
    EXPECT_EQ(unknown.timeoutMs, 800);

    QSignalSpy spy(&bus, &TagBus::tagsChanged);
    bus.set(QStringLiteral("A"), 1.0);
    ASSERT_EQ(spy.count(), 1);
    g_now = 1100;
    // A repeated write is silent but not without effect: both stamps move from 1000 to 1100, which
    // keeps an unchanging tag from going stale.
    bus.set(QStringLiteral("A"), 1.0);
    EXPECT_EQ(spy.count(), 1) << "same value and quality emit nothing";
    EXPECT_EQ(bus.value(QStringLiteral("A")).updatedMs, 1100);
    EXPECT_EQ(bus.value(QStringLiteral("A")).goodMs, 1100);

    g_now = 1200;
    // Quality is compared exactly, and "Good" does not count as good for the stamp: goodMs stays
    // at 1100 although the clock says 1200.
    bus.set(QStringLiteral("A"), 1.0, QStringLiteral("Good"));
    EXPECT_EQ(spy.count(), 2) << "quality differing in case is a change";
    EXPECT_EQ(bus.value(QStringLiteral("A")).goodMs, 1100);

    bus.set(QString(), 5);
    EXPECT_EQ(spy.count(), 2);

    // Three values of which two changed: one notice with both ids in id order.
    bus.put(QStringLiteral("B"), 2.0, QStringLiteral("good"));
    // Drops the notices so far, B's own among them, so the count below belongs to publish alone.
    spy.clear();
    bus.publish({{QStringLiteral("C"), 3.0}, {QStringLiteral("B"), 2.0}, {QStringLiteral("A"), 9.0}});
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(signalIds(spy, 0), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));

    // seed only fills a gap: A keeps 9.0, while D, not held before, gets 42 with bad quality until
    // a real value arrives.
    bus.seed(QStringLiteral("A"), 42);
    EXPECT_EQ(bus.value(QStringLiteral("A")).value, QVariant(9.0));
    EXPECT_EQ(bus.value(QStringLiteral("A")).quality, QStringLiteral("good"));
    bus.seed(QStringLiteral("D"), 42);
    EXPECT_EQ(bus.value(QStringLiteral("D")).quality, QStringLiteral("bad"));
    EXPECT_EQ(bus.value(QStringLiteral("D")).value, QVariant(42));

    // An id the bus does not hold is left out rather than sent as null, so D is at index 1, not 2.
    const QJsonArray snap = bus.snapshotJson({QStringLiteral("A"), QStringLiteral("missing"), QStringLiteral("D")});
    ASSERT_EQ(snap.size(), 2);
    EXPECT_EQ(snap.at(0).toObject().value(QStringLiteral("v")).toDouble(), 9.0);
    EXPECT_EQ(snap.at(1).toObject().value(QStringLiteral("q")).toString(), QStringLiteral("bad"));

    // Every number goes out as a JSON number, a float and a 64-bit unsigned among them.
    bus.set(QStringLiteral("F"), QVariant(3.5f));
    // Above the 32-bit range, so a narrowing conversion would show.
    bus.set(QStringLiteral("U"), QVariant(quint64(5000000000ULL)));
    bus.set(QStringLiteral("S"), QStringLiteral("3.5"));
    const QJsonArray numbers = bus.snapshotJson({QStringLiteral("F"), QStringLiteral("U"), QStringLiteral("S")});
    ASSERT_EQ(numbers.size(), 3);
    EXPECT_EQ(numbers.at(0).toObject().value(QStringLiteral("v")), QJsonValue(3.5));
    EXPECT_EQ(numbers.at(1).toObject().value(QStringLiteral("v")), QJsonValue(5e9));
    EXPECT_EQ(numbers.at(2).toObject().value(QStringLiteral("v")), QJsonValue(QStringLiteral("3.5")));
}

// A value put without the device (an internal tag at load) is announced as a set one
// is, so every view of it redraws.
TEST(TagBus, PutAnnouncesChanges)
{
    TagBus bus;
    QSignalSpy spy(&bus, &TagBus::tagsChanged);
    // Seeding is silent and leaves the quality bad, so the put of the same 0 below differs by
    // quality only.
    bus.seed(QStringLiteral("A"), 0);
    EXPECT_EQ(spy.count(), 0);
    bus.put(QStringLiteral("A"), 0, QStringLiteral("good"));
    ASSERT_EQ(spy.count(), 1) << "bad to good is a change";
    EXPECT_EQ(signalIds(spy, 0), QStringList{QStringLiteral("A")});
    bus.put(QStringLiteral("A"), 0, QStringLiteral("good"));
    EXPECT_EQ(spy.count(), 1) << "same value and quality emit nothing";
    bus.put(QStringLiteral("A"), 5, QStringLiteral("good"));
    EXPECT_EQ(spy.count(), 2);
    bus.put(QString(), 5, QStringLiteral("good"));
    EXPECT_EQ(spy.count(), 2);
}

TEST(TagBus, SessionTagsPerChannel)
{
    TagBus bus;
    bus.setSessionTag(QStringLiteral("HMI_S_Mode"), true);
    QSignalSpy spy(&bus, &TagBus::tagsChanged);
    // Without a channel there is nowhere to keep a session tag's value, so the write is dropped,
    // with no notice and no id.
    bus.set(QStringLiteral("HMI_S_Mode"), 1);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(bus.ids().contains(QStringLiteral("HMI_S_Mode")));

    bus.set(QStringLiteral("HMI_S_Mode"), 7, QStringLiteral("good"), QStringLiteral("A"));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(bus.value(QStringLiteral("HMI_S_Mode"), QStringLiteral("A")).value, QVariant(7));
    EXPECT_FALSE(bus.value(QStringLiteral("HMI_S_Mode"), QStringLiteral("B")).value.isValid());
    // A newly opened channel starts empty: it neither inherits A's 7 nor disturbs it.
    bus.openChannel(QStringLiteral("B"));
    EXPECT_FALSE(bus.value(QStringLiteral("HMI_S_Mode"), QStringLiteral("B")).value.isValid());
    EXPECT_EQ(bus.value(QStringLiteral("HMI_S_Mode"), QStringLiteral("A")).value, QVariant(7));

    bus.publish({{QStringLiteral("HMI_S_Mode"), 3}});
    EXPECT_EQ(spy.count(), 1) << "session tags are not published globally";
    bus.closeChannel(QStringLiteral("A"));
    EXPECT_FALSE(bus.value(QStringLiteral("HMI_S_Mode"), QStringLiteral("A")).value.isValid());
}

TEST(TagBus, StalenessTable)
{
    // The age is the time in ms between the write and the check; filter turns the active set on,
    // and active puts T into it.
    struct Case
    {
        const char *name;
        int timeoutMs;
        bool filter;
        bool active;
        qint64 age;
        bool stale;
    };
    const QList<Case> cases{
        {"at the time-out", 800, false, false, 800, false},
        {"one past", 800, false, false, 801, true},
        {"outside the active set", 800, true, false, 5000, false},
        {"inside the active set", 800, true, true, 5000, true},
        {"no time-out", 0, false, false, 1000000, false},
    };
    // A fresh bus for each row, so no active set or bad quality carries over.
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        TagBus bus;
        bus.setClock(testClock);
        g_now = 10000;
        bus.configure(QStringLiteral("T"), tc.timeoutMs);
        bus.set(QStringLiteral("T"), 1);
        if (tc.filter)
            bus.setActive(true, tc.active ? QSet<QString>{QStringLiteral("T")} : QSet<QString>{});
        // The time to judge by is passed in, here 10000 plus the age; expired tags are both
        // returned and turned bad.
        const QStringList stale = bus.expireStale(10000 + tc.age);
        EXPECT_EQ(stale.contains(QStringLiteral("T")), tc.stale);
        EXPECT_EQ(bus.value(QStringLiteral("T")).quality, tc.stale ? QStringLiteral("bad") : QStringLiteral("good"));
    }

    // A tag that becomes active again starts its time-out afresh.
    TagBus bus;
    bus.setClock(testClock);
    g_now = 10000;
    bus.set(QStringLiteral("T"), 1);
    bus.setActive(true, {});
    g_now = 20000;
    // The time-out now counts from 20000, not from the write at 10000: with the default 800 ms,
    // 20800 is still in time and 20801 is not.
    bus.setActive(true, {QStringLiteral("T")});
    EXPECT_TRUE(bus.expireStale(20800).isEmpty());
    EXPECT_EQ(bus.expireStale(20801), QStringList{QStringLiteral("T")});
    EXPECT_TRUE(bus.expireStale(30000).isEmpty()) << "a bad value is never listed again";
}
