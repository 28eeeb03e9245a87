/*
 * Serves one HTTP request on a loopback socket and answers with a body cut into one-byte chunks.
 * The constructor opens the listener and starts a thread; serve() accepts one connection, reads
 * the whole request, then sends the head, large prepared blocks and a remainder with the end mark.
 * Each wait goes through ready(), which watches the stop flag, so the destructor can join the
 * thread without sitting out the full wait.
 */
#include "ChunkFloodServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

const QByteArray kHead = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n"
                         "Connection: close\r\n\r\n";
const QByteArray kEnd = "0\r\n\r\n";
constexpr int kFrameBytes = 6;  // "1\r\nx\r\n"
constexpr int kWaitMs = 30000;

// Waits for the socket to take or bring bytes; false after kWaitMs or once stopping.
bool ready(int socket, short events, const std::atomic<bool> &stopping)
{
    // The wait is cut into polls of 100 ms, so a raised stop flag is noticed after about one slice
    // instead of after 30 s.
    for (int waited = 0; waited < kWaitMs && !stopping; waited += 100) {
        pollfd entry{socket, events, 0};
        const int result = ::poll(&entry, 1, 100);
        if (result > 0)
            return true;
        if (result < 0 && errno != EINTR)
            return false;
    }
    return false;
}

bool sendAll(int socket, const char *data, qint64 size, const std::atomic<bool> &stopping)
{
    while (size > 0) {
        if (!ready(socket, POLLOUT, stopping))
            return false;
        // send may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the client into an error return instead of a SIGPIPE that would end the test
        // process.
        const ssize_t sent = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
        if (sent < 0 && errno != EINTR && errno != EAGAIN)
            return false;
        if (sent > 0) {
            data += sent;
            size -= sent;
        }
    }
    return true;
}

// Reads until the request's head and its Content-Length of body are in.
bool readRequest(int socket, const std::atomic<bool> &stopping)
{
    QByteArray seen;
    char buffer[4096];
    while (ready(socket, POLLIN, stopping)) {
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        seen.append(buffer, int(got));
        const int headEnd = seen.indexOf("\r\n\r\n");
        if (headEnd < 0)
            continue;
        // The search runs on a lower-cased copy because header names ignore case; positions are
        // the same in both. The 15 skips "content-length:" itself. Without the header the length
        // is 0 and the request ends with its head.
        const int at = seen.toLower().indexOf("content-length:");
        const int length = at < 0 ? 0 : seen.mid(at + 15, seen.indexOf('\r', at) - at - 15).trimmed().toInt();
        if (seen.size() >= headEnd + 4 + length)
            return true;
    }
    return false;
}

// Wraps each byte as a chunk of its own: "ab" becomes "1\r\na\r\n1\r\nb\r\n", 12 bytes for 2.
QByteArray frames(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size() * kFrameBytes);
    for (const char byte : bytes) {
        out += "1\r\n";
        out += byte;
        out += "\r\n";
    }
    return out;
}

} // namespace

ChunkFloodServer::ChunkFloodServer(const QByteArray &text, int repeats, const QByteArray &tail)
    : m_text(text), m_repeats(repeats), m_tail(tail), m_bodyBytes(qint64(text.size()) * repeats + tail.size())
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one, and getsockname then reads back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (listener >= 0)
            ::close(listener);
        return;
    }
    // Set before the thread starts, because serve() reads the listener at once. After a failed
    // setup it stays -1, no thread runs and isListening() is false.
    m_listener = listener;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

ChunkFloodServer::~ChunkFloodServer()
{
    // The order matters: raise the flag, join, and close the listener last, since the thread may
    // still be polling it.
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

QUrl ChunkFloodServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/v1/chat/completions").arg(m_port));
}

void ChunkFloodServer::serve()
{
    if (!ready(m_listener, POLLIN, m_stopping))
        return;
    const int socket = ::accept(m_listener, nullptr, nullptr);
    if (socket < 0)
        return;
    // The frames of whole repetitions of the text, written a block at a time.
    const int perBlock = qMax(1, 1024 * 1024 / qMax(1, int(m_text.size() * kFrameBytes)));
    // A text of 100 bytes takes 600 framed, so perBlock is 1747. With 4000 repetitions two blocks
    // are sent, and the remaining 506 repetitions go out with the tail. The inner qMax keeps an
    // empty text from dividing by zero.
    const QByteArray block = frames(m_text.repeated(perBlock));
    bool going = readRequest(socket, m_stopping) && sendAll(socket, kHead.constData(), kHead.size(), m_stopping);
    for (int left = m_repeats; going && left >= perBlock; left -= perBlock)
        going = sendAll(socket, block.constData(), block.size(), m_stopping);
    // The remainder carries the zero-length chunk that ends a chunked body, so it is needed even
    // when no repetition is left over.
    const QByteArray rest = frames(m_text.repeated(m_repeats % perBlock) + m_tail) + kEnd;
    if (going)
        sendAll(socket, rest.constData(), rest.size(), m_stopping);
    ::shutdown(socket, SHUT_WR);
    ::close(socket);
}
