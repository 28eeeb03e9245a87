#include "PolishOnFirstShow.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

void PolishOnFirstShow::holdBackWhileHidden(QWidget *window)
{
    static QPointer<PolishOnFirstShow> filter;
    if (!qApp)
        return;
    if (!filter) {
        filter = new PolishOnFirstShow(qApp);
        qApp->installEventFilter(filter);
    }
    filter->m_windows.insert(window);
    PolishOnFirstShow *held = filter;
    connect(window, &QObject::destroyed, held, [held](QObject *gone) { held->m_windows.remove(gone); });
}

// One filter of the application for all such windows: a filter on each of their widgets cost as much to install
// as the polish it saved.
bool PolishOnFirstShow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::PolishRequest || !watched->isWidgetType())
        return false;
    const auto *widget = static_cast<QWidget *>(watched);
    if (widget->isVisible())
        return false;
    // Menus and popups inside such a window are windows of their own.
    for (; widget; widget = widget->parentWidget()) {
        if (m_windows.contains(widget))
            return !widget->isVisible();
    }
    return false;
}
