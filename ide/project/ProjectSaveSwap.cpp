#include "ProjectSaveSwap.h"

#include "LinkWritesLog.h"

#include <foundation/files/FileBytes.h>
#include <foundation/files/LinkFreeFile.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace ProjectSaveSwap {

namespace {

const QString kJournal = QStringLiteral(".qv-swap");
// Written last: a journal without it was cut and names only part of its moves.
const QString kJournalEnd = QStringLiteral("end");
constexpr qint64 kMostJournalBytes = qint64(1) << 20;
const QString kAsidePrefix = QStringLiteral(".qv-previous-");
// The file that makes a staging folder the IDE's.
const QString kStagingMark = QStringLiteral(".qv-staging");
// What waits in a staging folder to be written where a link leads.
const QString kLinkWrites = QStringLiteral(".qv-link-writes");
// A save's staging folder, and a restore's.
const QStringList kStagingPrefixes{QStringLiteral(".qv-saving-"), QStringLiteral(".qv-restore-")};

QString stagingPrefixOf(const QString &name)
{
    const auto it = std::find_if(kStagingPrefixes.cbegin(), kStagingPrefixes.cend(),
                                 [&name](const QString &prefix) { return name.startsWith(prefix); });
    return it == kStagingPrefixes.cend() ? QString() : *it;
}

bool isStagingName(const QString &name)
{
    return !stagingPrefixOf(name).isEmpty();
}

// The file a process holds locked while it uses an aside folder or a copy (a staging folder's is its mark).
const QString kLiveMark = QStringLiteral(".qv-live");

// The file whose flock is the turn of one save at a time in a project folder; it stays, like the folder's mark (a
// removed lock file would let a second save take a new one while the first holds the old).
const QString kSaveTurn = QStringLiteral(".QvSaveTurn");

QMutex &heldMutex()
{
    static QMutex mutex;
    return mutex;
}

// The folders this process holds: a network share's locks are the process's, so its own sweep would get them.
QSet<QString> &heldFolders()
{
    static QSet<QString> folders;
    return folders;
}

bool heldHere(const QString &folder)
{
    const QMutexLocker lock(&heldMutex());
    return heldFolders().contains(QDir::cleanPath(folder));
}

// Where the mark of a save's folder lies: in a staging or aside folder, beside a copy.
QString markPath(const QString &folder, HeldFolder::Kind kind)
{
    switch (kind) {
    case HeldFolder::Kind::Staging:
        return folder + QLatin1Char('/') + kStagingMark;
    case HeldFolder::Kind::Aside:
        return folder + QLatin1Char('/') + kLiveMark;
    case HeldFolder::Kind::Copy:
        break;
    }
    return QDir::cleanPath(folder) + kLiveMark;
}

// The lines of /proc/locks about the file of that status: every lock the system holds on it, whoever holds it.
QList<QList<QByteArray>> locksOn(const struct stat &status)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return {};
    const QByteArray file = QStringLiteral("%1:%2:%3")
                                .arg(major(status.st_dev), 2, 16, QLatin1Char('0'))
                                .arg(minor(status.st_dev), 2, 16, QLatin1Char('0'))
                                .arg(quint64(status.st_ino))
                                .toLatin1();
    QList<QList<QByteArray>> found;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields.at(5) == file)
            found.append(fields);
    }
    return found;
}

// The process this system shows holding a lock on the file of that status: "process <id>, <program>"; empty
// where the holder is in another PID namespace or on another machine.
QString lockHolder(const struct stat &status)
{
    for (const QList<QByteArray> &fields : locksOn(status)) {
        const qint64 pid = fields.at(4).toLongLong();
        if (pid <= 0)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        const QString program = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
        return program.isEmpty() ? QStringLiteral("process %1").arg(pid) : QStringLiteral("process %1, %2").arg(pid).arg(program);
    }
    return QString();
}

// A save's folder as a sweep finds it: without a mark, held by a running process (this one too), taken by the
// sweep, which holds the lock while it follows or removes the folder, or marked with a lock that no process is
// shown to hold and this one cannot take (a disk that takes no locks, a mark it may not open): no running save.
class FolderLock
{
public:
    enum class State { Unmarked, Live, Taken, Unlockable };

