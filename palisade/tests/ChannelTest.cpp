/*
 * Checks how an engine on its own data thread moves channels between screens and popups, and how
 * that state becomes view snapshots and then patches for displays. The engine tests start a
 * DataThread, mostly on a small pack written to a sandbox, and work on the engine through blocking
 * queued calls. The view tests compare the incremental path with an independent answer: a fresh
 * element build, the values published, or a patch encoded without the kept texts. The trend tests
 * need no engine; they feed generated windows to PatchBuilder and replay its messages in a model
 * of what a display holds.
 */
#include "PaliTestSupport.h"

#include <palisade/engine/Engine.h>
#include <palisade/entry/DataThread.h>
#include <palisade/engine/ElementText.h>
#include <palisade/gateway/PatchBuilder.h>
#include <palisade/gateway/ViewPatches.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <functional>
#include <numeric>
#include <gtest/gtest.h>

namespace {

QString builtinRes()
{
    return QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res");
}

// One engine on one pack that holds a screen for each case navigation tells apart: plain pages,
// popups, a template, a faceplate, and a page above the guest's level. The helpers hop to the
// engine's thread, so test bodies can be written as plain sequential calls.
class Channels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString pack = box.path(QStringLiteral("pack"));
        // In S the prefix " Line1. " and the driver's " Speed " carry blanks on purpose: the tag
        // expected from them is "Line1.Speed". The pages n1 to n6 form the chain used by the
        // nesting test.
        writePack(pack, {"A", "B", "C", "P1", "P2", "T", "F", "High", "n1", "n2", "n3", "n4", "n5", "n6", "S", "V"},
                  {screenFile("P1", "popup", "", ""), screenFile("P2", "popup", "", ""), screenFile("T", "template", "", ""),
                   screenFile("F", "faceplate", "", ""),
                   QStringLiteral("tags.json={\"tags\":[{\"id\":\"Speed\",\"type\":\"INT\"},"
                                  "{\"id\":\"Sel\",\"type\":\"INT\"},{\"id\":\"X\",\"type\":\"INT\"},"
                                  "{\"id\":\"Y\",\"type\":\"INT\"}]}"),
                   // An element whose tags depend on a value: the branch not taken is not read.
                   screenFile("V", "page", "",
                              "{\"id\":\"v\",\"type\":\"Label\",\"bindings\":[{\"prop\":\"visible\","
                              "\"expr\":\"Sel ? X : Y\"}]}"),
                   QStringLiteral("screens/High.json={\"screenId\":\"High\",\"minLevel\":3,\"elements\":[]}"),
                   screenFile("S", "page", "",
                              "{\"id\":\"sc\",\"type\":\"Scene\",\"props\":{\"varPrefix\":\" Line1. \","
                              "\"drivers\":[{\"node\":\"n\",\"var\":\" Speed \",\"map\":\"rotate\"}]}}")});
        Hmi::RuntimeConfig config;
        // One below High's minLevel of 3, so that page is refused while the other pages stay
        // reachable.
        config.guestLevel = 2;
        QString error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with `engine`
        // still null.
        ASSERT_TRUE(thread.start(config, pack, builtinRes(), &error)) << error.toStdString();
        engine = thread.engine();
    }

    // Runs the call on the engine's thread and waits for it. That wait lets callers capture locals
    // by reference. It must not be used from code already on the engine's thread, where a blocking
    // queued call would wait for itself.
    void onEngine(const std::function<void()> &call)
    {
        QMetaObject::invokeMethod(engine, call, Qt::BlockingQueuedConnection);
    }

    // Brings a bool back through a captured local, which is set by the time onEngine returns.
    bool call(const std::function<bool()> &operation)
    {
        bool result = false;
        onEngine([&]() { result = operation(); });
        return result;
    }

    // The name is copied into a local while still on the engine's thread, so the test compares its
    // own copy and not live navigator state.
    QString current(const char *channel = "local")
    {
        QString screen;
        onEngine([&]() { screen = engine->navigator().currentScreen(QLatin1String(channel)); });
        return screen;
    }

    QStringList history(const char *channel = "local")
    {
        QStringList list;
        onEngine([&]() { list = engine->navigator().history(QLatin1String(channel)); });
        return list;
    }

    QStringList popups(const char *channel = "local")
    {
        QStringList list;
        onEngine([&]() { list = engine->navigator().popups(QLatin1String(channel)); });
        return list;
    }

    // Declared before `thread`, and so destroyed after it: the sandbox is still there while the
    // data thread shuts down.
    LogSandbox box;
    Hmi::DataThread thread;
    Hmi::Engine *engine = nullptr;
    const QString local = QStringLiteral("local");
};

} // namespace

TEST_F(Channels, NavigationHistoryAndPopups)
{
    onEngine([&]() { engine->bootChannel(local); });
    EXPECT_EQ(current(), QStringLiteral("A"));
    EXPECT_TRUE(box.logged(QStringLiteral("boot channel=local screen=A")));
    // A channel just booted has no history, so there is nowhere to go back to.
    EXPECT_FALSE(call([&]() { return engine->prevScreen(local); }));

    // From A, going to B and C leaves A and B behind. Going back takes B, then A, and the third
    // attempt fails. That works only because going back does not record the page it leaves;
    // otherwise the two pages would alternate for ever.
    for (const char *id : {"B", "C"})
        EXPECT_TRUE(call([&]() { return engine->gotoScreen(local, QLatin1String(id)); }));
    EXPECT_TRUE(call([&]() { return engine->prevScreen(local); }));
    EXPECT_EQ(current(), QStringLiteral("B"));
    EXPECT_TRUE(call([&]() { return engine->prevScreen(local); }));
    EXPECT_EQ(current(), QStringLiteral("A"));
    EXPECT_FALSE(call([&]() { return engine->prevScreen(local); }));
    EXPECT_TRUE(box.logged(QStringLiteral("nav local prev -> A")));

    // A, B, A leaves A and B in the history.
    EXPECT_TRUE(call([&]() { return engine->gotoScreen(local, QStringLiteral("B")); }));
    EXPECT_TRUE(call([&]() { return engine->gotoScreen(local, QStringLiteral("A")); }));
    EXPECT_EQ(history(), QStringList({"A", "B"}));

    // A popup screen reached by goto opens as a popup; the current page again closes popups without a change.
    QSignalSpy screens(engine, &Hmi::Engine::screenChanged);
    // The spies record on the engine's thread as the signals are emitted. Their counts are read
    // only after the blocking calls have returned.
    QSignalSpy popupSpy(engine, &Hmi::Engine::popupChanged);
    EXPECT_TRUE(call([&]() { return engine->gotoScreen(local, QStringLiteral("P1")); }));
    EXPECT_TRUE(call([&]() { return engine->openPopup(local, QStringLiteral("P2")); }));
    EXPECT_EQ(popups(), QStringList({"P1", "P2"}));
    EXPECT_TRUE(call([&]() { return engine->closePopup(local); }));
    EXPECT_TRUE(box.logged(QStringLiteral("popup local close -> P1")));
    // With a popup open, going back closes the top popup and leaves the page alone. P1 was the
    // last one, hence the "-" in the log, and the channel is still on A.
    EXPECT_TRUE(call([&]() { return engine->prevScreen(local); }));
    EXPECT_TRUE(box.logged(QStringLiteral("popup local close -> -")));
    EXPECT_EQ(current(), QStringLiteral("A"));
    EXPECT_TRUE(call([&]() { return engine->openPopup(local, QStringLiteral("P1")); }));
    EXPECT_TRUE(call([&]() { return engine->gotoScreen(local, QStringLiteral("A")); }));
    EXPECT_TRUE(popups().isEmpty());
    EXPECT_EQ(history(), QStringList({"A", "B"}));
    // Opening and closing popups, and going to the page already shown, must not be reported as a
    // change of screen.
    EXPECT_EQ(screens.count(), 0);
    ASSERT_GE(popupSpy.count(), 1);
    // The signal's second argument is empty once no popup is left.
    EXPECT_EQ(popupSpy.last().at(1).toString(), QString());

    // Templates, faceplates and unknown screens are not places to go; a level too low is refused.
    const int lines = box.logLines().size();
    // The line count taken beforehand shows that these three are refused without a log line,
    // unlike the refusal for level below, which writes a warning.
    for (const char *id : {"T", "F", "Nowhere"})
        EXPECT_FALSE(call([&]() { return engine->gotoScreen(local, QLatin1String(id)); })) << id;
    EXPECT_EQ(box.logLines().size(), lines);
    EXPECT_FALSE(call([&]() { return engine->gotoScreen(local, QStringLiteral("High")); }));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("gotoScreen High denied (minLevel)")));

    // Booting an open channel starts it afresh.
    EXPECT_TRUE(call([&]() { return engine->openPopup(local, QStringLiteral("P1")); }));
    // At this point the history still holds A and B and P1 is open, so both checks below have
    // something that the boot must have cleared.
    onEngine([&]() { engine->bootChannel(local); });
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(popups().isEmpty());
}

