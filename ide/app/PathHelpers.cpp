/*
 * Handles path texts and locates the device description files of the installation. The device
 * folders build on each other: the LANGUAGE setting picks the language folder, deviceListDir()
 * appends it to the program's folder, and images and descriptions lie below that. Nothing is
 * cached, so a changed setting counts from the next call.
 */
#include "PathHelpers.h"

#include "Global.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

bool ensureDirOfPath(const QString &path)
{
    const QString normalised = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = normalised.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    if (parts.size() == 1)
        return true;
    // Only the last part is tested for a dot: "C:/a/b.txt" creates "C:/a", while "C:/a/b" creates
    // "C:/a/b". A folder whose own name has a dot is therefore left out when it comes last.
    if (parts.last().contains(QLatin1Char('.')))
        parts.removeLast();
    QString dir = parts.join(QLatin1Char('/'));
    // An absolute path stays absolute rather than being re-rooted at the current folder.
    if (normalised.startsWith(QLatin1Char('/')))
        dir.prepend(QLatin1Char('/'));
    dir = QDir::toNativeSeparators(dir);
    if (QFileInfo(dir).isDir())
        return true;
    return QDir().mkpath(dir);
}

QString pathBaseName(const QString &path)
{
    // Only '/' separates here, so callers pass paths with forward slashes: "a/b/prog.v2.st" gives
    // "prog".
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    const QString &last = parts.last();
    const int dot = last.indexOf(QLatin1Char('.'));
    return dot >= 0 ? last.left(dot) : last;
}

QString stripPrefix(const QString &text, const QString &prefix)
{
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

QString stripSuffix(const QString &text, const QString &suffix)
{
    if (suffix.isEmpty() || !text.endsWith(suffix))
        return text;
    return text.left(text.size() - suffix.size());
}

QString deviceLanguageFolder()
{
    // A setting that does not convert to a number reads as 0 and selects "Eng". Any number but 0
    // and 1 gives an empty name, and deviceListDir() then ends in "/Devicelist/".
    switch (Global::instance()->params.value(QStringLiteral("LANGUAGE")).toInt()) {
    case 0:
        return QStringLiteral("Eng");
    case 1:
        return QStringLiteral("CN");
    default:
        return QString();
    }
}

QString deviceListDir()
{
    return QCoreApplication::applicationDirPath() + QLatin1String("/Devicelist/") + deviceLanguageFolder();
}

QString deviceImagesDir()
{
    return deviceListDir() + QLatin1String("/images");
}

QString deviceDescriptionFile(const QString &deviceFolder, const QString &deviceName, const QString &listDir)
{
    const QString base = listDir + QLatin1Char('/') + deviceFolder + QLatin1Char('/');
    const QString flat = base + deviceName + QLatin1String(".xml");
    if (QFileInfo::exists(flat))
        return flat;
    const QString nested = base + deviceName + QLatin1Char('/') + deviceName + QLatin1String(".xml");
    // When neither file exists the flat path is returned, so the caller still has to cope with a
    // missing file.
    return QFileInfo::exists(nested) ? nested : flat;
}
