// One Omron plug-in; OMRON_LINK picks its link in the shared driver frame.
#include "OmronFrame.h"

#include <drivers/common/DriverExport.h>

TARNLINK_EXPORT int tarnlink_get_api(int version, HmiDriverApi *table)
{
    return tarnlink::answerApiRequest(version, table, hmi::omron::omronApi(hmi::omron::OmronLinkKind::OMRON_LINK));
}
