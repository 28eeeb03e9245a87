// Typed literals (TYPE#value, Enum#Member), the X_TO_Y conversion functions and the power
// operator, which is the catalogue's EXPT function.
#include "ILCodeGenerator.h"

#include <plcmodel/PLCFun.h>
#include "StCallArguments.h"
#include "StConstants.h"
#include "StSemanticChecks.h"
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/TypeTable.h>

#include <cmath>
#include <utility>

namespace {

// Evaluates three kinds of expression, folding constants while compiling and emitting IL for the
// rest. Every visitor hands its value back through makeValueResult. Most failures report an error
// and give an empty result, while a bad enum member gives INT 0 after the error. A conversion
// tries its cases in order: constant, BOOL against integer, compatible types, and last a standard
// call under the function's full name. Arguments are collected with expectedKind set for their
// visit, and typed integer literals are recorded in typedConstants.
const QString kError = QStringLiteral("Error");

// Strips one level of reference, so a REFERENCE TO INT is judged as INT; other types come back
// unchanged.
PLC_DataType withoutReference(const PLC_DataType &type)
{
    return type.kind() == PLC_TypeKind::Reference ? type.referencedType() : type;
}

// The variable must not be null. A reference to BOOL counts as BOOL here.
bool isKindOf(const PLC_VAR_PTR &v, qint32 kind)
{
    return withoutReference(v->dataType()).kind() == kind;
}

} // namespace

antlrcpp::Any ILCodeGenerator::visitTypedLiteral(STParser::TypedLiteralContext *ctx)
{
    const int stLine = sourceLine(ctx);
    const std::vector<antlr4::tree::TerminalNode *> ids = ctx->ID();
    QString typeName;
    // A built-in name is looked up in upper case, so int#5 and INT#5 name one type. A user type's
    // name goes to the lookup as it is written.
    if (ctx->builtinTypeName())
        typeName = QString::fromStdString(ctx->builtinTypeName()->getText()).toUpper();
    else if (!ids.empty())
        typeName = QString::fromStdString(ids.front()->getText());
    const PLC_DataType type = findTypeByName(typeName);

    if (STParser::ConstantContext *constant = ctx->constant()) {
        if (type.kind() == PLC_TypeKind::Enum) {
            reportError(kError,
                        tr("Enum type ") + typeName + tr(" requires a member name, not a numeric value (use ")
                            + typeName + QStringLiteral("#MemberName"),
                        stLine);
            return makeValueResult(nullptr);
        }
        PLC_VAR_PTR value = valueOfResult(visit(constant));
        // A sign belongs to the literal: SINT#-128 is one value of SINT.
        if (value && ctx->MINUS() && hasConstantValue(value)) {
            // Negating comes before the range check below, so for SINT#-128 the check sees -128
            // and not 128. The constant is made anew with the sign, and an integer keeps its kind.
            value = value->typeKind() == PLC_TypeKind::Real
                        ? makeRealConstant(-constRealValue(value), PLC_TypeKind::Real)
                        : makeIntConstant(-constIntValue(value), value->typeKind());
        }
        if (value && type.isValid()) {
            // The type names the range: INT#32768 is refused as 32768 is for an INT target.
            if (isIntegerLike(type) && isIntegerLike(*value)
                && !inConstantRange(constIntValue(value), type.kind())) {
                reportError(kError, tr("Constant value %1 is out of range for target type").arg(constIntValue(value))
                                        + QStringLiteral(" ") + typeName,
                            stLine);
                return makeValueResult(nullptr);
            }
            // The named type replaces the constant's own only after the range check, because the
            // check needs the value as it was written.
            value->setDataType(type);
            if (isIntegerLike(type))
                typedConstants.insert(value);
        }
        return makeValueResult(value);
    }
    // The member form needs two identifiers, the type and the member; ids[1] is read only past
    // this check.
    if (ids.size() < 2) {
        reportError(kError, tr("Invalid typed literal"), stLine);
        return makeValueResult(nullptr);
    }
    const QString member = QString::fromStdString(ids[1]->getText());
    if (type.kind() != PLC_TypeKind::Enum) {
        reportError(kError, tr("Type ") + typeName + tr(" is not a valid enum type"), stLine);
        // The error is out by now, and INT 0 gives the enclosing expression a value to go on with
        // instead of an empty result.
        return makeValueResult(makeIntConstant(0, PLC_TypeKind::Int));
    }
    bool found = false;
    // Members are looked up under their full name, such as Color#Red. The flag is needed because 0
    // is also a proper member value.
    const qint32 value = type.enumValue(typeName + QLatin1Char('#') + member, &found);
    if (!found) {
        reportError(kError, tr("Enum value ") + member + tr(" not found in type ") + typeName, stLine);
        return makeValueResult(makeIntConstant(0, PLC_TypeKind::Int));
    }
    // A member leaves here as a plain INT constant: the enum type is not carried along with it.
    return makeValueResult(makeIntConstant(value, PLC_TypeKind::Int));
}

