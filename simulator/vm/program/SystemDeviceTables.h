#pragma once

#include <QtGlobal>

// Firmware-owned system bits (SM) and words (SD): which ones the memory clear
// resets and which ones instructions may write.
struct SystemDeviceEntry {
    quint32 address;
    quint32 flags;
};

namespace SystemDeviceFlags {
constexpr quint32 ClearedByMemoryClear = 0x1;
constexpr quint32 WritableMask = 0x6;
} // namespace SystemDeviceFlags

// Entry of a system bit by bit address (SM n = 12352 + n), or none.
const SystemDeviceEntry *systemBitEntry(quint32 bitAddress);
// Entry of a system word by word index in the instance memory (SD n = 11072 + n), or none.
const SystemDeviceEntry *systemWordEntry(quint32 wordIndex);

// The whole tables, sorted by address.
const SystemDeviceEntry *systemBitTable(int *count);
const SystemDeviceEntry *systemWordTable(int *count);
