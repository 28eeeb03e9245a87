#include "HmiGraphicsItem.h"

#include "HmiCanvasView.h"
#include "HmiSharedDrawings.h"
#include "HmiScreenCapture.h"

#include <tavrel/HmiTheme.h>
#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/paint/HmiPaintCtx.h>
#include <tavrel/paint/HmiRenderer.h>

#include <QApplication>
#include <QCursor>
#include <QGraphicsView>
#include <QDateTime>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionGraphicsItem>
#include <QtMath>

#include <array>
#include <cmath>

namespace {

constexpr int kGrid = 8;

// Set while a dragged item carries the other selected items along, so that
// the followers neither snap nor move others in turn.
bool s_groupMove = false;
constexpr double kHandleSize = 8;

bool propIsTrue(const HmiElement &e, const QString &key)
{
    return e.propString(key).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

int roundHalfAway(double v)
{
    return int(std::round(v));
}

Qt::CursorShape cursorForHandle(int handle)
{
    switch (handle) {
    case HmiGraphicsItem::TopLeft:
    case HmiGraphicsItem::BottomRight:
        return Qt::SizeFDiagCursor;
    case HmiGraphicsItem::TopRight:
    case HmiGraphicsItem::BottomLeft:
        return Qt::SizeBDiagCursor;
    case HmiGraphicsItem::Left:
    case HmiGraphicsItem::Right:
        return Qt::SizeHorCursor;
    case HmiGraphicsItem::Top:
    case HmiGraphicsItem::Bottom:
        return Qt::SizeVerCursor;
    default:
        return Qt::SizeAllCursor;
    }
}

// What a selection frame's drawing depends on: the transform into its pixmap, the body, the pixmap's size and
// ratio, and the lock (another colour, no handles).
struct FrameKey
{
    std::array<qreal, 14> values;
    bool operator==(const FrameKey &other) const { return values == other.values; }
};

uint qHash(const FrameKey &key, uint seed = 0)
{
    return qHashRange(key.values.cbegin(), key.values.cend(), seed);
}

// A frame drawn for a key, and the part of it that was painted.
struct KeptFrame
{
    QPixmapCache::Key key;
    QRect painted;
};

// The selection frames drawn, each by its key and the cache key of the drawing it was laid over (0: none, the
// frame alone): items framed alike share one frame, and copies that share a drawing share it framed. A framed
// drawing is kept while the drawing it was made of is: it is forgotten when that drawing's owner draws anew or
// goes.
class KeptFrames
{
public:
    KeptFrame find(qint64 under, const FrameKey &frame)
    {
        // Asked in runs (thousands of items selected at once, copies of a few looks in turn): an entry of the
        // run is found without hashing its key.
        for (const Recent &recent : m_recent) {
            if (recent.under == under && recent.frame == frame)
                return recent.kept;
        }
        const auto over = m_frames.constFind(under);
        return remember(under, frame, over == m_frames.constEnd() ? KeptFrame() : over->value(frame));
    }

    void keep(qint64 under, const FrameKey &frame, const KeptFrame &kept)
    {
        QHash<FrameKey, KeptFrame> &frames = m_frames[under];
        if (frames.size() >= 4096) {
            removeAll(frames);
            forgetRecent(under);
        }
        frames.insert(frame, kept);
        forgetRecent(under, &frame);
        remember(under, frame, kept);
    }

    void forget(qint64 under)
    {
        const auto over = m_frames.find(under);
        if (over == m_frames.end())
            return;
        removeAll(*over);
        m_frames.erase(over);
        forgetRecent(under);
    }

private:
    struct Recent
    {
        qint64 under = -1;
        FrameKey frame{};
        KeptFrame kept;
    };

    static void removeAll(QHash<FrameKey, KeptFrame> &frames)
    {
        for (const KeptFrame &kept : qAsConst(frames))
            QPixmapCache::remove(kept.key);
        frames.clear();
    }

    KeptFrame remember(qint64 under, const FrameKey &frame, const KeptFrame &kept)
    {
        m_recent[m_nextRecent] = {under, frame, kept};
        m_nextRecent = (m_nextRecent + 1) % int(m_recent.size());
        return kept;
    }

    // Those of that drawing (of that frame only, when given).
    void forgetRecent(qint64 under, const FrameKey *frame = nullptr)
    {
        for (Recent &recent : m_recent) {
            if (recent.under == under && (!frame || recent.frame == *frame))
                recent = Recent();
        }
    }

    QHash<qint64, QHash<FrameKey, KeptFrame>> m_frames;
    std::array<Recent, 8> m_recent;
    int m_nextRecent = 0;
};

Q_GLOBAL_STATIC(KeptFrames, s_keptFrames)

// Called when an item's own drawing is replaced or goes, also while the process ends.
void forgetFramed(qint64 drawingId)
{
    if (!s_keptFrames.isDestroyed())
        s_keptFrames->forget(drawingId);
}

// The smallest rectangle of a drawing that holds every pixel that is not 0 (transparent black): blended over
// anything, such a pixel leaves it exactly as it is, whichever of Qt's roads blends it. A drawing at another
// device ratio is taken whole.
QRect paintedRect(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    if (pixmap.devicePixelRatio() != 1.0 || image.depth() != 32)
        return pixmap.rect();
    int left = image.width(), right = -1, top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] != 0) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Blends only the painted part of a drawing at the place the whole drawing lies.
void drawPainted(QPainter *painter, const QPointF &at, const QPixmap &pixmap, const QRect &painted)
{
    if (painted == pixmap.rect())
        painter->drawPixmap(at, pixmap);
    else if (!painted.isEmpty())
        painter->drawPixmap(at + QPointF(painted.topLeft()), pixmap, QRectF(painted));
}

} // namespace

