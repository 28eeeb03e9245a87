#pragma once

#include <vm/core/OpcodeTable.h>

// The asynchronous request blocks of family 0x84: a rising edge of Execute
// starts a request of the hardware layer, later executions poll it.
extern const OpcodeFamily kRequestBlocksFamily;
