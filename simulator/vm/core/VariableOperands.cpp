/*
 * Reads and writes the operands that instructions name by something other than a plain bit
 * address, and reads text operands. The bit and text functions take two code words at
 * ctx.codePointer, split them into kind and value, step the pointer and branch on the kind;
 * program variables go to ctx.variables. A bit operand that no branch can serve ends in an operand
 * error, which leaves the PLC running, so reads return false with it. The type matching of
 * variables and the lookup in the sorted address map follow.
 */
#include "VariableOperands.h"

#include <algorithm>

namespace {

constexpr int kMaxText = 128;

void operandError(VmContext &ctx)
{
    vmOperationError(ctx, Device::SM_OperandError, VmError::BadOperand);
}

// Byte offset of a relocated D/SD word named by an operand value, or -1.
int dataWordOffset(const VmContext &ctx, quint16 value, int bytes = 2)
{
    // The value counts bytes from the start of the D area. The whole width must fit in the image
    // after relocation, so a pair whose second word would lie outside is refused.
    const int offset = vmDataOffset(ctx, value + Device::kDataBytes);
    return offset >= 0 && offset + bytes <= Device::kImageSize ? offset : -1;
}

// The bit address held in the D/SD word pair of a 0xE580 operand, or -1.
qint64 pointedBit(const VmContext &ctx, quint16 value)
{
    const int at = dataWordOffset(ctx, value, 4);
    if (at < 0)
        return -1;
    const quint32 a = plcReadU32(at);
    // The 64-bit result keeps every 32-bit address non-negative, so -1 cannot be mistaken for one.
    return Device::pointerDesignatesStorage(a) ? qint64(a) : -1;
}

// Variables belong to the current unit; an instance member (0xE380) is also reached from the main
// program, where no unit is current and the instance is the top-level one of its number.
bool variableUnit(const VmContext &ctx, quint16 kind = 0)
{
    return ctx.variables && (ctx.currentPou != 0 || kind == OperandKind::ChildVariable);
}

// Up to two characters of a closing pair and the NUL after them.
void storeClosingPair(char *text, quint16 g, quint16 h)
{
    int n = 0;
    text[n++] = char(g & 0xFF);
    // A zero first character has already ended the text. Otherwise one or two characters are kept:
    // 'A',0 stores two bytes and 'A','B' three, the NUL included.
    if (g & 0xFF) {
        if (h & 0xFF)
            text[n++] = char(h & 0xFF);
        text[n] = 0;
    }
}

// Element is left out: its operand is longer, and vmReadPointerBit reads it.
bool isVariableKind(quint16 kind)
{
    return kind == OperandKind::ChildVariable || kind == OperandKind::PouVariable
           || kind == OperandKind::ReferenceVariable;
}

} // namespace

bool vmDecodeVariableOperand(VmContext &ctx, OperandSlot &slot, quint16 kind, quint16 value)
{
    if (!variableUnit(ctx, kind)) {
        operandError(ctx);
        return false;
    }
    return ctx.variables->decode(ctx, slot, kind, value);
}

bool vmReadBitOperand(VmContext &ctx)
{
    const quint16 g = ctx.codePointer[0];
    const quint16 h = ctx.codePointer[1];
    // Stepped before any check, so a failing operand leaves the pointer where a good one does.
    ctx.codePointer += 1;
    const quint16 kind = operandKind(g, h);
    const quint16 value = operandValue(g, h);
    // Any non-zero value counts as on, not just one with bit 0 set.
    if (kind == OperandKind::Const16 || kind == OperandKind::Const32)
        return value != 0;
    // The kind itself carries the bit number: WordBitFirst + 5 tests bit 5 of the word. An offset
    // of -1 falls through to the operand error at the end.
    if (kind >= OperandKind::WordBitFirst && kind <= OperandKind::WordBitLast) {
        const int at = dataWordOffset(ctx, value);
        if (at >= 0)
            return (plcReadU16(at) >> (kind - OperandKind::WordBitFirst)) & 1;
    } else if ((kind & 0xFF00) == OperandKind::IndexedBit && (kind & 0xFF) < 16) {
        // The sum wraps at 16 bits before relocation, so an index of 0xFFFF acts as -1: value 10
        // gives bit 9.
        return plcBitTest(vmRelocateBit(ctx, quint16(value + vmIndexRegister(kind & 0xFF))));
    } else if (kind == OperandKind::WordPointer) {
        const qint64 a = pointedBit(ctx, value);
        if (a >= 0)
            return (vmImage()[a >> 3] >> (a & 7)) & 1;
    } else if (isVariableKind(kind)) {
        if (variableUnit(ctx, kind))
            return ctx.variables->readBit(ctx, kind, value);
    }
    operandError(ctx);
    return false;
}

