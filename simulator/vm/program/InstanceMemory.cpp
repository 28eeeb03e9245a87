#include "InstanceMemory.h"

#include "SystemDeviceTables.h"

#include <vm/core/PlcInstanceContext.h>

#include <QMutex>
#include <QMutexLocker>

#include <cstring>
#include <map>
#include <memory>

namespace {

constexpr int kMemorySize = Device::kInstanceMemorySize;
constexpr quint32 kBitLimit = quint32(kMemorySize) * 8;

PlcInstanceContext *context()
{
    return PlcInstanceContext::current();
}

struct BlockHead {
    BlockHead *next;
    BlockHead *previous;
    quint64 size;
    quint32 free;
    quint32 reserved;
};
static_assert(sizeof(BlockHead) == 32, "first-fit block head is 32 bytes");

struct Pool {
    quint8 *start = nullptr;
    quint8 *end = nullptr;
    void *freeList = nullptr;
    quint16 blockCount = 0;
    quint16 inUse = 0;
    int blockSize = 0;
};

constexpr int kPoolSizes[6] = {8, 16, 24, 32, 48, 64};
constexpr int kPoolBlocks[6] = {240, 240, 180, 180, 120, 120};

// The heap lives inside one instance memory; its bookkeeping is keyed by that memory.
struct InstanceHeap {
    bool initialised = false;
    bool allocationFailed = false;
    QMutex mutex;
    quint64 bytesInUse = 0;
    Pool pools[6];
    BlockHead *head = nullptr;
    quint8 *regionStart = nullptr;
    quint64 regionSize = 0;
};

QMutex g_registryMutex;
std::map<const quint8 *, std::unique_ptr<InstanceHeap>> g_heaps;

InstanceHeap &heapOf(const quint8 *memory)
{
    QMutexLocker lock(&g_registryMutex);
    auto &slot = g_heaps[memory];
    if (!slot)
        slot = std::make_unique<InstanceHeap>();
    return *slot;
}

void *popPool(Pool &pool)
{
    void *block = pool.freeList;
    if (!block)
        return nullptr;
    std::memcpy(&pool.freeList, block, sizeof(void *));
    ++pool.inUse;
    return block;
}

void pushPool(Pool &pool, void *block)
{
    std::memcpy(block, &pool.freeList, sizeof(void *));
    pool.freeList = block;
    if (pool.inUse > 0)
        --pool.inUse;
}

void layOut(InstanceHeap &heap, quint8 *memory)
{
    std::memset(memory, 0, kMemorySize);
    heap.bytesInUse = 0;
    quint8 *p = memory + Device::kVariableAreaOffset;
    for (int i = 0; i < 6; ++i) {
        Pool &pool = heap.pools[i];
        pool = Pool();
        pool.blockSize = kPoolSizes[i];
        pool.blockCount = quint16(kPoolBlocks[i]);
        pool.start = p;
        pool.end = p + kPoolSizes[i] * kPoolBlocks[i];
        for (int b = kPoolBlocks[i] - 1; b >= 0; --b) {
            void *block = p + b * kPoolSizes[i];
            std::memcpy(block, &pool.freeList, sizeof(void *));
            pool.freeList = block;
        }
        p = pool.end;
    }
    heap.regionStart = p;
    heap.regionSize = quint64(memory + kMemorySize - p);
    heap.head = nullptr;
    if (heap.regionSize > sizeof(BlockHead)) {
        heap.head = reinterpret_cast<BlockHead *>(p);
        *heap.head = BlockHead{nullptr, nullptr, heap.regionSize - sizeof(BlockHead), 1, 0};
    }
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

void *firstFit(InstanceHeap &heap, quint64 size)
{
    for (BlockHead *block = heap.head; block; block = block->next) {
        if (!block->free || block->size < size)
            continue;
        if (block->size - size > 40) {
            auto *rest = reinterpret_cast<BlockHead *>(reinterpret_cast<quint8 *>(block + 1) + size);
            *rest = BlockHead{block->next, block, block->size - size - sizeof(BlockHead), 1, 0};
            if (block->next)
                block->next->previous = rest;
            block->next = rest;
            block->size = size;
        }
        block->free = 0;
        heap.bytesInUse += block->size;
        return block + 1;
    }
    return nullptr;
}

void mergeWithNext(BlockHead *block)
{
    BlockHead *next = block->next;
    block->size += next->size + sizeof(BlockHead);
    block->next = next->next;
    if (next->next)
        next->next->previous = block;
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
        if (!c->savedMemory)
            c->savedMemory = c->wordMemory ? c->wordMemory : c->memory;
        c->boundMemory = memory;
        c->boundData = data;
        c->wordMemory = data;
        return;
    }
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

qint64 plcBitAddressOf(const void *pointer)
{
    if (!plcIsInstanceMemory(pointer))
        return -1;
    return qint64(static_cast<const quint8 *>(pointer) - plcBitMemory()) * 8;
}

quint8 plcReadU8AtBit(quint32 bitAddress)
{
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
    std::memset(memory, 0, 1544);
    std::memset(memory + 4096, 0, 24192 - 4096);
    int count = 0;
    const SystemDeviceEntry *bits = systemBitTable(&count);
    for (int i = 0; i < count; ++i) {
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

void *heapAlloc(std::size_t size)
{
    if (size == 0)
        return nullptr;
    InstanceHeap &heap = currentHeap();
    QMutexLocker lock(&heap.mutex);
    quint64 request = (quint64(size) + 7) & ~quint64(7);
    if (size <= 64) {
        for (Pool &pool : heap.pools) {
            if (pool.blockSize < int(size))
                continue;
            if (void *block = popPool(pool))
                return block;
            break;
        }
    }
    if (void *block = firstFit(heap, request))
        return block;
    heap.allocationFailed = true;
    return nullptr;
}

void heapFree(void *pointer)
{
    if (!pointer)
        return;
    InstanceHeap &heap = heapOf(plcBitMemory());
    if (!heap.initialised)
        return;
    QMutexLocker lock(&heap.mutex);
    auto *p = static_cast<quint8 *>(pointer);
    for (Pool &pool : heap.pools) {
        if (p >= pool.start && p < pool.end) {
            pushPool(pool, p);
            return;
        }
    }
    auto *block = reinterpret_cast<BlockHead *>(p) - 1;
    const auto *blockBytes = reinterpret_cast<const quint8 *>(block);
    if (blockBytes < heap.regionStart || blockBytes + sizeof(BlockHead) > heap.regionStart + heap.regionSize)
        return;
    bool known = false;
    for (BlockHead *b = heap.head; b; b = b->next) {
        if (b == block) {
            known = true;
            break;
        }
    }
    if (!known || block->free)
        return;
    block->free = 1;
    heap.bytesInUse -= block->size;
    if (block->next && block->next->free)
        mergeWithNext(block);
    if (block->previous && block->previous->free)
        mergeWithNext(block->previous);
}

void heapRelease(const quint8 *memory)
{
    QMutexLocker lock(&g_registryMutex);
    g_heaps.erase(memory);
}

InstanceHeapStats heapStats()
{
    InstanceHeapStats stats;
    InstanceHeap &heap = currentHeap();
    QMutexLocker lock(&heap.mutex);
    stats.regionBytesInUse = heap.bytesInUse;
    stats.allocationFailed = heap.allocationFailed;
    for (int i = 0; i < 6; ++i)
        stats.poolBlocksInUse[i] = heap.pools[i].inUse;
    for (BlockHead *b = heap.head; b; b = b->next) {
        ++stats.regionBlocks;
        if (b->free) {
            ++stats.regionFreeBlocks;
            stats.largestFreeBlock = qMax(stats.largestFreeBlock, b->size);
        }
    }
    return stats;
}
