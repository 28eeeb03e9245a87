/*
 * Builds the shared JSON answers for an EDS index that isn't usable. The caller passes its own
 * translation context and retry hint, so the texts are looked up under the calling tool.
 */
#include "EdsToolAnswers.h"

#include <agent/tools/project/AiFrameToolOps.h>
#include <agent/tools/ToolJson.h>

#include <QCoreApplication>

namespace EdsToolAnswers {

QString indexingText(const char *context, const char *retryHint, bool withStatus)
{
    QJsonObject answer = AiFrameToolOps::errorObject(
        QStringLiteral("eip_eds_indexing"),
        QCoreApplication::translate(context, "EDS knowledge index is building or not ready yet"),
        QCoreApplication::translate(context, retryHint));
    if (withStatus)
        answer.insert(QStringLiteral("index_status"), QStringLiteral("building"));
    return compactJson(answer);
}

QString failedText(const char *context)
{
    return AiFrameToolOps::errorText(QStringLiteral("eip_eds_index_failed"),
                                     QCoreApplication::translate(context, "EDS knowledge index failed to build"),
                                     EipEdsIndexService::lastError());
}

// Waits with a limit of kIndexWaitMs. An empty string means the caller may go on; every status
// other than Ready and Failed is answered as still indexing, which invites a retry.
QString waitAnswer(const char *context, const char *retryHint, bool withStatus)
{
    switch (EipEdsIndexService::waitUntilReady(kIndexWaitMs)) {
    case EipEdsIndexService::EdsIndexStatus::Ready:
        return QString();
    case EipEdsIndexService::EdsIndexStatus::Failed:
        return failedText(context);
    default:
        return indexingText(context, retryHint, withStatus);
    }
}

} // namespace EdsToolAnswers
