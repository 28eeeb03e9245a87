/*
 * Sorts the entries of a project folder into the project's own, the user's and those marked
 * unread, and brings the last two through saves that write the project anew into a copy. begin()
 * sets the folder and forgets everything else, then take() names the own files and scans. Without
 * held files m_files mirrors m_folder. After holdKeptFiles() the user's and unread files live in a
 * temporary folder instead, and only what lies beside the archive is read from m_projectFolder.
 * carry() fills a copy from whichever of these applies, and the note methods bring the sets up to
 * date afterwards.
 */
#include "ProjectInventory.h"

#include "ProjectIdentity.h"
#include "ProjectSaveSwap.h"

#include <foundation/files/ConfinedPath.h>
#include <foundation/files/FileBytes.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kBackupFolder = QStringLiteral(".QvProjBackup");

// Folder paths are kept without an ending slash because the code joins and compares them as folder
// + "/". "/p/a//" becomes "/p/a", while "/" stays as it is.
QString withoutSlash(QString folder)
{
    while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    return folder;
}

// lstat does not follow a link, so a link that leads nowhere still counts as an entry that takes
// up its name.
bool presentEntry(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// Reads errno, so it has to be called straight after the call that failed, before another one can
// change it.
QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Whether the folders on the way from root to relative are real folders inside root, no link among them.
bool reachedWithoutLinks(const QString &root, const QString &relative)
{
    // Only the folders are checked, not the entry itself, which may well be a link: for
    // "a/b/c.txt" that is "a/b". A top-level name has no folder on its way and passes.
    const int slash = relative.lastIndexOf(QLatin1Char('/'));
    return slash < 0 || !confinedFilePath(root, relative.left(slash)).isEmpty();
}

bool makeParentFolders(const QString &root, const QString &relative)
{
    const int slash = relative.lastIndexOf(QLatin1Char('/'));
    return slash < 0 || QDir(root).mkpath(relative.left(slash));
}

} // namespace

// Returns an empty string on success and the reason otherwise. A link is made again as a link with
// the same text, never followed. Neither symlink() nor QFile::copy() overwrites, so the name at
// the destination must be free and its parent folder must exist.
QString ProjectInventory::copyEntry(const QString &from, const QString &to)
{
    struct stat status {};
    const QByteArray source = QFile::encodeName(from);
    const QByteArray destination = QFile::encodeName(to);
    if (::lstat(source.constData(), &status) != 0)
        return systemReason();
    if (S_ISLNK(status.st_mode)) {
        const std::optional<QByteArray> target = linkText(from);
        if (!target)
            return systemReason();
        if (::symlink(target->constData(), destination.constData()) != 0)
            return systemReason();
    } else if (!S_ISREG(status.st_mode)) {
        return tr("it is not a regular file");
    } else {
        QFile file(from);
        if (!file.copy(to))
            return file.errorString();
    }
    // Mode and owner are given as far as the system lets this account; a refusal here does not
    // make the copy fail.
    keepModeAndOwner(from, to);
    return QString();
}

// The link's text byte for byte, so that a relative link stays relative; QFileInfo would give an
// absolute path instead. readlink() adds no ending zero, so the buffer is cut to the length it
// returned.
std::optional<QByteArray> ProjectInventory::linkText(const QString &path)
{
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target.data(), target.size());
    if (length < 0)
        return std::nullopt;
    target.truncate(int(length));
    return target;
}

void ProjectInventory::keepModeAndOwner(const QString &from, const QString &to)
{
    struct stat source {};
    if (::lstat(QFile::encodeName(from).constData(), &source) == 0)
        giveModeAndOwner({quint32(source.st_mode & 07777), quint32(source.st_uid), quint32(source.st_gid)}, to);
}

void ProjectInventory::giveModeAndOwner(const FolderMode &mode, const QString &to)
{
    struct stat now {};
    const QByteArray name = QFile::encodeName(to);
    if (::lstat(name.constData(), &now) != 0)
        return;
    // lchown acts on a link itself, not on what it leads to. An account without the right to give
    // files away is refused, which is accepted.
    if (mode.owner != now.st_uid || mode.group != now.st_gid)
        (void)::lchown(name.constData(), mode.owner, mode.group);
    // chmod follows links, so calling it on one would change the mode of the entry it leads to,
    // perhaps outside the project.
    if (!S_ISLNK(now.st_mode) && mode.mode != (now.st_mode & 07777))
        (void)::chmod(name.constData(), mode.mode);
}

