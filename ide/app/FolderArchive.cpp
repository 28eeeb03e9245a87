#include "FolderArchive.h"

#include "ArchiveContainer.h"
#include "FolderOps.h"
#include "SharedPatterns.h"

#include <foundation/files/FileBytes.h>
#include <foundation/xml/DomReader.h>
#include <foundation/zip/ZipHelper.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kStaleUnzipFile = QStringLiteral("/.det_unzip_tmp.zip");

// What a project of the suite holds, with room to spare; the default ratio
// bound applies as well.
ZipHelper::Limits projectArchiveLimits()
{
    ZipHelper::Limits limits;
    limits.maxEntryBytes = 64ll * 1024 * 1024;
    limits.maxTotalBytes = 256ll * 1024 * 1024;
    return limits;
}

// A container is read whole into memory: one larger than a whole project can
// be packed into (its entries stored, their headers and the container's own)
// is refused by its size before any of it is read.
bool containerFitsAProject(const QString &archivePath, QString *error = nullptr)
{
    const qint64 bound = projectArchiveLimits().maxTotalBytes + (qint64(16) << 20);
    const qint64 size = QFileInfo(archivePath).size();
    if (size <= bound)
        return true;
    if (error)
        *error = QStringLiteral("the file holds %1 MiB, more than a project's %2 MiB").arg(size >> 20).arg(bound >> 20);
    return false;
}

// The zip bytes of a container, decrypted when a password is given.
bool readContainerZip(const QString &archivePath, const QString &password, QByteArray &zipBytes,
                      QString *metadata = nullptr)
{
    QByteArray bytes;
    if (!containerFitsAProject(archivePath) || !readFileBytes(archivePath, bytes) || !bytes.startsWith(archiveMagic))
        return false;
    ArchiveContainerParts parts = parseArchiveContainer(bytes);
    if (metadata)
        *metadata = QString::fromUtf8(parts.metadata);
    if (password.isEmpty()) {
        zipBytes = parts.payload;
        return true;
    }
    bool ok = false;
    zipBytes = decryptArchivePayload(parts.payload, password, &ok);
    return ok;
}

bool isInside(const QString &path, const QString &root)
{
    return QDir::cleanPath(path).startsWith(root + QLatin1Char('/'));
}

// The deepest existing folder on the way to path (path itself included) must
// resolve inside root, so that no link already in the target carries a file
// or folder elsewhere.
bool resolvesInside(const QString &path, const QString &canonicalRoot)
{
    QFileInfo probe(path);
    while (!probe.exists() && !probe.isSymLink())
        probe = QFileInfo(probe.absolutePath());
    const QString resolved = probe.canonicalFilePath();
    return resolved == canonicalRoot || resolved.startsWith(canonicalRoot + QLatin1Char('/'));
}

struct ArchiveEntry
{
    int index;
    QString name;
    bool folder;
};

// Makes each folder once: the many entries of a deep tree ask for the same folders again and again.
class FolderMaker
{
public:
    bool make(const QString &folder)
    {
        if (m_made.contains(folder))
            return true;
        if (!QDir().mkpath(folder))
            return false;
        m_made.insert(folder);
        return true;
    }

private:
    QSet<QString> m_made;
};

// Whether a folder of the target can hold what is placed there: none yet or a real folder, resolving inside
// the target. Each folder is judged once, not once for every entry in it.
class PlaceableFolders
{
public:
    explicit PlaceableFolders(const QString &root) : m_root(root) {}
    bool holds(const QString &folder)
    {
        const auto known = m_judged.constFind(folder);
        if (known != m_judged.constEnd())
            return *known;
        const QFileInfo info(folder);
        const bool placeable = (!info.exists() || info.isDir()) && resolvesInside(folder, m_root);
        m_judged.insert(folder, placeable);
        return placeable;
    }

private:
    QString m_root;
    QHash<QString, bool> m_judged;
};

