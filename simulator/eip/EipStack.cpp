#include "EipStack.h"

#include <firmware/MessageStore.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>

namespace eipScanner {

namespace {

constexpr int kThreshold = 2;
std::atomic<void (*)(const char *)> g_sink{nullptr};

void produce(bool diagnosis, int level, const char *format, va_list args)
{
    if (kThreshold == 0 || level > kThreshold || !format)
        return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    char line[520];
    const size_t n = std::strlen(text);
    std::snprintf(line, sizeof line, n == 0 || text[n - 1] == '\n' ? "EIP:%s" : "EIP:%s\n", text);
    std::fputs(line, stderr);
    if (diagnosis)
        diagnosisLog("%s", line);
    if (auto sink = g_sink.load())
        sink(line);
}

} // namespace

void eipLog(int level, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    produce(false, level, format, args);
    va_end(args);
}

void eipLogDiag(int level, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    produce(true, level, format, args);
    va_end(args);
}

void eipSetLogSink(void (*sink)(const char *line))
{
    g_sink = sink;
}

quint32 steadyMs()
{
    using namespace std::chrono;
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool Throttle::pass(quint32 *suppressed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const quint32 now = steadyMs();
    if (m_seen && now - m_lastMs < 1000) {
        ++m_suppressed;
        return false;
    }
    *suppressed = m_suppressed;
    m_seen = true;
    m_lastMs = now;
    m_suppressed = 0;
    return true;
}

// ---- end points ----------------------------------------------------------------

EndPoint::EndPoint(const QByteArray &host, quint16 port) : m_host(host), m_port(port)
{
    m_address.sin_family = AF_INET;
    m_address.sin_port = htons(port);
    m_valid = ::inet_pton(AF_INET, host.constData(), &m_address.sin_addr) == 1;
    if (!m_valid)
        eipLog(1, "EndPoint: invalid IPv4 address \"%s\"", host.constData());
}

EndPoint::EndPoint(const sockaddr_in &address) : m_address(address), m_valid(true)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    m_host = QByteArray(text);
    m_port = ntohs(address.sin_port);
}

QByteArray EndPoint::text() const
{
    return m_host + ':' + QByteArray::number(m_port);
}

bool EndPoint::operator<(const EndPoint &other) const
{
    const int c = std::strcmp(m_host.constData(), other.m_host.constData());
    return c != 0 ? c < 0 : m_port < other.m_port;
}

// ---- sockets -------------------------------------------------------------------

namespace sockets {

QByteArray SocketError::message() const
{
    if (code == kConnectTimeout)
        return "Connection timed out";
    const char *text = std::strerror(code);
    return text ? QByteArray(text).trimmed() : QByteArray("N/A");
}

BaseSocket::~BaseSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void BaseSocket::recordSystemError()
{
    m_error.code = errno;
}

void BaseSocket::closeSocket(const char *kind)
{
    if (m_fd < 0)
        return;
    eipLog(4, "Close %s socket fd=%d", kind, m_fd);
    ::shutdown(m_fd, SHUT_RDWR);
    ::close(m_fd);
    m_fd = -1;
}

void BaseSocket::setRecvTimeout(int ms)
{
    m_recvTimeoutMs = ms;
    if (m_fd < 0)
        return;
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    (void)::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

TCPSocket::TCPSocket(const EndPoint &endPoint, int connectTimeoutMs) : BaseSocket(endPoint)
{
    if (!endPoint.valid()) {
        m_error.code = kClosedOrInvalid;
        eipLog(1, "TCPSocket: invalid EndPoint");
        return;
    }
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        recordSystemError();
        return;
    }
    eipLog(4, "Opened TCP socket fd=%d", m_fd);
    eipLog(4, "Connecting to %s", endPoint.text().constData());
    const int flags = ::fcntl(m_fd, F_GETFL);
    (void)::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
    if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&endPoint.address()), sizeof(sockaddr_in)) != 0) {
        if (errno != EINPROGRESS) {
            recordSystemError();
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        pollfd p{m_fd, POLLOUT, 0};
        const int r = ::poll(&p, 1, connectTimeoutMs);
        if (r <= 0) {
            if (r < 0 && errno != EINTR)
                recordSystemError();
            else
                m_error.code = kConnectTimeout;
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        int pending = 0;
        socklen_t size = sizeof pending;
        (void)::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &pending, &size);
        if (pending != 0) {
            m_error.code = pending;
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
    (void)::fcntl(m_fd, F_SETFL, flags);
    m_error.code = 0;
}

TCPSocket::~TCPSocket()
{
    closeSocket("TCP");
}

bool TCPSocket::Send(const QByteArray &data)
{
    if (m_fd < 0) {
        m_error.code = kClosedOrInvalid;
        return false;
    }
    eipLog(5, "Send %u bytes from TCP socket #%d.", unsigned(data.size()), m_fd);
    const ssize_t n = ::send(m_fd, data.constData(), size_t(data.size()), MSG_NOSIGNAL);
    if (n < data.size()) {
        recordSystemError();
        return false;
    }
    m_error.code = 0;
    return true;
}

bool TCPSocket::Receive(int count, QByteArray &out)
{
    if (m_fd < 0) {
        m_error.code = kClosedOrInvalid;
        out.clear();
        return false;
    }
    out = QByteArray(count, '\0');
    int got = 0;
    while (got < count) {
        const ssize_t n = ::recv(m_fd, out.data() + got, size_t(count - got), 0);
        if (n > 0) {
            eipLog(5, "Received %d bytes from TCP socket #%d.", int(n), m_fd);
            got += int(n);
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        recordSystemError();
        out.clear();
        return false;
    }
    if (got < count)
        eipLog(2, "Received from %s %d of %u", m_endPoint.text().constData(), got, unsigned(count));
    m_error.code = 0;
    return true;
}

UDPSocket::UDPSocket(const EndPoint &endPoint) : BaseSocket(endPoint)
{
    if (!endPoint.valid()) {
        m_error.code = kClosedOrInvalid;
        eipLog(1, "UDPSocket: invalid EndPoint");
        return;
    }
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (m_fd < 0) {
        recordSystemError();
        return;
    }
    eipLog(4, "Opened UDP socket fd=%d", m_fd);
}

UDPSocket::~UDPSocket()
{
    closeSocket("UDP");
}

bool UDPSocket::Send(const QByteArray &data)
{
    if (m_fd < 0) {
        m_error.code = kClosedOrInvalid;
        return false;
    }
    eipLog(5, "Send %u bytes from UDP socket #%d.", unsigned(data.size()), m_fd);
    const ssize_t n = ::sendto(m_fd, data.constData(), size_t(data.size()), 0,
                               reinterpret_cast<const sockaddr *>(&m_endPoint.address()), sizeof(sockaddr_in));
    if (n < data.size()) {
        recordSystemError();
        return false;
    }
    m_error.code = 0;
    return true;
}

bool UDPSocket::Receive(int count, QByteArray &out)
{
    if (m_fd < 0) {
        m_error.code = kClosedOrInvalid;
        out.clear();
        return false;
    }
    out.resize(count);
    socklen_t size = sizeof m_sender;
    const ssize_t n = ::recvfrom(m_fd, out.data(), size_t(count), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr *>(&m_sender), &size);
    eipLog(5, "Received %d bytes from UDP socket #%d.", int(n), m_fd);
    if (n < 0) {
        recordSystemError();
        out.clear();
        return false;
    }
    out.resize(int(n));
    m_error.code = 0;
    return true;
}

UDPBoundSocket::UDPBoundSocket(const EndPoint &endPoint) : UDPSocket(endPoint)
{
    if (m_fd < 0)
        return;
    const int one = 1;
    if (::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0
        || ::bind(m_fd, reinterpret_cast<const sockaddr *>(&endPoint.address()), sizeof(sockaddr_in)) != 0) {
        recordSystemError();
        ::close(m_fd);
        m_fd = -1;
    }
}

bool selectSockets(const std::vector<std::shared_ptr<BaseSocket>> &sockets, int timeoutMs)
{
    if (sockets.empty())
        return true;
    const quint32 deadline = steadyMs() + quint32(qMax(0, timeoutMs));
    int calls = 0;
    for (;;) {
        const int remaining = qMax(0, qint32(deadline - steadyMs()));
        std::vector<pollfd> watched;
        std::set<int> seen;
        for (const auto &s : sockets) {
            if (!s || s->fd() < 0 || seen.count(s->fd()) || watched.size() >= 64)
                continue;
            seen.insert(s->fd());
            watched.push_back(pollfd{s->fd(), POLLIN, 0});
        }
        const int ready = ::poll(watched.data(), nfds_t(watched.size()), remaining);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            eipLog(1, "selectSockets failed: %d", errno);
            return false;
        }
        if (ready == 0)
            return true;
        for (const auto &s : sockets) {
            if (!s || calls >= 64)
                continue;
            for (const pollfd &p : watched) {
                if (p.fd == s->fd() && (p.revents & POLLIN)) {
                    s->beginReceive();
                    ++calls;
                    break;
                }
            }
        }
        if (calls >= 64)
            return true;
    }
}

} // namespace sockets

// ---- byte strings --------------------------------------------------------------

bool ByteReader::take(int n)
{
    if (m_failed || n < 0 || m_at + n > m_data.size()) {
        m_failed = true;
        return false;
    }
    return true;
}

quint8 ByteReader::u8()
{
    return take(1) ? quint8(m_data[m_at++]) : 0;
}

quint16 ByteReader::u16()
{
    if (!take(2))
        return 0;
    const quint16 v = quint16(quint8(m_data[m_at]) | quint8(m_data[m_at + 1]) << 8);
    m_at += 2;
    return v;
}

quint32 ByteReader::u32()
{
    if (!take(4))
        return 0;
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | quint8(m_data[m_at + i]);
    m_at += 4;
    return v;
}

QByteArray ByteReader::bytes(int n)
{
    if (!take(n))
        return {};
    const QByteArray b = m_data.mid(m_at, n);
    m_at += n;
    return b;
}

void putU16(QByteArray &out, quint16 v)
{
    out.append(char(v));
    out.append(char(v >> 8));
}

void putU32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char(v >> (8 * i)));
}

