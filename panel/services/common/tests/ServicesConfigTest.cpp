/*
 * Drives the services configuration through small JSON texts and compares the parsed fields, the
 * active flags and the exact error texts. world() supplies a fixed tag table and one serial
 * connection in place of a running panel, and parse() hands the text to servicesConfigFromJson,
 * which both reads the sections and checks them. The modbus, opcua and mqtt builders wrap a
 * section that is valid apart from what a row passes in, so an error can be traced to that row.
 * Messages are compared whole, so changing a rule's wording or order shows up here.
 */
#include <services/common/ServicesConfig.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtNumeric>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

Hmi::ServiceWorld world()
{
    Hmi::ServiceWorld w;
    w.panelId = QStringLiteral("panel7");
    w.serial = QStringLiteral("SN42");
    // A name outside the table comes back with found false and an empty type. The rw, minLevel,
    // scope and session fields keep their defaults, so HMI_S_Shift differs from T1 only by its
    // name and texts, and it is the name that makes the checks refuse it as a session tag.
    w.lookupTag = [](const QString &name) {
        static const QHash<QString, QString> types = {
            {"T1", "INT"}, {"T2", "INT"}, {"F", "REAL"}, {"B", "BOOL"}, {"S", "STRING"},
            {"D", "DINT"}, {"HMI_S_Shift", "INT"}, {"W", "WORD"}, {"X", "TIME"}};
        Hmi::ServiceTagView v;
        v.found = types.contains(name);
        v.name = name;
        v.type = types.value(name);
        v.comment = QStringLiteral("c-") + name;
        v.unit = QStringLiteral("u");
        return v;
    };
    // This line is held by a master connection, so an RTU slave on COM1, which is the same
    // /dev/ttyS1, is refused; COM2 stays free.
    Hmi::ServiceConnectionView rs232{"plc1", "modbus-rtu", "rs232", "", "/dev/ttyS1", true};
    w.connections = {rs232};
    return w;
}

Hmi::ServicesConfig parse(const QByteArray &json, const Hmi::ServiceWorld &w = world())
{
    // Text that does not parse becomes an empty object here, so a typo in a test's JSON shows up
    // as default values in an inactive section, not as a parse error. The file-level errors need
    // loadServicesConfig.
    return Hmi::servicesConfigFromJson(QJsonDocument::fromJson(json).object(), w);
}

// A Modbus section with TCP on 1502 and the given maps (a JSON array).
QByteArray modbus(const QByteArray &maps, const QByteArray &extra = "")
{
    // The extra text must start with a comma. It may repeat a key such as tcp, in which case the
    // later one counts: the row with unitId 248 replaces the whole first tcp object, which is why
    // it gives enabled and listenPort again.
    return R"({"modbusSlave":{"enabled":true,"tcp":{"enabled":true,"listenPort":1502})" + extra + R"(,"maps":)" + maps
           + "}}";
}

QByteArray opcua(const QByteArray &nodes, const QByteArray &extra = "")
{
    return R"({"opcuaServer":{"enabled":true,"applicationName":"HMI","nodes":)" + nodes + extra + "}}";
}

QByteArray mqtt(const QByteArray &extra)
{
    return R"({"mqtt":{"enabled":true,"host":"broker","clientId":"c1","topicPrefix":"p","tags":[{"tag":"T1"}])" + extra
           + "}}";
}

} // namespace

