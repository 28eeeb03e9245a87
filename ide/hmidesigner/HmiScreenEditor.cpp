/*
 * Edits one HMI screen: it builds the tool bars, palette, outline, canvas and property panel
 * around a single document member, to which the canvas holds a pointer. An edit copies the
 * document with hmiEditBase, changes it in place and calls commitEdit, which writes it to the
 * project store as one history step or puts the copy back. showEditedElementsSelecting then brings
 * canvas, outline, properties and status line in step with the document, with syncing raised
 * meanwhile. Warnings come from a background review, so the status texts are first composed with
 * the old ones and again when the findings arrive.
 */
#include "HmiScreenEditor.h"

#include "HmiBackgroundReview.h"
#include "HmiEditorIcons.h"
#include "HmiFrameToolBars.h"
#include "HmiManagerFrame.h"
#include "HmiOutlineList.h"
#include "HmiProjectHistory.h"
#include "HmiReadOnlyBanner.h"
#include "HmiScreenEditChange.h"

#include <app/Global.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <hmi-schema/HmiPackBounds.h>
#include <project/PLC_Project.h>

#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/editor/HmiPreviewSession.h>
#include <tavrel/model/HmiScreenWrite.h>
#include <tavrel/store/HmiProjectStore.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

const char kCursorGuideKey[] = "hmi/editor/cursorGuide";

// Read from the settings at each call, so a change made through another editor is seen; the guide
// is on as long as nothing was ever stored.
bool cursorGuideSetting()
{
    return QSettings().value(QLatin1String(kCursorGuideKey), true).toBool();
}

// A path that cannot be loaded gives a null icon, which addToolAction checks for: the action is
// then added with its text alone.
QIcon loadIcon(const QString &path)
{
    const QPixmap pixmap(path);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

// The tool button exists only once the action is in this bar, so this must follow addAction. For
// an action the bar does not hold, widgetForAction gives null, the cast fails and nothing happens.
void fixToolButton(QToolBar *bar, QAction *action)
{
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action))) {
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        button->setFixedSize(34, 34);
        button->setIconSize(QSize(28, 28));
    }
}

} // namespace

HmiScreenEditor::HmiScreenEditor(PLC_Project *plc, HmiManagerFrame *frame, QWidget *parent)
    : Framebase(plc, parent), managerFrame(frame)
{
    setStoredAsWorkspaceFrame(false);
    theme = HmiTheme::loadDefault();
    collapsedSections.insert(QStringLiteral("animation"));
    review = new HmiBackgroundReview(
        [this] {
            // The review expects a future in either case, so an editor without a frame hands it
            // one that yields an empty list.
            if (!managerFrame)
                return QtConcurrent::run([] { return QStringList(); });
            QFuture<QStringList> findings = managerFrame->validationWarningsInBackground(document.screenId);
            // Its writing of the open editors into the store marks this one's warnings as due: they are those
            // this review makes.
            warningsDirty = false;
            return findings;
        },
        this);
    // warningsDirty was lowered when the review began, so this updateStatus composes and announces
    // the new texts and asks for another review only if an edit has raised the mark since.
    connect(review, &HmiBackgroundReview::findingsReady, this, [this](const QStringList &found) {
        warnings = found;
        updateStatus();
    });
    buildUi();
}

// The canvas is a child widget, deleted by the base class after this class's members are gone. Its
// signals are therefore cut here, before they could run a slot on members already destroyed. The
// bar list is emptied before the bars are released, so that nothing called during the release
// finds them in it.
HmiScreenEditor::~HmiScreenEditor()
{
    syncing = true;
    const QList<QWidget *> bars = m_toolBars;
    m_toolBars.clear();
    hmiReleaseFrameToolBars(this, bars);
    if (canvas)
        canvas->disconnect(this);
}

