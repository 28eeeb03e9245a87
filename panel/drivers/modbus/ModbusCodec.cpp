/*
 * Translates between tag addresses and values on one side and Modbus protocol data units on the
 * other. A read starts from a parsed address, whose area selects the function code. The answer
 * passes decodeReadPdu, which checks it and strips its two header bytes, and decodeValue then
 * picks each value out of that payload by its distance from the start of the read. A write is
 * encoded in one step and its answer is compared with the request bytes, so the caller must keep
 * the request. No function holds state between calls, and the error pointer may be null
 * throughout.
 */
#include "ModbusCodec.h"

#include <foundation/modbus/ModbusProtocol.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace hmi {
namespace modbus {

using ModbusWire::Function;

namespace {

// Always returns false, so a caller can set the reason and leave in one statement. A success never
// clears an older text.
bool fail(std::string *error, const char *message)
{
    if (error)
        *error = message;
    return false;
}

// Unsigned with automatic base, consumed to its end and below 65536 (or up to max).
bool readNumber(const std::string &text, int base, unsigned long max, unsigned long *out)
{
    // strtoul accepts a sign and negates after a minus, so a long negative number could wrap round
    // to a small valid one.
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return false;
    // strtoul sets errno only on failure; a stale ERANGE would reject a good number.
    errno = 0;
    char *end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, base);
    if (errno == ERANGE || !end || *end != '\0' || end == text.c_str() || v > max)
        return false;
    *out = v;
    return true;
}

bool zeroBased(const std::string &text, Address *out, AddressArea area, std::string *error)
{
    unsigned long v = 0;
    // Base 0 takes hex and octal as well as decimal: "hr:0x10" is offset 16 and "hr:010" is offset
    // 8.
    if (!readNumber(text, 0, 65535, &v))
        return fail(error, "invalid Modbus zero-based address");
    out->area = area;
    out->offset = uint16_t(v);
    return true;
}

bool areaOfDigit(char c, AddressArea *area)
{
    switch (c) {
    case '0': *area = AddressArea::Coil; return true;
    case '1': *area = AddressArea::DiscreteInput; return true;
    case '3': *area = AddressArea::InputRegister; return true;
    case '4': *area = AddressArea::HoldingRegister; return true;
    default: return false;
    }
}

// The message of an exception response: "Modbus exception " and its code.
bool exceptionMessage(const std::vector<uint8_t> &pdu, std::string *error)
{
    if (error)
        *error = "Modbus exception " + std::to_string(unsigned(pdu[1]));
    return false;
}

void putU16(std::vector<uint8_t> &v, uint16_t x)
{
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x & 0xff));
}

} // namespace

bool isBitArea(AddressArea area)
{
    return area == AddressArea::Coil || area == AddressArea::DiscreteInput;
}

// Tries the named prefixes first, then a leading area digit, and last a bare zero-based holding
// register. On failure the output stays untouched.
bool parseAddress(const std::string &input, Address *out, std::string *error)
{
    if (!out)
        return fail(error, "null address output");
    // Blanks go wherever they stand and case is folded, so "HR: 10" reads as "hr:10".
    std::string text;
    for (char c : input)
        if (!std::isspace(static_cast<unsigned char>(c)))
            text.push_back(char(std::tolower(static_cast<unsigned char>(c))));

    static const struct { const char *prefix; AddressArea area; } prefixes[] = {
        {"coil:", AddressArea::Coil}, {"di:", AddressArea::DiscreteInput},
        {"ir:", AddressArea::InputRegister}, {"hr:", AddressArea::HoldingRegister}};
    for (const auto &p : prefixes) {
        const size_t n = std::strlen(p.prefix);
        if (text.compare(0, n, p.prefix) == 0)
            return zeroBased(text.substr(n), out, p.area, error);
    }
    AddressArea area;
    // An area digit counts only before an x or in a text of five or more characters. "4x10" is
    // holding register offset 10 and "0x10" is coil offset 10, while "4000" falls through to
    // holding register offset 4000.
    if (text.size() >= 2 && areaOfDigit(text[0], &area)) {
        if (text[1] == 'x')
            return zeroBased(text.substr(2), out, area, error);
        if (text.size() >= 5) {
            // References count from 1 and are read in base 10, so their leading zeros do not mean
            // octal. "40001" gives offset 0 and "465536" gives 65535; "40000" is refused, as there
            // is no reference 0.
            unsigned long ref = 0;
            if (!readNumber(text.substr(1), 10, 65536, &ref) || ref < 1)
                return fail(error, "invalid Modbus reference address");
            out->area = area;
            out->offset = uint16_t(ref - 1);
            return true;
        }
    }
    return zeroBased(text, out, AddressArea::HoldingRegister, error);
}