TEST_F(Channels, FifthNestedNavigationIsRefused)
{
    onEngine([&]() { engine->bootChannel(local); });
    // Each new page navigates on from inside its own change, as an onOpen script would.
    QStringList reached;
    // The direct connection is what makes this test nest: the handler runs inside the gotoScreen
    // call that emitted the signal. A queued handler would run after that call had returned, and
    // the depth would never grow.
    QObject::connect(
        engine, &Hmi::Engine::screenChanged, engine,
        [&](const QString &channel, const QString &screen) {
            reached.append(screen);
            // The next page comes from the digit: "n1" gives 1 + 1 and so "n2". Stopping at n6
            // keeps the chain finite, so a lost limit would show as extra entries in `reached` and
            // not as endless recursion.
            if (screen.startsWith(QLatin1Char('n')) && screen != QLatin1String("n6"))
                engine->gotoScreen(channel, QStringLiteral("n%1").arg(screen.mid(1).toInt() + 1));
        },
        Qt::DirectConnection);
    EXPECT_TRUE(call([&]() { return engine->gotoScreen(local, QStringLiteral("n1")); }));
    // The outer call reaches n1, and the nested ones n2, n3 and n4. The request for n5 would be
    // the fifth level and is refused with a warning. The navigations already under way stand, so
    // the outer call still returns true and the channel stays on n4.
    EXPECT_EQ(reached, QStringList({"n1", "n2", "n3", "n4"}));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("script navigation nest limit")));
    EXPECT_EQ(current(), QStringLiteral("n4"));
}

TEST_F(Channels, SnapshotsTagsAndDiagnostics)
{
    QSet<QString> sceneTags;
    onEngine([&]() { sceneTags = engine->screenTags(QStringLiteral("S")); });
    // The tag name is the trimmed prefix joined to the trimmed variable; kept blanks would name a
    // tag that no source provides.
    EXPECT_EQ(sceneTags, QSet<QString>({"Line1.Speed"}));

    // A channel that is not open: no views, everything else filled.
    QSignalSpy ready(engine, &Hmi::Engine::viewSnapshotReady);
    // Invoked by name and queued, so it returns at once and the snapshot arrives later through the
    // signal. The argument types are given as text and must match the invokable method exactly, or
    // the call fails at run time.
    QMetaObject::invokeMethod(engine, "requestViewSnapshot", Qt::QueuedConnection, Q_ARG(QString, "net-1"),
                              Q_ARG(quint64, 7));
    ASSERT_TRUE(waitFor([&]() { return ready.count() > 0; }));
    const Hmi::ViewSnapshot closed = ready.takeFirst().at(0).value<Hmi::ViewSnapshot>();
    EXPECT_EQ(closed.requestId, 7u);
    EXPECT_EQ(closed.channel, QStringLiteral("net-1"));
    EXPECT_TRUE(closed.packOk);
    EXPECT_TRUE(closed.screen.isEmpty());
    EXPECT_TRUE(closed.popup.isEmpty());
    EXPECT_TRUE(closed.viewTags.isEmpty());
    EXPECT_FALSE(closed.tags.isEmpty());
    EXPECT_EQ(closed.sessionInfo.value(QStringLiteral("channel")).toString(), QStringLiteral("net-1"));

    // An open channel on the scene page: its view and the tags it read.
    onEngine([&]() {
        engine->bootChannel(local);
        engine->gotoScreen(local, QStringLiteral("S"));
        engine->openPopup(local, QStringLiteral("P1"));
    });
    Hmi::ViewSnapshot open;
    // S is the page and P1 lies over it. P1 has no elements that read tags, so the set of tags in
    // view comes from the scene's driver alone.
    onEngine([&]() { open = engine->buildViewSnapshot(local, 8); });
    EXPECT_EQ(open.screen.value(QStringLiteral("screenId")).toString(), QStringLiteral("S"));
    EXPECT_EQ(open.popup.value(QStringLiteral("screenId")).toString(), QStringLiteral("P1"));
    EXPECT_EQ(open.viewTags, QSet<QString>({"Line1.Speed"}));

    QJsonObject report;
    onEngine([&]() { report = engine->diagnostics(); });
    const QJsonObject scan = report.value(QStringLiteral("scan")).toObject();
    EXPECT_TRUE(scan.value(QStringLiteral("connections")).isArray());
    EXPECT_TRUE(scan.value(QStringLiteral("connections")).toArray().isEmpty());
    const QJsonArray channels = scan.value(QStringLiteral("channels")).toArray();
    // Only `local` is listed: asking for a snapshot of net-1 earlier did not open that channel.
    ASSERT_EQ(channels.size(), 1);
    EXPECT_EQ(channels.at(0).toObject().value(QStringLiteral("popups")).toArray(), QJsonArray({"P1"}));
    EXPECT_FALSE(report.value(QStringLiteral("services")).toObject().value(QStringLiteral("filePresent")).toBool());

    // The tags in view follow an element whose read tags change, over snapshots that
    // reuse the views of the elements that did not change.
    onEngine([&]() {
        // The popup goes first, so that only V's own tags can be in view.
        engine->closeAllPopups(local);
        engine->gotoScreen(local, QStringLiteral("V"));
        engine->tagBus().set(QStringLiteral("Sel"), 0);
    });
    onEngine([&]() { open = engine->buildViewSnapshot(local, 9); });
    // With Sel at 0 the expression `Sel ? X : Y` reads Sel and Y. X belongs to the branch not
    // taken and must be absent.
    EXPECT_EQ(open.viewTags, QSet<QString>({"Sel", "Y"}));
    // V does not read Speed, so its element is unchanged in the next snapshot. The tags it read
    // before must be carried over with the reused view, or the set would come out empty.
    onEngine([&]() { engine->tagBus().set(QStringLiteral("Speed"), 3); });
    onEngine([&]() { open = engine->buildViewSnapshot(local, 10); });
    EXPECT_EQ(open.viewTags, QSet<QString>({"Sel", "Y"}));
    // Turning Sel to 1 swaps the branch, so Y has to leave the set as X enters it. The change and
    // the snapshot are separate calls, which gives the bus a turn to report the change in between.
    onEngine([&]() { engine->tagBus().set(QStringLiteral("Sel"), 1); });
    onEngine([&]() { open = engine->buildViewSnapshot(local, 11); });
    EXPECT_EQ(open.viewTags, QSet<QString>({"Sel", "X"}));
}

// Starting on a missing pack fails, yet the engine exists and answers. Its snapshot carries the
// same error text that start() returned, so a display can show why there is nothing to see.
TEST(ChannelsWithoutPack, SnapshotCarriesTheLoadError)
{
    LogSandbox box;
    Hmi::DataThread thread;
    QString error;
    EXPECT_FALSE(thread.start(Hmi::RuntimeConfig(), box.path(QStringLiteral("none")), builtinRes(), &error));
    Hmi::ViewSnapshot snapshot;
    QMetaObject::invokeMethod(thread.engine(), [&]() { snapshot = thread.engine()->buildViewSnapshot("local", 1); },
                              Qt::BlockingQueuedConnection);
    EXPECT_FALSE(snapshot.packOk);
    EXPECT_FALSE(snapshot.packError.isEmpty());
    EXPECT_EQ(snapshot.packError, error);
}

