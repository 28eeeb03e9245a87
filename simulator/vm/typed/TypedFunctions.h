#pragma once

#include <vm/core/OpcodeTable.h>

// The typed standard functions of families 0x91 and 0x92 (all but the
// string functions): one code per operation and data type.
extern const OpcodeFamily kTypedFunctionsFamily;
