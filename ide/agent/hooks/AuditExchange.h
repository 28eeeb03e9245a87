#pragma once

#include <QJsonObject>
#include <QStringList>

namespace AgentV2 {

class ILlmClient;

// One blocking exchange with the audit model: a system prompt and the payload
// as compact JSON, no tools, no streaming. True when the verdict blocks; every
// failure (no client or model, transport error, time-out, no verdict, a stop
// requested meanwhile) passes. The block list gets the issues of a blocking
// verdict, the warning list those of a "warn" verdict; otherwise both stay.
bool requestAuditVerdict(ILlmClient *client, const QString &modelId, const QString &purpose, const QString &systemPrompt,
                         const QJsonObject &payload, QStringList *blockList = nullptr, QStringList *warningList = nullptr,
                         const bool *stopRequested = nullptr);

// The whole answer as a JSON object, else the span from its first "{" to its last "}";
// also how the plan replies read the auxiliary model.
bool extractAuditJson(const QString &text, QJsonObject *out);
// The trimmed issues in order, then the failed checks not already listed.
QStringList auditIssueList(const QJsonObject &verdict);

} // namespace AgentV2