TEST(ServicesConfigFile, FileLevelResults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("services.json"));
    const Hmi::ServicesConfig absent = Hmi::loadServicesConfig(path, world());
    EXPECT_FALSE(absent.present);
    EXPECT_TRUE(absent.error.isEmpty());
    EXPECT_FALSE(absent.modbusSlave.active || absent.opcuaServer.active || absent.mqtt.active);

    struct Case { const char *text; const char *error; };
    // An empty object is a valid file with nothing enabled, while an array is well-formed JSON but
    // still invalid because the top level must be an object. The row with schemaVersion 2 holds an
    // mqtt section that could run on its own, which shows that a refused file leaves its sections
    // disabled.
    const Case cases[] = {
        {"{}", ""},
        {"[]", "invalid services.json"},
        {"{nope", "invalid services.json"},
        {R"({"schemaVersion":2,"mqtt":{"enabled":true,"host":"b","clientId":"c","topicPrefix":"p","tags":[{"tag":"T1"}]}})",
         "unsupported schemaVersion"},
    };
    for (const Case &c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        const Hmi::ServicesConfig config = Hmi::loadServicesConfig(path, world());
        EXPECT_TRUE(config.present) << c.text;
        EXPECT_EQ(config.error, QString::fromLatin1(c.error)) << c.text;
        EXPECT_FALSE(config.modbusSlave.enabled || config.opcuaServer.enabled || config.mqtt.enabled) << c.text;
        EXPECT_FALSE(config.modbusSlave.active || config.opcuaServer.active || config.mqtt.active) << c.text;
    }
}

TEST(ServicesConfigFile, ReadsDefaultsAndNormalises)
{
    // None of these sections is enabled, so their wrong values raise no message: the checks judge
    // a section only when it is meant to run.
    const Hmi::ServicesConfig quiet = parse(R"({"modbusSlave":{"enabled":false,"wordOrder":7,"tcp":"x",
        "maps":[{"tag":"nope","area":"moon"}]},"opcuaServer":{"listenPort":-4},"mqtt":{"qos":99}})");
    EXPECT_TRUE(quiet.modbusSlave.error.isEmpty());
    EXPECT_FALSE(quiet.modbusSlave.active);
    EXPECT_TRUE(quiet.opcuaServer.error.isEmpty());
    EXPECT_TRUE(quiet.mqtt.error.isEmpty());

    // All three sections stay disabled here, so the values show what reading alone does, before a
    // check could reject them or put the tag's type in.
    const Hmi::ServicesConfig c = parse(R"({"modbusSlave":{"wordOrder":" cdab ","badQuality":" LastValue ",
        "allowIps":[" 10.0.0.1 ","",3],"rtu":{"parity":"Even"},
        "maps":[{"area":"hr","address":1},{"tag":" T1 ","area":" Coils ","type":" real ","access":" RW "},{"tag":"T2"}]},
        "opcuaServer":{"securityPolicies":[" ",""],"applicationUri":"urn:other","users":[{"name":" "},{"name":"op","passwordHash":"h"}]},
        "mqtt":{"clientId":" panel-{serial} ","topicPrefix":"{panelId}/{serial}","protocolVersion":5,"port":1.5}})");
    EXPECT_EQ(c.modbusSlave.wordOrder, QStringLiteral("CDAB"));
    // Only trimmed, unlike wordOrder, which is also put in upper case. The kept capitals matter:
    // the same LastValue is refused as bad badQuality once the section is enabled.
    EXPECT_EQ(c.modbusSlave.badQuality, QStringLiteral("LastValue"));
    EXPECT_EQ(c.modbusSlave.allowIps, QStringList{QStringLiteral("10.0.0.1")});
    EXPECT_EQ(c.modbusSlave.rtu.parity, QStringLiteral("even"));
    EXPECT_EQ(c.modbusSlave.tcp.listenPort, 502);
    EXPECT_EQ(c.modbusSlave.tcp.maxClients, 4);
    // Three entries go in and two come out, because the one without a tag is dropped. A missing
    // address stays -1, which the range check refuses in an enabled section.
    ASSERT_EQ(c.modbusSlave.maps.size(), 2);
    EXPECT_EQ(c.modbusSlave.maps[0].tag, QStringLiteral("T1"));
    EXPECT_EQ(c.modbusSlave.maps[0].area, QStringLiteral("coil"));
    EXPECT_EQ(c.modbusSlave.maps[0].address, -1);
    EXPECT_EQ(c.modbusSlave.maps[0].type, QStringLiteral("REAL"));
    EXPECT_EQ(c.modbusSlave.maps[0].access, QStringLiteral("rw"));
    EXPECT_EQ(c.modbusSlave.maps[1].area, QString());
    EXPECT_EQ(c.opcuaServer.securityPolicies, QStringList{QStringLiteral("None")});
    EXPECT_EQ(c.opcuaServer.applicationUri, QStringLiteral("urn:quorvantis:hmi:panel7"));
    ASSERT_EQ(c.opcuaServer.users.size(), 1);
    EXPECT_EQ(c.mqtt.clientId, QStringLiteral("panel-SN42"));
    EXPECT_EQ(c.mqtt.topicPrefix, QStringLiteral("panel7/SN42"));
    // The number 5 is accepted for the version and kept as text, but a port of 1.5 is no whole
    // number and falls back to 1883.
    EXPECT_EQ(c.mqtt.protocolVersion, QStringLiteral("5"));
    EXPECT_EQ(c.mqtt.port, 1883);
    EXPECT_EQ(c.modbusSlave.tcp.listenAddress, QStringLiteral("127.0.0.1"));

    Hmi::ServiceWorld open = world();
    open.bindAddress = QStringLiteral(" 0.0.0.0 ");
    EXPECT_EQ(parse("{}", open).modbusSlave.tcp.listenAddress, QStringLiteral("0.0.0.0"));
}

