#pragma once

#include "AiFrameToolOps.h"

#include <QJsonObject>

// The answers that Write, Upsert, StrReplace and the resource store share.
namespace WriteAnswers {

// {"ok":true} plus the hint when the frame asks for "compact_ok_only";
// otherwise the path fields, the result's data and its hint.
QJsonObject success(const AiFrameResolveResult &resolved, const AiFrameWriteResult &result);
// The frame's error with its suggested call and the other keys of its data.
QJsonObject writeFailure(const AiFrameWriteResult &result);
QJsonObject patchSuccess(const AiFrameResolveResult &resolved, const AiFramePatchResult &result);
// The frame's error, the path fields and the keys of its details.
QJsonObject patchFailure(const AiFrameResolveResult &resolved, const AiFramePatchResult &result);

} // namespace WriteAnswers
