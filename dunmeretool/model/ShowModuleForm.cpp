#include "ShowModuleForm.h"

#include "SubmoduleDragPayload.h"
#include "module.h"
#include "submodule.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSpacerItem>

namespace {

const QString kFormat = QStringLiteral("application/x-tessor-submodule");

QPoint leftTopIn(const QWidget *widget, const QWidget *container) { return widget->mapTo(container, QPoint(0, 0)); }

} // namespace

ShowModuleForm::ShowModuleForm(QWidget *parent) : moduleshowform(parent)
{
    setObjectName(QStringLiteral("ShowModuleForm"));
    setWindowTitle(QStringLiteral("Form"));
    resize(943, 300);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(6, 6, 6, 6);
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setLineWidth(0);
    scrollArea->setWidgetResizable(true);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollAreaWidgetContents = new QWidget;
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setGeometry(0, 0, 929, 286);
    horizontalLayout = new QHBoxLayout(scrollAreaWidgetContents);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->addItem(new QSpacerItem(920, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    scrollArea->setWidget(scrollAreaWidgetContents);
    grid->addWidget(scrollArea, 0, 0);

    scrollAreaWidgetContents->setStyleSheet(QStringLiteral("QWidget{border:1px solid #B0C4DE;border-radius:3px;}")
                                            + moduleFrameStyleSheet());
    setAcceptDrops(true);
    scrollAreaWidgetContents->setAcceptDrops(true);
    scrollArea->viewport()->setAcceptDrops(true);
    scrollAreaWidgetContents->installEventFilter(this);
    scrollArea->viewport()->installEventFilter(this);
    dropIndicator = new QFrame(scrollAreaWidgetContents);
    dropIndicator->setObjectName(QStringLiteral("dropIndicator"));
    dropIndicator->setStyleSheet(
        QStringLiteral("QFrame#dropIndicator{border: 2px dashed rgb(0, 64, 152);background-color: rgba(0, 64, 152, 80);}"));
    dropIndicator->hide();
    dropIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    dropIndicator->setFixedWidth(4);
}

void ShowModuleForm::addModuleFrame(QWidget *frame)
{
    horizontalLayout->insertWidget(horizontalLayout->count() - 1, frame);
    frame->installEventFilter(this);
}

void ShowModuleForm::setModuleFrames(const QList<QWidget *> &frames)
{
    QLayoutItem *last = horizontalLayout->count() > 0 ? horizontalLayout->takeAt(horizontalLayout->count() - 1) : nullptr;
    while (QLayoutItem *item = horizontalLayout->takeAt(0))
        delete item;
    for (QWidget *frame : frames) {
        if (!frame)
            continue;
        horizontalLayout->addWidget(frame);
        frame->show();
    }
    if (last)
        horizontalLayout->addItem(last);
    else
        horizontalLayout->addStretch(0);
}

QList<QWidget *> ShowModuleForm::moduleFrames() const
{
    QList<QWidget *> frames;
    for (int i = 0; i < horizontalLayout->count(); ++i) {
        QWidget *widget = horizontalLayout->itemAt(i)->widget();
        if (widget && widget != dropIndicator && !widget->isHidden())
            frames.append(widget);
    }
    return frames;
}

QList<submodule *> ShowModuleForm::candidates() const
{
    QList<submodule *> subs;
    for (moduleFrame *frame : scrollAreaWidgetContents->findChildren<moduleFrame *>(QString(), Qt::FindDirectChildrenOnly))
        if (frame->kind == 1)
            subs.append(static_cast<submodule *>(frame));
    return subs;
}

int ShowModuleForm::dropIndexAt(int x) const
{
    const QList<QWidget *> subs = moduleFrames().mid(1);
    int passed = 0;
    for (const QWidget *frame : subs) {
        if (leftTopIn(frame, scrollAreaWidgetContents).x() + frame->width() / 2 > x)
            break;
        ++passed;
    }
    return passed;
}

void ShowModuleForm::showDropIndicator(int target)
{
    if (!dropIndicator)
        return;
    const QList<QWidget *> frames = moduleFrames();
    const QList<QWidget *> subs = frames.mid(1);
    int height = 120;
    if (draggedSize.height() > 0)
        height = draggedSize.height();
    else if (!frames.isEmpty() && frames.first()->height() > 0)
        height = frames.first()->height();
    int y = frames.isEmpty() ? 0 : leftTopIn(frames.first(), scrollAreaWidgetContents).y();
    int x = 0;
    auto rightEdgeOf = [&](const QWidget *frame) {
        const QPoint at = leftTopIn(frame, scrollAreaWidgetContents);
        y = at.y();
        return at.x() + frame->width();
    };
    if (target > 0 && target < subs.size()) {
        const QPoint at = leftTopIn(subs.at(target), scrollAreaWidgetContents);
        x = at.x();
        y = at.y();
    } else if (target > 0) {
        const QWidget *last = subs.isEmpty() ? (frames.isEmpty() ? nullptr : frames.first()) : subs.last();
        if (last)
            x = rightEdgeOf(last);
    } else if (!frames.isEmpty()) {
        x = rightEdgeOf(frames.first());
    }
    dropIndicator->setFixedSize(4, height);
    dropIndicator->move(qMax(0, x - 2), y);
    dropIndicator->show();
    dropIndicator->raise();
}

bool ShowModuleForm::handleSubmoduleDrag(const QPoint &position, const QMimeData *mime, bool dropping)
{
    submodule *sub = payloadSubmodule(mime, kFormat, candidates());
    const int from = sub && sub->parentModule ? sub->parentModule->submodules.indexOf(sub) : -1;
    if (from < 0) {
        dropIndicator->hide();
        return false;
    }
    const int target = dropIndexAt(position.x());
    if (!dropping) {
        showDropIndicator(target);
        return true;
    }
    dropIndicator->hide();
    sub->show();
    if (target != from)
        sub->parentModule->moveSubmodule(from, target);
    sub->show();
    if (QTreeWidget *tree = sub->treeWidget())
        tree->setCurrentItem(sub);
    sub->showPages();
    return true;
}

// The drag events of the strip, wherever they arrive; position is in container coordinates.
bool ShowModuleForm::handleDragEvent(QEvent *event, const QPoint &position)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        if (enter->source() && enter->mimeData()->hasFormat(kFormat))
            enter->acceptProposedAction();
        else
            enter->ignore();
        return true;
    }
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const bool dropping = event->type() == QEvent::Drop;
        if (drop->source() && handleSubmoduleDrag(position, drop->mimeData(), dropping)) {
            drop->acceptProposedAction();
        } else {
            dropIndicator->hide();
            drop->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        dropIndicator->hide();
        return true;
    default:
        return false;
    }
}

