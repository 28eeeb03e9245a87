#pragma once

#include <ladder/doc/LadderWrite.h>

class PLC_Project;

// A PLC's user variables as its User variable frame keeps them: the frame's
// rows and the PLC's variables they stand for, where the declarations of a
// main program or interrupt land.
class UserVariableFrame : public LadderVariableTarget
{
public:
    explicit UserVariableFrame(PLC_Project *plc);

    std::vector<PLC_VAR_PTR> variables() const override;
    bool declare(const std::vector<PLC_VAR_PTR> &parsed, QString *error) override;
    void restore(const std::vector<PLC_VAR_PTR> &kept) override;

private:
    PLC_Project *m_plc;
};
