/*
 * Filters the mouse events of its handles: a left press stores the cursor's offset from the
 * window's corner, moves keep that offset, and the left release ends the drag.
 */
#include "FramelessWindowDrag.h"

#include <QMouseEvent>
#include <QWidget>

FramelessWindowDrag::FramelessWindowDrag(QWidget *window) : QObject(window), m_window(window) {}

void FramelessWindowDrag::addHandle(QWidget *handle)
{
    handle->installEventFilter(this);
}

bool FramelessWindowDrag::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        m_dragging = true;
        // Pressed at (510, 310) on a window at (500, 300), the offset is (10, 10); a move to (610,
        // 330) then puts the window at (600, 320).
        m_dragOffset = mouse->globalPos() - m_window->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_dragging || !(mouse->buttons() & Qt::LeftButton))
            break;
        m_window->move(mouse->globalPos() - m_dragOffset);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_dragging || mouse->button() != Qt::LeftButton)
            break;
        m_dragging = false;
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
