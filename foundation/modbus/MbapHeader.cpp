/*
 * Converts the seven header bytes to and from fields; read() takes any values, so check() must
 * pass before the sizes it yields are relied on.
 */
#include "MbapHeader.h"

namespace ModbusWire {

namespace {

uint16_t get16(const uint8_t *p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

void put16(uint8_t *p, size_t value)
{
    p[0] = uint8_t(value >> 8);
    p[1] = uint8_t(value);
}

} // namespace

MbapHeader MbapHeader::forPdu(uint16_t transaction, uint8_t unit, size_t pduSize)
{
    MbapHeader h;
    h.transaction = transaction;
    // The unit counts too: a PDU of 5 bytes gives 6, in a frame of 12.
    h.length = uint16_t(pduSize + 1);
    h.unit = unit;
    return h;
}

MbapHeader MbapHeader::read(const uint8_t *frame)
{
    MbapHeader h;
    h.transaction = get16(frame);
    h.protocol = get16(frame + 2);
    h.length = get16(frame + 4);
    h.unit = frame[6];
    return h;
}

void MbapHeader::write(uint8_t *frame) const
{
    put16(frame, transaction);
    put16(frame + 2, protocol);
    put16(frame + 4, length);
    frame[6] = unit;
}

void MbapHeader::setFrameSize(uint8_t *frame, size_t frameSize)
{
    // The six bytes through the length field are not counted; a smaller frameSize would wrap.
    put16(frame + 4, frameSize - 6);
}

MbapCheck MbapHeader::check() const
{
    if (protocol != 0)
        return MbapCheck::BadProtocol;
    if (length < 2 || length > 1 + kMaxPdu)
        return MbapCheck::BadLength;
    return MbapCheck::Ok;
}

} // namespace ModbusWire
