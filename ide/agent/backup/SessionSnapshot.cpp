#include "SessionSnapshot.h"

#include "AiBackupSidecars.h"
#include "BackupArchiveReads.h"
#include "TreePathMerge.h"

#include <app/FolderArchive.h>
#include <project/ProjectMag.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>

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

// A protected project: its plain files and its side files packed together with its password.
bool packProtectedSnapshot(ProjectMag *project, const QString &archivePath, const QJsonObject &treePaths)
{
    QTemporaryDir plain;
    if (!plain.isValid() || !project->saveProjectFile(plain.path() + QLatin1Char('/')))
        return false;
    const bool sides =
        writeJsonInto(plain.path(), backupInnerSideEntry(treePathsSuffix), treePaths, QJsonDocument::Indented)
        && writeJsonInto(plain.path(), backupInnerSideEntry(QStringLiteral(".ai_ld.json")),
                         buildAiLdSidecar(project), QJsonDocument::Compact)
        && writeJsonInto(plain.path(), backupInnerSideEntry(QStringLiteral(".ai_json.json")),
                         buildAiJsonSidecar(project), QJsonDocument::Compact);
    return sides && compressDirectory(plain.path(), archivePath, project->password, project->publishInfoJson());
}

// A plain project: what the project is, written afresh, never the backups and
// other files its folder keeps beside it (they would be packed at every turn).
bool packPlainSnapshot(ProjectMag *project, const QString &archivePath)
{
    QTemporaryDir plain;
    return plain.isValid() && project->saveProjectFile(plain.path() + QLatin1Char('/'))
           && compressDirectory(plain.path(), archivePath, QString(), QString());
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

bool snapshotToArchive(ProjectMag *project, const QString &archivePath)
{
    if (!project || archivePath.trimmed().isEmpty())
        return false;
    const QJsonObject treePaths =
        treePathsDocument(collectProjectTreePathKeys(project), collectPlcObjectIds(project), project->folder);
    if (!project->password.isEmpty())
        return project->saveProject() && packProtectedSnapshot(project, archivePath, treePaths);
    if (!writeJson(treePathsFilePath(archivePath), treePaths, QJsonDocument::Indented))
        return false;
    if (!project->saveProject() || !packPlainSnapshot(project, archivePath))
        return false;
    // Best effort: a snapshot without its AI views still restores the project.
    writeJson(aiLdSidecarPath(archivePath), buildAiLdSidecar(project), QJsonDocument::Compact);
    writeJson(aiJsonSidecarPath(archivePath), buildAiJsonSidecar(project), QJsonDocument::Compact);
    return true;
}
