/*
 * Binds handlers that flip a bit, skip code words on a bit's state, and add or subtract eight
 * times a value, into one opcode family. Handlers decode their operands from the code stream, then
 * store or jump.
 */
#include "SkipsAndAlternation.h"

#include <vm/block/BlockElements.h>

namespace {

void alternateBit(VmContext &ctx, quint16)
{
    OperandSlot slot = OperandSlot::locationOf(IecKind::Bool);
    (void)vmDecodeEach(ctx, &slot, 1);
    if (!slot.value || !vmCheckInside(ctx, slot.value, 0))
        return;
    // With bitInfo 2, a word of 0x0004 gives on = true, so bit 2 is stored as 0.
    const bool on = (readLe16(slot.value) >> slot.bitInfo) & 1;
    vmStoreBit(ctx, slot.value, !on, slot.bitInfo);
}

// The skip counts words from the end of the instruction; a target outside
// the program is refused by the jump.
template <bool WhenOn>
void skipIf(VmContext &ctx, quint16)
{
    quint16 word = 0;
    qint16 n = 0;
    OperandSlot slots[2] = {OperandSlot::valueOf(IecKind::Bool, &word), OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 2);
    const bool on = (word >> slots[0].bitInfo) & 1;
    // n is signed, so a negative count jumps backwards.
    if (on == WhenOn)
        (void)vmJumpRelative(ctx, n);
}

// Pointers count bits, so a byte offset b moves one by 8 * b: 0x100 and 3 give 0x118 or 0xE8.
// Unsigned arithmetic wraps modulo 2^32.
template <bool Add>
void eightfold(VmContext &ctx, quint16)
{
    quint32 a = 0, b = 0;
    OperandSlot slots[3] = {OperandSlot::valueOf(IecKind::Dword, &a), OperandSlot::valueOf(IecKind::Dword, &b),
                            OperandSlot::locationOf(IecKind::Dword)};
    (void)vmDecodeEach(ctx, slots, 3);
    if (!vmCheckDestination(ctx, slots[2].value, 1))
        return;
    (void)vmStoreWord32(ctx, slots[2].value, Add ? a + 8 * b : a - 8 * b);
}

// A gated entry whose logic result is off is stepped over by its traits, so their counts must
// match what the handler decodes.
constexpr OpcodeBinding kBindings[] = {
    VM_WORDS_PAIR(0x0094, alternateBit, "AlternateBit", 2),
    {CodeWord::Jmp, skipIf<true>, vmGatedWords("SkipIfBitOn", 4)},
    {CodeWord::Jmpn, skipIf<false>, vmGatedWords("SkipIfBitOff", 4)},
    {0x1200, eightfold<true>, vmGatedOps("AddEightfold", 3)},
    {0x1202, eightfold<false>, vmGatedOps("SubtractEightfold", 3)},
};

} // namespace

const OpcodeFamily kSkipsAndAlternationFamily = opcodeFamily(kBindings);
