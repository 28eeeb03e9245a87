/*
 * Shows screens as tiles whose pictures are painted here and set as item icons, with a create tile
 * kept last. Entry data goes into item roles, layoutTiles turns zoom and captions into sizes, and
 * the painting methods read both, so a size change calls for layoutTiles first and repaintTiles
 * after it. Input arrives through an event filter on the viewport and leaves as signals. A drop
 * changes no order here: it emits a request, and new entries bring the new order. The drop index
 * counts visible screen tiles, both where it is computed and where its marker is painted.
 */
#include "HmiScreenGallery.h"

#include "HmiAiTable.h"

#include <QShowEvent>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <cmath>

namespace {
// The caption has a role of its own and the display role stays empty, so the item delegate finds
// no text to draw beside the picture.
const int kIdRole = Qt::UserRole;
const int kBadgeRole = Qt::UserRole + 1;
const int kMarkedRole = Qt::UserRole + 2;
const int kCreateRole = Qt::UserRole + 3;
// Holds the pixmap as it was handed in, not scaled, so that a zoom change scales from the full
// picture again rather than from a smaller copy.
const int kThumbRole = Qt::UserRole + 4;
const int kCaptionRole = Qt::UserRole + 5;

const char kReorderMime[] = "application/x-hmi-screen-reorder";

// A null tile gives false, so the result of itemAt over empty space can be passed straight in.
bool isCreateTile(const QListWidgetItem *tile)
{
    return tile && tile->data(kCreateRole).toBool();
}
} // namespace

HmiScreenGallery::HmiScreenGallery(QWidget *parent)
    : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Static movement turns dragging and the viewport's drops off in Qt, so both are switched on
    // after setMovement; with the order reversed no drag would start.
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    setDefaultDropAction(Qt::MoveAction);
    setSpacing(8);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("QListWidget { background: #F7F7F7; border: none; }QListWidget::item { color: black; "
                                 "}QListWidget::item:selected { background: #D6E8FF; color: black; }"));
    // Mouse, wheel, context menu and drag events are delivered to the viewport, not to the list
    // itself, so the filter has to sit there.
    viewport()->installEventFilter(this);
    // Needs the spacing set above, since the grid size is derived from it.
    layoutTiles();
    // Listeners get an empty id when the current tile is missing, hidden or the create tile, so an
    // empty string means that no screen is selected.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        const QListWidgetItem *tile = currentItem();
        emit screenSelected(tile && !tile->isHidden() && !isCreateTile(tile) ? tile->data(kIdRole).toString()
                                                                             : QString());
    });
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem *tile) {
        if (!isCreateTile(tile))
            emit screenActivated(tile->data(kIdRole).toString());
    });
}

// A blank name falls back to the id, and a detail that repeats the caption apart from case is
// dropped: name "Pump" with detail "pump" gives the single line "Pump", with detail "Hall 2" it
// gives two lines.
QString HmiScreenGallery::captionFor(const HmiGalleryEntry &entry)
{
    const QString name = entry.name.trimmed();
    QString caption = name.isEmpty() ? entry.screenId : name;
    if (!entry.detail.isEmpty() && entry.detail.compare(caption, Qt::CaseInsensitive) != 0)
        caption += QLatin1Char('\n') + entry.detail;
    return caption;
}

// Limits the zoom to 0.6 to 2.2 and rounds it to steps of 0.2: 1.15 becomes floor(5.75 + 0.5) / 5
// = 1.2, and 1.07 becomes floor(5.35 + 0.5) / 5 = 1.0.
double HmiScreenGallery::snapZoom(double zoom)
{
    const double clamped = qMin(2.2, qMax(0.6, zoom));
    return std::floor(clamped * 5.0 + 0.5) / 5.0;
}

// Derives the sizes from m_zoom, the font and the captions; the pictures are not redrawn here.
// Zoom 1.0 gives a thumbnail of 196 by 120, zoom 1.2 one of 235 by 144.
void HmiScreenGallery::layoutTiles()
{
    m_thumbWidth = qMax(80, int(std::lround(m_zoom * 196)));
    m_thumbHeight = qMax(48, int(std::lround(m_zoom * 120)));
    const QFontMetrics metrics(font());
    // Room for two caption lines, which is also the number tilePicture draws at most.
    m_textHeight = 2 * metrics.lineSpacing() + 8;
    int widest = 0;
    for (int row = 0; row < count(); ++row) {
        const QListWidgetItem *tile = item(row);
        if (isCreateTile(tile))
            continue;
        // Lines are measured one by one, because the longest single line decides the width, not
        // the caption as a whole.
        for (const QString &line : tile->data(kCaptionRole).toString().split(QLatin1Char('\n')))
            widest = qMax(widest, metrics.horizontalAdvance(line));
    }
    // The cells share one width, so the longest caption widens them all: a line of 250 pixels at
    // zoom 1.0 makes cells 258 wide, with the thumbnail centred 31 pixels from the left. Hidden
    // tiles count too, so filtering does not shift the grid.
    m_cellWidth = qMax(m_thumbWidth, widest + 8);
    m_cellHeight = m_textHeight + m_thumbHeight;
    setIconSize(QSize(m_cellWidth, m_cellHeight));
    const int s = qMax(4, spacing());
    setGridSize(QSize(m_cellWidth + s, m_cellHeight + s));
}