void vmWriteBitOperand(VmContext &ctx, bool on)
{
    const quint16 g = ctx.codePointer[0];
    const quint16 h = ctx.codePointer[1];
    ctx.codePointer += 1;
    const quint16 kind = operandKind(g, h);
    const quint16 value = operandValue(g, h);
    if (kind >= OperandKind::WordBitFirst && kind <= OperandKind::WordBitLast) {
        const int at = dataWordOffset(ctx, value);
        if (at >= 0) {
            vmStoreBit(ctx, vmImage() + at, on, kind - OperandKind::WordBitFirst);
            return;
        }
    } else if ((kind & 0xFF00) == OperandKind::IndexedBit && (kind & 0xFF) < 16) {
        // Stored through the word that holds the bit: address 27 is bit 11 of the word at byte 2,
        // the same bit a read finds as bit 3 of byte 3.
        const quint16 a = vmRelocateBit(ctx, quint16(value + vmIndexRegister(kind & 0xFF)));
        vmStoreBit(ctx, vmImage() + (a >> 4) * 2, on, a & 15);
        return;
    } else if (kind == OperandKind::WordPointer) {
        const qint64 a = pointedBit(ctx, value);
        if (a >= 0) {
            vmStoreBit(ctx, vmImage() + (a >> 4) * 2, on, int(a & 15));
            return;
        }
    } else if (isVariableKind(kind)) {
        // Outside a unit the write is dropped without an error, while a read of the same operand
        // reports one.
        if (kind == OperandKind::PouVariable && ctx.currentPou == 0)
            return;
        if (variableUnit(ctx, kind)) {
            ctx.variables->writeBit(ctx, kind, value, on);
            return;
        }
    }
    operandError(ctx);
}

bool vmReadPointerBit(VmContext &ctx)
{
    const quint16 g = ctx.codePointer[0];
    const quint16 h = ctx.codePointer[1];
    ctx.codePointer += 2;
    const quint16 kind = operandKind(g, h);
    const quint16 value = operandValue(g, h);
    if (kind == OperandKind::WordPointer) {
        const qint64 a = pointedBit(ctx, value);
        if (a >= 0)
            return (vmImage()[a >> 3] >> (a & 7)) & 1;
    } else if (kind == OperandKind::Element) {
        // An element's third word is stepped over unread. The fourth holds the bit offset; it is
        // read here but not consumed.
        ctx.codePointer += 1;
        const quint16 bitOffset = ctx.codePointer[0];
        if (ctx.currentPou == 0)
            return false;
        if (ctx.variables)
            return ctx.variables->readElementBit(ctx, value & 0x3FF, bitOffset);
    }
    operandError(ctx);
    return false;
}

