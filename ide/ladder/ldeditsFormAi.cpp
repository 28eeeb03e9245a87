// The ladder editor's side of the AI assistant's reads: the program's reads,
// networks made on demand and the instances its variable panel declares.
#include "ldeditsForm.h"
#include "ldeditsFormAi.h"

#include "LDEditbaseForm.h"
#include "LadderVarPanel.h"

#include <project/PLC_Project.h>

// Hands content and network reads, with their start and end, straight to the program object and
// returns what it gives. Lookups by label and the panel's entries come from the editor itself: an
// unknown label yields null and a missing panel an empty list. ensureNetworkExists stands outside
// the class, so it tests the editor pointer itself before reaching for its program.
bool ensureNetworkExists(ldeditsForm *editor, const QString &name, QString *error)
{
    if (!editor) {
        if (error)
            *error = QStringLiteral("ld_editor_not_ready");
        return false;
    }
    return editor->program()->ensureNetwork(name, error);
}

LDEditbaseForm *ldeditsForm::findNetworkByLabel(const QString &label) const
{
    for (LDEditbaseForm *network : m_networks)
        if (network->networkLabel() == label)
            return network;
    return nullptr;
}

QList<ExtraVarEntry> ldeditsForm::panelInstanceEntries() const
{
    return m_panel ? m_panel->panelExtraEntries() : QList<ExtraVarEntry>();
}

ProgramCompileDiagnostics ldeditsForm::aiCompileDiagnostics(PLC_Project *plc)
{
    const ProgramEditorDiagnostics compiled = compileDiagnostics(plc);
    ProgramCompileDiagnostics result;
    // Marked as supported whatever the compile found; errors and warnings are reported in their
    // own fields.
    result.supported = true;
    result.errors = compiled.errors;
    result.warnings = compiled.warnings;
    result.ladder = compiled.messages;
    return result;
}

ProgramEditorReadResult ldeditsForm::aiReadContent(PLC *plc, int start, int end)
{
    return m_program->aiReadContent(plc, start, end);
}

QString ldeditsForm::aiReadNetworks(PLC *plc, int start, int end)
{
    return m_program->aiReadNetworks(plc, start, end);
}
