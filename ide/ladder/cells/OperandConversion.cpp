/*
 * Turns the operand text of a ladder cell into the operand used in generated instructions, or
 * reports why it cannot. convertPlainOperand yields a single operand and no extra instructions,
 * while convertOperand can also queue lines before and after the box and take temporary SD
 * registers. Both try a peer PLC's variables first, then locals, globals and function block
 * members, so a local hides a global of the same name. resolveOperandVar and resolveOperandType
 * answer which variable or type a text refers to. A failed conversion may already have recorded
 * remote usage or taken temporaries.
 */
#include "OperandConversion.h"

#include "Element.h"

#include <plcmodel/AccessPath.h>
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/TypeTable.h>

#include <QCoreApplication>
#include <QRegularExpression>

namespace K = PLC_TypeKind;

namespace {

// The messages are looked up in the "Element" translation context, so a text moved to another
// context would no longer find its translation.
QString trText(const char *text)
{
    return QCoreApplication::translate("Element", text);
}

bool isBooleanWord(const QString &text)
{
    const QString upper = text.toUpper();
    return upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE");
}

// Booleans become digits whatever their case, so "true" gives "1" and "False" gives "0"; other
// text passes through unchanged.
QString constantText(const QString &operand)
{
    const QString upper = operand.toUpper();
    if (upper == QLatin1String("TRUE"))
        return QStringLiteral("1");
    if (upper == QLatin1String("FALSE"))
        return QStringLiteral("0");
    return operand;
}

bool isConstantWord(const QString &operand)
{
    return isBooleanWord(operand) || isConstantLiteral(operand);
}

// Names compare without regard to case, null entries are skipped and the first match wins. The
// base must already be cut free of its member or index path.
PLC_VAR_PTR findLocal(const std::vector<PLC_VAR_PTR> &locals, const QString &base)
{
    for (const PLC_VAR_PTR &var : locals) {
        if (var && var->name().compare(base, Qt::CaseInsensitive) == 0)
            return var;
    }
    return nullptr;
}

// Accepts or refuses a type without producing a conversion, which suits convertPlainOperand
// because it has no place to put extra instructions.
bool typesFit(const PLC_DataType &resolved, const PLC_DataType &expected)
{
    // An invalid or wildcard expectation means the caller sets no constraint, so it has to be
    // tested before the comparisons below.
    if (!expected.isValid() || expected.kind() == K::Wildcard)
        return true;
    if (resolved.equals(expected))
        return true;
    // Types that differ still fit when the integer check returns nonzero for their effective
    // kinds.
    return checkImplicitIntegerConversion(effectiveTypeKind(resolved), effectiveTypeKind(expected)) != 0;
}

bool isCompound(const PLC_DataType &type)
{
    return type.kind() == K::Array || type.kind() == K::Struct;
}

int slotOf(const PLC_VAR_PTR &var)
{
    return var->id();
}

// A variable of another PLC learns how this program uses it.
void recordRemoteAccess(PLC *plc, const PLC_VAR_PTR &var, int access)
{
    if (std::find(plc->remoteVars.begin(), plc->remoteVars.end(), var) != plc->remoteVars.end())
        plc->markRemoteUsage(var, access);
}

// Registers for a type, at least one word; -1 when the range is exhausted.
int takeTemps(PLC *plc, int words)
{
    return plc->allocTempRegisters(std::max(1, words));
}

QString tempText(int number)
{
    return QStringLiteral("SD%1").arg(number);
}

// ReadWrite is not counted here, so in-out operands need their own test wherever a direction is
// chosen.
bool isOutputDirection(int direction)
{
    return direction == OperandAccess::Write || direction == OperandAccess::WriteOnly;
}

bool refusesConstant(int direction)
{
    return direction == OperandAccess::Write || direction == OperandAccess::ReadWrite;
}

// An input taken by reference or through a pointer is given its operand's address.
bool passesAddress(const PLC_DataType &paramType, int direction)
{
    // Outputs and in-outs are excluded even when their type is a pointer or reference; those go
    // through the ordinary type comparison in convertParamType.
    return (paramType.kind() == K::Reference || paramType.kind() == K::Pointer) && !isOutputDirection(direction)
           && direction != OperandAccess::ReadWrite;
}

void addMessage(QStringList *messages, const QString &text)
{
    if (messages)
        appendOperandError(messages, text);
}

} // namespace

