/*
 * Runs a DriverManager against two test driver libraries and checks what reaches the drivers and
 * what comes back. Each library exposes a state block, which the tests read to see the last write
 * and alter to make a write fail. Sequence numbers tie the parts together: a write takes one, and
 * a published value is compared with the number of its tag's last successful write.
 */
#include "PaliTestSupport.h"

#include <drivers/tests/TestDriverState.h>
#include <palisade/providers/DriverManager.h>

#include <QCoreApplication>
#include <QLibrary>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

namespace Hmi {

// Reaches the manager's stale-value filter and write record directly.
class DriverManagerProbe
{
public:
    // The sequence number doubles as the value, so the payload of a signal that gets through shows
    // which call caused it.
    static void publish(DriverManager &m, const QString &tag, quint64 seq)
    {
        m.filterValue(tag, QVariant(int(seq)), QStringLiteral("good"), seq);
    }
    // Gives 0 for a tag without a recorded write.
    static quint64 lastWrite(const DriverManager &m, const QString &tag) { return m.m_lastWriteSeq.value(tag); }
};

} // namespace Hmi

using namespace Hmi;

namespace {

TestDriverState *stateOf(const char *variant)
{
    // The local QLibrary goes away on return, but its destructor does not unload the library, so
    // the returned pointer stays valid.
    QLibrary lib(QStringLiteral(TEST_DRIVER_DIR "/tarnlink_test%1.so").arg(QLatin1String(variant)));
    return reinterpret_cast<TestDriverStateFunction>(lib.resolve("tarnlink_test_state"))();
}

ConnectionDef connection(const QString &id, const QString &driver, const QVector<ConnectionMapEntry> &maps)
{
    ConnectionDef c;
    c.id = id;
    c.driver = driver;
    c.maps = maps;
    return c;
}

const QStringList kRoots{QStringLiteral(TEST_DRIVER_DIR)};
const int kNoTimerPolls = 1000000; // polls only when a test asks

} // namespace

TEST(DriverManager, WritesSequenceNumbersAndStaleValues)
{
    LogSandbox log;
    // The blocks live in the libraries and outlast a test, so both are reset to their defaults
    // before the manager starts.
    TestDriverState *full = stateOf("full");
    TestDriverState *shortTable = stateOf("short");
    *full = TestDriverState();
    *shortTable = TestDriverState();
    DriverManager m;
    m.stop(); // never started: nothing happens
    EXPECT_FALSE(m.write(QStringLiteral("A"), 1));

    TagDef a;
    a.id = QStringLiteral("A");
    a.type = QStringLiteral("INT");
    TagDef t;
    t.id = QStringLiteral("T");
    t.type = QStringLiteral("STRING");
    // A and T have definitions; B and R are just map entries, yet B can be written below.
    const QVector<ConnectionDef> conns = {
        connection("one", "testfull", {{"A", "D0", "rw"}, {"B", "D1", "RW"}, {"R", "D2", "r"}, {"T", "D3", "w"}}),
        connection("two", "testshort", {{"A", "D9", "rw"}})};
    QString error;
    ASSERT_TRUE(m.start(conns, {a, t}, kNoTimerPolls, kRoots, &error)) << error.toStdString();
    EXPECT_EQ(m.workerThread()->objectName(), QStringLiteral("HmiDriverWorker"));
    EXPECT_TRUE(m.statusArray().isEmpty());

    // A tag mapped by two connections is written through the one started last.
    ASSERT_TRUE(m.write(QStringLiteral("A"), 1234));
    EXPECT_EQ(shortTable->writes, 1);
    EXPECT_EQ(full->writes, 0);
    EXPECT_EQ(shortTable->lastWrite.type, HMI_VALUE_INT16);
    EXPECT_EQ(shortTable->lastWrite.v.i16, 1234);
    const quint64 w = DriverManagerProbe::lastWrite(m, QStringLiteral("A"));
    EXPECT_GT(w, 0u);

    // Access "w" in either case; a read-only entry is refused by the host.
    EXPECT_TRUE(m.write(QStringLiteral("B"), true));
    EXPECT_FALSE(m.write(QStringLiteral("R"), 1));
    // Still one: B was counted, while the refused write to R never got as far as the driver.
    EXPECT_EQ(full->writes, 1);
    EXPECT_TRUE(m.write(QStringLiteral("T"), QStringLiteral("hé")));
    EXPECT_EQ(full->lastWrite.type, HMI_VALUE_STRING);
    // Text arrives as UTF-8, so the single character é takes two bytes.
    EXPECT_STREQ(full->lastWriteText, "h\xc3\xa9");
    EXPECT_FALSE(m.write(QStringLiteral("nobody"), 1));

    // A failed write takes a number but records none.
    shortTable->writeResult = 0;
    // Still the number of A's first write, as the writes in between were for other tags.
    const quint64 before = DriverManagerProbe::lastWrite(m, QStringLiteral("A"));
    EXPECT_FALSE(m.write(QStringLiteral("A"), 5));
    EXPECT_EQ(DriverManagerProbe::lastWrite(m, QStringLiteral("A")), before);
    shortTable->writeResult = 1;
    ASSERT_TRUE(m.write(QStringLiteral("A"), 6));
    const quint64 after = DriverManagerProbe::lastWrite(m, QStringLiteral("A"));
    EXPECT_EQ(after, before + 6); // B, R, T, nobody, the failed write and this one

    QSignalSpy published(&m, &DriverManager::tagPublished);
    // Values numbered up to A's last write are stale: after - 1 and after are dropped, after + 1
    // passes. The limit is per tag, so Other passes with after - 1.
    DriverManagerProbe::publish(m, QStringLiteral("A"), after - 1);
    DriverManagerProbe::publish(m, QStringLiteral("A"), after);
    DriverManagerProbe::publish(m, QStringLiteral("A"), after + 1);
    DriverManagerProbe::publish(m, QStringLiteral("Other"), after - 1);
    ASSERT_EQ(published.size(), 2);
    EXPECT_EQ(published[0][0].toString(), QStringLiteral("A"));
    EXPECT_EQ(published[0][1].toInt(), int(after + 1));
    EXPECT_EQ(published[1][0].toString(), QStringLiteral("Other"));

    // An empty active set asks the on-demand driver for nothing.
    m.setActiveTags({});
    // Waits some 2 seconds at most. Sleeping alone would not deliver events queued for this
    // thread; processEvents does.
    for (int i = 0; i < 2000 && m.statusArray().isEmpty(); ++i) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(m.statusArray().size(), 2);
    EXPECT_EQ(full->lastActiveCount, 0);
    // The status follows the order of conns. The testshort connection still reports its one mapped
    // tag as active despite the empty set.
    EXPECT_EQ(m.statusArray().at(0).toObject().value("active").toInt(), 0);
    EXPECT_EQ(m.statusArray().at(1).toObject().value("active").toInt(), 1);

    // A second stop must do no harm; afterwards the status is empty and writes are refused, as
    // before the start.
    m.stop();
    m.stop();
    EXPECT_TRUE(m.statusArray().isEmpty());
    EXPECT_FALSE(m.write(QStringLiteral("A"), 1));
}

TEST(DriverManager, FailedStartLeavesItIdle)
{
    LogSandbox log;
    DriverManager m;
    QString error;
    // The only connection names a driver that cannot be started, so the start fails as a whole.
    EXPECT_FALSE(m.start({connection("c", "absent", {})}, {}, kNoTimerPolls, kRoots, &error));
    EXPECT_EQ(error, QStringLiteral("no configured driver could be started"));
    EXPECT_FALSE(m.isRunning());
}
