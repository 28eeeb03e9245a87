/*
 * Reads the JSON of an HMI project (screens, index, navigation, address schemas, tags,
 * connections, alarms, recipes, trends, users, texts, runtime settings) into plain value types and
 * writes it back, with the small rules that work on those values. Reading is tolerant: missing
 * members take defaults, many numbers are pulled into range, and most lists drop entries that name
 * nothing, so callers get a usable object and no error report. Writing leaves out many members
 * that equal their default, so a default in a fromJson and the test in its toJson have to change
 * together. Most lists pass through readIdList and writeList, and ids are matched without regard
 * to letter case. Tags and connection maps hold the same addresses from two sides, and two
 * functions carry them across.
 */
#include "HmiModel.h"

#include <hmi-schema/HmiJsonRead.h>
#include <hmi-schema/HmiSecretHash.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Hmi::keyArray;
using Hmi::keyBool;
using Hmi::keyDouble;
using Hmi::keyInt;
using Hmi::keyObject;
using Hmi::keyText;
using Hmi::keyTrimmedTexts;

// The list of a pack file: the bare array, or the array under its member.
QJsonArray listOf(const QJsonValue &value, QLatin1String member)
{
    // A value that is neither an array nor an object with this member ends as an empty array,
    // because toObject and toArray fall back to empty ones. The list readers therefore need no
    // error path.
    if (value.isArray())
        return value.toArray();
    return value.toObject().value(member).toArray();
}

// Six significant digits, the shorter of fixed and exponent notation.
QString shortNumberText(double d)
{
    // 12.5 gives "12.5" and 1234567 gives "1.23457e+06"; digits past the sixth are rounded away.
    return QString::number(d, 'g', 6);
}

// The comparison behind the id lookups here: "Pump1" equals "PUMP1". Code that finds ids through a
// hash has to lower the key on both sides to agree with it, as the connection map functions do.
bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Entries without an id are dropped; order and equal ids stay.
template <typename T>
QVector<T> readIdList(const QJsonValue &value, QLatin1String member)
{
    // T needs a static fromJson and an id member. An entry that is no JSON object reads as an
    // empty object and then falls out for want of an id.
    QVector<T> list;
    const QJsonArray array = listOf(value, member);
    list.reserve(array.size());
    for (const QJsonValue &entry : array) {
        // The id is tested after the reading and not on the raw object, since a type may take its
        // id from elsewhere: HmiTag falls back to "name".
        T item = T::fromJson(entry.toObject());
        if (!item.id.isEmpty())
            list.append(std::move(item));
    }
    return list;
}

// Writes the items as they stand, without a filter: one with an empty id goes out too and is
// dropped by readIdList at the next reading.
template <typename T>
QJsonArray writeList(const QVector<T> &list)
{
    QJsonArray array;
    for (const T &item : list)
        array.append(item.toJson());
    return array;
}

// A linear search in which the first match wins. As readIdList keeps equal ids, a later duplicate
// cannot be reached by its id. An empty id would match an item whose id is empty, which is why
// hmiFindTrend and hmiFindUser test for it first.
template <typename T>
int indexOfIdIn(const QVector<T> &list, const QString &id)
{
    for (int i = 0; i < list.size(); ++i) {
        if (sameText(list.at(i).id, id))
            return i;
    }
    return -1;
}

// Free functions have no tr of their own, so the texts are looked up under the fixed context
// "HmiDocument". Changing that name cuts the link to existing translations; without a translation
// the English text itself comes back.
QString tr(const char *text)
{
    return QCoreApplication::translate("HmiDocument", text);
}

// The one element prop whose value hmiNormalizePropValue rewrites.
const QLatin1String kPens("pens");

} // namespace

// ---------------------------------------------------------------- screens

bool HmiBinding::isEmpty() const
{
    // A prop alone is enough to make a binding count, so a binding that names a prop but no
    // variable yet survives loading and saving.
    return prop.isEmpty() && var.isEmpty() && quality.isEmpty() && expr.isEmpty();
}

// The short keys win; "varName" and "qualityVar" are read where the short one is empty.
// hmiBindingToJson writes the short keys, so a file with the long ones changes its spelling at the
// next save.
HmiBinding hmiBindingFromJson(const QJsonObject &object)
{
    HmiBinding b;
    b.prop = keyText(object, "prop");
    b.var = keyText(object, "var");
    if (b.var.isEmpty())
        b.var = keyText(object, "varName");
    b.quality = keyText(object, "quality");
    if (b.quality.isEmpty())
        b.quality = keyText(object, "qualityVar");
    b.expr = keyText(object, "expr");
    // A variable without a target drives the main value: {"var":"T1"} reads as prop "value", var
    // "T1". A binding that has just an expression keeps its empty prop.
    if (b.prop.isEmpty() && !b.var.isEmpty())
        b.prop = QStringLiteral("value");
    return b;
}

// prop and var are written even when empty, so the written object is recognised as a single
// binding by hmiBindingsFromJson; quality and expr appear when they are set.
QJsonObject hmiBindingToJson(const HmiBinding &binding)
{
    QJsonObject o;
    o.insert(QLatin1String("prop"), binding.prop);
    o.insert(QLatin1String("var"), binding.var);
    if (!binding.quality.isEmpty())
        o.insert(QLatin1String("quality"), binding.quality);
    if (!binding.expr.isEmpty())
        o.insert(QLatin1String("expr"), binding.expr);
    return o;
}

// The shared way into a binding list: the array, single and map forms all end here, so the test
// for an empty binding is made in one place. An entry such as {} adds nothing.
void hmiAppendBindingFromJson(const QJsonObject &object, QVector<HmiBinding> *out)
{
    if (!out)
        return;
    const HmiBinding b = hmiBindingFromJson(object);
    if (!b.isEmpty())
        out->append(b);
}

// Accepts three shapes: an array of bindings, one binding object, or a map from prop to variable.
// The results are appended, and what the list already holds stays.
void hmiBindingsFromJson(const QJsonValue &value, QVector<HmiBinding> *out)
{
    if (!out)
        return;
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &entry : array)
            hmiAppendBindingFromJson(entry.toObject(), out);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    // One of these keys is enough to make the object a single binding, so a map cannot bind a prop
    // that is itself called "prop", "var" or "varName". {"text":"T1","color":"T2"} has none of
    // them and gives two bindings.
    if (object.contains(QLatin1String("prop")) || object.contains(QLatin1String("var"))
        || object.contains(QLatin1String("varName"))) {
        hmiAppendBindingFromJson(object, out);
        return;
    }
    // A map from prop name to variable.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QJsonValue v = it.value();
        QString var;
        if (v.isObject()) {
            hmiAppendBindingFromJson(v.toObject(), out);
            continue;
        } else if (v.isString()) {
            var = v.toString();
        } else if (v.isDouble()) {
            var = shortNumberText(v.toDouble());
        } else if (v.isBool()) {
            var = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        } else {
            // null and array values name no variable and are passed over.
            continue;
        }
        // The pair is rebuilt as a binding object so that it goes through the same reader as the
        // other shapes: {"visible":true} becomes {"prop":"visible","var":"true"}. An empty text
        // still gives a binding, as the prop alone is enough.
        QJsonObject binding;
        binding.insert(QLatin1String("prop"), it.key());
        binding.insert(QLatin1String("var"), var);
        hmiAppendBindingFromJson(binding, out);
    }
}

// The value stays a raw QJsonValue, so a number, text or boolean is written back in its own type.
// A missing one is Undefined, which hmiActionToJson tests for apart from null.
HmiAction hmiActionFromJson(const QJsonObject &object)
{
    HmiAction a;
    a.event = keyText(object, "event");
    a.cmd = keyText(object, "cmd");
    a.var = keyText(object, "var");
    a.value = object.value(QLatin1String("value"));
    a.screenId = keyText(object, "screenId");
    a.scriptId = keyText(object, "scriptId");
    return a;
}

// event and cmd are written even when empty; the other members appear when they hold something.
QJsonObject hmiActionToJson(const HmiAction &action)
{
    QJsonObject o;
    o.insert(QLatin1String("event"), action.event);
    o.insert(QLatin1String("cmd"), action.cmd);
    if (!action.var.isEmpty())
        o.insert(QLatin1String("var"), action.var);
    if (!action.scriptId.isEmpty())
        o.insert(QLatin1String("scriptId"), action.scriptId);
    // A script command that names a scriptId is written without its value. With another command,
    // or without a scriptId, the value goes out as usual.
    const bool libraryScript = !action.scriptId.isEmpty() && action.cmd == QLatin1String("script");
    if (!action.value.isNull() && !action.value.isUndefined() && !libraryScript)
        o.insert(QLatin1String("value"), action.value);
    if (!action.screenId.isEmpty())
        o.insert(QLatin1String("screenId"), action.screenId);
    return o;
}

// The keys an element object owns, compared with exact letter case; the rest is taken for props by
// hmiLiftElementKeysToProps. A new member of HmiElement has to be listed here as well, or loading
// copies it into the props too.
bool hmiIsReservedElementKey(const QString &key)
{
    static const QSet<QString> reserved = {
        QStringLiteral("id"), QStringLiteral("type"), QStringLiteral("description"),
        QStringLiteral("comment"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"),
        QStringLiteral("h"), QStringLiteral("z"), QStringLiteral("groupId"), QStringLiteral("props"),
        QStringLiteral("params"), QStringLiteral("bindings"), QStringLiteral("actions")};
    return reserved.contains(key);
}

// Brings pens to one text form: [{"var":"T1","color":"#f00"},"T2"] becomes "T1=#f00,T2". Other
// keys, and pens that are already a text, come back unchanged, so a second pass does no harm.
QJsonValue hmiNormalizePropValue(const QString &key, const QJsonValue &value)
{
    if (key != kPens || !value.isArray())
        return value;
    QStringList items;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &item : array) {
        if (item.isString()) {
            const QString text = item.toString().trimmed();
            if (!text.isEmpty())
                items.append(text);
        } else if (item.isObject()) {
            const QJsonObject pen = item.toObject();
            // "tag" is a second name for the variable, read where "var" is blank. A pen with
            // neither is left out, as a colour alone draws nothing.
            QString var = keyText(pen, "var").trimmed();
            if (var.isEmpty())
                var = keyText(pen, "tag").trimmed();
            if (var.isEmpty())
                continue;
            const QString color = keyText(pen, "color").trimmed();
            items.append(color.isEmpty() ? var : var + QLatin1Char('=') + color);
        }
    }
    return QJsonValue(items.join(QLatin1Char(',')));
}

// For pens written inside props. Pens that stand directly on the element are normalized by
// hmiLiftElementKeysToProps as it copies them.
void hmiNormalizePensProp(QJsonObject *props)
{
    if (!props || !props->contains(kPens))
        return;
    props->insert(kPens, hmiNormalizePropValue(kPens, props->value(kPens)));
}

// Moves loose keys of an element into its props: {"type":"lamp","color":"red"} gives the prop
// color "red". With overwrite false, a value already in props wins over the loose key of the same
// name.
void hmiLiftElementKeysToProps(QJsonObject *props, const QJsonObject &element, bool overwrite)
{
    if (!props)
        return;
    for (auto it = element.constBegin(); it != element.constEnd(); ++it) {
        if (hmiIsReservedElementKey(it.key()))
            continue;
        // null means "remove this prop" and acts even when overwrite is false.
        if (it.value().isNull()) {
            props->remove(it.key());
        } else if (overwrite || !props->contains(it.key())) {
            props->insert(it.key(), hmiNormalizePropValue(it.key(), it.value()));
        }
    }
}

// The event is read before the id because it is the id's default: a script that gives just an
// event is known by that event.
HmiScript HmiScript::fromJson(const QJsonObject &object)
{
    HmiScript s;
    s.event = keyText(object, "event");
    s.id = keyText(object, "id", s.event);
    s.source = keyText(object, "source");
    s.scriptId = keyText(object, "scriptId");
    return s;
}