    FolderLock(const QString &folder, HeldFolder::Kind kind)
    {
        if (heldHere(folder)) {
            m_state = State::Live;
            m_own = true;
            return;
        }
        const QByteArray mark = QFile::encodeName(markPath(folder, kind));
        struct stat status {};
        if (::lstat(mark.constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
            m_state = State::Unmarked;
            return;
        }
        // A network share takes a lock only on a file open for writing; one this process may only read (a
        // read-only mount) still shows the lock another process holds on it.
        m_descriptor = ::open(mark.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (m_descriptor < 0 && (errno == EROFS || errno == EACCES))
            m_descriptor = ::open(mark.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (m_descriptor >= 0 && ::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0) {
            m_state = State::Taken;
            return;
        }
        // Only a lock a process is shown to hold is a running save's: refused as held, or, where the mark may
        // not be opened at all (another account's), listed by the system.
        const bool held = m_descriptor >= 0 ? errno == EWOULDBLOCK : !locksOn(status).isEmpty();
        m_state = held ? State::Live : State::Unlockable;
        if (held)
            m_holder = lockHolder(status);
    }
    ~FolderLock()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // The lock let go before the folder (and the mark in it) is removed: a FUSE disk keeps an open file that is
    // removed as a hidden one, and its folder then cannot go.
    void release()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = -1;
    }

    State state() const { return m_state; }
    bool live() const { return m_state == State::Live; }
    // Held by this process.
    bool own() const { return m_own; }
    QString holder() const { return m_holder; }

private:
    State m_state = State::Unmarked;
    bool m_own = false;
    int m_descriptor = -1;
    QString m_holder;
};

// "name (process id, its program)" of a leftover a running process holds.
QString runningProcessNote(const QString &name, const FolderLock &lock)
{
    return lock.holder().isEmpty()
               ? QCoreApplication::translate("ProjectMag", "%1 (held by a process this system does not show: another container or machine)").arg(name)
               : QStringLiteral("%1 (%2)").arg(name, lock.holder());
}

StepHook &stepHook()
{
    static StepHook hook;
    return hook;
}

void reached(int number)
{
    if (stepHook())
        stepHook()(number);
}

void step(int &number)
{
    reached(number++);
}

// An entry of the folder, a link (even a dangling one) included.
bool present(const QString &path)
{
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}

bool lstatPath(const QString &path, struct stat *status)
{
    return ::lstat(QFile::encodeName(path).constData(), status) == 0;
}

// A real folder of this user, not a link: the only kind of leftover followed or removed.
bool ownFolder(const QString &path)
{
    struct stat status {};
    return lstatPath(path, &status) && S_ISDIR(status.st_mode) && status.st_uid == ::getuid();
}

namespace fs = std::filesystem;

QString cannotWrite(const QString &path, const QString &why)
{
    return QCoreApplication::translate("ProjectMag", "Cannot write %1: %2").arg(QDir::toNativeSeparators(path), why);
}

// An entry and everything below it copied with its modes, its owner where this account may give it, and links
// as links; anything else (a FIFO, a device) cannot go.
bool copyWhole(const fs::path &from, const fs::path &to, std::error_code &error)
{
    const fs::file_status status = fs::symlink_status(from, error);
    if (error)
        return false;
    if (fs::is_symlink(status)) {
        fs::copy_symlink(from, to, error);
    } else if (fs::is_directory(status)) {
        if (!fs::create_directory(to, error))
            return false;
        for (fs::directory_iterator it(from, error); !error && it != fs::directory_iterator(); it.increment(error)) {
            if (!copyWhole(it->path(), to / it->path().filename(), error))
                return false;
        }
    } else if (fs::is_regular_file(status)) {
        fs::copy_file(from, to, error);
    } else {
        error = std::make_error_code(std::errc::operation_not_supported);
    }
    if (error)
        return false;
    struct stat source {};
    if (::lstat(from.c_str(), &source) == 0) {
        if (!S_ISLNK(source.st_mode))
            (void)::chmod(to.c_str(), source.st_mode & 07777);
        (void)::lchown(to.c_str(), source.st_uid, source.st_gid);
    }
    return true;
}

// A rename. Where the system renames no such folder (one of an overlay's lower layer, a container image or a
// live system: EXDEV), a copy that keeps modes, owners and links is made beside the new place, renamed into it
// whole, and the old entry removed then. On failure nothing moved, and why holds the system's reason.
bool moveEntry(const QString &from, const QString &to, QString *why = nullptr)
{
    const fs::path source(QFile::encodeName(from).toStdString());
    const fs::path destination(QFile::encodeName(to).toStdString());
    if (::rename(source.c_str(), destination.c_str()) == 0)
        return true;
    std::error_code error(errno, std::generic_category());
    std::error_code probe;
    if (error.value() == EXDEV && !fs::exists(fs::symlink_status(destination, probe))) {
        const fs::path copy = destination.string() + ".qv-copying";
        error.clear();
        if (copyWhole(source, copy, error) && ::rename(copy.c_str(), destination.c_str()) == 0) {
            // The entry is whole at its new place now: what of the old one cannot be removed stays beside it
            // (the next move onto it fails, and the journal keeps both), never the other way round.
            fs::remove_all(source, error);
            return true;
        }
        if (!error)
            error = std::error_code(errno, std::generic_category());
        std::error_code ignored;
        fs::remove_all(copy, ignored);
    }
    if (why)
        *why = QCoreApplication::translate("ProjectMag", "Cannot move %1 to %2: %3")
                   .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to), QString::fromLocal8Bit(error.message().c_str()));
    return false;
}

QString child(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

// A link's own text, as the system holds it.
QByteArray linkText(const QString &path)
{
    QByteArray text(PATH_MAX, '\0');
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text.data(), size_t(text.size()));
    return length < 0 ? QByteArray() : text.left(int(length));
}

// The digest of a regular file's bytes.
QByteArray bytesDigest(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result().toHex() : QByteArray("unreadable");
}

} // namespace

// What any copy keeps of an entry and of everything below it (cp -r, a git clone or checkout, a sync reset
// every time): the names, kinds and sizes, a file's bytes, a link's text. No time: only what the save wrote
// proves an entry the one its journal saw.
QByteArray entryMark(const QString &path)
{
    return entryMark(path, nullptr);
}

namespace {

// A file of the same device and inode whose size and times are those it had when it was read holds the bytes
// read then.
QByteArray readKey(const struct stat &status)
{
    return QByteArray::number(quint64(status.st_dev)) + ' ' + QByteArray::number(quint64(status.st_ino)) + ' '
           + QByteArray::number(qint64(status.st_size)) + ' ' + QByteArray::number(qint64(status.st_mtim.tv_sec))
           + '.' + QByteArray::number(qint64(status.st_mtim.tv_nsec)) + ' '
           + QByteArray::number(qint64(status.st_ctim.tv_sec)) + '.' + QByteArray::number(qint64(status.st_ctim.tv_nsec));
}

} // namespace

