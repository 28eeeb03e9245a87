#pragma once

#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QSystemTrayIcon>

class PLCInstance;
class PLCModuleForm;
class QGridLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QSizeGrip;
class QToolButton;

// The simulator's frameless window: a title bar of its own, one panel per
// simulated PLC in a scrolling grid, and the tray icon with its menu.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void setServerMode(bool on);
    const QList<PLCModuleForm *> &panels() const { return m_panels; }
    // Panel columns for a contents width: width / 300, at most 5, at least 1.
    static int columnsFor(int contentsWidth);

public slots:
    void addInstancePanel(const QString &name, PLCInstance *instance);
    void removeInstancePanel(const QString &name);
    void onTrayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void showWindow();
    // The window as the program's start shows it: in the lower right corner of the screen, clear of the menus
    // of the window the user works in (the IDE that started it), and leaving the keyboard where it is.
    void showAtStart();
    void hideWindow();
    void quitApplication();
    void showAboutDialog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildChrome();
    void buildTray();
    void setMaximizedState(bool maximized);
    void placeSizeGrip();
    void relayoutPanels();
    bool handleTitleBarEvent(QEvent *event);
    bool handleResizeEvent(QWidget *widget, QEvent *event);
    int edgesAt(const QPoint &windowPos) const;

    QWidget *m_surface = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_contents = nullptr;
    QGridLayout *m_panelGrid = nullptr;
    QWidget *m_titleBar = nullptr;
    QLabel *m_titleLabel = nullptr;
    QToolButton *m_minButton = nullptr;
    QToolButton *m_maxButton = nullptr;
    QToolButton *m_closeButton = nullptr;
    QSizeGrip *m_sizeGrip = nullptr;
    QList<PLCModuleForm *> m_panels;
    bool m_dragging = false;
    QPoint m_dragOffset;
    bool m_resizing = false;
    int m_resizeEdges = 0;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_trayMenu = nullptr;
    bool m_serverMode = false;
};
