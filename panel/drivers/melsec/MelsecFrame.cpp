// The driver frame shared by the MELSEC plug-ins: options, read plans grouped
// by device and period, the poll schedule with reconnect spacing, value
// decoding, link quality, and single-tag writes (read-modify-write for a bit
// inside a word).
#include "MelsecFrame.h"

#include <drivers/common/BatchPlanner.h>
#include <drivers/common/DriverExport.h>
#include <drivers/common/DriverOptions.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <tuple>
#include <unistd.h>

namespace hmi {
namespace melsec {

MelsecDriver::~MelsecDriver()
{
    closeLink();
}

void MelsecDriver::closeLink()
{
    if (tcpSocket != -1) {
        ::close(tcpSocket);
        tcpSocket = -1;
    }
    udpSocket.close();
}

bool tcpConnect(MelsecDriver &d, const char *resolveFailure, const char *connectFailure)
{
    if (d.tcpSocket != -1) {
        ::close(d.tcpSocket);
        d.tcpSocket = -1;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo *list = nullptr;
    if (getaddrinfo(d.host.c_str(), std::to_string(d.port).c_str(), &hints, &list) != 0) {
        d.error = resolveFailure;
        return false;
    }
    const int ms = std::max(1, d.timeoutMs);
    for (addrinfo *a = list; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0)
            continue;
        timeval tv{};
        tv.tv_sec = ms / 1000;
        tv.tv_usec = (ms % 1000) * 1000;
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            d.tcpSocket = fd;
            break;
        }
        ::close(fd);
    }
    freeaddrinfo(list);
    if (d.tcpSocket == -1) {
        d.error = connectFailure;
        return false;
    }
    return true;
}

bool tcpSendAll(MelsecDriver &d, const Bytes &data, const char *failure)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = d.tcpSocket < 0 ? -1 : ::send(d.tcpSocket, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            d.error = failure;
            d.closeLink();
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool tcpReceiveExact(MelsecDriver &d, uint8_t *buffer, size_t size, const char *failure)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = d.tcpSocket < 0 ? -1 : ::recv(d.tcpSocket, buffer + done, size - done, 0);
        if (n <= 0) {
            d.error = failure;
            d.closeLink();
            return false;
        }
        done += size_t(n);
    }
    return true;
}

