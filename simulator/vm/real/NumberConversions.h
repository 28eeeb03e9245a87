#pragma once

#include <vm/core/OpcodeTable.h>

// BCD, integer/REAL, REAL/scientific conversions and ANYTO.
extern const OpcodeFamily kNumberConversionsFamily;