// Channels on the same view share one build; a view that reads a session tag,
// another screen or another session side is built for its channel alone.
TEST(ChannelsSharingViews, OneBuildServesEveryChannelOnTheSameView)
{
    LogSandbox box;
    const QString pack = box.path(QStringLiteral("pack"));
    // One label with a placeholder for its tag, so pages A and B differ only in whether the tag is
    // shared or held per session.
    const QString label = QStringLiteral("{\"id\":\"l\",\"type\":\"Label\",\"bindings\":[{\"prop\":\"text\",\"var\":\"%1\"}]}");
    // HMI_S_Mine has session scope: each channel holds its own value. Two channels on page B can
    // therefore show different texts and must not be given the same view.
    writePack(pack, {"A", "B", "C"},
              {screenFile("A", "page", "", label.arg("HMI_Shared")), screenFile("B", "page", "", label.arg("HMI_S_Mine")),
               QStringLiteral("tags.json={\"tags\":[{\"id\":\"HMI_Shared\",\"type\":\"INT\",\"kind\":\"internal\"},"
                              "{\"id\":\"HMI_S_Mine\",\"type\":\"INT\",\"kind\":\"internal\",\"scope\":\"session\"}]}")});
    Hmi::DataThread thread;
    QString error;
    ASSERT_TRUE(thread.start(Hmi::RuntimeConfig(), pack, builtinRes(), &error)) << error.toStdString();
    Hmi::Engine *engine = thread.engine();
    auto onEngine = [engine](const std::function<void()> &call) {
        QMetaObject::invokeMethod(engine, call, Qt::BlockingQueuedConnection);
    };
    const QStringList channels{"local", "net-1", "net-2", "net-3"};
    onEngine([&]() {
        for (const QString &channel : channels)
            engine->bootChannel(channel);
        engine->tagBus().set(QStringLiteral("HMI_Shared"), 5);
    });
    // Asks for all four channels in one request and returns the answers by channel. The request
    // numbers run on from the one given, in the order the snapshots are emitted: 40, 41, 42, 43.
    auto batch = [&]() {
        QSignalSpy ready(engine, &Hmi::Engine::viewSnapshotReady);
        QMetaObject::invokeMethod(engine, "requestViewSnapshots", Qt::QueuedConnection, Q_ARG(QStringList, channels),
                                  Q_ARG(quint64, 40));
        // Waits for exactly one snapshot per channel. The engine works on its own thread, so the
        // spy fills while this one waits.
        EXPECT_TRUE(waitFor([&]() { return ready.count() == channels.size(); }));
        QHash<QString, Hmi::ViewSnapshot> byChannel;
        for (int i = 0; i < ready.count(); ++i) {
            const auto s = ready.at(i).at(0).value<Hmi::ViewSnapshot>();
            EXPECT_EQ(s.requestId, quint64(40 + i));
            byChannel.insert(s.channel, s);
        }
        return byChannel;
    };
    auto text = [](const Hmi::ViewSnapshot &s) {
        return s.screen.value(QStringLiteral("elements")).toList().value(0).toMap().value(QStringLiteral("text")).toString();
    };

    struct Case
    {
        const char *screens[4]; // local, net-1, net-2, net-3
        bool net1SharesNet2;
        bool net1SharesNet3;
        bool localSharesNet1;
    };
    // With all on A the three net channels share a build, while `local` is on the other session
    // side and gets its own. Moving net-3 to C parts it from net-1 but leaves net-1 and net-2
    // together. On B nobody shares, since the page reads a session tag.
    const Case cases[] = {
        {{"A", "A", "A", "A"}, true, true, false},
        {{"A", "A", "A", "C"}, true, false, false},
        {{"B", "B", "B", "A"}, false, false, false},
    };
    for (const Case &c : cases) {
        onEngine([&]() {
            for (int i = 0; i < 4; ++i)
                engine->gotoScreen(channels.at(i), QLatin1String(c.screens[i]));
            // The last argument names the channel whose session value is set, so the same tag
            // holds 1 for net-1 and 2 for net-2.
            engine->tagBus().set(QStringLiteral("HMI_S_Mine"), 1, QStringLiteral("good"), QStringLiteral("net-1"));
            engine->tagBus().set(QStringLiteral("HMI_S_Mine"), 2, QStringLiteral("good"), QStringLiteral("net-2"));
        });
        const auto s = batch();
        // The answers are keyed by channel, so a channel answered twice in place of another would
        // leave fewer than four entries.
        ASSERT_EQ(s.size(), 4);
        const QString trace = QStringLiteral("%1 %2 %3").arg(c.screens[1], c.screens[2], c.screens[3]);
        EXPECT_EQ(s["net-1"].viewId == s["net-2"].viewId, c.net1SharesNet2) << trace.toStdString();
        EXPECT_EQ(s["net-1"].viewId == s["net-3"].viewId, c.net1SharesNet3) << trace.toStdString();
        EXPECT_EQ(s["local"].viewId == s["net-1"].viewId, c.localSharesNet1) << trace.toStdString();
        // Sharing a build must not share the identity: each snapshot still names its own channel,
        // even where the view id is the same.
        for (const QString &channel : channels) {
            EXPECT_EQ(s[channel].sessionInfo.value(QStringLiteral("channel")).toString(), channel);
            EXPECT_EQ(s[channel].screen.value(QStringLiteral("screenId")).toString(), QLatin1String(c.screens[channels.indexOf(channel)]));
        }
        if (QLatin1String(c.screens[1]) == QLatin1String("B")) {
            EXPECT_EQ(text(s["net-1"]), QStringLiteral("1"));
            EXPECT_EQ(text(s["net-2"]), QStringLiteral("2"));
        } else {
            // HMI_Shared was set to 5 once before the loop and keeps that value through the rows.
            EXPECT_EQ(text(s["net-1"]), QStringLiteral("5"));
        }
    }
}

// A view starts from the element's properties as the pack gives them, kept while tags change;
// a reloaded pack's properties show in the next view.
TEST(ChannelViews, TagChangesKeepThePacksPropertiesAndAReloadTakesTheNewOnes)
{
    LogSandbox box;
    // The two packs differ only in text and background, and the tag drives only `value`. A change
    // in the first two can therefore come only from a reload, and a change in the third only from
    // the tag.
    const QString label = QStringLiteral("{\"id\":\"l\",\"type\":\"Label\",\"props\":{\"text\":\"%1\",\"background\":\"%2\"},"
                                         "\"bindings\":[{\"prop\":\"value\",\"var\":\"HMI_V\"}]}");
    const QString tags = QStringLiteral("tags.json={\"tags\":[{\"id\":\"HMI_V\",\"type\":\"INT\",\"kind\":\"internal\"}]}");
    const QString first = box.path(QStringLiteral("first"));
    const QString second = box.path(QStringLiteral("second"));
    writePack(first, {"A"}, {screenFile("A", "page", "", label.arg("one", "#111111")), tags});
    writePack(second, {"A"}, {screenFile("A", "page", "", label.arg("two", "#222222")), tags});
    Hmi::DataThread thread;
    QString error;
    ASSERT_TRUE(thread.start(Hmi::RuntimeConfig(), first, builtinRes(), &error)) << error.toStdString();
    Hmi::Engine *engine = thread.engine();
    QVariantMap shown;
    // Applies the change, boots the channel afresh and takes its view in a single call on the
    // engine's thread, so nothing else can run between these steps. `shown` ends up holding the
    // first element.
    const auto showAfter = [&](const std::function<void()> &change) {
        QMetaObject::invokeMethod(engine, [&]() {
            change();
            engine->bootChannel(QStringLiteral("net-1"));
            const QStringList channels{QStringLiteral("net-1")};
            // Called directly on the engine's thread, requestViewSnapshots emits before it
            // returns, so the spy can be read at once without waiting.
            QSignalSpy ready(engine, &Hmi::Engine::viewSnapshotReady);
            engine->requestViewSnapshots(channels, 1, false);
            const auto snapshot = ready.value(0).value(0).value<Hmi::ViewSnapshot>();
            shown = snapshot.screen.value(QStringLiteral("elements")).toList().value(0).toMap();
        }, Qt::BlockingQueuedConnection);
    };
    struct Step
    {
        const char *what;
        std::function<void()> change;
        const char *text;
        const char *background;
        int value;
    };
    // The steps build on one another, so their order matters. The tag takes a new value in each,
    // which makes a view left over from the step before visible even where text and background are
    // meant to stay the same.
    const Step steps[] = {
        {"first view", [&]() { engine->tagBus().set(QStringLiteral("HMI_V"), 1); }, "one", "#111111", 1},
        {"a tag change", [&]() { engine->tagBus().set(QStringLiteral("HMI_V"), 2); }, "one", "#111111", 2},
        {"a reload", [&]() { engine->reloadPackFrom(second); engine->tagBus().set(QStringLiteral("HMI_V"), 3); }, "two", "#222222", 3},
    };
    for (const Step &step : steps) {
        showAfter(step.change);
        EXPECT_EQ(shown.value(QStringLiteral("text")).toString(), QLatin1String(step.text)) << step.what;
        EXPECT_EQ(shown.value(QStringLiteral("background")).toString(), QLatin1String(step.background)) << step.what;
        EXPECT_EQ(shown.value(QStringLiteral("value")).toInt(), step.value) << step.what;
    }
}

// Makes both maps readable in a failure message.
std::string jsonText(const QVariantMap &map)
{
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact).toStdString();
}

