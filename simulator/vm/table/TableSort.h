#pragma once

#include <vm/core/OpcodeTable.h>

// Table sums, byte and nibble packing, the table sorts and the decimal
// digit move.
extern const OpcodeFamily kTableSortFamily;