// The mode and owner the archive keeps of an entry given to its unpacked file: the mode but its set-ID bits
// (an archive from outside must not make a program that runs as its owner), the owner, when asked for, where
// this account may give it (root may). Empty when all of it was given, else what was not.
QString giveRecord(const QString &file, const ZipHelper::EntryRecord &record, bool giveOwners)
{
    const QByteArray name = QFile::encodeName(file);
    QStringList missed;
    if (giveOwners && record.owner && record.group) {
        struct stat status {};
        // An owner this account may not give (it is not root: a project received from another account) leaves
        // the file this account's, as a package's import does, with no word; only a failure beside that is told.
        if (::lstat(name.constData(), &status) == 0 && (status.st_uid != *record.owner || status.st_gid != *record.group)
            && ::lchown(name.constData(), *record.owner, *record.group) != 0 && errno != EPERM)
            missed.append(QCoreApplication::translate("FolderArchive", "it is this account's, not owned by %1:%2 as it was")
                              .arg(*record.owner)
                              .arg(*record.group));
    }
    // After the owner: a change of owner takes the set-ID bits away.
    if (record.mode) {
        const mode_t mode = mode_t(*record.mode) & ~mode_t(S_ISUID | S_ISGID);
        if (::chmod(name.constData(), mode) != 0)
            missed.append(QCoreApplication::translate("FolderArchive", "its mode %1 could not be given")
                              .arg(mode, 4, 8, QLatin1Char('0')));
        else if (mode != *record.mode)
            missed.append(QCoreApplication::translate("FolderArchive", "its set-ID bits are not given back"));
    }
    return missed.join(QStringLiteral("; "));
}

