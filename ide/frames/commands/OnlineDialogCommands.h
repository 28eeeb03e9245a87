#pragma once

#include <frames/CommandRegistry.h>

class Framebase;
class PLC_Project;

// The download, upload, connection and access protection dialogs live in
// libraries above the project model, which register these at start.
namespace IdeCommands {

// Runs the download dialog; true unless this PLC's program row failed.
inline const Command<bool(PLC_Project *plc, int mode, bool hardwareRowsOnly, bool askStart)> downloadDialog{
    "online.downloadDialog"};
inline const Command<void(PLC_Project *plc, int mode)> uploadDialog{"online.uploadDialog"};
inline const Command<void(PLC_Project *plc)> connectionSettingsDialog{"online.connectionSettingsDialog"};
// Runs the download dialog for that one frame of the PLC.
inline const Command<void(PLC_Project *plc, Framebase *frame)> frameDownloadDialog{"online.frameDownloadDialog"};
inline const Command<void(PLC_Project *plc)> accessProtectionDialog{"online.accessProtectionDialog"};

} // namespace IdeCommands
