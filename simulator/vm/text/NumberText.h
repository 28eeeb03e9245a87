#pragma once

#include <vm/core/OpcodeTable.h>

// Numbers to fixed-width text and text back to numbers.
extern const OpcodeFamily kNumberTextFamily;