antlrcpp::Any ILCodeGenerator::visitAnyToAnyConversion(STParser::AnyToAnyConversionContext *ctx)
{
    // Without code generation the call is neither checked nor reported, and its arguments are not
    // visited.
    if (!generateCode)
        return makeValueResult(nullptr);
    if (!ctx->ANY_TO_ANY_FUNC()) {
        reportError(kError, tr("Invalid any_to_any conversion context"), 0);
        return makeValueResult(nullptr);
    }
    const int stLine = sourceLine(ctx);
    // Upper case lets int_to_real match the "_TO_" search and the type lookups below.
    const QString name = QString::fromStdString(ctx->ANY_TO_ANY_FUNC()->getText()).toUpper();
    // The common way out once arguments may have taken temporaries: it releases them and returns
    // an empty result. An empty message adds no error of its own; it is passed where a helper such
    // as collectCallArguments or allocTemp has failed.
    auto fail = [this](const QString &message, int line) {
        if (!message.isEmpty())
            reportError(kError, message, line);
        releaseTemps();
        return makeValueResult(nullptr);
    };
    const QString missing = tr("Missing parameter for type conversion function: ") + name;
    if (!ctx->parameterList())
        return fail(missing, stLine);
    StNamedArguments inputs;
    StNamedArguments outputs;
    std::vector<PLC_VAR_PTR> positional;
    bool allNamed = false;
    // The argument is a value of the type the name gives first: an untyped constant's NOT or
    // shift works in its width.
    const int at = name.indexOf(QLatin1String("_TO_"));
    const qint32 named = findTypeByName(name.left(at)).kind();
    const qint32 outerKind = std::exchange(expectedKind, named);
    const bool collected = collectCallArguments(ctx->parameterList(), stLine, inputs, outputs, positional, allNamed);
    // The outer kind is put back before the outcome is tested, so a failed argument list does not
    // leave this conversion's kind set for the enclosing expression.
    expectedKind = outerKind;
    if (!collected)
        return fail(QString(), stLine);

    PLC_VAR_PTR source;
    // With named arguments IN is taken, or the first input when no argument has that name. A list
    // that names only outputs leaves the source null and is reported as a missing parameter.
    if (allNamed) {
        const PLC_VAR_PTR *in = findNamedArgument(inputs, QStringLiteral("IN"));
        source = in ? *in : (inputs.empty() ? nullptr : inputs.front().second);
    } else if (!positional.empty()) {
        source = positional.front();
    }
    if (!source)
        return fail(missing, stLine);
    if (!isConvertibleElementary(source->dataType()))
        return fail(tr("Type conversion is not supported for composite or special variable type"), stLine);

    // The 4 is the length of "_TO_": in INT_TO_REAL the mark stands at 3, so the source type is
    // the text before 3 and the target is the text from 7 on. An invalid target skips the cases
    // below and reaches the standard call.
    const PLC_DataType target = findTypeByName(name.mid(at + 4));
    // An untyped constant is a value of the type the conversion names: one that type cannot hold
    // is refused, as it is for a variable of the type. An integer constant converts here, cut to
    // the target's width as the machine's conversion cuts a variable.
    qint64 namedLow = 0, namedHigh = 0;
    qint64 targetLow = 0, targetHigh = 0;
    // BOOL constants are kept out, so that convertBool makes them 0 or 1 instead of cutting them
    // to a width.
    const bool integerConstant = hasConstantValue(source) && !isKindOf(source, PLC_TypeKind::Bool)
                                 && isIntegerLike(*source);
    // INT_TO_DINT(32768) is refused here although a DINT could hold the value, because INT cannot.
    // A typed constant is exempt, as its own type has already set its range.
    if (integerConstant && !isTypedConstant(source) && integerKindRange(named, &namedLow, &namedHigh)
        && !inConstantRange(constIntValue(source), named))
        return fail(tr("Constant value %1 is out of range for target type %2")
                        .arg(constIntValue(source))
                        .arg(name.left(at)),
                    stLine);
    // No code is emitted for this case: DINT_TO_INT(70000) becomes the INT constant 4464, which is
    // 70000 - 65536.
    if (integerConstant && integerKindRange(target.kind(), &targetLow, &targetHigh))
        return makeValueResult(typedConstant(atWidth(constIntValue(source), target.kind()), target.kind()));
    // Into a REAL as the value of the named type: UINT_TO_REAL(16#FFFF) is 65535.0, not the INT -1.
    if (integerConstant && !isTypedConstant(source) && target.kind() == PLC_TypeKind::Real
        && integerKindRange(named, &namedLow, &namedHigh))
        return makeValueResult(makeRealConstant(double(constIntValue(source)), PLC_TypeKind::Real));
    // Exactly one side must be BOOL and exactly one integer-like. Other pairs, such as BOOL with
    // REAL, go on to the general cases.
    if (target.isValid() && (isKindOf(source, PLC_TypeKind::Bool) != (target.kind() == PLC_TypeKind::Bool))
        && isIntegerLike(withoutReference(source->dataType())) != isIntegerLike(target))
        return convertBool(source, target, stLine);
    if (target.isValid()) {
        QString reason;
        // The answer picks the way: Exact uses the source as it stands, Implicit assigns it to a
        // temporary, Refused needs a conversion instruction. With another answer the standard call
        // is tried.
        const int answer = checkTypeCompatibility(source->dataType(), target, source->address(), &reason);
        // Read as it is, the source is still a value of the target type: BYTE_TO_USINT(b) - 1
        // computes in USINT.
        if (answer == CompatibilityScore::Exact) {
            const qint32 kind = effectiveTypeKind(*source);
            // Only kinds of equal width are viewed anew, so the view neither adds nor drops bits.
            // In other cases the source is returned with its own kind.
            const bool retyped = isIntegerLike(target) && kind != target.kind()
                                 && kindStandardBits(kind) == kindStandardBits(target.kind());
            return makeValueResult(retyped ? viewAs(source, target.kind()) : source);
        }
        if (answer == CompatibilityScore::Implicit || answer == CompatibilityScore::Refused) {
            const PLC_DataType resultType = withoutReference(elementTypeOf(target));
            const PLC_VAR_PTR temporary = allocTemp(resultType, stLine);
            if (!temporary)
                return fail(QString(), stLine);
            if (answer == CompatibilityScore::Implicit) {
                if (!emitAssign(source, temporary, stLine))
                    return fail(QString(), stLine);
                return makeValueResult(temporary);
            }
            QString warning;
            // The temporary is allocated first because its operand is part of the instruction
            // text. An empty line means that no instruction exists for the pair, and the reason
            // found by the compatibility check becomes the error.
            const QString line = buildAnyToConversion(source->dataType(), resultType, operandText(source, stLine),
                                                      operandText(temporary, stLine), &warning);
            if (!warning.isEmpty())
                reportError(QStringLiteral("warning"), warning, stLine);
            if (line.isEmpty())
                return fail(reason, stLine);
            emitLine(line, stLine);
            return makeValueResult(temporary);
        }
    }
    bool handled = false;
    const PLC_VAR_PTR result = allNamed ? emitStandardCallFormal(name, inputs, outputs, stLine, &handled, false)
                                        : emitStandardCall(name, positional, stLine, &handled, false);
    // Both tests are needed: a call can be handled and still have no result.
    if (handled && result)
        return makeValueResult(result);
    return fail(tr("Type conversion function not supported or mismatch: ") + name, stLine);
}

