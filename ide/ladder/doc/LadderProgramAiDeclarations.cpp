// The assistant's declarations of a ladder program: the VAR blocks of
// "variables_st" parsed and declared where the program's variables are kept,
// and taken back with a refused write.
#include "LadderProgram.h"

#include <ladder/doc/LadderProjectLookup.h>
#include <st/VarDeclarationParser.h>

#include <algorithm>

// Parses the text first, then picks the keeper by program type: 1 and 5 declare into the host's
// user variables, 3 and 4 into its block variables, and other types are refused. A null host
// leaves no keeper and is refused as well. `error` may be null.
bool LadderProgram::declareAssistantVariables(const QString &text, LadderWriteHost *host, QString *error)
{
    QString ignored;
    QString &err = error ? *error : ignored;
    err.clear();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        err = QStringLiteral("variables_st is empty");
        return false;
    }
    if (!m_project) {
        err = QStringLiteral("project manager not available");
        return false;
    }
    std::vector<PLC_VAR_PTR> vars;
    std::vector<ExtraVarEntry> instances;
    QString parseError;
    if (!parseVarDeclarationText(m_project, trimmed, blockPath(), vars, instances, &parseError, m_programType)) {
        err = parseError.isEmpty() ? QStringLiteral("variables_st parse failed") : parseError;
        return false;
    }
    // Replaced before the type and keeper checks, so a refusal after this line leaves the new list
    // in place. The caller has to hold a keepDeclarations() result from before the call and
    // restore it on failure.
    m_pendingInstances = QList<ExtraVarEntry>(instances.begin(), instances.end());
    LadderVariableTarget *target = nullptr;
    if (m_programType == 1 || m_programType == 5) {
        if (m_programType == 5 && !instances.empty()) {
            err = QStringLiteral("IRQC variables_st must not declare FB/FC instances; use scalar vars in User variable "
                                 "table only");
            return false;
        }
        target = host ? host->userVariables() : nullptr;
    } else if (m_programType == 3 || m_programType == 4) {
        target = host ? host->blockVariables() : nullptr;
    } else {
        err = QStringLiteral("variables_st is not supported for this program type; declare variables in User "
                             "variable (MAIN/IRQC) or module vars (FB/FC)");
        return false;
    }
    if (!target) {
        err = noVariablesKeeperText();
        return false;
    }
    return target->declare(vars, &err);
}

QString LadderProgram::noVariablesKeeperText()
{
    return QStringLiteral("no editor of the program keeps its variables");
}

// A keeper the host lacks gives an empty list, which looks the same as a keeper holding no
// variables. Pass restoreDeclarations() the same host, or an empty list may be restored over
// variables that were never recorded.
LadderProgram::KeptDeclarations LadderProgram::keepDeclarations(LadderWriteHost *host) const
{
    LadderVariableTarget *user = host ? host->userVariables() : nullptr;
    LadderVariableTarget *own = host ? host->blockVariables() : nullptr;
    return {user ? user->variables() : std::vector<PLC_VAR_PTR>(), own ? own->variables() : std::vector<PLC_VAR_PTR>(),
            m_pendingInstances};
}

void LadderProgram::restoreDeclarations(LadderWriteHost *host, const KeptDeclarations &kept)
{
    if (LadderVariableTarget *user = host ? host->userVariables() : nullptr)
        user->restore(kept.userVariables);
    if (LadderVariableTarget *own = host ? host->blockVariables() : nullptr)
        own->restore(kept.blockVariables);
    m_pendingInstances = kept.pendingInstances;
}

// Drops the pending instances that are now held, either declared or used by a call box, and keeps
// the rest for later. With "T1" and "Cnt" pending and a call box instance "t1", only "Cnt" stays,
// as names compare without case.
void LadderProgram::settlePendingInstances()
{
    if (m_pendingInstances.isEmpty())
        return;
    QList<ExtraVarEntry> held = m_declaredInstances ? m_declaredInstances() : QList<ExtraVarEntry>();
    held += callBoxInstanceEntries();
    QList<ExtraVarEntry> still;
    for (const ExtraVarEntry &pending : m_pendingInstances) {
        const bool placed = std::any_of(held.begin(), held.end(), [&pending](const ExtraVarEntry &entry) {
            return entry.name.compare(pending.name, Qt::CaseInsensitive) == 0;
        });
        if (!placed)
            still << pending;
    }
    m_pendingInstances = still;
}
