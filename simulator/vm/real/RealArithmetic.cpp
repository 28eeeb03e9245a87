#include "RealArithmetic.h"

#include <vm/block/BlockElements.h>

#include <cfloat>
#include <cmath>

namespace {

enum class Op { Add, Subtract, Multiply, Divide };

template <Op op>
void binary(VmContext &ctx, quint16)
{
    quint32 a = 0, b = 0;
    OperandSlot slots[3] = {OperandSlot::valueOf(IecKind::Real, &a), OperandSlot::valueOf(IecKind::Real, &b),
                            OperandSlot::locationOf(IecKind::Real)};
    if (!vmDecodeEach(ctx, slots, 3) && slots[2].value)
        return;  // a refused source, reported by the decoder, writes nothing
    if (!vmCheckDestination(ctx, slots[2].value, 1))
        return;
    const float x = vmRealOf(a), y = vmRealOf(b);
    float r = 0;
    switch (op) {
    case Op::Add: r = x + y; break;
    case Op::Subtract: r = x - y; break;
    case Op::Multiply: r = x * y; break;
    case Op::Divide:
        if (y == 0.0f) {  // also -0; a NaN divisor is accepted
            vmReportOperandError(ctx);
            return;
        }
        r = x / y;
        break;
    }
    (void)vmStoreWord32(ctx, slots[2].value, vmBitsOf(r));
}

// A unary function with its refused inputs; comparisons with NaN are false,
// so a NaN passes and yields NaN.
struct Unary
{
    float (*apply)(float);
    bool (*refused)(float s, float result);
};

bool never(float, float) { return false; }

template <const Unary &u>
void unary(VmContext &ctx, quint16)
{
    quint32 s = 0;
    OperandSlot slots[2] = {OperandSlot::valueOf(IecKind::Real, &s), OperandSlot::locationOf(IecKind::Real)};
    if (!vmDecodeEach(ctx, slots, 2) && slots[1].value)
        return;
    if (!vmCheckDestination(ctx, slots[1].value, 1))
        return;
    const float x = vmRealOf(s);
    const float r = u.apply(x);
    if (u.refused(x, r)) {
        vmReportOperandError(ctx);
        return;
    }
    (void)vmStoreWord32(ctx, slots[1].value, vmBitsOf(r));
}

constexpr Unary kExp{[](float x) { return std::exp(x); },
                     [](float, float r) { return r < FLT_MIN || r >= FLT_MAX; }};
constexpr Unary kLn{[](float x) { return std::log(x); }, [](float s, float) { return s <= 0.0f; }};
constexpr Unary kLog{[](float x) { return std::log10(x); }, [](float s, float) { return s <= 0.0f; }};
constexpr Unary kSqrt{[](float x) { return std::sqrt(x); }, [](float s, float) { return s < 0.0f; }};
constexpr Unary kSin{[](float x) { return std::sin(x); }, never};
constexpr Unary kCos{[](float x) { return std::cos(x); }, never};
constexpr Unary kTan{[](float x) { return std::tan(x); }, never};
constexpr Unary kAsin{[](float x) { return std::asin(x); }, [](float s, float) { return s < -1.0f || s > 1.0f; }};
constexpr Unary kAcos{[](float x) { return std::acos(x); }, [](float s, float) { return s < -1.0f || s > 1.0f; }};
constexpr Unary kAtan{[](float x) { return std::atan(x); }, never};
constexpr Unary kDegToRad{[](float x) { return x * 0.017453292f; }, never};
constexpr Unary kRadToDeg{[](float x) { return x * 57.295776f; }, never};

constexpr OpcodeBinding kBindings[] = {
    VM_OPS_PAIR(0x0101, binary<Op::Add>, "AddReal", 3),
    VM_OPS_PAIR(0x0103, binary<Op::Subtract>, "SubtractReal", 3),
    VM_OPS_PAIR(0x0105, binary<Op::Multiply>, "MultiplyReal", 3),
    VM_OPS_PAIR(0x0107, binary<Op::Divide>, "DivideReal", 3),
    VM_OPS_PAIR(0x0109, unary<kExp>, "ExpReal", 2),
    VM_OPS_PAIR(0x010B, unary<kLn>, "LnReal", 2),
    VM_OPS_PAIR(0x010D, unary<kLog>, "LogReal", 2),
    VM_OPS_PAIR(0x010F, unary<kSqrt>, "SqrtReal", 2),
    VM_OPS_PAIR(0x0115, unary<kSin>, "SinReal", 2),
    VM_OPS_PAIR(0x0117, unary<kCos>, "CosReal", 2),
    VM_OPS_PAIR(0x0119, unary<kTan>, "TanReal", 2),
    VM_OPS_PAIR(0x011B, unary<kAsin>, "AsinReal", 2),
    VM_OPS_PAIR(0x011D, unary<kAcos>, "AcosReal", 2),
    VM_OPS_PAIR(0x011F, unary<kAtan>, "AtanReal", 2),
    VM_OPS_PAIR(0x0121, unary<kDegToRad>, "DegToRad", 2),
    VM_OPS_PAIR(0x0123, unary<kRadToDeg>, "RadToDeg", 2),
};

} // namespace

const OpcodeFamily kRealArithmeticFamily = opcodeFamily(kBindings);
