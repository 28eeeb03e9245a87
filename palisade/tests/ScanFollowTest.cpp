/*
 * Checks that an engine scanning on demand asks its driver for the tags of the screens its
 * channels show and for no others. The test points TARNLINK_ROOT at a test driver, opens the same
 * library itself and reads what the driver recorded through an exported state function. Screens A
 * and B and popup P bind TA and TB, while no screen binds TC. After each navigation the engine's
 * active set is compared, and at most steps also the driver's list or the count of scan lines in
 * the log.
 */
#include "PaliTestSupport.h"

#include <drivers/tests/TestDriverState.h>
#include <palisade/engine/Engine.h>

#include <QLibrary>

#include <gtest/gtest.h>

namespace {

// Reads up to the driver's count but no further than eight entries. Sorting makes the result
// independent of the order in which the driver received the tags.
QStringList activeOf(const TestDriverState *state)
{
    QStringList tags;
    for (int i = 0; i < state->lastActiveCount && i < 8; ++i)
        tags.append(QString::fromLatin1(state->lastActive[i]));
    tags.sort();
    return tags;
}

int scanLines(const LogSandbox &box)
{
    int n = 0;
    for (const QString &line : box.logLines())
        n += line.contains(QLatin1String("] scan active="));
    return n;
}

} // namespace

TEST(ScanFollowsChannels, DriverReadsWhatTheChannelsShow)
{
    LogSandbox box;
    // Kept null when the variable was not set, so the end of the test can unset it again instead
    // of leaving an empty value.
    const QByteArray oldRoot = qgetenv("TARNLINK_ROOT");
    qputenv("TARNLINK_ROOT", TEST_DRIVER_DIR);
    QLibrary lib(QStringLiteral(TEST_DRIVER_DIR "/tarnlink_testfull.so"));
    auto *state = reinterpret_cast<TestDriverStateFunction>(lib.resolve("tarnlink_test_state"))();
    ASSERT_NE(state, nullptr);
    *state = TestDriverState();

    const QString pack = box.path(QStringLiteral("pack"));
    auto label = [](const char *tag) {
        return QStringLiteral("{\"id\":\"l\",\"type\":\"Label\",\"bindings\":[{\"prop\":\"text\",\"var\":\"%1\"}]}")
            .arg(QLatin1String(tag));
    };
    writePack(pack, {"A", "B", "P"},
              {screenFile("A", "page", "", label("TA")), screenFile("B", "page", "", label("TB")),
               screenFile("P", "popup", "", label("TB")),
               QStringLiteral("tags.json={\"tags\":[{\"id\":\"TA\",\"type\":\"INT\",\"connectionId\":\"c1\"},"
                              "{\"id\":\"TB\",\"type\":\"INT\",\"connectionId\":\"c1\"},"
                              "{\"id\":\"TC\",\"type\":\"INT\",\"connectionId\":\"c1\"}]}"),
               QStringLiteral("connections.json={\"connections\":[{\"id\":\"c1\",\"driver\":\"testfull\",\"maps\":["
                              "{\"tag\":\"TA\",\"address\":\"D0\"},{\"tag\":\"TB\",\"address\":\"D1\"},"
                              "{\"tag\":\"TC\",\"address\":\"D2\"}]}]}"),
               QStringLiteral("runtime.json={\"data\":{\"pollMs\":20,\"scanOnDemand\":true}}")});
    Hmi::Engine engine;
    engine.applyConfig(Hmi::RuntimeConfig());
    QString error;
    ASSERT_TRUE(engine.load(pack, QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res"), &error))
        << error.toStdString();
    ASSERT_TRUE(engine.startProviders());
    ASSERT_NE(engine.provider(), nullptr);
    EXPECT_TRUE(engine.activeTags().isEmpty());

    engine.bootChannel(QStringLiteral("local"));
    EXPECT_EQ(engine.activeTags(), QSet<QString>({"TA"}));
    // The engine's own set is compared at once, but the driver's list is waited for, since it
    // follows a little later.
    EXPECT_TRUE(waitFor([&]() { return activeOf(state) == QStringList({"TA"}); }));

    EXPECT_TRUE(engine.gotoScreen(QStringLiteral("local"), QStringLiteral("B")));
    EXPECT_EQ(engine.activeTags(), QSet<QString>({"TB"}));
    EXPECT_TRUE(waitFor([&]() { return activeOf(state) == QStringList({"TB"}); }));
    // Taken only after the driver has TB, so the later comparisons count just what the popup and
    // the second channel cause.
    const int calls = state->setActiveCalls;
    const int lines = scanLines(box);

    // A popup whose tags are already scanned changes nothing and logs nothing.
    EXPECT_TRUE(engine.openPopup(QStringLiteral("local"), QStringLiteral("P")));
    EXPECT_EQ(engine.activeTags(), QSet<QString>({"TB"}));
    EXPECT_EQ(scanLines(box), lines);
    // A second channel on A adds A's tags.
    engine.bootChannel(QStringLiteral("net-1"));
    EXPECT_EQ(engine.activeTags(), QSet<QString>({"TA", "TB"}));
    EXPECT_EQ(scanLines(box), lines + 1);
    EXPECT_TRUE(waitFor([&]() { return activeOf(state) == QStringList({"TA", "TB"}); }));
    EXPECT_EQ(state->setActiveCalls, calls + 1);
    // TA and TB are active out of three tags; the channels are local and net-1.
    EXPECT_TRUE(box.logged(QStringLiteral("scan active=2/3 always=0 channels=2")));

    engine.closeChannel(QStringLiteral("net-1"));
    // TA leaves with net-1, the one channel on A. TB stays because local still shows B.
    EXPECT_EQ(engine.activeTags(), QSet<QString>({"TB"}));
    engine.stopProviders();
    *state = TestDriverState();
    if (oldRoot.isNull())
        qunsetenv("TARNLINK_ROOT");
    else
        qputenv("TARNLINK_ROOT", oldRoot);
}
