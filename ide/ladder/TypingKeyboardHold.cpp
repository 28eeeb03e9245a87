#include "TypingKeyboardHold.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {
// A pause in the typing longer than a window manager takes to move the focus.
constexpr int kPauseMs = 400;
} // namespace

TypingKeyboardHold::TypingKeyboardHold(QObject *parent)
    : QObject(parent)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &TypingKeyboardHold::release);
}

TypingKeyboardHold::~TypingKeyboardHold() { release(); }

void TypingKeyboardHold::hold(QWidget *window)
{
    if (!window)
        return;
    if (m_window != window) {
        release();
        m_window = window;
        qApp->installEventFilter(this);
    }
    grab();
    m_pause.start();
}

void TypingKeyboardHold::release()
{
    m_pause.stop();
    if (!m_window)
        return;
    qApp->removeEventFilter(this);
    if (QWindow *handle = m_window->windowHandle())
        handle->setKeyboardGrabEnabled(false);
    m_window = nullptr;
}

void TypingKeyboardHold::grab()
{
    // A popup's grab (the line's proposals) replaces this one while it is open.
    if (QApplication::activePopupWidget())
        return;
    if (QWindow *handle = m_window->windowHandle())
        handle->setKeyboardGrabEnabled(true);
}

bool TypingKeyboardHold::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        m_pause.start();
        break;
    case QEvent::MouseButtonPress:
        release();
        break;
    case QEvent::Show:
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isModal())
            release();
        break;
    case QEvent::Hide:
        // A popup that closes lets go of the keyboard as a whole.
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->windowType() == Qt::Popup && m_window)
            grab();
        break;
    default:
        break;
    }
    return false;
}
