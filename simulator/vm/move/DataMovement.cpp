/*
 * Executes the move, swap, negate and zone reset instructions. Handlers decode their operands into
 * slots, which hold either a fetched value or a location with its type and bit information, then
 * check the destination and store. The store depends on where the location lies: in the timer and
 * counter region a block move or zone reset works in 4-byte cells, among registers in words, and
 * beyond the device image a zone reset goes by the operand's declared type. Decoding comes first
 * throughout, so the code pointer has moved on before a check can refuse the write.
 */
#include "DataMovement.h"

#include <vm/core/Operands.h>

namespace {

constexpr int kMaxBlock = 512;

void operandError(VmContext &ctx, quint16 code = VmError::BadOperand)
{
    vmOperationError(ctx, Device::SM_OperandError, code);
}

int imageOffset(const void *p)
{
    // Meaningful as a device address only below the image size; a larger result means the operand
    // lies outside the image, which zoneReset relies on.
    return int(static_cast<const quint8 *>(p) - vmImage());
}

bool inTimerCounterRegion(const void *p)
{
    // The range is half open, and its cells are 4 bytes wide, unlike the 2-byte words around them.
    const int d = imageOffset(p);
    return d >= Device::kTimerPresetBytes && d < Device::kTimerCounterRegionEnd;
}

void moveWord(VmContext &ctx, quint16)
{
    qint16 s = 0;
    OperandSlot slots[2] = {OperandSlot::valueOf(IecKind::Word, &s), OperandSlot::locationOf(IecKind::Word)};
    if (!vmDecodeEach(ctx, slots, 2) && slots[1].value)
        return;  // a refused source, reported by the decoder, writes nothing
    // The last argument is the number of words after the first that must also be valid: 0 for a
    // word, 1 for a double word.
    if (vmCheckDestination(ctx, slots[1].value, 0))
        (void)vmStoreWord16(ctx, slots[1].value, quint16(s), slots[1].bitInfo);
}

void moveDoubleWord(VmContext &ctx, quint16)
{
    qint32 s = 0;
    OperandSlot slots[2] = {OperandSlot::valueOf(IecKind::Dword, &s), OperandSlot::locationOf(IecKind::Dword)};
    if (!vmDecodeEach(ctx, slots, 2) && slots[1].value)
        return;
    if (vmCheckDestination(ctx, slots[1].value, 1))
        (void)vmStoreWord32(ctx, slots[1].value, quint32(s), slots[1].bitInfo);
}

void moveReal(VmContext &ctx, quint16)
{
    // The real is carried as its raw 32 bits, so no floating point conversion can alter a NaN on
    // the way.
    quint32 s = 0;
    OperandSlot slots[2] = {OperandSlot::valueOf(IecKind::Real, &s), OperandSlot::locationOf(IecKind::Real)};
    if (!vmDecodeEach(ctx, slots, 2) && slots[1].value)
        return;
    if (vmCheckDestination(ctx, slots[1].value, 1))
        (void)vmStoreWord32(ctx, slots[1].value, s);
}

// The single location operand of the in-place members.
OperandSlot decodeLocation(VmContext &ctx, int kind)
{
    // The decoder's result is dropped because the callers check the location itself.
    OperandSlot slot = OperandSlot::locationOf(kind, 2);
    (void)vmDecodeEach(ctx, &slot, 1);
    return slot;
}

void negateReal(VmContext &ctx, quint16)
{
    const OperandSlot d = decodeLocation(ctx, IecKind::Real);
    // Flips only the sign bit: 1.0, 0x3F800000, becomes 0xBF800000. As no arithmetic is done, 0.0
    // becomes -0.0 and a NaN stays a NaN.
    if (vmCheckDestination(ctx, d.value, 1))
        (void)vmStoreWord32(ctx, d.value, readLe32(d.value) ^ 0x80000000u);
}

void swapBytes(VmContext &ctx, quint16)
{
    const OperandSlot d = decodeLocation(ctx, IecKind::Word);
    if (!vmCheckDestination(ctx, d.value, 0))
        return;
    quint8 *p = d.address();
    // Both bytes are read before either is written, or the second store would copy the first:
    // 0x1234 becomes 0x3412.
    const quint8 lo = p[0], hi = p[1];
    (void)vmStoreByte(ctx, p, hi);
    (void)vmStoreByte(ctx, p + 1, lo);
}

void swapBytesDouble(VmContext &ctx, quint16)
{
    const OperandSlot d = decodeLocation(ctx, IecKind::Dword);
    if (!vmCheckDestination(ctx, d.value, 1))
        return;
    // Swaps the bytes inside each half and leaves the halves in place: 0x12345678 becomes
    // 0x34127856.
    const quint32 v = readLe32(d.value);
    (void)vmStoreWord32(ctx, d.value, ((v & 0x00FF00FFu) << 8) | ((v >> 8) & 0x00FF00FFu));
}

void blockMove(VmContext &ctx, quint16)
{
    quint16 n = 0;
    OperandSlot slots[3] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Pointer),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    if (!slots[0].value || !slots[1].value)
        return;
    // Zero is refused along with too large a count, so the extent worked out below cannot be
    // negative.
    if (n > kMaxBlock || n == 0) {
        operandError(ctx);
        return;
    }
    const bool destCells = inTimerCounterRegion(slots[1].value);
    // The extent is counted in words after the first, and a cell is two words: 10 items need 19
    // more words in cells but 9 in registers.
    const int extra = destCells ? 2 * n - 1 : n - 1;
    if (!vmCheckDestination(ctx, slots[1].value, extra) || !vmCheckDestination(ctx, slots[0].value, extra))
        return;
    // Source and destination have their own stride, so words can move between registers and cells
    // in either direction.
    const int sourceStride = inTimerCounterRegion(slots[0].value) ? 4 : 2;
    const int destStride = destCells ? 4 : 2;
    for (int i = 0; i < n; ++i) {
        // From a 4-byte cell this takes the low word only.
        const quint16 v = readLe16(slots[0].address() + i * sourceStride);
        quint8 *target = slots[1].address() + i * destStride;
        // A write-protected target is passed over and the copy goes on with the next item. A cell
        // is tested as two words because both are written.
        if (!vmSystemWordsWritable(ctx, target, destCells ? 2 : 1))
            continue;
        // Bit information marks a group of bits as the target, which needs its own store. A cell
        // is written as 32 bits, so its upper word becomes 0.
        if (slots[1].bitInfo)
            vmStoreKnGroup(target, slots[1].bitInfo, v);
        else if (destCells)
            writeLe32(target, v);
        else
            writeLe16(target, v);
    }
}

