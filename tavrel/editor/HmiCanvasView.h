#pragma once

// The drawing surface of the screen editor: one screen as a page with rulers,
// an 8-pixel grid, its template underneath and, in preview, an open popup on
// top. The editor owns every document and table; the canvas borrows them and
// reports what happened through its signals.

#include <tavrel/TavrelExport.h>
#include <tavrel/editor/HmiSharedDrawings.h>
#include <tavrel/model/HmiModel.h>

#include <QColor>
#include <QGraphicsView>
#include <QHash>
#include <QLineF>
#include <QSet>
#include <QTimer>
#include <QVector>

class HmiCatalog;
class HmiGraphicsItem;
struct HmiComponentInfo;
class HmiPreviewSession;
struct HmiTheme;

namespace Hmi {
// The drag format of palette components; the payload is the type name in UTF-8.
TAVREL_EXPORT QString kMimeType();
} // namespace Hmi

class TAVREL_EXPORT HmiCanvasView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit HmiCanvasView(QWidget *parent = nullptr);
    ~HmiCanvasView() override;

    void setDocument(HmiDocument *document, const HmiCatalog *catalog, const HmiTheme *theme,
                     const QHash<QString, QByteArray> *assets);
    HmiDocument *document() const { return m_document; }
    void setTemplateDocument(const HmiDocument *document) { m_templateDocument = document; }
    const HmiDocument *templateDocument() const { return m_templateDocument; }
    void setPopupDocument(const HmiDocument *document);
    const HmiDocument *popupDocument() const { return m_popupDocument; }

    void setAlarms(const QVector<HmiAlarmDef> *alarms);
    void setRecipes(const QVector<HmiRecipe> *recipes);
    void setTrends(const QVector<HmiTrendDef> *trends);
    void setNav(const HmiNav *nav);
    void setUsers(const QVector<HmiUser> *users);
    void setUserSettings(const HmiUserSettings *settings);
    void setPreviewUserId(const QString *userId);
    void setTags(const QVector<HmiTag> *tags);
    void setRuntime(const HmiRuntimeSettings *runtime);
    void setLocales(const HmiLocales *locales);
    void setPreviewLang(const QString *lang);
    void setAlarmHistory(const QVector<HmiAlarmRecord> *history);
    void setPreviewValues(const QHash<QString, QString> *values);
    const QHash<QString, QString> *previewValues() const { return m_previewValues; }
    QGraphicsScene *canvasScene() const { return m_scene; }

    // Recreates the items when what they are drawn from changed as a whole;
    // an edit that kept every element in its place only updates the items
    // of the elements it changed, and elements added or taken at the top
    // (a paste, a duplicate, their undo) add or take their own items.
    void rebuild();
    // The next rebuild recreates every item (the catalogue they point into changed).
    void invalidateItems() { m_built.valid = false; }
    void refreshItems();
    // The table setters called in between refresh the items once, at the end.
    void beginTableChanges();
    void endTableChanges();
    bool syncElement(const QString &id, const HmiElement &element);
    void syncGeometryFromItems();
    HmiGraphicsItem *itemById(const QString &id) const;
    // The element items bottom to top, as the scene draws them (the scene's own list is in no order).
    const QVector<HmiGraphicsItem *> &elementItems() const { return m_items; }

    void selectIds(const QStringList &ids);
    QStringList selectedIds() const;
    void selectAll();
    QRectF selectionBounds() const;

    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    void zoomFit();
    void zoomReset();
    void zoomToSelection();
    void setGridVisible(bool visible);
    bool gridVisible() const { return m_gridVisible; }

    void setCursorGuideEnabled(bool enabled);
    bool cursorGuideEnabled() const { return m_cursorGuideEnabled; }
    void setAlignmentGuides(const QVector<QLineF> &guides);
    void clearAlignmentGuides();
    QVector<QLineF> alignmentGuides() const { return m_guides; }
    // Where a dragged item lands: grid first, then the nearest page or element line.
    QPointF snapMove(const HmiGraphicsItem *item, const QPointF &proposed, QVector<QLineF> *guides) const;

    void setPreviewMode(bool on);
    // Frozen, the elements are selected and looked at but neither moved nor resized by the mouse.
    void setElementsFrozen(bool frozen);
    bool elementsFrozen() const { return m_elementsFrozen; }
    bool previewMode() const { return m_previewMode; }
    // Not owned. In preview the session is started on the shown screen, gets
    // the presses and releases, and its value table is what the items show.
    void setPreviewSession(HmiPreviewSession *session);
    HmiPreviewSession *previewSession() const { return m_previewSession; }
    void ackAlarm(const QString &alarmId);

    // The ruler label values in scene units for the current zoom.
    QVector<int> rulerLabels(int length) const;
    // The grid colour over a page of the given colour.
    static QColor gridColor(const QColor &page);
    QColor pageColor() const;