// BOOL to an integer is 0 or 1, an integer to BOOL is TRUE when not 0: the general conversion would
// copy a bit into a word, or a word into a bit.
antlrcpp::Any ILCodeGenerator::convertBool(const PLC_VAR_PTR &source, const PLC_DataType &target, int stLine)
{
    const bool toBool = target.kind() == PLC_TypeKind::Bool;
    // A constant is folded to 0 or 1 without code, so 5 to BOOL is TRUE.
    if (hasConstantValue(source)) {
        const qint64 value = constIntValue(source) != 0 ? 1 : 0;
        return makeValueResult(toBool ? makeIntConstant(value, target.kind()) : typedConstant(value, target.kind()));
    }
    if (toBool) {
        bool handled = false;
        // The zero takes the source's own kind, so that NE compares two operands of one kind.
        const PLC_VAR_PTR zero = makeIntConstant(0, effectiveTypeKind(*source));
        const PLC_VAR_PTR flag = emitStandardCall(QStringLiteral("NE"), {source, zero}, stLine, &handled, false);
        if (handled && flag)
            return makeValueResult(flag);
        reportError(kError, tr("Expression type conversion failed for NE"), stLine);
        return makeValueResult(nullptr);
    }
    // The result is cleared first and set to 1 only if the jump is not taken. With a FALSE source
    // JMPN goes to the label and 0 stays; with TRUE the assignment of 1 runs. The label must
    // follow that assignment.
    const PLC_VAR_PTR value = allocTemp(target, stLine);
    if (!value || !emitAssign(makeIntConstant(0, target.kind()), value, stLine))
        return makeValueResult(nullptr);
    const QString skip = newLabel();
    emitLine(QStringLiteral("JMPN %1 %2").arg(operandText(source, stLine), skip), stLine);
    if (!emitAssign(makeIntConstant(1, target.kind()), value, stLine))
        return makeValueResult(nullptr);
    emitLine(skip + QLatin1Char(':'), stLine);
    return makeValueResult(value);
}

