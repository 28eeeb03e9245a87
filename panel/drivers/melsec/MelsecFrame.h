#pragma once

#include "MelsecCodec.h"

#include <drivers/common/HmiDriverApi.h>
#include <drivers/common/UdpSocket.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace hmi {
namespace melsec {

struct MelsecPoint
{
    std::string tagId;
    DeviceAddress address;
    int valueType = HMI_VALUE_INT16;
    int periodMs = 1;
    int wordCount = 1;
    bool writable = false;
};

struct MelsecPlan
{
    DeviceAddress address;
    uint16_t count = 0;
    int periodMs = 1;
    long long lastPollMs = 0;
    std::vector<unsigned> pointIndices;
};

struct MelsecDriver;

// What a MELSEC protocol adds to the frame: its options, and one read or write
// exchange each, with the PLC's completion code checked.
class MelsecProtocol
{
public:
    virtual ~MelsecProtocol() = default;
    virtual bool readOptions(MelsecDriver &d, const char *options) = 0;
    virtual bool parse(const std::string &text, DeviceAddress &out, std::string *error) const
    {
        return parseAddress(text, out, error);
    }
    virtual int defaultMonitoringTimer() const { return 16; }
    // The largest plan of a read, in words or bits, after the options' own limits.
    virtual int maxPoints(int fromOptions) const { return fromOptions; }
    virtual bool openTcp(MelsecDriver &d) = 0;
    virtual bool readWords(MelsecDriver &d, const DeviceAddress &at, uint16_t count, std::vector<uint16_t> &words) = 0;
    virtual bool readBits(MelsecDriver &d, const DeviceAddress &at, uint16_t count, std::vector<uint8_t> &bits) = 0;
    virtual bool writeBit(MelsecDriver &d, const DeviceAddress &at, uint8_t bit) = 0;
    virtual bool writeWords(MelsecDriver &d, const DeviceAddress &at, const std::vector<uint16_t> &words) = 0;
    virtual const char *decodeFailure(const MelsecDriver &d) const = 0;
};

struct MelsecDriver
{
    explicit MelsecDriver(std::unique_ptr<MelsecProtocol> p) : protocol(std::move(p)) {}
    ~MelsecDriver();

    bool started = false;
    int quality = HMI_QUALITY_BAD;
    HmiTagSink sink{};
    int tcpSocket = -1;
    UdpSocket udpSocket;
    std::string host;
    int port = 0;
    int timeoutMs = 1000;
    int reconnectMs = 3000;
    long long lastConnectAttemptMs = 0;
    int maxWordsPerRequest = 960;
    int maxBitsPerRequest = 7168;
    int maxGap = 0;
    bool use4e = false;
    bool useAscii = false;
    bool useUdp = false;
    uint16_t serial = 0;
    Mc3eRoute route;
    std::vector<MelsecPoint> points;
    std::vector<MelsecPlan> plans;
    std::unordered_map<std::string, size_t> tagIndex;
    std::string error; // the table's error entry reads it
    std::unique_ptr<MelsecProtocol> protocol;

    bool linkOpen() const { return useUdp ? udpSocket.isOpen() : tcpSocket != -1; }
    void closeLink();
};

// The driver table of the frame; `create` makes an instance with its protocol.
HmiDriverApi frameApi(const char *name, void *(*create)());

// Runs a codec check that writes its own error text (and empties it on
// success); only a failure reaches the driver's text, which otherwise keeps
// its last error until a connection succeeds.
template <class Check>
bool checked(MelsecDriver &d, Check check)
{
    std::string message;
    if (check(&message))
        return true;
    d.error = message;
    return false;
}

// Encoders refuse bad arguments by throwing; the refusal becomes the error
// text and nothing is sent.
template <class Encode>
bool encodeRequest(MelsecDriver &d, Encode encode, Bytes &request)
{
    try {
        request = encode();
        return true;
    } catch (const std::invalid_argument &e) {
        d.error = e.what();
        return false;
    }
}

// One blocking TCP exchange of whole frames, for the protocols; failures close the link.
bool tcpConnect(MelsecDriver &d, const char *resolveFailure, const char *connectFailure);
bool tcpSendAll(MelsecDriver &d, const Bytes &data, const char *failure);
bool tcpReceiveExact(MelsecDriver &d, uint8_t *buffer, size_t size, const char *failure);

} // namespace melsec
} // namespace hmi