HmiGraphicsItem::HmiGraphicsItem(HmiElement element, const HmiComponentInfo *info, const HmiTheme *theme,
                                 QGraphicsItem *parent)
    : QGraphicsObject(parent), m_element(std::move(element)), m_info(info), m_theme(theme)
{
    // The first pose is not told to itemChange (no one listens yet): Qt's two notifications of the place, each
    // through a QVariant, are much of making thousands of items.
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable);
    setAcceptHoverEvents(true);
    applyPose();
    setFlag(ItemSendsGeometryChanges);
}

HmiGraphicsItem::~HmiGraphicsItem()
{
    if (m_drawingKeyOwned) {
        forgetFramed(m_drawingId);
        QPixmapCache::remove(m_drawingKey);
    }
}

HmiPaintCtx HmiGraphicsItem::makePaintCtx(QPainter *painter, const QRectF &rect, const HmiTheme *theme) const
{
    HmiPaintCtx ctx = m_tables;
    ctx.painter = painter;
    ctx.rect = rect;
    ctx.element = &m_element;
    ctx.info = m_info;
    ctx.theme = theme;
    ctx.previewMode = m_previewMode;
    ctx.pressed = m_pressed;
    ctx.scale = 1.0;
    ctx.activeScreenId = m_activeScreenId;
    return ctx;
}

// The paint context resolves bound props the same way for every consumer.
QString HmiGraphicsItem::boundValue(const QString &prop, const QString &fallback) const
{
    return makePaintCtx(nullptr, QRectF(), m_theme).boundValue(prop, fallback);
}

bool HmiGraphicsItem::boundBool(const QString &prop, bool fallback) const
{
    return makePaintCtx(nullptr, QRectF(), m_theme).boundBool(prop, fallback);
}

double HmiGraphicsItem::boundNumber(const QString &prop, double fallback) const
{
    return makePaintCtx(nullptr, QRectF(), m_theme).boundNumber(prop, fallback);
}

int HmiGraphicsItem::displayX() const
{
    return m_previewMode ? roundHalfAway(boundNumber(QStringLiteral("x"), m_element.x)) : m_element.x;
}

int HmiGraphicsItem::displayY() const
{
    return m_previewMode ? roundHalfAway(boundNumber(QStringLiteral("y"), m_element.y)) : m_element.y;
}

