#pragma once

#include <ladder/cells/Element.h>

#include <QDateTime>
#include <QGraphicsRectItem>
#include <QPointF>

// A ladder cell as the network's scene shows it: the cell's rectangle on the
// grid, its drawing and its mouse handling. Every kind the editor places
// derives from it; the cell's data and checks stay in Element.
class ElementItem : public QGraphicsRectItem, public Element
{
public:
    ElementItem(int col, int row, int widthCells = 1, int heightCells = 1);
    ElementItem();

    // The cell's type code, not the graphics item's type.
    using Element::type;

    void clone(Element **out) override;
    virtual void drawText(QPainter *painter);

    // The drawn cell of a cell, when it is one.
    static ElementItem *of(Element *cell) { return dynamic_cast<ElementItem *>(cell); }

    // A move starts a drag only past one and a half cells from the press,
    // more than half a second after it, without Ctrl, on a selected cell of
    // a scene that allows dragging.
    bool dragWanted(const QPointF &scenePos, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons,
                    const QDateTime &now) const;

    QPointF pressPos;
    QDateTime pressTime;

protected:
    ElementHost *host() const override;
    void gridChanged() override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void initItem();
};
