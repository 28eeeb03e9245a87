#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// The base of a coupler's picture strip: the coupler's frame first, then its sub-modules'.
class moduleshowform : public QWidget
{
public:
    explicit moduleshowform(QWidget *parent = nullptr);

    virtual void addModuleFrame(QWidget *frame) = 0;
    // Shows exactly these frames in this order.
    virtual void setModuleFrames(const QList<QWidget *> &frames);
    virtual QList<QWidget *> moduleFrames() const;
    // The widget that addModuleFrame puts every frame into, if there is one.
    virtual QWidget *frameParent() const { return nullptr; }
};

// The plain look of the module frames in a strip: no border, also on their
// captions. Thousands of frames share it through their strip, as a style
// sheet of each frame's own would make loading a large bus slow.
QString moduleFrameStyleSheet();