int HmiGraphicsItem::displayW() const
{
    return m_previewMode ? qMax(1, roundHalfAway(boundNumber(QStringLiteral("w"), m_element.w))) : m_element.w;
}

int HmiGraphicsItem::displayH() const
{
    return m_previewMode ? qMax(1, roundHalfAway(boundNumber(QStringLiteral("h"), m_element.h))) : m_element.h;
}

QRectF HmiGraphicsItem::bodyRect() const
{
    return QRectF(0, 0, displayW(), displayH());
}

QRectF HmiGraphicsItem::sceneBodyRect() const
{
    return QRectF(pos(), QSizeF(displayW(), displayH()));
}

bool HmiGraphicsItem::locked() const
{
    return m_fromTemplate || m_frozen || m_lockedByProp;
}

void HmiGraphicsItem::noteElement()
{
    m_bounds = boundsNow();
    m_lockedByProp = propIsTrue(m_element, QStringLiteral("locked"));
    if (m_geometryNotice)
        *m_geometryNotice = true;
}

void HmiGraphicsItem::applyPose()
{
    noteElement();
    m_posing = true;
    setPos(displayX(), displayY());
    m_posing = false;
    setZValue(m_element.z);
    const double w = displayW();
    const double h = displayH();
    QTransform t;
    t.rotate(m_element.propNumber(QStringLiteral("angle"), 0));
    t.scale(propIsTrue(m_element, QStringLiteral("flipH")) ? -1 : 1,
            propIsTrue(m_element, QStringLiteral("flipV")) ? -1 : 1);
    // Rotation and mirroring about the body centre. An item neither turned nor mirrored is given no transform
    // at all: Qt then keeps no transform data for it, which makes adding, placing and painting thousands cheaper.
    const QTransform pose = QTransform::fromTranslate(-w / 2, -h / 2) * t * QTransform::fromTranslate(w / 2, h / 2);
    if (!pose.isIdentity() || !transform().isIdentity()) {
        setTransformOriginPoint(w / 2, h / 2);
        setTransform(pose);
    }
    setFlag(ItemIsMovable, !m_previewMode && !locked());
    updateToolTip();
}

int HmiGraphicsItem::previewUserLevel() const
{
    if (!m_tables.users || !m_tables.userSettings)
        return 0;
    return hmiEffectiveUserLevel(*m_tables.users, *m_tables.userSettings, m_tables.previewUserId ? *m_tables.previewUserId : QString());
}

bool HmiGraphicsItem::accessAllowed() const
{
    if (m_element.type == QLatin1String("LoginPanel"))
        return true;
    const int minLevel = int(m_element.propNumber(QStringLiteral("minLevel"), 0));
    return minLevel <= 0 || previewUserLevel() >= minLevel;
}

bool HmiGraphicsItem::previewVisible() const
{
    if (m_previewMode && !accessAllowed()
        && m_element.propString(QStringLiteral("accessMode"), QStringLiteral("disable"))
                   .compare(QLatin1String("hide"), Qt::CaseInsensitive)
               == 0)
        return false;
    return boundBool(QStringLiteral("visible"), true);
}

bool HmiGraphicsItem::previewEnabled() const
{
    if (m_previewMode && !accessAllowed())
        return false;
    return boundBool(QStringLiteral("enable"), true);
}

QRectF HmiGraphicsItem::boundingRect() const
{
    // Asked for every item in every paint of its view: kept while the element alone gives it.
    return m_previewMode ? boundsNow() : m_bounds;
}

QRectF HmiGraphicsItem::boundsNow() const
{
    double margin = 4;
    const QString &t = m_element.type;
    const bool pipe = t == QLatin1String("Pipe");
    if (pipe || t == QLatin1String("Line") || t == QLatin1String("Polyline") || t == QLatin1String("Arrow")) {
        const double w = m_element.propNumber(QStringLiteral("strokeWidth"), pipe ? 10 : 3);
        margin = qMax(margin, w / 2 + (pipe ? w / 4 : 0) + 1);
    }
    return bodyRect().adjusted(-margin, -margin, margin, margin);
}

