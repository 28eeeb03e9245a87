/*
 * Gives an edit of a saved project's ladder program the variables it may read, add to and take
 * back, and then writes the result. New user variables are entered in three places that have to
 * agree: the PLC's global variables, a row in the tab for declared variables, and the list of
 * declared rows. A block's own variables are replaced as a whole instead. A caller keeps what
 * variables() gave before declare and passes it to restore to undo the change.
 */
#include "SavedLadderWrite.h"

#include "SavedProject.h"
#include "SavedUserVarFrame.h"

#include <ladder/LadderBoundOperands.h>
#include <ladder/LadderProgram.h>
#include <plcmodel/PLC.h>
#include <variables/doc/UserVarAddressAllocation.h>
#include <variables/doc/UserVarTable.h>

#include <algorithm>

namespace {

// What holds registers of the saved PLC besides its variables: every tab's rows and its ladder blocks' operands.
// The fieldbus plug-ins' bindings are the IDE's map service's and not read here.
UserVarAddressUsers savedAddressUsers(SavedPlc &saved)
{
    // Ladder operands are collected besides the rows because a program can use an address that no
    // row declares; a new variable placed there would share its register.
    UserVarAddressUsers users;
    for (const UserVarTab &tab : saved.userVariables) {
        for (const UserVarRow &row : tab.rows)
            users.rows.push_back({row.address, row.name.trimmed(), row.type});
    }
    for (const SavedBlock &block : saved.blocks) {
        if (!block.ladder)
            continue;
        forEachBoundOperand(*block.ladder, saved.plc.get(), [&users](const PLC_VAR_PTR &var) {
            users.ladderOperands.push_back({var->address().trimmed(), var->name().trimmed(), var->dataType()});
        });
    }
    return users;
}

UserVarTab &declaredTab(std::vector<UserVarTab> &tabs)
{
    // The title is compared without outer spaces and letter case, so a renamed spelling does not
    // lead to a second tab. The returned reference holds only until the list of tabs grows again.
    const QString title = declaredUserVarTabTitle();
    const auto found = std::find_if(tabs.begin(), tabs.end(), [&title](const UserVarTab &tab) {
        return tab.title.trimmed().compare(title, Qt::CaseInsensitive) == 0;
    });
    if (found != tabs.end())
        return *found;
    tabs.push_back({title, {}});
    return tabs.back();
}

} // namespace

SavedUserVariables::SavedUserVariables(SavedPlc &plc)
    : m_plc(plc)
{
}

std::vector<PLC_VAR_PTR> SavedUserVariables::variables() const
{
    return m_plc.plc->globalVars;
}

bool SavedUserVariables::declare(const std::vector<PLC_VAR_PTR> &parsed, QString *error)
{
    std::vector<PLC_VAR_PTR> added;
    // Both steps that can refuse come before the first row is added, so a refusal leaves no
    // half-entered rows.
    if (!newUserVariables(*m_plc.plc, m_plc.userVariables, parsed, &added, error))
        return false;
    // When all the variables are known already, this returns before a tab would be created for
    // nothing.
    if (added.empty())
        return true;
    if (!allocateUserVarAddresses(*m_plc.plc, savedAddressUsers(m_plc), added, error))
        return false;
    UserVarTab &tab = declaredTab(m_plc.userVariables);
    for (const PLC_VAR_PTR &var : added) {
        UserVarSavedRow row = declaredUserVarRow(*var);
        // The tab's row is made from the saved row first, because that one is moved away at the
        // end of the loop.
        tab.rows.push_back(userVarRowOf(row));
        (void)registerUserVariable(*m_plc.plc, tab.rows.back());
        m_plc.declaredUserVarRows.push_back(std::move(row));
    }
    return true;
}

void SavedUserVariables::restore(const std::vector<PLC_VAR_PTR> &kept)
{
    // The rows a declare added go with their variables.
    QStringList added;
    // Variables are told apart by pointer, not by name: kept must hold the same objects that
    // variables() returned, or copies would count as added and lose their rows. This has to run
    // before globalVars is overwritten below.
    for (const PLC_VAR_PTR &var : m_plc.plc->globalVars) {
        if (var && std::find(kept.begin(), kept.end(), var) == kept.end())
            added << var->name().trimmed();
    }
    const auto isAdded = [&added](const QString &name) { return added.contains(name.trimmed(), Qt::CaseInsensitive); };
    for (UserVarTab &tab : m_plc.userVariables) {
        tab.rows.erase(std::remove_if(tab.rows.begin(), tab.rows.end(),
                                      [&isAdded](const UserVarRow &row) { return isAdded(row.name); }),
                       tab.rows.end());
    }
    std::vector<UserVarSavedRow> &declared = m_plc.declaredUserVarRows;
    declared.erase(std::remove_if(declared.begin(), declared.end(),
                                  [&isAdded](const UserVarSavedRow &row) { return isAdded(row.cells.name); }),
                   declared.end());
    m_plc.plc->globalVars = kept;
}

SavedBlockVariables::SavedBlockVariables(SavedBlock &block)
    : m_block(block)
{
}

std::vector<PLC_VAR_PTR> SavedBlockVariables::variables() const
{
    return m_block.ownVariables();
}

bool SavedBlockVariables::declare(const std::vector<PLC_VAR_PTR> &parsed, QString *)
{
    // Remembers one state only, so restore undoes the flag of the latest declare.
    m_changedBefore = m_block.ownVariablesChanged;
    m_block.setOwnVariables(parsed);
    return true;
}

void SavedBlockVariables::restore(const std::vector<PLC_VAR_PTR> &kept)
{
    m_block.setOwnVariables(kept);
    // Set after setOwnVariables, so that the flag ends as it was before the declare whatever that
    // call does to it.
    m_block.ownVariablesChanged = m_changedBefore;
}

SavedLadderWriteHost::SavedLadderWriteHost(SavedPlc &plc, LadderProgram &program)
    : m_program(program)
    , m_userVariables(plc)
{
    const auto keepsOwnVariables = [&program](const SavedBlock &block) {
        // The block is recognised by holding this very program object, not by its name or path.
        return block.ladder.get() == &program && (block.programType == 3 || block.programType == 4);
    };
    const auto own = std::find_if(plc.blocks.begin(), plc.blocks.end(), keepsOwnVariables);
    const auto global = std::find_if(plc.globalBlocks.begin(), plc.globalBlocks.end(),
                                     [&keepsOwnVariables](const SavedBlock *block) { return keepsOwnVariables(*block); });
    // The PLC's own blocks come before the global ones. When neither list has a match,
    // m_blockVariables stays empty.
    if (own != plc.blocks.end())
        m_blockVariables.emplace(*own);
    else if (global != plc.globalBlocks.end())
        m_blockVariables.emplace(**global);
}

LadderNetwork *SavedLadderWriteHost::newNetwork()
{
    return m_program.createNetwork();
}

bool saveLadderWrite(const QString &projectFolder, SavedPlc &plc, SavedBlock &block, QString *error)
{
    // The variables are written first, and the block only if that succeeded, so a saved block does
    // not refer to variables that failed to be saved. If the block's save fails, the variables
    // stay written.
    return saveDeclaredUserVariables(projectFolder, plc, error) && block.save(projectFolder, error);
}
