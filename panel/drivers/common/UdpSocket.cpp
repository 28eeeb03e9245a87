/*
 * Exchanges request and reply datagrams over a connected UDP socket whose descriptor sits in m_fd,
 * -1 standing for none. connectTo has to succeed before transact, which gives up at once without a
 * descriptor. The error pointer may be null throughout.
 */
#include "UdpSocket.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace hmi {

namespace {

void failText(std::string *error, const char *operation, int code)
{
    if (error)
        *error = std::string(operation) + ": " + std::strerror(code);
}

} // namespace

int UdpSocket::close()
{
    if (m_fd == -1)
        return 0;
    const int result = ::close(m_fd);
    m_fd = -1;
    return result;
}

bool UdpSocket::connectTo(const std::string &host, uint16_t port, int timeoutMs, std::string *error)
{
    // Leaves m_fd at -1, so after the loop -1 means that no address worked.
    close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *list = nullptr;
    const int resolved = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (resolved != 0) {
        if (error)
            *error = std::string("getaddrinfo: ") + (resolved == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(resolved));
        return false;
    }
    int lastError = 0;
    for (addrinfo *a = list; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        timeval tv{};
        tv.tv_sec = timeoutMs / 1000;
        // The remainder in microseconds: 1500 ms becomes 1 s and 500000 us.
        tv.tv_usec = (timeoutMs % 1000) * 1000;
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        // On a datagram socket this sends nothing; it fixes the peer, so recv takes datagrams from
        // that address only.
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            m_fd = fd;
            break;
        }
        // Saved before close, which may overwrite errno.
        lastError = errno;
        ::close(fd);
    }
    freeaddrinfo(list);
    if (m_fd == -1)
        failText(error, "connect", lastError);
    return isOpen();
}

bool UdpSocket::transact(const std::vector<uint8_t> &request, std::vector<uint8_t> *response, uint32_t maxSize,
                         std::string *error)
{
    if (m_fd == -1 || !response)
        return false;
    uint8_t stale[2048];
    // Without MSG_DONTWAIT this would block on an empty queue. An empty datagram returns 0 and is
    // dropped too; one longer than the buffer is removed whole.
    while (::recv(m_fd, stale, sizeof stale, MSG_DONTWAIT) >= 0) {
    }
    const ssize_t sent = ::send(m_fd, request.data(), request.size(), MSG_NOSIGNAL);
    if (sent < 0 || size_t(sent) < request.size()) {
        failText(error, "udp send", errno);
        return false;
    }
    response->assign(maxSize, 0);
    const ssize_t got = ::recv(m_fd, response->data(), maxSize, 0);
    if (got <= 0) {
        failText(error, "udp receive", errno);
        response->clear();
        return false;
    }
    response->resize(size_t(got));
    return true;
}

} // namespace hmi
