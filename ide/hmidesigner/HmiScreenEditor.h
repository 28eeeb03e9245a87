#pragma once

#include "HmiIds.h"
#include "HmiPropertyEdits.h"
#include "HmiPropertyTree.h"

#include <frames/Framebase.h>
#include <project/RunningCommands.h>

#include <tavrel/HmiTheme.h>
#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/editor/HmiPropertyMeta.h>
#include <tavrel/model/HmiModel.h>
#include <tavrel/model/HmiScreenWeigher.h>
#include <tavrel/store/HmiFinding.h>

#include <QHash>
#include <QItemSelection>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <optional>
#include <utility>

class HmiBackgroundReview;
class HmiCanvasView;
class HmiEditorPreviewHost;
class HmiManagerFrame;
class HmiOutlineList;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QPlainTextEdit;
class QToolBar;
class QTreeWidget;

// The frame that edits one screen, template or popup dialog of an HMI
// project: palette and outline on the left, the canvas in the middle, the
// property panel on the right; each edit is a step of the project's one history.
class HmiScreenEditor : public Framebase
{
    Q_OBJECT
    friend class HmiEditorPreviewHost;

public:
    HmiScreenEditor(PLC_Project *plc, HmiManagerFrame *managerFrame, QWidget *parent);
    ~HmiScreenEditor() override;

    void setCatalog(const HmiCatalog &catalog);
    void setTheme(const HmiTheme &theme);
    void setAssetBytes(const QHash<QString, QByteArray> *assets);
    void setDocument(const HmiDocument &document);
    // The editor's name, title and folder for the screen's id and kind.
    void showPlace();
    const HmiDocument &currentDocument() const { return document; }
    // While reason is not empty the screen is only shown: the banner says why, the editing actions are off
    // and an edit that reaches the document is taken back at once and refused in the banner.
    void setReadOnly(const QString &reason);

    // The assistant reads the screen as an index or in detail and writes it
    // whole or merged by element id, as one undo step or not at all.
    AiFrameCapabilities aiCapabilities() const override;
    AiFrameReadResult aiReadContent(int startUnit, int endUnit, const AiFrameContext &context) override;
    AiFrameWriteResult aiWriteContent(const QString &content, const AiFrameContext &context) override;
    AiFrameDeleteResult aiDeleteFrame(ProjectMag *project) override;
    AiFrameLintResult aiCollectDiagnostics(ProjectMag *project, bool doBuild, const AiFrameContext &context) override;
    QJsonObject aiElementJson(const HmiElement &element) const;

    // The one refresh after every change of the document.
    void rebuildCanvas();
    void updateStatus();
    void refreshPreviewUsers();
    void showPopupDocument(const HmiDocument &popup);
    void setCursorGuide(bool on);
    // The status line recounts its warnings at its next update, off the window's thread.
    void markWarningsDirty() { warningsDirty = true; }
    // Keeps this screen's findings of the project's warnings and updates the status.
    void setProjectWarnings(const QVector<HmiFinding> &all);

    // Writes the edit that took the screen from before (its edit base, hmiEditBase) into the project as one step
    // of its history, labelled text, when the screen's file changed; a change the project refuses (one past what
    // the panel reads) is taken back and the window says why. Whether the project took it.
    bool commitEdit(const HmiDocument &before, const QString &text);
    // The project's document of this screen shown after another road or a turn of the history changed it, the
    // elements still there kept selected. tablesChanged: the change wrote the project's tables too (a tag, an
    // alarm, a text), which the items draw from; else the items the change left alone are not drawn again.
    void showStoreDocument(const HmiDocument &stored, bool tablesChanged);
    HmiManagerFrame *frame() const;
    // While its own edit is being written into the project.
    bool writingToProject() const { return writing; }
    // Its screen is gone: from now on its rows write nothing and ask nothing.
    void retire();
    // Text typed into the focused row and not finished is set aside: the tree shows the document again.
    void setAsideUnfinishedEdit();
    // It goes once its own code has returned: a question, menu or dialog of its own may still be open.
    void deleteWhenIdle();

