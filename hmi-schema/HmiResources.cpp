/*
 * Registers the static library's Qt resources, once per process however often it is asked.
 */
#include "HmiResources.h"

#include <QtGlobal>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void registerSchemaResources()
{
    Q_INIT_RESOURCE(hmi_schema_res);
}

namespace Hmi {

void initSchemaResources()
{
    static const bool done = (registerSchemaResources(), true);
    Q_UNUSED(done);
}

} // namespace Hmi
