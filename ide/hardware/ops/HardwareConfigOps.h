#pragma once

#include "HardwareConfigDocument.h"

class Hardwareconfig;

// The assistant's changing operations on a PLC's rack; none throws or saves the project.
namespace HardwareConfigOps {

// Removes the extension module that the Delete arguments name by slot, module or both.
QJsonObject deleteModule(Hardwareconfig *frame, const QJsonObject &arguments);
// Whether one more pulse output axis (counter) frame may serve the channel; false writes the error code.
bool checkPulseAxisChannel(Hardwareconfig *frame, int channel, QString *errorCode);
bool checkCounterChannel(Hardwareconfig *frame, int channel, QString *errorCode);

} // namespace HardwareConfigOps
