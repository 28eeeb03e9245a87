// Operators and primary expressions. Constant operands fold at compile time; operators on other
// operands are calls of the catalogue's operator functions, which choose the instruction and the
// result type. Pointer comparison, pointer arithmetic, BOOL equality and ADR have lines of their own.
#include "ILCodeGenerator.h"

#include "StConstants.h"
#include "StSemanticChecks.h"
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/TypeTable.h>
#include <quillon/codewords/RealEquality.h>
#include <st/grammar/StTree.h>

#include <algorithm>
#include <limits>
#include <cmath>
#include <iterator>

namespace {

const QString kError = QStringLiteral("Error");

bool isKind(const PLC_VAR_PTR &v, qint32 kind)
{
    return v->typeKind() == kind;
}

bool outside(qint64 value, qint64 low, qint64 high)
{
    return value < low || value > high;
}

// Past DINT's end the value is a UDINT, as such a literal is: a DINT would read its bits signed
// (ABS, a shift or a store would take 16#B1B42955 as a negative number).
qint32 bitwiseKind(const PLC_VAR_PTR &l, const PLC_VAR_PTR &r, qint64 value)
{
    if (value > 2147483647LL && value <= 4294967295LL)
        return PLC_TypeKind::Udint;
    return isKind(l, PLC_TypeKind::Dint) || isKind(r, PLC_TypeKind::Dint) || outside(value, -32768, 32767)
               ? PLC_TypeKind::Dint
               : PLC_TypeKind::Int;
}

qint32 arithmeticKind(const PLC_VAR_PTR &l, const PLC_VAR_PTR &r, qint64 value)
{
    auto small = [](const PLC_VAR_PTR &v) {
        return isKind(v, PLC_TypeKind::Byte) || isKind(v, PLC_TypeKind::Sint) || isKind(v, PLC_TypeKind::Usint);
    };
    if (isKind(l, PLC_TypeKind::Dint) || isKind(r, PLC_TypeKind::Dint) || outside(value, -32768, 32767))
        return PLC_TypeKind::Dint;
    if (!small(l) || !small(r) || outside(value, -128, 255))
        return PLC_TypeKind::Int;
    if (isKind(l, PLC_TypeKind::Byte) || isKind(r, PLC_TypeKind::Byte))
        return PLC_TypeKind::Byte;
    if (isKind(l, PLC_TypeKind::Sint) || isKind(r, PLC_TypeKind::Sint))
        return PLC_TypeKind::Sint;
    return PLC_TypeKind::Usint;
}

bool isSixtyFourBitKind(qint32 kind)
{
    return PLC_TypeKind::traits(kind).bits == 64;
}

bool isNarrowUnsigned(qint32 kind)
{
    return PLC_TypeKind::isMachineInteger(kind) && !PLC_TypeKind::isSignedInteger(kind)
           && PLC_TypeKind::traits(kind).bits <= 16;
}

bool isWideUnsignedVariable(const PLC_VAR_PTR &v)
{
    const qint32 kind = effectiveTypeKind(*v);
    return !hasConstantValue(v) && PLC_TypeKind::isMachineInteger(kind) && !PLC_TypeKind::isSignedInteger(kind)
           && PLC_TypeKind::traits(kind).bits == 32;
}

// The kind of an 8- or 16-bit unsigned quotient or remainder; Invalid unless both operands are
// such variables or non-negative integer constants. A constant takes the other operand's kind
// when it fits, and the wider kind of the two is the result's.
qint32 narrowUnsignedKind(const PLC_VAR_PTR &l, const PLC_VAR_PTR &r)
{
    auto kindOf = [](const PLC_VAR_PTR &v, const PLC_VAR_PTR &other) -> qint32 {
        if (!hasConstantValue(v))
            return effectiveTypeKind(*v);
        const qint64 value = constIntValue(v);
        if (!isIntegerLike(*v) || outside(value, 0, 0xFFFF))
            return PLC_TypeKind::Invalid;
        const qint32 otherKind = effectiveTypeKind(*other);
        return value <= 0xFF || kindStandardBits(otherKind) == 16 ? otherKind : qint32(PLC_TypeKind::Uint);
    };
    const qint32 a = kindOf(l, r);
    const qint32 b = kindOf(r, l);
    if (!isNarrowUnsigned(a) || !isNarrowUnsigned(b))
        return PLC_TypeKind::Invalid;
    return kindStandardBits(b) > kindStandardBits(a) ? b : a;
}

bool isOperatorRule(std::ptrdiff_t rule)
{
    switch (rule) {
    case STParser::RuleExpression:
    case STParser::RuleLogicalAndExpr:
    case STParser::RuleEqualityExpr:
    case STParser::RuleRelationalExpr:
    case STParser::RuleAdditiveExpr:
    case STParser::RuleMultiplicativeExpr:
        return true;
    default:
        return false;
    }
}

bool isArithmetic(size_t op)
{
    return op == STParser::PLUS || op == STParser::MINUS || op == STParser::MUL || op == STParser::DIV
           || op == STParser::MOD;
}

bool isBitwiseOperator(size_t op)
{
    return op == STParser::AND || op == STParser::OR || op == STParser::XOR;
}

bool isComparison(size_t op)
{
    return op == STParser::EQ || op == STParser::NEQ || op == STParser::LT || op == STParser::GT
           || op == STParser::LTE || op == STParser::GTE;
}

bool isBool(const PLC_VAR_PTR &v)
{
    return effectiveTypeKind(*v) == PLC_TypeKind::Bool;
}

// A BOOL computed at run time beside a number has no value as a number: every overload that
// takes the number would convert the BOOL, and a BOOL converts into no number. The BOOL operand
// where that is so, else null.
PLC_VAR_PTR boolBesideNumber(const PLC_VAR_PTR &left, const PLC_VAR_PTR &right)
{
    if (isBool(left) == isBool(right))
        return nullptr;
    const PLC_VAR_PTR &boolean = isBool(left) ? left : right;
    return hasConstantValue(boolean) ? nullptr : boolean;
}

// The BOOL overloads of logic and equality take a constant 0 or 1 beside a BOOL (b AND 1, b = 0):
// it is that BOOL constant.
PLC_VAR_PTR bitConstantBesideBool(const PLC_VAR_PTR &operand, size_t op, const PLC_VAR_PTR &other)
{
    const bool boolOverload = isBitwiseOperator(op) || op == STParser::EQ || op == STParser::NEQ;
    if (!boolOverload || !isBool(other) || isBool(operand) || !hasConstantValue(operand)
        || !isIntegerLike(*operand) || (constIntValue(operand) != 0 && constIntValue(operand) != 1))
        return operand;
    return makeIntConstant(constIntValue(operand), PLC_TypeKind::Bool);
}

// A BOOL constant beside a number is the integer literal of its value: i + TRUE is i + 1, as
// 3 + TRUE folds to 4.
PLC_VAR_PTR boolConstantAsNumber(const PLC_VAR_PTR &operand, const PLC_VAR_PTR &other)
{
    if (!isBool(operand) || !hasConstantValue(operand) || isBool(other))
        return operand;
    return makeIntConstant(constIntValue(operand), PLC_TypeKind::Int);
}

// AND, OR and XOR take bit strings: a negative constant beside a value computed at run time is
// none, whatever width the operation takes (i AND (-1)). The constant where that is so, else null.
PLC_VAR_PTR negativeBitOperand(const PLC_VAR_PTR &left, size_t op, const PLC_VAR_PTR &right)
{
    if (!isBitwiseOperator(op) || hasConstantValue(left) == hasConstantValue(right))
        return nullptr;
    const PLC_VAR_PTR &constant = hasConstantValue(left) ? left : right;
    const PLC_VAR_PTR &other = hasConstantValue(left) ? right : left;
    const bool negative = isIntegerLike(*constant) && constIntValue(constant) < 0;
    return negative && PLC_TypeKind::isMachineInteger(effectiveTypeKind(*other)) ? constant : nullptr;
}

// An integer computed at run time beside a REAL: the REAL overload is the one that keeps both
// values, whatever the integer's width (a 32-bit overload would cut the REAL).
bool isIntegerBesideReal(const PLC_VAR_PTR &integer, const PLC_VAR_PTR &other)
{
    return effectiveTypeKind(*other) == PLC_TypeKind::Real && !hasConstantValue(integer)
           && PLC_TypeKind::isMachineInteger(effectiveTypeKind(*integer));
}

QString operatorCallName(size_t type)
{
    switch (type) {
    case STParser::OR: return QStringLiteral("OR");
    case STParser::XOR: return QStringLiteral("XOR");
    case STParser::AND: return QStringLiteral("AND");
    case STParser::EQ: return QStringLiteral("EQ");
    case STParser::NEQ: return QStringLiteral("NE");
    case STParser::LT: return QStringLiteral("LT");
    case STParser::GT: return QStringLiteral("GT");
    case STParser::LTE: return QStringLiteral("LE");
    case STParser::GTE: return QStringLiteral("GE");
    case STParser::PLUS: return QStringLiteral("ADD");
    case STParser::MINUS: return QStringLiteral("SUB");
    case STParser::MUL: return QStringLiteral("MUL");
    case STParser::DIV: return QStringLiteral("DIV");
    case STParser::MOD: return QStringLiteral("MOD");
    default: return QString();
    }
}

} // namespace

