// A driver without a PLC behind it: one value per mapped tag, reported
// periodically with good quality; a write replaces the value and is reported
// at the next poll.

#include <drivers/common/DriverExport.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct SimTag
{
    std::string id;
    int periodMs = 1;
    long long lastReportMs = 0;
    HmiValueView value{};
    std::string text; // owns the payload of a STRING value
};

struct SimDriver
{
    bool running = false;
    int quality = HMI_QUALITY_BAD;
    HmiTagSink sink{};
    std::string error;
    std::vector<SimTag> tags;
    std::unordered_map<std::string, size_t> index;
};

void *createDriver()
{
    return new SimDriver;
}

void destroyDriver(void *instance)
{
    delete static_cast<SimDriver *>(instance);
}

void stopDriver(void *instance)
{
    auto *d = static_cast<SimDriver *>(instance);
    if (!d)
        return;
    d->running = false;
    d->quality = HMI_QUALITY_BAD;
    d->tags.clear();
    d->index.clear();
    d->sink = HmiTagSink{};
}

int startDriver(void *instance, const HmiDriverConfig *, const HmiMapEntry *map, int count, const HmiTagSink *sink)
{
    auto *d = static_cast<SimDriver *>(instance);
    if (!d)
        return 0;
    if (!sink || !sink->onValue || count < 0 || (!map && count > 0)) {
        stopDriver(d);
        d->error = "invalid sink or map count";
        return 0;
    }
    stopDriver(d);
    d->sink = *sink;
    for (int i = 0; i < count; ++i) {
        const HmiMapEntry &e = map[i];
        if (!e.tagId || !*e.tagId)
            continue;
        SimTag tag;
        tag.id = e.tagId;
        tag.periodMs = e.periodMs < 1 ? 1 : e.periodMs;
        tag.value.type = e.valueType;
        d->index[tag.id] = d->tags.size();
        d->tags.push_back(std::move(tag));
    }
    d->error.clear();
    d->running = true;
    d->quality = HMI_QUALITY_GOOD;
    return 1;
}

void pollDriver(void *instance, long long nowMs)
{
    auto *d = static_cast<SimDriver *>(instance);
    if (!d || !d->running)
        return;
    for (SimTag &tag : d->tags) {
        if (tag.lastReportMs != 0 && nowMs - tag.lastReportMs < tag.periodMs)
            continue;
        tag.lastReportMs = nowMs;
        HmiTagUpdate update{};
        update.tagId = tag.id.c_str();
        update.value = tag.value;
        update.quality = HMI_QUALITY_GOOD;
        update.timestampMs = nowMs;
        d->sink.onValue(d->sink.context, &update);
    }
}

int writeDriver(void *instance, const char *tagId, const HmiValueView *value)
{
    auto *d = static_cast<SimDriver *>(instance);
    if (!d || !d->running || !tagId || !value)
        return 0;
    SimTag *found = tarnlink::tagNamed(*d, tagId);
    if (!found)
        return 0;
    SimTag &tag = *found;
    tag.value = *value;
    if (value->type == HMI_VALUE_STRING) {
        const int n = value->v.str.length > 0 && value->v.str.text ? value->v.str.length : 0;
        tag.text.assign(n ? value->v.str.text : "", size_t(n));
        tag.value.v.str.text = tag.text.c_str();
        tag.value.v.str.length = n;
    }
    tag.lastReportMs = 0;
    return 1;
}

} // namespace

TARNLINK_EXPORT int tarnlink_get_api(int version, HmiDriverApi *table)
{
    HmiDriverApi own{};
    own.size = HMI_DRIVER_API_MIN_SIZE; // no setActive: every mapped tag is reported
    own.version = HMI_DRIVER_API_VERSION;
    own.name = "sim";
    own.create = createDriver;
    own.destroy = destroyDriver;
    own.start = startDriver;
    own.stop = stopDriver;
    own.poll = pollDriver;
    own.write = writeDriver;
    own.quality = tarnlink::qualityOf<SimDriver>;
    own.error = tarnlink::errorOf<SimDriver>;
    return tarnlink::answerApiRequest(version, table, own);
}
