// Function calls: the argument list, calls of the catalogue's functions (one line naming the
// definition and its code) and of the project's user functions (an FC call frame line), with
// the outputs written back after the call.
#include "ILCodeGenerator.h"

#include "StCallArguments.h"
#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/ProjectLookup.h>
#include "StCallTypes.h"
#include "StConstants.h"
#include "StSemanticChecks.h"
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/TypeTable.h>
#include <ladder/cells/userFunInfo.h>
#include <plcmodel/userfunbase.h>

#include <QHash>
#include <algorithm>
#include <iterator>
#include <utility>

namespace {

const QString kError = QStringLiteral("Error");

constexpr qint32 kInput = 0;
constexpr qint32 kOutput = 1;
constexpr qint32 kInOut = 2;

bool isBitShift(const QString &name)
{
    return name == QLatin1String("SHL") || name == QLatin1String("SHR") || name == QLatin1String("ROL")
           || name == QLatin1String("ROR");
}

// The selections, whose value operands are of one type: every operand of MAX, MIN and LIMIT,
// all but the selector of SEL (G) and MUX (K).
bool isSelection(const QString &name)
{
    return name == QLatin1String("MAX") || name == QLatin1String("MIN") || name == QLatin1String("LIMIT")
           || name == QLatin1String("SEL") || name == QLatin1String("MUX");
}

QString selectorOf(const QString &name)
{
    return name == QLatin1String("SEL") ? QStringLiteral("G")
           : name == QLatin1String("MUX") ? QStringLiteral("K")
                                          : QString();
}

// The inputs of a selection by name in the order of its parameters, where they name them all
// once: SEL's G, IN0, IN1; MUX's K, IN0 to INn; MAX's and MIN's IN1 to INn; LIMIT's MN, IN, MX.
// The catalogue names only the first inputs of an extensible function.
bool selectionInOrder(const QString &name, const StNamedArguments &inputs, std::vector<PLC_VAR_PTR> *ordered)
{
    if (!isSelection(name))
        return false;
    QStringList order;
    if (name == QLatin1String("LIMIT")) {
        order << QStringLiteral("MN") << QStringLiteral("IN") << QStringLiteral("MX");
    } else {
        const QString selector = selectorOf(name);
        if (!selector.isEmpty())
            order << selector;
        const int first = selector.isEmpty() ? 1 : 0;
        for (int n = first; order.size() < int(inputs.size()); ++n)
            order << QStringLiteral("IN%1").arg(n);
    }
    if (order.size() != int(inputs.size()))
        return false;
    std::vector<PLC_VAR_PTR> found;
    for (const QString &parameter : qAsConst(order)) {
        const PLC_VAR_PTR *value = findNamedArgument(inputs, parameter);
        if (!value || !*value)
            return false;
        found.push_back(*value);
    }
    *ordered = std::move(found);
    return true;
}

// "a, b and c"
QString listed(const QStringList &items)
{
    return items.size() < 2 ? items.join(QString())
                            : items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ")
                                  + items.last();
}

} // namespace

PLCFun *ILCodeGenerator::findCatalogueDefinition(const QString &name, quint32 family) const
{
    const QPair<quint32, QString> key(family, name);
    const auto known = catalogueDefinitions.constFind(key);
    if (known != catalogueDefinitions.constEnd())
        return *known;
    PLCFun *definition = plc ? plc->findBlockInstruction(name, int(family)) : findInstruction(name, family);
    catalogueDefinitions.insert(key, definition);
    return definition;
}

// ---------------------------------------------------------------- argument lists

bool ILCodeGenerator::collectCallArguments(STParser::ParameterListContext *list, int stLine, StNamedArguments &inputs,
                                           StNamedArguments &outputs, std::vector<PLC_VAR_PTR> &positional,
                                           bool &allNamed)
{
    if (!list)
        return true;
    bool sawNamed = false;
    bool sawPositional = false;
    for (STParser::ArgumentContext *argument : list->argument()) {
        const QString name = argument->ID() ? QString::fromStdString(argument->ID()->getText()) : QString();
        if ((name.isEmpty() && sawNamed) || (!name.isEmpty() && sawPositional)) {
            reportError(kError, tr("Mixed named and positional arguments in function call"), stLine);
            releaseTemps();
            return false;
        }
        (name.isEmpty() ? sawPositional : sawNamed) = true;

        PLC_VAR_PTR value;
        const int errorsBefore = errorsReported;
        if (argument->expression()) {
            const antlrcpp::Any result = visit(argument->expression());
            if (!result.isNull() && !result.is<PLC_VAR_PTR>())
                reportError(kError, tr("Argument expression type conversion failed"), stLine);
            else if (!result.isNull())
                value = result.as<PLC_VAR_PTR>();
        } else if (argument->variable()) {
            value = resolveVariable(argument->variable(), AccessUse::Place);
            if (!value) {
                reportError(kError, tr("Variable resolution failed"), stLine);
            } else if (refuseForbiddenTarget(value, argument->variable(), stLine)) {
                releaseTemps();
                return false;
            }
        }
        // An argument refused at its own line is the call's only message: the call has no count
        // of arguments to match without it.
        if (!value && errorsReported != errorsBefore) {
            releaseTemps();
            return false;
        }
        if (argument->ASSIGN() && argument->ASSIGN()->getText() == ":=") {
            if (value)
                inputs.emplace_back(name, value);
        } else if (argument->ARROW() && argument->ARROW()->getText() == "=>") {
            if (value)
                outputs.emplace_back(name, value);
        } else if (!name.isEmpty()) {
            reportError(kError, tr("Invalid parameter syntax"), stLine);
            releaseTemps();
            return false;
        } else if (value) {
            positional.push_back(value);
        }
    }
    allNamed = !sawPositional;
    return true;
}

// ---------------------------------------------------------------- function call in an expression

