/*
 * Registers, under the names "User variable" and "Var monitor", factories that build each frame
 * for the PLC_Project handed to them when called.
 */
#include "VariableFrames.h"

#include "VarMonitor.h"
#include "Var_formForm.h"

#include <project/PLC_Project.h>

void installVariableFrames()
{
    PLC_Project::setStandardFrameFactory(QStringLiteral("User variable"),
                                         [](PLC_Project *plc) { return new Var_formForm(plc); });
    PLC_Project::setStandardFrameFactory(QStringLiteral("Var monitor"),
                                         [](PLC_Project *plc) { return new VarMonitor(plc); });
}
