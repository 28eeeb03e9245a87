#pragma once

#include "VmContext.h"

// One scan from `begin`: returns at END, FEND or IRET, or after the code word
// that made `state` leave Run.
void vmRunScan(VmContext &ctx, const quint16 *begin);
// Table dispatch of the code word at codePointer.
void vmDispatch(VmContext &ctx);