antlrcpp::Any ILCodeGenerator::visitFunctionCall(STParser::FunctionCallContext *ctx)
{
    if (!ctx) {
        reportError(kError, tr("Null function call context"), 0);
        return makeValueResult(nullptr);
    }
    if (!generateCode)
        return makeValueResult(nullptr);
    const int stLine = sourceLine(ctx);
    const int errorsBefore = errorsReported;
    const QString name = ctx->ID() ? upperTokenText(ctx->ID()->getSymbol()) : QString();
    auto fail = [this]() {
        releaseTemps();
        return makeValueResult(nullptr);
    };
    if (name.isEmpty()) {
        reportError(kError, tr("No function name found in function call"), stLine);
        return fail();
    }
    if (const QString message = operatorCallMessage(name); !message.isEmpty()) {
        reportError(kError, message, stLine);
        return fail();
    }
    StNamedArguments inputs;
    StNamedArguments outputs;
    std::vector<PLC_VAR_PTR> positional;
    bool allNamed = false;
    // What the call's result goes into says nothing of what its arguments go into, but for a
    // shift or rotation of a shift: its operand works in the same width.
    const qint32 expected = std::exchange(expectedKind, isBitShift(name) ? expectedKind : PLC_TypeKind::Invalid);
    const bool collected = collectCallArguments(ctx->parameterList(), stLine, inputs, outputs, positional, allNamed);
    expectedKind = expected;
    if (!collected)
        return fail();

    // The catalogue's shifts and rotations are of 8, 16 and 32 bits: one message says so instead
    // of one refusal per overload tried.
    if (isBitShift(name)) {
        for (const PLC_VAR_PTR &argument : positional) {
            const qint32 kind = argument ? effectiveTypeKind(*argument) : qint32(PLC_TypeKind::Invalid);
            if (PLC_TypeKind::isIntegerOrBitString(kind) && PLC_TypeKind::traits(kind).bits == 64) {
                reportError(kError,
                            tr("%1 has no 64-bit form: %2 is %3; shift BYTE, WORD or DWORD values")
                                .arg(name, operandLabel(argument),
                                     typeDisplayName(argument->dataType())),
                            stLine);
                return fail();
            }
        }
    }
    if (isBitShift(name) && positional.size() == 2 && positional[1]) {
        positional[1] = wordShiftCount(positional[1], name.startsWith(QLatin1String("RO")), stLine);
        if (!positional[1])
            return fail();
    }
    if (outputs.empty() && findCatalogueDefinition(name, InstructionFamily::Function)) {
        if (const PLC_VAR_PTR same = valueOfIdentityCall(name, positional, inputs, allNamed))
            return makeValueResult(same);
    }
    if (allNamed && outputs.empty() && selectionInOrder(name, inputs, &positional))
        allNamed = false;
    qint32 selected = PLC_TypeKind::Invalid;
    if (!widenSelectionOperands(name, positional, inputs, allNamed, &selected, stLine))
        return fail();
    if (!allNamed) {
        if (const PLC_VAR_PTR folded = foldedSelection(name, positional, selected))
            return makeValueResult(folded);
        if (!holdSelectionOfConstants(name, positional, selected, stLine))
            return fail();
        if (name == QLatin1String("MUX") && !prepareMuxOperands(positional, stLine))
            return fail();
    }
    bool handled = false;
    PLC_VAR_PTR result = allNamed ? nullptr : emitBitShiftCall(name, positional, stLine, &handled);
    if (!handled)
        result = allNamed ? emitStandardCallFormal(name, inputs, outputs, stLine, &handled, false)
                          : emitStandardCall(name, positional, stLine, &handled, false);
    if (!handled)
        result = allNamed ? emitUserFunctionCallFormal(name, inputs, outputs, stLine, &handled, false)
                          : emitUserFunctionCall(name, positional, stLine, &handled, false);
    if (handled) {
        if (result && selected != PLC_TypeKind::Invalid)
            result = resultInKind(result, selected);
        if (result)
            return makeValueResult(result);
        reportUnlessTold(errorsBefore, tr("Function call evaluation has no result: ") + name, stLine);
        return fail();
    }
    const QString known = unknownCallTargetMessage(name, plc);
    reportError(kError, known.isEmpty() ? tr("Function not found: ") + name : known, stLine);
    return fail();
}

// ---------------------------------------------------------------- catalogue calls

// MAX, MIN, LIMIT, SEL and MUX compute in one type that holds every value operand, as arithmetic
// does: an INT -1 against a UINT 65535 in DINT. *common is that type, in which the result is
// read, so that a SINT selected into an INT keeps its sign; Invalid where the operands are left
// as they are (REAL). False, told at the line, where no type of the machine
// holds them all.
bool ILCodeGenerator::widenSelectionOperands(const QString &name, std::vector<PLC_VAR_PTR> &positional,
                                             StNamedArguments &inputs, bool named, qint32 *common, int stLine)
{
    *common = PLC_TypeKind::Invalid;
    if (!isSelection(name) || !findCatalogueDefinition(name, InstructionFamily::Function))
        return true;
    const QString selector = selectorOf(name);
    std::vector<PLC_VAR_PTR *> values;
    if (named) {
        for (auto &[parameter, value] : inputs) {
            if (value && parameter.compare(selector, Qt::CaseInsensitive) != 0)
                values.push_back(&value);
        }
    } else {
        for (size_t i = selector.isEmpty() ? 0 : 1; i < positional.size(); ++i) {
            if (positional[i])
                values.push_back(&positional[i]);
        }
    }
    std::vector<PLC_VAR_PTR> operands;
    for (PLC_VAR_PTR *value : values)
        operands.push_back(*value);
    for (const PLC_VAR_PTR &operand : operands) {
        if (kindStandardBits(effectiveTypeKind(*operand)) == 64) {
            reportError(kError,
                        tr("%1 has no 64-bit form: %2 is %3; compute in DINT, UDINT or REAL")
                            .arg(name, operandLabel(operand), typeDisplayName(operand->dataType())),
                        stLine);
            return false;
        }
    }
    if (operands.size() < 2)
        return true;
    // TIME selects as its milliseconds, and the result is a TIME again.
    if (std::all_of(operands.begin(), operands.end(), [](const PLC_VAR_PTR &v) {
            return effectiveTypeKind(*v) == PLC_TypeKind::Time;
        })) {
        for (PLC_VAR_PTR *value : values)
            *value = timeAsMilliseconds(*value);
        *common = PLC_TypeKind::Time;
        return true;
    }
    // Integers beside a REAL select as the REAL of their values: the catalogue would take a
    // 32-bit integer's overload for the REAL as well, and cut the REAL to it.
    auto isReal = [](const PLC_VAR_PTR &v) { return effectiveTypeKind(*v) == PLC_TypeKind::Real; };
    if (std::any_of(operands.begin(), operands.end(), isReal)
        && std::all_of(operands.begin(), operands.end(), [&](const PLC_VAR_PTR &v) {
               return isReal(v) || (isIntegerLike(*v) && effectiveTypeKind(*v) != PLC_TypeKind::Bool);
           })) {
        for (PLC_VAR_PTR *value : values) {
            if (isReal(*value))
                continue;
            *value = hasConstantValue(*value) ? makeRealConstant(double(constIntValue(*value)), PLC_TypeKind::Real)
                                              : widenedTo(*value, PLC_TypeKind::Real, stLine);
            if (!*value)
                return false;
        }
        *common = PLC_TypeKind::Real;
        return true;
    }
    std::vector<PLC_VAR_PTR> owned;
    std::copy_if(operands.begin(), operands.end(), std::back_inserter(owned),
                 [this](const PLC_VAR_PTR &v) { return !hasConstantValue(v) || isTypedConstant(v); });
    // Bit strings select in the widest of them, which a literal beside them must fit; literals
    // alone select in the narrowest type that holds them all (MIN(32767, 65535) is a UINT).
    // Beside other integers or a literal past them, a bit string is the unsigned integer of its
    // width: the catalogue's overloads would read a WORD as an INT, or an INT as a WORD.
    qint32 kind = commonBitKind(owned);
    qint64 low = 0, high = 0;
    if (kind != PLC_TypeKind::Invalid && integerKindRange(kind, &low, &high)) {
        for (const PLC_VAR_PTR &v : operands) {
            if (hasConstantValue(v) && (!isIntegerLike(*v) || constIntValue(v) < low || constIntValue(v) > high))
                kind = PLC_TypeKind::Invalid;
        }
    }
    if (kind == PLC_TypeKind::Invalid)
        kind = commonIntegerKind(operands, true);
    if (kind == PLC_TypeKind::Invalid) {
        // Integers, bit strings and integer literals that no one type holds; REAL, BOOL and
        // the rest are left to the catalogue's overloads.
        const bool integers = std::all_of(operands.begin(), operands.end(), [this](const PLC_VAR_PTR &v) {
            const qint32 own = effectiveTypeKind(*v);
            return hasConstantValue(v) && !isTypedConstant(v) ? isIntegerLike(*v) && own != PLC_TypeKind::Bool
                                                               : PLC_TypeKind::traits(own).integer || isBitStringKind(own);
        });
        if (!integers)
            return true;
        reportNoCommonInteger(name, operands, stLine);
        return false;
    }
    for (PLC_VAR_PTR *value : values) {
        if (!widenOperandTo(*value, kind, stLine))
            return false;
    }
    *common = kind;
    return true;
}

