#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringList>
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
    virtual void closeAllFrames() {}
    virtual void removeFrameToolBar(QToolBar *bar) = 0;
    // What an online PLC shows its state in: the open frames, the project
    // tree and the status line.
    virtual QList<Framebase *> openFrames() const { return {}; }
    virtual QTreeWidget *deviceTree() const { return nullptr; }
    virtual void refreshPlcStatus() {}
    virtual Framebase *currentFrame() const { return nullptr; }
    // Around every build: saves first when the settings ask for it and
    // clears the build output; afterwards shows what the build reported.
    virtual void beginBuild() {}
    virtual void endBuild() {}
    // Opens the AI chat with a prompt, the tool paths it is about and a context object; false when there is no chat.
    virtual bool sendPromptToAiChat(const QString &, const QStringList &, const QJsonObject &) { return false; }

    static FrameHost *of(QWidget *window) { return dynamic_cast<FrameHost *>(window); }
};
