#pragma once

#include "TagBus.h"

#include <services/common/ServicePlugin.h>

#include <functional>
#include <vector>

namespace Hmi {

// A service's reader of a fixed list of tags on the bus: a read holds the bus's lock once, whatever its length.
class TagBusReader : public ServiceTagReader
{
public:
    // defined[i]: whether tags[i] is one of the pack's tags; any other reads as no value of no quality, as the
    // services' readTag hook gives it.
    TagBusReader(const TagBus &bus, const QStringList &tags, std::vector<bool> defined);

    void read(const int *places, int count, const Take &take) override;

private:
    const TagBus &bus;
    TagRecords records;
    std::vector<bool> defined;
    // Each tag's value and quality in its record, found again when the bus found its records again.
    void place(const TagValue *const *found);
    quint64 placedAt = 0;
    std::vector<const QVariant *> values;
    std::vector<const QString *> qualities;
};

// Gives the hooks the services read the bus with, readTag and tagReader, for the tags that defined names as the
// pack's.
void setTagBusReads(ServiceHooks *hooks, const TagBus *bus, const std::function<bool(const QString &)> &defined);

} // namespace Hmi
