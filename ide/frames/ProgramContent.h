#pragma once

#include "AiFrameRecords.h"
#include "ProgramDocument.h"

#include <plcmodel/InstructionLineChecks.h>
#include <plcmodel/PLC_Var.h>

#include <QByteArray>
#include <QList>

#include <vector>

class PLC_Project;

// A text taken as a block's whole content without its editor: the program file its editor would then write,
// with the return type the text gives; not taken where the editor would not take it so.
struct ProgramImport
{
    bool taken = false;
    QByteArray program;
    int returnType = 0;
};

// A block's content read from its program file without an editor: what the build, the block's callers and the
// assistant read of a block whose editor an open put off, as its editor would give it.
class ProgramContent
{
public:
    virtual ~ProgramContent() = default;

    virtual ProgramDocument *document() = 0;
    virtual QString compile(bool *error, PLC_Project *plc, int mode) = 0;
    // The variables its editor's panel holds (a function's RETURN variable included).
    virtual std::vector<PLC_VAR_PTR> variables() const = 0;
    virtual QList<BlockCall> blockCalls() const = 0;
    // The whole text as the editor gives it to the assistant, and the line of that text its body starts at.
    virtual QString sourceText() const = 0;
    virtual int bodyStartLine() const = 0;
    // The texts its editor shows: its declarations in the variable panel, and below them its body.
    virtual QString declarationText() const = 0;
    virtual QString bodyText() const = 0;
    // The assistant's build lint of the content against the PLC.
    virtual ProgramCompileDiagnostics compileDiagnostics(PLC_Project *plc) = 0;
    // The program file its editor writes, under the block's name as it is now.
    virtual QByteArray programFile() const = 0;
    virtual ProgramImport importText(const QString &text) const = 0;
};
