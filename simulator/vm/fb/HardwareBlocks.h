#pragma once

#include <vm/core/OpcodeTable.h>

// Function blocks served by the hardware layer: the 0x81, 0x85 and 0x87
// service blocks and the buffer transfer block 0x8200.
extern const OpcodeFamily kHardwareBlocksFamily;
