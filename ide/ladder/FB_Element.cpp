#include "FB_Element.h"

#include "ElementText.h"
#include "LadderParams.h"
#include <ladder/cells/OperandConversion.h>

#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/TypeLists.h>
#include <plcmodel/TypeText.h>
#include <plcmodel/ValueText.h>

#include <QCoreApplication>
#include <QPainter>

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
    if (letters == 0 || letters == text.size())
        return QString();
    const QString prefix = text.left(letters);
    return plc->area(prefix) ? prefix : QString();
}

} // namespace

FB_Element::FB_Element(int col, int row, int width)
    : PlainCellItem(col, row, width, 1)
{
    type = FB_TYPE;
}

bool FB_Element::setOperands(const QStringList &operands)
{
    const bool stored = Element::setOperands(operands);
    if (stored)
        cacheValid = false;
    return stored;
}

void FB_Element::setInstruction(const QString &text)
{
    Element::setInstruction(text);
    definition = findInstruction(text, InstructionFamily::Instruction);
    cacheValid = false;
}

QStringList FB_Element::cachedOperands()
{
    if (!cacheValid) {
        operandCache = cmd.operands;
        cacheValid = true;
    }
    return operandCache;
}

bool FB_Element::fail(int code, const QString &message)
{
    reportError(code, QStringLiteral("Error:") + message);
    return false;
}

bool FB_Element::checkOperands(PLC *plc)
{
    if (!plc)
        return false;
    operandTypes.clear();
    if (!definition)
        definition = findInstruction(cmd.mnemonic, InstructionFamily::Instruction);
    if (!definition)
        return fail(9, trText("Function is not exist %1").arg(locationText()));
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

bool FB_Element::checkJump(PLC *plc)
{
    const int pointer = plc->jumpPointer(cmd.operandAt(0));
    if (pointer < 0)
        return fail(11, trText("The CJ cannot be called. It may have exceeded the maximum number of P pointers.%1")
                            .arg(locationText()));
    cmd.ilOperandText = QStringLiteral("P%1").arg(pointer);
    return true;
}

bool FB_Element::checkAddress(PLC *plc)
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
    if (!lastKnown && !isBitOperand(lastBare) && !isBRegisterOperand(lastBare) && !isWordOperand(lastBare))
        return fail(10, trText("ADR last operand is invalid or not found: %1 %2").arg(last, locationText()));
    if (lastType.kind() != K::Pointer)
        return fail(10, trText("ADR last operand must be pointer: %1 %2").arg(last, locationText()));
    PLC_DataType firstType;
    const bool firstKnown = resolveOperandType(this, first, plc, locals, &firstType);
    if (!firstKnown && !isWordOperand(nameWithoutScope(first)))
        return fail(10, trText("ADR first operand is invalid or not found: %1 %2").arg(first, locationText()));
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

bool FB_Element::checkRange(PLC *plc)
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

bool FB_Element::checkConversion(PLC *plc)
{
    int s = 0;
    int d = 1;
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
    const QString line = buildAnyToConversion(sourceType, targetType, a, b, &warnings);
    if (!warnings.isEmpty())
        reportWarning(warnings);
    if (line.isEmpty())
        return fail(4, trText("No type conversion for %1 -> %2 %3")
                           .arg(typeDisplayName(sourceType), typeDisplayName(targetType), locationText()));
    const QString prefix = QStringLiteral("ANYTO ");
    cmd.ilOperandText = line.startsWith(prefix) ? line.mid(prefix.size()) : line;
    cmd.ilBefore = before;
    cmd.ilAfter = after;
    return true;
}

bool FB_Element::checkGeneral(PLC *plc)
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
        const QString operand = cmd.operandAt(k);
        const InstructionParam param = definition->param(k);
        const QList<PLC_DataType> types = param.acceptedTypes();
        const int attribute = param.attribute();
        if (types.isEmpty())
            return fail(4, trText("Variable %1 type mismatch or not found").arg(operand));
        const bool device = checkOperandRange(operand);
        PLC_DataType operandType;
        bool known = false;
        if (device) {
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
        auto tryType = [&](const PLC_DataType &t) {
            QStringList messages;
            QStringList b;
            QStringList a;
            if (convertOperand(this, operand, t, plc, locals, &converted, &b, &a, attribute, &messages, instances)) {
                operandTypes.insert(operand, t);
                opBefore = b;
                opAfter = a;
                return true;
            }
            if (!messages.isEmpty())
                retained = messages;
            return false;
        };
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
                int score = isOutputAttribute(attribute) ? checkTypeCompatibility(t, operandType, operand, nullptr)
                                                         : checkTypeCompatibility(operandType, t, operand, nullptr);
                if (score == 0 && !isOutputAttribute(attribute))
                    score = arrayScore(operand, t);
                if (attribute == 2 && score != 10)
                    score = 0;
                if (score > best) {
                    best = score;
                    bestIndex = i;
                }
            }
            if (bestIndex >= 0)
                done = tryType(types.at(bestIndex));
        }
        if (!done) {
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
    cmd.ilOperandText = texts.join(QLatin1Char(' '));
    cmd.ilBefore = before;
    cmd.ilAfter = after;
    bindOperands(plc);
    return true;
}

