/*
 * Gives the calling thread bounded access to its current instance memory and runs a heap inside
 * the variable area of that memory. A request goes to the pool of its size first and to a
 * first-fit region when no pool serves it. Each block handed out is also noted in a table of
 * units, from which heapValueBounds answers without the heap's lock. The bookkeeping is found by
 * the address of the memory, so heapRelease has to run before that memory goes away; otherwise new
 * memory at the same address would meet the old state.
 */
#include "InstanceMemory.h"

#include "SystemDeviceTables.h"

#include <vm/core/PlcInstanceContext.h>

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kMemorySize = Device::kInstanceMemorySize;
constexpr quint32 kBitLimit = quint32(kMemorySize) * 8;
static_assert(kMemorySize - Device::kVariableAreaOffset == plcarea::kVariableAreaBytes,
              "the build counts a program against the variable area the heap lays out");

PlcInstanceContext *context()
{
    return PlcInstanceContext::current();
}

// The instance heap hands out blocks of the variable area; its bookkeeping
// (free lists, block heads) stays in host memory, where no program write
// through a pointer reaches it. A region block still leaves the room of its
// head in front of it, as the layout of the variable area has it.
constexpr quint64 kBlockHeadBytes = plcarea::kRegionHeadBytes;

// Kept in a map ordered by head position, so neighbours in the map are neighbours in memory.
// Merging relies on that.
struct RegionBlock {
    quint64 size;  // bytes after the head
    bool free;
};

// The range from start to end lets heapFree tell by the address alone which pool a block came
// from.
struct Pool {
    quint8 *start = nullptr;
    quint8 *end = nullptr;
    std::vector<quint8 *> freeBlocks;  // the next block to take last
    quint16 blockCount = 0;
    quint16 inUse = 0;
    int blockSize = 0;
};

constexpr int kPoolCount = plcarea::kPoolCount;
constexpr const int *kPoolSizes = plcarea::kPoolBlockSizes;
constexpr const int *kPoolBlocks = plcarea::kPoolBlockCounts;

// Values are told apart in units of 8 bytes, the alignment of every block.
constexpr int kValueUnit = int(plcarea::kValueAlignment);
constexpr int kValueUnits = (kMemorySize - Device::kVariableAreaOffset) / kValueUnit;

// The heap lives inside one instance memory; its bookkeeping is keyed by that memory.
struct InstanceHeap {
    bool initialised = false;
    bool allocationFailed = false;
    // Guards the pools, the region and the byte count. The table of values is atomic because
    // heapValueBounds reads it without this lock.
    QMutex mutex;
    quint64 bytesInUse = 0;
    Pool pools[kPoolCount];
    std::map<quint8 *, RegionBlock> region;  // by head position
    quint8 *regionStart = nullptr;
    quint64 regionSize = 0;
    // Per unit of the variable area: the start and end offsets in the memory
    // of the value handed out there (start << 32 | end, the length made
    // even), 0 where none is.
    std::unique_ptr<std::atomic<quint64>[]> values{new std::atomic<quint64>[kValueUnits]()};
};

QMutex g_registryMutex;
std::map<const quint8 *, std::unique_ptr<InstanceHeap>> g_heaps;
// Counts the released heaps; a change makes every thread drop the heap pointer it remembers.
std::atomic<quint64> g_releases{0};

InstanceHeap &heapOf(const quint8 *memory)
{
    QMutexLocker lock(&g_registryMutex);
    // The map holds pointers, so a heap keeps its address while others are added, and the
    // reference returned here stays good until heapRelease.
    auto &slot = g_heaps[memory];
    if (!slot)
        slot = std::make_unique<InstanceHeap>();
    return *slot;
}

