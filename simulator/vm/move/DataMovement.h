#pragma once

#include <vm/core/OpcodeTable.h>

// Word, double-word and REAL moves, byte swaps, block move, zone reset and
// the inverting moves.
extern const OpcodeFamily kDataMovementFamily;
