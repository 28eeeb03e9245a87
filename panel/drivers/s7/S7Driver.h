#pragma once

#include "S7Address.h"

#include <drivers/common/HmiDriverApi.h>

#include <string>

namespace hmi {
namespace s7 {

// The driver table of the S7 plug-in of one series.
HmiDriverApi s7Api(Series series);

// The library a connection's snap7Library option names: a bare file name, looked up in the running
// program's folder and then by the system loader; false for a name with a path in it. An empty name
// stays empty (the adapter's own search).
bool resolveSnap7Library(const std::string &option, std::string &path, std::string &error);

} // namespace s7
} // namespace hmi
