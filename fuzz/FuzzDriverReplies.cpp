// What a PLC or a tag table gives the Modbus and S7 drivers: the first byte
// picks the part. 0: an address text for the Modbus codec and every S7 series;
// otherwise a Modbus reply PDU, decoded as the answer to each read function
// (quantity from the second byte) with each value type and word order, and
// checked as the answer to each kind of write.
#include "FuzzSupport.h"

#include <drivers/modbus/ModbusCodec.h>
#include <drivers/s7/S7Address.h>

#include <string>
#include <vector>

using namespace hmi;

namespace {

void parseAddresses(const std::string &text)
{
    modbus::Address address;
    std::string error;
    (void)modbus::parseAddress(text, &address, &error);
    for (s7::Series series : {s7::S7_200, s7::S7_200Smart, s7::S7_300, s7::S7_400, s7::S7_1200, s7::S7_1500})
        (void)s7::parseAddress(text, series);
}

void decodeReply(const std::vector<uint8_t> &reply, uint16_t quantity)
{
    for (AddressArea area : {AddressArea::Coil, AddressArea::DiscreteInput, AddressArea::InputRegister,
                             AddressArea::HoldingRegister}) {
        const uint8_t function = modbus::readFunction(area);
        (void)modbus::isException(reply, function);
        std::vector<uint8_t> data;
        std::string error;
        if (!modbus::decodeReadPdu(reply, function, quantity, &data, &error))
            continue;
        for (int type = HMI_VALUE_BOOL; type <= HMI_VALUE_STRING; ++type) {
            for (ModbusWire::WordOrder order : {ModbusWire::WordOrder::Abcd, ModbusWire::WordOrder::Dcba}) {
                for (uint16_t offset : {uint16_t(0), uint16_t(quantity - 1), uint16_t(quantity)}) {
                    HmiValueView value{};
                    (void)modbus::decodeValue(data, modbus::isBitArea(area), 0, offset, type, order, &value, &error);
                }
            }
        }
    }
    HmiValueView value{};
    value.type = HMI_VALUE_INT32;
    value.v.i32 = 70000;
    for (AddressArea area : {AddressArea::Coil, AddressArea::HoldingRegister}) {
        std::string error;
        const std::vector<uint8_t> request =
            modbus::encodeWritePdu({area, 10}, value, ModbusWire::WordOrder::Abcd, &error);
        (void)modbus::checkWriteReply(request, reply, &error);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    if (data[0] == 0) {
        parseAddresses(std::string(reinterpret_cast<const char *>(data + 1), size - 1));
        return 0;
    }
    decodeReply(std::vector<uint8_t>(data + 2, data + size), uint16_t(data[1]) + 1);
    return 0;
}
