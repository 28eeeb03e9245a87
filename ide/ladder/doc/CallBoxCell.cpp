/*
 * Checks a function block or function call box and turns it into an FB or FC instruction with its
 * operand list. Pins are built from interface variables or copied from another box, and their
 * texts hold the operands. The check first compares the box with the present definition of the
 * block, then validates the pin texts, converts them and writes the command; library calls branch
 * off after the validation. The pin order of allPortItems (inputs, in-outs, outputs) is shared by
 * the operand list, boundVars and setAllArgs, so these have to change together.
 */
#include "CallBoxCell.h"

#include "CallBoxChecks.h"
#include "LDSceneOwner.h"
#include <ladder/cells/ElementHost.h>
#include <ladder/cells/OperandConversion.h>

#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/ProjectLookup.h>
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/userfunbase.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString trText(const char *text) { return QCoreApplication::translate("UserFunc_Element", text); }

const QString kUnbound = QStringLiteral("<??\?>");

// Matches a hash sign followed by one to three digits: "#12" does, "#1234" and "#1a" do not.
// bindOperands leaves a pin with such a text without a variable.
bool isInterfaceReference(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^#\\d{1,3}$"));
    return pattern.match(text).hasMatch();
}

// The groups of attribute 0, 1, 2 and 7 in that order; other attributes drop out.
template<class T, class Attr>
std::vector<T> grouped(const std::vector<T> &items, Attr attributeOf)
{
    // Order within a group is kept and null items are dropped, so two lists arranged this way can
    // be compared index by index: attributes 1, 0, 2, 0 come out as 0, 0, 2, 1.
    std::vector<T> ordered;
    for (int attribute : {0, 1, 2, 7}) {
        for (const T &item : items) {
            if (item && attributeOf(item) == attribute)
                ordered.push_back(item);
        }
    }
    return ordered;
}

