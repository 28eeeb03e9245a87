/*
 * Keeps the process-wide catalogue of instruction definitions and device areas, and answers
 * lookups and range checks from it. Definitions are filed by family through registerInstruction,
 * which also indexes the first position of each name; findInstruction and instructionList then
 * read those lists. The catalogue owns what it is given, so the plain pointers it hands out live
 * until the matching clear function runs. Inside a definition the pin list and the cached overload
 * choices are derived from the parameters and overloads, so each method that changes those must
 * refresh or empty them.
 */
#include "PLCFun.h"

#include "ConstantSyntax.h"
#include "OperandSyntax.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <memory>
#include <vector>

namespace K = PLC_TypeKind;

PLCFun::PLCFun(const QString &groupName, const QString &name, quint16 code, qint32 sNum, quint32 family,
               bool visible)
    : m_family(family), m_groupName(groupName), m_visible(visible), m_name(name), m_sNum(sNum), m_code(code)
{
}

// The catalogues' group names, in both languages' device descriptions: the palettes show them translated.
const char *const catalogueGroupNames[] = {
    QT_TRANSLATE_NOOP("InstructionGroup", "Arithmetic"),   QT_TRANSLATE_NOOP("InstructionGroup", "Axis"),
    QT_TRANSLATE_NOOP("InstructionGroup", "Bistable"),     QT_TRANSLATE_NOOP("InstructionGroup", "Bit logic"),
    QT_TRANSLATE_NOOP("InstructionGroup", "Bit shift"),    QT_TRANSLATE_NOOP("InstructionGroup", "Clock"),
    QT_TRANSLATE_NOOP("InstructionGroup", "Compare contact"), QT_TRANSLATE_NOOP("InstructionGroup", "Compare"),
    QT_TRANSLATE_NOOP("InstructionGroup", "Comparison"),   QT_TRANSLATE_NOOP("InstructionGroup", "Conversion"),
    QT_TRANSLATE_NOOP("InstructionGroup", "Counter"),      QT_TRANSLATE_NOOP("InstructionGroup", "Data move"),
    QT_TRANSLATE_NOOP("InstructionGroup", "Edge"),         QT_TRANSLATE_NOOP("InstructionGroup", "Hardware"),
    QT_TRANSLATE_NOOP("InstructionGroup", "Logic"),        QT_TRANSLATE_NOOP("InstructionGroup", "Numeric"),
    QT_TRANSLATE_NOOP("InstructionGroup", "Program flow"), QT_TRANSLATE_NOOP("InstructionGroup", "Real"),
    QT_TRANSLATE_NOOP("InstructionGroup", "Request"),      QT_TRANSLATE_NOOP("InstructionGroup", "Rotation and shift"),
    QT_TRANSLATE_NOOP("InstructionGroup", "Selection"),    QT_TRANSLATE_NOOP("InstructionGroup", "String"),
    QT_TRANSLATE_NOOP("InstructionGroup", "Strings"),      QT_TRANSLATE_NOOP("InstructionGroup", "Table"),
    QT_TRANSLATE_NOOP("InstructionGroup", "Timer"),
};

// A name is translated only when it stands in catalogueGroupNames, because the translation tool
// collects its source texts from there. A group name outside the table is shown as it is.
QString PLCFun::groupTitle() const
{
    for (const char *name : catalogueGroupNames) {
        if (m_groupName == QLatin1String(name))
            return QCoreApplication::translate("InstructionGroup", name);
    }
    return m_groupName;
}

InstructionParam PLCFun::param(int index) const
{
    if (index < 0 || index >= m_params.size())
        return InstructionParam();
    return m_params.at(index);
}

// An index out of range gives a list with one invalid type, not an empty list. An empty list means
// that the parameter exists and names no types.
QList<PLC_DataType> PLCFun::paramTypes(int index) const
{
    if (index < 0 || index >= m_params.size())
        return {PLC_DataType::invalid()};
    return m_params.at(index).acceptedTypes();
}

// A pin is appended to both lists, which keeps m_pins in parameter order without a rebuild. The
// cached choices depend on the pins and have to go with each change.
void PLCFun::addParam(const InstructionParam &param)
{
    m_params.append(param);
    if (param.isPin())
        m_pins.append(param);
    m_choices.clear();
}

void PLCFun::setParams(const QList<InstructionParam> &params)
{
    m_params = params;
    refreshPins();
}

// m_pins holds copies, so a change made to an element of m_params stays unseen there until this
// has run.
void PLCFun::refreshPins()
{
    m_choices.clear();
    m_pins.clear();
    for (const InstructionParam &param : qAsConst(m_params)) {
        if (param.isPin())
            m_pins.append(param);
    }
}

