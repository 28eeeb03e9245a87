/*
 * Gives drawn ladder cells their operand text and their mouse handling. A press stores its scene
 * position and time, and each later move is measured against both. Once a move counts as a drag,
 * the cell is handed to the LDScene, which carries the drag on; until then moves are ignored.
 */
#include "ElementItem.h"

#include "LDScene.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <cmath>

ElementItem::ElementItem(Element *cell)
    : m_cell(cell)
{
    setZValue(10);
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(true);
}

void ElementItem::drawText(QPainter *painter)
{
    const QString text = cell()->cmd.operandAt(0);
    if (text.isEmpty())
        return;
    const QRectF r = rect();
    const QRectF above(r.left(), r.top(), r.width(), r.height() / 2);
    painter->drawText(above, Qt::AlignHCenter | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, int(above.width())));
}

PlainCellItem::PlainCellItem(int col, int row, int widthCells, int heightCells)
    : Element(col, row, widthCells, heightCells)
    , ElementItem(this)
{
    setRect(gridRect());
}

void PlainCellItem::clone(Element **out)
{
    // An output that already holds an element is left alone, so the caller has to pass a pointer
    // set to null.
    if (!out || *out)
        return;
    finishClone(out, new PlainCellItem(col, row, widthCells, 1));
}

void ElementItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    pressPos = event->scenePos();
    pressTime = QDateTime::currentDateTime();
    QGraphicsRectItem::mousePressEvent(event);
}

bool ElementItem::dragWanted(const QPointF &scenePos, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons,
                             const QDateTime &now) const
{
    const auto *network = dynamic_cast<const LDScene *>(scene());
    if (!network || !network->allowsDrag() || (modifiers & Qt::ControlModifier) || buttons == Qt::NoButton || !isSelected())
        return false;
    const CellMetrics m = Element::metrics();
    const float dx = std::fabs(float(scenePos.x() - pressPos.x()));
    const float dy = std::fabs(float(scenePos.y() - pressPos.y()));
    // Reaching the limit in one direction is enough: with cells 40 wide, 60 units sideways will
    // do.
    if (dx < 1.5f * m.cellWidth && dy < 1.5f * m.cellHeight)
        return false;
    return pressTime.isValid() && pressTime.msecsTo(now) > 499;
}

void ElementItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!dragWanted(event->scenePos(), event->modifiers(), event->buttons(), QDateTime::currentDateTime())) {
        event->ignore();
        return;
    }
    // The static cast relies on dragWanted, which is true only if the scene is an LDScene.
    static_cast<LDScene *>(scene())->startElementDrag(cell(), event);
}
