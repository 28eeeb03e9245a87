/*
 * Exercises the main window, its inner dock host, the welcome address helpers and the
 * application-wide input rules as live Qt widgets. Widgets are mostly found by object name or tab
 * text, driven through triggered actions, emitted signals or simulated input, and then read back
 * through the public getters. Tests that depend on layout, focus or visibility show the window
 * first and pump the event loop before they check. Helpers in anonymous namespaces do the lookups
 * and read popup menus without choosing an entry. The last test redirects the process-wide
 * parameters to a temporary folder and has to put the old path back.
 */
#include <main/CustomApplication.h>
#include <foundation/widgets/PendingEntry.h>
#include <main/InnerMainFarme.h>
#include <main/MainWindow.h>
#include <main/WelcomeForm.h>

#include "Screenshot.h"

#include <app/Global.h>
#include <frames/tests/ModalAnswerer.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QToolBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBrowser>
#include <QWheelEvent>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <unistd.h>

namespace {

// Searches the whole child tree by object name and returns null when nothing matches, so a renamed
// action shows up as a null pointer and not as a compile error.
QAction *action(MainWindow &window, const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name));
}

// Null is a meaningful answer here: the first test uses it to show that the project docks have not
// been created. Taking a QWidget lets the search start from any widget.
QDockWidget *dock(QWidget &window, const char *name)
{
    return window.findChild<QDockWidget *>(QLatin1String(name));
}

QWheelEvent wheelUp()
{
    // An angle delta of 120 is one notch of an ordinary wheel, positive for up. The local and
    // global positions are the same point because the event is handed straight to the rule
    // function and is not routed by position.
    return QWheelEvent(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
}

} // namespace

TEST(MainWindow, ComesUpWithTheWelcomePageAndItsDocks)
{
    MainWindow window;
    window.showMaximized();
    ASSERT_TRUE(window.welcomeDock());
    EXPECT_EQ(window.welcomeDock()->windowTitle(), QStringLiteral("Welcome"));
    EXPECT_TRUE(window.welcomeDock()->isVisible());
    // features() is a set of flags, so this tests the closable bit alone and leaves the other dock
    // features unchecked.
    EXPECT_FALSE(window.welcomeDock()->features() & QDockWidget::DockWidgetClosable);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvantis soft studio"));
    for (const char *name : {"dockWidgettree", "dockWidgetfunctiong"})
        EXPECT_TRUE(dock(window, name)) << name;
    for (const char *name : {"dockWidgetFind", "dockWidgetBuild", "dockBreakpoint", "dockRefDetails"})
        EXPECT_FALSE(dock(window, name)) << name << " exists only with a project";
    // Unlike the project docks above, this one exists from the start and is merely hidden.
    EXPECT_FALSE(dock(window, "dockWidgetfunctiong")->isVisible());
    EXPECT_TRUE(window.plcStatusLabel()->text().isEmpty());

    saveScreenshot(window, QStringLiteral("main-window.png"));
}

namespace {

// A widget's actions by object name, "-" for separators, submenus left out.
QString entryNames(const QWidget *target)
{
    QStringList names;
    for (const QAction *action : target->actions()) {
        // Separators are tested first because they are actions too and would otherwise add their
        // object name to the list. Undo, Redo, a separator and Delete thus give "actionUndo
        // actionRedo - actionactionDel".
        if (action->isSeparator())
            names.append(QStringLiteral("-"));
        else if (!action->menu())
            names.append(action->objectName());
    }
    return names.join(QLatin1Char(' '));
}

} // namespace

