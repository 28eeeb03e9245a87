/*
 * Drives the HMI manager frame supplied by the shared fixture and checks what its pages, lists,
 * previews and settings do. The tests mostly act through the real widgets or the frame's methods,
 * after planting project content with hmiTestContent, and then read the result back from widgets,
 * records or the store. Because the store is changed behind the frame's back, order matters: views
 * and combos are refreshed after new content and before they are used. Message boxes are caught by
 * a helper object that has to exist before the action that raises them.
 */
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <tavrel/tests/HmiWrittenProject.h>

#include <PrintQt.h>

#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>
#include <hmidesigner/HmiScreenGallery.h>

#include <frames/tests/ModalAnswerer.h>
#include <plcmodel/DeviceArea.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/editor/HmiPreviewSession.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTableWidgetItem>
#include <QTest>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

using HmiManagerFrameTest = HmiDesignerFixture;

TEST_F(HmiManagerFrameTest, EmbeddedFrameHasItsFifteenPagesAndIdentity)
{
    HmiManagerFrame *f = frame();
    const QStringList keys = {"screens", "templates", "dialogs", "nav",     "alarms",      "recipes", "trends",
                              "users",   "runtime",   "tags",    "scripts", "connections", "locales", "resources"};
    QStringList found;
    // Pages are identified by the key in the tab bar's data, not by their caption. Comparing the
    // whole list also fixes the order, so a page inserted in the middle or moved fails here as
    // well as a missing one.
    for (int i = 0; i < f->pageTabs()->count(); ++i)
        found.append(f->pageTabs()->tabBar()->tabData(i).toString());
    const QStringList expected = {"screens", "templates", "dialogs", "nav",   "alarms", "recipes", "trends", "users",
                                  "runtime", "tags",      "scripts", "tasks", "connections", "locales", "resources"};
    EXPECT_EQ(found, expected);
    EXPECT_EQ(f->name(), QStringLiteral("HMI"));
    EXPECT_EQ(f->protocolName(), QStringLiteral("HMI"));
    EXPECT_TRUE(f->isDownloadable());
    EXPECT_FALSE(f->storedAsWorkspaceFrame());
    EXPECT_EQ(f->store.index().mode, QStringLiteral("embedded"));
    // The root folder of an embedded HMI lies under the name of its PLC.
    EXPECT_EQ(f->hmiRootDir(), QStringLiteral("PLC_1/HMI"));
    // A PLC-owned HMI is reached through its PLC: no device address of its own.
    EXPECT_EQ(f->deviceAddressEdit, nullptr);
    EXPECT_EQ(f->alarmHistoryMaxSpin->value(), 200);
    EXPECT_EQ(f->operationLogLimitSpin->minimum(), 16);
    EXPECT_EQ(f->operationLogLimitSpin->value(), 3600);
    // QSpinBox shows its special text in place of the number when the value equals the minimum, so
    // the lowest timeout reads "Off".
    EXPECT_EQ(f->inactivityTimeoutSpin->specialValueText(), QStringLiteral("Off"));
    EXPECT_EQ(f->guestLevelSpin->maximum(), 9);
}

TEST_F(HmiManagerFrameTest, ScreenListsStartAsThumbnailsWithTheSwitchAtTheLeft)
{
    HmiManagerFrame *f = frame();
    // The casts give the three entries one common type, without which the braced list of the loop
    // would not compile.
    for (QTableWidget *table : {static_cast<QTableWidget *>(f->screenTable), static_cast<QTableWidget *>(f->templateTable),
                                static_cast<QTableWidget *>(f->dialogTable)}) {
        HmiScreenGallery *gallery = f->galleryForTable(table);
        ASSERT_NE(gallery, nullptr);
        // The gallery has to sit directly in a stacked widget, since its current widget decides
        // which view is seen.
        auto *stack = qobject_cast<QStackedWidget *>(gallery->parentWidget());
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->currentWidget(), gallery);
        // On these pages the buttons are looked up two parents above the table, because the stack
        // lies between table and page. The alarm page below needs one step only.
        const QList<QToolButton *> buttons = table->parentWidget()->parentWidget()->findChildren<QToolButton *>();
        // Both flags start as false, so a button that is missing or has another tooltip fails the
        // test just like one in the wrong state.
        bool listOff = false, thumbsOn = false;
        for (QToolButton *button : buttons) {
            if (button->toolTip() == QLatin1String("Show as a list"))
                listOff = !button->isChecked();
            if (button->toolTip() == QLatin1String("Show screen thumbnails"))
                thumbsOn = button->isChecked();
        }
        EXPECT_TRUE(listOff && thumbsOn);
    }
    // A table without a thumbnail view yields null, which callers have to expect.
    EXPECT_EQ(f->galleryForTable(f->alarmTable), nullptr);
}

