// The OPC UA server's services, as a client with an open channel and an active
// session reaches them. The harness says hello, opens a secure channel (None),
// creates and activates an anonymous session with what the server answered,
// then sends each request of the input in a message chunk of that channel:
// the input is a run of [type id u16][length u16][request body after its
// header]. Seeds are the requests of a recorded node-opcua session.
#include "FuzzOpcUaServer.h"
#include "FuzzSupport.h"

#include <services/opcua/tests/UaTestClient.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

QByteArray createSessionBody()
{
    Ua::Writer w;
    w.string("urn:fuzz:client");
    w.nullString();
    w.localizedText("en", "fuzz");
    w.u32(1); // client
    w.nullString();
    w.nullString();
    w.i32(0);
    w.nullString();
    w.string("opc.tcp://127.0.0.1:4840");
    w.string("fuzz session");
    w.byteString(QByteArray(32, 'n'));
    w.i32(-1);
    w.f64(60000);
    w.u32(0);
    return w.data;
}

QByteArray activateAnonymousBody()
{
    Ua::Writer w;
    w.nullString();
    w.i32(-1);
    w.i32(-1);
    w.i32(-1);
    Ua::Writer anonymous;
    anonymous.string("anonymous");
    w.extensionObject(321, anonymous.data);
    w.nullString();
    w.i32(-1);
    return w.data;
}

// Hello, a None channel and an active session; false when the server refused a step.
bool openSession(UA_Server *server, UA_TestConnection *connection, UaTest::ChannelState &state,
                 Ua::NodeId *authToken)
{
    UA_Server_feedTestConnection(server, connection, UaTest::hello());
    if (!UaTest::readOpenAnswer(UA_Server_feedTestConnection(server, connection, UaTest::openNoneChannel(state)),
                                state))
        return false;
    const UaTest::Response created = UaTest::readResponse(UA_Server_feedTestConnection(
        server, connection, UaTest::requestChunk(state, Ua::NodeId::num(461), createSessionBody(), Ua::NodeId())));
    if (!created.received || created.serviceResult != 0)
        return false;
    Ua::Reader r(created.body);
    r.nodeId();
    *authToken = r.nodeId();
    const UaTest::Response activated = UaTest::readResponse(UA_Server_feedTestConnection(
        server, connection, UaTest::requestChunk(state, Ua::NodeId::num(467), activateAnonymousBody(), *authToken)));
    return activated.received && activated.serviceResult == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    UA_Server *server = fuzzOpcUaServer();
    UA_TestConnection *connection = UA_Server_openTestConnection(server);
    UaTest::ChannelState state;
    Ua::NodeId authToken;
    // The road does not depend on the input: a refusal is a broken harness.
    if (!openSession(server, connection, state, &authToken))
        fuzzFail("the server refused the session road");
    size_t at = 0;
    while (at + 4 <= size) {
        const uint16_t type = uint16_t(data[at] | data[at + 1] << 8);
        const size_t length = std::min(size_t(data[at + 2] | data[at + 3] << 8), size - at - 4);
        const QByteArray body(reinterpret_cast<const char *>(data + at + 4), int(length));
        UA_Server_feedTestConnection(server, connection,
                                     UaTest::requestChunk(state, Ua::NodeId::num(type), body, authToken));
        at += 4 + length;
    }
    UA_Server_closeTestConnection(server, connection);
    return 0;
}