namespace {


void tearDown(MelsecDriver &d)
{
    d.closeLink();
    d.started = false;
    d.quality = HMI_QUALITY_BAD;
    d.points.clear();
    d.plans.clear();
    d.tagIndex.clear();
    d.sink = HmiTagSink{};
}

bool openLink(MelsecDriver &d)
{
    if (d.useUdp)
        return d.udpSocket.connectTo(d.host, uint16_t(d.port), d.timeoutMs, &d.error);
    return d.protocol->openTcp(d);
}

int failStart(MelsecDriver &d, const std::string &message)
{
    tearDown(d);
    d.error = message;
    return 0;
}

void *createNothing()
{
    return nullptr;
}

void destroyDriver(void *instance)
{
    delete static_cast<MelsecDriver *>(instance);
}

int startDriver(void *instance, const HmiDriverConfig *cfg, const HmiMapEntry *map, int count, const HmiTagSink *sink)
{
    auto *dp = static_cast<MelsecDriver *>(instance);
    if (!dp)
        return 0;
    MelsecDriver &d = *dp;
    tearDown(d);
    if (!cfg || !cfg->host || !cfg->host[0] || cfg->port <= 0 || count < 0 || !sink || !sink->onValue
        || (!map && count > 0))
        return failStart(d, "invalid MC driver configuration, maps, or sink");
    d.host = cfg->host;
    d.port = cfg->port;
    d.timeoutMs = cfg->timeoutMs < 1 ? 1000 : cfg->timeoutMs;
    d.reconnectMs = cfg->reconnectMs < 1 ? 3000 : cfg->reconnectMs;
    const char *options = cfg->driverOptions;
    if (!d.protocol->readOptions(d, options)) {
        const std::string message = d.error;
        return failStart(d, message);
    }
    std::string transport = readTextOption(options, "transport", "tcp");
    std::transform(transport.begin(), transport.end(), transport.begin(), [](char c) { return char(std::tolower(uint8_t(c))); });
    if (transport != "tcp" && transport != "udp")
        return failStart(d, "MC transport must be tcp or udp");
    d.useUdp = transport == "udp";

    const int network = readIntOption(options, "networkNo", 0);
    const int pc = readIntOption(options, "pcNo", 255);
    const int moduleIo = readIntOption(options, "moduleIo", 1023);
    const int station = cfg->station >= 0 ? cfg->station : readIntOption(options, "station", 0);
    const int timer = readIntOption(options, "monitoringTimer", d.protocol->defaultMonitoringTimer());
    const auto inByte = [](int v) { return v >= 0 && v <= 255; };
    const auto inWord = [](int v) { return v >= 0 && v <= 65535; };
    if (!inByte(network) || !inByte(pc) || !inByte(station) || !inWord(moduleIo) || !inWord(timer))
        return failStart(d, "MC route option is outside its wire-field range");
    d.route = Mc3eRoute{uint8_t(network), uint8_t(pc), uint16_t(moduleIo), uint8_t(station), uint16_t(timer)};

    d.maxWordsPerRequest =
        d.protocol->maxPoints(std::min(32766, std::max(4, readIntOption(options, "maxWordsPerRequest", 960))));
    d.maxBitsPerRequest =
        d.protocol->maxPoints(std::min(65535, std::max(1, readIntOption(options, "maxBitsPerRequest", 7168))));
    d.maxGap = std::max(0, readIntOption(options, "maxGap", 0));
    d.sink = *sink;

    for (int i = 0; i < count; ++i) {
        const HmiMapEntry &e = map[i];
        if (!e.tagId || !e.tagId[0] || !e.address || !e.address[0])
            return failStart(d, "MC map contains an empty tag id or address");
        if (d.tagIndex.count(e.tagId))
            return failStart(d, std::string("MC map contains a duplicate tag id: ") + e.tagId);
        MelsecPoint p;
        std::string parseError;
        if (!d.protocol->parse(e.address, p.address, &parseError))
            return failStart(d, std::string("invalid MC address ") + e.address + ": " + parseError);
        p.tagId = e.tagId;
        p.periodMs = e.periodMs < 1 ? 1 : e.periodMs;
        p.writable = tarnlink::accessAllowsWrite(e.access);
        p.valueType = e.valueType;
        const bool bitOnly = p.address.kind == DeviceKind::Bit || p.address.bit >= 0;
        p.wordCount = bitOnly ? (p.valueType == HMI_VALUE_BOOL ? 1 : 0)
                              : (p.valueType == HMI_VALUE_BOOL ? 0 : tarnlink::valueTypeWords(p.valueType));
        if (p.wordCount == 0)
            return failStart(d, std::string("MC map value type is incompatible with address: ") + e.tagId);
        if (uint64_t(p.address.number) + uint64_t(p.wordCount) - 1 >= 16777216u)
            return failStart(d, std::string("MC mapped value crosses the 24-bit device range: ") + e.tagId);
        d.tagIndex[p.tagId] = d.points.size();
        d.points.push_back(std::move(p));
    }

    // One planning group per device, kind and period, in that order.
    std::map<std::tuple<std::string, int, int>, std::vector<BatchPoint>> groups;
    for (const MelsecPoint &p : d.points) {
        BatchPoint b;
        b.key = p.tagId;
        b.area = p.address.kind == DeviceKind::Word ? 5 : 4;
        b.address = p.address.number;
        b.width = uint32_t(p.wordCount);
        b.periodMs = p.periodMs;
        groups[std::make_tuple(p.address.device, int(p.address.kind), p.periodMs)].push_back(b);
    }
    for (const auto &group : groups) {
        const bool word = std::get<1>(group.first) == int(DeviceKind::Word);
        const BatchLimits limits{uint32_t(word ? d.maxWordsPerRequest : d.maxBitsPerRequest), uint32_t(d.maxGap)};
        for (const BatchPlan &bp : buildBatchPlans(group.second, limits)) {
            if (bp.count < 1 || bp.count > 65535)
                return failStart(d, "MC batch exceeds protocol point-count field");
            MelsecPlan plan;
            plan.address = d.points[d.tagIndex.at(bp.points.front().key)].address;
            plan.address.number = bp.start;
            plan.address.bit = -1;
            plan.count = uint16_t(bp.count);
            plan.periodMs = bp.periodMs;
            for (const BatchPoint &p : bp.points)
                plan.pointIndices.push_back(unsigned(d.tagIndex.at(p.key)));
            d.plans.push_back(std::move(plan));
        }
    }
    d.lastConnectAttemptMs = 0;
    d.started = true;
    d.quality = HMI_QUALITY_UNCERTAIN;
    if (openLink(d))
        d.error.clear();
    return 1;
}

void stopDriver(void *instance)
{
    if (auto *d = static_cast<MelsecDriver *>(instance))
        tearDown(*d);
}

bool decodePoint(const MelsecPlan &plan, const MelsecPoint &p, const std::vector<uint16_t> &words,
                 const std::vector<uint8_t> &bits, HmiValueView &v)
{
    const size_t offset = p.address.number - plan.address.number;
    v.type = p.valueType;
    if (plan.address.kind == DeviceKind::Bit) {
        if (offset >= bits.size())
            return false;
        v.v.b = bits[offset] ? 1 : 0;
        return true;
    }
    if (offset + size_t(p.wordCount) > words.size())
        return false;
    const auto word = [&](size_t i) { return uint64_t(words[offset + i]); };
    switch (p.valueType) {
    case HMI_VALUE_BOOL:
        if (p.address.bit < 0)
            return false;
        v.v.b = (word(0) >> p.address.bit) & 1;
        return true;
    case HMI_VALUE_INT16: v.v.i16 = int16_t(word(0)); return true;
    case HMI_VALUE_UINT16: v.v.u16 = uint16_t(word(0)); return true;
    case HMI_VALUE_INT32: v.v.i32 = int32_t(word(0) | word(1) << 16); return true;
    case HMI_VALUE_UINT32: v.v.u32 = uint32_t(word(0) | word(1) << 16); return true;
    case HMI_VALUE_REAL: {
        const uint32_t raw = uint32_t(word(0) | word(1) << 16);
        std::memcpy(&v.v.f32, &raw, 4);
        return true;
    }
    case HMI_VALUE_LREAL: {
        const uint64_t raw = word(0) | word(1) << 16 | word(2) << 32 | word(3) << 48;
        std::memcpy(&v.v.f64, &raw, 8);
        return true;
    }
    default: return false;
    }
}

void pollDriver(void *instance, long long now)
{
    auto *dp = static_cast<MelsecDriver *>(instance);
    if (!dp || !dp->started)
        return;
    MelsecDriver &d = *dp;
    if (!d.linkOpen()) {
        if (d.lastConnectAttemptMs != 0 && now - d.lastConnectAttemptMs < d.reconnectMs)
            return;
        d.lastConnectAttemptMs = now;
        if (!openLink(d)) {
            d.quality = HMI_QUALITY_BAD;
            return;
        }
        d.error.clear();
        d.quality = HMI_QUALITY_UNCERTAIN;
    }
    bool anyDue = false;
    bool anyFailed = false;
    for (MelsecPlan &plan : d.plans) {
        if (plan.lastPollMs != 0 && now - plan.lastPollMs < plan.periodMs)
            continue;
        anyDue = true;
        plan.lastPollMs = now;
        std::vector<uint16_t> words;
        std::vector<uint8_t> bits;
        bool ok = plan.address.kind == DeviceKind::Bit ? d.protocol->readBits(d, plan.address, plan.count, bits)
                                                        : d.protocol->readWords(d, plan.address, plan.count, words);
        for (size_t i = 0; ok && i < plan.pointIndices.size(); ++i) {
            const MelsecPoint &p = d.points[plan.pointIndices[i]];
            HmiTagUpdate u{};
            if (!decodePoint(plan, p, words, bits, u.value)) {
                d.error = d.protocol->decodeFailure(d);
                ok = false;
                break;
            }
            u.tagId = p.tagId.c_str();
            u.quality = HMI_QUALITY_GOOD;
            u.timestampMs = now;
            d.sink.onValue(d.sink.context, &u);
        }
        if (!ok) {
            anyFailed = true;
            if (!d.linkOpen()) {
                // A lost link counts as an attempt, so reconnects keep their spacing from the first one on.
                d.lastConnectAttemptMs = now;
                break;
            }
        }
    }
    if (!d.linkOpen())
        d.quality = HMI_QUALITY_BAD;
    else if (anyDue)
        d.quality = anyFailed ? HMI_QUALITY_UNCERTAIN : HMI_QUALITY_GOOD;
}

int writeDriver(void *instance, const char *tagId, const HmiValueView *value)
{
    auto *dp = static_cast<MelsecDriver *>(instance);
    if (!dp || !dp->started || !dp->linkOpen() || !tagId || !value)
        return 0;
    MelsecDriver &d = *dp;
    const auto found = d.tagIndex.find(tagId);
    if (found == d.tagIndex.end()) {
        d.error = "unknown MC tag";
        return 0;
    }
    const MelsecPoint &p = d.points[found->second];
    if (!p.writable || value->type != p.valueType) {
        d.error = "MC tag is read-only or value type does not match map";
        return 0;
    }
    if (p.address.kind == DeviceKind::Bit) {
        if (p.valueType != HMI_VALUE_BOOL) {
            d.error = "native MC bit device requires BOOL";
            return 0;
        }
        return d.protocol->writeBit(d, p.address, value->v.b ? 1 : 0) ? 1 : 0;
    }
    DeviceAddress at = p.address;
    at.bit = -1;
    if (p.address.bit >= 0) {
        std::vector<uint16_t> word;
        if (!d.protocol->readWords(d, at, 1, word))
            return 0;
        const uint16_t mask = uint16_t(1u << p.address.bit);
        const uint16_t next = value->v.b ? uint16_t(word[0] | mask) : uint16_t(word[0] & ~mask);
        return d.protocol->writeWords(d, at, {next}) ? 1 : 0;
    }
    std::vector<uint16_t> words;
    uint64_t raw = 0;
    switch (p.valueType) {
    case HMI_VALUE_INT16:
    case HMI_VALUE_UINT16: words = {value->v.u16}; break;
    case HMI_VALUE_INT32:
    case HMI_VALUE_UINT32:
    case HMI_VALUE_REAL:
        std::memcpy(&raw, &value->v, 4);
        words = {uint16_t(raw), uint16_t(raw >> 16)};
        break;
    case HMI_VALUE_LREAL:
        std::memcpy(&raw, &value->v, 8);
        words = {uint16_t(raw), uint16_t(raw >> 16), uint16_t(raw >> 32), uint16_t(raw >> 48)};
        break;
    default: d.error = "unsupported MC word write type"; return 0;
    }
    return d.protocol->writeWords(d, at, words) ? 1 : 0;
}

const char *errorOf(const void *instance)
{
    const auto *d = static_cast<const MelsecDriver *>(instance);
    return d ? d->error.c_str() : "null MC driver instance";
}

} // namespace

HmiDriverApi frameApi(const char *name, void *(*create)())
{
    HmiDriverApi own{};
    own.size = sizeof(HmiDriverApi);
    own.version = HMI_DRIVER_API_VERSION;
    own.name = name;
    own.create = create ? create : createNothing;
    own.destroy = destroyDriver;
    own.start = startDriver;
    own.stop = stopDriver;
    own.poll = pollDriver;
    own.write = writeDriver;
    own.quality = tarnlink::qualityOf<MelsecDriver>;
    own.error = errorOf;
    own.setActive = nullptr;
    return own;
}

} // namespace melsec
} // namespace hmi
