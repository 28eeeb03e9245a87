/*
 * Turns attachment references into local paths, describes the referenced files and folders as JSON
 * entries, and answers whether a path belongs to what a turn's record holds. References are parsed
 * first by the prefix functions, then entries are built by fileAttachmentsJson and
 * folderAttachmentsJson, and mergeAttachedFiles adds file entries to the record. The
 * isPathAttached and isAttachedImage queries read entries back through attachmentEntryLocalPath
 * and compare files by attachmentPathKey, so both sides of a comparison must go through that key.
 * The functions keep no state between calls; the record passed in is the only thing changed.
 */
#include "AttachmentRefs.h"

#include <foundation/files/ConfinedPath.h>

#include <QDir>
#include <QMimeDatabase>
#include <QSet>
#include <QUrl>

namespace {

// Text starting with "//" is the rest of a URL whose "file:" was cut off, so the scheme is put
// back and the URL decoded: "///data/a%20b.pdf" gives "/data/a b.pdf". Other text is returned as
// it stands, so a "%20" in a plain path stays literal.
QString urlRule(const QString &text)
{
    if (!text.startsWith(QLatin1String("//")))
        return text;
    const QUrl url(QStringLiteral("file:") + text, QUrl::TolerantMode);
    return url.isLocalFile() ? url.toLocalFile() : text;
}

QString withoutPrefix(const QString &text, const QString &prefix)
{
    return text.mid(prefix.size()).trimmed();
}

QJsonArray objectsOf(const QJsonObject &record, const char *key)
{
    // A missing key or a value that is no array yields an empty list, and elements that are no
    // objects are dropped, so callers can loop without checks.
    QJsonArray objects;
    for (const QJsonValue &value : record.value(QLatin1String(key)).toArray()) {
        if (value.isObject())
            objects.append(value);
    }
    return objects;
}

} // namespace

