#pragma once

// The binary protocol from the client's side, for the tests of the server layer and its fuzz
// targets: chunks, the Hello, a None channel's requests and answers, a client that opens such
// a channel and sends one request at a time, and a server for it served by its own loop.

#include <services/opcua/UaBinary.h>
#include <services/opcua/UaServer.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace UaTest {

inline QByteArray chunk(const char *type, const QByteArray &body)
{
    Ua::Writer w;
    w.raw(QByteArray(type, 4));
    w.u32(uint32_t(8 + body.size()));
    w.raw(body);
    return w.data;
}

inline QByteArray hello(const QByteArray &url = "opc.tcp://127.0.0.1:4840")
{
    Ua::Writer w;
    w.u32(0);
    w.u32(65536);
    w.u32(65536);
    w.u32(0);
    w.u32(0);
    w.string(url);
    return chunk("HELF", w.data);
}

inline void requestHeader(Ua::Writer &w, const Ua::NodeId &authToken, uint32_t handle)
{
    w.nodeId(authToken);
    w.i64(Ua::nowDateTime());
    w.u32(handle);
    w.u32(0);
    w.nullString();
    w.u32(10000);
    w.emptyExtensionObject();
}

// The numbers a client's chunks carry on an open channel.
struct ChannelState
{
    uint32_t channel = 0;
    uint32_t token = 0;
    uint32_t sequence = 1;
    uint32_t nextRequestId = 1;
    uint32_t nextHandle = 1;
};

// The OpenSecureChannel request of a None channel.
inline QByteArray openNoneChannel(ChannelState &state)
{
    Ua::Writer open;
    open.u32(0);
    open.string("http://opcfoundation.org/UA/SecurityPolicy#None");
    open.i32(-1);
    open.i32(-1);
    open.u32(state.sequence++);
    open.u32(state.nextRequestId++);
    open.nodeId(Ua::NodeId::num(446));
    requestHeader(open, Ua::NodeId(), state.nextHandle++);
    open.u32(0); // protocol version
    open.u32(0); // issue
    open.u32(1); // mode None
    open.byteString(QByteArray());
    open.u32(60000);
    return chunk("OPNF", open.data);
}

// Passes over a response header; its request handle.
inline uint32_t skipResponseHeader(Ua::Reader &r, uint32_t *serviceResult = nullptr)
{
    r.i64();
    const uint32_t handle = r.u32();
    const uint32_t result = r.u32();
    if (serviceResult)
        *serviceResult = result;
    r.u8(); // no diagnostics asked for
    for (int i = 0, n = r.arrayLength(4); i < n && r.ok(); ++i)
        r.string();
    r.extensionObject(nullptr);
    return handle;
}

// The channel and token of the OpenSecureChannel response; false for any other answer.
inline bool readOpenAnswer(const QByteArray &reply, ChannelState &state)
{
    Ua::Reader r(reply, 8);
    state.channel = r.u32();
    r.string();
    r.byteString();
    r.byteString();
    r.u32();
    r.u32();
    if (!reply.startsWith("OPNF") || r.nodeId() != Ua::NodeId::num(449))
        return false;
    skipResponseHeader(r);
    r.u32();
    r.u32(); // the channel again
    state.token = r.u32();
    return r.ok();
}

// One request in a message chunk of the channel; its handle goes to *handle.
inline QByteArray requestChunk(ChannelState &state, const Ua::NodeId &requestType, const QByteArray &body,
                               const Ua::NodeId &authToken, uint32_t *handle = nullptr)
{
    const uint32_t requestHandle = state.nextHandle++;
    if (handle)
        *handle = requestHandle;
    Ua::Writer message;
    message.u32(state.channel);
    message.u32(state.token);
    message.u32(state.sequence++);
    message.u32(state.nextRequestId++);
    message.nodeId(requestType);
    requestHeader(message, authToken, requestHandle);
    message.raw(body);
    return chunk("MSGF", message.data);
}

// A response: its type, the handle and result of its header, and what follows the header.
struct Response
{
    bool received = false;
    uint32_t type = 0;
    uint32_t handle = 0;
    uint32_t serviceResult = 0;
    QByteArray body;
};

// The response in a message chunk.
inline Response readResponse(const QByteArray &reply)
{
    Response response;
    if (!reply.startsWith("MSGF"))
        return response;
    Ua::Reader r(reply, 24);
    response.type = r.nodeId().numeric;
    response.handle = skipResponseHeader(r, &response.serviceResult);
    response.received = r.ok();
    response.body = reply.mid(r.position());
    return response;
}

