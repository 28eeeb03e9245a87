#pragma once

#include <frames/AiFrameAccess.h>
#include <frames/AiFrameRecords.h>
#include <frames/CommandRegistry.h>

#include <QByteArray>

#include <optional>

class Framebase;
class QTreeWidgetItem;

// What the project asks of a PLC's hardware configuration frame (the first
// argument); the hardware frame library registers the handlers. A frame of
// another kind gets the command's empty answer.
namespace IdeCommands {

// Whether the frame is a hardware configuration frame (with a tree menu).
inline const Command<bool(Framebase *hardware)> hardwareIsConfigFrame{"hardware.isConfigFrame"};
inline const Command<void(Framebase *hardware)> hardwareTreeMenu{"hardware.treeMenu"};
inline const Command<void(Framebase *hardware, QTreeWidgetItem *item)> hardwareAttachTreeItem{
    "hardware.attachTreeItem"};
// Adds an interrupt configuration under the frame.
inline const Command<void(Framebase *hardware)> hardwareNewInterrupt{"hardware.newInterrupt"};
// The configuration as it is downloaded.
inline const Command<std::optional<QByteArray>(Framebase *hardware)> hardwareConfigData{"hardware.configData"};

// The assistant's Write and StrReplace on a hardware frame run the hardware
// operations, which live above the frame and register these at start;
// without them the frame refuses both.
inline const Command<AiFrameWriteResult(Framebase *hardware, const QString &content)> hardwareAiWrite{
    "hardware.aiWrite"};
inline const Command<AiFramePatchResult()> hardwareAiRefusePatch{"hardware.aiRefusePatch"};

} // namespace IdeCommands
