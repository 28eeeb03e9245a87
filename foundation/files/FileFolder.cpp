/*
 * Cuts a file path down to its folder as text, then creates it.
 */
#include "FileFolder.h"

#include <QDir>

bool makeDirForFile(const QString &filePath)
{
    QString dir = QString(filePath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int dot = dir.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        dir.truncate(dot);
    const int slash = dir.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        dir.truncate(slash);
    // "/x.txt" is cut to nothing, and the root needs no creating.
    if (dir.isEmpty())
        return true;
    return QDir().mkpath(dir);
}
