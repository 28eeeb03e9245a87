#pragma once

#include <drivers/common/HmiDriverApi.h>

namespace hmi {
namespace melsec {

// The driver table of the FX programming-port driver ("melsec-fx").
HmiDriverApi fxApi();

} // namespace melsec
} // namespace hmi
