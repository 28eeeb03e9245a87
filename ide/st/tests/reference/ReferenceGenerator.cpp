#include "ReferenceGenerator.h"

#include <set>

#include <algorithm>

namespace {

const int kFirstRegister = 200;
const int kFirstBit = 100;
const int kAttempts = 30;
const size_t kRefusalsKept = 3;
// The lengths of STRINGs and STRING inputs: the shortest, which holds no character, the longest,
// which holds 127, and a few between.
const int kTextBytes[] = {1, 2, 3, 5, 16, 80, 127, 128};

const QString kArithmetic[] = {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/"),
                               QStringLiteral("MOD")};
const QString kBitwise[] = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("XOR")};
const QString kComparisons[] = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                QStringLiteral(">"),  QStringLiteral("<="), QStringLiteral(">=")};
const QString kShifts[] = {QStringLiteral("SHL"), QStringLiteral("SHR"), QStringLiteral("ROL"), QStringLiteral("ROR")};
const QString kSelections[] = {QStringLiteral("MAX"), QStringLiteral("MIN"), QStringLiteral("LIMIT"),
                               QStringLiteral("SEL"), QStringLiteral("MUX"), QStringLiteral("MOVE"),
                               QStringLiteral("ABS")};
// REAL values exact in a few decimals, of both signs and far apart in size.
const float kReals[] = {0.0f,   0.5f,    1.0f,      1.5f,     -1.5f,     2.25f,   -2.5f,  3.75f, 100.0f,
                        -0.25f, 1024.5f, -32768.0f, 65535.0f, 123456.0f, 0.125f,  -7.0f,  2.5f,  1e6f,
                        // Near REAL's end: a sum or product of them runs past it.
                        3.0e38f, -2.0e38f};
// Steps just inside, at and past the machine's REAL equality tolerance at the sizes of kReals.
const float kNudges[] = {1e-7f, 2.5e-7f, 4.5e-7f, 6e-7f, 1e-6f, 0.0078125f, 0.0625f, 0.25f, 0.5f, 1.0f};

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

ReferenceGenerator::ReferenceGenerator(quint64 seed, ReferenceForms leftOut)
    : m_leftOut(leftOut), m_random(seed), m_layout(seed ^ 0x5DEECE66DULL)
{
}

ReferenceForms ReferenceGenerator::formsLeftOut()
{
    if (qEnvironmentVariableIntValue("ST_REFERENCE_EVERY_FORM") != 0)
        return 0;
    // The ReferenceForm bits to make anyway, as a number (16#... or decimal).
    bool given = false;
    const ReferenceForms made = qEnvironmentVariable("ST_REFERENCE_FORMS").toULongLong(&given, 0);
    return given ? kFormsAwaitingMends & ~made : kFormsAwaitingMends;
}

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

ExpressionPtr ReferenceGenerator::hexPastSignedRange()
{
    const qint64 low = qint64(1) << (chance(50) ? 15 : 31);
    const qint64 value = chance(50) ? std::uniform_int_distribution<qint64>(low, 2 * low - 1)(m_random)
                                    : 2 * low - 1 - pick(2);
    return untyped(value, true);
}

ExpressionPtr ReferenceGenerator::literal(IecType type)
{
    if (type == IecType::Real) {
        ReferenceExpression e;
        e.type = IecType::Real;
        e.value = iec::ofReal(kReals[pick(int(std::size(kReals)))]);
        return node(std::move(e));
    }
    if (type == IecType::Bool) {
        ReferenceExpression e;
        e.type = IecType::Bool;
        e.value = pick(2);
        return node(std::move(e));
    }
    const qint64 value = edgeValue(type, false);
    // Now and then a signed type's negative value written as the hex of its bits: the literal is
    // the integer of that value, past the type (16#FFFE beside an INT is 65534).
    if (iec::isSigned(type) && value < 0 && chance(20))
        return untyped(value + (qint64(1) << iec::bits(type)), true);
    ReferenceExpression e;
    e.value = value;
    e.hex = (iec::isBitString(type) || chance(15)) && value >= 0;
    if (value >= 0 && chance(40))
        e.type = type;
    return node(std::move(e));
}

