#include "HmiCaptureFiles.h"

#include <agent/attachments/refs/AttachmentRefs.h>

#include <foundation/files/FileBytes.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

namespace {

// A screen id may hold separators or dots: the stem never leaves the folder.
QString safeStem(const QString &stem)
{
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
    if (!m_path.isEmpty() && QFileInfo(m_path).isDir())
        return m_path;
    const QString base = baseFolder();
    if (base.isEmpty() || !makeOwnerOnlyFolder(base))
        return QString();
    const QString session = base + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!makeOwnerOnlyFolder(session))
        return QString();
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
    return fileReference(QFileInfo(path));
}
