/*
 * Draws a comparison cell of the ladder: a box whose head holds the comparison symbol, with one
 * operand label in each grid column after it. paint draws the whole cell, with live values above
 * the box while it is monitored; drawText draws the operand labels alone. Both put operand i at
 * the same x and baseline, so a layout change in one has to be made in the other.
 */
#include "CC_Element.h"

#include "ElementText.h"
#include "LadderParams.h"

#include <plcmodel/ComparisonMnemonics.h>
#include <plcmodel/PLC_TypeKind.h>

#include <QPainter>

namespace K = PLC_TypeKind;

CC_Element::CC_Element(CompareCell *cell)
    : DrawnCell<CompareCell>(cell)
{
}

void CC_Element::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const LadderParams &p = LadderParams::current();
    const auto [x, y, w, h] = beginCellPaint(painter, this);
    const int fh = p.fbRectHeight;
    painter->drawLine(x, y + h / 2, x + fh, y + h / 2);
    const QRect body(x + fh, y + (h - fh) / 2, w - fh, fh);
    const QRect head(x + fh, y + (h - fh) / 2, p.cellHeight, fh);
    painter->fillRect(body, p.boxColor);
    painter->fillRect(head, p.boxHeadColor);
    if (isSelected()) {
        painter->drawRect(body);
        painter->drawRect(head);
    }
    painter->setFont(p.font);
    // Five pixels above the box's lower edge: with h = 40 and fh = 20 the box spans y + 10 to y +
    // 30 and the baseline is y + 25.
    const int baseline = y + (fh + h) / 2 - 5;
    drawCachedText(painter, p.font, QPointF(x + fh + 2, baseline), comparisonSymbol(cell()->cmd.mnemonic));
    const int shown = std::min(cell()->widthCells, cell()->cmd.operandCount());
    for (int i = 0; i < shown; ++i) {
        QString text = operandLabel(this, i);
        // A label too wide for its column switches to the small font and is cut only if that is
        // still too wide.
        const bool small = cachedTextWidth(p.font, text) >= p.cellWidth - 2;
        if (small)
            text = shortenToRoom(*p.smallMetrics, text, p.cellWidth - 2);
        drawCachedText(painter, small ? p.smallFont : p.font, QPointF(x + p.cellWidth * (i + 1), baseline), text);
    }
    drawCellComment(painter, this);
    if (cell()->monitored && !cell()->boundVars.empty()) {
        painter->setPen(monitorOnColor());
        const QFontMetrics metrics(p.font);
        const int count = std::min(int(cell()->boundVars.size()), cell()->cmd.operandCount());
        for (int i = 0; i < count; ++i) {
            const PLC_VAR_PTR &var = cell()->boundVars[size_t(i)];
            if (!var || var->typeKind() == K::Const)
                continue;
            // cx is the left edge of the operand's column. The value is centred on that column but
            // may run half a column over on either side.
            const int cx = x + p.cellWidth * (i + 1);
            const int cy = y + (h - fh) / 2;
            painter->drawText(QRect(cx - p.cellWidth / 2, cy - metrics.height() - 1, 2 * p.cellWidth, metrics.height()),
                              Qt::AlignCenter, var->valueText(cell()->displayFormat()));
        }
    }
    painter->restore();
}

void CC_Element::drawText(QPainter *painter)
{
    const LadderParams &p = LadderParams::current();
    const QRect r = rect().toRect();
    const int baseline = r.y() + (p.fbRectHeight + r.height()) / 2 - 5;
    painter->save();
    painter->setFont(p.font);
    const QPen pen = painter->pen();
    for (int i = 0; i < std::min(cell()->widthCells, cell()->cmd.operandCount()); ++i) {
        // The caller's pen is set again for each variable, or one that follows a constant would
        // keep the constant's colour.
        painter->setPen(isConstantColumn(cell(), i) ? QPen(constantColor()) : pen);
        drawCachedText(painter, p.font, QPointF(r.x() + p.cellWidth * (i + 1), baseline),
                       shortenToRoom(*p.metrics, operandLabel(this, i), p.cellWidth - 2));
    }
    painter->restore();
}
