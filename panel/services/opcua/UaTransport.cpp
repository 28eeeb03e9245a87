/*
 * Runs the server's TCP connections in turns: serve() polls, reads what arrived, takes newcomers
 * and times out connections that hold no session. Bytes go from readClient into a connection's
 * input, processInput cuts them into chunks, and handleChunk passes each by its type to the Hello,
 * open or message handler; the last joins chunk bodies and calls handleRequest. Answers go out
 * through sendMessage and sendError to sendRaw. A failure marks the connection closing, while its
 * object and descriptor stay until dropClosed or close, so references held further up the call
 * remain valid. Nothing here locks, so calls must not overlap between threads.
 */
#include "UaTransport.h"

#include "UaCrypto.h"

#include <foundation/link/PeerShares.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHash>

#include <algorithm>
#include <chrono>
#include <limits>

using Ua::NodeId;
using Ua::Reader;
using Ua::Writer;

namespace {

// The largest chunk taken in, as the Acknowledge tells the client, and the upper bound for the
// chunks sent to it.
constexpr uint32_t kOurBufferSize = 65536;
// How long a connection just taken has to say its Hello before it ranks below those that did.
constexpr int64_t kHelloGraceMs = 500;

// The peer as every port of the runtime tells it: over loopback its account alone, not the address it came from.
PeerShares::Peer peerOf(int fd, const sockaddr_in &peer)
{
    // The local end is asked of the accepted socket itself, because the listening address may be a
    // wildcard that names no single address.
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length);
    return PeerShares::peerOf(QHostAddress(ntohl(peer.sin_addr.s_addr)), ntohs(peer.sin_port),
                              QHostAddress(ntohl(local.sin_addr.s_addr)), ntohs(local.sin_port));
}

} // namespace

int64_t UaTransport::steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// config is held by reference: it must outlive the transport, and its limits are read anew at each
// use.
UaTransport::UaTransport(const UA_ServerConfig &config, RequestHandler handleRequest)
    : config(config), handleRequest(std::move(handleRequest))
{
}

UaTransport::~UaTransport()
{
    close();
}

UA_StatusCode UaTransport::listen()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return UA_STATUSCODE_BADRESOURCEUNAVAILABLE;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The same structure serves twice: first as the address to bind, then filled by getsockname
    // with what was really bound.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(config.port);
    // inet_pton takes a dotted IPv4 address only, so a host name fails here like a port in use
    // does. The descriptor is closed on this path and listenFd keeps its old value.
    if (::inet_pton(AF_INET, config.listenHost.constData(), &address.sin_addr) != 1
        || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return UA_STATUSCODE_BADRESOURCEUNAVAILABLE;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    // With a configured port of 0 the system picks one, and only the bound address tells which.
    port = ntohs(address.sin_port);
    listenFd = fd;
    return UA_STATUSCODE_GOOD;
}

// Can be called again without harm, as the destructor does after an explicit close: the list is
// empty and listenFd is -1 by then. Unlike dropClosed, it reports no connection ids.
void UaTransport::close()
{
    for (auto &c : connections)
        if (c->fd >= 0)
            ::close(c->fd);
    connections.clear();
    if (listenFd >= 0)
        ::close(listenFd);
    listenFd = -1;
}

void UaTransport::serve(int waitMs)
{
    std::vector<pollfd> fds;
    // Slot 0 is the listening socket and clients start at 1. Before listen() has succeeded the
    // descriptor is -1, which poll skips, leaving revents at 0.
    fds.push_back({listenFd, POLLIN, 0});
    for (auto &c : connections)
        fds.push_back({c->fd, POLLIN, 0});
    ::poll(fds.data(), nfds_t(fds.size()), waitMs);
    // What came is read before newcomers are taken: a handshake's step counts when one makes room.
    for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        // The connection is found again by descriptor. That match is unique because a closing
        // connection keeps its descriptor open until dropClosed, so the system cannot give the
        // number to another one meanwhile.
        for (auto &c : connections)
            if (c->fd == fds[i].fd)
                readClient(*c);
    }
    if (fds[0].revents & POLLIN)
        acceptClients();
    closeUnfinished();
}