ExpressionPtr ReferenceGenerator::variableOf(IecType type)
{
    if (chance(5)) {
        if (ExpressionPtr e = element(type, 1))
            return e;
    }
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

// An element of an array of the type (or of one the type holds) through an index of a variable
// of any integer type, now and then moved by a literal or itself an element: inside the array,
// at its ends or past them. None when no array fits.
ExpressionPtr ReferenceGenerator::element(IecType type, int depth)
{
    std::vector<int> found;
    for (size_t n = 0; n < m_program.arrays.size(); ++n) {
        const IecType held = m_program.arrays[n].type;
        if (held == type || (type != IecType::Bool && held != IecType::Bool && iec::widensTo(held, type)))
            found.push_back(int(n));
    }
    if (found.empty())
        return nullptr;
    ReferenceExpression e;
    e.kind = ReferenceExpression::Element;
    e.variable = found[size_t(pick(int(found.size())))];
    ExpressionPtr index = depth > 0 && chance(15) ? element(anyInteger(), depth - 1) : nullptr;
    if (!index) {
        index = variableNamed(input(anyInteger()));
        if (chance(25))
            index = binaryOf(chance(50) ? QStringLiteral("+") : QStringLiteral("-"), index, untyped(1 + pick(2)));
    }
    e.args = {std::move(index)};
    return node(std::move(e));
}

ExpressionPtr ReferenceGenerator::quotientByZero(IecType type)
{
    std::vector<int> zeros;
    for (size_t i = 0; i < m_program.variables.size(); ++i) {
        const ReferenceVariable &v = m_program.variables[i];
        if (v.type == type && v.name.startsWith(QLatin1Char('v')) && m_state->known[i] && m_state->values[i] == 0)
            zeros.push_back(int(i));
    }
    if (zeros.empty())
        return nullptr;
    return binaryOf(chance(50) ? QStringLiteral("/") : QStringLiteral("MOD"), variableOf(type),
                    variableNamed(zeros[size_t(pick(int(zeros.size())))]));
}

ExpressionPtr ReferenceGenerator::variableNamed(int variable)
{
    ReferenceExpression e;
    e.kind = ReferenceExpression::Variable;
    e.variable = variable;
    return node(std::move(e));
}

ExpressionPtr ReferenceGenerator::of(IecType type, int depth)
{
    if (type == IecType::Bool)
        return boolean(depth);
    if (type == IecType::Real)
        return real(depth);
    return iec::isBitString(type) ? bitString(type, depth) : integer(type, depth);
}

ExpressionPtr ReferenceGenerator::count(IecType type)
{
    // A constant count, now and then one below 0.
    if (chance(50))
        return untyped(chance(8) ? -1 - pick(2 * iec::bits(type)) : pick(2 * iec::bits(type) + 1));
    // A variable's count, now and then one below 0.
    const int variable = input(anyInteger());
    const bool below = variable >= 0 && m_state->values[size_t(variable)] < 0 && chance(20);
    if (variable < 0 || (m_state->values[size_t(variable)] < 0 && !below)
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
    if (type == IecType::Real) {
        e.type = iec::kArithmeticTypes[pick(6)];
    } else if (!iec::isBitString(type) && chance(15)) {
        e.type = IecType::Real;
    }
    e.target = type;
    // Now and then an argument of another integer type than the name's.
    e.args = {iec::isInteger(e.type) && chance(15) ? of(anyInteger(), depth) : of(e.type, depth)};
    return node(std::move(e));
}

ExpressionPtr ReferenceGenerator::integer(IecType type, int depth)
{
    if (depth <= 0 || chance(25))
        return chance(60) ? variableOf(type) : literal(type);
    switch (pick(8)) {
    case 6:
        return selection(type, depth - 1);
    case 7:
        return negation(type, depth - 1);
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
        // Now and then a signed integer beside a UDINT, which no type of 32 bits holds both of.
        if (iec::bits(type) == 32 && chance(20)) {
            ExpressionPtr signedOne = integer(iec::kArithmeticTypes[2 * pick(3)], depth - 1);
            ExpressionPtr wide = integer(IecType::Udint, depth - 1);
            return chance(50) ? binaryOf(kArithmetic[pick(5)], std::move(signedOne), std::move(wide))
                              : binaryOf(kArithmetic[pick(5)], std::move(wide), std::move(signedOne));
        }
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
    default:
        return conversionInto(type, depth - 1);
    }
}

// The unary minus of an operand of the type, or of a narrower one the type holds.
ExpressionPtr ReferenceGenerator::negation(IecType type, int depth)
{
    IecType operand = type;
    if (type != IecType::Real && chance(30)) {
        const IecType narrower = iec::kArithmeticTypes[pick(6)];
        if (iec::widensTo(narrower, type))
            operand = narrower;
    }
    return unaryOf(ReferenceExpression::Negate, of(operand, depth));
}

// A selection function whose result has the type: its operands of the type, or now and then of
// narrower types it holds.
ExpressionPtr ReferenceGenerator::selection(IecType type, int depth)
{
    ReferenceExpression e;
    e.kind = ReferenceExpression::Call;
    e.op = kSelections[pick(int(std::size(kSelections)))];
    if (e.op == QLatin1String("ABS") && type == IecType::Bool)
        e.op = QStringLiteral("MOVE");
    // Now and then every value is a constant, typed or not, of the type or a narrower one, or one
    // past the type: with a selector known at run time only, the build cannot fold the call.
    const bool constants = type != IecType::Bool && chance(15);
    auto operand = [&] {
        if (constants) {
            const IecType narrower = anyInteger();
            if (type != IecType::Real && chance(20))
                return untyped(edgeValue(type, true), chance(30));
            return literal(type != IecType::Real && chance(30) && iec::widensTo(narrower, type) ? narrower : type);
        }
        if (type != IecType::Real && type != IecType::Bool && chance(25)) {
            const IecType narrower = anyInteger();
            if (iec::widensTo(narrower, type))
                return of(narrower, depth);
            // A bit string whose values the integer type holds.
            if (iec::isBitString(narrower) && !iec::isBitString(type) && iec::low(type) <= 0
                && iec::high(narrower) <= iec::high(type))
                return of(narrower, depth);
        }
        // An integer beside a REAL.
        if (type == IecType::Real && e.op != QLatin1String("MOVE") && e.op != QLatin1String("ABS") && chance(15))
            return of(anyInteger(), depth);
        return chance(50) ? variableOf(type) : of(type, depth);
    };
    int operands = 1;
    if (e.op == QLatin1String("MAX") || e.op == QLatin1String("MIN"))
        operands = 2 + (chance(20) ? 1 : 0);
    else if (e.op == QLatin1String("LIMIT"))
        operands = 3;
    else if (e.op == QLatin1String("SEL"))
        operands = 2;
    else if (e.op == QLatin1String("MUX"))
        operands = 2 + pick(3);
    if (e.op == QLatin1String("SEL"))
        e.args.push_back(boolean(1));
    if (e.op == QLatin1String("MUX")) {
        const IecType selector = iec::kArithmeticTypes[pick(6)];
        e.args.push_back(chance(50) ? untyped(pick(operands)) : variableOf(selector));
    }
    for (int n = 0; n < operands; ++n)
        e.args.push_back(operand());
    return node(std::move(e));
}

// A REAL against itself moved by about the machine's equality tolerance, = or <>: of constants
// alone too, which the build folds.
ExpressionPtr ReferenceGenerator::nearReals(int depth)
{
    const ExpressionPtr value = chance(50) ? literal(IecType::Real) : real(depth);
    ReferenceExpression nudge;
    nudge.type = IecType::Real;
    nudge.value = iec::ofReal(kNudges[pick(int(std::size(kNudges)))]);
    const ExpressionPtr moved = binaryOf(chance(50) ? QStringLiteral("+") : QStringLiteral("-"), value, node(nudge));
    return chance(50) ? binaryOf(kComparisons[pick(2)], value, moved) : binaryOf(kComparisons[pick(2)], moved, value);
}

// REAL arithmetic, negation, selections and conversions from the integers.
ExpressionPtr ReferenceGenerator::real(int depth)
{
    if (depth <= 0 || chance(25)) {
        // REAL arrays are few beside the integer ones: reach their elements more often.
        if (chance(10)) {
            if (ExpressionPtr read = element(IecType::Real, 1))
                return read;
        }
        return chance(60) ? variableOf(IecType::Real) : literal(IecType::Real);
    }
    switch (pick(7)) {
    case 0:
    case 1:
        return binaryOf(kArithmetic[pick(4)], real(depth - 1), real(depth - 1));
    case 6: {
        // An integer of any width beside the REAL, on either side.
        ExpressionPtr number = of(anyInteger(), depth - 1);
        ExpressionPtr other = real(depth - 1);
        return chance(50) ? binaryOf(kArithmetic[pick(4)], std::move(number), std::move(other))
                          : binaryOf(kArithmetic[pick(4)], std::move(other), std::move(number));
    }
    case 2:
        if (chance(15)) {
            // A value past REAL's end less itself: no number where it is an infinity.
            ReferenceExpression big;
            big.type = IecType::Real;
            big.value = iec::ofReal(3.0e38f);
            const ExpressionPtr past =
                binaryOf(QStringLiteral("*"), binaryOf(QStringLiteral("*"), real(depth - 1), node(big)), node(big));
            return binaryOf(QStringLiteral("-"), past, past);
        }
        return negation(IecType::Real, depth - 1);
    case 3:
        return selection(IecType::Real, depth - 1);
    default:
        return conversionInto(IecType::Real, depth - 1);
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
    // An integer of at most the width, which the bit operations take as the bit string.
    auto bitsOrInteger = [&] {
        const int narrowerTypes = 2 * (iec::bits(type) / 8 == 4 ? 3 : iec::bits(type) / 8);
        return chance(30) ? integer(iec::kArithmeticTypes[pick(narrowerTypes)], depth - 1) : bitString(type, depth - 1);
    };
    switch (pick(6)) {
    case 0:
        return binaryOf(kBitwise[pick(3)], bitsOrInteger(),
                        chance(30) ? untyped(edgeValue(type, false) & iec::high(type), true) : bitString(type, depth - 1));
    case 1:
        if (chance(40)) {
            // Beside its own type, a literal it holds or, now and then, another integer type of
            // at most its width or any literal, a hex one past a signed range too, on either side.
            ExpressionPtr other = chance(40) ? untyped(edgeValue(type, false) & iec::high(type)) : bitString(type, depth - 1);
            if (chance(30)) {
                const IecType narrower = iec::kIntegerTypes[pick(3 * (iec::bits(type) == 32 ? 3 : iec::bits(type) / 8))];
                other = chance(25) ? untyped(edgeValue(anyInteger(), true), chance(30)) : of(narrower, depth - 1);
            }
            if (chance(15))
                other = hexPastSignedRange();
            return chance(50) ? binaryOf(kArithmetic[pick(5)], bitString(type, depth - 1), std::move(other))
                              : binaryOf(kArithmetic[pick(5)], std::move(other), bitString(type, depth - 1));
        }
        if (chance(20))
            return unaryOf(ReferenceExpression::Negate, bitString(type, depth - 1));
        // NOT of a signed integer of the width is the NOT of its bit string.
        if (chance(30)) {
            const IecType signedOfWidth = iec::bits(type) == 8 ? IecType::Sint : iec::bits(type) == 16 ? IecType::Int
                                                                                                      : IecType::Dint;
            return unaryOf(ReferenceExpression::Not, integer(signedOfWidth, depth - 1));
        }
        return unaryOf(ReferenceExpression::Not, bitString(type, depth - 1));
    case 2:
    case 3: {
        ReferenceExpression e;
        e.kind = ReferenceExpression::Shift;
        e.op = kShifts[pick(4)];
        e.args = {chance(30) ? constantBits(type, 2) : bitsOrInteger(), count(type)};
        return node(std::move(e));
    }
    case 4:
        if (chance(50))
            return selection(type, depth - 1);
        [[fallthrough]];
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
        // Logic of two BOOLs, now and then their equality.
        return binaryOf(chance(20) ? kComparisons[pick(2)] : kBitwise[pick(3)], boolean(depth - 1), boolean(depth - 1));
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
        // A variable against a literal at, next to or past its type's ends; now and then a
        // quotient by zero, which stops the statement.
        const IecType type = anyInteger();
        ExpressionPtr operand = chance(8) ? quotientByZero(type) : nullptr;
        if (!operand)
            operand = chance(70) ? variableOf(type) : of(type, depth - 1);
        qint64 value = edgeValue(type, true);
        if (iec::isBitString(type) && value < 0)
            value = -value;
        ExpressionPtr constant = untyped(value, iec::isBitString(type) && chance(50));
        if (chance(20))
            constant = binaryOf(QStringLiteral("+"), untyped(value - 10000), untyped(10000));
        return chance(50) ? binaryOf(kComparisons[pick(6)], operand, constant)
                          : binaryOf(kComparisons[pick(6)], constant, operand);
    }
    case 5:
        if (chance(20))
            return nearReals(depth - 1);
        if (chance(40)) {
            // A REAL against a REAL or an integer of any width, on either side.
            ExpressionPtr other = chance(30) ? of(anyInteger(), depth - 1) : real(depth - 1);
            ExpressionPtr value = real(depth - 1);
            const QString &op = kComparisons[pick(6)];
            return chance(50) ? binaryOf(op, std::move(value), std::move(other))
                              : binaryOf(op, std::move(other), std::move(value));
        }
        [[fallthrough]];
    default: {
        // Any two types.
        const IecType a = anyInteger();
        const IecType b = anyInteger();
        return binaryOf(kComparisons[pick(6)], chance(60) ? variableOf(a) : of(a, depth - 1),
                        chance(60) ? variableOf(b) : of(b, depth - 1));
    }
    }
}

// Whether the expression divides by a zero the build knows somewhere: it folds the divisor and
// refuses that at its line whether or not the statement ever reaches it (a branch never taken).
static bool dividesByKnownZero(const ExpressionPtr &e, const IecEvaluation &evaluation, const ReferenceState &state)
{
    if (!e)
        return false;
    if (e->kind == ReferenceExpression::Binary && (e->op == QLatin1String("/") || e->op == QLatin1String("MOD"))
        && evaluation.foldsToConstant(e->args[1], state)) {
        // Read in a copy: the forms the divisor meets are not the program's.
        const ReferenceState scratch = state;
        IecEvaluation::Outcome why = IecEvaluation::Outcome::Done;
        const std::optional<IecEvaluation::Value> divisor =
            evaluation.evaluate(e->args[1], IecType::Untyped, scratch, &why);
        if (divisor && (divisor->type == IecType::Real ? iec::real(divisor->value) == 0.0f : divisor->value == 0))
            return true;
    }
    return std::any_of(e->args.begin(), e->args.end(),
                       [&](const ExpressionPtr &a) { return dividesByKnownZero(a, evaluation, state); });
}

bool ReferenceGenerator::keep(ReferenceStatement statement)
{
    const IecEvaluation evaluation(m_program);
    std::vector<ExpressionPtr> read = {statement.value, statement.to, statement.step, statement.index};
    for (const auto &inner : statement.branchStatements) {
        if (inner)
            read.push_back(inner->value);
    }
    for (const ExpressionPtr &e : read) {
        if (dividesByKnownZero(e, evaluation, *m_state))
            return false;
    }
    ReferenceState trial = *m_state;
    const IecEvaluation::Outcome outcome = IecEvaluation(m_program).execute(statement, &trial);
    if (outcome == IecEvaluation::Outcome::Refused && (trial.forms & m_leftOut) == 0
        && m_refusals.size() < kRefusalsKept) {
        m_refusals.push_back(m_program);
        m_refusals.back().statements.push_back(statement);
    }
    if (outcome != IecEvaluation::Outcome::Done || (trial.forms & m_leftOut) != 0)
        return false;
    *m_state = std::move(trial);
    m_program.statements.push_back(std::move(statement));
    return true;
}

void ReferenceGenerator::assignLiteral(int variable, qint64 value)
{
    ReferenceStatement s;
    s.kind = ReferenceStatement::Assign;
    s.target = variable;
    ReferenceExpression e;
    e.value = value;
    const IecType type = m_program.variables[size_t(variable)].type;
    e.type = type == IecType::Bool || type == IecType::Real ? type : IecType::Untyped;
    e.hex = value >= 0 && type != IecType::Real && chance(20);
    s.value = node(std::move(e));
    keep(std::move(s));
}

bool ReferenceGenerator::keepWithResult(IecType type, const std::function<ReferenceStatement()> &make)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        ReferenceStatement s = make();
        s.target = result(type);
        if (keep(std::move(s)))
            return true;
        m_program.variables.pop_back();
        m_state->values.pop_back();
        m_state->known.pop_back();
    }
    return false;
}

