#include "PaliTestSupport.h"

#include <palisade/presentation/RuntimeQmlTypes.h>
#include <palisade/presentation/ScreenBridge.h>

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

using Hmi::ScreenBridge;
using Hmi::UiEvent;

namespace {

QVariantMap item(const char *id, const char *type, int x, int y, int w, int h, const QVariantMap &more = {})
{
    QVariantMap m{{QStringLiteral("id"), QLatin1String(id)}, {QStringLiteral("type"), QLatin1String(type)},
                  {QStringLiteral("x"), x},  {QStringLiteral("y"), y},
                  {QStringLiteral("w"), w},  {QStringLiteral("h"), h}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

// The runtime window on a bridge whose engine stand-in keeps every event.
class Window : public ::testing::Test
{
protected:
    void open(Hmi::RuntimeConfig config = Hmi::RuntimeConfig(), bool ready = true, const QString &error = QString(),
              bool noProject = false)
    {
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        bridge = std::make_unique<ScreenBridge>(&engine, config, ready, error, noProject);
        events = std::make_unique<QSignalSpy>(bridge.get(), &ScreenBridge::uiEventRequested);
        queries = std::make_unique<QSignalSpy>(bridge.get(), &ScreenBridge::dataQueryRequested);
        Hmi::registerRuntimeQmlTypes();
        qml = std::make_unique<QQmlApplicationEngine>();
        qml->rootContext()->setContextProperty(QStringLiteral("bridge"), bridge.get());
        qml->load(QUrl(QStringLiteral("qrc:/hmi/qml/main.qml")));
        ASSERT_FALSE(qml->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(qml->rootObjects().first());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void show(const QString &screen, const QVariantList &elements, int w = 800, int h = 480)
    {
        Hmi::ViewSnapshot s;
        s.requestId = ++sequence;
        s.channel = QStringLiteral("local");
        s.packOk = true;
        s.screen = QVariantMap{{QStringLiteral("screenId"), screen}, {QStringLiteral("width"), w},
                               {QStringLiteral("height"), h}, {QStringLiteral("elements"), elements}};
        s.sessionInfo = session;
        bridge->onViewSnapshot(s);
    }
    QQuickItem *find(const QString &name) const { return findIn(window->contentItem(), name); }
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
    QImage grab(const QString &name)
    {
        QSharedPointer<QQuickItemGrabResult> result = window->contentItem()->grabToImage();
        bool ready = false;
        QObject::connect(result.data(), &QQuickItemGrabResult::ready, [&ready]() { ready = true; });
        waitFor([&ready]() { return ready; });
        const QImage image = result->image();
        QDir().mkpath(QStringLiteral("/tmp/palisade-window"));
        image.save(QStringLiteral("/tmp/palisade-window/%1.png").arg(name));
        return image;
    }
    QList<UiEvent> takeEvents()
    {
        QList<UiEvent> list;
        for (const QList<QVariant> &args : *events)
            list.append(args.at(0).value<UiEvent>());
        events->clear();
        return list;
    }
    QPointF centreOf(QQuickItem *it, qreal fx = 0.5, qreal fy = 0.5) const
    {
        return it->mapToScene(QPointF(it->width() * fx, it->height() * fy));
    }
    void tap(const QPointF &at) { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint()); }
    // A QML function with as many arguments as given.
    QVariant call(QObject *object, const char *method, const QVariantList &args)
    {
        QVariant out;
        QVariantList a = args;
        while (a.size() < 4)
            a.append(QVariant());
        const auto r = Q_RETURN_ARG(QVariant, out);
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

    QObject engine;
    std::unique_ptr<ScreenBridge> bridge;
    std::unique_ptr<QSignalSpy> events;
    std::unique_ptr<QSignalSpy> queries;
    std::unique_ptr<QQmlApplicationEngine> qml;
    QQuickWindow *window = nullptr;
    QJsonObject session;
    quint64 sequence = 0;
};

} // namespace

TEST_F(Window, OpensAtTheDeviceSizeAndScalesTheScreen)
{
    Hmi::RuntimeConfig config;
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
    call(numpad, "setInitial", {12.345, 0, 100, 1});
    EXPECT_EQ(numpad->property("buffer").toString(), QStringLiteral("12.3"));
    numpad->setProperty("elementId", QStringLiteral("num"));
    QSignalSpy accepted(numpad, SIGNAL(accepted(QString, double)));
    for (const NumCase &c : {NumCase{"150", 100}, NumCase{".", 0}, NumCase{"42.5", 42.5}}) {
        numpad->setProperty("buffer", QLatin1String(c.buffer));
        QMetaObject::invokeMethod(numpad, "accept");
        ASSERT_FALSE(accepted.isEmpty());
        EXPECT_DOUBLE_EQ(accepted.takeLast().at(1).toDouble(), c.sent) << c.buffer;
    }
    numpad->setProperty("buffer", QString());
    call(numpad, "press", {QStringLiteral(".")});
    call(numpad, "press", {QStringLiteral(".")});
    EXPECT_EQ(numpad->property("buffer").toString(), QStringLiteral("."));

    QQuickItem *textPad = find(QStringLiteral("textPad"));
    call(textPad, "setInitial", {QStringLiteral("a-b c9"), 0, QStringLiteral("ALNUM"), false});
    EXPECT_EQ(textPad->property("buffer").toString(), QStringLiteral("abc9"));
    EXPECT_EQ(textPad->property("maxLength").toInt(), 256);
    call(textPad, "type", {QStringLiteral("-")});
    call(textPad, "type", {QStringLiteral(" ")});
    EXPECT_EQ(textPad->property("buffer").toString(), QStringLiteral("abc9"));

    QQuickItem *login = find(QStringLiteral("loginPad"));
    ASSERT_TRUE(login->isVisible());
    for (int i = 0; i < 3; ++i)
        call(login, "typeKey", {QStringLiteral("1")});
    EXPECT_FALSE(login->property("canLogin").toBool());
    for (int i = 0; i < 7; ++i)
        call(login, "typeKey", {QStringLiteral("2")});
    EXPECT_EQ(login->property("secret").toString(), QStringLiteral("11122222"));
    EXPECT_TRUE(login->property("canLogin").toBool());
    grab(QStringLiteral("login"));
    QMetaObject::invokeMethod(login, "submit");
    const QList<UiEvent> sent = takeEvents();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last().type, Hmi::UiLogin);
    EXPECT_EQ(sent.last().elementId, QStringLiteral("op"));
    EXPECT_EQ(sent.last().value.toString(), QStringLiteral("11122222"));

    session = QJsonObject();
    show(QStringLiteral("Main"), {item("num", "Numeric", 10, 10, 100, 40)});
    bridge->click(QStringLiteral("num"));
    EXPECT_TRUE(numpad->isVisible());
    grab(QStringLiteral("numpad"));
}

TEST_F(Window, DiagnosticsFollowF8AndFocusLossReleasesButtons)
{
    open();
    show(QStringLiteral("Main"), {});
    QQuickItem *diag = find(QStringLiteral("diagPanel"));
    QTest::keyClick(window, Qt::Key_F8);
    ASSERT_TRUE(diag->isVisible());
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
    window->requestActivate();
    waitFor([this]() { return window->isActive(); }, 5000);
    QWindow other;
    other.resize(10, 10);
    other.show();
    other.requestActivate();
    waitFor([this]() { return !window->isActive() || bridge->heldMomentary().isEmpty(); }, 5000);
    EXPECT_TRUE(bridge->heldMomentary().isEmpty());
}

TEST_F(Window, WidgetsSendTheirValues)
{
    Hmi::RuntimeConfig config;
    config.deviceWidth = 800;
    config.deviceHeight = 480;
    open(config);
    show(QStringLiteral("Main"),
         {item("combo", "ComboBox", 20, 20, 200, 32,
               {{QStringLiteral("options"), QStringLiteral("a=Alpha, b=Beta, c=Gamma")}, {QStringLiteral("selectedIndex"), 2}}),
          item("slider", "Slider", 20, 200, 200, 30, {{QStringLiteral("min"), 10}, {QStringLiteral("max"), 20}, {QStringLiteral("value"), 12}}),
          item("pw8", "StringInput", 300, 20, 200, 32, {{QStringLiteral("password"), true}, {QStringLiteral("value"), QStringLiteral("12345678")}}),
          item("pw20", "StringInput", 300, 60, 200, 32, {{QStringLiteral("password"), true}, {QStringLiteral("value"), QString(20, QLatin1Char('x'))}}),
          item("menu", "MenuBar", 0, 440, 800, 40, {{QStringLiteral("items"), QStringLiteral("Home=main, Setup")}}),
          item("hex", "Polygon", 300, 120, 120, 100, {{QStringLiteral("fill"), QStringLiteral("#22C55E")}}),
          item("odd", "Mystery", 500, 120, 120, 60),
          item("lamp", "Lamp", 600, 20, 40, 40, {{QStringLiteral("active"), true}})});
    grab(QStringLiteral("widgets"));

    QQuickItem *combo = find(QStringLiteral("host_combo"));
    tap(centreOf(combo));
    tap(centreOf(combo, 0.5, 1.0) + QPointF(0, 14));
    QList<UiEvent> sent = takeEvents();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).type, Hmi::UiEnter);
    EXPECT_EQ(sent.at(0).elementId, QStringLiteral("combo"));
    EXPECT_EQ(sent.at(0).value.toInt(), 0);

    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, centreOf(find(QStringLiteral("host_slider")), 0.75).toPoint());
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, centreOf(find(QStringLiteral("host_slider")), 0.75).toPoint());
    sent = takeEvents();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.at(0).type, Hmi::UiSlide);
    EXPECT_DOUBLE_EQ(sent.at(0).value.toDouble(), 17.5);

    auto shown = [this](const char *id) {
        return findIn(find(QLatin1String("host_") + QLatin1String(id)), QStringLiteral("stringInputText"))->property("text").toString();
    };
    EXPECT_EQ(shown("pw8"), QString(8, QChar(0x2022)));
    EXPECT_EQ(shown("pw20"), QString(16, QChar(0x2022)));

    QQuickItem *menu = find(QStringLiteral("host_menu"));
    tap(menu->mapToScene(QPointF(10, 20)));
    tap(menu->mapToScene(QPointF(80, 20)));
    sent = takeEvents();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).type, Hmi::UiGoto);
    EXPECT_EQ(sent.at(0).screenId, QStringLiteral("main"));
    EXPECT_EQ(sent.at(1).screenId, QStringLiteral("Setup"));

    const QImage image = grab(QStringLiteral("widgets"));
    // The hexagon fills its centre and leaves the box's corners empty.
    const QPointF hexCentre = centreOf(find(QStringLiteral("host_hex")));
    EXPECT_EQ(image.pixelColor(hexCentre.toPoint()), QColor(QStringLiteral("#22C55E")));
    EXPECT_NE(image.pixelColor((find(QStringLiteral("host_hex"))->mapToScene(QPointF(3, 3))).toPoint()), QColor(QStringLiteral("#22C55E")));
    QQuickItem *odd = find(QStringLiteral("host_odd"));
    bool named = false;
    std::function<void(QQuickItem *)> scan = [&](QQuickItem *it) {
        named = named || it->property("text").toString() == QLatin1String("Mystery");
        for (QQuickItem *child : it->childItems())
            scan(child);
    };
    scan(odd);
    EXPECT_TRUE(named);
}

