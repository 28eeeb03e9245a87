// One MELSEC plug-in. MELSEC_FX_PORT builds the programming-port driver;
// otherwise MELSEC_DRIVER_NAME names the plug-in and MELSEC_CREATE picks its
// protocol in the driver frame.
#include "A1eProtocol.h"
#include "FxDriver.h"
#include "McProtocol.h"

#include <drivers/common/DriverExport.h>

TARNLINK_EXPORT int tarnlink_get_api(int version, HmiDriverApi *table)
{
#ifdef MELSEC_FX_PORT
    return tarnlink::answerApiRequest(version, table, hmi::melsec::fxApi());
#else
    return tarnlink::answerApiRequest(version, table,
                                      hmi::melsec::frameApi(MELSEC_DRIVER_NAME, hmi::melsec::MELSEC_CREATE));
#endif
}
