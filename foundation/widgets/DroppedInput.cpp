/*
 * Swallows the user's input for a chosen set of windows by filtering the events of the whole
 * application. The constructor lists the top-level windows and installs the filter; for user
 * input, eventFilter() asks dropsFor() whether the receiver belongs to a listed window. Paint,
 * timer and other events pass, and the destructor ends the dropping.
 */
#include "DroppedInput.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

#include <algorithm>

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

DroppedInput::DroppedInput()
{
    // Top-level widgets exist just under a QApplication; with a plainer application object the
    // list starts empty.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        m_windows.assign(windows.cbegin(), windows.cend());
    }
    QCoreApplication::instance()->installEventFilter(this);
}

DroppedInput::~DroppedInput()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

void DroppedInput::alsoDrop(QWidget *window)
{
    // Held by QPointer, so a window destroyed during the wait turns null and matches nothing in
    // dropsFor().
    m_windows.emplace_back(window);
}

void DroppedInput::processEvents()
{
    // Named, so that it lives until processEvents() has returned; an unnamed temporary would end
    // before the events run.
    const DroppedInput dropped;
    QCoreApplication::processEvents();
}

bool DroppedInput::eventFilter(QObject *receiver, QEvent *event)
{
    if (!isUserInput(event->type()) || !dropsFor(receiver))
        return false;
    // Taken as the widget's own key, so that no shortcut runs; the key itself is dropped after.
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    return true;
}

bool DroppedInput::dropsFor(QObject *receiver) const
{
    // Qt hands input first to the QWindow and then to the widget, so a listed window matches by
    // either.
    const auto listed = [this](const QObject *window) {
        return std::any_of(m_windows.cbegin(), m_windows.cend(), [window](const QPointer<QWidget> &listedWindow) {
            return listedWindow && (listedWindow.data() == window || listedWindow->windowHandle() == window);
        });
    };
    for (QObject *object = receiver; object; object = object->parent()) {
        if (object->isWidgetType())
            return listed(static_cast<QWidget *>(object)->window());
        if (object->isWindowType())
            return listed(object);
    }
    // A shortcut or action of no window: no window opened meanwhile asked for it.
    return true;
}