// One enabled section per row and the section's whole error text.
TEST(ServicesConfigChecks, SectionMessagesInRuleOrder)
{
    struct Case { QByteArray json; const char *section; const char *error; };
    const QByteArray t1 = R"([{"tag":"T1","area":"holding","address":0}])";
    // A register entry covers as many addresses as its type is wide. F is a REAL of two registers,
    // so at 10 it also fills 11 and collides with T1 there; D at 65535 would need 65536, while
    // 65534 just fits. Areas have separate address spaces, so coil 0 and holding register 0 do not
    // clash. An OPC UA node without a path takes its tag's name, which is why listing T1 twice
    // gives a duplicate path. Where several rules fail, the messages are joined with a semicolon.
    const Case cases[] = {
        {modbus(t1), "modbus", ""},
        {modbus(t1, R"(,"badQuality":"LastValue")"), "modbus", "bad badQuality"},
        {R"({"modbusSlave":{"enabled":true,"tcp":{"enabled":true,"listenPort":8080},"maps":[{"tag":"T1","area":"hr","address":0}]}})",
         "modbus", "port conflicts with runtime"},
        {R"({"modbusSlave":{"enabled":true,"tcp":{"enabled":true,"listenPort":0},"maps":[{"tag":"T1","area":"hr","address":0}]}})",
         "modbus", "listenPort out of range"},
        {R"({"modbusSlave":{"enabled":true,"allowLevel":10,"wordOrder":"XY","maps":[]}})", "modbus",
         "allowLevel out of range; bad wordOrder; modbus slave has no transport; maps empty"},
        {modbus(R"([{"tag":"F","area":"holding","address":10},{"tag":"T1","area":"holding","address":11}])"), "modbus",
         "address overlap"},
        {modbus(R"([{"tag":"B","area":"coil","address":0},{"tag":"T1","area":"holding","address":0}])"), "modbus", ""},
        {modbus(R"([{"tag":"D","area":"holding","address":65535}])"), "modbus", "address out of range for D"},
        {modbus(R"([{"tag":"D","area":"holding","address":65534}])"), "modbus", ""},
        {modbus(R"([{"tag":"T1","area":"holding"}])"), "modbus", "address out of range for T1"},
        {modbus(R"([{"tag":"F","area":"coil","address":0}])"), "modbus", "type does not match area for F"},
        {modbus(R"([{"tag":"B","area":"holding","address":0}])"), "modbus", "type does not match area for B"},
        {modbus(R"([{"tag":"T1","area":"input","address":0,"access":"rw"}])"), "modbus", "type does not match area for T1"},
        {modbus(R"([{"tag":"T1","area":"input","address":0}])"), "modbus", ""},
        {modbus(R"([{"tag":"T1","area":"hr","address":0,"access":"x"}])"), "modbus", "bad access for T1"},
        {modbus(R"([{"tag":"S","area":"holding","address":0}])"), "modbus", "string is not supported"},
        {modbus(R"([{"tag":"HMI_S_Shift","area":"holding","address":0}])"), "modbus", "session tag cannot be exposed"},
        {modbus(R"([{"tag":"Nope","area":"holding","address":0},{"tag":"T1","area":"moon","address":0}])"), "modbus",
         "unknown tag Nope; unknown area for T1"},
        {R"({"modbusSlave":{"enabled":true,"rtu":{"enabled":true,"port":"COM1"},"maps":[{"tag":"T1","area":"hr","address":0}]}})",
         "modbus", "serial port used by master"},
        {R"({"modbusSlave":{"enabled":true,"rtu":{"enabled":true,"port":"COM3","unitId":0,"baudRate":300,"dataBits":6,"parity":"mark","stopBits":3},"maps":[{"tag":"T1","area":"hr","address":0}]}})",
         "modbus", "unknown serial port; unitId out of range; bad baudRate; bad dataBits; bad parity; bad stopBits"},
        {modbus(t1, R"(,"allowIps":["10.0.0.1","nope"],"tcp":{"enabled":true,"listenPort":1502,"unitId":248,"maxClients":9,"idleTimeoutMs":999})"),
         "modbus", "unitId out of range; maxClients out of range; idleTimeoutMs too small; bad allowIps"},
        {opcua(R"([{"tag":"S"},{"tag":"T1","path":"a/b"}])"), "opcua", ""},
        {opcua(R"([{"tag":"T1","path":"/a"},{"tag":"T2","path":"a/"},{"tag":"F","path":"x//y"}])"), "opcua",
         "bad node path; bad node path; bad node path"},
        {opcua(R"([{"tag":"T1"},{"tag":"T1"}])"), "opcua", "duplicate node path"},
        {opcua(R"([{"tag":"X"},{"tag":"HMI_S_Shift"},{"tag":"T1","access":"w"}])"), "opcua",
         "unsupported tag type; session tag cannot be exposed; bad access"},
        {opcua(R"([{"tag":"T1"}])", R"(,"allowAnonymous":false,"securityPolicies":["None","Aes128"])"), "opcua",
         "unknown security policy; no login method"},
        {opcua(R"([{"tag":"T1"}])", R"(,"users":[{"name":"op","passwordHash":"plain"}],"maxSessions":0,"minSamplingMs":10)"),
         "opcua", "maxSessions out of range; minSamplingMs too small; password must be salted hash"},
        {mqtt(""), "mqtt", ""},
        {mqtt(R"(,"protocolVersion":"5.0")"), "mqtt", "bad protocolVersion"},
        {mqtt(R"(,"protocolVersion":1e300)"), "mqtt", "bad protocolVersion"},
        {mqtt(R"(,"clientId":")" + QByteArray(129, 'c') + "\""), "mqtt", "bad clientId"},
        {mqtt(R"(,"clientId":")" + QByteArray(128, 'c') + "\""), "mqtt", ""},
        {mqtt(R"(,"tags":[{"tag":"T1"},{"tag":"T1"},{"tag":"Nope"},{"tag":"HMI_S_Shift"}])"), "mqtt",
         "duplicate tag; unknown tag Nope; session tag cannot be exposed"},
        {mqtt(R"(,"qos":3,"keepAliveSec":0,"publish":{"mode":"x","format":"csv","intervalMs":50,"deadband":-1},"offlineBuffer":2001,"commands":{"allowLevel":10},"tls":true)"),
         "mqtt", "bad qos; bad keepAliveSec; bad publish mode; bad payload format; intervalMs too small; bad deadband; "
                 "offlineBuffer out of range; allowLevel out of range; caFile empty"},
    };
    for (const Case &c : cases) {
        const Hmi::ServicesConfig config = parse(c.json);
        const std::string section = c.section;
        const QString error = section == "modbus" ? config.modbusSlave.error
                              : section == "opcua" ? config.opcuaServer.error : config.mqtt.error;
        const bool active = section == "modbus" ? config.modbusSlave.active
                            : section == "opcua" ? config.opcuaServer.active : config.mqtt.active;
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.json.constData();
        EXPECT_EQ(active, *c.error == '\0') << c.json.constData();
    }
}