// Leaves the inventory empty until take() or another scan fills it. Resetting m_held deletes the
// temporary folder once nobody else shares it.
void ProjectInventory::begin(const QString &folder)
{
    m_folder = withoutSlash(folder);
    m_held.reset();
    m_files.clear();
    m_own.clear();
    m_unreadMarks.clear();
    m_restored.clear();
    m_heldFolderModes.clear();
    m_folderLinks.clear();
    m_projectFolder.clear();
    m_besideArchive.clear();
}

// Turns a path, absolute or relative to the folder, into the form the marks are kept in; empty for
// the folder itself or anything outside it. With m_folder "/p", "/p/PRJ/a/" gives "PRJ/a/",
// "PRJ/../x" gives "x" and "../x" gives nothing.
QString ProjectInventory::markOf(const QString &path) const
{
    // Noted before cleanPath(), which drops the ending slash that sets a folder's mark apart from
    // a file's.
    const bool folderMark = path.endsWith(QLatin1Char('/'));
    QString relative = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (QDir::isAbsolutePath(relative)) {
        // The slash is part of the comparison, or "/p2/x" would pass as lying in "/p".
        if (!relative.startsWith(m_folder + QLatin1Char('/')))
            return QString();
        relative = relative.mid(m_folder.size() + 1);
    }
    if (relative.isEmpty() || relative == QLatin1String(".") || relative.startsWith(QLatin1String("../"))
        || relative == QLatin1String(".."))
        return QString();
    return folderMark ? relative + QLatin1Char('/') : relative;
}

bool ProjectInventory::markUnread(const QString &path)
{
    const QString mark = markOf(path);
    if (mark.isEmpty())
        return false;
    m_unreadMarks.insert(mark);
    return true;
}

// Takes back exactly the mark that was set. A file under a marked folder has no mark of its own,
// so asking for it returns false and it stays unread.
bool ProjectInventory::markReadAgain(const QString &path)
{
    const QString mark = markOf(path);
    return !mark.isEmpty() && m_unreadMarks.remove(mark);
}

void ProjectInventory::take(const QSet<QString> &ownFiles)
{
    m_own = ownFiles;
    scan();
}

// Unlike scan(), which always reads m_folder, this follows the state: with held files it lists the
// project folder beside the archive and leaves m_files alone.
void ProjectInventory::refresh()
{
    takeScan(scanned());
}

namespace {

// Every file and link below folder by its path there, but the IDE's machinery; the links to folders out of it
// that lead somewhere land in folderLinks.
QSet<QString> filesBelow(const QString &folder, QHash<QString, ProjectInventory::FolderLink> *folderLinks = nullptr)
{
    QSet<QString> files;
    // A project that was never read has no folder yet: an empty path would be the process's working folder.
    if (folder.isEmpty())
        return files;
    const QDir root(folder);
    const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    for (const QFileInfo &top : root.entryInfoList(all)) {
        if (ProjectInventory::isMachineryEntry(top.fileName()))
            continue;
        if (top.isSymLink() || !top.isDir()) {
            files.insert(top.fileName());
            continue;
        }
        // Links are entries of their own: nothing is read through them.
        QDirIterator it(top.filePath(), all, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo entry = it.fileInfo();
            if (entry.isSymLink() || !entry.isDir())
                files.insert(root.relativeFilePath(entry.filePath()));
            const std::optional<QByteArray> text = entry.isSymLink() ? ProjectInventory::linkText(entry.filePath()) : std::nullopt;
            // isDir() follows the link, so one that leads nowhere or to a file is listed among the
            // files but not here. The link's own text is kept along with the resolved folder.
            if (folderLinks && text && entry.isDir() && !isInsideFolder(folder, entry.canonicalFilePath()))
                folderLinks->insert(root.relativeFilePath(entry.filePath()), {QFile::decodeName(*text), entry.canonicalFilePath()});
        }
    }
    return files;
}

} // namespace

void ProjectInventory::scan()
{
    Scan found;
    found.files = filesBelow(m_folder, &found.folderLinks);
    takeScan(found);
}

// Changes no member, so looking at the disk is apart from taking over the result, which takeScan()
// does.
ProjectInventory::Scan ProjectInventory::scanned() const
{
    if (!m_held) {
        Scan found;
        found.files = filesBelow(m_folder, &found.folderLinks);
        return found;
    }
    Scan beside{filesBelow(m_projectFolder), true, {}};
    // prj.data is one of the project's own entries, so it must not be carried as something of the
    // user's lying beside the archive.
    beside.files.remove(QStringLiteral("prj.data"));
    return beside;
}

