#pragma once

#include <ferrule/editor/EipCanvasItems.h>

#include <dunmeretool/ToolParameter.h>

#include <QList>
#include <QMap>
#include <QPointer>
#include <QTreeWidget>
#include <QWidget>

#include <functional>

class EipConnectionPage;
class EipDeviceItem;
class EipGeneralPage;
class EipInformationPage;
class EipIoMappingPage;
class Fieldbusplugins;
class IFieldbusMapService;
class IPlcConnectService;
class QAction;
class QComboBox;
class QDomDocument;
class QDomElement;
class QGraphicsLineItem;
class QGraphicsScene;
class QGraphicsTextItem;
class QLineEdit;
class QSplitter;
class QTabWidget;
class QToolBar;
class QUndoStack;
struct EipEdsDeviceInfo;
struct VoRuzeSessionEntry;
class QDomNode;
using VoRuzeSession = QList<VoRuzeSessionEntry>;

// The library tree of the bus editor; its items are dragged onto the canvas.
class EipDeviceTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

// What the internal clipboard keeps of one copied device.
struct ClipboardEntry
{
    QString name;
    QString edsPath;
    QString moduleName;
    QString version;
    bool fixIO = false;
    int laneOffset = 0;
    int slotOffset = 0;
};

// The EtherNet/IP editor of one scanner bus.
class EipConfigWidget : public QWidget
{
    Q_OBJECT
    // Readable by name for hosts that see the widget only through the plug-in interface.
    Q_PROPERTY(int downloadMode MEMBER downloadMode)
    Q_PROPERTY(int toolLanguage MEMBER toolLanguage)
public:
    explicit EipConfigWidget(QWidget *parent = nullptr);
    ~EipConfigWidget() override;

    // Canvas
    qreal laneY(int lane) const;
    qreal requiredBusRightX() const;
    qreal defaultCanvasHeight() const;
    void layoutBus();
    void syncBusEndHandles();
    void applyLaneVisibility();
    void placeDevice(EipDeviceItem *device, int lane, int slot);
    void moveDeviceToSlot(EipDeviceItem *device, int lane, int slot);
    int laneIndexAtY(qreal y) const;
    bool dropTargetAt(const QPointF &point, EipDeviceItem *except, int *lane, int *slot) const;
    EipDeviceItem *deviceAt(int lane, int slot, EipDeviceItem *except = nullptr) const;
    int maxSlotOnLane(int lane, EipDeviceItem *except = nullptr) const;
    QList<EipDeviceItem *> allDeviceItems() const;
    void attachDeviceItem(EipDeviceItem *device);
    void ensureLaneCount(int n);
    void normalizeLanes();
    bool findFirstFreeSlot(int &lane, int &slot) const;
    bool findNearestFreeSlot(const QPointF &scenePos, int &lane, int &slot, EipDeviceItem *except = nullptr) const;
    QList<DevicePlacement> capturePlacements() const;
    LayoutState captureLayoutState() const;
    bool isLaneCollapsed(int lane) const;
    void setLaneCollapsed(int lane, bool collapsed);

    // Editing
    EipDeviceItem *addDeviceFromPayload(const EipTreeDropPayload &payload, const QPointF &scenePos);
    EipDeviceItem *addScannedDevice(const QString &name, const QString &ip, const QString &edsPath,
                                    const QString &moduleName, const QString &version, bool fixIO);
    QString nextDefaultIp() const;
    void copyToClipboard(const QList<EipDeviceItem *> &devices);
    QPointF snapDevicePosition(EipDeviceItem *device, const QPointF &proposedPos);
    QList<EipDeviceItem *> selectedDevices() const;
    // Undo support
    void applyPlacements(const QList<DevicePlacement> &placements);
    void applyCollapsedFlags(const QByteArray &flags);
    void applyLayoutState(const LayoutState &state, const QList<EipDeviceItem *> &devices, bool removing);
    void setLaneCount(int n);
    QByteArray collapsedFlags() const;

