#include "HmiCanvasView.h"

#include "HmiGraphicsItem.h"
#include "HmiOverlayIds.h"
#include "HmiPreviewSession.h"

#include <tavrel/HmiTheme.h>
#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/paint/HmiPaintCtx.h>
#include <tavrel/paint/HmiRenderer.h>

#include <QDragEnterEvent>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRulerLeft = 28;
constexpr int kRulerTop = 20;
constexpr int kGrid = 8;
constexpr double kPopupDimZ = 100000;
constexpr double kPopupFrameZ = 100001;
constexpr double kPopupElementZ = 100002;

const QColor kFallbackPage(0x1E, 0x1E, 0x1E);

// What the process's pixmap cache keeps besides the canvases' items (Qt's own default), and the most the
// items of a canvas may raise it to.
constexpr qint64 kPixmapCacheBaseKb = 10 * 1024;
constexpr qint64 kPixmapCacheMostKb = 384 * 1024;

int gridSnap(double v)
{
    return Hmi::snap(int(v), kGrid);
}

// Whether the items an edit moved were all selected, each by one and the same step, and nothing else of them
// changed: told item by item.
class SelectionStep
{
public:
    explicit SelectionStep(bool boundsKept) : m_holds(boundsKept) {}
    void note(bool selectedAndMovedOnly, const QPointF &step)
    {
        m_holds = m_holds && selectedAndMovedOnly && (m_moved == 0 || step == m_step);
        m_step = step;
        ++m_moved;
    }
    bool holds(int selected) const { return m_holds && m_moved > 0 && m_moved == selected; }
    QPointF step() const { return m_step; }

private:
    bool m_holds;
    int m_moved = 0;
    QPointF m_step;
};

// At least half the items of the scene about to change at once (a paste or a duplicate of half the screen, their
// undo, a selection or a move of most items): the whole view is repainted, told to the scene before, so that it
// neither marks each item's area as it changes nor walks them all in its processing after. The paint's clip is then
// one rectangle, under which Qt blends each pixmap in one call; under a region of several (the items' area and the
// selection ring's strip) it blends them row by row, at about twice the cost.
void repaintWholeViewWhenMost(QGraphicsScene *scene, int changing, int items)
{
    if (changing > 0 && changing * 2 >= items)
        scene->update();
}

// The scene finds an item taken away in its list of top-level items by a scan from the bottom, unless that
// list stands in the order the items were added, without gaps: then at its place, at the end for the item added
// last. Sorting the list for painting leaves it in stacking order, and every item added puts it back in
// insertion order first; so an empty hidden item added and taken lets the items then taken from the top, the
// last added first, cost one step each instead of a scan of the whole screen each.
void lineUpTopLevelItemsInInsertionOrder(QGraphicsScene *scene)
{
    QGraphicsRectItem marker;
    marker.setVisible(false);
    scene->addItem(&marker);
    scene->removeItem(&marker);
}

} // namespace

QString Hmi::kMimeType()
{
    return QStringLiteral("application/x-hmi-component");
}

HmiCanvasView::HmiCanvasView(QWidget *parent) : QGraphicsView(parent)
{
    m_scene = new QGraphicsScene(this);
    // The scene keeps no spatial index: on a crowded page each moved item left and re-entered index cells of
    // thousands, so that moving a selection cost its square. The canvas keeps its items in stacking order itself.
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    setScene(m_scene);
    m_scene->installEventFilter(this);
    setAcceptDrops(true);
    setRenderHint(QPainter::Antialiasing);
    setDragMode(RubberBandDrag);
    const QColor surround(QStringLiteral("#C8C8C8"));
    setBackgroundBrush(surround);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, surround);
    pal.setColor(QPalette::Window, surround);
    setPalette(pal);
    setAutoFillBackground(true);
    setTransformationAnchor(AnchorUnderMouse);
    setResizeAnchor(AnchorViewCenter);
    setViewportMargins(kRulerLeft, kRulerTop, 0, 0);
    // The page and its grid are drawn once into a pixmap and reused until
    // the page, the zoom or the grid setting changes (resetCachedContent).
    setCacheMode(CacheBackground);
    setViewportUpdateMode(SmartViewportUpdate);
    // Every item leaves the painter as it found it but for the transform and the opacity, which the scene sets
    // for each item and the view puts back after them: a save and restore of the whole state per item is spared.
    setOptimizationFlag(DontSavePainterState);
    setContextMenuPolicy(Qt::CustomContextMenu);

    m_corner = new QWidget(this);
    m_topRuler = new QWidget(this);
    m_leftRuler = new QWidget(this);
    for (QWidget *w : {m_corner, m_topRuler, m_leftRuler}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->installEventFilter(this);
    }
    layoutRulers();

    // Told first, before any listener reads the selection again; the scene tells every change of it, an item
    // taken away while selected included.
    connect(m_scene, &QGraphicsScene::selectionChanged, this, [this] {
        m_selectedItemsRead = false;
        m_selectionBoundsRead = false;
        m_selectedIdsRead = false;
    });
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &HmiCanvasView::forwardSelectionChanged);
    m_tickTimer.setInterval(200);
    connect(&m_tickTimer, &QTimer::timeout, this, &HmiCanvasView::tick);
    m_tickTimer.start();
}

HmiCanvasView::~HmiCanvasView()
{
    m_tickTimer.stop();
    blockSignals(true);
    disconnect(m_scene, &QGraphicsScene::selectionChanged, this, &HmiCanvasView::forwardSelectionChanged);
    m_scene->blockSignals(true);
    forgetTakenItems();
    m_built = Built();
    m_ticking.clear();
    forgetItems();
    m_scene->clear();
    m_guides.clear();
}

// ---------------------------------------------------------------- documents and tables

void HmiCanvasView::setDocument(HmiDocument *document, const HmiCatalog *catalog, const HmiTheme *theme,
                                const QHash<QString, QByteArray> *assets)
{
    m_document = document;
    m_catalog = catalog;
    m_theme = theme;
    m_assets = assets;
    if (m_previewSession && catalog)
        m_previewSession->setCatalog(catalog);
    rebuild();
}

void HmiCanvasView::setPopupDocument(const HmiDocument *document)
{
    m_popupDocument = document;
    rebuild();
}

#define HMI_CANVAS_TABLE_SETTER(Name, Type, field)                                                           \
    void HmiCanvasView::Name(Type value)                                                                    \
    {                                                                                                       \
        field = value;                                                                                      \
        tablesChanged();                                                                                    \
    }
