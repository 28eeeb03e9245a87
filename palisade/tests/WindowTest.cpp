/*
 * Drives the runtime's QML window with real mouse and key events and checks what it shows and what
 * it sends on. One fixture hands hand-built snapshots to a bridge whose engine is a bare QObject
 * and records the bridge's signals in spies; the other writes a pack to a sandbox folder, starts a
 * real engine on its own thread and reads tags back by blocking calls into that thread. Both load
 * main.qml through one helper, which needs the bridge to exist first and to stay alive as long as
 * the QML does. The usual path of a test is open, show a screen, drop old events, tap, then read
 * the events, properties or pixels. The last tests open the same screen in a headless browser
 * beside the window and compare the two as JSON descriptions and as pictures.
 */
#include "PaliTestSupport.h"
#include "WebPagePeer.h"

#include <palisade/engine/Engine.h>
#include <palisade/entry/DataThread.h>
#include <palisade/gateway/NetGateway.h>
#include <palisade/presentation/HmiSceneItem.h>
#include <palisade/presentation/RuntimeQmlTypes.h>
#include <palisade/presentation/ScreenBridge.h>

#include <hmi-schema/HmiSecretHash.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlListReference>
#include <QQuickItem>
#include <QJSValue>
#include <QJsonArray>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>
#include <foundation/files/tests/FileFaults.h>

#include <MissingPeer.h>
#include <TestScreenshots.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using Hmi::ScreenBridge;
using Hmi::UiEvent;

namespace {

// Builds the payload of one screen element from its box and any further keys. The id comes back
// later as the object name "host_" plus id, which is how the tests find the element's host in the
// window: item("num", "Numeric", ...) is looked up as "host_num". Id and type are read as Latin-1,
// so they must stay plain ASCII here.
QVariantMap item(const char *id, const char *type, int x, int y, int w, int h, const QVariantMap &more = {})
{
    QVariantMap m{{QStringLiteral("id"), QLatin1String(id)}, {QStringLiteral("type"), QLatin1String(type)},
                  {QStringLiteral("x"), x},  {QStringLiteral("y"), y},
                  {QStringLiteral("w"), w},  {QStringLiteral("h"), h}};
    // The extra keys go in after the fixed ones, and insert() replaces a key that is already
    // there, so a caller's entry wins over id, type or box when both name the same key.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

// Colours compared with a small tolerance for antialiasing and blending.
bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    // Each channel is compared on its own and the limit is included: with the default 24, a red of
    // 34 matches 10 to 58. Alpha is left out, so a transparent and an opaque pixel of the same RGB
    // count as near; checks that care about opacity have to look at it separately.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// The visible key of a pad or overlay with this label, under an item.
QQuickItem *keyOf(QQuickItem *root, const QString &label)
{
    // Depth first, a child before its own descendants, and the first hit wins. An item without a
    // label property gives an empty string, so it cannot match a real label. The root's own label
    // is not looked at.
    for (QQuickItem *child : root->childItems()) {
        if (child->isVisible() && child->property("label").toString() == label)
            return child;
        // An invisible child is skipped with everything below it. Hidden pads stay in the item
        // tree with their keys, so without this a tap meant for the open pad could land on a key
        // of the same label in a closed one.
        if (QQuickItem *hit = child->isVisible() ? keyOf(child, label) : nullptr)
            return hit;
    }
    return nullptr;
}

// Whether an item or one below it shows this text.
bool showsText(QQuickItem *root, const QString &text)
{
    // Unlike keyOf this looks at the root itself and ignores visibility, and the text must match
    // whole, not in part. The root is read at once, so the caller has to pass an item that exists.
    if (root->property("text").toString() == text)
        return true;
    for (QQuickItem *child : root->childItems()) {
        if (showsText(child, text))
            return true;
    }
    return false;
}

// The runtime window of main.qml on a bridge, shown; null when it does not come up.
QQuickWindow *loadMainQml(ScreenBridge *bridge, std::unique_ptr<QQmlApplicationEngine> *qml)
{
    // The QML types are registered and the bridge is set as context property before load(),
    // because bindings are evaluated while the file loads and would otherwise find neither.
    // Storing the new engine deletes an earlier one together with its window. The returned window
    // belongs to the engine in *qml and dies with it.
    Hmi::registerRuntimeQmlTypes();
    *qml = std::make_unique<QQmlApplicationEngine>();
    (*qml)->rootContext()->setContextProperty(QStringLiteral("bridge"), bridge);
    (*qml)->load(QUrl(QStringLiteral("qrc:/hmi/qml/main.qml")));
    // load() has no return value; a file that fails to load shows up as an empty list of root
    // objects, and first() must not be called on that.
    if ((*qml)->rootObjects().isEmpty())
        return nullptr;
    auto *window = qobject_cast<QQuickWindow *>((*qml)->rootObjects().first());
    // Waiting for exposure matters because a window that is not yet on screen has nothing rendered
    // to grab and may not take mouse events. A root object that is no QQuickWindow, or one that is
    // not exposed in time, ends as null.
    return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

// A point of an element's box, in fractions of its size, that must or must not show a colour.
struct PixelCheck
{
    const char *id;
    qreal fx, fy;
    const char *colour;
    // False turns the check round: the pixel must then differ from the colour by more than the
    // tolerance in at least one channel. A pair of checks, one true inside a shape and one false
    // outside it, pins down where the shape ends.
    bool same;
};

// The runtime window on a bridge whose engine stand-in keeps every event.
class Window : public ::testing::Test
{
protected:
    // Builds bridge, spies and window in this order, so that signals emitted while the QML loads
    // are already recorded. A failed ASSERT only leaves this function, not the test that called
    // it. When a test opens a second time it resets qml first, since the bridge is replaced here
    // before the old QML engine is.
    void open(Hmi::RuntimeConfig config = Hmi::RuntimeConfig(), bool ready = true, const QString &error = QString(),
              bool noProject = false)
    {
        // The software renderer draws without a GPU, so grabs work on a machine without one. The
        // backend has to be chosen before the first QQuickWindow is created.
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        // The bridge gets a bare QObject as its engine, so nothing answers its signals. Whatever
        // the window shows after this comes from the snapshots, replies and failures a test passes
        // to the bridge by direct calls.
        bridge = std::make_unique<ScreenBridge>(&engine, config, ready, error, noProject);
        events = std::make_unique<QSignalSpy>(bridge.get(), &ScreenBridge::uiEventRequested);
        queries = std::make_unique<QSignalSpy>(bridge.get(), &ScreenBridge::dataQueryRequested);
        window = loadMainQml(bridge.get(), &qml);
        ASSERT_TRUE(window);
    }
    // The window of an 800 x 480 panel.
    void openPanel()
    {
        // The same size as the default screen of show(), so the scale is 1 and an element's
        // coordinates are window pixels: an element at 300,120 is found at 300,120 in a grab.
        // Tests that give pixel offsets or count pixels rely on this.
        Hmi::RuntimeConfig config;
        config.deviceWidth = 800;
        config.deviceHeight = 480;
        open(config);
    }
    // Sends one screen to the bridge as a snapshot by a direct call, with no thread or signal in
    // between, so the callers look at the hosts right afterwards. The session member is copied in
    // each time; a test that needs a login state sets it before calling this.
    void show(const QString &screen, const QVariantList &elements, int w = 800, int h = 480, const QString &background = QString())
    {
        Hmi::ViewSnapshot s;
        // The counter grows across all snapshots of a test and is not set back by a second open(),
        // so each snapshot carries a higher id than the one before: the first is 1, the next 2.
        s.requestId = ++sequence;
        s.channel = QStringLiteral("local");
        s.packOk = true;
        s.screen = QVariantMap{{QStringLiteral("screenId"), screen}, {QStringLiteral("width"), w},
                               {QStringLiteral("height"), h}, {QStringLiteral("elements"), elements}};
        // An absent key and an empty one are different payloads. Without a colour the key is left
        // out, so the window uses its own default background.
        if (!background.isEmpty())
            s.screen.insert(QStringLiteral("background"), background);
        s.sessionInfo = session;
        bridge->onViewSnapshot(s);
    }
    // Searches the whole window by object name and returns null when there is none. Hidden items
    // are found as well, so a hit says that an item exists, not that it is shown; the tests ask
    // isVisible() for that.
    QQuickItem *find(const QString &name) const { return findIn(window->contentItem(), name); }
    // The widget the element host of an id loaded.
    QObject *widgetOf(const char *id) const
    {
        // Goes from the host "host_<id>" to the item "widgetLoader" below it and from there to the
        // object the loader holds in its item property. A step that finds nothing gives null, so
        // an unknown id and an empty loader look the same to the caller.
        QQuickItem *host = find(QLatin1String("host_") + QLatin1String(id));
        QQuickItem *loader = host ? findIn(host, QStringLiteral("widgetLoader")) : nullptr;
        return loader ? loader->property("item").value<QObject *>() : nullptr;
    }
    // Depth first in child order, hidden items included, the root itself not compared. Where
    // several items share a name the first one is returned; for a menu bar "menuEntry" therefore
    // gives its first entry.
    static QQuickItem *findIn(QQuickItem *root, const QString &name)
    {
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *hit = findIn(child, name))
                return hit;
        }
        return nullptr;
    }
    // Renders the window's content to an image and keeps a copy under the given name. The grab
    // starts at the content item, so scene coordinates can be used as pixel coordinates in the
    // result as long as the image has one pixel per scene unit.
    QImage grab(const QString &name)
    {
        // grabToImage() returns at once and renders later. The shared pointer has to be held until
        // the ready signal has come, as the result object carries both the signal and the image.
        QSharedPointer<QQuickItemGrabResult> result = window->contentItem()->grabToImage();
        bool ready = false;
        QObject::connect(result.data(), &QQuickItemGrabResult::ready, [&ready]() { ready = true; });
        // waitFor keeps the event loop turning, without which the ready signal could not arrive.
        // If it does not arrive in time the image is null and the colour checks that follow fail.
        waitFor([&ready]() { return ready; });
        const QImage image = result->image();
        QuorvantisTest::keepScreenshot(image, QStringLiteral("palisade-window/%1.png").arg(name));
        return image;
    }
    // The events in a short text form: "click:id", "momentary:id:1", "nudge:id:-1", ...
    static QString describe(const QList<UiEvent> &list)
    {
        // An empty list gives an empty string, which the tests use as "nothing was sent". Events
        // keep their order and are joined by single blanks, so a tap on a button reads
        // "momentary:e:1 momentary:e:0 click:e" and a missing, extra or swapped event changes the
        // text.
        QStringList out;
        for (const UiEvent &e : list) {
            switch (e.type) {
            case Hmi::UiClick:
                out << QStringLiteral("click:") + e.elementId;
                break;
            case Hmi::UiMomentary:
                out << QStringLiteral("momentary:%1:%2").arg(e.elementId).arg(e.value.toBool() ? 1 : 0);
                break;
            case Hmi::UiNudge:
                out << QStringLiteral("nudge:%1:%2").arg(e.elementId).arg(e.value.toInt());
                break;
            case Hmi::UiEnter:
                // An entry event carries either the entered value or, for a table, a map with the
                // chosen row. The map has to be told apart first, because toString() on it gives
                // an empty string and the row number would be lost.
                if (e.value.type() == QVariant::Map)
                    out << QStringLiteral("selectRow:%1:%2").arg(e.elementId).arg(e.value.toMap().value(QStringLiteral("selectRow")).toInt());
                else
                    out << QStringLiteral("enter:%1:%2").arg(e.elementId, e.value.toString());
                break;
            case Hmi::UiAck:
                out << QStringLiteral("ack:") + e.elementId;
                break;
            case Hmi::UiRecipeLoad:
                out << QStringLiteral("load:") + e.elementId;
                break;
            case Hmi::UiRecipeSave:
                out << QStringLiteral("save:") + e.elementId;
                break;
            case Hmi::UiReport:
                out << QStringLiteral("report:") + e.elementId;
                break;
            case Hmi::UiDeclined:
                out << QStringLiteral("declined:%1:%2").arg(e.elementId, e.value.toString());
                break;
            // Types without a form of their own still leave a trace with their number and element,
            // so an event nobody expected makes a comparison fail instead of passing unseen.
            default:
                out << QStringLiteral("event%1:%2").arg(int(e.type)).arg(e.elementId);
            }
        }
        return out.join(QLatin1Char(' '));
    }
    void expectPixels(const QImage &image, std::initializer_list<PixelCheck> checks)
    {
        // Each check turns its fractions into a scene point and reads that pixel. For a jar at
        // 80,20 of size 50 x 100, the fractions 0.2 and 0.9 give the pixel 90,110. The host must
        // exist, because its size is read without a test for null; a mismatch is reported and the
        // remaining checks still run.
        for (const PixelCheck &c : checks) {
            const QPointF at = centreOf(find(QLatin1String("host_") + QLatin1String(c.id)), c.fx, c.fy);
            EXPECT_EQ(near(image.pixelColor(at.toPoint()), QColor(QLatin1String(c.colour))), c.same) << c.id << " " << c.fx << "," << c.fy;
        }
    }
    // A property of a named item inside an element's host; "border.width" reads a grouped one.
    struct PropertyCheck
    {
        const char *id, *name, *property;
        QVariant expected;
    };
    void expectProperties(std::initializer_list<PropertyCheck> checks)
    {
        // Finds the named item inside the element's host, follows the property path and compares
        // the last value. A missing item or group stops the whole list, since the ASSERT returns
        // from here, while a wrong value is reported and the next check goes on.
        for (const PropertyCheck &c : checks) {
            QQuickItem *it = findIn(find(QLatin1String("host_") + QLatin1String(c.id)), QLatin1String(c.name));
            ASSERT_TRUE(it) << c.id << " " << c.name;
            // For "border.width" the path has two parts. The loop below stops one short of the
            // end, so the owner becomes the border object and "width" is read from it; a plain
            // name such as "text" leaves the owner at the item itself.
            const QStringList path = QString::fromLatin1(c.property).split(QLatin1Char('.'));
            QObject *owner = it;
            for (int i = 0; i + 1 < path.size() && owner; ++i)
                owner = owner->property(path.at(i).toLatin1().constData()).value<QObject *>();
            ASSERT_TRUE(owner) << c.id << " " << c.name << " " << c.property;
            const QVariant value = owner->property(path.last().toLatin1().constData());
            // Colours are compared as QColor, since their text form depends on how the value was
            // made. The rest is compared as text, so an int 3 matches a double 3 and a bool
            // matches "true" or "false" whatever type QML handed out.
            if (c.expected.type() == QVariant::Color)
                EXPECT_EQ(value.value<QColor>(), c.expected.value<QColor>()) << c.id << " " << c.name << " " << c.property;
            else
                EXPECT_EQ(value.toString(), c.expected.toString()) << c.id << " " << c.name << " " << c.property;
        }
    }
    // Returns the events recorded since the last call and empties the spy. Many tests also call it
    // just before an action and drop the result: opening a pad by a tap leaves press and release
    // events which would otherwise be counted with those of the next step.
    QList<UiEvent> takeEvents()
    {
        QList<UiEvent> list;
        for (const QList<QVariant> &args : *events)
            list.append(args.at(0).value<UiEvent>());
        events->clear();
        return list;
    }
    // With the default fractions this is the middle of the item, with others any point of its box:
    // 0.75 across a slider is three quarters of the way along. mapToScene takes the scaling and
    // position of all parents into account, so the point can be used for mouse events.
    QPointF centreOf(QQuickItem *it, qreal fx = 0.5, qreal fy = 0.5) const
    {
        return it->mapToScene(QPointF(it->width() * fx, it->height() * fy));
    }
    // Press and release at one point. The events are handled before the call returns, so the tests
    // read the spies right after it without waiting.
    void tap(const QPointF &at) { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint()); }
    // A QML function with as many arguments as given.
    QVariant call(QObject *object, const char *method, const QVariantList &args)
    {
        QVariant out;
        QVariantList a = args;
        // Fills the list up to four entries so that indexing a[0] to a[3] is valid; which of them
        // are passed is decided by the size of the original list, not of this copy.
        while (a.size() < 4)
            a.append(QVariant());
        const auto r = Q_RETURN_ARG(QVariant, out);
        // invokeMethod matches a QML function by its number of arguments, each of them a QVariant,
        // so every count needs a call of its own. The pads are called with one value or with four;
        // another count is reported as a failure instead of silently calling nothing.
        switch (args.size()) {
        case 1:
            QMetaObject::invokeMethod(object, method, r, Q_ARG(QVariant, a[0]));
            break;
        case 4:
            QMetaObject::invokeMethod(object, method, r, Q_ARG(QVariant, a[0]), Q_ARG(QVariant, a[1]),
                                      Q_ARG(QVariant, a[2]), Q_ARG(QVariant, a[3]));
            break;
        default:
            ADD_FAILURE() << "no call form for " << args.size() << " arguments";
        }
        return out;
    }

    // The order of these members matters. They are destroyed from the bottom up, so the QML engine
    // and its window go first, then the spies, then the bridge the QML is bound to, and last the
    // object the bridge was given as its engine.
    QObject engine;
    std::unique_ptr<ScreenBridge> bridge;
    std::unique_ptr<QSignalSpy> events;
    std::unique_ptr<QSignalSpy> queries;
    std::unique_ptr<QQmlApplicationEngine> qml;
    // Not owned here: the window is a root object of the QML engine in qml and is gone once that
    // is reset or replaced.
    QQuickWindow *window = nullptr;
    QJsonObject session;
    quint64 sequence = 0;
};

} // namespace

// The expected numbers follow from an 800 x 480 screen in a 1024 x 600 window. For "contain" the
// scale is the smaller of 1024 / 800 = 1.28 and 600 / 480 = 1.25, so the world is 1000 wide,
// starts at (1024 - 1000) / 2 = 12, and the label at 100 with width 100 comes out at 125 and 125.
// For "stretch" the world takes all 1024 and the host keeps its unscaled 100 and 100.
TEST_F(Window, OpensAtTheDeviceSizeAndScalesTheScreen)
{
    Hmi::RuntimeConfig config;
    // A device size of 0 stands for "not given"; the window then opens at 1280 x 800 rather than
    // with no width.
    config.deviceWidth = 0;
    open(config);
    EXPECT_EQ(window->width(), 1280);
    EXPECT_EQ(window->height(), 800);

    struct Case
    {
        const char *fit;
        qreal worldX, worldW, hostX, hostW;
    };
    for (const Case &c : {Case{"contain", 12, 1000, 125, 125}, Case{"stretch", 0, 1024, 100, 100}}) {
        // The old QML engine has to go before open() runs again, because open() replaces the
        // bridge first and the old window would still be bound to the deleted one.
        qml.reset();
        config.deviceWidth = 1024;
        config.deviceHeight = 600;
        config.fit = QLatin1String(c.fit);
        open(config);
        show(QStringLiteral("Main"), {item("lbl", "Label", 100, 100, 100, 40, {{QStringLiteral("text"), QStringLiteral("Pump 1")}}),
                                      item("btn", "Button", 300, 300, 160, 60, {{QStringLiteral("text"), QStringLiteral("Start")}})});
        QQuickItem *world = find(QStringLiteral("world"));
        QQuickItem *host = find(QStringLiteral("host_lbl"));
        ASSERT_TRUE(world && host);
        EXPECT_DOUBLE_EQ(world->x(), c.worldX) << c.fit;
        EXPECT_DOUBLE_EQ(world->width(), c.worldW) << c.fit;
        EXPECT_DOUBLE_EQ(host->x(), c.hostX) << c.fit;
        EXPECT_DOUBLE_EQ(host->width(), c.hostW) << c.fit;
        grab(QStringLiteral("fit-%1").arg(QLatin1String(c.fit)));
    }
}

// Which page shows depends on how the bridge was made: not ready with an error text gives the
// error page in place of the canvas, not ready without an error but with the no-project flag gives
// the idle page. No snapshot is sent in either case.
TEST_F(Window, ErrorAndIdlePages)
{
    open(Hmi::RuntimeConfig(), false, QStringLiteral("index.json: unexpected end"));
    EXPECT_TRUE(find(QStringLiteral("errorPage"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("canvas"))->isVisible());
    grab(QStringLiteral("error"));
    qml.reset();
    open(Hmi::RuntimeConfig(), false, QString(), true);
    EXPECT_TRUE(find(QStringLiteral("idlePage"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("errorPage"))->isVisible());
    // The picture loads from the resources, so its text stays hidden.
    EXPECT_FALSE(find(QStringLiteral("idleText"))->isVisible());
    grab(QStringLiteral("idle"));
}

// Calls the pads' QML functions directly, so their filtering and clamping are tested apart from
// the keys. The session is filled before show(), which copies it into the snapshot and thereby
// brings up the login pad; the numeric and text pads are tested while they are not open.
TEST_F(Window, NumericTextAndLoginPads)
{
    session = QJsonObject{{QStringLiteral("requireLogin"), true},
                          {QStringLiteral("users"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("op")},
                                                                           {QStringLiteral("name"), QStringLiteral("Operator")},
                                                                           {QStringLiteral("secretKind"), QStringLiteral("pin")}}}}};
    open();
    show(QStringLiteral("Main"), {item("num", "Numeric", 10, 10, 100, 40)});
    QQuickItem *numpad = find(QStringLiteral("numpad"));
    struct NumCase
    {
        const char *buffer;
        double sent;
    };
    // The start value is cut to the number of decimals given last: 12.345 with one decimal fills
    // the pad with "12.3". The 0 and 100 before it are the limits that the accepted values below
    // are held to.
    call(numpad, "setInitial", {12.345, 0, 100, 1});
    EXPECT_EQ(numpad->property("buffer").toString(), QStringLiteral("12.3"));
    numpad->setProperty("elementId", QStringLiteral("num"));
    QSignalSpy accepted(numpad, SIGNAL(accepted(QString, double)));
    // 150 is above the upper limit and is sent as 100, a lone point has no digits and counts as 0,
    // and 42.5 lies inside the limits and passes unchanged.
    for (const NumCase &c : {NumCase{"150", 100}, NumCase{".", 0}, NumCase{"42.5", 42.5}}) {
        // The buffer is set directly instead of being typed, so that accept() also meets a text
        // such as "." on its own. takeLast() below removes the signal it reads, and the next pass
        // must see one of its own.
        numpad->setProperty("buffer", QLatin1String(c.buffer));
        QMetaObject::invokeMethod(numpad, "accept");
        ASSERT_FALSE(accepted.isEmpty());
        EXPECT_DOUBLE_EQ(accepted.takeLast().at(1).toDouble(), c.sent) << c.buffer;
    }
    numpad->setProperty("buffer", QString());
    call(numpad, "press", {QStringLiteral(".")});
    // The second point is ignored, since a number holds one decimal point at most.
    call(numpad, "press", {QStringLiteral(".")});
    EXPECT_EQ(numpad->property("buffer").toString(), QStringLiteral("."));

    QQuickItem *textPad = find(QStringLiteral("textPad"));
    // The ALNUM filter already applies to the start text: "a-b c9" loses the hyphen and the blank
    // and becomes "abc9". The length of 0 means no limit was given, for which the pad uses 256.
    call(textPad, "setInitial", {QStringLiteral("a-b c9"), 0, QStringLiteral("ALNUM"), false});
    EXPECT_EQ(textPad->property("buffer").toString(), QStringLiteral("abc9"));
    EXPECT_EQ(textPad->property("maxLength").toInt(), 256);
    call(textPad, "type", {QStringLiteral("-")});
    call(textPad, "type", {QStringLiteral(" ")});
    EXPECT_EQ(textPad->property("buffer").toString(), QStringLiteral("abc9"));

    QQuickItem *login = find(QStringLiteral("loginPad"));
    ASSERT_TRUE(login->isVisible());
    // The pad's own words stay as they are in every language.
    QStringList words;
    // Gathers the text of the pad's items at any depth, hidden ones and empty texts included, so
    // the check below asks only that a word occurs somewhere in the pad.
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *it) {
        words << it->property("text").toString();
        for (QQuickItem *child : it->childItems())
            collect(child);
    };
    collect(login);
    for (const char *word : {"操作员登录", "登录", "取消"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(word))) << word;
    for (int i = 0; i < 3; ++i)
        call(login, "typeKey", {QStringLiteral("1")});
    // Three digits are too few for a login. Seven more are typed below, but a PIN ends at eight
    // digits, so of the ten typed the last two are dropped: "111" and then "22222".
    EXPECT_FALSE(login->property("canLogin").toBool());
    for (int i = 0; i < 7; ++i)
        call(login, "typeKey", {QStringLiteral("2")});
    EXPECT_EQ(login->property("secret").toString(), QStringLiteral("11122222"));
    EXPECT_TRUE(login->property("canLogin").toBool());
    grab(QStringLiteral("login"));
    // submit sends the chosen user's id as the element id and the secret as the value of one login
    // event. The user did not have to be chosen first, as "op" is the only one in the list.
    QMetaObject::invokeMethod(login, "submit");
    const QList<UiEvent> sent = takeEvents();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last().type, Hmi::UiLogin);
    EXPECT_EQ(sent.last().elementId, QStringLiteral("op"));
    EXPECT_EQ(sent.last().value.toString(), QStringLiteral("11122222"));

    // An empty session no longer asks for a login, so the next snapshot takes the login pad away.
    // The click then goes to the bridge directly, and it is the bridge that opens the numeric pad
    // for this element.
    session = QJsonObject();
    show(QStringLiteral("Main"), {item("num", "Numeric", 10, 10, 100, 40)});
    bridge->click(QStringLiteral("num"));
    EXPECT_TRUE(numpad->isVisible());
    grab(QStringLiteral("numpad"));
}

