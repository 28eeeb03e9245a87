#pragma once

#include <QListWidget>
#include <QStringList>

#include <functional>

// The element outline of the screen editor, front to back. Dragging rows
// reorders them; while the AI chat is visible the drag also carries the
// rows' path references.
class HmiOutlineList : public QListWidget
{
    Q_OBJECT
public:
    using QListWidget::QListWidget;

    std::function<QStringList()> aiPaths;
    std::function<bool()> aiDragEnabled;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};
