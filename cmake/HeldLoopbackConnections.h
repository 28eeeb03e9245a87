#pragma once

#include <QString>

#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

// TCP connections over loopback held open, both ends in this process, as a
// busy machine holds them (a browser, a database, a build): the kernel's
// socket tables then run to as many rows as sockets. The descriptors are not
// inherited by the programs a test starts.
namespace QuorvantisTest {

class HeldLoopbackConnections
{
public:
    explicit HeldLoopbackConnections(int connections)
    {
        if (!allowDescriptors(2 * rlim_t(connections) + 1024)) {
            m_problem = QStringLiteral("the descriptor limit stays below %1").arg(2 * connections + 1024);
            return;
        }
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 64) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            m_problem = QStringLiteral("no loopback listener");
            return;
        }
        for (int i = 0; i < connections; ++i) {
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (client < 0)
                break;
            m_held.push_back(client);
            if (::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
                break;
            const int server = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (server < 0)
                break;
            m_held.push_back(server);
        }
        if (count() < connections)
            m_problem = QStringLiteral("only %1 of %2 connections could be opened").arg(count()).arg(connections);
    }
    // Each end is reset rather than closed in order: a closed connection waits out its TIME_WAIT in the
    // kernel's table, and thousands of them from every test that ran in the last minute fill it.
    ~HeldLoopbackConnections()
    {
        const linger reset{1, 0};
        for (int fd : m_held) {
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            ::close(fd);
        }
        if (m_listener >= 0)
            ::close(m_listener);
    }
    HeldLoopbackConnections(const HeldLoopbackConnections &) = delete;
    HeldLoopbackConnections &operator=(const HeldLoopbackConnections &) = delete;

    int count() const { return int(m_held.size() / 2); }
    // The server's end of connection i, as an accept gave it.
    int acceptedSocket(int i) const { return m_held.at(size_t(2 * i + 1)); }
    // Why fewer connections than asked are held; empty when all are.
    QString problem() const { return m_problem; }

private:
    // Raises the soft limit of descriptors, and the hard one where the account may.
    static bool allowDescriptors(rlim_t wanted)
    {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return false;
        if (limit.rlim_cur >= wanted)
            return true;
        limit.rlim_cur = wanted;
        if (limit.rlim_max < wanted)
            limit.rlim_max = wanted;
        if (::setrlimit(RLIMIT_NOFILE, &limit) == 0)
            return true;
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= wanted;
    }

    int m_listener = -1;
    std::vector<int> m_held;
    QString m_problem;
};

} // namespace QuorvantisTest