PLC_VAR_PTR ILCodeGenerator::resultVariable(const antlrcpp::Any &result, int stLine)
{
    if (result.isNull())
        return nullptr;
    if (!result.is<PLC_VAR_PTR>()) {
        reportError(kError, tr("Expression evaluation failed due to an internal type mismatch"), stLine);
        return nullptr;
    }
    return result.as<PLC_VAR_PTR>();
}

bool ILCodeGenerator::isTypedConstant(const PLC_VAR_PTR &constant) const
{
    return !constant->name().isEmpty() || typedConstants.count(constant) != 0;
}

PLC_VAR_PTR ILCodeGenerator::typedConstant(qint64 value, qint32 kind)
{
    PLC_VAR_PTR constant = makeIntConstant(value, kind);
    typedConstants.insert(constant);
    return constant;
}

PLC_VAR_PTR ILCodeGenerator::foldedConstant(qint64 value, qint32 kind)
{
    PLC_VAR_PTR constant = makeIntConstant(value, kind);
    if (kind == PLC_TypeKind::Udint)
        wideFolds.insert(constant);
    return constant;
}

// Two operands without a list on the heap: asked for nearly every binary operation.
qint32 ILCodeGenerator::commonIntegerKind(const PLC_VAR_PTR &left, const PLC_VAR_PTR &right) const
{
    const PLC_VAR_PTR pair[] = {left, right};
    return commonIntegerKind(pair, 2, false);
}

qint32 ILCodeGenerator::commonIntegerKind(const std::vector<PLC_VAR_PTR> &operands, bool bitStrings) const
{
    return commonIntegerKind(operands.data(), operands.size(), bitStrings);
}

// The narrowest integer type that holds the values of every operand, as IEC's implicit widening
// gives it; Invalid where one is no integer or none of at most 32 bits holds them all.
qint32 ILCodeGenerator::commonIntegerKind(const PLC_VAR_PTR *operands, size_t count, bool bitStrings) const
{
    auto range = [this, bitStrings](const PLC_VAR_PTR &v, qint64 *low, qint64 *high) {
        const qint32 kind = effectiveTypeKind(*v);
        if (isBitStringKind(kind) && !bitStrings)
            return false;
        if (hasConstantValue(v) && !isTypedConstant(v)) {
            if (!isIntegerLike(*v) || kind == PLC_TypeKind::Bool)
                return false;
            *low = *high = constIntValue(v);
            return true;
        }
        return integerKindRange(kind, low, high);
    };
    qint64 low = std::numeric_limits<qint64>::max();
    qint64 high = std::numeric_limits<qint64>::min();
    for (size_t i = 0; i < count; ++i) {
        const PLC_VAR_PTR &operand = operands[i];
        qint64 operandLow = 0, operandHigh = 0;
        if (!range(operand, &operandLow, &operandHigh))
            return PLC_TypeKind::Invalid;
        low = std::min(low, operandLow);
        high = std::max(high, operandHigh);
    }
    return narrowestIntegerKindHolding(low, high);
}

// The wider of two bit strings, for AND, OR and XOR: a BYTE with a DWORD computes in DWORD.
qint32 ILCodeGenerator::commonBitKind(const PLC_VAR_PTR &left, const PLC_VAR_PTR &right) const
{
    const PLC_VAR_PTR pair[] = {left, right};
    return commonBitKind(pair, 2);
}

qint32 ILCodeGenerator::commonBitKind(const std::vector<PLC_VAR_PTR> &operands) const
{
    return commonBitKind(operands.data(), operands.size());
}

// The widest of bit strings: a BYTE with a DWORD is a DWORD. Invalid where an operand is no bit
// string of its own type.
qint32 ILCodeGenerator::commonBitKind(const PLC_VAR_PTR *operands, size_t count) const
{
    qint32 widest = PLC_TypeKind::Invalid;
    for (size_t i = 0; i < count; ++i) {
        const PLC_VAR_PTR &v = operands[i];
        const qint32 kind = effectiveTypeKind(*v);
        if (!isBitStringKind(kind) || (hasConstantValue(v) && !isTypedConstant(v)))
            return PLC_TypeKind::Invalid;
        if (widest == PLC_TypeKind::Invalid || kindStandardBits(kind) > kindStandardBits(widest))
            widest = kind;
    }
    return widest;
}

PLC_VAR_PTR ILCodeGenerator::foldConstants(const PLC_VAR_PTR &l, size_t op, const PLC_VAR_PTR &r, int stLine)
{
    const qint64 a = constIntValue(l);
    const qint64 b = constIntValue(r);
    // REAL folds in single precision as the machine computes it: each operand and the result is
    // a float (a double holds the exact sum, difference, product or quotient of two floats).
    const double x = float(constRealValue(l));
    const double y = float(constRealValue(r));
    const bool real = isKind(l, PLC_TypeKind::Real) || isKind(r, PLC_TypeKind::Real);
    const bool booleans = isKind(l, PLC_TypeKind::Bool) && isKind(r, PLC_TypeKind::Bool);
    auto boolean = [](bool value) { return makeIntConstant(value ? 1 : 0, PLC_TypeKind::Bool); };
    // A typed bit string computes in its width, the wider of two.
    auto typedBits = [&](const PLC_VAR_PTR &v) {
        const qint32 kind = effectiveTypeKind(*v);
        return isBitStringKind(kind) && isTypedConstant(v) ? kindStandardBits(kind) : 0;
    };
    const int bitWidth = std::max(typedBits(l), typedBits(r));
    // Two BOOL operands give a BOOL: TRUE AND FALSE is FALSE, not the integer 0.
    auto bitwise = [&](qint64 value) {
        if (booleans)
            return boolean((value & 1) != 0);
        if (bitWidth > 0) {
            const qint32 kind = bitStringKindOfWidth(bitWidth);
            return typedConstant(atWidth(value, kind), kind);
        }
        return foldedConstant(value, bitwiseKind(l, r, value));
    };
    // A DINT result must fit DINT: the machine would hold another value than the one folded. Beside
    // a 32-bit unsigned operand, or an untyped constant past DINT, it may reach UDINT's end.
    auto wideOperand = [this](const PLC_VAR_PTR &v) {
        const qint32 kind = effectiveTypeKind(*v);
        return kindStandardBits(kind) > 32 || kind == PLC_TypeKind::Udint || kind == PLC_TypeKind::Dword
               || (!isTypedConstant(v) && constIntValue(v) > 2147483647LL);
    };
    // A typed constant computes in the type that holds both operands and wraps there, as the
    // machine computes the same expression of variables; two untyped ones exactly, within the
    // 32 bits a constant of the machine has.
    const bool typed = isTypedConstant(l) || isTypedConstant(r);
    const qint32 common = typed ? commonIntegerKind(l, r) : qint32(PLC_TypeKind::Invalid);
    auto arithmetic = [&](qint64 integer, double floating) -> PLC_VAR_PTR {
        if (real)
            return realConstantOrRefusal(float(floating), QString::number(floating, 'g', 9), stLine);
        if (common != PLC_TypeKind::Invalid)
            return typedConstant(atWidth(integer, common), common);
        if (!typed && isIntegerLike(*l) && isIntegerLike(*r)) {
            if (integer < -2147483648LL || integer > 4294967295LL) {
                reportError(kError,
                            tr("Constant value %1 is out of range for target type %2")
                                .arg(integer)
                                .arg(integer < 0 ? QStringLiteral("DINT") : QStringLiteral("UDINT")),
                            stLine);
                return nullptr;
            }
            if (integer > 2147483647LL)
                return foldedConstant(integer, PLC_TypeKind::Udint);
        }
        const qint32 kind = integer > 2147483647LL && integer <= 4294967295LL ? qint32(PLC_TypeKind::Udint)
                                                                              : arithmeticKind(l, r, integer);
        // Beside a UDINT or DWORD the value may reach UDINT's end, and no further.
        auto sixtyFour = [](const PLC_VAR_PTR &v) { return kindStandardBits(effectiveTypeKind(*v)) > 32; };
        const bool unsignedWide = wideOperand(l) || wideOperand(r);
        const bool fits = inConstantRange(integer, kind) || sixtyFour(l) || sixtyFour(r)
                          || (unsignedWide && integer > 0 && integer <= 4294967295LL);
        if ((kind == PLC_TypeKind::Dint || kind == PLC_TypeKind::Udint) && !fits) {
            reportError(kError,
                        tr("Constant value %1 is out of range for target type %2")
                            .arg(integer)
                            .arg(unsignedWide && integer > 0 ? QStringLiteral("UDINT") : QStringLiteral("DINT")),
                        stLine);
            return nullptr;
        }
        return foldedConstant(integer, kind);
    };
    switch (op) {
    case STParser::OR: return bitwise(a | b);
    case STParser::XOR: return bitwise(a ^ b);
    case STParser::AND: return bitwise(a & b);
    // REAL equality as the machine's compare tests it, within its tolerance.
    case STParser::EQ: return boolean(real ? CodeWord::realsEqual(float(x), float(y)) : a == b);
    case STParser::NEQ: return boolean(real ? CodeWord::realsDiffer(float(x), float(y)) : a != b);
    case STParser::LT: return boolean(real ? x < y : a < b);
    case STParser::GT: return boolean(real ? x > y : a > b);
    case STParser::LTE: return boolean(real ? x <= y : a <= b);
    case STParser::GTE: return boolean(real ? x >= y : a >= b);
    case STParser::PLUS: return arithmetic(qint64(quint64(a) + quint64(b)), x + y);
    case STParser::MINUS: return arithmetic(qint64(quint64(a) - quint64(b)), x - y);
    case STParser::MUL: return arithmetic(qint64(quint64(a) * quint64(b)), x * y);
    case STParser::DIV:
    case STParser::MOD:
        if (real ? y == 0.0 : b == 0) {
            reportError(kError, op == STParser::DIV ? tr("Division by zero") : tr("Modulo by zero"), stLine);
            return nullptr;
        }
        // Only the operands' own view is divided: the integer view of 0.5 is 0.
        if (real)
            return arithmetic(0, op == STParser::DIV ? x / y : std::fmod(x, y));
        // The one integer quotient that overflows wraps instead of trapping.
        if (b == -1)
            return arithmetic(op == STParser::DIV ? qint64(0 - quint64(a)) : 0, 0);
        return arithmetic(op == STParser::DIV ? a / b : a % b, 0);
    default:
        return nullptr;
    }
}