void noteRead(ReadDigests *read, const QString &path, const struct stat &before, const QByteArray &bytes)
{
    struct stat now {};
    if (!read || !lstatPath(path, &now) || !S_ISREG(now.st_mode) || now.st_dev != before.st_dev
        || now.st_ino != before.st_ino || now.st_size != before.st_size || now.st_size != bytes.size()
        || now.st_mtim.tv_sec != before.st_mtim.tv_sec || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
        return;
    read->insert(readKey(now), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray entryMark(const QString &path, ReadDigests *read)
{
    const auto digestOf = [read](const QString &file, const struct stat &status) {
        if (!read)
            return bytesDigest(file);
        const QByteArray key = readKey(status);
        auto known = read->constFind(key);
        if (known != read->constEnd())
            return *known;
        const QByteArray digest = bytesDigest(file);
        read->insert(key, digest);
        return digest;
    };
    QStringList below{QString()};
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
        QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            below.append(QDir(path).relativeFilePath(it.next()));
    }
    below.sort();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &relative : below) {
        const QString entry = relative.isEmpty() ? path : child(path, relative);
        struct stat status {};
        if (!lstatPath(entry, &status))
            return QByteArray();
        const bool folder = S_ISDIR(status.st_mode);
        hash.addData(QStringLiteral("%1\n%2 %3 %4 %5\n")
                         .arg(relative)
                         .arg(status.st_mode & S_IFMT)
                         .arg(folder ? 0 : qint64(status.st_size))
                         .arg(S_ISREG(status.st_mode) ? QString::fromLatin1(digestOf(entry, status)) : QString())
                         .arg(S_ISLNK(status.st_mode) ? QString::fromLatin1(linkText(entry).toHex()) : QString())
                         .toUtf8());
    }
    return hash.result().toHex();
}

namespace {

// The moves of one swap: the staging folder's name, then a line per entry,
// "-" before one moved aside and "+" before one moved in, then the end line.
// A "=" line gives the copy mark an entry to move aside had when the journal
// was written ("=<mark> <name>"), a "*" line that of a staged entry to move in;
// an earlier IDE's journal has neither.
struct Journal
{
    enum class Read { NotUnderstood, Cut, Whole };

    QString staging;
    QStringList aside;
    QStringList in;
    QHash<QString, QByteArray> marks;
    QHash<QString, QByteArray> stagedMarks;

    bool marked() const { return !marks.isEmpty() || !stagedMarks.isEmpty(); }

    QByteArray text() const
    {
        QStringList lines{staging};
        for (const QString &name : aside)
            lines.append(QLatin1Char('-') + name);
        for (const QString &name : aside)
            lines.append(QStringLiteral("=%1 %2").arg(QString::fromLatin1(marks.value(name)), name));
        for (const QString &name : in)
            lines.append(QLatin1Char('+') + name);
        for (const QString &name : in)
            lines.append(QStringLiteral("*%1 %2").arg(QString::fromLatin1(stagedMarks.value(name)), name));
        lines.append(kJournalEnd);
        return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    }

    // Only names of the folder's own entries: a journal in a received folder moves nothing elsewhere. Lines
    // may end in CR LF.
    static Read read(const QString &aside, Journal *journal)
    {
        QByteArray bytes;
        if (readLinkFreeFile(aside, kJournal, kMostJournalBytes, &bytes) != LinkFreeRead::Read)
            return Read::NotUnderstood;
        QStringList lines;
        for (QString line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (!line.isEmpty())
                lines.append(line);
        }
        const auto plain = [](const QString &name) {
            return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
                   && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\0'));
        };
        if (lines.isEmpty() || !isStagingName(lines.first()) || !plain(lines.first()))
            return Read::NotUnderstood;
        journal->staging = lines.first();
        const bool whole = lines.size() > 1 && lines.last() == kJournalEnd;
        QStringList marked;
        QStringList stagedMarked;
        for (int i = 1; i < lines.size() - (whole ? 1 : 0); ++i) {
            if (lines.at(i).startsWith(QLatin1Char('='))) {
                marked.append(lines.at(i).mid(1));
                continue;
            }
            if (lines.at(i).startsWith(QLatin1Char('*'))) {
                stagedMarked.append(lines.at(i).mid(1));
                continue;
            }
            const QString name = lines.at(i).mid(1);
            if (!plain(name) || name.startsWith(QLatin1String(".qv-")))
                return Read::NotUnderstood;
            if (lines.at(i).startsWith(QLatin1Char('-')))
                journal->aside.append(name);
            else if (lines.at(i).startsWith(QLatin1Char('+')))
                journal->in.append(name);
            else
                return Read::NotUnderstood;
        }
        // A mark is only of an entry the journal moves aside, a staged mark of one it moves in.
        const auto readMarks = [](const QStringList &lines, const QStringList &names, QHash<QString, QByteArray> *into) {
            for (const QString &line : lines) {
                const int space = line.indexOf(QLatin1Char(' '));
                const QString name = line.mid(space + 1);
                if (space < 1 || !names.contains(name))
                    return false;
                into->insert(name, line.left(space).toLatin1());
            }
            return true;
        };
        if (!readMarks(marked, journal->aside, &journal->marks) || !readMarks(stagedMarked, journal->in, &journal->stagedMarks))
            return Read::NotUnderstood;
        return whole ? Read::Whole : Read::Cut;
    }
};

// One aside folder and its journal, followed in the project folder.
class JournalFollower
{
public:
    JournalFollower(const QString &target, const QString &aside, const Journal &journal)
        : m_target(target), m_aside(aside), m_staging(child(target, journal.staging)), m_journal(journal)
    {
    }

    // Every entry the journal moves in is in the staging folder or in its place already; every save moves in
    // its project file at least. A swap moves every old entry aside before the first new one comes in: an
    // entry in place beside an old one still there is no move of this journal (a received folder's journal),
    // and completing it would drop the old ones.
    bool canComplete() const
    {
        // A save stages real folders and files; a link there, or below, leads anywhere and is never moved in.
        const auto staged = [this](const QString &name) {
            return present(child(m_staging, name)) && !holdsLink(child(m_staging, name));
        };
        const auto movedIn = [this](const QString &name) { return inPlace(name); };
        const auto old = [this](const QString &name) { return stillOld(name); };
        return !m_journal.in.isEmpty()
               && std::all_of(m_journal.in.cbegin(), m_journal.in.cend(),
                              [&](const QString &name) {
                                  return staged(name) || (!present(child(m_staging, name)) && movedIn(name));
                              })
               && !(std::any_of(m_journal.in.cbegin(), m_journal.in.cend(), movedIn)
                    && std::any_of(m_journal.aside.cbegin(), m_journal.aside.cend(), old));
    }

    // The moves not made yet, made: each is made once whatever step the swap stopped at. Every old entry goes
    // aside before the first new one comes in: one that cannot moves nothing in.
    bool complete() const
    {
        for (const QString &name : m_journal.aside) {
            if (stillOld(name) && !move(child(m_target, name), child(m_aside, name)))
                return false;
        }
        bool ok = true;
        for (const QString &name : m_journal.in) {
            if (present(child(m_staging, name)))
                ok = !present(child(m_target, name)) && !holdsLink(child(m_staging, name)) && move(child(m_staging, name), child(m_target, name)) && ok;
        }
        return ok;
    }

    // The moves made, undone: a new entry that replaced an old one goes back to the staging folder, what
    // went aside comes back. An entry that replaced none stays: nothing says it is not the user's.
    bool rollBack() const
    {
        bool ok = true;
        for (const QString &name : m_journal.in) {
            if (!inPlace(name) || !m_journal.aside.contains(name))
                continue;
            ok = ownFolder(m_staging) && !present(child(m_staging, name)) && move(child(m_target, name), child(m_staging, name))
                 && ok;
        }
        for (const QString &name : m_journal.aside) {
            if (present(child(m_aside, name)))
                ok = !present(child(m_target, name)) && move(child(m_aside, name), child(m_target, name)) && ok;
        }
        return ok;
    }

    int moves() const { return m_moves; }

    // An old entry still in its place that is not what the journal's save saw: its mark differs or is missing
    // (a user's edit, a sync since).
    bool oldEntryChanged() const
    {
        return std::any_of(m_journal.aside.cbegin(), m_journal.aside.cend(), [&](const QString &name) {
            return stillOld(name) && (!m_journal.marks.contains(name) || entryMark(child(m_target, name)) != m_journal.marks.value(name));
        });
    }

    // A staged entry that is not what the journal's save staged: its mark differs or is missing, whether it is
    // staged still or moved in already (a sync or a copy brought another one along).
    bool stagedEntryChanged() const
    {
        return std::any_of(m_journal.in.cbegin(), m_journal.in.cend(), [&](const QString &name) {
            const QString staged = child(m_staging, name);
            const QString path = present(staged) ? staged : inPlace(name) ? child(m_target, name) : QString();
            return !path.isEmpty()
                   && (!m_journal.stagedMarks.contains(name) || entryMark(path) != m_journal.stagedMarks.value(name));
        });
    }

    // A journal nothing proves the save's own (an earlier IDE's, one a pull or a copy brought along): what it
    // moved aside comes back only where nothing took its place; nothing of the folder moves anywhere else.
    bool putBack() const
    {
        bool ok = true;
        for (const QString &name : m_journal.aside) {
            if (present(child(m_aside, name)))
                ok = !present(child(m_target, name)) && move(child(m_aside, name), child(m_target, name)) && ok;
        }
        return ok;
    }

    // The aside folder holds nothing but the journal, the staging folder (if any) nothing but its mark.
    bool onlyMachineryLeft() const
    {
        const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
        QStringList aside = QDir(m_aside).entryList(all);
        aside.removeAll(kLiveMark);
        const QStringList staged = present(m_staging) ? QDir(m_staging).entryList(all) : QStringList();
        return aside == QStringList{kJournal} && (staged.isEmpty() || staged == QStringList{kStagingMark});
    }

    // What the aside folder holds beyond its journal is only the old entries that the journal names.
    bool removeAside() const
    {
        QDir folder(m_aside);
        const QStringList held = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString &name : held) {
            if (name != kJournal && name != kLiveMark && !m_journal.aside.contains(name))
                return false;
        }
        for (const QString &name : held) {
            if (name != kJournal && name != kLiveMark && !removeEntry(child(m_aside, name)))
                return false;
        }
        QFile::remove(child(m_aside, kLiveMark));
        return QFile::remove(child(m_aside, kJournal)) && QDir().rmdir(m_aside);
    }

private:
    bool move(const QString &from, const QString &to) const
    {
        ++m_moves;
        return moveEntry(from, to);
    }

    static bool holdsLink(const QString &path)
    {
        if (QFileInfo(path).isSymLink())
            return true;
        QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            if (QFileInfo(it.next()).isSymLink())
                return true;
        }
        return false;
    }

    static bool removeEntry(const QString &path)
    {
        const QFileInfo entry(path);
        return entry.isDir() && !entry.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    }

    // Moved in already: in the folder and not staged, and its old entry (if any) aside.
    bool inPlace(const QString &name) const
    {
        return present(child(m_target, name)) && !present(child(m_staging, name))
               && (!m_journal.aside.contains(name) || present(child(m_aside, name)));
    }

    // Not aside yet, and its new entry (if any) not in yet.
    bool stillOld(const QString &name) const
    {
        return present(child(m_target, name)) && !present(child(m_aside, name))
               && (!m_journal.in.contains(name) || present(child(m_staging, name)));
    }

    QString m_target;
    QString m_aside;
    QString m_staging;
    const Journal &m_journal;
    mutable int m_moves = 0;
};

