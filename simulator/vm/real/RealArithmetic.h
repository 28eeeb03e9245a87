#pragma once

#include <vm/core/OpcodeTable.h>

// REAL arithmetic, exponential, logarithms, roots, trigonometry and the
// degree/radian conversions.
extern const OpcodeFamily kRealArithmeticFamily;
