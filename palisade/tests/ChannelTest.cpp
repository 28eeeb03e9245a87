#include "PaliTestSupport.h"

#include <palisade/engine/Engine.h>
#include <palisade/shell/DataThread.h>

#include <QSignalSpy>

#include <functional>
#include <gtest/gtest.h>

namespace {

QString builtinRes()
{
    return QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res");
}

class Channels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString pack = box.path(QStringLiteral("pack"));
        writePack(pack, {"A", "B", "C", "P1", "P2", "T", "F", "High", "n1", "n2", "n3", "n4", "n5", "n6", "S"},
                  {screenFile("P1", "popup", "", ""), screenFile("P2", "popup", "", ""), screenFile("T", "template", "", ""),
                   screenFile("F", "faceplate", "", ""),
                   QStringLiteral("tags.json={\"tags\":[{\"id\":\"Speed\",\"type\":\"INT\"}]}"),
                   QStringLiteral("screens/High.json={\"screenId\":\"High\",\"minLevel\":3,\"elements\":[]}"),
                   screenFile("S", "page", "",
                              "{\"id\":\"sc\",\"type\":\"Scene\",\"props\":{\"varPrefix\":\" Line1. \","
                              "\"drivers\":[{\"node\":\"n\",\"var\":\" Speed \",\"map\":\"rotate\"}]}}")});
        Hmi::RuntimeConfig config;
        config.guestLevel = 2;
        QString error;
        ASSERT_TRUE(thread.start(config, pack, builtinRes(), &error)) << error.toStdString();
        engine = thread.engine();
    }

    void onEngine(const std::function<void()> &call)
    {
        QMetaObject::invokeMethod(engine, call, Qt::BlockingQueuedConnection);
    }

    bool call(const std::function<bool()> &operation)
    {
        bool result = false;
        onEngine([&]() { result = operation(); });
        return result;
    }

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
    EXPECT_FALSE(call([&]() { return engine->prevScreen(local); }));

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
    QSignalSpy popupSpy(engine, &Hmi::Engine::popupChanged);
    EXPECT_TRUE(call([&]() { return engine->gotoScreen(local, QStringLiteral("P1")); }));
    EXPECT_TRUE(call([&]() { return engine->openPopup(local, QStringLiteral("P2")); }));
    EXPECT_EQ(popups(), QStringList({"P1", "P2"}));
    EXPECT_TRUE(call([&]() { return engine->closePopup(local); }));
    EXPECT_TRUE(box.logged(QStringLiteral("popup local close -> P1")));
    EXPECT_TRUE(call([&]() { return engine->prevScreen(local); }));
    EXPECT_TRUE(box.logged(QStringLiteral("popup local close -> -")));
    EXPECT_EQ(current(), QStringLiteral("A"));
    EXPECT_TRUE(call([&]() { return engine->openPopup(local, QStringLiteral("P1")); }));
    EXPECT_TRUE(call([&]() { return engine->gotoScreen(local, QStringLiteral("A")); }));
    EXPECT_TRUE(popups().isEmpty());
    EXPECT_EQ(history(), QStringList({"A", "B"}));
    EXPECT_EQ(screens.count(), 0);
    ASSERT_GE(popupSpy.count(), 1);
    EXPECT_EQ(popupSpy.last().at(1).toString(), QString());

    // Templates, faceplates and unknown screens are not places to go; a level too low is refused.
    const int lines = box.logLines().size();
    for (const char *id : {"T", "F", "Nowhere"})
        EXPECT_FALSE(call([&]() { return engine->gotoScreen(local, QLatin1String(id)); })) << id;
    EXPECT_EQ(box.logLines().size(), lines);
    EXPECT_FALSE(call([&]() { return engine->gotoScreen(local, QStringLiteral("High")); }));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("gotoScreen High denied (minLevel)")));

    // Booting an open channel starts it afresh.
    EXPECT_TRUE(call([&]() { return engine->openPopup(local, QStringLiteral("P1")); }));
    onEngine([&]() { engine->bootChannel(local); });
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(popups().isEmpty());
}

TEST_F(Channels, FifthNestedNavigationIsRefused)
{
    onEngine([&]() { engine->bootChannel(local); });
    // Each new page navigates on from inside its own change, as an onOpen script would.
    QStringList reached;
    QObject::connect(
        engine, &Hmi::Engine::screenChanged, engine,
        [&](const QString &channel, const QString &screen) {
            reached.append(screen);
            if (screen.startsWith(QLatin1Char('n')) && screen != QLatin1String("n6"))
                engine->gotoScreen(channel, QStringLiteral("n%1").arg(screen.mid(1).toInt() + 1));
        },
        Qt::DirectConnection);
    EXPECT_TRUE(call([&]() { return engine->gotoScreen(local, QStringLiteral("n1")); }));
    EXPECT_EQ(reached, QStringList({"n1", "n2", "n3", "n4"}));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("script navigation nest limit")));
    EXPECT_EQ(current(), QStringLiteral("n4"));
}

TEST_F(Channels, SnapshotsTagsAndDiagnostics)
{
    QSet<QString> sceneTags;
    onEngine([&]() { sceneTags = engine->screenTags(QStringLiteral("S")); });
    EXPECT_EQ(sceneTags, QSet<QString>({"Line1.Speed"}));

    // A channel that is not open: no views, everything else filled.
    QSignalSpy ready(engine, &Hmi::Engine::viewSnapshotReady);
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
    onEngine([&]() { open = engine->buildViewSnapshot(local, 8); });
    EXPECT_EQ(open.screen.value(QStringLiteral("screenId")).toString(), QStringLiteral("S"));
    EXPECT_EQ(open.popup.value(QStringLiteral("screenId")).toString(), QStringLiteral("P1"));
    EXPECT_EQ(open.viewTags, QStringList({"Line1.Speed"}));

    QJsonObject report;
    onEngine([&]() { report = engine->diagnostics(); });
    const QJsonObject scan = report.value(QStringLiteral("scan")).toObject();
    EXPECT_TRUE(scan.value(QStringLiteral("connections")).isArray());
    EXPECT_TRUE(scan.value(QStringLiteral("connections")).toArray().isEmpty());
    const QJsonArray channels = scan.value(QStringLiteral("channels")).toArray();
    ASSERT_EQ(channels.size(), 1);
    EXPECT_EQ(channels.at(0).toObject().value(QStringLiteral("popups")).toArray(), QJsonArray({"P1"}));
    EXPECT_FALSE(report.value(QStringLiteral("services")).toObject().value(QStringLiteral("filePresent")).toBool());
}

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