HMI_CANVAS_TABLE_SETTER(setAlarms, const QVector<HmiAlarmDef> *, m_alarms)
HMI_CANVAS_TABLE_SETTER(setRecipes, const QVector<HmiRecipe> *, m_recipes)
HMI_CANVAS_TABLE_SETTER(setTrends, const QVector<HmiTrendDef> *, m_trends)
HMI_CANVAS_TABLE_SETTER(setNav, const HmiNav *, m_nav)
HMI_CANVAS_TABLE_SETTER(setUsers, const QVector<HmiUser> *, m_users)
HMI_CANVAS_TABLE_SETTER(setUserSettings, const HmiUserSettings *, m_userSettings)
HMI_CANVAS_TABLE_SETTER(setPreviewUserId, const QString *, m_previewUserId)
HMI_CANVAS_TABLE_SETTER(setTags, const QVector<HmiTag> *, m_tags)
HMI_CANVAS_TABLE_SETTER(setRuntime, const HmiRuntimeSettings *, m_runtime)
HMI_CANVAS_TABLE_SETTER(setLocales, const HmiLocales *, m_locales)
HMI_CANVAS_TABLE_SETTER(setPreviewLang, const QString *, m_previewLang)
HMI_CANVAS_TABLE_SETTER(setAlarmHistory, const QVector<HmiAlarmRecord> *, m_alarmHistory)
#undef HMI_CANVAS_TABLE_SETTER

void HmiCanvasView::setPreviewValues(const QHash<QString, QString> *values)
{
    m_previewValues = values;
    tablesChanged();
}

void HmiCanvasView::tablesChanged()
{
    if (m_tableBatch > 0)
        m_tablesChangedInBatch = true;
    else
        refreshItems();
}

void HmiCanvasView::beginTableChanges()
{
    ++m_tableBatch;
}

void HmiCanvasView::endTableChanges()
{
    if (m_tableBatch > 0 && --m_tableBatch == 0 && m_tablesChangedInBatch) {
        m_tablesChangedInBatch = false;
        refreshItems();
    }
}

// ---------------------------------------------------------------- items

void HmiCanvasView::forgetItems()
{
    m_items.clear();
    m_itemsById.clear();
}

void HmiCanvasView::noteItemsInStackingOrder(const QVector<HmiGraphicsItem *> &items)
{
    // The scene draws equal z in the order items were added; a later one of an id lies above and is the one found.
    m_items += items;
    m_itemsById.reserve(m_items.size());
    for (HmiGraphicsItem *item : items)
        m_itemsById.insert(item->elementId(), item);
}

void HmiCanvasView::handItemTables(HmiGraphicsItem *item) const
{
    item->setAlarms(m_alarms);
    item->setRecipes(m_recipes);
    item->setTrends(m_trends);
    item->setNav(m_nav);
    item->setUsers(m_users);
    item->setUserSettings(m_userSettings);
    item->setPreviewUserId(m_previewUserId);
    item->setTags(m_tags);
    item->setRuntime(m_runtime);
    item->setLocales(m_locales);
    item->setPreviewLang(m_previewLang);
    item->setAlarmHistory(m_alarmHistory);
    item->setTrendHistory(&m_trendHistory);
    item->setAckedAlarms(&m_ackedAlarms);
    item->setPreviewMode(m_previewMode);
    item->setPreviewValues(m_previewValues);
}

HmiGraphicsItem *HmiCanvasView::addElementItem(const HmiElement &element, bool fromTemplate, bool fromPopup)
{
    HmiElement copy = element;
    if (fromPopup)
        copy.id = Hmi::popupElementId(copy.id);
    else if (fromTemplate)
        copy.id = Hmi::templateElementId(copy.id);
    auto known = m_infoOfType.constFind(copy.type);
    if (known == m_infoOfType.constEnd())
        known = m_infoOfType.insert(copy.type, m_catalog ? m_catalog->find(copy.type) : nullptr);
    const HmiComponentInfo *info = *known;
    auto *item = new HmiGraphicsItem(std::move(copy), info, m_theme);
    // Repaints of the view (scrolling, guides, rubber band, a change of selection) blit the item's
    // last drawing; every change of what it shows goes through update().
    item->setKeepsDrawing(true);
    item->setSharedDrawings(&m_sharedDrawings);
    item->setGeometryNotice(&m_itemGeometryChanged);
    item->setToolTipNotice(&m_toolTipsDue);
    item->setAssetLookup(m_assets);
    handItemTables(item);
    item->setActiveScreenId(m_document ? m_document->screenId : QString());
    if (fromTemplate || fromPopup) {
        item->setFromTemplate(true);
        item->setFlag(QGraphicsItem::ItemIsFocusable, false);
        // Presses in edit mode fall through to what lies below.
        if (!m_previewMode)
            item->setAcceptedMouseButtons(Qt::NoButton);
    } else {
        item->setFrozen(m_elementsFrozen);
        item->setFlag(QGraphicsItem::ItemIsMovable, !m_previewMode && !item->locked());
    }
    m_scene->addItem(item);
    noteTicking(item, info);
    return item;
}

bool HmiCanvasView::changesWithTime(const HmiElement &element, const HmiComponentInfo *info) const
{
    const HmiRenderer *renderer = hmiFindRenderer(info, element);
    const QString anim = element.propString(QStringLiteral("animType"));
    return (renderer && renderer->changesWithTime(element))
           || (!anim.isEmpty() && anim.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0);
}

void HmiCanvasView::noteTicking(HmiGraphicsItem *item)
{
    noteTicking(item, m_catalog ? m_catalog->find(item->element().type) : nullptr);
}

void HmiCanvasView::noteTicking(HmiGraphicsItem *item, const HmiComponentInfo *info)
{
    if (changesWithTime(item->element(), info))
        m_ticking.insert(item);
    else
        m_ticking.remove(item);
}

