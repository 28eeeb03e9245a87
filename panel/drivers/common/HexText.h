#pragma once

#include <cstdint>
#include <vector>

namespace hmi {

// The value of one hexadecimal digit in either case, -1 for any other character.
inline int hexDigit(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Two upper-case hexadecimal digits per byte, appended to the text.
inline void appendHexUpper(std::vector<uint8_t> &text, uint8_t byte)
{
    static const char digits[] = "0123456789ABCDEF";
    text.push_back(uint8_t(digits[byte >> 4]));
    text.push_back(uint8_t(digits[byte & 15]));
}

} // namespace hmi
