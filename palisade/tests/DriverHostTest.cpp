/*
 * Runs the driver host against real shared libraries built for testing, from finding a library
 * file to publishing its values. Each fixture test starts connections on a DriverWorker through
 * startDriverPlugin, then polls, writes or sets the active tags. The "full" library exposes a
 * TestDriverState that works both ways: a test sets what the driver will report or refuse, and
 * reads back what the host passed to it. What the worker emits is collected by the fixture through
 * its signals. That state outlives a single test, so it has to be reset before each one.
 */
#include "PaliTestSupport.h"

#include <drivers/tests/TestDriverState.h>
#include <palisade/providers/DriverHost.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QLibrary>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Hmi;

namespace {

// The variant completes the file name, and the connections below name the same library without its
// prefix: "full" gives tarnlink_testfull.so, which driver "testfull" resolves to.
QString testDriver(const char *variant)
{
    return QStringLiteral(TEST_DRIVER_DIR "/tarnlink_test%1.so").arg(QLatin1String(variant));
}

// The pointer stays valid after lib goes out of scope, because destroying a QLibrary does not
// unload the library. Loading the same file again yields the same instance, so this is the very
// state the worker's driver uses. Null if the library or the symbol can't be resolved.
TestDriverState *stateOf(const char *variant)
{
    QLibrary lib(testDriver(variant));
    auto fn = reinterpret_cast<TestDriverStateFunction>(lib.resolve("tarnlink_test_state"));
    return fn ? fn() : nullptr;
}

ConnectionDef connection(const QString &id, const QString &driver, QVector<ConnectionMapEntry> maps = {})
{
    ConnectionDef c;
    c.id = id;
    c.driver = driver;
    c.maps = maps;
    return c;
}

// The default cycle of 200 ms, at the 100 ms poll the tests use, reaches the driver as a period of
// 150.
TagDef tag(const QString &id, const QString &type, int cycleMs = 200)
{
    TagDef t;
    t.id = id;
    t.type = type;
    t.cycleMs = cycleMs;
    return t;
}

struct Published
{
    QString tag;
    QVariant value;
    QString quality;
    quint64 seq;
};

// The log sandbox is declared before the worker, so it is constructed first and still exists while
// the worker is being destroyed.
struct HostFixture : ::testing::Test
{
    LogSandbox log;
    DriverWorker worker;
    QVector<Published> values;
    QVector<QPair<QString, QString>> qualities;
    QStringList roots{QStringLiteral(TEST_DRIVER_DIR)};

    HostFixture()
    {
        // Connected without a receiver object, the lambdas run directly inside the emit, so a test
        // can check the lists right after a call, with no event loop.
        QObject::connect(&worker, &DriverWorker::tagPublished,
                         [this](const QString &t, const QVariant &v, const QString &q, quint64 s) {
                             values.append({t, v, q, s});
                         });
        QObject::connect(&worker, &DriverWorker::qualityChanged,
                         [this](const QString &c, const QString &q) { qualities.append({c, q}); });
        // The libraries stay loaded between tests, so a setting such as startResult = 0 would
        // otherwise carry over into the next test.
        for (const char *v : {"full", "short", "nowrite"})
            *stateOf(v) = TestDriverState();
    }
};

} // namespace

// The id's dashes match underscores in the file name, letter case is ignored and subfolders are
// searched. With a match under both roots, the order of the roots decides, not the depth of the
// file.
TEST(DriverHost, FindsLibrariesInAnyCaseAndFolder)
{
    QTemporaryDir first, second;
    QDir(first.path()).mkpath(QStringLiteral("vendor/omron"));
    const QString deep = first.path() + QStringLiteral("/vendor/omron/TarnLink_Omron_FINS_tcp.so");
    const QString flat = second.path() + QStringLiteral("/tarnlink_omron_fins_tcp.so");
    ASSERT_TRUE(QFile::copy(testDriver("full"), deep));
    ASSERT_TRUE(QFile::copy(testDriver("full"), flat));
    // The right base name with another extension, placed higher up than the real library: it must
    // not be taken for a driver.
    QFile(first.path() + QStringLiteral("/tarnlink_omron_fins_tcp.txt")).open(QIODevice::WriteOnly);

    EXPECT_EQ(findDriverLibrary({first.path(), second.path()}, QStringLiteral("omron-fins-tcp")), deep);
    EXPECT_EQ(findDriverLibrary({second.path(), first.path()}, QStringLiteral("omron-fins-tcp")), flat);
    EXPECT_EQ(findDriverLibrary({first.path()}, QStringLiteral("melsec-q")), QString());
}

