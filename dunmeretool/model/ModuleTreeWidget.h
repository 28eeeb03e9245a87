#pragma once

#include <QPoint>
#include <QPointer>
#include <QTreeWidget>

class QMimeData;
class module;
class moduleFrame;
class submodule;

// The main window's module tree: sub-module rows are reordered by dragging,
// within their own coupler only.
class ModuleTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit ModuleTreeWidget(QWidget *parent = nullptr);

    submodule *decodeDraggedSubmodule(const QMimeData *mime) const;
    // Where the i-th sub-module of coupler goes when dropped at y (viewport coordinates).
    int dropIndexAt(const module *coupler, int i, int y) const;
    void updateDropIndicator(const module *coupler, int target, int dragged);
    int dropLineY() const { return indicatorShown ? indicatorY : -1; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void startSubmoduleDrag(moduleFrame *frame);
    void hideDropLine();
    // The dragged sub-module with its index in its coupler, or null when the drop is refused.
    submodule *draggedInCoupler(const QDropEvent *event, int &index) const;

    QPoint dragStartPos;
    QPointer<moduleFrame> pressedSubmodule;
    int indicatorY = -1;
    bool indicatorShown = false;
};
