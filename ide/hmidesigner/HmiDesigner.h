#pragma once

// Makes the HMI frame of every HMI-capable PLC created from now on an HMI
// manager frame, and registers the frame's commands.
void installHmiDesigner();

// Registers the commands the project and the online dialogs send to an HMI
// manager frame (frames/commands/HmiFrameCommands.h); once, whoever calls first.
void registerHmiFrameCommands();
