/*
 * Starts an engine on a data thread over a pack written to disk and checks the property maps it
 * computes for elements. A test puts tag values on the bus, has a view built from a JSON element
 * and compares the keys it cares about. The engine lives on another thread, so the tests reach it
 * through one blocking helper, which also makes results ready to read on return. Other tests cover
 * redrawing a screen, symbol and scene drawings, and the set of tags a view depends on.
 */
#include "PaliTestSupport.h"

#include <palisade/engine/Engine.h>
#include <palisade/entry/DataThread.h>
#include <palisade/shell/ScreenDef.h>

#include <hmi-schema/codes/CodeMatrix.h>

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <gtest/gtest.h>

namespace {

QString builtinRes()
{
    return QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res");
}

Hmi::Element elementFrom(const char *json)
{
    // The element is wrapped in a one-element screen so that it passes through the same parser as
    // a screen file. If parsing yields nothing, value(0) returns a default element instead of
    // reading out of range, and the failed expectation prints the JSON.
    Hmi::ScreenDef screen;
    const QJsonObject element = QJsonDocument::fromJson(json).object();
    EXPECT_FALSE(element.isEmpty()) << json;
    EXPECT_TRUE(Hmi::parseScreen(QJsonObject{{"screenId", "t"}, {"elements", QJsonArray{element}}}, &screen)) << json;
    return screen.elements.value(0);
}

QString modulesOf(const Hmi::CodeMatrix &m)
{
    // Modules are joined row by row without separators, the layout the view's modules text is
    // compared with; a 21 by 21 code gives 441 characters.
    QString text;
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x)
            text += m.at(x, y) ? QLatin1Char('1') : QLatin1Char('0');
    }
    return text;
}

// A pack with a 1280-wide start screen, tags with a quality variable and a
// catalogue of symbol components whose drawings are safe or not.
class ElementViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pack = box.path(QStringLiteral("pack"));
        const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"4\" height=\"4\"/></svg>";
        QByteArray big = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
        // The padding alone is 524288 bytes, so with its tags the file is just over 512 KiB. Its
        // content is only blanks, which leaves size as the reason to refuse it.
        big += QByteArray(512 * 1024, ' ') + "</svg>";
        // Motor is the one tag with a definition, which names MotorOk as its quality variable. The
        // other tags in these tests are undefined and get their values from the bus.
        writePack(pack, {QStringLiteral("main"), QStringLiteral("shown")},
                  {QStringLiteral("screens/main.json={\"screenId\":\"main\",\"width\":1280,\"elements\":[]}"),
                   QStringLiteral("screens/shown.json={\"screenId\":\"shown\",\"elements\":[{\"id\":\"l\","
                                  "\"type\":\"Label\",\"bindings\":[{\"prop\":\"text\",\"var\":\"Good\"}]}]}"),
                   QStringLiteral("tags.json={\"tags\":[{\"id\":\"Motor\",\"type\":\"INT\",\"qualityVar\":\"MotorOk\"}]}"),
                   QStringLiteral("components/catalog.xml=") + QString::fromUtf8(catalog())});
        writeText(QDir(pack).filePath(QStringLiteral("components/good.svg")), svg);
        writeText(QDir(pack).filePath(QStringLiteral("components/big.svg")), big);
        // This file and the next two each carry a single forbidden trait: a script element, an
        // event handler attribute, and a reference to an outside address.
        writeText(QDir(pack).filePath(QStringLiteral("components/script.svg")),
                  "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>");
        writeText(QDir(pack).filePath(QStringLiteral("components/handler.svg")),
                  "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect onclick=\"x()\"/></svg>");
        writeText(QDir(pack).filePath(QStringLiteral("components/external.svg")),
                  "<svg xmlns=\"http://www.w3.org/2000/svg\"><image href=\"http://example.com/a.png\"/></svg>");
        Hmi::RuntimeConfig config;
        // Half the start screen's 1280, which gives a scale of 0.5. The font size cases in
        // PropsTable depend on it: 40 becomes 20, while 12 would become 6 and is raised to 10.
        config.deviceWidth = 640;
        QString error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // engine.
        ASSERT_TRUE(thread.start(config, pack, builtinRes(), &error)) << error.toStdString();
        engine = thread.engine();
    }

    static QByteArray catalog()
    {
        // Each type is Sym_ followed by the base name of its file; SymbolDrawingsOnlyWhenSafe
        // relies on that to work out the expected file name.
        QByteArray xml = "<HmiComponentCatalog version=\"1\"><Category id=\"t\">";
        for (const char *name : {"good", "big", "script", "handler", "external"})
            xml += QByteArray("<Component type=\"Sym_") + name + "\" kind=\"symbol\" renderer=\"svg\" resource=\"" + name
                   + ".svg\"/>";
        return xml + "</Category></HmiComponentCatalog>";
    }

    void onEngine(const std::function<void()> &call)
    {
        // Blocks until the call has run, so lambdas may capture locals by reference and their
        // results can be read straight after. Calling this from the engine's own thread would
        // deadlock.
        QMetaObject::invokeMethod(engine, call, Qt::BlockingQueuedConnection);
    }

    QVariantMap view(const char *json)
    {
        QVariantMap props;
        const Hmi::Element element = elementFrom(json);
        onEngine([&]() { props = engine->elementView(element); });
        return props;
    }

    // Members are destroyed in reverse order, so the thread goes before the sandbox that holds the
    // pack.
    LogSandbox box;
    QString pack;
    Hmi::DataThread thread;
    Hmi::Engine *engine = nullptr;
};

} // namespace

