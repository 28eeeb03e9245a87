#pragma once

#include <vm/core/OpcodeTable.h>

// The standard function blocks: bistables, edge triggers, counters, timers.
extern const OpcodeFamily kStandardBlocksFamily;
