#pragma once

#include <services/common/ServicePlugin.h>
#include <services/common/ServicesConfig.h>

#include <QHash>
#include <QJsonObject>
#include <QStringList>

#include <array>
#include <memory>

namespace Hmi {

// The pack's external services: reads and checks services.json at every pack
// load, starts one plug-in per valid section with the engine's hooks and
// reports their status. Used on the engine thread only.
class ServiceManager
{
public:
    ServiceManager();
    ~ServiceManager();
    ServiceManager(const ServiceManager &) = delete;
    ServiceManager &operator=(const ServiceManager &) = delete;

    void reload(const QString &path, const ServiceWorld &world);
    void start(const ServiceHooks &hooks);
    void stop();
    QStringList exposedTags() const;
    QJsonObject statusJson(const QHash<QString, int> &writesByTag) const;
    const ServicesConfig &config() const { return *m_config; }

private:
    struct ServiceSlot
    {
        const char *serviceId;
        const char *statusKey;
        std::unique_ptr<ServicePlugin> plugin;
        QString error;
    };

    bool sectionValid(int slot) const;
    QJsonObject sectionStatus(int slot, const QHash<QString, int> &writesByTag) const;
    void startService(ServiceSlot &slot);

    // Replaced whole at each reload and never changed in place: whoever holds
    // the snapshot a service was started with keeps it whole.
    std::shared_ptr<const ServicesConfig> m_config;
    ServiceHooks m_hooks;
    std::array<ServiceSlot, 3> m_slots;
};

} // namespace Hmi
