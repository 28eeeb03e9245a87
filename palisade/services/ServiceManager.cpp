/*
 * Turns the service settings of a pack into running plug-ins and reports on them. A reload stops
 * the services and swaps in a new configuration snapshot, a start creates a plug-in for each slot
 * whose section is active, and a stop halts the plug-ins but leaves them in their slots. The slot
 * number ties this together: it picks both the configuration section and the row of m_slots that
 * holds the plug-in and its load error. Reload has to come before start, because start reads
 * whatever snapshot is current.
 */
#include "ServiceManager.h"

#include "ServicePluginHost.h"

#include <services/common/PanelPorts.h>

#include <palisade/shell/RuntimeLog.h>

#include <QJsonArray>

namespace Hmi {

// The order of the rows is fixed by the switches in sectionValid and sectionStatus: 0 is Modbus, 1
// is OPC UA, the rest is MQTT. The first text of a row finds the library, the second is its key in
// the status object. The empty configuration keeps m_config non-null before the first reload.
ServiceManager::ServiceManager()
    : m_config(std::make_shared<const ServicesConfig>()),
      m_slots{{{"modbus-slave", "modbusSlave", nullptr, QString()},
               {"opcua-server", "opcuaServer", nullptr, QString()},
               {"mqtt-client", "mqtt", nullptr, QString()}}}
{
}

ServiceManager::~ServiceManager()
{
    // All services are stopped before the first plug-in is destroyed. The index is an int so that
    // the downward loop can end below 0.
    stop();
    for (int i = int(m_slots.size()) - 1; i >= 0; --i)
        m_slots[size_t(i)].plugin.reset();
}

void ServiceManager::reload(const QString &path, const ServiceWorld &world)
{
    // Plug-ins were given the old configuration by reference, and the assignment to m_config may
    // free it, so they have to be stopped first.
    stop();
    const auto next = std::make_shared<const ServicesConfig>(loadServicesConfig(path, world));
    m_config = next;
    const ServicesConfig &c = *next;
    // An error is only logged here and does not end the reload: a faulty section leaves the others
    // able to start.
    if (!c.error.isEmpty())
        logError(QStringLiteral("services: %1").arg(c.error));
    if (!c.modbusSlave.error.isEmpty())
        logError(QStringLiteral("modbus slave not started: %1").arg(c.modbusSlave.error));
    if (!c.opcuaServer.error.isEmpty())
        logError(QStringLiteral("opcua server not started: %1").arg(c.opcuaServer.error));
    if (!c.mqtt.error.isEmpty())
        logError(QStringLiteral("mqtt client not started: %1").arg(c.mqtt.error));
    if (!c.present)
        logInfo(QStringLiteral("services.json absent, external services off"));
}

bool ServiceManager::sectionValid(int slot) const
{
    switch (slot) {
    case 0:
        return m_config->modbusSlave.active;
    case 1:
        return m_config->opcuaServer.active;
    default:
        return m_config->mqtt.active;
    }
}

void ServiceManager::start(const ServiceHooks &hooks)
{
    stop();
    // Stored before the loop, since startService takes the pack folder from m_hooks and passes
    // m_hooks on to the plug-in.
    m_hooks = hooks;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (sectionValid(int(i)))
            startService(m_slots[i]);
    }
}

void ServiceManager::startService(ServiceSlot &slot)
{
    // The previous plug-in is destroyed before its successor is created, and its old load error is
    // dropped so that it cannot show up in the status of a service that now loads.
    slot.plugin.reset();
    slot.error.clear();
    slot.plugin = findServicePlugin(QString::fromLatin1(slot.serviceId), m_hooks.packDir, &slot.error);
    if (slot.plugin) {
        // This second reference keeps the snapshot alive for the whole start call.
        const std::shared_ptr<const ServicesConfig> config = m_config;
        slot.plugin->start(*config, m_hooks);
    }
    else
        logError(QStringLiteral("%1 not started: %2").arg(QString::fromLatin1(slot.serviceId), slot.error));
}

