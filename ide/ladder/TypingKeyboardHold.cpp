#include "TypingKeyboardHold.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {
// A pause in the typing longer than a window manager takes to move the focus.
constexpr qint64 kPauseMs = 400;
// The quiet time is counted in these steps; a step that comes far later than
// this was a busy spell, in which the keys typed may still wait to be read.
constexpr int kTickMs = 50;
constexpr qint64 kBusySpellMs = 3 * kTickMs;
} // namespace

TypingKeyboardHold::TypingKeyboardHold(QObject *parent)
    : QObject(parent)
{
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &TypingKeyboardHold::countQuietTime);
}

void TypingKeyboardHold::restartPause()
{
    m_quietMs = 0;
    m_sinceTick.start();
    m_tick.start();
}

void TypingKeyboardHold::countQuietTime()
{
    const qint64 step = m_sinceTick.restart();
    m_quietMs = step > kBusySpellMs ? 0 : m_quietMs + step;
    if (m_quietMs >= kPauseMs)
        release();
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
    restartPause();
}

void TypingKeyboardHold::release()
{
    m_tick.stop();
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
        restartPause();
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
