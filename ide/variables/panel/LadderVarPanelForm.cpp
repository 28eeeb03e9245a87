#include "LadderVarPanelForm.h"

#include <variables/tables/FBVarTreeView.h>

#include <frames/commands/LadderPanelCommands.h>
#include <ladder/ldeditsForm.h>
#include <st/forms/StFormHost.h>

#include <QObject>

#include <algorithm>

// What the panel's table and declaration text ask of the block they belong to,
// answered by the ladder editor. A child of the panel, so it outlives the
// panel's pages.
class LadderPanelHost : public QObject, public StFormHost
{
public:
    explicit LadderPanelHost(ldeditsForm *editor) : m_editor(editor) {}

    void setPanel(FBVarEditForm *panel) { m_panel = panel; }

    bool hostIsTextBased() const override { return false; }
    QString pouName() const override { return blockPath().section(QLatin1Char('/'), -1); }
    QString blockPath() const override { return m_editor->hostFullPath(); }
    ProjectMag *hostProjectMag() const override { return m_editor->projectMag(); }
    int hostProgramType() const override { return m_editor->programKind(); }
    QString declarationText() const override { return m_panel ? m_panel->declarationText() : QString(); }
    std::vector<PLC_VAR_PTR> hostPanelVariables() const override
    {
        return m_panel ? m_panel->currentVars() : std::vector<PLC_VAR_PTR>();
    }
    std::vector<PLC_VAR_PTR> frameVariables() const override { return m_editor->blockVariables(); }
    FBVarEditForm *varEditForm() const override { return m_panel; }
    StEditForm *bodyForm() const override { return nullptr; }
    std::list<std::shared_ptr<userFunInfo>> callInfos() const override { return {}; }
    int returnType() const override { return m_panel ? m_panel->returnType : 0xffff; }
    void setReturnType(int kind) override
    {
        if (m_panel)
            m_panel->returnType = kind;
    }
    // The ladder program takes no ST text from its panel.
    void setHostProgramLines(const QStringList &) override {}

private:
    ldeditsForm *m_editor;
    FBVarEditForm *m_panel = nullptr;
};

LadderVarPanelForm::LadderVarPanelForm(LadderPanelHost *host, ldeditsForm *editor, const QList<int> &kinds,
                                       QUndoStack *undoStack)
    : FBVarEditForm(host, editor->projectMag(), editor->plcProject(), kinds, undoStack, nullptr)
{
    host->setPanel(this);
    host->setParent(this);
}

void LadderVarPanelForm::setPanelVars(const std::vector<PLC_VAR_PTR> &vars, const QList<ExtraVarEntry> &entries)
{
    // A function's return variable comes from its return type, not from the table.
    std::vector<PLC_VAR_PTR> own;
    std::copy_if(vars.begin(), vars.end(), std::back_inserter(own),
                 [](const PLC_VAR_PTR &var) { return var && var->kind() != 7; });
    setVars(own, entries);
}

void LadderVarPanelForm::onPanelModifySelection(const std::function<void()> &request)
{
    // One connection however often the copy is prepared.
    if (m_modifySelection)
        disconnect(m_modifySelection);
    if (tableView() && request)
        m_modifySelection = connect(tableView(), &FBVarTreeView::sigToggleModifySelect, this, request);
}

void installLadderVarPanel()
{
    IdeCommands::makeLadderVarPanel.registerHandler([](ldeditsForm *editor, const QList<int> &kinds, QUndoStack *undoStack) -> LadderVarPanel * {
        return new LadderVarPanelForm(new LadderPanelHost(editor), editor, kinds, undoStack);
    });
}
