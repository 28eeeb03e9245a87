#include "ReferenceGenerator.h"

#include <algorithm>

namespace {

const int kFirstRegister = 200;
const int kFirstBit = 100;
const int kAttempts = 30;
const QString kArithmetic[] = {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/"),
                               QStringLiteral("MOD")};
const QString kBitwise[] = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("XOR")};
const QString kComparisons[] = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                QStringLiteral(">"),  QStringLiteral("<="), QStringLiteral(">=")};
const QString kShifts[] = {QStringLiteral("SHL"), QStringLiteral("SHR"), QStringLiteral("ROL"), QStringLiteral("ROR")};

ExpressionPtr node(ReferenceExpression e)
{
    return std::make_shared<const ReferenceExpression>(std::move(e));
}

ExpressionPtr binaryOf(const QString &op, ExpressionPtr a, ExpressionPtr b)
{
    ReferenceExpression e;
    e.kind = ReferenceExpression::Binary;
    e.op = op;
    e.args = {std::move(a), std::move(b)};
    return node(std::move(e));
}

ExpressionPtr unaryOf(ReferenceExpression::Kind kind, ExpressionPtr a)
{
    ReferenceExpression e;
    e.kind = kind;
    e.args = {std::move(a)};
    return node(std::move(e));
}

} // namespace

ReferenceGenerator::ReferenceGenerator(quint64 seed) : m_random(seed) {}

int ReferenceGenerator::addVariable(const QString &name, IecType type)
{
    int address = 0;
    if (type == IecType::Bool) {
        address = kFirstBit + m_nextBit++;
    } else {
        address = kFirstRegister + m_nextRegister;
        m_nextRegister += 2;
    }
    m_program.variables.push_back({name, type, address});
    if (m_state) {
        m_state->values.push_back(0);
        m_state->known.push_back(true);
    }
    return int(m_program.variables.size()) - 1;
}

int ReferenceGenerator::input(IecType type)
{
    std::vector<int> found;
    for (size_t i = 0; i < m_program.variables.size(); ++i) {
        if (m_program.variables[i].type == type && m_program.variables[i].name.startsWith(QLatin1Char('v')))
            found.push_back(int(i));
    }
    return found.empty() ? -1 : found[size_t(pick(int(found.size())))];
}

int ReferenceGenerator::result(IecType type)
{
    return addVariable(QStringLiteral("r%1").arg(m_program.variables.size()), type);
}

qint64 ReferenceGenerator::edgeValue(IecType type, bool pastEnds)
{
    const qint64 low = iec::low(type);
    const qint64 high = iec::high(type);
    const qint64 inside[] = {low, low + 1, high - 1, high, 0, 1, 2, iec::isSigned(type) ? -1 : 3,
                             low / 2 + high / 2, high / 3};
    if (pastEnds && chance(50)) {
        const qint64 past[] = {low - 1, high + 1, high + 2, low - 2, 2 * high + 1, -high - 1, qint64(1) << 31,
                               (qint64(1) << 32) - 1, -(qint64(1) << 31) - 1, qint64(1) << 32};
        return past[pick(10)];
    }
    if (chance(35))
        return std::uniform_int_distribution<qint64>(low, high)(m_random);
    return inside[pick(10)];
}

ExpressionPtr ReferenceGenerator::untyped(qint64 value, bool hex)
{
    ReferenceExpression e;
    e.value = value;
    e.hex = hex && value >= 0;
    return node(std::move(e));
}

ExpressionPtr ReferenceGenerator::literal(IecType type)
{
    if (type == IecType::Bool) {
        ReferenceExpression e;
        e.type = IecType::Bool;
        e.value = pick(2);
        return node(std::move(e));
    }
    const qint64 value = edgeValue(type, false);
    ReferenceExpression e;
    e.value = value;
    e.hex = (iec::isBitString(type) || chance(15)) && value >= 0;
    if (value >= 0 && chance(40))
        e.type = type;
    return node(std::move(e));
}

ExpressionPtr ReferenceGenerator::variableOf(IecType type)
{
    std::vector<int> found;
    for (size_t i = 0; i < m_program.variables.size(); ++i) {
        const ReferenceVariable &v = m_program.variables[i];
        if (m_state->known[i] && (v.type == type || (type != IecType::Bool && iec::widensTo(v.type, type)))
            && !v.name.startsWith(QLatin1Char('k')))
            found.push_back(int(i));
    }
    if (found.empty())
        return literal(type);
    ReferenceExpression e;
    e.kind = ReferenceExpression::Variable;
    e.variable = found[size_t(pick(int(found.size())))];
    return node(std::move(e));
}

ExpressionPtr ReferenceGenerator::of(IecType type, int depth)
{
    if (type == IecType::Bool)
        return boolean(depth);
    return iec::isBitString(type) ? bitString(type, depth) : integer(type, depth);
}

