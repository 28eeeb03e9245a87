#pragma once

#include <QDockWidget>
#include <QList>
#include <QMainWindow>

class QMenu;

// Marks a dock as a frame dock.
class InnserDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    using QDockWidget::QDockWidget;
};

// The inner window that shows every open frame, and the welcome page, as
// docks stacked into tab groups of one dock area (top or left).
class InnerMainFarme : public QMainWindow
{
    Q_OBJECT
public:
    enum DockFilter { AllDocks = 0, FloatingDocks = 1, DockedDocks = 2 };

    explicit InnerMainFarme(QWidget *mainWindow = nullptr);

    QDockWidget *addFrameDock(QWidget *frame, const QString &title);
    QDockWidget *addFixedDock(QWidget *page, const QString &title);
    bool hasFrameDock(QWidget *frame) const { return dockOfFrame(frame) != nullptr; }
    QDockWidget *dockOfFrame(QWidget *frame) const;
    void activateFrameDock(QWidget *frame);
    void closeFrameDock(QWidget *frame);
    void closeAllFrameDocks();
    QList<QDockWidget *> frameDocks(DockFilter filter = AllDocks) const;
    void toggleDockOrientation();
    // The frame docks wholly in view: shown, not cut off by the window and on one screen.
    QList<QDockWidget *> visibleFrameDocks() const;
    static bool isFullyOnScreen(const QWidget *widget);

    QDockWidget *currentDock() const { return m_currentDock; }

    // Whether a tab text T names a dock title D: equal, or one of at least
    // three characters begins the other.
    static bool titleMatches(const QString &tabText, const QString &title);
    // The frame dock whose title matches the text with the longest title.
    QDockWidget *findDockByTitle(const QString &text) const;
    // Gives the tab bars of the dock groups close buttons and the dock menu.
    void setupDockTabBars();
    // The dock menu: "Float", "Close others" and one entry per frame dock. The caller owns it.
    QMenu *createDockMenu(QDockWidget *dock);
    Qt::DockWidgetArea dockArea() const { return m_dockArea; }

public slots:
    void onDockTabCloseRequested(int index);
    void onDockTabContextMenuRequested(const QPoint &pos);

signals:
    void currentDockChanged(QDockWidget *previous, QDockWidget *current);

public:
    // None: a dock of this window is hidden only by closing it, which keeps the list of frame docks right.
    QMenu *createPopupMenu() override { return nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Qt::DockWidgetAreas allowedAreas() const;
    QDockWidget *groupToJoin(const QList<QDockWidget *> &docked) const;
    void setCurrentDock(QDockWidget *dock);
    void removeFrameDock(QDockWidget *dock);
    void scheduleDockTabSetup();

    QDockWidget *m_currentDock = nullptr;
    QDockWidget *m_fixedDock = nullptr;
    QList<QDockWidget *> m_dockList;
    Qt::DockWidgetArea m_dockArea = Qt::TopDockWidgetArea;
};
