/*
 * Each command records what undo and redo need and replays it with undoRedoRunning set, so that
 * other code can tell a replay from a user's edit. Rows are kept as clones, cell edits as value
 * lists, a sort as lists of the live items, and a whole-table change as XML. Commands with capture
 * methods expect the old state to be taken before the edit and the new one after it, then the
 * push, whose redo m_skip turns into nothing. The sort and the single name replacement have no
 * skip, so their push does the work.
 */
#include "VarTreeCommands.h"

#include "VarTreeModel.h"
#include "VarTreeOps.h"

#include <QPointer>
#include <QTreeView>

namespace {

// Marks the model as replaying for the length of a scope. The destructor writes false, not the
// earlier value, so guards must not be nested.
struct ReplayGuard
{
    explicit ReplayGuard(VarTreeModel *model) : m_model(model)
    {
        if (m_model)
            m_model->undoRedoRunning = true;
    }
    ~ReplayGuard()
    {
        if (m_model)
            m_model->undoRedoRunning = false;
    }
    VarTreeModel *m_model;
};

// Starts from column 0, because the children of a row hang below its first cell.
void expandAll(VarTreeModel *model, const QModelIndex &index)
{
    if (model->view && index.isValid())
        model->view->expandRecursively(index.sibling(index.row(), 0));
}

// Children belong to the parent's column 0 cell, while the given parent may be another cell of
// that row. An invalid parent means a top-level row.
void removeModelRow(VarTreeModel *model, int row, const QModelIndex &parent)
{
    model->removeRow(row, parent.isValid() ? parent.sibling(parent.row(), 0) : QModelIndex());
}

} // namespace

VarTreeInsertCmd::VarTreeInsertCmd(VarTreeModel *model, int row, const QModelIndex &parentIndex, QUndoCommand *parent)
    : QUndoCommand(parent), m_parent(parentIndex), m_model(model)
{
    // The row is already in the table and is cloned before an undo can remove it.
    m_savedRow = cloneRowItems(model->index(row, 0, parentIndex));
    m_row = row;
}

VarTreeInsertCmd::~VarTreeInsertCmd()
{
    qDeleteAll(m_savedRow);
}

void VarTreeInsertCmd::redo()
{
    if (m_skip.passRedo())
        return;
    ReplayGuard guard(m_model);
    // The model owns and deletes the items it is given, so it gets fresh clones and m_savedRow
    // lasts for the next redo.
    insertModelRow(m_model, m_row, cloneItems(m_savedRow), m_parent);
}

void VarTreeInsertCmd::undo()
{
    ReplayGuard guard(m_model);
    removeModelRow(m_model, m_row, m_parent);
}

VarTreeRemoveCmd::VarTreeRemoveCmd(VarTreeModel *model, int row, const QModelIndex &parentIndex, QUndoCommand *parent)
    : QUndoCommand(parent), m_parent(parentIndex), m_row(row), m_model(model)
{
    // The row must still be in the table here, so this command is made before the removal.
    m_savedRow = cloneRowItems(model->index(row, 0, parentIndex));
}

VarTreeRemoveCmd::~VarTreeRemoveCmd()
{
    qDeleteAll(m_savedRow);
}

void VarTreeRemoveCmd::redo()
{
    if (m_skip.passRedo())
        return;
    ReplayGuard guard(m_model);
    removeModelRow(m_model, m_row, m_parent);
}

void VarTreeRemoveCmd::undo()
{
    ReplayGuard guard(m_model);
    insertModelRow(m_model, m_row, cloneItems(m_savedRow), m_parent);
    // Newly inserted items start collapsed in the view, so the restored branch is opened again.
    expandAll(m_model, m_model->index(m_row, 0, m_parent));
}

VarTreeSortCmd::VarTreeSortCmd(VarTreeModel *model, QUndoCommand *parent) : QUndoCommand(parent), m_model(model) {}

