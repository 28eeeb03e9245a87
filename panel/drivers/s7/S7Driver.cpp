// The S7 driver: tag map, poll groups per scan period planned into multi-item reads of the negotiated
// PDU, decoding of the returned bytes, single-tag writes, reconnect schedule and link quality, over the
// Snap7 client adapter.
#include "S7Driver.h"

#include "Snap7ClientAdapter.h"

#include <drivers/common/DriverExport.h>
#include <drivers/common/DriverOptions.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unistd.h>
#include <unordered_map>

namespace hmi {
namespace s7 {

namespace {

struct S7Tag
{
    std::string tagId;
    std::string access;
    Address address;
    int valueType = HMI_VALUE_INT16;
    int byteCount = 2;
    int periodMs = 1;
};

struct S7PollGroup
{
    int periodMs = 1;
    std::vector<ReadPdu> pdus;
    long long lastPollMs = 0;
};

struct S7Driver
{
    explicit S7Driver(Series s) : series(s) {}

    Series series;
    bool started = false;
    bool connected = false;
    int quality = HMI_QUALITY_BAD;
    HmiTagSink sink{};
    std::unique_ptr<Snap7ClientAdapter> adapter;
    std::string host;
    unsigned rack = 0;
    unsigned slot = 1;
    int reconnectMs = 3000;
    long long nextConnectAtMs = 0;
    PduLimits limits;
    std::vector<S7Tag> tags;
    std::unordered_map<std::string, size_t> tagIndex;
    std::vector<S7PollGroup> groups;
    std::string error;
};

int widthOf(int type)
{
    return int(tarnlink::valueTypeBytes(type));
}

void tearDown(S7Driver &d)
{
    if (d.adapter)
        d.adapter->disconnect();
    d.adapter.reset();
    d.started = false;
    d.connected = false;
    d.quality = HMI_QUALITY_BAD;
    d.tags.clear();
    d.tagIndex.clear();
    d.groups.clear();
    d.sink = HmiTagSink{};
}

bool rebuildGroups(S7Driver &d)
{
    std::map<int, std::vector<ReadItem>> byPeriod;
    for (const S7Tag &t : d.tags)
        byPeriod[t.periodMs].push_back(ReadItem{t.tagId, t.address, uint32_t(t.byteCount)});
    std::vector<S7PollGroup> groups;
    for (const auto &period : byPeriod) {
        PlanResult plan = planReads(period.second, d.limits);
        if (!plan.ok) {
            d.error = plan.error;
            return false;
        }
        groups.push_back(S7PollGroup{period.first, std::move(plan.pdus), 0});
    }
    d.groups = std::move(groups);
    return true;
}

void dropConnection(S7Driver &d, long long nowMs)
{
    d.adapter->disconnect();
    d.connected = false;
    d.quality = HMI_QUALITY_BAD;
    d.nextConnectAtMs = nowMs + d.reconnectMs;
}

HmiValueView decode(const S7Tag &tag, const std::vector<uint8_t> &bytes)
{
    HmiValueView v{};
    v.type = tag.valueType;
    uint64_t raw = 0;
    for (uint8_t b : bytes)
        raw = raw << 8 | b;
    switch (tag.valueType) {
    case HMI_VALUE_BOOL: v.v.b = bytes[0] != 0; break;
    case HMI_VALUE_INT16:
    case HMI_VALUE_UINT16: v.v.u16 = uint16_t(raw); break;
    case HMI_VALUE_INT32:
    case HMI_VALUE_UINT32: v.v.u32 = uint32_t(raw); break;
    case HMI_VALUE_REAL: {
        const uint32_t bits = uint32_t(raw);
        std::memcpy(&v.v.f32, &bits, 4);
        break;
    }
    default: std::memcpy(&v.v.f64, &raw, 8); break;
    }
    return v;
}

// Reads one due group; false when a read as a whole failed (the connection is then dropped).
bool readGroup(S7Driver &d, S7PollGroup &group, long long nowMs, bool &partlyFailed)
{
    struct Buffer
    {
        std::vector<uint8_t> bytes;
        bool bad = false;
    };
    std::map<std::string, Buffer> buffers;
    for (const ReadPdu &pdu : group.pdus)
        for (const PlannedItem &item : pdu.items)
            buffers[item.tagId].bytes.assign(size_t(d.tags[d.tagIndex.at(item.tagId)].byteCount), 0);
    std::vector<AdapterReadResult> results;
    for (const ReadPdu &pdu : group.pdus) {
        if (!d.adapter->read(pdu, results, d.error))
            return false;
        for (const AdapterReadResult &r : results) {
            Buffer &b = buffers[r.tagId];
            if (r.ok && uint64_t(r.itemOffset) + r.data.size() <= b.bytes.size())
                std::memcpy(b.bytes.data() + r.itemOffset, r.data.data(), r.data.size());
            else
                b.bad = true;
        }
    }
    for (const auto &entry : buffers) {
        const S7Tag &tag = d.tags[d.tagIndex.at(entry.first)];
        const int width = widthOf(tag.valueType);
        if (entry.second.bad || width == 0 || entry.second.bytes.size() < size_t(width)) {
            partlyFailed = true;
            continue;
        }
        HmiTagUpdate u{};
        u.tagId = tag.tagId.c_str();
        u.value = decode(tag, entry.second.bytes);
        u.quality = HMI_QUALITY_GOOD;
        u.timestampMs = nowMs;
        d.sink.onValue(d.sink.context, &u);
    }
    return true;
}

std::string programFolder()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    std::string exe(path, size_t(n));
    return exe.substr(0, exe.rfind('/'));
}

template <Series series>
void *createSeries()
{
    return new S7Driver(series);
}

void destroyDriver(void *instance)
{
    auto *d = static_cast<S7Driver *>(instance);
    if (d)
        tearDown(*d);
    delete d;
}

int startDriver(void *instance, const HmiDriverConfig *cfg, const HmiMapEntry *map, int count, const HmiTagSink *sink)
{
    auto *dp = static_cast<S7Driver *>(instance);
    if (!dp)
        return 0;
    S7Driver &d = *dp;
    tearDown(d);
    if (!cfg || !cfg->host || !cfg->host[0] || !sink || !sink->onValue || count < 0 || (!map && count > 0)) {
        d.error = "invalid S7 driver configuration";
        return 0;
    }
    d.host = cfg->host;
    d.reconnectMs = cfg->reconnectMs < 1 ? 3000 : cfg->reconnectMs;
    d.sink = *sink;
    const SeriesCapabilities &caps = capabilities(d.series);
    const int rack = readIntOption(cfg->driverOptions, "rack", caps.defaultRack);
    const int slot = readIntOption(cfg->driverOptions, "slot", caps.defaultSlot);
    if (rack < 0 || rack > 255 || slot < 0 || slot > 255) {
        d.error = "S7 rack/slot must be between 0 and 255";
        return 0;
    }
    d.rack = unsigned(rack);
    d.slot = unsigned(slot);
    d.limits = PduLimits{};
    d.limits.pduBytes = caps.defaultPduBytes;
    d.limits.maxItems =
        uint32_t(std::max(readIntOption(cfg->driverOptions, "maxItemsPerRequest", int(caps.maxItemsPerRequest)), 1));
    std::string library;
    if (!resolveSnap7Library(readTextOption(cfg->driverOptions, "snap7Library", ""), library, d.error))
        return 0;
    d.adapter = std::make_unique<Snap7ClientAdapter>(library);
    if (!d.adapter->loaded()) {
        d.error = d.adapter->loadError();
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const HmiMapEntry &e = map[i];
        if (!e.tagId || !e.tagId[0] || !e.address || !e.address[0]) {
            d.error = "S7 map requires tag id and address";
            return 0;
        }
        const AddressParseResult parsed = parseAddress(e.address, d.series);
        if (!parsed.ok) {
            d.error = std::string("S7 address ") + e.address + ": " + parsed.error;
            return 0;
        }
        if (widthOf(e.valueType) == 0) {
            d.error = "S7 BYTES map is not supported";
            return 0;
        }
        if ((e.valueType == HMI_VALUE_BOOL) != (parsed.address.width == Bit)) {
            d.error = "S7 BOOL requires a bit address and bit address requires BOOL";
            return 0;
        }
        if (d.tagIndex.count(e.tagId)) {
            d.error = "duplicate S7 tag id";
            return 0;
        }
        S7Tag tag{e.tagId, e.access ? e.access : "rw", parsed.address, e.valueType, widthOf(e.valueType),
                  e.periodMs < 1 ? 1 : e.periodMs};
        d.tagIndex.emplace(tag.tagId, d.tags.size());
        d.tags.push_back(std::move(tag));
    }
    if (!rebuildGroups(d))
        return 0;
    d.started = true;
    d.quality = HMI_QUALITY_UNCERTAIN;
    d.nextConnectAtMs = 0;
    return 1;
}

void stopDriver(void *instance)
{
    auto *d = static_cast<S7Driver *>(instance);
    if (d)
        tearDown(*d);
}

void pollDriver(void *instance, long long nowMs)
{
    auto *dp = static_cast<S7Driver *>(instance);
    if (!dp || !dp->started)
        return;
    S7Driver &d = *dp;
    if (!d.connected) {
        if (nowMs < d.nextConnectAtMs)
            return;
        if (!d.adapter->connect(d.host, uint16_t(d.rack), uint16_t(d.slot), d.error)) {
            d.quality = HMI_QUALITY_BAD;
            d.nextConnectAtMs = nowMs + d.reconnectMs;
            return;
        }
        d.connected = true;
        const int pdu = d.adapter->negotiatedPduBytes();
        if (pdu == 0) {
            d.error = "Snap7 did not report a negotiated PDU";
            return dropConnection(d, nowMs);
        }
        d.limits.pduBytes = uint32_t(pdu);
        if (!rebuildGroups(d))
            return dropConnection(d, nowMs);
        d.quality = HMI_QUALITY_UNCERTAIN;
    }
    if (d.groups.empty()) {
        d.quality = HMI_QUALITY_GOOD;
        return;
    }
    bool anyDue = false;
    bool anyPartlyFailed = false;
    bool earlierClean = false;
    for (S7PollGroup &group : d.groups) {
        if (group.lastPollMs != 0 && nowMs - group.lastPollMs < group.periodMs)
            continue;
        anyDue = true;
        group.lastPollMs = nowMs;
        bool partlyFailed = false;
        if (!readGroup(d, group, nowMs, partlyFailed)) {
            dropConnection(d, nowMs);
            d.quality = earlierClean ? HMI_QUALITY_UNCERTAIN : HMI_QUALITY_BAD;
            return;
        }
        if (partlyFailed)
            anyPartlyFailed = true;
        else
            earlierClean = true;
    }
    if (anyPartlyFailed)
        d.quality = HMI_QUALITY_UNCERTAIN;
    else if (anyDue)
        d.quality = HMI_QUALITY_GOOD;
}

int writeDriver(void *instance, const char *tagId, const HmiValueView *value)
{
    auto *dp = static_cast<S7Driver *>(instance);
    if (!dp)
        return 0;
    S7Driver &d = *dp;
    if (!d.started || !d.connected || !value || !tagId) {
        d.error = "S7 driver is not connected or write arguments are invalid";
        return 0;
    }
    const auto found = d.tagIndex.find(tagId);
    if (found == d.tagIndex.end()) {
        d.error = "unknown S7 tag";
        return 0;
    }
    const S7Tag &tag = d.tags[found->second];
    if (!tarnlink::accessAllowsWrite(tag.access.c_str())) {
        d.error = "S7 tag is read-only";
        return 0;
    }
    if (value->type != tag.valueType) {
        d.error = "S7 write value type does not match map";
        return 0;
    }
    std::vector<uint8_t> bytes;
    uint64_t raw = 0;
    switch (tag.valueType) {
    case HMI_VALUE_BOOL: bytes.push_back(reinterpret_cast<const uint8_t *>(&value->v)[0] ? 1 : 0); break;
    case HMI_VALUE_INT16:
    case HMI_VALUE_UINT16: raw = value->v.u16; break;
    case HMI_VALUE_INT32:
    case HMI_VALUE_UINT32: raw = value->v.u32; break;
    case HMI_VALUE_REAL: {
        uint32_t bits = 0;
        std::memcpy(&bits, &value->v.f32, 4);
        raw = bits;
        break;
    }
    case HMI_VALUE_LREAL: std::memcpy(&raw, &value->v.f64, 8); break;
    default: d.error = "unsupported S7 write type"; return 0;
    }
    if (tag.valueType != HMI_VALUE_BOOL)
        for (int i = tag.byteCount; i-- > 0;)
            bytes.push_back(uint8_t(raw >> (8 * i)));
    if (d.adapter->write(tag.address, bytes.data(), uint32_t(bytes.size()), d.error))
        return 1;
    d.connected = false;
    d.quality = HMI_QUALITY_BAD;
    d.nextConnectAtMs = tarnlink::wallClockMs() + d.reconnectMs;
    return 0;
}

int qualityOf(const void *instance)
{
    return instance ? static_cast<const S7Driver *>(instance)->quality : HMI_QUALITY_BAD;
}

const char *errorOf(const void *instance)
{
    return instance ? static_cast<const S7Driver *>(instance)->error.c_str() : "null S7 driver instance";
}

} // namespace

bool resolveSnap7Library(const std::string &option, std::string &path, std::string &error)
{
    path.clear();
    if (option.empty())
        return true;
    // The option comes with the pack: it may pick one of the installed libraries, never load a file of its own.
    if (option.find('/') != std::string::npos) {
        error = "S7 snap7Library must be a library file name without a folder";
        return false;
    }
    const std::string beside = programFolder() + "/" + option;
    path = ::access(beside.c_str(), R_OK) == 0 ? beside : option;
    return true;
}

HmiDriverApi s7Api(Series series)
{
    HmiDriverApi api{};
    api.size = HMI_DRIVER_API_MIN_SIZE;
    api.version = HMI_DRIVER_API_VERSION;
    switch (series) {
    case S7_200: api.create = createSeries<S7_200>; break;
    case S7_200Smart: api.create = createSeries<S7_200Smart>; break;
    case S7_300: api.create = createSeries<S7_300>; break;
    case S7_400: api.create = createSeries<S7_400>; break;
    case S7_1200: api.create = createSeries<S7_1200>; break;
    case S7_1500: api.create = createSeries<S7_1500>; break;
    }
    api.name = capabilities(series).name;
    api.destroy = destroyDriver;
    api.start = startDriver;
    api.stop = stopDriver;
    api.poll = pollDriver;
    api.write = writeDriver;
    api.quality = qualityOf;
    api.error = errorOf;
    return api;
}

} // namespace s7
} // namespace hmi