    // Configuration file
    void saveToFold(const QString &folder);
    void loadFromFold(const QString &folder);
    void writeConfiguration(QDomDocument *document, QDomElement *root);
    void readConfiguration(const QDomElement &root);
    void clearBus();
    // Releases every binding of the bus and loads the empty configuration.
    void clearConfiguration();
    // Asks, then takes every device and line off the bus as one undo step.
    void deleteConfiguration();

    // Device tool: a whole session is one undo step; after the PLC download the couplers get theirs.
    void downloadAttachedDevices();

    // References for the AI chat: the frame path, "#device:" and the device number.
    QString deviceRefText(const EipDeviceItem *device) const;
    QStringList deviceRefsOf(const QList<EipDeviceItem *> &devices) const;
    QList<EipDeviceItem *> selectedDeviceRefItems(EipDeviceItem *activeDevice) const;
    EipDeviceItem *deviceFromRef(const QString &ref) const;
    QByteArray deviceDetailBytes(const QString &ref) const;
    bool sendDeviceRefsToAi(const QStringList &refs, EipDeviceItem *device, bool viaDrag);
    // Puts placed devices back onto their slots with their usual look.
    void snapDevicesToSlots(const QList<EipDeviceItem *> &devices);

    // Snapshots and target configurations
    void closeDevicePages(const QList<EipDeviceItem *> &devices);
    void showDeviceInPages(EipDeviceItem *device);
    void restoreVoRuzeSession(const VoRuzeSession &session);
    bool applyConfiguration(const QDomNode &root, QString *error = nullptr);

    // EDS library
    void populateDeviceTree();
    void loadTessorCatalog();
    void loadVendorEds();
    QTreeWidgetItem *addEdsDeviceToTree(const EipEdsDeviceInfo &info, const QString &edsPath,
                                        const QString &vendorFolder, bool select);
    bool importEdsFile(const QString &source, QString *libraryPath = nullptr, EipEdsDeviceInfo *info = nullptr,
                       QString *errorCode = nullptr, QString *errorMessage = nullptr);
    bool removeEdsFile(const QString &path);
    // Imports each file and reports the outcome in one message box.
    void importEdsFiles(const QStringList &files);
    void uninstallTreeItem(QTreeWidgetItem *item);

    bool forwardEditCommand(const QString &command);
    void updateActionStates();
    void updateRootTabBar();
    void updateDeviceTabTitle(EipDeviceItem *device);
    void recordDeviceChange(EipDeviceItem *device, std::function<void()> apply, const QString &text);
    void sizeLibraryPanel();
    // The library panel's width for a canvas splitter w pixels wide.
    static int libraryPanelWidth(int w);