// The order matters: the tool bars come before the canvas, which takes its first cursor guide
// state from the checked action, and the signals are connected last, when the widgets their slots
// use exist.
void HmiScreenEditor::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    readOnlyBanner = hmiReadOnlyBanner(this);
    layout->addWidget(readOnlyBanner);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(QStringLiteral("#C8C8C8")));
    setPalette(pal);
    setAutoFillBackground(true);

    QToolBar *edit = createToolBar(tr("Edit"), QStringLiteral("edit"));
    QToolBar *align = createToolBar(tr("Align"), QStringLiteral("align"));
    QToolBar *arrange = createToolBar(tr("Arrange"), QStringLiteral("arrange"));
    QToolBar *view = createToolBar(tr("View"), QStringLiteral("view"));

    // The project's one history: Undo and Redo take its last step, whichever screen or table it changed.
    QAction *undo = edit->addAction(tr("Undo"));
    undo->setObjectName(QStringLiteral("hmiEditorUndo"));
    QAction *redo = edit->addAction(tr("Redo"));
    redo->setObjectName(QStringLiteral("hmiEditorRedo"));
    // With a frame, the project's history drives both actions; without one there is nothing to
    // undo, so they stay disabled.
    if (HmiProjectHistory *history = managerFrame ? managerFrame->history() : nullptr) {
        history->bind(undo, redo);
    } else {
        undo->setEnabled(false);
        redo->setEnabled(false);
    }
    addToolAction(edit, tr("Duplicate"), hmiEditorPaintedIcon(24), [this] { duplicateSelected(); });
    addToolAction(edit, tr("Delete"), loadIcon(QStringLiteral(":/ambrel/images/module/delete.png")),
                  [this] { deleteItem(); });

    const QStringList alignTexts = alignModeTexts();
    // The mode number is at once the index of the text, the number of the icon and the argument of
    // alignSelected, so reordering the texts changes what each button does. Separators before 6
    // and 8 split the buttons into 0 to 5, 6 and 7, and 8 onwards.
    for (int mode = 0; mode < alignTexts.size(); ++mode) {
        if (mode == 6 || mode == 8)
            align->addSeparator();
        addToolAction(align, alignTexts.at(mode), hmiEditorPaintedIcon(mode), [this, mode] { alignSelected(mode); });
    }

    const QStringList arrangeTexts = {tr("Bring to front"), tr("Send to back"), tr("Bring forward"),
                                      tr("Send backward")};
    // Icons 11 to 14 belong to the four modes in the order of the texts: mode 2, bring forward, is
    // painted with icon 13.
    for (int mode = 0; mode < arrangeTexts.size(); ++mode)
        addToolAction(arrange, arrangeTexts.at(mode), hmiEditorPaintedIcon(11 + mode),
                      [this, mode] { arrangeSelected(mode); });
    arrange->addSeparator();
    addToolAction(arrange, tr("Group"), hmiEditorPaintedIcon(15), [this] { groupSelected(); });
    addToolAction(arrange, tr("Ungroup"), hmiEditorPaintedIcon(16), [this] { ungroupSelected(); });
    addToolAction(arrange, tr("Rotate 90° clockwise"), hmiEditorPaintedIcon(17), [this] { rotateSelected(90); });
    addToolAction(arrange, tr("Rotate 90° counter-clockwise"), hmiEditorPaintedIcon(18),
                  [this] { rotateSelected(-90); });
    addToolAction(arrange, tr("Flip horizontal"), hmiEditorPaintedIcon(19), [this] { flipSelected(true); });
    addToolAction(arrange, tr("Flip vertical"), hmiEditorPaintedIcon(20), [this] { flipSelected(false); });
    arrange->addSeparator();
    addToolAction(arrange, tr("Copy style"), hmiEditorPaintedIcon(22), [this] { copyStyle(); });
    addToolAction(arrange, tr("Paste style"), hmiEditorPaintedIcon(23), [this] { pasteStyle(); });
    arrange->addSeparator();
    addToolAction(arrange, tr("Lock / unlock"), loadIcon(QStringLiteral(":/ambrel/images/lock.png")),
                  [this] { toggleLockSelected(); });
    addToolAction(arrange, tr("Hide / show"), loadIcon(QStringLiteral(":/ambrel/images/eye_closed.png")),
                  [this] { toggleVisibleSelected(); });
    // These are the actions setReadOnly switches off. The list is taken before the next action is
    // added, so selecting the same type, which changes nothing, stays usable on a read-only
    // screen. Undo and Redo are taken out because their enabled state is not this editor's to set.
    editingActions = edit->actions() + align->actions() + arrange->actions();
    editingActions.removeOne(undo);
    editingActions.removeOne(redo);
    addToolAction(arrange, tr("Select same type"), hmiEditorPaintedIcon(21), [this] { selectSameType(); });

    QAction *deleteScreen = addToolAction(view, tr("Delete screen"), hmiEditorPaintedIcon(25), [this] {
        if (managerFrame)
            managerFrame->confirmDeleteScreen(name());
    });
    fixToolButton(view, deleteScreen);
    editingActions.append(deleteScreen);
    // No run function is passed, so addToolAction connects nothing to triggered and the slot hangs
    // on toggled instead. The text is empty, and with it the tool tip addToolAction sets, hence
    // the tool tip given afterwards.
    QAction *grid = addToolAction(view, QString(), hmiEditorPaintedIcon(26), nullptr);
    grid->setToolTip(tr("Grid"));
    grid->setCheckable(true);
    // Checked before toggled is connected: onGridToggled uses the canvas, which is only made
    // further down.
    grid->setChecked(true);
    connect(grid, &QAction::toggled, this, &HmiScreenEditor::onGridToggled);
    fixToolButton(view, grid);
    cursorGuideAction = addToolAction(view, QString(), hmiEditorPaintedIcon(27), nullptr);
    cursorGuideAction->setToolTip(tr("Show alignment cursor"));
    cursorGuideAction->setCheckable(true);
    cursorGuideAction->setChecked(cursorGuideSetting());
    connect(cursorGuideAction, &QAction::toggled, this, &HmiScreenEditor::onCursorGuideToggled);
    fixToolButton(view, cursorGuideAction);
    previewCheck = new QCheckBox(tr("Preview"), view);
    view->addWidget(previewCheck);
    connect(previewCheck, &QCheckBox::toggled, this, &HmiScreenEditor::onPreviewToggled);
    view->addWidget(new QLabel(tr("User"), view));
    previewUserBox = new QComboBox(view);
    previewUserBox->setMinimumWidth(120);
    previewUserBox->setEnabled(false);
    previewUserBox->setToolTip(tr("Designer impersonation (no PIN check). Use the LoginPanel to log in."));
    view->addWidget(previewUserBox);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto *left = new QSplitter(Qt::Vertical, splitter);
    auto *palettePanel = new QWidget(left);
    auto *paletteLayout = new QVBoxLayout(palettePanel);
    paletteLayout->setContentsMargins(0, 0, 0, 0);
    paletteLayout->setSpacing(2);
    palettePanel->setStyleSheet(QStringLiteral("QWidget { background-color: #ADD8E6; }QLineEdit { background-color: #FFFFFF; }"));
    paletteFilter = new QLineEdit(palettePanel);
    paletteFilter->setPlaceholderText(tr("Filter widgets"));
    connect(paletteFilter, &QLineEdit::textChanged, this, &HmiScreenEditor::onPaletteFilterChanged);
    paletteLayout->addWidget(paletteFilter);
    auto *paletteScroll = new QScrollArea(palettePanel);
    paletteScroll->setFrameShape(QFrame::NoFrame);
    paletteScroll->setWidgetResizable(true);
    paletteScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    paletteScroll->setStyleSheet(QStringLiteral("QScrollArea { background-color: #ADD8E6; border: none; }QScrollArea > QWidget > QWidget { background-color: #ADD8E6; }"));
    paletteHost = new QWidget;
    paletteHost->setStyleSheet(QStringLiteral("background-color: #ADD8E6;"));
    auto *hostLayout = new QVBoxLayout(paletteHost);
    hostLayout->setContentsMargins(4, 4, 4, 4);
    hostLayout->setSpacing(4);
    hostLayout->setAlignment(Qt::AlignTop);
    paletteScroll->setWidget(paletteHost);
    paletteLayout->addWidget(paletteScroll, 1);
    outline = new HmiOutlineList(left);
    outline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows are measured a batch at a turn of the event loop: a paste of thousands does not hold the window
    // while each new row's text is laid out.
    outline->setLayoutMode(QListView::Batched);
    outline->setDragEnabled(true);
    outline->setAcceptDrops(true);
    outline->setDropIndicatorShown(true);
    outline->setDefaultDropAction(Qt::MoveAction);
    outline->setDragDropMode(QAbstractItemView::InternalMove);
    outline->setContextMenuPolicy(Qt::CustomContextMenu);
    outline->aiPaths = [this] { return outlineAiPaths(); };
    outline->aiDragEnabled = [this] { return aiChatVisible(); };
    // The flag says that the outline's rows show the current selection. Once rows are inserted,
    // removed, moved, changed or reset that can no longer be relied on, so each of these model
    // signals lowers it.
    const auto forgetOutlineSelection = [this] { outlineShowsSelection = false; };
    const QAbstractItemModel *outlineModel = outline->model();
    connect(outlineModel, &QAbstractItemModel::rowsInserted, this, forgetOutlineSelection);
    connect(outlineModel, &QAbstractItemModel::rowsRemoved, this, forgetOutlineSelection);
    connect(outlineModel, &QAbstractItemModel::rowsMoved, this, forgetOutlineSelection);
    connect(outlineModel, &QAbstractItemModel::dataChanged, this, forgetOutlineSelection);
    connect(outlineModel, &QAbstractItemModel::layoutChanged, this, forgetOutlineSelection);
    connect(outlineModel, &QAbstractItemModel::modelReset, this, forgetOutlineSelection);
    left->addWidget(palettePanel);
    left->addWidget(outline);
    left->setStretchFactor(0, 1);
    left->setStretchFactor(1, 1);

    canvas = new HmiCanvasView(splitter);
    canvas->setCursorGuideEnabled(cursorGuideAction->isChecked());

    auto *propertyScroll = new QScrollArea(splitter);
    propertyScroll->setWidgetResizable(true);
    propertyScroll->setMinimumWidth(240);
    propertyScroll->setAlignment(Qt::AlignTop);
    propertyHost = new QWidget;
    auto *propertyLayout = new QVBoxLayout(propertyHost);
    propertyLayout->setContentsMargins(0, 0, 0, 0);
    propertyLayout->setSpacing(0);
    propertyScroll->setWidget(propertyHost);

    splitter->addWidget(left);
    splitter->addWidget(canvas);
    splitter->addWidget(propertyScroll);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 0);
    splitter->setSizes({220, 800, 300});
    layout->addWidget(splitter, 1);

    connect(outline, &HmiOutlineList::rowSelectionChanged, this, &HmiScreenEditor::onOutlineSelectionChanged);
    connect(outline, &QWidget::customContextMenuRequested, this, &HmiScreenEditor::onOutlineContextMenu);
    connect(outline, &HmiOutlineList::rowsReordered, this, &HmiScreenEditor::onOutlineReordered);
    connect(canvas, &HmiCanvasView::componentDropped, this, &HmiScreenEditor::onDropped);
    connect(canvas, &HmiCanvasView::selectionChanged, this, &HmiScreenEditor::onSelectionChanged);
    connect(canvas, &HmiCanvasView::geometryCommitted, this, &HmiScreenEditor::onGeometryCommitted);
    connect(canvas, &HmiCanvasView::zoomChanged, this, &HmiScreenEditor::onZoomChanged);
    connect(canvas, &HmiCanvasView::textEditRequested, this, &HmiScreenEditor::onTextEditRequested);
    connect(canvas, &HmiCanvasView::previewValueEdited, this, &HmiScreenEditor::onPreviewValueEdited);
    connect(canvas, &HmiCanvasView::previewInteract, this, &HmiScreenEditor::onPreviewInteract);
    connect(canvas, &HmiCanvasView::previewReleased, this, &HmiScreenEditor::onPreviewReleased);
    connect(canvas, &HmiCanvasView::previewTick, this, &HmiScreenEditor::onPreviewTick);
    connect(canvas, &HmiCanvasView::previewLoginRequested, this, [this] { previewLogin(QString()); });
    // activated is sent for a choice made by the user, not for an index set by code, so refilling
    // the box never counts as a change of user.
    connect(previewUserBox, QOverload<int>::of(&QComboBox::activated), this, &HmiScreenEditor::onPreviewUserChanged);
    // The session belongs to the frame and not to this editor. With this as the receiver, Qt drops
    // the connections when the editor is destroyed, even if the session lives on.
    if (HmiPreviewSession *session = managerFrame ? managerFrame->previewRuntime() : nullptr) {
        connect(session, &HmiPreviewSession::scriptFailed, this, [this] {
            if (previewOn)
                updateStatus();
        });
        connect(session, &HmiPreviewSession::valuesChanged, this, &HmiScreenEditor::followSessionValues);
        connect(session, &HmiPreviewSession::loginRequested, this, [this] { previewLogin(QString()); });
        connect(session, &HmiPreviewSession::logoutRequested, this, &HmiScreenEditor::previewLogout);
    }
    canvas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(canvas, &QWidget::customContextMenuRequested, this, &HmiScreenEditor::onCanvasContextMenu);

    // The filter lets eventFilter take the editor's shortcuts while the canvas has the focus,
    // before the canvas handles the key itself.
    canvas->installEventFilter(this);
    canvas->setFocusPolicy(Qt::StrongFocus);
    setFocusPolicy(Qt::StrongFocus);
}