bool ReferenceGenerator::assignment()
{
    const IecType type = chance(15) ? IecType::Bool : anyNumber();
    return keepWithResult(type, [&] {
        ReferenceStatement s;
        s.kind = ReferenceStatement::Assign;
        // Now and then a value of another integer type: one of at most the target's bits is
        // stored converted, a wider one refused.
        s.value = iec::isInteger(type) && chance(10) ? of(anyInteger(), 1 + pick(3)) : of(type, 1 + pick(3));
        return s;
    });
}

bool ReferenceGenerator::condition()
{
    return keepWithResult(IecType::Int, [&] {
        ReferenceStatement s;
        s.kind = ReferenceStatement::Condition;
        s.value = boolean(1 + pick(2));
        if (chance(30))
            s.to = boolean(1 + pick(2));
        return s;
    });
}

bool ReferenceGenerator::forLoop()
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
        array = anyArray(IecType::Int);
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
        if (chance(10)) {
            if (ExpressionPtr read = element(type, 1))
                return read;
        }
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
    // A step variable of the counter's type or of any other no wider that holds the step: signed
    // steps of unsigned counters, unsigned ones of signed counters; now and then a wider one, which
    // the build refuses.
    const bool wider = chance(10);
    auto stepVariable = [&]() -> ExpressionPtr {
        IecType stepType = type;
        for (int tries = 0; tries < 4 && (stepType == type || !iec::holds(stepType, step)); ++tries) {
            stepType = anyInteger();
            if (iec::bits(stepType) > iec::bits(type) && !wider)
                stepType = type;
        }
        if (!iec::holds(stepType, step))
            stepType = type;
        if (!iec::holds(stepType, step))
            return untyped(step);
        const int variable = addVariable(QStringLiteral("b%1").arg(m_program.variables.size()), stepType);
        assignLiteral(variable, step);
        return variableNamed(variable);
    };
    if (!(step == 1 && chance(30)))
        s.step = chance(50) ? untyped(step) : chance(50) ? bound(step) : stepVariable();
    if (s.step && chance(10)) {
        if (ExpressionPtr read = element(type, 1))
            s.step = read;
    }
    s.exitAfter = chance(25) ? 1 + pick(4) : 40;
    s.continueAt = chance(20) ? 1 + pick(4) : 0;
    s.bumpsCounter = bumps;
    s.array = array;
    s.target = result(IecType::Int);
    s.counterAfter = result(type);
    return keep(std::move(s));
}

