#pragma once

#include <agent/plan/SkillRouteResult.h>

#include <QJsonValue>

namespace AgentV2 {

class ILlmClient;

// The request as the audit model reads it: the text parts of the user message
// content (the request with its attached requirement files) joined by a blank
// line, else the trimmed request text.
QString userOriginalText(const QString &requestText, const QJsonValue &userContent);

// Asks the audit model whether the route's task split matches the request
// before a plan starts. True when the plan may start: aligned, not audited (no
// client, model or tasks) or the audit failed; on a block the message is set.
bool auditTaskSplit(ILlmClient *client, const QString &modelId, const QString &requestText, const QJsonValue &userContent,
                    const SkillRouteResult &route, QString *message = nullptr, const bool *stopRequested = nullptr);

} // namespace AgentV2