class TestClient
{
public:
    // Hello, Acknowledge and a None channel; from the loopback address given, if any.
    bool connect(quint16 port, const QHostAddress &from = QHostAddress())
    {
        if (!from.isNull() && !socket.bind(from))
            return false;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(5000))
            return false;
        socket.write(hello());
        if (!readChunk().startsWith("ACKF"))
            return false;
        socket.write(openNoneChannel(state));
        return readOpenAnswer(readChunk(), state);
    }

    // One request under the token given; the response, or none received in time.
    Response call(uint32_t requestType, const QByteArray &body, const Ua::NodeId &authToken = Ua::NodeId())
    {
        return call(Ua::NodeId::num(requestType), body, authToken);
    }
    Response call(const Ua::NodeId &requestType, const QByteArray &body, const Ua::NodeId &authToken)
    {
        socket.write(requestChunk(state, requestType, body, authToken, &lastHandle));
        return readResponse(readChunk());
    }

    // The handle of the request last sent.
    uint32_t lastRequestHandle() const { return lastHandle; }

private:
    // A whole chunk as it arrives, empty when none comes within the time.
    QByteArray readChunk()
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (buffer.size() >= 8) {
                Ua::Reader r(buffer, 4);
                const int size = int(r.u32());
                if (size >= 8 && buffer.size() >= size) {
                    const QByteArray whole = buffer.left(size);
                    buffer.remove(0, size);
                    return whole;
                }
            }
            const int left = 5000 - int(clock.elapsed());
            if (left <= 0 || !socket.waitForReadyRead(left))
                return QByteArray();
            buffer += socket.readAll();
        }
    }

    QTcpSocket socket;
    QByteArray buffer;
    ChannelState state;
    uint32_t lastHandle = 0;
};

inline QByteArray serviceBody(const std::function<void(Ua::Writer &)> &write)
{
    Ua::Writer w;
    write(w);
    return w.data;
}

// A Read request of the server's CurrentTime, with the maxAge given.
inline QByteArray readCurrentTime(double maxAgeMs = 0)
{
    return serviceBody([maxAgeMs](Ua::Writer &w) {
        w.f64(maxAgeMs);
        w.u32(0);
        w.i32(1);
        w.nodeId(Ua::NodeId::num(2258));
        w.u32(13);
        w.nullString();
        w.qualifiedName(0, QByteArray());
    });
}

// A CreateSession request asking for the time-out given.
inline QByteArray createSession(double timeoutMs = 60000)
{
    return serviceBody([timeoutMs](Ua::Writer &w) {
        w.string("urn:test:client");
        w.nullString();
        w.localizedText(QByteArray(), QByteArray());
        w.u32(1);
        w.nullString();
        w.nullString();
        w.i32(-1);
        w.nullString();
        w.string("opc.tcp://127.0.0.1");
        w.string("table");
        w.byteString(QByteArray(32, 'n'));
        w.byteString(QByteArray());
        w.f64(timeoutMs);
        w.u32(0);
    });
}

inline QByteArray activateAnonymous()
{
    return serviceBody([](Ua::Writer &w) {
        w.nullString();
        w.byteString(QByteArray());
        w.i32(-1);
        w.i32(-1);
        Ua::Writer token;
        token.string("anonymous");
        w.extensionObject(321, token.data);
        w.nullString();
        w.byteString(QByteArray());
    });
}

// The authentication token of a session made over the client's channel; null when none was made.
inline Ua::NodeId createdSessionToken(TestClient &client, double timeoutMs = 60000)
{
    const Response created = client.call(461, createSession(timeoutMs));
    Ua::Reader r(created.body);
    r.nodeId();
    const Ua::NodeId token = r.nodeId();
    return created.received && created.type == 464 && r.ok() ? token : Ua::NodeId();
}

// A server with the None policy alone, served by its own loop until the end of the test.
class ServedServer
{
public:
    // configure changes the minimal configuration before the server starts.
    explicit ServedServer(const std::function<void(UA_ServerConfig &)> &configure = {}) : server(UA_Server_new())
    {
        UA_ServerConfig_setMinimalCustomBuffer(UA_Server_getConfig(server), 0, nullptr, 0, 0);
        if (configure)
            configure(*UA_Server_getConfig(server));
        started = UA_Server_run_startup(server) == UA_STATUSCODE_GOOD;
        if (started)
            loop = std::thread([this] {
                while (!stop)
                    UA_Server_run_iterate(server, true, 5);
            });
    }
    ~ServedServer()
    {
        stop = true;
        if (loop.joinable())
            loop.join();
        UA_Server_delete(server);
    }
    bool connect(TestClient &client) { return started && client.connect(port()); }
    quint16 port() const { return started ? UA_Server_listenPort(server) : 0; }

private:
    UA_Server *server;
    bool started = false;
    std::atomic<bool> stop{false};
    std::thread loop;
};

} // namespace UaTest