void ILCodeGenerator::reportNoCommonInteger(const QString &name, const std::vector<PLC_VAR_PTR> &operands, int stLine)
{
    QStringList labels;
    QStringList types;
    for (const PLC_VAR_PTR &operand : operands) {
        // A literal is named by its value, for its type too.
        const bool literal = hasConstantValue(operand) && !isTypedConstant(operand);
        labels << (literal ? QString::number(constIntValue(operand)) : operandLabel(operand));
        const QString type = literal ? labels.last() : typeDisplayName(operand->dataType());
        if (!types.contains(type))
            types << type;
    }
    reportError(kError,
                tr("%1 of %2: no integer type of at most 32 bits holds the values of %3; convert one of them")
                    .arg(name, listed(labels), listed(types)),
                stLine);
}

// A selection of constants alone, folded in their common type: the catalogue would take the
// constants as INT and DINT. Null where a value is known only at run time, or MUX's selector
// names no input (left to the machine).
PLC_VAR_PTR ILCodeGenerator::foldedSelection(const QString &name, const std::vector<PLC_VAR_PTR> &args, qint32 common)
{
    if (!PLC_TypeKind::isMachineInteger(common) || args.size() < 2
        || !std::all_of(args.begin(), args.end(), [](const PLC_VAR_PTR &v) { return v && hasConstantValue(v); }))
        return nullptr;
    std::vector<qint64> values;
    for (const PLC_VAR_PTR &v : args)
        values.push_back(constIntValue(v));
    qint64 value = 0;
    if (name == QLatin1String("MAX")) {
        value = *std::max_element(values.begin(), values.end());
    } else if (name == QLatin1String("MIN")) {
        value = *std::min_element(values.begin(), values.end());
    } else if (name == QLatin1String("LIMIT") && values.size() == 3) {
        value = std::min(std::max(values[1], values[0]), values[2]);
    } else if (name == QLatin1String("SEL") && values.size() == 3) {
        value = values[0] != 0 ? values[2] : values[1];
    } else if (name == QLatin1String("MUX") && values[0] >= 0 && values[0] < qint64(values.size()) - 1) {
        value = values[size_t(values[0]) + 1];
    } else {
        return nullptr;
    }
    return typedConstant(value, common);
}

// A selection of constants alone whose selector is known at run time only: the catalogue takes the
// overload of the narrowest type that holds the constants' values, whose result has that width
// (NOT SEL(g, DWORD#16#1, DWORD#16#1) in 8 bits), or none where no one overload takes them all
// (SEL(g, (-1), INT#2)). The first value held in a temporary of its type, which the widening made
// the common one (DINT for TIME), makes it take that type's overload.
bool ILCodeGenerator::holdSelectionOfConstants(const QString &name, std::vector<PLC_VAR_PTR> &args, qint32 common,
                                               int stLine)
{
    const size_t first = selectorOf(name).isEmpty() ? 0 : 1;
    if (common == PLC_TypeKind::Invalid || !isSelection(name) || args.size() <= first + 1
        || !std::all_of(args.begin() + first, args.end(), [](const PLC_VAR_PTR &v) { return v && hasConstantValue(v); }))
        return true;
    PLC_VAR_PTR &value = args[first];
    const PLC_VAR_PTR held = allocTempOfKind(effectiveTypeKind(*value), stLine);
    if (!held || !emitAssign(value, held, stLine))
        return false;
    value = held;
    return true;
}

namespace {

// A value shifted or rotated by n (0 <= n) within `bits` bits, read back as `kind` reads its bits.
qint64 shiftedWithin(const QString &name, qint64 value, qint64 n, qint32 kind)
{
    const int bits = kindStandardBits(kind);
    const quint64 mask = (quint64(1) << bits) - 1;
    const quint64 x = quint64(value) & mask;
    quint64 r = 0;
    if (name == QLatin1String("SHL"))
        r = n >= bits ? 0 : (x << n) & mask;
    else if (name == QLatin1String("SHR"))
        r = n >= bits ? 0 : x >> n;
    else {
        const int k = int(n % bits);
        const int left = name == QLatin1String("ROL") ? k : (bits - k) % bits;
        r = left == 0 ? x : ((x << left) | (x >> (bits - left))) & mask;
    }
    if (PLC_TypeKind::isSignedInteger(kind) && (r >> (bits - 1)) != 0)
        return qint64(r | ~mask);
    return qint64(r);
}

} // namespace

// An untyped literal has the type of what its value goes into, where that holds it; a typed
// literal, a named constant or a fold past DINT keeps its own.
qint32 ILCodeGenerator::bitConstantKind(const PLC_VAR_PTR &constant) const
{
    const qint32 own = effectiveTypeKind(*constant);
    const bool untyped = !isTypedConstant(constant) && wideFolds.count(constant) == 0
                         && (own == PLC_TypeKind::Int || own == PLC_TypeKind::Dint || own == PLC_TypeKind::Udint);
    if (untyped && PLC_TypeKind::isMachineInteger(expectedKind) && inConstantRange(constIntValue(constant), expectedKind))
        return expectedKind;
    return own;
}

// The catalogue's shifts and rotations take a count of INT, UINT or WORD: another integer count
// is brought into a UINT. A rotation takes a 32-bit count modulo 2^16, which every width divides;
// a shift holds one past 65535 at 65535, which shifts every bit out as well.
PLC_VAR_PTR ILCodeGenerator::wordShiftCount(const PLC_VAR_PTR &count, bool rotation, int stLine)
{
    const qint32 kind = effectiveTypeKind(*count);
    if (hasConstantValue(count) || !isIntegerLike(*count) || kind == PLC_TypeKind::Bool
        || kindStandardBits(kind) == 16 || kindStandardBits(kind) > 32)
        return count;
    const PLC_VAR_PTR held = allocTempOfKind(PLC_TypeKind::Uint, stLine);
    if (!held)
        return nullptr;
    const QString kept = newLabel();
    if (kindStandardBits(kind) == 32 && !rotation) {
        bool handled = false;
        const PLC_VAR_PTR beyond = emitStandardCall(QStringLiteral("GT"), {count, makeIntConstant(65535, kind)},
                                                    stLine, &handled, false);
        if (!beyond || !emitAssign(makeIntConstant(65535, PLC_TypeKind::Uint), held, stLine))
            return nullptr;
        emitLine(QStringLiteral("JMP %1 %2").arg(beyond->address(), kept), stLine);
    }
    emitLine(buildAnyToConversion(count->dataType(), held->dataType(), operandText(count, stLine), held->address()),
             stLine);
    emitLine(kept + QLatin1Char(':'), stLine);
    return held;
}