void VarTreeSortCmd::setNewOrder(const QList<QList<QStandardItem *>> &rows, int order, int column)
{
    m_newOrder = rows;
    m_newSortOrder = order;
    m_newSortColumn = column;
}

void VarTreeSortCmd::setOldOrder(const QList<QList<QStandardItem *>> &rows, int order, int column)
{
    m_oldOrder = rows;
    m_oldSortOrder = order;
    m_oldSortColumn = column;
}

void VarTreeSortCmd::redo()
{
    apply(m_newOrder, m_newSortOrder, m_newSortColumn);
}

void VarTreeSortCmd::undo()
{
    apply(m_oldOrder, m_oldSortOrder, m_oldSortColumn);
}

// Rebuilds the top level from the same items: takeRow releases them without deleting them, and
// appendRow puts them back with their children. This is why the expanded ones can be remembered as
// pointers.
void VarTreeSortCmd::apply(const QList<QList<QStandardItem *>> &rows, int order, int column)
{
    ReplayGuard guard(m_model);
    const int first = findHeaderColumn(m_model, headerText(m_model, 0));
    QList<QStandardItem *> expanded;
    // Going backwards keeps the numbers of the remaining rows valid. The expansion is read before
    // takeRow, because the view forgets it once the row is gone.
    for (int r = m_model->rowCount() - 1; r >= 0; --r) {
        QStandardItem *item = m_model->item(r, first);
        if (item && m_model->view && m_model->view->isExpanded(item->index()))
            expanded << item;
        m_model->takeRow(r);
    }
    m_model->setRowCount(0);
    for (const QList<QStandardItem *> &row : rows)
        m_model->appendRow(row);
    if (m_model->view)
        for (QStandardItem *item : qAsConst(expanded))
            m_model->view->expand(item->index());
    m_model->sortColumn = column;
    m_model->sortOrder = order;
}

ModifyVarTreeModeCmd::ModifyVarTreeModeCmd(VarTreeModel *model, const QModelIndex &index, QUndoCommand *parent)
    : QUndoCommand(parent), m_parent(index.parent()), m_row(index.row()), m_model(model)
{
}

ModifyVarTreeModeCmd::~ModifyVarTreeModeCmd()
{
    qDeleteAll(m_oldRow);
    qDeleteAll(m_newRow);
}

void ModifyVarTreeModeCmd::captureOldRow()
{
    qDeleteAll(m_oldRow);
    m_oldRow = cloneRowItems(m_model->index(m_row, 0, m_parent));
}

void ModifyVarTreeModeCmd::captureNewRow()
{
    qDeleteAll(m_newRow);
    m_newRow = cloneRowItems(m_model->index(m_row, 0, m_parent));
}

void ModifyVarTreeModeCmd::redo()
{
    if (m_skip.passRedo())
        return;
    putInPlace(m_newRow);
}

void ModifyVarTreeModeCmd::undo()
{
    putInPlace(m_oldRow);
}

// Replaces the row by a clone of the given one. With m_row 3, the clone goes in at 3, the present
// row moves to 4 and is removed there. An empty list means nothing was captured, and the table
// stays as it is.
void ModifyVarTreeModeCmd::putInPlace(const QList<QStandardItem *> &row)
{
    if (row.isEmpty())
        return;
    ReplayGuard guard(m_model);
    insertModelRow(m_model, m_row, cloneItems(row), m_parent);
    removeModelRow(m_model, m_row + 1, m_parent);
    expandAll(m_model, m_model->index(m_row, 0, m_parent));
}

ModifyVarTreeSingleItemCmd::ModifyVarTreeSingleItemCmd(VarTreeModel *model, const QVector<QModelIndex> &indexes,
                                                       QUndoCommand *parent)
    : QUndoCommand(parent), m_model(model)
{
    for (const QModelIndex &index : indexes)
        m_indexes << QPersistentModelIndex(index);
}

// Reads through the base class to get the stored value rather than what the model's own data()
// returns. Values are appended, so each side is captured once per command.
void ModifyVarTreeSingleItemCmd::captureOldValues()
{
    for (const QPersistentModelIndex &index : qAsConst(m_indexes))
        m_oldValues << m_model->QStandardItemModel::data(index, Qt::EditRole);
}