bool HmiCanvasView::updateItemsInPlace(const QVector<QPair<const HmiElement *, bool>> &records)
{
    // Items of the preview keep pressed and animation states of their own,
    // and a popup adds items of its own: those are always built anew.
    if (!m_built.valid || m_previewMode || m_built.document != m_document
        || m_built.templateDocument != m_templateDocument || m_built.catalog != m_catalog || m_built.theme != m_theme
        || m_built.assets != m_assets || m_scene->items().size() != m_built.sceneItems)
        return false;
    // Each element is compared with the copy its item was last given: copies of one element share their
    // members, so an element the edit left alone costs next to nothing.
    // Elements added above all others (a paste, a duplicate) or taken from the top (their undo) add or take
    // their own items only.
    const int kept = qMin(records.size(), m_built.items.size());
    QVector<int> changed;
    QVector<bool> movedOnly;
    for (int i = 0; i < kept; ++i) {
        const HmiElement &element = *records.at(i).first;
        const HmiElement &old = m_built.elements.at(i);
        if (m_built.fromTemplate.at(i) != records.at(i).second)
            return false;
        const bool sameButPlace = hmiSameButPlace(old, element);
        if (sameButPlace && old.x == element.x && old.y == element.y)
            continue;
        // Another id or type is another item or catalogue entry, and a template
        // item keeps the place it was made at.
        if (old.id != element.id || old.type != element.type || records.at(i).second)
            return false;
        changed.append(i);
        movedOnly.append(sameButPlace);
    }
    repaintWholeViewWhenMost(m_scene, changed.size(), m_items.size());
    // The selection moved by one step, nothing else changed: its kept bounds move by that step.
    SelectionStep selectionStep(m_selectionBoundsRead && !m_itemGeometryChanged && !m_previewMode);
    for (int k = 0; k < changed.size(); ++k) {
        const int i = changed.at(k);
        const HmiElement &element = *records.at(i).first;
        HmiGraphicsItem *item = m_built.items.at(i);
        const HmiElement &old = m_built.elements.at(i);
        selectionStep.note(movedOnly.at(k) && item->isSelected(), QPointF(element.x - old.x, element.y - old.y));
        // A move changes nothing of what the item shows over time.
        if (movedOnly.at(k)) {
            item->moveElement(element);
        } else {
            item->setElement(element);
            noteTicking(item);
        }
        item->setFlag(QGraphicsItem::ItemIsMovable, !item->locked());
        m_built.elements[i] = element;
    }
    // Every selected item among those moved (each moved one selected, as many as are selected).
    if (selectionStep.holds(selectedSceneItems().size())) {
        m_selectionBounds.translate(selectionStep.step());
        m_itemGeometryChanged = false;
    }
    if (records.size() != m_built.items.size())
        takeOrAddTopItems(records);
    const QString &screenId = m_document->screenId;
    if (m_built.activeScreenId != screenId) {
        dropTakenItems();
        for (HmiGraphicsItem *item : qAsConst(m_built.items))
            item->setActiveScreenId(screenId);
        m_built.activeScreenId = screenId;
    }
    return true;
}

void HmiCanvasView::takeOrAddTopItems(const QVector<QPair<const HmiElement *, bool>> &records)
{
    const int kept = qMin(records.size(), m_built.items.size());
    repaintWholeViewWhenMost(m_scene, qAbs(records.size() - m_built.items.size()), m_items.size());
    m_selectionSuppressed = true;
    QSet<QString> takenIds;
    bool selectedTaken = false;
    if (m_built.items.size() > kept) {
        dropTakenItems();
        // The scene tells the deselection of each selected item hidden; told once for all of them.
        const QSignalBlocker blocker(m_scene);
        for (int i = m_built.items.size() - 1; i >= kept; --i) {
            HmiGraphicsItem *item = m_built.items.at(i);
            m_ticking.remove(item);
            if (m_itemsById.value(item->elementId()) == item) {
                m_itemsById.remove(item->elementId());
                takenIds.insert(item->elementId());
            }
            selectedTaken = selectedTaken || item->isSelected();
            // Hidden, it is neither drawn, found at a point or in an area, nor selected (Qt deselects it), and the
            // canvas lists only its own items: kept in the scene, it costs nothing to take and to show again.
            item->setVisible(false);
        }
        m_taken.items = m_built.items.mid(kept);
        m_taken.elements = m_built.elements.mid(kept);
    }
    m_built.items.resize(kept);
    m_built.elements.resize(kept);
    m_built.fromTemplate.resize(kept);
    m_items = m_built.items;
    // An id the taken item shared with one below is found again at the upper one left.
    for (auto it = m_items.crbegin(); !takenIds.isEmpty() && it != m_items.crend(); ++it) {
        if (takenIds.remove((*it)->elementId()))
            m_itemsById.insert((*it)->elementId(), *it);
    }
    if (selectedTaken)
        emit m_scene->selectionChanged();
    if (records.size() > kept) {
        // As a canvas built anew would: an element of a selected id is selected. Only an id a kept item
        // carries can be selected: the fresh ids of a paste or a duplicate need no reading of the selection.
        const bool knownId = std::any_of(records.cbegin() + kept, records.cend(), [this](const auto &record) {
            return !record.second && m_itemsById.contains(record.first->id);
        });
        const QStringList selectedList = knownId ? selectedIds() : QStringList();
        const QSet<QString> selected(selectedList.cbegin(), selectedList.cend());
        QVector<HmiGraphicsItem *> added;
        added.reserve(records.size() - kept);
        m_built.elements.reserve(records.size());
        m_built.fromTemplate.reserve(records.size());
        const bool putBack = takenItemsFit(records, kept);
        if (!putBack)
            dropTakenItems();
        for (int i = kept; i < records.size(); ++i) {
            HmiGraphicsItem *item = putBack ? putBackTakenItem(i - kept)
                                            : addElementItem(*records.at(i).first, records.at(i).second, false);
            item->setSelected(!item->fromTemplate() && selected.contains(item->elementId()));
            added.append(item);
            m_built.elements.append(*records.at(i).first);
            m_built.fromTemplate.append(records.at(i).second);
        }
        m_built.items += added;
        noteItemsInStackingOrder(added);
        fitPixmapCacheToItems();
        forgetTakenItems();
    }
    m_built.sceneItems = m_scene->items().size();
    endSuppression();
}

bool HmiCanvasView::takenItemsFit(const QVector<QPair<const HmiElement *, bool>> &records, int from) const
{
    if (m_taken.items.isEmpty() || records.size() - from != m_taken.items.size())
        return false;
    for (int at = 0; at < m_taken.items.size(); ++at) {
        const HmiElement &element = *records.at(from + at).first;
        const HmiElement &was = m_taken.elements.at(at);
        if (m_taken.items.at(at)->fromTemplate() != records.at(from + at).second || !hmiSameButPlace(was, element)
            || was.x != element.x || was.y != element.y)
            return false;
    }
    return true;
}

HmiGraphicsItem *HmiCanvasView::putBackTakenItem(int at)
{
    HmiGraphicsItem *item = std::exchange(m_taken.items[at], nullptr);
    if (!item->fromTemplate()) {
        if (item->frozen() != m_elementsFrozen)
            item->setFrozen(m_elementsFrozen);
        item->setFlag(QGraphicsItem::ItemIsMovable, !m_previewMode && !item->locked());
    }
    item->setVisible(true);
    noteTicking(item);
    return item;
}

void HmiCanvasView::dropTakenItems()
{
    if (m_taken.items.isEmpty())
        return;
    // The last added first, each found at its place in the scene's list.
    lineUpTopLevelItemsInInsertionOrder(m_scene);
    for (auto it = m_taken.items.crbegin(); it != m_taken.items.crend(); ++it)
        delete *it;
    m_taken = TakenItems();
}

