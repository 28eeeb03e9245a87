#pragma once

#include <cstddef>
#include <cstdint>

// The order in which a device keeps the bytes of a value that spans registers.
// A value whose big-endian bytes are A B C D travels as the order's letters:
// CDAB swaps the registers of every 32-bit group, BADC the bytes of every
// register, DCBA reverses the whole value. Each order is its own inverse.
namespace ModbusWire {

enum class WordOrder : uint8_t { Abcd, Cdab, Badc, Dcba };

// The order of its exact upper-case name; false for any other text.
[[nodiscard]] bool parseWordOrder(const char *text, WordOrder *out);

// Turns a big-endian image of `size` bytes into the wire order, or the wire order back.
void applyWordOrder(uint8_t *bytes, size_t size, WordOrder order);

} // namespace ModbusWire
