/*
 * Checks the connection model without any user interface: reading and writing JSON, the link
 * chosen for a driver, the test for two connections reaching the same device, and the copying of
 * address maps between connections and tags. Connections are mostly built from short JSON texts,
 * so the reader's defaults and limits apply to them before the function under test sees them. Map
 * copying is tried in both directions, from tags into connections and back.
 */
#include "TestJson.h"

#include <tavrel/model/HmiModel.h>

#include <gtest/gtest.h>

namespace {

// Fields missing from the text get the reader's defaults, which later tests count on, such as the
// rs485 link for modbus-rtu.
HmiConnection connection(const char *json)
{
    return HmiConnection::fromJson(jsonObject(json));
}

} // namespace

TEST(Connections, ReadingClampsAndWrittenForm)
{
    // Holds a pointer to member, so that one loop can check different int fields. The member must
    // belong to HmiConnection itself.
    struct Clamp
    {
        const char *input;
        int HmiConnection::*member;
        int expected;
    };
    // Data bits stay within 5 to 8 and stop bits within 1 to 2, while both times have a floor of
    // 50 ms. Text such as "502x" is read up to the first character that is not a digit.
    const Clamp clamps[] = {
        {R"({"dataBits":9})", &HmiConnection::dataBits, 8},     {R"({"dataBits":4})", &HmiConnection::dataBits, 5},
        {R"({"stopBits":0})", &HmiConnection::stopBits, 1},     {R"({"stopBits":3})", &HmiConnection::stopBits, 2},
        {R"({"timeoutMs":10})", &HmiConnection::timeoutMs, 50}, {R"({"reconnectMs":0})", &HmiConnection::reconnectMs, 50},
        {R"({"port":"502x"})", &HmiConnection::port, 502},
        // An older file's parameters, which the panel runs with, are what the designer shows and writes back.
        {R"({"params":{"port":102,"unitId":3}})", &HmiConnection::port, 102},
        {R"({"params":{"port":102,"unitId":3}})", &HmiConnection::station, 3},
    };
    for (const Clamp &c : clamps)
        EXPECT_EQ(connection(c.input).*c.member, c.expected) << c.input;

    // Only id and driver are given, so the link is derived and the rest are defaults. The exact
    // text also shows which defaults are written and which, like the station, are left out. Keys
    // come in alphabetical order because QJsonObject sorts them.
    const HmiConnection rtu = connection(R"({"id":"c","driver":"modbus-rtu"})");
    EXPECT_EQ(rtu.link, "rs485");
    EXPECT_EQ(compact(rtu.toJson()),
              R"({"baudRate":9600,"driver":"modbus-rtu","driverVersion":"1.0.0","id":"c","link":"rs485","port":502})");
    const QJsonObject tcp = connection(R"({"id":"c","driver":"modbus-tcp","host":"h"})").toJson();
    EXPECT_EQ(tcp.value("port").toInt(), 502);
    EXPECT_FALSE(tcp.contains("baudRate"));

    // Clears fields that the constructor may have filled. Writing puts implicit and inproc back
    // for the empty driver and link, omits the empty version and keeps the id even when empty.
    HmiConnection blank;
    blank.driver.clear();
    blank.link.clear();
    blank.driverVersion.clear();
    EXPECT_EQ(compact(blank.toJson()), R"({"driver":"implicit","id":"","link":"inproc","port":502})");

    // An entry without a tag is dropped, while one without an address is kept with an empty
    // address. Access is written for U, which gave "r", and left out for T, which gave none.
    const HmiConnection mapped =
        connection(R"({"id":"c","maps":[{"address":"D1"},{"tag":"T"},{"tag":"U","address":"D2","rw":"r"}]})");
    ASSERT_EQ(mapped.maps.size(), 2);
    EXPECT_EQ(compact(mapped.toJson().value("maps").toArray()),
              R"([{"address":"","tag":"T"},{"address":"D2","rw":"r","tag":"U"}])");

    // The reader takes either an object with a "connections" array or the bare array, and skips
    // entries with an empty id.
    const QVector<HmiConnection> list = hmiConnectionsFromJson(jsonValue(R"({"connections":[{"id":""},{"id":"a"}]})"));
    ASSERT_EQ(list.size(), 1);
    // Reading does not merge ids that differ only in case, although the lookup on the next line
    // treats them as equal.
    EXPECT_EQ(hmiConnectionsFromJson(jsonValue(R"([{"id":"a"},{"id":"A"}])")).size(), 2);
    EXPECT_EQ(hmiIndexOfId(list, QStringLiteral("A")), 0);
}

