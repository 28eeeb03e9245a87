#include "MainWindow.h"

#include "InnerMainFarme.h"
#include "WelcomeForm.h"

#include <algorithm>

#include <app/Global.h>
#include <app/HorizontalTabWidget.h>
#include <app/FolderOps.h>
#include <app/ModernMessageBox.h>
#include <frames/Framebase.h>
#include <project/NewProjectDialog.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>
#include <project/TreeItemData.h>

#include <QAction>
#include <QColor>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

namespace {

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

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    resize(1121, 557);
    setWindowTitle(QStringLiteral("Quorvantis soft studio"));
    setIconSize(QSize(40, 40));

    auto *central = new QWidget(this);
    QGridLayout *grid = namedGrid(central, QStringLiteral("centralWidget"), QStringLiteral("gridLayout_2"), 0);
    m_inner = new InnerMainFarme(this);
    grid->addWidget(m_inner);
    setCentralWidget(central);

    auto *focusSink = new QWidget(this);
    focusSink->setObjectName(QStringLiteral("mainWindowFocusSink"));
    focusSink->setFocusPolicy(Qt::StrongFocus);
    focusSink->setFixedSize(0, 0);

    buildMenus();
    buildDocks();

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("statusBar"));
    setStatusBar(bar);
    const QString plain = QStringLiteral("QLabel { border: none; background-color: transparent; }");
    m_cursorText = new QLabel(this);
    m_plcStatus = new QLabel(this);
    m_plcStatus->setObjectName(QStringLiteral("plcStatusLabel"));
    auto *third = new QLabel(this);
    for (QLabel *label : {m_cursorText, m_plcStatus, third})
        label->setStyleSheet(plain);
    bar->addWidget(m_cursorText);
    bar->addPermanentWidget(m_plcStatus);
    bar->addPermanentWidget(third);

    setProjectActionsEnabled(false);
    updateRecentProjects();
    showWelcomePage();
    connect(m_inner, &InnerMainFarme::currentDockChanged, this, [this](QDockWidget *, QDockWidget *now) {
        if (now)
            pushHistory(qobject_cast<Framebase *>(now->widget()));
    });
    connect(Global::instance(), &Global::sigBroadcastMsg, this, [this](BroadcastMsg msg, const QVariant &value) {
        if (msg != BroadcastFrameTabChanged)
            return;
        QWidget *widget = value.value<HorizontalTabWidget *>();
        while (widget && !qobject_cast<Framebase *>(widget))
            widget = widget->parentWidget();
        pushHistory(qobject_cast<Framebase *>(widget));
    });
    QMetaObject::connectSlotsByName(this);
}

MainWindow::~MainWindow()
{
    delete m_projectTree;
    delete m_project;
}

QAction *MainWindow::addAction(QMenu *menu, const QString &objectName, const QString &text,
                               const QKeySequence &shortcut)
{
    auto *action = new QAction(text, this);
    action->setObjectName(objectName);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    menu->addAction(action);
    return action;
}

