#pragma once

#include "ElementItem.h"

#include <ladder/cells/OperandlessCells.h>

// Cells without operands as the editor shows them: the edges, the inversion
// and the line; the link, the cursor and the rail.

// Draws the rung through an operandless cell with the kind's mark.
void paintOperandless(QPainter *painter, ElementItem *item, int type);

template<class Cell>
class OperandlessItem : public DrawnCell<Cell>
{
public:
    explicit OperandlessItem(Cell *cell)
        : DrawnCell<Cell>(cell)
    {
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        paintOperandless(painter, this, this->cell()->type);
    }
};

using rising_element = OperandlessItem<RisingEdgeCell>;
using falling_element = OperandlessItem<FallingEdgeCell>;
using reverser_element = OperandlessItem<InversionCell>;
using line_element = OperandlessItem<LineCell>;

// The vertical link as the editor shows it: its rectangle lies one row above
// an ordinary cell's, and spans one cell until the link is first placed.
class Vline_element : public DrawnCell<VerticalLinkCell>
{
public:
    explicit Vline_element(VerticalLinkCell *cell);
    void followGrid() override;
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};

// The cursor cell of a network.
class NCRect : public PlainCellItem
{
public:
    NCRect(int col = 0, int row = 0);
    void moveTo(int col, int row);
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};

// The piece of the left power rail beside one row.
class Erect_Element : public PlainCellItem
{
public:
    explicit Erect_Element(int row = 0);
    void setGridPos(int col, int row) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};

// Held while a program is loaded: no cursor-moved message is sent meanwhile.
class CursorMoveBlocker
{
public:
    CursorMoveBlocker();
    ~CursorMoveBlocker();
    CursorMoveBlocker(const CursorMoveBlocker &) = delete;
    CursorMoveBlocker &operator=(const CursorMoveBlocker &) = delete;

    static bool blocked();
};
