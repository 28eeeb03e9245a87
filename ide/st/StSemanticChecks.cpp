/*
 * Sorts PLC types into the classes the ST compiler asks about, and words the messages for calls
 * and declarations that ST refuses. A message function returns an empty string when it has nothing
 * to object to, so its result serves as both the test and the text. The type tests look through a
 * REFERENCE TO type before they judge it. No state is kept between calls apart from constant
 * tables.
 */
#include "StSemanticChecks.h"

#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>

#include <QCoreApplication>
#include <QHash>

#include <Token.h>

namespace {

// The context name is part of the lookup key: under another context, or with a changed literal,
// the translation is no longer found and the source text is shown.
QString trl(const char *text)
{
    return QCoreApplication::translate("ILCodeGenerator", text);
}

// Only a reference is looked through, and only one level of it: REFERENCE TO INT is judged as INT,
// while a pointer or an array keeps its own kind.
qint32 judgedKind(const PLC_DataType &type)
{
    return type.kind() == PLC_TypeKind::Reference ? elementTypeOf(type).kind() : type.kind();
}

} // namespace

QString upperTokenText(antlr4::Token *token)
{
    return token ? QString::fromStdString(token->getText()).toUpper() : QString();
}

QString stOperatorUsageExample(const QString &keyword)
{
    static const QList<QPair<QString, QString>> usages = {
        {"NOT", "NOT A"},  {"AND", "A AND B"}, {"OR", "A OR B"}, {"XOR", "A XOR B"}, {"MOD", "A MOD B"},
        {"ADD", "A + B"},  {"SUB", "A - B"},   {"MUL", "A * B"}, {"DIV", "A / B"},   {"POW", "A ** B"},
        {"EQ", "A = B"},   {"NE", "A <> B"},   {"GT", "A > B"},  {"LT", "A < B"},    {"GE", "A >= B"},
        {"LE", "A <= B"},
    };
    for (const auto &usage : usages) {
        // The comparison is exact, so the keyword has to arrive in upper case; "and" finds no
        // usage and its caller then returns no message.
        if (usage.first == keyword)
            return usage.second;
    }
    return QString();
}

QString operatorCallMessage(const QString &name)
{
    const QString usage = stOperatorUsageExample(name);
    if (usage.isEmpty())
        return QString();
    // NOT takes one operand and POW has the function EXPT beside its operator, so both need their
    // own wording. Other operators share the last text: ADD gives use "A + B" instead of "ADD(A,
    // B)".
    if (name == QLatin1String("NOT"))
        return trl("%1 is a unary operator; use \"%2\" instead of \"%1(...)\".").arg(name, usage);
    if (name == QLatin1String("POW"))
        return trl("%1 is not a function; use \"%2\" or \"EXPT(A, B)\" instead of \"%1(A, B)\".").arg(name, usage);
    return trl("%1 is an operator, not a function; use \"%2\" instead of \"%1(A, B)\".").arg(name, usage);
}

QString ladderInstructionMessage(const QString &name, const PLC *plc)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // With a PLC the lookup goes through it, without one through the global instruction table;
    // both ask for the Instruction family alone.
    const PLCFun *definition = plc ? plc->findBlockInstruction(trimmed, InstructionFamily::Instruction)
                                   : findInstruction(trimmed, InstructionFamily::Instruction);
    if (!definition)
        return QString();
    return trl("\"%1\" is a ladder instruction (API FUN) and cannot be used in ST code. Use the corresponding "
               "standard FC or ST operators instead.").arg(trimmed);
}

QString missingNumericFunctionMessage(const QString &name)
{
    // The numeric functions of other PLCs' Structured Text that this one lacks (the README lists
    // them), with the form this one offers where it has one.
    static const std::pair<const char *, const char *> missing[] = {
        {"SQRT", "EXPT(x, 0.5)"}, {"EXP", "EXPT(2.7182817, x)"}, {"TRUNC", nullptr}, {"SIN", nullptr},
        {"COS", nullptr},         {"TAN", nullptr},              {"ASIN", nullptr},  {"ACOS", nullptr},
        {"ATAN", nullptr},        {"LN", nullptr},               {"LOG", nullptr},
    };
    // The table is in upper case and the search ignores the case and outer blanks of the name, so
    // " sqrt" finds SQRT.
    const QString upper = name.trimmed().toUpper();
    for (const auto &function : missing) {
        if (upper != QLatin1String(function.first))
            continue;
        const QString offered = trl("Structured Text has no %1 function. Its numeric functions are ABS, EXPT (or the "
                                    "operator **), MOD, MAX, MIN, LIMIT and the type conversions, which round a "
                                    "REAL to the nearest integer.")
                                    .arg(upper);
        // For SQRT the general text is followed by "Write EXPT(x, 0.5) instead."; SIN has a null
        // second entry and gets the general text alone.
        return function.second ? offered + QLatin1Char(' ') + trl("Write %1 instead.").arg(QLatin1String(function.second))
                               : offered;
    }
    return QString();
}

QString unknownCallTargetMessage(const QString &name, const PLC *plc)
{
    // The numeric functions are asked first, so a name that is also a ladder instruction is told
    // of the ST replacement rather than of the instruction.
    const QString numeric = missingNumericFunctionMessage(name);
    return numeric.isEmpty() ? ladderInstructionMessage(name, plc) : numeric;
}

bool isHardwareRefName(const QString &text)
{
    return text == QLatin1String("AXIS_REF") || text == QLatin1String("HSC_REF")
           || text == QLatin1String("AXES_GROUP_REF");
}