void clearBits(VmContext &ctx, quint8 *word, int firstBit, int lastBit)
{
    // Bit numbers count on past 15 into the words that follow, so one call can cover a range over
    // many words.
    for (int b = firstBit; b <= lastBit; ++b)
        vmStoreBit(ctx, word, false, b);
}

void clearUnits(VmContext &ctx, quint8 *first, int count, int unitBytes)
{
    // Stores unit by unit through the store helpers instead of filling the memory, so each unit
    // passes through the same path as a single move.
    for (int i = 0; i < count; ++i) {
        quint8 *p = first + i * unitBytes;
        if (unitBytes == 1)
            (void)vmStoreByte(ctx, p, 0);
        else if (unitBytes == 2)
            (void)vmStoreWord16(ctx, p, 0);
        else
            (void)vmStoreWord32(ctx, p, 0);
    }
}

void zoneReset(VmContext &ctx, quint16)
{
    OperandSlot slots[2] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Pointer)};
    (void)vmDecodeEach(ctx, slots, 2);
    const OperandSlot &d1 = slots[0];
    const OperandSlot &d2 = slots[1];
    if (!vmCheckDestination(ctx, d1.value, 0) || !vmCheckDestination(ctx, d2.value, 0))
        return;
    if (d1.address() > d2.address()) {
        vmStoreBit(ctx, d2.value, false, d2.bitInfo & 15);
        return;
    }
    // The distance between the two ends in words. Both ends belong to the zone, which is why a
    // count below adds 1.
    const int w = int(d2.address() - d1.address()) / 2;
    const int d = imageOffset(d1.value);
    // The regions are tested in ascending order, so each branch can rely on the earlier ones
    // having failed.
    if (d < Device::kBitRegionEnd) {
        // With first bit 5, two words between the ends and last bit 3, bits 5 to 35 are cleared.
        clearBits(ctx, d1.address(), d1.bitInfo & 15, 16 * w + (d2.bitInfo & 15));
    } else if (d < Device::kTimerCounterRegionEnd) {
        // Two words make one cell: ends 4 words apart are 2 cells apart, so 3 cells are cleared.
        clearUnits(ctx, d1.address(), w / 2 + 1, 4);
    } else if (d < Device::kImageSize) {
        clearUnits(ctx, d1.address(), w + 1, 2);
    } else {
        // Outside the image no region tells the unit size, so the operands' type does, and both
        // ends must have the same one.
        if (d1.source != d2.source) {
            operandError(ctx, VmError::TypeMismatch);
            return;
        }
        switch (d1.source) {
        case IecKind::Bool:
            clearBits(ctx, d1.address(), d1.bitInfo & 15, 16 * w + (d2.bitInfo & 15));
            break;
        case IecKind::Dword: case IecKind::Dint: case IecKind::Udint: case IecKind::Real:
        case IecKind::Pointer: case IecKind::Reference:
            clearUnits(ctx, d1.address(), w / 2 + 1, 4);
            break;
        case IecKind::Word: case IecKind::Int: case IecKind::Uint:
            clearUnits(ctx, d1.address(), w + 1, 2);
            break;
        case IecKind::Byte: case IecKind::Sint: case IecKind::Usint:
            clearUnits(ctx, d1.address(), (int(d2.address() - d1.address()) & ~1) + 1, 1);
            break;
        default:
            break;
        }
    }
}

