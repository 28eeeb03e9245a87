#pragma once

#include "VmContext.h"

#include <plcmodel/PLC_TypeKind.h>
#include <quillon/codewords/CodeWords.h>

// The kinds an instruction asks an operand for are the data type kinds.
namespace IecKind = PLC_TypeKind;

// Sources the decoder reports.
namespace OperandSource {
constexpr int Bit = 1, KnGroup = 19, Pointer = 36, Reference = 37, Constant = 38, DataWord = 40,
              TimerValue = 41, CounterValue = 42;
}

struct OperandSlot
{
    int type = 0;            // IEC kind wanted
    quint8 mode = 0;         // 0 value into `value`; 1, 2 address into `value`
    quint8 bitInfo = 0;
    void *value = nullptr;
    int source = 0;

    static OperandSlot valueOf(int type, void *buffer) { return {type, 0, 0, buffer, 0}; }
    static OperandSlot locationOf(int type, quint8 mode = 1) { return {type, mode, 0, nullptr, 0}; }
    quint8 *address() const { return static_cast<quint8 *>(value); }
};

// Relocated byte offset of a D/SD operand whose unrelocated image offset is
// `raw` (word-aligned), or -1 when raw does not fit the 16-bit space.
int vmDataOffset(const VmContext &ctx, int raw);
// Bits 16..31 of a 32-bit or REAL constant: the low bytes of its third and
// fourth code words, which this consumes.
quint32 vmTakeConstantHigh(VmContext &ctx);
// Index register slot 0..15: even slots Z0..Z7, odd slots V0..V7.
qint16 vmIndexRegister(int slot);
[[nodiscard]] bool vmDecodeOperands(VmContext &ctx, OperandSlot *slots, int count);
// Decodes every operand even after one fails, so codePointer always ends
// after the last; true when all decoded. For instructions whose failed
// sources count as 0.
bool vmDecodeEach(VmContext &ctx, OperandSlot *slots, int count);
void vmSkipOperands(VmContext &ctx, int count);
quint16 vmRelocateBit(const VmContext &ctx, quint16 bit);
quint16 vmRelocateWord(const VmContext &ctx, quint16 offset);
[[nodiscard]] bool vmPushLocals(VmContext &ctx, quint16 wordStart, quint16 bitStart, quint16 wordCount,
                                quint16 bitCount);
void vmPopLocals(VmContext &ctx);
void vmResetLocals(VmContext &ctx);
int vmTypeBits(int kind);
bool vmOperandTypesMatch(VmContext &ctx, const OperandSlot *slots, int checkMode, int count);

// Image start of the memory the thread works on, and whether [p, p + bytes)
// lies inside its instance memory.
inline quint8 *vmImage() { return plcBitMemory(); }
bool vmInInstanceMemory(const void *p, int bytes = 1);
// Range check before a write of 1 + extraWords words at p; operand error on
// failure (a null pointer fails silently).
[[nodiscard]] bool vmCheckDestination(VmContext &ctx, const void *p, int extraWords);
// The same check for a write of `bytes` bytes: what a value of the variable
// area ending on an odd byte is written by.
[[nodiscard]] bool vmCheckDestinationBytes(VmContext &ctx, const void *p, int bytes);
// The bytes a write of a value of `kind` takes at its place: a BOOL the byte
// of its bit, the one-byte kinds one.
int vmWriteBytes(int kind, quint8 bitInfo = 0);
// The range check of vmCheckDestination without its error.
bool vmDestinationFits(const void *p, int extraWords);
// Like vmCheckDestination, but every failure (also a null pointer) is an
// operand error: for locations that must exist.
[[nodiscard]] bool vmCheckInside(VmContext &ctx, const void *p, int extraWords);

bool vmSystemWordsWritable(const VmContext &ctx, const void *p, int wordCount, int mask = 6);
bool vmSystemBitWritable(const VmContext &ctx, const void *wordPointer, int bit, int mask = 6);
void vmStoreBit(VmContext &ctx, void *wordPointer, bool on, int bit);
bool vmStoreByte(VmContext &ctx, void *p, quint8 value, quint8 bitInfo = 0);
bool vmStoreWord16(VmContext &ctx, void *p, quint16 value, quint8 bitInfo = 0);
bool vmStoreWord32(VmContext &ctx, void *p, quint32 value, quint8 bitInfo = 0);
bool vmStoreWord64(VmContext &ctx, void *p, quint64 value);
void vmStoreKnGroup(void *p, quint8 bitInfo, quint64 value);
// The current value of a Kn group at p (16-bit forms read 32 bits, 32-bit
// forms 64 bits).
quint64 vmReadKnGroup(const void *p, quint8 bitInfo, bool wide);

// Moves codePointer by a signed number of words; false (operand error, no
// move) when the target lies outside the program.
[[nodiscard]] bool vmJumpRelative(VmContext &ctx, int words);
void vmCopyBytes(void *destination, const void *source, int length);
// Signed number text in a field of `width` characters: a blank or '-', then
// the digits right-aligned behind blanks. `digits` may carry its own '-'.
void vmFormatSignedText(qint64 value, const char *digits, char *output, int width, int digitCount);

inline quint16 readLe16(const void *p)
{
    quint16 v;
    std::memcpy(&v, p, 2);
    return v;
}
inline quint32 readLe32(const void *p)
{
    quint32 v;
    std::memcpy(&v, p, 4);
    return v;
}
inline quint64 readLe64(const void *p)
{
    quint64 v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void writeLe16(void *p, quint16 v) { std::memcpy(p, &v, 2); }
inline void writeLe32(void *p, quint32 v) { std::memcpy(p, &v, 4); }
inline void writeLe64(void *p, quint64 v) { std::memcpy(p, &v, 8); }
