// The screen records: bindings, actions, scripts, elements and documents.

#include "HmiModel.h"
#include "HmiModelJson.h"

#include <QSet>

using namespace HmiModelJson;

namespace {

const QLatin1String kPens("pens");

} // namespace

bool HmiBinding::isEmpty() const
{
    return prop.isEmpty() && var.isEmpty() && quality.isEmpty() && expr.isEmpty();
}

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
    if (b.prop.isEmpty() && !b.var.isEmpty())
        b.prop = QStringLiteral("value");
    return b;
}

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

void hmiAppendBindingFromJson(const QJsonObject &object, QVector<HmiBinding> *out)
{
    if (!out)
        return;
    const HmiBinding b = hmiBindingFromJson(object);
    if (!b.isEmpty())
        out->append(b);
}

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
            continue;
        }
        QJsonObject binding;
        binding.insert(QLatin1String("prop"), it.key());
        binding.insert(QLatin1String("var"), var);
        hmiAppendBindingFromJson(binding, out);
    }
}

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

QJsonObject hmiActionToJson(const HmiAction &action)
{
    QJsonObject o;
    o.insert(QLatin1String("event"), action.event);
    o.insert(QLatin1String("cmd"), action.cmd);
    if (!action.var.isEmpty())
        o.insert(QLatin1String("var"), action.var);
    if (!action.scriptId.isEmpty())
        o.insert(QLatin1String("scriptId"), action.scriptId);
    const bool libraryScript = !action.scriptId.isEmpty() && action.cmd == QLatin1String("script");
    if (!action.value.isNull() && !action.value.isUndefined() && !libraryScript)
        o.insert(QLatin1String("value"), action.value);
    if (!action.screenId.isEmpty())
        o.insert(QLatin1String("screenId"), action.screenId);
    return o;
}

bool hmiIsReservedElementKey(const QString &key)
{
    static const QSet<QString> reserved = {
        QStringLiteral("id"), QStringLiteral("type"), QStringLiteral("description"),
        QStringLiteral("comment"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"),
        QStringLiteral("h"), QStringLiteral("z"), QStringLiteral("groupId"), QStringLiteral("props"),
        QStringLiteral("params"), QStringLiteral("bindings"), QStringLiteral("actions")};
    return reserved.contains(key);
}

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

void hmiNormalizePensProp(QJsonObject *props)
{
    if (!props || !props->contains(kPens))
        return;
    props->insert(kPens, hmiNormalizePropValue(kPens, props->value(kPens)));
}

void hmiLiftElementKeysToProps(QJsonObject *props, const QJsonObject &element, bool overwrite)
{
    if (!props)
        return;
    for (auto it = element.constBegin(); it != element.constEnd(); ++it) {
        if (hmiIsReservedElementKey(it.key()))
            continue;
        if (it.value().isNull()) {
            props->remove(it.key());
        } else if (overwrite || !props->contains(it.key())) {
            props->insert(it.key(), hmiNormalizePropValue(it.key(), it.value()));
        }
    }
}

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
    if (scriptId.isEmpty() && !source.isEmpty())
        o.insert(QLatin1String("source"), source);
    if (!scriptId.isEmpty())
        o.insert(QLatin1String("scriptId"), scriptId);
    return o;
}

HmiElement HmiElement::fromJson(const QJsonObject &object)
{
    HmiElement e;
    e.id = keyText(object, "id");
    e.type = keyText(object, "type");
    e.description = keyText(object, "description");
    if (e.description.isEmpty())
        e.description = keyText(object, "comment");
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

QJsonObject HmiElement::toJson() const
{
    struct Writer
    {
        QJsonObject object;
        void text(QLatin1String key, const QString &value) { object.insert(key, value); }
        void number(QLatin1String key, int value) { object.insert(key, value); }
        void json(QLatin1String key, const QJsonValue &value) { object.insert(key, value); }
    } writer;
    hmiVisitElementMembers(*this, writer);
    return writer.object;
}

bool operator==(const HmiBinding &a, const HmiBinding &b)
{
    return a.prop == b.prop && a.var == b.var && a.quality == b.quality && a.expr == b.expr;
}

bool operator==(const HmiAction &a, const HmiAction &b)
{
    return a.event == b.event && a.cmd == b.cmd && a.var == b.var && a.value == b.value && a.screenId == b.screenId
           && a.scriptId == b.scriptId;
}

bool hmiSameButPlace(const HmiElement &a, const HmiElement &b)
{
    return a.z == b.z && hmiSameCharacters(a.id, b.id) && hmiSameCharacters(a.groupId, b.groupId)
           && hmiSameButPlaceAndName(a, b);
}

bool hmiWrittenAlike(const HmiElement &a, const HmiElement &b)
{
    // The members always written out tell most changed elements apart without writing them out.
    if (a.x != b.x || a.y != b.y || a.w != b.w || a.h != b.h || a.z != b.z || !hmiSameCharacters(a.id, b.id)
        || !hmiSameCharacters(a.type, b.type))
        return false;
    // So do the members written as they are held: a rotation or a colour differs in its props alone.
    if (!hmiSameCharacters(a.description, b.description) || !hmiSameCharacters(a.groupId, b.groupId)
        || a.props != b.props || a.params != b.params)
        return false;
    return (a.bindings == b.bindings && a.actions == b.actions) || a.toJson() == b.toJson();
}

bool hmiSameButPlaceAndName(const HmiElement &a, const HmiElement &b)
{
    return a.w == b.w && a.h == b.h && hmiSameCharacters(a.type, b.type)
           && hmiSameCharacters(a.description, b.description) && a.props == b.props && a.params == b.params
           && a.bindings == b.bindings && a.actions == b.actions;
}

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
    d.minLevel = qBound(0, keyInt(object, "minLevel", 0), 9);
    d.background = keyText(object, "background");
    if (d.background.trimmed().isEmpty())
        d.background = QStringLiteral("surface");
    const QJsonArray elements = keyArray(object, "elements");
    for (const QJsonValue &entry : elements)
        d.elements.append(HmiElement::fromJson(entry.toObject()));
    const QJsonArray scripts = keyArray(object, "scripts");
    for (const QJsonValue &entry : scripts) {
        const HmiScript s = HmiScript::fromJson(entry.toObject());
        if (!s.event.isEmpty() || !s.source.isEmpty() || !s.scriptId.isEmpty())
            d.scripts.append(s);
    }
    return d;
}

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

HmiElement *HmiDocument::elementById(const QString &elementId)
{
    const int i = indexOfId(elementId);
    return i < 0 ? nullptr : &elements[i];
}

const HmiElement *HmiDocument::elementById(const QString &elementId) const
{
    const int i = indexOfId(elementId);
    return i < 0 ? nullptr : &elements.at(i);
}