TEST(Connections, DefaultLinkAndSharedEndpoints)
{
    // Empty, local and implicit mean inproc, with spaces and case ignored. The serial protocols
    // give rs485, and names without a serial match, even "simulation", end at ethernet.
    const char *table[][2] = {
        {"", "inproc"},          {" Local ", "inproc"},        {"implicit", "inproc"},
        {"modbus-rtu", "rs485"}, {"modbus-ascii", "rs485"},   {"omron-hostlink", "rs485"},
        {"melsec-fx-program", "rs485"}, {"modbus-tcp", "ethernet"}, {"omron-fins-udp", "ethernet"},
        {"s7-1200", "ethernet"}, {"simulation", "ethernet"},
    };
    for (const auto &row : table)
        EXPECT_EQ(Hmi::defaultLinkForDriver(QString::fromUtf8(row[0])), QString::fromUtf8(row[1])) << row[0];

    // Driver and host differ only in case here, which must not make them two devices.
    const HmiConnection a = connection(R"({"id":"a","driver":"modbus-tcp","link":"ethernet","host":"PLC.local"})");
    HmiConnection b = connection(R"({"id":"b","driver":"MODBUS-TCP","link":"ethernet","host":"plc.LOCAL"})");
    EXPECT_TRUE(hmiConnectionsShareEndpoint(a, b));
    b.station = 2;
    EXPECT_FALSE(hmiConnectionsShareEndpoint(a, b));
    // Back to the default station, so that the port, 503 against 502, is the only difference left.
    b.station = 1;
    b.port = 503;
    EXPECT_FALSE(hmiConnectionsShareEndpoint(a, b));

    const HmiConnection s1 = connection(R"({"id":"s1","driver":"modbus-rtu","interfaceName":"COM1"})");
    const HmiConnection s2 = connection(R"({"id":"s2","driver":"modbus-rtu","interfaceName":"com1"})");
    // With no interface name there is no known endpoint, so s3 does not even share one with
    // itself. The same goes for two implicit connections.
    const HmiConnection s3 = connection(R"({"id":"s3","driver":"modbus-rtu"})");
    EXPECT_TRUE(hmiConnectionsShareEndpoint(s1, s2));
    EXPECT_FALSE(hmiConnectionsShareEndpoint(s3, s3));
    EXPECT_FALSE(hmiConnectionsShareEndpoint(connection(R"({"id":"i"})"), connection(R"({"id":"j"})")));

    const QVector<HmiConnection> list = {connection(R"({"id":"A","driver":"modbus-tcp","host":"h"})"),
                                         connection(R"({"id":"other","driver":"modbus-tcp","host":"H"})")};
    // "a" and "A" count as the same connection, so the first list entry is skipped and the match
    // is "other". With that one removed, the answer is an empty string.
    const HmiConnection edited = connection(R"({"id":"a","driver":"modbus-tcp","host":"h"})");
    EXPECT_EQ(hmiFindDuplicateEndpointId(list, edited), "other");
    EXPECT_EQ(hmiFindDuplicateEndpointId(list.mid(0, 1), edited), "");
}

TEST(Connections, MapsRebuiltFromTagsAndAppliedBack)
{
    // Only T1 yields a map: T2 is internal, T3 has no address and T4 names an unknown connection.
    // PLC1 also has to find "plc1".
    QVector<HmiTag> tags = hmiTagsFromJson(jsonValue(R"([
        {"id":"T1","connectionId":"PLC1","address":"D100","rw":"r"},
        {"id":"T2","connectionId":"PLC1","address":"D200","kind":"Internal"},
        {"id":"T3","connectionId":"PLC1"},
        {"id":"T4","connectionId":"nowhere","address":"D1"}])"));
    QVector<HmiConnection> connections = {connection(R"({"id":"plc1"})"), connection(R"({"id":"empty"})")};
    // An old map on a connection that no tag uses. The rebuild must clear it and not merely add to
    // it.
    connections[1].maps.append(HmiConnectionMap{QStringLiteral("stale"), QStringLiteral("D9"), QStringLiteral("rw")});
    hmiRebuildConnectionMapsFromTags(tags, &connections);
    ASSERT_EQ(connections.at(0).maps.size(), 1);
    EXPECT_EQ(connections.at(0).maps.at(0).tag, "T1");
    EXPECT_EQ(connections.at(0).maps.at(0).address, "D100");
    EXPECT_EQ(connections.at(0).maps.at(0).rw, "r");
    EXPECT_TRUE(connections.at(1).maps.isEmpty());
    // A null target is allowed and must simply return, so there is nothing to compare afterwards.
    hmiRebuildConnectionMapsFromTags(tags, nullptr);

    // "PUMP1" must find the tag "Pump1". Its address is trimmed and split: " D100.3 " becomes area
    // D, offset 100 and bit 3, and the tag takes over the id "second".
    QVector<HmiConnection> holders = {connection(R"({"id":"first","maps":[{"tag":"other","address":"D5"}]})"),
                                      connection(R"({"id":"second","maps":[{"tag":"PUMP1","address":" D100.3 "}]})")};
    QVector<HmiTag> toFill = hmiTagsFromJson(jsonValue(R"([{"id":"Pump1"},{"id":"other","addrType":"M"}])"));
    hmiApplyConnectionMapsToTags(holders, &toFill);
    EXPECT_EQ(toFill.at(0).address, "D100.3");
    EXPECT_EQ(toFill.at(0).addrType, "D");
    EXPECT_EQ(toFill.at(0).addrOffset, "100");
    EXPECT_EQ(toFill.at(0).addrBit, 3);
    EXPECT_EQ(toFill.at(0).connectionId, "second");
    EXPECT_EQ(toFill.at(1).address, "M"); // its own area wins over the map
    hmiApplyConnectionMapsToTags(holders, nullptr);
}
