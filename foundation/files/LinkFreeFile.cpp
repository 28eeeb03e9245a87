/*
 * Reads a size-bounded regular file through POSIX descriptors in two ways: one walks down from a
 * root folder and refuses links below it, the other opens a path directly and follows them. Both
 * hand the open descriptor to one shared check and read loop, so the file judged is the file read
 * even if its name is replaced meanwhile.
 */
#include "LinkFreeFile.h"

#include <QFile>
#include <QStringList>

#include <limits>
#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Reads errno, so it must run before any other call can change it; a link met under O_NOFOLLOW
// gives a code other than ENOENT and counts as Refused.
LinkFreeRead refusedOrAbsent()
{
    return errno == ENOENT ? LinkFreeRead::Absent : LinkFreeRead::Refused;
}

constexpr int kNonBlockingRead = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Judges the file open on fd by what it is, then reads it whole into bytes (if given).
RegularFileRead readOpenedFile(const Descriptor &file, qint64 maxBytes, QByteArray *bytes)
{
    struct stat st;
    if (::fstat(file.fd(), &st) != 0)
        return RegularFileRead::Unreadable;
    if (!S_ISREG(st.st_mode))
        return RegularFileRead::NotAFile;
    // The second bound keeps the int conversion below from overflowing when maxBytes is larger.
    if (st.st_size > maxBytes || st.st_size > std::numeric_limits<int>::max())
        return RegularFileRead::TooLarge;
    if (!bytes)
        return RegularFileRead::Read;
    QByteArray read(int(st.st_size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < read.size()) {
        const ssize_t n = ::read(file.fd(), read.data() + done, size_t(read.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file shrank after fstat; bytes is still untouched, being assigned only
        // after a full read.
        if (n <= 0)
            return RegularFileRead::Unreadable;
        done += n;
    }
    *bytes = read;
    return RegularFileRead::Read;
}

} // namespace

LinkFreeRead readLinkFreeFile(const QString &root, const QString &relative, qint64 maxBytes, QByteArray *bytes)
{
    const QStringList parts = relative.split(QLatin1Char('/'));
    // An empty part stands for a leading, doubled or trailing slash, or an empty relative: "a//b"
    // splits into "a", "" and "b".
    if (parts.contains(QStringLiteral("..")) || parts.contains(QString()))
        return LinkFreeRead::Refused;
    auto folder = std::make_unique<Descriptor>(
        ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder->fd() < 0)
        return refusedOrAbsent();
    // O_NOFOLLOW guards only the last name of a path, so each folder is opened singly: for "a/b/c"
    // the loop opens a, then b inside it, leaving c for the final open.
    for (int i = 0; i + 1 < parts.size(); ++i) {
        auto next = std::make_unique<Descriptor>(::openat(folder->fd(), QFile::encodeName(parts.at(i)).constData(),
                                                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next->fd() < 0)
            return refusedOrAbsent();
        folder = std::move(next);
    }
    const Descriptor file(::openat(folder->fd(), QFile::encodeName(parts.last()).constData(), kNonBlockingRead | O_NOFOLLOW));
    if (file.fd() < 0)
        return refusedOrAbsent();
    return readOpenedFile(file, maxBytes, bytes) == RegularFileRead::Read ? LinkFreeRead::Read : LinkFreeRead::Refused;
}

RegularFileRead readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes)
{
    const Descriptor file(::open(QFile::encodeName(path).constData(), kNonBlockingRead));
    if (file.fd() < 0)
        return errno == ENOENT || errno == ENOTDIR ? RegularFileRead::Absent : RegularFileRead::Unreadable;
    return readOpenedFile(file, maxBytes, bytes);
}
