#include "ProjectMag.h"

#include "HmiDevice.h"
#include "LinkWritesLog.h"
#include "PLC_Project.h"
#include "PasswordDialogs.h"
#include "ProjectIdentity.h"
#include "ProjectSaveSwap.h"
#include "SubsManager.h"

#include <app/ArchiveContainer.h>
#include <app/FolderArchive.h>
#include <app/FolderOps.h>
#include <app/StatusBarManager.h>
#include <foundation/files/ConfinedPath.h>
#include <foundation/files/FileBytes.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/widgets/WorkerWait.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString withoutSlash(QString folder)
{
    while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    return folder;
}

// Files by their paths: those below a hidden folder by that folder and how many files it holds (a ".git" folder
// holds thousands), each other one as shown gives it.
QStringList hiddenFoldersCounted(const QStringList &files, const std::function<QString(const QString &)> &shown)
{
    QStringList named;
    QMap<QString, int> folders;
    for (const QString &file : files) {
        const QStringList parts = file.split(QLatin1Char('/'));
        const auto hidden = std::find_if(parts.cbegin(), parts.cend() - 1,
                                         [](const QString &part) { return part.startsWith(QLatin1Char('.')); });
        if (hidden != parts.cend() - 1)
            ++folders[QStringList(parts.cbegin(), hidden + 1).join(QLatin1Char('/'))];
        else
            named.append(shown(file));
    }
    for (auto it = folders.cbegin(); it != folders.cend(); ++it)
        named.append(ProjectMag::tr("%1 (a hidden folder of %2 files)").arg(QDir::toNativeSeparators(it.key() + QLatin1Char('/'))).arg(it.value()));
    return named;
}

} // namespace

QStringList ProjectMag::namedWithHiddenFoldersCounted(const QStringList &files)
{
    return hiddenFoldersCounted(files, [](const QString &file) { return QDir::toNativeSeparators(file); });
}

QString ProjectMag::publishInfoJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("author"), author);
    object.insert(QStringLiteral("publish"), publish);
    if (date.isValid())
        object.insert(QStringLiteral("date"), date.toString(Qt::ISODate));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void ProjectMag::setPublishInfoJson(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonObject object = doc.object();
    author = object.value(QStringLiteral("author")).toString();
    publish = object.value(QStringLiteral("publish")).toString();
    const QString dateText = object.value(QStringLiteral("date")).toString();
    const QDate parsed = QDate::fromString(dateText, Qt::ISODate);
    if (!dateText.isEmpty() && parsed.isValid())
        date = parsed;
}

namespace {

// How long an open waits for another process's save of the folder.
constexpr int kRunningSaveWait = 60000;

} // namespace

bool ProjectMag::openProject(const QString &projectFolder)
{
    const QString target = withSlash(projectFolder);
    ProjectSaveSwap::Leftovers leftovers = ProjectSaveSwap::finishInterruptedSaves(withoutSlash(target));
    // A save that runs now in another process (another IDE, in another container too) holds its folders while
    // it swaps the project's entries: the folder is read once that save has ended, never half swapped.
    if (!leftovers.running.isEmpty()) {
        const QString path = withoutSlash(target);
        // The user may give the open up meanwhile: nothing is read, nothing is said.
        std::atomic<bool> givenUp{false};
        WorkerWait wait(tr("Open Project"), tr("Another program is saving this project; it opens once that save has ended…"));
        wait.allowCancel(tr("Cancel"), [&givenUp] { givenUp = true; });
        const bool ended = wait.result(QtConcurrent::run(
            [path, &givenUp] { return ProjectSaveSwap::waitForRunningSaves(path, kRunningSaveWait, &givenUp); }));
        if (givenUp)
            return false;
        if (!ended) {
            ModernMessageBox::warning(nullptr, tr("Open Project"),
                                      tr("The project in %1 is being saved by another process, which still holds these "
                                         "folders of its save after %2 seconds:\n%3\nOpen the project again once that "
                                         "save has ended; if that process is not an IDE saving this project, end it first.")
                                          .arg(QDir::toNativeSeparators(target))
                                          .arg(kRunningSaveWait / 1000)
                                          .arg(leftovers.running.join(QLatin1Char('\n'))));
            return false;
        }
        leftovers = ProjectSaveSwap::finishInterruptedSaves(path);
    }
    tellLeftovers(leftovers, target);
    // A folder that holds no project is told so at once, by its name.
    if (!holdsSavedProject(target)) {
        ModernMessageBox::information(
            nullptr, tr("Error"),
            QFileInfo(target).isDir()
                ? tr("The folder %1 holds no project: it has neither a project file PRJ/Project.xml nor a protected "
                     "project's prj.data.")
                      .arg(QDir::toNativeSeparators(target))
                : tr("The project folder %1 is not there: it was moved or removed.").arg(QDir::toNativeSeparators(target)),
            QMessageBox::Ok);
        return false;
    }
    QTemporaryDir temporary;
    const QString temporaryPath = temporary.isValid() ? temporary.path() + QLatin1Char('/') : QString();
    if (m_watchesSwaps)
        m_swapWatch = std::make_shared<ProjectSaveSwap::SwapWatch>(QDir::cleanPath(target));
    // What the open reads is known as this IDE's only while no save swapped the folder meanwhile.
    const ProjectSaveSwap::SwapWatch readFrom(QDir::cleanPath(target));
    const bool opened = openProjectFolder(target, temporaryPath);
    m_swapWatch.reset();
    if (m_readDuringSwap)
        return false;
    // The scratch folder a protected project was read from goes now: what it could not read and the
    // user's files there are held apart, so that its next archive holds them again.
    QString failure;
    m_archivePassword = opened ? password : QString();
    if (opened && !password.isEmpty() && !m_inventory.holdKeptFiles(&failure, target))
        ModernMessageBox::warning(nullptr, tr("Open Project"),
                                  tr("A file of the project archive could not be kept aside: %1\nA save of the "
                                     "project leaves it out.")
                                      .arg(failure));
    folder = target;
    if (opened) {
        markFolder();
        noteFolderRead(readFrom);
    }
    return opened;
}

void ProjectMag::noteFolderRead(const ProjectSaveSwap::SwapWatch &readFrom)
{
    const QString path = withoutSlash(folder);
    const QSet<QString> own = m_archivePassword.isEmpty() ? m_inventory.ownFiles() : QSet<QString>{QStringLiteral("prj.data")};
    const ProjectFileDigests read = ProjectFileDigests::of(path, own);
    // Another program's save swapped entries of the folder while it was read: what was read is not known, and
    // the first save asks before it writes over that one.
    m_knownFiles->set(path, readFrom.swappedSince() ? ProjectFileDigests::unknown(own) : read);
}

QString ProjectMag::makeProjectFolder(const QString &folder)
{
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    return error ? tr("Can't create the project folder: %1")
                       .arg(QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(error.message().c_str())))
                 : QString();
}

bool ProjectMag::holdsSavedProject(const QString &folder)
{
    const QDir dir(folder);
    return QFileInfo::exists(dir.filePath(QStringLiteral("PRJ/Project.xml")))
           || QFileInfo::exists(dir.filePath(QStringLiteral("prj.data")));
}

namespace {

// The digest of the project file a folder holds (a protected project's archive): what every save of the
// project writes there, so that a folder holding the same is the project's, another project's folder not.
QByteArray projectFileDigest(const QString &folder)
{
    for (const QString &name : {QStringLiteral("PRJ/Project.xml"), QStringLiteral("prj.data")}) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.exists())
            continue;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? name.toUtf8() + ' ' + hash.result().toHex()
                                                                      : name.toUtf8();
    }
    return QByteArray();
}

// When the project file a folder holds was last written, in seconds (as every copy keeps it, tar's too); -1
// where it holds none.
qint64 projectFileTime(const QString &folder)
{
    for (const QString &name : {QStringLiteral("PRJ/Project.xml"), QStringLiteral("prj.data")}) {
        struct stat status {};
        if (::stat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &status) == 0)
            return qint64(status.st_mtim.tv_sec);
    }
    return -1;
}

// The folder itself, whatever it holds: a folder renamed or copied to its path, or another disk mounted there,
// is another one, while a folder emptied of some of its files (git clean) is the same. Its birth tells a folder
// made anew under a number the disk gave again; an overlay's merged folder is born again when it is copied up.
QByteArray folderItself(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct statx status {};
    struct statfs disk {};
    if (::statx(AT_FDCWD, path.constData(), 0, STATX_INO | STATX_BTIME, &status) != 0 || ::statfs(path.constData(), &disk) != 0)
        return QByteArray();
    QByteArray itself = QByteArray::number(status.stx_dev_major) + ':' + QByteArray::number(status.stx_dev_minor) + ':'
                        + QByteArray::number(qulonglong(status.stx_ino));
    if ((status.stx_mask & STATX_BTIME) && disk.f_type != OVERLAYFS_SUPER_MAGIC)
        itself += ':' + QByteArray::number(qlonglong(status.stx_btime.tv_sec)) + '.'
                  + QByteArray::number(status.stx_btime.tv_nsec);
    return itself;
}

} // namespace

void ProjectMag::markFolder()
{
    const QString path = withoutSlash(folder);
    if (!QFileInfo(path).isDir()) {
        m_folderMark.reset();
        return;
    }
    // A folder without a mark (a project made before marks, one never saved) takes the project's; one that
    // cannot take it now (a read-only disk, a file there that is no mark) takes it at the next save.
    const QString own = m_folderMark && m_folderMark->path == path ? m_folderMark->id : QString();
    const QString wanted = own.isEmpty() ? ProjectIdentity::newId() : own;
    const QString held = ProjectIdentity::markIfNone(path, wanted);
    m_folderMark = FolderMark{path, held.isEmpty() ? wanted : held, !held.isEmpty(), projectFileDigest(path),
                              folderItself(path), projectFileTime(path)};
}

void ProjectMag::markNewFolder(bool sameProject)
{
    const QString id = sameProject && m_folderMark ? m_folderMark->id : ProjectIdentity::newId();
    m_folderMark = FolderMark{withoutSlash(folder), id, false, QByteArray(), QByteArray(), -1};
}

QString ProjectMag::folderLostReason() const
{
    const QString path = withoutSlash(folder);
    if (!m_folderMark || m_folderMark->path != path)
        return QString();
    return folderNotTheProjects(path, *m_folderMark);
}

QString ProjectMag::markNotThere(const QString &path)
{
    using Found = ProjectIdentity::Found;
    const Found found = ProjectIdentity::inspect(path);
    const QString mark = QDir::toNativeSeparators(path + QLatin1Char('/') + ProjectIdentity::fileName());
    if (found.kind == Found::Kind::None)
        return tr("it holds no mark %1").arg(mark);
    switch (found.shape) {
    case Found::Shape::Empty:
        return tr("its mark %1 is empty").arg(mark);
    case Found::Shape::OtherText:
        return tr("its mark %1 holds no project's id").arg(mark);
    case Found::Shape::Unreadable:
        return tr("its mark %1 cannot be read: %2").arg(mark, QString::fromLocal8Bit(std::strerror(found.error)));
    case Found::Shape::Folder:
        return tr("its mark %1 is a folder").arg(mark);
    case Found::Shape::Link:
        return tr("its mark %1 is a link").arg(mark);
    case Found::Shape::Pipe:
        return tr("its mark %1 is a named pipe").arg(mark);
    case Found::Shape::Other:
        break;
    }
    return tr("its mark %1 is no file").arg(mark);
}

