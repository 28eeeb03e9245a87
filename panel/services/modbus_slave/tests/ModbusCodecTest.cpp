#include <services/modbus_slave/ModbusRegisterCodec.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

TEST(ModbusRegisterCodec, EncodesByTypeAndWordOrder)
{
    struct Case { const char *type; QVariant value; const char *order; const char *image; };
    const Case cases[] = {
        {"INT16", 40000, "ABCD", "7F FF"},
        {"INT16", -40000, "ABCD", "80 00"},
        {"INT16", 2.5, "ABCD", "00 03"},
        {"INT16", -2.5, "ABCD", "FF FD"},
        {"INT16", 0x1234, "DCBA", "34 12"},
        {"INT16", 0x1234, "BADC", "34 12"},
        {"INT16", 0x1234, "CDAB", "12 34"},
        {"UINT16", -5, "ABCD", "00 00"},
        {"UINT32", 5e9, "ABCD", "FF FF FF FF"},
        {"INT32", std::nan(""), "ABCD", "00 00 00 00"},
        {"FLOAT32", 1.0, "ABCD", "3F 80 00 00"},
        {"FLOAT32", 1.0, "CDAB", "00 00 3F 80"},
        {"FLOAT32", 1.0, "BADC", "80 3F 00 00"},
        {"FLOAT32", 1.0, "DCBA", "00 00 80 3F"},
        {" real ", 1.0, "cdab", "3F 80 00 00"},
        {"LINT", -1, "ABCD", "FF FF FF FF FF FF FF FF"},
        {"FLOAT64", 1.0, "CDAB", "00 00 3F F0 00 00 00 00"},
        {"ULINT", 1e30, "ABCD", "FF FF FF FF FF FF FF FF"},
        {"BOOL", true, "ABCD", ""},
        {"STRING", QStringLiteral("x"), "ABCD", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hex(Hmi::modbusEncodeRegisters(QString::fromLatin1(c.type), c.value, QString::fromLatin1(c.order))),
                  QString::fromLatin1(c.image))
            << c.type << " " << c.order;
}

TEST(ModbusRegisterCodec, DecodesAndRoundTrips)
{
    const QByteArray ff8(8, char(0xFF));
    EXPECT_EQ(Hmi::modbusDecodeRegisters(QStringLiteral("ULINT"), ff8, QStringLiteral("ABCD")).toDouble(),
              18446744073709551615.0);
    EXPECT_EQ(Hmi::modbusDecodeRegisters(QStringLiteral("INT64"), ff8, QStringLiteral("ABCD")).toDouble(), -1.0);
    EXPECT_EQ(Hmi::modbusDecodeRegisters(QStringLiteral("UINT16"), QByteArray(2, char(0xFF)), "ABCD").toInt(), 65535);
    EXPECT_EQ(Hmi::modbusDecodeRegisters(QStringLiteral("INT16"), QByteArray(2, char(0xFF)), "ABCD").toInt(), -1);
    EXPECT_FALSE(Hmi::modbusDecodeRegisters(QStringLiteral("INT16"), QByteArray(3, 0), "ABCD").isValid());
    EXPECT_FALSE(Hmi::modbusDecodeRegisters(QStringLiteral("FLOAT32"), QByteArray(2, 0), "ABCD").isValid());
    EXPECT_FALSE(Hmi::modbusDecodeRegisters(QStringLiteral("BOOL"), QByteArray(2, 0), "ABCD").isValid());

    struct Trip { const char *type; QVariant value; };
    const Trip trips[] = {{"INT16", -32768}, {"INT16", 32767}, {"UINT16", 65535}, {"INT32", -2147483647 - 1},
                          {"UINT32", 4294967295.0}, {"FLOAT32", 0.15625}, {"FLOAT64", -1234.5678},
                          {"INT64", -9007199254740992.0}, {"ULINT", 9007199254740992.0}, {"WORD", 4660}};
    for (const char *order : {"ABCD", "CDAB", "BADC", "DCBA"}) {
        for (const Trip &t : trips) {
            const QByteArray image = Hmi::modbusEncodeRegisters(QString::fromLatin1(t.type), t.value, order);
            EXPECT_EQ(Hmi::modbusDecodeRegisters(QString::fromLatin1(t.type), image, order).toDouble(),
                      t.value.toDouble())
                << t.type << " " << order;
        }
    }
}