int ReferenceGenerator::anyArray(IecType type)
{
    std::vector<int> found;
    for (size_t n = 0; n < m_program.arrays.size(); ++n) {
        if (m_program.arrays[n].type == type)
            found.push_back(int(n));
    }
    return found.empty() ? -1 : found[size_t(pick(int(found.size())))];
}

// CASE over a selector of any integer type: branches of single labels and ranges that do not
// overlap, near the selector's value and the type's ends, each writing its number.
bool ReferenceGenerator::caseOf()
{
    const IecType type = anyInteger();
    ExpressionPtr selector = chance(8) ? quotientByZero(type) : nullptr;
    if (!selector)
        selector = chance(60) ? variableOf(type) : of(type, 1);
    IecEvaluation::Outcome why = IecEvaluation::Outcome::Done;
    const std::optional<IecEvaluation::Value> now =
        IecEvaluation(m_program).evaluate(selector, IecType::Untyped, *m_state, &why);
    if (!now || now->type == IecType::Untyped || !iec::isInteger(now->type))
        return false;
    const IecType selected = now->type;
    const qint64 low = iec::low(selected);
    const qint64 high = iec::high(selected);
    std::vector<std::pair<qint64, qint64>> taken;
    auto free = [&](qint64 lo, qint64 hi) {
        for (const auto &[a, b] : taken) {
            if (lo <= b && a <= hi)
                return false;
        }
        return true;
    };
    ReferenceStatement s;
    s.kind = ReferenceStatement::Case;
    s.value = selector;
    const int branches = 1 + pick(4);
    for (int b = 0; b < branches; ++b) {
        std::vector<std::pair<qint64, qint64>> labels;
        for (int n = 1 + pick(3); n-- > 0;) {
            qint64 lo = chance(40) ? now->value + pick(5) - 2 : edgeValue(selected, false);
            lo = std::clamp(lo, low, high);
            const qint64 hi = chance(40) ? std::min(high, lo + pick(4)) : lo;
            if (free(lo, hi)) {
                taken.emplace_back(lo, hi);
                labels.emplace_back(lo, hi);
            }
        }
        if (!labels.empty())
            s.labels.push_back(labels);
    }
    if (s.labels.empty())
        return false;
    s.hasElse = chance(50);
    s.target = result(IecType::Int);
    // Now and then a branch holds an assignment of its own after its number.
    for (size_t b = 0; b < s.labels.size() + (s.hasElse ? 1 : 0); ++b) {
        std::shared_ptr<ReferenceStatement> inner;
        if (chance(40)) {
            const IecType type = chance(15) ? IecType::Bool : anyNumber();
            inner = std::make_shared<ReferenceStatement>();
            inner->kind = ReferenceStatement::Assign;
            inner->value = of(type, 1 + pick(2));
            inner->target = result(type);
        }
        s.branchStatements.push_back(inner);
    }
    return keep(std::move(s));
}

