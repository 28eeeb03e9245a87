#pragma once

#include <QIcon>
#include <QList>

class QAction;
class QGridLayout;
class QTextCursor;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

void expandItemAndAncestors(QTreeWidgetItem *item);
// Depth-first search below start (the top level when null) for the item
// that shows the widget in one of its columns.
QTreeWidgetItem *findItemWithWidget(QTreeWidget *tree, QWidget *widget, QTreeWidgetItem *start = nullptr);
// Every item in pre-order; returns the number of top-level items.
int collectAllTreeItems(QTreeWidget *tree, QList<QTreeWidgetItem *> &items);
void collectTreeItems(QTreeWidgetItem *item, QList<QTreeWidgetItem *> &items);
void collectLeafItems(QTreeWidgetItem *item, QList<QTreeWidgetItem *> &items);
// The item, its parent and so on, up to and including stop, or to the top.
QList<QTreeWidgetItem *> itemAncestorChain(QTreeWidgetItem *item, QTreeWidgetItem *stop);

// Registers this library's icons (":/ambrel/images/..."); safe to repeat.
void ensureAppResources();
// The grid layout "gridLayout" without spacing or margins that a Designer form puts on a contents widget.
QGridLayout *flushGridLayout(QWidget *owner);

// The icon of a file of the resources, read from it once: an icon made from a file name reads the file.
QIcon resourceIcon(const QString &path);
// A fully transparent 16x16 icon, so that icon-less actions of dark menus
// keep their text aligned with the others.
QIcon blankIcon();
void setActionCheckIcon(QAction *action, bool checked);
// Gives the blank icon to every icon-less action of a "blackmenu" widget.
void fillMenuIcons(QWidget *widget);

// Replaces the selection by the text and selects what was inserted, without
// leaving an undo step of its own.
void insertTextSelected(QTextCursor &cursor, const QString &text);