PLC_VAR_PTR ILCodeGenerator::compareBools(const PLC_VAR_PTR &left, const PLC_VAR_PTR &right, bool equal, int stLine)
{
    auto negate = [&](const PLC_VAR_PTR &operand) -> PLC_VAR_PTR {
        bool handled = false;
        const PLC_VAR_PTR result = emitStandardCall(QStringLiteral("NOT"), {operand}, stLine, &handled, false);
        if (!handled || !result)
            reportError(kError, tr("NOT operation is not supported for BIT type"), stLine);
        return handled ? result : nullptr;
    };
    if (hasConstantValue(left) || hasConstantValue(right)) {
        const PLC_VAR_PTR constant = hasConstantValue(left) ? left : right;
        const PLC_VAR_PTR other = hasConstantValue(left) ? right : left;
        return (constIntValue(constant) != 0) == equal ? other : negate(other);
    }
    bool handled = false;
    const PLC_VAR_PTR differ = emitStandardCall(QStringLiteral("XOR"), {left, right}, stLine, &handled, false);
    if (!handled || !differ) {
        reportError(kError, tr("Expression type conversion failed for XOR"), stLine);
        return nullptr;
    }
    return equal ? negate(differ) : differ;
}

// Integer operands of an arithmetic operator go into the narrowest type that holds both, as
// IEC's implicit widening does: an INT with 40000, or a UINT with a DINT, computes in DINT, not in
// the narrower operand's width. Same types, and pairs no type of the machine holds, stay.
bool ILCodeGenerator::widenToCommonKind(PLC_VAR_PTR &left, PLC_VAR_PTR &right, qint32 common, int stLine)
{
    return common == PLC_TypeKind::Invalid || (widenOperandTo(left, common, stLine) && widenOperandTo(right, common, stLine));
}

bool ILCodeGenerator::widenOperandTo(PLC_VAR_PTR &operand, qint32 common, int stLine)
{
    if (effectiveTypeKind(*operand) == common)
        return true;
    operand = hasConstantValue(operand) ? makeIntConstant(constIntValue(operand), common)
                                        : widenedTo(operand, common, stLine);
    return operand != nullptr;
}

// The value of an expression over a variable that a fold knew without it (b OR TRUE), held in a
// temporary: it is no constant alone, so what computes with it wraps in its width at run time as
// it does over any variable, instead of folding on and being refused where it leaves the range.
PLC_VAR_PTR ILCodeGenerator::heldAtRunTime(const PLC_VAR_PTR &value, int stLine)
{
    const qint32 kind = effectiveTypeKind(*value);
    const PLC_VAR_PTR held = kind == PLC_TypeKind::Bool ? allocTempFlag(stLine) : allocTempOfKind(kind, stLine);
    return held && emitAssign(value, held, stLine) ? held : nullptr;
}

// A logic operator of a BOOL with a BOOL constant: the machine's logic instructions take no
// constant bit, and each result is the other operand, its NOT or a constant.
PLC_VAR_PTR ILCodeGenerator::logicWithConstant(const PLC_VAR_PTR &left, size_t op, const PLC_VAR_PTR &right,
                                               int stLine)
{
    const PLC_VAR_PTR constant = hasConstantValue(left) ? left : right;
    const PLC_VAR_PTR other = hasConstantValue(left) ? right : left;
    const bool on = constIntValue(constant) != 0;
    switch (op) {
    case STParser::AND: return on ? other : heldAtRunTime(makeIntConstant(0, PLC_TypeKind::Bool), stLine);
    case STParser::OR: return on ? heldAtRunTime(makeIntConstant(1, PLC_TypeKind::Bool), stLine) : other;
    case STParser::XOR: return compareBools(left, right, false, stLine);
    default:
        reportError(kError, tr("Expression type conversion failed for ") + operatorCallName(op), stLine);
        return nullptr;
    }
}

// Operator chains nest to the left (a + b + c is (a + b) + c), as deep as the chain is long: the
// left spine is walked down in a loop and combined on the way back, so the stack stays flat.
antlrcpp::Any ILCodeGenerator::binaryOperation(antlr4::ParserRuleContext *ctx)
{
    std::vector<antlr4::ParserRuleContext *> chain;
    antlr4::tree::ParseTree *node = ctx;
    while (isOperatorRule(sttree::ruleIndex(node))) {
        auto *rule = static_cast<antlr4::ParserRuleContext *>(node);
        if (rule->children.empty()) {
            node = nullptr;
        } else if (rule->children.size() == 3) {
            chain.push_back(rule);
            node = rule->children[0];
        } else {
            node = rule->children.back();
        }
    }
    antlrcpp::Any value = node ? visit(node) : antlrcpp::Any();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const int words = plc ? plc->tempCursor() : tempWordCursor;
        const int flags = plc ? plc->tempFlagCursor() : tempFlagCursor;
        const int lines = ilLines.size();
        const PLC_VAR_PTR left = value.is<PLC_VAR_PTR>() ? value.as<PLC_VAR_PTR>() : nullptr;
        value = combineOperands(*it, value);
        if (const PLC_VAR_PTR result = value.is<PLC_VAR_PTR>() ? value.as<PLC_VAR_PTR>() : nullptr) {
            // Mostly the result stays where it is, and the value already holds it.
            PLC_VAR_PTR placed = intoDeadOperand(left, result, words, flags, lines);
            if (placed != result)
                value = makeValueResult(std::move(placed));
        }
        if (QString bit = std::exchange(zeroDivisorBit, QString()); !bit.isEmpty()) {
            if (wholeExpression && *it == binaryOperatorOf(wholeExpression))
                wholeDivisionZeroBit = std::move(bit);
            else
                leaveStatementWhereSet(bit, sourceLine(*it));
        }
    }
    return value;
}

antlr4::ParserRuleContext *ILCodeGenerator::binaryOperatorOf(antlr4::tree::ParseTree *expression) const
{
    while (isOperatorRule(sttree::ruleIndex(expression))) {
        auto *rule = static_cast<antlr4::ParserRuleContext *>(expression);
        if (rule->children.size() == 3)
            return rule;
        if (rule->children.size() != 1)
            return nullptr;
        expression = rule->children.front();
    }
    return nullptr;
}

QString ILCodeGenerator::zeroDivisorTest(const PLC_VAR_PTR &divisor, int stLine)
{
    if (!statementExit)
        return QString();
    const bool real = isKind(divisor, PLC_TypeKind::Real);
    if (hasConstantValue(divisor))
        return (real ? constRealValue(divisor) == 0.0 : constIntValue(divisor) == 0) ? QStringLiteral("SM0")
                                                                                     : QString();
    bool handled = false;
    // A REAL divisor is 0 exactly, -0.0 too: its bits but the sign are 0, whereas REAL's = holds within a tolerance.
    const PLC_VAR_PTR tested =
        real ? emitStandardCall(QStringLiteral("AND"),
                                {viewAs(divisor, PLC_TypeKind::Dword), makeIntConstant(0x7FFFFFFF, PLC_TypeKind::Dword)},
                                stLine, &handled, false)
             : divisor;
    const PLC_VAR_PTR zero =
        tested ? emitStandardCall(QStringLiteral("EQ"),
                                  {tested, makeIntConstant(0, effectiveTypeKind(tested->dataType()))}, stLine,
                                  &handled, false)
               : nullptr;
    return zero ? zero->address() : QString();
}

