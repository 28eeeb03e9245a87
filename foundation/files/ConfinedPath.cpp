/*
 * Decides whether paths stay inside a folder and whether names can serve as file names there. Path
 * checks compare canonical forms, climbing to the deepest existing part when the end of a path is
 * not on disk yet. Name checks work on the text alone, except diskTakesName, which briefly creates
 * an entry to see what the file system makes of it.
 */
#include "ConfinedPath.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The added separator keeps "/a/bc" from counting as inside "/a/b".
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
        // The parent of "/" or "." is itself, so the climb has to stop here.
        if (parent == path)
            break;
        path = parent;
    }
    return QString();
}

// Where path really is: its deepest existing part canonical, as the system
// resolves it ("link/.." is the link target's parent), the missing rest
// appended by name. Nothing for an empty path.
QString realLocation(const QString &path)
{
    QString head = QDir::fromNativeSeparators(path);
    if (head.isEmpty())
        return QString();
    // Joined by hand without cleaning: removing ".." as text before links are resolved would turn
    // "link/.." into the folder that holds the link.
    if (QDir::isRelativePath(head))
        head = QDir::currentPath() + QLatin1Char('/') + head;
    QString rest;
    for (;;) {
        const QString real = QFileInfo(head).canonicalFilePath();
        // With only /srv on disk and linked to /data, "/srv/new/a.txt" moves "a.txt" and then
        // "new" into rest, and the result is "/data/new/a.txt".
        if (!real.isEmpty())
            return QDir::cleanPath(rest.isEmpty() ? real : real + QLatin1Char('/') + rest);
        const int slash = head.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return QString();
        const QString name = head.mid(slash + 1);
        rest = rest.isEmpty() ? name : name + QLatin1Char('/') + rest;
        head = slash == 0 ? QStringLiteral("/") : head.left(slash);
    }
}

} // namespace

// Checks the path as text first, then on disk. The returned path is the cleaned one, with its
// links left unresolved.
QString confinedFilePath(const QString &root, const QString &relative)
{
    const QString cleanRoot = QDir::cleanPath(QDir(root).absolutePath());
    const QString file = QDir::cleanPath(QDir(cleanRoot).absoluteFilePath(relative));
    if (file == cleanRoot || !isInside(file, cleanRoot))
        return QString();
    // The root has to exist; without a canonical form there is nothing to compare with.
    const QString realRoot = QFileInfo(cleanRoot).canonicalFilePath();
    if (realRoot.isEmpty())
        return QString();
    // For a new file directly in root the existing part is root itself, which isInside accepts as
    // equal.
    const QString realFile = realExistingPart(file);
    return !realFile.isEmpty() && isInside(realFile, realRoot) ? file : QString();
}

bool isInsideFolder(const QString &folder, const QString &path)
{
    const QString realFolder = realLocation(folder);
    const QString realPath = realLocation(path);
    if (realFolder.isEmpty() || realPath.isEmpty() || realPath == realFolder)
        return false;
    // "/" needs its own case, since isInside would look for paths starting with "//".
    return realFolder == QLatin1String("/") || isInside(realPath, realFolder);
}

bool isPlainFileName(const QString &name)
{
    // NAME_MAX of the usual file systems.
    constexpr int kMostNameBytes = 255;
    const auto control = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; };
    // The length is counted in UTF-8 bytes, not characters: 100 characters of three bytes each are
    // too long.
    return !name.isEmpty() && name.trimmed() == name && !name.startsWith(QLatin1Char('.'))
           && !name.contains(QLatin1String("..")) && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'))
           && std::none_of(name.cbegin(), name.cend(), control) && name.toUtf8().size() <= kMostNameBytes;
}

bool namesOneEntry(const QString &a, const QString &b)
{
    // Composing first makes "é" as one code point equal to "e" with a combining accent.
    return a.normalized(QString::NormalizationForm_C)
               .compare(b.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive)
           == 0;
}

namespace {

bool listedAsIs(const QByteArray &folder, const QByteArray &name)
{
    DIR *dir = ::opendir(folder.constData());
    // A folder that cannot be listed proves nothing against the name.
    if (!dir)
        return true;
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        if (name == entry->d_name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

bool diskTakesName(const QString &folder, const QString &name)
{
    const QByteArray parent = QFile::encodeName(folder);
    const QByteArray entry = QFile::encodeName(name);
    const QByteArray path = parent + '/' + entry;
    // O_EXCL ensures that the unlink below removes only an entry made by this call, not one that
    // was there before.
    const int descriptor = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW, 0600);
    // EEXIST may come from an entry spelled differently, such as "A" for "a" where case is
    // ignored, so the listing decides.
    if (descriptor < 0)
        return errno == EEXIST ? listedAsIs(parent, entry) : !(errno == ENOENT || errno == EINVAL || errno == EILSEQ);
    ::close(descriptor);
    // The listing has to be read before the unlink; a name stored in altered form is not found in
    // it.
    const bool kept = listedAsIs(parent, entry);
    (void)::unlink(path.constData());
    return kept;
}