// MUX's selector in the catalogue's type, and constant inputs past a word in temporaries of
// their type: the assembler takes MUX's constant inputs as words.
bool ILCodeGenerator::prepareMuxOperands(std::vector<PLC_VAR_PTR> &args, int stLine)
{
    if (args.empty() || !args[0])
        return true;
    args[0] = muxSelector(args[0], stLine);
    if (!args[0])
        return false;
    for (size_t i = 1; i < args.size(); ++i) {
        PLC_VAR_PTR &input = args[i];
        if (!input || !hasConstantValue(input) || !isIntegerLike(*input)
            || inConstantRange(constIntValue(input), PLC_TypeKind::Int))
            continue;
        // A hex literal past DINT (16#FFFFFFFF) holds a UDINT's value, not DINT's -1.
        const qint32 own = effectiveTypeKind(*input);
        const qint32 kind = inConstantRange(constIntValue(input), own) ? own : qint32(PLC_TypeKind::Udint);
        const PLC_VAR_PTR held = allocTempOfKind(kind, stLine);
        if (!held || !emitAssign(input, held, stLine))
            return false;
        input = held;
    }
    return true;
}

// MUX's selector may be any integer; the catalogue's K is an INT or a WORD. Another integer is
// brought into an INT, a value past INT's range held at -1, which selects no input either.
PLC_VAR_PTR ILCodeGenerator::muxSelector(const PLC_VAR_PTR &selector, int stLine)
{
    const qint32 kind = effectiveTypeKind(*selector);
    if (hasConstantValue(selector) || kind == PLC_TypeKind::Int || kind == PLC_TypeKind::Word
        || !PLC_TypeKind::isMachineInteger(kind) || !PLC_TypeKind::traits(kind).integer)
        return selector;
    const PLC_VAR_PTR held = allocTempOfKind(PLC_TypeKind::Int, stLine);
    if (!held)
        return nullptr;
    if (PLC_TypeKind::traits(kind).bits < 16) {
        emitLine(buildAnyToConversion(selector->dataType(), held->dataType(), operandText(selector, stLine),
                                      held->address()),
                 stLine);
        return held;
    }
    // Within 0..32767, read as an unsigned value of its width, or held at -1.
    const qint32 unsignedKind = PLC_TypeKind::traits(kind).bits == 16 ? PLC_TypeKind::Uint : PLC_TypeKind::Udint;
    const PLC_VAR_PTR asUnsigned = selector->dataType().kind() == PLC_TypeKind::Reference
                                       ? widenedTo(selector, unsignedKind, stLine)
                                       : viewAs(selector, unsignedKind);
    bool handled = false;
    const PLC_VAR_PTR beyond = asUnsigned ? emitStandardCall(QStringLiteral("GT"),
                                                             {asUnsigned, makeIntConstant(32767, unsignedKind)}, stLine,
                                                             &handled, false)
                                          : nullptr;
    if (!beyond || !emitAssign(makeIntConstant(-1, PLC_TypeKind::Int), held, stLine))
        return nullptr;
    const QString kept = newLabel();
    emitLine(QStringLiteral("JMP %1 %2").arg(beyond->address(), kept), stLine);
    emitLine(buildAnyToConversion(asUnsigned->dataType(), held->dataType(), operandText(asUnsigned, stLine),
                                  held->address()),
             stLine);
    emitLine(kept + QLatin1Char(':'), stLine);
    return held;
}

// SHL, SHR, ROL and ROR of a constant work in the constant's type: folded when the count is a
// constant too, otherwise with the constant held in a temporary of that type, so that the
// catalogue's overload of that width is taken and not the narrowest that holds the value.
PLC_VAR_PTR ILCodeGenerator::emitBitShiftCall(const QString &name, const std::vector<PLC_VAR_PTR> &args, int stLine,
                                              bool *handled)
{
    *handled = false;
    if (!isBitShift(name) || args.size() != 2 || !args[0] || !args[1] || !hasConstantValue(args[0])
        || !isIntegerLike(*args[0]))
        return nullptr;
    const qint32 kind = bitConstantKind(args[0]);
    if (!PLC_TypeKind::isMachineInteger(kind))
        return nullptr;
    const qint64 value = constIntValue(args[0]);
    if (hasConstantValue(args[1]) && isIntegerLike(*args[1])) {
        // The bit overload gives the bit string of the width, for a typed integer constant as
        // for a variable: ROR(SINT#126, 2) is BYTE 159, ROL(USINT#127, 15) BYTE 191. A count below
        // 0 counts by its low 16 bits, as the UINT count it is brought into at run time.
        const qint32 result = isTypedConstant(args[0]) && !isBitStringKind(kind)
                                  ? bitStringKindOfWidth(kindStandardBits(kind))
                                  : kind;
        const qint64 count = constIntValue(args[1]);
        *handled = true;
        return typedConstant(shiftedWithin(name, value, count < 0 ? qint64(quint16(count)) : count, result), result);
    }
    const PLC_VAR_PTR held = allocTemp(typeForKind(kind), stLine);
    if (!held || !emitAssign(makeIntConstant(shiftedWithin(name, value, 0, kind), kind), held, stLine))
        return nullptr;
    return emitStandardCall(name, {held, args[1]}, stLine, handled, false);
}

PLC_VAR_PTR ILCodeGenerator::bindCatalogueInput(const PinTypes *table, const InstructionParam &parameter,
                                                const PLC_VAR_PTR &argument, CallOperands &operands, int stLine)
{
    const auto [exact, type] = matchParameterType(table, parameter, argument->dataType());
    const PLC_VAR_PTR bound = exact ? argument : coerceToType(argument, type, stLine);
    if (bound)
        appendArgument(operands.values, operands.types, bound, type);
    return bound;
}

bool ILCodeGenerator::bindCatalogueDefault(const PinTypes *table, const InstructionParam &parameter,
                                           const QString &missingMessage, CallOperands &operands, int stLine)
{
    const PLC_DataType type = resolveParameterType(table, parameter);
    if (!type.isValid()) {
        reportError(kError, missingMessage + parameter.name(), stLine);
        return false;
    }
    const QString text = parameter.defaultValue().isEmpty() ? QStringLiteral("0") : parameter.defaultValue();
    appendArgument(operands.values, operands.types, makeConstantFromText(text, type.kind()), type);
    return true;
}

bool ILCodeGenerator::bindCatalogueOutput(const PinTypes *table, const InstructionParam &parameter,
                                          const PLC_VAR_PTR &target, CallOperands &operands,
                                          std::vector<std::pair<PLC_VAR_PTR, PLC_VAR_PTR>> &writeBacks, int stLine)
{
    if (!target) {
        appendArgument(operands.values, operands.types, nullptr, resolveParameterType(table, parameter));
        return true;
    }
    const auto [exact, type] = matchParameterType(table, parameter, target->dataType());
    if (exact) {
        appendArgument(operands.values, operands.types, target, type);
        return true;
    }
    // A target of another type receives the output through a temporary of the parameter's type.
    const PLC_VAR_PTR temporary = allocTemp(type, stLine);
    if (!temporary)
        return false;
    appendArgument(operands.values, operands.types, temporary, type);
    writeBacks.emplace_back(temporary, target);
    return true;
}

bool ILCodeGenerator::bindExtraInputs(const ResolvedCall &call, const PinTypes *table,
                                      const std::vector<PLC_VAR_PTR> &args, size_t next, CallOperands &operands,
                                      int stLine)
{
    if (!call.definition->extensible() || next >= args.size())
        return true;
    const QList<InstructionParam> &parameters = call.definition->inputParams();
    const InstructionParam *target = nullptr;
    for (const InstructionParam &parameter : parameters) {
        if (parameter.attribute() == kInput)
            target = &parameter;
    }
    for (size_t i = next; i < args.size(); ++i) {
        if (!target) {
            appendArgument(operands.values, operands.types, args[i], args[i]->dataType());
        } else if (!bindCatalogueInput(table, *target, args[i], operands, stLine)) {
            reportError(kError, tr("Parameter type mismatch for ") + target->name(), stLine);
            return false;
        }
    }
    return true;
}

