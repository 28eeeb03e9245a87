// The one reading of a pack's screens, which the designer and the runtime both take: each case a screen or an
// element as a file may hold it and what both sides then hold.

#include <hmi-schema/HmiPackScreens.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>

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

namespace {

// The oracle: each member looked up by its name, the keys beside the members taken as props after the element's own.
ElementRecord readMemberByMember(const QJsonObject &o)
{
    const auto text = [&o](const char *key) {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isString() ? v.toString() : QString();
    };
    const auto whole = [&o](const char *key, int fallback) {
        const QJsonValue v = o.value(QLatin1String(key));
        const double d = v.toDouble(0.5);
        return v.isDouble() && d == std::floor(d) && std::abs(d) < 2e9 ? int(d) : fallback;
    };
    ElementRecord e;
    e.id = text("id");
    e.type = text("type");
    e.description = text("description").isEmpty() ? text("comment") : text("description");
    e.x = whole("x", 0);
    e.y = whole("y", 0);
    e.w = whole("w", 40);
    e.h = whole("h", 40);
    e.z = whole("z", 0);
    e.groupId = text("groupId");
    e.props = o.value(QLatin1String("props")).toObject();
    normalizePensProp(&e.props);
    const QStringList members = {"id", "type", "description", "comment", "x", "y", "w", "h", "z", "groupId",
                                 "props", "params", "bindings", "actions"};
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        if (members.contains(it.key()))
            continue;
        if (it.value().isNull())
            e.props.remove(it.key());
        else if (!e.props.contains(it.key()))
            e.props.insert(it.key(), normalizedPropValue(it.key(), it.value()));
    }
    e.params = o.value(QLatin1String("params")).toObject();
    e.bindings = readBindingRecords(o.value(QLatin1String("bindings")));
    for (const QJsonValue &action : o.value(QLatin1String("actions")).toArray())
        e.actions.append(readActionRecord(action.toObject()));
    return e;
}

} // namespace

// Elements drawn from the format's keys (each member, the older ones, props beside them, "pens"), each key now and then
// left out or given a value of another kind: the element reads as each member looked up by its name reads it.
TEST(PackScreens, GeneratedElementsReadAsEachMemberLookedUpReadsThem)
{
    const char *keys[] = {"id", "type", "description", "comment", "x", "y", "w", "h", "z", "groupId", "props",
                          "params", "bindings", "actions", "text", "color", "pens", "angle", "ID", "Props"};
    const QJsonValue values[] = {QStringLiteral("a"), QString(), 7, 7.5, -3, 3e9, true, QJsonValue::Null,
                                 QJsonObject{{"text", "Stop"}, {"pens", QJsonArray{"T1", QJsonObject{{"tag", "T2"}}}}},
                                 QJsonArray{QJsonObject{{"prop", "value"}, {"var", "T"}}, QJsonObject{{"cmd", "set"}}},
                                 QJsonObject{{"var", "T"}}, QJsonArray{" P ", 5}};
    for (quint32 seed : {1u, 42u, 2027u}) {
        std::mt19937 random(seed);
        for (int n = 0; n < 400; ++n) {
            QJsonObject object;
            for (const char *key : keys) {
                if (random() % 3 == 0)
                    object.insert(QLatin1String(key), values[random() % std::size(values)]);
            }
            const ElementRecord read = readElementRecord(object);
            const ElementRecord oracle = readMemberByMember(object);
            const std::string json = compact(object).toStdString();
            ASSERT_EQ(read.id, oracle.id) << json;
            ASSERT_EQ(read.type, oracle.type) << json;
            ASSERT_EQ(read.description, oracle.description) << json;
            ASSERT_EQ(QVector<int>({read.x, read.y, read.w, read.h, read.z}),
                      QVector<int>({oracle.x, oracle.y, oracle.w, oracle.h, oracle.z}))
                << json;
            ASSERT_EQ(read.groupId, oracle.groupId) << json;
            ASSERT_EQ(compact(read.props), compact(oracle.props)) << json;
            ASSERT_EQ(compact(read.params), compact(oracle.params)) << json;
            ASSERT_EQ(bindingTexts(read.bindings), bindingTexts(oracle.bindings)) << json;
            ASSERT_EQ(read.actions, oracle.actions) << json;
        }
    }
}
