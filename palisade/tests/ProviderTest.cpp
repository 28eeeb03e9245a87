/*
 * These tests drive the code between a pack on disk and the tag bus: finding driver folders,
 * choosing connections, running a simulated or driver-backed provider, and the engine that picks
 * and starts one. The provider tests call the pieces directly with hand-built tables, while most
 * engine tests write a small pack, load it and then start the providers. Results are read back
 * from the bus, the connection table and the log captured by a LogSandbox, so the wording of log
 * lines is part of what is checked. An engine gets its config first, then the pack, then the
 * provider start, because the choice of provider depends on both.
 */
#include "PaliTestSupport.h"

#include <drivers/tests/TestDriverState.h>
#include <palisade/engine/Engine.h>
#include <palisade/providers/DriverManager.h>
#include <palisade/providers/PlcProvider.h>
#include <palisade/providers/SimProvider.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLibrary>
#include <functional>
#include <gtest/gtest.h>

using namespace Hmi;

namespace {

// The level is read once per process: debug lines (the sim write) must be on
// before anything logs.
const bool kDebugLog = qputenv("HMI_LOG_LEVEL", "debug");

// The path is joined at compile time from a build definition, so the source tree has to be present
// when the tests run.
QString builtinRes()
{
    return QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res");
}

// Sets just the id, driver and enabled flag; maps and quality keep their defaults, and a test that
// needs maps adds them afterwards.
ConnectionDef connection(const QString &id, const QString &driver, bool enabled = true)
{
    ConnectionDef c;
    c.id = id;
    c.driver = driver;
    c.enabled = enabled;
    return c;
}

// A pack folder with tags.json, connections.json and runtime.json.
QString writeDataPack(const LogSandbox &box, const QByteArray &tags, const QByteArray &connections,
                      const QByteArray &runtime = "{}")
{
    // Tags and connections come as comma-separated JSON objects without the brackets, which are
    // added here, so an empty string gives an empty array. The runtime argument is the whole JSON
    // document instead. The folder name is fixed, so each pack needs its own sandbox.
    const QString folder = box.path(QStringLiteral("pack"));
    writePack(folder, {QStringLiteral("main")},
              {QStringLiteral("tags.json={\"tags\":[%1]}").arg(QString::fromUtf8(tags)),
               QStringLiteral("connections.json={\"connections\":[%1]}").arg(QString::fromUtf8(connections)),
               QStringLiteral("runtime.json=%1").arg(QString::fromUtf8(runtime))});
    return folder;
}

} // namespace

// Checks the order of the search list and that folders which do not exist are left out of it. The
// folders are therefore created first, and the expected lists depend on which ones were made.
TEST(Providers, DriverSearchFolders)
{
    LogSandbox box;
    QDir().mkpath(box.path(QStringLiteral("root")));
    QDir().mkpath(box.path(QStringLiteral("pack/drivers")));
    QDir().mkpath(box.path(QStringLiteral("location/drivers")));
    QDir().mkpath(box.path(QStringLiteral("app/drivers")));
    const QString pack = box.path(QStringLiteral("pack"));
    // The zip itself is never created; just the folder around it is needed, since that folder is
    // what ends up in the list.
    const QString location = box.path(QStringLiteral("location/pack.zip"));
    const QString app = box.path(QStringLiteral("app"));
    const QString appDrivers = box.path(QStringLiteral("app/drivers"));
    {
        ScopedEnv root("TARNLINK_ROOT", box.path(QStringLiteral("root")).toLocal8Bit());
        // The variable first, then the pack's folder; the pack location is not consulted.
        EXPECT_EQ(driverSearchFolders(pack, location, app),
                  QStringList({box.path(QStringLiteral("root")), box.path(QStringLiteral("pack/drivers")), appDrivers}));
    }
    // With an empty value the variable adds no entry, so the pack and application folders are seen
    // on their own.
    ScopedEnv noRoot("TARNLINK_ROOT", QByteArray());
    // Nothing before it: the folder holding the pack location, which holds "drivers".
    EXPECT_EQ(driverSearchFolders(QString(), location, app),
              QStringList({box.path(QStringLiteral("location")), appDrivers}));
    EXPECT_EQ(driverSearchFolders(pack, pack, app), QStringList({box.path(QStringLiteral("pack/drivers")), appDrivers}));
    // Empty result: the folder around "root" is the sandbox itself, which was given no "drivers"
    // folder directly inside it, and "none/drivers" does not exist either.
    EXPECT_EQ(driverSearchFolders(QString(), box.path(QStringLiteral("root")), box.path(QStringLiteral("none"))),
              QStringList());
}