// Every entry of the folder whose name begins with prefix, letter case as it is (a user's ".QV-Saving-" folder
// is none of the IDE's), links and files too.
QStringList entriesNamed(const QString &target, const QString &prefix)
{
    return QDir(target).entryList({prefix + QLatin1Char('*')},
                                  QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::CaseSensitive);
}

class LeftoverSweep
{
public:
    explicit LeftoverSweep(const QString &target) : m_target(target) {}

    Leftovers run()
    {
        for (const QString &name : entriesNamed(m_target, kAsidePrefix)) {
            // Held while it is followed: a second IDE's open at the same time leaves it to this one.
            FolderLock lock(child(m_target, name), HeldFolder::Kind::Aside);
            if (lock.live())
                leaveRunning(name, lock);
            else
                followAside(name, lock);
        }
        for (const QString &prefix : kStagingPrefixes) {
            for (const QString &name : entriesNamed(m_target, prefix)) {
                FolderLock lock(child(m_target, name), HeldFolder::Kind::Staging);
                if (lock.live())
                    noteRunning(name, lock);
                // Kept for a journal that could not be read, which may name it: named as well.
                else if (m_keepStagings && !m_inUse.contains(name))
                    m_outcome.kept.append(name);
                if (m_keepStagings || m_outcome.kept.contains(name) || m_inUse.contains(name) || lock.live()
                    || !ownFolder(child(m_target, name)))
                    continue;
                // A folder of the user's that only bears such a name stays, and is named.
                if (lock.state() == FolderLock::State::Unmarked) {
                    m_outcome.kept.append(name);
                    continue;
                }
                // A save killed before its swap (its staged entries still there) takes back what it wrote
                // through links.
                if (holdsStagedEntries(child(m_target, name)) && !takeBackLinkWrites(child(m_target, name)))
                    continue;
                lock.release();
                QDir(child(m_target, name)).removeRecursively();
            }
        }
        m_outcome.kept.removeDuplicates();
        return m_outcome;
    }

private:
    // What a save whose staging folder this is wrote through links, taken back; false where some could not be,
    // which keeps the folder for the user.
    bool takeBackLinkWrites(const QString &staging)
    {
        const LinkWritesLog::Undone undone = LinkWritesLog::undo(child(staging, kLinkWrites));
        m_outcome.changedSince += undone.changedSince;
        m_outcome.notPutBack += undone.notPutBack;
        m_outcome.notTakenBack += undone.notTakenBack;
        if (undone.noted && undone.notTakenBack.isEmpty())
            m_outcome.rolledBack = true;
        return undone.notTakenBack.isEmpty();
    }