// A view refreshed for changed values must equal one built from scratch at every step:
// values, a bad quality, a bad quality signal, a refused write and the write that clears it.
TEST(ChannelViews, ARefreshedViewEqualsAFullBuild)
{
    LogSandbox box;
    // The four elements depend on their tags in different ways: `t` on one tag; `v` on two, with a
    // write action besides; `s` on a value with a quality signal of its own; and `p` as another
    // element type. A refresh that missed one kind of dependency would differ from the full build
    // in one of them.
    const QString elements = QStringLiteral(
        R"({"id":"t","type":"Label","props":{"fontSize":14},"bindings":[{"prop":"text","var":"HMI_A"}]},)"
        R"({"id":"v","type":"Label","bindings":[{"prop":"value","var":"HMI_B"},{"prop":"text","var":"HMI_A"}],)"
        R"("actions":[{"event":"click","cmd":"write","var":"HMI_B","value":1}]},)"
        R"({"id":"s","type":"Label","props":{"textKey":"k"},"bindings":[{"prop":"value","var":"HMI_B","quality":"HMI_Q"}]},)"
        R"({"id":"p","type":"ProgressBar","bindings":[{"prop":"value","var":"HMI_B"}]})");
    // HMI_Q is the quality signal of HMI_A as well as of the binding in `s`, so changing it alone
    // has to refresh elements whose own value did not move.
    const QString tags = QStringLiteral(
        R"(tags.json={"tags":[{"id":"HMI_A","type":"INT","kind":"internal","qualityVar":"HMI_Q"},)"
        R"({"id":"HMI_B","type":"INT","kind":"internal"},{"id":"HMI_Q","type":"INT","kind":"internal"}]})");
    const QString pack = box.path(QStringLiteral("pack"));
    writePack(pack, {"A"}, {screenFile("A", "page", "", elements), tags});
    Hmi::DataThread thread;
    QString error;
    ASSERT_TRUE(thread.start(Hmi::RuntimeConfig(), pack, builtinRes(), &error)) << error.toStdString();
    Hmi::Engine *engine = thread.engine();
    const QString channel = QStringLiteral("net-1");
    QMetaObject::invokeMethod(engine, [&]() { engine->bootChannel(channel); }, Qt::BlockingQueuedConnection);
    struct Step
    {
        const char *what;
        std::function<void()> change;
    };
    // Only the reference is taken here; the steps that use it run on the engine's thread.
    Hmi::TagBus &bus = engine->tagBus();
    // Each step starts from the state the last one left. With HMI_Q at 0, HMI_A counts as bad, so
    // writing 5 to it is refused and leaves a failure mark. Setting HMI_Q back to 1 lets the write
    // of 6 through, which clears the mark. Moving the last two steps apart or swapping them would
    // leave nothing to clear.
    const Step steps[] = {
        {"first view", [&]() { bus.publish({{QStringLiteral("HMI_A"), 1}, {QStringLiteral("HMI_B"), 2}, {QStringLiteral("HMI_Q"), 1}}); }},
        {"new values", [&]() { bus.publish({{QStringLiteral("HMI_A"), 3}, {QStringLiteral("HMI_B"), 40}}); }},
        {"a bad quality", [&]() { bus.set(QStringLiteral("HMI_B"), 41, QStringLiteral("bad")); }},
        {"good again", [&]() { bus.set(QStringLiteral("HMI_B"), 42); }},
        {"a bad quality signal", [&]() { bus.set(QStringLiteral("HMI_Q"), 0); }},
        {"a refused write", [&]() { EXPECT_FALSE(engine->validatedWrite(QStringLiteral("HMI_A"), 5)); }},
        {"the write that clears the failure", [&]() {
             bus.set(QStringLiteral("HMI_Q"), 1);
             EXPECT_TRUE(engine->validatedWrite(QStringLiteral("HMI_A"), 6));
         }},
    };
    // Without this flag the comparison would also pass if neither path ever showed a failed write.
    bool failureSeen = false;
    for (const Step &step : steps) {
        QVariantList shown;
        QVariantList built;
        // The bus reports changes on its next turn: the view is asked for after it.
        QMetaObject::invokeMethod(engine, step.change, Qt::BlockingQueuedConnection);
        // The refreshed view and the full build are taken in one call on the engine's thread, so
        // no tag can change between them.
        QMetaObject::invokeMethod(engine, [&]() {
            QSignalSpy ready(engine, &Hmi::Engine::viewSnapshotReady);
            engine->requestViewSnapshots({channel}, 1, false);
            shown = ready.value(0).value(0).value<Hmi::ViewSnapshot>().screen.value(QStringLiteral("elements")).toList();
            // Building elements by hand needs the channel and the collector that the engine would
            // otherwise set for itself. The collector is a local of this lambda, so the engine's
            // pointer to it must be reset before the lambda ends, or it would dangle.
            Hmi::ViewCollector collector;
            engine->setViewChannel(channel);
            engine->setViewCollector(&collector);
            // Same order as in the pack, because the two lists are compared by position.
            for (const char *id : {"t", "v", "s", "p"}) {
                Hmi::Element element;
                engine->findElement(QStringLiteral("A"), QLatin1String(id), &element);
                built.append(engine->elementView(element));
            }
            engine->setViewCollector(nullptr);
            engine->setViewChannel(QString());
        }, Qt::BlockingQueuedConnection);
        ASSERT_EQ(shown.size(), built.size()) << step.what;
        for (int i = 0; i < shown.size(); ++i) {
            const QVariantMap view = shown.at(i).toMap();
            const QVariantMap expected = built.at(i).toMap();
            EXPECT_TRUE(view == expected) << step.what << "\n" << jsonText(view) << "\n" << jsonText(expected);
            failureSeen = failureSeen || view.value(QStringLiteral("writeFailed")).toBool();
        }
    }
    EXPECT_TRUE(failureSeen);
}

