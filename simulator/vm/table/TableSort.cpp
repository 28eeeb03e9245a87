#include "TableSort.h"

#include <vm/block/BlockElements.h>

#include <utility>

namespace {

void sumWords(VmContext &ctx, quint16)
{
    qint16 n = 0;
    OperandSlot slots[3] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Dword),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    if (!slots[0].value || !vmCheckDestination(ctx, slots[1].value, 1) || !vmCountInRange(ctx, n, 1, 0x7FFF))
        return;
    const WordRun s(slots[0].value);
    if (!vmCheckDestination(ctx, slots[0].value, s.extraFor(n)))
        return;
    quint32 sum = 0;
    for (int i = 0; i < n; ++i)
        sum += quint32(qint32(s.get(i)));
    (void)vmStoreWord32(ctx, slots[1].value, sum);
}

void sumDoubleWords(VmContext &ctx, quint16)
{
    quint32 count = 0;
    OperandSlot slots[3] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Lword),
                            OperandSlot::valueOf(IecKind::Dword, &count)};
    (void)vmDecodeEach(ctx, slots, 3);
    const qint16 n = qint16(count);
    if (!slots[0].value || !vmCheckDestination(ctx, slots[1].value, 3) || !vmCountInRange(ctx, n, 1, 0x7FFF)
        || !vmCheckDestination(ctx, slots[0].value, 2 * n - 1))
        return;
    qint64 sum = 0;
    for (int i = 0; i < n; ++i)
        sum += qint32(readLe32(slots[0].address() + 4 * i));
    (void)vmStoreWord64(ctx, slots[1].value, quint64(sum));
}

// Byte i of a byte string: consecutive bytes, or the two low bytes of each
// cell in the T/C region.
quint8 *byteAt(quint8 *base, bool cells, int i) { return cells ? base + (i / 2) * 4 + i % 2 : base + i; }

void packBytes(VmContext &ctx, quint16)
{
    qint16 n = 0;
    OperandSlot slots[3] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Pointer),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    quint8 *d = slots[1].address();
    if (!slots[0].value || !d || !vmCountInRange(ctx, n, 0, 0x7FFF))
        return;
    const bool cells = vmInCellRegion(d);
    const int odd = (n & 1) ? n : n - 1;
    if (!vmCheckDestination(ctx, d, cells ? odd + 1 : (odd + 1) / 2)
        || !vmCheckDestination(ctx, slots[0].value, cells ? 2 * n - 1 : n - 1))
        return;
    const WordRun s(slots[0].value);
    for (int i = 0; i < n; ++i)
        (void)vmStoreByte(ctx, byteAt(d, cells, i), quint8(s.get(i)));
    if (n & 1)
        (void)vmStoreByte(ctx, byteAt(d, cells, n), 0);
}

void unpackBytes(VmContext &ctx, quint16)
{
    qint16 n = 0;
    OperandSlot slots[3] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Pointer),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    quint8 *s = slots[0].address();
    if (!s || !slots[1].value || !vmCountInRange(ctx, n, 0, 0x7FFF))
        return;
    const WordRun d(slots[1].value);
    if (!vmCheckDestination(ctx, d.at(0), d.extraFor(n))
        || !vmCheckDestination(ctx, s, d.cells() ? n : (n + 1) / 2 - 1))
        return;
    const bool sourceCells = vmInCellRegion(s);
    for (int i = 0; i < n; ++i)
        d.set(ctx, i, *byteAt(s, sourceCells, i), false);
}

void packNibbles(VmContext &ctx, quint16)
{
    quint16 n = 0;
    OperandSlot slots[3] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Word),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    if (!slots[0].value || !vmCheckDestination(ctx, slots[1].value, 0))
        return;
    if (n > 4) {
        vmReportOperandError(ctx);
        return;
    }
    const WordRun s(slots[0].value);
    if (n == 0 || !vmCheckDestination(ctx, slots[0].value, s.extraFor(n)))
        return;
    quint16 r = 0;
    for (int i = 0; i < n; ++i)
        r |= quint16((s.get(i) & 0xF) << (4 * i));
    WordRun(slots[1].value).set(ctx, 0, r, false);
}

