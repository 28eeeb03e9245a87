#include "ProjectArchiveRestore.h"

#include <agent/backup/reads/BackupArchiveReads.h>
#include "ProjectXmlReloads.h"
#include "SessionSnapshot.h"
#include "TreeMergePasses.h"
#include "TreePathMerge.h"

#include <agent/session/ProjectChatIdentity.h>
#include <app/DigestHelpers.h>
#include <app/FolderArchive.h>
#include <app/FolderOps.h>
#include <app/Global.h>
#include <foundation/files/ConfinedPath.h>
#include <foundation/widgets/WorkerWait.h>
#include <foundation/xml/DomReader.h>
#include <frames/ProgramEditorFrame.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectSaveSwap.h>
#include <project/ProjectTree.h>
#include <project/SubsManager.h>

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <optional>
#include <utility>
#include <vector>

namespace {

bool fail(QString *text, QString *code, const QString &codeValue, const QString &textValue)
{
    if (code)
        *code = codeValue;
    if (text)
        *text = textValue;
    return false;
}

struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString withoutSlash(QString folder)
{
    while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    return folder;
}

// The entries of the extracted backup that are project data: the project
// file's folders, "prj.data" and a folder per device of the restored file.
// Anything else the archive carried (its side files) stays out of the project.
void keepOnlyDataEntries(const QString &staging, const QDomDocument &document)
{
    QStringList data = ProjectInventory::projectEntryNames();
    const QDomNodeList devices = document.elementsByTagName(QStringLiteral("device"));
    for (int i = 0; i < devices.count(); ++i)
        data.append(devices.item(i).toElement().attribute(QStringLiteral("name")));
    QDir folder(staging);
    for (const QFileInfo &entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (data.contains(entry.fileName()))
            continue;
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

bool loadStagedProjectXml(const QString &folder, QDomDocument *document)
{
    QFile file(folder + QStringLiteral("/PRJ/Project.xml"));
    return file.open(QIODevice::ReadOnly) && setBoundedDomContent(*document, file.readAll());
}

// The folders the project's HMIs are read from, by owner: a PLC's embedded HMI in "<PLC>/HMI", an HMI device's
// in the folder of its name. As the open project has them, whatever its file's "path" attributes say.
QHash<QString, QString> openHmiFolders(const ProjectMag *project)
{
    QHash<QString, QString> folders;
    for (const PLC_Project *plc : project->plcs)
        if (plc->hmiFrame())
            folders.insert(plc->name, plc->name + QStringLiteral("/HMI"));
    for (const QString &name : project->hmiDeviceNames())
        folders.insert(name, name);
    return folders;
}

bool holdsAFile(const QString &folder)
{
    return QFileInfo(folder).isDir() && !collectFolderFiles(folder).isEmpty();
}

enum class Carry { Done, Refused, NotCopied };

// The folders of the restored project that its archive does not hold, copied into the staging folder from the
// project folder as they lie: a backup taken while an HMI could not be read (by an earlier version) holds none of
// its files, and the restore must not drop them. Carried are the folder of each device the restored file names,
// each of its HMIs' "path" and the folder the open project reads the HMI of each owner the restored file keeps
// from. The names come from a file: one that would lead out of the project folder refuses the restore
// (refused names it); a folder of the project behind a link is not carried.
Carry carryNamedFoldersInto(const QString &staging, const QDomDocument &projectFile, const QString &projectFolder,
                            const QHash<QString, QString> &hmiFolders, QString *refused)
{
    QStringList named;
    const QDomNodeList devices = projectFile.elementsByTagName(QStringLiteral("device"));
    for (int i = 0; i < devices.count(); ++i) {
        const QDomElement device = devices.item(i).toElement();
        const QString name = device.attribute(QStringLiteral("name")).trimmed();
        named.append(name);
        const QDomElement hmi = device.firstChildElement(QStringLiteral("HMI"));
        if (!hmi.isNull() || device.attribute(QStringLiteral("kind")).trimmed() == QLatin1String("hmi"))
            named.append(hmiFolders.value(name));
    }
    const QDomNodeList hmis = projectFile.elementsByTagName(QStringLiteral("HMI"));
    for (int i = 0; i < hmis.count(); ++i)
        named.append(hmis.item(i).toElement().attribute(QStringLiteral("path")).trimmed());
    named.removeAll(QString());
    named.removeDuplicates();
    for (const QString &path : qAsConst(named)) {
        if (confinedFilePath(staging, path).isEmpty()) {
            *refused = path;
            return Carry::Refused;
        }
    }
    for (const QString &path : qAsConst(named)) {
        const QString from = confinedFilePath(projectFolder, path);
        const QString to = confinedFilePath(staging, path);
        const QFileInfo source(from);
        if (from.isEmpty() || holdsAFile(to) || !source.isDir() || source.isSymLink())
            continue;
        if (!QDir().mkpath(to) || !copyFolderFiles(from, to))
            return Carry::NotCopied;
    }
    return Carry::Done;
}

// What a save of each block writes now, by the files a read of it looks at.
using BlocksAsSaved = std::vector<std::pair<const ProgramEditorFrame *, QMap<QString, QByteArray>>>;

BlocksAsSaved blocksAsSaved(const ProjectMag *project)
{
    BlocksAsSaved blocks;
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return blocks;
    for (SubsManager *manager : ProjectTree::allBlockManagers(project)) {
        for (ProgramEditorFrame *block : manager->blockList()) {
            if (std::optional<QMap<QString, QByteArray>> files = block->filesAsSaved(scratch.path()))
                blocks.emplace_back(block, std::move(*files));
        }
    }
    return blocks;
}

std::function<void(const QString &)> &workerHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// What the worker of a restore made of the archive. failure: why the project is unchanged, empty when the
// staging folder holds the backup and, for a plain project, took the place of the project's data folders.
struct StagedRestore
{
    QString failure;
    QDomDocument document;
    QStringList notWhole;
    ProjectMag::SaveNotes notes;
    QSet<QString> restored;
    // The blocks the restored files leave as a save of them writes now (only compared, never followed here).
    QSet<const ProgramEditorFrame *> unchangedBlocks;
};

// On any thread: the archive extracted into staging and checked, what it lacks carried from the project
// folder, and with swap (a plain project) the staging swapped into the folder. The project's own values are
// taken on the GUI thread before.
StagedRestore stageRestore(const QString &archive, const QString &password, const QString &staging,
                           const QString &projectFolder, const QHash<QString, QString> &hmiFolders,
                           const std::optional<ProjectMag::FolderSave> &swap, const BlocksAsSaved &blocks,
                           const std::function<void(const QString &)> &hook)
{
    StagedRestore out;
    QString refusal;
    const int checked = checkProjectPackage(archive, password, nullptr, staging, ExtractionProgress(), &refusal,
                                            &out.notWhole);
    // An entry refused for its name or kind is told as such: the archive was read, its password is right.
    if (checked == 6) {
        out.failure = ProjectArchiveRestore::tr("The backup archive was refused: %1; the project is unchanged.").arg(refusal);
        return out;
    }
    if (checked == 1 || checked == 2 || checked == 3 || checked == 7) {
        out.failure = ProjectArchiveRestore::tr("The backup archive could not be extracted (it is damaged or was "
                                                "written with another password); the project is unchanged.");
        return out;
    }
    if (!loadStagedProjectXml(staging, &out.document)) {
        out.failure = ProjectArchiveRestore::tr("The backup holds no readable project file; the project is unchanged.");
        return out;
    }
    keepOnlyDataEntries(staging, out.document);
    QString refused;
    switch (carryNamedFoldersInto(staging, out.document, projectFolder, hmiFolders, &refused)) {
    case Carry::Done:
        break;
    case Carry::Refused:
        out.failure = ProjectArchiveRestore::tr("The backup's project file names the folder \"%1\", which leads out "
                                                "of the project folder; the project is unchanged.")
                          .arg(refused);
        return out;
    case Carry::NotCopied:
        out.failure = ProjectArchiveRestore::tr("A folder of the project that the backup does not hold could not be "
                                                "kept; the project is unchanged.");
        return out;
    }
    if (hook)
        hook(staging);
    if (swap && !ProjectMag::swapInRestored(*swap, staging, &out.notes, &out.restored)) {
        out.failure = out.notes.failure.isEmpty()
                          ? ProjectArchiveRestore::tr("The backup could not take the place of the project's files; "
                                                      "the project is unchanged.")
                          : ProjectArchiveRestore::tr("The backup could not take the place of the project's files; "
                                                      "the project is unchanged.\n%1")
                                .arg(out.notes.failure);
        return out;
    }
    // Where the model reads the restored files from.
    const QString readFrom = swap ? projectFolder : staging;
    for (const auto &[block, files] : blocks) {
        if (ProgramEditorFrame::folderHoldsFiles(readFrom, files))
            out.unchangedBlocks.insert(block);
    }
    return out;
}

// Every PLC of the file rebuilt (no identity matches), the others removed.
QJsonArray wholeResyncOperations(const ProjectMag *project, const QDomDocument &document)
{
    QStringList inFile;
    const QDomNodeList devices = document.elementsByTagName(QStringLiteral("device"));
    for (int i = 0; i < devices.count(); ++i) {
        const QDomElement device = devices.item(i).toElement();
        if (device.attribute(QStringLiteral("kind")).simplified().compare(QLatin1String("hmi"), Qt::CaseInsensitive) != 0)
            inFile.append(device.attribute(QStringLiteral("name")).trimmed());
    }
    const QStringList inMemory = currentPlcNames(project);
    QJsonArray operations;
    auto add = [&operations](const QString &name, const char *change) {
        operations.append(QJsonObject{{QStringLiteral("entry"), QStringLiteral("plc|path:") + name},
                                      {QStringLiteral("change"), QLatin1String(change)}});
    };
    for (const QString &name : inMemory)
        add(name, inFile.contains(name, Qt::CaseInsensitive) ? "update" : "delete");
    for (const QString &name : inFile)
        if (!name.isEmpty() && !inMemory.contains(name, Qt::CaseInsensitive))
            add(name, "new");
    return operations;
}

} // namespace

bool ProjectArchiveRestore::restoreWholeProjectFromArchiveFile(const QString &archivePath, QString *text,
                                                               QString *code, bool skipFolderCheck,
                                                               const QString &recordedMd5)
{
    if (text)
        text->clear();
    if (code)
        code->clear();
    m_told.clear();
    if (!m_project || archivePath.trimmed().isEmpty())
        return fail(text, code, QStringLiteral("restore_failed"), tr("Project or backup path is missing."));
    const QString archive = archivePath.trimmed();
    if (!QFileInfo(archive).isFile())
        return fail(text, code, QStringLiteral("backup_not_found"), tr("Backup archive was not found."));
    if (!recordedMd5.trimmed().isEmpty() && fileMd5Hex(archive).compare(recordedMd5.trimmed(), Qt::CaseInsensitive) != 0)
        return fail(text, code, QStringLiteral("backup_changed"),
                    tr("The backup archive is not the one this chat wrote (its MD5 differs from the one recorded "
                       "when it was written); the project is unchanged."));

    const QString password = m_project->password;
    const TreePathsRecord record = readTreePathsFile(archive, password);
    if (!skipFolderCheck && !record.projectFolder.isEmpty()) {
        // Folders that differ only in letter case are different projects here; the folder the project was moved
        // from is its own.
        const QString current = normalizeProjectFolder(m_project->folder);
        if (current != record.projectFolder && !ProjectChatIdentity::resolve(current).hasBeenAt(record.projectFolder)) {
            qWarning().noquote() << "restoreWholeProjectFromArchiveFile: project_fold mismatch backup="
                                 << record.projectFolder << "current=" << current;
            return fail(text, code, QStringLiteral("project_mismatch"),
                        tr("Backup: %1\nCurrent: %2").arg(record.projectFolder, current.isEmpty() ? tr("(none)") : current));
        }
    }

    WaitCursor wait;
    ProjectTree *tree = projectTreeOf(m_project);
    QJsonArray operations;
    if (!record.keys.isEmpty()) {
        QStringList current = collectProjectTreePathKeys(m_project);
        QStringList backup = record.keys;
        const QStringList names = currentPlcNames(m_project);
        for (QString &key : current)
            key = canonicalizeTreePathKey(key, names);
        for (QString &key : backup)
            key = canonicalizeTreePathKey(key, names);
        operations = computeMergedTreeOperations(current, backup);
        // The trace names blocks: a protected project keeps it out of the clear.
        if (password.isEmpty())
            writeTreePathsMergeFile(archive, operations);
    }

    // Extracted and checked beside the project before anything of it changes.
    const QString target = withoutSlash(m_project->folder);
    // Marked and held as a save's once it holds what the restore swaps in.
    QTemporaryDir staging(ProjectSaveSwap::stagingTemplate(target, ProjectSaveSwap::Staging::Restore));
    if (!staging.isValid())
        return fail(text, code, QStringLiteral("restore_failed"),
                    tr("No folder for the restore could be made beside the project; the project is unchanged."));
    // The files on a worker, the window answering: the project's saves wait for it.
    m_project->waitForHeldSave();
    std::optional<ProjectMag::FolderSave> swap;
    if (password.isEmpty())
        swap = m_project->restoreSave();
    WorkerWait writing(tr("Restore Project"), tr("Restoring the project from its backup…"));
    const QFuture<StagedRestore> staged =
        QtConcurrent::run([archive, password, folder = staging.path(), target, hmis = openHmiFolders(m_project), swap,
                           blocks = blocksAsSaved(m_project), hook = workerHook()] {
            return stageRestore(archive, password, folder, target, hmis, swap, blocks, hook);
        });
    m_project->holdSavesUntil(staged);
    const StagedRestore unpacked = writing.result(staged);
    if (!unpacked.failure.isEmpty())
        return fail(text, code, QStringLiteral("restore_failed"), unpacked.failure);
    const QDomDocument &document = unpacked.document;
    const QStringList &notWhole = unpacked.notWhole;
    const QString savedFolder = m_project->folder;
    if (password.isEmpty()) {
        m_project->noteRestoreSwapped(unpacked.restored);
        m_told = ProjectMag::swapNotices(unpacked.notes);
    } else {
        // A protected project keeps only its encrypted archive in its folder: the
        // model reads the plain files from the private folder and is saved again.
        m_project->folder = staging.path() + QLatin1Char('/');
    }

    QStringList failures;
    m_project->reloadUserTypes();
    TreeMergePasses passes(m_project, document);
    passes.setUnchangedBlocks(unpacked.unchangedBlocks);
    if (record.keys.isEmpty()) {
        // Without the backup's keys every PLC is read again from the file.
        passes.applyPlcOperations(wholeResyncOperations(m_project, document), {}, true);
    } else {
        const QSet<QString> added = passes.applyPlcOperations(operations, record.plcIds, record.hasPlcIds);
        if (!added.isEmpty())
            operations = dropEntriesUnderPlcs(operations, added);
        passes.applyFolderOperations(operations);
        passes.applyHardwareSubmoduleOperations(operations);
        passes.applyModbusFrameOperations(operations);
        passes.applyShadowOperations(operations);
        passes.applyProgramEditorFrameOperations(operations);
    }
    failures += passes.failures();
    // After the PLC pass: the data sharing stations are those of the PLCs the project has now.
    ProjectXmlReloads::reloadProjectInfoAndPeerExchange(m_project, document);
    const QSet<QString> readWhole = passes.readWholePlcs();
    failures += ProjectXmlReloads::refreshPluginFrames(m_project, document, readWhole);
    ProjectXmlReloads::reloadMainPrograms(m_project);
    emit Global::instance()->sigBroadcastMsg(BroadcastVariablesChanged, QVariant());
    ProjectXmlReloads::reloadWorkspaceFrames(m_project, document, readWhole);
    failures += ProjectXmlReloads::restoreHmi(m_project, document, readWhole);
    emit Global::instance()->sigBroadcastMsg(BroadcastUserTypesChanged, QVariant());
    m_project->refreshShadows();

    if (!password.isEmpty()) {
        m_project->folder = savedFolder;
        if (!m_project->saveProject())
            failures.append(tr("the restored project could not be saved to its folder"));
        // The HMI was read from the private copy, which goes with this call; the
        // save above copied its fonts from there while it still existed.
        ProjectXmlReloads::hmiFolderMoved(m_project);
    }
    // After the folder is the project's own again: the tree's root names it.
    if (tree)
        tree->rebuild();
    if (!notWhole.isEmpty())
        m_told.append(notWholeNotice(notWhole));
    if (!failures.isEmpty())
        return fail(text, code, QStringLiteral("restore_partial"),
                    tr("The backup's files were restored, but these parts of the open project could not be read "
                       "again:\n%1")
                        .arg(failures.join(QLatin1Char('\n'))));
    return true;
}

void ProjectArchiveRestore::setWorkerHook(std::function<void(const QString &)> hook)
{
    workerHook() = std::move(hook);
}
