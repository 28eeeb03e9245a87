#include "LinkWritesLog.h"

#include "ProjectInventory.h"
#include "ProjectSaveSwap.h"

#include <foundation/files/FileBytes.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kLog = QStringLiteral("log");
const QString kBefore = QStringLiteral("before");
const QString kStepSuffix = QStringLiteral(".step");
// What a file written where a link leads is named while it is written, beside it.
const QString kWritingInfix = QStringLiteral(".qv-link-");
constexpr int kSealHexDigits = 32;

QString child(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

bool present(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

bool isPlainFile(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

bool holdsBytesOf(const QString &path, const QString &other)
{
    QByteArray bytes;
    QByteArray others;
    return isPlainFile(path) && readFileBytes(path, bytes) && readFileBytes(other, others) && bytes == others;
}

// The file at path as the save wrote it from written: its bytes with its mode (a file put back may hold the same
// bytes, as a save rewrites a file only to narrow its mode).
bool holdsWhatWasWritten(const QString &path, const QString &written)
{
    struct stat there {};
    struct stat staged {};
    return holdsBytesOf(path, written) && ::lstat(QFile::encodeName(path).constData(), &there) == 0
           && ::stat(QFile::encodeName(written).constData(), &staged) == 0 && (there.st_mode & 07777) == (staged.st_mode & 07777);
}

// A file made whole on the disk under a name no other file had.
bool createSynced(const QString &path, const QByteArray &bytes)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    const bool whole = writeDescriptorBytes(descriptor, bytes) && ::fsync(descriptor) == 0;
    ::close(descriptor);
    if (!whole)
        ::unlink(QFile::encodeName(path).constData());
    return whole;
}

bool syncFile(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool synced = descriptor >= 0 && ::fsync(descriptor) == 0;
    if (descriptor >= 0)
        ::close(descriptor);
    return synced;
}

// The bytes of source at path, through the file at writing beside it: that is owner-only while it is written
// and has source's mode and owner before it takes path's name, so that a file of a secret is never readable by
// others there, not even for a moment, and a kill leaves only writing, which its record names.
bool writeAs(const QString &source, const QString &path, const QString &writing, bool reachedWhole = false)
{
    QByteArray bytes;
    struct stat status {};
    if (!readFileBytes(source, bytes) || ::stat(QFile::encodeName(source).constData(), &status) != 0)
        return false;
    const QByteArray temporary = QFile::encodeName(writing);
    const int descriptor = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    bool written = writeDescriptorBytes(descriptor, bytes) && ::fsync(descriptor) == 0;
    if (status.st_uid != ::geteuid() || status.st_gid != ::getegid())
        (void)::fchown(descriptor, status.st_uid, status.st_gid);
    written = written && ::fchmod(descriptor, status.st_mode & 07777) == 0;
    ::close(descriptor);
    if (written && reachedWhole)
        ProjectSaveSwap::reachedLinkWriteWhole();
    if (written && ::rename(temporary.constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    ::unlink(temporary.constData());
    return false;
}

// What seals a record of the save whose folder it is: this account and the staging folder as its disk knows it,
// made by that save (a copy, an unpacked package or another folder's save has another), so that a mark lost or a
// machine's id changed between a kill and the next open leaves the record that save's.
QByteArray sealKey(const QString &folder)
{
    const QString staging = QFileInfo(QDir::cleanPath(folder)).path();
    struct statx status {};
    const bool known = ::statx(AT_FDCWD, QFile::encodeName(staging).constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &status) == 0
                       && S_ISDIR(status.stx_mode);
    const QByteArray born = known && (status.stx_mask & STATX_BTIME)
                                ? QByteArray::number(qlonglong(status.stx_btime.tv_sec)) + '.' + QByteArray::number(status.stx_btime.tv_nsec)
                                : QByteArray();
    QCryptographicHash key(QCryptographicHash::Sha256);
    for (const QByteArray &part : {QByteArrayLiteral("link writes"), QByteArray::number(::getuid()),
                                   QFile::encodeName(QFileInfo(staging).fileName()),
                                   known ? QByteArray::number(qulonglong(status.stx_ino)) : QByteArray(), born})
        key.addData(part + '\0');
    return key.result();
}

QByteArray sealOf(const QByteArray &key, const QByteArray &text)
{
    return QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex().left(kSealHexDigits);
}

QByteArray recordLine(const QByteArray &key, const QStringList &fields)
{
    QByteArray text;
    for (const QString &field : fields)
        text += (text.isEmpty() ? QByteArray() : QByteArray("\t")) + field.toUtf8().toPercentEncoding();
    return text + '\t' + sealOf(key, text) + '\n';
}

// A record's fields (its step's number first) where its seal holds; none otherwise.
QStringList readRecord(const QByteArray &key, QByteArray line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    const int tab = line.lastIndexOf('\t');
    if (tab <= 0 || line.mid(tab + 1) != sealOf(key, line.left(tab)))
        return {};
    QStringList fields;
    for (const QByteArray &field : line.left(tab).split('\t'))
        fields.append(QString::fromUtf8(QByteArray::fromPercentEncoding(field)));
    bool number = false;
    return fields.size() >= 3 && fields.first().toInt(&number) >= 0 && number ? fields : QStringList();
}

// Where the links of the project lead now: every link in the project folder (none of a save's own folders),
// as resolved. What a log names is followed only below one of them.
QStringList linkDestinations(const QString &target)
{
    QStringList found;
    const QDir root(target);
    QDirIterator it(target, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (ProjectInventory::isMachineryEntry(root.relativeFilePath(path).section(QLatin1Char('/'), 0, 0)))
            continue;
        const QFileInfo entry = it.fileInfo();
        if (entry.isSymLink() && entry.exists())
            found.append(entry.canonicalFilePath());
    }
    return found;
}

// The path as its folders resolve now, where that lies below (or is) a link's destination; empty otherwise. Of
// folders that are gone (a folder the save made, which its roll-back removed) the nearest one there resolves,
// the rest following by name: no link lies where nothing is.
QString belowLink(const QString &path, const QStringList &destinations)
{
    const QString clean = QDir::cleanPath(path);
    const QFileInfo entry(clean);
    if (!QDir::isAbsolutePath(clean) || entry.fileName().isEmpty() || entry.fileName() == QLatin1String(".."))
        return QString();
    QString there = entry.path();
    QString gone;
    while (!present(there) && QFileInfo(there).fileName() != QString()) {
        gone = child(QFileInfo(there).fileName(), gone);
        there = QFileInfo(there).path();
    }
    QString folder = QFileInfo(there).canonicalFilePath();
    if (folder.isEmpty())
        return QString();
    if (!gone.isEmpty())
        folder = child(folder == QLatin1String("/") ? QString() : folder, gone.chopped(1));
    const QString resolved = child(folder == QLatin1String("/") ? QString() : folder, entry.fileName());
    for (const QString &destination : destinations) {
        if (resolved == destination || resolved.startsWith(destination + QLatin1Char('/')))
            return resolved;
    }
    return QString();
}

// Where a step keeps what it replaces, below the folder.
QString keptRelative(int step)
{
    return child(kBefore, QString::number(step));
}

QString writingNameFor(const QString &path)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += letters.at(int(QRandomGenerator::global()->bounded(letters.size())));
    const QFileInfo entry(path);
    return child(entry.path(), QLatin1Char('.') + entry.fileName() + kWritingInfix + suffix);
}

// A writing file a record names lies beside the file it is written for, under such a name.
bool isWritingNameFor(const QString &writing, const QString &path)
{
    const QFileInfo entry(path);
    const QString prefix = child(entry.path(), QLatin1Char('.') + entry.fileName() + kWritingInfix);
    return writing.startsWith(prefix) && writing.size() == prefix.size() + 6 && !writing.mid(prefix.size()).contains(QLatin1Char('/'));
}

// One step taken back: steps by the paths its record names, checked where they lie before anything is done.
class StepTakenBack
{
public:
    StepTakenBack(const QString &folder, const QStringList &destinations, LinkWritesLog::Undone *done)
        : m_folder(QDir::cleanPath(folder)), m_destinations(destinations), m_done(done)
    {
    }

    // False where the record is not one a save of this folder writes. followed: a later step was noted, so
    // this one was taken whole, what it kept on the disk.
    bool takeBack(const QStringList &record, bool followed)
    {
        const QString &kind = record.at(1);
        const QString path = belowLink(record.at(2), m_destinations);
        if (path.isEmpty())
            return false;
        // What the step kept, by its place in the folder (which may have moved since).
        const QString keptName = keptRelative(record.at(0).toInt());
        const QString kept = child(m_folder, keptName);
        if (kind == QLatin1String("put") && record.size() == 6 && !ownStaged(record.at(3)).isEmpty()
            && (record.at(4).isEmpty() || record.at(4) == keptName) && isWritingNameFor(record.at(5), record.at(2))) {
            putBack(path, ownStaged(record.at(3)), record.at(4).isEmpty() ? QString() : kept, writingBeside(path, record.at(5)), followed);
        } else if (kind == QLatin1String("removed") && record.size() == 5 && record.at(3) == keptName
                   && isWritingNameFor(record.at(4), record.at(2))) {
            const QString writing = writingBeside(path, record.at(4));
            removeWriting(writing);
            // Kept not yet: the file was never removed; kept and lost since where a later step was noted.
            if (!present(kept) && followed && !present(path))
                m_done->notPutBack.append(path);
            else if (present(kept) && (!present(path) ? !restore(kept, path, writing) : !holdsBytesOf(path, kept)))
                changed(path);
        } else if (kind == QLatin1String("aside") && record.size() == 4) {
            const QString keptAs = belowLink(record.at(3), m_destinations);
            if (keptAs.isEmpty() || QFileInfo(keptAs).path() != QFileInfo(path).path())
                return false;
            if (present(keptAs) && (present(path) || !QFile::rename(keptAs, path)))
                changed(keptAs);
        } else if (kind == QLatin1String("folder") && record.size() == 3) {
            QDir().rmdir(path);
        } else {
            return false;
        }
        return true;
    }

private:
    // A staged file the save held in the folder, by its path there; empty for any other.
    QString ownStaged(const QString &relative) const
    {
        const QString clean = QDir::cleanPath(child(m_folder, relative));
        const bool own = clean.startsWith(m_folder + QLatin1Char('/')) && !clean.startsWith(child(m_folder, kBefore) + QLatin1Char('/'))
                         && clean != child(m_folder, kLog);
        return own ? clean : QString();
    }

    static QString writingBeside(const QString &resolved, const QString &writing)
    {
        return child(QFileInfo(resolved).path(), QFileInfo(writing).fileName());
    }

    // The kept copy, which has the file's mode and owner, goes back in place: by a rename where it lies on the
    // same disk (a full disk takes it too), else written anew.
    static bool restore(const QString &kept, const QString &path, const QString &writing)
    {
        return ::rename(QFile::encodeName(kept).constData(), QFile::encodeName(path).constData()) == 0 || writeAs(kept, path, writing);
    }

    static void removeWriting(const QString &writing)
    {
        if (isPlainFile(writing))
            QFile::remove(writing);
    }

    // What the save wrote goes; what was there before comes back with its mode (the same bytes may have been
    // written owner-only).
    void putBack(const QString &path, const QString &written, const QString &kept, const QString &writing, bool followed)
    {
        removeWriting(writing);
        // Kept not yet: nothing was written there. Where a later step was noted it was kept, and is lost since:
        // what the save wrote stays, named.
        if (!kept.isEmpty() && !present(kept)) {
            if (followed && holdsWhatWasWritten(path, written))
                m_done->notPutBack.append(path);
            return;
        }
        if (holdsBytesOf(path, written)) {
            if (kept.isEmpty() ? !QFile::remove(path) : !restore(kept, path, writing))
                changed(path);
        } else if (present(path) && (kept.isEmpty() || !holdsBytesOf(path, kept))) {
            changed(path);
        }
    }

    void changed(const QString &path) { m_done->changedSince.append(path); }

    QString m_folder;
    QStringList m_destinations;
    LinkWritesLog::Undone *m_done;
};

} // namespace

LinkWritesLog::LinkWritesLog(const QString &folder) : m_folder(QDir::cleanPath(folder)), m_seal(sealKey(folder)) {}

bool LinkWritesLog::note(const QStringList &fields)
{
    const QByteArray line = recordLine(m_seal, fields);
    const QString before = child(m_folder, kBefore);
    const QString logPath = child(m_folder, kLog);
    const bool first = !present(logPath);
    // On the disk before the step, twice: in the log, and beside what the step keeps, so that a log cut or
    // damaged since loses no step.
    QFile log(logPath);
    if (!(QFileInfo(before).isDir() || QDir().mkpath(before)) || !log.open(QIODevice::Append))
        return false;
    // A line cut short by a full disk goes again: the log holds whole records only.
    const qint64 held = log.size();
    if (log.write(line) != line.size() || !log.flush() || ::fdatasync(log.handle()) != 0) {
        (void)log.resize(held);
        return false;
    }
    log.close();
    return (!first || syncFolder(m_folder)) && createSynced(child(before, fields.first() + kStepSuffix), line)
           && syncFolder(before);
}

bool LinkWritesLog::keep(const QString &path)
{
    const QString kept = child(m_folder, keptRelative(m_steps));
    return ProjectInventory::copyEntry(path, kept).isEmpty() && syncFile(kept) && syncFolder(child(m_folder, kBefore));
}

bool LinkWritesLog::put(const QString &path, const QString &written)
{
    const bool replaces = isPlainFile(path);
    const QString writing = writingNameFor(path);
    const bool done = note({QString::number(m_steps), QStringLiteral("put"), path, QDir(m_folder).relativeFilePath(written),
                            replaces ? keptRelative(m_steps) : QString(), writing})
                      && (!replaces || keep(path)) && writeAs(written, path, writing, true);
    ++m_steps;
    return done;
}

bool LinkWritesLog::keepingAside(const QString &path, const QString &keptAs)
{
    return note({QString::number(m_steps++), QStringLiteral("aside"), path, keptAs});
}

bool LinkWritesLog::remove(const QString &path)
{
    const bool done = note({QString::number(m_steps), QStringLiteral("removed"), path, keptRelative(m_steps), writingNameFor(path)})
                      && keep(path) && QFile::remove(path);
    ++m_steps;
    return done;
}

bool LinkWritesLog::makingFolder(const QString &path)
{
    return note({QString::number(m_steps++), QStringLiteral("folder"), path});
}

LinkWritesLog::Undone LinkWritesLog::undo(const QString &folder)
{
    Undone done;
    const QString logPath = child(folder, kLog);
    const QString before = child(folder, kBefore);
    if (!present(logPath) && !present(before))
        return done;
    done.noted = true;
    const QByteArray key = sealKey(folder);
    // Every record sealed, by its step; a step whose record is lost from both places is named.
    std::map<int, QStringList> records;
    QByteArray text;
    const bool unread = present(logPath) && (!isPlainFile(logPath) || !readFileBytes(logPath, text));
    // After the last line break: a record whose writing a kill cut, its step not begun.
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast();
    for (const QByteArray &line : qAsConst(lines)) {
        const QStringList record = readRecord(key, line);
        if (!record.isEmpty())
            records.emplace(record.first().toInt(), record);
    }
    // What lies in before/ by step: a step's record, what it kept.
    std::multimap<int, QString> found;
    static const QRegularExpression stepName(QStringLiteral("^([0-9]+)(\\.step)?$"));
    for (const QString &name : QDir(before).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = stepName.match(name);
        if (!match.hasMatch())
            continue;
        QByteArray line;
        const QStringList record = !match.captured(2).isEmpty() && isPlainFile(child(before, name)) && readFileBytes(child(before, name), line)
                                       ? readRecord(key, line)
                                       : QStringList();
        if (!record.isEmpty() && record.first() == match.captured(1))
            records.emplace(record.first().toInt(), record);
        found.emplace(match.captured(1).toInt(), child(before, name));
    }
    // A log with records of none of its steps sealed by this folder's save is none of its own: nothing it names
    // is touched.
    if (records.empty() && (unread || !lines.isEmpty() || !found.empty())) {
        done.notTakenBack.append(folder);
        return done;
    }
    const QStringList destinations = linkDestinations(QFileInfo(QFileInfo(QDir::cleanPath(folder)).path()).path());
    StepTakenBack step(folder, destinations, &done);
    const int last = std::max(records.empty() ? -1 : records.crbegin()->first, found.empty() ? -1 : found.crbegin()->first);
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        if (!step.takeBack(it->second, it->first < last))
            done.notTakenBack.append(it->second.at(2));
    }
    for (const auto &[number, path] : found) {
        if (!records.count(number))
            done.notTakenBack.append(path);
    }
    if (!done.notTakenBack.isEmpty())
        return done;
    ProjectSaveSwap::reachedLinkWritesTakenBack();
    QFile::remove(logPath);
    QDir(before).removeRecursively();
    return done;
}
