/*
 * Follows presses and releases of two keys across events and opens a message box with the details
 * once they combine. Other key presses pass through untouched, and the key state starts afresh
 * after the box closes.
 */
#include "BuildDetailsKeyFilter.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

BuildDetailsKeyFilter::BuildDetailsKeyFilter(QWidget *box, const QString &details)
    : QObject(box), m_box(box), m_details(details), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

bool BuildDetailsKeyFilter::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat())
            m_held.remove(key->key());
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->isAutoRepeat())
        return false;
    const qint64 now = m_clock();
    if (key->key() == Qt::Key_P)
        m_lastP = now;
    else if (key->key() == Qt::Key_F6)
        m_lastF6 = now;
    else
        return false;
    m_held.insert(key->key());
    const bool together = m_held.contains(Qt::Key_P) && m_held.contains(Qt::Key_F6);
    // Zero means not pressed yet. P at 5000 and F6 at 6200 still count as close; 6201 doesn't.
    const bool close = m_lastP && m_lastF6 && qAbs(m_lastP - m_lastF6) <= 1200;
    if (!(together || close) || m_showing)
        return false;
    // The box runs its own event loop, so keys can arrive here while it is open; the flag prevents
    // a second box.
    m_showing = true;
    ++m_shown;
    QMessageBox::information(m_box, tr("Build details"), m_details, QMessageBox::Ok);
    m_held.clear();
    m_lastP = m_lastF6 = 0;
    m_showing = false;
    return true;
}
