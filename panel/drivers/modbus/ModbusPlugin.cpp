// One Modbus master plug-in; MODBUS_FRAMING picks its framing at build time.
#include "ModbusMaster.h"

#include <drivers/common/DriverExport.h>

TARNLINK_EXPORT int tarnlink_get_api(int version, HmiDriverApi *table)
{
    return tarnlink::answerApiRequest(version, table, hmi::modbus::masterApi(hmi::modbus::Framing::MODBUS_FRAMING));
}