    QTabWidget *rootTabs = nullptr;
    QWidget *canvasPage = nullptr;
    QMap<QWidget *, QPointer<EipDeviceItem>> deviceRootPages;
    QSplitter *mainSplitter = nullptr;
    QSplitter *canvasSplitter = nullptr;
    QWidget *libraryPanel = nullptr;
    EipDeviceTreeWidget *deviceTree = nullptr;
    QLineEdit *filterEdit = nullptr;
    EipGraphicsView *view = nullptr;
    QGraphicsScene *scene = nullptr;
    QGraphicsLineItem *backboneLine = nullptr;
    QGraphicsLineItem *backboneCap = nullptr;
    QGraphicsTextItem *busTitleItem = nullptr;
    QList<LaneEntry> lanes;
    double busRightX = 1000.0;
    double minContentHeight = 0;
    QWidget *pageArea = nullptr;
    QTabWidget *pageTabs = nullptr;
    QPointer<EipGeneralPage> generalPage;
    QPointer<EipConnectionPage> connectionPage;
    QPointer<EipIoMappingPage> ioMappingPage;
    QPointer<EipInformationPage> informationPage;
    QToolBar *toolBar = nullptr;
    QComboBox *zoomBox = nullptr;
    QList<ClipboardEntry> clipboard;
    int ipCounter = 0;
    int nextUniqueId = 0;
    QUndoStack *undoStack = nullptr;
    QList<EipBusEndHandle *> busEndHandles;
    bool suppressChangeRecording = false;
    QList<DevicePlacement> dragStartPlacements;
    bool snapPending = false;
    bool destroying = false;
    QAction *undoAction = nullptr;
    QAction *redoAction = nullptr;
    QAction *refreshAction = nullptr;
    QAction *copyAction = nullptr;
    QAction *cutAction = nullptr;
    QAction *pasteAction = nullptr;
    QAction *deleteAction = nullptr;
    QAction *importEdsAction = nullptr;
    QAction *uninstallEdsAction = nullptr;
    QAction *configToolAction = nullptr;
    QAction *zoomInAction = nullptr;
    QAction *zoomOutAction = nullptr;
    Fieldbusplugins *plugin = nullptr;
    QString configInstanceId;
    IFieldbusMapService *mapService = nullptr;
    IPlcConnectService *plcConnectService = nullptr;
    int downloadMode = 0;
    bool scanInProgress = false;
    // The scan polls the PLC at this pace; tests shorten it.
    int scanPollIntervalMs = 500;
    int toolLanguage = 25;

public slots:
    void openVoRuzeForDevices(EipDeviceItem *activeDevice);
    void onOpenVoRuze();
    void applyVoRuzeModulesSaved(QList<ModuleParameter> modules);
    void onImportEds();
    void onUninstallEds();
    void onDeviceTreeContextMenuRequested(const QPoint &pos);
    void onDeviceDroppedFromTree(EipTreeDropPayload payload, QPointF pos);
    void onDeviceTreeItemDoubleClicked(QTreeWidgetItem *item, int column);
    void onDeviceDoubleClicked(EipDeviceItem *item);
    void onDeviceMoved(double newX);
    void onDeviceMovedByMouse(EipDeviceItem *item, QPointF oldPos, QPointF newPos);
    void onBusLaneDoubleClicked(EipBusLaneItem *lane);
    void onBusRightEdgeDragged(double newRightX);
    void onCanvasContextMenu(const QPoint &pos);
    void setNotDownLoadToPlcForDevices(QList<EipDeviceItem *> devices, bool ignore);
    void setAllLanesCollapsed(bool collapsed);
    void deleteSelectedDevices(QList<EipDeviceItem *> devices);
    QList<EipDeviceItem *> devicesOnLane(int laneIndex) const;
    void redistributeDevicesTopToBottom(QList<EipDeviceItem *> devices, QList<int> targetLanes);
    void removeBusLaneAt(int laneIndex);
    void deleteBusLane(int laneIndex, bool keepDevices);
    void onRefresh();
    void onCopy();
    void onCut();
    void onPaste();
    void pasteAtScenePos(QPointF scenePos);
    void pasteAtLaneSlot(int lane, int slot);
    void onDelete();
    void onUndo();
    void onRedo();
    void onZoomIn();
    void onZoomOut();
    void addPage() {}
    void onZoomChanged(const QString &text);
    void onSceneSelectionChanged();
    void onDeviceIoMappingTopologyChanged();
    void onDeviceTreeFilterTextChanged(const QString &text);
    void onRootTabChanged(int index);
    void onRootTabCloseRequested(int index);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupToolBar();
    void setupDevicePages();
};

// Detaches the scene from the view for the lifetime of the guard.
class SceneDetachGuard
{
public:
    SceneDetachGuard(QGraphicsView *view, QGraphicsScene *scene);
    ~SceneDetachGuard();
private:
    QGraphicsView *m_view;
    QGraphicsScene *m_scene;
    bool m_detached = false;
};

QString eipConfigFilePath(const QString &folder);

// The AI chat is found by its widgets' names; nothing of it is linked.
bool isOverAiChatWindow(const QWidget *configWidget, const QPoint &point);
bool isOverAiChatInput(const QPoint &point);
QString aiDragBadgeText(int count);
QString aiDragLabel(const EipDeviceItem *device, int count);
QPixmap makeAiDragPixmap(const EipDeviceItem *device, int count, const QFont &font);

// The device tool knows a device by its module name, or by its name when it has none.
QString eipToolKey(const EipDeviceItem *device);
// The device tool's data folder below the application folder.
QString eipToolFolder();
void eipFillToolParameter(ToolParameter &parameter, const QList<EipDeviceItem *> &devices, int language);
