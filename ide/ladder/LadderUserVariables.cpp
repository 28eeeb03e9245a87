/*
 * Connects a ladder write's declarations to the PLC's global variables through the User variable
 * frame. The caller takes a copy with variables() before declare adds to them, and hands that copy
 * to restore to undo the write. Without a PLC the list is empty, declare fails with a message and
 * restore does nothing.
 */
#include "LadderUserVariables.h"

#include <frames/AiFrameAccess.h>
#include <project/PLC_Project.h>
#include <project/UserVariableFrameLookup.h>

#include <algorithm>

UserVariableFrame::UserVariableFrame(PLC_Project *plc)
    : m_plc(plc)
{
}

std::vector<PLC_VAR_PTR> UserVariableFrame::variables() const
{
    return m_plc ? m_plc->globalVars : std::vector<PLC_VAR_PTR>();
}

bool UserVariableFrame::declare(const std::vector<PLC_VAR_PTR> &parsed, QString *error)
{
    if (!m_plc) {
        *error = QStringLiteral("PLC project not available; cannot apply variables_st to User variable");
        return false;
    }
    UserVarTabAccess *tables = userVariableFrame<UserVarTabAccess>(m_plc);
    if (!tables) {
        *error = QStringLiteral("User variable form not available");
        return false;
    }
    return tables->appendParsedUserVarsForMainProgram(parsed, error);
}

void UserVariableFrame::restore(const std::vector<PLC_VAR_PTR> &kept)
{
    if (!m_plc)
        return;
    // The rows a declare added go too, or the next save would bring their variables back.
    if (UserVarTabAccess *tables = userVariableFrame<UserVarTabAccess>(m_plc)) {
        // The added names are read from globalVars, so this has to happen before the assignment
        // below replaces the list.
        QStringList added;
        for (const PLC_VAR_PTR &var : m_plc->globalVars) {
            const bool earlier =
                std::any_of(kept.begin(), kept.end(), [&var](const PLC_VAR_PTR &old) { return old == var; });
            if (var && !earlier)
                added << var->name();
        }
        tables->removeUserVarsByName(added);
    }
    m_plc->globalVars = kept;
}
