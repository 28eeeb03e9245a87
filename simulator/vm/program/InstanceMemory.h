#pragma once

// Access to the instance memory of the PLC the calling thread works on, the
// binding of another instance's memory to a thread, the memory clear and the
// instance heap that holds the program variables.

#include <foundation/plcarea/VariableAreaLayout.h>

#include <QtGlobal>

#include <cstddef>

quint8 *plcDataMemory();
// Both non-null: work on that instance's memory; both null: back to the own.
void plcBindMemory(quint8 *memory, quint8 *data);
bool plcIsInstanceMemory(const void *pointer);
qint64 plcBitAddressOf(const void *pointer);
constexpr int plcMemorySize() { return 124928; }

quint8 plcReadU8AtBit(quint32 bitAddress);
void plcWriteU8AtBit(quint32 bitAddress, quint8 value);
int plcTestBitAt(quint32 bitAddress);
void plcWriteBitAt(quint32 bitAddress, int value);
void plcReadBytesAtBit(quint32 bitAddress, quint8 *destination, quint16 count);
void plcWriteBytesAtBit(quint32 bitAddress, const quint8 *source, quint16 count);
void plcCopyBitBytes(quint32 destinationBit, quint32 sourceBit, quint16 count);

void plcClearMemory();

// The heap of the instance memory the calling thread works on.
void heapInit();
void *heapAlloc(std::size_t size);
void heapFree(void *pointer);
// Drops the heap bookkeeping of an instance memory that is about to go away.
void heapRelease(const quint8 *memory);
// The value handed out by the heap of the current instance memory that holds
// `pointer`: its first byte and its end (the length made even); false where
// no value holds it.
bool heapValueBounds(const void *pointer, const quint8 **begin, const quint8 **end);

// Test and diagnosis view of the heap of the current instance memory.
struct InstanceHeapStats {
    quint64 regionBytesInUse = 0;
    int poolBlocksInUse[plcarea::kPoolCount] = {};
    int regionBlocks = 0;
    int regionFreeBlocks = 0;
    quint64 largestFreeBlock = 0;
    bool allocationFailed = false;
};
InstanceHeapStats heapStats();