QJsonObject HmiScript::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id.isEmpty() ? event : id);
    o.insert(QLatin1String("event"), event);
    // A reference to a library script replaces the script's own text: with both set, scriptId is
    // written and source is not.
    if (scriptId.isEmpty() && !source.isEmpty())
        o.insert(QLatin1String("source"), source);
    if (!scriptId.isEmpty())
        o.insert(QLatin1String("scriptId"), scriptId);
    return o;
}

// The order of the props steps matters. The nested props are read first, then their pens are
// brought to text form, and the loose keys come last with overwrite false, so the nested value
// wins where a key appears in both places. Neither id nor type is checked here.
HmiElement HmiElement::fromJson(const QJsonObject &object)
{
    HmiElement e;
    e.id = keyText(object, "id");
    e.type = keyText(object, "type");
    e.description = keyText(object, "description");
    // "comment" is read as a second name for the description; toJson writes it back as
    // "description".
    if (e.description.isEmpty())
        e.description = keyText(object, "comment");
    // An element without geometry sits at 0,0 with a size of 80 by 40 on layer 1. The numbers are
    // taken as they are, with no bounds, so negative or zero sizes reach the caller.
    e.x = keyInt(object, "x", 0);
    e.y = keyInt(object, "y", 0);
    e.w = keyInt(object, "w", 80);
    e.h = keyInt(object, "h", 40);
    e.z = keyInt(object, "z", 1);
    e.groupId = keyText(object, "groupId");
    e.props = keyObject(object, "props");
    hmiNormalizePensProp(&e.props);
    hmiLiftElementKeysToProps(&e.props, object, false);
    e.params = keyObject(object, "params");
    hmiBindingsFromJson(object.value(QLatin1String("bindings")), &e.bindings);
    const QJsonArray actions = keyArray(object, "actions");
    for (const QJsonValue &entry : actions)
        e.actions.append(hmiActionFromJson(entry.toObject()));
    return e;
}

// Loose keys that the reading lifted are written inside "props", so an element settles into the
// nested form after one load and save. Geometry and z are written even at their defaults; empty
// texts, objects and lists are left out.
QJsonObject HmiElement::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("type"), type);
    if (!description.isEmpty())
        o.insert(QLatin1String("description"), description);
    o.insert(QLatin1String("x"), x);
    o.insert(QLatin1String("y"), y);
    o.insert(QLatin1String("w"), w);
    o.insert(QLatin1String("h"), h);
    o.insert(QLatin1String("z"), z);
    if (!groupId.isEmpty())
        o.insert(QLatin1String("groupId"), groupId);
    if (!props.isEmpty())
        o.insert(QLatin1String("props"), props);
    if (!params.isEmpty())
        o.insert(QLatin1String("params"), params);
    if (!bindings.isEmpty()) {
        QJsonArray array;
        for (const HmiBinding &b : bindings)
            array.append(hmiBindingToJson(b));
        o.insert(QLatin1String("bindings"), array);
    }
    if (!actions.isEmpty()) {
        QJsonArray array;
        for (const HmiAction &a : actions)
            array.append(hmiActionToJson(a));
        o.insert(QLatin1String("actions"), array);
    }
    return o;
}

// Takes a JSON number, or a text that Hmi::parseCNumber reads as one. A missing prop, a boolean or
// another kind gives the fallback.
double HmiElement::propNumber(const QString &key, double fallback) const
{
    const QJsonValue v = props.value(key);
    if (v.isDouble())
        return v.toDouble();
    double d = 0;
    if (v.isString() && Hmi::parseCNumber(v.toString(), &d))
        return d;
    return fallback;
}

// An empty text that is present comes back as empty, not as the fallback. Numbers pass through
// shortNumberText and so keep six digits; null, arrays and objects give the fallback.
QString HmiElement::propString(const QString &key, const QString &fallback) const
{
    const QJsonValue v = props.value(key);
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return shortNumberText(v.toDouble());
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return fallback;
}

// screenId has to be read before name, as it is the name's default.
HmiDocument HmiDocument::fromJson(const QJsonObject &object)
{
    HmiDocument d;
    d.schemaVersion = keyInt(object, "schemaVersion", 1);
    d.screenId = keyText(object, "screenId");
    d.name = keyText(object, "name", d.screenId);
    d.description = keyText(object, "description");
    d.kind = keyText(object, "kind", QStringLiteral("page"));
    d.templateScreenId = keyText(object, "templateScreenId");
    d.themeId = keyText(object, "themeId", QStringLiteral("default"));
    d.width = keyInt(object, "width", 800);
    d.height = keyInt(object, "height", 480);
    // Levels run from 0 to 9 as for users: 12 reads as 9 and -1 as 0.
    d.minLevel = qBound(0, keyInt(object, "minLevel", 0), 9);
    d.background = keyText(object, "background");
    // This catches a background that is present but blank as well as a missing one, so the member
    // holds a non-blank name after reading.
    if (d.background.trimmed().isEmpty())
        d.background = QStringLiteral("surface");
    const QJsonArray elements = keyArray(object, "elements");
    // Elements are taken without a filter, in file order: one without an id stays, and an entry
    // that is no object becomes an element with the default geometry.
    for (const QJsonValue &entry : elements)
        d.elements.append(HmiElement::fromJson(entry.toObject()));
    const QJsonArray scripts = keyArray(object, "scripts");
    for (const QJsonValue &entry : scripts) {
        const HmiScript s = HmiScript::fromJson(entry.toObject());
        // A script needs an event, a source or a scriptId to be kept; one with just an id is
        // dropped, as it has nothing to run and no moment to run at.
        if (!s.event.isEmpty() || !s.source.isEmpty() || !s.scriptId.isEmpty())
            d.scripts.append(s);
    }
    return d;
}

// The element list is written even when empty, the scripts when there are some. minLevel is left
// out at 0, the value a missing member reads as.
QJsonObject HmiDocument::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("schemaVersion"), schemaVersion);
    o.insert(QLatin1String("screenId"), screenId);
    o.insert(QLatin1String("name"), name.isEmpty() ? screenId : name);
    if (!description.isEmpty())
        o.insert(QLatin1String("description"), description);
    o.insert(QLatin1String("kind"), kind);
    if (!templateScreenId.isEmpty())
        o.insert(QLatin1String("templateScreenId"), templateScreenId);
    o.insert(QLatin1String("themeId"), themeId);
    o.insert(QLatin1String("width"), width);
    o.insert(QLatin1String("height"), height);
    if (minLevel > 0)
        o.insert(QLatin1String("minLevel"), minLevel);
    o.insert(QLatin1String("background"), background);
    QJsonArray elementArray;
    for (const HmiElement &e : elements)
        elementArray.append(e.toJson());
    o.insert(QLatin1String("elements"), elementArray);
    if (!scripts.isEmpty()) {
        QJsonArray scriptArray;
        for (const HmiScript &s : scripts)
            scriptArray.append(s.toJson());
        o.insert(QLatin1String("scripts"), scriptArray);
    }
    return o;
}

// Members not set here keep the initial values of the type itself; the defaults in fromJson play
// no part.
HmiDocument HmiDocument::makeEmpty(const QString &screenId, int width, int height)
{
    HmiDocument d;
    d.screenId = screenId;
    d.name = screenId;
    d.width = width;
    d.height = height;
    return d;
}

int HmiDocument::indexOfId(const QString &elementId) const
{
    return indexOfIdIn(elements, elementId);
}

// The pointer leads into the elements vector: adding or removing elements, or a detach of the
// vector, can leave it dangling, so look it up again after such a change. The access itself
// detaches a vector that is shared with a copy of the document.
HmiElement *HmiDocument::elementById(const QString &elementId)
{
    const int i = indexOfId(elementId);
    return i < 0 ? nullptr : &elements[i];
}

// at() reads without detaching, so a lookup in a const document copies nothing. The pointer holds
// as long as the element list is left unchanged.
const HmiElement *HmiDocument::elementById(const QString &elementId) const
{
    const int i = indexOfId(elementId);
    return i < 0 ? nullptr : &elements.at(i);
}

// ---------------------------------------------------------------- index and navigation

HmiIndex HmiIndex::fromJson(const QJsonObject &object)
{
    HmiIndex index;
    // A file without the key reads as 0, which the project store refuses.
    index.schemaVersion = keyInt(object, "schemaVersion", 0);
    index.mode = keyText(object, "mode", QStringLiteral("embedded"));
    index.startupScreenId = keyText(object, "startupScreenId");
    index.themeId = keyText(object, "themeId", QStringLiteral("default"));
    // Screen entries are not filtered, so an entry without an id keeps its place in the list with
    // empty fields.
    const QJsonArray screens = keyArray(object, "screens");
    for (const QJsonValue &entry : screens) {
        const QJsonObject o = entry.toObject();
        HmiScreenRef ref;
        ref.screenId = keyText(o, "screenId");
        ref.file = keyText(o, "file");
        // The usual place is filled in where the entry names no file: "main" gives
        // "screens/main.json". fileForScreen builds the same path for a screen that is not listed,
        // so the two rules have to stay alike.
        if (ref.file.isEmpty() && !ref.screenId.isEmpty())
            ref.file = QStringLiteral("screens/") + ref.screenId + QStringLiteral(".json");
        index.screens.append(ref);
    }
    return index;
}

QJsonObject HmiIndex::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("schemaVersion"), schemaVersion);
    o.insert(QLatin1String("mode"), mode);
    o.insert(QLatin1String("startupScreenId"), startupScreenId);
    o.insert(QLatin1String("themeId"), themeId);
    QJsonArray array;
    for (const HmiScreenRef &ref : screens) {
        QJsonObject entry;
        entry.insert(QLatin1String("screenId"), ref.screenId);
        entry.insert(QLatin1String("file"), ref.file);
        array.append(entry);
    }
    o.insert(QLatin1String("screens"), array);
    // Written as an empty array in each case; fromJson reads no resources.
    o.insert(QLatin1String("resources"), QJsonArray());
    return o;
}

int HmiIndex::indexOfScreen(const QString &screenId) const
{
    for (int i = 0; i < screens.size(); ++i) {
        if (sameText(screens.at(i).screenId, screenId))
            return i;
    }
    return -1;
}

// A listed screen gives its own file, which may lie elsewhere. An unlisted one gives the path that
// fromJson would fill in, so a caller can ask before the screen is in the index. Nothing checks
// that the file exists.
QString HmiIndex::fileForScreen(const QString &screenId) const
{
    const int i = indexOfScreen(screenId);
    if (i >= 0)
        return screens.at(i).file;
    return QStringLiteral("screens/") + screenId + QStringLiteral(".json");
}

HmiNav HmiNav::fromJson(const QJsonObject &object)
{
    HmiNav nav;
    nav.title = keyText(object, "title");
    // The clock is on unless the file turns it off. toJson writes this member in both cases.
    nav.showClock = keyBool(object, "showClock", true);
    const QJsonValue items = object.value(QLatin1String("items"));
    if (items.isArray()) {
        const QJsonArray array = items.toArray();
        for (const QJsonValue &entry : array) {
            const QJsonObject o = entry.toObject();
            HmiNavItem item;
            item.screenId = keyText(o, "screenId");
            item.label = keyText(o, "label");
            // Done before the test below, so an item needs just one of the two: a screen without a
            // label shows its id, and a label without a screen is kept. An item with neither is
            // dropped.
            if (item.label.isEmpty())
                item.label = item.screenId;
            if (!item.label.isEmpty() || !item.screenId.isEmpty())
                nav.items.append(item);
        }
    } else if (items.isString()) {
        // The short text form. The name and value of a pair fill HmiNavItem in the order its
        // members are declared, so reordering that struct would silently change what this reads.
        const QVector<Hmi::NameValue> pairs = Hmi::parsePairs(items.toString());
        for (const Hmi::NameValue &pair : pairs)
            nav.items.append(HmiNavItem{pair.name, pair.value});
    }
    return nav;
}

// Writes the array form, also for items that were read from the text form.
QJsonObject HmiNav::toJson() const
{
    QJsonObject o;
    if (!title.isEmpty())
        o.insert(QLatin1String("title"), title);
    o.insert(QLatin1String("showClock"), showClock);
    QJsonArray array;
    for (const HmiNavItem &item : items) {
        QJsonObject entry;
        entry.insert(QLatin1String("label"), item.label);
        entry.insert(QLatin1String("screenId"), item.screenId);
        array.append(entry);
    }
    o.insert(QLatin1String("items"), array);
    return o;
}