// ---- common packet format --------------------------------------------------

CommonPacketItem CommonPacketItem::sequencedAddress(quint32 connectionId, quint32 sequence)
{
    QByteArray d;
    putU32(d, connectionId);
    putU32(d, sequence);
    return {0x8002, d};
}

CommonPacketItem CommonPacketItem::socketAddressO2T(const sockaddr_in &address)
{
    QByteArray d;
    d.append(char(0));
    d.append(char(AF_INET));
    const quint16 port = ntohs(address.sin_port);
    d.append(char(port >> 8));
    d.append(char(port));
    d.append(reinterpret_cast<const char *>(&address.sin_addr), 4);
    d.append(QByteArray(8, '\0'));
    return {0x8000, d};
}

bool CommonPacketItem::socketAddress(sockaddr_in *address) const
{
    if (data.size() < 8)
        return false;
    *address = sockaddr_in{};
    address->sin_family = AF_INET;
    address->sin_port = htons(quint16(quint8(data[2]) << 8 | quint8(data[3])));
    std::memcpy(&address->sin_addr, data.constData() + 4, 4);
    return true;
}

QByteArray CommonPacket::encode() const
{
    QByteArray out;
    putU16(out, quint16(items.size()));
    for (const CommonPacketItem &item : items) {
        putU16(out, item.typeId);
        putU16(out, quint16(item.data.size()));
        out += item.data;
    }
    return out;
}

