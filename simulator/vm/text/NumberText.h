#pragma once

#include "../core/OpcodeTable.h"

// Numbers to fixed-width text and text back to numbers.
extern const OpcodeFamily kNumberTextFamily;
