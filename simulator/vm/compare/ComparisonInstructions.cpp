/*
 * Compares numbers and writes the outcome to device bits, without touching the accumulator.
 * Compare-to-bit takes its relation from the code word and writes one bit; the three-bit and zone
 * compares ignore the code word and write three adjacent bits through writeThreeBits. The handlers
 * are templates over the operand type, and the binding table picks the instance, so a code must be
 * bound to the instance of its own width.
 */
#include "Comparisons.h"

#include <vm/core/Operands.h>
#include <quillon/codewords/RealEquality.h>

namespace {

template <typename T>
bool relationOf(quint16 word, T a, T b)
{
    return vmIntegerRelationHolds(word, a, b);
}

// REAL goes its own way because its equality tests need a tolerance, which the integer relations
// do not have.
template <>
bool relationOf<float>(quint16 word, float a, float b)
{
    return vmRealRelationHolds(word, a, b);
}

template <typename T, int kind>
void compareToBit(VmContext &ctx, quint16 word)
{
    T a = 0, b = 0;
    OperandSlot slots[3] = {OperandSlot::valueOf(kind, &a), OperandSlot::valueOf(kind, &b),
                            OperandSlot::locationOf(IecKind::Bool)};
    (void)vmDecodeEach(ctx, slots, 3);
    if (!slots[2].value)
        return;
    // Checked before the store, so a refused destination keeps its old bit.
    if (!vmCheckDestinationBytes(ctx, slots[2].value, vmWriteBytes(IecKind::Bool, slots[2].bitInfo)))
        return;
    vmStoreBit(ctx, slots[2].value, relationOf<T>(word, a, b), slots[2].bitInfo);
}

void writeThreeBits(VmContext &ctx, const OperandSlot &dest, const bool flags[3])
{
    if (!dest.value)
        return;
    // Sized for the last of the three bits: starting at bit 15 they end at number 17, beyond the
    // first 16-bit word. One check covers all three, so either all are written or none.
    if (!vmCheckDestinationBytes(ctx, dest.value, vmWriteBytes(IecKind::Bool, quint8(dest.bitInfo + 2))))
        return;
    for (int i = 0; i < 3; ++i)
        vmStoreBit(ctx, dest.value, flags[i], dest.bitInfo + i);
}

template <typename T, int kind>
void compareThree(VmContext &ctx, quint16)
{
    T a = 0, b = 0;
    OperandSlot slots[3] = {OperandSlot::valueOf(kind, &a), OperandSlot::valueOf(kind, &b),
                            OperandSlot::locationOf(IecKind::Array)};
    (void)vmDecodeEach(ctx, slots, 3);
    bool flags[3];
    if constexpr (kind == IecKind::Real) {
        // Equality is decided first, so a value greater by less than the tolerance sets only the
        // middle bit. The last flag is whatever the other two leave over, so exactly one bit is on
        // for any operands, a NaN included.
        flags[1] = CodeWord::realsEqual(a, b);
        flags[0] = !flags[1] && a > b;
        flags[2] = !flags[0] && !flags[1];
    } else {
        flags[0] = a > b;
        flags[1] = a == b;
        flags[2] = a < b;
    }
    writeThreeBits(ctx, slots[2], flags);
}

// The bits mean below, inside and above, with both limits inside. For 10 to 20, the value 5 sets
// the first, 20 the second and 21 the third. The lower limit is tested first, so with swapped
// limits 20 and 10 the value 15 counts as below. REAL limits are compared exactly, without a
// tolerance.
template <typename T, int kind>
void zoneCompare(VmContext &ctx, quint16)
{
    T lo = 0, hi = 0, s = 0;
    OperandSlot slots[4] = {OperandSlot::valueOf(kind, &lo), OperandSlot::valueOf(kind, &hi),
                            OperandSlot::valueOf(kind, &s), OperandSlot::locationOf(IecKind::Array)};
    (void)vmDecodeEach(ctx, slots, 4);
    bool flags[3] = {false, false, false};
    if constexpr (kind == IecKind::Real) {
        if (lo > s)
            flags[0] = true;
        else if (lo <= s && s <= hi)
            flags[1] = true;
        else
            flags[2] = s > hi;  // all three stay 0 with a NaN
    } else {
        if (s < lo)
            flags[0] = true;
        else if (s > hi)
            flags[2] = true;
        else
            flags[1] = true;
    }
    writeThreeBits(ctx, slots[3], flags);
}

} // namespace

// The ordering relations of REAL are exact; the equality tests use the tolerance.
bool vmRealRelationHolds(quint16 word, float a, float b)
{
    // Dropping bit 0 leaves the relation number: 0x0417 gives 7 >> 1 = 3, less or equal. Two
    // values that differ by less than the tolerance can satisfy both < and equal here, while
    // compareThree reports them as equal only.
    switch ((word & 0xF) >> 1) {
    case 0: return a < b;
    case 1: return a > b;
    case 2: return CodeWord::realsDiffer(a, b);
    case 3: return a <= b;
    case 4: return a >= b;
    default: return CodeWord::realsEqual(a, b);
    }
}

