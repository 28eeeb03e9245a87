#pragma once

#include <plcmodel/PLC_Var.h>
#include <plcmodel/VarDeclarationText.h>

#include <QList>
#include <QString>

#include <functional>
#include <vector>

class ldeditsForm;
class MonitorVarTable;
class QUndoStack;
class QWidget;

// What the ladder editor asks of the variable panel of a function block or
// function. The panel lives above the ladder library and is made through the
// factory the IDE installs at start-up.
class LadderVarPanel
{
public:
    virtual ~LadderVarPanel() = default;
    virtual QWidget *panelWidget() = 0;
    // The block's variables, a function's return variable included.
    virtual std::vector<PLC_VAR_PTR> panelVars() const = 0;
    virtual QList<ExtraVarEntry> panelExtraEntries() const = 0;
    virtual void setPanelVars(const std::vector<PLC_VAR_PTR> &vars, const QList<ExtraVarEntry> &entries) = 0;
    virtual QString panelDeclarationText() const = 0;
    virtual bool loadPanelFiles(const QString &folder, const QString &baseName) = 0;
    virtual bool savePanelFiles(const QString &folder, const QString &baseName) = 0;
    virtual void panelCopy() = 0;
    virtual void panelCut() = 0;
    virtual void panelPaste() = 0;
    virtual void panelDelete() = 0;
    virtual void setPanelReadOnly(bool on) = 0;
    virtual void setPanelMonitor(bool on) = 0;
    virtual void setPanelMonitorValues(const std::vector<PLC_VAR_PTR> &values) = 0;
    virtual int panelReturnType() const = 0;
    virtual void setPanelReturnType(int kind) = 0;
    virtual int panelPage() const = 0;
    virtual void setPanelPage(int page) = 0;
    // The modify table of an instance monitor's block copy, and the request of its
    // context menu to write the selected rows.
    virtual MonitorVarTable *panelMonitorTable() = 0;
    virtual void onPanelModifySelection(const std::function<void()> &request) = 0;
    // The stack the panel's edits go on: the program block's, shared with the networks.
    virtual void setPanelUndoStack(QUndoStack *stack) = 0;
};

// The panel is made through the "ladder.makeVarPanel" command (frames/commands/LadderPanelCommands.h).
