#include "IecEvaluation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

namespace {

using Outcome = IecEvaluation::Outcome;
using Value = IecEvaluation::Value;

// A literal, or an expression of literals alone, which the build may fold.
bool constantAlone(const ExpressionPtr &e)
{
    if (e->kind == ReferenceExpression::Literal)
        return true;
    if (e->kind == ReferenceExpression::Variable)
        return false;
    return std::all_of(e->args.begin(), e->args.end(), constantAlone);
}

// A REAL, rounded halves away from zero, stored into an integer as the machine converts it: a DINT
// past its range is -2147483648; any other integer keeps the low bits of the 64-bit integer, 0
// past that one's range (REAL_TO_UDINT(5.0E9) is 705032704, REAL_TO_INT(40000.0) -25536).
qint64 machineInteger(double rounded, IecType target)
{
    if (target == IecType::Dint)
        return rounded >= double(iec::low(IecType::Dint)) && rounded <= double(iec::high(IecType::Dint))
                   ? qint64(rounded)
                   : iec::low(IecType::Dint);
    const bool in64 = rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0;
    return iec::wrap(target, in64 ? qint64(rounded) : std::numeric_limits<qint64>::min());
}

std::optional<Value> fail(Outcome *why, Outcome outcome = Outcome::Undefined)
{
    *why = outcome;
    return std::nullopt;
}

// A quotient by zero computed at run time: the machine reports the operation error of `code` and
// the quotient has no value. The statement reads on for its types with `standIn`, of the
// quotient's type, and its target is not judged. A quotient after a read outside an array that
// `stopped` the statement is never computed: the read's error is the statement's last.
Value dividedByZero(const ReferenceState &state, int code, Value standIn, bool stopped)
{
    if (!stopped)
        state.divisionByZero = code;
    return standIn;
}


// MOD of an unsigned integer by a zero computed at run time gives 0, as the machine's MOD does at
// every width; none for a division.
std::optional<Value> unsignedModuloByZero(const QString &op, bool constantDivisor, IecType type,
                                          const ReferenceState &state, Outcome *why)
{
    if (op != QLatin1String("MOD") || constantDivisor)
        return fail(why);
    state.forms |= ReferenceForms(ReferenceForm::UnsignedModuloByZero);
    return Value{0, type};
}

// A form no type of the language takes: the build refuses it.
std::optional<Value> refuse(Outcome *why, const ReferenceState &state, ReferenceForm reason)
{
    state.forms |= ReferenceForms(reason);
    return fail(why, Outcome::Refused);
}

quint64 maskOf(IecType type)
{
    return (quint64(1) << iec::bits(type)) - 1;
}

bool isComparison(const QString &op)
{
    return op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<")
           || op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">=");
}

bool compare(const QString &op, qint64 a, qint64 b)
{
    if (op == QLatin1String("="))
        return a == b;
    if (op == QLatin1String("<>"))
        return a != b;
    if (op == QLatin1String("<"))
        return a < b;
    if (op == QLatin1String(">"))
        return a > b;
    if (op == QLatin1String("<="))
        return a <= b;
    return a >= b;
}

bool isBitwise(const QString &op)
{
    return op == QLatin1String("AND") || op == QLatin1String("OR") || op == QLatin1String("XOR");
}

qint64 bitwise(const QString &op, qint64 a, qint64 b)
{
    if (op == QLatin1String("AND"))
        return a & b;
    if (op == QLatin1String("OR"))
        return a | b;
    return a ^ b;
}

// Exact integer arithmetic; none for a division by zero or a result past 64 bits.
std::optional<qint64> arithmetic(const QString &op, qint64 a, qint64 b)
{
    qint64 result = 0;
    if (op == QLatin1String("+"))
        return __builtin_add_overflow(a, b, &result) ? std::nullopt : std::optional<qint64>(result);
    if (op == QLatin1String("-"))
        return __builtin_sub_overflow(a, b, &result) ? std::nullopt : std::optional<qint64>(result);
    if (op == QLatin1String("*"))
        return __builtin_mul_overflow(a, b, &result) ? std::nullopt : std::optional<qint64>(result);
    if (b == 0 || (a == INT64_MIN && b == -1))
        return std::nullopt;
    // Truncated toward zero; the remainder has the sign of the dividend.
    return op == QLatin1String("/") ? a / b : a % b;
}

// REAL operands on both sides, computed in single precision; a result that is no finite
// number has no value. `stopped`: a read outside an array stopped the statement before.
std::optional<Value> realBinary(const QString &op, const Value &l, const Value &r, bool constantsAlone,
                                bool stopped, const ReferenceState &state, Outcome *why)
{
    if (l.type != IecType::Real || r.type != IecType::Real)
        return refuse(why, state, ReferenceForm::RefusedRealMix);
    const float a = iec::real(l.value);
    const float b = iec::real(r.value);
    if (isComparison(op)) {
        const double size = std::max({1.0, std::fabs(double(a)), std::fabs(double(b))});
        const double apart = std::fabs(double(a) - double(b));
        if ((op == QLatin1String("=") || op == QLatin1String("<>")) && a != b && apart <= 4e-6 * size)
            state.forms |= ReferenceForms(constantsAlone ? ReferenceForm::RealEqualityOfNearConstants
                                                   : ReferenceForm::RealEqualityOfNearValues);
        // The machine's equality of REAL: values apart by no more than four units of the last
        // place of the larger of them (of 1.0 at least) are equal; an infinity equals itself alone
        // and a NaN neither equals nor differs.
        const bool finite = std::isfinite(a) && std::isfinite(b);
        const bool equal = finite ? apart <= size * 4.0 * std::ldexp(1.0, -23) : a == b;
        const bool holds = op == QLatin1String("=")    ? equal
                           : op == QLatin1String("<>") ? !equal && !std::isnan(a) && !std::isnan(b)
                           : op == QLatin1String("<")  ? a < b
                           : op == QLatin1String(">")  ? a > b
                           : op == QLatin1String("<=") ? a <= b
                                                       : a >= b;
        return Value{holds ? 1 : 0, IecType::Bool};
    }
    float result = 0;
    if (op == QLatin1String("+"))
        result = a + b;
    else if (op == QLatin1String("-"))
        result = a - b;
    else if (op == QLatin1String("*"))
        result = a * b;
    else if (op == QLatin1String("/") && b == 0 && !constantsAlone)
        return dividedByZero(state, kBadOperandError, Value{iec::ofReal(0.0f), IecType::Real}, stopped);
    else if (op == QLatin1String("/") && b != 0)
        result = a / b;
    else if (op == QLatin1String("MOD") && b != 0)
        result = float(std::fmod(double(a), double(b)));
    else
        return fail(why);
    // Past REAL's range the machine stores the infinity, as IEEE single precision computes it, and
    // a NaN where no number is the result (an infinity less itself): it equals nothing and orders
    // with nothing.
    if (std::isnan(result) && constantsAlone)
        return fail(why);
    if (std::isnan(result))
        state.forms |= ReferenceForms(ReferenceForm::RealNan);
    // The build refuses a constant it folds past the largest or below the smallest normal REAL, as
    // it refuses such a literal.
    if (constantsAlone && (std::isinf(result) || (result != 0.0f && std::fabs(result) < FLT_MIN)))
        return refuse(why, state, ReferenceForm::RefusedConstant);
    if (std::isinf(result))
        state.forms |= ReferenceForms(ReferenceForm::InfiniteReal);
    return Value{iec::ofReal(result), IecType::Real};
}

// The bit string of the type's width.
IecType bitStringOf(IecType type)
{
    switch (iec::bits(type)) {
    case 8: return IecType::Byte;
    case 16: return IecType::Word;
    default: return IecType::Dword;
    }
}

// The bit string two arithmetic operands share: both of it, or one of it beside a literal it holds.
std::optional<IecType> sameBitString(const Value &l, const Value &r)
{
    const IecType type = l.type == IecType::Untyped ? r.type : l.type;
    if (type == IecType::Untyped || type == IecType::Bool || !iec::isBitString(type))
        return std::nullopt;
    const Value &other = l.type == IecType::Untyped ? l : r;
    if (other.type == type || (other.type == IecType::Untyped && iec::holds(type, other.value)))
        return type;
    return std::nullopt;
}

// The kind the build gives an untyped constant: the one it folded it in, else INT, or DINT or
// UDINT where INT does not hold it.
IecType constantKind(const Value &v)
{
    if (v.foldedKind != IecType::Untyped)
        return v.foldedKind;
    return iec::holds(IecType::Int, v.value) ? IecType::Int : iec::holds(IecType::Dint, v.value) ? IecType::Dint
                                                                                               : IecType::Udint;
}

// The type an untyped constant takes as the operand of NOT or a shift: one folded in a type of
// its own but INT or DINT keeps it; else that of the place its value goes (the assignment's
// target) where that is an integer type holding it, else its own kind.
std::optional<IecType> literalBitType(const Value &v, IecType place)
{
    if (v.foldedKind != IecType::Untyped && v.foldedKind != IecType::Int && v.foldedKind != IecType::Dint)
        return v.foldedKind;
    if (place != IecType::Untyped && iec::isInteger(place) && iec::holds(place, v.value))
        return place;
    const IecType own = constantKind(v);
    return iec::holds(own, v.value) ? std::optional<IecType>(own) : std::nullopt;
}

// The kind of a value's type, an untyped constant's by its value.
IecType kindOf(const Value &v)
{
    return v.type == IecType::Untyped ? constantKind(v) : v.type;
}