// Writes the chosen entries under the target folder, all or nothing, each with the mode and owner the archive
// keeps of it (notWhole names those that could not have them); cancelled tells whether the progress stopped it.
bool extractEntries(ZipHelper &zip, const QList<int> &indices, const QString &targetFolder, const QString &password,
                    QString &error, const ExtractionProgress &progress = ExtractionProgress(),
                    bool *cancelled = nullptr, QStringList *notWhole = nullptr, bool giveOwners = true)
{
    const QString root = QFileInfo(targetFolder).canonicalFilePath();
    if (root.isEmpty()) {
        error = QStringLiteral("target folder missing");
        return false;
    }
    QList<ArchiveEntry> entries;
    // Names equal once cleaned ("PLC_0/Main.st" and "./PLC_0/Main.st") would place one file twice: refused before
    // anything is written.
    QSet<QString> files;
    for (int index : indices) {
        const QString name = zip.safeEntryName(index);
        const bool folder = zip.isDirectory(index);
        // A folder entry naming the target itself adds nothing.
        if (folder && name == QLatin1String("."))
            continue;
        if (name.isEmpty() || name == QLatin1String(".")) {
            error = QStringLiteral("refused entry \"%1\"").arg(zip.entryName(index));
            return false;
        }
        if (!folder && files.contains(name)) {
            error = QStringLiteral("two entries name the file %1").arg(name);
            return false;
        }
        if (!folder)
            files.insert(name);
        entries.append({index, name, folder});
    }
    ExtractionStep step;
    step.entries = entries.size();
    for (const ArchiveEntry &entry : qAsConst(entries))
        step.bytes += entry.folder ? 0 : qMax<qint64>(0, zip.entrySize(entry.index));
    const auto goOn = [&progress, &step, cancelled] {
        const bool going = !progress || progress(step);
        if (!going && cancelled)
            *cancelled = true;
        return going;
    };

    // Staged inside the target so that moving into place is a rename on one
    // file system; the hidden name keeps it out of every folder listing.
    QTemporaryDir staging(root + QLatin1String("/.qv_extract_XXXXXX"));
    if (!staging.isValid()) {
        error = staging.errorString();
        return false;
    }
    const QString stageRoot = QFileInfo(staging.path()).canonicalFilePath();
    {
        // Nobody reads the staged copy before it is whole: its files are written in place, not each synced.
        const ScratchWriteScope scratch(stageRoot);
        FolderMaker stagedFolders;
        for (const ArchiveEntry &entry : qAsConst(entries)) {
            const QString staged = stageRoot + QLatin1Char('/') + entry.name;
            if (!isInside(staged, stageRoot)) {
                error = QStringLiteral("refused entry \"%1\"").arg(entry.name);
                return false;
            }
            if (entry.folder) {
                if (!stagedFolders.make(staged)) {
                    error = QStringLiteral("cannot create %1").arg(entry.name);
                    return false;
                }
            } else {
                QByteArray data;
                const qint64 before = step.bytesDone;
                const auto readProgress = [&](qint64 read) {
                    step.bytesDone = before + read;
                    return goOn();
                };
                if (!zip.readEntry(entry.index, data, password,
                                   progress ? ZipHelper::ReadProgress(readProgress) : ZipHelper::ReadProgress())) {
                    error = QStringLiteral("%1: %2").arg(entry.name, zip.errorString());
                    return false;
                }
                step.bytesDone = before + data.size();
                if (!stagedFolders.make(QFileInfo(staged).absolutePath()) || !writeFileBytes(staged, data)) {
                    error = QStringLiteral("cannot write %1").arg(entry.name);
                    return false;
                }
                const QString missed = giveRecord(staged, zip.entryRecord(entry.index), giveOwners);
                if (!missed.isEmpty() && notWhole)
                    notWhole->append(QStringLiteral("%1 (%2)").arg(entry.name, missed));
            }
            ++step.entriesDone;
            if (!goOn()) {
                error = QStringLiteral("cancelled");
                return false;
            }
        }
    }

    // Nothing in the target is touched before every destination is known to
    // be a file or folder that can be made inside it.
    PlaceableFolders placeable(root);
    // A folder the archive names gets its mode and owner where this unpacking makes it, not where it was already.
    QList<ArchiveEntry> foldersMade;
    for (const ArchiveEntry &entry : qAsConst(entries)) {
        const QString destination = root + QLatin1Char('/') + entry.name;
        const bool fits = entry.folder ? placeable.holds(destination)
                                       : !QFileInfo(destination).isDir()
                                             && placeable.holds(QFileInfo(destination).absolutePath());
        if (!fits) {
            error = QStringLiteral("cannot place %1").arg(entry.name);
            return false;
        }
        if (entry.folder && !QFileInfo::exists(destination))
            foldersMade.append(entry);
    }
    FolderMaker destinationFolders;
    for (const ArchiveEntry &entry : qAsConst(entries)) {
        const QString destination = root + QLatin1Char('/') + entry.name;
        if (entry.folder) {
            if (!destinationFolders.make(destination)) {
                error = QStringLiteral("cannot create %1").arg(entry.name);
                return false;
            }
            continue;
        }
        destinationFolders.make(QFileInfo(destination).absolutePath());
        QFile::remove(destination);
        if (!QFile::rename(stageRoot + QLatin1Char('/') + entry.name, destination)) {
            error = QStringLiteral("cannot place %1").arg(entry.name);
            return false;
        }
    }
    // The deepest first: a folder whose mode shuts it is reached no more.
    std::sort(foldersMade.begin(), foldersMade.end(), [](const ArchiveEntry &a, const ArchiveEntry &b) { return a.name > b.name; });
    for (const ArchiveEntry &entry : qAsConst(foldersMade)) {
        const QString missed = giveRecord(root + QLatin1Char('/') + entry.name, zip.entryRecord(entry.index), giveOwners);
        if (!missed.isEmpty() && notWhole)
            notWhole->append(QStringLiteral("%1 (%2)").arg(entry.name + QLatin1Char('/'), missed));
    }
    return true;
}

// Creates the target when missing; on failure a folder made here is removed.
class TargetFolder
{
public:
    explicit TargetFolder(const QString &path)
        : m_path(path)
        , m_existed(QFileInfo(path).isDir())
    {
    }
    bool create() const { return m_existed || QDir().mkpath(m_path); }
    void discardIfNew() const
    {
        if (!m_existed)
            QDir().rmdir(m_path);
    }

private:
    QString m_path;
    bool m_existed;
};

enum class Extraction { Done, Unreadable, Refused, Cancelled };