PLC_DataType FB_Element::bindingType(const QString &operand, const QList<PLC_DataType> &types) const
{
    const auto known = operandTypes.constFind(operand);
    if (known != operandTypes.constEnd())
        return known.value();
    const QString base = bareBase(operand);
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

void FB_Element::bindOperands(PLC *plc)
{
    cacheValid = false;
    if (!definition || definition->name() != cmd.mnemonic)
        definition = findInstruction(cmd.mnemonic, InstructionFamily::Instruction);
    if (!definition)
        return;
    boundVars.clear();
    if (cmd.hasNoOperands() || !plc || cmd.operandCount() != definition->paramCount())
        return;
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
        if (!var && !checkOperandRange(operand))
            var = resolveOperandVar(plc, operand, PLC_DataType(K::Wildcard));
        addBinding(var);
        boundVars[size_t(k)] = var;
    }
}

QString FB_Element::valueLabel(int k) const
{
    if (k >= int(boundVars.size()) || !boundVars[size_t(k)])
        return QString();
    const PLC_VAR_PTR &var = boundVars[size_t(k)];
    const QString operand = cmd.operandAt(k);
    if (isConstantOperand(var, operand))
        return QString();
    const QString bare = nameWithoutScope(operand);
    if (isWordBitOperand(bare))
        return valueBit(var->valueBytes(), parseWordBitOperand(bare).second) ? QStringLiteral("True")
                                                                             : QStringLiteral("False");
    QString text;
    if (var->typeKind() == K::Struct && isTimerCounterOperand(bare)) {
        const PLC_DataType varType = var->dataType();
        const ValueSlice cv = subValue(var->valueBytes(), varType, {QStringLiteral("CV")});
        text = cv.type ? formatValueBytes(cv.bytes, *cv.type, displayFormat()) : QString();
    } else {
        text = var->valueText(displayFormat());
    }
    return stripLiteralPrefix(text);
}

void FB_Element::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const LadderParams &p = LadderParams::current();
    const QFont incoming = painter->font();
    const auto [x, y, w, h] = beginCellPaint(painter, this);
    const int fbh = p.fbRectHeight;
    painter->drawLine(x, y + h / 2, x + 5, y + h / 2);
    const int headWidth = std::max(int(cachedTextWidth(p.font, cmd.mnemonic)) + 8, p.cellWidth - 5);
    const QRect body(x + 5, y + (h - fbh) / 2, w - 5, fbh);
    const QRect head(x + 5, y + (h - fbh) / 2, headWidth, fbh);
    painter->fillRect(body, p.boxColor);
    painter->fillRect(head, p.boxHeadColor);
    if (isSelected()) {
        painter->drawRect(body);
        painter->drawRect(head);
    }
    drawCachedText(painter, incoming, QPointF(x + 7, y + (fbh + h) / 2 - 5), cmd.mnemonic);
    drawText(painter);
    if (!cmd.comment.isEmpty())
        drawCellComment(painter, this);
    if (monitored && !boundVars.empty()) {
        painter->save();
        painter->setFont(p.font);
        painter->setPen(monitorOnColor());
        const QStringList operands = const_cast<FB_Element *>(this)->cachedOperands();
        const int count = operands.size();
        std::vector<bool> shown(size_t(count), false);
        std::vector<bool> constants(size_t(count), false);
        QStringList labels;
        for (int k = 0; k < count; ++k) {
            const QString text = valueLabel(k);
            labels << text;
            shown[size_t(k)] = !text.isEmpty();
            const bool bound = k < int(boundVars.size()) && boundVars[size_t(k)];
            constants[size_t(k)] = !bound && isConstantLiteral(operands.at(k));
        }
        const int f = int(p.metrics->height());
        std::vector<LabelBox> boxes;
        std::vector<bool> near(size_t(count), false);
        for (int k = 0; k < count; ++k)
            near[size_t(k)] = constants[size_t(k)];
        layoutValueLabels(boxes, x + p.cellWidth, x + p.cellWidth, p.cellWidth, y + (h - fbh) / 2 - f - 1, f, count,
                          shown, near.empty() ? shown : near);
        for (int k = 0; k < count; ++k)
            drawValueLabel(painter, boxes[size_t(k)], labels.at(k));
        painter->restore();
    }
    painter->restore();
}

void FB_Element::drawText(QPainter *painter)
{
    const LadderParams &p = LadderParams::current();
    const QRect r = rect().toRect();
    const int baseline = r.y() + (p.fbRectHeight + r.height()) / 2 - 5;
    const QPen pen = painter->pen();
    painter->save();
    for (int k = 0; k < std::min(widthCells, cmd.operandCount()); ++k) {
        QString text = operandLabel(this, k);
        const bool small = cachedTextWidth(p.font, text) >= p.cellWidth - 2;
        if (small)
            text = shortenToRoom(*p.smallMetrics, text, p.cellWidth - 2);
        painter->setPen(isConstantColumn(this, k) ? QPen(constantColor()) : pen);
        drawCachedText(painter, small ? p.smallFont : p.font, QPointF(r.x() + p.cellWidth * (k + 1), baseline), text);
    }
    painter->restore();
}

void FB_Element::clone(Element **out)
{
    if (!out || *out)
        return;
    auto *copy = new FB_Element(col, row, widthCells);
    copy->operandTypes = operandTypes;
    finishClone(out, copy);
}
