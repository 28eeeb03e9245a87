#pragma once

#include "HistoryStack.h"

#include <QFileIconProvider>
#include <QMainWindow>
#include <QPointer>

class Framebase;
class InnerMainFarme;
class PLC_Project;
class ProjectMag;
class ProjectTree;
class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class WelcomeForm;
class QTreeWidget;
class QTreeWidgetItem;

// The IDE's main window: menus and tool bars, the project tree dock, the
// bottom docks, and the inner window that shows the welcome page and the
// open frames as tabbed docks.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    InnerMainFarme *innerWindow() const { return m_inner; }
    QTreeWidget *projectTree() const { return m_tree; }
    QDockWidget *welcomeDock() const { return m_welcomeDock; }
    WelcomeForm *welcomePage() const { return m_welcomePage; }
    QLabel *plcStatusLabel() const { return m_plcStatus; }
    ProjectMag *project() const { return m_project; }
    ProjectTree *projectTreeOfProject() const { return m_projectTree; }
    QMenu *recentProjectsMenu() const { return m_recentMenu; }

    // Opens the project of a folder after closing the open one; an empty
    // path asks for the folder. False when nothing was opened.
    bool openProject(const QString &path);
    // Sets up a new, empty project in a prepared folder and writes it there.
    bool createProject(const QString &folder);
    // False when the user cancelled; true when no project is open afterwards.
    bool closeProject(bool ask);
    // Whether the saved project equals what a save would write now: the
    // project is saved into a temporary folder and the two are compared.
    bool projectUnchanged();
    // The project dialog: 0 new project, 1 project settings, 2 save as.
    // False when it was rejected or nothing could be done.
    bool runProjectDialog(int kind, const QString &title);
    // Moves or copies the open project to a folder and saves it there. A
    // move removes the old folder only after a verified save, and never as a
    // whole when it holds the new folder.
    bool relocateProject(const QString &folder, const QString &name, const QString &description, bool move);
    void activateFrame(Framebase *frame);
    void closeFrame(Framebase *frame);
    static QString frameDockTitle(const Framebase *frame);
    // The PLC whose state the status label shows: the ticked one while it
    // is in the project, else the first PLC.
    void setStatusPlc(PLC_Project *plc);
    void refreshPlcStatus();
    bool paletteWanted() const { return m_paletteWanted; }
    // Enabled states and check marks of the window and dock actions; runs
    // whenever a top menu is about to show.
    void updateActionStates();

    // Navigation history: a visit of a frame and the tab page it shows.
    void pushHistory(Framebase *frame);
    void pruneHistory();
    void goToHistoryEntry(const QString &path, int tabIndex);
    const HistoryStack &history() const { return m_history; }
    void updateRecentProjects();
    void closeWelcomePage();
    QString chooseProjectFolder();

    // The recent list after opening a folder: the folder in front, then at
    // most ten earlier entries; paths are kept as given and compared exactly.
    static QStringList recentProjectsAfterOpening(const QStringList &entries, const QString &folder);


public slots:
    void showWelcomePage();
    void on_actionHorizontal_triggered();
    void on_actionVertical_triggered();
    void on_actionFindMenu_triggered();
    void on_actionfind_triggered();
    void on_actionReset_View_triggered();
    void on_actionOpen_Projcet_triggered();
    void on_actionSave_Project_triggered();
    void on_actionClosePrj_triggered();
    void on_actionNew_Project_triggered();
    void on_actionBackward_triggered();
    void on_actionDownLoad_To_Device_triggered();
    void on_actionFunction_Frame_triggered();
    void on_actionProjcet_Frame_triggered();
    void on_actionBuild_Output_Frame_triggered();
    void on_actionVariable_Detail_triggered();
    void on_actionBreak_Manger_triggered();
    void on_actionForward_triggered();
    void on_actionSave_As_triggered();
    void on_actionProject_Settings_triggered();
    void projecttreeDoubleClicked(QTreeWidgetItem *item, int column);
    void project_tree_customContextMenuRequested(const QPoint &pos);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QAction *addAction(QMenu *menu, const QString &objectName, const QString &text,
                       const QKeySequence &shortcut = QKeySequence());
    QDockWidget *addBottomDock(const QString &objectName, const QString &title);
    void buildMenus();
    void buildDocks();
    void updateOrientationChecks();
    void installProject(ProjectMag *project);
    void setProjectActionsEnabled(bool enabled);
    void stepHistory(bool forward);
    void updatePaletteDock();

    InnerMainFarme *m_inner = nullptr;
    QTreeWidget *m_tree = nullptr;
    QDockWidget *m_treeDock = nullptr;
    QDockWidget *m_paletteDock = nullptr;
    QDockWidget *m_findDock = nullptr;
    QList<QDockWidget *> m_bottomDocks;
    QDockWidget *m_welcomeDock = nullptr;
    WelcomeForm *m_welcomePage = nullptr;  // built when shown, deleted when a project opens
    QLabel *m_cursorText = nullptr;
    QLabel *m_plcStatus = nullptr;
    QAction *m_actionHorizontal = nullptr;
    QAction *m_actionVertical = nullptr;
    ProjectMag *m_project = nullptr;
    ProjectTree *m_projectTree = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_recentMenu = nullptr;
    QAction *m_openAction = nullptr;
    QList<QAction *> m_projectActions;
    HistoryStack m_history;
    QPointer<PLC_Project> m_statusPlc;  // cleared when the PLC is deleted
    bool m_paletteWanted = true;
    bool m_historyRecording = true;
};

// Marks the folders that hold a project with the application's logo.
class ProjectFolderIconProvider : public QFileIconProvider
{
public:
    explicit ProjectFolderIconProvider(const QIcon &icon) : m_icon(icon) {}
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    static bool holdsProject(const QFileInfo &info);

private:
    QIcon m_icon;
};
