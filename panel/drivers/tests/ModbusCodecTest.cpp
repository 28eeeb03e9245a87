/*
 * Pins the Modbus codec's behaviour as tables of inputs with exact expected bytes, values and
 * error texts, with no device or line involved. Address texts become an area and a zero-based
 * offset, which then go into read and write requests. Replies go the other way: a read reply is
 * checked and stripped to its payload, from which single values are decoded, while a write reply
 * is judged against the request it answers. The tests share no state, and since error texts are
 * compared word for word, rewording one in the codec breaks them.
 */
#include <drivers/modbus/ModbusCodec.h>

#include <gtest/gtest.h>

using namespace hmi;
using namespace hmi::modbus;
using Bytes = std::vector<uint8_t>;
using ModbusWire::WordOrder;

TEST(ModbusCodec, AddressTexts)
{
    // When ok is false, area and offset are fillers and are not compared; only the error text is.
    struct Case { const char *text; bool ok; AddressArea area; unsigned offset; const char *error; };
    // The number of digits decides the reading. "40001" and "465536" are one-based references,
    // giving offsets 0 and 65535, so "40000" would fall below zero and "465537" past the end.
    // "4001" is too short for a reference and "20001" starts with no known area digit, so both are
    // plain holding register offsets. A leading "0x" names the coil area with decimal 10 behind
    // it, but after "di:" it marks hex, 0x1f = 31. After "hr:" a leading zero means octal, 010 =
    // 8.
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
        // The marker text shows that a successful parse leaves the caller's error string
        // untouched.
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
    // An exception reply is the request's function with the top bit set, 3 | 0x80 = 0x83, followed
    // by the code.
    EXPECT_FALSE(decodeReadPdu({0x83, 0x02}, 3, 1, &data, &error));
    EXPECT_EQ(error, "Modbus exception 2");
    // The same bytes do not answer function 4, whose exception would start with 0x84, so the code
    // in them is not reported.
    EXPECT_FALSE(decodeReadPdu({0x83, 0x02}, 4, 1, &data, &error));
    EXPECT_EQ(error, "unexpected Modbus response");
    EXPECT_FALSE(decodeReadPdu({0x03}, 3, 1, &data, &error));
    EXPECT_EQ(error, "short Modbus response");
    // Ten coils need two bytes, eight bits in the first and two in the second. A null data output
    // is allowed when only the check is wanted.
    EXPECT_TRUE(decodeReadPdu({0x01, 0x02, 0xff, 0x03}, 1, 10, nullptr, &error));
    EXPECT_FALSE(decodeReadPdu({0x01, 0x01, 0xff}, 1, 10, nullptr, &error));
    EXPECT_EQ(error, "short Modbus payload");
    // A byte count beyond the quantity asked answers another request.
    EXPECT_FALSE(decodeReadPdu({0x03, 0x04, 0x00, 0x6b, 0x00, 0x02}, 3, 1, &data, &error));
    EXPECT_EQ(error, "long Modbus payload");
    EXPECT_FALSE(decodeReadPdu({0x01, 0x02, 0xff, 0x03}, 1, 8, nullptr, &error));
    EXPECT_EQ(error, "long Modbus payload");

    // Asserted because the decodes below read this payload: four bytes, registers 0 and 1, without
    // the function and byte count.
    ASSERT_TRUE(decodeReadPdu({0x03, 0x04, 0x00, 0x01, 0x00, 0x02}, 3, 2, &data, &error));
    HmiValueView v;
    ASSERT_TRUE(decodeValue(data, false, 0, 0, HMI_VALUE_INT16, WordOrder::Abcd, &v, &error));
    EXPECT_EQ(v.v.i16, 1);
    ASSERT_TRUE(decodeValue(data, false, 0, 1, HMI_VALUE_INT16, WordOrder::Abcd, &v, &error));
    EXPECT_EQ(v.v.i16, 2);
    // Two registers joined with the first one high: 0x00010002 = 65536 + 2 = 65538.
    ASSERT_TRUE(decodeValue(data, false, 0, 0, HMI_VALUE_INT32, WordOrder::Abcd, &v, &error));
    EXPECT_EQ(v.v.i32, 65538);
    // A 32-bit value at register 1 would also need register 2, which this two-register reply does
    // not hold.
    EXPECT_FALSE(decodeValue(data, false, 0, 1, HMI_VALUE_INT32, WordOrder::Abcd, &v, &error));
    EXPECT_EQ(error, "register value outside response");
    EXPECT_FALSE(decodeValue(data, false, 0, 0, HMI_VALUE_STRING, WordOrder::Abcd, &v, &error));
    EXPECT_EQ(error, "unsupported register value type");
    ASSERT_TRUE(decodeValue({0x40, 0x49, 0x0f, 0xdb}, false, 0, 0, HMI_VALUE_REAL, WordOrder::Abcd, &v, &error));
    EXPECT_FLOAT_EQ(v.v.f32, 3.14159274f);

    // 0x05 is binary 101 and bits count from the lowest, so addresses 10, 11 and 12 of a read that
    // began at 10 are on, off, on.
    const bool bits[] = {true, false, true};
    for (uint16_t i = 0; i < 3; ++i) {
        // INT16 is asked for on purpose: a bit area yields BOOL whatever type the caller passes.
        ASSERT_TRUE(decodeValue({0x05}, true, 10, uint16_t(10 + i), HMI_VALUE_INT16, WordOrder::Abcd, &v, &error));
        EXPECT_EQ(v.type, HMI_VALUE_BOOL);
        EXPECT_EQ(v.v.b, bits[i]);
    }
    // One byte covers offsets 0 to 7, so offset 8 is the first one outside.
    EXPECT_FALSE(decodeValue({0x05}, true, 0, 8, HMI_VALUE_BOOL, WordOrder::Abcd, &v, &error));
    EXPECT_EQ(error, "bit offset outside response");
}

