#include "NumberConversions.h"

#include <vm/block/BlockElements.h>

#include <cmath>
#include <limits>

namespace {

template <typename T, int Digits>
T toBcd(T v)
{
    T r = 0;
    for (int i = 0; i < Digits; ++i, v /= 10)
        r |= T(v % 10) << (4 * i);
    return r;
}

template <typename T, int Digits>
T fromBcd(T v)
{
    T r = 0, scale = 1;
    for (int i = 0; i < Digits; ++i, scale = T(scale * 10))
        r = T(r + ((v >> (4 * i)) & 0xF) * scale);
    return r;
}

template <typename T>
struct Pair
{
    T s = 0;
    OperandSlot dest = OperandSlot::locationOf(0);
};

template <typename T>
Pair<T> decodePair(VmContext &ctx, int sourceKind, int destKind)
{
    Pair<T> p;
    OperandSlot slots[2] = {OperandSlot::valueOf(sourceKind, &p.s), OperandSlot::locationOf(destKind)};
    // A refused source, reported by the decoder, leaves the destination as it was.
    const bool decoded = vmDecodeEach(ctx, slots, 2);
    p.dest = slots[1];
    if (!decoded)
        p.dest.value = nullptr;
    return p;
}

template <bool ToBcd>
void bcdWord(VmContext &ctx, quint16)
{
    const auto p = decodePair<quint16>(ctx, IecKind::Word, IecKind::Word);
    if (vmCheckDestination(ctx, p.dest.value, 0))
        (void)vmStoreWord16(ctx, p.dest.value, ToBcd ? toBcd<quint16, 4>(p.s) : fromBcd<quint16, 4>(p.s),
                            p.dest.bitInfo);
}

template <bool ToBcd>
void bcdDouble(VmContext &ctx, quint16)
{
    const auto p = decodePair<quint32>(ctx, IecKind::Dword, IecKind::Dword);
    if (vmCheckDestination(ctx, p.dest.value, 1))
        (void)vmStoreWord32(ctx, p.dest.value, ToBcd ? toBcd<quint32, 8>(p.s) : fromBcd<quint32, 8>(p.s),
                            p.dest.bitInfo);
}

void intToReal(VmContext &ctx, quint16)
{
    const auto p = decodePair<qint16>(ctx, IecKind::Word, IecKind::Real);
    if (vmCheckDestination(ctx, p.dest.value, 1))
        (void)vmStoreWord32(ctx, p.dest.value, vmBitsOf(float(p.s)));
}

void dintToReal(VmContext &ctx, quint16)
{
    const auto p = decodePair<qint32>(ctx, IecKind::Dword, IecKind::Real);
    if (vmCheckDestination(ctx, p.dest.value, 1))
        (void)vmStoreWord32(ctx, p.dest.value, vmBitsOf(float(p.s)));
}

// Truncation toward zero; a NaN or a value outside 32 bits gives the most
// negative number, as the controller's conversion does.
qint32 truncated32(float f)
{
    if (!(f >= -2147483648.0f && f < 2147483648.0f))
        return std::numeric_limits<qint32>::min();
    return qint32(f);
}

qint64 rounded64(float f)
{
    const float r = std::round(f);
    if (!(r >= -9223372036854775808.0f && r < 9223372036854775808.0f))
        return std::numeric_limits<qint64>::min();
    return qint64(r);
}

template <bool Dint>
void realToInteger(VmContext &ctx, quint16)
{
    const auto p = decodePair<quint32>(ctx, IecKind::Real, Dint ? IecKind::Dword : IecKind::Word);
    if (!vmCheckDestination(ctx, p.dest.value, Dint ? 1 : 0))
        return;
    const float s = vmRealOf(p.s);
    const float upper = Dint ? 2147483520.0f : 32767.0f;
    const float lower = Dint ? -2147483648.0f : -32768.0f;
    plcBitReset(Device::SM_Zero);
    plcBitReset(Device::SM_Borrow);
    plcBitReset(Device::SM_Carry);
    if (s == 0.0f)
        plcBitSet(Device::SM_Zero);
    else if (s > -1.0f && s < 1.0f)
        plcBitSet(Device::SM_Borrow);
    else if (s > upper || s < lower)
        plcBitSet(Device::SM_Carry);
    const qint32 v = truncated32(s);
    if (Dint)
        (void)vmStoreWord32(ctx, p.dest.value, quint32(v), p.dest.bitInfo);
    else
        (void)vmStoreWord16(ctx, p.dest.value, quint16(v), p.dest.bitInfo);
}

void realToScientific(VmContext &ctx, quint16)
{
    const auto p = decodePair<quint32>(ctx, IecKind::Real, IecKind::Dword);
    if (!vmCheckDestination(ctx, p.dest.value, 1))
        return;
    const float s = vmRealOf(p.s);
    // An infinite value has no mantissa: normalising it would never end.
    if (std::isinf(s)) {
        vmReportOperandError(ctx);
        return;
    }
    qint16 mantissa = 0, exponent = 0;
    if (s != 0.0f && !std::isnan(s)) {
        float d = std::fabs(s);
        while (d < 1000.0f) {
            d *= 10.0f;
            --exponent;
        }
        while (d > 10000.0f) {
            d /= 10.0f;
            ++exponent;
        }
        mantissa = qint16(s < 0 ? -qint32(d) : qint32(d));
    }
    quint8 *d = p.dest.address();
    (void)vmStoreWord16(ctx, d, quint16(mantissa));
    (void)vmStoreWord16(ctx, d + 2, quint16(exponent));
}

void scientificToReal(VmContext &ctx, quint16)
{
    const auto p = decodePair<quint32>(ctx, IecKind::Dword, IecKind::Real);
    if (!vmCheckDestination(ctx, p.dest.value, 1))
        return;
    const qint16 mantissa = qint16(p.s & 0xFFFF);
    const qint16 exponent = qint16(p.s >> 16);
    const float r = std::pow(10.0f, float(exponent)) * float(mantissa);
    (void)vmStoreWord32(ctx, p.dest.value, vmBitsOf(r));
}

enum class KindClass { Bool, Byte, Word, Dword, Real, Wide, Unknown };

KindClass classOf(int kind)
{
    switch (kind) {
    case IecKind::Bool: return KindClass::Bool;
    case IecKind::Byte: case IecKind::Sint: case IecKind::Usint: return KindClass::Byte;
    case IecKind::Word: case IecKind::Int: case IecKind::Uint: return KindClass::Word;
    case IecKind::Dword: case IecKind::Dint: case IecKind::Udint: return KindClass::Dword;
    case IecKind::Real: return KindClass::Real;
    case IecKind::Lword: case IecKind::Lint: case IecKind::Ulint: return KindClass::Wide;
    default: return KindClass::Unknown;
    }
}

qint64 extended(int kind, quint64 raw)
{
    switch (kind) {
    case IecKind::Sint: return qint8(raw);
    case IecKind::Int: return qint16(raw);
    case IecKind::Dint: return qint32(raw);
    case IecKind::Byte: case IecKind::Usint: return quint8(raw);
    case IecKind::Word: case IecKind::Uint: return quint16(raw);
    default: return quint32(raw);
    }
}

void anyTo(VmContext &ctx, quint16)
{
    qint16 kinds[2] = {0, 0};
    OperandSlot kindSlots[2] = {OperandSlot::valueOf(IecKind::Word, &kinds[0]),
                                OperandSlot::valueOf(IecKind::Word, &kinds[1])};
    (void)vmDecodeEach(ctx, kindSlots, 2);
    int sourceKind = kinds[0], destKind = kinds[1];
    if (sourceKind >= IecKind::Time && sourceKind <= IecKind::Dt)
        sourceKind = IecKind::Dword;
    if (destKind >= IecKind::Time && destKind <= IecKind::Dt)
        destKind = IecKind::Dword;
    const KindClass from = classOf(sourceKind), to = classOf(destKind);
    // Other kinds (a text, a structure) would not fit the value buffer.
    if (from == KindClass::Unknown || to == KindClass::Unknown) {
        vmSkipOperands(ctx, 2);
        vmReportOperandError(ctx);
        return;
    }
    quint64 raw = 0;
    OperandSlot slots[2] = {OperandSlot::valueOf(sourceKind, &raw), OperandSlot::locationOf(destKind)};
    if (!vmDecodeEach(ctx, slots, 2) && slots[1].value)
        return;  // a refused source, reported by the decoder, writes nothing
    const OperandSlot &d = slots[1];
    if (!vmCheckDestinationBytes(ctx, d.value, vmWriteBytes(destKind, d.bitInfo)) || to == KindClass::Wide)
        return;

    if (to == KindClass::Bool) {
        bool on;
        if (from == KindClass::Real) {
            on = !(vmRealOf(quint32(raw)) == 0.0f);
        } else if (from == KindClass::Bool || from == KindClass::Wide) {
            on = (raw >> slots[0].bitInfo) & 1;
        } else {
            on = extended(sourceKind, raw) != 0;
        }
        vmStoreBit(ctx, d.value, on, d.bitInfo);
        return;
    }
    if (from == KindClass::Bool || from == KindClass::Wide)
        return;

    quint64 bits;  // the result's low bits
    if (from == KindClass::Real) {
        const float f = vmRealOf(quint32(raw));
        if (to == KindClass::Real)
            bits = quint32(raw);
        else if (destKind == IecKind::Dint)
            bits = quint32(truncated32(std::round(f)));
        else
            bits = quint64(rounded64(f));
    } else {
        const qint64 v = extended(sourceKind, raw);
        bits = to == KindClass::Real ? vmBitsOf(float(v)) : quint64(v);
    }
    switch (to) {
    case KindClass::Byte: (void)vmStoreByte(ctx, d.value, quint8(bits)); break;
    case KindClass::Word: (void)vmStoreWord16(ctx, d.value, quint16(bits)); break;
    default: (void)vmStoreWord32(ctx, d.value, quint32(bits)); break;
    }
}

constexpr OpcodeBinding kBindings[] = {
    VM_WORDS_PAIR(0x0034, bcdWord<true>, "BinToBcdWord", 4),
    VM_WORDS_PAIR(0x0036, bcdWord<false>, "BcdToBinWord", 4),
    VM_OPS_PAIR(0x0035, bcdDouble<true>, "BinToBcdDoubleWord", 2),
    VM_OPS_PAIR(0x0037, bcdDouble<false>, "BcdToBinDoubleWord", 2),
    VM_WORDS_PAIR(0x0072, intToReal, "IntToReal", 4),
    VM_OPS_PAIR(0x0073, dintToReal, "DintToReal", 2),
    VM_OPS_PAIR(0x0112, realToInteger<false>, "RealToInt", 2),
    VM_OPS_PAIR(0x0113, realToInteger<true>, "RealToDint", 2),
    VM_OPS_PAIR(0x00FD, realToScientific, "RealToScientific", 2),
    VM_OPS_PAIR(0x00FF, scientificToReal, "ScientificToReal", 2),
    {CodeWord::AnyTo, anyTo, vmGatedOps("ANYTO", 4)},
};

} // namespace

const OpcodeFamily kNumberConversionsFamily = opcodeFamily(kBindings);