void ProjectInventory::takeScan(const Scan &scan)
{
    (scan.besideArchive ? m_besideArchive : m_files) = scan.files;
    if (scan.besideArchive)
        return;
    // A link still there that leads nowhere now (its folder moved) keeps where it led.
    QHash<QString, FolderLink> links = scan.folderLinks;
    // If "ext/lib" led to a folder that has since moved, the new scan lists it as a file but not
    // as a folder link, and the old target is kept. A link that was deleted is in neither set and
    // drops out.
    for (auto it = m_folderLinks.cbegin(); it != m_folderLinks.cend(); ++it) {
        if (!links.contains(it.key()) && scan.files.contains(it.key()))
            links.insert(it.key(), it.value());
    }
    m_folderLinks = links;
}

QString ProjectInventory::folder() const
{
    return m_held ? m_held->path() : m_folder;
}

// Tests the path itself, then every folder above it with its ending slash: for "a/b/c.txt" these
// are "a/" and "a/b/". A mark "a/b" without the slash therefore does not cover what lies below.
bool ProjectInventory::isMarkedUnread(const QString &relative) const
{
    if (m_unreadMarks.contains(relative))
        return true;
    for (int slash = relative.indexOf(QLatin1Char('/')); slash >= 0; slash = relative.indexOf(QLatin1Char('/'), slash + 1)) {
        if (m_unreadMarks.contains(relative.left(slash + 1)))
            return true;
    }
    return false;
}

// The order decides: an unread mark outweighs ownership, so a file of the project that could not
// be read is kept like a user's file. A marked path is Unread even when nothing lies there.
ProjectInventory::Entry ProjectInventory::entry(const QString &relative) const
{
    if (isMarkedUnread(relative))
        return Entry::Unread;
    if (m_own.contains(relative))
        return Entry::Own;
    return m_files.contains(relative) ? Entry::Users : Entry::Absent;
}

// Marked files are filtered out here but stay in m_own, so markReadAgain() makes them the
// project's again without a new scan.
QSet<QString> ProjectInventory::ownFiles() const
{
    QSet<QString> own;
    for (const QString &file : m_own) {
        if (!isMarkedUnread(file))
            own.insert(file);
    }
    return own;
}

// Goes through the files found, not the marks: a folder's mark yields each file below it, and a
// mark with nothing there yields none. Sorted, as a QSet has no order to rely on.
QStringList ProjectInventory::unreadFiles() const
{
    QStringList files;
    for (const QString &file : m_files) {
        if (isMarkedUnread(file))
            files.append(file);
    }
    files.sort();
    return files;
}

QStringList ProjectInventory::usersFiles() const
{
    QStringList files;
    for (const QString &file : m_files) {
        if (entry(file) == Entry::Users)
            files.append(file);
    }
    files.sort();
    return files;
}

QStringList ProjectInventory::unreadMarks() const
{
    QStringList marks(m_unreadMarks.cbegin(), m_unreadMarks.cend());
    marks.sort();
    return marks;
}

