/*
 * Hosts each open frame in a dock and tracks which dock is current. m_dockList holds the frame
 * docks only; the fixed dock is kept apart in m_fixedDock. Tab activation, keyboard focus and the
 * docks' own show and activate events all lead to setCurrentDock, which announces real changes
 * only. Closing always runs through the dock's Close event: eventFilter catches it and
 * removeFrameDock drops the dock from the list, picks a successor and releases the frame. Qt owns
 * the tab bars of the groups, so they are found and set up again after layout changes.
 */
#include "InnerMainFarme.h"

#include <app/WidgetHelpers.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QEvent>
#include <QMenu>
#include <QTabBar>
#include <QPointer>
#include <QTimer>

InnerMainFarme::InnerMainFarme(QWidget *mainWindow)
    : QMainWindow(mainWindow)
{
    // A QMainWindow is a top-level window by default, even with a parent; this flag embeds it as
    // an ordinary child.
    setWindowFlags(Qt::Widget);
    setDockNestingEnabled(true);
    setDocumentMode(true);
    setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
    connect(this, &QMainWindow::tabifiedDockWidgetActivated, this,
            [this](QDockWidget *dock) { setCurrentDock(dock); });
    // Working in a frame makes its dock current, also in a floating one.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // When focus goes to nothing, or to a widget outside the frame docks, the loop finds no
        // match and the current dock stays.
        for (QWidget *up = now; up; up = up->parentWidget()) {
            auto *dock = qobject_cast<InnserDockWidget *>(up);
            if (dock && m_dockList.contains(dock)) {
                setCurrentDock(dock);
                return;
            }
        }
    });
}

bool InnerMainFarme::isFullyOnScreen(const QWidget *widget)
{
    if (!widget || !widget->isVisible() || widget->width() == 0 || widget->height() == 0
        || widget->window()->isMinimized())
        return false;
    // Judged by geometry: visibleRegion() leaves out opaque children, such as an editor's
    // viewport, so a frame in plain view would count as covered.
    for (const QWidget *up = widget; !up->isWindow(); up = up->parentWidget()) {
        // The widget is checked against each ancestor, not only the nearest, since any of them may
        // clip it. A widget at x = -10 in some ancestor fails there. A floating dock is itself a
        // window, so the loop is skipped and only the screen test applies.
        const QWidget *parent = up->parentWidget();
        const QRect inParent(widget->mapTo(parent, QPoint(0, 0)), widget->size());
        if (!parent->rect().contains(inParent))
            return false;
    }
    const QRect global(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    // One screen has to hold the whole widget. With screens covering x 0 to 1919 and 1920 to 3839,
    // a widget from 1800 to 2200 fails on both.
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(global))
            return true;
    }
    return false;
}

QList<QDockWidget *> InnerMainFarme::visibleFrameDocks() const
{
    QList<QDockWidget *> out;
    for (QDockWidget *dock : m_dockList) {
        if (isFullyOnScreen(dock))
            out.append(dock);
    }
    return out;
}

