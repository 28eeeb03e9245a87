#include "HmiDesigner.h"

#include "HmiManagerFrame.h"

#include <project/HmiDevice.h>
#include <project/PLC_Project.h>

void installHmiDesigner()
{
    PLC_Project::setHmiFrameFactory([](PLC_Project *plc) { return new HmiManagerFrame(plc, nullptr); });
    HmiDevice::setFrameFactory([](HmiDevice *device) { return new HmiManagerFrame(device, nullptr); });
}