void PLCFun::addOverload(const QString &name, quint16 code, const QMap<QString, QList<PLC_DataType>> &pinTypes)
{
    InstructionOverload overload{name, code, {}};
    // QMap iterates in key order, which gives the order by pin name that PinTypes promises.
    for (auto it = pinTypes.cbegin(); it != pinTypes.cend(); ++it)
        overload.pinTypes.append({it.key(), it.value()});
    m_overloads.append(overload);
    m_choices.clear();
}

// The code is cut to 16 bits before the comparison, so 65537 finds the overload with code 1. If
// two overloads share a code, the first added is found. The pointer leads into m_overloads and
// must not be kept across a change of that list.
const InstructionOverload *PLCFun::overloadById(qint32 code) const
{
    for (const InstructionOverload &overload : m_overloads) {
        if (overload.code == quint16(code))
            return &overload;
    }
    return nullptr;
}

// Returns a copy, which stays usable after the overload list has changed.
std::optional<InstructionOverload> PLCFun::findOverload(qint32 code) const
{
    if (const InstructionOverload *overload = overloadById(code))
        return *overload;
    return std::nullopt;
}

// Retypes the parameters of this very definition. A pin that the overload does not name, or names
// with an empty type list, keeps the types it had. The pins are rebuilt at the end because they
// are copies of the parameters.
void PLCFun::applyOverload(const PinTypes &pinTypes)
{
    for (InstructionParam &param : m_params) {
        for (const auto &pin : pinTypes) {
            if (pin.first == param.name() && !pin.second.isEmpty()) {
                param.setAcceptedTypes(pin.second);
                break;
            }
        }
    }
    refreshPins();
}

std::vector<PLC_VAR_PTR> catalogueBlockVariables(const PLCFun &definition, qint32 overloadCode)
{
    // Works on a copy, since applyOverload would otherwise retype the shared definition for all
    // later users of the catalogue.
    PLCFun laidOut(definition);
    // Code 0 and a code without an overload both leave the definition's own types in place.
    if (const std::optional<InstructionOverload> overload =
            overloadCode ? definition.findOverload(overloadCode) : std::nullopt)
        laidOut.applyOverload(overload->pinTypes);
    std::vector<PLC_VAR_PTR> variables;
    const QList<InstructionParam> &params = laidOut.params();
    for (int i = 0; i < params.size(); ++i) {
        const InstructionParam &param = params.at(i);
        // The first accepted type decides: a parameter that takes INT or DINT yields an INT
        // variable. Without accepted types there is nothing to choose, and the variable is made
        // from name and attribute alone.
        PLC_VAR_PTR var = param.acceptedTypes().isEmpty()
                              ? std::make_shared<PLC_Var>(param.name(), param.attribute())
                              : std::make_shared<PLC_Var>(nullptr, param.name(), param.acceptedTypes().first());
        var->setKind(param.attribute());
        var->setId(i);
        variables.push_back(var);
    }
    return variables;
}

PLC_DataType PLCFun::operandType(int index, const QString &operand) const
{
    if (index < 0 || index >= m_params.size() || m_params.at(index).acceptedTypes().isEmpty())
        return PLC_DataType::invalid();
    const QList<PLC_DataType> &types = m_params.at(index).acceptedTypes();
    // For a bit device the place of BOOL in the list does not matter: M5 against WORD, BOOL gives
    // BOOL. If BOOL is not accepted, the first type is used as for other operands.
    if (isBitOperand(operand)) {
        for (const PLC_DataType &type : types) {
            if (type.kind() == K::Bool)
                return type;
        }
    }
    const PLC_DataType &first = types.first();
    switch (first.kind()) {
    case K::Pointer:
    case K::Reference:
    case K::Deref:
    case K::Array:
        return elementTypeOf(first);
    default:
        return first;
    }
}

namespace {

// The vectors own their entries. The hashes store positions in the vectors, not pointers, so a
// vector and its hash must be filled and cleared together.
struct Catalogue
{
    std::vector<std::unique_ptr<PLCFun>> functionBlocks;
    std::vector<std::unique_ptr<PLCFun>> functions;
    std::vector<std::unique_ptr<PLCFun>> instructions;
    // The position of the first definition of each name in its list: lookups by name are a
    // large part of a compile.
    QHash<QString, int> firstFunctionBlock;
    QHash<QString, int> firstFunction;
    QHash<QString, int> firstInstruction;
    std::vector<std::unique_ptr<DeviceParam>> deviceParams;
    // The same objects as in deviceParams, as plain pointers, so that deviceParamList can return a
    // reference without building a list.
    QList<DeviceParam *> deviceParamView;
    quint64 revision = 0;
};

// The static is built on the first call, so the catalogue is ready however early in program start
// something registers with it.
Catalogue &catalogue()
{
    static Catalogue lists;
    return lists;
}

int firstDigitIndex(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isDigit())
            return i;
    }
    return -1;
}

} // namespace

