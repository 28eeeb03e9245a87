#pragma once

#include <QFile>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>

#include <cerrno>
#include <ctime>
#include <random>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace QuorvantisTest {

// The lowest port the kernel hands out for a listen on port 0 or an outgoing connection.
inline int ephemeralPortsFrom()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    bool ok = false;
    const int low = range.open(QIODevice::ReadOnly) ? QString::fromLatin1(range.readAll()).simplified().section(' ', 0, 0).toInt(&ok) : 0;
    return ok && low > 12000 ? low : 32768;
}

// Whether no other test program, of this suite or of a copy of it running beside, was handed the port lately: a
// mark per port in one folder of the machine, taken by whoever creates it, or renews it once it is two minutes old.
inline bool reservePort(quint16 port)
{
    static const QByteArray folder = QByteArrayLiteral("/tmp/quorvantis-test-ports");
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return true; // no folder for the marks: the probe alone decides
    const QByteArray mark = folder + '/' + QByteArray::number(port);
    const int fd = ::open(mark.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    struct stat status = {};
    if (errno != EEXIST || ::stat(mark.constData(), &status) != 0)
        return true;
    if (::time(nullptr) - status.st_mtime < 120)
        return false;
    return ::utime(mark.constData(), nullptr) == 0;
}

// The one port of that range a browser refuses to open a page on (net::ERR_UNSAFE_PORT).
constexpr quint16 kBrowserRefusedPort = 10080;

// A loopback port free at the moment of asking, below the kernel's ephemeral range: a program that listens on it
// a while later still finds it free, for meanwhile no other test's listen on port 0 or outgoing connection is
// given it, nor another test program's pick.
inline quint16 portBelowEphemeralRange()
{
    static std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> below(10000, ephemeralPortsFrom() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const quint16 port = quint16(below(random));
        if (port == kBrowserRefusedPort)
            continue;
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port) && reservePort(probe.serverPort()))
            return probe.serverPort();
    }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A socket listening on 127.0.0.1 at a port the kernel picks, told in *port; -1 when none could be made.
inline int listenOnLoopback(int *port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(fd, 8) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// A connection to 127.0.0.1 at the port; -1 when it is refused.
inline int connectToLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

} // namespace QuorvantisTest