// What an operator reaches by tapping: the pads' own keys, the confirmation
// dialog, the toast, the About box, the HUD's value field and the capture input.
TEST_F(Window, PadsAndOverlaysAnswerTheirKeys)
{
    Hmi::RuntimeConfig config;
    config.debugHud = true;
    open(config);
    Hmi::ViewSnapshot s;
    // The snapshot is put together by hand because show() carries no tags, and the HUD needs one
    // to offer its value field. The id still comes from the common counter, so a later show()
    // would stay above it.
    s.requestId = ++sequence;
    s.channel = QStringLiteral("local");
    s.packOk = true;
    s.screen = QVariantMap{{QStringLiteral("screenId"), QStringLiteral("Main")}, {QStringLiteral("width"), 800},
                           {QStringLiteral("height"), 480},
                           {QStringLiteral("elements"),
                            QVariantList{item("num", "Numeric", 10, 10, 100, 40, {{QStringLiteral("value"), 5}, {QStringLiteral("decimals"), 0}}),
                                         item("str", "StringInput", 10, 60, 100, 40),
                                         item("scan", "StringInput", 10, 110, 100, 40, {{QStringLiteral("captureMode"), QStringLiteral("armed")}}),
                                         item("go", "Button", 10, 160, 100, 40, {{QStringLiteral("confirm"), true}})}}};
    s.tags = QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("Speed")}, {QStringLiteral("v"), 3}}};
    bridge->onViewSnapshot(s);
    QQuickItem *root = window->contentItem();
    // Each key is looked up again just before its tap. The pads change their labels while being
    // used, as the case key turns "A" into "a", so items found in advance could be the wrong ones
    // or be hidden by then.
    const auto tapKeys = [&](std::initializer_list<const char *> labels) {
        for (const char *label : labels) {
            QQuickItem *key = keyOf(root, QString::fromUtf8(label));
            ASSERT_TRUE(key) << label;
            tap(centreOf(key));
        }
    };

    // Numeric pad: the value comes filled in; backspace, digits and OK enter it; cancel sends nothing.
    tap(centreOf(find(QStringLiteral("host_num"))));
    QQuickItem *numpad = find(QStringLiteral("numpad"));
    ASSERT_TRUE(numpad->isVisible());
    EXPECT_EQ(find(QStringLiteral("numpadDisplay"))->property("text").toString(), QStringLiteral("5"));
    // Drops the press and release of the tap that opened the pad; from here on only what the pad's
    // keys send is left. The same is done before each step that follows.
    takeEvents();
    // The pad starts at "5"; backspace empties it and the keys build "42.5". The element has 0
    // decimals, which shapes the filled-in value, while the typed fraction is still sent as it
    // stands.
    tapKeys({"\u232B", "4", "2", ".", "5", "确定"});
    EXPECT_FALSE(numpad->isVisible());
    EXPECT_EQ(describe(takeEvents()), QStringLiteral("enter:num:42.5"));
    tap(centreOf(find(QStringLiteral("host_num"))));
    takeEvents();
    // The 9 is typed before cancelling to show that a changed buffer is thrown away too, not just
    // an untouched one.
    tapKeys({"9", "取消"});
    EXPECT_FALSE(numpad->isVisible());
    EXPECT_EQ(describe(takeEvents()), QString());

    // Text pad: capitals first, the case key, the blank, and Enter of the keypad accepts.
    tap(centreOf(find(QStringLiteral("host_str"))));
    QQuickItem *textPad = find(QStringLiteral("textPad"));
    ASSERT_TRUE(textPad->isVisible());
    takeEvents();
    // The pad opens with capitals, so "A" is there at first; the key "ABC" switches to small
    // letters and only then is there a key "b". With the blank and the 7 the buffer becomes "Ab
    // 7".
    tapKeys({"A", "ABC", "b", "空格", "7"});
    EXPECT_EQ(textPad->property("buffer").toString(), QStringLiteral("Ab 7"));
    // The key event goes to whatever has the focus, so the pad's field is given it first.
    // Key_Enter is the key of the number block and differs from Key_Return of the main keyboard,
    // which other steps use.
    find(QStringLiteral("textPadField"))->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Enter);
    EXPECT_FALSE(textPad->isVisible());
    EXPECT_EQ(describe(takeEvents()), QStringLiteral("enter:str:Ab 7"));

    // Capture: an armed field takes typed lines; Escape ends it.
    tap(centreOf(find(QStringLiteral("host_scan"))));
    ASSERT_EQ(bridge->captureElementId(), QStringLiteral("scan"));
    takeEvents();
    // While the capture is armed the typed characters are collected without an event of their own;
    // Return sends them as one entry, "X1". The field stays armed after that, which is why Escape
    // is needed to end it.
    for (char c : {'X', '1'})
        QTest::keyClick(window, c);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(describe(takeEvents()), QStringLiteral("enter:scan:X1"));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(bridge->captureElementId(), QString());

    // Confirmation: cancel sends only the no, OK sends the confirmed click.
    struct Answer { const char *key; const char *events; };
    // The dialog has to be opened anew for each answer, as both answers close it. Declining sends
    // the refused action as its value, "declined:go:click", instead of a click.
    for (const Answer &a : {Answer{"取消", "declined:go:click"}, Answer{"确定", "click:go"}}) {
        tap(centreOf(find(QStringLiteral("host_go"))));
        ASSERT_TRUE(find(QStringLiteral("confirmDialog"))->isVisible()) << a.key;
        if (QString::fromUtf8(a.key) == QStringLiteral("确定"))
            grab(QStringLiteral("confirm"));
        takeEvents();
        tapKeys({a.key});
        EXPECT_FALSE(find(QStringLiteral("confirmDialog"))->isVisible()) << a.key;
        const QList<UiEvent> sent = takeEvents();
        EXPECT_EQ(describe(sent), QLatin1String(a.events)) << a.key;
        // The flag tells the engine that the operator has already said yes. Without it a confirmed
        // click would look the same as one that still has to be asked about.
        if (!sent.isEmpty() && sent.first().type == Hmi::UiClick) {
            EXPECT_TRUE(sent.first().confirmed);
        }
    }

    // The toast of an offline write retries when tapped.
    bridge->onWriteFailed(QStringLiteral("Speed"), QStringLiteral("connection offline"));
    QQuickItem *toast = find(QStringLiteral("toast"));
    ASSERT_TRUE(toast->isVisible());
    EXPECT_EQ(find(QStringLiteral("toastLine"))->property("text").toString(), QStringLiteral("Communication offline"));
    grab(QStringLiteral("toast"));
    takeEvents();
    tap(centreOf(toast));
    const QList<UiEvent> retry = takeEvents();
    ASSERT_EQ(retry.size(), 1);
    EXPECT_EQ(retry.first().type, Hmi::UiRetryWrite);

    // The HUD's value field sets the tag: a number as a number, other text as "true" or false.
    QQuickItem *hud = find(QStringLiteral("hud"));
    ASSERT_TRUE(hud->isVisible());
    QQuickItem *field = nullptr;
    // The HUD's field is found by its class, QQuickTextInput. The walk goes on after a hit, but
    // the test for a field already found keeps the first one.
    std::function<void(QQuickItem *)> look = [&](QQuickItem *it) {
        for (QQuickItem *child : it->childItems()) {
            if (!field && child->inherits("QQuickTextInput"))
                field = child;
            look(child);
        }
    };
    look(hud);
    ASSERT_TRUE(field);
    struct HudCase { const char *typed; QVariant sent; };
    // What is typed decides the type that is sent: 12.5 becomes a number, "true" becomes the bool
    // true, and any other word, here "on", becomes false. The tag's id travels as the element id,
    // and each Return must send exactly one event.
    for (const HudCase &c : {HudCase{"12.5", 12.5}, HudCase{"true", true}, HudCase{"on", false}}) {
        field->setProperty("text", QLatin1String(c.typed));
        field->forceActiveFocus();
        takeEvents();
        QTest::keyClick(window, Qt::Key_Return);
        const QList<UiEvent> sent = takeEvents();
        ASSERT_EQ(sent.size(), 1) << c.typed;
        EXPECT_EQ(sent.first().type, Hmi::UiSetTag) << c.typed;
        EXPECT_EQ(sent.first().elementId, QStringLiteral("Speed")) << c.typed;
        EXPECT_EQ(sent.first().value, c.sent) << c.typed;
    }

    // About: OK closes it, so does a tap beside the box.
    QQuickItem *about = find(QStringLiteral("about"));
    bridge->showAbout();
    ASSERT_TRUE(about->isVisible());
    grab(QStringLiteral("about"));
    tapKeys({"OK"});
    EXPECT_FALSE(about->isVisible());
    bridge->showAbout();
    // A point in the window's corner lies outside the About box, so the tap has to be taken by the
    // overlay round it.
    tap(QPointF(5, 5));
    EXPECT_FALSE(about->isVisible());
}

// Two behaviours of the window itself, without elements on the screen. F8 opens and closes the
// diagnostics panel, which keeps asking for data while open; and when the window loses the focus
// the bridge lets go of held buttons, as the release of the mouse might then reach another window.
TEST_F(Window, DiagnosticsFollowF8AndFocusLossReleasesButtons)
{
    open();
    show(QStringLiteral("Main"), {});
    QQuickItem *diag = find(QStringLiteral("diagPanel"));
    QTest::keyClick(window, Qt::Key_F8);
    ASSERT_TRUE(diag->isVisible());
    // Counts diagnostics queries since the window was opened, as this spy is not emptied here.
    // Waiting for two of them shows that the panel repeats its query on its own and does not ask
    // just once when it opens.
    auto diagQueries = [this]() {
        int n = 0;
        for (const QList<QVariant> &args : *queries)
            n += args.at(0).value<Hmi::DataQuery>().type == Hmi::QueryDiag ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(waitFor([&]() { return diagQueries() >= 2; }));
    QTest::keyClick(window, Qt::Key_F8);
    EXPECT_FALSE(diag->isVisible());

    bridge->momentary(QStringLiteral("jog"), true);
    // The window has to be active before the other one takes the focus, otherwise nothing changes
    // and there is no loss of focus to react to. The button is held by a direct call, so no mouse
    // button is down during the switch.
    window->requestActivate();
    waitFor([this]() { return window->isActive(); }, 5000);
    QWindow other;
    other.resize(10, 10);
    other.show();
    other.requestActivate();
    // The wait ends on either sign, the window no longer active or nothing held any more; the
    // check after it demands the second.
    waitFor([this]() { return !window->isActive() || bridge->heldMomentary().isEmpty(); }, 5000);
    EXPECT_TRUE(bridge->heldMomentary().isEmpty());
}

// The panel's search field and its two buttons reach the audit trail, and each hit shows its four texts.
TEST_F(Window, DiagnosticsSearchTheAuditTrail)
{
    open();
    show(QStringLiteral("Main"), {});
    QTest::keyClick(window, Qt::Key_F8);
    ASSERT_TRUE(find(QStringLiteral("diagPanel"))->isVisible());
    QQuickItem *field = find(QStringLiteral("diagSearch"));
    ASSERT_TRUE(field);
    tap(centreOf(field));
    for (char c : {'p', 'u', 'm', 'p'})
        QTest::keyClick(window, c);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("pump"));

    // The spy keeps queries in the order they were sent, so the last match is the newest. Queries
    // of other types are passed over, because the open panel sends those at the same time. Without
    // a match a default query comes back, and the type check that follows tells.
    auto lastAudit = [this]() {
        Hmi::DataQuery last;
        for (const QList<QVariant> &args : *queries) {
            const auto q = args.at(0).value<Hmi::DataQuery>();
            if (q.type == Hmi::QueryAudit)
                last = q;
        }
        return last;
    };
    struct Press { const char *button; const char *action; };
    for (const Press &p : {Press{"diagSearchErrors", "script_error"}, Press{"diagSearchAll", ""}}) {
        // Emptied before each press, so that the query found belongs to this button and not to the
        // one before. "diagSearchErrors" limits the search to the action "script_error",
        // "diagSearchAll" leaves the action empty; both take over the typed text and ask for 80
        // entries.
        queries->clear();
        tap(centreOf(find(QLatin1String(p.button))));
        const Hmi::DataQuery q = lastAudit();
        EXPECT_EQ(q.type, Hmi::QueryAudit) << p.button;
        EXPECT_EQ(q.params.value(QStringLiteral("action")).toString(), QLatin1String(p.action)) << p.button;
        EXPECT_EQ(q.params.value(QStringLiteral("q")).toString(), QStringLiteral("pump")) << p.button;
        EXPECT_EQ(q.params.value(QStringLiteral("limit")).toInt(), 80) << p.button;
    }

    Hmi::DataQueryResult answer;
    // The reply carries the request id of the query sent last, the one of the second button, which
    // is still in the spy. Type and channel are filled in to fit that query as well.
    answer.requestId = lastAudit().requestId;
    answer.type = Hmi::QueryAudit;
    answer.channel = QStringLiteral("local");
    answer.result = QVariantList{QVariantMap{{QStringLiteral("action"), QStringLiteral("script_error")},
                                             {QStringLiteral("target"), QStringLiteral("btnPump")},
                                             {QStringLiteral("detail"), QStringLiteral("E_TIMEOUT")},
                                             {QStringLiteral("source"), QStringLiteral("click")}}};
    bridge->onDataQueryFinished(answer);
    QQuickItem *hit = nullptr;
    // The hit's item is created after the reply has been taken in, so it is looked for until it
    // exists; the lambda keeps it in the variable used below. Its text joins the four fields in
    // the order action, target, detail, source, with two blanks between them.
    ASSERT_TRUE(waitFor([&]() { return (hit = find(QStringLiteral("diagHit0"))) != nullptr; }));
    EXPECT_EQ(hit->property("text").toString(), QStringLiteral("script_error  btnPump  E_TIMEOUT  click"));
    grab(QStringLiteral("diagnostics"));
}

TEST_F(Window, WidgetsSendTheirValues)
{
    openPanel();
    show(QStringLiteral("Main"),
         {item("combo", "ComboBox", 20, 20, 200, 32,
               {{QStringLiteral("options"), QStringLiteral("a=Alpha, b=Beta, c=Gamma")}, {QStringLiteral("selectedIndex"), 2}}),
          item("slider", "Slider", 20, 200, 200, 30, {{QStringLiteral("min"), 10}, {QStringLiteral("max"), 20}, {QStringLiteral("value"), 12}}),
          item("pw8", "StringInput", 300, 20, 200, 32, {{QStringLiteral("password"), true}, {QStringLiteral("value"), QStringLiteral("12345678")}}),
          item("pw20", "StringInput", 300, 60, 200, 32, {{QStringLiteral("password"), true}, {QStringLiteral("value"), QString(20, QLatin1Char('x'))}}),
          item("menu", "MenuBar", 0, 440, 800, 40, {{QStringLiteral("items"), QStringLiteral("Home=main, Setup")}}),
          item("hex", "Polygon", 300, 120, 120, 100, {{QStringLiteral("background"), QStringLiteral("#22C55E")}}),
          item("odd", "Mystery", 500, 120, 120, 60),
          item("lamp", "Lamp", 600, 20, 40, 40, {{QStringLiteral("active"), true}})});
    grab(QStringLiteral("widgets"));

    // A click steps from the last of three options to the first.
    QQuickItem *combo = find(QStringLiteral("host_combo"));
    // The chosen entry has index 2, the last of three. The next step wraps round to 0, and the
    // value sent is the index rather than the option's key or text.
    tap(centreOf(combo));
    QList<UiEvent> sent = takeEvents();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).type, Hmi::UiEnter);
    EXPECT_EQ(sent.at(0).elementId, QStringLiteral("combo"));
    EXPECT_EQ(sent.at(0).value.toInt(), 0);

    // Press and release are sent apart because the press alone must already move the slider. At
    // three quarters of a range from 10 to 20 the value is 10 + 0.75 * 10 = 17.5.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, centreOf(find(QStringLiteral("host_slider")), 0.75).toPoint());
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, centreOf(find(QStringLiteral("host_slider")), 0.75).toPoint());
    sent = takeEvents();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.at(0).type, Hmi::UiSlide);
    EXPECT_DOUBLE_EQ(sent.at(0).value.toDouble(), 17.5);

    // Reads what the field shows, which for a password is one bullet for each character, up to 16.
    // Eight characters give 8 bullets, twenty give 16, so the length of a long secret cannot be
    // read from the screen.
    auto shown = [this](const char *id) {
        return findIn(find(QLatin1String("host_") + QLatin1String(id)), QStringLiteral("stringInputText"))->property("text").toString();
    };
    EXPECT_EQ(shown("pw8"), QString(8, QChar(0x2022)));
    EXPECT_EQ(shown("pw20"), QString(16, QChar(0x2022)));

    QQuickItem *menu = find(QStringLiteral("host_menu"));
    // The first entry "Home=main" has a label and a target, the second, "Setup", is both in one,
    // and the blank after the comma is not part of it. The points at 10 and 80 pixels lie in the
    // first and the second entry.
    tap(menu->mapToScene(QPointF(10, 20)));
    tap(menu->mapToScene(QPointF(80, 20)));
    sent = takeEvents();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).type, Hmi::UiGoto);
    EXPECT_EQ(sent.at(0).screenId, QStringLiteral("main"));
    EXPECT_EQ(sent.at(1).screenId, QStringLiteral("Setup"));

    const QImage image = grab(QStringLiteral("widgets"));
    // The entry of the current screen ("main" for "Main": letter case aside) is highlighted.
    QQuickItem *entry = findIn(menu, QStringLiteral("menuEntry"));
    ASSERT_TRUE(entry);
    // Compared exactly and not with a tolerance: the points lie in flat fills, away from text and
    // edges. The first is inside the highlighted entry, the second 6 pixels past its right end and
    // so in the colour of the bar.
    EXPECT_EQ(image.pixelColor(menu->mapToScene(QPointF(4, 20)).toPoint()), QColor(QStringLiteral("#3D7EA6")));
    EXPECT_EQ(image.pixelColor(menu->mapToScene(QPointF(entry->width() + 6, 20)).toPoint()), QColor(QStringLiteral("#3E4A57")));
    // The slider's fill up to its value in the default colour.
    EXPECT_EQ(image.pixelColor(find(QStringLiteral("host_slider"))->mapToScene(QPointF(10, 15)).toPoint()), QColor(QStringLiteral("#22C55E")));
    // The hexagon fills its centre and leaves the box's corners empty.
    const QPointF hexCentre = centreOf(find(QStringLiteral("host_hex")));
    EXPECT_EQ(image.pixelColor(hexCentre.toPoint()), QColor(QStringLiteral("#22C55E")));
    // The hexagon touches the sides of its 120 x 100 box but not the corners, so a point 3 pixels
    // in from the top left is still outside the shape.
    EXPECT_NE(image.pixelColor((find(QStringLiteral("host_hex"))->mapToScene(QPointF(3, 3))).toPoint()), QColor(QStringLiteral("#22C55E")));
    // An element type without a widget of its own is not left blank; the host shows the name of
    // the type, so a mistyped one can be seen on the screen.
    EXPECT_TRUE(showsText(find(QStringLiteral("host_odd")), QStringLiteral("Mystery")));
}

// Reads source files and needs no window. Each text the QML marks for translation must occur in
// the shared text list, so a new text in a screen makes this fail until the list has it too.
TEST(RuntimeUiText, EveryFixedTextOfTheScreensIsListed)
{
    QFile list(QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res/runtime_ui_text.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    QString known;
    // Lines starting with # are left out. The rest becomes one long string that is searched by
    // contains(), so a text is also found as a part of a longer line.
    for (const QString &line : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('#')))
            known += line + QLatin1Char('\n');
    }
    const QDir qml(QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/presentation/qml"));
    // Matches qsTr with one string literal and the closing bracket right after it. The inner part
    // takes a backslash together with the character behind it, so an escaped quote does not end
    // the text early. A call with further arguments or a joined text is not matched.
    const QRegularExpression tr(QStringLiteral(R"RE(qsTr\("((?:[^"\\]|\\.)*)"\))RE"));
    int texts = 0;
    for (const QString &name : qml.entryList({QStringLiteral("*.qml")}) + qml.entryList({QStringLiteral("widgets/*.qml")})) {
        QFile file(qml.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        for (auto it = tr.globalMatch(source); it.hasNext();) {
            const QString text = it.next().captured(1);
            ++texts;
            // The text comes from the source file, so a line break in it is still the two
            // characters backslash and n. It is split there because the list holds one line of
            // text per line, and each part is looked up alone.
            for (const QString &part : text.split(QStringLiteral("\\n")))
                EXPECT_TRUE(known.contains(part)) << name.toStdString() << ": " << part.toStdString();
        }
    }
    // Without a lower bound the test would pass when the expression matches nothing at all, for
    // instance after a change of the QML's spelling or folder.
    EXPECT_GT(texts, 20);
}

TEST_F(Window, CalendarSwitchAndCheckBox)
{
    openPanel();
    show(QStringLiteral("Main"),
         {item("cal", "Calendar", 20, 20, 280, 250,
               {{QStringLiteral("year"), 2026}, {QStringLiteral("month"), 3}, {QStringLiteral("daysInMonth"), 31},
                {QStringLiteral("firstWeekday"), 7}, {QStringLiteral("selectedDay"), 19}}),
          item("sw", "Switch", 340, 20, 80, 36),
          item("chk", "CheckBox", 340, 80, 160, 28, {{QStringLiteral("text"), QStringLiteral("Pump")}, {QStringLiteral("active"), true}}),
          item("led", "Led", 340, 130, 160, 40, {{QStringLiteral("value"), 12.5}, {QStringLiteral("decimals"), 1}, {QStringLiteral("unit"), QStringLiteral("bar")}}),
          item("bar", "ProgressBar", 340, 190, 200, 24, {{QStringLiteral("value"), 40}}),
          item("grp", "GroupBox", 560, 20, 200, 150, {{QStringLiteral("title"), QStringLiteral("Tank")}}),
          item("clk", "Clock", 560, 200, 200, 30, {{QStringLiteral("color"), QStringLiteral("#E5E7EB")}})});
    grab(QStringLiteral("widgets2"));
    QQuickItem *seventh = findIn(find(QStringLiteral("host_cal")), QStringLiteral("day7"));
    ASSERT_TRUE(seventh);
    tap(centreOf(seventh));
    QList<UiEvent> sent = takeEvents();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).type, Hmi::UiEnter);
    // A day is sent as one number, year * 10000 + month * 100 + day: 2026, 3 and 7 give 20260307.
    // The day that was selected before, the 19th, plays no part in it.
    EXPECT_EQ(sent.at(0).value.toInt(), 20260307);

    // The switch shows the expected state at once and follows the payload once it agrees.
    QQuickItem *sw = find(QStringLiteral("host_sw"));
    tap(centreOf(sw));
    // The payload holds no active state, so the switch starts as off. No snapshot follows the tap,
    // and still the widget reports on: it shows what it expects the engine to do instead of
    // waiting for the answer.
    EXPECT_EQ(describe(takeEvents()), QStringLiteral("momentary:sw:1 momentary:sw:0 click:sw"));
    QObject *widget = widgetOf("sw");
    ASSERT_TRUE(widget);
    EXPECT_TRUE(widget->property("shownOn").toBool());
    tap(centreOf(find(QStringLiteral("host_chk"))));
    sent = takeEvents();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).elementId, QStringLiteral("chk"));

    // A group's title cuts its frame in the colour behind it: its own fill, else the screen's.
    const QVariantMap title{{QStringLiteral("title"), QStringLiteral("Tank")}};
    QVariantMap filled = title;
    filled.insert(QStringLiteral("background"), QStringLiteral("#334155"));
    show(QStringLiteral("Main"), {item("grp", "GroupBox", 560, 20, 200, 150, title), item("own", "GroupBox", 20, 20, 200, 150, filled)},
         800, 480, QStringLiteral("#0F172A"));
    expectProperties({
        {"grp", "groupTitleBack", "color", QColor(QStringLiteral("#0F172A"))},
        {"own", "groupTitleBack", "color", QColor(QStringLiteral("#334155"))},
    });
}

namespace {

QVariantMap row(std::initializer_list<std::pair<const char *, QVariant>> fields)
{
    // A plain map for the entries of lists, such as options, alarms or recipes, which have no box
    // or type. The fields are pairs, so a row can be written on one line; if a name occurs twice,
    // the later value stays.
    QVariantMap m;
    for (const auto &f : fields)
        m.insert(QLatin1String(f.first), f.second);
    return m;
}


} // namespace