QString ProjectMag::folderNotTheProjects(const QString &path, const FolderMark &mark)
{
    if (!QFileInfo(path).isDir())
        return tr("The project folder %1 is no longer there: it was renamed or moved away, or its disk was "
                  "removed, while the project was open. No folder is made in its place.")
            .arg(QDir::toNativeSeparators(path));
    const QString held = ProjectIdentity::read(path);
    const QByteArray projectFile = projectFileDigest(path);
    // A folder without the project's mark (lost while the project was open, as git clean removes it, or damaged)
    // is the project's while it holds the project file as the IDE left it, and it is the very folder the project
    // was read from or last saved into, or a copy of it put back (cp -a, mv, tar keep when the file was written;
    // another project of the same shape has its own time). One that never took the mark (Save As's new folder,
    // a read-only disk) is known by its project file alone until then: a write that waited for the save finds
    // the folder it wrote.
    const bool itself = mark.itself.isEmpty() || folderItself(path) == mark.itself;
    const bool copyOfIt = mark.projectFileTime >= 0 && projectFileTime(path) == mark.projectFileTime;
    if (held.isEmpty() ? (itself || copyOfIt) && projectFile == mark.projectFile : held == mark.id) {
        // Another IDE protected the folder or took its protection away since: a save here would undo that.
        const auto kindOf = [](const QByteArray &digest) { return digest.left(digest.indexOf(' ')); };
        const QByteArray kind = kindOf(mark.projectFile);
        const QByteArray now = kindOf(projectFile);
        if (kind.isEmpty() || now.isEmpty() || now == kind)
            return QString();
        return now == "prj.data"
                   ? tr("The project in %1 was protected with a password by another program since it was opened here; "
                        "a save would take that protection away. Close the project and open it again.")
                         .arg(QDir::toNativeSeparators(path))
                   : tr("The project in %1 had its password protection taken away by another program since it was "
                        "opened here; a save would protect it again. Close the project and open it again.")
                         .arg(QDir::toNativeSeparators(path));
    }
    // Another project there (a folder renamed in a file manager, another disk mounted at the path) is not this
    // one, however like it it is; a copy of the project's own folder put back, or its disk mounted again, is.
    if (!holdsSavedProject(path))
        return tr("The folder %1 is not the project folder any more: the project folder was renamed or moved "
                  "away, or its disk was removed, while the project was open, and the folder there now holds "
                  "no project.")
            .arg(QDir::toNativeSeparators(path));
    if (!held.isEmpty())
        return tr("The folder %1 is not the project folder any more: the project folder was renamed or moved away, "
                  "or its disk was removed, while the project was open, and the folder there now holds another "
                  "project, which a save would overwrite.")
            .arg(QDir::toNativeSeparators(path));
    if (itself)
        return tr("The project folder %1 lost the project's mark (%2) while the project was open, and its project "
                  "file was changed since it was opened or last saved here: the folder may hold another project "
                  "now, which a save would overwrite. Close the project and open it again.")
            .arg(QDir::toNativeSeparators(path), markNotThere(path));
    return tr("The folder %1 is not the project folder any more: the project folder was renamed or moved away, or "
              "its disk was removed, while the project was open, and the folder there now holds another project "
              "without this project's mark (%2), which a save would overwrite.")
        .arg(QDir::toNativeSeparators(path), markNotThere(path));
}

void ProjectMag::tellLeftovers(const ProjectSaveSwap::Leftovers &leftovers, const QString &target)
{
    QStringList told;
    if (leftovers.completed)
        told.append(tr("The last save of this project was interrupted; it was completed now."));
    if (leftovers.rolledBack && leftovers.notPutBack.isEmpty())
        told.append(tr("The last save of this project was interrupted before all of it was there; the project is "
                       "opened as it was before that save."));
    if (!leftovers.notPutBack.isEmpty())
        told.append(tr("The last save of this project was interrupted before all of it was there, and what it had "
                       "written was taken back but for these files where links of the project lead: what that save "
                       "kept of them is gone, so they could not be put back and hold what it wrote:\n%1")
                        .arg(QDir::toNativeSeparators(leftovers.notPutBack.join(QLatin1Char('\n')))));
    if (!leftovers.changedSince.isEmpty())
        told.append(tr("That save had written these files where links of the project lead, and they changed since, so "
                       "they were left as they are:\n%1")
                        .arg(QDir::toNativeSeparators(leftovers.changedSince.join(QLatin1Char('\n')))));
    if (!leftovers.notTakenBack.isEmpty())
        told.append(tr("A save's record of what it wrote where links of the project lead could not all be followed: "
                       "part of it is lost or damaged, or it is not this folder's own save's (a copy or a package "
                       "brought it along). Nothing was changed for what it could not prove; these are left as they "
                       "are, with what that save kept of the files it replaced:\n%1")
                        .arg(QDir::toNativeSeparators(leftovers.notTakenBack.join(QLatin1Char('\n')))));
    if (!leftovers.kept.isEmpty()) {
        QStringList paths;
        // Which of them holds what, and how the user gets it back.
        for (const QString &name : leftovers.kept) {
            const QString path = QDir::toNativeSeparators(target + name);
            if (ProjectSaveSwap::isAsideEntryName(name))
                paths.append(tr("%1: what that save moved aside, the project as it was before it; move its entries back "
                                "into the project folder to get that back.")
                                 .arg(path));
            else if (ProjectSaveSwap::isSwapEntryName(name))
                paths.append(tr("%1: what that save wrote; move its entries into the project folder, in place of those of "
                                "their names, to take that save.")
                                 .arg(path));
            else
                paths.append(path);
        }
        // A folder this IDE may only read (a read-only mount, a snapshot) is read as the leftovers leave it.
        const int unwritable = ::access(QFile::encodeName(target).constData(), W_OK) == 0 ? 0 : errno;
        const bool readOnly = unwritable == EROFS || unwritable == EACCES;
        told.append(readOnly ? tr("An interrupted save left entries in the project folder, which may only be read here "
                                  "(%1), so they were kept as they are and the project is read as the folder holds it:\n%2")
                                   .arg(QString::fromLocal8Bit(std::strerror(unwritable)), paths.join(QLatin1Char('\n')))
                             : tr("An interrupted save left entries in the project folder that cannot be followed safely; "
                                  "they were kept as they are:\n%1")
                                   .arg(paths.join(QLatin1Char('\n'))));
    }
    if (!told.isEmpty())
        ModernMessageBox::information(nullptr, tr("Open Project"), told.join(QLatin1Char('\n')));
}

bool ProjectMag::openProjectFolder(const QString &projectFolder, const QString &temporaryPath)
{
    const QString archive = projectFolder + QStringLiteral("prj.data");
    if (!QFileInfo::exists(archive)) {
        folder = projectFolder;
        return openProjectFile(projectFolder + QStringLiteral("PRJ/Project.xml"));
    }
    if (temporaryPath.isEmpty())
        return false;
    author.clear();
    publish.clear();
    date = QDate();
    QString meta;
    if (readArchiveMeta(archive, &meta))
        setPublishInfoJson(meta);
    setFolder(temporaryPath);
    for (;;) {
        QApplication::restoreOverrideCursor();
        unEncryptDlg dialog;
        dialog.setMetaInfo(author, publish, date);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        password = dialog.password();
        // Only a payload the password does not open asks again; an archive refused for its content says why.
        QString refusal;
        QStringList notWhole;
        const int code = checkProjectPackage(archive, password, nullptr, temporaryPath, ExtractionProgress(), &refusal,
                                             &notWhole);
        if (code == 0 && !notWhole.isEmpty())
            ModernMessageBox::warning(nullptr, tr("Open Project"), notWholeNotice(notWhole));
        if (code == 6) {
            ModernMessageBox::warning(nullptr, tr("Error"), tr("The project archive was refused: %1").arg(refusal),
                                      QMessageBox::Ok);
            return false;
        }
        if (code != 3)
            break;
        ModernMessageBox::warning(nullptr, tr("Error"), tr("Please input correct\u200C password"), QMessageBox::Ok);
    }
    return openProjectFile(temporaryPath + QStringLiteral("PRJ/Project.xml"));
}

namespace {

// The top-level entries of a folder that are not the project's, which a protected project's archive leaves in
// clear beside it: files and links by name, a folder by its name and how many files it holds.
QStringList entriesBesideArchive(const QString &folder, const QStringList &own)
{
    QStringList beside;
    const QDir root(folder);
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo &entry : root.entryInfoList(all, QDir::Name)) {
        const QString name = entry.fileName();
        if (name == QLatin1String("prj.data") || own.contains(name) || ProjectInventory::isMachineryEntry(name))
            continue;
        if (!entry.isDir() || entry.isSymLink()) {
            beside.append(name);
            continue;
        }
        int files = 0;
        for (QDirIterator it(entry.filePath(), all | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();) {
            it.next();
            files += it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? 0 : 1;
        }
        beside.append(ProjectMag::tr("%1 (a folder of %2 files)").arg(name + QLatin1Char('/')).arg(files));
    }
    return beside;
}

} // namespace

QStringList ProjectMag::ownEntryNames() const
{
    QStringList names = ProjectInventory::projectEntryNames();
    for (PLC_Project *plc : plcs) {
        if (!plc->name.isEmpty())
            names.append(plc->name);
    }
    for (HmiDevice *device : hmiDevices) {
        if (!device->name.isEmpty())
            names.append(device->name);
    }
    names.removeDuplicates();
    return names;
}

namespace {

// A write that failed, with the system's reason.
QString cannotWrite(const QString &path)
{
    return ProjectMag::tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
}

// Makes the missing folders of relative below root, never root itself: a staging folder that went away
// (its project folder moved meanwhile) is not made again under the old path.
bool makeFoldersBelow(const QString &root, const QString &relative)
{
    QString path = root;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        const QFileInfo entry(path);
        if (!(entry.isDir() && !entry.isSymLink()) && !QDir().mkdir(path))
            return false;
    }
    return true;
}

bool makeParentBelow(const QString &root, const QString &relative)
{
    const int slash = relative.lastIndexOf(QLatin1Char('/'));
    return slash < 0 || makeFoldersBelow(root, relative.left(slash));
}

bool presentEntry(const QString &path)
{
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}

// Whether a folder on the way from root to the entry at relative is a symbolic link.
bool reachedThroughLink(const QString &root, const QString &relative)
{
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = root;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        path += QLatin1Char('/') + parts.at(i);
        if (QFileInfo(path).isSymLink())
            return true;
    }
    return false;
}

// Mode bits that let others than the owner in.
constexpr mode_t kOthersBits = 077;

// Whether the file at previous may stand for the copy's file at from: a file that holds a secret (the save
// writes it owner-only) never stays readable by others for holding the same bytes.
bool noWiderMode(const QString &previous, const QString &from)
{
    struct stat held {};
    struct stat wanted {};
    if (::lstat(QFile::encodeName(previous).constData(), &held) != 0
        || ::stat(QFile::encodeName(from).constData(), &wanted) != 0)
        return false;
    return (wanted.st_mode & kOthersBits) != 0 || (held.st_mode & kOthersBits) == 0;
}

// The failure of a save through a folder link whose folder is gone.
QString linkLeadsNowhere(const QString &link, const QString &leadsTo)
{
    return ProjectMag::tr("The folder %1 is a link to %2, which is not there, so nothing can be written through it. Put "
                          "the folder it leads to back, or remove the link, and save again.")
        .arg(QDir::toNativeSeparators(link), QDir::toNativeSeparators(leadsTo));
}

// What a save writes where a link of the project leads (a shared HMI, a block folder out of the project folder,
// a top-level link to a folder inside it): held in the staging folder while the save is checked, written only
// once every check passed, just before the swap, and put back as it was when the write or the swap fails, or
// when the save is killed before its swap was whole (each step is noted first), so that a refused save leaves
// the link's folder as it found it. The link itself stays, its text as it was. The rules of the project folder
// hold there too: a file of the user's whose name a new file takes is kept under a new name, and the project's
// own files this save does not write (a removed block's) go.
class LinkWrites
{
public:
    LinkWrites(const QString &staging, const QSet<QString> &ownFiles)
        : m_staging(staging), m_held(ProjectSaveSwap::linkWritesFolder(staging)), m_log(m_held), m_ownFiles(ownFiles)
    {
    }
    LinkWrites(const LinkWrites &) = delete;
    LinkWrites &operator=(const LinkWrites &) = delete;

    // The staged entry at relative, taken out of the staging folder to be written where link leads.
    bool hold(const QString &relative, const QString &link, const QString &destination)
    {
        const QString held = m_held + QLatin1Char('/') + QString::number(m_pending.size());
        if (!(QFileInfo(m_held).isDir() || QDir().mkdir(m_held))
            || !QDir().rename(m_staging + QLatin1Char('/') + relative, held))
            return false;
        m_pending.append(Pending{relative, held, link, destination});
        return true;
    }

    // The paths below the staging folder whose files go where a link leads, not into the folder.
    QStringList paths() const
    {
        QStringList paths;
        for (const Pending &pending : m_pending)
            paths.append(pending.relative);
        return paths;
    }

    // keptAside takes "path -> kept path" of each file of the user's kept under a new name, by its path in the
    // project folder.
    bool write(QString *failure, QStringList *keptAside)
    {
        for (const Pending &pending : qAsConst(m_pending)) {
            if (!writeThrough(pending, keptAside)) {
                *failure = ProjectMag::tr("Cannot write through the link %1 to %2.")
                               .arg(QDir::toNativeSeparators(pending.link), QDir::toNativeSeparators(pending.destination));
                undo();
                return false;
            }
        }
        return true;
    }

    // What was written goes back: the files replaced or removed get their bytes, mode and owner again, the
    // user's files kept aside their names, the files and folders made go.
    void undo() { (void)LinkWritesLog::undo(m_held); }

private:
    struct Pending
    {
        QString relative;
        QString held;
        QString link;
        QString destination;
    };