void ILCodeGenerator::leaveStatementWhereSet(const QString &bit, int line)
{
    if (statementExit->label.isEmpty())
        statementExit->label = newLabel();
    emitLine(QStringLiteral("JMP %1 %2").arg(bit, statementExit->label), line);
}

// Once an operator has read its left operand, a temporary holding that operand is free: the
// result goes there instead of into a new temporary, and every temporary the step took is given
// back. A chain then needs the temporaries of one step, however long it is.
PLC_VAR_PTR ILCodeGenerator::intoDeadOperand(const PLC_VAR_PTR &left, const PLC_VAR_PTR &result, int words,
                                             int flags, int lines)
{
    auto temporaryNumber = [](const PLC_VAR_PTR &v, const QString &prefix) {
        const QString address = v ? v->address() : QString();
        bool ok = false;
        const int number = address.startsWith(prefix) ? address.midRef(prefix.size()).toInt(&ok) : -1;
        return ok && v->kind() == PLC_VarKind::Temp ? number : -1;
    };
    const bool flag = result->typeKind() == PLC_TypeKind::Bool;
    const QString prefix = flag ? QStringLiteral("SM") : QStringLiteral("SD");
    const int from = temporaryNumber(left, prefix);
    const int to = temporaryNumber(result, prefix);
    if (from < 0 || to < (flag ? flags : words) || left->dataType().wordCount() != result->dataType().wordCount()
        || (flag != (left->typeKind() == PLC_TypeKind::Bool)) || ilLines.size() <= lines)
        return result;
    // Only the last line may write the result, and it must write it as its last operand. The
    // lines are read word by word in place: the words are what lies between single blanks.
    const QString target = result->address();
    const QString &last = ilLines.last();
    const int lastBlank = last.lastIndexOf(QLatin1Char(' '));
    if (last.midRef(lastBlank + 1) != target)
        return result;
    const auto hasWord = [&target](const QString &line) {
        for (int start = 0;;) {
            const int blank = line.indexOf(QLatin1Char(' '), start);
            const int end = blank < 0 ? line.size() : blank;
            if (line.midRef(start, end - start) == target)
                return true;
            if (blank < 0)
                return false;
            start = blank + 1;
        }
    };
    for (int i = lines; i + 1 < ilLines.size(); ++i) {
        if (hasWord(ilLines.at(i)))
            return result;
    }
    ilLines.last() = last.left(lastBlank + 1) + left->address();
    if (plc) {
        plc->rewindTemps(words, flags);
    } else {
        tempWordCursor = words;
        tempFlagCursor = flags;
    }
    auto reused = std::make_shared<PLC_Var>(*result);
    reused->setName(left->name());
    reused->setAddress(left->address());
    return reused;
}