// A section built in memory may carry numbers no JSON text can: they read as the default.
TEST(ServicesConfigFile, NonFiniteNumbersTakeTheDefault)
{
    for (const double bad : {qQNaN(), qInf(), -qInf()}) {
        const QJsonObject mqtt{{"publish", QJsonObject{{"deadband", bad}}}, {"protocolVersion", bad}, {"port", bad}};
        const Hmi::MqttClientConfig c = Hmi::mqttClientFromJson(mqtt, QStringLiteral("p"), QStringLiteral("s"));
        EXPECT_EQ(c.deadband, 0.0) << bad;
        EXPECT_EQ(c.port, 1883) << bad;
        EXPECT_EQ(c.protocolVersion, QStringLiteral("0")) << bad;
    }
}

TEST(ServicesConfigChecks, CrossSectionAndWorldRules)
{
    // One port for Modbus TCP and OPC UA fails both sections.
    const Hmi::ServicesConfig shared = parse(R"({"modbusSlave":{"enabled":true,"tcp":{"enabled":true,"listenPort":4840},
        "maps":[{"tag":"T1","area":"hr","address":0}]},"opcuaServer":{"enabled":true,"applicationName":"a","nodes":[{"tag":"T1"}]}})");
    // The OPC UA section names no port, so it has the default 4840, the one set for Modbus TCP.
    // Each check is given the other server's port, so neither section wins.
    EXPECT_EQ(shared.modbusSlave.error, QStringLiteral("port conflicts with runtime"));
    EXPECT_EQ(shared.opcuaServer.error, QStringLiteral("port conflicts with runtime"));

    // The master's serial line counts only while its connection is enabled.
    const QByteArray rtu = R"({"modbusSlave":{"enabled":true,"rtu":{"enabled":true,"port":"COM2"},"maps":[{"tag":"T1","area":"hr","address":0}]}})";
    Hmi::ServiceWorld w = world();
    // COM2 resolves to /dev/ttyS3, so this connection is on the slave's line once the spaces are
    // trimmed; disabled, it holds nothing.
    w.connections = {{"a", "x", "rs485", "", " /dev/ttyS3 ", false}};
    EXPECT_TRUE(parse(rtu, w).modbusSlave.active);
    w.connections[0].enabled = true;
    EXPECT_EQ(parse(rtu, w).modbusSlave.error, QStringLiteral("serial port used by master"));
    // With serialPort empty, the clash is found through the port name in interfaceName.
    w.connections = {{"a", "modbus-tcp", "ethernet", "COM2", "", true}, {"b", "omron-hostlink", "", "com2", "", true}};
    EXPECT_EQ(parse(rtu, w).modbusSlave.error, QStringLiteral("serial port used by master"));

    // Accepted entries take the tag's type and their width; nodes copy the tag's texts.
    const Hmi::ServicesConfig c = parse(R"({"modbusSlave":{"enabled":true,"tcp":{"enabled":true,"listenPort":1502},
        "maps":[{"tag":"F","area":"holding","address":4},{"tag":"T1","area":"ir","address":0}]},
        "opcuaServer":{"enabled":true,"applicationName":"a","listenPort":4841,"nodes":[{"tag":"S"},{"tag":"F"}]},
        "mqtt":{"enabled":true,"host":"h","clientId":"c","topicPrefix":"p","tags":[{"tag":"T2"},{"tag":"F"}]}})");
    ASSERT_TRUE(c.modbusSlave.active && c.opcuaServer.active && c.mqtt.active);
    EXPECT_EQ(c.modbusSlave.maps[0].type, QStringLiteral("FLOAT32"));
    EXPECT_EQ(c.modbusSlave.maps[0].width, 2);
    // The ir area is read-only, so an entry without an access becomes r.
    EXPECT_EQ(c.modbusSlave.maps[1].access, QStringLiteral("r"));
    EXPECT_EQ(c.opcuaServer.nodes[0].path, QStringLiteral("S"));
    EXPECT_EQ(c.opcuaServer.nodes[0].type, QStringLiteral("STRING"));
    EXPECT_EQ(c.opcuaServer.nodes[1].comment, QStringLiteral("c-F"));
    // Tags are listed in order of first use, Modbus then OPC UA then MQTT; F occurs in all three
    // sections and appears once.
    EXPECT_EQ(Hmi::exposedServiceTags(c), QStringList({"F", "T1", "S", "T2"}));
    EXPECT_TRUE(c.opcuaServer.nodes[1].tagWritable);

    // A node takes what its tag allows: its access and the level it needs.
    Hmi::ServiceWorld guarded = world();
    // Wraps the plain table and changes only the access and level; the upper-case RW shows that
    // case does not matter.
    guarded.lookupTag = [](const QString &name) {
        Hmi::ServiceTagView v = world().lookupTag(name);
        v.rw = name == QLatin1String("T1") ? QStringLiteral("r") : QStringLiteral("RW");
        v.minLevel = name == QLatin1String("T2") ? 3 : 0;
        return v;
    };
    // T1 asks for rw although its tag allows only r. That is no error: the section stays active
    // and the limit is kept in tagWritable.
    const Hmi::ServicesConfig g = parse(opcua(R"([{"tag":"T1","access":"rw"},{"tag":"T2","access":"rw"}])"), guarded);
    ASSERT_TRUE(g.opcuaServer.active) << g.opcuaServer.error.toStdString();
    EXPECT_FALSE(g.opcuaServer.nodes[0].tagWritable);
    EXPECT_TRUE(g.opcuaServer.nodes[1].tagWritable);
    EXPECT_EQ(g.opcuaServer.nodes[1].tagMinLevel, 3);
}

