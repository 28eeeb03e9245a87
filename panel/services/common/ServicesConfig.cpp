/*
 * Reads services.json into the settings of a Modbus slave, an OPC UA server and an MQTT client,
 * and checks them against the host's tags, ports and connections. Control runs from
 * loadServicesConfig to servicesConfigFromJson, which parses all three sections before it checks
 * them. The section checks collect messages instead of stopping at the first, and finish turns
 * these into the section's error text and active flag. A fault in one section therefore need not
 * stop the others, and exposedServiceTags takes tags from active sections only.
 */
#include "ServicesConfig.h"

#include "PanelPorts.h"

#include <hmi-schema/HmiJsonRead.h>
#include <hmi-schema/HmiTagTypes.h>

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace Hmi {

namespace {

bool inRange(int v, int low, int high)
{
    return v >= low && v <= high;
}

// The port rule of both servers: one message at most.
void checkListenPort(int port, const ServiceWorld &world, int otherPort, QStringList *messages)
{
    // The range is tested first, so an otherPort of 0, passed when the other server does not
    // listen, can never count as a conflict.
    if (!inRange(port, 1, 65535))
        messages->append(QStringLiteral("listenPort out of range"));
    else if (port == world.httpPort || port == world.wsPort || port == world.transferPort || port == otherPort)
        messages->append(QStringLiteral("port conflicts with runtime"));
}

ServiceTagView lookup(const ServiceWorld &world, const QString &tag)
{
    // Calling an empty std::function would throw, so a world without a lookup gives a default view
    // instead.
    return world.lookupTag ? world.lookupTag(tag) : ServiceTagView();
}

// Adds "unknown tag" or the session message; true when the tag may be exposed.
bool exposableTag(const ServiceTagView &view, const QString &tag, QStringList *messages)
{
    if (!view.found) {
        messages->append(QStringLiteral("unknown tag %1").arg(tag));
        return false;
    }
    if (serviceTagIsSession(view)) {
        messages->append(QStringLiteral("session tag cannot be exposed"));
        return false;
    }
    return true;
}

// Works for any section with an error and an active member. One message is enough to keep the
// section inactive; two are joined in the order found, as in "host empty; bad qos".
template <typename Section>
void finish(Section &section, const QStringList &messages)
{
    section.error = messages.join(QStringLiteral("; "));
    section.active = messages.isEmpty();
}

} // namespace

// Any one of the three marks is enough: the flag, the scope in any case, or the name prefix in
// exact case.
bool serviceTagIsSession(const ServiceTagView &tag)
{
    return tag.session || tag.scope.compare(QLatin1String("session"), Qt::CaseInsensitive) == 0
           || tag.name.startsWith(QLatin1String("HMI_S_"));
}

QString canonicalTagType(const QString &type)
{
    return tagTypeServiceName(type);
}

// Reduces the accepted spellings to one name each, so " HR " and "Holding" both give "holding".
// Unknown text gives an empty string, which checkModbusMapEntry reports later.
QString normalizeModbusArea(const QString &area)
{
    const QString a = area.trimmed().toLower();
    if (a == QLatin1String("coil") || a == QLatin1String("coils"))
        return QStringLiteral("coil");
    if (a == QLatin1String("discrete") || a == QLatin1String("di"))
        return QStringLiteral("discrete");
    if (a == QLatin1String("holding") || a == QLatin1String("hr"))
        return QStringLiteral("holding");
    if (a == QLatin1String("input") || a == QLatin1String("ir"))
        return QStringLiteral("input");
    return QString();
}

// Expects a name as normalizeModbusArea returns it; the comparison is exact, so "HR" would give
// false.
bool modbusAreaWritable(const QString &area)
{
    return area == QLatin1String("coil") || area == QLatin1String("holding");
}

// checkModbusMapEntry takes a width below 1 to mean that the type does not fit the area.
int modbusPointWidth(const QString &type, bool bitArea)
{
    return tagTypeRegisters(type, bitArea);
}

bool connectionUsesSerial(const ServiceConnectionView &connection)
{
    return connectionLinkIsSerial(connection.enabled, connection.link, connection.driver);
}

// Only parses: bad values are kept for checkModbusSlave to report. The section's own defaults are
// passed as fallbacks, and texts with a fixed set of values are brought to one case here because
// the checks compare them exactly.
ModbusSlaveConfig modbusSlaveFromJson(const QJsonObject &object)
{
    ModbusSlaveConfig c;
    c.enabled = keyBool(object, "enabled", c.enabled);
    c.readOnly = keyBool(object, "readOnly", c.readOnly);
    c.allowLevel = keyInt(object, "allowLevel", c.allowLevel);
    c.allowIps = keyTrimmedTexts(object, "allowIps");
    c.wordOrder = keyText(object, "wordOrder", c.wordOrder).trimmed().toUpper();
    c.badQuality = keyText(object, "badQuality", c.badQuality).trimmed();

    const QJsonObject tcp = keyObject(object, "tcp");
    c.tcp.enabled = keyBool(tcp, "enabled", c.tcp.enabled);
    c.tcp.port = keyText(tcp, "port");
    c.tcp.listenPort = keyInt(tcp, "listenPort", c.tcp.listenPort);
    c.tcp.unitId = keyInt(tcp, "unitId", c.tcp.unitId);
    c.tcp.acceptAnyUnitId = keyBool(tcp, "acceptAnyUnitId", c.tcp.acceptAnyUnitId);
    c.tcp.maxClients = keyInt(tcp, "maxClients", c.tcp.maxClients);
    c.tcp.idleTimeoutMs = keyInt(tcp, "idleTimeoutMs", c.tcp.idleTimeoutMs);

    const QJsonObject rtu = keyObject(object, "rtu");
    c.rtu.enabled = keyBool(rtu, "enabled", c.rtu.enabled);
    c.rtu.port = keyText(rtu, "port");
    c.rtu.baudRate = keyInt(rtu, "baudRate", c.rtu.baudRate);
    c.rtu.dataBits = keyInt(rtu, "dataBits", c.rtu.dataBits);
    c.rtu.parity = keyText(rtu, "parity", c.rtu.parity).trimmed().toLower();
    c.rtu.stopBits = keyInt(rtu, "stopBits", c.rtu.stopBits);
    c.rtu.unitId = keyInt(rtu, "unitId", c.rtu.unitId);

    for (const QJsonValue &v : keyArray(object, "maps")) {
        const QJsonObject m = v.toObject();
        ModbusMapEntry e;
        e.tag = keyText(m, "tag").trimmed();
        // An entry without a tag is dropped without a message and does not count towards the limit
        // on maps.
        if (e.tag.isEmpty())
            continue;
        e.area = normalizeModbusArea(keyText(m, "area"));
        // The fallback of -1 lies outside 0 to 65535, so an entry without an address is reported
        // rather than placed at address 0.
        e.address = keyInt(m, "address", -1);
        // A blank type or access is allowed here; checkModbusMapEntry fills them in from the tag
        // and the area.
        e.type = keyText(m, "type").trimmed().toUpper();
        e.access = keyText(m, "access").trimmed().toLower();
        c.maps.append(e);
    }
    return c;
}

OpcUaServerConfig opcUaServerFromJson(const QJsonObject &object, const QString &panelId)
{
    OpcUaServerConfig c;
    c.enabled = keyBool(object, "enabled", c.enabled);
    c.listenPort = keyInt(object, "listenPort", c.listenPort);
    c.applicationName = keyText(object, "applicationName");
    // The URI is built from the panel id and not read from the section, so it changes whenever the
    // id does.
    c.applicationUri = QStringLiteral("urn:quorvantis:hmi:") + panelId;
    c.securityPolicies = keyTrimmedTexts(object, "securityPolicies");
    if (c.securityPolicies.isEmpty())
        c.securityPolicies = QStringList{QStringLiteral("None")};
    c.allowAnonymous = keyBool(object, "allowAnonymous", c.allowAnonymous);
    for (const QJsonValue &v : keyArray(object, "users")) {
        const QJsonObject u = v.toObject();
        OpcUaUser user{keyText(u, "name").trimmed(), keyText(u, "passwordHash")};
        if (!user.name.isEmpty())
            c.users.append(user);
    }
    c.trustAllClients = keyBool(object, "trustAllClients", c.trustAllClients);
    c.readOnly = keyBool(object, "readOnly", c.readOnly);
    c.allowLevel = keyInt(object, "allowLevel", c.allowLevel);
    c.maxSessions = keyInt(object, "maxSessions", c.maxSessions);
    c.minSamplingMs = keyInt(object, "minSamplingMs", c.minSamplingMs);
    for (const QJsonValue &v : keyArray(object, "nodes")) {
        const QJsonObject n = v.toObject();
        OpcUaNode node;
        node.tag = keyText(n, "tag").trimmed();
        if (node.tag.isEmpty())
            continue;
        node.path = keyText(n, "path").trimmed();
        node.access = keyText(n, "access", node.access).trimmed().toLower();
        c.nodes.append(node);
    }
    return c;
}

MqttClientConfig mqttClientFromJson(const QJsonObject &object, const QString &panelId, const QString &serial)
{
    MqttClientConfig c;
    c.enabled = keyBool(object, "enabled", c.enabled);
    c.host = keyText(object, "host").trimmed();
    c.port = keyInt(object, "port", c.port);
    // Tokens are replaced before trimming and checking, so the length limit applies to the final
    // id: "hmi-{serial}" with the serial 42 is checked as "hmi-42".
    c.clientId = applyServiceTokens(keyText(object, "clientId"), panelId, serial).trimmed();
    c.username = keyText(object, "username");
    c.password = keyText(object, "password");
    c.tls = keyBool(object, "tls", c.tls);
    c.caFile = keyText(object, "caFile").trimmed();
    c.keepAliveSec = keyInt(object, "keepAliveSec", c.keepAliveSec);
    c.qos = keyInt(object, "qos", c.qos);
    c.retain = keyBool(object, "retain", c.retain);
    c.topicPrefix = applyServiceTokens(keyText(object, "topicPrefix"), panelId, serial).trimmed();
    // The version may be written as a number or a text: 5 and "5" both give "5", while 3.1.1 can
    // only be a text. With neither, the default stays.
    const QJsonValue version = object.value(QLatin1String("protocolVersion"));
    if (version.isDouble()) {
        // Any other number, a huge or non-finite one too, fails the check.
        int whole = 0;
        c.protocolVersion = jsonWholeInt(version, &whole) ? QString::number(whole) : QStringLiteral("0");
    } else if (version.isString()) {
        c.protocolVersion = version.toString().trimmed();
    }
    const QJsonObject publish = keyObject(object, "publish");
    c.publishMode = keyText(publish, "mode", c.publishMode).trimmed().toLower();
    c.intervalMs = keyInt(publish, "intervalMs", c.intervalMs);
    c.deadband = keyDouble(publish, "deadband", c.deadband);
    c.format = keyText(publish, "format", c.format).trimmed().toLower();
    c.perTagTopic = keyBool(publish, "perTagTopic", c.perTagTopic);
    const QJsonObject commands = keyObject(object, "commands");
    c.commandsEnabled = keyBool(commands, "enabled", c.commandsEnabled);
    c.allowLevel = keyInt(commands, "allowLevel", c.allowLevel);
    c.offlineBuffer = keyInt(object, "offlineBuffer", c.offlineBuffer);
    for (const QJsonValue &v : keyArray(object, "tags")) {
        const QJsonObject t = v.toObject();
        MqttTagEntry entry{keyText(t, "tag").trimmed(), keyBool(t, "writable", false)};
        if (!entry.tag.isEmpty())
            c.tags.append(entry);
    }
    return c;
}

// Checks one mapping against its tag and fills in what it left blank. It stops at the first fault
// and puts the text in error if the caller gave one. Type, access and width change only on
// success, as a default access always passes the two tests after it.
bool checkModbusMapEntry(ModbusMapEntry &entry, const ServiceTagView &tag, QString *error)
{
    const auto fail = [&](const char *text) {
        if (error)
            *error = QString::fromLatin1(text).arg(entry.tag);
        return false;
    };
    if (entry.area.isEmpty())
        return fail("unknown area for %1");
    if (!inRange(entry.address, 0, 65535))
        return fail("address out of range for %1");
    // A type named in the mapping goes before the tag's own, and the width follows from it.
    const QString type = entry.type.isEmpty() ? canonicalTagType(tag.type) : entry.type;
    // The tag's type is tested as well, because a mapping could name a numeric type for a text
    // tag.
    if (type == QLatin1String("STRING") || tag.type.trimmed().compare(QLatin1String("STRING"), Qt::CaseInsensitive) == 0)
        return fail("string is not supported");
    const bool bitArea = entry.area == QLatin1String("coil") || entry.area == QLatin1String("discrete");
    const int width = modbusPointWidth(type, bitArea);
    if (width < 1)
        return fail("type does not match area for %1");
    // The whole value must fit below 65536, not just its first address: a width of 2 at 65534
    // gives 65536 and passes, at 65535 it gives 65537 and fails.
    if (entry.address + width > 65536)
        return fail("address out of range for %1");
    if (entry.access.isEmpty())
        entry.access = modbusAreaWritable(entry.area) ? QStringLiteral("rw") : QStringLiteral("r");
    if (entry.access != QLatin1String("r") && entry.access != QLatin1String("rw"))
        return fail("bad access for %1");
    // Only a blank access adapts to the area; an explicit "rw" on a discrete or input area is
    // refused.
    if (entry.access != QLatin1String("r") && !modbusAreaWritable(entry.area))
        return fail("type does not match area for %1");
    entry.type = type;
    entry.width = width;
    return true;
}

// Clears the old result first, so a disabled section ends inactive and without an error. The maps
// are changed too: each one that passes gets its final type, access and width.
void checkModbusSlave(ModbusSlaveConfig &c, const ServiceWorld &world, int otherPort)
{
    c.error.clear();
    c.active = false;
    if (!c.enabled)
        return;
    QStringList m;
    if (!inRange(c.allowLevel, 0, 9))
        m.append(QStringLiteral("allowLevel out of range"));
    static const QStringList orders = {"ABCD", "CDAB", "BADC", "DCBA"};
    if (!orders.contains(c.wordOrder))
        m.append(QStringLiteral("bad wordOrder"));
    if (c.badQuality != QLatin1String("lastValue") && c.badQuality != QLatin1String("exception"))
        m.append(QStringLiteral("bad badQuality"));
    if (!c.tcp.enabled && !c.rtu.enabled)
        m.append(QStringLiteral("modbus slave has no transport"));
    if (c.tcp.enabled) {
        checkListenPort(c.tcp.listenPort, world, otherPort, &m);
        if (!inRange(c.tcp.unitId, 1, 247))
            m.append(QStringLiteral("unitId out of range"));
        if (!inRange(c.tcp.maxClients, 1, 8))
            m.append(QStringLiteral("maxClients out of range"));
        if (c.tcp.idleTimeoutMs < 1000)
            m.append(QStringLiteral("idleTimeoutMs too small"));
        for (const QString &ip : qAsConst(c.allowIps)) {
            QHostAddress address;
            if (!address.setAddress(ip.trimmed()))
                m.append(QStringLiteral("bad allowIps"));
        }
    }
    if (c.rtu.enabled) {
        const QString device = serialDeviceForPort(c.rtu.port);
        if (device.isEmpty())
            m.append(QStringLiteral("unknown serial port"));
        if (!inRange(c.rtu.unitId, 1, 247))
            m.append(QStringLiteral("unitId out of range"));
        static const QVector<int> rates = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
        if (!rates.contains(c.rtu.baudRate))
            m.append(QStringLiteral("bad baudRate"));
        if (c.rtu.dataBits != 7 && c.rtu.dataBits != 8)
            m.append(QStringLiteral("bad dataBits"));
        if (c.rtu.parity != QLatin1String("none") && c.rtu.parity != QLatin1String("even")
            && c.rtu.parity != QLatin1String("odd"))
            m.append(QStringLiteral("bad parity"));
        if (c.rtu.stopBits != 1 && c.rtu.stopBits != 2)
            m.append(QStringLiteral("bad stopBits"));
        const QString rtuPort = c.rtu.port.trimmed();
        // The slave cannot share a serial port with a connection on which the panel is the master,
        // so each serial connection is compared with the RTU port.
        for (const ServiceConnectionView &connection : world.connections) {
            if (!connectionUsesSerial(connection))
                continue;
            const QString serial = connection.serialPort.trimmed();
            // A connection with a blank serialPort is judged by its interfaceName.
            const QString port = serial.isEmpty() ? connection.interfaceName.trimmed() : serial;
            if (port.isEmpty() || rtuPort.isEmpty())
                continue;
            const QString other = serialDeviceForPort(port);
            // Comparing devices as well as names finds "COM1" in one place and "/dev/ttyS1" in the
            // other. Two unknown names both have an empty device, and the isEmpty test keeps them
            // from matching on that.
            if (port.compare(rtuPort, Qt::CaseInsensitive) == 0 || (!other.isEmpty() && other == device))
                m.append(QStringLiteral("serial port used by master"));
        }
    }
    if (c.maps.isEmpty())
        m.append(QStringLiteral("maps empty"));
    else if (c.maps.size() > 256)
        m.append(QStringLiteral("too many maps"));
    // Ranges are kept by area because each Modbus area has its own addresses: holding 10 and input
    // 10 do not clash.
    QHash<QString, QVector<QPair<int, int>>> ranges;
    for (ModbusMapEntry &entry : c.maps) {
        const ServiceTagView view = lookup(world, entry.tag);
        if (!exposableTag(view, entry.tag, &m))
            continue;
        QString error;
        if (!checkModbusMapEntry(entry, view, &error)) {
            m.append(error);
            continue;
        }
        const int first = entry.address;
        const int last = entry.address + entry.width - 1;
        QVector<QPair<int, int>> &taken = ranges[entry.area];
        for (const auto &r : qAsConst(taken)) {
            // Both ends are inclusive. An entry of width 2 at 10 covers 10 to 11, so another at 11
            // overlaps it and one at 12 does not.
            if (first <= r.second && r.first <= last)
                m.append(QStringLiteral("address overlap"));
        }
        taken.append({first, last});
    }
    finish(c, m);
}

// Besides checking, this completes the nodes: a blank path becomes the tag name, and type,
// comment, unit and write rights are copied from the tag's view. A node whose tag is refused is
// skipped before that and stays as parsed.
void checkOpcUaServer(OpcUaServerConfig &c, const ServiceWorld &world, int otherPort)
{
    c.error.clear();
    c.active = false;
    if (!c.enabled)
        return;
    QStringList m;
    checkListenPort(c.listenPort, world, otherPort, &m);
    if (!inRange(c.allowLevel, 0, 9))
        m.append(QStringLiteral("allowLevel out of range"));
    if (!inRange(c.maxSessions, 1, 8))
        m.append(QStringLiteral("maxSessions out of range"));
    if (c.minSamplingMs < 50)
        m.append(QStringLiteral("minSamplingMs too small"));
    if (c.applicationName.trimmed().isEmpty())
        m.append(QStringLiteral("applicationName empty"));
    if (c.securityPolicies.isEmpty())
        m.append(QStringLiteral("securityPolicies empty"));
    for (const QString &policy : qAsConst(c.securityPolicies)) {
        if (policy != QLatin1String("None") && policy != QLatin1String("Basic256Sha256"))
            m.append(QStringLiteral("unknown security policy"));
    }
    // With anonymous access off, at least one user is needed or nobody could log in.
    if (!c.allowAnonymous && c.users.isEmpty())
        m.append(QStringLiteral("no login method"));
    for (const OpcUaUser &user : qAsConst(c.users)) {
        if (!user.passwordHash.startsWith(QLatin1String("sha256$")))
            m.append(QStringLiteral("password must be salted hash"));
    }
    if (c.nodes.isEmpty())
        m.append(QStringLiteral("nodes empty"));
    else if (c.nodes.size() > 256)
        m.append(QStringLiteral("too many nodes"));
    QSet<QString> paths;
    for (OpcUaNode &node : c.nodes) {
        const ServiceTagView view = lookup(world, node.tag);
        if (!exposableTag(view, node.tag, &m))
            continue;
        // Text tags are let through by a test of their own, unlike in the Modbus check, which
        // refuses them.
        if (canonicalTagType(view.type).isEmpty()
            && view.type.trimmed().compare(QLatin1String("STRING"), Qt::CaseInsensitive) != 0) {
            m.append(QStringLiteral("unsupported tag type"));
            continue;
        }
        if (node.path.isEmpty())
            node.path = node.tag;
        // These are the forms that would leave an empty step in the path: "a//b", "/a" and "a/".
        if (node.path.contains(QLatin1String("//")) || node.path.startsWith(QLatin1Char('/'))
            || node.path.endsWith(QLatin1Char('/')))
            m.append(QStringLiteral("bad node path"));
        if (node.access != QLatin1String("r") && node.access != QLatin1String("rw"))
            m.append(QStringLiteral("bad access"));
        node.type = view.type;
        node.comment = view.comment;
        node.unit = view.unit;
        // A tag that states no access counts as writable; otherwise a "w" in either case is
        // enough, as in "RW".
        node.tagWritable = view.rw.isEmpty() || view.rw.contains(QLatin1Char('w'), Qt::CaseInsensitive);
        node.tagMinLevel = view.minLevel;
        // Compared after the default is filled in, so a node without a path can clash with one
        // whose path equals that tag. The same tag may appear twice under different paths.
        if (paths.contains(node.path))
            m.append(QStringLiteral("duplicate node path"));
        paths.insert(node.path);
    }
    finish(c, m);
}

// The client opens no listening port, so it needs no otherPort and its port is checked for range
// only.
void checkMqttClient(MqttClientConfig &c, const ServiceWorld &world)
{
    c.error.clear();
    c.active = false;
    if (!c.enabled)
        return;
    QStringList m;
    if (c.host.isEmpty())
        m.append(QStringLiteral("host empty"));
    if (!inRange(c.port, 1, 65535))
        m.append(QStringLiteral("port out of range"));
    if (c.clientId.isEmpty() || c.clientId.size() > 128)
        m.append(QStringLiteral("bad clientId"));
    if (c.topicPrefix.isEmpty())
        m.append(QStringLiteral("topicPrefix empty"));
    if (c.protocolVersion != QLatin1String("3.1.1") && c.protocolVersion != QLatin1String("5"))
        m.append(QStringLiteral("bad protocolVersion"));
    if (!inRange(c.qos, 0, 2))
        m.append(QStringLiteral("bad qos"));
    if (!inRange(c.keepAliveSec, 1, 3600))
        m.append(QStringLiteral("bad keepAliveSec"));
    if (c.publishMode != QLatin1String("change") && c.publishMode != QLatin1String("period"))
        m.append(QStringLiteral("bad publish mode"));
    if (c.format != QLatin1String("json"))
        m.append(QStringLiteral("bad payload format"));
    if (c.intervalMs < 100)
        m.append(QStringLiteral("intervalMs too small"));
    if (c.deadband < 0)
        m.append(QStringLiteral("bad deadband"));
    if (!inRange(c.offlineBuffer, 0, 2000))
        m.append(QStringLiteral("offlineBuffer out of range"));
    if (!inRange(c.allowLevel, 0, 9))
        m.append(QStringLiteral("allowLevel out of range"));
    // A CA file is required only with TLS on; whether the file exists is not tested here.
    if (c.tls && c.caFile.isEmpty())
        m.append(QStringLiteral("caFile empty"));
    if (c.tags.isEmpty())
        m.append(QStringLiteral("tags empty"));
    else if (c.tags.size() > 256)
        m.append(QStringLiteral("too many tags"));
    QSet<QString> seen;
    for (const MqttTagEntry &entry : qAsConst(c.tags)) {
        if (!exposableTag(lookup(world, entry.tag), entry.tag, &m))
            continue;
        // Here the tag itself must be unique, where OPC UA asks this of the path. A tag listed
        // three times gives two messages.
        if (seen.contains(entry.tag))
            m.append(QStringLiteral("duplicate tag"));
        seen.insert(entry.tag);
    }
    finish(c, m);
}

ServicesConfig servicesConfigFromJson(const QJsonObject &object, const ServiceWorld &world)
{
    ServicesConfig config;
    config.present = true;
    config.schemaVersion = keyInt(object, "schemaVersion", 1);
    // A missing version counts as 1. Any other stops here, before a section is parsed, with the
    // error set on the whole configuration.
    if (config.schemaVersion != 1) {
        config.error = QStringLiteral("unsupported schemaVersion");
        return config;
    }
    // Values given by the caller go first; the system's are read only where those are empty.
    const QString panelId = world.panelId.isEmpty() ? systemPanelId() : world.panelId;
    const QString serial = world.serial.isEmpty() ? systemSerial() : world.serial;
    const QString address = world.bindAddress.trimmed();
    config.modbusSlave = modbusSlaveFromJson(keyObject(object, "modbusSlave"));
    config.opcuaServer = opcUaServerFromJson(keyObject(object, "opcuaServer"), panelId);
    config.mqtt = mqttClientFromJson(keyObject(object, "mqtt"), panelId, serial);
    // A blank bind address leaves the default listen addresses of both servers in place.
    if (!address.isEmpty()) {
        config.modbusSlave.tcp.listenAddress = address;
        config.opcuaServer.listenAddress = address;
    }
    // Each server is checked against the other's port, so both sections must be parsed by now. If
    // both use port 4840, both report the conflict. The other section counts when it is enabled,
    // even if its own check fails.
    checkModbusSlave(config.modbusSlave, world, config.opcuaServer.enabled ? config.opcuaServer.listenPort : 0);
    checkOpcUaServer(config.opcuaServer, world,
                     config.modbusSlave.enabled && config.modbusSlave.tcp.enabled ? config.modbusSlave.tcp.listenPort : 0);
    checkMqttClient(config.mqtt, world);
    return config;
}

ServicesConfig loadServicesConfig(const QString &path, const ServiceWorld &world)
{
    ServicesConfig config;
    // A missing file is no error: the default configuration is returned before present is set.
    if (!QFileInfo::exists(path))
        return config;
    config.present = true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        config.error = QStringLiteral("cannot read services.json");
        return config;
    }
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    // Valid JSON whose top level is not an object, such as a list, is refused as well.
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        config.error = QStringLiteral("invalid services.json");
        return config;
    }
    return servicesConfigFromJson(document.object(), world);
}

// Lists each tag once, in the order first met: Modbus, then OPC UA, then MQTT. An active section
// has passed its limit of 256 entries, so the linear search runs over at most 768 tags.
QStringList exposedServiceTags(const ServicesConfig &config)
{
    QStringList out;
    const auto take = [&out](const QString &tag) {
        if (!tag.isEmpty() && !out.contains(tag))
            out.append(tag);
    };
    if (config.modbusSlave.active) {
        for (const ModbusMapEntry &e : config.modbusSlave.maps)
            take(e.tag);
    }
    if (config.opcuaServer.active) {
        for (const OpcUaNode &n : config.opcuaServer.nodes)
            take(n.tag);
    }
    if (config.mqtt.active) {
        for (const MqttTagEntry &t : config.mqtt.tags)
            take(t.tag);
    }
    return out;
}

} // namespace Hmi
