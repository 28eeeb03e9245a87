#include "AgentLoop.h"

#include <agent/AgentV2Util.h>
#include <agent/attachments/HmiCaptureFiles.h>
#include <agent/attachments/refs/AttachmentRefs.h>
#include <agent/llm/LlmModels.h>
#include <agent/routing/ILlmClient.h>

namespace AgentV2 {

// The images a viewer or screen capture reported join the turn's attachments, so that the next round shows them.
void AgentLoop::attachViewedImages(const ToolCall &call, const QString &result, bool ok)
{
    const QString name = call.name.trimmed();
    QJsonObject object;
    if (!ok
        || !(name.compare(QLatin1String("ViewAttachImage"), Qt::CaseInsensitive) == 0
             || name.compare(QLatin1String("CaptureHmiScreen"), Qt::CaseInsensitive) == 0)
        || !AgentV2Util::parseJsonObject(result, &object))
        return;
    QJsonArray entries;
    for (const QJsonValue &value : object.value(QStringLiteral("viewed")).toArray()) {
        const QJsonObject viewed = value.toObject();
        const QString reference = viewed.value(QStringLiteral("path")).toString().trimmed();
        const QString capture = hmiCaptureLocalPath(reference);
        const QFileInfo file(capture.isEmpty() ? fileRefLocalPath(reference) : capture);
        if (reference.isEmpty() || !file.isFile())
            continue;
        entries.append(imageAttachmentEntry(file, reference, viewed.value(QStringLiteral("mime")).toString().trimmed()));
    }
    if (entries.isEmpty())
        return;
    mergeAttachedFiles(&m_turnInput.extras, entries);
    if (m_session)
        m_session->attachToLatestUserMessage(entries);
}

QString AgentLoop::pictureModelOr(const QString &model) const
{
    if (!m_deps.llmClient || !isPlatformUrl(m_deps.llmClient->baseUrl().trimmed().toLower()) || stepHasProgress()
        || isPlatformPlanModel(model) || isPlatformAuditModel(model))
        return model;
    for (const QJsonValue &entry : m_turnInput.extras.value(QStringLiteral("attached_files")).toArray())
        if (entry.toObject().value(QStringLiteral("kind")).toString().trimmed().compare(QLatin1String("image"),
                                                                                         Qt::CaseInsensitive) == 0)
            return platformPicModelId();
    return model;
}

} // namespace AgentV2
