#pragma once

#include <QStringList>

#include <functional>

class PLC_Project;
class ProgramEditorFrame;
class QTreeWidget;
class QTreeWidgetItem;
class SubsManager;

// The library trees of the call dialogs: owner items (a PLC under Qt::UserRole,
// or the global library without data), folder items, and block items holding
// their ProgramEditorFrame under Qt::UserRole+1.

// The folders of a block's full path between its owner and kind folders
// and its name: "Plc1/SUB/a/b/Motor" gives a, b.
QStringList blockFolderChain(const QString &fullPath);
// Appends the manager's blocks below the owner item in manager order, folder
// items made as needed (expanded); blocks for which skip holds are left out.
void addBlockItems(QTreeWidgetItem *owner, SubsManager *manager,
                   const std::function<bool(ProgramEditorFrame *)> &skip = {});
ProgramEditorFrame *blockOfItem(const QTreeWidgetItem *item);
PLC_Project *plcOfItem(const QTreeWidgetItem *item);
QTreeWidgetItem *newOwnerItem(QTreeWidget *tree, const QString &text, PLC_Project *plc);
// Every owner item when all is set; else only the current PLC's, when there is one.
void filterOwnerItems(QTreeWidget *tree, bool all, PLC_Project *current);
// Selects the first leaf whose block the test accepts and expands it and its
// ancestors; null when none does.
QTreeWidgetItem *selectBlockLeaf(QTreeWidget *tree, const std::function<bool(ProgramEditorFrame *)> &test);