TEST(MainWindow, MenusToolBarsAndActionsOfTheForm)
{
    // The strings in the tables below are compared character for character with the form, odd
    // spellings, trailing spaces and newlines included. A change to a name or text in the form
    // needs the same change here.
    MainWindow window;
    const struct
    {
        const char *container;
        const char *title;
        const char *entries;
    } containers[] = {
        {"menuFile", "File",
         "actionNFile actionopenprojcet - actionsaveproject actionSaveAsPrj - actionExportProjectPackage "
         "actionImportProjectPackage - actionPrint - actionClosePrj actionExit"},
        {"menuEdit", "Edit", "actionUndo actionRedo - actionactionDel - actioncopy actioncut actionpaste - actionfind"},
        {"menu_4", "Projcet", "actionProject_Settings - actionImportLib actionExportLib actionImport_Structured_Text - actionChangle"},
        {"menu_2", "Online", "actionconnect - actiondown actionuplode actionDiagnosis"},
        {"menu_6", "Tool", "actionScan actionSDTool actionFirmware_Upgrade actionPlc_Time - actionSetting actionAISettings"},
        {"menu_3", "Window", "actionprojcet actionAPI actionbuildForm actionVarDetail actionFindMenu - actionResetWnd - actionBreak_Manger"},
        {"menu_5", "Help", "ActionHelp ActionHardwareHelp - actionCheckUpdate - actionAbout"},
        {"toolBar", "toolBar", "actionNFile actionopenprojcet actionsaveproject actioncloseproject actionPrint - actionBackward actionForward -"},
        {"toolBar_2", "toolBar_2", "actionChangle actiondown actionuplode actionconnect"},
        {"toolBar_3", "toolBar_3", "actioncopy actionpaste actioncut actionfind actionAITool - actionVertical actionHorizontal"},
    };
    // The order is read from the menu bar itself, since the numbers in the object names do not
    // follow it: menu_6 stands before menu_3. Each top-level entry must own a menu, because menu()
    // is dereferenced without a check.
    QStringList menuOrder;
    for (const QAction *entry : window.menuBar()->actions())
        menuOrder.append(entry->menu()->objectName());
    EXPECT_EQ(menuOrder.join(QLatin1Char(' ')), QStringLiteral("menuFile menuEdit menu_4 menu_2 menu_6 menu_3 menu_5"));
    for (const auto &c : containers) {
        // Looked up as QWidget because the table mixes menus and tool bars. The cast further down
        // decides whether the title is read from QMenu::title() or from the window title.
        auto *target = window.findChild<QWidget *>(QLatin1String(c.container));
        ASSERT_TRUE(target) << c.container;
        EXPECT_EQ(entryNames(target), QLatin1String(c.entries)) << c.container;
        if (auto *menu = qobject_cast<QMenu *>(target))
            EXPECT_EQ(menu->title(), QLatin1String(c.title));
        else
            EXPECT_EQ(target->windowTitle(), QLatin1String(c.title));
    }
    const struct
    {
        const char *name;
        const char *text;
        const char *toolTip;
        const char *shortcut;
    } looks[] = {
        {"actionChangle", "Compile", "Build all PLC", "F4"},
        {"actionsaveproject", "Save Project", "Save Projcet", "Ctrl+S"},
        {"actionSaveAsPrj", "Save As", "Save As Projcet", "Ctrl+Shift+S"},
        {"actionfind", "Find/Replace", "Find/Replace", "Ctrl+Shift+F"},
        {"actionactionDel", "Delete", "Delete", "Del"},
        {"actionResetWnd", "Reset View", "Reset view to  default", ""},
        {"actionBackward", "", "Navigate Backward", ""},
        {"actionImportLib", "Import Library\n", "Import Library", ""},
        {"actionBreak_Manger", "Break manger ", "Break manger", ""},
    };
    // An empty shortcut string builds an empty key sequence, so those rows check that the action
    // has no shortcut at all.
    for (const auto &l : looks) {
        QAction *a = action(window, l.name);
        ASSERT_TRUE(a) << l.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(l.text)) << l.name;
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(l.toolTip)) << l.name;
        EXPECT_EQ(a->shortcut(), QKeySequence(QLatin1String(l.shortcut))) << l.name;
    }
    for (const char *name : {"actionprojcet", "actionAPI", "actionFindMenu", "actionbuildForm", "actionBreak_Manger",
                             "actionHorizontal", "actionVertical", "actioncopy", "actionconnect"})
        EXPECT_TRUE(action(window, name)->isCheckable()) << name;
    // The enabled states are those of a window in which no project has been opened: creating a
    // file is possible, saving is not.
    EXPECT_FALSE(action(window, "actionBreak_Manger")->isEnabled());
    EXPECT_FALSE(action(window, "actionsaveproject")->isEnabled()) << "project actions wait for a project";
    EXPECT_TRUE(action(window, "actionNFile")->isEnabled());
    EXPECT_EQ(action(window, "actionAbout")->menuRole(), QAction::AboutRole);
    EXPECT_TRUE(action(window, "actionModify_Name")) << "an action in no menu";
}