TEST(DriverHost, ValueTypesAndConversions)
{
    // -1: no driver reads the type; it was once read as LREAL.
    const QVector<QPair<QString, int>> types = {
        {"BOOL", 0},  {" int ", 1}, {"INT16", 1}, {"WORD", 2},    {"UINT", 2},    {"DINT", 3},    {"UDINT", 4},
        {"DWORD", 4}, {"REAL", 5},  {"float", 5}, {"FLOAT32", 5}, {"LREAL", 6},   {"DOUBLE", 6},  {"", -1},
        {"LINT", -1}, {"INT8", -1}, {"STRING", 7}, {"string", 7}};
    for (const auto &t : types) {
        // 99 is a marker that no expected type uses: after a refused name it must still be there,
        // showing that the output is left untouched on failure.
        HmiValueType type = HmiValueType(99);
        EXPECT_EQ(driverValueType(t.first, &type), t.second >= 0) << t.first.toStdString();
        EXPECT_EQ(int(type), t.second >= 0 ? t.second : 99) << t.first.toStdString();
    }

    HmiValueView v{};
    v.type = HMI_VALUE_INT16;
    v.v.i16 = -2;
    EXPECT_EQ(driverValueToVariant(v), QVariant(-2));
    v.type = HMI_VALUE_UINT16;
    v.v.u16 = 65535;
    // Read as signed, the same 16 bits would come out as -1.
    EXPECT_EQ(driverValueToVariant(v), QVariant(65535));
    v = HmiValueView{};
    v.type = HMI_VALUE_UINT32;
    v.v.u32 = 4000000000u;
    // 4000000000 is above the largest int, 2147483647, so it is compared as unsigned.
    EXPECT_EQ(driverValueToVariant(v).toUInt(), 4000000000u);
    // A REAL arrives as the double of its shortest decimal, a number in JSON.
    for (const float f : {0.1f, 3.5f, -1234.567f, 16777216.0f, 1e-30f}) {
        v.type = HMI_VALUE_REAL;
        v.v.f32 = f;
        const QVariant real = driverValueToVariant(v);
        EXPECT_EQ(real.userType(), int(QMetaType::Double)) << f;
        EXPECT_EQ(float(real.toDouble()), f);
        EXPECT_TRUE(QJsonValue::fromVariant(real).isDouble()) << f;
    }
    // Plain widening of 0.1f would give about 0.10000000149, which is not equal to the double 0.1.
    v.v.f32 = 0.1f;
    EXPECT_EQ(driverValueToVariant(v).toDouble(), 0.1);
    v.v.f32 = -1234.567f;
    EXPECT_EQ(driverValueToVariant(v).toDouble(), -1234.567);
    // A type number the host doesn't know gives an invalid variant, and a quality number it
    // doesn't know counts as bad.
    v.type = 9;
    EXPECT_FALSE(driverValueToVariant(v).isValid());
    EXPECT_EQ(driverQualityText(1), QStringLiteral("uncertain"));
    EXPECT_EQ(driverQualityText(7), QStringLiteral("bad"));
}

