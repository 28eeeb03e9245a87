/*
 * Builds the IDE's main window and steers the one project it holds. Tables describe actions, menus
 * and tool bars; slots, connected by object name, pass work to dialogs, the project or the active
 * editor frame. Opening and creating go through m_session and then installProject, while closing
 * comes back through the session's aboutToClose signal, where releaseProjectViews takes the views
 * down. A frame is shown by activateFrame, and onCurrentDockChanged moves palette, tool bars, tree
 * selection and status text over to it. m_historyRecording and m_layoutReset hold back history
 * entries and dock reactions while a longer step is under way.
 */
#include "MainWindow.h"

#include "InnerMainFarme.h"
#include "PlcStatusCtrl.h"
#include "WelcomeForm.h"

#include <algorithm>

#include <agent/chat/AiChatDialog.h>
#include <agent/chat/ChartSessionChat.h>

#include <QJsonArray>
#include <app/BuildDockWidget.h>
#include <app/BulidOutMessage.h>
#include <app/Global.h>
#include <app/HorizontalTabWidget.h>
#include <app/StatusBarManager.h>
#include <app/buildMainwnd.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/widgets/PendingEntry.h>
#include <frames/Framebase.h>
#include <frames/FunTabForm.h>
#include <frames/commands/AiChatCommands.h>
#include <frames/commands/MainWindowCommands.h>
#include <online/debug/BreakpointManagerForm.h>
#include <online/device/ConnectDialog.h>
#include <online/maintenance/DiagnosisDialog.h>
#include <online/maintenance/FwUpgradeDialog.h>
#include <online/maintenance/PlcTimeDlg.h>
#include <online/maintenance/SDToolDialog.h>
#include <online/maintenance/ScanDeviceDlg.h>
#include <online/transfer/DownDialog.h>
#include <online/transfer/UploadDialog.h>
#include <project/HmiDevice.h>
#include <project/NewProjectDialog.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>
#include <project/ShadowManager.h>
#include <project/TreeItemData.h>
#include <search/FindDockWidget.h>
#include <search/VarDetailsMainwnd.h>

#include <QAction>
#include <QColor>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QStandardPaths>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QHash>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPointer>
#include <QTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

namespace {

// Tool bar, header and a few message rows of the build output.
constexpr int kReadableBuildOutputHeight = 220;

// A named container with a grid of the given spacing and margins.
QGridLayout *namedGrid(QWidget *container, const QString &containerName, const QString &gridName, int spacing)
{
    container->setObjectName(containerName);
    auto *grid = new QGridLayout(container);
    grid->setObjectName(gridName);
    grid->setSpacing(spacing);
    grid->setContentsMargins(spacing, spacing, spacing, spacing);
    return grid;
}

} // namespace

namespace {

// The editors reach the main window through these commands; they name the
// window they stand in, so one registration serves every window.
void registerMainWindowCommands()
{
    // A function-local static is initialised once, so a second window passes through here without
    // registering the handlers again. Each handler casts the given widget back to MainWindow; with
    // null or a widget of another class the first two answer false and the last two do nothing.
    static const bool registered = [] {
        IdeCommands::insertAiPaths.registerHandler([](QWidget *window, const QStringList &paths) {
            auto *main = qobject_cast<MainWindow *>(window);
            return main && main->insertFramePathsToCurrentAi(paths);
        });
        IdeCommands::isAiChatVisible.registerHandler([](const QWidget *window) {
            const auto *main = qobject_cast<const MainWindow *>(window);
            return main && main->isAiChatVisible();
        });
        IdeCommands::showFrame.registerHandler([](QWidget *window, const QString &path, const QString &info) {
            if (auto *main = qobject_cast<MainWindow *>(window))
                main->showFrame(path, info);
        });
        IdeCommands::showVarReferences.registerHandler([](QWidget *window, PLC_VAR_PTR var, PLC *plc) {
            if (auto *main = qobject_cast<MainWindow *>(window))
                main->showVarReferences(var, plc);
        });
        return true;
    }();
    (void)registered;
}

} // namespace

