/*
 * Turns the assignments and conversions of a ladder rung into instruction list lines.
 * lowerAssignmentAction() sorts an assignment into coil, arithmetic, BOOL or move, and a
 * conversion without an instruction of its own is sent back through it as an assignment. The
 * instruction's prefix and the form of constants both follow from a type kind, which
 * promoteTypeKind() reduces to three cases for arithmetic. Unsupported input is reported through
 * the shared build context and yields no lines.
 */
#include "LdActionLowering.h"

#include "LdAiBuildContext.h"
#include <agent/ldbridge/ldsafe/LdConditions.h>
#include "LdIlEmitter.h"
#include <agent/ldbridge/ldsafe/LdSafeStLiterals.h>

#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeCompatibility.h>
#include <st/StConstants.h>

#include <QCoreApplication>

namespace K = PLC_TypeKind;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("LdAiBridge", text);
}

// A target that does not resolve counts as INT, so it gets the plain word instructions.
quint32 targetKind(const LdAction &action, const LdAiBuildContext *context)
{
    PLC_DataType type;
    return context->resolveOperandType(action.target, type) ? quint32(type.kind()) : quint32(K::Int);
}

bool isRealKind(quint32 kind)
{
    return kind == K::Real || kind == K::Lreal;
}

bool isDoubleWordKind(quint32 kind)
{
    return kind == K::Dint || kind == K::Udint || kind == K::Dword;
}

// MUL writes a double word and DMUL a 64-bit value: the product goes through
// a temporary of that width, and only its low part reaches the target.
QStringList lowerIntegerProduct(const QString &left, const QString &right, quint32 operandKind, const LdAction &action,
                                LdAiBuildContext *context)
{
    PLC_DataType targetType(K::Int);
    context->resolveOperandType(action.target, targetType);
    // promoteTypeKind() folds the other double-word kinds into DINT, so this one comparison covers
    // them too.
    const bool wide = operandKind == K::Dint;
    // MUL already writes 32 bits, so two INT operands with a DINT target need one line and no
    // temporary.
    if (!wide && isDoubleWordKind(quint32(targetType.kind())))
        return {QStringList{QStringLiteral("MUL"), left, right, action.target}.join(QLatin1Char(' '))};
    const QString product = context->newProductTemp(wide);
    if (!context->ensureCallerVariables({LdCallerVariable(product, PLC_DataType(wide ? K::Lint : K::Dint))}))
        return {};
    const QString multiply =
        QStringList{wide ? QStringLiteral("DMUL") : QStringLiteral("MUL"), left, right, product}.join(QLatin1Char(' '));
    if (!wide) {
        // An empty result means there is no conversion line for this pair of types; DMOV then
        // copies the product's 32 bits.
        const QString low = buildAnyToConversion(PLC_DataType(K::Dint), targetType, product, action.target);
        return {multiply, low.isEmpty() ? QStringLiteral("DMOV ") + product + QLatin1Char(' ') + action.target : low};
    }
    // The low double word of the 64-bit product is read at its register.
    const PLC_VAR_PTR held = context->plc ? context->plc->lookupVar(product, PLC_DataType(K::Wildcard)) : nullptr;
    // Without a PLC, a matching variable or an assigned address there is no register to read the
    // low part from, so the assignment is reported and not lowered.
    if (!held || held->address().trimmed().isEmpty()) {
        context->addSemanticError(QStringLiteral("[LD-Safe ST] ")
                                  + tr("%1 := %2: a product of 32-bit operands needs a register address; compute it "
                                       "in REAL or in a main program")
                                        .arg(action.target, action.expression));
        return {};
    }
    return {multiply, QStringLiteral("DMOV ") + held->address().trimmed() + QLatin1Char(' ') + action.target};
}

} // namespace