// The driver name is matched trimmed and without regard to case, so " Local " counts as local and
// b moves ahead of a and c, which keep their order. The disabled d is dropped in both modes.
TEST(Providers, OfflineModeAndLocalFirst)
{
    LogSandbox box;
    ConnectionTable table;
    for (const ConnectionDef &c : {connection("a", "modbus-tcp"), connection("b", " Local "),
                                   connection("c", "melsec-q"), connection("d", "local", false)})
        table.insert(c.id, c);

    QVector<ConnectionDef> kept = driverCandidates(table, false);
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept[0].id, QStringLiteral("b"));
    EXPECT_EQ(kept[1].id, QStringLiteral("a"));
    EXPECT_EQ(kept[2].id, QStringLiteral("c"));
    // Has to be checked before the offline call below, which writes such lines into the same log.
    EXPECT_FALSE(box.logged(QStringLiteral("offline:")));

    // Offline mode keeps just b and also writes to the table passed in: the skipped a and c are
    // marked bad there, so the table shows the outcome as well as the returned list.
    kept = driverCandidates(table, true);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].id, QStringLiteral("b"));
    EXPECT_EQ(table[QStringLiteral("c")].quality, QStringLiteral("bad"));
    EXPECT_EQ(table[QStringLiteral("a")].quality, QStringLiteral("bad"));
    EXPECT_NE(table[QStringLiteral("b")].quality, QStringLiteral("bad"));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QStringLiteral("offline: skip external connection c driver=melsec-q")));
    // d is disabled and local, so leaving it out is not reported as an offline skip.
    EXPECT_FALSE(box.logged(QStringLiteral("offline: skip external connection d")));
}

TEST(Providers, SimProvider)
{
    // The log line for a write is at debug level, so without the environment variable set at
    // start-up the check for it further down would fail.
    ASSERT_TRUE(kDebugLog);
    LogSandbox box;
    TagBus bus;
    SimProvider sim;
    EXPECT_EQ(sim.name(), QStringLiteral("sim"));
    EXPECT_FALSE(sim.write(QStringLiteral("A"), 1)); // not started
    RuntimeConfig config;
    // The simulation gets no connection or tag table. With no simulated tags configured it must
    // leave the bus empty.
    sim.start(&bus, config, nullptr, nullptr);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QStringLiteral("SimProvider started tags=0")));
    EXPECT_TRUE(bus.ids().isEmpty());
    // Refused although the provider now runs: an empty tag id is never a valid target.
    EXPECT_FALSE(sim.write(QString(), 1));

    // 200 characters are longer than the 80 the log line shows. The bus must hold the full text
    // while the log holds the cut one; the check with 81 characters proves the cut, as an uncut
    // line would also contain the first 80.
    const QString text(200, QLatin1Char('x'));
    ASSERT_TRUE(sim.write(QStringLiteral("S"), text));
    EXPECT_EQ(bus.value(QStringLiteral("S")).value.toString(), text);
    EXPECT_EQ(bus.value(QStringLiteral("S")).quality, QStringLiteral("good"));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("debug"), QStringLiteral("sim write S=%1").arg(QString(80, QLatin1Char('x')))));
    EXPECT_FALSE(box.logged(QStringLiteral("sim write S=%1").arg(QString(81, QLatin1Char('x')))));

    // A second start without a stop in between takes up the changed config: both simulated tags
    // are put on the bus and the log counts 2.
    config.simTags.insert(QStringLiteral("A"), 5);
    config.simTags.insert(QStringLiteral("B"), QStringLiteral("on"));
    sim.start(&bus, config, nullptr, nullptr);
    EXPECT_EQ(bus.value(QStringLiteral("A")).value.toInt(), 5);
    EXPECT_TRUE(box.logged(QStringLiteral("SimProvider started tags=2")));
    EXPECT_TRUE(sim.connectionStatus().isEmpty());
    sim.stop();
    EXPECT_FALSE(sim.write(QStringLiteral("A"), 1));
}