    // Written as the staged file lies, with its mode, as a save writes into the folder: a file that already
    // holds the bytes is left as it is unless it lets others read what the save writes owner-only; a file of
    // the user's (not the project's own) of that name is kept under a new name first. What else is out there is
    // not the project's to remove.
    bool put(const QString &from, const QString &to, const QString &relative, QStringList *keptAside)
    {
        QByteArray bytes;
        QByteArray held;
        if (!readFileBytes(from, bytes))
            return false;
        const QFileInfo entry(to);
        const bool there = entry.isFile() && !entry.isSymLink();
        if (there && !readFileBytes(to, held))
            return false;
        if (there && held == bytes && noWiderMode(to, from))
            return true;
        if ((there && !m_ownFiles.contains(relative) && held != bytes) || entry.isSymLink()) {
            const QString kept = ProjectInventory::keptName(entry.fileName(), {entry.path()});
            const QString keptPath = entry.path() + QLatin1Char('/') + kept;
            if (!m_log.keepingAside(to, keptPath) || !QDir().rename(to, keptPath))
                return false;
            keptAside->append(relative + QStringLiteral(" -> ") + relative.left(relative.lastIndexOf(QLatin1Char('/')) + 1) + kept);
        }
        ProjectSaveSwap::reachedLinkWrite();
        return m_log.put(to, from);
    }

    // A folder made gets the staged folder's mode, as in the project folder.
    bool makeFolder(const QString &path, const QString &staged = QString())
    {
        if (QFileInfo(path).isDir())
            return true;
        if (!makeFolder(QFileInfo(path).absolutePath()) || !m_log.makingFolder(path) || !QDir().mkdir(path))
            return false;
        if (!staged.isEmpty())
            ProjectInventory::keepModeAndOwner(staged, path);
        return true;
    }

    bool writeThrough(const Pending &pending, QStringList *keptAside)
    {
        if (!QFileInfo(pending.held).isDir())
            return put(pending.held, pending.destination, pending.relative, keptAside);
        QSet<QString> written;
        const QDir staged(pending.held);
        QDirIterator it(pending.held, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString below = staged.relativeFilePath(path);
            const QString to = pending.destination + QLatin1Char('/') + below;
            const QString relative = pending.relative + QLatin1Char('/') + below;
            written.insert(relative);
            if (it.fileInfo().isDir() ? !makeFolder(to, path) : !put(path, to, relative, keptAside))
                return false;
        }
        // The project's own files there that this save does not write, as the swap drops them in the folder.
        const QString prefix = pending.relative + QLatin1Char('/');
        for (const QString &own : m_ownFiles) {
            if (!own.startsWith(prefix) || written.contains(own))
                continue;
            const QString path = pending.destination + QLatin1Char('/') + own.mid(prefix.size());
            const QFileInfo entry(path);
            if (!entry.isFile() || entry.isSymLink() || reachedThroughLink(pending.destination, own.mid(prefix.size())))
                continue;
            if (!m_log.remove(path))
                return false;
        }
        return true;
    }

    QString m_staging;
    QString m_held;
    LinkWritesLog m_log;
    QSet<QString> m_ownFiles;
    QList<Pending> m_pending;
};

// The files below the folder below of root, by their paths below root.
QSet<QString> filesBelow(const QString &root, const QString &below)
{
    QSet<QString> files;
    const QDir base(root);
    QDirIterator it(base.filePath(below), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(base.relativeFilePath(it.next()));
    return files;
}

// The folders below root that hold nothing, hidden ones too, by their paths below root ending in '/'.
QStringList emptyFoldersBelow(const QString &root)
{
    QStringList folders;
    const QDir base(root);
    // Not QDir::System: with it Qt lists a link that leads nowhere as a folder.
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            folders.append(base.relativeFilePath(path) + QLatin1Char('/'));
    }
    return folders;
}

// The top-level links of the project folder among names that lead to a
// folder or file inside it: what was staged for them is written where they
// point. A link out of the folder (or into nothing) is no part of the project
// and is replaced like any entry, by a real folder where the save staged
// nothing for it; its names land in replacedLinks.
QStringList linksFollowed(const QString &target, const QString &staging, const QStringList &names,
                          QStringList *replacedLinks)
{
    QStringList followed;
    for (const QString &name : names) {
        const QFileInfo entry(target + QLatin1Char('/') + name);
        if (!entry.isSymLink())
            continue;
        if (entry.exists() && isInsideFolder(target, entry.canonicalFilePath())) {
            if (presentEntry(staging + QLatin1Char('/') + name))
                followed.append(name);
            continue;
        }
        if (!presentEntry(staging + QLatin1Char('/') + name) && !QDir().mkdir(staging + QLatin1Char('/') + name))
            continue;
        replacedLinks->append(name);
    }
    return followed;
}

// One entry the save does not write, put into the staging folder as it is: the same file by a second name
// (a link, a FIFO or any other special file as well), a copy where the disk allows no second name.
bool carryEntry(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray destination = QFile::encodeName(to);
    if (::link(source.constData(), destination.constData()) == 0)
        return true;
    const QFileInfo entry(from);
    if (entry.isSymLink())
        return QFile::link(entry.symLinkTarget(), to);
    return entry.isFile() && QFile::copy(from, to);
}

bool listable(const QString &folder)
{
    return ::access(QFile::encodeName(folder).constData(), R_OK | X_OK) == 0;
}

// A name as the user reads it: its bytes where they are no text of this system's encoding as \xNN.
QString shownName(const QByteArray &bytes)
{
    if (QFile::encodeName(QFile::decodeName(bytes)) == bytes)
        return QFile::decodeName(bytes);
    QString shown;
    for (const char byte : bytes) {
        const auto value = uchar(byte);
        shown += value >= 0x20 && value < 0x7f ? QString(QLatin1Char(byte)) : QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0'));
    }
    return shown;
}

// The entries below the named entries of root (every entry but the IDE's machinery when none is named)
// whose names are no text of this system's encoding (a name an older archive's unzip left): the system's
// folder listing hands them over, Qt's passes them by. By their paths below root as the user reads them;
// what lies below such a folder is in it.
QStringList namesNotText(const QString &root, const QStringList &names = {})
{
    QStringList found;
    std::function<void(const QByteArray &, const QString &)> walk = [&](const QByteArray &path, const QString &shown) {
        DIR *folder = ::opendir(path.constData());
        if (!folder)
            return;
        while (const dirent *entry = ::readdir(folder)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == ".." || (shown.isEmpty() && ProjectInventory::isMachineryEntry(QFile::decodeName(name))))
                continue;
            const QString entryShown = (shown.isEmpty() ? QString() : shown + QLatin1Char('/')) + shownName(name);
            if (QFile::encodeName(QFile::decodeName(name)) != name) {
                found.append(entryShown);
                continue;
            }
            // The listing gives the kind on most disks; a look at the entry where it does not.
            struct stat status {};
            const QByteArray child = path + '/' + name;
            const bool folderEntry = entry->d_type == DT_UNKNOWN
                                         ? ::lstat(child.constData(), &status) == 0 && S_ISDIR(status.st_mode)
                                         : entry->d_type == DT_DIR;
            if (folderEntry)
                walk(child, entryShown);
        }
        ::closedir(folder);
    };
    if (names.isEmpty())
        walk(QFile::encodeName(root), QString());
    for (const QString &name : names) {
        struct stat status {};
        const QByteArray top = QFile::encodeName(root + QLatin1Char('/') + name);
        if (::lstat(top.constData(), &status) == 0 && S_ISDIR(status.st_mode))
            walk(top, name);
    }
    found.sort();
    return found;
}

} // namespace

// Such entries of every folder the kept files of a project are read from: its folder, or a protected
// project's held copy and the folder beside its archive.
QStringList ProjectMag::keptNamesNotText(const ProjectInventory &inventory)
{
    QStringList found = namesNotText(inventory.folder());
    if (inventory.holdsKeptFiles())
        found += namesNotText(inventory.besideArchiveFolder());
    found.removeDuplicates();
    found.sort();
    return found;
}

namespace {

// The failure of a save that would leave such names behind: Qt cannot carry them.
QString namesNotTextFailure(const QStringList &names)
{
    return ProjectMag::tr("These entries of the project folder have names that are not text of this system's "
                          "encoding, so the save cannot carry them; rename them and save again:\n%1")
        .arg(names.join(QLatin1Char('\n')));
}

// Whatever the project's own folders hold that this save does not write and
// no earlier one wrote (the user's notes, documents and pictures, a package's
// extra entries, the files of a block that could not be read) is carried into
// the staged folders, so that the swap drops only what the project wrote. A
// user's file in a block folder whose name a new block's file takes is kept
// under a new name. A folder this user cannot list, or an entry that cannot be
// carried, fails the save with its name: the folder keeps it whole.
bool carryOverUnwritten(const QString &target, const QString &staging, const QStringList &names,
                        const ProjectMag::FolderSave &save, ProjectMag::SaveNotes *notes, LinkWrites *linkWrites)
{
    const QDir root(target);
    const auto refuse = [&](const QString &path, const char *why) {
        notes->failure = ProjectMag::tr(why).arg(QDir::toNativeSeparators(path));
        return false;
    };
    // They would go aside with the old folders, and stay there.
    const QStringList unnamed = namesNotText(target, names);
    if (!unnamed.isEmpty()) {
        notes->failure = namesNotTextFailure(unnamed);
        return false;
    }
    for (const QString &name : names) {
        const QFileInfo top(target + QLatin1Char('/') + name);
        if (top.isSymLink() || !top.isDir())
            continue;
        if (!listable(top.filePath()))
            return refuse(top.filePath(), QT_TR_NOOP("The folder %1 cannot be read by this user."));
        // A top folder the staging did not hold (a protected save stages its archive alone) is made below for
        // what is carried into it: it keeps the project folder's mode and owner, not the umask's.
        const QString stagedTop = staging + QLatin1Char('/') + name;
        const bool topMadeHere = !presentEntry(stagedTop);
        QDirIterator it(top.filePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = root.relativeFilePath(path);
            const QString staged = staging + QLatin1Char('/') + relative;
            const QFileInfo info = it.fileInfo();
            const bool folder = info.isDir() && !info.isSymLink();
            if (folder && !listable(path))
                return refuse(path, QT_TR_NOOP("The folder %1 cannot be read by this user."));
            // A folder of the project that the user made a link to another folder (a shared HMI out of the
            // project, a folder beside the project's own in it): the save writes through it, resolved where the
            // link lies (its text may be relative), and the link goes into the staging folder as it is. A link
            // stays a link wherever it leads: where nothing can be written through it the save fails, named.
            const QFileInfo stagedEntry(staged);
            // The save put the link there itself, leading where the project found it leading.
            if (info.isSymLink() && stagedEntry.isSymLink() && linkWrites->paths().contains(relative))
                continue;
            if (info.isSymLink() && stagedEntry.isDir() && !stagedEntry.isSymLink()) {
                const QString destination = info.canonicalFilePath();
                const bool written = info.isDir()
                                     && (!isInsideFolder(target, destination)
                                         || !names.contains(QDir(QFileInfo(target).canonicalFilePath()).relativeFilePath(destination).section(QLatin1Char('/'), 0, 0)));
                if (!save.writesThroughLinks) {
                    if (!QDir(staged).removeRecursively() || !carryEntry(path, staged))
                        return refuse(path, QT_TR_NOOP("The link %1 cannot be kept as it is."));
                    notes->linksLeftAlone.append(QStringLiteral("%1 -> %2").arg(relative, info.symLinkTarget()));
                    continue;
                }
                if (!written) {
                    notes->failure = info.isDir() ? ProjectMag::tr("The folder %1 is a link into %2, which this save writes anew, so "
                                                                   "nothing can be written through it. Make it a folder of its own, "
                                                                   "or a link to one beside the project's own, and save again.")
                                                        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(destination))
                                                  : linkLeadsNowhere(path, info.symLinkTarget());
                    return false;
                }
                if (!linkWrites->hold(relative, path, destination) || !carryEntry(path, staged)) {
                    notes->failure = ProjectMag::tr("Cannot write through the link %1 to %2.")
                                         .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(info.canonicalFilePath()));
                    return false;
                }
                continue;
            }
            QString carried = relative;
            if (presentEntry(staged)) {
                // A file a save wrote since is the project's, though it was the user's at the open.
                const bool usersTaken = !folder && save.usersFiles.contains(relative)
                                        && !save.ownFiles.contains(relative) && !ProjectInventory::sameRegularFiles(path, staged);
                if (!usersTaken) {
                    // The project's own file was a link (to a shared library's file): the saved file takes its place.
                    if (info.isSymLink() && !QFileInfo(staged).isSymLink())
                        notes->replacedFileLinks.append(QStringLiteral("%1 -> %2").arg(relative, info.symLinkTarget()));
                    continue;
                }
                carried = ProjectInventory::keptName(relative, {target, staging});
                notes->keptAside.append(relative + QStringLiteral(" -> ") + carried);
            } else if (folder) {
                if (!makeFoldersBelow(staging, relative)) {
                    notes->failure = cannotWrite(staging + QLatin1Char('/') + relative);
                    return false;
                }
                ProjectInventory::keepModeAndOwner(path, staged);
                continue;
            } else if (save.ownFiles.contains(relative)) {
                continue;
            }
            if (!makeParentBelow(staging, carried) || !carryEntry(path, staging + QLatin1Char('/') + carried))
                return refuse(path, QT_TR_NOOP("The file %1 cannot be read by this user, so it cannot be kept "
                                               "in the saved project."));
        }
        if (topMadeHere && QFileInfo(stagedTop).isDir())
            ProjectInventory::keepModeAndOwner(top.filePath(), stagedTop);
    }
    return true;
}

