// MELSEC replies as the MC, A1E and FX drivers read them, and device address
// texts. An input is a selector byte, a parameter of two bytes (little-endian:
// the points asked for, the 4E serial, the A1E command and expected size or
// the FX byte count) and the reply. What a decoder takes must give exactly
// the points asked for, bits as 0 or 1.
#include <drivers/melsec/MelsecCodec.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace hmi::melsec;

void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

template <typename Value> void checkPoints(bool ok, const std::vector<Value> &values, uint16_t points, bool bits)
{
    if (!ok)
        return;
    if (values.size() != points)
        fail("a decoder gave other than the points asked for");
    for (Value v : values) {
        if (bits && v > 1)
            fail("a bit other than 0 or 1");
    }
}

void binaryPayload(const Mc3eResponse &r, uint16_t points)
{
    std::vector<uint16_t> words;
    std::vector<uint8_t> bits;
    checkPoints(decodeWords(r, points, words, nullptr), words, points, false);
    checkPoints(decodeBits(r, points, bits, nullptr), bits, points, true);
}

void address(const std::string &text)
{
    DeviceAddress a;
    if (parseAddress(text, a, nullptr) && a.device.empty())
        fail("an address without its device");
    DeviceAddress fx;
    if (!parseFxAddress(text, fx, nullptr))
        return;
    FxSerialAddress serial;
    (void)mapFxSerialAddress(fx, serial, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const uint16_t parameter = uint16_t(data[1] | data[2] << 8);
    const Bytes reply(data + 3, data + size);
    const uint16_t points = parameter % 2048;
    switch (data[0] % 7) {
    case 0: {
        Mc3eResponse r;
        if (decodeResponse(reply, r, nullptr))
            binaryPayload(r, points);
        break;
    }
    case 1: {
        Mc3eResponse r;
        if (decode4eResponse(reply, parameter, r, nullptr))
            binaryPayload(r, points);
        break;
    }
    case 2: {
        McAsciiResponse r;
        if (!decodeAsciiResponse(reply, r, nullptr))
            break;
        std::vector<uint16_t> words;
        std::vector<uint8_t> bits;
        checkPoints(decodeAsciiWords(r, points, words, nullptr), words, points, false);
        checkPoints(decodeAsciiBits(r, points, bits, nullptr), bits, points, true);
        break;
    }
    case 3: {
        A1eResponse r;
        if (!decodeA1eResponse(reply, data[1], data[2], r, nullptr))
            break;
        std::vector<uint16_t> words;
        std::vector<uint8_t> bits;
        checkPoints(decodeA1eWords(r, data[2], words, nullptr), words, data[2], false);
        checkPoints(decodeA1eBits(r, data[2], bits, nullptr), bits, data[2], true);
        break;
    }
    case 4: {
        Bytes read;
        if (decodeFxRead(reply, data[1], read, nullptr) && read.size() != data[1])
            fail("an FX read gave other than the bytes asked for");
        break;
    }
    case 5:
        (void)decodeFxAcknowledgement(reply, nullptr);
        break;
    default:
        address(std::string(reply.begin(), reply.end()));
        break;
    }
    return 0;
}
