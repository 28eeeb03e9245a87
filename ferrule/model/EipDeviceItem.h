#pragma once

#include <ferrule/eds/EdsParser.h>
#include <ferrule/model/EipConnection.h>

#include <QByteArray>
#include <QGraphicsObject>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointF>

#include <functional>
#include <map>

class EipConfigWidget;
class Fieldbusplugins;
class QGraphicsLineItem;
class QGraphicsRectItem;
struct DeviceConfigSnapshot;

// One EtherNet/IP adapter on the bus: the data record and its canvas item at once.
class EipDeviceItem : public QGraphicsObject
{
    Q_OBJECT
public:
    EipDeviceItem(const QString &name, const QString &ip, QGraphicsItem *parent = nullptr);
    ~EipDeviceItem() override;

    QString name;
    QString ip;
    int uniqueId = -1;
    QString moduleName;
    QString version;
    bool fixIO = false;
    Fieldbusplugins *plugin = nullptr;
    EipConfigWidget *owner = nullptr;
    QString edsPath;
    std::map<QString, EipEdsParam> edsParams;
    std::map<QString, EipEdsAssembly> edsAssemblies;
    QList<EipConnection> connectionTemplates;
    int maxConnections = 0;
    int defaultTemplateIndex = 0;
    int maxDynamicConnections = 0;
    int lane = -1;
    int slot = -1;
    qreal busY = 0;
    QGraphicsLineItem *connectorLine = nullptr;
    QGraphicsRectItem *junctionMarker = nullptr;
    std::function<QPointF(EipDeviceItem *, const QPointF &)> snapFunction;
    QPointF pressPos;
    int pressLane = -1;
    int pressSlot = -1;
    bool pressed = false;
    bool dragStarted = false;
    qreal savedZ = 0;
    int pollTimerId = 0;
    bool aiDragStarted = false;
    bool connectorsHidden = false;
    bool modifierClick = false;
    // Undo commands that keep this device for putting it back; the last one to go deletes it when it is off the scene.
    int undoHolders = 0;
    EipConnectionParameters connectionParameters;
    EipElectronicKeying keying;
    EipElectronicKeying defaultKeying;
    QPixmap icon;
    QList<EipConnection> userConnections;
    QHash<QString, QString> ioPlcMapping;
    QString deviceStateAddress;
    bool notDownLoadToPlc = false;
    QByteArray doReroDadidi;
    QByteArray userParameters;

    void setCatalogInfo(const QString &moduleName, const QString &version, bool fixIO);
    // Sets the EDS file and reads it.
    void setEdsFile(const QString &path);
    void loadEds();
    bool edsMissing() const;
    void applyConfigSnapshot(const DeviceConfigSnapshot &snapshot);

    void setBusY(qreal y);
    void removeConnectorItems();

    // Ends a mouse drag and puts the device back where it was pressed.
    void cancelMouseDrag();
    // Hands a running drag over to the AI chat as a drag of the group's references.
    void beginAiDrag();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    void doubleClicked(EipDeviceItem *item);
    void moved(double newX);
    void positionChangedByMouse(EipDeviceItem *item, QPointF oldPos, QPointF newPos);
    void ioMappingTopologyChanged();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void syncConnectors();
    void stopPollTimer();
};

// Stores the connections as the device's user connections with every id completed.
void eipEnsureAssemblyRowIds(EipDeviceItem *device, const QList<EipConnection> &connections);
