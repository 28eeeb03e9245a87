#include "ShiftRotate.h"

#include <vm/block/BlockElements.h>

namespace {

enum class Op { Right, Left, RightCarry, LeftCarry, ShiftRight, ShiftLeft };

inline quint32 bitOf(quint32 v, int k) { return (v >> (k & 31)) & 1; }
inline quint32 shl(quint32 v, int k) { return v << (k & 31); }
inline quint32 shr(quint32 v, int k) { return v >> (k & 31); }

// The formulas are evaluated in 32 bits with every shift count taken modulo
// 32, which also fixes the result for counts outside the useful range.
template <Op op, int W>
void rotate(VmContext &ctx, quint16)
{
    qint16 n = 0;
    OperandSlot slots[2] = {OperandSlot::locationOf(W == 16 ? IecKind::Word : IecKind::Dword, 2),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 2);
    const OperandSlot &d = slots[0];
    if (!vmCheckDestination(ctx, d.value, W == 16 ? 0 : 1))
        return;
    if ((op == Op::ShiftRight || op == Op::ShiftLeft) && n < 0) {
        vmReportOperandError(ctx);
        return;
    }
    const int digits = d.bitInfo >> 4;
    const quint32 mask = W == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    const quint32 v = digits ? quint32(vmReadKnGroup(d.value, d.bitInfo, W == 32))
                             : (W == 16 ? readLe16(d.value) : readLe32(d.value));
    const quint32 c0 = plcBitTest(Device::SM_Carry);
    quint32 r = 0, c = 0;
    switch (op) {
    case Op::Right: {
        const int k = W == 16 ? (n & 15) : (n & 31);
        r = shr(v, k) | shl(v, W - k);
        c = bitOf(v, n - 1);
        break;
    }
    case Op::Left: {
        const int k = W == 16 ? (n & 15) : (n & 31);
        r = (shl(v, k) | shr(v, W - k)) & mask;
        c = r & 1;
        break;
    }
    case Op::RightCarry:
        // By 1 in the 32-bit form, v moves out of the ring entirely: the
        // modulo-32 count would put it back.
        r = shr(v, n) | (W == 32 && n == 1 ? 0u : shl(v, W + 1 - n)) | shl(c0, W - n);
        c = bitOf(v, n - 1);
        break;
    case Op::LeftCarry:
        r = shl(v, n) | (W == 32 && n == 1 ? 0u : shr(v, W + 1 - n)) | shl(c0, n - 1);
        c = bitOf(v, W - n);
        break;
    case Op::ShiftRight: {
        const int s = n % 16;
        r = v >> s;
        c = s ? bitOf(v, s - 1) : 0;
        break;
    }
    case Op::ShiftLeft: {
        const int s = n % 16;
        r = v << s;
        c = s ? bitOf(v, 16 - s) : 0;
        break;
    }
    }
    // A rotation of a shorter Kn group only reports its carry.
    vmSetFlag(Device::SM_Carry, c);
    if (digits != 0 && digits != W / 4)
        return;
    if (W == 16)
        (void)vmStoreWord16(ctx, d.value, quint16(r & mask), d.bitInfo);
    else
        (void)vmStoreWord32(ctx, d.value, r, d.bitInfo);
}

template <bool Left>
void shiftBits(VmContext &ctx, quint16)
{
    qint16 length = 0, n = 0;
    OperandSlot slots[4] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Pointer),
                            OperandSlot::valueOf(IecKind::Word, &length), OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 4);
    const OperandSlot &s = slots[0];
    const OperandSlot &d = slots[1];
    if (!s.value || !d.value)
        return;
    if (n > length || length > 1024 || n < 0) {
        vmReportOperandError(ctx);
        return;
    }
    const int bs = s.bitInfo & 15, bd = d.bitInfo & 15;
    if (!vmCheckDestination(ctx, s.value, (n + bs) / 16) || !vmCheckDestination(ctx, d.value, (length + bd) / 16))
        return;
    if (Left) {
        for (int j = length - n - 1; j >= 0; --j)
            vmSetStringBit(ctx, d.value, bd, j + n, vmStringBit(d.value, bd, j));
        for (int j = 0; j < n; ++j)
            vmSetStringBit(ctx, d.value, bd, j, vmStringBit(s.value, bs, j));
    } else {
        for (int j = 0; j < length - n; ++j)
            vmSetStringBit(ctx, d.value, bd, j, vmStringBit(d.value, bd, j + n));
        for (int j = 0; j < n; ++j)
            vmSetStringBit(ctx, d.value, bd, length - n + j, vmStringBit(s.value, bs, j));
    }
}

constexpr OpcodeBinding kBindings[] = {
    VM_WORDS_PAIR(0x004C, (rotate<Op::Right, 16>), "RotateRight", 4),
    VM_OPS_PAIR(0x004D, (rotate<Op::Right, 32>), "RotateRightDouble", 2),
    VM_WORDS_PAIR(0x004E, (rotate<Op::Left, 16>), "RotateLeft", 4),
    VM_OPS_PAIR(0x004F, (rotate<Op::Left, 32>), "RotateLeftDouble", 2),
    VM_WORDS_PAIR(0x0050, (rotate<Op::RightCarry, 16>), "RotateRightCarry", 4),
    VM_OPS_PAIR(0x0051, (rotate<Op::RightCarry, 32>), "RotateRightCarryDouble", 2),
    VM_WORDS_PAIR(0x0052, (rotate<Op::LeftCarry, 16>), "RotateLeftCarry", 4),
    VM_OPS_PAIR(0x0053, (rotate<Op::LeftCarry, 32>), "RotateLeftCarryDouble", 2),
    VM_WORDS_PAIR(0x01BA, (rotate<Op::ShiftRight, 16>), "ShiftWordRight", 4),
    VM_WORDS_PAIR(0x01BC, (rotate<Op::ShiftLeft, 16>), "ShiftWordLeft", 4),
    VM_WORDS_PAIR(0x0054, shiftBits<false>, "ShiftBitsRight", 8),
    VM_WORDS_PAIR(0x0056, shiftBits<true>, "ShiftBitsLeft", 8),
};

} // namespace

const OpcodeFamily kShiftRotateFamily = opcodeFamily(kBindings);
