// One S7 plug-in; S7_SERIES picks its model in the shared driver.
#include "S7Driver.h"

#include <drivers/common/DriverExport.h>

TARNLINK_EXPORT int tarnlink_get_api(int version, HmiDriverApi *table)
{
    return tarnlink::answerApiRequest(version, table, hmi::s7::s7Api(hmi::s7::S7_SERIES));
}