TEST_F(ElementViews, PropsTable)
{
    onEngine([&]() {
        Hmi::TagBus &bus = engine->tagBus();
        // A text bound to Late shows "---" instead of 5, and so does a text bound to Good when
        // Late drives only visible. An expression still computes with the stored number: Late + 1
        // gives 6 with good quality.
        bus.put(QStringLiteral("Late"), 5, QStringLiteral("timeout"));
        bus.put(QStringLiteral("Good"), 7, QStringLiteral("good"));
        bus.put(QStringLiteral("Motor"), 9, QStringLiteral("good"));
        // The blanks and the capital letter are deliberate input: a quality variable's text must
        // still be recognised as false in this form.
        bus.put(QStringLiteral("MotorOk"), QStringLiteral(" False "), QStringLiteral("good"));
        bus.put(QStringLiteral("Sig"), QStringLiteral("ok"), QStringLiteral("good"));
        bus.put(QStringLiteral("T"), true, QStringLiteral("good"));
    });
    // With nobody logged in, minLevel 3 disables a Button, or hides it and leaves it enabled when
    // accessMode is hide; a LoginPanel is exempt, or no one could log in. Bound geometry is
    // rounded with halves away from zero, so -2.5 gives -3 and 2.5 gives 3, and a width of 0 is
    // raised to 1. A height bound to Late is 40, not Late's 5.
    struct Case
    {
        const char *element;
        // Keys left out of a case are not compared.
        QVariantMap expected;
    };
    // Progress is the value's share of the range: 50 in 0 to 200 gives 0.25, and an empty range
    // gives 0 instead of dividing by zero. 20240229 is a real leap day, but 20230229 does not
    // exist, so the calendar falls back to today. A ComboBox value that is not among the options
    // is shown as it is, with index 0; without a value the first option is shown. In a states list
    // a value of "---" counts as none, so active picks the row, while a real value of 0 outranks
    // active.
    const Case cases[] = {
        {R"({"id":"a","type":"Label","bindings":[{"prop":"text","var":"Late"}]})",
         {{"text", "---"}, {"quality", "timeout"}}},
        // The tag definition's quality variable holds " False ": bad, although the bus says good.
        {R"({"id":"a","type":"Label","bindings":[{"prop":"text","var":"Motor"}]})", {{"text", "---"}, {"quality", "bad"}}},
        {R"({"id":"a","type":"Label","bindings":[{"prop":"text","var":"Good","quality":"Sig"}]})",
         {{"text", "7"}, {"quality", "good"}}},
        {R"({"id":"a","type":"Label","bindings":[{"prop":"text","expr":"Late + 1"}]})",
         {{"text", "6"}, {"quality", "good"}}},
        {R"({"id":"a","type":"Label","bindings":[{"prop":"visible","var":"Late"},{"prop":"text","var":"Good"}]})",
         {{"text", "---"}, {"visible", true}}},
        {R"({"id":"a","type":"Lamp","actions":[{"event":"click","cmd":"toggle","var":"T"}]})", {{"active", true}}},
        {R"({"id":"a","type":"Button","props":{"minLevel":3}})", {{"enable", false}, {"visible", true}}},
        {R"({"id":"a","type":"Button","props":{"minLevel":3,"accessMode":"hide"}})",
         {{"enable", true}, {"visible", false}}},
        {R"({"id":"a","type":"LoginPanel","props":{"minLevel":3}})", {{"enable", true}, {"visible", true}}},
        {R"({"id":"a","type":"Label","x":4,"bindings":[{"prop":"w","expr":"0"},{"prop":"x","expr":"-2.5"},{"prop":"y","expr":"2.5"},{"prop":"h","var":"Late"}]})",
         {{"w", 1}, {"x", -3}, {"y", 3}, {"h", 40}}},
        {R"({"id":"a","type":"Label","props":{"fontSize":12}})", {{"fontSize", 10}}},
        {R"({"id":"a","type":"Label","props":{"fontSize":40}})", {{"fontSize", 20}}},
        {R"({"id":"a","type":"Arc"})", {{"ratio", 1.0}, {"percent", 100}}},
        {R"({"id":"a","type":"ProgressBar","props":{"min":50,"max":50,"value":70}})", {{"ratio", 0.0}, {"percent", 0}}},
        {R"({"id":"a","type":"ProgressBar","props":{"min":0,"max":200,"value":50}})", {{"ratio", 0.25}, {"percent", 25}}},
        {R"({"id":"a","type":"Calendar","props":{"value":20240229}})",
         {{"year", 2024}, {"month", 2}, {"selectedDay", 29}, {"daysInMonth", 29}, {"title", "2024-02"}}},
        {R"({"id":"a","type":"Calendar","props":{"value":20230229}})",
         {{"year", QDate::currentDate().year()}, {"selectedDay", QDate::currentDate().day()}}},
        {R"({"id":"a","type":"ComboBox","props":{"options":"a=Auto, m=Manual","value":"m"}})",
         {{"text", "Manual"}, {"selectedIndex", 1}}},
        {R"({"id":"a","type":"ComboBox","props":{"options":"a=Auto, m=Manual","value":"x"}})",
         {{"text", "x"}, {"selectedIndex", 0}}},
        {R"({"id":"a","type":"ComboBox","props":{"options":"a=Auto, m=Manual"}})", {{"text", "Auto"}, {"selectedIndex", 0}}},
        {R"({"id":"a","type":"QrCode","props":{"text":"","value":""}})",
         {{"codeText", "HMI"}, {"modules", modulesOf(Hmi::encodeQr("HMI"))}}},
        {R"({"id":"a","type":"Barcode","props":{"text":"","value":""}})", {{"codeText", "HMI-001"}, {"moduleH", 1}}},
        {R"({"id":"a","type":"FanSymbol","props":{"animType":"none"}})", {{"animType", "rotate"}, {"animWhen", "active"}}},
        {R"({"id":"a","type":"ConveyorSymbol","props":{"animType":"","animWhen":"running"}})",
         {{"animType", "moveX"}, {"animWhen", "running"}}},
        {R"({"id":"a","type":"GroupBox"})", {{"title", "Group"}, {"text", "Group"}}},
        {R"({"id":"a","type":"Lamp","props":{"states":"1=#00ff00,,On;0=#ff0000,,Off","value":"---","active":true}})",
         {{"stateHit", true}, {"stateColor", "#00ff00"}, {"stateText", "On"}}},
        // Without a value of its own the element's state is its active bit.
        {R"({"id":"a","type":"Image","props":{"states":"1=#00ff00,,Open;0=#ff0000,,Shut","active":true}})",
         {{"stateHit", true}, {"stateText", "Open"}}},
        {R"({"id":"a","type":"Image","props":{"states":"1=#00ff00,,Open;0=#ff0000,,Shut","active":true,"value":0}})",
         {{"stateHit", true}, {"stateText", "Shut"}}},
    };
    for (const Case &c : cases) {
        const QVariantMap props = view(c.element);
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(props.value(it.key()), it.value()) << c.element << " key " << it.key().toStdString() << " gave "
                                                         << props.value(it.key()).toString().toStdString();
        // These keys must be present for each case whatever its type, even where the value is not
        // compared.
        for (const char *key : {"id", "type", "x", "y", "w", "h", "z", "quality", "visible", "enable", "active",
                                "value", "writeFailed", "animEnabled"})
            EXPECT_TRUE(props.contains(QLatin1String(key))) << c.element << " lacks " << key;
    }
}

