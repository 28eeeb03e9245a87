#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QMouseEvent;
class QWidget;

// Resizes a frameless window from its edges: a press on its 8-pixel border
// hands the resize to the window system, or follows the mouse itself where
// the window system offers none. Watches the window and all its children.
class FrameEdgeResizer : public QObject
{
    Q_OBJECT
public:
    explicit FrameEdgeResizer(QWidget *window);
    ~FrameEdgeResizer() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool press(QMouseEvent *event);
    void follow(QMouseEvent *event);
    void showEdgeCursor(const QPoint &local);

    QPointer<QWidget> window;
    Qt::Edges resizing;
    QPoint pressGlobal;
    QRect startGeometry;
};