TEST(WelcomePage, AddressesOfTheWelcomeSetting)
{
    // Stands in for the application folder. Relative settings are resolved against it, and so are
    // those with a leading slash or backslash: "/welcome/index.html" ends up below /opt/q and not
    // at the file system root.
    const QString app = QStringLiteral("/opt/q");
    const struct
    {
        const char *setting;
        const char *url;  // empty: invalid
    } cases[] = {
        {"welcome/index.html", "file:///opt/q/welcome/index.html"},
        {"/welcome/index.html", "file:///opt/q/welcome/index.html"},
        {"\\welcome\\index.html", "file:///opt/q/welcome/index.html"},
        {"HTTP://example.org/a", "http://example.org/a"},
        {"qrc:/ambrel/welcome/index.html", "qrc:/ambrel/welcome/index.html"},
        {"  ", ""},
        {"/", ""},
    };
    for (const auto &c : cases) {
        // A setting of only blanks or a lone slash names no page and must give an invalid URL. The
        // next line turns that into an empty string, so one table column covers both outcomes.
        const QUrl url = WelcomeForm::welcomeUrl(QString::fromLatin1(c.setting), app);
        EXPECT_EQ(url.isValid() ? url.toString() : QString(), QString::fromLatin1(c.url)) << c.setting;
    }
    EXPECT_EQ(WelcomeForm::welcomeUrl(QStringLiteral("HTTP://example.org/a"), app).scheme(), QStringLiteral("http"))
        << "a scheme in capitals is a web address";

    const struct
    {
        const char *setting;
        bool replaced;
    } makers[] = {{"   ", true},
                  {"https://tessor.example/start", true},
                  {"http://WWW.Tessor.Example/", true},
                  {"https://shop.tessor.example/", false},
                  {"welcome/index.html", false}};
    for (const auto &m : makers)
        EXPECT_EQ(WelcomeForm::replacesWelcomeSetting(QString::fromLatin1(m.setting), QStringLiteral("tessor.example")),
                  m.replaced)
            << m.setting;
    // Backslashes become slashes and the trailing separator goes, so the same folder written in
    // either style compares equal.
    EXPECT_EQ(WelcomeForm::normalizedRecentPath(QStringLiteral("C:\\Work\\Demo\\")), QStringLiteral("C:/Work/Demo"));
}

