// The services document: profiles of the panel model (a device description
// fixture and the installed one), the check against them and the project,
// and the derived users, nodes and Modbus addresses.

#include "TestJson.h"

#include <tavrel/model/HmiModel.h>
#include <tavrel/store/HmiServicesConfig.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray deviceXml(const QByteArray &services)
{
    return "<Device><HMI_DEVICE panelId=\"P7\"><Services>" + services + "</Services></HMI_DEVICE></Device>";
}

const char kBaseProfile[] = R"("family": "f", "description": "d", "schemaVersion": 1, "transports": [], "limits": {},
    "options": [{"key": "enabled", "type": "bool"}])";
const QByteArray kModbusProfile = QByteArray("{\"service\": \"modbus-slave\", ") + kBaseProfile
    + R"(, "areas": [], "dataTypes": [{"id": "custom", "registers": 10}, {"id": "odd"}], "wordOrders": [], "exceptionModes": []})";
const QByteArray kOpcUaProfile = QByteArray("{\"service\": \"opcua-server\", ") + kBaseProfile
    + R"(, "securityPolicies": [], "securityModes": [], "authModes": [], "typeMap": {}})";
const QByteArray kMqttProfile = QByteArray("{\"service\": \"mqtt-client\", ") + kBaseProfile
    + R"(, "protocolVersions": [], "qos": [], "payloadFormats": [], "publishModes": [], "topicVariables": [], "tls": {}})";

