#include "FillSearch.h"

#include <vm/block/BlockElements.h>

#include <limits>

namespace {

// A Kn destination is filled only as groups of the instruction's width.
template <bool Wide>
void fill(VmContext &ctx, quint16)
{
    quint32 s = 0;
    quint16 n = 0;
    OperandSlot slots[3] = {OperandSlot::valueOf(Wide ? IecKind::Dword : IecKind::Word, &s),
                            OperandSlot::locationOf(IecKind::Pointer), OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    const OperandSlot &d = slots[1];
    if (!d.value)
        return;
    if (n == 0 || n > 512) {
        vmReportOperandError(ctx);
        return;
    }
    const WordRun run(d.value);
    if (!vmCheckDestination(ctx, d.value, Wide ? 2 * n - 1 : run.extraFor(n)))
        return;
    if (!Wide && run.cells()) {
        for (int i = 0; i < n; ++i)
            run.set(ctx, i, quint16(s), false);
        return;
    }
    if (d.bitInfo && (d.bitInfo >> 4) != (Wide ? 8 : 4))
        return;
    for (int i = 0; i < n; ++i) {
        if (Wide)
            (void)vmStoreWord32(ctx, d.address() + 4 * i, s, d.bitInfo);
        else
            (void)vmStoreWord16(ctx, run.at(i), quint16(s), d.bitInfo);
    }
}

template <typename T>
void search(VmContext &ctx, quint16)
{
    constexpr bool wide = sizeof(T) == 4;
    T s2 = 0;
    qint32 n = 0;
    OperandSlot slots[4] = {OperandSlot::locationOf(IecKind::Pointer, 2),
                            OperandSlot::valueOf(wide ? IecKind::Dword : IecKind::Word, &s2),
                            OperandSlot::locationOf(IecKind::Array),
                            OperandSlot::valueOf(wide ? IecKind::Dword : IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 4);
    if (!slots[0].value || !slots[2].value)
        return;
    if (!wide)
        n = qint16(n);
    if (!vmCountInRange(ctx, n, 1, wide ? 128 : 256))
        return;
    const bool cellResults = wide || vmInCellRegion(slots[2].value);
    if (!vmCheckDestination(ctx, slots[2].value, cellResults ? 9 : 4)
        || !vmCheckDestination(ctx, slots[0].value, cellResults ? 2 * n - 1 : n - 1))
        return;
    const WordRun words(slots[0].value);
    qint32 count = 0, first = 0, last = 0, smallest = 0, largest = 0;
    T low = std::numeric_limits<T>::max(), high = std::numeric_limits<T>::min();
    for (int i = 0; i < n; ++i) {
        const T v = wide ? T(readLe32(slots[0].address() + 4 * i)) : T(words.get(i));
        if (v == s2) {
            if (count++ == 0)
                first = i;
            last = i;
        }
        if (v <= low) {
            smallest = i;
            low = v;
        }
        if (v >= high) {
            largest = i;
            high = v;
        }
    }
    const qint32 results[5] = {count, first, last, smallest, largest};
    for (int i = 0; i < 5; ++i) {
        if (cellResults)
            (void)vmStoreWord32(ctx, slots[2].address() + 4 * i, quint32(results[i]));
        else
            (void)vmStoreWord16(ctx, slots[2].address() + 2 * i, quint16(results[i]));
    }
}

void meanWord(VmContext &ctx, quint16)
{
    qint16 n = 0;
    OperandSlot slots[3] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Word),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    const OperandSlot &d = slots[1];
    if (!slots[0].value || !d.value || !vmCountInRange(ctx, n, 1, 64) || !vmCheckInside(ctx, d.value, 0))
        return;
    const WordRun s(slots[0].value);
    if (!vmCheckDestination(ctx, slots[0].value, s.extraFor(n)))
        return;
    qint32 sum = 0;
    for (int i = 0; i < n; ++i)
        sum += s.get(i);
    const qint32 mean = sum / n;
    if (vmInCellRegion(d.value))
        (void)vmStoreWord32(ctx, d.value, quint32(mean));
    else
        (void)vmStoreWord16(ctx, d.value, quint16(mean), d.bitInfo);
}

void meanDoubleWord(VmContext &ctx, quint16)
{
    qint32 n = 0;
    OperandSlot slots[3] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Dword),
                            OperandSlot::valueOf(IecKind::Dword, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    if (!slots[0].value || !vmCheckDestination(ctx, slots[1].value, 1) || !vmCountInRange(ctx, n, 1, 64)
        || !vmCheckDestination(ctx, slots[0].value, 2 * n - 1))
        return;
    qint64 sum = 0;
    for (int i = 0; i < n; ++i)
        sum += qint32(readLe32(slots[0].address() + 4 * i));
    (void)vmStoreWord32(ctx, slots[1].value, quint32(qint32(sum / n)));
}

template <typename T>
void bitCount(VmContext &ctx, quint16)
{
    constexpr bool wide = sizeof(T) == 4;
    T s = 0;
    OperandSlot slots[2] = {OperandSlot::valueOf(wide ? IecKind::Dword : IecKind::Word, &s),
                            OperandSlot::locationOf(wide ? IecKind::Dword : IecKind::Word)};
    (void)vmDecodeEach(ctx, slots, 2);
    const OperandSlot &d = slots[1];
    if (!d.value)
        return;
    if (wide ? !vmCheckDestination(ctx, d.value, 1) : !vmCheckInside(ctx, d.value, 0))
        return;
    int c = 0;
    for (T v = s; v; v &= T(v - 1))
        ++c;
    vmSetFlag(Device::SM_Zero, c == 0);
    if (wide)
        (void)vmStoreWord32(ctx, d.value, quint32(c), d.bitInfo);
    else
        (void)vmStoreWord16(ctx, d.value, quint16(c), d.bitInfo);
}

template <typename T>
void bitTest(VmContext &ctx, quint16)
{
    constexpr bool wide = sizeof(T) == 4;
    T s = 0, n = 0;
    OperandSlot slots[3] = {OperandSlot::valueOf(wide ? IecKind::Dword : IecKind::Word, &s),
                            OperandSlot::locationOf(IecKind::Bool),
                            OperandSlot::valueOf(wide ? IecKind::Dword : IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    const OperandSlot &d = slots[1];
    if (!d.value || !vmCheckInside(ctx, d.value, 0))
        return;
    if (n > (wide ? 31u : 15u)) {
        vmReportOperandError(ctx);
        return;
    }
    vmStoreBit(ctx, d.value, (s >> n) & 1, d.bitInfo);
}

constexpr OpcodeBinding kBindings[] = {
    VM_WORDS_PAIR(0x0030, fill<false>, "FillWord", 6),
    VM_OPS_PAIR(0x0031, fill<true>, "FillDoubleWord", 3),
    VM_WORDS_PAIR(0x008A, search<qint16>, "SearchWord", 8),
    VM_OPS_PAIR(0x008B, search<qint32>, "SearchDoubleWord", 4),
    VM_WORDS_PAIR(0x006A, meanWord, "MeanWord", 6),
    VM_OPS_PAIR(0x006B, meanDoubleWord, "MeanDoubleWord", 3),
    VM_WORDS_PAIR(0x0066, bitCount<quint16>, "BitCountWord", 4),
    VM_OPS_PAIR(0x0067, bitCount<quint32>, "BitCountDoubleWord", 2),
    VM_WORDS_PAIR(0x0068, bitTest<quint16>, "BitTestWord", 6),
    VM_OPS_PAIR(0x0069, bitTest<quint32>, "BitTestDoubleWord", 3),
};

} // namespace

const OpcodeFamily kFillSearchFamily = opcodeFamily(kBindings);
