// The entry of brindle_opcua_server: the one exported symbol of the library.
#include "OpcUaServer.h"

#include <services/common/ServicePluginEntry.h>

namespace {
using Plugin =
    Hmi::ForwardingServicePlugin<Hmi::OpcUaServer, Hmi::OpcUaServerConfig, &Hmi::ServicesConfig::opcuaServer>;
}

BRINDLE_SERVICE_ENTRY(Plugin)
