/*
 * Lowers the call actions of a rung to IL text and holds the rules for binding arguments to pins.
 * A callee is tried as a declared function block instance, then as a user or library block, and
 * last as a catalogue instruction; a call that fits none of these yields an empty string and a
 * semantic error in the context. For a block, the arguments are parsed into pin bindings, unbound
 * pins are bound to their own names, missing caller variables are requested, and the operands are
 * written in a fixed pin order. That sequence matters, because the IL line carries operands by
 * position and not by pin name. The remaining functions check single arguments and output pins.
 */
#include "LdCallLowering.h"

#include "LdActionLowering.h"
#include <agent/ldbridge/ldsafe/LdSafeStLiterals.h>

#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/userfunbase.h>
#include <st/StConstants.h>

#include <QCoreApplication>

namespace K = PLC_TypeKind;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("LdAiBridge", text);
}

QString fbTypeMessage(const QString &callee)
{
    return tr("\"%1\" is an FB type, not an instance. Fix: add \"VAR myInst: %1; END_VAR\" to variables_st, then call "
              "\"myInst(...)\" instead of \"%1(...)\".")
        .arg(callee);
}

// Kinds 0, 1 and 2 are the ones that autoBindUnboundPins fills and boundPinOperands writes out;
// the two must agree on this set.
bool isPinKind(int kind)
{
    return kind == 0 || kind == 1 || kind == 2;
}

// The caller variables of the bound pins that name no constant, typed by their pins.
void ensurePinVariables(const CallBindings &bindings, const userfunbase *block, LdAiBuildContext *context)
{
    if (!block)
        return;
    const std::vector<PLC_VAR_PTR> pins = block->variables();
    QList<LdCallerVariable> requests;
    // Constants need no declaration and are passed over. Every other operand is requested with the
    // type of its pin, or INT if no pin has exactly that name; whether a variable already exists
    // is left to ensureCallerVariables.
    for (auto it = bindings.pins.cbegin(); it != bindings.pins.cend(); ++it) {
        const QString operand = it.value().trimmed();
        if (operand.isEmpty() || isCallConstant(operand))
            continue;
        PLC_DataType type(K::Int);
        for (const PLC_VAR_PTR &pin : pins) {
            if (pin && pin->name() == it.key()) {
                type = pin->dataType();
                break;
            }
        }
        requests << LdCallerVariable(operand, type);
    }
    context->ensureCallerVariables(requests);
}

QString blockCallLine(const QString &word, const LdBlockRef &block, const CallBindings &bindings)
{
    QStringList words{word, block.name, bindings.name};
    const QStringList operands = boundPinOperands(block.block, bindings);
    // The "K" word tells how many operands follow, so three bound pins give "K3" and then three
    // words. A block without bound pins gets neither the count nor operands.
    if (!operands.isEmpty())
        words << QStringLiteral("K%1").arg(operands.size()) << operands;
    return words.join(QLatin1Char(' '));
}

} // namespace

bool isCallConstant(const QString &text)
{
    const QString t = text.trimmed();
    return isConstantLiteral(t) || isDateLiteral(t) || isDateTimeLiteral(t) || isTimeOfDayLiteral(t);
}

// Blank parts vanish, so "D0, ,D2" gives two arguments, "D0" and "D2".
QStringList splitPositionalArguments(const QString &arguments)
{
    QStringList parts;
    for (const QString &part : arguments.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    }
    return parts;
}

// The result starts with a blank so that it can be appended straight to a mnemonic: "D0, D2"
// becomes " D0 D2". Without arguments it is empty and the mnemonic stays bare.
QString joinCallArguments(const QString &arguments)
{
    const QStringList parts = splitPositionalArguments(arguments);
    return parts.isEmpty() ? QString() : QLatin1Char(' ') + parts.join(QLatin1Char(' '));
}