// The wide kind of a constant folded from operands of kinds a and b: a UDINT past DINT's end, a
// DINT beside a DINT or past INT; none where it stays within INT beside narrower kinds.
std::optional<IecType> wideFoldKind(IecType a, IecType b, qint64 value)
{
    if (value > iec::high(IecType::Dint))
        return IecType::Udint;
    if (a == IecType::Dint || b == IecType::Dint || !iec::holds(IecType::Int, value))
        return IecType::Dint;
    return std::nullopt;
}

// An untyped constant negated. ST writes no negative literal: -32768 negates the DINT 32768
// and is a DINT.
Value negated(const Value &v)
{
    const qint64 value = -v.value;
    return Value{value, IecType::Untyped, wideFoldKind(kindOf(v), kindOf(v), value).value_or(IecType::Int)};
}

// AND, OR or XOR of constants alone that leaves no bit string: a constant of the value, of the
// wide kind it folds to, else an INT.
Value bitwiseConstant(qint64 value, const Value &l, const Value &r)
{
    return Value{value, IecType::Untyped, wideFoldKind(kindOf(l), kindOf(r), value).value_or(IecType::Int)};
}

// The kind of constants folded from a typed one: its wide kind, INT beside any kind but the
// 8-bit ones or past -128..255, else BYTE, SINT or USINT as either is.
IecType foldKind(const Value &l, const Value &r, qint64 value)
{
    const IecType a = kindOf(l);
    const IecType b = kindOf(r);
    if (const std::optional<IecType> wide = wideFoldKind(a, b, value))
        return *wide;
    if (iec::bits(a) != 8 || iec::bits(b) != 8 || value < -128 || value > 255)
        return IecType::Int;
    if (a == IecType::Byte || b == IecType::Byte)
        return IecType::Byte;
    return a == IecType::Sint || b == IecType::Sint ? IecType::Sint : IecType::Usint;
}

bool isBitStringValue(const Value &v)
{
    return v.type != IecType::Untyped && v.type != IecType::Bool && iec::isBitString(v.type);
}

// One overload of an arithmetic operator in the installed catalogue: the types each input pin
// takes, the first being the result's.
struct Overload
{
    std::vector<IecType> pins;
};

const std::vector<Overload> &overloadsOf(const QString &op)
{
    using T = IecType;
    const Overload sint{{T::Sint}}, byte{{T::Byte, T::Sint, T::Usint}}, int16{{T::Int}},
        word{{T::Word, T::Int, T::Uint}}, dint{{T::Dint}}, dword{{T::Dword, T::Dint, T::Udint}}, real{{T::Real}};
    static const std::vector<Overload> add{sint, byte, int16, word, dint, dword, real};
    static const std::vector<Overload> sub{sint, byte, int16, {{T::Word, T::Uint}}, dint, {{T::Dword, T::Udint}}, real};
    static const std::vector<Overload> div{sint, byte, int16, dint, real};
    static const std::vector<Overload> mod{sint, byte, int16, word, dint, dword};
    if (op == QLatin1String("-"))
        return sub;
    if (op == QLatin1String("/"))
        return div;
    if (op == QLatin1String("MOD"))
        return mod;
    return add;
}

// The type check's score of a value passed to a pin of the target type: 10 exact, 5 converted,
// 0 refused. A constant scores by its value; a typed value by its kind, bit strings counted as
// the unsigned integers of their width: a wider integer of either sign, or an unsigned one
// into a wider or REAL, is taken converted, as is any type into one of at least its bits.
int score(const Value &v, bool constant, IecType target)
{
    if (constant)
        return target != IecType::Real && iec::holds(target, v.value) ? 10 : 0;
    auto normal = [](IecType t) {
        return t == IecType::Byte ? IecType::Usint : t == IecType::Word ? IecType::Uint
                                                  : t == IecType::Dword ? IecType::Udint : t;
    };
    const IecType from = normal(v.type);
    const IecType to = normal(target);
    if (from == to)
        return 10;
    if (to == IecType::Real)
        return 5;
    if (iec::bits(from) < iec::bits(to) && (!iec::isSigned(from) || iec::isSigned(to)))
        return 5;
    return iec::bits(v.type) <= iec::bits(target) ? 5 : 0;
}

// The overload with the highest sum of scores, the first among equals; none where none takes both.
std::optional<Overload> bestOverload(const QString &op, const Value &l, bool lConstant, const Value &r,
                                     bool rConstant)
{
    std::optional<Overload> best;
    int bestScore = 0;
    for (const Overload &o : overloadsOf(op)) {
        int left = 0;
        int right = 0;
        for (const IecType pin : o.pins) {
            left = std::max(left, score(l, lConstant, pin));
            right = std::max(right, score(r, rConstant, pin));
        }
        if (left > 0 && right > 0 && left + right > bestScore) {
            best = o;
            bestScore = left + right;
        }
    }
    return best;
}

IecType signedOfWidth(int bits)
{
    return bits == 8 ? IecType::Sint : bits == 16 ? IecType::Int : IecType::Dint;
}

// A quotient or remainder of unsigned values; none for a divisor of 0.
std::optional<qint64> unsignedQuotient(const QString &op, quint64 a, quint64 b)
{
    if (b == 0)
        return std::nullopt;
    return qint64(op == QLatin1String("/") ? a / b : a % b);
}

// AND, OR or XOR with an operand computed at run time, as the catalogue's bit overloads take
// it: in the narrowest of 8, 16 and 32 bits that holds the width of each operand computed at run
// time (beside bit strings alone, of a typed bit-string constant too) and each constant's value
// as a bit string; a negative constant is no bit string. The operands computed at run time are
// cut to the width as the machine converts them (a narrower signed one sign-extended), the
// result is the bit string of the width.
std::optional<Value> bitOperation(const QString &op, const std::pair<Value, bool> (&operands)[2],
                                  const ReferenceState &state, Outcome *why)
{
    bool integerOperand = false;
    for (const auto &[v, constant] : operands)
        integerOperand |= v.type != IecType::Untyped && !iec::isBitString(v.type);
    int width = 8;
    qint64 highest = 0;
    for (const auto &[v, constant] : operands) {
        if (constant && v.value < 0)
            return refuse(why, state, ReferenceForm::RefusedBitOperand);
        if (constant)
            highest = std::max(highest, v.value);
        if (!constant || (!integerOperand && v.type != IecType::Untyped))
            width = std::max(width, iec::bits(v.type));
    }
    while (width <= 32 && highest > qint64((quint64(1) << width) - 1))
        width *= 2;
    if (width > 32)
        return refuse(why, state, ReferenceForm::RefusedBitOperand);
    const IecType type = width == 8 ? IecType::Byte : width == 16 ? IecType::Word : IecType::Dword;
    qint64 bits[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const auto &[v, constant] = operands[i];
        if (!constant && !iec::isBitString(v.type))
            state.forms |= ReferenceForms(ReferenceForm::IntegerBitOperand);
        bits[i] = iec::wrap(type, v.value);
    }
    return Value{bitwise(op, bits[0], bits[1]), type};
}

} // namespace

// Arithmetic of operands no one type holds (a bit string beside another type, DINT beside
// UDINT): the catalogue's overload the scores choose. Its sum, difference and product are exact
// in the overload's width whatever the operands' signs, as the machine's wrapping
// instructions are. The catalogue divides signed in the width only, so the build divides
// unsigned where the operands are: both as 32 bits unsigned when one computed at run time is
// (the result of its type, the left one's first) or a constant is past DINT (a UDINT), or both
// unsigned of at most 16 bits, constants among them (the result of the wider type, a constant
// taking the other's where it holds the constant or is 16 bits wide, else UINT).
std::optional<Value> IecEvaluation::overloadArithmetic(const QString &op, const Value &l, bool lConstant,
                                                      const Value &r, bool rConstant, const ReferenceState &state,
                                                      Outcome *why) const
{
    const bool divides = op == QLatin1String("/") || op == QLatin1String("MOD");
    auto wideUnsigned = [](const Value &v, bool constant) {
        return !constant && iec::bits(v.type) == 32 && !iec::isSigned(v.type);
    };
    auto pastDint = [](const Value &v, bool constant) { return constant && v.value > iec::high(IecType::Dint); };
    if (divides && (wideUnsigned(l, lConstant) || wideUnsigned(r, rConstant) || pastDint(l, lConstant)
                    || pastDint(r, rConstant))) {
        const std::optional<qint64> q = unsignedQuotient(op, quint32(l.value), quint32(r.value));
        const IecType quotient = wideUnsigned(l, lConstant)   ? l.type
                                 : wideUnsigned(r, rConstant) ? r.type
                                                              : IecType::Udint;
        if (!q && op == QLatin1String("/") && !rConstant)
            return dividedByZero(state, kDivisionByZeroError, Value{0, quotient}, m_outside);
        if (!q)
            return unsignedModuloByZero(op, rConstant, quotient, state, why);
        return Value{*q, quotient};
    }
    auto narrowUnsigned = [](const Value &v, bool constant) {
        return constant ? v.value >= 0 && v.value <= 0xFFFF
                        : iec::bits(v.type) <= 16 && !iec::isSigned(v.type) && v.type != IecType::Bool;
    };
    if (divides && narrowUnsigned(l, lConstant) && narrowUnsigned(r, rConstant)) {
        auto kindOf = [](const Value &v, bool constant, const Value &other, bool otherConstant) {
            if (!constant)
                return v.type;
            if (otherConstant)
                return IecType::Uint;
            return v.value <= 0xFF || iec::bits(other.type) == 16 ? other.type : IecType::Uint;
        };
        const IecType a = kindOf(l, lConstant, r, rConstant);
        const IecType b = kindOf(r, rConstant, l, lConstant);
        const std::optional<qint64> q = unsignedQuotient(op, quint64(l.value), quint64(r.value));
        const IecType quotient = iec::bits(b) > iec::bits(a) ? b : a;
        if (!q && op == QLatin1String("/") && !rConstant)
            return dividedByZero(state, kDivisionByZeroError, Value{0, quotient}, m_outside);
        if (!q)
            return unsignedModuloByZero(op, rConstant, quotient, state, why);
        return Value{*q, quotient};
    }
    // Only a constant past 32 bits has no overload to take it.
    const std::optional<Overload> overload = bestOverload(op, l, lConstant, r, rConstant);
    if (!overload || overload->pins.front() == IecType::Real)
        return refuse(why, state, ReferenceForm::RefusedConstant);
    const IecType type = overload->pins.front();
    // A constant of a type the pin does not list is converted into the pin's first type, which
    // must hold it; an untyped one is an INT, or a DINT or UDINT where INT does not hold it.
    for (const auto &[v, constant] : {std::pair(l, lConstant), std::pair(r, rConstant)}) {
        const IecType own = v.type != IecType::Untyped ? v.type : constantKind(v);
        if (constant && std::find(overload->pins.begin(), overload->pins.end(), own) == overload->pins.end()
            && !iec::holds(type, v.value))
            return refuse(why, state, ReferenceForm::RefusedConstant);
    }
    if (!divides) {
        const quint64 a = quint64(l.value);
        const quint64 b = quint64(r.value);
        const quint64 exact = op == QLatin1String("+") ? a + b : op == QLatin1String("-") ? a - b : a * b;
        return Value{iec::wrap(type, qint64(exact)), type};
    }
    const IecType machine = signedOfWidth(iec::bits(type));
    const qint64 a = iec::wrap(machine, l.value);
    const qint64 b = iec::wrap(machine, r.value);
    // The machine's MOD of 0 gives 0; its division by 0 stores nothing, with the operation error.
    if (b == 0 && op == QLatin1String("MOD"))
        return Value{0, type};
    if (b == 0)
        return rConstant ? fail(why) : dividedByZero(state, kDivisionByZeroError, Value{0, type}, m_outside);
    // The one quotient past the width wraps.
    const qint64 result = op == QLatin1String("/") ? (b == -1 ? -a : a / b) : (b == -1 ? 0 : a % b);
    return Value{iec::wrap(type, result), type};
}

