// The checks of a network's assignments and calls against the project,
// before any IL is written.
#include "LdActionChecks.h"

#include "LdActionLowering.h"
#include "LdCallLowering.h"
#include <agent/ldbridge/ldsafe/LdSafeStLiterals.h>

#include <ladder/CallBoxRules.h>
#include <ladder/doc/LadderProgram.h>
#include <plcmodel/CallChecks.h>
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/InstructionLineChecks.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeCompatibility.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>

namespace K = PLC_TypeKind;

namespace {

// The context name must match the one in LdActionLowering.cpp and in the translation files; under
// another name the lookup finds nothing and the source text is shown untranslated.
QString tr(const char *text)
{
    return QCoreApplication::translate("LdAiBridge", text);
}

const QString kPrefix = QStringLiteral("[LD-Safe ST] ");

// Returning false lets a check report and leave in one statement. errors must not be null.
bool fail(QStringList *errors, const QString &message)
{
    errors->append(message);
    return false;
}

// Pins with these attributes go to the output binding check, whichever operator bound them;
// attribute 2 goes to checkInOutValue() instead.
bool isOutputAttribute(int attribute)
{
    return attribute == 1 || attribute == 7;
}

// The in-out pin's value: never empty, undefined, a constant or an input.
void checkInOutValue(const QString &prefix, const QString &pin, const QString &value, QStringList *errors, bool *ok)
{
    // *ok is only ever lowered here, so the caller sets it to true first and can run several pins
    // through the same flag.
    const QString t = value.trimmed();
    // The backslashes keep the question marks and the bracket after them from being read as the
    // trigraph for a closing brace.
    if (t.isEmpty() || t.contains(QLatin1String("<\?\?\?>"))) {
        errors->append(prefix + tr("INOUT pin '%1' binding is empty or undefined").arg(pin));
        *ok = false;
    } else if (isConstantLiteral(t) || t.startsWith(QLatin1Char('X'))) {
        errors->append(prefix + tr("INOUT pin '%1' cannot be a constant or input (X) variable").arg(pin));
        *ok = false;
    }
}

// BOOL literals are tried first, and parseBoolLiteral() also takes 1 and 0. So 5 gets a numeric
// type, but 1 is typed BOOL even when the target is a word; checkAssignment() can still accept it
// by testing the source text against the target type.
bool sourceType(const LdAiBuildContext *context, const QString &source, PLC_DataType &type)
{
    bool value = false;
    if (parseBoolLiteral(source, &value)) {
        type = PLC_DataType(K::Bool);
        return true;
    }
    if (isNumberLiteral(source) || isConstantLiteral(source)) {
        type = PLC_DataType(qint32(literalTypeKind(source)));
        return true;
    }
    return context->resolveOperandType(source, type);
}

// The variables an instruction line may name: the program's interface and the PLC's own.
std::vector<PLC_VAR_PTR> instructionVariables(const LdAiBuildContext *context)
{
    // The program must be set; checkCall() returns before this point when it is not. The PLC may
    // be null, and then only the block's own variables are known.
    std::vector<PLC_VAR_PTR> variables = context->program->blockVariables();
    if (context->plc) {
        variables.insert(variables.end(), context->plc->globalVars.begin(), context->plc->globalVars.end());
        variables.insert(variables.end(), context->plc->systemVars.begin(), context->plc->systemVars.end());
    }
    return variables;
}

// A reference counts as a bit when the element it refers to is BOOL.
bool isBitType(const PLC_DataType &type)
{
    return type.kind() == K::Bool || (type.kind() == K::Reference && elementTypeOf(type).kind() == K::Bool);
}

// SET and OUT drive one bit: on a word register they would build a program
// that writes something else than the rung shows (RST of a register clears it).
bool checkBitOperand(const LdAiBuildContext *context, const QString &instruction, const QString &operand,
                     QStringList *errors)
{
    // Only an operand that resolves to something other than a bit is refused. An empty or
    // unresolvable one passes here; for OUT, the instruction line check that follows still sees
    // it.
    PLC_DataType type;
    if (operand.isEmpty() || !context->resolveOperandType(operand, type) || isBitType(type))
        return true;
    return fail(errors, kPrefix + tr("%1(%2): operand '%2' is not a bit; %1 needs a BOOL variable, a bit device "
                                     "(X, Y, M, S, SM, T, C) or a word bit such as D0.0")
                                      .arg(instruction, operand));
}

} // namespace

