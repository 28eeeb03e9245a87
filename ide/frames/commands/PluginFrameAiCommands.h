#pragma once

#include <frames/AiFrameAccess.h>
#include <frames/AiFrameReadResult.h>
#include <frames/AiFrameRecords.h>
#include <frames/CommandRegistry.h>

#include <QString>

class PluginFramebase;

// The AI operations of a plug-in frame. Their transaction covers the user
// variable frame, which lives above the project model, so the answers come
// from the assistant's plug-in frame bridge, which registers the handlers at
// start; without them the frame gives the frame defaults.
namespace IdeCommands {

inline const Command<AiFrameCapabilities(PluginFramebase *frame)> pluginFrameAiCapabilities{
    "pluginFrame.aiCapabilities"};
inline const Command<AiFrameReadResult(PluginFramebase *frame, int startUnit, int endUnit,
                                       const AiFrameContext &context)>
    pluginFrameAiRead{"pluginFrame.aiRead"};
inline const Command<AiFrameWriteResult(PluginFramebase *frame, const QString &content, const AiFrameContext &context)>
    pluginFrameAiWrite{"pluginFrame.aiWrite"};
inline const Command<AiFrameDeleteResult(PluginFramebase *frame)> pluginFrameAiDelete{"pluginFrame.aiDelete"};
inline const Command<AiFrameWriteResult(PluginFramebase *frame, const QString &edsPath)> pluginFrameAiImportEds{
    "pluginFrame.aiImportEds"};
inline const Command<AiFrameWriteResult(PluginFramebase *frame, const QString &edsKey)> pluginFrameAiUnloadEds{
    "pluginFrame.aiUnloadEds"};
inline const Command<AiFrameReadResult(PluginFramebase *frame, const QString &queryJson)> pluginFrameAiListEds{
    "pluginFrame.aiListEds"};

} // namespace IdeCommands
