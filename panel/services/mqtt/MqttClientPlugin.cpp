// The entry of brindle_mqtt_client: the one exported symbol of the library.
#include "MqttClient.h"

#include <services/common/ServicePluginEntry.h>

namespace {
using Plugin = Hmi::ForwardingServicePlugin<Hmi::MqttClient, Hmi::MqttClientConfig, &Hmi::ServicesConfig::mqtt>;
}

BRINDLE_SERVICE_ENTRY(Plugin)