bool ShowModuleForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *frame = qobject_cast<moduleFrame *>(watched);
    if (frame && frame->kind == 1) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *press = static_cast<QMouseEvent *>(event);
            if (press->button() == Qt::LeftButton) {
                dragStartPos = press->pos();
                pressedFrame = frame;
            }
        } else if (event->type() == QEvent::MouseMove) {
            auto *move = static_cast<QMouseEvent *>(event);
            if (frame == pressedFrame && (move->buttons() & Qt::LeftButton)
                && (move->pos() - dragStartPos).manhattanLength() >= QApplication::startDragDistance()) {
                startFrameDrag(frame);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            pressedFrame = nullptr;
        }
    }
    if (watched != scrollAreaWidgetContents && watched != scrollArea->viewport())
        return moduleshowform::eventFilter(watched, event);
    if (event->type() == QEvent::DragMove || event->type() == QEvent::Drop || event->type() == QEvent::DragEnter) {
        const QPoint at = static_cast<QDropEvent *>(event)->pos();
        const QPoint mapped = watched == scrollAreaWidgetContents
            ? at
            : scrollAreaWidgetContents->mapFrom(static_cast<QWidget *>(watched), at);
        return handleDragEvent(event, mapped);
    }
    if (event->type() == QEvent::DragLeave)
        return handleDragEvent(event, {});
    return moduleshowform::eventFilter(watched, event);
}

void ShowModuleForm::dragEnterEvent(QDragEnterEvent *event) { handleDragEvent(event, {}); }

void ShowModuleForm::dragMoveEvent(QDragMoveEvent *event)
{
    handleDragEvent(event, scrollAreaWidgetContents->mapFrom(this, event->pos()));
}

void ShowModuleForm::dragLeaveEvent(QDragLeaveEvent *event) { handleDragEvent(event, {}); }

void ShowModuleForm::dropEvent(QDropEvent *event)
{
    handleDragEvent(event, scrollAreaWidgetContents->mapFrom(this, event->pos()));
}

void ShowModuleForm::startFrameDrag(moduleFrame *frame)
{
    if (frame->kind != 1)
        return;
    draggedSize = frame->size();
    const QPixmap picture = frame->grab();
    frame->hide();
    scrollAreaWidgetContents->updateGeometry();
    horizontalLayout->activate();
    auto *mime = new QMimeData;
    mime->setData(kFormat, submodulePayload(static_cast<submodule *>(frame)));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    const QPointer<moduleFrame> dragged = frame;
    const Qt::DropAction action = drag->exec(Qt::MoveAction);
    dropIndicator->hide();
    if (action == Qt::IgnoreAction && dragged)
        dragged->show();
    pressedFrame = nullptr;
}
