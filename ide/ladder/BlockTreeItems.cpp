/*
 * Builds and searches trees that show program blocks under their owners, with folder items in
 * between. Owner items carry their PLC and block items their editor frame as untyped pointers in
 * two separate data roles, which the lookup functions read back. The items do not own these
 * objects, so a pointer is good only as long as its object lives.
 */
#include "BlockTreeItems.h"

#include <app/WidgetHelpers.h>
#include <frames/ProgramEditorFrame.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>

#include <QSignalBlocker>
#include <QTreeWidget>

// Drops the first two parts and the last: "P/Q/F1/F2/Main" gives F1 and F2, while three parts or
// fewer give no folders.
QStringList blockFolderChain(const QString &fullPath)
{
    QStringList parts = fullPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() <= 3)
        return {};
    return parts.mid(2, parts.size() - 3);
}

void addBlockItems(QTreeWidgetItem *owner, SubsManager *manager,
                   const std::function<bool(ProgramEditorFrame *)> &skip)
{
    if (!owner || !manager)
        return;
    for (ProgramEditorFrame *block : manager->blocks()) {
        if (!block || (skip && skip(block)))
            continue;
        QTreeWidgetItem *at = owner;
        for (const QString &folder : blockFolderChain(block->fullPath(true))) {
            QTreeWidgetItem *next = nullptr;
            // Reuses a child with the folder's text, so blocks of one folder share one item.
            for (int i = 0; i < at->childCount() && !next; ++i)
                if (at->child(i)->text(0) == folder)
                    next = at->child(i);
            if (!next) {
                next = new QTreeWidgetItem(at, {folder});
                next->setExpanded(true);
            }
            at = next;
        }
        auto *item = new QTreeWidgetItem(at, {block->name()});
        item->setData(0, Qt::UserRole + 1, QVariant::fromValue(static_cast<void *>(block)));
        item->setExpanded(false);
    }
}

// Folder and owner items have nothing in this role, so they give null, as does a null item.
ProgramEditorFrame *blockOfItem(const QTreeWidgetItem *item)
{
    return item ? static_cast<ProgramEditorFrame *>(item->data(0, Qt::UserRole + 1).value<void *>()) : nullptr;
}

PLC_Project *plcOfItem(const QTreeWidgetItem *item)
{
    return item ? static_cast<PLC_Project *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr;
}

QTreeWidgetItem *newOwnerItem(QTreeWidget *tree, const QString &text, PLC_Project *plc)
{
    auto *item = new QTreeWidgetItem(tree, {text});
    if (plc)
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(plc)));
    item->setExpanded(false);
    return item;
}

void filterOwnerItems(QTreeWidget *tree, bool all, PLC_Project *current)
{
    const QSignalBlocker block(tree);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        // Without a current PLC and with all off, every owner is hidden. Testing current first
        // keeps an owner without a PLC from matching null.
        item->setHidden(!all && !(current && plcOfItem(item) == current));
    }
}

// Stops at the first match. Without one it returns null and leaves the tree's current item as it
// was.
QTreeWidgetItem *selectBlockLeaf(QTreeWidget *tree, const std::function<bool(ProgramEditorFrame *)> &test)
{
    QList<QTreeWidgetItem *> leaves;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        collectLeafItems(tree->topLevelItem(i), leaves);
    for (QTreeWidgetItem *leaf : leaves) {
        ProgramEditorFrame *block = blockOfItem(leaf);
        if (block && test(block)) {
            tree->setCurrentItem(leaf);
            expandItemAndAncestors(leaf);
            return leaf;
        }
    }
    return nullptr;
}
