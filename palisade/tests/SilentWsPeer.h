#pragma once

// A WebSocket client on a plain socket with a receive buffer of a few kilobytes (or of the size
// given): it does the handshake and then sends nothing more, as a stalled or vanished display would,
// and reads only what a test takes.

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class SilentWsPeer
{
public:
    explicit SilentWsPeer(int receiveBuffer = 4096) : m_receiveBuffer(receiveBuffer) {}
    SilentWsPeer(const SilentWsPeer &) = delete;
    SilentWsPeer &operator=(const SilentWsPeer &) = delete;
    ~SilentWsPeer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Runs this thread's event loop while it waits, since the gateway may run on it.
    bool open(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &m_receiveBuffer, sizeof m_receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 && errno != EINPROGRESS)
            return false;
        const QByteArray request = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                                   + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        int sent = 0;
        if (!serveUntil([&]() {
                const ssize_t n = ::send(m_fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
                sent += n > 0 ? int(n) : 0;
                return sent == request.size();
            }))
            return false;
        // Byte by byte, so that nothing after the answer's head is taken.
        QByteArray head;
        return serveUntil([&]() {
                   char c = 0;
                   while (!head.endsWith("\r\n\r\n") && ::recv(m_fd, &c, 1, 0) == 1)
                       head += c;
                   return head.endsWith("\r\n\r\n");
               })
               && head.startsWith("HTTP/1.1 101");
    }

    // Takes at most `bytes` of what was sent, answering nothing (not even a ping), and appends them to
    // *kept when given; -1 once the connection was closed.
    qint64 take(int bytes, QByteArray *kept = nullptr)
    {
        QByteArray chunk(bytes, Qt::Uninitialized);
        const ssize_t n = ::recv(m_fd, chunk.data(), size_t(bytes), 0);
        if (n > 0 && kept)
            kept->append(chunk.constData(), int(n));
        if (n > 0)
            return n;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    }

private:
    template <typename Done>
    static bool serveUntil(Done done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > 5000)
                return false;
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return true;
    }

    int m_receiveBuffer = 4096;
    int m_fd = -1;
};