    // The change the caller makes to the whole document as one step; none when it changes nothing.
    void editDocument(const QString &undoText, const std::function<void(HmiDocument &)> &change);
    void alignSelected(int mode);
    void arrangeSelected(int mode);
    void nudgeSelected(int dx, int dy);
    QStringList selectedElementPaths() const;
    bool sendScreenToAi();
    bool sendSelectedToAi();

    // The property panel: the tree of the selection, rebuilt from the
    // document; every row writes back through one apply.
    // A hidden editor builds its palette and tree when it is next shown, or
    // when they are asked for.
    void rebuildPropertyTree();
    QTreeWidget *propertyTree() const;
    QWidget *propertyPanel() const;
    const QSet<QString> &collapsedPropertySections() const { return collapsedSections; }
    QString comboVariable(const QComboBox *combo) const;
    QStringList bindableVarNames() const;
    QStringList bindableVarNamesFor(HmiVarTypeFilter filter) const;
    QString varTypeOf(const QString &name) const;
    void pickColor(QLineEdit *field);
    void editStateTable(QLineEdit *field);
    void editColorRanges(QLineEdit *field);
    void editPoints(QLineEdit *field);
    void editChartSeries(QLineEdit *field);
    void editSceneDrivers(QPlainTextEdit *field);
    // The Browse and Project buttons of a picture row.
    void browseImageFile(QLineEdit *field);
    void pickProjectImage(QLineEdit *field);
    void commitBindingText(QComboBox *combo);
    void browseBindingVariable(QComboBox *combo);
    void createTagForBinding(QComboBox *combo);
    // The New buttons of the trend, recipe (kind "trend" or "recipe") and script rows.
    void createTrendOrRecipe(QComboBox *combo, const QString &kind);
    void createScriptForRow(QComboBox *combo);
    const QHash<QString, QString> &previewValueTable() const { return previewValues; }

    // The editor's own preview, used while the canvas runs no session.
    void setPreviewOn(bool on);
    bool previewRunning() const { return previewOn; }
    bool writePreviewValue(const QString &var, const QString &text, bool clamp);
    void togglePreviewValue(const QString &var);
    void runElementActions(const HmiElement &element, const QString &event, bool allowConfirm);
    void executePreviewAction(const HmiAction &action);
    void runPreviewScript(const QString &text);
    void runScreenScript(const QString &event);
    const HmiElement *findPreviewElement(const QString &id) const;
    void closePreviewPopup();
    bool previewLogin(const QString &preset);
    void previewLogout();
    QString sessionPrompt(const QString &text, bool password);
    QString showKeypad(const QString &title, const QString &text, bool password, bool textMode);

    HmiCanvasView *canvasView() const { return canvas; }
    HmiOutlineList *outlineList() const { return outline; }
    QWidget *paletteWidgetHost() const;
    QLineEdit *paletteFilterEdit() const { return paletteFilter; }
    QAction *cursorGuideToggle() const { return cursorGuideAction; }
    QComboBox *previewUserCombo() const { return previewUserBox; }
    QCheckBox *previewCheckBox() const { return previewCheck; }
    // The screen's warnings as the project stands: a review still running is waited for.
    const QStringList &screenWarnings() const;