    static bool holdsStagedEntries(const QString &staging)
    {
        QStringList entries = QDir(staging).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        entries.removeAll(kStagingMark);
        entries.removeAll(kLinkWrites);
        return !entries.isEmpty();
    }

    // This process's own are no other's.
    void noteRunning(const QString &name, const FolderLock &lock)
    {
        if (!lock.own())
            m_outcome.running.append(runningProcessNote(name, lock));
    }

    // An aside folder a running save (or another IDE's open following it) holds: the staging folder its journal
    // names is that save's too.
    void leaveRunning(const QString &name, const FolderLock &lock)
    {
        noteRunning(name, lock);
        Journal journal;
        if (Journal::read(child(m_target, name), &journal) != Journal::Read::NotUnderstood)
            m_inUse.append(journal.staging);
    }

    void keep(const QString &aside, const QString &staging = QString())
    {
        m_outcome.kept.append(aside);
        if (!staging.isEmpty() && present(child(m_target, staging)))
            m_outcome.kept.append(staging);
    }

    void followAside(const QString &name, FolderLock &lock)
    {
        const QString aside = child(m_target, name);
        Journal journal;
        const bool own = ownFolder(aside);
        const bool hasJournal = QFileInfo(child(aside, kJournal)).isFile();
        if (!own) {
            // Another account's save or a link: not this user's to follow; a finished one needs no word, a
            // journal without its end line as an earlier IDE wrote it too.
            const Journal::Read read = hasJournal ? Journal::read(aside, &journal) : Journal::Read::NotUnderstood;
            if (read == Journal::Read::NotUnderstood)
                m_keepStagings = true;
            if (read != Journal::Read::NotUnderstood && finished(journal, aside))
                m_inUse.append(journal.staging);
            else
                keep(name, journal.staging);
            return;
        }
        if (!hasJournal) {
            lock.release();
            removeOldCopies(name);
            return;
        }
        const Journal::Read read = Journal::read(aside, &journal);
        if (read == Journal::Read::NotUnderstood) {
            // It may name any staging folder: none is removed.
            m_keepStagings = true;
            keep(name);
            return;
        }
        const QString staging = child(m_target, journal.staging);
        if (present(staging) && !ownFolder(staging)) {
            m_inUse.append(journal.staging);
            keep(name, journal.staging);
            return;
        }
        const JournalFollower follower(m_target, aside, journal);
        if (!journal.marked()) {
            followUnproven(follower, name, journal.staging, lock);
            return;
        }
        if (follower.oldEntryChanged() || follower.stagedEntryChanged()) {
            keep(name, journal.staging);
            return;
        }
        const bool forward = read == Journal::Read::Whole && follower.canComplete();
        bool moved = forward ? follower.complete() : follower.rollBack();
        // A completion that stopped puts back what it moved: the folder keeps its old entries, named.
        if (forward && !moved)
            (void)follower.rollBack();
        if (moved)
            lock.release();
        if (!moved || !syncFolder(m_target) || !follower.removeAside()) {
            keep(name, journal.staging);
            return;
        }
        // A journal that moved nothing back changed nothing to speak of; what the save wrote through links
        // goes back with it.
        if (forward) {
            m_outcome.completed = true;
        } else if (!takeBackLinkWrites(staging)) {
            m_inUse.append(journal.staging);
            return;
        } else if (follower.moves() > 0) {
            m_outcome.rolledBack = true;
        }
        // Completed, the staging folder is empty but for its mark and what waited for a link; undone, it holds only that save's new entries.
        if (forward) {
            QFile::remove(child(staging, kStagingMark));
            QDir(child(staging, kLinkWrites)).removeRecursively();
        }
        if (forward && !QDir().rmdir(staging) && present(staging))
            keep(journal.staging);
    }