// The order of the steps matters. m_inner exists before buildMenus, which reads its dock area for
// the orientation checks; the actions exist before setProjectActionsEnabled and
// updateRecentProjects look for them; the labels exist before refreshPlcStatus writes to one.
// currentDockChanged is connected after the welcome page is up, so that first showing does not run
// onCurrentDockChanged.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), m_session(this)
{
    registerMainWindowCommands();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    resize(1121, 557);
    setWindowTitle(QStringLiteral("Quorvantis soft studio"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/LOGO.png")));
    setIconSize(QSize(40, 40));

    auto *central = new QWidget(this);
    QGridLayout *grid = namedGrid(central, QStringLiteral("centralWidget"), QStringLiteral("gridLayout_2"), 0);
    m_inner = new InnerMainFarme(this);
    grid->addWidget(m_inner);
    setCentralWidget(central);

    // A widget of no size that can still take the keyboard focus. clearEditorFocus parks the focus
    // here when a floating dock becomes the current one.
    m_focusSink = new QWidget(this);
    m_focusSink->setObjectName(QStringLiteral("mainWindowFocusSink"));
    m_focusSink->setFocusPolicy(Qt::StrongFocus);
    m_focusSink->setFixedSize(0, 0);

    buildDocks();
    buildMenus();

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("statusBar"));
    setStatusBar(bar);
    const QString plain = QStringLiteral("QLabel { border: none; background-color: transparent; }");
    m_cursorText = new QLabel(this);
    m_cursorText->setObjectName(QStringLiteral("cursorTextLabel"));
    m_plcStatus = new QLabel(this);
    m_plcStatus->setObjectName(QStringLiteral("plcStatusLabel"));
    auto *third = new QLabel(this);
    for (QLabel *label : {m_cursorText, m_plcStatus, third})
        label->setStyleSheet(plain);
    bar->addWidget(m_cursorText);
    bar->addPermanentWidget(m_plcStatus);
    // A QLabel has no signal for the mouse entering it, so eventFilter watches for that event and
    // opens the PLC status popup.
    m_plcStatus->installEventFilter(this);
    bar->addPermanentWidget(third);
    connect(StatusBarManager::instance(), &StatusBarManager::statusBarMessageChanged, bar, &QStatusBar::showMessage);

    setProjectActionsEnabled(false);
    updateRecentProjects();
    showWelcomePage();
    connect(m_inner, &InnerMainFarme::currentDockChanged, this, &MainWindow::onCurrentDockChanged);
    connect(BulidOutMessage::instance(), &BulidOutMessage::sendShowBuildInfo, this, &MainWindow::showBuildInfo);
    // Half a second's delay lets the constructor end and the event loop start before the update
    // check runs.
    QTimer::singleShot(500, this, &MainWindow::checkUpdateOnStartup);
    connect(Global::instance(), &Global::sigBroadcastMsg, this, [this](BroadcastMsg msg, const QVariant &value) {
        if (msg == BroadcastCursorPositionChanged) {
            refreshStatusText();
            return;
        }
        if (msg != BroadcastFrameTabChanged)
            return;
        // The broadcast carries the tab widget, not its frame, so the parents are climbed until a
        // Framebase is met. A tab widget outside a frame ends with null, which pushHistory
        // ignores.
        QWidget *widget = value.value<HorizontalTabWidget *>();
        while (widget && !qobject_cast<Framebase *>(widget))
            widget = widget->parentWidget();
        pushHistory(qobject_cast<Framebase *>(widget));
    });
    refreshPlcStatus();
    connect(&m_session, &ProjectSession::aboutToClose, this, &MainWindow::releaseProjectViews);
    connect(&m_session, &ProjectSession::recentProjectsChanged, this, &MainWindow::updateRecentProjects);
    // Connects the slots named on_, object name, underscore, signal to the children that exist
    // now: on_actionExit_triggered goes to the triggered signal of actionExit. It must therefore
    // follow buildMenus, and an action renamed in actionSpecs without its slot loses its
    // connection at run time, not at compile time.
    QMetaObject::connectSlotsByName(this);
}

MainWindow::~MainWindow()
{
    // A project still open goes now, without asking: its closing frames report to members that
    // would already be gone when the session deleted it.
    m_session.close({});
    closeWelcomePage();
    // Null already when closing the project has run releaseProjectViews, and deleting null does
    // nothing.
    delete m_projectTree;
    m_projectTree = nullptr;
}

// A close event comes from the user closing the dock, not from hide(). Clearing wanted here keeps
// updatePaletteDock from showing the palette again at the next change of frame, while a hide()
// from the code leaves the wish as it was.
void QFunctionDockWidget::closeEvent(QCloseEvent *event)
{
    wanted = false;
    event->accept();
}

namespace {

// One row per action of the window. The name becomes the object name, by which the slots are
// connected and by which menus, tool bars, retranslateUi and the enabling code find the action.
// Texts are stored untranslated under the MainWindow context and translated when they are applied.
struct ActionSpec
{
    const char *name;
    const char *text;
    const char *toolTip;
    const char *shortcut;
    const char *icon;       // file under :/ambrel/images/, empty for none
    const char *themeIcon;  // preferred icon of the theme, empty for none
    bool checkable;
};

// The window's actions with their texts, tool tips, shortcuts and icons.
const ActionSpec actionSpecs[] = {
    {"actionNFile", QT_TRANSLATE_NOOP("MainWindow", "New Project"), QT_TRANSLATE_NOOP("MainWindow", "New project"), "", "new.png", "", false},
    {"actionsaveproject", QT_TRANSLATE_NOOP("MainWindow", "Save Project"), QT_TRANSLATE_NOOP("MainWindow", "Save Projcet"), "Ctrl+S", "save.png", "", false},
    {"actionopenprojcet", QT_TRANSLATE_NOOP("MainWindow", "Open Projcet"), QT_TRANSLATE_NOOP("MainWindow", "Open Projcet"), "Ctrl+O", "open.png", "", false},
    {"actioncopy", QT_TRANSLATE_NOOP("MainWindow", "Copy"), QT_TRANSLATE_NOOP("MainWindow", "Copy"), "Ctrl+C", "copy.png", "", true},
    {"actiondown", QT_TRANSLATE_NOOP("MainWindow", "DownLoad To Device"), QT_TRANSLATE_NOOP("MainWindow", "DownLoad To Device"), "", "down.png", "", false},
    {"actionuplode", QT_TRANSLATE_NOOP("MainWindow", "UpLoad From Device"), QT_TRANSLATE_NOOP("MainWindow", "Upload From Device"), "", "upload.png", "", false},
    {"actionprojcet", QT_TRANSLATE_NOOP("MainWindow", "Projcet Frame"), "", "", "", "", true},
    {"actionAPI", QT_TRANSLATE_NOOP("MainWindow", "Function Frame"), QT_TRANSLATE_NOOP("MainWindow", "Function Frame"), "", "", "", true},
    {"actioncloseproject", QT_TRANSLATE_NOOP("MainWindow", "Close Project"), QT_TRANSLATE_NOOP("MainWindow", "Close Project"), "", "close.png", "", false},
    {"actionpaste", QT_TRANSLATE_NOOP("MainWindow", "Paste"), QT_TRANSLATE_NOOP("MainWindow", "Paste"), "Ctrl+V", "paste.png", "Paste", false},
    {"actioncut", QT_TRANSLATE_NOOP("MainWindow", "Cut"), QT_TRANSLATE_NOOP("MainWindow", "Cut"), "Ctrl+X", "cut.png", "Cut", false},
    {"actionChangle", QT_TRANSLATE_NOOP("MainWindow", "Compile"), QT_TRANSLATE_NOOP("MainWindow", "Build all PLC"), "F4", "build.png", "Build", false},
    {"actionfind", QT_TRANSLATE_NOOP("MainWindow", "Find/Replace"), QT_TRANSLATE_NOOP("MainWindow", "Find/Replace"), "Ctrl+Shift+F", "find.png", "", false},
    {"actionconnect", QT_TRANSLATE_NOOP("MainWindow", "Connect"), "", "", "", "", true},
    {"actionPrint", QT_TRANSLATE_NOOP("MainWindow", "Print"), QT_TRANSLATE_NOOP("MainWindow", "Print"), "", "print_40px.png", "QIcon::ThemeIcon::Printer", false},
    {"actionSaveAsPrj", QT_TRANSLATE_NOOP("MainWindow", "Save As"), QT_TRANSLATE_NOOP("MainWindow", "Save As Projcet"), "Ctrl+Shift+S", "save.png", "", false},
    {"actionExportProjectPackage", QT_TRANSLATE_NOOP("MainWindow", "Export Project Package"), QT_TRANSLATE_NOOP("MainWindow", "Export the current project as a package file"), "", "", "", false},
    {"actionImportProjectPackage", QT_TRANSLATE_NOOP("MainWindow", "Import Project Package"), QT_TRANSLATE_NOOP("MainWindow", "Import a project from a package file"), "", "", "", false},
    {"actionExit", QT_TRANSLATE_NOOP("MainWindow", "Exit"), "", "", "", "", false},
    {"actionProject_Settings", QT_TRANSLATE_NOOP("MainWindow", "Project Settings"), QT_TRANSLATE_NOOP("MainWindow", "Project Settings"), "", "", "", false},
    {"actionModify_Name", QT_TRANSLATE_NOOP("MainWindow", "Modify Project Name"), QT_TRANSLATE_NOOP("MainWindow", "Modify Project Name"), "", "", "", false},
    {"actionChange_Password_Encrypt", QT_TRANSLATE_NOOP("MainWindow", "Change Password/Encrypt"), "", "", "", "", false},
    {"actionactionDel", QT_TRANSLATE_NOOP("MainWindow", "Delete"), QT_TRANSLATE_NOOP("MainWindow", "Delete"), "Del", "", "", false},
    // No keys of their own: the active frame's Undo and Redo hold them.
    {"actionUndo", QT_TRANSLATE_NOOP("MainWindow", "Undo"), QT_TRANSLATE_NOOP("MainWindow", "Undo"), "", "undo.png", "", false},
    {"actionRedo", QT_TRANSLATE_NOOP("MainWindow", "Redo"), QT_TRANSLATE_NOOP("MainWindow", "Redo"), "", "redo.png", "", false},
    {"actionResetWnd", QT_TRANSLATE_NOOP("MainWindow", "Reset View"), QT_TRANSLATE_NOOP("MainWindow", "Reset view to  default"), "", "", "", false},
    {"actionbuildForm", QT_TRANSLATE_NOOP("MainWindow", "Build Output Frame"), "", "", "", "", true},
    {"actionScan", QT_TRANSLATE_NOOP("MainWindow", "Scan Device"), "", "", "", "", false},
    {"actionSDTool", QT_TRANSLATE_NOOP("MainWindow", "SD Tool"), "", "", "", "", false},
    {"actionFindMenu", QT_TRANSLATE_NOOP("MainWindow", "Find/Replace"), QT_TRANSLATE_NOOP("MainWindow", "Find/Replace"), "", "", "", true},
    {"actionImportLib", QT_TRANSLATE_NOOP("MainWindow", "Import Library\n"), QT_TRANSLATE_NOOP("MainWindow", "Import Library"), "", "", "", false},
    {"actionExportLib", QT_TRANSLATE_NOOP("MainWindow", "Export Library\n"), "", "", "", "", false},
    {"actionFirmware_Upgrade", QT_TRANSLATE_NOOP("MainWindow", "Firmware Upgrade\n"), "", "", "", "", false},
    {"actionAITool", QT_TRANSLATE_NOOP("MainWindow", "AITool"), "", "", "iconsAi.png", "", false},
    {"actionVarDetail", QT_TRANSLATE_NOOP("MainWindow", "Variable Detail"), "", "", "", "", false},
    {"actionSetting", QT_TRANSLATE_NOOP("MainWindow", "Setting"), QT_TRANSLATE_NOOP("MainWindow", "Setting"), "", "conf.png", "", false},
    {"actionAISettings", QT_TRANSLATE_NOOP("MainWindow", "AI Settings"), QT_TRANSLATE_NOOP("MainWindow", "AI Settings"), "", "", "", false},
    {"actionPlc_Time", QT_TRANSLATE_NOOP("MainWindow", "Plc Time"), "", "", "", "", false},
    {"actionHorizontal", QT_TRANSLATE_NOOP("MainWindow", "Horizontal"), QT_TRANSLATE_NOOP("MainWindow", "Horizontal"), "", "horizontal.png", "", true},
    {"actionVertical", QT_TRANSLATE_NOOP("MainWindow", "Vertical"), "", "", "vertical.png", "", true},
    {"actionDiagnosis", QT_TRANSLATE_NOOP("MainWindow", "Diagnosis"), "", "", "", "", false},
    {"ActionHelp", QT_TRANSLATE_NOOP("MainWindow", "Help Document"), QT_TRANSLATE_NOOP("MainWindow", "Help Document"), "", "help.png", "", false},
    {"ActionHardwareHelp", QT_TRANSLATE_NOOP("MainWindow", "Hardware Manual"), QT_TRANSLATE_NOOP("MainWindow", "Hardware Manual"), "", "help.png", "", false},
    {"actionCheckUpdate", QT_TRANSLATE_NOOP("MainWindow", "Online Update"), QT_TRANSLATE_NOOP("MainWindow", "Online Update"), "", "", "", false},
    {"actionAbout", QT_TRANSLATE_NOOP("MainWindow", "About"), "", "", "", "", false},
    {"actionClosePrj", QT_TRANSLATE_NOOP("MainWindow", "Close Project"), "", "", "", "", false},
    {"actionBreak_Manger", QT_TRANSLATE_NOOP("MainWindow", "Break manger "), "", "", "", "", true},
    {"actionForward", "", QT_TRANSLATE_NOOP("MainWindow", "Navigate Forward"), "", "nextpage.png", "", false},
    {"actionBackward", "", QT_TRANSLATE_NOOP("MainWindow", "Navigate Backward"), "", "lastpage.png", "", false},
    {"actionImport_Structured_Text", QT_TRANSLATE_NOOP("MainWindow", "Import Structured Text"), QT_TRANSLATE_NOOP("MainWindow", "Import Structured Text (*.iecl, *.st, *.exp)"), "", "", "", false},
};

// One row per menu or tool bar. The entries must be spelled as in actionSpecs, since an unknown
// name looks up to a null action in buildMenus.
struct MenuSpec
{
    const char *name;
    const char *title;
    const char *entries;  // action names separated by blanks; "-" is a separator
};

const MenuSpec menuSpecs[] = {
    {"menuFile", QT_TRANSLATE_NOOP("MainWindow", "File"),
     "actionNFile actionopenprojcet - actionsaveproject actionSaveAsPrj - actionExportProjectPackage "
     "actionImportProjectPackage - actionPrint - actionClosePrj actionExit"},
    {"menuEdit", QT_TRANSLATE_NOOP("MainWindow", "Edit"),
     "actionUndo actionRedo - actionactionDel - actioncopy actioncut actionpaste - actionfind"},
    {"menu_4", QT_TRANSLATE_NOOP("MainWindow", "Projcet"),
     "actionProject_Settings - actionImportLib actionExportLib actionImport_Structured_Text - actionChangle"},
    {"menu_2", QT_TRANSLATE_NOOP("MainWindow", "Online"), "actionconnect - actiondown actionuplode actionDiagnosis"},
    {"menu_6", QT_TRANSLATE_NOOP("MainWindow", "Tool"), "actionScan actionSDTool actionFirmware_Upgrade actionPlc_Time - actionSetting actionAISettings"},
    {"menu_3", QT_TRANSLATE_NOOP("MainWindow", "Window"),
     "actionprojcet actionAPI actionbuildForm actionVarDetail actionFindMenu - actionResetWnd - actionBreak_Manger"},
    {"menu_5", QT_TRANSLATE_NOOP("MainWindow", "Help"), "ActionHelp ActionHardwareHelp - actionCheckUpdate - actionAbout"},
};

// The titles end up as window titles of the tool bars. Entries that also stand in a menu refer to
// the same action there.
const MenuSpec toolBarSpecs[] = {
    {"toolBar", "toolBar",
     "actionNFile actionopenprojcet actionsaveproject actioncloseproject actionPrint - actionBackward actionForward -"},
    {"toolBar_2", "toolBar_2", "actionChangle actiondown actionuplode actionconnect"},
    {"toolBar_3", "toolBar_3", "actioncopy actionpaste actioncut actionfind actionAITool - actionVertical actionHorizontal"},
};

// A theme icon is preferred, with the resource file as fallback for a theme that lacks that name.
// buildMenus calls this only for a row with an icon file, since an empty name would leave the bare
// folder path.
QIcon specIcon(const ActionSpec &spec)
{
    const QString file = QStringLiteral(":/ambrel/images/") + QLatin1String(spec.icon);
    if (*spec.themeIcon)
        return QIcon::fromTheme(QLatin1String(spec.themeIcon), QIcon(file));
    return QIcon(file);
}

} // namespace

// Turns the three tables into widgets: first the actions, kept in a local hash by object name,
// then the menus and tool bars that look their entries up in it. A menu and a tool bar with the
// same entry share one QAction, so enabling or checking it shows in both. Texts are set by
// retranslateUi at the end, on the same road a language change takes.
void MainWindow::buildMenus()
{
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    setMenuBar(bar);
    QHash<QString, QAction *> actions;
    for (const ActionSpec &spec : actionSpecs) {
        auto *action = new QAction(this);
        // Undo and Redo differ from the other actions: a value still being typed into a field is
        // left to the frame's own action, which takeFrameHistoryStep finds and triggers.
        PendingEntry::endBeforeTrigger(action);
        if (qstrcmp(spec.name, "actionUndo") == 0 || qstrcmp(spec.name, "actionRedo") == 0)
            PendingEntry::leaveEntryTo(action);
        action->setObjectName(QLatin1String(spec.name));
        action->setCheckable(spec.checkable);
        if (*spec.icon)
            action->setIcon(specIcon(spec));
        actions.insert(action->objectName(), action);
    }
    // The action is checkable, so one icon holds two pictures: the first file for the unchecked
    // state, the one added for QIcon::On for the checked state.
    QIcon connectIcon(QStringLiteral(":/ambrel/images/disconnect.png"));
    connectIcon.addFile(QStringLiteral(":/ambrel/images/connect.png"), QSize(), QIcon::Normal, QIcon::On);
    actions.value(QStringLiteral("actionconnect"))->setIcon(connectIcon);
    actions.value(QStringLiteral("actionAbout"))->setMenuRole(QAction::AboutRole);
    actions.value(QStringLiteral("actiondown"))->setEnabled(false);
    actions.value(QStringLiteral("actionAITool"))->setEnabled(false);
    actions.value(QStringLiteral("actionBreak_Manger"))->setEnabled(false);

    // Splits a row's entries at blanks and adds them in order. A separator is a fresh action owned
    // by its menu or tool bar, whereas named entries stay owned by the window. Empty parts are
    // skipped, so the blank at the end of a continued string literal does no harm.
    const auto fill = [&actions](QWidget *target, const char *entries) {
        for (const QString &entry : QString::fromLatin1(entries).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (entry == QLatin1String("-")) {
                auto *separator = new QAction(target);
                separator->setSeparator(true);
                target->addAction(separator);
            } else {
                target->addAction(actions.value(entry));
            }
        }
    };
    for (const MenuSpec &spec : menuSpecs) {
        auto *menu = new QMenu(bar);
        menu->setObjectName(QLatin1String(spec.name));
        bar->addMenu(menu);
        fill(menu, spec.entries);
        // States that depend on the docks or the active frame are worked out as a menu opens, so
        // no other code has to follow each dock being shown or hidden.
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::updateActionStates);
    }
    for (const MenuSpec &spec : toolBarSpecs) {
        auto *toolBar = new QToolBar(this);
        toolBar->setObjectName(QLatin1String(spec.name));
        toolBar->setIconSize(QSize(24, 24));
        addToolBar(Qt::TopToolBarArea, toolBar);
        fill(toolBar, spec.entries);
    }
    auto *first = findChild<QToolBar *>(QStringLiteral("toolBar"));
    first->setFloatable(true);
    QSizePolicy stretched = first->sizePolicy();
    stretched.setHorizontalStretch(16);
    first->setSizePolicy(stretched);
    m_fileMenu = findChild<QMenu *>(QStringLiteral("menuFile"));
    m_openAction = actions.value(QStringLiteral("actionopenprojcet"));
    m_actionHorizontal = actions.value(QStringLiteral("actionHorizontal"));
    m_actionVertical = actions.value(QStringLiteral("actionVertical"));
    retranslateUi();
    updateOrientationChecks();
}

