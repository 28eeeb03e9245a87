/*
 * Lists, compares, copies and clears folder trees. walkFolder feeds both collectors:
 * listFolderFiles sorts what it meets into files, folders and links, while collectFolderEntries
 * keeps every entry it is given. The comparisons and the copy work on those maps, keyed by path
 * relative to the folder, so two trees can be matched key by key. The two removal functions read
 * the disk directly and delete as they go. No state is kept between calls.
 */
#include "FolderOps.h"

#include <foundation/files/ConfinedPath.h>
#include <foundation/files/FileBytes.h>

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>

namespace {

// Hidden is not among the filters, so hidden entries take no part in listings, comparisons or
// copies, and removeFolderContentsExcept leaves them where they are.
constexpr QDir::Filters kListed = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot;

// Calls visit with the '/'-separated relative path of each entry, in whatever order the iterator
// gives; callers that need an order get it from their sorted maps.
template <typename Visit>
void walkFolder(const QString &folder, QDir::Filters filters, Visit visit)
{
    const QDir base(folder);
    QDirIterator it(folder, filters, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        visit(QDir::fromNativeSeparators(base.relativeFilePath(info.absoluteFilePath())), info);
    }
}

// Hashes from the open device, so a large file is not held in memory whole. digest is set only on
// success.
bool sha256OfFile(const QString &path, QByteArray &digest)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return false;
    digest = hash.result();
    return true;
}

// An unreadable file equals nothing, not even another unreadable one.
bool sameBytes(const QString &left, const QString &right)
{
    QByteArray a;
    QByteArray b;
    return readFileBytes(left, a) && readFileBytes(right, b) && a == b;
}

void logOnlyIn(const char *side, const QSet<QString> &paths)
{
    if (paths.isEmpty())
        return;
    QStringList sorted = paths.values();
    sorted.sort();
    qDebug().noquote() << QStringLiteral("[compareFoldersLenient] only in %1 folder:").arg(QLatin1String(side));
    for (const QString &path : qAsConst(sorted))
        qDebug().noquote() << QStringLiteral("  -") << path;
}

// A link to a folder also answers true to isDir, so it is ruled out first: removeRecursively would
// otherwise empty the folder it points at.
void removeEntry(const QFileInfo &info)
{
    if (info.isDir() && !info.isSymLink())
        QDir(info.absoluteFilePath()).removeRecursively();
    else
        QFile::remove(info.absoluteFilePath());
}

} // namespace

FolderFiles listFolderFiles(const QString &folder)
{
    FolderFiles listed;
    QSet<QString> holding;
    // Marks every ancestor as holding something: "a/b/c.txt" inserts "a/b", then "a". A folder is
    // marked the same way, so a parent of an empty folder is not itself empty. Links mark nothing,
    // so a folder with only links in it counts as empty.
    const auto holdsIt = [&holding](const QString &relative) {
        for (int slash = relative.lastIndexOf(QLatin1Char('/')); slash > 0; slash = relative.lastIndexOf(QLatin1Char('/'), slash - 1))
            holding.insert(relative.left(slash));
    };
    // System entries too, so that a link to nothing is met; the iterator never enters a linked folder.
    walkFolder(folder, kListed | QDir::System, [&](const QString &relative, const QFileInfo &info) {
        // Asked first because isFile and isDir answer for a link's target.
        if (info.isSymLink()) {
            listed.links.append(relative);
        } else if (info.isFile()) {
            listed.files.insert(relative, info.absoluteFilePath());
            holdsIt(relative);
        } else if (info.isDir()) {
            listed.folders.insert(relative, info.absoluteFilePath());
            listed.emptyFolders.insert(relative, info.absoluteFilePath());
            holdsIt(relative);
        }
    });
    // Done after the walk, since a folder can be met before its contents are.
    for (const QString &folderHolding : qAsConst(holding))
        listed.emptyFolders.remove(folderHolding);
    listed.links.sort();
    return listed;
}

QMap<QString, QString> collectFolderFiles(const QString &folder)
{
    return listFolderFiles(folder).files;
}

// Unlike listFolderFiles, this keeps links whose target exists, described by QFileInfo as that
// target.
QMap<QString, QFileInfo> collectFolderEntries(const QString &folder)
{
    QMap<QString, QFileInfo> entries;
    walkFolder(folder, kListed, [&](const QString &relative, const QFileInfo &info) { entries.insert(relative, info); });
    return entries;
}

