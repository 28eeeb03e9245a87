/*
 * Undo commands that put a section row into a variable table or take one out; each change ends in
 * updateVariables. Rows are found through findSectionRow by their code. The insert command keeps
 * just the code and looks its row up again on undo, while the remove command keeps the row number
 * found at construction and a copy of the row.
 */
#include "PouSectionCommands.h"

#include "VarStandardItem.h"
#include "VarTreeModel.h"
#include "VarTreeOps.h"

#include <QTreeView>

int findSectionRow(const VarTreeModel *model, int code)
{
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex row = model->index(r, 0);
        const QVariant value = model->QStandardItemModel::data(row, Qt::EditRole);
        // An invalid value would convert to 0 and pass for section code 0, hence the validity
        // test.
        if (model->isSectionRow(row) && value.isValid() && value.toInt() == code)
            return r;
    }
    return -1;
}

FBVarTreeInsertAttriCmd::FBVarTreeInsertAttriCmd(VarTreeModel *model, int attribute, QUndoCommand *parent)
    : QUndoCommand(parent), m_model(model), m_attribute(attribute)
{
}

void FBVarTreeInsertAttriCmd::redo()
{
    int row = 0;
    // With sections 0 and 2 at rows 0 and 1, attribute 4 tries 3, then finds 2 at row 1 and goes
    // to row 2.
    for (int code = m_attribute - 1; code >= 0; --code) {
        const int found = findSectionRow(m_model, code);
        if (found >= 0) {
            row = found + 1;
            break;
        }
    }
    auto *section = new VarStandardItem(headerText(m_model, 0));
    section->setData(m_attribute, Qt::EditRole);
    if (row >= m_model->rowCount())
        m_model->appendRow(section);
    else
        m_model->insertRow(row, section);
    m_model->updateVariables();
}

void FBVarTreeInsertAttriCmd::undo()
{
    const int row = findSectionRow(m_model, m_attribute);
    if (row >= 0)
        m_model->removeRow(row);
    m_model->updateVariables();
}

FBVarTreeRemoveAttriCmd::FBVarTreeRemoveAttriCmd(VarTreeModel *model, int attribute, QUndoCommand *parent)
    : QUndoCommand(parent), m_model(model), m_attribute(attribute), m_row(findSectionRow(model, attribute))
{
}

FBVarTreeRemoveAttriCmd::~FBVarTreeRemoveAttriCmd()
{
    delete m_saved;
}

void FBVarTreeRemoveAttriCmd::redo()
{
    if (m_row < 0)
        return;
    delete m_saved;
    // removeRow deletes the row's items, so the copy has to be taken before it.
    m_saved = cloneItemTree(m_model->item(m_row, 0));
    m_model->removeRow(m_row);
    m_model->updateVariables();
}

void FBVarTreeRemoveAttriCmd::undo()
{
    if (m_row < 0 || !m_saved)
        return;
    // The model takes ownership of what is inserted, so it gets a copy and m_saved stays with the
    // command.
    m_model->insertRow(qMin(m_row, m_model->rowCount()), cloneItemTree(m_saved));
    if (m_model->view)
        m_model->view->expandRecursively(m_model->index(m_row, 0));
    m_model->updateVariables();
}
