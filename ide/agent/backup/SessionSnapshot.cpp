#include "SessionSnapshot.h"

#include "AiBackupSidecars.h"
#include <agent/backup/reads/BackupArchiveReads.h>
#include "TreePathMerge.h"

#include <app/FolderArchive.h>
#include <foundation/files/FileBytes.h>
#include <project/ProjectInventory.h>
#include <project/ProjectMag.h>
#include <project/ProjectSaveSwap.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>


namespace {

const QString treePathsSuffix = QStringLiteral(".tree_paths.json");

// A turn's files are the user's alone, as the chat beside them is.
bool writeJson(const QString &path, const QJsonObject &object, QJsonDocument::JsonFormat format)
{
    return !path.isEmpty() && writeOwnerOnlyFileBytes(path, QJsonDocument(object).toJson(format));
}

bool writeJsonInto(const QString &folder, const QString &entry, const QJsonObject &object,
                   QJsonDocument::JsonFormat format)
{
    const QString path = folder + QLatin1Char('/') + entry;
    return QDir().mkpath(QFileInfo(path).absolutePath()) && writeJson(path, object, format);
}

// The folder a save goes into holds the project the copy holds: its project file, or a protected project's
// archive (whose bytes no copy has before it is packed).
bool holdsProjectOfCopy(const ProjectMag::FolderSave &save, const QString &copy)
{
    const QString projectFile = QStringLiteral("/PRJ/Project.xml");
    if (!save.password.isEmpty())
        return QFileInfo::exists(save.folder + QStringLiteral("/prj.data"));
    QByteArray inFolder;
    QByteArray inCopy;
    return readFileBytes(save.folder + projectFile, inFolder) && readFileBytes(copy + projectFile, inCopy)
           && inFolder == inCopy;
}

} // namespace

QString normalizeProjectFolder(const QString &folder)
{
    QString path = folder.trimmed();
    if (path.isEmpty())
        return QString();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

QString treePathsFilePath(const QString &archivePath)
{
    return backupSideFilePath(archivePath, treePathsSuffix);
}

QJsonObject treePathsDocument(const QStringList &keys, const QJsonObject &plcIds, const QString &projectFolder)
{
    QJsonObject object{{QStringLiteral("version"), 2},
                       {QStringLiteral("paths"), QJsonArray::fromStringList(keys)},
                       {QStringLiteral("plc_ptrs"), plcIds}};
    const QString folder = normalizeProjectFolder(projectFolder);
    if (!folder.isEmpty())
        object.insert(QStringLiteral("project_fold"), folder);
    return object;
}

bool writeTreePathsFile(const QString &archivePath, const QStringList &keys, const QJsonObject &plcIds,
                        const QString &projectFolder)
{
    return writeJson(treePathsFilePath(archivePath), treePathsDocument(keys, plcIds, projectFolder),
                     QJsonDocument::Indented);
}

TreePathsRecord parseTreePathsDocument(const QByteArray &bytes)
{
    TreePathsRecord record;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return record;
    const QJsonObject object = document.object();
    for (const QJsonValue &value : object.value(QStringLiteral("paths")).toArray()) {
        const QString key = value.isString() ? value.toString().trimmed() : QString();
        if (!key.isEmpty())
            record.keys.append(key);
    }
    const QJsonValue ids = object.value(QStringLiteral("plc_ptrs"));
    record.hasPlcIds = ids.isObject();
    const QJsonObject idObject = ids.toObject();
    for (auto it = idObject.begin(); it != idObject.end(); ++it) {
        bool ok = false;
        const quint64 id = it.value().isString() ? it.value().toString().trimmed().toULongLong(&ok, 10) : 0;
        if (ok && !it.key().trimmed().isEmpty())
            record.plcIds.insert(it.key().trimmed(), id);
    }
    record.projectFolder = normalizeProjectFolder(object.value(QStringLiteral("project_fold")).toString());
    return record;
}

TreePathsRecord readTreePathsFile(const QString &archivePath, const QString &archivePassword)
{
    QByteArray bytes;
    if (!readBackupSideFile(archivePath, treePathsSuffix, archivePassword, &bytes))
        return TreePathsRecord();
    return parseTreePathsDocument(bytes);
}

bool writeTreePathsMergeFile(const QString &archivePath, const QJsonArray &operations)
{
    return writeJson(backupSideFilePath(archivePath, QStringLiteral(".tree_paths.merge.json")),
                     QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("merged"), operations}},
                     QJsonDocument::Indented);
}

