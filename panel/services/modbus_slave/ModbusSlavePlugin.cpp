// The entry of brindle_modbus_slave: the one exported symbol of the library.
#include "ModbusSlave.h"

#include <services/common/ServicePluginEntry.h>

namespace {
using Plugin =
    Hmi::ForwardingServicePlugin<Hmi::ModbusSlave, Hmi::ModbusSlaveConfig, &Hmi::ServicesConfig::modbusSlave>;
}

BRINDLE_SERVICE_ENTRY(Plugin)
