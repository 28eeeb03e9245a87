/*
 * Shows global variables as rows of a tree with an editor widget in the label, value and comment
 * cells. Each top-level item carries its variable and its type as item data, and the cell
 * functions create editors on demand. A finished edit is traced from the sending editor to its
 * row, applied to the variable by editRowVariable and pushed on the undo stack if something
 * changed. Without a stack the edits still apply but cannot be undone.
 */
#include "VarTreeWidget.h"

#include "VarDeclCommands.h"

#include <plcmodel/PLC.h>
#include <plcmodel/PLCConstValueEdit.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QUndoStack>
#include <algorithm>

namespace {

// VarRole is stored in column 0 and TypeRole in the type column; reading either from another
// column finds nothing.
constexpr int VarRole = Qt::UserRole + 1;
constexpr int TypeRole = Qt::UserRole + 2;

} // namespace

VarTreeWidget::VarTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(6);
    setHeaderLabels({tr("Adder"), tr("Lable"), tr("Type"), tr("Inital Value"), tr("Nvm"), tr("Description")});
    setContextMenuPolicy(Qt::CustomContextMenu);
    setRootIsDecorated(false);
    setStyleSheet(QStringLiteral("QTreeWidget::item{height: 24px;}"));
    header()->setSectionResizeMode(QHeaderView::Stretch);
}

QLineEdit *VarTreeWidget::labelEdit(int row) const
{
    QTreeWidgetItem *item = rowItem(row);
    return item ? qobject_cast<QLineEdit *>(itemWidget(item, LabelColumn)) : nullptr;
}

PLCConstValueEdit *VarTreeWidget::valueEdit(int row) const
{
    QTreeWidgetItem *item = rowItem(row);
    return item ? qobject_cast<PLCConstValueEdit *>(itemWidget(item, ValueColumn)) : nullptr;
}

QLineEdit *VarTreeWidget::commentEdit(int row) const
{
    QTreeWidgetItem *item = rowItem(row);
    return item ? qobject_cast<QLineEdit *>(itemWidget(item, CommentColumn)) : nullptr;
}

void VarTreeWidget::setLabelCell(int row, const QString &text)
{
    QTreeWidgetItem *item = rowItem(row);
    if (!item)
        return;
    // The editor is created and connected once per cell, so repeated calls do not connect the slot
    // twice. Later calls only replace the text, and setText() does not emit editingFinished, so
    // filling a cell does not count as an edit.
    QLineEdit *edit = labelEdit(row);
    if (!edit) {
        edit = new QLineEdit(this);
        edit->setMaxLength(24);
        connect(edit, &QLineEdit::editingFinished, this, &VarTreeWidget::onEditLableFinished);
        setItemWidget(item, LabelColumn, edit);
    }
    edit->setText(text);
}

void VarTreeWidget::setTypeCell(int row, const PLC_DataType &type)
{
    QTreeWidgetItem *item = rowItem(row);
    if (!item)
        return;
    // The type must be stored before setValueCell runs, because a new value editor takes its type
    // from rowType().
    item->setData(TypeColumn, TypeRole, QVariant::fromValue(type));
    item->setText(TypeColumn, type.toText().isEmpty() ? kindName(type.kind()) : type.toText());
    if (!valueEdit(row))
        setValueCell(row, type.kind(), QString());
    else
        valueEdit(row)->setDataType(type);
}

void VarTreeWidget::setValueCell(int row, qint32 kind, const QString &text)
{
    QTreeWidgetItem *item = rowItem(row);
    // These two kinds get no value editor. One that already exists is left as it is.
    if (!item || kind == 128 || kind == 0xffff)
        return;
    PLCConstValueEdit *edit = valueEdit(row);
    if (!edit) {
        edit = new PLCConstValueEdit(rowType(row), this);
        connect(edit, &PLCConstValueEdit::sigEditingFinished, this, &VarTreeWidget::onEditInitValFinished);
        setItemWidget(item, ValueColumn, edit);
    }
    edit->setValueText(text);
}

