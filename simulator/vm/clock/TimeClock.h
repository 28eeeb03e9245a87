#pragma once

#include <vm/core/OpcodeTable.h>

// Time-of-day arithmetic, hours-minutes-seconds conversions, reading the
// calendar clock and the hour meters. Setting the clock calls the hardware
// layer and lives with the other hardware instructions.
extern const OpcodeFamily kTimeClockFamily;
