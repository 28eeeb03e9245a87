#pragma once

#include "HistoryStack.h"
#include "ProjectSession.h"

#include <frames/FrameHost.h>
#include <plcmodel/PLC_Var.h>

#include <QFileIconProvider>
#include <QKeySequence>
#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>

struct UpdateCheckResult;
class RefDetailsDockWidget;
class AiChatDialog;
class BuildDockWidget;
class Framebase;
class InnerMainFarme;
class PLC;
class PLC_Project;
class PlcStatusCtrl;
class ProjectMag;
class ProjectTree;
class QAction;
class QTimer;
class QToolBar;
class QLabel;
class QProgressDialog;
class QMenu;
class WelcomeForm;
class QTreeWidget;
class QTreeWidgetItem;

// The palette dock: shown only while it holds a widget and the user wants it.
class QFunctionDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    using QDockWidget::QDockWidget;
    bool wanted = true;

protected:
    void closeEvent(QCloseEvent *event) override;
};

// The IDE's main window: menus and tool bars, the project tree dock, the
// bottom docks, and the inner window that shows the welcome page and the
// open frames as tabbed docks.
class MainWindow : public QMainWindow, public FrameHost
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
    QLabel *cursorTextLabel() const { return m_cursorText; }
    ProjectMag *project() const { return m_session.project(); }
    ProjectSession &session() { return m_session; }
    ProjectTree *projectTreeOfProject() const { return m_projectTree; }
    QMenu *recentProjectsMenu() const { return m_recentMenu; }
    QFunctionDockWidget *paletteDock() const { return m_paletteDock; }
    QTimer *autoBackupTimer() const { return m_session.autoBackupTimer(); }
    const QList<QToolBar *> &frameToolBars() const { return m_frameToolBars; }

    Framebase *currentFrame() const override;
    QWidget *currentFrameWidget() const;
    PLC_Project *currentPlc() const;
    QList<Framebase *> visibleFrames() const;
    QString currentCursorText() const;

    // Opens the project of a folder after closing the open one; an empty
    // path asks for the folder. False when nothing was opened.
    bool openProject(const QString &path);
    bool loadProject(const QString &path);
    // Sets up a new, empty project in a prepared folder and writes it there.
    bool createProject(const QString &folder);
    // False when the user cancelled; true when no project is open afterwards.
    bool closeProject(bool ask);
    // The project dialog: 0 new project, 1 project settings, 2 save as.
    // False when it was rejected or nothing could be done. lostTold: the
    // user heard already that the project's folder is lost.
    bool runProjectDialog(int kind, const QString &title, bool lostTold = false);
    // A project whose folder is lost is written elsewhere only from what the
    // IDE holds: what stays behind in the lost folder is named, and the user
    // says whether to go on.
    bool confirmWritingLostProject(const QString &title);
    // Moves or copies the open project to a folder and saves it there. A
    // move removes the old folder only after a verified save, and never as a
    // whole when it holds the new folder.
    bool relocateProject(const QString &folder, const QString &name, const QString &description, bool move);
    void activateFrame(Framebase *frame, const QString &showInfo = QString()) override;
    void closeFrame(Framebase *frame) override;
    void closeAllFrames() override;
    static QString frameDockTitle(const Framebase *frame);
    void onCurrentDockChanged(QDockWidget *old, QDockWidget *now);
    void syncFrameToolBars(Framebase *frame);
    void removeFrameToolBar(QToolBar *bar) override;
    void refreshTreeTexts();
    void refreshStatusText();
    void clearEditorFocus();
    void beginBuild() override;
    void endBuild() override;
    void resetDockLayout();
    // The PLC whose state the status label shows: the ticked one while it
    // is in the project, else the first PLC.
    void setStatusPlc(PLC_Project *plc);
    PLC_Project *statusPlc() const;
    void refreshPlcStatus() override;
    QList<Framebase *> openFrames() const override { return visibleFrames(); }
    QTreeWidget *deviceTree() const override;
    bool paletteWanted() const { return m_paletteDock->wanted; }
    void setProjectActionsEnabled(bool enabled);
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

