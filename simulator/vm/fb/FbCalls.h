#pragma once

#include <vm/core/OpcodeTable.h>

// Calls of user function blocks and functions, and their return.
extern const OpcodeFamily kFbCallsFamily;
