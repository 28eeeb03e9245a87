#pragma once

#include <QtGlobal>

// The run state of a PLC: what the virtual machine holds, what run control
// asks for and what the state query answers on the link.
enum PLCRunState : quint32 { PlcPause = 0, PlcRun = 1, PlcStop = 2 };