QPainterPath HmiGraphicsItem::shape() const
{
    QPainterPath path;
    if (const HmiRenderer *renderer = HmiRendererRegistry::find(hmiRendererId(m_info, m_element)))
        path = renderer->shape(m_element);
    else
        path.addRect(bodyRect());
    if (isSelected() && !m_previewMode && !locked()) {
        for (int h = TopLeft; h <= BottomRight; ++h)
            path.addRect(handleRect(h));
    }
    return path;
}

QRectF HmiGraphicsItem::handleRect(int handle) const
{
    const double w = displayW();
    const double h = displayH();
    const double half = kHandleSize / 2;
    QPointF c;
    switch (handle) {
    case TopLeft: c = QPointF(0, 0); break;
    case Top: c = QPointF(w / 2, 0); break;
    case TopRight: c = QPointF(w, 0); break;
    case Left: c = QPointF(0, h / 2); break;
    case Right: c = QPointF(w, h / 2); break;
    case BottomLeft: c = QPointF(0, h); break;
    case Bottom: c = QPointF(w / 2, h); break;
    case BottomRight: c = QPointF(w, h); break;
    default: return QRectF();
    }
    return QRectF(c.x() - half, c.y() - half, kHandleSize, kHandleSize);
}

int HmiGraphicsItem::hitHandle(const QPointF &itemPos) const
{
    if (!isSelected() || m_previewMode || locked())
        return None;
    static const int order[] = {TopLeft, TopRight, BottomLeft, BottomRight, Top, Bottom, Left, Right};
    for (int h : order) {
        if (handleRect(h).contains(itemPos))
            return h;
    }
    return None;
}

void HmiGraphicsItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    setCursor(m_previewMode ? Qt::ArrowCursor : cursorForHandle(hitHandle(event->pos())));
    QGraphicsObject::hoverMoveEvent(event);
}

void HmiGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_previewMode) {
        event->ignore();
        return;
    }
    const int handle = hitHandle(event->pos());
    if (handle != None && !locked()) {
        m_resizing = true;
        m_activeHandle = handle;
        m_pressPos = event->scenePos();
        m_startPos = pos();
        m_startSize = QSizeF(m_element.w, m_element.h);
        setFlag(ItemIsMovable, false);
        event->accept();
        return;
    }
    m_dragStartPos = pos();
    QGraphicsObject::mousePressEvent(event);
}

void HmiGraphicsItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_resizing) {
        applyResize(event->scenePos(), event->modifiers() & Qt::ShiftModifier);
        event->accept();
        return;
    }
    QGraphicsObject::mouseMoveEvent(event);
}

void HmiGraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_resizing) {
        m_resizing = false;
        m_activeHandle = None;
        setFlag(ItemIsMovable, !m_previewMode && !locked());
    }
    QGraphicsObject::mouseReleaseEvent(event);
}

void HmiGraphicsItem::applyResize(const QPointF &scenePos, bool keepAspect)
{
    const int hd = m_activeHandle;
    const double dx = scenePos.x() - m_pressPos.x();
    const double dy = scenePos.y() - m_pressPos.y();
    const double sx = m_startPos.x(), sy = m_startPos.y();
    const double sw = m_startSize.width(), sh = m_startSize.height();
    double x = sx, y = sy, w = sw, h = sh;
    const bool left = hd == TopLeft || hd == Left || hd == BottomLeft;
    const bool right = hd == TopRight || hd == Right || hd == BottomRight;
    const bool top = hd == TopLeft || hd == Top || hd == TopRight;
    const bool bottom = hd == BottomLeft || hd == Bottom || hd == BottomRight;
    if (left) {
        w = sw - dx;
        x = sx + dx;
    } else if (right) {
        w = sw + dx;
    }
    if (top) {
        h = sh - dy;
        y = sy + dy;
    } else if (bottom) {
        h = sh + dy;
    }
    if (keepAspect && sh > 1) {
        const double ratio = sw / sh;
        if (left || right) {
            h = w / ratio;
            if (hd == TopLeft || hd == TopRight)
                y = sy + sh - h;
            else if (hd == Left || hd == Right)
                y = sy + (sh - h) / 2;
        } else {
            w = ratio * h;
            x = sx + (sw - w) / 2;
        }
    }
    prepareGeometryChange();
    m_element.x = Hmi::snap(int(x), kGrid);
    m_element.y = Hmi::snap(int(y), kGrid);
    m_element.w = qMax(kGrid, Hmi::snap(int(w), kGrid));
    m_element.h = qMax(kGrid, Hmi::snap(int(h), kGrid));
    applyPose();
    update();
}

