/*
 * Swallows polish requests for widgets whose top-level window is a hidden moduleshowform or
 * moduleFrame, and lets other events through.
 */
#include "HiddenStripPolish.h"

#include "moduleFrame.h"
#include "moduleshowform.h"

#include <QEvent>
#include <QWidget>

HiddenStripPolish::HiddenStripPolish(QObject *parent) : QObject(parent) {}

bool HiddenStripPolish::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::PolishRequest || !watched->isWidgetType())
        return false;
    const QWidget *window = static_cast<QWidget *>(watched)->window();
    // Returning true stops the event before it reaches the widget.
    return !window->isVisible()
        && (dynamic_cast<const moduleshowform *>(window) || dynamic_cast<const moduleFrame *>(window));
}
