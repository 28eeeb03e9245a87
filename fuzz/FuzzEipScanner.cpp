// What an EtherNet/IP adapter answers the simulated PLC's scanner: the first
// byte picks the layer. 0: a whole encapsulation packet, its common packet
// items and the Message Router reply inside; otherwise the Message Router
// reply of a session, read as the adapter's identity and as a Forward Open
// answer.
#include "FuzzSupport.h"

#include <eip/EipCip.h>
#include <eip/EipConnection.h>
#include <eip/tests/EipTestSupport.h>

#include <memory>

using namespace eipScanner;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes = fuzzBytes(data + 1, size - 1);
    if (data[0] == 0) {
        const EncapsPacket packet = EncapsPacket::decode(bytes);
        CommonPacket cpf;
        if (!cpf.decode(packet.data.mid(6)))
            return 0;
        for (const CommonPacketItem &item : cpf.items) {
            sockaddr_in address{};
            (void)item.socketAddress(&address);
            MessageRouterResponse response;
            (void)response.decode(item.data);
        }
        return 0;
    }
    auto session = std::make_shared<ScriptedSession>();
    session->nextReply = bytes;
    const IdentityObject identity(1, session);
    (void)identity;
    ConnectionManager manager(0);
    ConnectionParameters params;
    params.connectionPath = QByteArray("\x20\x04\x24\x01\x2c\x65\x2c\x64", 8);
    params.connectionPathSize = 4;
    params.o2tRPI = 10000;
    params.t2oRPI = 10000;
    params.o2tNetworkConnectionParams = 32;
    params.t2oNetworkConnectionParams = 32;
    (void)manager.forwardOpen(session, params);
    return 0;
}