// A null list is allowed and drops the message, so callers can probe an operand without collecting
// errors.
void appendOperandError(QStringList *errors, const QString &message)
{
    if (errors)
        errors->append(QStringLiteral("Error: %1").arg(message));
}

// Cuts at the first member dot, index bracket or dereference mark, whichever order they come in:
// "a[2].b^" is cut to "a[2]" by the dot and then to "a" by the bracket. Callers take the rest of
// the text, here "[2].b^", as the access path.
QString operandBaseName(const QString &operand)
{
    QString base = operand;
    for (QChar stop : {QLatin1Char('.'), QLatin1Char('['), QLatin1Char('^')}) {
        const int at = base.indexOf(stop);
        if (at >= 0)
            base = base.left(at);
    }
    return base;
}

// Returns 0 when the operand is not a peer's and the caller should go on trying, 1 when it was
// resolved into out, and -1 when it failed and the sink was told. Callers must keep 0 and -1
// apart, or a broken peer reference would be looked up again as a local name.
int resolveRemoteOperand(const QString &operand, const PLC_DataType &expected, PLC *plc, int access, bool checkType,
                         QString *out, const OperandErrorSink &sink)
{
    const int split = operand.lastIndexOf(QLatin1String("::"));
    // Covers both a missing "::", where the index is -1, and a text that starts with it, where the
    // qualifier would be empty.
    if (split <= 0 || !plc)
        return 0;
    const QString qualifier = operand.left(split);
    // A name qualified with this PLC's own name is not remote; it falls through to the caller's
    // later lookups with its qualifier still attached.
    if (qualifier.compare(plc->name, Qt::CaseInsensitive) == 0)
        return 0;
    auto fail = [&](const QString &text) {
        if (sink)
            sink(text);
        return -1;
    };
    if (!plc->projectPlc())
        return fail(trText("Remote operand '%1': multi-PLC exchange requires a project PLC context").arg(operand));
    const QString name = operand.mid(split + 2).trimmed();
    if (name.isEmpty())
        return 0;
    const QString base = operandBaseName(name);
    // For "P2::arr[3]" the base is "arr" and the path "[3]"; the variable is searched as the
    // peer's scoped base name and the path is applied to its type afterwards.
    const QString path = name.mid(base.size());
    const QStringList plcNames = plc->projectPlcNames ? plc->projectPlcNames() : QStringList();
    if (!plcNames.contains(qualifier))
        return fail(trText("Remote operand '%1': peer PLC '%2' is unavailable or invalid").arg(operand, qualifier));
    // The peer variables of this PLC are its remote variables, named with the peer's qualifier.
    PLC_VAR_PTR var;
    const QString scoped = joinScopedName(qualifier, base);
    for (const PLC_VAR_PTR &remote : plc->remoteVars) {
        if (remote && remote->name().compare(scoped, Qt::CaseInsensitive) == 0) {
            var = remote;
            break;
        }
    }
    if (!var)
        return fail(trText("Remote operand '%1': failed to resolve peer variable").arg(operand));
    // Usage is marked before the mapping and path checks, so a variable that fails them is still
    // recorded as used by this program.
    plc->markRemoteUsage(var, access);
    if (var->address().isEmpty())
        return fail(trText("Remote variable '%1': not mapped to a local PLC register (X, Y, M, B, or D)").arg(var->name()));
    const AccessStep step = resolveAccessStep(var->dataType(), path, nullptr);
    if (!step.ok)
        return fail(trText("Operand '%1': invalid member or index path on remote variable '%2'").arg(operand, var->name()));
    // convertPlainOperand asks for this check, while convertOperand passes checkType as false and
    // leaves the type uncompared.
    if (checkType && expected.isValid() && !typesFit(step.type, expected))
        return fail(trText("Operand '%1': type mismatch on remote variable '%2'; expected '%3', resolved '%4'")
                        .arg(operand, var->name(), typeDisplayName(expected), typeDisplayName(step.type)));
    QString applied;
    // The peer variable is reached through its local register, so the member or index offset is
    // applied to that address and no peer name remains in the result.
    if (!applyOperandOffset(var->address(), step, applied))
        return fail(trText("Operand '%1': failed to resolve local register path for remote variable '%2'")
                        .arg(operand, var->name()));
    if (out)
        *out = applied;
    return 1;
}