TEST(MainWindow, FrameDocksStackIntoOneGroupAndCloseToTheNext)
{
    MainWindow window;
    window.showMaximized();  // wholly on the screen
    InnerMainFarme *inner = window.innerWindow();
    // The frames live on the stack and are declared after the window, so they are destroyed before
    // it. In the opposite order, a window that still had one as a child would try to delete a
    // stack object.
    QWidget a, b, c;
    QDockWidget *da = inner->addFrameDock(&a, QStringLiteral("A"));
    EXPECT_EQ(inner->currentDock(), da);
    QDockWidget *db = inner->addFrameDock(&b, QStringLiteral("B"));
    QDockWidget *dc = inner->addFrameDock(&c, QStringLiteral("C"));
    EXPECT_EQ(inner->currentDock(), dc);
    // Adding a frame that already has a dock returns the existing dock, and the count below stays
    // at three.
    EXPECT_EQ(inner->addFrameDock(&b, QStringLiteral("B")), db) << "a frame has one dock";
    EXPECT_EQ(inner->frameDocks().size(), 3);
    EXPECT_TRUE(inner->tabifiedDockWidgets(da).contains(db));
    EXPECT_TRUE(inner->tabifiedDockWidgets(da).contains(dc));

    inner->activateFrameDock(&b);
    EXPECT_EQ(inner->currentDock(), db);
    // Closing B while it is current must pass on to C, created after it, and not back to A. The
    // frame is handed back without a parent, so the caller still owns it.
    inner->closeFrameDock(&b);
    EXPECT_EQ(inner->currentDock(), dc) << "the next dock in creation order";
    EXPECT_FALSE(inner->hasFrameDock(&b));
    EXPECT_EQ(b.parent(), nullptr) << "closing a dock keeps its frame";

    saveScreenshot(window, QStringLiteral("main-window-frames.png"));

    inner->activateFrameDock(&a);
    // Raising a tab changes what is shown only after the pending layout and paint events have run,
    // so the visibility query has to wait for them.
    QCoreApplication::processEvents();
    EXPECT_EQ(inner->visibleFrameDocks(), QList<QDockWidget *>({da})) << "one tab of a group is in view";
    ASSERT_TRUE(action(window, "actionHorizontal"));
    // Triggering one action moves the docks to the other area and leaves the opposite action
    // checked: after actionHorizontal the area is left and actionVertical carries the check mark.
    action(window, "actionHorizontal")->trigger();
    EXPECT_EQ(inner->dockArea(), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(action(window, "actionVertical")->isChecked());
    EXPECT_FALSE(action(window, "actionHorizontal")->isChecked());
    action(window, "actionVertical")->trigger();
    EXPECT_EQ(inner->dockArea(), Qt::TopDockWidgetArea);
    EXPECT_TRUE(inner->tabifiedDockWidgets(da).contains(dc)) << "toggling twice keeps the groups";
    EXPECT_EQ(inner->visibleFrameDocks(), QList<QDockWidget *>({da})) << "and the tab that was in view";
    // Floating takes C out of the tab group. The explicit size and position put it inside the
    // screen, which the visibility query requires of a floating dock.
    dc->setFloating(true);
    dc->resize(200, 150);
    dc->move(20, 20);
    QCoreApplication::processEvents();
    EXPECT_TRUE(inner->visibleFrameDocks().contains(dc)) << "a floating dock on the screen is in view";

    inner->closeAllFrameDocks();
    EXPECT_EQ(inner->currentDock(), nullptr);
    EXPECT_TRUE(inner->frameDocks().isEmpty());
}

TEST(MainWindow, AFrameFilledByAnEditorIsInViewDockedAndFloating)
{
    MainWindow window;
    window.showMaximized();
    InnerMainFarme *inner = window.innerWindow();
    // An editor's viewport paints itself opaquely over the whole frame.
    QWidget frame;
    auto *layout = new QVBoxLayout(&frame);
    // Without margins the editor covers every pixel of the frame, so the frame itself has nothing
    // left to paint. The visibility query must still report the dock.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QPlainTextEdit);
    QDockWidget *dock = inner->addFrameDock(&frame, QStringLiteral("Editor"));
    QCoreApplication::processEvents();
    EXPECT_EQ(inner->visibleFrameDocks(), QList<QDockWidget *>({dock})) << "docked";
    dock->setFloating(true);
    dock->resize(300, 200);
    dock->move(40, 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(inner->visibleFrameDocks(), QList<QDockWidget *>({dock})) << "floating";
    // With a width of 300 the dock now spans from about x = -150 to 150, so half of it lies left
    // of the screen. Being partly visible does not count as in view.
    dock->move(-150, 40);
    QCoreApplication::processEvents();
    EXPECT_TRUE(inner->visibleFrameDocks().isEmpty()) << "partly off the screen";
    // Releases the frame from its dock before the stack objects go out of scope.
    inner->closeAllFrameDocks();
}

TEST(InputRules, WheelGuardAndDarkMenus)
{
    QComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
    QLineEdit edit;
    QSpinBox spin;
    // One event object serves all five calls. The rule function is called directly, so the results
    // do not depend on focus or on event delivery.
    QWheelEvent wheel = wheelUp();
    EXPECT_TRUE(CustomApplication::applyInputRules(&combo, &wheel));
    EXPECT_TRUE(CustomApplication::applyInputRules(&edit, &wheel));
    // A spin box holds its own line edit, which gets the same answer as a free-standing one, while
    // the spin box around it does not. A null target is accepted and gives false.
    EXPECT_TRUE(CustomApplication::applyInputRules(spin.findChild<QLineEdit *>(), &wheel));
    EXPECT_FALSE(CustomApplication::applyInputRules(&spin, &wheel));
    EXPECT_FALSE(CustomApplication::applyInputRules(nullptr, &wheel));

    QMenu dark;
    // The object name alone sets the two menus apart; their entries are built identically in the
    // loop below.
    dark.setObjectName(QStringLiteral("blackmenu"));
    QMenu plain;
    for (QMenu *menu : {&dark, &plain}) {
        menu->addAction(QStringLiteral("one"));
        menu->addSeparator();
        menu->addAction(QStringLiteral("two"));
        // The menus are never really shown. A hand-made show event is enough to make the rule run.
        QEvent show(QEvent::Show);
        CustomApplication::applyInputRules(menu, &show);
    }
    // Comparing the two flags checks both directions at once: in the dark menu each entry has an
    // icon and the separator has none. The plain menu must stay without icons.
    for (QAction *a : dark.actions())
        EXPECT_EQ(a->icon().isNull(), a->isSeparator()) << a->text().toStdString();
    for (QAction *a : plain.actions())
        EXPECT_TRUE(a->icon().isNull());
}

TEST(MainWindow, DockTabsFindTheLongestTitleAndSpareTheWelcomeTab)
{
    InnerMainFarme inner;
    inner.resize(900, 500);
    QLabel welcome(QStringLiteral("welcome"));
    inner.addFixedDock(&welcome, QStringLiteral("Welcome"));
    QLabel motor, motorFast, ab;
    QDockWidget *motorDock = inner.addFrameDock(&motor, QStringLiteral("Motor"));
    QDockWidget *fastDock = inner.addFrameDock(&motorFast, QStringLiteral("Motor_Fast"));
    QDockWidget *abDock = inner.addFrameDock(&ab, QStringLiteral("ab"));
    inner.show();
    QCoreApplication::processEvents();
    // QMainWindow makes its tab bars when docks are stacked and laid out, so the window is shown
    // and its events are processed before the bars are set up.
    inner.setupDockTabBars();

    // "Motor_Fast" also begins with the title "Motor", yet the longer title has to win, and the
    // shortened "Motor_F" leads to the same dock. A single "a" finds nothing although "ab" begins
    // with it, and empty text finds nothing either.
    const struct
    {
        const char *text;
        QDockWidget *dock;
    } cases[] = {{"Motor_Fast", fastDock}, {"Motor_F", fastDock}, {"ab", abDock}, {"a", nullptr}, {"", nullptr}};
    for (const auto &c : cases)
        EXPECT_EQ(inner.findDockByTitle(QString::fromLatin1(c.text)), c.dock) << c.text;
    EXPECT_FALSE(InnerMainFarme::titleMatches(QStringLiteral("ab"), QStringLiteral("abc")))
        << "two characters match only the same title";
    (void)motorDock;

    QTabBar *docksBar = nullptr;
    // The main window can own several tab bars, so the right one is recognised by its Welcome tab.
    for (QTabBar *bar : inner.findChildren<QTabBar *>()) {
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabText(i) == QLatin1String("Welcome"))
                docksBar = bar;
        }
    }
    ASSERT_TRUE(docksBar) << "the welcome page shares the tab group of the frames";
    for (int i = 0; i < docksBar->count(); ++i) {
        const bool welcomeTab = docksBar->tabText(i) == QLatin1String("Welcome");
        // Passes when a tab lacks a close button exactly if it is the welcome tab, so both a
        // missing button and a surplus one fail.
        EXPECT_EQ(docksBar->tabButton(i, QTabBar::RightSide) == nullptr, welcomeTab) << docksBar->tabText(i).toStdString();
    }

    // The menu belongs to the caller, hence the delete below once its texts are copied. It lists
    // the frame docks in creation order, its own dock included, and leaves out the welcome page.
    QMenu *menu = inner.createDockMenu(abDock);
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    delete menu;
    EXPECT_EQ(texts, QStringList({"Float", "Close others", "-", "Motor", "Motor_Fast", "ab"}));
}

