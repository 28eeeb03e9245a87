#include "PLC.h"

#include <quillon/IL_compiled.h>

// Kept apart from the rest of the model: the compiler library links the
// model's objects and this is the one place where the model calls back into
// the library.
bool PLC::assemble(const QString &ilText)
{
    const IL_compiled assembler(this, ilText, codeWords, false);
    stepMap = assembler.getStepMap();
    assemblyErrors = assembler.errorText();
    return assembler.succeeded();
}