QVariant HmiGraphicsItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionHasChanged && m_geometryNotice)
        *m_geometryNotice = true;
    if (change == ItemSceneHasChanged && !m_toolTipNotice && scene())
        makeToolTip();
    if (change != ItemPositionChange || !scene() || m_resizing || m_previewMode || m_posing)
        return QGraphicsObject::itemChange(change, value);
    if (locked())
        return pos();
    if (s_groupMove)
        return value;
    QPointF proposed = value.toPointF();
    if (QApplication::keyboardModifiers() & Qt::ShiftModifier) {
        const QPointF d = proposed - m_dragStartPos;
        if (std::abs(d.y()) <= std::abs(d.x()))
            proposed.setY(m_dragStartPos.y());
        else
            proposed.setX(m_dragStartPos.x());
    }
    HmiCanvasView *canvas = nullptr;
    for (QGraphicsView *view : scene()->views()) {
        if ((canvas = qobject_cast<HmiCanvasView *>(view)))
            break;
    }
    QVector<QLineF> guides;
    const QPointF next = canvas ? canvas->snapMove(this, proposed, &guides)
                                : QPointF(Hmi::snap(int(proposed.x()), kGrid), Hmi::snap(int(proposed.y()), kGrid));
    if (isSelected() && next != pos()) {
        const QPointF offset = next - pos();
        s_groupMove = true;
        for (QGraphicsItem *other : scene()->selectedItems()) {
            auto *follower = qgraphicsitem_cast<HmiGraphicsItem *>(other);
            if (follower && follower != this && !follower->locked())
                follower->setPos(follower->pos() + offset);
        }
        s_groupMove = false;
    }
    if (canvas) {
        if (canvas->cursorGuideEnabled())
            canvas->setAlignmentGuides(guides);
        else
            canvas->clearAlignmentGuides();
    }
    return next;
}

bool HmiGraphicsItem::animEnabled() const
{
    const QString when = m_element.propString(QStringLiteral("animWhen"), QStringLiteral("always")).toLower();
    if (when == QLatin1String("active"))
        return boundBool(QStringLiteral("active"), false);
    if (when == QLatin1String("value")) {
        const double v = boundNumber(QStringLiteral("value"), 0);
        const double a = m_element.propNumber(QStringLiteral("animMin"), 0);
        const double b = m_element.propNumber(QStringLiteral("animMax"), 1);
        return v >= qMin(a, b) && v <= qMax(a, b);
    }
    return true;
}

void HmiGraphicsItem::applyAnim(QPainter *painter, const QRectF &rect) const
{
    if (!painter || !animEnabled())
        return;
    const QString kind = m_element.propString(QStringLiteral("animType"), QStringLiteral("none")).toLower();
    if (kind.isEmpty() || kind == QLatin1String("none"))
        return;
    const qint64 t = QDateTime::currentMSecsSinceEpoch();
    const double period = qMax(80.0, m_element.propNumber(QStringLiteral("animPeriod"), 1000));
    const double amp = m_element.propNumber(QStringLiteral("animAmp"), 8);
    const double s = std::sin(2 * M_PI * std::fmod(double(t), period) / period);
    const QPointF c = rect.center();
    if (kind == QLatin1String("blink")) {
        const qint64 half = qMax<qint64>(80, qint64(period / 2));
        if ((t / half) % 2 == 0)
            painter->setOpacity(painter->opacity() * 0.2);
    } else if (kind == QLatin1String("movex")) {
        painter->translate(s * amp, 0);
    } else if (kind == QLatin1String("movey")) {
        painter->translate(0, s * amp);
    } else if (kind == QLatin1String("rotate")) {
        painter->translate(c);
        painter->rotate(s * amp);
        painter->translate(-c);
    } else if (kind == QLatin1String("scale")) {
        const double f = 1 + (amp / 100) * s;
        painter->translate(c);
        painter->scale(f, f);
        painter->translate(-c);
    }
}