ReferenceState::ReferenceState(const ReferenceProgram &program)
    : values(program.variables.size(), 0), known(program.variables.size(), true)
{
    // A pointer holds an address the reference does not know, whether it is given one or not.
    for (size_t i = 0; i < program.variables.size(); ++i)
        known[i] = program.variables[i].pointsTo == IecType::Untyped;
    for (const ReferenceArray &a : program.arrays)
        arrays.emplace_back(size_t(a.high - a.low + 1), 0);
    texts.resize(program.texts.size());
}

int ReferenceState::lastErrorCode() const
{
    if (operandErrors == 0)
        return 0;
    return operandErrors == errorsAtLastDivision ? lastDivisionError : kBadOperandError;
}

IecEvaluation::Outcome IecEvaluation::run(ReferenceState *state) const
{
    for (const ReferenceStatement &s : m_program.statements) {
        const Outcome outcome = execute(s, state);
        if (outcome != Outcome::Done)
            return outcome;
        if (std::exchange(state->returned, false))
            break;
    }
    return Outcome::Done;
}

IecEvaluation::Outcome IecEvaluation::runCalls(ReferenceState *state, int calls) const
{
    for (int call = 0; call < calls; ++call) {
        for (size_t i = 0; i < m_program.variables.size(); ++i) {
            if (m_program.variables[i].section == QLatin1String("VAR_TEMP")) {
                state->values[i] = 0;
                state->known[i] = m_program.variables[i].pointsTo == IecType::Untyped;
            }
        }
        const Outcome outcome = run(state);
        if (outcome != Outcome::Done)
            return outcome;
    }
    return Outcome::Done;
}

std::optional<Value> IecEvaluation::evaluate(const ExpressionPtr &expression, IecType context,
                                             const ReferenceState &state, Outcome *why) const
{
    const ReferenceExpression &e = *expression;
    switch (e.kind) {
    case ReferenceExpression::Variable:
        if (!state.known[size_t(e.variable)])
            return fail(why);
        return Value{state.values[size_t(e.variable)], m_program.variables[size_t(e.variable)].type};
    case ReferenceExpression::Literal:
        if (e.type != IecType::Untyped && !iec::holds(e.type, e.value))
            return refuse(why, state, ReferenceForm::RefusedConstant);
        // A hex literal is the integer of its value, like a decimal one, also past the signed
        // range of its digits' bits (16#FFFE is 65534, never the INT -2).
        if (e.hex && e.type == IecType::Untyped
            && ((e.value > iec::high(IecType::Int) && e.value <= iec::high(IecType::Uint))
                || e.value > iec::high(IecType::Dint)))
            state.forms |= ReferenceForms(ReferenceForm::HexLiteralPastItsKind);
        // A negative literal is written (-N): the negation of N.
        if (e.type == IecType::Untyped && e.value < 0)
            return negated(Value{-e.value, IecType::Untyped});
        return Value{e.value, e.type};
    case ReferenceExpression::Negate:
        return negation(e, context, state, why);
    case ReferenceExpression::Not: {
        const std::optional<Value> a = evaluate(e.args[0], context, state, why);
        if (!a)
            return a;
        if (a->type == IecType::Bool)
            return Value{a->value ? 0 : 1, IecType::Bool};
        // NOT of an integer computed at run time is the NOT of the bit string of its width: of an
        // unsigned one a value of its type, of a signed one the bit string.
        const bool integer = a->type != IecType::Untyped && !iec::isBitString(a->type) && !foldsToConstant(e.args[0], state);
        if (!integer && !iec::isBitString(a->type)) {
            // A constant integer's complement in its width, an untyped literal's in the width of
            // the type its place gives it: a constant of that type's values.
            const std::optional<IecType> own =
                a->type == IecType::Untyped ? literalBitType(*a, context) : std::optional<IecType>(a->type);
            if (!own)
                return refuse(why, state, ReferenceForm::RefusedBitOperand);
            const qint64 complement = iec::wrap(*own, qint64(~quint64(a->value)));
            if (iec::isBitString(*own))
                return Value{complement, *own};
            return Value{complement, IecType::Untyped, *own};
        }
        const IecType type = integer ? bitStringOf(a->type) : a->type;
        if (type == IecType::Bool)
            return refuse(why, state, ReferenceForm::RefusedBitOperand);
        const qint64 complement = qint64(~quint64(iec::wrap(type, a->value)) & maskOf(type));
        if (!integer)
            return Value{complement, type};
        if (!iec::isSigned(a->type))
            return Value{complement, a->type};
        state.forms |= ReferenceForms(ReferenceForm::SignedIntegerNot);
        return Value{complement, type};
    }
    case ReferenceExpression::Binary:
        return binary(e, context, state, why);
    case ReferenceExpression::Shift:
        return shift(e, context, state, why);
    case ReferenceExpression::Conversion:
        return conversion(e, state, why);
    case ReferenceExpression::Call:
        return call(e, state, why);
    case ReferenceExpression::Element:
        return element(e, state, why);
    }
    return fail(why);
}

std::optional<Value> IecEvaluation::element(const ReferenceExpression &e, const ReferenceState &state,
                                            Outcome *why) const
{
    const ReferenceArray &a = m_program.arrays[size_t(e.variable)];
    ++m_inIndexes;
    const std::optional<Value> index = evaluate(e.args[0], IecType::Untyped, state, why);
    --m_inIndexes;
    if (!index)
        return index;
    if (!iec::isInteger(index->type) || index->type == IecType::Untyped)
        return fail(why);
    if (const std::optional<size_t> at = slot(a, e.args[0], *index, state))
        return Value{state.arrays[size_t(e.variable)][*at], a.type};
    // The statement stops here; the rest is read on for its types, with a value no operation
    // refuses (a divisor, a count, a selector).
    m_outside = true;
    if (m_place != 0)
        state.readsOutside |= m_place | (m_inCalls > 0 ? unsigned(ReadPlace::FunctionInput) : 0u)
                              | (m_inIndexes > 0 ? unsigned(ReadPlace::Index) : 0u);
    return Value{a.type == IecType::Real ? iec::ofReal(1.0f) : 1, a.type};
}

std::optional<size_t> IecEvaluation::slot(const ReferenceArray &a, const ExpressionPtr &indexExpression,
                                          const Value &index, const ReferenceState &state) const
{
    if (a.type == IecType::Bool && indexExpression->kind != ReferenceExpression::Literal)
        state.forms |= ReferenceForms(ReferenceForm::BoolArrayElementByVariableIndex);
    if (index.value < a.low || index.value > a.high) {
        if (a.type == IecType::Bool || iec::bits(a.type) == 8)
            state.forms |= ReferenceForms(ReferenceForm::ReadOutsideBitOrByteArray);
        return std::nullopt;
    }
    if (iec::bits(a.type) == 8 && a.length() % 2 == 0 && index.value == a.high
        && indexExpression->kind != ReferenceExpression::Literal)
        state.forms |= ReferenceForms(ReferenceForm::ByteArrayLastElementByVariableIndex);
    return size_t(index.value - a.low);
}

