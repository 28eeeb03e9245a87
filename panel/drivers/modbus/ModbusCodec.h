#pragma once

#include <drivers/common/HmiDriverApi.h>
#include <foundation/modbus/ModbusWordOrder.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hmi {

enum class AddressArea : uint8_t { Coil = 0, DiscreteInput = 1, InputRegister = 2, HoldingRegister = 3 };

namespace modbus {

// The protocol data unit alone: function code first, no station, check or MBAP.
struct Address
{
    AddressArea area = AddressArea::HoldingRegister;
    uint16_t offset = 0;
};

bool isBitArea(AddressArea area);
bool parseAddress(const std::string &text, Address *out, std::string *error);
uint8_t readFunction(AddressArea area);
unsigned valueWidth(int type);
std::vector<uint8_t> encodeReadPdu(uint8_t function, uint16_t start, uint16_t quantity);
// A coil by function 5, a one-register value by function 6, a wider one by function 16 with its
// registers in the device's word order; empty, with the reason, for what cannot be written.
std::vector<uint8_t> encodeWritePdu(const Address &address, const HmiValueView &value, ModbusWire::WordOrder order,
                                    std::string *error);

enum class WriteReply : uint8_t { Confirmed, Exception, Mismatch };
// The slave's answer to a write: the echo of functions 5 and 6, the start and quantity of
// function 16, or an exception (whose message goes to error).
WriteReply checkWriteReply(const std::vector<uint8_t> &request, const std::vector<uint8_t> &reply, std::string *error);

// True when the response is an exception to that function.
bool isException(const std::vector<uint8_t> &pdu, uint8_t function);
bool decodeReadPdu(const std::vector<uint8_t> &pdu, uint8_t function, uint16_t quantity, std::vector<uint8_t> *data,
                   std::string *error);
bool decodeValue(const std::vector<uint8_t> &data, bool bitArea, uint16_t start, uint16_t offset, int type,
                 ModbusWire::WordOrder order, HmiValueView *out, std::string *error);

} // namespace modbus
} // namespace hmi
