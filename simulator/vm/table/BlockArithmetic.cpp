#include "BlockArithmetic.h"

#include <vm/block/BlockElements.h>

namespace {

enum class Op { Add, Subtract, Equal, Greater, Less, NotEqual, LessEqual, GreaterEqual };

template <typename T>
bool holds(Op op, T a, T b)
{
    switch (op) {
    case Op::Equal: return a == b;
    case Op::Greater: return a > b;
    case Op::Less: return a < b;
    case Op::NotEqual: return a != b;
    case Op::LessEqual: return a <= b;
    default: return a >= b;
    }
}

template <Op op, bool Wide>
void block(VmContext &ctx, quint16)
{
    qint32 n = 0;
    OperandSlot slots[4] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Pointer, 2),
                            OperandSlot::locationOf(IecKind::Pointer),
                            OperandSlot::valueOf(Wide ? IecKind::Dword : IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 4);
    const OperandSlot &d = slots[2];
    if (!slots[0].value || !slots[1].value || !d.value)
        return;
    if (!Wide)
        n = qint16(n);
    // A 32-bit count too large for any region fails its range check.
    if (n <= 0 || n > Device::kImageSize) {
        vmReportOperandError(ctx);
        return;
    }
    const WordRun a(slots[0].value), b(slots[1].value), out(d.value);
    auto element = [](const OperandSlot &s, const WordRun &run, int i) {
        return Wide ? qint32(readLe32(s.address() + 4 * i)) : qint32(run.get(i));
    };
    if (op == Op::Add || op == Op::Subtract) {
        const int extra = Wide ? 2 * n - 1 : out.extraFor(n);
        if (!vmCheckDestination(ctx, d.value, extra) || !vmCheckDestination(ctx, slots[0].value, extra)
            || !vmCheckDestination(ctx, slots[1].value, extra))
            return;
        for (int i = 0; i < n; ++i) {
            const qint32 x = element(slots[0], a, i), y = element(slots[1], b, i);
            const quint32 r = op == Op::Add ? quint32(x) + quint32(y) : quint32(x) - quint32(y);
            if (Wide)
                (void)vmStoreWord32(ctx, d.address() + 4 * i, r);
            else
                out.set(ctx, i, quint16(r), true);
        }
        return;
    }
    const int bit = d.bitInfo & 15;
    if (!vmCheckDestination(ctx, d.value, (n + bit - 1) / 16)
        || !vmCheckDestination(ctx, slots[0].value, Wide ? 2 * n - 1 : a.extraFor(n))
        || !vmCheckDestination(ctx, slots[1].value, Wide ? 2 * n - 1 : b.extraFor(n)))
        return;
    bool all = true;
    for (int i = 0; i < n; ++i) {
        const bool r = holds(op, element(slots[0], a, i), element(slots[1], b, i));
        all = all && r;
        vmSetStringBit(ctx, d.value, bit, i, r);
    }
    vmSetFlag(VmFlag::AllBlockComparisons, all);
}

template <bool Wide>
void zoneCompare(VmContext &ctx, quint16)
{
    qint16 n = 0;
    OperandSlot slots[4] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Pointer, 2),
                            OperandSlot::locationOf(IecKind::Pointer), OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 4);
    const OperandSlot &z = slots[0], &s = slots[1], &d = slots[2];
    if (!z.value || !s.value || !d.value || !vmCountInRange(ctx, n, 1, 64))
        return;
    const int bit = d.bitInfo & 15;
    if (!vmCheckDestination(ctx, d.value, (n + bit) / 16) || !vmCheckDestination(ctx, z.value, Wide ? 4 * n : 2 * n)
        || !vmCheckDestination(ctx, s.value, Wide ? 2 * n - 1 : n - 1))
        return;
    auto at = [](const OperandSlot &o, int i) {
        return Wide ? qint32(readLe32(o.address() + 4 * i)) : qint32(qint16(readLe16(o.address() + 2 * i)));
    };
    for (int i = 0; i < n; ++i) {
        const qint32 lo = at(z, 2 * i), hi = at(z, 2 * i + 1), v = at(s, i);
        const bool inside = lo < hi ? (v >= lo && v < hi) : hi < lo ? (v >= lo || v < hi) : v == lo;
        vmSetStringBit(ctx, d.value, bit, i, inside);
    }
}

constexpr OpcodeBinding kBindings[] = {
    VM_WORDS_PAIR(0x0190, (block<Op::Add, false>), "BlockAdd", 8),
    VM_OPS_PAIR(0x0191, (block<Op::Add, true>), "BlockAddDouble", 4),
    VM_WORDS_PAIR(0x0192, (block<Op::Subtract, false>), "BlockSubtract", 8),
    VM_OPS_PAIR(0x0193, (block<Op::Subtract, true>), "BlockSubtractDouble", 4),
    VM_WORDS_PAIR(0x0194, (block<Op::Equal, false>), "BlockCompareEqual", 8),
    VM_OPS_PAIR(0x0195, (block<Op::Equal, true>), "BlockCompareEqualDouble", 4),
    VM_WORDS_PAIR(0x0196, (block<Op::Greater, false>), "BlockCompareGreater", 8),
    VM_OPS_PAIR(0x0197, (block<Op::Greater, true>), "BlockCompareGreaterDouble", 4),
    VM_WORDS_PAIR(0x0198, (block<Op::Less, false>), "BlockCompareLess", 8),
    VM_OPS_PAIR(0x0199, (block<Op::Less, true>), "BlockCompareLessDouble", 4),
    VM_WORDS_PAIR(0x019A, (block<Op::NotEqual, false>), "BlockCompareNotEqual", 8),
    VM_OPS_PAIR(0x019B, (block<Op::NotEqual, true>), "BlockCompareNotEqualDouble", 4),
    VM_WORDS_PAIR(0x019C, (block<Op::LessEqual, false>), "BlockCompareLessEqual", 8),
    VM_OPS_PAIR(0x019D, (block<Op::LessEqual, true>), "BlockCompareLessEqualDouble", 4),
    VM_WORDS_PAIR(0x019E, (block<Op::GreaterEqual, false>), "BlockCompareGreaterEqual", 8),
    VM_OPS_PAIR(0x019F, (block<Op::GreaterEqual, true>), "BlockCompareGreaterEqualDouble", 4),
    {0x008C, zoneCompare<false>, vmGatedWords("ZoneCompareBits", 8)},
    {0x008D, zoneCompare<true>, vmGatedOps("ZoneCompareBitsDouble", 4)},
};

} // namespace

const OpcodeFamily kBlockArithmeticFamily = opcodeFamily(kBindings);