bool checkRungActions(const QVector<LdRebuildResult> &results, LdAiBuildContext *context, QStringList *errors)
{
    // Each check stands to the left of && so that it runs even after an earlier failure. With the
    // operands swapped, the first error would hide the later ones. Action kinds other than these
    // three pass through; conversions, for example, report their errors while being lowered.
    bool ok = true;
    for (const LdRebuildResult &result : results) {
        for (const LdRung &rung : result.rungs) {
            for (const LdAction &action : rung.actions) {
                if (action.kind == LdAction::Assignment)
                    ok = action.checkAssignment(context, errors) && ok;
                else if (action.kind == LdAction::Call)
                    ok = action.checkCall(context, errors) && ok;
                else if (action.kind == LdAction::Set)
                    ok = checkBitOperand(context, QStringLiteral("SET"), action.target.trimmed(), errors) && ok;
            }
        }
    }
    return ok;
}

// Both texts are filled in by one arg() call, so a %1 or %2 inside the arguments is not replaced a
// second time.
QString LdAction::callPrefix() const
{
    return kPrefix + tr("call %1(%2): ").arg(callee, arguments);
}

bool LdAction::checkAssignment(LdAiBuildContext *context, QStringList *errors) const
{
    // An implicit target is not a variable that could be looked up, so there is no destination
    // type to compare with.
    if (kind != Assignment || target.isEmpty() || implicitTarget)
        return true;
    const QString source = expression.trimmed();
    // An empty source becomes a plain coil. Binary arithmetic is left to
    // lowerArithmeticAssignment(), which reports its own errors; the null pointers ask only
    // whether the text splits.
    if (source.isEmpty() || splitBinaryArithmetic(source, nullptr, nullptr, nullptr))
        return true;
    PLC_DataType targetType;
    if (!context->resolveOperandType(target, targetType))
        return fail(errors, kPrefix + tr("assignment destination '%1' type cannot be resolved").arg(target));
    PLC_DataType type;
    if (!sourceType(context, source, type))
        return fail(errors, kPrefix + tr("assignment source '%1' type cannot be resolved").arg(source));
    QString reason;
    // A BOOL target takes bits only, so the general compatibility rules further down are not
    // reached. checkTypeCompatibility() is called here just to fill in the reason; its score is
    // not used.
    if (targetType.kind() == K::Bool) {
        if (isBitType(type))
            return true;
        checkTypeCompatibility(type, targetType, source, &reason);
        return fail(errors, kPrefix + (reason.isEmpty() ? tr("Type mismatch: cannot assign source '%1' to BOOL "
                                                             "variable '%2'").arg(source, target)
                                                        : reason));
    }
    // An integer literal into a REAL is exact: x := 5 moves E5.
    if ((targetType.kind() == K::Real || targetType.kind() == K::Lreal) && isNumberLiteral(source))
        return true;
    // Either direction is enough: the source's type fits the target operand, or the target's type
    // fits the source operand. The second one looks at the source text itself, which matters for
    // literals such as 1 that sourceType() calls BOOL.
    const PLC_DataType none = PLC_DataType::invalid();
    if (isOperandCompatible(nullptr, target, type, none) || isOperandCompatible(nullptr, source, targetType, none))
        return true;
    // Any score but Refused passes, so a pairing that is merely less than ideal raises no error.
    if (checkTypeCompatibility(type, targetType, source, &reason) != CompatibilityScore::Refused)
        return true;
    return fail(errors, kPrefix + (reason.isEmpty() ? tr("Type mismatch: '%1' := '%2'").arg(target, source) : reason));
}