bool vmReadStringOperand(VmContext &ctx, char *text)
{
    const quint16 g = ctx.codePointer[0];
    const quint16 h = ctx.codePointer[1];
    ctx.codePointer += 2;
    const quint16 kind = operandKind(g, h);
    const quint16 value = operandValue(g, h);

    // Copies up to the first zero but does not store it, so the text ends only where the caller's
    // buffer already holds a zero. An offset out of range leaves the buffer as it was and still
    // returns true.
    auto copyFromMemory = [text](int offset, int end = Device::kImageSize) {
        if (offset < 0 || offset >= end)
            return true;
        const quint8 *src = vmImage() + offset;
        // The start is checked against `end`, the length against instance memory: a text starting
        // 5 bytes before its end gives at most 5 characters.
        const int limit = std::min(kMaxText, Device::kInstanceMemorySize - offset);
        for (int i = 0; i < limit && src[i]; ++i)
            text[i] = char(src[i]);
        return true;
    };

    switch (kind) {
    case OperandKind::TimerValue:
        return copyFromMemory(Device::kTimerValueBytes + value);
    case OperandKind::CounterValue:
        return copyFromMemory(Device::kCounterValueBytes + value);
    case OperandKind::DataWord:
        return copyFromMemory(vmDataOffset(ctx, value + Device::kDataBytes));
    case OperandKind::CharConst:
        text[0] = char(g & 0xFF);
        text[1] = 0;
        return true;
    case OperandKind::StringConst: {
        int n = 0;
        text[n++] = char(g & 0xFF);
        text[n++] = char(h & 0xFF);
        while (ctx.codePointer < ctx.programEnd) {
            const quint16 pg = ctx.codePointer[0];
            const quint16 ph = ctx.codePointer[1];
            // n grows in twos from 2. At 126 a pair still fits in bytes 126 and 127, and if it is
            // the closing pair its NUL goes to byte 128, hence the 129 bytes a caller must
            // provide.
            if (n >= kMaxText)
                return true;  // 128 characters stored: the text ends unterminated
            ctx.codePointer += 2;
            if (operandKind(pg, ph) == OperandKind::StringEnd) {
                storeClosingPair(text + n, pg, ph);
                return true;
            }
            text[n++] = char(pg & 0xFF);
            text[n++] = char(ph & 0xFF);
        }
        return true;
    }
    case OperandKind::StringEnd:
        storeClosingPair(text, g, h);
        return true;
    case OperandKind::WordPointer:
    case OperandKind::ReferenceVariable:
    case OperandKind::ChildVariable:
    case OperandKind::Element: {
        // A text reached through a pointer, a reference, an instance's member or an element: its
        // place as every other value's is found, and the text read there.
        ctx.codePointer -= 2;
        // The decode starts at the operand's first word, so the two words consumed above were
        // given back first.
        OperandSlot place = OperandSlot::locationOf(IecKind::String);
        if (!vmDecodeEach(ctx, &place, 1) || !place.value)
            return false;
        // Such a place may lie beyond the device image, so the limit here is the end of instance
        // memory.
        const int offset = int(place.address() - vmImage());
        return copyFromMemory(offset, Device::kInstanceMemorySize);
    }
    case OperandKind::PouVariable:
        if (!variableUnit(ctx)) {
            operandError(ctx);
            return false;
        }
        return ctx.variables->readText(ctx, value, text);
    default:
        break;
    }
    // Two words, as the assembler writes an indexed operand and as the skipper and the marker scan
    // step over it; a third word here would misalign the rest of the instruction.
    if ((kind & 0xFF00) == OperandKind::IndexedWord && (kind & 0xFF) < 16) {
        // The index counts words and the offset bytes: an index of 3 moves the text by 6 bytes.
        return copyFromMemory(vmDataOffset(ctx, value + 2 * vmIndexRegister(kind & 0xFF) + Device::kDataBytes));
    }
    return false;
}

quint16 vmReadImmediate16(VmContext &ctx)
{
    const quint16 v = operandValue(ctx.codePointer[0], ctx.codePointer[1]);
    ctx.codePointer += 2;
    return v;
}

// The order of the tests matters: exact and wildcard matches come first, then pointers are treated
// as DWORD, then widening is tried, and only then are the sizes compared.
int vmKindCompatibility(int v, int k)
{
    if (v == k || v == IecKind::Enum || v == IecKind::Reference || v == IecKind::Array || k == IecKind::Array
        || k == IecKind::Wildcard)
        return 10;
    if (v == IecKind::Pointer)
        v = IecKind::Dword;
    if (k == IecKind::Pointer)
        k = IecKind::Dword;
    // Widening goes one way, from a small variable to a 16-bit operand. The range test relies on
    // the order of the IecKind values from Byte to Usint.
    if (v >= IecKind::Byte && v <= IecKind::Usint && (k == IecKind::Word || k == IecKind::Int || k == IecKind::Uint))
        return 5;
    return vmTypeBits(v) == vmTypeBits(k) ? 10 : 0;
}

namespace {
// The binary search needs addressMap sorted by key. vmAddressMapSet keeps it so; an entry appended
// directly could make others impossible to find.
auto lowerBound(const VmContext &ctx, quint64 key)
{
    return std::lower_bound(ctx.addressMap.cbegin(), ctx.addressMap.cend(), key,
                            [](const std::pair<quint64, qint32> &e, quint64 k) { return e.first < k; });
}
} // namespace

// A stored value of -1 looks the same as a missing key.
qint32 vmAddressMapFind(const VmContext &ctx, quint64 key)
{
    const auto it = lowerBound(ctx, key);
    return it != ctx.addressMap.cend() && it->first == key ? it->second : -1;
}

void vmAddressMapSet(VmContext &ctx, quint64 key, qint32 value)
{
    // An index is kept instead of the iterator, because changing a QVector may detach or
    // reallocate it. With keys 10 and 30, key 20 is inserted at index 1, while key 30 overwrites
    // the entry there.
    const int i = int(lowerBound(ctx, key) - ctx.addressMap.cbegin());
    if (i < ctx.addressMap.size() && ctx.addressMap[i].first == key)
        ctx.addressMap[i].second = value;
    else
        ctx.addressMap.insert(i, {key, value});
}
