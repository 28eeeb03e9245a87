#pragma once

#include "VarBaseDelegate.h"

#include <plcmodel/PLC_DataType.h>

#include <QStringList>

// Column editors of the POU interface table. Every editor commits as soon as
// the user finishes; none is created while an undo command replays.

// The name column: identifiers, stored in upper case, applied to every
// selected name cell as one undo step.
class FBAddressColumnDelegate : public VarBaseDelegate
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

// The static address of a Static variable, taken only inside the PLC's ranges.
class StaticAddressColumnDelegate : public FBAddressColumnDelegate
{
    Q_OBJECT
public:
    using FBAddressColumnDelegate::FBAddressColumnDelegate;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

// The type picker offering the known types without the excluded names.
class TypeColumnDelegate : public VarBaseDelegate
{
    Q_OBJECT
public:
    TypeColumnDelegate(const QStringList &excluded, QObject *parent = nullptr);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    virtual QList<PLC_DataType> offeredTypes() const;

public slots:
    void commitAndCloseEditor();

protected:
    QStringList m_excluded;
};

// Constants: seventeen elementary types, never an array.
class ConstTypeColumnDelegate : public TypeColumnDelegate
{
    Q_OBJECT
public:
    using TypeColumnDelegate::TypeColumnDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QList<PLC_DataType> offeredTypes() const override;
};

// Function block instances: the project's function blocks (not the POU
// itself) and "more.." for the system function blocks.
class FBColumnDelegate : public VarBaseDelegate
{
    Q_OBJECT
public:
    using VarBaseDelegate::VarBaseDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    // The chooser of a system function block; empty when cancelled.
    virtual QString chooseSystemFb(const QString &current) const;

public slots:
    void commitAndCloseEditor();
};

// The Type column: one of the three editors above by the section of the row.
class TypeFBColumnDelegate : public VarBaseDelegate
{
    Q_OBJECT
public:
    explicit TypeFBColumnDelegate(QObject *parent = nullptr);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    QStyledItemDelegate *delegateFor(const QModelIndex &index) const;

public slots:
    void commitAndCloseEditor();

private:
    FBColumnDelegate *m_fb;
    TypeColumnDelegate *m_type;
    ConstTypeColumnDelegate *m_const;
};