void HmiCanvasView::forgetTakenItems()
{
    m_taken = TakenItems();
}

void HmiCanvasView::rebuild()
{
    m_infoOfType.clear();
    // The page's drawing kept by the view is drawn anew (and so the whole view) only when the page changed:
    // an edit of elements repaints only where they were and are.
    const DrawnPage page{m_document ? m_document->width : 0, m_document ? m_document->height : 0, pageColor().rgba()};
    if (!(page == m_drawnPage)) {
        m_drawnPage = page;
        resetCachedContent();
    }
    QVector<QPair<const HmiElement *, bool>> records;
    if (m_document) {
        // Read through const: a list the document shares (with its undo step, the store) is not copied.
        if (m_templateDocument) {
            for (const HmiElement &e : qAsConst(m_templateDocument->elements))
                records.append({&e, true});
        }
        records.reserve(records.size() + m_document->elements.size());
        for (const HmiElement &e : qAsConst(m_document->elements))
            records.append({&e, false});
        const auto below = [](const QPair<const HmiElement *, bool> &a, const QPair<const HmiElement *, bool> &b) {
            return a.first->z < b.first->z;
        };
        // Sorted already (the usual stacking of a screen), the stable sort would leave every record in its place.
        if (!std::is_sorted(records.cbegin(), records.cend(), below))
            std::stable_sort(records.begin(), records.end(), below);
        if (updateItemsInPlace(records)) {
            m_scene->setSceneRect(0, 0, m_document->width, m_document->height);
            updateRulers();
            updateSelectionOverlay();
            return;
        }
    }
    const QStringList selected = selectedIds();
    m_selectionSuppressed = true;
    forgetTakenItems();
    m_built = Built();
    m_ticking.clear();
    forgetItems();
    m_scene->clear();
    m_selectionSuppressed = false;
    m_selectionChangedWhileSuppressed = false;
    if (!m_document) {
        updateSelectionOverlay();
        return;
    }
    m_scene->setSceneRect(0, 0, m_document->width, m_document->height);
    for (const auto &r : qAsConst(records)) {
        m_built.items.append(addElementItem(*r.first, r.second, false));
        m_built.elements.append(*r.first);
        m_built.fromTemplate.append(r.second);
    }
    noteItemsInStackingOrder(m_built.items);

    if (m_previewMode && m_popupDocument) {
        const int pw = m_document->width;
        const int ph = m_document->height;
        auto *dim = m_scene->addRect(0, 0, pw, ph, Qt::NoPen, QColor(0, 0, 0, 150));
        dim->setZValue(kPopupDimZ);
        int ox = (pw - m_popupDocument->width) / 2;
        int oy = (ph - m_popupDocument->height) / 2;
        ox = ox < 1 ? 0 : ox;
        oy = oy < 1 ? 0 : oy;
        auto *frame = m_scene->addRect(ox, oy, m_popupDocument->width, m_popupDocument->height,
                                       QPen(QColor(QStringLiteral("#64748B"))),
                                       QColor(m_popupDocument->background));
        frame->setZValue(kPopupFrameZ);
        QVector<HmiGraphicsItem *> popupItems;
        for (HmiElement e : m_popupDocument->elements) {
            e.x += ox;
            e.y += oy;
            e.z += int(kPopupElementZ);
            popupItems.append(addElementItem(e, false, true));
        }
        std::stable_sort(popupItems.begin(), popupItems.end(),
                         [](const HmiGraphicsItem *a, const HmiGraphicsItem *b) { return a->zValue() < b->zValue(); });
        noteItemsInStackingOrder(popupItems);
    }
    m_built.valid = !m_previewMode;
    m_built.document = m_document;
    m_built.templateDocument = m_templateDocument;
    m_built.catalog = m_catalog;
    m_built.theme = m_theme;
    m_built.assets = m_assets;
    m_built.activeScreenId = m_document->screenId;
    m_built.sceneItems = m_scene->items().size();
    selectIds(selected);
    fitPixmapCacheToItems();
    updateRulers();
    updateSelectionOverlay();
}

void HmiCanvasView::fitPixmapCacheToItems()
{
    // Each item keeps its drawing as a pixmap of the process's cache. A cache smaller than the drawings of the
    // shown items throws them out in turn: every repaint, one moved by an arrow key among them, draws every
    // item anew.
    const double scale = m_zoom * m_zoom;
    qint64 bytes = 0;
    for (const HmiGraphicsItem *item : qAsConst(m_built.items)) {
        const QRectF bounds = item->boundingRect();
        bytes += qint64((bounds.width() + 3) * (bounds.height() + 3) * scale) * 4;
    }
    const qint64 wantedKb = qMin(kPixmapCacheBaseKb + bytes / 1024, kPixmapCacheMostKb);
    if (QPixmapCache::cacheLimit() < wantedKb)
        QPixmapCache::setCacheLimit(int(wantedKb));
}

void HmiCanvasView::setElementsFrozen(bool frozen)
{
    m_elementsFrozen = frozen;
    for (HmiGraphicsItem *item : qAsConst(m_items)) {
        if (!item->fromTemplate())
            item->setFrozen(frozen);
    }
}

void HmiCanvasView::refreshItems()
{
    // The items set aside show the tables as they were.
    dropTakenItems();
    resetCachedContent();
    for (HmiGraphicsItem *item : qAsConst(m_items)) {
        handItemTables(item);
        item->setFlag(QGraphicsItem::ItemIsMovable, !m_previewMode && !item->locked());
        item->update();
    }
    viewport()->update();
}

HmiGraphicsItem *HmiCanvasView::itemById(const QString &id) const
{
    if (HmiGraphicsItem *item = m_itemsById.value(id))
        return item;
    return m_itemsById.value(Hmi::templateElementId(id));
}

bool HmiCanvasView::syncElement(const QString &id, const HmiElement &element)
{
    HmiGraphicsItem *item = itemById(id);
    if (!item && element.id != id)
        item = itemById(element.id);
    if (!item)
        return false;
    const QString shownId = item->elementId();
    item->setElement(element);
    if (item->elementId() != shownId) {
        m_selectedIdsRead = false;
        if (m_itemsById.value(shownId) == item)
            m_itemsById.remove(shownId);
        m_itemsById.insert(item->elementId(), item);
    }
    noteTicking(item);
    updateSelectionOverlay();
    return true;
}

