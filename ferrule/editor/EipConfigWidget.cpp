/*
 * Builds the EtherNet/IP editor: a tool bar, a canvas of bus lanes with devices, a searchable
 * device library, and property pages for the selected device. Devices carry their own lane and
 * slot, and the scene is the only list of them, so each query scans it. Editing methods change
 * lane and slot numbers, then layoutBus turns that state into positions, chips, handles and the
 * scene size. The undo stack triggers the same layout whenever its index moves. A scene selection
 * change drives the pages and the enabled actions.
 */
#include "EipConfigWidget.h"

#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/pages/EipDevicePages.h>
#include <ferrule/pages/EipIoMapping.h>

#include <foundation/widgets/CustomTabStyle.h>

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
const QColor accent(0, 120, 215);
// Lane 0 lies at y 50. An expanded lane takes 290 of height and a collapsed one 36, and slots are
// 180 apart. The device offsets of 120 and 90 used further down are relative to these.
constexpr qreal kLane0Y = 50;
constexpr qreal kLanePitch = 290;
constexpr qreal kCollapsedPitch = 36;
constexpr qreal kSlotPitch = 180;

bool lessByLaneSlot(const EipDeviceItem *a, const EipDeviceItem *b)
{
    return a->lane != b->lane ? a->lane < b->lane : a->slot < b->slot;
}
} // namespace

// The resources live in a static library too, where nothing else would pull them in.
static void initEipResources() { Q_INIT_RESOURCE(eip); }

