/*
 * Draws the bus lanes and their drag handles, and turns raw mouse, wheel and drag input on the
 * canvas into signals. The items and the view decide nothing about layout: they report a drag,
 * double click, zoom step or drop, and the owner answers by setting geometry, chips and limits on
 * them. A drop travels from the MIME bytes through decodeTreeDropPayload into a payload signal
 * with a scene position. The two free functions at the end hold no state and can be called from
 * anywhere.
 */
#include "EipCanvasItems.h"

#include <ferrule/model/EipDeviceItem.h>

#include <QCursor>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QWheelEvent>

namespace {
const QColor accent(0, 120, 215);
const QColor warning(220, 0, 0);
const char kItemModelMime[] = "application/x-qabstractitemmodeldatalist";

// The lane and handle items are not selectable, and QGraphicsItem's own press handler clears the
// selection only for selectable items, so they do it here. Shift or Ctrl keeps the current
// selection.
void clearSelectionUnlessModified(QGraphicsItem *item, QGraphicsSceneMouseEvent *event)
{
    if (item->scene() && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        item->scene()->clearSelection();
}
} // namespace

EipBusLaneItem::EipBusLaneItem(QGraphicsItem *parent) : QGraphicsObject(parent)
{
    setFlag(ItemIsSelectable, false);
    setFlag(ItemIsMovable, false);
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::PointingHandCursor);
    setZValue(1);
}

QRectF EipBusLaneItem::boundingRect() const
{
    // Must cover all that paint draws. Chips reach 14 above and below the line, so a collapsed
    // lane needs 18; the 12-wide end square needs only 6. With x0 60, x1 1000 and y 50, an
    // expanded lane gives x 52, y 38, width 956, height 24.
    const qreal h = collapsed ? 18 : 12;
    return QRectF(x0 - 8, y - h, x1 - x0 + 16, 2 * h);
}

void EipBusLaneItem::setGeometry(qreal nx0, qreal ny, qreal nx1)
{
    // Has to run before the fields change, because the scene still indexes the item by its old
    // bounding rectangle. Called afterwards, it would leave stale areas on screen.
    prepareGeometryChange();
    x0 = nx0;
    y = ny;
    x1 = nx1;
    update();
}

void EipBusLaneItem::setCollapsedCopy(bool c)
{
    if (collapsed == c)
        return;
    prepareGeometryChange();
    collapsed = c;
    update();
}

void EipBusLaneItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(accent, collapsed ? 2 : 4, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    painter->drawLine(QPointF(x0, y), QPointF(x1, y));
    painter->setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(accent);
    painter->drawRect(QRectF(x0 - 6, y - 6, 12, 12));
    if (!collapsed)
        return;
    QFont font = painter->font();
    font.setPointSizeF(7);
    painter->setFont(font);
    const QFontMetricsF fm(font);
    for (const EipCollapsedChip &chip : chips) {
        // A chip fits its wider text plus 8, but is at least 56 wide: texts of 60 and 40 give 68,
        // while 30 and 20 give 56.
        const qreal w = qMax<qreal>(56, qMax(fm.horizontalAdvance(chip.topText), fm.horizontalAdvance(chip.bottomText)) + 8);
        const QRectF r(chip.x - w / 2, y - 14, w, 28);
        painter->setPen(QPen(accent, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        // The white fill covers the bus line already drawn, so the order of line first, chips
        // second matters.
        painter->setBrush(Qt::white);
        painter->drawRect(r);
        painter->setPen(accent);
        // The box is 28 high and centred on the line, so the upper text sits just above y and the
        // lower text just below it.
        painter->drawText(QRectF(r.left(), r.top() + 1, w, 13), Qt::AlignCenter | Qt::TextSingleLine, chip.topText);
        painter->setPen(chip.edsMissing ? warning : accent);
        painter->drawText(QRectF(r.left(), y + 1, w, 12), Qt::AlignCenter | Qt::TextSingleLine, chip.bottomText);
    }
}

void EipBusLaneItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    clearSelectionUnlessModified(this, event);
    QGraphicsObject::mousePressEvent(event);
}

void EipBusLaneItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // The signal goes out before the base handler, which by default calls mousePressEvent and so
    // runs the selection clearing again.
    emit doubleClicked(this);
    QGraphicsObject::mouseDoubleClickEvent(event);
}

EipBusEndHandle::EipBusEndHandle(QGraphicsItem *parent) : QGraphicsObject(parent)
{
    // Without ItemSendsGeometryChanges, Qt would not send the position changes that itemChange
    // relies on.
    setFlags(ItemIsMovable | ItemSendsGeometryChanges);
    setFlag(ItemIsSelectable, false);
    setCursor(Qt::SizeHorCursor);
    setZValue(10);
}

QRectF EipBusEndHandle::boundingRect() const { return QRectF(-8, -8, 16, 16); }

void EipBusEndHandle::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(accent);
    painter->drawRect(QRectF(-6, -6, 12, 12));
}

void EipBusEndHandle::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    clearSelectionUnlessModified(this, event);
    QGraphicsObject::mousePressEvent(event);
}

