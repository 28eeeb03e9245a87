#pragma once

#include <vm/core/OpcodeTable.h>

// Counted word tables (take at, insert at, take last), the FIFO and the
// word shift registers.
extern const OpcodeFamily kWordTablesFamily;