namespace {

// Labels e0, e1, ... each showing its own tag HMI_T0, HMI_T1, ...; `tagsFile` gets the tag list for writePack.
QStringList boundLabels(int count, QString *tagsFile)
{
    QStringList elements;
    QStringList tags;
    for (int i = 0; i < count; ++i) {
        // A single arg() call replaces every %1, so the id and the tag get the same number: for 3,
        // element e3 shows HMI_T3. The elements are returned unjoined, so a caller can split them
        // between screens or append others.
        elements.append(QStringLiteral(R"({"id":"e%1","type":"Label","bindings":[{"prop":"text","var":"HMI_T%1"}]})").arg(i));
        tags.append(QStringLiteral(R"({"id":"HMI_T%1","type":"INT","kind":"internal"})").arg(i));
    }
    *tagsFile = QStringLiteral("tags.json={\"tags\":[%1]}").arg(tags.join(QLatin1Char(',')));
    return elements;
}

// The engine belongs to `thread`, so the caller's DataThread must outlive the pointer. A failed
// start is recorded with ADD_FAILURE, since the fatal ASSERT macros cannot be used in a function
// that returns a value. The caller then stops on the null.
Hmi::Engine *startedEngine(Hmi::DataThread &thread, const QString &pack)
{
    QString error;
    if (!thread.start(Hmi::RuntimeConfig(), pack, builtinRes(), &error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    return thread.engine();
}

// The view the engine gives a channel now.
Hmi::ViewSnapshot snapshotOf(Hmi::Engine *engine, const QString &channel)
{
    Hmi::ViewSnapshot snapshot;
    QMetaObject::invokeMethod(engine, [&]() {
        // If nothing is emitted, value(0) falls back to a default snapshot with no elements, so
        // the failure shows in the caller's checks and not here.
        QSignalSpy ready(engine, &Hmi::Engine::viewSnapshotReady);
        engine->requestViewSnapshots({channel}, 1, false);
        snapshot = ready.value(0).value(0).value<Hmi::ViewSnapshot>();
    }, Qt::BlockingQueuedConnection);
    return snapshot;
}

} // namespace

// A screen large enough that workers share the refresh shows every new value, as built from scratch.
TEST(ChannelViews, ALargeScreenRefreshedByWorkersEqualsAFullBuild)
{
    LogSandbox box;
    // Keep this large: the test is about refreshes shared between workers, and a small screen
    // would pass without involving any.
    constexpr int kCount = 3000;
    QString tags;
    const QStringList elements = boundLabels(kCount, &tags);
    const QString pack = box.path(QStringLiteral("pack"));
    writePack(pack, {"A"}, {screenFile("A", "page", "", elements.join(QLatin1Char(','))),
                            tags});
    Hmi::DataThread thread;
    Hmi::Engine *engine = startedEngine(thread, pack);
    ASSERT_NE(engine, nullptr);
    const QString channel = QStringLiteral("net-1");
    // Each tag gets the base plus its own index, so no two elements show the same text, and a
    // result written to the wrong slot is noticed. Has to be called on the engine's thread.
    const auto publishAll = [&](int value) {
        QMap<QString, QVariant> batch;
        for (int i = 0; i < kCount; ++i)
            batch.insert(QStringLiteral("HMI_T%1").arg(i), value + i);
        engine->tagBus().publish(batch);
    };
    const auto shownTexts = [&]() {
        QStringList texts;
        QMetaObject::invokeMethod(engine, [&]() {
            QSignalSpy ready(engine, &Hmi::Engine::viewSnapshotReady);
            engine->requestViewSnapshots({channel}, 1, false);
            // toList() returns a new list, and the range-for keeps it alive for the whole loop
            // although the snapshot it came from is a temporary.
            for (const QVariant &view : ready.value(0).value(0).value<Hmi::ViewSnapshot>().screen.value(QStringLiteral("elements")).toList())
                texts.append(view.toMap().value(QStringLiteral("text")).toString());
        }, Qt::BlockingQueuedConnection);
        return texts;
    };
    QMetaObject::invokeMethod(engine, [&]() { engine->bootChannel(channel); publishAll(0); }, Qt::BlockingQueuedConnection);
    ASSERT_EQ(shownTexts().size(), kCount);
    // The bases lie further apart than the number of elements: 0 to 2999 at first, then 10000 to
    // 12999, then 20000 to 22999. A stale text can therefore never equal an expected one. The
    // second round refreshes a view that was itself the result of a refresh.
    for (int round = 1; round <= 2; ++round) {
        // Publishing is a call of its own, apart from the one that asks for the view, so the bus
        // has its turn to report the changes first.
        QMetaObject::invokeMethod(engine, [&]() { publishAll(round * 10000); }, Qt::BlockingQueuedConnection);
        const QStringList texts = shownTexts();
        ASSERT_EQ(texts.size(), kCount);
        for (int i = 0; i < kCount; ++i)
            ASSERT_EQ(texts.at(i), QString::number(round * 10000 + i)) << "round " << round << " element " << i;
    }
}

// A view looks only at the elements whose tags changed since the one before: it still shows every
// value, after one change, after many changes each reported on its own, and after a change of them all.
TEST(ChannelViews, AViewAfterAnyRunOfChangesShowsEveryValue)
{
    LogSandbox box;
    constexpr int kCount = 200;
    QString tags;
    const QStringList elements = boundLabels(kCount, &tags);
    const QString pack = box.path(QStringLiteral("pack"));
    writePack(pack, {"A"}, {screenFile("A", "page", "", elements.join(QLatin1Char(','))), tags});
    Hmi::DataThread thread;
    Hmi::Engine *engine = startedEngine(thread, pack);
    ASSERT_NE(engine, nullptr);
    const QString channel = QStringLiteral("net-1");
    // The expected state: what each tag was last given. It is written inside the engine call and
    // read here only after that call has returned.
    QVector<int> values(kCount, 0);
    // Each call is one turn of the engine's loop, so the bus reports each batch on its own.
    const auto publish = [&](const QVector<int> &which, int value) {
        QMetaObject::invokeMethod(engine, [&]() {
            QMap<QString, QVariant> batch;
            for (int i : which) {
                batch.insert(QStringLiteral("HMI_T%1").arg(i), value);
                values[i] = value;
            }
            engine->tagBus().publish(batch);
        }, Qt::BlockingQueuedConnection);
    };
    const auto shownTexts = [&]() {
        QStringList texts;
        QMetaObject::invokeMethod(engine, [&]() {
            QSignalSpy ready(engine, &Hmi::Engine::viewSnapshotReady);
            engine->requestViewSnapshots({channel}, 1, false);
            for (const QVariant &view : ready.value(0).value(0).value<Hmi::ViewSnapshot>().screen.value(QStringLiteral("elements")).toList())
                texts.append(view.toMap().value(QStringLiteral("text")).toString());
        }, Qt::BlockingQueuedConnection);
        return texts;
    };
    QVector<int> all(kCount);
    std::iota(all.begin(), all.end(), 0);
    QMetaObject::invokeMethod(engine, [&]() { engine->bootChannel(channel); }, Qt::BlockingQueuedConnection);
    publish(all, 1);
    struct Step
    {
        const char *what;
        std::function<void()> change;
    };
    // The steps are cumulative, and every element is checked after each, so a value lost earlier
    // also shows later. The first step changes nothing, and its view is the first one asked for.
    // The repeated tag checks that a second change to the same element is not taken for one
    // already handled.
    const Step steps[] = {
        {"no change", []() {}},
        {"one tag", [&]() { publish({5}, 2); }},
        {"the same tag again", [&]() { publish({5}, 3); }},
        {"many changes each reported on its own", [&]() {
             // 7 and 200 have no common factor, so 200 steps in a row touch every element once and
             // the remaining 100 touch some again. Element 0 gets 100 at n = 0 and 300 at n = 200,
             // and the view must show the later value. No view is asked for in between.
             for (int n = 0; n < 300; ++n)
                 publish({(n * 7) % kCount}, 100 + n);
         }},
        {"every tag", [&]() { publish(all, 4); }},
        {"two tags far apart", [&]() { publish({0, kCount - 1}, 5); }},
    };
    for (const Step &step : steps) {
        // Runs on the test's thread: publish does its own hop to the engine for each batch, which
        // keeps the batches in separate turns.
        step.change();
        const QStringList texts = shownTexts();
        ASSERT_EQ(texts.size(), kCount) << step.what;
        for (int i = 0; i < kCount; ++i)
            ASSERT_EQ(texts.at(i), QString::number(values.at(i))) << step.what << ", element " << i;
    }
}

// Two displays on two screens, served one after the other: each is sent what changed on its own screen, not its
// whole screen because the other's came in between.
TEST(ChannelViews, DisplaysOnTwoScreensAreEachSentWhatChangedOnTheirOwn)
{
    LogSandbox box;
    constexpr int kCount = 20;
    QString tags;
    const QStringList elements = boundLabels(2 * kCount, &tags);
    const QString pack = box.path(QStringLiteral("pack"));
    // A takes e0 to e19 and B takes e20 to e39. The ranges do not overlap, so an id alone tells
    // which screen an element belongs to.
    writePack(pack, {"A", "B"}, {screenFile("A", "page", "", elements.mid(0, kCount).join(QLatin1Char(','))),
                                 screenFile("B", "page", "", elements.mid(kCount).join(QLatin1Char(','))), tags});
    Hmi::DataThread thread;
    Hmi::Engine *engine = startedEngine(thread, pack);
    ASSERT_NE(engine, nullptr);
    const QString onA = QStringLiteral("net-1");
    const QString onB = QStringLiteral("net-2");
    QMetaObject::invokeMethod(engine, [&]() {
        engine->bootChannel(onA);
        engine->bootChannel(onB);
        EXPECT_TRUE(engine->gotoScreen(onB, QStringLiteral("B")));
    }, Qt::BlockingQueuedConnection);
    // One object serves both channels, which is the point of the test: what it remembers having
    // sent must be kept per channel.
    Hmi::ViewPatches patches;
    // The ids a channel's patch carries, and whether it was a delta.
    const auto patchOf = [&](const QString &channel, bool *delta) {
        const Hmi::ViewSnapshot snapshot = snapshotOf(engine, channel);
        // An empty message parses to an empty object and so reads as no ids and no delta.
        const QJsonObject patch = QJsonDocument::fromJson(patches.message(channel, snapshot, false).toUtf8()).object();
        *delta = patch.value(QStringLiteral("delta")).toBool();
        QStringList ids;
        for (const QJsonValue &element : patch.value(QStringLiteral("elements")).toArray())
            ids.append(element.toObject().value(QStringLiteral("id")).toString());
        return ids;
    };
    bool delta = true;
    // The first patch for each channel has nothing to build on, so it carries the whole screen.
    EXPECT_EQ(patchOf(onA, &delta).size(), kCount);
    EXPECT_FALSE(delta);
    EXPECT_EQ(patchOf(onB, &delta).size(), kCount);
    EXPECT_FALSE(delta);
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        QMetaObject::invokeMethod(engine, [&]() {
            // One batch changes a tag on each screen. At step 1 these are HMI_T1 and HMI_T21, so
            // net-1 must be sent e1 alone and net-2 e21 alone.
            engine->tagBus().publish({{QStringLiteral("HMI_T%1").arg(step), step},
                                      {QStringLiteral("HMI_T%1").arg(kCount + step), step}});
        }, Qt::BlockingQueuedConnection);
        EXPECT_EQ(patchOf(onA, &delta), QStringList{QStringLiteral("e%1").arg(step)});
        EXPECT_TRUE(delta);
        EXPECT_EQ(patchOf(onB, &delta), QStringList{QStringLiteral("e%1").arg(kCount + step)});
        EXPECT_TRUE(delta);
    }
    // A display that moves to the other screen gets that screen whole.
    QMetaObject::invokeMethod(engine, [&]() { EXPECT_TRUE(engine->gotoScreen(onA, QStringLiteral("B"))); },
                              Qt::BlockingQueuedConnection);
    // net-2 has long held screen B, but net-1 has not: what another display was sent must not turn
    // this into a delta.
    EXPECT_EQ(patchOf(onA, &delta).size(), kCount);
    EXPECT_FALSE(delta);
}

// A display that missed some of the engine's revisions, or sees one again, composes the same
// patch from the kept forms as from the views themselves.
TEST(ChannelViews, APatchAfterMissedRevisionsEqualsOneEncodedFromTheViews)
{
    LogSandbox box;
    constexpr int kCount = 60;
    QString tags;
    const QStringList elements = boundLabels(kCount, &tags);
    const QString pack = box.path(QStringLiteral("pack"));
    writePack(pack, {"A"}, {screenFile("A", "page", "", elements.join(QLatin1Char(','))), tags});
    Hmi::DataThread thread;
    Hmi::Engine *engine = startedEngine(thread, pack);
    ASSERT_NE(engine, nullptr);
    const QString channel = QStringLiteral("net-1");
    QMetaObject::invokeMethod(engine, [&]() { engine->bootChannel(channel); }, Qt::BlockingQueuedConnection);
    // Both builders are given the same views in the same order, so they stand at the same point
    // throughout. They differ only in their source, the kept texts or the views.
    Hmi::PatchBuilder fromForms;
    Hmi::PatchBuilder fromViews;
    // Per step: the tags changed (by index) and whether the displays are given the view.
    struct Step
    {
        QVector<int> changed;
        bool given;
    };
    // Tag 3 changes in a view that is not passed on, so the next patch has to cover 3 as well as 4
    // and 1. The step after that changes nothing and presents the same state again. Near the end 7
    // is passed on, changes once more unseen, and must come along with 8, 9 and 10.
    const Step steps[] = {{{}, true},          {{1, 2}, true},  {{3}, false}, {{4, 1}, true}, {{}, true},
                          {{5}, false},        {{6}, false},    {{7}, true},  {{7}, false},   {{8, 9, 10}, true}};
    // Counts up with every tag published, so each one is a real change and never a repeat of the
    // value held.
    int value = 0;
    for (const Step &step : steps) {
        QMetaObject::invokeMethod(engine, [&]() {
            QMap<QString, QVariant> batch;
            for (int i : step.changed)
                batch.insert(QStringLiteral("HMI_T%1").arg(i), ++value);
            if (!batch.isEmpty())
                engine->tagBus().publish(batch);
        }, Qt::BlockingQueuedConnection);
        // Taken even when the builders are not given it. This moves the engine's own record
        // forward and creates the gap they have to bridge.
        const Hmi::ViewSnapshot snapshot = snapshotOf(engine, channel);
        if (!step.given)
            continue;
        // A copy with the texts emptied forces the second builder to encode from the view maps.
        Hmi::ViewSnapshot views = snapshot;
        views.screenTexts = Hmi::ElementTexts();
        views.popupTexts = Hmi::ElementTexts();
        const QString composed = fromForms.message(channel, snapshot, false);
        // Compared inside ASSERT_TRUE so that a failure prints the first 300 characters and not
        // two whole patches.
        ASSERT_TRUE(composed == fromViews.message(channel, views, false)) << composed.left(300).toStdString();
    }
}

// A patch composed from the web forms the engine keeps beside its views equals one encoded
// from the views themselves at every step: the first view, changed and unchanged elements,
// a popup's elements added, changed and removed, on a screen large enough for the workers.
TEST(ChannelViews, APatchFromTheKeptFormsEqualsOneEncodedFromTheViews)
{
    LogSandbox box;
    constexpr int kCount = 2500;
    QString tags;
    QStringList elements = boundLabels(kCount, &tags);
    // This label is bound to no tag, so it stays the same throughout. Its accented letter and
    // quotes make sure that both paths escape text alike, and its action gives the check further
    // down something that must not reach the display.
    elements.append(QStringLiteral(R"({"id":"fixed","type":"Label","props":{"text":"\u00e9 \"fixed\""},)"
                                   R"("actions":[{"event":"click","cmd":"write","var":"HMI_T1","value":1}]})"));
    // `pv` shows the same tag as e0 on the page, so a single change has to appear in both layers.
    const QString popup = QStringLiteral(
        R"({"id":"pv","type":"ProgressBar","bindings":[{"prop":"value","var":"HMI_T0"}]},)"
        R"({"id":"pl","type":"Label","props":{"text":"popup"}})");
    const QString pack = box.path(QStringLiteral("pack"));
    writePack(pack, {"A", "P"}, {screenFile("A", "page", "", elements.join(QLatin1Char(','))), screenFile("P", "popup", "", popup),
                                 tags});
    Hmi::DataThread thread;
    Hmi::Engine *engine = startedEngine(thread, pack);
    ASSERT_NE(engine, nullptr);
    const QString channel = QStringLiteral("net-1");
    // Publishes value + index for the chosen tags as one batch. The steps that use it are invoked
    // on the engine's thread, so it makes no hop of its own.
    const auto publish = [&](int value, const std::function<bool(int)> &which) {
        QMap<QString, QVariant> batch;
        for (int i = 0; i < kCount; ++i) {
            if (which(i))
                batch.insert(QStringLiteral("HMI_T%1").arg(i), value + i);
        }
        engine->tagBus().publish(batch);
    };
    struct Step
    {
        const char *what;
        std::function<void()> change;
        // The ids of a delta, or none for a full list.
        QStringList delta;
    };
    QStringList thirds;
    for (int i = 0; i < kCount; i += 3)
        thirds.append(QStringLiteral("e%1").arg(i));
    // A popup opening or closing changes which elements exist, and a full list is expected both
    // times. In the last step every bound label changes but `fixed` does not, so a delta is still
    // expected. That step names no ids, because an empty list here otherwise stands for a full
    // patch.
    const Step steps[] = {
        {"first view", [&]() { engine->bootChannel(channel); publish(0, [](int) { return true; }); }, {}},
        {"every third element changes", [&]() { publish(10000, [](int i) { return i % 3 == 0; }); }, thirds},
        {"a popup opens", [&]() { EXPECT_TRUE(engine->openPopup(channel, QStringLiteral("P"))); }, {}},
        {"a value in both layers", [&]() { publish(20000, [](int i) { return i == 0; }); }, {"e0", "pv"}},
        {"the popup closes", [&]() { EXPECT_TRUE(engine->closePopup(channel)); }, {}},
        {"every element changes", [&]() { publish(30000, [](int) { return true; }); }, {}},
    };
    Hmi::PatchBuilder fromForms;
    Hmi::PatchBuilder fromViews;
    for (const Step &step : steps) {
        QMetaObject::invokeMethod(engine, step.change, Qt::BlockingQueuedConnection);
        const Hmi::ViewSnapshot snapshot = snapshotOf(engine, channel);
        // Without kept texts both builders would take the same path, and the comparison would
        // prove nothing.
        ASSERT_FALSE(snapshot.screenTexts.elements.isEmpty()) << step.what;
        Hmi::ViewSnapshot views = snapshot;
        views.screenTexts = Hmi::ElementTexts();
        views.popupTexts = Hmi::ElementTexts();
        const QString composed = fromForms.message(channel, snapshot, false);
        const QString encoded = fromViews.message(channel, views, false);
        ASSERT_TRUE(composed == encoded) << step.what;

        // Each element is its view without what stays on the panel, marked with its layer.
        const QJsonObject patch = QJsonDocument::fromJson(composed.toUtf8()).object();
        const QJsonArray shown = patch.value(QStringLiteral("elements")).toArray();
        // The last step is picked out by its name. Wrapping one side in std::string makes this
        // compare the characters; two plain char pointers would compare addresses.
        const bool delta = !step.delta.isEmpty() || step.what == std::string("every element changes");
        EXPECT_EQ(patch.value(QStringLiteral("delta")).toBool(), delta) << step.what;
        QStringList ids;
        for (const QJsonValue &element : shown)
            ids.append(element.toObject().value(QStringLiteral("id")).toString());
        if (!step.delta.isEmpty()) {
            EXPECT_EQ(ids, step.delta) << step.what;
        }
        // A delta holds only some of the elements, so it cannot be matched by position with the
        // full lists below.
        if (delta)
            continue;
        // The expected order is the page's elements followed by the popup's. That is why the
        // position alone decides the layer further down.
        QVariantList expected = snapshot.screen.value(QStringLiteral("elements")).toList();
        const int pageCount = expected.size();
        expected += snapshot.popup.value(QStringLiteral("elements")).toList();
        ASSERT_EQ(shown.size(), expected.size()) << step.what;
        for (int i = 0; i < shown.size(); ++i) {
            QVariantMap view = expected.at(i).toMap();
            view.remove(QStringLiteral("actions"));
            // For example, with 2501 page elements, index 2500 is the last on the page and index
            // 2501 the first of the popup.
            view.insert(QStringLiteral("layer"), i < pageCount ? QStringLiteral("page") : QStringLiteral("popup"));
            EXPECT_EQ(shown.at(i).toObject(), QJsonObject::fromVariantMap(view)) << step.what << " element " << i;
        }
    }
}

