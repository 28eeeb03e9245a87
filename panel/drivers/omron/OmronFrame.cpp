// The Omron driver frame: tag table, read plans per scan period, the poll cycle with service ids and link
// quality, and single-tag writes, over one of three links (FINS/TCP, FINS/UDP, Host Link serial).
#include "OmronFrame.h"

#include "OmronBatchPlanner.h"
#include "OmronCodec.h"

#include <drivers/common/DriverExport.h>
#include <drivers/common/DriverOptions.h>
#include <drivers/common/SerialPort.h>
#include <drivers/common/TcpSocket.h>
#include <drivers/common/UdpSocket.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

namespace hmi {
namespace omron {

namespace {

// Reply limits of one exchange: the reads of a poll, and a write.
constexpr size_t pollReplyLimit = 4096;
constexpr size_t writeReplyLimit = 2048;

// How a link is set up and how one FINS frame is exchanged on it.
class OmronLink
{
public:
    virtual ~OmronLink() = default;
    virtual int defaultMaxCount() const { return 498; }
    // Link settings of start; may fail start with a text.
    virtual bool configure(const HmiDriverConfig &cfg, FinsHeader &header, std::string *error) = 0;
    virtual bool isOpen() const = 0;
    virtual bool open(FinsHeader &header, int timeoutMs, std::string *error) = 0;
    virtual bool exchange(const Bytes &request, Bytes &response, size_t limit, std::string *error) = 0;
    virtual void close() = 0;
};

uint8_t clampedNode(int station)
{
    return uint8_t(std::min(std::max(station, 0), 254));
}

// The Ethernet links: the PLC's host and FINS port, and its node as the destination.
class FinsEthernetLink : public OmronLink
{
public:
    bool configure(const HmiDriverConfig &cfg, FinsHeader &header, std::string *) override
    {
        m_host = cfg.host ? cfg.host : "";
        m_port = uint16_t(cfg.port < 1 ? 9600 : cfg.port);
        header.da1() = clampedNode(cfg.station);
        return true;
    }

protected:
    std::string m_host;
    uint16_t m_port = 9600;
};

class FinsTcpLink : public FinsEthernetLink
{
public:
    bool isOpen() const override { return m_socket.isOpen(); }
    bool open(FinsHeader &header, int timeoutMs, std::string *error) override
    {
        if (!m_socket.connectTo(m_host, m_port, timeoutMs, error))
            return false;
        const Bytes request = encodeFinsTcpNodeAddressRequest(0);
        FinsTcpPacket reply;
        if (!m_socket.sendAll(request.data(), unsigned(request.size()), error)
            || !readFinsTcpPacket(m_socket, reply, error)) {
            m_socket.close();
            return false;
        }
        if (!reply.ok || reply.command != FinsTcpNodeAddressReply || reply.payload.size() < 8) {
            *error = reply.ok ? "FINS/TCP node negotiation failed" : reply.error;
            m_socket.close();
            return false;
        }
        clientNode = reply.payload[3];
        serverNode = reply.payload[7];
        header.sa1() = clientNode;
        header.da1() = serverNode;
        return true;
    }
    bool exchange(const Bytes &request, Bytes &response, size_t, std::string *error) override
    {
        const Bytes packet = encodeFinsTcpPacket(FinsTcpFrame, request, 0);
        FinsTcpPacket reply;
        if (!m_socket.sendAll(packet.data(), unsigned(packet.size()), error)
            || !readFinsTcpPacket(m_socket, reply, error))
            return false;
        if (!reply.ok || (reply.command != FinsTcpFrame && reply.command != FinsTcpFrameError)) {
            *error = reply.ok ? "FINS/TCP frame rejected" : reply.error;
            return false;
        }
        response = std::move(reply.payload);
        return true;
    }
    void close() override { m_socket.close(); }