// The driver manager's signals are emitted by hand, so the path from signal to connection table
// and bus is tested without a device. Both connections are disabled, which is why the start
// reports conns=0 and loads no driver.
TEST(Providers, LinkQualityReachesEveryTagOfTheConnection)
{
    LogSandbox box;
    ScopedEnv noRoot("TARNLINK_ROOT", QByteArray());
    TagBus bus;
    ConnectionTable connections;
    ConnectionDef c = connection("c1", "modbus-tcp", false);
    // The maps decide which tags follow a link: A and B belong to c1, C to c2. A quality change on
    // c1 must therefore leave C alone.
    c.maps = {{"A", "4x0", "rw"}, {"B", "4x1", "rw"}};
    connections.insert(c.id, c);
    ConnectionDef other = connection("c2", "modbus-tcp", false);
    other.maps = {{"C", "4x0", "rw"}};
    connections.insert(other.id, other);
    TagTable tags;
    for (const char *id : {"A", "B", "C"}) {
        // Each tag starts with 7, so a later check can tell a kept value from one that was
        // overwritten by a quality change.
        bus.set(QLatin1String(id), 7);
        TagDef t;
        t.id = QLatin1String(id);
        tags.insert(t.id, t);
    }

    // Braces are needed here: with round brackets the line would declare a function instead of an
    // object.
    PlcProvider plc{QString()};
    EXPECT_EQ(plc.name(), QStringLiteral("plc"));
    EXPECT_FALSE(plc.write(QStringLiteral("A"), 1));
    plc.start(&bus, RuntimeConfig(), &connections, &tags);
    // The manager exists between start and stop, so the signals below can be emitted only after
    // the start.
    ASSERT_NE(plc.manager(), nullptr);
    EXPECT_TRUE(box.logged(QStringLiteral("PLC drivers started from")));
    EXPECT_TRUE(box.logged(QStringLiteral("(conns=0 offline=0)")));

    emit plc.manager()->qualityChanged(QStringLiteral("c1"), QStringLiteral("uncertain"));
    EXPECT_EQ(connections[QStringLiteral("c1")].quality, QStringLiteral("uncertain"));
    for (const char *id : {"A", "B"}) {
        EXPECT_EQ(bus.value(QLatin1String(id)).quality, QStringLiteral("uncertain")) << id;
        EXPECT_EQ(bus.value(QLatin1String(id)).value.toInt(), 7) << id;
    }
    EXPECT_EQ(bus.value(QStringLiteral("C")).quality, QStringLiteral("good"));

    // One tag the device refused to read: bad, with its value kept; a good update brings a new one.
    emit plc.manager()->tagPublished(QStringLiteral("C"), 0, QStringLiteral("bad"));
    EXPECT_EQ(bus.value(QStringLiteral("C")).quality, QStringLiteral("bad"));
    EXPECT_EQ(bus.value(QStringLiteral("C")).value.toInt(), 7);
    emit plc.manager()->tagPublished(QStringLiteral("C"), 8, QStringLiteral("good"));
    EXPECT_EQ(bus.value(QStringLiteral("C")).value.toInt(), 8);

    // Back to good touches no tag; an unknown connection changes nothing.
    emit plc.manager()->qualityChanged(QStringLiteral("c1"), QStringLiteral("good"));
    emit plc.manager()->qualityChanged(QStringLiteral("zz"), QStringLiteral("bad"));
    EXPECT_EQ(connections[QStringLiteral("c1")].quality, QStringLiteral("good"));
    // The link being good again does not prove that the stored 7 is fresh, so A keeps its
    // uncertain quality.
    EXPECT_EQ(bus.value(QStringLiteral("A")).quality, QStringLiteral("uncertain"));
    // Looked up with contains, because operator[] on this table would itself insert the missing
    // entry.
    EXPECT_FALSE(connections.contains(QStringLiteral("zz")));

    plc.stop();
    EXPECT_EQ(plc.manager(), nullptr);
    EXPECT_TRUE(plc.connectionStatus().isEmpty());

    // A driver that cannot be found: the start fails in the log, not in the provider.
    connections[QStringLiteral("c2")].enabled = true;
    // The provider was given a pointer to this table, so the edits made here are what the next
    // start reads. With no root folder set and an unknown driver name, nothing can be loaded.
    connections[QStringLiteral("c2")].driver = QStringLiteral("nonesuch");
    plc.start(&bus, RuntimeConfig(), &connections, &tags);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("PLC drivers not fully started: no configured driver could be started")));
}