// Takes the navigation object itself or one that wraps it in "nav". Another kind of value gives an
// HmiNav with its initial values, and so no error.
HmiNav hmiNavFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return HmiNav();
    const QJsonObject object = value.toObject();
    if (object.contains(QLatin1String("nav")))
        return HmiNav::fromJson(object.value(QLatin1String("nav")).toObject());
    return HmiNav::fromJson(object);
}

QJsonObject hmiNavToJson(const HmiNav &nav)
{
    return nav.toJson();
}

// The choice between the screen's own template and the one of the runtime settings is made by
// Hmi::resolveTemplateScreenId, from the screen's kind and both ids.
QString hmiResolveTemplateScreenId(const HmiDocument &screen, const HmiRuntimeSettings &runtime)
{
    return Hmi::resolveTemplateScreenId(screen.kind, screen.templateScreenId, runtime.templateScreenId);
}

// The code may stand anywhere in the message but must match in letter case. hmiDiagnosticSeverity
// calls the rest an error, so a new code counts as an error until it is listed here.
bool hmiIsAiWriteSoftWarning(const QString &diagnostic)
{
    static const char *const softCodes[] = {"LOC-001", "SCR-041", "HEX-001", "TOK-002", "SCN-001", "ALM-001",
                                            "BIND-003", "LOG-002", "LOG-003", "LOG-004", "LOG-005", "LOG-006",
                                            "LOG-007", "LOG-008", "LOG-009", "TAG-001"};
    for (const char *code : softCodes) {
        if (diagnostic.contains(QLatin1String(code), Qt::CaseSensitive))
            return true;
    }
    return false;
}

QString hmiDiagnosticSeverity(const QString &diagnostic)
{
    return hmiIsAiWriteSoftWarning(diagnostic) ? QStringLiteral("warning") : QStringLiteral("error");
}

// Tries the patterns in order and gives the first id found. "(element pump_1)" gives pump_1,
// "duplicate element id lamp2" gives lamp2 and "SCR-012 overlap (main/btn1)" gives btn1. The
// result is empty when no pattern fits, so the wording of the messages and these patterns have to
// change together.
QString hmiElementIdFromDiagnostic(const QString &diagnostic)
{
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("\\(element\\s+([A-Za-z0-9_]+)\\)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("duplicate element id\\s+([A-Za-z0-9_]+)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("SCR-\\d+[^()]*\\([^/()]+/([A-Za-z0-9_]+)\\)"))};
    for (const QRegularExpression &pattern : patterns) {
        const QRegularExpressionMatch match = pattern.match(diagnostic);
        if (match.hasMatch())
            return match.captured(1);
    }
    return QString();
}

// ---------------------------------------------------------------- address schemas

namespace {

// Used where the schema gives no width of at least 1. Kinds without a case of their own, an empty
// one included, count as 16 bits.
int defaultBitWidth(const QString &kind)
{
    const QString k = kind.toLower();
    if (k == QLatin1String("byte"))
        return 8;
    if (k == QLatin1String("dword") || k == QLatin1String("dint"))
        return 32;
    return 16;
}

// Fills the area and returns true, or returns false when there is neither a prefix nor an alias.
// The prefix is what addresses are matched by, so the caller drops an area without one.
bool readAddressArea(const QJsonObject &o, HmiAddressArea *area)
{
    area->prefix = keyText(o, "prefix").trimmed();
    if (area->prefix.isEmpty())
        area->prefix = keyText(o, "alias").trimmed();
    if (area->prefix.isEmpty())
        return false;
    area->name = keyText(o, "name").trimmed();
    if (area->name.isEmpty())
        area->name = area->prefix;
    area->kind = keyText(o, "kind").trimmed();
    const int radix = keyInt(o, "radix", 10);
    // Another number base falls back to 10: a radix of 2 reads as 10.
    area->radix = (radix == 8 || radix == 10 || radix == 16) ? radix : 10;
    // Each bound has two names. The first reading serves as the default of the second, so
    // "minAddr" and "maxAddr" win over "min" and "max" when a file gives both.
    area->minAddr = keyInt(o, "min", 0);
    area->minAddr = keyInt(o, "minAddr", area->minAddr);
    // -1 stays as the mark that the file names no upper bound.
    area->maxAddr = keyInt(o, "max", -1);
    area->maxAddr = keyInt(o, "maxAddr", area->maxAddr);
    area->bitAddressing = keyBool(o, "bitAddressing", false);
    const int bitWidth = keyInt(o, "bitWidth", 0);
    area->bitWidth = bitWidth >= 1 ? bitWidth : defaultBitWidth(area->kind);
    area->note = keyText(o, "note");
    area->dataTypes = keyTrimmedTexts(o, "dataTypes");
    return true;
}

} // namespace

// Looks for the prefix, not the display name. The pointer leads into areas and holds while that
// list is unchanged.
const HmiAddressArea *HmiAddressSchema::findArea(const QString &area) const
{
    const QString wanted = area.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    for (const HmiAddressArea &a : areas) {
        if (sameText(a.prefix, wanted))
            return &a;
    }
    return nullptr;
}

// One area is enough; family, series and syntax may be empty. This is also how a caller learns
// that hmiLoadAddressSchema failed.
bool HmiAddressSchema::isValid() const
{
    return !areas.isEmpty();
}

// An empty path, a file that cannot be opened and content that is no JSON object all give an empty
// schema, for which isValid() is false; no reason is reported.
HmiAddressSchema hmiLoadAddressSchema(const QString &path)
{
    HmiAddressSchema schema;
    if (path.isEmpty())
        return schema;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return schema;
    QByteArray data = file.readAll();
    // The UTF-8 byte order mark is three bytes long and no part of the JSON text.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (!doc.isObject())
        return schema;
    const QJsonObject o = doc.object();
    schema.family = keyText(o, "family");
    schema.series = keyText(o, "series");
    schema.description = keyText(o, "description");
    schema.addressJoiner = keyText(o, "addressJoiner");
    schema.syntax = keyTrimmedTexts(o, "syntax");
    // "devices" is read first; "areas" counts where that list is missing or empty. The two are not
    // merged.
    QJsonArray areas = keyArray(o, "devices");
    if (areas.isEmpty())
        areas = keyArray(o, "areas");
    // Modbus addresses get a colon between area and offset where the file names no joiner: area
    // "4x" and offset "100" compose to "4x:100". The family has to be read before this.
    if (schema.addressJoiner.isEmpty() && sameText(schema.family, QStringLiteral("modbus")))
        schema.addressJoiner = QStringLiteral(":");
    for (const QJsonValue &entry : areas) {
        HmiAddressArea area;
        if (readAddressArea(entry.toObject(), &area))
            schema.areas.append(area);
    }
    return schema;
}

// Splits "D100.3" into area "D", offset "100" and bit 3; an address without a bit part gives -1.
// On false the outputs are left untouched, and a null output is skipped. The offset stays text and
// is checked neither against the radix nor the bounds of the area.
bool hmiSplitDeviceAddress(const QString &address, const HmiAddressSchema &schema, QString *area,
                           QString *offset, int *bit)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return false;
    const HmiAddressArea *best = nullptr;
    for (const HmiAddressArea &a : schema.areas) {
        if (a.prefix.isEmpty() || !text.startsWith(a.prefix, Qt::CaseInsensitive))
            continue;
        // The longest prefix wins, whatever the order of the areas: with "D" and "DB" in the
        // schema, "DB10" splits into "DB" and "10", not into "D" and "B10". The area is then given
        // in the schema's spelling, not the one typed.
        if (!best || a.prefix.size() > best->prefix.size())
            best = &a;
    }
    QString areaText;
    if (best) {
        areaText = best->prefix;
    } else {
        // Without a matching prefix, as with an empty schema, the leading letters are the area.
        // "100" has no letters and "START" has nothing after them, so both are refused.
        int letters = 0;
        while (letters < text.size() && text.at(letters).isLetter())
            ++letters;
        if (letters == 0 || letters == text.size())
            return false;
        areaText = text.left(letters);
    }
    QString rest = text.mid(areaText.size());
    const QString &joiner = schema.addressJoiner;
    // One separator is taken off: the schema's joiner if it is there, else a single colon or dot.
    // "D:100" and "D100" thus give the same offset.
    if (!joiner.isEmpty() && rest.startsWith(joiner, Qt::CaseSensitive))
        rest.remove(0, joiner.size());
    else if (rest.startsWith(QLatin1Char(':')) || rest.startsWith(QLatin1Char('.')))
        rest.remove(0, 1);
    QString offsetText = rest;
    int bitNumber = -1;
    // The first dot left after the separator starts the bit part. Text behind it that is no
    // decimal number leaves the bit at -1, while the offset is still cut at the dot.
    const int dot = rest.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        offsetText = rest.left(dot);
        bool ok = false;
        const int parsed = rest.mid(dot + 1).toInt(&ok, 10);
        bitNumber = ok ? parsed : -1;
    }
    if (area)
        *area = areaText;
    if (offset)
        *offset = offsetText;
    if (bit)
        *bit = bitNumber;
    return true;
}

// Joins the parts that hmiSplitDeviceAddress gives: "D", "100", bit 3 and no joiner make "D100.3".
// Empty parts are allowed, and the other one then stands alone.
QString hmiComposeDeviceAddress(const QString &area, const QString &offset, int bit, const QString &joiner)
{
    const QString a = area.trimmed();
    QString o = offset.trimmed();
    // The bit argument decides, so a bit written in the offset is cut off first: offset "100.5"
    // with bit 3 gives "D100.3" and with bit -1 gives "D100". Without the cut the address would
    // carry two bit parts.
    const int dot = o.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        o.truncate(dot);
    // A joiner already typed at the start of the offset is removed, or it would appear twice:
    // offset ":100" with joiner ":" still gives "4x:100".
    if (!joiner.isEmpty() && o.startsWith(joiner, Qt::CaseSensitive))
        o.remove(0, joiner.size());
    // An offset that already starts with the area is taken as the whole address, so area "D" and
    // offset "D100" give "D100" and not "DD100".
    QString base;
    if (a.isEmpty())
        base = o;
    else if (o.isEmpty())
        base = a;
    else if (o.startsWith(a, Qt::CaseInsensitive))
        base = o;
    else
        base = a + joiner + o;
    // A bit without area and offset addresses nothing, so the result stays empty.
    if (bit >= 0 && !base.isEmpty())
        base += QLatin1Char('.') + QString::number(bit);
    return base;
}

// Tells whether a tag of this type can live in the area. A list of data types in the schema
// decides first; the kind of the area is the rule for areas without such a list.
bool hmiAddressAreaMatchesTagType(const HmiAddressArea &area, const QString &tagType)
{
    const QString type = tagType.trimmed().toUpper();
    const QString kind = area.kind.trimmed().toLower();
    const bool isBool = type == QLatin1String("BOOL");
    const bool isString = type == QLatin1String("STRING");
    // A BOOL may also sit in one bit of a larger unit, such as bit 3 of word D100, when the area
    // allows bit addressing.
    const bool bitCapableUnit = area.bitAddressing
        && (kind == QLatin1String("word") || kind == QLatin1String("byte") || kind == QLatin1String("dword"));
    // The list settles the question on its own, and the kind rules below are not reached. "BIT" in
    // it accepts BOOL, and a BOOL that is not listed still fits a unit whose bits can be
    // addressed.
    if (!area.dataTypes.isEmpty()) {
        for (const QString &entry : area.dataTypes) {
            const QString accepted = entry.trimmed().toUpper();
            if (accepted == type || (isBool && accepted == QLatin1String("BIT")))
                return true;
        }
        return isBool && bitCapableUnit;
    }
    if (kind == QLatin1String("bit"))
        return isBool;
    if (kind == QLatin1String("bit_or_byte"))
        return !isString;
    // Word areas take numbers and STRING, and BOOL if their bits can be addressed. Byte and dword
    // areas differ in that they refuse STRING.
    if (kind == QLatin1String("word"))
        return isBool ? area.bitAddressing : true;
    if (kind == QLatin1String("byte") || kind == QLatin1String("dword"))
        return isBool ? area.bitAddressing : !isString;
    if (kind == QLatin1String("string"))
        return isString;
    if (kind == QLatin1String("db"))
        return !isBool;
    // An area without a kind is treated like a timer or counter and takes neither BOOL nor STRING.
    // A kind that no case names takes nothing at all.
    if (kind == QLatin1String("timer") || kind == QLatin1String("counter") || kind.isEmpty())
        return !isBool && !isString;
    return false;
}

