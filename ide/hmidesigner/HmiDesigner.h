#pragma once

// Makes the HMI frame of every HMI-capable PLC created from now on an HMI
// manager frame.
void installHmiDesigner();
