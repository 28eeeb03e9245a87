/*
 * Draws a call cell in a single paint pass: the lead-in line, the box with its darker or lighter
 * head, then the mnemonic and the called block's name.
 */
#include "Call_Element.h"

#include "ElementText.h"
#include "LadderParams.h"

#include <QPainter>

Call_Element::Call_Element(SubroutineCallCell *cell)
    : DrawnCell<SubroutineCallCell>(cell)
{
}

void Call_Element::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const LadderParams &p = LadderParams::current();
    const auto [x, y, w, h] = beginCellPaint(painter, this);
    const int fh = p.fbRectHeight;
    painter->drawLine(x, y + h / 2, x + fh, y + h / 2);
    painter->fillRect(QRect(x + fh, y + (h - fh) / 2, w - fh, fh), p.boxColor);
    // Painted after the body because it covers the body's left end; the other order would hide the
    // head.
    painter->fillRect(QRect(x + fh, y + (h - fh) / 2, p.cellHeight, fh), p.boxHeadColor);
    painter->setFont(p.font);
    drawCachedText(painter, p.font, QPointF(x + fh + 2, y + (h + fh) / 2 - 5), cell()->cmd.mnemonic);
    drawCachedText(painter, p.font, QPointF(x + fh + p.cellHeight + 2, y + (fh + h) / 2 - 5), cell()->functionName());
    painter->restore();
}
