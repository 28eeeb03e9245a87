/*
 * Checks an instruction box, writes its operand text and binds its operands. checkOperands picks a
 * checker by mnemonic: jumps, address taking, device ranges and conversions have their own, and
 * the rest go through checkGeneral, which matches each operand against the definition's parameter
 * types. The types chosen there are kept in operandTypes, which bindOperands uses to resolve the
 * variables. The range and general checkers bind on success; the others leave the bindings alone.
 * Each checker writes the command record after its tests have passed.
 */
#include "InstructionCell.h"

#include "OperandConversion.h"

#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/TypeLists.h>
#include <plcmodel/TypeText.h>

#include <QCoreApplication>

#include <list>

namespace K = PLC_TypeKind;

namespace {

QString trText(const char *text)
{
    return QCoreApplication::translate("Element", text);
}

QString bareBase(const QString &operand)
{
    return nameWithoutScope(operandBaseName(operand));
}

bool isDeviceBase(const QString &base)
{
    return isBitOperand(base) || isWordBitOperand(base) || isWordOperand(base) || isBRegisterOperand(base);
}

QList<PLC_DataType> typesForOperand(const QString &operand, const QList<PLC_DataType> &types)
{
    const QString base = bareBase(operand);
    if (!isDeviceBase(base))
        return types;
    std::list<PLC_DataType> list(types.begin(), types.end());
    restrictTypesToOperand(base, list);
    return QList<PLC_DataType>(list.begin(), list.end());
}

// Lets a plain device stand for an array parameter: 10 for a bit device with a Bool array, 5 for a
// word device or B register with an array of any element type, 0 for no match. checkGeneral ranks
// these beside the compatibility scores.
int arrayScore(const QString &operand, const PLC_DataType &t)
{
    if (t.kind() != K::Array)
        return 0;
    const QString base = bareBase(operand);
    if ((isBitOperand(base) || isWordBitOperand(base)) && elementTypeOf(t).kind() == K::Bool)
        return 10;
    if (isBRegisterOperand(base) || isWordOperand(base))
        return 5;
    return 0;
}

bool isOutputAttribute(int attribute)
{
    return attribute == 1 || attribute == 7;
}

// The device area prefix of a plain device operand; empty when it is none.
QString deviceAreaOf(const QString &operand, PLC *plc)
{
    // Constants, labels, interrupts and indexed operands are ruled out first, which leaves plain
    // addresses whose leading letters can name an area.
    if (!checkOperandRange(operand) || isConstantLiteral(operand) || isKnOperand(operand)
        || isNumericConstant(operand) || isLabelOperand(operand) || isInterruptOperand(operand)
        || hasZIndex(operand) || hasVIndex(operand))
        return QString();
    QString text = nameWithoutScope(operand).toUpper();
    if (isWordBitOperand(text))
        text = text.left(text.indexOf(QLatin1Char('.')));
    int letters = 0;
    while (letters < text.size() && text.at(letters).isLetter())
        ++letters;
    // D100 has one leading letter and gives the prefix D. Text that starts with no letter, or is
    // letters alone, lacks one half of an address and gives an empty result.
    if (letters == 0 || letters == text.size())
        return QString();
    const QString prefix = text.left(letters);
    // plc is used without a test here, so callers need a non-null one; checkOperands turns null
    // away before it picks a checker.
    return plc->area(prefix) ? prefix : QString();
}

} // namespace

InstructionCell::InstructionCell(int col, int row, int width)
    : Element(col, row, width, 1)
{
    type = FB_TYPE;
}

bool InstructionCell::setOperands(const QStringList &operands)
{
    const bool stored = Element::setOperands(operands);
    if (stored)
        cacheValid = false;
    return stored;
}

void InstructionCell::setInstruction(const QString &text)
{
    Element::setInstruction(text);
    definition = findInstruction(text, InstructionFamily::Instruction);
    cacheValid = false;
}

// The copy is taken anew after setOperands, setInstruction or bindOperands has cleared cacheValid.
// Code that writes cmd.operands directly has to go through one of them, or the old list is
// returned.
QStringList InstructionCell::cachedOperands()
{
    if (!cacheValid) {
        operandCache = cmd.operands;
        cacheValid = true;
    }
    return operandCache;
}

