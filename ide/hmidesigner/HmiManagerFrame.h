#pragma once

#include <frames/FolderContentFrame.h>
#include <frames/Framebase.h>

#include "HmiAiFacade.h"
#include "HmiPlcPath.h"

#include <tavrel/HmiTheme.h>
#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/model/HmiPlcVarTags.h>
#include <tavrel/store/HmiProjectRename.h>
#include <tavrel/store/HmiPictureCommands.h>
#include <tavrel/store/HmiProjectStore.h>
#include <tavrel/store/HmiScreenCommands.h>

#include <QFuture>
#include <QHash>
#include <QSet>
#include <QJsonArray>
#include <QMap>
#include <QPointer>
#include <QPixmap>
#include <QPoint>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

class HmiAiTable;
class HmiProjectHistory;
class HmiDevice;
class HmiPreviewSession;
class PLCConnect;
class IpAddressEdit;
class QMenu;
class PLC;
class HmiScreenEditor;
class HmiScreenGallery;
struct HmiScreenWriteOutcome;
class ProjectMag;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QListWidget;
class QEvent;

class HmiManagerFrame;

// A widget of the HMI frame's pages. The frame of each PLC is made as a project opens, its pages seldom looked
// at: they are built at the first use of any of their widgets, or at the frame's first show, and then show the
// project as it is.
template <typename T>
class HmiPageWidget
{
public:
    explicit HmiPageWidget(HmiManagerFrame *frame) : m_frame(frame) {}
    HmiPageWidget &operator=(T *widget)
    {
        m_widget = widget;
        return *this;
    }
    T *get() const;
    operator T *() const { return get(); }
    T *operator->() const { return get(); }
    // The widget as it is, the pages built or not.
    T *built() const { return m_widget; }

private:
    HmiManagerFrame *m_frame;
    T *m_widget = nullptr;
};

// The IDE frame of one HMI project: the project in memory, its fifteen
// pages, and one screen editor per screen, template and dialog.
// Digests of pictures by path, each beside the bytes it was made from: the
// held copy keeps those bytes from changing in place, so a digest is reused
// only while the file map still shares exactly those bytes.
using HmiAssetDigests = QHash<QString, QPair<QByteArray, QByteArray>>;

class HmiManagerFrame : public Framebase, public FolderContentFrame, public HmiResourceAccess
{
    Q_OBJECT
public:
    HmiManagerFrame(PLC_Project *plcProject, QWidget *parent);
    // The frame of a stand-alone HMI device.
    HmiManagerFrame(HmiDevice *device, QWidget *parent);
    ~HmiManagerFrame() override;
    void setVisible(bool visible) override;

    HmiDevice *hmiDevice() const { return device; }
    PLC_Project *hmiPlcProject() const { return plcProject; }

    // Runtime settings, the pack and its transfer.
    bool preparePack(QString *error = nullptr);
    const QByteArray &preparedPack() const { return packBytes; }
    // The bytes of the pack just prepared; 0 with the reason when the pack cannot be sent.
    int preparedPackSize(QString *error);
    const QByteArray &uploadedPack() const { return uploadBytes; }
    void setUploadedPack(const QByteArray &bytes) { uploadBytes = bytes; }
    int downloadToDevice() override;
    int prepareDownloadData() override;
    int uploadFromDevice() override;
    int queryDeviceFile() override;
    void applyUploadedData() override;
    Q_INVOKABLE int downloadUsingConnect(PLCConnect *link);
    Q_INVOKABLE int downloadPack(PLCConnect *link) { return downloadUsingConnect(link); }
    Q_INVOKABLE QString resolveDownloadHost(QString *error);
    Q_INVOKABLE QString runtimeHost() const { return store.runtime().runtimeHost; }
    Q_INVOKABLE void setRuntimeHost(const QString &host);
    Q_INVOKABLE void startNewDevice(const QString &host, int httpPort);
    // The pack transfer port of the IDE's setting, 47891 unless moved.
    static int transferPort();
    Q_INVOKABLE int transferPortSetting() const { return transferPort(); }
    // Moves the IDE's setting (kept beside the transfer key, owner-only); the
    // error text, empty when stored.
    Q_INVOKABLE QString setTransferPort(int port);
    // The user's pack transfer key; every runtime the IDE starts gets it and
    // every pack download is signed with it.
    // The user's pack transfer key; empty, with the reason in problem, when it cannot be used.
    static QByteArray transferKey(QString *problem = nullptr);
    static void setTransferKeyFile(const QString &path);
    static bool isLocalPortListening(quint16 port);
    void openDownloadDialog();
    bool ensureLocalRuntime(QString *error);
    // application folder + "/palisade"; the folder and the wait step move for tests.
    static QString runtimeProgram();
    static void setRuntimeFolder(const QString &folder);
    static void setRuntimeWaitStep(int ms);
    bool downloadToLocalSimulation(bool startAtOnce, bool closeWhenDone, QString *error);

    // Users and their secrets; the dialog edits a copy.
    bool execUserDialog(QWidget *parent, HmiUser *user);
    bool checkUserSecretOnAccept(const QString &secret, const QString &kind, bool hadHash, bool typedSinceLoad,
                                 const QString &openedKind);

