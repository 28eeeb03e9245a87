#include "VarMoniterTreeView.h"

#include <variables/tables/FBVarDelegates.h>
#include "VarMoniterTreeModel.h"
#include <variables/tables/VarTreeCommands.h>
#include <variables/tables/VarTreeOps.h>

#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/PLC_Project.h>

#include <QComboBox>
#include <QMenu>
#include <QUndoStack>

namespace K = PLC_TypeKind;

QWidget *LabelColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &index) const
{
    if (delegateReplaying(index))
        return nullptr;
    auto *combo = new QComboBox(parent);
    combo->setEditable(false);
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LabelColumnDelegate::commitAndCloseEditor);
    return combo;
}

void LabelColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    const auto *model = qobject_cast<const VarTreeModel *>(index.model());
    if (!combo || !model || delegateRefreshing(index))
        return;
    QStringList names;
    if (model->plc)
        for (const QString &name : model->plc->globalVarNames())
            if (!name.isEmpty() && !names.contains(name))
                names << name;
    names.sort(Qt::CaseSensitive);
    const bool blocked = combo->blockSignals(true);
    combo->clear();
    combo->addItems(names);
    combo->setCurrentIndex(names.indexOf(index.model()->data(index, Qt::EditRole).toString()));
    combo->blockSignals(blocked);
}

void LabelColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    auto *varModel = qobject_cast<VarTreeModel *>(model);
    if (!combo || !varModel || !varModel->plc || !varModel->undoStack || varModel->undoRedoRunning)
        return;
    const QString chosen = combo->currentText();
    if (chosen.isEmpty() || chosen == model->data(index, Qt::EditRole).toString())
        return;
    const PLC_VAR_PTR var = varModel->plc->lookupVar(chosen, PLC_DataType(K::Wildcard));
    if (!var)
        return;
    QList<QUndoCommand *> commands;
    QList<QModelIndex> rows;
    for (const QModelIndex &cell : selectedEditableCells(varModel, index)) {
        if (varModel->QStandardItemModel::data(cell, Qt::EditRole).toString() == chosen)
            continue;
        const QPersistentModelIndex keep(cell);
        auto *command = new ModifyVarTreeModeCmd(varModel, cell);
        command->captureOldRow();
        varModel->setData(cellIndexByHeader(varModel, keep, varModel->addressTitle), var->address(), Qt::EditRole);
        varModel->setData(cellIndexByHeader(varModel, keep, varModel->nameTitle), var->name(), Qt::EditRole);
        varModel->setData(cellIndexByHeader(varModel, keep, varModel->typeTitle), QVariant::fromValue(var->dataType()),
                          Qt::EditRole);
        command->captureNewRow();
        commands << command;
        rows << keep.sibling(keep.row(), 0);
    }
    pushCommands(varModel, commands, VarTreeModel::tr("Batch edit"));
    if (!rows.isEmpty())
        markChangedRows(varModel, rows, true);
}

void LabelColumnDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void LabelColumnDelegate::commitAndCloseEditor()
{
    commitAndCloseSender(this, sender());
}

void MonitorAddressColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                                const QModelIndex &index) const
{
    writeAddress(editor, model, index, true);
}

void VarMoniterTreeView::installDelegates()
{
    VarTreeView::installDelegates();
    auto *m = qobject_cast<VarMoniterTreeModel *>(model());
    if (!m)
        return;
    const auto place = [this, m](const QString &title, QAbstractItemDelegate *delegate) {
        const int column = findHeaderColumn(m, title);
        if (column >= 0)
            setItemDelegateForColumn(column, delegate);
        else
            delete delegate;
    };
    // Timers and counters can be watched too.
    place(m->typeTitle, new TypeColumnDelegate({}, this));
    place(m->addressTitle, new MonitorAddressColumnDelegate(this));
    place(m->nameTitle, new LabelColumnDelegate(this));
    place(m->modifyEnableTitle, new ModifyEnableColumnDelegate(this));
}

QMenu *VarMoniterTreeView::createContextMenu()
{
    QMenu *menu = VarTreeView::createContextMenu();
    auto *m = qobject_cast<VarMoniterTreeModel *>(model());
    menu->addSeparator();
    QAction *number = menu->addAction(tr("Auto-number Addresses"), this, [m] {
        if (m)
            autoNumberSelectedRows(m);
    });
    number->setEnabled(!isLocked() && m && canAutoNumber(m));
    menu->addSeparator();
    const QModelIndex top = m ? topLevelIndexOf(currentIndex()) : QModelIndex();
    const PLC_DataType type = m ? varTypeAt(m, top) : PLC_DataType::invalid();
    const bool plottable = m && top.isValid()
                           && !cellDataByHeader(m, top, m->addressTitle, Qt::EditRole).toString().simplified().isEmpty()
                           && type.isValid() && type.kind() != K::Array && type.kind() != K::Struct
                           && type.kind() != K::Enum;
    const QString prefix = tr("Add Curve ");
    for (int i = 0; i < 4; ++i) {
        QAction *curve = menu->addAction(prefix + QString::number(i + 1));
        curve->setData(i);
        curve->setEnabled(plottable);
        connect(curve, &QAction::triggered, this, [this, i] { emit curveRequested(i); });
    }
    return menu;
}
