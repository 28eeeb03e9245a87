/*
 * Declares the undo steps for inserted, removed, sorted, rewritten and wholly replaced rows of a
 * VarTreeModel. The caller makes a command, records the old and new state where the class has
 * capture or set methods, and pushes it on a QUndoStack, which then owns it. The commands hold a
 * plain pointer to the model, so the model must outlive their use. Rows are addressed by number,
 * which fits as long as the steps are undone and redone in stack order.
 */
#pragma once

#include <foundation/undo/UndoStepSkip.h>

#include <QDomDocument>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QUndoCommand>
#include <QVariant>
#include <QVector>

class QAbstractItemModel;
class QStandardItem;
class VarTreeModel;

// Undo commands of the variable table models. Most are made after the
// table shows the change: their first redo (the push) does nothing.

class VarTreeInsertCmd : public QUndoCommand
{
public:
    VarTreeInsertCmd(VarTreeModel *model, int row, const QModelIndex &parentIndex, QUndoCommand *parent = nullptr);
    ~VarTreeInsertCmd() override;
    void undo() override;
    void redo() override;

private:
    // Clones owned by the command; a redo hands the model copies of them.
    QList<QStandardItem *> m_savedRow;
    int m_row = -1;
    // Persistent, so it follows the parent when rows above it come or go.
    QPersistentModelIndex m_parent;
    VarTreeModel *m_model;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

// The first redo is skipped, so the caller removes the row itself, between making and pushing the
// command.
class VarTreeRemoveCmd : public QUndoCommand
{
public:
    VarTreeRemoveCmd(VarTreeModel *model, int row, const QModelIndex &parentIndex, QUndoCommand *parent = nullptr);
    ~VarTreeRemoveCmd() override;
    void undo() override;
    void redo() override;

private:
    QPersistentModelIndex m_parent;
    QList<QStandardItem *> m_savedRow;
    int m_row;
    VarTreeModel *m_model;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

// Both orders must be set before the push, which applies the new one at once. An order left unset
// is an empty list and would leave the table without rows.
class VarTreeSortCmd : public QUndoCommand
{
public:
    explicit VarTreeSortCmd(VarTreeModel *model, QUndoCommand *parent = nullptr);
    void setNewOrder(const QList<QList<QStandardItem *>> &rows, int order, int column);
    void setOldOrder(const QList<QList<QStandardItem *>> &rows, int order, int column);
    void undo() override;
    void redo() override;

private:
    void apply(const QList<QList<QStandardItem *>> &rows, int order, int column);

    // The table's own items, not clones; the command does not delete them.
    QList<QList<QStandardItem *>> m_newOrder;
    QList<QList<QStandardItem *>> m_oldOrder;
    int m_newSortOrder = 0;
    int m_newSortColumn = -1;
    int m_oldSortOrder = 0;
    int m_oldSortColumn = -1;
    VarTreeModel *m_model;
};

// Swaps one whole row: captureOldRow runs before the edit, captureNewRow after it.
class ModifyVarTreeModeCmd : public QUndoCommand
{
public:
    ModifyVarTreeModeCmd(VarTreeModel *model, const QModelIndex &index, QUndoCommand *parent = nullptr);
    ~ModifyVarTreeModeCmd() override;
    void captureOldRow();
    void captureNewRow();
    void undo() override;
    void redo() override;

private:
    void putInPlace(const QList<QStandardItem *> &row);

    QList<QStandardItem *> m_oldRow;
    QList<QStandardItem *> m_newRow;
    QPersistentModelIndex m_parent;
    int m_row;
    VarTreeModel *m_model;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

class ModifyVarTreeSingleItemCmd : public QUndoCommand
{
public:
    ModifyVarTreeSingleItemCmd(VarTreeModel *model, const QVector<QModelIndex> &indexes,
                               QUndoCommand *parent = nullptr);
    void captureOldValues();
    void captureNewValues();
    void undo() override;
    void redo() override;

private:
    void apply(const QVector<QVariant> &values);

    // The three lists run in parallel: entry i of each belongs to the same cell.
    QVector<QPersistentModelIndex> m_indexes;
    QVector<QVariant> m_oldValues;
    QVector<QVariant> m_newValues;
    VarTreeModel *m_model;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

// One replaced name of Find and Replace; its push applies it.
class ModifyVarTreeAddressItemCmd : public QObject, public QUndoCommand
{
    Q_OBJECT
public:
    ModifyVarTreeAddressItemCmd(VarTreeModel *model, int parentRow, int row, int resultRow, const QString &newText,
                                QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

signals:
    // Both signals carry the resultRow given to the constructor, not the row in the table.
    void sigUndo(int nRow);
    void sigRedo(int nRow);

private:
    QModelIndex cell() const;

    QString m_newText;
    QString m_oldText;
    VarTreeModel *m_model;
    int m_parentRow;
    int m_row;
    int m_resultRow;
};

// The whole content of a table before and after, as row XML.
class ReplaceVarTreeModelCmd : public QUndoCommand
{
public:
    explicit ReplaceVarTreeModelCmd(VarTreeModel *model, QUndoCommand *parent = nullptr);
    void captureOldModel();
    void captureNewModel();
    void undo() override;
    void redo() override;

private:
    QDomDocument snapshot() const;
    void load(const QDomDocument &snapshot);

    QDomDocument m_old;
    QDomDocument m_new;
    VarTreeModel *m_model;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};
