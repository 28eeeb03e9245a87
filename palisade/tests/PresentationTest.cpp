/*
 * Drives the element model, the bridge between screen and engine, and the scene item without a
 * real engine or a window. In the Bridge fixture a test plays both sides: it calls what an
 * operator would trigger, reads the emitted events and snapshot requests from spies, and hands
 * answers back through onViewSnapshot. Those answers carry a request id that has to grow, since an
 * older one is ignored. Each fixture test calls make first, which builds the bridge and shows the
 * screen "Main". Most waits go through waitFor, as timers and the raster thread deliver their
 * results through the event loop.
 */
#include "PaliTestSupport.h"

#include <palisade/presentation/ElementModel.h>
#include <palisade/presentation/HmiSceneItem.h>
#include <palisade/presentation/SceneRasterThread.h>
#include <palisade/presentation/ScreenBridge.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalSpy>

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

using Hmi::ElementModel;
using Hmi::ScreenBridge;
using Hmi::UiEvent;
using Hmi::ViewSnapshot;

namespace {

QVariantMap element(const QString &id, const QVariant &value = 0, const QString &type = QStringLiteral("Label"))
{
    return QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("type"), type}, {QStringLiteral("value"), value}};
}

// Rows e0 to e5, equal on each call except for the rows listed, so two calls with different
// arguments differ in exactly those values.
QVariantList six(int changedValue = 0, QList<int> changedRows = {})
{
    QVariantList list;
    for (int i = 0; i < 6; ++i)
        list.append(element(QStringLiteral("e%1").arg(i), changedRows.contains(i) ? changedValue : 0));
    return list;
}

ViewSnapshot snapshot(quint64 requestId, const QString &screenId, const QVariantList &elements = {},
                      const QVariantMap &popup = {}, const QJsonObject &session = {})
{
    ViewSnapshot s;
    s.requestId = requestId;
    s.channel = QStringLiteral("local");
    s.packOk = true;
    s.screen = QVariantMap{{QStringLiteral("screenId"), screenId},
                           {QStringLiteral("width"), 800},
                           {QStringLiteral("height"), 480},
                           {QStringLiteral("elements"), elements}};
    s.popup = popup;
    s.sessionInfo = session;
    // The tag "Seen" is the one this view depends on; the tag refresh test relies on it, with
    // "Other" as the tag that is not viewed.
    s.viewTags = QSet<QString>{QStringLiteral("Seen")};
    return s;
}

// The bridge against a stand-in engine object: every event, query and
// snapshot request it emits is kept, and snapshots are handed in by the test.
class Bridge : public ::testing::Test
{
protected:
    void make(const Hmi::RuntimeConfig &config = Hmi::RuntimeConfig())
    {
        bridge = std::make_unique<ScreenBridge>(&engine, config, false, QString(), false);
        events = std::make_unique<QSignalSpy>(bridge.get(), &ScreenBridge::uiEventRequested);
        requests = std::make_unique<QSignalSpy>(bridge.get(), &ScreenBridge::viewSnapshotRequested);
        // The spies are attached before this first snapshot, so they also catch what it causes.
        // Its id 0 leaves 1 and up to the tests, and "Main" takes slot 0.
        bridge->onViewSnapshot(snapshot(0, QStringLiteral("Main"), six()));
    }
    // Emptying the spy means each call returns only what was emitted since the previous one.
    QList<UiEvent> takeEvents()
    {
        QList<UiEvent> list;
        for (const QList<QVariant> &args : *events)
            list.append(args.at(0).value<UiEvent>());
        events->clear();
        return list;
    }
    // The request id is the signal's second argument; the first is the channel. 0 stands for no
    // request so far.
    quint64 lastRequest() const { return requests->isEmpty() ? 0 : requests->last().at(1).toULongLong(); }

    // Members are destroyed in reverse order: the spies go first, then the bridge, and the engine
    // object outlives the bridge that was given its address. Keep this order.
    QObject engine;
    std::unique_ptr<ScreenBridge> bridge;
    std::unique_ptr<QSignalSpy> events;
    std::unique_ptr<QSignalSpy> requests;
};

} // namespace