struct SnapshotCopy::Parts
{
    QString archivePath;
    // The project's save, its copy, the editors' files written by write() and the folder's files as the copy
    // was taken.
    ProjectMag::SavedCopy saved;
    // The write of the folder that ran as the copy was taken: write() waits for it, then writes only into a
    // folder that holds the project the copy holds (a Save As that failed left none, or another's).
    QFuture<void> runningWrite;
    QSet<QString> savedFiles;   // what write() put into the project folder as the project's own
    QString failure;            // why write() did not save the folder or wrote no archive
    bool previousKept = true;   // the folder a failed save of write() left holds what it held
    QStringList linksLeftOut;   // what the archive left out
    QStringList notInArchive;   // the user's files the archive could not take, each with why
    QStringList savedNotices;   // what write()'s save of the folder has to tell
    QJsonObject treePaths;
    QJsonObject aiLd;
    QJsonObject aiJson;
};

SnapshotCopy::SnapshotCopy()
    : m(std::make_unique<Parts>())
{
}

SnapshotCopy::~SnapshotCopy() = default;

std::unique_ptr<SnapshotCopy> SnapshotCopy::take(ProjectMag *project, const QString &archivePath)
{
    if (!project || archivePath.trimmed().isEmpty())
        return nullptr;
    // Another project or disk at the path is not this project's to write over, as for every save.
    const QString lost = project->folderLostReason();
    if (!lost.isEmpty()) {
        ProjectMag::warnSaveFailed(lost);
        return nullptr;
    }
    std::unique_ptr<SnapshotCopy> snapshot(new SnapshotCopy);
    Parts &parts = *snapshot->m;
    parts.archivePath = archivePath;
    parts.runningWrite = project->heldSave();
    const ProjectMag::FolderSave save = project->folderSave();
    parts.saved = ProjectMag::SavedCopy{
        save,
        std::make_shared<ProjectSaveSwap::HeldTemporaryDir>(
            ProjectSaveSwap::copyTemplate(ProjectMag::savedCopyParent(save), QStringLiteral("snapshot")),
            ProjectSaveSwap::HeldFolder::Kind::Copy),
        std::make_shared<HeldScratchFiles>(), project->inventory()};
    parts.treePaths =
        treePathsDocument(collectProjectTreePathKeys(project), collectPlcObjectIds(project), project->folder);
    if (!static_cast<const ProjectSaveSwap::HeldTemporaryDir &>(*parts.saved.folder).held())
        return nullptr;
    bool saved = false;
    {
        // The copy is private until the worker reads it: its files need no move into place, and the
        // editors' files are written by the worker.
        const ScratchWriteScope scratch(parts.saved.folder->path(), parts.saved.heldFiles.get());
        saved = project->saveProjectFile(parts.saved.folder->path() + QLatin1Char('/'));
    }
    if (!saved) {
        ProjectMag::warnSaveFailed(project->saveProblems());
        return nullptr;
    }
    parts.aiLd = buildAiLdSidecar(project);
    parts.aiJson = buildAiJsonSidecar(project);
    return snapshot;
}

