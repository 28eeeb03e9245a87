#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

class QTableWidget;

// The user variable side of the AI change review: one variable tab (or an
// HMI's tag table) before and after the turn, matched by name, as rows of
// field changes.
namespace AiChangeReviewDialog {

// The object itself when it has "vars"; else {"vars": ...} of the named tab of "tabs".
QJsonObject selectVariableTab(const QJsonObject &object, const QString &tabName);
// By trimmed, lower-cased name; a later variable of a name replaces an earlier one.
QMap<QString, QJsonObject> variablesByName(const QJsonArray &variables);
// One read-only row of the change table ("Key", "Field", "Before", "After").
void appendChangeRow(QTableWidget *table, const QStringList &cells);
// Appends one row ("Key", "Field", "Before", "After") per difference.
void fillVariableChanges(QTableWidget *table, const QJsonObject &before, const QJsonObject &after);
// The same for an HMI's tag table ({"tags": [...]}), its tags matched by "id": a row per tag added or removed and
// per field changed.
void fillTagChanges(QTableWidget *table, const QJsonObject &before, const QJsonObject &after);

} // namespace AiChangeReviewDialog