// Sets the translated texts by object name and can be run any number of times: at the end of
// buildMenus and again at each language change. It creates nothing, and a name that is not found
// is passed over.
void MainWindow::retranslateUi()
{
    for (const ActionSpec &spec : actionSpecs) {
        if (QAction *action = findChild<QAction *>(QLatin1String(spec.name))) {
            action->setText(tr(spec.text));
            // With a null tool tip Qt falls back to the action's text, so rows without a tool tip
            // still show one that follows the language.
            action->setToolTip(*spec.toolTip ? tr(spec.toolTip) : QString());
            action->setShortcut(QKeySequence(tr(spec.shortcut)));
        }
    }
    for (const MenuSpec &spec : menuSpecs) {
        if (QMenu *menu = findChild<QMenu *>(QLatin1String(spec.name)))
            menu->setTitle(tr(spec.title));
    }
    for (const MenuSpec &spec : toolBarSpecs) {
        if (QToolBar *toolBar = findChild<QToolBar *>(QLatin1String(spec.name)))
            toolBar->setWindowTitle(tr(spec.title));
    }
    // While a project is open the dock's title is the project's name, which must survive a change
    // of language. buildDocks has run before the first call, so the title is already covered then.
    if (m_treeDock && !project())
        m_treeDock->setWindowTitle(tr("Project Manager"));
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QMainWindow::changeEvent(event);
}

// Creates the two docks that last as long as the window, hidden until a project is there. The
// bottom docks are different: they are made and removed with each project.
void MainWindow::buildDocks()
{
    m_treeDock = new QDockWidget(tr("Project Manager"), this);
    m_treeDock->setObjectName(QStringLiteral("dockWidgettree"));
    auto *contents = new QWidget(m_treeDock);
    QGridLayout *grid = namedGrid(contents, QStringLiteral("dockWidgetContents"), QStringLiteral("gridLayout"), 1);
    // A placeholder for the time before the first project. installProject puts a ProjectTree into
    // the dock in its place.
    m_tree = new QTreeWidget(contents);
    m_tree->setObjectName(QStringLiteral("projectTree"));
    m_tree->setHeaderHidden(true);
    grid->addWidget(m_tree);
    m_treeDock->setWidget(contents);
    addDockWidget(Qt::LeftDockWidgetArea, m_treeDock);

    m_paletteDock = new QFunctionDockWidget(this);
    m_paletteDock->setObjectName(QStringLiteral("dockWidgetfunctiong"));
    addDockWidget(Qt::RightDockWidgetArea, m_paletteDock);
    m_treeDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                            | QDockWidget::DockWidgetFloatable);
    m_paletteDock->hide();
    m_treeDock->hide();
}

// Makes the four docks that work on the open project, so project() must already be set. They start
// hidden. installProject passes true for an opened project and false for a newly created one; only
// with true are the docks barred from other areas and stacked as tabs.
void MainWindow::createBottomDocks(bool restricted)
{
    m_findDock = new FindDockWidget(project(), this);
    m_findDock->setObjectName(QStringLiteral("dockWidgetFind"));
    m_buildDock = new BuildDockWidget(this);
    m_buildDock->setObjectName(QStringLiteral("dockWidgetBuild"));
    auto *breakpoints = new BreakpointManagerForm(this);
    breakpoints->setObjectName(QStringLiteral("dockBreakpoint"));
    // Both functions run whenever the breakpoint dock asks, possibly with no frame or project at
    // hand, so they look up the present state at each call and answer with an empty name or list
    // when there is none.
    breakpoints->setPlcSources(
        [this] {
            const PLC_Project *plc = currentPlc();
            return plc ? plc->name : QString();
        },
        [this] {
            QStringList names;
            if (project()) {
                for (const PLC_Project *plc : project()->plcs)
                    names << plc->name;
            }
            return names;
        });
    m_breakpointDock = breakpoints;
    m_refDetailsDock = new RefDetailsDockWidget(project(), this);
    m_refDetailsDock->setObjectName(QStringLiteral("dockRefDetails"));
    for (QDockWidget *dock : {m_findDock, static_cast<QDockWidget *>(m_buildDock), m_breakpointDock, static_cast<QDockWidget *>(m_refDetailsDock)}) {
        dock->hide();
        if (restricted)
            dock->setAllowedAreas(Qt::NoDockWidgetArea);
        addDockWidget(Qt::BottomDockWidgetArea, dock);
    }
    if (restricted) {
        // Each call puts the second dock behind the first one's tab, so the chain find, build,
        // references, breakpoints ends as a single group of four tabs.
        tabifyDockWidget(m_findDock, m_buildDock);
        tabifyDockWidget(m_buildDock, m_refDetailsDock);
        tabifyDockWidget(m_refDetailsDock, m_breakpointDock);
    }
    connect(m_buildDock->mainWnd(), &buildMainwnd::showPathFarme, this,
            [this](const QString &path, const QString &info) { showFrame(path, info); });
}

// Undoes createBottomDocks and may be called when the docks are already gone. The docks are
// deleted later, from the event loop, so they are taken out of the layout and closed at once.
void MainWindow::removeBottomDocks()
{
    if (m_buildDock) {
        // Until deleteLater takes effect the output could still send signals; cutting its
        // connections first keeps a late one from reaching a window whose project is closing.
        m_buildDock->mainWnd()->disconnect();
        m_buildDock->disconnect();
    }
    for (QDockWidget *dock : {m_findDock, static_cast<QDockWidget *>(m_buildDock), m_breakpointDock, static_cast<QDockWidget *>(m_refDetailsDock)}) {
        if (!dock)
            continue;
        removeDockWidget(dock);
        dock->close();
        dock->deleteLater();
    }
    // The slots test these pointers before using a dock, so they must be null from here until the
    // next createBottomDocks.
    m_findDock = m_breakpointDock = nullptr;
    m_refDetailsDock = nullptr;
    m_buildDock = nullptr;
}

// Does nothing while the current dock holds a widget, so it never covers an open frame. The dock
// is created once and used again, while the page inside it is new after each closeWelcomePage and
// then has to be set into the old dock.
void MainWindow::showWelcomePage()
{
    if (m_inner->currentDock() && m_inner->currentDock()->widget())
        return;
    if (!m_welcomePage)
        m_welcomePage = new WelcomeForm(this);
    if (!m_welcomeDock)
        m_welcomeDock = m_inner->addFixedDock(m_welcomePage, tr("Welcome"));
    else if (m_welcomeDock->widget() != m_welcomePage)
        m_welcomeDock->setWidget(m_welcomePage);
    m_welcomeDock->show();
    m_welcomeDock->raise();
}

// Qt flips a checkable action by itself when it is clicked. Both checks are therefore set again
// from the dock area in use, so that exactly the matching one is on after either slot.
void MainWindow::updateOrientationChecks()
{
    m_actionHorizontal->setChecked(m_inner->dockArea() == Qt::TopDockWidgetArea);
    m_actionVertical->setChecked(m_inner->dockArea() == Qt::LeftDockWidgetArea);
}

void MainWindow::on_actionHorizontal_triggered()
{
    if (m_inner->dockArea() == Qt::TopDockWidgetArea)
        m_inner->toggleDockOrientation();
    updateOrientationChecks();
}

void MainWindow::on_actionVertical_triggered()
{
    if (m_inner->dockArea() == Qt::LeftDockWidgetArea)
        m_inner->toggleDockOrientation();
    updateOrientationChecks();
}

void MainWindow::on_actionFindMenu_triggered()
{
    if (!project() || !m_findDock)
        return;
    m_findDock->setVisible(!m_findDock->isVisible());
    if (m_findDock->isVisible()) {
        m_findDock->raise();
        resizeDocks({m_findDock}, {380}, Qt::Vertical);
    }
}

// Unlike the Window menu's entry, which toggles the dock, this one never hides it: an open find
// dock is brought to the front and set to a height of 380 again.
void MainWindow::on_actionfind_triggered()
{
    if (!project() || !m_findDock)
        return;
    m_findDock->show();
    m_findDock->raise();
    resizeDocks({m_findDock}, {380}, Qt::Vertical);
}

// Puts the docks back to their default places without losing the open frames: they are noted,
// closed, and activated again in the same order, and the one that was current comes last so that
// it is current again.
void MainWindow::on_actionResetWnd_triggered()
{
    if (!project())
        return;
    // Keeps onCurrentDockChanged from swapping palette and tool bars for each dock closed and
    // opened below. It is called once by hand at the end instead.
    m_layoutReset = true;
    QList<Framebase *> frames;
    // The frames are collected before the first one is closed, because closing changes the list of
    // docks that is walked here.
    for (QDockWidget *dock : m_inner->frameDocks()) {
        if (auto *frame = qobject_cast<Framebase *>(dock->widget()))
            frames.append(frame);
    }
    Framebase *current = currentFrame();
    for (Framebase *frame : frames)
        m_inner->closeFrameDock(frame);
    resetDockLayout();
    if (!frames.isEmpty()) {
        // The previous value is put back instead of a plain true, so that a reset run while
        // recording is off leaves it off. Without this pause each frame opened again would become
        // a history entry.
        const bool recording = m_historyRecording;
        m_historyRecording = false;
        for (Framebase *frame : frames)
            activateFrame(frame);
        if (current)
            activateFrame(current);
        m_historyRecording = recording;
    }
    m_layoutReset = false;
    // Makes up for the changes ignored during the reset. There is no old dock to leave, so null is
    // passed and only the entering half runs.
    if (QDockWidget *dock = m_inner->currentDock())
        onCurrentDockChanged(nullptr, dock);
}

