#include "ConfinedPath.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isInside(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// The canonical form of path's deepest existing part: links resolved.
QString realExistingPart(QString path)
{
    while (!path.isEmpty()) {
        const QString real = QFileInfo(path).canonicalFilePath();
        if (!real.isEmpty())
            return real;
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    return QString();
}

} // namespace

QString confinedFilePath(const QString &root, const QString &relative)
{
    const QString cleanRoot = QDir::cleanPath(QDir(root).absolutePath());
    const QString file = QDir::cleanPath(QDir(cleanRoot).absoluteFilePath(relative));
    if (file == cleanRoot || !isInside(file, cleanRoot))
        return QString();
    const QString realRoot = QFileInfo(cleanRoot).canonicalFilePath();
    if (realRoot.isEmpty())
        return QString();
    const QString realFile = realExistingPart(file);
    return !realFile.isEmpty() && isInside(realFile, realRoot) ? file : QString();
}