namespace {

// The word forms are skipped by a fixed length, the double word and REAL forms by their number of
// operands.
constexpr OpcodeTraits wordBit(const char *n) { return {n, ExecForm::Gated, SkipBy::Words, 6}; }
constexpr OpcodeTraits wideBit(const char *n) { return {n, ExecForm::Gated, SkipBy::Operands, 3}; }
constexpr OpcodeTraits gated(const char *n, SkipBy by, quint8 count) { return {n, ExecForm::Gated, by, count}; }
constexpr OpcodeTraits pulse(const char *n, SkipBy by, quint8 count) { return {n, ExecForm::Pulse, by, count}; }

// The type and the kind must agree in size, as the decoder fills a variable of that type through
// its address.
constexpr auto cmpW = compareToBit<qint16, IecKind::Word>;
constexpr auto cmpD = compareToBit<qint32, IecKind::Dword>;
constexpr auto cmpR = compareToBit<float, IecKind::Real>;
constexpr auto cmp3W = compareThree<qint16, IecKind::Word>;
constexpr auto cmp3D = compareThree<qint32, IecKind::Dword>;
constexpr auto cmp3R = compareThree<float, IecKind::Real>;
constexpr auto zoneW = zoneCompare<qint16, IecKind::Word>;
constexpr auto zoneD = zoneCompare<qint32, IecKind::Dword>;
constexpr auto zoneR = zoneCompare<float, IecKind::Real>;

// For compare-to-bit the low nibble of the code selects the relation, so these codes must stay in
// step with vmIntegerRelationHolds and vmRealRelationHolds; they have no pulse form. The other
// comparisons pair each code with a pulse form at code + 0x1000. Two codes may share one handler,
// as 0x0025 and 0x0151 do for the double word compare, and 0x0027 and 0x0153 for the zone compare.
constexpr OpcodeBinding kBindings[] = {
    {0x0400, cmpW, wordBit("CompareLessWord")},
    {0x0402, cmpW, wordBit("CompareGreaterWord")},
    {0x0404, cmpW, wordBit("CompareNotEqualWord")},
    {0x0406, cmpW, wordBit("CompareLessEqualWord")},
    {0x0408, cmpW, wordBit("CompareGreaterEqualWord")},
    {0x040A, cmpW, wordBit("CompareEqualWord")},
    {0x0401, cmpD, wideBit("CompareLessDoubleWord")},
    {0x0403, cmpD, wideBit("CompareGreaterDoubleWord")},
    {0x0405, cmpD, wideBit("CompareNotEqualDoubleWord")},
    {0x0407, cmpD, wideBit("CompareLessEqualDoubleWord")},
    {0x0409, cmpD, wideBit("CompareGreaterEqualDoubleWord")},
    {0x040B, cmpD, wideBit("CompareEqualDoubleWord")},
    {0x0411, cmpR, wideBit("CompareLessReal")},
    {0x0413, cmpR, wideBit("CompareGreaterReal")},
    {0x0415, cmpR, wideBit("CompareNotEqualReal")},
    {0x0417, cmpR, wideBit("CompareLessEqualReal")},
    {0x0419, cmpR, wideBit("CompareGreaterEqualReal")},
    {0x041B, cmpR, wideBit("CompareEqualReal")},
    {0x0024, cmp3W, gated("CompareWord", SkipBy::Words, 6)},
    {0x1024, cmp3W, pulse("CompareWord", SkipBy::Words, 6)},
    {0x0025, cmp3D, gated("CompareDoubleWord", SkipBy::Operands, 3)},
    {0x1025, cmp3D, pulse("CompareDoubleWord", SkipBy::Operands, 3)},
    {0x0151, cmp3D, gated("CompareDoubleWord", SkipBy::Operands, 3)},
    {0x1151, cmp3D, pulse("CompareDoubleWord", SkipBy::Operands, 3)},
    {0x00ED, cmp3R, gated("CompareReal", SkipBy::Operands, 3)},
    {0x10ED, cmp3R, pulse("CompareReal", SkipBy::Operands, 3)},
    {0x0026, zoneW, gated("ZoneCompareWord", SkipBy::Words, 8)},
    {0x1026, zoneW, pulse("ZoneCompareWord", SkipBy::Words, 8)},
    {0x0027, zoneD, gated("ZoneCompareDoubleWord", SkipBy::Operands, 4)},
    {0x1027, zoneD, pulse("ZoneCompareDoubleWord", SkipBy::Operands, 4)},
    {0x0153, zoneD, gated("ZoneCompareDoubleWord", SkipBy::Operands, 4)},
    {0x1153, zoneD, pulse("ZoneCompareDoubleWord", SkipBy::Operands, 4)},
    {0x00EF, zoneR, gated("ZoneCompareReal", SkipBy::Operands, 4)},
    {0x10EF, zoneR, pulse("ZoneCompareReal", SkipBy::Operands, 4)},
};

} // namespace

const OpcodeFamily kComparisonInstructionsFamily = opcodeFamily(kBindings);
