// One services.json as a pack carries it, checked against a world of a few
// tags and connections: every section (Modbus slave, OPC UA server, MQTT
// client) is read and checked, and a refusal is an error text, never a crash.
#include "FuzzSupport.h"

#include <services/common/ServicesConfig.h>

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzzBytes(data, size));
    if (!document.isObject())
        return 0;
    Hmi::ServiceWorld world;
    world.lookupTag = [](const QString &tag) {
        Hmi::ServiceTagView view;
        view.found = tag.startsWith(QLatin1String("HMI_"));
        view.name = tag;
        view.type = tag.endsWith(QLatin1String("_S")) ? QStringLiteral("STRING") : QStringLiteral("INT");
        return view;
    };
    world.connections = {{QStringLiteral("plc1"), QStringLiteral("modbus_tcp"), QStringLiteral("eth"),
                          QStringLiteral("eth0"), QString(), true},
                         {QStringLiteral("rtu"), QStringLiteral("modbus_rtu"), QStringLiteral("serial"), QString(),
                          QStringLiteral("COM1"), true}};
    world.panelId = QStringLiteral("panel");
    world.serial = QStringLiteral("0001");
    world.bindAddress = QStringLiteral("127.0.0.1");
    (void)Hmi::servicesConfigFromJson(document.object(), world);
    return 0;
}