antlrcpp::Any ILCodeGenerator::combineOperands(antlr4::ParserRuleContext *ctx, const antlrcpp::Any &leftResult)
{
    const int stLine = sourceLine(ctx);
    const antlrcpp::Any rightResult = visit(ctx->children[2]);
    if (leftResult.isNull() || rightResult.isNull())
        return makeValueResult(nullptr);
    PLC_VAR_PTR left = resultVariable(leftResult, stLine);
    PLC_VAR_PTR right = resultVariable(rightResult, stLine);
    if (!left || !right)
        return makeValueResult(nullptr);
    antlr4::tree::TerminalNode *opToken = sttree::asTerminal(ctx->children[1]);
    const size_t op = opToken ? opToken->getSymbol()->getType() : 0;
    left = bitConstantBesideBool(boolConstantAsNumber(left, right), op, right);
    right = bitConstantBesideBool(boolConstantAsNumber(right, left), op, left);
    // Asked of each operand at many of the rules below: told once.
    const bool leftConstant = hasConstantValue(left);
    const bool rightConstant = hasConstantValue(right);
    if (isKind(left, PLC_TypeKind::Time) && isKind(right, PLC_TypeKind::Time)
        && (isComparison(op) || op == STParser::PLUS || op == STParser::MINUS))
        return makeValueResult(timeOperation(left, op, right, stLine));
    if (leftConstant && rightConstant)
        return makeValueResult(foldConstants(left, op, right, stLine));

    const QString name = operatorCallName(op);
    if (const PLC_VAR_PTR boolean = boolBesideNumber(left, right)) {
        const PLC_VAR_PTR &number = boolean == left ? right : left;
        reportError(kError,
                    tr("The operator %1 takes no BOOL beside a number: %2 is BOOL; convert it with BOOL_TO_%3")
                        .arg(name, operandLabel(boolean),
                             typeDisplayName(number->dataType())),
                    stLine);
        return makeValueResult(nullptr);
    }
    // MOD of a REAL computed at run time has no one result: the catalogue's integer overloads
    // would round each operand, where REAL constants alone fold to the remainder (7.5 MOD 2.0
    // is 1.5).
    if (op == STParser::MOD) {
        // The REAL computed at run time is the one named.
        const PLC_VAR_PTR order[] = {leftConstant ? right : left, leftConstant ? left : right};
        for (const PLC_VAR_PTR &operand : order) {
            if (effectiveTypeKind(*operand) != PLC_TypeKind::Real)
                continue;
            reportError(kError,
                        tr("MOD takes integers: %1 is REAL; convert it with REAL_TO_DINT")
                            .arg(operandLabel(operand)),
                        stLine);
            return makeValueResult(nullptr);
        }
    }
    if (const PLC_VAR_PTR constant = negativeBitOperand(left, op, right)) {
        const PLC_VAR_PTR &other = constant == left ? right : left;
        reportError(kError,
                    tr("The operator %1 takes bit strings: the constant %2 is no value of %3")
                        .arg(name)
                        .arg(constIntValue(constant))
                        .arg(typeDisplayName(PLC_DataType(
                            bitStringKindOfWidth(kindStandardBits(effectiveTypeKind(*other)))))),
                    stLine);
        return makeValueResult(nullptr);
    }
    const bool equality = op == STParser::EQ || op == STParser::NEQ;
    if (equality && isKind(left, PLC_TypeKind::Pointer) && isKind(right, PLC_TypeKind::Pointer)) {
        PLC_VAR_PTR flag = allocTempFlag(stLine);
        if (!flag)
            return makeValueResult(nullptr);
        emitLine(QStringLiteral("%1 %2 %3 %4")
                     .arg(op == STParser::EQ ? QStringLiteral("EQ@(id:1035) ") : QStringLiteral("NE@(id:1029) "),
                          left->address(), right->address(), flag->address()),
                 stLine);
        return makeValueResult(flag);
    }
    if (isComparison(op) && (isKind(left, PLC_TypeKind::Pointer) || isKind(right, PLC_TypeKind::Pointer))) {
        // A pointer is an address: it compares with another, and with 0, which a pointer no ADR has set
        // holds; as an unsigned number of 32 bits.
        const PLC_VAR_PTR &other = isKind(left, PLC_TypeKind::Pointer) ? right : left;
        const bool unset = hasConstantValue(other) && isIntegerLike(*other) && constIntValue(other) == 0;
        if (!isKind(other, PLC_TypeKind::Pointer) && !unset) {
            reportError(kError,
                        tr("A pointer compares with another pointer or with 0, the value of a pointer nothing has "
                           "set: %1 is neither; test p = 0 or p <> 0, or compare p with ADR(x)")
                            .arg(operandLabel(other)),
                        stLine);
            return makeValueResult(nullptr);
        }
        left = isKind(left, PLC_TypeKind::Pointer) ? viewAs(left, PLC_TypeKind::Udint) : left;
        right = isKind(right, PLC_TypeKind::Pointer) ? viewAs(right, PLC_TypeKind::Udint) : right;
    }
    if ((op == STParser::PLUS || op == STParser::MINUS)
        && (isKind(left, PLC_TypeKind::Pointer) || isKind(right, PLC_TypeKind::Pointer))) {
        const bool pointerFirst = isKind(left, PLC_TypeKind::Pointer);
        const PLC_VAR_PTR &pointer = pointerFirst ? left : right;
        PLC_VAR_PTR offset = pointerFirst ? right : left;
        // A pointer's value counts bits, the offset of a pointer sum bytes, as SIZEOF does: p +
        // SIZEOF(T) is the next T. A BOOL is packed into one bit and SIZEOF(BOOL) is 1, so a pointer
        // to one moves by bits. A pointer beside a pointer is left as it is.
        if (!isKind(offset, PLC_TypeKind::Pointer)) {
            const bool toBit = elementTypeOf(pointer->dataType()).kind() == PLC_TypeKind::Bool;
            if (toBit && !bitPointerStepsByBools(ctx->children[pointerFirst ? 2 : 0], stLine))
                return makeValueResult(nullptr);
            offset = pointerOffsetInBits(offset, toBit ? 1 : 8, stLine);
        }
        PLC_VAR_PTR sum = offset ? allocTemp(pointer->dataType(), stLine) : nullptr;
        if (!sum)
            return makeValueResult(nullptr);
        emitLine(QStringLiteral("%1_POINTER %2 %3 %4")
                     .arg(name, pointerFirst ? left->address() : offset->address(),
                          pointerFirst ? offset->address() : right->address(), sum->address()),
                 stLine);
        return makeValueResult(sum);
    }
    if (equality && isKind(left, PLC_TypeKind::Bool) && isKind(right, PLC_TypeKind::Bool))
        return makeValueResult(compareBools(left, right, op == STParser::EQ, stLine));
    if (isKind(left, PLC_TypeKind::Bool) && isKind(right, PLC_TypeKind::Bool)
        && (leftConstant || rightConstant))
        return makeValueResult(logicWithConstant(left, op, right, stLine));

    PLC_VAR_PTR first = left;
    PLC_VAR_PTR second = right;
    for (PLC_VAR_PTR *operand : {&first, &second}) {
        const bool realOverload = isArithmetic(op) || isComparison(op);
        if (!realOverload || !isIntegerBesideReal(*operand, operand == &first ? second : first))
            continue;
        *operand = coerceToType(*operand, PLC_DataType(PLC_TypeKind::Real), stLine);
        if (!*operand) {
            reportError(kError, tr("Expression type conversion failed for ") + name, stLine);
            return makeValueResult(nullptr);
        }
    }
    const qint32 common = isArithmetic(op) ? commonIntegerKind(left, right)
                          : isBitwiseOperator(op) ? commonBitKind(left, right)
                                                  : qint32(PLC_TypeKind::Invalid);
    if (!widenToCommonKind(first, second, common, stLine))
        return makeValueResult(nullptr);
    const bool divides = op == STParser::DIV || op == STParser::MOD;
    // Beside a REAL an integer constant is the REAL of its value, whatever its size.
    const bool realOperand = isKind(first, PLC_TypeKind::Real) || isKind(second, PLC_TypeKind::Real);
    // The machine holds no constant past 32 bits beside a value: refused here, not by the assembler.
    for (const auto &[operand, constant] : {std::pair(&left, leftConstant), std::pair(&right, rightConstant)}) {
        const qint64 value = constant && isIntegerLike(**operand) ? constIntValue(*operand) : 0;
        if (isArithmetic(op) && !realOperand && (value < -2147483648LL || value > 4294967295LL)) {
            reportError(kError,
                        tr("Constant value %1 is out of range for target type %2")
                            .arg(value)
                            .arg(value < 0 ? QStringLiteral("DINT") : QStringLiteral("UDINT")),
                        stLine);
            return makeValueResult(nullptr);
        }
    }
    // A quotient of integers no type of 32 bits holds both of (DINT and UDINT) has no one
    // value: the machine divides signed or unsigned, and either reads one operand wrongly.
    auto plainInteger = [this](const PLC_VAR_PTR &v, bool constant) {
        const qint32 kind = effectiveTypeKind(*v);
        return constant && !isTypedConstant(v)
                   ? isIntegerLike(*v) && kind != PLC_TypeKind::Bool
                   : PLC_TypeKind::traits(kind).integer && PLC_TypeKind::isMachineInteger(kind) && !isBitStringKind(kind);
    };
    if (divides && common == PLC_TypeKind::Invalid && plainInteger(left, leftConstant) && plainInteger(right, rightConstant)) {
        reportNoCommonInteger(name, {left, right}, stLine);
        return makeValueResult(nullptr);
    }
    if (op == STParser::DIV)
        zeroDivisorBit = zeroDivisorTest(second, stLine);
    if (const qint32 kind = divides ? narrowUnsignedKind(first, second) : qint32(PLC_TypeKind::Invalid);
        kind != PLC_TypeKind::Invalid) {
        if (const PLC_VAR_PTR result = unsignedDivision(name, first, second, kind, stLine))
            return makeValueResult(result);
        reportError(kError, tr("Expression type conversion failed for ") + name, stLine);
        return makeValueResult(nullptr);
    }
    // A constant past DINT beside a bit string is a UDINT's value, divided unsigned as one.
    auto pastDint = [](const PLC_VAR_PTR &v) { return hasConstantValue(v) && constIntValue(v) > 2147483647LL; };
    auto bitString = [](const PLC_VAR_PTR &v) { return isBitStringKind(effectiveTypeKind(*v)); };
    const bool bitStringBesidePastDint = common == PLC_TypeKind::Invalid && !realOperand
                                         && (bitString(first) || bitString(second))
                                         && (pastDint(first) || pastDint(second));
    if (divides && (isWideUnsignedVariable(first) || isWideUnsignedVariable(second) || bitStringBesidePastDint)) {
        if (const PLC_VAR_PTR result = wideUnsignedDivision(op == STParser::DIV, first, second, stLine))
            return makeValueResult(result);
        reportError(kError, tr("Expression type conversion failed for ") + name, stLine);
        return makeValueResult(nullptr);
    }

    // The catalogue has no overload of any operator for 64-bit operands: one message says so
    // instead of one refusal per overload tried.
    for (const PLC_VAR_PTR &operand : {left, right}) {
        if (isSixtyFourBitKind(effectiveTypeKind(*operand))) {
            reportError(kError,
                        tr("The operator %1 has no 64-bit form: %2 is %3; compute in DINT, UDINT or REAL")
                            .arg(name, operandLabel(operand),
                                 typeDisplayName(operand->dataType())),
                        stLine);
            return makeValueResult(nullptr);
        }
    }
    if (isComparison(op)) {
        if (const PLC_VAR_PTR known = compareInCommonType(first, op, second, stLine))
            return makeValueResult(known);
        if (!first || !second)
            return makeValueResult(nullptr);
    }
    bool handled = false;
    const PLC_VAR_PTR result = emitStandardCall(name, {first, second}, stLine, &handled, false);
    if (handled && result) {
        // The catalogue's unsigned overloads give their result as the bit string of the width:
        // it is a value of the type the operands were put in.
        const qint32 kind = effectiveTypeKind(*result);
        if (common != PLC_TypeKind::Invalid && kind != common && kindStandardBits(kind) == kindStandardBits(common))
            return makeValueResult(viewAs(result, common));
        return makeValueResult(result);
    }
    reportError(kError, tr("Expression type conversion failed for ") + name, stLine);
    return makeValueResult(nullptr);
}

namespace {

// The values an integer operand may have: a constant its own, a variable its type's range.
bool operandRange(const PLC_VAR_PTR &operand, qint64 *low, qint64 *high)
{
    if (hasConstantValue(operand)) {
        if (!isIntegerLike(*operand) || isKind(operand, PLC_TypeKind::Bool))
            return false;
        *low = *high = constIntValue(operand);
        return true;
    }
    return integerKindRange(effectiveTypeKind(*operand), low, high);
}

bool holdsRange(qint32 kind, qint64 low, qint64 high)
{
    qint64 a = 0;
    qint64 b = 0;
    return integerKindRange(kind, &a, &b) && a <= low && high <= b;
}

bool compared(size_t op, qint64 a, qint64 b)
{
    switch (op) {
    case STParser::EQ: return a == b;
    case STParser::NEQ: return a != b;
    case STParser::LT: return a < b;
    case STParser::GT: return a > b;
    case STParser::LTE: return a <= b;
    default: return a >= b;
    }
}

} // namespace

// A signed integer against an unsigned double word, which no type of the machine holds both of:
// compared without sign, unless the signed one is negative, which makes it the smaller.
PLC_VAR_PTR ILCodeGenerator::compareSignedWithUnsigned(const PLC_VAR_PTR &left, size_t op, const PLC_VAR_PTR &right,
                                                       int stLine)
{
    qint64 low = 0, high = 0;
    const bool leftSigned = integerKindRange(effectiveTypeKind(*left), &low, &high) && low < 0;
    const PLC_VAR_PTR wide = widenedTo(leftSigned ? left : right, PLC_TypeKind::Dint, stLine);
    if (!wide)
        return nullptr;
    bool handled = false;
    const PLC_VAR_PTR negative =
        emitStandardCall(QStringLiteral("LT"), {wide, makeIntConstant(0, PLC_TypeKind::Dint)}, stLine, &handled, false);
    const PLC_VAR_PTR unsignedView = viewAs(wide, PLC_TypeKind::Dword);
    const PLC_VAR_PTR flag =
        negative ? emitStandardCall(operatorCallName(op), {leftSigned ? unsignedView : left, leftSigned ? right : unsignedView},
                                    stLine, &handled, false)
                 : nullptr;
    if (!flag)
        return nullptr;
    const bool signedLess = op == STParser::NEQ || (leftSigned ? op == STParser::LT || op == STParser::LTE
                                                               : op == STParser::GT || op == STParser::GTE);
    const QString kept = newLabel();
    emitLine(QStringLiteral("JMPN %1 %2").arg(negative->address(), kept), stLine);
    emitLine((signedLess ? QStringLiteral("SET ") : QStringLiteral("RST ")) + flag->address(), stLine);
    emitLine(kept + QLatin1Char(':'), stLine);
    return flag;
}

