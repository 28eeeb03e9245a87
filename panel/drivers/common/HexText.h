#pragma once

#include <foundation/modbus/ModbusAscii.h>

#include <cstdint>
#include <vector>

namespace hmi {

// The value of one hexadecimal digit in either case, -1 for any other character.
inline int hexDigit(uint8_t c)
{
    return ModbusWire::asciiHexValue(char(c));
}

// Two upper-case hexadecimal digits per byte, appended to the text.
inline void appendHexUpper(std::vector<uint8_t> &text, uint8_t byte)
{
    text.push_back(uint8_t(ModbusWire::asciiHexDigit(byte >> 4)));
    text.push_back(uint8_t(ModbusWire::asciiHexDigit(byte)));
}

} // namespace hmi