// WHILE or REPEAT over a variable of any integer type stepped by a constant or a variable,
// compared with a bound some passes away, or none, and left by EXIT after a few passes.
bool ReferenceGenerator::conditionalLoop()
{
    const IecType type = iec::kArithmeticTypes[pick(6)];
    const int stepped = addVariable(QStringLiteral("w%1").arg(m_program.variables.size()), type);
    const qint64 start = edgeValue(type, false);
    assignLiteral(stepped, start);
    const qint64 step = 1 + pick(4);
    const bool up = chance(50);
    ExpressionPtr by = untyped(step);
    if (chance(30)) {
        const int variable = input(anyInteger());
        if (variable >= 0 && m_state->values[size_t(variable)] > 0 && m_state->values[size_t(variable)] < 100)
            by = variableNamed(variable);
    }
    const qint64 distance = (chance(20) ? -1 : 1) * step * pick(8) + pick(3) - 1;
    const qint64 bound = std::clamp(up ? start + distance : start - distance, iec::low(type), iec::high(type));
    ReferenceStatement s;
    s.kind = chance(50) ? ReferenceStatement::While : ReferenceStatement::Repeat;
    s.counter = stepped;
    if (chance(15)) {
        if (ExpressionPtr read = element(type, 1))
            by = read;
    }
    s.value = binaryOf(up ? QStringLiteral("+") : QStringLiteral("-"), variableNamed(stepped), by);
    ExpressionPtr against = untyped(bound);
    if (chance(25)) {
        if (ExpressionPtr read = element(anyInteger(), 1))
            against = read;
    }
    s.to = binaryOf(kComparisons[pick(6)], variableNamed(stepped), against);
    s.exitAfter = chance(30) ? 1 + pick(4) : 40;
    s.continueAt = chance(20) ? 1 + pick(4) : 0;
    s.target = result(IecType::Int);
    return keep(std::move(s));
}

