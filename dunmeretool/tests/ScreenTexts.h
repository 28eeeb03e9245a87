#pragma once

#include <QStringList>

class QTableWidget;
class QTreeWidgetItem;
class QWidget;

// What a page shows, as text: a widget's shown value ("[x]" or "[ ]" for a check box), led by "~" when
// the widget is disabled; a cell's widget or else its item text; the heads and the rows of a table.
QString shownText(const QWidget *widget);
QStringList tableHeads(const QTableWidget *table);
QStringList tableRow(const QTableWidget *table, int row);
QStringList treeRow(const QTreeWidgetItem *item);