namespace {

QTabBar *docksTabBar(InnerMainFarme &inner)
{
    for (QTabBar *bar : inner.findChildren<QTabBar *>()) {
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabText(i) == QLatin1String("Welcome"))
                return bar;
        }
    }
    return nullptr;
}

int tabIndex(QTabBar *bar, const QString &text)
{
    // The null check sits in the loop condition, so a missing bar gives -1 just like a missing
    // text. QTabBar answers an index of -1 with a null button, which the callers' assertions
    // catch.
    for (int i = 0; bar && i < bar->count(); ++i) {
        if (bar->tabText(i) == text)
            return i;
    }
    return -1;
}

// The texts of the popup menu the call opens, run or merely shown; the menu is closed unchosen.
QStringList popupTexts(const std::function<void()> &open)
{
    QStringList texts;
    bool looked = false;
    // Runs at most once, whichever of the two callers below comes first. With no popup open it
    // leaves the list empty, which is how the tests prove that no menu appears.
    const auto look = [&texts, &looked] {
        if (looked)
            return;
        looked = true;
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *entry : menu->actions())
                texts.append(entry->isSeparator() ? QStringLiteral("-") : entry->text());
            // Closing the menu also ends its own event loop, if it has one; otherwise open() would
            // not return.
            menu->close();
        }
    };
    // A menu run with exec() blocks inside open(), so the zero timer fires in its nested loop and
    // reads it there. A menu that is merely shown lets open() return first, and the direct call to
    // look() reads it. The timer is declared last and destroyed first, so it cannot fire into dead
    // locals.
    QTimer inside;  // for a menu that runs its own loop
    inside.setSingleShot(true);
    QObject::connect(&inside, &QTimer::timeout, look);
    inside.start(0);
    open();
    look();
    return texts;
}

