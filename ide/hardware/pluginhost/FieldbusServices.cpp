#include <hardware/pluginapi/FieldbusServices.h>

#include <plcmodel/PLC_DataType.h>

bool IFieldbusMapService::bindForType(const QString &pluginId, const QString &instanceId, const QString &bindingKey,
                                      const PLC_DataType &type, const QString &proposedAddress, FieldbusMapReply &reply)
{
    const FieldbusMapTypeSpec spec = type.fieldbusMapType();
    FieldbusMapRequest request;
    request.pluginId = pluginId;
    request.instanceId = instanceId;
    request.bindingKey = bindingKey;
    request.plcType = spec.plcType;
    request.bitWidth = spec.bitWidth;
    request.region = spec.region;
    request.spanUnits = spec.spanUnits;
    request.proposedAddress = proposedAddress.trimmed();
    request.operation = request.proposedAddress.isEmpty() ? FieldbusMapRequest::Allocate : FieldbusMapRequest::Validate;
    return handle(request, reply);
}

bool IFieldbusMapService::releaseBinding(const QString &pluginId, const QString &instanceId, const QString &bindingKey)
{
    FieldbusMapRequest request;
    request.operation = FieldbusMapRequest::Release;
    request.pluginId = pluginId;
    request.instanceId = instanceId;
    request.bindingKey = bindingKey;
    FieldbusMapReply reply;
    constexpr int nothingToRelease = 7;
    return handle(request, reply) && (reply.ok || reply.status == nothingToRelease);
}

QString normalizeFieldbusAddress(const QString &text)
{
    QString address = text.trimmed().toUpper();
    if (address.startsWith(QLatin1Char('%')))
        address = address.mid(1).trimmed();
    for (const QLatin1String cut : {QLatin1String(".."), QLatin1String(":")}) {
        const int at = address.indexOf(cut);
        if (at > 0)
            address = address.left(at).trimmed();
    }
    return address;
}