// Copies the unread and the user's files out of m_folder into a temporary folder that folder()
// then names as their source. The members change only after every copy has succeeded; on failure
// the inventory is as before and the half-filled folder is deleted.
bool ProjectInventory::holdKeptFiles(QString *failure, const QString &projectFolder, const QStringList &topLevelNames)
{
    auto held = std::make_shared<QTemporaryDir>();
    if (!held->isValid()) {
        *failure = held->errorString();
        return false;
    }
    // Collected here and taken from m_files only at the end, so that a copy failing later leaves
    // the list whole.
    QSet<QString> dropped;
    for (const QString &file : unreadFiles() + usersFiles()) {
        // Beside the project's own entries, or removed by hand since it was found: no file to hold.
        if ((!topLevelNames.isEmpty() && !topLevelNames.contains(file.section(QLatin1Char('/'), 0, 0)))
            || !presentEntry(m_folder + QLatin1Char('/') + file)) {
            dropped.insert(file);
            continue;
        }
        QString why = makeParentFolders(held->path(), file) ? copyEntry(m_folder + QLatin1Char('/') + file, held->path() + QLatin1Char('/') + file)
                                                            : tr("its folder cannot be made");
        if (!why.isEmpty()) {
            *failure = tr("%1: %2").arg(file, why);
            return false;
        }
    }
    // An empty folder has no file to make it again, and one made for a kept file takes its mode (an owner-only
    // one stays so); one that holds only the project's files is the project's.
    carryFolders(m_folder, held->path(), QString(), topLevelNames, true);
    // Folders the temporary one did not get, such as those with only project files, are remembered
    // by mode and owner alone. carry() gives these back wherever the copy has such a folder.
    m_heldFolderModes.clear();
    for (QDirIterator it(m_folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories); it.hasNext();) {
        const QString relative = QDir(m_folder).relativeFilePath(it.next());
        struct stat status {};
        const QString top = relative.section(QLatin1Char('/'), 0, 0);
        if (!isMachineryEntry(top) && (topLevelNames.isEmpty() || topLevelNames.contains(top))
            && !QFileInfo(held->path() + QLatin1Char('/') + relative).isDir()
            && ::lstat(QFile::encodeName(it.filePath()).constData(), &status) == 0)
            m_heldFolderModes.insert(relative, {quint32(status.st_mode & 07777), quint32(status.st_uid), quint32(status.st_gid)});
    }
    // From here on refresh() reads m_projectFolder and no longer m_files' folder, so both members
    // must be set before it, and the dropped files have to be subtracted by hand.
    m_held = held;
    m_files.subtract(dropped);
    m_projectFolder = withoutSlash(projectFolder);
    refresh();
    return true;
}

// Goes back to m_folder as the source of the kept files; the scan replaces the list that described
// the held ones.
void ProjectInventory::releaseHeld()
{
    m_held.reset();
    m_heldFolderModes.clear();
    m_projectFolder.clear();
    m_besideArchive.clear();
    scan();
}

// Takes the pairs carry() wrote, such as "notes.txt -> notes.txt.kept" or "docs/ -> docs/", and
// adds those entries to the held ones under their new names. They are read from m_projectFolder,
// so this must run before noteSaved() names another folder. A file that cannot be copied is not
// added to m_files.
void ProjectInventory::holdCarried(const QStringList &besideArchive)
{
    if (!m_held)
        return;
    for (const QString &pair : besideArchive) {
        const QString file = pair.section(QStringLiteral(" -> "), 0, 0);
        const QString name = pair.section(QStringLiteral(" -> "), 1);
        if (file.endsWith(QLatin1Char('/'))) {
            if (QDir(m_held->path()).mkpath(name))
                keepModeAndOwner(m_projectFolder + QLatin1Char('/') + file, m_held->path() + QLatin1Char('/') + name);
            continue;
        }
        if (makeParentFolders(m_held->path(), name)
            && copyEntry(m_projectFolder + QLatin1Char('/') + file, m_held->path() + QLatin1Char('/') + name).isEmpty())
            m_files.insert(name);
    }
}

QStringList ProjectInventory::projectEntryNames()
{
    return {QStringLiteral("PRJ"), QStringLiteral("structType"), QStringLiteral("enumType"), QStringLiteral("GLOBAL"),
            QStringLiteral("prj.data")};
}

// The folder is set first, since both the refresh and the look for earlier own files below must
// see the folder just saved. A written file that is marked unread is listed as present but does
// not become the project's own.
void ProjectInventory::noteSaved(const QString &folder, const QSet<QString> &written)
{
    folderMoved(folder);
    if (m_held)
        refresh();
    QSet<QString> own;
    for (const QString &file : written) {
        if (!isMarkedUnread(file))
            own.insert(file);
        m_files.insert(file);
    }
    // An own file this save did not write stays the project's only while it lies in the folder (a later
    // save's, told first): a removed block's file is gone, and one put back there by hand is the user's.
    for (const QString &file : qAsConst(m_own)) {
        if (!m_held && !own.contains(file) && presentEntry(m_folder + QLatin1Char('/') + file))
            own.insert(file);
    }
    // With own files a and b and a save that wrote a and c, the new set is a and c, plus b if it
    // still lies in the folder. If b is gone it also leaves the list, so that one found there by a
    // later scan counts as the user's.
    m_files.subtract(m_own - own);
    m_own = own;
    m_restored.clear();
}