    // Paths of pages and rows for the AI chat.
    QString pageKeyOfTable(const QWidget *widget) const;
    QStringList selectedRowIds(const QTableWidget *table) const;
    QStringList aiPathsForSelectedRows(const QTableWidget *table) const;
    void enableListDrag(QTableWidget *table);
    bool aiChatShown() const;

    // Menus and screen order.
    Q_INVOKABLE void fillStartupMenu(QMenu *menu);
    Q_INVOKABLE QObject *openEditorForScreen(const QString &screenId) const;
    QMenu *buildTreeMenu();
    QMenu *buildScreenMenu(const QString &screenId);
    // 0 screens, 1 templates, 2 dialogs: the menu of a screen group in the project tree.
    QMenu *buildScreenListMenu(int kind);
    void screenListMenu(int kind);
    void moveScreen(const QString &screenId, int toIndex);
    int sameKindPosition(const QString &screenId, int *count) const;

    // Shared with the screen editors and the pages.
    HmiDocument screenDocument(const QString &screenId) const;
    QStringList validationWarnings(const QString &screenId);
    // The same findings, each with the screen and element it is of.
    QVector<HmiFinding> validationFindings(const QString &screenId);
    // The warnings of one screen made on a worker from a copy of the store as the open editors hold it.
    QFuture<QStringList> validationWarningsInBackground(const QString &screenId);
    // The screens whose file the panel would refuse: each named with the panel's reason.
    QStringList packBoundFindings();
    static QStringList packBoundFindingsOf(const HmiProjectStore &store);
    // What the pack's bounds and the project's review find, made on a worker from a copy of the store as the open
    // editors hold it while the window goes on drawing (it takes no input meanwhile).
    struct ProjectFindings
    {
        QStringList bounds;
        QStringList warnings;
    };
    ProjectFindings projectFindingsWithWindowDrawn();
    // While a load creates its editors, views and warnings wait for its end.
    bool loadingEditors() const { return creatingLoadedEditors; }
    HmiScreenGallery *galleryForTable(QTableWidget *table) const;
    // The list/thumbnail switch of the Screens, Templates and Dialogs pages,
    // one zoom for all of them, and their lazily drawn thumbnails.
    void initManagerViews();
    void setManagerViewMode(QTableWidget *table, bool preview, bool persist);
    void setThumbZoom(double zoom, bool persist);
    double thumbZoomValue() const { return thumbZoom; }
    QString managerViewKey(QTableWidget *table) const;
    // shownOnly: only the galleries shown now; one shown later is refreshed then.
    void refreshGalleryThumbnails(bool shownOnly = false);
    void processThumbnailQueue();
    QImage renderThumbnail(const QString &screenId) const;
    // The screen drawn over its template (when it has one) with the frame's project data.
    QImage renderScreenImage(const HmiDocument &document, int maxSide, QString *error = nullptr) const;
    quint64 thumbnailSignature(const QString &screenId) const;
    const QStringList &queuedThumbnails() const { return thumbnailQueue; }
    // Modal pickers of a project picture; the chosen path or empty.
    QString pickResource(QWidget *parent, const QString &current);
    QString pickSceneSvg(QWidget *parent, const QString &current);
    Q_INVOKABLE void attachTreeItem(QTreeWidgetItem *item);
    QList<int> searchMatchRows(QTableWidget *table, QRegularExpression *expression) const;
    QString currentPageAiPath() const;

    Q_INVOKABLE QString hmiRootDir() const;
    ProjectMag *ownerProject() const;
    Q_INVOKABLE QStringList screenIds() const;
    // "page", "template" or "popup".
    Q_INVOKABLE QString screenKind(const QString &screenId) const;
    // The frame follows a rename the document made or turned: the editors, the tree, the pages.
    void followRename(const HmiRename &rename);
    void refreshAllViews();
    void rebuildEditorCanvases();
    void syncUserSettingsControls();
    void applyCursorGuide(bool on);
    void setPreviewUserId(const QString &id);
    void notePreviewActivity();
    // The last preview activity, in milliseconds since the epoch.
    qint64 previewActivityTime() const { return previewLoginTime; }
    void setPreviewActivityTime(qint64 ms) { previewLoginTime = ms; }
    // Whether an operator write of the preview may go to var, and why not.
    bool canWriteTag(const QString &var, QString *reason = nullptr) const;
    bool checkPreviewIdle();
    void updatePreviewAlarms(const QHash<QString, QString> &values);
    const QVector<HmiAlarmRecord> &previewAlarmRecords() const { return activePreviewAlarms; }
    HmiPreviewSession *previewRuntime() const { return previewSession; }
    bool openScreen(const QString &screenId, bool previewNavigation, const QString &fromScreenId);
    bool previewGoBack(bool previewNavigation);
    bool saveRecipeFromValues(const QString &recipeId, const QHash<QString, QString> &values);
    QStringList plcVarNames() const;
    QStringList bindableVarNames() const;
    QString tagStatusVar(const QString &tagId) const;