// A top-level file of the folder that a name the project did not have on the disk before takes (a file
// "Line2" where a new PLC "Line2" is saved) is the user's: it moves to a name of its own first. A folder
// there, or a link to one, may be the project's own, made before its first save; what a folder holds is
// carried over in any case.
bool keepUsersEntriesAside(const QString &target, const QString &staging, const QStringList &staged,
                           const ProjectMag::FolderSave &save, ProjectMag::SaveNotes *notes, QStringList *setAside)
{
    for (const QString &name : staged) {
        const QFileInfo entry(target + QLatin1Char('/') + name);
        if (save.entriesOnDisk.contains(name) || !presentEntry(entry.filePath()) || entry.isDir())
            continue;
        const QString kept = ProjectInventory::keptName(name, {target, staging});
        if (!QDir().rename(target + QLatin1Char('/') + name, target + QLatin1Char('/') + kept)) {
            notes->failure = ProjectMag::tr("Cannot move %1 to %2: %3")
                                 .arg(QDir::toNativeSeparators(target + QLatin1Char('/') + name),
                                      QDir::toNativeSeparators(target + QLatin1Char('/') + kept),
                                      QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        notes->keptAside.append(name + QStringLiteral(" -> ") + kept);
        setAside->append(name + QStringLiteral(" -> ") + kept);
    }
    return true;
}

// The staged folders, synced before they take the project's place: their names, the links to unchanged and
// carried files among them, are on the disk only then.
bool syncStagedFolders(const QString &staging)
{
    QStringList folders{staging};
    QDirIterator it(staging, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(it.next());
    for (const QString &folder : qAsConst(folders)) {
        if (!syncFolder(folder))
            return false;
    }
    return true;
}

// The staging folder a save made, told apart from any folder that takes its path later.
class StagingMark
{
public:
    explicit StagingMark(const QString &path) : m_path(path), m_made(::lstat(QFile::encodeName(path).constData(), &m_status) == 0) {}

    // Still the folder made, and holding every file of the copy but those below the paths written where a
    // link leads (the link in the staging folder may lead nowhere from there).
    bool holds(const QSet<QString> &files, const QStringList &linked) const
    {
        struct stat now {};
        if (!m_made || ::lstat(QFile::encodeName(m_path).constData(), &now) != 0 || now.st_dev != m_status.st_dev
            || now.st_ino != m_status.st_ino)
            return false;
        const auto throughLink = [&linked](const QString &file) {
            return std::any_of(linked.cbegin(), linked.cend(), [&file](const QString &path) {
                return file == path || file.startsWith(path + QLatin1Char('/'));
            });
        };
        return std::all_of(files.cbegin(), files.cend(), [&](const QString &file) {
            return throughLink(file) || presentEntry(m_path + QLatin1Char('/') + file);
        });
    }

private:
    QString m_path;
    struct stat m_status {};
    bool m_made = false;
};

// The project's folder links as it found them (a shared HMI), where the save staged a folder: the folder goes
// where the link led, and the link is staged in its place, its text as it was where that still leads there
// from the folder saved into, else one that does (the project saved one level deeper), told in notes. A link
// the user made a real folder since is no link any more.
bool holdFolderLinks(const QString &target, const QString &staging, const ProjectMag::FolderSave &save,
                     ProjectMag::SaveNotes *notes, LinkWrites *linkWrites)
{
    const QString root = QFileInfo(target).canonicalFilePath();
    for (auto it = save.folderLinks.cbegin(); it != save.folderLinks.cend(); ++it) {
        const QString &relative = it.key();
        const QString stagedPath = staging + QLatin1Char('/') + relative;
        // A save that writes no file there (its last block removed) still drops what it wrote there before.
        const QString prefix = relative + QLatin1Char('/');
        if (!presentEntry(stagedPath) && QFileInfo(QFileInfo(stagedPath).path()).isDir() && !reachedThroughLink(staging, relative)
            && std::any_of(save.ownFiles.cbegin(), save.ownFiles.cend(), [&prefix](const QString &file) { return file.startsWith(prefix); })
            && !QDir().mkdir(stagedPath)) {
            notes->failure = cannotWrite(stagedPath);
            return false;
        }
        const QFileInfo stagedEntry(stagedPath);
        const QFileInfo entry(target + QLatin1Char('/') + relative);
        if (!stagedEntry.isDir() || stagedEntry.isSymLink() || (presentEntry(entry.filePath()) && !entry.isSymLink())
            || reachedThroughLink(target, relative))
            continue;
        const QString leadsTo = it.value().leadsTo;
        const QString now = entry.isSymLink() ? QFile::decodeName(ProjectInventory::linkText(entry.filePath()).value_or(QByteArray()))
                                              : it.value().text;
        if (!QFileInfo(leadsTo).isDir()) {
            notes->failure = linkLeadsNowhere(entry.filePath(), leadsTo);
            return false;
        }
        const QString parent = root + QLatin1Char('/') + relative.section(QLatin1Char('/'), 0, -2);
        QString text = now;
        if (QFileInfo(QDir(parent).absoluteFilePath(now)).canonicalFilePath() != leadsTo) {
            text = QDir::isAbsolutePath(now) ? leadsTo : QDir(parent).relativeFilePath(leadsTo);
            notes->linksRetargeted.append(QStringLiteral("%1 -> %2").arg(relative, text));
        }
        if (!linkWrites->hold(relative, entry.filePath(), leadsTo)
            || ::symlink(QFile::encodeName(text).constData(), QFile::encodeName(stagedPath).constData()) != 0) {
            notes->failure = ProjectMag::tr("Cannot write through the link %1 to %2.")
                                 .arg(QDir::toNativeSeparators(entry.filePath()), QDir::toNativeSeparators(leadsTo));
            return false;
        }
    }
    return true;
}

bool swapInStaged(const QString &target, const QString &staging, const ProjectMag::FolderSave &save,
                  ProjectMag::SaveNotes *notes,
                  const std::function<bool(const QStringList &linked)> &stagingWhole = {},
                  ProjectSaveSwap::ReadDigests *read = nullptr)
{
    const QStringList &ownNames = save.ownNames;
    const QStringList first = QDir(staging).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QStringList candidates = ownNames + first;
    candidates.removeDuplicates();
    const QStringList linked = linksFollowed(target, staging, candidates, &notes->replacedLinks);
    LinkWrites linkWrites(staging, save.ownFiles);
    for (const QString &name : linked) {
        const QFileInfo entry(target + QLatin1Char('/') + name);
        if (!linkWrites.hold(name, entry.filePath(), entry.canonicalFilePath())) {
            notes->failure = ProjectMag::tr("Cannot write through the link %1 to %2.")
                                 .arg(QDir::toNativeSeparators(entry.filePath()),
                                      QDir::toNativeSeparators(entry.canonicalFilePath()));
            return false;
        }
    }
    if (save.writesThroughLinks && !holdFolderLinks(target, staging, save, notes, &linkWrites))
        return false;
    QStringList staged = QDir(staging).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    staged.removeAll(QFileInfo(ProjectSaveSwap::linkWritesFolder(staging)).fileName());
    // A staged entry also replaces a folder left by a device the project no longer has.
    QStringList replaced = ownNames + staged;
    replaced.removeDuplicates();
    for (const QString &name : linked)
        replaced.removeAll(name);
    QStringList setAside;
    const auto readied = [&] {
        if (!keepUsersEntriesAside(target, staging, staged, save, notes, &setAside)
            || !carryOverUnwritten(target, staging, replaced, save, notes, &linkWrites))
            return false;
        if (!syncStagedFolders(staging)) {
            notes->failure = cannotWrite(staging);
            return false;
        }
        ProjectSaveSwap::reachedStaged();
        if (stagingWhole && !stagingWhole(linkWrites.paths())) {
            notes->failure = ProjectMag::tr("The project folder was moved or changed while it was being saved: the "
                                            "save's files are no longer all where they were written.");
            return false;
        }
        return linkWrites.write(&notes->failure, &notes->keptAside);
    };
    if (readied()) {
        ProjectSaveSwap::SwapReport report;
        const bool swapped = ProjectSaveSwap::swapIn(target, staging, replaced, &report, read);
        notes->failure = report.why;
        notes->previousKept = report.previousWhole;
        if (!report.leftAside.isEmpty())
            notes->leftAside.append(QDir(target).relativeFilePath(report.leftAside));
        if (swapped)
            return true;
        linkWrites.undo();
    }
    // The user's entries set aside for a save that did not happen take their names back.
    for (const QString &pair : qAsConst(setAside)) {
        const QString name = pair.section(QStringLiteral(" -> "), 0, 0);
        const QString kept = pair.section(QStringLiteral(" -> "), 1);
        notes->keptAside.removeAll(pair);
        if (!QDir().rename(target + QLatin1Char('/') + kept, target + QLatin1Char('/') + name))
            notes->failure += QLatin1Char('\n')
                              + ProjectMag::tr("%1 of the project folder was kept as %2.").arg(name, kept);
    }
    return false;
}

// A file of the copy whose bytes the project folder already holds is linked
// in: it is on the disk already, and a new file costs far more than a name.
bool stageFile(const QString &from, const QString &staged, const QString &previous, QString *why,
               ProjectSaveSwap::ReadDigests *read)
{
    QByteArray bytes;
    if (!readFileBytes(from, bytes)) {
        *why = ProjectMag::tr("the save's copy of it cannot be read");
        return false;
    }
    const QFileInfo old(previous);
    if (old.isFile() && !old.isSymLink() && old.size() == bytes.size() && noWiderMode(previous, from)) {
        QByteArray oldBytes;
        struct stat before {};
        if (::lstat(QFile::encodeName(previous).constData(), &before) == 0 && readFileBytes(previous, oldBytes)
            && oldBytes == bytes
            && ::link(QFile::encodeName(previous).constData(), QFile::encodeName(staged).constData()) == 0) {
            // The journal's marks need not read it again.
            ProjectSaveSwap::noteRead(read, staged, before, oldBytes);
            return true;
        }
    }
    if (!writeFileBytes(staged, bytes, why))
        return false;
    ProjectInventory::keepModeAndOwner(from, staged);
    return true;
}

int filesBelowCount(const QString &folder)
{
    int count = 0;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++count;
    return count;
}

// The entries put into a staging folder, by their paths there, and which of them a disk that takes two names
// for one entry (letter case, Unicode form: a FAT or exFAT disk) has taken already under another name.
class StagedNames
{
public:
    explicit StagedNames(const QString &staging) : m_staging(staging) {}

    void add(const QString &relative) { m_names[parentOf(relative)].append(relative); }
    // The entry staged earlier under another name that the disk gives for relative; empty when none.
    QString takenBy(const QString &relative) const
    {
        if (!presentEntry(m_staging + QLatin1Char('/') + relative))
            return QString();
        const QStringList &siblings = m_names.value(parentOf(relative));
        if (siblings.contains(relative))
            return QString();
        const QString name = relative.section(QLatin1Char('/'), -1);
        const auto other = std::find_if(siblings.cbegin(), siblings.cend(), [&name](const QString &sibling) {
            return namesOneEntry(sibling.section(QLatin1Char('/'), -1), name);
        });
        return other == siblings.cend() ? relative : *other;
    }

private:
    static QString parentOf(const QString &relative) { return relative.section(QLatin1Char('/'), 0, -2); }

    QString m_staging;
    QHash<QString, QStringList> m_names;
};

// Every entry below copy by its path there, each folder before what it holds, and in each folder the project's
// own entries (a file it wrote, a folder holding one) before the user's: where a disk takes two names for one
// entry, the project's keeps its name. Links are entries, never entered.
QStringList ownEntriesFirst(const QString &copy, const QSet<QString> &carriedFiles)
{
    const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    QHash<QString, QStringList> children;
    QSet<QString> own;
    std::function<void(const QString &)> walk = [&](const QString &relative) {
        const QDir folder(relative.isEmpty() ? copy : copy + QLatin1Char('/') + relative);
        QStringList &listed = children[relative];
        for (const QFileInfo &info : folder.entryInfoList(all, QDir::Name)) {
            const QString child = relative.isEmpty() ? info.fileName() : relative + QLatin1Char('/') + info.fileName();
            listed.append(child);
            if (info.isDir() && !info.isSymLink()) {
                walk(child);
            } else if (!carriedFiles.contains(child)) {
                for (int end = child.size(); end > 0; end = child.lastIndexOf(QLatin1Char('/'), end - 1))
                    own.insert(child.left(end));
            }
        }
    };
    walk(QString());
    QStringList ordered;
    std::function<void(const QString &)> order = [&](const QString &parent) {
        QStringList siblings = children.value(parent);
        std::stable_sort(siblings.begin(), siblings.end(),
                         [&own](const QString &a, const QString &b) { return own.contains(a) && !own.contains(b); });
        for (const QString &child : qAsConst(siblings)) {
            ordered.append(child);
            order(child);
        }
    };
    order(QString());
    return ordered;
}

// The copy's entries into the staging folder. On a disk that takes two names for one entry, the project's own
// entry keeps its path and a kept file or folder that would fall onto another goes under a new name, free on
// the disk as it compares names, told in notes: no folder takes in another's entries. A link the disk cannot
// hold stays where it was, named. When it fails, notes->failure names the entry of the project folder that
// could not be staged, with the system's reason, or that the disk's file system takes no such name.
bool stageCopy(const QString &copy, const QString &staging, const QString &target, const ProjectMag::FolderSave &save,
               ProjectMag::SaveNotes *notes, const ProjectMag::StagedFiles &progress, ProjectSaveSwap::ReadDigests *read)
{
    auto failed = [&](const QString &relative, const QString &why) {
        notes->failure = QCoreApplication::translate("ProjectMag", "Cannot write %1: %2")
                       .arg(QDir::toNativeSeparators(target + QLatin1Char('/') + relative), why);
        return false;
    };
    // The system's reason, or that the name is none the disk takes (it says "No such file or directory").
    const auto failedAt = [&](const QString &place, const QString &why) {
        const int slash = place.lastIndexOf(QLatin1Char('/'));
        const QString folder = staging + (slash < 0 ? QString() : QLatin1Char('/') + place.left(slash));
        if (QFileInfo(folder).isDir() && !diskTakesName(folder, place.mid(slash + 1)))
            return failed(place, ProjectMag::tr("the file system of its disk takes no entry of that name"));
        return failed(place, why);
    };
    const int total = progress ? filesBelowCount(copy) : 0;
    int done = 0;
    StagedNames stagedNames(staging);
    // Where each folder of the copy went: a kept name's folder holds what the copy's folder holds.
    QHash<QString, QString> folderPlaces;
    // Each staged folder and the folder whose mode and owner it takes.
    std::vector<std::pair<QString, QString>> modesOf;
    // Where relative goes: its path in the folder its own folder went to, or a kept name there when the disk has
    // an entry staged before under another name. A kept name at the top is free in the target as well, whose
    // entries beside the staged ones stay; below, the staged folder replaces the target's.
    const auto placeOf = [&](const QString &relative) {
        const int slash = relative.lastIndexOf(QLatin1Char('/'));
        const QString place =
            slash < 0 ? relative : folderPlaces.value(relative.left(slash), relative.left(slash)) + relative.mid(slash);
        if (stagedNames.takenBy(place).isEmpty())
            return place;
        const QString kept = ProjectInventory::keptName(place, place.contains(QLatin1Char('/')) ? QStringList{staging}
                                                                                                 : QStringList{staging, target});
        notes->oneEntryNames.append(relative + QStringLiteral(" -> ") + kept);
        return kept;
    };
    for (const QString &relative : ownEntriesFirst(copy, save.carriedFiles)) {
        const QString path = copy + QLatin1Char('/') + relative;
        const QFileInfo info(path);
        const bool folder = info.isDir() && !info.isSymLink();
        const QString place = placeOf(relative);
        if (folder)
            folderPlaces.insert(relative, place);
        const QString staged = staging + QLatin1Char('/') + place;
        stagedNames.add(place);
        const auto failedHere = [&]() { return failedAt(place, QString::fromLocal8Bit(std::strerror(errno))); };
        // A link the copy holds is a user's, carried as a link: nothing is written through it.
        if (info.isSymLink()) {
            if (!makeParentBelow(staging, place))
                return failedHere();
            const QString why = ProjectInventory::copyEntry(path, staged);
            if (!why.isEmpty())
                notes->notCarried.append(ProjectMag::tr("%1 (a link: %2)").arg(QDir::toNativeSeparators(relative), why));
            continue;
        }
        QString why;
        if (folder) {
            if (!makeFoldersBelow(staging, place))
                return failedHere();
            // The folder the project folder holds there keeps its mode (the copy's were made anew).
            const QString held = target + QLatin1Char('/') + place;
            const QFileInfo heldFolder(held);
            modesOf.emplace_back(heldFolder.isDir() && !heldFolder.isSymLink() && !reachedThroughLink(target, place) ? held : path, staged);
        } else if (!makeParentBelow(staging, place)) {
            return failedHere();
        } else if (!stageFile(path, staged,
                              // A file reached through a link is outside the project: never linked in.
                              reachedThroughLink(target, place) ? QString() : target + QLatin1Char('/') + place,
                              &why, read)) {
            return failedAt(place, why);
        } else if (progress) {
            progress(++done, total);
        }
    }
    // Once the files are in: a folder shut to writes still takes them. The deepest first.
    for (auto it = modesOf.crbegin(); it != modesOf.crend(); ++it)
        ProjectInventory::keepModeAndOwner(it->first, it->second);
    return true;
}

// Files below the project's own entries of a folder, by their relative path; a link makes it unreadable here.
bool listOwnFiles(const QString &root, const QStringList &names, QStringList *files)
{
    for (const QString &name : names) {
        const QFileInfo entry(root + QLatin1Char('/') + name);
        if (entry.isSymLink())
            return false;
        if (entry.isFile()) {
            files->append(name);
            continue;
        }
        if (!entry.isDir())
            continue;
        files->append(name + QLatin1Char('/'));
        QDirIterator it(entry.filePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (it.fileInfo().isSymLink())
                return false;
            files->append(QDir(root).relativeFilePath(it.filePath()) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString()));
        }
    }
    return true;
}

// Whether the project folder already holds exactly the copy, beside the files a save carries over: then a
// save changes nothing.
bool folderHoldsCopy(const QString &copy, const QString &target, const QStringList &ownNames,
                     const QSet<QString> &ownFiles)
{
    const QStringList top = QDir(copy).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    QStringList names = ownNames + top;
    names.removeDuplicates();
    QStringList copied;
    QStringList held;
    if (!listOwnFiles(copy, top, &copied) || !listOwnFiles(target, names, &held))
        return false;
    const QSet<QString> copiedSet(copied.cbegin(), copied.cend());
    const QSet<QString> heldSet(held.cbegin(), held.cend());
    for (const QString &file : qAsConst(held)) {
        if (!copiedSet.contains(file) && ownFiles.contains(file))
            return false;
    }
    for (const QString &file : qAsConst(copied)) {
        if (!heldSet.contains(file))
            return false;
    }
    for (const QString &file : qAsConst(copied)) {
        if (file.endsWith(QLatin1Char('/')))
            continue;
        QByteArray ours;
        QByteArray theirs;
        if (QFileInfo(copy + QLatin1Char('/') + file).size() != QFileInfo(target + QLatin1Char('/') + file).size()
            || !noWiderMode(target + QLatin1Char('/') + file, copy + QLatin1Char('/') + file)
            || !readFileBytes(copy + QLatin1Char('/') + file, ours)
            || !readFileBytes(target + QLatin1Char('/') + file, theirs) || ours != theirs)
            return false;
    }
    return true;
}

// What the project's own entries in its folder hold as last saved: about
// the size its copy is going to have. The backups beside them are not counted.
qint64 savedProjectBytes(const ProjectMag::FolderSave &save)
{
    qint64 bytes = 0;
    const QDir folder(save.folder);
    for (const QString &name : save.ownNames) {
        const QFileInfo entry(folder.filePath(name));
        if (!entry.isDir()) {
            bytes += entry.isFile() ? entry.size() : 0;
            continue;
        }
        QDirIterator files(entry.filePath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            files.next();
            bytes += files.fileInfo().size();
        }
    }
    return bytes;
}

// The kept files a protected project's archive could not take (links, hidden files, empty hidden folders) go
// beside it in clear, as they lie, into a folder that does not hold them yet (another folder than the
// project's): a copy of the project elsewhere leaves none of them behind. Where the folder holds one already
// it stays as it lies.
bool stageBesideArchive(const QString &copy, const QString &staging, const QString &target, const QStringList &files,
                        QString *failure)
{
    for (const QString &entry : files) {
        // An empty folder's path ends in '/'.
        const QString file = withoutSlash(entry);
        if (presentEntry(target + QLatin1Char('/') + file))
            continue;
        const QString from = copy + QLatin1Char('/') + file;
        const QString staged = staging + QLatin1Char('/') + file;
        QString why;
        if (file != entry ? !makeFoldersBelow(staging, file) : !makeParentBelow(staging, file))
            why = QString::fromLocal8Bit(std::strerror(errno));
        else if (file != entry)
            ProjectInventory::keepModeAndOwner(from, staged);
        else
            why = ProjectInventory::copyEntry(from, staged);
        if (!why.isEmpty()) {
            *failure = ProjectMag::tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(target + QLatin1Char('/') + file), why);
            return false;
        }
    }
    return true;
}

// A save over the folder's archive (Ctrl+S of a protected project, a Decrypt): every file the archive holds
// that is not the project's own and that the copy lacks (the private copy held of it is gone, or was never
// made) is taken from the archive into the copy first, so that the old archive takes nothing with it.
bool takeArchivedKeptFiles(const QString &copy, const ProjectMag::FolderSave &save, QString *failure,
                           QSet<QString> *taken)
{
    const QString archive = withoutSlash(save.folder) + QStringLiteral("/prj.data");
    if (save.archivePassword.isEmpty() || !QFileInfo(archive).isFile())
        return true;
    const QStringList entries = listArchiveEntries(archive, save.archivePassword);
    if (entries.isEmpty()) {
        *failure = ProjectMag::tr("The project's archive %1 cannot be read, so the project is not written without it.")
                       .arg(QDir::toNativeSeparators(archive));
        return false;
    }
    // An empty folder's entry as well: no file of the copy makes it. The entry of a folder that holds others
    // gives its mode only; it is no kept folder of its own.
    QSet<QString> holding;
    for (const QString &entry : entries) {
        for (int slash = entry.lastIndexOf(QLatin1Char('/'), -2); slash > 0; slash = entry.lastIndexOf(QLatin1Char('/'), slash - 1))
            holding.insert(entry.left(slash + 1));
    }
    QStringList missing;
    for (const QString &entry : entries) {
        if (!save.ownFiles.contains(entry) && !holding.contains(entry) && !presentEntry(copy + QLatin1Char('/') + entry))
            missing.append(entry);
    }
    if (missing.isEmpty())
        return true;
    // Unpacked beside the copy, then moved into it entry by entry: the copy's own folders are not the archive's.
    QTemporaryDir unpacked(copy + QStringLiteral("-archived-XXXXXX"));
    bool ok = unpacked.isValid() && extractArchiveEntries(archive, unpacked.path(), missing, save.archivePassword);
    for (const QString &entry : qAsConst(missing)) {
        const QString path = withoutSlash(entry);
        ok = ok && makeParentBelow(copy, path)
             && QDir().rename(unpacked.path() + QLatin1Char('/') + path, copy + QLatin1Char('/') + path);
        if (ok && path == entry)
            taken->insert(entry);
    }
    if (ok)
        return true;
    *failure = ProjectMag::tr("The files the project keeps could not be taken from its archive %1, so the project is "
                              "not written without them.")
                   .arg(QDir::toNativeSeparators(archive));
    return false;
}

} // namespace