// The overload match of a positional catalogue call and the binding of its operands. A function
// block's outputs take the operand 0 and its inputs report a failed conversion; a function's
// outputs take no operand (the result stands for the last one).
bool ILCodeGenerator::bindPositionalCatalogueCall(const PLCFun &definition, const std::vector<PLC_VAR_PTR> &args,
                                                  bool functionBlock, ResolvedCall &call, CallOperands &operands,
                                                  int stLine)
{
    QStringList errors;
    if (!resolvePositionalCall(&definition, args, &call, true, &errors)) {
        for (const QString &error : qAsConst(errors))
            reportError(kError, error, stLine);
        return false;
    }
    // The winner's table decides every pin that it names; the others keep the definition's types.
    const PinTypes *table = call.pinTypes();
    const size_t most = size_t(definition.inputParams().size()) + args.size();
    operands.values.reserve(most);
    operands.types.reserve(most);
    size_t next = 0;
    for (const InstructionParam &parameter : definition.inputParams()) {
        if (parameter.attribute() == kInput) {
            if (next < args.size()) {
                const PLC_VAR_PTR argument = args[next++];
                if (!bindCatalogueInput(table, parameter, argument, operands, stLine)) {
                    if (functionBlock)
                        reportError(kError, tr("Parameter type mismatch for ") + parameter.name(), stLine);
                    return false;
                }
            } else if (!bindCatalogueDefault(table, parameter, tr("Missing argument for parameter "), operands,
                                             stLine)) {
                return false;
            }
        } else if (parameter.attribute() == kInOut) {
            if (next >= args.size()) {
                reportError(kError, tr("Missing argument for VAR_IN_OUT parameter ") + parameter.name(), stLine);
                return false;
            }
            const PLC_VAR_PTR argument = args[next++];
            const auto [exact, type] = matchParameterType(table, parameter, argument->dataType());
            if (!exact) {
                reportError(kError,
                            tr("VAR_IN_OUT parameter ") + parameter.name() + tr(" type mismatch in positional call"),
                            stLine);
                return false;
            }
            appendArgument(operands.values, operands.types, argument, type);
        } else if (parameter.attribute() == kOutput && functionBlock) {
            appendArgument(operands.values, operands.types, nullptr, resolveParameterType(table, parameter));
        }
    }
    return bindExtraInputs(call, table, args, next, operands, stLine);
}

// The same for a named call: arguments by their parameter names, in any case as every name; the output at
// resultOutput (-1: none) takes an operand only when it is bound.
bool ILCodeGenerator::bindNamedCatalogueCall(const PLCFun &definition, const StNamedArguments &inputs,
                                             const StNamedArguments &outputs, bool functionBlock, int resultOutput,
                                             ResolvedCall &call, CallOperands &operands,
                                             std::vector<std::pair<PLC_VAR_PTR, PLC_VAR_PTR>> &writeBacks, int stLine)
{
    QStringList errors;
    if (!resolveFormalCall(&definition, callArgumentList(inputs), callArgumentList(outputs), &call, &errors)) {
        for (const QString &error : qAsConst(errors))
            reportError(kError, error, stLine);
        return false;
    }
    const PinTypes *table = call.pinTypes();
    const QList<InstructionParam> &parameters = definition.inputParams();
    for (int i = 0; i < parameters.size(); ++i) {
        const InstructionParam &parameter = parameters.at(i);
        if (parameter.attribute() == kInput) {
            const PLC_VAR_PTR *value = findNamedArgument(inputs, parameter.name());
            if (value && *value) {
                if (!bindCatalogueInput(table, parameter, *value, operands, stLine)) {
                    if (functionBlock)
                        reportError(kError, tr("Parameter type mismatch for ") + parameter.name(), stLine);
                    return false;
                }
            } else if (!bindCatalogueDefault(table, parameter,
                                             tr("Cannot determine type for default value of parameter "), operands,
                                             stLine)) {
                return false;
            }
        } else if (parameter.attribute() == kInOut) {
            const PLC_VAR_PTR *value = findNamedArgument(inputs, parameter.name());
            if (!value || !*value) {
                reportError(kError, tr("VAR_IN_OUT parameter ") + parameter.name() + tr(" is missing"), stLine);
                return false;
            }
            const auto [exact, type] = matchParameterType(table, parameter, (*value)->dataType());
            if (!exact) {
                reportError(kError, tr("VAR_IN_OUT parameter ") + parameter.name() + tr(" type mismatch"), stLine);
                return false;
            }
            appendArgument(operands.values, operands.types, *value, type);
        } else if (parameter.attribute() == kOutput) {
            const PLC_VAR_PTR *target = findNamedArgument(outputs, parameter.name());
            if (((target && *target) || i != resultOutput)
                && !bindCatalogueOutput(table, parameter, target ? *target : nullptr, operands, writeBacks, stLine))
                return false;
        }
    }
    return true;
}

PLC_VAR_PTR ILCodeGenerator::emitStandardCall(const QString &name, const std::vector<PLC_VAR_PTR> &args, int stLine,
                                              bool *handled, bool noResult)
{
    *handled = false;
    if (!generateCode)
        return nullptr;
    const PLCFun *definition = findCatalogueDefinition(name, InstructionFamily::Function);
    if (!definition)
        return nullptr;
    *handled = true;
    ResolvedCall call;
    CallOperands operands;
    if (!bindPositionalCatalogueCall(*definition, args, false, call, operands, stLine))
        return nullptr;
    return emitCatalogueCallLine(call, operands, noResult, stLine);
}

PLC_VAR_PTR ILCodeGenerator::emitStandardCallFormal(const QString &name, const StNamedArguments &inputs,
                                                    const StNamedArguments &outputs, int stLine, bool *handled,
                                                    bool noResult)
{
    *handled = false;
    if (!generateCode)
        return nullptr;
    const PLCFun *definition = findCatalogueDefinition(name, InstructionFamily::Function);
    if (!definition)
        return nullptr;
    *handled = true;
    int resultOutput = -1;
    if (!noResult) {
        const QList<InstructionParam> &parameters = definition->inputParams();
        for (int i = 0; i < parameters.size(); ++i) {
            if (parameters.at(i).attribute() == kOutput)
                resultOutput = i;
        }
    }
    ResolvedCall call;
    CallOperands operands;
    std::vector<std::pair<PLC_VAR_PTR, PLC_VAR_PTR>> writeBacks;
    if (!bindNamedCatalogueCall(*definition, inputs, outputs, false, resultOutput, call, operands, writeBacks, stLine))
        return nullptr;
    const PLC_VAR_PTR result = emitCatalogueCallLine(call, operands, noResult, stLine);
    if (!result && !noResult
        && callResultTypeKind(definition->inputParams(), call.pinTypes()) != PLC_TypeKind::Invalid)
        return nullptr;
    for (const auto &pair : writeBacks)
        (void)emitAssign(pair.first, pair.second, stLine);
    return result;
}

