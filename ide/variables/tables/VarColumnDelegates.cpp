/*
 * Provides the in-place editors of the table's columns and writes their results back. An editor is
 * created, filled from the cell, and on its finishing signal goes through commitAndCloseSender,
 * whose commitData makes the view call setModelData. There an unchanged value is dropped, and a
 * changed one goes to batchEditCells or autoNumberAddresses, except that
 * ModifyEnableColumnDelegate builds its own undo command. The model's undoRedoRunning and
 * suppressUndo flags hold back editors and refills while the model is being changed from
 * elsewhere.
 */
#include "VarColumnDelegates.h"

#include "VarTreeCommands.h"
#include "VarTreeModel.h"
#include "VarTreeOps.h"

#include <plcmodel/PLC.h>
#include <plcmodel/PLCConstValueEdit.h>
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/ValueLiteral.h>
#include <plcmodel/ValueText.h>
#include <project/PLC_Project.h>

#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QUndoStack>

// True while an undo or redo is running; most createEditor methods then return null, so no editor
// opens on cells that are being replaced. An index of another model class gives false.
bool delegateReplaying(const QModelIndex &index)
{
    const auto *model = qobject_cast<const VarTreeModel *>(index.model());
    return model && model->undoRedoRunning;
}

// While suppressUndo is set, the setEditorData methods that ask this leave the editor alone, so a
// refresh does not overwrite what the user is entering.
bool delegateRefreshing(const QModelIndex &index)
{
    const auto *model = qobject_cast<const VarTreeModel *>(index.model());
    return model && model->suppressUndo;
}

void commitAndCloseSender(QStyledItemDelegate *delegate, QObject *sender)
{
    auto *editor = qobject_cast<QWidget *>(sender);
    if (!editor)
        return;
    // The commit has to come before the close, because setModelData still reads the editor.
    emit delegate->commitData(editor);
    // A line edit ends on Return or when it loses the focus, and the view's delegate closes it then itself (Return
    // queues that close): closing it here as well deleted it under the close Return had queued.
    if (!qobject_cast<QLineEdit *>(editor))
        emit delegate->closeEditor(editor);
}

namespace {

void fillCellText(QWidget *editor, const QModelIndex &index)
{
    if (delegateRefreshing(index))
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(index.model()->data(index, Qt::EditRole).toString());
}

QString cellText(const QAbstractItemModel *model, const QModelIndex &index)
{
    return model->data(index, Qt::EditRole).toString();
}

} // namespace

// ---- Address

QWidget *AddressColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                             const QModelIndex &index) const
{
    if (delegateReplaying(index))
        return nullptr;
    auto *edit = new QLineEdit(parent);
    // Accepts a letter or underscore followed by letters, digits and underscores: x12 passes, 1x
    // does not. Lower case is allowed because writeAddress converts it.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$")), edit));
    connect(edit, &QLineEdit::editingFinished, this, &AddressColumnDelegate::commitAndCloseEditor);
    return edit;
}

void AddressColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    fillCellText(editor, index);
}

void AddressColumnDelegate::writeAddress(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index,
                                         bool fitType) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    auto *varModel = qobject_cast<VarTreeModel *>(model);
    if (!edit || !varModel)
        return;
    // Normalising before the comparison means that typing x1 over X1 counts as no change and
    // leaves no undo step.
    const QString text = edit->text().simplified().toUpper();
    if (text == cellText(model, index))
        return;
    // An address the PLC does not have is dropped without a message.
    if (varModel->plc && !text.isEmpty() && !varModel->plc->operandInRange(text))
        return;
    // The write is left to autoNumberAddresses, since one entry may concern more cells than the
    // edited one.
    autoNumberAddresses(varModel, index, text, fitType);
}

void AddressColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    writeAddress(editor, model, index, false);
}

void AddressColumnDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                 const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void AddressColumnDelegate::commitAndCloseEditor()
{
    commitAndCloseSender(this, sender());
}

// ---- Show Format

QWidget *FormatColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                            const QModelIndex &index) const
{
    if (delegateReplaying(index))
        return nullptr;
    auto *combo = new QComboBox(parent);
    // Picking an entry ends the edit at once; there is no separate confirmation.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FormatColumnDelegate::commitAndCloseEditor);
    return combo;
}

void FormatColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const auto *model = qobject_cast<const VarTreeModel *>(index.model());
    if (!model) {
        qDebug() << "FormatColumnDelegate: Could not get VarTreeModel.";
        return;
    }
    if (delegateRefreshing(index))
        return;
    // Filling the list changes the current index, and without the block that signal would commit
    // and close the editor before the user sees it.
    const bool blocked = combo->blockSignals(true);
    combo->clear();
    const QVariant stored = index.model()->data(index, Qt::EditRole);
    // A stored code that the type's kind does not offer, or an empty cell, falls back to the first
    // entry.
    int current = 0;
    for (qint32 code : displayFormatsForKind(varTypeAt(model, index).kind())) {
        combo->addItem(displayFormatName(code), code);
        if (stored.isValid() && stored.toInt() == code)
            current = combo->count() - 1;
    }
    if (combo->count() > 0)
        combo->setCurrentIndex(current);
    combo->blockSignals(blocked);
}

void FormatColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    auto *varModel = qobject_cast<VarTreeModel *>(model);
    const QVariant code = combo->currentData();
    // A combo without entries has no valid data, so nothing is written for a type without formats.
    if (varModel && code.isValid() && code != model->data(index, Qt::EditRole))
        batchEditCells(varModel, index, code, false);
}

void FormatColumnDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void FormatColumnDelegate::commitAndCloseEditor()
{
    commitAndCloseSender(this, sender());
}

// ---- Free texts

QWidget *LabelEditColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                               const QModelIndex &index) const
{
    if (delegateReplaying(index))
        return nullptr;
    auto *edit = new QLineEdit(parent);
    connect(edit, &QLineEdit::editingFinished, this, &LabelEditColumnDelegate::commitAndCloseEditor);
    return edit;
}

void LabelEditColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    fillCellText(editor, index);
}

void LabelEditColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    auto *varModel = qobject_cast<VarTreeModel *>(model);
    if (!edit || !varModel)
        return;
    // Outer blanks go and inner runs shrink to one, so "a  b" is stored as "a b".
    const QString text = edit->text().simplified();
    if (text != cellText(model, index))
        batchEditCells(varModel, index, text, false);
}

void LabelEditColumnDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                   const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void LabelEditColumnDelegate::commitAndCloseEditor()
{
    commitAndCloseSender(this, sender());
}

// ---- Yes/No

QWidget *NvmColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    combo->addItem(tr("Yes"), 1);
    combo->addItem(tr("No"), 0);
    // Connected after the entries are added, because the first addItem moves the index from -1 to
    // 0 and would commit at once.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &NvmColumnDelegate::commitAndCloseEditor);
    return combo;
}

void NvmColumnDelegate::fillYesNo(QWidget *editor, const QModelIndex &index)
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return;
    const QVariant stored = index.model()->data(index, Qt::EditRole);
    // Entry 0 is Yes, so an empty cell or a value other than 0 and 1 shows Yes; a stored 0 matches
    // the second entry and shows No.
    int current = 0;
    for (int i = 0; i < combo->count(); ++i)
        if (stored.isValid() && combo->itemData(i).toInt() == stored.toInt() && stored.canConvert<int>())
            current = i;
    // Blocked because setting the index would otherwise count as the user's choice and close the
    // editor.
    const bool blocked = combo->blockSignals(true);
    combo->setCurrentIndex(current);
    combo->blockSignals(blocked);
}

void NvmColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (!delegateRefreshing(index))
        fillYesNo(editor, index);
}

void NvmColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    auto *varModel = qobject_cast<VarTreeModel *>(model);
    if (!combo || !varModel)
        return;
    const QVariant value = combo->currentData();
    if (value != model->data(index, Qt::EditRole))
        batchEditCells(varModel, index, value, false);
}

void NvmColumnDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void NvmColumnDelegate::commitAndCloseEditor()
{
    commitAndCloseSender(this, sender());
}

void ModifyEnableColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Unlike the base class, this fills the combo even while suppressUndo is set.
    fillYesNo(editor, index);
}