void MainWindow::buildMenus()
{
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    setMenuBar(bar);
    auto menu = [this, bar](const QString &name, const QString &title) {
        QMenu *m = bar->addMenu(title);
        m->setObjectName(name);
        connect(m, &QMenu::aboutToShow, this, &MainWindow::updateActionStates);
        return m;
    };
    QMenu *file = menu(QStringLiteral("menuFile"), tr("File"));
    m_fileMenu = file;
    QMenu *edit = menu(QStringLiteral("menuEdit"), tr("Edit"));
    QMenu *project = menu(QStringLiteral("menu_4"), tr("Projcet"));
    QMenu *online = menu(QStringLiteral("menu_2"), tr("Online"));
    QMenu *tool = menu(QStringLiteral("menu_6"), tr("Tool"));
    QMenu *window = menu(QStringLiteral("menu_3"), tr("Window"));
    QMenu *help = menu(QStringLiteral("menu_5"), tr("Help"));

    QAction *newProject = addAction(file, QStringLiteral("actionNew_Project"), tr("New Project"), QKeySequence::New);
    QAction *openProject = addAction(file, QStringLiteral("actionOpen_Projcet"), tr("Open Projcet"), QKeySequence::Open);
    m_openAction = openProject;
    file->addSeparator();
    QAction *save = addAction(file, QStringLiteral("actionSave_Project"), tr("Save Project"), QKeySequence::Save);
    QAction *saveAs = addAction(file, QStringLiteral("actionSave_As"), tr("Save As"));
    file->addSeparator();
    addAction(file, QStringLiteral("actionExport_Project_Package"), tr("Export Project Package"));
    addAction(file, QStringLiteral("actionImport_Project_Package"), tr("Import Project Package"));
    file->addSeparator();
    addAction(file, QStringLiteral("actionPrint"), tr("Print"));
    file->addSeparator();
    QAction *closeProjectAction = addAction(file, QStringLiteral("actionClosePrj"), tr("Close Project"));

    QAction *exitAction = addAction(file, QStringLiteral("actionExit"), tr("Exit"));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    addAction(edit, QStringLiteral("actionDelete"), tr("Delete"));
    edit->addSeparator();
    QAction *copy = addAction(edit, QStringLiteral("actionCopy"), tr("Copy"));
    QAction *cut = addAction(edit, QStringLiteral("actionCut"), tr("Cut"));
    QAction *paste = addAction(edit, QStringLiteral("actionPaste"), tr("Paste"));
    edit->addSeparator();
    QAction *find = addAction(edit, QStringLiteral("actionfind"), tr("Find/Replace"));

    QAction *settings = addAction(project, QStringLiteral("actionProject_Settings"), tr("Project Settings"));
    project->addSeparator();
    addAction(project, QStringLiteral("actionImport_Library"), tr("Import Library"));
    addAction(project, QStringLiteral("actionExport_Library"), tr("Export Library"));
    addAction(project, QStringLiteral("actionImport_Structured_Text"), tr("Import Structured Text"));
    project->addSeparator();
    QAction *compile = addAction(project, QStringLiteral("actionCompile"), tr("Compile"));

    QAction *connectAction = addAction(online, QStringLiteral("actionConnect"), tr("Connect"));
    online->addSeparator();
    QAction *download = addAction(online, QStringLiteral("actionDownLoad_To_Device"), tr("DownLoad To Device"));
    QAction *upload = addAction(online, QStringLiteral("actionUpLoad_From_Device"), tr("UpLoad From Device"));
    addAction(online, QStringLiteral("actionDiagnosis"), tr("Diagnosis"));

    addAction(tool, QStringLiteral("actionScan_Device"), tr("Scan Device"));
    addAction(tool, QStringLiteral("actionSD_Tool"), tr("SD Tool"));
    addAction(tool, QStringLiteral("actionFirmware_Upgrade"), tr("Firmware Upgrade"));
    addAction(tool, QStringLiteral("actionPlc_Time"), tr("Plc Time"));
    tool->addSeparator();
    addAction(tool, QStringLiteral("actionSetting"), tr("Setting"));

    addAction(window, QStringLiteral("actionProjcet_Frame"), tr("Projcet Frame"));
    addAction(window, QStringLiteral("actionFunction_Frame"), tr("Function Frame"));
    addAction(window, QStringLiteral("actionBuild_Output_Frame"), tr("Build Output Frame"));
    addAction(window, QStringLiteral("actionVariable_Detail"), tr("Variable Detail"));
    QAction *findMenu = addAction(window, QStringLiteral("actionFindMenu"), tr("Find/Replace"));
    findMenu->setCheckable(true);
    window->addSeparator();
    addAction(window, QStringLiteral("actionReset_View"), tr("Reset View"));
    window->addSeparator();
    addAction(window, QStringLiteral("actionBreak_Manger"), tr("Break manger"))->setEnabled(false);

    addAction(help, QStringLiteral("actionHelp_Document"), tr("Help Document"));
    addAction(help, QStringLiteral("actionHardware_Manual"), tr("Hardware Manual"));
    help->addSeparator();
    addAction(help, QStringLiteral("actionOnline_Update"), tr("Online Update"));
    help->addSeparator();
    addAction(help, QStringLiteral("actionAbout"), tr("About"));

    m_actionVertical = new QAction(tr("Vertical"), this);
    m_actionVertical->setObjectName(QStringLiteral("actionVertical"));
    m_actionVertical->setCheckable(true);
    m_actionHorizontal = new QAction(tr("Horizontal"), this);
    m_actionHorizontal->setObjectName(QStringLiteral("actionHorizontal"));
    m_actionHorizontal->setCheckable(true);

    auto toolBar = [this](const QString &name) {
        auto *t = new QToolBar(name, this);
        t->setObjectName(name);
        t->setIconSize(QSize(24, 24));
        addToolBar(Qt::TopToolBarArea, t);
        return t;
    };
    QToolBar *first = toolBar(QStringLiteral("toolBar"));
    first->addActions({newProject, openProject, save});
    first->addSeparator();
    QList<QAction *> navigation;
    for (const auto &[name, text] : {std::pair<const char *, QString>{"actionBackward", tr("Navigate Backward")},
                                     std::pair<const char *, QString>{"actionForward", tr("Navigate Forward")}}) {
        auto *action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        first->addAction(action);
        navigation.append(action);
    }
    QToolBar *second = toolBar(QStringLiteral("toolBar_2"));
    second->addActions({compile, download, upload, connectAction});
    QToolBar *third = toolBar(QStringLiteral("toolBar_3"));
    third->addActions({copy, paste, cut, find});
    third->addSeparator();
    third->addActions({m_actionVertical, m_actionHorizontal});
    updateOrientationChecks();
    m_projectActions = {save, saveAs, settings, closeProjectAction, compile, download, upload};
    m_projectActions.append(navigation);
}

