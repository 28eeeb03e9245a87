#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace Hmi {

// A runtime tag as the services see it.
struct ServiceTagView
{
    bool found = false;
    QString name;
    QString type;
    QString scope;
    QString rw = QStringLiteral("rw");
    int minLevel = 0;
    bool session = false;
    QString comment;
    QString unit;
};

// One PLC connection of the runtime, as it is configured.
struct ServiceConnectionView
{
    QString id;
    QString driver;
    QString link;
    QString interfaceName;
    QString serialPort;
    bool enabled = true;
};

// What the host tells the reader about the running runtime.
struct ServiceWorld
{
    std::function<ServiceTagView(const QString &tag)> lookupTag;
    QVector<ServiceConnectionView> connections;
    int httpPort = 8080;
    int wsPort = 8081;
    int transferPort = 47891;
    QString panelId;
    QString serial;
    // The address the host's servers listen on; the services' servers listen
    // there too (loopback unless the host says otherwise).
    QString bindAddress;
};

struct ModbusTcpConfig
{
    bool enabled = false;
    QString port;
    int listenPort = 502;
    int unitId = 1;
    bool acceptAnyUnitId = false;
    int maxClients = 4;
    int idleTimeoutMs = 60000;
    // Not read from the file: the host's listen address.
    QString listenAddress = QStringLiteral("127.0.0.1");
};

struct ModbusRtuConfig
{
    bool enabled = false;
    QString port;
    int baudRate = 9600;
    int dataBits = 8;
    QString parity = QStringLiteral("none");
    int stopBits = 1;
    int unitId = 1;
};

struct ModbusMapEntry
{
    QString tag;
    QString area;
    int address = -1;
    QString type;
    QString access;
    int width = 1;
};

struct ModbusSlaveConfig
{
    bool enabled = false;
    bool readOnly = false;
    int allowLevel = 0;
    QStringList allowIps;
    QString wordOrder = QStringLiteral("ABCD");
    QString badQuality = QStringLiteral("lastValue");
    ModbusTcpConfig tcp;
    ModbusRtuConfig rtu;
    QVector<ModbusMapEntry> maps;
    QString error;
    bool active = false;
};

struct OpcUaUser
{
    QString name;
    QString passwordHash;
};

struct OpcUaNode
{
    QString tag;
    QString path;
    QString access = QStringLiteral("r");
    QString type;
    QString comment;
    QString unit;
    // Not read from the file: what the tag itself allows, filled by the check.
    bool tagWritable = true;
    int tagMinLevel = 0;
};

struct OpcUaServerConfig
{
    bool enabled = false;
    int listenPort = 4840;
    QString applicationName;
    QString applicationUri;
    QStringList securityPolicies = {QStringLiteral("None")};
    bool allowAnonymous = true;
    QVector<OpcUaUser> users;
    bool trustAllClients = false;
    bool readOnly = false;
    int allowLevel = 0;
    int maxSessions = 4;
    int minSamplingMs = 100;
    QVector<OpcUaNode> nodes;
    // Not read from the file: the host's listen address.
    QString listenAddress = QStringLiteral("127.0.0.1");
    QString error;
    bool active = false;
};

struct MqttTagEntry
{
    QString tag;
    bool writable = false;
};

struct MqttClientConfig
{
    bool enabled = false;
    QString host;
    int port = 1883;
    QString clientId;
    QString username;
    // Held as the file gives it (the broker needs it); never logged or reported.
    QString password;
    bool tls = false;
    QString caFile;
    int keepAliveSec = 30;
    int qos = 1;
    bool retain = false;
    QString topicPrefix;
    QString protocolVersion = QStringLiteral("3.1.1");
    QString publishMode = QStringLiteral("change");
    int intervalMs = 1000;
    double deadband = 0.0;
    QString format = QStringLiteral("json");
    bool perTagTopic = false;
    bool commandsEnabled = false;
    int allowLevel = 0;
    int offlineBuffer = 500;
    QVector<MqttTagEntry> tags;
    QString error;
    bool active = false;
};

// The parsed services.json with every section checked.
struct ServicesConfig
{
    bool present = false;
    int schemaVersion = 1;
    QString error;
    ModbusSlaveConfig modbusSlave;
    OpcUaServerConfig opcuaServer;
    MqttClientConfig mqtt;
};

ServicesConfig loadServicesConfig(const QString &path, const ServiceWorld &world);
ServicesConfig servicesConfigFromJson(const QJsonObject &object, const ServiceWorld &world);
ModbusSlaveConfig modbusSlaveFromJson(const QJsonObject &object);
OpcUaServerConfig opcUaServerFromJson(const QJsonObject &object, const QString &panelId);
MqttClientConfig mqttClientFromJson(const QJsonObject &object, const QString &panelId, const QString &serial);

// The checks fill the section's error and active flag; otherPort is the other
// server's listen port, 0 when that server is off.
void checkModbusSlave(ModbusSlaveConfig &config, const ServiceWorld &world, int otherPort);
void checkOpcUaServer(OpcUaServerConfig &config, const ServiceWorld &world, int otherPort);
void checkMqttClient(MqttClientConfig &config, const ServiceWorld &world);
bool checkModbusMapEntry(ModbusMapEntry &entry, const ServiceTagView &tag, QString *error);

bool serviceTagIsSession(const ServiceTagView &tag);
QString canonicalTagType(const QString &type);
QString normalizeModbusArea(const QString &area);
bool modbusAreaWritable(const QString &area);
int modbusPointWidth(const QString &type, bool bitArea);
bool connectionUsesSerial(const ServiceConnectionView &connection);
QStringList exposedServiceTags(const ServicesConfig &config);

} // namespace Hmi