// Each case writes a pack, starts the engine and compares the provider, the log, the quality of c1
// and the offline flag. In the cases that have c1, offline is expected exactly when its quality is
// not good; with no connections at all the engine is not offline.
TEST(EngineProviders, ProviderChoice)
{
    struct Case
    {
        const char *name;
        QByteArray connections;
        QByteArray runtime;
        bool sim;
        const char *provider;
        const char *autoLine; // empty: no automatic choice
        // A null pointer means the pack has no c1 to look at, unlike autoLine, where an empty
        // string marks the absence.
        const char *quality;  // of connection c1
        bool offline;
    };
    const QByteArray disabled = R"({"id":"c1","driver":"modbus-tcp","enabled":false})";
    // Neither driver nor enabled is given, yet the entry must count as one driver connection and
    // lead to the plc provider.
    const QByteArray implicit = R"({"id":"c1"})";
    const QByteArray enabledModbus = R"({"id":"c1","driver":"modbus-tcp"})";
    // The provider name is matched by case: "PLC" is not taken as plc, so the simulation runs, c1
    // stays uncertain and the engine reports offline. An exact "sim", or the command line flag,
    // gives the same provider but a good c1. In these three cases a choice was given, so no
    // automatic line may be logged.
    const Case cases[] = {
        {"all disabled", disabled, "{}", false, "sim", "provider auto=sim driver connections=0 offline=0", "bad", true},
        {"no connections", "", "{}", false, "sim", "provider auto=sim driver connections=0 offline=0", nullptr, false},
        {"implicit counts", implicit, "{}", false, "plc", "provider auto=plc driver connections=1 offline=0", "good", false},
        {"PLC in capitals", enabledModbus, R"({"data":{"provider":"PLC"}})", false, "sim", "", "uncertain", true},
        {"explicit sim", enabledModbus, R"({"data":{"provider":"sim"}})", false, "sim", "", "good", false},
        {"command line sim", enabledModbus, "{}", true, "sim", "", "good", false},
    };
    ScopedEnv noRoot("TARNLINK_ROOT", QByteArray());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new sandbox for each case keeps the logs and pack folders apart; otherwise the check
        // that no automatic line was logged would find one from an earlier case. It is declared
        // before the engine, so the engine is destroyed first.
        LogSandbox box;
        const QString pack = writeDataPack(box, "", c.connections, c.runtime);
        Engine engine;
        RuntimeConfig config;
        config.sim = c.sim;
        engine.applyConfig(config);
        QString error;
        ASSERT_TRUE(engine.load(pack, builtinRes(), &error)) << error.toStdString();
        ASSERT_TRUE(engine.startProviders());
        ASSERT_NE(engine.provider(), nullptr);
        EXPECT_EQ(engine.provider()->name(), QLatin1String(c.provider));
        EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QStringLiteral("provider=%1").arg(QLatin1String(c.provider))));
        if (*c.autoLine)
            EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QLatin1String(c.autoLine)));
        else
            EXPECT_FALSE(box.logged(QStringLiteral("provider auto=")));
        if (c.quality) {
            EXPECT_EQ(engine.connectionDefs().value(QStringLiteral("c1")).quality, QLatin1String(c.quality));
        }
        EXPECT_EQ(engine.isOffline(), c.offline);
        EXPECT_EQ(engine.infoJson().value(QStringLiteral("offline")).toBool(), c.offline);
        EXPECT_EQ(engine.infoJson().value(QStringLiteral("provider")).toString(), QLatin1String(c.provider));
        // Stopping must drop the provider and also halt the tick timer.
        engine.stopProviders();
        EXPECT_EQ(engine.provider(), nullptr);
        EXPECT_FALSE(engine.tickTimer().isActive());
    }
}

