#pragma once

#include <QString>
#include <QStringList>

#include <foundation/zip/ZipHelper.h>

#include <functional>

// How far an unpacking is, in entries and in bytes.
struct ExtractionStep
{
    int entriesDone = 0;
    int entries = 0;
    qint64 bytesDone = 0;
    qint64 bytes = 0;
};
// Told after each entry and each piece of a large one; false cancels.
using ExtractionProgress = std::function<bool(const ExtractionStep &step)>;

// Folders as zip archives, and zip archives as the payload of the archive
// container. An empty password means a plain payload.

// Whether a pack holds each folder as an entry of its own (a folder's entry, its name ending in '/', with the
// folder's mode and owner), as an archive that keeps a project folder must: an empty one is made again by
// it alone, and every folder comes back with its mode (an owner-only one stays so). Each reader that unpacks
// makes the folder and gives it its mode, earlier ones too, which took the entries of empty folders only;
// one that wants files passes it by. Packs made for a device or a library hold files only, as they always did.
enum class FolderEntries { Left, Kept };

// Every visible regular file under the folder with its mode and owner, entries sorted by name. With
// a password each entry is encrypted as WinZip AES-256.
// The failure, where one is given, says why (the system's reason for a full disk or a read-only folder).
// Every pack of a folder goes through here, and none holds a link or what it points at: a link is left out
// and named in linksLeftOut (paths relative to the folder), for the caller to tell. A name its readers would not
// give back as it went (ZipHelper::unheldName) fails the pack, named in failure, before the archive is written.
bool zipFolder(const QString &folder, const QString &zipPath, const QString &password = QString(),
               QString *failure = nullptr, QStringList *linksLeftOut = nullptr,
               FolderEntries folderEntries = FolderEntries::Left);
// Replaces the zip at the path; a failure leaves the old one in place.
bool rezipFolder(const QString &folder, const QString &zipPath);
// Who may read a container written: anyone the umask lets, or its owner alone (written as writeOwnerOnlyFileBytes
// writes, in the place of a link at the target).
enum class ArchiveReaders { Anyone, OwnerOnly };
// The folder as a container; the target is replaced only when complete.
// The metadata is stored trimmed and must be JSON text of at most 64 KiB.
bool compressDirectory(const QString &folder, const QString &targetPath, const QString &password,
                       const QString &metadata, QString *failure = nullptr, QStringList *linksLeftOut = nullptr,
                       FolderEntries folderEntries = FolderEntries::Left,
                       ArchiveReaders readers = ArchiveReaders::Anyone);

// Extraction writes nothing unless the whole archive is sound: entries are
// checked first (no links, no names leaving the target, the size bounds of a
// project), written to a staging folder, and moved into place only when all
// of them succeeded. Each file gets the mode and owner the archive keeps of it
// (the mode without set-ID bits, the owner where this account may give it,
// and with giveOwners only: an archive from another machine names its
// accounts); notWhole names, each with why, the files that could not get all
// of it.
bool extractAndClean(const QString &archivePath, const QString &targetFolder, const QString &password,
                     QString *metadata = nullptr, QStringList *notWhole = nullptr, bool giveOwners = true);
// What to tell of those files, empty for none.
QString notWholeNotice(const QStringList &notWhole);
// These two unpack what comes from outside (a device, a library file): the files are this account's.
QStringList extractArchiveFiles(const QString &archivePath, const QString &targetFolder);
// A plain zip held in memory, all or nothing, within ZipHelper's default
// bounds; error names the refused entry or the bound.
bool extractZipBytes(const QByteArray &zipBytes, const QString &targetFolder, QString *error = nullptr);
bool extractArchiveEntries(const QString &archivePath, const QString &targetFolder, const QStringList &names,
                           const QString &password, QStringList *notWhole = nullptr);
QStringList listArchiveEntries(const QString &archivePath, const QString &password);
// One entry's bytes, read in memory; nothing is written to disk.
bool readArchiveEntryBytes(const QString &archivePath, const QString &name, const QString &password,
                           QByteArray &data);

// 0 sound, 1 no such file, 2 not a container, 3 no zip in the payload (a
// password is needed or wrong), 4 no PRJ/Project.xml, 5 Project.xml
// unreadable or without "project_info", 6 refused (refusal tells why: an
// entry's name or kind, a size bound), 7 cancelled by the progress. Without
// giveOwners the files are this account's whatever owners the archive keeps
// (a package from another machine, whose accounts are none of this one's).
int checkProjectPackage(const QString &packagePath, const QString &password, QString *metadata = nullptr,
                        const QString &extractionFolder = QString(),
                        const ExtractionProgress &progress = ExtractionProgress(), QString *refusal = nullptr,
                        QStringList *notWhole = nullptr, bool giveOwners = true);