// ---------------------------------------------------------------- tags

namespace {

// Booleans and texts keep their type; the rest is written as a number. JSON has no infinity or
// NaN, so such a value becomes null, which HmiTag::toJson then leaves out.
QJsonValue tagInitToJson(const QVariant &init)
{
    switch (init.type()) {
    case QVariant::Bool:
        return init.toBool();
    case QVariant::String:
        return init.toString();
    default: {
        const double d = init.toDouble();
        return std::isfinite(d) ? QJsonValue(d) : QJsonValue();
    }
    }
}

} // namespace

// Reads the members first, then makes them agree: the address text with its parts, and the display
// fields with the type. The second part relies on the type being read already.
HmiTag HmiTag::fromJson(const QJsonObject &object)
{
    HmiTag t;
    t.id = keyText(object, "id").trimmed();
    if (t.id.isEmpty())
        t.id = keyText(object, "name").trimmed();
    t.type = keyText(object, "type", QStringLiteral("BOOL"));
    t.comment = keyText(object, "comment");
    if (t.comment.isEmpty())
        t.comment = keyText(object, "description");
    t.min = keyDouble(object, "min", 0);
    t.max = keyDouble(object, "max", 100);
    // Held between 0 and 6 digits; further below, types other than REAL lose them altogether.
    t.decimals = qBound(0, keyInt(object, "decimals", 0), 6);
    t.unit = keyText(object, "unit");
    t.scaleEnabled = keyBool(object, "scaleEnabled", false);
    t.rawMin = keyDouble(object, "rawMin", 0);
    t.rawMax = keyDouble(object, "rawMax", 100);
    // The poll cycle is held at 20 ms or more; a smaller or negative number in the file reads as
    // 20.
    t.cycleMs = qMax(20, keyInt(object, "cycleMs", 200));
    t.rw = keyText(object, "rw", QStringLiteral("rw"));
    t.qualityVar = keyText(object, "qualityVar");
    t.confirmWrite = keyBool(object, "confirmWrite", false);
    t.connectionId = keyText(object, "connectionId");
    t.addrType = keyText(object, "addrType").trimmed();
    t.addrOffset = keyText(object, "addrOffset").trimmed();
    t.addrBit = object.contains(QLatin1String("addrBit")) ? keyInt(object, "addrBit", -1) : -1;
    t.address = keyText(object, "address").trimmed();

    // Area, offset and bit follow the address text where it gives them.
    const HmiAddressSchema noSchema;
    // Address text without an area: "D100.3" fills D, 100 and 3, though a bit given on its own in
    // the file wins over the one in the text. No schema is at hand here, so the area is the
    // leading letters; an address like "40001" cannot be split and leaves the parts as they were
    // read.
    if (!t.address.isEmpty() && t.addrType.isEmpty()) {
        QString area, offset;
        int bit = -1;
        if (hmiSplitDeviceAddress(t.address, noSchema, &area, &offset, &bit)) {
            t.addrType = area;
            t.addrOffset = offset;
            if (t.addrBit < 0)
                t.addrBit = bit;
        }
    } else if (!t.address.isEmpty() && t.addrBit < 0) {
        // The file gave text and area, so just the missing bit is taken from the text; area and
        // offset stay as written, even where the text differs.
        int bit = -1;
        if (hmiSplitDeviceAddress(t.address, noSchema, nullptr, nullptr, &bit) && bit >= 0)
            t.addrBit = bit;
    } else if (t.address.isEmpty() && (!t.addrType.isEmpty() || !t.addrOffset.isEmpty() || t.addrBit >= 0)) {
        // Parts without text: the address is put together with no joiner, so D, 100 and bit -1
        // give "D100".
        t.address = hmiComposeDeviceAddress(t.addrType, t.addrOffset, t.addrBit, QString());
    }

    t.kind = keyText(object, "kind", QStringLiteral("plc"));
    if (t.kind.trimmed().isEmpty())
        t.kind = QStringLiteral("plc");
    t.scope = keyText(object, "scope", QStringLiteral("global"));
    if (t.scope.trimmed().isEmpty())
        t.scope = QStringLiteral("global");
    t.persist = keyBool(object, "persist", false);
    // A missing "scan", or another word than "always", leaves the tag without the flag.
    t.scanAlways = sameText(keyText(object, "scan"), QStringLiteral("always"));
    // The type decides how the start value is read, so it has to be known by now. Without the
    // member init stays an invalid QVariant, which is how toJson tells "no start value" from 0 or
    // an empty text.
    if (object.contains(QLatin1String("init")))
        t.init = Hmi::tagInitFromJson(object.value(QLatin1String("init")), t.type);
    t.scriptAccess = keyText(object, "scriptAccess", QStringLiteral("rw"));
    t.origin = keyText(object, "origin").trimmed();
    t.plcVarName = keyText(object, "plcVarName").trimmed();

    // Clears what the type cannot use: decimals belong to REAL, scaling and unit to the numeric
    // types. min and max stay in memory for a BOOL or STRING, but toJson does not write them.
    if (hmiTagTypeIsNumeric(t.type)) {
        if (t.type != QLatin1String("REAL"))
            t.decimals = 0;
    } else {
        t.scaleEnabled = false;
        t.decimals = 0;
        t.unit.clear();
    }
    return t;
}

// Many members are left out at the value fromJson would fill in, such as a cycle of 200 or an rw
// of "rw". Changing a default on one side alone would change the meaning of files already saved.
QJsonObject HmiTag::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("type"), type.isEmpty() ? QStringLiteral("BOOL") : type);
    if (!comment.isEmpty())
        o.insert(QLatin1String("comment"), comment);
    if (hmiTagTypeIsNumeric(type)) {
        o.insert(QLatin1String("min"), min);
        o.insert(QLatin1String("max"), max);
        if (decimals > 0)
            o.insert(QLatin1String("decimals"), decimals);
        if (!unit.isEmpty())
            o.insert(QLatin1String("unit"), unit);
        // The raw range is written while scaling is on. Turning scaling off and saving therefore
        // drops it, and the next reading brings back 0 to 100.
        if (scaleEnabled) {
            o.insert(QLatin1String("scaleEnabled"), true);
            o.insert(QLatin1String("rawMin"), rawMin);
            o.insert(QLatin1String("rawMax"), rawMax);
        }
    }
    if (cycleMs != 200)
        o.insert(QLatin1String("cycleMs"), cycleMs);
    if (!rw.isEmpty() && rw != QLatin1String("rw"))
        o.insert(QLatin1String("rw"), rw);
    if (!qualityVar.isEmpty())
        o.insert(QLatin1String("qualityVar"), qualityVar);
    if (confirmWrite)
        o.insert(QLatin1String("confirmWrite"), true);
    if (!connectionId.isEmpty())
        o.insert(QLatin1String("connectionId"), connectionId);
    if (!addrType.isEmpty())
        o.insert(QLatin1String("addrType"), addrType);
    if (!addrOffset.isEmpty())
        o.insert(QLatin1String("addrOffset"), addrOffset);
    if (addrBit >= 0)
        o.insert(QLatin1String("addrBit"), addrBit);
    if (!address.isEmpty())
        o.insert(QLatin1String("address"), address);
    const QString trimmedKind = kind.trimmed();
    o.insert(QLatin1String("kind"), trimmedKind.isEmpty() ? QStringLiteral("plc") : trimmedKind);
    if (!scope.isEmpty() && scope != QLatin1String("global"))
        o.insert(QLatin1String("scope"), scope);
    if (persist)
        o.insert(QLatin1String("persist"), true);
    if (scanAlways)
        o.insert(QLatin1String("scan"), QStringLiteral("always"));
    if (init.isValid()) {
        // null here means a number JSON cannot hold; the tag is then saved without a start value.
        const QJsonValue v = tagInitToJson(init);
        if (!v.isNull())
            o.insert(QLatin1String("init"), v);
    }
    if (!scriptAccess.isEmpty() && scriptAccess != QLatin1String("rw"))
        o.insert(QLatin1String("scriptAccess"), scriptAccess);
    // "user" is the unmarked case and is not written, so it reads back as an empty origin; the two
    // mean the same on disk.
    if (!origin.isEmpty() && !sameText(origin, QStringLiteral("user")))
        o.insert(QLatin1String("origin"), origin);
    if (!plcVarName.isEmpty())
        o.insert(QLatin1String("plcVarName"), plcVarName);
    return o;
}

QVector<HmiTag> hmiTagsFromJson(const QJsonValue &value)
{
    // Takes the bare array or an object with "tags". A tag needs an id or a name to be kept.
    return readIdList<HmiTag>(value, QLatin1String("tags"));
}

QJsonArray hmiTagsToJson(const QVector<HmiTag> &tags)
{
    return writeList(tags);
}

const HmiTag *hmiFindTag(const QVector<HmiTag> &tags, const QString &id)
{
    // The pointer leads into the caller's vector and is good until that vector changes or goes
    // away.
    const int i = indexOfIdIn(tags, id);
    return i < 0 ? nullptr : &tags.at(i);
}

int hmiIndexOfId(const QVector<HmiTag> &tags, const QString &id)
{
    return indexOfIdIn(tags, id);
}

// The names are compared exactly, in capitals: "int" is not numeric, nor are BOOL and STRING.
// Scaling, limits and units all hang on this test.
bool hmiTagTypeIsNumeric(const QString &type)
{
    return type == QLatin1String("INT") || type == QLatin1String("DINT") || type == QLatin1String("REAL");
}

// A straight line through the two ranges: with raw 0 to 4000 and 0 to 100 in units, raw 1000 gives
// 100 * 1000 / 4000 + 0 = 25. Values outside the range are carried on along the line, not cut off.
// Unscaled and non-numeric tags pass through.
double hmiTagRawToEng(const HmiTag &tag, double raw)
{
    if (!tag.scaleEnabled || !hmiTagTypeIsNumeric(tag.type))
        return raw;
    const double span = tag.rawMax - tag.rawMin;
    // A raw range with no width would divide by zero; the lower limit is given instead.
    if (std::fabs(span) <= 1e-12)
        return tag.min;
    return (tag.max - tag.min) * (raw - tag.rawMin) / span + tag.min;
}

// The reverse of hmiTagRawToEng: with the same ranges, 25 gives 4000 * 25 / 100 + 0 = 1000. The
// result is not rounded to a whole raw number.
double hmiTagEngToRaw(const HmiTag &tag, double eng)
{
    if (!tag.scaleEnabled || !hmiTagTypeIsNumeric(tag.type))
        return eng;
    const double span = tag.max - tag.min;
    // Here it is the range in units that must have a width, as it is the divisor; without one the
    // result is rawMin.
    if (std::fabs(span) <= 1e-12)
        return tag.rawMin;
    return (tag.rawMax - tag.rawMin) * (eng - tag.min) / span + tag.rawMin;
}

// Quality counts as good unless something says otherwise: no quality variable, no table of values
// or a variable not in the table all give true. Just the texts 0, false, bad and timeout make it
// bad, so an empty or unknown text is still good.
bool hmiQualityIsGood(const QHash<QString, QString> *values, const QString &qualityVar)
{
    if (qualityVar.isEmpty() || !values)
        return true;
    const auto it = values->constFind(qualityVar);
    if (it == values->constEnd())
        return true;
    const QString &text = it.value();
    return !(text == QLatin1String("0") || sameText(text, QStringLiteral("false"))
             || sameText(text, QStringLiteral("bad")) || sameText(text, QStringLiteral("timeout")));
}

