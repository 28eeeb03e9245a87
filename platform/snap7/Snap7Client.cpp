// S7 client over ISO-on-TCP, written from the public protocol descriptions: TPKT (RFC 1006) framing,
// COTP connection request and data transfer (ISO 8073 class 0), and the S7 communication job
// (set-up, read variable, write variable).
#include "snap7.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#define SNAP7_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Result codes: the library's own, and per item the PLC's return code shifted into the item range.
enum Code : int {
    errNone = 0,
    errInvalidClient = 0x0001,
    errInvalidParams = 0x0002,
    errNotConnected = 0x0003,
    errResolve = 0x0101,
    errConnect = 0x0102,
    errSend = 0x0103,
    errReceive = 0x0104,
    errTimeout = 0x0105,
    errIsoRefused = 0x0201,
    errIsoInvalid = 0x0202,
    errNegotiation = 0x0301,
    errResponse = 0x0302,
    errTooManyItems = 0x0303,
    errSizeOverPdu = 0x0304,
    errFunction = 0x0305,
    errItemBase = 0x1000 // + the PLC's return code of the item
};

constexpr int timeoutMs = 3000;
constexpr int requestedPdu = 480;

struct Client
{
    int fd = -1;
    int pdu = 0;
    uint16_t reference = 0;
};

void put16(std::vector<uint8_t> &b, unsigned v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

unsigned get16(const uint8_t *p)
{
    return unsigned(p[0]) << 8 | p[1];
}

void closeClient(Client &c)
{
    if (c.fd >= 0)
        ::close(c.fd);
    c.fd = -1;
    c.pdu = 0;
}

bool waitFor(int fd, short events)
{
    pollfd p{fd, events, 0};
    int r;
    do
        r = ::poll(&p, 1, timeoutMs);
    while (r < 0 && errno == EINTR);
    return r > 0;
}

int sendAll(Client &c, const std::vector<uint8_t> &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(c.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            closeClient(c);
            return errSend;
        }
        done += size_t(n);
    }
    return errNone;
}

int receiveExact(Client &c, uint8_t *out, size_t size)
{
    size_t done = 0;
    while (done < size) {
        if (!waitFor(c.fd, POLLIN)) {
            closeClient(c);
            return errTimeout;
        }
        const ssize_t n = ::recv(c.fd, out + done, size - done, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            closeClient(c);
            return errReceive;
        }
        done += size_t(n);
    }
    return errNone;
}

// One TPKT packet: version 3, reserved, 16-bit length including the 4 header bytes.
int sendTpkt(Client &c, const std::vector<uint8_t> &cotpAndData)
{
    std::vector<uint8_t> packet = {0x03, 0x00};
    put16(packet, unsigned(cotpAndData.size() + 4));
    packet.insert(packet.end(), cotpAndData.begin(), cotpAndData.end());
    return sendAll(c, packet);
}

int receiveTpkt(Client &c, std::vector<uint8_t> &payload)
{
    uint8_t head[4];
    if (int rc = receiveExact(c, head, 4))
        return rc;
    const unsigned length = get16(head + 2);
    if (head[0] != 0x03 || length < 7) {
        closeClient(c);
        return errIsoInvalid;
    }
    payload.resize(length - 4);
    return receiveExact(c, payload.data(), payload.size());
}

// One S7 job in a COTP data transfer unit; the reply's S7 part (header onwards) comes back in `reply`.
int exchange(Client &c, const std::vector<uint8_t> &parameters, const std::vector<uint8_t> &data,
             std::vector<uint8_t> &reply)
{
    std::vector<uint8_t> tpdu = {0x02, 0xF0, 0x80, 0x32, 0x01, 0x00, 0x00};
    const uint16_t reference = ++c.reference;
    put16(tpdu, reference);
    put16(tpdu, unsigned(parameters.size()));
    put16(tpdu, unsigned(data.size()));
    tpdu.insert(tpdu.end(), parameters.begin(), parameters.end());
    tpdu.insert(tpdu.end(), data.begin(), data.end());
    if (int rc = sendTpkt(c, tpdu))
        return rc;
    std::vector<uint8_t> in;
    if (int rc = receiveTpkt(c, in))
        return rc;
    // COTP DT (3 bytes), then an ack-data header of 12 bytes: 32 03 rsv ref plen dlen class code.
    if (in.size() < 3 + 12 || in[1] != 0xF0 || in[3] != 0x32 || in[4] != 0x03 || get16(&in[7]) != reference) {
        closeClient(c);
        return errResponse;
    }
    if (in[13] != 0 || in[14] != 0)
        return errFunction;
    const size_t plen = get16(&in[9]);
    const size_t dlen = get16(&in[11]);
    if (in.size() < 15 + plen + dlen) {
        closeClient(c);
        return errResponse;
    }
    reply.assign(in.begin() + 15, in.begin() + long(15 + plen + dlen));
    return errNone;
}