void lowerAssignmentAction(const LdAction &action, const LdExprPtr &condition, LdAiBuildContext *context,
                           QStringList &lines)
{
    const QString expression = action.expression.trimmed();
    if (expression.isEmpty()) {
        lines << QStringLiteral("OUT ") + action.target;
        return;
    }
    // Arithmetic is tested before the target's type, so a sum assigned to a BOOL reaches the error
    // in lowerArithmeticAssignment() and is not taken for a contact name.
    if (splitBinaryArithmetic(expression, nullptr, nullptr, nullptr)) {
        lines << lowerArithmeticAssignment(action, context);
        return;
    }
    PLC_DataType type;
    if (context->resolveOperandType(action.target, type) && type.kind() == K::Bool)
        lines << lowerBoolAssignment(action, condition, context);
    else
        lines << lowerMoveAssignment(action, context);
}

QStringList lowerBoolAssignment(const LdAction &action, const LdExprPtr &condition, LdAiBuildContext *context)
{
    const QString source = action.expression.trimmed();
    const QString coil = QStringLiteral("OUT ") + action.target;
    bool value = false;
    // TRUE needs only the coil, which follows the rung. FALSE becomes RST, which clears the target
    // when the rung is on.
    if (parseBoolLiteral(source, &value))
        return {value ? coil : QStringLiteral("RST ") + action.target};
    if (source.isEmpty())
        return {coil};
    // Both names pass through contactOperandText() before they are compared, so that the two
    // spellings are in the same form. An edge contact does not qualify for the short form, since
    // it conducts for one scan and not for as long as the operand is on.
    const QString operand = contactOperandText(source);
    // Y := A under the contact A is only the coil.
    if (condition && condition->kind == LdExpr::Contact && condition->edge == LdExpr::NoEdge
        && contactOperandText(condition->name).compare(operand, Qt::CaseInsensitive) == 0)
        return {coil};
    // The source becomes one more contact in series: Y := B under the contact A drives Y with A
    // AND B.
    return {contactMnemonic(SeriesPosition, operand, false, LdExpr::NoEdge, context) + QLatin1Char(' ') + operand,
            coil};
}

QString lowerMoveAssignment(const LdAction &action, LdAiBuildContext *context)
{
    const quint32 kind = targetKind(action, context);
    // A number is written to suit the target: 5 becomes K5 for an INT and E5 for a REAL.
    QString source = action.expression.trimmed();
    if (isNumberLiteral(source))
        source = formatIlConstant(source, kind);
    return moveMnemonicForKind(kind) + QLatin1Char(' ') + source + QLatin1Char(' ') + action.target;
}

QStringList lowerArithmeticAssignment(const LdAction &action, LdAiBuildContext *context)
{
    if (!context->program || action.target.isEmpty())
        return {};
    QString left;
    QString operation;
    QString right;
    if (!splitBinaryArithmetic(action.expression, &left, &operation, &right)) {
        context->addSemanticError(tr("Failed to compile assignment %1 := %2").arg(action.target, action.expression));
        return {};
    }
    const quint32 destination = targetKind(action, context);
    if (destination == K::Bool) {
        context->addSemanticError(
            tr("Binary arithmetic assignment to BOOL target %1 is not supported").arg(action.target));
        return {};
    }
    // The PLC's remainder is a library function, which a ladder network built
    // from IL cannot hold: the network would be written but never build.
    if (operation == QLatin1String("MOD")) {
        context->addSemanticError(QStringLiteral("[LD-Safe ST] ")
                                  + tr("%1 := %2: MOD has no ladder instruction; write the remainder as "
                                       "%3 - (%3 / %4) * %4")
                                        .arg(action.target, action.expression, left, right));
        return {};
    }
    // The target takes part in the promotion, so it also decides how constants are written. For
    // REAL r and s, s := r + 5 gives EADD r E5 s.
    const quint32 kind = promoteTypeKind(
        promoteTypeKind(context->operandTypeKind(left), context->operandTypeKind(right)), destination);
    if (isNumberLiteral(left))
        left = formatIlConstant(left, kind);
    if (isNumberLiteral(right))
        right = formatIlConstant(right, kind);
    // Worked out again without the target, because the width of a product depends on its factors.
    // For INT times INT into a DINT, kind is DINT but this is INT, which selects MUL and not DMUL.
    const quint32 operands = promoteTypeKind(context->operandTypeKind(left), context->operandTypeKind(right));
    if (operation == QLatin1String("MUL") && !isRealKind(kind))
        return lowerIntegerProduct(left, right, operands, action, context);
    return {QStringList{arithmeticMnemonic(operation, kind), left, right, action.target}.join(QLatin1Char(' '))};
}

