#include "SessionSnapshot.h"

#include "AiBackupSidecars.h"
#include "BackupArchiveReads.h"
#include "TreePathMerge.h"

#include <app/FolderArchive.h>
#include <app/FolderOps.h>
#include <foundation/files/ConfinedPath.h>
#include <foundation/files/FileBytes.h>
#include <foundation/xml/DomReader.h>
#include <project/ProjectMag.h>
#include <project/ProjectSaveSwap.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>

#include <future>

namespace {

const QString treePathsSuffix = QStringLiteral(".tree_paths.json");

bool writeJson(const QString &path, const QJsonObject &object, QJsonDocument::JsonFormat format)
{
    QSaveFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QJsonDocument(object).toJson(format));
    return file.commit();
}

bool writeJsonInto(const QString &folder, const QString &entry, const QJsonObject &object,
                   QJsonDocument::JsonFormat format)
{
    const QString path = folder + QLatin1Char('/') + entry;
    return QDir().mkpath(QFileInfo(path).absolutePath()) && writeJson(path, object, format);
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
    ProjectMag::FolderSave save;
    std::unique_ptr<QTemporaryDir> copy;
    HeldScratchFiles heldFiles; // the editors' files of the copy, written by write()
    QJsonObject treePaths;
    QJsonObject aiLd;
    QJsonObject aiJson;
};

SnapshotCopy::SnapshotCopy()
    : m(std::make_unique<Parts>())
{
}

SnapshotCopy::~SnapshotCopy() = default;

bool readFolderProjectXml(const QString &folder, QDomDocument *document)
{
    QFile file(folder + QStringLiteral("/PRJ/Project.xml"));
    return file.open(QIODevice::ReadOnly) && setBoundedDomContent(*document, file.readAll());
}

bool carryNamedFoldersInto(const QString &copy, const QDomDocument &projectFile, const QString &projectFolder)
{
    QStringList named;
    const QDomNodeList devices = projectFile.elementsByTagName(QStringLiteral("device"));
    for (int i = 0; i < devices.count(); ++i)
        named.append(devices.item(i).toElement().attribute(QStringLiteral("name")).trimmed());
    const QDomNodeList hmis = projectFile.elementsByTagName(QStringLiteral("HMI"));
    for (int i = 0; i < hmis.count(); ++i)
        named.append(hmis.item(i).toElement().attribute(QStringLiteral("path")).trimmed());
    for (const QString &path : qAsConst(named)) {
        // The names come from a file: one that leaves either folder names nothing.
        const QString from = path.isEmpty() ? QString() : confinedFilePath(projectFolder, path);
        const QString to = path.isEmpty() ? QString() : confinedFilePath(copy, path);
        const QFileInfo source(from);
        if (from.isEmpty() || to.isEmpty() || QFileInfo::exists(to) || !source.isDir() || source.isSymLink())
            continue;
        if (!QDir().mkpath(to) || !copyFolderFiles(from, to))
            return false;
    }
    return true;
}

std::unique_ptr<SnapshotCopy> SnapshotCopy::take(ProjectMag *project, const QString &archivePath)
{
    if (!project || archivePath.trimmed().isEmpty())
        return nullptr;
    std::unique_ptr<SnapshotCopy> snapshot(new SnapshotCopy);
    Parts &parts = *snapshot->m;
    parts.archivePath = archivePath;
    parts.save = project->folderSave();
    parts.treePaths =
        treePathsDocument(collectProjectTreePathKeys(project), collectPlcObjectIds(project), project->folder);
    parts.copy = std::make_unique<QTemporaryDir>(
        ProjectSaveSwap::copyTemplate(ProjectMag::savedCopyParent(parts.save), QStringLiteral("snapshot")));
    if (!parts.copy->isValid())
        return nullptr;
    bool saved = false;
    {
        // The copy is private until the worker reads it: its files need no move into place, and the
        // editors' files are written by the worker.
        const ScratchWriteScope scratch(parts.copy->path(), &parts.heldFiles);
        saved = project->saveProjectFile(parts.copy->path() + QLatin1Char('/'));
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
    if (!parts.heldFiles.writeAll())
        return Written::FolderNotSaved;
    // What the project could not read wrote nothing into the copy: the backup holds it as it lies.
    QDomDocument projectFile;
    if (!readFolderProjectXml(parts.copy->path(), &projectFile)
        || !carryNamedFoldersInto(parts.copy->path(), projectFile, parts.save.folder))
        return Written::FolderNotSaved;
    if (!parts.save.password.isEmpty()) {
        // A protected project: its plain files and its side files packed together with its password.
        if (!ProjectMag::writeSavedCopy(parts.save, parts.copy->path()))
            return Written::FolderNotSaved;
        const QString plain = parts.copy->path();
        const bool sides =
            writeJsonInto(plain, backupInnerSideEntry(treePathsSuffix), parts.treePaths, QJsonDocument::Indented)
            && writeJsonInto(plain, backupInnerSideEntry(QStringLiteral(".ai_ld.json")), parts.aiLd,
                             QJsonDocument::Compact)
            && writeJsonInto(plain, backupInnerSideEntry(QStringLiteral(".ai_json.json")), parts.aiJson,
                             QJsonDocument::Compact);
        return sides && compressDirectory(plain, archive, parts.save.password, parts.save.publishInfo)
                   ? Written::Whole
                   : Written::NotPacked;
    }
    // The folder is saved and the archive packed side by side: both only read the copy.
    std::future<bool> folderSaved =
        std::async(std::launch::async, [&parts] { return ProjectMag::writeSavedCopy(parts.save, parts.copy->path()); });
    // What the project is, never the backups and other files its folder keeps
    // beside it (they would be packed at every turn).
    const bool packed = compressDirectory(parts.copy->path(), archive, QString(), QString());
    const bool saved = folderSaved.get();
    // An archive that is not whole leaves nothing of it behind, its tree path file neither.
    if (!saved || !packed || !writeJson(treePathsFilePath(archive), parts.treePaths, QJsonDocument::Indented)) {
        QFile::remove(archive);
        QFile::remove(treePathsFilePath(archive));
        return saved ? Written::NotPacked : Written::FolderNotSaved;
    }
    // Best effort: a snapshot without its AI views still restores the project.
    writeJson(aiLdSidecarPath(archive), parts.aiLd, QJsonDocument::Compact);
    writeJson(aiJsonSidecarPath(archive), parts.aiJson, QJsonDocument::Compact);
    return Written::Whole;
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
    if (written == SnapshotCopy::Written::FolderNotSaved)
        ProjectMag::warnSaveFailed();
    return written == SnapshotCopy::Written::Whole;
}
