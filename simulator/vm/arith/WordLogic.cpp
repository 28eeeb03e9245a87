#include "WordLogic.h"

#include <vm/core/Operands.h>

namespace {

enum class Rmw { Increment, Decrement, Negate };
enum class Logic { And, Or, Xor };

template <typename T>
T applyRmw(Rmw op, T v)
{
    using U = std::make_unsigned_t<T>;
    switch (op) {
    case Rmw::Increment: return T(U(v) + 1);
    case Rmw::Decrement: return T(U(v) - 1);
    case Rmw::Negate: return T(U(0) - U(v));
    }
    return v;
}

template <typename T>
T applyLogic(Logic op, T a, T b)
{
    switch (op) {
    case Logic::And: return T(a & b);
    case Logic::Or: return T(a | b);
    case Logic::Xor: return T(a ^ b);
    }
    return a;
}

constexpr bool isWide(int kind) { return kind == IecKind::Dword; }

template <typename T>
void store(VmContext &ctx, void *p, T v, quint8 bitInfo)
{
    if constexpr (sizeof(T) == 2)
        (void)vmStoreWord16(ctx, p, quint16(v), bitInfo);
    else
        (void)vmStoreWord32(ctx, p, quint32(v), bitInfo);
}

template <typename T, int kind, Rmw op>
void readModifyWrite(VmContext &ctx, quint16)
{
    OperandSlot d = OperandSlot::locationOf(kind, 2);
    (void)vmDecodeEach(ctx, &d, 1);
    // The 32-bit forms check 8 bytes: the width of a Kn group's 64-bit read.
    if (!vmCheckDestination(ctx, d.value, isWide(kind) ? 3 : 0))
        return;
    const int digits = d.bitInfo >> 4;
    if (d.bitInfo && digits != (isWide(kind) ? 8 : 4))
        return;  // only a full 4- or 8-digit group takes the result
    const T v = d.bitInfo ? T(vmReadKnGroup(d.value, d.bitInfo, isWide(kind)))
                          : (isWide(kind) ? T(readLe32(d.value)) : T(readLe16(d.value)));
    store(ctx, d.value, applyRmw(op, v), d.bitInfo);
}

template <typename T, int kind>
void invert(VmContext &ctx, quint16)
{
    T s = 0;
    OperandSlot slots[2] = {OperandSlot::valueOf(kind, &s), OperandSlot::locationOf(kind)};
    if (!vmDecodeEach(ctx, slots, 2) && slots[1].value)
        return;  // a refused source, reported by the decoder, writes nothing
    if (!vmCheckInside(ctx, slots[1].value, isWide(kind) ? 1 : 0))
        return;
    store(ctx, slots[1].value, T(~s), slots[1].bitInfo);
}

template <typename T, int kind, Logic op>
void logic(VmContext &ctx, quint16)
{
    T a = 0, b = 0;
    OperandSlot slots[3] = {OperandSlot::valueOf(kind, &a), OperandSlot::valueOf(kind, &b),
                            OperandSlot::locationOf(kind)};
    if (!vmDecodeEach(ctx, slots, 3) && slots[2].value)
        return;
    if (!vmCheckInside(ctx, slots[2].value, isWide(kind) ? 1 : 0))
        return;
    store(ctx, slots[2].value, applyLogic(op, a, b), slots[2].bitInfo);
}

template <typename T, int kind>
void exchange(VmContext &ctx, quint16)
{
    OperandSlot slots[2] = {OperandSlot::locationOf(kind, 2), OperandSlot::locationOf(kind, 2)};
    (void)vmDecodeEach(ctx, slots, 2);
    const int extra = isWide(kind) ? 1 : 0;
    if (!vmCheckInside(ctx, slots[0].value, extra) || !vmCheckInside(ctx, slots[1].value, extra))
        return;
    const T a = isWide(kind) ? T(readLe32(slots[0].value)) : T(readLe16(slots[0].value));
    const T b = isWide(kind) ? T(readLe32(slots[1].value)) : T(readLe16(slots[1].value));
    store(ctx, slots[0].value, b, 0);
    store(ctx, slots[1].value, a, 0);
}

using W = qint16;
using DW = qint32;
constexpr int kW = IecKind::Word;
constexpr int kDW = IecKind::Dword;

constexpr OpcodeTraits gw(const char *n, quint8 w) { return {n, ExecForm::Gated, SkipBy::Words, w}; }
constexpr OpcodeTraits pw(const char *n, quint8 w) { return {n, ExecForm::Pulse, SkipBy::Words, w}; }
constexpr OpcodeTraits go(const char *n, quint8 c) { return {n, ExecForm::Gated, SkipBy::Operands, c}; }
constexpr OpcodeTraits po(const char *n, quint8 c) { return {n, ExecForm::Pulse, SkipBy::Operands, c}; }

constexpr OpcodeBinding kBindings[] = {
    {0x0040, readModifyWrite<W, kW, Rmw::Increment>, gw("IncrementWord", 2)},
    {0x1040, readModifyWrite<W, kW, Rmw::Increment>, pw("IncrementWord", 2)},
    {0x0041, readModifyWrite<DW, kDW, Rmw::Increment>, gw("IncrementDoubleWord", 2)},
    {0x1041, readModifyWrite<DW, kDW, Rmw::Increment>, pw("IncrementDoubleWord", 2)},
    {0x0042, readModifyWrite<W, kW, Rmw::Decrement>, gw("DecrementWord", 2)},
    {0x1042, readModifyWrite<W, kW, Rmw::Decrement>, pw("DecrementWord", 2)},
    {0x0043, readModifyWrite<DW, kDW, Rmw::Decrement>, gw("DecrementDoubleWord", 2)},
    {0x1043, readModifyWrite<DW, kDW, Rmw::Decrement>, pw("DecrementDoubleWord", 2)},
    {0x004A, readModifyWrite<W, kW, Rmw::Negate>, gw("NegateWord", 2)},
    {0x104A, readModifyWrite<W, kW, Rmw::Negate>, pw("NegateWord", 2)},
    {0x004B, readModifyWrite<DW, kDW, Rmw::Negate>, gw("NegateDoubleWord", 2)},
    {0x104B, readModifyWrite<DW, kDW, Rmw::Negate>, pw("NegateDoubleWord", 2)},
    {0x002C, invert<W, kW>, gw("InvertWord", 4)},
    {0x102C, invert<W, kW>, pw("InvertWord", 4)},
    {0x002D, invert<DW, kDW>, go("InvertDoubleWord", 2)},
    {0x102D, invert<DW, kDW>, po("InvertDoubleWord", 2)},
    {0x0044, logic<W, kW, Logic::And>, gw("AndWord", 6)},
    {0x1044, logic<W, kW, Logic::And>, pw("AndWord", 6)},
    {0x0045, logic<DW, kDW, Logic::And>, go("AndDoubleWord", 3)},
    {0x1045, logic<DW, kDW, Logic::And>, po("AndDoubleWord", 3)},
    {0x0046, logic<W, kW, Logic::Or>, gw("OrWord", 6)},
    {0x1046, logic<W, kW, Logic::Or>, pw("OrWord", 6)},
    {0x0047, logic<DW, kDW, Logic::Or>, go("OrDoubleWord", 3)},
    {0x1047, logic<DW, kDW, Logic::Or>, po("OrDoubleWord", 3)},
    {0x0048, logic<W, kW, Logic::Xor>, gw("XorWord", 6)},
    {0x1048, logic<W, kW, Logic::Xor>, pw("XorWord", 6)},
    {0x0049, logic<DW, kDW, Logic::Xor>, go("XorDoubleWord", 3)},
    {0x1049, logic<DW, kDW, Logic::Xor>, po("XorDoubleWord", 3)},
    {0x0032, exchange<W, kW>, gw("ExchangeWord", 4)},
    {0x1032, exchange<W, kW>, pw("ExchangeWord", 4)},
    {0x0033, exchange<DW, kDW>, gw("ExchangeDoubleWord", 4)},
    {0x1033, exchange<DW, kDW>, pw("ExchangeDoubleWord", 4)},
};

} // namespace

const OpcodeFamily kWordLogicFamily = opcodeFamily(kBindings);