QDockWidget *MainWindow::addBottomDock(const QString &objectName, const QString &title)
{
    auto *dock = new QDockWidget(title, this);
    dock->setObjectName(objectName);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->hide();
    m_bottomDocks.append(dock);
    return dock;
}

void MainWindow::buildDocks()
{
    m_treeDock = new QDockWidget(tr("Project Manager"), this);
    m_treeDock->setObjectName(QStringLiteral("dockWidgettree"));
    auto *contents = new QWidget(m_treeDock);
    QGridLayout *grid = namedGrid(contents, QStringLiteral("dockWidgetContents"), QStringLiteral("gridLayout"), 1);
    m_tree = new QTreeWidget(contents);
    m_tree->setObjectName(QStringLiteral("projectTree"));
    m_tree->setHeaderHidden(true);
    grid->addWidget(m_tree);
    m_treeDock->setWidget(contents);
    m_treeDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                            | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::LeftDockWidgetArea, m_treeDock);

    m_paletteDock = new QDockWidget(tr("Function"), this);
    m_paletteDock->setObjectName(QStringLiteral("dockWidgetfunctiong"));
    addDockWidget(Qt::RightDockWidgetArea, m_paletteDock);

    // Their contents come with the build output, find, breakpoint and
    // reference views.
    addBottomDock(QStringLiteral("buildOutputDock"), tr("Build Output"));
    m_findDock = addBottomDock(QStringLiteral("findReplaceDock"), tr("Find/Replace"));
    addBottomDock(QStringLiteral("breakpointDock"), tr("Breakpoints"));
    addBottomDock(QStringLiteral("referenceDetailDock"), tr("Variable Detail"));
    tabifyDockWidget(m_bottomDocks[0], m_bottomDocks[1]);
    tabifyDockWidget(m_bottomDocks[0], m_bottomDocks[2]);
    tabifyDockWidget(m_bottomDocks[0], m_bottomDocks[3]);

    m_paletteDock->hide();
    m_treeDock->hide();
}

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
    m_findDock->setVisible(!m_findDock->isVisible());
}

void MainWindow::on_actionfind_triggered()
{
    m_findDock->show();
    m_findDock->raise();
}

void MainWindow::on_actionReset_View_triggered()
{
    m_treeDock->show();
    m_paletteWanted = false;
    m_paletteDock->hide();
    for (QDockWidget *dock : m_bottomDocks)
        dock->hide();
}

void MainWindow::closeWelcomePage()
{
    if (m_welcomeDock)
        m_welcomeDock->hide();
    if (m_welcomePage) {
        // Built anew when it is shown again, with the recent list of that moment.
        m_welcomePage->deleteLater();
        m_welcomePage = nullptr;
    }
}

void MainWindow::setProjectActionsEnabled(bool enabled)
{
    for (QAction *action : m_projectActions)
        action->setEnabled(enabled);
}

