#include "WordTables.h"

#include <vm/block/BlockElements.h>

namespace {


void tableTakeAt(VmContext &ctx, quint16)
{
    qint16 n = 0;
    OperandSlot slots[3] = {OperandSlot::locationOf(IecKind::Word), OperandSlot::locationOf(IecKind::Pointer, 2),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    if (!slots[1].value || !vmCheckDestination(ctx, slots[0].value, 0))
        return;
    const WordRun t(slots[1].value);
    const int c = t.get(0);
    if (!(n >= 1 && c >= n)) {
        vmReportOperandError(ctx);
        return;
    }
    if (!vmCheckDestination(ctx, t.at(0), t.cells() ? 2 * c + 1 : c))
        return;
    (void)vmStoreWord16(ctx, slots[0].value, quint16(t.get(n)));
    for (int i = n; i < c; ++i)
        t.set(ctx, i, quint16(t.get(i + 1)), true);
    t.set(ctx, 0, quint16(c - 1), true);
    t.set(ctx, c, 0, true);
}

void tableInsertAt(VmContext &ctx, quint16)
{
    qint16 v = 0, n = 0;
    OperandSlot slots[3] = {OperandSlot::valueOf(IecKind::Word, &v), OperandSlot::locationOf(IecKind::Pointer, 2),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    if (!slots[1].value)
        return;
    const WordRun t(slots[1].value);
    const int c = t.get(0);
    if (!(n >= 1 && c + 1 >= n)) {
        vmReportOperandError(ctx);
        return;
    }
    if (!vmCheckDestination(ctx, t.at(0), t.cells() ? 2 * c + 3 : c + 1))
        return;
    for (int i = c + 1; i > n; --i)
        t.set(ctx, i, quint16(t.get(i - 1)), true);
    t.set(ctx, n, quint16(v), true);
    t.set(ctx, 0, quint16(c + 1), true);
}

void tableTakeLast(VmContext &ctx, quint16)
{
    qint16 n = 0;
    OperandSlot slots[3] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Word),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    if (!slots[0].value || !slots[1].value)
        return;
    const WordRun t(slots[0].value);
    const int c = t.get(0);
    if (!(n >= 2 && n <= 512 && c >= 0 && c <= n - 1)) {
        vmReportOperandError(ctx);
        return;
    }
    if (c == 0) {
        plcBitSet(Device::SM_Zero);
        return;
    }
    if (!vmCheckDestination(ctx, t.at(0), t.cells() ? 1 : 0) || !vmCheckDestination(ctx, slots[1].value, 0))
        return;
    // The entry is read without a region check, but never outside memory.
    if (!vmInInstanceMemory(t.at(c), 2)) {
        vmReportOperandError(ctx);
        return;
    }
    (void)vmStoreWord16(ctx, slots[1].value, quint16(t.get(c)));
    t.set(ctx, 0, quint16(c - 1), true);
    vmSetFlag(Device::SM_Zero, c == 1);
}

void fifoWrite(VmContext &ctx, quint16)
{
    qint16 s = 0, n = 0;
    OperandSlot slots[3] = {OperandSlot::valueOf(IecKind::Word, &s), OperandSlot::locationOf(IecKind::Pointer),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    if (!slots[1].value || !vmCountInRange(ctx, n, 2, 512))
        return;
    const WordRun f(slots[1].value);
    const quint16 next = quint16(quint16(f.get(0)) + 1);
    if (next > n - 1) {
        plcBitSet(Device::SM_Carry);
        return;
    }
    if (!vmCheckDestination(ctx, f.at(0), f.extraFor(n)))
        return;
    f.set(ctx, 0, next, false);
    f.set(ctx, next, quint16(s), false);
    plcBitReset(Device::SM_Carry);
}

void fifoRead(VmContext &ctx, quint16)
{
    qint16 n = 0;
    OperandSlot slots[3] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Word),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    if (!slots[0].value || !slots[1].value)
        return;
    if (!vmCheckInside(ctx, slots[1].value, 0) || !vmCountInRange(ctx, n, 2, 512))
        return;
    const WordRun f(slots[0].value);
    const int c = f.get(0);
    if (c < 1) {
        plcBitSet(Device::SM_Zero);
        return;
    }
    if (!vmCheckDestination(ctx, f.at(0), f.cells() ? 2 * c + 1 : c))
        return;
    WordRun(slots[1].value).set(ctx, 0, quint16(f.get(1)), false);
    f.set(ctx, 0, quint16(c - 1), false);
    for (int i = 1; i < c; ++i)
        f.set(ctx, i, quint16(f.get(i + 1)), true);
    plcBitReset(Device::SM_Zero);
}

template <bool Up>
void shiftWords(VmContext &ctx, quint16)
{
    qint16 length = 0, n = 0;
    OperandSlot slots[4] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Pointer),
                            OperandSlot::valueOf(IecKind::Word, &length), OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 4);
    if (!slots[0].value || !slots[1].value)
        return;
    // A negative N would move elements from outside the checked block; an
    // empty block fails its range check.
    if (!(n >= 0 && n <= length && length >= 1 && length <= 512)) {
        vmReportOperandError(ctx);
        return;
    }
    const WordRun s(slots[0].value), d(slots[1].value);
    const int extra = d.extraFor(length);
    if (!vmCheckDestination(ctx, d.at(0), extra) || !vmCheckDestination(ctx, s.at(0), extra))
        return;
    if (Up) {
        for (int i = length - n - 1; i >= 0; --i)
            d.set(ctx, i + n, quint16(d.get(i)), true);
        for (int j = 0; j < n; ++j)
            d.set(ctx, j, quint16(s.get(j)), true);
    } else {
        for (int i = 0; i < length - n; ++i)
            d.set(ctx, i, quint16(d.get(i + n)), true);
        for (int j = 0; j < n; ++j)
            d.set(ctx, length - n + j, quint16(s.get(j)), true);
    }
}

constexpr OpcodeBinding kBindings[] = {
    VM_WORDS_PAIR(0x01B4, tableTakeAt, "TableTakeAt", 6),
    VM_WORDS_PAIR(0x01B6, tableInsertAt, "TableInsertAt", 6),
    VM_WORDS_PAIR(0x01B8, tableTakeLast, "TableTakeLast", 6),
    VM_WORDS_PAIR(0x005C, fifoWrite, "FifoWrite", 6),
    VM_WORDS_PAIR(0x005E, fifoRead, "FifoRead", 6),
    VM_WORDS_PAIR(0x005A, shiftWords<true>, "ShiftWordsUp", 8),
    VM_WORDS_PAIR(0x0058, shiftWords<false>, "ShiftWordsDown", 8),
};

} // namespace

const OpcodeFamily kWordTablesFamily = opcodeFamily(kBindings);
