#include "ProjectMag.h"

#include "HmiDevice.h"
#include "PLC_Project.h"
#include "PasswordDialogs.h"
#include "ProjectSaveSwap.h"

#include <app/ArchiveContainer.h>
#include <app/FolderArchive.h>
#include <app/StatusBarManager.h>
#include <foundation/files/ConfinedPath.h>
#include <foundation/files/FileBytes.h>
#include <foundation/widgets/ModernMessageBox.h>

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <utility>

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

} // namespace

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

bool ProjectMag::openProject(const QString &projectFolder)
{
    const QString target = withSlash(projectFolder);
    if (ProjectSaveSwap::finishInterruptedSaves(withoutSlash(target)))
        ModernMessageBox::information(nullptr, tr("Open Project"),
                                      tr("The last save of this project was interrupted; it was completed now."));
    QTemporaryDir temporary;
    const QString temporaryPath = temporary.isValid() ? temporary.path() + QLatin1Char('/') : QString();
    const bool opened = openProjectFolder(target, temporaryPath);
    folder = target;
    return opened;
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
        const int code = checkProjectPackage(archive, password, nullptr, temporaryPath, ExtractionProgress(), &refusal);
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

QStringList ProjectMag::ownEntryNames() const
{
    QStringList names{QStringLiteral("PRJ"), QStringLiteral("structType"), QStringLiteral("enumType"),
                      QStringLiteral("GLOBAL"), QStringLiteral("prj.data")};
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

// The staged entry written into the folder or file a link of the project points to; the link itself stays. What
// else is out there is not the project's to remove.
bool writeThroughLink(const QString &staged, const QString &linked)
{
    // A file that already holds the bytes is left as it is.
    const auto put = [](const QString &from, const QString &to) {
        QByteArray bytes;
        QByteArray held;
        if (!readFileBytes(from, bytes))
            return false;
        return (QFileInfo(to).size() == bytes.size() && readFileBytes(to, held) && held == bytes)
               || writeFileBytes(to, bytes);
    };
    if (!QFileInfo(staged).isDir())
        return put(staged, linked);
    QDirIterator it(staged, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString to = linked + QLatin1Char('/') + QDir(staged).relativeFilePath(path);
        if (it.fileInfo().isDir() ? !QDir().mkpath(to) : !put(path, to))
            return false;
    }
    return true;
}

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

// The top-level links of the project folder among names that lead to a
// folder or file inside it: what was staged for them is written where they
// point. A link out of the folder (or into nothing) is no part of the project
// and is replaced like any entry; its names land in replacedLinks.
QStringList linksFollowed(const QString &target, const QStringList &names, QStringList *replacedLinks)
{
    QStringList followed;
    for (const QString &name : names) {
        const QFileInfo entry(target + QLatin1Char('/') + name);
        if (!entry.isSymLink())
            continue;
        if (entry.exists() && isInsideFolder(target, entry.canonicalFilePath()))
            followed.append(name);
        else if (replacedLinks)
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

// Whatever the project's own folders hold that this save does not write and
// no earlier one wrote (the user's notes, documents and pictures, a package's
// extra entries, the files of a block that could not be read) is carried into
// the staged folders, so that the swap drops only what the project wrote.
bool carryOverUnwritten(const QString &target, const QString &staging, const QStringList &names,
                        const QSet<QString> &ownFiles)
{
    const QDir root(target);
    for (const QString &name : names) {
        const QFileInfo top(target + QLatin1Char('/') + name);
        if (top.isSymLink() || !top.isDir())
            continue;
        QDirIterator it(top.filePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = root.relativeFilePath(path);
            const QString staged = staging + QLatin1Char('/') + relative;
            const QFileInfo info = it.fileInfo();
            const QFileInfo stagedInfo(staged);
            if (stagedInfo.exists() || stagedInfo.isSymLink())
                continue;
            if (info.isDir() && !info.isSymLink()) {
                if (!QDir().mkpath(staged))
                    return false;
                continue;
            }
            if (ownFiles.contains(relative))
                continue;
            if (!QDir().mkpath(QFileInfo(staged).absolutePath()) || !carryEntry(path, staged))
                return false;
        }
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

bool swapInStaged(const QString &target, const QString &staging, const QStringList &ownNames,
                  const QSet<QString> &ownFiles, QStringList *replacedLinks = nullptr)
{
    QStringList staged = QDir(staging).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QStringList linked = linksFollowed(target, staged, replacedLinks);
    for (const QString &name : linked) {
        const QFileInfo entry(target + QLatin1Char('/') + name);
        if (!writeThroughLink(staging + QLatin1Char('/') + name, entry.canonicalFilePath()))
            return false;
        QDir(staging + QLatin1Char('/') + name).removeRecursively();
        QFile::remove(staging + QLatin1Char('/') + name);
    }
    // A staged entry also replaces a folder left by a device the project no longer has.
    QStringList replaced = ownNames + staged;
    replaced.removeDuplicates();
    for (const QString &name : linked)
        replaced.removeAll(name);
    return carryOverUnwritten(target, staging, replaced, ownFiles) && syncStagedFolders(staging)
           && ProjectSaveSwap::swapIn(target, staging, replaced);
}

// A file of the copy whose bytes the project folder already holds is linked
// in: it is on the disk already, and a new file costs far more than a name.
bool stageFile(const QString &from, const QString &staged, const QString &previous)
{
    QByteArray bytes;
    if (!readFileBytes(from, bytes))
        return false;
    const QFileInfo old(previous);
    if (old.isFile() && !old.isSymLink() && old.size() == bytes.size()) {
        QByteArray oldBytes;
        if (readFileBytes(previous, oldBytes) && oldBytes == bytes
            && ::link(QFile::encodeName(previous).constData(), QFile::encodeName(staged).constData()) == 0)
            return true;
    }
    return writeFileBytes(staged, bytes);
}

bool stageCopy(const QString &copy, const QString &staging, const QString &target)
{
    const QDir root(copy);
    QDirIterator it(copy, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = root.relativeFilePath(path);
        if (info.isSymLink())
            return false;
        if (info.isDir()) {
            if (!QDir().mkpath(staging + QLatin1Char('/') + relative))
                return false;
        } else if (!QDir().mkpath(QFileInfo(staging + QLatin1Char('/') + relative).absolutePath())
                   || !stageFile(path, staging + QLatin1Char('/') + relative,
                                 // A file reached through a link is outside the project: never linked in.
                                 reachedThroughLink(target, relative) ? QString() : target + QLatin1Char('/') + relative)) {
            return false;
        }
    }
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

bool ProjectMag::swapInSavedProject(const QString &staging)
{
    return swapInStaged(withoutSlash(folder), staging, ownEntryNames(), m_ownFiles);
}

ProjectMag::FolderSave ProjectMag::folderSave() const
{
    return {folder, password, publishInfoJson(), ownEntryNames(), m_ownFiles};
}

bool ProjectMag::writeSavedCopy(const FolderSave &save, const QString &copyFolder, QStringList *replacedLinks)
{
    const QString target = withoutSlash(save.folder);
    if (!QDir().mkpath(target))
        return false;
    if (save.password.isEmpty() && folderHoldsCopy(withoutSlash(copyFolder), target, save.ownNames, save.ownFiles))
        return true;
    QTemporaryDir staging(target + QStringLiteral("/.qv-saving-XXXXXX"));
    if (!staging.isValid())
        return false;
    const bool staged = save.password.isEmpty()
                            ? stageCopy(withoutSlash(copyFolder), staging.path(), target)
                            : compressDirectory(copyFolder, staging.path() + QStringLiteral("/prj.data"), save.password,
                                                save.publishInfo);
    // A protected project's plain files go as well: what the copy holds is in its archive now.
    return staged
           && swapInStaged(target, staging.path(), save.ownNames, save.ownFiles + filesBelow(copyFolder, QString()),
                           replacedLinks);
}

void ProjectMag::noteOwnFiles(const QString &root, const QString &below)
{
    m_ownFiles.unite(filesBelow(root, below));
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
std::optional<ProjectMag::SavedCopy> ProjectMag::makeSavedCopy(bool holdFiles)
{
    const QString target = withoutSlash(folder);
    if (!QDir().mkpath(target)) {
        ModernMessageBox::warning(nullptr, tr("Save Project"), tr("Can't create the project folder: %1").arg(target));
        return std::nullopt;
    }
    SavedCopy copy{folderSave(), nullptr, std::make_shared<HeldScratchFiles>()};
    copy.folder =
        std::make_shared<QTemporaryDir>(ProjectSaveSwap::copyTemplate(savedCopyParent(copy.save), QStringLiteral("saving")));
    bool ok = copy.folder->isValid();
    if (ok) {
        const ScratchWriteScope scratch(copy.folder->path(), holdFiles ? copy.heldFiles.get() : nullptr);
        ok = saveProjectFile(copy.folder->path() + QLatin1Char('/'));
    }
    if (!ok) {
        warnSaveFailed();
        return std::nullopt;
    }
    return copy;
}

ProjectMag::SaveOutcome ProjectMag::writeCopyIntoFolder(const SavedCopy &copy)
{
    SaveOutcome outcome;
    outcome.written = copy.heldFiles->writeAll() && writeSavedCopy(copy.save, copy.folder->path(), &outcome.replacedLinks);
    if (outcome.written)
        outcome.files = filesBelow(copy.folder->path(), QString());
    return outcome;
}

bool ProjectMag::finishSave(const SaveOutcome &outcome)
{
    if (!outcome.written) {
        warnSaveFailed();
        return false;
    }
    m_ownFiles.unite(outcome.files);
    for (const QString &name : outcome.replacedLinks)
        ModernMessageBox::information(nullptr, tr("Save Project"),
                                      tr("\"%1\" of the project folder was a link that leads out of it; the project's "
                                         "own folder was written in its place.")
                                          .arg(name));
    return true;
}

bool ProjectMag::folderHoldsProject()
{
    waitForHeldSave();
    const std::optional<SavedCopy> copy = makeSavedCopy(false);
    return copy && copy->save.password.isEmpty()
           && folderHoldsCopy(copy->folder->path(), withoutSlash(folder), copy->save.ownNames, copy->save.ownFiles);
}

bool ProjectMag::saveProject()
{
    waitForHeldSave();
    const std::optional<SavedCopy> copy = makeSavedCopy(false);
    return copy && finishSave(writeCopyIntoFolder(*copy));
}

void ProjectMag::saveProjectInBackground()
{
    if (m_backgroundSave) {
        m_saveAgain = true;
        return;
    }
    // A turn's backup that still writes the folder goes first.
    waitForHeldSave();
    const std::optional<SavedCopy> copy = makeSavedCopy(true);
    if (!copy)
        return;
    if (!m_saveWatcher) {
        m_saveWatcher = new QFutureWatcher<SaveOutcome>(this);
        QObject::connect(m_saveWatcher, &QFutureWatcherBase::finished, this, [this] {
            m_backgroundSave = false;
            if (finishSave(m_saveWatcher->result()))
                emit StatusBarManager::instance()->statusBarMessageChanged(tr("The project was saved."), 5000);
            if (std::exchange(m_saveAgain, false))
                saveProjectInBackground();
        });
    }
    m_backgroundSave = true;
    const QFuture<SaveOutcome> written = QtConcurrent::run([copy = *copy] { return writeCopyIntoFolder(copy); });
    // The other saves, the restore and the end of the project wait for it.
    m_heldSave = written;
    m_saveWatcher->setFuture(written);
}

bool ProjectMag::backgroundSaveRunning() const
{
    return m_backgroundSave;
}

void ProjectMag::warnSaveFailed()
{
    ModernMessageBox::warning(nullptr, tr("Save Project"),
                              tr("The project could not be saved. The project folder keeps its previous content."));
}

bool ProjectMag::exportArchive(const QString &target)
{
    if (target.isEmpty())
        return false;
    waitForHeldSave();
    QTemporaryDir temporary;
    if (!temporary.isValid() || !saveProjectFile(temporary.path() + QLatin1Char('/')))
        return false;
    return compressDirectory(temporary.path(), target, password, publishInfoJson());
}
