#pragma once

#include <vm/core/OpcodeTable.h>

// The typed string functions LEN, LEFT, RIGHT, MID, CONCAT, INSERT, DELETE,
// REPLACE and FIND.
extern const OpcodeFamily kStringFunctionsFamily;