void HmiCanvasView::syncGeometryFromItems()
{
    if (!m_document)
        return;
    const QHash<QString, int> index = m_document->idIndex();
    for (HmiGraphicsItem *item : qAsConst(m_items)) {
        const int at = item->fromTemplate() ? -1 : index.value(item->elementId().toCaseFolded(), -1);
        if (at < 0)
            continue;
        HmiElement *e = &m_document->elements[at];
        const HmiElement shown = item->element();
        e->x = int(std::lround(item->pos().x()));
        e->y = int(std::lround(item->pos().y()));
        e->w = shown.w;
        e->h = shown.h;
        e->z = int(item->zValue());
    }
}

// ---------------------------------------------------------------- selection

QList<QGraphicsItem *> HmiCanvasView::selectedSceneItems() const
{
    // Read once between two changes of the selection, from the canvas's own items in stacking order (bottom
    // first): the scene's own list is built anew at each call through a set of every item selected or
    // deselected since, in the set's order, and the only selectable items of the scene are the canvas's.
    if (!m_selectedItemsRead) {
        m_selectedItems.clear();
        for (HmiGraphicsItem *item : qAsConst(m_items)) {
            if (item->isSelected())
                m_selectedItems.append(item);
        }
        m_selectedItemsRead = true;
    }
    return m_selectedItems;
}

QStringList HmiCanvasView::selectedIds() const
{
    if (!m_selectedIdsRead) {
        m_selectedIds.clear();
        for (QGraphicsItem *item : selectedSceneItems()) {
            auto *e = qgraphicsitem_cast<HmiGraphicsItem *>(item);
            if (e && !e->fromTemplate())
                m_selectedIds.append(e->elementId());
        }
        m_selectedIdsRead = true;
    }
    return m_selectedIds;
}

namespace {

// Each item selected as wanted says, with the scene's signal blocked: the scene tells each item's change
// on its own, thousands of listeners' calls for one selection. Whether any item's selection changed.
template <class Wanted>
bool selectItems(QGraphicsScene *scene, const QVector<HmiGraphicsItem *> &items, int sceneItems, const Wanted &wanted)
{
    // Each item's wish read once: for a selection by ids it is a lookup of the item's id.
    QVector<bool> wishes(items.size());
    int changing = 0;
    for (int i = 0; i < items.size(); ++i) {
        wishes[i] = wanted(items.at(i));
        changing += items.at(i)->isSelected() != wishes.at(i);
    }
    repaintWholeViewWhenMost(scene, changing, sceneItems);
    const QSignalBlocker blocker(scene);
    bool changed = false;
    for (int i = 0; i < items.size(); ++i) {
        HmiGraphicsItem *item = items.at(i);
        const bool before = item->isSelected();
        item->setSelected(wishes.at(i));
        changed = changed || item->isSelected() != before;
    }
    return changed;
}

} // namespace

void HmiCanvasView::selectIds(const QStringList &ids)
{
    const bool distinctIds = m_itemsById.size() == m_items.size();
    // The ids of the selection as last read (a move selects them again): with an item to each id (and none of
    // the template's selectable), nothing changes.
    if (distinctIds && m_selectedIdsRead && ids == m_selectedIds)
        return;
    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    const auto isWanted = [&wanted](const HmiGraphicsItem *item) {
        return !item->fromTemplate() && wanted.contains(item->elementId());
    };
    bool changed = false;
    if (distinctIds && ids.size() * 2 < m_items.size()) {
        // Each item by an id of its own: only the selected items and those of the few ids wanted can change.
        QVector<HmiGraphicsItem *> touched;
        for (QGraphicsItem *item : selectedSceneItems()) {
            if (auto *e = qgraphicsitem_cast<HmiGraphicsItem *>(item))
                touched.append(e);
        }
        for (const QString &id : wanted) {
            if (HmiGraphicsItem *item = m_itemsById.value(id))
                touched.append(item);
        }
        changed = selectItems(m_scene, touched, m_items.size(), isWanted);
    } else {
        changed = selectItems(m_scene, m_items, m_items.size(), isWanted);
    }
    if (changed)
        emit m_scene->selectionChanged();
}

void HmiCanvasView::selectAll()
{
    const auto selectable = [](const HmiGraphicsItem *item) { return !item->fromTemplate(); };
    if (selectItems(m_scene, m_items, m_items.size(), selectable))
        emit m_scene->selectionChanged();
}

void HmiCanvasView::endSuppression()
{
    m_selectionSuppressed = false;
    if (!m_selectionChangedWhileSuppressed)
        return;
    m_selectionChangedWhileSuppressed = false;
    updateSelectionOverlay();
    if (m_leftDragActive)
        m_selectionChangePending = true;
    else
        emit selectionChanged();
}

void HmiCanvasView::forwardSelectionChanged()
{
    if (m_selectionSuppressed) {
        m_selectionChangedWhileSuppressed = true;
        return;
    }
    updateSelectionOverlay();
    if (m_leftDragActive)
        m_selectionChangePending = true;
    else
        emit selectionChanged();
}

QRectF HmiCanvasView::selectionBounds() const
{
    // Kept between two changes of the selection or of an item's place or size (out of preview, where bound values
    // may change sizes): each paint draws it, and the edit before the paint had it for the ring.
    if (m_selectionBoundsRead && !m_itemGeometryChanged && !m_previewMode)
        return m_selectionBounds;
    m_itemGeometryChanged = false;
    QRectF bounds;
    for (QGraphicsItem *item : selectedSceneItems()) {
        if (auto *e = qgraphicsitem_cast<HmiGraphicsItem *>(item))
            bounds = bounds.isNull() ? e->sceneBodyRect() : bounds.united(e->sceneBodyRect());
    }
    m_selectionBounds = bounds;
    m_selectionBoundsRead = true;
    return bounds;
}

void HmiCanvasView::updateSelectionOverlay()
{
    const QRectF bounds = selectionBounds();
    QRegion dirty;
    for (const QRectF &r : {m_lastOverlayRect, bounds}) {
        if (r.isNull())
            continue;
        const QRect mapped = mapFromScene(r).boundingRect();
        QRegion ring(mapped.adjusted(-4, -4, 4, 4));
        const QRect inner = mapped.adjusted(4, 4, -4, -4);
        if (!inner.isEmpty())
            ring -= QRegion(inner);
        dirty += ring;
    }
    // Through the scene's pending updates: the ring is repainted in the paint of the items an edit or a change of
    // selection made dirty, not in a paint of its own before theirs (each paint visits every item).
    for (const QRect &r : dirty)
        m_scene->update(mapToScene(r).boundingRect());
    m_lastOverlayRect = bounds;
}

// ---------------------------------------------------------------- zoom