void VarTreeWidget::setCommentCell(int row, const QString &text)
{
    QTreeWidgetItem *item = rowItem(row);
    if (!item)
        return;
    QLineEdit *edit = commentEdit(row);
    if (!edit) {
        edit = new QLineEdit(this);
        connect(edit, &QLineEdit::editingFinished, this, &VarTreeWidget::onUpdataVar);
        setItemWidget(item, CommentColumn, edit);
    }
    edit->setText(text);
}

QString VarTreeWidget::labelText(int row) const
{
    QLineEdit *edit = labelEdit(row);
    return edit ? edit->text() : QString();
}

QString VarTreeWidget::valueText(int row) const
{
    PLCConstValueEdit *edit = valueEdit(row);
    return edit ? edit->valueText() : QString();
}

QString VarTreeWidget::commentText(int row) const
{
    QLineEdit *edit = commentEdit(row);
    return edit ? edit->text() : QString();
}

PLC_DataType VarTreeWidget::rowType(int row) const
{
    QTreeWidgetItem *item = rowItem(row);
    return item ? item->data(TypeColumn, TypeRole).value<PLC_DataType>() : PLC_DataType::invalid();
}

// A child item stands for the variable of its top-level row. The stored pointer is returned only
// while the variable is still in globalVars, so a row whose variable was removed elsewhere yields
// null instead of an outdated object.
PLC_VAR_PTR VarTreeWidget::rowVariable(QTreeWidgetItem *item) const
{
    while (item && item->parent())
        item = item->parent();
    if (!item || !m_plc)
        return nullptr;
    const PLC_VAR_PTR var = item->data(0, VarRole).value<PLC_VAR_PTR>();
    const auto &vars = m_plc->globalVars;
    return var && std::find(vars.begin(), vars.end(), var) != vars.end() ? var : nullptr;
}

PLC_VAR_PTR VarTreeWidget::rowVar(int row) const
{
    return rowVariable(rowItem(row));
}

void VarTreeWidget::setRowVar(int row, const PLC_VAR_PTR &var)
{
    // Null is stored as an empty QVariant, which unlinks the row from its variable.
    if (QTreeWidgetItem *item = rowItem(row))
        item->setData(0, VarRole, var ? QVariant::fromValue(var) : QVariant());
}

void VarTreeWidget::removeRowVar(int row)
{
    if (m_plc)
        m_plc->removeVar(rowVar(row));
}

void VarTreeWidget::removeRow(int row)
{
    QTreeWidgetItem *item = rowItem(row);
    if (!item)
        return;
    // The variable goes first, because it is found through the item that deleteRow destroys.
    removeRowVar(row);
    deleteRow(item);
}

void VarTreeWidget::applyCommentEdit(int row)
{
    // Writes straight to the variable without an undo command, unlike onUpdataVar.
    if (const PLC_VAR_PTR var = rowVar(row))
        var->setComment(commentText(row));
}

QTreeWidgetItem *VarTreeWidget::insertEmptyRow(int row)
{
    auto *item = new QTreeWidgetItem;
    // The row is clamped to the valid range: with 3 rows, 9 becomes 3 and appends, and -1 becomes
    // 0.
    insertTopLevelItem(qBound(0, row, topLevelItemCount()), item);
    return item;
}

void VarTreeWidget::deleteRow(QTreeWidgetItem *item)
{
    if (!item)
        return;
    for (int c = 0; c < columnCount(); ++c)
        if (QWidget *editor = itemWidget(item, c)) {
            removeItemWidget(item, c);
            // Deletion waits for the event loop, so a row can be removed while one of its editors
            // is still inside a signal handler.
            editor->deleteLater();
        }
    // Deleting the item also takes it out of the tree.
    delete item;
}

// Empties the row but keeps it in place with its address and type. Only the link is cut; the
// variable itself stays in the PLC.
void VarTreeWidget::clearRow(QTreeWidgetItem *item)
{
    if (!item)
        return;
    qDeleteAll(item->takeChildren());
    const int row = indexOfTopLevelItem(item);
    item->setData(0, VarRole, QVariant());
    setLabelCell(row, QString());
    setCommentCell(row, QString());
    // A value editor is cleared only if present, while the label and comment calls above create a
    // missing one.
    if (PLCConstValueEdit *edit = valueEdit(row))
        edit->setValueText(QString());
}