// The heap of that memory without taking the registry's lock on every
// write check: the thread remembers the last one until a heap is released.
InstanceHeap *knownHeapOf(const quint8 *memory)
{
    struct Known {
        const quint8 *memory = nullptr;
        InstanceHeap *heap = nullptr;
        quint64 releases = 0;
    };
    thread_local Known known;
    // Read before the lookup: if a release slips in between, the remembered count is already out
    // of date and the next call looks the heap up again.
    const quint64 releases = g_releases.load(std::memory_order_acquire);
    if (known.heap && known.memory == memory && known.releases == releases)
        return known.heap;
    QMutexLocker lock(&g_registryMutex);
    const auto it = g_heaps.find(memory);
    if (it == g_heaps.end())
        return nullptr;  // not remembered: the heap may be made later
    known = Known{memory, it->second.get(), releases};
    return known.heap;
}

// Needs a pointer at or beyond the start of the variable area; callers check this or pass a block
// of the heap.
int valueUnit(const quint8 *memory, const quint8 *p)
{
    return int(p - memory - Device::kVariableAreaOffset) / kValueUnit;
}

// Writes the same bounds into every unit the value touches, so a pointer into its middle finds
// them too. A value of 11 bytes at offset S gets the end S + 12 and marks two units, those of S
// and S + 8.
void markValue(InstanceHeap &heap, const quint8 *memory, const quint8 *block, quint64 size)
{
    const quint64 start = quint64(block - memory);
    const quint64 end = start + ((size + 1) & ~quint64(1));
    const quint64 bounds = start << 32 | end;
    for (int unit = valueUnit(memory, block); unit < kValueUnits && unit <= valueUnit(memory, memory + end - 1); ++unit)
        heap.values[unit].store(bounds, std::memory_order_relaxed);
}

// Needs no size: the bounds contain the start offset, so the units of a neighbouring value never
// match and the walk stops there.
void unmarkValue(InstanceHeap &heap, const quint8 *memory, const quint8 *block)
{
    int unit = valueUnit(memory, block);
    const quint64 bounds = heap.values[unit].load(std::memory_order_relaxed);
    while (unit < kValueUnits && bounds != 0 && heap.values[unit].load(std::memory_order_relaxed) == bounds)
        heap.values[unit++].store(0, std::memory_order_relaxed);
}

quint8 *popPool(Pool &pool)
{
    if (pool.freeBlocks.empty())
        return nullptr;
    quint8 *block = pool.freeBlocks.back();
    pool.freeBlocks.pop_back();
    ++pool.inUse;
    return block;
}

// The block freed last is handed out next. The caller has already ruled out that it is in the free
// list.
void pushPool(Pool &pool, quint8 *block)
{
    pool.freeBlocks.push_back(block);
    if (pool.inUse > 0)
        --pool.inUse;
}

// Clears the whole instance memory and not just the variable area, so anything stored there before
// the heap's first use is lost. The pools follow each other from the start of the variable area,
// and the region takes what remains.
void layOut(InstanceHeap &heap, quint8 *memory)
{
    std::memset(memory, 0, kMemorySize);
    heap.bytesInUse = 0;
    for (int unit = 0; unit < kValueUnits; ++unit)
        heap.values[unit].store(0, std::memory_order_relaxed);
    quint8 *p = memory + Device::kVariableAreaOffset;
    for (int i = 0; i < kPoolCount; ++i) {
        Pool &pool = heap.pools[i];
        pool = Pool();
        pool.blockSize = kPoolSizes[i];
        pool.blockCount = quint16(kPoolBlocks[i]);
        pool.start = p;
        pool.end = p + kPoolSizes[i] * kPoolBlocks[i];
        // Filled from the highest block down, because popPool takes from the back; the first block
        // handed out is then the lowest one.
        for (int b = kPoolBlocks[i] - 1; b >= 0; --b)
            pool.freeBlocks.push_back(p + b * kPoolSizes[i]);
        p = pool.end;
    }
    heap.regionStart = p;
    heap.regionSize = quint64(memory + kMemorySize - p);
    heap.region.clear();
    if (heap.regionSize > kBlockHeadBytes)
        heap.region.emplace(p, RegionBlock{heap.regionSize - kBlockHeadBytes, true});
    heap.initialised = true;
}