// Paints from the tile's roles in the sizes layoutTiles left behind. Without a thumbnail the grey
// ground stays visible.
QPixmap HmiScreenGallery::tilePicture(const QListWidgetItem *tile) const
{
    QPixmap picture(m_cellWidth, m_cellHeight);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const int x0 = qMax(0, (m_cellWidth - m_thumbWidth) / 2);
    // Scale against the width at zoom 1.0, by which the badge text and the star grow along with
    // the thumbnail.
    const double m = m_thumbWidth / 196.0;
    painter.fillRect(QRect(x0, 0, m_thumbWidth, m_thumbHeight), QColor(QStringLiteral("#E8E8E8")));
    const QPixmap thumb = tile->data(kThumbRole).value<QPixmap>();
    if (!thumb.isNull()) {
        // Two pixels less each way leave room for the frame. An 800 by 600 picture in a 196 by 120
        // thumbnail is fitted into 194 by 118, becomes 157 by 118 and lands 19 pixels in and 1
        // pixel down.
        const QPixmap scaled =
            thumb.scaled(QSize(m_thumbWidth - 2, m_thumbHeight - 2), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawPixmap(x0 + (m_thumbWidth - scaled.width()) / 2, (m_thumbHeight - scaled.height()) / 2, scaled);
    }
    painter.setPen(QColor(QStringLiteral("#C8C8C8")));
    painter.setBrush(Qt::NoBrush);
    // An outline covers one pixel more than the width and height given, so one is taken off to
    // keep the right and bottom edges inside the thumbnail.
    painter.drawRect(x0, 0, m_thumbWidth - 1, m_thumbHeight - 1);

    const QString badge = tile->data(kBadgeRole).toString();
    if (!badge.isEmpty()) {
        QFont badgeFont = font();
        // Stays readable at small zooms: at 0.6 the scaled size would be 7 pixels, so 9 is used.
        badgeFont.setPixelSize(qMax(9, int(std::lround(11 * m))));
        painter.setFont(badgeFont);
        const QFontMetrics metrics(badgeFont);
        const QRect box(x0 + 4, 4, metrics.horizontalAdvance(badge) + 8, metrics.height() + 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 160));
        painter.drawRoundedRect(box, 3, 3);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, badge);
    }
    if (tile->data(kMarkedRole).toBool()) {
        const QPointF centre(x0 + m_thumbWidth - 16 * m, 16 * m);
        QPolygonF star;
        // Ten points 36 degrees apart alternate between the outer radius 9 and the inner radius 4.
        // The start at minus 90 degrees puts the first tip straight up, as y grows downwards.
        for (int i = 0; i < 10; ++i) {
            const double angle = i * M_PI / 5 - M_PI / 2;
            const double radius = (i % 2 == 0 ? 9 : 4) * m;
            star << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        }
        painter.setPen(QPen(QColor(QStringLiteral("#FFFFFF")), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(QColor(QStringLiteral("#F5B400")));
        painter.drawPolygon(star);
    }
    painter.setFont(font());
    painter.setPen(QColor(QStringLiteral("#1A1A1A")));
    const int lineSpacing = QFontMetrics(font()).lineSpacing();
    int y = m_thumbHeight + 2;
    const QStringList parts = tile->data(kCaptionRole).toString().split(QLatin1Char('\n'));
    for (int i = 0; i < parts.size() && i < 2; ++i) {
        // An empty line takes no height, so the line after it moves up into its place.
        if (parts.at(i).isEmpty())
            continue;
        painter.drawText(QRect(0, y, m_cellWidth, lineSpacing), Qt::AlignCenter, parts.at(i));
        y += lineSpacing;
    }
    return picture;
}

// Has the same cell size and thumbnail offset as tilePicture, so the create tile lines up with the
// screens around it.
QPixmap HmiScreenGallery::createTilePicture() const
{
    QPixmap picture(m_cellWidth, m_cellHeight);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const int x0 = qMax(0, (m_cellWidth - m_thumbWidth) / 2);
    painter.fillRect(QRect(x0, 0, m_thumbWidth, m_thumbHeight), Qt::white);
    painter.setPen(QPen(QColor(QStringLiteral("#D0D0D0")), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(x0, 0, m_thumbWidth - 1, m_thumbHeight - 1);
    painter.setPen(QPen(QColor(QStringLiteral("#9A9A9A")), qMax(2, m_thumbWidth / 90)));
    const QPointF centre(x0 + m_thumbWidth / 2.0, m_thumbHeight / 2.0);
    // Half the length of the plus sign: a thumbnail 120 high gives 15, and one 72 high gives 9,
    // raised to 10.
    const double half = qMax(10, m_thumbHeight / 8);
    painter.drawLine(centre - QPointF(half, 0), centre + QPointF(half, 0));
    painter.drawLine(centre - QPointF(0, half), centre + QPointF(0, half));
    return picture;
}

// The icons are finished pixmaps that do not follow a new size by themselves, so this has to run
// after layoutTiles whenever sizes change.
void HmiScreenGallery::repaintTiles()
{
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem *tile = item(row);
        tile->setIcon(QIcon(isCreateTile(tile) ? createTilePicture() : tilePicture(tile)));
    }
}

// Rebuilds the tiles from scratch. Thumbnails and the hidden state live on the old items and are
// not part of the entries, so setThumbnail and filterByIds have to be called again afterwards.
void HmiScreenGallery::setEntries(const QVector<HmiGalleryEntry> &entries)
{
    m_entries = entries;
    // Selection and scroll position are read before clear() discards the items they depend on.
    const QString remembered = currentScreen();
    const int scroll = verticalScrollBar()->value();
    // Clearing and reselecting would otherwise reach listeners as selection changes made by the
    // user.
    const QSignalBlocker blocker(this);
    clear();
    for (const HmiGalleryEntry &entry : m_entries) {
        auto *tile = new QListWidgetItem(this);
        const QString caption = captionFor(entry);
        tile->setData(kIdRole, entry.screenId);
        tile->setData(kBadgeRole, entry.badge);
        tile->setData(kMarkedRole, entry.marked);
        tile->setData(kCaptionRole, caption);
        tile->setToolTip(entry.tooltip.isEmpty() ? caption : entry.tooltip);
        tile->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    }
    auto *create = new QListWidgetItem(this);
    create->setData(kCreateRole, true);
    // Neither selectable nor draggable: the tile reacts to a click through eventFilter, and it
    // cannot be picked up for reordering.
    create->setFlags(Qt::ItemIsEnabled);
    create->setToolTip(m_createText);
    // Runs once the tiles exist, because the cell width depends on their captions, and before the
    // pictures, which are painted at that width.
    layoutTiles();
    repaintTiles();
    if (!remembered.isEmpty())
        selectScreen(remembered, false);
    verticalScrollBar()->setValue(scroll);
}

// Redraws just the matching tile, as a thumbnail has no influence on the cell size. An unknown id
// changes nothing, and a null pixmap brings back the grey ground.
void HmiScreenGallery::setThumbnail(const QString &screenId, const QPixmap &pixmap)
{
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem *tile = item(row);
        if (!isCreateTile(tile) && tile->data(kIdRole).toString() == screenId) {
            tile->setData(kThumbRole, pixmap);
            tile->setIcon(QIcon(tilePicture(tile)));
        }
    }
}

void HmiScreenGallery::setCreateText(const QString &text)
{
    // Stored first, because setEntries below takes the create tile's tooltip from this member.
    m_createText = text;
    // A gallery without entries yet still offers its create tile.
    if (count() == 0) {
        setEntries(m_entries);
        return;
    }
    for (int row = 0; row < count(); ++row) {
        if (isCreateTile(item(row)))
            item(row)->setToolTip(text);
    }
}

// With active false the ids are ignored and the screens are all shown; with active true an empty
// list hides every screen. The create tile stays visible in both cases.
void HmiScreenGallery::filterByIds(const QStringList &screenIds, bool active)
{
    const QSignalBlocker blocker(this);
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem *tile = item(row);
        if (!isCreateTile(tile))
            tile->setHidden(active && !screenIds.contains(tile->data(kIdRole).toString()));
    }
}