// Integer operands of a comparison are put in one type that holds the values of both, as IEC's
// implicit widening does: an INT against 40000 compares in DINT, not both read as WORD. Where no
// type of the machine holds both, a constant lies outside the other operand's whole range, and
// the result is that constant comparison's; it is returned, the operands are left alone.
PLC_VAR_PTR ILCodeGenerator::compareInCommonType(PLC_VAR_PTR &left, size_t op, PLC_VAR_PTR &right, int stLine)
{
    qint64 leftLow = 0, leftHigh = 0, rightLow = 0, rightHigh = 0;
    if (!operandRange(left, &leftLow, &leftHigh) || !operandRange(right, &rightLow, &rightHigh))
        return nullptr;
    const qint32 leftKind = effectiveTypeKind(*left);
    const qint32 rightKind = effectiveTypeKind(*right);
    const qint64 low = std::min(leftLow, rightLow);
    const qint64 high = std::max(leftHigh, rightHigh);
    auto decides = [&](const PLC_VAR_PTR &operand, qint32 kind, qint32 otherKind, const PLC_VAR_PTR &other) {
        return !hasConstantValue(operand) && holdsRange(kind, low, high)
               && (hasConstantValue(other) || kind == otherKind);
    };
    if (decides(left, leftKind, rightKind, right) || decides(right, rightKind, leftKind, left))
        return nullptr;
    const qint32 common = narrowestIntegerKindHolding(low, high);
    if (common == PLC_TypeKind::Invalid) {
        if (!hasConstantValue(left) && !hasConstantValue(right))
            return compareSignedWithUnsigned(left, op, right, stLine);
        return heldAtRunTime(makeIntConstant(compared(op, leftLow, rightLow) ? 1 : 0, PLC_TypeKind::Bool), stLine);
    }
    // A variable whose type reads its values as the common type does stays as it is.
    auto into = [&](const PLC_VAR_PTR &operand, qint64 operandLow, qint64 operandHigh) {
        if (hasConstantValue(operand))
            return makeIntConstant(operandLow, common);
        qint64 a = 0, b = 0;
        if (integerKindRange(common, &a, &b) && a == operandLow && b == operandHigh)
            return operand;
        return widenedTo(operand, common, stLine);
    };
    left = into(left, leftLow, leftHigh);
    right = into(right, rightLow, rightHigh);
    return nullptr;
}

// TIME is a count of milliseconds in 32 bits: compared, added and subtracted as DINT.
PLC_VAR_PTR timeAsMilliseconds(const PLC_VAR_PTR &operand)
{
    if (!hasConstantValue(operand))
        return viewAs(operand, PLC_TypeKind::Dint);
    const QString text = operand->address();
    return makeIntConstant(isTimeLiteral(text) ? qint64(timeLiteralToMs(text)) : constIntValue(operand),
                           PLC_TypeKind::Dint);
}

PLC_VAR_PTR ILCodeGenerator::timeOperation(const PLC_VAR_PTR &left, size_t op, const PLC_VAR_PTR &right, int stLine)
{
    const PLC_VAR_PTR l = timeAsMilliseconds(left);
    const PLC_VAR_PTR r = timeAsMilliseconds(right);
    PLC_VAR_PTR result;
    if (hasConstantValue(l) && hasConstantValue(r)) {
        result = foldConstants(l, op, r, stLine);
    } else {
        bool handled = false;
        result = emitStandardCall(operatorCallName(op), {l, r}, stLine, &handled, false);
        if (!handled || !result) {
            reportError(kError, tr("Expression type conversion failed for ") + operatorCallName(op), stLine);
            return nullptr;
        }
    }
    return result && !isComparison(op) ? viewAs(result, PLC_TypeKind::Time) : result;
}

bool ILCodeGenerator::bitPointerStepsByBools(antlr4::tree::ParseTree *offset, int stLine)
{
    std::vector<antlr4::tree::ParseTree *> open{offset};
    while (!open.empty()) {
        antlr4::tree::ParseTree *node = open.back();
        open.pop_back();
        const auto sized = sizeofTargets.constFind(node);
        if (sized != sizeofTargets.constEnd() && sized->kind() != PLC_TypeKind::Bool) {
            auto *target = static_cast<STParser::PrimaryExprContext *>(node)->sizeofTarget();
            reportError(kError,
                        tr("A pointer to BOOL moves by BOOLs, each one bit, as SIZEOF(BOOL) is 1: SIZEOF(%1) counts "
                           "the %2 bytes of %3, which it cannot step by; step a pointer to %3, or index the array")
                            .arg(QString::fromStdString(target->getText()))
                            .arg(sized->byteSize())
                            .arg(sized->toText()),
                        stLine);
            return false;
        }
        open.insert(open.end(), node->children.begin(), node->children.end());
    }
    return true;
}

PLC_VAR_PTR ILCodeGenerator::pointerOffsetInBits(const PLC_VAR_PTR &bytes, int bitsPerByte, int stLine)
{
    if (!isIntegerLike(*bytes) || effectiveTypeKind(*bytes) == PLC_TypeKind::Bool
        || kindStandardBits(effectiveTypeKind(*bytes)) > 32) {
        reportError(kError,
                    tr("A pointer moves by an integer of at most 32 bits, its offset in bytes: %1 is %2")
                        .arg(operandLabel(bytes),
                             typeDisplayName(bytes->dataType())),
                    stLine);
        return nullptr;
    }
    if (hasConstantValue(bytes))
        return makeIntConstant(constIntValue(bytes) * bitsPerByte, PLC_TypeKind::Dint);
    const PLC_VAR_PTR wide = widenedTo(bytes, PLC_TypeKind::Dint, stLine);
    if (!wide || bitsPerByte == 1)
        return wide;
    bool handled = false;
    return emitStandardCall(QStringLiteral("MUL"), {wide, makeIntConstant(bitsPerByte, PLC_TypeKind::Dint)}, stLine,
                            &handled, false);
}

PLC_VAR_PTR ILCodeGenerator::widenedToDint(const PLC_VAR_PTR &operand, int stLine)
{
    return widenedTo(operand, PLC_TypeKind::Dint, stLine);
}

PLC_VAR_PTR ILCodeGenerator::widenedTo(const PLC_VAR_PTR &operand, qint32 kind, int stLine)
{
    if (hasConstantValue(operand))
        return makeIntConstant(constIntValue(operand), kind);
    // A conversion into the operand's own kind is no line: the operand is read as it is, or a
    // reference to that kind copied through into a value.
    if (effectiveTypeKind(*operand) == kind) {
        if (operand->dataType().kind() == kind)
            return operand;
        const PLC_VAR_PTR copy = allocTempOfKind(kind, stLine);
        return copy && emitAssign(operand, copy, stLine) ? copy : nullptr;
    }
    const PLC_VAR_PTR wide = allocTempOfKind(kind, stLine);
    if (wide)
        emitLine(buildAnyToConversion(operand->dataType(), wide->dataType(), operandText(operand, stLine),
                                      wide->address()),
                 stLine);
    return wide;
}

// The catalogue divides 8- and 16-bit operands signed: unsigned ones are widened to DINT without
// sign, divided there, and narrowed back, which is exact as the result never exceeds the dividend.
PLC_VAR_PTR ILCodeGenerator::unsignedDivision(const QString &name, const PLC_VAR_PTR &left,
                                              const PLC_VAR_PTR &right, qint32 kind, int stLine)
{
    const PLC_VAR_PTR dividend = widenedToDint(left, stLine);
    const PLC_VAR_PTR divisor = widenedToDint(right, stLine);
    if (!dividend || !divisor)
        return nullptr;
    bool handled = false;
    const PLC_VAR_PTR wide = emitStandardCall(name, {dividend, divisor}, stLine, &handled, false);
    if (!handled || !wide)
        return nullptr;
    const PLC_VAR_PTR result = allocTempOfKind(kind, stLine);
    if (result)
        emitLine(buildAnyToConversion(wide->dataType(), result->dataType(), wide->address(), result->address()),
                 stLine);
    return result;
}

