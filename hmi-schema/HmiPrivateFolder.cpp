/*
 * Names the user's private pack folder and creates it on request; failure comes back as an empty
 * path, with the reason if the caller gave a place for it.
 */
#include "HmiPrivateFolder.h"

#include <foundation/files/FileBytes.h>

#include <QDir>
#include <QStandardPaths>

namespace Hmi {

QString privatePackFolderPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // An empty base would make QDir resolve the name against the working directory.
    if (base.isEmpty())
        return QString();
    return QDir(base).absoluteFilePath(QStringLiteral("QuorvantisHMI"));
}

QString ensurePrivatePackFolder(QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return QString();
    };
    const QString path = privatePackFolderPath();
    if (path.isEmpty())
        return fail(QStringLiteral("no private runtime folder for this user"));
    QString reason;
    if (!makeOwnerOnlyFolder(path, &reason))
        return fail(reason);
    return path;
}

} // namespace Hmi
