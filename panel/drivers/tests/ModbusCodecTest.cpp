#include <drivers/modbus/ModbusCodec.h>

#include <gtest/gtest.h>

using namespace hmi;
using namespace hmi::modbus;
using Bytes = std::vector<uint8_t>;

TEST(ModbusCodec, AddressTexts)
{
    struct Case { const char *text; bool ok; AddressArea area; unsigned offset; const char *error; };
    const Case cases[] = {
        {" Coil:7 ", true, AddressArea::Coil, 7, ""},
        {"di:0x1f", true, AddressArea::DiscreteInput, 31, ""},
        {"hr:010", true, AddressArea::HoldingRegister, 8, ""},
        {"HR: 10", true, AddressArea::HoldingRegister, 10, ""},
        {"4x0", true, AddressArea::HoldingRegister, 0, ""},
        {"0x10", true, AddressArea::Coil, 10, ""},
        {"3x65535", true, AddressArea::InputRegister, 65535, ""},
        {"3x65536", false, AddressArea::Coil, 0, "invalid Modbus zero-based address"},
        {"465536", true, AddressArea::HoldingRegister, 65535, ""},
        {"465537", false, AddressArea::Coil, 0, "invalid Modbus reference address"},
        {"40000", false, AddressArea::Coil, 0, "invalid Modbus reference address"},
        {"40001", true, AddressArea::HoldingRegister, 0, ""},
        {"30010", true, AddressArea::InputRegister, 9, ""},
        {"00001", true, AddressArea::Coil, 0, ""},
        {"4001", true, AddressArea::HoldingRegister, 4001, ""},
        {"20001", true, AddressArea::HoldingRegister, 20001, ""},
        {"1", true, AddressArea::HoldingRegister, 1, ""},
        {"x", false, AddressArea::Coil, 0, "invalid Modbus zero-based address"},
        {"", false, AddressArea::Coil, 0, "invalid Modbus zero-based address"},
        {"4x", false, AddressArea::Coil, 0, "invalid Modbus zero-based address"},
        {"hr:", false, AddressArea::Coil, 0, "invalid Modbus zero-based address"},
        {"hr:-1", false, AddressArea::Coil, 0, "invalid Modbus zero-based address"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Address a;
        std::string error = "before";
        ASSERT_EQ(parseAddress(c.text, &a, &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(a.area, c.area);
            EXPECT_EQ(a.offset, c.offset);
            EXPECT_EQ(error, "before");
        } else {
            EXPECT_EQ(error, c.error);
        }
    }
    std::string error;
    EXPECT_FALSE(parseAddress("1", nullptr, &error));
    EXPECT_EQ(error, "null address output");
}

TEST(ModbusCodec, ResponsesAndValues)
{
    std::string error;
    Bytes data;
    EXPECT_FALSE(decodeReadPdu({0x83, 0x02}, 3, 1, &data, &error));
    EXPECT_EQ(error, "Modbus exception 2");
    EXPECT_FALSE(decodeReadPdu({0x83, 0x02}, 4, 1, &data, &error));
    EXPECT_EQ(error, "unexpected Modbus response");
    EXPECT_FALSE(decodeReadPdu({0x03}, 3, 1, &data, &error));
    EXPECT_EQ(error, "short Modbus response");
    EXPECT_TRUE(decodeReadPdu({0x01, 0x02, 0xff, 0x03}, 1, 10, nullptr, &error));
    EXPECT_FALSE(decodeReadPdu({0x01, 0x01, 0xff}, 1, 10, nullptr, &error));
    EXPECT_EQ(error, "short Modbus payload");

    ASSERT_TRUE(decodeReadPdu({0x03, 0x04, 0x00, 0x01, 0x00, 0x02}, 3, 2, &data, &error));
    HmiValueView v;
    ASSERT_TRUE(decodeValue(data, false, 0, 0, HMI_VALUE_INT16, &v, &error));
    EXPECT_EQ(v.v.i16, 1);
    ASSERT_TRUE(decodeValue(data, false, 0, 1, HMI_VALUE_INT16, &v, &error));
    EXPECT_EQ(v.v.i16, 2);
    ASSERT_TRUE(decodeValue(data, false, 0, 0, HMI_VALUE_INT32, &v, &error));
    EXPECT_EQ(v.v.i32, 65538);
    EXPECT_FALSE(decodeValue(data, false, 0, 1, HMI_VALUE_INT32, &v, &error));
    EXPECT_EQ(error, "register value outside response");
    EXPECT_FALSE(decodeValue(data, false, 0, 0, HMI_VALUE_STRING, &v, &error));
    EXPECT_EQ(error, "unsupported register value type");
    ASSERT_TRUE(decodeValue({0x40, 0x49, 0x0f, 0xdb}, false, 0, 0, HMI_VALUE_REAL, &v, &error));
    EXPECT_FLOAT_EQ(v.v.f32, 3.14159274f);

    const bool bits[] = {true, false, true};
    for (uint16_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(decodeValue({0x05}, true, 10, uint16_t(10 + i), HMI_VALUE_INT16, &v, &error));
        EXPECT_EQ(v.type, HMI_VALUE_BOOL);
        EXPECT_EQ(v.v.b, bits[i]);
    }
    EXPECT_FALSE(decodeValue({0x05}, true, 0, 8, HMI_VALUE_BOOL, &v, &error));
    EXPECT_EQ(error, "bit offset outside response");
}

TEST(ModbusCodec, Requests)
{
    std::string error;
    HmiValueView on{};
    on.type = HMI_VALUE_BOOL;
    on.v.b = true;
    EXPECT_EQ(encodeWriteSinglePdu({AddressArea::Coil, 0}, on, &error), (Bytes{5, 0, 0, 0xff, 0}));
    HmiValueView minus2{};
    minus2.type = HMI_VALUE_INT16;
    minus2.v.i16 = -2;
    EXPECT_EQ(encodeWriteSinglePdu({AddressArea::HoldingRegister, 1}, minus2, &error), (Bytes{6, 0, 1, 0xff, 0xfe}));
    HmiValueView real{};
    real.type = HMI_VALUE_REAL;
    EXPECT_TRUE(encodeWriteSinglePdu({AddressArea::HoldingRegister, 1}, real, &error).empty());
    EXPECT_EQ(error, "single write supports coil and 16-bit holding register only");
    EXPECT_TRUE(encodeWriteSinglePdu({AddressArea::DiscreteInput, 1}, on, &error).empty());
    EXPECT_EQ(encodeReadPdu(3, 10, 2), (Bytes{3, 0, 10, 0, 2}));
}
