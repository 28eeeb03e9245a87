#pragma once

#include <frames/FrameHost.h>

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTest>

// The part of the main window that palettes and trees ask for: the frame the
// test makes current.
class CurrentFrameWindow : public QMainWindow, public FrameHost
{
public:
    void activateFrame(Framebase *, const QString &) override {}
    void closeFrame(Framebase *) override {}
    void removeFrameToolBar(QToolBar *) override {}
    Framebase *currentFrame() const override { return current; }
    Framebase *current = nullptr;
};

// A left press at a point of a view's viewport and a move beyond the start-drag
// distance, as a drag begins; then the release.
inline void dragFrom(QWidget *viewport, const QPoint &at)
{
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent move(QEvent::MouseMove, at + QPoint(QApplication::startDragDistance() + 5, 0), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
}