bool isBareMember(const PLC_DataType &type, const QString &text)
{
    if (type.kind() != PLC_TypeKind::Enum)
        return false;
    for (const PLC_TypeMember &m : type.members()) {
        if (m.alternative() == PLC_TypeMember::EnumValue && m.name().compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// The leading :: is needed because the member userFunInfo hides the struct of the same name. The
// record starts out private to the box and becomes shared once copyCallInto hands it on.
CallBoxCell::CallBoxCell(int kind, int col, int row, int width, int height)
    : Element(col, row, width, height), userFunInfo(std::make_shared<::userFunInfo>()), callKind(kind)
{
    type = USERFB_TYPE;
    userFunInfo->isFB = kind == 0;
}

CallBoxCell::~CallBoxCell()
{
    clearPins();
}

QString CallBoxCell::functionName() const
{
    return userFunInfo->funpath.isEmpty() ? QString() : userFunInfo->funpath.section(QLatin1Char('/'), -1);
}

userfunbase *CallBoxCell::calledBlock(const ProjectLookup *project) const
{
    return project ? project->findProgramBlock(userFunInfo->funpath) : nullptr;
}

std::vector<PortPtr> CallBoxCell::allPortItems() const
{
    std::vector<PortPtr> all = inputPins;
    all.insert(all.end(), inOutPins.begin(), inOutPins.end());
    all.insert(all.end(), outputPins.begin(), outputPins.end());
    return all;
}

QVector<UserCallPin> CallBoxCell::callPins() const
{
    QVector<UserCallPin> pins;
    for (const PortPtr &p : allPortItems())
        pins.append(UserCallPin{p->name, p->Refvar, p->varattribute});
    return pins;
}

// In-outs serve both directions, so they are appended for the other attributes too: 0 gives inputs
// plus in-outs, 7 gives return values plus in-outs, while 2 gives the in-outs once.
QList<PortPtr> CallBoxCell::pinsOfAttribute(int attribute) const
{
    QList<PortPtr> pins;
    if (attribute == 0) {
        pins = QList<PortPtr>(inputPins.begin(), inputPins.end());
    } else if (attribute == 2) {
        pins = QList<PortPtr>(inOutPins.begin(), inOutPins.end());
    } else {
        for (const PortPtr &p : outputPins) {
            if (p->varattribute == attribute)
                pins << p;
        }
    }
    if (attribute != 2)
        pins += QList<PortPtr>(inOutPins.begin(), inOutPins.end());
    return pins;
}

QStringList CallBoxCell::inputArgs() const
{
    QStringList args;
    for (const PortPtr &p : inputPins)
        args << p->Refvar;
    for (const PortPtr &p : inOutPins)
        args << p->Refvar;
    return args;
}

QStringList CallBoxCell::outputArgs() const
{
    QStringList args;
    for (const PortPtr &p : outputPins)
        args << p->Refvar;
    return args;
}

namespace {
void setPinTexts(const std::vector<const std::vector<PortPtr> *> &groups, const QString &text)
{
    // One counter runs across the groups, so with two inputs and one in-out the text "M0,D1,D2"
    // gives D2 to the in-out. Surplus parts are ignored, and pins beyond the last part keep their
    // text. An empty text still splits into one empty part, which clears the first pin.
    const QStringList parts = text.split(QLatin1Char(','));
    int i = 0;
    for (const std::vector<PortPtr> *group : groups)
        for (const PortPtr &p : *group)
            if (i < parts.size())
                p->Refvar = parts.at(i++);
}
} // namespace

void CallBoxCell::setInputArgsText(const QString &text) { setPinTexts({&inputPins, &inOutPins}, text); }

void CallBoxCell::setOutputArgsText(const QString &text) { setPinTexts({&outputPins}, text); }

// Return values (7) share a list with the outputs (1). A null pin or one with another attribute is
// dropped without notice, so the pin count may not grow after a call.
void CallBoxCell::addPin(const PortPtr &pin)
{
    if (!pin)
        return;
    switch (pin->varattribute) {
    case 0: inputPins.push_back(pin); break;
    case 1:
    case 7: outputPins.push_back(pin); break;
    case 2: inOutPins.push_back(pin); break;
    default: break;
    }
}

void CallBoxCell::clearPins()
{
    inputPins.clear();
    inOutPins.clear();
    outputPins.clear();
}

// The variable's address, when it has one, becomes the operand text; otherwise the pin starts
// unbound, which is the cue for rebuildPorts to look for a default.
PortPtr CallBoxCell::pinFromVariable(const PLC_VAR_PTR &var)
{
    auto pin = std::make_shared<userFuncPortItem>();
    pin->name = var->name();
    pin->varattribute = var->kind();
    pin->types = {var->dataType()};
    pin->Refvar = var->address().isEmpty() ? kUnbound : var->address();
    return pin;
}

namespace {

// A fresh input pin starts with its variable's constant initial value; every
// other unbound pin waits for the user.
QString defaultOperand(const PLC_VAR_PTR &var, const PortPtr &pin)
{
    namespace K = PLC_TypeKind;
    const QString initial = var->initialValueText();
    const qint32 kind = var->dataType().kind();
    const bool scalar = kind != K::Array && kind != K::Struct && kind != K::Pointer && kind != K::Reference;
    // Arrays, structures, pointers and references are held back even if they have an initial
    // value, and the text must also pass as a constant for the variable. An integer input with
    // initial value 5 starts as "5"; an output with the same value stays unbound.
    if (pin->varattribute == 0 && !initial.isEmpty() && scalar && isConstantOperand(var, initial))
        return initial;
    return kUnbound;
}

} // namespace

// The operand texts of the old pins are lost here, so a caller that wants to keep them has to save
// them first. pinsRebuilt runs last, when the new lists are complete.
void CallBoxCell::rebuildPorts(const std::vector<PLC_VAR_PTR> &interfaceVars)
{
    clearPins();
    for (const PLC_VAR_PTR &var : interfaceVars) {
        if (!var)
            continue;
        PortPtr pin = pinFromVariable(var);
        const bool bindable = (pin->varattribute >= 0 && pin->varattribute <= 2) || pin->varattribute == 7;
        if (bindable && (pin->Refvar.isEmpty() || pin->Refvar == kUnbound))
            pin->Refvar = defaultOperand(var, pin);
        addPin(pin);
    }
    pinsRebuilt();
}

void CallBoxCell::clone(Element **out)
{
    if (!out)
        return;
    auto *copy = new CallBoxCell(callKind, col, row, widthCells, heightCells);
    copyCallInto(copy);
    *out = copy;
}

// Expects a copy without pins, since they are appended. Pin records are duplicated, so editing an
// operand in one box leaves the other alone, while userFunInfo is shared: a call number written
// into it shows in both boxes. Variable bindings are not carried over; bindOperands makes them.
void CallBoxCell::copyCallInto(CallBoxCell *copy) const
{
    copy->startPoint = startPoint;
    copy->endPoint = endPoint;
    // The command is copied whole except for its IL text, which is saved first and put back so
    // that the copy keeps its own.
    const QString operandText = copy->cmd.ilOperandText;
    copy->cmd = cmd;
    copy->cmd.ilOperandText = operandText;
    copy->type = type;
    copy->hasOverloads = hasOverloads;
    copy->extensibleInputs = extensibleInputs;
    copy->overloadChoices = overloadChoices;
    copy->selectedOverloadType = selectedOverloadType;
    copy->userFunInfo = userFunInfo;
    copy->unresolved = unresolved;
    for (const PortPtr &p : allPortItems())
        copy->addPin(std::make_shared<userFuncPortItem>(*p));
}

// The pin is matched by identity, not by name, and one that belongs to another box is ignored.
// boundVars is updated only where it already reaches the pin's index, which holds once
// bindOperands has sized it.
void CallBoxCell::bindPort(const PortPtr &pin, const PLC_VAR_PTR &var)
{
    const std::vector<PortPtr> pins = allPortItems();
    const auto at = std::find(pins.begin(), pins.end(), pin);
    if (at == pins.end())
        return;
    pinBindings[pin.get()] = var;
    const size_t index = size_t(at - pins.begin());
    if (index < boundVars.size())
        boundVars[index] = var;
}

void CallBoxCell::bindOperands(PLC *plc)
{
    pinBindings.clear();
    boundVars.clear();
    if (!plc)
        return;
    const std::vector<PortPtr> pins = allPortItems();
    // Sized to the pins up front so that index i means pin i even where a pin gets no variable: an
    // unbound second pin leaves an empty slot between the first and the third.
    boundVars.resize(pins.size());
    for (size_t i = 0; i < pins.size(); ++i) {
        const PortPtr &pin = pins[i];
        const QString &text = pin->Refvar;
        if (text.isEmpty() || text.contains(kUnbound) || isInterfaceReference(text)) {
            pinBindings[pin.get()] = nullptr;
            continue;
        }
        const int a = pin->varattribute;
        if (a != 0 && a != 1 && a != 2 && a != 7)
            continue;
        const PLC_VAR_PTR var = resolveOperandVar(plc, text, pin->primaryType());
        pinBindings[pin.get()] = var;
        if (var) {
            addBinding(var);
            boundVars[i] = var;
        }
    }
}

// Returns 0 when box and block agree, 1 when the block is not found and 2 when they differ. Both
// sides are grouped by attribute first, so swapping two inputs of the block counts as a change,
// but moving an input past an output does not.
int CallBoxCell::callSiteStatus(const ProjectLookup *project) const
{
    userfunbase *block = project ? project->findProgramBlock(userFunInfo->funpath) : nullptr;
    if (!block)
        return 1;
    const std::vector<PLC_VAR_PTR> vars = grouped(block->variables(), [](const PLC_VAR_PTR &v) { return v->kind(); });
    const std::vector<PortPtr> pins = grouped(allPortItems(), [](const PortPtr &p) { return p->varattribute; });
    if (vars.size() != pins.size())
        return 2;
    for (size_t i = 0; i < pins.size(); ++i) {
        const PortPtr &pin = pins[i];
        const PLC_VAR_PTR &var = vars[i];
        // The test for an empty type list has to come before the comparison below, which reads the
        // first type. Names must match in case as well.
        if (pin->name != var->name() || pin->varattribute != var->kind() || pin->types.empty())
            return 2;
        // Kinds the implicit integer conversion treats as one count as equal.
        if (checkImplicitIntegerConversion(pin->types.front().kind(), var->dataType().kind()) != 10)
            return 2;
    }
    return 0;
}

// Without a host or project there is nothing to compare with, so the box counts as in step, as a
// library call does. A call marked unresolved gives 1 without a lookup.
int CallBoxCell::syncStatus() const
{
    if (isLibraryCall())
        return 0;
    if (unresolved)
        return 1;
    const ProjectLookup *project = host() ? host()->projectLookup() : nullptr;
    if (!project)
        return 0;
    return callSiteStatus(project);
}

const LDSceneOwner *CallBoxCell::sceneOwner() const
{
    return host() ? host()->sceneOwner() : nullptr;
}

void CallBoxCell::reportCallError(int code, const QString &message)
{
    const auto text = [&](bool withHint) {
        return formatElementDiagnostic(code, networkLabel(), row, col, elementTypeName(type), message,
                                       QStringLiteral("error"), withHint);
    };
    reportDiagnostic(code, QStringLiteral("error"), text(true), text(false));
}

void CallBoxCell::reportCallWarning(const QString &message)
{
    reportDiagnostic(0, QStringLiteral("warning"),
                     formatElementDiagnostic(0, networkLabel(), row, col, elementTypeName(type), message,
                                             QStringLiteral("warning")));
}

// Replaces operand only on success. After a failed conversion the caller's text is kept and the
// reasons have been reported here, so the caller just needs the result. Lines wanted around the
// call are collected in ilBefore and ilAfter.
bool CallBoxCell::checkPinOperand(PLC *plc, QString &operand, const PLC_DataType &pinType, QStringList *ilBefore,
                                       QStringList *ilAfter, int attribute)
{
    if (!host())
        return false;
    if (isBareMember(pinType, operand)) {
        for (const PLC_TypeMember &m : pinType.members()) {
            if (m.alternative() == PLC_TypeMember::EnumValue && m.name().compare(operand, Qt::CaseInsensitive) == 0) {
                // An enumeration member goes out as its number without passing through
                // convertOperand: with a member Red of value 2, the text "red" becomes "2".
                operand = QString::number(m.value());
                return true;
            }
        }
    }
    QStringList errors;
    QString converted;
    const LDSceneOwner *network = sceneOwner();
    // Local variables are offered to the conversion for program types 3 and 4. A box without a
    // network or ladder program falls back to type 1 and so passes an empty list.
    const int kind = network && network->ladderProgram() ? network->programType() : 1;
    const std::vector<PLC_VAR_PTR> locals = kind == 3 || kind == 4 ? pouVars() : std::vector<PLC_VAR_PTR>();
    if (!convertOperand(this, operand, pinType, plc, locals, &converted, ilBefore, ilAfter, attribute, &errors,
                        fbInstances())) {
        if (errors.isEmpty())
            reportCallError(10, trText("Invalid operand: %1").arg(operand));
        for (QString e : errors) {
            // The prefix of six characters is cut off because reportCallError formats the message
            // anew.
            if (e.startsWith(QLatin1String("Error:"), Qt::CaseInsensitive))
                e = e.mid(6);
            reportCallError(10, e.trimmed());
        }
        return false;
    }
    operand = converted;
    return true;
}

// Moves a write-back target out of the temporaries below the call's bounds. Take range start 0,
// wordBound 40 and the one-word target SD12: if register 45 is allocated, the operand becomes SD45
// and "MOV SD45 SD12" is added after the call. An in-out also gets "MOV SD12 SD45" before it, so
// that the block starts from the current value. Targets outside the range, or not a plain SD or SM
// number, pass unchanged.
bool CallBoxCell::writeBackOperand(PLC *plc, QString &operand, const PLC_DataType &pinType, int wordBound,
                                        int bitBound, bool inOut, QStringList *ilBefore, QStringList *ilAfter,
                                        QString *errorOut) const
{
    if (!plc || operand.isEmpty() || operand == QLatin1String("0"))
        return true;
    // Leading asterisks are dropped for the range test alone; the move lines use the operand with
    // them.
    QString bare = operand;
    while (bare.startsWith(QLatin1Char('*')))
        bare.remove(0, 1);
    const bool word = bare.startsWith(QLatin1String("SD"), Qt::CaseInsensitive);
    const bool bit = bare.startsWith(QLatin1String("SM"), Qt::CaseInsensitive);
    if (!word && !bit)
        return true;
    bool isNumber = false;
    const int n = bare.mid(2).toInt(&isNumber);
    if (!isNumber || n < plc->tempRangeBegin() || n >= plc->tempRangeEnd() || n >= (word ? wordBound : bitBound))
        return true;
    auto fail = [&] {
        if (errorOut)
            *errorOut = trText("Call write-back target %1 lies in the saved temporary range [start, bound); spill it "
                               "to a temporary at or above the call bound, or pass a non-temporary variable.")
                            .arg(operand);
        return false;
    };
    // There is no move for flags here, so an SM target in the range is refused. So are types that
    // are not one or two words wide, and a target for which no register could be allocated.
    if (bit)
        return fail();
    const int words = pinType.wordCount();
    if (words != 1 && words != 2)
        return fail();
    const int spare = plc->allocTempRegisters(words);
    if (spare < 0)
        return fail();
    const QString temp = QStringLiteral("SD%1").arg(spare);
    const QString move = words == 1 ? QStringLiteral("MOV") : QStringLiteral("DMOV");
    if (inOut && ilBefore)
        ilBefore->append(QStringLiteral("%1 %2 %3").arg(move, operand, temp));
    if (ilAfter)
        ilAfter->append(QStringLiteral("%1 %2 %3").arg(move, temp, operand));
    operand = temp;
    return true;
}

bool CallBoxCell::checkOperands(PLC *plc)
{
    if (!plc)
        return false;
    if (callKind != 0 && callKind != 1)
        return false;
    const QString kindText = callKind == 0 ? QStringLiteral("FB") : QStringLiteral("FC");
    const QString name = functionName();
    // The state of the definition is settled before the pins are looked at, since pin errors would
    // mean little on a box that no longer matches its block.
    const int status = syncStatus();
    if (status == 2) {
        reportCallError(1, QStringLiteral("%1 '%2': %3").arg(kindText, name,
                                                             trText("definition was modified; call site is out of "
                                                                    "sync: choose \"Update from Definition\" in the "
                                                                    "box's context menu")));
        return false;
    }
    if (status == 1) {
        reportCallError(2, QStringLiteral("%1 '%2': %3").arg(kindText, name,
                                                             trText("source block is missing; call cannot be synchronized")));
        return false;
    }
    // Its ports are not those of a block whose declarations are refused: the refusal is the fault.
    const ProjectLookup *project = host() ? host()->projectLookup() : nullptr;
    if (const userfunbase *block = isLibraryCall() ? nullptr : calledBlock(project)) {
        if (const QString refusal = block->callRefusal(); !refusal.isEmpty()) {
            reportCallError(1, refusal);
            return false;
        }
    }

    const LDSceneOwner *network = sceneOwner();
    // A bare member name of an enumeration pin fits too: the IL takes its value.
    auto fits = [&](const PortPtr &pin) {
        // One matching type is enough, which lets a pin that accepts several types take an operand
        // of any of them.
        for (const PLC_DataType &t : pin->types) {
            if (isOperandCompatible(network, pin->Refvar, t, PLC_DataType::invalid()) || isBareMember(t, pin->Refvar))
                return true;
        }
        return false;
    };
    // Pin errors set this flag instead of returning at once, so a single check can report faults
    // on several pins.
    bool failed = false;
    const std::vector<PortPtr> pins = allPortItems();
    for (const PortPtr &pin : pins) {
        const QString prefix = QStringLiteral("%1 '%2' port '%3': ").arg(kindText, name, pin->name);
        auto error = [&](int code, const char *reason) {
            reportCallError(code, prefix + trText(reason));
            failed = true;
        };
        const bool unbound = pin->Refvar.isEmpty() || pin->Refvar.contains(kUnbound);
        const bool constant = isConstantLiteral(pin->Refvar);
        const bool inputVar = pin->Refvar.startsWith(QLatin1Char('X'));
        switch (pin->varattribute) {
        case 0:
            if (unbound)
                error(3, "port binding is empty or undefined");
            else if (!fits(pin))
                error(4, "bound value type does not match the port");
            break;
        case 1:
        case 7:
            // A constant is refused before the unbound case is considered. An unbound output
            // merely gives a warning, unlike an unbound input or in-out, and is passed as 0
            // further down.
            if (constant)
                error(18, "output cannot be bound to a constant");
            else if (inputVar)
                error(5, "output cannot be bound to an input (X) variable");
            else if (unbound)
                reportCallWarning(prefix + trText("output binding is empty; the output will have no effect"));
            else if (!fits(pin))
                error(4, "bound value type does not match the port");
            break;
        case 2:
            if (unbound)
                error(3, "port binding is empty or undefined");
            else if (constant || inputVar)
                error(6, "INOUT cannot be a constant or input (X) variable");
            else if (!fits(pin))
                error(4, "bound value type does not match the port");
            break;
        default:
            break;
        }
    }
    if (failed)
        return false;
    if (isLibraryCall())
        return checkLibraryCall(plc);

    // Notes an output or in-out whose conversion waits until the inputs are done. position is its
    // slot in the operand list, so the pin order survives the two passes.
    struct Pending
    {
        int position;
        int attribute;
        PLC_DataType type;
        QString name;
    };
    QStringList operands;
    QStringList before;
    QStringList after;
    std::vector<Pending> pending;
    int pinCount = 0;
    for (const PortPtr &pin : pins) {
        const int a = pin->varattribute;
        if (a != 0 && a != 1 && a != 2 && a != 7)
            continue;
        ++pinCount;
        if (a == 0) {
            QString operand = pin->Refvar;
            if (!checkPinOperand(plc, operand, pin->primaryType(), &before, &after, 0))
                failed = true;
            operands << operand;
        } else if ((a == 1 || a == 7) && (pin->Refvar.isEmpty() || pin->Refvar.contains(kUnbound))) {
            // The zero holds the slot of the unbound output, which still counts in pinCount; no
            // conversion or write-back is done for it.
            operands << QStringLiteral("0");
        } else {
            pending.push_back({int(operands.size()), a, pin->primaryType(), pin->name});
            operands << pin->Refvar;
        }
    }
    // The cursors must be read between the two passes. They become the bounds that
    // writeBackOperand tests against, and what the outputs and in-outs take afterwards shows up as
    // the difference to c1 and s1.
    const int c0 = plc->tempCursor();
    const int s0 = plc->tempFlagCursor();
    for (const Pending &p : pending) {
        QString operand = operands[p.position];
        if (!checkPinOperand(plc, operand, p.type, &before, &after, p.attribute)) {
            failed = true;
            continue;
        }
        QString error;
        if (!writeBackOperand(plc, operand, p.type, c0, s0, p.attribute == 2, &before, &after, &error)) {
            reportCallError(10, QStringLiteral("%1 '%2' port '%3': %4").arg(kindText, name, p.name, error));
            failed = true;
        }
        operands[p.position] = operand;
    }
    const int c1 = plc->tempCursor();
    const int s1 = plc->tempFlagCursor();
    // This method writes cmd only past this point, so a failed conversion does not replace the
    // earlier command with a partial one.
    if (failed)
        return false;

    cmd.ilBefore = before;
    cmd.ilAfter = after;
    cmd.mnemonic = kindText;
    // Seven header operands precede the pins. Block 2, call 5, c0 40, s0 10, c1 42, s1 10 and
    // three pins give "K2 K5 K40 K10 K2 K0 K3", followed by the three pin operands.
    QStringList all = {QStringLiteral("K%1").arg(quint16(userFunInfo->blockNumber)),
                       QStringLiteral("K%1").arg(quint16(userFunInfo->callIndex)),
                       QStringLiteral("K%1").arg(c0),
                       QStringLiteral("K%1").arg(s0),
                       QStringLiteral("K%1").arg(std::max(0, c1 - c0)),
                       QStringLiteral("K%1").arg(std::max(0, s1 - s0)),
                       QStringLiteral("K%1").arg(pinCount)};
    all += operands;
    cmd.operands = all;
    if (callKind == 1)
        titleSuffix = QStringLiteral("K%1").arg(userFunInfo->callIndex);
    cmd.ilOperandText = all.join(QLatin1Char(' '));
    // Binding works from the pin texts, which the conversion above left alone because it changed
    // copies; the converted registers are not what gets looked up.
    bindOperands(plc);
    return true;
}

// Takes the arguments in the order of allPortItems, so in-outs come before outputs. With fewer
// arguments than pins the remaining pins keep their text, and extra arguments are ignored.
// Variables are not bound again here; that is left to bindOperands.
void CallBoxCell::setAllArgs(const QStringList &args)
{
    const std::vector<PortPtr> pins = allPortItems();
    for (size_t i = 0; i < pins.size() && int(i) < args.size(); ++i)
        pins[i]->Refvar = args.at(int(i));
}
