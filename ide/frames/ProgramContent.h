#pragma once

#include "ProgramDocument.h"

#include <plcmodel/InstructionLineChecks.h>
#include <plcmodel/PLC_Var.h>

#include <QList>

#include <vector>

class PLC_Project;

// A block's content read from its program file without an editor: what the build and the block's callers read
// of a block whose editor an open put off, as its editor would give it.
class ProgramContent
{
public:
    virtual ~ProgramContent() = default;

    virtual ProgramDocument *document() = 0;
    virtual QString compile(bool *error, PLC_Project *plc, int mode) = 0;
    // The variables its editor's panel holds (a function's RETURN variable included).
    virtual std::vector<PLC_VAR_PTR> variables() const = 0;
    virtual QList<BlockCall> blockCalls() const = 0;
};