std::optional<Value> IecEvaluation::read(const ExpressionPtr &expression, IecType context, ReadPlace place,
                                         const ReferenceState &state, Outcome *why) const
{
    m_place = unsigned(place);
    m_outside = false;
    const int dividedBefore = std::exchange(state.divisionByZero, 0);
    const std::optional<Value> value = evaluate(expression, context, state, why);
    // A division by zero stops the statement where it is, as a read outside an array does; the
    // statement's last error is the division's, or an outside read's after it. A read for the
    // types alone raises none.
    const bool divided = state.divisionByZero != 0;
    const bool outside = m_outside;
    m_outside = outside || divided;
    if (place == ReadPlace(0) || !(divided || outside))
        state.divisionByZero = dividedBefore;
    else if (!divided)
        state.divisionByZero = 0;
    m_place = 0;
    return value;
}

std::optional<Value> IecEvaluation::negation(const ReferenceExpression &e, IecType context,
                                             const ReferenceState &state, Outcome *why) const
{
    const std::optional<Value> a = evaluate(e.args[0], context, state, why);
    if (!a)
        return a;
    if (a->type == IecType::Untyped)
        return negated(*a);
    if (a->type == IecType::Real)
        return Value{iec::ofReal(-iec::real(a->value)), IecType::Real};
    if (a->type == IecType::Bool)
        return refuse(why, state, ReferenceForm::RefusedArithmeticOperand);
    // The catalogue's NEG of the bit string's own width.
    if (iec::isBitString(a->type))
        state.forms |= ReferenceForms(ReferenceForm::BitStringBesideOtherType);
    else if (!iec::isSigned(a->type))
        state.forms |= ReferenceForms(ReferenceForm::UnsignedNegation);
    return Value{iec::wrap(a->type, -a->value), a->type};
}

namespace {

// The type every operand of a selection is read in; none where no type holds them all. REAL
// beside integers takes them as the REAL of their values; BOOL only BOOL. Bit strings alone
// select in the widest of them where it holds every literal beside them; else a bit string is
// the unsigned integer of its width, and integers and literals select in the narrowest type that
// holds them all.
std::optional<IecType> selectionType(const std::vector<Value> &operands, const ReferenceState &state)
{
    auto any = [&](auto test) { return std::any_of(operands.begin(), operands.end(), test); };
    auto all = [&](auto test) { return std::all_of(operands.begin(), operands.end(), test); };
    if (any([](const Value &v) { return v.type == IecType::Bool; }))
        return all([](const Value &v) { return v.type == IecType::Bool; }) ? std::optional<IecType>(IecType::Bool)
                                                                            : std::nullopt;
    if (any([](const Value &v) { return v.type == IecType::Real; })) {
        if (any([](const Value &v) { return v.type != IecType::Real; }))
            state.forms |= ReferenceForms(ReferenceForm::SelectionOfMixedTypes);
        return IecType::Real;
    }
    qint64 low = INT64_MAX;
    qint64 high = INT64_MIN;
    int bitWidth = 0;
    for (const Value &v : operands) {
        low = std::min(low, v.type == IecType::Untyped ? v.value : iec::low(v.type));
        high = std::max(high, v.type == IecType::Untyped ? v.value : iec::high(v.type));
        if (iec::isBitString(v.type))
            bitWidth = std::max(bitWidth, iec::bits(v.type));
    }
    if (bitWidth > 0 && all([](const Value &v) { return v.type == IecType::Untyped || iec::isBitString(v.type); })) {
        for (const IecType type : iec::kIntegerTypes) {
            if (iec::isBitString(type) && iec::bits(type) == bitWidth && iec::holds(type, low) && iec::holds(type, high))
                return type;
        }
    }
    if (bitWidth > 0)
        state.forms |= ReferenceForms(ReferenceForm::SelectionOfMixedTypes);
    return iec::commonArithmeticType(low, high, low, high);
}

bool less(const IecEvaluation::Value &a, const IecEvaluation::Value &b)
{
    if (a.type == IecType::Real)
        return iec::real(a.value) < iec::real(b.value);
    return a.value < b.value;
}

} // namespace

std::optional<Value> IecEvaluation::call(const ReferenceExpression &e, const ReferenceState &state, Outcome *why) const
{
    std::vector<Value> args;
    ++m_inCalls;
    for (const ExpressionPtr &a : e.args) {
        const std::optional<Value> v = evaluate(a, IecType::Untyped, state, why);
        if (!v) {
            --m_inCalls;
            return v;
        }
        args.push_back(*v);
    }
    --m_inCalls;
    if (e.op == QLatin1String("MOVE")) {
        state.forms |= ReferenceForms(ReferenceForm::MoveFunction);
        return args[0];
    }
    if (e.op == QLatin1String("ABS")) {
        const Value &a = args[0];
        if (iec::isInteger(a.type) && (constantAlone(e.args[0]) || !iec::isSigned(a.type)))
            state.forms |= ReferenceForms(ReferenceForm::AbsOfUnsignedOrConstant);
        if (a.type == IecType::Real)
            return Value{iec::ofReal(std::fabs(iec::real(a.value))), IecType::Real};
        if (a.type == IecType::Bool)
            return refuse(why, state, ReferenceForm::RefusedArithmeticOperand);
        // A bit string holds no negative value: its absolute value is the value.
        if (a.type != IecType::Untyped && iec::isBitString(a.type)) {
            state.forms |= ReferenceForms(ReferenceForm::BitStringBesideOtherType);
            return a;
        }
        // The most negative value has no positive counterpart: the machine leaves it as it is.
        if (a.type != IecType::Untyped && -a.value > iec::high(a.type))
            return a;
        return Value{std::abs(a.value), a.type};
    }
    // The selector of SEL and MUX is no operand of the selection.
    const bool selects = e.op == QLatin1String("SEL") || e.op == QLatin1String("MUX");
    const std::vector<Value> operands(args.begin() + (selects ? 1 : 0), args.end());
    const std::optional<IecType> type = selectionType(operands, state);
    if (!type)
        return refuse(why, state, ReferenceForm::RefusedSelection);
    state.forms |= ReferenceForms(ReferenceForm::Selection);
    for (const Value &v : operands) {
        if (v.type == IecType::Untyped && *type != IecType::Real && !iec::holds(*type, v.value))
            return refuse(why, state, ReferenceForm::RefusedSelection);
    }
    auto as = [&](const Value &v) {
        if (*type == IecType::Real && v.type != IecType::Real)
            return Value{iec::ofReal(float(v.value)), IecType::Real};
        return Value{v.value, *type};
    };
    if (e.op == QLatin1String("SEL")) {
        if (args[0].type != IecType::Bool)
            return refuse(why, state, ReferenceForm::RefusedSelection);
        return as(args[args[0].value ? 2 : 1]);
    }
    if (e.op == QLatin1String("MUX")) {
        const Value &k = args[0];
        if (!iec::isInteger(k.type))
            return refuse(why, state, ReferenceForm::RefusedSelection);
        // A selector that names no input selects 0 on the machine (0.0 of a REAL); one past a
        // signed byte reads otherwise in the byte form and has no one value.
        if ((k.value < 0 || k.value >= qint64(operands.size())) && k.value >= -128 && k.value <= 127)
            return as(Value{0, IecType::Untyped});
        if (k.value < 0 || k.value >= qint64(operands.size()))
            return fail(why);
        return as(operands[size_t(k.value)]);
    }
    // No overload compares BOOL.
    if (*type == IecType::Bool)
        return refuse(why, state, ReferenceForm::RefusedSelection);
    std::vector<Value> values;
    for (const Value &v : operands)
        values.push_back(as(v));
    if (e.op == QLatin1String("LIMIT")) {
        const Value &low = values[0];
        const Value &in = values[1];
        const Value &high = values[2];
        // MN past MX gives MX on the machine: MIN(MAX(IN, MN), MX).
        if (less(high, low))
            return high;
        return less(in, low) ? low : less(high, in) ? high : in;
    }
    Value best = values[0];
    for (const Value &v : values) {
        if (e.op == QLatin1String("MAX") ? less(best, v) : less(v, best))
            best = v;
    }
    return best;
}

// A BOOL beside a number. A constant one (known without running) is the integer of its value;
// one computed at run time is refused, as every overload that takes the number converts the BOOL
// into none, but for the BOOL overloads of logic and equality beside a literal 0 or 1, which
// compute a BOOL. A value where that BOOL operation gives one; none otherwise, *why Refused
// where the operation is refused.
std::optional<Value> IecEvaluation::boolBesideNumber(const ReferenceExpression &e, Value *l, Value *r,
                                                     const ReferenceState &state, Outcome *why) const
{
    const bool boolL = l->type == IecType::Bool;
    if (boolL == (r->type == IecType::Bool))
        return std::nullopt;
    Value &boolean = boolL ? *l : *r;
    const Value &number = boolL ? *r : *l;
    if (foldsToConstant(e.args[boolL ? 0 : 1], state)) {
        state.forms |= ReferenceForms(ReferenceForm::BoolConstantBesideNumber);
        boolean.type = IecType::Untyped;
        return std::nullopt;
    }
    const bool logic = isBitwise(e.op) || e.op == QLatin1String("=") || e.op == QLatin1String("<>");
    if (!logic || number.type != IecType::Untyped || (number.value != 0 && number.value != 1))
        return refuse(why, state, ReferenceForm::RefusedBoolMix);
    if (isBitwise(e.op))
        return Value{bitwise(e.op, l->value, r->value), IecType::Bool};
    return Value{compare(e.op, l->value, r->value) ? 1 : 0, IecType::Bool};
}

