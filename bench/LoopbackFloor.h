#pragma once

// The floor a PLC link exchange is compared with: blocking loopback servers
// that answer every request with fixed bytes, and the plain Qt clients that
// ask them. Both run in the same benchmark as the link, so the ratio holds
// whatever the machine's load.

#include "BenchStats.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

// On a virtual machine a loopback exchange takes about 10 us when the woken
// thread runs on the waker's CPU and 60-80 us when it wakes a halted CPU, and
// which of the two a thread gets changes from run to run, even between two
// identical servers. QUORVANTIS_BENCH_CPUS fixes the placement: "a,b" puts every
// server thread on CPU b and the client on CPU a (each exchange pays the
// cross-CPU wake-ups), "a" puts them all on CPU a. Server threads inherit the
// placement of the thread that creates them, so a benchmark calls
// placeServers() before it makes its servers and placeClient() after.
inline bool placeThisThread(int which)
{
    const char *spec = std::getenv("QUORVANTIS_BENCH_CPUS");
    if (!spec || !*spec)
        return false;
    int cpus[2] = {-1, -1};
    if (std::sscanf(spec, "%d,%d", &cpus[0], &cpus[1]) < 1)
        return false;
    const int cpu = cpus[which] >= 0 ? cpus[which] : cpus[0];
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}
inline void placeServers() { placeThisThread(1); }
inline void placeClient() { placeThisThread(0); }

// A TCP listener and a UDP socket on one loopback port number, each served by
// a blocking thread. TCP requests are frames of the PLC link (header, payload,
// check): `answer` gives the reply to each. Every datagram gets `datagramReply`.
class LoopbackFloorServer
{
public:
    using Answer = std::function<QByteArray(const QByteArray &frame)>;

    LoopbackFloorServer(Answer answer, QByteArray datagramReply)
        : m_answer(std::move(answer)), m_datagramReply(std::move(datagramReply))
    {
        for (int attempt = 0; attempt < 16 && !m_port; ++attempt)
            open();
        if (!m_port)
            return;
        m_tcpThread = std::thread([this] { serveTcp(); });
        m_udpThread = std::thread([this] { serveUdp(); });
    }

    ~LoopbackFloorServer()
    {
        m_stop = true;
        if (m_listener >= 0)
            ::shutdown(m_listener, SHUT_RDWR);
        if (m_udp >= 0)
            ::shutdown(m_udp, SHUT_RDWR);
        if (m_tcpThread.joinable())
            m_tcpThread.join();
        if (m_udpThread.joinable())
            m_udpThread.join();
        for (int fd : {m_listener, m_udp})
            if (fd >= 0)
                ::close(fd);
    }

    quint16 port() const { return m_port; }

private:
    void open()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener >= 0 && udp >= 0
            && ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::listen(listener, 4) == 0
            && ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0
            && ::bind(udp, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
            m_listener = listener;
            m_udp = udp;
            m_port = ntohs(address.sin_port);
            return;
        }
        for (int fd : {listener, udp})
            if (fd >= 0)
                ::close(fd);
    }

    // Each client on a thread of its own. A request usually comes in one
    // piece and is read with one call.
    void serveTcp()
    {
        std::vector<std::thread> clients;
        std::vector<int> peers;
        while (!m_stop) {
            const int peer = ::accept(m_listener, nullptr, nullptr);
            if (peer < 0)
                break;
            peers.push_back(peer);
            clients.emplace_back([this, peer] { serveClient(peer); });
        }
        for (int peer : peers)
            ::shutdown(peer, SHUT_RDWR);
        for (std::thread &t : clients)
            t.join();
        for (int peer : peers)
            ::close(peer);
    }

    void serveClient(int peer)
    {
        const int one = 1;
        ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::vector<char> buffer(70000);
        size_t held = 0;
        for (;;) {
            const ssize_t r = ::recv(peer, buffer.data() + held, buffer.size() - held, 0);
            if (r <= 0)
                return;
            held += size_t(r);
            while (held >= 8) {
                const auto *b = reinterpret_cast<const quint8 *>(buffer.data());
                const size_t whole = 10 + (size_t(b[4]) << 24 | size_t(b[5]) << 16 | size_t(b[6]) << 8 | b[7]);
                if (whole > buffer.size())
                    return;
                if (held < whole)
                    break;
                const QByteArray reply = m_answer(QByteArray::fromRawData(buffer.data(), int(whole)));
                if (::send(peer, reply.constData(), size_t(reply.size()), 0) != ssize_t(reply.size()))
                    return;
                std::copy(buffer.begin() + long(whole), buffer.begin() + long(held), buffer.begin());
                held -= whole;
            }
        }
    }

    void serveUdp()
    {
        char request[2048];
        while (!m_stop) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(m_udp, request, sizeof request, 0, reinterpret_cast<sockaddr *>(&from), &length);
            if (n <= 0)
                return;
            ::sendto(m_udp, m_datagramReply.constData(), size_t(m_datagramReply.size()), 0,
                     reinterpret_cast<sockaddr *>(&from), length);
        }
    }

    Answer m_answer;
    QByteArray m_datagramReply;
    int m_listener = -1;
    int m_udp = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_tcpThread;
    std::thread m_udpThread;
};

// The plain client: the request out, the whole reply of the given size back,
// with blocking waits of Qt sockets. Nanoseconds, or -1 without a reply.
inline qint64 tcpRoundTrip(QTcpSocket &socket, const QByteArray &request, int replySize)
{
    QElapsedTimer clock;
    clock.start();
    socket.write(request);
    socket.waitForBytesWritten(1000);
    qint64 got = 0;
    while (got < replySize && socket.waitForReadyRead(1000))
        got += socket.read(replySize - got).size();
    return got < replySize ? -1 : clock.nsecsElapsed();
}

inline qint64 udpRoundTrip(QUdpSocket &socket, const QByteArray &request, quint16 port, int replySize)
{
    QElapsedTimer clock;
    clock.start();
    socket.writeDatagram(request, QHostAddress::LocalHost, port);
    if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(1000))
        return -1;
    const QByteArray reply = socket.receiveDatagram().data();
    return reply.size() < replySize ? -1 : clock.nsecsElapsed();
}