bool CommonPacket::decode(const QByteArray &data)
{
    items.clear();
    ByteReader r(data);
    const int count = r.u16();
    while (r.remaining() > 0 && int(items.size()) < count) {
        CommonPacketItem item;
        item.typeId = r.u16();
        const int length = r.u16();
        item.data = r.bytes(length);
        if (r.failed()) {
            eipLog(1, "Wrong Common Packet format");
            items.clear();
            return false;
        }
        items.push_back(item);
    }
    return true;
}

// ---- encapsulation ---------------------------------------------------------------

QByteArray EncapsPacket::encode() const
{
    QByteArray out;
    putU16(out, command);
    putU16(out, quint16(data.size()));
    putU32(out, sessionHandle);
    putU32(out, status);
    out += senderContext.leftJustified(8, '\0', true);
    putU32(out, options);
    return out + data;
}

EncapsPacket EncapsPacket::failure(quint32 status)
{
    EncapsPacket p;
    p.status = status;
    return p;
}

EncapsPacket EncapsPacket::decode(const QByteArray &bytes)
{
    if (bytes.size() < kHeader) {
        eipLog(1, "EncapsPacket: header too short");
        return failure(3);
    }
    ByteReader r(bytes);
    EncapsPacket p;
    p.command = r.u16();
    p.length = r.u16();
    p.sessionHandle = r.u32();
    p.status = r.u32();
    p.senderContext = r.bytes(8);
    p.options = r.u32();
    if (bytes.size() != p.length + kHeader) {
        eipLog(1, "EncapsPacket: payload length mismatch");
        return failure(3);
    }
    p.data = bytes.mid(kHeader);
    return p;
}