// One start with a disabled connection, two that work and two that can't: the start still
// succeeds, and only the working ones become jobs.
TEST_F(HostFixture, StartTable)
{
    QVector<ConnectionMapEntry> maps = {{"Known", "D0", "rw"},  {"Missing", "D1", "r"}, {"C0", "D2", "r"},
                                        {"C1", "D3", "r"},      {"Cneg", "D4", "r"},    {"C2", "D5", "r"},
                                        {"F", "D6", "r"},       {"L", "D7", "r"},       {"S", "D8", "r"}};
    QVector<TagDef> tags = {tag("Known", "INT", 500), tag("C0", "INT", 0),   tag("C1", "INT", 1),
                            tag("Cneg", "INT", -5),   tag("C2", "INT", 2),   tag("F", "float"),
                            tag("L", "LREAL"),        tag("S", "STRING")};
    // It comes first and shares plc1's library, so job 0 being plc1's and a start count of 1 both
    // show it was passed over.
    ConnectionDef off = connection("off", "testfull", maps);
    off.enabled = false;
    ConnectionDef full = connection("plc1", "testfull", maps);
    full.station = 7;
    full.driverOptions.insert(QStringLiteral("x"), 1);
    QVector<ConnectionDef> conns = {off, full, connection("short", "testshort"),
                                    connection("nowrite", "TESTNOWRITE"), connection("absent", "nosuch")};

    QString error;
    ASSERT_TRUE(startDriverPlugin(&worker, conns, tags, 100, roots, &error)) << error.toStdString();
    ASSERT_EQ(worker.jobCount(), 2);
    EXPECT_TRUE(worker.job(0)->onDemand);
    EXPECT_EQ(worker.job(1)->connection.id, QStringLiteral("short"));
    EXPECT_FALSE(worker.job(1)->onDemand);
    // This library was found, despite the capitals in the connection's driver name, and then
    // turned down; "nosuch" has no file at all. Both end as bad quality without a job.
    EXPECT_TRUE(log.logged(QStringLiteral("driver ABI rejected: ") + testDriver("nowrite")));
    EXPECT_TRUE(log.logged(QStringLiteral("driver not found: nosuch under ") + roots.join(';')));
    // The disabled connection is skipped silently.
    QStringList ids;
    for (const auto &q : qualities)
        ids << q.first + '=' + q.second;
    EXPECT_EQ(ids, (QStringList{"plc1=good", "short=good", "nowrite=bad", "absent=bad"}));

    TestDriverState *s = stateOf("full");
    EXPECT_EQ(s->starts, 1);
    ASSERT_EQ(s->mapCount, 9);
    // In map order. "Missing" has no tag definition, yet stays in the map with type 0 and the
    // period of a 200 ms cycle.
    const int wantTypes[] = {1, 0, 1, 1, 1, 1, 5, 6, 7};
    // Each cycle less half the 100 ms poll: a read is due at the poll nearest its cycle.
    const int wantPeriods[] = {450, 150, 1, 1, 1, 1, 150, 150, 150};
    // Worked through: 500 - 50 = 450 and 200 - 50 = 150, while cycles of 0, 1, -5 and 2 would fall
    // below zero and are held at 1.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(s->mapTypes[i], wantTypes[i]) << i;
        EXPECT_EQ(s->mapPeriods[i], wantPeriods[i]) << i;
    }
    EXPECT_STREQ(s->options, "{\"x\":1}");
    EXPECT_EQ(s->station, 7);
    worker.stopAll();
    EXPECT_EQ(worker.jobCount(), 0);
}

// Polled every 100 ms, a 200 ms tag is read at every second poll even when the poll
// timer fires a millisecond early; it was once read only at the third.
TEST_F(HostFixture, CycleIsReadAtTheNearestPoll)
{
    const QString folder = QFileInfo(QStringLiteral(SIM_DRIVER_PATH)).absolutePath();
    const QVector<ConnectionMapEntry> maps = {{"A", "D0", "rw"}};
    ASSERT_TRUE(startDriverPlugin(&worker, {connection("plc1", "sim", maps)}, {tag("A", "INT", 200)}, 100, {folder}));
    ASSERT_EQ(worker.jobCount(), 1);
    const DriverJob *job = worker.job(0);
    QVector<long long> reads;
    // The times are handed straight to the driver, so no real clock is involved. With a period of
    // 150, 10099 is 99 ms after the first read and too early, 10199 is 199 ms after and due;
    // waiting for the full 200 would delay that read to 10298.
    for (const long long now : {10000LL, 10099LL, 10199LL, 10298LL, 10398LL}) {
        const int before = values.size();
        job->api.poll(job->instance, now);
        if (values.size() > before)
            reads.append(now);
    }
    EXPECT_EQ(reads, (QVector<long long>{10000, 10199, 10398}));
    worker.stopAll();
}

// A tag of a type no driver reads stays out of the map with the reason in the
// log; the others keep their order, and a write to the refused tag goes nowhere.
TEST_F(HostFixture, TagsOfTypesNoDriverReadsAreRefused)
{
    // The refused tags sit between accepted ones, so the driver's map closes up from five entries
    // to three.
    const QVector<ConnectionMapEntry> maps = {
        {"A", "D0", "rw"}, {"Wide", "D1", "rw"}, {"B", "D5", "rw"}, {"Odd", "D6", "rw"}, {"C", "D7", "rw"}};
    const QVector<TagDef> tags = {tag("A", "DINT"), tag("Wide", "LINT"), tag("B", "FLOAT32"), tag("Odd", "int8"),
                                  tag("C", "BOOL")};
    ASSERT_TRUE(startDriverPlugin(&worker, {connection("plc1", "testfull", maps)}, tags, 100, roots));
    EXPECT_TRUE(log.loggedAt(QStringLiteral("warn"),
                             QStringLiteral("driver tag refused: plc1: Wide: tag type LINT has no driver value type")));
    EXPECT_TRUE(log.loggedAt(QStringLiteral("warn"),
                             QStringLiteral("driver tag refused: plc1: Odd: unknown tag type \"int8\"")));

    TestDriverState *s = stateOf("full");
    ASSERT_EQ(s->mapCount, 3);
    const char *wantTags[] = {"A", "B", "C"};
    const int wantTypes[] = {HMI_VALUE_INT32, HMI_VALUE_REAL, HMI_VALUE_BOOL};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(s->mapTags[i], wantTags[i]) << i;
        EXPECT_EQ(s->mapTypes[i], wantTypes[i]) << i;
    }
    EXPECT_FALSE(worker.writeTag(QStringLiteral("Wide"), 5, nullptr));
    EXPECT_EQ(s->writes, 0);
    // C was fifth in the connection and is third in the driver's map; the write must still arrive
    // under its own name.
    EXPECT_TRUE(worker.writeTag(QStringLiteral("C"), true, nullptr));
    EXPECT_STREQ(s->lastWriteTag, "C");
}