// Held files are let go before noteSaved(), because folderMoved() would otherwise change
// m_projectFolder and not m_folder. The scan comes after it, when m_folder names the saved folder.
void ProjectInventory::noteSavedPlain(const QString &folder, const QSet<QString> &written)
{
    const bool wasHeld = bool(m_held);
    m_held.reset();
    m_heldFolderModes.clear();
    m_projectFolder.clear();
    m_besideArchive.clear();
    noteSaved(folder, written);
    if (wasHeld)
        scan();
}

// Only the list of found files changes: an own file still counts as Own, and the next scan brings
// back whatever still lies there.
void ProjectInventory::forget(const QStringList &files)
{
    for (const QString &file : files)
        m_files.remove(file);
}

// A restored file is the project's only if it was so before. With own files a and b and restored b
// and c, b stays own and c goes to m_restored; a, if the scan still finds it, counts as the
// user's.
void ProjectInventory::noteRestored(const QSet<QString> &restored)
{
    QSet<QString> own;
    m_restored.clear();
    for (const QString &file : restored) {
        if (isMarkedUnread(file))
            continue;
        if (m_own.contains(file))
            own.insert(file);
        else
            m_restored.insert(file);
    }
    m_own = own;
    scan();
}

// With held files m_folder is left alone, as releaseHeld() returns to it.
void ProjectInventory::folderMoved(const QString &folder)
{
    if (m_held)
        m_projectFolder = withoutSlash(folder);
    else
        m_folder = withoutSlash(folder);
}

void ProjectInventory::prepareCopy(const QString &copy, const QString &target, Carried *carried) const
{
    const QString into = withoutSlash(target);
    // Canonical paths make a folder reached through a link equal to itself.
    const QString here = QFileInfo(into).canonicalFilePath();
    if (!m_held && here == QFileInfo(m_folder).canonicalFilePath()) {
        // The folder's own version of an unread file stays; the swap carries it.
        dropUnreadFrom(copy);
        return;
    }
    // A target inside the project's folder must not be carried into its own copy: for folder "/p"
    // and target "/p/out/new", "out/new" and all below it are left out.
    QString skipped;
    if (!m_held && isInsideFolder(m_folder, into))
        skipped = QDir(QFileInfo(m_folder).canonicalFilePath()).relativeFilePath(here);
    // Into its own folder a protected project leaves what lies beside its archive as it lies.
    carry(copy, carried, skipped, !m_held || here != QFileInfo(m_projectFolder).canonicalFilePath(), !m_held);
}

// Takes what lies beside the archive whatever the target. Links to folders inside the project get
// no special treatment here: where the copy has a folder of that name, the link goes aside under a
// kept name.
void ProjectInventory::carryInto(const QString &copy, Carried *carried, const QString &skipped) const
{
    carry(copy, carried, skipped, true, false);
}

// Undoes a renaming by carry(): for "n.txt -> n.txt.kept" and "n.txt.kept", 19 characters less 4
// for the arrow and 10 for the name leave the 5 of "n.txt". A path that was not set aside comes
// back unchanged.
QString ProjectInventory::Carried::pathInFolder(const QString &inCopy) const
{
    const QString arrow = QStringLiteral(" -> ");
    for (const QString &aside : keptAside) {
        if (aside.endsWith(arrow + inCopy))
            return aside.left(aside.size() - arrow.size() - inCopy.size());
    }
    return inCopy;
}

