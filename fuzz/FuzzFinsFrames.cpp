// Omron replies as the FINS drivers read them, and address texts. An input is
// a selector byte, a parameter byte (the SID or unit expected, 0xFF for any)
// and the reply: a FINS response, a FINS/TCP packet, a Host Link text or an
// address text. A FINS/TCP packet taken must be written back as it came.
#include <drivers/omron/OmronCodec.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace hmi::omron;

void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

int expected(uint8_t parameter)
{
    return parameter == 0xFF ? -1 : parameter;
}

void finsTcp(const Bytes &packet)
{
    const FinsTcpPacket p = decodeFinsTcpPacket(packet);
    if (p.ok && encodeFinsTcpPacket(FinsTcpCommand(p.command), p.payload, p.errorCode) != packet)
        fail("a FINS/TCP packet does not write back as it came");
}

void address(const std::string &text)
{
    Address a;
    if (!parseAddress(text, a, nullptr))
        return;
    FinsHeader header;
    (void)finsAreaCode(a);
    (void)encodeMemoryRead(header, a, 1);
    (void)encodeMemoryWriteWords(header, a, {0x1234});
    (void)encodeMemoryWriteBits(header, a, {true, false});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const Bytes reply(data + 2, data + size);
    const std::string text(reply.begin(), reply.end());
    switch (data[0] % 5) {
    case 0: {
        const FinsResponse r = decodeFinsResponse(reply, expected(data[1]), -1);
        if (r.ok && r.data.size() + 14 != reply.size())
            fail("a FINS response's data is not what follows its header");
        break;
    }
    case 1:
        finsTcp(reply);
        break;
    case 2: {
        const HostLinkFrame f = decodeHostLinkFrame(text);
        if (f.ok && f.body.size() + 9 != text.size())
            fail("a Host Link body is not what stands between its header and its check");
        break;
    }
    case 3:
        (void)decodeHostLinkFinsResponse(text, expected(data[1]), -1, -1);
        break;
    default:
        address(text);
        break;
    }
    return 0;
}