// Unreadable: no zip came out of the payload, so it needs a password or the
// one given is wrong. Refused: the zip was read and failed a check; error
// tells why.
Extraction extractContainer(const QString &archivePath, const QString &targetFolder, const QString &password,
                            QString *metadata, const ExtractionProgress &progress, QString &error,
                            QStringList *notWhole = nullptr, bool giveOwners = true)
{
    QString target = targetFolder;
    if (target.endsWith(QLatin1Char('/')))
        target.chop(1);
    if (metadata)
        metadata->clear();
    const TargetFolder folder(target);
    if (!folder.create()) {
        error = QStringLiteral("cannot create %1").arg(target);
        return Extraction::Refused;
    }
    QFile::remove(target + kStaleUnzipFile);

    QByteArray zipBytes;
    ZipHelper zip;
    Extraction result = Extraction::Done;
    if (!containerFitsAProject(archivePath, &error)) {
        result = Extraction::Refused;
    } else if (!readContainerZip(archivePath, password, zipBytes, metadata)) {
        result = Extraction::Unreadable;
    } else if (!zip.open(zipBytes, projectArchiveLimits().maxEntries)) {
        error = zip.errorString();
        // A payload still enciphered, or deciphered under a wrong password, is no zip at all.
        result = zip.failedForPassword() ? Extraction::Unreadable : Extraction::Refused;
    } else if (!zip.checkLimits(projectArchiveLimits(), &error)) {
        // The entry count and sizes an archive declares are bounded before anything is read, so a small
        // hostile file cannot make the IDE allocate or write gigabytes.
        result = Extraction::Refused;
    } else {
        QList<int> all;
        for (int i = 0; i < zip.entryCount(); ++i)
            all.append(i);
        bool cancelled = false;
        if (!extractEntries(zip, all, target, password, error, progress, &cancelled, notWhole, giveOwners)) {
            result = cancelled                 ? Extraction::Cancelled
                     : zip.failedForPassword() ? Extraction::Unreadable
                                               : Extraction::Refused;
            qDebug().noquote() << "extractAndClean save_all failed, err =" << error << ", zip =" << archivePath
                               << ", target =" << target;
        }
    }
    if (result != Extraction::Done)
        folder.discardIfNew();
    return result;
}

} // namespace

namespace {

// The entries of a folder's archive, the file at self (the archive itself) left out; false, failure naming why,
// when a name could not be given back as it went.
bool folderSources(const QString &folder, const QString &self, QString *failure, QStringList *linksLeftOut,
                   FolderEntries folderEntries, QList<ZipHelper::SourceFile> &sources)
{
    const FolderFiles listed = listFolderFiles(folder);
    for (auto it = listed.files.cbegin(); it != listed.files.cend(); ++it) {
        if (QFileInfo(it.value()).absoluteFilePath() != self)
            sources.append({it.key(), it.value()});
    }
    if (folderEntries == FolderEntries::Kept) {
        for (auto it = listed.folders.cbegin(); it != listed.folders.cend(); ++it)
            sources.append({it.key() + QLatin1Char('/'), it.value()});
        std::sort(sources.begin(), sources.end(),
                  [](const ZipHelper::SourceFile &a, const ZipHelper::SourceFile &b) { return a.name < b.name; });
    }
    // No archive is written that its own readers could not unpack whole.
    for (const ZipHelper::SourceFile &source : qAsConst(sources)) {
        const QString unheld = ZipHelper::unheldName(source.name);
        if (!unheld.isEmpty()) {
            qDebug().noquote() << "zipFolder refused:" << unheld << ", folder =" << folder;
            if (failure)
                *failure = unheld;
            return false;
        }
    }
    for (const QString &link : listed.links)
        qWarning().noquote() << "zipFolder: a link is not packed:" << link << ", folder =" << folder;
    if (linksLeftOut)
        *linksLeftOut = listed.links;
    return true;
}

// Makes the folder a file is to be written in, with its missing parents.
bool makeFolderOf(const QString &file, QString *failure)
{
    if (QDir().mkpath(QFileInfo(file).absolutePath()))
        return true;
    if (failure)
        *failure = QCoreApplication::translate("FolderArchive", "The folder %1 cannot be made.")
                       .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
    return false;
}

} // namespace