void HmiScreenGallery::selectScreen(const QString &screenId, bool scroll)
{
    if (screenId.isEmpty()) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem *tile = item(row);
        if (isCreateTile(tile) || tile->data(kIdRole).toString() != screenId)
            continue;
        // A screen hidden by the filter is not selected, and the present selection stays as it
        // was; the same holds for an id that no tile has.
        if (tile->isHidden())
            return;
        // Making the current tile current again changes nothing in Qt, so a tile that is current
        // but no longer selected has to be selected directly.
        if (currentItem() == tile)
            tile->setSelected(true);
        else
            setCurrentItem(tile);
        if (scroll)
            scrollToItem(tile, QAbstractItemView::PositionAtCenter);
        return;
    }
}

QString HmiScreenGallery::currentScreen() const
{
    const QListWidgetItem *tile = currentItem();
    return tile && !isCreateTile(tile) ? tile->data(kIdRole).toString() : QString();
}

double HmiScreenGallery::setZoom(double zoom)
{
    const double snapped = snapZoom(zoom);
    // Steps lie 0.2 apart, so this tolerance absorbs rounding noise without swallowing a real
    // step.
    if (std::fabs(snapped - m_zoom) < 0.01)
        return m_zoom;
    m_zoom = snapped;
    layoutTiles();
    repaintTiles();
    emit zoomChanged(m_zoom);
    return m_zoom;
}