TEST_F(HostFixture, WholeStartOutcomes)
{
    QString error;
    // Having nothing to start counts as success; the start fails only when connections are
    // configured and none of them comes up.
    EXPECT_TRUE(startDriverPlugin(&worker, {}, {}, 100, roots, &error));
    EXPECT_EQ(worker.jobCount(), 0);

    EXPECT_FALSE(startDriverPlugin(&worker, {connection("c", "absent")}, {}, 100, roots, &error));
    EXPECT_EQ(error, QStringLiteral("no configured driver could be started"));

    stateOf("full")->startResult = 0;
    EXPECT_FALSE(startDriverPlugin(&worker, {connection("c9", "testfull")}, {}, 100, roots, &error));
    EXPECT_TRUE(log.loggedAt(QStringLiteral("warn"), QStringLiteral("driver start failed: c9: refused by test")));
}

TEST_F(HostFixture, UpdatesBecomeValues)
{
    ASSERT_TRUE(startDriverPlugin(&worker, {connection("c", "testfull", {{"T", "D0", "rw"}})}, {}, 100, roots));
    TestDriverState *s = stateOf("full");
    // The published value follows the type the driver reports with it, not the map: T has no tag
    // definition here.
    s->reportType = HMI_VALUE_STRING;
    worker.pollAll();
    s->reportType = 9;
    s->quality = 1;
    worker.pollAll();
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0].value.type(), QVariant::ByteArray);
    EXPECT_EQ(values[0].value.toByteArray(), QByteArray("abc"));
    EXPECT_EQ(values[0].quality, QStringLiteral("good"));
    // A value of unknown type is still published, as an invalid variant with its quality, and
    // takes the next sequence number.
    EXPECT_FALSE(values[1].value.isValid());
    EXPECT_EQ(values[1].quality, QStringLiteral("uncertain"));
    EXPECT_EQ(values[1].seq, values[0].seq + 1);
}

TEST_F(HostFixture, QualitySignalsAndOnDemandFallback)
{
    ASSERT_TRUE(startDriverPlugin(&worker, {connection("c", "testfull", {{"A", "D0", "r"}, {"B", "D1", "r"}})}, {},
                                  100, roots));
    TestDriverState *s = stateOf("full");
    // Drops the "good" emitted at start. Polls that keep reporting good then add nothing, and two
    // bad polls in a row give a single signal, for the change.
    qualities.clear();
    worker.pollAll();
    worker.pollAll();
    EXPECT_TRUE(qualities.isEmpty());
    s->quality = 0;
    worker.pollAll();
    worker.pollAll();
    ASSERT_EQ(qualities.size(), 1);
    EXPECT_EQ(qualities[0].second, QStringLiteral("bad"));

    QJsonArray stats;
    QObject::connect(&worker, &DriverWorker::scanStatsChanged, [&](const QJsonArray &a) { stats = a; });
    // "other" is not mapped on this connection, so the driver is handed only B.
    worker.setActiveTags({QStringLiteral("B"), QStringLiteral("other")});
    EXPECT_EQ(s->lastActiveCount, 1);
    EXPECT_STREQ(s->lastActive[0], "B");
    EXPECT_EQ(stats.at(0).toObject().value("active").toInt(), 1);

    // From here the driver refuses the call. The connection falls back to polling everything:
    // although the requested set is empty, the stats show both mapped tags active and on-demand
    // off.
    s->setActiveResult = 0;
    worker.setActiveTags({});
    EXPECT_EQ(s->lastActiveCount, 0);
    EXPECT_TRUE(log.logged(QStringLiteral("driver set_active failed, polling all: c")));
    const QJsonObject o = stats.at(0).toObject();
    EXPECT_EQ(o.value("mapped").toInt(), 2);
    EXPECT_EQ(o.value("active").toInt(), 2);
    EXPECT_FALSE(o.value("onDemand").toBool());
    // The driver was called once with B and once with the empty set; this third request must not
    // reach it.
    worker.setActiveTags({});
    EXPECT_EQ(s->setActiveCalls, 2); // no longer asked once it refused
}
