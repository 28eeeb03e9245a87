#include "FileBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <cstring>
#include <dirent.h>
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

// The writing name of an owner-only file: "." + its name + this mark + six letters or digits, held by its writer
// (an exclusive flock of the open file) from its making until it is renamed over the file.
const char kWritingMark[] = ".qv-writing-";
constexpr int kWritingLetters = 6;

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

bool isWritingLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Removes the writing names of the file that a killed writer left: a regular file of this user, 0600, of one
// link, that no writer holds. Anything else of such a name is left as it is.
void removeAbandonedWritings(const QByteArray &folder, const QByteArray &prefix)
{
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *entries = folderFd >= 0 ? ::fdopendir(folderFd) : nullptr;
    if (!entries) {
        if (folderFd >= 0)
            ::close(folderFd);
        return;
    }
    while (const dirent *entry = ::readdir(entries)) {
        const char *name = entry->d_name;
        if (std::strncmp(name, prefix.constData(), size_t(prefix.size())) != 0
            || std::strlen(name) != size_t(prefix.size() + kWritingLetters)
            || !std::all_of(name + prefix.size(), name + prefix.size() + kWritingLetters, isWritingLetter))
            continue;
        // Judged before it is opened, so that no device or pipe of such a name is ever opened; then as opened.
        struct stat named, opened;
        if (::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
            continue;
        const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::fstat(fd, &opened) == 0 && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev
            && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() && (opened.st_mode & 07777) == 0600
            && opened.st_nlink == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folderFd, name, 0);
        ::close(fd);
    }
    ::closedir(entries);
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

// Gives the unnamed file open at fd a free writing name (prefix + letters); false when none could be linked.
bool linkUnderWritingName(int fd, const QByteArray &prefix, QByteArray &name)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QByteArray open = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (int i = 0; i < kWritingLetters; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        if (::linkat(AT_FDCWD, open.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// The file's bytes in a new 0600 file of its folder, written and synced while it has no name (O_TMPFILE) where
// the file system allows and the file can then be linked (through /proc), else under its writing name; the open
// file is locked all along. Gives the open file and its writing name; -1 on failure, errno telling why.
int writeUnderWritingName(const QByteArray &folder, const QByteArray &prefix, const QByteArray &bytes, QByteArray &name,
                          bool unnamedFirst = true)
{
    int fd = unnamedFirst ? ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    const bool unnamed = fd >= 0;
    if (!unnamed) {
        name = prefix + QByteArray(kWritingLetters, 'X');
        fd = ::mkostemp(name.data(), O_CLOEXEC);
    }
    if (fd < 0)
        return -1;
    const auto fail = [&] {
        const int code = errno;
        if (!unnamed)
            ::unlink(name.constData());
        ::close(fd);
        errno = code;
        return -1;
    };
    if (::flock(fd, LOCK_EX) != 0)
        return fail();
    reachedOwnerOnlyStep(OwnerOnlyWriteStep::Made);
    if (!writeAllTo(fd, bytes))
        return fail();
    reachedOwnerOnlyStep(OwnerOnlyWriteStep::Written);
    if (::fdatasync(fd) != 0)
        return fail();
    reachedOwnerOnlyStep(OwnerOnlyWriteStep::Synced);
    if (unnamed && !linkUnderWritingName(fd, prefix, name)) {
        ::close(fd);
        return writeUnderWritingName(folder, prefix, bytes, name, false);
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
    const QByteArray folder = QFile::encodeName(info.path());
    const QByteArray prefix = QFile::encodeName(info.path() + QLatin1String("/.") + info.fileName()) + kWritingMark;
    removeAbandonedWritings(folder, QFile::encodeName(QLatin1Char('.') + info.fileName()) + kWritingMark);
    QByteArray temporary;
    const int fd = writeUnderWritingName(folder, prefix, bytes, temporary);
    if (fd < 0)
        return fail();
    if (::rename(temporary.constData(), native.constData()) != 0) {
        fail();
        ::unlink(temporary.constData());
        ::close(fd);
        return false;
    }
    reachedOwnerOnlyStep(OwnerOnlyWriteStep::Renamed);
    return ::close(fd) == 0 || fail();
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
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    else if (mode & QIODevice::NewOnly)
        flags |= O_EXCL;
    else
        flags |= O_TRUNC;
    const QByteArray native = QFile::encodeName(file.fileName());
    const int fd = ::open(native.constData(), flags, 0600);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || ((st.st_mode & 0777) != 0600 && ::fchmod(fd, 0600) != 0)) {
        if (error)
            *error = systemError();
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    const QIODevice::OpenMode kept = (mode & ~(QIODevice::NewOnly | QIODevice::Truncate)) | QIODevice::WriteOnly;
    if (file.open(fd, kept, QFileDevice::AutoCloseHandle))
        return true;
    if (error)
        *error = file.errorString();
    ::close(fd);
    return false;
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