    // A journal without marks to prove its entries the save's own: never completed, and nothing of the folder
    // goes into its staging folder (which a sweep would remove); what it moved aside comes back where nothing
    // took its place. Its folders go only when nothing but the journal and the mark is left in them.
    void followUnproven(const JournalFollower &follower, const QString &name, const QString &staging, FolderLock &lock)
    {
        const bool back = follower.putBack();
        if (follower.moves() > 0)
            m_outcome.rolledBack = true;
        if (back && follower.onlyMachineryLeft() && syncFolder(m_target)) {
            lock.release();
            QFile::remove(child(child(m_target, name), kJournal));
            QFile::remove(child(child(m_target, name), kLiveMark));
            if (QDir().rmdir(child(m_target, name))) {
                QFile::remove(child(child(m_target, staging), kStagingMark));
                QDir().rmdir(child(m_target, staging));
                return;
            }
        }
        keep(name, staging);
    }

    // Every move of the journal made: the old entries aside, the new ones in, nothing left staged.
    bool finished(const Journal &journal, const QString &aside) const
    {
        const QString staging = child(m_target, journal.staging);
        const auto movedIn = [&](const QString &name) {
            return present(child(m_target, name)) && !present(child(staging, name));
        };
        const auto movedAside = [&](const QString &name) {
            return present(child(aside, name)) || !journal.in.contains(name);
        };
        return !journal.in.isEmpty() && std::all_of(journal.in.cbegin(), journal.in.cend(), movedIn)
               && std::all_of(journal.aside.cbegin(), journal.aside.cend(), movedAside);
    }

    // An aside folder without a journal: a finished swap's old entries, dropped when the folder has each of
    // them again; anything it alone holds is kept.
    void removeOldCopies(const QString &name)
    {
        const QString aside = child(m_target, name);
        const QStringList held =
            QDir(aside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        const bool copies = std::all_of(held.cbegin(), held.cend(), [this](const QString &entry) {
            return entry == kLiveMark || present(child(m_target, entry));
        });
        if (copies && QDir(aside).isReadable())
            QDir(aside).removeRecursively();
        else
            keep(name);
    }

    QString m_target;
    Leftovers m_outcome;
    QStringList m_inUse;
    bool m_keepStagings = false;
};

} // namespace

namespace {

// The folder holds the old entries a journal names, by their marks, and none of the new ones it brought.
bool holdsOldEntries(const QString &target, const Journal &journal)
{
    return std::all_of(journal.aside.cbegin(), journal.aside.cend(),
                       [&](const QString &name) { return entryMark(child(target, name)) == journal.marks.value(name); })
           && std::none_of(journal.in.cbegin(), journal.in.cend(), [&](const QString &name) {
                  return !journal.aside.contains(name) && present(child(target, name));
              });
}

} // namespace

