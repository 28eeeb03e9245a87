/*
 * Finds the broker connection's socket by comparing the process's descriptors from before and
 * after a connect, then polls it together with an eventfd. The caller takes socketsTo() before
 * connecting and hands that set to watchNew() afterwards; wake() leaves a count that wait()
 * clears.
 */
#include "BrokerSocketWait.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>


namespace Hmi {

BrokerSocketWait::BrokerSocketWait() : m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

BrokerSocketWait::~BrokerSocketWait()
{
    if (m_wake >= 0)
        ::close(m_wake);
}

std::set<int> BrokerSocketWait::socketsTo(int port)
{
    std::set<int> found;
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return found;
    while (const dirent *entry = ::readdir(dir)) {
        bool number = false;
        const int fd = QByteArray(entry->d_name).toInt(&number);
        // The directory stream's own descriptor shows up in the listing too.
        if (!number || fd == ::dirfd(dir))
            continue;
        int type = 0;
        socklen_t typeLength = sizeof type;
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM
            || ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
            continue;
        // Stays -1 for other address families, which matches no real port.
        int peerPort = -1;
        if (peer.ss_family == AF_INET)
            peerPort = ntohs(reinterpret_cast<const sockaddr_in *>(&peer)->sin_port);
        else if (peer.ss_family == AF_INET6)
            peerPort = ntohs(reinterpret_cast<const sockaddr_in6 *>(&peer)->sin6_port);
        if (peerPort == port)
            found.insert(fd);
    }
    ::closedir(dir);
    return found;
}

void BrokerSocketWait::watchNew(int port, const std::set<int> &before)
{
    std::set<int> made;
    for (const int fd : socketsTo(port))
        if (!before.count(fd))
            made.insert(fd);
    // Two new sockets, say 7 and 9, cannot be told apart, so watching() then turns false.
    m_socket = made.size() == 1 ? *made.begin() : -1;
}

void BrokerSocketWait::wake()
{
    if (m_wake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }
}

void BrokerSocketWait::wait(int waitMs)
{
    // poll skips a negative descriptor, so without a socket only a wake-up or the timeout ends the
    // wait.
    pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wake, POLLIN, 0}};
    if (::poll(fds, 2, waitMs) > 0 && (fds[1].revents & POLLIN)) {
        // One read resets the counter, so three earlier wakes end one wait; left unread, it would
        // end the next poll at once.
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t taken = ::read(m_wake, &count, sizeof count);
    }
}

} // namespace Hmi