TEST(ElementModel, UpdatesInPlaceInRunsAndResetsOnAnotherSet)
{
    ElementModel model;
    model.resetElements(six());
    QSignalSpy changed(&model, &ElementModel::dataChanged);
    QSignalSpy reset(&model, &ElementModel::modelReset);
    // A list equal to the current one must cause no signal at all, or each snapshot would make the
    // view redraw.
    model.updateElements(six());
    EXPECT_EQ(changed.count() + reset.count(), 0);

    model.updateElements(six(7, {2, 3, 5}));
    // Neighbouring changed rows share one signal: 2 and 3 form a run, 5 stands alone, so three
    // changed rows give two signals.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 2);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 3);
    EXPECT_EQ(changed.at(1).at(0).toModelIndex().row(), 5);
    EXPECT_EQ(changed.at(1).at(1).toModelIndex().row(), 5);
    EXPECT_EQ(model.elementAt(3).value(QStringLiteral("value")).toInt(), 7);
    EXPECT_EQ(reset.count(), 0);

    QVariantList swapped = six();
    swapped.swapItemsAt(0, 1);
    QVariantList longer = six();
    longer.append(element(QStringLiteral("e6")));
    // Updating in place needs the same ids in the same order. Two swapped rows or one more row
    // make it another set, which costs a single reset.
    for (const QVariantList &list : {swapped, longer}) {
        reset.clear();
        model.updateElements(list);
        EXPECT_EQ(reset.count(), 1);
    }

    // The id "a" occurs twice and the last element has none. The later duplicate wins, so looking
    // up "a" gives row 2 with value 2.
    model.resetElements({element(QStringLiteral("a"), 1), element(QStringLiteral("b")), element(QStringLiteral("a"), 2),
                         QVariantMap{{QStringLiteral("type"), QStringLiteral("Label")}}});
    EXPECT_EQ(model.indexOf(QStringLiteral("a")), 2);
    EXPECT_EQ(model.indexOf(QStringLiteral("nope")), -1);
    EXPECT_EQ(model.elementById(QStringLiteral("a")).value(QStringLiteral("value")).toInt(), 2);
    EXPECT_TRUE(model.elementById(QStringLiteral("nope")).isEmpty());
    EXPECT_TRUE(model.elementAt(9).isEmpty());
    // Role 264, named "payload", carries the whole element map and 257 the id. Unknown roles, and
    // a role for which this element has nothing, give an invalid value.
    EXPECT_EQ(model.data(model.index(1), 264).toMap(), element(QStringLiteral("b")));
    EXPECT_EQ(model.data(model.index(1), 257).toString(), QStringLiteral("b"));
    EXPECT_FALSE(model.data(model.index(1), 300).isValid());
    EXPECT_FALSE(model.data(model.index(1), 259).isValid());
    EXPECT_EQ(model.roleNames().value(264), QByteArray("payload"));
    // The list is flat, so a row has no rows below it.
    EXPECT_EQ(model.rowCount(model.index(0)), 0);
}

TEST_F(Bridge, FourScreenSlotsReuseTheOldest)
{
    make();
    quint64 id = 1;
    for (const char *screen : {"B", "C", "D"})
        bridge->onViewSnapshot(snapshot(id++, QLatin1String(screen), six()));
    // Main, B, C and D now fill slots 0 to 3.
    EXPECT_EQ(bridge->activeScreenSlot(), 3);
    // Attached before the slot is left and entered again, so that a reset anywhere in between
    // would be counted.
    QSignalSpy resetOfB(bridge->screenSlotModel(1), &ElementModel::modelReset);
    bridge->onViewSnapshot(snapshot(id++, QStringLiteral("E"), six()));
    // With the four slots taken, E replaces Main, the screen that was shown longest ago.
    EXPECT_EQ(bridge->activeScreenSlot(), 0);
    EXPECT_EQ(bridge->slotScreenId(0), QStringLiteral("E"));
    QSignalSpy slotChanged(bridge.get(), &ScreenBridge::activeScreenSlotChanged);
    bridge->onViewSnapshot(snapshot(id++, QStringLiteral("B"), six(3, {1})));
    EXPECT_EQ(bridge->activeScreenSlot(), 1);
    EXPECT_EQ(slotChanged.count(), 1);
    // B still sits in slot 1, so going back to it updates the one changed row there and its view
    // is not built anew.
    EXPECT_EQ(resetOfB.count(), 0);
    EXPECT_EQ(bridge->elementModel()->elementAt(1).value(QStringLiteral("value")).toInt(), 3);
    // A slot number out of range falls back to the model of the active slot.
    EXPECT_EQ(bridge->screenSlotModel(7), bridge->elementModel());

    // An older answer changes no screen, popup or session state.
    QSignalSpy screenSpy(bridge.get(), &ScreenBridge::screenChanged);
    // The last snapshot had id 5, so id 2 is late, and its popup and login demand must be dropped
    // along with its screen.
    bridge->onViewSnapshot(snapshot(2, QStringLiteral("C"), six(), QVariantMap{{QStringLiteral("screenId"), QStringLiteral("P")}},
                                    QJsonObject{{QStringLiteral("requireLogin"), true}}));
    EXPECT_EQ(bridge->screenId(), QStringLiteral("B"));
    EXPECT_FALSE(bridge->hasPopup());
    EXPECT_FALSE(bridge->needLogin());
    EXPECT_EQ(screenSpy.count(), 0);
}