ExpressionPtr ReferenceGenerator::count(IecType type)
{
    if (chance(50))
        return untyped(pick(2 * iec::bits(type) + 1));
    const int variable = input(anyInteger());
    if (variable < 0 || m_state->values[size_t(variable)] < 0
        || m_state->values[size_t(variable)] > 2 * iec::bits(type))
        return untyped(pick(2 * iec::bits(type) + 1));
    ReferenceExpression e;
    e.kind = ReferenceExpression::Variable;
    e.variable = variable;
    return node(std::move(e));
}

// A conversion into the type from any integer type or BOOL.
ExpressionPtr ReferenceGenerator::conversionInto(IecType type, int depth)
{
    ReferenceExpression e;
    e.kind = ReferenceExpression::Conversion;
    e.type = chance(10) ? IecType::Bool : anyInteger();
    e.target = type;
    e.args = {of(e.type, depth)};
    return node(std::move(e));
}

ExpressionPtr ReferenceGenerator::integer(IecType type, int depth)
{
    if (depth <= 0 || chance(25))
        return chance(60) ? variableOf(type) : literal(type);
    switch (pick(6)) {
    case 0:
    case 1:
        return binaryOf(kArithmetic[pick(5)], integer(type, depth - 1), integer(type, depth - 1));
    case 2: {
        // Operands of two types whose narrowest common type is this one.
        std::vector<std::pair<IecType, IecType>> pairs;
        for (const IecType a : iec::kArithmeticTypes) {
            for (const IecType b : iec::kArithmeticTypes) {
                const std::optional<IecType> common =
                    iec::commonArithmeticType(iec::low(a), iec::high(a), iec::low(b), iec::high(b));
                if (common == type)
                    pairs.emplace_back(a, b);
            }
        }
        const auto &[a, b] = pairs[size_t(pick(int(pairs.size())))];
        return binaryOf(kArithmetic[pick(5)], integer(a, depth - 1), integer(b, depth - 1));
    }
    case 3: {
        // A constant, or a constant expression of literals, that the operand's type needs widening for.
        qint64 value = edgeValue(type, false);
        ExpressionPtr constant = untyped(value);
        if (chance(40)) {
            const qint64 part = std::uniform_int_distribution<qint64>(-100, 100)(m_random);
            constant = binaryOf(QStringLiteral("+"), untyped(value - part), untyped(part));
        }
        const IecType narrower[] = {IecType::Sint, IecType::Usint, IecType::Int, IecType::Uint};
        const IecType operand = iec::bits(type) > 8 && chance(60) ? narrower[pick(4)] : type;
        return chance(50) ? binaryOf(kArithmetic[pick(5)], integer(operand, depth - 1), constant)
                          : binaryOf(kArithmetic[pick(3)], constant, integer(operand, depth - 1));
    }
    case 4:
        if (iec::isSigned(type))
            return unaryOf(ReferenceExpression::Negate, integer(type, depth - 1));
        [[fallthrough]];
    default:
        return conversionInto(type, depth - 1);
    }
}

ExpressionPtr ReferenceGenerator::constantBits(IecType type, int depth)
{
    if (depth <= 0 || chance(40))
        return untyped(qint64(std::uniform_int_distribution<quint64>(0, quint64(iec::high(type)))(m_random)), true);
    switch (pick(3)) {
    case 0: {
        ReferenceExpression e;
        e.kind = ReferenceExpression::Shift;
        e.op = kShifts[pick(4)];
        e.args = {constantBits(type, depth - 1), untyped(pick(2 * iec::bits(type) + 1))};
        return node(std::move(e));
    }
    case 1:
        return unaryOf(ReferenceExpression::Not, constantBits(type, depth - 1));
    default:
        return binaryOf(kBitwise[pick(3)], constantBits(type, depth - 1), constantBits(type, depth - 1));
    }
}

ExpressionPtr ReferenceGenerator::bitString(IecType type, int depth)
{
    if (depth <= 0 || chance(20))
        return chance(60) ? variableOf(type) : literal(type);
    switch (pick(6)) {
    case 0:
        return binaryOf(kBitwise[pick(3)], bitString(type, depth - 1),
                        chance(30) ? untyped(edgeValue(type, false) & iec::high(type), true) : bitString(type, depth - 1));
    case 1:
        return unaryOf(ReferenceExpression::Not, bitString(type, depth - 1));
    case 2:
    case 3: {
        ReferenceExpression e;
        e.kind = ReferenceExpression::Shift;
        e.op = kShifts[pick(4)];
        e.args = {chance(30) ? constantBits(type, 2) : bitString(type, depth - 1), count(type)};
        return node(std::move(e));
    }
    default:
        return conversionInto(type, depth - 1);
    }
}

