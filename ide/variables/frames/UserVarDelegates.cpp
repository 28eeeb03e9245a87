/*
 * Writes what is typed into the name and address columns of a user variable table to its model. A
 * name edit runs over the selected cells, captures each changed row before and after the write,
 * and pushes the resulting commands as one batch. Address edits pass through a validated line edit
 * to the shared address writer.
 */
#include "UserVarDelegates.h"

#include "UserVarTreeModel.h"
#include <variables/tables/VarTreeCommands.h>
#include <variables/tables/VarTreeOps.h>

#include <plcmodel/PLC_DataType.h>

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QUndoStack>

void AddressColumnDelegateWithUserVar::setModelData(QWidget *editor, QAbstractItemModel *model,
                                                    const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    auto *userModel = qobject_cast<UserVarTreeModel *>(model);
    // Without an undo stack, or while an undo or redo is running, nothing is written, so an edit
    // cannot slip past the history or into a replay.
    if (!edit || !userModel || !userModel->undoStack || userModel->undoRedoRunning)
        return;
    const QString text = edit->text().simplified().toUpper();
    QList<QUndoCommand *> commands;
    QList<QModelIndex> rows;
    // Each write lands before the next cell is tested. With "PUMP" typed over three selected rows,
    // the first takes it and the other two are refused as duplicates. Empty text skips the name
    // test, so names can be cleared in bulk.
    for (const QModelIndex &cell : selectedEditableCells(userModel, index)) {
        if (!text.isEmpty() && !userModel->isValidUserVarName(text, cell))
            continue;
        if (userModel->QStandardItemModel::data(cell, Qt::EditRole).toString() == text)
            continue;
        // The persistent index keeps pointing at the cell if the write moves rows. The old row has
        // to be captured before setData and the new one after it; a refused write leaves the
        // command without an owner, so it is deleted here.
        const QPersistentModelIndex keep(cell);
        auto *command = new ModifyVarTreeModeCmd(userModel, cell);
        command->captureOldRow();
        if (!userModel->setData(keep, text, Qt::EditRole)) {
            delete command;
            continue;
        }
        command->captureNewRow();
        commands << command;
        rows << keep.sibling(keep.row(), 0);
    }
    pushCommands(userModel, commands, VarTreeModel::tr("Batch edit"));
    if (!rows.isEmpty())
        markChangedRows(userModel, rows, false);
}

QWidget *USER_AddressColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                  const QModelIndex &index) const
{
    if (delegateReplaying(index))
        return nullptr;
    auto *edit = new QLineEdit(parent);
    // The pattern lets through an empty text or an identifier: "D100" passes, "1D" does not.
    // QLineEdit holds back editingFinished until the text is acceptable, so an unfinished entry is
    // not committed by that signal.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)?$")), edit));
    connect(edit, &QLineEdit::editingFinished, this, &USER_AddressColumnDelegate::commitAndCloseEditor);
    return edit;
}

void USER_AddressColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                              const QModelIndex &index) const
{
    writeAddress(editor, model, index, true);
}

TypeColumnDelegateWithUserVar::TypeColumnDelegateWithUserVar(QObject *parent)
    : TypeColumnDelegate({QStringLiteral("T_32Bit"), QStringLiteral("C_32Bit"), kindName(19)}, parent)
{
}