// One value in each of the device's word orders: read back, and written by the function of its width.
TEST(ModbusCodec, WordOrdersOfReadsAndWrites)
{
    HmiValueView real{};
    real.type = HMI_VALUE_REAL;
    real.v.f32 = 12.5f; // 41 48 00 00
    HmiValueView lreal{};
    lreal.type = HMI_VALUE_LREAL;
    lreal.v.f64 = -2.0; // C0 00 00 00 00 00 00 00
    HmiValueView dint{};
    dint.type = HMI_VALUE_INT32;
    dint.v.i32 = 0x01020304;
    HmiValueView word{};
    word.type = HMI_VALUE_UINT16;
    word.v.u16 = 0x1234;
    struct Case {
        WordOrder order;
        Bytes real;
        Bytes lreal;
        Bytes dint;
        Bytes word;
    };
    // Cdab swaps the two registers of a 32-bit value, Badc the bytes inside each register, and
    // Dcba does both. A single register has no partner, so the word changes only under Badc and
    // Dcba. The 64-bit layout does not follow from a full register reversal: Cdab puts C0 00 in
    // the second register, whereas Dcba reverses all eight bytes.
    const Case cases[] = {
        {WordOrder::Abcd, {0x41, 0x48, 0, 0}, {0xc0, 0, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 4}, {0x12, 0x34}},
        {WordOrder::Cdab, {0, 0, 0x41, 0x48}, {0, 0, 0xc0, 0, 0, 0, 0, 0}, {3, 4, 1, 2}, {0x12, 0x34}},
        {WordOrder::Badc, {0x48, 0x41, 0, 0}, {0, 0xc0, 0, 0, 0, 0, 0, 0}, {2, 1, 4, 3}, {0x34, 0x12}},
        {WordOrder::Dcba, {0, 0, 0x48, 0x41}, {0, 0, 0, 0, 0, 0, 0, 0xc0}, {4, 3, 2, 1}, {0x34, 0x12}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.order));
        std::string error;
        HmiValueView v;
        ASSERT_TRUE(decodeValue(c.real, false, 0, 0, HMI_VALUE_REAL, c.order, &v, &error));
        // Exact comparison works here because 12.5 and -2.0 have exact binary forms.
        EXPECT_EQ(v.v.f32, 12.5f);
        ASSERT_TRUE(decodeValue(c.lreal, false, 0, 0, HMI_VALUE_LREAL, c.order, &v, &error));
        EXPECT_EQ(v.v.f64, -2.0);
        ASSERT_TRUE(decodeValue(c.dint, false, 0, 0, HMI_VALUE_INT32, c.order, &v, &error));
        EXPECT_EQ(v.v.i32, 0x01020304);
        ASSERT_TRUE(decodeValue(c.word, false, 0, 0, HMI_VALUE_UINT16, c.order, &v, &error));
        EXPECT_EQ(v.v.u16, 0x1234);

        // Function 16, address 10, two registers, four data bytes. The word order touches only the
        // value behind this header; address and count stay high byte first.
        Bytes pdu{16, 0, 10, 0, 2, 4};
        pdu.insert(pdu.end(), c.real.begin(), c.real.end());
        EXPECT_EQ(encodeWritePdu({AddressArea::HoldingRegister, 10}, real, c.order, &error), pdu);
        pdu = Bytes{16, 0, 10, 0, 4, 8};
        pdu.insert(pdu.end(), c.lreal.begin(), c.lreal.end());
        EXPECT_EQ(encodeWritePdu({AddressArea::HoldingRegister, 10}, lreal, c.order, &error), pdu);
        pdu = Bytes{16, 0, 10, 0, 2, 4};
        pdu.insert(pdu.end(), c.dint.begin(), c.dint.end());
        EXPECT_EQ(encodeWritePdu({AddressArea::HoldingRegister, 10}, dint, c.order, &error), pdu);
        // A one-register value goes out with function 6, which carries neither a register count
        // nor a byte count.
        pdu = Bytes{6, 0, 10};
        pdu.insert(pdu.end(), c.word.begin(), c.word.end());
        EXPECT_EQ(encodeWritePdu({AddressArea::HoldingRegister, 10}, word, c.order, &error), pdu);
    }
}

