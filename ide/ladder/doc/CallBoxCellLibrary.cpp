/*
 * Turns a definition from the instruction catalogue into the pins of a call box, and the box's
 * operands into the command text of the call. Rebuilding comes first and resets pins and overload
 * state; restoreStoredPins then lays saved operands over the fresh pins, so it relies on the pins
 * and the extensible flag set before it. checkLibraryCall later picks the overload, checks pin
 * after pin and fills cmd only once every pin has passed. Both steps rest on the pins' type lists,
 * which matchingTypeOf also reads to guess an argument's type for automatic matching.
 */
#include "CallBoxCell.h"

#include "CallBoxChecks.h"

#include <plcmodel/userfunbase.h>
#include <plcmodel/CallChecks.h>
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/TypeCompatibility.h>

#include <QCoreApplication>

#include <map>


// Call boxes of the instruction catalogue's function blocks and functions:
// their pins come from the definition, which may offer overloads and, for a
// function, a variable number of inputs.

namespace {

QString trText(const char *text) { return QCoreApplication::translate("UserFunc_Element", text); }

// The text is a less-than sign, three question marks and a greater-than sign. The backslash keeps
// the last two question marks and the bracket from being read as a trigraph.
const QString kUnbound = QStringLiteral("<??\?>");

bool isUnbound(const QString &text) { return text.isEmpty() || text.contains(kUnbound); }

// Yields the part after the last "?_", so "X?_INT" gives "INT"; a name without the separator comes
// back whole. Both the choices offered and the later search for the selected one go through here,
// so the two stay comparable.
QString signatureOf(const QString &overloadName) { return overloadName.split(QStringLiteral("?_")).last(); }

// An empty choice counts as automatic, which is the state rebuildLibraryPorts leaves behind.
bool isAuto(const QString &choice)
{
    return choice.isEmpty() || choice.compare(QLatin1String("Auto"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Call kind 0 searches the function blocks, any other kind the functions. Without a PLC the search
// goes to the general catalogue function instead of the PLC's own lookup.
const PLCFun *CallBoxCell::libraryDefinition(const PLC *plc) const
{
    const int family = callKind == 0 ? InstructionFamily::FunctionBlock : InstructionFamily::Function;
    return plc ? plc->findBlockInstruction(functionName(), family) : findInstruction(functionName(), quint32(family));
}

// A null block leaves the box without pins. A library path whose definition is not found falls
// through to the block's own variables, like a project block.
void CallBoxCell::rebuildPorts(userfunbase *block)
{
    if (!block) {
        rebuildLibraryPorts(nullptr);
        return;
    }
    if (const PLCFun *definition = isLibraryCall() ? libraryDefinition(nullptr) : nullptr) {
        rebuildLibraryPorts(definition);
        return;
    }
    // Called with null purely as a reset: the overload list, the selection and the extensible flag
    // of an earlier block must not survive into a box built from plain variables.
    rebuildLibraryPorts(nullptr);
    rebuildPorts(block->variables());
}

// Everything is cleared before the null check, so a missing definition gives an empty box and not
// a stale one. The selected overload is cleared too; a caller that wants to keep it has to set it
// again afterwards.
void CallBoxCell::rebuildLibraryPorts(const PLCFun *definition)
{
    pinsRebuilt();
    clearPins();
    hasOverloads = false;
    extensibleInputs = false;
    overloadChoices.clear();
    selectedOverloadType.clear();
    if (!definition)
        return;
    extensibleInputs = definition->extensible();
    hasOverloads = !definition->overloads().isEmpty();
    if (hasOverloads) {
        overloadChoices << QStringLiteral("Auto");
        for (const InstructionOverload &o : definition->overloads())
            overloadChoices << signatureOf(o.name);
    }
    for (const InstructionParam &param : definition->params()) {
        auto pin = std::make_shared<userFuncPortItem>();
        pin->name = param.name();
        pin->varattribute = param.attribute();
        // A pin collects its types from all overloads in their order, repeats included. The first
        // one collected becomes the pin's primary type, so the order of the overloads matters.
        for (const InstructionOverload &o : definition->overloads()) {
            for (const auto &entry : o.pinTypes) {
                if (entry.first == param.name())
                    pin->types.insert(pin->types.end(), entry.second.begin(), entry.second.end());
            }
        }
        // Reached when no overload names this parameter, or when there are no overloads at all;
        // the parameter's own accepted types then stand in.
        if (pin->types.empty())
            pin->types.assign(param.acceptedTypes().begin(), param.acceptedTypes().end());
        addPin(pin);
    }
}

void CallBoxCell::restoreStoredPins(const std::vector<PortPtr> &stored)
{
    // The pins are indexed by name before anything is cleared. The shared pointers in the map keep
    // the fresh pins, and with them their types, alive past clearPins below.
    std::map<QString, PortPtr> rebuilt;
    for (const PortPtr &p : allPortItems())
        rebuilt[p->name] = p;
    // With a fixed set of pins only the operand is taken over. A stored pin whose name no longer
    // exists is dropped, and a new pin without a stored partner keeps its unbound operand.
    if (!extensibleInputs) {
        for (const PortPtr &s : stored) {
            auto found = rebuilt.find(s->name);
            if (found != rebuilt.end())
                found->second->Refvar = s->Refvar;
        }
        return;
    }
    // An extensible box keeps the inputs it was saved with; an added input
    // takes the types of the last declared one.
    const std::vector<PLC_DataType> lastInputTypes = inputPins.empty() ? std::vector<PLC_DataType>()
                                                                        : inputPins.back()->types;
    clearPins();
    for (const PortPtr &s : stored) {
        // A copy, so that giving the pin new types leaves the caller's stored pin untouched. Pins
        // found by name get the current types; an unknown pin that is not an input keeps the types
        // it was stored with.
        auto pin = std::make_shared<userFuncPortItem>(*s);
        auto found = rebuilt.find(s->name);
        if (found != rebuilt.end())
            pin->types = found->second->types;
        else if (pin->varattribute == 0)
            pin->types = lastInputTypes;
        addPin(pin);
    }
}

// Estimates the type an operand brings to overload matching: from its form for constants and
// device operands, otherwise from the pin's own type list. An invalid result means that no type
// could be told, and the caller handles that case separately.
PLC_DataType CallBoxCell::matchingTypeOf(const PLC *plc, const PortPtr &pin) const
{
    const QString &operand = pin->Refvar;
    if (isConstantLiteral(operand)) {
        if (isTimeLiteral(operand))
            return PLC_DataType(PLC_TypeKind::Time);
        if (isRealLiteral(operand))
            return PLC_DataType(PLC_TypeKind::Real);
        if (isStringLiteral(operand))
            return PLC_DataType(PLC_TypeKind::String);
        // What is left is treated as an integer: 100 becomes Int, 40000 lies past 32767 and
        // becomes Dint. Text that toInt cannot read as a plain decimal also becomes Dint.
        bool ok = false;
        const int value = operand.toInt(&ok);
        return PLC_DataType(ok && value >= -32768 && value <= 32767 ? PLC_TypeKind::Int : PLC_TypeKind::Dint);
    }
    if (isDeviceOperand(operand)) {
        if (!plc || !plc->operandInRange(operand))
            return PLC_DataType::invalid();
        if (isWordOperand(operand))
            return PLC_DataType(PLC_TypeKind::Word);
        if (isBRegisterOperand(operand))
            return PLC_DataType(PLC_TypeKind::Byte);
        if (isBitOperand(operand) || isWordBitOperand(operand))
            return PLC_DataType(PLC_TypeKind::Bool);
        return PLC_DataType::invalid();
    }
    // The first compatible type wins. An operand with the unbound marker that gets this far is
    // compatible with everything, so it yields the pin's first type.
    for (const PLC_DataType &t : pin->types) {
        if (isOperandCompatible(sceneOwner(), operand, t, PLC_DataType::invalid()))
            return t;
    }
    return pin->primaryType();
}

// Returns true only when the overload is settled and every operand has passed. The command fields
// are written after the last check, so a failed call leaves their former content in place.
bool CallBoxCell::checkLibraryCall(PLC *plc)
{
    if ((callKind != 0 && callKind != 1) || !plc)
        return false;
    const QString kindText = callKind == 0 ? QStringLiteral("FB") : QStringLiteral("FC");
    const QString name = functionName();
    // Reports and returns false in one go, so a failing step can simply return its result.
    auto error = [&](int code, const QString &reason) {
        reportCallError(code, QStringLiteral("%1 '%2': %3").arg(kindText, name, reason));
        return false;
    };
    const PLCFun *definition = libraryDefinition(plc);
    if (!definition)
        return error(7, trText("overload signature '%1' was not found").arg(selectedOverloadType));
    // A working copy: the chosen overload code is set on it while the catalogue definition stays
    // as it is.
    PLCFun chosen(*definition);
    int declaredInputs = 0;
    QString lastInputName;
    PLC_DataType lastInputType = PLC_DataType::invalid();
    // Counts the declared inputs and remembers the last one, since inputs added to an extensible
    // box are checked as further copies of it.
    for (const InstructionParam &param : definition->params()) {
        if (param.attribute() != 0)
            continue;
        ++declaredInputs;
        lastInputName = param.name();
        if (!param.acceptedTypes().isEmpty())
            lastInputType = param.acceptedTypes().first();
    }

    // Stays null for a box without overloads; the pin loop then falls back on the pins' own types.
    const InstructionOverload *selected = nullptr;
    if (hasOverloads && isAuto(selectedOverloadType)) {
        std::vector<PLC_VAR_PTR> arguments;
        for (const PortPtr &pin : allPortItems()) {
            // Outputs and the return value take no part in the matching; only inputs and in-outs
            // are passed as arguments.
            if (pin->varattribute == 1 || pin->varattribute == 7)
                continue;
            const PLC_DataType type = matchingTypeOf(plc, pin);
            PLC_VAR_PTR var = type.isValid() ? std::make_shared<PLC_Var>(plc, pin->name, type)
                                             : std::make_shared<PLC_Var>(pin->name, 4);
            var->setKind(pin->varattribute);
            arguments.push_back(var);
        }
        if (!matchPositionalCall(definition, arguments, &chosen, true, nullptr))
            return error(8, trText("automatic overload matching failed for current port bindings"));
        for (const InstructionOverload &o : chosen.overloads()) {
            if (o.code == chosen.code()) {
                selected = &o;
                break;
            }
        }
    } else if (hasOverloads) {
        for (const InstructionOverload &o : definition->overloads()) {
            if (signatureOf(o.name).compare(selectedOverloadType, Qt::CaseInsensitive) == 0) {
                selected = &o;
                break;
            }
        }
        if (!selected)
            return error(7, trText("overload signature '%1' was not found").arg(selectedOverloadType));
        chosen.setCode(selected->code);
    }

    QStringList before;
    QStringList after;
    QStringList operands;
    int inputIndex = 0;
    for (const PortPtr &pin : allPortItems()) {
        const bool input = pin->varattribute == 0;
        // With two declared inputs, the third input arrives with an index of 2 and is the first
        // extra one. Only inputs advance the index, so other pins do not disturb the count.
        const bool extra = extensibleInputs && input && inputIndex >= declaredInputs;
        if (input)
            ++inputIndex;
        // An unbound output is allowed and written as 0, which keeps the operands after it in
        // their positions. Unbound inputs and in-outs go on to the pin check.
        if ((pin->varattribute == 1 || pin->varattribute == 7) && isUnbound(pin->Refvar)) {
            operands << QStringLiteral("0");
            continue;
        }
        const QString lookup = extra && !lastInputName.isEmpty() ? lastInputName : pin->name;
        PLC_DataType type = PLC_DataType::invalid();
        if (selected) {
            for (const auto &entry : selected->pinTypes) {
                if (entry.first == lookup && !entry.second.isEmpty()) {
                    type = entry.second.first();
                    break;
                }
            }
        }
        if (!type.isValid())
            type = extra && lastInputType.isValid() ? lastInputType : pin->primaryType();
        // The check takes its operand by reference and may change it, so it works on a copy; the
        // pin keeps the text the user entered.
        QString operand = pin->Refvar;
        if (!checkPinOperand(plc, operand, type, &before, &after, pin->varattribute))
            return false;
        operands << operand;
    }

    cmd.ilBefore = before;
    cmd.ilAfter = after;
    cmd.mnemonic = QStringLiteral("%1@(id:%2)").arg(definition->name()).arg(quint16(chosen.code()));
    QString text;
    // A function block's text starts with its call index, an extensible function's with its number
    // of inputs. Call index 5 with operands D0 and M1 and one unbound output gives " K5 D0 M1 0".
    // Each overload code is recorded once per block record, even if the check runs again.
    if (callKind == 0) {
        if (!userFunInfo->overloadCodes.contains(chosen.code()))
            userFunInfo->overloadCodes.append(chosen.code());
        text = QStringLiteral(" K%1").arg(userFunInfo->callIndex);
    }
    else if (definition->extensible())
        text = QStringLiteral(" K%1").arg(inputPins.size());
    for (const QString &operand : operands)
        text += QLatin1Char(' ') + operand;
    cmd.ilOperandText = text;
    bindOperands(plc);
    return true;
}