SnapshotCopy::Written SnapshotCopy::write()
{
    Parts &parts = *m;
    const QString &archive = parts.archivePath;
    const QString copy = parts.saved.folder->path();
    const ProjectMag::FolderSave &save = parts.saved.save;
    if (!parts.runningWrite.isFinished()) {
        parts.runningWrite.waitForFinished();
        // The copy's own files first: its project file is what the folder must hold.
        if (!parts.saved.heldFiles->writeAll(&parts.failure))
            return Written::FolderNotSaved;
        parts.saved.heldFiles = std::make_shared<HeldScratchFiles>();
        if (!holdsProjectOfCopy(save, copy)) {
            parts.failure = QCoreApplication::translate(
                "SnapshotCopy", "the project's folder was being written as the turn began, and %1 does not hold the "
                                "project now").arg(QDir::toNativeSeparators(save.folder));
            return Written::NotPacked;
        }
    }
    // The folder is saved by Ctrl+S's own writer: what the open could not read stays there as it lies, and a
    // protected project's archive takes every kept file, those only its old archive holds too.
    const ProjectMag::SaveOutcome outcome = ProjectMag::writeCopyIntoFolder(parts.saved);
    parts.savedNotices = outcome.written ? ProjectMag::swapNotices(outcome.notes) : QStringList();
    if (!outcome.written || !outcome.notes.notCarried.isEmpty()) {
        parts.failure = outcome.notes.failure;
        parts.previousKept = outcome.notes.previousKept;
        return Written::FolderNotSaved;
    }
    parts.savedFiles = outcome.files;
    if (!save.password.isEmpty()) {
        // A protected project: its plain files and its side files packed together with its password.
        const bool sides =
            writeJsonInto(copy, backupInnerSideEntry(treePathsSuffix), parts.treePaths, QJsonDocument::Indented)
            && writeJsonInto(copy, backupInnerSideEntry(QStringLiteral(".ai_ld.json")), parts.aiLd,
                             QJsonDocument::Compact)
            && writeJsonInto(copy, backupInnerSideEntry(QStringLiteral(".ai_json.json")), parts.aiJson,
                             QJsonDocument::Compact);
        return sides && compressDirectory(copy, archive, save.password, save.publishInfo, nullptr,
                                          &parts.linksLeftOut, FolderEntries::Kept, ArchiveReaders::OwnerOnly)
                   ? Written::Whole
                   : Written::NotPacked;
    }
    // The archive holds what the open could not read and the user's files as they lie in the folder.
    ProjectInventory::Carried packedAlso;
    parts.saved.inventory.carryInto(copy, &packedAlso);
    // An entry the project's own took the place of in the copy (a link of a device's folder the save replaced by
    // the real folder) is in the archive as the project's.
    for (const QString &left : qAsConst(packedAlso.notCarried)) {
        const QString path = QDir::fromNativeSeparators(left.left(left.lastIndexOf(QStringLiteral(" ("))));
        if (!QFileInfo::exists(copy + QLatin1Char('/') + path))
            parts.notInArchive.append(left);
    }
    for (const QString &name : ProjectMag::keptNamesNotText(parts.saved.inventory))
        parts.notInArchive.append(ProjectMag::tr("%1 (its name is no text of this system's encoding)").arg(name));
    // What the project is, never the backups and other files its folder keeps
    // beside it (they would be packed at every turn).
    const bool packed =
        compressDirectory(copy, archive, QString(), QString(), nullptr, &parts.linksLeftOut, FolderEntries::Kept,
                          ArchiveReaders::OwnerOnly);
    for (QString &link : parts.linksLeftOut)
        link = packedAlso.pathInFolder(link);
    // An archive that is not whole leaves nothing of it behind, its tree path file neither.
    if (!packed || !writeJson(treePathsFilePath(archive), parts.treePaths, QJsonDocument::Indented)) {
        QFile::remove(archive);
        QFile::remove(treePathsFilePath(archive));
        return Written::NotPacked;
    }
    // Best effort: a snapshot without its AI views still restores the project.
    writeJson(aiLdSidecarPath(archive), parts.aiLd, QJsonDocument::Compact);
    writeJson(aiJsonSidecarPath(archive), parts.aiJson, QJsonDocument::Compact);
    return Written::Whole;
}

QStringList SnapshotCopy::linksLeftOut() const
{
    return m->linksLeftOut;
}

QStringList SnapshotCopy::notInArchive() const
{
    return m->notInArchive;
}

QStringList SnapshotCopy::savedNotices() const
{
    return m->savedNotices;
}

QString SnapshotCopy::saveFailure() const
{
    return m->failure;
}

bool SnapshotCopy::folderKeptItsContent() const
{
    return m->previousKept;
}

void SnapshotCopy::noteSavedFiles(const QPointer<ProjectMag> &project) const
{
    if (!project || m->savedFiles.isEmpty())
        return;
    QMetaObject::invokeMethod(
        project.data(),
        [target = project, folder = m->saved.save.folder, files = m->savedFiles, packedWith = m->saved.save.password] {
            if (target && normalizeProjectFolder(target->folder) == normalizeProjectFolder(folder))
                target->noteSavedOnWorker(files, packedWith);
        },
        Qt::AutoConnection);
}

bool snapshotToArchive(ProjectMag *project, const QString &archivePath)
{
    if (!project)
        return false;
    // An earlier turn's worker may still be writing the folder the copy is taken from.
    project->waitForHeldSave();
    std::unique_ptr<SnapshotCopy> snapshot = SnapshotCopy::take(project, archivePath);
    if (!snapshot)
        return false;
    const SnapshotCopy::Written written = snapshot->write();
    snapshot->noteSavedFiles(QPointer<ProjectMag>(project));
    if (written == SnapshotCopy::Written::FolderNotSaved)
        ProjectMag::warnSaveFailed(snapshot->saveFailure(), snapshot->folderKeptItsContent());
    return written == SnapshotCopy::Written::Whole;
}
