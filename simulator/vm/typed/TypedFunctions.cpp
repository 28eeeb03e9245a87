#include "TypedFunctions.h"

#include <vm/block/BlockElements.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

enum class Fn : quint8 {
    Abs, Neg, Not, Move, Mod, Div, Sub, Expt, Shl, Shr, Rol, Ror,
    Gt, Ge, Eq, Le, Lt, Ne, Sel, Limit,
    Add, Mul, And, Or, Xor, Max, Min, Mux,
};
enum class Ty : quint8 { Bool, Byte, Sint, Word, Int, Dword, Dint, Real };

// What a code is: operation, data type, the slot its type check examines
// (-1 none; for the variadic forms 0 = the last input, 1 = OUT) and, for
// the comparisons, whether the BOOL destination check covers two words.
struct TypedFunction
{
    quint16 code;
    const char *name;
    Fn fn;
    Ty ty;
    qint8 checkSlot;
    bool wideBoolDest = false;
};

int kindOf(Ty t)
{
    static constexpr int kKinds[] = {IecKind::Bool, IecKind::Byte, IecKind::Sint, IecKind::Word,
                                     IecKind::Int,  IecKind::Dword, IecKind::Dint, IecKind::Real};
    return kKinds[int(t)];
}

int widthOf(Ty t)
{
    switch (t) {
    case Ty::Bool: return 1;
    case Ty::Byte: case Ty::Sint: return 8;
    case Ty::Word: case Ty::Int: return 16;
    default: return 32;
    }
}

bool isSigned(Ty t) { return t == Ty::Sint || t == Ty::Int || t == Ty::Dint; }

// The raw source bytes as an integer of the type's width and signedness.
qint64 integerOf(Ty t, quint64 raw, bool asSigned)
{
    switch (widthOf(t)) {
    case 8: return asSigned ? qint64(qint8(raw)) : qint64(quint8(raw));
    case 16: return asSigned ? qint64(qint16(raw)) : qint64(quint16(raw));
    default: return asSigned ? qint64(qint32(raw)) : qint64(quint32(raw));
    }
}

// A source operand: its bytes, and for a BOOL the bit within the word.
struct Source
{
    quint64 raw = 0;
    quint8 bitInfo = 0;
    bool bit() const { return (raw >> bitInfo) & 1; }
    float real() const { return vmRealOf(quint32(raw)); }
};

void storeResult(VmContext &ctx, const OperandSlot &out, Ty t, quint64 r)
{
    switch (widthOf(t)) {
    case 1: vmStoreBit(ctx, out.value, r & 1, out.bitInfo); break;
    case 8: (void)vmStoreByte(ctx, out.value, quint8(r)); break;
    case 16: (void)vmStoreWord16(ctx, out.value, quint16(r)); break;
    default: (void)vmStoreWord32(ctx, out.value, quint32(r)); break;
    }
}

bool typesMatch(VmContext &ctx, const OperandSlot &slot)
{
    if (vmOperandTypesMatch(ctx, &slot, 2, 1))
        return true;
    vmReportOperandError(ctx, VmError::TypeMismatch);
    return false;
}

const TypedFunction *lookupFunction(quint16 code);

constexpr int operandCount(Fn fn)
{
    switch (fn) {
    case Fn::Abs: case Fn::Neg: case Fn::Not: case Fn::Move: return 2;
    case Fn::Sel: case Fn::Limit: return 4;
    default: return 3;
    }
}

bool isComparison(Fn fn) { return fn >= Fn::Gt && fn <= Fn::Ne; }

bool compare(Fn fn, Ty t, const Source &a, const Source &b)
{
    if (t == Ty::Bool)
        return a.bit() == b.bit();
    if (t == Ty::Real) {
        const float x = a.real(), y = b.real();
        switch (fn) {
        case Fn::Gt: return x > y;
        case Fn::Ge: return x >= y;
        case Fn::Eq: return x == y;
        case Fn::Le: return x <= y;
        case Fn::Lt: return x < y;
        default: return x != y;
        }
    }
    const qint64 x = integerOf(t, a.raw, isSigned(t)), y = integerOf(t, b.raw, isSigned(t));
    switch (fn) {
    case Fn::Gt: return x > y;
    case Fn::Ge: return x >= y;
    case Fn::Eq: return x == y;
    case Fn::Le: return x <= y;
    case Fn::Lt: return x < y;
    default: return x != y;
    }
}

