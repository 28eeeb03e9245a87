#pragma once

#include "../core/OpcodeTable.h"

// Gray code, seven-segment pattern, decoder, encoder and integer square roots.
extern const OpcodeFamily kCodeConversionFamily;