namespace {

// A display's elements as the page keeps them from the patches it is sent: a trend sent as a step has the samples
// (and times) it held less the first ones the step drops, followed by those the step brings.
class KeptElements
{
public:
    void take(const QString &message)
    {
        // No patch: nothing changed for the display.
        if (message.isEmpty())
            return;
        const QJsonObject patch = QJsonDocument::fromJson(message.toUtf8()).object();
        if (message.contains(QLatin1String("\"sampleStep\"")))
            ++steps;
        // A full patch replaces everything held. A delta is laid over it, and the elements it does
        // not name stay as they were.
        if (!patch.value(QStringLiteral("delta")).toBool())
            m_elements.clear();
        for (const QJsonValue &value : patch.value(QStringLiteral("elements")).toArray()) {
            QJsonObject element = value.toObject();
            // The layer is added for the display and is not part of the element text the tests
            // compare with.
            element.remove(QStringLiteral("layer"));
            const QString id = element.value(QStringLiteral("id")).toString();
            // A step makes sense only against the form already held, so that form is looked up
            // before the insert below overwrites it.
            if (element.contains(QStringLiteral("sampleStep")))
                element = stepped(m_elements.value(id), element);
            m_elements.insert(id, element);
        }
    }
    QJsonObject element(const QString &id) const { return m_elements.value(id); }
    // Counts the messages that carried a step, so tests can tell steps from whole windows.
    int steps = 0;

private:
    // Rebuilds a whole trend from the one held and a step. The other fields are taken from the new
    // element; only samples and times are joined. Samples held as [1, 2, 3] with a drop of 1 and
    // [4] added become [2, 3, 4].
    static QJsonObject stepped(const QJsonObject &held, QJsonObject element)
    {
        const QJsonObject step = element.take(QStringLiteral("sampleStep")).toObject();
        // Serves samples and times alike: both use the same drop count for a pen, which keeps each
        // sample paired with its time. The result has just the pens the step names.
        const auto follow = [&](const char *key) {
            QJsonObject joined;
            const QJsonObject added = step.value(QLatin1String(key)).toObject();
            for (auto pen = added.constBegin(); pen != added.constEnd(); ++pen) {
                QJsonArray all = held.value(QLatin1String(key)).toObject().value(pen.key()).toArray();
                // The drop count must not exceed what is held for the pen, since each round
                // removes one sample from the front.
                for (int drop = step.value(QStringLiteral("drop")).toObject().value(pen.key()).toInt(); drop > 0; --drop)
                    all.removeFirst();
                for (const QJsonValue &sample : pen.value().toArray())
                    all.append(sample);
                joined.insert(pen.key(), all);
            }
            return joined;
        };
        element.insert(QStringLiteral("samples"), follow("samples"));
        // A trend without times must end up without the key too, or it would differ from the
        // expected element.
        if (step.contains(QStringLiteral("sampleTimes")))
            element.insert(QStringLiteral("sampleTimes"), follow("sampleTimes"));
        return element;
    }