TEST(RuntimeUiText, EveryFixedTextOfTheScreensIsListed)
{
    QFile list(QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res/runtime_ui_text.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    QString known;
    for (const QString &line : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('#')))
            known += line + QLatin1Char('\n');
    }
    const QDir qml(QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/presentation/qml"));
    const QRegularExpression tr(QStringLiteral(R"RE(qsTr\("((?:[^"\\]|\\.)*)"\))RE"));
    int texts = 0;
    for (const QString &name : qml.entryList({QStringLiteral("*.qml")}) + qml.entryList({QStringLiteral("widgets/*.qml")})) {
        QFile file(qml.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        for (auto it = tr.globalMatch(source); it.hasNext();) {
            const QString text = it.next().captured(1);
            ++texts;
            for (const QString &part : text.split(QStringLiteral("\\n")))
                EXPECT_TRUE(known.contains(part)) << name.toStdString() << ": " << part.toStdString();
        }
    }
    EXPECT_GT(texts, 20);
}

TEST_F(Window, CalendarSwitchAndCheckBox)
{
    Hmi::RuntimeConfig config;
    config.deviceWidth = 800;
    config.deviceHeight = 480;
    open(config);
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
    EXPECT_EQ(sent.at(0).value.toInt(), 20260307);

    // The switch shows the expected state at once and follows the payload once it agrees.
    QQuickItem *sw = find(QStringLiteral("host_sw"));
    tap(centreOf(sw));
    sent = takeEvents();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).type, Hmi::UiClick);
    QQuickItem *widget = sw->childItems().isEmpty() ? nullptr : sw->childItems().first()->childItems().value(0);
    ASSERT_TRUE(widget);
    EXPECT_TRUE(widget->property("shownOn").toBool());
    tap(centreOf(find(QStringLiteral("host_chk"))));
    sent = takeEvents();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).elementId, QStringLiteral("chk"));
}
