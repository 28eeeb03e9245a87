// MELSEC FX programming-port driver: tags grouped into byte-range reads of the
// controller's memory map over a serial line; bits written by reading,
// changing and writing back their byte.
#include "FxDriver.h"

#include "MelsecCodec.h"

#include <drivers/common/BatchPlanner.h>
#include <drivers/common/DriverExport.h>
#include <drivers/common/SerialPort.h>

#include <chrono>
#include <cstring>
#include <unordered_map>

namespace {

using namespace hmi::melsec;

struct FxTag
{
    std::string id;
    FxSerialAddress address;
    int type = HMI_VALUE_INT16;
    unsigned size = 2;
    int periodMs = 1;
    bool writable = false;
};

struct FxDriver
{
    bool running = false;
    int quality = HMI_QUALITY_BAD;
    HmiTagSink sink{};
    std::string error;
    hmi::SerialSettings line;
    int reconnectMs = 3000;
    long long reconnectNotBefore = 0;
    std::vector<FxTag> tags;
    std::unordered_map<std::string, size_t> index;
    std::vector<hmi::BatchPlan> plans;
    std::vector<long long> lastRead;
    hmi::SerialPort port;
};

void clearTags(FxDriver &d)
{
    d.port.close();
    d.running = false;
    d.quality = HMI_QUALITY_BAD;
    d.tags.clear();
    d.index.clear();
    d.plans.clear();
    d.lastRead.clear();
}

void *createDriver()
{
    return new FxDriver;
}

void destroyDriver(void *instance)
{
    delete static_cast<FxDriver *>(instance);
}

int failWith(FxDriver &d, const std::string &message)
{
    d.error = message;
    return 0;
}

int startDriver(void *instance, const HmiDriverConfig *cfg, const HmiMapEntry *map, int count, const HmiTagSink *sink)
{
    auto *dp = static_cast<FxDriver *>(instance);
    if (!dp)
        return 0;
    FxDriver &d = *dp;
    clearTags(d);
    if (!sink || !cfg || !sink->onValue || count < 0 || (!map && count > 0))
        return failWith(d, "invalid FX serial driver configuration");
    d.line.path = cfg->serialPort ? cfg->serialPort : "";
    d.line.baudRate = cfg->baudRate < 1 ? 9600 : cfg->baudRate;
    d.line.dataBits = cfg->dataBits < 1 ? 7 : cfg->dataBits;
    d.line.stopBits = cfg->stopBits < 1 ? 1 : cfg->stopBits;
    d.line.timeoutMs = cfg->timeoutMs < 1 ? 1000 : cfg->timeoutMs;
    const char p = !cfg->parity ? 'E' : cfg->parity[0] ? cfg->parity[0] : 'E';
    d.line.parity = char(p >= 'a' && p <= 'z' ? p - 'a' + 'A' : p);
    d.reconnectMs = cfg->reconnectMs < 1 ? 3000 : cfg->reconnectMs;
    if (d.line.path.empty())
        return failWith(d, "FX serial port is empty");
    d.sink = *sink;
    std::vector<hmi::BatchPoint> points;
    for (int i = 0; i < count; ++i) {
        const HmiMapEntry &e = map[i];
        if (!e.tagId || !e.tagId[0] || !e.address || !e.address[0])
            return failWith(d, "FX map contains an empty tag id or address");
        if (d.index.count(e.tagId))
            return failWith(d, "FX map contains a duplicate tag id");
        DeviceAddress parsed;
        FxTag tag;
        if (!parseFxAddress(e.address, parsed, &d.error) || !mapFxSerialAddress(parsed, tag.address, &d.error))
            return 0;
        tag.id = e.tagId;
        tag.writable = tarnlink::accessAllowsWrite(e.access);
        tag.periodMs = e.periodMs < 1 ? 1 : e.periodMs;
        tag.type = e.valueType;
        tag.size = tarnlink::valueTypeBytes(tag.type);
        if (tag.size == 0)
            return failWith(d, "FX map value type is unsupported");
        if (tag.address.isBit != (tag.type == HMI_VALUE_BOOL))
            return failWith(d, "FX bit addresses require BOOL and word addresses require numeric types");
        if (unsigned(tag.address.byteAddress) + tag.size - 1 > 0xFFFF)
            return failWith(d, "FX mapped value crosses the serial address range");
        hmi::BatchPoint point;
        point.key = tag.id;
        point.area = tag.address.isBit ? 4 : 5;
        point.address = tag.address.byteAddress;
        point.width = tag.size;
        point.periodMs = tag.periodMs;
        points.push_back(point);
        d.index[tag.id] = d.tags.size();
        d.tags.push_back(std::move(tag));
    }
    d.plans = hmi::buildBatchPlans(points, hmi::BatchLimits{64, 0});
    d.lastRead.assign(d.plans.size(), 0);
    d.running = true;
    d.quality = HMI_QUALITY_UNCERTAIN;
    d.reconnectNotBefore = 0;
    return 1;
}

void stopDriver(void *instance)
{
    if (auto *d = static_cast<FxDriver *>(instance))
        clearTags(*d);
}

bool openPort(FxDriver &d, long long now)
{
    if (d.port.open(d.line, &d.error)) {
        d.quality = HMI_QUALITY_UNCERTAIN;
        return true;
    }
    d.quality = HMI_QUALITY_BAD;
    d.reconnectNotBefore = now + d.reconnectMs;
    return false;
}

bool readBytes(FxDriver &d, uint16_t start, uint8_t count, Bytes &data)
{
    const Bytes request = encodeFxRead(start, count);
    Bytes reply((size_t(count) + 2) * 2);
    return d.port.writeAll(request.data(), unsigned(request.size()), &d.error)
           && d.port.readExact(reply.data(), unsigned(reply.size()), &d.error)
           && decodeFxRead(reply, count, data, &d.error);
}

bool writeBytes(FxDriver &d, uint16_t start, const Bytes &data)
{
    const Bytes request = encodeFxWrite(start, data);
    Bytes reply(1);
    return d.port.writeAll(request.data(), unsigned(request.size()), &d.error)
           && d.port.readExact(reply.data(), 1, &d.error) && decodeFxAcknowledgement(reply, &d.error);
}

bool decodeTag(const FxTag &tag, const Bytes &data, size_t at, HmiValueView &v)
{
    v.type = tag.type;
    if (tag.type == HMI_VALUE_BOOL) {
        v.v.b = (data[at] >> tag.address.bitOffset) & 1;
        return true;
    }
    uint64_t raw = 0;
    for (unsigned i = 0; i < tag.size; ++i)
        raw |= uint64_t(data[at + i]) << (8 * i);
    switch (tag.type) {
    case HMI_VALUE_INT16: v.v.i16 = int16_t(raw); return true;
    case HMI_VALUE_UINT16: v.v.u16 = uint16_t(raw); return true;
    case HMI_VALUE_INT32: v.v.i32 = int32_t(raw); return true;
    case HMI_VALUE_UINT32: v.v.u32 = uint32_t(raw); return true;
    case HMI_VALUE_REAL: {
        const uint32_t bits = uint32_t(raw);
        std::memcpy(&v.v.f32, &bits, 4);
        return true;
    }
    case HMI_VALUE_LREAL: std::memcpy(&v.v.f64, &raw, 8); return true;
    default: return false;
    }
}

void pollDriver(void *instance, long long now)
{
    auto *dp = static_cast<FxDriver *>(instance);
    if (!dp || !dp->running)
        return;
    FxDriver &d = *dp;
    if (!d.port.isOpen() && (now < d.reconnectNotBefore || !openPort(d, now)))
        return;
    if (d.plans.empty()) {
        d.quality = HMI_QUALITY_GOOD;
        return;
    }
    bool anyRead = false;
    for (size_t i = 0; i < d.plans.size(); ++i) {
        const hmi::BatchPlan &plan = d.plans[i];
        if (d.lastRead[i] != 0 && now - d.lastRead[i] < plan.periodMs)
            continue;
        d.lastRead[i] = now;
        Bytes data;
        bool ok = plan.count >= 1 && plan.count <= 64 && plan.start <= 0xFFFF;
        if (!ok)
            d.error = "FX serial batch is outside protocol limits";
        ok = ok && readBytes(d, uint16_t(plan.start), uint8_t(plan.count), data);
        for (size_t k = 0; ok && k < plan.points.size(); ++k) {
            const FxTag &tag = d.tags[d.index.at(plan.points[k].key)];
            HmiTagUpdate u{};
            if (!decodeTag(tag, data, tag.address.byteAddress - plan.start, u.value)) {
                d.error = "cannot decode FX serial mapped value";
                ok = false;
                break;
            }
            u.tagId = plan.points[k].key.c_str();
            u.quality = HMI_QUALITY_GOOD;
            u.timestampMs = now;
            d.sink.onValue(d.sink.context, &u);
        }
        if (!ok) {
            d.port.close();
            d.reconnectNotBefore = now + d.reconnectMs;
            d.quality = anyRead ? HMI_QUALITY_UNCERTAIN : HMI_QUALITY_BAD;
            return;
        }
        anyRead = true;
    }
    if (anyRead)
        d.quality = HMI_QUALITY_GOOD;
}

int writeDriver(void *instance, const char *tagId, const HmiValueView *value)
{
    auto *dp = static_cast<FxDriver *>(instance);
    if (!dp)
        return 0;
    FxDriver &d = *dp;
    if (!tagId || !value)
        return failWith(d, "invalid FX write arguments");
    const auto found = d.index.find(tagId);
    if (found == d.index.end())
        return failWith(d, "unknown FX tag");
    const FxTag &tag = d.tags[found->second];
    if (!tag.writable || value->type != tag.type)
        return failWith(d, "FX tag is read-only or value type does not match map");
    if (tag.address.device == "X")
        return failWith(d, "FX input relay is read-only");
    Bytes data;
    if (!tag.address.isBit) {
        uint64_t raw = 0;
        if (tag.type == HMI_VALUE_BOOL || tarnlink::valueTypeBytes(tag.type) == 0)
            return failWith(d, "unsupported FX write type");
        std::memcpy(&raw, &value->v, tag.size);
        for (unsigned i = 0; i < tag.size; ++i)
            data.push_back(uint8_t(raw >> (8 * i)));
    }
    const long long now = tarnlink::wallClockMs(); // the host's poll clock, so reconnect times compare
    if (!d.port.isOpen() && (now < d.reconnectNotBefore || !openPort(d, now)))
        return 0;
    bool ok = true;
    if (tag.address.isBit) {
        ok = readBytes(d, tag.address.byteAddress, 1, data);
        if (ok) {
            const uint8_t mask = uint8_t(1u << tag.address.bitOffset);
            data[0] = value->v.b ? uint8_t(data[0] | mask) : uint8_t(data[0] & ~mask);
        }
    }
    ok = ok && writeBytes(d, tag.address.byteAddress, data);
    if (!ok) {
        d.port.close();
        d.quality = HMI_QUALITY_BAD;
        d.reconnectNotBefore = now + d.reconnectMs;
        return 0;
    }
    return 1;
}

const char *errorOf(const void *instance)
{
    const auto *d = static_cast<const FxDriver *>(instance);
    return d ? d->error.c_str() : "null FX serial driver instance";
}

} // namespace

namespace hmi {
namespace melsec {

HmiDriverApi fxApi()
{
    HmiDriverApi own{};
    own.size = sizeof(HmiDriverApi);
    own.version = HMI_DRIVER_API_VERSION;
    own.name = "melsec-fx";
    own.create = createDriver;
    own.destroy = destroyDriver;
    own.start = startDriver;
    own.stop = stopDriver;
    own.poll = pollDriver;
    own.write = writeDriver;
    own.quality = tarnlink::qualityOf<FxDriver>;
    own.error = errorOf;
    own.setActive = nullptr;
    return own;
}

} // namespace melsec
} // namespace hmi