void unpackNibbles(VmContext &ctx, quint16)
{
    quint16 s = 0, n = 0;
    OperandSlot slots[3] = {OperandSlot::valueOf(IecKind::Word, &s), OperandSlot::locationOf(IecKind::Pointer),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 3);
    if (!slots[1].value)
        return;
    if (n > 4) {
        vmReportOperandError(ctx);
        return;
    }
    const WordRun d(slots[1].value);
    if (n == 0 || !vmCheckDestination(ctx, d.at(0), d.extraFor(n)))
        return;
    for (int i = 0; i < n; ++i)
        d.set(ctx, i, quint16((s >> (4 * i)) & 0xF), false);
}

// Row-major table of m1 rows and m2 columns, sorted by one column compared
// unsigned; SM165 turns the order.
template <typename T>
void sortRows(VmContext &ctx, quint16)
{
    constexpr bool wide = sizeof(T) == 4;
    constexpr int kind = wide ? IecKind::Dword : IecKind::Word;
    T m1 = 0, m2 = 0, key = 0;
    OperandSlot slots[5] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::valueOf(kind, &m1),
                            OperandSlot::valueOf(kind, &m2), OperandSlot::locationOf(IecKind::Pointer),
                            OperandSlot::valueOf(kind, &key)};
    (void)vmDecodeEach(ctx, slots, 5);
    quint8 *s = slots[0].address();
    quint8 *d = slots[3].address();
    if (!s || !d)
        return;
    using S = std::make_signed_t<T>;
    if (!(S(m1) >= 1 && S(m1) <= 32 && S(m2) >= 1 && S(m2) <= 6 && S(key) >= 1 && S(key) <= S(m2))) {
        vmReportOperandError(ctx);
        return;
    }
    const int total = int(m1 * m2);
    const int extra = wide ? 2 * total - 1 : total - 1;
    if (!vmCheckDestination(ctx, d, extra) || !vmCheckDestination(ctx, s, extra))
        return;
    auto get = [](const quint8 *base, int i) { return wide ? T(readLe32(base + 4 * i)) : T(readLe16(base + 2 * i)); };
    auto put = [&ctx, d](int i, T v) {
        if (wide)
            (void)vmStoreWord32(ctx, d + 4 * i, quint32(v));
        else
            (void)vmStoreWord16(ctx, d + 2 * i, quint16(v));
    };
    for (int i = 0; i < total; ++i)
        put(i, get(s, i));
    const bool descending = plcBitTest(VmFlag::DescendingSort);
    const int rows = int(m1), columns = int(m2), column = int(key) - 1;
    for (int i = 0; i < rows - 1; ++i) {
        for (int j = 0; j < rows - i - 1; ++j) {
            const T a = get(d, j * columns + column), b = get(d, (j + 1) * columns + column);
            if (descending ? a < b : b < a) {
                for (int c = 0; c < columns; ++c) {
                    const T x = get(d, j * columns + c), y = get(d, (j + 1) * columns + c);
                    put(j * columns + c, y);
                    put((j + 1) * columns + c, x);
                }
            }
        }
    }
    plcBitSet(Device::SM_ExecutionComplete);
}

