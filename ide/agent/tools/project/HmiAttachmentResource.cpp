/*
 * Copies one attached file into an HMI frame's resources and records the write in the tool
 * context. The checks run from the attachment record to the file itself, then to its size, kind
 * and bytes, and each failure returns its own error code before the frame is touched. Only when
 * all of them pass does aiWriteResource store the bytes, and only a successful store reaches
 * noteWriteResult.
 */
#include "HmiAttachmentResource.h"

#include "AiFrameToolOps.h"
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include "WriteAnswers.h"

#include <agent/attachments/refs/AttachmentRefs.h>
#include <hmidesigner/HmiManagerFrame.h>

#include <QCoreApplication>
#include <QFile>
#include <QMimeDatabase>

namespace {

// 10 * 1024 * 1024 bytes; a file of exactly this size is still accepted.
constexpr qint64 kMaxResourceBytes = 10485760;

QString tr(const char *text)
{
    return QCoreApplication::translate("AiFrameToolOps", text);
}

QString refusal(const char *code, const QString &message, const QString &hint = QString())
{
    return AiFrameToolOps::errorText(QLatin1String(code), message, hint);
}

} // namespace

QString storeHmiResourceFromAttachment(ToolContext *context, HmiManagerFrame *frame, const QString &target,
                                       const QString &from, const AiFrameResolveResult &resolved)
{
    // The attached roots and the viewed images are both looked up in this one scratch record.
    const QJsonObject &record = context->scratch;
    if (!hasAttachedRoots(record))
        return refusal("no_attached_roots", tr("No attached folder or file in this turn."),
                       tr("Drop a folder: or image file: first. View photos with ViewAttachImage, then Write from=."));
    const QString local = fileRefLocalPath(from);
    if (local.isEmpty())
        return refusal("not_a_file", tr("from must be a file: path."),
                       tr("Example: {\"path\":\"HMI_0/resources/pump.png\",\"from\":\"file:…/pump.png\"}"));
    const QFileInfo file(local);
    if (!file.exists() || !file.isFile())
        return refusal("not_found", tr("Attached file was not found."));
    if (!isPathAttached(file.absoluteFilePath(), record))
        return refusal("not_in_attached_folder", tr("That file is not in this turn's attachments."));
    const bool svg = isSvgFile(file);
    if (!svg && !isAttachedImage(file.absoluteFilePath(), record))
        return refusal("not_viewed", tr("View the photo with ViewAttachImage before Write."),
                       tr("SVG attachments do not need ViewAttachImage. Photos do."));
    if (file.size() > kMaxResourceBytes)
        return refusal("too_large", tr("The attached file is too large."));
    // Two booleans are compared: target pump.svg with a PNG source is true against false and is
    // refused, and so is pump.png with an SVG source.
    if (target.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) != svg)
        return refusal("suffix_mismatch", tr("The resource file extension must match the attachment (svg or image)."));
    // Either test is enough for a raster image: the detected MIME type or isRasterImageFile.
    if (!svg && !isRasterImageMime(QMimeDatabase().mimeTypeForFile(file).name()) && !isRasterImageFile(file))
        return refusal("not_image", tr("from must be a png, jpg, jpeg, bmp, gif, or svg file."));
    QFile input(file.absoluteFilePath());
    if (!input.open(QIODevice::ReadOnly))
        return refusal("read_failed", tr("Cannot read the attached file."));
    // Asking for one byte more than the limit reveals a file that grew after the size check:
    // 10485761 bytes come back and the test below refuses them.
    const QByteArray bytes = input.read(kMaxResourceBytes + 1);
    if (bytes.isEmpty())
        return refusal("empty_file", tr("The attached file is empty."));
    if (bytes.size() > kMaxResourceBytes)
        return refusal("too_large", tr("The attached file is too large."));

    bool created = false;
    QString code;
    QString message;
    // The frame supplies its own code and message on failure, and both are passed on unchanged.
    if (!frame->aiWriteResource(target, bytes, &created, &code, &message))
        return AiFrameToolOps::errorText(code, message);
    AiFrameWriteResult result;
    result.ok = true;
    result.data = QJsonObject{{QStringLiteral("src"), target}, {QStringLiteral("created"), created}};
    result.hint = QCoreApplication::translate("AiFrameToolOps",
                                              "Stored %1. Set the widget props.src to this src, then Upsert the screen.")
                      .arg(target);
    context->noteWriteResult(result.data, resolved.framePath, true);
    return compactJson(WriteAnswers::success(resolved, result));
}