TEST(ModbusCodec, Requests)
{
    std::string error;
    HmiValueView on{};
    on.type = HMI_VALUE_BOOL;
    on.v.b = true;
    // A coil is switched on with FF 00, and the word order does not turn these bytes round.
    EXPECT_EQ(encodeWritePdu({AddressArea::Coil, 0}, on, WordOrder::Dcba, &error), (Bytes{5, 0, 0, 0xff, 0}));
    HmiValueView minus2{};
    minus2.type = HMI_VALUE_INT16;
    minus2.v.i16 = -2;
    EXPECT_EQ(encodeWritePdu({AddressArea::HoldingRegister, 1}, minus2, WordOrder::Abcd, &error),
              (Bytes{6, 0, 1, 0xff, 0xfe}));
    struct Refusal { Address address; int type; const char *error; };
    // The last row starts at a valid address, but a REAL takes two registers and the second would
    // be 65536.
    const Refusal refusals[] = {
        {{AddressArea::DiscreteInput, 1}, HMI_VALUE_BOOL, "write supports coil and holding register only"},
        {{AddressArea::InputRegister, 1}, HMI_VALUE_REAL, "write supports coil and holding register only"},
        {{AddressArea::HoldingRegister, 1}, HMI_VALUE_STRING, "unsupported register value type"},
        {{AddressArea::HoldingRegister, 1}, HMI_VALUE_BOOL, "unsupported register value type"},
        {{AddressArea::HoldingRegister, 65535}, HMI_VALUE_REAL, "register value outside address space"},
    };
    for (const Refusal &r : refusals) {
        HmiValueView value{};
        value.type = r.type;
        // Cleared so that the text of the row before cannot pass for this one's.
        error.clear();
        EXPECT_TRUE(encodeWritePdu(r.address, value, WordOrder::Abcd, &error).empty()) << r.error;
        EXPECT_EQ(error, r.error);
    }
    EXPECT_EQ(encodeReadPdu(3, 10, 2), (Bytes{3, 0, 10, 0, 2}));
}

TEST(ModbusCodec, WriteReplies)
{
    const Bytes single{6, 0, 1, 0xff, 0xfe};
    const Bytes multiple{16, 0, 10, 0, 2, 4, 0x41, 0x48, 0, 0};
    struct Case { Bytes request; Bytes reply; WriteReply answer; const char *error; };
    // Function 6 is confirmed by its request echoed whole, function 16 only by function, address
    // and count, so a full echo of it is a mismatch. An exception counts only for the function
    // sent: 16 answers with 0x90, so 0x86 does not match.
    const Case cases[] = {
        {single, single, WriteReply::Confirmed, ""},
        {single, {6, 0, 1, 0xff, 0xff}, WriteReply::Mismatch, ""},
        {single, {0x86, 3}, WriteReply::Exception, "Modbus exception 3"},
        {multiple, {16, 0, 10, 0, 2}, WriteReply::Confirmed, ""},
        {multiple, {16, 0, 10, 0, 1}, WriteReply::Mismatch, ""},
        {multiple, multiple, WriteReply::Mismatch, ""},
        {multiple, {0x90, 2}, WriteReply::Exception, "Modbus exception 2"},
        {multiple, {0x86, 2}, WriteReply::Mismatch, ""},
        {multiple, {}, WriteReply::Mismatch, ""},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_EQ(checkWriteReply(c.request, c.reply, &error), c.answer) << int(c.request[0]) << " " << c.reply.size();
        // A mismatch leaves the text empty; only an exception fills it, so callers must go by the
        // returned answer.
        EXPECT_EQ(error, c.error);
    }
}