bool splitAddress(const char *text, std::string &host, std::string &port)
{
    host = text;
    port = "102";
    const size_t colon = host.rfind(':');
    if (colon != std::string::npos && host.find(':') == colon) {
        port = host.substr(colon + 1);
        host.resize(colon);
        if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos)
            return false;
    }
    return !host.empty();
}

int openSocket(Client &c, const std::string &host, const std::string &port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
        return errResolve;
    int rc = errConnect;
    for (addrinfo *a = found; a && c.fd < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        int error = 0;
        socklen_t size = sizeof error;
        const bool connected = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0
                               || (errno == EINPROGRESS && waitFor(fd, POLLOUT)
                                   && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0);
        if (!connected) {
            ::close(fd);
            continue;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        c.fd = fd;
        rc = errNone;
    }
    ::freeaddrinfo(found);
    return rc;
}

int connectIso(Client &c, int rack, int slot)
{
    // Connection request: TPDU size 1024, our TSAP 0x0100, the PLC's TSAP of a PG connection to rack/slot.
    const std::vector<uint8_t> request = {0x11, 0xE0, 0x00, 0x00, 0x00, 0x01, 0x00, 0xC0, 0x01, 0x0A, 0xC1,
                                          0x02, 0x01, 0x00, 0xC2, 0x02, 0x01, uint8_t(rack * 0x20 + slot)};
    if (int rc = sendTpkt(c, request))
        return rc;
    std::vector<uint8_t> reply;
    if (int rc = receiveTpkt(c, reply))
        return rc;
    if (reply.size() < 2 || (reply[1] & 0xF0) != 0xD0) {
        closeClient(c);
        return errIsoRefused;
    }
    return errNone;
}

int setUpCommunication(Client &c)
{
    std::vector<uint8_t> parameters = {0xF0, 0x00, 0x00, 0x01, 0x00, 0x01};
    put16(parameters, requestedPdu);
    std::vector<uint8_t> reply;
    if (int rc = exchange(c, parameters, {}, reply))
        return rc == errFunction ? errNegotiation : rc;
    if (reply.size() < 8 || reply[0] != 0xF0) {
        closeClient(c);
        return errNegotiation;
    }
    c.pdu = int(get16(&reply[6]));
    if (c.pdu <= 0) {
        closeClient(c);
        return errNegotiation;
    }
    return errNone;
}

// The 12-byte variable specification of one item.
void appendItemSpec(std::vector<uint8_t> &p, int area, int wordLen, int dbNumber, int start, int amount)
{
    p.insert(p.end(), {0x12, 0x0A, 0x10, uint8_t(wordLen)});
    put16(p, unsigned(amount));
    put16(p, unsigned(area == S7_AREA_DB ? dbNumber : 0));
    p.push_back(uint8_t(area));
    const uint32_t address = (wordLen == S7_WL_BIT || wordLen == S7_WL_TIMER || wordLen == S7_WL_COUNTER)
                                 ? uint32_t(start)
                                 : uint32_t(start) * 8u;
    p.push_back(uint8_t(address >> 16));
    p.push_back(uint8_t(address >> 8));
    p.push_back(uint8_t(address));
}

int elementSize(int wordLen)
{
    return (wordLen == S7_WL_TIMER || wordLen == S7_WL_COUNTER) ? 2 : 1;
}

bool validItem(int area, int wordLen, int start, int amount)
{
    const bool areaOk = area == S7_AREA_PE || area == S7_AREA_PA || area == S7_AREA_MK || area == S7_AREA_DB
                        || area == S7_AREA_CT || area == S7_AREA_TM;
    const bool lenOk = wordLen == S7_WL_BIT || wordLen == S7_WL_BYTE || wordLen == S7_WL_TIMER
                       || wordLen == S7_WL_COUNTER;
    return areaOk && lenOk && start >= 0 && amount > 0 && amount <= 0xFFFF && (wordLen != S7_WL_BIT || amount == 1)
           && (wordLen == S7_WL_BIT ? start <= 0xFFFFFF : start <= 0x1FFFFF);
}

// Bytes of a returned data item: bit-counted transport sizes carry their length in bits.
size_t itemBytes(uint8_t transportSize, unsigned length)
{
    return (transportSize == 0x03 || transportSize == 0x04 || transportSize == 0x05) ? (length + 7) / 8 : length;
}

Client *clientOf(S7Object handle)
{
    return reinterpret_cast<Client *>(handle);
}

} // namespace