bool InstructionCell::fail(int code, const QString &message)
{
    reportError(code, QStringLiteral("Error:") + message);
    return false;
}

bool InstructionCell::checkOperands(PLC *plc)
{
    if (!plc)
        return false;
    // Types from an earlier check would otherwise steer the binding of operands that have changed
    // their meaning since.
    operandTypes.clear();
    if (!definition)
        definition = findInstruction(cmd.mnemonic, InstructionFamily::Instruction);
    if (!definition)
        return fail(9, trText("Function is not exist %1").arg(locationText()));
    // An instruction without parameters may go on with no operands: checkGeneral then compares 0
    // with 0 and stores an empty text.
    if (cmd.hasNoOperands() && definition->paramCount() > 0)
        return fail(10, trText("Operands is empty %1").arg(locationText()));
    const QString m = cmd.mnemonic;
    if (m.startsWith(QLatin1String("CJ")))
        return checkJump(plc);
    if (m.startsWith(QLatin1String("ADR")))
        return checkAddress(plc);
    if (m.startsWith(QLatin1String("ZRST")) || m.startsWith(QLatin1String("DECO")))
        return checkRange(plc);
    if (m.startsWith(QLatin1String("ANYTO")))
        return checkConversion(plc);
    return checkGeneral(plc);
}

bool InstructionCell::checkJump(PLC *plc)
{
    // A jump target is turned into a pointer number by the PLC. Zero is valid and a negative
    // result is a failure; 5 becomes the operand text P5.
    const int pointer = plc->jumpPointer(cmd.operandAt(0));
    if (pointer < 0)
        return fail(11, trText("The CJ cannot be called. It may have exceeded the maximum number of P pointers.%1")
                            .arg(locationText()));
    cmd.ilOperandText = QStringLiteral("P%1").arg(pointer);
    return true;
}

bool InstructionCell::checkAddress(PLC *plc)
{
    if (cmd.operandCount() != 2)
        return fail(10, trText("ADR operands count is invalid %1").arg(locationText()));
    const QString first = cmd.operandAt(0).trimmed();
    const QString last = cmd.operandAt(1).trimmed();
    const std::vector<PLC_VAR_PTR> locals = pouVars();
    const QList<BlockCall> instances = fbInstances();
    PLC_DataType lastType;
    const bool lastKnown = resolveOperandType(this, last, plc, locals, &lastType);
    const QString lastBare = nameWithoutScope(last);
    // Separates unknown names from devices. A device whose type was not resolved passes here, but
    // the pointer test below still applies to it.
    if (!lastKnown && !isBitOperand(lastBare) && !isBRegisterOperand(lastBare) && !isWordOperand(lastBare))
        return fail(10, trText("ADR last operand is invalid or not found: %1 %2").arg(last, locationText()));
    if (lastType.kind() != K::Pointer)
        return fail(10, trText("ADR last operand must be pointer: %1 %2").arg(last, locationText()));
    PLC_DataType firstType;
    const bool firstKnown = resolveOperandType(this, first, plc, locals, &firstType);
    if (!firstKnown && !isWordOperand(nameWithoutScope(first)))
        return fail(10, trText("ADR first operand is invalid or not found: %1 %2").arg(first, locationText()));
    // A word device with no resolved type has nothing to compare and skips this step. Otherwise
    // the operand is compared with the type the pointer points to, and a score of 0 means
    // incompatible.
    if (firstKnown) {
        QString detail;
        if (checkTypeCompatibility(firstType, elementTypeOf(lastType), first, &detail) == 0) {
            QString text = trText("ADR first operand type is incompatible with pointer base type %1").arg(locationText());
            if (!detail.isEmpty())
                text += QStringLiteral(" (") + detail + QLatin1Char(')');
            return fail(4, text);
        }
    }
    QStringList before;
    QStringList after;
    QString a;
    QString b;
    QStringList messages;
    if (!convertOperand(this, first, PLC_DataType::invalid(), plc, locals, &a, &before, &after, 0, &messages,
                        instances))
        return fail(4, trText("Variable %1 type mismatch or not found at: %2").arg(first, locationText()));
    if (!convertOperand(this, last, PLC_DataType::invalid(), plc, locals, &b, &before, &after, 1, &messages,
                        instances))
        return fail(4, trText("Variable %1 type mismatch or not found at: %2").arg(last, locationText()));
    cmd.ilOperandText = QStringLiteral("%1 %2").arg(a, b);
    cmd.ilBefore = before;
    cmd.ilAfter = after;
    return true;
}

