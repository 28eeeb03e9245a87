#include "ProjectIdentity.h"

#include <foundation/files/FileBytes.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QUuid>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ProjectIdentity {

namespace {

const QString kFileName = QStringLiteral(".QvProjectId");
// How often a mend looks again at what lies at the mark's name after others replaced it meanwhile.
constexpr int kMendLooks = 8;
// A mark is one line; anything longer is not one.
constexpr qint64 kMostMarkBytes = 256;

QByteArray markPath(const QString &folder)
{
    return QFile::encodeName(folder + QLatin1Char('/') + kFileName);
}

bool writeAll(int descriptor, const QByteArray &bytes)
{
    return writeDescriptorBytes(descriptor, bytes) && ::fsync(descriptor) == 0;
}

// The id a mark's bytes hold: exactly one id in its canonical form, on one line, nothing else.
QString idOf(QByteArray bytes)
{
    if (bytes.endsWith('\n'))
        bytes.chop(bytes.endsWith("\r\n") ? 2 : 1);
    if (bytes.size() != 36)
        return QString();
    for (int i = 0; i < bytes.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? bytes.at(i) != '-' : !std::isxdigit(static_cast<unsigned char>(bytes.at(i))))
            return QString();
    }
    const QUuid id = QUuid::fromString(QLatin1String(bytes));
    return id.isNull() ? QString() : id.toString(QUuid::WithoutBraces);
}

// A new mark's file under a name of its own beside the mark, locked while this lives: the next open or save
// removes a draft only where no process holds it (one a kill left).
class Draft
{
public:
    Draft(const QString &folder, const QString &id)
    {
        // Another IDE's clearing may remove a draft in the moment between its making and its lock: it is made
        // again then.
        for (int attempt = 0; attempt < kAttempts && !m_written; ++attempt) {
            if (m_descriptor >= 0)
                ::close(m_descriptor);
            m_path = markPath(folder) + ".XXXXXX";
            m_descriptor = ::mkstemp(m_path.data());
            if (m_descriptor < 0)
                return;
            (void)::flock(m_descriptor, LOCK_EX);
            struct stat held {};
            struct stat named {};
            const bool stillNamed = ::fstat(m_descriptor, &held) == 0 && ::lstat(m_path.constData(), &named) == 0
                                    && held.st_ino == named.st_ino && held.st_dev == named.st_dev;
            if (!stillNamed)
                continue;
            m_written = writeAll(m_descriptor, id.toLatin1() + '\n') && ::fchmod(m_descriptor, 0644) == 0;
            if (!m_written) {
                ::unlink(m_path.constData());
                return;
            }
        }
    }
    ~Draft()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Draft(const Draft &) = delete;
    Draft &operator=(const Draft &) = delete;

    // Empty where none could be written.
    QByteArray path() const { return m_written ? m_path : QByteArray(); }

private:
    static constexpr int kAttempts = 16;
    QByteArray m_path;
    int m_descriptor = -1;
    bool m_written = false;
};

