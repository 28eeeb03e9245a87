/*
 * Answers whether a system bit or word is listed and with which flags. Compact runs of devices are
 * expanded at compile time into two sorted constant tables, which the lookups search by halving.
 * Nothing changes at run time, so no locking is needed and returned pointers stay valid.
 */
#include "SystemDeviceTables.h"

#include <array>

namespace {

constexpr quint32 kSmBase = 12352;
constexpr quint32 kSdBase = 11072;

// Both ends are included: {11, 14, 0} stands for four devices. Flags 0 still make an entry, unlike
// a device not listed, whose lookup gives null.
struct Range {
    int first;
    int last;
    quint32 flags;
};

// Runs of devices with equal flags, in ascending order.
constexpr Range kBitRanges[] = {
    {0, 3, 0},     {4, 4, 1},     {11, 14, 0},   {17, 17, 7},   {20, 22, 1},
    {26, 26, 7},   {29, 29, 1},   {39, 39, 1},   {60, 61, 1},   {63, 68, 1},
    {80, 84, 1},   {122, 122, 1}, {125, 125, 1}, {128, 129, 1}, {152, 153, 1},
    {161, 161, 7}, {165, 165, 7}, {180, 180, 1}, {200, 255, 7}, {304, 304, 1},
    {306, 306, 1},
};
constexpr Range kWordRanges[] = {
    {10, 10, 0}, {11, 12, 1}, {13, 20, 0}, {39, 39, 1}, {61, 61, 1},
    {64, 64, 1}, {67, 69, 1},
};

template <std::size_t N>
constexpr int entryCount(const Range (&ranges)[N])
{
    int n = 0;
    for (const Range &r : ranges)
        n += r.last - r.first + 1;
    return n;
}

template <int Count, std::size_t N>
constexpr std::array<SystemDeviceEntry, Count> expand(const Range (&ranges)[N], quint32 base)
{
    // Count has to equal entryCount(ranges): spare entries would stay zero at the end and break
    // the ascending order that search() relies on.
    std::array<SystemDeviceEntry, Count> table{};
    int i = 0;
    for (const Range &r : ranges) {
        for (int n = r.first; n <= r.last; ++n)
            table[i++] = SystemDeviceEntry{base + quint32(n), r.flags};
    }
    return table;
}

constexpr int kBitCount = entryCount(kBitRanges);
constexpr int kWordCount = entryCount(kWordRanges);
// Changing a run changes the count, so these figures have to be adjusted along with the ranges.
static_assert(kBitCount == 96, "system bit table has 96 entries");
static_assert(kWordCount == 17, "system word table has 17 entries");

constexpr std::array<SystemDeviceEntry, kBitCount> kBitTable = expand<kBitCount>(kBitRanges, kSmBase);
constexpr std::array<SystemDeviceEntry, kWordCount> kWordTable = expand<kWordCount>(kWordRanges, kSdBase);

template <std::size_t N>
const SystemDeviceEntry *search(const std::array<SystemDeviceEntry, N> &table, quint32 address)
{
    // The candidates are [lower, upper). Looking up word 11111 (39) among 17 entries tries index 8
    // (18), then 13 (64), then finds it at 11.
    std::size_t lower = 0;
    std::size_t upper = N;
    while (lower < upper) {
        const std::size_t middle = lower + (upper - lower) / 2;
        if (table[middle].address == address)
            return &table[middle];
        if (table[middle].address < address)
            lower = middle + 1;
        else
            upper = middle;
    }
    return nullptr;
}

} // namespace

const SystemDeviceEntry *systemBitEntry(quint32 bitAddress)
{
    return search(kBitTable, bitAddress);
}

const SystemDeviceEntry *systemWordEntry(quint32 wordIndex)
{
    return search(kWordTable, wordIndex);
}

const SystemDeviceEntry *systemBitTable(int *count)
{
    if (count)
        *count = kBitCount;
    return kBitTable.data();
}

const SystemDeviceEntry *systemWordTable(int *count)
{
    if (count)
        *count = kWordCount;
    return kWordTable.data();
}
