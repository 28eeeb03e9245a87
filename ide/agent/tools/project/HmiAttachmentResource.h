#pragma once

#include <QString>

class HmiManagerFrame;
class ToolContext;
struct AiFrameResolveResult;

// An attached photo or SVG copied into an HMI project as resources/<file>:
// only a file of this turn's attachments (a photo only after the model viewed
// it), at most 10 MiB, its kind matching the target's suffix.
QString storeHmiResourceFromAttachment(ToolContext *context, HmiManagerFrame *frame, const QString &target,
                                       const QString &from, const AiFrameResolveResult &resolved);
