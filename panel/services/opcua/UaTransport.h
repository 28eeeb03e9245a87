#pragma once

// The binary TCP transport of the server: the listening socket and its connections, Hello and
// Acknowledge, the chunks of a message and the secure channel around them (None or
// Basic256Sha256, with renewed tokens). A whole request message goes to the handler given.

#include "UaConnectionTally.h"
#include "UaSecureChannel.h"
#include "UaServer.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct UaConnection
{
    int fd = -1;
    int id = 0;
    QByteArray peerAddress;
    // Who the peer is for its share of the places: its address, and over loopback, where every local user's
    // clients share the addresses, its account; whether that is the runtime's own.
    QByteArray peerKey;
    bool own = false;
    QByteArray in;
    bool hello = false;
    bool closing = false;
    // When it was accepted (steady clock, ms) or last lost the activated session it held, and whether
    // it holds one now: one that holds none is timed out and counted against the cap.
    int64_t acceptedMs = 0;
    bool sessionActivated = false;
    uint32_t channelId = 0;
    uint32_t tokenId = 0;
    uint32_t sendSequence = 1;
    uint32_t chunkSize = 8192;
    QByteArray partial;
    QByteArray out; // for the fuzz entry: what would have been sent
    bool captureOnly = false;
    // Basic256Sha256: the client's certificate and the keys of both directions.
    bool secure = false;
    uint32_t mode = 1;
    QByteArray remoteCertificate;
    Ua::ChannelKeys clientKeys;
    Ua::ChannelKeys serverKeys;
    Ua::ChannelKeys previousClientKeys;
    uint32_t previousToken = 0;
    // What is sent is secured with the older token until the client uses the renewed one.
    Ua::ChannelKeys sendKeys;
    uint32_t sendToken = 0;
};

class UaTransport
{
public:
    using RequestHandler = std::function<void(UaConnection &connection, uint32_t requestId, const QByteArray &body)>;

    UaTransport(const UA_ServerConfig &config, RequestHandler handleRequest);
    ~UaTransport();
    UaTransport(const UaTransport &) = delete;
    UaTransport &operator=(const UaTransport &) = delete;

    // The clock of the server's durations (connections, activation grace, session and subscription
    // lifetimes): monotonic milliseconds, so that setting the device's wall clock moves no deadline.
    static int64_t steadyMs();

    // Listens on the configured host and port.
    UA_StatusCode listen();
    // The port listened on (the configured one, or the one the system gave for 0).
    uint16_t boundPort() const { return port; }
    // Closes every connection and the listening socket.
    void close();
    // Waits at most waitMs for traffic, takes new clients and handles what they sent.
    void serve(int waitMs);
    // Closed connections leave; left learns each one's id first.
    void dropClosed(const std::function<void(int connectionId)> &left);
    UaConnection *connection(int id);

    // The chunks complete in the connection's input.
    void processInput(UaConnection &c);
    void sendMessage(UaConnection &c, uint32_t requestId, const QByteArray &body);
    // An ERR message, then the connection closes.
    void sendError(UaConnection &c, UA_StatusCode code, const QByteArray &reason);
    // Whether an activated session is bound to the connection; once none is, its time starts again.
    static void setHoldsSession(UaConnection &c, bool holds);

private:
    void acceptClients();
    // The connection without a session that makes room for a newcomer from peer (a peerKey); none below
    // the cap. The one whose handshake came least far gives way, of the peer that holds the most (the
    // newcomer counted), else of the address that opened by far the most lately, its oldest: a peer that
    // floods closes its own, not another's handshake, and one account's flood from addresses in turn
    // closes its own connections before that account's client.
    UaConnection *roomFor(const QByteArray &peer) const;
    void closeUnfinished();
    void readClient(UaConnection &c);
    void handleChunk(UaConnection &c, const QByteArray &chunk);
    void handleHello(UaConnection &c, Ua::Reader &r, char final);
    void handleOpenChunk(UaConnection &c, const QByteArray &chunk, Ua::Reader &r, char final);
    void handleOpen(UaConnection &c, Ua::Reader &r, uint32_t channel, bool secure);
    void handleMessageChunk(UaConnection &c, const QByteArray &chunk, const QByteArray &type, Ua::Reader &r,
                            char final);
    void sendRaw(UaConnection &c, const QByteArray &bytes);

    const UA_ServerConfig &config;
    RequestHandler handleRequest;
    int listenFd = -1;
    uint16_t port = 0;
    std::vector<std::unique_ptr<UaConnection>> connections;
    UaConnectionTally tally;
    int nextConnection = 1;
    uint32_t nextChannel = 1;
};
