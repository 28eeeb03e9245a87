/*
 * Turns the raw bytes of a PDU into a checked request. The function code picks a row of a constant
 * table, and that row gives the layout, the smallest size and the quantity limit for the checks
 * that follow. The size is compared with the row before any field is read, which keeps the fixed
 * offsets inside the buffer. The first check that fails decides the fault, and fields read before
 * it stay filled in.
 */
#include "ModbusRequest.h"

namespace ModbusWire {

namespace {

enum class Layout : uint8_t { Read, Single, WriteSeveral, ReadWrite };

// One row per function a server may be asked for: where its fields stand and
// how many of its items one request may carry.
struct Shape
{
    Function function;
    Layout layout;
    // Includes the byte count itself: 1 + 2 + 2 + 1 = 6 for a write of several, 1 + 4 * 2 + 1 = 10
    // for a read/write.
    size_t fixedSize;  // function code up to the byte count
    // For a read/write this limits the read part only; decodeFields holds the write part to its
    // own constant.
    int maxQuantity;
    bool bits;
};

constexpr Shape kShapes[] = {
    {Function::ReadCoils, Layout::Read, 5, kMaxReadBits, true},
    {Function::ReadDiscreteInputs, Layout::Read, 5, kMaxReadBits, true},
    {Function::ReadHoldingRegisters, Layout::Read, 5, kMaxReadRegisters, false},
    {Function::ReadInputRegisters, Layout::Read, 5, kMaxReadRegisters, false},
    {Function::WriteSingleCoil, Layout::Single, 5, 1, true},
    {Function::WriteSingleRegister, Layout::Single, 5, 1, false},
    {Function::WriteMultipleCoils, Layout::WriteSeveral, 6, kMaxWriteBits, true},
    {Function::WriteMultipleRegisters, Layout::WriteSeveral, 6, kMaxWriteRegisters, false},
    {Function::ReadWriteMultipleRegisters, Layout::ReadWrite, 10, kMaxReadRegisters, false},
};

// Null for a code without a row, even one the Function enum names, such as 0x16.
const Shape *shapeOf(uint8_t function)
{
    for (const Shape &s : kShapes) {
        if (code(s.function) == function)
            return &s;
    }
    return nullptr;
}

uint16_t get16(const uint8_t *p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

bool inLimits(uint16_t quantity, int max)
{
    return quantity >= 1 && quantity <= max;
}

bool fitsTable(uint16_t address, uint16_t quantity)
{
    // Added as int because 16 bits would wrap: 0xFFFF + 2 gives 0x10001 and is refused, not 1.
    return int(address) + int(quantity) <= kAddressSpace;
}

size_t dataBytes(bool bits, uint16_t quantity)
{
    // 10 coils take (10 + 7) / 8 = 2 bytes, 2 registers take 4.
    return bits ? size_t(bitBytes(quantity)) : 2 * size_t(quantity);
}

// The values after the byte count at `at`: as many as the quantity needs and all there.
RequestFault takeData(const uint8_t *pdu, size_t size, size_t at, size_t needed, ModbusRequest &r)
{
    const size_t count = pdu[at];
    if (count != needed || size < at + 1 + count)
        return RequestFault::ByteCount;
    // Points into the caller's buffer, which must outlive the request's use of it.
    r.data = pdu + at + 1;
    r.dataSize = count;
    return RequestFault::None;
}

RequestFault decodeFields(const Shape &s, const uint8_t *pdu, size_t size, ModbusRequest &r)
{
    r.address = get16(pdu + 1);
    r.quantity = get16(pdu + 3);
    switch (s.layout) {
    case Layout::Single:
        // The second word is a value here, not a count. One item fits at any address, so no range
        // check follows.
        r.value = r.quantity;
        r.quantity = 1;
        return RequestFault::None;
    case Layout::Read:
        if (!inLimits(r.quantity, s.maxQuantity))
            return RequestFault::Quantity;
        break;
    case Layout::WriteSeveral: {
        if (!inLimits(r.quantity, s.maxQuantity))
            return RequestFault::Quantity;
        const RequestFault data = takeData(pdu, size, 5, dataBytes(s.bits, r.quantity), r);
        if (data != RequestFault::None)
            return data;
        break;
    }
    case Layout::ReadWrite: {
        r.writeAddress = get16(pdu + 5);
        r.writeQuantity = get16(pdu + 7);
        if (!inLimits(r.quantity, s.maxQuantity) || !inLimits(r.writeQuantity, kMaxReadWriteWriteRegisters))
            return RequestFault::Quantity;
        const RequestFault data = takeData(pdu, size, 9, dataBytes(s.bits, r.writeQuantity), r);
        if (data != RequestFault::None)
            return data;
        // The shared check at the end covers only the read range, so the write range is tested
        // here.
        if (!fitsTable(r.writeAddress, r.writeQuantity))
            return RequestFault::Address;
        break;
    }
    }
    return fitsTable(r.address, r.quantity) ? RequestFault::None : RequestFault::Address;
}

} // namespace

ModbusRequest ModbusRequest::decode(const uint8_t *pdu, size_t size)
{
    ModbusRequest r;
    if (!pdu || size == 0)
        return r;
    r.function = pdu[0];
    const Shape *shape = shapeOf(r.function);
    if (!shape)
        r.fault = RequestFault::UnknownFunction;
    else if (size < shape->fixedSize)
        r.fault = RequestFault::Truncated;
    else
        r.fault = decodeFields(*shape, pdu, size, r);
    return r;
}

Exception ModbusRequest::exception() const
{
    switch (fault) {
    case RequestFault::UnknownFunction: return Exception::IllegalFunction;
    case RequestFault::Address: return Exception::IllegalDataAddress;
    // Also reached for None, so the result means something only when ok() is false.
    default: return Exception::IllegalDataValue;
    }
}

} // namespace ModbusWire