QToolBar *HmiScreenEditor::createToolBar(const QString &title, const QString &key)
{
    QToolBar *bar = hmiFrameToolBar(this, title, key);
    m_toolBars.append(bar);
    return bar;
}

// The action belongs to the bar. A null icon gives a text-only action and an empty run function
// leaves triggered unconnected, for callers that connect toggled themselves.
QAction *HmiScreenEditor::addToolAction(QToolBar *bar, const QString &text, const QIcon &icon,
                                        const std::function<void()> &run)
{
    QAction *action = icon.isNull() ? bar->addAction(text) : bar->addAction(icon, text);
    action->setToolTip(text);
    if (run)
        connect(action, &QAction::triggered, this, [run] { run(); });
    return action;
}

void HmiScreenEditor::setCatalog(const HmiCatalog &newCatalog)
{
    catalog = newCatalog;
    // The canvas items point into the catalogue that was just replaced.
    canvas->invalidateItems();
    refreshPalette();
}

// The canvas was given a pointer to this theme member, so the values are written into the same
// object. Nothing here redraws the canvas: callers that want the new look at once must refresh it.
void HmiScreenEditor::setTheme(const HmiTheme &newTheme)
{
    theme.id = newTheme.id;
    theme.colors = newTheme.colors;
    theme.radius = newTheme.radius;
    theme.fontFamily = newTheme.fontFamily;
    theme.fontSize = newTheme.fontSize;
    theme.grid = newTheme.grid;
    // Colour rows of the kept property trees show their swatches in the old theme.
    dropKeptPropertyTrees();
}

