#pragma once

// One screen element on the editor canvas: drawn by its renderer, posed from
// its geometry and pose props, resized on the 8-pixel grid through eight
// handles, and in preview driven by bound values and the preview user's rights.

#include <tavrel/TavrelExport.h>
#include <tavrel/model/HmiModel.h>
#include <tavrel/paint/HmiPaintCtx.h>

#include <QGraphicsObject>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QSizeF>
#include <QTransform>
#include <array>
#include <functional>

class HmiSharedDrawings;
struct HmiComponentInfo;
struct HmiTheme;

class TAVREL_EXPORT HmiGraphicsItem : public QGraphicsObject
{
public:
    enum { Type = UserType + 42 };
    enum Handle { None = 0, TopLeft, Top, TopRight, Left, Right, BottomLeft, Bottom, BottomRight };

    HmiGraphicsItem(HmiElement element, const HmiComponentInfo *info, const HmiTheme *theme,
                    QGraphicsItem *parent = nullptr);
    ~HmiGraphicsItem() override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return Type; }
    // Hides QGraphicsItem::update: a change of what the item shows throws its kept drawing away, while Qt's own
    // repaints (a change of selection or focus) draw the kept drawing again with the selection over it.
    void update(const QRectF &rect = QRectF());
    // Keeps the item's drawing at the view's scale as a pixmap; the selection frame is drawn over it.
    void setKeepsDrawing(bool keeps);
    // Where the item finds the drawing of one that draws as it does in the same paint of its view.
    void setSharedDrawings(HmiSharedDrawings *drawings) { m_sharedDrawings = drawings; }
    // Set whenever the item's place or size changes.
    void setGeometryNotice(bool *notice) { m_geometryNotice = notice; }
    // With a notice, the tooltip is made only when asked for: the notice is set whenever one is due, and its
    // owner makes them before the scene looks one up. Without, the item makes its own when it enters a scene and
    // at each change after.
    void setToolTipNotice(bool *notice);
    // Sets the tooltip the element gives now, if it may have changed since it was set last.
    void makeToolTip();
    // Whether the other draws the same in the same form (the same element but for its id, place, stacking and
    // group; the same catalogue entry, theme, tables and states).
    bool drawsAs(const HmiGraphicsItem &other) const;

    const HmiElement &element() const { return m_element; }
    QString elementId() const { return m_element.id; }
    bool fromTemplate() const { return m_fromTemplate; }
    // Locked by its own property, as a template's element, or frozen with its canvas.
    bool locked() const;
    bool previewMode() const { return m_previewMode; }
    bool previewVisible() const;
    bool previewEnabled() const;
    QRectF sceneBodyRect() const;
    // The drawing opacity that paint() applies before any animation.
    double paintOpacity() const;
    bool animEnabled() const;

    void setElement(const HmiElement &element);
    // The same element at another place: the drawing kept in device coordinates is only placed anew.
    void moveElement(const HmiElement &element);
    void setFromTemplate(bool fromTemplate);
    void setPreviewMode(bool preview);
    // A frozen item takes no move or resize, as a locked one.
    void setFrozen(bool frozen);
    bool frozen() const { return m_frozen; }
    void setPreviewValues(const QHash<QString, QString> *values);
    void setPressed(bool pressed);

    void setAckedAlarms(const QSet<QString> *acked) { m_tables.ackedAlarms = acked; }
    void setActiveScreenId(const QString &id) { m_activeScreenId = id; }
    void setAlarmHistory(const QVector<HmiAlarmRecord> *history) { m_tables.alarmHistory = history; }
    void setAlarms(const QVector<HmiAlarmDef> *alarms) { m_tables.alarms = alarms; }
    void setAssetLookup(const QHash<QString, QByteArray> *assets) { m_tables.assetLookup = assets; }
    void setLocales(const HmiLocales *locales) { m_tables.locales = locales; }
    void setNav(const HmiNav *nav) { m_tables.nav = nav; }
    void setPreviewLang(const QString *lang) { m_tables.previewLang = lang; }
    void setPreviewUserId(const QString *userId) { m_tables.previewUserId = userId; }
    void setRecipes(const QVector<HmiRecipe> *recipes) { m_tables.recipes = recipes; }
    void setRuntime(const HmiRuntimeSettings *runtime) { m_tables.runtime = runtime; }
    void setTags(const QVector<HmiTag> *tags) { m_tables.tags = tags; }
    void setTrendHistory(const QHash<QString, QVector<double>> *history) { m_tables.trendHistory = history; }
    void setTrends(const QVector<HmiTrendDef> *trends) { m_tables.trends = trends; }
    void setUserSettings(const HmiUserSettings *settings) { m_tables.userSettings = settings; }
    void setUsers(const QVector<HmiUser> *users) { m_tables.users = users; }

    int displayX() const;
    int displayY() const;
    int displayW() const;
    int displayH() const;
    QRectF handleRect(int handle) const;
    int hitHandle(const QPointF &itemPos) const;
    int previewUserLevel() const;
    bool accessAllowed() const;
    // Where a plain press began; the canvas locks an axis against it.
    QPointF dragStartPos() const { return m_dragStartPos; }
    bool resizing() const { return m_resizing; }

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    HmiPaintCtx makePaintCtx(QPainter *painter, const QRectF &rect, const HmiTheme *theme) const;
    QString boundValue(const QString &prop, const QString &fallback) const;
    bool boundBool(const QString &prop, bool fallback) const;
    double boundNumber(const QString &prop, double fallback) const;
    QRectF bodyRect() const;
    QRectF boundsNow() const;
    // What is kept of the element as it is now: its bounding rect and lock.
    void noteElement();
    void applyPose();
    void applyResize(const QPointF &scenePos, bool keepAspect);
    void applyAnim(QPainter *painter, const QRectF &rect) const;
    void updateToolTip();
    void paintBody(QPainter *painter) const;
    void paintKept(QPainter *painter, bool framed);
    QPixmap drawnPixmap(const QSize &size, qreal ratio, QPainter::RenderHints hints,
                        const std::function<void(QPainter *)> &draw) const;
    // The selection frame in the kept drawing's pixmap place; laid over `drawing` when one is given.
    const QPixmap &keptFrame(const QPixmap *drawing, const QSize &size, qreal ratio, QPainter::RenderHints hints);
    void paintSelectionFrame(QPainter *painter) const;

    HmiElement m_element;
    const HmiComponentInfo *m_info = nullptr;
    const HmiTheme *m_theme = nullptr;
    // The borrowed project tables, kept in the form every renderer call takes.
    HmiPaintCtx m_tables;
    // The bounding rect as the element gives it, out of preview (where bound values may change it at any time).
    QRectF m_bounds;
    bool m_previewMode = false;
    bool m_frozen = false;
    bool m_fromTemplate = false;
    QString m_activeScreenId;
    bool m_resizing = false;
    // While the pose comes from the element: no drag, so neither snapped nor passed on to the selection.
    bool m_posing = false;
    int m_activeHandle = None;
    QPointF m_pressPos;
    QPointF m_startPos;
    QSizeF m_startSize;
    QPointF m_dragStartPos;
    bool m_pressed = false;
    bool m_keepsDrawing = false;
    bool m_drawingStale = true;
    // Item to pixmap, as the kept drawing was drawn.
    QTransform m_drawingToPixmap;
    // The cache's entry of the kept drawing: the item's own, or that of the item whose drawing it took in a paint,
    // while that entry holds that drawing (the pixmap's cache key tells).
    QPixmapCache::Key m_drawingKey;
    bool m_drawingKeyOwned = false;
    qint64 m_drawingId = 0;
    // The part of the kept drawing that was painted (every pixel around it is left transparent).
    QRect m_drawingPainted;
    // The selection frame last laid over the drawing and what it was drawn for; held while the item is drawn
    // selected (shared by the items framed alike), found again by its key after. When m_frameUnder is set, the
    // pixmap is the kept drawing of that cache key with the frame laid over it.
    std::array<qreal, 14> m_frameFor{};
    qint64 m_frameUnder = 0;
    QPixmapCache::Key m_frameKey;
    QPixmap m_frame;
    QRect m_framePainted;
    bool *m_geometryNotice = nullptr;
    bool m_toolTipDue = true;
    bool *m_toolTipNotice = nullptr;
    bool m_lockedByProp = false;
    HmiSharedDrawings *m_sharedDrawings = nullptr;
};
