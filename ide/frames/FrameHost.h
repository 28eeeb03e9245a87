#pragma once

#include <QString>
#include <QWidget>

class Framebase;
class QToolBar;

// What frames below the main window may ask of it: to show a frame as the
// current tab, to close its tab, or to let go of a tool bar it showed.
class FrameHost
{
public:
    virtual ~FrameHost() = default;
    virtual void activateFrame(Framebase *frame, const QString &showInfo = QString()) = 0;
    virtual void closeFrame(Framebase *frame) = 0;
    virtual void removeFrameToolBar(QToolBar *bar) = 0;

    static FrameHost *of(QWidget *window) { return dynamic_cast<FrameHost *>(window); }
};