uint8_t readFunction(AddressArea area)
{
    switch (area) {
    case AddressArea::Coil: return code(Function::ReadCoils);
    case AddressArea::DiscreteInput: return code(Function::ReadDiscreteInputs);
    case AddressArea::InputRegister: return code(Function::ReadInputRegisters);
    default: return code(Function::ReadHoldingRegisters);
    }
}

// Registers taken by one value. Unknown types count as 1 here and are refused when a register
// value is encoded or decoded.
unsigned valueWidth(int type)
{
    switch (type) {
    case HMI_VALUE_INT32:
    case HMI_VALUE_UINT32:
    case HMI_VALUE_REAL:
        return 2;
    case HMI_VALUE_LREAL:
        return 4;
    default:
        return 1;
    }
}

std::vector<uint8_t> encodeReadPdu(uint8_t function, uint16_t start, uint16_t quantity)
{
    std::vector<uint8_t> pdu{function};
    putU16(pdu, start);
    putU16(pdu, quantity);
    return pdu;
}

std::vector<uint8_t> encodeWritePdu(const Address &address, const HmiValueView &value, ModbusWire::WordOrder order,
                                    std::string *error)
{
    std::vector<uint8_t> pdu;
    if (address.area == AddressArea::Coil) {
        uint8_t first = 0;
        std::memcpy(&first, &value.v, 1);
        pdu.push_back(code(Function::WriteSingleCoil));
        putU16(pdu, address.offset);
        putU16(pdu, first ? ModbusWire::kCoilOn : ModbusWire::kCoilOff);
        return pdu;
    }
    // Every area value past the input registers is a holding register, as in readFunction.
    if (isBitArea(address.area) || address.area == AddressArea::InputRegister) {
        fail(error, "write supports coil and holding register only");
        return {};
    }
    uint64_t word = 0;
    switch (value.type) {
    case HMI_VALUE_INT16: word = uint16_t(value.v.i16); break;
    case HMI_VALUE_UINT16: word = value.v.u16; break;
    case HMI_VALUE_INT32: word = uint32_t(value.v.i32); break;
    case HMI_VALUE_UINT32: word = value.v.u32; break;
    case HMI_VALUE_REAL: {
        uint32_t bits = 0;
        std::memcpy(&bits, &value.v.f32, 4);
        word = bits;
        break;
    }
    case HMI_VALUE_LREAL: std::memcpy(&word, &value.v.f64, 8); break;
    default: fail(error, "unsupported register value type"); return {};
    }
    const unsigned registers = valueWidth(value.type);
    // Filled from the end, low byte last, so the image is big-endian on any host: 0x12345678
    // becomes 12 34 56 78 before the word order is applied.
    std::vector<uint8_t> image(registers * 2);
    for (size_t i = image.size(); i-- > 0; word >>= 8)
        image[i] = uint8_t(word & 0xff);
    // decodeValue makes the same call, so a written value reads back unchanged only while the
    // reordering is its own inverse.
    ModbusWire::applyWordOrder(image.data(), image.size(), order);
    if (registers == 1) {
        pdu.push_back(code(Function::WriteSingleRegister));
        putU16(pdu, address.offset);
    } else {
        // The sum may equal the address space, since the last register written is one below it.
        if (unsigned(address.offset) + registers > unsigned(ModbusWire::kAddressSpace)) {
            fail(error, "register value outside address space");
            return {};
        }
        pdu.push_back(code(Function::WriteMultipleRegisters));
        putU16(pdu, address.offset);
        putU16(pdu, uint16_t(registers));
        pdu.push_back(uint8_t(image.size()));
    }
    pdu.insert(pdu.end(), image.begin(), image.end());
    return pdu;
}

bool isException(const std::vector<uint8_t> &pdu, uint8_t function)
{
    // The length check comes first and also lets exceptionMessage read the code in the second
    // byte.
    return pdu.size() >= 2 && pdu[0] == (function | ModbusWire::kExceptionFlag);
}