PLC_VAR_PTR ILCodeGenerator::emitCatalogueCallLine(const ResolvedCall &call, const CallOperands &operands,
                                                   bool noResult, int stLine)
{
    // Built by appending into one buffer: every catalogue call of a text comes through here. A name
    // with a % goes through the placeholder form, which reads the name as a pattern too.
    const PLCFun &definition = *call.definition;
    const PinTypes *table = call.pinTypes();
    QString line;
    if (definition.name().contains(QLatin1Char('%'))) {
        line = QStringLiteral("%1@(id:%2)").arg(definition.name()).arg(call.code());
    } else {
        line.reserve(64);
        line += definition.name();
        line += QLatin1String("@(id:");
        appendDecimal(line, call.code());
        line += QLatin1Char(')');
    }
    if (definition.extensible()) {
        line += QLatin1String(" K");
        appendDecimal(line, int(operands.values.size()) - (noResult ? 1 : 0));
    }
    for (size_t i = 0; i < operands.values.size(); ++i) {
        const PLC_VAR_PTR &value = operands.values[i];
        if (value) {
            line += QLatin1Char(' ');
            line += argumentOperand(value, operands.types[i], stLine);
        } else {
            line += QLatin1String(" 0");
        }
    }
    PLC_VAR_PTR result;
    if (!noResult) {
        const qint32 kind = callResultTypeKind(definition.inputParams(), table);
        if (kind == PLC_TypeKind::Invalid) {
            line += QStringLiteral(" 0");
        } else {
            result = kind == PLC_TypeKind::Bool ? allocTempFlag(stLine) : allocTempOfKind(kind, stLine);
            if (!result)
                return nullptr;
            line += QLatin1Char(' ');
            line += result->address();
        }
    }
    emitLine(line, stLine);
    return result;
}

// ---------------------------------------------------------------- user functions

userfunbase *ILCodeGenerator::findUserFunction(const QString &name, int stLine, bool *handled, bool reportAmbiguous)
{
    if (!project)
        return nullptr;
    // The functions of this PLC and the project's shared ones; another PLC's of the name are not.
    const QStringList names = project->blockPathsOfType(name, 4, plc);
    if (names.isEmpty())
        return nullptr;
    if (names.size() > 1) {
        if (reportAmbiguous)
            reportError(kError, tr("Multiple function definitions found for: ") + name, stLine);
        return nullptr;
    }
    userfunbase *function = project->findFunction(names.first(), true);
    if (!function)
        function = project->findFunction(name, false);
    if (!function)
        return nullptr;
    *handled = true;
    return checkRecursiveCall(name, stLine) || refusesBlockInError(*function, stLine) ? nullptr : function;
}

bool ILCodeGenerator::refusesBlockInError(const userfunbase &block, int stLine)
{
    const QString refusal = block.callRefusal();
    if (!refusal.isEmpty())
        reportError(kError, refusal, stLine);
    return !refusal.isEmpty();
}

TempFrameMark ILCodeGenerator::takeFrameMark() const
{
    TempFrameMark frame;
    if (plc) {
        frame.active = true;
        frame.wordMark = plc->tempCursor();
        frame.flagMark = plc->tempFlagCursor();
    }
    return frame;
}

PLC_VAR_PTR ILCodeGenerator::allocResultOfKind(qint32 kind, int stLine)
{
    return kind == PLC_TypeKind::Bool ? allocTempFlag(stLine) : allocTempOfKind(kind, stLine);
}

void ILCodeGenerator::emitFcCallLine(const userFunInfo &record, TempFrameMark &frame,
                                     const std::vector<PLC_VAR_PTR> &variables, bool withOutputs,
                                     const std::vector<PLC_VAR_PTR> &operands, const PLC_VAR_PTR &result, int stLine)
{
    // The machine binds the operands to the function's variables by position: every variable up to
    // the last one bound takes an operand, a local the placeholder 0, and the return value, or else
    // the last output when it has no target of its own, the result.
    const auto takesOperand = [withOutputs](qint32 kind) {
        return kind == PLC_VarKind::Input || kind == PLC_VarKind::InOut
               || (withOutputs && kind == PLC_VarKind::Output);
    };
    int resultAt = -1;
    int lastOutput = -1;
    bool lastOutputBound = false;
    size_t entry = 0;
    for (size_t i = 0; result && i < variables.size(); ++i) {
        const qint32 kind = variables[i]->kind();
        const bool parameter = takesOperand(kind);
        const bool bound = parameter && entry < operands.size() && operands[entry];
        entry += parameter ? 1 : 0;
        if (kind == PLC_VarKind::ReturnValue) {
            resultAt = int(i);
        } else if (kind == PLC_VarKind::Output) {
            lastOutput = int(i);
            lastOutputBound = bound;
        }
    }
    if (resultAt < 0 && !lastOutputBound)
        resultAt = lastOutput;
    int count = 0;
    for (size_t i = 0; i < variables.size(); ++i) {
        if (int(i) == resultAt || takesOperand(variables[i]->kind()))
            count = int(i) + 1;
    }
    const bool resultAfter = result && resultAt < 0;
    QString line = callFrameLine(QStringLiteral("FC"), record.blockNumber, record.callIndex, frame,
                                 count + (resultAfter ? 1 : 0));
    size_t next = 0;
    for (int i = 0; i < count; ++i) {
        const PLC_VAR_PTR &variable = variables[size_t(i)];
        const bool parameter = takesOperand(variable->kind());
        const PLC_VAR_PTR entry = parameter && next < operands.size() ? operands[next] : nullptr;
        next += parameter ? 1 : 0;
        if (i == resultAt)
            line += QLatin1Char(' ') + result->address();
        else if (entry)
            line += QLatin1Char(' ')
                    + parameterOperand(entry, variable->dataType(), variable->kind() == PLC_VarKind::Input, stLine);
        else
            line += QStringLiteral(" 0");
    }
    if (resultAfter)
        line += QLatin1Char(' ') + result->address();
    emitLine(line, stLine);
}