// Memory-backed where the system has such a folder for this user or for
// everyone with room to spare for the copy (a copy that does not fit would
// fail the save), so that the copy costs no disk writes.
QString ProjectMag::savedCopyParent(const FolderSave &save)
{
    const qint64 wanted = 2 * savedProjectBytes(save) + (qint64(64) << 20);
    const QStringList candidates = savedCopyFolders();
    for (int i = 0; i + 1 < candidates.size(); ++i) {
        const QFileInfo folder(candidates.at(i));
        if (folder.isDir() && folder.isWritable()
            && QStorageInfo(folder.absoluteFilePath()).bytesAvailable() >= wanted)
            return folder.absoluteFilePath();
    }
    return candidates.last();
}

QStringList ProjectMag::savedCopyFolders()
{
    QStringList folders;
    for (const QByteArray &candidate : {qgetenv("XDG_RUNTIME_DIR"), QByteArray("/dev/shm")}) {
        if (!candidate.isEmpty())
            folders.append(QFile::decodeName(candidate));
    }
    folders.append(QDir::tempPath());
    return folders;
}

void ProjectMag::sweepLeftSavedCopies()
{
    ProjectSaveSwap::sweepLeftCopies(savedCopyFolders());
}

namespace {

// A file of the project only its owner may read (a secret) stays so when a restored file of the same path comes
// without a mode (an archive of before modes were kept) or with a wider one.
void keepPrivate(const QString &held, const QString &staged)
{
    struct stat now {};
    struct stat restored {};
    const QByteArray stagedName = QFile::encodeName(staged);
    if (::lstat(QFile::encodeName(held).constData(), &now) == 0 && S_ISREG(now.st_mode) && (now.st_mode & kOthersBits) == 0
        && ::lstat(stagedName.constData(), &restored) == 0 && S_ISREG(restored.st_mode)
        && (restored.st_mode & kOthersBits) != 0)
        (void)::chmod(stagedName.constData(), restored.st_mode & 07777 & ~kOthersBits);
}

// An archive holds files, no folders: the folders of the project give the staged restore their modes and
// owners, and an empty one every project has (the archive could not hold it) is there again. Its private files
// stay private.
void keepModesOfTheFolder(const QString &target, const QString &staging, const QStringList &ownNames)
{
    for (const QString &name : ownNames) {
        const QFileInfo top(target + QLatin1Char('/') + name);
        const QString stagedTop = staging + QLatin1Char('/') + name;
        if (!top.isDir() || top.isSymLink()
            || (!presentEntry(stagedTop) && !(ProjectInventory::projectEntryNames().contains(name) && QDir().mkdir(stagedTop))))
            continue;
        ProjectInventory::keepModeAndOwner(top.filePath(), stagedTop);
        QDirIterator it(stagedTop, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString staged = it.next();
            const QString relative = QDir(staging).relativeFilePath(staged);
            const QFileInfo held(target + QLatin1Char('/') + relative);
            if (held.isSymLink() || reachedThroughLink(target, relative))
                continue;
            if (held.isDir() && it.fileInfo().isDir())
                ProjectInventory::keepModeAndOwner(held.filePath(), staged);
            else if (held.isFile())
                keepPrivate(held.filePath(), staged);
        }
    }
}

// The project's own files a plain save's copy holds (not the kept ones carried into it), under the paths they take
// in the folder.
ProjectFileDigests ownFilesOfCopy(const QString &copy, const QSet<QString> &carried, const QStringList &oneEntryNames)
{
    QHash<QString, QString> paths;
    for (const QString &file : filesBelow(copy, QString()) - carried)
        paths.insert(file, ProjectMag::placedAt(file, oneEntryNames));
    return ProjectFileDigests::ofCopy(copy, paths);
}

// How long a save waits for another's turn in the folder: a swap takes far less, but a slow disk's syncs can
// take seconds.
constexpr int kSaveTurnBound = 5000;

// Whether another program saved the project into target since this IDE read or wrote it there: its own files
// are not as this IDE left them. Which they are, and how they all stand, land in notes.
bool savedByAnotherSince(const ProjectMag::FolderSave &save, const QString &target, ProjectMag::SaveNotes *notes)
{
    const ProjectFileDigests known = save.known ? save.known->of(target) : ProjectFileDigests();
    if (known.isEmpty())
        return false;
    notes->savedByAnother = known.changedIn(target, &notes->standing);
    return !notes->savedByAnother.isEmpty();
}

} // namespace

