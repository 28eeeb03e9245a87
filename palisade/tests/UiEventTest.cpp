#include "PaliTestSupport.h"

#include <palisade/engine/Engine.h>
#include <palisade/engine/UiEventQueue.h>
#include <palisade/entry/DataThread.h>

#include <QSignalSpy>

#include <functional>
#include <gtest/gtest.h>

using Hmi::UiEvent;
using Hmi::UiEventQueue;

namespace {

UiEvent event(Hmi::UiEventType type, const QString &channel = QStringLiteral("local"), const QVariant &value = QVariant())
{
    UiEvent e;
    e.type = type;
    e.channel = channel;
    e.screenId = QStringLiteral("A");
    e.elementId = QStringLiteral("b1");
    e.value = value;
    return e;
}

} // namespace

TEST(UiEventQueueRules, DebounceWindow)
{
    UiEventQueue queue;
    bool debounced = true;
    EXPECT_TRUE(queue.push(event(Hmi::UiClick), 1000, &debounced));
    EXPECT_FALSE(debounced);
    EXPECT_TRUE(queue.push(event(Hmi::UiClick), 1030, &debounced));
    EXPECT_TRUE(debounced);
    EXPECT_EQ(queue.depth(QStringLiteral("local")), 1);
    EXPECT_TRUE(queue.push(event(Hmi::UiClick), 1060, &debounced));
    EXPECT_FALSE(debounced);
    // Another channel or element is its own memory; enter is never debounced.
    EXPECT_TRUE(queue.push(event(Hmi::UiClick, QStringLiteral("net-1")), 1061, &debounced));
    EXPECT_FALSE(debounced);
    EXPECT_TRUE(queue.push(event(Hmi::UiEnter), 1061, &debounced));
    EXPECT_TRUE(queue.push(event(Hmi::UiEnter), 1062, &debounced));
    EXPECT_FALSE(debounced);
    EXPECT_EQ(queue.depth(QStringLiteral("local")), 4);
}

TEST(UiEventQueueRules, FullChannelDropsOldInputFirst)
{
    UiEventQueue queue;
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(queue.push(event(Hmi::UiGoto), 100 + i));
    // A release is queued all the same and served first; a press finds nothing droppable.
    EXPECT_TRUE(queue.push(event(Hmi::UiMomentary, QStringLiteral("local"), false), 200));
    EXPECT_FALSE(queue.push(event(Hmi::UiMomentary, QStringLiteral("local"), true), 201));
    EXPECT_EQ(queue.dropped(), 1u);
    Hmi::QueuedUiEvent next;
    ASSERT_TRUE(queue.takeNext(QStringLiteral("local"), &next));
    EXPECT_EQ(next.event.type, Hmi::UiMomentary);
    EXPECT_EQ(next.queuedMs, 200);

    // With a click waiting, the press takes its place.
    UiEventQueue withClick;
    ASSERT_TRUE(withClick.push(event(Hmi::UiClick), 100));
    for (int i = 0; i < 31; ++i)
        ASSERT_TRUE(withClick.push(event(Hmi::UiGoto), 101 + i));
    EXPECT_TRUE(withClick.push(event(Hmi::UiMomentary, QStringLiteral("local"), true), 300));
    EXPECT_EQ(withClick.dropped(), 1u);
    EXPECT_EQ(withClick.depth(QStringLiteral("local")), 32);
    ASSERT_TRUE(withClick.takeNext(QStringLiteral("local"), &next));
    EXPECT_EQ(next.event.type, Hmi::UiGoto);

    // An event without a channel waits under "-".
    UiEventQueue unnamed;
    ASSERT_TRUE(unnamed.push(event(Hmi::UiGoto, QString()), 1));
    EXPECT_EQ(unnamed.keys(), QStringList{QStringLiteral("-")});
    ASSERT_TRUE(unnamed.takeNext(QStringLiteral("-"), &next));
    EXPECT_EQ(next.event.channel, QStringLiteral("-"));
    EXPECT_EQ(unnamed.totalDepth(), 0);
}

class UiEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pack = box.path(QStringLiteral("pack"));
        writePack(pack, {"A", "B"}, {QStringLiteral("runtime.json={\"display\":{\"network\":{\"writePolicy\":\"readonly\"}}}")});
        QString error;
        ASSERT_TRUE(thread.start(Hmi::RuntimeConfig(), pack, QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res"),
                                 &error))
            << error.toStdString();
        engine = thread.engine();
        QMetaObject::invokeMethod(
            engine,
            [this]() {
                engine->setUiEventHandler([this](const UiEvent &e, QVariant *, QString *) {
                    handled.append(e);
                    return true;
                });
            },
            Qt::BlockingQueuedConnection);
    }

    // Sends the event as the screens do and waits for its answer.
    QList<QVariant> send(const UiEvent &e)
    {
        QSignalSpy finished(engine, &Hmi::Engine::uiEventFinished);
        QMetaObject::invokeMethod(engine, "enqueueUiEvent", Qt::QueuedConnection, Q_ARG(Hmi::UiEvent, e));
        // The answer may come before a wait could start: look at the count.
        if (!waitFor([&]() { return finished.count() > 0; }))
            return {};
        return finished.takeFirst();
    }

    LogSandbox box;
    QString pack;
    Hmi::DataThread thread;
    Hmi::Engine *engine = nullptr;
    QList<UiEvent> handled;
};

TEST_F(UiEvents, ReadonlyChannelsAndAnswers)
{
    const QString web = QStringLiteral("net-1");
    // What a viewer may not do.
    for (Hmi::UiEventType type : {Hmi::UiLogout, Hmi::UiLogoutBoot, Hmi::UiAck, Hmi::UiSetTag, Hmi::UiRecipeLoad,
                                  Hmi::UiRecipeSave, Hmi::UiReport, Hmi::UiRetryWrite, Hmi::UiReload,
                                  Hmi::UiReloadFrom}) {
        const QList<QVariant> answer = send(event(type, web));
        ASSERT_EQ(answer.size(), 6) << type;
        EXPECT_FALSE(answer.at(3).toBool()) << type;
        EXPECT_EQ(answer.at(5).toString(), QStringLiteral("readonly")) << type;
    }
    EXPECT_TRUE(handled.isEmpty());
    // What it may: boot, navigation and the login side.
    QList<QVariant> answer = send(event(Hmi::UiBoot, web));
    EXPECT_TRUE(answer.at(3).toBool());
    UiEvent go = event(Hmi::UiGoto, web);
    go.screenId = QStringLiteral("B");
    EXPECT_TRUE(send(go).at(3).toBool());
    // Login and unlock are not refused as read-only; here they fail for want of users and a password.
    EXPECT_EQ(send(event(Hmi::UiLogin, web)).at(5).toString(), QStringLiteral("unknown user"));
    EXPECT_EQ(send(event(Hmi::UiUnlock, web)).at(5).toString(), QStringLiteral("invalid password"));

    // The local channel is never read-only; the reloads answer with their paths.
    answer = send(event(Hmi::UiReload));
    EXPECT_TRUE(answer.at(3).toBool());
    const QString packPath = QFileInfo(pack).absoluteFilePath();
    EXPECT_EQ(answer.at(4).toMap(), QVariantMap({{"packPath", packPath}}));
    UiEvent from = event(Hmi::UiReloadFrom);
    from.elementId = pack;
    answer = send(from);
    EXPECT_TRUE(answer.at(3).toBool());
    EXPECT_EQ(answer.at(4).toMap(), QVariantMap({{"packPath", packPath}, {"sharedPack", pack}}));
    EXPECT_EQ(answer.at(2).value<Hmi::UiEventType>(), Hmi::UiReloadFrom);
}

TEST_F(UiEvents, QueuedKindsAndTheThreadGuard)
{
    UiEvent go = event(Hmi::UiGoto, QString());
    go.screenId = QStringLiteral("B");
    send(event(Hmi::UiBoot, QString()));
    EXPECT_TRUE(send(go).at(3).toBool());
    EXPECT_TRUE(box.logged(QStringLiteral("ui goto ch=- screen=B element=b1 value=")));

    // A click is the engine's own: on a screen the channel does not show it does nothing.
    UiEvent click = event(Hmi::UiClick, QStringLiteral("local"));
    click.confirmed = true;
    EXPECT_FALSE(send(click).at(3).toBool());
    EXPECT_TRUE(box.logged(QStringLiteral("ui click ch=local screen=A element=b1")));
    EXPECT_TRUE(handled.isEmpty());

    // Not on the engine's thread: refused, logged, and never answered.
    QSignalSpy finished(engine, &Hmi::Engine::uiEventFinished);
    engine->enqueueUiEvent(go);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("error"),
                             QStringLiteral("cross-thread engine call rejected: Engine::enqueueUiEvent")));
    EXPECT_EQ(send(event(Hmi::UiBoot)).size(), 6);
    EXPECT_EQ(finished.count(), 1);
}
