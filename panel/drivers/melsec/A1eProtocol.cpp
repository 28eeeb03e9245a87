// The A-compatible 1E frame in the MELSEC frame: FX device addresses, 256-point
// plans, and exchanges whose reply length follows from the request.
#include "A1eProtocol.h"

#include <algorithm>
#include <stdexcept>

namespace hmi {
namespace melsec {

namespace {

// Supplies the frame-specific steps to a MelsecDriver, which is passed into the calls that need
// its route, sockets and error text; the class has no state of its own. The reads and writes
// differ only in encoder, command byte and number of reply data bytes, and exchange does the rest.
class A1eProtocol : public MelsecProtocol
{
public:
    // This frame has no options of its own, so there is nothing to refuse.
    bool readOptions(MelsecDriver &, const char *) override { return true; }
    bool parse(const std::string &text, DeviceAddress &out, std::string *error) const override
    {
        return parseFxAddress(text, out, error);
    }
    int defaultMonitoringTimer() const override { return 10; }
    // The option can lower the limit but not raise it: 64 stays 64, 1000 becomes 256.
    int maxPoints(int fromOptions) const override { return std::min(256, fromOptions); }
    bool openTcp(MelsecDriver &d) override { return tcpConnect(d, "cannot resolve PLC host", "cannot connect to PLC"); }

    // Each word takes two reply bytes, so 10 words need 20. Decoding runs only after a successful
    // exchange, as r is not filled before that.
    bool readWords(MelsecDriver &d, const DeviceAddress &at, uint16_t count, std::vector<uint16_t> &words) override
    {
        A1eResponse r;
        return exchange(d, [&] { return encodeA1eRead(at, count, d.route.pcNo, d.route.monitoringTimer); }, 0x01,
                        2u * count, r)
               && checked(d, [&](std::string *e) { return decodeA1eWords(r, count, words, e); });
    }

    bool readBits(MelsecDriver &d, const DeviceAddress &at, uint16_t count, std::vector<uint8_t> &bits) override
    {
        A1eResponse r;
        // Two points share a reply byte and an odd count is rounded up: 5 points take 3 bytes.
        return exchange(d, [&] { return encodeA1eRead(at, count, d.route.pcNo, d.route.monitoringTimer); }, 0x00,
                        (count + 1u) / 2, r)
               && checked(d, [&](std::string *e) { return decodeA1eBits(r, count, bits, e); });
    }

    bool writeBit(MelsecDriver &d, const DeviceAddress &at, uint8_t bit) override
    {
        A1eResponse r;
        // A write is answered without data, hence the 0 for n.
        return exchange(d, [&] { return encodeA1eWriteBits(at, {bit}, d.route.pcNo, d.route.monitoringTimer); }, 0x02,
                        0, r);
    }

    bool writeWords(MelsecDriver &d, const DeviceAddress &at, const std::vector<uint16_t> &words) override
    {
        A1eResponse r;
        return exchange(d, [&] { return encodeA1eWriteWords(at, words, d.route.pcNo, d.route.monitoringTimer); },
                        0x03, 0, r);
    }

    const char *decodeFailure(const MelsecDriver &) const override { return "cannot decode A1E mapped value"; }

private:
    // Sends one request and takes in its reply of two head bytes plus n data bytes. n has to match
    // the request exactly, because over TCP nothing else tells where the reply ends. True means
    // that r is decoded and its completion code is 0.
    template <class Encode>
    static bool exchange(MelsecDriver &d, Encode encode, uint8_t command, uint32_t n, A1eResponse &r)
    {
        Bytes request;
        if (!encodeRequest(d, encode, request))
            return false;
        Bytes response;
        if (d.useUdp) {
            // A datagram arrives whole, so one receive of up to n + 2 bytes is enough, and a
            // shorter reply simply gives a shorter vector.
            if (!d.udpSocket.transact(request, &response, n + 2, &d.error)) {
                d.closeLink();
                return false;
            }
        } else {
            if (!tcpSendAll(d, request, "A1E TCP send failed"))
                return false;
            const char *receiveFailure = "MC TCP receive failed or timed out";
            response.assign(2, 0);
            // TCP has no message borders, so the head is read first; its second byte decides
            // whether the n data bytes are waited for.
            if (!tcpReceiveExact(d, response.data(), 2, receiveFailure))
                return false;
            if (response[1] == 0) {
                response.resize(2 + n);
                if (!tcpReceiveExact(d, response.data() + 2, n, receiveFailure))
                    return false;
            }
        }
        if (!checked(d, [&](std::string *e) { return decodeA1eResponse(response, command, n, r, e); })) {
            // A reply that does not frame as this request's leaves the stream out
            // of step with the requests: start over on a new connection.
            d.closeLink();
            return false;
        }
        if (r.completionCode != 0) {
            d.error = "PLC rejected A1E request with completion code " + std::to_string(r.completionCode);
            return false;
        }
        return true;
    }
};

} // namespace

// The driver takes ownership of the protocol object. The caller gets a plain pointer and has to
// destroy it as a MelsecDriver, since deleting through void * runs no destructor.
void *createA1eDriver()
{
    return new MelsecDriver(std::make_unique<A1eProtocol>());
}

} // namespace melsec
} // namespace hmi