// Resolves an operand where no helper instructions can be emitted, so a type that does not fit is
// an error here instead of being converted. The order of the tests matters: literals and devices
// are recognised before names, and a failure appends its message to errors.
bool convertPlainOperand(Element *, const QString &operand, const PLC_DataType &expected, PLC *plc,
                         const std::vector<PLC_VAR_PTR> &locals, QString *out, QStringList *errors, int access,
                         const QList<BlockCall> &instances)
{
    auto fail = [errors](const QString &text) {
        appendOperandError(errors, text);
        return false;
    };
    auto give = [out](const QString &text) {
        if (out)
            *out = text;
        return true;
    };
    // An empty operand counts as success with empty text, unlike in convertOperand, which refuses
    // it.
    if (operand.isEmpty())
        return give(QString());
    if (hasVariableIndex(operand))
        return fail(trText("Operand '%1': dynamic array index is not supported; use a constant index").arg(operand));
    if (!plc)
        return fail(trText("Operand '%1': variable '%2' was not found in local or global scope")
                        .arg(operand, operandBaseName(operand)));
    const int remote = resolveRemoteOperand(operand, expected, plc, access, true, out,
                                            [errors](const QString &text) { appendOperandError(errors, text); });
    if (remote != 0)
        return remote > 0;
    // Typed constants such as "Type#value" are held back from this shortcut so that the enum
    // lookup at the end can turn them into a number.
    if (!isTypedConstant(operand) && (isConstantWord(operand) || plc->operandInRange(operand)))
        return give(constantText(operand));

    if (!operand.contains(QLatin1Char('#'))) {
        const QString base = operandBaseName(operand);
        const QString path = operand.mid(base.size());
        if (const PLC_VAR_PTR local = findLocal(locals, base)) {
            // A local with a constant value is replaced by that value, ahead of path and type
            // checks, so no slot is referenced.
            if (hasConstantValue(local))
                return give(local->initialValueText());
            const AccessStep step = resolveAccessStep(local->dataType(), path, nullptr);
            if (!step.ok)
                return fail(trText("Operand '%1': invalid member or index path on local variable '%2'").arg(operand, base));
            if (!typesFit(step.type, expected))
                return fail(trText("Operand '%1': type mismatch on local variable '%2'; expected '%3', resolved '%4'")
                                .arg(operand, base, typeDisplayName(expected), typeDisplayName(step.type)));
            // Locals are addressed by slot number. With id 3, a plain variable gives "#3", a
            // dereferenced one "*#3", and offset 2 inside an array or struct gives "#3[2]".
            const QString slot = QStringLiteral("#%1").arg(slotOf(local));
            // The code words take an element or member of a block's value as a contact's bit, not
            // as a coil's: none of OUT, SET, RST, PLS or PLF writes one.
            if (!step.offset.isEmpty() && isCompound(local->dataType()) && step.type.kind() == K::Bool
                && access != OperandAccess::Read)
                return fail(trText("Operand '%1': a coil cannot write a BOOL element or member of the local variable "
                                   "'%2'; write it in ST, or give the coil a BOOL variable and copy it there")
                                .arg(operand, base));
            if (!step.offset.isEmpty() && isCompound(local->dataType())) {
                // The bracket form has no way to carry the dereference mark as well, so the
                // combination is refused.
                if (step.dereferenced)
                    return fail(trText("Operand '%1': dereference is not supported on array or struct member of local "
                                   "variable '%2'")
                                    .arg(operand, base));
                return give(QStringLiteral("%1[%2]").arg(slot, step.offset));
            }
            return give(step.dereferenced ? QLatin1Char('*') + slot : slot);
        }
        // Reached when no local has this base name. The offset is folded into the mapped register,
        // so the result is a plain device operand without a path.
        if (const PLC_VAR_PTR global = plc->findVar(base, true)) {
            recordRemoteAccess(plc, global, access);
            if (global->address().isEmpty())
                return fail(trText("Global variable '%1': not mapped to a PLC register (X, Y, M, B, or D)")
                                .arg(global->name()));
            const AccessStep step = resolveAccessStep(global->dataType(), path, nullptr);
            if (!step.ok)
                return fail(trText("Operand '%1': invalid member or index path on global variable '%2'")
                                .arg(operand, global->name()));
            if (!typesFit(step.type, expected))
                return fail(trText("Operand '%1': type mismatch on global variable '%2'; expected '%3', resolved '%4'")
                                .arg(operand, global->name(), typeDisplayName(expected), typeDisplayName(step.type)));
            QString applied;
            if (!applyOperandOffset(global->address(), step, applied))
                return fail(trText("Operand '%1': failed to resolve PLC register path for global variable '%2'")
                                .arg(operand, global->name()));
            return give(applied);
        }
        PLC_DataType memberType;
        QString address;
        QStringList memberMessages;
        // The result is 1 for a resolved member, negative for a member reference that is wrong and
        // explains itself in memberMessages, and otherwise means the name is not a member, which
        // ends in the not-found message.
        const int member = resolveFbMemberAddress(operand, instances, memberType, address, &memberMessages);
        if (member == 1) {
            if (!typesFit(memberType, expected))
                return fail(trText("Operand '%1': type mismatch on FB member; expected '%2', resolved '%3'")
                                .arg(operand, typeDisplayName(expected), typeDisplayName(memberType)));
            return give(address);
        }
        if (member < 0) {
            for (const QString &text : memberMessages)
                appendOperandError(errors, text);
            return false;
        }
        return fail(trText("Operand '%1': variable '%2' was not found in local or global scope").arg(operand, base));
    }

    const QStringList parts = operand.split(QLatin1Char('#'));
    if (parts.size() != 2)
        return fail(trText("Operand '%1': invalid typed literal format; expected 'TypeName#value'").arg(operand));
    const PLC_DataType type = findTypeByName(parts.at(0));
    bool ok = false;
    // The enum lookup takes the whole operand, type name included. For a type that is not an enum,
    // ok stays false and the literal is refused below.
    const qint32 value = type.kind() == K::Enum ? type.enumValue(operand, &ok) : 0;
    if (ok)
        return give(QString::number(value));
    return fail(trText("Operand '%1': value is not valid for typed literal type '%2'").arg(operand, parts.at(0)));
}

