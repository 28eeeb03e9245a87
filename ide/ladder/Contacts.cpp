/*
 * Paints all contact kinds with one routine, paintContact(). The cell's type decides three things
 * there: the symbol between the uprights, which operand state counts as green, and whether the
 * state box goes under or over the symbol.
 */
#include "Contacts.h"

#include "ElementText.h"
#include "LadderParams.h"

#include <QPainter>

namespace {

// LD and LDP show a set operand green, LDI and LDF a cleared one.
bool greenWhenSet(int type)
{
    return type == LD_TYPE || type == LDP_TYPE;
}

// The mark between the uprights: a slash for LDI, an arrow up for LDP and
// down for LDF, none for LD.
void drawSymbol(QPainter *painter, int type, int l, int r, int t, int b, int c)
{
    switch (type) {
    case LDI_TYPE:
        painter->drawLine(l + 8, t, r - 8, b);
        break;
    case LDP_TYPE:
        painter->drawLine(c, t, c, b);
        painter->drawLine(c, t, c - 8, t + 8);
        painter->drawLine(c, t, c + 8, t + 8);
        break;
    case LDF_TYPE:
        painter->drawLine(c, t, c, b);
        painter->drawLine(c, b, c - 8, b - 8);
        painter->drawLine(c, b, c + 8, b - 8);
        break;
    default:
        break;
    }
}

} // namespace

void paintContact(QPainter *painter, ElementItem *item, const ContactCell &cell)
{
    const LadderParams &p = LadderParams::current();
    const auto [x, y, w, h] = beginCellPaint(painter, item);
    // With w = 100 and middleWidth = 30 the uprights stand at x + 35 and x + 65.
    const int l = x + (w - p.middleWidth) / 2;
    const int rr = x + (w + p.middleWidth) / 2;
    const int t = y + (h - p.middleHeight) / 2;
    const int b = t + p.middleHeight;
    const int c = x + w / 2;
    const bool box = cell.showsMonitorBox();
    // The test of box comes first so that front() is reached only while the box is shown, when a
    // variable has to be bound.
    const bool unknown = box && cell.boundVars.front()->isNotMonitored();
    // Equality covers both senses: a cleared LDI compares false with false and gets the on colour,
    // a set LDI compares true with false and gets the off colour.
    const QColor fill = unknown                                              ? monitorUnknownColor()
                        : (cell.monitoredState() == greenWhenSet(cell.type)) ? monitorOnColor()
                                                                             : monitorOffColor();
    // Kinds with a mark need the box beneath it, or the fill would hide the mark. LD has none, so
    // its box can come last.
    const bool boxFirst = cell.type != LD_TYPE;
    if (box && boxFirst) {
        painter->save();
        painter->setBrush(fill);
        painter->drawRect(l, t, p.middleWidth, p.middleHeight);
        painter->restore();
    }

    painter->drawLine(x, y + h / 2, l, y + h / 2);
    painter->drawLine(l, t, l, b);
    painter->drawLine(rr, t, rr, b);
    painter->drawLine(rr, y + h / 2, x + w, y + h / 2);
    drawSymbol(painter, cell.type, l, rr, t, b, c);
    item->drawText(painter);
    drawCellComment(painter, item);
    if (box && !boxFirst) {
        painter->setBrush(fill);
        painter->drawRect(l, t, p.middleWidth, p.middleHeight);
    }
    painter->restore();
}
