/*
 * Declares the canvas items, the view and the small value types that the editor widget exchanges
 * with them. The widget owns the layout truth in LaneEntry and in the devices' lane and slot, then
 * pushes copies into the items for painting. Signals carry user input back the other way.
 * Placement and layout records are snapshots that can be compared later.
 */
#pragma once

#include <QGraphicsObject>
#include <QGraphicsView>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QVariant>

class EipDeviceItem;

/* What a drop from the device tree carries. Fields stay empty, or false, when the dragged row has
   no matching role. */
struct EipTreeDropPayload
{
    QString name;
    QString edsPath;
    QString moduleName;
    QString version;
    bool fixIO = false;
};
Q_DECLARE_METATYPE(EipTreeDropPayload)

struct EipCollapsedChip
{
    /* Centre of the chip, not its left edge. */
    qreal x = 0;
    QString topText;
    QString bottomText;
    bool edsMissing = false;
};

class EipBusLaneItem : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit EipBusLaneItem(QGraphicsItem *parent = nullptr);
    int index = 0;
    /* Mirror of LaneEntry::collapsed for painting. Change it through setCollapsedCopy, because the
       bounding rectangle depends on it. */
    bool collapsed = false;
    /* Line ends in item coordinates. The layout keeps the item at (0, 0), so they equal scene
       coordinates. */
    qreal x0 = 60;
    qreal y = 50;
    qreal x1 = 1000;
    /* Rebuilt on each layout and painted only while the lane is collapsed. Call update() after
       changing it directly. */
    QList<EipCollapsedChip> chips;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void setGeometry(qreal x0, qreal y, qreal x1);
    void setCollapsedCopy(bool collapsed);
signals:
    void doubleClicked(EipBusLaneItem *lane);
protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
};

class EipBusEndHandle : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit EipBusEndHandle(QGraphicsItem *parent = nullptr);
    /* Leftmost x a drag may reach; the layout raises it so that the bus cannot become shorter than
       its devices need. */
    qreal minX = 200;
    qreal y = 50;
    /* Set only around a setPos made by the layout. */
    bool syncing = false;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
signals:
    void rightEdgeDragged(double newRightX);
protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
};

class EipGraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit EipGraphicsView(QWidget *parent = nullptr);
signals:
    /* The position is in scene coordinates, unlike the menu signal below, which uses the
       viewport's. */
    void deviceDroppedFromTree(EipTreeDropPayload payload, QPointF pos);
    void ctrlWheelZoom(int angleDeltaY);
    void canvasContextMenuRequested(QPoint viewportPos);
protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

struct LaneEntry
{
    /* Belongs to the scene once added to it; this is a plain reference. */
    EipBusLaneItem *item = nullptr;
    bool collapsed = false;
};

struct DevicePlacement
{
    /* Not owned, so a record is only usable while the device exists. Lane and slot of -1 mean no
       place. */
    EipDeviceItem *device = nullptr;
    int lane = -1;
    int slot = -1;
};

struct LayoutState
{
    int laneCount = 0;
    QList<bool> collapsed;
    QList<DevicePlacement> placements;
};

EipTreeDropPayload decodeTreeDropPayload(const QMap<int, QVariant> &roles);
bool placementsEqual(const QList<DevicePlacement> &before, const QList<DevicePlacement> &after);
