#include "HmiProjectRebase.h"

#include <tavrel/model/HmiModel.h>

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

template <class T>
QJsonObject rowJson(const T &row)
{
    return row.toJson();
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
