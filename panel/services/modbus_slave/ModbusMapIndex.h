#pragma once

#include <services/common/ServicePlugin.h>
#include <services/common/ServicesConfig.h>

#include <QVector>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace Hmi {

struct TagTypeRow;

enum class ModbusArea { Coil, Discrete, Holding, Input };

// Which map entry covers each address of an area, looked up in constant time: a
// request touches every one of its registers, and the map can hold thousands.
// Built once per configuration; holds its own copy of the entries, and the host's
// reader of their tags, so that a request reads all of its tags at once.
class ModbusMapIndex
{
public:
    ModbusMapIndex() : ModbusMapIndex(QVector<ModbusMapEntry>()) {}
    explicit ModbusMapIndex(const QVector<ModbusMapEntry> &maps, const ServiceHooks &hooks = ServiceHooks());

    // The entry covering the address (the first of the map where entries overlap), or null.
    const ModbusMapEntry *entryAt(ModbusArea area, int address) const
    {
        const std::vector<int> &table = tables[size_t(area)];
        if (address < 0 || address >= int(table.size()) || table[size_t(address)] < 0)
            return nullptr;
        return &entries[table[size_t(address)]];
    }
    // The places (as read() takes them) of the entries covering *count addresses from first on, -1 where none
    // lies. The addresses past the last one mapped are left out: *count may come back smaller.
    const int *placesAt(ModbusArea area, int first, int *count) const
    {
        const std::vector<int> &table = tables[size_t(area)];
        *count = first < 0 ? 0 : std::max(0, std::min(*count, int(table.size()) - first));
        return *count > 0 ? table.data() + first : nullptr;
    }
    // The tag type of an entry of this index, looked up once when the index was built (null: unknown).
    const TagTypeRow *typeOf(const ModbusMapEntry *entry) const { return types[size_t(placeOf(entry))]; }
    // The entry's position in the index, as read() takes it.
    int placeOf(const ModbusMapEntry *entry) const { return int(entry - entries.constData()); }
    // Gives the tags of the entries at places to take, from one look at the host's values; a place of -1 reads as no
    // value. Used on the one thread that serves the map.
    void read(const int *places, int count, const ServiceTagReader::Take &take) const
    {
        reader->read(places, count, take);
    }

private:
    QVector<ModbusMapEntry> entries;
    std::vector<const TagTypeRow *> types;
    std::unique_ptr<ServiceTagReader> reader;
    // Per area and address: the entry's position, -1 where none lies.
    std::array<std::vector<int>, 4> tables;
};

} // namespace Hmi