// Only the pointer is kept, so the hash must outlive its use here. The canvas receives it with the
// next showEditedElementsSelecting.
void HmiScreenEditor::setAssetBytes(const QHash<QString, QByteArray> *assets)
{
    resourceCache = assets;
}

void HmiScreenEditor::setDocument(const HmiDocument &newDocument)
{
    document = newDocument;
    showPlace();
    rebuildCanvas();
}

HmiManagerFrame *HmiScreenEditor::frame() const
{
    return managerFrame;
}

// Shows a document that comes from the store, so nothing is committed back. showingStore is raised
// for the whole call and restored on every way out, while syncing is lowered by
// showEditedElements. With tablesChanged set, the editor must have a frame.
void HmiScreenEditor::showStoreDocument(const HmiDocument &stored, bool tablesChanged)
{
    const QScopedValueRollback<bool> showing(showingStore, true);
    document = stored;
    showPlace();
    syncing = true;
    if (tablesChanged)
        handStoreTablesToCanvas();
    // The canvas keeps the elements still there selected, whether it updates their items or makes them anew.
    showEditedElements();
}

// The folder follows the kind of the document. Without a frame the path starts at the PLC's name:
// for a PLC named Line1 it is Line1/HMI/ followed by the folder hmiScreenFolder gives.
void HmiScreenEditor::showPlace()
{
    setNameAndTitle(document.screenId, document.screenId);
    if (managerFrame)
        setFolderPath(managerFrame->hmiRootDir() + QLatin1Char('/') + hmiScreenFolder(document.kind));
    else if (ownerPlc())
        setFolderPath(ownerPlc()->name + QStringLiteral("/HMI/") + hmiScreenFolder(document.kind));
}

