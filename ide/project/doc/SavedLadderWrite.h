#pragma once

#include <ladder/doc/LadderWrite.h>

class LadderProgram;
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

// What an assistant's write to a saved ladder block asks with no window: its new networks are the program's
// own, its main program's declarations go to the PLC's user variables. A function block's own variables have
// no keeper: the block's save writes its program file only, so they would be lost.
class SavedLadderWriteHost : public LadderWriteHost
{
public:
    SavedLadderWriteHost(SavedPlc &plc, LadderProgram &program);

    LadderNetwork *newNetwork() override;
    LadderVariableTarget *userVariables() override { return &m_userVariables; }
    LadderVariableTarget *blockVariables() override { return nullptr; }

private:
    LadderProgram &m_program;
    SavedUserVariables m_userVariables;
};