bool ReferenceGenerator::pointerStep()
{
    const ReferenceArray &a = m_program.arrays[size_t(pick(int(m_program.arrays.size())))];
    if (a.length() < 2)
        return false;
    const int from = pick(a.length());
    const int to = (from + 1 + pick(a.length() - 1)) % a.length();
    auto elementAt = [&a, this](int n) {
        ReferenceExpression e;
        e.kind = ReferenceExpression::Element;
        e.variable = int(&a - m_program.arrays.data());
        ReferenceExpression index;
        index.type = IecType::Int;
        index.value = a.low + n;
        e.args = {node(std::move(index))};
        return node(std::move(e));
    };
    const int pointer = addVariable(QStringLiteral("ptr%1").arg(m_program.variables.size()), IecType::Dint);
    m_program.variables[size_t(pointer)].pointsTo = a.type;
    m_state->known[size_t(pointer)] = false;
    ReferenceStatement s;
    s.kind = ReferenceStatement::PointerRead;
    s.counter = pointer;
    s.value = elementAt(from);
    s.reached = elementAt(to);
    s.pointerStep = to - from;
    s.sizeOf = ReferenceStatement::SizeOf(pick(3));
    // Written through as pointerRead() writes, into the signed and unsigned integers only.
    const bool arithmetic = std::find(std::begin(iec::kArithmeticTypes), std::end(iec::kArithmeticTypes), a.type)
                            != std::end(iec::kArithmeticTypes);
    const ReferenceStatement::Via via[] = {ReferenceStatement::Dereferenced, ReferenceStatement::PointerToFunction,
                                           ReferenceStatement::WrittenThrough};
    s.via = via[pick(arithmetic ? 3 : 2)];
    if (s.via == ReferenceStatement::WrittenThrough)
        s.to = of(a.type, 1 + pick(2));
    s.target = result(a.type);
    return keep(std::move(s));
}

QString ReferenceGenerator::textOfLength(int length)
{
    static const char kCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-+*/.,:";
    QString text;
    for (int n = 0; n < length; ++n)
        text += QLatin1Char(kCharacters[pick(int(sizeof kCharacters) - 1)]);
    return text;
}

// A length at and next to the edges of a STRING of `bytes` bytes: none, one, its most (bytes - 1),
// one past it now and then (refused), or any between.
int ReferenceGenerator::edgeLength(int bytes)
{
    const int lengths[] = {0, 1, bytes - 2, bytes - 1, bytes - 1, bytes, pick(bytes)};
    return std::max(0, lengths[pick(int(std::size(lengths)))]);
}

// A text of the program's read only once a statement before has written it: a block's STRING keeps
// its value from one call, and one scan, to the next.
TextOperand ReferenceGenerator::textOperand(int bytes)
{
    std::vector<int> written;
    for (const ReferenceStatement &s : m_program.statements) {
        if (s.kind == ReferenceStatement::Text && s.text >= 0
            && std::find(written.begin(), written.end(), s.text) == written.end())
            written.push_back(s.text);
    }
    if (!written.empty() && chance(40))
        return {written[size_t(pick(int(written.size())))], QString()};
    return {-1, textOfLength(edgeLength(bytes))};
}

bool ReferenceGenerator::textStatement()
{
    ReferenceStatement s;
    s.kind = ReferenceStatement::Text;
    if (chance(40)) {
        const int bytes = kTextBytes[pick(int(std::size(kTextBytes)))];
        s.textFunction = bytes;
        s.byName = chance(50);
        s.textOperands = {textOperand(bytes)};
    } else {
        // A CONCAT of two, mostly into the longest, now and then past what it holds.
        const bool concat = chance(50);
        s.text = concat && chance(85) ? 0 : pick(int(m_program.texts.size()));
        const int bytes = m_program.texts[size_t(s.text)].bytes;
        s.textOperands = {textOperand(bytes)};
        if (concat) {
            s.textOperands.push_back(textOperand(bytes));
            // Two literals are one constant the build folds: a CONCAT reads a variable.
            if (s.textOperands[0].text < 0 && s.textOperands[1].text < 0)
                return false;
        }
    }
    s.target = result(IecType::Int);
    return keep(std::move(s));
}

bool ReferenceGenerator::inOutCall()
{
    const IecType type = chance(15) ? IecType::Bool : chance(15) ? IecType::Real : iec::kIntegerTypes[pick(9)];
    ReferenceStatement s;
    s.kind = ReferenceStatement::InOutCall;
    s.byName = chance(50);
    if (chance(50)) {
        const int given = input(type);
        if (given < 0)
            return false;
        s.to = variableNamed(given);
    } else if (type == IecType::Real || type == IecType::Bool) {
        s.to = literal(type);
    } else {
        // A literal its type holds as it is written: no hex of a negative value's bits.
        ReferenceExpression e;
        e.value = edgeValue(type, false);
        e.hex = iec::isBitString(type) && e.value >= 0;
        s.to = node(std::move(e));
    }
    s.target = result(type);
    return keep(std::move(s));
}

bool ReferenceGenerator::pointerRead()
{
    if (chance(40))
        return pointerStep();
    if (chance(25))
        return inOutCall();
    // A BOOL of the main program lies at an M relay: its pointer is a relay's.
    const IecType type = chance(15) ? IecType::Bool : iec::kArithmeticTypes[pick(6)];
    const int pointed = input(type);
    if (pointed < 0)
        return false;
    ExpressionPtr target = variableNamed(pointed);
    for (size_t n = 0; n < m_program.arrays.size() && chance(50); ++n) {
        const ReferenceArray &a = m_program.arrays[n];
        if (a.type != type)
            continue;
        ReferenceExpression e;
        e.kind = ReferenceExpression::Element;
        e.variable = int(n);
        ReferenceExpression index;
        index.type = IecType::Int;
        index.value = a.low + pick(a.length());
        e.args = {node(std::move(index))};
        target = node(std::move(e));
        break;
    }
    const int pointer = addVariable(QStringLiteral("ptr%1").arg(m_program.variables.size()), IecType::Dint);
    m_program.variables[size_t(pointer)].pointsTo = type;
    m_state->known[size_t(pointer)] = false;
    ReferenceStatement s;
    s.kind = ReferenceStatement::PointerRead;
    s.counter = pointer;
    s.value = target;
    // Half the pointers are passed on: to a function that reads or writes through them, the same
    // function given the address itself now and then.
    // and now and then set back to none and written through, which writes nothing.
    const ReferenceStatement::Via via[] = {ReferenceStatement::Dereferenced,      ReferenceStatement::Dereferenced,
                                           ReferenceStatement::PointerToFunction, ReferenceStatement::AddressToFunction,
                                           ReferenceStatement::WrittenThrough,    ReferenceStatement::NothingWrittenThrough};
    s.via = via[pick(6)];
    if (s.via == ReferenceStatement::WrittenThrough)
        s.to = of(type, 1 + pick(2));
    if (s.via == ReferenceStatement::NothingWrittenThrough)
        s.to = literal(type);
    s.target = result(type);
    return keep(std::move(s));
}

