/*
 * Turns a path to a pack folder or zip into a folder on disk that holds index.json, and builds a
 * simulation zip from a seed folder. resolvePackPath chooses between folder and zip; for a zip it
 * gives the record a new temporary folder, and extractPackZip then checks the bounds, writes the
 * entries and has findPackRoot look for index.json. The record shares ownership of that temporary
 * folder, so the root handed back is usable only while the folder object lives. The process number
 * in the folder's name later lets removeEndedRunsExtractions tell a leftover from a folder in use.
 */
#include "PackLocation.h"

#include "PackIndex.h"
#include "RuntimeLog.h"

#include <foundation/files/FileBytes.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <limits>
#include <unistd.h>

namespace Hmi {

namespace {

bool setError(QString *error, const QString &text)
{
    // A null pointer drops the text. The constant false lets a failing caller report and leave in
    // one return statement.
    if (error)
        *error = text;
    return false;
}

// The names the pack format never writes: "..", absolute and drive names.
bool isRefusedPackEntry(const QString &name)
{
    // The test for ".." looks at the whole name, not at path parts, so "a..b.png" is refused as
    // well as "../b.png".
    if (name.isEmpty() || name.contains(QLatin1String("..")) || name.startsWith(QLatin1Char('/'))
        || name.startsWith(QLatin1Char('\\')))
        return true;
    // One letter and a colon make a drive name: "C:x" is refused, while "1:x" passes this test.
    // The size is checked first because at(1) needs two characters.
    return name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter();
}

const QString kExtractionPrefix = QStringLiteral("palisade-pack-");

// Lets the record's previous extraction go and gives it a fresh folder, named with the process that owns it.
bool replaceExtractionFolder(PackIndex &pack, QString &error)
{
    // Dropping the last reference deletes the old folder with its content. This comes first, so
    // when the new folder cannot be made the record holds none at all.
    pack.extractionFolder.reset();
    auto folder = std::make_shared<QTemporaryDir>(
        QDir::temp().filePath(kExtractionPrefix + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX")));
    if (!folder->isValid()) {
        error = QStringLiteral("temp dir for HMI zip failed");
        return false;
    }
    pack.extractionFolder = folder;
    return true;
}

// The history store's database in a history folder.
const QString kHistoryDatabase = QStringLiteral("hmi.db");

// Earlier versions kept the history of every zip of a folder in its data/: it is left where it is,
// as several zips may share it, and told once, until the pack's own history exists.
void warnOfEarlierHistory(const QString &earlier, const QString &zip, const QString &historyFolder)
{
    // The pack's own database means the change has already happened, so the warning stops; with no
    // earlier database there is nothing to tell.
    if (QFileInfo::exists(QDir(historyFolder).filePath(kHistoryDatabase)) || !QFileInfo::exists(earlier))
        return;
    logWarn(QStringLiteral("history %1 of an earlier version is not opened: pack %2 keeps its history in %3")
                .arg(earlier, zip, historyFolder));
}

// Collects files depth first. root stays the same through the recursion while folder descends, so
// names are relative to the top: with root /seed, the file /seed/img/a.png is listed as img/a.png.
void addSeedFiles(const QString &root, const QString &folder, QList<ZipHelper::SourceFile> &files)
{
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsLast);
    for (const QFileInfo &info : entries) {
        // A link to a parent folder would make the recursion endless, and other links could bring
        // in files from outside the seed folder.
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            addSeedFiles(root, info.absoluteFilePath(), files);
            continue;
        }
        // Opened just to see whether it can be read; a file that cannot be is left out of the list
        // without failing the rest.
        QFile probe(info.absoluteFilePath());
        if (!probe.open(QIODevice::ReadOnly))
            continue;
        files.append({QDir(root).relativeFilePath(info.absoluteFilePath()), info.absoluteFilePath()});
    }
}

// The process a folder named by replaceExtractionFolder belongs to; 0 for any other name.
qint64 extractionOwner(const QString &name)
{
    if (!name.startsWith(kExtractionPrefix))
        return 0;
    // "palisade-pack-4711-Ab12Cd" leaves "4711" and "Ab12Cd", so the owner is 4711. Any other
    // number of parts gives 0.
    const QStringList parts = name.mid(kExtractionPrefix.size()).split(QLatin1Char('-'));
    bool ok = false;
    const qint64 pid = parts.size() == 2 ? parts.first().toLongLong(&ok) : 0;
    // kill() takes 0 and negative numbers as process groups, and a number beyond pid_t would
    // change in the cast made by processRuns, so both are turned away here.
    return ok && pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? pid : 0;
}

// Signal 0 delivers nothing and merely asks whether the process exists. Only ESRCH counts as
// ended, so an unclear answer keeps the folder.
bool processRuns(qint64 pid)
{
    // EPERM: it runs under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

} // namespace

void removeEndedRunsExtractions()
{
    const QDir temp = QDir::temp();
    // The temporary folder is shared: a link, or a folder of another user, is never followed or removed.
    const QStringList names =
        temp.entryList({kExtractionPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        // A folder goes only when its name has an owner, that owner is neither this process nor a
        // running one, and the folder is a real one of this user. If the number of an ended run
        // has been given to a new process, the folder stays until a later call finds that number
        // free.
        const qint64 owner = extractionOwner(name);
        const QString path = temp.filePath(name);
        const QFileInfo info(path);
        if (owner == 0 || owner == QCoreApplication::applicationPid() || info.isSymLink() || info.ownerId() != ::geteuid()
            || processRuns(owner))
            continue;
        if (QDir(path).removeRecursively())
            logInfo(QStringLiteral("removed the unpacked pack of an ended run: %1").arg(path));
        else
            logWarn(QStringLiteral("cannot remove the unpacked pack of an ended run: %1").arg(path));
    }
}

ZipHelper::Limits packZipLimits()
{
    ZipHelper::Limits limits;
    // An entry may have 268435456 bytes (256 MiB) and all together 1073741824 (1 GiB).
    // extractPackZip holds the size of the zip file itself to the same total.
    limits.maxEntries = 20000;
    limits.maxEntryBytes = 256ll * 1024 * 1024;
    limits.maxTotalBytes = 1024ll * 1024 * 1024;
    return limits;
}

bool isZipFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A shorter file gives a shorter array, so the size is checked before the two characters are
    // read. The rest of the file is not looked at: "PK" alone passes.
    const QByteArray head = file.read(4);
    return head.size() >= 2 && head.at(0) == 'P' && head.at(1) == 'K';
}

// Looks in the folder itself, then one level down, for zips that wrap the pack in a single folder:
// target/line1/index.json gives target/line1. With two or more subfolders the choice would be a
// guess, so the result is empty; loose files beside the one subfolder do not matter.
QString findPackRoot(const QString &folder)
{
    QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(QStringLiteral("index.json"))))
        return dir.absolutePath();
    const QFileInfoList subs = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (subs.size() == 1 && QFileInfo::exists(QDir(subs.first().absoluteFilePath()).filePath(QStringLiteral("index.json"))))
        return subs.first().absoluteFilePath();
    return QString();
}