bool InstructionCell::checkRange(PLC *plc)
{
    const QString m = cmd.mnemonic;
    if (cmd.operandCount() != 2)
        return fail(10, trText("%1 operands count is invalid %2").arg(m, locationText()));
    const QString first = cmd.operandAt(0).trimmed();
    const QString last = cmd.operandAt(1).trimmed();
    const QString a = deviceAreaOf(first, plc);
    const QString b = deviceAreaOf(last, plc);
    if (a.isEmpty() || b.isEmpty())
        return fail(10, trText("%1 operands are invalid or not found %2").arg(m, locationText()));
    // Case does not matter, but the areas must agree: given areas D and M, D0 with D100 passes and
    // D0 with M10 does not.
    if (a.compare(b, Qt::CaseInsensitive) != 0)
        return fail(10, trText("%1 operands must be the same PLC register type (%2, %3) %4")
                            .arg(m, first, last, locationText()));
    QString classified;
    QString offending;
    if (!checkSameAddressingMode({first, last}, &classified, &offending))
        return fail(10, mixedAddressingMessage(classified, offending) + QLatin1Char(' ') + locationText());
    cmd.ilOperandText = first + QLatin1Char(' ') + last;
    bindOperands(plc);
    return true;
}

bool InstructionCell::checkConversion(PLC *plc)
{
    int s = 0;
    int d = 1;
    // Two operands are source and target. With four or more, the operands at index 2 and 3 take
    // those roles; three, one or none is an error.
    if (cmd.operandCount() == 2) {
        s = 0;
        d = 1;
    } else if (cmd.operandCount() >= 4) {
        s = 2;
        d = 3;
    } else {
        return fail(10, trText("Operands number mismatch %1").arg(locationText()));
    }
    const QString source = cmd.operandAt(s).trimmed();
    const QString target = cmd.operandAt(d).trimmed();
    const std::vector<PLC_VAR_PTR> locals = pouVars();
    const QList<BlockCall> instances = fbInstances();
    PLC_DataType sourceType;
    PLC_DataType targetType;
    if (!resolveOperandType(this, source, plc, locals, &sourceType))
        return fail(10, trText("Cannot determine data type for operand %1 %2").arg(source, locationText()));
    if (!resolveOperandType(this, target, plc, locals, &targetType))
        return fail(10, trText("Cannot determine data type for operand %1 %2").arg(target, locationText()));
    QStringList before;
    QStringList after;
    QStringList messages;
    QString a;
    QString b;
    if (!convertOperand(this, source, sourceType, plc, locals, &a, &before, &after, 0, &messages, instances))
        return fail(4, trText("Variable %1 type mismatch or not found at: %2").arg(source, locationText()));
    if (!convertOperand(this, target, targetType, plc, locals, &b, &before, &after, 1, &messages, instances))
        return fail(4, trText("Variable %1 type mismatch or not found at: %2").arg(target, locationText()));
    QString warnings;
    // The converted texts go in together with the types resolved before conversion. Warnings are
    // posted but do not fail the check; an empty line does, as it means there is no conversion
    // between the types.
    const QString line = buildAnyToConversion(sourceType, targetType, a, b, &warnings);
    if (!warnings.isEmpty())
        reportWarning(warnings);
    if (line.isEmpty())
        return fail(4, trText("No type conversion for %1 -> %2 %3")
                           .arg(typeDisplayName(sourceType), typeDisplayName(targetType), locationText()));
    const QString prefix = QStringLiteral("ANYTO ");
    // The mnemonic is kept apart in cmd, so the 6 leading characters are dropped: "ANYTO A B" is
    // stored as "A B". A line that starts otherwise is stored whole.
    cmd.ilOperandText = line.startsWith(prefix) ? line.mid(prefix.size()) : line;
    cmd.ilBefore = before;
    cmd.ilAfter = after;
    return true;
}

