#pragma once

#include <drivers/common/HmiDriverApi.h>
#include <drivers/common/SerialPort.h>

#include <cstdint>
#include <string>

namespace hmi {
namespace omron {

enum class OmronLinkKind { FinsTcp, FinsUdp, HostLink };

// The serial line, unit and response wait a Host Link connection asks for; false with the text that
// fails its start.
struct HostLinkLine
{
    SerialSettings settings;
    uint8_t unit = 0;
    uint8_t responseWait = 0;
};
bool hostLinkLine(const HmiDriverConfig &cfg, HostLinkLine &out, std::string *error);

// The driver table of one Omron plug-in: the shared frame with the link of its kind.
HmiDriverApi omronApi(OmronLinkKind kind);

} // namespace omron
} // namespace hmi
