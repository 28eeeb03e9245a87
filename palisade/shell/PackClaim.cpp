#include "PackClaim.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Hmi {

PackClaim::~PackClaim()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

PackClaim::Outcome PackClaim::claim(const QString &path, QString *problem)
{
    const QByteArray name = QFile::encodeName(path);
    // A lock of the open file, not of the process: it ends with the runtime however that ends, and a program
    // the runtime starts does not inherit it.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (problem)
            *problem = QString::fromLocal8Bit(std::strerror(errno));
        return NotClaimable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (problem)
            *problem = QString::fromLocal8Bit(std::strerror(error));
        return error == EWOULDBLOCK ? TakenByAnother : NotClaimable;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    return Claimed;
}

} // namespace Hmi