// Finds the variable an operand stands for, adding one for device operands where the PLC calls do
// so. Null means there is none, as with empty text, literals and unresolved peer names. The device
// tests run from special forms to general ones, with the named variable lookup last.
PLC_VAR_PTR resolveOperandVar(PLC *plc, const QString &operand, const PLC_DataType &type)
{
    if (!plc || operand.isEmpty())
        return nullptr;
    if (isRealLiteral(operand) || isStringLiteral(operand) || isNumericConstant(operand))
        return nullptr;
    QString scope = scopeOfName(operand);
    if (!scope.isEmpty() && scope.compare(plc->name, Qt::CaseInsensitive) != 0) {
        // Peer variables are searched in remoteVars and never added here, so an unknown peer name
        // gives null instead of creating a variable.
        if (!plc->projectPlc())
            return nullptr;
        const QString scoped = joinScopedName(scope, operandBaseName(nameWithoutScope(operand)));
        for (const PLC_VAR_PTR &remote : plc->remoteVars) {
            if (remote && remote->name().compare(scoped, Qt::CaseInsensitive) == 0)
                return remote;
        }
        return nullptr;
    }
    const QString bare = nameWithoutScope(operand);
    const QString named = scope.isEmpty() || scope == plc->name ? bare : operand;
    if (isTimerCounterOperand(bare)) {
        const PLC_DataType timerType =
            findTypeByName(bare.contains(QLatin1Char('T'), Qt::CaseInsensitive) ? QStringLiteral("T_32Bit")
                                                                                 : QStringLiteral("C_32Bit"));
        return plc->findOrAddOperandVar(bare, timerType, bare);
    }
    if (isKnOperand(bare))
        return plc->findOrAddKnVar(bare);
    if (isBitOperand(bare))
        return plc->findOrAddBitVar(named);
    if (isWordBitOperand(bare)) {
        // The variable keeps the full bit name but is tied to the containing word: "D10.3" is
        // registered under that name with "D10" as its address.
        const QString word = bare.left(bare.indexOf(QLatin1Char('.')));
        return plc->findOrAddOperandVar(bare, typeForKind(K::Word), word);
    }
    if (isBRegisterOperand(bare))
        return plc->findOrAddOperandVar(named, typeForKind(K::Byte), bare);
    // The caller's type is used when it is valid, since a word register alone does not tell what
    // it holds; Word is the fallback.
    if (isWordOperand(bare))
        return plc->findOrAddOperandVar(named, type.isValid() ? type : typeForKind(K::Word), bare);
    return plc->lookupVar(operand, type);
}