// The callee is looked up in a fixed order: instruction, declared instance, project block, library
// block, standard function, and last FB type. The first match decides, so a user function that
// shares its name with an instruction is checked as the instruction. Changing the order changes
// what existing names mean.
bool LdAction::checkCall(LdAiBuildContext *context, QStringList *errors) const
{
    if (kind != Call || callee.isEmpty() || !context->program)
        return true;
    if (isOutKeyword(callee)) {
        // value(0) gives an empty string when OUT has no arguments, and checkBitOperand() lets
        // that through to the line check.
        const QStringList operands = splitPositionalArguments(arguments);
        if (!checkBitOperand(context, QStringLiteral("OUT"), operands.value(0), errors))
            return false;
    }
    if (isOutKeyword(callee) || findInstruction(callee, InstructionFamily::Instruction))
        return checkInstructionCall(*this, context, errors);
    // The unit is tested only after the callee has proved to be a user or library block. An
    // unknown name therefore gets the "not found" message, and standard functions are not limited
    // by it.
    const int unit = context->programType();
    const bool unitAllowsBlocks = unit == 1 || unit == 3 || unit == 4;
    const QString wrongUnit = kPrefix + tr("call %1: user FB/FC is only allowed in MAIN/FB/FC programs").arg(callee);
    QString instance;
    LdBlockRef block;
    if (context->resolveFbInstance(callee, &instance, &block)) {
        if (!unitAllowsBlocks)
            return fail(errors, wrongUnit);
        // The form of the arguments picks the check: "IN := D0" is matched by pin name, "D0, D1"
        // by position.
        return hasFormalBinding(arguments) ? checkUserBlockFormalCall(context, block, errors)
                                           : checkUserBlockPositionalCall(context, block,
                                                                          splitPositionalArguments(arguments), errors);
    }
    block = findUserBlock(context->project, context->plc, callee);
    // The library is asked only when the project and the PLC gave no usable block, so a project
    // block hides a library block of the same name.
    if (block.name.isEmpty() || !block.block)
        findLibraryBlock(context->project, callee, false, &block);
    if (!block.name.isEmpty() && block.block) {
        // A function block keeps its data in an instance, so calling the type by its name has
        // nothing to work on. Declared instances have already been handled above.
        if (block.isFunctionBlock)
            return fail(errors, kPrefix + tr("'%1' is an FB type, not an instance; declare 'VAR myInst: %1; END_VAR' in "
                                             "variables_st, then call myInst(...)").arg(callee));
        if (!unitAllowsBlocks)
            return fail(errors, wrongUnit);
        return hasFormalBinding(arguments) ? checkUserBlockFormalCall(context, block, errors)
                                           : checkUserBlockPositionalCall(context, block,
                                                                          splitPositionalArguments(arguments), errors);
    }
    if (const PLCFun *function = findInstruction(callee, InstructionFamily::Function)) {
        return hasFormalBinding(arguments) ? checkFormalCall(context, *function, errors)
                                           : checkPositionalCall(context, *function, splitPositionalArguments(arguments),
                                                                 errors);
    }
    // Reached only when nothing callable was found; it exists to give a more helpful message than
    // "not found".
    if (findInstruction(callee, InstructionFamily::FunctionBlock))
        return fail(errors, kPrefix + tr("'%1' is an FB type, not an instance; declare an instance in variables_st "
                                         "before calling").arg(callee));
    return fail(errors, kPrefix + tr("call target '%1' not found (not a user FC, standard instruction, or declared FB "
                                     "instance)").arg(callee));
}

