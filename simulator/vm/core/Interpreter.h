#pragma once

#include "OpcodeTable.h"

// One scan from `begin`: returns at END, FEND or IRET, or after the code word
// that made `state` leave Run.
void vmRunScan(VmContext &ctx, const quint16 *begin);
// Table dispatch of the code word at codePointer.
void vmDispatch(VmContext &ctx);
// Moves codePointer, on the word after a code word, past the operands that
// `traits` describe.
void vmSkipInstruction(VmContext &ctx, const OpcodeTraits &traits);
// The table entry the scan dispatches code word w to, or nullptr when the
// scan runs w itself or stops at it.
const OpcodeEntry *vmDispatchedEntry(quint16 w);
// Code words of the instruction at p as the interpreter steps over them
// (at least 1); codePointer is left as it was.
int vmInstructionWords(VmContext &ctx, const quint16 *p);
