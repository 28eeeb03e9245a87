#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Moves a frameless window while the left mouse button drags one of its
// handles (a title bar and the labels on it). Presses, moves and releases of
// a drag are consumed; everything else reaches the handle as before.
class FramelessWindowDrag : public QObject
{
    Q_OBJECT
public:
    // Owned by the window.
    explicit FramelessWindowDrag(QWidget *window);

    void addHandle(QWidget *handle);
    bool isDragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
