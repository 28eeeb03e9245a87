// The device item's mouse handling: moving devices on the canvas and handing
// a drag over to the AI chat.
#include "EipConfigWidget.h"

#include <ferrule/model/EipDeviceItem.h>

#include <QApplication>
#include <QCursor>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>

namespace {

constexpr qreal kDraggedOpacity = 0.85;
// The item's own z value waits in savedZ while it is raised this far. Both cancelMouseDrag and a
// normal release put it back.
constexpr qreal kPressedZ = 1000;
constexpr int kPollMs = 50;

// Works out in pixels how far the mouse must travel before a press counts as a drag. With a start
// drag distance of 10 it is 20; with 5 the lower bound of 16 applies.
int dragThreshold() { return qMax(16, 2 * QApplication::startDragDistance()); }

// Visibility follows the device itself, so a device that is hidden does not get a visible
// connector line or marker back.
void showConnectors(EipDeviceItem *d)
{
    d->connectorsHidden = false;
    if (d->connectorLine)
        d->connectorLine->setVisible(d->isVisible());
    if (d->junctionMarker)
        d->junctionMarker->setVisible(d->isVisible());
}

void hideConnectors(EipDeviceItem *d)
{
    d->connectorsHidden = true;
    if (d->connectorLine)
        d->connectorLine->setVisible(false);
    if (d->junctionMarker)
        d->junctionMarker->setVisible(false);
}

// The hand-over runs once the mouse handling has returned, and only while the editor lives.
void sendLater(EipConfigWidget *owner, EipDeviceItem *device, const QStringList &refs, bool viaDrag)
{
    // Both pointers are guarded because the lambda runs from the event loop, after the current
    // handler. If the device is gone by then, a null device is passed along with the refs, which
    // were gathered earlier.
    QPointer<EipConfigWidget> widget(owner);
    QPointer<EipDeviceItem> item(device);
    QTimer::singleShot(0, owner, [widget, item, refs, viaDrag] {
        if (widget)
            widget->sendDeviceRefsToAi(refs, item.data(), viaDrag);
    });
}

} // namespace

// Rebuilds each position from lane and slot, not from where the drag left the item: slot 2 gives x
// = 2 * 180 + 120 = 480. Devices with a negative lane or slot have no place to return to and are
// skipped.
void EipConfigWidget::snapDevicesToSlots(const QList<EipDeviceItem *> &devices)
{
    for (EipDeviceItem *d : devices) {
        if (!d || d->lane < 0 || d->slot < 0)
            continue;
        d->setOpacity(1);
        showConnectors(d);
        d->setPos(d->slot * 180 + 120, laneY(d->lane) + 90);
        d->setBusY(laneY(d->lane));
    }
}

// An id of 0 means that no timer runs, so calling this twice does no harm.
void EipDeviceItem::stopPollTimer()
{
    if (pollTimerId) {
        killTimer(pollTimerId);
        pollTimerId = 0;
    }
}

// Records where the item stood and clears the flags of the previous gesture. The move, timer and
// release handlers decide by these flags, and the release compares against pressPos, pressLane and
// pressSlot to see whether anything changed.
void EipDeviceItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    pressPos = pos();
    pressLane = lane;
    pressSlot = slot;
    dragStarted = aiDragStarted = modifierClick = false;
    stopPollTimer();
    // A left click with Shift or Ctrl only changes the selection. It leaves pressed false, so no
    // drag can grow out of it.
    if (event->button() == Qt::LeftButton && (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        modifierClick = true;
        pressed = false;
    } else {
        pressed = true;
        savedZ = zValue();
        setZValue(kPressedZ);
    }
    QGraphicsObject::mousePressEvent(event);
}

void EipDeviceItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // Swallowing the move keeps the base class from dragging the selected items during a selection
    // click.
    if (modifierClick) {
        event->accept();
        return;
    }
    if (pressed && !aiDragStarted) {
        if (!dragStarted) {
            // The distance is measured in screen pixels and so does not depend on the zoom. With a
            // threshold of 20, a travel of (12, 7) adds up to 19 and holds the item still, while
            // (12, 8) starts the drag.
            const QPoint travel = event->screenPos() - event->buttonDownScreenPos(Qt::LeftButton);
            if (travel.manhattanLength() < dragThreshold()) {
                if (pos() != pressPos)
                    setPos(pressPos);
                event->accept();
                return;
            }
            dragStarted = true;
            setOpacity(kDraggedOpacity);
            const QList<EipDeviceItem *> group = owner ? owner->selectedDeviceRefItems(this) : QList<EipDeviceItem *>{this};
            for (EipDeviceItem *d : group) {
                hideConnectors(d);
                if (d != this)
                    d->setOpacity(kDraggedOpacity);
            }
            // The timer looks at the cursor on its own, so the hand-over to the chat does not
            // depend on another move event reaching this item.
            if (!pollTimerId)
                pollTimerId = startTimer(kPollMs, Qt::CoarseTimer);
        }
        if (owner && isOverAiChatWindow(owner, event->screenPos())) {
            beginAiDrag();
            event->accept();
            return;
        }
    } else if (aiDragStarted) {
        event->accept();
        return;
    }
    QGraphicsObject::mouseMoveEvent(event);
}

void EipDeviceItem::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != pollTimerId) {
        QGraphicsObject::timerEvent(event);
        return;
    }
    // The timer ends itself here when the drag is over or already handed to the chat.
    if (!pressed || !dragStarted || aiDragStarted) {
        stopPollTimer();
        return;
    }
    if (owner && isOverAiChatWindow(owner, QCursor::pos()))
        beginAiDrag();
}

// Reached from both the move handler and the timer; aiDragStarted lets only the first call
// through. Without any refs the normal drag simply goes on.
void EipDeviceItem::beginAiDrag()
{
    if (aiDragStarted || !owner)
        return;
    const QList<EipDeviceItem *> group = owner->selectedDeviceRefItems(this);
    const QStringList refs = owner->deviceRefsOf(group);
    if (refs.isEmpty())
        return;
    aiDragStarted = true;
    // The cancel resets this item and releases the mouse; the snap that follows also returns the
    // rest of the group to its slots.
    cancelMouseDrag();
    owner->snapDevicesToSlots(group);
    sendLater(owner, this, refs, true);
}

void EipDeviceItem::cancelMouseDrag()
{
    stopPollTimer();
    pressed = false;
    setZValue(savedZ);
    setOpacity(1);
    if (pos() != pressPos)
        setPos(pressPos);
    showConnectors(this);
    ungrabMouse();
}

void EipDeviceItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (modifierClick) {
        modifierClick = pressed = dragStarted = false;
        QGraphicsObject::mouseReleaseEvent(event);
        return;
    }
    // The flags are copied before the base class handles the release, so the decisions below rest
    // on the state the drag had when the button came up.
    const bool wasPressed = pressed, wasDragged = dragStarted, wasAiDrag = aiDragStarted;
    QGraphicsObject::mouseReleaseEvent(event);
    const QPoint point = QCursor::pos();
    const bool overWindow = owner && isOverAiChatWindow(owner, point);
    const bool overInput = owner && isOverAiChatInput(point);
    if (wasAiDrag)
        return;
    if (wasPressed && wasDragged && (overInput || overWindow)) {
        const QList<EipDeviceItem *> group = owner->selectedDeviceRefItems(this);
        const QStringList refs = owner->deviceRefsOf(group);
        cancelMouseDrag();
        dragStarted = false;
        owner->snapDevicesToSlots(group);
        // Over the input field the refs are sent. Elsewhere over the chat window the devices only
        // go back to their slots.
        if (overInput)
            sendLater(owner, this, refs, false);
        return;
    }
    stopPollTimer();
    if (pressed) {
        pressed = false;
        setZValue(savedZ);
        setOpacity(1);
        if (dragStarted) {
            if (snapFunction)
                snapFunction(this, pos());
            setBusY(busY);
            // The other selected devices were dimmed and lost their connectors when the drag
            // began, so they are restored along with this one.
            if (owner)
                for (EipDeviceItem *d : owner->selectedDeviceRefItems(this)) {
                    d->setOpacity(1);
                    showConnectors(d);
                    if (d->lane >= 0)
                        d->setBusY(owner->laneY(d->lane));
                }
        } else {
            if (pos() != pressPos)
                setPos(pressPos);
            showConnectors(this);
        }
    }
    dragStarted = false;
    // A plain click, or a drag that ends on its starting place, emits nothing.
    if (pos() == pressPos && lane == pressLane && slot == pressSlot)
        return;
    emit positionChangedByMouse(this, pressPos, pos());
    emit moved(pos().x() + 120);
}