// A profile set of the three valid profiles, with the given limits.
HmiServiceProfileSet validProfiles(const QTemporaryDir &dir, const QByteArray &limits = "{}")
{
    for (const auto &p : {std::make_pair("m.json", kModbusProfile), std::make_pair("o.json", kOpcUaProfile),
                          std::make_pair("q.json", kMqttProfile)}) {
        QByteArray text = p.second;
        text.replace("\"limits\": {}", "\"limits\": " + limits);
        EXPECT_TRUE(writeTestFile(dir.path() + "/" + p.first, text));
    }
    EXPECT_TRUE(writeTestFile(dir.path() + "/dev.xml", deviceXml(R"(<Service id="modbus-slave" profile="m.json"/>
        <Service id="opcua-server" profile="o.json"/><Service id="mqtt-client" profile="q.json"/>)")));
    return hmiLoadServiceProfiles(dir.path() + "/dev.xml");
}

HmiTag tag(const char *id, const char *type, const char *scope = "global", const char *rw = "rw")
{
    HmiTag t;
    t.id = QLatin1String(id);
    t.type = QLatin1String(type);
    t.scope = QLatin1String(scope);
    t.rw = QLatin1String(rw);
    return t;
}

HmiConnection serialConnection(const char *link, const char *port, bool enabled = true)
{
    HmiConnection c;
    c.link = QLatin1String(link);
    c.driver = QStringLiteral("modbus-rtu");
    c.serialPort = QLatin1String(port);
    c.enabled = enabled;
    return c;
}

} // namespace

TEST(HmiServices, LoadingProfiles)
{
    QTemporaryDir dir;
    EXPECT_TRUE(writeTestFile(dir.path() + "/nodevice.xml", "<Device><Other/></Device>"));
    HmiServiceProfileSet set = hmiLoadServiceProfiles(dir.path() + "/nodevice.xml");
    EXPECT_TRUE(set.panelId.isEmpty() && set.profiles.isEmpty() && set.error.isEmpty());
    set = hmiLoadServiceProfiles(dir.path() + "/absent.xml");
    EXPECT_EQ(set.error, QStringLiteral("cannot open %1").arg(dir.path() + "/absent.xml"));
    EXPECT_TRUE(writeTestFile(dir.path() + "/broken.xml", "<Device><HMI_DEVICE>"));
    EXPECT_FALSE(hmiLoadServiceProfiles(dir.path() + "/broken.xml").error.isEmpty());

    EXPECT_TRUE(writeTestFile(dir.path() + "/p/nolimits.json", R"({"service": "mqtt-client", "family": "f", "description": "d",
        "schemaVersion": 1, "transports": [], "protocolVersions": [], "qos": [], "payloadFormats": [],
        "publishModes": [], "topicVariables": [], "tls": {}})"));
    EXPECT_TRUE(writeTestFile(dir.path() + "/p/nokeys.json", QByteArray(kModbusProfile).replace(R"([{"key": "enabled", "type": "bool"}])",
                                                                                 R"([{"type": "bool"}, {"key": ""}])")));
    EXPECT_TRUE(writeTestFile(dir.path() + "/p/uaid.json", R"({"service": "opcua-server", "family": "f", "description": "d",
        "schemaVersion": 1, "transports": [], "limits": {}, "options": [{"key": "a"}]})"));
    EXPECT_TRUE(writeTestFile(dir.path() + "/p/bad.json", "{not json"));
    EXPECT_TRUE(writeTestFile(dir.path() + "/p/mb.json", kModbusProfile));
    EXPECT_TRUE(writeTestFile(dir.path() + "/p/enums.json", QByteArray(kMqttProfile).replace(R"([{"key": "enabled", "type": "bool"}])",
        R"([{"key": "n", "type": "enum", "enum": [1, 2, 5], "min": 1, "default": 2}, {"key": "s", "enum": ["a", 2]}, {"key": "e"}])")));
    EXPECT_TRUE(writeTestFile(dir.path() + "/dev.xml", deviceXml(R"(
        <Service id="modbus-slave" profile="p/missing.json"/>
        <Service id="mqtt-client" profile="p/nolimits.json"/>
        <Service id="modbus-slave" profile="p/nokeys.json"/>
        <Service id="x-server" profile="p/uaid.json"/>
        <Service id="opcua-server" profile="p/bad.json"/>
        <Service id="modbus-slave" profile="p/mb.json"/>
        <Service id="modbus-slave" profile="p/mb.json"/>
        <Service id="mqtt-client" profile="p/enums.json"/>)")));
    set = hmiLoadServiceProfiles(dir.path() + "/dev.xml");
    EXPECT_EQ(set.panelId, QStringLiteral("P7"));
    ASSERT_EQ(set.profiles.size(), 8);
    const QString base = QDir(dir.path()).absolutePath();
    struct Expect
    {
        bool valid;
        QString error;
    };
    const Expect expected[] = {
        {false, "cannot open " + base + "/p/missing.json"},
        {false, "missing limits; missing options"},
        {false, "options empty"},
        {false, "missing securityPolicies; missing securityModes; missing authModes; missing typeMap"},
        {false, "invalid JSON " + base + "/p/bad.json"},
        {true, QString()},
        {true, QString()},
        {true, QString()},
    };
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(set.profiles[i].valid, expected[i].valid) << i;
        EXPECT_EQ(set.profiles[i].error, expected[i].error) << i;
    }
    EXPECT_EQ(set.find("modbus-slave"), &set.profiles[5]) << "the first valid of several";
    EXPECT_EQ(set.find("opcua-server"), nullptr);
    EXPECT_EQ(set.find("MQTT-client"), nullptr);
    const QVector<HmiServiceOption> &options = set.find("mqtt-client")->options;
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options[0].enumValues, QStringList({"1", "2", "5"}));
    EXPECT_FALSE(options[0].enumIsString);
    EXPECT_TRUE(options[0].hasMin && !options[0].hasMax);
    EXPECT_EQ(options[0].defaultValue, QJsonValue(2));
    EXPECT_EQ(options[1].enumValues, QStringList({"a", "2"}));
    EXPECT_TRUE(options[1].enumIsString);
    EXPECT_FALSE(options[2].enumIsString) << "an empty enum";
    EXPECT_TRUE(options[2].defaultValue.isUndefined());
}

TEST(HmiServices, InstalledDeviceTypeOffersEveryServiceSafely)
{
    const HmiServiceProfileSet set = hmiLoadServiceProfiles(QStringLiteral(HMI_DATA_DIR "/Devicelist/Eng/QH700/QH707/QH707.xml"));
    EXPECT_TRUE(set.error.isEmpty()) << set.error.toStdString();
    EXPECT_EQ(set.panelId, QStringLiteral("QH707"));
    for (const char *id : {"modbus-slave", "opcua-server", "mqtt-client"}) {
        const HmiServiceProfile *profile = set.find(QLatin1String(id));
        ASSERT_NE(profile, nullptr) << id;
        EXPECT_EQ(profile->service, QLatin1String(id));
    }
    // Anonymous writes over an unencrypted policy are off unless the user turns them on.
    QHash<QString, QJsonValue> defaults;
    for (const HmiServiceOption &o : set.find("opcua-server")->options)
        defaults.insert(o.key, o.defaultValue);
    EXPECT_EQ(defaults.value("allowAnonymous"), QJsonValue(false));
    EXPECT_EQ(defaults.value("readOnly"), QJsonValue(true));
    EXPECT_FALSE(defaults.value("securityPolicies").toArray().contains("None"));
}

TEST(HmiServices, RegisterCounts)
{
    QTemporaryDir dir;
    const HmiServiceProfileSet set = validProfiles(dir);
    const HmiServiceProfile *profile = set.find("modbus-slave");
    ASSERT_NE(profile, nullptr);
    struct Case
    {
        const HmiServiceProfile *profile;
        const char *type;
        bool bit;
        int count;
    };
    const Case cases[] = {
        {nullptr, "real", false, 2}, {nullptr, "BOOL", true, 1},   {nullptr, "BOOL", false, 0},
        {nullptr, "INT16", true, 0}, {nullptr, " lreal ", false, 4}, {nullptr, "STRING", false, 0},
        {profile, "CUSTOM", false, 10}, {profile, "CUSTOM", true, 10}, {profile, "ODD", false, 0},
        {profile, "REAL", false, 2},
        // The runtime's widths, which the designer once lacked.
        {nullptr, "WORD", false, 1}, {nullptr, "dword", false, 2}, {nullptr, "FLOAT", false, 2},
        {nullptr, "DOUBLE", false, 4}, {nullptr, "ULINT", false, 4}, {nullptr, "LWORD", false, 4},
        {nullptr, "DWORD", true, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hmiModbusRegisterCount(c.profile, QLatin1String(c.type), c.bit), c.count) << c.type << c.bit;
}

TEST(HmiServices, CheckTable)
{
    QTemporaryDir dir;
    HmiServicesEditContext context;
    context.profiles = validProfiles(dir, R"({"maxClients": 6, "maxMaps": 2})");
    const QVector<HmiTag> tags{tag("Speed", "INT16"), tag("Flag", "BOOL"), tag("Temp", "REAL"),
                               tag("HMI_S_user", "INT16"), tag("Sess", "INT16", "SESSION")};
    const QVector<HmiConnection> connections{serialConnection("rs485", "/dev/ttyS3"),
                                             serialConnection("rs485", "COM1", false),
                                             serialConnection("ethernet", "COM1")};
    context.tags = &tags;
    context.connections = &connections;
    context.runtimePorts = {{8080, 8081, 502}};
    const QString okHash = hmiMakeSecretHash(QStringLiteral("pw"));
    struct Case
    {
        const char *name;
        QJsonObject document;
        QStringList messages;
        bool unsupportedProfiles = false;
    };
    const QString ua = QStringLiteral(R"({"opcuaServer": {"enabled": true, "users": [%1]}})");
    const auto doc = [](const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); };
    const Case cases[] = {
        {"empty", QJsonObject(), {}},
        {"schema version", jsonObject(R"({"schemaVersion": 2})"), {"unsupported schemaVersion"}},
        {"disabled services are never tested", jsonObject(R"({"modbusSlave": {"maps": [{"tag": "x"}]}, "mqtt": {"enabled": false, "tags": [{"tag": "x"}]}})"), {}},
        {"unsupported", jsonObject(R"({"modbusSlave": {"enabled": true, "tcp": {"enabled": false}}, "opcuaServer": {"enabled": true}, "mqtt": {"enabled": true}})"),
         {"model does not support modbus-slave", "model does not support opcua-server", "model does not support mqtt-client"}, true},
        {"default Modbus port against a runtime port", jsonObject(R"({"modbusSlave": {"enabled": true}})"), {"modbus port conflicts with runtime"}},
        {"Modbus on 4840 against OPC UA", jsonObject(R"({"modbusSlave": {"enabled": true, "tcp": {"listenPort": 4840}}, "opcuaServer": {"enabled": true, "allowAnonymous": true}})"),
         {"modbus port conflicts with opcua"}},
        {"maxClients above the profile's limit", jsonObject(R"({"modbusSlave": {"enabled": true, "tcp": {"listenPort": 1502, "maxClients": 7}}})"),
         {"modbus maxClients exceeds limit"}},
        {"RTU on COM2 against a master on ttyS3", jsonObject(R"({"modbusSlave": {"enabled": true, "tcp": {"enabled": false}, "rtu": {"enabled": true, "port": "com2"}}})"),
         {"serial port used by master"}},
        {"RTU on COM1", jsonObject(R"({"modbusSlave": {"enabled": true, "tcp": {"enabled": false}, "rtu": {"enabled": true, "port": "COM1"}}})"), {}},
        {"maps: too many, unknown, session, wrong area",
         jsonObject(R"({"modbusSlave": {"enabled": true, "tcp": {"enabled": false}, "maps": [{"tag": "Nope"},
            {"tag": "Sess", "area": "coil", "type": "REAL"}, {"tag": "Speed", "area": "coil"}]}})"),
         {"too many modbus maps", "unknown tag Nope", "session tag cannot be exposed", "type does not match area for Speed"}},
        {"REAL at 0 then INT16 at 1 overlaps", jsonObject(R"({"modbusSlave": {"enabled": true, "tcp": {"enabled": false}, "maps": [
            {"tag": "Temp", "area": "holding", "address": 0}, {"tag": "Speed", "area": "HOLDING", "address": 1}]}})"),
         {"address overlap"}},
        {"REAL at 0 then INT16 at 2, or input at 0", jsonObject(R"({"modbusSlave": {"enabled": true, "tcp": {"enabled": false}, "maps": [
            {"tag": "Temp", "area": "holding", "address": 0}, {"tag": "Speed", "area": "holding", "address": 2}]}})"), {}},
        {"input at 0 does not overlap holding", jsonObject(R"({"modbusSlave": {"enabled": true, "tcp": {"enabled": false}, "maps": [
            {"tag": "Temp", "area": "holding", "address": 0}, {"tag": "Temp", "area": "input", "address": 0, "type": "REAL"}]}})"), {}},
        {"OPC UA port, sampling, nodes", jsonObject(R"({"opcuaServer": {"enabled": true, "listenPort": 8080, "minSamplingMs": 10,
            "nodes": [{"tag": "Gone", "path": "a"}, {"tag": "HMI_S_user", "path": "p"}, {"tag": "Speed", "path": "p"}, {"tag": "Flag", "path": ""}, {"tag": "Temp", "path": ""}]}})"),
         {"opcua port conflicts with runtime", "minSamplingMs too small", "unknown tag Gone", "session tag cannot be exposed", "duplicate node path"}},
        {"no login method", jsonObject(R"({"opcuaServer": {"enabled": true, "allowAnonymous": false}})"), {"no login method"}},
        {"users differing by blanks, a hash without sha256$, a nameless user",
         doc(ua.arg(QStringLiteral(R"({"name": "ua", "passwordHash": "%1"}, {"name": " ua ", "passwordHash": "%1"},
             {"name": "old", "passwordHash": "md5$x"}, {"name": " ", "passwordHash": "%1"})").arg(okHash))),
         {"duplicate opcua user ua", "opcua user old: password must be salted hash", "opcua user name empty"}},
        {"MQTT limits and tags", jsonObject(R"({"mqtt": {"enabled": true, "publish": {"intervalMs": 50}, "tags": [{"tag": "Speed"}, {"tag": "Sess"}, {"tag": "x"}]}})"),
         {"intervalMs too small", "session tag cannot be exposed", "unknown tag x"}},
        {"values of the wrong type are named, not read as defaults",
         jsonObject(R"({"modbusSlave": {"enabled": true, "tcp": {"listenPort": "1502", "maxClients": 2.5}, "maps": {}},
            "opcuaServer": {"enabled": "yes"}, "mqtt": []})"),
         {"tcp.listenPort must be an integer", "tcp.maxClients must be an integer", "maps must be an array", "mqtt must be an object",
          "enabled must be a boolean", "modbus port conflicts with runtime"}},
    };
    for (const Case &c : cases) {
        HmiServicesEditContext used = context;
        if (c.unsupportedProfiles)
            used.profiles = HmiServiceProfileSet();
        QStringList got = hmiValidateServices(c.document, used);
        QStringList want = c.messages;
        if (QLatin1String(c.name).startsWith(QLatin1String("values of the wrong type"))) {
            got.sort();
            want.sort();
        }
        EXPECT_EQ(got, want) << c.name << ": " << got.join(" | ").toStdString();
    }
}