// The strict reading: without the "file:" prefix the result is empty, even for a valid bare path.
// fileRefLocalPath is the lenient one.
QString localPathOfFileRef(const QString &reference)
{
    const QString text = reference.trimmed();
    if (!text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QString();
    return urlRule(withoutPrefix(text, QStringLiteral("file:")));
}

// The prefix is optional here, so a bare path passes too; folderAttachmentsJson therefore tests
// for "folder:" before it calls this.
QString localPathOfFolderRef(const QString &reference)
{
    QString text = reference.trimmed();
    if (text.startsWith(QLatin1String("folder:"), Qt::CaseInsensitive))
        text = withoutPrefix(text, QStringLiteral("folder:"));
    return urlRule(text);
}

// A "folder:" reference gives an empty string, while a bare path is returned trimmed and without
// URL decoding.
QString fileRefLocalPath(const QString &reference)
{
    const QString text = reference.trimmed();
    if (text.startsWith(QLatin1String("folder:"), Qt::CaseInsensitive))
        return QString();
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return urlRule(withoutPrefix(text, QStringLiteral("file:")));
    return text;
}

QString attachmentEntryLocalPath(const QJsonObject &entry)
{
    // A stored "local_path" wins over "path", which is parsed only as a fallback and may be a
    // folder reference, a file reference or a bare path.
    const QString local = entry.value(QStringLiteral("local_path")).toString().trimmed();
    if (!local.isEmpty())
        return local;
    const QString path = entry.value(QStringLiteral("path")).toString().trimmed();
    if (path.startsWith(QLatin1String("folder:"), Qt::CaseInsensitive))
        return urlRule(withoutPrefix(path, QStringLiteral("folder:")));
    return fileRefLocalPath(path);
}

QString entryReference(const QFileInfo &file)
{
    return (file.isDir() ? QStringLiteral("folder:") : QStringLiteral("file:"))
           + QDir::fromNativeSeparators(file.absoluteFilePath());
}

QString fileReference(const QFileInfo &file, const QString &given)
{
    // A given "file:" reference is kept in its own spelling and is not compared with the file.
    const QString text = given.trimmed();
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return text;
    return QStringLiteral("file:") + QDir::fromNativeSeparators(file.absoluteFilePath());
}

QString attachmentPathKey(const QString &path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QFileInfo info(trimmed);
    // canonicalFilePath() is empty for a file that does not exist, so such a path falls back to
    // its cleaned absolute form, in which links are not resolved. A blank path has an empty key,
    // which callers must treat as no match rather than compare.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool isUnderFolder(const QString &path, const QString &folder)
{
    return isInsideFolder(folder.trimmed(), path.trimmed());
}

bool isPathAttached(const QString &path, const QJsonObject &turnRecord)
{
    const QString key = attachmentPathKey(path);
    if (key.isEmpty())
        return false;
    // Folders match by containment, files further down only by an equal key. The path itself need
    // not exist: a new file in an attached folder counts as attached.
    for (const QJsonValue &entry : objectsOf(turnRecord, "attached_folders")) {
        if (isUnderFolder(key, attachmentEntryLocalPath(entry.toObject())))
            return true;
    }
    for (const QJsonValue &entry : objectsOf(turnRecord, "attached_files")) {
        const QString local = attachmentEntryLocalPath(entry.toObject());
        if (!local.isEmpty() && attachmentPathKey(local) == key)
            return true;
    }
    return false;
}

bool isAttachedImage(const QString &path, const QJsonObject &turnRecord)
{
    const QString key = attachmentPathKey(path);
    if (key.isEmpty())
        return false;
    // Attached folders are not looked at: an image that merely lies in one is no attached image,
    // though isPathAttached accepts it.
    for (const QJsonValue &value : objectsOf(turnRecord, "attached_files")) {
        const QJsonObject entry = value.toObject();
        const QString local = attachmentEntryLocalPath(entry);
        if (entry.value(QStringLiteral("kind")).toString().compare(QLatin1String("image"), Qt::CaseInsensitive) == 0
            && !local.isEmpty() && attachmentPathKey(local) == key)
            return true;
    }
    return false;
}

bool hasAttachedRoots(const QJsonObject &turnRecord)
{
    // Asks only whether either array holds an element, not whether the entry is well formed or its
    // path exists.
    return !turnRecord.value(QStringLiteral("attached_files")).toArray().isEmpty()
           || !turnRecord.value(QStringLiteral("attached_folders")).toArray().isEmpty();
}

int attachedImageCount(const QJsonObject &turnRecord)
{
    int count = 0;
    for (const QJsonValue &entry : objectsOf(turnRecord, "attached_files"))
        if (entry.toObject().value(QStringLiteral("kind")).toString().trimmed().compare(QLatin1String("image"),
                                                                                       Qt::CaseInsensitive) == 0)
            ++count;
    return count;
}

bool isSvgSuffix(const QString &suffix)
{
    return suffix.trimmed().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
}

bool isRasterImageSuffix(const QString &suffix)
{
    static const QSet<QString> raster = {QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                         QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("bmp"),
                                         QStringLiteral("ico"),  QStringLiteral("tif"),  QStringLiteral("tiff")};
    // The set is in lower case, so the suffix is lowered first: "JPEG" is found as "jpeg".
    return raster.contains(suffix.trimmed().toLower());
}

bool isSvgMime(const QString &mime)
{
    const QString name = mime.trimmed();
    return name.compare(QLatin1String("image/svg+xml"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("image/svg"), Qt::CaseInsensitive) == 0;
}

bool isRasterImageMime(const QString &mime)
{
    // SVG has to be ruled out first, because "image/svg+xml" also starts with "image/".
    return !isSvgMime(mime) && mime.trimmed().startsWith(QLatin1String("image/"), Qt::CaseInsensitive);
}

bool isSvgFile(const QFileInfo &file)
{
    // The suffix settles it without the MIME database; only files with another suffix or none are
    // looked up there.
    if (file.suffix().trimmed().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
        return true;
    return isSvgMime(QMimeDatabase().mimeTypeForFile(file).name());
}

bool isRasterImageFile(const QFileInfo &file)
{
    const QString suffix = file.suffix().trimmed();
    if (suffix.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
        return false;
    // A known suffix is enough, whatever the bytes are: "photo.JPEG" holding plain text is still a
    // raster image. The MIME lookup serves names without a telling suffix.
    if (isRasterImageSuffix(suffix))
        return true;
    return isRasterImageMime(QMimeDatabase().mimeTypeForFile(file).name());
}

QJsonObject imageAttachmentEntry(const QFileInfo &file, const QString &reference, const QString &mime)
{
    const QString path = reference.trimmed().isEmpty() ? fileReference(file) : reference.trimmed();
    // The kind is "image" whatever the MIME type says, so a caller with other files must overwrite
    // it. The size goes in as a double, the number type of JSON, which is exact up to 2^53 bytes.
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("image")},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("local_path"), file.absoluteFilePath()},
                       {QStringLiteral("name"), file.fileName()},
                       {QStringLiteral("mime"), mime},
                       {QStringLiteral("size_bytes"), double(file.size())}};
}

QJsonArray fileAttachmentsJson(const QStringList &references)
{
    QJsonArray out;
    QSet<QString> described;
    const QMimeDatabase mimes;
    for (const QString &reference : references) {
        if (!reference.trimmed().startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
            continue;
        const QFileInfo file(localPathOfFileRef(reference));
        // The first reference to an absolute path wins; later ones are dropped along with their
        // spelling. Missing files and directories are skipped without notice.
        if (!file.isFile() || described.contains(file.absoluteFilePath()))
            continue;
        described.insert(file.absoluteFilePath());
        const QString mime = mimes.mimeTypeForFile(file).name();
        QJsonObject entry = imageAttachmentEntry(file, reference, mime);
        // The entry was built as an image, and everything that is not a raster image becomes
        // "text" here, a PDF included. isSvgFile also catches a ".svg" file whose detected type is
        // a raster one.
        if (!isRasterImageMime(mime) || isSvgFile(file))
            entry.insert(QStringLiteral("kind"), QStringLiteral("text"));
        out.append(entry);
    }
    return out;
}

QJsonArray folderAttachmentsJson(const QStringList &references)
{
    QJsonArray out;
    QSet<QString> described;
    for (const QString &reference : references) {
        if (!reference.trimmed().startsWith(QLatin1String("folder:"), Qt::CaseInsensitive))
            continue;
        const QFileInfo folder(localPathOfFolderRef(reference));
        if (!folder.isDir() || described.contains(folder.absoluteFilePath()))
            continue;
        described.insert(folder.absoluteFilePath());
        out.append(QJsonObject{{QStringLiteral("path"), reference.trimmed()},
                               {QStringLiteral("local_path"), folder.absoluteFilePath()},
                               {QStringLiteral("name"), folder.fileName()}});
    }
    return out;
}

void mergeAttachedFiles(QJsonObject *turnRecord, const QJsonArray &entries)
{
    if (!turnRecord || entries.isEmpty())
        return;
    QJsonArray files = turnRecord->value(QStringLiteral("attached_files")).toArray();
    QSet<QString> keys;
    // Entries already in the record are only read for their keys; none is removed or reordered,
    // even when two of them name the same file.
    for (const QJsonValue &value : files) {
        if (!value.isObject())
            continue;
        const QString local = attachmentEntryLocalPath(value.toObject());
        if (!local.isEmpty())
            keys.insert(attachmentPathKey(local));
    }
    for (const QJsonValue &value : entries) {
        if (!value.isObject())
            continue;
        const QString local = attachmentEntryLocalPath(value.toObject());
        const QString key = local.isEmpty() ? QString() : attachmentPathKey(local);
        // An entry without a path has an empty key and is appended each time, since there is
        // nothing to compare it by.
        if (!key.isEmpty() && keys.contains(key))
            continue;
        // Recording the key at once also drops duplicates within the new entries themselves.
        if (!key.isEmpty())
            keys.insert(key);
        files.append(value);
    }
    // toArray() gave a copy, so the record changes only when the array is put back.
    turnRecord->insert(QStringLiteral("attached_files"), files);
}