namespace {

// The alarms table holding one text per row in its second column; returns its page.
QWidget *fillSearchTable(QTableWidget *table, const QStringList &cells)
{
    // Sets the exact row count, so surplus rows from before disappear. The table takes ownership
    // of the items, and column 0 gets none here.
    table->setRowCount(cells.size());
    for (int row = 0; row < cells.size(); ++row)
        table->setItem(row, 1, new QTableWidgetItem(cells.at(row)));
    // The direct parent is the page that holds the search field, the counter label and the option
    // buttons the tests look for.
    return table->parentWidget();
}

// Finds a button by its exact caption anywhere below the page. The text is decoded as UTF-8 so
// that the arrow captions match too; without a match the result is null.
QToolButton *toolButtonOf(QWidget *page, const char *text)
{
    for (QToolButton *b : page->findChildren<QToolButton *>())
        if (b->text() == QString::fromUtf8(text))
            return b;
    return nullptr;
}

} // namespace

TEST_F(HmiManagerFrameTest, SearchBarMatchesRowsByItsOptions)
{
    HmiManagerFrame *f = frame();
    HmiAiTable *table = f->alarmTable;
    QWidget *page = fillSearchTable(table, {"tag 1", "tags", "a.b", "axb", "TAG 2"});
    auto *edit = page->findChild<QLineEdit *>();
    auto button = [page](const char *text) { return toolButtonOf(page, text); };
    auto *count = page->findChild<QLabel *>(QStringLiteral("stSearchCount"));
    QRegularExpression expression;

    // Taken literally, "a.b" is found in row 2 only. As a regular expression the dot stands for
    // any character, so "axb" in row 3 matches as well.
    edit->setText(QStringLiteral("a.b"));
    EXPECT_EQ(f->searchMatchRows(table, &expression), QList<int>({2}));
    button(".*")->setChecked(true);
    EXPECT_EQ(f->searchMatchRows(table, &expression), QList<int>({2, 3}));
    button(".*")->setChecked(false);

    edit->setText(QStringLiteral("tag"));
    // Case is ignored at first, which lets "TAG 2" in row 4 match beside "tag 1" and "tags".
    EXPECT_EQ(f->searchMatchRows(table, &expression), QList<int>({0, 1, 4}));
    // The counter follows the text change by itself and names the position of the current match
    // first, then the number of matches.
    EXPECT_EQ(count->text(), QStringLiteral("1 of 3"));
    // Whole words only: "tags" in row 1 drops out because a letter follows "tag", while "tag 1"
    // and "TAG 2" stay.
    button("ab|")->setChecked(true);
    EXPECT_EQ(f->searchMatchRows(table, &expression), QList<int>({0, 4}));
    // The options add up. With case matching on top of whole words, "TAG 2" goes too and row 0
    // remains.
    button("Aa")->setChecked(true);
    EXPECT_EQ(f->searchMatchRows(table, &expression), QList<int>({0}));

    button(".*")->setChecked(true);
    // An unclosed parenthesis is no valid expression. It has to give no rows and the "invalid"
    // mark, not the "not found" mark, so that a typing error can be told from a search without
    // hits. The other two options are still on here.
    edit->setText(QStringLiteral("("));
    EXPECT_TRUE(f->searchMatchRows(table, &expression).isEmpty());
    EXPECT_EQ(count->text(), QStringLiteral("0 of 0"));
    EXPECT_TRUE(edit->property("st_invalid").toBool());
    EXPECT_FALSE(edit->property("st_notfound").toBool());
}