// Returns the first entry with exactly this text, or null if there is none.
QAction *menuEntry(QMenu *menu, const QString &text)
{
    for (QAction *entry : menu->actions()) {
        if (entry->text() == text)
            return entry;
    }
    return nullptr;
}

} // namespace

// The close buttons and menus of the frame tabs act on the dock they name.
TEST(MainWindow, DockTabButtonsAndMenusActOnTheirDocks)
{
    InnerMainFarme inner;
    inner.resize(900, 500);
    QLabel welcome(QStringLiteral("welcome"));
    QDockWidget *welcomeDock = inner.addFixedDock(&welcome, QStringLiteral("Welcome"));
    QLabel a(QStringLiteral("a")), b(QStringLiteral("b")), c(QStringLiteral("c"));
    QDockWidget *da = inner.addFrameDock(&a, QStringLiteral("Alpha"));
    QDockWidget *db = inner.addFrameDock(&b, QStringLiteral("Beta"));
    QDockWidget *dc = inner.addFrameDock(&c, QStringLiteral("Gamma"));
    inner.show();
    QCoreApplication::processEvents();
    QTabBar *bar = docksTabBar(inner);
    ASSERT_TRUE(bar);
    ASSERT_EQ(inner.frameDocks(), QList<QDockWidget *>({da, db, dc}));
    saveScreenshot(inner, QStringLiteral("frame-dock-tabs.png"));

    // The tab bar's menu belongs to the dock under the pointer, its title bar's only to the top 25 pixels.
    const QPoint betaTab = bar->tabRect(tabIndex(bar, QStringLiteral("Beta"))).center();
    // The signal is emitted directly with a position in the bar's own coordinates, so no real
    // right click is needed. The point (-5, -5) below lies on no tab and must open nothing.
    EXPECT_EQ(popupTexts([&] { emit bar->customContextMenuRequested(betaTab); }),
              QStringList({"Float", "Close others", "-", "Alpha", "Beta", "Gamma"}));
    EXPECT_TRUE(popupTexts([&] { emit bar->customContextMenuRequested(QPoint(-5, -5)); }).isEmpty());
    // Six entries are Float, Close others, the separator and the three docks. The height of 10
    // lies within the title strip; the later call at 40 lies below it and must give no menu.
    EXPECT_EQ(popupTexts([&] { emit dc->customContextMenuRequested(QPoint(60, 10)); }).size(), 6);
    // The welcome page's title bar has no menu: in particular not the window's list of docks to hide.
    welcomeDock->raise();
    QCoreApplication::processEvents();
    const QPoint welcomeTitle(40, 8);
    EXPECT_TRUE(popupTexts([&] {
                    // A real context menu event is sent here because an unhandled one travels up
                    // to QMainWindow, whose built-in menu lists the docks to show or hide.
                    // Emitting the signal would bypass that path.
                    QContextMenuEvent event(QContextMenuEvent::Mouse, welcomeTitle,
                                            welcomeDock->mapToGlobal(welcomeTitle));
                    QApplication::sendEvent(welcomeDock, &event);
                }).isEmpty());
    EXPECT_TRUE(popupTexts([&] { emit dc->customContextMenuRequested(QPoint(60, 40)); }).isEmpty());

    // The close button of a tab closes its dock and keeps the frame.
    QWidget *closeBeta = bar->tabButton(tabIndex(bar, QStringLiteral("Beta")), QTabBar::RightSide);
    ASSERT_TRUE(closeBeta);
    QTest::mouseClick(closeBeta, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(inner.hasFrameDock(&b));
    EXPECT_EQ(inner.frameDocks(), QList<QDockWidget *>({da, dc}));

    // A dock entry brings its dock to the front; Float floats the menu's dock.
    std::unique_ptr<QMenu> menu(inner.createDockMenu(dc));
    menuEntry(menu.get(), QStringLiteral("Alpha"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(inner.currentDock(), da);
    EXPECT_FALSE(menuEntry(menu.get(), QStringLiteral("Alpha"))->icon().isNull());
    // The menu was built for Gamma, so Float acts on Gamma even though Alpha has become the
    // current dock.
    menuEntry(menu.get(), QStringLiteral("Float"))->trigger();
    EXPECT_TRUE(dc->isFloating());
    EXPECT_FALSE(da->isFloating());

    // Close others leaves the menu's dock alone, the welcome page included.
    menu.reset(inner.createDockMenu(dc));
    menuEntry(menu.get(), QStringLiteral("Close others"))->trigger();
    QCoreApplication::processEvents();
    // The frame docks that were closed leave the list, while the welcome dock is only hidden and
    // its pointer stays valid for the next check.
    EXPECT_EQ(inner.frameDocks(), QList<QDockWidget *>({dc}));
    EXPECT_TRUE(welcomeDock->isHidden());
    EXPECT_EQ(a.parent(), nullptr) << "the closed frame survives its dock";
}

// A tab group the user makes by dragging docks (each drag floats the dock on the way)
// gets its close buttons and menu as well.
TEST(MainWindow, ANewTabGroupGetsItsCloseButtons)
{
    InnerMainFarme inner;
    inner.resize(900, 500);
    QLabel a(QStringLiteral("a")), b(QStringLiteral("b")), c(QStringLiteral("c")), d(QStringLiteral("d"));
    inner.addFrameDock(&a, QStringLiteral("Alpha"));
    inner.addFrameDock(&b, QStringLiteral("Beta"));
    QDockWidget *dc = inner.addFrameDock(&c, QStringLiteral("Gamma"));
    QDockWidget *dd = inner.addFrameDock(&d, QStringLiteral("Delta"));
    inner.show();
    QCoreApplication::processEvents();
    // Gamma dragged to the bottom area, then Delta onto Gamma: each drag floats the dock on the way.
    for (QDockWidget *moved : {dc, dd}) {
        // Repeats the steps of a drag in code: float, place in the bottom area, dock again. Events
        // are processed between the steps so that the window sees each state and not just the
        // final one.
        moved->setFloating(true);
        QCoreApplication::processEvents();
        inner.addDockWidget(Qt::BottomDockWidgetArea, moved);
        // Only Delta is stacked onto Gamma. Gamma arrives first and stands alone in the bottom
        // area until then.
        if (moved == dd)
            inner.tabifyDockWidget(dc, dd);
        moved->setFloating(false);
        QCoreApplication::processEvents();
    }
    // Work that was queued while earlier events were handled gets further rounds to run before the
    // new bar is examined.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    QTabBar *second = nullptr;
    for (QTabBar *bar : inner.findChildren<QTabBar *>()) {
        // The new group is the visible bar that has Delta but not Alpha. Hidden bars are skipped
        // because QMainWindow may keep ones that are no longer in use.
        if (bar->isVisible() && tabIndex(bar, QStringLiteral("Delta")) >= 0 && tabIndex(bar, QStringLiteral("Alpha")) < 0)
            second = bar;
    }
    ASSERT_TRUE(second) << "Gamma and Delta form a group of their own";
    EXPECT_EQ(second->contextMenuPolicy(), Qt::CustomContextMenu);
    QWidget *closeDelta = second->tabButton(tabIndex(second, QStringLiteral("Delta")), QTabBar::RightSide);
    ASSERT_TRUE(closeDelta);
    QTest::mouseClick(closeDelta, Qt::LeftButton);
    // Checked without another round of events, so the click itself has to remove the dock.
    EXPECT_FALSE(inner.hasFrameDock(&d));
}

TEST(InputRules, ToolBarPressCommitsTheOpenCellEditor)
{
    QMainWindow window;
    auto *table = new QTableWidget(1, 1, &window);
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("old")));
    window.setCentralWidget(table);
    QToolBar *bar = window.addToolBar(QStringLiteral("tools"));
    QAction *act = bar->addAction(QStringLiteral("Compile"));
    window.show();
    // The cell editor gets the application focus only in an active window, and the lookup below
    // depends on that focus.
    QApplication::setActiveWindow(&window);
    table->editItem(table->item(0, 0));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor) << "the cell editor has the focus";
    // This changes the editor alone; the table item still holds "old" until the editor commits.
    editor->setText(QStringLiteral("42"));
    // The view deletes the editor some time after closing it, so a guarded pointer is needed. The
    // last check accepts either a deleted editor or a hidden one.
    QPointer<QLineEdit> open(editor);

    PendingEntry::applyToApplication();
    QString seen;
    // The cell is read inside the handler, at the moment the command runs. Reading it after the
    // click would also pass if the commit came too late.
    QObject::connect(act, &QAction::triggered, [&] { seen = table->item(0, 0)->text(); });
    // Tool bar buttons do not take the focus on a click, so the press alone would not make the
    // editor lose focus and commit.
    QTest::mouseClick(bar->widgetForAction(act), Qt::LeftButton);
    EXPECT_EQ(seen, QStringLiteral("42")) << "the edit is committed before the command";
    EXPECT_TRUE(!open || !open->isVisible()) << "and the editor closed";
}