void moveInvertedBit(VmContext &ctx, quint16)
{
    quint16 s = 0;
    OperandSlot slots[2] = {OperandSlot::valueOf(IecKind::Bool, &s), OperandSlot::locationOf(IecKind::Bool)};
    if (!vmDecodeEach(ctx, slots, 2) && slots[1].value)
        return;
    if (!vmCheckInside(ctx, slots[1].value, 0))
        return;
    // A constant counts as on when it is not 0. From a location a whole word arrives, and the bit
    // information picks the bit: 0x0008 with bit 3 is on, so off is written.
    const bool v = slots[0].source == OperandSource::Constant ? s != 0 : (s >> slots[0].bitInfo) & 1;
    vmStoreBit(ctx, slots[1].value, !v, slots[1].bitInfo);
}

void moveNegatedWord(VmContext &ctx, quint16)
{
    qint16 s = 0;
    OperandSlot slots[2] = {OperandSlot::valueOf(IecKind::Word, &s), OperandSlot::locationOf(IecKind::Word)};
    if (!vmDecodeEach(ctx, slots, 2) && slots[1].value)
        return;
    if (!vmCheckInside(ctx, slots[1].value, 0))
        return;
    // Negating in 16-bit unsigned form turns 5 into 0xFFFB, and 0x8000 stays 0x8000, as its
    // positive value has no place in a signed word.
    if (vmSystemWordsWritable(ctx, slots[1].value, 1))
        writeLe16(slots[1].value, quint16(0 - quint16(s)));
}

// The four helpers pair an execution form with a skip rule: by a fixed number of words, or by
// operands whose length is found when skipping.
constexpr OpcodeTraits gatedWords(const char *n, quint8 w) { return {n, ExecForm::Gated, SkipBy::Words, w}; }
constexpr OpcodeTraits pulseWords(const char *n, quint8 w) { return {n, ExecForm::Pulse, SkipBy::Words, w}; }
constexpr OpcodeTraits gatedOps(const char *n, quint8 c) { return {n, ExecForm::Gated, SkipBy::Operands, c}; }
constexpr OpcodeTraits pulseOps(const char *n, quint8 c) { return {n, ExecForm::Pulse, SkipBy::Operands, c}; }

// A pulse form is the gated code plus 0x1000 and shares its handler; the edge is left to the
// execution form. The last two moves have only a gated form.
constexpr OpcodeBinding kBindings[] = {
    {0x0028, moveWord, gatedWords("MoveWord", 4)},
    {0x1028, moveWord, pulseWords("MoveWord", 4)},
    {0x0029, moveDoubleWord, gatedOps("MoveDoubleWord", 2)},
    {0x1029, moveDoubleWord, pulseOps("MoveDoubleWord", 2)},
    {0x00F1, moveReal, gatedOps("MoveReal", 2)},
    {0x10F1, moveReal, pulseOps("MoveReal", 2)},
    {0x0111, negateReal, gatedWords("NegateReal", 2)},
    {0x1111, negateReal, pulseWords("NegateReal", 2)},
    {0x0136, swapBytes, gatedWords("SwapBytes", 2)},
    {0x1136, swapBytes, pulseWords("SwapBytes", 2)},
    {0x0137, swapBytesDouble, gatedWords("SwapBytesDouble", 2)},
    {0x1137, swapBytesDouble, pulseWords("SwapBytesDouble", 2)},
    {0x002E, blockMove, gatedWords("BlockMove", 6)},
    {0x102E, blockMove, pulseWords("BlockMove", 6)},
    {0x0060, zoneReset, gatedWords("ZoneReset", 4)},
    {0x1060, zoneReset, pulseWords("ZoneReset", 4)},
    {0x0420, moveInvertedBit, gatedWords("MoveInvertedBit", 4)},
    {0x0422, moveNegatedWord, gatedWords("MoveNegatedWord", 4)},
};

} // namespace

const OpcodeFamily kDataMovementFamily = opcodeFamily(kBindings);
