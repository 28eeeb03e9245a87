#include "FileBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <utility>
#include <cstring>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString fileFaultText(const QFileDevice &file)
{
    const int code = errno;
    // Qt tells a fault it kept no reason for by its device's default text.
    const QString text = file.errorString();
    if (text != QIODevice::tr("Unknown error") || code == 0)
        return text;
    return QString::fromLocal8Bit(std::strerror(code));
}

namespace {

// The reason is taken before a cancel, which replaces it with its own.
void noteFailure(const QFileDevice &file, QString *error)
{
    if (!error)
        return;
    *error = file.error() != QFileDevice::NoError
                 ? fileFaultText(file)
                 : QCoreApplication::translate("FileBytes", "the file was not written whole");
}

} // namespace

bool readFileBytes(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

namespace {

thread_local QString scratchRoot;
thread_local HeldScratchFiles *heldScratch = nullptr;
thread_local bool holdingScratch = false;

bool underScratchRoot(const QString &path)
{
    return !scratchRoot.isEmpty() && QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(scratchRoot);
}

bool writeInPlace(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        noteFailure(file, error);
        return false;
    }
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            noteFailure(file, error);
            return false;
        }
        done += written;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        noteFailure(file, error);
        return false;
    }
    return true;
}

} // namespace

bool holdScratchFile(const QString &path, const QByteArray &bytes)
{
    if (!heldScratch || !holdingScratch)
        return false;
    heldScratch->m_files.emplace_back(path, bytes);
    return true;
}

bool holdScratchWriter(const QString &folder, ScratchWriter writer)
{
    if (!heldScratch || !underScratchRoot(folder))
        return false;
    heldScratch->m_writers.push_back(std::move(writer));
    return true;
}

namespace {

bool writeWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    if (underScratchRoot(path))
        return holdScratchFile(path, bytes) || writeInPlace(path, bytes, error);
    // Unbuffered, so that a full disk shows in the write with its reason.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        noteFailure(file, error);
        return false;
    }
    // A short write is tried again: the second try fails with the reason.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            noteFailure(file, error);
            file.cancelWriting();
            return false;
        }
        done += written;
    }
    return commitSaveFile(file, bytes.size(), error);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The writing names of an owner-only file: "." + its name + this mark + one of a few slot letters, held by its
// writer (an exclusive flock of the open file) from its making until it is renamed over the file. The names are
// known from the file's own name, so a killed writer's leftover is found without reading the folder. A name too
// long for the folder's entries is cut, a digest of the whole name telling it from others cut alike.
const char kWritingMark[] = ".qv-writing-";
const char kWritingSlots[] = "0123456789abcdef";
constexpr int kWritingSlotCount = int(sizeof kWritingSlots - 1);
constexpr int kNameMax = NAME_MAX;

OwnerOnlyWriteStepHook &ownerOnlyWriteStepHook()
{
    static OwnerOnlyWriteStepHook hook;
    return hook;
}

void reachedOwnerOnlyStep(OwnerOnlyWriteStep step)
{
    if (ownerOnlyWriteStepHook())
        ownerOnlyWriteStepHook()(step);
}

// "." + name + mark, cut to leave room for the slot letter within the longest name an entry may have.
QByteArray writingStem(const QByteArray &name)
{
    const QByteArray whole = '.' + name + kWritingMark;
    if (whole.size() + 1 <= kNameMax)
        return whole;
    const QByteArray digest = QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(8);
    const int kept = kNameMax - 1 - int(sizeof kWritingMark - 1) - 1 - 1 - digest.size();
    return '.' + name.left(kept) + '~' + digest + kWritingMark;
}

QByteArray writingName(const QByteArray &stem, int slot)
{
    return stem + kWritingSlots[slot];
}

// Whether fd is open on the file the folder names so now.
bool namesTheOpenFile(int folderFd, const QByteArray &name, int fd)
{
    struct stat named, opened;
    return ::fstatat(folderFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &opened) == 0
           && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
}

