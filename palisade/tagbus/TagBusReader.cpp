#include "TagBusReader.h"

namespace Hmi {

TagBusReader::TagBusReader(const TagBus &bus, const QStringList &tags, std::vector<bool> defined)
    : bus(bus), records(tags), defined(defined.begin(), defined.end())
{
}

void TagBusReader::read(const int *places, int count, const Take &take)
{
    // A pack's tag the bus holds no value of yet reads as the bus's value() gives it; another as no value at all.
    static const TagValue noRecord;
    static const QVariant noValue;
    static const QString noQuality;
    values.resize(size_t(count));
    qualities.resize(size_t(count));
    const QVariant **value = values.data();
    const QString **quality = qualities.data();
    const char *pack = defined.data();
    bus.read(records, [&](const TagValue *const *found) {
        for (int at = 0; at < count; ++at) {
            const int place = places[at];
            const bool known = place >= 0 && pack[place] != 0;
            const TagValue &r = known && found[place] ? *found[place] : noRecord;
            value[at] = known ? &r.value : &noValue;
            quality[at] = known ? &r.quality : &noQuality;
        }
        take(Values{value, quality});
    });
}

void setTagBusReads(ServiceHooks *hooks, const TagBus *bus, const std::function<bool(const QString &)> &defined)
{
    hooks->readTag = [bus, defined](const QString &name) {
        ServiceTagValue sample;
        if (!defined(name))
            return sample;
        const TagValue value = bus->value(name);
        sample.found = true;
        sample.value = value.value;
        sample.quality = value.quality;
        sample.timestampMs = value.updatedMs;
        return sample;
    };
    hooks->tagReader = [bus, defined](const QStringList &names) {
        std::vector<bool> pack;
        pack.reserve(size_t(names.size()));
        for (const QString &name : names)
            pack.push_back(defined(name));
        return std::unique_ptr<ServiceTagReader>(std::make_unique<TagBusReader>(*bus, names, std::move(pack)));
    };
}

} // namespace Hmi
