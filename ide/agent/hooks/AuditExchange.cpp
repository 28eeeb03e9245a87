/*
 * Puts a question with a JSON payload to a language model and reduces the free-form answer to a
 * yes or no on whether it blocks. The reply text is turned into a JSON object and then into a flat
 * list of issues, and both are weighed together with the stated severity. No state is kept between
 * calls; the caller's lists are the sole extra output.
 */
#include "AuditExchange.h"

#include <agent/AgentV2Util.h>
#include <agent/llm/LlmResponse.h>
#include <agent/routing/LlmBlockingRequest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace AgentV2 {

bool extractAuditJson(const QString &text, QJsonObject *out)
{
    return AgentV2Util::replyJsonObject(text, out);
}

QStringList auditIssueList(const QJsonObject &verdict)
{
    QStringList issues;
    for (const QJsonValue &issue : verdict.value(QStringLiteral("issues")).toArray()) {
        const QString text = issue.toString().trimmed();
        if (!text.isEmpty())
            issues << text;
    }
    for (const QJsonValue &check : verdict.value(QStringLiteral("failed_checks")).toArray()) {
        const QString text = check.toString().trimmed();
        if (!text.isEmpty() && !issues.contains(text))
            issues << text;
    }
    return issues;
}

bool requestAuditVerdict(ILlmClient *client, const QString &modelId, const QString &purpose, const QString &systemPrompt,
                         const QJsonObject &payload, QStringList *blockList, QStringList *warningList,
                         const bool *stopRequested)
{
    if (!client || modelId.trimmed().isEmpty())
        return false;
    LlmRequest request;
    request.messages = QJsonArray{
        QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), systemPrompt}},
        QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                    {QStringLiteral("content"), QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact))}}};
    request.model = modelId;
    request.toolChoice = QStringLiteral("none");
    request.purpose = purpose;
    AgentV2Util::AuxiliaryCall call;
    call.stopRequested = stopRequested;
    const AgentV2Util::AuxiliaryOutcome outcome = AgentV2Util::askAuxiliaryModel(client, request, call);
    QJsonObject verdict;
    if (!outcome.ok || !extractAuditJson(outcome.response.content, &verdict))
        return false;
    // A missing or non-boolean "aligned" reads as false, which blocks nothing on its own: severity
    // "block" and at least one issue are needed as well.
    const bool aligned = verdict.value(QStringLiteral("aligned")).toBool(false);
    const QString severity = verdict.value(QStringLiteral("severity")).toString().trimmed().toLower();
    const QStringList issues = auditIssueList(verdict);
    // A "block" without any text falls through to false, so a caller that gets true can count on
    // an issue to report. With aligned false, severity " BLOCK " and issues ["x"], trimming and
    // lower-casing give "block" and the verdict blocks.
    if (!aligned && severity == QLatin1String("block") && !issues.isEmpty()) {
        if (blockList)
            *blockList = issues;
        return true;
    }
    if (warningList && severity == QLatin1String("warn") && !issues.isEmpty())
        *warningList = issues;
    return false;
}

} // namespace AgentV2
