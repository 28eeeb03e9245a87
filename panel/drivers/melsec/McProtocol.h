#pragma once

#include "MelsecFrame.h"

namespace hmi {
namespace melsec {

// A new MELSEC MC driver instance (3E or 4E binary, or 3E ASCII frames).
void *createMcDriver();

} // namespace melsec
} // namespace hmi
