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

// All that writes at the mark's name (clearing the drafts a kill left, making a draft, giving it the mark's name)
// is done by one IDE at a time, the folder locked meanwhile: a clearing never meets another IDE's draft between
// its making and its lock, and an IDE that finds a file that is no mark finds it so until it replaces it. Another
// account that can read the folder can hold its lock as long as it likes: it is waited for a while only, and the
// marking then goes on unlocked rather than hold the IDE's open or save.
class MarkingLock
{
public:
    explicit MarkingLock(const QString &folder)
        : m_descriptor(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        const QDeadlineTimer deadline(kMarkingLockWaitMs);
        while (m_descriptor >= 0 && ::flock(m_descriptor, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                ::close(m_descriptor);
                m_descriptor = -1;
                break;
            }
            QThread::msleep(5);
        }
    }
    ~MarkingLock()
    {
        if (m_descriptor >= 0) {
            const int error = errno;
            ::close(m_descriptor);
            errno = error;
        }
    }
    MarkingLock(const MarkingLock &) = delete;
    MarkingLock &operator=(const MarkingLock &) = delete;

private:
    // Far past what IDEs marking at once hold it for, each a draft's write and sync.
    static constexpr int kMarkingLockWaitMs = 5000;
    int m_descriptor;
};

// A new mark's file under a name of its own beside the mark, locked while this lives: the next open or save
// removes a draft only where no process holds it (one a kill left).
class Draft
{
public:
    Draft(const QString &folder, const QString &id)
    {
        m_path = markPath(folder) + ".XXXXXX";
        m_descriptor = ::mkstemp(m_path.data());
        if (m_descriptor < 0)
            return;
        (void)::flock(m_descriptor, LOCK_EX);
        // One that a process without the folder's lock removed before it was locked is none.
        struct stat held {};
        struct stat named {};
        m_written = ::fstat(m_descriptor, &held) == 0 && ::lstat(m_path.constData(), &named) == 0
                    && held.st_ino == named.st_ino && held.st_dev == named.st_dev
                    && writeAll(m_descriptor, id.toLatin1() + '\n') && ::fchmod(m_descriptor, 0644) == 0;
        if (!m_written)
            ::unlink(m_path.constData());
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
    QByteArray m_path;
    int m_descriptor = -1;
    bool m_written = false;
};

// The drafts a process killed while it wrote a mark left beside it: this account's files no process holds.
void removeLeftDrafts(const QString &folder)
{
    const QStringList drafts = QDir(folder).entryList({kFileName + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden | QDir::System);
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

// The mark made under a name of its own first and given its name only if none took it meanwhile (an IDE of
// an older make, which marks without the folder's lock); where the disk cannot rename so, it is created only
// if absent.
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
    const MarkingLock locked(folder);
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
    const MarkingLock locked(folder);
    removeLeftDrafts(folder);
    const Found found = inspect(folder);
    if (found.kind == Found::Kind::Mark)
        return true;
    errno = 0;
    const bool written = (found.kind == Found::Kind::None && createMark(folder, id))
                         || (found.kind == Found::Kind::Damaged && replaceDamaged(folder, id));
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
