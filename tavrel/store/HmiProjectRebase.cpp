#include "HmiProjectRebase.h"

#include "HmiProjectStore.h"
#include "HmiTagsWeigher.h"

#include <tavrel/script/HmiScriptFiles.h>

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

QJsonObject rowJson(const HmiScreenRef &row)
{
    return {{QStringLiteral("id"), row.screenId}, {QStringLiteral("file"), row.file}};
}
QJsonObject rowJson(const HmiNavItem &row)
{
    return {{QStringLiteral("label"), row.label}, {QStringLiteral("screenId"), row.screenId}};
}
QJsonObject rowJson(const HmiUser &row)
{
    return row.toProjectJson();
}
QJsonObject rowJson(const Hmi::TaskDef &row)
{
    return Hmi::taskToJson(row);
}
QJsonObject rowJson(const Hmi::ScriptLibDef &row)
{
    return Hmi::scriptLibToJson(row);
}
template <class T>
QJsonObject rowJson(const T &row)
{
    return row.toJson();
}

const QString &rowKey(const HmiScreenRef &row)
{
    return row.screenId;
}
const QString &rowKey(const HmiNavItem &row)
{
    return row.screenId;
}
template <class T>
const QString &rowKey(const T &row)
{
    return row.id;
}

template <class T>
bool sameRow(const T &a, const T &b)
{
    return rowJson(a) == rowJson(b);
}
// The elements a step left alone are copies of one another, told alike without writing them out.
bool sameRow(const HmiElement &a, const HmiElement &b)
{
    return hmiWrittenAlike(a, b);
}
// Tags the same in every member are written alike; only the others are written out to tell.
bool sameRow(const HmiTag &a, const HmiTag &b)
{
    return hmiSameTag(a, b) || a.toJson() == b.toJson();
}

// The rows' places by their keys; false when two rows share a key.
template <class T>
bool placesByKey(const QVector<T> &rows, QHash<QString, int> *places)
{
    places->reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        if (places->contains(rowKey(rows.at(i))))
            return false;
        places->insert(rowKey(rows.at(i)), i);
    }
    return true;
}