InstanceHeap &currentHeap()
{
    InstanceHeap &heap = heapOf(plcBitMemory());
    if (!heap.initialised) {
        QMutexLocker lock(&heap.mutex);
        if (!heap.initialised)
            layOut(heap, plcBitMemory());
    }
    return heap;
}

// Expects the heap's lock to be held and a size already rounded up to the alignment, since the
// next head is placed directly behind it.
quint8 *firstFit(InstanceHeap &heap, quint64 size)
{
    for (auto it = heap.region.begin(); it != heap.region.end(); ++it) {
        RegionBlock &block = it->second;
        if (!block.free || block.size < size)
            continue;
        // A block of 1000 bytes asked for 200 is split if 800 exceeds the slack: the rest gets its
        // head behind the 200 bytes and keeps 800 less that head. A smaller surplus stays with the
        // block.
        if (block.size - size > quint64(plcarea::kRegionSplitSlack)) {
            heap.region.emplace_hint(std::next(it), it->first + kBlockHeadBytes + size,
                                     RegionBlock{block.size - size - kBlockHeadBytes, true});
            block.size = size;
        }
        block.free = false;
        // Counts the size of the block, which may be larger than the request; heapFree subtracts
        // the same figure. Pool blocks are not counted here.
        heap.bytesInUse += block.size;
        return it->first + kBlockHeadBytes;
    }
    return nullptr;
}

// Merges the block after `it` into it.
void mergeWithNext(std::map<quint8 *, RegionBlock> &region, std::map<quint8 *, RegionBlock>::iterator it)
{
    // The caller has checked that a next block exists and that both are free. The head of the
    // swallowed block becomes usable space, hence its bytes are added.
    const auto next = std::next(it);
    it->second.size += next->second.size + kBlockHeadBytes;
    region.erase(next);
}

bool inMemory(quint64 byte)
{
    return byte < quint64(kMemorySize);
}

} // namespace

quint8 *plcDataMemory()
{
    PlcInstanceContext *c = context();
    if (!c->wordMemory)
        c->wordMemory = c->memory;
    return c->wordMemory;
}

void plcBindMemory(quint8 *memory, quint8 *data)
{
    PlcInstanceContext *c = context();
    if (memory && data) {
        // Saved at the first binding only. Binding A, then B, then unbinding therefore returns to
        // the memory used before A.
        if (!c->savedMemory)
            c->savedMemory = c->wordMemory ? c->wordMemory : c->memory;
        c->boundMemory = memory;
        c->boundData = data;
        c->wordMemory = data;
        return;
    }
    // Reached when either pointer is null, so half a binding counts as none.
    c->boundMemory = nullptr;
    c->boundData = nullptr;
    if (c->savedMemory) {
        c->wordMemory = c->savedMemory;
        c->savedMemory = nullptr;
    } else if (!c->wordMemory) {
        c->wordMemory = c->memory;
    }
}

bool plcIsInstanceMemory(const void *pointer)
{
    const quint8 *base = plcBitMemory();
    const auto *p = static_cast<const quint8 *>(pointer);
    return p >= base && p < base + kMemorySize;
}

// Gives the bit address of the byte's lowest bit, so byte 12 gives 96, or -1 for a pointer outside
// the instance memory.
qint64 plcBitAddressOf(const void *pointer)
{
    if (!plcIsInstanceMemory(pointer))
        return -1;
    return qint64(static_cast<const quint8 *>(pointer) - plcBitMemory()) * 8;
}

quint8 plcReadU8AtBit(quint32 bitAddress)
{
    // An address inside a byte is refused and not rounded down: bit 9 reads as 0 whatever byte 1
    // holds.
    if (bitAddress % 8 != 0 || bitAddress >= kBitLimit)
        return 0;
    return plcBitMemory()[bitAddress / 8];
}

void plcWriteU8AtBit(quint32 bitAddress, quint8 value)
{
    if (bitAddress % 8 == 0 && bitAddress < kBitLimit)
        plcBitMemory()[bitAddress / 8] = value;
}

