/*
 * Stores rendered images as PNG files in one folder per session and hands out "capture:"
 * references instead of paths. saveHmiCapture asks the HmiCaptureFolder for its directory, which
 * is created on first demand, and puts just the file name behind the prefix. hmiCaptureLocalPath
 * goes the other way and looks for that name in the session folders under baseFolder(). The
 * destructor of HmiCaptureFolder deletes the directory, so a reference resolves only while its
 * folder object lives. Failures come back as empty strings.
 */
#include "HmiCaptureFiles.h"

#include <foundation/files/FileBytes.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

namespace {

const QLatin1String kCapturePrefix("capture:");

// A screen id may hold separators or dots: the stem never leaves the folder.
QString safeStem(const QString &stem)
{
    // "../Main.1" becomes "___Main_1"; only a blank stem takes the default name, as "//" still
    // yields "__".
    QString safe = stem.trimmed();
    for (QChar &c : safe)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return safe.isEmpty() ? QStringLiteral("hmi-capture") : safe;
}

} // namespace

QString HmiCaptureFolder::baseFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/hmi_captures");
}

HmiCaptureFolder::~HmiCaptureFolder()
{
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
}

QString HmiCaptureFolder::path()
{
    // A folder deleted during the session is replaced by a new one under a fresh UUID.
    if (!m_path.isEmpty() && QFileInfo(m_path).isDir())
        return m_path;
    const QString base = baseFolder();
    if (base.isEmpty() || !makeOwnerOnlyFolder(base))
        return QString();
    const QString session = base + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!makeOwnerOnlyFolder(session))
        return QString();
    // Set only after both folders were made, so exists() and the destructor never act on a folder
    // that failed.
    m_path = session;
    return m_path;
}

QString saveHmiCapture(const QImage &image, const QString &stem, HmiCaptureFolder &folder)
{
    if (image.isNull())
        return QString();
    const QString dir = folder.path();
    if (dir.isEmpty())
        return QString();
    const QString path =
        dir + QLatin1Char('/') + safeStem(stem) + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces)
        + QStringLiteral(".png");
    if (!image.save(path, "PNG"))
        return QString();
    return kCapturePrefix + QFileInfo(path).fileName();
}

QString hmiCaptureLocalPath(const QString &reference)
{
    const QString text = reference.trimmed();
    if (!text.startsWith(kCapturePrefix))
        return QString();
    const QString name = text.mid(kCapturePrefix.size());
    // A name of the model's that would lead out of a chat's folder names no capture.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')))
        return QString();
    const QString base = HmiCaptureFolder::baseFolder();
    if (base.isEmpty())
        return QString();
    // The reference does not say which session it belongs to, so each folder is searched; the UUID
    // in the file name keeps names from colliding.
    for (const QFileInfo &chat : QDir(base).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QFileInfo file(chat.filePath() + QLatin1Char('/') + name);
        if (file.isFile() && !file.isSymLink())
            return file.absoluteFilePath();
    }
    return QString();
}