SNAP7_EXPORT S7Object Cli_Create(void)
{
    return reinterpret_cast<S7Object>(new Client);
}

SNAP7_EXPORT void Cli_Destroy(S7Object *client)
{
    if (!client || !*client)
        return;
    closeClient(*clientOf(*client));
    delete clientOf(*client);
    *client = 0;
}

SNAP7_EXPORT int Cli_ConnectTo(S7Object handle, const char *address, int rack, int slot)
{
    Client *c = clientOf(handle);
    if (!c)
        return errInvalidClient;
    std::string host;
    std::string port;
    if (!address || !splitAddress(address, host, port) || rack < 0 || rack > 7 || slot < 0 || slot > 31)
        return errInvalidParams;
    closeClient(*c);
    if (int rc = openSocket(*c, host, port))
        return rc;
    if (int rc = connectIso(*c, rack, slot))
        return rc;
    return setUpCommunication(*c);
}

SNAP7_EXPORT int Cli_Disconnect(S7Object handle)
{
    Client *c = clientOf(handle);
    if (!c)
        return errInvalidClient;
    closeClient(*c);
    return errNone;
}

SNAP7_EXPORT int Cli_GetPduLength(S7Object handle, int *requested, int *negotiated)
{
    Client *c = clientOf(handle);
    if (!c || !requested || !negotiated)
        return errInvalidClient;
    *requested = requestedPdu;
    *negotiated = c->pdu;
    return c->fd >= 0 ? errNone : errNotConnected;
}

SNAP7_EXPORT int Cli_ReadMultiVars(S7Object handle, S7DataItem *items, int count)
{
    Client *c = clientOf(handle);
    if (!c)
        return errInvalidClient;
    if (c->fd < 0)
        return errNotConnected;
    if (!items || count <= 0)
        return errInvalidParams;
    if (count > 255)
        return errTooManyItems;
    std::vector<uint8_t> parameters = {0x04, uint8_t(count)};
    size_t response = 14 + 2; // S7 ack-data header and the function's own two bytes
    for (int i = 0; i < count; ++i) {
        const S7DataItem &it = items[i];
        if (!validItem(it.Area, it.WordLen, it.Start, it.Amount) || !it.pdata)
            return errInvalidParams;
        appendItemSpec(parameters, it.Area, it.WordLen, it.DBNumber, it.Start, it.Amount);
        response += 4 + size_t(it.Amount) * size_t(elementSize(it.WordLen)) + 1;
    }
    if (parameters.size() + 10 > size_t(c->pdu) || response > size_t(c->pdu) + size_t(count))
        return errSizeOverPdu;
    std::vector<uint8_t> reply;
    if (int rc = exchange(*c, parameters, {}, reply))
        return rc;
    if (reply.size() < 2 || reply[0] != 0x04 || reply[1] != count) {
        closeClient(*c);
        return errResponse;
    }
    size_t at = 2;
    for (int i = 0; i < count; ++i) {
        S7DataItem &it = items[i];
        if (at + 4 > reply.size()) {
            closeClient(*c);
            return errResponse;
        }
        const uint8_t code = reply[at];
        const size_t bytes = itemBytes(reply[at + 1], get16(&reply[at + 2]));
        at += 4;
        if (code != 0xFF) {
            it.Result = errItemBase + code;
            continue; // a refused item carries no data
        }
        const size_t wanted = size_t(it.Amount) * size_t(elementSize(it.WordLen));
        if (at + bytes > reply.size() || bytes < wanted) {
            closeClient(*c);
            return errResponse;
        }
        std::memcpy(it.pdata, &reply[at], wanted);
        it.Result = errNone;
        at += bytes;
        if ((bytes & 1) && i + 1 < count)
            ++at; // every data item but the last is padded to an even length
    }
    return errNone;
}