    uint8_t clientNode = 1;
    uint8_t serverNode = 0;

private:
    TcpSocket m_socket;
};

class FinsUdpLink : public FinsEthernetLink
{
public:
    bool isOpen() const override { return m_socket.isOpen(); }
    bool open(FinsHeader &, int timeoutMs, std::string *error) override
    {
        return m_socket.connectTo(m_host, m_port, timeoutMs, error);
    }
    bool exchange(const Bytes &request, Bytes &response, size_t limit, std::string *error) override
    {
        return m_socket.transact(request, &response, uint32_t(limit), error);
    }
    void close() override { m_socket.close(); }

private:
    UdpSocket m_socket;
};

class HostLinkLink : public OmronLink
{
public:
    int defaultMaxCount() const override { return 120; }
    bool configure(const HmiDriverConfig &cfg, FinsHeader &, std::string *error) override
    {
        return hostLinkLine(cfg, m_line, error);
    }
    bool isOpen() const override { return m_port.isOpen(); }
    bool open(FinsHeader &, int, std::string *error) override { return m_port.open(m_line.settings, error); }
    bool exchange(const Bytes &request, Bytes &response, size_t limit, std::string *error) override
    {
        const std::string text = encodeHostLinkFinsRequest(m_line.unit, m_line.responseWait, request);
        if (text.empty()) {
            *error = "FINS frame cannot be encoded as HostLink";
            return false;
        }
        if (!m_port.writeAll(reinterpret_cast<const uint8_t *>(text.data()), unsigned(text.size()), error))
            return false;
        std::string reply;
        uint8_t c = 0;
        while (reply.size() < limit) {
            if (!m_port.readByte(&c, error))
                return false;
            reply.push_back(char(c));
            if (c == '\r')
                break;
        }
        if (reply.empty() || reply.back() != '\r') {
            *error = "HostLink response exceeds configured limit";
            return false;
        }
        const int sid = request.size() >= 10 ? request[9] : -1;
        const int command = request.size() >= 12 ? (request[10] << 8 | request[11]) : -1;
        const FinsResponse r = decodeHostLinkFinsResponse(reply, m_line.unit, sid, command);
        if (!r.ok && r.endCode == 0) {
            *error = r.error;
            return false;
        }
        // A refusal travels on as its end code; the frame's decoder names it.
        response.assign(14, 0);
        response[9] = r.sid;
        response[10] = uint8_t(r.command >> 8);
        response[11] = uint8_t(r.command);
        response[12] = uint8_t(r.endCode >> 8);
        response[13] = uint8_t(r.endCode);
        response.insert(response.end(), r.data.begin(), r.data.end());
        return true;
    }
    void close() override { m_port.close(); }

private:
    SerialPort m_port;
    HostLinkLine m_line;
};

struct OmronTag
{
    std::string tagId;
    std::string access;
    Address address;
    int valueType = HMI_VALUE_INT16;
    int periodMs = 1;
};

struct OmronDriver
{
    explicit OmronDriver(OmronLinkKind kind)
    {
        switch (kind) {
        case OmronLinkKind::FinsTcp: link = std::make_unique<FinsTcpLink>(); break;
        case OmronLinkKind::FinsUdp: link = std::make_unique<FinsUdpLink>(); break;
        case OmronLinkKind::HostLink: link = std::make_unique<HostLinkLink>(); break;
        }
    }