bool InstructionCell::checkGeneral(PLC *plc)
{
    const int n = definition->paramCount();
    if (cmd.operandCount() != n)
        return fail(10, trText("Operands number mismatch %1").arg(locationText()));
    const std::vector<PLC_VAR_PTR> locals = pouVars();
    const QList<BlockCall> instances = fbInstances();
    QStringList texts;
    QStringList before;
    QStringList after;
    for (int k = 0; k < n; ++k) {
        const QString written = cmd.operandAt(k);
        const InstructionParam param = definition->param(k);
        // A named constant is checked and written as the literal it stands for.
        const PLC_VAR_PTR constant = plc ? plc->namedConstant(written) : nullptr;
        // Tested before the name is replaced by its literal, so the message can show the name, and
        // because a constant cannot take a result.
        if (constant && param.attribute() != OperandAccess::Read)
            return fail(4, trText("The constant %1 cannot be written by %2 %3").arg(written, cmd.mnemonic, locationText()));
        const QString operand = constant ? constant->initialValueText().trimmed() : written;
        const QList<PLC_DataType> types = param.acceptedTypes();
        const int attribute = param.attribute();
        if (types.isEmpty())
            return fail(4, trText("Variable %1 type mismatch or not found").arg(operand));
        const bool device = checkOperandRange(operand);
        PLC_DataType operandType;
        bool known = false;
        if (device) {
            // A device address has no declared type, so the first parameter type it can hold
            // stands in for one. If none is left, known stays false and the operand goes to the
            // trial loop below.
            std::list<PLC_DataType> candidates(types.begin(), types.end());
            restrictTypesToOperand(nameWithoutScope(operand), candidates);
            if (!candidates.empty()) {
                operandType = candidates.front();
                known = true;
            }
        } else {
            known = resolveOperandType(this, operand, plc, locals, &operandType);
        }
        const bool constantLike = operand.contains(QLatin1Char('#')) || isConstantLiteral(operand);
        QStringList retained;
        QString converted;
        bool done = false;
        QStringList opBefore;
        QStringList opAfter;
        // Tries one type. The helper lists are local and copied out on success, so lines from a
        // failed attempt do not reach the result.
        auto tryType = [&](const PLC_DataType &t) {
            QStringList messages;
            QStringList b;
            QStringList a;
            if (convertOperand(this, operand, t, plc, locals, &converted, &b, &a, attribute, &messages, instances)) {
                // The key is the operand's text, so when the same operand fills two positions,
                // binding sees the type of the later one.
                operandTypes.insert(operand, t);
                opBefore = b;
                opAfter = a;
                return true;
            }
            if (!messages.isEmpty())
                retained = messages;
            return false;
        };
        // A constant, or an operand of unknown type, is tried with the types in order and the
        // first that converts wins. A known type is scored instead, and just the best match is
        // tried, with no second choice.
        if (!known || constantLike) {
            const QList<PLC_DataType> candidates = device && !constantLike ? typesForOperand(operand, types) : types;
            for (const PLC_DataType &t : candidates) {
                if ((done = tryType(t)))
                    break;
            }
        } else {
            int best = 0;
            int bestIndex = -1;
            for (int i = 0; i < types.size(); ++i) {
                const PLC_DataType &t = types.at(i);
                // For an output the value runs from the instruction to the operand, so the
                // parameter type is the source; otherwise the operand's type is.
                int score = isOutputAttribute(attribute) ? checkTypeCompatibility(t, operandType, operand, nullptr)
                                                         : checkTypeCompatibility(operandType, t, operand, nullptr);
                if (score == 0 && !isOutputAttribute(attribute))
                    score = arrayScore(operand, t);
                // Attribute 2 accepts a score of 10 and nothing else, so the array score of 5 for
                // a word device is turned down.
                if (attribute == 2 && score != 10)
                    score = 0;
                // The strict comparison keeps the earliest of equal scores: 5, 10, 10 selects
                // index 1. If all are zero, bestIndex stays -1 and the operand fails.
                if (score > best) {
                    best = score;
                    bestIndex = i;
                }
            }
            if (bestIndex >= 0)
                done = tryType(types.at(bestIndex));
        }
        if (!done) {
            // The conversion's own messages say more than the general one, so the last non-empty
            // set is posted when there is one.
            if (retained.isEmpty())
                return fail(4, trText("Variable %1 type mismatch or not found at: %2").arg(operand, locationText()));
            for (const QString &message : retained)
                reportError(10, message);
            return false;
        }
        texts << converted;
        before << opBefore;
        after << opAfter;
    }
    // The texts are collected locally and stored after the loop, so a failure at a later operand
    // leaves the command record as it was.
    cmd.ilOperandText = texts.join(QLatin1Char(' '));
    cmd.ilBefore = before;
    cmd.ilAfter = after;
    bindOperands(plc);
    return true;
}

