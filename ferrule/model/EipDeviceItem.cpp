/*
 * Draws a device as a card on a graphics scene, keeps its connector to the bus line in step, and
 * gives connections their lasting ids. The connector line and junction marker are scene items of
 * their own, not children of the card, so syncConnectors() has to place, show and hide them and
 * the destructor removes them. setBusY() supplies the height at which they meet the bus. Apart
 * from the drawing, eipEnsureAssemblyRowIds() stores a connection list on the device with missing
 * ids filled in.
 */
#include "EipDeviceItem.h"

#include <ferrule/model/EipDataSetRows.h>
#include <ferrule/pages/EipIoMapping.h>

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>
#include <QUuid>

namespace {
const QColor accent(0, 120, 215);
const QColor warning(220, 0, 0);

QString newUuidText() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

int assemblyMemberCount(const std::unique_ptr<EipEdsParam> &assembly)
{
    // Splitting an empty text gives one empty part, so without this test a nameless assembly would
    // count as one member.
    if (!assembly || assembly->Name.isEmpty())
        return 0;
    return assembly->Name.split(',').size();
}

void fitIds(QStringList &ids, int n)
{
    // Ids are added and dropped at the end, so the remaining rows keep theirs.
    while (ids.size() < n)
        ids.append(newUuidText());
    while (ids.size() > n)
        ids.removeLast();
}
} // namespace

EipDeviceItem::EipDeviceItem(const QString &name_, const QString &ip_, QGraphicsItem *parent)
    : QGraphicsObject(parent), name(name_), ip(ip_)
{
    defaultKeying = keying;
    // Qt reports position changes to itemChange() only with ItemSendsGeometryChanges set; the
    // connector and the moved signal depend on it.
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setZValue(20);
    setToolTip(tr("Drag within canvas to move; Ctrl+click to multi-select; drag onto the AI Chat input box and "
                  "release to insert a reference"));
}

EipDeviceItem::~EipDeviceItem()
{
    if (pollTimerId)
        killTimer(pollTimerId);
    releaseDeviceBindings(plugin, this);
    removeConnectorItems();
}

void EipDeviceItem::setCatalogInfo(const QString &module, const QString &ver, bool fixed)
{
    moduleName = module.trimmed();
    version = ver.trimmed();
    // With fixIO set, eipAiSetConnectionSizes() refuses new sizes.
    fixIO = fixed;
}

void EipDeviceItem::setEdsFile(const QString &path)
{
    // loadEds() takes no argument, so the path has to be stored first. The repaint follows because
    // the name's colour depends on edsMissing().
    edsPath = path;
    loadEds();
    update();
}

bool EipDeviceItem::edsMissing() const { return !edsPath.isEmpty() && !QFileInfo::exists(edsPath); }

void EipDeviceItem::setBusY(qreal y)
{
    busY = y;
    connectorsHidden = false;
    syncConnectors();
}