    // Variable texts as the editors show, type, browse and bind them.
    QString tagVarName(const QString &text) const;
    // The name a stored tag is shown under: its PLC member path or its id.
    static QString shownTagName(const HmiTag &tag);
    QString varTypeOf(const QString &text) const;
    QList<HmiPlcPathInfo> plcVariableEntries(int limit) const;
    bool bindVariableText(const QString &input, const QString &need, QString *out);
    QString browsePlcVariable(const QString &need);
    void attachVarCompleter(QComboBox *combo);
    QString createTag(const QString &suggestion);
    void fillVarCombo(QComboBox *combo, const QString &var);
    QJsonArray aiVariableNames(int limit) const;

    // Connections, tags and trends in their dialogs.
    bool execConnectionDialog(HmiConnection *connection, QWidget *parent);
    QStringList driverVersions(const QString &driver) const;
    HmiAddressSchema addressSchemaForConnection(const HmiConnection &connection);
    bool execTagDialog(HmiTag *tag);
    bool editTagById(const QString &tagId);
    int tagIndexOfRow(int row) const;
    void cleanUnreferencedAutoTags();
    bool execTrendDialog(HmiTrendDef *trend);
    bool editTrendById(const QString &trendId);
    void addPenRow(QTableWidget *table, const QString &var, const QString &color);
    void setColorSwatch(QLabel *swatch, const QString &text);
    void pickPenColor(QLineEdit *edit, QLabel *swatch, QWidget *dialog);
    QString createTrend(const QString &suggestion);

    // Alarms, the script library and the global tasks in their dialogs.
    bool execAlarmDialog(HmiAlarmDef *alarm);
    QString createScript(const QString &suggestion);
    bool editScriptById(const QString &scriptId);
    bool execScriptLibDialog(Hmi::ScriptLibDef *script);
    bool execScriptSourceDialog(QString *source, const QString &name);
    bool checkScriptSource(const QString &name, const QString &source, QWidget *parent);
    bool execTaskDialog(Hmi::TaskDef *task);
    void fillTaskScriptCombo(QComboBox *combo, const Hmi::TaskDef &task);
    void refreshScriptsPage();
    void refreshTasksPage();

    // Lists as workbooks and print pages.
    bool exportSheetToExcel(QWidget *parent, const QString &caption, const QString &proposedFile,
                            const QString &sheetName, const QStringList &header, const QVector<QStringList> &rows);
    // Writes the workbook beside path and replaces path only when it was saved.
    bool writeSheetFile(QWidget *parent, const QString &path, const QString &sheetName, const QStringList &header,
                        const QVector<QStringList> &rows);
    bool importSheetFromExcel(QWidget *parent, const QString &caption, QStringList *header, QVector<QStringList> *rows,
                              QString *chosenPath = nullptr);
    bool readSheetFile(QWidget *parent, const QString &path, QStringList *header, QVector<QStringList> *rows);
    bool reportImportIssue(QWidget *parent, const QString &code);
    QString tableHtml(const QTableWidget *table) const;
    void printTable(QWidget *parent, QTableWidget *table, const QString &title);

    // Recipes with their parameter table.
    QString createRecipe(const QString &suggestion);
    bool editRecipeById(const QString &recipeId);
    bool execRecipeDialog(HmiRecipe *recipe);
    void appendRecipeRow(QTableWidget *table, const QString &var, const QString &value);
    // Fills the dialog's parameter table from a workbook; false when nothing changed.
    bool importRecipeSheet(QWidget *dialog, QTableWidget *table, const QString &path);

    // Resource files, the built-in scenes and skins, and the catalogue.
    bool writeResourceFile(const QString &path, const QByteArray &bytes);
    bool removeResourceFile(const QString &path);
    void refreshResourcesPage();
    void reloadComponentCatalog();
    QString ensureBuiltinScene(const QString &type, bool rebuildEditors);
    void purgeUnusedBuiltinScenes();
    QJsonArray addControlSkins(const QStringList &ids, bool rebuildEditors);
    QString openControlSkinGallery(QWidget *parent);
    QJsonArray skinGalleryEntries() const;
    // The resources removed since the last save, whose files the next save deletes.
    const QSet<QString> &pendingResourceRemovals() const { return removedResourcePaths; }

    // The assistant's view of the project: the index and the named content
    // parts read and written as JSON, the diagnostics and the resource files.
    AiFrameCapabilities aiCapabilities() const override;
    AiFrameReadResult aiReadContent(int startUnit, int endUnit, const AiFrameContext &context) override;
    AiFrameWriteResult aiWriteContent(const QString &content, const AiFrameContext &context) override;
    AiFrameLintResult aiCollectDiagnostics(ProjectMag *project, bool doBuild, const AiFrameContext &context) override;
    QJsonObject contentPartJson(const QString &part) const;
    static QJsonArray usersToAiJson(const QVector<HmiUser> &users);
    static QJsonObject scriptToAiJson(const Hmi::ScriptLibDef &entry);
    static QJsonObject taskToAiJson(const Hmi::TaskDef &task);
    static Hmi::ScriptLibDef scriptFromAiJson(const QJsonObject &object);
    static Hmi::TaskDef taskFromAiJson(const QJsonObject &object);
    QStringList availableDriverIds() const;
    bool aiWriteResource(const QString &path, const QByteArray &bytes, bool *created = nullptr,
                         QString *errorCode = nullptr, QString *message = nullptr);
    AiFramePatchResult aiEditResource(const QString &path, const QString &oldString, const QString &newString,
                                      bool replaceAll);
    AiFrameDeleteResult aiDeleteResource(const QString &path);
    AiFrameRenameResult aiRenameResource(const QString &path, const QString &newName) override;