WriteReply checkWriteReply(const std::vector<uint8_t> &request, const std::vector<uint8_t> &reply, std::string *error)
{
    if (request.empty())
        return WriteReply::Mismatch;
    if (isException(reply, request[0])) {
        exceptionMessage(reply, error);
        return WriteReply::Exception;
    }
    // Function 16 answers with its function, start and quantity; 5 and 6 echo the whole request.
    const size_t echoed = request[0] == code(Function::WriteMultipleRegisters) ? 5 : request.size();
    // The length is compared first, so std::equal cannot run past the request. For function 16 the
    // request is 10 or 14 bytes long and only its first five count. A mismatch leaves the error
    // text to the caller.
    const bool same = reply.size() == echoed && std::equal(reply.begin(), reply.end(), request.begin());
    return same ? WriteReply::Confirmed : WriteReply::Mismatch;
}

bool decodeReadPdu(const std::vector<uint8_t> &pdu, uint8_t function, uint16_t quantity, std::vector<uint8_t> *data,
                   std::string *error)
{
    if (pdu.size() < 2)
        return fail(error, "short Modbus response");
    // Must come before the length check, because the second byte of an exception is its code and
    // not a byte count.
    if (isException(pdu, function))
        return exceptionMessage(pdu, error);
    if (pdu[0] != function || size_t(pdu[1]) + 2 != pdu.size())
        return fail(error, "unexpected Modbus response");
    const bool bits = function == code(Function::ReadCoils) || function == code(Function::ReadDiscreteInputs);
    // Bits are packed eight to a byte: 10 coils need 2 bytes, 10 registers need 20.
    const unsigned need = bits ? unsigned(ModbusWire::bitBytes(quantity)) : unsigned(quantity) * 2;
    // Any other count is an answer to another request.
    if (pdu[1] < need)
        return fail(error, "short Modbus payload");
    if (pdu[1] > need)
        return fail(error, "long Modbus payload");
    // With a null output the call only checks the answer or fetches its exception text.
    if (data)
        data->assign(pdu.begin() + 2, pdu.end());
    return true;
}

bool decodeValue(const std::vector<uint8_t> &data, bool bitArea, uint16_t start, uint16_t offset, int type,
                 ModbusWire::WordOrder order, HmiValueView *out, std::string *error)
{
    // An earlier offset would wrap the unsigned distance below. This refusal sets no error text.
    if (offset < start || !out)
        return false;
    std::memset(out, 0, sizeof *out);
    out->type = type;
    const unsigned distance = unsigned(offset) - start;
    if (bitArea) {
        // The lowest bit of each byte comes first: with start 100, offset 110 is distance 10, so
        // byte 1, bit 2.
        if (distance / 8 >= data.size())
            return fail(error, "bit offset outside response");
        // A bit area yields BOOL whatever type was asked for.
        out->type = HMI_VALUE_BOOL;
        out->v.b = (data[distance / 8] >> (distance % 8)) & 1;
        return true;
    }
    // With start 100, a REAL at offset 103 begins at byte 6 and needs at least 10 bytes of
    // payload.
    const size_t at = size_t(distance) * 2;
    const size_t need = size_t(valueWidth(type)) * 2;
    if (at + need > data.size())
        return fail(error, "register value outside response");
    uint8_t image[8] = {};
    std::copy(data.begin() + long(at), data.begin() + long(at + need), image);
    ModbusWire::applyWordOrder(image, need, order);
    // Joins the bytes high first, independent of the host's byte order: 3F 80 00 00 becomes
    // 0x3F800000, which is 1.0 as a REAL.
    uint64_t word = 0;
    for (size_t i = 0; i < need; ++i)
        word = (word << 8) | image[i];
    switch (type) {
    case HMI_VALUE_BOOL: out->v.b = word != 0; break;
    case HMI_VALUE_INT16: out->v.i16 = int16_t(uint16_t(word)); break;
    case HMI_VALUE_UINT16: out->v.u16 = uint16_t(word); break;
    case HMI_VALUE_INT32: out->v.i32 = int32_t(uint32_t(word)); break;
    case HMI_VALUE_UINT32: out->v.u32 = uint32_t(word); break;
    case HMI_VALUE_REAL: {
        const uint32_t bits = uint32_t(word);
        std::memcpy(&out->v.f32, &bits, 4);
        break;
    }
    case HMI_VALUE_LREAL: std::memcpy(&out->v.f64, &word, 8); break;
    default: return fail(error, "unsupported register value type");
    }
    return true;
}

} // namespace modbus
} // namespace hmi
