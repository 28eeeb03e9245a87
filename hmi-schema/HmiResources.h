#pragma once

namespace Hmi {

// Registers the resource bundle that the HMI core library and the runtime both
// carry (":/hmi/themes/default.json" and its neighbours). A static library's
// resources are registered only through such a call; repeating it is harmless.
void initSchemaResources();

} // namespace Hmi
