/*
 * Paints the operandless ladder cells and places the link, cursor and rail items on the grid.
 * Positions come from column and row times the cell size plus the border, so a change of the
 * shared parameters shows once an item is placed again. Creating or moving the cursor broadcasts a
 * message, unless a CursorMoveBlocker is alive; the blockers and the broadcast share one counter.
 */
#include "SimpleCells.h"

#include <algorithm>

#include "ElementText.h"
#include "LDScene.h"
#include "LadderParams.h"

#include <app/Global.h>

#include <QPainter>

namespace {

// A count lets blockers nest: with two alive, the end of one leaves 1 and the messages stay off.
int blockCount = 0;

void announceCursorMove()
{
    // A message held back is dropped, not sent later; whoever needs the position after a block
    // must read it.
    if (blockCount <= 0)
        emit Global::instance()->sigBroadcastMsg(BroadcastCursorPositionChanged, QVariant());
}

void drawRung(QPainter *painter, const QRect &r)
{
    painter->drawLine(r.x(), r.y() + r.height() / 2, r.x() + r.width(), r.y() + r.height() / 2);
}

// The shaft is centred in the cell. For a cell at y 100, 80 high, with middleHeight 40, it runs
// from 120 to 160; pointing up, the tip is at 120 and the barbs end at 128.
void drawArrow(QPainter *painter, const QRect &r, bool up)
{
    const LadderParams &p = LadderParams::current();
    const int c = r.x() + r.width() / 2;
    const int t = r.y() + (r.height() - p.middleHeight) / 2;
    const int b = t + p.middleHeight;
    painter->drawLine(c, t, c, b);
    const int tip = up ? t : b;
    const int back = up ? t + 8 : b - 8;
    painter->drawLine(c, tip, c - 8, back);
    painter->drawLine(c, tip, c + 8, back);
}

} // namespace

CursorMoveBlocker::CursorMoveBlocker()
{
    ++blockCount;
}

CursorMoveBlocker::~CursorMoveBlocker()
{
    --blockCount;
}

bool CursorMoveBlocker::blocked()
{
    return blockCount > 0;
}

void paintOperandless(QPainter *painter, ElementItem *item, int type)
{
    painter->save();
    applyCellPen(painter, item);
    const QRect r = item->rect().toRect();
    drawRung(painter, r);
    switch (type) {
    case MEP_TYPE:
        drawArrow(painter, r, true);
        break;
    case MEF_TYPE:
        drawArrow(painter, r, false);
        break;
    case INV_TYPE: {
        const int mw = LadderParams::current().middleWidth;
        painter->drawLine(r.x() + r.width() - mw, r.y() + mw / 2, r.x() + mw, r.y() + r.height() - mw / 2);
        break;
    }
    // Other kinds, such as the plain line, show just the rung.
    default:
        break;
    }
    painter->restore();
}

Vline_element::Vline_element(VerticalLinkCell *cell)
    : DrawnCell<VerticalLinkCell>(cell)
{
    // Below the default of 0, so the link lies behind items that keep it.
    setZValue(-100);
    const CellMetrics m = Element::metrics();
    setRect(cell->col * m.cellWidth + m.border, (cell->row - 1) * m.cellHeight + m.border, m.cellWidth * cell->widthCells,
            m.cellHeight);
}

// The link joins the middle of the row above to the middle of its own row.
void Vline_element::followGrid()
{
    const CellMetrics m = Element::metrics();
    const VerticalLinkCell *link = cell();
    // Must precede the new rectangle, since the bounds the scene has indexed derive from it.
    prepareGeometryChange();
    setRect(link->col * m.cellWidth + m.border, (link->row - 1) * m.cellHeight + m.border, m.cellWidth * link->widthCells,
            m.cellHeight * link->heightCells);
}

// For a rectangle from 160 to 240 the line runs from 200 to 280, and the bounds from 120 to 282.
// The 2 pixels on the left cover the pen, which straddles that edge.
QRectF Vline_element::boundingRect() const
{
    QRectF r = rect();
    r.setTop(r.top() - r.height() * 0.5);
    // The line ends half a row below the rectangle; repaints cover it too.
    r.setBottom(std::max(r.bottom(), rect().top() + rect().height() * 1.5 + 2));
    r.setLeft(r.left() - 2);
    return r;
}

void Vline_element::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const LadderParams &p = LadderParams::current();
    painter->save();
    QPen pen = painter->pen();
    pen.setWidth(isSelected() ? p.selectedPenSize : p.unselectedPenSize);
    pen.setColor(isSelected() ? p.selectedFontColor : p.unselectedColor);
    painter->setPen(pen);
    const QRectF r = rect();
    painter->drawLine(QPoint(int(r.x()), int(r.y() + r.height() * 0.5)),
                      QPoint(int(r.x()), int(r.y() + r.height() * 0.5 + r.height())));
    painter->restore();
}

NCRect::NCRect(int col, int row)
    : PlainCellItem(col, row, 1, 1)
{
    setFlag(ItemIsSelectable, false);
    setAcceptHoverEvents(false);
    // Keeps the cursor's fill behind the cells and the links.
    setZValue(-1000);
    type = NC_TYPE;
    announceCursorMove();
}

void NCRect::moveTo(int newCol, int newRow)
{
    const LadderParams &p = LadderParams::current();
    col = newCol;
    row = newRow;
    widthCells = 1;
    heightCells = 1;
    // The inset, 1 pixel at the sides and 2 above and below, leaves the cell's edges uncovered.
    setRect(newCol * p.cellWidth + p.border + 1, newRow * p.cellHeight + p.border + 2, p.cellWidth - 2,
            p.cellHeight - 4);
    show();
    // Sent last, so that a receiver reads the new position.
    announceCursorMove();
}

void NCRect::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->fillRect(rect(), LadderParams::current().cursorColor);
}

Erect_Element::Erect_Element(int newRow)
    : PlainCellItem(-1, newRow, 0, 1)
{
    type = ERECT_TYPE;
    setGridPos(-1, newRow);
}

void Erect_Element::setGridPos(int newCol, int newRow)
{
    const LadderParams &p = LadderParams::current();
    col = newCol;
    row = newRow;
    // The rail fills the border strip left of column 0; the column is stored but does not move it.
    setRect(0, newRow * p.cellHeight + p.border, p.border, p.cellHeight);
}

void Erect_Element::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!dynamic_cast<LDScene *>(scene()))
        return;
    painter->save();
    QPen pen = painter->pen();
    pen.setWidth(2);
    painter->setPen(pen);
    const QRectF r = rect();
    painter->drawLine(QPointF(r.right(), r.top()), QPointF(r.right(), r.top() + LadderParams::current().cellHeight));
    painter->restore();
}