PLC_VAR_PTR ILCodeGenerator::emitUserFunctionCall(const QString &name, const std::vector<PLC_VAR_PTR> &args, int stLine,
                                                  bool *handled, bool noResult)
{
    *handled = false;
    if (!generateCode)
        return nullptr;
    userfunbase *function = findUserFunction(name, stLine, handled, true);
    if (!function)
        return nullptr;
    const std::vector<PLC_VAR_PTR> variables = function->variables();
    int expected = 0;
    for (const PLC_VAR_PTR &variable : variables)
        expected += variable->kind() == PLC_VarKind::Input || variable->kind() == PLC_VarKind::InOut ? 1 : 0;
    if (expected != int(args.size())) {
        reportError(kError, tr("Argument count mismatch for Function %1 Expected %2, got %3, line: %4")
                                .arg(name)
                                .arg(expected)
                                .arg(args.size())
                                .arg(stLine),
                    stLine);
        return nullptr;
    }
    std::vector<PLC_VAR_PTR> operands;
    std::vector<std::pair<size_t, PLC_DataType>> inOutSlots;
    size_t next = 0;
    // Outputs stay unbound in a call by position; the call's value is the return value, or the
    // last output of a function without one.
    qint32 returnKind = PLC_TypeKind::Invalid;
    qint32 outputKind = PLC_TypeKind::Invalid;
    for (const PLC_VAR_PTR &variable : variables) {
        const qint32 kind = variable->kind();
        if (kind == PLC_VarKind::Output || kind == PLC_VarKind::ReturnValue) {
            (kind == PLC_VarKind::ReturnValue ? returnKind : outputKind) = variable->typeKind();
        } else if (kind == PLC_VarKind::InOut) {
            const PLC_VAR_PTR argument = args[next++];
            if (!inOutTakes(argument, variable->dataType(),
                            tr("VAR_IN_OUT parameter ") + variable->name() + tr(" requires strict type match"), stLine))
                return nullptr;
            inOutSlots.emplace_back(operands.size(), variable->dataType());
            operands.push_back(argument);
        } else if (kind == PLC_VarKind::Input) {
            const PLC_VAR_PTR argument = args[next++];
            const PLC_VAR_PTR bound = argument->typeKind() == variable->typeKind()
                                          ? argument
                                          : coerceToType(argument, variable->dataType(), stLine);
            if (!bound) {
                reportError(kError, tr("Parameter type mismatch for ") + variable->name(), stLine);
                return nullptr;
            }
            operands.push_back(bound);
        }
    }
    const std::shared_ptr<userFunInfo> record = takeCallInfo(name);
    if (!record) {
        reportError(kError, tr("Function ") + name + tr(" call info not found"), stLine);
        return nullptr;
    }
    TempFrameMark frame = takeFrameMark();
    std::vector<std::pair<PLC_VAR_PTR, PLC_VAR_PTR>> writeBacks;
    for (const auto &[slot, type] : inOutSlots) {
        const PLC_VAR_PTR argument = operands[slot];
        const PLC_VAR_PTR op = writeBackOperand(frame, argument, type, stLine);
        if (!op)
            return nullptr;
        operands[slot] = op;
        if (copiesBack(op, argument))
            writeBacks.emplace_back(op, argument);
    }
    PLC_VAR_PTR result;
    if (!noResult) {
        const qint32 kind = returnKind != PLC_TypeKind::Invalid ? returnKind : outputKind;
        if (kind == PLC_TypeKind::Invalid) {
            reportError(kError, tr("Return type for function ") + name + tr(" not found in definition."), stLine);
            return nullptr;
        }
        result = allocResultOfKind(kind, stLine);
        if (!result)
            return nullptr;
    }
    emitFcCallLine(*record, frame, variables, false, operands, result, stLine);
    for (const auto &pair : writeBacks) {
        if (!emitAssign(pair.first, pair.second, stLine))
            result = nullptr;
    }
    return result;
}

PLC_VAR_PTR ILCodeGenerator::emitUserFunctionCallFormal(const QString &name, const StNamedArguments &inputs,
                                                        const StNamedArguments &outputs, int stLine, bool *handled,
                                                        bool noResult)
{
    *handled = false;
    if (!plc || !generateCode)
        return nullptr;
    userfunbase *function = findUserFunction(name, stLine, handled, false);
    if (!function)
        return nullptr;
    const std::vector<PLC_VAR_PTR> variables = function->variables();
    FormalCallBinding binding;
    if (!bindFormalUserCall(variables, inputs, outputs, binding, stLine))
        return nullptr;
    const std::shared_ptr<userFunInfo> record = takeCallInfo(name);
    if (!record) {
        reportError(kError, tr("Function ") + name + tr(" call info not found"), stLine);
        return nullptr;
    }
    TempFrameMark frame = takeFrameMark();
    if (!prepareFormalWriteBacks(frame, binding, stLine))
        return nullptr;
    PLC_VAR_PTR result;
    if (!noResult) {
        const qint32 kind = binding.returnKind != PLC_TypeKind::Invalid ? binding.returnKind : binding.lastOutputKind;
        if (kind != PLC_TypeKind::Invalid) {
            result = allocResultOfKind(kind, stLine);
            if (!result)
                return nullptr;
        }
    }
    emitFcCallLine(*record, frame, variables, true, binding.operands, result, stLine);
    if (!emitFormalWriteBacks(binding, stLine))
        result = nullptr;
    return result;
}

// ---------------------------------------------------------------- shared with function block calls

bool ILCodeGenerator::bindFormalUserCall(const std::vector<PLC_VAR_PTR> &variables, const StNamedArguments &inputs,
                                         const StNamedArguments &outputs, FormalCallBinding &binding, int stLine)
{
    QHash<QString, PLC_VAR_PTR> byKey;
    for (const PLC_VAR_PTR &variable : variables)
        byKey.insert(parameterKey(variable->name()), variable);

    for (const auto &input : inputs) {
        const QString key = parameterKey(input.first);
        const PLC_VAR_PTR variable = byKey.value(key);
        QString message;
        if (key.isEmpty())
            message = tr("Missing parameter name in formal call");
        else if (!variable)
            message = tr("Parameter not found: ") + key;
        else if (!isInputOrInOut(variable->kind()))
            message = tr("Parameter ") + key + tr(" is not an input parameter");
        if (!message.isEmpty()) {
            reportError(kError, message, stLine);
            return false;
        }
    }
    for (const auto &output : outputs) {
        const QString key = parameterKey(output.first);
        const PLC_VAR_PTR variable = byKey.value(key);
        QString message;
        if (key.isEmpty())
            message = tr("Missing output parameter name in formal call");
        else if (!variable)
            message = tr("Output parameter not found: ") + key;
        else if (variable->kind() != PLC_VarKind::Output)
            message = tr("Parameter ") + key + tr(" is not an output parameter");
        if (!message.isEmpty()) {
            reportError(kError, message, stLine);
            return false;
        }
    }

    std::vector<PLC_VAR_PTR> &operands = binding.operands;
    for (const PLC_VAR_PTR &variable : variables) {
        const QString key = parameterKey(variable->name());
        const qint32 t = variable->typeKind();
        switch (variable->kind()) {
        case PLC_VarKind::ReturnValue:
            binding.returnKind = t;
            break;
        case PLC_VarKind::Output: {
            binding.lastOutputKind = t;
            const auto *output = findArgumentByKey(outputs, key);
            if (output) {
                const PLC_VAR_PTR &target = output->second;
                if (!target) {
                    reportError(kError, tr("Invalid destination for parameter ") + key, stLine);
                    return false;
                }
                if (target->typeKind() != t) {
                    QString message;
                    if (checkTypeCompatibility(typeForKind(t), typeForKind(target->typeKind()), target->address(),
                                               &message)
                        == CompatibilityScore::Refused) {
                        reportError(kError, message, stLine);
                        return false;
                    }
                    binding.outputs.push_back({operands.size(), target, true, t, PLC_DataType(PLC_TypeKind::Invalid), key});
                } else {
                    binding.outputs.push_back({operands.size(), target, false, t, PLC_DataType(PLC_TypeKind::Invalid), key});
                }
            }
            operands.push_back(nullptr);
            break;
        }
        case PLC_VarKind::InOut: {
            const auto *input = findArgumentByKey(inputs, key);
            if (!input || !input->second) {
                reportError(kError, tr("VAR_IN_OUT parameter ") + key + tr(" must be provided"), stLine);
                return false;
            }
            if (!inOutTakes(input->second, variable->dataType(),
                            tr("VAR_IN_OUT parameter ") + key + tr(" requires strict type match"), stLine))
                return false;
            binding.outputs.push_back({operands.size(), input->second, false, t, variable->dataType(), key});
            operands.push_back(nullptr);
            break;
        }
        case PLC_VarKind::Input: {
            const auto *input = findArgumentByKey(inputs, key);
            if (!input || !input->second) {
                const QString initial = variable->initialValueText();
                operands.push_back(makeConstantFromText(initial.isEmpty() ? QStringLiteral("0") : initial, t));
            } else if (input->second->typeKind() == t) {
                operands.push_back(input->second);
            } else {
                const PLC_VAR_PTR converted = coerceToType(input->second, variable->dataType(), stLine);
                if (!converted) {
                    reportError(kError, tr("Parameter type mismatch for ") + variable->name(), stLine);
                    return false;
                }
                operands.push_back(converted);
            }
            break;
        }
        default:
            break;
        }
    }
    return true;
}

