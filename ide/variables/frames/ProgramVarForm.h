/*
 * Declares two read-only table models, a view for each, and the frame that puts them on two tabs.
 * The frame creates all four and calls reload on both models from refreshTables; the models then
 * keep single rows current through onVariableChanged. The two free functions at the end hold the
 * rules that decide which rows belong in a table.
 */
#pragma once

#include <variables/tables/VarTreeModel.h>
#include <variables/tables/VarTreeView.h>

#include <app/Global.h>
#include <frames/Framebase.h>

class HorizontalTabWidget;
class PLC_Project;
class QMenu;

// The PLC's system variables (at SM and SD addresses), read-only.
class SystemVarTreeModel : public VarTreeModel
{
    Q_OBJECT
public:
    using VarTreeModel::VarTreeModel;
    // Doubles as the model's setup: it fixes the columns and subscribes to variable broadcasts, so
    // it must be called even when there is no undo stack.
    void setUndoStack(QUndoStack *stack) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void reload();
    void onVariableChanged(BroadcastMsg msg, const QVariant &value);
};

// The located variables the PLC's program uses, read-only.
class ShowAllVarsModel : public VarTreeModel
{
    Q_OBJECT
public:
    using VarTreeModel::VarTreeModel;
    void setUndoStack(QUndoStack *stack) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVector<QStandardItem *> makeExtraItems(const PLC_DataType &type, const QVector<QVariant> &values) override;
    void reload();
    void onVariableChanged(BroadcastMsg msg, const QVariant &value);
    // Resolves a row's text back to a live variable; the result can be null.
    PLC_VAR_PTR variableOfRow(int row) const;
};

class SystemVarView : public VarTreeView
{
    Q_OBJECT
public:
    using VarTreeView::VarTreeView;
    QMenu *createContextMenu() override;
};

class ShowAllVarsView : public VarTreeView
{
    Q_OBJECT
public:
    using VarTreeView::VarTreeView;
    QMenu *createContextMenu() override;
    void installDelegates() override;
};

// The PLC's "Program variable" frame: its system variables and the
// variables its program uses, rebuilt after every successful build.
class ProgramVarForm : public Framebase
{
    Q_OBJECT
public:
    // A null plc gives a form with empty tables.
    explicit ProgramVarForm(PLC_Project *plc, QWidget *parent = nullptr);

    SystemVarTreeModel *systemModel() const { return m_systemModel; }
    ShowAllVarsModel *usingModel() const { return m_usingModel; }
    SystemVarView *systemView() const { return m_systemView; }
    ShowAllVarsView *usingView() const { return m_usingView; }
    HorizontalTabWidget *tabWidget() const { return m_tabs; }

public slots:
    void refreshTables();

private:
    // Not owned and possibly null. The views belong to their tab pages and the models to this form
    // through Qt's parent links.
    PLC_Project *m_plc;
    HorizontalTabWidget *m_tabs = nullptr;
    SystemVarView *m_systemView = nullptr;
    ShowAllVarsView *m_usingView = nullptr;
    SystemVarTreeModel *m_systemModel = nullptr;
    ShowAllVarsModel *m_usingModel = nullptr;
};

bool isSystemVariable(const PLC_VAR_PTR &var);
bool hasAddressTypeMismatch(const VarTreeModel *model, const PLC_VAR_PTR &var);