TEST(ServicesConfigChecks, TagRules)
{
    struct Width { const char *type; bool bit; int width; };
    // A width counts registers, or one bit in a bit area, and 0 means the type cannot be placed
    // there: BOOL fits bits only, INT registers only, and STRING has no register width.
    const Width widths[] = {{" bool ", true, 1}, {"BOOL", false, 0}, {"INT", true, 0}, {"word", false, 1},
                            {"REAL", false, 2}, {"lword", false, 4}, {"STRING", false, 0}, {"UINT64", false, 0}};
    for (const Width &w : widths)
        EXPECT_EQ(Hmi::modbusPointWidth(QString::fromLatin1(w.type), w.bit), w.width) << w.type;
    EXPECT_EQ(Hmi::canonicalTagType(QStringLiteral(" udint ")), QStringLiteral("UINT32"));
    EXPECT_EQ(Hmi::canonicalTagType(QStringLiteral("ULINT")), QStringLiteral("INT64"));
    // INT64 is a result for ULINT but is not accepted as input, so this canonical name cannot be
    // passed through a second time.
    EXPECT_EQ(Hmi::canonicalTagType(QStringLiteral("INT64")), QString());
    Hmi::ServiceTagView view;
    // The scope alone decides here: the session flag is false and the name is empty.
    view.scope = QStringLiteral("Session");
    EXPECT_TRUE(Hmi::serviceTagIsSession(view));
    // The driver alone marks a usb connection as serial, while an inproc link overrides a serial
    // driver.
    EXPECT_TRUE(Hmi::connectionUsesSerial({"", "Siemens-PPI", "usb", "", "", true}));
    EXPECT_FALSE(Hmi::connectionUsesSerial({"", "modbus-rtu", "inproc", "", "", true}));
}
