/*
 * Turns binary messages into ASCII lines and back, with the LRC added on the way out and verified
 * on the way in. The encoder writes the whole line, while the decoder expects the digits alone,
 * already stripped of ':' and CR LF.
 */
#include "ModbusAscii.h"

#include "ModbusChecksum.h"

namespace ModbusWire {

namespace {

constexpr size_t kMinBytes = 3;
constexpr char kDigits[] = "0123456789ABCDEF";

char *putHex(char *p, uint8_t byte)
{
    *p++ = kDigits[byte >> 4];
    *p++ = kDigits[byte & 15];
    return p;
}

// Internal for the same reason as the checksum's step: the loops inline it.
inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

int asciiHexValue(char c)
{
    return hexValue(c);
}

char asciiHexDigit(int value)
{
    return kDigits[value & 15];
}

size_t encodeAsciiLine(const uint8_t *message, size_t size, char *out, size_t outSize)
{
    const size_t length = asciiLineSize(size);
    // A null message is accepted when its size is 0; the line is then ":00" and CR LF.
    if (!out || outSize < length || (!message && size > 0))
        return 0;
    char *p = out;
    *p++ = ':';
    for (size_t i = 0; i < size; ++i)
        p = putHex(p, message[i]);
    // Message 01 03 has LRC FC, giving ":0103FC" and CR LF, 9 characters.
    p = putHex(p, lrc(message, size));
    *p++ = '\r';
    *p++ = '\n';
    return length;
}

AsciiDecode decodeAsciiDigits(const char *digits, size_t size, uint8_t *out, size_t outSize, size_t *messageSize)
{
    const size_t bytes = size / 2;
    if (!digits || !out || size % 2 != 0 || bytes < kMinBytes || bytes > outSize)
        return AsciiDecode::BadLength;
    for (size_t i = 0; i < bytes; ++i) {
        const int high = hexValue(digits[2 * i]);
        const int low = hexValue(digits[2 * i + 1]);
        if (high < 0 || low < 0)
            return AsciiDecode::BadDigit;
        out[i] = uint8_t(high << 4 | low);
    }
    // The LRC is summed in as well: 01 + 03 + FC wraps to 0. On a mismatch `out` is already
    // overwritten, but `messageSize` stays untouched.
    if (lrc(out, bytes) != 0)
        return AsciiDecode::BadLrc;
    if (messageSize)
        *messageSize = bytes - 1;
    return AsciiDecode::Ok;
}

} // namespace ModbusWire
