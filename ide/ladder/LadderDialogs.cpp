#include "LadderDialogs.h"

namespace {

struct Runners
{
    LadderDialogs::InstructionRunner instruction;
    LadderDialogs::OperandRunner operand;
    LadderDialogs::CountRunner count;
    LadderDialogs::CallRunner call;
};

Runners &runners()
{
    static Runners r;
    return r;
}

} // namespace

namespace LadderDialogs {

void setInstructionRunner(InstructionRunner runner) { runners().instruction = std::move(runner); }
void setOperandRunner(OperandRunner runner) { runners().operand = std::move(runner); }
void setCountRunner(CountRunner runner) { runners().count = std::move(runner); }
void setCallRunner(CallRunner runner) { runners().call = std::move(runner); }

bool runInstruction(LDScene *scene, const QString &preset, Element *edited, InstructionEntry *entry)
{
    return runners().instruction && runners().instruction(scene, preset, edited, entry);
}

bool runOperand(LDScene *scene, const QString &kind, Element *edited, InstructionEntry *entry)
{
    return runners().operand && runners().operand(scene, kind, edited, entry);
}

bool runCount(LDScene *scene, const QString &caption, int *count)
{
    return runners().count && runners().count(scene, caption, count);
}

bool runCall(LDScene *scene, const QString &name, const QString &path, QString *chosen)
{
    return runners().call && runners().call(scene, name, path, chosen);
}

} // namespace LadderDialogs
