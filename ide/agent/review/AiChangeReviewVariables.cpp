/*
 * Turns two JSON states of a variable table or an HMI tag table into rows of a change table. Both
 * fill functions index each side by its identifier, walk the sorted union of the identifiers and
 * write removed, added or changed rows through appendChangeRow. For variables, the caller can
 * first narrow a multi-tab object down with selectVariableTab, since the comparison reads only
 * "vars".
 */
#include "AiChangeReviewVariables.h"

#include <agent/base/AiOutcome.h>

#include <QJsonDocument>
#include <QSet>
#include <QTableWidget>

#include <algorithm>

namespace AiChangeReviewDialog {

namespace {

const QString varsKey = QStringLiteral("vars");
const QString nameKey = QStringLiteral("name");

} // namespace

// Sorting must be off on the table while rows are appended: with it on, setting a cell can move
// the row, and the remaining cells would land in another one.
void appendChangeRow(QTableWidget *table, const QStringList &cells)
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < cells.size(); ++column) {
        auto *item = new QTableWidgetItem(cells.at(column));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        // The table takes ownership of the item.
        table->setItem(row, column, item);
    }
}

// When no tab matches, the object comes back as it is. It then has no "vars", and
// fillVariableChanges treats that side as an empty table.
QJsonObject selectVariableTab(const QJsonObject &object, const QString &tabName)
{
    if (object.contains(varsKey))
        return object;
    const QString tab = tabName.trimmed();
    if (tab.isEmpty() || !object.contains(QStringLiteral("tabs")))
        return object;
    for (const QJsonValue &value : object.value(QStringLiteral("tabs")).toArray()) {
        const QJsonObject entry = value.toObject();
        if (value.isObject() && entry.value(QStringLiteral("tab")).toString().compare(tab, Qt::CaseInsensitive) == 0)
            return QJsonObject{{varsKey, entry.value(varsKey).toArray()}};
    }
    return object;
}

// " Speed" and "speed" share the key "speed". Entries that are not objects or have no name are
// dropped and never reach the change table.
QMap<QString, QJsonObject> variablesByName(const QJsonArray &variables)
{
    QMap<QString, QJsonObject> byName;
    for (const QJsonValue &value : variables) {
        if (!value.isObject())
            continue;
        const QString key = value.toObject().value(nameKey).toString().trimmed().toLower();
        if (!key.isEmpty())
            byName.insert(key, value.toObject());
    }
    return byName;
}

// A renamed variable shows up as one removed and one added row, while a change in the case of its
// name alone gives no row. Rows carry the name as it is spelled in the JSON, not the lower-cased
// key.
void fillVariableChanges(QTableWidget *table, const QJsonObject &before, const QJsonObject &after)
{
    if (!table)
        return;
    const QMap<QString, QJsonObject> old = variablesByName(before.value(varsKey).toArray());
    const QMap<QString, QJsonObject> now = variablesByName(after.value(varsKey).toArray());
    QStringList keys = old.keys() + now.keys();
    std::sort(keys.begin(), keys.end());
    // Needs the sorted list, as only adjacent duplicates are removed; a variable present on both
    // sides would otherwise be reported twice.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (const QString &key : keys) {
        const bool wasThere = old.contains(key);
        const bool isThere = now.contains(key);
        if (!isThere) {
            const QJsonObject variable = old.value(key);
            appendChangeRow(table, {variable.value(nameKey).toString(), QStringLiteral("removed"), compactJson(variable), QString()});
            continue;
        }
        if (!wasThere) {
            const QJsonObject variable = now.value(key);
            appendChangeRow(table, {variable.value(nameKey).toString(), QStringLiteral("added"), QString(), compactJson(variable)});
            continue;
        }
        const QJsonObject a = old.value(key);
        const QJsonObject b = now.value(key);
        // Only these four fields are compared, trimmed, and an absent one equals an empty one. An
        // init that goes from "5" to "7" gives the single row Speed, init, 5, 7.
        for (const char *field : {"type", "at", "init", "comment"}) {
            const QString name = QLatin1String(field);
            const QString was = a.value(name).toString().trimmed();
            const QString is = b.value(name).toString().trimmed();
            if (was != is)
                appendChangeRow(table, {b.value(nameKey).toString(), name, was, is});
        }
    }
}

// Unlike variable names, tag ids are matched with their case, so "T1" and "t1" are two tags. All
// fields are compared rather than a fixed set.
void fillTagChanges(QTableWidget *table, const QJsonObject &before, const QJsonObject &after)
{
    if (!table)
        return;
    // Tags without an id are skipped, and the later of two tags with the same id replaces the
    // earlier.
    const auto byId = [](const QJsonObject &document) {
        QMap<QString, QJsonObject> tags;
        for (const QJsonValue &value : document.value(QStringLiteral("tags")).toArray()) {
            const QString id = value.toObject().value(QStringLiteral("id")).toString().trimmed();
            if (!id.isEmpty())
                tags.insert(id, value.toObject());
        }
        return tags;
    };
    const QMap<QString, QJsonObject> old = byId(before);
    const QMap<QString, QJsonObject> now = byId(after);
    QStringList ids = old.keys() + now.keys();
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Nested values are written as compact JSON, because a plain string conversion would leave
    // their cells blank.
    const auto text = [](const QJsonValue &value) {
        return value.isObject() ? compactJson(value.toObject())
               : value.isArray() ? QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact))
                                 : value.toVariant().toString();
    };
    for (const QString &id : ids) {
        if (!now.contains(id)) {
            appendChangeRow(table, {id, QStringLiteral("removed"), compactJson(old.value(id)), QString()});
            continue;
        }
        if (!old.contains(id)) {
            appendChangeRow(table, {id, QStringLiteral("added"), QString(), compactJson(now.value(id))});
            continue;
        }
        const QJsonObject a = old.value(id);
        const QJsonObject b = now.value(id);
        QStringList fields = a.keys() + b.keys();
        std::sort(fields.begin(), fields.end());
        fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
        // qAsConst keeps the loop from detaching the list.
        for (const QString &field : qAsConst(fields)) {
            // The JSON values are compared, not their texts, so the number 1 and the string "1"
            // count as different although both cells read 1.
            if (a.value(field) != b.value(field))
                appendChangeRow(table, {id, field, text(a.value(field)), text(b.value(field))});
        }
    }
}

} // namespace AiChangeReviewDialog