// Removes the writing names of the file that a killed writer left: a regular file of this user, 0600, of one
// link, that no writer holds. Anything else of such a name is left as it is.
void removeAbandonedWritings(int folderFd, const QByteArray &stem)
{
    for (int slot = 0; slot < kWritingSlotCount; ++slot) {
        const QByteArray name = writingName(stem, slot);
        // Judged before it is opened, so that no device or pipe of such a name is ever opened; then as opened.
        struct stat named, opened;
        if (::fstatat(folderFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
            continue;
        const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Judged again once held: a writer that made the name just before is left its file.
        if (::fstat(fd, &opened) == 0 && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev
            && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() && (opened.st_mode & 07777) == 0600
            && opened.st_nlink == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && namesTheOpenFile(folderFd, name, fd))
            ::unlinkat(folderFd, name.constData(), 0);
        ::close(fd);
    }
}

bool writeAllTo(int fd, const QByteArray &bytes)
{
    bool ok = true;
    for (qint64 done = 0; ok && done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        ok = written > 0 || (written < 0 && errno == EINTR);
        done += qMax<ssize_t>(written, 0);
    }
    return ok;
}

// Gives the unnamed file open at fd a free writing name; false when none could be linked.
bool linkUnderWritingName(int folderFd, int fd, const QByteArray &stem, QByteArray &name)
{
    const QByteArray open = "/proc/self/fd/" + QByteArray::number(fd);
    for (int slot = 0; slot < kWritingSlotCount; ++slot) {
        name = writingName(stem, slot);
        if (::linkat(AT_FDCWD, open.constData(), folderFd, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// A new file under a free writing name, held before anything is written to it. Between its making and its lock
// another writer's clean-up may take it for a killed one's and remove it: it is made again then.
int makeUnderWritingName(int folderFd, const QByteArray &stem, QByteArray &name)
{
    for (int attempt = 0; attempt < 4 * kWritingSlotCount; ++attempt) {
        name = writingName(stem, attempt % kWritingSlotCount);
        const int fd = ::openat(folderFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return -1;
        if (fd < 0)
            continue;
        const bool locked = ::flock(fd, LOCK_EX) == 0;
        const bool ours = namesTheOpenFile(folderFd, name, fd);
        if (locked && ours)
            return fd;
        if (ours)
            ::unlinkat(folderFd, name.constData(), 0);
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// The file's bytes in a new 0600 file of its folder, written and synced while it has no name (O_TMPFILE) where
// the file system allows and the file can then be linked (through /proc), else under its writing name; the open
// file is locked all along. Gives the open file and its writing name; -1 on failure, errno telling why.
int writeUnderWritingName(int folderFd, const QByteArray &stem, const QByteArray &bytes, QByteArray &name,
                          bool unnamedFirst = true)
{
    int fd = unnamedFirst ? ::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    const bool unnamed = fd >= 0;
    if (unnamed && ::flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return -1;
    }
    if (!unnamed)
        fd = makeUnderWritingName(folderFd, stem, name);
    if (fd < 0)
        return -1;
    const auto fail = [&] {
        const int code = errno;
        if (!unnamed)
            ::unlinkat(folderFd, name.constData(), 0);
        ::close(fd);
        errno = code;
        return -1;
    };
    reachedOwnerOnlyStep(OwnerOnlyWriteStep::Made);
    if (!writeAllTo(fd, bytes))
        return fail();
    reachedOwnerOnlyStep(OwnerOnlyWriteStep::Written);
    if (::fdatasync(fd) != 0)
        return fail();
    reachedOwnerOnlyStep(OwnerOnlyWriteStep::Synced);
    if (unnamed && !linkUnderWritingName(folderFd, fd, stem, name)) {
        ::close(fd);
        return writeUnderWritingName(folderFd, stem, bytes, name, false);
    }
    reachedOwnerOnlyStep(OwnerOnlyWriteStep::Named);
    return fd;
}

// A private file is written into a temporary file of its folder, made 0600 before it holds a byte, and renamed over
// the path: rename replaces a link found there instead of following it, as QSaveFile would, to a file elsewhere (or
// to a new one where the link dangles). The temporary has a name only from its sync to its rename where the file
// system allows unnamed files; a name a killed writer left is removed at the next write of the file.
bool writeOwnerOnlyInLinksPlace(const QString &path, const QByteArray &bytes, QString *error)
{
    const auto fail = [error] {
        if (error)
            *error = systemError();
        return false;
    };
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    // As QSaveFile does: a file this process may not write is not replaced by one it may.
    if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(native.constData(), W_OK) != 0)
        return fail();
    const QFileInfo info(path);
    const int folderFd = ::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return fail();
    const QByteArray name = QFile::encodeName(info.fileName());
    const QByteArray stem = writingStem(name);
    removeAbandonedWritings(folderFd, stem);
    QByteArray temporary;
    const int fd = writeUnderWritingName(folderFd, stem, bytes, temporary);
    bool ok = fd >= 0 || fail();
    if (ok && ::renameat(folderFd, temporary.constData(), folderFd, name.constData()) != 0) {
        ok = fail();
        ::unlinkat(folderFd, temporary.constData(), 0);
    }
    if (ok)
        reachedOwnerOnlyStep(OwnerOnlyWriteStep::Renamed);
    if (fd >= 0 && ::close(fd) != 0 && ok)
        ok = fail();
    ::close(folderFd);
    return ok;
}

} // namespace

QByteArray textFileBytes(const QString &text)
{
    return (text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n')).toUtf8();
}

bool HeldScratchFiles::writeAll(QString *error) const
{
    for (const auto &file : m_files) {
        if (!writeInPlace(file.first, file.second, error))
            return false;
    }
    for (const ScratchWriter &writer : m_writers) {
        if (!writer(error))
            return false;
    }
    return true;
}

ScratchWriteScope::ScratchWriteScope(const QString &root, HeldScratchFiles *held)
    : m_previous(scratchRoot)
    , m_previousHeld(heldScratch)
{
    QString folder = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    scratchRoot = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    heldScratch = held;
}

ScratchWriteScope::~ScratchWriteScope()
{
    scratchRoot = m_previous;
    heldScratch = m_previousHeld;
}

ScratchWriteHold::ScratchWriteHold()
    : m_previous(std::exchange(holdingScratch, true))
{
}

ScratchWriteHold::~ScratchWriteHold()
{
    holdingScratch = m_previous;
}

bool writeFileBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeWhole(path, bytes, error);
}

bool writeOwnerOnlyFileBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeOwnerOnlyInLinksPlace(path, bytes, error);
}

void setOwnerOnlyWriteStepHook(OwnerOnlyWriteStepHook hook)
{
    ownerOnlyWriteStepHook() = std::move(hook);
}

bool openOwnerOnly(QFile &file, QIODevice::OpenMode mode, QString *error)
{
    const auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Opened in its own place: a link there is not followed, and a pipe is not waited on.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    else if (mode & QIODevice::NewOnly)
        flags |= O_EXCL;
    const QString path = file.fileName();
    const QByteArray native = QFile::encodeName(path);
    const QString linkRefused = QCoreApplication::translate("FileBytes", "%1 is a link, which is never written through").arg(path);
    const QString notOwn = QCoreApplication::translate("FileBytes", "%1 is not a plain file of this user's own").arg(path);
    struct stat st;
    // Judged before it is opened, so that no pipe or device is opened; then as opened.
    if (::lstat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return refuse(S_ISLNK(st.st_mode) ? linkRefused : notOwn);
    const int fd = ::open(native.constData(), flags, 0600);
    if (fd < 0 && errno == ELOOP)
        return refuse(linkRefused);
    if (fd < 0)
        return refuse(systemError());
    const auto refuseOpen = [&](const QString &reason) {
        ::close(fd);
        return refuse(reason);
    };
    if (::fstat(fd, &st) != 0)
        return refuseOpen(systemError());
    // Only a plain file of this account's alone takes a mode or loses its bytes here: not another's, a device, a
    // pipe or a name that is one of several of a file.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1)
        return refuseOpen(notOwn);
    const bool truncate = !(mode & (QIODevice::Append | QIODevice::NewOnly));
    const int status = ::fcntl(fd, F_GETFL);
    if ((st.st_mode & 0777) != 0600 && ::fchmod(fd, 0600) != 0)
        return refuseOpen(systemError());
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 || (truncate && ::ftruncate(fd, 0) != 0))
        return refuseOpen(systemError());
    const QIODevice::OpenMode kept = (mode & ~(QIODevice::NewOnly | QIODevice::Truncate)) | QIODevice::WriteOnly;
    if (file.open(fd, kept, QFileDevice::AutoCloseHandle))
        return true;
    return refuseOpen(file.errorString());
}

bool makeOwnerOnlyFolder(const QString &folder, QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QString path = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    if (folder.trimmed().isEmpty())
        return fail(QCoreApplication::translate("FileBytes", "no folder named"));
    const QString parent = QFileInfo(path).path();
    if (!QDir().mkpath(parent))
        return fail(QCoreApplication::translate("FileBytes", "cannot create %1").arg(parent));
    const QByteArray native = QFile::encodeName(path);
    // Made with its mode, so that it is never open to others, not even briefly.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return fail(QCoreApplication::translate("FileBytes", "cannot create %1: %2").arg(path, systemError()));
    struct stat st;
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return fail(QCoreApplication::translate("FileBytes", "%1 is not a folder of this user").arg(path));
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return fail(QCoreApplication::translate("FileBytes", "cannot make %1 private").arg(path));
    return true;
}

bool commitSaveFile(QSaveFile &file, qint64 expectedSize, QString *error)
{
    // A short write (a full disk, a file size limit) passes write() and
    // commit() unnoticed while it sits in the device's buffer; the size on
    // disk after the flush tells.
    if (!file.flush() || file.size() != expectedSize) {
        noteFailure(file, error);
        file.cancelWriting();
        return false;
    }
    if (file.commit())
        return true;
    noteFailure(file, error);
    return false;
}

bool writeDescriptorBytes(int descriptor, const QByteArray &bytes)
{
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t written = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool syncFolder(const QString &folder, QString *error)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (!synced && error)
        *error = systemError();
    if (fd >= 0)
        ::close(fd);
    return synced;
}

bool canReplaceFile(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() || (info.isFile() && info.isWritable());
}
