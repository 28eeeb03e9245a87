/*
 * Checks the requested image references one by one and queues the accepted ones for the next model
 * request. The queue lives in the tool context's scratch object: the code works on a copy, adds
 * the accepted entries and writes the copy back at the end. Refused references do not stop the
 * others; they are listed with a reason code. The call fails as a whole when the arguments are
 * unusable, nothing is attached, or no reference was accepted.
 */
#include "ViewAttachImageFacadeTool.h"

#include <agent/attachments/refs/AttachmentRefs.h>
#include <agent/tools/project/AiFrameToolOps.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>

#include <QCoreApplication>
#include <QMimeDatabase>

namespace {

// Counted after duplicates are removed, so naming one image five times is still one path.
constexpr int kMaxPathsPerCall = 4;

QString tr(const char *text)
{
    return QCoreApplication::translate("ViewAttachImageFacadeTool", text);
}

// Accepts both "paths" and "path" and merges them. With paths [a, b] and path a, the result is a
// and b, so a slip between the two names or a repeated path does not use up the call's limit.
QStringList collectUniquePaths(const QJsonObject &arguments)
{
    QStringList raw;
    appendToolArgStrings(raw, arguments.value(QStringLiteral("paths")));
    appendToolArgStrings(raw, arguments.value(QStringLiteral("path")));
    return uniqueTrimmedStrings(raw);
}

// The reason a reference is not viewed, or empty when it may be.
QString refusalOf(const QString &reference, const QJsonObject &record, QFileInfo *file, QString *mime)
{
    const QString local = fileRefLocalPath(reference);
    if (local.isEmpty())
        return QStringLiteral("not_a_file");
    *file = QFileInfo(local);
    // A folder exists too, so the second test is what turns it away; both cases share one code.
    if (!file->exists() || !file->isFile())
        return QStringLiteral("not_found");
    // Works on the absolute path, so an existing image outside what the user attached is refused.
    if (!isPathAttached(file->absoluteFilePath(), record))
        return QStringLiteral("not_in_attached_folder");
    *mime = QMimeDatabase().mimeTypeForFile(*file).name();
    // Must come before the raster test. An SVG would otherwise risk ending as not_image, and
    // execute relies on is_svg to add the advice to read the file as text.
    if (isSvgFile(*file) || isSvgMime(*mime))
        return QStringLiteral("is_svg");
    // Either sign is enough, the MIME type or the file test, so a file is refused here when both
    // say it is no raster image.
    if (!isRasterImageMime(*mime) && !isRasterImageFile(*file))
        return QStringLiteral("not_image");
    // A file of exactly the limit still passes.
    if (file->size() > kMaxAttachedImageBytes)
        return QStringLiteral("too_large");
    return QString();
}

} // namespace

QString ViewAttachImageFacadeTool::name() const
{
    return ToolNames::ViewAttachImage;
}

QString ViewAttachImageFacadeTool::displayName() const
{
    return tr("View attached images");
}

QString ViewAttachImageFacadeTool::execute(const QJsonObject &arguments)
{
    using AiFrameToolOps::errorText;
    const QStringList references = collectUniquePaths(arguments);
    if (references.isEmpty())
        return errorText(QStringLiteral("missing_required_params"),
                         tr("Missing required parameter: paths (1 to 4 file: image paths)"),
                         tr("Pick image file: paths from ListAttachFolder, then ViewAttachImage(paths=[...])."));
    if (references.size() > kMaxPathsPerCall)
        return errorText(QStringLiteral("too_many_paths"), tr("At most %1 image paths per call.").arg(kMaxPathsPerCall),
                         tr("Pick the most relevant images for this task; do not view the whole folder."));
    // A copy, so changes made to it stay invisible to the turn until it is stored back; every
    // failing return leaves the scratch object as it was.
    QJsonObject record = context()->scratch;
    if (!hasAttachedRoots(record))
        return errorText(QStringLiteral("no_attached_roots"), tr("No attached folder or file in this turn."),
                         tr("The user must drop a folder: or image file: first."));
    // Taken once before the loop. Images accepted in this call are not in the record yet, so the
    // loop adds viewed.size() to this number itself.
    const int imagesBefore = attachedImageCount(record);
    QJsonArray viewed;
    QJsonArray skipped;
    QJsonArray entries;
    bool svgSkipped = false;
    for (const QString &reference : references) {
        QFileInfo file;
        QString mime;
        QString reason = refusalOf(reference, record, &file, &mime);
        // Tested after the file's own checks, so a wrong path gets its real reason and not
        // turn_limit. With 3 images from before and 2 accepted in this call, 5 is compared with
        // the limit, and the next image is refused if 5 has reached it.
        if (reason.isEmpty() && imagesBefore + viewed.size() >= kMaxTurnImages)
            reason = QStringLiteral("turn_limit");
        if (!reason.isEmpty()) {
            // Once set, the flag stays set for the rest of the loop; it selects the longer hint
            // that tells the model what to do with SVG files.
            svgSkipped = svgSkipped || reason == QLatin1String("is_svg");
            skipped.append(QJsonObject{{QStringLiteral("path"), reference}, {QStringLiteral("error"), reason}});
            continue;
        }
        // One display path is used for both the reported item and the queued entry, so the two can
        // be matched by the model.
        const QString display = fileReference(file, reference);
        viewed.append(QJsonObject{{QStringLiteral("path"), display},
                                  {QStringLiteral("name"), file.fileName()},
                                  {QStringLiteral("mime"), mime},
                                  {QStringLiteral("bytes"), double(file.size())}});
        entries.append(imageAttachmentEntry(file, display, mime));
    }
    // Partial success is success, so this branch is taken when every path was refused. The skipped
    // list is added because the general message alone does not say what was wrong with each path.
    if (viewed.isEmpty()) {
        QJsonObject failure = AiFrameToolOps::errorObject(
            QStringLiteral("nothing_viewed"), tr("None of the paths could be viewed."),
            tr("Raster images: use ListAttachFolder, pick png/jpg file: paths, and call ViewAttachImage with at most 4 "
               "paths. SVG files are XML text: Read them; do not ViewAttachImage."));
        failure.insert(QStringLiteral("skipped"), skipped);
        return compactJson(failure);
    }
    // The two steps belong together: the merge changes the local copy, and without the assignment
    // after it the images would be reported as viewed but never reach the turn's record.
    mergeAttachedFiles(&record, entries);
    context()->scratch = record;
    return compactJson(QJsonObject{
        {QStringLiteral("ok"), true},
        {QStringLiteral("viewed"), viewed},
        {QStringLiteral("skipped"), skipped},
        {QStringLiteral("hint"),
         svgSkipped ? tr("Raster images in viewed[] will appear as image content in the next model request. Do not Read "
                         "or SearchAttachDoc those paths. Skipped SVG paths are XML text: Read them; do not "
                         "ViewAttachImage. Import photos with Write from=file: only after the pixels are visible. Path "
                         "is {HmiRoot}/resources/<file>.")
                    : tr("These images will appear as image content in the next model request. Do not Read or "
                         "SearchAttachDoc them again. After you can see the pixels, Write path "
                         "{HmiRoot}/resources/<name>.png with from= that file:; do not import from filenames alone.")}});
}
