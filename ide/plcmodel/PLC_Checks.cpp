/*
 * Checks instruction lines against the PLC's instructions, variables and device areas, and
 * collects messages for the user. checkInstruction splits a line and sends contacts and OUT their
 * own ways; for other mnemonics it finds the definition and checks the operands one by one. An
 * operand is tried as a block variable, then as a member of a function block instance, then as a
 * device, constant or variable of the PLC, and the first reading that applies decides. The checks
 * are const and report through their result and the message list.
 */
#include "PLC.h"

#include "PlcVocabulary.h"

#include "AccessPath.h"
#include "ConstantSyntax.h"
#include "InstructionLineChecks.h"
#include "OperandSyntax.h"
#include "PLCFun.h"
#include "TypeCompatibility.h"
#include "TypeTable.h"

#include <algorithm>

// Without a projectPlcNames callback, this PLC's own name is the only scope known.
bool PLC::isProjectPlc(const QString &scope) const
{
    const QStringList names = projectPlcNames ? projectPlcNames() : QStringList{name};
    return names.contains(scope);
}

// A type passes a parameter when one of its accepted types takes it as the
// same kind or through an allowed integer promotion.
bool PLC::checkOperandType(const PLC_DataType &actual, const InstructionParam &param, QStringList &messages) const
{
    // One fitting type is enough, and any result other than 0 counts as a fit. A parameter with an
    // empty list of accepted types refuses every operand.
    for (const PLC_DataType &accepted : param.acceptedTypes()) {
        if (checkImplicitIntegerConversion(actual.kind(), accepted.kind(), nullptr) != 0)
            return true;
    }
    messages.append(tr("The instruction parameter type error"));
    return false;
}

namespace {

// Tries the twelve mnemonics made of four contact kinds and three rung positions. The mnemonic
// must already be in upper case, as the comparison is exact. A contact mnemonic with no operand or
// several is not taken as a contact, and goes on to the ordinary instruction lookup.
bool isContactLine(const QString &mnemonic, const QStringList &operands)
{
    using namespace PlcVocabulary;
    if (operands.size() != 1)
        return false;
    for (ContactKind kind : {Open, Closed, Rising, Falling}) {
        for (RungPosition position : {Load, Series, Parallel}) {
            if (mnemonic == contactMnemonic(kind, position))
                return true;
        }
    }
    return false;
}

} // namespace

// A contact reads one bit: a bit device, a bit of a word, a timer's or
// counter's output, or a BOOL variable.
bool PLC::contactOperandFits(const QString &operand, const std::vector<PLC_VAR_PTR> &blockVars,
                             const QList<BlockCall> &instanceCalls, QStringList &messages) const
{
    PLC_DataType found;
    // The block's own variables come first, so a local name hides a device or global variable that
    // is spelled alike. A result other than 1 only means that the next reading is tried.
    if (!blockVars.empty() && resolveVariableOperand(operand, blockVars, messages, found) == 1)
        return found.kind() == PLC_TypeKind::Bool;
    if (resolveFbMemberAccess(operand, instanceCalls, messages, found) == 1)
        return found.kind() == PLC_TypeKind::Bool;
    if (isBitOperand(operand) || isWordBitOperand(operand) || isTimerCounterOperand(operand))
        return operandInRange(operand);
    // The name ends at the first point. Without a point indexOf gives -1, and left(-1) returns the
    // whole text, so a plain name needs no case of its own.
    if (const PLC_VAR_PTR var = findVar(operand.left(operand.indexOf(QLatin1Char('.'))), true))
        return operand.contains(QLatin1Char('.')) || var->typeKind() == PLC_TypeKind::Bool;
    return false;
}

