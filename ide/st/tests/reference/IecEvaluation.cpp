#include "IecEvaluation.h"

namespace {

using Outcome = IecEvaluation::Outcome;
using Value = IecEvaluation::Value;

std::optional<Value> fail(Outcome *why, Outcome outcome = Outcome::Undefined)
{
    *why = outcome;
    return std::nullopt;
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

} // namespace

ReferenceState::ReferenceState(const ReferenceProgram &program)
    : values(program.variables.size(), 0), known(program.variables.size(), true)
{
    for (const ReferenceArray &a : program.arrays)
        arrays.emplace_back(size_t(a.high - a.low + 1), 0);
}

IecEvaluation::Outcome IecEvaluation::run(ReferenceState *state) const
{
    for (const ReferenceStatement &s : m_program.statements) {
        const Outcome outcome = execute(s, state);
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
            return fail(why, Outcome::Refused);
        return Value{e.value, e.type};
    case ReferenceExpression::Negate: {
        const std::optional<Value> a = evaluate(e.args[0], IecType::Untyped, state, why);
        if (!a)
            return a;
        if (a->type == IecType::Untyped)
            return Value{-a->value, IecType::Untyped};
        if (!iec::isSigned(a->type))
            return fail(why);
        return Value{iec::wrap(a->type, -a->value), a->type};
    }
    case ReferenceExpression::Not: {
        const std::optional<Value> a = evaluate(e.args[0], context, state, why);
        if (!a)
            return a;
        if (a->type == IecType::Bool)
            return Value{a->value ? 0 : 1, IecType::Bool};
        const IecType type = a->type == IecType::Untyped ? context : a->type;
        if (!iec::isBitString(type) || type == IecType::Bool || !iec::holds(type, a->value))
            return fail(why);
        return Value{qint64(~quint64(a->value) & maskOf(type)), type};
    }
    case ReferenceExpression::Binary:
        return binary(e, context, state, why);
    case ReferenceExpression::Shift:
        return shift(e, context, state, why);
    case ReferenceExpression::Conversion:
        return conversion(e, state, why);
    }
    return fail(why);
}

std::optional<Value> IecEvaluation::binary(const ReferenceExpression &e, IecType context, const ReferenceState &state,
                                           Outcome *why) const
{
    const bool bits = isBitwise(e.op);
    const std::optional<Value> l = evaluate(e.args[0], bits ? context : IecType::Untyped, state, why);
    if (!l)
        return l;
    const std::optional<Value> r = evaluate(e.args[1], bits ? context : IecType::Untyped, state, why);
    if (!r)
        return r;
    const bool boolL = l->type == IecType::Bool;
    const bool boolR = r->type == IecType::Bool;
    if (boolL != boolR)
        return fail(why);
    if (isComparison(e.op)) {
        if (boolL && e.op != QLatin1String("=") && e.op != QLatin1String("<>"))
            return fail(why);
        return Value{compare(e.op, l->value, r->value) ? 1 : 0, IecType::Bool};
    }
    if (bits) {
        if (boolL)
            return Value{bitwise(e.op, l->value, r->value), IecType::Bool};
        if (l->type == IecType::Untyped && r->type == IecType::Untyped)
            return Value{bitwise(e.op, l->value, r->value), IecType::Untyped};
        IecType type = l->type == IecType::Untyped ? r->type : l->type;
        if (r->type != IecType::Untyped && iec::bits(r->type) > iec::bits(type))
            type = r->type;
        if (!iec::isBitString(type) || !iec::holds(type, l->value) || !iec::holds(type, r->value)
            || (l->type != IecType::Untyped && !iec::isBitString(l->type))
            || (r->type != IecType::Untyped && !iec::isBitString(r->type)))
            return fail(why);
        return Value{bitwise(e.op, l->value, r->value), type};
    }
    if (boolL || (l->type != IecType::Untyped && iec::isBitString(l->type))
        || (r->type != IecType::Untyped && iec::isBitString(r->type)))
        return fail(why);
    if (l->type == IecType::Untyped && r->type == IecType::Untyped) {
        // The machine holds no constant past 32 bits: the build refuses one computed.
        const std::optional<qint64> exact = arithmetic(e.op, l->value, r->value);
        if (!exact || *exact < iec::low(IecType::Dint) || *exact > iec::high(IecType::Udint))
            return fail(why, Outcome::Refused);
        return Value{*exact, IecType::Untyped};
    }
    auto lowOf = [](const Value &v) { return v.type == IecType::Untyped ? v.value : iec::low(v.type); };
    auto highOf = [](const Value &v) { return v.type == IecType::Untyped ? v.value : iec::high(v.type); };
    const std::optional<IecType> common = iec::commonArithmeticType(lowOf(*l), highOf(*l), lowOf(*r), highOf(*r));
    if (!common)
        return fail(why);
    const std::optional<qint64> exact = arithmetic(e.op, l->value, r->value);
    if (!exact) {
        // Only the one quotient past the type wraps; a division by zero has no value.
        if (e.op != QLatin1String("/") || r->value != -1)
            return fail(why);
        return Value{iec::wrap(*common, -l->value), *common};
    }
    return Value{iec::wrap(*common, *exact), *common};
}

std::optional<Value> IecEvaluation::shift(const ReferenceExpression &e, IecType context, const ReferenceState &state,
                                          Outcome *why) const
{
    const std::optional<Value> in = evaluate(e.args[0], context, state, why);
    if (!in)
        return in;
    const std::optional<Value> count = evaluate(e.args[1], IecType::Untyped, state, why);
    if (!count)
        return count;
    const IecType type = in->type == IecType::Untyped ? context : in->type;
    if (type == IecType::Untyped || type == IecType::Bool || !iec::isBitString(type) || !iec::holds(type, in->value)
        || count->type == IecType::Bool || count->value < 0)
        return fail(why);
    const int width = iec::bits(type);
    const quint64 value = quint64(in->value);
    const quint64 n = quint64(count->value);
    quint64 result = 0;
    if (e.op == QLatin1String("SHL")) {
        result = n >= quint64(width) ? 0 : (value << n) & maskOf(type);
    } else if (e.op == QLatin1String("SHR")) {
        result = n >= quint64(width) ? 0 : value >> n;
    } else {
        const int left = e.op == QLatin1String("ROL") ? int(n % width) : int((width - n % width) % width);
        result = left == 0 ? value : ((value << left) | (value >> (width - left))) & maskOf(type);
    }
    return Value{qint64(result), type};
}

std::optional<Value> IecEvaluation::conversion(const ReferenceExpression &e, const ReferenceState &state,
                                               Outcome *why) const
{
    const std::optional<Value> a = evaluate(e.args[0], e.type, state, why);
    if (!a)
        return a;
    if (a->type == IecType::Untyped ? !iec::holds(e.type, a->value) : !iec::widensTo(a->type, e.type))
        return fail(why);
    if (e.target == IecType::Bool)
        return Value{a->value != 0 ? 1 : 0, IecType::Bool};
    return Value{iec::wrap(e.target, a->value), e.target};
}

std::optional<qint64> IecEvaluation::assigned(const ExpressionPtr &expression, IecType type,
                                              const ReferenceState &state, Outcome *why) const
{
    const std::optional<Value> v = evaluate(expression, type, state, why);
    if (!v)
        return std::nullopt;
    if (v->type == IecType::Untyped) {
        if (type == IecType::Bool || !iec::holds(type, v->value)) {
            *why = Outcome::Refused;
            return std::nullopt;
        }
        return v->value;
    }
    if (!iec::widensTo(v->type, type)) {
        *why = Outcome::Undefined;
        return std::nullopt;
    }
    return v->value;
}

IecEvaluation::Outcome IecEvaluation::execute(const ReferenceStatement &s, ReferenceState *state) const
{
    Outcome why = Outcome::Done;
    auto typeOf = [&](int variable) { return m_program.variables[size_t(variable)].type; };
    auto set = [&](int variable, qint64 value) {
        state->values[size_t(variable)] = value;
        state->known[size_t(variable)] = true;
    };
    auto element = [&](qint64 *slot) -> qint64 * {
        const ReferenceArray &a = m_program.arrays[size_t(s.array)];
        const std::optional<Value> index = evaluate(s.index, IecType::Untyped, *state, &why);
        if (!index || index->type == IecType::Bool || index->type == IecType::Untyped) {
            if (why == Outcome::Done)
                why = Outcome::Undefined;
            return nullptr;
        }
        if (index->value < a.low || index->value > a.high) {
            ++state->operandErrors;
            return slot;
        }
        return &state->arrays[size_t(s.array)][size_t(index->value - a.low)];
    };
    switch (s.kind) {
    case ReferenceStatement::Assign: {
        const std::optional<qint64> v = assigned(s.value, typeOf(s.target), *state, &why);
        if (!v)
            return why;
        set(s.target, *v);
        return Outcome::Done;
    }
    case ReferenceStatement::Condition: {
        const std::optional<Value> c = evaluate(s.value, IecType::Untyped, *state, &why);
        if (!c)
            return why;
        if (c->type != IecType::Bool)
            return Outcome::Undefined;
        set(s.target, c->value ? 1 : 2);
        return Outcome::Done;
    }
    case ReferenceStatement::ForLoop:
        return forLoop(s, state);
    case ReferenceStatement::ArrayWrite: {
        const std::optional<qint64> v = assigned(s.value, IecType::Int, *state, &why);
        if (!v)
            return why;
        qint64 nowhere = 0;
        qint64 *slot = element(&nowhere);
        if (!slot)
            return why;
        *slot = *v;
        return Outcome::Done;
    }
    case ReferenceStatement::ArrayRead: {
        qint64 kept = -7;
        const qint64 *slot = element(&kept);
        if (!slot)
            return why;
        set(s.target, *slot);
        return Outcome::Done;
    }
    }
    return Outcome::Undefined;
}

// The end value and the step are read once before the first pass; the loop ends when the
// counter passes the end value, or when the step would carry it past its type's end (after the
// pass at the end value), where its value is left open.
IecEvaluation::Outcome IecEvaluation::forLoop(const ReferenceStatement &s, ReferenceState *state) const
{
    Outcome why = Outcome::Done;
    const IecType type = m_program.variables[size_t(s.counter)].type;
    const std::optional<qint64> from = assigned(s.value, type, *state, &why);
    if (!from)
        return why;
    const std::optional<qint64> to = assigned(s.to, type, *state, &why);
    if (!to)
        return why;
    qint64 step = 1;
    if (s.step) {
        const std::optional<Value> v = evaluate(s.step, type, *state, &why);
        if (!v)
            return why;
        if (v->type == IecType::Bool || v->value == 0)
            return Outcome::Undefined;
        step = v->value;
    }
    qint64 counter = *from;
    qint64 passes = 0;
    bool open = false;
    for (;;) {
        if (step > 0 ? counter > *to : counter < *to)
            break;
        ++passes;
        if (s.bumpsCounter)
            counter = iec::wrap(type, counter + 1);
        if (s.array >= 0) {
            const ReferenceArray &a = m_program.arrays[size_t(s.array)];
            if (counter < a.low || counter > a.high)
                ++state->operandErrors;
            else
                state->arrays[size_t(s.array)][size_t(counter - a.low)] = passes;
        }
        if (passes >= s.exitAfter)
            break;
        const qint64 next = counter + step;
        if (!iec::holds(type, next)) {
            open = true;
            break;
        }
        counter = next;
    }
    state->values[size_t(s.target)] = passes;
    state->known[size_t(s.target)] = true;
    state->values[size_t(s.counter)] = counter;
    state->known[size_t(s.counter)] = !open;
    if (s.counterAfter >= 0) {
        state->values[size_t(s.counterAfter)] = counter;
        state->known[size_t(s.counterAfter)] = !open;
    }
    return Outcome::Done;
}