// ---------------------------------------------------------------- connections

HmiConnection HmiConnection::fromJson(const QJsonObject &object)
{
    HmiConnection c;
    c.id = keyText(object, "id");
    c.description = keyText(object, "description");
    c.driver = keyText(object, "driver", QStringLiteral("implicit"));
    c.driverVersion = keyText(object, "driverVersion", QStringLiteral("1.0.0"));
    // The driver has to be read first, as a missing link is derived from it.
    c.link = keyText(object, "link");
    if (c.link.isEmpty())
        c.link = hmiDefaultLinkForDriver(c.driver);
    c.interfaceName = keyText(object, "interfaceName");
    c.host = keyText(object, "host");
    c.port = keyInt(object, "port", 502);
    c.serialPort = keyText(object, "serialPort");
    c.baudRate = keyInt(object, "baudRate", 9600);
    // Held to 5 to 8 data bits and 1 to 2 stop bits; the two times below are held at 50 ms or
    // more. Port, baud rate and station are taken as they are.
    c.dataBits = qBound(5, keyInt(object, "dataBits", 8), 8);
    c.stopBits = qBound(1, keyInt(object, "stopBits", 1), 2);
    c.parity = keyText(object, "parity", QStringLiteral("none"));
    c.station = keyInt(object, "station", 1);
    c.timeoutMs = qMax(50, keyInt(object, "timeoutMs", 1000));
    c.reconnectMs = qMax(50, keyInt(object, "reconnectMs", 3000));
    c.enabled = keyBool(object, "enabled", true);
    c.driverOptions = keyObject(object, "driverOptions");
    const QJsonArray maps = keyArray(object, "maps");
    for (const QJsonValue &entry : maps) {
        const QJsonObject o = entry.toObject();
        HmiConnectionMap m;
        m.tag = keyText(o, "tag");
        // A map entry stands for a tag, so one without a tag is dropped; an empty address is kept.
        if (m.tag.isEmpty())
            continue;
        m.address = keyText(o, "address");
        m.rw = keyText(o, "rw", QStringLiteral("rw"));
        c.maps.append(m);
    }
    return c;
}

QJsonObject HmiConnection::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    if (!description.isEmpty())
        o.insert(QLatin1String("description"), description);
    o.insert(QLatin1String("driver"), driver.isEmpty() ? QStringLiteral("implicit") : driver);
    if (!driverVersion.isEmpty())
        o.insert(QLatin1String("driverVersion"), driverVersion);
    // The link is written out even when it was derived, so the file keeps its meaning if the
    // driver rule changes later.
    const QString writtenLink = link.isEmpty() ? hmiDefaultLinkForDriver(driver) : link;
    o.insert(QLatin1String("link"), writtenLink);
    if (!interfaceName.isEmpty())
        o.insert(QLatin1String("interfaceName"), interfaceName);
    if (!host.isEmpty())
        o.insert(QLatin1String("host"), host);
    if (port > 0)
        o.insert(QLatin1String("port"), port);
    if (!serialPort.isEmpty())
        o.insert(QLatin1String("serialPort"), serialPort);
    // A serial link states its baud rate in the file even at the default of 9600, while other
    // links mention it when it differs.
    const bool serial = writtenLink == QLatin1String("rs232") || writtenLink == QLatin1String("rs485");
    if (serial)
        o.insert(QLatin1String("baudRate"), baudRate > 0 ? baudRate : 9600);
    else if (baudRate > 0 && baudRate != 9600)
        o.insert(QLatin1String("baudRate"), baudRate);
    if (dataBits != 8)
        o.insert(QLatin1String("dataBits"), dataBits);
    if (stopBits != 1)
        o.insert(QLatin1String("stopBits"), stopBits);
    if (!parity.isEmpty() && parity != QLatin1String("none"))
        o.insert(QLatin1String("parity"), parity);
    if (station != 1)
        o.insert(QLatin1String("station"), station);
    if (timeoutMs != 1000)
        o.insert(QLatin1String("timeoutMs"), timeoutMs);
    if (reconnectMs != 3000)
        o.insert(QLatin1String("reconnectMs"), reconnectMs);
    if (!enabled)
        o.insert(QLatin1String("enabled"), false);
    if (!driverOptions.isEmpty())
        o.insert(QLatin1String("driverOptions"), driverOptions);
    if (!maps.isEmpty()) {
        QJsonArray array;
        for (const HmiConnectionMap &m : maps) {
            QJsonObject entry;
            entry.insert(QLatin1String("tag"), m.tag);
            entry.insert(QLatin1String("address"), m.address);
            if (!m.rw.isEmpty() && m.rw != QLatin1String("rw"))
                entry.insert(QLatin1String("rw"), m.rw);
            array.append(entry);
        }
        o.insert(QLatin1String("maps"), array);
    }
    return o;
}

QVector<HmiConnection> hmiConnectionsFromJson(const QJsonValue &value)
{
    return readIdList<HmiConnection>(value, QLatin1String("connections"));
}

QJsonArray hmiConnectionsToJson(const QVector<HmiConnection> &connections)
{
    return writeList(connections);
}

int hmiIndexOfId(const QVector<HmiConnection> &connections, const QString &id)
{
    return indexOfIdIn(connections, id);
}

// The first three names must match as a whole and stay within the process. After that a part of
// the name is enough: "modbus_rtu" contains "rtu" and gives rs485, "modbus_tcp" contains none of
// the words and gives ethernet. A new serial driver whose name holds none of them needs a word
// here.
QString hmiDefaultLinkForDriver(const QString &driver)
{
    const QString d = driver.trimmed().toLower();
    if (d.isEmpty() || d == QLatin1String("implicit") || d == QLatin1String("local"))
        return QStringLiteral("inproc");
    static const char *const serialWords[] = {"rtu", "ascii", "serial", "ppi", "hostlink",
                                              "cnet", "mewtocol", "spb", "program"};
    for (const char *word : serialWords) {
        if (d.contains(QLatin1String(word)))
            return QStringLiteral("rs485");
    }
    // Every other driver, named network drivers included, runs over Ethernet.
    return QStringLiteral("ethernet");
}

namespace {

// Lets a connection without a link compare equal to one that spells out its driver's default.
QString effectiveLink(const HmiConnection &c)
{
    return c.link.isEmpty() ? hmiDefaultLinkForDriver(c.driver) : c.link;
}

// The port name may stand in either member; serialPort wins.
QString serialPortName(const HmiConnection &c)
{
    return c.serialPort.isEmpty() ? c.interfaceName : c.serialPort;
}

} // namespace

// Link, driver and station have to agree before the endpoint is looked at, so two stations on one
// bus or host are not duplicates. Ethernet then compares host and port, serial links compare the
// port name.
bool hmiConnectionsShareEndpoint(const HmiConnection &a, const HmiConnection &b)
{
    const QString linkA = effectiveLink(a);
    if (!sameText(linkA, effectiveLink(b)) || !sameText(a.driver, b.driver) || a.station != b.station)
        return false;
    if (linkA == QLatin1String("ethernet"))
        return sameText(a.host, b.host) && a.port == b.port;
    if (linkA == QLatin1String("rs232") || linkA == QLatin1String("rs485")) {
        const QString portA = serialPortName(a);
        // Two connections that both lack a port name are unfinished, not the same endpoint.
        return !portA.isEmpty() && sameText(portA, serialPortName(b));
    }
    return false;
}

// Skips the entry with the same id, so an edited connection can be checked against a list that
// still holds its earlier state. Gives the first clash, or an empty text when there is none.
QString hmiFindDuplicateEndpointId(const QVector<HmiConnection> &connections, const HmiConnection &connection)
{
    for (const HmiConnection &other : connections) {
        if (sameText(other.id, connection.id))
            continue;
        if (hmiConnectionsShareEndpoint(connection, other))
            return other.id;
    }
    return QString();
}

// Gives tags without an address the one that a connection map names for them.
// hmiRebuildConnectionMapsFromTags goes the other way. A null list, or maps without a single
// address, change nothing.
void hmiApplyConnectionMapsToTags(const QVector<HmiConnection> &connections, QVector<HmiTag> *tags)
{
    if (!tags)
        return;
    QHash<QString, QString> addressByTag;
    QHash<QString, QString> firstConnectionByTag;
    for (const HmiConnection &c : connections) {
        for (const HmiConnectionMap &m : c.maps) {
            if (m.tag.isEmpty())
                continue;
            // Tag names are lowered here and at the lookup below, so the hash agrees with the
            // case-blind comparison used for ids elsewhere.
            const QString key = m.tag.toLower();
            if (!firstConnectionByTag.contains(key))
                firstConnectionByTag.insert(key, c.id);
            if (!m.address.trimmed().isEmpty())
                addressByTag.insert(key, m.address);
        }
    }
    if (addressByTag.isEmpty())
        return;
    const HmiAddressSchema noSchema;
    for (HmiTag &tag : *tags) {
        // A tag that already has an address or an area keeps it; the maps just fill gaps, and a
        // second run changes nothing that the first one filled.
        if (!tag.address.trimmed().isEmpty() || !tag.addrType.trimmed().isEmpty())
            continue;
        const QString key = tag.id.toLower();
        const auto it = addressByTag.constFind(key);
        if (it == addressByTag.constEnd())
            continue;
        tag.address = it.value().trimmed();
        QString area, offset;
        int bit = -1;
        // An address that cannot be split is still kept as text; area, offset and bit then stay as
        // they were.
        if (hmiSplitDeviceAddress(tag.address, noSchema, &area, &offset, &bit)) {
            tag.addrType = area;
            tag.addrOffset = offset;
            tag.addrBit = bit;
        }
        if (tag.connectionId.isEmpty())
            tag.connectionId = firstConnectionByTag.value(key);
    }
}

// Rebuilds the maps from the tags, which are the source here: what a connection held before is
// replaced, not merged. Internal tags, tags without a connection and tags without an address leave
// no entry.
void hmiRebuildConnectionMapsFromTags(const QVector<HmiTag> &tags, QVector<HmiConnection> *connections)
{
    if (!connections)
        return;
    QHash<QString, QVector<HmiConnectionMap>> groups;
    for (const HmiTag &tag : tags) {
        if (tag.id.isEmpty() || tag.connectionId.trimmed().isEmpty()
            || sameText(tag.kind, QStringLiteral("internal")))
            continue;
        // The address text wins; the parts are put together where the text is blank, in the same
        // joinerless form that HmiTag::fromJson uses.
        QString address = tag.address.trimmed();
        if (address.isEmpty())
            address = hmiComposeDeviceAddress(tag.addrType, tag.addrOffset, tag.addrBit, QString());
        if (address.isEmpty())
            continue;
        groups[tag.connectionId.toLower()].append(
            HmiConnectionMap{tag.id, address, tag.rw.isEmpty() ? QStringLiteral("rw") : tag.rw});
    }
    // value() gives an empty list for a connection no tag names, which clears its old maps. A tag
    // that names a connection not in the list ends up in no map.
    for (HmiConnection &c : *connections)
        c.maps = groups.value(c.id.toLower());
}

// ---------------------------------------------------------------- alarms

namespace {

qint64 readMillis(const QJsonObject &o, const char *key)
{
    // Fractions are cut towards zero. The bounds of 9.2e18 lie just inside the range of qint64,
    // about 9.223e18, so the cast at the end fits.
    const double d = keyDouble(o, key, 0);
    // Out-of-range values are bounded instead of converted undefined.
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(d));
}

bool parseAlarmValue(const QString &text, double *out)
{
    // The C locale reads a dot as the decimal sign on any machine. Group separators are refused,
    // so "1,000" counts as unreadable instead of as one thousand.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    *out = c.toDouble(text.trimmed(), &ok);
    return ok;
}

} // namespace

