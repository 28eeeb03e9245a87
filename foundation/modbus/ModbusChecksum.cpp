#include "ModbusChecksum.h"

#include <array>

namespace ModbusWire {

namespace {

// The reflected polynomial 0xA001, one entry per low byte of the running CRC.
constexpr std::array<uint16_t, 256> crcTable()
{
    std::array<uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint16_t c = uint16_t(i);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? uint16_t((c >> 1) ^ 0xA001) : uint16_t(c >> 1);
        table[size_t(i)] = c;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = crcTable();

// Internal, so that the loops inline it: the library is position independent
// and its exported functions may be interposed.
inline uint16_t step(uint16_t crc, uint8_t byte)
{
    return uint16_t((crc >> 8) ^ kCrcTable[(crc ^ byte) & 0xFF]);
}

} // namespace

uint16_t crc16Step(uint16_t crc, uint8_t byte)
{
    return step(crc, byte);
}

uint16_t crc16(const uint8_t *data, size_t size)
{
    uint16_t crc = kCrcStart;
    for (size_t i = 0; i < size; ++i)
        crc = step(crc, data[i]);
    return crc;
}

bool crc16Holds(const uint8_t *frame, size_t size)
{
    if (size < 2)
        return false;
    const uint16_t crc = crc16(frame, size - 2);
    return frame[size - 2] == uint8_t(crc) && frame[size - 1] == uint8_t(crc >> 8);
}

uint8_t lrc(const uint8_t *data, size_t size)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum = uint8_t(sum + data[i]);
    return uint8_t(-sum);
}

} // namespace ModbusWire
