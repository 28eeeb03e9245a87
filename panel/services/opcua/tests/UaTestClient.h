#pragma once

// The binary protocol from the client's side, for the tests of the server layer: chunks, the
// Hello, a client that opens a None channel and sends one request at a time, and a server for
// it served by its own loop.

#include <services/opcua/UaBinary.h>
#include <services/opcua/UaServer.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <atomic>
#include <cstdint>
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

// A response: its type, the handle and result of its header, and what follows the header.
struct Response
{
    bool received = false;
    uint32_t type = 0;
    uint32_t handle = 0;
    uint32_t serviceResult = 0;
    QByteArray body;
};

class TestClient
{
public:
    // Hello, Acknowledge and a None channel.
    bool connect(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(5000))
            return false;
        socket.write(hello());
        if (!readChunk().startsWith("ACKF"))
            return false;
        Ua::Writer open;
        open.u32(0);
        open.string("http://opcfoundation.org/UA/SecurityPolicy#None");
        open.i32(-1);
        open.i32(-1);
        open.u32(sequence++);
        open.u32(nextRequestId++);
        open.nodeId(Ua::NodeId::num(446));
        requestHeader(open, Ua::NodeId(), nextHandle++);
        open.u32(0); // protocol version
        open.u32(0); // issue
        open.u32(1); // mode None
        open.byteString(QByteArray());
        open.u32(60000);
        socket.write(chunk("OPNF", open.data));
        const QByteArray reply = readChunk();
        Ua::Reader r(reply, 8);
        channel = r.u32();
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
        token = r.u32();
        return r.ok();
    }

    // One request under the token given; the response, or none received in time.
    Response call(uint32_t requestType, const QByteArray &body, const Ua::NodeId &authToken = Ua::NodeId())
    {
        return call(Ua::NodeId::num(requestType), body, authToken);
    }
    Response call(const Ua::NodeId &requestType, const QByteArray &body, const Ua::NodeId &authToken)
    {
        lastHandle = nextHandle++;
        Ua::Writer message;
        message.u32(channel);
        message.u32(token);
        message.u32(sequence++);
        message.u32(nextRequestId++);
        message.nodeId(requestType);
        requestHeader(message, authToken, lastHandle);
        message.raw(body);
        socket.write(chunk("MSGF", message.data));
        Response response;
        const QByteArray reply = readChunk();
        if (!reply.startsWith("MSGF"))
            return response;
        Ua::Reader r(reply, 24);
        response.type = r.nodeId().numeric;
        response.handle = skipResponseHeader(r, &response.serviceResult);
        response.received = r.ok();
        response.body = reply.mid(r.position());
        return response;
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

    static uint32_t skipResponseHeader(Ua::Reader &r, uint32_t *serviceResult = nullptr)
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

    QTcpSocket socket;
    QByteArray buffer;
    uint32_t channel = 0;
    uint32_t token = 0;
    uint32_t sequence = 1;
    uint32_t nextRequestId = 1;
    uint32_t nextHandle = 1;
    uint32_t lastHandle = 0;
};

// A server with the None policy alone, served by its own loop until the end of the test.
class ServedServer
{
public:
    ServedServer() : server(UA_Server_new())
    {
        UA_ServerConfig_setMinimalCustomBuffer(UA_Server_getConfig(server), 0, nullptr, 0, 0);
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