void ReferenceGenerator::returnSomewhere(size_t from)
{
    // Drawn apart from the statements, so that a seed makes the same statements with or without it.
    if ((m_leftOut & ReferenceForms(ReferenceForm::Return)) || m_layout() % 3 != 0
        || m_program.statements.size() <= from)
        return;
    // The program's first statements give its inputs their starting values.
    std::vector<size_t> starts;
    for (size_t n = 0; n < from; ++n) {
        const ReferenceStatement &s = m_program.statements[n];
        if (s.kind == ReferenceStatement::Assign && iec::isInteger(m_program.variables[size_t(s.target)].type))
            starts.push_back(n);
    }
    if (starts.empty())
        return;
    const ReferenceStatement &start = m_program.statements[starts[size_t(m_layout() % starts.size())]];
    ReferenceStatement s;
    s.kind = ReferenceStatement::Return;
    s.value = binaryOf(m_layout() % 2 == 0 ? QStringLiteral("=") : QStringLiteral("<>"), variableNamed(start.target),
                       start.value);
    const size_t at = from + size_t(m_layout() % (m_program.statements.size() - from + 1));
    ReferenceProgram with = m_program;
    with.statements.insert(with.statements.begin() + qptrdiff(at), s);
    ReferenceState trial(with);
    if (IecEvaluation(with).run(&trial) == IecEvaluation::Outcome::Done)
        m_program = std::move(with);
}

void ReferenceGenerator::illFormed()
{
    const IecType type = anyInteger();
    ReferenceStatement s;
    s.kind = ReferenceStatement::Assign;
    switch (pick(6)) {
    case 0:
        s.value = binaryOf(kArithmetic[pick(4)], of(type, 1), boolean(1));
        break;
    case 5:
        if (chance(30)) {
            // Two BOOLs ordered, a constant among them or not.
            s.value = binaryOf(kComparisons[2 + pick(4)], variableOf(IecType::Bool),
                               chance(50) ? literal(IecType::Bool) : boolean(1));
            s.target = result(IecType::Bool);
            keepOrDropTarget(std::move(s));
            return;
        }
        // Arithmetic of BOOL variables alone (the build folds BOOL constants).
        s.value = chance(50) ? unaryOf(ReferenceExpression::Negate, variableOf(IecType::Bool))
                             : binaryOf(kArithmetic[pick(4)], variableOf(IecType::Bool), variableOf(IecType::Bool));
        break;
    case 1:
        s.value = binaryOf(kArithmetic[pick(5)], real(1), iec::isBitString(type) ? literal(IecType::Int) : of(type, 1));
        break;
    case 2:
        s.kind = ReferenceStatement::Condition;
        s.value = of(type, 1);
        break;
    case 3: {
        if (chance(30)) {
            // A negative constant no bit string holds, in a bit operation beside a value.
            s.value = binaryOf(kBitwise[pick(3)], of(type, 1), untyped(-1 - pick(1000)));
            break;
        }
        ReferenceExpression e;
        e.type = type;
        e.value = iec::high(type) + 1 + pick(3);
        s.value = binaryOf(kArithmetic[pick(4)], of(type, 1), node(std::move(e)));
        break;
    }
    default:
        s.value = untyped(iec::high(type) + 1 + pick(100), chance(50));
        s.target = result(type);
        keepOrDropTarget(std::move(s));
        return;
    }
    s.target = result(s.kind == ReferenceStatement::Condition ? IecType::Int : chance(50) ? type : IecType::Real);
    keepOrDropTarget(std::move(s));
}

void ReferenceGenerator::keepOrDropTarget(ReferenceStatement statement)
{
    // A statement the reference computes after all stays, with its result variable.
    if (keep(std::move(statement)))
        return;
    m_program.variables.pop_back();
    m_state->values.pop_back();
    m_state->known.pop_back();
}

bool ReferenceGenerator::arrayAccess()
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
    if (chance(15)) {
        if (ExpressionPtr read = element(anyInteger(), 1))
            at = read;
    }
    ReferenceStatement s;
    s.array = array;
    s.index = at;
    if (chance(50)) {
        s.kind = ReferenceStatement::ArrayWrite;
        s.value = of(a.type, pick(2));
    } else {
        s.kind = ReferenceStatement::ArrayRead;
        s.target = result(a.type);
    }
    return keep(std::move(s));
}

