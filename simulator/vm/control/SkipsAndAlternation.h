#pragma once

#include <vm/core/OpcodeTable.h>

// The alternating bit, the conditional skips over code words and the
// eightfold address arithmetic.
extern const OpcodeFamily kSkipsAndAlternationFamily;