int plcTestBitAt(quint32 bitAddress)
{
    if (bitAddress >= kBitLimit)
        return 0;
    // Bit 0 is the lowest of its byte; address 19 is bit 3 of byte 2.
    return (plcBitMemory()[bitAddress / 8] >> (bitAddress % 8)) & 1;
}

void plcWriteBitAt(quint32 bitAddress, int value)
{
    if (bitAddress >= kBitLimit)
        return;
    quint8 &byte = plcBitMemory()[bitAddress / 8];
    const quint8 mask = quint8(1u << (bitAddress % 8));
    byte = value ? quint8(byte | mask) : quint8(byte & ~mask);
}

void plcReadBytesAtBit(quint32 bitAddress, quint8 *destination, quint16 count)
{
    if (!destination || bitAddress % 8 != 0)
        return;
    const quint8 *memory = plcBitMemory();
    for (quint16 i = 0; i < count; ++i) {
        const quint64 byte = quint64(bitAddress / 8) + i;
        // Bytes beyond the memory are skipped one by one: the part inside is still copied, and the
        // rest of the destination keeps its content.
        if (inMemory(byte))
            destination[i] = memory[byte];
    }
}

void plcWriteBytesAtBit(quint32 bitAddress, const quint8 *source, quint16 count)
{
    if (!source || bitAddress % 8 != 0)
        return;
    quint8 *memory = plcBitMemory();
    for (quint16 i = 0; i < count; ++i) {
        const quint64 byte = quint64(bitAddress / 8) + i;
        if (inMemory(byte))
            memory[byte] = source[i];
    }
}

void plcCopyBitBytes(quint32 destinationBit, quint32 sourceBit, quint16 count)
{
    if (destinationBit % 8 != 0 || sourceBit % 8 != 0)
        return;
    quint8 *memory = plcBitMemory();
    // Copies upwards byte by byte, unlike memmove. Copying 3 bytes from byte 0 to byte 1 fills
    // bytes 1 to 3 with the value of byte 0.
    for (quint16 i = 0; i < count; ++i) {
        const quint64 to = quint64(destinationBit / 8) + i;
        const quint64 from = quint64(sourceBit / 8) + i;
        if (inMemory(to) && inMemory(from))
            memory[to] = memory[from];
    }
}

void plcClearMemory()
{
    quint8 *memory = plcDataMemory();
    // Two byte ranges are wiped whole, 0 to 1543 and 4096 to 24191. Outside them only the system
    // devices flagged in the tables are cleared.
    std::memset(memory, 0, 1544);
    std::memset(memory + 4096, 0, 24192 - 4096);
    int count = 0;
    const SystemDeviceEntry *bits = systemBitTable(&count);
    for (int i = 0; i < count; ++i) {
        // This table holds bit addresses, the next one word addresses: 20 means bit 4 of byte 2
        // here, but bytes 40 and 41 there.
        if (bits[i].flags & SystemDeviceFlags::ClearedByMemoryClear)
            memory[bits[i].address / 8] &= quint8(~(1u << (bits[i].address % 8)));
    }
    const SystemDeviceEntry *words = systemWordTable(&count);
    for (int i = 0; i < count; ++i) {
        if (words[i].flags & SystemDeviceFlags::ClearedByMemoryClear)
            std::memset(memory + words[i].address * 2, 0, 2);
    }
}

void heapInit()
{
    (void)currentHeap();
}

// Returns null for size 0 and when no room is left. The bytes are not cleared here, so a reused
// block still shows what its last value left.
void *heapAlloc(std::size_t size)
{
    if (size == 0)
        return nullptr;
    InstanceHeap &heap = currentHeap();
    QMutexLocker lock(&heap.mutex);
    const quint64 request = quint64(plcarea::alignedValueBytes(qint64(size)));
    quint8 *block = nullptr;
    const int pool = plcarea::poolFor(qint64(size));
    if (pool >= 0)
        block = popPool(heap.pools[pool]);
    // Also serves a request whose pool is used up; no larger pool is tried.
    if (!block)
        block = firstFit(heap, request);
    if (!block) {
        // Stays set for the life of this heap; a later success does not reset it.
        heap.allocationFailed = true;
        return nullptr;
    }
    // Marked with the size asked for and not the rounded request, so the bounds end at the value
    // and not at its block.
    markValue(heap, plcBitMemory(), block, size);
    return block;
}

