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

void appendChangeRow(QTableWidget *table, const QStringList &cells)
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < cells.size(); ++column) {
        auto *item = new QTableWidgetItem(cells.at(column));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        table->setItem(row, column, item);
    }
}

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

void fillVariableChanges(QTableWidget *table, const QJsonObject &before, const QJsonObject &after)
{
    if (!table)
        return;
    const QMap<QString, QJsonObject> old = variablesByName(before.value(varsKey).toArray());
    const QMap<QString, QJsonObject> now = variablesByName(after.value(varsKey).toArray());
    QStringList keys = old.keys() + now.keys();
    std::sort(keys.begin(), keys.end());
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
        for (const char *field : {"type", "at", "init", "comment"}) {
            const QString name = QLatin1String(field);
            const QString was = a.value(name).toString().trimmed();
            const QString is = b.value(name).toString().trimmed();
            if (was != is)
                appendChangeRow(table, {b.value(nameKey).toString(), name, was, is});
        }
    }
}

} // namespace AiChangeReviewDialog
