/*
 * Turns the configured map into one lookup table per area, holding for each address the position
 * of the entry that covers it. Entries, types and the reader's tags are filled in the same order,
 * so that one position serves for all three.
 */
#include "ModbusMapIndex.h"

#include <hmi-schema/HmiTagTypes.h>
#include <services/common/ServiceTagReader.h>

#include <algorithm>

namespace Hmi {

namespace {

constexpr int kAddressSpace = 0x10000;

int areaSlot(const QString &area)
{
    if (area == QLatin1String("coil"))
        return int(ModbusArea::Coil);
    if (area == QLatin1String("discrete"))
        return int(ModbusArea::Discrete);
    if (area == QLatin1String("holding"))
        return int(ModbusArea::Holding);
    if (area == QLatin1String("input"))
        return int(ModbusArea::Input);
    // An entry with an unknown area name gets no table space, but keeps its position.
    return -1;
}

} // namespace

ModbusMapIndex::ModbusMapIndex(const QVector<ModbusMapEntry> &maps, const ServiceHooks &hooks) : entries(maps)
{
    types.reserve(size_t(entries.size()));
    QStringList tags;
    for (const ModbusMapEntry &e : qAsConst(entries)) {
        types.push_back(findTagType(e.type));
        tags.append(e.tag);
    }
    reader = serviceTagReader(hooks, tags);
    // Filled from the last entry to the first, so that the first of overlapping ones stays.
    for (int i = entries.size() - 1; i >= 0; --i) {
        const ModbusMapEntry &e = entries[i];
        const int slot = areaSlot(e.area);
        const int first = std::max(e.address, 0);
        // Summed in 64 bits so a large address cannot overflow. Address 65535 with width 2 ends at
        // 65536, leaving one address covered.
        const int end = int(std::min<qint64>(qint64(e.address) + e.width, kAddressSpace));
        if (slot < 0 || first >= end)
            continue;
        std::vector<int> &table = tables[size_t(slot)];
        if (int(table.size()) < end)
            table.resize(size_t(end), -1);
        std::fill(table.begin() + first, table.begin() + end, i);
    }
}

} // namespace Hmi
