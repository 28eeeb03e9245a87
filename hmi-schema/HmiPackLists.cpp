/*
 * Turns the JSON objects of alarms, trends, recipes and users into plain records, putting in a
 * default where a member is missing and pulling most sampling and level numbers into range. The
 * readers report no error: a list entry they can't use is left out, and a stored hash that fails
 * its check is left empty. They share no state, so each can be called alone and in any order.
 * Inside a reader the order counts where one member is the default of another, as the id is of the
 * name.
 */
#include "HmiPackLists.h"

#include "HmiJsonRead.h"
#include "HmiSchema.h"
#include "HmiSecretHash.h"

#include <QJsonArray>

namespace Hmi {

namespace {

bool sameWord(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

int levelOf(const QJsonObject &object, const char *key)
{
    // Clamped, not refused: 12 reads as 9 and -3 as 0.
    return qBound(0, keyInt(object, key, 0), 9);
}

} // namespace

AlarmDef readAlarmDef(const QJsonObject &object)
{
    AlarmDef a;
    a.id = keyText(object, "id");
    a.description = keyText(object, "description");
    a.message = keyText(object, "message");
    a.messageKey = keyText(object, "messageKey");
    a.severity = keyText(object, "severity", QStringLiteral("alarm"));
    a.var = keyText(object, "var");
    a.group = keyText(object, "group");
    // The panel has always run "condition" where a file gives it.
    a.mode = keyText(object, "condition");
    // An empty "condition" counts as absent, so "condition": "" beside "mode": "high" gives
    // "high".
    if (a.mode.isEmpty())
        a.mode = keyText(object, "mode", QStringLiteral("bool"));
    a.limit = keyDouble(object, "limit", 0);
    a.min = keyDouble(object, "min", 0);
    a.max = keyDouble(object, "max", 100);
    a.ackRequired = keyBool(object, "ackRequired", true);
    a.sound = keyBool(object, "sound", false);
    a.retainHistory = keyBool(object, "retainHistory", true);
    return a;
}

TrendDef readTrendDef(const QJsonObject &object)
{
    TrendDef t;
    t.id = keyText(object, "id");
    // The id must be read before this line, as it stands in for a missing name.
    t.name = keyText(object, "name", t.id);
    t.description = keyText(object, "description");
    t.min = keyDouble(object, "min", 0);
    t.max = keyDouble(object, "max", 100);
    t.intervalMs = qMax(kTrendMinIntervalMs, keyInt(object, "intervalMs", 200));
    // Out of range goes to the nearer bound: 2 reads as 8, 5000 as 4096.
    t.capacity = qBound(kTrendMinCapacity, keyInt(object, "capacity", 80), kTrendMaxCapacity);
    t.historyCapacity = keyInt(object, "historyCapacity", kTrendDefaultHistoryCapacity);
    // Zero or less means the default here, not a lower bound: -1 gives 86400 while 5 stays 5.
    if (t.historyCapacity <= 0)
        t.historyCapacity = kTrendDefaultHistoryCapacity;
    t.persist = keyBool(object, "persist", false);
    const QJsonValue pens = object.value(QLatin1String("pens"));
    // An array entry that is no object turns into an empty one and drops out for want of a "var".
    // Pens of any other JSON type leave the list empty.
    if (pens.isArray()) {
        for (const QJsonValue &entry : pens.toArray()) {
            const QJsonObject o = entry.toObject();
            TrendPen pen{keyText(o, "var"), keyText(o, "color")};
            if (!pen.var.isEmpty())
                t.pens.append(pen);
        }
    } else if (pens.isString()) {
        for (const NameValue &pair : parsePairs(pens.toString()))
            t.pens.append(TrendPen{pair.name, pair.value});
    }
    return t;
}

RecipeDef readRecipeDef(const QJsonObject &object)
{
    RecipeDef r;
    r.id = keyText(object, "id");
    r.name = keyText(object, "name", r.id);
    r.description = keyText(object, "description");
    r.persist = keyBool(object, "persist", true);
    for (const QJsonValue &entry : keyArray(object, "params")) {
        const QJsonObject o = entry.toObject();
        RecipeParam p{keyText(o, "var"), QVariant(), o.value(QLatin1String("value"))};
        if (p.var.isEmpty())
            continue;
        // Null, arrays, objects and a missing value leave p.value an invalid QVariant, while
        // p.json still tells them apart. A whole number such as 5 comes out as a double.
        const QJsonValue &v = p.json;
        if (v.isBool())
            p.value = v.toBool();
        else if (v.isDouble())
            p.value = v.toDouble();
        else if (v.isString())
            p.value = v.toString();
        r.params.append(p);
    }
    return r;
}

QString normalizeSecretKind(const QString &kind)
{
    const QString k = kind.trimmed();
    if (sameWord(k, "password") || k == QString::fromUtf8("密码") || k == QString::fromUtf8("口令"))
        return QStringLiteral("password");
    return QStringLiteral("pin");
}

UserRecord readUserRecord(const QJsonObject &object)
{
    UserRecord u;
    u.id = keyText(object, "id");
    u.name = keyText(object, "name", u.id);
    u.description = keyText(object, "description");
    u.level = levelOf(object, "level");
    const QJsonValue kind = object.value(QLatin1String("secretKind"));
    // A "secretKind" that is a text wins even when empty, which gives "pin"; "kind" is looked at
    // only when it is absent or no text.
    u.secretKind = normalizeSecretKind(kind.isString() ? kind.toString() : keyText(object, "kind"));
    const QString stored = keyText(object, "pinHash");
    // A text that fails the check leaves pinHash empty, just as an absent one does.
    if (secretHashLooksValid(stored))
        u.pinHash = stored;
    return u;
}

UserSettingsRecord readUserSettingsRecord(const QJsonObject &settings, const UserSettingsRecord &fallback)
{
    UserSettingsRecord s;
    s.requireLogin = keyBool(settings, "requireLogin", fallback.requireLogin);
    // A negative timeout, from the file or from the fallback, becomes 0.
    s.inactivityTimeoutSec = qMax(0, keyInt(settings, "inactivityTimeoutSec", fallback.inactivityTimeoutSec));
    // The presence test is needed because levelOf has its own default of 0 and would hide the
    // fallback's level.
    s.guestLevel = settings.contains(QLatin1String("guestLevel")) ? levelOf(settings, "guestLevel") : fallback.guestLevel;
    return s;
}

} // namespace Hmi
