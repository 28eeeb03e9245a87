// The driver of an HMI's own PLC on the PC: reads the simulated PLC's
// co-simulation memory, named by HMI_LOCAL_SHM_NAME, and writes through its
// write slot. Built under the names of both PLC-local connection kinds,
// "local" and "implicit". A missing section is tried again every reconnect
// period, so the runtime may start before the simulation and outlive a
// restart of it.

#include "CoSimReader.h"
#include "LocalPoint.h"

#include <drivers/common/DriverExport.h>

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#ifndef LOCAL_DRIVER_NAME
#define LOCAL_DRIVER_NAME "local"
#endif

namespace {

using hmi::local::CoSimReader;
using hmi::local::LocalPoint;

// A section whose sequence stands still this long has no simulator behind it
// (the simulator publishes every 2 ms, running or stopped).
constexpr long long kStaleMs = 2000;

struct LocalTag
{
    std::string id;
    std::string access;
    int type = HMI_VALUE_INT16;
    int periodMs = 1;
    long long lastReportMs = 0;
    bool valid = false;
    LocalPoint point;
    std::string text;  // a STRING tag's latest value
};

struct LocalDriver
{
    bool running = false;
    int quality = HMI_QUALITY_BAD;
    HmiTagSink sink{};
    std::string error;
    std::string key;
    int timeoutMs = 1000;
    int reconnectMs = 3000;
    long long retryAtMs = 0;
    uint32_t lastSequence = 0;
    long long sequenceMovedMs = 0;
    CoSimReader reader;
    std::vector<uint8_t> image;
    std::vector<LocalTag> tags;
    std::unordered_map<std::string, size_t> index;
};

// The section key the IDE hands to the runtime; the "Local\" namespace prefix of the section's full name is not part of it.
std::string sectionKey()
{
    const char *value = std::getenv("HMI_LOCAL_SHM_NAME");
    std::string key = value ? value : "";
    const std::string prefix = "Local\\";
    if (key.compare(0, prefix.size(), prefix) == 0)
        key.erase(0, prefix.size());
    return key;
}

void *createDriver()
{
    return new LocalDriver;
}

void destroyDriver(void *instance)
{
    delete static_cast<LocalDriver *>(instance);
}

void stopDriver(void *instance)
{
    auto *d = static_cast<LocalDriver *>(instance);
    if (!d)
        return;
    d->reader.close();
    d->running = false;
    d->quality = HMI_QUALITY_BAD;
    d->tags.clear();
    d->index.clear();
    d->sink = HmiTagSink{};
}

int startDriver(void *instance, const HmiDriverConfig *cfg, const HmiMapEntry *map, int count, const HmiTagSink *sink)
{
    auto *d = static_cast<LocalDriver *>(instance);
    if (!d)
        return 0;
    stopDriver(d);
    if (!cfg || !sink || !sink->onValue || count < 0 || (!map && count > 0)) {
        d->error = "invalid driver configuration";
        return 0;
    }
    d->key = sectionKey();
    if (d->key.empty()) {
        d->error = "HMI_LOCAL_SHM_NAME names no PLC co-simulation memory";
        return 0;
    }
    d->error.clear();
    d->timeoutMs = cfg->timeoutMs < 1 ? 1000 : cfg->timeoutMs;
    d->reconnectMs = cfg->reconnectMs < 1 ? 3000 : cfg->reconnectMs;
    d->retryAtMs = 0;
    d->sink = *sink;
    // A tag the PLC's memory cannot serve is reported bad; the others run.
    std::string refused;
    for (int i = 0; i < count; ++i) {
        const HmiMapEntry &e = map[i];
        if (!e.tagId || !*e.tagId)
            continue;
        LocalTag tag;
        tag.id = e.tagId;
        tag.access = e.access ? e.access : "rw";
        tag.type = e.valueType;
        tag.periodMs = e.periodMs < 1 ? 1 : e.periodMs;
        std::string why;
        tag.valid = hmi::local::parsePoint(e.address, e.valueType, &tag.point, &why);
        if (!tag.valid)
            refused += (refused.empty() ? "" : "; ") + tag.id + ": " + why;
        d->index[tag.id] = d->tags.size();
        d->tags.push_back(std::move(tag));
    }
    d->error = refused;
    d->running = true;
    d->quality = HMI_QUALITY_BAD;
    return 1;
}

bool attach(LocalDriver &d, long long now)
{
    if (d.reader.isOpen())
        return true;
    if (now < d.retryAtMs)
        return false;
    std::string why;
    if (!d.reader.open(d.key, &why)) {
        d.retryAtMs = now + d.reconnectMs;
        return false;
    }
    d.lastSequence = d.reader.sequence();
    d.sequenceMovedMs = now;
    return true;
}

void pollDriver(void *instance, long long now)
{
    auto *d = static_cast<LocalDriver *>(instance);
    if (!d || !d->running)
        return;
    if (!attach(*d, now)) {
        d->quality = HMI_QUALITY_BAD;
        return;
    }
    const uint32_t sequence = d->reader.sequence();
    if (sequence != d->lastSequence) {
        d->lastSequence = sequence;
        d->sequenceMovedMs = now;
    } else if (now - d->sequenceMovedMs > kStaleMs) {
        d->quality = HMI_QUALITY_BAD;
        // A section made anew by a restarted simulation is mapped at the next poll.
        if (!d->reader.current())
            d->reader.close();
        d->sequenceMovedMs = now;
        return;
    }
    bool due = false;
    for (const LocalTag &tag : d->tags)
        due = due || tag.lastReportMs == 0 || now - tag.lastReportMs >= tag.periodMs;
    if (!due)
        return;
    if (!d->reader.snapshot(&d->image))
        return;  // the simulator kept writing; the next poll tries again
    d->quality = HMI_QUALITY_GOOD;
    for (LocalTag &tag : d->tags) {
        if (tag.lastReportMs != 0 && now - tag.lastReportMs < tag.periodMs)
            continue;
        tag.lastReportMs = now;
        HmiTagUpdate update{};
        update.tagId = tag.id.c_str();
        update.timestampMs = now;
        if (tag.valid) {
            update.value = hmi::local::readPoint(d->image, tag.point, tag.type, &tag.text);
            update.quality = HMI_QUALITY_GOOD;
        } else {
            update.value.type = tag.type;
            update.quality = HMI_QUALITY_BAD;
        }
        d->sink.onValue(d->sink.context, &update);
    }
}

int writeDriver(void *instance, const char *tagId, const HmiValueView *value)
{
    auto *d = static_cast<LocalDriver *>(instance);
    if (!d || !d->running || !tagId || !value)
        return 0;
    LocalTag *found = tarnlink::tagNamed(*d, tagId);
    if (!found)
        return 0;
    LocalTag &tag = *found;
    if (!tarnlink::accessAllowsWrite(tag.access.c_str())) {
        d->error = "tag is read-only";
        return 0;
    }
    if (!tag.valid || value->type != tag.type) {
        d->error = tag.valid ? "value type does not match the tag" : "tag has no address in the PLC's memory";
        return 0;
    }
    if (!attach(*d, tarnlink::wallClockMs())) {
        d->error = "no PLC co-simulation memory " + d->key;
        return 0;
    }
    const std::vector<hmi::local::SlotWrite> writes = hmi::local::writesFor(tag.point, *value, &d->error);
    if (writes.empty())
        return 0;
    for (const hmi::local::SlotWrite &w : writes) {
        if (!d->reader.write(w, d->timeoutMs, &d->error))
            return 0;
    }
    tag.lastReportMs = 0;  // the value read back at the next poll
    return 1;
}

} // namespace

TARNLINK_EXPORT int tarnlink_get_api(int version, HmiDriverApi *table)
{
    HmiDriverApi own{};
    own.size = HMI_DRIVER_API_MIN_SIZE;  // no setActive: reading the whole image costs the same
    own.version = HMI_DRIVER_API_VERSION;
    own.name = LOCAL_DRIVER_NAME;
    own.create = createDriver;
    own.destroy = destroyDriver;
    own.start = startDriver;
    own.stop = stopDriver;
    own.poll = pollDriver;
    own.write = writeDriver;
    own.quality = tarnlink::qualityOf<LocalDriver>;
    own.error = tarnlink::errorOf<LocalDriver>;
    return tarnlink::answerApiRequest(version, table, own);
}