// Looks at regular files only: an empty folder or a link on one side makes no difference. A file
// that cannot be read counts as different.
bool compareFoldersLenient(const QString &left, const QString &right)
{
    if (!QFileInfo(left).isDir() || !QFileInfo(right).isDir()) {
        qDebug().noquote() << "[compareFoldersLenient] folder not exists:" << "left =" << left << ", right =" << right;
        return false;
    }
    const QMap<QString, QString> leftFiles = collectFolderFiles(left);
    const QMap<QString, QString> rightFiles = collectFolderFiles(right);
    const QList<QString> leftKeys = leftFiles.keys();
    const QList<QString> rightKeys = rightFiles.keys();
    const QSet<QString> leftSet(leftKeys.begin(), leftKeys.end());
    const QSet<QString> rightSet(rightKeys.begin(), rightKeys.end());
    if (leftSet != rightSet) {
        logOnlyIn("left", QSet<QString>(leftSet).subtract(rightSet));
        logOnlyIn("right", QSet<QString>(rightSet).subtract(leftSet));
        return false;
    }
    for (auto it = leftFiles.cbegin(); it != leftFiles.cend(); ++it) {
        QByteArray a;
        QByteArray b;
        if (!sha256OfFile(it.value(), a) || !sha256OfFile(rightFiles.value(it.key()), b) || a != b) {
            qDebug().noquote() << "[compareFoldersLenient] content differs:" << it.key();
            return false;
        }
    }
    return true;
}

// Folders count here too, so an extra empty one makes the trees differ.
bool compareFoldersExact(const QString &left, const QString &right)
{
    const QString l = QDir::fromNativeSeparators(left);
    const QString r = QDir::fromNativeSeparators(right);
    if (!QFileInfo(l).isDir() || !QFileInfo(r).isDir())
        return false;
    const QMap<QString, QFileInfo> leftEntries = collectFolderEntries(l);
    const QMap<QString, QFileInfo> rightEntries = collectFolderEntries(r);
    // Both key lists come sorted out of QMap, so comparing them in order is enough.
    if (leftEntries.keys() != rightEntries.keys())
        return false;
    for (auto it = leftEntries.cbegin(); it != leftEntries.cend(); ++it) {
        const QFileInfo &a = it.value();
        const QFileInfo b = rightEntries.value(it.key());
        if (a.isDir() != b.isDir())
            return false;
        // Sizes go first, to spare reading files that cannot match.
        if (!a.isDir() && (a.size() != b.size() || !sameBytes(a.absoluteFilePath(), b.absoluteFilePath())))
            return false;
    }
    return true;
}

// Merges into the destination: files there that the source lacks stay, and empty folders and links
// are not carried over. A failure stops the copy, leaving the files already written.
bool copyFolderFiles(const QString &source, const QString &destination)
{
    if (!QFileInfo(source).isDir())
        return false;
    // Listed in full before the first write, so a destination inside the source does not feed its
    // own copies back in.
    const QMap<QString, QString> files = collectFolderFiles(source);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString target = QDir(destination).filePath(it.key());
        // The file would be written onto itself.
        if (QFileInfo(target).absoluteFilePath() == QFileInfo(it.value()).absoluteFilePath())
            continue;
        if (QFileInfo(target).isDir())
            return false;
        // The parent is taken from the path itself: a file without extension
        // inside a dotted folder name must still land in that folder.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return false;
        QByteArray bytes;
        if (!readFileBytes(it.value(), bytes) || !writeFileBytes(target, bytes))
            return false;
    }
    return true;
}

// keptPath is compared as text with cleaned absolute paths, so it must be absolute, with '/'
// separators and no trailing one; otherwise it matches nothing and is not spared.
bool removeFolderContentsExcept(const QString &folder, const QString &keptPath)
{
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(kListed);
    for (const QFileInfo &entry : entries) {
        const QString path = QDir::cleanPath(entry.absoluteFilePath());
        if (path.compare(keptPath, Qt::CaseInsensitive) == 0)
            continue;
        // The added '/' keeps to whole names: for a kept "/p/ab/x", the folder "/p/ab" is entered,
        // while "/p/a" is removed.
        if (entry.isDir() && !entry.isSymLink()
            && keptPath.startsWith(path + QLatin1Char('/'), Qt::CaseInsensitive)) {
            removeFolderContentsExcept(path, keptPath);
            continue;
        }
        removeEntry(entry);
    }
    return true;
}

bool removeSubfolders(const QString &baseFolder, const QStringList &names)
{
    QString base = QDir::fromNativeSeparators(baseFolder.trimmed());
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // "/" is also refused here, as chopping its slash leaves nothing.
    if (base.isEmpty())
        return false;
    // With no base folder there is nothing to remove, which counts as success.
    if (!QFileInfo(base).isDir())
        return true;
    for (const QString &rawName : names) {
        const QString name = rawName.trimmed();
        // Only a direct child may be named: "." would be the base itself and ".." its parent.
        // Other names are skipped without failing the call.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
            || name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const QString path = base + QLatin1Char('/') + name;
        const QFileInfo info(path);
        if (!info.isDir() || info.isSymLink() || !isInsideFolder(base, path))
            continue;
        QDir(path).removeRecursively();
    }
    return true;
}