// ---- Box operands

namespace {

// Bundles the arguments of one convertOperand call for its helpers. The before and after lists are
// never null, because scratch lists stand in for missing ones, while messages may be null. Helpers
// may use plc freely, as convertOperand returns before calling them when it is null.
struct BoxContext
{
    int direction;
    PLC_DataType paramType;
    QString operand;
    QStringList *messages;
    PLC *plc;
    QStringList *before;
    QStringList *after;
};

// Returns false so that a helper can report and leave in one statement.
bool fail(const BoxContext &c, const QString &text)
{
    addMessage(c.messages, text);
    return false;
}

QString mismatchText(const BoxContext &c, const QString &detail)
{
    QString text = trText("Variable %1 type mismatch with %2").arg(c.operand, typeDisplayName(c.paramType));
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + detail + QLatin1Char(')');
    return text;
}

// Replaces the address with a temporary that holds it. If register 20 is taken for D100, the line
// "ADR D100 SD20" is queued ahead of the box and the address becomes SD20.
bool takeAddressInto(const BoxContext &c, QString &address)
{
    const int temp = takeTemps(c.plc, c.paramType.wordCount());
    if (temp < 0)
        return fail(c, trText("Temporary SD register allocation out of range"));
    const QString t = tempText(temp);
    if (c.before)
        c.before->append(QStringLiteral("ADR %1 %2").arg(address, t));
    address = t;
    return true;
}

// Makes an operand of type resolved usable for the parameter and rewrites address when a temporary
// takes its place. A compatibility score of 10 means it can be used as it stands, 0 that it is
// refused, and other scores call for a conversion instruction. On failure the address is left as
// it was.
bool convertParamType(const BoxContext &c, const PLC_DataType &resolved, QString &address)
{
    const PLC_DataType &tp = c.paramType;
    // A pointer operand is a pointer input's value itself.
    if (passesAddress(tp, c.direction) && resolved.kind() != tp.kind()) {
        QString detail;
        // The address is handed over without converting the data behind it, so the operand must
        // match the pointed-to type with the full score; a merely convertible type is refused.
        if (checkTypeCompatibility(resolved, elementTypeOf(tp), c.operand, &detail) == 10)
            return takeAddressInto(c, address);
        return fail(c, mismatchText(c, detail));
    }
    if (!tp.isValid() || tp.equals(resolved))
        return true;
    QString detail;
    const int score = checkTypeCompatibility(resolved, tp, c.operand, &detail);
    if (score == 0)
        return fail(c, mismatchText(c, detail));
    if (score == 10)
        return true;
    // An in-out would need copying both into and out of a temporary, while the code below emits
    // one conversion in one direction, so a differing type is refused.
    if (c.direction == OperandAccess::ReadWrite)
        return fail(c, trText("The Inout parameter cannot be set as a constant .%1").arg(c.operand));
    if (resolved.kind() == K::Bool && tp.kind() != K::Bool)
        return fail(c, trText("Type promotion not supported for BIT type: %1").arg(c.operand));
    // Sized by the parameter's type, because the temporary holds the box's side of the value for
    // inputs and outputs alike.
    const int temp = takeTemps(c.plc, tp.wordCount());
    if (temp < 0)
        return fail(c, trText("Temporary SD register allocation out of range"));
    const QString t = tempText(temp);
    QString warnings;
    QString line;
    // For an output the box writes the temporary and the conversion runs afterwards into the
    // operand. For an input the operand is converted into the temporary first. In both cases the
    // box itself is given the temporary.
    if (isOutputDirection(c.direction)) {
        line = buildAnyToConversion(tp, resolved, t, address, &warnings);
        if (!line.isEmpty() && c.after)
            c.after->append(line);
    } else {
        line = buildAnyToConversion(resolved, tp, address, t, &warnings);
        if (!line.isEmpty() && c.before)
            c.before->append(line);
    }
    // Warnings are reported without the error prefix and do not fail the operand by themselves; an
    // empty conversion line does.
    if (!warnings.isEmpty() && c.messages)
        c.messages->append(QStringLiteral("warning: ") + warnings);
    if (line.isEmpty())
        return fail(c, trText("No type conversion for %1 -> %2").arg(typeDisplayName(resolved), typeDisplayName(tp)));
    address = t;
    return true;
}

// Decides from the register kind alone whether a bare device may be addressed as the referenced
// type. Byte-sized types need a B register, Bool, arrays and structs accept B or word registers,
// and other types need a word register.
bool deviceSuitsReference(const QString &operand, const PLC_DataType &referenced)
{
    const bool b = isBRegisterOperand(nameWithoutScope(operand));
    const bool word = isWordOperand(nameWithoutScope(operand));
    switch (referenced.kind()) {
    case K::Bool: return b || word;
    case K::Byte:
    case K::Sint:
    case K::Usint: return b;
    case K::Array:
    case K::Struct: return word || b;
    default: return word;
    }
}

// Walks member and index steps from a variable, computing addresses through
// temporary registers where the path leaves the variable's own storage.
bool addressWalk(const BoxContext &c, PLC_VAR_PTR var, QString address, QString path, QString *out)
{
    // The pass limit ends the walk on paths nested deeper than a type may be; running out of
    // passes is reported as not found.
    for (int guard = 0; guard < PLC_DataType::MaxNesting; ++guard) {
        QStringList own;
        const AccessStep step = resolveAccessStep(var->dataType(), path, &own);
        if (!step.ok) {
            addMessage(c.messages, trText("Variable %1 not found").arg(c.operand));
            if (c.messages)
                c.messages->append(own);
            return false;
        }
        // No offset is left, so the address now names the value itself: a local by its slot, a
        // computed address through "*". The type conversion is applied here, once, to the type the
        // path ended at.
        if (step.offset.isEmpty()) {
            QString final;
            if (var->id() >= 0)
                final = QStringLiteral("#%1").arg(var->id());
            else if (step.dereferenced && !address.startsWith(QLatin1Char('*')))
                final = QLatin1Char('*') + address;
            else
                final = address;
            if (!convertParamType(c, step.type, final))
                return false;
            *out = final;
            return true;
        }
        // Each step with an offset takes two registers, the width that the double-word DMOV and
        // DADD below write.
        const int temp = takeTemps(c.plc, 2);
        if (temp < 0)
            return fail(c, trText("Temporary SD register allocation out of range"));
        const QString t = tempText(temp);
        auto next = std::make_shared<PLC_Var>(nullptr, var->name() + QLatin1Char('^'), step.type);
        bool numeric = false;
        const qint64 offset = step.offset.toLongLong(&numeric);
        // The step ends on a pointer or reference, so a leading "*" is stripped and the address
        // moves to a temporary without one. With address "#3", offset 4 and register 20 this
        // queues "DADD #3 4 SD20"; a zero offset needs just "DMOV #3 SD20".
        if (step.type.kind() == K::Pointer || step.type.kind() == K::Reference) {
            QString a = address.startsWith(QLatin1Char('*')) ? address.mid(1) : address;
            if (numeric ? offset != 0 : step.offset != QLatin1String("0"))
                c.before->append(QStringLiteral("DADD %1 %2 %3").arg(a, step.offset, t));
            else
                c.before->append(QStringLiteral("DMOV %1 %2").arg(a, t));
            address = t;
        } else if (step.dereferenced) {
            address = address.startsWith(QLatin1Char('*')) ? address : QLatin1Char('*') + address;
        } else {
            // LEA computes the element's address and "*" then reads through it: "#3" with offset 4
            // queues "LEA #3 K4 SD20" and goes on with "*SD20". A constant offset takes the K
            // prefix, a symbolic one is passed as written.
            c.before->append(numeric ? QStringLiteral("LEA %1 K%2 %3").arg(address, step.offset, t)
                                     : QStringLiteral("LEA %1 %2 %3").arg(address, step.offset, t));
            address = QLatin1Char('*') + t;
        }
        // The negative id makes the next pass use the computed address; an id of zero or more
        // would make it return a variable slot instead.
        next->setId(-1);
        var = next;
        path = step.rest;
    }
    return fail(c, trText("Variable %1 not found").arg(c.operand));
}

} // namespace

