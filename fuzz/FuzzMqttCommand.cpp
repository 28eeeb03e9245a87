// One MQTT command payload as a broker delivers it to the panel's client: the
// command parser, and the result text for what it read.
#include "FuzzSupport.h"

#include <services/mqtt/MqttPayloadBuilder.h>

#include <QJsonDocument>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Hmi::MqttCommand command;
    const bool ok = Hmi::MqttPayloadBuilder::parseCommand(fuzzBytes(data, size), &command);
    const QByteArray result = Hmi::MqttPayloadBuilder::commandResult(command.id, ok, command.error);
    if (!QJsonDocument::fromJson(result).isObject())
        fuzzFail("a command result that is no JSON object");
    return 0;
}