void EipDeviceItem::syncConnectors()
{
    QGraphicsScene *s = scene();
    if (!s)
        return;
    // Made on the first call with a scene, and again once removeConnectorItems() has cleared the
    // pointers.
    if (!connectorLine) {
        connectorLine = new QGraphicsLineItem;
        connectorLine->setPen(QPen(accent, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        s->addItem(connectorLine);
    }
    if (!junctionMarker) {
        junctionMarker = new QGraphicsRectItem(0, 0, 10, 8);
        junctionMarker->setBrush(QColor(128, 0, 128));
        junctionMarker->setPen(Qt::NoPen);
        s->addItem(junctionMarker);
    }
    const QPointF p = pos();
    // 60 is half the card's width, and the 10 by 8 marker is centred on the same spot. A card at
    // (200, 300) with the bus at 100 gets a line from (260, 100) to (260, 300) and a marker at
    // (255, 96). pos() equals the scene position only for an item without a parent.
    connectorLine->setLine(p.x() + 60, busY, p.x() + 60, p.y());
    junctionMarker->setPos(p.x() + 55, busY - 4);
    const bool shown = isVisible() && !connectorsHidden;
    connectorLine->setVisible(shown);
    junctionMarker->setVisible(shown);
}

void EipDeviceItem::removeConnectorItems()
{
    for (QGraphicsItem *item : {static_cast<QGraphicsItem *>(connectorLine), static_cast<QGraphicsItem *>(junctionMarker)}) {
        if (!item)
            continue;
        if (item->scene())
            item->scene()->removeItem(item);
        delete item;
    }
    connectorLine = nullptr;
    junctionMarker = nullptr;
}

// The card's size recurs as numbers in paint(), as 60 in syncConnectors() and as 120 in
// itemChange(), so they have to change together.
QRectF EipDeviceItem::boundingRect() const { return QRectF(0, 0, 120, 160); }

void EipDeviceItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    if (isSelected())
        painter->setPen(QPen(accent, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    else
        painter->setPen(QPen(Qt::gray, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::white);
    painter->drawRect(QRectF(0, 0, 120, 160));

    // The bands leave one unit for the frame on each side: 1 + 28 + 90 + 40 = 159 of 160.
    const QRectF header(1, 1, 118, 28), body(1, 29, 118, 90), footer(1, 119, 118, 40);
    painter->fillRect(header, QColor(220, 220, 220));
    painter->fillRect(body, notDownLoadToPlc ? QColor(255, 230, 80) : QColor(Qt::white));
    painter->fillRect(footer, QColor(240, 240, 240));

    QFont f8 = painter->font();
    f8.setPointSizeF(8);
    QFont f7 = painter->font();
    f7.setPointSizeF(7);
    painter->setFont(f8);
    painter->setPen(Qt::black);
    painter->drawText(header.adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextSingleLine, ip);

    if (icon.isNull()) {
        const qreal e = body.x() + (body.width() - 25) / 2;
        const qreal f = body.y() + (body.height() - 50) / 2;
        for (qreal top : {f, f + 30}) {
            painter->fillRect(QRectF(e, top, 25, 20), QColor(80, 80, 80));
            painter->fillRect(QRectF(e + 5, top + 5, 15, 10), Qt::black);
        }
    } else {
        const QPixmap scaled =
            icon.scaled(QSize(int(body.width() - 8), int(body.height() - 8)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter->drawPixmap(QPointF(body.x() + (body.width() - scaled.width()) / 2,
                                    body.y() + (body.height() - scaled.height()) / 2),
                            scaled);
    }

    // The second line is module and version, such as M1(2). Without a version the module appears
    // only if it differs from the name, so nothing is shown twice.
    const QString t = moduleName.isEmpty() ? name : moduleName;
    QString second;
    if (!version.isEmpty())
        second = QStringLiteral("%1(%2)").arg(t, version);
    else if (t != name)
        second = t;
    const bool missing = edsMissing();
    const QRectF text = footer.adjusted(3, 1, -3, -1);
    const QColor nameColour = missing ? warning : QColor(Qt::black);
    if (second.isEmpty()) {
        painter->setPen(nameColour);
        painter->drawText(text, Qt::AlignCenter | Qt::TextSingleLine, name);
        return;
    }
    const qreal g = QFontMetricsF(f8).height(), h = QFontMetricsF(f7).height();
    // Centres both lines as one block with one unit between them: heights of 14 and 12 give (40 -
    // 27) / 2 = 6.5 below the footer's top.
    const qreal top = footer.top() + (footer.height() - (g + 1 + h)) / 2;
    painter->setPen(nameColour);
    painter->drawText(QRectF(text.left(), top, text.width(), g), Qt::AlignCenter | Qt::TextSingleLine, name);
    painter->setFont(f7);
    painter->setPen(missing ? warning : QColor(90, 90, 90));
    painter->drawText(QRectF(text.left(), top + g + 1, text.width(), h), Qt::AlignCenter | Qt::TextSingleLine, second);
}

void EipDeviceItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    emit doubleClicked(this);
    QGraphicsObject::mouseDoubleClickEvent(event);
}

QVariant EipDeviceItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // While pressed is set, moves pass without a connector update or signal. The signal carries
    // the card's right edge, so x = 200 gives 320.
    if (change == ItemPositionHasChanged && scene() && !pressed) {
        syncConnectors();
        emit moved(value.toPointF().x() + 120);
    } else if (change == ItemVisibleHasChanged && scene()) {
        syncConnectors();
    }
    return QGraphicsObject::itemChange(change, value);
}

void eipEnsureAssemblyRowIds(EipDeviceItem *device, const QList<EipConnection> &connections)
{
    if (!device)
        return;
    // The result is built separately and moved in at the end, so connections may be the device's
    // own list.
    QList<EipConnection> list;
    list.reserve(connections.size());
    for (const EipConnection &c : connections) {
        EipConnection copy(c);
        // An existing id stays, since eipRemoveConnection() looks the connection up by it.
        if (copy.elementId.isEmpty())
            copy.elementId = newUuidText();
        // An id for every data-set row the document lists as well, so each export gives the same ids.
        fitIds(copy.o2tAsmAiRowIds,
               qMax(assemblyMemberCount(copy.o2tAssembly), int(eipDataSetRows(device, copy, true).size())));
        fitIds(copy.t2oAsmAiRowIds,
               qMax(assemblyMemberCount(copy.t2oAssembly), int(eipDataSetRows(device, copy, false).size())));
        list.append(std::move(copy));
    }
    device->userConnections = std::move(list);
}