// Takes ownership when it returns true; on false the definition still belongs to the caller. A
// pointer may be registered only once, because each list entry deletes what it holds.
bool registerInstruction(PLCFun *definition, quint32 families)
{
    if (!definition)
        return false;
    Catalogue &lists = catalogue();
    ++lists.revision;
    auto appendFirst = [definition](std::vector<std::unique_ptr<PLCFun>> &list, QHash<QString, int> &first) {
        // Runs before the append, while the list's size is still the position the new entry will
        // get. A later definition of the same name is stored too, but the index keeps pointing at
        // the first.
        if (!first.contains(definition->name()))
            first.insert(definition->name(), int(list.size()));
        list.emplace_back(definition);
    };
    // A definition goes into one list only. With several flags set, function block wins over
    // function, and function over instruction: flags 6 (2 and 4) file it as a function block.
    if (families & InstructionFamily::FunctionBlock)
        appendFirst(lists.functionBlocks, lists.firstFunctionBlock);
    else if (families & InstructionFamily::Function)
        appendFirst(lists.functions, lists.firstFunction);
    else if (families & InstructionFamily::Instruction)
        appendFirst(lists.instructions, lists.firstInstruction);
    else
        return false;
    return true;
}

quint64 instructionListsRevision() { return catalogue().revision; }

// The order is fixed as function blocks, functions, instructions, whatever way the flags were
// combined, and registration order within each.
QList<PLCFun *> instructionList(quint32 families)
{
    QList<PLCFun *> result;
    const Catalogue &lists = catalogue();
    auto appendAll = [&result](const std::vector<std::unique_ptr<PLCFun>> &list) {
        for (const auto &definition : list)
            result.append(definition.get());
    };
    if (families & InstructionFamily::FunctionBlock)
        appendAll(lists.functionBlocks);
    if (families & InstructionFamily::Function)
        appendAll(lists.functions);
    if (families & InstructionFamily::Instruction)
        appendAll(lists.instructions);
    return result;
}

PLCFun *findInstruction(const QString &name, quint32 families)
{
    // Conversion names such as INT_TO_REAL share the one ANYTO definition. This comes before the
    // family filter, so the families asked for play no part.
    if (isConversionName(name))
        return findAnyToDefinition();
    // In instructionList's order: in each list the first definition named so or whose pulse form
    // (name + "P") the name is.
    const Catalogue &lists = catalogue();
    // A null list marks a family that was not asked for.
    const std::pair<const std::vector<std::unique_ptr<PLCFun>> *, const QHash<QString, int> *> searched[] = {
        {families & InstructionFamily::FunctionBlock ? &lists.functionBlocks : nullptr, &lists.firstFunctionBlock},
        {families & InstructionFamily::Function ? &lists.functions : nullptr, &lists.firstFunction},
        {families & InstructionFamily::Instruction ? &lists.instructions : nullptr, &lists.firstInstruction},
    };
    const bool pulseForm = name.endsWith(QLatin1Char('P'));
    const QString base = pulseForm ? name.chopped(1) : QString();
    for (const auto &[list, first] : searched) {
        if (!list)
            continue;
        const int exact = first->value(name, -1);
        const int pulse = pulseForm ? first->value(base, -1) : -1;
        // The earlier position wins when both forms exist: for MOVP, with MOV at 3 and MOVP at 7,
        // the definition at 3 is returned. This equals a walk through the list that accepts either
        // form.
        const int at = exact < 0 ? pulse : pulse < 0 ? exact : qMin(exact, pulse);
        if (at >= 0)
            return (*list)[std::size_t(at)].get();
    }
    return nullptr;
}

// Searches only the instructions and ignores letter case. The result is null if no such definition
// is registered.
PLCFun *findAnyToDefinition()
{
    for (const auto &definition : catalogue().instructions) {
        if (definition->name().compare(QLatin1String("ANYTO"), Qt::CaseInsensitive) == 0)
            return definition.get();
    }
    return nullptr;
}

bool isConversionName(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t.compare(QLatin1String("any_to_any"), Qt::CaseInsensitive) == 0)
        return true;
    const int at = t.indexOf(QLatin1String("_TO_"), 0, Qt::CaseInsensitive);
    // Rejects both a missing separator (-1) and a text that starts with it (0), which would leave
    // no source type.
    if (at <= 0)
        return false;
    const QString source = t.left(at).trimmed();
    // The separator is four characters long: in INT_TO_REAL it stands at 3, so the target starts
    // at 7.
    const QString target = t.mid(at + 4).trimmed();
    return !source.isEmpty() && !target.isEmpty() && PLC_DataType::fromDeclarationText(source).isValid()
           && PLC_DataType::fromDeclarationText(target).isValid();
}