// Stops at the first failure, so the operands behind a wrong one are not looked at. The block
// variables and instance calls describe the block that the line stands in; both may be empty.
bool PLC::checkInstruction(const QString &line, QStringList &messages,
                           const std::vector<PLC_VAR_PTR> &blockVars,
                           const QList<BlockCall> &instanceCalls) const
{
    const QStringList tokens = line.isEmpty() ? QStringList() : splitOperands(line);
    if (tokens.isEmpty()) {
        messages.append(tr("Instruction is empty"));
        return false;
    }
    // Only the mnemonic is put in upper case. The operands keep their spelling for the later
    // lookups and for the messages.
    const QString mnemonic = tokens.first().toUpper();
    const QStringList operands = tokens.mid(1);
    // An operand without a scope belongs to this PLC and passes. The check is a lambda because the
    // three ways below each need it at a different point.
    const auto scopesKnown = [&]() {
        for (const QString &operand : operands) {
            const QString scope = scopeOfName(operand);
            if (!scope.isEmpty() && !isProjectPlc(scope)) {
                messages.append(tr("The plc is not exist"));
                return false;
            }
        }
        return true;
    };

    // Contacts are settled here and do not reach the search through the instructions below.
    if (isContactLine(mnemonic, operands)) {
        if (!scopesKnown())
            return false;
        if (!contactOperandFits(nameWithoutScope(operands.first()), blockVars, instanceCalls, messages)) {
            messages.append(tr("The instruction parameter type is invalid error"));
            return false;
        }
        return true;
    }

    if (mnemonic == QLatin1String("OUT")) {
        if (!scopesKnown())
            return false;
        // The OUT check gets its operands without their scope, so the scopes have to be checked
        // first, while they can still be read.
        QStringList outTokens{tokens.first()};
        for (const QString &operand : operands)
            outTokens.append(nameWithoutScope(operand));
        return checkOutInstruction(outTokens, messages, blockVars, instanceCalls);
    }

    // The pulse form is matched through its base: MOVP finds the definition named MOV. The first
    // match in list order is taken.
    const auto def = std::find_if(instructions.begin(), instructions.end(), [&](const PLCFun *d) {
        return d->name() == mnemonic || d->name() + QLatin1Char('P') == mnemonic;
    });
    if (def == instructions.end()) {
        messages.append(tr("Instruction not supported"));
        return false;
    }
    const PLCFun &definition = **def;
    // The counts must be equal, because the loop below takes the parameter at each operand's index
    // without a further test.
    if (operands.size() != definition.paramCount()) {
        messages.append(tr("The instruction parameter length is error"));
        return false;
    }
    if (!scopesKnown())
        return false;

    // Both resolvers answer in three ways: 1 settles the operand with the type found, -1 ends the
    // check, and any other value passes the operand on to the next reading.
    for (int i = 0; i < operands.size(); ++i) {
        const QString operand = nameWithoutScope(operands.at(i));
        const InstructionParam &param = definition.params().at(i);
        PLC_DataType found;
        // With no block variables there is nothing local to resolve, so the operand goes straight
        // to the function block members.
        if (!blockVars.empty()) {
            const int local = resolveVariableOperand(operand, blockVars, messages, found);
            if (local == -1) {
                messages.append(tr("The instruction parameter type is invalid error"));
                return false;
            }
            if (local == 1) {
                if (!checkOperandType(found, param, messages))
                    return false;
                continue;
            }
        }
        const int member = resolveFbMemberAccess(operand, instanceCalls, messages, found);
        if (member == -1)
            return false;
        if (member == 1) {
            if (!checkOperandType(found, param, messages))
                return false;
            continue;
        }
        if (!checkOperandForParam(operand, param, messages))
            return false;
    }

    // These instructions also need operands that agree with each other, which the loop cannot see
    // as it looks at one at a time. The check fills in the two operands that clash, and the
    // message names them.
    if (isZrstOrDeco(mnemonic)) {
        QString first;
        QString other;
        if (!checkSameAddressingMode(operands, &first, &other)) {
            messages.append(mixedAddressingMessage(first, other));
            return false;
        }
    }
    return true;
}

namespace {

// name#value of an enumeration type that holds the value.
bool isEnumConstant(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('#'));
    if (parts.size() != 2)
        return false;
    const PLC_DataType enumType = findTypeByName(parts.at(0));
    if (enumType.kind() != PLC_TypeKind::Enum)
        return false;
    bool ok = false;
    enumType.enumValue(parts.at(1), &ok);
    return ok;
}

} // namespace

bool PLC::checkOperandForParam(const QString &operand, const InstructionParam &param,
                               QStringList &messages) const
{
    // Both conditions are needed: the device must exist on this PLC, and the parameter must take
    // that form of operand.
    if (operandInRange(operand) && param.checkOperand(operand))
        return true;
    if (operand.contains(QLatin1Char('#')))
        return isEnumConstant(operand);
    if (isWordBitOperand(operand))
        return true;

    // Cuts the access path off to leave the variable's name: from Tab[3].x the first cut leaves
    // Tab[3] and the second Tab.
    const QString base = operand.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('['), 0, 0);
    PLC_VAR_PTR var;
    if (!base.isEmpty()) {
        // System variables come before global ones and those before remote ones, so the first list
        // that knows the name decides. A variable can also be addressed by the device it is placed
        // at, in any letter case.
        for (const std::vector<PLC_VAR_PTR> *list : {&systemVars, &globalVars, &remoteVars}) {
            for (const PLC_VAR_PTR &candidate : *list) {
                if (candidate
                    && (candidate->name().compare(base, Qt::CaseInsensitive) == 0
                        || (!candidate->address().isEmpty()
                            && candidate->address().compare(base, Qt::CaseInsensitive) == 0))) {
                    var = candidate;
                    break;
                }
            }
            // The break inside the inner loop leaves only that loop. Without this one a later list
            // could replace the variable already found.
            if (var)
                break;
        }
    }
    if (!var) {
        messages.append(tr("The variable %1 is not exist or variable not supported current command").arg(operand));
        return false;
    }
    PLC_DataType type = var->dataType();
    // The remainder, [3].x for Tab[3].x, leads from the variable's type to the type at the end of
    // the path, and the parameter is checked against that one.
    if (!resolveAccessPathType(operand.mid(base.size()), type, &messages))
        return false;
    return checkOperandType(type, param, messages);
}