TEST(HmiServices, DerivedUsersNodesAndAddresses)
{
    QStringList messages;
    const QJsonArray users = hmiOpcUaUsersJson({{"  bob ", "", ""}, {"ann", " pw ", ""}, {"ann", "x", ""},
                                                {"kept", "", "sha256$00$11"}, {"", "pw", ""}},
                                               &messages);
    EXPECT_EQ(compact(users), QStringLiteral(R"([{"name":"bob"},{"name":"ann","password":" pw "},{"name":"kept","passwordHash":"sha256$00$11"}])"));
    EXPECT_EQ(messages, QStringList({"user bob needs a password", "duplicate user ann"}));
    EXPECT_EQ(hmiOpcUaUsersJson({{"bob", "", ""}}, nullptr).size(), 1);

    const QVector<HmiTag> tags{tag("Line1_Speed", "INT16"), tag("line1_x", "INT16"), tag("Line1_Sess", "INT16", "session"),
                               tag("HMI_S_a", "INT16"), tag("Line1_Ro", "BOOL", "global", "r")};
    EXPECT_EQ(compact(hmiOpcUaNodesForPrefix(tags, "Line1_")),
              QStringLiteral(R"([{"access":"rw","path":"Line1_Speed","tag":"Line1_Speed"},{"access":"r","path":"Line1_Ro","tag":"Line1_Ro"}])"));
    EXPECT_EQ(hmiOpcUaNodesForPrefix(tags, QString()).size(), 3);

    QJsonArray maps = jsonValue(R"([{"area": "coil", "type": "BOOL", "address": 9}, {"area": "holding", "type": "REAL"},
        {"area": "Coil", "type": "BOOL"}, {"area": "holding"}, {"area": "input", "type": "STRING"}, {"area": "input"}])").toArray();
    hmiAutoAssignModbusAddresses(&maps, nullptr);
    QList<int> addresses;
    for (const QJsonValue &m : maps)
        addresses << m.toObject().value("address").toInt();
    EXPECT_EQ(addresses, QList<int>({0, 0, 1, 2, 0, 1}));
    EXPECT_FALSE(maps.at(3).toObject().contains("type")) << "the map's type itself is not changed";
    hmiAutoAssignModbusAddresses(nullptr, nullptr);

    EXPECT_EQ(hmiNormalizePanelSerialPort(" com2 "), QStringLiteral("/dev/ttyS3"));
    EXPECT_EQ(hmiNormalizePanelSerialPort("COM1"), QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(hmiNormalizePanelSerialPort("ttyS1"), QString());
    HmiConnection tcpDriver = serialConnection("tcp", "");
    tcpDriver.driver = QStringLiteral("Omron-Hostlink");
    EXPECT_TRUE(hmiConnectionUsesSerialPort(tcpDriver));
    tcpDriver.link = QStringLiteral("ethernet");
    EXPECT_FALSE(hmiConnectionUsesSerialPort(tcpDriver));
}
