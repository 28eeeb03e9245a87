/*
 * Adapts the general variable panel to the interface a ladder editor works with. Nearly all calls
 * pass straight to the inherited panel; only setting variables and the modify-selection request
 * add logic of their own. The panel, its widget and its monitor table are one object, so they
 * share one lifetime.
 */
#pragma once

#include "FBVarEditForm.h"

#include <ladder/LadderVarPanel.h>

// Defined in LadderVarPanelForm.cpp only, so panels are built there, by the handler that
// installLadderVarPanel registers.
class LadderPanelHost;

// The variable panel of a ladder function block or function: the interface
// table and declaration text the ST editor's panel offers, for the ladder editor.
class LadderVarPanelForm : public FBVarEditForm, public LadderVarPanel
{
    Q_OBJECT
public:
    // The panel becomes the host's QObject parent and deletes it, so pass a heap object that
    // serves no other panel. The panel itself starts without a parent.
    LadderVarPanelForm(LadderPanelHost *host, ldeditsForm *editor, const QList<int> &kinds, QUndoStack *undoStack);

    QWidget *panelWidget() override { return this; }
    std::vector<PLC_VAR_PTR> panelVars() const override { return currentVars(); }
    QList<ExtraVarEntry> panelExtraEntries() const override { return extraVarEntries(); }
    void setPanelVars(const std::vector<PLC_VAR_PTR> &vars, const QList<ExtraVarEntry> &entries) override;
    QString panelDeclarationText() const override { return declarationText(); }
    bool loadPanelFiles(const QString &folder, const QString &baseName) override { return open(folder, baseName); }
    bool savePanelFiles(const QString &folder, const QString &baseName) override { return save(folder, baseName); }
    void panelCopy() override { copy(); }
    void panelCut() override { cut(); }
    void panelPaste() override { paste(); }
    void panelDelete() override { deleteItem(); }
    void setPanelReadOnly(bool on) override { setReadOnly(on); }
    void setPanelMonitor(bool on) override { setMonitor(on); }
    void setPanelMonitorValues(const std::vector<PLC_VAR_PTR> &values) override { setMonitorValues(values); }
    // The host's returnType() and setReturnType() use the same field, so both sides see one value.
    int panelReturnType() const override { return returnType; }
    void setPanelReturnType(int kind) override { returnType = kind; }
    int panelPage() const override { return editMode(); }
    void setPanelPage(int page) override { setEditMode(page); }
    MonitorVarTable *panelMonitorTable() override { return this; }
    void onPanelModifySelection(const std::function<void()> &request) override;
    void setPanelUndoStack(QUndoStack *stack) override { useUndoStack(stack); }

private:
    // Tested before disconnecting, so the first request has nothing to drop.
    QMetaObject::Connection m_modifySelection;
};

// Gives every ladder editor of a function block or function this panel.
void installLadderVarPanel();
