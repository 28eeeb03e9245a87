#pragma once

#include <ladder/cells/Element.h>

#include <QDateTime>
#include <QGraphicsRectItem>
#include <QPointF>

// A ladder cell as the network's scene shows it: the cell's rectangle on the
// grid, its drawing and its mouse handling. The cell's data and checks stay
// in its kind's cell class; each kind the editor places is drawn by a
// `DrawnCell` of that class.
class ElementItem : public QGraphicsRectItem
{
public:
    virtual Element *cell() = 0;
    virtual const Element *cell() const = 0;

    // The drawn cell of a cell, when it is one.
    static ElementItem *of(Element *cell) { return dynamic_cast<ElementItem *>(cell); }
    static const ElementItem *of(const Element *cell) { return dynamic_cast<const ElementItem *>(cell); }

    // The first operand centred in the upper half of the cell.
    virtual void drawText(QPainter *painter);

    // A move starts a drag only past one and a half cells from the press,
    // more than half a second after it, without Ctrl, on a selected cell of
    // a scene that allows dragging.
    bool dragWanted(const QPointF &scenePos, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons,
                    const QDateTime &now) const;

    QPointF pressPos;
    QDateTime pressTime;

protected:
    ElementItem();

    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
};

// The drawing of a cell kind: the kind's cell, following its place on the grid.
template<class Cell>
class DrawnCell : public ElementItem, public Cell
{
public:
    template<class... Args>
    explicit DrawnCell(Args... args)
        : Cell(args...)
    {
        setRect(this->gridRect());
    }

    // The cell's type code, not the graphics item's type.
    using Cell::type;

    Element *cell() override { return this; }
    const Element *cell() const override { return this; }

protected:
    void gridChanged() override { setRect(this->gridRect()); }
};

// A cell with no drawing of its own kind: the grid rectangle alone.
class PlainCellItem : public DrawnCell<Element>
{
public:
    using DrawnCell<Element>::DrawnCell;
    void clone(Element **out) override;
};