// Decides whether a text is a literal or a device that this PLC has. A scope in front is dropped
// first, and anything that no form below recognises is refused.
bool PLC::operandInRange(const QString &operandText) const
{
    const QString operand = nameWithoutScope(operandText);
    // The plain forms a declaration places a variable at (D100, M5, X17: at most four decimal or
    // three octal digits), asked at the first use of every variable of a compile, are none of the
    // literals below and are read at once.
    if (const int digits = int(operand.size()) - 1; digits >= 1 && digits <= 4) {
        const QChar letter = operand.front();
        const bool octal = letter == QLatin1Char('X') || letter == QLatin1Char('Y');
        const QChar highest = octal ? QLatin1Char('7') : QLatin1Char('9');
        // X and Y take up to three octal digits here, D and M up to four decimal ones. Other
        // letters, longer numbers and an X or Y with an 8 or 9 go on to the general reading below.
        const bool plain = (octal ? digits <= 3 : letter == QLatin1Char('D') || letter == QLatin1Char('M'))
                           && std::all_of(operand.begin() + 1, operand.end(),
                                          [highest](QChar c) { return c >= QLatin1Char('0') && c <= highest; });
        if (plain) {
            // Read where they stand, without a text made for the letter or the number.
            qint64 number = 0;
            // Each digit shifts the number by one place of its base: X17 becomes 1 * 8 + 7 = 15,
            // D100 becomes 100.
            for (auto c = operand.begin() + 1; c != operand.end(); ++c)
                number = number * (octal ? 8 : 10) + (c->unicode() - '0');
            const auto named = std::find_if(areas.begin(), areas.end(), [letter](const DeviceArea *a) {
                return a->name.size() == 1 && a->name.front() == letter;
            });
            // A PLC without an area of that letter refuses the operand at once; the general
            // reading is not tried.
            return named != areas.end() && (*named)->holds(number);
        }
    }
    // Literals first: a time literal holds a "#" too and is no enumeration value.
    if (isDecimalConstant(operand) || isTimeLiteral(operand) || isHexConstant(operand)
        || isRealLiteral(operand) || isStringLiteral(operand) || isLabelOperand(operand))
        return true;
    if (operand.contains(QLatin1Char('#')))
        return isEnumConstant(operand);

    int firstDigit = 0;
    while (firstDigit < operand.size() && !operand.at(firstDigit).isDigit())
        ++firstDigit;
    // From here on a device name is needed: at least one other character and then a digit. Texts
    // that start with a digit or contain none are refused.
    if (firstDigit == 0 || firstDigit == operand.size())
        return false;
    const QString letters = operand.left(firstDigit);

    // An area that the PLC lacks holds no number, so the operand is out of range.
    const auto inArea = [this](const QString &areaName, qint64 number) {
        const DeviceArea *a = area(areaName);
        return a && a->holds(number);
    };
    bool ok = false;
    if (isKnOperand(operand)) {
        const qint64 number = operand.mid(3).toLongLong(&ok);
        return ok && inArea(operand.mid(2, 1), number);
    }
    if (hasZIndex(operand) || hasVIndex(operand)) {
        const QChar indexLetter = hasZIndex(operand) ? QLatin1Char('Z') : QLatin1Char('V');
        // The index is the number after the first Z or V: D10Z3 gives 3, which lies within 0 to 7.
        const int index = operand.mid(operand.indexOf(indexLetter) + 1).toInt(&ok);
        return ok && index >= 0 && index <= 7;
    }
    if (isTimerCounterOperand(operand))
        return true;
    if (isBitOperand(operand)) {
        const bool octal = operand.startsWith(QLatin1Char('X')) || operand.startsWith(QLatin1Char('Y'));
        // The base matters for the result as well as the value: X10 is number 8, while X8 is no
        // octal number, fails to convert and is refused.
        const qint64 number = operand.mid(firstDigit).toLongLong(&ok, octal ? 8 : 10);
        return ok && inArea(letters, number);
    }
    if (isWordOperand(operand) || isBRegisterOperand(operand)) {
        const qint64 number = operand.mid(firstDigit).toLongLong(&ok);
        return ok && inArea(letters, number);
    }
    if (isWordBitOperand(operand)) {
        // The number ends at the point: D10.3 is measured as number 10 of area D.
        const qint64 number = operand.mid(firstDigit).section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
        return ok && inArea(letters, number);
    }
    return false;
}