ProjectMag::FolderSave ProjectMag::restoreSave() const
{
    FolderSave save = folderSave();
    save.entriesOnDisk = save.ownNames;
    save.writesThroughLinks = false;
    return save;
}

bool ProjectMag::swapInRestored(const FolderSave &save, const QString &staging, SaveNotes *notes,
                                QSet<QString> *restored)
{
    const QString target = withoutSlash(save.folder);
    // Another project or disk at the path is not this project's to write over, as for every save.
    if (save.mark) {
        notes->failure = folderNotTheProjects(target, *save.mark);
        if (!notes->failure.isEmpty())
            return false;
    }
    *restored = filesBelow(staging, QString());
    keepModesOfTheFolder(target, staging, save.ownNames);
    const ProjectSaveSwap::HeldFolder held(staging, ProjectSaveSwap::HeldFolder::Kind::Staging);
    if (!held.held()) {
        notes->failure = held.problem();
        return false;
    }
    return swapInStaged(target, staging, save, notes);
}

void ProjectMag::noteRestoreSwapped(const QSet<QString> &restored)
{
    m_inventory.noteRestored(restored);
    m_entriesOnDisk = ownEntryNames();
    // The folder holds the project file the restore wrote: the next save finds it the project's own.
    markFolder();
    m_knownFiles->set(withoutSlash(folder), ProjectFileDigests::of(withoutSlash(folder), restored));
}

ProjectMag::FolderSave ProjectMag::folderSave() const
{
    FolderSave save = folderSaveWithoutUsersFiles();
    save.usersFiles = usersFilesOf(m_inventory);
    return save;
}

ProjectMag::FolderSave ProjectMag::folderSaveWithoutUsersFiles() const
{
    FolderSave save{folder,          password,           publishInfoJson(), ownEntryNames(), m_inventory.ownFiles(),
                    m_entriesOnDisk, QSet<QString>(), m_archivePassword, QSet<QString>(), true, std::nullopt,
                    m_inventory.folderLinks(), m_knownFiles};
    if (m_folderMark && m_folderMark->path == withoutSlash(folder))
        save.mark = m_folderMark;
    // The names every project has are never the user's.
    save.entriesOnDisk += ProjectInventory::projectEntryNames();
    return save;
}

QSet<QString> ProjectMag::usersFilesOf(const ProjectInventory &inventory)
{
    const QStringList users = inventory.usersFiles();
    // A restored file the editors write again is theirs, not a user's file a new block's name takes.
    return QSet<QString>(users.cbegin(), users.cend()) - inventory.restoredFiles();
}

bool ProjectMag::writeSavedCopy(const FolderSave &save, const QString &copyFolder, SaveNotes *notes,
                                const StagedFiles &progress)
{
    SaveNotes ignored;
    SaveNotes &told = notes ? *notes : ignored;
    const QString target = withoutSlash(save.folder);
    // Made before the copy was: a folder missing now was moved away meanwhile, and is not made again.
    if (!QFileInfo(target).isDir()) {
        told.failure = tr("The project folder %1 is no longer there: it was moved or removed while the project "
                          "was being saved.")
                           .arg(QDir::toNativeSeparators(target));
        return false;
    }
    // Checked again where the save writes: another disk or project may have taken the path since the copy. A
    // folder that takes the mark takes it once saved, when the project marks its folder.
    if (save.mark) {
        told.failure = folderNotTheProjects(target, *save.mark);
        if (!told.failure.isEmpty())
            return false;
    }
    // A folder still to take the mark (a read-only disk at the open) is written all the same: a save that did
    // not mark it would say it saved while the folder is not yet known as the project's.
    const bool toBeMarked = save.mark && ProjectIdentity::read(target).isEmpty();
    if (save.password.isEmpty() && !toBeMarked
        && folderHoldsCopy(withoutSlash(copyFolder), target, save.ownNames, save.ownFiles)) {
        told.written = ownFilesOfCopy(withoutSlash(copyFolder), save.carriedFiles, QStringList());
        writtenHere(save, target, &told);
        return true;
    }
    const ProjectSaveSwap::HeldTemporaryDir staging(ProjectSaveSwap::stagingTemplate(target), ProjectSaveSwap::HeldFolder::Kind::Staging);
    if (!staging.held()) {
        told.failure = tr("The project folder %1 takes no new files: %2").arg(QDir::toNativeSeparators(target), staging.problem());
        return false;
    }
    told.unlocked = staging.unlocked();
    const StagingMark mark(staging.path());
    // What the staging read of the files it linked in, for the journal's marks.
    ProjectSaveSwap::ReadDigests read;
    // An archive holds no link as a link: a kept one stays a link beside it rather than come back as a copy.
    QStringList links;
    bool staged = save.password.isEmpty()
                      ? stageCopy(withoutSlash(copyFolder), staging.path(), target, save, &told, progress, &read)
                      : compressDirectory(copyFolder, staging.path() + QStringLiteral("/prj.data"), save.password,
                                          save.publishInfo, &told.failure, &links, FolderEntries::Kept);
    // A protected project's plain files go as well where its archive holds them now (the pack takes no
    // hidden file): what it could not take lies beside it in clear, and is named.
    const QSet<QString> copied = filesBelow(copyFolder, QString());
    QSet<QString> expected{QStringLiteral("prj.data")};
    if (save.password.isEmpty()) {
        expected.clear();
        for (const QString &file : copied)
            expected.insert(placedAt(file, told.oneEntryNames));
    }
    FolderSave swapped = save;
    if (!save.password.isEmpty()) {
        const FolderFiles listed = listFolderFiles(copyFolder);
        const QStringList packed = listed.files.keys();
        swapped.ownFiles += QSet<QString>(packed.cbegin(), packed.cend());
        QStringList notPacked = (copied - swapped.ownFiles).values() + links;
        notPacked.removeDuplicates();
        notPacked.sort();
        told.notPacked = notPacked;
        // An empty folder the pack did not take (a hidden one, or one inside a hidden one) goes beside it too,
        // unnamed: it holds nothing that lies in clear.
        for (const QString &folder : emptyFoldersBelow(copyFolder)) {
            if (!listed.emptyFolders.contains(withoutSlash(folder)))
                notPacked.append(folder);
        }
        staged = staged && stageBesideArchive(withoutSlash(copyFolder), staging.path(), target, notPacked, &told.failure);
        for (const QString &entry : qAsConst(notPacked)) {
            const QString file = withoutSlash(entry);
            if (presentEntry(staging.path() + QLatin1Char('/') + file))
                expected.insert(file);
        }
    }
    // Checked last before the swap, against what the folder holds then, and in the folder's save turn to the swap's
    // end: a save another program made since this IDE read or wrote the project, or makes meanwhile, is never
    // written over unasked.
    std::optional<ProjectSaveSwap::SaveTurn> turn;
    const auto stagingWhole = [&](const QStringList &linked) {
        if (!mark.holds(expected, linked))
            return false;
        turn.emplace(target, kSaveTurnBound);
        told.unlocked = told.unlocked || turn->noLocks();
        if (turn->state() == ProjectSaveSwap::SaveTurn::State::Busy
            || turn->state() == ProjectSaveSwap::SaveTurn::State::NotAFile || savedByAnotherSince(save, target, &told))
            return false;
        ProjectSaveSwap::reachedChecked();
        told.written = save.password.isEmpty()
                           ? ownFilesOfCopy(withoutSlash(copyFolder), save.carriedFiles, told.oneEntryNames)
                           : ProjectFileDigests::of(staging.path(), {QStringLiteral("prj.data")});
        return true;
    };
    const bool written = staged && swapInStaged(target, staging.path(), swapped, &told, stagingWhole, &read);
    if (written)
        writtenHere(save, target, &told);
    else if (!told.savedByAnother.isEmpty())
        told.failure = savedByAnotherText(target, told.savedByAnother);
    else if (turn && turn->state() == ProjectSaveSwap::SaveTurn::State::Busy)
        told.failure = tr("Another program has been saving the project in %1 for %2 seconds%3, and this save waited "
                          "for it in vain: nothing was written. Save again once it has ended.")
                           .arg(QDir::toNativeSeparators(target))
                           .arg(kSaveTurnBound / 1000)
                           .arg(turn->holder().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(turn->holder()));
    else if (turn && turn->state() == ProjectSaveSwap::SaveTurn::State::NotAFile)
        told.failure = tr("%1 is not the file it should be (a link, a folder or another kind of entry took its name): "
                          "two IDEs saving this project could not be kept apart, so nothing was written. Remove it "
                          "and save again.")
                           .arg(QDir::toNativeSeparators(turn->path()));
    return written;
}

void ProjectMag::writtenHere(const FolderSave &save, const QString &target, SaveNotes *notes)
{
    // The next save of this IDE, which may be waiting for this one on another worker, checks against it.
    if (save.known)
        save.known->set(target, notes->written);
    markWrittenFolder(save, notes);
}