// The engine hears of a press and of its release before it hears of the click, so a button can act
// while held as well as when clicked. Widgets that are disabled and the lamp send none of the
// three.
TEST_F(Window, PressAndClickGoToTheEngineAsMomentaryPlusClick)
{
    openPanel();
    struct Case
    {
        const char *type;
        QVariantMap more;
        const char *expected;
    };
    const QString both = QStringLiteral("momentary:e:1 momentary:e:0 click:e");
    const QList<Case> cases{
        {"Button", {}, "momentary:e:1 momentary:e:0 click:e"},
        {"NavButton", {{QStringLiteral("text"), QStringLiteral("Go")}}, "momentary:e:1 momentary:e:0 click:e"},
        {"Switch", {}, "momentary:e:1 momentary:e:0 click:e"},
        {"Led", {{QStringLiteral("value"), 3}}, "momentary:e:1 momentary:e:0 click:e"},
        {"Jar", {{QStringLiteral("value"), 40}}, "momentary:e:1 momentary:e:0 click:e"},
        {"Gauge", {{QStringLiteral("value"), 40}}, "momentary:e:1 momentary:e:0 click:e"},
        {"ValueStick", {{QStringLiteral("value"), 40}}, "momentary:e:1 momentary:e:0 click:e"},
        {"Button", {{QStringLiteral("enable"), false}}, ""},
        {"Gauge", {{QStringLiteral("enable"), false}}, ""},
        {"Lamp", {{QStringLiteral("active"), true}}, ""},
        // The click of a value box opens the numeric pad in the bridge instead of reaching the engine.
        {"Numeric", {{QStringLiteral("value"), 4}}, "momentary:e:1 momentary:e:0"},
    };
    // The same id is used for every case, so the widget in the host is exchanged for another kind
    // each time. The events are dropped after the change, and held buttons must be gone after each
    // tap, as a press left over would mix into the next case.
    for (const Case &c : cases) {
        show(QStringLiteral("Main"), {item("e", c.type, 100, 100, 160, 120, c.more)});
        takeEvents();
        tap(centreOf(find(QStringLiteral("host_e"))));
        EXPECT_EQ(describe(takeEvents()), QLatin1String(c.expected)) << c.type;
        EXPECT_TRUE(bridge->heldMomentary().isEmpty()) << c.type;
    }
    // The numeric case has to stay the last one: its tap leaves the pad open, which would lie over
    // the element of a case behind it.
    EXPECT_TRUE(find(QStringLiteral("numpad"))->isVisible());
}

TEST_F(Window, ButtonCaptionsImagesAndToggleState)
{
    openPanel();
    const QString picture = QStringLiteral(":/hmi/qml/idle-empty.png");
    struct Case
    {
        const char *type;
        QVariantMap more;
        const char *caption;
        bool image;
    };
    // The rules these cases follow: a missing text gives the kind's name or On and Off, an empty
    // text stays empty; a picture for the present state takes the place of the standard caption
    // but not of a given text; a state hit puts its stateText over the button's own. The active
    // state may come as a bool, as the text "true" or as the number 1.
    const QList<Case> cases{
        {"Button", {}, "Button", false},
        {"NavButton", {{QStringLiteral("text"), QString()}}, "", false},
        {"Button", {{QStringLiteral("text"), QStringLiteral("Start")}}, "Start", false},
        {"ImageButton", {{QStringLiteral("imageOff"), picture}}, "", true},
        {"ImageButton", {{QStringLiteral("imageOff"), picture}, {QStringLiteral("text"), QStringLiteral("Go")}}, "Go", true},
        {"ToggleButton", {{QStringLiteral("active"), false}}, "Off", false},
        {"ToggleButton", {{QStringLiteral("active"), QStringLiteral("true")}}, "On", false},
        {"ToggleButton", {{QStringLiteral("active"), true}, {QStringLiteral("imageOn"), picture}}, "", true},
        {"ToggleButton", {{QStringLiteral("active"), 1}, {QStringLiteral("textOn"), QStringLiteral("Run")}, {QStringLiteral("textOff"), QStringLiteral("Stop")}}, "Run", false},
        {"ToggleButton", {{QStringLiteral("active"), false}, {QStringLiteral("textOn"), QStringLiteral("Run")}, {QStringLiteral("textOff"), QStringLiteral("Stop")}}, "Stop", false},
        {"Button", {{QStringLiteral("text"), QStringLiteral("Start")}, {QStringLiteral("stateHit"), true}, {QStringLiteral("stateText"), QStringLiteral("Fault")}}, "Fault", false},
        {"Button", {{QStringLiteral("text"), QStringLiteral("Start")}, {QStringLiteral("stateHit"), false}, {QStringLiteral("stateText"), QStringLiteral("Fault")}}, "Start", false},
    };
    // Read again after each snapshot and not stored, as the change of kind may have replaced the
    // widget and its caption item.
    auto caption = [this]() { return findIn(find(QStringLiteral("host_b")), QStringLiteral("buttonCaption"))->property("text").toString(); };
    auto imageShown = [this]() { return findIn(find(QStringLiteral("host_b")), QStringLiteral("buttonImage"))->isVisible(); };
    for (const Case &c : cases) {
        show(QStringLiteral("Main"), {item("b", c.type, 100, 100, 160, 60, c.more)});
        EXPECT_EQ(caption(), QLatin1String(c.caption)) << c.type << " " << c.caption;
        EXPECT_EQ(imageShown(), c.image) << c.type << " " << c.caption;
    }

    // The fills: the plain blue by default, colorOn/colorOff for a toggle, stateColor on a hit.
    show(QStringLiteral("Main"),
         {item("plain", "Button", 20, 20, 160, 60, {{QStringLiteral("text"), QStringLiteral("Start")}}),
          item("on", "ToggleButton", 200, 20, 160, 60, {{QStringLiteral("active"), true}}),
          item("off", "ToggleButton", 380, 20, 160, 60, {{QStringLiteral("active"), false}}),
          item("hit", "Button", 560, 20, 160, 60, {{QStringLiteral("stateHit"), true}, {QStringLiteral("stateColor"), QStringLiteral("#DC2626")}, {QStringLiteral("stateText"), QStringLiteral("Fault")}}),
          item("pic", "ImageButton", 20, 120, 200, 120, {{QStringLiteral("imageOff"), picture}})});
    const QImage image = grab(QStringLiteral("buttons"));
    const struct
    {
        const char *id;
        const char *fill;
    } fills[] = {{"plain", "#3B82F6"}, {"on", "#22C55E"}, {"off", "#525252"}, {"hit", "#DC2626"}};
    // The sample point is a tenth across and a fifth down, away from the caption in the middle.
    // For the first button at 20,20 of size 160 x 60 that is the pixel 36,32.
    for (const auto &f : fills)
        EXPECT_TRUE(near(image.pixelColor(centreOf(find(QLatin1String("host_") + QLatin1String(f.id)), 0.1, 0.2).toPoint()), QColor(QLatin1String(f.fill)))) << f.id;

    // A toggle shows the expected state at once and follows the payload again once it agrees.
    const QVariantMap texts{{QStringLiteral("textOn"), QStringLiteral("Run")}, {QStringLiteral("textOff"), QStringLiteral("Stop")}};
    auto toggle = [&](bool active) {
        QVariantMap more = texts;
        more.insert(QStringLiteral("active"), active);
        show(QStringLiteral("Main"), {item("b", "ToggleButton", 100, 100, 160, 60, more)});
    };
    // Start of a sequence in which the payload is off, the operator taps, and the widget expects
    // on. From then on the payload is shown again only after it has once agreed with the expected
    // state.
    toggle(false);
    tap(centreOf(find(QStringLiteral("host_b"))));
    EXPECT_EQ(caption(), QStringLiteral("Run"));
    // A snapshot that still says off, as one made before the engine handled the tap would.
    // Following it would make the button flicker back, so "Run" has to stay.
    toggle(false);
    EXPECT_EQ(caption(), QStringLiteral("Run"));
    // The payload now agrees and the expectation is dropped; the text is the same, so the effect
    // can only be seen in the next step, where off is followed at once.
    toggle(true);
    EXPECT_EQ(caption(), QStringLiteral("Run"));
    toggle(false);
    EXPECT_EQ(caption(), QStringLiteral("Stop"));
}

TEST_F(Window, SteppersRollersListsAndTablesSendTheirInput)
{
    openPanel();
    const QVariantList options{row({{"label", QStringLiteral("Low")}, {"selected", false}}),
                               row({{"label", QStringLiteral("Mid")}, {"selected", true}}),
                               row({{"label", QStringLiteral("High")}, {"selected", false}})};
    const QVariantList alarms{row({{"id", QStringLiteral("a1")}, {"raiseText", QStringLiteral("12:00:01")}, {"severity", QStringLiteral("alarm")},
                                   {"message", QStringLiteral("Pump fault")}, {"ackable", true}}),
                              row({{"id", QStringLiteral("a2")}, {"raiseText", QStringLiteral("12:00:02")}, {"severity", QStringLiteral("warning")},
                                   {"message", QStringLiteral("Tank low")}, {"ackable", false}})};
    const QVariantList cells{QVariant(QStringList{QStringLiteral("A1"), QStringLiteral("3")}),
                             QVariant(QStringList{QStringLiteral("B2"), QStringLiteral("5")})};
    // Builds the same screen each time with another stepper value, so the later calls act like new
    // snapshots of a running engine and leave the other widgets as they are.
    auto screen = [&](double stepperValue) {
        show(QStringLiteral("Main"),
             {item("st", "Stepper", 20, 20, 180, 40, {{QStringLiteral("value"), stepperValue}, {QStringLiteral("step"), 2}, {QStringLiteral("max"), 6}, {QStringLiteral("min"), 0}, {QStringLiteral("decimals"), 0}}),
              item("rl", "Roller", 20, 80, 120, 90, {{QStringLiteral("optionRows"), options}, {QStringLiteral("selectedIndex"), 1}}),
              item("lv", "ListView", 160, 80, 140, 120, {{QStringLiteral("optionRows"), options}}),
              item("rb", "RadioButton", 20, 200, 140, 28, {{QStringLiteral("text"), QStringLiteral("Auto")}, {QStringLiteral("active"), true}}),
              item("img", "Image", 20, 240, 80, 80, {{QStringLiteral("src"), QStringLiteral(":/hmi/qml/idle-empty.png")}}),
              item("at", "AlarmTable", 320, 20, 460, 120, {{QStringLiteral("alarmRows"), alarms}}),
              item("plain", "Table", 320, 160, 220, 100, {{QStringLiteral("headers"), QStringLiteral("Code,Qty")}, {QStringLiteral("rowList"), cells}}),
              item("tb", "Table", 560, 160, 220, 100, {{QStringLiteral("headers"), QStringLiteral("Code,Qty")}, {QStringLiteral("rowList"), cells}, {QStringLiteral("scanReceive"), true}, {QStringLiteral("selectedRow"), 0}}),
              item("empty", "Table", 560, 280, 220, 100, {{QStringLiteral("headers"), QStringLiteral("Code,Qty")}, {QStringLiteral("scanReceive"), QStringLiteral("1")}})});
    };
    screen(5);
    takeEvents();
    auto inHost = [this](const char *host, const char *name) { return findIn(find(QLatin1String("host_") + QLatin1String(host)), QLatin1String(name)); };
    auto stepperText = [&]() { return inHost("st", "stepperValue")->property("text").toString(); };

    struct Tap
    {
        // A tap goes to the named child, or to the host when there is none, at a fraction of its
        // size. Besides the events, each row states which element should hold the capture
        // afterwards; an empty text means none.
        const char *host;
        const char *child;
        qreal fx, fy;
        const char *expected;
        const char *capture;
    };
    // A scanning table's header or empty body arms or ends its capture in the bridge; a row tap
    // arms it when needed and selects the row.
    const Tap taps[] = {
        {"rl", nullptr, 0.5, 0.2, "nudge:rl:-1", ""},
        {"rl", nullptr, 0.5, 0.8, "nudge:rl:1", ""},
        {"lv", "listRow2", 0.5, 0.5, "enter:lv:2", ""},
        {"rb", nullptr, 0.3, 0.5, "click:rb", ""},
        {"img", nullptr, 0.5, 0.5, "click:img", ""},
        {"at", "tableRow0", 0.5, 0.5, "ack:a1", ""},
        {"at", "tableRow1", 0.5, 0.5, "", ""},
        {"plain", "tableRow1", 0.5, 0.5, "", ""},
        {"plain", "tableHeader", 0.5, 0.5, "", ""},
        {"tb", "tableHeader", 0.5, 0.5, "", "tb"},
        {"tb", "tableHeader", 0.5, 0.5, "", ""},
        {"empty", nullptr, 0.5, 0.7, "", "empty"},
        {"tb", "tableRow1", 0.5, 0.5, "selectRow:tb:1", "tb"},
        {"tb", "tableRow0", 0.5, 0.5, "selectRow:tb:0", "tb"},
    };
    // The order of the taps is part of the test, since the capture is carried from one to the
    // next. The first header tap arms "tb", the second ends it, the empty table then takes it, and
    // a row tap moves it to "tb" again, where the last tap leaves it for the frame checks below.
    // The second alarm is not ackable, so its tap sends nothing.
    for (const Tap &t : taps) {
        QQuickItem *target = t.child ? inHost(t.host, t.child) : find(QLatin1String("host_") + QLatin1String(t.host));
        ASSERT_TRUE(target) << t.host << " " << (t.child ? t.child : "");
        tap(centreOf(target, t.fx, t.fy));
        EXPECT_EQ(describe(takeEvents()), QLatin1String(t.expected)) << t.host << " " << (t.child ? t.child : "");
        EXPECT_EQ(bridge->captureElementId(), QLatin1String(t.capture)) << t.host << " " << (t.child ? t.child : "");
    }
    // The armed table has its cyan frame.
    EXPECT_EQ(bridge->captureKind(), QStringLiteral("table"));
    // The frame exists only while armed: 3 pixels wide on the scanning table, 0 on the one that
    // does not scan.
    EXPECT_EQ(widgetOf("tb")->property("frameWidth").toInt(), 3);
    EXPECT_EQ(widgetOf("plain")->property("frameWidth").toInt(), 0);

    QStringList rollerRows;
    for (const char *name : {"rollerRow0", "rollerRow1", "rollerRow2"})
        rollerRows << inHost("rl", name)->property("text").toString();
    EXPECT_EQ(rollerRows, (QStringList{QStringLiteral("Low"), QStringLiteral("Mid"), QStringLiteral("High")}));
    const QImage image = grab(QStringLiteral("inputs"));
    // Sampled near the right end of the row, past its text. Row 1 is the one marked as selected in
    // the options.
    EXPECT_TRUE(near(image.pixelColor(centreOf(inHost("lv", "listRow1"), 0.9, 0.5).toPoint()), QColor(QStringLiteral("#1D4ED8"))));
    // The frame runs round the header and the rows too, not only below them.
    QQuickItem *armedTable = find(QStringLiteral("host_tb"));
    for (const QPointF &edge : {QPointF(1, 10), QPointF(armedTable->width() / 2, 1), QPointF(armedTable->width() - 2, 40)})
        EXPECT_TRUE(near(image.pixelColor(armedTable->mapToScene(edge).toPoint()), QColor(QStringLiteral("#38BDF8")))) << edge.x() << "," << edge.y();

    // The stepper shows the clamped next value at once and follows the payload once it gets there.
    EXPECT_EQ(stepperText(), QStringLiteral("5"));
    // From 5 with a step of 2 the result would be 7, which is above the maximum, so 6 is shown.
    // The event carries just the direction; the engine works out the new value itself.
    tap(centreOf(inHost("st", "stepUp")));
    EXPECT_EQ(describe(takeEvents()), QStringLiteral("nudge:st:1"));
    EXPECT_EQ(stepperText(), QStringLiteral("6"));
    // The payload is still at 5, so the stepper keeps its expected 6, the same rule as for
    // toggles: an older snapshot must not pull the text back.
    screen(5);
    EXPECT_EQ(stepperText(), QStringLiteral("6"));
    // With 6 the payload has caught up and the expectation ends; the 3 after it is therefore shown
    // at once. A step down from there gives 3 - 2 = 1.
    screen(6);
    screen(3);
    EXPECT_EQ(stepperText(), QStringLiteral("3"));
    tap(centreOf(inHost("st", "stepDown")));
    EXPECT_EQ(describe(takeEvents()), QStringLiteral("nudge:st:-1"));
    EXPECT_EQ(stepperText(), QStringLiteral("1"));
}

// One screen with every display kind once or more, grabbed a single time and then checked by
// pixels. Widgets that move or ease are waited for before the grab, because the picture has to
// show them at their final state.
TEST_F(Window, DisplayWidgetsDrawTheirPayload)
{
    openPanel();
    // Three bars with a largest value of 10: the second stands at half height, and the third is
    // negative, which must not draw below the foot or change the scale.
    const QVariantList bars{row({{"name", QStringLiteral("a")}, {"value", 10}}), row({{"name", QStringLiteral("b")}, {"value", 5}}),
                            row({{"name", QStringLiteral("c")}, {"value", -3}})};
    const QVariantList halves{row({{"name", QStringLiteral("a")}, {"value", 1}}), row({{"name", QStringLiteral("b")}, {"value", 1}})};
    const QVariantList audit{row({{"timeText", QStringLiteral("12:00")}, {"action", QStringLiteral("login")}, {"target", QStringLiteral("op")}, {"detail", QString()}})};
    show(QStringLiteral("Main"),
         {item("low", "Jar", 20, 20, 50, 100, {{QStringLiteral("value"), 10}, {QStringLiteral("lowLimit"), 20}, {QStringLiteral("highLimit"), 90}}),
          item("mid", "Jar", 80, 20, 50, 100, {{QStringLiteral("value"), 50}, {QStringLiteral("lowLimit"), 20}, {QStringLiteral("highLimit"), 90}}),
          item("high", "Jar", 140, 20, 50, 100, {{QStringLiteral("value"), 95}, {QStringLiteral("highLimit"), 90}, {QStringLiteral("unit"), QStringLiteral("%")}}),
          item("gauge", "Gauge", 200, 20, 120, 120, {{QStringLiteral("value"), 75}, {QStringLiteral("unit"), QStringLiteral("bar")}}),
          item("qr", "QrCode", 340, 20, 60, 60, {{QStringLiteral("modules"), QStringLiteral("1001")}, {QStringLiteral("moduleW"), 2}, {QStringLiteral("moduleH"), 2}}),
          item("bars", "Chart", 420, 20, 100, 100, {{QStringLiteral("chartItems"), bars}, {QStringLiteral("colors"), QStringLiteral("danger, #22C55E")}, {QStringLiteral("showLegend"), false}}),
          item("pie", "Chart", 540, 20, 100, 100, {{QStringLiteral("chartItems"), halves}, {QStringLiteral("chartType"), QStringLiteral("pie")}, {QStringLiteral("showLegend"), false}}),
          item("trend", "Trend", 20, 160, 200, 100, {{QStringLiteral("penTags"), QStringList{QStringLiteral("T1")}}, {QStringLiteral("penColors"), QStringList{QStringLiteral("#EF4444")}},
                                                     {QStringLiteral("samples"), QVariantMap{{QStringLiteral("T1"), QVariantList{50, 50, 50}}}}}),
          item("banner", "AlarmBanner", 240, 160, 300, 30, {{QStringLiteral("hasAlarms"), true}, {QStringLiteral("alarmText"), QStringLiteral("Pump fault")}}),
          item("quiet", "AlarmBanner", 240, 200, 300, 30),
          item("log", "AuditLog", 560, 160, 220, 120, {{QStringLiteral("auditRows"), audit}, {QStringLiteral("action"), QStringLiteral("login")}}),
          item("bar", "Barcode", 240, 240, 200, 60, {{QStringLiteral("modules"), QStringLiteral("1100110011")}, {QStringLiteral("moduleW"), 10}, {QStringLiteral("moduleH"), 1}, {QStringLiteral("codeText"), QStringLiteral("HMI-001")}}),
          item("clock", "AnalogClock", 460, 240, 80, 80, {{QStringLiteral("color"), QStringLiteral("#E5E7EB")}}),
          item("ticker", "MovingText", 20, 280, 200, 30, {{QStringLiteral("text"), QStringLiteral("Line 2 running")}, {QStringLiteral("speed"), 400}}),
          item("note", "TextArea", 560, 300, 220, 80, {{QStringLiteral("text"), QStringLiteral("Check the filter before every start of line 2.")}, {QStringLiteral("strokeWidth"), 1}}),
          item("stale", "Label", 20, 330, 200, 30, {{QStringLiteral("text"), QStringLiteral("T1")}, {QStringLiteral("quality"), QStringLiteral("bad")}}),
          item("fresh", "Label", 20, 370, 200, 30, {{QStringLiteral("text"), QStringLiteral("T2")}, {QStringLiteral("quality"), QStringLiteral("good")}})});
    QObject *gauge = widgetOf("gauge");
    ASSERT_TRUE(gauge);
    // The gauge eases its needle and arc to the value. Grabbing earlier would show a shorter arc,
    // and the pixel at the top of the dial would still be grey.
    ASSERT_TRUE(waitFor([gauge]() { return qAbs(gauge->property("shown").toDouble() - 75) <= 0.05; }, 5000));
    QObject *ticker = findIn(find(QStringLiteral("host_ticker")), QStringLiteral("movingText"));
    const double startX = ticker->property("x").toDouble();
    // The text's start position is not known, so any change of x within five seconds counts as
    // running.
    EXPECT_TRUE(waitFor([&]() { return ticker->property("x").toDouble() != startX; }, 5000));
    const QImage image = grab(QStringLiteral("display"));
    // Takes whole pixels inside the host, where expectPixels takes fractions. The code modules and
    // the gauge's arc need exact places, which are easier to state this way.
    auto at = [&](const char *id, int x, int y) { return image.pixelColor((find(QLatin1String("host_") + QLatin1String(id))->mapToScene(QPointF(x, y))).toPoint()); };

    // Sample points follow from the values. The low jar holds 10 of 100, so only its bottom tenth
    // is filled and 0.96 is needed to hit it; the middle one is half full, so 0.9 is inside and
    // 0.2 above. Three bars on 100 pixels with gaps of 4 are (100 - 8) / 3, about 30.7 wide, so
    // 0.15 lies in the first and 0.5 in the second.
    expectPixels(image, {
        {"low", 0.2, 0.96, "#EF4444", true},
        {"mid", 0.2, 0.9, "#3B82F6", true},
        {"mid", 0.2, 0.2, "#3B82F6", false},
        {"high", 0.2, 0.9, "#F59E0B", true},
        {"banner", 0.02, 0.1, "#7F1D1D", true},
        {"quiet", 0.02, 0.1, "#7F1D1D", false},
        // Bars scaled to the largest value, 4 px apart; the negative one counts as 0.
        {"bars", 0.15, 0.9, "#EF4444", true},
        {"bars", 0.5, 0.9, "#22C55E", true},
        {"bars", 0.5, 0.3, "#22C55E", false},
        // Pie from the top, clockwise: the first half on the right.
        {"pie", 0.75, 0.5, "#3B82F6", true},
        {"pie", 0.25, 0.5, "#F59E0B", true},
        {"trend", 0.5, 0.5, "#EF4444", true},
        {"trend", 0.5, 0.3, "#EF4444", false},
    });
    // Code modules: the QR code's 2-module quiet zone, then "10" over "01", 10 px each; the barcode's 20 px bars.
    const struct
    {
        const char *id;
        int x, y;
        bool dark;
    } modules[] = {{"qr", 5, 5, false}, {"qr", 25, 25, true}, {"qr", 35, 25, false}, {"qr", 25, 35, false}, {"qr", 35, 35, true},
                   {"bar", 5, 20, true}, {"bar", 25, 20, true}, {"bar", 45, 20, false}, {"bar", 65, 20, false}, {"bar", 85, 20, true}};
    // For the QR code 2 modules and twice 2 of margin make 6 across 60 pixels, 10 each, so 25,25
    // is the first module of the first row. The barcode has 10 modules on 200 pixels: x = 5, 25,
    // 45, 65 and 85 fall into modules 0 to 4, which read 1, 1, 0, 0, 1.
    for (const auto &mod : modules)
        EXPECT_EQ(near(at(mod.id, mod.x, mod.y), QColor(mod.dark ? "#111827" : "#F8FAFC")), true) << mod.id << " " << mod.x << "," << mod.y;
    // The gauge's value arc passes the top at three quarters; its track stays grey after the value.
    EXPECT_TRUE(near(at("gauge", 60, 8), QColor(QStringLiteral("#22C55E"))));
    EXPECT_TRUE(near(at("gauge", 109, 78), QColor(QStringLiteral("#374151"))));

    auto textOf = [this](const char *id, const char *name) { return findIn(find(QLatin1String("host_") + QLatin1String(id)), QLatin1String(name))->property("text").toString(); };
    EXPECT_EQ(textOf("gauge", "gaugeValue"), QStringLiteral("75 bar"));
    EXPECT_EQ(textOf("banner", "alarmBannerText"), QStringLiteral("Pump fault"));
    EXPECT_EQ(textOf("quiet", "alarmBannerText"), QStringLiteral("No active alarms"));
    EXPECT_EQ(textOf("log", "auditTitle"), QStringLiteral("Log: login"));
    // Bad quality dims the loader with the widget in it to 0.55, not the host; the opacity has to
    // be read from there.
    EXPECT_DOUBLE_EQ(findIn(find(QStringLiteral("host_stale")), QStringLiteral("widgetLoader"))->opacity(), 0.55);
    EXPECT_DOUBLE_EQ(findIn(find(QStringLiteral("host_fresh")), QStringLiteral("widgetLoader"))->opacity(), 1.0);
}