SNAP7_EXPORT int Cli_WriteArea(S7Object handle, int area, int dbNumber, int start, int amount, int wordLen, void *data)
{
    Client *c = clientOf(handle);
    if (!c)
        return errInvalidClient;
    if (c->fd < 0)
        return errNotConnected;
    if (!data || !validItem(area, wordLen, start, amount))
        return errInvalidParams;
    const int size = elementSize(wordLen);
    // Request: header 10, parameters 2 + 12, data header 4; larger writes go in consecutive parts.
    const int room = (c->pdu - 28) / size;
    if (room < 1)
        return errSizeOverPdu;
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    for (int done = 0; done < amount;) {
        const int part = std::min(amount - done, room);
        std::vector<uint8_t> parameters = {0x05, 0x01};
        appendItemSpec(parameters, area, wordLen, dbNumber, start + done, part);
        std::vector<uint8_t> payload = {0x00};
        const unsigned length = unsigned(part * size);
        if (wordLen == S7_WL_BIT) {
            payload.push_back(0x03);
            put16(payload, 1);
            payload.push_back(bytes[0] ? 1 : 0);
        } else {
            payload.push_back(wordLen == S7_WL_BYTE ? 0x04 : 0x09);
            put16(payload, wordLen == S7_WL_BYTE ? length * 8 : length);
            payload.insert(payload.end(), bytes + done * size, bytes + done * size + length);
        }
        std::vector<uint8_t> reply;
        if (int rc = exchange(*c, parameters, payload, reply))
            return rc;
        if (reply.size() < 3 || reply[0] != 0x05 || reply[1] != 1) {
            closeClient(*c);
            return errResponse;
        }
        if (reply[2] != 0xFF)
            return errItemBase + reply[2];
        done += part;
    }
    return errNone;
}

SNAP7_EXPORT int Cli_ErrorText(int code, char *text, int size)
{
    if (!text || size <= 0)
        return errInvalidParams;
    std::string message;
    switch (code) {
    case errNone: message = "OK"; break;
    case errInvalidClient: message = "S7 client: invalid client handle or argument"; break;
    case errInvalidParams: message = "S7 client: invalid parameters"; break;
    case errNotConnected: message = "S7 client: not connected"; break;
    case errResolve: message = "TCP: the host name cannot be resolved"; break;
    case errConnect: message = "TCP: connection failed"; break;
    case errSend: message = "TCP: sending failed"; break;
    case errReceive: message = "TCP: the connection was closed by the peer"; break;
    case errTimeout: message = "TCP: no reply within the time-out"; break;
    case errIsoRefused: message = "ISO: the connection request was refused"; break;
    case errIsoInvalid: message = "ISO: invalid packet"; break;
    case errNegotiation: message = "S7: the PDU negotiation failed"; break;
    case errResponse: message = "S7: invalid or unexpected response"; break;
    case errTooManyItems: message = "S7: too many items in one request"; break;
    case errSizeOverPdu: message = "S7: the request does not fit the negotiated PDU"; break;
    case errFunction: message = "S7: the PLC refused the function"; break;
    default:
        if (code > errItemBase && code <= errItemBase + 0xFF) {
            switch (code - errItemBase) {
            case 0x01: message = "CPU: hardware fault"; break;
            case 0x03: message = "CPU: access to the object is not allowed"; break;
            case 0x05: message = "CPU: address out of range"; break;
            case 0x06: message = "CPU: data type not supported"; break;
            case 0x07: message = "CPU: data type inconsistent"; break;
            case 0x0A: message = "CPU: the item is not available"; break;
            default: message = "CPU: item refused with code " + std::to_string(code - errItemBase); break;
            }
        } else {
            message = "unknown error " + std::to_string(code);
        }
    }
    std::strncpy(text, message.c_str(), size_t(size) - 1);
    text[size - 1] = '\0';
    return errNone;
}