// Ids come in tile order and include screens hidden by the filter, so containsScreen finds those
// as well.
QStringList HmiScreenGallery::screenIds() const
{
    QStringList ids;
    for (int row = 0; row < count(); ++row) {
        const QListWidgetItem *tile = item(row);
        const QString id = tile->data(kIdRole).toString();
        if (!isCreateTile(tile) && !id.isEmpty())
            ids.append(id);
    }
    return ids;
}

bool HmiScreenGallery::containsScreen(const QString &screenId) const
{
    return !screenId.isEmpty() && screenIds().contains(screenId);
}

// The positions in this list are what a drop index refers to; dropIndexAt and paintEvent both have
// to use it, or the marker would appear at another gap than the one reported.
QList<QListWidgetItem *> HmiScreenGallery::visibleScreenTiles() const
{
    QList<QListWidgetItem *> tiles;
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem *tile = item(row);
        if (!isCreateTile(tile) && !tile->isHidden())
            tiles.append(tile);
    }
    return tiles;
}

// Compares the point with the middle of each visible tile's left and right edge; the nearest left
// edge means before tile k, the nearest right edge k + 1. With tiles at x 0 to 99 and 110 to 209,
// a point at x 80 on their middle line is 19 from the first right edge, so the result is 1. The
// dragged tile is still counted, and without tiles the result is 0.
int HmiScreenGallery::dropIndexAt(const QPoint &pos) const
{
    int best = 0;
    int bestDistance = -1;
    const QList<QListWidgetItem *> tiles = visibleScreenTiles();
    for (int k = 0; k < tiles.size(); ++k) {
        const QRect rect = visualItemRect(tiles.at(k));
        const int middle = rect.center().y();
        const int left = (pos - QPoint(rect.left(), middle)).manhattanLength();
        const int right = (pos - QPoint(rect.right(), middle)).manhattanLength();
        // Strictly smaller, so on a tie the earlier gap wins.
        if (bestDistance < 0 || left < bestDistance) {
            bestDistance = left;
            best = k;
        }
        if (right < bestDistance) {
            bestDistance = right;
            best = k + 1;
        }
    }
    return best;
}

// Serves both the viewport filter and the overridden handlers. True means the event is dealt with,
// which includes a refused drag.
bool HmiScreenGallery::handleDragEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // Qt derives the enter and move events from QDropEvent, so the cast holds for the three
        // types handled here.
        auto *drop = static_cast<QDropEvent *>(event);
        const QObject *source = drop->source();
        // Reordering only: tiles of another gallery or program are refused.
        if ((source != this && source != viewport()) || !drop->mimeData()->hasFormat(QLatin1String(kReorderMime))) {
            drop->ignore();
            return true;
        }
        if (event->type() == QEvent::DragEnter) {
            drop->acceptProposedAction();
        } else if (event->type() == QEvent::DragMove) {
            m_dropIndex = dropIndexAt(drop->pos());
            viewport()->update();
            drop->acceptProposedAction();
        } else {
            const QString id = QString::fromUtf8(drop->mimeData()->data(QLatin1String(kReorderMime)));
            const int toIndex = dropIndexAt(drop->pos());
            // The marker is taken down before the signal, so a receiver that rebuilds the gallery
            // or repaints it no longer sees it.
            m_dropIndex = -1;
            viewport()->update();
            emit reorderRequested(id, toIndex);
            drop->acceptProposedAction();
        }
        return true;
    }
    case QEvent::DragLeave:
        m_dropIndex = -1;
        viewport()->update();
        // The leave event is passed on, so that the base class can finish its own drag handling
        // too.
        return false;
    default:
        return false;
    }
}