// A plug-in's stop has to bear repeated calls: a reload followed by a start calls it twice on the
// same object.
void ServiceManager::stop()
{
    for (ServiceSlot &slot : m_slots) {
        if (slot.plugin)
            slot.plugin->stop();
    }
}

QStringList ServiceManager::exposedTags() const
{
    return exposedServiceTags(*m_config);
}

QJsonObject ServiceManager::sectionStatus(int slot, const QHash<QString, int> &writesByTag) const
{
    bool enabled = false;
    QString error;
    QString listen;
    QStringList tags;
    switch (slot) {
    case 0: {
        const ModbusSlaveConfig &c = m_config->modbusSlave;
        enabled = c.enabled;
        error = c.error;
        if (c.tcp.enabled)
            listen = QStringLiteral("%1:%2").arg(c.tcp.listenAddress).arg(c.tcp.listenPort);
        // With both transports on, the text is the TCP endpoint, a space and the serial device;
        // with TCP off there is no leading space.
        if (c.rtu.enabled)
            listen += (listen.isEmpty() ? QString() : QStringLiteral(" ")) + serialDeviceForPort(c.rtu.port);
        for (const ModbusMapEntry &e : c.maps)
            tags.append(e.tag);
        break;
    }
    case 1: {
        const OpcUaServerConfig &c = m_config->opcuaServer;
        enabled = c.enabled;
        error = c.error;
        listen = QStringLiteral("opc.tcp://%1:%2").arg(c.listenAddress).arg(c.listenPort);
        for (const OpcUaNode &n : c.nodes)
            tags.append(n.tag);
        break;
    }
    default: {
        const MqttClientConfig &c = m_config->mqtt;
        enabled = c.enabled;
        error = c.error;
        listen = QStringLiteral("%1:%2").arg(c.host).arg(c.port);
        for (const MqttTagEntry &t : c.tags)
            tags.append(t.tag);
        break;
    }
    }
    const bool valid = sectionValid(slot);
    QJsonObject writes;
    if (valid) {
        // Only tags of this section that have a count are listed. With tags A and B and counts
        // A=3, X=7, the result holds A=3 alone.
        for (const QString &tag : qAsConst(tags)) {
            const auto count = writesByTag.constFind(tag);
            if (count != writesByTag.constEnd())
                writes.insert(tag, count.value());
        }
    }
    // These defaults give each slot the same keys even when it has no plug-in. An error of the
    // whole file takes the place of the section's own.
    QJsonObject status{
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("valid"), valid},
        {QStringLiteral("running"), false},
        {QStringLiteral("listen"), valid ? listen : QString()},
        {QStringLiteral("error"), m_config->error.isEmpty() ? error : m_config->error},
        {QStringLiteral("requests"), 0},
        {QStringLiteral("errors"), 0},
        {QStringLiteral("lastError"), QString()},
        {QStringLiteral("clients"), QJsonArray()},
        {QStringLiteral("writesByTag"), writes},
    };
    const ServiceSlot &s = m_slots[size_t(slot)];
    // The load error ranks last: it is shown only when the configuration gave none.
    if (!s.error.isEmpty() && status.value(QStringLiteral("error")).toString().isEmpty())
        status.insert(QStringLiteral("error"), s.error);
    if (s.plugin) {
        const QJsonObject own = s.plugin->statusJson();
        for (auto it = own.begin(); it != own.end(); ++it) {
            // An empty text from the plug-in must not wipe out what is known here. If it reports
            // an empty "error" and "running" true, the configuration error stays and "running"
            // becomes true.
            if (it.value().isString() && it.value().toString().isEmpty() && status.contains(it.key()))
                continue;
            status.insert(it.key(), it.value());
        }
    }
    return status;
}

QJsonObject ServiceManager::statusJson(const QHash<QString, int> &writesByTag) const
{
    QJsonObject status{{QStringLiteral("filePresent"), m_config->present},
                       {QStringLiteral("fileError"), m_config->error}};
    for (size_t i = 0; i < m_slots.size(); ++i)
        status.insert(QLatin1String(m_slots[i].statusKey), sectionStatus(int(i), writesByTag));
    return status;
}

} // namespace Hmi
