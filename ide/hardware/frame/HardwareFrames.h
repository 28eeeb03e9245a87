#pragma once

// Makes every PLC's "Hardwareconfig" frame the hardware configuration frame.
void installHardwareFrames();