QString lowerCallAction(const LdAction &action, LdAiBuildContext *context)
{
    const QString plain = action.callee + joinCallArguments(action.arguments);
    // OUT is never looked up as a block. Without a project or program there is nothing to look
    // blocks up in, so the call is passed on as plain text.
    if (isOutKeyword(action.callee) || !context->project || !context->program)
        return plain;
    const int unit = context->programType();
    // The unit test comes before any lookup, so in other program units even a plain instruction
    // that reaches this point is refused. Only MAIN (1), FB (3) and FC (4) go on.
    if (unit != 1 && unit != 3 && unit != 4) {
        context->addSemanticError(
            tr("User FB/FC call \"%1\" is only allowed in MAIN, FB, and FC programs").arg(action.callee));
        return QString();
    }
    QString instance;
    LdBlockRef block;
    // Instances come first: a declared instance wins over a block or instruction of the same name.
    if (context->resolveFbInstance(action.callee, &instance, &block)) {
        CallBindings bindings = parseCallBindings(action.arguments, instance);
        // A bare word among the arguments may have replaced the name during parsing, so the
        // resolved instance is put back.
        bindings.name = instance;
        autoBindUnboundPins(bindings, block.block);
        ensurePinVariables(bindings, block.block, context);
        return blockCallLine(QStringLiteral("FB"), block, bindings);
    }
    block = findUserBlock(context->project, context->plc, action.callee);
    if (block.name.isEmpty() || !block.block) {
        // In the library a function is preferred to a function block of the same name. The
        // function block is still looked up because finding it leads to the more helpful message
        // that a type was called instead of an instance.
        if (!findLibraryBlock(context->project, action.callee, false, &block))
            findLibraryBlock(context->project, action.callee, true, &block);
    }
    if (!block.name.isEmpty() && block.block) {
        if (block.isFunctionBlock) {
            context->addSemanticError(fbTypeMessage(action.callee));
            return QString();
        }
        CallBindings bindings = parseCallBindings(action.arguments, QString());
        autoBindUnboundPins(bindings, block.block);
        ensurePinVariables(bindings, block.block, context);
        return blockCallLine(QStringLiteral("FC"), block, bindings);
    }
    // Functions and instructions that the catalogue knows but that gave no block above are written
    // as a plain mnemonic with its arguments.
    if (findInstruction(action.callee, InstructionFamily::Function | InstructionFamily::Instruction))
        return plain;
    if (findInstruction(action.callee, InstructionFamily::FunctionBlock))
        context->addSemanticError(fbTypeMessage(action.callee));
    else
        context->addSemanticError(
            tr("Call target \"%1\" not found \u2014 not a user FC, standard instruction, or declared FB instance. If it "
               "is an FB, declare \"VAR %1: <FB_Type>; END_VAR\" in variables_st first.")
                .arg(action.callee));
    return QString();
}

// Reads two notations. If ":=" or "=>" occurs anywhere, the text is a comma-separated list, so
// "IN:=M0, Q=>Y0" binds IN to M0 and Q to Y0. Otherwise it is split at blanks, and words such as
// "PIN:IN=M0" bind pins while a bare word can supply the name. A pin bound twice keeps the later
// operand.
CallBindings parseCallBindings(const QString &text, const QString &defaultName)
{
    CallBindings bindings;
    bindings.name = defaultName;
    if (hasFormalBinding(text)) {
        for (const QString &raw : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString part = raw.trimmed();
            if (part.isEmpty())
                continue;
            int at = part.indexOf(QLatin1String("=>"));
            // An index below 1 means that the sign is absent or has no pin name before it; such a
            // part is dropped if ":=" does not help either. Both signs are two characters long,
            // which is why the operand starts at at + 2.
            if (at < 1)
                at = part.indexOf(QLatin1String(":="));
            if (at < 1)
                continue;
            const QString pin = part.left(at).trimmed();
            const QString operand = part.mid(at + 2).trimmed();
            if (!pin.isEmpty() && !operand.isEmpty())
                bindings.pins.insert(pin, operand);
        }
        return bindings;
    }
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.startsWith(QLatin1String("PIN:"), Qt::CaseInsensitive)) {
            const QString rest = word.mid(4).trimmed();
            const int equals = rest.indexOf(QLatin1Char('='));
            if (equals >= 1) {
                const QString pin = rest.left(equals).trimmed();
                const QString operand = rest.mid(equals + 1).trimmed();
                if (!pin.isEmpty() && !operand.isEmpty())
                    bindings.pins.insert(pin, operand);
            } else if (!rest.isEmpty()) {
                // "PIN:EN" without '=' binds the pin to a variable of its own name, the same
                // default that autoBindUnboundPins applies.
                bindings.pins.insert(rest, rest);
            }
        } else if (bindings.name == defaultName) {
            // Only the first bare word that differs from the default becomes the name; after that
            // the comparison fails and further bare words are ignored.
            bindings.name = word;
        }
    }
    return bindings;
}