TEST_F(Window, FieldsBarsAndMenusFollowTheirPayloadKeys)
{
    openPanel();
    // The folder is deleted when this object goes out of scope, so it is made here, outside any
    // block, and lasts until the last picture has been loaded and grabbed.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(QStringLiteral("#DC2626")));
    const QString picturePath = dir.filePath(QStringLiteral("menu.png"));
    ASSERT_TRUE(picture.save(picturePath));
    show(QStringLiteral("Main"),
         {item("si", "StringInput", 20, 20, 200, 32, {{QStringLiteral("placeholder"), QStringLiteral("Batch code")}}),
          item("scan", "StringInput", 20, 70, 200, 32, {{QStringLiteral("value"), QStringLiteral("abc")}, {QStringLiteral("captureMode"), QStringLiteral("armed")}}),
          item("on", "CheckBox", 20, 120, 140, 28, {{QStringLiteral("active"), QStringLiteral("1")}, {QStringLiteral("text"), QStringLiteral("Pump")}}),
          item("off", "CheckBox", 20, 160, 140, 28, {{QStringLiteral("active"), QStringLiteral("false")}, {QStringLiteral("text"), QStringLiteral("Fan")}}),
          item("stick", "ValueStick", 260, 20, 40, 161, {{QStringLiteral("value"), 50}, {QStringLiteral("showScale"), true}}),
          item("bare", "ValueStick", 320, 20, 40, 161, {{QStringLiteral("value"), 50}}),
          item("pb", "ProgressBar", 400, 20, 200, 24, {{QStringLiteral("value"), 40}, {QStringLiteral("percent"), 40}}),
          item("quiet", "ProgressBar", 400, 60, 200, 24, {{QStringLiteral("value"), 40}, {QStringLiteral("showPercent"), QStringLiteral("false")}}),
          item("menu", "MenuBar", 0, 440, 800, 40, {{QStringLiteral("items"), QStringLiteral("Home=main, Setup")}, {QStringLiteral("image"), picturePath}})});
    takeEvents();
    // An armed scanning field takes the capture on a tap and shows the cyan frame.
    tap(centreOf(find(QStringLiteral("host_scan"))));
    // The bridge tells the two kinds of capture apart: "field" for a text input, "table" for a
    // scanning table. Checking the id alone would not show which one was armed.
    EXPECT_EQ(bridge->captureKind(), QStringLiteral("field"));
    EXPECT_EQ(bridge->captureElementId(), QStringLiteral("scan"));
    const QImage image = grab(QStringLiteral("fields"));

    // The stick is 161 pixels high so that its ticks, a quarter of 160 apart, fall on the whole
    // pixels 0, 40, 80, 120 and 160. The fractions 80 / 161 and 1 - 1 / 161 hit two of them, and
    // 0.4, at about 64, lies between two. Without a scale the bar takes the full width, so the
    // same 0.9 across is green.
    expectPixels(image, {
        {"si", 0.97, 0.5, "#64748B", true},
        {"scan", 0.5, 0.02, "#38BDF8", true},
        {"si", 0.5, 0.02, "#38BDF8", false},
        // Ticks at a quarter's distance on the right of the stick, which is half filled.
        {"stick", 0.9, 0.0, "#A3A3A3", true},
        {"stick", 0.9, 80.0 / 161, "#A3A3A3", true},
        {"stick", 0.9, 1.0 - 1.0 / 161, "#A3A3A3", true},
        {"stick", 0.9, 0.4, "#A3A3A3", false},
        {"stick", 0.4, 0.75, "#22C55E", true},
        {"stick", 0.4, 0.25, "#22C55E", false},
        {"bare", 0.9, 0.75, "#22C55E", true},
        // The menu's picture under the entries; the current screen's entry still highlighted.
        {"menu", 0.2, 0.5, "#DC2626", true},
        {"menu", 0.005, 0.5, "#3D7EA6", true},
    });
    auto child = [this](const char *id, const char *name) { return findIn(find(QLatin1String("host_") + QLatin1String(id)), QLatin1String(name)); };
    expectProperties({
        {"si", "stringInputPlaceholder", "visible", true},
        {"si", "stringInputPlaceholder", "text", QStringLiteral("Batch code")},
        {"scan", "stringInputPlaceholder", "visible", false},
        {"scan", "stringInputFrame", "border.width", 3},
        {"on", "checkBoxMark", "color", QColor(QStringLiteral("#3B82F6"))},
        {"off", "checkBoxMark", "color", QColor(Qt::transparent)},
        {"pb", "barPercent", "text", QStringLiteral("40%")},
        {"pb", "barPercent", "visible", true},
        {"quiet", "barPercent", "visible", false},
    });
    // The ticks are numbered from the bottom up: the last, number 4, is at the top with y = 0.
    EXPECT_EQ(child("stick", "barTick4")->property("y").toInt(), 0);
    // Without a scale the ticks are not created at all, as opposed to being there but hidden; the
    // search would find hidden ones.
    EXPECT_EQ(child("bare", "barTick0"), nullptr);
}

TEST_F(Window, SymbolsShowPicturesScenesAndPlayingGifs)
{
    openPanel();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two 4 x 4 frames, red then blue, 100 ms each, looping.
    static const char gif[] =
        "\x47\x49\x46\x38\x39\x61\x04\x00\x04\x00\xf1\x00\x00\xef\x44\x44\x3b\x82\xf6\x00\x00\x00\x00\x00\x00\x21\xff\x0b\x4e"
        "\x45\x54\x53\x43\x41\x50\x45\x32\x2e\x30\x03\x01\x00\x00\x00\x21\xf9\x04\x00\x0a\x00\x00\x00\x2c\x00\x00\x00\x00\x04"
        "\x00\x04\x00\x00\x02\x0a\x04\x08\x10\x20\x40\x80\x00\x01\x02\x05\x00\x21\xf9\x04\x00\x0a\x00\x00\x00\x2c\x00\x00\x00"
        "\x00\x04\x00\x04\x00\x00\x02\x0a\x4c\x98\x30\x61\xc2\x84\x09\x13\x26\x05\x00\x3b";
    const QString gifPath = dir.filePath(QStringLiteral("run.gif"));
    {
        // The inner block closes the file, and with it writes out what is buffered, before the
        // player opens the same path.
        QFile file(gifPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The array is a string literal, so sizeof counts the terminating zero, which is not part
        // of the picture data. The length cannot come from strlen, as the data itself holds zeros.
        file.write(gif, sizeof gif - 1);
    }
    QImage square(20, 20, QImage::Format_RGB32);
    square.fill(QColor(QStringLiteral("#F59E0B")));
    const QString squarePath = dir.filePath(QStringLiteral("square.png"));
    ASSERT_TRUE(square.save(squarePath));
    const QString svg = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><rect x="0" y="0" width="40" height="40" fill="#22C55E"/></svg>)");
    show(QStringLiteral("Main"),
         {item("pump", "PumpSymbol", 20, 20, 80, 80, {{QStringLiteral("svgText"), svg}, {QStringLiteral("src"), squarePath}}),
          item("fit", "Image", 120, 20, 160, 40, {{QStringLiteral("src"), squarePath}}),
          item("stretch", "Image", 120, 80, 160, 40, {{QStringLiteral("src"), squarePath}, {QStringLiteral("keepAspect"), false}}),
          item("fault", "Image", 300, 20, 100, 60, {{QStringLiteral("src"), squarePath}, {QStringLiteral("stateHit"), true},
                                                    {QStringLiteral("stateColor"), QStringLiteral("#7F1D1D")}, {QStringLiteral("stateText"), QStringLiteral("Fault")}}),
          item("idle", "Image", 420, 20, 60, 60, {{QStringLiteral("src"), squarePath}, {QStringLiteral("active"), false}}),
          item("run", "Gif", 500, 20, 80, 80, {{QStringLiteral("src"), gifPath}}),
          item("missing", "Image", 600, 20, 60, 60, {{QStringLiteral("src"), dir.filePath(QStringLiteral("gone.png"))}}),
          item("scene", "Scene_Tank", 20, 140, 160, 80, {{QStringLiteral("svgText"), svg}})});
    // A guarded pointer, because the next screen may delete the widget. It then turns null instead
    // of dangling, and the ASSERT near the end can tell whether the player was kept.
    QPointer<QObject> player = findIn(find(QStringLiteral("host_run")), QStringLiteral("symbolGif"));
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->property("playing").toBool());
    EXPECT_EQ(player->property("frameCount").toInt(), 2);
    // The frame showing at this moment depends on timing, so the test takes it as it is and waits
    // for any other one.
    const int firstFrame = player->property("currentFrame").toInt();
    EXPECT_TRUE(waitFor([&]() { return player->property("currentFrame").toInt() != firstFrame; }, 5000));
    // The scene is drawn off the window's thread and shown when ready.
    QImage image;
    // A new picture is grabbed on every pass until the scene's green appears, as the drawing
    // arrives some time after the snapshot. The last grab stays in the variable and serves all
    // checks that follow.
    ASSERT_TRUE(waitFor([&]() {
        image = grab(QStringLiteral("symbols"));
        return near(image.pixelColor(centreOf(find(QStringLiteral("host_scene"))).toPoint()), QColor(QStringLiteral("#22C55E")));
    }, 5000));
    // The square of 20 x 20 in a box of 160 x 40 grows to 40 x 40 in the middle, from x = 60 to
    // 100, so 0.05 across is empty; without kept aspect it covers that point too. In the 100 x 60
    // box of "fault" the picture takes x = 20 to 80, and 0.05 shows the state colour beside it.
    expectPixels(image, {
        // The scene drawing wins over the plain picture of the symbol.
        {"pump", 0.5, 0.5, "#22C55E", true},
        // Kept aspect: a square in the middle of a wide box; stretched: the whole box.
        {"fit", 0.5, 0.5, "#F59E0B", true},
        {"fit", 0.05, 0.5, "#F59E0B", false},
        {"stretch", 0.05, 0.5, "#F59E0B", true},
        // A state hit without a state picture fills behind the picture and writes its text over it.
        {"fault", 0.05, 0.1, "#7F1D1D", true},
        {"fault", 0.5, 0.9, "#F59E0B", true},
        {"missing", 0.5, 0.5, "#1E1E1E", true},
    });
    // Either frame may be showing when the picture is taken, so both colours are accepted.
    EXPECT_TRUE(near(image.pixelColor(centreOf(find(QStringLiteral("host_run"))).toPoint()), QColor(QStringLiteral("#EF4444")))
                || near(image.pixelColor(centreOf(find(QStringLiteral("host_run"))).toPoint()), QColor(QStringLiteral("#3B82F6"))));
    // A symbol that is not active is dimmed to 0.55; one without an active key at all counts as
    // active and keeps its full opacity.
    EXPECT_DOUBLE_EQ(widgetOf("idle")->property("opacity").toDouble(), 0.55);
    EXPECT_DOUBLE_EQ(widgetOf("fit")->property("opacity").toDouble(), 1.0);
    // The gif of a screen kept hidden in its slot stops.
    show(QStringLiteral("Other"), {item("x", "Label", 0, 0, 10, 10)});
    ASSERT_TRUE(player);
    EXPECT_FALSE(player->property("playing").toBool());
}

TEST_F(Window, TrendsChartsAndListsDrawTheirDetails)
{
    openPanel();
    // Two pens with two samples each. The first rises from 0 to 100 over the whole time from 0 to
    // 1000, the second is level at 50 but has its first sample at 500, which is what makes the two
    // ways of placing points differ.
    const QVariantMap samples{{QStringLiteral("T1"), QVariantList{0, 100}}, {QStringLiteral("T2"), QVariantList{50, 50}}};
    const QVariantMap times{{QStringLiteral("T1"), QVariantList{0, 1000}}, {QStringLiteral("T2"), QVariantList{500, 1000}}};
    const QStringList pens{QStringLiteral("T1"), QStringLiteral("T2")};
    const QVariantList two{row({{"name", QStringLiteral("a")}, {"value", 10}}), row({{"name", QStringLiteral("b")}, {"value", 10}})};
    const QVariantList alarms{row({{"id", QStringLiteral("a1")}, {"raiseText", QStringLiteral("t")}, {"severity", QStringLiteral("alarm")}, {"message", QStringLiteral("m")}}),
                              row({{"id", QStringLiteral("a2")}, {"raiseText", QStringLiteral("t")}, {"severity", QStringLiteral("Warning")}, {"message", QStringLiteral("m")}}),
                              row({{"id", QStringLiteral("a3")}, {"raiseText", QStringLiteral("t")}, {"severity", QStringLiteral("info")}, {"message", QStringLiteral("m")}}),
                              row({{"id", QStringLiteral("a4")}, {"raiseText", QStringLiteral("t")}, {"severity", QStringLiteral("alarm")}, {"message", QStringLiteral("m")},
                                   {"state", QStringLiteral("acked")}, {"ackable", true}})};
    show(QStringLiteral("Main"),
         {item("hist", "Trend", 20, 20, 200, 100, {{QStringLiteral("penTags"), pens}, {QStringLiteral("samples"), samples},
                                                   {QStringLiteral("sampleTimes"), times}, {QStringLiteral("historyMode"), true}}),
          item("live", "Trend", 240, 20, 200, 100, {{QStringLiteral("penTags"), pens}, {QStringLiteral("samples"), samples},
                                                   {QStringLiteral("sampleTimes"), times}}),
          item("bars", "Chart", 460, 20, 100, 100, {{QStringLiteral("chartItems"), two}}),
          item("pie", "Chart", 580, 20, 200, 100, {{QStringLiteral("chartItems"), two}, {QStringLiteral("chartType"), QStringLiteral("donut")}}),
          item("alarms", "AlarmTable", 20, 140, 300, 120, {{QStringLiteral("alarmRows"), alarms}}),
          item("none", "AlarmTable", 340, 140, 200, 80, {{QStringLiteral("emptyText"), QStringLiteral("Keine Alarme")}}),
          item("log", "AuditLog", 560, 140, 220, 80),
          item("typed", "Table", 460, 280, 320, 100, {{QStringLiteral("headers"), QStringLiteral("Code, Qty")}, {QStringLiteral("rows"), QStringLiteral("A1,3;B2,5")}}),
          item("r1", "RadioButton", 20, 280, 140, 28, {{QStringLiteral("active"), QStringLiteral("1")}, {QStringLiteral("colorOn"), QStringLiteral("#EF4444")}, {QStringLiteral("text"), QStringLiteral("Manual")}}),
          item("r0", "RadioButton", 20, 320, 140, 28, {{QStringLiteral("active"), false}, {QStringLiteral("text"), QStringLiteral("Auto")}}),
          item("note", "TextArea", 200, 280, 240, 80, {{QStringLiteral("text"), QStringLiteral("Right\naligned")}, {QStringLiteral("align"), QStringLiteral("right")},
                                                       {QStringLiteral("background"), QStringLiteral("#0C4A6E")}})});
    // Canvases paint on their own turn: wait until the last one drawn shows its legend.
    QImage image;
    // Two signs are awaited in the same picture: the second legend square of the donut and the
    // second pen of the history trend. Grabbing and testing in one step makes sure the picture
    // kept is the one that showed both.
    ASSERT_TRUE(waitFor([&]() {
        image = grab(QStringLiteral("details"));
        return near(image.pixelColor(centreOf(find(QStringLiteral("host_pie")), 137.0 / 200, 0.25).toPoint()), QColor(QStringLiteral("#F59E0B")))
               && near(image.pixelColor(centreOf(find(QStringLiteral("host_hist")), 0.75, 0.5).toPoint()), QColor(QStringLiteral("#3B82F6")));
    }, 5000));
    // With 70 of 200 pixels kept for the legend, the donut's middle is at 130 / 2 = 65; 89 and 41
    // are 24 to the right and left of it. In the history the rising pen is at 25 after a quarter
    // of the time, so near 0.75 of the height from the top, and the level pen is absent there; the
    // live trend spreads the samples evenly and shows it.
    expectPixels(image, {
        // History: the second pen starts half way, at its first time; live: it spans the width.
        {"hist", 0.75, 0.5, "#3B82F6", true},
        {"hist", 0.25, 0.5, "#3B82F6", false},
        {"hist", 0.25, 0.74, "#22C55E", true},
        {"live", 0.25, 0.5, "#3B82F6", true},
        // Bars leave an 18 px row for their names.
        {"bars", 0.05, 0.5, "#3B82F6", true},
        {"bars", 0.05, 0.95, "#3B82F6", false},
        {"bars", 0.95, 0.5, "#F59E0B", true},
        // A donut is drawn as a pie that leaves 70 px on the right for the legend squares.
        {"pie", 89.0 / 200, 0.5, "#3B82F6", true},
        {"pie", 41.0 / 200, 0.5, "#F59E0B", true},
        {"pie", 137.0 / 200, 0.09, "#3B82F6", true},
        {"pie", 137.0 / 200, 0.25, "#F59E0B", true},
        {"note", 0.05, 0.9, "#0C4A6E", true},
    });
    auto child = [this](const char *id, const char *name) { return findIn(find(QLatin1String("host_") + QLatin1String(id)), QLatin1String(name)); };
    EXPECT_TRUE(child("hist", "trendHistoryMark")->isVisible());
    EXPECT_FALSE(child("live", "trendHistoryMark")->isVisible());

    // Severity colours of the level column, letter case aside.
    const struct
    {
        const char *row, *severity, *colour;
    } levels[] = {{"tableRow0", "alarm", "#F87171"}, {"tableRow1", "Warning", "#FBBF24"}, {"tableRow2", "info", "#93C5FD"}};
    for (const auto &l : levels) {
        QQuickItem *line = child("alarms", l.row);
        ASSERT_TRUE(line) << l.row;
        QColor colour;
        // The cells are told apart by their text, so the level cell is the one that reads as the
        // severity. If no cell matches, the colour stays invalid and the comparison below fails.
        for (QQuickItem *cell : line->childItems())
            if (cell->property("text").toString() == QLatin1String(l.severity))
                colour = cell->property("color").value<QColor>();
        EXPECT_EQ(colour, QColor(QLatin1String(l.colour))) << l.severity;
    }
    // The message of an alarm waiting for its acknowledgement is bright, of one acknowledged muted.
    const auto messageColour = [&](const char *line) {
        // The rows use "m" as message and "t" as time, so the message cell can be found by its
        // text alone. A missing row gives an invalid colour, which matches neither of the two
        // expected ones.
        QColor colour;
        if (QQuickItem *cells = child("alarms", line))
            for (QQuickItem *cell : cells->childItems())
                if (cell->property("text").toString() == QLatin1String("m"))
                    colour = cell->property("color").value<QColor>();
        return colour;
    };
    EXPECT_EQ(messageColour("tableRow0"), QColor(QStringLiteral("#E5E7EB")));
    EXPECT_EQ(messageColour("tableRow3"), QColor(QStringLiteral("#94A3B8")));
    expectProperties({
        {"none", "tableEmpty", "text", QStringLiteral("Keine Alarme")},
        {"none", "tableEmpty", "visible", true},
        {"alarms", "tableEmpty", "visible", false},
        {"log", "tableEmpty", "text", QStringLiteral("No operations")},
        {"log", "auditTitle", "text", QStringLiteral("Operation log")},
        {"r1", "radioDot", "visible", true},
        {"r1", "radioDot", "color", QColor(QStringLiteral("#EF4444"))},
        {"r0", "radioDot", "visible", false},
        {"note", "textAreaText", "horizontalAlignment", int(Qt::AlignRight)},
        {"note", "textAreaText", "text", QStringLiteral("Right\naligned")},
    });
    // A table given as text: ";" between rows and "," between cells.
    QStringList cells;
    for (const char *name : {"tableRow0", "tableRow1"}) {
        // Empty cells are left out of the list; "A1,3;B2,5" must give two rows of two cells in
        // reading order, and no third row may have been made from the end of the text.
        QQuickItem *line = child("typed", name);
        ASSERT_TRUE(line) << name;
        for (QQuickItem *cell : line->childItems())
            if (!cell->property("text").toString().isEmpty())
                cells << cell->property("text").toString();
    }
    EXPECT_EQ(cells, (QStringList{"A1", "3", "B2", "5"}));
    EXPECT_EQ(child("typed", "tableRow2"), nullptr);
}

TEST_F(Window, ValueWidgetsShowNoTextForAValueThatIsNoNumber)
{
    openPanel();
    const struct
    {
        const char *type, *text;
    } widgets[] = {{"Led", "ledText"}, {"Numeric", "numericText"}, {"Gauge", "gaugeValue"}, {"Jar", "jarValue"}, {"Stepper", "stepperValue"}};
    const struct
    {
        QVariant value;
        const char *shown;
    } values[] = {{12.5, "12.5 bar"}, {QStringLiteral("12.5"), "12.5 bar"}, {QStringLiteral("abc"), ""}, {true, ""}, {QVariant(), ""}, {QString(), ""}};
    // Each value is given to all five kinds at once. A number and a text that reads as one are
    // shown with one decimal and the unit; a word, a bool, a missing value and an empty text leave
    // the field blank, without the unit standing alone.
    for (const auto &v : values) {
        QVariantList elements;
        int x = 10;
        for (const auto &w : widgets) {
            QVariantMap more{{QStringLiteral("decimals"), 1}, {QStringLiteral("unit"), QStringLiteral("bar")}};
            // An invalid QVariant stands for a payload that has no value key. It must not be put
            // in as an empty entry, since that would be a different case.
            if (v.value.isValid())
                more.insert(QStringLiteral("value"), v.value);
            elements << item(w.type, w.type, x, 20, 140, 100, more);
            // Widgets of 140 pixels every 150: the fifth starts at 610 and ends at 750, inside the
            // 800 of the panel.
            x += 150;
        }
        show(QStringLiteral("Main"), elements);
        for (const auto &w : widgets) {
            QQuickItem *text = findIn(find(QLatin1String("host_") + QLatin1String(w.type)), QLatin1String(w.text));
            ASSERT_TRUE(text) << w.type;
            EXPECT_EQ(text->property("text").toString(), QLatin1String(v.shown)) << w.type << " " << v.value.toString().toStdString();
        }
        // A step from no number asks the engine without guessing the result.
        if (QLatin1String(v.shown).isEmpty()) {
            // The stepper normally shows the expected result of a step at once. From a text or
            // nothing there is no sum to make, so the event still goes out but the field stays
            // empty.
            takeEvents();
            tap(centreOf(findIn(find(QStringLiteral("host_Stepper")), QStringLiteral("stepUp"))));
            EXPECT_EQ(describe(takeEvents()), QStringLiteral("nudge:Stepper:1"));
            EXPECT_EQ(findIn(find(QStringLiteral("host_Stepper")), QStringLiteral("stepperValue"))->property("text").toString(), QString());
        }
    }
}

TEST_F(Window, MovingTextRunsInItsDirection)
{
    openPanel();
    const struct
    {
        const char *direction;
        bool vertical;
        int sign; // +1: enters from the far side and moves back; -1: enters from the near side
    } cases[] = {{"left", false, 1}, {"LEFT", false, 1}, {"right", false, -1}, {"up", true, 1}, {"down", true, -1}, {"", false, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.direction);
        // The speed of 0 is raised to 1, and at one pixel a second the text hardly moves by
        // itself, which keeps the position set below the one that is measured.
        show(QStringLiteral("Main"), {item("m", "MovingText", 100, 100, 300, 200,
                                           {{QStringLiteral("direction"), QLatin1String(c.direction)}, {QStringLiteral("speed"), 0}})});
        QObject *widget = widgetOf("m");
        QQuickItem *label = findIn(find(QStringLiteral("host_m")), QStringLiteral("movingText"));
        ASSERT_TRUE(widget && label);
        // A speed below 1 still moves at 1 px/s.
        EXPECT_DOUBLE_EQ(widget->property("speed").toDouble(), 1.0);
        // The distance is set by hand and the label read straight after, with no event loop in
        // between, so the exact comparison is possible.
        widget->setProperty("travelled", 50);
        const double along = c.vertical ? label->y() : label->x();
        const double across = c.vertical ? label->x() : label->y();
        const double extent = c.vertical ? 200 : 300;
        const double size = c.vertical ? label->height() : label->width();
        // With 50 pixels travelled in a box of 300 x 200, "left" has its x at 300 - 50 = 250 and
        // "up" its y at 200 - 50 = 150. "right" and "down" start wholly outside, so they stand at
        // minus their own size plus 50. Across the direction the text is centred. An empty or
        // differently cased direction is taken as "left" in the cases above.
        EXPECT_DOUBLE_EQ(along, c.sign > 0 ? extent - 50 : -size + 50);
        EXPECT_DOUBLE_EQ(across, c.vertical ? (300 - label->width()) / 2 : (200 - label->height()) / 2);
    }
    // The last element had no text, in which case the widget shows a text of its own instead of
    // running empty.
    EXPECT_EQ(findIn(find(QStringLiteral("host_m")), QStringLiteral("movingText"))->property("text").toString(), QStringLiteral("Scrolling text"));
}

TEST_F(Window, DisabledWidgetsTakeNoInput)
{
    openPanel();
    const QVariantList options{row({{"label", QStringLiteral("Low")}}), row({{"label", QStringLiteral("High")}})};
    const QVariantList alarms{row({{"id", QStringLiteral("a1")}, {"severity", QStringLiteral("alarm")}, {"ackable", true}})};
    const struct
    {
        const char *type;
        QVariantMap more;
    } widgets[] = {
        {"Button", {}}, {"ToggleButton", {}}, {"Switch", {}}, {"Numeric", {}}, {"StringInput", {}}, {"Stepper", {}}, {"Led", {}},
        {"Jar", {}}, {"Gauge", {}}, {"Bar", {}}, {"Roller", {{QStringLiteral("optionRows"), options}}},
        {"ComboBox", {{QStringLiteral("optionRows"), options}}}, {"ListView", {{QStringLiteral("optionRows"), options}}},
        {"Calendar", {{QStringLiteral("year"), 2026}, {QStringLiteral("month"), 3}}}, {"Slider", {}}, {"CheckBox", {}},
        {"RadioButton", {}}, {"Image", {}}, {"Hotspot", {}}, {"Table", {{QStringLiteral("scanReceive"), true}}},
        {"AlarmTable", {{QStringLiteral("alarmRows"), alarms}}}, {"LoginPanel", {}},
    };
    // Payloads may carry the flag as a bool or as text. The text "false" is not empty, so a widget
    // that merely tested for truth in JavaScript would take it as enabled.
    for (const QVariant &off : {QVariant(false), QVariant(QStringLiteral("false"))}) {
        QVariantList elements;
        int i = 0;
        for (const auto &w : widgets) {
            QVariantMap more = w.more;
            more.insert(QStringLiteral("enable"), off);
            // Six columns of 130 by 115 pixels. The 22nd and last widget has i = 21, so column 3
            // and row 3: it starts at 400,355 and ends at 520,460, still inside the panel, where a
            // mouse event can reach it.
            elements << item(w.type, w.type, 10 + (i % 6) * 130, 10 + (i / 6) * 115, 120, 105, more);
            ++i;
        }
        show(QStringLiteral("Main"), elements);
        grab(QStringLiteral("disabled"));
        takeEvents();
        for (const auto &w : widgets) {
            QQuickItem *host = find(QLatin1String("host_") + QLatin1String(w.type));
            ASSERT_TRUE(host) << w.type;
            // Three heights at four fifths of the width, because the kinds have their active parts
            // in different places: the buttons of a stepper at the side, the upper and lower
            // halves of a roller, the rows of a list.
            for (qreal fy : {0.25, 0.5, 0.75}) {
                QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, centreOf(host, 0.8, fy).toPoint());
                QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, centreOf(host, 0.8, fy).toPoint());
            }
            EXPECT_EQ(describe(takeEvents()), QString()) << w.type << " " << off.toString().toStdString();
            // Arming a capture sends no event, so the empty event text alone would not notice a
            // table or field that still took the tap.
            EXPECT_TRUE(bridge->captureElementId().isEmpty()) << w.type;
        }
    }
}

