#pragma once

#include <vm/core/OpcodeTable.h>

// Gray code, seven-segment pattern, decoder, encoder and integer square roots.
extern const OpcodeFamily kCodeConversionFamily;