// Must run before boundPinOperands, which leaves out unbound pins: a gap there would shift the
// operands behind it to the wrong positions. Bindings given in the call are kept, and pin names
// are compared exactly.
void autoBindUnboundPins(CallBindings &bindings, const userfunbase *block)
{
    if (!block)
        return;
    for (const PLC_VAR_PTR &var : block->variables()) {
        if (var && isPinKind(var->kind()) && !bindings.pins.contains(var->name()))
            bindings.pins.insert(var->name(), var->name());
    }
}

QStringList boundPinOperands(const userfunbase *block, const CallBindings &bindings)
{
    QStringList operands;
    if (!block)
        return operands;
    const std::vector<PLC_VAR_PTR> vars = block->variables();
    // Operands are grouped by kind in the order 0, 2, 1 and follow the declaration within a kind.
    // Pins A (0), Q (1), B (0) and IO (2) are therefore written as A, B, IO, Q.
    for (int kind : {0, 2, 1}) {
        for (const PLC_VAR_PTR &var : vars) {
            if (var && var->kind() == kind && bindings.pins.contains(var->name()))
                operands << bindings.pins.value(var->name());
        }
    }
    return operands;
}

void PinBindingCheck::checkOutputPinBinding(const QString &pin, const QString &binding) const
{
    const QString t = binding.trimmed();
    QString message;
    if (t.isEmpty() || t.contains(QLatin1String("<\?\?\?>")))
        message = tr("output pin '%1' binding is empty or undefined");
    else if (isConstantLiteral(t))
        message = tr("output pin '%1' cannot be bound to a constant");
    else if (t.startsWith(QLatin1Char('X')))
        message = tr("output pin '%1' cannot be bound to an input (X) variable");
    if (message.isEmpty())
        return;
    // Both outputs are optional. The flag is only ever cleared here, never set, so one flag can
    // collect the result of several pins if the caller starts it at true.
    if (errors)
        errors->append(prefix + message.arg(pin));
    if (ok)
        *ok = false;
}

PLC_VAR_PTR resolveCallArgumentOperand(const LdAiBuildContext *context, const QString &argument, QStringList *errors)
{
    const QString t = argument.trimmed();
    if (t.isEmpty()) {
        errors->append(tr("Call argument error: empty argument"));
        return nullptr;
    }
    PLC_DataType type;
    // A name that resolves in the program is taken before the constant test. The variable made for
    // it is a new object without a PLC that carries just the text and its type, not the declared
    // variable itself.
    if (context->resolveOperandType(t, type))
        return std::make_shared<PLC_Var>(static_cast<PLC *>(nullptr), t, type);
    if (isCallConstant(t))
        return makeConstantFromText(t, qint32(literalTypeKind(t)));
    // Both failures return null and add a message. The error list is used without a null test, so
    // the caller has to pass one.
    errors->append(tr("Call argument error: operand '%1' is undefined or its type cannot be resolved").arg(t));
    return nullptr;
}

// The name must match exactly, including case. The parameter is copied out, and it stays unchanged
// when the result is false.
bool findInstructionParam(const PLCFun &definition, const QString &name, InstructionParam *param)
{
    for (const InstructionParam &candidate : definition.inputParams()) {
        if (candidate.name() == name) {
            *param = candidate;
            return true;
        }
    }
    return false;
}

bool isOutKeyword(const QString &text)
{
    return text.compare(QLatin1String("OUT"), Qt::CaseInsensitive) == 0;
}

// A single binding sign switches the whole text to the formal notation in parseCallBindings, where
// parts without a sign are then skipped.
bool hasFormalBinding(const QString &text)
{
    return text.contains(QLatin1String(":=")) || text.contains(QLatin1String("=>"));
}
