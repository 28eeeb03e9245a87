/*
 * Sends mouse presses on a call box to the pin menu, the add-input button or the overload
 * selector, and keeps the hover marks in step with the pointer. The areas tested are kept in the
 * element's rectangles and compared in item coordinates. A press that none of these uses goes on
 * to the base class, while monitoring turns all three controls and the hover marks off. The hover
 * flags share one rule: a repaint is asked for when one of them changes.
 */
#include "UserFunc_Element.h"

#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>

// The overload selector, the add-input control and the hover states of a call box.

void UserFunc_Element::fillOverloadMenu(QMenu *menu) const
{
    menu->setStyleSheet(QStringLiteral(
        "QMenu {    background-color: #FFFFFF;    border: 1px solid #DADDE3;    border-radius: 4px;    padding: "
        "2px;}QMenu::icon { width: 0px; }QMenu::item {    color: #1F2937;    font-size: 12px;    padding: 4px "
        "8px;    min-height: 16px;    margin: 0px;    border-radius: 3px;    background: "
        "transparent;}QMenu::item:selected {    background-color: #E8F1FF;    color: "
        "#0F4CBA;}QMenu::item:pressed {    background-color: #D9E8FF;}"));
    // The entry's text is the choice itself, which lets mousePressEvent pass the chosen text
    // straight to chooseOverload.
    for (const QString &choice : cell()->overloadChoices)
        menu->addAction(choice);
}

void UserFunc_Element::chooseOverload(const QString &choice)
{
    // An empty or already selected choice changes nothing and asks for no repaint.
    if (choice.isEmpty() || choice == cell()->selectedOverloadType)
        return;
    cell()->selectedOverloadType = choice;
    update();
}

// Maps the selector's lower left corner from item to scene to viewport to screen, so the menu
// hangs below the selector at any zoom or scroll position. The first view is used; without one the
// fallback, the click's own position, is returned.
QPoint UserFunc_Element::overloadMenuPos(const QPoint &fallback) const
{
    if (!scene() || scene()->views().isEmpty())
        return fallback;
    QGraphicsView *view = scene()->views().first();
    const QPointF corner = mapToScene(overloadSelectorRect.bottomLeft());
    return view->viewport()->mapToGlobal(view->mapFromScene(corner));
}

void UserFunc_Element::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::RightButton && pinContextMenu(event))
        return;
    if (event->button() == Qt::LeftButton && !cell()->monitored) {
        const QPointF pos = event->pos();
        if (cell()->extensibleInputs && !extendButtonRect.isEmpty() && extendButtonRect.contains(pos)) {
            if (!cell()->inputPins.empty()) {
                // The signal takes a non-const reference, so it gets a local copy: a slot that
                // writes to it does not rename the pin.
                QString last = cell()->inputPins.back()->name;
                emit sigExtendInputParamClick(last, true, false);
                event->accept();
            }
            return;
        }
        if (!cell()->overloadChoices.isEmpty() && overloadSelectorRect.contains(pos)) {
            QMenu menu;
            fillOverloadMenu(&menu);
            // A dismissed menu gives null and leaves the selection alone, yet the press still
            // counts as used.
            if (QAction *chosen = menu.exec(overloadMenuPos(event->screenPos())))
                chooseOverload(chosen->text());
            event->accept();
            return;
        }
    }
    ElementItem::mousePressEvent(event);
}

bool UserFunc_Element::updateHover(const QPointF &pos)
{
    bool overSelector = false;
    bool overExtend = false;
    PortPtr pin;
    // While monitored the three results stay empty, so the next move clears marks left from before
    // and the hand cursor.
    if (!cell()->monitored) {
        overSelector = !cell()->overloadChoices.isEmpty() && overloadSelectorRect.contains(pos);
        overExtend = cell()->extensibleInputs && !extendButtonRect.isEmpty() && extendButtonRect.contains(pos);
        pin = pinAtName(pos);
    }
    // Compared before the members are overwritten. Going straight from one pin name to another
    // leaves both flags false, but the pin differs, so the mark is redrawn.
    const bool changed = overSelector != overloadSelectorHovered || overExtend != extendButtonHovered
                         || pin != hoveredPin;
    overloadSelectorHovered = overSelector;
    extendButtonHovered = overExtend;
    hoveredPin = pin;
    if (overSelector || overExtend || pin)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    if (changed)
        update();
    return changed;
}

void UserFunc_Element::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    updateHover(event->pos());
    ElementItem::hoverMoveEvent(event);
}

void UserFunc_Element::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    // The hand cursor is set together with one of these three marks, so with none of them set
    // there is neither a cursor to reset nor anything to repaint.
    if (overloadSelectorHovered || extendButtonHovered || hoveredPin) {
        overloadSelectorHovered = false;
        extendButtonHovered = false;
        hoveredPin = nullptr;
        unsetCursor();
        update();
    }
    ElementItem::hoverLeaveEvent(event);
}
