/*
 * Writes images as PNG files into a folder per session and gives back their tokens. Saving and
 * removing both get the folder from droppedImagesFolder(), so they agree on the place, and an id
 * becomes part of a path only after it has passed the plain-name test.
 */
#include "ChartDroppedImages.h"

#include "ChartPathTokens.h"

#include <foundation/files/FileBytes.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

namespace {

QString baseFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation).trimmed();
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".cache"));
    return QDir(base).filePath(QStringLiteral("corvid-ai-dropped-images"));
}

bool isPlainName(const QString &id)
{
    // Without separators and dots an id cannot lead out of the base folder: "ab-1" passes, "../x"
    // and "a.b" do not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return plain.match(id).hasMatch();
}

// The base and the session's folder are the owner's alone.
bool makeOwnerOnlyPath(const QString &folder)
{
    const QString base = baseFolder();
    // The base comes first because the session's folder lies inside it.
    return makeOwnerOnlyFolder(base) && (folder == base || makeOwnerOnlyFolder(folder));
}

} // namespace

QString droppedImagesFolder(const QString &sessionId)
{
    const QString id = sessionId.trimmed();
    if (id.isEmpty())
        return baseFolder();
    return isPlainName(id) ? QDir(baseFolder()).filePath(id) : QString();
}

QString saveDroppedImage(const QImage &image, const QString &stem, const QString &sessionId)
{
    if (image.isNull())
        return QString();
    const QString folder = droppedImagesFolder(sessionId);
    if (folder.isEmpty() || !makeOwnerOnlyPath(folder))
        return QString();
    const QString name = stem.trimmed().isEmpty() ? QStringLiteral("image") : stem.trimmed();
    // The random part keeps images with the same stem from overwriting each other.
    const QString path = QDir(folder).filePath(
        QStringLiteral("%1-%2.png").arg(name, QUuid::createUuid().toString(QUuid::WithoutBraces)));
    QByteArray png;
    QBuffer buffer(&png);
    // The picture is encoded in memory first, so a failed encoding leaves no file behind.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || !writeOwnerOnlyFileBytes(path, png))
        return QString();
    return makeFileToken(path);
}

bool removeDroppedImagesOfSession(const QString &sessionId)
{
    const QString id = sessionId.trimmed();
    // An empty id stands for the base folder, and removing that would delete the images of all
    // sessions.
    if (id.isEmpty() || !isPlainName(id))
        return false;
    QDir folder(droppedImagesFolder(id));
    return !folder.exists() || folder.removeRecursively();
}