TEST_F(HmiManagerFrameTest, SearchStepsCycleKeysStepAndTheGalleryFollows)
{
    HmiManagerFrame *f = frame();
    HmiAiTable *table = f->alarmTable;
    QWidget *page = fillSearchTable(table, {"pump 1", "pump 2", "valve", "pump 3", "fan"});
    auto *edit = page->findChild<QLineEdit *>();
    auto *count = page->findChild<QLabel *>(QStringLiteral("stSearchCount"));
    auto button = [page](const char *text) { return toolButtonOf(page, text); };
    QToolButton *next = button("↓");
    QToolButton *previous = button("↑");
    // The pointers are used in the steps without further checks, so the test stops here if one of
    // them is missing.
    ASSERT_TRUE(edit && count && next && previous);
    // Joins the counter and the table's current row in one string, so that each step proves both
    // moved together. The matches for "pump" lie in rows 0, 1 and 3, hence the third match reads
    // "3 of 3 row 3".
    auto state = [table, count] { return QStringLiteral("%1 row %2").arg(count->text()).arg(table->currentRow()); };

    edit->setText(QStringLiteral("pump"));
    EXPECT_EQ(state(), QStringLiteral("1 of 3 row 0"));
    // Stepping wraps at both ends; a changed text makes the first match current again.
    const struct
    {
        // The steps form one sequence: each expected text depends on where the step before it left
        // the search, so they can't be reordered or dropped singly. Return steps forward, Shift
        // with Return or Enter steps back. The last one finds nothing, and the current row then
        // stays at 3 instead of being reset.
        std::function<void()> act;
        const char *seen;
    } steps[] = {
        {[next] { next->click(); }, "2 of 3 row 1"},
        {[next] { next->click(); }, "3 of 3 row 3"},
        {[next] { next->click(); }, "1 of 3 row 0"},
        {[previous] { previous->click(); }, "3 of 3 row 3"},
        {[edit] { edit->setText(QStringLiteral("pum")); }, "1 of 3 row 0"},
        {[edit] { QTest::keyClick(edit, Qt::Key_Return); }, "2 of 3 row 1"},
        {[edit] { QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier); }, "1 of 3 row 0"},
        {[edit] { QTest::keyClick(edit, Qt::Key_Enter, Qt::ShiftModifier); }, "3 of 3 row 3"},
        {[edit] { edit->setText(QStringLiteral("x")); }, "0 of 0 row 3"},
    };
    for (const auto &step : steps) {
        step.act();
        EXPECT_EQ(state(), QString::fromUtf8(step.seen));
    }
    EXPECT_TRUE(edit->property("st_notfound").toBool()) << "no match marks the field";
    button(".*")->setChecked(true);
    // None of the cells contains a dot, so only the expression option can make this match; it then
    // hits all five filled cells.
    edit->setText(QStringLiteral("."));
    EXPECT_EQ(count->text(), QStringLiteral("1 of 5"));
    // Escape empties the field and clears the marks.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(count->text(), QStringLiteral("0 of 0"));
    // An empty field counts as no search at all, not as a failed one, even with the expression
    // option still on.
    EXPECT_FALSE(edit->property("st_notfound").toBool() || edit->property("st_invalid").toBool());

    // On a screen page the gallery shows only the matching tiles, and every tile again once emptied.
    for (const char *id : {"Home", "Main", "Setup"})
        addScreen(QString::fromUtf8(id));
    // The new screens reach the table and the gallery through this refresh; the search below needs
    // their rows and tiles.
    f->refreshAllViews();
    HmiScreenGallery *gallery = f->galleryForTable(f->screenTable);
    QLineEdit *screenSearch = f->screenTable->parentWidget()->parentWidget()->findChild<QLineEdit *>();
    ASSERT_TRUE(gallery && screenSearch);
    // Collects the ids of the visible tiles in gallery order. Tiles that carry no id are passed
    // over, as they stand for no screen.
    auto shown = [gallery] {
        QStringList ids;
        for (int row = 0; row < gallery->count(); ++row) {
            const QString id = gallery->item(row)->data(Qt::UserRole).toString();
            if (!gallery->item(row)->isHidden() && !id.isEmpty())
                ids << id;
        }
        return ids;
    };
    // Lower case on purpose: the gallery's search ignores case like the tables', and the one match
    // also becomes the gallery's current screen.
    screenSearch->setText(QStringLiteral("main"));
    EXPECT_EQ(shown(), QStringList({"Main"}));
    EXPECT_EQ(gallery->currentScreen(), QStringLiteral("Main"));
    screenSearch->clear();
    EXPECT_EQ(shown(), QStringList({"Home", "Main", "Setup"}));
}