// The function of each area for reads and for a write of each value type, the register width of
// each type, and the text of every exception code to each read function.
TEST(ModbusCodec, FunctionCodesWidthsAndExceptionTexts)
{
    struct Area
    {
        AddressArea area;
        uint8_t read;
        bool writable; // a coil takes a value of any type
    };
    // The cast values 4 and 200 are expected to act as holding registers, read with 3 and
    // writable.
    const Area areas[] = {
        {AddressArea::Coil, 1, true},           {AddressArea::DiscreteInput, 2, false}, {AddressArea::InputRegister, 4, false},
        {AddressArea::HoldingRegister, 3, true}, {AddressArea(4), 3, true},          {AddressArea(200), 3, true},
    };
    struct Type
    {
        int type;
        unsigned width;
        uint8_t write; // the function of a register write, 0: refused
    };
    // Types refused for registers, 99 among them, still report a width of 1, so a width does not
    // show that a type is supported.
    const Type types[] = {
        {HMI_VALUE_BOOL, 1, 0},   {HMI_VALUE_INT16, 1, 6},  {HMI_VALUE_UINT16, 1, 6},
        {HMI_VALUE_INT32, 2, 16}, {HMI_VALUE_UINT32, 2, 16}, {HMI_VALUE_REAL, 2, 16},
        {HMI_VALUE_LREAL, 4, 16}, {HMI_VALUE_STRING, 1, 0},  {99, 1, 0},
    };
    for (const Type &t : types)
        EXPECT_EQ(valueWidth(t.type), t.width) << t.type;
    for (const Area &a : areas) {
        SCOPED_TRACE(int(a.area));
        EXPECT_EQ(readFunction(a.area), a.read);
        EXPECT_EQ(encodeReadPdu(readFunction(a.area), 7, 1)[0], a.read);
        for (const Type &t : types) {
            SCOPED_TRACE(t.type);
            HmiValueView value{};
            value.type = t.type;
            // The area is decided before the type: a coil write is function 5 even for a STRING,
            // and a read-only area is refused even for a type registers accept.
            const uint8_t expected = a.area == AddressArea::Coil ? 5 : (a.writable ? t.write : 0);
            std::string error;
            const Bytes pdu = encodeWritePdu({a.area, 7}, value, ModbusWire::WordOrder::Abcd, &error);
            if (expected == 0) {
                EXPECT_TRUE(pdu.empty());
                EXPECT_EQ(error, a.writable ? "unsupported register value type" : "write supports coil and holding register only");
            } else {
                ASSERT_FALSE(pdu.empty());
                EXPECT_EQ(pdu[0], expected);
                // Function 16 has six header bytes plus two per register, so an LREAL makes 6 + 8
                // = 14; functions 5 and 6 always take five.
                EXPECT_EQ(pdu.size(), expected == 16 ? 6u + 2 * t.width : 5u);
            }
        }
    }
    for (uint8_t function = 1; function <= 4; ++function) {
        for (int code = 0; code <= 12; ++code) {
            std::string error;
            EXPECT_FALSE(decodeReadPdu({uint8_t(function | 0x80), uint8_t(code)}, function, 1, nullptr, &error));
            EXPECT_EQ(error, "Modbus exception " + std::to_string(code)) << int(function);
            // function % 4 + 1 picks a different read function, 1 to 2 and 4 round to 1, so the
            // exception belongs to another request.
            EXPECT_FALSE(decodeReadPdu({uint8_t(function | 0x80), uint8_t(code)}, function % 4 + 1, 1, nullptr, &error));
            EXPECT_EQ(error, "unexpected Modbus response") << int(function);
        }
    }
}