void HmiCanvasView::setZoom(double zoom)
{
    double z = std::min(zoom, 4.0);
    if (!(z > 0.25))
        z = 0.25;
    const double current = transform().m11();
    if (std::abs(current) <= 1e-12)
        return;
    scale(z / current, z / current);
    resetCachedContent();
    m_zoom = z;
    fitPixmapCacheToItems();
    emit zoomChanged(z);
    viewport()->update();
    updateRulers();
}

void HmiCanvasView::zoomReset()
{
    setZoom(1.0);
}

void HmiCanvasView::zoomFit()
{
    if (!m_document)
        return;
    fitInView(QRectF(0, 0, m_document->width, m_document->height), Qt::KeepAspectRatio);
    resetCachedContent();
    m_zoom = transform().m11();
    fitPixmapCacheToItems();
    emit zoomChanged(m_zoom);
    viewport()->update();
    updateRulers();
}

void HmiCanvasView::zoomToSelection()
{
    const QRectF bounds = selectionBounds();
    if (bounds.isNull() || bounds.isEmpty()) {
        zoomFit();
        return;
    }
    fitInView(bounds.adjusted(-24, -24, 24, 24), Qt::KeepAspectRatio);
    resetCachedContent();
    m_zoom = transform().m11();
    fitPixmapCacheToItems();
    emit zoomChanged(m_zoom);
    viewport()->update();
}

void HmiCanvasView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.1 : 0.9090909090909091));
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void HmiCanvasView::setGridVisible(bool visible)
{
    m_gridVisible = visible;
    resetCachedContent();
    viewport()->update();
}

// ---------------------------------------------------------------- guides and snapping

void HmiCanvasView::setCursorGuideEnabled(bool enabled)
{
    m_cursorGuideEnabled = enabled;
    if (!enabled)
        clearAlignmentGuides();
    else
        viewport()->update();
}

void HmiCanvasView::setAlignmentGuides(const QVector<QLineF> &guides)
{
    if (!m_cursorGuideEnabled) {
        clearAlignmentGuides();
        return;
    }
    m_guides = guides;
    viewport()->update();
}

void HmiCanvasView::clearAlignmentGuides()
{
    if (m_guides.isEmpty())
        return;
    m_guides.clear();
    viewport()->update();
}

QPointF HmiCanvasView::snapMove(const HmiGraphicsItem *item, const QPointF &proposed, QVector<QLineF> *guides) const
{
    const double bx = gridSnap(proposed.x());
    const double by = gridSnap(proposed.y());
    if (!item || !m_document)
        return QPointF(bx, by);
    const double t = 6.0 / (m_zoom > 0.05 ? m_zoom : 0.05);
    const HmiElement e = item->element();
    const QRectF r(bx, by, e.w, e.h);
    const double pw = m_document->width;
    const double ph = m_document->height;
    QVector<double> vertical{0, pw / 2, pw};
    QVector<double> horizontal{0, ph / 2, ph};
    // Top down: of two lines at one distance the upper item's wins.
    for (auto it = m_items.crbegin(); it != m_items.crend(); ++it) {
        const HmiGraphicsItem *o = *it;
        if (o == item || o->isSelected())
            continue;
        const QRectF b = o->sceneBodyRect();
        vertical << b.left() << b.center().x() << b.right();
        horizontal << b.top() << b.center().y() << b.bottom();
    }
    const auto best = [t](const QVector<double> &candidates, const double (&edges)[3], double *offset,
                          double *line) {
        *offset = t + 1;
        for (double c : candidates) {
            for (double edge : edges) {
                const double d = c - edge;
                if (std::abs(d) < std::abs(*offset) && std::abs(d) <= t) {
                    *offset = d;
                    *line = c;
                }
            }
        }
        return std::abs(*offset) <= t;
    };
    const double xEdges[3] = {r.left(), r.center().x(), r.right()};
    const double yEdges[3] = {r.top(), r.center().y(), r.bottom()};
    double dx = 0, dy = 0, gx = 0, gy = 0;
    const bool snappedX = best(vertical, xEdges, &dx, &gx);
    const bool snappedY = best(horizontal, yEdges, &dy, &gy);
    if (guides) {
        guides->clear();
        if (snappedX)
            guides->append(QLineF(gx, 0, gx, ph));
        if (snappedY)
            guides->append(QLineF(0, gy, pw, gy));
    }
    return QPointF(snappedX ? bx + dx : bx, snappedY ? by + dy : by);
}

// ---------------------------------------------------------------- rulers

void HmiCanvasView::layoutRulers()
{
    m_corner->setGeometry(0, 0, kRulerLeft, kRulerTop);
    m_topRuler->setGeometry(kRulerLeft, 0, std::max(0, width() - kRulerLeft), kRulerTop);
    m_leftRuler->setGeometry(0, kRulerTop, kRulerLeft, std::max(0, height() - kRulerTop));
    m_corner->raise();
    m_topRuler->raise();
    m_leftRuler->raise();
}

void HmiCanvasView::updateRulers()
{
    m_topRuler->update();
    m_leftRuler->update();
}

QVector<int> HmiCanvasView::rulerLabels(int length) const
{
    const int step = m_zoom < 0.6 ? 100 : 50;
    QVector<int> out;
    for (int v = 0; v <= length; v += step)
        out.append(v);
    return out;
}

bool HmiCanvasView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scene) {
        // The scene shows the tooltip of the topmost item under the cursor that has one: every due one is made
        // first, so that it finds each item as it would have found it with its tooltip made at each change.
        if (event->type() == QEvent::GraphicsSceneHelp && m_toolTipsDue) {
            m_toolTipsDue = false;
            for (HmiGraphicsItem *item : qAsConst(m_items))
                item->makeToolTip();
        }
        return false;
    }
    if (event->type() == QEvent::Paint) {
        if (watched == m_corner) {
            QPainter p(m_corner);
            p.fillRect(m_corner->rect(), QColor(QStringLiteral("#B8B8B8")));
            return true;
        }
        if (watched == m_topRuler) {
            paintTopRuler(m_topRuler);
            return true;
        }
        if (watched == m_leftRuler) {
            paintLeftRuler(m_leftRuler);
            return true;
        }
    }
    return QGraphicsView::eventFilter(watched, event);
}

void HmiCanvasView::paintTopRuler(QWidget *ruler)
{
    QPainter p(ruler);
    p.fillRect(ruler->rect(), QColor(QStringLiteral("#B8B8B8")));
    if (!m_document)
        return;
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    p.setPen(QColor(QStringLiteral("#444444")));
    for (int v : rulerLabels(m_document->width)) {
        const int x = mapFromScene(QPointF(v, 0)).x();
        if (x < 0 || x > ruler->width())
            continue;
        p.drawLine(x, 14, x, 20);
        p.drawText(x + 2, 12, QString::number(v));
    }
}