TEST_F(Window, AnimationsRunOnlyWhileTheirConditionHolds)
{
    openPanel();
    struct Case
    {
        QVariantMap payload;
        bool running;
    };
    // A type other than "none" runs unless animEnabled is false. With the condition "active" the
    // element's state decides, with "value" its value: 5 lies within 1 to 10 and runs, 20 does
    // not, and without limits 0 runs too. The names of type and condition are taken in any letter
    // case.
    const QList<Case> cases{
        {{{QStringLiteral("animType"), QStringLiteral("Blink")}}, true},
        {{{QStringLiteral("animType"), QStringLiteral("none")}}, false},
        {{}, false},
        {{{QStringLiteral("animType"), QStringLiteral("blink")}, {QStringLiteral("animEnabled"), false}}, false},
        {{{QStringLiteral("animType"), QStringLiteral("rotate")}, {QStringLiteral("animWhen"), QStringLiteral("active")}, {QStringLiteral("active"), false}}, false},
        {{{QStringLiteral("animType"), QStringLiteral("rotate")}, {QStringLiteral("animWhen"), QStringLiteral("Active")}, {QStringLiteral("active"), QStringLiteral("1")}}, true},
        {{{QStringLiteral("animType"), QStringLiteral("scale")}, {QStringLiteral("animWhen"), QStringLiteral("value")}, {QStringLiteral("value"), 5}, {QStringLiteral("animMin"), 1}, {QStringLiteral("animMax"), 10}}, true},
        {{{QStringLiteral("animType"), QStringLiteral("scale")}, {QStringLiteral("animWhen"), QStringLiteral("value")}, {QStringLiteral("value"), 20}, {QStringLiteral("animMin"), 1}, {QStringLiteral("animMax"), 10}}, false},
        {{{QStringLiteral("animType"), QStringLiteral("movex")}, {QStringLiteral("animWhen"), QStringLiteral("value")}, {QStringLiteral("value"), 0}}, true},
    };
    auto stage = [this]() { return findIn(find(QStringLiteral("host_a")), QStringLiteral("stage")); };
    auto transforms = [&]() {
        // Rotating, scaling and moving work through one entry in the stage item's transform list,
        // so the number of entries shows whether such an animation is attached. A blink changes
        // the opacity and adds no entry.
        QQmlListReference list(stage(), "transform");
        return list.count();
    };
    for (const Case &c : cases) {
        QVariantMap more = c.payload;
        more.insert(QStringLiteral("background"), QStringLiteral("#F59E0B"));
        show(QStringLiteral("Main"), {item("a", "Label", 100, 100, 120, 40, more)});
        // The payload as JSON is used as the failure message, because the cases have no names and
        // differ only in their keys.
        const QByteArray label = QJsonDocument(QJsonObject::fromVariantMap(c.payload)).toJson(QJsonDocument::Compact);
        EXPECT_EQ(find(QStringLiteral("host_a"))->property("animRunning").toBool(), c.running) << label.constData();
        const QString type = c.payload.value(QStringLiteral("animType")).toString().toLower();
        EXPECT_EQ(transforms(), c.running && type != QLatin1String("blink") ? 1 : 0) << label.constData();
    }
    // A blink fades the widget; once it stops, the widget is drawn at full opacity again.
    show(QStringLiteral("Main"), {item("a", "Label", 100, 100, 120, 40, {{QStringLiteral("animType"), QStringLiteral("blink")}, {QStringLiteral("animPeriod"), 200}})});
    // An opacity below 0.9 shows that the fade is under way. The next snapshot has no animation
    // keys, so the checks after it see whether the stage was put back instead of stopping half
    // faded.
    EXPECT_TRUE(waitFor([&]() { return stage()->opacity() < 0.9; }, 5000));
    show(QStringLiteral("Main"), {item("a", "Label", 100, 100, 120, 40)});
    EXPECT_DOUBLE_EQ(stage()->opacity(), 1.0);
    EXPECT_EQ(transforms(), 0);
}

TEST_F(Window, PasswordUsersTypeOnTheCharacterKeyboard)
{
    session = QJsonObject{{QStringLiteral("requireLogin"), true},
                          {QStringLiteral("users"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("eng")},
                                                                           {QStringLiteral("name"), QStringLiteral("Engineer")},
                                                                           {QStringLiteral("secretKind"), QStringLiteral("password")}}}}};
    open();
    show(QStringLiteral("Main"), {});
    QQuickItem *login = find(QStringLiteral("loginPad"));
    ASSERT_TRUE(login->isVisible());
    QQuickItem *keyboard = find(QStringLiteral("charKeyboard"));
    EXPECT_FALSE(keyboard->isVisible());
    tap(centreOf(find(QStringLiteral("charKeyboardButton"))));
    ASSERT_TRUE(keyboard->isVisible());

    // Printable characters without blanks are kept; the rest is dropped.
    for (const QString &c : {QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("~"), QString(QChar(0xE9)), QStringLiteral("\t"), QStringLiteral("Z"), QStringLiteral("/")})
        call(login, "typeChar", {c});
    // Of the seven characters tried, the blank, the accented letter and the tab are dropped,
    // leaving "a~Z/". Four characters are not enough for a password login; the two typed below
    // bring it to six, which is.
    EXPECT_EQ(login->property("secret").toString(), QStringLiteral("a~Z/"));
    EXPECT_FALSE(login->property("canLogin").toBool());
    // Typing into the field keeps the same characters.
    QQuickItem *field = find(QStringLiteral("charKeyboardField"));
    // Key events go to the item with the focus, and the field gets it some time after the keyboard
    // opens. Typing earlier would lose the first characters.
    ASSERT_TRUE(waitFor([field]() { return field->hasActiveFocus(); }, 5000));
    for (char c : {'b', ' ', 'c'})
        QTest::keyClick(window, c);
    EXPECT_EQ(login->property("secret").toString(), QStringLiteral("a~Z/bc"));
    EXPECT_TRUE(login->property("canLogin").toBool());
    grab(QStringLiteral("login-keyboard"));
    // The secret already has six characters and forty more are offered; it stops growing at 32,
    // where the rest is ignored rather than refused as a whole.
    for (int i = 0; i < 40; ++i)
        call(login, "typeChar", {QStringLiteral("x")});
    EXPECT_EQ(login->property("secret").toString().size(), 32);
    // Escape closes just the character keyboard. The secret typed on it is kept, as the login sent
    // afterwards still has all 32 characters.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(keyboard->isVisible());
    takeEvents();
    QMetaObject::invokeMethod(login, "submit");
    const QList<UiEvent> sent = takeEvents();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).type, Hmi::UiLogin);
    EXPECT_EQ(sent.at(0).value.toString().size(), 32);
    // The pad forgets the secret once it has been sent, so it does not stay in the window while
    // the engine checks it.
    EXPECT_TRUE(login->property("secret").toString().isEmpty());
}

TEST_F(Window, ShapesDrawTheirGeometry)
{
    openPanel();
    const QString red = QStringLiteral("#EF4444");
    show(QStringLiteral("Main"),
         {item("still", "Pipe", 20, 20, 200, 30, {{QStringLiteral("flow"), false}, {QStringLiteral("active"), true}, {QStringLiteral("strokeWidth"), 16}}),
          item("moving", "Pipe", 20, 70, 200, 30, {{QStringLiteral("active"), QStringLiteral("true")}, {QStringLiteral("strokeWidth"), 16}}),
          item("bare", "Pipe", 20, 120, 200, 30, {{QStringLiteral("showFlow"), QStringLiteral("0")}, {QStringLiteral("active"), true}, {QStringLiteral("strokeWidth"), 16}}),
          item("bend", "Pipe", 240, 20, 120, 120, {{QStringLiteral("points"), QStringLiteral("0.1,0.1; 0.9,0.1 | 0.9 0.9")}, {QStringLiteral("strokeWidth"), 12}}),
          item("left", "Triangle", 380, 20, 80, 60, {{QStringLiteral("direction"), QStringLiteral("left")}, {QStringLiteral("background"), red}}),
          item("arrow", "Arrow", 480, 20, 120, 60, {{QStringLiteral("stroke"), red}}),
          item("half", "Arc", 620, 20, 100, 100, {{QStringLiteral("ratio"), 0.5}, {QStringLiteral("spanAngle"), 360}, {QStringLiteral("startAngle"), -90},
                                                   {QStringLiteral("pie"), true}, {QStringLiteral("stroke"), red}, {QStringLiteral("background"), QStringLiteral("#1F2937")}}),
          item("tri", "Polygon", 20, 180, 100, 100, {{QStringLiteral("regular"), true}, {QStringLiteral("sides"), 3}, {QStringLiteral("background"), red}}),
          item("dashed", "Rectangle", 140, 180, 120, 80, {{QStringLiteral("strokeWidth"), 4}, {QStringLiteral("lineStyle"), QStringLiteral("dash")}, {QStringLiteral("stroke"), red}}),
          item("hot", "Hotspot", 300, 180, 60, 60)});
    struct Flow
    {
        const char *id;
        bool shown, moving;
    };
    // Three pipes with an active state: "still" has its flow switched off but keeps the flow line,
    // "moving" shows it running, and "bare" hides the line, in which case nothing runs either. The
    // flags come as bool and as text here.
    for (const Flow &f : {Flow{"still", true, false}, Flow{"moving", true, true}, Flow{"bare", false, false}}) {
        EXPECT_EQ(widgetOf(f.id)->property("flowShown").toBool(), f.shown) << f.id;
        EXPECT_EQ(widgetOf(f.id)->property("flowing").toBool(), f.moving) << f.id;
    }
    QObject *moving = widgetOf("moving");
    const double offset = moving->property("flowOffset").toDouble();
    EXPECT_TRUE(waitFor([&]() { return moving->property("flowOffset").toDouble() != offset; }, 5000));
    const QImage image = grab(QStringLiteral("shapes"));
    // Half a turn from -90 degrees, which is the top, covers the right side, so the left side
    // shows the background colour instead. An arrow has only a stroke in its payload and is still
    // filled; a triangle that points left is empty in its left corners and filled at the right
    // ones.
    expectPixels(image, {
        // Pointing left: the tip on the left edge's middle, the right corners filled.
        {"left", 0.9, 0.1, "#EF4444", true},
        {"left", 0.1, 0.1, "#EF4444", false},
        // An arrow without a fill takes its stroke colour: shaft and head, not the corners.
        {"arrow", 0.3, 0.5, "#EF4444", true},
        {"arrow", 0.9, 0.5, "#EF4444", true},
        {"arrow", 0.1, 0.1, "#EF4444", false},
        // Half of a full turn from the top, clockwise: the right half.
        {"half", 0.75, 0.5, "#EF4444", true},
        {"half", 0.25, 0.5, "#EF4444", false},
        {"half", 0.25, 0.5, "#1F2937", true},
        // A regular triangle from the top: the top middle filled, the top corners empty.
        {"tri", 0.5, 0.3, "#EF4444", true},
        {"tri", 0.1, 0.1, "#EF4444", false},
        {"dashed", 0.5, 0.5, "#EF4444", false},
        {"hot", 0.5, 0.5, "#1E1E1E", true},
        // The still pipe shows its flow line in the middle of the shell; the bare one its shell only.
        {"bare", 0.5, 0.5, "#38BDF8", false},
        {"bare", 0.5, 0.5, "#64748B", true},
        // Flanges at the bend of a pipe with points.
        {"bend", 0.9, 0.1, "#334155", true},
    });
    // Dashes leave gaps along the border.
    QQuickItem *dashed = find(QStringLiteral("host_dashed"));
    int gaps = 0;
    int inks = 0;
    // The border is 4 pixels wide, so y = 2 runs along its middle. The 100 points from x = 10 to
    // 109 leave the corners out, and each counts as either ink or gap; more than 20 of both show a
    // dashed line rather than a full or a missing one.
    for (int x = 10; x < 110; ++x)
        (near(image.pixelColor(dashed->mapToScene(QPointF(x, 2)).toPoint()), QColor(red)) ? inks : gaps) += 1;
    EXPECT_GT(inks, 20);
    EXPECT_GT(gaps, 20);
    bool flowInk = false;
    QQuickItem *still = find(QStringLiteral("host_still"));
    // The flow line is dashed as well, so one fixed point might lie in a gap. The whole length is
    // searched at half the height until a point in its colour is found, with a wider tolerance
    // because the line is thin.
    for (int x = 0; x < 200 && !flowInk; ++x)
        flowInk = near(image.pixelColor(still->mapToScene(QPointF(x, 15)).toPoint()), QColor(QStringLiteral("#38BDF8")), 40);
    EXPECT_TRUE(flowInk);
    takeEvents();
    // A hotspot draws nothing, as the ground colour in its middle showed, but still takes the tap.
    // It sends a plain click without press and release.
    tap(centreOf(find(QStringLiteral("host_hot"))));
    EXPECT_EQ(describe(takeEvents()), QStringLiteral("click:hot"));
}

TEST_F(Window, RecipeReportAndLoginPanels)
{
    openPanel();
    const QVariantList recipes{row({{"id", QStringLiteral("r1")}, {"name", QStringLiteral("Day")}}),
                               row({{"id", QStringLiteral("r2")}, {"name", QStringLiteral("Night")}})};
    const QVariantList reports{row({{"id", QStringLiteral("shift")}, {"name", QStringLiteral("Shift report")}})};
    show(QStringLiteral("Main"),
         {item("rp", "RecipePanel", 20, 20, 240, 180, {{QStringLiteral("recipes"), recipes}, {QStringLiteral("currentRecipeId"), QStringLiteral("r2")}}),
          item("none", "RecipePanel", 280, 20, 240, 180),
          item("rep", "ReportPanel", 540, 20, 240, 120, {{QStringLiteral("reports"), reports}}),
          item("lp", "LoginPanel", 20, 220, 240, 80, {{QStringLiteral("loggedIn"), false}}),
          item("lp2", "LoginPanel", 280, 220, 240, 80, {{QStringLiteral("loggedIn"), true}, {QStringLiteral("userName"), QStringLiteral("Anna")}}),
          item("odd", "Mystery", 540, 220, 120, 60)});
    grab(QStringLiteral("panels"));
    takeEvents();
    auto inHost = [this](const char *host, const char *name) { return findIn(find(QLatin1String("host_") + QLatin1String(host)), QLatin1String(name)); };
    struct Tap
    {
        const char *host;
        const char *child;
        const char *expected;
    };
    // The current recipe is chosen until another is tapped; Load and Save take the chosen one.
    const Tap taps[] = {
        {"rp", "recipeLoad", "load:r2"},
        {"rp", "panelRow0", ""},
        {"rp", "recipeSave", "save:r1"},
        // Without a recipe the buttons are off, so the tap is one on the panel.
        {"none", "recipeLoad", "momentary:none:1 momentary:none:0 click:none"},
        {"rep", "panelRow0", "report:shift"},
        // Without users the bridge opens no login pad, so only the press reaches the engine.
        {"lp", nullptr, "momentary:lp:1 momentary:lp:0"},
        {"odd", nullptr, "momentary:odd:1 momentary:odd:0 click:odd"},
    };
    // The taps on "rp" build on each other: Load takes the current recipe r2, the tap on the first
    // row chooses r1 and sends nothing, and Save then takes r1. Changing the order would change
    // the expected ids.
    for (const Tap &t : taps) {
        QQuickItem *target = t.child ? inHost(t.host, t.child) : find(QLatin1String("host_") + QLatin1String(t.host));
        ASSERT_TRUE(target) << t.host << " " << (t.child ? t.child : "");
        tap(centreOf(target));
        EXPECT_EQ(describe(takeEvents()), QLatin1String(t.expected)) << t.host << " " << (t.child ? t.child : "");
    }
    EXPECT_EQ(inHost("lp", "loginPanelUser")->property("text").toString(), QStringLiteral("Not logged in"));
    EXPECT_EQ(inHost("lp2", "loginPanelUser")->property("text").toString(), QStringLiteral("User: Anna"));
}

// The window on a real engine thread with a pack of its own.
class RuntimeWindow : public ::testing::Test
{
protected:
    void open(const QStringList &files, const QString &runtimeJson = QStringLiteral("{}"),
              const QStringList &screens = {QStringLiteral("Main")})
    {
        // Writes a pack from strings of the form "path=content", starts an engine thread on it and
        // puts a bridge and a window on that engine. An ASSERT that fails in here ends only this
        // function, so each test asks HasFatalFailure() after the call, before it uses the window
        // or engine pointers.
        const QString pack = box.path(QStringLiteral("pack"));
        writePack(pack, screens, files + QStringList{QStringLiteral("runtime.json=") + runtimeJson});
        Hmi::RuntimeConfig config;
        // The settings are read back from the pack's runtime.json, so what a test passes as text,
        // such as a login rule or ports, reaches the engine and the window alike. The device size
        // is set after that and wins over the file, which keeps the window at 800 x 480.
        Hmi::loadRuntimeJson(&config, QDir(pack).filePath(QStringLiteral("runtime.json")));
        config.deviceWidth = 800;
        config.deviceHeight = 480;
        QString error;
        ASSERT_TRUE(thread.start(config, pack, QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res"), &error))
            << error.toStdString();
        // The engine lives on the thread just started. It may be handed to the bridge from here,
        // but the tests read and change its state through invokeMethod, which runs the code on the
        // engine's own thread.
        engine = thread.engine();
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        bridge = std::make_unique<ScreenBridge>(engine, config, true, QString(), false);
        window = loadMainQml(bridge.get(), &qml);
        ASSERT_TRUE(window);
    }
    // The engine's web gateway on these ports, and its page in headless chromium.
    void openPage(int httpPort, int wsPort)
    {
        Hmi::RuntimeConfig config;
        config.httpPort = httpPort;
        config.wsPort = wsPort;
        // The gateway serves the same engine the window shows, so page and window see the same
        // tags. Its settings are fresh apart from the two ports, which must match those in the
        // pack's runtime.json, as the callers pass both from the same variables.
        webGateway = std::make_unique<Hmi::NetGateway>(engine, QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/gateway/web"), config);
        QString error;
        ASSERT_TRUE(webGateway->start(&error)) << error.toStdString();
        webPage = std::make_unique<WebPagePeer>();
        // The function passed along is called while the browser is being waited for. It keeps this
        // thread's events moving; otherwise the wait would hold up whatever on this thread has to
        // answer the page.
        ASSERT_TRUE(webPage->open(quint16(httpPort), []() { QCoreApplication::processEvents(); }));
    }
    // The window's screen grabbed, and the page's screen in the browser, each kept under `name`, once
    // both show the elements k0 to k<count - 1> and the gauges' needles eased to their values.
    void screenPictures(const QString &name, int count, QImage *windowPicture, QImage *pagePicture)
    {
        // Brings window and page to the same state and takes a picture of each. First each element
        // is awaited on both sides, then time is given for easing, then both are captured and
        // brought to the same pixel format, so that later code can cut the same rectangle from
        // either.
        const auto idle = []() { QCoreApplication::processEvents(); };
        for (int n = 0; n < count; ++n) {
            const QString id = QStringLiteral("k%1").arg(n);
            ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("host_") + id) != nullptr; })) << id.toStdString();
            ASSERT_TRUE(webPage->command("look " + id.toUtf8(), 70000, idle).startsWith("look ")) << id.toStdString();
        }
        QTest::qWait(500);
        // The world item is grabbed and not the whole window, so the margins beside a fitted
        // screen are left out and pixel 0,0 is the corner of the screen, as in the page's picture.
        QQuickItem *world = item(QStringLiteral("world"));
        ASSERT_TRUE(world);
        QSharedPointer<QQuickItemGrabResult> grab = world->grabToImage();
        bool ready = false;
        QObject::connect(grab.data(), &QQuickItemGrabResult::ready, [&ready]() { ready = true; });
        ASSERT_TRUE(waitFor([&ready]() { return ready; }));
        *windowPicture = grab->image().convertToFormat(QImage::Format_RGB32);
        const QString file = box.path(name + QStringLiteral(".png"));
        ASSERT_EQ(webPage->command("screen " + file.toUtf8(), 70000, idle), "ok");
        *pagePicture = QImage(file).convertToFormat(QImage::Format_RGB32);
        QuorvantisTest::keepScreenshot(*windowPicture, QStringLiteral("palisade-window/window-%1.png").arg(name));
        QuorvantisTest::keepScreenshot(*pagePicture, QStringLiteral("palisade-window/web-page-%1.png").arg(name));
        // The callers cut equal rectangles out of both pictures. With sizes that differ, such a
        // comparison would set unrelated places against each other, so it ends here.
        ASSERT_EQ(pagePicture->size(), windowPicture->size());
    }
    // Taken down from the outside in: the page before the gateway it talks to, the QML before the
    // bridge it is bound to, and the engine's thread last, because gateway and bridge both hold a
    // pointer to the engine on it.
    void TearDown() override
    {
        webPage.reset();
        webGateway.reset();
        qml.reset();
        bridge.reset();
        thread.stop();
    }
    QVariant tag(const char *id)
    {
        // The lambda runs on the engine's thread while this one waits, so the local variable can
        // be captured by reference. The value is that of a single moment; tests that expect a
        // change poll it with waitFor. Called from the engine's own thread this kind of connection
        // would deadlock.
        QVariant v;
        QMetaObject::invokeMethod(engine, [&]() { v = engine->readTag(QLatin1String(id)).value; }, Qt::BlockingQueuedConnection);
        return v;
    }
    // The visible item of that name.
    QQuickItem *item(const QString &name) const
    {
        // Skips hidden children together with all that is below them, unlike the search of the
        // other fixture. Null therefore means "not shown", and the tests use it both to wait for a
        // dialog and to wait until it has gone. The lambda is held in a std::function because it
        // has to call itself.
        std::function<QQuickItem *(QQuickItem *)> findIn = [&](QQuickItem *root) -> QQuickItem * {
            for (QQuickItem *child : root->childItems()) {
                if (!child->isVisible())
                    continue;
                if (child->objectName() == name)
                    return child;
                if (QQuickItem *hit = findIn(child))
                    return hit;
            }
            return nullptr;
        };
        return findIn(window->contentItem());
    }
    static QPoint centre(QQuickItem *it) { return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint(); }
    void tapItem(const QString &name)
    {
        // The item has to be visible, as item() finds no other. A failed ASSERT marks the test as
        // failed but only leaves this helper, so the test itself goes on to its next line.
        QQuickItem *it = item(name);
        ASSERT_TRUE(it) << name.toStdString();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(it));
    }
    void tapKeys(std::initializer_list<const char *> labels)
    {
        // Looks each key up again after the tap before it, as the pads change labels and a dialog
        // may have taken the place of a pad.
        for (const char *label : labels) {
            QQuickItem *key = keyOf(window->contentItem(), QString::fromUtf8(label));
            ASSERT_TRUE(key) << label;
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(key));
        }
    }
    void save(const QString &name)
    {
        QSharedPointer<QQuickItemGrabResult> grabbed = window->contentItem()->grabToImage();
        bool ready = false;
        QObject::connect(grabbed.data(), &QQuickItemGrabResult::ready, [&ready]() { ready = true; });
        waitFor([&ready]() { return ready; });
        QuorvantisTest::keepScreenshot(grabbed->image(), QStringLiteral("palisade-window/%1.png").arg(name));
    }

    // Declared first and so destroyed last: the sandbox holds the pack folder, which the engine
    // uses for as long as its thread runs.
    LogSandbox box;
    Hmi::DataThread thread;
    Hmi::Engine *engine = nullptr;
    std::unique_ptr<ScreenBridge> bridge;
    std::unique_ptr<QQmlApplicationEngine> qml;
    // Owned by the QML engine above; TearDown resets that, after which this pointer must not be
    // used.
    QQuickWindow *window = nullptr;
    std::unique_ptr<Hmi::NetGateway> webGateway;
    std::unique_ptr<WebPagePeer> webPage;
};