// Reads the fields of all modes whatever the mode is: limit serves "hi" and "lo", min and max
// serve "in" and "out". An alarm without a mode watches a boolean.
HmiAlarmDef HmiAlarmDef::fromJson(const QJsonObject &object)
{
    HmiAlarmDef a;
    a.id = keyText(object, "id");
    a.description = keyText(object, "description");
    a.message = keyText(object, "message");
    a.messageKey = keyText(object, "messageKey");
    a.severity = keyText(object, "severity", QStringLiteral("alarm"));
    a.var = keyText(object, "var");
    a.group = keyText(object, "group");
    a.mode = keyText(object, "mode", QStringLiteral("bool"));
    a.limit = keyDouble(object, "limit", 0);
    a.min = keyDouble(object, "min", 0);
    a.max = keyDouble(object, "max", 100);
    a.ackRequired = keyBool(object, "ackRequired", true);
    a.sound = keyBool(object, "sound", false);
    a.retainHistory = keyBool(object, "retainHistory", true);
    return a;
}

QJsonObject HmiAlarmDef::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    if (!description.isEmpty())
        o.insert(QLatin1String("description"), description);
    o.insert(QLatin1String("message"), message);
    if (!messageKey.isEmpty())
        o.insert(QLatin1String("messageKey"), messageKey);
    o.insert(QLatin1String("severity"), severity.isEmpty() ? QStringLiteral("alarm") : severity);
    if (!var.isEmpty())
        o.insert(QLatin1String("var"), var);
    if (!group.isEmpty())
        o.insert(QLatin1String("group"), group);
    const QString effectiveMode = mode.isEmpty() ? QStringLiteral("bool") : mode;
    if (effectiveMode != QLatin1String("bool"))
        o.insert(QLatin1String("mode"), effectiveMode);
    // The condition test lowers the mode, so the limits are written for any letter case.
    const QString lowered = effectiveMode.toLower();
    // Just the limits the mode uses are written, so after a change from "hi" to "in" and a save
    // the old limit is gone.
    if (lowered == QLatin1String("hi") || lowered == QLatin1String("lo"))
        o.insert(QLatin1String("limit"), limit);
    if (lowered == QLatin1String("in") || lowered == QLatin1String("out")) {
        o.insert(QLatin1String("min"), min);
        o.insert(QLatin1String("max"), max);
    }
    if (!ackRequired)
        o.insert(QLatin1String("ackRequired"), false);
    if (sound)
        o.insert(QLatin1String("sound"), true);
    if (!retainHistory)
        o.insert(QLatin1String("retainHistory"), false);
    return o;
}

HmiAlarmRecord HmiAlarmRecord::fromJson(const QJsonObject &object)
{
    HmiAlarmRecord r;
    r.id = keyText(object, "id");
    r.message = keyText(object, "message");
    r.severity = keyText(object, "severity");
    r.state = keyText(object, "state");
    // A time of 0 means that the step has not happened, or not been recorded; toJson writes just
    // times above 0.
    r.raisedMs = readMillis(object, "raisedMs");
    r.goneMs = readMillis(object, "goneMs");
    r.ackedMs = readMillis(object, "ackedMs");
    return r;
}

QJsonObject HmiAlarmRecord::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("message"), message);
    o.insert(QLatin1String("severity"), severity);
    o.insert(QLatin1String("state"), state);
    // JSON holds numbers as doubles, which carry whole milliseconds exactly up to 2^53, far beyond
    // present dates.
    if (raisedMs > 0)
        o.insert(QLatin1String("raisedMs"), double(raisedMs));
    if (goneMs > 0)
        o.insert(QLatin1String("goneMs"), double(goneMs));
    if (ackedMs > 0)
        o.insert(QLatin1String("ackedMs"), double(ackedMs));
    return o;
}

QVector<HmiAlarmDef> hmiAlarmsFromJson(const QJsonValue &value)
{
    return readIdList<HmiAlarmDef>(value, QLatin1String("alarms"));
}

QJsonArray hmiAlarmsToJson(const QVector<HmiAlarmDef> &alarms)
{
    return writeList(alarms);
}

QVector<HmiAlarmRecord> hmiAlarmHistoryFromJson(const QJsonValue &value)
{
    // Equal ids are kept by readIdList, so one alarm can appear several times in its history.
    return readIdList<HmiAlarmRecord>(value, QLatin1String("history"));
}

QJsonArray hmiAlarmHistoryToJson(const QVector<HmiAlarmRecord> &history)
{
    return writeList(history);
}

// Any doubt means not active: no variable, no table, a variable without a value, a text that is no
// number, or an unknown mode.
bool hmiAlarmIsActive(const HmiAlarmDef &alarm, const QHash<QString, QString> *values)
{
    if (alarm.var.isEmpty() || !values)
        return false;
    const auto it = values->constFind(alarm.var);
    if (it == values->constEnd())
        return false;
    const QString &text = it.value();
    const QString mode = alarm.mode.toLower();
    // Boolean mode looks at the text alone: "1" and "true" are active, while "2" or "on" are not.
    if (mode.isEmpty() || mode == QLatin1String("bool"))
        return text == QLatin1String("1") || sameText(text, QStringLiteral("true"));
    double x = 0;
    if (!parseAlarmValue(text, &x))
        return false;
    // The limit itself does not raise the alarm: with a limit of 80, "80" is quiet and "80.1" is
    // active.
    if (mode == QLatin1String("hi"))
        return x > alarm.limit;
    if (mode == QLatin1String("lo"))
        return x < alarm.limit;
    // The bounds belong to the inside: with 10 to 20, a value of 20 is active in mode "in" and
    // quiet in mode "out".
    if (mode == QLatin1String("in"))
        return alarm.min <= x && x <= alarm.max;
    if (mode == QLatin1String("out"))
        return x < alarm.min || x > alarm.max;
    return false;
}

int hmiIndexOfId(const QVector<HmiAlarmDef> &alarms, const QString &id)
{
    return indexOfIdIn(alarms, id);
}

// ---------------------------------------------------------------- recipes and trends

HmiRecipe HmiRecipe::fromJson(const QJsonObject &object)
{
    HmiRecipe r;
    r.id = keyText(object, "id");
    // The id comes first because it stands in for a missing name; toJson fills an empty name the
    // same way.
    r.name = keyText(object, "name", r.id);
    r.description = keyText(object, "description");
    r.persist = keyBool(object, "persist", true);
    const QJsonArray params = keyArray(object, "params");
    for (const QJsonValue &entry : params) {
        const QJsonObject o = entry.toObject();
        HmiRecipeParam p;
        p.var = keyText(o, "var");
        if (p.var.isEmpty())
            continue;
        // Values are kept as text whatever type the file used: 12.5 gives "12.5" and true gives
        // "true". Another kind, or no value, leaves an empty text but keeps the parameter. toJson
        // writes them as texts, so the original type is not restored.
        const QJsonValue v = o.value(QLatin1String("value"));
        if (v.isDouble())
            p.value = shortNumberText(v.toDouble());
        else if (v.isBool())
            p.value = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (v.isString())
            p.value = v.toString();
        r.params.append(p);
    }
    return r;
}

QJsonObject HmiRecipe::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("name"), name.isEmpty() ? id : name);
    if (!description.isEmpty())
        o.insert(QLatin1String("description"), description);
    // A missing member reads as true, so just the switched-off case has to be written.
    if (!persist)
        o.insert(QLatin1String("persist"), false);
    QJsonArray array;
    for (const HmiRecipeParam &p : params) {
        QJsonObject entry;
        entry.insert(QLatin1String("var"), p.var);
        entry.insert(QLatin1String("value"), p.value);
        array.append(entry);
    }
    o.insert(QLatin1String("params"), array);
    return o;
}

HmiTrendDef HmiTrendDef::fromJson(const QJsonObject &object)
{
    HmiTrendDef t;
    t.id = keyText(object, "id");
    t.name = keyText(object, "name", t.id);
    t.description = keyText(object, "description");
    t.min = keyDouble(object, "min", 0);
    t.max = keyDouble(object, "max", 100);
    // At least 50 ms between samples and 8 to 4096 samples kept: a capacity of 10000 reads as
    // 4096.
    t.intervalMs = qMax(50, keyInt(object, "intervalMs", 200));
    t.capacity = qBound(8, keyInt(object, "capacity", 80), 4096);
    t.persist = keyBool(object, "persist", false);
    const QJsonValue pens = object.value(QLatin1String("pens"));
    // The pens may be a list of objects or one text of name and value pairs. In the list a pen
    // without a variable is dropped; the pairs are taken as Hmi::parsePairs gives them.
    if (pens.isArray()) {
        const QJsonArray array = pens.toArray();
        for (const QJsonValue &entry : array) {
            const QJsonObject o = entry.toObject();
            HmiTrendPen pen{keyText(o, "var"), keyText(o, "color")};
            if (!pen.var.isEmpty())
                t.pens.append(pen);
        }
    } else if (pens.isString()) {
        const QVector<Hmi::NameValue> pairs = Hmi::parsePairs(pens.toString());
        for (const Hmi::NameValue &pair : pairs)
            t.pens.append(HmiTrendPen{pair.name, pair.value});
    }
    return t;
}

QJsonObject HmiTrendDef::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("name"), name.isEmpty() ? id : name);
    if (!description.isEmpty())
        o.insert(QLatin1String("description"), description);
    o.insert(QLatin1String("min"), min);
    o.insert(QLatin1String("max"), max);
    if (intervalMs != 200)
        o.insert(QLatin1String("intervalMs"), intervalMs);
    if (capacity != 80)
        o.insert(QLatin1String("capacity"), capacity);
    if (persist)
        o.insert(QLatin1String("persist"), true);
    // Trend pens are written as objects, also when they came as text, unlike the pens prop of an
    // element, which is kept as text.
    QJsonArray array;
    for (const HmiTrendPen &pen : pens) {
        QJsonObject entry;
        entry.insert(QLatin1String("var"), pen.var);
        entry.insert(QLatin1String("color"), pen.color);
        array.append(entry);
    }
    o.insert(QLatin1String("pens"), array);
    return o;
}

QVector<HmiRecipe> hmiRecipesFromJson(const QJsonValue &value)
{
    return readIdList<HmiRecipe>(value, QLatin1String("recipes"));
}

QJsonArray hmiRecipesToJson(const QVector<HmiRecipe> &recipes)
{
    return writeList(recipes);
}

QVector<HmiTrendDef> hmiTrendsFromJson(const QJsonValue &value)
{
    return readIdList<HmiTrendDef>(value, QLatin1String("trends"));
}

QJsonArray hmiTrendsToJson(const QVector<HmiTrendDef> &trends)
{
    return writeList(trends);
}

const HmiTrendDef *hmiFindTrend(const QVector<HmiTrendDef> &trends, const QString &id)
{
    // Without this test an empty id would match a trend that has no id yet.
    if (id.isEmpty())
        return nullptr;
    const int i = indexOfIdIn(trends, id);
    return i < 0 ? nullptr : &trends.at(i);
}

int hmiIndexOfId(const QVector<HmiRecipe> &recipes, const QString &id)
{
    return indexOfIdIn(recipes, id);
}

int hmiIndexOfId(const QVector<HmiTrendDef> &trends, const QString &id)
{
    return indexOfIdIn(trends, id);
}

// ---------------------------------------------------------------- users

namespace {

const QLatin1String kPin("pin");

// A plain "pin" member of an older or hand-made file: a text, or a whole number.
bool plainPinOf(const QJsonObject &object, QString *pin)
{
    // true means that the member was a text or a number, even if no usable PIN came out of it.
    // HmiUser::fromJson then does not look at a stored pinHash.
    const QJsonValue v = object.value(kPin);
    if (v.isString()) {
        *pin = v.toString();
        return true;
    }
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Beyond 2^53 a number no longer names one PIN; it then gives none.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 9007199254740992.0)
            *pin = QString::number(qint64(d));
        else
            pin->clear();
        return true;
    }
    return false;
}

// Serves both written forms of a user. The hash is written when there is one; the pin member is
// not written in either form. The level is bounded again, as code may have set it since the
// reading.
QJsonObject userToJson(const HmiUser &u)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), u.id);
    o.insert(QLatin1String("name"), u.name.isEmpty() ? u.id : u.name);
    if (!u.description.isEmpty())
        o.insert(QLatin1String("description"), u.description);
    o.insert(QLatin1String("level"), qBound(0, u.level, 9));
    o.insert(QLatin1String("secretKind"), hmiNormalizeSecretKind(u.secretKind));
    if (!u.pinHash.isEmpty())
        o.insert(QLatin1String("pinHash"), u.pinHash);
    return o;
}