void HmiCanvasView::paintLeftRuler(QWidget *ruler)
{
    QPainter p(ruler);
    p.fillRect(ruler->rect(), QColor(QStringLiteral("#B8B8B8")));
    if (!m_document)
        return;
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    p.setPen(QColor(QStringLiteral("#444444")));
    const QFontMetrics metrics(font);
    for (int v : rulerLabels(m_document->height)) {
        const int y = mapFromScene(QPointF(0, v)).y();
        if (y < 0 || y > ruler->height())
            continue;
        p.drawLine(22, y, 28, y);
        const QString label = QString::number(v);
        const int w = metrics.horizontalAdvance(label);
        p.save();
        p.translate(14, y);
        p.rotate(-90);
        p.drawText(QRect(-(w / 2), -14, w, 28), Qt::AlignCenter, label);
        p.restore();
    }
}

void HmiCanvasView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    layoutRulers();
}

void HmiCanvasView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    updateRulers();
}

// ---------------------------------------------------------------- painting

QColor HmiCanvasView::pageColor() const
{
    if (!m_document)
        return kFallbackPage;
    QColor c = m_theme ? m_theme->color(m_document->background, kFallbackPage) : QColor(m_document->background);
    return c.isValid() ? c : kFallbackPage;
}

QColor HmiCanvasView::gridColor(const QColor &page)
{
    const int grey = (page.red() * 11 + page.green() * 16 + page.blue() * 5) / 32;
    return grey < 141 ? QColor(255, 255, 255, 28) : QColor(0, 0, 0, 28);
}

void HmiCanvasView::drawBackground(QPainter *painter, const QRectF &rect)
{
    QGraphicsView::drawBackground(painter, rect);
    if (!m_document)
        return;
    const int w = m_document->width;
    const int h = m_document->height;
    const QColor page = pageColor();
    painter->fillRect(QRectF(0, 0, w, h), page);
    painter->setPen(QPen(QColor(QStringLiteral("#808080")), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(0, 0, w - 1, h - 1));
    if (!m_gridVisible)
        return;
    // One pass of hairlines without antialiasing: at whole-pixel positions
    // they look the same and cost a fraction of the smoothed ones.
    QVector<QLineF> lines;
    lines.reserve(w / kGrid + h / kGrid + 2);
    for (int x = 0; x <= w; x += kGrid)
        lines.append(QLineF(x, 0, x, h));
    for (int y = 0; y <= h; y += kGrid)
        lines.append(QLineF(0, y, w, y));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(gridColor(page), 0));
    painter->drawLines(lines);
    painter->restore();
}

bool HmiCanvasView::loginGateActive() const
{
    if (!m_userSettings || !m_userSettings->requireLogin || !m_users)
        return false;
    if (m_previewUserId && !m_previewUserId->isEmpty())
        return false;
    return std::any_of(m_users->begin(), m_users->end(), [](const HmiUser &u) { return hmiUserHasPin(u); });
}

void HmiCanvasView::paintEvent(QPaintEvent *event)
{
    const HmiSharedDrawings::Paint paint(m_sharedDrawings);
    QGraphicsView::paintEvent(event);
}

void HmiCanvasView::drawForeground(QPainter *painter, const QRectF &rect)
{
    QGraphicsView::drawForeground(painter, rect);
    if (m_previewMode) {
        if (m_document && loginGateActive()) {
            const QRectF page(0, 0, m_document->width, m_document->height);
            painter->fillRect(page, QColor(0, 0, 0, 200));
            QFont font = painter->font();
            font.setPixelSize(22);
            font.setWeight(75);
            painter->setFont(font);
            painter->setPen(QColor(QStringLiteral("#F8FAFC")));
            painter->drawText(page, Qt::AlignCenter, tr("Login required"));
        }
        return;
    }
    const QRectF bounds = selectionBounds();
    if (!bounds.isNull()) {
        QPen pen(QColor(QStringLiteral("#38BDF8")), 0, Qt::DashLine);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(bounds);
    }
    QPen guidePen(QColor(QStringLiteral("#22D3EE")), 0);
    guidePen.setCosmetic(true);
    painter->setPen(guidePen);
    for (const QLineF &line : m_guides)
        painter->drawLine(line);
}

// ---------------------------------------------------------------- input

bool HmiCanvasView::handlePreviewPress(QMouseEvent *event)
{
    auto *item = qgraphicsitem_cast<HmiGraphicsItem *>(itemAt(event->pos()));
    if (!item || !item->previewVisible() || !item->previewEnabled())
        return false;
    const HmiElement element = item->element();
    const HmiComponentInfo *info = m_catalog ? m_catalog->find(element.type) : nullptr;
    const HmiRenderer *renderer = HmiRendererRegistry::find(hmiRendererId(info, element));
    if (renderer && renderer->capturesPreviewDrag()) {
        m_previewDragId = item->elementId();
        return handlePreviewMove(event->pos());
    }
    m_previewPressedId = item->elementId();
    item->setPressed(true);
    const QPointF local = item->mapFromScene(mapToScene(event->pos()));
    emit previewInteract(item->elementId(), local);
    if (m_previewSession)
        m_previewSession->interact(item->elementId(), local);
    event->accept();
    return true;
}

bool HmiCanvasView::handlePreviewMove(const QPoint &viewPos)
{
    HmiGraphicsItem *item = itemById(m_previewDragId);
    if (!item)
        return false;
    const HmiElement element = item->element();
    const HmiComponentInfo *info = m_catalog ? m_catalog->find(element.type) : nullptr;
    const HmiRenderer *renderer = HmiRendererRegistry::find(hmiRendererId(info, element));
    if (!renderer || !renderer->capturesPreviewDrag())
        return false;
    HmiPaintCtx ctx;
    ctx.element = &element;
    QString var, value;
    if (!renderer->previewDrag(ctx, item->mapFromScene(mapToScene(viewPos)), &var, &value))
        return false;
    if (m_previewSession)
        static_cast<HmiPreviewHost *>(m_previewSession)->writeValue(var, value);
    emit previewValueEdited(var, value);
    return true;
}

void HmiCanvasView::mousePressEvent(QMouseEvent *event)
{
    m_movedSincePress = false;
    if (m_previewMode) {
        if (loginGateActive()) {
            emit previewLoginRequested();
            event->accept();
            return;
        }
        if (handlePreviewPress(event))
            return;
    }
    if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && m_spaceHeld)) {
        m_panning = true;
        m_lastPanPos = event->pos();
        viewport()->setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton)
        m_leftDragActive = true;
    QGraphicsView::mousePressEvent(event);
}

