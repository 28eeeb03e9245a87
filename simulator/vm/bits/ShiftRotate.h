#pragma once

#include <vm/core/OpcodeTable.h>

// Rotations and shifts of words and double words with the carry flag, and
// the bit-string shifts.
extern const OpcodeFamily kShiftRotateFamily;
