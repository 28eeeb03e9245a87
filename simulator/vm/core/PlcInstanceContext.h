#pragma once

#include <QtGlobal>

#include <cstring>

class PLCInstance;

// Layout of one simulated PLC's device memory image. Bit devices are packed
// (bit b in byte b / 8, bit b % 8); word devices are addressed by byte offset;
// every multi-byte value is little-endian.
namespace Device {
constexpr int kImageSize = 26624;
constexpr int kInstanceMemorySize = 124928;
constexpr int kVariableAreaOffset = kImageSize;

// A pointer value counts bits from the image's start. 0 is the value of a pointer nothing has set:
// it designates nothing, as a value past the instance memory does not.
constexpr bool pointerDesignatesStorage(quint32 pointer)
{
    return pointer != 0 && pointer < quint32(kInstanceMemorySize) * 8;
}

// Byte offsets.
constexpr int kStepBytes = 0;
constexpr int kInputBytes = 128;
constexpr int kOutputBytes = 256;
constexpr int kTimerCoilBytes = 384;
constexpr int kTimerRestartBytes = 416;
constexpr int kTimerContactBytes = 448;
constexpr int kCounterInputBytes = 480;
constexpr int kCounterContactBytes = 512;
constexpr int kRelayBytes = 544;
constexpr int kSystemBitBytes = 1544;
constexpr int kBitRegionEnd = 2048;
constexpr int kTimerPresetBytes = 2048;
constexpr int kTimerValueBytes = 3072;
constexpr int kCounterValueBytes = 5120;
constexpr int kTimerCounterRegionEnd = 6144;
constexpr int kDataBytes = 6144;
constexpr int kSystemWordBytes = 22144;

// Bit addresses.
constexpr quint16 kStepBit = 0;
constexpr quint16 kInputBit = 1024;
constexpr quint16 kOutputBit = 2048;
constexpr quint16 kTimerCoilBit = 3072;
constexpr quint16 kTimerRestartBit = 3328;
constexpr quint16 kTimerContactBit = 3584;
constexpr quint16 kCounterInputBit = 3840;
constexpr quint16 kCounterContactBit = 4096;
constexpr quint16 kRelayBit = 4352;
constexpr quint16 kSystemBit = 12352;

constexpr int kTimerCount = 256;
constexpr int kCounterCount = 256;

constexpr quint16 sm(int n) { return quint16(kSystemBit + n); }
// Byte offset of SD n inside the image.
constexpr int sdOffset(int n) { return kSystemWordBytes + 2 * n; }
constexpr int dOffset(int n) { return kDataBytes + 2 * n; }

// System bits and words the virtual machine itself reads and writes.
constexpr quint16 SM_Running = sm(0);
constexpr quint16 SM_NotRunning = sm(1);
constexpr quint16 SM_FirstScan = sm(2);
constexpr quint16 SM_NotFirstScan = sm(3);
constexpr quint16 SM_ErrorSummary = sm(4);
constexpr quint16 SM_Zero = sm(20);
constexpr quint16 SM_Borrow = sm(21);
constexpr quint16 SM_Carry = sm(22);
constexpr quint16 SM_ExecutionComplete = sm(29);
constexpr quint16 SM_HardwareError = sm(61);
constexpr quint16 SM_InvalidCode = sm(64);
constexpr quint16 SM_NoHandler = sm(65);
constexpr quint16 SM_OperandError = sm(67);
constexpr quint16 SM_DivideByZero = sm(304);
constexpr quint16 SM_DivideByZeroReal = sm(306);

constexpr int SD_ScanCurrent = 10;
constexpr int SD_ScanMinimum = 11;
constexpr int SD_ScanMaximum = 12;
constexpr int SD_Z0 = 28;
constexpr int SD_V0 = 29;
constexpr int SD_Z1 = 182;
constexpr int SD_HardwareErrorCode = 61;
constexpr int SD_ErrorCode = 67;
constexpr int SD_ErrorPosition = 68;
constexpr int SD_ErrorDetail = 69;
} // namespace Device