// a ** b: folded for two constants, otherwise the catalogue's EXPT on REAL operands.
antlrcpp::Any ILCodeGenerator::visitPowerExpr(STParser::PowerExprContext *ctx)
{
    // Without a power operator this level of the grammar only passes its operand through.
    if (!ctx->POWER() || !ctx->powerExpr())
        return ctx->unaryExpr() ? visit(ctx->unaryExpr()) : antlrcpp::Any();
    const int stLine = sourceLine(ctx);
    const antlrcpp::Any baseResult = visit(ctx->unaryExpr());
    // The right side is a power expression again, so the operator groups to the right: 2 ** 3 ** 2
    // is 2 ** 9, which is 512.
    const antlrcpp::Any exponentResult = visit(ctx->powerExpr());
    if (baseResult.isNull() || exponentResult.isNull())
        return makeValueResult(nullptr);
    PLC_VAR_PTR base = resultVariable(baseResult, stLine);
    PLC_VAR_PTR exponent = resultVariable(exponentResult, stLine);
    if (!base || !exponent)
        return makeValueResult(nullptr);
    if (hasConstantValue(base) && hasConstantValue(exponent)) {
        const double value = std::pow(constRealValue(base), constRealValue(exponent));
        // 0 ** -1 gives infinity and a base of -8 with exponent 0.5 gives NaN; neither can be
        // written as a constant.
        if (!std::isfinite(value)) {
            reportError(kError, tr("Power of constants has no finite value"), stLine);
            return makeValueResult(nullptr);
        }
        // The folded result is REAL even for whole operands: 2 ** 3 is 8.0.
        return makeValueResult(makeRealConstant(value, PLC_TypeKind::Real));
    }
    // An integer literal has no REAL reading of its own; its value is written as a REAL constant.
    auto asReal = [](const PLC_VAR_PTR &v) {
        // Variables and REAL constants pass through unchanged; only a constant of another kind is
        // rewritten.
        return hasConstantValue(v) && v->typeKind() != PLC_TypeKind::Real
                   ? makeRealConstant(constRealValue(v), PLC_TypeKind::Real)
                   : v;
    };
    bool handled = false;
    const PLC_VAR_PTR result =
        emitStandardCall(QStringLiteral("EXPT"), {asReal(base), asReal(exponent)}, stLine, &handled, false);
    if (handled && result)
        return makeValueResult(result);
    reportError(kError, tr("Expression type conversion failed for EXPT"), stLine);
    return makeValueResult(nullptr);
}