bool extractPackZip(const QString &zipPath, const QString &targetFolder, QString *packRoot, QString *error,
                    const ZipHelper::Limits &limits)
{
    QDir().mkpath(targetFolder);
    const QFileInfo zipInfo(zipPath);
    // Checked on the file's size because the next step loads the whole zip into memory.
    if (zipInfo.size() > limits.maxTotalBytes)
        return setError(error, QStringLiteral("HMI zip %1 refused: larger than %2 bytes")
                                   .arg(zipPath).arg(limits.maxTotalBytes));
    QByteArray bytes;
    ZipHelper zip;
    if (!readFileBytes(zipPath, bytes) || !zip.open(bytes))
        return setError(error, QStringLiteral("cannot read HMI zip %1").arg(zipPath));
    if (zip.entryCount() == 0)
        return setError(error, QStringLiteral("HMI zip empty: %1").arg(zipPath));
    QString limitError;
    if (!zip.checkLimits(limits, &limitError))
        return setError(error, QStringLiteral("HMI zip %1 refused: %2").arg(zipPath, limitError));

    const QDir target(targetFolder);
    // The folder is this run's own and nobody reads it before the pack is whole: each file goes straight into
    // place, without a temporary file, a rename and a sync of its own, so the time grows with the entries alone.
    const ScratchWriteScope scratch(targetFolder);
    int written = 0;
    for (int i = 0; i < zip.entryCount(); ++i) {
        // The refusal judges the name as stored, while the path is built from safeEntryName; an
        // entry has to pass both. A skipped entry is not an error as long as another one is
        // written.
        const QString raw = zip.entryName(i);
        const QString name = zip.safeEntryName(i);
        if (isRefusedPackEntry(raw) || name.isEmpty() || name == QLatin1String("."))
            continue;
        const QString path = target.filePath(name);
        if (zip.isDirectory(i)) {
            QDir().mkpath(path);
            // Folders count too, so a zip of folders alone gets past the check below and fails
            // later for want of index.json.
            ++written;
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        QByteArray data;
        // One unreadable entry fails the whole zip. Files already written stay in the target
        // folder, whose removal is left to its owner.
        if (!zip.readEntry(i, data))
            return setError(error, QStringLiteral("cannot read HMI zip %1: %2: %3").arg(zipPath, raw, zip.errorString()));
        QString why;
        if (!writeFileBytes(path, data, &why))
            return setError(error, QStringLiteral("cannot write %1 from HMI zip: %2").arg(path, why));
        ++written;
    }
    // Nothing written means every entry was refused: there is no second,
    // unchecked way of extracting.
    if (written == 0)
        return setError(error, QStringLiteral("failed to extract HMI zip %1").arg(zipPath));
    const QString root = findPackRoot(targetFolder);
    if (root.isEmpty())
        return setError(error, QStringLiteral("HMI zip missing index.json: %1").arg(zipPath));
    // Set on success alone; after a failure the caller's value is unchanged.
    if (packRoot)
        *packRoot = root;
    return true;
}

bool resolvePackPath(PackIndex &pack, const QString &path, QString &packRoot, QString &error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("pack path missing: %1").arg(path);
        return false;
    }
    if (info.isDir()) {
        const QDir folder(info.absoluteFilePath());
        const QString indexPath = folder.filePath(QStringLiteral("index.json"));
        const QString zipPath = folder.filePath(QStringLiteral("HMI"));
        const QFileInfo indexInfo(indexPath);
        const QFileInfo zipInfo(zipPath);
        // With both present the newer one wins, and a tie goes to the zip: index.json saved at
        // 10:05 beats an HMI of 10:00, but at equal times the HMI is extracted. Without index.json
        // the times do not matter.
        const bool useZip = zipInfo.exists() && isZipFile(zipPath)
                            && (!indexInfo.exists() || zipInfo.lastModified() >= indexInfo.lastModified());
        if (!useZip) {
            if (!indexInfo.exists()) {
                error = QStringLiteral("missing index.json or HMI zip in %1").arg(folder.absolutePath());
                return false;
            }
            packRoot = folder.absolutePath();
            pack.historyFolder = folder.filePath(QStringLiteral("data"));
            return true;
        }
        if (!replaceExtractionFolder(pack, error))
            return false;
        QString root;
        QString zipError;
        // Set before the extraction because the fallback to the plain folder below needs it as
        // well.
        pack.historyFolder = folder.filePath(QStringLiteral("data"));
        if (extractPackZip(zipPath, pack.extractionFolder->path(), &root, &zipError)) {
            packRoot = root;
            logInfo(QStringLiteral("extracted device HMI zip to %1").arg(root));
            return true;
        }
        logError(zipError);
        // A bad zip does not stop a folder that has its own index.json: the half-filled extraction
        // is let go and the folder is used as it is. The zip's failure is then just logged, and
        // error stays as it was.
        if (indexInfo.exists()) {
            pack.extractionFolder.reset();
            packRoot = folder.absolutePath();
            return true;
        }
        error = zipError;
        return false;
    }
    const QString absolute = info.absoluteFilePath();
    if (!isZipFile(absolute)) {
        error = QStringLiteral("not a directory or HMI zip: %1").arg(path);
        return false;
    }
    // The earlier extraction is gone from here on, even if this zip turns out to be unreadable.
    if (!replaceExtractionFolder(pack, error))
        return false;
    QString root;
    if (!extractPackZip(absolute, pack.extractionFolder->path(), &root, &error))
        return false;
    packRoot = root;
    // A slot's single HMI keeps the slot's history; zips side by side in one folder keep one each.
    const QDir data(info.absoluteDir().filePath(QStringLiteral("data")));
    // completeBaseName cuts the last suffix only: /packs/line.v2.zip keeps its history in
    // /packs/data/line.v2, and /packs/HMI in /packs/data.
    pack.historyFolder = info.fileName() == QLatin1String("HMI") ? data.path() : data.filePath(info.completeBaseName());
    logInfo(QStringLiteral("extracted HMI zip %1").arg(absolute));
    if (info.fileName() != QLatin1String("HMI"))
        warnOfEarlierHistory(data.filePath(kHistoryDatabase), absolute, pack.historyFolder);
    return true;
}

