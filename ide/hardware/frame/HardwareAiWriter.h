#pragma once

#include <frames/AiFrameRecords.h>
#include <frames/AiFrameAccess.h>

class Hardwareconfig;

// The assistant's Write and StrReplace on a hardware frame run the hardware
// operations, which live above the frame; they register here at start.
// Without a writer the frame refuses both.
class HardwareAiWriter
{
public:
    virtual ~HardwareAiWriter() = default;
    virtual AiFrameWriteResult write(Hardwareconfig *frame, const QString &content) = 0;
    virtual AiFramePatchResult refusePatch() const = 0;
};

// The writer in use (not owned); null clears it.
void setHardwareAiWriter(HardwareAiWriter *writer);
HardwareAiWriter *hardwareAiWriter();