std::optional<Value> IecEvaluation::binary(const ReferenceExpression &e, IecType context, const ReferenceState &state,
                                           Outcome *why) const
{
    // The place's type reaches every operand: an untyped literal's NOT or shift in it works in
    // its width.
    const bool bits = isBitwise(e.op);
    std::optional<Value> l = evaluate(e.args[0], context, state, why);
    if (!l) {
        // A left side with no value at run time leaves the right side compiled: a refusal there holds.
        Outcome right = Outcome::Done;
        if (*why == Outcome::Undefined && !evaluate(e.args[1], context, state, &right)
            && right == Outcome::Refused)
            *why = Outcome::Refused;
        return l;
    }
    std::optional<Value> r = evaluate(e.args[1], context, state, why);
    if (!r)
        return r;
    Outcome mixed = Outcome::Done;
    if (const std::optional<Value> logic = boolBesideNumber(e, &*l, &*r, state, &mixed))
        return logic;
    if (mixed != Outcome::Done)
        return fail(why, mixed);
    const bool boolL = l->type == IecType::Bool;
    if (l->type == IecType::Real || r->type == IecType::Real) {
        const bool constantsAlone = constantAlone(e.args[0]) && constantAlone(e.args[1]);
        if (constantsAlone)
            state.forms |= ReferenceForms(ReferenceForm::RealConstantArithmetic);
        // MOD of a REAL is refused at run time (the integer overloads would round the operands);
        // constants alone fold to the remainder.
        if (e.op == QLatin1String("MOD") && !(foldsToConstant(e.args[0], state) && foldsToConstant(e.args[1], state)))
            return refuse(why, state, ReferenceForm::RefusedRealModulo);
        // An integer beside a REAL is the REAL of its value: the REAL overload is the one that
        // keeps both values.
        auto asReal = [&](const Value &v, const ExpressionPtr &operand) {
            if (v.type == IecType::Real || !iec::isInteger(v.type))
                return v;
            state.forms |= ReferenceForms(foldsToConstant(operand, state) ? ReferenceForm::ConstantBesideReal
                                                          : ReferenceForm::IntegerBesideReal);
            return Value{iec::ofReal(float(v.value)), IecType::Real};
        };
        return realBinary(e.op, asReal(*l, e.args[0]), asReal(*r, e.args[1]), constantsAlone, m_outside, state,
                          why);
    }
    if (isComparison(e.op)) {
        // No overload orders two BOOLs; constants alone fold, FALSE less than TRUE.
        const bool ordered = e.op != QLatin1String("=") && e.op != QLatin1String("<>");
        if (boolL && ordered && !(foldsToConstant(e.args[0], state) && foldsToConstant(e.args[1], state)))
            return refuse(why, state, ReferenceForm::RefusedBoolMix);
        return Value{compare(e.op, l->value, r->value) ? 1 : 0, IecType::Bool};
    }
    if (bits) {
        if (boolL)
            return Value{bitwise(e.op, l->value, r->value), IecType::Bool};
        if (l->type == IecType::Untyped && r->type == IecType::Untyped)
            return bitwiseConstant(bitwise(e.op, l->value, r->value), *l, *r);
        const bool constantL = foldsToConstant(e.args[0], state);
        const bool constantR = foldsToConstant(e.args[1], state);
        if (!constantL || !constantR)
            return bitOperation(e.op, {{*l, constantL}, {*r, constantR}}, state, why);
        // Constants alone fold bitwise on their integer values, whatever their types: in the
        // width of the wider typed bit string among them, else into a constant of the value.
        int width = 0;
        for (const Value *v : {&*l, &*r}) {
            if (v->type != IecType::Untyped && iec::isBitString(v->type))
                width = std::max(width, iec::bits(v->type));
        }
        const qint64 value = bitwise(e.op, l->value, r->value);
        if (width == 0)
            return bitwiseConstant(value, *l, *r);
        const IecType type = width == 8 ? IecType::Byte : width == 16 ? IecType::Word : IecType::Dword;
        return Value{iec::wrap(type, value), type};
    }
    // What the build folds is a constant there, which a call's pin takes by its value.
    const bool lConstant = foldsToConstant(e.args[0], state);
    const bool rConstant = foldsToConstant(e.args[1], state);
    const Value &lv = *l;
    const Value &rv = *r;
    // The machine holds no constant past 32 bits beside a value.
    for (const auto &[v, constant] : {std::pair(lv, lConstant), std::pair(rv, rConstant)}) {
        if (constant && !(lConstant && rConstant) && iec::isInteger(v.type)
            && (v.value < iec::low(IecType::Dint) || v.value > iec::high(IecType::Udint)))
            return refuse(why, state, ReferenceForm::RefusedConstant);
    }
    const std::optional<IecType> bitString = sameBitString(lv, rv);
    if (bitString && !(lConstant && rConstant)) {
        // A bit string is one kind with the unsigned integer of its width: the two compute as
        // that integer and wrap in the width. (The build folds constants alone exactly.)
        state.forms |= ReferenceForms(ReferenceForm::BitStringArithmetic);
        const std::optional<qint64> exact = arithmetic(e.op, lv.value, rv.value);
        if (!exact)
            return fail(why);
        return Value{iec::wrap(*bitString, *exact), *bitString};
    }
    if (boolL)
        return refuse(why, state, ReferenceForm::RefusedArithmeticOperand);
    // Typed constants alone of no common type (a bit string among them, or DINT's with UDINT's)
    // fold exactly into an untyped constant of the kind the build gives it, within DINT, or up
    // to UDINT's end where a 32-bit unsigned one is among them; past that the build refuses it.
    auto foldedTyped = [&](ReferenceForm form) -> std::optional<Value> {
        auto wide = [](const Value &v) {
            return v.type == IecType::Untyped ? v.value > iec::high(IecType::Dint)
                                              : iec::bits(v.type) == 32 && !iec::isSigned(v.type);
        };
        const qint64 high = wide(lv) || wide(rv) ? iec::high(IecType::Udint) : iec::high(IecType::Dint);
        const std::optional<qint64> exact = arithmetic(e.op, lv.value, rv.value);
        if (!exact || *exact < iec::low(IecType::Dint) || *exact > high)
            return refuse(why, state, ReferenceForm::RefusedConstant);
        state.forms |= ReferenceForms(form);
        return Value{*exact, IecType::Untyped, foldKind(*l, *r, *exact)};
    };
    if ((isBitStringValue(lv) || isBitStringValue(rv)) && lConstant && rConstant)
        return foldedTyped(ReferenceForm::BitStringBesideOtherType);
    if (isBitStringValue(lv) || isBitStringValue(rv)) {
        state.forms |= ReferenceForms(ReferenceForm::BitStringBesideOtherType);
        return overloadArithmetic(e.op, lv, lConstant, rv, rConstant, state, why);
    }
    if (lv.type == IecType::Untyped && rv.type == IecType::Untyped) {
        // The machine holds no constant past 32 bits: the build refuses one computed.
        const std::optional<qint64> exact = arithmetic(e.op, lv.value, rv.value);
        if (!exact || *exact < iec::low(IecType::Dint) || *exact > iec::high(IecType::Udint))
            return refuse(why, state, ReferenceForm::RefusedConstant);
        return Value{*exact, IecType::Untyped, foldKind(lv, rv, *exact)};
    }
    auto lowOf = [](const Value &v) { return v.type == IecType::Untyped ? v.value : iec::low(v.type); };
    auto highOf = [](const Value &v) { return v.type == IecType::Untyped ? v.value : iec::high(v.type); };
    const std::optional<IecType> common = iec::commonArithmeticType(lowOf(lv), highOf(lv), lowOf(rv), highOf(rv));
    if (!common && lConstant && rConstant)
        return foldedTyped(ReferenceForm::IntegersOfNoCommonType);
    if (!common) {
        // A quotient has no one value where the machine would read one operand wrongly signed
        // or unsigned; the sum, difference and product take the overload the scores choose.
        if (e.op == QLatin1String("/") || e.op == QLatin1String("MOD"))
            return refuse(why, state, ReferenceForm::RefusedNoCommonType);
        state.forms |= ReferenceForms(ReferenceForm::IntegersOfNoCommonType);
        return overloadArithmetic(e.op, lv, lConstant, rv, rConstant, state, why);
    }
    const std::optional<qint64> exact = arithmetic(e.op, lv.value, rv.value);
    // The catalogue's MOD computes signed integers, and of 0 gives 0; an unsigned one divides.
    if (!exact && e.op == QLatin1String("MOD") && rv.value == 0 && iec::isSigned(*common))
        return Value{0, *common};
    if (!exact && rv.value == 0 && !rConstant)
        return unsignedModuloByZero(e.op, rConstant, *common, state, why);
    if (!exact) {
        // Only the one quotient past the type wraps; a division by zero has no value.
        if (e.op == QLatin1String("/") && rv.value == 0 && !rConstant)
            return dividedByZero(state, kDivisionByZeroError, Value{0, *common}, m_outside);
        if (e.op != QLatin1String("/") || rv.value != -1)
            return fail(why);
        return Value{iec::wrap(*common, -lv.value), *common};
    }
    return Value{iec::wrap(*common, *exact), *common};
}

