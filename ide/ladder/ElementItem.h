#pragma once

#include <ladder/cells/Element.h>

#include <QDateTime>
#include <QGraphicsRectItem>
#include <QPointF>

// A ladder cell as the network's scene shows it: the cell's rectangle on the
// grid, its drawing and its mouse handling. The cell itself is data the
// network owns; the scene makes one drawing of each cell it shows and keeps
// it while it holds the cell.
class ElementItem : public QGraphicsRectItem
{
public:
    Element *cell() { return m_cell; }
    const Element *cell() const { return m_cell; }

    // The cell's place or span changed: the rectangle follows it.
    virtual void followGrid() { setRect(m_cell->gridRect()); }
    // The cell's data changed: the drawing is drawn anew.
    virtual void cellChanged() { update(); }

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
    explicit ElementItem(Element *cell);

    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;

private:
    Element *m_cell;
};

// The drawing of one cell of a kind, following its place on the grid.
template<class Kind>
class DrawnCell : public ElementItem
{
public:
    explicit DrawnCell(Kind *cell)
        : ElementItem(cell)
        , m_kind(cell)
    {
        setRect(cell->gridRect());
    }

    Kind *cell() { return m_kind; }
    const Kind *cell() const { return m_kind; }

private:
    Kind *m_kind;
};

// A cell of the editor's own that is its drawing too (the cursor, the rail):
// the grid rectangle alone.
class PlainCellItem : public Element, public ElementItem
{
public:
    PlainCellItem(int col, int row, int widthCells = 1, int heightCells = 1);
    void clone(Element **out) override;

    // The cell's type code, not the graphics item's type.
    using Element::type;

protected:
    void gridChanged() override { followGrid(); }
};
