#pragma once

#include <vm/core/OpcodeTable.h>

// Increment, decrement, negation, inversion, AND/OR/XOR and exchange of
// words and double words.
extern const OpcodeFamily kWordLogicFamily;
