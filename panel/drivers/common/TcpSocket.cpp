/*
 * Keeps one blocking TCP connection, whose transfers either move the full length or fail. A failed
 * send or receive closes the socket, so a half-moved message cannot be continued and the caller
 * has to connect again. Error texts are made from errno, which is why it is read or saved before
 * any cleanup.
 */
#include "TcpSocket.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace hmi {

namespace {

void failText(std::string *error, const char *operation)
{
    if (error)
        *error = std::string(operation) + " failed: " + std::strerror(errno);
}

} // namespace

void TcpSocket::close()
{
    if (m_fd != -1) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool TcpSocket::connectTo(const std::string &host, unsigned short port, int timeoutMs, std::string *error)
{
    close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0) {
        failText(error, "getaddrinfo");
        return false;
    }
    // Tries the resolved addresses in order, IPv4 or IPv6, and stops at the first that connects.
    // The time-out applies to each attempt, so several dead addresses add up.
    for (addrinfo *a = list; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0)
            continue;
        m_fd = fd;
        // 2500 ms becomes 2 s and 500000 us. Set before connect because on Linux the send time-out
        // bounds connecting too; 0 means no limit.
        timeval tv{};
        tv.tv_sec = timeoutMs / 1000;
        tv.tv_usec = (timeoutMs % 1000) * 1000;
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
            break;
        // Closing may overwrite errno, and the last attempt's reason is needed for the message
        // after the loop.
        const int saved = errno;
        close();
        errno = saved;
    }
    const int saved = errno;
    freeaddrinfo(list);
    errno = saved;
    if (isOpen())
        return true;
    failText(error, "connect");
    return false;
}

bool TcpSocket::sendAll(const unsigned char *data, unsigned int length, std::string *error)
{
    unsigned int done = 0;
    while (done < length) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the process.
        const ssize_t n = ::send(m_fd, data + done, length - done, MSG_NOSIGNAL);
        if (n <= 0) {
            failText(error, "send");
            close();
            return false;
        }
        done += unsigned(n);
    }
    return true;
}

bool TcpSocket::receiveExact(unsigned char *buffer, unsigned int length, std::string *error)
{
    unsigned int done = 0;
    while (done < length) {
        // TCP may deliver a message in pieces, so the loop collects them; the receive time-out
        // applies to each call, not to the whole length.
        const ssize_t n = ::recv(m_fd, buffer + done, length - done, 0);
        if (n <= 0) {
            // An orderly close sets no error number: name it rather than whatever errno last held.
            if (n == 0 && error)
                *error = "receive failed: connection closed by peer";
            else
                failText(error, "receive");
            close();
            return false;
        }
        done += unsigned(n);
    }
    return true;
}

} // namespace hmi