// Limits a drag to a horizontal move right of minX. With minX 860 and y 50, a drag to (700, 95)
// lands on (860, 50). Once the position has settled, the new x is reported through
// rightEdgeDragged. While syncing is set, both steps are skipped, so the owner can place the
// handle without hearing its own move back.
QVariant EipBusEndHandle::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionChange && scene() && !syncing) {
        const QPointF p = value.toPointF();
        return QPointF(qMax(p.x(), minX), y);
    }
    if (change == ItemPositionHasChanged && scene() && !syncing)
        emit rightEdgeDragged(pos().x());
    return QGraphicsObject::itemChange(change, value);
}

EipGraphicsView::EipGraphicsView(QWidget *parent) : QGraphicsView(parent) {}

void EipGraphicsView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && scene()) {
        bool onDevice = false;
        // Looks at every item under the point, not just the topmost, so a device covered by
        // another item still counts as hit and keeps the selection for the base handler to deal
        // with.
        for (QGraphicsItem *item : items(event->pos())) {
            if (dynamic_cast<EipDeviceItem *>(item)) {
                onDevice = true;
                break;
            }
        }
        if (!onDevice && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            scene()->clearSelection();
    }
    QGraphicsView::mousePressEvent(event);
}

void EipGraphicsView::wheelEvent(QWheelEvent *event)
{
    // Ctrl with a vertical turn becomes a zoom request and must not reach the base class, which
    // would scroll as well. Other wheel events scroll as usual.
    if ((event->modifiers() & Qt::ControlModifier) && event->angleDelta().y() != 0) {
        emit ctrlWheelZoom(event->angleDelta().y());
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void EipGraphicsView::contextMenuEvent(QContextMenuEvent *event)
{
    // Converts to viewport coordinates, since the event may be measured from another widget's
    // corner. Receivers need mapToScene to get a scene point.
    emit canvasContextMenuRequested(viewport()->mapFromGlobal(event->globalPos()));
    event->accept();
}

void EipGraphicsView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(kItemModelMime)))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Move events need their own answer: the base class would pass them to the scene, where the items
// under the cursor decide whether a drop is allowed.
void EipGraphicsView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(kItemModelMime)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void EipGraphicsView::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(QLatin1String(kItemModelMime))) {
        event->ignore();
        return;
    }
    QByteArray bytes = event->mimeData()->data(QLatin1String(kItemModelMime));
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    EipTreeDropPayload payload;
    bool any = false;
    // Qt's item model format repeats row, column and a role map for each dragged cell. Each record
    // replaces the one before, so the last readable one wins. A damaged record ends the loop but
    // keeps what was decoded earlier.
    while (!stream.atEnd()) {
        int row = 0, column = 0;
        QMap<int, QVariant> roles;
        stream >> row >> column >> roles;
        if (stream.status() != QDataStream::Ok)
            break;
        payload = decodeTreeDropPayload(roles);
        any = true;
    }
    // A drop without any readable record, or with neither name nor EDS path, is refused and no
    // signal is sent.
    if (!any || (payload.name.isEmpty() && payload.edsPath.isEmpty())) {
        event->ignore();
        return;
    }
    emit deviceDroppedFromTree(payload, mapToScene(event->pos()));
    event->acceptProposedAction();
}

// Roles 0 and 256 are Qt's DisplayRole and UserRole; the numbers after 256 are the tree's own.
// Order matters for the name: role 257 is read later and replaces the display text. With 0 as
// "Drive" and 257 as "Drive A", the name is "Drive A", and without role 259 the module name
// becomes "Drive A" too. A missing role keeps the field's default.
EipTreeDropPayload decodeTreeDropPayload(const QMap<int, QVariant> &roles)
{
    EipTreeDropPayload p;
    if (roles.contains(0))
        p.name = roles.value(0).toString();
    if (roles.contains(256))
        p.edsPath = roles.value(256).toString();
    if (roles.contains(257))
        p.name = roles.value(257).toString();
    if (roles.contains(258))
        p.version = roles.value(258).toString();
    if (roles.contains(259))
        p.moduleName = roles.value(259).toString();
    if (roles.contains(260))
        p.fixIO = roles.value(260).toInt() != 0;
    if (p.moduleName.isEmpty())
        p.moduleName = p.name;
    return p;
}

// Compares by device, not by list position, because the captured lists follow the scene's stacking
// order, which can differ between two captures. {A 0/0, B 0/1} equals {B 0/1, A 0/0}. The size
// check is what catches a device that is present only in the first list. Each device is expected
// once per list.
bool placementsEqual(const QList<DevicePlacement> &before, const QList<DevicePlacement> &after)
{
    if (before.size() != after.size())
        return false;
    QHash<EipDeviceItem *, QPair<int, int>> places;
    for (const DevicePlacement &p : before)
        places.insert(p.device, {p.lane, p.slot});
    for (const DevicePlacement &p : after) {
        const auto it = places.constFind(p.device);
        if (it == places.cend() || it->first != p.lane || it->second != p.slot)
            return false;
    }
    return true;
}
