#pragma once

#include <vm/core/OpcodeTable.h>

// Instructions served by the firmware: the mid-scan refresh of the module
// images, setting the calendar clock and the random number.
extern const OpcodeFamily kHalInstructionsFamily;