double HmiGraphicsItem::paintOpacity() const
{
    double opacity = qBound(0.0, m_element.propNumber(QStringLiteral("opacity"), 100) / 100.0, 1.0);
    if (!previewVisible())
        opacity *= 0.25;
    else if (m_previewMode && !previewEnabled())
        opacity *= 0.45;
    else if (m_fromTemplate && !m_previewMode)
        opacity *= 0.4;
    return opacity;
}

void HmiGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    const bool framed = option && (option->state & QStyle::State_Selected) && !m_previewMode;
    // Drawn on a view (widget set) from the kept drawings; a capture or a print draws the item itself.
    if (m_keepsDrawing && widget) {
        paintKept(painter, framed);
        return;
    }
    paintBody(painter);
    if (framed)
        paintSelectionFrame(painter);
}

void HmiGraphicsItem::paintBody(QPainter *painter) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(painter->opacity() * paintOpacity());
    const QRectF rect = bodyRect().adjusted(1, 1, -1, -1);
    static const HmiTheme plainTheme;
    applyAnim(painter, rect);
    HmiPaintCtx ctx = makePaintCtx(painter, rect, m_theme ? m_theme : &plainTheme);
    ctx.enabled = !(m_previewMode && !accessAllowed()) && boundBool(QStringLiteral("enable"), true);
    if (const HmiRenderer *renderer = HmiRendererRegistry::find(hmiRendererId(m_info, m_element)))
        renderer->paint(ctx);
    else
        hmiPaintElementPlaceholder(painter, rect, m_element.type, QColor(40, 40, 40));
    painter->restore();
}

void HmiGraphicsItem::paintKept(QPainter *painter, bool framed)
{
    // The pixmap's size depends on the scale only, so that a move (a translation) blits the same drawing at
    // the whole device pixel it lands on, as Qt's device cache does.
    const QTransform device = painter->worldTransform();
    const QRectF mapped = device.mapRect(boundingRect());
    const QPoint origin(int(std::floor(mapped.left())) - 1, int(std::floor(mapped.top())) - 1);
    const QSize size(int(std::ceil(mapped.width())) + 3, int(std::ceil(mapped.height())) + 3);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QTransform &kept = m_drawingToPixmap;
    const bool sameScale = device.m11() == kept.m11() && device.m12() == kept.m12() && device.m21() == kept.m21()
                           && device.m22() == kept.m22();
    QPixmap drawing;
    if (m_drawingStale || !sameScale || !QPixmapCache::find(m_drawingKey, &drawing)
        || drawing.cacheKey() != m_drawingId || drawing.size() != size * ratio) {
        if (m_drawingKeyOwned)
            forgetFramed(m_drawingId);
        m_drawingToPixmap = device * QTransform::fromTranslate(-origin.x(), -origin.y());
        const HmiSharedDrawings::Form form{m_drawingToPixmap, size, ratio, painter->renderHints()};
        const HmiSharedDrawings::Drawing *shared =
            m_sharedDrawings ? m_sharedDrawings->find(*this, m_element.type, form) : nullptr;
        if (shared) {
            // Thousands of copies of one look hold one entry of the cache between them, not one each.
            drawing = shared->pixmap;
            m_drawingPainted = shared->painted;
            m_drawingKey = shared->key;
            m_drawingKeyOwned = false;
        } else {
            drawing = drawnPixmap(size, ratio, form.hints, [this](QPainter *into) { paintBody(into); });
            m_drawingPainted = paintedRect(drawing);
            if (!(m_drawingKeyOwned && QPixmapCache::replace(m_drawingKey, drawing))) {
                m_drawingKey = QPixmapCache::insert(drawing);
                m_drawingKeyOwned = true;
            }
            if (m_sharedDrawings)
                m_sharedDrawings->keep({this, form, drawing, m_drawingPainted, m_drawingKey}, m_element.type);
        }
        m_drawingId = drawing.cacheKey();
        m_drawingStale = false;
    }
    // Blitted at the whole device pixel `origin`. Under a shift by whole pixels (an item neither turned nor
    // scaled) the painter lands the pixmap there itself; otherwise the transform alone is set aside and put back:
    // a whole save of the painter's state for each of thousands of items costs more than their blits.
    const bool wholeShift = device.type() <= QTransform::TxTranslate && ratio == 1.0
                            && device.dx() == std::round(device.dx()) && device.dy() == std::round(device.dy());
    const QPointF at = wholeShift ? QPointF(origin) - QPointF(device.dx(), device.dy()) : QPointF(origin);
    if (!wholeShift)
        painter->setWorldTransform(QTransform());
    // A drawing taken from another item is of a look several show: selected, it is blitted once, framed. An item's
    // own drawing is mostly of a look no other shows, not worth a framed copy: its frame is blitted over it.
    const bool framedDrawing = framed && !m_drawingKeyOwned;
    if (!framedDrawing)
        drawPainted(painter, at, drawing, m_drawingPainted);
    if (framed) {
        const QPixmap &frame = keptFrame(framedDrawing ? &drawing : nullptr, size, ratio, painter->renderHints());
        drawPainted(painter, at, frame, m_framePainted);
    } else if (!m_frame.isNull())
        m_frame = QPixmap();
    if (!wholeShift)
        painter->setWorldTransform(device);
}