void heapFree(void *pointer)
{
    if (!pointer)
        return;
    // Looks in the memory the thread works on now, so a block must be freed under the same memory
    // it was taken from.
    InstanceHeap &heap = heapOf(plcBitMemory());
    if (!heap.initialised)
        return;
    QMutexLocker lock(&heap.mutex);
    auto *p = static_cast<quint8 *>(pointer);
    for (Pool &pool : heap.pools) {
        if (p >= pool.start && p < pool.end) {
            // A pointer into the middle of a block, or to one that is already free, is ignored; a
            // block listed twice would be handed out to two values.
            if ((p - pool.start) % pool.blockSize != 0
                || std::find(pool.freeBlocks.begin(), pool.freeBlocks.end(), p) != pool.freeBlocks.end())
                return;
            unmarkValue(heap, plcBitMemory(), p);
            pushPool(pool, p);
            return;
        }
    }
    if (p < heap.regionStart + kBlockHeadBytes)
        return;
    const auto it = heap.region.find(p - kBlockHeadBytes);
    if (it == heap.region.end() || it->second.free)
        return;
    unmarkValue(heap, plcBitMemory(), p);
    it->second.free = true;
    heap.bytesInUse -= it->second.size;
    // Merging on both sides keeps two free blocks from ever lying side by side. The next block
    // goes first, because merging into the previous one erases `it`. Free blocks of 100 and 300
    // bytes around a freed one of 200 become one of 600 plus two heads.
    if (std::next(it) != heap.region.end() && std::next(it)->second.free)
        mergeWithNext(heap.region, it);
    if (it != heap.region.begin() && std::prev(it)->second.free)
        mergeWithNext(heap.region, std::prev(it));
}

// Destroys the bookkeeping, lock included, so no thread may still be using this heap.
void heapRelease(const quint8 *memory)
{
    QMutexLocker lock(&g_registryMutex);
    g_heaps.erase(memory);
    g_releases.fetch_add(1, std::memory_order_acq_rel);
}

bool heapValueBounds(const void *pointer, const quint8 **begin, const quint8 **end)
{
    const quint8 *memory = plcBitMemory();
    const auto *p = static_cast<const quint8 *>(pointer);
    // Comes first because a pointer below the variable area has no unit to look up.
    if (p < memory + Device::kVariableAreaOffset || p >= memory + kMemorySize)
        return false;
    const InstanceHeap *heap = knownHeapOf(memory);
    if (!heap)
        return false;
    const quint64 bounds = heap->values[valueUnit(memory, p)].load(std::memory_order_relaxed);
    const quint8 *first = memory + (bounds >> 32);
    const quint8 *last = memory + (bounds & 0xFFFFFFFFu);
    // The unit alone is not enough: a value of 4 bytes covers half of its unit, and a pointer 6
    // bytes after its start belongs to no value.
    if (bounds == 0 || p < first || p >= last)
        return false;
    *begin = first;
    *end = last;
    return true;
}

InstanceHeapStats heapStats()
{
    InstanceHeapStats stats;
    // Lays the heap out if that has not happened yet, which clears the instance memory.
    InstanceHeap &heap = currentHeap();
    QMutexLocker lock(&heap.mutex);
    stats.regionBytesInUse = heap.bytesInUse;
    stats.allocationFailed = heap.allocationFailed;
    for (int i = 0; i < kPoolCount; ++i)
        stats.poolBlocksInUse[i] = heap.pools[i].inUse;
    for (const auto &entry : heap.region) {
        ++stats.regionBlocks;
        if (entry.second.free) {
            ++stats.regionFreeBlocks;
            stats.largestFreeBlock = qMax(stats.largestFreeBlock, entry.second.size);
        }
    }
    return stats;
}
