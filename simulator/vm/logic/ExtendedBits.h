#pragma once

#include <vm/core/OpcodeTable.h>

// Contacts and coils on every bit operand other than a plain bit address,
// the accumulator edges MEP and MEF, the pulse outputs and the reset of
// timers and counters.
extern const OpcodeFamily kExtendedBitsFamily;