bool HmiGraphicsItem::drawsAs(const HmiGraphicsItem &other) const
{
    if (m_info != other.m_info || m_theme != other.m_theme || m_previewMode != other.m_previewMode
        || m_fromTemplate != other.m_fromTemplate || m_pressed != other.m_pressed
        || m_activeScreenId != other.m_activeScreenId || !m_tables.sameTables(other.m_tables))
        return false;
    // Neither the id, the place, the stacking nor the group is drawn (the scene places and stacks the item).
    return hmiSameButPlaceAndName(m_element, other.m_element);
}

QPixmap HmiGraphicsItem::drawnPixmap(const QSize &size, qreal ratio, QPainter::RenderHints hints,
                                     const std::function<void(QPainter *)> &draw) const
{
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter into(&pixmap);
    into.setRenderHints(hints);
    into.setWorldTransform(m_drawingToPixmap);
    draw(&into);
    return pixmap;
}

const QPixmap &HmiGraphicsItem::keptFrame(const QPixmap *drawing, const QSize &size, qreal ratio,
                                          QPainter::RenderHints hints)
{
    // Laid over the body's drawing in the body's own pixmap place, so both move together as one drawing did.
    // Items of one size at one scale share the frame: selecting thousands of them draws it once.
    const QTransform &t = m_drawingToPixmap;
    const QRectF body = bodyRect();
    const FrameKey key{{t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy(), body.x(), body.y(), body.width(),
                        body.height(), qreal(size.width()), qreal(size.height()), ratio, qreal(locked())}};
    const qint64 under = drawing ? m_drawingId : 0;
    // The frame the item was last drawn with while selected is mostly the one it needs again: kept without
    // hashing its key or looking it up.
    if (key.values == m_frameFor && under == m_frameUnder
        && (!m_frame.isNull() || QPixmapCache::find(m_frameKey, &m_frame)))
        return m_frame;
    m_frameFor = key.values;
    m_frameUnder = under;
    const KeptFrame found = s_keptFrames->find(under, key);
    m_frameKey = found.key;
    m_framePainted = found.painted;
    if (QPixmapCache::find(m_frameKey, &m_frame))
        return m_frame;
    m_frame = drawnPixmap(size, ratio, hints, [this](QPainter *into) { paintSelectionFrame(into); });
    m_framePainted = paintedRect(m_frame);
    if (drawing) {
        // The frame's pixmap blended over the drawing's, as two blits would blend them one after the other.
        QPixmap framed = drawing->copy();
        framed.setDevicePixelRatio(drawing->devicePixelRatio());
        QPainter(&framed).drawPixmap(QPointF(), m_frame);
        m_frame = framed;
        m_framePainted |= m_drawingPainted;
    }
    m_frameKey = QPixmapCache::insert(m_frame);
    s_keptFrames->keep(under, key, {m_frameKey, m_framePainted});
    return m_frame;
}

