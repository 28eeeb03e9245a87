/*
 * Drags the selected cells out of a network and completes or reverts the move. The cells are
 * written to the drag's data and then taken out by a removal command before the drag runs. The
 * accepting view names its scene in the shared dropTarget, and finishElementMove turns the drop
 * into undo steps. When nothing takes the cells, the same removal command is undone.
 */
#include "LDScene.h"

#include <ladder/cells/Element.h>
#include <ladder/doc/LDSceneOwner.h>
#include <ladder/doc/undo/LadderCommands.h>

#include <QDrag>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMimeData>
#include <QPainter>
#include <QUndoStack>

#include <cmath>

LDScene *LDScene::dropTarget = nullptr;

bool LDScene::allowsDrag() const
{
    return !isReadOnly() && !(ownerForm && ownerForm->isReviewCopy());
}

QPixmap LDScene::renderDragPixmap(QPoint *hotSpot) const
{
    const QList<QGraphicsItem *> items = selectedItems();
    if (items.isEmpty())
        return QPixmap();
    // The pixmap follows the first view's zoom; without a view, or with a zero factor, it stays at
    // 1.
    qreal scale = 1;
    if (!views().isEmpty()) {
        const qreal m11 = std::abs(views().first()->transform().m11());
        if (m11 > 0)
            scale = m11;
    }
    QRectF area;
    for (const QGraphicsItem *item : items)
        area |= item->sceneBoundingRect();
    // The hot spot is the first item's top left within the pixmap: an item at x 100 in an area
    // from x 60, at scale 1.5, gives 60.
    if (hotSpot) {
        const QPointF spot = (items.first()->sceneBoundingRect().topLeft() - area.topLeft()) * scale;
        *hotSpot = QPoint(qRound(spot.x()), qRound(spot.y()));
    }
    // At least one pixel each way, since a painter cannot work on an empty pixmap.
    QPixmap pixmap(std::max(1, qRound(area.width() * scale)), std::max(1, qRound(area.height() * scale)));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.translate(-area.topLeft());
    for (QGraphicsItem *item : items) {
        painter.save();
        painter.translate(item->scenePos());
        item->paint(&painter, nullptr, nullptr);
        painter.restore();
    }
    return pixmap;
}

void LDScene::startElementDrag(Element *, QGraphicsSceneMouseEvent *event)
{
    const QList<Element *> cells = selectedElements();
    if (cells.isEmpty())
        return;
    // Cleared first, so that a target left from an earlier drag is not taken for this one's.
    dropTarget = nullptr;
    auto *drag = new QDrag(views().isEmpty() ? static_cast<QObject *>(this) : views().first());
    QPoint hotSpot;
    drag->setPixmap(renderDragPixmap(&hotSpot));
    drag->setHotSpot(hotSpot);
    drag->setMimeData(elementsToMimeData(cells));
    // Runs after the data is written, because the cells leave the grid here.
    auto *removal = new delLDitems(cells, m_cells);
    removal->redo();
    const Qt::DropAction action = drag->exec(Qt::MoveAction);
    if (action != Qt::IgnoreAction && dropTarget) {
        finishElementMove(removal, dropTarget, drag->mimeData());
        event->accept();
    } else {
        removal->undo();
        delete removal;
        // The drag consumed the real button release, so the scene gets a made-up one to end its
        // press.
        sendMouseRelease(event->screenPos());
        event->ignore();
    }
    drag->deleteLater();
}

bool LDScene::finishElementMove(delLDitems *removal, LDScene *target, const QMimeData *data)
{
    GroupCmds *group = target ? target->dropCells(data) : nullptr;
    if (!group) {
        removal->undo();
        delete removal;
        return false;
    }
    // The cells left the source when the drag began; the push must not take them again.
    removal->active = false;
    // Prepending makes redo take the cells out before placing them, and undo run the other way
    // round.
    if (target->undoStack && target->undoStack == undoStack) {
        // One stack: undoing the move restores both networks at once.
        group->prepend(removal);
        target->pushCommand(group);
        removal->active = true;
        return true;
    }
    if (undoStack) {
        undoStack->push(removal);
        // Active again after the push, so that later undo and redo do move the cells.
        removal->active = true;
    } else {
        delete removal;
    }
    target->pushCommand(group);
    return true;
}

void LDScene::sendMouseRelease(const QPoint &screenPos)
{
    if (views().isEmpty())
        return;
    QGraphicsView *view = views().first();
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    release.setButton(Qt::LeftButton);
    release.setButtons(Qt::NoButton);
    release.setScreenPos(screenPos);
    release.setScenePos(view->mapToScene(view->mapFromGlobal(screenPos)));
    release.setModifiers(Qt::NoModifier);
    mouseReleaseEvent(&release);
}