// Docks both side docks and the bottom ones that exist in their default areas. The tree is left
// visible, the others hidden, and the bottom docks are chained into one tab group.
void MainWindow::resetDockLayout()
{
    // A floating dock is docked first, then taken out and added again, which also frees it from
    // any tab group or split the user had put it in.
    const auto redock = [this](QDockWidget *dock, Qt::DockWidgetArea area) {
        dock->setFloating(false);
        removeDockWidget(dock);
        addDockWidget(area, dock);
    };
    redock(m_treeDock, Qt::LeftDockWidgetArea);
    m_treeDock->show();
    // Without clearing the wish, the next change of frame would bring the palette straight back
    // through updatePaletteDock.
    m_paletteDock->wanted = false;
    redock(m_paletteDock, Qt::RightDockWidgetArea);
    m_paletteDock->hide();
    QList<QDockWidget *> bottom;
    for (QDockWidget *dock : {m_findDock, static_cast<QDockWidget *>(m_buildDock), static_cast<QDockWidget *>(m_refDetailsDock), m_breakpointDock}) {
        if (!dock)
            continue;
        redock(dock, Qt::BottomDockWidgetArea);
        dock->hide();
        bottom.append(dock);
    }
    // Starts at 1 to pair each dock with the one before it; with none or a single dock the loop
    // does not run.
    for (int i = 1; i < bottom.size(); ++i)
        tabifyDockWidget(bottom[i - 1], bottom[i]);
}

void MainWindow::closeWelcomePage()
{
    // The dock itself is kept, only hidden, and showWelcomePage gives it the next page.
    if (m_welcomeDock)
        m_welcomeDock->hide();
    if (m_welcomePage) {
        // Built anew when it is shown again, with the recent list of that moment.
        m_welcomePage->deleteLater();
        m_welcomePage = nullptr;
    }
}

void MainWindow::on_actionExportLib_triggered()
{
    if (project())
        project()->exportLibrary(m_projectTree ? m_projectTree->currentItem() : nullptr);
}

void MainWindow::on_actionImportLib_triggered()
{
    if (project())
        project()->importLibrary();
}

void MainWindow::on_actionImport_Structured_Text_triggered()
{
    if (project())
        project()->importStructuredText();
}

// Switches the actions that make sense only with a project open. Names are looked up at run time
// and one without an action is skipped, so a misspelled name shows no error. Entries tied to a
// dock, such as actionFindMenu and actionbuildForm, get their state from updateActionStates
// instead.
void MainWindow::setProjectActionsEnabled(bool enabled)
{
    static const char *const names[] = {
        "actionBackward", "actionForward", "actionAITool", "actionClosePrj", "actionModify_Name",
        "actionChange_Password_Encrypt", "actionProject_Settings", "actionconnect", "actiondown", "actionuplode",
        "actionactionDel", "actionSaveAsPrj", "actionPrint", "actionsaveproject", "actioncloseproject",
        "actionExportProjectPackage", "actionChangle", "actioncopy", "actioncut", "actionpaste", "actionfind",
        "actionExportLib", "actionImportLib", "actionHorizontal", "actionVertical", "actionBreak_Manger",
        "actionDiagnosis", "actionImport_Structured_Text", "actionPlc_Time"};
    for (const char *name : names) {
        if (QAction *action = findChild<QAction *>(QLatin1String(name)))
            action->setEnabled(enabled);
    }
}

// Rebuilds the submenu from the session's list; with an empty list the File menu has no such
// entry. It runs from the constructor and at each recentProjectsChanged, so the old submenu is
// removed before the new one is placed.
void MainWindow::updateRecentProjects()
{
    const QStringList entries = m_session.recentProjects();
    if (m_recentMenu) {
        m_fileMenu->removeAction(m_recentMenu->menuAction());
        delete m_recentMenu;
        m_recentMenu = nullptr;
    }
    if (entries.isEmpty())
        return;
    m_recentMenu = new QMenu(tr("Open the recently used project"), this);
    m_recentMenu->setObjectName(QStringLiteral("recentProjectsMenu"));
    for (int i = 0; i < entries.size(); ++i) {
        // The number and the blank in front of the path are taken off again by
        // on_actionHisTriggered, so the two must be changed together.
        QAction *entry = m_recentMenu->addAction(QStringLiteral("%1 %2").arg(i + 1).arg(entries[i]));
        connect(entry, &QAction::triggered, this, &MainWindow::on_actionHisTriggered);
    }
    const QList<QAction *> fileActions = m_fileMenu->actions();
    // The submenu goes in front of the action that follows Open. In the File menu Open stands at
    // index 1, so it is inserted before index 2, the separator. If nothing followed Open, value()
    // would give null and the submenu would go to the end.
    const int openIndex = fileActions.indexOf(m_openAction);
    m_fileMenu->insertMenu(fileActions.value(openIndex + 1), m_recentMenu);
}

void MainWindow::on_actionHisTriggered()
{
    const auto *entry = qobject_cast<QAction *>(sender());
    if (!entry)
        return;
    const QString text = entry->text();
    // Only the first blank divides number and path, so blanks inside the path survive: from "2
    // D:/Work/Line A" the blank is found at index 1 and the text from index 2 on is "D:/Work/Line
    // A".
    const QString path = text.mid(text.indexOf(QLatin1Char(' ')) + 1);
    // The submenu is rebuilt while the project opens: leave its signal first.
    QMetaObject::invokeMethod(this, [this, path] { openProject(path); }, Qt::QueuedConnection);
}

// Builds the window's side of a project the session has just opened or created;
// m_session.project() must not be null. The tree comes first because the texts refreshed further
// down are written into it. The opened flag decides how the bottom docks are arranged and whether
// the palette dock starts visible.
void MainWindow::installProject(bool opened)
{
    ProjectMag *project = m_session.project();
    // A save that found another program's save over the project answers it through the window's roads. The
    // project is opened again once the road that asked has ended, and only while it is still the one open.
    ProjectMag::OthersSaveRoads roads;
    // The last argument says the user has already been told about the trouble, so the dialog does
    // not ask again before writing.
    roads.saveElsewhere = [this] { return runProjectDialog(2, tr("Save As Project"), true); };
    roads.openAgain = [this, asked = QPointer<ProjectMag>(project)] {
        QTimer::singleShot(0, this, [this, asked] {
            if (!asked || asked != this->project())
                return;
            // The path is copied because closing deletes the project that holds it. It is closed
            // without a question, and opened again only if the close went through.
            const QString folder = asked->folder;
            if (closeProject(false))
                openProject(folder);
        });
    };
    project->setOthersSaveRoads(roads);
    m_projectTree = new ProjectTree(project, m_treeDock);
    connect(m_projectTree, &QTreeWidget::itemDoubleClicked, this, &MainWindow::projecttreeDoubleClicked);
    connect(m_projectTree, &QWidget::customContextMenuRequested, this,
            &MainWindow::project_tree_customContextMenuRequested);
    // The project node's "Project settings" saves the project under another name and folder.
    connect(m_projectTree, &ProjectTree::projectSettingsRequested, this,
            [this] { runProjectDialog(2, tr("Save As Project")); });
    connect(m_projectTree, &ProjectTree::frameActivationRequested, this,
            [this](Framebase *frame) { activateFrame(frame); });
    connect(m_projectTree, &ProjectTree::devicesChanged, this, &MainWindow::refreshPlcStatus);
    // Labels and remarks ("Show Label", renames, new devices) come from the frames' display names.
    connect(m_projectTree, &ProjectTree::rebuilt, this, &MainWindow::refreshTreeTexts);
    m_treeDock->setWidget(m_projectTree);
    m_treeDock->setWindowTitle(ProjectTree::projectFolderName(project->folder));
    setProjectActionsEnabled(true);
    createBottomDocks(opened);
    // A new project starts with the palette dock showing; for an opened one it stays hidden until
    // a frame brings a palette and the user wants it.
    m_paletteDock->setVisible(!opened);
    m_treeDock->show();
    refreshTreeTexts();
    closeWelcomePage();
    refreshPlcStatus();
}

// Wraps loadProject so that frames activated while loading leave no trail in the history.
// Recording comes back on whether or not loading worked, and the frame then current is entered as
// a single step; with no frame nothing is added.
bool MainWindow::openProject(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    m_historyRecording = false;
    const bool opened = loadProject(path);
    m_historyRecording = true;
    pushHistory(currentFrame());
    refreshStatusText();
    qDebug().noquote() << QStringLiteral("阶段名耗时(ms):") << clock.elapsed();
    return opened;
}

// The open project is closed before a folder is asked for. A refused close leaves everything as it
// was, whereas cancelling the folder dialog leaves the window without a project.
bool MainWindow::loadProject(const QString &path)
{
    if (!closeProject(true))
        return false;
    QString folder = path;
    if (folder.isEmpty())
        folder = chooseProjectFolder();
    if (folder.isEmpty())
        return false;
    // Override cursors form a stack, so this call and the restore below must stay paired; a return
    // put between them would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A project that cannot be opened has told the user why.
    const bool opened = m_session.open(folder);
    if (opened)
        installProject(true);
    QApplication::restoreOverrideCursor();
    return opened;
}

// Creates the project in the session, builds its views and saves it at once. The result is that of
// the save: on false the project is nevertheless open in the window. As in openProject, history is
// paused so that only the final frame is entered.
bool MainWindow::createProject(const QString &folder)
{
    if (!closeProject(true))
        return false;
    m_historyRecording = false;
    ProjectMag *project = m_session.create(folder);
    installProject(false);
    m_historyRecording = true;
    pushHistory(currentFrame());
    refreshStatusText();
    return project->saveProject();
}

void MainWindow::on_actionAITool_triggered()
{
    openAiChat();
}

// The chat window is made on first use and then kept, so its later callers get the same one until
// closeAiChat drops it. It is shown, raised and activated at each call, also when it is already
// open.
AiChatDialog *MainWindow::openAiChat()
{
    if (!m_aiChat)
        m_aiChat = createAiChatWindow(this);
    m_aiChat->show();
    m_aiChat->raise();
    m_aiChat->activateWindow();
    return m_aiChat;
}

// Trims the paths and drops empty and repeated ones, keeping the order: " A/Main ", "A/Main" and
// "" leave just "A/Main". If nothing remains it returns false without opening the chat.
bool MainWindow::insertFramePathsToCurrentAi(const QStringList &paths)
{
    QStringList kept;
    for (const QString &path : paths) {
        const QString trimmed = path.trimmed();
        if (!trimmed.isEmpty() && !kept.contains(trimmed))
            kept.append(trimmed);
    }
    if (kept.isEmpty())
        return false;
    ChartSessionChat *chat = findSessionChat(openAiChat());
    return chat && chat->insertFramePathsToCurrentSession(kept);
}

