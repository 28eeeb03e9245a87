// The one reading of a pack's screens, which the designer and the runtime both take: each case a screen or an
// element as a file may hold it and what both sides then hold.

#include <hmi-schema/HmiPackScreens.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Hmi;

namespace {

QJsonObject objectOf(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QStringList bindingTexts(const QVector<Binding> &bindings)
{
    QStringList out;
    for (const Binding &b : bindings)
        out << b.prop + QLatin1Char('/') + b.var + QLatin1Char('/') + b.quality + QLatin1Char('/') + b.expr;
    return out;
}

} // namespace

TEST(PackScreens, AnElementReadsItsDefaultsOlderKeysAndProps)
{
    const struct
    {
        const char *json;
        int w;
        int h;
        int z;
        const char *description;
        const char *props;
    } cases[] = {
        {R"({"id":"e","type":"Label"})", 40, 40, 0, "", "{}"},
        {R"({"id":"e","type":"Label","w":120,"h":30,"z":3})", 120, 30, 3, "", "{}"},
        // A value of another type, or a fraction, reads as the default.
        {R"({"id":"e","w":"120","h":30.5,"z":true})", 40, 40, 0, "", "{}"},
        {R"({"id":"e","comment":"older"})", 40, 40, 0, "older", "{}"},
        {R"({"id":"e","description":"new","comment":"older"})", 40, 40, 0, "new", "{}"},
        // The older keys beside the members are props; those under "props" win, a null one takes it away.
        {R"({"id":"e","text":"Go","color":"red","props":{"text":"Stop"}})", 40, 40, 0, "",
         R"({"color":"red","text":"Stop"})"},
        {R"({"id":"e","text":null,"props":{"text":"Stop","size":2}})", 40, 40, 0, "", R"({"size":2})"},
        // The older pens array, under "props" or beside them, is the pens' text.
        {R"({"id":"t","props":{"pens":[" T1 ",{"tag":"T2","color":"red"},{"color":"blue"},5]}})", 40, 40, 0, "",
         R"({"pens":"T1,T2=red"})"},
        {R"({"id":"t","pens":[{"var":"A"},"B"]})", 40, 40, 0, "", R"({"pens":"A,B"})"},
        {R"({"id":"t","props":{"pens":"A=red"}})", 40, 40, 0, "", R"({"pens":"A=red"})"},
    };
    for (const auto &c : cases) {
        const ElementRecord read = readElementRecord(objectOf(c.json));
        EXPECT_EQ(read.w, c.w) << c.json;
        EXPECT_EQ(read.h, c.h) << c.json;
        EXPECT_EQ(read.z, c.z) << c.json;
        EXPECT_EQ(read.description, QLatin1String(c.description)) << c.json;
        EXPECT_EQ(compact(read.props), QLatin1String(c.props)) << c.json;
    }
}

TEST(PackScreens, BindingsReadInEveryFormAFileMayHold)
{
    const struct
    {
        const char *json;
        QStringList bindings;
    } cases[] = {
        {R"([{"prop":"text","var":"T1","quality":"Q","expr":"T1*2"}])", {"text/T1/Q/T1*2"}},
        // The older keys, and a variable without a prop binds the value.
        {R"([{"varName":"A","qualityVar":"Q"}])", {"value/A/Q/"}},
        {R"([{"var":"A","varName":"B"}])", {"value/A//"}},
        {R"({"var":"T"})", {"value/T//"}},
        // The older map of prop to variable, in the map's key order.
        {R"({"text":"Tag1","visible":true,"n":3.5,"x":null,"y":{"var":"V"}})",
         {"n/3.5//", "text/Tag1//", "visible/true//", "value/V//"}},
        // A binding that names nothing is dropped; one with a prop alone is kept, as the designer holds it.
        {R"([{},{"prop":"text"},5])", {"text///"}},
        {R"(5)", {}},
    };
    for (const auto &c : cases) {
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + c.json + "]");
        EXPECT_EQ(bindingTexts(readBindingRecords(document.array().at(0))), c.bindings) << c.json;
    }
}

