#pragma once

#include <cstddef>
#include <cstdint>

// The checks of the serial framings: CRC-16/MODBUS of an RTU frame (sent low
// byte first) and the LRC of an ASCII line.
namespace ModbusWire {

constexpr uint16_t kCrcStart = 0xFFFF;

// The CRC after one more byte; a run starts at kCrcStart.
uint16_t crc16Step(uint16_t crc, uint8_t byte);
uint16_t crc16(const uint8_t *data, size_t size);
// Whether the frame ends in the CRC of the bytes before it.
bool crc16Holds(const uint8_t *frame, size_t size);

// The two's complement of the bytes' sum: bytes followed by their LRC sum to 0.
uint8_t lrc(const uint8_t *data, size_t size);

} // namespace ModbusWire