// Resolves one box operand, trying literals, peer variables, ADR, devices, locals, globals and
// function block members in that order. The result goes to out, and instructions it depends on go
// to ilBefore or ilAfter, which the caller must emit around the box. Without those lists the lines
// are discarded, so passing null suits a check but not code generation.
bool convertOperand(Element *, const QString &operand, const PLC_DataType &paramType, PLC *plc,
                    const std::vector<PLC_VAR_PTR> &locals, QString *out, QStringList *ilBefore,
                    QStringList *ilAfter, int direction, QStringList *messages, const QList<BlockCall> &instances)
{
    QStringList scratchBefore;
    QStringList scratchAfter;
    const BoxContext c{direction,
                       paramType,
                       operand,
                       messages,
                       plc,
                       ilBefore ? ilBefore : &scratchBefore,
                       ilAfter ? ilAfter : &scratchAfter};
    auto give = [out](const QString &text) {
        if (out)
            *out = text;
        return true;
    };
    const QString constantRefused = trText("The output and Inout parameter cannot be set as a constant .%1").arg(operand);
    // Fails without a message, so reporting a missing operand is left to the caller.
    if (operand.isEmpty() || !plc)
        return false;
    if (hasVariableIndex(operand))
        return fail(c, trText("Dynamic array index %1").arg(operand));
    if (operand.contains(QLatin1Char('#'))) {
        // Literals that contain "#" but are not typed constants are passed on verbatim; typed ones
        // go to the enum lookup below and come out as a decimal number.
        if (isConstantLiteral(operand) && !isTypedConstant(operand)) {
            if (refusesConstant(direction))
                return fail(c, constantRefused);
            return give(operand);
        }
        const QStringList parts = operand.split(QLatin1Char('#'));
        if (parts.size() != 2)
            return fail(c, trText("Invalid input data type %1").arg(operand));
        const PLC_DataType type = findTypeByName(parts.at(0));
        bool ok = false;
        const qint32 value = type.kind() == K::Enum ? type.enumValue(operand, &ok) : 0;
        if (ok) {
            if (refusesConstant(direction))
                return fail(c, constantRefused);
            return give(QString::number(value));
        }
        return fail(c, trText("Invalid input data type %1 (%2)").arg(operand, parts.at(0)));
    }
    if (isConstantWord(operand)) {
        if (refusesConstant(direction))
            return fail(c, constantRefused);
        return give(constantText(operand));
    }
    const int remote = resolveRemoteOperand(operand, paramType, plc, direction, false, out,
                                            [messages](const QString &text) { appendOperandError(messages, text); });
    if (remote != 0)
        return remote > 0;
    const QString addressed = addressedOperand(operand);
    if (!addressed.isEmpty()) {
        PLC_DataType type;
        if (paramType.kind() != K::Pointer || !passesAddress(paramType, direction))
            return fail(c, trText("ADR(%1) is taken only by a pointer input").arg(addressed));
        // Taking the address of a pointer would hand over where the pointer lies, not what it
        // points to. The lookup gets no cell, so function block members do not resolve here and
        // pass this test.
        if (resolveOperandType(nullptr, addressed, plc, locals, &type) && type.kind() == K::Pointer)
            return fail(c, mismatchText(c, trText("%1 is a pointer; bind it without ADR").arg(addressed)));
        // The inner operand is converted for the same pointer parameter, which makes the ordinary
        // path emit the address instruction. Handing on c.before and c.after keeps its lines in
        // the same lists.
        return convertOperand(nullptr, addressed, paramType, plc, locals, out, c.before, c.after, direction, messages,
                              instances);
    }
    // A device written directly is used as it is, with no type comparison, unless the parameter
    // wants an address; then the register kind must suit the referenced type.
    if (plc->operandInRange(operand)) {
        if (!passesAddress(paramType, direction))
            return give(operand);
        if (!deviceSuitsReference(operand, elementTypeOf(paramType)))
            return fail(c, mismatchText(c, QString()));
        QString address = operand;
        if (!takeAddressInto(c, address))
            return false;
        return give(address);
    }
    const QString base = operandBaseName(operand);
    const QString path = operand.mid(base.size());
    if (const PLC_VAR_PTR local = findLocal(locals, base)) {
        if (hasConstantValue(local)) {
            if (refusesConstant(direction))
                return fail(c, constantRefused);
            return give(local->address());
        }
        // A local without a slot, recognised by a negative id, falls back to its own address, and
        // having neither is an error.
        QString address = local->id() >= 0 ? QStringLiteral("#%1").arg(local->id()) : local->address();
        if (address.isEmpty())
            return fail(c, trText("Variable %1 is not bound to a PLC memory address (AT % / X,Y,M,B,D)").arg(operand));
        QString converted;
        if (!addressWalk(c, local, address, path, &converted))
            return false;
        return give(converted);
    }
    if (const PLC_VAR_PTR global = plc->findVar(base, true)) {
        recordRemoteAccess(plc, global, direction);
        if (hasConstantValue(global)) {
            if (refusesConstant(direction))
                return fail(c, constantRefused);
            return give(global->address());
        }
        if (global->address().isEmpty())
            return fail(c, trText("Global variable '%1': not mapped to a PLC register (X, Y, M, B, or D)")
                               .arg(global->name()));
        const AccessStep step = resolveAccessStep(global->dataType(), path, nullptr);
        if (!step.ok)
            return fail(c, trText("Variable %1 not found").arg(operand));
        QString address;
        // A global has a fixed register, so its offset is folded into the address here instead of
        // being computed through temporaries as addressWalk does for locals.
        if (!applyOperandOffset(global->address(), step, address))
            return fail(c, trText("Variable %1 path build failed").arg(operand));
        if (!convertParamType(c, step.type, address))
            return false;
        return give(address);
    }
    PLC_DataType memberType;
    QString address;
    QStringList memberMessages;
    const int member = resolveFbMemberAddress(operand, instances, memberType, address, &memberMessages);
    if (member == 1) {
        if (!convertParamType(c, memberType, address))
            return false;
        return give(address);
    }
    if (member < 0) {
        for (const QString &text : memberMessages)
            addMessage(messages, text);
        return false;
    }
    return fail(c, trText("Variable %1 not found").arg(operand));
}

