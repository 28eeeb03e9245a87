#include "CodeConversion.h"

#include <vm/block/BlockElements.h>

#include <cmath>

namespace {

template <bool To, int W>
void gray(VmContext &ctx, quint16)
{
    using T = std::conditional_t<W == 16, quint16, quint32>;
    T s = 0;
    OperandSlot slots[2] = {OperandSlot::valueOf(W == 16 ? IecKind::Word : IecKind::Dword, &s),
                            OperandSlot::locationOf(W == 16 ? IecKind::Word : IecKind::Dword)};
    if (!vmDecodeEach(ctx, slots, 2) && slots[1].value)
        return;  // a refused source, reported by the decoder, writes nothing
    const OperandSlot &d = slots[1];
    if (!vmCheckDestination(ctx, d.value, W == 16 ? 0 : 1))
        return;
    T r;
    if (W == 32 && (s >> 31)) {
        r = T(~T(0));
    } else if (To) {
        r = T(s ^ (s >> 1));
    } else {
        r = s;
        for (T k = T(s >> 1); k; k >>= 1)
            r ^= k;
    }
    if (W == 16)
        (void)vmStoreWord16(ctx, d.value, quint16(r), d.bitInfo);
    else
        (void)vmStoreWord32(ctx, d.value, quint32(r), d.bitInfo);
}

void sevenSegment(VmContext &ctx, quint16)
{
    static constexpr quint8 kSegments[16] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x27,
                                             0x7F, 0x6F, 0x77, 0x7C, 0x39, 0x5E, 0x79, 0x71};
    quint16 s = 0;
    OperandSlot slots[2] = {OperandSlot::valueOf(IecKind::Word, &s), OperandSlot::locationOf(IecKind::Word)};
    if (!vmDecodeEach(ctx, slots, 2) && slots[1].value)
        return;
    if (vmCheckDestination(ctx, slots[1].value, 0))
        (void)vmStoreWord16(ctx, slots[1].value, kSegments[s & 15], slots[1].bitInfo);
}

// Region of a decoder or encoder operand: bits (also through a pointer
// word), a data word, a 32-bit cell, or none of these.
enum class Area { Bits, Word, Cell, None };

Area areaOf(const OperandSlot &slot)
{
    if (vmInBitRegion(slot.value) || slot.source == OperandSource::Pointer)
        return Area::Bits;
    if (vmInCellRegion(slot.value))
        return Area::Cell;
    if (vmInDataRegion(slot.value))
        return Area::Word;
    return Area::None;
}

bool widthAllowed(VmContext &ctx, Area area, quint16 n)
{
    const quint16 most = area == Area::Bits ? 8 : 4;
    if (quint16(n - 1) < most)
        return true;
    vmReportOperandError(ctx);
    return false;
}