// The machine divides 32-bit values signed only. A divisor of 2^31 or more goes at most once into
// the dividend; a smaller one divides half the dividend (shifted without sign, so it stays
// positive), the doubled quotient is at most one short, and the remainder tells whether it is.
// A divisor of 0 reaches the machine's own divide, which reports it.
PLC_VAR_PTR ILCodeGenerator::wideUnsignedDivision(bool quotient, const PLC_VAR_PTR &left, const PLC_VAR_PTR &right,
                                                  int stLine)
{
    // Of the wide unsigned variable, the left one first; else of the constant past DINT.
    const qint32 resultKind = isWideUnsignedVariable(left)    ? effectiveTypeKind(*left)
                              : isWideUnsignedVariable(right) ? effectiveTypeKind(*right)
                                                              : qint32(PLC_TypeKind::Udint);
    auto dword = [&](const PLC_VAR_PTR &operand) -> PLC_VAR_PTR {
        const PLC_VAR_PTR copy = allocTempOfKind(PLC_TypeKind::Dword, stLine);
        const PLC_VAR_PTR source =
            hasConstantValue(operand) ? makeIntConstant(quint32(constIntValue(operand)), PLC_TypeKind::Dword) : operand;
        return copy && emitAssign(source, copy, stLine) ? copy : nullptr;
    };
    auto call = [&](const char *function, const std::vector<PLC_VAR_PTR> &args) -> PLC_VAR_PTR {
        bool handled = false;
        const PLC_VAR_PTR result = emitStandardCall(QLatin1String(function), args, stLine, &handled, false);
        return handled ? result : nullptr;
    };
    const PLC_VAR_PTR n = dword(left);
    const PLC_VAR_PTR d = dword(right);
    const PLC_VAR_PTR q = allocTempOfKind(PLC_TypeKind::Dword, stLine);
    const PLC_VAR_PTR r = allocTempOfKind(PLC_TypeKind::Dword, stLine);
    if (!n || !d || !q || !r)
        return nullptr;
    const PLC_VAR_PTR zero = makeIntConstant(0, PLC_TypeKind::Dword);
    const PLC_VAR_PTR one = makeIntConstant(1, PLC_TypeKind::Dword);
    const QString small = newLabel();
    const QString end = newLabel();
    // MOD by 0 gives 0, as the machine's MOD does at every width; a divisor of 0 reaches no divide.
    if (!quotient) {
        const PLC_VAR_PTR byZero = emitAssign(zero, r, stLine) ? call("EQ", {d, zero}) : nullptr;
        if (!byZero)
            return nullptr;
        emitLine(QStringLiteral("JMP %1 %2").arg(operandText(byZero, stLine), end), stLine);
    }
    const PLC_VAR_PTR large = call("GE", {d, makeIntConstant(0x80000000LL, PLC_TypeKind::Dword)});
    if (!large)
        return nullptr;
    emitLine(QStringLiteral("JMPN %1 %2").arg(operandText(large, stLine), small), stLine);
    // Divisor of 2^31 or more: the quotient is 1 when the dividend reaches it, else 0.
    if (!emitAssign(zero, q, stLine) || !emitAssign(n, r, stLine))
        return nullptr;
    const PLC_VAR_PTR once = call("GE", {n, d});
    if (!once)
        return nullptr;
    const QString fits = newLabel();
    emitLine(QStringLiteral("JMP %1 %2").arg(operandText(once, stLine), fits), stLine);
    emitLine(QStringLiteral("JMP SM0 ") + end, stLine);
    emitLine(fits + QLatin1Char(':'), stLine);
    if (!emitAssign(one, q, stLine))
        return nullptr;
    const PLC_VAR_PTR less = call("SUB", {n, d});
    if (!less || !emitAssign(less, r, stLine))
        return nullptr;
    emitLine(QStringLiteral("JMP SM0 ") + end, stLine);
    emitLine(small + QLatin1Char(':'), stLine);
    const PLC_VAR_PTR half = call("SHR", {n, makeIntConstant(1, PLC_TypeKind::Int)});
    if (!half)
        return nullptr;
    const PLC_VAR_PTR halfQuotient = call("DIV", {viewAs(half, PLC_TypeKind::Dint), viewAs(d, PLC_TypeKind::Dint)});
    if (!halfQuotient)
        return nullptr;
    const PLC_VAR_PTR doubled = call("ADD", {viewAs(halfQuotient, PLC_TypeKind::Dword),
                                             viewAs(halfQuotient, PLC_TypeKind::Dword)});
    if (!doubled || !emitAssign(doubled, q, stLine))
        return nullptr;
    const PLC_VAR_PTR product = call("MUL", {q, d});
    const PLC_VAR_PTR rest = product ? call("SUB", {n, product}) : nullptr;
    if (!rest || !emitAssign(rest, r, stLine))
        return nullptr;
    const PLC_VAR_PTR short1 = call("GE", {r, d});
    if (!short1)
        return nullptr;
    emitLine(QStringLiteral("JMPN %1 %2").arg(operandText(short1, stLine), end), stLine);
    const PLC_VAR_PTR next = call("ADD", {q, one});
    const PLC_VAR_PTR less2 = call("SUB", {r, d});
    if (!next || !less2 || !emitAssign(next, q, stLine) || !emitAssign(less2, r, stLine))
        return nullptr;
    emitLine(end + QLatin1Char(':'), stLine);
    return viewAs(quotient ? q : r, resultKind);
}

antlrcpp::Any ILCodeGenerator::visitExpression(STParser::ExpressionContext *ctx)
{
    return binaryOperation(ctx);
}

antlrcpp::Any ILCodeGenerator::visitLogicalAndExpr(STParser::LogicalAndExprContext *ctx)
{
    return binaryOperation(ctx);
}

antlrcpp::Any ILCodeGenerator::visitEqualityExpr(STParser::EqualityExprContext *ctx)
{
    return binaryOperation(ctx);
}

antlrcpp::Any ILCodeGenerator::visitRelationalExpr(STParser::RelationalExprContext *ctx)
{
    return binaryOperation(ctx);
}

antlrcpp::Any ILCodeGenerator::visitAdditiveExpr(STParser::AdditiveExprContext *ctx)
{
    return binaryOperation(ctx);
}

antlrcpp::Any ILCodeGenerator::visitMultiplicativeExpr(STParser::MultiplicativeExprContext *ctx)
{
    return binaryOperation(ctx);
}

antlrcpp::Any ILCodeGenerator::visitUnaryExpr(STParser::UnaryExprContext *ctx)
{
    if (STParser::PrimaryExprContext *primary = ctx->primaryExpr())
        return visit(primary);
    const int stLine = sourceLine(ctx);
    if (!ctx->unaryExpr())
        return makeValueResult(nullptr);
    const int errorsBefore = errorsReported;
    const antlrcpp::Any result = visit(ctx->unaryExpr());
    if (result.isNull())
        return makeValueResult(nullptr);
    const PLC_VAR_PTR operand = resultVariable(result, stLine);
    if (!operand) {
        reportUnlessTold(errorsBefore, tr("Unary expression evaluation has no result"), stLine);
        return makeValueResult(nullptr);
    }
    if (!isNumericOrBool(operand->dataType())) {
        reportError(kError, tr("Unary operation is not supported for composite or special variable type"), stLine);
        return makeValueResult(nullptr);
    }
    const bool boolean = isKind(operand, PLC_TypeKind::Bool);
    if (hasConstantValue(operand)) {
        if (ctx->PLUS())
            return makeValueResult(operand);
        if (ctx->MINUS())
            return makeValueResult(negatedConstant(operand));
        if (ctx->NOT()) {
            const qint64 value = constIntValue(operand);
            if (boolean)
                return makeValueResult(makeIntConstant(value == 0 ? 1 : 0, PLC_TypeKind::Bool));
            // The complement in the constant's width: NOT (-1) is 0, not the complement in 64 bits,
            // and NOT 16#1 into a WORD is 16#FFFE.
            const qint32 kind = bitConstantKind(operand);
            const qint64 complement = atWidth(~atWidth(value, kind), kind);
            // In a bit string's width the complement is a value of that bit string; a literal past
            // DINT that its place does not hold (16#FFFFFFFE into a UINT) is complemented in its
            // UDINT, and the complement is a fold in UDINT, so that a second NOT or a shift does not
            // take it in the narrower one again.
            return makeValueResult(isBitStringKind(kind) ? typedConstant(complement, kind)
                                                         : foldedConstant(complement, kind));
        }
    } else if (ctx->PLUS()) {
        if (!boolean)
            return makeValueResult(operand);
        reportError(kError, tr("ADD operation is not supported for BIT type"), stLine);
        return makeValueResult(nullptr);
    } else if (ctx->MINUS() || ctx->NOT()) {
        if (ctx->MINUS() && boolean) {
            reportError(kError, tr("MINUS operation is not supported for BIT type"), stLine);
            return makeValueResult(nullptr);
        }
        // The catalogue's NEG is integer only: a REAL is subtracted from 0.0 instead.
        const bool real = ctx->MINUS() && effectiveTypeKind(*operand) == PLC_TypeKind::Real;
        bool handled = false;
        const PLC_VAR_PTR value =
            real ? emitStandardCall(QStringLiteral("SUB"), {makeRealConstant(0.0, PLC_TypeKind::Real), operand},
                                    stLine, &handled, false)
                 : emitStandardCall(ctx->MINUS() ? QStringLiteral("NEG") : QStringLiteral("NOT"), {operand}, stLine,
                                    &handled, false);
        // The negation keeps its operand's type: the catalogue's word overload reads a UINT's
        // negation as an INT, which a wider target would take with a sign the UINT has not. NOT
        // of a signed integer is the bit overload's: the bit string of the width (NOT of INT 1 is
        // WORD 65534).
        const qint32 own = effectiveTypeKind(*operand);
        const qint32 kind =
            ctx->NOT() && PLC_TypeKind::isSignedInteger(own) ? bitStringKindOfWidth(kindStandardBits(own)) : own;
        if (handled && value)
            return makeValueResult(PLC_TypeKind::isMachineInteger(own) ? resultInKind(value, kind) : value);
        reportError(kError,
                    ctx->MINUS() ? tr("NEG2 operation is not supported for BIT type")
                                 : tr("NOT operation is not supported for BIT type"),
                    stLine);
        return makeValueResult(nullptr);
    }
    if (!boolean)
        reportError(kError, tr("Unsupported operation"), stLine);
    return makeValueResult(nullptr);
}

