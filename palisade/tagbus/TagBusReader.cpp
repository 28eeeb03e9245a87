#include "TagBusReader.h"

namespace Hmi {

TagBusReader::TagBusReader(const TagBus &bus, const QStringList &tags, std::vector<bool> defined)
    : bus(bus), records(tags), defined(std::move(defined))
{
}

void TagBusReader::place(const TagValue *const *found)
{
    // A pack's tag the bus holds no value of yet reads as the bus's value() gives it; another as no value at all.
    static const TagValue noRecord;
    static const QVariant noValue;
    static const QString noQuality;
    values.resize(defined.size());
    qualities.resize(defined.size());
    for (size_t i = 0; i < defined.size(); ++i) {
        const TagValue &r = found[i] ? *found[i] : noRecord;
        values[i] = defined[i] ? &r.value : &noValue;
        qualities[i] = defined[i] ? &r.quality : &noQuality;
    }
    placedAt = records.layout();
}

void TagBusReader::read(const int *, int, const Take &take)
{
    // Every tag of the list lies where it was placed: a read needs no step of its own for each.
    bus.read(records, [&](const TagValue *const *found) {
        if (placedAt != records.layout())
            place(found);
        take(Values{values.data(), qualities.data()});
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
