/*
 * Renders requested HMI screens to image files and records them among the turn's attachments. A
 * call first settles the HMI root, then the frame and the screen ids, and any failure there ends
 * it with an error. After that each screen stands alone: a failure puts it in the skipped list
 * with a reason and the loop goes on. The turn's scratch record is copied before the loop and
 * written back after it, only if at least one screen was captured.
 */
#include "CaptureHmiScreenFacadeTool.h"

#include <agent/attachments/refs/AttachmentRefs.h>
#include <agent/tools/project/AiFrameToolOps.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>
#include <agent/tools/ToolUtil.h>
#include <hmidesigner/HmiManagerFrame.h>

#include <QCoreApplication>
#include <QMimeDatabase>

#include <algorithm>

namespace {

constexpr int kMaxScreensPerCall = 4;
constexpr int kDefaultMaxSide = 1280;
constexpr int kMinMaxSide = 320;
constexpr int kMaxMaxSide = 2048;

QString tr(const char *text)
{
    return QCoreApplication::translate("CaptureHmiScreenFacadeTool", text);
}

QJsonObject skippedEntry(const QString &screenId, const QString &reason)
{
    return QJsonObject{{QStringLiteral("screen_id"), screenId}, {QStringLiteral("error"), reason}};
}

// Matches without regard to case but returns the spelling held in the list, so "MAIN" finds "Main"
// and the later document lookup uses "Main". An empty result means no match.
QString indexSpelling(const QStringList &ids, const QString &wanted)
{
    for (const QString &id : ids)
        if (id.compare(wanted, Qt::CaseInsensitive) == 0)
            return id;
    return QString();
}

} // namespace

QString CaptureHmiScreenFacadeTool::name() const
{
    return ToolNames::CaptureHmiScreen;
}

QString CaptureHmiScreenFacadeTool::displayName() const
{
    return tr("Capture HMI screen");
}

// Only a positive whole JSON number counts; a string, a fraction, zero or a negative gives the
// default. The result is then clamped to 320..2048: 100 becomes 320, 5000 becomes 2048, while
// 800.5 and "800" both become 1280.
int CaptureHmiScreenFacadeTool::maxSideOf(const QJsonObject &arguments)
{
    const QJsonValue value = arguments.value(QStringLiteral("max_side"));
    int side = value.isDouble() && value.toDouble() == double(value.toInt()) && value.toInt() > 0 ? value.toInt()
                                                                                                : kDefaultMaxSide;
    return std::min(std::max(side, kMinMaxSide), kMaxMaxSide);
}

// Both spellings of the argument are accepted together, with screen_id first. Trimming and removal
// of repeats come before the caller counts the ids against the limit per call.
QStringList CaptureHmiScreenFacadeTool::collectScreenIds(const QJsonObject &arguments)
{
    QStringList raw;
    appendToolArgStrings(raw, arguments.value(QStringLiteral("screen_id")));
    appendToolArgStrings(raw, arguments.value(QStringLiteral("screen_ids")));
    return uniqueTrimmedStrings(raw);
}

QString CaptureHmiScreenFacadeTool::targetHmiRootOfTurn(const ToolContext *context)
{
    return ToolUtil::turnTargetHmiRoot(context);
}