void lowerConversionAction(QStringList &lines, const LdAction &action, const LdExprPtr &condition,
                           LdAiBuildContext *context)
{
    const QString source = action.expression.trimmed();
    if (action.target.isEmpty() || source.isEmpty())
        return;
    PLC_DataType sourceType;
    if (isNumberLiteral(source))
        sourceType = PLC_DataType(qint32(literalTypeKind(source)));
    else if (!context->resolveOperandType(source, sourceType)) {
        context->addSemanticError(
            QStringLiteral("[LD-Safe ST] ")
            + tr("%1(%2): source operand is undefined or its type cannot be resolved").arg(action.callee, source));
        return;
    }
    PLC_DataType destinationType;
    // An implicit target has no declaration to look up, so the action carries its type.
    if (action.implicitTarget)
        destinationType = PLC_DataType(qint32(action.targetTypeKind));
    else if (!context->resolveOperandType(action.target, destinationType)) {
        context->addSemanticError(QStringLiteral("[LD-Safe ST] ")
                                  + tr("%1(%2): destination variable '%3' is undefined")
                                        .arg(action.callee, source, action.target));
        return;
    }
    const QString line = buildAnyToConversion(sourceType, destinationType, source, action.target);
    if (!line.isEmpty()) {
        lines << line;
        return;
    }
    // The action is const, so a copy is turned into an assignment. The condition goes along
    // because a BOOL target may need it to leave out a repeated contact.
    LdAction move = action;
    move.kind = LdAction::Assignment;
    move.expression = source;
    lowerAssignmentAction(move, condition, context, lines);
}

QString arithmeticMnemonic(const QString &operation, quint32 kind)
{
    // The PLC's floating-point operations are EADD, ESUB, EMUL and EDIV.
    if (isRealKind(kind))
        return QStringLiteral("E") + operation;
    if (kind == K::Dint || kind == K::Udint || kind == K::Lint || kind == K::Dword)
        return QStringLiteral("D") + operation;
    return operation;
}

// Returns only REAL, DINT or INT: LREAL with INT gives REAL, UDINT with INT gives DINT.
// lowerIntegerProduct() relies on this when it tests for DINT alone.
quint32 promoteTypeKind(quint32 a, quint32 b)
{
    if (isRealKind(a) || isRealKind(b))
        return K::Real;
    for (quint32 wide : {quint32(K::Dint), quint32(K::Udint), quint32(K::Lint), quint32(K::Dword)}) {
        if (a == wide || b == wide)
            return K::Dint;
    }
    return K::Int;
}

QString moveMnemonicForKind(quint32 kind)
{
    if (kind == K::Bool)
        return QStringLiteral("OUT");
    const QString mnemonic = moveMnemonicTable().value(qint32(kind));
    // SET and RST act on bits and cannot carry a value from source to target, so a table entry
    // naming them is replaced by MOV, as is a missing entry.
    if (mnemonic.isEmpty() || mnemonic == QLatin1String("SET") || mnemonic == QLatin1String("RST"))
        return QStringLiteral("MOV");
    return mnemonic;
}

QString formatIlConstant(const QString &text, quint32 kind)
{
    const QString t = text.trimmed();
    bool ok = false;
    if (isRealKind(kind)) {
        const double value = t.toDouble(&ok);
        // Six significant digits are kept: 3.14159265 becomes E3.14159.
        if (ok)
            return QStringLiteral("E") + QString::number(value, 'g', 6);
    }
    const qint64 value = t.toLongLong(&ok, 10);
    // Text that is not a whole decimal number comes back trimmed but otherwise unchanged.
    return ok ? QStringLiteral("K%1").arg(value) : t;
}

// *value is written only when the result is true. Since 1 and 0 count as BOOL, callers that also
// accept numbers have to mind which test comes first.
bool parseBoolLiteral(const QString &text, bool *value)
{
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("TRUE") || t == QLatin1String("1"))
        *value = true;
    else if (t == QLatin1String("FALSE") || t == QLatin1String("0"))
        *value = false;
    else
        return false;
    return true;
}

