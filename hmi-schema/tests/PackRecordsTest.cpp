// The one reading of a pack's connections and tags, which the designer and the runtime both take: each case a
// member as a file may hold it and what both sides then hold.

#include <hmi-schema/HmiPackRecords.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Hmi;

namespace {

QJsonObject objectOf(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

TEST(PackRecords, AConnectionReadsItsBoundsDefaultsAndOlderForm)
{
    const struct
    {
        const char *json;
        const char *link;
        const char *host;
        int port;
        int station;
        int dataBits;
        int stopBits;
        int timeoutMs;
        int reconnectMs;
    } cases[] = {
        {R"({"id":"c"})", "inproc", "", 502, 1, 8, 1, 1000, 3000},
        // A retry or a wait shorter than the bound would keep a driver spinning on a dead link.
        {R"({"id":"c","driver":"modbus_tcp","reconnectMs":10,"timeoutMs":5})", "ethernet", "", 502, 1, 8, 1, 50, 50},
        {R"({"id":"c","driver":"modbus_tcp","reconnectMs":50,"timeoutMs":50})", "ethernet", "", 502, 1, 8, 1, 50, 50},
        {R"({"id":"c","driver":"modbus_rtu","dataBits":9,"stopBits":0})", "rs485", "", 502, 1, 8, 1, 1000, 3000},
        {R"({"id":"c","driver":"modbus_rtu","dataBits":4,"stopBits":3})", "rs485", "", 502, 1, 5, 2, 1000, 3000},
        // Every serial protocol of the catalogue runs over RS-485 unless the file names the link.
        {R"({"id":"c","driver":"s7_ppi"})", "rs485", "", 502, 1, 8, 1, 1000, 3000},
        {R"({"id":"c","driver":"panasonic_mewtocol"})", "rs485", "", 502, 1, 8, 1, 1000, 3000},
        {R"({"id":"c","driver":"modbus_rtu","link":"rs232"})", "rs232", "", 502, 1, 8, 1, 1000, 3000},
        // The older form's parameters where the members are absent; the members win where both are.
        {R"({"id":"c","driver":"s7","params":{"host":"10.0.0.2","port":102,"unitId":3}})", "ethernet", "10.0.0.2",
         102, 3, 8, 1, 1000, 3000},
        {R"({"id":"c","driver":"s7","params":{"station":4}})", "ethernet", "", 502, 4, 8, 1, 1000, 3000},
        {R"({"id":"c","host":"h","port":7,"station":2,"params":{"host":"10.0.0.2","port":102,"unitId":3}})", "inproc",
         "h", 7, 2, 8, 1, 1000, 3000},
        // A value of another type reads as the default.
        {R"({"id":"c","port":"102","reconnectMs":"10"})", "inproc", "", 502, 1, 8, 1, 1000, 3000},
    };
    for (const auto &c : cases) {
        const ConnectionRecord read = readConnectionRecord(objectOf(c.json));
        EXPECT_EQ(read.link, QLatin1String(c.link)) << c.json;
        EXPECT_EQ(read.host, QLatin1String(c.host)) << c.json;
        EXPECT_EQ(read.port, c.port) << c.json;
        EXPECT_EQ(read.station, c.station) << c.json;
        EXPECT_EQ(read.dataBits, c.dataBits) << c.json;
        EXPECT_EQ(read.stopBits, c.stopBits) << c.json;
        EXPECT_EQ(read.timeoutMs, c.timeoutMs) << c.json;
        EXPECT_EQ(read.reconnectMs, c.reconnectMs) << c.json;
    }
    const ConnectionRecord maps = readConnectionRecord(
        objectOf(R"({"id":"c","maps":[{"address":"D1"},{"tag":"A","address":"D2"},{"tag":"B","address":"D3","rw":"r"}]})"));
    ASSERT_EQ(maps.maps.size(), 2) << "a map without a tag is dropped";
    EXPECT_EQ(maps.maps.at(0).rw, QStringLiteral("rw"));
    EXPECT_EQ(maps.maps.at(1).rw, QStringLiteral("r"));
}

TEST(PackRecords, ATagReadsItsOlderKeysAddressPartsAndTypeRules)
{
    const struct
    {
        const char *json;
        const char *id;
        const char *connection;
        const char *address;
        const char *area;
        const char *offset;
        int bit;
        int cycleMs;
        int confirm;
    } cases[] = {
        {R"({"id":" T1 "})", "T1", "", "", "", "", -1, 200, 0},
        {R"({"name":"T1","connection":"P","pollMs":500,"confirm":true})", "T1", "P", "", "", "", -1, 500, 1},
        {R"({"id":"T1","name":"Other","connectionId":"P","connection":"Q","cycleMs":5})", "T1", "P", "", "", "", -1,
         20, 0},
        // The parts follow the address where only it is given, the address the parts where only they are.
        {R"({"id":"T1","address":"D100.3"})", "T1", "", "D100.3", "D", "100", 3, 200, 0},
        {R"({"id":"T1","address":"D:100"})", "T1", "", "D:100", "D", "100", -1, 200, 0},
        {R"({"id":"T1","addrType":"D","addrOffset":"100","addrBit":2})", "T1", "", "D100.2", "D", "100", 2, 200, 0},
        {R"({"id":"T1","addrType":"D","addrOffset":"D100"})", "T1", "", "D100", "D", "D100", -1, 200, 0},
        {R"({"id":"T1","address":"D7.1","addrType":"W","addrOffset":"9"})", "T1", "", "D7.1", "W", "9", 1, 200, 0},
        {R"({"id":"T1","address":"100"})", "T1", "", "100", "", "", -1, 200, 0},
    };
    for (const auto &c : cases) {
        const TagDef read = readTagRecord(objectOf(c.json));
        EXPECT_EQ(read.id, QLatin1String(c.id)) << c.json;
        EXPECT_EQ(read.connectionId, QLatin1String(c.connection)) << c.json;
        EXPECT_EQ(read.address, QLatin1String(c.address)) << c.json;
        EXPECT_EQ(read.addrType, QLatin1String(c.area)) << c.json;
        EXPECT_EQ(read.addrOffset, QLatin1String(c.offset)) << c.json;
        EXPECT_EQ(read.addrBit, c.bit) << c.json;
        EXPECT_EQ(read.cycleMs, c.cycleMs) << c.json;
        EXPECT_EQ(read.confirmWrite, c.confirm) << c.json;
    }
    // Limits, scaling, decimals and a unit only for the numbers; whole numbers keep no decimals.
    const TagDef real = readTagRecord(objectOf(R"({"id":"R","type":"REAL","decimals":9,"unit":"bar","min":-1})"));
    EXPECT_EQ(real.decimals, 6);
    EXPECT_EQ(real.unit, QStringLiteral("bar"));
    EXPECT_TRUE(real.hasMin);
    EXPECT_EQ(real.min, -1);
    EXPECT_FALSE(real.hasMax) << "a tag without a maximum is bounded by its type alone";
    const TagDef whole = readTagRecord(objectOf(R"({"id":"I","type":"INT","decimals":2,"max":"high"})"));
    EXPECT_EQ(whole.decimals, 0);
    EXPECT_FALSE(whole.hasMax) << "a maximum that is no number is none";
    const TagDef text = readTagRecord(
        objectOf(R"({"id":"S","type":"STRING","unit":"bar","min":0,"max":5,"scaleEnabled":true,"decimals":2})"));
    EXPECT_TRUE(text.unit.isEmpty());
    EXPECT_FALSE(text.hasMin || text.hasMax || text.scaleEnabled);
    EXPECT_EQ(text.decimals, 0);
    // The wait of a tag on a connection, and none for a tag of the panel's own.
    EXPECT_EQ(readTagRecord(objectOf(R"({"id":"A","connectionId":"P"})")).timeoutMs, 800);
    EXPECT_EQ(readTagRecord(objectOf(R"({"id":"A"})")).timeoutMs, 0);
    EXPECT_EQ(readTagRecord(objectOf(R"({"id":"A","kind":" ","scope":""})")).kind, QStringLiteral("plc"));
}

TEST(PackRecords, ATagsLimitsAreWrittenAsTheyWereRead)
{
    // A numeric tag's min and max as the file gives them, and the members the written form then holds.
    const struct
    {
        const char *json;
        const char *written;
    } cases[] = {
        {R"({"type":"INT"})", "{}"},
        {R"({"type":"REAL","min":-2.5})", R"({"min":-2.5})"},
        {R"({"type":"DINT","max":7})", R"({"max":7})"},
        {R"({"type":"INT","min":0,"max":100})", R"({"max":100,"min":0})"},
        {R"({"type":"INT","min":"0","max":null})", "{}"},
        {R"({"type":"BOOL","min":0,"max":1})", "{}"},
    };
    for (const auto &c : cases) {
        const TagDef read = readTagRecord(objectOf(c.json));
        QJsonObject written;
        writeTagLimits(&written, read.hasMin, read.min, read.hasMax, read.max);
        EXPECT_EQ(QJsonDocument(written).toJson(QJsonDocument::Compact), QByteArray(c.written)) << c.json;
    }
}