std::optional<Value> IecEvaluation::shift(const ReferenceExpression &e, IecType context, const ReferenceState &state,
                                          Outcome *why) const
{
    ++m_inCalls;
    const std::optional<Value> in = evaluate(e.args[0], context, state, why);
    const std::optional<Value> count = in ? evaluate(e.args[1], IecType::Untyped, state, why) : std::nullopt;
    --m_inCalls;
    if (!count)
        return count;
    // An untyped literal is a value of the type its place gives it; shifted by a constant it
    // stays one, shifted at run time it is that type's value.
    const bool untyped = in->type == IecType::Untyped;
    const std::optional<IecType> own = untyped ? literalBitType(*in, context) : std::optional<IecType>(in->type);
    if (!own)
        return refuse(why, state, ReferenceForm::RefusedBitOperand);
    const bool keepsOwnType = untyped && foldsToConstant(e.args[1], state);
    // A typed integer, a constant one too, is shifted as the bit string of its width.
    const bool integer = iec::isInteger(*own) && !iec::isBitString(*own);
    const IecType type = integer ? bitStringOf(*own) : *own;
    if (type == IecType::Bool || !iec::isBitString(type) || count->type == IecType::Bool
        || count->type == IecType::Real)
        return refuse(why, state, ReferenceForm::RefusedBitOperand);
    if (integer && !keepsOwnType)
        state.forms |= ReferenceForms(ReferenceForm::IntegerBitOperand);
    // A count below 0 counts by its low 16 bits, as the UINT count it converts to: SHL(w, -1) is 0,
    // SHL(w, -65536) w, ROL(w, -3) ROL(w, 13), a constant one as one computed at run time.
    if (count->value < 0)
        state.forms |= ReferenceForms(foldsToConstant(e.args[1], state) ? ReferenceForm::NegativeConstantShiftCount
                                                                         : ReferenceForm::NegativeShiftCount);
    const int width = iec::bits(type);
    const quint64 value = quint64(iec::wrap(type, in->value));
    const quint64 n = count->value < 0 ? quint64(count->value) & 0xFFFF : quint64(count->value);
    quint64 result = 0;
    if (e.op == QLatin1String("SHL")) {
        result = n >= quint64(width) ? 0 : (value << n) & maskOf(type);
    } else if (e.op == QLatin1String("SHR")) {
        result = n >= quint64(width) ? 0 : value >> n;
    } else {
        const int left = e.op == QLatin1String("ROL") ? int(n % width) : int((width - n % width) % width);
        result = left == 0 ? value : ((value << left) | (value >> (width - left))) & maskOf(type);
    }
    if (keepsOwnType)
        return Value{iec::wrap(*own, qint64(result)), *own};
    return Value{qint64(result), type};
}

bool IecEvaluation::foldsToConstant(const ExpressionPtr &expression, const ReferenceState &state) const
{
    const ReferenceExpression &e = *expression;
    auto allFold = [&] {
        return std::all_of(e.args.begin(), e.args.end(),
                           [&](const ExpressionPtr &a) { return foldsToConstant(a, state); });
    };
    auto valueOf = [&](const ExpressionPtr &a) {
        Outcome why = Outcome::Done;
        return evaluate(a, IecType::Untyped, state, &why);
    };
    switch (e.kind) {
    case ReferenceExpression::Literal:
        return true;
    case ReferenceExpression::Binary:
    case ReferenceExpression::Negate:
    case ReferenceExpression::Not:
    case ReferenceExpression::Shift:
        return allFold();
    case ReferenceExpression::Conversion: {
        // An integer constant into an integer; into a REAL only an untyped one, read as a value
        // of the integer type the name gives.
        if (!allFold())
            return false;
        const std::optional<Value> a = valueOf(e.args[0]);
        if (!a || a->type == IecType::Real)
            return false;
        return e.target != IecType::Real || (a->type == IecType::Untyped && iec::isInteger(e.type));
    }
    case ReferenceExpression::Call: {
        if (!allFold())
            return false;
        if (e.op == QLatin1String("MOVE") || e.op == QLatin1String("ABS"))
            return true;
        const std::optional<Value> v = valueOf(expression);
        if (!v || v->type == IecType::Real || v->type == IecType::Bool)
            return false;
        if (e.op != QLatin1String("MUX"))
            return true;
        const std::optional<Value> k = valueOf(e.args[0]);
        return k && k->value >= 0 && k->value < qint64(e.args.size()) - 1;
    }
    default:
        return false;
    }
}

std::optional<Value> IecEvaluation::conversion(const ReferenceExpression &e, const ReferenceState &state,
                                               Outcome *why) const
{
    const std::optional<Value> a = evaluate(e.args[0], e.type, state, why);
    if (!a)
        return a;
    // An integer converts from its own type whatever the name says.
    const bool realSource = e.type == IecType::Real && !(iec::isInteger(a->type) && a->type != IecType::Untyped);
    if (realSource) {
        if (a->type != IecType::Real || iec::isBitString(e.target) || e.target == IecType::Bool)
            return refuse(why, state, ReferenceForm::RefusedNarrowing);
        const double rounded = std::round(double(iec::real(a->value)));
        if (e.target == IecType::Real)
            return *a;
        // Computed at run time, past its target it is what the machine's conversion stores; a
        // constant one the build folds.
        if (!foldsToConstant(e.args[0], state)) {
            const qint64 stored = machineInteger(rounded, e.target);
            if (double(stored) != rounded)
                state.forms |= ReferenceForms(ReferenceForm::RealPastItsInteger);
            return Value{stored, e.target};
        }
        if (rounded < double(iec::low(e.target)) || rounded > double(iec::high(e.target)))
            return fail(why);
        return Value{qint64(rounded), e.target};
    }
    if (a->type == IecType::Untyped && !iec::holds(e.type, a->value))
        return refuse(why, state, ReferenceForm::RefusedConstant);
    // A typed value of another type than the name's converts from its own type: the name's
    // source type is not compared with it.
    if (a->type != IecType::Untyped && !iec::widensTo(a->type, e.type)) {
        if (!iec::isInteger(a->type) || (!iec::isInteger(e.type) && e.type != IecType::Real))
            return refuse(why, state, ReferenceForm::RefusedNarrowing);
        state.forms |= ReferenceForms(ReferenceForm::ValueIntoAnotherType);
    }
    if (e.target == IecType::Bool)
        return Value{a->value != 0 ? 1 : 0, IecType::Bool};
    if (e.target == IecType::Real) {
        if (e.type == IecType::Bool || iec::isBitString(e.type))
            return refuse(why, state, ReferenceForm::RefusedNarrowing);
        if (a->type == IecType::Untyped)
            state.forms |= ReferenceForms(ReferenceForm::ConstantConvertedToReal);
        return Value{iec::ofReal(float(a->value)), IecType::Real};
    }
    return Value{iec::wrap(e.target, a->value), e.target};
}

std::optional<qint64> IecEvaluation::assigned(const ExpressionPtr &expression, IecType type, ReadPlace place,
                                              const ReferenceState &state, Outcome *why) const
{
    const std::optional<Value> v = read(expression, type, place, state, why);
    if (!v)
        return std::nullopt;
    if (v->type == IecType::Untyped) {
        if (type == IecType::Real) {
            refuse(why, state, ReferenceForm::RefusedRealMix);
            return std::nullopt;
        }
        // Typed 8-bit constants fold into a constant of their kind within -128..255 (the fold
        // table's rule): stored into that kind it is its bits, BYTE#42 - BYTE#85 is 213.
        if (v->foldedKind == type && iec::bits(type) == 8 && v->value >= -128 && v->value <= 255)
            return iec::wrap(type, v->value);
        if (type == IecType::Bool || !iec::holds(type, v->value)) {
            if (expression->kind == ReferenceExpression::Negate)
                state.forms |= ReferenceForms(ReferenceForm::NegatedConstantPastItsPlace);
            refuse(why, state, ReferenceForm::RefusedConstant);
            return std::nullopt;
        }
        return v->value;
    }
    // The type check converts a REAL computed at run time into an integer of 32 bits, rounded as
    // the machine converts (halves away from zero, machineInteger past the integer's range), and an
    // integer or bit string computed at run time into a REAL, the REAL of its value. A constant
    // of the one into the other is refused as a literal is, a REAL into a narrower integer too.
    qint64 value = v->value;
    const bool constant = foldsToConstant(expression, state);
    if (v->type == IecType::Real && iec::isInteger(type) && iec::bits(type) == 32 && !constant) {
        state.forms |= ReferenceForms(ReferenceForm::RealIntoWideInteger);
        const double rounded = std::round(double(iec::real(v->value)));
        value = machineInteger(rounded, type);
        if (double(value) != rounded)
            state.forms |= ReferenceForms(ReferenceForm::RealPastItsInteger);
    } else if (type == IecType::Real && iec::isInteger(v->type) && !constant) {
        state.forms |= ReferenceForms(ReferenceForm::IntegerIntoReal);
        value = iec::ofReal(float(v->value));
    } else if (!iec::widensTo(v->type, type)) {
        if (v->type == IecType::Bool || type == IecType::Bool || v->type == IecType::Real || type == IecType::Real) {
            refuse(why, state,
                   v->type == IecType::Bool || type == IecType::Bool ? ReferenceForm::RefusedBoolMix
                                                                     : ReferenceForm::RefusedRealMix);
            return std::nullopt;
        }
        if (constant) {
            // A typed constant is taken by its value.
            if (!iec::holds(type, v->value)) {
                refuse(why, state, ReferenceForm::RefusedConstant);
                return std::nullopt;
            }
        } else if (iec::bits(v->type) <= iec::bits(type)) {
            // The type check takes a type of at most the target's bits, converted: its value cut
            // to the target's width as the machine's conversion does.
            state.forms |= ReferenceForms(ReferenceForm::ValueIntoAnotherType);
            value = iec::wrap(type, v->value);
        } else {
            refuse(why, state, ReferenceForm::RefusedNarrowing);
            return std::nullopt;
        }
    }
    if (m_outside) {
        *why = Outcome::Outside;
        return std::nullopt;
    }
    return value;
}