// The instructions with a fixed number of operands; the dispatch has
// already tested the accumulator.
void fixedFunction(VmContext &ctx, quint16 word)
{
    const TypedFunction &f = *lookupFunction(word);
    const int n = operandCount(f.fn);
    Source src[3];
    OperandSlot slots[4];
    for (int i = 0; i < n - 1; ++i) {
        Ty t = f.ty;
        if (i == 1 && f.fn >= Fn::Shl && f.fn <= Fn::Ror)
            t = Ty::Word;
        else if (i == 0 && f.fn == Fn::Sel)
            t = Ty::Bool;
        slots[i] = OperandSlot::valueOf(kindOf(t), &src[i].raw);
    }
    const Ty outTy = isComparison(f.fn) ? Ty::Bool : f.ty;
    slots[n - 1] = OperandSlot::locationOf(kindOf(outTy));
    (void)vmDecodeEach(ctx, slots, n);
    for (int i = 0; i < n - 1; ++i)
        src[i].bitInfo = slots[i].bitInfo;
    const OperandSlot &out = slots[n - 1];
    const int bytes = f.wideBoolDest ? 4 : vmWriteBytes(out.type, out.bitInfo);
    if (!vmCheckDestinationBytes(ctx, out.value, bytes))
        return;
    if (f.checkSlot >= 0 && !typesMatch(ctx, slots[f.checkSlot]))
        return;

    const int w = widthOf(f.ty);
    const quint64 mask = w == 64 ? ~0ull : (quint64(1) << w) - 1;
    const qint64 a = integerOf(f.ty, src[0].raw, isSigned(f.ty));
    quint64 r = 0;
    switch (f.fn) {
    case Fn::Abs:
        r = f.ty == Ty::Real ? (src[0].raw & 0x7FFFFFFFu) : quint64(a < 0 ? -a : a);
        break;
    case Fn::Neg: r = quint64(-a); break;
    case Fn::Not: r = f.ty == Ty::Bool ? !src[0].bit() : ~src[0].raw; break;
    case Fn::Move: r = f.ty == Ty::Bool ? src[0].bit() : src[0].raw; break;
    case Fn::Mod: {
        const qint64 x = integerOf(f.ty, src[0].raw, true), y = integerOf(f.ty, src[1].raw, true);
        r = y == 0 ? 0 : quint64(x % y);  // 64-bit arithmetic: MIN % -1 is 0, no trap
        break;
    }
    case Fn::Div: {
        const qint64 x = integerOf(f.ty, src[0].raw, true), y = integerOf(f.ty, src[1].raw, true);
        if (y == 0) {
            plcBitSet(Device::SM_DivideByZeroReal);
            vmReportOperandError(ctx, VmError::DivisionByZero);
            return;
        }
        r = quint64(x / y);
        break;
    }
    case Fn::Sub: r = src[0].raw - src[1].raw; break;
    case Fn::Expt: r = vmBitsOf(std::pow(src[0].real(), src[1].real())); break;
    case Fn::Shl: case Fn::Shr: {
        // A count of the width or more shifts every bit out, the count read without sign.
        const int k = quint16(src[1].raw);
        const quint64 v = src[0].raw & mask;
        r = k >= w ? 0 : f.fn == Fn::Shl ? v << k : v >> k;
        break;
    }
    case Fn::Rol: case Fn::Ror: {
        const int k = ((qint16(src[1].raw) % w) + w) % w;
        const quint64 v = src[0].raw & mask;
        const int left = f.fn == Fn::Rol ? k : (w - k) % w;
        r = left ? (v << left) | (v >> (w - left)) : v;
        break;
    }
    case Fn::Sel: r = src[0].bit() ? src[2].raw : src[1].raw; break;
    case Fn::Limit: {
        const Source &mn = src[0], &in = src[1], &mx = src[2];
        if (f.ty == Ty::Real) {
            const float lo = mn.real(), v = in.real(), hi = mx.real();
            r = lo > hi ? mx.raw : lo > v ? mn.raw : hi < v ? mx.raw : in.raw;
        } else {
            const bool s = isSigned(f.ty);
            const qint64 lo = integerOf(f.ty, mn.raw, s), v = integerOf(f.ty, in.raw, s),
                         hi = integerOf(f.ty, mx.raw, s);
            r = quint64(lo > hi ? hi : v < lo ? lo : v > hi ? hi : v);
        }
        break;
    }
    default:
        r = compare(f.fn, f.ty, src[0], src[1]);
        break;
    }
    storeResult(ctx, out, outTy, r);
}

