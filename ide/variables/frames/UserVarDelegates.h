#pragma once

#include <variables/tables/FBVarDelegates.h>
#include <variables/tables/VarColumnDelegates.h>

// The column editors only the user variable tables have.

// "Var Name": upper-cased identifiers that no other row of any tab carries.
class AddressColumnDelegateWithUserVar : public AddressColumnDelegate
{
    Q_OBJECT
public:
    using AddressColumnDelegate::AddressColumnDelegate;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

// "Address": empty (an unlocated variable) or an operand of the PLC; a bit
// operand makes the row BOOL.
class USER_AddressColumnDelegate : public AddressColumnDelegate
{
    Q_OBJECT
public:
    using AddressColumnDelegate::AddressColumnDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

class TypeColumnDelegateWithUserVar : public TypeColumnDelegate
{
    Q_OBJECT
public:
    explicit TypeColumnDelegateWithUserVar(QObject *parent = nullptr);
};

class ExternAccessColumnDelegate : public NvmColumnDelegate
{
    Q_OBJECT
public:
    using NvmColumnDelegate::NvmColumnDelegate;
};
