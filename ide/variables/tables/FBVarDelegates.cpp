/*
 * Supplies the cell editors for the name, address and type columns of variable tables and turns
 * what they return into undoable edits. An editor is created, filled from the model, and committed
 * through a slot that passes its sender to a shared commit-and-close helper. Edits spread over the
 * selected cells and are grouped into one undo step where several cells change. The type column
 * picks one of three delegates by the section a row belongs to. While the model replays or
 * refreshes, editors are not created or not refilled.
 */
#include "FBVarDelegates.h"

#include "FBVarTreeModel.h"
#include "VarColumnDelegates.h"
#include <ladder/doc/undo/LadderCommands.h>
#include "VarTreeCommands.h"
#include "VarTreeOps.h"

#include <frames/FunForm.h>
#include <frames/FunTree.h>
#include <plcmodel/userfunbase.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/TypeDefineCtrl.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// Checked when an editor is created: during a replay the delegates return null, so no cell editor
// opens.
bool replaying(const QModelIndex &index)
{
    return delegateReplaying(index);
}

// Checked before an editor is filled, so a refresh does not overwrite what the editor holds.
bool suppressed(const QModelIndex &index)
{
    return delegateRefreshing(index);
}

// Accepts a letter or underscore followed by letters, digits or underscores: "_a1" passes, "1a"
// does not. The pattern needs at least one character, and QLineEdit holds back editingFinished on
// Return while the text is not acceptable, so an empty name is not committed that way.
QLineEdit *identifierEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$")), edit));
    return edit;
}

// The sender is passed in because QObject::sender() has to be read by the delegate whose slot is
// running.
void closeSender(QStyledItemDelegate *delegate, QObject *sender)
{
    commitAndCloseSender(delegate, sender);
}

} // namespace

// ---- Name column

QWidget *FBAddressColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                               const QModelIndex &index) const
{
    if (replaying(index))
        return nullptr;
    QLineEdit *edit = identifierEdit(parent);
    connect(edit, &QLineEdit::editingFinished, this, &FBAddressColumnDelegate::commitAndCloseEditor);
    return edit;
}

void FBAddressColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (suppressed(index))
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(index.model()->data(index, Qt::EditRole).toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void FBAddressColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    auto *fbModel = qobject_cast<FBVarTreeModel *>(model);
    if (!edit || !fbModel)
        return;
    // Names are stored in upper case, so typing "abc" over "ABC" counts as no change and creates
    // no command.
    const QString text = edit->text().simplified().toUpper();
    if (text == model->data(index, Qt::EditRole).toString())
        return;
    QList<QUndoCommand *> commands;
    QList<QModelIndex> rows;
    for (const QModelIndex &cell : selectedEditableCells(fbModel, index)) {
        // Runs for each selected cell against the model as the renames before it have left it,
        // since setData is called inside this loop. Cells that refuse the name are skipped and the
        // others still change.
        if (!fbModel->isValidVarName(text.toLower(), cell))
            continue;
        // Calls the base class directly to compare with the stored text instead of what
        // FBVarTreeModel::data returns.
        if (fbModel->QStandardItemModel::data(cell, Qt::EditRole).toString() == text)
            continue;
        // A persistent index follows its cell if setData causes rows to move, so the row noted
        // below is still the right one.
        const QPersistentModelIndex keep(cell);
        auto *command = new ModifyVarTreeModeCmd(fbModel, cell);
        // The old row has to be captured before setData and the new one after it; the command has
        // no other record of the two states.
        command->captureOldRow();
        fbModel->setData(keep, text, Qt::EditRole);
        command->captureNewRow();
        commands << command;
        rows << keep.sibling(keep.row(), 0);
    }
    if (commands.isEmpty() || !fbModel->undoStack)
        return;
    // Several commands are wrapped in one group, so a single Undo reverts the whole batch:
    // renaming three selected cells gives one step, not three.
    if (commands.size() == 1) {
        fbModel->undoStack->push(commands.first());
    } else {
        auto *group = new GroupCmds(commands);
        group->setText(QObject::tr("Batch edit"));
        fbModel->undoStack->push(group);
    }
    markChangedRows(fbModel, rows, false);
}

void FBAddressColumnDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                   const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void FBAddressColumnDelegate::commitAndCloseEditor()
{
    closeSender(this, sender());
}

void StaticAddressColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                               const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    auto *varModel = qobject_cast<VarTreeModel *>(model);
    if (!edit || !varModel)
        return;
    const QString text = edit->text().simplified().toUpper();
    if (text == model->data(index, Qt::EditRole).toString())
        return;
    // An address is accepted if it is empty, if the PLC has it in range, or if there is no PLC to
    // ask. Anything else is dropped and the cell keeps its value.
    if (!varModel->plc || text.isEmpty() || varModel->plc->operandInRange(text))
        autoNumberAddresses(varModel, index, text, false);
}

// ---- Data types

TypeColumnDelegate::TypeColumnDelegate(const QStringList &excluded, QObject *parent)
    : VarBaseDelegate(parent), m_excluded(excluded)
{
}

// Types are excluded by their text form, so the strings given to the constructor must match
// toText() exactly.
QList<PLC_DataType> TypeColumnDelegate::offeredTypes() const
{
    QList<PLC_DataType> types;
    for (const PLC_DataType &type : typeTable().entries())
        if (type.isValid() && !m_excluded.contains(type.toText()))
            types << type;
    return types;
}

QWidget *TypeColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    if (replaying(index))
        return nullptr;
    auto *picker = new TypeDefineCtrl(parent);
    // Choosing a type commits and closes at once, with no separate confirmation.
    connect(picker, &TypeDefineCtrl::signalTypeChanged, this, &TypeColumnDelegate::commitAndCloseEditor);
    return picker;
}

void TypeColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (suppressed(index))
        return;
    if (auto *picker = qobject_cast<TypeDefineCtrl *>(editor))
        picker->setDataType(varTypeAt(index.model(), index), offeredTypes());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void TypeColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *picker = qobject_cast<TypeDefineCtrl *>(editor);
    auto *varModel = qobject_cast<VarTreeModel *>(model);
    // The type travels as a PLC_DataType inside a QVariant, not as text, and batchEditRows applies
    // it from this index.
    if (picker && varModel)
        batchEditRows(varModel, index, QVariant::fromValue(picker->dataType()), false, false);
}

void TypeColumnDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void TypeColumnDelegate::commitAndCloseEditor()
{
    closeSender(this, sender());
}

QWidget *ConstTypeColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    QWidget *editor = TypeColumnDelegate::createEditor(parent, option, index);
    // The cast also covers the null that the base class returns during a replay.
    if (auto *picker = qobject_cast<TypeDefineCtrl *>(editor))
        picker->hideArrayButton();
    return editor;
}

// A fixed list in this order, unlike the base version: neither the type table's entries nor the
// excluded names are consulted.
QList<PLC_DataType> ConstTypeColumnDelegate::offeredTypes() const
{
    static const qint32 kinds[] = {1, 2, 5, 6, 3, 4, 8, 9, 10, 11, 14, 15, 17, 32, 33, 34, 35};
    QList<PLC_DataType> types;
    for (qint32 kind : kinds)
        types << typeForKind(kind);
    return types;
}

// ---- Function block instances

QWidget *FBColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    if (replaying(index))
        return nullptr;
    auto *combo = new QComboBox(parent);
    // Any index change commits the cell, so code that fills the combo must block its signals
    // first.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &FBColumnDelegate::commitAndCloseEditor);
    return combo;
}

void FBColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    const auto *model = qobject_cast<const FBVarTreeModel *>(index.model());
    if (!combo || !model) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    if (model->suppressUndo)
        return;
    // Clearing and filling the combo changes its index, which would otherwise commit and close the
    // editor before the user has chosen anything.
    const bool blocked = combo->blockSignals(true);
    combo->clear();
    const QString current = model->data(index, Qt::EditRole).toString();
    // The block being edited is left out, so it is not offered as a type for an instance inside
    // itself.
    if (model->owner)
        for (userfunbase *block : model->owner->functionBlockDefs())
            if (block && block->name() != model->pouName())
                combo->addItem(block->name(), block->fullPath(true));
    // System blocks are not listed one by one; the current one is added so that the combo can show
    // it.
    if (model->systemFbNames.contains(current))
        combo->addItem(current);
    // Must remain the last item, because setModelData recognises it by position and not by its
    // text.
    combo->addItem(tr("more.."));
    combo->setCurrentText(current);
    combo->blockSignals(blocked);
}

