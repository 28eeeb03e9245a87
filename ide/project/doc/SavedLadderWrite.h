#pragma once

#include <ladder/LadderWrite.h>

#include <optional>

class LadderProgram;
struct SavedBlock;
struct SavedPlc;

// A saved PLC's user variables, as its tabs and its PLC model keep them: where the declarations of an
// assistant's write to its main program or an interrupt land with no window. A new variable becomes a row of
// the declarations' tab, with a free register block as the User variable frame gives it, and the PLC's variable.
class SavedUserVariables : public LadderVariableTarget
{
public:
    explicit SavedUserVariables(SavedPlc &plc);

    std::vector<PLC_VAR_PTR> variables() const override;
    bool declare(const std::vector<PLC_VAR_PTR> &parsed, QString *error) override;
    void restore(const std::vector<PLC_VAR_PTR> &kept) override;

private:
    SavedPlc &m_plc;
};

// A saved ladder function block's or function's own variables, as its panel holds them: where the declarations
// of an assistant's write to it land with no window. They replace the block's variables, as in its panel, and
// its save writes them.
class SavedBlockVariables : public LadderVariableTarget
{
public:
    explicit SavedBlockVariables(SavedBlock &block);

    std::vector<PLC_VAR_PTR> variables() const override;
    bool declare(const std::vector<PLC_VAR_PTR> &parsed, QString *error) override;
    void restore(const std::vector<PLC_VAR_PTR> &kept) override;

private:
    SavedBlock &m_block;
    bool m_changedBefore = false;
};

// What an assistant's write to a saved ladder block asks with no window: its new networks are the program's
// own, a main program's declarations go to the PLC's user variables, a function block's or function's (the
// PLC's or a global one) to its own variables.
class SavedLadderWriteHost : public LadderWriteHost
{
public:
    SavedLadderWriteHost(SavedPlc &plc, LadderProgram &program);

    LadderNetwork *newNetwork() override;
    LadderVariableTarget *userVariables() override { return &m_userVariables; }
    LadderVariableTarget *blockVariables() override { return m_blockVariables ? &*m_blockVariables : nullptr; }

private:
    LadderProgram &m_program;
    SavedUserVariables m_userVariables;
    std::optional<SavedBlockVariables> m_blockVariables;
};

// A saved ladder block written to its files after an assistant's write: the user variables its declarations added
// into the project file first, then the block (its own variables, then its program file), so that a save cut
// short between the two leaves a program that declares nothing the project file lacks. False, with the reason,
// at the first that fails.
bool saveLadderWrite(const QString &projectFolder, SavedPlc &plc, SavedBlock &block, QString *error);