Qt::DockWidgetAreas InnerMainFarme::allowedAreas() const
{
    return m_dockArea == Qt::TopDockWidgetArea ? (Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea)
                                               : (Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
}

// Picks the leftmost dock when docks sit at the top, otherwise the topmost. The list is read from
// its end with a strict comparison, so the later of two equal docks wins: x values 0, 400, 0 give
// the third. An empty list gives null, and the new dock then stays without a group.
QDockWidget *InnerMainFarme::groupToJoin(const QList<QDockWidget *> &docked) const
{
    QDockWidget *chosen = nullptr;
    int best = 99999;
    for (int i = docked.size() - 1; i >= 0; --i) {
        const QRect g = docked[i]->geometry();
        const int coordinate = m_dockArea == Qt::TopDockWidgetArea ? g.x() : g.y();
        if (coordinate < best) {
            best = coordinate;
            chosen = docked[i];
        }
    }
    return chosen;
}

QDockWidget *InnerMainFarme::addFrameDock(QWidget *frame, const QString &title)
{
    // A frame has at most one dock. Adding it again returns the existing dock, without raising it
    // or taking the new title.
    if (!frame)
        return nullptr;
    if (QDockWidget *existing = dockOfFrame(frame))
        return existing;
    // Collected before the new dock exists, so it cannot be chosen as its own group. The fixed
    // dock goes last and therefore wins a tie in groupToJoin.
    QList<QDockWidget *> docked = frameDocks(DockedDocks);
    if (m_fixedDock && !m_fixedDock->isHidden())
        docked.append(m_fixedDock);
    auto *dock = new InnserDockWidget(title, this);
    dock->setObjectName(QStringLiteral("frameDock_%1").arg(m_dockList.size()));
    dock->setContextMenuPolicy(Qt::CustomContextMenu);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                      | QDockWidget::DockWidgetFloatable);
    dock->setAllowedAreas(allowedAreas());
    dock->setWidget(frame);
    dock->installEventFilter(this);
    // Listed before show(), because eventFilter passes over docks that are not in the list.
    m_dockList.append(dock);
    addDockWidget(m_dockArea, dock);
    if (QDockWidget *group = groupToJoin(docked))
        tabifyDockWidget(group, dock);
    dock->show();
    dock->raise();
    // Does nothing if the Show event has already made the dock current through eventFilter.
    setCurrentDock(dock);
    // A dock dragged elsewhere floats on the way and may land in a new tab group.
    connect(dock, &QDockWidget::topLevelChanged, this, &InnerMainFarme::scheduleDockTabSetup);
    connect(dock, &QDockWidget::dockLocationChanged, this, &InnerMainFarme::scheduleDockTabSetup);
    connect(dock, &QWidget::customContextMenuRequested, this, [this, dock](const QPoint &pos) {
        // Only the title bar, not its float and close buttons.
        if (pos.y() < 0 || pos.y() > 25)
            return;
        for (const char *button : {"qt_dockwidget_floatbutton", "qt_dockwidget_closebutton"}) {
            auto *child = dock->findChild<QWidget *>(QLatin1String(button));
            if (child && child->isVisible() && child->geometry().contains(pos))
                return;
        }
        QMenu *menu = createDockMenu(dock);
        // exec blocks until the menu closes, so the menu can be deleted right after it.
        menu->exec(QCursor::pos());
        delete menu;
    });
    scheduleDockTabSetup();
    return dock;
}

bool InnerMainFarme::titleMatches(const QString &tabText, const QString &title)
{
    if (tabText.isEmpty() || title.isEmpty())
        return false;
    // "Pro" matches "Program", while "Pr" does not; two equal texts match however short they are.
    return tabText == title || (tabText.size() >= 3 && title.startsWith(tabText))
           || (title.size() >= 3 && tabText.startsWith(title));
}

QDockWidget *InnerMainFarme::findDockByTitle(const QString &text) const
{
    QDockWidget *best = nullptr;
    for (QDockWidget *dock : m_dockList) {
        // Only a strictly longer title replaces the best so far, so among equally long ones the
        // earliest in m_dockList stays.
        if (titleMatches(text, dock->windowTitle())
            && (!best || dock->windowTitle().size() > best->windowTitle().size()))
            best = dock;
    }
    return best;
}

void InnerMainFarme::scheduleDockTabSetup()
{
    // The zero timer waits for control to return to the event loop, so the tab bars are searched
    // after the current change of layout rather than in the middle of it.
    QTimer::singleShot(0, this, &InnerMainFarme::setupDockTabBars);
}

void InnerMainFarme::setupDockTabBars()
{
    for (QTabBar *bar : findChildren<QTabBar *>()) {
        bool insideDock = false;
        // A bar lying within the widget that a dock holds belongs to the frame. The tab bars of
        // dock groups are not inside any dock's widget.
        for (QWidget *up = bar; up && up != this && !insideDock; up = up->parentWidget()) {
            if (auto *dock = qobject_cast<QDockWidget *>(up->parentWidget()))
                insideDock = dock->widget() == up;
        }
        if (insideDock)
            continue;  // a frame's own tab bar
        bool docks = false;
        for (int i = 0; i < bar->count() && !docks; ++i) {
            for (QDockWidget *dock : m_dockList)
                docks = docks || titleMatches(bar->tabText(i), dock->windowTitle());
        }
        if (!docks)
            continue;
        bar->setTabsClosable(true);
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        // This setup runs again after every layout change. Without UniqueConnection each run would
        // add a connection, and one click would call the slot several times. Qt can recognise
        // duplicates only for member functions, so a lambda will not do here.
        connect(bar, &QTabBar::tabCloseRequested, this, &InnerMainFarme::onDockTabCloseRequested, Qt::UniqueConnection);
        connect(bar, &QWidget::customContextMenuRequested, this, &InnerMainFarme::onDockTabContextMenuRequested,
                Qt::UniqueConnection);
        for (int i = 0; i < bar->count(); ++i) {
            QDockWidget *dock = findDockByTitle(bar->tabText(i));
            // setTabsClosable gave every tab a button; it is taken away again where no closable
            // frame dock matches the tab text.
            if (!dock || !(dock->features() & QDockWidget::DockWidgetClosable))
                bar->setTabButton(i, QTabBar::RightSide, nullptr);
        }
    }
}