// Returns the text inside ADR(...), or an empty string when the operand has no such form, which
// callers use as the test. Case and surrounding blanks do not matter: " adr ( x[1] ) " gives
// "x[1]".
QString addressedOperand(const QString &text)
{
    static const QRegularExpression adr(QStringLiteral("^\\s*ADR\\s*\\((.+)\\)\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = adr.match(text);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// Finds the type at the end of an operand's path without emitting code, taking registers or
// reporting why it failed. Locals hide globals as in the conversions. out must not be null and is
// written just on success.
bool resolveOperandType(Element *cell, const QString &operand, PLC *plc, const std::vector<PLC_VAR_PTR> &locals,
                        PLC_DataType *out)
{
    if (operand.isEmpty() || !plc)
        return false;
    const QString base = operandBaseName(operand);
    const QString rest = operand.mid(base.size());
    QStringList dropped;
    if (const PLC_VAR_PTR local = findLocal(locals, base)) {
        PLC_DataType type = local->dataType();
        if (!rest.isEmpty() && !resolveAccessPathType(rest, type, &dropped))
            return false;
        *out = type;
        return true;
    }
    if (const PLC_VAR_PTR global = plc->findVar(base, true)) {
        const AccessStep step = resolveAccessStep(global->dataType(), rest, &dropped);
        if (!step.ok)
            return false;
        *out = step.type;
        return true;
    }
    // Function block members are resolved through the cell's own instances, so without a cell
    // inside a ladder program the search ends with variables.
    if (!cell || !cell->ladderProgram())
        return false;
    PLC_DataType type;
    if (resolveFbMemberAccess(operand, cell->fbInstances(), dropped, type) != 1)
        return false;
    *out = type;
    return true;
}