// A screen drawn once shows a value put on the bus afterwards at its next drawing.
TEST_F(ElementViews, PutValueReachesADrawnScreen)
{
    // Draws the whole screen instead of calling view(), because that helper parses a new element
    // each time and could not show a stale drawing. A missing element gives an empty text, which
    // fails the comparison.
    const auto labelText = [&]() {
        QString text;
        onEngine([&]() {
            const QVariantList views = engine->screenElementViews(QStringLiteral("shown"));
            text = views.value(0).toMap().value(QStringLiteral("text")).toString();
        });
        return text;
    };
    onEngine([&]() { engine->tagBus().put(QStringLiteral("Good"), 7, QStringLiteral("good")); });
    EXPECT_EQ(labelText(), QStringLiteral("7"));
    // The screen has been drawn by now, so a text kept from that drawing would still read 7.
    onEngine([&]() { engine->tagBus().put(QStringLiteral("Good"), 8, QStringLiteral("good")); });
    EXPECT_EQ(labelText(), QStringLiteral("8"));
}

TEST_F(ElementViews, SymbolDrawingsOnlyWhenSafe)
{
    struct Case
    {
        const char *type;
        bool shown;
    };
    const Case cases[] = {{"Sym_good", true}, {"Sym_big", false}, {"Sym_script", false}, {"Sym_handler", false},
                          {"Sym_external", false}};
    for (const Case &c : cases) {
        const QByteArray json = QByteArray("{\"id\":\"s\",\"type\":\"") + c.type + "\"}";
        const QVariantMap props = view(json.constData());
        // A refused drawing loses just its svgText; src names the file in all five cases.
        EXPECT_EQ(props.contains(QStringLiteral("svgText")), c.shown) << c.type;
        // mid(4) cuts off Sym_, so Sym_good must end in good.svg.
        EXPECT_TRUE(props.value(QStringLiteral("src")).toString().endsWith(QString::fromLatin1(c.type).mid(4) + ".svg"))
            << c.type;
    }
}