// Column-major table of R records and F fields, sorted ascending by one
// field compared signed. Not run, it clears the completion flag.
void sortTable(VmContext &ctx, quint16)
{
    if (!vmRisingEdge(ctx)) {
        plcBitReset(Device::SM_ExecutionComplete);
        ctx.codePointer += 10;
        return;
    }
    qint16 rows = 0, fields = 0, key = 0;
    OperandSlot slots[5] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::valueOf(IecKind::Word, &rows),
                            OperandSlot::valueOf(IecKind::Word, &fields), OperandSlot::locationOf(IecKind::Pointer),
                            OperandSlot::valueOf(IecKind::Word, &key)};
    (void)vmDecodeEach(ctx, slots, 5);
    quint8 *s = slots[0].address();
    quint8 *d = slots[3].address();
    if (!s || !d)
        return;
    if (!(rows >= 1 && rows <= 32 && fields >= 1 && fields <= 6 && key >= 1 && key <= fields)) {
        vmReportOperandError(ctx);
        return;
    }
    const int total = rows * fields;
    if (!vmCheckDestination(ctx, d, total - 1) || !vmCheckDestination(ctx, s, total - 1))
        return;
    for (int i = 0; i < total; ++i)
        (void)vmStoreWord16(ctx, d + 2 * i, readLe16(s + 2 * i));
    auto at = [d](int i) { return qint16(readLe16(d + 2 * i)); };
    const int column = (key - 1) * rows;
    for (int p = 0; p < rows - 1; ++p) {
        for (int j = 0; j < rows - p - 1; ++j) {
            if (at(column + j + 1) < at(column + j)) {
                for (int k = 0; k < fields; ++k) {
                    const quint16 x = quint16(at(k * rows + j)), y = quint16(at(k * rows + j + 1));
                    (void)vmStoreWord16(ctx, d + 2 * (k * rows + j), y);
                    (void)vmStoreWord16(ctx, d + 2 * (k * rows + j + 1), x);
                }
            }
        }
    }
    plcBitSet(Device::SM_ExecutionComplete);
}

void moveDigits(VmContext &ctx, quint16)
{
    quint16 s = 0, m1 = 0, m2 = 0, n = 0;
    OperandSlot slots[5] = {OperandSlot::valueOf(IecKind::Word, &s), OperandSlot::valueOf(IecKind::Word, &m1),
                            OperandSlot::valueOf(IecKind::Word, &m2), OperandSlot::locationOf(IecKind::Word),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    (void)vmDecodeEach(ctx, slots, 5);
    const OperandSlot &d = slots[3];
    if (!d.value || !vmCheckInside(ctx, d.value, 0))
        return;
    int sd[5], dd[5];  // digits 1..4, units first
    quint16 sv = s, dv = readLe16(d.value);
    for (int i = 1; i <= 4; ++i, sv /= 10, dv /= 10) {
        sd[i] = sv % 10;
        dd[i] = dv % 10;
    }
    if (m1 >= 1 && m1 <= 4 && n >= 1 && n <= 4 && m2 != 0) {
        if (m1 < m2 || n < m2) {
            for (int i = 1; i <= 4; ++i)
                dd[i] = 0;
        } else {
            for (int i = 0; i < m2; ++i)
                dd[n - i] = sd[m1 - i];
        }
    }
    const quint16 r = quint16(dd[4] * 1000 + dd[3] * 100 + dd[2] * 10 + dd[1]);
    (void)vmStoreWord16(ctx, d.value, r, d.bitInfo);
}

constexpr OpcodeBinding kBindings[] = {
    VM_WORDS_PAIR(0x0128, sumWords, "SumWords", 6),
    VM_OPS_PAIR(0x0129, sumDoubleWords, "SumDoubleWords", 3),
    VM_WORDS_PAIR(0x012C, packBytes, "PackBytes", 6),
    VM_WORDS_PAIR(0x012A, unpackBytes, "UnpackBytes", 6),
    VM_WORDS_PAIR(0x012E, packNibbles, "PackNibbles", 6),
    VM_WORDS_PAIR(0x0130, unpackNibbles, "UnpackNibbles", 6),
    {0x013A, sortRows<quint16>, vmPulseWords("SortTableWord", 10)},
    {0x013B, sortRows<quint32>, vmPulseOps("SortTableDoubleWord", 5)},
    {0x009A, sortTable, vmAlwaysOps("SortTable", 5)},
    VM_WORDS_PAIR(0x002A, moveDigits, "MoveDigits", 10),
};

} // namespace

const OpcodeFamily kTableSortFamily = opcodeFamily(kBindings);
