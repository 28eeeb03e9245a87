#pragma once

#include "VarBaseDelegate.h"

class QStyledItemDelegate;

// Shared states the column editors read from their model.
bool delegateReplaying(const QModelIndex &index);  // an undo command is writing
bool delegateRefreshing(const QModelIndex &index); // the model announces new content
void commitAndCloseSender(QStyledItemDelegate *delegate, QObject *sender);

// The column editors of the variable tables. Each hands the new value to the
// model's batch services, so one edit applies to every selected cell of its
// column as one undo step, and an unchanged value writes nothing.

// Device addresses: identifiers, upper-cased, only inside the PLC's ranges.
class AddressColumnDelegate : public VarBaseDelegate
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

protected:
    // The address write; fitType gives a row the operand's own type when its
    // type does not fit the operand.
    void writeAddress(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index, bool fitType) const;
};

// Display formats the row's type allows.
class FormatColumnDelegate : public VarBaseDelegate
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

// Free texts (names, comments), stored with their white space simplified.
class LabelEditColumnDelegate : public VarBaseDelegate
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

class NoteColumnDelegate : public LabelEditColumnDelegate
{
    Q_OBJECT
public:
    using LabelEditColumnDelegate::LabelEditColumnDelegate;
};

// Yes/No columns: a combo box that writes the choice at once.
class NvmColumnDelegate : public VarBaseDelegate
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

protected:
    // The combo box of the two choices, current one from the cell.
    static void fillYesNo(QWidget *editor, const QModelIndex &index);
};

// "Modify Enable": a choice on a structured row goes to all its members.
class ModifyEnableColumnDelegate : public NvmColumnDelegate
{
    Q_OBJECT
public:
    using NvmColumnDelegate::NvmColumnDelegate;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

// Values typed for the row's type: initial values and values to write.
class ValueColumnDelegate : public VarBaseDelegate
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

private:
    mutable bool m_endedWithError = false;
};