void clearInstructionDefs()
{
    Catalogue &lists = catalogue();
    // Whoever kept pointers from the lists learns from the new revision that they are no longer
    // valid.
    ++lists.revision;
    lists.functionBlocks.clear();
    lists.functions.clear();
    lists.instructions.clear();
    lists.firstFunctionBlock.clear();
    lists.firstFunction.clear();
    lists.firstInstruction.clear();
}

// Takes ownership and ignores null. Device areas do not count towards the revision, which follows
// the instruction definitions alone.
void addDeviceParam(DeviceParam *param)
{
    if (!param)
        return;
    Catalogue &lists = catalogue();
    lists.deviceParams.emplace_back(param);
    lists.deviceParamView.append(param);
}

const QList<DeviceParam *> &deviceParamList()
{
    return catalogue().deviceParamView;
}

// The area is the text before the first digit, so D100 and plain D both find the area named D. The
// comparison respects letter case, and the first area of a name wins.
static const DeviceParam *deviceParamFor(const QString &text)
{
    const int digit = firstDigitIndex(text);
    const QString area = digit < 0 ? text : text.left(digit);
    for (const DeviceParam *param : catalogue().deviceParamView) {
        if (param->name == area)
            return param;
    }
    return nullptr;
}

// An unknown area gives -1 for both ends. For a known one the second number is the first that lies
// outside.
QPair<qint32, qint32> deviceParamRange(const QString &operand)
{
    if (const DeviceParam *param = deviceParamFor(operand))
        return {param->lowerBound, param->value};
    return {-1, -1};
}

// The text serves only to find the area; the number comes separately because the caller knows
// whether it was written in octal or decimal. With bounds 0 and 100, 99 is inside and 100 is not.
bool isInDeviceRange(const QString &text, qint64 number)
{
    const DeviceParam *param = deviceParamFor(text);
    return param && number >= param->lowerBound && number < param->value;
}

void clearDeviceParams()
{
    Catalogue &lists = catalogue();
    // The view points at objects that deviceParams owns, so both must be emptied together.
    lists.deviceParamView.clear();
    lists.deviceParams.clear();
}

// What follows the first such letter must be a whole number from 0 to 7. Further text after the
// digits makes the conversion fail and the operand is refused.
static bool indexDigitsInRange(const QString &operand, QChar letter)
{
    const int at = operand.indexOf(letter);
    bool ok = false;
    const int index = operand.mid(at + 1).toInt(&ok);
    return at >= 0 && ok && index >= 0 && index <= 7;
}

bool checkOperandRange(const QString &operand)
{
    const QString u = operand.toUpper();
    const int digit = firstDigitIndex(u);
    // Constants, labels and interrupts have no device area to be measured against, so they pass
    // before any lookup.
    if (isTypedConstant(operand) || isDecimalConstant(u) || isRealLiteral(u) || isStringLiteral(u)
        || isLabelOperand(u) || isInterruptOperand(u) || isHexConstant(u))
        return true;
    // X and Y are numbered in octal, also as the first bit of a group.
    const auto octal = [](const QString &device) {
        return device.startsWith(QLatin1Char('X')) || device.startsWith(QLatin1Char('Y'));
    };
    if (isKnOperand(u)) {
        // After the two characters of the group size comes the first bit: K4X10 leaves X10, which
        // is read in octal as number 8.
        const QString device = u.mid(2);
        return isInDeviceRange(device.left(1), device.mid(1).toLongLong(nullptr, octal(device) ? 8 : 10));
    }
    if (isTimerCounterOperand(u) || isBRegisterOperand(u) || isWordOperand(u))
        return isInDeviceRange(u, u.mid(digit).toLongLong());
    if (isBitOperand(u))
        return isInDeviceRange(u, u.mid(digit).toLongLong(nullptr, octal(u) ? 8 : 10));
    if (isWordBitOperand(u)) {
        // Only the word in front of the point names the device: D10.3 is looked up as D10 with
        // number 10.
        const QString word = u.left(u.indexOf(QLatin1Char('.')));
        return isInDeviceRange(word, word.mid(firstDigitIndex(word)).toLongLong());
    }
    if (hasZIndex(operand))
        return indexDigitsInRange(operand, QLatin1Char('Z'));
    if (hasVIndex(operand))
        return indexDigitsInRange(operand, QLatin1Char('V'));
    return false;
}
