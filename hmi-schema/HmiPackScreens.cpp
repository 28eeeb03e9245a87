#include "HmiPackScreens.h"

#include "HmiJsonRead.h"

#include <QJsonArray>
#include <QSet>
#include <QStringList>

namespace Hmi {

namespace {

const QLatin1String kPens("pens");

// The member's text, else the older key's.
QString textOr(const QJsonObject &object, const char *key, const char *older)
{
    const QString text = keyText(object, key);
    return text.isEmpty() ? keyText(object, older) : text;
}

void appendBinding(const QJsonObject &object, QVector<Binding> *out)
{
    Binding b{keyText(object, "prop"), textOr(object, "var", "varName"), textOr(object, "quality", "qualityVar"),
              keyText(object, "expr")};
    if (b.prop.isEmpty() && !b.var.isEmpty())
        b.prop = QStringLiteral("value");
    if (!b.isEmpty())
        out->append(b);
}

// A map's value as the variable it names: a text, or a number or truth written as one.
bool variableText(const QJsonValue &value, QString *var)
{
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

bool operator==(const ActionRecord &a, const ActionRecord &b)
{
    return a.event == b.event && a.cmd == b.cmd && a.var == b.var && a.value == b.value && a.screenId == b.screenId
           && a.scriptId == b.scriptId;
}

bool isElementMemberKey(const QString &key)
{
    static const QSet<QString> members = {
        QStringLiteral("id"), QStringLiteral("type"), QStringLiteral("description"),
        QStringLiteral("comment"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"),
        QStringLiteral("h"), QStringLiteral("z"), QStringLiteral("groupId"), QStringLiteral("props"),
        QStringLiteral("params"), QStringLiteral("bindings"), QStringLiteral("actions")};
    return members.contains(key);
}

QJsonValue normalizedPropValue(const QString &key, const QJsonValue &value)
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
            const QString var = textOr(pen, "var", "tag").trimmed();
            if (var.isEmpty())
                continue;
            const QString color = keyText(pen, "color").trimmed();
            items.append(color.isEmpty() ? var : var + QLatin1Char('=') + color);
        }
    }
    return QJsonValue(items.join(QLatin1Char(',')));
}

void normalizePensProp(QJsonObject *props)
{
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
    const QJsonObject object = value.toObject();
    if (object.contains(QLatin1String("prop")) || object.contains(QLatin1String("var"))
        || object.contains(QLatin1String("varName"))) {
        appendBinding(object, &out);
        return out;
    }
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
    ElementRecord e;
    e.id = keyText(object, "id");
    e.type = keyText(object, "type");
    e.description = textOr(object, "description", "comment");
    e.x = keyInt(object, "x", 0);
    e.y = keyInt(object, "y", 0);
    e.w = keyInt(object, "w", 40);
    e.h = keyInt(object, "h", 40);
    e.z = keyInt(object, "z", 0);
    e.groupId = keyText(object, "groupId");
    e.props = keyObject(object, "props");
    normalizePensProp(&e.props);
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (isElementMemberKey(it.key()))
            continue;
        if (it.value().isNull())
            e.props.remove(it.key());
        else if (!e.props.contains(it.key()))
            e.props.insert(it.key(), normalizedPropValue(it.key(), it.value()));
    }
    e.params = keyObject(object, "params");
    e.bindings = readBindingRecords(object.value(QLatin1String("bindings")));
    const QJsonArray actions = keyArray(object, "actions");
    for (const QJsonValue &entry : actions)
        e.actions.append(readActionRecord(entry.toObject()));
    return e;
}

ScreenScript readScreenScript(const QJsonObject &object)
{
    ScreenScript s;
    s.event = keyText(object, "event");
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
    h.name = keyText(screen, "name", h.screenId);
    h.description = keyText(screen, "description");
    h.kind = keyText(screen, "kind", QStringLiteral("page"));
    h.templateScreenId = keyText(screen, "templateScreenId");
    h.themeId = keyText(screen, "themeId", QStringLiteral("default"));
    h.width = keyInt(screen, "width", 800);
    h.height = keyInt(screen, "height", 480);
    h.minLevel = qBound(0, keyInt(screen, "minLevel", 0), 9);
    h.background = keyText(screen, "background");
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
    default:
        return QVariant();
    }
}

Element scriptElement(const ElementRecord &element)
{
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
        if (!b.prop.isEmpty() && (!b.var.isEmpty() || !b.expr.isEmpty()))
            out.bindings.append(b);
    }
    for (const ActionRecord &a : element.actions)
        out.actions.append({a.event, a.cmd, a.var, jsonToVariant(a.value), a.screenId, a.scriptId});
    return out;
}

} // namespace Hmi