void InnerMainFarme::onDockTabCloseRequested(int index)
{
    // The bar is known only through sender(), so a direct call, outside a signal, ends here.
    auto *bar = qobject_cast<QTabBar *>(sender());
    if (!bar || index < 0 || index >= bar->count())
        return;
    QDockWidget *dock = findDockByTitle(bar->tabText(index));
    // close() sends the Close event on which eventFilter removes the dock.
    if (dock && (dock->features() & QDockWidget::DockWidgetClosable))
        dock->close();
}

void InnerMainFarme::onDockTabContextMenuRequested(const QPoint &pos)
{
    auto *bar = qobject_cast<QTabBar *>(sender());
    const int index = bar ? bar->tabAt(pos) : -1;
    if (index < 0)
        return;
    if (QDockWidget *dock = findDockByTitle(bar->tabText(index))) {
        QMenu *menu = createDockMenu(dock);
        menu->exec(QCursor::pos());
        delete menu;
    }
}

QMenu *InnerMainFarme::createDockMenu(QDockWidget *dock)
{
    auto *menu = new QMenu(this);
    // applyDarkMenuRule in CustomApplication.cpp recognises dark menus by this name, so it is set
    // before the first action is added.
    menu->setObjectName(QStringLiteral("blackmenu"));
    connect(menu->addAction(tr("Float")), &QAction::triggered, dock, [dock] { dock->setFloating(true); });
    connect(menu->addAction(tr("Close others")), &QAction::triggered, this, [this, dock] {
        // Works on a copy, since each close() removes an entry from m_dockList through
        // eventFilter.
        const QList<QDockWidget *> docks = m_dockList;
        for (QDockWidget *other : docks) {
            if (other != dock)
                other->close();
        }
        // The welcome page goes too, until the main window shows it again.
        if (m_fixedDock && m_fixedDock != dock)
            m_fixedDock->hide();
    });
    menu->addSeparator();
    // If no frame dock is current, the dock the menu was opened for gets the tick.
    QDockWidget *ticked = m_currentDock ? m_currentDock : dock;
    for (QDockWidget *entry : m_dockList) {
        QAction *action = menu->addAction(entry == ticked ? QIcon(QStringLiteral(":/ambrel/images/icon16X16/ok.png"))
                                                          : blankIcon(),
                                          entry->windowTitle());
        // The action may outlast the dock it names; the guarded pointer then turns null and the
        // action does nothing.
        QPointer<QDockWidget> target(entry);
        connect(action, &QAction::triggered, this, [target] {
            if (!target)
                return;
            // A floating dock is a window of its own and needs activating, while a docked one only
            // has to come to the front of its tab group.
            if (target->isFloating())
                target->activateWindow();
            else
                target->raise();
        });
    }
    return menu;
}

QDockWidget *InnerMainFarme::addFixedDock(QWidget *page, const QString &title)
{
    // A plain QDockWidget kept out of m_dockList, so focus tracking, frameDocks and
    // closeAllFrameDocks pass it over.
    auto *dock = new QDockWidget(title, this);
    dock->setObjectName(QStringLiteral("fixedDock"));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setAllowedAreas(Qt::TopDockWidgetArea);
    dock->setWidget(page);
    addDockWidget(Qt::TopDockWidgetArea, dock);
    m_fixedDock = dock;
    return dock;
}

QDockWidget *InnerMainFarme::dockOfFrame(QWidget *frame) const
{
    for (QDockWidget *dock : m_dockList) {
        // The null check matters: a dock without a widget would otherwise match a null frame.
        if (frame && dock->widget() == frame)
            return dock;
    }
    return nullptr;
}

void InnerMainFarme::activateFrameDock(QWidget *frame)
{
    QDockWidget *dock = dockOfFrame(frame);
    if (!dock)
        return;
    if (dock->isFloating())
        dock->activateWindow();
    else
        dock->raise();
    setCurrentDock(dock);
}

void InnerMainFarme::closeFrameDock(QWidget *frame)
{
    if (QDockWidget *dock = dockOfFrame(frame))
        dock->close();
}

void InnerMainFarme::closeAllFrameDocks()
{
    // A copy again, as the list shrinks with every close.
    const QList<QDockWidget *> docks = m_dockList;
    for (QDockWidget *dock : docks)
        dock->close();
}

QList<QDockWidget *> InnerMainFarme::frameDocks(DockFilter filter) const
{
    QList<QDockWidget *> out;
    for (QDockWidget *dock : m_dockList) {
        // For DockedDocks the left side is false, so exactly the docks that are not floating pass;
        // for FloatingDocks it is the reverse.
        if (filter == AllDocks || (filter == FloatingDocks) == dock->isFloating())
            out.append(dock);
    }
    return out;
}