TEST_F(Bridge, TagChangesAreCoalescedAndOnlyViewedTagsRefresh)
{
    make();
    bridge->onTagsChanged({QStringLiteral("Other")});
    // The tag check runs later from the event loop. Counting requests before it is done would find
    // 0 no matter what the check decides.
    ASSERT_TRUE(waitFor([&]() { return !bridge->tagCheckPending(); }));
    EXPECT_EQ(requests->count(), 0);

    bridge->onTagsChanged({QStringLiteral("Seen")});
    bridge->onTagsChanged({QStringLiteral("Seen")});
    ASSERT_TRUE(waitFor([&]() { return requests->count() == 1; }));
    ASSERT_TRUE(waitFor([&]() { return !bridge->tagCheckPending(); }));
    // Both calls came before the check ran and so share it; the second wait makes sure that no
    // further request follows.
    EXPECT_EQ(requests->count(), 1);
    EXPECT_EQ(requests->last().at(0).toString(), QStringLiteral("local"));

    // Triggers while it is out: one follow-up after the answer.
    for (int i = 0; i < 3; ++i)
        bridge->gotoScreenId(QStringLiteral("B")), bridge->onWriteFailed(QStringLiteral("T"), QString());
    EXPECT_EQ(requests->count(), 1);
    // The answer has to carry the id of the open request to settle it. The six triggers above then
    // lead to one further request, and answering that one leads to none.
    bridge->onViewSnapshot(snapshot(lastRequest(), QStringLiteral("Main"), six()));
    EXPECT_EQ(requests->count(), 2);
    bridge->onViewSnapshot(snapshot(lastRequest(), QStringLiteral("Main"), six()));
    EXPECT_EQ(requests->count(), 2);
}

