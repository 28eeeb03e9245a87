#pragma once

#include <QList>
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
};