TEST(PackScreens, ActionsScriptsAndTheScreenReadTheirDefaultsAndBounds)
{
    const ActionRecord bare = readActionRecord(objectOf(R"({"cmd":"toggle","var":"A"})"));
    EXPECT_EQ(bare.event, QStringLiteral("click")) << "an action without an event runs at a click";
    EXPECT_TRUE(bare.value.isUndefined());
    const ActionRecord given = readActionRecord(objectOf(R"({"event":"press","cmd":"set","value":[1]})"));
    EXPECT_EQ(given.event, QStringLiteral("press"));
    EXPECT_EQ(given.value, QJsonValue(QJsonArray{1}));

    const QVector<ScreenScript> scripts = readScreenScripts(
        objectOf(R"({"scripts":[{},{"id":"x"},{"event":"onOpen","source":"hmi.prev();"},{"id":"s","scriptId":"lib"}]})"));
    ASSERT_EQ(scripts.size(), 2) << "a script naming no event, source or library script is none";
    EXPECT_EQ(scripts.at(0).id, QStringLiteral("onOpen")) << "its id is its event where none is given";
    EXPECT_EQ(scripts.at(1).scriptId, QStringLiteral("lib"));

    const struct
    {
        const char *json;
        int schemaVersion;
        const char *name;
        int width;
        int minLevel;
        const char *background;
    } cases[] = {
        {R"({})", 1, "", 800, 0, "surface"},
        {R"({"screenId":"Main","minLevel":12,"background":"   "})", 1, "Main", 800, 9, "surface"},
        {R"({"screenId":"Main","name":"Start","minLevel":-3,"width":1024.5,"background":" dark "})", 1, "Start",
         800, 0, " dark "},
        {R"({"schemaVersion":2,"width":1024,"minLevel":4})", 2, "", 1024, 4, "surface"},
    };
    for (const auto &c : cases) {
        const ScreenHeader read = readScreenHeader(objectOf(c.json));
        EXPECT_EQ(read.schemaVersion, c.schemaVersion) << c.json;
        EXPECT_EQ(read.name, QLatin1String(c.name)) << c.json;
        EXPECT_EQ(read.width, c.width) << c.json;
        EXPECT_EQ(read.height, 480) << c.json;
        EXPECT_EQ(read.minLevel, c.minLevel) << c.json;
        EXPECT_EQ(read.background, QLatin1String(c.background)) << c.json;
        EXPECT_EQ(read.kind, QStringLiteral("page")) << c.json;
        EXPECT_EQ(read.themeId, QStringLiteral("default")) << c.json;
    }
}

// What the panel draws of an element and what its scripts see: only the bindings that bind a prop, the values as
// variants.
TEST(PackScreens, TheScriptElementHoldsWhatThePanelRuns)
{
    const ElementRecord read = readElementRecord(objectOf(R"({"id":"b1","type":"Button","x":5,"w":60,"groupId":"g",
        "props":{"n":2,"o":{"k":[1,"a"]},"off":null},"params":{"p":true},
        "bindings":[{"prop":"text"},{"prop":"text","expr":"1+1"},{"prop":"value","quality":"Q"},{"var":"A"}],
        "actions":[{"cmd":"set","var":"A","value":5},{"event":"press","value":null}]})"));
    ASSERT_TRUE(isDrawnElement(read));
    const Element element = scriptElement(read);
    EXPECT_EQ(element.x, 5);
    EXPECT_EQ(element.w, 60);
    EXPECT_EQ(element.z, 0);
    EXPECT_EQ(element.groupId, QStringLiteral("g"));
    EXPECT_EQ(element.props.value(QStringLiteral("n")).type(), QVariant::Double);
    EXPECT_EQ(element.props.value(QStringLiteral("o")).toMap().value(QStringLiteral("k")).toList(),
              (QVariantList{1.0, QStringLiteral("a")}));
    EXPECT_FALSE(element.props.value(QStringLiteral("off")).isValid());
    EXPECT_EQ(element.params.value(QStringLiteral("p")), QVariant(true));
    EXPECT_EQ(bindingTexts(element.bindings), (QStringList{"text///1+1", "value/A//"}));
    ASSERT_EQ(element.actions.size(), 2);
    EXPECT_EQ(element.actions.at(0).event, QStringLiteral("click"));
    EXPECT_EQ(element.actions.at(0).value, QVariant(5.0));
    EXPECT_FALSE(element.actions.at(1).value.isValid());

    for (const char *json : {R"({"id":"b1"})", R"({"type":"Label"})", R"({"id":"b-1","type":"Label"})"})
        EXPECT_FALSE(isDrawnElement(readElementRecord(objectOf(json)))) << json;
}
