#pragma once

#include <vm/core/OpcodeTable.h>

// Comparison contacts and range tests (results into the accumulator or one
// bit), and the comparisons that write bits: compare-to-bit, three-bit
// compare and zone compare.
extern const OpcodeFamily kComparisonContactsFamily;
extern const OpcodeFamily kComparisonInstructionsFamily;

// Whether the relation of an integer comparison contact holds for a and b:
// the low nibble of its code, = > < <> <= >= (the 32-bit forms odd).
template <typename T>
inline bool vmIntegerContactHolds(quint16 word, T a, T b)
{
    switch ((word & 0xF) >> 1) {
    case 0: return a == b;
    case 1: return a > b;
    case 2: return a < b;
    case 4: return a != b;
    case 5: return a <= b;
    default: return a >= b;
    }
}

// Whether the relation of an integer compare to bit holds for a and b: the
// low nibble of its code, < > <> <= >= = (the 32-bit forms odd).
template <typename T>
inline bool vmIntegerRelationHolds(quint16 word, T a, T b)
{
    switch ((word & 0xF) >> 1) {
    case 0: return a < b;
    case 1: return a > b;
    case 2: return a != b;
    case 3: return a <= b;
    case 4: return a >= b;
    default: return a == b;
    }
}

// Whether the relation of a REAL compare to bit holds for a and b: ordering
// exact, equality within a tolerance (false with a NaN).
bool vmRealRelationHolds(quint16 word, float a, float b);