void VarTreeWidget::showVariable(QTreeWidgetItem *item, const PLC_VAR_PTR &var)
{
    const int row = indexOfTopLevelItem(item);
    // Child items have no top-level index and give -1, so only top-level rows are filled.
    if (row < 0 || !var)
        return;
    setRowVar(row, var);
    item->setText(AddressColumn, var->address());
    setLabelCell(row, var->name());
    // The type comes before the value, since the value editor is built from the row's type.
    setTypeCell(row, var->dataType());
    setValueCell(row, var->typeKind(), var->initialValueText());
    setCommentCell(row, var->comment());
}

int VarTreeWidget::rowOfEditor(const QObject *editor) const
{
    // Compares every cell widget with the given pointer. A null editor, as when a slot is called
    // without a sender, ends the loop at once and gives -1.
    for (int r = 0; editor && r < topLevelItemCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (itemWidget(topLevelItem(r), c) == editor)
                return r;
    return -1;
}

void VarTreeWidget::act_addrow(bool)
{
    const int row = topLevelItemCount();
    insertEmptyRow(row);
    // Setting the type first also creates the value editor. The row has no variable yet;
    // editRowVariable adds one once the label has text.
    setTypeCell(row, PLC_DataType(PLC_TypeKind::Int));
    setLabelCell(row, QString());
    setCommentCell(row, QString());
    // push() calls the command's redo() at once, so the row is already complete when the command
    // runs.
    if (m_undoStack)
        m_undoStack->push(new VarNewRowCmd(this, row));
}

void VarTreeWidget::act_deleterow(bool)
{
    QTreeWidgetItem *item = currentItem();
    while (item && item->parent())
        item = item->parent();
    if (!item)
        return;
    auto *command = new VarDelCmd(this, item);
    // The old variable is captured before removeRow, after which neither the item nor its entry in
    // globalVars can be looked up.
    command->captureOldVar(rowVariable(item));
    removeRow(indexOfTopLevelItem(item));
    if (m_undoStack)
        m_undoStack->push(command);
    else
        delete command;
}

// Runs one edit between two captures of the row's variable, so label, value and comment edits
// share the same undo handling.
void VarTreeWidget::editRowVariable(int row, const std::function<void(const PLC_VAR_PTR &)> &change)
{
    QTreeWidgetItem *item = rowItem(row);
    if (!item || !m_plc)
        return;
    auto *command = new VarModifyCmd(this, item);
    command->captureOldVar(rowVar(row));
    PLC_VAR_PTR var = rowVar(row);
    // A row without a variable gets one as soon as it has a label. If the label is still empty, a
    // value or comment stays in its cell only and the change is skipped.
    if (!var && !labelText(row).isEmpty()) {
        var = m_plc->findOrAddVar(labelText(row), rowType(row));
        setRowVar(row, var);
    }
    if (var)
        change(var);
    // The variable is looked up again, so one added just above is captured as the new state while
    // the old state was null.
    command->captureNewVar(rowVar(row));
    // Leaving a field without typing also emits editingFinished. The command is then dropped, so
    // undo has no empty steps.
    if (m_undoStack && command->varCmdChanged())
        m_undoStack->push(command);
    else
        delete command;
}

void VarTreeWidget::onEditLableFinished()
{
    const int row = rowOfEditor(sender());
    // An empty label is ignored, so an existing variable keeps its name and a new row stays
    // without one.
    if (row < 0 || labelText(row).isEmpty())
        return;
    editRowVariable(row, [this, row](const PLC_VAR_PTR &var) { var->setName(labelText(row)); });
}

void VarTreeWidget::onEditInitValFinished()
{
    const int row = rowOfEditor(sender());
    if (row < 0)
        return;
    // The value is read from the cell inside the callback, which runs before editRowVariable
    // returns, so the row number is still valid.
    editRowVariable(row, [this, row](const PLC_VAR_PTR &var) { var->setInitialValueText(valueText(row)); });
}

void VarTreeWidget::onUpdataVar()
{
    const int row = rowOfEditor(sender());
    if (row < 0)
        return;
    editRowVariable(row, [this, row](const PLC_VAR_PTR &var) { var->setComment(commentText(row)); });
}