TEST_F(HmiManagerFrameTest, PageHandlersWarnOpenTheStartupScreenAndShowPopups)
{
    HmiManagerFrame *f = frame();
    // Returns the first push button with this caption below the page. The null at the end is cast
    // because both returns of a lambda without a declared type must have the same type.
    auto pushButton = [](QWidget *page, const char *text) {
        for (QPushButton *b : page->findChildren<QPushButton *>())
            if (b->text() == QLatin1String(text))
                return b;
        return static_cast<QPushButton *>(nullptr);
    };
    QWidget *dialogsPage = f->dialogTable->parentWidget()->parentWidget();
    QWidget *screensPage = f->screenTable->parentWidget()->parentWidget();
    {
        // Without a row the Dialogs page's buttons only say so.
        addScreen(QStringLiteral("Ask"), QStringLiteral("popup"));
        // Row and column -1 leave the table without a current cell, the state in which Open and
        // Delete have nothing to act on.
        f->dialogTable->setCurrentCell(-1, -1);
        // Has to be alive before the clicks, since a message box would otherwise wait for a user.
        // It gathers the texts shown, and a new one in each block starts with an empty list.
        ModalAnswerer answerer;
        pushButton(dialogsPage, "Open")->click();
        pushButton(dialogsPage, "Delete")->click();
        EXPECT_EQ(answerer.texts, QStringList({"HMI|Select a dialog first.", "HMI|Select a dialog first."}));
        // The refused Delete must leave the popup in the project.
        EXPECT_TRUE(f->screenIds().contains(QStringLiteral("Ask")));
    }
    const QString home = addScreen(QStringLiteral("Home"));
    const QString main = addScreen(QStringLiteral("Main"));
    {
        // The variable browser's filter looks at every column of the top-level rows only.
        QTreeWidget tree;
        // The items are created with the tree as their parent, so it owns them and frees them at
        // the end of the block.
        tree.setColumnCount(4);
        auto *byType = new QTreeWidgetItem(&tree, {"Feed", "pump_1", "", "D0"});
        auto *byChild = new QTreeWidgetItem(&tree, {"Tank", "INT", "", "D2"});
        new QTreeWidgetItem(byChild, {"Pump", "INT", "", "D3"});
        auto *other = new QTreeWidgetItem(&tree, {"Level", "INT", "", "D4"});
        // The filter text is trimmed and case is ignored: " Pump " finds "pump_1" in the second
        // column of "Feed". "Tank" is hidden although its child is called "Pump".
        hmiFilterVariableRows(&tree, QStringLiteral(" Pump "));
        EXPECT_FALSE(byType->isHidden());
        EXPECT_TRUE(byChild->isHidden());
        EXPECT_TRUE(other->isHidden());
        // A text of blanks counts as no filter and brings the hidden rows back.
        hmiFilterVariableRows(&tree, QStringLiteral("  "));
        EXPECT_FALSE(byChild->isHidden() || other->isHidden());
    }
    {
        // A popup reaches the editor of the session's current screen; without one it is ignored.
        HmiPreviewSession *session = f->previewRuntime();
        ASSERT_NE(session, nullptr);
        f->syncFromEditors();
        ASSERT_TRUE(session->currentScreenId().isEmpty());
        // Raising the session's signal directly tests the frame's reaction to it without needing a
        // screen element that opens a popup.
        emit session->popupOpened(QStringLiteral("Ask"));
        for (const QString &id : {home, main})
            EXPECT_EQ(f->openEditors().value(id)->canvasView()->popupDocument(), nullptr) << id.toStdString();
        // From here the session has a current screen, which is what tells the frame whose canvas
        // is to show the popup.
        ASSERT_TRUE(session->start(home));
        emit session->popupOpened(QStringLiteral("Ask"));
        const HmiDocument *shownPopup = f->openEditors().value(home)->canvasView()->popupDocument();
        ASSERT_NE(shownPopup, nullptr);
        EXPECT_EQ(shownPopup->screenId, QStringLiteral("Ask"));
        emit session->popupClosed();
        EXPECT_EQ(f->openEditors().value(home)->canvasView()->popupDocument(), nullptr);
        // Ends the session, as the next block expects that no preview is running on this screen.
        session->stop();
    }
    {
        // A startup screen that is no longer listed.
        hmiTestContent(f->store).index.startupScreenId = QStringLiteral("Gone");
        ModalAnswerer answerer;
        pushButton(screensPage, "Preview from startup")->click();
        EXPECT_EQ(answerer.texts, QStringList({"HMI|Set a startup screen first."}));
        EXPECT_FALSE(f->openEditors().value(home)->previewRunning());
    }
    {
        // With a login required the preview starts logged out and with no way back.
        HmiUser op;
        op.id = QStringLiteral("op");
        hmiSetUserPin(&op, QStringLiteral("1234"));
        hmiTestContent(f->store).users = {op};
        hmiTestContent(f->store).userSettings.requireLogin = true;
        hmiTestContent(f->store).index.startupScreenId = home;
        // Logs a user in first, and the check after it makes sure this worked. Otherwise the empty
        // user found after the click would prove nothing.
        f->setPreviewUserId(QStringLiteral("op"));
        ASSERT_EQ(f->previewUser(), QStringLiteral("op"));
        ModalAnswerer answerer;
        // Going from home to main leaves home as an origin in the back history, so the last check
        // shows that the start emptied it.
        ASSERT_TRUE(f->openScreen(main, false, home));
        pushButton(screensPage, "Preview from startup")->click();
        EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('\n').toStdString();
        EXPECT_TRUE(f->previewUser().isEmpty());
        EXPECT_TRUE(f->openEditors().value(home)->previewRunning());
        EXPECT_FALSE(f->previewGoBack(false)) << "the back history was emptied";
    }
}

TEST_F(HmiManagerFrameTest, ValidationWarningsNarrowToOneScreenById)
{
    HmiManagerFrame *f = frame();
    // One id is the beginning of the other, the case in which a plain prefix comparison would mix
    // up the two screens.
    for (const char *id : {"Main", "MainScreen"}) {
        HmiDocument page = HmiDocument::makeEmpty(QString::fromUtf8(id), 800, 480);
        HmiElement button;
        button.id = QStringLiteral("b1");
        // An unknown component type gives both screens something to be warned about.
        button.type = QStringLiteral("NoSuchComponent");
        page.elements.append(button);
        f->createScreenEditor(QString::fromUtf8(id), page, true);
    }
    // A blank filter means all screens, and blanks around an id are ignored.
    const QStringList all = f->validationWarnings(QStringLiteral("  "));
    const QStringList main = f->validationWarnings(QStringLiteral(" Main "));
    ASSERT_FALSE(main.isEmpty());
    // Strictly fewer, because the warnings of "MainScreen" have to be gone.
    EXPECT_LT(main.size(), all.size());
    // The id must be followed by a colon, a slash or a blank. A warning starting with "MainScreen"
    // also begins with "Main", but its next character is "S", so it would fail here.
    for (const QString &warning : main)
        EXPECT_TRUE(warning.startsWith(QLatin1String("Main: ")) || warning.startsWith(QLatin1String("Main/")) ||
                    warning.startsWith(QLatin1String("Main ")))
            << warning.toStdString();
}