constexpr int kMaxCount = 128;

// The functions with a count operand. A count above 128, or below 0 where
// the skip over COUNT + 1 operands would be meaningless, is refused on both
// paths and leaves the code pointer behind COUNT.
bool readCount(VmContext &ctx, qint16 &count)
{
    OperandSlot slot = OperandSlot::valueOf(IecKind::Word, &count);
    (void)vmDecodeEach(ctx, &slot, 1);
    if (count >= 0 && count <= kMaxCount)
        return true;
    vmReportOperandError(ctx);
    return false;
}

void variadicFunction(VmContext &ctx, quint16 word)
{
    const TypedFunction &f = *lookupFunction(word);
    qint16 count = 0;
    if (!readCount(ctx, count))
        return;
    if (!(ctx.accumulator & 1)) {
        vmSkipOperands(ctx, count + 1);
        return;
    }
    Source in;
    OperandSlot input = OperandSlot::valueOf(kindOf(f.ty), &in.raw);
    auto next = [&]() {
        in.raw = 0;
        (void)vmDecodeEach(ctx, &input, 1);
        in.bitInfo = input.bitInfo;
    };
    const bool real = f.ty == Ty::Real;
    const bool boolean = f.ty == Ty::Bool;
    quint64 r = 0;
    switch (f.fn) {
    case Fn::Add: case Fn::Mul: {
        const bool add = f.fn == Fn::Add;
        float fr = add ? 0.0f : 1.0f;
        r = add ? 0 : 1;
        for (int i = 0; i < count; ++i) {
            next();
            if (real)
                fr = add ? fr + in.real() : fr * in.real();
            else
                r = add ? r + in.raw : r * in.raw;
        }
        if (real)
            r = vmBitsOf(fr);
        break;
    }
    case Fn::And: case Fn::Or: case Fn::Xor: {
        next();
        r = boolean ? in.bit() : in.raw;
        for (int i = 1; i < count; ++i) {
            next();
            const quint64 v = boolean ? in.bit() : in.raw;
            r = f.fn == Fn::And ? r & v : f.fn == Fn::Or ? r | v : r ^ v;
        }
        break;
    }
    case Fn::Max: case Fn::Min: {
        const bool max = f.fn == Fn::Max;
        next();
        Source best = in;
        for (int i = 1; i < count; ++i) {
            next();
            const bool better = real ? (max ? in.real() > best.real() : in.real() < best.real())
                                     : (max ? integerOf(f.ty, in.raw, isSigned(f.ty))
                                                  > integerOf(f.ty, best.raw, isSigned(f.ty))
                                            : integerOf(f.ty, in.raw, isSigned(f.ty))
                                                  < integerOf(f.ty, best.raw, isSigned(f.ty)));
            if (better)
                best = in;
        }
        r = best.raw;
        break;
    }
    default: {  // MUX
        qint16 k = 0;
        OperandSlot selector = OperandSlot::valueOf(IecKind::Word, &k);
        (void)vmDecodeEach(ctx, &selector, 1);
        const int wanted = f.ty == Ty::Byte ? int(qint8(k)) : int(k);
        for (int i = 0; i < count - 1; ++i) {
            next();
            if (i == wanted)
                r = in.raw;
        }
        break;
    }
    }
    OperandSlot out = OperandSlot::locationOf(kindOf(f.ty));
    (void)vmDecodeEach(ctx, &out, 1);
    if (!vmCheckDestinationBytes(ctx, out.value, vmWriteBytes(out.type, out.bitInfo)))
        return;
    if (f.checkSlot >= 0 && !typesMatch(ctx, f.checkSlot == 0 ? input : out))
        return;
    storeResult(ctx, out, f.ty, r);
}

