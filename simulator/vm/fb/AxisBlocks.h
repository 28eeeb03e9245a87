#pragma once

#include <vm/core/OpcodeTable.h>

// The axis function blocks of family 0x80: inputs to the axis operation of
// the hardware layer, its outputs back to the block.
extern const OpcodeFamily kAxisBlocksFamily;
