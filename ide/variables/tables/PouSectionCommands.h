#pragma once

#include <QUndoCommand>

class QStandardItem;
class VarTreeModel;

// The row of the section row whose column-0 edit value is the code; -1 when
// the table has no such section.
int findSectionRow(const VarTreeModel *model, int code);

// Adds a section row to a POU table; its push inserts it after the
// section of the nearest lower code (at row 0 when there is none).
class FBVarTreeInsertAttriCmd : public QUndoCommand
{
public:
    FBVarTreeInsertAttriCmd(VarTreeModel *model, int attribute, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    VarTreeModel *m_model;
    int m_attribute;
};

// Removes a section row with its variables; its push removes it.
class FBVarTreeRemoveAttriCmd : public QUndoCommand
{
public:
    FBVarTreeRemoveAttriCmd(VarTreeModel *model, int attribute, QUndoCommand *parent = nullptr);
    ~FBVarTreeRemoveAttriCmd() override;
    void undo() override;
    void redo() override;

private:
    QStandardItem *m_saved = nullptr;
    VarTreeModel *m_model;
    int m_attribute;
    int m_row;
};
