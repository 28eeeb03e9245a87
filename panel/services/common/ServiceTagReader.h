#pragma once

#include "ServicePlugin.h"

namespace Hmi {

// The host's reader of the tags named, or where the host offers none one that reads each through its readTag
// hook (no value without one).
std::unique_ptr<ServiceTagReader> serviceTagReader(const ServiceHooks &hooks, const QStringList &tags);

} // namespace Hmi
