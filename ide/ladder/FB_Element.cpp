/*
 * Draws an instruction cell as a box with the mnemonic in a head column and the operands in the
 * columns to its right. Painting lays down the box first, then the operand texts and, while the
 * cell is monitored, a row of value labels just above the box. One operand index ties the passes
 * together: it selects the operand text, the bound variable, the label and the column.
 */
#include "FB_Element.h"

#include "ElementText.h"
#include "LadderParams.h"

#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/TypeText.h>
#include <plcmodel/ValueText.h>

#include <QPainter>

namespace K = PLC_TypeKind;

FB_Element::FB_Element(InstructionCell *cell)
    : DrawnCell<InstructionCell>(cell)
{
}

QString FB_Element::valueLabel(int k) const
{
    // The bindings may be fewer than the operands or hold null entries; either gives an empty
    // label, which paint counts as not shown.
    if (k >= int(cell()->boundVars.size()) || !cell()->boundVars[size_t(k)])
        return QString();
    const PLC_VAR_PTR &var = cell()->boundVars[size_t(k)];
    const QString operand = cell()->cmd.operandAt(k);
    if (isConstantOperand(var, operand))
        return QString();
    const QString bare = nameWithoutScope(operand);
    // The variable's bytes hold the whole word here, so the parsed bit number picks one bit out of
    // them and the display format plays no part.
    if (isWordBitOperand(bare))
        return valueBit(var->valueBytes(), parseWordBitOperand(bare).second) ? QStringLiteral("True")
                                                                             : QStringLiteral("False");
    QString text;
    // A timer or counter is a struct, of which only the CV member is shown. The label stays empty
    // when the type has no such member.
    if (var->typeKind() == K::Struct && isTimerCounterOperand(bare)) {
        const PLC_DataType varType = var->dataType();
        const ValueSlice cv = subValue(var->valueBytes(), varType, {QStringLiteral("CV")});
        text = cv.type ? formatValueBytes(cv.bytes, *cv.type, cell()->displayFormat()) : QString();
    } else {
        text = var->valueText(cell()->displayFormat());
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
    // The head fills at least the first column: with a cell width of 60, a 40 pixel mnemonic asks
    // for 48 and gets 55, which ends where operand 0 starts.
    const int headWidth = std::max(int(cachedTextWidth(p.font, cell()->cmd.mnemonic)) + 8, p.cellWidth - 5);
    const QRect body(x + 5, y + (h - fbh) / 2, w - 5, fbh);
    const QRect head(x + 5, y + (h - fbh) / 2, headWidth, fbh);
    painter->fillRect(body, p.boxColor);
    painter->fillRect(head, p.boxHeadColor);
    if (isSelected()) {
        painter->drawRect(body);
        painter->drawRect(head);
    }
    drawCachedText(painter, incoming, QPointF(x + 7, y + (fbh + h) / 2 - 5), cell()->cmd.mnemonic);
    drawText(painter);
    if (!cell()->cmd.comment.isEmpty())
        drawCellComment(painter, this);
    if (cell()->monitored && !cell()->boundVars.empty()) {
        // This nests inside the save made by beginCellPaint, so both restores below are needed.
        painter->save();
        painter->setFont(p.font);
        painter->setPen(monitorOnColor());
        const QStringList operands = const_cast<InstructionCell *>(cell())->cachedOperands();
        const int count = operands.size();
        std::vector<bool> shown(size_t(count), false);
        std::vector<bool> constants(size_t(count), false);
        QStringList labels;
        for (int k = 0; k < count; ++k) {
            const QString text = valueLabel(k);
            labels << text;
            shown[size_t(k)] = !text.isEmpty();
            const bool bound = k < int(cell()->boundVars.size()) && cell()->boundVars[size_t(k)];
            constants[size_t(k)] = !bound && isConstantLiteral(operands.at(k));
        }
        const int f = int(p.metrics->height());
        std::vector<LabelBox> boxes;
        std::vector<bool> near(size_t(count), false);
        for (int k = 0; k < count; ++k)
            near[size_t(k)] = constants[size_t(k)];
        // Labels start one column to the right because the head has no value, and their top leaves
        // one pixel between text and box.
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
    for (int k = 0; k < std::min(cell()->widthCells, cell()->cmd.operandCount()); ++k) {
        QString text = operandLabel(this, k);
        // Only text that fails in the normal font is shortened, and then by the small font's
        // metrics. With a cell width of 60, 57 pixels stay normal and 58 switch.
        const bool small = cachedTextWidth(p.font, text) >= p.cellWidth - 2;
        if (small)
            text = shortenToRoom(*p.smallMetrics, text, p.cellWidth - 2);
        // The pen was read before the loop, so a column after a constant returns to the cell's own
        // pen.
        painter->setPen(isConstantColumn(cell(), k) ? QPen(constantColor()) : pen);
        drawCachedText(painter, small ? p.smallFont : p.font, QPointF(r.x() + p.cellWidth * (k + 1), baseline), text);
    }
    painter->restore();
}
