#pragma once

#include <variables/tables/VarTreeView.h>

#include <plcmodel/PLC_Var.h>

class PLC_Project;
class UserVarTreeModel;

// The table of one tab of the User variables frame: the tab's lock, the
// user column editors and the hand-over of located rows to the monitor.
class UserVarTreeView : public VarTreeView
{
    Q_OBJECT
public:
    explicit UserVarTreeView(QWidget *parent = nullptr);

    void installDelegates() override;
    bool isLocked() const override { return m_locked; }
    QMenu *createContextMenu() override;

    void setLocked(bool locked);
    // A copy of the row's variable, only for rows with name, address and a valid type.
    static PLC_VAR_PTR rowVariable(const UserVarTreeModel *model, const QModelIndex &index);
    QList<PLC_VAR_PTR> selectedVariables(const QList<QModelIndex> &rows) const;
    QList<PLC_VAR_PTR> allVariables() const;
    void addSelectionToMonitor();
    QString tabPath() const;

private:
    UserVarTreeModel *userModel() const;

    bool m_locked = false;
};

// The monitor frame of the PLC takes these variables into its current tab;
// the number of rows added, 0 without a monitor frame.
int addVariablesToMonitor(PLC_Project *plc, const QList<PLC_VAR_PTR> &variables);