QString CaptureHmiScreenFacadeTool::execute(const QJsonObject &arguments)
{
    using AiFrameToolOps::errorText;
    ProjectMag *project = ToolUtil::projectMag(context());
    if (!project)
        return errorText(QStringLiteral("no_project_opened"), tr("No project is currently opened."));
    // The root is chosen in order: the argument, then the HMI of this turn, then the project's
    // root if there is exactly one. With no root or several, the choice would be a guess, so the
    // call returns an error that lists them.
    QString root = arguments.value(QStringLiteral("hmi_root")).toString().trimmed();
    if (root.isEmpty())
        root = targetHmiRootOfTurn(context());
    const QStringList roots = ToolUtil::hmiRootPaths(project);
    const QString rootsHint = tr("Available HMI roots: %1").arg(roots.join(QStringLiteral(", ")));
    if (root.isEmpty()) {
        if (roots.size() != 1)
            return errorText(QStringLiteral("missing_hmi_root"),
                             tr("hmi_root is required when multiple HMI devices exist."), rootsHint);
        root = roots.first();
    }
    auto *frame = qobject_cast<HmiManagerFrame *>(ToolUtil::hmiFrameForRoot(project, root));
    if (!frame)
        return errorText(QStringLiteral("hmi_not_found"), tr("HMI \"%1\" was not found.").arg(root), rootsHint);
    const QString hmiRoot = frame->hmiRootDir();
    // Must stay ahead of the reads of the store index, the screen ids and the documents below, so
    // that they see the state after the editors were synchronised.
    frame->syncFromEditors();

    QStringList ids = collectScreenIds(arguments);
    // Without ids the startup screen is captured, if the index names one.
    if (ids.isEmpty() && !frame->store.index().startupScreenId.trimmed().isEmpty())
        ids.append(frame->store.index().startupScreenId.trimmed());
    if (ids.isEmpty())
        return errorText(QStringLiteral("missing_screen_id"), tr("screen_id or screen_ids is required."),
                         tr("Pass the screenId just written, or omit to use startupScreenId when set."));
    // Too many ids refuse the whole call; the list isn't cut to the first four.
    if (ids.size() > kMaxScreensPerCall)
        return errorText(QStringLiteral("too_many_screens"), tr("At most %1 screens per call.").arg(kMaxScreensPerCall),
                         tr("Capture the screens you just edited; call again for more."));

    const int maxSide = maxSideOf(arguments);
    QJsonObject record = context()->scratch;
    const int imagesBefore = attachedImageCount(record);
    const QStringList known = frame->screenIds();
    QJsonArray viewed;
    QJsonArray skipped;
    QJsonArray entries;
    for (const QString &requested : ids) {
        // Tested for each screen because the count grows with each success. Skipped screens take
        // no place: with room for one more image and three ids, a failed first screen still leaves
        // the place to the second, and the third then gets turn_limit.
        if (imagesBefore + viewed.size() >= kMaxTurnImages) {
            skipped.append(skippedEntry(requested, QStringLiteral("turn_limit")));
            continue;
        }
        const QString id = indexSpelling(known, requested);
        if (id.isEmpty()) {
            skipped.append(skippedEntry(requested, QStringLiteral("screen_not_found")));
            continue;
        }
        HmiDocument document = frame->screenDocument(id);
        // The file name and the answer below are built from the document's own id, so a document
        // without one takes the id from the index.
        if (document.screenId.isEmpty())
            document.screenId = id;
        if (document.width < 1 || document.height < 1) {
            skipped.append(skippedEntry(requested, QStringLiteral("invalid_size")));
            continue;
        }
        // A null image is the sign of failure; the renderer's own text is preferred as the reason,
        // with render_failed as the fallback.
        QString renderError;
        const QImage image = frame->renderScreenImage(document, maxSide, &renderError);
        if (image.isNull()) {
            skipped.append(skippedEntry(requested, renderError.isEmpty() ? QStringLiteral("render_failed") : renderError));
            continue;
        }
        const QString reference = saveHmiCapture(image, QStringLiteral("hmi-%1").arg(document.screenId), m_folder);
        const QFileInfo file(hmiCaptureLocalPath(reference));
        // A reference alone doesn't prove success; the file must also be found on disk.
        if (reference.isEmpty() || !file.isFile()) {
            skipped.append(skippedEntry(requested, QStringLiteral("save_failed")));
            continue;
        }
        // The size is known only once the image has been written. An oversized file is deleted
        // here because nothing will refer to it.
        if (file.size() > kMaxAttachedImageBytes) {
            QFile::remove(file.absoluteFilePath());
            skipped.append(skippedEntry(requested, QStringLiteral("too_large")));
            continue;
        }
        const QString mime = QMimeDatabase().mimeTypeForFile(file).name();
        // width and height are those of the rendered image, doc_width and doc_height those of the
        // screen document, so the two pairs can differ when maxSide limits the rendering.
        viewed.append(QJsonObject{{QStringLiteral("path"), reference},
                                  {QStringLiteral("screen_id"), document.screenId},
                                  {QStringLiteral("name"), file.fileName()},
                                  {QStringLiteral("mime"), mime},
                                  {QStringLiteral("bytes"), double(file.size())},
                                  {QStringLiteral("width"), image.width()},
                                  {QStringLiteral("height"), image.height()},
                                  {QStringLiteral("doc_width"), document.width},
                                  {QStringLiteral("doc_height"), document.height}});
        entries.append(imageAttachmentEntry(file, reference, mime));
    }
    // A partial success still answers ok with the failures in skipped; only a call without a
    // single image ends here, and it leaves the scratch record unwritten.
    if (viewed.isEmpty())
        return compactJson(QJsonObject{
            {QStringLiteral("ok"), false},
            {QStringLiteral("error"), QStringLiteral("nothing_captured")},
            {QStringLiteral("hmi_root"), hmiRoot},
            {QStringLiteral("skipped"), skipped},
            {QStringLiteral("message"), tr("None of the screens could be captured.")},
            {QStringLiteral("hint"), tr("Verify screen_id from Glob/Read index, then retry. Does not open or switch the "
                                        "editor page.")}});
    mergeAttachedFiles(&record, entries);
    context()->scratch = record;
    return compactJson(QJsonObject{
        {QStringLiteral("ok"), true},
        {QStringLiteral("hmi_root"), hmiRoot},
        {QStringLiteral("viewed"), viewed},
        {QStringLiteral("skipped"), skipped},
        {QStringLiteral("hint"),
         tr("Off-screen captures in viewed[] appear as image content in the next model request. User editor focus is "
            "unchanged. The image can show overlap, overflow, spacing, alignment, touch height, and contrast. It does not "
            "judge bindings, lint, or live values. Do not Read or SearchAttachDoc these paths.")}});
}
