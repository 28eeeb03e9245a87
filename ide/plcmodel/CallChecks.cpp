/*
 * Checks the arguments of a call against the pins of a definition and picks the overload with the
 * highest total score. Formal calls bind arguments by pin name, positional calls by order, and
 * both hand their check to resolveCall, which tries it on the overloads. The resolve functions
 * return pointers into the definition, which must therefore outlive the result, while the match
 * functions build a separate copy carrying the winner's types. Positional results are also
 * remembered in the definition by the shape of the arguments, so a repeated call can skip the
 * scoring.
 */
#include "CallChecks.h"

#include "TextMemo.h"
#include "TypeCompatibility.h"

#include <QCoreApplication>
#include <QVarLengthArray>

namespace K = PLC_TypeKind;

namespace {

// The context name is the key under which the translations are looked up, so changing it loses
// them.
QString tr(const char *text)
{
    return QCoreApplication::translate("CallChecks", text);
}

// Types that print alike are listed once, and a type without text shows as <?>, so the message
// never has an empty place.
QString typeListText(const QList<PLC_DataType> &types)
{
    QStringList texts;
    for (const PLC_DataType &type : types) {
        const QString text = type.toText().isEmpty() ? QStringLiteral("<?>") : type.toText();
        if (!texts.contains(text))
            texts.append(text);
    }
    return texts.isEmpty() ? QStringLiteral("<?>") : texts.join(QStringLiteral(" | "));
}

QString variableName(const PLC_VAR_PTR &variable)
{
    return variable ? variable->name() : QStringLiteral("<?>");
}

QString variableTypeText(const PLC_VAR_PTR &variable)
{
    if (!variable)
        return QStringLiteral("<?>");
    const QString text = variable->dataType().toText();
    return text.isEmpty() ? QStringLiteral("<?>") : text;
}

QString withDetail(QString message, const QString &detail)
{
    if (!detail.isEmpty())
        message += QLatin1Char(' ') + detail;
    return message;
}

// All texts go into a single arg call, which fills the places in one pass. A name that itself
// contains %1 is therefore not filled in again.
QString inputMismatch(const QString &name, const QString &context, const PLC_VAR_PTR &variable,
                      const InstructionParam &pin, const QString &detail)
{
    return withDetail(tr("Input parameter '%1' type mismatch %2: actual '%3' (%4), expected %5 for pin '%1'.")
                          .arg(name, context, variableName(variable), variableTypeText(variable),
                               typeListText(pin.acceptedTypes())),
                      detail);
}

// Ignores case and returns the first match, or -1 when no pin has the name.
int findPin(const QList<InstructionParam> &pins, const QString &name)
{
    for (int i = 0; i < pins.size(); ++i) {
        if (pins.at(i).name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList pinNames(const QList<InstructionParam> &pins)
{
    QStringList names;
    for (const InstructionParam &pin : pins)
        names.append(pin.name());
    return names;
}

// The pins of a formal call in two lists, each in declaration order. They are copies, so indexes
// into them are not indexes into the definition's own list.
struct Pins
{
    QList<InstructionParam> inputs;
    QList<InstructionParam> outputs;
};

// Per call, on the stack: a call has a few pins and arguments.
using PinPointers = QVarLengthArray<const InstructionParam *, 8>;
using ArgumentTypes = QVarLengthArray<PLC_DataType, 4>;

// The pins a positional call binds, in order: those that are no outputs. They point into the
// definition's own pin list, which the caller keeps.
PinPointers positionalPins(const QList<InstructionParam> &pins)
{
    PinPointers inputs;
    inputs.reserve(pins.size());
    for (const InstructionParam &pin : pins) {
        // VAR_IN_OUT pins stay in the list and take a positional argument just as inputs do.
        if (pin.attribute() != PLC_VarKind::Output)
            inputs.push_back(&pin);
    }
    return inputs;
}

// The definition keeps its outputs in inputParams as well, so the attribute decides. VAR_IN_OUT
// pins go to the inputs, because a call passes them with ':='.
Pins splitPins(const PLCFun &definition)
{
    Pins pins;
    for (const InstructionParam &pin : definition.inputParams()) {
        if (pin.attribute() == PLC_VarKind::Output)
            pins.outputs.append(pin);
        else
            pins.inputs.append(pin);
    }
    return pins;
}

// The resolved copy: the winner's code, its types on the pins, and it alone.
void resolveDefinition(const ResolvedCall &call, PLCFun *resolved)
{
    *resolved = *call.definition;
    const InstructionOverload *winner = call.overload;
    // A definition without overloads is already complete as a plain copy.
    if (!winner)
        return;
    resolved->setCode(winner->code);
    resolved->applyOverload(winner->pinTypes);
    resolved->setOverloads({*winner});
}

// Runs the check once per overload (or once without one) and keeps the best strictly higher
// score. No argument scores above an exact match, so an overload that matches every argument
// exactly can't be beaten by a later one: the search stops there.
// The checks run without messages first: most calls match, and the texts of the
// overloads that lose are costly and thrown away. Only a call that fails is checked
// again, collecting them.
template <typename Check, typename Fallback>
bool resolveCall(const PLCFun &definition, int perfect, Check check, Fallback fallback, ResolvedCall *resolved,
                 QStringList *messages)
{
    // The winner stays null when the definition has no overloads, and callers take that as the
    // declared types applying.
    const InstructionOverload *winner = nullptr;
    bool ok = false;
    if (definition.overloads().isEmpty()) {
        int score = 0;
        ok = check(nullptr, &score, nullptr);
    } else {
        // Starts below zero because a call without arguments scores 0 and must still be able to
        // win. The comparison is strict, so a tie stays with the earlier overload: scores of 12,
        // 17 and 17 select the second.
        int best = -1;
        for (const InstructionOverload &overload : definition.overloads()) {
            int score = 0;
            if (check(&overload, &score, nullptr) && score > best) {
                best = score;
                winner = &overload;
                // For a call without arguments perfect is 0, so the first overload that passes
                // ends the search.
                if (best >= perfect)
                    break;
            }
        }
        ok = best >= 0;
    }
    if (ok) {
        // Only pointers are stored. They refer to the definition and to an entry of its overload
        // list, so changing that list makes the result invalid.
        if (resolved)
            *resolved = ResolvedCall{&definition, winner};
        return true;
    }
    // Without a message list the second pass would have no effect on the outcome.
    if (!messages)
        return false;
    QStringList collected;
    if (definition.overloads().isEmpty()) {
        int score = 0;
        check(nullptr, &score, &collected);
    } else {
        for (const InstructionOverload &overload : definition.overloads()) {
            // Each overload collects into a list of its own, so that its code can be put in front
            // of its messages before they are merged.
            QStringList own;
            int score = 0;
            check(&overload, &score, &own);
            for (const QString &message : qAsConst(own))
                addUniqueMessage(&collected, QStringLiteral("[Overload %1] %2").arg(overload.code).arg(message));
        }
    }
    // Used when the checks refused the call without giving a text, so that a failed call leaves at
    // least one message.
    if (collected.isEmpty())
        collected.append(fallback());
    *messages = collected;
    return false;
}

// The types a pin takes under an overload, read in place: every argument of every overload asks.
const QList<PLC_DataType> &pinTypesOf(const QString &pinName, const InstructionOverload *overload,
                                      const InstructionParam &pin)
{
    // The name is compared with case, which works because callers pass the pin's own name and not
    // the one written in the call. A pin the overload does not list keeps its declared types. The
    // result is a reference into the overload or the pin, so both have to outlive its use.
    if (overload) {
        for (const auto &entry : overload->pinTypes) {
            if (entry.first == pinName)
                return entry.second;
        }
    }
    return pin.acceptedTypes();
}

// The operand text an argument's type check reads.
QString checkedOperandText(const PLC_VAR_PTR &variable, const InstructionParam &pin, bool allowConversions)
{
    if (!variable)
        return QString();
    // The order of these tests matters: a VAR_IN_OUT pin reads the address even when conversions
    // are off, while other pins then read the name.
    if (pin.attribute() == PLC_VarKind::InOut)
        return variable->address();
    if (!allowConversions)
        return variable->name();
    // At an output the value flows from the pin to the variable, so the variable's text is not the
    // source operand and must not be taken for a literal.
    return pin.attribute() == PLC_VarKind::Output ? QString() : variable->address();
}

bool isFloatKind(qint32 kind)
{
    return kind == K::Real || kind == K::Lreal;
}

// Where a call mixes integers and REALs the REAL overload wins, as IEC 61131-3 has it: a REAL
// that reaches an integer pin would lose its fraction, so that conversion ranks below all others,
// and an integer constant reaches a REAL pin as a REAL constant.
int numericCallScore(const PLC_DataType &source, const PLC_DataType &target, const SourceOperand &operand,
                     int score)
{
    // Both directions of a call use this: at an output the pin's type is the source and the
    // variable's type the target.
    const qint32 from = effectiveTypeKind(source);
    const qint32 to = effectiveTypeKind(target);
    // Lowers a score but never raises one: a REAL to integer conversion already at Lossy or below
    // passes unchanged.
    if (score > CompatibilityScore::Lossy && isFloatKind(from) && !isFloatKind(to))
        return CompatibilityScore::Lossy;
    qint64 value = 0;
    // Lifts a refusal for a literal such as 5 on a REAL pin. A variable of an integer type is no
    // literal, so its refusal stands.
    if (score == CompatibilityScore::Refused && isFloatKind(to) && !isFloatKind(from)
        && operand.isConstantLiteral() && !operand.isRealLiteral() && operand.integerValue(&value))
        return CompatibilityScore::Implicit;
    return score;
}

// type is the variable's type, read once by a caller that scores one argument against many overloads.
int scoreArgument(const PLC_VAR_PTR &variable, const PLC_DataType &type, const SourceOperand &operand,
                  const InstructionParam &pin, const QList<PLC_DataType> &acceptedTypes, bool allowConversions,
                  QString *detail)
{
    // Clears text left from an earlier argument, so that it can't show up in this one's message.
    if (detail)
        detail->clear();
    // A score of 0 means refusal throughout, and a missing variable is refused before its type or
    // name is read.
    if (!variable) {
        if (detail)
            *detail = tr("No variable is bound to pin '%1'.").arg(pin.name());
        return 0;
    }
    // A VAR_IN_OUT pin ignores allowConversions: the variable itself is passed, so nothing short
    // of 10 is accepted and a 9 is refused just like a 0.
    if (pin.attribute() == PLC_VarKind::InOut) {
        if (hasConstantValue(variable)) {
            if (detail)
                *detail = tr("VAR_IN_OUT pin '%1' requires a variable (L-value), not a constant or literal.")
                              .arg(pin.name());
            return 0;
        }
        for (const PLC_DataType &accepted : acceptedTypes) {
            if (checkTypeCompatibility(type, accepted, operand) == 10)
                return 10;
        }
        if (detail)
            *detail = tr("VAR_IN_OUT pin '%1' requires strict type match: actual '%2' (%3), expected %4.")
                          .arg(pin.name(), variable->name(), type.toText(), typeListText(acceptedTypes));
        return 0;
    }
    int best = 0;
    QString reason;
    // With no detail wanted the compatibility check gets a null pointer, which keeps the silent
    // first pass from asking for reasons.
    QString *const wanted = detail ? &reason : nullptr;
    // The best accepted type counts. A pin whose list is empty leaves the score at 0 and so
    // refuses the argument.
    for (const PLC_DataType &accepted : acceptedTypes) {
        int score = 0;
        // Without conversions the score is all or nothing: 10 for a strict match, otherwise 0.
        if (!allowConversions)
            score = checkTypeCompatibility(type, accepted, operand, wanted) == 10 ? 10 : 0;
        else if (pin.attribute() == PLC_VarKind::Output)
            score = numericCallScore(accepted, type, operand, checkTypeCompatibility(accepted, type, operand, wanted));
        else
            score = numericCallScore(type, accepted, operand, checkTypeCompatibility(type, accepted, operand, wanted));
        best = qMax(best, score);
    }
    // The reason may come from one accepted type while another one matched, so the callers here
    // read it only when the score is 0.
    if (detail)
        *detail = reason;
    return best;
}

// The source operands of positional arguments, one per argument; the pin of an argument is the
// same under every overload.
ArgumentTypes argumentTypes(const std::vector<PLC_VAR_PTR> &arguments)
{
    // A missing argument gets a default type to keep the indexes in step with the arguments.
    // Scoring refuses it later because its variable is null.
    ArgumentTypes types;
    types.reserve(int(arguments.size()));
    for (const PLC_VAR_PTR &argument : arguments)
        types.push_back(argument ? argument->dataType() : PLC_DataType());
    return types;
}

std::vector<SourceOperand> positionalOperands(const std::vector<PLC_VAR_PTR> &arguments,
                                              const PinPointers &pins,
                                              bool allowConversions)
{
    std::vector<SourceOperand> operands;
    // Without pins there is no pin to read an operand for. The list is then shorter than the
    // arguments, which is why walkPositional tests for pins before it indexes the operands.
    if (pins.empty())
        return operands;
    operands.reserve(arguments.size());
    // Arguments beyond the last pin belong to the last pin: with 3 pins, the argument at index 4
    // is read for pin 2.
    for (size_t i = 0; i < arguments.size(); ++i)
        operands.emplace_back(
            checkedOperandText(arguments[i], *pins[int(qMin(i, size_t(pins.size() - 1)))], allowConversions));
    return operands;
}

} // namespace

// A null list is accepted, so a check can run its failure path silently. Repeated texts are
// dropped and the first one keeps its place.
void addUniqueMessage(QStringList *messages, const QString &text)
{
    if (messages && !text.isEmpty() && !messages->contains(text))
        messages->append(text);
}

QString callContextText(const QString &definitionName)
{
    return definitionName.isEmpty() ? tr("in formal call") : tr("in call to %1").arg(definitionName);
}

// Returns a copy, so callers outside don't depend on how long the overload or the pin lives.
QList<PLC_DataType> allowedPinTypes(const QString &pinName, const InstructionOverload *overload,
                                    const InstructionParam &pin)
{
    return pinTypesOf(pinName, overload, pin);
}

// Builds the operand anew for each call. Code that scores one argument against many overloads
// should prepare type and operand once, as the positional walk does.
int checkArgumentType(const PLC_VAR_PTR &variable, const InstructionParam &pin,
                      const QList<PLC_DataType> &acceptedTypes, bool allowConversions, QString *detail)
{
    return scoreArgument(variable, variable ? variable->dataType() : PLC_DataType(),
                         SourceOperand(checkedOperandText(variable, pin, allowConversions)), pin, acceptedTypes,
                         allowConversions, detail);
}

// Binds the inputs, then looks for omitted ones, then binds the outputs, and stops at the first
// failure. The score is the sum over the bound arguments and means something only when the result
// is true. With a null message list it decides the same way but stays silent.
bool checkFormalArguments(const FormalCall &call, const PLCFun &definition, const InstructionOverload *overload,
                          int *score, QStringList *messages)
{
    *score = 0;
    const QString context = callContextText(definition.name());
    const Pins pins = splitPins(definition);
    QVector<bool> inputUsed(pins.inputs.size(), false);
    QVector<bool> outputUsed(pins.outputs.size(), false);
    // Records the text and returns false, so every refusal below is a single return statement.
    auto fail = [messages](const QString &text) {
        addUniqueMessage(messages, text);
        return false;
    };

    for (const CallArgument &argument : call.inputs) {
        int index = -1;
        if (!argument.pinName.isEmpty()) {
            index = findPin(pins.inputs, argument.pinName);
            // A repeated pin has to be caught before it is marked again, otherwise the second
            // argument would silently add to the score.
            if (index >= 0 && inputUsed[index])
                return fail(tr("Input parameter '%1' cannot be repeated %2.").arg(argument.pinName, context));
            // Tested before the unknown case, because a name that belongs to an output gets a hint
            // about '=>' instead of a list of inputs.
            if (index < 0 && findPin(pins.outputs, argument.pinName) >= 0)
                return fail(tr("Parameter '%1' %2 is an output; assign it with '%1 => <variable>'.")
                                .arg(argument.pinName, context));
            if (index < 0)
                return fail(tr("Unknown input parameter '%1' %2. Valid inputs: %3.")
                                .arg(argument.pinName, context, pinNames(pins.inputs).join(QStringLiteral(", "))));
        } else {
            // An unnamed argument takes the first input still free. With inputs A, B and C and the
            // call (B := x, y, z), y goes to A and z to C.
            index = inputUsed.indexOf(false);
            // On an extensible definition the surplus arguments all share the last input, the one
            // case where an input is bound more than once.
            if (index < 0 && definition.extensible() && !pins.inputs.isEmpty())
                index = pins.inputs.size() - 1;
            if (index < 0)
                return fail(tr("Too many positional input arguments %1.").arg(context));
        }
        inputUsed[index] = true;
        const InstructionParam &pin = pins.inputs.at(index);
        QString detail;
        const int argumentScore = checkArgumentType(argument.variable, pin, pinTypesOf(pin.name(), overload, pin),
                                                    true, messages ? &detail : nullptr);
        if (argumentScore == 0) {
            // The message uses the spelling of the call when there is one, and the pin's declared
            // name for an unnamed argument.
            const QString name = argument.pinName.isEmpty() ? pin.name() : argument.pinName;
            return fail(inputMismatch(name, context, argument.variable, pin, detail));
        }
        *score += argumentScore;
    }

    // Runs after all inputs are bound, since a later argument may still fill an earlier pin. An
    // omitted input passes only if it has a default value.
    for (int i = 0; i < pins.inputs.size(); ++i) {
        if (inputUsed[i])
            continue;
        const InstructionParam &pin = pins.inputs.at(i);
        // Tested before the default value, because a VAR_IN_OUT pin needs a variable to work on
        // even where a default is declared.
        if (pin.attribute() == PLC_VarKind::InOut)
            return fail(tr("Required VAR_IN_OUT parameter '%1' was omitted %2. Pass it explicitly as '%1 := "
                           "<variable>' (cannot rely on default).").arg(pin.name(), context));
        if (pin.defaultValue().isEmpty())
            return fail(tr("Missing required input '%1' %2. Add '%1 := <%3 value>' to the call (parameter has no "
                           "default initial value).")
                            .arg(pin.name(), context, typeListText(allowedPinTypes(pin.name(), overload, pin))));
    }

    // Outputs follow the pattern of the inputs, with two differences: there is no extensible last
    // pin, and an output left out is no error.
    for (const CallArgument &argument : call.outputs) {
        int index = -1;
        if (!argument.pinName.isEmpty()) {
            index = findPin(pins.outputs, argument.pinName);
            if (index >= 0 && outputUsed[index])
                return fail(tr("Output parameter '%1' cannot be repeated %2.").arg(argument.pinName, context));
            // The counterpart of the input case: the name exists on the other side, so the message
            // points to ':='.
            if (index < 0 && findPin(pins.inputs, argument.pinName) >= 0)
                return fail(tr("Parameter '%1' %2 is an input; pass it with '%1 := <value>'.")
                                .arg(argument.pinName, context));
            if (index < 0) {
                const QStringList names = pinNames(pins.outputs);
                return fail(tr("Unknown output parameter '%1' %2. Valid outputs: %3.")
                                .arg(argument.pinName, context,
                                     names.isEmpty() ? tr("(none)") : names.join(QStringLiteral(", "))));
            }
        } else {
            index = outputUsed.indexOf(false);
            if (index < 0)
                return fail(tr("Too many positional output arguments %1.").arg(context));
        }
        outputUsed[index] = true;
        const InstructionParam &pin = pins.outputs.at(index);
        QString detail;
        // The operand is empty for an output, so the score rests on the types of pin and variable.
        const int argumentScore = checkArgumentType(argument.variable, pin, pinTypesOf(pin.name(), overload, pin),
                                                    true, messages ? &detail : nullptr);
        if (argumentScore == 0) {
            const QString name = argument.pinName.isEmpty() ? pin.name() : argument.pinName;
            return fail(withDetail(tr("Output parameter '%1' type mismatch %2: destination type '%3', expected %4 for "
                                      "pin '%1'.")
                                       .arg(name, context, variableTypeText(argument.variable),
                                            typeListText(pin.acceptedTypes())),
                                   detail));
        }
        *score += argumentScore;
    }
    return true;
}

bool resolveFormalCall(const PLCFun *definition, const QList<CallArgument> &inputs, const QList<CallArgument> &outputs,
                       ResolvedCall *resolved, QStringList *messages)
{
    // Returns before the messages are cleared, so with a null definition the caller's list keeps
    // its old content.
    if (!definition)
        return false;
    if (messages)
        messages->clear();
    const FormalCall call{inputs, outputs};
    // The perfect score is an exact match on each argument, so three arguments have to reach three
    // times Exact before the search may stop early.
    const bool ok = resolveCall(
        *definition, CompatibilityScore::Exact * (inputs.size() + outputs.size()),
        [&](const InstructionOverload *overload, int *score, QStringList *own) {
            return checkFormalArguments(call, *definition, overload, score, own);
        },
        [definition] { return tr("No matching overload found for formal call to %1.").arg(definition->name()); },
        resolved, messages);
    if (!ok)
        return false;
    // Changes the caller's own variables, and does so only after the call is resolved. A failed
    // attempt leaves their kinds alone, so another definition can be tried with the same
    // arguments.
    for (const CallArgument &argument : outputs) {
        if (argument.variable)
            argument.variable->setKind(PLC_VarKind::Output);
    }
    return true;
}

// Writes to resolved only on success. Building it copies the whole definition, so callers that
// just need the winner are better served by resolveFormalCall.
bool matchFormalCall(const PLCFun *definition, const QList<CallArgument> &inputs,
                     const QList<CallArgument> &outputs, PLCFun *resolved, QStringList *messages)
{
    ResolvedCall call;
    if (!resolveFormalCall(definition, inputs, outputs, &call, messages))
        return false;
    if (resolved)
        resolveDefinition(call, resolved);
    return true;
}

namespace {

// An elementary type is equal to another exactly when kind and size are.
bool isElementaryKind(qint32 kind)
{
    // Relies on the order of the kinds: Bool to Lreal and Time to Dt have to stay unbroken runs of
    // elementary types.
    return (kind >= K::Bool && kind <= K::Lreal) || (kind >= K::Time && kind <= K::Dt);
}

// What the type checks read of a literal that is not quoted: whether it spells a REAL or an
// integer, and the kinds whose range holds the integer. The answer is the text's alone, and a
// compile asks it of the same few literals at every call: remembered, one table per thread.
quint32 literalShape(const QString &text)
{
    thread_local TextMemo<quint32> remembered(4096);
    return remembered.get(text, [&text] {
        const SourceOperand operand(text);
        qint64 value = 0;
        const bool integer = operand.integerValue(&value);
        quint32 ranges = 0;
        // Sets one bit for each kind whose range holds the value. Text that is no integer skips
        // the loop and leaves the ranges at 0.
        for (qint32 kind = K::Bool; integer && kind <= K::Udint; ++kind)
            ranges |= inConstantRange(value, kind) ? 1u << kind : 0u;
        // Bit 0 says REAL, bit 1 integer, and the ranges begin at bit 4. Text that spells a REAL
        // and no integer gives 1, and two integers that fit the same kinds give the same word.
        return ranges << 4 | (integer ? 2u : 0u) | (operand.isRealLiteral() ? 1u : 0u);
    });
}

// What the resolution reads of the arguments, one word each; false when that is more.
bool positionalShape(const std::vector<PLC_VAR_PTR> &arguments, OverloadChoices::Shape *shape)
{
    // The shape has a fixed number of slots. A longer call is not refused, it just goes through
    // the full scoring each time.
    if (arguments.size() > shape->size())
        return false;
    // The caller hands over the shape without setting it, so slots past the last argument would
    // otherwise hold stray values and equal calls would not compare equal.
    shape->fill(0);
    for (size_t i = 0; i < arguments.size(); ++i) {
        const PLC_VAR_PTR &argument = arguments[i];
        // A missing argument has to reach the full check, which produces the message for it.
        if (!argument)
            return false;
        const PLC_DataType &type = argument->dataType();
        const qint32 kind = type.kind();
        const qint32 bits = type.bitSize();
        // A type with members, or of another kind, is not described by kind and size alone. A size
        // above 255 would run into the constant flag at bit 16.
        if (!isElementaryKind(kind) || !type.members().isEmpty() || bits < 0 || bits > 0xFF)
            return false;
        const QString &address = argument->address();
        quint32 literal = 0;
        if (isConstantLiteral(address)) {
            // literalShape covers unquoted literals only, so a call with a quoted one is scored in
            // full.
            if (address.startsWith(QLatin1Char('"')) || address.startsWith(QLatin1Char('\'')))
                return false;
            // The lowest bit marks a literal as present, which keeps it apart from a variable even
            // when its shape word is 0.
            literal = literalShape(address) << 1 | 1u;
        }
        // A constant and a variable of one type need different words, since a VAR_IN_OUT pin
        // refuses constants. For a constant of 16 bits the lower part is the kind + 4096 + 65536,
        // and the literal's word starts at bit 17.
        const quint64 constant = argument->kind() == PLC_VarKind::Constant ? 1u : 0u;
        // Kind and bits below 256 each, the literal's word below 2^17.
        (*shape)[i] = quint64(kind) | quint64(bits) << 8 | constant << 16 | quint64(literal) << 17;
    }
    return true;
}

} // namespace

// Walks positional arguments against the input pins under one overload (or
// the declared types); the first mismatch ends the walk.
static bool walkPositional(const std::vector<PLC_VAR_PTR> &arguments, const PLCFun &definition,
                           const PinPointers &pins, const std::vector<SourceOperand> &operands,
                           const ArgumentTypes &types,
                           const InstructionOverload *overload, bool allowConversions, int *score,
                           QStringList *messages)
{
    *score = 0;
    // With no arguments the loop does not run, and the walk succeeds with a score of 0.
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (pins.empty())
            return false;
        // Surplus arguments stay on the last pin: 2 pins and 4 arguments use the pins 0, 1, 1, 1.
        const InstructionParam &pin = *pins[int(qMin(i, size_t(pins.size() - 1)))];
        QString detail;
        // Types and operands were prepared once by the caller and are the same under every
        // overload. What changes from one overload to the next is the list of accepted types.
        const int argumentScore = scoreArgument(arguments[i], types[i], operands[i], pin,
                                                pinTypesOf(pin.name(), overload, pin), allowConversions,
                                                messages ? &detail : nullptr);
        if (argumentScore == 0) {
            if (messages) {
                addUniqueMessage(messages, inputMismatch(pin.name(), callContextText(definition.name()), arguments[i],
                                                         pin, detail));
            }
            return false;
        }
        *score += argumentScore;
    }
    return true;
}

// Checks against the declared types alone and does not compare counts: fewer arguments than pins
// can pass, and surplus ones are checked against the last pin. Callers that need the count checked
// use resolvePositionalCall.
bool checkPositionalArguments(const std::vector<PLC_VAR_PTR> &arguments, const PLCFun &definition,
                              bool allowConversions, int *score, QStringList *messages)
{
    // The list is held by name because the pin pointers refer to its elements.
    const QList<InstructionParam> &all = definition.inputParams();
    const PinPointers pins = positionalPins(all);
    return walkPositional(arguments, definition, pins, positionalOperands(arguments, pins, allowConversions),
                          argumentTypes(arguments), nullptr, allowConversions, score, messages);
}

// Works in three steps: the count of arguments, then a choice remembered for their shape, then the
// scoring of all overloads. The first two are cheap and settle the call without parsing an operand
// for the scoring.
bool resolvePositionalCall(const PLCFun *definition, const std::vector<PLC_VAR_PTR> &arguments,
                           ResolvedCall *resolved, bool allowConversions, QStringList *messages)
{
    if (!definition)
        return false;
    if (messages)
        messages->clear();
    const QList<InstructionParam> &all = definition->inputParams();
    const PinPointers pins = positionalPins(all);
    const int p = int(pins.size());
    const int n = int(arguments.size());
    const bool extensible = definition->extensible() && p > 0;
    // With 2 pins a plain definition takes exactly 2 arguments, an extensible one 2 or more.
    // Default values don't help here, since a positional call has to fill each pin that is no
    // output.
    if (!(n == p || (extensible && n >= p))) {
        addUniqueMessage(messages, (extensible ? tr("Positional argument count mismatch in call to %1: expected at "
                                                    "least %2, got %3.")
                                               : tr("Positional argument count mismatch in call to %1: expected %2, "
                                                    "got %3."))
                                       .arg(definition->name()).arg(p).arg(n));
        return false;
    }
    // The usual calls have been resolved before: what the choice reads of their arguments is
    // their shape, and the definition keeps the winner of each shape.
    OverloadChoices::Shape shape;
    // The shape does not record whether conversions are allowed, so strict calls neither read nor
    // store choices. Otherwise a match found with conversions could be returned to a strict call.
    const bool shaped = allowConversions && positionalShape(arguments, &shape);
    const QList<InstructionOverload> &overloads = definition->overloads();
    // A hit is always a success, since failures are not stored. The stored index refers to the
    // overload list of this definition, and kNoOverload stands for a match on the declared types.
    if (const std::optional<int> known = shaped ? definition->overloadChoices().find(shape) : std::nullopt) {
        if (resolved)
            *resolved = {definition, *known == OverloadChoices::kNoOverload ? nullptr : &overloads.at(*known)};
        return true;
    }
    // Prepared once, before the overloads are tried, because parsing the operand texts again for
    // each of them would repeat the same work.
    const std::vector<SourceOperand> operands = positionalOperands(arguments, pins, allowConversions);
    const ArgumentTypes types = argumentTypes(arguments);
    // A local result is needed even when the caller passes no resolved, because the winner is
    // still to be remembered.
    ResolvedCall call;
    const bool ok = resolveCall(
        *definition, CompatibilityScore::Exact * n,
        [&](const InstructionOverload *overload, int *score, QStringList *own) {
            return walkPositional(arguments, *definition, pins, operands, types, overload, allowConversions, score,
                                  own);
        },
        [definition] { return tr("No matching overload found for positional call to %1.").arg(definition->name()); },
        &call, messages);
    if (!ok)
        return false;
    // Failures are not kept: their messages name the arguments. The list holds its overloads
    // apart, so the winner's index is searched.
    if (shaped) {
        // The loop runs while the index is negative, so kNoOverload has to be negative too.
        // Entries are compared by address, which holds because the winner points into this same
        // list.
        int index = OverloadChoices::kNoOverload;
        for (int i = 0; call.overload && i < overloads.size() && index < 0; ++i)
            index = &overloads.at(i) == call.overload ? i : index;
        definition->overloadChoices().remember(shape, index);
    }
    if (resolved)
        *resolved = call;
    return true;
}

// Copies the definition when resolved is given, and leaves it untouched on failure. Use
// resolvePositionalCall where pointers to the definition and its winner are enough.
bool matchPositionalCall(const PLCFun *definition, const std::vector<PLC_VAR_PTR> &arguments, PLCFun *resolved,
                         bool allowConversions, QStringList *messages)
{
    ResolvedCall call;
    if (!resolvePositionalCall(definition, arguments, &call, allowConversions, messages))
        return false;
    if (resolved)
        resolveDefinition(call, resolved);
    return true;
}