    void copy() override;
    void paste() override;
    void cut() override;
    void deleteItem() override;
    void onActive(bool active) override;
    QString cursorPositionText() const override;
    QString statusInfoText() const override;

signals:
    void documentChanged();

public slots:
    void onDropped(const QString &type, const QPointF &scenePos);
    void onSelectionChanged();
    void onGeometryCommitted();
    void onGridToggled(bool on);
    void onDeleteClicked();
    void duplicateSelected();
    void selectAllElements();
    void onZoomChanged(double zoom);
    void onCanvasContextMenu(const QPoint &pos);
    void onOutlineSelectionChanged();
    void onTextEditRequested(const QString &elementId);
    void groupSelected();
    void ungroupSelected();
    void rotateSelected(int deltaDeg);
    void flipSelected(bool horizontal);
    void copyStyle();
    void pasteStyle();
    void onPaletteItemActivated(QListWidgetItem *item);
    void onPaletteFilterChanged(const QString &text);
    void onOutlineContextMenu(const QPoint &pos);
    void onOutlineReordered();
    void selectSameType();
    void zoomToSelection();
    void toggleLockSelected();
    void toggleVisibleSelected();
    void renameSelectedId();
    void applyPropertyTree();
    void onPreviewToggled(bool on);
    void onPreviewValueEdited(const QString &varName, const QString &value);
    void onPreviewInteract(const QString &elementId, const QPointF &localPos);
    void onPreviewReleased(const QString &elementId);
    void onPreviewTick();
    void onPreviewUserChanged(int index);
    void addActionRow();
    void removeLastAction();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void forgetRowUnderMenu();
    void composeStatusTexts();
    void settleWarnings() const;
    static QStringList alignModeTexts();
    QToolBar *createToolBar(const QString &title, const QString &key);
    QAction *addToolAction(QToolBar *bar, const QString &text, const QIcon &icon, const std::function<void()> &run);
    void onCursorGuideToggled(bool on);
    void loadTemplateDocument();
    void handStoreTablesToCanvas();
    // The refresh after an edit of elements alone: the store's tables the items read are as they were,
    // and handing them anew would redraw every item of the screen.
    void showEditedElements();
    // The edited elements shown with those ids selected (the copies a paste or a duplicate added): the outline's
    // rows show that selection once, not first the selection before.
    void showEditedElementsSelecting(const QStringList &ids);
    void fillPreviewUserCombo();
    void refreshPalette();
    void buildPalette();
    void buildPropertyTree();
    void fillPropertyRows(PropTreeBuilder &builder, const QStringList &selection, const HmiElement *element);
    void parkPropertyTree(QTreeWidget *tree);
    void discardPropertyTree(QTreeWidget *tree);
    void dropKeptPropertyTrees();
    QTreeWidget *shownPropertyTree() const;
    void refreshOutline();
    QString outlineText(const HmiElement &element) const;
    void showSelectionInOutline(const QStringList &ids);
    void expandSelectionToGroups();
    void syncOutlineSelection();
    void reorderFromOutline();
    void afterSelectionChange();
    QStringList outlineAiPaths() const;
    bool aiChatVisible() const;
    bool sendPathsToAi(const QStringList &paths);
    void selectOnCanvas(const QStringList &ids);
    // New elements of paste and duplicate: offset, fresh ids, groups and z
    // above all, appended; their ids in order.
    QStringList appendFreshCopies(const QVector<HmiElement> &sources);
    void remapGroupIds(int firstCopy);
    // The document's elements of those ids, found through one index (few ids: one pass over the screen).
    // Read through the first, the document's list stays shared with the undo history and the weighers; the
    // second is for an edit, whose first write copies it.
    QVector<const HmiElement *> elementsOf(const QStringList &ids) const;
    QVector<HmiElement *> elementsToEdit(const QStringList &ids);
    QVector<int> placesOf(const QStringList &ids) const;
    // The variables the elements' bindings and actions name that this HMI cannot bind.
    QStringList tagsLackedBy(const QVector<HmiElement> &elements) const;
    bool isLocked(const HmiElement &element) const;
    void seedPreviewValues();
    void seedTrendPenValues(const HmiDocument &source);
    void attachPreviewSession();
    void followSessionValues();
    HmiPropertyValues propertyValues(QWidget *root) const;
    void applyTreeTo(QWidget *root, const QStringList &selection, bool reselect);
    // The tree's values, once written, as what the shown tree shows.
    void noteTreeShows(QWidget *root);
    void showHeldValues();
    bool applyPendingEdit(QWidget *oldTree);
    void buildScreenRows(PropTreeBuilder &builder);
    void buildElementRows(PropTreeBuilder &builder, const HmiElement &element);
    void buildSelectionRows(PropTreeBuilder &builder, int count);
    void buildPreviewRows(PropTreeBuilder &builder);
    void addPropRow(PropTreeBuilder &builder, const HmiElement &element, const HmiComponentInfo *info,
                    const QString &key);
    QComboBox *makeBindCombo(QWidget *parent, const QString &name, HmiVarTypeFilter filter, const QString &var);
    void fillBindCombo(QComboBox *combo, HmiVarTypeFilter filter, const QString &var);
    void fillScriptCombo(QComboBox *combo, const QString &scriptId, const QString &inlineSource);
    QWidget *makeScriptPickerRow(QComboBox *combo, QWidget *parent);
    QWidget *makeVarPickerRow(QComboBox *combo, QWidget *parent);
    QWidget *makeIdPickerRow(QComboBox *combo, const QString &kind, QWidget *parent);
    void editListField(QLineEdit *field, const QString &defaultName, const std::function<bool(QString *)> &runDialog);
    QWidget *locateField(const QString &name, QWidget *fallback) const;
    QString imageKeyOf(const QLineEdit *field, bool *sceneMode) const;
    void writeImageProperty(QLineEdit *field, const QString &key, const QString &path);
    void editSelected(const QString &undoText, const std::function<void(HmiElement &)> &change,
                      bool skipLocked);

