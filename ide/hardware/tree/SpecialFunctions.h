#pragma once

#include <plcmodel/PLC_Var.h>

#include <QString>

class PLC_Project;
class menubase;

// What the axis, counter and interrupt frames share with the hardware frame:
// their parameter groups in the CPU module and their reference variables.
namespace SpecialFunctions {

// A label that can name a variable: a symbol name of one word.
bool isFrameLabel(const QString &text);

// The CPU's parameter group of that exact name; null without a hardware frame or group.
menubase *cpuGroup(PLC_Project *plc, const QString &name);

} // namespace SpecialFunctions

// The PLC's AXIS_REF (HSC_REF) constant of an axis (counter) frame, named
// after the label when it is a symbol name, else after the frame's name.
PLC_VAR_PTR createAxisRefVar(PLC_Project *plc, const QString &name, const QString &label, int channel);
PLC_VAR_PTR createHscRefVar(PLC_Project *plc, const QString &name, const QString &label, int channel);