constexpr qint8 kNone = -1;

constexpr TypedFunction kFunctions[] = {
    {0x9100, "ABS_SINT", Fn::Abs, Ty::Sint, kNone},
    {0x9101, "ABS_INT", Fn::Abs, Ty::Int, kNone},
    {0x9102, "ABS_DINT", Fn::Abs, Ty::Dint, kNone},
    {0x9103, "ABS_REAL", Fn::Abs, Ty::Real, kNone},
    {0x9111, "NEG_BYTE", Fn::Neg, Ty::Byte, 0},
    {0x9112, "NEG_WORD", Fn::Neg, Ty::Word, 0},
    {0x9113, "NEG_DWORD", Fn::Neg, Ty::Dword, 0},
    {0x9124, "MOD_BYTE", Fn::Mod, Ty::Byte, 0},
    {0x9125, "MOD_WORD", Fn::Mod, Ty::Word, 0},
    {0x9126, "MOD_DWORD", Fn::Mod, Ty::Dword, 0},
    {0x912A, "EXPT_REAL", Fn::Expt, Ty::Real, kNone},
    {0x912D, "SHL_BYTE", Fn::Shl, Ty::Byte, 0},
    {0x912E, "SHL_WORD", Fn::Shl, Ty::Word, 0},
    {0x912F, "SHL_DWORD", Fn::Shl, Ty::Dword, 0},
    {0x9131, "SHR_BYTE", Fn::Shr, Ty::Byte, 0},
    {0x9132, "SHR_WORD", Fn::Shr, Ty::Word, 0},
    {0x9133, "SHR_DWORD", Fn::Shr, Ty::Dword, 0},
    {0x9138, "ROL_BYTE", Fn::Rol, Ty::Byte, 0},
    {0x9139, "ROL_WORD", Fn::Rol, Ty::Word, 0},
    {0x913A, "ROL_DWORD", Fn::Rol, Ty::Dword, 0},
    {0x913D, "ROR_BYTE", Fn::Ror, Ty::Byte, 0},
    {0x913E, "ROR_WORD", Fn::Ror, Ty::Word, 0},
    {0x913F, "ROR_DWORD", Fn::Ror, Ty::Dword, 0},
    {0x9142, "ADD_BYTE", Fn::Add, Ty::Byte, 0},
    {0x9143, "ADD_WORD", Fn::Add, Ty::Word, 0},
    {0x9144, "ADD_DWORD", Fn::Add, Ty::Dword, 0},
    {0x9145, "ADD_REAL", Fn::Add, Ty::Real, kNone},
    {0x9148, "SUB_BYTE", Fn::Sub, Ty::Byte, 0},
    {0x9150, "MUL_BYTE", Fn::Mul, Ty::Byte, 0},
    {0x9151, "MUL_WORD", Fn::Mul, Ty::Word, 0},
    {0x9152, "MUL_DWORD", Fn::Mul, Ty::Dword, 0},
    {0x9156, "MUL_REAL", Fn::Mul, Ty::Real, kNone},
    {0x9158, "DIV_BYTE", Fn::Div, Ty::Byte, 0},
    {0x9160, "MOVE_BYTE", Fn::Move, Ty::Byte, 0},
    {0x9162, "MOVE_BOOL", Fn::Move, Ty::Bool, kNone},
    {0x9167, "AND_BYTE", Fn::And, Ty::Byte, 0},
    {0x9168, "AND_WORD", Fn::And, Ty::Word, 0},
    {0x9169, "AND_DWORD", Fn::And, Ty::Dword, 0},
    {0x916B, "AND_BOOL", Fn::And, Ty::Bool, kNone},
    {0x9170, "OR_BYTE", Fn::Or, Ty::Byte, 0},
    {0x9171, "OR_WORD", Fn::Or, Ty::Word, 0},
    {0x9172, "OR_DWORD", Fn::Or, Ty::Dword, 0},
    {0x9173, "OR_BOOL", Fn::Or, Ty::Bool, kNone},
    {0x9174, "XOR_BYTE", Fn::Xor, Ty::Byte, 0},
    {0x9175, "XOR_WORD", Fn::Xor, Ty::Word, 0},
    {0x9176, "XOR_DWORD", Fn::Xor, Ty::Dword, 0},
    {0x9179, "XOR_BOOL", Fn::Xor, Ty::Bool, kNone},
    {0x917B, "NOT_BOOL", Fn::Not, Ty::Bool, kNone},
    {0x917C, "NOT_BYTE", Fn::Not, Ty::Byte, 0},
    {0x917D, "NOT_WORD", Fn::Not, Ty::Word, 0},
    {0x917E, "NOT_DWORD", Fn::Not, Ty::Dword, 0},
    {0x9182, "SEL_BYTE", Fn::Sel, Ty::Byte, 0},
    {0x9183, "SEL_WORD", Fn::Sel, Ty::Word, 0},
    {0x9184, "SEL_DWORD", Fn::Sel, Ty::Dword, 0},
    {0x9186, "SEL_REAL", Fn::Sel, Ty::Real, kNone},
    {0x918A, "MAX_SINT", Fn::Max, Ty::Sint, kNone},
    {0x918B, "MAX_INT", Fn::Max, Ty::Int, kNone},
    {0x918C, "MAX_DINT", Fn::Max, Ty::Dint, kNone},
    {0x918E, "MAX_REAL", Fn::Max, Ty::Real, kNone},
    {0x9192, "MIN_SINT", Fn::Min, Ty::Sint, kNone},
    {0x9193, "MIN_INT", Fn::Min, Ty::Int, kNone},
    {0x9194, "MIN_DINT", Fn::Min, Ty::Dint, kNone},
    {0x9196, "MIN_REAL", Fn::Min, Ty::Real, kNone},
    {0x919A, "LIMIT_SINT", Fn::Limit, Ty::Sint, kNone},
    {0x919B, "LIMIT_INT", Fn::Limit, Ty::Int, kNone},
    {0x919C, "LIMIT_DINT", Fn::Limit, Ty::Dint, kNone},
    {0x919E, "LIMIT_REAL", Fn::Limit, Ty::Real, kNone},
    {0x91A2, "MUX_BYTE", Fn::Mux, Ty::Byte, 1},
    {0x91A3, "MUX_WORD", Fn::Mux, Ty::Word, 1},
    {0x91A4, "MUX_DWORD", Fn::Mux, Ty::Dword, 1},
    {0x91A6, "MUX_REAL", Fn::Mux, Ty::Real, kNone},
    {0x91AA, "GT_SINT", Fn::Gt, Ty::Sint, kNone},
    {0x91B2, "GE_SINT", Fn::Ge, Ty::Sint, kNone},
    {0x91BA, "EQ_SINT", Fn::Eq, Ty::Sint, kNone},
    {0x91BB, "EQ_BOOL", Fn::Eq, Ty::Bool, kNone},
    {0x91C2, "LE_SINT", Fn::Le, Ty::Sint, kNone},
    {0x91CA, "LT_SINT", Fn::Lt, Ty::Sint, kNone},
    {0x91D2, "NE_SINT", Fn::Ne, Ty::Sint, kNone},
    {0x9210, "MOVE_BYTE", Fn::Move, Ty::Byte, 0},
    {0x9211, "MOVE_WORD", Fn::Move, Ty::Word, 0},
    {0x9212, "MOVE_DWORD", Fn::Move, Ty::Dword, 0},
    {0x9213, "MAX_BYTE", Fn::Max, Ty::Byte, 1},
    {0x9214, "MAX_WORD", Fn::Max, Ty::Word, 1},
    {0x9215, "MAX_DWORD", Fn::Max, Ty::Dword, 1},
    {0x9216, "MIN_BYTE", Fn::Min, Ty::Byte, 1},
    {0x9217, "MIN_WORD", Fn::Min, Ty::Word, 1},
    {0x9218, "MIN_DWORD", Fn::Min, Ty::Dword, 1},
    {0x9219, "LIMIT_BYTE", Fn::Limit, Ty::Byte, 0},
    {0x921A, "LIMIT_WORD", Fn::Limit, Ty::Word, 0},
    {0x921B, "LIMIT_DWORD", Fn::Limit, Ty::Dword, 0},
    {0x921C, "GT_BYTE", Fn::Gt, Ty::Byte, 0},
    {0x921D, "GT_WORD", Fn::Gt, Ty::Word, 0},
    {0x921E, "GT_DWORD", Fn::Gt, Ty::Dword, 0, true},
    {0x921F, "GE_BYTE", Fn::Ge, Ty::Byte, 0},
    {0x9220, "GE_WORD", Fn::Ge, Ty::Word, 0},
    {0x9221, "GE_DWORD", Fn::Ge, Ty::Dword, 0, true},
    {0x9222, "EQ_BYTE", Fn::Eq, Ty::Byte, 0},
    {0x9223, "EQ_WORD", Fn::Eq, Ty::Word, 0},
    {0x9224, "EQ_DWORD", Fn::Eq, Ty::Dword, 0, true},
    {0x9225, "LE_BYTE", Fn::Le, Ty::Byte, 0},
    {0x9226, "LE_WORD", Fn::Le, Ty::Word, 0},
    {0x9227, "LE_DWORD", Fn::Le, Ty::Dword, 0, true},
    {0x9228, "LT_BYTE", Fn::Lt, Ty::Byte, 0},
    {0x9229, "LT_WORD", Fn::Lt, Ty::Word, 0},
    {0x922A, "LT_DWORD", Fn::Lt, Ty::Dword, 0, true},
    {0x922B, "NE_BYTE", Fn::Ne, Ty::Byte, 0},
    {0x922C, "NE_WORD", Fn::Ne, Ty::Word, 0},
    {0x922D, "NE_DWORD", Fn::Ne, Ty::Dword, 0},
};

constexpr int kFunctionCount = int(sizeof kFunctions / sizeof kFunctions[0]);

const TypedFunction *lookupFunction(quint16 code)
{
    // Sorted by code.
    const TypedFunction *e = std::lower_bound(std::begin(kFunctions), std::end(kFunctions), code,
                                              [](const TypedFunction &f, quint16 c) { return f.code < c; });
    return e;
}

constexpr bool isVariadic(Fn fn) { return fn >= Fn::Add; }

constexpr OpcodeBinding bindingOf(const TypedFunction &f)
{
    return isVariadic(f.fn) ? OpcodeBinding{f.code, variadicFunction, vmAlwaysInputs(f.name)}
                            : OpcodeBinding{f.code, fixedFunction, vmGatedOps(f.name, quint8(operandCount(f.fn)))};
}

template <size_t... I>
constexpr std::array<OpcodeBinding, kFunctionCount> bindingsOf(std::index_sequence<I...>)
{
    return {{bindingOf(kFunctions[I])...}};
}

constexpr std::array<OpcodeBinding, kFunctionCount> kBindings =
    bindingsOf(std::make_index_sequence<kFunctionCount>());

} // namespace

const OpcodeFamily kTypedFunctionsFamily = {kBindings.data(), kFunctionCount};