// Leaves templateDocument empty when there is no frame, when no template applies, when the
// template is this very screen, or when the screen found is not of the kind template. Ids and
// kinds are compared ignoring case, so a screen Main never gets main as its own template.
void HmiScreenEditor::loadTemplateDocument()
{
    templateDocument = HmiDocument();
    if (!managerFrame)
        return;
    const QString templateId = hmiResolveTemplateScreenId(document, managerFrame->store.runtime());
    if (templateId.isEmpty() || templateId.compare(document.screenId, Qt::CaseInsensitive) == 0)
        return;
    HmiDocument found = managerFrame->screenDocument(templateId);
    if (found.kind.compare(QLatin1String("template"), Qt::CaseInsensitive) != 0)
        return;
    // An empty screenId is what marks "no template" when the canvas is given its documents, so a
    // template found without an id is given the one it was looked up by, or it would not be drawn.
    if (found.screenId.isEmpty())
        found.screenId = templateId;
    templateDocument = found;
}

void HmiScreenEditor::rebuildCanvas()
{
    syncing = true;
    if (managerFrame)
        handStoreTablesToCanvas();
    showEditedElements();
}

// Needs a frame. The canvas gets addresses of the store's own tables, not copies, so these must
// stay valid for as long as the canvas uses them. The begin and end calls bracket the setters, so
// that the tables are handed over as one change; a new table belongs between them.
void HmiScreenEditor::handStoreTablesToCanvas()
{
    HmiProjectStore &store = managerFrame->store;
    canvas->beginTableChanges();
    canvas->setAlarms(&store.alarms());
    canvas->setRecipes(&store.recipes());
    canvas->setTrends(&store.trends());
    canvas->setNav(&store.nav());
    canvas->setUsers(&store.users());
    canvas->setUserSettings(&store.userSettings());
    canvas->setPreviewUserId(&managerFrame->previewUserIdRef());
    canvas->setTags(&store.tags());
    canvas->setRuntime(&store.runtime());
    canvas->setLocales(&store.locales());
    canvas->setPreviewLang(&store.runtime().startupLanguage);
    canvas->setAlarmHistory(&store.alarmHistory());
    canvas->endTableChanges();
}

void HmiScreenEditor::showEditedElements()
{
    showEditedElementsSelecting({});
}

// The one place that brings all views in step with the document. The template, popup and screen
// size must be set before the canvas takes the document, and the outline and property tree are
// made after it because they show its selection. syncing is lowered only once they are filled, and
// updateStatus runs last. A non-empty ids replaces the selection; an empty one leaves it to the
// canvas.
void HmiScreenEditor::showEditedElementsSelecting(const QStringList &ids)
{
    warningsDirty = true;
    syncing = true;
    loadTemplateDocument();
    canvas->setTemplateDocument(templateDocument.screenId.isEmpty() ? nullptr : &templateDocument);
    if (managerFrame) {
        // The document set below rebuilds the items, popup included: the same popup is not rebuilt first.
        const HmiDocument *popup = popupShown ? &popupDocument : nullptr;
        if (canvas->popupDocument() != popup)
            canvas->setPopupDocument(popup);
        // Screens other than popups have no size of their own: the runtime's screen size is
        // written over whatever the document held. A popup keeps its width and height.
        if (document.kind != QLatin1String("popup")) {
            const QSize size = managerFrame->store.runtime().screenSize();
            document.width = size.width();
            document.height = size.height();
        }
    }
    canvas->setDocument(&document, &catalog, &theme, resourceCache);
    // Before the rows, the property panel and the status line are made, which then show it: what a change of
    // selection would tell them after. Fresh copies are selected with their whole groups, which are theirs alone.
    if (!ids.isEmpty())
        selectOnCanvas(ids);
    attachPreviewSession();
    refreshOutline();
    fillPreviewUserCombo();
    rebuildPropertyTree();
    syncing = false;
    updateStatus();
    // Told once: the list the step started from is held no longer.
    stepChange.reset();
}

