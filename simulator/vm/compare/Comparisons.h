#pragma once

#include <vm/core/OpcodeTable.h>

// Comparison contacts and range tests (results into the accumulator or one
// bit), and the comparisons that write bits: compare-to-bit, three-bit
// compare and zone compare.
extern const OpcodeFamily kComparisonContactsFamily;
extern const OpcodeFamily kComparisonInstructionsFamily;