bool zipFolder(const QString &folder, const QString &zipPath, const QString &password, QString *failure,
               QStringList *linksLeftOut, FolderEntries folderEntries)
{
    if (!makeFolderOf(zipPath, failure))
        return false;
    QList<ZipHelper::SourceFile> sources;
    if (!folderSources(folder, QFileInfo(zipPath).absoluteFilePath(), failure, linksLeftOut, folderEntries, sources))
        return false;
    QString error;
    if (!ZipHelper::writeArchive(zipPath, sources, password, &error)) {
        qDebug().noquote() << "zipFolder failed:" << error << ", folder =" << folder << ", zip =" << zipPath;
        if (failure)
            *failure = error;
        return false;
    }
    return true;
}

bool rezipFolder(const QString &folder, const QString &zipPath)
{
    // The writer replaces the old file only when the new archive is complete,
    // so the old one is not deleted beforehand: a failed pack keeps it.
    return zipFolder(folder, zipPath);
}

bool compressDirectory(const QString &folder, const QString &targetPath, const QString &password,
                       const QString &metadata, QString *failure, QStringList *linksLeftOut, FolderEntries folderEntries,
                       ArchiveReaders readers)
{
    // Blanks around the JSON would hide the block from every reader and
    // make the archive unreadable, so the text is stored trimmed; a block no
    // reader would recognise is refused before anything is written.
    const QByteArray meta = metadata.trimmed().toUtf8();
    if (!meta.isEmpty() && !isReadableArchiveMeta(meta))
        return false;
    // The plain zip is made in memory: on disk under a name beside the target, a link planted there between its
    // writing and its reading would be followed. An earlier writer's plain copy, left by a kill, goes.
    QFile::remove(targetPath + QLatin1String(".plain.tmp"));
    QList<ZipHelper::SourceFile> sources;
    if (!makeFolderOf(targetPath, failure) || !folderSources(folder, QString(), failure, linksLeftOut, folderEntries, sources))
        return false;
    QByteArray zipBytes;
    QString error;
    if (!ZipHelper::archiveBytes(sources, QString(), zipBytes, &error)) {
        qDebug().noquote() << "compressDirectory failed:" << error << ", folder =" << folder;
        if (failure)
            *failure = error;
        return false;
    }
    QByteArray payload = zipBytes;
    if (!password.isEmpty()) {
        bool ok = false;
        payload = encryptArchivePayload(zipBytes, password, &ok);
        if (!ok)
            return false;
    }
    const QByteArray container = buildArchiveContainer(payload, meta);
    return readers == ArchiveReaders::OwnerOnly ? writeOwnerOnlyFileBytes(targetPath, container, failure)
                                                : writeFileBytes(targetPath, container, failure);
}

bool extractAndClean(const QString &archivePath, const QString &targetFolder, const QString &password,
                     QString *metadata, QStringList *notWhole, bool giveOwners)
{
    QString error;
    return extractContainer(archivePath, targetFolder, password, metadata, ExtractionProgress(), error, notWhole,
                            giveOwners)
           == Extraction::Done;
}

QString notWholeNotice(const QStringList &notWhole)
{
    if (notWhole.isEmpty())
        return QString();
    return QCoreApplication::translate("FolderArchive", "These files came out of the archive without all that it keeps "
                                                        "of them:\n%1")
        .arg(notWhole.join(QLatin1Char('\n')));
}

QStringList extractArchiveFiles(const QString &archivePath, const QString &targetFolder)
{
    if (archivePath.isEmpty() || targetFolder.isEmpty()
        || !extractAndClean(archivePath, targetFolder, QString(), nullptr, nullptr, false))
        return QStringList();
    QStringList files;
    QDirIterator it(targetFolder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QFileInfo(it.next()).absoluteFilePath());
    return files;
}

