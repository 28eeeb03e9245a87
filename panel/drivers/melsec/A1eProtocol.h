#pragma once

#include "MelsecFrame.h"

namespace hmi {
namespace melsec {

// A new A1E driver instance (FX and A series Ethernet modules).
void *createA1eDriver();

} // namespace melsec
} // namespace hmi