TEST_F(HmiManagerFrameTest, ListTablesShareOneLookAndOfferTheirNewItemOnEmptySpace)
{
    HmiManagerFrame *f = frame();
    // The tables need their real size, because the empty spot clicked below is computed from the
    // height of the viewport.
    f->show();
    // The menu that a right-click opens, read while it runs and then closed.
    auto menuOf = [](QTableWidget *table, const QPoint &pos) {
        QStringList entries;
        // Queued before the request, because the menu blocks in an event loop of its own. The
        // timer fires inside that loop, reads the entries and closes the menu, which lets the
        // request below return with the list filled.
        QTimer::singleShot(0, [&entries] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                EXPECT_EQ(menu->objectName(), QStringLiteral("blackmenu"));
                for (QAction *action : menu->actions())
                    entries.append(action->isSeparator() ? QStringLiteral("-")
                                                         : action->text() + (action->isEnabled() ? "" : " (off)"));
                menu->close();
            }
        });
        // Emitting the signal stands in for the right-click; Qt sends it for a real one only under
        // the custom context menu policy checked below.
        emit table->customContextMenuRequested(pos);
        return entries;
    };
    // The tail shared by the ordinary tables. A separator reads as "-", and "(off)" marks a
    // disabled entry.
    const QStringList send = {"-", "Send to AI", "Send selected to AI (off)"};
    struct Case {
        QTableWidget *table;
        QStringList menu;
    };
    // The three screen lists offer only their new item, without the AI entries, and the resources
    // page imports instead of adding.
    const Case cases[] = {
        {f->screenTable, {"New screen"}},          {f->templateTable, {"New template"}},
        {f->dialogTable, {"New dialog"}},          {f->alarmTable, QStringList{"Add"} + send},
        {f->recipeTable, QStringList{"Add"} + send}, {f->trendTable, QStringList{"Add"} + send},
        {f->userTable, QStringList{"Add"} + send},   {f->tagTable, QStringList{"Add"} + send},
        {f->scriptTable, QStringList{"Add"} + send}, {f->taskTable, QStringList{"Add"} + send},
        {f->connectionTable, QStringList{"Add"} + send}, {f->localeTable, QStringList{"Add"} + send},
        {f->resourceTable, QStringList{"Import"} + send},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(c.table);
        // The page key serves as the label of a failed check, since one loop covers all tables.
        const std::string name = f->pageKeyOfTable(c.table).toStdString();
        EXPECT_TRUE(c.table->styleSheet().startsWith("QTableWidget {  border: none;  gridline-color: black;"))
            << name;
        EXPECT_TRUE(c.table->styleSheet().endsWith("padding: 2px 4px;}")) << name;
        EXPECT_FALSE(c.table->verticalHeader()->isVisible()) << name;
        EXPECT_EQ(c.table->verticalHeader()->defaultSectionSize(), 24) << name;
        EXPECT_EQ(c.table->editTriggers(), QAbstractItemView::NoEditTriggers) << name;
        EXPECT_EQ(c.table->selectionBehavior(), QAbstractItemView::SelectRows) << name;
        EXPECT_TRUE(c.table->horizontalHeader()->stretchLastSection()) << name;
        EXPECT_EQ(c.table->contextMenuPolicy(), Qt::CustomContextMenu) << name;
        EXPECT_EQ(c.table->dragDropMode(), QAbstractItemView::DragOnly) << name;
        // With a row selected, "Send selected to AI" might be enabled and the expected menu would
        // no longer fit.
        c.table->clearSelection();
        // Four pixels in from the left and up from the bottom edge, below the rows. The check
        // after it stops the test if an item lies there after all.
        const QPoint empty(4, c.table->viewport()->height() - 4);
        ASSERT_FALSE(c.table->itemAt(empty)) << name;
        EXPECT_EQ(menuOf(c.table, empty), c.menu) << name;
    }
    // The navigation table keeps its own look with in-place editing and its own menu.
    EXPECT_TRUE(f->navTable->styleSheet().startsWith("QTableWidget {  border: none;"));
    EXPECT_EQ(f->navTable->editTriggers(), QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                               | QAbstractItemView::EditKeyPressed);
    EXPECT_EQ(menuOf(f->navTable, QPoint(4, 4)), QStringList({"Move up (off)", "Move down (off)", "-", "Send to AI"}));
}