    // Languages and locale strings.
    bool execLocaleStringDialog(QString *key, HmiLocaleRow *texts);
    void syncFromEditors();

    // Variable names against tags, PLC variables and soft devices.
    bool resolveBindingVar(HmiProjectEdit &store, const QString &name, QString *resolved, QStringList *messages);
    // The same for a name typed into a dialog, as a change of the project of its own: the tag it makes or none.
    bool resolveTypedVar(const QString &name, QString *resolved, QStringList *messages);
    bool resolveElementBindings(HmiProjectEdit &store, QVector<HmiElement> *elements, QStringList *messages);
    bool resolveProjectBindings(HmiProjectEdit &store, QStringList *messages);
    QVector<HmiPlcVarSnapshot> collectPlcVarEntries(const PLC_Project *plc, const QVector<HmiTag> *tags) const;
    PLC_Project *plcForConnection(const HmiConnection &connection) const;
    QString addressSchemaKey(const HmiConnection &connection) const;
    void refreshAddressSchema(const HmiConnection &connection);
    HmiAddressSchema cachedAddressSchema(const QString &key) const { return addressSchemas.value(key); }

    // The HMI project folder below a project or pack folder.
    bool saveProject(const QString &folder, QString *error, bool projectForm) override;
    bool loadProject(const QString &folder, QString *error) override;
    // A load that keeps the screen editors the main window showed: those
    // whose screens the folder still has are shown again, the current tab stays.
    bool reloadFromDisk(const QString &folder, QString *error) override;
    // Later saves take the files the pack copies (fonts) from this folder.
    void contentFolderMoved(const QString &folder) override;
    bool contentUnread() const override { return !failedLoadFolder.isEmpty(); }
    // Replaces the project with an uploaded pack's only when it reads whole, as one step of the project's history.
    bool takeUploadedProject(const QString &folder, QString *error);
    // Why the HMI is shown read-only: it did not read whole. Empty while it may be edited.
    QString readOnlyText() const;
    // Says why an edit is refused while read-only; false (nothing said) while editable.
    bool refusedWhileReadOnly();
    // Text typed into a screen editor's property row or a navigation cell and not finished is set aside: the
    // field shows the project again and writes nothing when it loses the focus.
    void setAsideUnfinishedText();
    // A change of the HMI project through its one write (a dialog's, an import's): refused whole, with the
    // reason shown, when a file it writes would grow past what the panel reads; whether it was taken.
    bool writeProject(const HmiChange &change);
    // The views follow each change the project took: the pages and the tree show the files it wrote.
    void showProjectChange(const HmiProjectChanged &change);
    // The project's own Undo and Redo on the frame's tool bar.
    HmiProjectHistory *history() const { return projectHistory; }
    void showWarning(const QString &text);
    // True for an empty refusal (a command taken); else shows it.
    bool shownRefusal(const QString &refusal);
    // Why no screen of that id may be made now (a read-only HMI, an id the panel refuses); false when one may.
    bool refusedScreenCreation(const QString &screenId, QString *refusal) const;
    QStringList contentFiles(const QString &projectFolder) const override;
    // The PLC's tags the bindings name, with the bindings naming them, taken into target as one change (a step
    // of its history under label); false with the reason when strict and a name does not resolve.
    bool materializePlcTags(HmiProjectStore &target, const QString &label, QString *error, bool strict);
    void refreshLocalesLanguageBox();
    void refreshRuntimePage();