bool extractZipBytes(const QByteArray &zipBytes, const QString &targetFolder, QString *error)
{
    QString problem;
    ZipHelper zip;
    const TargetFolder folder(targetFolder);
    bool ok = !targetFolder.isEmpty() && folder.create();
    if (!ok)
        problem = QStringLiteral("cannot create %1").arg(targetFolder);
    if (ok && !zip.open(zipBytes, ZipHelper::Limits().maxEntries)) {
        problem = zip.errorString();
        ok = false;
    }
    // Bounds first: an archive from outside may declare anything.
    ok = ok && zip.checkLimits(ZipHelper::Limits(), &problem);
    if (ok) {
        QList<int> all;
        for (int i = 0; i < zip.entryCount(); ++i)
            all.append(i);
        ok = extractEntries(zip, all, targetFolder, QString(), problem, ExtractionProgress(), nullptr, nullptr, false);
    }
    if (!ok) {
        folder.discardIfNew();
        if (error)
            *error = problem;
    }
    return ok;
}

bool extractArchiveEntries(const QString &archivePath, const QString &targetFolder, const QStringList &names,
                           const QString &password, QStringList *notWhole)
{
    if (archivePath.isEmpty() || targetFolder.isEmpty() || names.isEmpty())
        return false;
    const TargetFolder folder(targetFolder);
    if (!folder.create())
        return false;
    QByteArray zipBytes;
    ZipHelper zip;
    bool ok = readContainerZip(archivePath, password, zipBytes) && !zipBytes.isEmpty() && zip.open(zipBytes);
    QList<int> chosen;
    for (const QString &name : names) {
        if (!ok)
            break;
        const int index = name.isEmpty() ? -1 : zip.findEntry(name);
        ok = index >= 0;
        chosen.append(index);
    }
    QString error;
    ok = ok && extractEntries(zip, chosen, targetFolder, password, error, ExtractionProgress(), nullptr, notWhole);
    if (!ok)
        folder.discardIfNew();
    return ok;
}

QStringList listArchiveEntries(const QString &archivePath, const QString &password)
{
    QByteArray zipBytes;
    ZipHelper zip;
    if (archivePath.isEmpty() || !readContainerZip(archivePath, password, zipBytes) || zipBytes.isEmpty()
        || !zip.open(zipBytes))
        return QStringList();
    QStringList names;
    for (int i = 0; i < zip.entryCount(); ++i) {
        const QString name = zip.entryName(i);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

bool readArchiveEntryBytes(const QString &archivePath, const QString &name, const QString &password,
                           QByteArray &data)
{
    QByteArray zipBytes;
    ZipHelper zip;
    if (archivePath.isEmpty() || name.isEmpty() || !readContainerZip(archivePath, password, zipBytes)
        || zipBytes.isEmpty() || !zip.open(zipBytes))
        return false;
    const int index = zip.findEntry(name);
    ZipHelper::Limits limits;
    return index >= 0 && !zip.isLink(index) && !zip.isDirectory(index) && zip.entrySize(index) <= limits.maxEntryBytes
           && zip.readEntry(index, data, password);
}

int checkProjectPackage(const QString &packagePath, const QString &password, QString *metadata,
                        const QString &extractionFolder, const ExtractionProgress &progress, QString *refusal,
                        QStringList *notWhole, bool giveOwners)
{
    if (packagePath.isEmpty() || !QFileInfo(packagePath).isFile())
        return 1;
    if (!isArchiveContainerFile(packagePath))
        return 2;
    if (metadata)
        readArchiveMeta(packagePath, metadata);

    QTemporaryDir temporary;
    QString folder = extractionFolder;
    if (folder.isEmpty()) {
        if (!temporary.isValid())
            return 3;
        folder = temporary.path();
    }
    QString error;
    switch (extractContainer(packagePath, folder, password, metadata, progress, error, notWhole, giveOwners)) {
    case Extraction::Done:
        break;
    case Extraction::Unreadable:
        return 3;
    case Extraction::Refused:
        if (refusal)
            *refusal = error;
        return 6;
    case Extraction::Cancelled:
        return 7;
    }
    QFile project(folder + QLatin1String("/PRJ/Project.xml"));
    if (!project.exists())
        return 4;
    QDomDocument doc;
    if (!project.open(QIODevice::ReadOnly) || !setBoundedDomContent(doc, project.readAll()))
        return 5;
    return doc.documentElement().firstChildElement(QStringLiteral("project_info")).isNull() ? 5 : 0;
}