TEST_F(Bridge, ClicksOpenPadsConfirmOrSendEvents)
{
    make();
    QVariantMap text = element(QStringLiteral("txt"), QStringLiteral("ab"), QStringLiteral("StringInput"));
    QVariantMap text0 = element(QStringLiteral("txt0"), QString(), QStringLiteral("StringInput"));
    // A maxLength of 0 is not the same as none: the pad gets 256 for it, and 64 where the property
    // is missing.
    text0.insert(QStringLiteral("maxLength"), 0);
    QVariantMap sure = element(QStringLiteral("sure"), 0, QStringLiteral("Button"));
    sure.insert(QStringLiteral("confirm"), true);
    QVariantMap armed = element(QStringLiteral("scan"), QString(), QStringLiteral("StringInput"));
    // The mode is recognised despite the blanks and the capital letters, and the text "true" on
    // the table counts as true.
    armed.insert(QStringLiteral("captureMode"), QStringLiteral(" ARMED "));
    QVariantMap table = element(QStringLiteral("tab"), QString(), QStringLiteral("Table"));
    table.insert(QStringLiteral("scanReceive"), QStringLiteral("true"));
    bridge->onViewSnapshot(snapshot(1, QStringLiteral("B"),
                                    {element(QStringLiteral("num"), QVariant(), QStringLiteral("Numeric")), text, text0,
                                     sure, armed, table, element(QStringLiteral("btn"), 0, QStringLiteral("Button"))}));
    QSignalSpy numpad(bridge.get(), &ScreenBridge::openNumpad);
    QSignalSpy textPad(bridge.get(), &ScreenBridge::openTextPad);
    bridge->click(QStringLiteral("num"));
    ASSERT_EQ(numpad.count(), 1);
    // The element brings no value and no limits, so the pad opens with the defaults 0, 0, 100 and
    // 1. mid(1, 4) leaves out the first argument.
    EXPECT_EQ(numpad.at(0).mid(1, 4), (QList<QVariant>{0.0, 0.0, 100.0, 1}));
    bridge->click(QStringLiteral("txt"));
    bridge->click(QStringLiteral("txt0"));
    ASSERT_EQ(textPad.count(), 2);
    EXPECT_EQ(textPad.at(0).at(1).toString(), QStringLiteral("ab"));
    EXPECT_EQ(textPad.at(0).at(2).toInt(), 64);
    EXPECT_EQ(textPad.at(1).at(2).toInt(), 256);

    bridge->click(QStringLiteral("scan"));
    EXPECT_EQ(bridge->captureKind(), QStringLiteral("field"));
    // Only one element captures at a time: the table takes over from the input field, and a second
    // click on the table ends the capture.
    bridge->click(QStringLiteral("tab"));
    EXPECT_EQ(bridge->captureElementId(), QStringLiteral("tab"));
    EXPECT_EQ(bridge->captureKind(), QStringLiteral("table"));
    bridge->click(QStringLiteral("tab"));
    EXPECT_TRUE(bridge->captureElementId().isEmpty());
    // Opening pads and switching the capture stays within the bridge; the engine hears nothing of
    // it.
    EXPECT_TRUE(takeEvents().isEmpty());

    bridge->click(QStringLiteral("sure"));
    EXPECT_EQ(bridge->pendingConfirmId(), QStringLiteral("sure"));
    // The click is held back until the operator answers, so nothing may have been sent yet.
    EXPECT_TRUE(takeEvents().isEmpty());
    // A no writes nothing: only the decline goes to the engine, which logs it.
    bridge->confirmNo();
    const QList<UiEvent> declined = takeEvents();
    ASSERT_EQ(declined.size(), 1);
    EXPECT_EQ(declined.at(0).type, Hmi::UiDeclined);
    EXPECT_EQ(declined.at(0).elementId, QStringLiteral("sure"));
    EXPECT_EQ(declined.at(0).value, QVariant(QStringLiteral("click")));
    bridge->click(QStringLiteral("sure"));
    bridge->confirmYes();
    QList<UiEvent> sent = takeEvents();
    // Just one event goes out, the click itself, marked as confirmed and carrying the screen and
    // channel it came from.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).type, Hmi::UiClick);
    EXPECT_TRUE(sent.at(0).confirmed);
    EXPECT_EQ(sent.at(0).screenId, QStringLiteral("B"));
    EXPECT_EQ(sent.at(0).channel, QStringLiteral("local"));
    EXPECT_TRUE(bridge->pendingConfirmId().isEmpty());

    // With a popup open, only its own elements can be operated.
    bridge->onViewSnapshot(snapshot(2, QStringLiteral("B"), {element(QStringLiteral("btn"), 0, QStringLiteral("Button"))},
                                    QVariantMap{{QStringLiteral("screenId"), QStringLiteral("P")},
                                                {QStringLiteral("elements"), QVariantList{element(QStringLiteral("ok"), 0, QStringLiteral("Button"))}}}));
    // btn lies on screen B beneath the popup, so its click is dropped. The click on ok goes out
    // under the popup's screen id P.
    bridge->click(QStringLiteral("btn"));
    bridge->click(QStringLiteral("ok"));
    sent = takeEvents();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).elementId, QStringLiteral("ok"));
    EXPECT_EQ(sent.at(0).screenId, QStringLiteral("P"));
}

TEST_F(Bridge, PopupSizeDefaultsToTheScreen)
{
    make();
    struct Case
    {
        int screenW, screenH, popupW, popupH;
    };
    quint64 id = 1;
    // The popup names no size of its own. It gets 480 by 320 on the larger screen, and on the one
    // of 400 by 300 it is held to the screen's size.
    for (const Case &c : {Case{800, 480, 480, 320}, Case{400, 300, 400, 300}}) {
        ViewSnapshot s = snapshot(id++, QStringLiteral("S%1").arg(c.screenW));
        s.screen.insert(QStringLiteral("width"), c.screenW);
        s.screen.insert(QStringLiteral("height"), c.screenH);
        s.popup = QVariantMap{{QStringLiteral("screenId"), QStringLiteral("P%1").arg(c.screenW)}};
        bridge->onViewSnapshot(s);
        EXPECT_EQ(bridge->popupWidth(), c.popupW);
        EXPECT_EQ(bridge->popupHeight(), c.popupH);
    }
}