    // Screens, templates and dialogs.
    HmiScreenEditor *createScreenEditor(const QString &screenId, const HmiDocument &document, bool exactId);
    // The editor of a screen the project lists, made with its tree item.
    HmiScreenEditor *showScreenEditor(const HmiDocument &document);
    // The editor of the screen a command made; none, with its refusal shown, when it refused.
    HmiScreenEditor *shownScreen(const HmiScreenCommandResult &made);
    void closeScreenEditor(const QString &screenId);
    // The open editors show each screen a change of the project changed as the project holds it, every listed
    // screen and no other has its editor (a turn's screen brought to the front), and the pictures it took away go
    // from the disk with the next save.
    void followStoreChange(const HmiProjectChanged &change);
    HmiScreenEditor *createTemplateScreen(const QString &screenId, const HmiDocument &source, bool makeDefault);
    HmiScreenEditor *duplicateScreen(const QString &screenId);
    HmiScreenEditor *saveScreenAsTemplate(const QString &screenId);
    void confirmDeleteScreen(const QString &screenId);
    Q_INVOKABLE bool deleteScreen(const QString &screenId);
    void renameScreenDialog(const QString &screenId);
    bool renameScreen(const QString &oldId, const QString &newId, QString *error);
    void exportScreenDialog(const QString &screenId);
    // notice, when given, says why the screen took another id than its file's own.
    bool importScreenFile(const QString &path, QString *error, QString *notice = nullptr);
    bool exportScreenFile(const QString &screenId, const QString &path, QString *error);
    HmiScreenEditor *ensureStartupScreen();
    // refusal, when given, says why no editor could be made.
    HmiScreenEditor *ensureScreenEditor(const QString &screenId, bool *created, const QString &kind,
                                        QString *refusal = nullptr);
    // The assistant's Create of a screen with its content: made and written as one step "New screen X", its
    // editor made; none when the write is refused (its answer in write) or no such screen may be made (refusal).
    QObject *aiCreateScreenWithContent(const QString &screenId, const QString &kind, const QString &content,
                                       AiFrameWriteResult *write, QString *refusal);
    // The pages and views after the assistant's write of a screen took the tags and connections it made.
    void showAssistantsWrite(const HmiScreenWriteOutcome &outcome);
    // The same for the project model, which does not know the editor class.
    Q_INVOKABLE QObject *ensureScreenEditorObject(const QString &screenId, bool *created, const QString &kind,
                                                  QString *refusal = nullptr);
    bool setStartupScreen(const QString &id);
    void setDefaultTemplate(const QString &id);
    bool applySceneComponent(HmiElement *element, bool copyBuiltin);
    void showNavMenu(const QPoint &pos);
    void moveNavRow(int delta);
    void refreshNavTable();
    // The table shown as the store keeps the navigation, and the reason told.
    void refuseNavEdit(const QString &refusal);

    // Fresh ids of new items, one generator per kind.
    QString newAlarmId(const QString &base) const;
    QString newConnectionId(const QString &base) const;
    QString newRecipeId(const QString &base) const;
    QString newScriptId(const QString &base) const;
    QString newTagId(const QString &base) const;
    QString newTaskId(const QString &base) const;
    QString newTrendId(const QString &base) const;
    QString newUserId(const QString &base) const;

    // The pages.
    void refreshListPages();
    void refreshTagGroups();
    void refreshTagsPage();
    // Whether the page shows the tags as tagRowsShown holds them but for the rows of changed (tag indexes):
    // false when it must be filled whole.
    bool tagRowsChangedSince(const QVector<HmiTag> &tags, const QString &group, bool showPlc,
                             const std::function<bool(const HmiTag &)> &shownOnPage, QVector<int> *changed);
    void refillTagRows(const QVector<int> &indexes);
    // The page's row shows the tag of index, under its own name or that of the first tag holding its id.
    void setTagRow(int row, int index, bool ownName);
    void refreshConnectionsPage();
    void refreshAlarmsPage();
    void refreshRecipesPage();
    void refreshTrendsPage();
    void refreshUsersPage();
    void refreshLocalesPage();
    void refreshScreensPage();
    void refreshTemplatesPage();
    void refreshDialogsPage();
    void refreshDefaultTemplateCombo();
    void refreshLanguageCombos();
    void syncGalleryItems(QTableWidget *table);
    void placeScreenItem(const QString &screenId);
    void reorderScreenGroup(const QString &kind);

    HmiProjectStore store;
    const QMap<QString, HmiScreenEditor *> &openEditors() const { return screenEditors; }
    QTabWidget *pageTabs() const { return tabs; }
    // Builds the pages unless they are built.
    void ensurePagesBuilt();
    bool pagesAreBuilt() const { return pagesBuilt; }
    QString previewUser() const { return previewUserId; }
    const QString &previewUserIdRef() const { return previewUserId; }
    const HmiCatalog &componentCatalog() const { return catalog; }
    const HmiTheme &frameTheme() const { return theme; }
    QTreeWidgetItem *screenTreeItem(const QString &id) const { return screenTreeItems.value(id); }
    QTreeWidgetItem *groupItem(const QString &kind) const;

