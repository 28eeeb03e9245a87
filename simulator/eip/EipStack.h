#pragma once

// The lowest layer of the EtherNet/IP scanner: IPv4 end points, TCP and UDP
// sockets, the wait over several sockets, the encapsulation header, the
// common packet format and the explicit session.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <netinet/in.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace eipScanner {

// Stack messages: levels 1 error, 2 warning, 3 info, 4 debug, 5 trace; only
// levels up to the threshold (2) are produced, as "EIP:<text>" lines.
void eipLog(int level, const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);
// The same, also into the PLC's diagnosis buffer.
void eipLogDiag(int level, const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);
// Receives every produced line besides standard error (tests); none to remove.
void eipSetLogSink(void (*sink)(const char *line));

// A message printed at most once a second, with the number held back meanwhile.
class Throttle
{
public:
    // True when the message is to be printed now; `suppressed` is the count held back.
    bool pass(quint32 *suppressed);

private:
    std::mutex m_mutex;
    quint32 m_lastMs = 0;
    quint32 m_suppressed = 0;
    bool m_seen = false;
};

quint32 steadyMs();

class EndPoint
{
public:
    EndPoint() = default;
    EndPoint(const QByteArray &host, quint16 port);
    explicit EndPoint(const sockaddr_in &address);

    const QByteArray &host() const { return m_host; }
    quint16 port() const { return m_port; }
    const sockaddr_in &address() const { return m_address; }
    bool valid() const { return m_valid; }
    QByteArray text() const;
    bool operator<(const EndPoint &other) const;

private:
    QByteArray m_host;
    quint16 m_port = 0;
    sockaddr_in m_address{};
    bool m_valid = false;
};

namespace sockets {

constexpr int kClosedOrInvalid = 22;
constexpr int kConnectTimeout = 10060;

struct SocketError {
    int code = 0;
    QByteArray message() const;
};

class BaseSocket
{
public:
    using BeginReceiveHandler = std::function<void(BaseSocket &)>;

    explicit BaseSocket(const EndPoint &endPoint) : m_endPoint(endPoint) {}
    virtual ~BaseSocket();
    BaseSocket(const BaseSocket &) = delete;
    BaseSocket &operator=(const BaseSocket &) = delete;

    virtual bool Send(const QByteArray &data) = 0;
    virtual bool Receive(int count, QByteArray &out) = 0;

    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    const EndPoint &endPoint() const { return m_endPoint; }
    const SocketError &lastError() const { return m_error; }
    void setRecvTimeout(int ms);
    void setBeginReceiveHandler(BeginReceiveHandler handler) { m_handler = std::move(handler); }
    void beginReceive() { if (m_handler) m_handler(*this); }

protected:
    void recordSystemError();
    void closeSocket(const char *kind);

    EndPoint m_endPoint;
    int m_fd = -1;
    int m_recvTimeoutMs = 0;
    SocketError m_error;
    BeginReceiveHandler m_handler;
};

class TCPSocket : public BaseSocket
{
public:
    TCPSocket(const EndPoint &endPoint, int connectTimeoutMs);
    ~TCPSocket() override;
    bool Send(const QByteArray &data) override;
    bool Receive(int count, QByteArray &out) override;
};

class UDPSocket : public BaseSocket
{
public:
    UDPSocket(const QByteArray &host, quint16 port) : UDPSocket(EndPoint(host, port)) {}
    explicit UDPSocket(const EndPoint &endPoint);
    ~UDPSocket() override;
    bool Send(const QByteArray &data) override;
    bool Receive(int count, QByteArray &out) override;
    // The sender of the last datagram received.
    const sockaddr_in &lastSender() const { return m_sender; }

private:
    sockaddr_in m_sender{};
};

class UDPBoundSocket : public UDPSocket
{
public:
    explicit UDPBoundSocket(const EndPoint &endPoint);
};

bool selectSockets(const std::vector<std::shared_ptr<BaseSocket>> &sockets, int timeoutMs);

} // namespace sockets

// Little-endian reader of a byte string; reads past the end give 0 and set `failed`.
class ByteReader
{
public:
    explicit ByteReader(const QByteArray &data, int at = 0) : m_data(data), m_at(at) {}
    quint8 u8();
    quint16 u16();
    quint32 u32();
    QByteArray bytes(int n);
    int remaining() const { return qMax(0, m_data.size() - m_at); }
    bool failed() const { return m_failed; }

private:
    bool take(int n);
    const QByteArray &m_data;
    int m_at;
    bool m_failed = false;
};

void putU16(QByteArray &out, quint16 v);
void putU32(QByteArray &out, quint32 v);

struct CommonPacketItem {
    quint16 typeId = 0;
    QByteArray data;

    static CommonPacketItem nullAddress() { return {0x0000, {}}; }
    static CommonPacketItem unconnectedData(const QByteArray &d) { return {0x00B2, d}; }
    static CommonPacketItem connectedData(const QByteArray &d) { return {0x00B1, d}; }
    static CommonPacketItem sequencedAddress(quint32 connectionId, quint32 sequence);
    // Family, port (big-endian) and the address in network order, then 8 zeros.
    static CommonPacketItem socketAddressO2T(const sockaddr_in &address);
    bool socketAddress(sockaddr_in *address) const;
};

struct CommonPacket {
    std::vector<CommonPacketItem> items;
    QByteArray encode() const;
    // False, with no items and "Wrong Common Packet format", for an item that runs past the end.
    bool decode(const QByteArray &data);
};

namespace EncapsCommand {
constexpr quint16 RegisterSession = 0x0065;
constexpr quint16 UnRegisterSession = 0x0066;
constexpr quint16 SendRRData = 0x006F;
} // namespace EncapsCommand

struct EncapsPacket {
    static constexpr int kHeader = 24;
    quint16 command = 0;
    quint16 length = 0;
    quint32 sessionHandle = 0;
    quint32 status = 0;
    QByteArray senderContext = QByteArray(8, '\0');
    quint32 options = 0;
    QByteArray data;

    QByteArray encode() const;
    static EncapsPacket decode(const QByteArray &bytes);
    static EncapsPacket failure(quint32 status);
};

class SessionInfoIf
{
public:
    virtual ~SessionInfoIf() = default;
    virtual bool isConnected() const = 0;
    virtual EncapsPacket sendAndReceive(const EncapsPacket &request) = 0;
    virtual quint32 getSessionHandle() const = 0;
    virtual EndPoint getRemoteEndPoint() const = 0;
};

class SessionInfo : public SessionInfoIf
{
public:
    SessionInfo(const QByteArray &host, quint16 port, int timeoutMs);
    ~SessionInfo() override;

    bool isConnected() const override { return m_connected; }
    EncapsPacket sendAndReceive(const EncapsPacket &request) override;
    quint32 getSessionHandle() const override { return m_handle; }
    EndPoint getRemoteEndPoint() const override { return m_socket.endPoint(); }

private:
    sockets::TCPSocket m_socket;
    quint32 m_handle = 0;
    bool m_connected = false;
};

using SessionPtr = std::shared_ptr<SessionInfoIf>;

} // namespace eipScanner