TEST_F(Bridge, AboutNeedsPAndF6WithinTheGesture)
{
    make();
    qint64 now = 1000000;
    // The bridge reads the time from now, taken by reference, so the test moves time by adding to
    // it and needs no real waiting.
    bridge->setClock([&now]() { return now; });
    auto key = [](QEvent::Type type, int code) {
        QKeyEvent event(type, code, Qt::NoModifier);
        // The key goes to the application object and not to an item with focus, so the bridge has
        // to pick it up there.
        QCoreApplication::sendEvent(qApp, &event);
    };
    struct Case
    {
        qint64 gapMs;
        bool holdP;
        bool opens;
    };
    // F6 counts 1200 ms after P but no longer at 1300 ms, unless P is still held down; then the
    // gap does not matter.
    for (const Case &c : {Case{1200, false, true}, Case{1300, false, false}, Case{1300, true, true}}) {
        bridge->dismissAbout();
        // 100 seconds between the cases keep the P of one case from counting in the next.
        now += 100000;
        key(QEvent::KeyPress, Qt::Key_P);
        if (!c.holdP)
            key(QEvent::KeyRelease, Qt::Key_P);
        now += c.gapMs;
        key(QEvent::KeyPress, Qt::Key_F6);
        key(QEvent::KeyRelease, Qt::Key_F6);
        key(QEvent::KeyRelease, Qt::Key_P);
        EXPECT_EQ(bridge->aboutVisible(), c.opens) << c.gapMs << " " << c.holdP;
    }
}

TEST_F(Bridge, ToastsOfflineStateAndTheLoginConfigurationNotice)
{
    make();
    const QJsonObject broken{{QStringLiteral("loginConfigError"), QStringLiteral("no credentials")}};
    bridge->onViewSnapshot(snapshot(1, QStringLiteral("Main"), six(), {}, broken));
    EXPECT_EQ(bridge->toastText(), QStringLiteral("Login required, but no user has a PIN or password."));
    bridge->dismissToast();
    bridge->onWriteFailed(QStringLiteral("T"), QStringLiteral("range"));
    bridge->onViewSnapshot(snapshot(2, QStringLiteral("Main"), six(), {}, broken));
    // The login notice is shown once. The second snapshot reports the same error, and if it raised
    // the notice again, it would cover the failed write.
    EXPECT_EQ(bridge->toastText(), QStringLiteral("Write failed: range"));

    bridge->onWriteFailed(QStringLiteral("T"), QStringLiteral("connection offline"));
    EXPECT_TRUE(bridge->offline());
    ASSERT_TRUE(waitFor([&]() { return bridge->toastText().isEmpty(); }, 10000));
    // The toast goes away by itself, but the offline state is kept apart from it and stays until a
    // write succeeds.
    EXPECT_TRUE(bridge->offline());
    bridge->onUiEventFinished(QStringLiteral("net"), 1, Hmi::UiRetryWrite, true, QVariant(), QString());
    // The retry succeeded on the channel "net" while the bridge shows "local", so it says nothing
    // about this connection.
    EXPECT_TRUE(bridge->offline());
    bridge->onUiEventFinished(QStringLiteral("local"), 1, Hmi::UiRetryWrite, true, QVariant(), QString());
    EXPECT_FALSE(bridge->offline());

    bridge->onUiEventFinished(QStringLiteral("local"), 2, Hmi::UiReloadFrom, false, QVariant(), QString());
    // A failed reload becomes a lasting error with a text of its own, not just a toast.
    EXPECT_TRUE(bridge->hasError());
    EXPECT_EQ(bridge->errorText(), QStringLiteral("无法加载画面包"));
}

