#pragma once

#include <services/common/ServicesConfig.h>

#include <QVector>

#include <array>
#include <vector>

namespace Hmi {

struct TagTypeRow;

enum class ModbusArea { Coil, Discrete, Holding, Input };

// Which map entry covers each address of an area, looked up in constant time: a
// request touches every one of its registers, and the map can hold thousands.
// Built once per configuration; holds its own copy of the entries.
class ModbusMapIndex
{
public:
    ModbusMapIndex() = default;
    explicit ModbusMapIndex(const QVector<ModbusMapEntry> &maps);

    // The entry covering the address (the first of the map where entries overlap), or null.
    const ModbusMapEntry *entryAt(ModbusArea area, int address) const
    {
        const std::vector<int> &table = tables[size_t(area)];
        if (address < 0 || address >= int(table.size()) || table[size_t(address)] == 0)
            return nullptr;
        return &entries[table[size_t(address)] - 1];
    }
    // The tag type of an entry of this index, looked up once when the index was built (null: unknown).
    const TagTypeRow *typeOf(const ModbusMapEntry *entry) const { return types[size_t(entry - entries.constData())]; }

private:
    QVector<ModbusMapEntry> entries;
    std::vector<const TagTypeRow *> types;
    // Per area and address: the entry's position plus one, 0 where none lies.
    std::array<std::vector<int>, 4> tables;
};

} // namespace Hmi