// Turns the block's variable area into a PLCFun, so that user blocks and standard functions go
// through the same matching code. The empty signature is only a container for userBlockSignature()
// to fill.
bool LdAction::checkUserBlockFormalCall(LdAiBuildContext *context, const LdBlockRef &block, QStringList *errors) const
{
    PLCFun signature(QString(), QString(), 0, 0, 0, false);
    if (!block.block)
        return fail(errors, kPrefix + tr("call %1: cannot obtain formal parameter definition").arg(callee));
    if (!userBlockSignature(block, &signature))
        return fail(errors, kPrefix + tr("call %1: cannot obtain formal parameter definition from module variable area")
                                          .arg(callee));
    return checkFormalCall(context, signature, errors);
}

// The positional twin of checkUserBlockFormalCall(); the guards and messages of the two should
// stay alike.
bool LdAction::checkUserBlockPositionalCall(LdAiBuildContext *context, const LdBlockRef &block,
                                            const QStringList &positional, QStringList *errors) const
{
    PLCFun signature(QString(), QString(), 0, 0, 0, false);
    if (!block.block)
        return fail(errors, kPrefix + tr("call %1: cannot obtain formal parameter definition").arg(callee));
    if (!userBlockSignature(block, &signature))
        return fail(errors, kPrefix + tr("call %1: cannot obtain formal parameter definition from module variable area")
                                          .arg(callee));
    return checkPositionalCall(context, signature, positional, errors);
}

// Pins are checked before operands are resolved, so a bad in-out value is reported with its pin's
// name and not as an unresolved operand or a general mismatch.
bool LdAction::checkFormalCall(LdAiBuildContext *context, const PLCFun &signature, QStringList *errors) const
{
    QMap<QString, QString> inputs;
    QMap<QString, QString> outputs;
    splitCallBindings(arguments, &inputs, &outputs);
    if (!checkInOutPins(signature, inputs, outputs, errors))
        return false;
    QList<CallArgument> inputArguments;
    QList<CallArgument> outputArguments;
    // QMap iterates in key order, so the arguments arrive sorted by pin name, not as written. That
    // is harmless only because each one carries its pin name. The first operand that does not
    // resolve ends the check.
    for (const auto *bindings : {&inputs, &outputs}) {
        for (auto it = bindings->cbegin(); it != bindings->cend(); ++it) {
            const PLC_VAR_PTR variable = resolveCallArgumentOperand(context, it.value(), errors);
            if (!variable)
                return false;
            (bindings == &inputs ? inputArguments : outputArguments) << CallArgument{it.key(), variable};
        }
    }
    // Receives the signature that matched; only the yes or no is used here.
    PLCFun chosen(QString(), QString(), 0, 0, 0, false);
    QStringList messages;
    if (matchFormalCall(&signature, inputArguments, outputArguments, &chosen, &messages))
        return true;
    // Makes sure that a refused call leaves at least one message.
    if (messages.isEmpty())
        messages << tr("parameter mismatch");
    for (const QString &message : messages)
        errors->append(callPrefix() + message);
    return false;
}

bool LdAction::checkInOutPins(const PLCFun &signature, const QMap<QString, QString> &inputs,
                              const QMap<QString, QString> &outputs, QStringList *errors) const
{
    bool ok = true;
    // The helper holds the address of ok, so a bad binding found inside it shows up in this
    // method's result.
    const PinBindingCheck check{errors, callPrefix(), &ok};
    InstructionParam param;
    for (auto it = outputs.cbegin(); it != outputs.cend(); ++it) {
        if (findInstructionParam(signature, it.key(), &param) && isOutputAttribute(param.attribute()))
            check.checkOutputPinBinding(it.key(), it.value());
    }
    for (auto it = inputs.cbegin(); it != inputs.cend(); ++it) {
        // A pin name the signature does not know is passed over here; matchFormalCall() gets it
        // with the other bindings.
        if (!findInstructionParam(signature, it.key(), &param))
            continue;
        // An output pin written with := lands among the inputs. "Q := M0" is thus held to the same
        // rule as "Q => M0".
        if (isOutputAttribute(param.attribute()))
            check.checkOutputPinBinding(it.key(), it.value());
        else if (param.attribute() == 2)
            checkInOutValue(callPrefix(), it.key(), it.value(), errors, &ok);
    }
    return ok;
}

