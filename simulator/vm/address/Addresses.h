#pragma once

#include <vm/core/OpcodeTable.h>

// ADR and LEA, the byte copy between two pointer variables and the
// platform hooks.
extern const OpcodeFamily kAddressesFamily;
