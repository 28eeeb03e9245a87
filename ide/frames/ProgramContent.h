#pragma once

#include "ProgramDocument.h"

#include <plcmodel/InstructionLineChecks.h>
#include <plcmodel/PLC_Var.h>

#include <QByteArray>
#include <QList>

#include <vector>

class PLC_Project;

// A block's content read from its program file without an editor: what the save, the build, an export and the
// block's callers read of a block whose editor an open put off, as its editor would give it.
class ProgramContent
{
public:
    virtual ~ProgramContent() = default;

    virtual ProgramDocument *document() = 0;
    virtual QString compile(bool *error, PLC_Project *plc, int mode) = 0;
    // The variables its editor's panel holds (a function's RETURN variable included).
    virtual std::vector<PLC_VAR_PTR> variables() const = 0;
    virtual QList<BlockCall> blockCalls() const = 0;
    // The program file as its editor writes it.
    virtual QByteArray programBytes() const = 0;
    // What the block's info file holds of its editor: the return type and whether a variable panel's page.
    virtual int fcReturnType() const = 0;
    virtual bool hasVarPanel() const = 0;
};
