#pragma once

#include <services/common/ServicesConfig.h>

#include <QVector>

#include <array>
#include <vector>

namespace Hmi {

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
    const ModbusMapEntry *entryAt(ModbusArea area, int address) const;

private:
    QVector<ModbusMapEntry> entries;
    // Per area and address: the entry's position plus one, 0 where none lies.
    std::array<std::vector<int>, 4> tables;
};

} // namespace Hmi
