/*
 * Compares two JSON states of an HMI screen and appends the differences to a table. The screen's
 * own fields come first, then its elements, matched by lower-cased id and visited in id order.
 * Rows are written through appendChangeRow, which the variable comparison shares.
 */
#include "AiChangeReviewScreens.h"

#include "AiChangeReviewVariables.h"

#include <agent/base/AiOutcome.h>

#include <QJsonArray>
#include <QMap>

#include <algorithm>

namespace AiChangeReviewDialog {

namespace {

const QString elementsKey = QStringLiteral("elements");
const QString idKey = QStringLiteral("id");

// Objects and arrays need their own branches because QVariant has no string form for them. A field
// that is absent gives an empty cell.
QString valueText(const QJsonValue &value)
{
    if (value.isUndefined())
        return QString();
    if (value.isObject())
        return compactJson(value.toObject());
    if (value.isArray())
        return compactJson(value.toArray());
    return value.toVariant().toString();
}

// Every key of either object whose values differ, in key order.
void appendFieldChanges(QTableWidget *table, const QString &key, const QJsonObject &was, const QJsonObject &is,
                        const QStringList &skipped = QStringList())
{
    QStringList fields = was.keys() + is.keys();
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(fields.begin(), fields.end());
    fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
    for (const QString &field : fields) {
        if (!skipped.contains(field) && was.value(field) != is.value(field))
            appendChangeRow(table, {key, field, valueText(was.value(field)), valueText(is.value(field))});
    }
}

// The first element of an id wins, and elements without an id are left out, so they produce no
// row.
QMap<QString, QJsonObject> elementsById(const QJsonObject &screen)
{
    QMap<QString, QJsonObject> byId;
    for (const QJsonValue &value : screen.value(elementsKey).toArray()) {
        const QString id = value.toObject().value(idKey).toString().trimmed();
        if (!id.isEmpty() && !byId.contains(id.toLower()))
            byId.insert(id.toLower(), value.toObject());
    }
    return byId;
}

} // namespace

void fillScreenChanges(QTableWidget *table, const QJsonObject &before, const QJsonObject &after)
{
    if (!table)
        return;
    const QString screenId = after.value(QStringLiteral("screenId")).toString();
    // The element array is skipped here; otherwise one changed element would also put both whole
    // arrays into a row.
    appendFieldChanges(table, screenId, before, after, {elementsKey});
    const QMap<QString, QJsonObject> old = elementsById(before);
    const QMap<QString, QJsonObject> now = elementsById(after);
    QStringList keys = old.keys() + now.keys();
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (const QString &key : keys) {
        if (!now.contains(key)) {
            const QJsonObject element = old.value(key);
            appendChangeRow(table, {element.value(idKey).toString(), QStringLiteral("removed"), compactJson(element), QString()});
        } else if (!old.contains(key)) {
            const QJsonObject element = now.value(key);
            appendChangeRow(table, {element.value(idKey).toString(), QStringLiteral("added"), QString(), compactJson(element)});
        } else {
            // Ids are matched without regard to case but compared exactly as a field: "Btn1"
            // turned into "btn1" is the same element with one "id" row.
            appendFieldChanges(table, now.value(key).value(idKey).toString(), old.value(key), now.value(key));
        }
    }
}

} // namespace AiChangeReviewDialog