// The idle logout counts from the operator's last action: snapshots that keep
// arriving on a live screen do not restart it, a touch does.
TEST_F(Bridge, InactivityLogsOutWhileSnapshotsKeepComing)
{
    make();
    const QJsonObject session{{QStringLiteral("loggedIn"), true}, {QStringLiteral("userName"), QStringLiteral("op")},
                              {QStringLiteral("inactivityTimeoutSec"), 1}};
    quint64 id = 1;
    bridge->onViewSnapshot(snapshot(id, QStringLiteral("Main"), six(), {}, session));
    // A live view: every snapshot changes one row.
    const auto next = [&]() {
        ++id;
        // id % 2 switches row e0 between 0 and 1, so each snapshot differs from the one before and
        // is not passed over as equal.
        return snapshot(id, QStringLiteral("Main"), six(int(id % 2), {0}), {}, session);
    };
    // takeEvents empties the spy, so each count covers only new events and the caller has to add
    // them up.
    const auto logouts = [&]() {
        int n = 0;
        for (const UiEvent &e : takeEvents())
            n += e.type == Hmi::UiLogout ? 1 : 0;
        return n;
    };
    // Touched halfway: still logged in after the first second.
    QElapsedTimer clock;
    clock.start();
    bool touched = false;
    int seen = 0;
    // The timeout is 1 second. A touch at about 600 ms moves the logout to about 1600 ms, so a
    // loop that ends soon after 1300 ms has passed the first deadline but not the second. Changing
    // one of these times means checking the others.
    while (clock.elapsed() < 1300) {
        QTest::qWait(100);
        bridge->onViewSnapshot(next());
        if (!touched && clock.elapsed() >= 600) {
            bridge->touch();
            touched = true;
        }
        seen += logouts();
    }
    EXPECT_EQ(seen, 0);
    // Then nothing but snapshots: the logout comes.
    ASSERT_TRUE(waitFor([&]() {
        // The condition does work of its own: each look delivers another snapshot and waits 100
        // ms, so the view stays live up to the logout.
        bridge->onViewSnapshot(next());
        QTest::qWait(100);
        return (seen += logouts()) > 0;
    }, 5000));
    // The logout comes once, although the snapshots still report the user as logged in.
    EXPECT_EQ(seen, 1);
}

TEST_F(Bridge, HeldMomentaryButtonsBeatAndAreReleasedOnAScreenChange)
{
    make();
    bridge->momentary(QStringLiteral("e1"), true);
    bridge->momentary(QStringLiteral("e2"), true);
    // Counts without emptying the spy, because the loop further down has to look at the same
    // events again.
    auto jogs = [this]() {
        int n = 0;
        for (const QList<QVariant> &args : *events)
            n += args.at(0).value<UiEvent>().type == Hmi::UiJog ? 1 : 0;
        return n;
    };
    // The beat repeats while a button is held, so two of them show more than a single signal at
    // the press.
    ASSERT_TRUE(waitFor([&]() { return jogs() >= 2; }));
    for (const QList<QVariant> &args : *events) {
        const UiEvent e = args.at(0).value<UiEvent>();
        if (e.type == Hmi::UiJog) {
            // A beat names no element: it stands for the held buttons as a group.
            EXPECT_TRUE(e.elementId.isEmpty());
        }
    }
    // From here on the spy holds only what the screen change causes. The test never releases a
    // button itself, so the releases found below come from the bridge.
    events->clear();
    bridge->onViewSnapshot(snapshot(1, QStringLiteral("Other"), six()));
    const QList<UiEvent> sent = takeEvents();
    QStringList released;
    for (const UiEvent &e : sent) {
        if (e.type == Hmi::UiMomentary && !e.value.toBool())
            released.append(e.elementId);
    }
    // Sorted, because the order in which the buttons are released is left open.
    released.sort();
    EXPECT_EQ(released, (QStringList{"e1", "e2"}));
    EXPECT_TRUE(bridge->heldMomentary().isEmpty());
}