    // The editor's own code on the stack, which may wait in a nested event loop (a question, a menu, a dialog).
    RunningCommands ownCode;
    using AtWork = RunningCommands::Scope;
    bool retired = false;

    QPointer<HmiManagerFrame> managerFrame;
    // The line row whose end came while a menu was open over it: Qt tells a line edit's end once per edit.
    QPointer<QWidget> rowUnderMenu;
    HmiDocument document;
    // Where the elements of many selected ids are: kept from one edit of them to the next.
    mutable HmiElementPlaces elementPlaces;
    HmiDocument templateDocument;
    HmiDocument popupDocument;
    bool popupShown = false;
    bool writing = false;
    // While the project's document is being shown, text left unfinished in the tree is not written back: the
    // tree's other rows hold the screen as it stood before the change.
    bool showingStore = false;
    HmiCatalog catalog;
    HmiTheme theme;
    const QHash<QString, QByteArray> *resourceCache = nullptr;
    QHash<QString, QString> previewValues;
    bool previewOn = false;
    int previewTickCount = 0;
    bool attachingSession = false;
    QHash<QString, QString> sessionValuesSeen;
    bool syncing = false;
    // The tree's values are being written: the refusal's box takes the focus from the row, whose end of entry then
    // is no second edit.
    bool applyingTree = false;
    HmiCanvasView *canvas = nullptr;
    QWidget *paletteHost = nullptr;
    HmiOutlineList *outline = nullptr;
    // The elements the outline's rows were last made from: an edit that only moved elements changes no row.
    QVector<HmiElement> outlinedElements;
    // Their rows' texts, in their order.
    QVector<QString> outlinedTexts;
    // The last step's change: the views shown next compare only what it named while it tells of the document.
    std::optional<HmiToldChange> stepChange;
    // The ids whose rows the outline shows selected, and the selection it was given for them: kept while its
    // rows did not change since.
    QStringList outlineSelection;
    QItemSelection outlineRanges;
    bool outlineShowsSelection = false;
    QWidget *propertyHost = nullptr;
    QCheckBox *previewCheck = nullptr;
    QString positionText;
    QString statusTipText;
    // The warnings statusTipText was joined from.
    QStringList joinedWarnings;
    QStringList warnings;
    bool warningsDirty = true;
    HmiBackgroundReview *review = nullptr;
    QLineEdit *paletteFilter = nullptr;
    QAction *cursorGuideAction = nullptr;
    QComboBox *previewUserBox = nullptr;
    QJsonObject styleClipboard;
    QSet<QString> collapsedSections;
    // The shown property tree first, then those kept for other kinds of selection.
    struct KeptPropertyTree
    {
        QTreeWidget *tree = nullptr;
        QVector<PropTreeRow> rows;
    };
    QVector<KeptPropertyTree> propertyTrees;
    int propertyLabelWidth = 152;
    // Whom the shown tree writes to: the screen, or the id of its element.
    bool propertyTreeForScreen = true;
    QString propertyTreeElementId;
    // The values the shown tree was filled with or last wrote: a row left as it shows them writes nothing.
    HmiPropertyValues shownTreeValues;
    bool bindPromptBusy = false;
    // Each item view of a hidden editor keeps layout timers registered until
    // an event loop runs; hundreds of editors made every timer stop slow.
    bool palettePending = false;
    bool propertyTreePending = false;
    QString readOnlyReason;
    QLabel *readOnlyBanner = nullptr;
    QList<QAction *> editingActions;
};