// Applies the choice to the selected editable cells and, for top-level rows, to all their members,
// as one undo step. Nothing is written without an undo stack or during an undo or redo.
void ModifyEnableColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                              const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    auto *varModel = qobject_cast<VarTreeModel *>(model);
    if (!combo || !varModel || !varModel->undoStack || varModel->undoRedoRunning)
        return;
    const QVariant value = combo->currentData();
    if (value == model->data(index, Qt::EditRole))
        return;
    const QVector<QModelIndex> targets = selectedEditableCells(varModel, index);
    QList<QModelIndex> cells;
    // The set keeps each cell in the command once: with a struct and one of its members both
    // selected, the member would otherwise be listed again when the struct's rows are collected.
    QSet<QModelIndex> taken;
    for (const QModelIndex &cell : targets)
        if (!taken.contains(cell)) {
            taken.insert(cell);
            cells << cell;
        }
    for (const QModelIndex &cell : targets) {
        // A selected member changes just its own cell; the rows below it are not collected.
        if (!varModel->isTopLevelRow(cell))
            continue;
        QList<QModelIndex> members;
        collectRows(varModel, cell.sibling(cell.row(), 0), members, cell.column(), false);
        for (const QModelIndex &member : qAsConst(members))
            if (!taken.contains(member)) {
                taken.insert(member);
                cells << member;
            }
    }
    if (cells.isEmpty())
        return;
    auto *command = new ModifyVarTreeSingleItemCmd(varModel, cells.toVector());
    command->setText(VarTreeModel::tr("Batch edit"));
    // Old values are captured before the writes and new ones after them, so undo and redo restore
    // both states. The push itself calls redo, which repeats values already in place.
    command->captureOldValues();
    for (const QModelIndex &cell : qAsConst(cells))
        varModel->setData(cell, value, Qt::EditRole);
    command->captureNewValues();
    varModel->undoStack->push(command);
    // The mark goes to the selected rows; members that were changed along with them are not
    // passed.
    markChangedRows(varModel, targets.toList(), true);
}

// ---- Values

QWidget *ValueColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &index) const
{
    if (delegateReplaying(index))
        return nullptr;
    auto *edit = new PLCConstValueEdit(varTypeAt(index.model(), index), parent);
    // The method is const, but commitAndCloseSender emits the delegate's signals and needs a
    // non-const pointer.
    auto *self = const_cast<ValueColumnDelegate *>(this);
    connect(edit, &PLCConstValueEdit::sigEditingFinished, self, [self, edit] {
        // The flag is set before the commit because commitData leads straight into setModelData,
        // which reads it.
        self->m_endedWithError = false;
        commitAndCloseSender(self, edit);
    });
    connect(edit, &PLCConstValueEdit::sigEditingErrorFinished, self, [self, edit] {
        // A failed entry still closes the editor; the flag makes setModelData leave the cell's old
        // value in place.
        self->m_endedWithError = true;
        commitAndCloseSender(self, edit);
    });
    return edit;
}

void ValueColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = qobject_cast<PLCConstValueEdit *>(editor);
    if (!edit || delegateRefreshing(index))
        return;
    // Cleared for each new fill, so an error in an earlier edit does not block this one.
    m_endedWithError = false;
    const auto *model = qobject_cast<const VarTreeModel *>(index.model());
    // The value column stores raw bytes, which are turned into text by the row's type and display
    // format. The other columns handled here store text and show it as it is.
    if (model && headerText(model, index.column()) == model->valueTitle) {
        const PLC_DataType type = varTypeAt(model, index);
        const ValueBytes bytes = index.model()->data(index, Qt::EditRole).value<ValueBytes>();
        edit->setValueText(formatValueBytes(toByteArray(bytes), type, showFormatAt(model, type.kind(), index)));
    } else {
        edit->setValueText(index.model()->data(index, Qt::EditRole).toString());
    }
}

void ValueColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = qobject_cast<PLCConstValueEdit *>(editor);
    auto *varModel = qobject_cast<VarTreeModel *>(model);
    if (!edit || !varModel || m_endedWithError)
        return;
    if (headerText(varModel, index.column()) == varModel->valueTitle) {
        QByteArray bytes;
        // Text that does not convert, or converts to no bytes, leaves the cell as it was.
        if (!edit->valueBytes(bytes) || bytes.isEmpty())
            return;
        // The bytes are compared and not the text, so the same value written in another notation
        // is no change.
        if (bytes != toByteArray(model->data(index, Qt::EditRole).value<ValueBytes>()))
            batchEditCells(varModel, index, QVariant::fromValue(toValueBytes(bytes)), false);
        return;
    }
    const QString text = edit->valueText();
    // Blank text skips the check, so a cell can be emptied; other text has to be a valid value for
    // the row's type or it is dropped.
    if (!text.trimmed().isEmpty() && !varTypeAt(varModel, index).validateValueText(text))
        return;
    if (text != cellText(model, index))
        batchEditCells(varModel, index, text, false);
}

void ValueColumnDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void ValueColumnDelegate::commitAndCloseEditor()
{
    commitAndCloseSender(this, sender());
}