// The per-thread block of one simulated PLC: its two code buffers and its
// instance memory (the device image first, program variables after it).
// Routines of the virtual machine find the current PLC's memory through the
// thread's current context, so no memory argument travels through handlers.
class PlcInstanceContext
{
public:
    static constexpr int kCodeWords = 25603;
    // Code words after each buffer that always read END, so that an
    // instruction reading its operands at the very end of a full buffer
    // stays inside the allocation and the scan then ends.
    static constexpr int kGuardWords = 256;
    static constexpr int kLocalSaveWords = 2048;

    PlcInstanceContext();
    PlcInstanceContext(const PlcInstanceContext &) = delete;
    PlcInstanceContext &operator=(const PlcInstanceContext &) = delete;
    ~PlcInstanceContext();

    // The calling thread's context (none until one is installed).
    static PlcInstanceContext *current();
    // Installs the context for the calling thread; nullptr uninstalls.
    static void setCurrent(PlcInstanceContext *context);

    quint16 codeBufferB[kCodeWords + kGuardWords];
    quint16 codeBufferA[kCodeWords + kGuardWords];
    quint8 *savedMemory = nullptr;
    quint8 *boundMemory = nullptr;
    quint8 *boundData = nullptr;
    alignas(8) quint8 memory[Device::kInstanceMemorySize];
    quint16 localSaveBuffer[kLocalSaveWords];
    quint8 *wordMemory = nullptr;
    quint8 *variableArea = nullptr;
    PLCInstance *owner = nullptr;
};

namespace PlcMemoryInternal {
extern thread_local PlcInstanceContext *t_current;
}

// The memory the calling thread works on: the bound memory of another
// instance while one is bound, else the thread's own instance memory.
inline quint8 *plcBitMemory()
{
    PlcInstanceContext *c = PlcMemoryInternal::t_current;
    return c->boundMemory ? c->boundMemory : c->memory;
}

inline bool plcBitTest(quint16 bit)
{
    return (plcBitMemory()[bit >> 3] >> (bit & 7)) & 1;
}
inline void plcBitSet(quint16 bit) { plcBitMemory()[bit >> 3] |= quint8(1u << (bit & 7)); }
inline void plcBitReset(quint16 bit) { plcBitMemory()[bit >> 3] &= quint8(~(1u << (bit & 7))); }
inline void plcWriteBit(quint16 bit, int on)
{
    if (on)
        plcBitSet(bit);
    else
        plcBitReset(bit);
}

// Plain little-endian access at a byte offset of the image. Callers pass
// offsets they have already checked against the image.
inline quint8 plcReadU8(int offset) { return plcBitMemory()[offset]; }
inline quint16 plcReadU16(int offset)
{
    quint16 v;
    std::memcpy(&v, plcBitMemory() + offset, 2);
    return v;
}
inline quint32 plcReadU32(int offset)
{
    quint32 v;
    std::memcpy(&v, plcBitMemory() + offset, 4);
    return v;
}
inline void plcWriteU8(int offset, quint8 value) { plcBitMemory()[offset] = value; }
inline void plcWriteU16(int offset, quint16 value) { std::memcpy(plcBitMemory() + offset, &value, 2); }
inline void plcWriteU32(int offset, quint32 value) { std::memcpy(plcBitMemory() + offset, &value, 4); }

// Timers and counters 0..255; any other number reads as 0 (values) or 256
// (bit readers) and ignores writes.
qint32 plcTimerValue(int n);
void plcSetTimerValue(int n, qint32 v);
qint32 plcTimerPreset(int n);
void plcSetTimerPreset(int n, qint32 v);
qint32 plcCounterValue(int n);
void plcSetCounterValue(int n, qint32 v);
int plcTimerCoilBit(int n);
int plcTimerBit(int n);
int plcCounterInputBit(int n);
int plcCounterBit(int n);

// Serves callers that take an address mapping function.
inline quint32 plcSameAddress(quint32 address) { return address; }