QStringList MainWindow::recentProjectsAfterOpening(const QStringList &entries, const QString &folder)
{
    QStringList rest;
    for (const QString &entry : entries) {
        if (entry != folder && rest.size() < 10)
            rest.append(entry);
    }
    rest.prepend(folder);
    return rest;
}

void MainWindow::updateRecentProjects()
{
    Global_Param &params = Global::instance()->params;
    QStringList entries = params.value(QStringLiteral("HIS_PROJECT")).toStringList();
    if (m_project) {
        entries = recentProjectsAfterOpening(entries, m_project->folder);
        const ParamFileResult saved = params.setValue(QStringLiteral("HIS_PROJECT"), entries);
        if (!saved.ok())
            qWarning().noquote() << saved.message;
    }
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
        QAction *entry = m_recentMenu->addAction(QStringLiteral("%1 %2").arg(i + 1).arg(entries[i]));
        connect(entry, &QAction::triggered, this, [this, entry] {
            const QString text = entry->text();
            const QString path = text.mid(text.indexOf(QLatin1Char(' ')) + 1);
            QMetaObject::invokeMethod(this, [this, path] { openProject(path); }, Qt::QueuedConnection);
        });
    }
    const QList<QAction *> fileActions = m_fileMenu->actions();
    const int openIndex = fileActions.indexOf(m_openAction);
    m_fileMenu->insertMenu(fileActions.value(openIndex + 1), m_recentMenu);
}

void MainWindow::installProject(ProjectMag *project)
{
    m_project = project;
    m_projectTree = new ProjectTree(project, m_treeDock);
    connect(m_projectTree, &QTreeWidget::itemDoubleClicked, this, &MainWindow::projecttreeDoubleClicked);
    connect(m_projectTree, &QWidget::customContextMenuRequested, this,
            &MainWindow::project_tree_customContextMenuRequested);
    // The project node's "Project settings" saves the project under another name and folder.
    connect(m_projectTree, &ProjectTree::projectSettingsRequested, this,
            [this] { runProjectDialog(2, tr("Save As Project")); });
    connect(m_projectTree, &ProjectTree::frameActivationRequested, this, &MainWindow::activateFrame);
    m_treeDock->setWidget(m_projectTree);
    m_treeDock->setWindowTitle(ProjectTree::projectFolderName(project->folder));
    setProjectActionsEnabled(true);
    m_treeDock->show();
    updateRecentProjects();
    closeWelcomePage();
    connect(m_projectTree, &ProjectTree::devicesChanged, this, &MainWindow::refreshPlcStatus);
    refreshPlcStatus();
}

static QString withTrailingSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

bool MainWindow::openProject(const QString &path)
{
    if (!closeProject(true))
        return false;
    QString folder = path;
    if (folder.isEmpty())
        folder = chooseProjectFolder();
    if (folder.isEmpty())
        return false;
    folder = withTrailingSlash(QDir::fromNativeSeparators(folder));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *project = new ProjectMag();
    project->mainWindow = this;
    project->folder = folder;
    const bool opened = project->openProject(folder);
    QApplication::restoreOverrideCursor();
    if (!opened) {
        // The project model has told the user why.
        delete project;
        return false;
    }
    installProject(project);
    m_paletteDock->hide();
    return true;
}

bool MainWindow::createProject(const QString &folder)
{
    if (!closeProject(true))
        return false;
    auto *project = new ProjectMag();
    project->mainWindow = this;
    project->folder = withTrailingSlash(QDir::fromNativeSeparators(folder));
    installProject(project);
    m_paletteDock->show();
    return m_project->saveProject();
}

bool MainWindow::projectUnchanged()
{
    QTemporaryDir snapshot;
    if (!m_project || !snapshot.isValid())
        return false;
    const QString real = m_project->folder;
    m_project->folder = withTrailingSlash(snapshot.path());
    const bool saved = m_project->saveProject();
    m_project->folder = real;
    return saved && compareFoldersLenient(real, snapshot.path());
}

