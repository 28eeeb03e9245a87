/*
 * Turns the JSON of screen files into plain records, and element records into the variant form
 * that scripts take. There is no error result: entries that name nothing usable are dropped or
 * left for the caller to test, as isDrawnElement does. readElementRecord is the centre: it sorts
 * an element's keys through elementMember, then passes pens, bindings and actions to their own
 * readers. scriptElement works on a finished record and leaves it unchanged. No state is kept
 * between calls.
 */
#include "HmiPackScreens.h"

#include "HmiJsonRead.h"

#include <QJsonArray>
#include <QPair>
#include <QStringList>

namespace Hmi {

namespace {

const QLatin1String kPens("pens");

// The member's text, else the older key's.
QString textOr(const QJsonObject &object, const char *key, const char *older)
{
    // An empty text under the newer key counts as missing: {"var": "", "varName": "T1"} gives T1.
    const QString text = keyText(object, key);
    return text.isEmpty() ? keyText(object, older) : text;
}

void appendBinding(const QJsonObject &object, QVector<Binding> *out)
{
    // The order follows the fields of Binding (prop, var, quality, expr). All four are texts, so a
    // field moved in that struct would shift them here without a compile error.
    Binding b{keyText(object, "prop"), textOr(object, "var", "varName"), textOr(object, "quality", "qualityVar"),
              keyText(object, "expr")};
    // A binding with an expression but no variable keeps its empty prop; it stays in the record,
    // and scriptElement leaves it out.
    if (b.prop.isEmpty() && !b.var.isEmpty())
        b.prop = QStringLiteral("value");
    // An array entry that is not an object arrives here as an empty object and is dropped by this
    // test.
    if (!b.isEmpty())
        out->append(b);
}

// A map's value as the variable it names: a text, or a number or truth written as one.
bool variableText(const QJsonValue &value, QString *var)
{
    // Numbers keep six significant digits, so 1234567 becomes "1.23457e+06". For null, an array or
    // an object the result is false and var stays untouched.
    if (value.isString())
        *var = value.toString();
    else if (value.isDouble())
        *var = QString::number(value.toDouble(), 'g', 6);
    else if (value.isBool())
        *var = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else
        return false;
    return true;
}

// Works in turn with jsonToVariant, so nested objects become nested maps to whatever depth the
// JSON has.
QVariantMap variantMap(const QJsonObject &object)
{
    QVariantMap map;
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), jsonToVariant(it.value()));
    return map;
}

} // namespace

bool operator==(const Binding &a, const Binding &b)
{
    return a.prop == b.prop && a.var == b.var && a.quality == b.quality && a.expr == b.expr;
}

// A value of null and an undefined one differ here: a new record with nothing set is not equal to
// one read from an object without "value".
bool operator==(const ActionRecord &a, const ActionRecord &b)
{
    return a.event == b.event && a.cmd == b.cmd && a.var == b.var && a.value == b.value && a.screenId == b.screenId
           && a.scriptId == b.scriptId;
}

namespace {

// None stands for a key that is no member and is therefore read as an older prop. A new member
// needs both its name in elementMember and a case in readElementRecord; without that case its
// value would be lost.
enum class ElementMember { None, Id, Type, Description, Comment, X, Y, W, H, Z, GroupId, Props, Params, Bindings, Actions };

// The member a key of an element object names: told by its length first, as every key of every element is.
ElementMember elementMember(const QString &key)
{
    const auto is = [&key](const char *name) { return key == QLatin1String(name); };
    // Each name must stand under its own length: "groupId" under 7, for example. Under another
    // length it would not match, and its key would be taken for a prop. Case counts, so "ID" is
    // not a member.
    switch (key.size()) {
    case 1:
        return is("x") ? ElementMember::X
               : is("y") ? ElementMember::Y
               : is("w") ? ElementMember::W
               : is("h") ? ElementMember::H
               : is("z") ? ElementMember::Z
                         : ElementMember::None;
    case 2:
        return is("id") ? ElementMember::Id : ElementMember::None;
    case 4:
        return is("type") ? ElementMember::Type : ElementMember::None;
    case 5:
        return is("props") ? ElementMember::Props : ElementMember::None;
    case 6:
        return is("params") ? ElementMember::Params : ElementMember::None;
    case 7:
        return is("comment") ? ElementMember::Comment
               : is("groupId") ? ElementMember::GroupId
               : is("actions") ? ElementMember::Actions
                               : ElementMember::None;
    case 8:
        return is("bindings") ? ElementMember::Bindings : ElementMember::None;
    case 11:
        return is("description") ? ElementMember::Description : ElementMember::None;
    default:
        return ElementMember::None;
    }
}

} // namespace

