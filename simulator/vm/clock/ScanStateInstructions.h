#pragma once

#include <vm/core/OpcodeTable.h>

// Instructions that keep their state in device memory from scan to scan:
// duty cycle, ramp, incremental drum and on-time recorder.
extern const OpcodeFamily kScanStateFamily;