IecEvaluation::Outcome IecEvaluation::execute(const ReferenceStatement &s, ReferenceState *state) const
{
    const int outer = std::exchange(state->divisionByZero, 0);
    const int errorsBefore = state->operandErrors;
    const Outcome outcome = executeStatement(s, state);
    // The statement stopped at a division by zero, which raised its operation error: the
    // machine's last where the statement raised no other after it.
    if (state->divisionByZero != 0 && state->operandErrors > errorsBefore) {
        state->forms |= ReferenceForms(s.kind == ReferenceStatement::Assign || s.kind == ReferenceStatement::ArrayWrite
                                           ? ReferenceForm::DivisionByZero
                                           : ReferenceForm::DivisionByZeroInCondition);
        state->errorsAtLastDivision = state->operandErrors;
        state->lastDivisionError = state->divisionByZero;
    }
    state->divisionByZero = outer;
    return outcome;
}

IecEvaluation::Outcome IecEvaluation::executeStatement(const ReferenceStatement &s, ReferenceState *state) const
{
    Outcome why = Outcome::Done;
    auto typeOf = [&](int variable) { return m_program.variables[size_t(variable)].type; };
    auto set = [&](int variable, qint64 value) {
        state->values[size_t(variable)] = value;
        state->known[size_t(variable)] = true;
    };
    // The element of the statement's array at its index, null outside it; *stopped where a read
    // outside an array in the index stopped the statement.
    auto element = [&](bool *stopped) -> qint64 * {
        const ReferenceArray &a = m_program.arrays[size_t(s.array)];
        const std::optional<Value> index = read(s.index, IecType::Untyped, ReadPlace::Index, *state, &why);
        *stopped = m_outside;
        if (!index || index->type == IecType::Bool || index->type == IecType::Untyped) {
            if (why == Outcome::Done)
                why = Outcome::Undefined;
            return nullptr;
        }
        if (*stopped)
            return nullptr;
        const std::optional<size_t> at = slot(a, s.index, *index, *state);
        return at ? &state->arrays[size_t(s.array)][*at] : nullptr;
    };
    // The statement takes no effect: the operand error of the read outside is reported.
    auto stopped = [&] {
        ++state->operandErrors;
        return Outcome::Done;
    };
    switch (s.kind) {
    case ReferenceStatement::Assign: {
        const std::optional<qint64> v = assigned(s.value, typeOf(s.target), ReadPlace::Assignment, *state, &why);
        if (!v)
            return why == Outcome::Outside ? stopped() : why;
        set(s.target, *v);
        return Outcome::Done;
    }
    case ReferenceStatement::Text: {
        // A STRING[n] holds n - 1 characters: a literal past them is refused, as is a STRING variable
        // given to a place shorter than it, and a CONCAT (a STRING[128]) into any but a STRING[128];
        // what a CONCAT computes at run time is cut to 127 characters.
        auto refused = [&] {
            state->forms |= ReferenceForms(ReferenceForm::RefusedText);
            return Outcome::Refused;
        };
        auto operand = [&](const TextOperand &o) { return o.text >= 0 ? state->texts[size_t(o.text)] : o.literal; };
        const TextOperand &first = s.textOperands[0];
        if (s.text < 0) {
            const int held = first.text >= 0 ? m_program.texts[size_t(first.text)].bytes : int(first.literal.size()) + 1;
            if (held > s.textFunction)
                return refused();
            state->forms |= ReferenceForms(ReferenceForm::TextToFunction);
            set(s.target, operand(first).size());
            return Outcome::Done;
        }
        const int bytes = m_program.texts[size_t(s.text)].bytes;
        QString value = operand(first);
        if (s.textOperands.size() == 1 && first.text < 0 && value.size() >= bytes)
            return refused();
        if (s.textOperands.size() == 1 && first.text >= 0 && m_program.texts[size_t(first.text)].bytes > bytes)
            return refused();
        // CONCAT's inputs are STRING[128] too.
        const auto pastLongest = [](const TextOperand &o) { return o.text < 0 && o.literal.size() >= kLongestText; };
        if (s.textOperands.size() == 2
            && (bytes < kLongestText || pastLongest(s.textOperands[0]) || pastLongest(s.textOperands[1])))
            return refused();
        if (s.textOperands.size() == 2)
            value = (value + operand(s.textOperands[1])).left(kLongestText - 1);
        state->forms |= ReferenceForms(ReferenceForm::TextWritten);
        state->texts[size_t(s.text)] = value;
        set(s.target, value.size());
        return Outcome::Done;
    }
    case ReferenceStatement::Return: {
        const std::optional<bool> c = truth(s.value, ReadPlace(0), *state, &why);
        if (!c)
            return why == Outcome::Outside ? Outcome::Undefined : why;
        state->forms |= ReferenceForms(ReferenceForm::Return);
        state->returned = *c;
        return Outcome::Done;
    }
    case ReferenceStatement::Condition: {
        const std::optional<bool> c = truth(s.value, ReadPlace::IfCondition, *state, &why);
        const Outcome first = std::exchange(why, Outcome::Done);
        // The ELSIF's condition is compiled whether it is tested or not: a refusal holds.
        std::optional<bool> elsif;
        if (s.to)
            elsif = truth(s.to, c && !*c ? ReadPlace::IfCondition : ReadPlace(0), *state, &why);
        if (first == Outcome::Refused || why == Outcome::Refused)
            return Outcome::Refused;
        if (!c)
            return first == Outcome::Outside ? stopped() : first;
        if (*c || !s.to) {
            set(s.target, *c ? 1 : 2);
            return Outcome::Done;
        }
        if (!elsif)
            return why == Outcome::Outside ? stopped() : why;
        set(s.target, *elsif ? 3 : 2);
        return Outcome::Done;
    }
    case ReferenceStatement::ForLoop:
        return forLoop(s, state);
    case ReferenceStatement::ArrayWrite: {
        // The value and the index are both compiled: a refusal of either holds.
        const std::optional<qint64> v =
            assigned(s.value, m_program.arrays[size_t(s.array)].type, ReadPlace::Assignment, *state, &why);
        const Outcome valueWhy = std::exchange(why, Outcome::Done);
        bool indexStopped = false;
        qint64 *target = element(&indexStopped);
        if (valueWhy == Outcome::Refused || why == Outcome::Refused)
            return Outcome::Refused;
        if (valueWhy == Outcome::Undefined || why == Outcome::Undefined)
            return Outcome::Undefined;
        if (valueWhy == Outcome::Outside || indexStopped)
            return stopped();
        if (!target) {
            // The element's own index outside: nothing is written.
            ++state->operandErrors;
            return Outcome::Done;
        }
        *target = *v;
        return Outcome::Done;
    }
    case ReferenceStatement::ArrayRead: {
        set(s.target, ReferenceProgram::untouched(m_program.arrays[size_t(s.array)].type));
        bool indexStopped = false;
        const qint64 *source = element(&indexStopped);
        if (why != Outcome::Done)
            return why;
        if (indexStopped)
            return stopped();
        if (!source) {
            ++state->operandErrors;
            return Outcome::Done;
        }
        set(s.target, *source);
        return Outcome::Done;
    }
    case ReferenceStatement::PointerRead: {
        // The pointer holds an address the reference does not know; what it reads is the variable's value.
        state->forms |= ReferenceForms(s.value->kind == ReferenceExpression::Element ? ReferenceForm::PointerToElement
                                                                                       : ReferenceForm::PointerRead);
        const ReferenceForm via[] = {ReferenceForm::PointerToFunction, ReferenceForm::AddressToFunction,
                                     ReferenceForm::PointerWrittenThrough};
        if (s.via != ReferenceStatement::Dereferenced)
            state->forms |= ReferenceForms(via[s.via - 1]);
        if (s.reached)
            state->forms |= ReferenceForms(ReferenceForm::PointerStepBySizeof);
        if (typeOf(s.target) == IecType::Bool)
            state->forms |= ReferenceForms(ReferenceForm::BoolThroughPointer);
        const ExpressionPtr &place = s.reached ? s.reached : s.value;
        const std::optional<Value> pointed = read(place, typeOf(s.target), ReadPlace::Assignment, *state, &why);
        if (!pointed)
            return why;
        state->known[size_t(s.counter)] = false;
        if (s.via == ReferenceStatement::NothingWrittenThrough) {
            state->forms |= ReferenceForms(ReferenceForm::NullPointerWrite);
            const std::optional<qint64> given = assigned(s.to, typeOf(s.target), ReadPlace::Assignment, *state, &why);
            if (!given)
                return why == Outcome::Outside ? stopped() : why;
            ++state->operandErrors;
            set(s.target, *given);
            return Outcome::Done;
        }
        if (s.via != ReferenceStatement::WrittenThrough) {
            set(s.target, pointed->value);
            return Outcome::Done;
        }
        // The function's input is of the type pointed to; it writes the value there and returns it.
        const std::optional<qint64> written = assigned(s.to, typeOf(s.target), ReadPlace::FunctionInput, *state, &why);
        if (!written)
            return why == Outcome::Outside ? stopped() : why;
        if (place->kind == ReferenceExpression::Variable) {
            set(place->variable, *written);
        } else {
            const ReferenceArray &a = m_program.arrays[size_t(place->variable)];
            state->arrays[size_t(place->variable)][size_t(place->args[0]->value - a.low)] = *written;
        }
        set(s.target, *written);
        return Outcome::Done;
    }
    case ReferenceStatement::InOutCall: {
        const bool variable = s.to->kind == ReferenceExpression::Variable;
        state->forms |= ReferenceForms(variable ? ReferenceForm::InOutGivenVariable : ReferenceForm::InOutGivenLiteral);
        const IecType type = typeOf(s.target);
        const std::optional<qint64> given = assigned(s.to, type, ReadPlace::FunctionInput, *state, &why);
        if (!given)
            return why == Outcome::Outside ? stopped() : why;
        if (variable)
            set(s.to->variable, ReferenceProgram::inOutWritten(type));
        set(s.target, *given);
        return Outcome::Done;
    }
    case ReferenceStatement::Case:
        return caseOf(s, state);
    case ReferenceStatement::While:
    case ReferenceStatement::Repeat:
        return conditionalLoop(s, state);
    }
    return Outcome::Undefined;
}