void ProjectInventory::carry(const QString &copy, Carried *carried, const QString &skipped, bool besideArchive,
                             bool linksInside) const
{
    QStringList insideLinks;
    // Comes before the copying, so that the name of an unread file is free and the kept version
    // takes it, not a name beside it.
    dropUnreadFrom(copy);
    QStringList files = unreadFiles() + usersFiles();
    // Files before this index come from folder(), those from it on from m_projectFolder; the loop
    // tells the two sources apart by the index alone.
    const int held = files.size();
    if (m_held && besideArchive) {
        QStringList beside(m_besideArchive.cbegin(), m_besideArchive.cend());
        beside.sort();
        files += beside;
    }
    for (int i = 0; i < files.size(); ++i) {
        const QString &file = files.at(i);
        if (!skipped.isEmpty() && (file == skipped || file.startsWith(skipped + QLatin1Char('/'))))
            continue;
        const QString source = i < held ? folder() : m_projectFolder;
        const QString from = source + QLatin1Char('/') + file;
        if (!presentEntry(from))
            continue; // gone since (the user removed it)
        QString name = file;
        if (sameRegularFiles(from, copy + QLatin1Char('/') + file))
            continue; // the project wrote it itself (a library import's block)
        // A folder link whose folder the copy holds: the save puts the link there and writes through it.
        const QFileInfo written(copy + QLatin1Char('/') + file);
        if (i < held && m_folderLinks.contains(file) && written.isDir() && !written.isSymLink())
            continue;
        const QFileInfo entry(from);
        if (linksInside && i < held && written.isDir() && !written.isSymLink() && entry.isSymLink() && entry.isDir()
            && isInsideFolder(source, entry.canonicalFilePath())) {
            // Put off until all files are carried, because linkInside() replaces the user's copies
            // in the folder the link leads to.
            insideLinks.append(file);
            continue;
        }
        if (presentEntry(copy + QLatin1Char('/') + file)) {
            // The name must be free in the source too: if the user already has "x.kept", x becomes
            // "x.kept-2" and the two do not meet in the copy.
            name = keptName(file, {copy, source});
            carried->keptAside.append(file + QStringLiteral(" -> ") + name);
        }
        QString why;
        if (!reachedWithoutLinks(source, file))
            why = tr("it lies behind a link");
        else if (!makeParentFolders(copy, name))
            why = tr("its folder cannot be made in the copy");
        else
            why = copyEntry(from, copy + QLatin1Char('/') + name);
        // One file that cannot be carried does not stop the others; it is reported with its
        // reason.
        if (why.isEmpty()) {
            carried->files.insert(name);
            if (i >= held)
                carried->besideArchive.append(file + QStringLiteral(" -> ") + name);
        } else {
            carried->notCarried.append(tr("%1 (%2)").arg(QDir::toNativeSeparators(file), why));
        }
    }
    for (const QString &file : qAsConst(insideLinks))
        linkInside(copy, file, carried);
    // Folders get their modes after the files are in place, as a folder without write permission
    // could refuse them.
    carryFolders(folder(), copy, skipped);
    for (auto it = m_heldFolderModes.cbegin(); it != m_heldFolderModes.cend(); ++it) {
        const QFileInfo made(copy + QLatin1Char('/') + it.key());
        if (made.isDir() && !made.isSymLink())
            giveModeAndOwner(it.value(), made.filePath());
    }
    // The user's folders beside a protected project's archive go with their files into a copy elsewhere.
    if (m_held && besideArchive) {
        // The ending slash tells holdCarried() that the pair is a folder to make and not a file to
        // copy.
        for (const QString &folder : carryFolders(m_projectFolder, copy, skipped))
            carried->besideArchive.append(folder + QStringLiteral("/ -> ") + folder + QLatin1Char('/'));
    }
}

// Makes the user's link again where the copy has a real folder, moving that folder's files to
// where the link leads. If "a" leads to "b", the copy's "a/x.h" becomes "b/x.h" and "a" becomes
// the link.
void ProjectInventory::linkInside(const QString &copy, const QString &file, Carried *carried) const
{
    const QString from = m_folder + QLatin1Char('/') + file;
    const QString into = QDir(QFileInfo(m_folder).canonicalFilePath()).relativeFilePath(QFileInfo(from).canonicalFilePath());
    const QString written = copy + QLatin1Char('/') + file;
    const std::optional<QByteArray> text = linkText(from);
    // A link to itself, to a folder above it or to one below its own name is refused: the files
    // would be moved into the very folder that is to be replaced, or the link would lie inside its
    // target.
    bool ok = text && into != file && !into.startsWith(file + QLatin1Char('/')) && !file.startsWith(into + QLatin1Char('/'));
    // The project's files there take the place of the user's copies of them carried before.
    for (QDirIterator it(written, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); ok && it.hasNext();) {
        const QString relative = into + QLatin1Char('/') + QDir(written).relativeFilePath(it.next());
        // QFile::rename() does not overwrite, so the user's copy has to go first; it then leaves
        // carried->files, as the project's file stands in its place.
        QFile::remove(copy + QLatin1Char('/') + relative);
        ok = makeParentFolders(copy, relative) && QFile::rename(it.filePath(), copy + QLatin1Char('/') + relative);
        carried->files.remove(relative);
    }
    // The emptied folder is removed before symlink(), which fails on a name that is taken.
    if (ok && QDir(written).removeRecursively() && ::symlink(text->constData(), QFile::encodeName(written).constData()) == 0)
        carried->files.insert(file);
    else
        carried->notCarried.append(tr("%1 (%2)").arg(QDir::toNativeSeparators(file), tr("a link whose folder the copy could not hold")));
}