bool MainWindow::closeProject(bool ask)
{
    if (!m_project)
        return true;
    if (ask) {
        if (projectUnchanged()) {
            if (ModernMessageBox::question(nullptr, tr("Project Close"),
                                           tr("Do you need to close the current project?"),
                                           QMessageBox::Yes | QMessageBox::No)
                == QMessageBox::No)
                return false;
        } else {
            const QMessageBox::StandardButton answer = ModernMessageBox::question(
                this, tr("Project Close"), tr("Do you need to save the current changes and close project?"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            if (answer == QMessageBox::Cancel)
                return false;
            if (answer == QMessageBox::Yes && !m_project->saveProject())
                return false;  // the project model said why; nothing is lost
        }
    }
    m_history.clear();
    m_inner->closeAllFrameDocks();
    m_treeDock->setWidget(nullptr);
    delete m_projectTree;
    m_projectTree = nullptr;
    delete m_project;
    m_project = nullptr;
    m_paletteDock->hide();
    m_treeDock->hide();
    setProjectActionsEnabled(false);
    showWelcomePage();
    refreshPlcStatus();
    return true;
}

QString MainWindow::chooseProjectFolder()
{
    QFileDialog dialog(this, tr("Open Project Directory"));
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
    auto *provider = new ProjectFolderIconProvider(QIcon(QStringLiteral(":/ambrel/images/LOGO.png")));
    dialog.setIconProvider(provider);
    const int result = dialog.exec();
    const QStringList chosen = dialog.selectedFiles();
    dialog.setIconProvider(nullptr);
    delete provider;
    if (result != QDialog::Accepted || chosen.isEmpty())
        return QString();
    return chosen.first();
}

void MainWindow::on_actionOpen_Projcet_triggered()
{
    openProject(QString());
}

void MainWindow::on_actionSave_Project_triggered()
{
    if (m_project)
        m_project->saveProject();
}

void MainWindow::on_actionClosePrj_triggered()
{
    closeProject(true);
}

void MainWindow::updateActionStates()
{
    const bool open = m_project != nullptr;
    const auto state = [this](const char *name, bool enabled, int checked) {
        if (auto *action = findChild<QAction *>(QLatin1String(name))) {
            action->setEnabled(enabled);
            if (checked >= 0) {
                action->setCheckable(true);
                action->setChecked(checked == 1);
            }
        }
    };
    state("actionFindMenu", open, m_findDock->isVisible());
    state("actionBuild_Output_Frame", open, m_bottomDocks[0]->isVisible());
    state("actionVariable_Detail", open, -1);
    state("actionBreak_Manger", open, m_bottomDocks[2]->isVisible());
    state("actionFunction_Frame", m_paletteDock->widget() != nullptr, m_paletteDock->isVisible());
    state("actionProjcet_Frame", open, m_treeDock->isVisible());
    state("actionReset_View", open, -1);
}

namespace {

void toggleAndRaise(QDockWidget *dock)
{
    dock->setVisible(!dock->isVisible());
    if (dock->isVisible())
        dock->raise();
}

} // namespace

void MainWindow::on_actionProjcet_Frame_triggered()
{
    m_treeDock->setVisible(!m_treeDock->isVisible());
}

void MainWindow::on_actionBuild_Output_Frame_triggered()
{
    if (m_project)
        toggleAndRaise(m_bottomDocks[0]);
}

void MainWindow::on_actionVariable_Detail_triggered()
{
    if (m_project)
        toggleAndRaise(m_bottomDocks[3]);
}

void MainWindow::on_actionBreak_Manger_triggered()
{
    if (m_project)
        toggleAndRaise(m_bottomDocks[2]);
}

void MainWindow::on_actionFunction_Frame_triggered()
{
    m_paletteWanted = !m_paletteWanted;
    updatePaletteDock();
}

void MainWindow::updatePaletteDock()
{
    m_paletteDock->setVisible(m_paletteWanted && m_paletteDock->widget());
}

void MainWindow::on_actionDownLoad_To_Device_triggered()
{
    if (!m_project)
        return;
    QList<PLC_Project *> idle;
    for (PLC_Project *plc : m_project->plcs) {
        if (plc->runtimeMode() == 0)
            idle.append(plc);
    }
    if (idle.isEmpty()) {
        ModernMessageBox::information(
            this, tr("Download"),
            tr("No PLC is available for download. Please stop simulation or disconnect online mode first."));
        return;
    }
    // The download dialog comes with the device transfer tools.
}

void MainWindow::setStatusPlc(PLC_Project *plc)
{
    m_statusPlc = plc;
    refreshPlcStatus();
}

void MainWindow::refreshPlcStatus()
{
    if (!m_project) {
        m_statusPlc = nullptr;
        m_plcStatus->clear();
        return;
    }
    const auto &plcs = m_project->plcs;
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

void MainWindow::on_actionNew_Project_triggered()
{
    runProjectDialog(0, tr("New project"));
}

void MainWindow::on_actionSave_As_triggered()
{
    runProjectDialog(2, tr("Save As Project"));
}

void MainWindow::on_actionProject_Settings_triggered()
{
    runProjectDialog(1, tr("Project Settings"));
}

bool MainWindow::runProjectDialog(int kind, const QString &title)
{
    if (kind == 0 && !closeProject(true))
        return false;
    if (kind != 0 && !m_project)
        return false;
    NewProjcetDialog dialog(title, kind == 0 ? nullptr : this);
    QString folder;
    if (m_project) {
        folder = m_project->folder;
        if (folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
    }
    if (kind == 0) {
        dialog.setParentMode(true, true);
    } else if (kind == 1) {
        dialog.setParentMode(false, false);
        dialog.setFolder(folder);
        dialog.setDescription(m_project->comment);
    } else {
        dialog.setExistingFolder(true, m_project->folder);
        dialog.setParentMode(true, false);
        dialog.setFolder(QFileInfo(folder).path());
        dialog.setProjectName(ProjectTree::projectFolderName(folder));
        dialog.setDescription(m_project->comment);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (kind == 0) {
        if (!QDir().mkpath(dialog.projectFolder()) || !createProject(dialog.projectFolder()))
            return false;
        m_project->comment = dialog.projectDescription();
        return true;
    }
    return relocateProject(dialog.projectFolder(), dialog.projectName(), dialog.projectDescription(), kind == 1);
}

namespace {

bool holdsSavedProject(const QString &folder)
{
    return QFileInfo::exists(folder + QStringLiteral("PRJ/Project.xml"))
           || QFileInfo::exists(folder + QStringLiteral("prj.data"));
}

} // namespace

bool MainWindow::relocateProject(const QString &folder, const QString &name, const QString &description, bool move)
{
    if (!m_project)
        return false;
    const QString oldFolder = m_project->folder;
    const QString newFolder = withTrailingSlash(QDir::fromNativeSeparators(folder));
    const QString oldComment = m_project->comment;
    m_project->folder = newFolder;
    m_project->comment = description;
    if (!QDir().mkpath(newFolder) || !m_project->saveProject() || !holdsSavedProject(newFolder)) {
        // The project stays where it was; nothing of the old folder is touched.
        m_project->folder = oldFolder;
        m_project->comment = oldComment;
        ModernMessageBox::warning(this, tr("Warning"), tr("The project could not be saved into %1.").arg(newFolder));
        return false;
    }
    if (m_projectTree && m_projectTree->rootItem()) {
        m_projectTree->rootItem()->setText(0, name);
        m_projectTree->rootItem()->setToolTip(0, newFolder);
    }
    m_treeDock->setWindowTitle(name);
    const QString oldPath = QFileInfo(oldFolder).canonicalFilePath();
    const QString newPath = QFileInfo(newFolder).canonicalFilePath();
    if (move && !oldPath.isEmpty() && oldPath != newPath) {
        if (newPath.startsWith(oldPath + QLatin1Char('/')))
            removeFolderContentsExcept(oldPath, newPath);
        else
            QDir(oldPath).removeRecursively();
    }
    updateRecentProjects();
    return true;
}

QString MainWindow::frameDockTitle(const Framebase *frame)
{
    if (!frame)
        return QString();
    const PLC *plc = frame->ownerPlc();
    return frame->displayName() + (plc ? QLatin1Char('[') + plc->name + QLatin1Char(']') : QStringLiteral("[Globel]"));
}

void MainWindow::activateFrame(Framebase *frame)
{
    if (!frame || frame->isPasswordProtected())
        return;
    // Showing a history entry keeps recording off throughout.
    const bool recording = m_historyRecording;
    m_historyRecording = false;
    if (!m_inner->hasFrameDock(frame))
        m_inner->addFrameDock(frame, frameDockTitle(frame));
    m_inner->activateFrameDock(frame);
    if (m_projectTree) {
        m_projectTree->flushRebuild();
        if (QTreeWidgetItem *item = ProjectTree::findItemOfFrame(m_projectTree, frame)) {
            m_projectTree->setCurrentItem(item);
            for (QTreeWidgetItem *up = item->parent(); up; up = up->parent())
                up->setExpanded(true);
        }
    }
    m_historyRecording = recording;
    pushHistory(frame);
}

namespace {

HorizontalTabWidget *firstTabWidget(const Framebase *frame)
{
    return frame ? frame->findChild<HorizontalTabWidget *>() : nullptr;
}

} // namespace

void MainWindow::pushHistory(Framebase *frame)
{
    if (!m_historyRecording || !frame)
        return;
    const HorizontalTabWidget *tabs = firstTabWidget(frame);
    m_history.push({frame->fullPath(true), tabs ? tabs->currentIndex() : -1}, [this](const HistoryEntry &entry) {
        Framebase *target = m_project ? m_project->findFrameByFullPath(entry.path) : nullptr;
        if (!target)
            return false;
        if (entry.tabIndex < 0)
            return true;
        const HorizontalTabWidget *tabs = firstTabWidget(target);
        return tabs && entry.tabIndex < tabPageCount(tabs) && tabs->isTabVisible(entry.tabIndex);
    });
}

void MainWindow::pruneHistory()
{
    if (!m_project)
        return;
    m_history.prune([this](const HistoryEntry &entry) {
        Framebase *target = m_project->findFrameByFullPath(entry.path);
        if (!target)
            return false;
        const HorizontalTabWidget *tabs = firstTabWidget(target);
        return entry.tabIndex < 0
               || (tabs && entry.tabIndex < tabPageCount(tabs) && tabs->isTabVisible(entry.tabIndex));
    });
}

void MainWindow::goToHistoryEntry(const QString &path, int tabIndex)
{
    Framebase *frame = m_project ? m_project->findFrameByFullPath(path) : nullptr;
    if (!frame)
        return;
    m_historyRecording = false;
    activateFrame(frame);
    if (HorizontalTabWidget *tabs = firstTabWidget(frame); tabs && tabIndex >= 0 && tabIndex < tabPageCount(tabs))
        tabs->setCurrentIndex(tabIndex);
    m_historyRecording = true;
}

void MainWindow::stepHistory(bool forward)
{
    pruneHistory();
    const HistoryStack::Showable keepAll;  // pruned just now
    const HistoryEntry *entry = forward ? m_history.forward(keepAll) : m_history.backward(keepAll);
    if (entry) {
        const HistoryEntry shown = *entry;
        goToHistoryEntry(shown.path, shown.tabIndex);
    }
}

void MainWindow::on_actionBackward_triggered() { stepHistory(false); }
void MainWindow::on_actionForward_triggered() { stepHistory(true); }

void MainWindow::closeFrame(Framebase *frame)
{
    if (frame)
        m_inner->closeFrameDock(frame);
}

void MainWindow::projecttreeDoubleClicked(QTreeWidgetItem *item, int)
{
    const treeItemData *data = ProjectTree::itemData(item);
    if (data && data->frame)
        activateFrame(data->frame);
}

void MainWindow::project_tree_customContextMenuRequested(const QPoint &)
{
    const treeItemData *data = m_projectTree ? ProjectTree::itemData(m_projectTree->currentItem()) : nullptr;
    if (data && data->action) {
        const std::function<void()> action = data->action;  // the node may be rebuilt while its menu runs
        action();
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (closeProject(true))
        event->accept();
    else
        event->ignore();
}

bool ProjectFolderIconProvider::holdsProject(const QFileInfo &info)
{
    if (!info.isDir() || info.isRoot())
        return false;
    const QString path = info.absoluteFilePath();
    return QFileInfo::exists(path + QStringLiteral("/prj.data"))
        || QFileInfo::exists(path + QStringLiteral("/PRJ/Project.xml"));
}

QIcon ProjectFolderIconProvider::icon(const QFileInfo &info) const
{
    return holdsProject(info) ? m_icon : QFileIconProvider::icon(info);
}