void UaTransport::closeUnfinished()
{
    const int64_t now = steadyMs();
    for (auto &c : connections) {
        if (c->closing || c->sessionActivated)
            continue;
        // Before the Hello the shorter of the two limits decides; after it only
        // activationTimeoutMs counts. Both run from acceptedMs, and a connection with an activated
        // session is skipped above.
        if (!c->hello && now - c->acceptedMs > int64_t(config.helloTimeoutMs))
            sendError(*c, UA_STATUSCODE_BADTIMEOUT, "hello not finished in time");
        else if (now - c->acceptedMs > int64_t(config.activationTimeoutMs))
            sendError(*c, UA_STATUSCODE_BADTIMEOUT, "no session activated in time");
    }
}

void UaTransport::dropClosed(const std::function<void(int connectionId)> &left)
{
    // Going from the back keeps the indexes still to be visited valid when erase moves the later
    // elements down.
    for (size_t i = connections.size(); i-- > 0;) {
        UaConnection &c = *connections[i];
        if (!c.closing)
            continue;
        // The callback runs while the connection is still in the list with its descriptor open;
        // after the erase below, c refers to nothing.
        left(c.id);
        ::close(c.fd);
        connections.erase(connections.begin() + long(i));
    }
}

UaConnection *UaTransport::connection(int id)
{
    for (auto &c : connections)
        if (c->id == id)
            return c.get();
    return nullptr;
}

void UaTransport::acceptClients()
{
    for (;;) {
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        // The listening socket is non-blocking, so the loop takes all waiting clients and ends
        // when accept4 has none left. The accepted socket needs its own SOCK_NONBLOCK, since
        // readClient reads until nothing more is there.
        const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr *>(&peer), &peerLength, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        auto c = std::make_unique<UaConnection>();
        c->fd = fd;
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text))
            c->peerAddress = text;
        const PeerShares::Peer from = peerOf(fd, peer);
        c->peerKey = from.key.toUtf8();
        c->own = from.own;
        c->acceptedMs = steadyMs();
        c->id = nextConnection++;
        // Counted before roomFor runs, so that the newcomer's own opening already weighs on its
        // address in the comparison.
        tally.opened(c->peerAddress, c->acceptedMs);
        // What it sent with its connect is read first, so that a newcomer taken in the same turn is judged by
        // it when the next makes room: a flood's part of a Hello, or a client's whole Hello.
        readClient(*c);
        // The newcomer is not in the list yet and so cannot be chosen itself. The one chosen is
        // marked closing, which keeps it out of the count when the next client of this loop is
        // taken.
        if (UaConnection *room = roomFor(c->peerKey))
            sendError(*room, UA_STATUSCODE_BADTCPSERVERTOOBUSY, "too many connections without a session");
        // A newcomer that already failed in readClient is added too, because dropClosed is what
        // closes its descriptor.
        connections.push_back(std::move(c));
    }
}

// Connections that say nothing or never activate a session must not shut a client out: past
// the cap one of them makes room.
UaConnection *UaTransport::roomFor(const QByteArray &peer) const
{
    std::vector<UaConnection *> waiting;
    // Sessionless connections per peer, with the newcomer as the first of its own. Those with an
    // activated session or already closing do not count.
    QHash<QByteArray, int> held{{peer, 1}};
    for (const auto &open : connections)
        if (!open->sessionActivated && !open->closing) {
            waiting.push_back(open.get());
            ++held[open->peerKey];
        }
    // With a cap of 4, three waiting connections let the newcomer in freely, while four cost one
    // its place. The test for empty matters at a cap of 0, where min_element would otherwise
    // return the end iterator to be dereferenced.
    if (waiting.empty() || waiting.size() < config.maxConnectionsWithoutSession)
        return nullptr;
    // Hello, then its secure channel: a client's handshake that got further stays. One that has not
    // said its Hello yet comes last only once it had the time to say it: a client's connection just
    // taken stands with the Hellos, so that a flood of them from many addresses does not close it first.
    // One that sent a part of a Hello and stopped comes last at once: a client sends its Hello whole,
    // and a flood of halves from its own address would otherwise outlast its connection.
    const int64_t now = steadyMs();
    const auto stage = [now](const UaConnection *c) {
        // Stage 0 goes first. A silent connection is at 1 for its first 499 ms and at 0 from 500
        // ms on; leftover input without a Hello means 0 at once. After the Hello it is 1, and 2
        // once a channel is open.
        if (!c->hello)
            return c->in.isEmpty() && now - c->acceptedMs < kHelloGraceMs ? 1 : 0;
        return c->channelId == 0 ? 1 : 2;
    };
    // The smallest element is the one to close. For example, if all are at stage 1, peer A holds
    // three and B one, and the newcomer is from C, then one of A's goes. Among A's, the address
    // with the larger tally loses first, then the oldest connection. The clock is read once so
    // that stages cannot change during the comparison.
    return *std::min_element(waiting.begin(), waiting.end(), [&](const UaConnection *a, const UaConnection *b) {
        if (stage(a) != stage(b))
            return stage(a) < stage(b);
        const int ha = held.value(a->peerKey);
        const int hb = held.value(b->peerKey);
        if (ha != hb)
            return ha > hb;
        const int oa = tally.magnitude(a->peerAddress, now);
        const int ob = tally.magnitude(b->peerAddress, now);
        return oa != ob ? oa > ob : a->acceptedMs < b->acceptedMs;
    });
}

