#pragma once

#include <plcmodel/PLC.h>

#include <memory>

// A PLC with the M and D areas of a small model: M from byte 0x100, D from 0x2000.
std::unique_ptr<PLC> smallPlc();
