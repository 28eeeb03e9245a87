#pragma once

#include <drivers/common/HmiDriverApi.h>

namespace hmi {
namespace modbus {

enum class Framing { Rtu, Ascii, Tcp };

// The full driver table of the Modbus master over one framing; each of the
// three plug-ins hands out one of them.
HmiDriverApi masterApi(Framing framing);

} // namespace modbus
} // namespace hmi
