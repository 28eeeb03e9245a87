#include "ModuleTreeWidget.h"

#include "SubmoduleDragPayload.h"
#include "module.h"
#include "submodule.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QString kFormat = QStringLiteral("application/x-tessor-tree-submodule");

} // namespace

ModuleTreeWidget::ModuleTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setDropIndicatorShown(false);
    setDefaultDropAction(Qt::MoveAction);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

submodule *ModuleTreeWidget::decodeDraggedSubmodule(const QMimeData *mime) const
{
    QList<submodule *> candidates;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        moduleFrame *row = moduleFrame::fromItem(topLevelItem(i));
        if (row && row->kind == 0)
            candidates += static_cast<module *>(row)->submodules;
    }
    return payloadSubmodule(mime, kFormat, candidates);
}

void ModuleTreeWidget::mousePressEvent(QMouseEvent *event)
{
    pressedSubmodule = nullptr;
    moduleFrame *row = moduleFrame::fromItem(itemAt(event->pos()));
    if (event->button() == Qt::LeftButton && row && row->kind == 1) {
        dragStartPos = event->pos();
        pressedSubmodule = row;
    }
    QTreeWidget::mousePressEvent(event);
}

void ModuleTreeWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (pressedSubmodule && (event->buttons() & Qt::LeftButton)
        && (event->pos() - dragStartPos).manhattanLength() >= QApplication::startDragDistance()) {
        moduleFrame *frame = pressedSubmodule;
        pressedSubmodule = nullptr;
        startSubmoduleDrag(frame);
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void ModuleTreeWidget::startSubmoduleDrag(moduleFrame *frame)
{
    if (!frame || frame->kind != 1 || !static_cast<submodule *>(frame)->parentModule)
        return;
    auto *mime = new QMimeData;
    mime->setData(kFormat, submodulePayload(static_cast<submodule *>(frame)));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    const QPixmap picture = viewport()->grab(visualItemRect(frame));
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    drag->exec(Qt::MoveAction);
    hideDropLine();
    pressedSubmodule = nullptr;
}

void ModuleTreeWidget::hideDropLine()
{
    if (!indicatorShown)
        return;
    indicatorShown = false;
    indicatorY = -1;
    viewport()->update();
}

submodule *ModuleTreeWidget::draggedInCoupler(const QDropEvent *event, int &index) const
{
    index = -1;
    submodule *sub = event->source() ? decodeDraggedSubmodule(event->mimeData()) : nullptr;
    if (sub && sub->parentModule)
        index = sub->parentModule->submodules.indexOf(sub);
    return index >= 0 ? sub : nullptr;
}

void ModuleTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() && decodeDraggedSubmodule(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ModuleTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    int from = -1;
    if (submodule *sub = draggedInCoupler(event, from)) {
        updateDropIndicator(sub->parentModule, dropIndexAt(sub->parentModule, from, event->pos().y()), from);
        event->acceptProposedAction();
        return;
    }
    hideDropLine();
    event->ignore();
}

void ModuleTreeWidget::dragLeaveEvent(QDragLeaveEvent *) { hideDropLine(); }

void ModuleTreeWidget::dropEvent(QDropEvent *event)
{
    int from = -1;
    submodule *sub = draggedInCoupler(event, from);
    hideDropLine();
    if (!sub) {
        event->ignore();
        return;
    }
    const int target = dropIndexAt(sub->parentModule, from, event->pos().y());
    event->acceptProposedAction();
    if (target != from)
        sub->parentModule->moveSubmodule(from, target);
    setCurrentItem(sub);
}

int ModuleTreeWidget::dropIndexAt(const module *coupler, int i, int y) const
{
    if (!coupler || i < 0)
        return -1;
    QList<submodule *> siblings = coupler->submodules;
    if (i < siblings.size())
        siblings.removeAt(i);
    int passed = 0;
    for (submodule *sibling : qAsConst(siblings)) {
        if (y < visualItemRect(sibling).center().y())
            break;
        ++passed;
    }
    return passed;
}

void ModuleTreeWidget::updateDropIndicator(const module *coupler, int target, int dragged)
{
    if (!coupler) {
        hideDropLine();
        return;
    }
    QList<submodule *> siblings = coupler->submodules;
    if (dragged >= 0 && dragged < siblings.size())
        siblings.removeAt(dragged);
    const int n = siblings.size();
    auto *couplerRow = const_cast<module *>(coupler);
    int y = 0;
    if (target > 0 && target < n)
        y = visualItemRect(siblings.at(target)).top();
    else if (target >= n && target > 0)
        y = visualItemRect(n > 0 ? static_cast<QTreeWidgetItem *>(siblings.last()) : couplerRow).bottom();
    else
        y = n > 0 ? visualItemRect(siblings.first()).top() : visualItemRect(couplerRow).bottom();
    indicatorY = y;
    indicatorShown = true;
    viewport()->update();
}

void ModuleTreeWidget::paintEvent(QPaintEvent *event)
{
    QTreeWidget::paintEvent(event);
    if (!indicatorShown || indicatorY < 0)
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(QColor(0, 64, 152), 2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(0, indicatorY, viewport()->width(), indicatorY);
}
