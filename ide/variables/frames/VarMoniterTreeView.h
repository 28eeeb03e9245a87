#pragma once

#include <variables/tables/VarColumnDelegates.h>
#include <variables/tables/VarTreeView.h>

// The Name column of a monitor table: the names of the PLC's variables; a
// choice puts that variable's address, name and type into the row.
class LabelColumnDelegate : public VarBaseDelegate
{
    Q_OBJECT
public:
    using VarBaseDelegate::VarBaseDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

public slots:
    void commitAndCloseEditor();
};

// The Address column of a monitor table: operands of the PLC only, bit
// operands make the row BOOL.
class MonitorAddressColumnDelegate : public AddressColumnDelegate
{
    Q_OBJECT
public:
    using AddressColumnDelegate::AddressColumnDelegate;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

class VarMoniterTreeView : public VarTreeView
{
    Q_OBJECT
public:
    using VarTreeView::VarTreeView;
    void installDelegates() override;
    QMenu *createContextMenu() override;

signals:
    // "Add Curve n" of the context menu, with n - 1: the trend that gets the current row.
    void curveRequested(int curve);
};