// Puts a prompt and its context into the current chat session as a prefilled entry. A text of
// blanks alone returns false before the chat window is opened.
bool MainWindow::sendPromptToAiChat(const QString &text, const QStringList &paths, const QJsonObject &context)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    ChartSessionChat *chat = findSessionChat(openAiChat());
    QJsonObject extras = context;
    QJsonArray framePaths;
    for (const QString &path : paths) {
        if (!path.trimmed().isEmpty())
            framePaths.append(path.trimmed());
    }
    // Paths given as an argument replace a frame_paths value already in the context; with none
    // given, the context's own value stays.
    if (!framePaths.isEmpty())
        extras.insert(QStringLiteral("frame_paths"), framePaths);
    // Tracing is on by default, but a caller that put the key into the context, even with false,
    // keeps its choice.
    if (!extras.contains(QStringLiteral("modbus_trace")))
        extras.insert(QStringLiteral("modbus_trace"), true);
    return chat && chat->prefillCurrentSession(trimmed, extras);
}

bool MainWindow::isAiChatVisible() const
{
    return m_aiChat && m_aiChat->isVisible();
}

// Drops the chat window for good, so the next openAiChat builds a new one. The chat's own question
// on closing is switched off first, because the project is going away and a refusal could not be
// honoured.
void MainWindow::closeAiChat()
{
    if (!m_aiChat)
        return;
    if (ChartSessionChat *chat = findSessionChat(m_aiChat))
        chat->setSkipCloseConfirm(true);
    m_aiChat->close();
    m_aiChat->deleteLater();
    m_aiChat = nullptr;
}

// Blocks the caller, but not the event loop, until the background save has ended. It returns at
// once when no save is running.
void MainWindow::letBackgroundSaveFinish()
{
    if (!project() || !project()->backgroundSaveRunning())
        return;
    // A null cancel text leaves out the cancel button, and the range 0 to 0 turns the bar into a
    // busy display without a percentage.
    QProgressDialog note(tr("The project is still being saved. It closes when the save has finished."), QString(), 0, 0,
                         this);
    note.setWindowTitle(tr("Project Close"));
    note.setWindowModality(Qt::WindowModal);
    note.setMinimumDuration(0);
    note.show();
    // The save tells its end on this thread's event loop; it may start once more for an edit made meanwhile.
    QEventLoop loop;
    QTimer poll;
    // Polls every 20 ms instead of waiting for one signal, because a save may be followed by
    // another. The project is looked up afresh each time, since it may be gone by then, which also
    // ends the wait.
    QObject::connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
        if (!project() || !project()->backgroundSaveRunning())
            loop.quit();
    });
    poll.start(20);
    loop.exec();
}

// Returns true when no project is open afterwards, also if there was none before, and false when
// the user or a running command keeps it. Running commands are checked first, then a background
// save is waited for, and only then is the user asked, so the answer applies to a settled project.
// With ask false no question is put.
bool MainWindow::closeProject(bool ask)
{
    if (!project())
        return true;
    // The command would go on against a project deleted under it; the window's own close waits for it instead.
    if (project()->runningCommands().any()) {
        ModernMessageBox::warning(this, tr("Project Close"),
                                  tr("The PLC is still being started or given a command. Close the project when that "
                                     "has finished."),
                                  QMessageBox::Ok);
        return false;
    }
    letBackgroundSaveFinish();
    // Turns the buttons into the session's answer. An unchanged project has just Yes and No, where
    // No keeps it open. A changed one has three ways: Cancel keeps it, Yes saves and closes, and
    // No closes without saving.
    const auto question = [this](bool unchanged) {
        if (unchanged) {
            return ModernMessageBox::question(nullptr, tr("Project Close"),
                                              tr("Close the current project?"),
                                              QMessageBox::Yes | QMessageBox::No)
                           == QMessageBox::No
                       ? ProjectSession::CloseAnswer::Keep
                       : ProjectSession::CloseAnswer::Close;
        }
        const QMessageBox::StandardButton answer = ModernMessageBox::question(
            this, tr("Project Close"), tr("Do you need to save the current changes and close project?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return ProjectSession::CloseAnswer::Keep;
        return answer == QMessageBox::Yes ? ProjectSession::CloseAnswer::SaveAndClose
                                          : ProjectSession::CloseAnswer::Close;
    };
    // An empty question stands for closing without asking. The views go during this call, through
    // aboutToClose and releaseProjectViews; what follows only puts the window itself back to its
    // state without a project.
    if (!m_session.close(ask ? ProjectSession::CloseQuestion(question) : ProjectSession::CloseQuestion()))
        return false;
    closeAllFrames();
    m_paletteDock->hide();
    m_treeDock->hide();
    m_treeDock->setWindowTitle(tr("Project Manager"));
    setProjectActionsEnabled(false);
    showWelcomePage();
    refreshPlcStatus();
    refreshStatusText();
    return true;
}

// Runs on the session's aboutToClose, while the frames and the project can still be used. Whatever
// shows or points at them is dropped here: history entries, chat, frame docks, bottom docks,
// palette, tool bars and at last the tree.
void MainWindow::releaseProjectViews()
{
    m_history.clear();
    closeAiChat();
    closeAllFrames();
    removeBottomDocks();
    // Takes the tree out of the dock before it is deleted below, so the dock holds no widget until
    // installProject sets the next one.
    m_treeDock->setWidget(nullptr);
    releasePalette();
    // No frame is current any more, so this detaches the tool bars still in the window and hands
    // those with an owner back to it.
    syncFrameToolBars(nullptr);
    delete m_projectTree;
    m_projectTree = nullptr;
}

void MainWindow::closeAllFrames()
{
    m_inner->closeAllFrameDocks();
}

// Asks for a project folder and returns an empty string when the user cancels. Folders that hold a
// saved project carry the logo, drawn by ProjectFolderIconProvider.
QString MainWindow::chooseProjectFolder()
{
    // Outlives the dialog: the dialog's model cannot be given a null provider back.
    ProjectFolderIconProvider provider(QIcon(QStringLiteral(":/ambrel/images/LOGO.png")));
    QFileDialog dialog(this, tr("Open Project Directory"));
    // Qt's own dialog is used instead of the system's, because the sidebar, the icon provider and
    // the path box edited below belong to Qt's widget version.
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::HideNameFilterDetails
                      | QFileDialog::DontUseNativeDialog);
    QList<QUrl> side;
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                                QStandardPaths::HomeLocation}) {
        const QString path = QStandardPaths::writableLocation(location);
        if (!path.isEmpty())
            side.append(QUrl::fromLocalFile(path));
    }
    side.append(QUrl::fromLocalFile(QDir::rootPath()));
    dialog.setSidebarUrls(side);
    dialog.setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    // The path box is looked up by the object name it has inside Qt's dialog. Should a Qt version
    // name it otherwise, the result is null and the dialog merely lacks typed paths.
    if (auto *lookIn = dialog.findChild<QComboBox *>(QStringLiteral("lookInCombo"))) {
        // A folder typed or pasted into the path box is opened with Return.
        lookIn->setEditable(true);
        connect(lookIn->lineEdit(), &QLineEdit::returnPressed, &dialog, [&dialog, lookIn] {
            const QString typed = lookIn->lineEdit()->text().trimmed();
            if (!typed.isEmpty() && QFileInfo(typed).isDir())
                dialog.setDirectory(typed);
        });
    }
    dialog.setIconProvider(&provider);
    const int result = dialog.exec();
    const QStringList chosen = dialog.selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty())
        return QString();
    return chosen.first();
}

void MainWindow::on_actionopenprojcet_triggered()
{
    openProject(QString());
}

