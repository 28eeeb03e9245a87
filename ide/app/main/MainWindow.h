#pragma once

#include <QMainWindow>

class InnerMainFarme;
class ProjectMag;
class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QTextBrowser;
class QTreeWidget;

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
    QTextBrowser *welcomePage() const { return m_welcomePage; }
    QLabel *plcStatusLabel() const { return m_plcStatus; }
    ProjectMag *project() const { return m_project; }

    // The welcome page's address from WELCOME_URL; a relative path or one
    // beginning with "/" counts from the application folder.
    static QString welcomeAddress(const QString &setting, const QString &applicationFolder);

public slots:
    void showWelcomePage();
    void on_actionHorizontal_triggered();
    void on_actionVertical_triggered();
    void on_actionFindMenu_triggered();
    void on_actionfind_triggered();
    void on_actionReset_View_triggered();

private:
    QAction *addAction(QMenu *menu, const QString &objectName, const QString &text,
                       const QKeySequence &shortcut = QKeySequence());
    QDockWidget *addBottomDock(const QString &objectName, const QString &title);
    void buildMenus();
    void buildDocks();
    void updateOrientationChecks();

    InnerMainFarme *m_inner = nullptr;
    QTreeWidget *m_tree = nullptr;
    QDockWidget *m_treeDock = nullptr;
    QDockWidget *m_paletteDock = nullptr;
    QDockWidget *m_findDock = nullptr;
    QList<QDockWidget *> m_bottomDocks;
    QDockWidget *m_welcomeDock = nullptr;
    QTextBrowser *m_welcomePage = nullptr;
    QLabel *m_cursorText = nullptr;
    QLabel *m_plcStatus = nullptr;
    QAction *m_actionHorizontal = nullptr;
    QAction *m_actionVertical = nullptr;
    ProjectMag *m_project = nullptr;
};