ExpressionPtr ReferenceGenerator::boolean(int depth)
{
    if (depth <= 0 || chance(10))
        return chance(70) ? variableOf(IecType::Bool) : literal(IecType::Bool);
    switch (pick(7)) {
    case 0:
        return binaryOf(kBitwise[pick(3)], boolean(depth - 1), boolean(depth - 1));
    case 1:
        return unaryOf(ReferenceExpression::Not, boolean(depth - 1));
    case 2: {
        ReferenceExpression e;
        e.kind = ReferenceExpression::Conversion;
        e.type = anyInteger();
        e.target = IecType::Bool;
        e.args = {of(e.type, depth - 1)};
        return node(std::move(e));
    }
    case 3:
    case 4: {
        // A variable against a literal at, next to or past its type's ends.
        const IecType type = anyInteger();
        ExpressionPtr operand = chance(70) ? variableOf(type) : of(type, depth - 1);
        qint64 value = edgeValue(type, true);
        if (iec::isBitString(type) && value < 0)
            value = -value;
        ExpressionPtr constant = untyped(value, iec::isBitString(type) && chance(50));
        if (chance(20))
            constant = binaryOf(QStringLiteral("+"), untyped(value - 10000), untyped(10000));
        return chance(50) ? binaryOf(kComparisons[pick(6)], operand, constant)
                          : binaryOf(kComparisons[pick(6)], constant, operand);
    }
    default: {
        // Any two types.
        const IecType a = anyInteger();
        const IecType b = anyInteger();
        return binaryOf(kComparisons[pick(6)], chance(60) ? variableOf(a) : of(a, depth - 1),
                        chance(60) ? variableOf(b) : of(b, depth - 1));
    }
    }
}

void ReferenceGenerator::keep(ReferenceStatement statement)
{
    ReferenceState trial = *m_state;
    if (IecEvaluation(m_program).execute(statement, &trial) != IecEvaluation::Outcome::Done)
        return;
    *m_state = std::move(trial);
    m_program.statements.push_back(std::move(statement));
}

void ReferenceGenerator::assignLiteral(int variable, qint64 value)
{
    ReferenceStatement s;
    s.kind = ReferenceStatement::Assign;
    s.target = variable;
    ReferenceExpression e;
    e.value = value;
    e.type = m_program.variables[size_t(variable)].type == IecType::Bool ? IecType::Bool : IecType::Untyped;
    e.hex = value >= 0 && chance(20);
    s.value = node(std::move(e));
    keep(std::move(s));
}

void ReferenceGenerator::keepWithResult(IecType type, const std::function<ReferenceStatement()> &make)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        ReferenceStatement s = make();
        s.target = result(type);
        const size_t before = m_program.statements.size();
        keep(std::move(s));
        if (m_program.statements.size() > before)
            return;
        m_program.variables.pop_back();
        m_state->values.pop_back();
        m_state->known.pop_back();
    }
}

void ReferenceGenerator::assignment()
{
    const IecType type = chance(15) ? IecType::Bool : anyInteger();
    keepWithResult(type, [&] {
        ReferenceStatement s;
        s.kind = ReferenceStatement::Assign;
        s.value = of(type, 1 + pick(3));
        return s;
    });
}

void ReferenceGenerator::condition()
{
    keepWithResult(IecType::Int, [&] {
        ReferenceStatement s;
        s.kind = ReferenceStatement::Condition;
        s.value = boolean(1 + pick(2));
        return s;
    });
}

