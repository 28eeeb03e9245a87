#pragma once

#include <vm/core/OpcodeTable.h>

// Add, subtract, multiply and divide of signed 16- and 32-bit values.
extern const OpcodeFamily kIntegerArithmeticFamily;
