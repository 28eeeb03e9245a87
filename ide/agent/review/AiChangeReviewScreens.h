#pragma once

#include <QJsonObject>

class QTableWidget;

// The HMI screen side of the AI change review: the screen before and after the
// turn, its elements matched by id, as rows of field changes.
namespace AiChangeReviewDialog {

// Appends one row ("Key", "Field", "Before", "After") per difference: the
// screen's own fields under its id, then each element added, removed or changed.
void fillScreenChanges(QTableWidget *table, const QJsonObject &before, const QJsonObject &after);

} // namespace AiChangeReviewDialog