PLC_DataType InstructionCell::bindingType(const QString &operand, const QList<PLC_DataType> &types) const
{
    // A type that has passed the check takes precedence. When binding runs without one, the type
    // is worked out from the kind of device, or from the parameter's first type for a named
    // variable.
    const auto known = operandTypes.constFind(operand);
    if (known != operandTypes.constEnd())
        return known.value();
    const QString base = bareBase(operand);
    // Gives the first parameter type the device can hold, or the fallback when none fits: a B
    // register whose list becomes empty is bound as Byte.
    auto firstHeld = [&](qint32 fallback) {
        std::list<PLC_DataType> list(types.begin(), types.end());
        restrictTypesToOperand(base, list);
        return list.empty() ? PLC_DataType(fallback) : list.front();
    };
    if (isBitOperand(base))
        return PLC_DataType(K::Bool);
    if (isWordBitOperand(base))
        return PLC_DataType(K::Word);
    if (isBRegisterOperand(base))
        return firstHeld(K::Byte);
    if (isWordOperand(base))
        return firstHeld(K::Word);
    return types.isEmpty() ? PLC_DataType::invalid() : types.first();
}

void InstructionCell::bindOperands(PLC *plc)
{
    cacheValid = false;
    // The mnemonic is a public field, and clone copies it without the definition, so the stored
    // definition may be absent or belong to another instruction.
    if (!definition || definition->name() != cmd.mnemonic)
        definition = findInstruction(cmd.mnemonic, InstructionFamily::Instruction);
    if (!definition)
        return;
    boundVars.clear();
    if (cmd.hasNoOperands() || !plc || cmd.operandCount() != definition->paramCount())
        return;
    // The slots start as null and skipped operands leave theirs so, which keeps slot k matched to
    // operand k.
    boundVars.assign(size_t(definition->paramCount()), nullptr);
    for (int k = 0; k < cmd.operandCount(); ++k) {
        const QString operand = cmd.operandAt(k);
        if (isLabelOperand(operand) || isInterruptOperand(operand))
            continue;
        const QList<PLC_DataType> types = definition->paramTypes(k);
        if (types.isEmpty())
            continue;
        const PLC_DataType t = bindingType(operand, types);
        if (!t.isValid())
            continue;
        PLC_VAR_PTR var = resolveOperandVar(plc, operand, t);
        // A named variable may have a type other than the one bindingType chose, so it is looked
        // up again with the wildcard type. A device address gets no second try.
        if (!var && !checkOperandRange(operand))
            var = resolveOperandVar(plc, operand, PLC_DataType(K::Wildcard));
        addBinding(var);
        boundVars[size_t(k)] = var;
    }
}

void InstructionCell::clone(Element **out)
{
    if (out && !*out)
        finishInstructionClone(out, new InstructionCell(col, row, widthCells));
}

void InstructionCell::finishInstructionClone(Element **out, InstructionCell *copy) const
{
    // Taking the chosen types along lets the copy bind the way the checked cell does without being
    // checked again first.
    copy->operandTypes = operandTypes;
    finishClone(out, copy);
}