// A gallery scene draws the catalogue's drawing and is driven like a Scene; a state row's picture
// is found in the pack like the element's own pictures.
TEST_F(ElementViews, GalleryScenesAndStatePicturesAreFound)
{
    // The part after Scene_ picks the drawing, here motor.svg. The catalogue written by SetUp
    // lists no such type.
    const QVariantMap scene = view(R"({"id":"m","type":"Scene_motor","props":{"drivers":[{"node":"rotor","var":"Motor","map":"spin"}]}})");
    EXPECT_TRUE(scene.value(QStringLiteral("src")).toString().endsWith(QStringLiteral("gallery/scenes/motor.svg")))
        << scene.value(QStringLiteral("src")).toString().toStdString();
    EXPECT_TRUE(scene.value(QStringLiteral("svgText")).toString().contains(QStringLiteral("<svg")));
    const QVariantList drivers = scene.value(QStringLiteral("drivers")).toList();
    ASSERT_EQ(drivers.size(), 1);
    EXPECT_EQ(drivers.at(0).toMap().value(QStringLiteral("var")).toString(), QStringLiteral("Motor"));
    // A src of the element's own wins over the gallery drawing and is resolved against the pack
    // folder. The fixture writes no mine.svg, so this checks the path alone.
    const QVariantMap own = view(R"({"id":"m","type":"Scene_motor","props":{"src":"mine.svg"}})");
    EXPECT_EQ(own.value(QStringLiteral("src")).toString(), QDir(pack).filePath(QStringLiteral("mine.svg")));

    // A state row reads key=colour,image,text. Colour and text are empty here, and active selects
    // row 1 as the element has no value.
    const QVariantMap image = view(R"({"id":"i","type":"Image","props":{"states":"1=,img/open.png,","active":true}})");
    EXPECT_EQ(image.value(QStringLiteral("stateImage")).toString(), QDir(pack).filePath(QStringLiteral("img/open.png")));
    // The res map keeps the name as written in the pack, next to the full path in stateImage.
    EXPECT_EQ(image.value(QStringLiteral("res")).toMap().value(QStringLiteral("stateImage")).toString(),
              QStringLiteral("img/open.png"));
}

TEST_F(ElementViews, CollectorGetsEveryTagRead)
{
    const Hmi::Element element = elementFrom(
        R"({"id":"a","type":"Lamp","bindings":[{"prop":"text","var":"Motor"},{"prop":"visible","expr":"A > B"}],"actions":[{"event":"click","cmd":"write","var":"W"}]})");
    Hmi::ViewCollector collector;
    onEngine([&]() {
        // The collector is a local of this test, so it is set and cleared within one engine call:
        // the engine keeps no pointer to it afterwards, and no other call on that thread can add
        // tags in between.
        engine->setViewCollector(&collector);
        engine->elementView(element);
        engine->setViewCollector(nullptr);
    });
    // Motor brings in MotorOk through its definition, the expression gives A and B, and W counts
    // although the click action only writes it. None of A, B and W was ever put on the bus.
    EXPECT_EQ(collector.tags, QSet<QString>({"Motor", "MotorOk", "A", "B", "W"}));
}