// Refills the box from the store with its signals blocked. Guest is the first row, with empty
// data; users without a PIN are left out. A user op1 named Operator with level 2 is shown as
// "Operator (op1) L2", and one without a name shows the id twice.
void HmiScreenEditor::fillPreviewUserCombo()
{
    if (!previewUserBox)
        return;
    const QSignalBlocker blocker(previewUserBox);
    const QString current = managerFrame ? managerFrame->previewUser() : QString();
    previewUserBox->clear();
    previewUserBox->addItem(tr("Guest"), QString());
    if (managerFrame) {
        for (const HmiUser &user : managerFrame->store.users()) {
            if (!hmiUserHasPin(user))
                continue;
            const QString shown = user.name.isEmpty() ? user.id : user.name;
            previewUserBox->addItem(QStringLiteral("%1 (%2) L%3").arg(shown, user.id).arg(user.level), user.id);
        }
    }
    // The ids are matched with case. If the current preview user is no longer listed, findData
    // gives -1 and the box falls back to row 0, Guest; the frame's own preview user is not changed
    // by this.
    const int index = previewUserBox->findData(current, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    previewUserBox->setCurrentIndex(index < 0 ? 0 : index);
    const bool requireLogin = managerFrame && managerFrame->store.userSettings().requireLogin;
    // A user can be picked here only while the preview runs and the project does not demand a
    // login; otherwise the box just shows who is active.
    previewUserBox->setEnabled(previewOn && !requireLogin);
}

void HmiScreenEditor::refreshPreviewUsers()
{
    fillPreviewUserCombo();
    if (canvas && managerFrame) {
        canvas->setUsers(&managerFrame->store.users());
        canvas->setUserSettings(&managerFrame->store.userSettings());
        canvas->setPreviewUserId(&managerFrame->previewUserIdRef());
        canvas->refreshItems();
    }
}

// A document without a screenId means that no popup is shown, and the canvas then gets null.
// Otherwise it gets the address of the member, so the popup passed in may go away after the call.
void HmiScreenEditor::showPopupDocument(const HmiDocument &popup)
{
    popupDocument = popup;
    popupShown = !popupDocument.screenId.isEmpty();
    canvas->setPopupDocument(popupShown ? &popupDocument : nullptr);
}

void HmiScreenEditor::setProjectWarnings(const QVector<HmiFinding> &all)
{
    // Newer than what a review still running would bring.
    review->drop();
    warnings = hmiFindingTexts(hmiFindingsOfScreen(all, document.screenId));
    // Lowered before updateStatus, which would otherwise request a review of its own for warnings
    // that were just delivered.
    warningsDirty = false;
    updateStatus();
}

// Blocks until a running review has finished, and returns at once when none is. The getters call
// it first, so a reader never sees texts older than the review under way; the cast is needed
// because they are const.
void HmiScreenEditor::settleWarnings() const
{
    if (!review->pending())
        return;
    // A reader that needs the warnings now: the texts are made again, and the window is told after this read.
    auto *self = const_cast<HmiScreenEditor *>(this);
    self->warnings = review->waitForFindings();
    self->composeStatusTexts();
    QTimer::singleShot(0, self, [] { emit Global::instance()->sigBroadcastMsg(BroadcastCursorPositionChanged, QVariant()); });
}

const QStringList &HmiScreenEditor::screenWarnings() const
{
    settleWarnings();
    return warnings;
}

QString HmiScreenEditor::cursorPositionText() const
{
    settleWarnings();
    return positionText;
}

QString HmiScreenEditor::statusInfoText() const
{
    settleWarnings();
    return statusTipText;
}

// Requests a review when the warnings are due, but not while the frame is still loading editors:
// the mark then stays up for a later call. The texts are composed at once with the warnings at
// hand. While a review is pending the broadcast is held back, and findingsReady brings control
// here again to send it.
void HmiScreenEditor::updateStatus()
{
    if (warningsDirty && !(managerFrame && managerFrame->loadingEditors())) {
        if (managerFrame) {
            // The review writes the open editors into the store first, which marks this one too.
            review->request();
        } else {
            warnings.clear();
        }
        warningsDirty = false;
    }
    composeStatusTexts();
    // The window is told once the warnings are in.
    if (!review->pending())
        emit Global::instance()->sigBroadcastMsg(BroadcastCursorPositionChanged, QVariant());
}

// Fills positionText according to the selection: the screen's id and size for none, the element's
// place, size and angle for one, the count for several. It sends no signal, which lets
// settleWarnings use it in the middle of a read.
void HmiScreenEditor::composeStatusTexts()
{
    // Joined again only for other warnings: a screen's list runs to thousands of lines.
    if (!joinedWarnings.isSharedWith(warnings)) {
        statusTipText = warnings.join(QLatin1Char('\n'));
        joinedWarnings = warnings;
    }
    const QString suffix = warnings.isEmpty() ? QString() : QStringLiteral("  ·  ") + tr("%n warning(s)", nullptr, warnings.size());
    // Adding 0.5 before the cut rounds to the nearest percent: a zoom of 0.336 gives 34.1 and
    // shows 34, while 0.333 gives 33.8 and shows 33. The value never falls below 1.
    const int percent = canvas ? qMax(1, int(canvas->zoom() * 100 + 0.5)) : 100;
    const QString zoomText = tr("Zoom %1%").arg(percent);
    const QStringList selected = canvas ? canvas->selectedIds() : QStringList();
    if (selected.isEmpty()) {
        positionText = tr("Screen %1  %2×%3  %4")
                           .arg(document.screenId)
                           .arg(document.width)
                           .arg(document.height)
                           .arg(zoomText) +
                       suffix;
    } else if (selected.size() == 1) {
        // Looked up through a const reference, so that a mere status text cannot detach an element
        // list shared with the store.
        const HmiElement *element = qAsConst(document).elementById(selected.first());
        if (element) {
            positionText = QStringLiteral("%1 (%2)  %3, %4  %5 × %6  %7°  %8")
                               .arg(element->id, element->type)
                               .arg(element->x)
                               .arg(element->y)
                               .arg(element->w)
                               .arg(element->h)
                               .arg(int(element->propNumber(QStringLiteral("angle"), 0)))
                               .arg(zoomText) +
                           suffix;
        } else {
            // The canvas may still select an id the document no longer has; then just the zoom is
            // shown.
            positionText = zoomText;
        }
    } else {
        positionText = tr("%n item(s) selected", nullptr, selected.size()) + QStringLiteral("  ") + zoomText + suffix;
    }
}

// After this commitEdit returns false without writing or restoring anything, so a late edit cannot
// reach the store. The flag is raised before the rows are silenced.
void HmiScreenEditor::retire()
{
    retired = true;
    // A focused row's focus-out, or any other row's signal, would reach a screen that is gone.
    for (QWidget *row : propertyHost->findChildren<QWidget *>())
        row->blockSignals(true);
}

// commitEdit can be on the stack while its warning box runs an event loop, and deleting the editor
// then would pull the object from under it. The AtWork held there is counted in ownCode, so
// deletion waits until allEnded.
void HmiScreenEditor::deleteWhenIdle()
{
    if (!ownCode.any())
        deleteLater();
    else
        connect(&ownCode, &RunningCommands::allEnded, this, &QObject::deleteLater);
}

// Expects the document already changed and before taken with hmiEditBase ahead of the change. True
// means the step was made. False means that nothing differed, that the editor is retired, or that
// the edit was refused as read-only or by the store; in the last two cases the document is back at
// before, and the caller must show it again if the views already moved on.
bool HmiScreenEditor::commitEdit(const HmiDocument &before, const QString &text)
{
    if (retired)
        return false;
    const AtWork working(&ownCode);
    const HmiScreenEditChange change = hmiScreenEditChange(before, document);
    if (!change.changed)
        return false;
    if (!readOnlyReason.isEmpty()) {
        document = before;
        hmiShowInBanner(readOnlyBanner, tr("Not changed. %1").arg(readOnlyReason));
        return false;
    }
    // One step of the project's history; what the panel would not read is never taken (the next open would show
    // the whole HMI read-only).
    if (managerFrame) {
        // Null when the edit took elements away, as the change then names no places; the store is
        // given only the places that changed in the other cases. It points into change, which
        // lives until the end of this method.
        const HmiElementsChange *told = change.elements ? &*change.elements : nullptr;
        writing = true;
        const HmiApplied applied =
            managerFrame->store.apply({text.isEmpty() ? tr("Edit") : text, [&](HmiProjectEdit &edit) {
                // A screen the project does not list turns into a refusal, so it takes the same
                // way out as any other: the document is restored and the reason is shown.
                if (!edit.writeScreen(document, told))
                    edit.refuse(QCoreApplication::translate("HmiManagerFrame", "The HMI lists no screen %1.")
                                    .arg(document.screenId));
            }});
        writing = false;
        if (!applied.taken()) {
            document = before;
            ModernMessageBox::warning(this, QStringLiteral("HMI"), applied.refusal, QMessageBox::Ok);
            return false;
        }
    }
    warningsDirty = true;
    // Kept for the next showEditedElements, which drops it once the views are up to date. It holds
    // the list before the edit and shares the one after it; when elements were removed there are
    // no places to tell, and an older change must not linger.
    if (change.elements)
        stepChange = HmiToldChange{*change.elements, document.elements};
    else
        stepChange.reset();
    emit documentChanged();
    return true;
}

// An empty reason means the screen may be edited: it hides the banner and enables everything
// again. Otherwise the actions, palette, property rows, canvas elements and outline reordering are
// all shut off, with commitEdit as the last barrier for an edit that comes another way.
void HmiScreenEditor::setReadOnly(const QString &reason)
{
    readOnlyReason = reason;
    hmiShowInBanner(readOnlyBanner, reason);
    const bool editable = reason.isEmpty();
    for (QAction *action : qAsConst(editingActions))
        action->setEnabled(editable);
    paletteFilter->setEnabled(editable);
    paletteHost->setEnabled(editable);
    propertyHost->setEnabled(editable);
    canvas->setElementsFrozen(!editable);
    outline->setDragDropMode(editable ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
}

// An editor that comes to the front catches up with what happened meanwhile: the cursor guide is
// read from the settings again, and the canvas gets the store's tables and the document anew.
void HmiScreenEditor::onActive(bool active)
{
    if (!active)
        return;
    setCursorGuide(cursorGuideSetting());
    rebuildCanvas();
}

void HmiScreenEditor::onGridToggled(bool on)
{
    canvas->setGridVisible(on);
}

void HmiScreenEditor::onZoomChanged(double)
{
    updateStatus();
}

void HmiScreenEditor::onDeleteClicked()
{
    deleteItem();
}

void HmiScreenEditor::setCursorGuide(bool on)
{
    if (cursorGuideAction->isChecked() != on) {
        // Without the blocker, setChecked would run onCursorGuideToggled, which stores the setting
        // and calls on the frame again. This method only shows a state already decided elsewhere.
        const QSignalBlocker blocker(cursorGuideAction);
        cursorGuideAction->setChecked(on);
    }
    canvas->setCursorGuideEnabled(on);
}

// Stored first, so that an editor activated later reads the new value. With a frame, passing the
// state on is left to it; an editor without one sets its own guide.
void HmiScreenEditor::onCursorGuideToggled(bool on)
{
    QSettings().setValue(QLatin1String(kCursorGuideKey), on);
    if (managerFrame)
        managerFrame->applyCursorGuide(on);
    else
        setCursorGuide(on);
}

// The base copy is taken before elementsToEdit hands out pointers into the document. Locked
// elements stay put: with dx 8, an element at x 10 moves to 18 while a locked one at 50 remains
// there. The views are refreshed whatever commitEdit returns, so after a refusal they show the
// restored place.
void HmiScreenEditor::nudgeSelected(int dx, int dy)
{
    const QStringList ids = canvas->selectedIds();
    if (ids.isEmpty())
        return;
    const HmiDocument before = hmiEditBase(document);
    for (HmiElement *element : elementsToEdit(ids)) {
        if (!isLocked(*element)) {
            element->x += dx;
            element->y += dy;
        }
    }
    commitEdit(before, tr("Move"));
    showEditedElements();
    selectOnCanvas(ids);
}

// The change works directly on the document and must not commit by itself: comparing with the base
// and writing the step happen here once. The selection is noted beforehand and set again after the
// refresh.
void HmiScreenEditor::editDocument(const QString &undoText, const std::function<void(HmiDocument &)> &change)
{
    const HmiDocument before = hmiEditBase(document);
    const QStringList selected = canvas->selectedIds();
    change(document);
    // Nothing is refreshed when nothing changed or the project refused the change.
    if (!commitEdit(before, undoText))
        return;
    showEditedElements();
    selectOnCanvas(selected);
}

// The keypad flag is masked out so that plus, minus and 0 on the number pad work like the main
// keys. Where ctrlOnly is asked for, an added Shift or Alt makes the shortcut not match, which
// keeps Ctrl+A apart from Ctrl+Shift+A.
void HmiScreenEditor::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrlOnly = mods == Qt::ControlModifier;
    const bool withCtrl = mods & Qt::ControlModifier;
    const int key = event->key();
    if (event->matches(QKeySequence::SelectAll) || (ctrlOnly && key == Qt::Key_A)) {
        if (!previewOn)
            canvas->selectAll();
    } else if (ctrlOnly && key == Qt::Key_D) {
        duplicateSelected();
    } else if (key == Qt::Key_A && withCtrl && (mods & Qt::ShiftModifier)) {
        selectSameType();
    } else if (key == Qt::Key_F2) {
        renameSelectedId();
    } else if (key == Qt::Key_Escape) {
        canvas->selectIds(QStringList());
    } else if (ctrlOnly && key == Qt::Key_2) {
        canvas->zoomToSelection();
    } else if (key == Qt::Key_G && withCtrl) {
        if (mods & Qt::ShiftModifier)
            ungroupSelected();
        else
            groupSelected();
    } else if (ctrlOnly && key == Qt::Key_R) {
        rotateSelected(90);
    } else if (ctrlOnly && key == Qt::Key_0) {
        canvas->zoomReset();
    } else if (ctrlOnly && (key == Qt::Key_Plus || key == Qt::Key_Equal)) {
        // Zooming goes by factors, so one step out undoes one step in: from 1.0, two steps in give
        // 1.21.
        canvas->setZoom(canvas->zoom() * 1.1);
    } else if (ctrlOnly && key == Qt::Key_Minus) {
        canvas->setZoom(canvas->zoom() / 1.1);
    } else if (key == Qt::Key_Delete) {
        deleteItem();
    } else if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
        // One unit per key press, eight with Shift: Shift+Left calls nudgeSelected(-8, 0).
        const int step = (mods & Qt::ShiftModifier) ? 8 : 1;
        const int dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
        const int dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
        nudgeSelected(dx, dy);
    } else {
        Framebase::keyPressEvent(event);
    }
}