void ModifyVarTreeSingleItemCmd::captureNewValues()
{
    for (const QPersistentModelIndex &index : qAsConst(m_indexes))
        m_newValues << m_model->QStandardItemModel::data(index, Qt::EditRole);
}

void ModifyVarTreeSingleItemCmd::redo()
{
    if (m_skip.passRedo())
        return;
    apply(m_newValues);
}

void ModifyVarTreeSingleItemCmd::undo()
{
    apply(m_oldValues);
}

void ModifyVarTreeSingleItemCmd::apply(const QVector<QVariant> &values)
{
    ReplayGuard guard(m_model);
    // Index and value are paired by position. An index whose row has since been deleted is invalid
    // and is passed over.
    for (int i = 0; i < m_indexes.size() && i < values.size(); ++i)
        if (m_indexes[i].isValid())
            m_model->setData(m_indexes[i], values[i], Qt::EditRole);
}

ModifyVarTreeAddressItemCmd::ModifyVarTreeAddressItemCmd(VarTreeModel *model, int parentRow, int row, int resultRow,
                                                         const QString &newText, QUndoCommand *parent)
    : QUndoCommand(parent), m_newText(newText), m_model(model), m_parentRow(parentRow), m_row(row),
      m_resultRow(resultRow)
{
    // Has to be read before the push overwrites the cell.
    m_oldText = m_model->QStandardItemModel::data(cell(), Qt::EditRole).toString();
}

// Found anew at each use, so a moved name column is located by its title. A parent row of -1 gives
// an invalid parent, which makes m_row a top-level row.
QModelIndex ModifyVarTreeAddressItemCmd::cell() const
{
    const QModelIndex parent = m_model->index(m_parentRow, 0);
    const int column = findHeaderColumn(m_model, m_model->nameColumnTitle());
    return column < 0 ? QModelIndex() : m_model->index(m_row, column, parent);
}

void ModifyVarTreeAddressItemCmd::redo()
{
    ReplayGuard guard(m_model);
    m_model->setData(cell(), m_newText, Qt::EditRole);
    emit sigRedo(m_resultRow);
}

void ModifyVarTreeAddressItemCmd::undo()
{
    ReplayGuard guard(m_model);
    m_model->setData(cell(), m_oldText, Qt::EditRole);
    emit sigUndo(m_resultRow);
}

ReplaceVarTreeModelCmd::ReplaceVarTreeModelCmd(VarTreeModel *model, QUndoCommand *parent)
    : QUndoCommand(parent), m_model(model)
{
}

QDomDocument ReplaceVarTreeModelCmd::snapshot() const
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    // The mode text must be the one load() hands to readXml().
    m_model->writeXml(document, root, QStringLiteral("UndoSnapshot"));
    return document;
}

void ReplaceVarTreeModelCmd::captureOldModel()
{
    m_old = snapshot();
}

void ReplaceVarTreeModelCmd::captureNewModel()
{
    m_new = snapshot();
}

void ReplaceVarTreeModelCmd::redo()
{
    if (m_skip.passRedo())
        return;
    load(m_new);
}

void ReplaceVarTreeModelCmd::undo()
{
    load(m_old);
}

void ReplaceVarTreeModelCmd::load(const QDomDocument &snapshot)
{
    // A side that was never captured is a null document and leaves the table untouched.
    if (!m_model || snapshot.isNull() || snapshot.documentElement().isNull())
        return;
    {
        // The inner scope ends the replay mark before layoutChanged is emitted.
        ReplayGuard guard(m_model);
        m_model->readXml(snapshot.documentElement(), QStringLiteral("UndoSnapshot"));
    }
    emit m_model->layoutChanged();
    if (m_model->view)
        for (int r = 0; r < m_model->rowCount(); ++r)
            m_model->view->expandRecursively(m_model->index(r, 0));
}
