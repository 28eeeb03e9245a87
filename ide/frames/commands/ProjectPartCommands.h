#pragma once

#include <frames/CommandRegistry.h>

class HSPulseDebugPage;
class HSPulseForm;
class ModbusNodeManager;
class PLC_Project;
class PlcDebugger;
class menubase;

// The parts of a PLC project whose classes live in later libraries, which
// register their makers at start; without one the part is left out.
namespace IdeCommands {

// The breakpoint manager of a PLC.
inline const Command<PlcDebugger *(PLC_Project *plc)> makePlcDebugger{"project.makeDebugger"};
// The Modbus master or slave manager of a PLC.
inline const Command<ModbusNodeManager *(PLC_Project *plc, bool master)> makeModbusManager{
    "project.makeModbusManager"};
// The debug page of an axis form.
inline const Command<HSPulseDebugPage *(PLC_Project *plc, menubase *group, HSPulseForm *frame)> makeAxisDebugPage{
    "hardware.makeAxisDebugPage"};

} // namespace IdeCommands