QString ProjectMag::savedByAnotherText(const QString &folder, const QStringList &files)
{
    constexpr int kFilesNamed = 10;
    QStringList named = files.mid(0, kFilesNamed);
    if (files.size() > kFilesNamed)
        named.append(tr("and %n more", nullptr, int(files.size() - kFilesNamed)));
    return tr("Another program saved the project in %1 since it was opened or last saved here; these of its files "
              "are not as this IDE left them:\n%2")
        .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(named.join(QLatin1Char('\n'))));
}

void ProjectMag::markWrittenFolder(const FolderSave &save, SaveNotes *notes)
{
    // A folder that is to take the project's mark (Save As's new one, one whose mark was lost or damaged) takes
    // it with the files, on the writer's thread: a write that waited for this one (a turn's backup) finds the
    // folder the project's at once, not only once the window's thread has heard of the save.
    if (!save.mark)
        return;
    const QString target = withoutSlash(save.folder);
    int error = 0;
    if (!ProjectIdentity::mend(target, save.mark->id, &error))
        notes->markLeft = error ? markNotThere(target) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error))
                                : markNotThere(target);
}

QString ProjectMag::placedAt(const QString &relative, const QStringList &placedUnderOtherNames)
{
    QString deepest;
    for (const QString &pair : placedUnderOtherNames) {
        const QString from = pair.section(QStringLiteral(" -> "), 0, 0);
        if ((relative == from || relative.startsWith(from + QLatin1Char('/'))) && from.size() > deepest.size())
            deepest = pair;
    }
    // The other name is the whole path there: a folder named again inside one named is named by it already.
    return deepest.isEmpty() ? relative
                             : deepest.section(QStringLiteral(" -> "), 1) + relative.mid(deepest.section(QStringLiteral(" -> "), 0, 0).size());
}

void ProjectMag::noteSavedOnWorker(const QSet<QString> &files, const QString &packedWith)
{
    m_inventory.noteSaved(folder, files);
    m_archivePassword = packedWith;
    markFolder();
}

void ProjectMag::holdSavesUntil(const QFuture<void> &write)
{
    m_heldSave = write;
}

void ProjectMag::waitForHeldSave()
{
    m_heldSave.waitForFinished();
    m_heldSave = QFuture<void>();
}

// The whole project is written into a private copy first, file by file
// without a sync each; then only the files that differ from the folder's
// reach the disk, beside the old ones, which are replaced only when every new
// one is whole. With holdFiles the editors' files are kept in memory for the
// writer to put into the copy.
std::optional<ProjectMag::SavedCopy> ProjectMag::makeSavedCopy(bool holdFiles, bool walkOnWriter)
{
    m_othersSaveKept = false;
    const QString target = withoutSlash(folder);
    const QString lost = folderLostReason();
    if (!lost.isEmpty()) {
        warnSaveFailed(lost);
        return std::nullopt;
    }
    // Only a project never saved makes its folder.
    const QString notMade = makeProjectFolder(target);
    if (!notMade.isEmpty()) {
        ModernMessageBox::warning(nullptr, tr("Save Project"), notMade);
        return std::nullopt;
    }
    // A copy for another folder carries what the user put into this one since it was read.
    const bool rescan = QFileInfo(target).canonicalFilePath() != QFileInfo(m_inventory.folder()).canonicalFilePath();
    // A project protected now keeps its folder's kept files in its archive alone: they are held first, so
    // that this save and every later one packs them. Those beside the project's own entries stay in clear.
    const bool holdsNow = !password.isEmpty() && !m_inventory.holdsKeptFiles();
    const bool walkHere = !walkOnWriter || holdsNow;
    if (rescan && walkHere)
        m_inventory.refresh();
    QString failure;
    if (holdsNow) {
        if (!m_inventory.holdKeptFiles(&failure, target, ownEntryNames())) {
            warnSaveFailed(tr("A file the project keeps could not be taken into its protected archive: %1").arg(failure));
            return std::nullopt;
        }
        m_heldForSave = true;
    }
    SavedCopy copy{folderSaveWithoutUsersFiles(), nullptr, std::make_shared<HeldScratchFiles>(), m_inventory};
    if (walkHere)
        copy.save.usersFiles = usersFilesOf(m_inventory);
    else
        copy.walkLeft = rescan ? SavedCopy::WalkLeft::FolderAndUsersFiles : SavedCopy::WalkLeft::UsersFiles;
    const auto folder = std::make_shared<ProjectSaveSwap::HeldTemporaryDir>(
        ProjectSaveSwap::copyTemplate(savedCopyParent(copy.save), QStringLiteral("saving")), ProjectSaveSwap::HeldFolder::Kind::Copy);
    copy.folder = folder;
    bool ok = folder->held();
    if (ok) {
        const ScratchWriteScope scratch(copy.folder->path(), holdFiles ? copy.heldFiles.get() : nullptr);
        ok = saveProjectFile(copy.folder->path() + QLatin1Char('/'));
    }
    if (!ok) {
        // The inventory knows the folder as after a save that walked it here.
        if (copy.walkLeft == SavedCopy::WalkLeft::FolderAndUsersFiles)
            m_inventory.refresh();
        if (std::exchange(m_heldForSave, false))
            m_inventory.releaseHeld();
        warnSaveFailed(folder->held() ? saveProblems() : tr("The save's copy could not be made: %1").arg(folder->problem()));
        return std::nullopt;
    }
    return copy;
}

ProjectMag::SaveOutcome ProjectMag::writeCopyIntoFolder(const SavedCopy &given, const StagedFiles &staged)
{
    SaveOutcome outcome;
    // The walk of the folder left to this thread, before anything is decided from it.
    SavedCopy copy = given;
    if (copy.walkLeft == SavedCopy::WalkLeft::FolderAndUsersFiles) {
        outcome.rescanned = copy.inventory.scanned();
        copy.inventory.takeScan(*outcome.rescanned);
    }
    if (copy.walkLeft != SavedCopy::WalkLeft::None)
        copy.save.usersFiles = usersFilesOf(copy.inventory);
    outcome.written = copy.heldFiles->writeAll(&outcome.notes.failure);
    if (!outcome.written)
        return outcome;
    // Into another folder every kept file goes: one Qt cannot name would stay behind with no word.
    const QString source = copy.inventory.folder();
    const QString into = QFileInfo(withoutSlash(copy.save.folder)).canonicalFilePath();
    if (into != QFileInfo(source).canonicalFilePath()
        && (!copy.inventory.holdsKeptFiles() || into != QFileInfo(copy.inventory.besideArchiveFolder()).canonicalFilePath())) {
        const QStringList unnamed = keptNamesNotText(copy.inventory);
        if (!unnamed.isEmpty()) {
            outcome.written = false;
            outcome.notes.failure = namesNotTextFailure(unnamed);
            return outcome;
        }
    }
    ProjectInventory::Carried carried;
    copy.inventory.prepareCopy(copy.folder->path(), copy.save.folder, &carried);
    if (!takeArchivedKeptFiles(copy.folder->path(), copy.save, &outcome.notes.failure, &carried.files)) {
        outcome.written = false;
        return outcome;
    }
    outcome.notes.notCarried = carried.notCarried;
    outcome.notes.keptAside = carried.keptAside;
    outcome.besideArchive = carried.besideArchive;
    FolderSave save = copy.save;
    save.carriedFiles = carried.files;
    outcome.written = writeSavedCopy(save, copy.folder->path(), &outcome.notes, staged);
    outcome.packedWith = copy.save.password;
    if (outcome.written)
        outcome.files = filesBelow(copy.folder->path(), QString()) - carried.files;
    return outcome;
}

bool ProjectMag::finishSave(const SaveOutcome &outcome, const std::function<bool()> &saveAgain)
{
    if (outcome.rescanned)
        m_inventory.takeScan(*outcome.rescanned);
    if (std::exchange(m_heldForSave, false) && !outcome.written)
        m_inventory.releaseHeld();
    if (!outcome.written && !outcome.notes.savedByAnother.isEmpty()) {
        switch (askAboutOthersSave(outcome.notes)) {
        case OthersSave::SaveOver:
            // What stood when the user was asked, not what another save may have put there since.
            m_knownFiles->set(withoutSlash(folder), outcome.notes.standing);
            return saveAgain();
        case OthersSave::SaveElsewhere:
            return m_othersSaveRoads.saveElsewhere && m_othersSaveRoads.saveElsewhere();
        case OthersSave::KeepTheirs:
            m_othersSaveKept = true;
            if (m_othersSaveRoads.openAgain)
                m_othersSaveRoads.openAgain();
            return false;
        case OthersSave::Cancel:
            return false;
        }
    }
    if (!outcome.written) {
        warnSaveFailed(outcome.notes.failure, outcome.notes.previousKept);
        return false;
    }
    // What went into the archive from beside the old one is the project's to pack from now on.
    m_inventory.holdCarried(outcome.besideArchive);
    if (outcome.packedWith.isEmpty())
        m_inventory.noteSavedPlain(folder, outcome.files);
    else
        m_inventory.noteSaved(folder, outcome.files);
    const bool protectedNow = !outcome.packedWith.isEmpty() && m_archivePassword.isEmpty();
    m_archivePassword = outcome.packedWith;
    m_inventory.forget(outcome.notes.notPacked);
    m_entriesOnDisk = ownEntryNames();
    m_placedUnderOtherNames = outcome.notes.oneEntryNames;
    markFolder();
    if (outcome.notes.unlocked && !std::exchange(m_toldUnlocked, true))
        ModernMessageBox::information(nullptr, tr("Save Project"),
                                      tr("The project was saved, but the disk of %1 takes no locks (%2): two IDEs that "
                                         "save this project at the same time are not kept apart there, and one may "
                                         "write over the other's save.")
                                          .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(ENOLCK))));
    if (!outcome.notes.markLeft.isEmpty())
        ModernMessageBox::warning(nullptr, tr("Save Project"),
                                  tr("The project was saved, but its folder could not take the project's mark back: "
                                     "%1. It was left as it is; until the folder holds the mark, it is known as the "
                                     "project's only while the project stays open here. Remove it, and the next save "
                                     "marks the folder.")
                                      .arg(outcome.notes.markLeft));
    if (!outcome.notes.notPacked.isEmpty())
        ModernMessageBox::warning(nullptr, tr("Save Project"),
                                  tr("A protected project's archive holds no hidden files nor links: these files of "
                                     "the project are not in it and lie beside it in clear, unprotected:\n%1")
                                      .arg(namedWithHiddenFoldersCounted(outcome.notes.notPacked).join(QLatin1Char('\n'))));
    const QStringList inClear = protectedNow ? entriesBesideArchive(withoutSlash(folder), ownEntryNames()) : QStringList();
    if (!inClear.isEmpty())
        ModernMessageBox::warning(nullptr, tr("Save Project"),
                                  tr("The project is protected now, but these entries of its folder are not the "
                                     "project's and lie beside its archive in clear, unprotected (a copy of the "
                                     "project's files among them, such as a repository's history, is not protected "
                                     "either):\n%1")
                                      .arg(inClear.join(QLatin1Char('\n'))));
    const QStringList linkedInClear = protectedNow ? foldersLinkedInClear() : QStringList();
    if (!linkedInClear.isEmpty())
        ModernMessageBox::warning(nullptr, tr("Save Project"),
                                  tr("The project is protected now, but these folders out of its folder, which folders of "
                                     "the project were links to, still hold its files in clear, unprotected; its archive "
                                     "holds them too:\n%1")
                                      .arg(linkedInClear.join(QLatin1Char('\n'))));
    for (const QString &notice : swapNotices(outcome.notes))
        ModernMessageBox::information(nullptr, tr("Save Project"), notice);
    if (!outcome.notes.notCarried.isEmpty())
        ModernMessageBox::warning(nullptr, tr("Save Project"),
                                  tr("The project was saved into %1, but these files of its earlier folder could not "
                                     "go with it; they are still there:\n%2")
                                      .arg(QDir::toNativeSeparators(folder), outcome.notes.notCarried.join(QLatin1Char('\n'))));
    if (!outcome.notes.oneEntryNames.isEmpty())
        ModernMessageBox::information(nullptr, tr("Save Project"),
                                      tr("The disk of %1 takes names that differ only by letter case or Unicode form "
                                         "for one entry; these were put there under other names:\n%2")
                                          .arg(QDir::toNativeSeparators(folder), outcome.notes.oneEntryNames.join(QLatin1Char('\n'))));
    return true;
}

namespace {

constexpr int kOthersSaveBoxWidth = 640;

} // namespace

