// An interrupt shadow's answers to the AI assistant: its metadata, and its deletion.
#include "PLC_Project.h"
#include "ShadowManager.h"

#include <agent/base/AiOutcome.h>

#include <QCoreApplication>
#include <QJsonDocument>

namespace {

// A free function has no tr() of its own, so the texts are looked up under the fixed context
// "ShadowAi".
QString trAi(const char *text)
{
    return QCoreApplication::translate("ShadowAi", text);
}

} // namespace

AiFrameCapabilities Shadow::aiCapabilities() const
{
    AiFrameCapabilities capabilities;
    capabilities.canRead = true;
    capabilities.canDelete = true;
    capabilities.contentShape = QStringLiteral("metadata");
    return capabilities;
}

// The requested line range is ignored: the whole metadata object comes back as one JSON text,
// whichever lines are asked for. It describes the shadow itself and holds none of the program's
// source.
AiFrameReadResult Shadow::aiReadContent(int, int, const AiFrameContext &)
{
    QJsonObject metadata{{"path", fullPath(true)}, {"src_path", m_referencedPath}, {"irq_id", m_irqId}, {"name", title()}};
    // The "plc" key is left out for a shadow without a PLC, so a reader has to treat it as
    // optional.
    if (m_plc)
        metadata.insert(QStringLiteral("plc"), m_plc->name);
    AiFrameReadResult result;
    result.ok = true;
    result.content = QString::fromUtf8(QJsonDocument(metadata).toJson(QJsonDocument::Indented));
    result.contentKind = QStringLiteral("metadata");
    result.firstLine = 1;
    result.lastLine = 1;
    result.totalLines = 1;
    result.metadata = QJsonObject{
        {"content_shape", "metadata"},
        {"read_hint", trAi("IRQ shadow metadata is read-only; edit the source program or Delete the shadow.")}};
    return result;
}

// Refuses without looking at the content, so the referenced program stays untouched.
AiFrameWriteResult Shadow::aiWriteContent(const QString &, const AiFrameContext &)
{
    return AiOutcome::failure(QStringLiteral("not_writable"),
                              trAi("IRQ shadow is read-only metadata; modify the source program or Delete the shadow."))
        .to<AiFrameWriteResult>();
}

AiFramePatchResult Shadow::aiApplyContentPatch(const QJsonObject &, const AiFrameContext &)
{
    return AiOutcome::failure(QStringLiteral("not_writable"),
                              trAi("IRQ shadow is read-only metadata; use Delete or edit the source program."))
        .to<AiFramePatchResult>();
}

// Deletes the shadow through its manager, which owns it and also closes its frame and announces
// the change. The referenced global program is not deleted.
AiFrameDeleteResult Shadow::aiDeleteFrame(ProjectMag *)
{
    ShadowManager *manager = m_plc ? m_plc->shadowManager() : nullptr;
    if (!manager)
        return AiOutcome::failure(QStringLiteral("path_not_found"), trAi("Cannot resolve IRQ shadow manager"))
            .to<AiFrameDeleteResult>();
    // Taken by value while the shadow still exists, because both the removal and the failure text
    // need it.
    const QString path = fullPath(true);
    // The removal deletes this frame: nothing below may touch it.
    if (!manager->removeShadowByPath(path))
        return AiOutcome::failure(QStringLiteral("not_found"), trAi("IRQ shadow not found: %1").arg(path))
            .to<AiFrameDeleteResult>();
    AiFrameDeleteResult result;
    result.ok = true;
    result.deleted = true;
    return result;
}
