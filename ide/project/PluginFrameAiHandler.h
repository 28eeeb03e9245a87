#pragma once

#include <frames/AiFrameAccess.h>
#include <frames/AiFrameReadResult.h>
#include <frames/AiFrameRecords.h>

#include <QString>

class PluginFramebase;

// The AI operations of a plug-in frame. Their transaction covers the user variable frame, which lives above the
// project model, so the answers come from a layer above that the IDE installs at start; without one the frame gives
// the frame defaults.
class PluginFrameAiHandler
{
public:
    virtual ~PluginFrameAiHandler() = default;
    virtual AiFrameCapabilities capabilities(PluginFramebase *frame) = 0;
    virtual AiFrameReadResult read(PluginFramebase *frame, int startUnit, int endUnit, const AiFrameContext &context) = 0;
    virtual AiFrameWriteResult write(PluginFramebase *frame, const QString &content, const AiFrameContext &context) = 0;
    virtual AiFrameDeleteResult remove(PluginFramebase *frame) = 0;
    virtual AiFrameWriteResult importEds(PluginFramebase *frame, const QString &edsPath) = 0;
    virtual AiFrameWriteResult unloadEds(PluginFramebase *frame, const QString &edsKey) = 0;
    virtual AiFrameReadResult listEds(PluginFramebase *frame, const QString &queryJson) = 0;
};

// The handler in use (not owned); null clears it.
void setPluginFrameAiHandler(PluginFrameAiHandler *handler);
PluginFrameAiHandler *pluginFrameAiHandler();