bool LdAction::checkPositionalInOutPins(const PLCFun &signature, const QStringList &positional,
                                        QStringList *errors) const
{
    bool ok = true;
    int next = 0;
    for (const InstructionParam &param : signature.inputParams()) {
        // Parameters with attribute 1 take no positional argument. With three parameters of which
        // the second has attribute 1, the arguments D0 and D1 go to the first and the third.
        // Without the skip, D1 would be judged as the wrong pin.
        if (param.attribute() == 1)
            continue;
        // Too few arguments are no error at this point; the count is judged by
        // matchPositionalCall().
        if (next >= positional.size())
            break;
        const QString &value = positional.at(next++);
        if (param.attribute() == 2)
            checkInOutValue(callPrefix(), param.name(), value, errors, &ok);
    }
    return ok;
}

bool LdAction::checkPositionalCall(LdAiBuildContext *context, const PLCFun &signature, const QStringList &positional,
                                   QStringList *errors) const
{
    if (!checkPositionalInOutPins(signature, positional, errors))
        return false;
    std::vector<PLC_VAR_PTR> variables;
    // The order must stay as written, because the position is all that ties an argument to its
    // parameter.
    for (const QString &argument : positional) {
        const PLC_VAR_PTR variable = resolveCallArgumentOperand(context, argument, errors);
        if (!variable)
            return false;
        variables.push_back(variable);
    }
    PLCFun chosen(QString(), QString(), 0, 0, 0, false);
    QStringList messages;
    if (matchPositionalCall(&signature, variables, &chosen, true, &messages))
        return true;
    // The matcher's own messages are dropped in favour of one fixed text.
    return fail(errors, callPrefix() + tr("parameter count or type mismatch"));
}

bool checkInstructionCall(const LdAction &action, LdAiBuildContext *context, QStringList *errors)
{
    // A call without arguments leaves just the mnemonic.
    QString line = action.callee;
    for (const QString &argument : splitPositionalArguments(action.arguments))
        line += QLatin1Char(' ') + argument;
    QStringList messages;
    const QList<BlockCall> calls = collectBlockCalls(context->project, context->program);
    if (checkInstructionText(line, messages, {}, instructionVariables(context), calls))
        return true;
    if (messages.isEmpty())
        messages << tr("parameter mismatch");
    for (const QString &message : messages)
        errors->append(kPrefix + tr("call %1(%2): ").arg(action.callee, action.arguments) + message);
    return false;
}

void splitCallBindings(const QString &arguments, QMap<QString, QString> *inputs, QMap<QString, QString> *outputs)
{
    // Splits at each comma, so a bound value must not contain one itself. "EN := M0, Q => D1"
    // gives the input EN with M0 and the output Q with D1.
    for (const QString &raw : arguments.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString part = raw.trimmed();
        const int arrow = part.indexOf(QLatin1String("=>"));
        const int assign = part.indexOf(QLatin1String(":="));
        // The arrow is tested first and wins if a part holds both operators. An operator at
        // position 0 has no pin name before it, so such a part is dropped, as is one without an
        // operator.
        QMap<QString, QString> *target = arrow >= 1 ? outputs : assign >= 1 ? inputs : nullptr;
        const int at = arrow >= 1 ? arrow : assign;
        const QString pin = target ? part.left(at).trimmed() : QString();
        // The pin is also empty when there is no target, so this test keeps the null pointer from
        // being used. Both operators are two characters long, hence at + 2.
        if (!pin.isEmpty())
            target->insert(pin, part.mid(at + 2).trimmed());
    }
}