    HmiPageWidget<HmiAiTable> screenTable{this};
    HmiPageWidget<HmiAiTable> templateTable{this};
    HmiPageWidget<HmiAiTable> dialogTable{this};
    HmiPageWidget<HmiAiTable> alarmTable{this};
    HmiPageWidget<HmiAiTable> recipeTable{this};
    HmiPageWidget<HmiAiTable> trendTable{this};
    HmiPageWidget<HmiAiTable> userTable{this};
    HmiPageWidget<HmiAiTable> tagTable{this};
    // The tags as the Tags page last showed them, of which connection and whether with the PLC's: a refresh
    // refills only the rows of the tags changed since.
    struct TagRowsShown
    {
        QVector<HmiTag> tags;
        QString group;
        bool plc = false;
        bool valid = false;
        // Of each tag index, the row the page filled it into (-1: not shown); sorting moves rows since.
        QVector<int> filledRow;
    } tagRowsShown;
    HmiPageWidget<HmiAiTable> taskTable{this};
    HmiPageWidget<HmiAiTable> scriptTable{this};
    HmiPageWidget<HmiAiTable> connectionTable{this};
    HmiPageWidget<HmiAiTable> localeTable{this};
    HmiPageWidget<HmiAiTable> resourceTable{this};
    HmiPageWidget<QTableWidget> navTable{this};
    HmiPageWidget<QTabBar> tagConnectionBar{this};
    HmiPageWidget<QCheckBox> showPlcMappedCheck{this};
    HmiPageWidget<QComboBox> startupCombo{this};
    HmiPageWidget<QComboBox> defaultTemplateCombo{this};
    HmiPageWidget<QComboBox> defaultLanguageCombo{this};
    HmiPageWidget<QComboBox> startupLanguageCombo{this};
    HmiPageWidget<QComboBox> historyLanguageCombo{this};
    HmiPageWidget<QLineEdit> projectIdEdit{this};
    HmiPageWidget<QSpinBox> alarmHistoryMaxSpin{this};
    HmiPageWidget<QCheckBox> keepAlarmHistoryCheck{this};
    HmiPageWidget<QSpinBox> operationLogLimitSpin{this};
    HmiPageWidget<QCheckBox> keepOperationLogCheck{this};
    HmiPageWidget<QComboBox> keyboardCombo{this};
    HmiPageWidget<IpAddressEdit> deviceAddressEdit{this};
    HmiPageWidget<QLineEdit> unlockPasswordEdit{this};
    HmiPageWidget<QCheckBox> requireLoginCheck{this};
    HmiPageWidget<QSpinBox> guestLevelSpin{this};
    HmiPageWidget<QSpinBox> inactivityTimeoutSpin{this};

public slots:
    void openManagerTriggered();
    void downloadHmiTriggered();
    void reloadRuntimeTriggered();
    void uploadHmiTriggered();
    void simulateHmiTriggered();
    bool startLocalSimulation(QString *error = nullptr);
    bool simulationContractBlocks(QString *error = nullptr);
    void validateProjectTriggered();
    void communicationSettingsTriggered();
    void exportPackTriggered();
    bool exportCosimPackFile(const QString &path, QString *error = nullptr);
    void openPackFolderTriggered();
    void applyRuntimeEdits();
    // Stores the salted hash of the typed transfer unlock password in the
    // private settings of the runtimes this user runs on this machine.
    void setLocalUnlockPasswordTriggered();
    void treeMenu();
    void sendCurrentTabToAi();
    void sendSelectedRowsToAi();
    void addUserTriggered();
    void editUserTriggered();
    void deleteUserTriggered();
    void applyUserSettingsEdits();
    void screenTreeMenu(const QString &screenId);
    void addConnectionTriggered();
    void editConnectionTriggered();
    void deleteConnectionTriggered();
    void addTagTriggered();
    void editTagTriggered();
    void deleteTagTriggered();
    void editTrendTriggered();
    void addTrendTriggered();
    void deleteTrendTriggered();
    void addAlarmTriggered();
    void editAlarmTriggered();
    void deleteAlarmTriggered();
    void addScriptTriggered();
    void editScriptTriggered();
    void deleteScriptTriggered();
    void addTaskTriggered();
    void editTaskTriggered();
    void deleteTaskTriggered();
    void addLocaleLanguageTriggered();
    void removeLocaleLanguageTriggered();
    void addLocaleTriggered();
    void editLocaleTriggered();
    void deleteLocaleTriggered();
    void applyDefaultLangEdits();
    void exportAlarmsTriggered();
    void exportLocalesTriggered();
    void exportTagsTriggered();
    void exportUsersTriggered();
    void importAlarmsTriggered();
    void importLocalesTriggered();
    void importTagsTriggered();
    void importUsersTriggered();
    void printAlarmsTriggered();
    void printLocalesTriggered();
    void printTagsTriggered();
    void printUsersTriggered();
    void addRecipeTriggered();
    void editRecipeTriggered();
    void deleteRecipeTriggered();
    void importResourceTriggered();
    void deleteResourceTriggered();
    void addGalleryResourceTriggered();
    void showAssetHoverPreview();
    void hideAssetHoverPreview();
    void duplicateSelectedScreen();
    void newScreenTriggered();
    void newTemplateTriggered();
    void newDialogTriggered();
    void importScreenTriggered();
    void exportSelectedScreen();
    void openSelectedTemplate();
    void setDefaultTemplateTriggered();
    void deleteSelectedTemplate();
    void onStartupChanged(int index);
    void onDefaultTemplateChanged(int index);
    void applyNavEdits();
    // A cell of the Navigation page changed by the user: taken into the navigation, or refused with the reason.
    void takeNavCell(QTableWidgetItem *cell);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Tells the project's inventory whether the HMI folder at path was read whole.
    void noteReadInInventory(const QString &path);
    struct SearchBar
    {
        QLineEdit *edit = nullptr;
        QToolButton *caseButton = nullptr;
        QToolButton *wholeWordButton = nullptr;
        QToolButton *regexButton = nullptr;
        QLabel *countLabel = nullptr;
        int currentMatch = -1;
    };
    struct ManagerView
    {
        QStackedWidget *stack = nullptr;
        HmiScreenGallery *gallery = nullptr;
        QToolButton *listButton = nullptr;
        QToolButton *previewButton = nullptr;
    };