PLC_VAR_PTR ILCodeGenerator::negatedConstant(const PLC_VAR_PTR &operand)
{
    if (isKind(operand, PLC_TypeKind::Real))
        return makeRealConstant(-constRealValue(operand), PLC_TypeKind::Real);
    const qint64 negated = qint64(0 - quint64(constIntValue(operand)));
    // A typed constant negates in its type, wrapping round an unsigned one (-UINT#5 is 65531), as
    // NEG of a variable of the type does.
    const qint32 own = effectiveTypeKind(*operand);
    if (isTypedConstant(operand) && PLC_TypeKind::isMachineInteger(own))
        return typedConstant(atWidth(negated, own), own);
    // -(-2147483648) is past DINT: a UDINT constant, which a DINT target refuses at its line.
    if (negated > 2147483647LL)
        return makeIntConstant(negated, PLC_TypeKind::Udint);
    const bool wide = isKind(operand, PLC_TypeKind::Dint) || outside(negated, -32768, 32767);
    return makeIntConstant(negated, wide ? PLC_TypeKind::Dint : PLC_TypeKind::Int);
}

// MOVE is its operand, of every type; ABS of an unsigned integer or a bit string is the value,
// and of a constant its folded value. The catalogue's overloads would read a SINT's move as a
// BYTE, a USINT's or a BYTE's absolute value as a SINT's and take no REAL move. Null where an
// instruction computes the call.
PLC_VAR_PTR ILCodeGenerator::valueOfIdentityCall(const QString &name, const std::vector<PLC_VAR_PTR> &positional,
                                                 const StNamedArguments &inputs, bool named)
{
    const bool move = name == QLatin1String("MOVE");
    if (!move && name != QLatin1String("ABS"))
        return nullptr;
    PLC_VAR_PTR operand;
    if (named && inputs.size() == 1 && inputs.front().first.compare(QLatin1String("IN"), Qt::CaseInsensitive) == 0)
        operand = inputs.front().second;
    else if (!named && positional.size() == 1)
        operand = positional.front();
    if (!operand || move)
        return operand;
    const qint32 kind = effectiveTypeKind(*operand);
    if (isBitStringKind(kind) || (PLC_TypeKind::isUnsignedInteger(kind) && PLC_TypeKind::isMachineInteger(kind)))
        return operand;
    if (!hasConstantValue(operand) || !(isIntegerLike(*operand) || isKind(operand, PLC_TypeKind::Real)))
        return nullptr;
    const bool negative = isKind(operand, PLC_TypeKind::Real) ? constRealValue(operand) < 0 : constIntValue(operand) < 0;
    return negative ? negatedConstant(operand) : operand;
}

// ---------------------------------------------------------------- primary expressions

antlrcpp::Any ILCodeGenerator::visitPrimaryExpr(STParser::PrimaryExprContext *ctx)
{
    if (STParser::ConstantContext *constant = ctx->constant())
        return visit(constant);
    if (ctx->anyToAnyConversion())
        return visit(ctx->anyToAnyConversion());
    if (ctx->functionCall())
        return visit(ctx->functionCall());
    if (ctx->ADR()) {
        if (!generateCode)
            return visitChildren(ctx);
        return makeValueResult(addressOf(ctx));
    }
    if (ctx->SIZEOF() || ctx->LOWER_BOUND() || ctx->UPPER_BOUND())
        return makeValueResult(sizeOrBound(ctx));
    if (ctx->typedLiteral())
        return visit(ctx->typedLiteral());
    if (STParser::VariableContext *variable = ctx->variable())
        return makeValueResult(resolveVariable(variable));

    std::vector<STParser::ExpressionContext *> elements;
    if (STParser::ArrayLiteralContext *array = ctx->arrayLiteral()) {
        elements = array->expression();
    } else if (STParser::StructLiteralContext *structure = ctx->structLiteral()) {
        if (structure->expression())
            elements.push_back(structure->expression());
        for (STParser::StructElementContext *element : structure->structElement())
            elements.push_back(element->expression());
    } else {
        return ctx->expression() ? visit(ctx->expression()) : makeValueResult(nullptr);
    }
    QStringList texts;
    for (STParser::ExpressionContext *element : elements) {
        const PLC_VAR_PTR value = element ? valueOfResult(visit(element)) : nullptr;
        texts << (value ? value->address() : QStringLiteral("0"));
    }
    PLC_VAR_PTR literal = newPlcVar(QString(), PLC_VarKind::Constant);
    literal->setTypeKind(PLC_TypeKind::Int);
    literal->setAddress(texts.join(QStringLiteral(", ")));
    return makeValueResult(literal);
}

PLC_VAR_PTR ILCodeGenerator::addressOf(STParser::PrimaryExprContext *ctx)
{
    const int stLine = sourceLine(ctx);
    if (!ctx->variable()) {
        reportError(kError, tr("Invalid variable in ADR expression, line: ") + QString::number(stLine), stLine);
        return nullptr;
    }
    const PLC_VAR_PTR variable = resolveVariable(ctx->variable());
    if (!variable)
        return nullptr;
    if (hasConstantValue(variable)) {
        reportError(kError, tr("Constant variable is not allowed to be used in ADR expression"), stLine);
        return nullptr;
    }
    const PLC_VAR_PTR pointer = allocTemp(PLC_DataType(PLC_TypeKind::Pointer, variable->dataType()), stLine);
    if (!pointer)
        return nullptr;
    if (isKind(variable, PLC_TypeKind::Reference)) {
        emitLine(QStringLiteral("DMOV %1 %2").arg(variable->address(), pointer->address()), stLine);
        return pointer;
    }
    return emitAddressOf(variable->address(), pointer->address(), stLine) ? pointer : nullptr;
}

PLC_VAR_PTR ILCodeGenerator::sizeOrBound(STParser::PrimaryExprContext *ctx)
{
    const int stLine = sourceLine(ctx);
    const QString line = QString::number(stLine);
    STParser::SizeofTargetContext *target = ctx->sizeofTarget();
    if (!target)
        return nullptr;
    PLC_DataType type = PLC_DataType::invalid();
    // A type of the project's is written as a variable would be: its size, where no variable of the
    // block has the name.
    const QString name = target->variable() ? QString::fromStdString(target->variable()->getText()) : QString();
    const bool plainName = target->variable() && target->variable()->children.size() == 1 && !blockVariableNamed(name);
    if (plainName && findTypeByName(name).isValid()) {
        type = findTypeByName(name);
    } else if (target->variable()) {
        if (const PLC_VAR_PTR variable = resolveVariable(target->variable(), AccessUse::Place))
            type = variable->dataType();
    } else if (target->builtinTypeName()) {
        type = findTypeByName(QString::fromStdString(target->builtinTypeName()->getText()).toUpper());
    }
    if (ctx->SIZEOF()) {
        if (!type.isValid()) {
            reportError(kError,
                        target->variable() ? tr("Invalid variable in SIZEOF expression, line: ") + line
                                           : tr("Invalid type name in SIZEOF expression, line: ") + line,
                        stLine);
            return nullptr;
        }
        sizeofTargets.insert(ctx, type);
        return makeIntConstant(type.byteSize(), PLC_TypeKind::Dint);
    }
    if (!type.isValid()) {
        reportError(kError, tr("Invalid variable or type name in LOWER_BOUND or UPPER_BOUND expression, line: ") + line,
                    stLine);
        return nullptr;
    }
    qint64 dimension = 1;
    if (ctx->expression()) {
        const PLC_VAR_PTR value = valueOfResult(visit(ctx->expression()));
        if (hasConstantValue(value))
            dimension = constIntValue(value);
    }
    if (dimension <= 0)
        return makeIntConstant(0, PLC_TypeKind::Dint);
    for (qint64 d = 1; d < dimension; ++d) {
        if (type.kind() != PLC_TypeKind::Array || type.members().isEmpty()) {
            reportError(kError, tr("Not enough dimensions in LOWER_BOUND or UPPER_BOUND expression, line: ") + line,
                        stLine);
            return makeIntConstant(0, PLC_TypeKind::Dint);
        }
        type = type.members().first().type();
    }
    if (type.kind() != PLC_TypeKind::Array)
        return makeIntConstant(0, PLC_TypeKind::Dint);
    return makeIntConstant(ctx->LOWER_BOUND() ? type.arrayLowerBound() : type.arrayUpperBound(), PLC_TypeKind::Dint);
}
