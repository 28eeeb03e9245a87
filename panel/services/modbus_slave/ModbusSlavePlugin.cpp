// The entry of brindle_modbus_slave: the one exported symbol of the library.
#include "ModbusSlave.h"

#include <services/common/ServiceLog.h>

namespace {

class Plugin : public Hmi::ServicePlugin
{
public:
    bool start(const Hmi::ServicesConfig &config, const Hmi::ServiceHooks &hooks) override
    {
        service.start(config.modbusSlave, hooks);
        return true;
    }
    void stop() override { service.stop(); }
    QJsonObject statusJson() const override { return service.statusJson(); }

private:
    Hmi::ModbusSlave service;
};

} // namespace

extern "C" __attribute__((visibility("default"))) Hmi::ServicePlugin *brindle_create(int version,
                                                                                   Hmi::ServiceLogCallback log)
{
    if (version != Hmi::kServicePluginVersion)
        return nullptr;
    Hmi::setServicePluginLog(log);
    return new Plugin;
}
