/*
 * Lists one folder level as a JSON object that a model can page through. list() resolves the
 * reference, checks it against the turn's attached folders, reads the directory, filters by kind,
 * sorts with entryLess() and cuts out the window given by offset and limit. A refusal leaves early
 * through errorResult() with a code and a message. No state is kept between calls: each page reads
 * the folder afresh, so an offset counts positions in the order found at that moment.
 */
#include "AttachFolderListing.h"

#include <agent/attachments/refs/AttachmentRefs.h>

#include <agent/base/AiOutcome.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>

#include <algorithm>

namespace AttachFolderListing {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AttachFolderListing", text);
}

// The attached folder itself is matched by its path key, folders below it by isUnderFolder(). A
// record without "attached_folders" yields an empty array, so nothing matches.
bool isInsideAttachedFolder(const QString &folder, const QJsonObject &turnRecord)
{
    const QString key = attachmentPathKey(folder);
    for (const QJsonValue &value : turnRecord.value(QStringLiteral("attached_folders")).toArray()) {
        if (!value.isObject())
            continue;
        const QString attached = attachmentEntryLocalPath(value.toObject());
        if (attached.isEmpty())
            continue;
        if (attachmentPathKey(attached) == key || isUnderFolder(folder, attached))
            return true;
    }
    return false;
}

} // namespace

QJsonObject errorResult(const QString &code, const QString &message)
{
    return AiOutcome::failure(code, message).toJson(AiOutcome::Shape::WithMessage);
}

// Folders come before files; within each group the newer entry wins, and the name, ignoring case,
// settles equal times. The order must stay strict, with an entry never less than itself, because
// std::sort depends on that.
bool entryLess(const QFileInfo &a, const QFileInfo &b)
{
    if (a.isDir() != b.isDir())
        return a.isDir();
    const qint64 timeA = a.lastModified().toMSecsSinceEpoch();
    const qint64 timeB = b.lastModified().toMSecsSinceEpoch();
    if (timeA != timeB)
        return timeA > timeB;
    return a.fileName().compare(b.fileName(), Qt::CaseInsensitive) < 0;
}

QJsonObject entryJson(const QFileInfo &entry)
{
    QJsonObject json{{QStringLiteral("kind"), entry.isDir() ? QStringLiteral("folder") : QStringLiteral("file")},
                     {QStringLiteral("name"), entry.fileName()},
                     {QStringLiteral("path"), entryReference(entry)}};
    if (!entry.isDir()) {
        // A JSON number held as a double is exact up to 2^53 bytes.
        json.insert(QStringLiteral("size_bytes"), double(entry.size()));
        const QString suffix = entry.suffix().toLower();
        if (!suffix.isEmpty())
            json.insert(QStringLiteral("ext"), suffix);
        // "format" and "visual" exclude each other: SVG is tested first, so it is offered as text
        // to read and not as an image to view.
        if (isSvgSuffix(suffix))
            json.insert(QStringLiteral("format"), QStringLiteral("svg"));
        else if (isRasterImageSuffix(suffix))
            json.insert(QStringLiteral("visual"), true);
    }
    json.insert(QStringLiteral("modified_at"), entry.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    return json;
}

QJsonObject list(const QString &path, const Options &options, const QJsonObject *turnRecord)
{
    const QString folder = localPathOfFolderRef(path);
    if (folder.isEmpty())
        return errorResult(QStringLiteral("missing_required_params"),
                           tr("Missing required parameter: path (a folder: reference)"));
    // Comes before the existence test, so a path outside the attached folders gets the same answer
    // whether or not it exists. A null turnRecord skips the check.
    if (turnRecord && !isInsideAttachedFolder(folder, *turnRecord))
        return errorResult(QStringLiteral("not_in_attached_folder"),
                           tr("Folder %1 is not inside a folder attached to this turn.").arg(folder));
    const QFileInfo info(folder);
    if (!info.exists())
        return errorResult(QStringLiteral("folder_not_found"), tr("Folder does not exist: %1").arg(folder));
    if (!info.isDir())
        return errorResult(QStringLiteral("not_a_folder"),
                           tr("This path is a file, not a folder; use Read for files: %1").arg(folder));

    // Hidden entries are left out because QDir::Hidden is not requested. Sorting waits until the
    // kind filter has run.
    const QFileInfoList all =
        QDir(info.absoluteFilePath()).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    // These counts cover the whole level, while entry_count covers what the filter kept. With 3
    // folders and 5 files, kind "file" reports entry_count 5, file_count 5 and folder_count 3.
    int fileCount = 0;
    int folderCount = 0;
    for (const QFileInfo &entry : all)
        entry.isDir() ? ++folderCount : ++fileCount;
    const QString kind = options.kind.trimmed().toLower();
    QFileInfoList kept;
    for (const QFileInfo &entry : all) {
        // A kind other than "file" or "folder", such as "all" or an empty string, keeps
        // everything.
        if ((kind == QLatin1String("file") && entry.isDir()) || (kind == QLatin1String("folder") && !entry.isDir()))
            continue;
        kept.append(entry);
    }
    std::sort(kept.begin(), kept.end(), entryLess);
    const int offset = std::max(0, options.offset);
    // A limit of 0 or less becomes 50, and one of 500 becomes 200.
    const int limit = options.limit < 1 ? kDefaultLimit : std::min(options.limit, kMaxLimit);
    QJsonArray entries;
    for (int i = offset; i < kept.size() && entries.size() < limit; ++i)
        entries.append(entryJson(kept.at(i)));
    // With 120 kept entries, offset 50 and limit 50, the page ends at 100, which is below 120, so
    // the hint names offset=100. The next page holds 20 entries, reaches 120 and is not truncated.
    const bool truncated = offset + entries.size() < kept.size();
    QString hint;
    if (entries.isEmpty())
        hint = tr("This folder level is empty; list a subfolder or ask the user for the right location.");
    else if (truncated)
        hint = tr("More entries remain; call ListAttachFolder again with offset=%1. Raster images (visual=true): "
                  "ViewAttachImage(paths=[file:...]) — at most 4 per call. SVG files (format=svg) are XML text: Read "
                  "them. Other text files: SearchAttachDoc then Read. Do not read every file in this folder.")
                   .arg(offset + entries.size());
    else
        hint = tr("Pick relevant files from this listing. Raster images (visual=true): ViewAttachImage(paths=[file:...]) "
                  "— at most 4 per call, only if they are not already image content in the request. SVG files "
                  "(format=svg) are XML text: Read them; do not ViewAttachImage. Other text files: SearchAttachDoc "
                  "then Read. Listing is one level only; call ListAttachFolder again on a folder: entry to go deeper.");
    return QJsonObject{{QStringLiteral("ok"), true},
                       {QStringLiteral("path"), entryReference(info)},
                       {QStringLiteral("entry_count"), kept.size()},
                       {QStringLiteral("file_count"), fileCount},
                       {QStringLiteral("folder_count"), folderCount},
                       {QStringLiteral("recursive"), false},
                       {QStringLiteral("too_many"), false},
                       {QStringLiteral("truncated"), truncated},
                       {QStringLiteral("entries"), entries},
                       {QStringLiteral("hint"), hint}};
}

} // namespace AttachFolderListing