ProjectMag::OthersSave ProjectMag::askAboutOthersSave(const SaveNotes &notes) const
{
    const bool elsewhere = bool(m_othersSaveRoads.saveElsewhere);
    ModernMessageBox box(ModernMessageBox::Question, mainWindow, tr("Save Project"),
                         savedByAnotherText(withoutSlash(folder), notes.savedByAnother) + QLatin1Char('\n')
                             + (elsewhere ? tr("Save over it, and what that program saved is lost; save the project "
                                               "elsewhere, and the folder keeps what that program saved; or keep the "
                                               "other's, and the project is opened again as that program saved it, "
                                               "without the changes made here since it was last saved.")
                                          : tr("Save over it, and what that program saved is lost; or keep the "
                                               "other's, and nothing is saved here.")));
    QPushButton *over = box.addButton(tr("Save Over It"), QDialogButtonBox::DestructiveRole);
    QPushButton *saveElsewhere = elsewhere ? box.addButton(tr("Save Elsewhere…"), QDialogButtonBox::ActionRole) : nullptr;
    QPushButton *keep = box.addButton(tr("Keep the Other's"), QDialogButtonBox::ResetRole);
    QPushButton *cancel = box.addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    // Return loses nothing.
    box.setDefaultButton(saveElsewhere ? saveElsewhere : cancel);
    // Wide enough for its four buttons' words.
    box.setMinimumWidth(kOthersSaveBoxWidth);
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    if (clicked == over)
        return OthersSave::SaveOver;
    if (clicked && clicked == saveElsewhere)
        return OthersSave::SaveElsewhere;
    if (clicked == keep)
        return OthersSave::KeepTheirs;
    return OthersSave::Cancel;
}

QStringList ProjectMag::foldersLinkedInClear() const
{
    const QSet<QString> own = m_inventory.ownFiles();
    const QHash<QString, ProjectInventory::FolderLink> links = m_inventory.folderLinks();
    QStringList named;
    for (auto it = links.cbegin(); it != links.cend(); ++it) {
        const QString prefix = it.key() + QLatin1Char('/');
        if (QFileInfo(it->leadsTo).isDir()
            && std::any_of(own.cbegin(), own.cend(), [&prefix](const QString &file) { return file.startsWith(prefix); }))
            named.append(tr("%1 (%2 led there; a folder of %3 files)")
                             .arg(QDir::toNativeSeparators(it->leadsTo), QDir::toNativeSeparators(it.key()))
                             .arg(filesBelowCount(it->leadsTo)));
    }
    named.sort();
    return named;
}

QStringList ProjectMag::swapNotices(const SaveNotes &notes)
{
    QStringList notices;
    for (const QString &name : notes.replacedLinks)
        notices.append(tr("\"%1\" of the project folder was a link that leads out of it; the project's own folder "
                          "was written in its place.")
                           .arg(name));
    if (!notes.replacedFileLinks.isEmpty())
        notices.append(tr("These files of the project were links; the saved files were written in their place, and "
                          "what the links led to is as it was:\n%1")
                           .arg(notes.replacedFileLinks.join(QLatin1Char('\n'))));
    if (!notes.linksRetargeted.isEmpty())
        notices.append(tr("These folders of the project are links that lead out of it; they were written with another "
                          "text, so that they lead to the folder they led to before:\n%1")
                           .arg(notes.linksRetargeted.join(QLatin1Char('\n'))));
    if (!notes.linksLeftAlone.isEmpty())
        notices.append(tr("These folders of the project are links that lead out of it now; they were left as they "
                          "are, and nothing was written where they lead:\n%1")
                           .arg(notes.linksLeftAlone.join(QLatin1Char('\n'))));
    if (!notes.keptAside.isEmpty())
        notices.append(tr("The project's new entries took the names of entries it had not written; those were kept "
                          "under new names:\n%1")
                           .arg(notes.keptAside.join(QLatin1Char('\n'))));
    if (!notes.leftAside.isEmpty())
        notices.append(tr("The project was saved, but what the save replaced could not all be removed (an entry of it "
                          "may not be changed, as an immutable folder): it lies in %1 of the project folder. Remove it "
                          "by hand once it may be changed.")
                           .arg(notes.leftAside.join(QStringLiteral(", "))));
    return notices;
}

bool ProjectMag::folderHoldsProject()
{
    waitForHeldSave();
    if (!folderLostReason().isEmpty())
        return false;
    const std::optional<SavedCopy> copy = makeSavedCopy(false);
    if (!copy)
        return false;
    ProjectInventory::Carried carried;
    copy->inventory.prepareCopy(copy->folder->path(), copy->save.folder, &carried);
    return copy->save.password.isEmpty() && carried.notCarried.isEmpty()
           && folderHoldsCopy(copy->folder->path(), withoutSlash(folder), copy->save.ownNames, copy->save.ownFiles);
}

bool ProjectMag::saveProject()
{
    waitForHeldSave();
    const std::optional<SavedCopy> copy = makeSavedCopy(false);
    return copy && finishSave(writeCopyIntoFolder(*copy), [this] { return saveProject(); });
}

bool ProjectMag::saveProjectOnWorker()
{
    waitForHeldSave();
    std::optional<SavedCopy> copy = makeSavedCopy(true, true);
    if (!copy)
        return false;
    WorkerWait wait(tr("Save Project"), tr("Writing the project…"), tr("Writing the project: %1 of %2 files…"));
    // The copy goes with the worker: its thousands of files are removed there once written, not on the
    // window's thread.
    const QFuture<SaveOutcome> written = QtConcurrent::run(
        [copy = std::move(*copy), staged = wait.counter()] { return writeCopyIntoFolder(copy, staged); });
    m_heldSave = written;
    return finishSave(wait.result(written), [this] { return saveProjectOnWorker(); });
}

void ProjectMag::saveProjectInBackground()
{
    if (m_backgroundSave) {
        m_saveAgain = true;
        return;
    }
    // A turn's backup that still writes the folder goes first.
    waitForHeldSave();
    std::optional<SavedCopy> copy = makeSavedCopy(true);
    if (!copy)
        return;
    if (!m_saveWatcher) {
        m_saveWatcher = new QFutureWatcher<SaveOutcome>(this);
        QObject::connect(m_saveWatcher, &QFutureWatcherBase::finished, this, [this] {
            m_backgroundSave = false;
            const bool saved = finishSave(m_saveWatcher->result(), [this] {
                m_saveAgain = true;
                return false;
            });
            emit StatusBarManager::instance()->statusBarMessageChanged(saved ? tr("The project was saved.") : QString(),
                                                                       saved ? 5000 : 0);
            if (std::exchange(m_saveAgain, false))
                saveProjectInBackground();
        });
    }
    m_backgroundSave = true;
    emit StatusBarManager::instance()->statusBarMessageChanged(tr("Saving the project…"), 0);
    const QFuture<SaveOutcome> written =
        QtConcurrent::run([copy = std::move(*copy), staged = stagedFilesOnStatusBar()] { return writeCopyIntoFolder(copy, staged); });
    // The other saves, the restore and the end of the project wait for it.
    m_heldSave = written;
    m_saveWatcher->setFuture(written);
}

ProjectMag::StagedFiles ProjectMag::stagedFilesOnStatusBar()
{
    auto since = std::make_shared<QElapsedTimer>();
    return [this, since](int done, int total) {
        if (done < total && since->isValid() && since->elapsed() < 250)
            return;
        since->start();
        // Queued before the save's end is: a count never follows the outcome of its own save.
        QMetaObject::invokeMethod(
            this,
            [this, done, total] {
                if (m_backgroundSave)
                    emit StatusBarManager::instance()->statusBarMessageChanged(
                        tr("Saving the project: %1 of %2 files…").arg(done).arg(total), 0);
            },
            Qt::QueuedConnection);
    };
}

bool ProjectMag::backgroundSaveRunning() const
{
    return m_backgroundSave;
}

void ProjectMag::warnSaveFailed(const QString &cause, bool previousKept)
{
    const QString text = previousKept ? tr("The project could not be saved. The project folder keeps its previous content.")
                                      : tr("The project could not be saved, and the project folder does not hold its previous "
                                           "content whole: what of it did not come back lies in the folder's "
                                           ".qv-previous- folder with the save's journal, which the next open of the "
                                           "project follows.");
    ModernMessageBox::warning(nullptr, tr("Save Project"), cause.isEmpty() ? text : text + QLatin1Char('\n') + cause);
}

bool ProjectMag::exportArchive(const QString &target)
{
    return exportArchiveInBackground(target).result().exported;
}

namespace {

QFuture<ProjectMag::ExportOutcome> refusedExport(const QString &failure = QString())
{
    QFutureInterface<ProjectMag::ExportOutcome> refused;
    refused.reportStarted();
    ProjectMag::ExportOutcome outcome;
    outcome.failure = failure;
    refused.reportResult(outcome);
    refused.reportFinished();
    return refused.future();
}

// Kept files a package cannot hold for their hidden names (its links the pack names itself): the hidden ones by
// their hidden folder and how many files it holds, a hidden file by its name.
QStringList hiddenOutsideOfPackage(const QString &copy, const QStringList &kept)
{
    QStringList hidden;
    for (const QString &file : kept) {
        const QFileInfo entry(copy + QLatin1Char('/') + file);
        const QStringList parts = file.split(QLatin1Char('/'));
        if (!entry.isSymLink() && entry.exists()
            && std::any_of(parts.cbegin(), parts.cend(), [](const QString &part) { return part.startsWith(QLatin1Char('.')); }))
            hidden.append(file);
    }
    return hiddenFoldersCounted(hidden, [](const QString &file) {
        return ProjectMag::tr("%1 (a hidden file)").arg(QDir::toNativeSeparators(file));
    });
}

// The project's own files an earlier save left in the folder that the project as it is now does not write (a
// font pack made of another font lacks the built-in font's licence): the package lacks them, so they are named.
QStringList ownFilesNotWritten(const ProjectInventory &inventory, const QString &copy)
{
    // A protected project's own files lie in its archive alone.
    if (inventory.holdsKeptFiles())
        return {};
    QStringList own = inventory.ownFiles().values();
    own.sort();
    QStringList named;
    for (const QString &file : qAsConst(own)) {
        if (presentEntry(inventory.folder() + QLatin1Char('/') + file) && !presentEntry(copy + QLatin1Char('/') + file))
            named.append(ProjectMag::tr("%1 (an earlier save wrote it; the project as it is now does not)").arg(QDir::toNativeSeparators(file)));
    }
    return named;
}

// The links a package left out, by their paths in the folder.
QStringList namedAsLinks(const QStringList &links, const ProjectInventory::Carried &carried)
{
    QStringList named;
    for (const QString &link : links)
        named.append(ProjectMag::tr("%1 (a link)").arg(QDir::toNativeSeparators(carried.pathInFolder(link))));
    return named;
}

} // namespace

QFuture<ProjectMag::ExportOutcome> ProjectMag::exportArchiveInBackground(const QString &target)
{
    if (target.isEmpty())
        return refusedExport();
    // The kept files are read from the folder (a protected project's are held apart): what is left of a lost
    // one is not the project.
    if (m_inventory.folder() == withoutSlash(folder) && !folderLostReason().isEmpty())
        return refusedExport(folderLostReason());
    auto temporary = std::make_shared<QTemporaryDir>();
    auto held = std::make_shared<HeldScratchFiles>();
    bool ok = temporary->isValid();
    if (ok) {
        const ScratchWriteScope scratch(temporary->path(), held.get());
        ok = saveProjectFile(temporary->path() + QLatin1Char('/'));
    }
    if (!ok)
        return refusedExport(temporary->isValid() ? QString() : temporary->errorString());
    // A save that still writes the folder ends first, on the export's worker: the window goes on answering. The
    // folder is scanned there too for what the user put into it since.
    return QtConcurrent::run([temporary, held, target, inventory = m_inventory, password = password,
                              info = publishInfoJson(), running = m_heldSave]() mutable {
        running.waitForFinished();
        inventory.refresh();
        ExportOutcome outcome;
        if (!held->writeAll(&outcome.failure))
            return outcome;
        ProjectInventory::Carried carried;
        inventory.carryInto(temporary->path(), &carried);
        QStringList kept(carried.files.cbegin(), carried.files.cend());
        kept.sort();
        QStringList links;
        outcome.exported =
            compressDirectory(temporary->path(), target, password, info, &outcome.failure, &links, FolderEntries::Kept);
        outcome.leftOut = carried.notCarried + hiddenOutsideOfPackage(temporary->path(), kept) + namedAsLinks(links, carried)
                          + ownFilesNotWritten(inventory, temporary->path());
        for (const QString &name : keptNamesNotText(inventory))
            outcome.leftOut.append(ProjectMag::tr("%1 (its name is no text of this system's encoding)").arg(name));
        return outcome;
    });
}
