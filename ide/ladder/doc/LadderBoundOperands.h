#pragma once

#include <plcmodel/PLC_Var.h>

#include <functional>

class LadderProgram;
class PLC;

// The variables the program's contacts, coils and boxes name, each cell bound to the PLC anew first: what the
// program holds of the PLC's registers.
void forEachBoundOperand(const LadderProgram &program, PLC *plc, const std::function<void(const PLC_VAR_PTR &)> &visit);