TEST_F(HmiManagerFrameTest, RuntimeRangesPreviewNavigationAndPreviewAlarms)
{
    HmiManagerFrame *f = frame();
    EXPECT_EQ(f->alarmHistoryMaxSpin->minimum(), 10);
    EXPECT_EQ(f->alarmHistoryMaxSpin->maximum(), 5000);
    EXPECT_EQ(f->operationLogLimitSpin->maximum(), 100000);
    // The largest value shows the range and the unit at once: 86400 seconds, one day.
    f->inactivityTimeoutSpin->setValue(f->inactivityTimeoutSpin->maximum());
    EXPECT_EQ(f->inactivityTimeoutSpin->text(), QStringLiteral("86400 s"));

    for (const char *id : {"A", "B", "C"})
        f->createScreenEditor(QString::fromLatin1(id), HmiDocument::makeEmpty(QString::fromLatin1(id), 800, 480), true);
    HmiDocument guarded = HmiDocument::makeEmpty(QStringLiteral("Guarded"), 800, 480);
    // The page asks for level 3 while the user set up below has level 1, so opening it has to be
    // refused.
    guarded.minLevel = 3;
    f->createScreenEditor(guarded.screenId, guarded, true);
    HmiDocument popup = HmiDocument::makeEmpty(QStringLiteral("Pop"), 400, 240);
    popup.kind = QStringLiteral("popup");
    f->createScreenEditor(popup.screenId, popup, true);
    HmiUser operatorUser;
    operatorUser.id = QStringLiteral("op");
    operatorUser.level = 1;
    operatorUser.pinHash = QStringLiteral("sha256:00:00");
    hmiTestContent(f->store).users = {operatorUser};
    f->setPreviewUserId(QStringLiteral("op"));
    {
        DialogSteps steps({});
        EXPECT_FALSE(f->openScreen(QStringLiteral("Nope"), false, QString()));
        // The level is checked for a page asked for as a popup too, and the message names the
        // level needed.
        EXPECT_FALSE(f->openScreen(QStringLiteral("Guarded"), true, QStringLiteral("A")));
        EXPECT_EQ(steps.answerer.texts, QStringList({"HMI|Screen Nope does not exist.",
                                                     "HMI|Access denied for this page (level 3 required)."}));
    }
    // A popup opens over the page it was asked from and leaves the way back alone.
    ASSERT_TRUE(f->openScreen(QStringLiteral("Pop"), true, QStringLiteral("A")));
    // The popup appears on the canvas of "A", the screen given as its origin, and not in its own
    // editor.
    ASSERT_TRUE(f->openEditors().value("A")->canvasView()->popupDocument());
    EXPECT_EQ(f->openEditors().value("A")->canvasView()->popupDocument()->screenId, QStringLiteral("Pop"));
    EXPECT_FALSE(f->previewGoBack(false));
    // A, B, B leaves one way back, to A.
    f->openScreen(QStringLiteral("B"), false, QStringLiteral("A"));
    // Opening the screen one is already on records no origin. Otherwise the second step back below
    // would succeed and lead from B to B.
    f->openScreen(QStringLiteral("B"), false, QStringLiteral("B"));
    EXPECT_TRUE(f->previewGoBack(false));
    EXPECT_FALSE(f->previewGoBack(false));
    // Forty navigations keep the last 32 origins.
    for (int i = 0; i < 40; ++i)
        f->openScreen(i % 2 ? QStringLiteral("B") : QStringLiteral("C"), false, i % 2 ? QStringLiteral("C") : QStringLiteral("B"));
    int backs = 0;
    // The limit of 50 lies above the 40 navigations and ends the loop even if going back never
    // reported an empty history.
    while (backs < 50 && f->previewGoBack(false))
        ++backs;
    // The loop alternates between B and C, so target and origin differ each time and all 40 calls
    // record one. The eight oldest fall out: 40 - 32 = 8.
    EXPECT_EQ(backs, 32);

    // Preview alarms: one entry per rising edge, kept as "gone" only with retainHistory, the newest first.
    HmiAlarmDef kept;
    kept.id = QStringLiteral("Kept");
    kept.var = QStringLiteral("k");
    // A copy of the first definition, differing in its id, its variable and the history flag, so
    // that only the flag can explain the different outcome below.
    HmiAlarmDef dropped = kept;
    dropped.id = QStringLiteral("Dropped");
    dropped.var = QStringLiteral("d");
    dropped.retainHistory = false;
    hmiTestContent(f->store).alarms = {kept, dropped};
    auto states = [f] {
        QStringList out;
        for (const HmiAlarmRecord &record : f->previewAlarmRecords())
            out.append(record.id + ":" + record.state);
        return out;
    };
    // Both "1" and "true" count as an active alarm variable.
    const QHash<QString, QString> on{{"k", "1"}, {"d", "true"}};
    f->updatePreviewAlarms(on);
    // The same values again are no new edge, so the list must still hold two records and not four.
    f->updatePreviewAlarms(on);
    EXPECT_EQ(states(), QStringList({"Dropped:raised", "Kept:raised"}));
    // Both alarms fall together. The one without history vanishes at once, the other stays behind
    // as "gone".
    f->updatePreviewAlarms({{"k", "0"}, {"d", "0"}});
    EXPECT_EQ(states(), QStringList({"Kept:gone"}));
    // With room for two records, the old "Kept:gone" and the two alarms raised next would make
    // three. The oldest is dropped, which leaves the two raised ones.
    hmiTestContent(f->store).runtime.alarmHistoryMax = 2;
    HmiAlarmDef third = kept;
    third.id = QStringLiteral("Third");
    third.var = QStringLiteral("t");
    hmiTestContent(f->store).alarms.append(third);
    f->updatePreviewAlarms({{"k", "1"}, {"t", "1"}});
    EXPECT_EQ(states(), QStringList({"Third:raised", "Kept:raised"}));
}