// The palette and the property tree may have been left pending while the editor was hidden; they
// are built here, when it is first needed that they can be seen.
void HmiScreenEditor::showEvent(QShowEvent *event)
{
    Framebase::showEvent(event);
    if (palettePending)
        buildPalette();
    if (propertyTreePending)
        buildPropertyTree();
}

bool HmiScreenEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Multi-line property rows, and a line row a menu was opened over, apply when they lose the focus, not to a
    // menu opened over them.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        // Asked first and exclusively, so a multi-line row that also had a menu open applies its
        // value once and not twice. The focus event is not consumed: it goes on to the base class
        // below.
        if (watched == rowUnderMenu) {
            forgetRowUnderMenu();
            applyPropertyTree();
        } else if (qobject_cast<QPlainTextEdit *>(watched) && watched->objectName().startsWith(QLatin1String("prop_"))) {
            applyPropertyTree();
        }
    }
    if (watched == canvas && event->type() == QEvent::KeyPress) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        const int key = keyEvent->key();
        static const QList<int> plain = {Qt::Key_Escape, Qt::Key_Delete, Qt::Key_Left, Qt::Key_Up,
                                         Qt::Key_Right,  Qt::Key_Down,   Qt::Key_F2};
        static const QList<int> withCtrl = {Qt::Key_Plus, Qt::Key_Minus, Qt::Key_0, Qt::Key_2, Qt::Key_Equal,
                                            Qt::Key_A,    Qt::Key_D,     Qt::Key_G, Qt::Key_R};
        // The Ctrl test allows further modifiers and leaves the exact match to keyPressEvent. A
        // key listed here never reaches the canvas, even when no shortcut fits: Ctrl+Shift+R ends
        // in the base class handler. A new shortcut must be added to these lists as well to work
        // while the canvas has the focus.
        if (plain.contains(key) || ((keyEvent->modifiers() & Qt::ControlModifier) && withCtrl.contains(key))) {
            keyPressEvent(keyEvent);
            return true;
        }
    }
    return Framebase::eventFilter(watched, event);
}

void HmiScreenEditor::selectOnCanvas(const QStringList &ids)
{
    canvas->selectIds(ids);
}

bool HmiScreenEditor::isLocked(const HmiElement &element) const
{
    // The lock is a text property: "true" in any case locks, and any other value leaves the
    // element free to move.
    return element.propString(QStringLiteral("locked")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}