bool seedSimPack(const QString &zipPath, const QString &seedFolder, QString *error)
{
    // An existing zip is kept even when the seed folder has changed since; to seed again, the zip
    // must be removed first.
    if (QFileInfo(zipPath).isFile() && isZipFile(zipPath))
        return true;
    if (!QFileInfo(seedFolder).isDir())
        return setError(error, QStringLiteral("seed source missing: %1").arg(seedFolder));
    QDir().mkpath(QFileInfo(zipPath).absolutePath());
    // Whatever lies here failed the test above. It is removed after the check of the seed folder,
    // so a missing seed leaves the old file alone.
    QFile::remove(zipPath);
    QList<ZipHelper::SourceFile> files;
    addSeedFiles(QFileInfo(seedFolder).absoluteFilePath(), QFileInfo(seedFolder).absoluteFilePath(), files);
    QString writeError;
    if (!ZipHelper::writeArchive(zipPath, files, QString(), &writeError))
        return setError(error, QStringLiteral("cannot create sim pack zip %1").arg(zipPath));
    if (!isZipFile(zipPath))
        return setError(error, QStringLiteral("seeded zip invalid: %1").arg(zipPath));
    logInfo(QStringLiteral("seeded sim pack %1 from %2").arg(zipPath, seedFolder));
    return true;
}

} // namespace Hmi