// A command action triggered by code passes no event: the entry with the focus still ends before the command
// reads what the field took.
TEST(InputRules, ACommandTriggeredByCodeEndsTheEntryFirst)
{
    MainWindow window;
    auto *field = new QLineEdit(QStringLiteral("192.168.0.30"), &window);
    field->setGeometry(10, 80, 200, 24);
    QString taken = field->text();
    // Models a field whose value is taken over only when editing finishes, so typing alone must
    // leave the old value in place, as the assertion before the trigger confirms.
    QObject::connect(field, &QLineEdit::editingFinished, [&] { taken = field->text(); });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    // Selects the whole text so that the typed keys replace it instead of being appended.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("192.168.0.40"));
    ASSERT_EQ(taken, QStringLiteral("192.168.0.30"));
    QString seen;
    QAction *command = action(window, "actionbuildForm");
    QObject::connect(command, &QAction::triggered, [&] { seen = taken; });
    command->trigger();
    EXPECT_EQ(seen, QStringLiteral("192.168.0.40"));
    // The entry has to end without moving the focus, so the user could go on typing in the same
    // field.
    EXPECT_TRUE(field->hasFocus()) << "the focus stays";
}

// "AI Settings" of the Tool menu opens the dialog over the settings of the
// saved login's user, here the default user of a fresh AI folder.
TEST(MainWindow, AiSettingsOpensTheDialogOfTheSignedInUser)
{
    QTemporaryDir box;
    // These parameters are shared by the whole process. The old path is remembered here and
    // restored at the end, or later tests would work on a file in a deleted folder.
    Global_Param &params = Global::instance()->params;
    const QString oldSettings = params.filePath();
    params.setFilePath(box.filePath(QStringLiteral("global_params.xml")));
    (void)params.setValue(QStringLiteral("AI_CHART_FOLDER"), box.filePath(QStringLiteral("ai")));
    {
        // The inner scope destroys the window while the temporary settings are still in force.
        MainWindow window;
        QString title;
        {
            // Must exist before the trigger, because a modal dialog blocks that call until it is
            // closed. The callback notes the title and closes the dialog, which lets trigger()
            // return.
            ModalAnswerer answerer([&title](QWidget *modal) {
                title = modal->windowTitle();
                modal->close();
            });
            action(window, "actionAISettings")->trigger();
        }
        EXPECT_EQ(title, QStringLiteral("AI Settings"));
        // Opening the dialog must have created the user's folder below the configured AI folder.
        EXPECT_TRUE(QFileInfo(box.filePath(QStringLiteral("ai/default_user"))).isDir());
    }
    params.setFilePath(oldSettings);
}