void decode(VmContext &ctx, quint16)
{
    quint16 s = 0, n = 0;
    OperandSlot slots[3] = {OperandSlot::valueOf(IecKind::Word, &s), OperandSlot::locationOf(IecKind::Pointer),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    if (!vmDecodeEach(ctx, slots, 3) && slots[1].value)
        return;
    const OperandSlot &d = slots[1];
    if (!d.value)
        return;
    const Area area = areaOf(d);
    if (area == Area::None || !widthAllowed(ctx, area, n))
        return;
    const int bits = 1 << n;
    const int selected = s & (bits - 1);
    if (area == Area::Bits) {
        const int b = d.bitInfo & 15;
        if (!vmCheckDestination(ctx, d.value, (b + bits) / 16))
            return;
        for (int j = 0; j < bits; ++j)
            vmSetStringBit(ctx, d.value, b, j, false);
        vmSetStringBit(ctx, d.value, b, selected, true);
    } else if (area == Area::Word) {
        if (vmCheckDestination(ctx, d.value, 0))
            (void)vmStoreWord16(ctx, d.value, quint16(1u << selected));
    } else if (vmCheckDestination(ctx, d.value, 1)) {
        (void)vmStoreWord32(ctx, d.value, 1u << selected);
    }
}

void encode(VmContext &ctx, quint16)
{
    quint16 n = 0;
    OperandSlot slots[3] = {OperandSlot::locationOf(IecKind::Pointer, 2), OperandSlot::locationOf(IecKind::Word),
                            OperandSlot::valueOf(IecKind::Word, &n)};
    if (!vmDecodeEach(ctx, slots, 3) && slots[1].value)
        return;
    const OperandSlot &s = slots[0];
    const OperandSlot &d = slots[1];
    if (!s.value || !vmCheckDestination(ctx, d.value, 0))
        return;
    const Area area = areaOf(s);
    if (area == Area::None || !widthAllowed(ctx, area, n))
        return;
    const int bits = 1 << n;
    if (area == Area::Bits) {
        const int b = s.bitInfo & 15;
        if (!vmCheckDestination(ctx, s.value, (b + bits) / 16))
            return;
        int found = 0;
        for (int j = bits - 1; j >= 0; --j) {
            if (vmStringBit(s.value, b, j)) {
                found = j;
                break;
            }
        }
        (void)vmStoreWord16(ctx, d.value, quint16(found));
        return;
    }
    if (!vmCheckDestination(ctx, s.value, area == Area::Cell ? 1 : 0))
        return;
    const quint16 word = readLe16(s.value);
    for (int j = bits - 1; j >= 0; --j) {
        if ((word >> j) & 1) {
            (void)vmStoreWord16(ctx, d.value, quint16(j));
            return;
        }
    }
}

template <int W>
void squareRoot(VmContext &ctx, quint16)
{
    qint32 s = 0;
    OperandSlot slots[2] = {OperandSlot::valueOf(W == 16 ? IecKind::Word : IecKind::Dword, &s),
                            OperandSlot::locationOf(W == 16 ? IecKind::Word : IecKind::Dword)};
    if (!vmDecodeEach(ctx, slots, 2) && slots[1].value)
        return;  // a refused source, reported by the decoder, writes nothing
    const OperandSlot &d = slots[1];
    if (!vmCheckDestination(ctx, d.value, 1))
        return;
    const qint32 v = W == 16 ? qint16(s) : s;
    if (v < 0) {
        vmReportOperandError(ctx);
        return;
    }
    const float r = std::sqrt(float(v));
    const qint32 whole = qint32(std::floor(r));
    plcBitReset(Device::SM_Zero);
    plcBitReset(Device::SM_Borrow);
    if ((W == 16 ? quint16(whole) : quint32(whole)) == 0)
        plcBitSet(Device::SM_Zero);
    else if (r - float(whole) > vmRealOf(0x358637BDu))
        plcBitSet(Device::SM_Borrow);
    if (W == 16)
        (void)vmStoreWord16(ctx, d.value, quint16(whole));
    else
        (void)vmStoreWord32(ctx, d.value, quint32(whole));
}

constexpr OpcodeBinding kBindings[] = {
    VM_WORDS_PAIR(0x0164, (gray<true, 16>), "ToGray", 4),
    VM_OPS_PAIR(0x0165, (gray<true, 32>), "ToGrayDouble", 2),
    VM_WORDS_PAIR(0x0166, (gray<false, 16>), "FromGray", 4),
    VM_OPS_PAIR(0x0167, (gray<false, 32>), "FromGrayDouble", 2),
    VM_WORDS_PAIR(0x00A2, sevenSegment, "SevenSegment", 4),
    VM_WORDS_PAIR(0x0062, decode, "Decode", 6),
    VM_WORDS_PAIR(0x0064, encode, "Encode", 6),
    VM_WORDS_PAIR(0x0070, squareRoot<16>, "SquareRoot", 4),
    VM_OPS_PAIR(0x0071, squareRoot<32>, "SquareRootDouble", 2),
};

} // namespace

const OpcodeFamily kCodeConversionFamily = opcodeFamily(kBindings);