// Normally saves in the background and returns at once. If the project's folder is lost there is
// nowhere to save to, so the reason is shown and Save As is offered; answering Yes passes
// lostTold, so runProjectDialog does not ask about the loss a second time.
void MainWindow::on_actionsaveproject_triggered()
{
    if (!project())
        return;
    const QString lost = project()->folderLostReason();
    if (lost.isEmpty()) {
        project()->saveProjectInBackground();
        return;
    }
    const QMessageBox::StandardButton answer = ModernMessageBox::question(
        this, tr("Save Project"),
        tr("The project could not be saved.\n%1\nSave it into another folder with Save As? What the IDE did not "
           "write itself (your own files in that folder, the files it could not read) goes with it only from that "
           "folder, once it is back.")
            .arg(lost),
        QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        runProjectDialog(2, tr("Save As Project"), true);
}

void MainWindow::on_actionClosePrj_triggered()
{
    closeProject(true);
}

void MainWindow::on_actioncloseproject_triggered()
{
    closeProject(true);
}

void MainWindow::on_actionExit_triggered()
{
    close();
}

// Sets the entries that follow docks and the active frame, each time a menu is about to open. A
// dock that does not exist counts as hidden and its entry is disabled.
void MainWindow::updateActionStates()
{
    const bool open = project() != nullptr;
    // A checked value of 1 or 0 sets the check, while -1 leaves it alone for entries that are not
    // checkable.
    const auto state = [this](const char *name, bool enabled, int checked) {
        if (auto *action = findChild<QAction *>(QLatin1String(name))) {
            action->setEnabled(enabled);
            if (checked >= 0)
                action->setChecked(checked == 1);
        }
    };
    const auto visible = [](const QDockWidget *dock) { return dock && dock->isVisible() ? 1 : 0; };
    state("actionFindMenu", open && m_findDock, visible(m_findDock));
    state("actionbuildForm", open && m_buildDock, visible(m_buildDock));
    state("actionVarDetail", open && m_refDetailsDock, -1);
    state("actionBreak_Manger", open && m_breakpointDock, visible(m_breakpointDock));
    state("actionAPI", m_paletteDock->widget() != nullptr, visible(m_paletteDock));
    state("actionprojcet", open, visible(m_treeDock));
    state("actionResetWnd", open, -1);
    // The history entries name and follow the active frame's own.
    const struct
    {
        const char *name;
        QKeySequence::StandardKey key;
        const char *text;
    } history[] = {{"actionUndo", QKeySequence::Undo, QT_TRANSLATE_NOOP("MainWindow", "Undo")},
                   {"actionRedo", QKeySequence::Redo, QT_TRANSLATE_NOOP("MainWindow", "Redo")}};
    for (const auto &entry : history) {
        QAction *action = findChild<QAction *>(QLatin1String(entry.name));
        // With no frame, or a frame without such an action, the entry is disabled and falls back
        // to the general text. Otherwise it takes over text and enabled state from the frame's
        // action.
        const QAction *own = frameHistoryAction(entry.key);
        action->setEnabled(own && own->isEnabled());
        action->setText(own ? own->text() : tr(entry.text));
    }
}

namespace {

// A dock in a tab group can be shown and still lie behind its neighbours, so after showing it is
// raised as well. Null is accepted, as the docks exist only while a project is open.
void toggleAndRaise(QDockWidget *dock)
{
    if (!dock)
        return;
    dock->setVisible(!dock->isVisible());
    if (dock->isVisible())
        dock->raise();
}

} // namespace

void MainWindow::on_actionprojcet_triggered()
{
    m_treeDock->setVisible(!m_treeDock->isVisible());
}

void MainWindow::on_actionbuildForm_triggered()
{
    if (project())
        toggleAndRaise(m_buildDock);
}

void MainWindow::on_actionVarDetail_triggered()
{
    if (project())
        toggleAndRaise(m_refDetailsDock);
}

void MainWindow::on_actionBreak_Manger_triggered()
{
    if (project())
        toggleAndRaise(m_breakpointDock);
}

// Toggles the user's wish rather than the dock itself. A frame without a palette keeps the dock
// hidden, but the wish is remembered and takes effect at the next frame that has one.
void MainWindow::on_actionAPI_triggered()
{
    m_paletteDock->wanted = !m_paletteDock->wanted;
    updatePaletteDock();
}

// The dock shows only if the user wants it and a palette is set, so it is called after a change to
// either of the two.
void MainWindow::updatePaletteDock()
{
    m_paletteDock->setVisible(m_paletteDock->wanted && m_paletteDock->widget());
}

// Downloads to the PLCs that are idle at the moment. The list is fixed before the dialog opens, so
// afterwards the active link is taken back from exactly those PLCs that were given one.
void MainWindow::on_actiondown_triggered()
{
    if (!project())
        return;
    QList<PLC_Project *> idle;
    for (PLC_Project *plc : project()->plcs) {
        // Mode 0 counts as idle. A PLC in simulation or online is left out, so its active link is
        // not touched.
        if (plc->runtimeMode() == 0)
            idle.append(plc);
    }
    if (idle.isEmpty()) {
        ModernMessageBox::information(
            this, tr("Download"),
            tr("No PLC is available for download. Please stop simulation or disconnect online mode first."));
        return;
    }
    // The dialogs transfer over each PLC's own connection while they are open.
    for (PLC_Project *plc : idle)
        plc->activeLink = plc->configuredLink();
    DownDialog dialog(project(), this);
    dialog.exec();
    for (PLC_Project *plc : idle)
        plc->activeLink = nullptr;
}

void MainWindow::on_actionuplode_triggered()
{
    if (!project())
        return;
    for (PLC_Project *plc : project()->plcs)
        plc->activeLink = plc->configuredLink();
    UploadDialog dialog(project(), this);
    dialog.exec();
    for (PLC_Project *plc : project()->plcs)
        plc->activeLink = nullptr;
}

void MainWindow::on_actionconnect_triggered(bool checked)
{
    if (!project())
        return;
    ConnectDialog dialog(project(), checked, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (const QString &name : dialog.selectedPlcNames()) {
        // The dialog returns names, not objects, so each is looked up in the project again and one
        // that is not found is skipped.
        PLC_Project *plc = project()->findPlc(name);
        if (!plc)
            continue;
        if (checked)
            plc->onPLCDebug();
        else
            plc->onPLCCloseConnest();
    }
}

// Calls an editing operation on the current frame. With no dock current, or one whose widget is
// not a frame, nothing happens.
void MainWindow::forwardToFrame(void (Framebase::*operation)())
{
    if (Framebase *frame = currentFrame())
        (frame->*operation)();
}

void MainWindow::on_actioncopy_triggered() { forwardToFrame(&Framebase::copy); }
void MainWindow::on_actioncut_triggered() { forwardToFrame(&Framebase::cut); }
void MainWindow::on_actionpaste_triggered() { forwardToFrame(&Framebase::paste); }
void MainWindow::on_actionPrint_triggered() { forwardToFrame(&Framebase::print); }
void MainWindow::on_actionactionDel_triggered() { forwardToFrame(&Framebase::deleteItem); }

// Finds the active frame's own Undo or Redo by its keys, since the frames offer no direct access
// here. The first action in the frame's tool bars whose shortcut is among the platform's bindings
// is taken: for Undo that is usually one with Ctrl+Z. A frame that gives the action no shortcut is
// therefore not found, and the result is null.
QAction *MainWindow::frameHistoryAction(QKeySequence::StandardKey key) const
{
    const Framebase *frame = currentFrame();
    const QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    for (QWidget *bar : frame ? frame->toolBars() : QList<QWidget *>()) {
        for (QAction *action : bar->actions()) {
            if (!action->shortcut().isEmpty() && keys.contains(action->shortcut()))
                return action;
        }
    }
    return nullptr;
}

void MainWindow::on_actionUndo_triggered()
{
    takeFrameHistoryStep(QKeySequence::Undo);
}

void MainWindow::on_actionRedo_triggered()
{
    takeFrameHistoryStep(QKeySequence::Redo);
}

// Carries out Undo or Redo for the menu. The enabled state is tested again because the menu's copy
// of it dates from the last time a menu opened.
void MainWindow::takeFrameHistoryStep(QKeySequence::StandardKey key)
{
    QAction *own = frameHistoryAction(key);
    if (!own || !own->isEnabled())
        return;
    // The Edit menu's entries leave the field's entry to the frame's own action, which may set it aside.
    if (!PendingEntry::leavesEntry(own))
        PendingEntry::endFocused();
    own->trigger();
}

void MainWindow::on_actionChangle_triggered()
{
    if (!project())
        return;
    beginBuild();
    project()->buildAll();
    endBuild();
}

// The first half of a build, to be followed by endBuild. It saves if the SAVE_ON_BUILD setting
// asks for it and empties the output, which has to happen before buildAll so that old messages do
// not mix with new ones.
void MainWindow::beginBuild()
{
    if (!project())
        return;
    // Written on the save's worker (an HMI's pack and its font made by fontTools among it): the window goes on
    // drawing meanwhile.
    if (Global::instance()->params.value(QStringLiteral("SAVE_ON_BUILD")).toBool())
        project()->saveProjectOnWorker();
    if (m_buildDock)
        m_buildDock->mainWnd()->onClear();
}

// The second half of a build: refreshes the references and brings the output to the front. The
// output is raised last, so it lies on top when both share a tab group.
void MainWindow::endBuild()
{
    if (m_refDetailsDock) {
        m_refDetailsDock->mainWnd()->refreshAll();
        // Beside the output the references would take half of its width; as its tab they wait behind it.
        if (m_buildDock && !m_refDetailsDock->isFloating() && !m_buildDock->isFloating()
            && dockWidgetArea(m_refDetailsDock) == dockWidgetArea(m_buildDock)
            && !tabifiedDockWidgets(m_buildDock).contains(m_refDetailsDock))
            tabifyDockWidget(m_buildDock, m_refDetailsDock);
        m_refDetailsDock->show();
    }
    if (m_buildDock) {
        m_buildDock->show();
        m_buildDock->mainWnd()->applySeverityFilter();
        m_buildDock->raise();
        // Only ever makes the dock taller: one of height 150 grows to 220, while one the user has
        // set to 300 is left alone. A floating dock is a window of its own and keeps its size.
        if (!m_buildDock->isFloating() && m_buildDock->height() < kReadableBuildOutputHeight)
            resizeDocks({m_buildDock}, {kReadableBuildOutputHeight}, Qt::Vertical);
        m_buildDock->mainWnd()->revealFirstError();
    }
}

// The dock is shown before it is filled. A PLC that is not a PLC_Project is passed on as null by
// the cast.
void MainWindow::showVarReferences(PLC_VAR_PTR var, PLC *plc)
{
    if (!project() || !m_refDetailsDock)
        return;
    m_refDetailsDock->show();
    m_refDetailsDock->raise();
    m_refDetailsDock->mainWnd()->showVarReferences(var, dynamic_cast<PLC_Project *>(plc));
}

void MainWindow::showBuildInfo(const QString &plcname, const QString &path, const QString &info)
{
    if (!project() || !m_buildDock)
        return;
    m_buildDock->show();
    m_buildDock->showBuildInfo(plcname, path, info);
    if (m_buildDock->isVisible())
        m_buildDock->raise();
}

// Opens the frame behind a full path, such as one clicked in the build output. A path that no
// longer leads to a frame is ignored without a message.
void MainWindow::showFrame(const QString &path, const QString &showinfo)
{
    if (!project())
        return;
    Framebase *frame = project()->findFrameByFullPath(path);
    if (!frame)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    activateFrame(frame, showinfo);
    QApplication::restoreOverrideCursor();
}

// Opens the status popup when the mouse enters the PLC label. An empty label, as without a project
// or a PLC, opens nothing, and the popup is created on first use and then kept.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_plcStatus && event->type() == QEvent::Enter && !m_plcStatus->text().isEmpty()) {
        if (!m_plcStatusPopup)
            m_plcStatusPopup = new PlcStatusCtrl(project(), this);
        m_plcStatusPopup->refresh();
        m_plcStatusPopup->setWindowFlags(Qt::Popup);
        m_plcStatusPopup->setFixedSize(m_plcStatusPopup->contentSize());
        // The popup's lower right corner is laid on the status bar's upper right one. With that
        // corner at 1000, 700 and a popup of 200 by 150, it is placed at 800, 550 and so stands
        // just above the bar.
        const QPoint corner = statusBar()->mapToGlobal(statusBar()->rect().topRight());
        m_plcStatusPopup->move(corner - QPoint(m_plcStatusPopup->width(), m_plcStatusPopup->height()));
        m_plcStatusPopup->show();
    }
    // The event is passed on in either case, so the label still handles it as usual.
    return QMainWindow::eventFilter(watched, event);
}

PLC_Project *MainWindow::statusPlc() const
{
    return m_statusPlc.data();
}

void MainWindow::setStatusPlc(PLC_Project *plc)
{
    m_statusPlc = plc;
    refreshPlcStatus();
}

