#include "ScreenDef.h"

#include "PackJson.h"

#include <hmi-schema/HmiJsonRead.h>
#include <hmi-schema/HmiSchema.h>

#include <QJsonArray>

namespace Hmi {

namespace {

QVariantMap variantMap(const QJsonValue &value)
{
    QVariantMap map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), jsonToVariant(it.value()));
    return map;
}

Element parseElement(const QJsonObject &o)
{
    Element e;
    e.id = keyText(o, "id");
    e.type = keyText(o, "type");
    e.x = keyInt(o, "x", 0);
    e.y = keyInt(o, "y", 0);
    e.w = keyInt(o, "w", 40);
    e.h = keyInt(o, "h", 40);
    e.z = keyInt(o, "z", 0);
    e.groupId = keyText(o, "groupId");
    e.props = variantMap(o.value(QLatin1String("props")));
    e.params = variantMap(o.value(QLatin1String("params")));
    const QJsonArray bindings = o.value(QLatin1String("bindings")).toArray();
    for (const QJsonValue &value : bindings) {
        const QJsonObject b = value.toObject();
        Binding binding{keyText(b, "prop"), keyText(b, "var"), keyText(b, "quality"), keyText(b, "expr")};
        if (!binding.prop.isEmpty() && (!binding.var.isEmpty() || !binding.expr.isEmpty()))
            e.bindings.append(binding);
    }
    const QJsonArray actions = o.value(QLatin1String("actions")).toArray();
    for (const QJsonValue &value : actions)
        e.actions.append(parseAction(value.toObject()));
    return e;
}

} // namespace

Action parseAction(const QJsonObject &o)
{
    Action a;
    a.event = keyText(o, "event", QStringLiteral("click"));
    a.cmd = keyText(o, "cmd");
    a.var = keyText(o, "var");
    a.screenId = keyText(o, "screenId");
    if (o.contains(QLatin1String("value")))
        a.value = jsonToVariant(o.value(QLatin1String("value")));
    a.scriptId = keyText(o, "scriptId");
    return a;
}

bool parseScreen(const QJsonObject &o, ScreenDef *screen, QString *error)
{
    if (!screen)
        return false;
    ScreenDef s;
    s.schemaVersion = keyInt(o, "schemaVersion", 0);
    s.screenId = keyText(o, "screenId");
    s.name = keyText(o, "name", s.screenId);
    s.kind = keyText(o, "kind", QStringLiteral("page"));
    s.templateScreenId = keyText(o, "templateScreenId");
    s.themeId = keyText(o, "themeId", QStringLiteral("default"));
    s.width = keyInt(o, "width", 800);
    s.height = keyInt(o, "height", 480);
    s.minLevel = qBound(0, keyInt(o, "minLevel", 0), 9);
    s.background = keyText(o, "background", QStringLiteral("surface"));
    if (s.background.trimmed().isEmpty())
        s.background = QStringLiteral("surface");
    if (!isValidScreenId(s.screenId)) {
        if (error)
            *error = QStringLiteral("invalid screenId");
        return false;
    }
    const QJsonArray elements = o.value(QLatin1String("elements")).toArray();
    if (elements.size() > kMaxScreenElements) {
        if (error)
            *error = QStringLiteral("screen %1 has %2 elements, more than %3")
                         .arg(s.screenId).arg(elements.size()).arg(kMaxScreenElements);
        return false;
    }
    for (const QJsonValue &value : elements) {
        Element e = parseElement(value.toObject());
        if (isValidId(e.id) && !e.type.isEmpty())
            s.elements.append(e);
    }
    const QJsonArray scripts = o.value(QLatin1String("scripts")).toArray();
    for (const QJsonValue &value : scripts) {
        const QJsonObject so = value.toObject();
        s.scripts.append({keyText(so, "id"), keyText(so, "event"), keyText(so, "source"), keyText(so, "scriptId")});
    }
    *screen = s;
    return true;
}

bool loadScreenFile(const QString &path, ScreenDef *screen, QString *error, PackJsonBudget *budget)
{
    QJsonObject object;
    if (!readJsonObjectFile(path, object, QStringLiteral("cannot open %1").arg(path),
                            QStringLiteral("invalid screen JSON %1").arg(path), error, budget))
        return false;
    return parseScreen(object, screen, error);
}

} // namespace Hmi
