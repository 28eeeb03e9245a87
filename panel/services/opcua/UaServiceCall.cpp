/*
 * Decodes the head of a service request and sends its answer as one message. Whatever a handler
 * asks for, a reader that has failed by then gets the transport error instead, so handlers may
 * write results before the whole request has decoded.
 */
#include "UaServiceCall.h"

#include "UaTransport.h"

// The reader goes over this->body, because plain body here means the parameter, which may end
// before this object does.
UaServiceCall::UaServiceCall(UaTransport &transport, UaConnection &connection, uint32_t requestId,
                             const QByteArray &body)
    : transport(transport), client(connection), id(requestId), body(body), reader(this->body)
{
    requestType = reader.nodeId();
    requestHeader = reader.requestHeader();
    headerDecoded = reader.ok();
    arrivedMs = UaTransport::steadyMs();
}

void UaServiceCall::reply(uint32_t responseType)
{
    writer.nodeId(Ua::NodeId::num(responseType));
    writer.responseHeader(requestHeader.handle, UA_STATUSCODE_GOOD);
}

void UaServiceCall::finish()
{
    if (!reader.ok())
        return refuse();
    transport.sendMessage(client, id, writer.data);
}

void UaServiceCall::fault(UA_StatusCode code)
{
    if (!reader.ok())
        return refuse();
    transport.sendMessage(client, id, Ua::serviceFault(requestHeader.handle, code));
}

void UaServiceCall::refuse()
{
    transport.sendError(client, UA_STATUSCODE_BADDECODINGERROR, "undecodable request");
}