// ---- session ---------------------------------------------------------------------

SessionInfo::SessionInfo(const QByteArray &host, quint16 port, int timeoutMs)
    : m_socket(EndPoint(host, port), timeoutMs)
{
    if (!m_socket.isOpen()) {
        eipLog(1, "SessionInfo: TCP connect failed for %s:%d", host.constData(), port);
        return;
    }
    m_socket.setRecvTimeout(timeoutMs);
    EncapsPacket request;
    request.command = EncapsCommand::RegisterSession;
    putU16(request.data, 1);
    putU16(request.data, 0);
    const EncapsPacket reply = sendAndReceive(request);
    if (reply.status != 0) {
        eipLog(1, "Failed to register session in %s", m_socket.endPoint().text().constData());
        return;
    }
    m_handle = reply.sessionHandle;
    m_connected = true;
    eipLog(3, "Registered session %u", m_handle);
}

SessionInfo::~SessionInfo()
{
    if (!m_connected)
        return;
    EncapsPacket request;
    request.command = EncapsCommand::UnRegisterSession;
    request.sessionHandle = m_handle;
    (void)m_socket.Send(request.encode());
    eipLog(3, "Unregistered session %u", m_handle);
}

EncapsPacket SessionInfo::sendAndReceive(const EncapsPacket &request)
{
    if (!m_socket.Send(request.encode())) {
        eipLog(1, "SessionInfo::sendAndReceive: send failed");
        return EncapsPacket::failure(3);
    }
    QByteArray header;
    if (!m_socket.Receive(EncapsPacket::kHeader, header)) {
        eipLog(1, "SessionInfo::sendAndReceive: header recv failed");
        return EncapsPacket::failure(3);
    }
    const int length = quint8(header[2]) | quint8(header[3]) << 8;
    QByteArray payload;
    if (length > 0 && !m_socket.Receive(length, payload)) {
        eipLog(1, "SessionInfo::sendAndReceive: payload recv failed");
        return EncapsPacket::failure(3);
    }
    EncapsPacket reply = EncapsPacket::decode(header + payload);
    if (reply.status != 0) {
        eipLog(1, "Bad encaps packet code =0x%x", unsigned(reply.status));
        return reply;
    }
    if (m_handle != 0 && reply.sessionHandle != m_handle) {
        eipLog(1, "Wrong session handle received");
        reply.status = 100;
    }
    return reply;
}

} // namespace eipScanner