public slots:
    void showWelcomePage();
    void showFrame(const QString &path, const QString &showinfo = QString());
    void showBuildInfo(const QString &plcname, const QString &path, const QString &info);
    // Shows the uses of one variable in the reference panel (of every PLC without one).
    void showVarReferences(PLC_VAR_PTR var, PLC *plc);
    void on_actionNFile_triggered();
    void on_actionChangle_triggered();
    void on_actionsaveproject_triggered();
    void on_actionSaveAsPrj_triggered();
    void on_actionopenprojcet_triggered();
    void on_actioncloseproject_triggered();
    void projecttreeDoubleClicked(QTreeWidgetItem *item, int column);
    void on_actiondown_triggered();
    void on_actionuplode_triggered();
    void on_actionconnect_triggered(bool checked);
    void on_actioncopy_triggered();
    void on_actioncut_triggered();
    void on_actionpaste_triggered();
    void on_actionPrint_triggered();
    void project_tree_customContextMenuRequested(const QPoint &pos);
    void on_actionExit_triggered();
    void on_actionactionDel_triggered();
    void on_actionUndo_triggered();
    void on_actionRedo_triggered();
    void on_actionHisTriggered();
    void on_actionprojcet_triggered();
    void on_actionAPI_triggered();
    void on_actionbuildForm_triggered();
    void on_actionVarDetail_triggered();
    void on_actionfind_triggered();
    void on_actionFindMenu_triggered();
    void on_actionResetWnd_triggered();
    void on_actionProject_Settings_triggered();
    void on_actionHorizontal_triggered();
    void on_actionVertical_triggered();
    void on_actionClosePrj_triggered();
    void on_actionBreak_Manger_triggered();
    void on_actionBackward_triggered();
    void on_actionForward_triggered();
    void on_actionSDTool_triggered();
    void on_actionFirmware_Upgrade_triggered();
    void on_actionScan_triggered();
    void on_actionPlc_Time_triggered();
    void on_actionDiagnosis_triggered();
    void on_ActionHelp_triggered();
    void on_ActionHardwareHelp_triggered();
    void on_actionCheckUpdate_triggered();
    void on_actionAbout_triggered();
    void on_actionSetting_triggered();
    void on_actionAISettings_triggered();
    void on_actionExportProjectPackage_triggered();
    void on_actionImportProjectPackage_triggered();
    void on_actionExportLib_triggered();
    void on_actionImportLib_triggered();
    void on_actionImport_Structured_Text_triggered();
    void on_actionAITool_triggered();
    // Hands frame paths (trimmed, blanks and repeats dropped) to the current AI chat; false when none is left
    // or the chat has no session. Editors and plug-ins reach it by name.
    bool insertFramePathsToCurrentAi(const QStringList &paths);
    // List tables and galleries attach AI paths to their drags only while the chat window is shown.
    bool isAiChatVisible() const;
    // "Send to AI": prefills the current session's composer with the text and the context (its
    // "frame_paths" and "modbus_trace"), never sends; false for a blank text or without a session.
    bool sendPromptToAiChat(const QString &text, const QStringList &paths, const QJsonObject &context) override;

public:
    // The release check at start (unless switched off) and the updater it may start.
    void checkUpdateOnStartup();
    static QString serverVersionDisplayText(const UpdateCheckResult &result);
    bool startUpdater(const QString &title);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void retranslateUi();
    void buildDocks();
    void createBottomDocks(bool restricted);
    void removeBottomDocks();
    void updateOrientationChecks();
    // The views of the session's project, just opened or created.
    void installProject(bool opened);
    void releaseProjectViews();
    // Lets a save that Ctrl+S started finish before the project closes, saying so while the window answers.
    void letBackgroundSaveFinish();
    // The close asked for while a PLC's command ran, once the commands have ended.
    void closeAfterCommands();
    void stepHistory(bool forward);
    void updatePaletteDock();
    void detachToolBar(QToolBar *bar);
    void releasePalette();
    AiChatDialog *openAiChat();
    void closeAiChat();
    // The current frame's operation, when a frame is current.
    void forwardToFrame(void (Framebase::*operation)());
    // The current frame's own Undo or Redo: the entry of its tool bars that the key triggers; null for none.
    QAction *frameHistoryAction(QKeySequence::StandardKey key) const;
    // That action taken when it has a step to take.
    void takeFrameHistoryStep(QKeySequence::StandardKey key);

    ProjectSession m_session;
    // Shown while a close asked for during Save As, a move or a PLC's command waits for its end, which the close
    // follows.
    QPointer<QProgressDialog> m_closeAfterWrite;
    InnerMainFarme *m_inner = nullptr;
    QTreeWidget *m_tree = nullptr;
    QDockWidget *m_treeDock = nullptr;
    QFunctionDockWidget *m_paletteDock = nullptr;
    QDockWidget *m_findDock = nullptr;
    BuildDockWidget *m_buildDock = nullptr;
    QDockWidget *m_breakpointDock = nullptr;
    RefDetailsDockWidget *m_refDetailsDock = nullptr;
    QPointer<AiChatDialog> m_aiChat;
    QDockWidget *m_welcomeDock = nullptr;
    WelcomeForm *m_welcomePage = nullptr;  // built when shown, deleted when a project opens
    QWidget *m_focusSink = nullptr;
    QLabel *m_cursorText = nullptr;
    QLabel *m_plcStatus = nullptr;
    QAction *m_actionHorizontal = nullptr;
    QAction *m_actionVertical = nullptr;
    ProjectTree *m_projectTree = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_recentMenu = nullptr;
    QAction *m_openAction = nullptr;
    QList<QToolBar *> m_frameToolBars;
    QPointer<Framebase> m_paletteOwner;  // the frame whose palette the palette dock shows
    HistoryStack m_history;
    QPointer<PLC_Project> m_statusPlc;  // cleared when the PLC is deleted
    PlcStatusCtrl *m_plcStatusPopup = nullptr;
    bool m_historyRecording = false;
    bool m_layoutReset = false;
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
