#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class Framebase;
class QToolBar;
class QTreeWidget;

// What frames below the main window may ask of it: to show a frame as the
// current tab, to close its tab, or to let go of a tool bar it showed.
class FrameHost
{
public:
    virtual ~FrameHost() = default;
    virtual void activateFrame(Framebase *frame, const QString &showInfo = QString()) = 0;
    virtual void closeFrame(Framebase *frame) = 0;
    virtual void removeFrameToolBar(QToolBar *bar) = 0;
    // What an online PLC shows its state in: the open frames, the project
    // tree and the status line.
    virtual QList<Framebase *> openFrames() const { return {}; }
    virtual QTreeWidget *deviceTree() const { return nullptr; }
    virtual void refreshPlcStatus() {}
    virtual Framebase *currentFrame() const { return nullptr; }

    static FrameHost *of(QWidget *window) { return dynamic_cast<FrameHost *>(window); }
};