// Peels pointers, references and arrays one level per call until another kind remains: ARRAY OF
// POINTER TO AXIS_REF takes two steps to AXIS_REF.
PLC_DataType hardwareRefBaseType(const PLC_DataType &type)
{
    if (!type.isValid())
        return PLC_DataType::invalid();
    if (type.kind() == PLC_TypeKind::Pointer || type.kind() == PLC_TypeKind::Reference
        || type.kind() == PLC_TypeKind::Array) {
        // A container type without members has no element to descend to, so it ends as invalid,
        // which isHardwareRefType reads as no hardware reference.
        if (type.members().isEmpty())
            return PLC_DataType::invalid();
        return hardwareRefBaseType(elementTypeOf(type));
    }
    return type;
}

bool isHardwareRefType(const PLC_DataType &type)
{
    const PLC_DataType base = hardwareRefBaseType(type);
    if (!base.isValid())
        return false;
    // The type's name is tried first and its text second; both are brought to upper case because
    // isHardwareRefName compares exactly.
    const QString name = base.name().trimmed().toUpper();
    if (!name.isEmpty() && isHardwareRefName(name))
        return true;
    return isHardwareRefName(base.toText().trimmed().toUpper());
}

bool isInputOrInOut(qint32 varKind)
{
    return varKind == PLC_VarKind::Input || varKind == PLC_VarKind::InOut;
}

QString hardwareRefDeclarationError(const QString &name, const PLC_DataType &type, qint32 varKind)
{
    if (!isHardwareRefType(type) || isInputOrInOut(varKind))
        return QString();
    // Both values go in through one arg() call, which replaces them in a single pass, so a percent
    // sign inside the name is not taken for a placeholder.
    return trl("In FB/FC, variable \"%1\" (%2) is a hardware reference and must be declared as VAR_INPUT or "
               "VAR_IN_OUT, not in VAR, VAR CONSTANT, VAR_TEMP, or VAR_OUTPUT. Pass the hardware axis/HSC "
               "reference from Main.").arg(name, type.toText().trimmed());
}

void checkHardwareRefParameters(int programType, const std::vector<PLC_VAR_PTR> &variables, QStringList &messages)
{
    // Only a function block (3) or a function (4) is checked; other program types may declare
    // hardware references in any section.
    if (programType != 3 && programType != 4)
        return;
    for (const PLC_VAR_PTR &variable : variables) {
        if (!variable)
            continue;
        const QString message = hardwareRefDeclarationError(variable->name(), variable->dataType(), variable->kind());
        // Messages are added to what the list already holds, one per offending variable, so that
        // one run reports them all.
        if (!message.isEmpty())
            messages.append(message);
    }
}

namespace {

bool isIntegerLikeKind(qint32 kind)
{
    return PLC_TypeKind::isIntegerOrBitString(kind) || kind == PLC_TypeKind::Bcd || kind == PLC_TypeKind::Enum;
}

} // namespace

bool isIntegerLike(const PLC_DataType &type)
{
    return isIntegerLikeKind(judgedKind(type));
}

// Of a variable's type, copied only where its kind alone does not tell (a reference).
bool isIntegerLike(const PLC_Var &variable)
{
    const qint32 kind = variable.typeKind();
    return kind == PLC_TypeKind::Reference ? isIntegerLike(variable.dataType()) : isIntegerLikeKind(kind);
}

// The same set as isNumericOrBool plus the temporal kinds; a change to one usually concerns the
// other.
bool isConvertibleElementary(const PLC_DataType &type)
{
    const qint32 kind = judgedKind(type);
    return PLC_TypeKind::isNumberOrBool(kind) || PLC_TypeKind::isTemporal(kind) || kind == PLC_TypeKind::Enum;
}

bool isNumericOrBool(const PLC_DataType &type)
{
    const qint32 kind = judgedKind(type);
    return PLC_TypeKind::isNumberOrBool(kind) || kind == PLC_TypeKind::Enum;
}

// Floating values count here too, not just double-word integers, and a null variable counts as
// neither.
bool isDoubleWordVar(const PLC_VAR_PTR &variable)
{
    if (!variable)
        return false;
    const PLC_TypeKind::InstructionForm form = PLC_TypeKind::traits(judgedKind(variable->dataType())).form;
    return form == PLC_TypeKind::InstructionForm::DoubleWord || form == PLC_TypeKind::InstructionForm::Floating;
}

// The outputs are written only on success, so a caller must test the result before it reads them.
// A signed kind of 16 bits gives -32768..32767, an unsigned one 0..65535. The shifts are done in
// 64 bits because 1 << 32, needed for an unsigned 32-bit kind, does not fit an int.
bool integerKindRange(qint32 kind, qint64 *low, qint64 *high)
{
    if (!PLC_TypeKind::isMachineInteger(kind))
        return false;
    const PLC_TypeKind::KindTraits &t = PLC_TypeKind::traits(kind);
    *low = t.isSigned ? -(qint64(1) << (t.bits - 1)) : 0;
    *high = (qint64(1) << (t.bits - (t.isSigned ? 1 : 0))) - 1;
    return true;
}

bool isLocalVarKind(qint32 varKind)
{
    // Relies on the numeric order of the variable kinds: 0 to 4 are local, so a kind inserted
    // among them or renumbered changes the answer.
    return varKind >= 0 && varKind < 5;
}