// Compares with 0 and 9 because QChar::isDigit would also accept the digits of other scripts. An
// empty text passes, so the caller has to test for it first.
bool allAsciiDigits(const QString &text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

HmiUser HmiUser::fromJson(const QJsonObject &object)
{
    HmiUser u;
    u.id = keyText(object, "id");
    u.name = keyText(object, "name", u.id);
    u.description = keyText(object, "description");
    u.level = qBound(0, keyInt(object, "level", 0), 9);
    // "kind" is the second name, read when "secretKind" is missing or no text. Normalizing turns a
    // missing or unknown word into "pin".
    const QJsonValue kind = object.value(QLatin1String("secretKind"));
    u.secretKind = hmiNormalizeSecretKind(kind.isString() ? kind.toString()
                                                          : keyText(object, "kind"));
    QString plain;
    if (plainPinOf(object, &plain)) {
        // Only the hash is kept: the plain secret lives no longer than this reading.
        u.pinHash = Hmi::makeSecretHash(plain);
    } else {
        // A stored hash counts when the file has no plain PIN. One that does not have the shape of
        // a hash is dropped, which leaves the user without a secret.
        const QString stored = keyText(object, "pinHash");
        if (Hmi::secretHashLooksValid(stored))
            u.pinHash = stored;
    }
    return u;
}

QJsonObject HmiUser::toJson() const
{
    return userToJson(*this);
}

QJsonObject HmiUser::toProjectJson() const
{
    // The same members as toJson; the two names let callers say which form they want, as
    // hmiUsersToJson does.
    return userToJson(*this);
}

HmiUserSettings HmiUserSettings::fromJson(const QJsonObject &object)
{
    HmiUserSettings s;
    s.requireLogin = keyBool(object, "requireLogin", false);
    // A negative time reads as 0.
    s.inactivityTimeoutSec = qMax(0, keyInt(object, "inactivityTimeoutSec", 0));
    s.guestLevel = qBound(0, keyInt(object, "guestLevel", 0), 9);
    return s;
}

QJsonObject HmiUserSettings::toJson() const
{
    // Settings at their defaults give an empty object, which reads back as the same settings.
    QJsonObject o;
    if (requireLogin)
        o.insert(QLatin1String("requireLogin"), true);
    if (inactivityTimeoutSec > 0)
        o.insert(QLatin1String("inactivityTimeoutSec"), inactivityTimeoutSec);
    if (guestLevel != 0)
        o.insert(QLatin1String("guestLevel"), qBound(0, guestLevel, 9));
    return o;
}

// Not built on readIdList because the plain PIN has to be taken out before a user is read. With
// acceptPlainPin false the member is removed, no hash is made from it and a stored pinHash is used
// instead.
QVector<HmiUser> hmiUsersFromJson(const QJsonValue &value, bool acceptPlainPin)
{
    QVector<HmiUser> users;
    const QJsonArray array = listOf(value, QLatin1String("users"));
    for (const QJsonValue &entry : array) {
        QJsonObject object = entry.toObject();
        if (!acceptPlainPin)
            object.remove(kPin);
        HmiUser u = HmiUser::fromJson(object);
        if (!u.id.isEmpty())
            users.append(std::move(u));
    }
    return users;
}

QJsonArray hmiUsersToJson(const QVector<HmiUser> &users, bool projectForm)
{
    QJsonArray array;
    for (const HmiUser &u : users)
        array.append(projectForm ? u.toProjectJson() : u.toJson());
    return array;
}

// Takes the settings themselves or an object that holds them under "settings". A bare array of
// users has none and gives the initial values.
HmiUserSettings hmiUserSettingsFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return HmiUserSettings();
    const QJsonObject object = value.toObject();
    if (object.contains(QLatin1String("settings")))
        return HmiUserSettings::fromJson(object.value(QLatin1String("settings")).toObject());
    return HmiUserSettings::fromJson(object);
}

QJsonObject hmiUserSettingsToJson(const HmiUserSettings &settings)
{
    return settings.toJson();
}

// This and the two functions below hand over to the hash functions that HmiUser::fromJson uses
// directly, so callers and the reader share one format.
QString hmiMakeSecretHash(const QString &secret)
{
    return Hmi::makeSecretHash(secret);
}

bool hmiSecretHashLooksValid(const QString &stored)
{
    return Hmi::secretHashLooksValid(stored);
}

bool hmiVerifySecretHash(const QString &stored, const QString &secret)
{
    return Hmi::verifySecretHash(stored, secret);
}

// Maps free wording to the two kinds the model knows. "Password" in any letter case and the two
// Chinese words for it give "password"; the rest, an empty text included, gives "pin".
QString hmiNormalizeSecretKind(const QString &kind)
{
    const QString k = kind.trimmed();
    if (sameText(k, QStringLiteral("password")) || k == QString::fromUtf8("密码") || k == QString::fromUtf8("口令"))
        return QStringLiteral("password");
    return QStringLiteral("pin");
}

// Checks a new secret before it is hashed and names the first rule it breaks. error may be null;
// otherwise it is set in each case, to an empty text on success. A "pin" of "12a4" has a fitting
// length and fails on its letter.
bool hmiSecretLooksValid(const QString &kind, const QString &secret, QString *error)
{
    QString message;
    if (secret.isEmpty()) {
        message = tr("PIN/password is empty");
    } else if (hmiNormalizeSecretKind(kind) == QLatin1String("password")) {
        if (secret.size() < 6 || secret.size() > 32) {
            message = tr("password must be 6-32 characters");
        } else {
            for (QChar c : secret) {
                // The range starts after the space (0x20) and ends before the delete character
                // (0x7F), so spaces, control characters and letters outside ASCII are refused.
                if (c.unicode() < 0x21 || c.unicode() > 0x7E) {
                    message = tr("password may only contain printable ASCII characters 0x21-0x7E (no spaces)");
                    break;
                }
            }
        }
    } else if (secret.size() < 4 || secret.size() > 8) {
        message = tr("PIN must be 4-8 digits");
    } else if (!allAsciiDigits(secret)) {
        message = tr("PIN may only contain digits");
    }
    if (error)
        *error = message;
    return message.isEmpty();
}

// An empty secret removes the old one and succeeds. A secret that breaks the rules returns false
// before anything is written, so the user keeps the previous kind and hash.
bool hmiSetUserSecret(HmiUser *user, const QString &kind, const QString &secret)
{
    if (!user)
        return false;
    const QString normalized = hmiNormalizeSecretKind(kind);
    if (secret.isEmpty()) {
        user->secretKind = normalized;
        user->pin.clear();
        user->pinHash.clear();
        return true;
    }
    if (!hmiSecretLooksValid(normalized, secret))
        return false;
    user->secretKind = normalized;
    user->pinHash = Hmi::makeSecretHash(secret);
    user->pin.clear(); // the plain secret is not kept once it is hashed
    return true;
}

// Hashes the text as given, without the length and digit test of hmiSetUserSecret; a caller that
// wants those rules has to apply them first.
void hmiSetUserPin(HmiUser *user, const QString &pin)
{
    if (!user)
        return;
    user->secretKind = QStringLiteral("pin");
    user->pinHash = Hmi::makeSecretHash(pin);
    user->pin.clear();
}

// Judges the shape of the hash, for a password as well as a PIN.
bool hmiUserHasPin(const HmiUser &user)
{
    return Hmi::secretHashLooksValid(user.pinHash);
}

// A user without a well-formed hash is refused whatever is entered, an empty secret included.
bool hmiVerifyUserPin(const HmiUser &user, const QString &secret)
{
    return hmiUserHasPin(user) && Hmi::verifySecretHash(user.pinHash, secret);
}

const HmiUser *hmiFindUser(const QVector<HmiUser> &users, const QString &id)
{
    // An empty id stands for no user and must not match an entry whose id is empty.
    if (id.isEmpty())
        return nullptr;
    const int i = indexOfIdIn(users, id);
    return i < 0 ? nullptr : &users.at(i);
}

int hmiIndexOfId(const QVector<HmiUser> &users, const QString &id)
{
    return indexOfIdIn(users, id);
}

// The user's own level counts once a secret is set. An unknown user, or one without a secret, gets
// the guest level: with guestLevel 1, a level 5 user without a hash acts at 1.
int hmiEffectiveUserLevel(const QVector<HmiUser> &users, const HmiUserSettings &settings, const QString &userId)
{
    const HmiUser *user = hmiFindUser(users, userId);
    if (user && hmiUserHasPin(*user))
        return user->level;
    return qBound(0, settings.guestLevel, 9);
}

// Empty for an unknown user. Unlike the level, the name does not depend on a secret being set.
QString hmiEffectiveUserName(const QVector<HmiUser> &users, const QString &userId)
{
    const HmiUser *user = hmiFindUser(users, userId);
    if (!user)
        return QString();
    return user->name.isEmpty() ? user->id : user->name;
}

// ---------------------------------------------------------------- locales

HmiLocales HmiLocales::fromJson(const QJsonObject &object)
{
    HmiLocales l;
    l.defaultLang = keyText(object, "defaultLang", QStringLiteral("en"));
    const QJsonArray languages = keyArray(object, "languages");
    for (const QJsonValue &v : languages) {
        // Entries that are no text or are blank are passed over; the form of the code itself is
        // not checked here.
        const QString code = v.isString() ? v.toString().trimmed() : QString();
        if (!code.isEmpty())
            l.languages.append(code);
    }
    const QJsonObject strings = keyObject(object, "strings");
    for (auto it = strings.constBegin(); it != strings.constEnd(); ++it) {
        if (it.key().isEmpty() || !it.value().isObject())
            continue;
        const QJsonObject texts = it.value().toObject();
        HmiLocaleRow row;
        for (auto t = texts.constBegin(); t != texts.constEnd(); ++t) {
            // Texts that are no JSON strings are skipped. The row is kept even if nothing is left
            // in it, so its key is not lost.
            if (t.value().isString())
                row.insert(t.key(), t.value().toString());
        }
        l.strings.insert(it.key(), row);
    }
    // Has to come last: the language list is completed from the rows just read, and the default
    // language is then matched against that list.
    hmiNormalizeLocales(&l);
    return l;
}

QJsonObject HmiLocales::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("defaultLang"), defaultLang.isEmpty() ? QStringLiteral("en") : defaultLang);
    // The same pair that hmiEffectiveLocaleLanguages falls back to, so an empty list is written as
    // what it would mean.
    const QStringList written = languages.isEmpty() ? QStringList{QStringLiteral("en"), QStringLiteral("zh")}
                                                    : languages;
    o.insert(QLatin1String("languages"), QJsonArray::fromStringList(written));
    QJsonObject texts;
    for (auto it = strings.constBegin(); it != strings.constEnd(); ++it) {
        QJsonObject row;
        for (auto t = it.value().constBegin(); t != it.value().constEnd(); ++t)
            row.insert(t.key(), t.value());
        texts.insert(it.key(), row);
    }
    o.insert(QLatin1String("strings"), texts);
    return o;
}

HmiLocales hmiLocalesFromJson(const QJsonValue &value)
{
    // A value that is no object returns the type's initial values, without the normalizing step
    // that fromJson ends with.
    if (!value.isObject())
        return HmiLocales();
    const QJsonObject object = value.toObject();
    if (object.contains(QLatin1String("locales")))
        return HmiLocales::fromJson(object.value(QLatin1String("locales")).toObject());
    return HmiLocales::fromJson(object);
}

QJsonObject hmiLocalesToJson(const HmiLocales &locales)
{
    return locales.toJson();
}