void HmiGraphicsItem::paintSelectionFrame(QPainter *painter) const
{
    const bool isLocked = locked();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(isLocked ? QStringLiteral("#F59E0B") : QStringLiteral("#3B82F6")), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(bodyRect().adjusted(1, 1, -1, -1));
    if (!isLocked) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(QStringLiteral("#3B82F6")));
        for (int h = TopLeft; h <= BottomRight; ++h)
            painter->drawRect(handleRect(h));
    }
    painter->restore();
}

void HmiGraphicsItem::update(const QRectF &rect)
{
    m_drawingStale = true;
    QGraphicsObject::update(rect);
}

void HmiGraphicsItem::setKeepsDrawing(bool keeps)
{
    m_keepsDrawing = keeps;
    update();
}

void HmiGraphicsItem::setElement(const HmiElement &element)
{
    prepareGeometryChange();
    m_element = element;
    applyPose();
    update();
}

void HmiGraphicsItem::moveElement(const HmiElement &element)
{
    // Only the place is new: the stacking, the turn, the flags and the tooltip are the element's as they were.
    m_element = element;
    noteElement();
    m_posing = true;
    setPos(displayX(), displayY());
    m_posing = false;
}

void HmiGraphicsItem::setFromTemplate(bool fromTemplate)
{
    m_fromTemplate = fromTemplate;
    if (fromTemplate) {
        setFlag(ItemIsMovable, false);
        setFlag(ItemIsSelectable, false);
    }
    updateToolTip();
}

void HmiGraphicsItem::setFrozen(bool frozen)
{
    m_frozen = frozen;
    setFlag(ItemIsMovable, !m_previewMode && !locked());
    prepareGeometryChange();
    update();
}

void HmiGraphicsItem::setPreviewMode(bool preview)
{
    // Out of preview the pose is the element's own: the canvas hands the mode to every item on each edit.
    if (!preview && !m_previewMode)
        return;
    m_previewMode = preview;
    setFlag(ItemIsMovable, !preview && !locked());
    prepareGeometryChange();
    applyPose();
}

void HmiGraphicsItem::setPreviewValues(const QHash<QString, QString> *values)
{
    m_tables.previewValues = values;
    if (m_previewMode) {
        prepareGeometryChange();
        applyPose();
    }
    update();
}

void HmiGraphicsItem::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    update();
}

void HmiGraphicsItem::updateToolTip()
{
    m_toolTipDue = true;
    if (m_toolTipNotice)
        *m_toolTipNotice = true;
    else if (scene())
        makeToolTip();
}

void HmiGraphicsItem::setToolTipNotice(bool *notice)
{
    m_toolTipNotice = notice;
    if (m_toolTipDue && notice)
        *notice = true;
}

void HmiGraphicsItem::makeToolTip()
{
    if (!m_toolTipDue)
        return;
    m_toolTipDue = false;
    const QString tip = m_element.propString(QStringLiteral("tooltip"));
    if (m_previewMode) {
        setToolTip(tip);
        return;
    }
    QString text = m_element.type + QLatin1Char(' ') + m_element.id;
    if (!m_element.groupId.isEmpty())
        text += QStringLiteral(" [") + m_element.groupId + QLatin1Char(']');
    if (!tip.isEmpty())
        text += QLatin1Char('\n') + tip;
    setToolTip(text);
}