// Runs a modal dialog and returns the chosen block's name. Cancelling, choosing nothing or
// choosing a group gives an empty string, which the caller takes as no change.
QString FBColumnDelegate::chooseSystemFb(const QString &current) const
{
    QDialog dialog;
    dialog.setWindowTitle(QObject::tr("Select Function Block"));
    auto *layout = new QVBoxLayout(&dialog);
    // A palette page of its own: the system function blocks alone, never filtered.
    auto *page = new FunForm(&dialog);
    page->iconPath = QStringLiteral(":/ambrel/images/ladder/block.svg");
    page->entries = instructionList(InstructionFamily::FunctionBlock);
    // The search text and entries are set before updatTree, which comes after both.
    if (!current.isEmpty())
        page->searchField()->setText(current);
    page->updatTree();
    layout->addWidget(page);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(page->funTree(), &QTreeWidget::itemDoubleClicked, &dialog, [&dialog](QTreeWidgetItem *item) {
        // Only an item without children is a block; double-clicking a group leaves the dialog
        // open.
        if (item && item->childCount() == 0)
            dialog.accept();
    });
    layout->addWidget(buttons);
    dialog.setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QTreeWidgetItem *item = page->funTree()->currentItem();
    // The item carries a bare pointer to its definition, so the children test must come before the
    // cast.
    const auto *definition = item && item->childCount() == 0
                                 ? static_cast<const InstructionDef *>(item->data(0, Qt::UserRole).value<void *>())
                                 : nullptr;
    return definition ? definition->name() : QString();
}

void FBColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    auto *varModel = qobject_cast<VarTreeModel *>(model);
    if (!combo || !varModel)
        return;
    QString text = combo->currentText();
    // With two own blocks and no system block listed, the combo holds three items and index 2
    // opens the dialog.
    if (combo->currentIndex() == combo->count() - 1) {
        const QString current = model->data(index, Qt::EditRole).toString();
        const auto *fbModel = qobject_cast<FBVarTreeModel *>(model);
        // The present name is handed over as search text only if it is a system block; for an own
        // block the dialog starts with no search text.
        text = chooseSystemFb(fbModel && fbModel->systemFbNames.contains(current) ? current : QString());
        if (text.isEmpty())
            return;
    }
    // Compares with the type column's text, so picking the type already set adds no undo step.
    if (text != cellDataByHeader(model, index, varModel->typeTitle, Qt::EditRole).toString())
        batchEditCells(varModel, index, text, false);
}

void FBColumnDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void FBColumnDelegate::commitAndCloseEditor()
{
    closeSender(this, sender());
}

// ---- Type column by section

TypeFBColumnDelegate::TypeFBColumnDelegate(QObject *parent)
    : VarBaseDelegate(parent), m_fb(new FBColumnDelegate(parent)),
      m_type(new TypeColumnDelegate({QStringLiteral("T_32Bit"), QStringLiteral("C_32Bit"), QStringLiteral("Kn")}, parent)),
      m_const(new ConstTypeColumnDelegate({QStringLiteral("T_32Bit"), QStringLiteral("C_32Bit"), QStringLiteral("Kn")},
                                          parent))
{
    // A view listens only to the delegate installed on it. Without this forwarding, commits and
    // closes from the three inner delegates would never reach the view.
    for (QStyledItemDelegate *sub : {static_cast<QStyledItemDelegate *>(m_fb), static_cast<QStyledItemDelegate *>(m_type),
                                     static_cast<QStyledItemDelegate *>(m_const)}) {
        connect(sub, &QAbstractItemDelegate::commitData, this, &QAbstractItemDelegate::commitData);
        connect(sub, &QAbstractItemDelegate::closeEditor, this, &QAbstractItemDelegate::closeEditor);
    }
}

// Chooses by the kind of the section above the row: 8 gives the function block list, 6 the
// constant types, and all other kinds the general picker. Rows without a section and foreign
// models also get the general picker.
QStyledItemDelegate *TypeFBColumnDelegate::delegateFor(const QModelIndex &index) const
{
    const auto *model = qobject_cast<const FBVarTreeModel *>(index.model());
    if (!model)
        return m_type;
    const QModelIndex section = sectionRowOf(model, index);
    if (!section.isValid())
        return m_type;
    const int kind = model->sectionKindAt(section.row());
    if (kind == 8)
        return m_fb;
    if (kind == 6)
        return m_const;
    return m_type;
}

QWidget *TypeFBColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    return delegateFor(index)->createEditor(parent, option, index);
}

void TypeFBColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (!suppressed(index))
        delegateFor(index)->setEditorData(editor, index);
}

void TypeFBColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The index leads to the same inner delegate that created the editor, as long as the row stays
    // in its section, so the editor has the class that delegate expects.
    delegateFor(index)->setModelData(editor, model, index);
}

void TypeFBColumnDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void TypeFBColumnDelegate::commitAndCloseEditor()
{
    closeSender(this, sender());
}