// The listed languages come first in their own order, then those found just in texts, sorted. With
// ["zh"] listed and texts in en, de and zh the result is zh, de, en.
QStringList hmiEffectiveLocaleLanguages(const HmiLocales &locales)
{
    QStringList out;
    QSet<QString> taken;
    // Drops empty codes and repeats. Case is ignored and the first spelling stays: "en" followed
    // by "EN" gives just "en".
    auto take = [&](const QString &code) {
        const QString lowered = code.toLower();
        if (code.isEmpty() || taken.contains(lowered))
            return;
        taken.insert(lowered);
        out.append(code);
    };
    for (const QString &language : locales.languages)
        take(language.trimmed());
    // Languages used only in texts join in a stable (sorted) order.
    QStringList fromTexts;
    for (auto it = locales.strings.constBegin(); it != locales.strings.constEnd(); ++it) {
        for (auto t = it.value().constBegin(); t != it.value().constEnd(); ++t) {
            // Text keys must look like language codes to join the list; the listed languages above
            // are taken without that test.
            if (hmiIsLocaleLangCode(t.key()))
                fromTexts.append(t.key().trimmed());
        }
    }
    std::sort(fromTexts.begin(), fromTexts.end());
    for (const QString &language : fromTexts)
        take(language);
    // The result is never empty, which hmiNormalizeLocales relies on when it takes the first
    // language.
    if (out.isEmpty())
        out = QStringList{QStringLiteral("en"), QStringLiteral("zh")};
    return out;
}

// Afterwards defaultLang is one of languages, in the spelling of the list: "EN" becomes "en" where
// the list has "en". The list must be rebuilt first, as a default used just in texts would
// otherwise be missing from it.
void hmiNormalizeLocales(HmiLocales *locales)
{
    if (!locales)
        return;
    locales->languages = hmiEffectiveLocaleLanguages(*locales);
    const QString wanted = locales->defaultLang.trimmed();
    for (const QString &language : locales->languages) {
        if (sameText(language, wanted)) {
            locales->defaultLang = language;
            return;
        }
    }
    // The wanted default is in no list and no text, so the first language takes its place.
    locales->defaultLang = locales->languages.first();
}

QString hmiLookupLocale(const HmiLocales &locales, const QString &key, const QString &language,
                        const QString &fallback)
{
    // The search goes from the asked language to the default language, then to any text of the row
    // and at last to the fallback. The first entry found ends it, even when its text is empty.
    if (key.isEmpty())
        return fallback;
    const auto it = locales.strings.constFind(key);
    if (it == locales.strings.constEnd())
        return fallback;
    const HmiLocaleRow &row = it.value();
    // "startup" is a word for the project's default language, not a code of its own.
    const QString lang = (language.isEmpty() || language == QLatin1String("startup")) ? locales.defaultLang
                                                                                      : language;
    auto text = row.constFind(lang);
    if (text != row.constEnd())
        return text.value();
    text = row.constFind(locales.defaultLang);
    if (text != row.constEnd())
        return text.value();
    if (!row.isEmpty()) {
        // Any text of the row; the smallest language key keeps the answer stable.
        QStringList keys = row.keys();
        std::sort(keys.begin(), keys.end());
        return row.value(keys.first());
    }
    return fallback;
}

// One letter, then up to 15 letters, digits, underscores or hyphens: "zh-CN" passes, "1en" does
// not. "startup" is refused because hmiLookupLocale gives that word another meaning.
bool hmiIsLocaleLangCode(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_-]{0,15}$"));
    const QString code = text.trimmed();
    if (code.isEmpty() || sameText(code, QStringLiteral("startup")))
        return false;
    return pattern.match(code).hasMatch();
}

// Texts of nothing but spaces count as missing.
bool hmiLocaleRowHasText(const HmiLocaleRow &row)
{
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        if (!it.value().trimmed().isEmpty())
            return true;
    }
    return false;
}

// Collects the problems in one pass so that a writer can mend them together; an empty list means
// none was found. It reports what HmiLocales::fromJson would drop or repair in silence. Missing
// members are no error, just present ones of the wrong form.
QStringList hmiLocalesWriteErrors(const QJsonValue &value)
{
    QStringList errors;
    if (!value.isObject())
        return {tr("locales must be a JSON object.")};
    QJsonObject object = value.toObject();
    if (object.contains(QLatin1String("locales"))) {
        const QJsonValue inner = object.value(QLatin1String("locales"));
        if (!inner.isObject())
            return {tr("locales must be a JSON object with defaultLang, languages, and strings.")};
        // From here on the wrapped and the bare form are checked alike.
        object = inner.toObject();
    }
    if (object.contains(QLatin1String("languages"))) {
        const QJsonValue languages = object.value(QLatin1String("languages"));
        if (!languages.isArray()) {
            errors << tr("languages must be a JSON array of language codes.");
        } else {
            // Codes are compared lowered, as hmiEffectiveLocaleLanguages does: "en" and "EN" in
            // one list are reported as a duplicate.
            QSet<QString> seen;
            const QJsonArray array = languages.toArray();
            for (const QJsonValue &item : array) {
                if (!item.isString()) {
                    errors << tr("Each languages[] item must be a string language code.");
                    continue;
                }
                const QString code = item.toString().trimmed();
                if (!hmiIsLocaleLangCode(code)) {
                    errors << tr("Invalid language code %1.").arg(code.isEmpty() ? QStringLiteral("(empty)") : code);
                } else if (seen.contains(code.toLower())) {
                    errors << tr("Duplicate language code %1.").arg(code);
                } else {
                    seen.insert(code.toLower());
                }
            }
        }
    }
    if (object.contains(QLatin1String("defaultLang"))) {
        const QJsonValue defaultLang = object.value(QLatin1String("defaultLang"));
        if (!defaultLang.isString()) {
            errors << tr("defaultLang must be a language code string.");
        } else {
            const QString code = defaultLang.toString().trimmed();
            // An empty default is let through, since reading settles on a listed language anyway.
            if (!code.isEmpty() && !hmiIsLocaleLangCode(code))
                errors << tr("Invalid language code %1.").arg(code);
        }
    }
    const QJsonValue stringsValue = object.value(QLatin1String("strings"));
    if (object.contains(QLatin1String("strings")) && !stringsValue.isObject()) {
        errors << tr("strings must be a JSON object mapping keys to {lang:text} objects.");
        // Without an object there are no rows to walk, but the errors found so far are still
        // returned.
        return errors;
    }
    const QJsonObject strings = stringsValue.toObject();
    for (auto it = strings.constBegin(); it != strings.constEnd(); ++it) {
        const QString key = it.key().trimmed();
        if (key.isEmpty())
            errors << tr("locale key must not be empty.");
        const QJsonValue v = it.value();
        // A plain text in place of the language object gets its own message, which shows the
        // expected form.
        if (v.isString()) {
            errors << tr("Locale key %1 must be an object {\"en\":\"...\",\"zh\":\"...\"} "
                         "(add more language codes as needed), not a string.")
                          .arg(key);
        } else if (v.isObject()) {
            const QJsonObject texts = v.toObject();
            bool anyText = false;
            for (auto t = texts.constBegin(); t != texts.constEnd(); ++t) {
                if (t.value().isString()) {
                    const QString language = t.key().trimmed();
                    if (!language.isEmpty() && !hmiIsLocaleLangCode(language))
                        errors << tr("Locale key %1 has invalid language code %2.").arg(key, language);
                    // One text that is not blank is enough for the row; {"en":" "} is reported as
                    // having none.
                    if (!t.value().toString().trimmed().isEmpty())
                        anyText = true;
                } else {
                    errors << tr("Locale key %1 language %2 must be a string.").arg(key, t.key());
                }
            }
            if (!anyText)
                errors << tr("Locale key %1 has no text for any language.").arg(key);
        } else {
            errors << tr("Locale key %1 must be an object keyed by language code.").arg(key);
        }
    }
    return errors;
}

// ---------------------------------------------------------------- runtime settings

HmiRuntimeSettings HmiRuntimeSettings::fromJson(const QJsonObject &object)
{
    HmiRuntimeSettings s;
    // Sizes are pulled into range: a width of 100 reads as 160 and 10000 as 7680. The other counts
    // and times below are bounded in the same way, so code that uses them need not expect zero or
    // negative numbers from a file.
    s.deviceWidth = qBound(160, keyInt(object, "deviceWidth", 800), 7680);
    s.deviceHeight = qBound(120, keyInt(object, "deviceHeight", 480), 4320);
    s.historyLocale = keyText(object, "historyLocale", QStringLiteral("startup"));
    s.startupLanguage = keyText(object, "startupLanguage", QStringLiteral("en"));
    s.templateScreenId = keyText(object, "templateScreenId");
    s.projectId = keyText(object, "projectId");
    s.targetProfile = keyText(object, "targetProfile", QStringLiteral("full"));
    s.alarmHistoryMax = qBound(10, keyInt(object, "alarmHistoryMax", 200), 5000);
    s.persistAlarmHistory = keyBool(object, "persistAlarmHistory", false);
    s.logIntervalMs = qMax(50, keyInt(object, "logIntervalMs", 1000));
    s.logCapacity = qBound(16, keyInt(object, "logCapacity", 3600), 100000);
    s.persistLogs = keyBool(object, "persistLogs", false);
    s.keyboard = keyText(object, "keyboard", QStringLiteral("numeric"));
    s.runtimeHost = keyText(object, "runtimeHost", QStringLiteral("127.0.0.1"));
    s.runtimeHttpPort = qBound(1, keyInt(object, "runtimeHttpPort", 8080), 65535);
    // A constant, not a setting: a value in the file is not read, and toJson writes none.
    s.transferPort = 47891;
    return s;
}

QJsonObject HmiRuntimeSettings::toJson() const
{
    QJsonObject o;
    // Leaves out a text that is empty or equals def. def has to be the default that fromJson uses
    // for the same key, or a left-out value would read back as something else.
    auto textUnlessDefault = [&o](QLatin1String key, const QString &value, QLatin1String def) {
        if (!value.isEmpty() && value != def)
            o.insert(key, value);
    };
    // The panel size is written even at its default of 800 by 480, unlike most members below.
    o.insert(QLatin1String("deviceWidth"), deviceWidth);
    o.insert(QLatin1String("deviceHeight"), deviceHeight);
    textUnlessDefault(QLatin1String("historyLocale"), historyLocale, QLatin1String("startup"));
    textUnlessDefault(QLatin1String("startupLanguage"), startupLanguage, QLatin1String("en"));
    textUnlessDefault(QLatin1String("templateScreenId"), templateScreenId, QLatin1String(""));
    textUnlessDefault(QLatin1String("projectId"), projectId, QLatin1String(""));
    textUnlessDefault(QLatin1String("targetProfile"), targetProfile, QLatin1String("full"));
    if (alarmHistoryMax != 200)
        o.insert(QLatin1String("alarmHistoryMax"), alarmHistoryMax);
    if (persistAlarmHistory)
        o.insert(QLatin1String("persistAlarmHistory"), true);
    if (logIntervalMs != 1000)
        o.insert(QLatin1String("logIntervalMs"), logIntervalMs);
    if (logCapacity != 3600)
        o.insert(QLatin1String("logCapacity"), logCapacity);
    if (persistLogs)
        o.insert(QLatin1String("persistLogs"), true);
    textUnlessDefault(QLatin1String("keyboard"), keyboard, QLatin1String("numeric"));
    textUnlessDefault(QLatin1String("runtimeHost"), runtimeHost, QLatin1String("127.0.0.1"));
    if (runtimeHttpPort > 0 && runtimeHttpPort != 8080)
        o.insert(QLatin1String("runtimeHttpPort"), runtimeHttpPort);
    return o;
}

// Takes the settings themselves or an object that wraps them in "runtime". A value that is no
// object gives the type's initial values, and a "runtime" member of another kind gives the
// defaults of fromJson.
HmiRuntimeSettings hmiRuntimeFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return HmiRuntimeSettings();
    const QJsonObject object = value.toObject();
    if (object.contains(QLatin1String("runtime")))
        return HmiRuntimeSettings::fromJson(object.value(QLatin1String("runtime")).toObject());
    return HmiRuntimeSettings::fromJson(object);
}

QJsonObject hmiRuntimeToJson(const HmiRuntimeSettings &settings)
{
    return settings.toJson();
}