// The order of construction matters. The undo stack comes before the tool bar, which connects to
// it. The first lane and the title exist before layoutBus, which gives up without lanes and uses
// the title unchecked. Selection and undo signals are connected last, once the pages exist.
EipConfigWidget::EipConfigWidget(QWidget *parent)
    : QWidget(parent), configInstanceId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // Must come before the first icon or style sheet is loaded from the resources.
    initEipResources();
    // Lets the payload travel through queued connections, where Qt copies arguments by their
    // registered type.
    qRegisterMetaType<EipTreeDropPayload>();
    undoStack = new QUndoStack(this);
    // Qt accepts a new limit only while the stack is empty, so this belongs right after its
    // creation.
    undoStack->setUndoLimit(100);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setupToolBar();
    outer->addWidget(toolBar);

    rootTabs = new QTabWidget(this);
    rootTabs->setDocumentMode(true);
    rootTabs->setTabsClosable(true);
    canvasPage = new QWidget(rootTabs);
    auto *pageLayout = new QVBoxLayout(canvasPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    mainSplitter = new QSplitter(Qt::Vertical, canvasPage);
    canvasSplitter = new QSplitter(Qt::Horizontal, mainSplitter);
    view = new EipGraphicsView(canvasSplitter);
    view->setAcceptDrops(true);
    view->setRenderHint(QPainter::Antialiasing);
    view->setDragMode(QGraphicsView::RubberBandDrag);
    view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    scene = new QGraphicsScene(view);
    scene->setBackgroundBrush(QColor(240, 240, 240));
    view->setScene(scene);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(view, &EipGraphicsView::canvasContextMenuRequested, this, &EipConfigWidget::onCanvasContextMenu);

    // Runs once the event loop is reached, when the widgets may have got their real size, and
    // replaces the content height that the first layoutBus call below has estimated.
    QTimer::singleShot(0, this, [this] {
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
        minContentHeight = defaultCanvasHeight();
        layoutBus();
    });

    const QPen pen(accent, 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // Zero-length placeholders; layoutBus gives both lines their real ends.
    backboneLine = scene->addLine(60, 50, 60, 50, pen);
    backboneLine->setZValue(5);
    backboneCap = scene->addLine(60, 50, 60, 50, pen);
    backboneCap->setZValue(5);
    ensureLaneCount(1);
    busTitleItem = scene->addText(QStringLiteral("EtherNet/IP"));
    busTitleItem->setDefaultTextColor(accent);
    QFont titleFont = busTitleItem->font();
    titleFont.setPointSize(12);
    titleFont.setWeight(75);
    busTitleItem->setFont(titleFont);
    busTitleItem->setZValue(6);
    layoutBus();
    connect(view, &EipGraphicsView::deviceDroppedFromTree, this, &EipConfigWidget::onDeviceDroppedFromTree);
    // Only the sign of the turn counts, so each wheel event is one zoom step however large its
    // delta.
    connect(view, &EipGraphicsView::ctrlWheelZoom, this, [this](int delta) {
        if (delta > 0)
            onZoomIn();
        else if (delta < 0)
            onZoomOut();
    });

    libraryPanel = new QWidget(canvasSplitter);
    auto *libraryLayout = new QVBoxLayout(libraryPanel);
    libraryLayout->setContentsMargins(4, 4, 4, 4);
    libraryLayout->setSpacing(4);
    filterEdit = new QLineEdit(libraryPanel);
    filterEdit->setPlaceholderText(tr("Search devices..."));
    deviceTree = new EipDeviceTreeWidget(libraryPanel);
    deviceTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    deviceTree->setTextElideMode(Qt::ElideRight);
    deviceTree->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    deviceTree->setUniformRowHeights(true);
    deviceTree->setHeaderLabel(tr("Devices"));
    deviceTree->setDragEnabled(true);
    deviceTree->setIconSize(QSize(21, 21));
    deviceTree->setContextMenuPolicy(Qt::CustomContextMenu);
    libraryLayout->addWidget(filterEdit);
    libraryLayout->addWidget(deviceTree);
    connect(filterEdit, &QLineEdit::textChanged, this, &EipConfigWidget::onDeviceTreeFilterTextChanged);
    connect(deviceTree, &QTreeWidget::itemDoubleClicked, this, &EipConfigWidget::onDeviceTreeItemDoubleClicked);
    connect(deviceTree, &QWidget::customContextMenuRequested, this,
            &EipConfigWidget::onDeviceTreeContextMenuRequested);
    populateDeviceTree();

    // Both widgets were already added when created with the splitter as parent. Adding them again
    // fixes their order, which the index-based calls below depend on: 0 is the canvas, 1 the
    // library.
    canvasSplitter->addWidget(view);
    canvasSplitter->addWidget(libraryPanel);
    canvasSplitter->setStretchFactor(0, 1);
    canvasSplitter->setStretchFactor(1, 0);
    canvasSplitter->setCollapsible(0, false);
    canvasSplitter->setCollapsible(1, false);
    libraryPanel->setMinimumWidth(160);
    libraryPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    canvasSplitter->setSizes({1000, 270});
    // The splitter spreads sizes over its current width, so the sizes are set again after the
    // first event loop turn, and after 50 ms they are replaced by a share of the actual width.
    QTimer::singleShot(0, this, [this] { canvasSplitter->setSizes({1000, 270}); });
    QTimer::singleShot(50, this, [this] { sizeLibraryPanel(); });

    pageArea = new QWidget(mainSplitter);
    setupDevicePages();
    // Stays hidden until a device is selected.
    pageArea->hide();
    mainSplitter->addWidget(canvasSplitter);
    mainSplitter->addWidget(pageArea);
    mainSplitter->setStretchFactor(0, 3);
    mainSplitter->setStretchFactor(1, 1);
    mainSplitter->setCollapsible(0, false);
    mainSplitter->setCollapsible(1, true);
    pageArea->setMinimumHeight(72);
    pageArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    pageLayout->addWidget(mainSplitter);

    rootTabs->addTab(canvasPage, tr("EtherNet/IP"));
    // Takes the close button off the canvas tab. onRootTabCloseRequested refuses index 0 as well.
    rootTabs->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    updateRootTabBar();
    // Connected after the first tab is added, since adding it emits currentChanged before the rest
    // is ready.
    connect(rootTabs, &QTabWidget::currentChanged, this, &EipConfigWidget::onRootTabChanged);
    connect(rootTabs->tabBar(), &QTabBar::tabCloseRequested, this, &EipConfigWidget::onRootTabCloseRequested);
    outer->addWidget(rootTabs);

    connect(scene, &QGraphicsScene::selectionChanged, this, &EipConfigWidget::onSceneSelectionChanged);
    // Fires on push, undo and redo alike, so a command need not lay out the bus itself. The guards
    // cover calls during teardown or before the first lane exists.
    connect(undoStack, &QUndoStack::indexChanged, this, [this] {
        if (!destroying && scene && !lanes.isEmpty())
            layoutBus();
    });

    QFile style(QStringLiteral(":/eip/styles/styles.qss"));
    if (style.open(QIODevice::ReadOnly | QIODevice::Text))
        setStyleSheet(QString::fromUtf8(style.readAll()));
    updateActionStates();
}

EipConfigWidget::~EipConfigWidget()
{
    // Raised first so that any slot still reached during teardown returns early.
    destroying = true;
    // Clearing the stack emits indexChanged, which would otherwise start a layout on a
    // half-destroyed widget.
    undoStack->disconnect(this);
    undoStack->clear();
    if (scene) {
        scene->disconnect(this);
        // Stops clearSelection and the removals below from announcing selection changes.
        scene->blockSignals(true);
        scene->clearSelection();
        // Devices go while the widget's members they reach (service, instance id) still exist.
        for (EipDeviceItem *device : allDeviceItems()) {
            scene->removeItem(device);
            delete device;
        }
    }
}

void EipConfigWidget::setupToolBar()
{
    toolBar = new QToolBar(this);
    toolBar->setIconSize(QSize(24, 24));
    // Covers actions whose slot takes no argument; the checked flag of triggered is simply
    // dropped.
    auto add = [this](const QString &text, const char *icon, void (EipConfigWidget::*slot)()) {
        QAction *a = toolBar->addAction(QIcon(QString::fromLatin1(icon)), text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    refreshAction = add(tr("Refresh"), ":/eip/images/refresh.png", &EipConfigWidget::onRefresh);
    toolBar->addSeparator();
    copyAction = add(tr("Copy"), ":/eip/images/copy.png", &EipConfigWidget::onCopy);
    cutAction = add(tr("Cut"), ":/eip/images/cut.png", &EipConfigWidget::onCut);
    pasteAction = add(tr("Paste"), ":/eip/images/paste.png", &EipConfigWidget::onPaste);
    deleteAction = add(tr("Delete"), ":/eip/images/delete.png", &EipConfigWidget::onDelete);
    toolBar->addSeparator();
    undoAction = add(tr("Undo"), ":/eip/images/undo.png", &EipConfigWidget::onUndo);
    undoAction->setEnabled(false);
    // Undo and redo follow the stack alone, which is why updateActionStates leaves them out.
    connect(undoStack, &QUndoStack::canUndoChanged, undoAction, &QAction::setEnabled);
    redoAction = add(tr("Redo"), ":/eip/images/redo.png", &EipConfigWidget::onRedo);
    redoAction->setEnabled(false);
    connect(undoStack, &QUndoStack::canRedoChanged, redoAction, &QAction::setEnabled);
    toolBar->addSeparator();
    importEdsAction = add(tr("Import EDS File"), ":/eip/images/importExcel.png", &EipConfigWidget::onImportEds);
    uninstallEdsAction = add(tr("Uninstall EDS File"), ":/eip/images/delete.png", &EipConfigWidget::onUninstallEds);
    toolBar->addSeparator();
    configToolAction = toolBar->addAction(QIcon(QStringLiteral(":/eip/images/configurationTool.png")),
                                          tr("Configuration Tool"));
    configToolAction->setToolTip(tr("Configuration Tool"));
    connect(configToolAction, &QAction::triggered, this, &EipConfigWidget::onOpenVoRuze);
    toolBar->addSeparator();
    zoomOutAction = add(tr("Zoom Out"), ":/eip/images/zoonin.png", &EipConfigWidget::onZoomOut);
    zoomBox = new QComboBox(toolBar);
    zoomBox->addItems({"25%", "50%", "75%", "90%", "100%", "125%", "150%", "200%"});
    zoomBox->setCurrentText(QStringLiteral("100%"));
    // Connected after the initial 100% is set, so filling the box does not rescale a view that is
    // created only later.
    connect(zoomBox, &QComboBox::currentTextChanged, this, &EipConfigWidget::onZoomChanged);
    toolBar->addWidget(zoomBox);
    zoomInAction = add(tr("Zoom In"), ":/eip/images/zoonout.png", &EipConfigWidget::onZoomIn);

    const std::pair<QKeySequence::StandardKey, void (EipConfigWidget::*)()> keys[] = {
        {QKeySequence::Refresh, &EipConfigWidget::onRefresh}, {QKeySequence::Delete, &EipConfigWidget::onDelete},
        {QKeySequence::Undo, &EipConfigWidget::onUndo},       {QKeySequence::Redo, &EipConfigWidget::onRedo},
        {QKeySequence::ZoomIn, &EipConfigWidget::onZoomIn},   {QKeySequence::ZoomOut, &EipConfigWidget::onZoomOut}};
    for (const auto &k : keys) {
        auto *shortcut = new QShortcut(QKeySequence(k.first), this);
        // The keys work only while the focus is in this editor or one of its children, so they do
        // not act on other parts of the application.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, k.second);
    }
    // The tabs are created later in the constructor, which is why rootTabs is tested there; the
    // constructor calls it once more at its end.
    updateActionStates();
}

void EipConfigWidget::setupDevicePages()
{
    auto *layout = new QHBoxLayout(pageArea);
    layout->setContentsMargins(0, 0, 0, 0);
    pageTabs = new QTabWidget(pageArea);
    pageTabs->setTabPosition(QTabWidget::West);
    pageTabs->setMinimumHeight(0);
    pageTabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    pageTabs->tabBar()->setStyle(new CustomTabStyle);
    generalPage = new EipGeneralPage(pageTabs);
    connectionPage = new EipConnectionPage(pageTabs);
    ioMappingPage = new EipIoMappingPage(pageTabs);
    informationPage = new EipInformationPage(pageTabs);
    const std::pair<QWidget *, QString> pages[] = {{generalPage, tr("General")},
                                                   {connectionPage, tr("Connection")},
                                                   {ioMappingPage, tr("I/O Mapping")},
                                                   {informationPage, tr("Information")}};
    for (const auto &p : pages) {
        // Zero minimum height together with the Ignored policy lets the user shrink the page area
        // below the height the pages would ask for.
        p.first->setMinimumHeight(0);
        p.first->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        pageTabs->addTab(p.first, p.second);
    }
    layout->addWidget(pageTabs);
    // The pages hand over a change as a function with a text, and the widget decides how to record
    // it. The information page gets no recorder.
    auto recorder = [this](EipDeviceItem *device, std::function<void()> apply, const QString &text) {
        recordDeviceChange(device, std::move(apply), text);
    };
    generalPage->changeRecorder = recorder;
    connectionPage->changeRecorder = recorder;
    ioMappingPage->changeRecorder = recorder;
    // The address appears in the device's tab title and on the chips of collapsed lanes, so both
    // are renewed.
    connect(generalPage, &EipGeneralPage::deviceIpEdited, this, [this](EipDeviceItem *device) {
        updateDeviceTabTitle(device);
        layoutBus();
    });
}

void EipConfigWidget::sizeLibraryPanel()
{
    const int w = canvasSplitter ? canvasSplitter->width() : 0;
    // Before the first real layout the width can be zero, and no useful share can be worked out.
    if (w <= 0)
        return;
    const int panel = libraryPanelWidth(w);
    canvasSplitter->setSizes({w - panel, panel});
}

// Two ninths of the width, held between 240 and 340: 900 gives 240, 1270 gives 282 and 1800 gives
// 340.
int EipConfigWidget::libraryPanelWidth(int w) { return qBound(240, (2 * w) / 9, 340); }

// ---- canvas ----

bool EipConfigWidget::isLaneCollapsed(int lane) const
{
    // An index outside the list counts as expanded. Lane searches return lanes.size() to mean a
    // new lane, and that value can be passed here unchecked.
    return lane >= 0 && lane < lanes.size() && lanes.at(lane).collapsed;
}

// Changes only the flag. layoutBus must run to show it, and expands the lane again if it holds no
// device.
void EipConfigWidget::setLaneCollapsed(int lane, bool collapsed)
{
    if (lane >= 0 && lane < lanes.size())
        lanes[lane].collapsed = collapsed;
}

// Adds up the heights of the lanes above. With lane 0 collapsed, lane 1 lies at 86 and lane 2 at
// 376. Collapsing a lane therefore moves all lanes below it.
qreal EipConfigWidget::laneY(int lane) const
{
    qreal y = kLane0Y;
    for (int k = 0; k < lane; ++k)
        y += isLaneCollapsed(k) ? kCollapsedPitch : kLanePitch;
    return y;
}

// Bus end needed for the rightmost device on any lane, with room for at least slots 0 to 3. Slot 3
// gives 860, slot 5 gives 1220.
qreal EipConfigWidget::requiredBusRightX() const
{
    int m = 3;
    for (const EipDeviceItem *d : allDeviceItems())
        m = qMax(m, d->slot);
    return m * kSlotPitch + 320;
}

// Takes the screen height less 160, or 900 without a screen, and raises it to the visible part of
// the scene less 20, never below 600. A screen with 1040 available gives 880. Zooming out makes
// the visible part larger in scene units, so the result depends on the zoom at the time of the
// call.
qreal EipConfigWidget::defaultCanvasHeight() const
{
    qreal h = 900;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        h = screen->availableGeometry().height() - 160;
    if (view && view->viewport()) {
        const QRectF r = view->mapToScene(view->viewport()->rect()).boundingRect();
        if (r.height() - 20 > h)
            h = r.height() - 20;
    }
    return qMax<qreal>(h, 600);
}

// Brings everything on the canvas in line with lanes and devices, and can be called repeatedly.
// The steps build on one another: bus width and collapsed flags are settled first because lane
// positions, handles and devices are computed from them, and the scene rectangle comes last
// because it needs the final width and height.
void EipConfigWidget::layoutBus()
{
    if (destroying || !scene || lanes.isEmpty())
        return;
    // Only widens. A length the user has dragged out stays even after devices are removed.
    busRightX = qMax<double>(busRightX, requiredBusRightX());
    for (int i = 0; i < lanes.size(); ++i) {
        // An empty collapsed lane would have no chip to show and is no drop target, so it is
        // opened before any position is computed.
        if (lanes.at(i).collapsed && devicesOnLane(i).isEmpty())
            lanes[i].collapsed = false;
    }
    // False while a SceneDetachGuard holds the scene off the view; the repaint requests are then
    // skipped.
    const bool shown = view && view->scene() == scene;
    if (shown && !scene->sceneRect().isEmpty())
        scene->invalidate(scene->sceneRect(), QGraphicsScene::AllLayers);
    for (int i = 0; i < lanes.size(); ++i) {
        EipBusLaneItem *item = lanes.at(i).item;
        item->index = i;
        item->setCollapsedCopy(lanes.at(i).collapsed);
        item->setGeometry(60, laneY(i), busRightX);
        item->setPos(0, 0);
        item->chips.clear();
        if (lanes.at(i).collapsed) {
            // The chip centre lies 60 right of the device's own x: slot 2 puts the device at 480
            // and the chip at 540.
            for (EipDeviceItem *d : devicesOnLane(i))
                item->chips.append({d->slot * kSlotPitch + 180, d->ip, d->name, d->edsMissing()});
        }
        item->update();
    }
    const int last = lanes.size() - 1;
    const qreal bottom = laneY(last) + (lanes.at(last).collapsed ? 40 : 290);
    if (minContentHeight <= 0)
        minContentHeight = defaultCanvasHeight();
    // The backbone reaches down to the content height even with few lanes, and grows once the last
    // lane needs more.
    const qreal backboneBottom = qMax<qreal>(minContentHeight, bottom);
    const QPen pen(accent, 4, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
    backboneLine->setLine(60, 30, 60, backboneBottom);
    backboneCap->setLine(33, 30, 87, 30);
    for (QGraphicsLineItem *line : {backboneLine, backboneCap}) {
        line->setZValue(5);
        line->setPen(pen);
    }
    const QRectF r = busTitleItem->boundingRect();
    busTitleItem->setTransformOriginPoint(r.center());
    busTitleItem->setRotation(-90);
    const qreal g = lanes.size() >= 2 ? laneY(1) : laneY(0) + 290;
    busTitleItem->setPos(30 - r.width() / 2, (laneY(0) + g) / 2 - r.height() / 2);
    busTitleItem->setZValue(6);
    syncBusEndHandles();
    applyLaneVisibility();
    // At least 1200 by 600. A bus ending at 860 would need 1060 and so still gets 1200.
    scene->setSceneRect(0, 0, qMax<qreal>(1200, busRightX + 200), qMax<qreal>(600, backboneBottom + 80));
    if (shown) {
        scene->update();
        view->viewport()->update();
    }
}

// Keeps one handle per lane. Surplus ones are taken from the end, so the index of a remaining
// handle still matches its lane.
void EipConfigWidget::syncBusEndHandles()
{
    if (!scene)
        return;
    while (busEndHandles.size() < lanes.size()) {
        auto *handle = new EipBusEndHandle;
        scene->addItem(handle);
        connect(handle, &EipBusEndHandle::rightEdgeDragged, this, &EipConfigWidget::onBusRightEdgeDragged);
        busEndHandles.append(handle);
    }
    while (busEndHandles.size() > lanes.size()) {
        EipBusEndHandle *handle = busEndHandles.takeLast();
        // Taken out of the scene before deletion, which also ends the scene's ownership of it.
        if (handle->scene())
            handle->scene()->removeItem(handle);
        delete handle;
    }
    const qreal m = requiredBusRightX();
    for (int i = 0; i < busEndHandles.size(); ++i) {
        EipBusEndHandle *h = busEndHandles.at(i);
        h->minX = m;
        // Without the flag, setPos would emit rightEdgeDragged as if the user had pulled the
        // handle, and layout would call back into the drag slot.
        h->syncing = true;
        h->y = laneY(i);
        h->setPos(busRightX, laneY(i));
        h->syncing = false;
        h->setVisible(true);
        h->setZValue(10);
    }
}

void EipConfigWidget::applyLaneVisibility()
{
    for (EipDeviceItem *d : allDeviceItems()) {
        if (d->lane >= 0 && d->lane < lanes.size() && lanes.at(d->lane).collapsed) {
            // The connector items are removed separately from hiding the device, and the chips
            // stand in for both.
            d->removeConnectorItems();
            d->hide();
        } else {
            d->show();
            // Placing again is needed even when lane and slot are unchanged, because a lane
            // collapsed or opened above moves this one.
            placeDevice(d, d->lane, d->slot);
        }
    }
}

// Turns a lane and slot into a scene position and writes them to the device. Lane 1, slot 2 below
// an expanded lane 0 gives x 480, y 430. Negative values become 0, missing lanes are added and the
// bus grows if needed. It does not look whether the slot is taken, so callers must clear it first.
void EipConfigWidget::placeDevice(EipDeviceItem *device, int lane, int slot)
{
    if (!device)
        return;
    const int l = qMax(lane, 0);
    ensureLaneCount(l + 1);
    const int s = qMax(slot, 0);
    if (s * kSlotPitch + 320 > busRightX)
        busRightX = s * kSlotPitch + 320;
    // Written before setPos, so whatever reacts to the position change already reads the new
    // place.
    device->lane = l;
    device->slot = s;
    device->busY = laneY(l);
    device->setPos(s * kSlotPitch + 120, laneY(l) + 90);
    device->setBusY(laneY(l));
}

// Moves a device and shifts its neighbours so that no two share a slot. Within a lane the devices
// between the old and new slot move by one. Between lanes the gap left behind is closed, and room
// is made at the target where needed. It neither trims lanes nor refreshes the bus; the caller
// does that.
void EipConfigWidget::moveDeviceToSlot(EipDeviceItem *device, int lane, int slot)
{
    if (!device)
        return;
    const int l = qMax(lane, 0), s = qMax(slot, 0);
    const int c = device->lane, d = device->slot;
    if (l == c && s == d) {
        // Dropped on its own place: putting it there again undoes any offset left by the drag.
        placeDevice(device, l, s);
        return;
    }
    ensureLaneCount(l + 1);
    if (l == c && c >= 0 && d >= 0) {
        QList<EipDeviceItem *> others = devicesOnLane(l);
        others.removeAll(device);
        // Moving right: with A, B, C in slots 0, 1, 2, taking A to 2 puts B in 0 and C in 1.
        if (d < s) {
            for (EipDeviceItem *o : others)
                if (o->slot > d && o->slot <= s)
                    placeDevice(o, l, o->slot - 1);
        } else {
            // Moving left goes from the highest slot down, so each device steps into a slot that
            // was just vacated.
            std::reverse(others.begin(), others.end());
            for (EipDeviceItem *o : others)
                if (o->slot >= s && o->slot < d)
                    placeDevice(o, l, o->slot + 1);
        }
        placeDevice(device, l, s);
        return;
    }
    // Gives up the old place first, so lane queries during the shifts no longer find the moving
    // device there.
    device->lane = -1;
    device->slot = -1;
    // A device that had no place before leaves no gap to close.
    if (c >= 0 && d >= 0) {
        for (EipDeviceItem *o : devicesOnLane(c))
            if (o != device && o->slot > d)
                placeDevice(o, c, o->slot - 1);
    }
    // On an expanded lane a free slot is simply taken and the others stay. On a collapsed lane, or
    // with the slot occupied, all devices from that slot on move one to the right.
    if (isLaneCollapsed(l) || deviceAt(l, s, device)) {
        QList<EipDeviceItem *> onLane = devicesOnLane(l);
        std::reverse(onLane.begin(), onLane.end());
        for (EipDeviceItem *o : onLane)
            if (o != device && o->slot >= s)
                placeDevice(o, l, o->slot + 1);
    }
    placeDevice(device, l, s);
}

// Picks the lane whose device row, 90 below its line, is closest to y. A point more than half a
// lane height below the last row gives lanes.size(), meaning a new lane. With one expanded lane
// the row is at 140 and the limit at 285, so y 300 returns 1.
int EipConfigWidget::laneIndexAtY(qreal y) const
{
    if (lanes.isEmpty())
        return 0;
    int best = 0;
    qreal bestD = -1;
    for (int i = 0; i < lanes.size(); ++i) {
        const qreal d = std::abs(y - (laneY(i) + 90));
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    const int last = lanes.size() - 1;
    const qreal f = laneY(last) + 90;
    const qreal p = lanes.at(last).collapsed ? kCollapsedPitch : kLanePitch;
    return y > f + p / 2 ? lanes.size() : best;
}

// Finds where a dragged device would be inserted. Unlike findNearestFreeSlot it may name an
// occupied slot, since moveDeviceToSlot makes room. The dragged device is passed as the exception
// so that it does not count as its own neighbour.
bool EipConfigWidget::dropTargetAt(const QPointF &point, EipDeviceItem *except, int *laneOut, int *slotOut) const
{
    int lane = laneIndexAtY(point.y());
    // A collapsed lane shows only chips and takes no drop, so the nearest expanded one is used, or
    // a new lane when all are collapsed.
    if (isLaneCollapsed(lane)) {
        int best = -1;
        qreal bestD = -1;
        for (int i = 0; i < lanes.size(); ++i) {
            if (lanes.at(i).collapsed)
                continue;
            const qreal d = std::abs(point.y() - (laneY(i) + 90));
            if (best < 0 || d < bestD) {
                best = i;
                bestD = d;
            }
        }
        lane = best < 0 ? lanes.size() : best;
    }
    // Rounds to the nearest slot, with 0 as the lower limit: x 400 gives 1.56 and so slot 2.
    const double r = std::round((point.x() - 120) / kSlotPitch);
    int s = r > 0 ? int(r) : 0;
    const int last = maxSlotOnLane(lane, except);
    if (last >= 0) {
        if (EipDeviceItem *d = deviceAt(lane, last, except)) {
            // Passing 60 beyond the left edge of the last device is enough to land behind it. With
            // that device in slot 1 at x 300, a drop at 370 goes to slot 2, though rounding alone
            // gives 1.
            if (point.x() > d->pos().x() + 60)
                s = last + 1;
        }
    }
    // A drop never leaves a gap behind the last device. On an empty lane last is -1, so the slot
    // is always 0.
    s = qMin(s, last + 1);
    if (!laneOut || !slotOut)
        return false;
    *laneOut = lane;
    *slotOut = s;
    return true;
}

QList<EipDeviceItem *> EipConfigWidget::devicesOnLane(int laneIndex) const
{
    QList<EipDeviceItem *> list;
    for (EipDeviceItem *d : allDeviceItems())
        if (d->lane == laneIndex)
            list.append(d);
    // The scene returns stacking order. The shifting code reverses this list and depends on it
    // being sorted by slot.
    std::stable_sort(list.begin(), list.end(), [](auto *a, auto *b) { return a->slot < b->slot; });
    return list;
}

EipDeviceItem *EipConfigWidget::deviceAt(int lane, int slot, EipDeviceItem *except) const
{
    for (EipDeviceItem *d : allDeviceItems())
        if (d != except && d->lane == lane && d->slot == slot)
            return d;
    return nullptr;
}

int EipConfigWidget::maxSlotOnLane(int lane, EipDeviceItem *except) const
{
    // The -1 for an empty lane makes "result + 1" the next slot to append to, without a special
    // case.
    int m = -1;
    for (EipDeviceItem *d : allDeviceItems())
        if (d != except && d->lane == lane)
            m = qMax(m, d->slot);
    return m;
}

QList<EipDeviceItem *> EipConfigWidget::allDeviceItems() const
{
    QList<EipDeviceItem *> list;
    if (!scene)
        return list;
    // This form of items() also returns hidden items, so devices on collapsed lanes are still
    // counted. A device taken out of the scene disappears from all lane and slot queries.
    for (QGraphicsItem *item : scene->items(Qt::DescendingOrder))
        if (auto *d = dynamic_cast<EipDeviceItem *>(item))
            list.append(d);
    return list;
}

// Ties a device to this widget. Call it once per device: a second call would connect each signal
// again, and every slot would run twice.
void EipConfigWidget::attachDeviceItem(EipDeviceItem *device)
{
    if (!device)
        return;
    device->owner = this;
    connect(device, &EipDeviceItem::doubleClicked, this, &EipConfigWidget::onDeviceDoubleClicked);
    connect(device, &EipDeviceItem::moved, this, &EipConfigWidget::onDeviceMoved);
    connect(device, &EipDeviceItem::positionChangedByMouse, this, &EipConfigWidget::onDeviceMovedByMouse);
    connect(device, &EipDeviceItem::ioMappingTopologyChanged, this,
            &EipConfigWidget::onDeviceIoMappingTopologyChanged);
    device->snapFunction = [this](EipDeviceItem *item, const QPointF &point) { return snapDevicePosition(item, point); };
}

// Only adds lanes and ensures at least one. A new lane keeps its default geometry and has no end
// handle until layoutBus runs.
void EipConfigWidget::ensureLaneCount(int n)
{
    while (lanes.size() < qMax(n, 1)) {
        auto *item = new EipBusLaneItem;
        item->index = lanes.size();
        if (scene)
            scene->addItem(item);
        connect(item, &EipBusLaneItem::doubleClicked, this, &EipConfigWidget::onBusLaneDoubleClicked);
        lanes.append({item, false});
    }
}

void EipConfigWidget::normalizeLanes()
{
    if (lanes.isEmpty()) {
        ensureLaneCount(1);
        return;
    }
    // Keeps one empty lane below the lowest used one as a place to drop: devices up to lane 0 ask
    // for two lanes, and no devices at all for one.
    int highest = -1;
    for (const EipDeviceItem *d : allDeviceItems())
        highest = qMax(highest, d->lane);
    setLaneCount(qMax(highest + 2, 1));
}

// Number of slots worth testing: those that fit the bus, at least 4, and two more than the highest
// used slot number. A bus end of 860 gives 4; with slot 6 in use it gives 8. Since slot 7 is then
// included, an expanded lane always yields a free slot.
static int slotsToScan(const EipConfigWidget *w, int lane, EipDeviceItem *except)
{
    const int visible = w->busRightX >= 320 ? 1 + int(std::floor((w->busRightX - 320) / 180)) : 1;
    return qMax(qMax(visible, 4), w->maxSlotOnLane(lane, except) + 2);
}

// Searches top to bottom, then left to right. Every expanded lane has a free slot within the
// scanned range, so the fallback after the loop is reached only when there is no expanded lane. It
// names a lane that does not exist yet, which placeDevice then creates. The result is always true.
bool EipConfigWidget::findFirstFreeSlot(int &lane, int &slot) const
{
    for (int i = 0; i < lanes.size(); ++i) {
        if (lanes.at(i).collapsed)
            continue;
        const int n = slotsToScan(this, i, nullptr);
        for (int j = 0; j < n; ++j) {
            if (!deviceAt(i, j)) {
                lane = i;
                slot = j;
                return true;
            }
        }
    }
    lane = lanes.size();
    slot = 0;
    return true;
}

// Chooses the lane as dropTargetAt does, but then takes only an unoccupied slot and may leave
// gaps, because nothing is shifted.
bool EipConfigWidget::findNearestFreeSlot(const QPointF &p, int &lane, int &slot, EipDeviceItem *except) const
{
    int b = laneIndexAtY(p.y());
    if (isLaneCollapsed(b)) {
        int best = -1;
        qreal bestD = -1;
        for (int i = 0; i < lanes.size(); ++i) {
            if (lanes.at(i).collapsed)
                continue;
            const qreal d = std::abs(p.y() - (laneY(i) + 90));
            if (best < 0 || d < bestD) {
                best = i;
                bestD = d;
            }
        }
        b = best < 0 ? lanes.size() : best;
    }
    const int d = int(std::floor((p.x() - 120) / kSlotPitch + 0.5));
    // Extends the scan to the slot pointed at, even beyond the bus end: x 1740 is slot 9, so ten
    // slots are tested.
    const int n = qMax(slotsToScan(this, b, except), d < 1 ? 1 : d + 1);
    int best = -1;
    qreal bestDist = 0;
    for (int i = 0; i < n; ++i) {
        if (deviceAt(b, i, except) || isLaneCollapsed(b))
            continue;
        const qreal dx = p.x() - (i * kSlotPitch + 120), dy = p.y() - (laneY(b) + 90);
        // The squared distance is enough for comparing. Within one lane dy is constant, so x alone
        // decides, and on a tie the lower slot stays.
        const qreal dist = dx * dx + dy * dy;
        if (best < 0 || dist < bestDist) {
            best = i;
            bestDist = dist;
        }
    }
    lane = b;
    slot = best >= 0 ? best : maxSlotOnLane(b, except) + 1;
    return true;
}

// Records where each device stands, in scene order. Compare two captures with placementsEqual
// rather than list by list.
QList<DevicePlacement> EipConfigWidget::capturePlacements() const
{
    QList<DevicePlacement> list;
    for (EipDeviceItem *d : allDeviceItems())
        list.append({d, d->lane, d->slot});
    return list;
}

LayoutState EipConfigWidget::captureLayoutState() const
{
    LayoutState state;
    state.laneCount = lanes.size();
    for (const LaneEntry &l : lanes)
        state.collapsed.append(l.collapsed);
    state.placements = capturePlacements();
    return state;
}

// ---- editing ----

QString EipConfigWidget::nextDefaultIp() const { return QStringLiteral("192.168.0.%1").arg(ipCounter + 10); }

void EipConfigWidget::onDeviceDroppedFromTree(EipTreeDropPayload payload, QPointF pos)
{
    addDeviceFromPayload(payload, pos);
}

void EipConfigWidget::onDeviceDoubleClicked(EipDeviceItem *item)
{
    if (!item || !scene)
        return;
    // Reduces a multiple selection to this device; the selection signal then fills the pages.
    scene->clearSelection();
    item->setSelected(true);
}

// ---- selection, actions, zoom, tabs ----

void EipConfigWidget::updateActionStates()
{
    if (destroying)
        return;
    const bool onBusTab = rootTabs && rootTabs->currentIndex() == 0;
    bool deviceSelected = false;
    if (onBusTab && scene) {
        for (QGraphicsItem *item : scene->selectedItems())
            if (dynamic_cast<EipDeviceItem *>(item))
                deviceSelected = true;
    }
    // Paste depends on the clipboard and the canvas tab, not on a selected device.
    const bool clipboardFull = onBusTab && !clipboard.isEmpty();
    for (QAction *a : {refreshAction, importEdsAction, uninstallEdsAction, configToolAction, zoomInAction, zoomOutAction})
        if (a)
            a->setEnabled(onBusTab);
    if (zoomBox)
        zoomBox->setEnabled(onBusTab);
    for (QAction *a : {copyAction, cutAction, deleteAction})
        if (a)
            a->setEnabled(deviceSelected);
    if (pasteAction)
        pasteAction->setEnabled(clipboardFull);
}

// Shows the pages for the first selected device in the scene's list; with several selected, the
// others are not shown. Without one, the pages are hidden and let go of their device, so that they
// keep no pointer to one that may be deleted.
void EipConfigWidget::onSceneSelectionChanged()
{
    if (destroying)
        return;
    EipDeviceItem *device = nullptr;
    for (QGraphicsItem *item : scene->selectedItems()) {
        if ((device = dynamic_cast<EipDeviceItem *>(item)))
            break;
    }
    updateActionStates();
    if (!device) {
        pageArea->hide();
        if (generalPage)
            generalPage->setDevice(nullptr);
        if (connectionPage)
            connectionPage->setDevice(nullptr);
        if (informationPage)
            informationPage->setDevice(nullptr);
        if (ioMappingPage)
            ioMappingPage->setDevice(nullptr, true);
        return;
    }
    // With another tab in front the pages stay as they are; onRootTabChanged calls this again on
    // return to the canvas.
    if (rootTabs->currentIndex() != 0)
        return;
    pageArea->show();
    const QList<int> sizes = mainSplitter->sizes();
    // The page area is collapsible, and a size of 0 would leave the pages invisible although
    // shown. It then gets 30 percent: a height of 1000 is split into 700 and 300.
    if (sizes.size() >= 2 && sizes.at(1) == 0) {
        const int h = height();
        mainSplitter->setSizes({int(h * 0.7), int(h * 0.3)});
    }
    // Raised before the pages are filled, because setting their fields is not an edit by the user.
    suppressChangeRecording = true;
    if (generalPage)
        generalPage->setDevice(device);
    if (connectionPage)
        connectionPage->setDevice(device);
    if (ioMappingPage)
        ioMappingPage->setDevice(device, true);
    if (informationPage)
        informationPage->setDevice(device);
    // Two nested zero timers hold the flag for another turn of the event loop, so changes that the
    // filling has queued still fall inside it.
    QTimer::singleShot(0, this, [this] {
        QTimer::singleShot(0, this, [this] { suppressChangeRecording = false; });
    });
}

void EipConfigWidget::onDeviceIoMappingTopologyChanged()
{
    // sender() is valid only when a signal calls this slot. Called directly, it finds no device
    // and does nothing.
    auto *device = qobject_cast<EipDeviceItem *>(sender());
    if (device && ioMappingPage && ioMappingPage->showsDevice(device))
        ioMappingPage->refresh();
}

void EipConfigWidget::onUndo()
{
    if (undoStack->canUndo())
        undoStack->undo();
}

void EipConfigWidget::onRedo()
{
    if (undoStack->canRedo())
        undoStack->redo();
}

void EipConfigWidget::onZoomIn()
{
    // Multiplies the current scale. One step in and one step out cancel each other, apart from
    // rounding.
    if (rootTabs && rootTabs->currentIndex() == 0 && view)
        view->scale(1.2, 1.2);
}

void EipConfigWidget::onZoomOut()
{
    if (rootTabs && rootTabs->currentIndex() == 0 && view)
        view->scale(1 / 1.2, 1 / 1.2);
}

void EipConfigWidget::onZoomChanged(const QString &text)
{
    if (!rootTabs || rootTabs->currentIndex() != 0 || !view)
        return;
    bool ok = false;
    const double value = QString(text).remove('%').trimmed().toDouble(&ok);
    if (!ok)
        return;
    // Percentages are absolute while scale() multiplies, so the old transform is dropped first.
    // "150%" becomes a factor of 1.5 whatever the zoom was before; text that is not a number
    // changes nothing.
    view->resetTransform();
    view->scale(value / 100, value / 100);
}

void EipConfigWidget::onRefresh()
{
    if (!scene || !rootTabs || rootTabs->currentIndex() != 0)
        return;
    QList<EipDeviceItem *> devices = allDeviceItems();
    if (!devices.isEmpty()) {
        // Placing in lane and slot order makes the pass independent of the stacking order.
        std::stable_sort(devices.begin(), devices.end(), lessByLaneSlot);
        for (EipDeviceItem *d : devices)
            if (d->lane >= 0 && d->slot >= 0)
                placeDevice(d, d->lane, d->slot);
        // Lanes are trimmed before layoutBus, which then removes the surplus handles.
        normalizeLanes();
        layoutBus();
        scene->update();
    }
    view->viewport()->update();
}

void EipConfigWidget::updateRootTabBar()
{
    // A lone canvas tab needs no tab bar, so it appears only once a second tab is open.
    if (rootTabs)
        rootTabs->tabBar()->setVisible(rootTabs->count() > 1);
}

void EipConfigWidget::onRootTabChanged(int)
{
    updateActionStates();
    // Selection changes made while another tab was in front have not reached the pages yet.
    if (rootTabs->currentIndex() == 0)
        onSceneSelectionChanged();
}

void EipConfigWidget::onRootTabCloseRequested(int index)
{
    if (index < 1)
        return;
    QWidget *page = rootTabs->widget(index);
    // The map entry goes first so that no key points to a deleted page. removeTab only detaches
    // the page, which is why it is deleted separately.
    deviceRootPages.remove(page);
    rootTabs->removeTab(index);
    delete page;
    updateRootTabBar();
    updateActionStates();
}

void EipConfigWidget::updateDeviceTabTitle(EipDeviceItem *device)
{
    for (auto it = deviceRootPages.cbegin(); it != deviceRootPages.cend(); ++it) {
        if (it.value() && it.value() == device) {
            const int index = rootTabs->indexOf(it.key());
            if (index >= 0)
                rootTabs->setTabText(index, QStringLiteral("%1 (%2)").arg(device->ip, device->name));
            return;
        }
    }
}

bool EipConfigWidget::event(QEvent *event)
{
    // The IDE's window has a Delete entry of its own on the same key; two shortcuts on one key cancel
    // each other, so the key is taken before the shortcut map sees it. Text fields inside the editor
    // claim the key themselves before it gets here.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Delete)) {
        // Accepting the override makes Qt deliver the key as an ordinary key press, which
        // keyPressEvent then handles.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void EipConfigWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Delete)) {
        onDelete();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Finds the text field behind a focused widget. A spin box keeps its lineEdit() protected, so the
// field is looked up among its children. A combo box that is not editable has none and gives null.
static QLineEdit *lineEditOf(QWidget *w)
{
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line;
    if (qobject_cast<QAbstractSpinBox *>(w))
        return w->findChild<QLineEdit *>();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    return nullptr;
}

// Sends cut, copy or paste to the text field with the focus. True means the command has been used
// up; false leaves it to the caller, for example to act on devices. Any command other than "cut"
// or "copy" pastes.
bool EipConfigWidget::forwardEditCommand(const QString &command)
{
    QWidget *focus = QApplication::focusWidget();
    // isAncestorOf is false for the widget itself, hence the separate comparison. Focus outside
    // this editor is left alone.
    if (!focus || (focus != this && !isAncestorOf(focus)))
        return false;
    // A generic lambda, because the three editor classes have these methods in common but no
    // shared base class that declares them.
    auto run = [&command](auto *editor) {
        if (command == QLatin1String("cut"))
            editor->cut();
        else if (command == QLatin1String("copy"))
            editor->copy();
        else
            editor->paste();
        return true;
    };
    if (QLineEdit *line = lineEditOf(focus))
        return run(line);
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        return run(plain);
    if (auto *rich = qobject_cast<QTextEdit *>(focus))
        return run(rich);
    return false;
}

// ---- scene guard ----

SceneDetachGuard::SceneDetachGuard(QGraphicsView *view, QGraphicsScene *scene) : m_view(view), m_scene(scene)
{
    // Detaches only if the view really shows this scene. A nested guard finds the view without a
    // scene, does nothing, and leaves reattaching to the outer one. View and scene must outlive
    // the guard.
    if (m_view && m_scene && m_view->scene() == m_scene) {
        m_view->setScene(nullptr);
        m_detached = true;
    }
}

SceneDetachGuard::~SceneDetachGuard()
{
    if (!m_detached)
        return;
    // Delivers calls queued on the scene while no view is attached, so they are done before the
    // view sees the scene again. Reattaching first would let them reach the view later.
    QCoreApplication::sendPostedEvents(m_scene, QEvent::MetaCall);
    m_view->setScene(m_scene);
    m_view->viewport()->update();
}
