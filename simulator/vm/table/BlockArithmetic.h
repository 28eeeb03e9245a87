#pragma once

#include <vm/core/OpcodeTable.h>

// Element-wise block addition, subtraction and comparison, and the zone
// comparison into result bits.
extern const OpcodeFamily kBlockArithmeticFamily;
