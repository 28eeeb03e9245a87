#include "FrameEdgeResizer.h"

#include "WindowStyles.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

FrameEdgeResizer::FrameEdgeResizer(QWidget *host) : QObject(host), window(host)
{
    qApp->installEventFilter(this);
}

FrameEdgeResizer::~FrameEdgeResizer()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool FrameEdgeResizer::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!window || !widget || widget->window() != window)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        return press(mouse);
    case QEvent::MouseMove:
        if (!resizing) {
            showEdgeCursor(window->mapFromGlobal(mouse->globalPos()));
            return false;
        }
        follow(mouse);
        return true;
    default:
        if (!resizing)
            return false;
        resizing = {};
        return true;
    }
}

bool FrameEdgeResizer::press(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || window->isMaximized())
        return false;
    const Qt::Edges edges = frameEdgesAt(window->mapFromGlobal(event->globalPos()), window->size());
    if (!edges)
        return false;
    QWindow *handle = window->windowHandle();
    if (handle && handle->startSystemResize(edges))
        return true;
    resizing = edges;
    pressGlobal = event->globalPos();
    startGeometry = window->geometry();
    return true;
}

void FrameEdgeResizer::follow(QMouseEvent *event)
{
    const QPoint delta = event->globalPos() - pressGlobal;
    QRect geometry = startGeometry;
    if (resizing & Qt::LeftEdge)
        geometry.setLeft(qMin(geometry.left() + delta.x(), geometry.right() - window->minimumWidth()));
    if (resizing & Qt::RightEdge)
        geometry.setRight(geometry.right() + delta.x());
    if (resizing & Qt::TopEdge)
        geometry.setTop(qMin(geometry.top() + delta.y(), geometry.bottom() - window->minimumHeight()));
    if (resizing & Qt::BottomEdge)
        geometry.setBottom(geometry.bottom() + delta.y());
    window->setGeometry(geometry);
}

void FrameEdgeResizer::showEdgeCursor(const QPoint &local)
{
    const Qt::Edges edges = window->isMaximized() ? Qt::Edges() : frameEdgesAt(local, window->size());
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        shape = Qt::SizeHorCursor;
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        shape = Qt::SizeVerCursor;
    if (shape == Qt::ArrowCursor)
        window->unsetCursor();
    else
        window->setCursor(shape);
}