    QHash<QString, QJsonObject> m_elements;
};

// A history trend's window of pens, each sample with its time, that moves on as views follow one another.
class TrendWindow
{
public:
    // A fixed seed gives the same sequence of windows on every run, so a failure at a given view
    // can be repeated.
    explicit TrendWindow(quint32 seed) : m_random(seed) {}

    // The next view: the window moves by a few samples, or now and then jumps, gains or loses a pen, or loses its times.
    QVariantMap next()
    {
        // Of the twenty equally likely values, four cause something special: 0 adds a pen, 1
        // removes one, 2 switches the times on or off and 3 empties every pen. The other sixteen
        // just move the window on. Adding a pen that already exists replaces it with an empty one,
        // so that case is a jump as well.
        const int what = int(m_random.bounded(20));
        if (m_pens.isEmpty() || what == 0)
            m_pens.insert(QStringLiteral("P%1").arg(m_random.bounded(4)), {});
        else if (what == 1)
            m_pens.remove(m_pens.firstKey());
        else if (what == 2)
            m_timed = !m_timed;
        for (auto pen = m_pens.begin(); pen != m_pens.end(); ++pen) {
            if (what == 3)
                pen->clear();
            // Drops none to two samples and then adds one to three, so a window grows by about one
            // sample per view. It thus starts too small for steps and becomes large enough for
            // them.
            for (int drop = int(m_random.bounded(3)); drop > 0 && !pen->isEmpty(); --drop)
                pen->removeFirst();
            // Every pen gains at least one sample with a stamp never used before, so no window
            // equals the one before it while it has pens.
            for (int add = 1 + int(m_random.bounded(3)); add > 0; --add)
                pen->append({double(++m_time), double(m_random.bounded(100))});
        }
        return view();
    }
    // A window of `count` samples of each of two pens, moved on by one.
    QVariantMap hour(int count)
    {
        m_pens.clear();
        m_timed = true;
        // P1 takes the first `count` stamps and P2 the next, so the pens share no time. Dividing
        // by 7 gives mostly long fractions, such as 20.142857 for the first sample, which makes
        // the whole window bulky compared with a step.
        for (const QString &pen : {QStringLiteral("P1"), QStringLiteral("P2")})
            for (int i = 0; i < count; ++i) {
                ++m_time;
                m_pens[pen].append({1.7e12 + 1000.0 * m_time, 20.0 + (m_time % 97) / 7.0});
            }
        return view();
    }
    // Keeps the window's length by swapping the oldest sample for a new one. The pens must not be
    // empty, as removeFirst() needs an element; calling hour() first sees to that.
    QVariantMap movedByOne()
    {
        for (auto pen = m_pens.begin(); pen != m_pens.end(); ++pen) {
            pen->removeFirst();
            pen->append({1.7e12 + 1000.0 * ++m_time, 42.5});
        }
        return view();
    }

private:
    // Lays the pens out as an element's property map: one list of values and one list of stamps
    // per pen, in matching order. The stamps are included only while the window is timed, and
    // `historyMode` follows the same flag.
    QVariantMap view() const
    {
        QVariantMap samples;
        QVariantMap times;
        for (auto pen = m_pens.cbegin(); pen != m_pens.cend(); ++pen) {
            QVariantList values;
            QVariantList stamps;
            for (const QPair<double, double> &sample : pen.value()) {
                stamps.append(sample.first);
                values.append(sample.second);
            }
            samples.insert(pen.key(), values);
            times.insert(pen.key(), stamps);
        }
        QVariantMap trend{{QStringLiteral("id"), QStringLiteral("trend")}, {QStringLiteral("type"), QStringLiteral("Trend")},
                          {QStringLiteral("w"), 400}, {QStringLiteral("h"), 200},
                          {QStringLiteral("penTags"), QStringList(m_pens.keys())}, {QStringLiteral("samples"), samples},
                          {QStringLiteral("historyMode"), m_timed}};
        if (m_timed)
            trend.insert(QStringLiteral("sampleTimes"), times);
        return trend;
    }

    QRandomGenerator m_random;
    // Each sample is a pair of its time and its value, oldest first. Being a map, it lists the
    // pens by name whatever order they were added in.
    QMap<QString, QList<QPair<double, double>>> m_pens;
    bool m_timed = true;
    // The last stamp given out. It is shared by all pens and never reset, not even when a window
    // is emptied, so stamps only increase.
    qint64 m_time = 0;
};

// Only the view maps are filled in. With no kept texts in the snapshot, the builder has to encode
// the elements itself. The label gives a patch something to carry besides the trend.
Hmi::ViewSnapshot trendSnapshot(const QVariantMap &trend, int label)
{
    Hmi::ViewSnapshot snapshot;
    snapshot.screen = QVariantMap{
        {QStringLiteral("screenId"), QStringLiteral("main")},
        {QStringLiteral("elements"),
         QVariantList{trend, QVariantMap{{QStringLiteral("id"), QStringLiteral("label")}, {QStringLiteral("type"), QStringLiteral("Label")},
                                         {QStringLiteral("text"), QString::number(label)}}}}};
    return snapshot;
}

} // namespace