signals:
    void selectionChanged();
    void geometryCommitted();
    void componentDropped(const QString &type, const QPointF &scenePos);
    void zoomChanged(double zoom);
    void previewValueEdited(const QString &varName, const QString &value);
    void previewInteract(const QString &elementId, const QPointF &localPos);
    void previewReleased(const QString &elementId);
    void previewNavigateRequested(const QString &screenId);
    void previewPopupRequested(const QString &screenId);
    void previewPopupClosed();
    void previewLoginRequested();
    void textEditRequested(const QString &elementId);
    void previewTick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void paintEvent(QPaintEvent *event) override;

private:
    HmiGraphicsItem *addElementItem(const HmiElement &element, bool fromTemplate, bool fromPopup);
    bool updateItemsInPlace(const QVector<QPair<const HmiElement *, bool>> &records);
    void takeOrAddTopItems(const QVector<QPair<const HmiElement *, bool>> &records);
    // Whether the records from that place on are the elements the last items taken from the top were taken
    // with, one for one.
    bool takenItemsFit(const QVector<QPair<const HmiElement *, bool>> &records, int from) const;
    // The item set aside at that place of the last items taken, shown again.
    HmiGraphicsItem *putBackTakenItem(int at);
    // Takes the items set aside out of the scene and deletes them.
    void dropTakenItems();
    // Lets go of the items set aside, which the scene's clearing deletes.
    void forgetTakenItems();
    // Raises the process's pixmap cache to hold the drawings of this canvas's items at its zoom.
    void fitPixmapCacheToItems();
    // Whether the element is drawn again at each tick (a clock, a blinking lamp, an animation).
    bool changesWithTime(const HmiElement &element, const HmiComponentInfo *info) const;
    void noteTicking(HmiGraphicsItem *item);
    // The same, with the catalogue entry of the item's type found already.
    void noteTicking(HmiGraphicsItem *item, const HmiComponentInfo *info);
    void tablesChanged();
    void handItemTables(HmiGraphicsItem *item) const;
    void forgetItems();
    void noteItemsInStackingOrder(const QVector<HmiGraphicsItem *> &items);
    void forwardSelectionChanged();
    void endSuppression();
    void updateSelectionOverlay();
    void layoutRulers();
    void updateRulers();
    void paintTopRuler(QWidget *ruler);
    void paintLeftRuler(QWidget *ruler);
    bool loginGateActive() const;
    bool handlePreviewPress(QMouseEvent *event);
    bool handlePreviewMove(const QPoint &viewPos);
    void tick();

    QGraphicsScene *m_scene = nullptr;
    HmiDocument *m_document = nullptr;
    const HmiDocument *m_templateDocument = nullptr;
    const HmiDocument *m_popupDocument = nullptr;
    const HmiCatalog *m_catalog = nullptr;
    const HmiTheme *m_theme = nullptr;
    const QHash<QString, QByteArray> *m_assets = nullptr;
    const QHash<QString, QString> *m_previewValues = nullptr;
    HmiPreviewSession *m_previewSession = nullptr;
    const QVector<HmiAlarmDef> *m_alarms = nullptr;
    const QVector<HmiRecipe> *m_recipes = nullptr;
    const QVector<HmiTrendDef> *m_trends = nullptr;
    const HmiNav *m_nav = nullptr;
    const QVector<HmiUser> *m_users = nullptr;
    const HmiUserSettings *m_userSettings = nullptr;
    const QString *m_previewUserId = nullptr;
    const QVector<HmiTag> *m_tags = nullptr;
    const HmiRuntimeSettings *m_runtime = nullptr;
    const HmiLocales *m_locales = nullptr;
    const QString *m_previewLang = nullptr;
    const QVector<HmiAlarmRecord> *m_alarmHistory = nullptr;
    QHash<QString, QVector<double>> m_trendHistory;
    QSet<QString> m_ackedAlarms;
    bool m_gridVisible = true;
    bool m_cursorGuideEnabled = true;
    bool m_previewMode = false;
    bool m_elementsFrozen = false;
    bool m_panning = false;
    bool m_spaceHeld = false;
    bool m_movedSincePress = false;
    QPoint m_lastPanPos;
    QString m_previewDragId;
    QString m_previewPressedId;
    QTimer m_tickTimer;
    QRectF m_lastOverlayRect;
    mutable QRectF m_selectionBounds;
    mutable bool m_selectionBoundsRead = false;
    // Set by the items whenever one's place or size changes.
    mutable bool m_itemGeometryChanged = false;
    // Set by the items whenever one's tooltip is due; they are made when the scene is asked for one.
    bool m_toolTipsDue = false;
    bool m_leftDragActive = false;
    bool m_selectionChangePending = false;
    bool m_selectionSuppressed = false;
    bool m_selectionChangedWhileSuppressed = false;
    double m_zoom = 1.0;
    QVector<QLineF> m_guides;
    QWidget *m_corner = nullptr;
    QWidget *m_topRuler = nullptr;
    QWidget *m_leftRuler = nullptr;
    int m_tableBatch = 0;
    bool m_tablesChangedInBatch = false;
    // What the element items were last built from, in stacking order.
    struct Built
    {
        bool valid = false;
        const HmiDocument *document = nullptr;
        const HmiDocument *templateDocument = nullptr;
        const HmiCatalog *catalog = nullptr;
        const HmiTheme *theme = nullptr;
        const QHash<QString, QByteArray> *assets = nullptr;
        int sceneItems = 0;
        QVector<HmiGraphicsItem *> items;
        // The element each item was last given, and whether it is the template's.
        QVector<HmiElement> elements;
        QVector<bool> fromTemplate;
        // The screen id every item was last handed.
        QString activeScreenId;
    } m_built;
    // The items the last change took from the top (a paste's undo), hidden in the scene, bottom to top, with the
    // elements they were last given: the change that puts the same elements back (the redo) shows them again,
    // drawn already, instead of making and drawing each anew. Dropped by any other change of the items' number,
    // their screen or their tables; no list of the canvas holds them meanwhile.
    struct TakenItems
    {
        QVector<HmiGraphicsItem *> items;
        QVector<HmiElement> elements;
    } m_taken;
    // Every element item bottom to top, and by id (the upper one of an id).
    QVector<HmiGraphicsItem *> m_items;
    QHash<QString, HmiGraphicsItem *> m_itemsById;
    // The catalogue entry of each type items were made of since the last rebuild began (the catalogue finds one by
    // its case-folded name, a new string at each look-up).
    QHash<QString, const HmiComponentInfo *> m_infoOfType;
    // The items drawn again at each tick.
    QSet<HmiGraphicsItem *> m_ticking;
    // The page the view's kept background was last drawn for by a rebuild.
    struct DrawnPage
    {
        int width = -1;
        int height = -1;
        QRgb color = 0;
        bool operator==(const DrawnPage &other) const
        {
            return width == other.width && height == other.height && color == other.color;
        }
    } m_drawnPage;
    // The scene's selected items as last read, until the scene tells of a change of its selection.
    QList<QGraphicsItem *> selectedSceneItems() const;
    mutable QList<QGraphicsItem *> m_selectedItems;
    mutable bool m_selectedItemsRead = false;
    // The ids of those items, read with them (an item's id changes only through syncElement).
    mutable QStringList m_selectedIds;
    mutable bool m_selectedIdsRead = false;
    // The drawings the items make in one paint, shared by the items that draw alike.
    HmiSharedDrawings m_sharedDrawings;
};