    void buildPages();
    // The navigation cell being edited closes as Escape closes it, its text not written.
    void setAsideNavEdit();
    // Every page shows the store.
    void refreshPages();
    void showStore(HmiProjectStore &&loaded);
    // The banner, the pages' editing controls and the editors follow whether the HMI is read-only.
    void showReadOnlyState();
    QWidget *addPage(const QString &text, const QString &key);
    void installSearchBar(QHBoxLayout *row, QTableWidget *table);
    void installGalleryViews(QWidget *page, QBoxLayout *pageLayout, QTableWidget *table, QHBoxLayout *row);
    void addAiButtons(QHBoxLayout *row, bool withSelected);
    QRegularExpression searchPattern(QTableWidget *table) const;
    bool searchPatternInvalid(QTableWidget *table) const;
    void applyPageSearch(QTableWidget *table);
    void stepPageSearch(QTableWidget *table, int step);
    void reapplySearchFilter(QTableWidget *table);
    void openScreenFromTable(QTableWidget *table);
    void openSelectedDialog();
    void deleteSelectedDialog();
    void previewFromStartup();
    HmiDocument currentScreenDocument(const QString &screenId) const;
    bool appliedTemplate(const HmiDocument &document, HmiDocument *templateDocument) const;
    void forgetThumbnail(const QString &screenId);
    // The list tables' look, context menus and drag sources; runs once per frame.
    void setUpListPages();
    void styleListTable(QTableWidget *table);
    void installListContextMenu(QTableWidget *table, const QString &text, const std::function<void()> &slot);
    void galleryTableMenu(QTableWidget *table, const QPoint &pos, const QString &text,
                          const std::function<void()> &slot);
    void listTableMenu(QTableWidget *table, const QPoint &pos, const QString &text, const std::function<void()> &slot);
    void ensureFolderItems();
    QTreeWidgetItem *makeFolderItem(const QString &text, const std::function<void()> &action);
    void addScreenTreeItem(HmiScreenEditor *editor);
    void activateEditor(HmiScreenEditor *editor);
    int currentConnectionIndex();
    bool editTagAt(int index);
    void selectTagGroup(const QString &connectionId);
    bool editTrendAt(int index);
    void createPenVariable(QTableWidget *table);
    void refreshRecipeRow(QTableWidget *table, int row, const QString &var, const QString *value);
    QString copyChosenSkin(const QString &chosenId, bool rebuildEditors);
    // Writes store as the pack in hmiFolder and removes the resource files removed from it.
    static bool writePack(HmiProjectStore &store, const QSet<QString> &removedResources, const QString &hmiFolder,
                          bool projectForm, QString *error);
    void trackResourceHover(QEvent *event);
    bool acceptDialogId(const QString &id);
    int currentListRow(QTableWidget *table, int count, const QString &missing);
    bool checkPenVariables(QTableWidget *table, QStringList *resolved);
    bool askAddressConflict(const QString &message, const QString &existingId, const QString &existingType,
                            const QString &need, QString *out);
    void registerEditor(HmiScreenEditor *editor);
    void unregisterEditor(HmiScreenEditor *editor);
    QString plcNameForTags() const;
    bool resolveNameInPlace(HmiProjectEdit &store, QString *name, const QString &place, QStringList *messages);
    bool runNewScreenDialog(const QString &title, const QString &idLabel, const QString &seed,
                            const std::function<std::function<void()>(QFormLayout *)> &extraRows, QString *id,
                            QString *description);

    QWidget *dialogParent();
    void afterResourceChange();
    AiFrameWriteResult aiWriteSvgContent(const QString &content, bool upsert, const HmiResourcePath &resource);
    // The users table's current row, or -1 after saying "Select a user first.".
    int selectedUserRow();
    // The thirteen list tables with their page keys, in page order.
    QList<QPair<QTableWidget *, QString>> aiTables() const;
    // What a write of the project writes: a copy of it with what the write derives (the PLC's tags taken in,
    // the local connection); none, with the reason, when a write would be refused.
    std::optional<HmiProjectStore> writtenStore(bool projectForm, QString *error);
    // What a pack is built from, copied off the frame so that a worker may build it.
    struct PackSource
    {
        HmiProjectStore store;
        QString root;
        QString descriptionFolder;
        QHash<QString, QString> driverPaths;
    };
    PackSource packSource(const HmiProjectStore &written) const;
    // Saves the pack form below packRoot and adds its plug-ins; it touches nothing of the frame.
    static bool buildPackFolder(PackSource source, const QString &packRoot, QString *hmiFolder, QString *error);
    // The zipped pack, built on a worker while the window goes on drawing; empty with the reason on failure.
    static QByteArray zippedPack(const PackSource &source, QString *error);
    QWidget *menuParent() const;