bool isElementMemberKey(const QString &key)
{
    // Asks the same table as readElementRecord, so the two cannot disagree about which keys are
    // props.
    return elementMember(key) != ElementMember::None;
}

QJsonValue normalizedPropValue(const QString &key, const QJsonValue &value)
{
    // A "pens" that is already text passes through, so normalizing twice changes nothing.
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
            const QString var = textOr(pen, "var", "tag").trimmed();
            // A pen without a variable is dropped even if it has a colour.
            if (var.isEmpty())
                continue;
            const QString color = keyText(pen, "color").trimmed();
            items.append(color.isEmpty() ? var : var + QLatin1Char('=') + color);
        }
    }
    // [" T1 ", {"tag": "T2", "color": "red"}, 5] gives "T1,T2=red": the number is skipped. An
    // empty array gives an empty text.
    return QJsonValue(items.join(QLatin1Char(',')));
}

void normalizePensProp(QJsonObject *props)
{
    // The iterator writes back into the caller's object. Where "pens" is missing, nothing is
    // inserted.
    const auto pens = props->find(kPens);
    if (pens != props->end())
        *pens = normalizedPropValue(kPens, *pens);
}

QVector<Binding> readBindingRecords(const QJsonValue &value)
{
    QVector<Binding> out;
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &entry : array)
            appendBinding(entry.toObject(), &out);
        return out;
    }
    // Undefined, null or a plain text becomes an empty object here, which passes the test and the
    // loop below without a hit and gives an empty list.
    const QJsonObject object = value.toObject();
    // One of these keys is enough to mark a single binding, so this test must come before the walk
    // that treats each key as a prop name.
    if (object.contains(QLatin1String("prop")) || object.contains(QLatin1String("var"))
        || object.contains(QLatin1String("varName"))) {
        appendBinding(object, &out);
        return out;
    }
    // The older map: {"value": "T1", "visible": 1} gives value bound to "T1" and visible bound to
    // "1". An empty text still gives a record, as its prop is named, but scriptElement leaves it
    // out.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        QString var;
        if (it.value().isObject())
            appendBinding(it.value().toObject(), &out);
        else if (variableText(it.value(), &var))
            appendBinding(QJsonObject{{QStringLiteral("prop"), it.key()}, {QStringLiteral("var"), var}}, &out);
    }
    return out;
}

ActionRecord readActionRecord(const QJsonObject &object)
{
    ActionRecord a;
    a.event = keyText(object, "event", QStringLiteral("click"));
    a.cmd = keyText(object, "cmd");
    a.var = keyText(object, "var");
    a.value = object.value(QLatin1String("value"));
    a.screenId = keyText(object, "screenId");
    a.scriptId = keyText(object, "scriptId");
    return a;
}

ElementRecord readElementRecord(const QJsonObject &object)
{
    // One walk over the element's keys: a look-up of each member by its name costs a search of the keys each.
    ElementRecord e;
    // These replace the defaults of a new record (80 wide, z 1) with those of a key the file
    // leaves out. The fallbacks in the cases below repeat the same numbers, so a change belongs in
    // both places.
    e.w = 40;
    e.h = 40;
    e.z = 0;
    QString comment;
    // Stays undefined when the file has no "bindings", which readBindingRecords turns into an
    // empty list.
    QJsonValue bindings(QJsonValue::Undefined);
    QJsonArray actions;
    // An older file's keys beside the members, props once the element's own props are read.
    QVector<QPair<QString, QJsonValue>> older;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString key = it.key();
        const QJsonValue value = it.value();
        switch (elementMember(key)) {
        case ElementMember::Id:
            e.id = jsonText(value);
            break;
        case ElementMember::Type:
            e.type = jsonText(value);
            break;
        case ElementMember::Description:
            e.description = jsonText(value);
            break;
        case ElementMember::Comment:
            comment = jsonText(value);
            break;
        case ElementMember::X:
            e.x = jsonInt(value, 0);
            break;
        case ElementMember::Y:
            e.y = jsonInt(value, 0);
            break;
        case ElementMember::W:
            e.w = jsonInt(value, 40);
            break;
        case ElementMember::H:
            e.h = jsonInt(value, 40);
            break;
        case ElementMember::Z:
            e.z = jsonInt(value, 0);
            break;
        case ElementMember::GroupId:
            e.groupId = jsonText(value);
            break;
        case ElementMember::Props:
            e.props = value.toObject();
            break;
        case ElementMember::Params:
            e.params = value.toObject();
            break;
        case ElementMember::Bindings:
            bindings = value;
            break;
        case ElementMember::Actions:
            actions = value.toArray();
            break;
        case ElementMember::None:
            // Held back until the walk ends: a key such as "color" comes before "props", and the
            // assignment of e.props would wipe out anything inserted by then.
            older.append({key, value});
            break;
        }
    }
    // Decided after the walk, so the order of the two keys does not matter; a description that is
    // not empty wins.
    if (e.description.isEmpty())
        e.description = comment;
    // Covers the "pens" inside "props"; one beside the members is normalized on its own when it is
    // inserted below.
    normalizePensProp(&e.props);
    for (const auto &[key, value] : qAsConst(older)) {
        // With props {"color": "red", "text": "A"} and the older keys color "blue" and text null,
        // color stays "red" and text is removed.
        if (value.isNull())
            e.props.remove(key);
        else if (!e.props.contains(key))
            e.props.insert(key, normalizedPropValue(key, value));
    }
    e.bindings = readBindingRecords(bindings);
    // Unlike bindings, no action is dropped: an entry that is not an object becomes a click action
    // without a command.
    for (const QJsonValue &entry : qAsConst(actions))
        e.actions.append(readActionRecord(entry.toObject()));
    return e;
}