HeldFolder::HeldFolder(const QString &folder, Kind kind)
    : m_folder(QDir::cleanPath(folder)), m_mark(markPath(folder, kind)), m_markBeside(kind == Kind::Copy)
{
    QByteArray draft = QFile::encodeName(m_mark) + ".XXXXXX";
    const int descriptor = ::mkostemp(draft.data(), O_CLOEXEC);
    // Locked before it has its name: no sweep finds the mark of a live folder unlocked. A disk that takes no
    // locks (a network share without a lock service) is saved on all the same, other processes not kept off.
    const bool locked = descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    m_unlocked = descriptor >= 0 && !locked && errno == ENOLCK;
    if (descriptor < 0 || (!locked && !m_unlocked) || ::rename(draft.constData(), QFile::encodeName(m_mark).constData()) != 0) {
        m_unlocked = false;
        m_problem = cannotWrite(m_mark, QString::fromLocal8Bit(std::strerror(errno)));
        if (descriptor >= 0) {
            ::unlink(draft.constData());
            ::close(descriptor);
        }
        return;
    }
    m_descriptor = descriptor;
    const QMutexLocker lock(&heldMutex());
    heldFolders().insert(m_folder);
}

HeldFolder::~HeldFolder()
{
    if (m_descriptor < 0)
        return;
    {
        const QMutexLocker lock(&heldMutex());
        heldFolders().remove(m_folder);
    }
    ::close(m_descriptor);
    // A copy's mark lies beside it: it goes before the copy does.
    if (m_markBeside)
        QFile::remove(m_mark);
}

HeldTemporaryDir::HeldTemporaryDir(const QString &folderTemplate, HeldFolder::Kind kind) : QTemporaryDir(folderTemplate)
{
    if (isValid())
        m_held = std::make_unique<HeldFolder>(path(), kind);
}

QString HeldTemporaryDir::problem() const
{
    return !isValid() ? errorString() : m_held ? m_held->problem() : QString();
}

void setStepHook(StepHook hook)
{
    stepHook() = std::move(hook);
}

void reachedStaged()
{
    reached(-1);
}

void reachedLinkWrite()
{
    reached(-2);
}

void reachedLinkWriteWhole()
{
    reached(-4);
}

void reachedLinkWritesTakenBack()
{
    reached(-5);
}

void reachedProjectFileRead()
{
    reached(-6);
}

void reachedChecked()
{
    reached(-7);
}

SaveTurn::SaveTurn(const QString &target, int bound) : m_path(child(target, kSaveTurn))
{
    const QByteArray path = QFile::encodeName(m_path);
    // Another account's file is taken read-only: a flock needs no write.
    m_descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (m_descriptor < 0 && (errno == EACCES || errno == EROFS))
        m_descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    const bool opened = m_descriptor >= 0 && ::fstat(m_descriptor, &status) == 0;
    if (!opened && ::lstat(path.constData(), &status) != 0) {
        // A folder that takes no new file (read-only) and holds none: no other IDE saves there either.
        m_state = State::Unlockable;
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        release();
        m_state = State::NotAFile;
        return;
    }
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        bool held = false;
        if (opened) {
            if (::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0) {
                m_state = State::Held;
                return;
            }
            m_noLocks = errno == ENOLCK;
            held = errno == EWOULDBLOCK;
        } else {
            // A file this account may not open is another's turn only where the system lists a lock on it.
            held = !locksOn(status).isEmpty();
        }
        if (!held) {
            release();
            m_state = State::Unlockable;
            return;
        }
        m_holder = lockHolder(status);
        if (waited.elapsed() >= bound) {
            release();
            m_state = State::Busy;
            return;
        }
        reached(-8);
        QThread::msleep(20);
    }
}

SaveTurn::~SaveTurn()
{
    release();
}

void SaveTurn::release()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

bool isSaveTurnName(const QString &name)
{
    return name == kSaveTurn;
}

bool swapIn(const QString &target, const QString &staging, const QStringList &replaced, SwapReport *report,
            ReadDigests *known)
{
    SwapReport ignored;
    SwapReport &told = report ? *report : ignored;
    QString *why = &told.why;
    // The step that failed with the system's reason, told once everything went back.
    QString reason;
    const auto failedWriting = [&reason](const QString &path) { reason = cannotWrite(path, QString::fromLocal8Bit(std::strerror(errno))); };
    HeldTemporaryDir asideFolder(
        QStringLiteral("%1/%2%3-XXXXXX").arg(target, kAsidePrefix).arg(QCoreApplication::applicationPid()),
        HeldFolder::Kind::Aside);
    // Removed here only once nothing of the project is left in it.
    asideFolder.setAutoRemove(!asideFolder.held());
    if (!asideFolder.held()) {
        *why = asideFolder.isValid() ? asideFolder.problem() : cannotWrite(target, asideFolder.problem());
        return false;
    }
    const QString aside = asideFolder.path();
    Journal journal;
    journal.staging = QFileInfo(staging).fileName();
    // A staged file the save linked to the one it replaces is read once for both marks, and not again where the
    // save read it.
    ReadDigests own;
    ReadDigests &read = known ? *known : own;
    for (const QString &name : replaced) {
        if (!name.contains(QLatin1Char('/')) && present(child(target, name))) {
            journal.aside.append(name);
            journal.marks.insert(name, entryMark(child(target, name), &read));
        }
    }
    journal.in = QDir(staging).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    journal.in.removeAll(kStagingMark);
    journal.in.removeAll(kLinkWrites);
    for (const QString &name : qAsConst(journal.in))
        journal.stagedMarks.insert(name, entryMark(child(staging, name), &read));
    QStringList movedAside;
    QStringList movedIn;
    const auto rollBack = [&] {
        bool back = true;
        for (const QString &name : movedIn)
            back = moveEntry(child(target, name), child(staging, name)) && back;
        for (const QString &name : movedAside)
            back = moveEntry(child(aside, name), child(target, name)) && back;
        // An entry that did not come back stays with its journal for the next open.
        if (back) {
            QFile::remove(child(aside, kJournal));
            asideFolder.release();
            QFile::remove(child(aside, kLiveMark));
            QDir().rmdir(aside);
        }
        // What the folder holds is told as the journal's marks find it, not as the moves went.
        told.previousWhole = holdsOldEntries(target, journal);
        *why = reason;
        return false;
    };
    int number = 0;
    step(number);
    // The staged entries are on the disk already; the journal is, with its folder's name, before the first move.
    QString journalError;
    if (!writeFileBytes(child(aside, kJournal), journal.text(), &journalError)) {
        reason = cannotWrite(child(aside, kJournal), journalError);
        return rollBack();
    }
    if (!syncFolder(aside) || !syncFolder(target)) {
        failedWriting(target);
        return rollBack();
    }
    for (const QString &name : journal.aside) {
        step(number);
        if (!moveEntry(child(target, name), child(aside, name), &reason))
            return rollBack();
        movedAside.append(name);
    }
    for (const QString &name : journal.in) {
        step(number);
        if (!moveEntry(child(staging, name), child(target, name), &reason))
            return rollBack();
        movedIn.append(name);
    }
    if (!syncFolder(target)) {
        failedWriting(target);
        return rollBack();
    }
    step(number);
    QFile::remove(child(aside, kJournal));
    asideFolder.release();
    if (!QDir(aside).removeRecursively() && present(aside))
        told.leftAside = aside;
    return true;
}

