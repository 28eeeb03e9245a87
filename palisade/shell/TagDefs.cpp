/*
 * Loads a pack's tags and connections into hash tables the caller owns, and decides what a write
 * to a tag stores. Both loads clear their table, read one JSON file and insert the records that
 * have an id, so a failed load leaves an empty table. A write goes through coerceTagWrite, which
 * looks up the tag, turns down a read-only one and then either fits the value or has exactTagWrite
 * check it. An empty status means accepted; otherwise the status is a short word and the reason
 * goes to the error pointer, if there is one.
 */
#include "TagDefs.h"

#include "PackJson.h"
#include "RuntimeLog.h"

#include <hmi-schema/HmiJsonRead.h>
#include <hmi-schema/HmiSchema.h>
#include <hmi-schema/HmiTagTypes.h>

#include <cmath>

namespace Hmi {

namespace {

QJsonObject readObject(const QString &path, bool &ok)
{
    QJsonValue document;
    // A document that is valid JSON but no object, such as a bare array, counts as a failed read
    // too; the result is then an empty object.
    ok = readJsonFile(path, document) && document.isObject();
    return document.toObject();
}

TagDef readTag(const QJsonObject &o)
{
    TagDef t = readTagRecord(o);
    // Scripts never see what their type keeps from them, whatever the file grants.
    if (isScriptDenied(t.type, t.scriptAccess))
        t.scriptAccess = QStringLiteral("deny");
    return t;
}

ConnectionDef readConnection(const QJsonObject &o)
{
    ConnectionDef c;
    // Only the base part is assigned, so the link's own fields keep their defaults until the next
    // line. The driver "implicit" starts as good; the others stay uncertain until
    // setConnectionQuality says otherwise.
    static_cast<ConnectionRecord &>(c) = readConnectionRecord(o);
    c.quality = c.driver == QLatin1String("implicit") ? QStringLiteral("good") : QStringLiteral("uncertain");
    return c;
}

// The number a value stands for: a text only when all of it is one.
bool numberOf(const QVariant &value, double *x)
{
    // Stays false unless a conversion below succeeds: " 12 " gives 12, while "12a" and an empty
    // text give no number.
    bool ok = false;
    switch (value.userType()) {
    case QMetaType::Bool:
        *x = value.toBool() ? 1 : 0;
        return true;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        *x = value.toString().trimmed().toDouble(&ok);
        break;
    default:
        *x = value.toDouble(&ok);
        break;
    }
    // NaN is refused here because it compares false with every limit and would slip through the
    // range checks of exactTagWrite.
    return ok && !std::isnan(*x);
}

// Returns whether the text is a known word, while the state goes to on. An unknown word such as
// "yes" leaves on false, which coerceTagWrite relies on, as it ignores the result.
bool boolWord(const QString &text, bool *on)
{
    const QString s = text.trimmed().toLower();
    *on = s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("on");
    return *on || s == QLatin1String("0") || s == QLatin1String("false") || s == QLatin1String("off");
}

// Sets the reason and hands back the status, so that a check can refuse in one return statement.
QString refused(const char *status, const QString &reason, QString *error)
{
    if (error)
        *error = reason;
    return QLatin1String(status);
}

// The exact check of a write from outside: the value is stored as it came, or refused.
QString exactTagWrite(const TagDef &t, const QVariant &value, QVariant *out, QString *error)
{
    TagNumberRange range{};
    if (tagTypeNumberRange(t.type, &range)) {
        double x = 0;
        // A boolean is no number: true into a counter is a client's mistake, not 1.
        if (value.userType() == QMetaType::Bool || !numberOf(value, &x))
            return refused("type", QStringLiteral("not a number"), error);
        // An infinity skips this test and is left to the range comparison, so it is reported as
        // out of range and not as a fraction.
        if (range.whole && std::floor(x) != x && std::isfinite(x))
            return refused("type", QStringLiteral("not a whole number"), error);
        if (x < range.low || x > range.high)
            return refused("range", outOfRangeReason(range.low, range.high), error);
        // The tag's own limits can narrow the type's range but never widen it. With a type range
        // of 0 to 255 and a max of 100, 150 passes the check above and is refused here with "out
        // of range (0 to 100)"; a min of -5 still gives 0.
        const double low = t.hasMin ? qMax(t.min, range.low) : range.low;
        const double high = t.hasMax ? qMin(t.max, range.high) : range.high;
        if (x < low || x > high)
            return refused("range", outOfRangeReason(low, high), error);
        // The runtime keeps INT, DINT and REAL values as doubles; other types as they came.
        const bool asNumber = isNumericTagType(t.type) || value.userType() == QMetaType::QString
                              || value.userType() == QMetaType::QByteArray;
        if (out)
            *out = asNumber ? QVariant(x) : value;
        return QString();
    }
    if (tagTypeGroup(t.type) == TagTypeGroup::Bool) {
        // true or false, or the numbers 0 and 1 (as numbers or texts); 0.5, 2 or "on" are refused,
        // never guessed.
        bool on = false;
        if (value.userType() == QMetaType::Bool) {
            on = value.toBool();
        } else if (value.userType() == QMetaType::QString || value.userType() == QMetaType::QByteArray) {
            // Case and outer spaces do not count, so " TRUE " is taken.
            const QString word = value.toString().trimmed().toLower();
            on = word == QLatin1String("true") || word == QLatin1String("1");
            if (!on && word != QLatin1String("false") && word != QLatin1String("0"))
                return refused("type", QStringLiteral("not a boolean"), error);
        } else {
            double x = 0;
            if (!numberOf(value, &x) || (x != 0 && x != 1))
                return refused("type", QStringLiteral("not a boolean"), error);
            on = x == 1;
        }
        if (out)
            *out = on;
        return QString();
    }
    // A type with no number range and outside the Bool group has nothing to check, so the write is
    // accepted.
    if (out)
        *out = t.type == QLatin1String("STRING") ? QVariant(value.toString()) : value;
    return QString();
}

} // namespace

QString outOfRangeReason(double low, double high)
{
    return QStringLiteral("out of range (%1 to %2)").arg(QString::number(low, 'g', 10), QString::number(high, 'g', 10));
}

bool isNumericTagType(const QString &type)
{
    return type == QLatin1String("INT") || type == QLatin1String("DINT") || type == QLatin1String("REAL");
}

bool is64BitTagType(const QString &type)
{
    return tagTypeIsWideNumeric(type);
}

bool isScriptDenied(const QString &type, const QString &scriptAccess)
{
    return tagTypeIsScriptDenied(type, scriptAccess);
}

QVariant readTagInit(const QJsonObject &tag, const QString &type)
{
    // An absent init gives an invalid QVariant, which lets the caller tell "no start value" from a
    // start value of 0 or false.
    if (!tag.contains(QLatin1String("init")))
        return QVariant();
    return tagInitFromJson(tag.value(QLatin1String("init")), type);
}

bool loadTagsJson(TagTable &tags, const QString &path)
{
    tags.clear();
    bool ok = false;
    const QJsonObject file = readObject(path, ok);
    if (!ok)
        return false;
    const QJsonArray entries = file.value(QLatin1String("tags")).toArray();
    for (const QJsonValue &value : entries) {
        const TagDef t = readTag(value.toObject());
        // An entry without an id is skipped, and of two entries with the same id the later one
        // wins. The count logged below is therefore that of distinct ids.
        if (!t.id.isEmpty())
            tags.insert(t.id, t);
    }
    logInfo(QStringLiteral("tags.json count=%1").arg(tags.size()));
    return true;
}

const TagDef &tagDefOf(const TagTable &tags, const QString &id)
{
    // One shared default record, so that a reference can be returned for an unknown id too.
    static const TagDef unknown;
    const auto it = tags.constFind(id);
    return it == tags.constEnd() ? unknown : *it;
}

// Adds a definition or replaces the one with the same id; one whose id is not valid is dropped.
// The script rule of readTag is applied again, since this is a second way into the table.
void putTagDef(TagTable &tags, const TagDef &def)
{
    if (!isValidId(def.id))
        return;
    TagDef t = def;
    if (isScriptDenied(t.type, t.scriptAccess))
        t.scriptAccess = QStringLiteral("deny");
    tags.insert(t.id, t);
}

QString coerceTagWrite(const TagTable &tags, const QString &id, const QVariant &value, QVariant *out, QString *error,
                       TagWriteCheck check)
{
    const auto it = tags.constFind(id);
    // An unknown tag has no type to check against, so its value passes as it came with an empty
    // status, even under the exact check.
    if (it == tags.constEnd() || it->id.isEmpty()) {
        if (out)
            *out = value;
        return QString();
    }
    const TagDef &t = *it;
    // Tested before the value is looked at, so a read-only tag answers "readonly" whatever is
    // written and whichever check is asked for.
    if (t.rw == QLatin1String("r")) {
        if (error)
            *error = QStringLiteral("tag is read-only");
        return QStringLiteral("readonly");
    }
    if (check == TagWriteCheck::Exact)
        return exactTagWrite(t, value, out, error);
    QVariant result = value;
    if (t.type == QLatin1String("BOOL")) {
        if (value.type() == QVariant::Bool) {
            result = value.toBool();
        } else if (value.type() == QVariant::String) {
            bool on = false;
            boolWord(value.toString(), &on);
            result = on;
        } else {
            // Any number but 0 is true here: 0.5 switches a BOOL on, where the exact check would
            // refuse it.
            result = value.toDouble() != 0;
        }
    } else if (t.type == QLatin1String("STRING")) {
        result = value.toString();
    } else if (isNumericTagType(t.type)) {
        // The -1 takes the place of the tag's decimals for a recipe's values, which must keep
        // their digits. A type that matches none of these branches leaves the value unchanged.
        result = tagNumberWritten(t.type, value.toDouble(), t.hasMin, t.min, t.hasMax, t.max,
                                  check == TagWriteCheck::Keep ? -1 : t.decimals);
    }
    if (out)
        *out = result;
    return QString();
}

bool loadConnectionsJson(ConnectionTable &connections, const QString &path)
{
    connections.clear();
    bool ok = false;
    const QJsonObject file = readObject(path, ok);
    if (!ok)
        return false;
    const QJsonArray entries = file.value(QLatin1String("connections")).toArray();
    for (const QJsonValue &value : entries) {
        const ConnectionDef c = readConnection(value.toObject());
        if (!c.id.isEmpty())
            connections.insert(c.id, c);
    }
    logInfo(QStringLiteral("connections.json count=%1").arg(connections.size()));
    return true;
}

ConnectionDef connectionOf(const ConnectionTable &connections, const QString &id)
{
    // Returns a copy; an unknown id gives a default record, with the quality "uncertain".
    return connections.value(id);
}

bool isConnectionEnabled(const ConnectionTable &connections, const QString &id)
{
    const auto it = connections.constFind(id);
    // An id that is not in the table counts as enabled.
    return it == connections.constEnd() || it->enabled;
}

void setConnectionQuality(ConnectionTable &connections, const QString &id, const QString &quality)
{
    // An unknown id is ignored and adds no entry, which operator[] would do.
    const auto it = connections.find(id);
    if (it != connections.end())
        it->quality = quality;
}

void setConnectionError(ConnectionTable &connections, const QString &id, const QString &text)
{
    const auto it = connections.find(id);
    if (it != connections.end())
        it->error = text;
}

QStringList connectionTagIds(const ConnectionTable &connections, const QString &id)
{
    QStringList out;
    const auto it = connections.constFind(id);
    if (it == connections.constEnd())
        return out;
    // Tags come in the order of the maps, and a tag mapped twice is listed twice.
    for (const ConnectionMapEntry &m : it->maps)
        out.append(m.tag);
    return out;
}

QJsonArray connectionsJson(const ConnectionTable &connections)
{
    QJsonArray out;
    // The table is a QHash, so the order of the entries is arbitrary and callers must go by id.
    for (auto it = connections.cbegin(); it != connections.cend(); ++it) {
        out.append(QJsonObject{{QStringLiteral("id"), it->id},
                               {QStringLiteral("driver"), it->driver},
                               {QStringLiteral("quality"), it->quality},
                               {QStringLiteral("host"), it->host},
                               {QStringLiteral("port"), it->port},
                               {QStringLiteral("station"), it->station},
                               {QStringLiteral("enabled"), it->enabled},
                               {QStringLiteral("error"), it->error}});
    }
    return out;
}

} // namespace Hmi
