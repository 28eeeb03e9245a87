#include "LinkFreeFile.h"

#include <QFile>
#include <QStringList>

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

LinkFreeRead refusedOrAbsent()
{
    return errno == ENOENT ? LinkFreeRead::Absent : LinkFreeRead::Refused;
}

} // namespace

LinkFreeRead readLinkFreeFile(const QString &root, const QString &relative, qint64 maxBytes, QByteArray *bytes)
{
    const QStringList parts = relative.split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral("..")) || parts.contains(QString()))
        return LinkFreeRead::Refused;
    auto folder = std::make_unique<Descriptor>(
        ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder->fd() < 0)
        return refusedOrAbsent();
    for (int i = 0; i + 1 < parts.size(); ++i) {
        auto next = std::make_unique<Descriptor>(::openat(folder->fd(), QFile::encodeName(parts.at(i)).constData(),
                                                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next->fd() < 0)
            return refusedOrAbsent();
        folder = std::move(next);
    }
    const Descriptor file(::openat(folder->fd(), QFile::encodeName(parts.last()).constData(),
                                   O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (file.fd() < 0)
        return refusedOrAbsent();
    struct stat st;
    if (::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes)
        return LinkFreeRead::Refused;
    QByteArray read(int(st.st_size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < read.size()) {
        const ssize_t n = ::read(file.fd(), read.data() + done, size_t(read.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return LinkFreeRead::Refused;
        done += n;
    }
    *bytes = read;
    return LinkFreeRead::Read;
}
