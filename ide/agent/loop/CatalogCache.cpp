/*
 * Merges catalogue lookup results into a small cache keyed by block name and answers whether a
 * symbol or keyword is already known from it. Results enter through mergeResult, which hands each
 * match to mergeEntry; that one fills gaps from the older entry and moves the name to the end of
 * the key list. Merging does not enforce the size limit, so trim has to be called for that. The
 * lookups only read, and they fall back from an exact name to paths compared with samePath.
 */
#include "CatalogCache.h"

#include <agent/AgentV2Util.h>

namespace CatalogCache {

namespace {

QString trimmedText(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString().trimmed();
}

// The answer comes in two shapes, a bare string or an object with an "error" field. Other value
// types convert to an empty object and so count as found.
bool isNotFound(const QJsonValue &value)
{
    if (value.isString())
        return value.toString() == QLatin1String("not_found");
    return value.toObject().value(QStringLiteral("error")).toString() == QLatin1String("not_found");
}

void appendOnce(QStringList &list, const QString &text)
{
    if (text.isEmpty())
        return;
    for (const QString &present : qAsConst(list))
        if (present.compare(text, Qt::CaseInsensitive) == 0)
            return;
    list << text;
}

} // namespace

void trim(Cache &cache)
{
    // keys() returns a list of its own, so entries can be removed while it is walked.
    for (const QString &key : cache.entries.keys()) {
        if (isNotFound(cache.entries.value(key))) {
            cache.entries.remove(key);
            cache.keys.removeAll(key);
        }
    }
    // Rebuilds the use order: keys without an entry go, and of a repeated key the first position
    // stays.
    QStringList keys;
    for (const QString &key : qAsConst(cache.keys))
        if (cache.entries.contains(key) && !keys.contains(key))
            keys << key;
    // Entries the key list did not mention are appended, so they count as the most recently used
    // and are evicted late.
    for (const QString &key : cache.entries.keys())
        if (!keys.contains(key))
            keys << key;
    while (keys.size() > MaxEntries) {
        // Index 0, the oldest, is evicted unless the scan finds an entry without a path. With
        // eleven keys of which only the third lacks a path, the third goes and the two older ones
        // stay.
        int evict = 0;
        for (int i = 0; i < keys.size(); ++i) {
            if (trimmedText(cache.entries.value(keys[i]).toObject(), "path").isEmpty()) {
                evict = i;
                break;
            }
        }
        cache.entries.remove(keys.takeAt(evict));
    }
    cache.keys = keys;
}

QJsonArray digestBlockPins(const QJsonArray &pins)
{
    QJsonArray out;
    // An element that is no object converts to an empty one, has no name and is skipped.
    for (const QJsonValue &value : pins) {
        const QJsonObject pin = value.toObject();
        const QString name = trimmedText(pin, "name");
        if (name.isEmpty())
            continue;
        QJsonObject digest{{QStringLiteral("name"), name}};
        for (const char *key : {"dir", "type"}) {
            const QString text = trimmedText(pin, key);
            if (!text.isEmpty())
                digest.insert(QLatin1String(key), text);
        }
        out.append(digest);
    }
    return out;
}

QString callTemplateFromPins(const QJsonArray &pins)
{
    QStringList items;
    for (const QJsonValue &value : digestBlockPins(pins)) {
        const QJsonObject pin = value.toObject();
        const QString name = pin.value(QStringLiteral("name")).toString();
        const QString dir = pin.value(QStringLiteral("dir")).toString().toLower();
        // Only "out" and "output", in either case, get the output arrow; a missing or unknown
        // direction is treated as an input. Pins a (in) and q (OUT) give "(a:= , q=> )".
        items << name + (dir == QLatin1String("out") || dir == QLatin1String("output") ? QStringLiteral("=> ")
                                                                                       : QStringLiteral(":= "));
    }
    return items.isEmpty() ? QString() : QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Fields that the match leaves empty are taken from the old entry, so a later, poorer answer does
// not erase known pins or paths. False means that nothing was stored; true is returned also when
// the stored entry equals the old one.
bool mergeEntry(Cache &cache, const QJsonObject &match)
{
    const QString name = trimmedText(match, "name");
    if (name.isEmpty())
        return false;
    const QJsonObject old = cache.entries.value(name).toObject();
    QString kind = trimmedText(match, "kind");
    if (kind.isEmpty())
        kind = trimmedText(old, "kind");
    QString callTemplate = trimmedText(match, "call_template");
    // Pins in the new match come before the old template, so that the template follows the pins
    // when those change.
    if (callTemplate.isEmpty() && match.contains(QStringLiteral("pins")))
        callTemplate = callTemplateFromPins(match.value(QStringLiteral("pins")).toArray());
    if (callTemplate.isEmpty())
        callTemplate = trimmedText(old, "call_template");
    QString path = trimmedText(match, "path");
    if (path.isEmpty())
        path = trimmedText(old, "path");
    QJsonArray pins = digestBlockPins(match.value(QStringLiteral("pins")).toArray());
    if (pins.isEmpty())
        pins = old.value(QStringLiteral("pins")).toArray();

    QJsonObject entry;
    if (!kind.isEmpty())
        entry.insert(QStringLiteral("kind"), kind);
    if (!callTemplate.isEmpty())
        entry.insert(QStringLiteral("call_template"), callTemplate);
    if (!path.isEmpty())
        entry.insert(QStringLiteral("path"), path);
    if (!pins.isEmpty())
        entry.insert(QStringLiteral("pins"), pins);
    if (entry.isEmpty())
        return false;
    cache.entries.insert(name, entry);
    // Removing the name before appending it keeps the list free of duplicates and makes this entry
    // the most recent.
    cache.keys.removeAll(name);
    cache.keys << name;
    return true;
}

bool mergeResult(Cache &cache, const QJsonObject &result)
{
    QJsonArray matches;
    // In a batch each item carries its own "ok", so a failed item is skipped without losing the
    // matches of the others.
    if (result.value(QStringLiteral("batch")).toBool()) {
        for (const QJsonValue &value : result.value(QStringLiteral("results")).toArray()) {
            const QJsonObject item = value.toObject();
            if (item.value(QStringLiteral("ok")).toBool())
                for (const QJsonValue &match : item.value(QStringLiteral("matches")).toArray())
                    matches.append(match);
        }
    } else if (result.value(QStringLiteral("ok")).toBool()) {
        matches = result.value(QStringLiteral("matches")).toArray();
    }
    bool changed = false;
    // mergeEntry stands left of the "||" on purpose: the other way round, the first success would
    // short-circuit and the remaining matches would not be merged.
    for (const QJsonValue &match : qAsConst(matches))
        if (match.isObject())
            changed = mergeEntry(cache, match.toObject()) || changed;
    return changed;
}

bool pinsKnown(const Cache &cache, const QString &symbol)
{
    const QString wanted = symbol.trimmed();
    if (wanted.isEmpty() || cache.entries.isEmpty())
        return false;
    // The exact name is tried first, which saves the scan; the loop below then covers other letter
    // case, paths and last path segments.
    if (!cache.entries.value(wanted).toObject().value(QStringLiteral("pins")).toArray().isEmpty())
        return true;
    const int slash = wanted.lastIndexOf(QLatin1Char('/'));
    // Stays empty when there is no slash or the text ends in one, and the scan skips an empty
    // segment. "PLC_0/FB/Mixer" thus finds the key "mixer".
    const QString lastSegment = slash >= 0 ? wanted.mid(slash + 1) : QString();
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        if (entry.value(QStringLiteral("pins")).toArray().isEmpty())
            continue;
        const QString path = trimmedText(entry, "path");
        if (it.key().compare(wanted, Qt::CaseInsensitive) == 0 || (!path.isEmpty() && AgentV2Util::samePath(path, wanted))
            || (!lastSegment.isEmpty() && lastSegment.compare(it.key(), Qt::CaseInsensitive) == 0))
            return true;
    }
    return false;
}

// Stricter than pinsKnown on names, which must match in letter case, but looser on paths, where an
// entry without pins is enough.
bool hasEntry(const Cache &cache, const QString &key)
{
    const QString wanted = key.trimmed();
    if (wanted.isEmpty())
        return false;
    if (!cache.entries.value(wanted).toObject().value(QStringLiteral("pins")).toArray().isEmpty())
        return true;
    for (const QJsonValue &value : cache.entries) {
        const QString path = trimmedText(value.toObject(), "path");
        if (!path.isEmpty() && AgentV2Util::samePath(path, wanted))
            return true;
    }
    return false;
}

QStringList listCatalogKeywords(const QJsonObject &arguments)
{
    QStringList keywords;
    appendOnce(keywords, trimmedText(arguments, "keyword"));
    const QJsonValue list = arguments.value(QStringLiteral("keywords"));
    if (list.isArray())
        for (const QJsonValue &value : list.toArray())
            if (value.isString())
                appendOnce(keywords, value.toString().trimmed());
    if (keywords.isEmpty())
        appendOnce(keywords, trimmedText(arguments, "name"));
    return keywords;
}

// Containment works both ways: the key "TON_Delay" covers "ton", and the key "TON" covers
// "ton_delay". Blank keys are skipped because every keyword contains the empty string. For the
// same reason an empty keyword is covered by the first non-blank key; listCatalogKeywords returns
// no empty ones.
bool keywordCovered(const Cache &cache, const QString &keyword)
{
    for (const QString &key : cache.keys) {
        const QString k = key.trimmed();
        if (k.isEmpty())
            continue;
        if (k.compare(keyword, Qt::CaseInsensitive) == 0 || k.contains(keyword, Qt::CaseInsensitive)
            || keyword.contains(k, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace CatalogCache
