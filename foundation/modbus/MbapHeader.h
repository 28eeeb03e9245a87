#pragma once

#include "ModbusProtocol.h"

#include <cstddef>

// The header before each PDU on TCP: transaction, protocol (0 for Modbus),
// the length of what follows it (unit and PDU) and the unit, big-endian.
namespace ModbusWire {

enum class MbapCheck : uint8_t { Ok, BadProtocol, BadLength };

struct MbapHeader
{
    uint16_t transaction = 0;
    uint16_t protocol = 0;
    uint16_t length = 0;
    uint8_t unit = 0;

    // The header of a frame carrying a PDU of `pduSize` bytes.
    static MbapHeader forPdu(uint16_t transaction, uint8_t unit, size_t pduSize);
    // The first kMbapSize bytes of a frame.
    static MbapHeader read(const uint8_t *frame);
    void write(uint8_t *frame) const;
    // Writes the length field of a whole frame of `frameSize` bytes.
    static void setFrameSize(uint8_t *frame, size_t frameSize);

    // A unit and at least a function code, at most a whole PDU.
    [[nodiscard]] MbapCheck check() const;
    size_t frameSize() const { return 6 + size_t(length); }
    size_t pduSize() const { return length > 0 ? size_t(length) - 1 : 0; }
};

} // namespace ModbusWire