bool HmiScreenGallery::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != viewport())
        return QListWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ContextMenu: {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        QListWidgetItem *tile = itemAt(menu->pos());
        QString id;
        if (tile && !isCreateTile(tile)) {
            // The tile under the pointer becomes current first, so the menu and the selection
            // concern the same screen. Over empty space or the create tile the id stays empty.
            setCurrentItem(tile);
            id = tile->data(kIdRole).toString();
        }
        emit itemMenuRequested(id, menu->globalPos());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && isCreateTile(itemAt(mouse->pos()))) {
            emit createRequested();
            return true;
        }
        break;
    }
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            break;
        const int delta = wheel->angleDelta().y();
        // One wheel event is one step of 0.2 whatever its angle, so the zoom moves from one
        // snapped value to the next.
        if (delta != 0)
            setZoom(m_zoom + (delta > 0 ? 0.2 : -0.2));
        // Consumed even when nothing changed, so turning the wheel with Ctrl held does not scroll
        // the list.
        wheel->accept();
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::DragLeave:
        if (handleDragEvent(event))
            return true;
        break;
    default:
        break;
    }
    return QListWidget::eventFilter(watched, event);
}

void HmiScreenGallery::dragEnterEvent(QDragEnterEvent *event)
{
    handleDragEvent(event);
}

void HmiScreenGallery::dragMoveEvent(QDragMoveEvent *event)
{
    handleDragEvent(event);
}

void HmiScreenGallery::dropEvent(QDropEvent *event)
{
    handleDragEvent(event);
}

void HmiScreenGallery::dragLeaveEvent(QDragLeaveEvent *event)
{
    handleDragEvent(event);
}

void HmiScreenGallery::showEvent(QShowEvent *event)
{
    QListWidget::showEvent(event);
    emit shown();
}

// The marker is painted after the base class, which puts it on top of the tiles.
void HmiScreenGallery::paintEvent(QPaintEvent *event)
{
    QListWidget::paintEvent(event);
    if (m_dropIndex < 0)
        return;
    const QList<QListWidgetItem *> tiles = visibleScreenTiles();
    if (tiles.isEmpty())
        return;
    // An index equal to the number of tiles means behind the last one, so that tile's right edge
    // is used instead of a left edge that does not exist.
    const bool after = m_dropIndex >= tiles.size();
    const QRect rect = visualItemRect(tiles.at(after ? tiles.size() - 1 : m_dropIndex));
    // Half of the marker's 4 pixels go to either side of the edge: a tile starting at x 110 has it
    // from 108 to 111.
    const int x = (after ? rect.right() + 1 : rect.left()) - 2;
    QPainter painter(viewport());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QStringLiteral("#0078D4")));
    painter.drawRect(x, rect.top() + 6, 4, m_thumbHeight);
}

// The caller owns the result and has to take null into account, which comes back when there is no
// current screen to drag.
QMimeData *HmiScreenGallery::dragMimeData() const
{
    const QListWidgetItem *tile = currentItem();
    const QString id = tile && !isCreateTile(tile) ? tile->data(kIdRole).toString() : QString();
    if (id.isEmpty())
        return nullptr;
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(kReorderMime), id.toUtf8());
    // A canDrag that is not set counts as permission. Refusal or an empty path list leaves out the
    // AI paths alone; reordering within the gallery still works.
    if (!(canDrag && !canDrag()) && pathsProvider) {
        const QStringList paths = pathsProvider();
        if (!paths.isEmpty())
            mime->setData(Hmi::aiPathsMimeType(), Hmi::aiPathsPayload(paths));
    }
    return mime;
}

void HmiScreenGallery::startDrag(Qt::DropActions)
{
    QMimeData *mime = dragMimeData();
    if (!mime)
        return;
    auto *drag = new QDrag(this);
    // The drag object owns the data from here on.
    drag->setMimeData(mime);
    const QIcon icon = currentItem()->icon();
    if (!icon.isNull())
        drag->setPixmap(icon.pixmap(QSize(m_cellWidth, m_cellHeight)).scaled(64, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The result is not used, because the move is requested by the drop branch of handleDragEvent,
    // which runs while exec is still waiting.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}