ScreenScript readScreenScript(const QJsonObject &object)
{
    ScreenScript s;
    s.event = keyText(object, "event");
    // Needs the event read just before, as it is the fallback.
    s.id = keyText(object, "id", s.event);
    s.source = keyText(object, "source");
    s.scriptId = keyText(object, "scriptId");
    return s;
}

QVector<ScreenScript> readScreenScripts(const QJsonObject &screen)
{
    QVector<ScreenScript> scripts;
    const QJsonArray array = keyArray(screen, "scripts");
    for (const QJsonValue &entry : array) {
        ScreenScript s = readScreenScript(entry.toObject());
        // The id does not count: a script with nothing but an id is dropped, since it has neither
        // a trigger nor code.
        if (!s.event.isEmpty() || !s.source.isEmpty() || !s.scriptId.isEmpty())
            scripts.append(s);
    }
    return scripts;
}

ScreenHeader readScreenHeader(const QJsonObject &screen)
{
    ScreenHeader h;
    h.schemaVersion = keyInt(screen, "schemaVersion", 1);
    h.screenId = keyText(screen, "screenId");
    // The screen id must be read first, as it stands in for a missing name.
    h.name = keyText(screen, "name", h.screenId);
    h.description = keyText(screen, "description");
    h.kind = keyText(screen, "kind", QStringLiteral("page"));
    h.templateScreenId = keyText(screen, "templateScreenId");
    h.themeId = keyText(screen, "themeId", QStringLiteral("default"));
    h.width = keyInt(screen, "width", 800);
    h.height = keyInt(screen, "height", 480);
    // A level of 12 becomes 9 and one of -1 becomes 0.
    h.minLevel = qBound(0, keyInt(screen, "minLevel", 0), 9);
    h.background = keyText(screen, "background");
    // A background of spaces counts as empty too; any other text is kept untrimmed.
    if (h.background.trimmed().isEmpty())
        h.background = QStringLiteral("surface");
    return h;
}

bool isDrawnElement(const ElementRecord &element)
{
    return isValidId(element.id) && !element.type.isEmpty();
}

QVariant jsonToVariant(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        // Whole numbers take this way too, so scripts get 5 as the double 5.0.
        return value.toDouble();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        const QJsonArray array = value.toArray();
        for (const QJsonValue &item : array)
            list.append(jsonToVariant(item));
        return list;
    }
    case QJsonValue::Object:
        return variantMap(value.toObject());
    // Null and undefined end alike as an invalid variant; the difference between them is lost from
    // here on.
    default:
        return QVariant();
    }
}

Element scriptElement(const ElementRecord &element)
{
    // The description is not carried over.
    Element out;
    out.id = element.id;
    out.type = element.type;
    out.x = element.x;
    out.y = element.y;
    out.w = element.w;
    out.h = element.h;
    out.z = element.z;
    out.groupId = element.groupId;
    out.props = variantMap(element.props);
    out.params = variantMap(element.params);
    for (const Binding &b : element.bindings) {
        // A binding with just a prop and a quality variable stays in the record but is not passed
        // on.
        if (!b.prop.isEmpty() && (!b.var.isEmpty() || !b.expr.isEmpty()))
            out.bindings.append(b);
    }
    // Every action is passed on; one without a value gets an invalid variant.
    for (const ActionRecord &a : element.actions)
        out.actions.append({a.event, a.cmd, a.var, jsonToVariant(a.value), a.screenId, a.scriptId});
    return out;
}

} // namespace Hmi
