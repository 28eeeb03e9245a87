#pragma once

#include <drivers/common/HmiDriverApi.h>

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
std::vector<uint8_t> encodeWriteSinglePdu(const Address &address, const HmiValueView &value, std::string *error);
bool decodeReadPdu(const std::vector<uint8_t> &pdu, uint8_t function, uint16_t quantity, std::vector<uint8_t> *data,
                   std::string *error);
bool decodeValue(const std::vector<uint8_t> &data, bool bitArea, uint16_t start, uint16_t offset, int type,
                 HmiValueView *out, std::string *error);

} // namespace modbus
} // namespace hmi
