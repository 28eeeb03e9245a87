// The MC protocol in the MELSEC frame: the frame option, TCP framing of whole
// responses, 4E serial numbers and the completion-code check.
#include "McProtocol.h"

#include <drivers/common/DriverOptions.h>
#include <drivers/common/HexText.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace hmi {
namespace melsec {

namespace {

class McProtocol : public MelsecProtocol
{
public:
    bool readOptions(MelsecDriver &d, const char *options) override
    {
        std::string frame = readTextOption(options, "frame", "3e-binary");
        std::transform(frame.begin(), frame.end(), frame.begin(), [](char c) { return char(std::tolower(uint8_t(c))); });
        d.use4e = frame == "4e" || frame == "4e-binary";
        d.useAscii = frame == "ascii" || frame == "3e-ascii";
        d.serial = 0;
        if (!d.use4e && !d.useAscii && frame != "3e" && frame != "binary" && frame != "3e-binary") {
            d.error = "MC frame must be 3e-binary, 4e-binary, or 3e-ascii";
            return false;
        }
        return true;
    }

    bool openTcp(MelsecDriver &d) override { return tcpConnect(d, "cannot resolve PLC host", "cannot connect to PLC"); }

    bool readWords(MelsecDriver &d, const DeviceAddress &at, uint16_t count, std::vector<uint16_t> &words) override
    {
        if (d.useAscii) {
            McAsciiResponse r;
            return guarded(d, [&] { return encodeAsciiBatchRead(d.route, at, count); },
                           [&](const Bytes &request) { return asciiRequest(d, request, r); })
                   && checked(d, [&](std::string *e) { return decodeAsciiWords(r, count, words, e); });
        }
        Mc3eResponse r;
        return guarded(d, [&] { return encodeBatchRead(d.route, at, count); },
                       [&](const Bytes &request) { return binaryRequest(d, request, r); })
               && checked(d, [&](std::string *e) { return decodeWords(r, count, words, e); });
    }

    bool readBits(MelsecDriver &d, const DeviceAddress &at, uint16_t count, std::vector<uint8_t> &bits) override
    {
        if (d.useAscii) {
            McAsciiResponse r;
            return guarded(d, [&] { return encodeAsciiBatchRead(d.route, at, count); },
                           [&](const Bytes &request) { return asciiRequest(d, request, r); })
                   && checked(d, [&](std::string *e) { return decodeAsciiBits(r, count, bits, e); });
        }
        Mc3eResponse r;
        return guarded(d, [&] { return encodeBatchRead(d.route, at, count); },
                       [&](const Bytes &request) { return binaryRequest(d, request, r); })
               && checked(d, [&](std::string *e) { return decodeBits(r, count, bits, e); });
    }

    bool writeBit(MelsecDriver &d, const DeviceAddress &at, uint8_t bit) override
    {
        if (d.useAscii) {
            McAsciiResponse r;
            return guarded(d, [&] { return encodeAsciiBatchWriteBits(d.route, at, {bit}); },
                           [&](const Bytes &request) { return asciiRequest(d, request, r); });
        }
        Mc3eResponse r;
        return guarded(d, [&] { return encodeBatchWriteBits(d.route, at, {bit}); },
                       [&](const Bytes &request) { return binaryRequest(d, request, r); });
    }

    bool writeWords(MelsecDriver &d, const DeviceAddress &at, const std::vector<uint16_t> &words) override
    {
        if (d.useAscii) {
            McAsciiResponse r;
            return guarded(d, [&] { return encodeAsciiBatchWriteWords(d.route, at, words); },
                           [&](const Bytes &request) { return asciiRequest(d, request, r); });
        }
        Mc3eResponse r;
        return guarded(d, [&] { return encodeBatchWriteWords(d.route, at, words); },
                       [&](const Bytes &request) { return binaryRequest(d, request, r); });
    }

    const char *decodeFailure(const MelsecDriver &d) const override
    {
        return d.useAscii ? "cannot decode MC ASCII mapped value" : "cannot decode MC mapped value";
    }

private:
    template <class Encode, class Exchange>
    static bool guarded(MelsecDriver &d, Encode encode, Exchange exchange)
    {
        Bytes request;
        return encodeRequest(d, encode, request) && exchange(request);
    }

    static bool exchange(MelsecDriver &d, const Bytes &request, Bytes &response)
    {
        if (d.useUdp) {
            if (!d.udpSocket.transact(request, &response, 65535, &d.error)) {
                d.closeLink();
                return false;
            }
            return true;
        }
        if (!tcpSendAll(d, request, "MC TCP send failed"))
            return false;
        const bool ascii = request.size() >= 4 && std::equal(request.begin(), request.begin() + 4, "5000");
        const bool fourE = !ascii && request.size() >= 2 && request[0] == 0x54 && request[1] == 0x00;
        const size_t header = ascii ? 18 : fourE ? 13 : 9;
        const char *receiveFailure = "MC TCP receive failed or timed out";
        response.assign(header, 0);
        if (!tcpReceiveExact(d, response.data(), header, receiveFailure))
            return false;
        unsigned length = 0;
        if (ascii) {
            for (size_t i = 14; i < 18; ++i) {
                const int digit = hexDigit(response[i]);
                if (digit < 0) {
                    d.error = "invalid MC ASCII response length";
                    d.closeLink();
                    return false;
                }
                length = length << 4 | unsigned(digit);
            }
        } else {
            length = unsigned(response[header - 2]) | unsigned(response[header - 1]) << 8;
        }
        if (length < (ascii ? 4u : 2u)) {
            d.error = "invalid MC TCP response length";
            d.closeLink();
            return false;
        }
        response.resize(header + length);
        return tcpReceiveExact(d, response.data() + header, length, receiveFailure);
    }

    static bool binaryRequest(MelsecDriver &d, const Bytes &request3e, Mc3eResponse &r)
    {
        Bytes request = request3e;
        if (d.use4e) {
            ++d.serial;
            request = encode4eRequest(request3e, d.serial);
        }
        Bytes response;
        if (!exchange(d, request, response))
            return false;
        const bool ok = checked(d, [&](std::string *e) {
            return d.use4e ? decode4eResponse(response, d.serial, r, e) : decodeResponse(response, r, e);
        });
        if (!ok)
            return false;
        if (r.completionCode != 0) {
            d.error = std::string("PLC rejected MC request: ") + completionCodeName(r.completionCode);
            return false;
        }
        return true;
    }

    static bool asciiRequest(MelsecDriver &d, const Bytes &request, McAsciiResponse &r)
    {
        Bytes response;
        if (!exchange(d, request, response)
            || !checked(d, [&](std::string *e) { return decodeAsciiResponse(response, r, e); }))
            return false;
        if (r.completionCode != 0) {
            d.error = "PLC rejected MC ASCII request with completion code " + std::to_string(r.completionCode);
            return false;
        }
        return true;
    }
};

} // namespace

void *createMcDriver()
{
    return new MelsecDriver(std::make_unique<McProtocol>());
}

} // namespace melsec
} // namespace hmi