    bool started = false;
    int quality = HMI_QUALITY_BAD;
    HmiTagSink sink{};
    std::unique_ptr<OmronLink> link;
    FinsHeader header;
    int timeoutMs = 1000;
    int reconnectMs = 3000;
    long long nextConnectAtMs = 0;
    uint8_t sidCounter = 0;
    std::vector<OmronTag> tags;
    std::unordered_map<std::string, size_t> tagIndex;
    std::vector<BatchPlan> plans;
    std::vector<long long> lastPollMs;
    std::string error;
};

bool isWordValueType(int type)
{
    return type >= HMI_VALUE_BOOL && type <= HMI_VALUE_LREAL;
}

uint16_t widthOf(const Address &a, int type)
{
    if (a.isBit == 1)
        return 1;
    switch (type) {
    case HMI_VALUE_INT32:
    case HMI_VALUE_UINT32:
    case HMI_VALUE_REAL: return 2;
    case HMI_VALUE_LREAL: return 4;
    default: return 1;
    }
}

// Opens the link when the reconnect time has come; false when it stays closed.
bool ensureOpen(OmronDriver &d, long long nowMs)
{
    if (d.link->isOpen())
        return true;
    if (nowMs < d.nextConnectAtMs)
        return false;
    if (d.link->open(d.header, d.timeoutMs, &d.error))
        return true;
    d.quality = HMI_QUALITY_BAD;
    d.nextConnectAtMs = nowMs + d.reconnectMs;
    return false;
}

uint64_t beValue(const Bytes &data, size_t at, size_t bytes)
{
    uint64_t v = 0;
    for (size_t i = 0; i < bytes; ++i)
        v = v << 8 | data[at + i];
    return v;
}

bool decodePoint(const BatchPlan &plan, const OmronTag &tag, const Bytes &data,
                 HmiValueView &value, std::string &error)
{
    value = HmiValueView{};
    value.type = tag.valueType;
    if (plan.address.isBit == 1) {
        const long index = 16L * (tag.address.word - plan.address.word) + tag.address.bit - plan.address.bit;
        if (index < 0 || size_t(index) >= data.size()) {
            error = "short FINS bit response";
            return false;
        }
        value.type = HMI_VALUE_BOOL;
        value.v.b = data[size_t(index)] != 0;
        return true;
    }
    const long at = 2L * (tag.address.word - plan.address.word);
    const size_t need = widthOf(tag.address, tag.valueType) * 2u;
    if (at < 0 || !isWordValueType(tag.valueType) || size_t(at) + need > data.size()) {
        error = "short FINS word response";
        return false;
    }
    const uint64_t raw = beValue(data, size_t(at), need);
    switch (tag.valueType) {
    case HMI_VALUE_BOOL: value.v.b = raw != 0; break;
    case HMI_VALUE_INT16: value.v.i16 = int16_t(raw); break;
    case HMI_VALUE_UINT16: value.v.u16 = uint16_t(raw); break;
    case HMI_VALUE_INT32: value.v.i32 = int32_t(uint32_t(raw)); break;
    case HMI_VALUE_UINT32: value.v.u32 = uint32_t(raw); break;
    case HMI_VALUE_REAL: {
        const uint32_t bits = uint32_t(raw);
        std::memcpy(&value.v.f32, &bits, 4);
        break;
    }
    default: std::memcpy(&value.v.f64, &raw, 8); break;
    }
    return true;
}

int planPeriod(const OmronDriver &d, const BatchPlan &plan)
{
    if (plan.points.empty())
        return 100;
    return d.tags[d.tagIndex.at(plan.points.front().tagId)].periodMs;
}

void *createFor(OmronLinkKind kind)
{
    return new OmronDriver(kind);
}

void destroyDriver(void *instance)
{
    delete static_cast<OmronDriver *>(instance);
}

int startDriver(void *instance, const HmiDriverConfig *cfg, const HmiMapEntry *map, int count, const HmiTagSink *sink)
{
    auto *d = static_cast<OmronDriver *>(instance);
    if (!d)
        return 0;
    if (!sink || !cfg || !sink->onValue || count < 0 || (!map && count > 0)) {
        d->error = "invalid configuration";
        return 0;
    }
    d->link->close();
    d->started = false;
    d->quality = HMI_QUALITY_BAD;
    if (!d->link->configure(*cfg, d->header, &d->error))
        return 0;
    d->timeoutMs = cfg->timeoutMs < 1 ? 1000 : cfg->timeoutMs;
    d->reconnectMs = cfg->reconnectMs < 1 ? 3000 : cfg->reconnectMs;
    d->header.sa1() = 1;
    d->sink = *sink;
    d->tags.clear();
    d->tagIndex.clear();
    d->plans.clear();
    d->lastPollMs.clear();

    std::map<int, std::vector<BatchPoint>> byPeriod;
    for (int i = 0; i < count; ++i) {
        const HmiMapEntry &e = map[i];
        OmronTag tag;
        tag.tagId = e.tagId ? e.tagId : "";
        tag.access = e.access ? e.access : "rw";
        tag.valueType = e.valueType;
        tag.periodMs = e.periodMs < 1 ? 1 : e.periodMs;
        if (tag.tagId.empty())
            return 0;
        if (!parseAddress(e.address ? e.address : "", tag.address, &d->error))
            return 0;
        if (tag.address.isBit == 1 && tag.valueType != HMI_VALUE_BOOL) {
            d->error = "FINS bit address requires BOOL";
            return 0;
        }
        // A type the word decoding cannot give (a STRING) would fail every read of its plan's neighbours.
        if (tag.address.isBit == 0 && !isWordValueType(tag.valueType)) {
            d->error = "unsupported FINS map value type";
            return 0;
        }
        if (d->tagIndex.count(tag.tagId)) {
            d->error = "duplicate Omron tag id";
            return 0;
        }
        byPeriod[tag.periodMs].push_back(BatchPoint{tag.tagId, tag.address, widthOf(tag.address, tag.valueType)});
        d->tagIndex.emplace(tag.tagId, d->tags.size());
        d->tags.push_back(std::move(tag));
    }
    const int maxCount =
        std::min(std::max(readIntOption(cfg->driverOptions, "maxCountPerRequest", d->link->defaultMaxCount()), 1), 2000);
    for (const auto &period : byPeriod) {
        std::vector<BatchPlan> plans = planBatches(period.second, uint16_t(maxCount), 0);
        d->plans.insert(d->plans.end(), plans.begin(), plans.end());
    }
    d->lastPollMs.assign(d->plans.size(), 0);
    d->started = true;
    d->quality = HMI_QUALITY_UNCERTAIN;
    return 1;
}

void stopDriver(void *instance)
{
    auto *d = static_cast<OmronDriver *>(instance);
    if (!d)
        return;
    d->link->close();
    d->started = false;
    d->quality = HMI_QUALITY_BAD;
}

void failPoll(OmronDriver &d, long long nowMs, bool anyRead)
{
    d.link->close();
    d.quality = anyRead ? HMI_QUALITY_UNCERTAIN : HMI_QUALITY_BAD;
    d.nextConnectAtMs = nowMs + d.reconnectMs;
}

void pollDriver(void *instance, long long nowMs)
{
    auto *d = static_cast<OmronDriver *>(instance);
    if (!d || !d->started || !ensureOpen(*d, nowMs))
        return;
    if (d->plans.empty()) {
        d->quality = HMI_QUALITY_GOOD;
        return;
    }
    bool anyRead = false;
    for (size_t i = 0; i < d->plans.size(); ++i) {
        const BatchPlan &plan = d->plans[i];
        if (d->lastPollMs[i] != 0 && nowMs - d->lastPollMs[i] < planPeriod(*d, plan))
            continue;
        d->lastPollMs[i] = nowMs;
        d->header.sid() = ++d->sidCounter;
        const Bytes request = encodeMemoryRead(d->header, plan.address, plan.count);
        Bytes reply;
        if (!d->link->exchange(request, reply, pollReplyLimit, &d->error))
            return failPoll(*d, nowMs, anyRead);
        const FinsResponse r = decodeFinsResponse(reply, d->sidCounter, 0x0101);
        if (!r.ok) {
            d->error = r.error.empty() ? "FINS read rejected" : r.error;
            return failPoll(*d, nowMs, anyRead);
        }
        for (const BatchPoint &point : plan.points) {
            const OmronTag &tag = d->tags[d->tagIndex.at(point.tagId)];
            HmiTagUpdate u{};
            if (!decodePoint(plan, tag, r.data, u.value, d->error))
                return failPoll(*d, nowMs, anyRead);
            u.tagId = tag.tagId.c_str();
            u.quality = HMI_QUALITY_GOOD;
            u.timestampMs = nowMs;
            d->sink.onValue(d->sink.context, &u);
        }
        anyRead = true;
    }
    if (anyRead)
        d->quality = HMI_QUALITY_GOOD;
}

bool wordsOf(const OmronTag &tag, const HmiValueView &value, std::vector<unsigned short> &words)
{
    uint64_t raw = 0;
    size_t count = 0;
    switch (tag.valueType) {
    case HMI_VALUE_INT16:
    case HMI_VALUE_UINT16: raw = value.v.u16; count = 1; break;
    case HMI_VALUE_INT32:
    case HMI_VALUE_UINT32: raw = value.v.u32; count = 2; break;
    case HMI_VALUE_REAL: {
        uint32_t bits = 0;
        std::memcpy(&bits, &value.v.f32, 4);
        raw = bits;
        count = 2;
        break;
    }
    case HMI_VALUE_LREAL: std::memcpy(&raw, &value.v.f64, 8); count = 4; break;
    default: return false;
    }
    for (size_t i = count; i-- > 0;)
        words.push_back(uint16_t(raw >> (16 * i)));
    return true;
}

int writeDriver(void *instance, const char *tagId, const HmiValueView *value)
{
    auto *d = static_cast<OmronDriver *>(instance);
    if (!d || !tagId || !value)
        return 0;
    const auto found = d->tagIndex.find(tagId);
    if (found == d->tagIndex.end()) {
        d->error = "unknown tag";
        return 0;
    }
    const OmronTag &tag = d->tags[found->second];
    if (!tarnlink::accessAllowsWrite(tag.access.c_str())) {
        d->error = "tag is read-only";
        return 0;
    }
    if (value->type != tag.valueType) {
        d->error = "write value type does not match map";
        return 0;
    }
    const long long now = tarnlink::wallClockMs();
    if (!ensureOpen(*d, now))
        return 0;
    d->header.sid() = ++d->sidCounter;
    Bytes request;
    if (tag.address.isBit == 1) {
        const bool on = reinterpret_cast<const uint8_t *>(&value->v)[0] != 0;
        request = encodeMemoryWriteBits(d->header, tag.address, std::vector<bool>{on});
    } else {
        std::vector<unsigned short> words;
        if (!wordsOf(tag, *value, words)) {
            d->error = "unsupported FINS write type";
            return 0;
        }
        request = encodeMemoryWriteWords(d->header, tag.address, words);
    }
    Bytes reply;
    if (!d->link->exchange(request, reply, writeReplyLimit, &d->error)) {
        d->link->close();
        d->quality = HMI_QUALITY_BAD;
        d->nextConnectAtMs = now + d->reconnectMs;
        return 0;
    }
    const FinsResponse r = decodeFinsResponse(reply, d->sidCounter, 0x0102);
    if (!r.ok) {
        d->error = r.error.empty() ? "FINS write rejected" : r.error;
        return 0;
    }
    return 1;
}

template <OmronLinkKind kind>
void *createKind()
{
    return createFor(kind);
}

} // namespace

bool hostLinkLine(const HmiDriverConfig &cfg, HostLinkLine &out, std::string *error)
{
    if (unsigned(cfg.station) > 99) {
        *error = "HostLink unit must be in range 0..99";
        return false;
    }
    SerialSettings s;
    s.path = cfg.serialPort ? cfg.serialPort : "";
    s.baudRate = cfg.baudRate < 1 ? 9600 : cfg.baudRate;
    s.dataBits = cfg.dataBits < 1 ? 7 : cfg.dataBits;
    s.stopBits = cfg.stopBits < 1 ? 2 : cfg.stopBits;
    s.timeoutMs = cfg.timeoutMs < 1 ? 1000 : cfg.timeoutMs;
    const char *parity = cfg.parity ? cfg.parity : "even";
    s.parity = parity[0] ? char(std::toupper(static_cast<unsigned char>(parity[0]))) : 'E';
    const int wait = readIntOption(cfg.driverOptions, "responseWait", 0);
    if (s.path.empty() || wait < 0 || wait > 15) {
        *error = "HostLink serial port/responseWait is invalid";
        return false;
    }
    out.settings = s;
    out.unit = uint8_t(cfg.station);
    out.responseWait = uint8_t(wait);
    return true;
}

HmiDriverApi omronApi(OmronLinkKind kind)
{
    HmiDriverApi api{};
    api.size = HMI_DRIVER_API_MIN_SIZE;
    api.version = HMI_DRIVER_API_VERSION;
    switch (kind) {
    case OmronLinkKind::FinsTcp: api.name = "omron-fins-tcp"; api.create = createKind<OmronLinkKind::FinsTcp>; break;
    case OmronLinkKind::FinsUdp: api.name = "omron-fins-udp"; api.create = createKind<OmronLinkKind::FinsUdp>; break;
    case OmronLinkKind::HostLink: api.name = "omron-hostlink"; api.create = createKind<OmronLinkKind::HostLink>; break;
    }
    api.destroy = destroyDriver;
    api.start = startDriver;
    api.stop = stopDriver;
    api.poll = pollDriver;
    api.write = writeDriver;
    api.quality = tarnlink::qualityOf<OmronDriver>;
    api.error = tarnlink::errorOf<OmronDriver>;
    return api;
}

} // namespace omron
} // namespace hmi