void ReferenceGenerator::forLoop()
{
    const IecType type = anyInteger();
    const QString suffix = iec::name(type).toLower();
    const int counter = addVariable(QStringLiteral("k_%1_%2").arg(suffix).arg(m_program.variables.size()), type);
    const qint64 low = iec::low(type);
    const qint64 high = iec::high(type);
    const qint64 constantSteps[] = {1, 2, 3, -1, -2, -3, high, low == 0 ? -high : low};
    qint64 step = constantSteps[pick(8)];
    const bool up = step > 0;
    qint64 from = 0;
    qint64 to = 0;
    bool bumps = false;
    int array = -1;
    switch (pick(5)) {
    case 0:  // short, away from the ends
        from = up ? 1 : 9;
        to = up ? 9 : 1;
        bumps = !iec::isBitString(type) && std::abs(step) < 4 && chance(40);
        break;
    case 1:  // to the type's end
        from = up ? high - 7 : low + 7;
        to = up ? high : low;
        break;
    case 2:  // one pass from an end to itself
        from = to = up ? low : high;
        break;
    case 3:
        from = std::uniform_int_distribution<qint64>(low, high)(m_random);
        to = std::uniform_int_distribution<qint64>(low, high)(m_random);
        break;
    default: {
        // Over an array, inside its bounds or a little past them, the pass count written at the
        // counter.
        array = pick(int(m_program.arrays.size()));
        const ReferenceArray &a = m_program.arrays[size_t(array)];
        auto near = [&](qint64 bound) { return std::clamp<qint64>(bound + pick(5) - 2, low, high); };
        from = up ? near(a.low) : near(a.high);
        to = up ? near(a.high) : near(a.low);
        if (chance(50)) {
            from = std::clamp<qint64>(up ? a.low : a.high, low, high);
            to = std::clamp<qint64>(up ? a.high : a.low, low, high);
        }
        bumps = !iec::isBitString(type) && std::abs(step) < 4 && chance(30);
        break;
    }
    }
    auto bound = [&](qint64 value) -> ExpressionPtr {
        if (chance(50))
            return untyped(value);
        const int variable = addVariable(QStringLiteral("b%1").arg(m_program.variables.size()), type);
        assignLiteral(variable, value);
        ReferenceExpression e;
        e.kind = ReferenceExpression::Variable;
        e.variable = variable;
        return node(std::move(e));
    };
    ReferenceStatement s;
    s.kind = ReferenceStatement::ForLoop;
    s.counter = counter;
    s.value = bound(from);
    s.to = bound(to);
    if (!(step == 1 && chance(30)))
        s.step = (step < 0 && !iec::isSigned(type)) || chance(50) ? untyped(step) : bound(step);
    s.exitAfter = chance(25) ? 1 + pick(4) : 40;
    s.bumpsCounter = bumps;
    s.array = array;
    s.target = result(IecType::Int);
    s.counterAfter = result(type);
    keep(std::move(s));
}

void ReferenceGenerator::arrayAccess()
{
    const int array = pick(int(m_program.arrays.size()));
    const ReferenceArray &a = m_program.arrays[size_t(array)];
    const IecType type = anyInteger();
    const int index = input(type);
    qint64 value = std::uniform_int_distribution<qint64>(a.low, a.high)(m_random);
    if (chance(30))
        value = edgeValue(type, false);
    else if (chance(20))
        value = chance(50) ? a.low - 1 : a.high + 1;
    if (iec::holds(type, value))
        assignLiteral(index, value);
    ReferenceExpression e;
    e.kind = ReferenceExpression::Variable;
    e.variable = index;
    ExpressionPtr at = node(std::move(e));
    if (chance(20))
        at = binaryOf(chance(50) ? QStringLiteral("+") : QStringLiteral("-"), at, untyped(1 + pick(2)));
    ReferenceStatement s;
    s.array = array;
    s.index = at;
    if (chance(50)) {
        s.kind = ReferenceStatement::ArrayWrite;
        s.value = integer(IecType::Int, pick(2));
    } else {
        s.kind = ReferenceStatement::ArrayRead;
        s.target = result(IecType::Int);
    }
    keep(std::move(s));
}

ReferenceProgram ReferenceGenerator::generate(int statements)
{
    m_program = ReferenceProgram();
    m_nextRegister = 0;
    m_nextBit = 0;
    const qint64 lows[] = {0, 1, 5, 100};
    m_program.arrays.push_back({QStringLiteral("a0"), 0, 9, 0});
    const qint64 low = lows[pick(4)];
    m_program.arrays.push_back({QStringLiteral("a1"), low, low + 9, 0});
    m_state = std::make_unique<ReferenceState>(m_program);
    for (const IecType type : iec::kIntegerTypes) {
        for (int n = 0; n < 2; ++n)
            addVariable(QStringLiteral("v%1%2").arg(iec::name(type).toLower()).arg(n), type);
    }
    for (int n = 0; n < 2; ++n)
        addVariable(QStringLiteral("vbool%1").arg(n), IecType::Bool);
    for (size_t i = 0; i < m_program.variables.size(); ++i) {
        const IecType type = m_program.variables[i].type;
        qint64 value = type == IecType::Bool ? pick(2) : edgeValue(type, false);
        // The count variables hold shift counts now and then.
        if (type != IecType::Bool && chance(30))
            value = pick(65);
        assignLiteral(int(i), iec::holds(type, value) ? value : 0);
    }
    const size_t wanted = m_program.statements.size() + size_t(statements);
    for (int tries = 0; m_program.statements.size() < wanted && tries < 20 * statements; ++tries) {
        const int kind = pick(100);
        if (kind < 40)
            assignment();
        else if (kind < 65)
            condition();
        else if (kind < 80)
            forLoop();
        else
            arrayAccess();
    }
    // The arrays lie behind the variables, with two unused words on each side.
    int next = kFirstRegister + m_nextRegister + 2;
    for (ReferenceArray &a : m_program.arrays) {
        a.address = next;
        next += int(a.high - a.low + 1) + 4;
    }
    m_state.reset();
    return m_program;
}
