#include "IntegerArithmetic.h"

#include <vm/core/Operands.h>

namespace {

enum class Op { Add, Subtract, Multiply, Divide };

template <typename T>
struct Sources
{
    T s1 = 0;
    T s2 = 0;
    OperandSlot dest = OperandSlot::locationOf(0);
};

template <typename T>
Sources<T> decodeSources(VmContext &ctx, int kind)
{
    Sources<T> s;
    OperandSlot slots[3] = {OperandSlot::valueOf(kind, &s.s1), OperandSlot::valueOf(kind, &s.s2),
                            OperandSlot::locationOf(kind)};
    // A refused source, reported by the decoder, leaves the destination as it was.
    const bool decoded = vmDecodeEach(ctx, slots, 3);
    s.dest = slots[2];
    if (!decoded)
        s.dest.value = nullptr;
    return s;
}

bool divisorIsZero(VmContext &ctx, qint64 divisor)
{
    if (divisor != 0)
        return false;
    plcBitSet(Device::SM_DivideByZero);
    vmOperationError(ctx, Device::SM_OperandError, VmError::DivisionByZero);
    return true;
}

template <Op op>
void word16(VmContext &ctx, quint16)
{
    const Sources<qint16> s = decodeSources<qint16>(ctx, IecKind::Word);
    const int extra = op == Op::Multiply ? 1 : 0;
    if (!vmCheckDestination(ctx, s.dest.value, extra))
        return;
    const qint32 a = s.s1, b = s.s2;
    switch (op) {
    case Op::Add:
        (void)vmStoreWord16(ctx, s.dest.value, quint16(a + b), s.dest.bitInfo);
        break;
    case Op::Subtract:
        (void)vmStoreWord16(ctx, s.dest.value, quint16(a - b), s.dest.bitInfo);
        break;
    case Op::Multiply:
        (void)vmStoreWord32(ctx, s.dest.value, quint32(a * b), s.dest.bitInfo);
        break;
    case Op::Divide:
        if (divisorIsZero(ctx, b))
            return;
        if (s.dest.bitInfo && (s.dest.bitInfo >> 4) != 4)
            return;
        (void)vmStoreWord16(ctx, s.dest.value, quint16(a / b), s.dest.bitInfo);
        break;
    }
}

template <Op op>
void word32(VmContext &ctx, quint16)
{
    const Sources<qint32> s = decodeSources<qint32>(ctx, IecKind::Dword);
    const int extra = op == Op::Multiply ? 3 : 1;
    if (!vmCheckDestination(ctx, s.dest.value, extra))
        return;
    const qint64 a = s.s1, b = s.s2;
    switch (op) {
    case Op::Add:
        (void)vmStoreWord32(ctx, s.dest.value, quint32(a + b), s.dest.bitInfo);
        break;
    case Op::Subtract:
        (void)vmStoreWord32(ctx, s.dest.value, quint32(a - b), s.dest.bitInfo);
        break;
    case Op::Multiply:
        (void)vmStoreWord64(ctx, s.dest.value, quint64(a * b));
        break;
    case Op::Divide:
        if (divisorIsZero(ctx, b))
            return;
        if (s.dest.bitInfo && (s.dest.bitInfo >> 4) != 8)
            return;
        (void)vmStoreWord32(ctx, s.dest.value, quint32(a / b), s.dest.bitInfo);  // MIN / -1 stays MIN
        break;
    }
}

constexpr OpcodeTraits gated16(const char *name) { return {name, ExecForm::Gated, SkipBy::Words, 6}; }
constexpr OpcodeTraits pulse16(const char *name) { return {name, ExecForm::Pulse, SkipBy::Words, 6}; }
constexpr OpcodeTraits gated32(const char *name) { return {name, ExecForm::Gated, SkipBy::Operands, 3}; }
constexpr OpcodeTraits pulse32(const char *name) { return {name, ExecForm::Pulse, SkipBy::Operands, 3}; }

constexpr OpcodeBinding kBindings[] = {
    {0x0038, word16<Op::Add>, gated16("AddWord")},
    {0x1038, word16<Op::Add>, pulse16("AddWord")},
    {0x0039, word32<Op::Add>, gated32("AddDoubleWord")},
    {0x1039, word32<Op::Add>, pulse32("AddDoubleWord")},
    {0x003A, word16<Op::Subtract>, gated16("SubtractWord")},
    {0x103A, word16<Op::Subtract>, pulse16("SubtractWord")},
    {0x003B, word32<Op::Subtract>, gated32("SubtractDoubleWord")},
    {0x103B, word32<Op::Subtract>, pulse32("SubtractDoubleWord")},
    {0x003C, word16<Op::Multiply>, gated16("MultiplyWord")},
    {0x103C, word16<Op::Multiply>, pulse16("MultiplyWord")},
    {0x003D, word32<Op::Multiply>, gated32("MultiplyDoubleWord")},
    {0x103D, word32<Op::Multiply>, pulse32("MultiplyDoubleWord")},
    {0x003E, word16<Op::Divide>, gated16("DivideWord")},
    {0x103E, word16<Op::Divide>, pulse16("DivideWord")},
    {0x003F, word32<Op::Divide>, gated32("DivideDoubleWord")},
    {0x103F, word32<Op::Divide>, pulse32("DivideDoubleWord")},
};

} // namespace

const OpcodeFamily kIntegerArithmeticFamily = opcodeFamily(kBindings);
