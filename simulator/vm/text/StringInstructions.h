#pragma once

#include <vm/core/OpcodeTable.h>

// Move, concatenation, length, left and right parts, middle read and write,
// and search on NUL-terminated texts.
extern const OpcodeFamily kStringInstructionsFamily;