QStringList ProjectInventory::carryFolders(const QString &source, const QString &copy, const QString &skipped,
                                           const QStringList &topLevelNames, bool keptOnly)
{
    QStringList made;
    // A project never read has no folder: an empty path would be the process's working folder.
    if (source.isEmpty())
        return made;
    const QDir root(source);
    // Not QDir::System: with it Qt lists a link that leads nowhere despite NoSymLinks, and a folder would take its place.
    const QDir::Filters folders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks;
    for (const QFileInfo &top : root.entryInfoList(folders)) {
        if (isMachineryEntry(top.fileName()) || (!topLevelNames.isEmpty() && !topLevelNames.contains(top.fileName())))
            continue;
        QStringList below{top.filePath()};
        for (QDirIterator it(top.filePath(), folders, QDirIterator::Subdirectories); it.hasNext();)
            below.append(it.next());
        for (const QString &path : qAsConst(below)) {
            const QString relative = root.relativeFilePath(path);
            if (!skipped.isEmpty() && (relative == skipped || relative.startsWith(skipped + QLatin1Char('/'))))
                continue;
            // With keptOnly a folder passes if the copy already has it, made for a kept file, or
            // if it holds nothing at all, hidden entries and dangling links included.
            if (keptOnly && !QFileInfo(copy + QLatin1Char('/') + relative).isDir()
                && !QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
                continue;
            // mkpath() also succeeds for a folder already there, so that one takes the source's
            // mode too and is among the paths returned.
            if (QDir(copy).mkpath(relative)) {
                keepModeAndOwner(path, copy + QLatin1Char('/') + relative);
                made.append(relative);
            }
        }
    }
    return made;
}

// A mark ending in a slash removes the whole folder from the copy, any other a single file. Marks
// with nothing in the copy have no effect.
void ProjectInventory::dropUnreadFrom(const QString &copy) const
{
    for (const QString &mark : m_unreadMarks) {
        const QString path = copy + QLatin1Char('/') + mark;
        if (mark.endsWith(QLatin1Char('/')))
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

// isFile() follows links, hence the separate tests: a link never equals a file, even one with the
// same bytes. Sizes are compared first, so that files of different length are not read.
bool ProjectInventory::sameRegularFiles(const QString &a, const QString &b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    QByteArray left;
    QByteArray right;
    return first.isFile() && !first.isSymLink() && second.isFile() && !second.isSymLink() && first.size() == second.size()
           && readFileBytes(a, left) && readFileBytes(b, right) && left == right;
}

// Tries "x.kept", then "x.kept-2", "x.kept-3" and so on until no folder given has the name.
// Nothing is reserved: the caller has to make the entry before asking for another name.
QString ProjectInventory::keptName(const QString &relative, const QStringList &folders)
{
    for (int number = 1;; ++number) {
        const QString name = relative + (number == 1 ? QStringLiteral(".kept") : QStringLiteral(".kept-%1").arg(number));
        const bool taken = std::any_of(folders.cbegin(), folders.cend(), [&name](const QString &folder) {
            return presentEntry(folder + QLatin1Char('/') + name);
        });
        if (!taken)
            return name;
    }
}

QString ProjectInventory::backupFolderName()
{
    return kBackupFolder;
}

QStringList ProjectInventory::removeMachineryEntries(const QString &folder)
{
    QStringList removed;
    const QDir root(folder);
    for (const QFileInfo &entry : root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!isMachineryEntry(entry.fileName()))
            continue;
        // A link is removed itself and what it leads to stays. Only entries that really went are
        // returned.
        const bool gone = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                              : QFile::remove(entry.filePath());
        if (gone)
            removed.append(entry.fileName());
    }
    removed.sort();
    return removed;
}

// Meant for names at the top of the folder: callers test the first part of a path, so an entry of
// the same name further down counts as an ordinary file. The prefix test covers the mark as well
// as its drafts.
bool ProjectInventory::isMachineryEntry(const QString &topLevelName)
{
    // The mark's draft too, while it is written.
    return topLevelName == kBackupFolder || ProjectSaveSwap::isSwapEntryName(topLevelName)
           || ProjectSaveSwap::isSaveTurnName(topLevelName)
           || topLevelName.startsWith(ProjectIdentity::fileName());
}
