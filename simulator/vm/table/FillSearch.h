#pragma once

#include <vm/core/OpcodeTable.h>

// Fill, search with minimum and maximum, mean, bit count and bit test.
extern const OpcodeFamily kFillSearchFamily;