// A held button is on while held and off once let go, a confirm button writes
// after 确定, and a numeric entry typed on the pad's keys lands in its tag and
// shows on the screen.
TEST_F(RuntimeWindow, ItsButtonsAndPadsOperateTheEngine)
{
    open({QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_A","type":"INT","kind":"internal"},)"
                         R"({"id":"HMI_Motor","type":"BOOL","kind":"internal"},)"
                         R"({"id":"HMI_Valve","type":"BOOL","kind":"internal","confirmWrite":true}]})"),
          QStringLiteral(R"(screens/Main.json={"screenId":"Main","width":800,"height":480,"elements":[)"
                         R"({"id":"jog","type":"Button","x":20,"y":20,"w":120,"h":50,"props":{"text":"Jog"},)"
                         R"("actions":[{"cmd":"momentary","var":"HMI_Motor"}]},)"
                         R"({"id":"sure","type":"Button","x":20,"y":90,"w":120,"h":50,"props":{"text":"Set 6","confirm":true},)"
                         R"("actions":[{"cmd":"write","var":"HMI_A","value":6}]},)"
                         R"({"id":"num","type":"Numeric","x":20,"y":160,"w":120,"h":50,"props":{"min":0,"max":100,"decimals":0},)"
                         R"("bindings":[{"prop":"value","var":"HMI_A"}]},)"
                         R"({"id":"valve","type":"Button","x":20,"y":230,"w":120,"h":50,"props":{"text":"Open valve"},)"
                         R"("actions":[{"cmd":"write","var":"HMI_Valve","value":true}]}]})")});
    // open() can only end itself on a failure. Going on without this check would use an engine or
    // window that was not set up.
    if (HasFatalFailure())
        return;
    // The first screen comes from the engine thread, so unlike with hand-made snapshots the
    // elements are not there when open() returns and have to be waited for.
    ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("host_num")) != nullptr; }));

    // The point is taken once, so that press and release meet the same place even if a snapshot
    // arrives between them.
    const QPoint jog = centre(item(QStringLiteral("host_jog")));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, jog);
    EXPECT_TRUE(waitFor([&]() { return tag("HMI_Motor").toBool(); }));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, jog);
    EXPECT_TRUE(waitFor([&]() { return !tag("HMI_Motor").toBool(); }));
    // A release followed by a late repeat of the press would turn the tag on again. Such an event
    // cannot be waited for, so the test lets some time pass and looks once more.
    QTest::qWait(300);
    EXPECT_FALSE(tag("HMI_Motor").toBool());

    tapItem(QStringLiteral("host_sure"));
    ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("confirmDialog")) != nullptr; }));
    // The dialog is up and the write must still be pending: the tag has its start value 0, and
    // becomes 6 only after the answer.
    EXPECT_EQ(tag("HMI_A").toInt(), 0);
    tapKeys({"确定"});
    EXPECT_TRUE(waitFor([&]() { return tag("HMI_A").toInt() == 6; }));

    tapItem(QStringLiteral("host_num"));
    ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("numpad")) != nullptr; }));
    // The pad opens with the 6 written in the step before. One backspace removes it, and 4 and 2
    // make 42; without it the entry would be 642, above the element's maximum.
    tapKeys({"\u232B", "4", "2", "确定"});
    EXPECT_TRUE(waitFor([&]() { return tag("HMI_A").toInt() == 42; }));
    EXPECT_TRUE(waitFor([&]() { return showsText(item(QStringLiteral("host_num")), QStringLiteral("42")); }));
    save(QStringLiteral("real-engine"));

    // A button writing a tag marked confirm asks too: cancelled it writes nothing.
    tapItem(QStringLiteral("host_valve"));
    ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("confirmDialog")) != nullptr; }));
    tapKeys({"取消"});
    // That nothing is written cannot be seen as a change, so a fixed pause gives an unwanted write
    // the time to show before the tag is read.
    QTest::qWait(200);
    EXPECT_FALSE(tag("HMI_Valve").toBool());
    tapItem(QStringLiteral("host_valve"));
    ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("confirmDialog")) != nullptr; }));
    tapKeys({"确定"});
    EXPECT_TRUE(waitFor([&]() { return tag("HMI_Valve").toBool(); }));
}

// A button held on the panel goes off however its hold ends: let go, the
// window left, the display no longer beating (its thread stuck past the hold
// watchdog), and the login session timing out while it is held.
TEST_F(RuntimeWindow, AHeldButtonGoesOffHoweverItsHoldEnds)
{
    // The pack sets an idle timeout of one second, and its only user has a PIN hash made here from
    // a known PIN, so the last case can log in on the pad. The timeout matters to that case alone,
    // as nobody is logged in during the others.
    open({QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_Motor","type":"BOOL","kind":"internal"}]})"),
          QStringLiteral(R"(users.json={"users":[{"id":"op","name":"Operator","level":3,"pinHash":"%1"}]})")
              .arg(Hmi::makeSecretHash(QStringLiteral("1234"))),
          QStringLiteral(R"(screens/Main.json={"screenId":"Main","width":800,"height":480,"elements":[)"
                         R"({"id":"jog","type":"Button","x":20,"y":20,"w":120,"h":50,"props":{"text":"Jog"},)"
                         R"("actions":[{"cmd":"momentary","var":"HMI_Motor"}]},)"
                         R"({"id":"who","type":"LoginPanel","x":20,"y":200,"w":240,"h":80}]})")},
         QStringLiteral(R"({"security":{"idleTimeoutSec":1}})"));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("host_jog")) != nullptr; }));
    const QPoint jog = centre(item(QStringLiteral("host_jog")));
    QWindow other;
    other.resize(10, 10);
    // The name is for the failure trace. "before" runs ahead of the press and "end" while the
    // button is held; either may be empty. In the session case there is no end on purpose, since
    // the timeout alone has to release the button.
    struct Case
    {
        const char *name;
        std::function<void()> before;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"let go", {}, [&]() { QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, jog); }},
        {"the window is left", {},
         [&]() {
             other.show();
             other.requestActivate();
         }},
        {"the display stops beating", {}, []() { QThread::msleep(1600); }},
        {"the session times out",
         [&]() {
             tapItem(QStringLiteral("host_who"));
             ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("loginPad")) != nullptr; }));
             tapKeys({"1", "2", "3", "4", "登录"});
             ASSERT_TRUE(waitFor([&]() { return bridge->userName() == QLatin1String("Operator"); }));
         },
         {}},
    };
    // Each case presses the button, waits until the tag is on, lets its own cause end the hold and
    // waits until the tag is off. The steps after that bring mouse and focus back to a known state
    // for the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case in which another window takes the focus leaves this one inactive, so it is made
        // active again before each press.
        window->requestActivate();
        waitFor([&]() { return window->isActive(); }, 5000);
        if (c.before)
            c.before();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, jog);
        ASSERT_TRUE(waitFor([&]() { return tag("HMI_Motor").toBool(); }));
        if (c.end)
            c.end();
        // The limit is wide, as the ways differ in speed: a release acts at once, the watchdog and
        // the session timeout need their time to run out.
        EXPECT_TRUE(waitFor([&]() { return !tag("HMI_Motor").toBool(); }, 10000));
        // Sent in every case, also where the hold was already over, because the test's mouse
        // button is still down then and the next press needs it up.
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, jog);
        other.hide();
        QTest::qWait(100);
        // Looked at once more after the late release and a short pause: neither may switch the tag
        // on again.
        EXPECT_FALSE(tag("HMI_Motor").toBool());
    }
    // The last case logged a user in; an empty name shows that the session itself ended and the
    // button was not let go for some other reason.
    EXPECT_TRUE(waitFor([&]() { return bridge->userName().isEmpty(); }));
}

// Entries of tags marked confirm ask first on the panel: 取消 writes nothing
// and is recorded as declined, 确定 writes what was typed.
TEST_F(RuntimeWindow, EntriesOfTagsMarkedConfirmAskFirst)
{
    // One tag carries the mark as "confirmWrite", the other as "confirm"; both spellings have to
    // lead to the question. Neither element has a confirm key of its own, so the question comes
    // from the tag.
    open({QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_Sp","type":"INT","kind":"internal","confirmWrite":true},)"
                         R"({"id":"HMI_Name","type":"STRING","kind":"internal","confirm":true}]})"),
          QStringLiteral(R"(screens/Main.json={"screenId":"Main","width":800,"height":480,"elements":[)"
                         R"({"id":"sp","type":"Numeric","x":20,"y":20,"w":120,"h":50,"props":{"min":0,"max":100,"decimals":0},)"
                         R"("bindings":[{"prop":"value","var":"HMI_Sp"}]},)"
                         R"({"id":"name","type":"StringInput","x":20,"y":100,"w":200,"h":50,)"
                         R"("bindings":[{"prop":"value","var":"HMI_Name"}]}]})")});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("host_name")) != nullptr; }));
    // Reads the audit entries on the engine's thread and keeps those of refused actions as
    // "target|detail". The target is the element's id, not the tag's.
    const auto declines = [&]() {
        QStringList list;
        QMetaObject::invokeMethod(engine, [&]() {
            for (const Hmi::AuditRecord &r : engine->history().auditEntries(0, 0, QString(), 0)) {
                if (r.action == QLatin1String("declined"))
                    list.append(r.target + QLatin1Char('|') + r.detail);
            }
        }, Qt::BlockingQueuedConnection);
        return list;
    };
    // Declining comes first, while both tags still have their start values; after the confirmed
    // pass one could not tell a refused write from one that wrote the same value again.
    for (const char *answer : {"取消", "确定"}) {
        SCOPED_TRACE(answer);
        const bool yes = QString::fromUtf8(answer) == QStringLiteral("确定");
        tapItem(QStringLiteral("host_sp"));
        ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("numpad")) != nullptr; }));
        tapKeys({"\u232B", "4", "2", "确定"});
        ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("confirmDialog")) != nullptr; }));
        // The pad's own OK closes the pad but only brings up the question. The pause gives a write
        // that did not wait for the answer time to show.
        QTest::qWait(200);
        EXPECT_EQ(tag("HMI_Sp").toInt(), 0);
        tapKeys({answer});
        EXPECT_TRUE(waitFor([&]() { return item(QStringLiteral("confirmDialog")) == nullptr; }));
        // After a refusal the expected value is the old 0, which holds from the start, so this
        // wait checks little on that pass; the list of declines at the end covers it.
        EXPECT_TRUE(waitFor([&]() { return tag("HMI_Sp").toInt() == (yes ? 42 : 0); }));

        tapItem(QStringLiteral("host_name"));
        ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("textPad")) != nullptr; }));
        // The pad may open with the tag's present text, so it is cleared first. "A", the case key
        // and "b" then make "Ab".
        tapKeys({"清空", "A", "ABC", "b", "确定"});
        ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("confirmDialog")) != nullptr; }));
        tapKeys({answer});
        EXPECT_TRUE(waitFor([&]() { return item(QStringLiteral("confirmDialog")) == nullptr; }));
        EXPECT_TRUE(waitFor([&]() { return tag("HMI_Name").toString() == (yes ? QStringLiteral("Ab") : QString()); }));
    }
    // The refusal of "sp" came first and that of "name" second, so the list runs from the newest
    // entry to the oldest. The confirmed pass added nothing to it.
    EXPECT_EQ(declines(), QStringList({"name|enter", "sp|enter"}));
}

// A required login: a wrong PIN shows the engine's reason on the pad, the
// right one takes the pad away and the login panel names the user; tapping
// the panel logs out and the pad comes back.
TEST_F(RuntimeWindow, TheLoginPadLogsInAndThePanelLogsOut)
{
    open({QStringLiteral(R"(users.json={"users":[{"id":"op","name":"Operator","level":3,"pinHash":"%1"}]})")
              .arg(Hmi::makeSecretHash(QStringLiteral("1234"))),
          QStringLiteral(R"(screens/Main.json={"screenId":"Main","width":800,"height":480,"elements":[)"
                         R"({"id":"who","type":"LoginPanel","x":20,"y":20,"w":240,"h":80}]})")},
         QStringLiteral(R"({"security":{"requireLogin":true}})"));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("loginPad")) != nullptr; }));
    // A PIN of the right length but the wrong digits, so the pad lets it go and the refusal comes
    // from the engine.
    tapKeys({"9", "9", "9", "9", "登录"});
    EXPECT_TRUE(waitFor([&]() { return !bridge->loginError().isEmpty(); }));
    // The wording is the engine's; the test does not fix it but asks that the pad shows the very
    // text the bridge holds.
    EXPECT_TRUE(showsText(item(QStringLiteral("loginPad")), bridge->loginError())) << bridge->loginError().toStdString();
    save(QStringLiteral("login-refused"));
    EXPECT_TRUE(item(QStringLiteral("loginPad")) != nullptr);

    // Typed without clearing anything first. This works only if the pad dropped the refused
    // digits, as otherwise 99991234 would be sent.
    tapKeys({"1", "2", "3", "4", "登录"});
    EXPECT_TRUE(waitFor([&]() { return item(QStringLiteral("loginPad")) == nullptr; }));
    EXPECT_TRUE(waitFor([&]() { return showsText(item(QStringLiteral("host_who")), QStringLiteral("User: Operator")); }));
    save(QStringLiteral("logged-in"));

    // For a logged-in user the panel's tap means logging out. As this pack requires a login, the
    // pad then comes back by itself.
    tapItem(QStringLiteral("host_who"));
    EXPECT_TRUE(waitFor([&]() { return item(QStringLiteral("loginPad")) != nullptr; }));
    EXPECT_EQ(bridge->userName(), QString());
}

// Without a required login the panel opens the pad on a tap and 取消 closes it again.
TEST_F(RuntimeWindow, TheLoginPanelOpensAPadThatCanBeCancelled)
{
    open({QStringLiteral(R"(users.json={"users":[{"id":"op","level":3,"pinHash":"%1"}]})")
              .arg(Hmi::makeSecretHash(QStringLiteral("1234"))),
          QStringLiteral(R"(screens/Main.json={"screenId":"Main","width":800,"height":480,"elements":[)"
                         R"({"id":"who","type":"LoginPanel","x":20,"y":20,"w":240,"h":80}]})")});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitFor([&]() { return showsText(item(QStringLiteral("host_who")), QStringLiteral("Not logged in")); }));
    // With users in the pack but no login required the screen starts free, so the pad may appear
    // only after the tap on the panel.
    EXPECT_EQ(item(QStringLiteral("loginPad")), nullptr);
    tapItem(QStringLiteral("host_who"));
    ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("loginPad")) != nullptr; }));
    // The user without a name is offered by its id.
    EXPECT_NE(keyOf(item(QStringLiteral("loginPad")), QStringLiteral("op")), nullptr);
    tapKeys({"取消"});
    EXPECT_TRUE(waitFor([&]() { return item(QStringLiteral("loginPad")) == nullptr; }));
    // Closing the pad must leave the runtime in its open state and not turn the cancelled login
    // into a demand for one.
    EXPECT_FALSE(bridge->needLogin());
}

// A popup opened by a button: its own button writes, the page below takes no
// tap while it is open, and a tap on the dimmed page closes it.
TEST_F(RuntimeWindow, PopupsTakeTheirOwnTapsAndCloseOnTheDimmedPage)
{
    // Both screens have to be named in the list at the end as well as written as files. Main's
    // button "below" is placed at the bottom left, away from the popup's own button, and writes 1
    // where the popup writes 9, so the tag tells which of the two was reached.
    open({QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_A","type":"INT","kind":"internal"}]})"),
          QStringLiteral(R"(screens/Main.json={"screenId":"Main","width":800,"height":480,"elements":[)"
                         R"({"id":"pop","type":"Button","x":20,"y":20,"w":120,"h":50,"props":{"text":"Open"},)"
                         R"("actions":[{"cmd":"openPopup","screenId":"P"}]},)"
                         R"({"id":"below","type":"Button","x":20,"y":400,"w":120,"h":50,"props":{"text":"Below"},)"
                         R"("actions":[{"cmd":"write","var":"HMI_A","value":1}]}]})"),
          QStringLiteral(R"(screens/P.json={"screenId":"P","kind":"popup","width":300,"height":200,"elements":[)"
                         R"({"id":"set","type":"Button","x":90,"y":75,"w":120,"h":50,"props":{"text":"Set 9"},)"
                         R"("actions":[{"cmd":"write","var":"HMI_A","value":9}]}]})")},
         QStringLiteral("{}"), {QStringLiteral("Main"), QStringLiteral("P")});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("host_pop")) != nullptr; }));
    tapItem(QStringLiteral("host_pop"));
    ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("host_set")) != nullptr; }));
    EXPECT_EQ(bridge->popupScreenId(), QStringLiteral("P"));
    save(QStringLiteral("popup"));
    tapItem(QStringLiteral("host_set"));
    EXPECT_TRUE(waitFor([&]() { return tag("HMI_A").toInt() == 9; }));

    // The page's own button lies under the dimmed area: the tap closes the popup and writes nothing.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(80, 425));
    // The point 80,425 is the middle of "below": 20 + 120 / 2 and 400 + 50 / 2. The dimmed layer
    // above the page has to take this tap.
    EXPECT_TRUE(waitFor([&]() { return item(QStringLiteral("popupDim")) == nullptr; }));
    EXPECT_EQ(bridge->popupScreenId(), QString());
    // After the pause the tag must still hold the popup's 9; a 1 would mean that the tap went
    // through to the page.
    QTest::qWait(200);
    EXPECT_EQ(tag("HMI_A").toInt(), 9);
    // The same button works once the popup is closed, which shows that the earlier tap met the
    // right place and was held back by the popup.
    tapItem(QStringLiteral("host_below"));
    EXPECT_TRUE(waitFor([&]() { return tag("HMI_A").toInt() == 1; }));
}

// An alarm raised in the engine shows in the banner and the table; tapping its
// row acknowledges it in the engine.
TEST_F(RuntimeWindow, AnAlarmRowIsAcknowledgedByATap)
{
    open({QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_Hot","type":"BOOL","kind":"internal"}]})"),
          QStringLiteral(R"(alarms.json={"alarms":[{"id":"hot","var":"HMI_Hot","message":"Oven too hot","severity":"alarm"}]})"),
          QStringLiteral(R"(screens/Main.json={"screenId":"Main","width":800,"height":480,"elements":[)"
                         R"({"id":"banner","type":"AlarmBanner","x":0,"y":0,"w":800,"h":40},)"
                         R"({"id":"list","type":"AlarmTable","x":0,"y":60,"w":800,"h":300}]})")});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("host_list")) != nullptr; }));
    // Channel and write go in one call on the engine's thread, so no other work of that thread can
    // come between them. The write raises the alarm, as the pack ties it to this BOOL tag.
    QMetaObject::invokeMethod(engine, [&]() {
        engine->setCurrentChannel(QStringLiteral("local"));
        engine->validatedWrite(QStringLiteral("HMI_Hot"), true);
    }, Qt::BlockingQueuedConnection);
    EXPECT_TRUE(waitFor([&]() { return showsText(item(QStringLiteral("host_banner")), QStringLiteral("Oven too hot")); }));
    ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("tableRow0")) != nullptr; }));
    save(QStringLiteral("alarm-table"));
    // Returns the state of the first active alarm, or an empty text when there is none, since
    // first() must not be called on an empty list. An acknowledged alarm is still among the active
    // ones while its tag stays on, which is why "acked" can be read here.
    const auto state = [&]() {
        QString s;
        QMetaObject::invokeMethod(engine, [&]() {
            s = engine->alarms().active.isEmpty() ? QString() : engine->alarms().active.first().state;
        }, Qt::BlockingQueuedConnection);
        return s;
    };
    EXPECT_EQ(state(), QStringLiteral("active"));
    tapItem(QStringLiteral("tableRow0"));
    EXPECT_TRUE(waitFor([&]() { return state() == QStringLiteral("acked"); })) << state().toStdString();
}

// The recipe panel of a real pack: a tapped recipe loads into its tags with
// the toast "Recipe loaded."; a refused one shows the engine's reason.
TEST_F(RuntimeWindow, TheRecipePanelLoadsWhatIsTapped)
{
    open({QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_Sugar","type":"INT","kind":"internal"},)"
                         R"({"id":"HMI_Fixed","type":"INT","kind":"internal","rw":"r"}]})"),
          QStringLiteral(R"(recipes.json={"currentRecipeId":"first","recipes":[)"
                         R"({"id":"first","name":"First","params":[{"var":"HMI_Sugar","value":1}]},)"
                         R"({"id":"mix_a","name":"Mix A","params":[{"var":"HMI_Sugar","value":7}]},)"
                         R"({"id":"locked","name":"Locked","params":[{"var":"HMI_Fixed","value":3}]}]})"),
          QStringLiteral(R"(screens/Main.json={"screenId":"Main","width":800,"height":480,"elements":[)"
                         R"({"id":"rp","type":"RecipePanel","x":20,"y":20,"w":300,"h":220}]})")});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("panelRow1")) != nullptr; }));
    struct Row { const char *row; int sugar; const char *toast; };
    // Row 1 is the second recipe and sets the tag to 7. Row 2 writes a read-only tag and is
    // refused, so the 7 stays and the toast names the reason. Neither is the current recipe, which
    // would set 1, so the tapped row is what counts.
    for (const Row &r : {Row{"panelRow1", 7, "Recipe loaded."}, Row{"panelRow2", 7, "Recipe operation failed: tag is read-only"}}) {
        tapItem(QLatin1String(r.row));
        tapItem(QStringLiteral("recipeLoad"));
        EXPECT_TRUE(waitFor([&]() { return bridge->toastText() == QLatin1String(r.toast); })) << bridge->toastText().toStdString();
        EXPECT_EQ(tag("HMI_Sugar").toInt(), r.sugar) << r.row;
        save(QLatin1String("recipe-") + QLatin1String(r.row));
        // Takes the old message away, so the next pass cannot read it as its own.
        bridge->dismissToast();
    }
}

// The Save button of the recipe panel on a pack folder that takes no writes:
// the panel tells that the recipe was not saved, and why.
TEST_F(RuntimeWindow, TheRecipePanelTellsASaveThatIsNotOnDisk)
{
    open({QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_Sugar","type":"INT","kind":"internal"}]})"),
          QStringLiteral(R"(recipes.json={"recipes":[{"id":"first","name":"First","params":[{"var":"HMI_Sugar","value":1}]}]})"),
          QStringLiteral(R"(screens/Main.json={"screenId":"Main","width":800,"height":480,"elements":[)"
                         R"({"id":"rp","type":"RecipePanel","x":20,"y":20,"w":300,"h":220}]})")});
    if (HasFatalFailure())
        return;
    // Made after open(), because the pack has to be written into the folder first and the engine
    // started on it.
    const ReadOnlyFolder readOnly(box.path(QStringLiteral("pack")));
    if (!readOnly.mounted())
        QUORVANTIS_MISSING_PEER("a read-only bind mount (mounting needs root)");
    ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("panelRow0")) != nullptr; }));
    tapItem(QStringLiteral("panelRow0"));
    tapItem(QStringLiteral("recipeSave"));
    // The message holds the path of the file, which differs from run to run, so its start and the
    // file's name are checked on their own.
    EXPECT_TRUE(waitFor([&]() {
        return bridge->toastText().startsWith(QLatin1String("Recipe operation failed: cannot write "))
               && bridge->toastText().contains(QLatin1String("recipes.json"));
    })) << bridge->toastText().toStdString();
    save(QStringLiteral("recipe-not-saved"));
}

// Navigation as an operator meets it: a menu entry and a back button change
// the shown screen; a screen above the operator's level stays closed.
TEST_F(RuntimeWindow, MenusAndButtonsNavigate)
{
    // One menu used on two screens, so the operator can go on from either. "Home=Main" and
    // "Locked=High" give label and target, "Second" is its own target. The placeholder %1 in the
    // screens is filled with this text.
    const QString menu = QStringLiteral(R"({"id":"menu","type":"MenuBar","x":0,"y":0,"w":600,"h":40,)"
                                        R"("props":{"items":"Home=Main,Second,Locked=High"}})");
    open({QStringLiteral(R"(screens/Main.json={"screenId":"Main","width":800,"height":480,"elements":[%1]})").arg(menu),
          QStringLiteral(R"(screens/Second.json={"screenId":"Second","width":800,"height":480,"elements":[%1,)"
                         R"({"id":"back","type":"BackButton","x":20,"y":100,"w":120,"h":50,"props":{"text":"Back"},)"
                         R"("actions":[{"cmd":"prevScreen"}]}]})").arg(menu),
          QStringLiteral(R"(screens/High.json={"screenId":"High","minLevel":3,"elements":[]})")},
         QStringLiteral("{}"), {QStringLiteral("Main"), QStringLiteral("Second"), QStringLiteral("High")});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitFor([&]() { return bridge->screenId() == QStringLiteral("Main") && item(QStringLiteral("host_menu")); }));
    // All entries have the same object name, so the wanted one is found by the text shown inside
    // it. The search starts at the menu, as the label may also occur elsewhere on the screen, and
    // is made anew for each tap since the screen change may have replaced the menu.
    const auto tapEntry = [&](const QString &label) {
        QQuickItem *menuItem = item(QStringLiteral("host_menu"));
        std::function<QQuickItem *(QQuickItem *)> entry = [&](QQuickItem *root) -> QQuickItem * {
            for (QQuickItem *child : root->childItems()) {
                if (child->objectName() == QStringLiteral("menuEntry") && showsText(child, label))
                    return child;
                if (QQuickItem *hit = entry(child))
                    return hit;
            }
            return nullptr;
        };
        QQuickItem *hit = menuItem ? entry(menuItem) : nullptr;
        ASSERT_TRUE(hit) << label.toStdString();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(hit));
    };
    tapEntry(QStringLiteral("Second"));
    EXPECT_TRUE(waitFor([&]() { return bridge->screenId() == QStringLiteral("Second"); }));
    ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("host_back")) != nullptr; }));
    save(QStringLiteral("menu-second"));
    // Nobody is logged in and the screen asks for level 3. A refused change leaves nothing to wait
    // for, so after a pause the shown screen must still be the one before.
    tapEntry(QStringLiteral("Locked"));
    QTest::qWait(300);
    EXPECT_EQ(bridge->screenId(), QStringLiteral("Second"));
    tapItem(QStringLiteral("host_back"));
    EXPECT_TRUE(waitFor([&]() { return bridge->screenId() == QStringLiteral("Main"); }));
}