void HmiCanvasView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_previewMode && !m_previewDragId.isEmpty()) {
        if (handlePreviewMove(event->pos())) {
            event->accept();
            return;
        }
    }
    if (m_panning) {
        const QPoint delta = event->pos() - m_lastPanPos;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
        m_lastPanPos = event->pos();
        event->accept();
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
    if (!m_previewMode && (event->buttons() & Qt::LeftButton) && m_scene->mouseGrabberItem()) {
        m_movedSincePress = true;
        updateSelectionOverlay();
    }
}

void HmiCanvasView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPanning = m_panning;
    const bool wasPreviewDrag = !m_previewDragId.isEmpty();
    const QString pressedId = m_previewPressedId;
    m_panning = false;
    m_previewDragId.clear();
    if (!pressedId.isEmpty()) {
        if (HmiGraphicsItem *item = itemById(pressedId))
            item->setPressed(false);
    }
    m_previewPressedId.clear();
    if (!m_spaceHeld)
        viewport()->unsetCursor();
    QGraphicsView::mouseReleaseEvent(event);
    clearAlignmentGuides();
    if (m_previewMode) {
        if (!pressedId.isEmpty() && !wasPreviewDrag) {
            emit previewReleased(pressedId);
            if (m_previewSession) {
                m_previewSession->release(pressedId);
                m_previewSession->click(pressedId);
            }
        }
    } else if (!wasPanning && !wasPreviewDrag && m_movedSincePress) {
        emit geometryCommitted();
    }
    m_movedSincePress = false;
    if (m_leftDragActive && event->buttons() == Qt::NoButton) {
        m_leftDragActive = false;
        if (m_selectionChangePending) {
            m_selectionChangePending = false;
            emit selectionChanged();
        }
    }
    updateSelectionOverlay();
}

void HmiCanvasView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_previewMode) {
        if (auto *item = qgraphicsitem_cast<HmiGraphicsItem *>(itemAt(event->pos()))) {
            emit textEditRequested(item->elementId());
            event->accept();
            return;
        }
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void HmiCanvasView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_spaceHeld = true;
        viewport()->setCursor(Qt::OpenHandCursor);
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void HmiCanvasView::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_spaceHeld = false;
        if (!m_panning)
            viewport()->unsetCursor();
        event->accept();
        return;
    }
    QGraphicsView::keyReleaseEvent(event);
}

static bool acceptComponentDrag(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasFormat(Hmi::kMimeType()))
        return false;
    event->acceptProposedAction();
    return true;
}

void HmiCanvasView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptComponentDrag(event))
        QGraphicsView::dragEnterEvent(event);
}

void HmiCanvasView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptComponentDrag(event))
        QGraphicsView::dragMoveEvent(event);
}

void HmiCanvasView::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(Hmi::kMimeType())) {
        QGraphicsView::dropEvent(event);
        return;
    }
    const QString type = QString::fromUtf8(event->mimeData()->data(Hmi::kMimeType()));
    emit componentDropped(type, mapToScene(event->pos()));
    event->acceptProposedAction();
}

// ---------------------------------------------------------------- preview

void HmiCanvasView::setPreviewMode(bool on)
{
    m_previewMode = on;
    if (on) {
        if (m_previewSession && m_document) {
            m_previewSession->start(m_document->screenId);
            m_previewValues = &m_previewSession->values();
            refreshItems();
        }
    } else {
        m_trendHistory.clear();
        m_ackedAlarms.clear();
        if (m_previewSession)
            m_previewSession->stop();
    }
    setDragMode(on ? NoDrag : RubberBandDrag);
    rebuild();
}

void HmiCanvasView::setPreviewSession(HmiPreviewSession *session)
{
    if (session == m_previewSession)
        return;
    if (m_previewSession)
        disconnect(m_previewSession, nullptr, this, nullptr);
    m_previewSession = session;
    if (!session)
        return;
    if (m_catalog)
        session->setCatalog(m_catalog);
    connect(session, &HmiPreviewSession::valuesChanged, this, &HmiCanvasView::refreshItems);
    connect(session, &HmiPreviewSession::alarmAcked, this, &HmiCanvasView::ackAlarm);
    connect(session, &HmiPreviewSession::navigateRequested, this, &HmiCanvasView::previewNavigateRequested);
    connect(session, &HmiPreviewSession::popupOpened, this, &HmiCanvasView::previewPopupRequested);
    connect(session, &HmiPreviewSession::popupClosed, this, &HmiCanvasView::previewPopupClosed);
    // The items read the session's table directly: forget it with the session.
    const QHash<QString, QString> *table = &session->values();
    connect(session, &QObject::destroyed, this, [this, table] {
        m_previewSession = nullptr;
        if (m_previewValues == table) {
            m_previewValues = nullptr;
            refreshItems();
        }
    });
    m_previewValues = &session->values();
    refreshItems();
    if (m_previewMode && m_document)
        session->start(m_document->screenId);
}

void HmiCanvasView::ackAlarm(const QString &alarmId)
{
    if (alarmId.isEmpty())
        return;
    m_ackedAlarms.insert(alarmId);
    refreshItems();
}

void HmiCanvasView::tick()
{
    if (!m_scene)
        return;
    if (m_previewMode && m_previewValues && m_document) {
        for (const HmiElement &e : m_document->elements) {
            const HmiRenderer *renderer = hmiFindRenderer(m_catalog ? m_catalog->find(e.type) : nullptr, e);
            if (!renderer || !renderer->samplesTrendHistory())
                continue;
            double low = 0, high = 0;
            const QVector<Hmi::NameValue> pens = hmiResolveTrendPens(e, m_trends, &low, &high);
            const HmiTrendDef *trend =
                m_trends ? hmiFindTrend(*m_trends, e.propString(QStringLiteral("trendId"))) : nullptr;
            const int length = trend ? trend->capacity : 80;
            for (const Hmi::NameValue &pen : pens) {
                QString text;
                bool found = false;
                for (const HmiBinding &b : e.bindings) {
                    if (b.prop == QLatin1String("value") || b.var == pen.name) {
                        const auto it = m_previewValues->constFind(b.var);
                        if (it != m_previewValues->constEnd()) {
                            text = it.value();
                            found = true;
                        }
                    }
                }
                if (!found)
                    text = m_previewValues->value(pen.name);
                QVector<double> &history = m_trendHistory[pen.name];
                history.append(text.toDouble());
                while (history.size() > length)
                    history.removeFirst();
            }
        }
    }
    // Only the items whose drawing changes with time: every other one keeps the drawing it has.
    for (HmiGraphicsItem *item : qAsConst(m_ticking))
        item->update();
    if (m_previewMode)
        emit previewTick();
}
