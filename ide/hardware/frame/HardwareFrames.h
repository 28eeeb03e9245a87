#pragma once

// Makes every PLC's "Hardwareconfig" frame the hardware configuration frame,
// and registers the frame's commands.
void installHardwareFrames();

// Registers the commands the project sends to a hardware configuration frame
// (frames/commands/HardwareFrameCommands.h); once, whoever calls first.
void registerHardwareFrameCommands();