Leftovers finishInterruptedSaves(const QString &target)
{
    return LeftoverSweep(target).run();
}

bool waitForRunningSaves(const QString &target, int bound, const std::atomic<bool> *givenUp)
{
    reached(-3);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const QStringList names = QDir(target).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
        const bool running = std::any_of(names.cbegin(), names.cend(), [&target](const QString &name) {
            if (!isSwapEntryName(name))
                return false;
            const FolderLock lock(child(target, name), isAsideEntryName(name) ? HeldFolder::Kind::Aside : HeldFolder::Kind::Staging);
            return lock.live() && !lock.own();
        });
        if (!running)
            return true;
        if (waited.elapsed() >= bound || (givenUp && *givenUp))
            return false;
        QThread::msleep(50);
    }
}

SwapWatch::SwapWatch(const QString &target) : m_target(target), m_entries(entries(target)) {}

QHash<QString, QByteArray> SwapWatch::entries(const QString &target)
{
    QHash<QString, QByteArray> found;
    for (const QString &name : QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat status {};
        if (lstatPath(child(target, name), &status))
            found.insert(name, QByteArray::number(quint64(status.st_dev)) + ':' + QByteArray::number(quint64(status.st_ino)));
    }
    return found;
}

bool SwapWatch::swappedSince() const
{
    const QHash<QString, QByteArray> now = entries(m_target);
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (isSwapEntryName(it.key()) && !m_entries.contains(it.key()))
            return true;
    }
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (!isSwapEntryName(it.key()) && now.value(it.key()) != it.value())
            return true;
    }
    return false;
}

QString stagingTemplate(const QString &target, Staging kind)
{
    return QStringLiteral("%1/%2%3-XXXXXX")
        .arg(target, kStagingPrefixes.at(kind == Staging::Save ? 0 : 1))
        .arg(QCoreApplication::applicationPid());
}

bool markStaging(const QString &staging)
{
    return writeFileBytes(child(staging, kStagingMark), QByteArray());
}

QString linkWritesFolder(const QString &staging)
{
    return child(staging, kLinkWrites);
}

QString copyTemplate(const QString &parent, const QString &kind)
{
    return QStringLiteral("%1/qv-%2-%3-XXXXXX").arg(parent, kind).arg(QCoreApplication::applicationPid());
}

void sweepLeftCopies(const QStringList &parents)
{
    for (const QString &parent : parents) {
        for (const QString &kind : {QStringLiteral("qv-saving-"), QStringLiteral("qv-snapshot-")}) {
            const QStringList names = QDir(parent).entryList({kind + QLatin1Char('*')},
                                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::CaseSensitive);
            for (const QString &name : names) {
                const QString path = child(parent, name);
                FolderLock lock(path, HeldFolder::Kind::Copy);
                // Without a mark: being made (empty still) or an earlier IDE's, which marked none.
                const bool left = lock.state() == FolderLock::State::Taken
                                  || (lock.state() == FolderLock::State::Unmarked && !QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
                if (!left || !ownFolder(path))
                    continue;
                lock.release();
                if (QDir(path).removeRecursively())
                    QFile::remove(markPath(path, HeldFolder::Kind::Copy));
            }
            // The marks of copies that went, or that a process killed before it made them.
            for (const QString &name : QDir(parent).entryList({kind + QLatin1Char('*') + kLiveMark}, QDir::Files | QDir::Hidden | QDir::CaseSensitive)) {
                const QString copy = child(parent, name.chopped(kLiveMark.size()));
                FolderLock lock(copy, HeldFolder::Kind::Copy);
                if (lock.state() != FolderLock::State::Taken || present(copy))
                    continue;
                lock.release();
                QFile::remove(child(parent, name));
            }
        }
    }
}

bool isSwapEntryName(const QString &name)
{
    return isStagingName(name) || isAsideEntryName(name);
}

bool isAsideEntryName(const QString &name)
{
    return name.startsWith(kAsidePrefix);
}

} // namespace ProjectSaveSwap