// Whether no two rows share a key, told without a table of them: the keys' hashes sorted, the rows of one
// hash compared.
template <class T>
bool keysUnique(const QVector<T> &rows)
{
    std::vector<std::pair<uint, int>> hashes;
    hashes.reserve(size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        hashes.emplace_back(qHash(rowKey(rows.at(i))), i);
    std::sort(hashes.begin(), hashes.end());
    for (size_t i = 1; i < hashes.size(); ++i) {
        for (size_t j = i; j-- > 0 && hashes[j].first == hashes[i].first;) {
            if (rowKey(rows.at(hashes[j].second)) == rowKey(rows.at(hashes[i].second)))
                return false;
        }
    }
    return true;
}

template <class T>
bool sameRows(const QVector<T> &a, const QVector<T> &b)
{
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!sameRow(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

template <class T>
QStringList keysAmong(const QVector<T> &rows, const QSet<QString> &among)
{
    QStringList keys;
    for (const T &row : rows) {
        if (among.contains(rowKey(row)))
            keys << rowKey(row);
    }
    return keys;
}

// The list's change from → to carried onto current by the rows' own keys: each row the change added, removed
// or changed turns while current holds it as `from` does; the rows the change moved take its order while
// current holds them in `from`'s. Rows without one key each turn as one list, only while current is `from`.
template <class T>
void rebaseRows(QVector<T> *current, const QVector<T> &from, const QVector<T> &to)
{
    if (current->isSharedWith(from)) {
        *current = to;
        return;
    }
    QHash<QString, int> fromAt, toAt, currentAt;
    if (!placesByKey(from, &fromAt) || !placesByKey(to, &toAt) || !placesByKey(*current, &currentAt)) {
        if (sameRows(*current, from))
            *current = to;
        return;
    }
    QVector<T> result = *current;
    QStringList removed;
    QStringList added;
    const auto standsAsFrom = [&](const QString &key) {
        const auto atFrom = fromAt.constFind(key);
        const auto atCurrent = currentAt.constFind(key);
        if ((atFrom == fromAt.constEnd()) != (atCurrent == currentAt.constEnd()))
            return false;
        return atFrom == fromAt.constEnd() || sameRow(from.at(*atFrom), current->at(*atCurrent));
    };
    for (auto it = fromAt.cbegin(); it != fromAt.cend(); ++it) {
        const auto atTo = toAt.constFind(it.key());
        const bool changed = atTo == toAt.constEnd() || !sameRow(from.at(it.value()), to.at(*atTo));
        if (!changed || !standsAsFrom(it.key()))
            continue;
        if (atTo == toAt.constEnd())
            removed << it.key();
        else
            result[currentAt.value(it.key())] = to.at(*atTo);
    }
    for (const T &row : to) {
        if (!fromAt.contains(rowKey(row)) && standsAsFrom(rowKey(row)))
            added << rowKey(row);
    }
    if (!removed.isEmpty()) {
        const QSet<QString> gone(removed.cbegin(), removed.cend());
        result.erase(std::remove_if(result.begin(), result.end(), [&](const T &row) { return gone.contains(rowKey(row)); }),
                     result.end());
    }
    // The rows all three hold take `to`'s order while they stand in `from`'s.
    QSet<QString> common;
    for (const T &row : result) {
        if (fromAt.contains(rowKey(row)) && toAt.contains(rowKey(row)))
            common.insert(rowKey(row));
    }
    const QStringList fromOrder = keysAmong(from, common);
    const QStringList toOrder = keysAmong(to, common);
    if (fromOrder != toOrder && keysAmong(result, common) == fromOrder) {
        QHash<QString, T> rows;
        QVector<int> held;
        for (int i = 0; i < result.size(); ++i) {
            if (common.contains(rowKey(result.at(i)))) {
                rows.insert(rowKey(result.at(i)), result.at(i));
                held << i;
            }
        }
        for (int i = 0; i < held.size(); ++i)
            result[held.at(i)] = rows.value(toOrder.at(i));
    }
    // An added row goes after the row before it in `to` that the list holds, else first: once the rows the
    // step moved stand in its order, so that it lands among them as the step left it.
    for (const QString &key : qAsConst(added)) {
        int place = 0;
        for (int before = toAt.value(key) - 1; before >= 0; --before) {
            const QString previous = rowKey(to.at(before));
            const auto found = std::find_if(result.cbegin(), result.cend(),
                                            [&](const T &row) { return rowKey(row) == previous; });
            if (found != result.cend()) {
                place = int(found - result.cbegin()) + 1;
                break;
            }
        }
        result.insert(place, to.at(toAt.value(key)));
    }
    *current = result;
}

// A value the change set turns while it stands as the change found it.
template <class V>
void rebaseValue(V *current, const V &from, const V &to)
{
    if (*current == from)
        *current = to;
}

template <class V>
void rebaseKeyed(V *current, const V &from, const V &to)
{
    QSet<QString> keys;
    for (auto it = from.begin(); it != from.end(); ++it)
        keys.insert(it.key());
    for (auto it = to.begin(); it != to.end(); ++it)
        keys.insert(it.key());
    for (const QString &key : qAsConst(keys)) {
        const bool inFrom = from.contains(key);
        const bool inTo = to.contains(key);
        if (inFrom && inTo && from.value(key) == to.value(key))
            continue;
        if (current->contains(key) != inFrom || (inFrom && current->value(key) != from.value(key)))
            continue;
        if (inTo)
            current->insert(key, to.value(key));
        else
            current->remove(key);
    }
}

QJsonObject headJson(const HmiDocument &document)
{
    HmiDocument head = document;
    // Assigned, not cleared: clearing a shared list would copy it first.
    head.elements = QVector<HmiElement>();
    head.scripts = QVector<HmiScript>();
    return head.toJson();
}

} // namespace

void hmiRebaseDocument(HmiDocument *current, const HmiDocument &from, const HmiDocument &to)
{
    if (headJson(*current) == headJson(from)) {
        const QVector<HmiElement> elements = current->elements;
        const QVector<HmiScript> scripts = current->scripts;
        *current = to;
        current->elements = elements;
        current->scripts = scripts;
    }
    rebaseRows(&current->elements, from.elements, to.elements);
    rebaseRows(&current->scripts, from.scripts, to.scripts);
}

namespace {

void rebaseIndex(HmiIndex *current, const HmiIndex &from, const HmiIndex &to)
{
    rebaseValue(&current->schemaVersion, from.schemaVersion, to.schemaVersion);
    rebaseValue(&current->mode, from.mode, to.mode);
    rebaseValue(&current->startupScreenId, from.startupScreenId, to.startupScreenId);
    rebaseValue(&current->themeId, from.themeId, to.themeId);
    rebaseRows(&current->screens, from.screens, to.screens);
}

template <class T>
qint64 listBytes(const QVector<T> &rows)
{
    return qint64(rows.capacity()) * qint64(sizeof(T));
}

// Of a list the step wrote, the rows rebaseRows turns: those it added, removed or changed, with the row before
// each added one in `to` and each removed one in `from` (where rebaseRows puts it back, forth or back). Whole lists where the rows lack one key each or the
// step moved rows, which rebaseRows turns as lists.
template <class T>
void keepChangedRows(const QVector<T> &from, const QVector<T> &to, QVector<T> *keptFrom, QVector<T> *keptTo)
{
    if (from.isSharedWith(to))
        return;
    // Most steps change rows in place: the same keys at the same places, each changed row kept alone.
    bool inPlace = from.size() == to.size();
    for (int i = 0; inPlace && i < from.size(); ++i) {
        if (!hmiSameCharacters(rowKey(from.at(i)), rowKey(to.at(i)))) {
            inPlace = false;
        } else if (!sameRow(from.at(i), to.at(i))) {
            keptFrom->append(from.at(i));
            keptTo->append(to.at(i));
        }
    }
    if (inPlace && keysUnique(from))
        return;
    keptFrom->clear();
    keptTo->clear();
    if (inPlace) {
        *keptFrom = from;
        *keptTo = to;
        return;
    }
    QHash<QString, int> fromAt, toAt;
    if (!placesByKey(from, &fromAt) || !placesByKey(to, &toAt)) {
        *keptFrom = from;
        *keptTo = to;
        return;
    }
    // The rows both hold, in each one's order.
    int f = 0;
    int t = 0;
    for (;;) {
        while (f < from.size() && !toAt.contains(rowKey(from.at(f))))
            ++f;
        while (t < to.size() && !fromAt.contains(rowKey(to.at(t))))
            ++t;
        if (f == from.size() || t == to.size())
            break;
        if (rowKey(from.at(f)) != rowKey(to.at(t))) {
            *keptFrom = from;
            *keptTo = to;
            return;
        }
        ++f;
        ++t;
    }
    QSet<QString> kept;
    for (int i = 0; i < to.size(); ++i) {
        const auto atFrom = fromAt.constFind(rowKey(to.at(i)));
        if (atFrom == fromAt.constEnd()) {
            kept.insert(rowKey(to.at(i)));
            if (i > 0)
                kept.insert(rowKey(to.at(i - 1)));
        } else if (!sameRow(from.at(*atFrom), to.at(i))) {
            kept.insert(rowKey(to.at(i)));
        }
    }
    // An undo puts a removed row back after the row before it in `from`.
    for (int i = 0; i < from.size(); ++i) {
        if (!toAt.contains(rowKey(from.at(i)))) {
            kept.insert(rowKey(from.at(i)));
            if (i > 0)
                kept.insert(rowKey(from.at(i - 1)));
        }
    }
    for (const T &row : from) {
        if (kept.contains(rowKey(row)))
            keptFrom->append(row);
    }
    for (const T &row : to) {
        if (kept.contains(rowKey(row)))
            keptTo->append(row);
    }
}

// The same of keyed values, which rebaseKeyed turns key by key: those that differ.
template <class V>
void keepChangedKeys(const V &from, const V &to, V *keptFrom, V *keptTo)
{
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (!to.contains(it.key()) || to.value(it.key()) != it.value())
            keptFrom->insert(it.key(), it.value());
    }
    for (auto it = to.begin(); it != to.end(); ++it) {
        if (!from.contains(it.key()) || from.value(it.key()) != it.value())
            keptTo->insert(it.key(), it.value());
    }
}

} // namespace

void hmiKeepStepParts(const HmiProjectContent &from, const HmiProjectContent &to, const QStringList &files,
                      const QStringList &screens, HmiProjectContent *keptFrom, HmiProjectContent *keptTo)
{
    HmiProjectContent &a = *keptFrom;
    HmiProjectContent &b = *keptTo;
    a = HmiProjectContent();
    b = HmiProjectContent();
    for (const QString &file : files) {
        if (file == QLatin1String("index.json")) {
            a.index = from.index;
            b.index = to.index;
            a.index.screens.clear();
            b.index.screens.clear();
            keepChangedRows(from.index.screens, to.index.screens, &a.index.screens, &b.index.screens);
        } else if (file == QLatin1String("resources")) {
            keepChangedKeys(from.assets, to.assets, &a.assets, &b.assets);
        } else if (file == QLatin1String("alarms.json")) {
            keepChangedRows(from.alarms, to.alarms, &a.alarms, &b.alarms);
        } else if (file == QLatin1String("recipes.json")) {
            keepChangedRows(from.recipes, to.recipes, &a.recipes, &b.recipes);
            a.currentRecipeId = from.currentRecipeId;
            b.currentRecipeId = to.currentRecipeId;
        } else if (file == QLatin1String("trends.json")) {
            keepChangedRows(from.trends, to.trends, &a.trends, &b.trends);
        } else if (file == QLatin1String("nav.json")) {
            a.nav.title = from.nav.title;
            b.nav.title = to.nav.title;
            a.nav.showClock = from.nav.showClock;
            b.nav.showClock = to.nav.showClock;
            keepChangedRows(from.nav.items, to.nav.items, &a.nav.items, &b.nav.items);
        } else if (file == QLatin1String("users.json") || file == QLatin1String("runtime.json")) {
            if (file == QLatin1String("users.json"))
                keepChangedRows(from.users, to.users, &a.users, &b.users);
            else {
                a.runtime = from.runtime;
                b.runtime = to.runtime;
            }
            a.userSettings = from.userSettings;
            b.userSettings = to.userSettings;
        } else if (file == QLatin1String("tags.json")) {
            keepChangedRows(from.tags, to.tags, &a.tags, &b.tags);
        } else if (file == QLatin1String("tasks.json")) {
            keepChangedRows(from.tasks, to.tasks, &a.tasks, &b.tasks);
        } else if (file == QLatin1String("scripts.json")) {
            keepChangedRows(from.scripts, to.scripts, &a.scripts, &b.scripts);
        } else if (file == QLatin1String("connections.json")) {
            keepChangedRows(from.connections, to.connections, &a.connections, &b.connections);
        } else if (file == QLatin1String("services.json")) {
            keepChangedKeys(from.services, to.services, &a.services, &b.services);
        } else if (file == QLatin1String("locales.json")) {
            a.locales.defaultLang = from.locales.defaultLang;
            b.locales.defaultLang = to.locales.defaultLang;
            a.locales.languages = from.locales.languages;
            b.locales.languages = to.locales.languages;
            keepChangedKeys(from.locales.strings, to.locales.strings, &a.locales.strings, &b.locales.strings);
        } else if (file == QLatin1String("alarm-history.json")) {
            keepChangedRows(from.alarmHistory, to.alarmHistory, &a.alarmHistory, &b.alarmHistory);
        }
    }
    for (const QString &screenId : screens) {
        const auto atFrom = from.documents.constFind(screenId);
        if (atFrom != from.documents.constEnd())
            a.documents.insert(screenId, *atFrom);
        const auto atTo = to.documents.constFind(screenId);
        if (atTo != to.documents.constEnd())
            b.documents.insert(screenId, *atTo);
    }
}

void hmiRebaseStep(HmiProjectContent *current, const HmiProjectContent &from, const HmiProjectContent &to,
                   const QStringList &files, const QStringList &screens)
{
    HmiProjectContent &m = *current;
    for (const QString &file : files) {
        if (file == QLatin1String("index.json"))
            rebaseIndex(&m.index, from.index, to.index);
        else if (file == QLatin1String("resources"))
            rebaseKeyed(&m.assets, from.assets, to.assets);
        else if (file == QLatin1String("alarms.json"))
            rebaseRows(&m.alarms, from.alarms, to.alarms);
        else if (file == QLatin1String("recipes.json")) {
            rebaseRows(&m.recipes, from.recipes, to.recipes);
            rebaseValue(&m.currentRecipeId, from.currentRecipeId, to.currentRecipeId);
        } else if (file == QLatin1String("trends.json"))
            rebaseRows(&m.trends, from.trends, to.trends);
        else if (file == QLatin1String("nav.json")) {
            rebaseValue(&m.nav.title, from.nav.title, to.nav.title);
            rebaseValue(&m.nav.showClock, from.nav.showClock, to.nav.showClock);
            rebaseRows(&m.nav.items, from.nav.items, to.nav.items);
        } else if (file == QLatin1String("users.json") || file == QLatin1String("runtime.json")) {
            if (file == QLatin1String("users.json"))
                rebaseRows(&m.users, from.users, to.users);
            else if (m.runtime.toJson() == from.runtime.toJson())
                m.runtime = to.runtime;
            if (m.userSettings.toJson() == from.userSettings.toJson())
                m.userSettings = to.userSettings;
        } else if (file == QLatin1String("tags.json"))
            rebaseRows(&m.tags, from.tags, to.tags);
        else if (file == QLatin1String("tasks.json"))
            rebaseRows(&m.tasks, from.tasks, to.tasks);
        else if (file == QLatin1String("scripts.json"))
            rebaseRows(&m.scripts, from.scripts, to.scripts);
        else if (file == QLatin1String("connections.json"))
            rebaseRows(&m.connections, from.connections, to.connections);
        else if (file == QLatin1String("services.json"))
            rebaseKeyed(&m.services, from.services, to.services);
        else if (file == QLatin1String("locales.json")) {
            rebaseValue(&m.locales.defaultLang, from.locales.defaultLang, to.locales.defaultLang);
            rebaseValue(&m.locales.languages, from.locales.languages, to.locales.languages);
            rebaseKeyed(&m.locales.strings, from.locales.strings, to.locales.strings);
        } else if (file == QLatin1String("alarm-history.json"))
            rebaseRows(&m.alarmHistory, from.alarmHistory, to.alarmHistory);
    }
    for (const QString &screenId : screens) {
        const auto atFrom = from.documents.constFind(screenId);
        const auto atTo = to.documents.constFind(screenId);
        const auto atCurrent = m.documents.find(screenId);
        if (atCurrent != m.documents.end() && atFrom != from.documents.constEnd() && atTo != to.documents.constEnd())
            hmiRebaseDocument(&*atCurrent, *atFrom, *atTo);
        else if (atCurrent == m.documents.end() && atFrom == from.documents.constEnd() && atTo != to.documents.constEnd())
            m.documents.insert(screenId, *atTo);
    }
    // A screen is there exactly while the index lists it.
    for (const QString &screenId : screens) {
        const bool listed = m.index.indexOfScreen(screenId) >= 0
                            && m.index.screens.at(m.index.indexOfScreen(screenId)).screenId == screenId;
        if (!listed)
            m.documents.remove(screenId);
        else if (!m.documents.contains(screenId)) {
            const auto atTo = to.documents.constFind(screenId);
            m.documents.insert(screenId, atTo != to.documents.constEnd() ? *atTo : from.documents.value(screenId));
        }
    }
}

qint64 hmiStepPartsBytes(const HmiProjectContent &content, const QStringList &files, const QStringList &screens)
{
    qint64 bytes = 0;
    for (const QString &file : files) {
        if (file == QLatin1String("index.json"))
            bytes += listBytes(content.index.screens);
        else if (file == QLatin1String("resources")) {
            for (auto it = content.assets.cbegin(); it != content.assets.cend(); ++it)
                bytes += it.key().size() * 2 + 32;
        } else if (file == QLatin1String("alarms.json"))
            bytes += listBytes(content.alarms);
        else if (file == QLatin1String("recipes.json"))
            bytes += listBytes(content.recipes);
        else if (file == QLatin1String("trends.json"))
            bytes += listBytes(content.trends);
        else if (file == QLatin1String("nav.json"))
            bytes += listBytes(content.nav.items);
        else if (file == QLatin1String("users.json"))
            bytes += listBytes(content.users);
        else if (file == QLatin1String("tags.json"))
            bytes += listBytes(content.tags);
        else if (file == QLatin1String("tasks.json"))
            bytes += listBytes(content.tasks);
        else if (file == QLatin1String("scripts.json"))
            bytes += listBytes(content.scripts);
        else if (file == QLatin1String("connections.json"))
            bytes += listBytes(content.connections);
        else if (file == QLatin1String("locales.json"))
            bytes += qint64(content.locales.strings.size()) * 64;
        else if (file == QLatin1String("alarm-history.json"))
            bytes += listBytes(content.alarmHistory);
    }
    for (const QString &screenId : screens) {
        const auto document = content.documents.constFind(screenId);
        if (document != content.documents.constEnd())
            bytes += listBytes(document->elements) + listBytes(document->scripts);
    }
    return bytes;
}
