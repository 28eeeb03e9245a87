#include "HardwareFrames.h"

#include "Hardwareconfig.h"

#include <project/PLC_Project.h>

void installHardwareFrames()
{
    PLC_Project::setStandardFrameFactory(QStringLiteral("Hardwareconfig"),
                                         [](PLC_Project *plc) { return new Hardwareconfig(plc); });
}