bool ILCodeGenerator::prepareFormalWriteBacks(const TempFrameMark &frame, FormalCallBinding &binding, int stLine)
{
    for (const FormalCallBinding::Output &output : binding.outputs) {
        if (output.convert) {
            const PLC_VAR_PTR temporary = allocTempOfKind(output.kind, stLine);
            if (!temporary)
                return false;
            binding.writeBacks.emplace_back(temporary, &output);
            binding.operands[output.slot] = temporary;
            continue;
        }
        const PLC_VAR_PTR op = writeBackOperand(frame, output.target, output.inOutType, stLine);
        if (!op)
            return false;
        if (copiesBack(op, output.target))
            binding.writeBacks.emplace_back(op, &output);
        binding.operands[output.slot] = op;
    }
    return true;
}

bool ILCodeGenerator::emitFormalWriteBacks(const FormalCallBinding &binding, int stLine)
{
    bool written = true;
    for (const auto &[value, output] : binding.writeBacks) {
        PLC_VAR_PTR source = value;
        const PLC_VAR_PTR &target = output->target;
        if (!source || !target)
            continue;
        if (source->typeKind() != target->typeKind()) {
            source = coerceToType(source, target->dataType(), stLine);
            if (!source) {
                reportError(kError, tr("Parameter type mismatch for ") + output->parameter, stLine);
                written = false;
                continue;
            }
        }
        if (!emitAssign(source, target, stLine))
            written = false;
    }
    return written;
}

// The block's path ends in its name; a block in a folder calls itself by that name alone.
// A function block also reaches itself through the instances its callees declare.
bool ILCodeGenerator::checkRecursiveCall(const QString &name, int stLine)
{
    if (programType != 3 && programType != 4)
        return false;
    const QString own = pouPath.section(QLatin1Char('/'), -1);
    bool recursive = name.compare(own, Qt::CaseInsensitive) == 0;
    if (!recursive && programType == 3 && project) {
        QStringList pending = {name};
        QStringList seen;
        while (!pending.isEmpty() && !recursive) {
            const QString type = pending.takeLast();
            if (seen.contains(type, Qt::CaseInsensitive))
                continue;
            seen << type;
            const userfunbase *block = project->findFunctionBlock(type, false);
            if (!block)
                continue;
            for (const PLC_VAR_PTR &v : block->variables()) {
                const QString memberType = v ? v->dataType().name() : QString();
                if (memberType.isEmpty() || !project->findFunctionBlock(memberType, false))
                    continue;
                if (memberType.compare(own, Qt::CaseInsensitive) == 0)
                    recursive = true;
                pending << memberType;
            }
        }
    }
    if (!recursive)
        return false;
    reportError(kError, tr("Recursive call to user function %1 is not allowed.").arg(name), stLine);
    return true;
}

bool ILCodeGenerator::inOutTakes(const PLC_VAR_PTR &argument, const PLC_DataType &type, const QString &mismatch,
                                 int stLine)
{
    QString reason;
    if (!hasConstantValue(argument)) {
        if (argument->typeKind() == type.kind())
            return true;
    } else if (checkTypeCompatibility(argument->dataType(), type, argument->address(), &reason)
               != CompatibilityScore::Refused) {
        return true;
    }
    reportError(kError, effectiveTypeKind(*argument) == PLC_TypeKind::String && !reason.isEmpty() ? reason : mismatch,
                stLine);
    return false;
}

bool ILCodeGenerator::copiesBack(const PLC_VAR_PTR &operand, const PLC_VAR_PTR &target)
{
    // A place reached through a pointer is the target's own: nothing to copy.
    return operand != target && !hasConstantValue(target) && !operand->address().startsWith(QLatin1Char('*'));
}

PLC_VAR_PTR ILCodeGenerator::writeBackOperand(const TempFrameMark &frame, const PLC_VAR_PTR &target,
                                              const PLC_DataType &inOutType, int stLine)
{
    const bool inOut = inOutType.kind() != PLC_TypeKind::Invalid;
    if (inOut && hasConstantValue(target)) {
        if (inOutType.kind() == PLC_TypeKind::Bool) {
            // A temporary flag is the callee's too; a BOOL in-out shares the first bit of a word.
            const PLC_VAR_PTR word = allocTempOfKind(PLC_TypeKind::Int, stLine);
            if (!word)
                return nullptr;
            emitLine(QStringLiteral("MOV K%1 %2").arg(constIntValue(target) != 0 ? 1 : 0).arg(word->address()), stLine);
            return word;
        }
        const PLC_VAR_PTR value = coerceToType(target, inOutType, stLine);
        const PLC_VAR_PTR temporary = allocTemp(inOutType, stLine);
        return value && temporary && emitAssign(value, temporary, stLine) ? temporary : nullptr;
    }
    if (!frame.active || !target || !plc)
        return target;
    QString address = target->address();
    while (address.startsWith(QLatin1Char('*')))
        address.remove(0, 1);
    const bool word = address.startsWith(QLatin1String("SD"), Qt::CaseInsensitive);
    if (!word && !address.startsWith(QLatin1String("SM"), Qt::CaseInsensitive))
        return target;
    bool ok = false;
    const int number = address.mid(2).toInt(&ok, 10);
    if (!ok || number < plc->tempRangeBegin() || number >= plc->tempRangeEnd())
        return target;
    if (number >= (word ? frame.wordMark : frame.flagMark))
        return target;
    const QString saved =
        tr("Call write-back target %1 lies in the saved temporary range [start, bound); spill it to a temporary at "
           "or above the call bound, or pass a non-temporary variable.")
            .arg(target->address());
    if (!word) {
        reportError(kError, saved, stLine);
        return nullptr;
    }
    if (inOut && effectiveTypeKind(*target) == PLC_TypeKind::Bool
        && target->address().startsWith(QLatin1String("*SD"))) {
        // A BOOL reached through a saved pointer (a member of an indexed structure) is no value to
        // copy: the in-out shares its bit through a copy of the pointer.
        const PLC_VAR_PTR pointer = allocTempOfKind(PLC_TypeKind::Dint, stLine);
        if (!pointer)
            return nullptr;
        emitLine(QStringLiteral("DMOV %1 %2").arg(target->address().mid(1), pointer->address()), stLine);
        PLC_VAR_PTR shared = newPlcVar(target->name(), PLC_VarKind::Temp);
        shared->setAddress(QStringLiteral("*") + pointer->address());
        shared->setDataType(target->dataType());
        shared->setId(-1);
        return shared;
    }
    const PLC_VAR_PTR temporary = allocTemp(target->dataType(), stLine);
    if (!temporary) {
        reportError(kError, saved, stLine);
        return nullptr;
    }
    if (!inOut)
        return temporary;
    const qint32 kind = temporary->typeKind();
    if (PLC_TypeKind::isContainer(kind))
        return emitBlockCopy(target, temporary, stLine) ? temporary : nullptr;
    const QString move = moveInstruction(target, temporary, stLine);
    if (move.isEmpty())
        return nullptr;
    emitLine(move, stLine);
    return temporary;
}