// Writes the state of one PLC into the status bar. It runs when the devices change, when a project
// comes or goes, and when setStatusPlc picks another PLC.
void MainWindow::refreshPlcStatus()
{
    if (!project()) {
        m_statusPlc = nullptr;
        m_plcStatus->clear();
        return;
    }
    const auto &plcs = project()->plcs;
    // The chosen PLC may have been removed or belong to an earlier project. The choice then falls
    // back to the first PLC, or to none in a project without PLCs, which empties the label.
    if (!m_statusPlc || std::find(plcs.begin(), plcs.end(), m_statusPlc.data()) == plcs.end())
        m_statusPlc = plcs.empty() ? nullptr : plcs.front();
    if (!m_statusPlc) {
        m_plcStatus->clear();
        return;
    }
    QString state;
    QColor color;
    m_statusPlc->statusTextAndColor(&state, &color);
    m_plcStatus->setText(QStringLiteral("   %1 : %2   ").arg(m_statusPlc->name, state));
    m_plcStatus->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

void MainWindow::on_actionNFile_triggered()
{
    runProjectDialog(0, tr("New project"));
}

void MainWindow::on_actionSaveAsPrj_triggered()
{
    runProjectDialog(2, tr("Save As Project"));
}

void MainWindow::on_actionProject_Settings_triggered()
{
    runProjectDialog(1, tr("Project Settings"));
}

// Runs the project dialog for three purposes: kind 0 makes a new project, 1 changes the settings
// and moves the project, 2 saves it under another name or folder. lostTold skips the question
// about a lost folder for callers that have already put it. The result is false when the user
// declines or the writing fails.
bool MainWindow::runProjectDialog(int kind, const QString &title, bool lostTold)
{
    // A new project first needs the old one closed, before the dialog is even shown, so cancelling
    // the dialog afterwards leaves the window empty.
    if (kind == 0 && !closeProject(true))
        return false;
    if (kind != 0 && (!project() || (!lostTold && !confirmWritingLostProject(title))))
        return false;
    NewProjcetDialog dialog(title, kind == 0 ? nullptr : this);
    QString folder;
    if (project()) {
        // One slash at the end is cut off, because QFileInfo would otherwise see an empty last
        // name: for "D:/Prj/Line1/" the parent would be "D:/Prj/Line1" instead of "D:/Prj", which
        // Save As needs as its starting folder.
        folder = project()->folder;
        if (folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
    }
    if (kind == 0) {
        dialog.setParentMode(true, true);
    } else if (kind == 1) {
        // Another folder that holds anything (another project) is refused, as for a new project.
        dialog.setExistingFolder(true, project()->folder);
        dialog.setParentMode(false, false);
        dialog.setFolder(folder);
        dialog.setDescription(project()->comment);
    } else {
        dialog.setExistingFolder(true, project()->folder);
        dialog.setParentMode(true, false);
        dialog.setFolder(QFileInfo(folder).path());
        dialog.setProjectName(ProjectTree::projectFolderName(folder));
        dialog.setDescription(project()->comment);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (kind == 0) {
        if (!QDir().mkpath(dialog.projectFolder()) || !createProject(dialog.projectFolder()))
            return false;
        project()->comment = dialog.projectDescription();
        return true;
    }
    const bool written = relocateProject(dialog.projectFolder(), dialog.projectName(), dialog.projectDescription(), kind == 1);
    // The user tried to close the window while the project was being written, and closeEvent put
    // that off behind a progress dialog. The write has ended, so the dialog goes and the close is
    // tried again from the event loop, after this method has returned.
    if (m_closeAfterWrite) {
        delete m_closeAfterWrite;
        QTimer::singleShot(0, this, &QWidget::close);
    }
    return written;
}

// Asks before a project whose folder is lost is written elsewhere, since files the IDE cannot
// write again stay behind. With the folder in place there is no question and the answer is true.
bool MainWindow::confirmWritingLostProject(const QString &title)
{
    const QString lost = project()->folderLostReason();
    if (lost.isEmpty())
        return true;
    // A protected project's kept files are held apart, and go wherever it is written. The user's own first.
    const ProjectInventory &inventory = project()->inventory();
    QStringList users = inventory.usersFiles();
    QStringList unread = inventory.unreadFiles();
    users.sort();
    unread.sort();
    QStringList behind = inventory.holdsKeptFiles() ? QStringList()
                                                    : ProjectMag::namedWithHiddenFoldersCounted(users)
                                                          + ProjectMag::namedWithHiddenFoldersCounted(unread);
    constexpr int kNamed = 20;
    // At most 20 names are listed, so the box stays readable: of 25 the first 20 are shown,
    // followed by a line for the 5 others. With exactly 20 this is 0 and no such line is added.
    const int more = int(behind.size()) - kNamed;
    if (more > 0) {
        behind = behind.mid(0, kNamed);
        behind.append(tr("and %n more", nullptr, more));
    }
    const QString named = behind.isEmpty() ? tr("your own files in that folder, if it holds any")
                                           : behind.join(QLatin1Char('\n'));
    return ModernMessageBox::question(
               this, title,
               tr("The project folder is lost.\n%1\nWhat the IDE did not write itself stays behind in the lost folder "
                  "and does not go into the new one:\n%2\nWrite the project into another folder without it?")
                   .arg(lost, named),
               QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

// Writes the project into another folder, as a move or as a copy, and then renames the tree's root
// and the dock. On failure the user is told, with the reason if there is one, and titles and tree
// stay as they were.
bool MainWindow::relocateProject(const QString &folder, const QString &name, const QString &description, bool move)
{
    if (!project())
        return false;
    // Read before the call, because relocate changes the project's folder and the message about
    // entries left behind needs both paths.
    const QString oldFolder = project()->folder;
    QStringList leftBehind;
    QString why;
    if (!m_session.relocate(folder, description, move, &leftBehind, &why)) {
        const QString text = tr("The project could not be saved into %1.").arg(ProjectSession::projectFolderPath(folder));
        ModernMessageBox::warning(this, tr("Warning"), why.isEmpty() ? text : text + QLatin1Char('\n') + why);
        return false;
    }
    if (!leftBehind.isEmpty())
        ModernMessageBox::warning(this, tr("Project Settings"),
                                  tr("The project was moved to %1. These entries of %2 did not go with it and were "
                                     "kept there:\n%3")
                                      .arg(QDir::toNativeSeparators(project()->folder), QDir::toNativeSeparators(oldFolder),
                                           leftBehind.join(QLatin1Char('\n'))));
    if (m_projectTree && m_projectTree->rootItem()) {
        m_projectTree->rootItem()->setText(0, name);
        m_projectTree->rootItem()->setToolTip(0, project()->folder);
    }
    m_treeDock->setWindowTitle(name);
    return true;
}

// Joins the frame's name and its PLC's, so that frames of the same name can be told apart: "Main"
// of PLC1 becomes "Main[PLC1]". A frame that belongs to no PLC gets the fixed suffix instead, and
// null gives an empty title.
QString MainWindow::frameDockTitle(const Framebase *frame)
{
    if (!frame)
        return QString();
    const PLC *plc = frame->ownerPlc();
    return frame->displayName() + (plc ? QLatin1Char('[') + plc->name + QLatin1Char(']') : QStringLiteral("[Globel]"));
}

// Null when no dock is current or when its widget is not a frame. Callers throughout the window
// rely on that and test for it.
Framebase *MainWindow::currentFrame() const
{
    return qobject_cast<Framebase *>(currentFrameWidget());
}

QWidget *MainWindow::currentFrameWidget() const
{
    const QDockWidget *dock = m_inner->currentDock();
    return dock ? dock->widget() : nullptr;
}

// Null for a frame without an owning project as well as for no frame at all.
PLC_Project *MainWindow::currentPlc() const
{
    const Framebase *frame = currentFrame();
    return frame ? frame->ownerProject() : nullptr;
}

QList<Framebase *> MainWindow::visibleFrames() const
{
    QList<Framebase *> frames;
    for (QDockWidget *dock : m_inner->visibleFrameDocks()) {
        if (auto *frame = qobject_cast<Framebase *>(dock->widget()))
            frames.append(frame);
    }
    return frames;
}

// Null while no project is open, since the tree lives only from installProject to
// releaseProjectViews.
QTreeWidget *MainWindow::deviceTree() const
{
    return m_projectTree;
}

QString MainWindow::currentCursorText() const
{
    const Framebase *frame = currentFrame();
    return frame ? frame->cursorPositionText() : QString();
}

void MainWindow::refreshStatusText()
{
    const Framebase *frame = currentFrame();
    m_cursorText->setText(currentCursorText());
    m_cursorText->setToolTip(frame ? frame->statusInfoText() : QString());
}

// The common way to bring a frame to the front: it gets a dock if it has none, is activated and
// told what to show, and its tree node becomes the current one with its parents opened. Null and
// password-protected frames are turned away.
void MainWindow::activateFrame(Framebase *frame, const QString &showInfo)
{
    if (!frame || frame->isPasswordProtected())
        return;
    // Showing a history entry keeps recording off throughout.
    const bool recording = m_historyRecording;
    // Activating a dock can run onCurrentDockChanged, which also records. Pausing here leaves a
    // single entry, pushed at the end, and none if the caller had recording off already.
    m_historyRecording = false;
    if (!m_inner->hasFrameDock(frame))
        m_inner->addFrameDock(frame, frameDockTitle(frame));
    m_inner->activateFrameDock(frame);
    frame->showFrame(showInfo);
    if (m_projectTree) {
        // A pending rebuild is carried out before the node is looked up; otherwise the item found
        // here could belong to a tree about to be replaced.
        m_projectTree->flushRebuild();
        if (QTreeWidgetItem *item = ProjectTree::findItemOfFrame(m_projectTree, frame)) {
            m_projectTree->setCurrentItem(item);
            for (QTreeWidgetItem *up = item; up; up = up->parent())
                up->setExpanded(true);
        }
    }
    m_historyRecording = recording;
    pushHistory(frame);
}

// Hands the window over from one frame to another. Leaving returns the palette and tells the old
// frame it is inactive; entering sets the tool bars, the palette and the tree selection before the
// new frame is told it is active. Either dock may be null: old at the end of a layout reset, now
// when no dock is left.
void MainWindow::onCurrentDockChanged(QDockWidget *old, QDockWidget *now)
{
    if (m_layoutReset)
        return;
    if (old) {
        releasePalette();
        if (auto *frame = qobject_cast<Framebase *>(old->widget()))
            frame->onActive(false);
        // Done here as well as further down, so that the emptied palette dock is hidden even when
        // no new dock follows.
        updatePaletteDock();
    }
    if (now) {
        auto *frame = qobject_cast<Framebase *>(now->widget());
        syncFrameToolBars(frame);
        releasePalette();
        if (frame) {
            if (QWidget *palette = frame->paletteWidget()) {
                m_paletteDock->setWidget(palette);
                m_paletteOwner = frame;
                if (auto *functions = qobject_cast<FunTabForm *>(palette))
                    functions->syncToCurrentEditor();
            }
            if (m_projectTree) {
                m_projectTree->flushRebuild();
                // Selecting nodes one by one would send a selection signal for each change. They
                // are blocked because the selection only mirrors the frame that is already active.
                const QSignalBlocker blocker(m_projectTree);
                for (QTreeWidgetItem *item : ProjectTree::allItems(m_projectTree)) {
                    const treeItemData *data = ProjectTree::itemData(item);
                    const bool mine = data && data->frame == frame;
                    item->setSelected(mine);
                    if (mine) {
                        for (QTreeWidgetItem *up = item; up; up = up->parent())
                            up->setExpanded(true);
                    }
                }
            }
            frame->onActive(true);
            pushHistory(frame);
        }
        updatePaletteDock();
    } else {
        syncFrameToolBars(nullptr);
    }
    refreshStatusText();
    // A floating dock is a window of its own. Editors in the docked frames lose their focus then,
    // so that none goes on looking like the active one.
    if (now && now->isFloating())
        clearEditorFocus();
}

// Empties the palette dock without deleting the palette. It is called before another palette is
// set and before the project goes, and it does no harm when the dock is empty.
void MainWindow::releasePalette()
{
    QWidget *palette = m_paletteDock->widget();
    // QDockWidget does not delete a widget taken out this way but keeps it as its child. Without
    // the new parent set below it would remain with the dock and not with its frame.
    m_paletteDock->setWidget(nullptr);
    // The palette goes back to the frame that owns it, and dies with it.
    if (palette && m_paletteOwner && palette != m_paletteOwner.data()) {
        palette->hide();
        palette->setParent(m_paletteOwner);
    }
    m_paletteOwner = nullptr;
}

// Leaves in the window exactly the tool bars of the given frame, or none for null. Bars of other
// frames are taken out first, then the wanted ones are added in their order and noted for the next
// change.
void MainWindow::syncFrameToolBars(Framebase *frame)
{
    QList<QToolBar *> wanted;
    if (frame) {
        for (QWidget *widget : frame->toolBars()) {
            if (auto *bar = qobject_cast<QToolBar *>(widget))
                wanted.append(bar);
        }
    }
    // Frames may have put bars into the window that m_frameToolBars does not list, so the bars of
    // the other docked frames are checked too.
    for (QDockWidget *dock : m_inner->frameDocks()) {
        const auto *other = qobject_cast<Framebase *>(dock->widget());
        if (!other || other == frame)
            continue;
        for (QWidget *widget : other->toolBars()) {
            auto *bar = qobject_cast<QToolBar *>(widget);
            if (bar && !wanted.contains(bar))
                detachToolBar(bar);
        }
    }
    // Covers bars from the last change whose frame has no dock any more and which the loop above
    // therefore could not meet.
    for (QToolBar *bar : qAsConst(m_frameToolBars)) {
        if (!wanted.contains(bar))
            detachToolBar(bar);
    }
    m_frameToolBars.clear();
    for (QToolBar *bar : wanted) {
        // The frame's tool bars take a line of their own below the window's,
        // so that the line is never too short and squeezes them to their first entries.
        if (bar == wanted.first())
            addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
        bar->setVisible(true);
        m_frameToolBars.append(bar);
    }
}

// Takes a bar and the line break in front of it out of the window. The break would otherwise stay
// in the layout and pile up with each change of frame. A bar that names its owner in the hmiOwner
// property goes back to it, so it does not remain a child of the window.
void MainWindow::detachToolBar(QToolBar *bar)
{
    bar->hide();
    if (toolBarBreak(bar))
        removeToolBarBreak(bar);
    removeToolBar(bar);
    auto *owner = qobject_cast<QWidget *>(bar->property("hmiOwner").value<QObject *>());
    if (owner && owner != bar->parentWidget()) {
        bar->setParent(owner);
        bar->hide();
    }
}

void MainWindow::removeFrameToolBar(QToolBar *bar)
{
    m_frameToolBars.removeAll(bar);
    detachToolBar(bar);
}

// Writes the frames' present names into the tree and the titles of their docks. It does not change
// which nodes exist, and without a tree it returns at once.
void MainWindow::refreshTreeTexts()
{
    if (!m_projectTree)
        return;
    m_projectTree->flushRebuild();
    for (QTreeWidgetItem *item : ProjectTree::allItems(m_projectTree)) {
        const treeItemData *data = ProjectTree::itemData(item);
        if (!data)
            continue;
        // A Shadow stands for another frame, so this case is tested before the general one. The
        // dock is that of the frame it refers to, but its title is built from the shadow's own
        // name.
        if (auto *shadow = qobject_cast<Shadow *>(data->frame)) {
            item->setText(0, shadow->displayName());
            Framebase *target = project()->findFrameByFullPath(shadow->referencedPath());
            if (QDockWidget *dock = target ? m_inner->dockOfFrame(target) : nullptr)
                dock->setWindowTitle(frameDockTitle(shadow));
        } else if (data->frame) {
            item->setText(0, data->frame->displayName());
            if (QDockWidget *dock = m_inner->dockOfFrame(data->frame))
                dock->setWindowTitle(frameDockTitle(data->frame));
        } else if (data->plc && item->parent() == m_projectTree->devicesItem()) {
            item->setText(0, data->plc->displayName());
        }
    }
    // HMI device nodes carry no device in their record; each device knows its own node.
    const QList<QTreeWidgetItem *> items = ProjectTree::allItems(m_projectTree);
    // A device's node pointer is only compared with the nodes now in the tree before it is used,
    // so a device whose node is not among them is passed over.
    for (HmiDevice *device : project()->hmiDevices) {
        if (items.contains(device->treeItem))
            device->refreshTreeCaption();
    }
}

// Clears the focus of the graphics views in the docked frames, leaving floating ones alone, and
// moves the window's focus to the invisible sink so that Qt does not pass it on to another editor.
void MainWindow::clearEditorFocus()
{
    for (QDockWidget *dock : m_inner->frameDocks(InnerMainFarme::DockedDocks)) {
        if (!dock->widget())
            continue;
        for (QGraphicsView *view : dock->widget()->findChildren<QGraphicsView *>())
            view->clearFocus();
    }
    if (!m_focusSink->hasFocus())
        m_focusSink->setFocus(Qt::OtherFocusReason);
}

namespace {

// The first tab widget below the frame, or null. The history remembers a position only in this
// one, so other tab widgets in the same frame are not told apart.
HorizontalTabWidget *firstTabWidget(const Framebase *frame)
{
    return frame ? frame->findChild<HorizontalTabWidget *>() : nullptr;
}

} // namespace

// Adds the frame and its current tab as a step. A frame on its second tab is stored with index 1,
// one without tabs with -1. The path is stored, not the pointer, so an entry can outlive its
// frame.
void MainWindow::pushHistory(Framebase *frame)
{
    if (!m_historyRecording || !frame)
        return;
    const HorizontalTabWidget *tabs = firstTabWidget(frame);
    // Tells the stack which entries can still be shown: the frame must exist and the tab must be
    // there and visible. With three pages the indexes 0 to 2 are in range, so an entry for index 3
    // is refused.
    m_history.push({frame->fullPath(true), tabs ? tabs->currentIndex() : -1}, [this](const HistoryEntry &entry) {
        Framebase *target = project() ? project()->findFrameByFullPath(entry.path) : nullptr;
        if (!target)
            return false;
        if (entry.tabIndex < 0)
            return true;
        const HorizontalTabWidget *tabs = firstTabWidget(target);
        return tabs && entry.tabIndex < tabPageCount(tabs) && tabs->isTabVisible(entry.tabIndex);
    });
}

// Drops the entries that can no longer be shown, by the same test as in pushHistory, so that a
// step back or forward does not land on a deleted frame or a hidden tab.
void MainWindow::pruneHistory()
{
    if (!project())
        return;
    m_history.prune([this](const HistoryEntry &entry) {
        Framebase *target = project()->findFrameByFullPath(entry.path);
        if (!target)
            return false;
        const HorizontalTabWidget *tabs = firstTabWidget(target);
        return entry.tabIndex < 0
               || (tabs && entry.tabIndex < tabPageCount(tabs) && tabs->isTabVisible(entry.tabIndex));
    });
}

// Shows a stored place without recording it. Recording stays off until the tab is set too, because
// a tab change broadcast in between would otherwise enter the place again as a new step.
void MainWindow::goToHistoryEntry(const QString &path, int tabIndex)
{
    Framebase *frame = project() ? project()->findFrameByFullPath(path) : nullptr;
    if (!frame)
        return;
    m_historyRecording = false;
    activateFrame(frame);
    if (HorizontalTabWidget *tabs = firstTabWidget(frame); tabs && tabIndex >= 0 && tabIndex < tabPageCount(tabs))
        tabs->setCurrentIndex(tabIndex);
    m_historyRecording = true;
}

// Prunes first, so any entry the stack then returns can be shown and no further test is needed. At
// either end the stack gives null and nothing happens.
void MainWindow::stepHistory(bool forward)
{
    pruneHistory();
    const HistoryStack::Showable keepAll;  // pruned just now
    const HistoryEntry *entry = forward ? m_history.forward(keepAll) : m_history.backward(keepAll);
    if (entry) {
        // The pointer leads into the history itself, so the entry is copied before a frame is
        // activated.
        const HistoryEntry shown = *entry;
        goToHistoryEntry(shown.path, shown.tabIndex);
    }
}

void MainWindow::on_actionBackward_triggered() { stepHistory(false); }
void MainWindow::on_actionForward_triggered() { stepHistory(true); }

void MainWindow::on_actionSDTool_triggered()
{
    SDToolDialog dialog(this);
    dialog.exec();
}

void MainWindow::on_actionFirmware_Upgrade_triggered()
{
    FwUpgradeDialog dialog;
    dialog.exec();
}

void MainWindow::on_actionScan_triggered()
{
    ScanDeviceDlg dialog;
    dialog.exec();
}

void MainWindow::on_actionDiagnosis_triggered()
{
    if (!project())
        return;
    DiagnosisDialog dialog(project(), this);
    dialog.exec();
}

void MainWindow::on_actionPlc_Time_triggered()
{
    if (!project())
        return;
    PlcTimeDlg dialog(project(), this);
    dialog.exec();
}

void MainWindow::closeFrame(Framebase *frame)
{
    if (frame)
        m_inner->closeFrameDock(frame);
}

// Opens the frame behind a node. Nodes without a frame, such as folders, are ignored here, and for
// a Shadow the frame it stands for is opened instead of itself.
void MainWindow::projecttreeDoubleClicked(QTreeWidgetItem *item, int)
{
    const treeItemData *data = ProjectTree::itemData(item);
    if (!data || !data->frame)
        return;
    Framebase *frame = data->frame;
    if (auto *shadow = qobject_cast<Shadow *>(frame))
        frame = shadow->targetFrame();
    activateFrame(frame);
}

void MainWindow::project_tree_customContextMenuRequested(const QPoint &)
{
    const treeItemData *data = m_projectTree ? ProjectTree::itemData(m_projectTree->currentItem()) : nullptr;
    if (data && data->action) {
        const std::function<void()> action = data->action;  // the node may be rebuilt while its menu runs
        action();
    }
}

// Closes the window only once the project may go. While a move, a Save As or a PLC command runs,
// the event is refused and the close follows later by itself: from runProjectDialog after writing,
// from closeAfterCommands after a command. Otherwise closeProject decides, and a user who keeps
// the project keeps the window.
void MainWindow::closeEvent(QCloseEvent *event)
{
    // Save As or a move writes the folder, or a PLC's command (a simulation start) waits on the PLC: the close
    // is told to follow it, and comes once it is done.
    RunningCommands *commands = project() ? &project()->runningCommands() : nullptr;
    const bool commandRunning = commands && commands->any();
    if (m_session.relocating() || commandRunning) {
        // The unique connection keeps repeated clicks on the close button from stacking up calls.
        // The waiting dialog is likewise created just once.
        event->ignore();
        if (commandRunning)
            connect(commands, &RunningCommands::allEnded, this, &MainWindow::closeAfterCommands, Qt::UniqueConnection);
        if (!m_closeAfterWrite) {
            m_closeAfterWrite = new QProgressDialog(
                commandRunning ? tr("The PLC is still being started or given a command. The window closes when that "
                                    "has finished.")
                               : tr("The project is still being written into its new folder. The window closes when "
                                    "that has finished."),
                QString(), 0, 0, this);
            m_closeAfterWrite->setWindowTitle(tr("Project Close"));
            m_closeAfterWrite->setWindowModality(Qt::WindowModal);
            m_closeAfterWrite->setMinimumDuration(0);
            m_closeAfterWrite->show();
        }
        return;
    }
    if (closeProject(true))
        event->accept();
    else
        event->ignore();
}

// Called when the PLC's commands have ended after a refused close. It removes its own connection,
// so later commands do not close the window, and then tries the close again from the start.
void MainWindow::closeAfterCommands()
{
    if (project())
        disconnect(&project()->runningCommands(), &RunningCommands::allEnded, this, &MainWindow::closeAfterCommands);
    delete m_closeAfterWrite;
    // Once the command has returned to the event loop; a wait that follows it defers the close again.
    QTimer::singleShot(0, this, &QWidget::close);
}

// The root of a drive is never taken for a project, and neither is a plain file. For other folders
// the session decides whether a saved project is inside.
bool ProjectFolderIconProvider::holdsProject(const QFileInfo &info)
{
    if (!info.isDir() || info.isRoot())
        return false;
    return ProjectSession::holdsSavedProject(info.absoluteFilePath());
}

// Runs for each entry the folder dialog draws, so the test looks at the folder's present content
// and nothing is remembered between calls.
QIcon ProjectFolderIconProvider::icon(const QFileInfo &info) const
{
    return holdsProject(info) ? m_icon : QFileIconProvider::icon(info);
}