TEST_F(HmiManagerFrameTest, TheSoftDeviceSchemaTheConnectionsPlcAndTheBindableNames)
{
    HmiManagerFrame *f = frame();
    DeviceArea empty;
    empty.name = QStringLiteral("ZR");
    empty.typeText = QStringLiteral("WORD");
    empty.length = 0;
    // The area is a local object that the PLC holds by pointer. It is taken out again right after
    // the schema is built, so the PLC doesn't keep a pointer to something that ends with this
    // test.
    plc->areas.push_back(&empty);
    const HmiAddressSchema schema = hmiPlcSoftDeviceSchema(plc);
    plc->areas.pop_back();
    QMap<QString, HmiAddressArea> areas;
    for (const HmiAddressArea &area : schema.areas)
        areas.insert(area.prefix, area);
    // The areas SM and SD are left out of the schema.
    for (const char *absent : {"SM", "SD"})
        EXPECT_FALSE(areas.contains(QString::fromLatin1(absent))) << absent;
    for (const char *octal : {"X", "Y"}) {
        ASSERT_TRUE(areas.contains(QString::fromLatin1(octal))) << octal;
        // Octal numbering: the address after X7 is X10.
        EXPECT_EQ(areas.value(QString::fromLatin1(octal)).radix, 8);
        EXPECT_EQ(areas.value(QString::fromLatin1(octal)).kind, QStringLiteral("bit"));
    }
    ASSERT_TRUE(areas.contains(QStringLiteral("D")));
    EXPECT_EQ(areas.value(QStringLiteral("D")).radix, 10);
    EXPECT_EQ(areas.value(QStringLiteral("D")).kind, QStringLiteral("word"));
    EXPECT_TRUE(areas.value(QStringLiteral("D")).bitAddressing);
    // The highest address is the length minus one, so an area of length 0 gives 0 - 1 = -1,
    // meaning it has no valid address.
    EXPECT_EQ(areas.value(QStringLiteral("ZR")).maxAddr, -1);

    // A local connection names its PLC by "plcName", else by its id; an unknown name means the frame's own.
    PLC_Project *second = project->addPlc(QStringLiteral("PLC_2"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    HmiConnection connection;
    connection.id = QStringLiteral("PLC_2");
    connection.driver = QStringLiteral("local");
    EXPECT_EQ(f->plcForConnection(connection), second);
    // Once "plcName" is set, it alone decides. The id still names PLC_2, but the unknown name
    // leads to the frame's own PLC and not back to the id.
    connection.driverOptions.insert(QStringLiteral("plcName"), QStringLiteral("Nobody"));
    EXPECT_EQ(f->plcForConnection(connection), plc);

    declare("Level", PLC_DataType(PLC_TypeKind::Int), "D10");
    declare("SM8000", PLC_DataType(PLC_TypeKind::Bool), "SM8000");
    declare("SDtemp", PLC_DataType(PLC_TypeKind::Int), "SD10");
    // A tag with the same id as a PLC variable, to show that the name is offered once and not
    // twice.
    HmiTag twin;
    twin.id = QStringLiteral("Level");
    twin.type = QStringLiteral("INT");
    hmiTestContent(f->store).tags = {twin};
    const QStringList names = f->bindableVarNames();
    EXPECT_EQ(names.count(QStringLiteral("Level")), 1);
    EXPECT_FALSE(names.contains(QStringLiteral("SM8000")));
    // "SDtemp" is an ordinary name, but the variable lies at SD10, and it is left out just like
    // SM8000. "Level" at D10 stays.
    EXPECT_FALSE(names.contains(QStringLiteral("SDtemp")));
}

// Each field of the Runtime page lands in its own runtime setting as soon as it is edited.
TEST_F(HmiManagerFrameTest, EveryRuntimeFieldReachesItsSetting)
{
    HmiManagerFrame *f = frame();
    hmiTestContent(f->store).locales.languages = QStringList{QStringLiteral("en"), QStringLiteral("de")};
    // The combos must hold the new languages before the edits below, because setting the text of a
    // combo that isn't editable does nothing if the text is not in its list.
    f->refreshLanguageCombos();
    // A reference to the live settings, so each edit is seen at once without asking the store
    // again.
    const HmiRuntimeSettings &runtime = f->store.runtime();
    // Each entry makes its edit and then reports whether the setting followed; the label names the
    // field in a failure.
    const QList<std::pair<const char *, std::function<bool()>>> edits = {
        {"startup language",
         [&] {
             f->startupLanguageCombo->setCurrentText(QStringLiteral("de"));
             return runtime.startupLanguage == QLatin1String("de");
         }},
        {"history language",
         [&] {
             f->historyLanguageCombo->setCurrentText(QStringLiteral("en"));
             return runtime.historyLocale == QLatin1String("en");
         }},
        {"project id",
         [&] {
             f->projectIdEdit->setText(QStringLiteral(" line-4 "));
             // Setting the text from code doesn't raise this signal, which Qt sends only when a
             // user finishes editing. The blanks around the id must be gone in the setting.
             emit f->projectIdEdit->editingFinished();
             return runtime.projectId == QLatin1String("line-4");
         }},
        {"alarm history max",
         [&] {
             f->alarmHistoryMaxSpin->setValue(999);
             return runtime.alarmHistoryMax == 999;
         }},
        {"keep alarm history",
         [&] {
             // The opposite of the stored value guarantees a real toggle. The result is true only
             // because the setting starts as off; the operation log below works the same way.
             f->keepAlarmHistoryCheck->setChecked(!runtime.persistAlarmHistory);
             return runtime.persistAlarmHistory;
         }},
        {"keep operation log",
         [&] {
             f->keepOperationLogCheck->setChecked(!runtime.persistLogs);
             return runtime.persistLogs;
         }},
        {"keyboard",
         [&] {
             // Chosen by the stored key and not by the visible caption, which may be worded
             // differently.
             f->keyboardCombo->setCurrentIndex(f->keyboardCombo->findData(QStringLiteral("alphanumeric")));
             return runtime.keyboard == QLatin1String("alphanumeric");
         }},
    };
    for (const auto &edit : edits)
        EXPECT_TRUE(edit.second()) << edit.first;
    // Later edits keep the earlier ones.
    EXPECT_EQ(runtime.startupLanguage, QStringLiteral("de"));
    EXPECT_EQ(runtime.projectId, QStringLiteral("line-4"));
}

// The pages are built at their first use: what the project's load did before that (its screens, the navigation
// it corrected) is what they show, laid out by the frame's first show.
TEST_F(HmiManagerFrameTest, PagesBuiltAtTheFirstShowShowTheProjectAsTheLoadLeftIt)
{
    HmiManagerFrame *f = frame();
    ASSERT_FALSE(f->pagesAreBuilt());
    f->createScreenEditor(QStringLiteral("Main"), HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480), false);
    // Two navigation entries, of which the first points to a screen that doesn't exist and the
    // second to "Main".
    hmiTestContent(f->store).nav.items = {{QStringLiteral("Gone"), QStringLiteral("Missing")}, {QStringLiteral("Start"), QStringLiteral("Main")}};
    // The written form of the project before the refresh, kept to prove that refreshing changes
    // nothing in it.
    const QByteArray stale = hmiWrittenProject(f->store);
    f->refreshNavTable();
    EXPECT_EQ(hmiWrittenProject(f->store), stale) << "a page's refresh writes nothing: the pack's read leaves such items out";
    // The refresh must not build the pages either, or the rest of the test would no longer show
    // what the first show does.
    ASSERT_FALSE(f->pagesAreBuilt());

    f->resize(1000, 700);
    f->show();
    ASSERT_TRUE(f->pagesAreBuilt());
    ASSERT_EQ(f->screenTable.built()->rowCount(), 1);
    EXPECT_EQ(f->screenTable.built()->item(0, 0)->text(), QStringLiteral("Main"));
    EXPECT_EQ(f->startupCombo.built()->findText(QStringLiteral("Main")), 0);
    // Only the entry leading to "Main" gets a row; the one with the missing target is not shown,
    // although it was still in the store above.
    ASSERT_EQ(f->navTable.built()->rowCount(), 1);
    EXPECT_EQ(f->navTable.built()->item(0, 2)->text(), QStringLiteral("Start"));
    QPushButton *newScreen = nullptr;
    for (QPushButton *button : f->pageTabs()->widget(0)->findChildren<QPushButton *>())
        newScreen = button->text() == QLatin1String("New screen") ? button : newScreen;
    ASSERT_TRUE(newScreen);
    // A widget counts as visible only if all its parents are, so this also shows that the first
    // page is the one in front.
    EXPECT_TRUE(newScreen->isVisible());
    EXPECT_FALSE(newScreen->geometry().isEmpty()) << "the show lays the built pages out";
}
