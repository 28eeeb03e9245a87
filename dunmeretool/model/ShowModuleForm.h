#pragma once

#include "moduleshowform.h"

#include <QPoint>
#include <QPointer>
#include <QSize>

class QFrame;
class QHBoxLayout;
class QMimeData;
class QScrollArea;
class moduleFrame;
class submodule;

// The picture strip of a coupler: its picture, then one per sub-module, which
// the user reorders by dragging them sideways.
class ShowModuleForm : public moduleshowform
{
    Q_OBJECT
public:
    explicit ShowModuleForm(QWidget *parent = nullptr);

    void addModuleFrame(QWidget *frame) override;
    void setModuleFrames(const QList<QWidget *> &frames) override;
    QList<QWidget *> moduleFrames() const override;
    QWidget *frameParent() const override { return scrollAreaWidgetContents; }

    // Where a picture at x (container coordinates) would go among the shown sub-modules.
    int dropIndexAt(int x) const;
    void showDropIndicator(int target);
    bool handleSubmoduleDrag(const QPoint &position, const QMimeData *mime, bool dropping);
    QWidget *container() const { return scrollAreaWidgetContents; }
    QFrame *indicator() const { return dropIndicator; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void startFrameDrag(moduleFrame *frame);
    bool handleDragEvent(QEvent *event, const QPoint &position);
    QList<submodule *> candidates() const;

    QScrollArea *scrollArea;
    QWidget *scrollAreaWidgetContents;
    QHBoxLayout *horizontalLayout;
    QPoint dragStartPos;
    QPointer<moduleFrame> pressedFrame;
    QFrame *dropIndicator;
    QSize draggedSize;
};
