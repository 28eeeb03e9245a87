#pragma once

#include <vm/core/OpcodeTable.h>

// Hexadecimal digits to ASCII and back, the byte sum and XOR check code and
// the CRC-16 of Modbus RTU.
extern const OpcodeFamily kHexCheckFamily;
