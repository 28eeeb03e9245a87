#pragma once

#include "ModbusProtocol.h"

#include <cstddef>

namespace ModbusWire {

// Why a request cannot be served before any address of the server is looked
// at. A function that is not known, a PDU cut before its fixed fields, a
// quantity outside its limits, a byte count that disagrees with the quantity
// or with the bytes that follow, a run past address 65535.
enum class RequestFault : uint8_t { None, UnknownFunction, Truncated, Quantity, ByteCount, Address };

// One request PDU (function code first) as a server reads it: every field
// checked against the bytes there are and against the protocol's limits.
// Bytes after the last field are not looked at.
struct [[nodiscard]] ModbusRequest
{
    uint8_t function = 0;
    RequestFault fault = RequestFault::Truncated;
    // The first address and the count; of the read part of a read/write request.
    uint16_t address = 0;
    uint16_t quantity = 0;
    // The value of a single write (its quantity is 1).
    uint16_t value = 0;
    // The write part of a read/write request.
    uint16_t writeAddress = 0;
    uint16_t writeQuantity = 0;
    // The values a write of several carries, inside the decoded PDU.
    const uint8_t *data = nullptr;
    size_t dataSize = 0;

    static ModbusRequest decode(const uint8_t *pdu, size_t size);

    bool ok() const { return fault == RequestFault::None; }
    // The exception a server answers a fault with.
    Exception exception() const;
    bool is(Function f) const { return function == code(f); }
    bool coilValueValid() const { return value == kCoilOn || value == kCoilOff; }
    // Bit i of the values of a write of several coils, register i of a write of registers.
    bool bit(int i) const { return (data[i / 8] >> (i % 8)) & 1; }
    uint16_t word(int i) const { return uint16_t(data[2 * i] << 8 | data[2 * i + 1]); }
};

} // namespace ModbusWire