    PLC_Project *plcProject = nullptr;
    HmiDevice *device = nullptr;
    QByteArray packBytes;
    // Why the last preparation refused the pack; empty when it was prepared or never asked for.
    QString packRefusal;
    QByteArray uploadBytes;
    // Ids (lower case) of users whose secret was typed since the project was loaded.
    QSet<QString> typedSecretUsers;
    QTreeWidgetItem *treeItem = nullptr;
    QTreeWidgetItem *screensGroupItem = nullptr;
    QTreeWidgetItem *templatesGroupItem = nullptr;
    QTreeWidgetItem *dialogsGroupItem = nullptr;
    HmiCatalog catalog;
    HmiTheme theme;
    QHash<QString, HmiAddressSchema> addressSchemas;
    QMap<QString, HmiScreenEditor *> screenEditors;
    QMap<QString, QTreeWidgetItem *> screenTreeItems;
    HmiPageWidget<QTabWidget> tabs{this};
    QHash<QTableWidget *, ManagerView> managerViews;
    bool selectionSyncGuard = false;
    bool viewModeGuard = false;
    bool zoomGuard = false;
    double thumbZoom = 1.0;
    QHash<QString, QPair<quint64, QPixmap>> thumbnailCache;
    mutable HmiAssetDigests assetDigests;
    QStringList thumbnailQueue;
    QTimer *thumbnailTimer = nullptr;
    QTimer *galleryRefreshTimer = nullptr;
    // While the simulation starts the gallery draws no thumbnail (a large screen's holds the window); what it was
    // asked meanwhile is drawn after.
    int galleryHolds = 0;
    bool galleryAskedWhileHeld = false;
    QHash<QTableWidget *, SearchBar> searchBars;
    QLabel *hoverLabel = nullptr;
    QTimer *assetHoverTimer = nullptr;
    int hoveredResourceRow = -1;
    QPoint lastHoverGlobalPos;
    QSet<QString> removedResourcePaths;
    // The pictures as the last change followed left them.
    QHash<QString, QByteArray> shownAssets;
    QStringList previewHistory;
    QString previewUserId;
    qint64 previewLoginTime = 0;
    QHash<QString, bool> previewAlarmStates;
    QVector<HmiAlarmRecord> activePreviewAlarms;
    HmiPreviewSession *previewSession = nullptr;
    // The folder that did not read whole and why: the HMI is read-only until a load reads one whole.
    QString failedLoadFolder;
    // The HMI as read while the only change since is the Home page the designer made for an HMI read without
    // screens: the project's save writes it as read, so that opening a project is no change of it.
    std::optional<HmiProjectStore> storeAsRead;
    bool creatingLoadedEditors = false;
    HmiProjectHistory *projectHistory = nullptr;
    QTimer *resourcesRefreshTimer = nullptr;
    bool pagesBuilt = false;
    QString failedLoadError;
    QLabel *readOnlyBanner = nullptr;
    // The pages' editing controls disabled while read-only, enabled again once the HMI reads whole.
    QList<QPointer<QWidget>> readOnlyControls;
};

template <typename T>
T *HmiPageWidget<T>::get() const
{
    m_frame->ensurePagesBuilt();
    return m_widget;
}

class PLC_DataType;
class PLCConstValueEdit;
// A recipe value as the literal of a PLC data type, and back from its editor.
QString hmiRecipeValueToPlcText(const PLC_DataType &type, const QString &value);
QString hmiRecipeValueFromCell(const PLCConstValueEdit *editor);

// One scene of the built-in gallery.
struct HmiSceneCatalogEntry
{
    QString file;
    QString title;
    QString description;
};
QVector<HmiSceneCatalogEntry> builtinSceneCatalog();
// The catalogued scenes that exist, in catalogue order, then the other files.
QVector<HmiSceneCatalogEntry> hmiSceneGalleryListing();
QIcon hmiListModeIcon();
QIcon hmiThumbnailModeIcon();
QString builtinSceneResourcePath(const QString &type);
QString hmiResourceKind(const QString &path);
QString hmiFormatFileSize(qint64 bytes);
QPixmap hmiAssetPixmap(const QByteArray &bytes, const QString &path);
bool hmiIsUnchangedBuiltinScene(const QHash<QString, QByteArray> &files, const QString &path);
quint64 hmiDocumentSignature(const HmiDocument &document);
void hmiMixAssetSignature(quint64 *signature, const HmiDocument &document, const QHash<QString, QByteArray> &files,
                          HmiAssetDigests *digests = nullptr);
// The "Browse PLC variables" filter: a top-level row stays when one of its columns holds the text.
void hmiFilterVariableRows(QTreeWidget *tree, const QString &filterText);
// Where the hover preview opens: beside the mouse, turned left or up at the area's edges.
QPoint hmiHoverPopupPosition(const QPoint &mouse, const QSize &popup, const QRect &area);
void hmiFillSkinGalleryList(QListWidget *list, const QJsonArray &entries, const QString &filterText,
                            const QString &preferredId);

// The soft-device areas of a PLC that a PLC-local connection reaches.
HmiAddressSchema hmiPlcSoftDeviceSchema(const PLC *plc);