TEST(BridgeUrls, FileUrlKeepsResourcesAndDataAndMakesFileUrls)
{
    ScreenBridge bridge(nullptr, Hmi::RuntimeConfig(), false, QString(), false);
    const QList<QPair<QString, QString>> cases = {
        {QString(), QString()},
        {QStringLiteral(":/x"), QStringLiteral("qrc:/x")},
        {QStringLiteral("qrc:/y.png"), QStringLiteral("qrc:/y.png")},
        {QStringLiteral("data:image/png;base64,AA=="), QStringLiteral("data:image/png;base64,AA==")},
        {QStringLiteral("http://h/a.png"), QStringLiteral("http://h/a.png")},
        {QStringLiteral("/tmp/a b.png"), QStringLiteral("file:///tmp/a b.png")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bridge.fileUrl(c.first), c.second) << c.first.toStdString();
    // With no engine to ask and no failed write to repeat, both calls report false.
    EXPECT_FALSE(bridge.login(QStringLiteral("u"), QStringLiteral("1")));
    EXPECT_FALSE(bridge.retryWrite());
}

namespace {

// The red bar covers the whole drawing, so any single pixel shows whether it was rendered.
const char *const kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="10"><rect id="bar" x="0" y="0" width="100" height="10" fill="#f00"/></svg>)";

// The driver with the map "spin" turns the still drawing into a timed scene; a different value
// makes the map differ and so asks for a new render.
QVariantMap sceneMap(double value, bool withDriver = true)
{
    QVariantMap m{{QStringLiteral("id"), QStringLiteral("sc")}, {QStringLiteral("type"), QStringLiteral("Scene")},
                  {QStringLiteral("svgText"), QLatin1String(kSvg)}};
    if (withDriver)
        m.insert(QStringLiteral("drivers"), QVariantList{QVariantMap{{QStringLiteral("node"), QStringLiteral("bar")},
                                                                     {QStringLiteral("map"), QStringLiteral("spin")},
                                                                     {QStringLiteral("value"), value}}});
    return m;
}

} // namespace

TEST(SceneItem, RendersOffTheGuiThreadOnlyWhatChanged)
{
    auto item = std::make_unique<Hmi::HmiSceneItem>();
    item->setSize(QSizeF(3000, 10));
    QSignalSpy changed(item.get(), &Hmi::HmiSceneItem::sceneChanged);
    item->setScene(sceneMap(0, false));
    item->setScene(sceneMap(0, false));
    // The second, equal map is recognised and causes neither a signal nor a render.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(item->renderCount(), 1);
    EXPECT_FALSE(item->animating());
    // The image is drawn on the raster thread and handed over through the event loop, so it is
    // still missing right after setScene.
    ASSERT_TRUE(waitFor([&]() { return !item->image().isNull(); }));
    // The item is 3000 wide, but the image stops at 2048.
    EXPECT_EQ(item->image().size(), QSize(2048, 10));
    EXPECT_EQ(item->image().pixelColor(10, 5), QColor(Qt::red));
    // The drawing is painted scaled into the item's 3000 pixels.
    QImage canvas(3000, 10, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    item->paint(&painter);
    painter.end();
    // Column 2990 lies beyond the 2048 columns of the image, so it is red only if paint stretches
    // the image over the item. Painting uses the finished image and starts no render.
    EXPECT_EQ(canvas.pixelColor(2990, 5), QColor(Qt::red));
    EXPECT_EQ(item->renderCount(), 1);

    // Changes while a render is out give exactly one more after it.
    item->setScene(sceneMap(10));
    EXPECT_TRUE(item->animating());
    const int before = item->renderCount();
    // No events run between these calls, so the render for 10 cannot be handed back yet. 20 and 30
    // wait for it and share the one render that follows.
    item->setScene(sceneMap(20));
    item->setScene(sceneMap(30));
    EXPECT_EQ(item->renderCount(), before);
    ASSERT_TRUE(waitFor([&]() { return item->renderCount() == before + 1; }));
    // A timed scene rests after 30 ticks without a new frame.
    ASSERT_TRUE(waitFor([&]() { return !item->animating(); }));
    // Coming to rest must not add a render either.
    EXPECT_EQ(item->renderCount(), before + 1);

    EXPECT_TRUE(Hmi::SceneRasterThread::instance()->isRunning());
    // The thread is shared by the scene items: it has stopped by the time the last one is gone,
    // and the next item to render starts it again.
    item.reset();
    EXPECT_FALSE(Hmi::SceneRasterThread::instance()->isRunning());
    Hmi::HmiSceneItem again;
    again.setSize(QSizeF(50, 10));
    again.setScene(sceneMap(0, false));
    EXPECT_TRUE(Hmi::SceneRasterThread::instance()->isRunning());
    ASSERT_TRUE(waitFor([&]() { return !again.image().isNull(); }));

    Hmi::HmiSceneItem empty;
    empty.setSize(QSizeF(50, 10));
    empty.setScene(QVariantMap{{QStringLiteral("src"), QStringLiteral("/nonexistent/scene.svg")}});
    // A source that cannot be read gives nothing to draw, so no render is begun.
    EXPECT_EQ(empty.renderCount(), 0);
}
