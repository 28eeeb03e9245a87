// The one table of HMI tag types and the serial-line rule beside it.

#include <hmi-schema/HmiTagTypes.h>

#include <gtest/gtest.h>

using namespace Hmi;

namespace {

// Marks a type that must get no driver value. The loop picks its branch by this number, so it must
// stay distinct from the driver values in the table.
constexpr int kRefused = -1;

} // namespace

// Where the old copies disagreed: the designer gave WORD, DWORD, FLOAT, DOUBLE,
// ULINT and LWORD no registers, the driver host read FLOAT32, LINT and any
// unknown name as LREAL.
TEST(TagTypes, EveryViewOfTheTable)
{
    // Names are trimmed and matched in any letter case. Registers are 16 bits wide, so DINT takes
    // 2 and LREAL 4. The columns are independent: STRING has a driver value but no registers,
    // INT64 has a group but no service name although LINT has one, and ULINT is known while UINT64
    // is not.
    const struct
    {
        const char *type;
        int registers;
        // The size when the second argument of tagTypeRegisters is true; BOOL alone has one there,
        // a single point.
        int bitPoints;
        TagTypeGroup group;
        const char *serviceName;
        // An int rather than the enum, so that it can also hold kRefused.
        int driverType;
    } cases[] = {
        {"BOOL", 0, 1, TagTypeGroup::Bool, "BOOL", HMI_VALUE_BOOL},
        {" bool ", 0, 1, TagTypeGroup::Bool, "BOOL", HMI_VALUE_BOOL},
        {"int", 1, 0, TagTypeGroup::Int16, "INT16", HMI_VALUE_INT16},
        {"INT16", 1, 0, TagTypeGroup::Int16, "INT16", HMI_VALUE_INT16},
        {"UINT", 1, 0, TagTypeGroup::UInt16, "UINT16", HMI_VALUE_UINT16},
        {"WORD", 1, 0, TagTypeGroup::UInt16, "UINT16", HMI_VALUE_UINT16},
        {"DINT", 2, 0, TagTypeGroup::Int32, "INT32", HMI_VALUE_INT32},
        {"UDINT", 2, 0, TagTypeGroup::UInt32, "UINT32", HMI_VALUE_UINT32},
        {"DWORD", 2, 0, TagTypeGroup::UInt32, "UINT32", HMI_VALUE_UINT32},
        {"REAL", 2, 0, TagTypeGroup::Float32, "FLOAT32", HMI_VALUE_REAL},
        {"FLOAT", 2, 0, TagTypeGroup::Float32, "FLOAT32", HMI_VALUE_REAL},
        {"FLOAT32", 2, 0, TagTypeGroup::Float32, "FLOAT32", HMI_VALUE_REAL},
        {"LREAL", 4, 0, TagTypeGroup::Float64, "FLOAT64", HMI_VALUE_LREAL},
        {"double", 4, 0, TagTypeGroup::Float64, "FLOAT64", HMI_VALUE_LREAL},
        {"LINT", 4, 0, TagTypeGroup::Int64, "INT64", kRefused},
        {"INT64", 4, 0, TagTypeGroup::Int64, "", kRefused},
        {"ULINT", 4, 0, TagTypeGroup::UInt64, "INT64", kRefused},
        {"LWORD", 4, 0, TagTypeGroup::UInt64, "INT64", kRefused},
        {"STRING", 0, 0, TagTypeGroup::String, "", HMI_VALUE_STRING},
        {"UINT64", 0, 0, TagTypeGroup::None, "", kRefused},
        {"BYTE", 0, 0, TagTypeGroup::None, "", kRefused},
        {"", 0, 0, TagTypeGroup::None, "", kRefused},
    };
    for (const auto &c : cases) {
        const QString type = QString::fromLatin1(c.type);
        EXPECT_EQ(tagTypeRegisters(type, false), c.registers) << c.type;
        EXPECT_EQ(tagTypeRegisters(type, true), c.bitPoints) << c.type;
        EXPECT_EQ(tagTypeGroup(type), c.group) << c.type;
        EXPECT_EQ(tagTypeServiceName(type), QString::fromLatin1(c.serviceName)) << c.type;
        // 99 stands for "not written": an accepted type must replace it and a refused one must
        // leave it. Both variables are fresh in each round, so no earlier result can satisfy a
        // check.
        HmiValueType driver = HmiValueType(99);
        QString error;
        EXPECT_EQ(tagTypeDriverValue(type, &driver, &error), c.driverType != kRefused) << c.type;
        if (c.driverType != kRefused) {
            EXPECT_EQ(int(driver), c.driverType) << c.type;
            EXPECT_TRUE(error.isEmpty()) << c.type;
        } else {
            EXPECT_EQ(int(driver), 99) << c.type;
            EXPECT_FALSE(error.isEmpty()) << c.type;
        }
    }
}

// An unknown name is quoted trimmed but in its own letter case, whereas a known type without a
// driver value is named in upper case: "lint" is reported as LINT.
TEST(TagTypes, DriverRefusalsSayWhy)
{
    HmiValueType driver = HMI_VALUE_BOOL;
    QString error;
    EXPECT_FALSE(tagTypeDriverValue(QStringLiteral(" int8 "), &driver, &error));
    EXPECT_EQ(error, QStringLiteral("unknown tag type \"int8\""));
    EXPECT_FALSE(tagTypeDriverValue(QString(), &driver, &error));
    EXPECT_EQ(error, QStringLiteral("unknown tag type \"\""));
    EXPECT_FALSE(tagTypeDriverValue(QStringLiteral("lint"), &driver, &error));
    EXPECT_EQ(error, QStringLiteral("tag type LINT has no driver value type"));
    // The error pointer may be null; the refusal is still returned.
    EXPECT_FALSE(tagTypeDriverValue(QStringLiteral("ULINT"), &driver, nullptr));
    // After four refusals the value set at the start must still be there.
    EXPECT_EQ(driver, HMI_VALUE_BOOL);
}

TEST(TagTypes, SerialLinks)
{
    // A disabled connection is not serial, whatever else it says. Otherwise a recognised link
    // decides over the driver: "RS232" with modbus-tcp is serial, "Ethernet" with modbus-rtu is
    // not. With a blank link or one such as "usb", the driver name decides, again in any letter
    // case, and with both blank the answer is no.
    const struct
    {
        bool enabled;
        const char *link;
        const char *driver;
        bool serial;
    } cases[] = {
        {false, "rs485", "modbus-rtu", false},
        {true, " RS232 ", "modbus-tcp", true},
        {true, "rs485", "", true},
        {true, "rs422", "", true},
        {true, "Ethernet", "modbus-rtu", false},
        {true, "inproc", "modbus-rtu", false},
        {true, "", "Modbus-RTU", true},
        {true, "usb", "Siemens-PPI", true},
        {true, "", "omron-hostlink", true},
        {true, "", "modbus-ascii", true},
        {true, "", "lg-cnet", true},
        {true, "", "panasonic-mewtocol", true},
        {true, "", "saia-spb", true},
        {true, "", "fx-program-port", true},
        {true, "", "any-serial", true},
        {true, "tcp", "modbus-tcp", false},
        {true, "", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(connectionLinkIsSerial(c.enabled, QString::fromLatin1(c.link), QString::fromLatin1(c.driver)), c.serial)
            << c.link << " " << c.driver;
}