void UaTransport::setHoldsSession(UaConnection &c, bool holds)
{
    // Only the change from holding to not holding restarts the time. Repeated calls with false
    // leave acceptedMs alone, so they cannot put off the timeout in closeUnfinished.
    if (c.sessionActivated && !holds)
        c.acceptedMs = steadyMs();
    c.sessionActivated = holds;
}

void UaTransport::readClient(UaConnection &c)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            c.in.append(buffer, int(n));
            // Checked after each read, because chunks are cut only once the socket is drained. The
            // extra 65536 leaves room beyond a largest message for headers and the start of what
            // follows.
            if (c.in.size() > int(config.maxMessageSize) + 65536) {
                sendError(c, UA_STATUSCODE_BADTCPMESSAGETOOLARGE, "message too large");
                return;
            }
            continue;
        }
        // End of stream or a real error closes the connection. With EAGAIN the socket is drained,
        // and after EINTR the rest waits for the next poll, which reports it again.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            c.closing = true;
        break;
    }
    processInput(c);
}

void UaTransport::processInput(UaConnection &c)
{
    // Eight bytes hold the type, the final flag and the chunk's size, the least needed to know
    // where it ends. Handlers may set closing, which stops the loop before the next chunk.
    while (!c.closing && c.in.size() >= 8) {
        Reader header(c.in);
        header.skip(4);
        const uint32_t size = header.u32();
        // The size includes the 8 header bytes. A smaller one must be refused: a size of 0 would
        // remove nothing from the input and the loop would never advance.
        if (size < 8 || size > std::max(c.chunkSize, kOurBufferSize)) {
            sendError(c, UA_STATUSCODE_BADTCPMESSAGETOOLARGE, "chunk size out of range");
            return;
        }
        if (uint32_t(c.in.size()) < size)
            return;
        // The chunk is copied out and removed first, so the input already begins with the next one
        // while the handler runs. An incomplete chunk stays in the input until more arrives.
        const QByteArray chunk = c.in.left(int(size));
        c.in.remove(0, int(size));
        handleChunk(c, chunk);
    }
}