// Follows a mixed set of tags through loading, where kinds, timeouts and first values are settled,
// and then through the provider start, where the set of scanned tags is worked out.
TEST(EngineProviders, SeedingInternalTagsAndScanSets)
{
    LogSandbox box;
    QByteArray tags = R"({"id":"HMI_S_X","type":"INT","scope":"Session","kind":"internal"},)"
                      R"({"id":"D","type":"INT","connectionId":"c1","timeoutMs":0},)"
                      R"({"id":"E","type":"BOOL","connectionId":"c1","timeoutMs":1500,"scan":"always","qualityVar":"Q"},)"
                      R"({"id":"Q","type":"BOOL","connectionId":"c1"},)"
                      R"({"id":"HMI_M","type":"STRING","kind":"internal"})";
    // Adds U00 to U11, padded to two digits, each of a device kind but without a connection.
    // Twelve is more than the eight names the log line lists, so the count and the shortened list
    // are tested separately. The leading comma works because the list already has entries.
    for (int i = 0; i < 12; ++i)
        tags += QStringLiteral(R"(,{"id":"U%1","type":"INT","kind":"plc"})").arg(i, 2, 10, QLatin1Char('0')).toUtf8();
    const QByteArray connections =
        R"({"id":"c1","driver":"modbus-tcp","maps":[{"tag":"D","address":"4x0"},{"tag":"E","address":"0x1"},)"
        R"({"tag":"Q","address":"0x2"}]})";
    // An unknown provider name does not stop the start; the simulation is used, as the provider
    // log line below shows.
    const QString pack = writeDataPack(box, tags, connections, R"({"data":{"provider":"nothing-known"}})");
    Engine engine;
    engine.applyConfig(RuntimeConfig());
    QString error;
    ASSERT_TRUE(engine.load(pack, builtinRes(), &error)) << error.toStdString();

    // Unbound tags of a device kind become internal and good at once.
    EXPECT_TRUE(box.loggedAt(QStringLiteral("info"),
                             QStringLiteral("unbound tags treated as internal count=12 first=U00,U01,U02,U03,U04,U05,U06,U07")));
    // U11 lies beyond the eight logged names, which shows that the change reaches every unbound
    // tag and not just the listed ones. D gives no kind, but its connection makes it plc.
    EXPECT_EQ(engine.tagDefs().value(QStringLiteral("U11")).kind, QStringLiteral("internal"));
    EXPECT_EQ(engine.tagDefs().value(QStringLiteral("U11")).timeoutMs, 0);
    EXPECT_EQ(engine.tagDefs().value(QStringLiteral("D")).kind, QStringLiteral("plc"));

    struct Seeded
    {
        const char *id;
        const char *quality;
        int staleness;
        QVariant value;
    };
    // Device tags start bad until a driver delivers something, internal ones start good with no
    // timeout. A timeoutMs of 0 on the device tag D becomes 800, while the 1500 of E is kept. The
    // first value follows the type: 0, false or an empty string.
    const Seeded seeded[] = {
        {"HMI_S_X", "good", 0, 0},        // session scope, any case
        {"D", "bad", 800, 0},           // device tag with timeoutMs 0
        {"E", "bad", 1500, false},
        {"HMI_M", "good", 0, QString()}, // internal STRING starts empty
        {"U03", "good", 0, 0},
    };
    for (const Seeded &s : seeded) {
        // The test never sets up or writes to ch1, so what is read here comes from the seeding
        // alone.
        const TagValue v = engine.tagBus().value(QLatin1String(s.id), QStringLiteral("ch1"));
        EXPECT_EQ(v.quality, QLatin1String(s.quality)) << s.id;
        EXPECT_EQ(v.timeoutMs, s.staleness) << s.id;
        EXPECT_EQ(v.value, s.value) << s.id;
    }

    EXPECT_EQ(engine.deviceTags(), QSet<QString>({"D", "E", "Q"}));
    EXPECT_EQ(engine.alwaysTags(), QSet<QString>({"E"}));
    ASSERT_TRUE(engine.startProviders());
    // Scanned on demand: the always-scanned tag and its quality tag.
    EXPECT_EQ(engine.activeTags(), QSet<QString>({"E", "Q"}));
    // Three device tags exist, D, E and Q. E is always scanned and brings in Q through its
    // qualityVar, while nothing asks for D, hence 2 of 3.
    EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QStringLiteral("scan active=2/3 always=1 channels=0")));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QStringLiteral("provider=sim")));
    // Counted after the start, which logs a scan line of its own; the same count after the
    // repeated update shows that it stayed silent.
    const int lines = box.logLines().size();
    engine.updateScan(false); // unchanged: no log line, no provider call
    EXPECT_EQ(box.logLines().size(), lines);
}