// Whether the window `now` continues the one held: the same pens (some), with times or without alike, each pen's samples
// (and times) those held less some first ones, followed by new ones, the kept ones (ten at least) most of the new window; and the
// held ones many enough that a step of them is smaller than the window.
bool continuesWindow(const QJsonObject &held, const QJsonObject &now)
{
    const auto pens = [](const QJsonObject &trend, const char *key) { return trend.value(QLatin1String(key)).toObject(); };
    // A different set of pens, or times on one side only, means that the new window cannot be told
    // as a continuation.
    if (pens(now, "samples").isEmpty() || pens(held, "samples").keys() != pens(now, "samples").keys()
        || held.contains(QStringLiteral("sampleTimes")) != now.contains(QStringLiteral("sampleTimes")))
        return false;
    for (const QString &pen : pens(now, "samples").keys()) {
        for (const char *key : {"samples", "sampleTimes"}) {
            const QJsonArray before = pens(held, key).value(pen).toArray();
            const QJsonArray after = pens(now, key).value(pen).toArray();
            // Without times there is nothing to compare under that key. Both sides agree on this,
            // as checked above.
            if (!now.contains(QLatin1String(key)))
                continue;
            if (before.size() < 20)
                return false;
            // What is kept of the held ones is most of the new window.
            bool found = false;
            // Tries each number of dropped samples until the rest of the held window matches the
            // start of the new one. With 30 held and 31 now, a drop of 2 keeps 28: at least 10,
            // more than half of 31, and equal if before[2 + i] matches after[i] for all 28. The
            // search ends at the first match, or when too few samples would be kept.
            for (int drop = 0; before.size() - drop >= 10 && 2 * (before.size() - drop) > after.size() && !found; ++drop) {
                found = before.size() - drop <= after.size();
                for (int i = drop; found && i < before.size(); ++i)
                    found = before.at(i) == after.at(i - drop);
            }
            if (!found)
                return false;
        }
    }
    return true;
}

// A trend's window that moves on is sent as a step from the form a display holds: a display sent every view, ones
// sent a view now and then, and one whose patches are bounded each keep the trend the view has, however its window
// moved, jumped, gained or lost pens or times, and none is sent the window whole where it continues the one the
// display holds. An hour's window moved by one sample is a step of that sample.
TEST(ChannelViews, ATrendIsSentAsTheStepFromTheFormTheDisplayHolds)
{
    for (const quint32 seed : {1u, 7u, 42u}) {
        SCOPED_TRACE(seed);
        TrendWindow window(seed);
        Hmi::PatchBuilder patches;
        // net-1 sees every view, net-2 every third, net-3 every second and net-4 every seventh, so
        // each holds a form of a different age. Only net-3 is given a budget, which can spread its
        // changes over several patches.
        struct Display
        {
            const char *channel;
            int every;
            int budget;
            KeptElements kept;
        } displays[] = {{"net-1", 1, 0, {}}, {"net-2", 3, 0, {}}, {"net-3", 2, 600, {}}, {"net-4", 7, 0, {}}};
        for (int n = 0; n < 300; ++n) {
            const QVariantMap trend = window.next();
            // Every fifth view shows its own number on the label and the others show 0: "5" at
            // view 5, then "0" again at 6. Some patches therefore carry the label beside the
            // trend.
            const Hmi::ViewSnapshot snapshot = trendSnapshot(trend, n % 5 == 0 ? n : 0);
            // Passed through the same text form and parser as the messages, so numbers and types
            // compare alike.
            const QJsonObject expected = QJsonDocument::fromJson(Hmi::elementText(trend).json).object();
            for (Display &display : displays) {
                if (n % display.every != 0)
                    continue;
                const QString message = patches.message(QLatin1String(display.channel), snapshot, false, display.budget);
                // Read before the message is taken in, because the check below needs the form the
                // display held when the message was composed.
                const QJsonObject held = display.kept.element(QStringLiteral("trend"));
                // True when the trend was sent whole to a display that already had one. This is
                // allowed only where the new window does not continue the held one. The held
                // trend's absence covers the first patch.
                if (!held.isEmpty() && !message.contains(QLatin1String("\"sampleStep\""))
                    && message.contains(QLatin1String("\"id\":\"trend\""))) {
                    EXPECT_FALSE(continuesWindow(held, expected)) << display.channel << " sent the window whole at view " << n;
                }
                display.kept.take(message);
                // A bounded patch marked held leaves the rest of what changed owed to the next ones.
                if (message.contains(QLatin1String("\"held\":true")))
                    continue;
                // Compared as text so that a failure prints both trends in readable form.
                ASSERT_EQ(QJsonDocument(display.kept.element(QStringLiteral("trend"))).toJson(QJsonDocument::Compact).toStdString(),
                          QJsonDocument(expected).toJson(QJsonDocument::Compact).toStdString())
                    << display.channel << " at view " << n;
            }
        }
        // A window of a few samples is sent whole, being no larger than its step; the others as steps.
        EXPECT_GT(displays[0].kept.steps, 100);
    }

    TrendWindow window(3);
    Hmi::PatchBuilder patches;
    KeptElements kept;
    const QVariantMap hour = window.hour(3600);
    const QString whole = patches.message(QStringLiteral("net-1"), trendSnapshot(hour, 0), false);
    kept.take(whole);
    // Two pens of 3600 samples, each with its time, make this message large. The limit of 600
    // characters on the next one can then be met only by a step.
    EXPECT_GT(whole.size(), 100000);
    // Each of the two pens loses its oldest sample and gains one new one, so the step has a drop
    // of 1 and one sample with its time per pen.
    const QVariantMap moved = window.movedByOne();
    const QString step = patches.message(QStringLiteral("net-1"), trendSnapshot(moved, 0), false);
    kept.take(step);
    EXPECT_LT(step.size(), 600) << step.left(600).toStdString();
    EXPECT_EQ(kept.element(QStringLiteral("trend")), QJsonDocument::fromJson(Hmi::elementText(moved).json).object());
}

// Displays that hold different earlier forms of a trend and ask in the same view are each sent the step from the
// form they hold, whichever asks first: one sent every view, one that missed a view, one that missed two.
TEST(ChannelViews, DisplaysHoldingDifferentFormsOfATrendAreEachSentTheStepFromTheirOwn)
{
    // Both orders are tried because the displays share one builder: serving the first must not
    // spoil what it needs for the others.
    for (const bool behindFirst : {false, true}) {
        SCOPED_TRACE(behindFirst ? "the display furthest behind asks first" : "the display sent every view asks first");
        TrendWindow window(5);
        Hmi::PatchBuilder patches;
        const QStringList channels = {QStringLiteral("net-1"), QStringLiteral("net-2"), QStringLiteral("net-3")};
        KeptElements kept[3];
        // One view of the window, asked for by each display given (a batch of the engine's: one view number); the
        // steps they are sent.
        quint64 views = 0;
        const auto ask = [&](const QVariantMap &trend, const QList<int> &displays) {
            Hmi::ViewSnapshot view = trendSnapshot(trend, 0);
            view.viewId = ++views;
            int steps = 0;
            for (int display : displays) {
                const QString message = patches.message(channels.at(display), view, false);
                kept[display].take(message);
                steps += message.contains(QLatin1String("\"sampleStep\"")) ? 1 : 0;
            }
            return steps;
        };
        // After these three calls net-1 holds the third window, net-2 the second and net-3 the
        // first. The fourth window is then one, two and three samples ahead of them, and 200
        // samples per pen leave plenty of overlap for a step in each case.
        ask(window.hour(200), {0, 1, 2});
        ask(window.movedByOne(), {0, 1});
        ask(window.movedByOne(), {0});
        const QVariantMap now = window.movedByOne();
        const QJsonObject expected = QJsonDocument::fromJson(Hmi::elementText(now).json).object();
        EXPECT_EQ(ask(now, behindFirst ? QList<int>{2, 1, 0} : QList<int>{0, 1, 2}), 3)
            << "a window sent whole";
        // The count of steps alone does not show that they were cut from the right form. Replaying
        // each step on what its display held does, as a wrong drop count would leave a different
        // window.
        for (int display = 0; display < 3; ++display)
            EXPECT_EQ(kept[display].element(QStringLiteral("trend")), expected) << display;
    }
}