void UaTransport::sendRaw(UaConnection &c, const QByteArray &bytes)
{
    // In capture mode the socket is not touched, so this works for a connection whose fd is -1.
    if (c.captureOnly) {
        c.out.append(bytes);
        return;
    }
    int sent = 0;
    while (sent < bytes.size() && !c.closing) {
        const ssize_t n = ::send(c.fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += int(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{c.fd, POLLOUT, 0};
            // A full send buffer is waited on for up to 2 seconds at a time, holding up the whole
            // turn. A client that takes nothing in that time is closed.
            if (::poll(&p, 1, 2000) > 0)
                continue;
        } else if (n < 0 && errno == EINTR) {
            continue;
        }
        c.closing = true;
    }
}

void UaTransport::sendError(UaConnection &c, UA_StatusCode code, const QByteArray &reason)
{
    Writer w;
    w.raw("ERRF");
    w.u32(0);
    w.u32(code);
    w.string(reason);
    // The size at offset 4 is written last, when the length of the reason is known.
    w.patchU32(4, uint32_t(w.data.size()));
    sendRaw(c, w.data);
    // Must follow sendRaw, which sends nothing on a closing connection. For the same reason, a
    // second error on one connection stays unsent.
    c.closing = true;
}

void UaTransport::sendMessage(UaConnection &c, uint32_t requestId, const QByteArray &body)
{
    // The 24 bytes are the 16 of type, size, channel and token plus the 8 of sequence number and
    // request id. At a chunkSize of 8192, a plain chunk carries 8168 body bytes, and a body of
    // 20000 goes out as 8168, 8168 and 3664.
    const int room = c.secure ? Ua::symmetricBodyRoom(int(c.chunkSize), int(c.mode)) : int(c.chunkSize) - 24;
    int offset = 0;
    // The body runs at least once, so an empty message still goes out as one final chunk.
    do {
        const int part = std::min(room, body.size() - offset);
        const bool last = offset + part >= body.size();
        Writer header;
        header.raw(last ? "MSGF" : "MSGC");
        header.u32(0);
        header.u32(c.channelId);
        // A secured chunk names the token whose keys seal it, which after a renewal may still be
        // the older one.
        header.u32(c.secure ? c.sendToken : c.tokenId);
        Writer plain;
        plain.u32(c.sendSequence++);
        plain.u32(requestId);
        plain.raw(body.mid(offset, part));
        if (c.secure) {
            sendRaw(c, Ua::sealSymmetric(header.data, plain.data, int(c.mode), c.sendKeys));
        } else {
            header.raw(plain.data);
            header.patchU32(4, uint32_t(header.data.size()));
            sendRaw(c, header.data);
        }
        offset += part;
    } while (offset < body.size());
}

void UaTransport::handleChunk(UaConnection &c, const QByteArray &chunk)
{
    const QByteArray type = chunk.left(3);
    // The index is valid because processInput passes on no chunk shorter than 8 bytes.
    const char final = chunk[3];
    Reader r(chunk, 8);
    if (type == "HEL")
        return handleHello(c, r, final);
    if (!c.hello)
        return sendError(c, UA_STATUSCODE_BADTCPMESSAGETYPEINVALID, "hello expected");
    if (type == "OPN")
        return handleOpenChunk(c, chunk, r, final);
    if (type == "MSG" || type == "CLO")
        return handleMessageChunk(c, chunk, type, r, final);
    sendError(c, UA_STATUSCODE_BADTCPMESSAGETYPEINVALID, "unknown message type");
}

void UaTransport::handleHello(UaConnection &c, Reader &r, char final)
{
    r.u32(); // the client's protocol version
    const uint32_t receiveBuffer = r.u32();
    r.u32(); // the client's send buffer
    r.u32(); // its largest message
    r.u32(); // its chunk count
    r.string();
    // A second Hello is refused too, so chunkSize cannot change once chunks are being sent.
    if (!r.ok() || c.hello || final != 'F' || receiveBuffer < 8192)
        return sendError(c, UA_STATUSCODE_BADDECODINGERROR, "bad hello");
    c.hello = true;
    // A client with room for 100000 bytes gets chunks of at most 65536, one with 8192 gets 8192.
    c.chunkSize = std::min(receiveBuffer, kOurBufferSize);
    Writer w;
    w.raw("ACKF");
    w.u32(0);
    w.u32(0);
    w.u32(kOurBufferSize);
    w.u32(c.chunkSize);
    w.u32(config.maxMessageSize);
    w.u32(0);
    w.patchU32(4, uint32_t(w.data.size()));
    sendRaw(c, w.data);
}

void UaTransport::handleOpenChunk(UaConnection &c, const QByteArray &chunk, Reader &r, char final)
{
    if (final != 'F')
        return sendError(c, UA_STATUSCODE_BADTCPMESSAGETYPEINVALID, "bad chunk type");
    const uint32_t channel = r.u32();
    const QByteArray policy = r.string();
    const QByteArray senderCertificate = r.byteString();
    const QByteArray thumbprint = r.byteString();
    if (!r.ok())
        return sendError(c, UA_STATUSCODE_BADDECODINGERROR, "bad open request");
    if (policy == Ua::kPolicyNone) {
        // Without encryption the rest of the chunk is readable as it stands, from just behind the
        // security header.
        Reader plain(chunk, r.position());
        return handleOpen(c, plain, channel, false);
    }
    bool offered = false;
    for (const UA_EndpointDescription &e : config.endpoints)
        offered = offered || e.securityPolicyUri == policy;
    if (policy != Ua::kPolicyBasic256Sha256 || !offered || config.serverCertificate.isEmpty())
        return sendError(c, UA_STATUSCODE_BADSECURITYPOLICYREJECTED, "security policy not offered");
    if (!Ua::constantTimeEqual(thumbprint, Ua::sha1(config.serverCertificate)))
        return sendError(c, UA_STATUSCODE_BADSECURITYCHECKSFAILED, "not this server's certificate");
    const UA_CertificateVerification &verify = config.certificateVerification;
    // A configuration without a verify function refuses every client on this policy rather than
    // accepting all.
    if (!verify.verifyCertificate
        || verify.verifyCertificate(verify.context, &senderCertificate) != UA_STATUSCODE_GOOD)
        return sendError(c, UA_STATUSCODE_BADSECURITYCHECKSFAILED, "client certificate not trusted");
    // A renewal must come with the certificate that opened the channel, and an open None channel
    // cannot be turned into a secured one.
    if (c.channelId != 0 && (!c.secure || c.remoteCertificate != senderCertificate))
        return sendError(c, UA_STATUSCODE_BADSECURITYCHECKSFAILED, "renew with another certificate");
    QByteArray plain;
    if (!Ua::openAsymmetric(chunk, r.position(), config.privateKey, senderCertificate, &plain))
        return sendError(c, UA_STATUSCODE_BADSECURITYCHECKSFAILED, "open request not decrypted or signed");
    c.remoteCertificate = senderCertificate;
    Reader plainReader(plain);
    handleOpen(c, plainReader, channel, true);
}

void UaTransport::handleOpen(UaConnection &c, Reader &r, uint32_t channel, bool secure)
{
    r.u32(); // sequence number
    const uint32_t requestId = r.u32();
    const NodeId type = r.nodeId();
    const Ua::RequestHeader header = r.requestHeader();
    r.u32(); // client protocol version
    const uint32_t requestType = r.u32();
    const uint32_t mode = r.u32();
    const QByteArray clientNonce = r.byteString();
    uint32_t lifetime = r.u32();
    if (!r.ok() || type != NodeId::num(446))
        return sendError(c, UA_STATUSCODE_BADDECODINGERROR, "bad open request");
    // A None channel is always open for discovery; the services check what it may do.
    bool offered = !secure && mode == 1;
    // A secured request must match an endpoint in its mode as well as its policy; without security
    // only mode 1 passes.
    for (const UA_EndpointDescription &e : config.endpoints)
        offered = offered || (secure && e.securityPolicyUri == Ua::kPolicyBasic256Sha256 && e.securityMode == mode);
    if (!offered || (secure && clientNonce.size() != 32))
        return sendError(c, UA_STATUSCODE_BADSECURITYPOLICYREJECTED, "security mode not offered");
    if (requestType == 1) {
        // The test for 0 is needed because a renewal naming channel 0 would otherwise match a
        // connection that has no channel yet.
        if (channel != c.channelId || c.channelId == 0 || secure != c.secure || mode != c.mode)
            return sendError(c, UA_STATUSCODE_BADSECURECHANNELIDINVALID, "renew of an unknown channel");
        // Saved before deriveChannelKeys overwrites clientKeys, so that requests already under way
        // with the old token can still be opened. Only one older token is kept.
        c.previousToken = c.tokenId;
        c.previousClientKeys = c.clientKeys;
        ++c.tokenId;
    } else {
        if (c.channelId != 0)
            return sendError(c, UA_STATUSCODE_BADSECURECHANNELIDINVALID, "channel already open");
        c.channelId = nextChannel++;
        c.tokenId = 1;
        c.secure = secure;
        c.mode = mode;
    }
    const QByteArray serverNonce = secure ? Ua::randomBytes(32) : QByteArray("");
    if (secure) {
        Ua::deriveChannelKeys(clientNonce, serverNonce, &c.clientKeys, &c.serverKeys);
        // On a renewal the sending keys stay as they were: after going from token 1 to 2, answers
        // still use token 1 until handleMessageChunk opens a chunk with token 2.
        if (requestType != 1) {
            c.sendKeys = c.serverKeys;
            c.sendToken = c.tokenId;
        }
    }
    // The client is told between 10 seconds and an hour: a wish of 5000 ms becomes 10000, one of
    // 7200000 becomes 3600000.
    lifetime = std::clamp<uint32_t>(lifetime, 10000, 3600000);
    Writer body;
    // Open responses and messages draw on the same counter, so the sequence runs on across both.
    body.u32(c.sendSequence++);
    body.u32(requestId);
    body.nodeId(NodeId::num(449));
    body.responseHeader(header.handle, UA_STATUSCODE_GOOD);
    body.u32(0);
    body.u32(c.channelId);
    body.u32(c.tokenId);
    body.i64(Ua::nowDateTime());
    body.u32(lifetime);
    body.byteString(serverNonce);
    Writer w;
    w.raw("OPNF");
    w.u32(0);
    w.u32(c.channelId);
    if (!secure) {
        w.string(Ua::kPolicyNone);
        // A length of -1 encodes a null byte string: no certificate and no thumbprint without
        // security.
        w.i32(-1);
        w.i32(-1);
        w.raw(body.data);
        w.patchU32(4, uint32_t(w.data.size()));
        sendRaw(c, w.data);
        return;
    }
    w.string(Ua::kPolicyBasic256Sha256);
    w.byteString(config.serverCertificate);
    w.byteString(Ua::sha1(c.remoteCertificate));
    QByteArray sealed;
    if (!Ua::sealAsymmetric(w.data, body.data, config.privateKey, c.remoteCertificate, &sealed))
        return sendError(c, UA_STATUSCODE_BADSECURITYCHECKSFAILED, "open response not sealed");
    sendRaw(c, sealed);
}

void UaTransport::handleMessageChunk(UaConnection &c, const QByteArray &chunk, const QByteArray &type, Reader &r,
                                     char final)
{
    const uint32_t channel = r.u32();
    const uint32_t token = r.u32();
    if (!r.ok() || c.channelId == 0 || channel != c.channelId)
        return sendError(c, UA_STATUSCODE_BADSECURECHANNELIDINVALID, "unknown secure channel");
    QByteArray plain;
    if (c.secure) {
        // The token picks the keys. Without the test for 0, token 0 before any renewal would
        // select previousClientKeys, which have not been derived yet.
        const Ua::ChannelKeys *keys = token == c.tokenId ? &c.clientKeys
                                      : (c.previousToken != 0 && token == c.previousToken) ? &c.previousClientKeys
                                                                                            : nullptr;
        if (!keys || !Ua::openSymmetric(chunk, int(c.mode), *keys, &plain))
            return sendError(c, UA_STATUSCODE_BADSECURITYCHECKSFAILED, "message not signed or decrypted");
        // Reached only after the chunk opened with the new keys, which proves the client has them.
        // It comes before the request is handled, so the answer already uses the renewed token.
        if (token == c.tokenId) {
            c.sendKeys = c.serverKeys;
            c.sendToken = c.tokenId;
        }
    } else {
        if (token != c.tokenId && token != c.previousToken)
            return sendError(c, UA_STATUSCODE_BADSECURECHANNELIDINVALID, "unknown security token");
        // Skips the 16 header bytes, so that plain starts with the sequence header on both kinds
        // of channel.
        plain = chunk.mid(16);
    }
    Reader sequence(plain);
    sequence.u32(); // sequence number
    const uint32_t requestId = sequence.u32();
    if (!sequence.ok())
        return sendError(c, UA_STATUSCODE_BADDECODINGERROR, "no sequence header");
    if (type == "CLO") {
        c.closing = true;
        return;
    }
    const QByteArray body = plain.mid(8);
    // An abort chunk drops what was collected; the connection and its channel go on.
    if (final == 'A') {
        c.partial.clear();
        return;
    }
    // Tested before appending, so the collected body never grows past maxMessageSize, however many
    // chunks it comes in.
    if (uint32_t(c.partial.size() + body.size()) > config.maxMessageSize)
        return sendError(c, UA_STATUSCODE_BADTCPMESSAGETOOLARGE, "message too large");
    c.partial.append(body);
    if (final == 'C')
        return;
    if (final != 'F')
        return sendError(c, UA_STATUSCODE_BADTCPMESSAGETYPEINVALID, "bad chunk type");
    // Taken out and cleared before the handler is called, so the connection is ready for the next
    // message whatever the handler does.
    const QByteArray message = c.partial;
    c.partial.clear();
    handleRequest(c, requestId, message);
}
