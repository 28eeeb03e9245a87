/*
 * Paints an output coil: the wire leading in, the two arcs, the operands and, while monitored, a
 * filled state box and a timer's or counter's current count. paint() takes the cell's geometry
 * from beginCellPaint() and leaves the operands to drawText(). Both place their parts by the
 * shared LadderParams, so a changed middleHeight moves arcs, box and text together.
 */
#include "Coil_Element.h"

#include "ElementText.h"
#include "LadderParams.h"

#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeText.h>
#include <plcmodel/ValueText.h>

#include <QPainter>

namespace K = PLC_TypeKind;

Coil_Element::Coil_Element(CoilCell *cell)
    : DrawnCell<CoilCell>(cell)
{
}

void Coil_Element::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const LadderParams &p = LadderParams::current();
    const auto [x, y, w, h] = beginCellPaint(painter, this);
    const int m = p.middleHeight;
    painter->drawLine(x, y + h / 2, x + m, y + h / 2);
    const int top = y + (h - m) / 2;
    // Angles are in sixteenths of a degree. The left arc runs from 120 to 240 degrees and meets
    // the wire's end at x + m; the right one runs from -60 to 60 and touches the cell's right
    // edge, so no wire follows it.
    painter->drawArc(x + m, top, m, m, 120 * 16, 120 * 16);
    painter->drawArc(x + w - m, top, m, m, -60 * 16, 120 * 16);
    if (cell()->showsMonitorBox()) {
        const QString first = cell()->cmd.operandAt(0);
        if (isTimerCounterOperand(nameWithoutScope(first))) {
            const PLC_VAR_PTR &var = cell()->boundVars.front();
            const PLC_DataType varType = var->dataType();
            const ValueSlice cv = subValue(var->valueBytes(), varType, {QStringLiteral("CV")});
            const QString text = var->isNotMonitored() ? var->valueText(0)
                                                       : formatValueBytes(cv.bytes, PLC_DataType(K::Dword), cell()->displayFormat());
            painter->save();
            painter->setFont(p.font);
            painter->setPen(monitorOnColor());
            const QFontMetrics metrics(p.font);
            painter->drawText(QRect(x + w + 3, y + (h - m) / 2 + (m - metrics.height()) / 2,
                                    metrics.horizontalAdvance(text), metrics.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, text);
            painter->restore();
        }
        // The box is filled before drawText() runs, because the first operand stands in the middle
        // of the coil and the fill would cover it.
        const bool unknown = cell()->boundVars.front()->isNotMonitored();
        painter->setBrush(unknown ? monitorUnknownColor() : cell()->monitoredState() ? monitorOnColor() : monitorOffColor());
        painter->drawRect(x + (w + m - p.middleWidth) / 2, y + (h - m) / 2, (w - m) / 2, m);
        painter->setBrush(Qt::NoBrush);
    }
    drawText(painter);
    drawCellComment(painter, this);
    painter->restore();
}

void Coil_Element::drawText(QPainter *painter)
{
    if (cell()->cmd.hasNoOperands())
        return;
    const LadderParams &p = LadderParams::current();
    const auto [x, y, w, h] = cellGeometry(this);
    const int m = p.middleHeight;
    // With w = 100 and m = 20 the coil spans x + 20 to x + 100. That leaves 78 pixels for a text
    // centred on x + 60, so one 40 wide starts at x + 40.
    const double room = w - m - 2;
    painter->save();
    painter->setFont(p.font);
    const QFontMetricsF &metrics = *p.metrics;
    const QString text0 = shortenToRoom(metrics, operandLabel(this, 0), room);
    drawCachedText(painter, p.font,
                   QPointF(int(w / 2 + m / 2 + x - cachedTextWidth(p.font, text0) / 2),
                           int((h - metrics.height()) / 2 + y) + metrics.ascent()),
                   text0);
    if (cell()->cmd.operandCount() > 1) {
        const QString text1 = shortenToRoom(metrics, operandLabel(this, 1), room);
        // The pen changes only after the first operand is drawn, and restore() below drops it
        // again.
        if (isConstantColumn(cell(), 1))
            painter->setPen(constantColor());
        drawCachedText(painter, p.font,
                       QPointF(int(m / 2 + w / 2 + x - cachedTextWidth(p.font, text1) / 2),
                               int((h - m) / 2 + y - metrics.height() - 1) + metrics.ascent()),
                       text1);
    }
    painter->restore();
}
