#pragma once

#include "ServiceLog.h"
#include "ServicePlugin.h"
#include "ServicesConfig.h"

namespace Hmi {

// The plug-in object of one service: hands its own section of services.json to the
// service and forwards the rest.
template <typename Service, typename Section, Section ServicesConfig::*section>
class ForwardingServicePlugin : public ServicePlugin
{
public:
    bool start(const ServicesConfig &config, const ServiceHooks &hooks) override
    {
        service.start(config.*section, hooks);
        return true;
    }
    void stop() override { service.stop(); }
    QJsonObject statusJson() const override { return service.statusJson(); }

private:
    Service service;
};

// The body of brindle_create: version 1 only; the log callback is kept for the library.
template <typename Plugin>
ServicePlugin *createServicePlugin(int version, ServiceLogCallback log)
{
    if (version != kServicePluginVersion)
        return nullptr;
    setServicePluginLog(log);
    return new Plugin;
}

} // namespace Hmi

#define BRINDLE_SERVICE_ENTRY(PluginType)                                                                      \
    extern "C" __attribute__((visibility("default"))) Hmi::ServicePlugin *brindle_create(                      \
        int version, Hmi::ServiceLogCallback log)                                                               \
    {                                                                                                           \
        return Hmi::createServicePlugin<PluginType>(version, log);                                              \
    }
