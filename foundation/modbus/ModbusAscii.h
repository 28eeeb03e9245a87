#pragma once

#include <cstddef>
#include <cstdint>

// The ASCII framing: a message (station, PDU) and its LRC as two upper-case
// hexadecimal digits a byte, between ':' and CR LF.
namespace ModbusWire {

enum class AsciiDecode : uint8_t { Ok, BadLength, BadDigit, BadLrc };

// The value of one hexadecimal digit of either case, -1 for any other character.
int asciiHexValue(char c);
// The upper-case digit of the low four bits of a value.
char asciiHexDigit(int value);

constexpr size_t asciiLineSize(size_t messageSize)
{
    return 2 * (messageSize + 1) + 3;
}

// Writes the line of a message; its length, 0 when `out` holds less.
size_t encodeAsciiLine(const uint8_t *message, size_t size, char *out, size_t outSize);

// The bytes of a line's digits (what stands between ':' and CR LF), LRC
// included, into `out`; `messageSize` is set to the count without the LRC.
// At least the station, the function and the LRC; more than `outSize` bytes
// is a bad length.
[[nodiscard]] AsciiDecode decodeAsciiDigits(const char *digits, size_t size, uint8_t *out, size_t outSize,
                                            size_t *messageSize);

} // namespace ModbusWire
