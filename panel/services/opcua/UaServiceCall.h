#pragma once

// One service request being answered: its type and header, the reader over its body, the
// response being written and, once the server has found it, the session it belongs to. A
// request whose bytes do not decode is answered with an error that closes the channel.

#include "UaServer.h"

#include <QByteArray>

#include <cstdint>

class UaTransport;
struct UaConnection;
struct UaSession;

class UaServiceCall
{
public:
    UaServiceCall(UaTransport &transport, UaConnection &connection, uint32_t requestId, const QByteArray &body);

    // The type and header decoded.
    bool decoded() const { return headerDecoded; }
    const Ua::NodeId &type() const { return requestType; }
    const Ua::RequestHeader &header() const { return requestHeader; }
    Ua::Reader &request() { return reader; }
    Ua::Writer &response() { return writer; }
    UaConnection &connection() { return client; }
    uint32_t requestId() const { return id; }
    // The server's clock (UaTransport::steadyMs) when the request arrived.
    int64_t now() const { return arrivedMs; }
    UaSession *session() const { return owner; }
    void setSession(UaSession *session) { owner = session; }

    // Starts the response: its type and a good header.
    void reply(uint32_t responseType);
    // Sends the response written.
    void finish();
    // Answers with a ServiceFault instead.
    void fault(UA_StatusCode code);
    // Refuses the request as undecodable.
    void refuse();

private:
    UaTransport &transport;
    UaConnection &client;
    const uint32_t id;
    const QByteArray body;
    Ua::Reader reader;
    Ua::Writer writer;
    Ua::NodeId requestType;
    Ua::RequestHeader requestHeader;
    bool headerDecoded = false;
    int64_t arrivedMs = 0;
    UaSession *owner = nullptr;
};