std::optional<bool> IecEvaluation::truth(const ExpressionPtr &condition, ReadPlace place, const ReferenceState &state,
                                         Outcome *why) const
{
    const std::optional<Value> c = read(condition, IecType::Untyped, place, state, why);
    if (!c)
        return std::nullopt;
    if (c->type != IecType::Bool) {
        refuse(why, state, ReferenceForm::RefusedCondition);
        return std::nullopt;
    }
    if (m_outside) {
        *why = Outcome::Outside;
        return std::nullopt;
    }
    return c->value != 0;
}

// The first branch with a label that holds the selector's value, else the ELSE branch, else
// none: the target keeps its value. Labels outside the selector's type have no meaning.
IecEvaluation::Outcome IecEvaluation::caseOf(const ReferenceStatement &s, ReferenceState *state) const
{
    Outcome why = Outcome::Done;
    const std::optional<Value> selector = read(s.value, IecType::Untyped, ReadPlace::CaseSelector, *state, &why);
    if (!selector)
        return why;
    const bool outside = m_outside;
    if (!iec::isInteger(selector->type) || selector->type == IecType::Untyped) {
        refuse(&why, *state, ReferenceForm::RefusedCondition);
        return why;
    }
    int taken = s.hasElse ? int(s.labels.size()) + 1 : 0;
    for (size_t b = s.labels.size(); b-- > 0;) {
        for (const auto &[lo, hi] : s.labels[b]) {
            if (!iec::holds(selector->type, lo) || !iec::holds(selector->type, hi) || lo > hi) {
                refuse(&why, *state, ReferenceForm::RefusedConstant);
                return why;
            }
            if (selector->value >= lo && selector->value <= hi)
                taken = int(b) + 1;
        }
    }
    // The build types every branch's statement, taken or not: one the reference gives no result
    // now may hold what the build refuses.
    for (const auto &inner : s.branchStatements) {
        ReferenceState scratch = *state;
        const Outcome outcome = inner ? execute(*inner, &scratch) : Outcome::Done;
        // What a branch not taken holds is still in the program.
        state->forms |= scratch.forms;
        if (outcome != Outcome::Done)
            return outcome;
    }
    if (outside) {
        ++state->operandErrors;
        return Outcome::Done;
    }
    if (taken > 0) {
        state->values[size_t(s.target)] = taken;
        state->known[size_t(s.target)] = true;
        if (size_t(taken) <= s.branchStatements.size() && s.branchStatements[size_t(taken - 1)])
            return execute(*s.branchStatements[size_t(taken - 1)], state);
    }
    return Outcome::Done;
}

// WHILE tests its condition before each pass, REPEAT its end after each; each pass counts, then
// assigns the stepped variable, then leaves by EXIT once the count reaches exitAfter. A condition
// read outside an array ends the loop; an assignment that reads outside stores nothing, and the
// loop goes on.
IecEvaluation::Outcome IecEvaluation::conditionalLoop(const ReferenceStatement &s, ReferenceState *state) const
{
    Outcome why = Outcome::Done;
    const bool isWhile = s.kind == ReferenceStatement::While;
    const IecType type = m_program.variables[size_t(s.counter)].type;
    // The build types the body whether it runs or not; what it reads now is no read of a pass.
    if (!assigned(s.value, type, ReadPlace(0), *state, &why) && why != Outcome::Outside)
        return why;
    why = Outcome::Done;
    qint64 passes = 0;
    state->values[size_t(s.target)] = 0;
    state->known[size_t(s.target)] = true;
    // A condition that cannot be read ends the loop with the operand error.
    auto ends = [&](const std::optional<bool> &value, bool endsWhen) {
        if (!value && why == Outcome::Outside) {
            ++state->operandErrors;
            why = Outcome::Done;
            return true;
        }
        return value && *value == endsWhen;
    };
    for (;;) {
        if (isWhile) {
            const std::optional<bool> goesOn = truth(s.to, ReadPlace::WhileCondition, *state, &why);
            if (ends(goesOn, false))
                break;
            if (!goesOn)
                return why;
        }
        state->values[size_t(s.target)] = ++passes;
        // A pass that CONTINUEs goes on at the loop's test: the rest of its body does not run.
        const bool continues = passes == s.continueAt;
        const std::optional<qint64> next =
            continues ? std::nullopt : assigned(s.value, type, ReadPlace::LoopBody, *state, &why);
        if (continues) {
        } else if (next) {
            state->values[size_t(s.counter)] = *next;
            state->known[size_t(s.counter)] = true;
        } else if (why == Outcome::Outside) {
            ++state->operandErrors;
            why = Outcome::Done;
        } else {
            return why;
        }
        if (passes >= s.exitAfter && !continues)
            break;
        if (!isWhile) {
            const std::optional<bool> done = truth(s.to, ReadPlace::RepeatCondition, *state, &why);
            if (ends(done, true))
                break;
            if (!done)
                return why;
        }
    }
    state->values[size_t(s.target)] = passes;
    state->known[size_t(s.target)] = true;
    return Outcome::Done;
}

// The end value and the step are read once before the first pass; the loop ends when the
// counter passes the end value, or when the step would carry it past its type's end (after the
// pass at the end value), where its value is left open. A start, end or step read outside an
// array leaves the loop not entered: its counter keeps its value.
IecEvaluation::Outcome IecEvaluation::forLoop(const ReferenceStatement &s, ReferenceState *state) const
{
    const IecType type = m_program.variables[size_t(s.counter)].type;
    Outcome fromWhy = Outcome::Done;
    Outcome toWhy = Outcome::Done;
    Outcome stepWhy = Outcome::Done;
    const std::optional<qint64> from = assigned(s.value, type, ReadPlace::ForBound, *state, &fromWhy);
    const std::optional<qint64> to = assigned(s.to, type, ReadPlace::ForBound, *state, &toWhy);
    qint64 step = 1;
    if (s.step) {
        const std::optional<Value> v = read(s.step, type, ReadPlace::ForStep, *state, &stepWhy);
        if (!v) {
        } else if (s.step->kind == ReferenceExpression::Variable && iec::isInteger(v->type)
                   && iec::bits(v->type) > iec::bits(type)) {
            refuse(&stepWhy, *state, ReferenceForm::RefusedWiderStep);
        } else if (!iec::isInteger(v->type)) {
            stepWhy = Outcome::Undefined;
        } else if (m_outside) {
            stepWhy = Outcome::Outside;
        } else if (v->value == 0) {
            // A step of 0 known only at run time: the loop is entered as a falling one, and each
            // pass is its last.
            step = 0;
        } else {
            step = v->value;
            if (step < 0 && !iec::isSigned(type) && s.step->kind != ReferenceExpression::Literal)
                state->forms |= ReferenceForms(ReferenceForm::UnsignedCounterFallingStep);
        }
    }
    for (const Outcome outcome : {Outcome::Refused, Outcome::Undefined}) {
        if (fromWhy == outcome || toWhy == outcome || stepWhy == outcome)
            return outcome;
    }
    qint64 counter = state->values[size_t(s.counter)];
    qint64 passes = 0;
    bool open = !state->known[size_t(s.counter)];
    if (fromWhy == Outcome::Outside || toWhy == Outcome::Outside || stepWhy == Outcome::Outside) {
        ++state->operandErrors;
    } else {
        open = false;
        counter = *from;
        for (;;) {
            if (step > 0 ? counter > *to : counter < *to)
                break;
            if (step == 0 && passes > 0)
                break;
            ++passes;
            // A pass that CONTINUEs leaves the rest of its body, its EXIT test too.
            const bool continues = passes == s.continueAt;
            if (s.bumpsCounter && !continues)
                counter = iec::wrap(type, counter + 1);
            if (s.array >= 0 && !continues) {
                const ReferenceArray &a = m_program.arrays[size_t(s.array)];
                if (counter < a.low || counter > a.high)
                    ++state->operandErrors;
                else
                    state->arrays[size_t(s.array)][size_t(counter - a.low)] = passes;
            }
            if (passes >= s.exitAfter && !continues)
                break;
            const qint64 next = counter + step;
            if (!iec::holds(type, next)) {
                open = true;
                break;
            }
            counter = next;
        }
    }
    const bool known = !open;
    state->values[size_t(s.target)] = passes;
    state->known[size_t(s.target)] = true;
    state->values[size_t(s.counter)] = counter;
    state->known[size_t(s.counter)] = known;
    if (s.counterAfter >= 0) {
        state->values[size_t(s.counterAfter)] = counter;
        state->known[size_t(s.counterAfter)] = known;
    }
    return Outcome::Done;
}