// The report panel lists the pack's reports; a tap exports one into the
// pack's export folder and names the file in the toast.
TEST_F(RuntimeWindow, TheReportPanelExportsWhatIsTapped)
{
    open({QStringLiteral(R"(screens/Main.json={"screenId":"Main","width":800,"height":480,"elements":[)"
                         R"({"id":"rep","type":"ReportPanel","x":20,"y":20,"w":300,"h":200}]})")});
    if (HasFatalFailure())
        return;
    // The pack defines no reports, yet two rows appear: the runtime offers its alarm and audit
    // lists by itself.
    ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("panelRow1")) != nullptr; }));
    EXPECT_TRUE(showsText(item(QStringLiteral("panelRow0")), QStringLiteral("Alarms")));
    EXPECT_TRUE(showsText(item(QStringLiteral("panelRow1")), QStringLiteral("Audit")));
    tapItem(QStringLiteral("panelRow1"));
    ASSERT_TRUE(waitFor([&]() { return bridge->toastText().startsWith(QStringLiteral("Exported: ")); }))
        << bridge->toastText().toStdString();
    save(QStringLiteral("report-panel"));
    // The rest of the toast after its prefix is the path of the written file. Checking that file
    // on the disk shows that the message is true and not just shown.
    const QString path = bridge->toastText().mid(int(qstrlen("Exported: ")));
    EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    EXPECT_TRUE(path.contains(QStringLiteral("/data/export/"))) << path.toStdString();
}

namespace {

// What the runtime window shows of one element: the texts of its widget (without the fixed
// marks of steppers and check boxes) and the colour of the part that shows its state.
QJsonObject windowLook(QQuickItem *host, const QString &type)
{
    // Gathers all visible texts below the host in tree order, finds the item whose colour shows
    // the state, and from its size the level where the kind has one. The result has the same three
    // keys, text, fill and level, that the page reports for an element, so the two can be compared
    // key by key.
    QStringList texts;
    std::function<void(QQuickItem *)> gather = [&](QQuickItem *item) {
        for (QQuickItem *child : item->childItems()) {
            if (!child->isVisible())
                continue;
            // Compared by the start of the class name, because QML may add a suffix to it. The
            // same start also covers QQuickTextInput and QQuickTextEdit, so the content of input
            // fields counts as text too.
            if (QByteArray(child->metaObject()->className()).startsWith("QQuickText")) {
                const QString text = child->property("text").toString();
                if (!text.isEmpty() && text != QStringLiteral("\u2212") && text != QStringLiteral("+")
                    && text != QStringLiteral("\u2713"))
                    texts.append(text);
            }
            gather(child);
        }
    };
    gather(host);
    // For these kinds a named part inside the widget carries the state colour: the disc of a lamp,
    // the track of a switch, the dot of a radio button. Kinds that colour the widget as a whole
    // are in the list after this, and those in neither give an empty fill.
    static const QMap<QString, QString> stateParts = {
        {"Lamp", "lampDisc"},     {"Switch", "switchTrack"}, {"CheckBox", "checkBoxMark"}, {"RadioButton", "radioDot"},
        {"Jar", "jarLevel"},      {"Bar", "barFill"},        {"ProgressBar", "barFill"},   {"ValueStick", "barFill"},
        {"Slider", "sliderFill"}, {"Image", "symbolState"},  {"Gif", "symbolState"}};
    static const QStringList rootColoured = {"Button", "NavButton", "BackButton", "ImageButton", "ToggleButton", "Label",
                                             "EnumText", "AlarmBanner"};
    QQuickItem *part = nullptr;
    std::function<QQuickItem *(QQuickItem *, const QString &)> named = [&](QQuickItem *item, const QString &name) {
        for (QQuickItem *child : item->childItems()) {
            if (child->isVisible() && child->objectName() == name)
                return child;
            if (QQuickItem *hit = named(child, name))
                return hit;
        }
        return static_cast<QQuickItem *>(nullptr);
    };
    // A named part is searched among visible items only. A radio button that is off hides its dot,
    // so no part is found and the fill stays empty, which is the right answer for "off".
    if (stateParts.contains(type))
        part = named(host, stateParts.value(type));
    else if (rootColoured.contains(type)) {
        QQuickItem *loader = named(host, QStringLiteral("widgetLoader"));
        part = loader && !loader->childItems().isEmpty() ? loader->childItems().first() : nullptr;
    }
    QString fill;
    if (part) {
        // A transparent colour is treated as no fill, so an unchecked box gives an empty text and
        // not the name of a colour that cannot be seen.
        const QColor colour = part->property("color").value<QColor>();
        if (colour.isValid() && colour.alpha() > 0)
            fill = colour.name();
    }
    // A level's share of its track: a bar's fill, a slider's, a jar's contents.
    QJsonValue level;
    QQuickItem *track = part ? part->parentItem() : nullptr;
    // A bar stands upright when its box is at least as high as wide; the boxes of 120 x 32 used
    // below lie flat, so a value of 25 on a scale to 100 gives a width share of 0.25. Kinds
    // without a level keep a null value, which the test tells apart from a level of 0.
    if (track && (stateParts.value(type) == QLatin1String("barFill") || type == QLatin1String("Jar"))) {
        const bool upright = type == QLatin1String("Jar") || host->height() >= host->width();
        // A jar's contents can fill its track only up to 4 pixels less than the height, so those
        // are taken off before dividing. The lower bound of 1 in the divisions keeps an item
        // without a size from dividing by zero.
        const qreal inset = type == QLatin1String("Jar") ? 4 : 0;
        level = upright ? part->height() / qMax<qreal>(1, track->height() - inset) : part->width() / qMax<qreal>(1, track->width());
    } else if (type == QLatin1String("Slider") && part) {
        level = part->width() / qMax<qreal>(1, part->parentItem()->width());
    }
    return QJsonObject{{"text", texts.join(QLatin1Char('|'))}, {"fill", fill}, {"level", level}};
}

// The first item below root of that name, visible or not.
QQuickItem *childNamed(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *hit = childNamed(child, name))
            return hit;
    }
    return nullptr;
}

// The canvas an element's widget draws on: the first item of its loader.
QQuickItem *canvasOf(QQuickItem *host)
{
    // Null when the host has no loader or the loader is still empty. Callers that only ask for
    // kinds already awaited can use the result directly; windowDrawing tests it.
    QQuickItem *found = childNamed(host, QStringLiteral("widgetLoader"));
    return found && !found->childItems().isEmpty() ? found->childItems().first() : nullptr;
}

QVariantMap payloadOf(QQuickItem *canvas)
{
    QVariant m = canvas->property("m");
    // A JavaScript object in a QML property can arrive wrapped in a QJSValue, on which toMap()
    // would give an empty map. It is unwrapped first; a value that is already a variant map passes
    // as it is.
    if (m.userType() == qMetaTypeId<QJSValue>())
        m = m.value<QJSValue>().toVariant();
    return m.toMap();
}

// What the window's canvas kinds draw: the clock's hands at the window's time (degrees from twelve:
// hour, minute, second), each trend pen's number of points and the last one's height as a share of
// the element; the chart's bars are read from the canvas's pixels (see chartColours).
QJsonObject windowDrawing(QQuickItem *host, const QString &type)
{
    // Works out numbers from the canvas's properties instead of reading pixels, so that clock and
    // trend can be compared with the page's own numbers. Kinds other than these two return both
    // lists empty; a missing canvas gives an empty object.
    QQuickItem *canvas = canvasOf(host);
    if (!canvas)
        return {};
    QJsonArray hands, pens;
    if (type == QLatin1String("AnalogClock")) {
        const QTime now = canvas->property("now").toDateTime().time();
        // Each hand includes the fraction of the smaller unit. At 15:30:00 the hour is 15 % 12 +
        // 30 / 60 = 3.5, which is 105 degrees, and the minute hand stands at 180. The hands thus
        // creep on rather than jump, and must be compared with a tolerance.
        const double second = now.second(), minute = now.minute() + second / 60, hour = now.hour() % 12 + minute / 60;
        hands = QJsonArray{hour / 12 * 360, minute / 60 * 360, second / 60 * 360};
    } else if (type == QLatin1String("Trend")) {
        const QVariantMap m = payloadOf(canvas);
        const QVariantMap samples = m.value(QStringLiteral("samples")).toMap();
        const double lo = m.value(QStringLiteral("min")).toDouble(), hi = m.value(QStringLiteral("max")).toDouble();
        for (const QVariant &pen : m.value(QStringLiteral("penTags")).toList()) {
            const QVariantList values = samples.value(pen.toString()).toList();
            if (values.isEmpty())
                continue;
            // The last value as a share of the range, held between 0 and 1. With a range from 0 to
            // 200 and a last sample of 50 it is 0.25. An empty or reversed range gives 0 instead
            // of dividing by zero, and a pen without samples is left out of the list.
            const double last = hi > lo ? qBound(0.0, (values.last().toDouble() - lo) / (hi - lo), 1.0) : 0.0;
            pens.append(QJsonObject{{"points", values.size()}, {"last", last}});
        }
    }
    return QJsonObject{{"hands", hands}, {"pens", pens}};
}