// Runs the whole path with a real shared library: the engine picks plc by itself, the driver is
// polled, values reach the bus, a write goes back down and a lost link shows up as bad quality.
TEST(EngineProviders, PlcProviderCarriesDriverValuesIntoTheBus)
{
    LogSandbox box;
    ScopedEnv root("TARNLINK_ROOT", QByteArray(TEST_DRIVER_DIR));
    QLibrary lib(QStringLiteral(TEST_DRIVER_DIR "/tarnlink_testfull.so"));
    // Loading the same library file twice in one process gives the same image, so this pointer
    // reaches the state used by the driver the provider loads. That state outlives the engine, so
    // it is reset before the start and again after the stop.
    auto *state = reinterpret_cast<TestDriverStateFunction>(lib.resolve("tarnlink_test_state"))();
    ASSERT_NE(state, nullptr);
    *state = TestDriverState();
    // A poll every 20 ms keeps the waits short. With scanOnDemand off, A and B are both active
    // although no screen or always-scan setting asks for them.
    const QString pack = writeDataPack(
        box, R"({"id":"A","type":"INT","connectionId":"c1"},{"id":"B","type":"INT","connectionId":"c1"})",
        R"({"id":"c1","driver":"testfull","maps":[{"tag":"A","address":"D0"},{"tag":"B","address":"D1"}]})",
        R"({"data":{"pollMs":20,"scanOnDemand":false}})");
    Engine engine;
    engine.applyConfig(RuntimeConfig());
    QString error;
    ASSERT_TRUE(engine.load(pack, builtinRes(), &error)) << error.toStdString();
    ASSERT_TRUE(engine.startProviders());
    ASSERT_EQ(engine.provider()->name(), QStringLiteral("plc"));
    EXPECT_EQ(engine.activeTags(), QSet<QString>({"A", "B"}));
    EXPECT_TRUE(box.logged(QStringLiteral("PLC drivers started from %1;").arg(QStringLiteral(TEST_DRIVER_DIR))));
    EXPECT_TRUE(box.logged(QStringLiteral("(conns=1 offline=0)")));

    // A is seeded as bad with 0, so a good value above 0 can have come only from the driver. The
    // link quality is waited for as well, since the offline check that follows depends on it.
    ASSERT_TRUE(waitFor([&] {
        return engine.tagBus().value(QStringLiteral("A")).quality == QLatin1String("good")
               && engine.tagBus().value(QStringLiteral("A")).value.toInt() > 0
               && engine.connectionDefs().value(QStringLiteral("c1")).quality == QLatin1String("good");
    }));
    EXPECT_FALSE(engine.isOffline());

    ASSERT_TRUE(engine.provider()->write(QStringLiteral("B"), 42));
    // Checked without waiting: the write has to reach the driver before the call returns.
    EXPECT_EQ(QString::fromLatin1(state->lastWriteTag), QStringLiteral("B"));
    EXPECT_EQ(state->lastWrite.v.i16, 42);

    // From here the driver reports bad quality. The connection and the tag are waited for one
    // after the other, so the test does not rely on both changing at the same moment.
    state->quality = 0;
    ASSERT_TRUE(waitFor([&] { return engine.connectionDefs().value(QStringLiteral("c1")).quality == QLatin1String("bad"); }));
    ASSERT_TRUE(waitFor([&] { return engine.tagBus().value(QStringLiteral("A")).quality == QLatin1String("bad"); }));
    EXPECT_TRUE(engine.isOffline());
    // The engine is stopped before the shared state is reset, so that no poll runs against the
    // reset values.
    engine.stopProviders();
    *state = TestDriverState();
}

// Values that read as numbers or switch words are compared by meaning, so "ON" equals "1" and "2"
// equals "2.0"; other text is compared without regard to case. "yes" is not a switch word and does
// not match "on". In the 1e12 case the extra 0.0000001 is far below the spacing of doubles at that
// size, about 0.0001, so both texts parse to the same number.
TEST(EngineProviders, ValuesMatch)
{
    struct Case
    {
        const char *a;
        const char *b;
        bool match;
    };
    const Case cases[] = {
        {"ON", "1", true},   {"2", "2.0", true},   {"on", "off", false}, {"abc", "ABC", true},
        {"true", "on", true}, {"0", "false", true}, {"off", "0", true},  {"1", "0", false},
        {"1e12", "1000000000000.0000001", true},     {"0.1", "0.2", false}, {"yes", "on", false},
        {"-1", "-1.0", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Engine::valuesMatch(QLatin1String(c.a), QLatin1String(c.b)), c.match) << c.a << " " << c.b;
}