// The drafts a process killed while it wrote a mark left beside it: this account's files no process holds.
void removeLeftDrafts(const QString &folder)
{
    const QStringList drafts = QDir(folder).entryList({kFileName + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    for (const QString &name : drafts) {
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        const int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        struct stat status {};
        if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()
            && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(descriptor);
    }
}

// The mark made under a name of its own first and given its name only if none took it meanwhile (another IDE
// marking at once, which is told this one); where the disk cannot rename so, it is created only if absent.
bool createMark(const QString &folder, const QString &id)
{
    const QByteArray path = markPath(folder);
    const Draft made(folder, id);
    const QByteArray draft = made.path();
    if (draft.isEmpty())
        return false;
    if (::renameat2(AT_FDCWD, draft.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0)
        return true;
    const int renameError = errno;
    ::unlink(draft.constData());
    if (renameError != EINVAL && renameError != ENOSYS)
        return false;
    const int created = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (created < 0)
        return false;
    const bool whole = writeAll(created, id.toLatin1() + '\n');
    ::close(created);
    return whole;
}

// The lock of the file at the mark's name that is no mark, held while it is replaced: IDEs replacing it at once
// do so one after the other, and each after the first finds the mark in its place. No lock of the folder is
// taken, which another account or the user's own script may hold for as long as it likes. This one is waited
// for only while the same file lies there, which another IDE replaces in the time of one write; a process
// holding it longer for its own ends is waited for a bound, and the file is then replaced without it.
class ReplacementLock
{
public:
    ReplacementLock(const QString &folder, const Found &damaged)
        : m_path(markPath(folder)), m_damaged(damaged),
          m_descriptor(::open(m_path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC))
    {
        struct stat opened {};
        if (m_descriptor < 0 || ::fstat(m_descriptor, &opened) != 0)
            return;
        if (opened.st_ino != damaged.inode || opened.st_dev != damaged.device) {
            m_replacedMeanwhile = true;
            return;
        }
        const QDeadlineTimer deadline(kLongestWaitMs);
        while (::flock(m_descriptor, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
                return;
            if (!stillThere()) {
                m_replacedMeanwhile = true;
                return;
            }
            QThread::msleep(2);
        }
        m_replacedMeanwhile = !stillThere();
    }
    ~ReplacementLock()
    {
        if (m_descriptor >= 0) {
            const int error = errno;
            ::close(m_descriptor);
            errno = error;
        }
    }
    ReplacementLock(const ReplacementLock &) = delete;
    ReplacementLock &operator=(const ReplacementLock &) = delete;

    // Another IDE put a mark (or anything else) in its place: the caller looks again.
    bool replacedMeanwhile() const { return m_replacedMeanwhile; }

private:
    bool stillThere() const
    {
        struct stat named {};
        return ::lstat(m_path.constData(), &named) == 0 && named.st_ino == m_damaged.inode && named.st_dev == m_damaged.device;
    }

    // Far past one write of a mark and its sync on a busy disk.
    static constexpr int kLongestWaitMs = 2000;
    QByteArray m_path;
    Found m_damaged;
    int m_descriptor;
    bool m_replacedMeanwhile = false;
};

// A file that is no mark replaced by a mark in one step: readers find the one or the other, never neither.
bool replaceDamaged(const QString &folder, const QString &id)
{
    const Draft made(folder, id);
    const QByteArray draft = made.path();
    const bool replaced = !draft.isEmpty()
                          && ::renameat2(AT_FDCWD, draft.constData(), AT_FDCWD, markPath(folder).constData(), RENAME_EXCHANGE) == 0;
    const int error = errno;
    if (!draft.isEmpty())
        ::unlink(draft.constData());
    errno = error;
    return replaced;
}

} // namespace

QString fileName()
{
    return kFileName;
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Found inspect(const QString &folder)
{
    Found found;
    const QByteArray path = markPath(folder);
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return found;
        found.kind = Found::Kind::Damaged;
        found.shape = Found::Shape::Unreadable;
        found.error = errno;
        return found;
    }
    found.device = status.st_dev;
    found.inode = status.st_ino;
    found.kind = Found::Kind::NoFile;
    found.shape = S_ISDIR(status.st_mode)    ? Found::Shape::Folder
                  : S_ISLNK(status.st_mode)  ? Found::Shape::Link
                  : S_ISFIFO(status.st_mode) ? Found::Shape::Pipe
                                             : Found::Shape::Other;
    if (!S_ISREG(status.st_mode))
        return found;
    found.kind = Found::Kind::Damaged;
    // Never through a link, nor waiting on a pipe put there since.
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat opened {};
    if (descriptor < 0 || ::fstat(descriptor, &opened) != 0 || opened.st_ino != status.st_ino
        || opened.st_dev != status.st_dev) {
        found.shape = Found::Shape::Unreadable;
        found.error = descriptor < 0 ? errno : EAGAIN;
        if (descriptor >= 0)
            ::close(descriptor);
        return found;
    }
    QByteArray bytes(int(kMostMarkBytes + 1), '\0');
    const ssize_t count = ::read(descriptor, bytes.data(), size_t(bytes.size()));
    found.error = count < 0 ? errno : 0;
    ::close(descriptor);
    if (count < 0) {
        found.shape = Found::Shape::Unreadable;
        return found;
    }
    found.shape = count == 0 ? Found::Shape::Empty : Found::Shape::OtherText;
    found.id = count <= kMostMarkBytes ? idOf(bytes.left(int(count))) : QString();
    if (!found.id.isEmpty())
        found.kind = Found::Kind::Mark;
    return found;
}

QString read(const QString &folder)
{
    const Found found = inspect(folder);
    return found.kind == Found::Kind::Mark ? found.id : QString();
}

QString markIfNone(const QString &folder, const QString &id)
{
    removeLeftDrafts(folder);
    const QString held = read(folder);
    if (!held.isEmpty())
        return held;
    if (createMark(folder, id)) {
        (void)syncFolder(folder);
        return id;
    }
    return read(folder);
}

bool mend(const QString &folder, const QString &id, int *error)
{
    removeLeftDrafts(folder);
    errno = 0;
    bool written = false;
    // Looked at again after another IDE replaced the file that is no mark while this one waited for it.
    for (int look = 0; look < kMendLooks; ++look) {
        const Found found = inspect(folder);
        if (found.kind == Found::Kind::Mark)
            return true;
        if (found.kind == Found::Kind::None) {
            written = createMark(folder, id);
        } else if (found.kind == Found::Kind::Damaged) {
            const ReplacementLock replacing(folder, found);
            if (replacing.replacedMeanwhile())
                continue;
            written = replaceDamaged(folder, id);
        }
        break;
    }
    const int why = errno;
    if (written)
        (void)syncFolder(folder);
    if (written || !read(folder).isEmpty())
        return true;
    if (error)
        *error = why ? why : EIO;
    return false;
}

} // namespace ProjectIdentity