ReferenceProgram ReferenceGenerator::generate(int statements)
{
    m_program = ReferenceProgram();
    m_refusals.clear();
    m_nextRegister = 0;
    m_nextBit = 0;
    const qint64 lows[] = {0, 1, 5, 100};
    m_program.arrays.push_back({QStringLiteral("a0"), IecType::Int, 0, 9, 0, false});
    const qint64 low = lows[pick(4)];
    m_program.arrays.push_back({QStringLiteral("a1"), IecType::Int, low, low + 9, 0, false});
    // Arrays of the other element types, of odd and even lengths.
    for (int n = 2; n < 5; ++n) {
        const IecType type = iec::kElementTypes[pick(int(std::size(iec::kElementTypes)))];
        const qint64 first = lows[pick(4)];
        m_program.arrays.push_back({QStringLiteral("a%1").arg(n), type, first, first + pick(12), 0, false});
    }
    // STRINGs of the lengths at the language's edges and between.
    // The first is the longest, which a CONCAT is written into.
    for (int n = 0; n < 3; ++n)
        m_program.texts.push_back(
            {QStringLiteral("txt%1").arg(n), n == 0 ? kLongestText : kTextBytes[pick(int(std::size(kTextBytes)))], 0});
    m_state = std::make_unique<ReferenceState>(m_program);
    for (const IecType type : iec::kElementTypes) {
        for (int n = 0; n < 2; ++n)
            addVariable(QStringLiteral("v%1%2").arg(iec::name(type).toLower()).arg(n), type);
    }
    for (size_t i = 0; i < m_program.variables.size(); ++i) {
        const IecType type = m_program.variables[i].type;
        if (type == IecType::Real) {
            assignLiteral(int(i), iec::ofReal(kReals[pick(int(std::size(kReals)))]));
            continue;
        }
        qint64 value = type == IecType::Bool ? pick(2) : edgeValue(type, false);
        // The count variables hold shift counts now and then.
        if (type != IecType::Bool && chance(30))
            value = pick(65);
        assignLiteral(int(i), iec::holds(type, value) ? value : 0);
    }
    const size_t initial = m_program.statements.size();
    const size_t wanted = m_program.statements.size() + size_t(statements);
    for (int tries = 0; m_program.statements.size() < wanted && tries < 20 * statements; ++tries) {
        // A statement not kept leaves nothing behind: neither its variables nor their values.
        const ReferenceProgram before = m_program;
        const ReferenceState stateBefore = *m_state;
        const int kind = pick(100);
        const bool kept = kind < 34   ? assignment()
                          : kind < 52 ? condition()
                          : kind < 64 ? forLoop()
                          : kind < 80 ? arrayAccess()
                          : kind < 90 ? caseOf()
                          : kind < 95 ? conditionalLoop()
                          : kind < 98 ? pointerRead()
                                      : textStatement();
        if (!kept) {
            m_program = before;
            *m_state = stateBefore;
        }
        if (chance(5))
            illFormed();
    }
    // As a block's body: the inputs set at the start may be the block's inputs; every other
    // variable starts at 0 as a local, a temporary or an output does.
    returnSomewhere(initial);
    // A program input no pointer is given the address of may lie in the caller, reached through
    // a pointer input of the block: the caller's own variable, an element of its array or a member
    // of its structure.
    std::set<int> addressed;
    for (const ReferenceStatement &s : m_program.statements) {
        if (s.kind == ReferenceStatement::PointerRead && s.value->kind == ReferenceExpression::Variable)
            addressed.insert(s.value->variable);
    }
    const QString pointedSections[] = {kPointedVariable, kPointedElement, kPointedMember};
    for (size_t i = 0; i < m_program.variables.size(); ++i) {
        ReferenceVariable &v = m_program.variables[i];
        const int section = pick(100);
        if (v.pointsTo != IecType::Untyped) {
            v.section = section < 25   ? QStringLiteral("VAR_TEMP")
                        : section < 45 ? QStringLiteral("VAR_OUTPUT")
                                       : QStringLiteral("VAR");
            continue;
        }
        // One whose address is taken too: the block's pointer input is given on.
        if (v.name.startsWith(QLatin1Char('v')) && v.type != IecType::Bool
            && chance(addressed.count(int(i)) ? 25 : 12)) {
            v.section = pointedSections[pick(3)];
            continue;
        }
        v.section = section < 10                                          ? QStringLiteral("STRUCT")
                    : section < 20                                        ? QStringLiteral("VAR_TEMP")
                    : section < 35                                        ? QStringLiteral("VAR_OUTPUT")
                    : section < 45                                        ? QStringLiteral("VAR_IN_OUT")
                    : section < 60 && v.name.startsWith(QLatin1Char('v')) ? QStringLiteral("VAR_INPUT")
                                                                          : QStringLiteral("VAR");
        // A third of the members lie in the structure within the structure.
        if (section < 10 && m_layout() % 3 == 0)
            v.section = kNestedMember;
    }
    m_program.arraysFirst = chance(50);
    m_program.callInputOutside = chance(15);
    m_program.membersInArray = m_layout() % 2 == 0;
    m_program.membersInOut = m_layout() % 3 == 0;
    m_program.callerInInstances = m_layout() % 3 == 0;
    for (ReferenceArray &a : m_program.arrays)
        a.inOut = m_layout() % 4 == 0;
    // Half the callers hold the block's instance in an array of one to four instances.
    if (m_layout() % 2 == 0) {
        m_program.instances = 1 + int(m_layout() % 4);
        m_program.instanceLow = int(m_layout() % 3) * 2;
        m_program.instanceElement = int(m_layout() % quint64(m_program.instances));
    }
    // The arrays lie behind the variables, with two unused words (bits) on each side.
    int next = kFirstRegister + m_nextRegister + 2;
    int nextBit = kFirstBit + m_nextBit + 2;
    for (ReferenceArray &a : m_program.arrays) {
        if (a.type == IecType::Bool) {
            a.address = nextBit;
            nextBit += a.length() + 4;
        } else {
            a.address = next;
            next += a.words() + 4;
        }
    }
    for (ReferenceText &t : m_program.texts) {
        t.address = next;
        next += t.words() + 2;
    }
    // Drawn last, so that the layout before stays a seed's: now and then the block's last
    // variable is one a pointer is given the address of, in its own section (the block's very
    // last in VAR_TEMP); the caller gives the pointer inputs pointers of its own.
    std::vector<int> pointedLocals;
    for (const int i : addressed) {
        const QString &section = m_program.variables[size_t(i)].section;
        if (!isPointed(section) && section != QLatin1String("STRUCT") && section != kNestedMember)
            pointedLocals.push_back(i);
    }
    if (!pointedLocals.empty() && m_layout() % 2 == 0)
        m_program.declaredLast = pointedLocals[size_t(m_layout() % pointedLocals.size())];
    m_program.pointersHeldByCaller = m_layout() % 2 == 0;
    for (ReferenceProgram &refused : m_refusals) {
        refused.arrays = m_program.arrays;
        refused.texts = m_program.texts;
    }
    m_state.reset();
    return m_program;
}