void InnerMainFarme::toggleDockOrientation()
{
    // Each tab group keeps its members: the groups are re-added in order and
    // their members tabified onto the first dock of the group again.
    QList<QList<QDockWidget *>> groups;
    QList<QDockWidget *> all = m_dockList;
    if (m_fixedDock)
        all.prepend(m_fixedDock);
    QList<QDockWidget *> placed;
    for (QDockWidget *dock : all) {
        // Floating docks are left where they are; only their allowed areas change below.
        if (placed.contains(dock) || dock->isFloating())
            continue;
        QList<QDockWidget *> group{dock};
        // tabifiedDockWidgets leaves out the dock it is asked about, so the group starts with that
        // dock. With B and C sharing tabs beside A, the groups become [A] and [B, C], and C is
        // skipped when its turn comes.
        for (QDockWidget *other : tabifiedDockWidgets(dock)) {
            if (all.contains(other) && !placed.contains(other))
                group.append(other);
        }
        placed += group;
        groups.append(group);
    }
    // Current dock and docks in view are noted before anything moves, because re-adding and
    // tabifying change which tabs are in front.
    QDockWidget *current = m_currentDock;
    const QList<QDockWidget *> visible = visibleFrameDocks();
    m_dockArea = m_dockArea == Qt::TopDockWidgetArea ? Qt::LeftDockWidgetArea : Qt::TopDockWidgetArea;
    // addFixedDock allowed the top area only; the left one is added for the new orientation.
    if (m_fixedDock)
        m_fixedDock->setAllowedAreas(Qt::TopDockWidgetArea | Qt::LeftDockWidgetArea);
    for (QDockWidget *dock : m_dockList)
        dock->setAllowedAreas(allowedAreas());
    for (const QList<QDockWidget *> &group : groups) {
        // Adding a dock that is already docked moves it to the new area.
        addDockWidget(m_dockArea, group.first());
        for (int i = 1; i < group.size(); ++i)
            tabifyDockWidget(group.first(), group[i]);
    }
    // The tabs that were in view come to the front again.
    for (const QList<QDockWidget *> &group : groups) {
        for (QDockWidget *dock : group) {
            if (visible.contains(dock)) {
                dock->raise();
                // One raise per group is enough, since a group shows one tab at a time.
                break;
            }
        }
    }
    if (current && !visible.contains(current))
        current->raise();
    scheduleDockTabSetup();
}

void InnerMainFarme::setCurrentDock(QDockWidget *dock)
{
    // The fixed dock counts as no current frame dock, so listeners receive null for it.
    if (dock == m_fixedDock)
        dock = nullptr;
    // One user action can arrive here by focus, tab activation and Show event; the repeats end
    // here without a signal.
    if (dock == m_currentDock)
        return;
    QDockWidget *previous = m_currentDock;
    // Stored before the signal, so a slot that asks currentDock() already gets the new one.
    m_currentDock = dock;
    emit currentDockChanged(previous, dock);
}

void InnerMainFarme::removeFrameDock(QDockWidget *dock)
{
    const int index = m_dockList.indexOf(dock);
    // A dock already removed is ignored, so a second Close event does no harm to the list.
    if (index < 0)
        return;
    removeDockWidget(dock);
    m_dockList.removeAt(index);
    if (m_currentDock == dock) {
        QDockWidget *next = nullptr;
        if (!m_dockList.isEmpty())
            next = m_dockList.value(index < m_dockList.size() ? index : m_dockList.size() - 1);
        // The main window hears of the change while the closed dock still holds its frame.
        m_currentDock = next;
        emit currentDockChanged(dock, next);
        // Raised after the signal. Events this causes find m_currentDock already equal to next, so
        // setCurrentDock does not announce it again.
        if (next) {
            if (next->isFloating())
                next->activateWindow();
            else
                next->raise();
        }
    }
    if (QWidget *frame = dock->widget()) {
        // The frame belongs to the project, not to the dock.
        frame->hide();
        // As a child the frame would be destroyed together with the dock.
        frame->setParent(nullptr);
    }
    // This runs inside the delivery of the dock's own Close event, so the dock must live until
    // that is finished.
    dock->deleteLater();
    scheduleDockTabSetup();
}

bool InnerMainFarme::eventFilter(QObject *watched, QEvent *event)
{
    auto *dock = qobject_cast<InnserDockWidget *>(watched);
    if (dock && m_dockList.contains(dock)) {
        if (event->type() == QEvent::Close) {
            removeFrameDock(dock);
        } else if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) {
            setCurrentDock(dock);
        }
    }
    // The event is only observed: after removeFrameDock the Close event still goes on to the dock
    // itself.
    return QMainWindow::eventFilter(watched, event);
}