// The element kinds of the component catalogue.
QStringList catalogueKinds()
{
    QFile catalogFile(QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res/components/catalog.xml"));
    // A file that cannot be read gives an empty list. The tests ask for more than 40 kinds, so
    // this ends in a failure and not in a comparison of nothing.
    if (!catalogFile.open(QIODevice::ReadOnly))
        return {};
    const QString catalog = QString::fromUtf8(catalogFile.readAll());
    QStringList kinds;
    // Takes the type from each Component tag that has it as its first attribute, in the order of
    // the file. That order decides the ids and places of the elements in the tests below.
    QRegularExpressionMatchIterator found = QRegularExpression(QStringLiteral("<Component type=\"([^\"]+)\"")).globalMatch(catalog);
    while (found.hasNext())
        kinds.append(found.next().captured(1));
    return kinds;
}

// Payload keys that make each kind show a text, a state and its shape.
const QMap<QString, QString> &kindKeys()
{
    // Fragments of JSON that are put behind an element's box, so each must be one or more complete
    // "key":value pairs without outer braces. A kind without an entry gives an empty text and is
    // drawn from its defaults. Bindings name HMI_On, which a test replaces by text to get the off
    // state, and the packs must define the tags used here.
    static const QMap<QString, QString> props = {
        {"ToggleButton", R"("props":{"textOn":"Run","textOff":"Stop","colorOn":"#16a34a","colorOff":"#7f1d1d"},"bindings":[{"prop":"active","var":"HMI_On"}])"},
        {"Button", R"("props":{"text":"Start","background":"#1d4ed8"})"},
        {"NavButton", R"("props":{"text":"Next"})"},
        {"BackButton", R"("props":{"text":"Back"})"},
        {"ImageButton", R"("props":{"text":"Pic"})"},
        {"Lamp", R"("props":{"colorOn":"#ff8800"},"bindings":[{"prop":"active","var":"HMI_On"}])"},
        {"Switch", R"("props":{"colorOn":"#0ea5e9"},"bindings":[{"prop":"active","var":"HMI_On"}])"},
        {"CheckBox", R"("props":{"text":"Pump","colorOn":"#a855f7"},"bindings":[{"prop":"active","var":"HMI_On"}])"},
        {"RadioButton", R"("props":{"text":"Auto"},"bindings":[{"prop":"active","var":"HMI_On"}])"},
        {"Label", R"("props":{"text":"Tank 1","background":"#334155"})"},
        {"EnumText", R"("props":{"value":"Idle"})"},
        {"Led", R"("props":{"value":12.345,"decimals":2,"unit":"V"})"},
        {"Gauge", R"("props":{"value":42,"unit":"bar"})"},
        {"Jar", R"("props":{"value":5,"lowLimit":10,"colorLow":"#dc2626"})"},
        {"Stepper", R"("props":{"value":3})"},
        {"Numeric", R"("props":{"value":3.25,"decimals":2})"},
        {"Input", R"("props":{"value":7})"},
        {"StringInput", R"("props":{"value":"abc"})"},
        {"Bar", R"("props":{"value":25,"color":"#f59e0b"})"},
        {"ProgressBar", R"("props":{"value":60})"},
        {"Slider", R"("props":{"value":30,"color":"#e11d48"})"},
        {"ComboBox", R"("props":{"options":"a=Auto, m=Manual","value":"m"})"},
        {"GroupBox", R"("props":{"title":"Group A"})"},
        {"TextArea", R"("props":{"text":"Notes"})"},
        {"MovingText", R"("props":{"text":"Hello"})"},
        {"Barcode", R"("props":{"text":"ABC-1"})"},
        {"Image", R"("props":{"states":"1=#00ff00,,Open;0=#ff0000,,Shut"},"bindings":[{"prop":"active","var":"HMI_On"}])"},
        {"Gif", R"("props":{"states":"1=#0000ff,,Busy;0=#ff0000,,Idle"},"bindings":[{"prop":"active","var":"HMI_On"}])"},
        {"Roller", R"("props":{"options":"a=Alpha, b=Beta, c=Gamma","value":"b"})"},
        {"MenuBar", R"("props":{"items":"Home=Main, Setup=Main"})"},
        {"ListView", R"("props":{"options":"a=Alpha, b=Beta","value":"b"})"},
        {"Table", R"("props":{"headers":"Name,Qty","rows":"Bolt,4;Nut,9"})"},
        {"Calendar", R"("props":{"value":20240229})"},
        {"Clock", R"("props":{"showDate":true,"showWeek":true})"},
        {"Trend", R"("props":{"pens":"HMI_Level=#22c55e","min":0,"max":200})"},
        {"Chart", R"("props":{"series":"A=30, B=60","colors":"warning,#10b981"})"},
        {"Rectangle", R"("props":{"background":"#0ea5e9","stroke":"#f8fafc","strokeWidth":2})"},
        {"Ellipse", R"("props":{"background":"#0ea5e9","stroke":"#f8fafc","strokeWidth":2})"},
        {"Triangle", R"("props":{"direction":"up","background":"#f59e0b"})"},
        {"Polygon", R"("props":{"sides":5,"background":"#a855f7"})"},
        {"Line", R"("props":{"points":"0,0;1,1","strokeWidth":3,"stroke":"#f8fafc"})"},
        {"Polyline", R"("props":{"points":"0,1;0.3,0;0.6,1;1,0","strokeWidth":3,"stroke":"#22c55e"})"},
        {"Arc", R"("props":{"strokeWidth":5,"stroke":"#f8fafc"})"},
        {"Arrow", R"("props":{"background":"#ef4444"})"},
        {"Pipe", R"("props":{"points":"0,0.5;0.5,0.5;0.5,1","strokeWidth":10,"showFlow":false})"},
        {"QrCode", R"("props":{"text":"HELLO"})"},
        {"ValueStick", R"("props":{"value":80,"max":200,"showScale":true})"},
    };
    return props;
}


// The share of what two pictures draw on the ground (their 2 x 2 cells of another colour than `ground`)
// that finds no cell of like colour within two cells in the other picture, taken both ways:
// antialiasing and a glyph set a pixel or two apart stay below a few hundredths, a missing or other shape
// does not.
double unmatchedShare(const QImage &a, const QImage &b, QRgb ground)
{
    // Both pictures are brought to half the size of the first, one cell for 2 x 2 pixels: a box of
    // 104 x 52 becomes 52 x 26 cells. Smoothing while shrinking evens out differences of single
    // pixels, and using one size for both lets cells be compared by their position.
    const QSize cells(qMax(1, a.width() / 2), qMax(1, a.height() / 2));
    const auto reduced = [&](const QImage &image) {
        return image.convertToFormat(QImage::Format_RGB32).scaled(cells, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage ca = reduced(a), cb = reduced(b);
    const auto alike = [](QRgb p, QRgb q) {
        // The largest difference of the three channels decides, up to and including 48. This is
        // wider than in the checks of single colours, as the two sides draw text and edges with
        // different renderers.
        return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) <= 48;
    };
    int drawn = 0, unmatched = 0;
    // Counts the cells of one picture that are not ground and looks for a like colour in the
    // other, up to two cells away in each direction, 5 x 5 cells in all. Cells of the ground
    // colour are passed over, so a large empty box does not thin out the share.
    const auto match = [&](const QImage &from, const QImage &in) {
        for (int y = 0; y < from.height(); ++y) {
            for (int x = 0; x < from.width(); ++x) {
                if (alike(from.pixel(x, y), ground))
                    continue;
                ++drawn;
                bool found = false;
                for (int dy = -2; dy <= 2 && !found; ++dy) {
                    for (int dx = -2; dx <= 2 && !found; ++dx) {
                        const QPoint at(x + dx, y + dy);
                        found = in.rect().contains(at) && alike(from.pixel(x, y), in.pixel(at));
                    }
                }
                unmatched += found ? 0 : 1;
            }
        }
    };
    // Run in both directions: the first pass finds what only the first picture has, the second
    // what only the other has. One pass alone would miss a shape that was added on the other side.
    match(ca, cb);
    match(cb, ca);
    // Two empty pictures have nothing that could differ and count as alike. Otherwise the drawn
    // cells of both sides form the whole: 3 unmatched among 200 drawn give 0.015, which passes the
    // limit of 0.02 used below.
    return drawn == 0 ? 0.0 : double(unmatched) / drawn;
}
} // namespace

// The web page draws every element kind of the component catalogue as the runtime window
// does: the same text and the same state colour for each (a toggle button's textOn and
// colorOn among them), the analog clock's hands at the same time, the trend's pens with the
// same points and the chart's bars in the colours the window paints, the pictures of buttons,
// lamps, images and state rows from the pack, and the drawings of scenes and symbols with the
// pixels the window draws. Faceplates are left out.
TEST_F(RuntimeWindow, TheWebPageShowsEachElementKindAsTheWindowDoes)
{
    QString why;
    if (!WebPagePeer::available(&why))
        QUORVANTIS_MISSING_PEER(why.toStdString());
    const QStringList kinds = catalogueKinds();
    // Guards against a catalogue that was not read or not understood, with which the loops below
    // would have nothing to compare.
    ASSERT_GT(kinds.size(), 40);
    static const QStringList detailed = {"Faceplate"};  // placed with a definition below
    static const QStringList drawnKinds = {"AnalogClock", "Trend", "Chart"};
    // The hands within half a degree, the pens' points alike (their last heights within a hundredth).
    const auto sameDrawing = [](const QJsonObject &page, const QJsonObject &window) {
        const QJsonObject a = page.value("drawing").toObject(), b = window.value("drawing").toObject();
        const QJsonArray handsA = a.value("hands").toArray(), handsB = b.value("hands").toArray();
        const QJsonArray pensA = a.value("pens").toArray(), pensB = b.value("pens").toArray();
        // Different numbers of hands or pens are a difference in themselves, and the loops after
        // this index both lists together. Kinds without a drawing have both lists empty on both
        // sides and so count as the same.
        if (handsA.size() != handsB.size() || pensA.size() != pensB.size())
            return false;
        for (int i = 0; i < handsA.size(); ++i) {
            // Angles are compared round the circle: 359.8 and 0.1 are 359.7 apart when subtracted,
            // but 360 - 359.7 = 0.3 is the real gap and passes.
            const double gap = std::fmod(std::fabs(handsA[i].toDouble() - handsB[i].toDouble()), 360.0);
            if (std::min(gap, 360 - gap) > 0.5)
                return false;
        }
        for (int i = 0; i < pensA.size(); ++i) {
            if (pensA[i]["points"] != pensB[i]["points"]
                || std::fabs(pensA[i]["last"].toDouble() - pensB[i]["last"].toDouble()) > 0.01)
                return false;
        }
        return true;
    };
    const auto grabbed = [&](QQuickItem *item) {
        QSharedPointer<QQuickItemGrabResult> grab = item->grabToImage();
        bool ready = false;
        QObject::connect(grab.data(), &QQuickItemGrabResult::ready, [&ready]() { ready = true; });
        // A grab that does not finish in time gives a null image, which the callers test for
        // before they read pixels.
        return waitFor([&ready]() { return ready; }) ? grab->image() : QImage();
    };
    // The colours of the window's chart bars, read from its canvas at the middle of each bar's foot.
    const auto chartColours = [&](QQuickItem *canvas, int bars) {
        QJsonArray colours;
        if (!canvas || bars < 1)
            return colours;
        const QImage image = grabbed(canvas);
        if (image.isNull())
            return colours;
        const qreal scale = image.width() / qMax<qreal>(1, canvas->width());
        // The layout the chart uses: bars share the width with gaps of 4 pixels, and an 18 pixel
        // row below holds the names. On a canvas of 120 x 32 with two bars each is (120 - 4) / 2 =
        // 58 wide, so the middles are at 29 and 91, read at y = 32 - 18 - 2 = 12. The scale turns
        // this into pixels of the image.
        const qreal barWidth = qMax<qreal>(4, (canvas->width() - 4 * (bars - 1)) / bars);
        const qreal foot = canvas->height() - 18 - 2;
        for (int b = 0; b < bars; ++b)
            colours.append(image.pixelColor(QPointF((b * (barWidth + 4) + barWidth / 2) * scale, foot * scale).toPoint()).name());
        return colours;
    };
    const QMap<QString, QString> &props = kindKeys();
    // Each kind once, and the kinds with an on and an off state once more with their tag off; rows of
    // 800 pixels.
    QVector<QPair<QString, QString>> compared;
    QStringList elements;
    int x = 0, y = 0;
    const auto add = [&](const QString &kind, const QString &keys, int w = 120) {
        // The id is the present length of the list, so "k0", "k1" and so on match the positions in
        // it. Other code takes the id of the next element the same way, and has to do so before
        // calling add.
        const QString id = QStringLiteral("k%1").arg(compared.size());
        // An element that would pass 800 starts a new row. At the normal width of 120 plus 8 the
        // sixth ends at 760, and the seventh would end at 888 and moves down by 34, two more than
        // the height of 32.
        if (x + w > 800) {
            x = 0;
            y += 34;
        }
        QString element = QStringLiteral(R"({"id":"%1","type":"%2","x":%3,"y":%4,"w":%5,"h":32)").arg(id, kind).arg(x).arg(y).arg(w);
        x += w + 8;
        if (!keys.isEmpty())
            element += QLatin1Char(',') + keys;
        elements.append(element + QLatin1Char('}'));
        compared.append({id, kind});
    };
    for (const QString &kind : qAsConst(kinds)) {
        // Faceplates need a definition and scenes have no text or state to read, so both are added
        // further down in their own way.
        if (!detailed.contains(kind) && !kind.startsWith(QLatin1String("Scene")))
            add(kind, props.value(kind));
    }
    // The same elements with the tag's name replaced in their text, so the only difference from
    // the first set is the state they are bound to.
    for (const char *kind : {"ToggleButton", "Lamp", "Switch", "CheckBox", "Image"})
        add(QLatin1String(kind), QString(props.value(QLatin1String(kind))).replace(QLatin1String("HMI_On"), QLatin1String("HMI_Off")));
    // Pictures: the on and the off one by the button's tag, one outside the pack the page is not given, and
    // an image's own.
    QMap<QString, QString> pictures;
    const QString outside = box.path(QStringLiteral("outside.svg"));
    // A real, readable picture placed beside the pack and not in it. The window can load it by its
    // full path, which shows that its absence on the page comes from its place and not from the
    // file.
    writeText(outside, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\"/>");
    for (const char *tag : {"HMI_On", "HMI_Off", "HMI_On"}) {
        // The list has two entries after the on and the off button, so the third button gets the
        // path outside the pack. Its entry stays empty, which is how the comparison below knows
        // that no picture may be reported for it.
        const bool inPack = pictures.size() < 2;
        pictures.insert(QStringLiteral("k%1").arg(compared.size()), inPack ? QString::fromLatin1(tag) : QString());
        add(QStringLiteral("Button"), QStringLiteral(R"("props":{"imageOn":"%1","imageOff":"images/off.svg"},)"
                                                     R"("bindings":[{"prop":"active","var":"%2"}])")
                                          .arg(inPack ? QStringLiteral("images/on.svg") : outside, QLatin1String(tag)));
    }
    pictures.insert(QStringLiteral("k%1").arg(compared.size()), QStringLiteral("HMI_On"));
    add(QStringLiteral("Image"), QStringLiteral(R"("props":{"src":"images/on.svg"})"));
    pictures.insert(QStringLiteral("k%1").arg(compared.size()), QStringLiteral("HMI_Off"));
    add(QStringLiteral("Lamp"), QStringLiteral(R"("props":{"imageOn":"images/on.svg","imageOff":"images/off.svg"},)"
                                               R"("bindings":[{"prop":"active","var":"HMI_Off"}])"));
    // The pictures of state rows, named as the pack names them.
    static const QString stateRows = QStringLiteral(R"("props":{"states":"1=,images/on.svg,;0=,images/off.svg,"},)"
                                                    R"("bindings":[{"prop":"active","var":"%1"}])");
    // The rows are chosen by the value of the bound tag: HMI_On picks the row "1" and its picture,
    // HMI_Off the row "0". The map notes which of the two pictures has to appear for each id.
    pictures.insert(QStringLiteral("k%1").arg(compared.size()), QStringLiteral("HMI_On"));
    add(QStringLiteral("Image"), stateRows.arg(QLatin1String("HMI_On")));
    pictures.insert(QStringLiteral("k%1").arg(compared.size()), QStringLiteral("HMI_Off"));
    add(QStringLiteral("Lamp"), stateRows.arg(QLatin1String("HMI_Off")));
    pictures.insert(QStringLiteral("k%1").arg(compared.size()), QStringLiteral("HMI_On"));
    add(QStringLiteral("Button"), stateRows.arg(QLatin1String("HMI_On")));
    // Drawings: every scene of the gallery as the catalogue gives it, a scene of the pack whose level a tag
    // drives to half its height, and a symbol whose drawing is the built-in catalogue's, outside the pack.
    QStringList drawings;
    for (const QString &kind : qAsConst(kinds)) {
        if (kind.startsWith(QLatin1String("Scene_"))) {
            drawings.append(QStringLiteral("k%1").arg(compared.size()));
            add(kind, QString(), 48);
        }
    }
    // The id is noted before add() uses it, because this scene gets an extra check of its own
    // among the drawings.
    const QString drivenScene = QStringLiteral("k%1").arg(compared.size());
    drawings.append(drivenScene);
    add(QStringLiteral("Scene"), QStringLiteral(R"("props":{"src":"images/scene.svg","drivers":)"
                                                R"([{"node":"level","var":"HMI_Level","map":"height","min":0,"max":100}]})"), 48);
    drawings.append(QStringLiteral("k%1").arg(compared.size()));
    add(QStringLiteral("PumpSymbol"), QString(), 48);
    // A faceplate: both draw the elements of its definition, with its parameter put in.
    const QString plate = QStringLiteral("k%1").arg(compared.size());
    add(QStringLiteral("Faceplate"), QStringLiteral(R"("props":{"faceplateId":"reading"},"params":{"tag":"HMI_Level"})"));
    // The pair is rewritten after the element has been added: what is compared is not the
    // faceplate but the label inside it, whose id is built from the faceplate's own and the one in
    // the definition.
    compared.last() = {QStringLiteral("fp/") + plate + QStringLiteral("/value"), QStringLiteral("Label")};
    // The ports are chosen before the pack is written, as they go into its runtime.json as well as
    // to the gateway.
    const int httpPort = freePort();
    const int wsPort = freePort();
    open({QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_On","type":"BOOL","kind":"internal","init":true},)"
                         R"({"id":"HMI_Off","type":"BOOL","kind":"internal","init":false},)"
                         R"({"id":"HMI_Level","type":"INT","kind":"internal","init":50}]})"),
          QStringLiteral(R"(screens/Main.json={"screenId":"Main","width":800,"height":480,"elements":[%1]})")
              .arg(elements.join(QLatin1Char(','))),
          QStringLiteral(R"(images/on.svg=<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="#16a34a"/></svg>)"),
          QStringLiteral(R"(images/scene.svg=<svg xmlns="http://www.w3.org/2000/svg" width="48" height="32" viewBox="0 0 48 32">)"
                         R"(<rect width="48" height="32" fill="#1d4ed8"/><rect id="level" x="0" y="0" width="24" height="32" fill="#f59e0b"/></svg>)"),
          screenFile(QStringLiteral("reading"), QStringLiteral("faceplate"), QString(),
                     QStringLiteral(R"({"id":"value","type":"Label","w":120,"h":32,"props":{"background":"#0f766e"},)"
                                    R"("bindings":[{"prop":"text","var":"$tag$"}]})")),
          QStringLiteral(R"(components/catalog.xml=<HmiComponentCatalog version="1"><Category id="mine">)"
                         R"(<Component type="PumpSymbol" kind="symbol" renderer="svg" resource=":/hmi/components/symbols/pump.svg"/>)"
                         R"(</Category></HmiComponentCatalog>)"),
          QStringLiteral(R"(images/off.svg=<svg xmlns="http://www.w3.org/2000/svg" width="30" height="10"><rect width="30" height="10" fill="#dc2626"/></svg>)")},
         QStringLiteral(R"({"display":{"network":{"httpPort":%1,"wsPort":%2}}})").arg(httpPort).arg(wsPort),
         {QStringLiteral("Main"), QStringLiteral("reading")});
    openPage(httpPort, wsPort);
    if (HasFatalFailure())
        return;
    WebPagePeer &page = *webPage;
    const auto idle = []() { QCoreApplication::processEvents(); };
    for (const auto &element : qAsConst(compared)) {
        const QString &id = element.first;
        const QString &kind = element.second;
        ASSERT_TRUE(waitFor([&]() { return item(QStringLiteral("host_") + id) != nullptr; })) << kind.toStdString();
        QJsonObject shown, drawn;
        // A clock may tick between the two looks: the two are taken again until they agree or a few
        // seconds passed.
        // A trend gains points while it runs.
        const bool moving = kind == QLatin1String("Clock") || drawnKinds.contains(kind);
        // A moving kind is looked at up to 40 times with a tenth of a second between; a still one
        // once, since its first look has to be right. If the tries run out, the last pair stays in
        // the variables and the checks below report it.
        for (int tries = 0; tries < (moving ? 40 : 1); ++tries) {
            shown = windowLook(item(QStringLiteral("host_") + id), kind);
            if (drawnKinds.contains(kind))
                shown.insert("drawing", windowDrawing(item(QStringLiteral("host_") + id), kind));
            const QByteArray answer = page.command("look " + id.toUtf8(), 70000, idle);
            ASSERT_TRUE(answer.startsWith("look ")) << kind.toStdString() << ": " << answer.constData();
            // The answer is the word "look", a blank and a JSON object; the first five characters
            // are cut off before parsing.
            drawn = QJsonDocument::fromJson(answer.mid(5)).object();
            if (drawn.value("text") == shown.value("text") && sameDrawing(drawn, shown))
                break;
            QTest::qWait(100);
        }
        EXPECT_EQ(drawn.value("text").toString().toStdString(), shown.value("text").toString().toStdString())
            << kind.toStdString();
        EXPECT_EQ(drawn.value("fill").toString().toStdString(), shown.value("fill").toString().toStdString())
            << kind.toStdString();
        EXPECT_EQ(drawn.value("level").isDouble(), shown.value("level").isDouble()) << kind.toStdString();
        EXPECT_NEAR(drawn.value("level").toDouble(), shown.value("level").toDouble(), 0.01) << kind.toStdString();
        if (drawnKinds.contains(kind)) {
            EXPECT_TRUE(sameDrawing(drawn, shown))
                << kind.toStdString() << ": page " << QJsonDocument(drawn.value("drawing").toObject()).toJson().constData()
                << " window " << QJsonDocument(shown.value("drawing").toObject()).toJson().constData();
        }
        if (kind == QLatin1String("Calendar")) {
            QString selected;
            if (QQuickItem *days = childNamed(item(QStringLiteral("host_") + id), QStringLiteral("calendarDays"))) {
                for (QQuickItem *day : days->childItems()) {
                    for (QQuickItem *disc : day->childItems()) {
                        // The selected day is the one with a visible rectangle behind its number.
                        // Its item is named "day" and the number, so cutting three characters
                        // leaves "29", the day of the value 20240229.
                        if (disc->isVisible() && QByteArray(disc->metaObject()->className()).startsWith("QQuickRectangle"))
                            selected = day->objectName().mid(3);
                    }
                }
            }
            EXPECT_EQ(selected, QStringLiteral("29")) << "the window's disc";
            EXPECT_EQ(drawn.value("selected").toString(), selected) << "the page's disc";
        }
        if (pictures.contains(id)) {
            QQuickItem *image = childNamed(item(QStringLiteral("host_") + id),
                                           kind == QLatin1String("Image")  ? QStringLiteral("symbolImage")
                                           : kind == QLatin1String("Lamp") ? QStringLiteral("lampImage")
                                                                           : QStringLiteral("buttonImage"));
            ASSERT_TRUE(image);
            // 1 is the value of Image.Ready. Without this a picture that failed to load would
            // still have the right file name.
            EXPECT_EQ(image->property("status").toInt(), 1) << id.toStdString() << ": the window's picture is loaded";
            const QString windowFile = image->property("source").toUrl().fileName();
            const QJsonObject picture = drawn.value("picture").toObject();
            if (pictures.value(id).isEmpty()) {
                EXPECT_EQ(windowFile.toStdString(), "outside.svg");
                EXPECT_FALSE(drawn.contains("picture")) << "a picture outside the pack";
            } else {
                const bool on = pictures.value(id) == QLatin1String("HMI_On");
                EXPECT_EQ(windowFile.toStdString(), on ? "on.svg" : "off.svg");
                EXPECT_EQ(picture.value("file").toString().toStdString(), windowFile.toStdString()) << id.toStdString();
                // The two files have different widths, 40 and 30, so the width the page reports
                // proves which picture it really loaded and not just which name it was given.
                EXPECT_EQ(picture.value("width").toInt(), on ? 40 : 30) << id.toStdString();
            }
        }
        if (drawings.contains(id)) {
            const QJsonObject picture = drawn.value("picture").toObject();
            ASSERT_TRUE(drawn.contains("picture")) << kind.toStdString() << ": the page shows no drawing";
            EXPECT_EQ(picture.value("file").toString(), id + QStringLiteral(".png")) << kind.toStdString();
            QQuickItem *host = item(QStringLiteral("host_") + id);
            QImage image;
            QRectF box;
            // A scene paints into a raster of its own, which can be read directly and fills its
            // box. A symbol shows a picture fitted into the box, so it has to be grabbed and the
            // painted part worked out.
            if (auto *scene = qobject_cast<Hmi::HmiSceneItem *>(canvasOf(host))) {
                // The scene's own raster, once it is done.
                ASSERT_TRUE(waitFor([&]() { return !scene->image().isNull(); }, 5000)) << kind.toStdString();
                image = scene->image();
                box = QRectF(QPointF(0, 0), QSizeF(image.size()));
                EXPECT_EQ(picture.value("fit").toString(), QStringLiteral("fill"));
            } else {
                // A symbol's picture: its drawing fitted into the box, at the size the window loads it.
                QQuickItem *shown = childNamed(host, QStringLiteral("symbolImage"));
                ASSERT_TRUE(shown);
                ASSERT_TRUE(waitFor([&]() { return shown->property("status").toInt() == 1; }, 5000));
                image = grabbed(shown);
                // The painted size is what is left after fitting with kept aspect, and it is
                // centred: 32 x 32 painted in a box of 48 x 32 starts at (48 - 32) / 2 = 8. Points
                // outside that part would compare empty margin with the drawing.
                const QSizeF painted(shown->property("paintedWidth").toReal(), shown->property("paintedHeight").toReal());
                box = QRectF(QPointF((shown->width() - painted.width()) / 2, (shown->height() - painted.height()) / 2), painted);
                EXPECT_EQ(picture.value("fit").toString(), QStringLiteral("contain"));
                EXPECT_NEAR(canvasOf(host)->opacity(), drawn.value("opacity").toDouble(), 0.01) << kind.toStdString();
            }
            ASSERT_FALSE(image.isNull());
            EXPECT_NEAR(picture.value("width").toDouble(), box.width(), 1.0) << kind.toStdString();
            EXPECT_NEAR(picture.value("height").toDouble(), box.height(), 1.0) << kind.toStdString();
            // The same colours at the page's grid of points where both are opaque, the same opacity elsewhere;
            // an antialiased edge may differ at one point.
            const QJsonArray points = picture.value("points").toArray();
            ASSERT_EQ(points.size(), 15);
            int differing = 0, opaque = 0;
            QString seenAt;
            // Five columns and three rows, each point in the middle of its field. For a drawing of
            // 48 x 32, i = 0 gives x = floor(0.1 * 48) = 4 and y = floor(32 / 6) = 5, and i = 7,
            // which is column 2 in row 1, gives 24 and 16.
            for (int i = 0; i < 15; ++i) {
                // The page's points, on whole pixels of the picture.
                const QPoint at(int(box.x() + std::floor((i % 5 + 0.5) / 5 * box.width())),
                                int(box.y() + std::floor((i / 5 + 0.5) / 3 * box.height())));
                const QColor window = image.pixelColor(at);
                const QJsonArray page = points.at(i).toArray();
                const QColor seen(page.at(0).toInt(), page.at(1).toInt(), page.at(2).toInt(), page.at(3).toInt());
                // Two opaque pixels must have near colours. Two that are not opaque count as the
                // same, since their colour carries little meaning. If just one is opaque, the gap
                // in alpha may be 145 at most: 255 against 120 is taken as an edge, 255 against
                // 100 as a difference.
                const bool same = window.alpha() > 200 && seen.alpha() > 200 ? near(window, seen, 40)
                                  : window.alpha() <= 200 && seen.alpha() <= 200 ? true
                                                                                 : qAbs(window.alpha() - seen.alpha()) <= 145;
                opaque += window.alpha() > 200 && seen.alpha() > 200 ? 1 : 0;
                differing += same ? 0 : 1;
                seenAt += QStringLiteral(" %1:%2/%3%4").arg(i).arg(window.name(QColor::HexArgb), seen.name(QColor::HexArgb),
                                                            same ? QString() : QStringLiteral("!"));
            }
            // A drawing that animates itself is drawn at two times; only its size is compared.
            if (!payloadOf(canvasOf(host)).value(QStringLiteral("sceneTimed")).toBool()) {
                EXPECT_LE(differing, 1) << kind.toStdString() << ": window/page" << seenAt.toStdString();
            }
            // Two fully transparent drawings would agree at every point. At least one point has to
            // be opaque on both sides or differ, so that an empty raster does not pass.
            EXPECT_GT(opaque + differing, 0) << kind.toStdString() << ": nothing drawn at the grid";
            // The tag is 50 on a range from 0 to 100, so the level covers the lower 16 of 32
            // pixels. Point 0 is at y = 5, above it, and point 10, the first of the bottom row, at
            // y = 26, inside it; both have x = 4, within the level's width of 24.
            if (id == drivenScene) {
                // Half the level's height, from the bottom: blue above, amber below, on the left.
                EXPECT_TRUE(near(QColor(points.at(0)[0].toInt(), points.at(0)[1].toInt(), points.at(0)[2].toInt()), QColor("#1d4ed8")));
                EXPECT_TRUE(near(QColor(points.at(10)[0].toInt(), points.at(10)[1].toInt(), points.at(10)[2].toInt()), QColor("#f59e0b")));
            }
        }
        if (kind == QLatin1String("Chart")) {
            const QJsonArray bars = drawn.value("drawing").toObject().value("items").toArray();
            // The page reports one colour for each bar. Their number is passed to chartColours,
            // which needs it to work out where the window's bars stand.
            EXPECT_EQ(bars.size(), 2);
            EXPECT_EQ(QJsonValue(chartColours(canvasOf(item(QStringLiteral("host_") + id)), bars.size())).toArray(), bars);
        }
    }
    EXPECT_EQ(page.command("shot " + box.path(QStringLiteral("page.png")).toUtf8(), 70000, idle), "ok");
    QuorvantisTest::keepScreenshot(QImage(box.path(QStringLiteral("page.png"))), QStringLiteral("palisade-window/web-page-kinds.png"));
    save(QStringLiteral("window-kinds"));
}

// Each element kind of the component catalogue looks on the page as in the window: the window's picture
// of one screen with every kind and the page's in headless chromium agree element by element, shapes,
// dials, knobs and marks as well as texts. The kinds that move by themselves (clocks, a marquee, a
// trend), the drawings and faceplates are compared by the test above.
TEST_F(RuntimeWindow, TheWebPageDrawsEachElementKindAsTheWindowDoes)
{
    QString why;
    if (!WebPagePeer::available(&why))
        QUORVANTIS_MISSING_PEER(why.toStdString());
    // The kinds left out here; the loop skips them together with the scenes, because a picture
    // taken at another moment would differ although both sides are right.
    static const QStringList compared = {"Clock", "AnalogClock", "MovingText", "Trend", "Faceplate"};
    QStringList elements;
    QVector<QPair<QString, QRect>> placed;
    for (const QString &kind : catalogueKinds()) {
        if (compared.contains(kind) || kind.startsWith(QLatin1String("Scene")))
            continue;
        const int n = placed.size();
        // Seven columns of 112 pixels, rows of 58: element 8 is in column 1 and row 1 and starts
        // at 112,58. The boxes are 8 and 6 pixels smaller than the grid, so a search two cells
        // wide in one box does not depend on its neighbour.
        const QRect at((n % 7) * 112, (n / 7) * 58, 104, 52);
        QString element = QStringLiteral(R"({"id":"k%1","type":"%2","x":%3,"y":%4,"w":%5,"h":%6)")
                              .arg(n).arg(kind).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
        if (!kindKeys().value(kind).isEmpty())
            element += QLatin1Char(',') + kindKeys().value(kind);
        elements.append(element + QLatin1Char('}'));
        placed.append({kind, at});
    }
    ASSERT_GT(placed.size(), 40);
    // Eight rows end at 7 * 58 + 52 = 458 and fit, a ninth would not. With more than 56 kinds this
    // fails first, as elements below the edge would be cut off in both pictures and seem to agree.
    ASSERT_LE(placed.last().second.bottom(), 480);
    const int httpPort = freePort();
    const int wsPort = freePort();
    open({QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_On","type":"BOOL","kind":"internal","init":true}]})"),
          QStringLiteral(R"(screens/Main.json={"screenId":"Main","width":800,"height":480,"elements":[%1]})")
              .arg(elements.join(QLatin1Char(',')))},
         QStringLiteral(R"({"display":{"network":{"httpPort":%1,"wsPort":%2}}})").arg(httpPort).arg(wsPort));
    openPage(httpPort, wsPort);
    if (HasFatalFailure())
        return;
    QImage windowPicture, pagePicture;
    screenPictures(QStringLiteral("kinds-drawn"), placed.size(), &windowPicture, &pagePicture);
    if (HasFatalFailure())
        return;
    // The grab has to be at a scale of 1, because the boxes in design units are used below as
    // pixel rectangles.
    ASSERT_EQ(windowPicture.size(), QSize(800, 480));
    const QRgb ground = QColor(bridge->background()).rgb();
    for (const auto &element : qAsConst(placed)) {
        // Each element is cut out and judged by itself, so the message names the kind that differs
        // and a fault in a small element is not hidden by the size of the whole screen.
        const double share = unmatchedShare(windowPicture.copy(element.second), pagePicture.copy(element.second), ground);
        EXPECT_LT(share, 0.02) << element.first.toStdString();
    }
}

// A bold label is drawn bold on the page as in the window, a centred or right-aligned label or text area where
// its align puts it, and a text area keeps its line breaks, wraps a long line at its width and draws its thin
// frame with round corners.
TEST_F(RuntimeWindow, TheWebPageDrawsBoldLabelsAndTextAreasAsTheWindowDoes)
{
    QString why;
    if (!WebPagePeer::available(&why))
        QUORVANTIS_MISSING_PEER(why.toStdString());
    const QVector<QPair<QString, QRect>> placed = {
        {R"("type":"Label","props":{"text":"Bold tank","bold":true,"fontSize":28})", {20, 20, 300, 60}},
        {R"("type":"Label","props":{"text":"Centred","align":"center","fontSize":20})", {340, 20, 200, 40}},
        {R"("type":"Label","props":{"text":"Right","align":"right","fontSize":20})", {560, 20, 200, 40}},
        {R"("type":"Label","props":{"text":"A centred label of two lines","align":"center","fontSize":18})", {340, 300, 160, 60}},
        {R"("type":"TextArea","props":{"text":"First line\nSecond line\nThird","strokeWidth":1,"fontSize":18})", {20, 120, 300, 120}},
        {R"("type":"TextArea","props":{"text":"A long line that the text area wraps at its width","strokeWidth":2,)"
         R"("stroke":"#F59E0B","fontSize":18})", {400, 120, 200, 120}},
        // An align in another letter case is the same align, on the page as in the window.
        {R"("type":"Label","props":{"text":"Centred","align":"Center","fontSize":20})", {340, 400, 200, 40}},
        {R"("type":"Label","props":{"text":"Right","align":"RIGHT","fontSize":20})", {560, 400, 200, 40}},
        // A text area's lines stand where its align puts them, in any letter case too.
        {R"("type":"TextArea","props":{"text":"Mid\nrow","align":"center","fontSize":32})", {20, 260, 140, 100}},
        {R"("type":"TextArea","props":{"text":"Mid\nrow","align":"Center","fontSize":32})", {20, 370, 140, 100}},
        {R"("type":"TextArea","props":{"text":"End\nrow","align":"right","fontSize":32})", {170, 260, 150, 100}},
        {R"("type":"TextArea","props":{"text":"End\nrow","align":"RIGHT","fontSize":32})", {170, 370, 150, 100}}};
    // Of the rows above, the ones drawn as another row is: the same text at the same size, aligned alike.
    const QVector<QPair<int, int>> drawnAlike = {{6, 1}, {7, 2}, {9, 8}, {11, 10}};
    // The pairs above refer to positions in the table, so rows may be added at its end but not
    // between others without changing those numbers. The two boxes of each pair have the same
    // size, as their pictures are laid over each other.
    QStringList elements;
    for (int n = 0; n < placed.size(); ++n) {
        const QRect &at = placed[n].second;
        // The type and its properties come from the table as one fragment and are put last, behind
        // id and box. The "\n" in a raw string stays two characters there and becomes a line break
        // when the JSON is read.
        elements.append(QStringLiteral(R"({"id":"k%1","x":%2,"y":%3,"w":%4,"h":%5,%6})")
                            .arg(n).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height()).arg(placed[n].first));
    }
    const int httpPort = freePort();
    const int wsPort = freePort();
    open({QStringLiteral(R"(screens/Main.json={"screenId":"Main","width":800,"height":480,"elements":[%1]})")
              .arg(elements.join(QLatin1Char(',')))},
         QStringLiteral(R"({"display":{"network":{"httpPort":%1,"wsPort":%2}}})").arg(httpPort).arg(wsPort));
    openPage(httpPort, wsPort);
    if (HasFatalFailure())
        return;
    QImage windowPicture, pagePicture;
    screenPictures(QStringLiteral("texts"), placed.size(), &windowPicture, &pagePicture);
    if (HasFatalFailure())
        return;
    const QRgb ground = QColor(bridge->background()).rgb();
    for (int n = 0; n < placed.size(); ++n) {
        const QRect &at = placed[n].second;
        EXPECT_LT(unmatchedShare(windowPicture.copy(at), pagePicture.copy(at), ground), 0.02) << "k" << n;
    }
    // Compares two places within one picture, once for the window and once for the page. Comparing
    // window with page alone would not notice if both ignored an align written in another letter
    // case in the same way.
    for (const auto &pair : drawnAlike) {
        for (const QImage *picture : {&windowPicture, &pagePicture}) {
            EXPECT_LT(unmatchedShare(picture->copy(placed[pair.first].second), picture->copy(placed[pair.second].second), ground), 0.02)
                << "k" << pair.first << (picture == &windowPicture ? " in the window" : " on the page");
        }
    }
}

// A screen larger than the display is fitted into it whole on the page as in the window: both scale it
// by the same share, centre it and draw each element at its scaled size.
TEST_F(RuntimeWindow, TheWebPageFitsALargeScreenIntoTheDisplayAsTheWindowDoes)
{
    QString why;
    if (!WebPagePeer::available(&why))
        QUORVANTIS_MISSING_PEER(why.toStdString());
    const QVector<QPair<QString, QRect>> placed = {{"Label", {0, 0, 300, 80}},         {"Button", {1400, 0, 180, 80}},
                                                   {"Gauge", {700, 400, 200, 200}},    {"Slider", {100, 900, 400, 60}},
                                                   {"Rectangle", {1380, 780, 200, 200}}, {"Ellipse", {1200, 40, 160, 100}}};
    QStringList elements;
    // The elements stand at the edges and in the middle of the 1600 x 1000 screen, so a wrong
    // scale or offset shows up: an error too small to see near the corner 0,0 grows with the
    // distance from it.
    for (int n = 0; n < placed.size(); ++n) {
        const QRect &at = placed[n].second;
        elements.append(QStringLiteral(R"({"id":"k%1","type":"%2","x":%3,"y":%4,"w":%5,"h":%6,%7})")
                            .arg(n).arg(placed[n].first).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                            .arg(kindKeys().value(placed[n].first)));
    }
    const int httpPort = freePort();
    const int wsPort = freePort();
    open({QStringLiteral(R"(screens/Main.json={"screenId":"Main","width":1600,"height":1000,"elements":[%1]})")
              .arg(elements.join(QLatin1Char(',')))},
         QStringLiteral(R"({"display":{"network":{"httpPort":%1,"wsPort":%2}}})").arg(httpPort).arg(wsPort));
    openPage(httpPort, wsPort);
    if (HasFatalFailure())
        return;
    QImage windowPicture, pagePicture;
    screenPictures(QStringLiteral("large-screen"), placed.size(), &windowPicture, &pagePicture);
    if (HasFatalFailure())
        return;
    // 800 x 480 holds the screen at 0.48 of its size.
    ASSERT_EQ(windowPicture.size(), QSize(768, 480));
    const QRgb ground = QColor(bridge->background()).rgb();
    for (const auto &element : placed) {
        const QRect &at = element.second;
        // The design box is scaled to whole pixels of the fitted picture. QRect takes its second
        // point as the last pixel inside, hence the + 1 before scaling and the - 1 after it. The
        // ellipse at 1200,40 of size 160 x 100 becomes x 576 to 651 and y 19 to 66.
        const QRect scaled(QPoint(int(at.x() * 0.48), int(at.y() * 0.48)), QPoint(int((at.right() + 1) * 0.48) - 1, int((at.bottom() + 1) * 0.48) - 1));
        EXPECT_LT(unmatchedShare(windowPicture.copy(scaled), pagePicture.copy(scaled), ground), 0.02)
            << element.first.toStdString();
    }
}
