#include "HmiDesignerFixture.h"

#include <PrintQt.h>

#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenGallery.h>

#include <QApplication>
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

using HmiManagerFrameTest = HmiDesignerFixture;

TEST_F(HmiManagerFrameTest, EmbeddedFrameHasItsFifteenPagesAndIdentity)
{
    HmiManagerFrame *f = frame();
    const QStringList keys = {"screens", "templates", "dialogs", "nav",     "alarms",      "recipes", "trends",
                              "users",   "runtime",   "tags",    "scripts", "connections", "locales", "resources"};
    QStringList found;
    for (int i = 0; i < f->pageTabs()->count(); ++i)
        found.append(f->pageTabs()->tabBar()->tabData(i).toString());
    const QStringList expected = {"screens", "templates", "dialogs", "nav",   "alarms", "recipes", "trends", "users",
                                  "runtime", "tags",      "scripts", "tasks", "connections", "locales", "resources"};
    EXPECT_EQ(found, expected);
    EXPECT_EQ(f->name(), QStringLiteral("HMI"));
    EXPECT_EQ(f->protocolName(), QStringLiteral("HMI"));
    EXPECT_TRUE(f->isDownloadable());
    EXPECT_FALSE(f->storedAsWorkspaceFrame());
    EXPECT_EQ(f->store.index.mode, QStringLiteral("embedded"));
    EXPECT_EQ(f->hmiRootDir(), QStringLiteral("PLC_1/HMI"));
    // A PLC-owned HMI is reached through its PLC: no device address of its own.
    EXPECT_EQ(f->deviceAddressEdit, nullptr);
    EXPECT_EQ(f->alarmHistoryMaxSpin->value(), 200);
    EXPECT_EQ(f->operationLogLimitSpin->minimum(), 16);
    EXPECT_EQ(f->operationLogLimitSpin->value(), 3600);
    EXPECT_EQ(f->inactivityTimeoutSpin->specialValueText(), QStringLiteral("Off"));
    EXPECT_EQ(f->guestLevelSpin->maximum(), 9);
}

TEST_F(HmiManagerFrameTest, ScreenListsStartAsThumbnailsWithTheSwitchAtTheLeft)
{
    HmiManagerFrame *f = frame();
    for (QTableWidget *table : {static_cast<QTableWidget *>(f->screenTable), static_cast<QTableWidget *>(f->templateTable),
                                static_cast<QTableWidget *>(f->dialogTable)}) {
        HmiScreenGallery *gallery = f->galleryForTable(table);
        ASSERT_NE(gallery, nullptr);
        auto *stack = qobject_cast<QStackedWidget *>(gallery->parentWidget());
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->currentWidget(), gallery);
        const QList<QToolButton *> buttons = table->parentWidget()->parentWidget()->findChildren<QToolButton *>();
        bool listOff = false, thumbsOn = false;
        for (QToolButton *button : buttons) {
            if (button->toolTip() == QLatin1String("Show as a list"))
                listOff = !button->isChecked();
            if (button->toolTip() == QLatin1String("Show screen thumbnails"))
                thumbsOn = button->isChecked();
        }
        EXPECT_TRUE(listOff && thumbsOn);
    }
    EXPECT_EQ(f->galleryForTable(f->alarmTable), nullptr);
}

TEST_F(HmiManagerFrameTest, SearchBarMatchesRowsByItsOptions)
{
    HmiManagerFrame *f = frame();
    HmiAiTable *table = f->alarmTable;
    const QStringList cells = {"tag 1", "tags", "a.b", "axb", "TAG 2"};
    table->setRowCount(cells.size());
    for (int row = 0; row < cells.size(); ++row)
        table->setItem(row, 1, new QTableWidgetItem(cells.at(row)));
    QWidget *page = table->parentWidget();
    auto *edit = page->findChild<QLineEdit *>();
    auto button = [page](const char *text) {
        for (QToolButton *b : page->findChildren<QToolButton *>())
            if (b->text() == QLatin1String(text))
                return b;
        return static_cast<QToolButton *>(nullptr);
    };
    auto *count = page->findChild<QLabel *>(QStringLiteral("stSearchCount"));
    QRegularExpression expression;

    edit->setText(QStringLiteral("a.b"));
    EXPECT_EQ(f->searchMatchRows(table, &expression), QList<int>({2}));
    button(".*")->setChecked(true);
    EXPECT_EQ(f->searchMatchRows(table, &expression), QList<int>({2, 3}));
    button(".*")->setChecked(false);

    edit->setText(QStringLiteral("tag"));
    EXPECT_EQ(f->searchMatchRows(table, &expression), QList<int>({0, 1, 4}));
    EXPECT_EQ(count->text(), QStringLiteral("1 of 3"));
    button("ab|")->setChecked(true);
    EXPECT_EQ(f->searchMatchRows(table, &expression), QList<int>({0, 4}));
    button("Aa")->setChecked(true);
    EXPECT_EQ(f->searchMatchRows(table, &expression), QList<int>({0}));

    button(".*")->setChecked(true);
    edit->setText(QStringLiteral("("));
    EXPECT_TRUE(f->searchMatchRows(table, &expression).isEmpty());
    EXPECT_EQ(count->text(), QStringLiteral("0 of 0"));
    EXPECT_TRUE(edit->property("st_invalid").toBool());
    EXPECT_FALSE(edit->property("st_notfound").toBool());
}

TEST_F(HmiManagerFrameTest, ValidationWarningsNarrowToOneScreenById)
{
    HmiManagerFrame *f = frame();
    for (const char *id : {"Main", "MainScreen"}) {
        HmiDocument page = HmiDocument::makeEmpty(QString::fromUtf8(id), 800, 480);
        HmiElement button;
        button.id = QStringLiteral("b1");
        button.type = QStringLiteral("NoSuchComponent");
        page.elements.append(button);
        f->createScreenEditor(QString::fromUtf8(id), page, true);
    }
    const QStringList all = f->validationWarnings(QStringLiteral("  "));
    const QStringList main = f->validationWarnings(QStringLiteral(" Main "));
    ASSERT_FALSE(main.isEmpty());
    EXPECT_LT(main.size(), all.size());
    for (const QString &warning : main)
        EXPECT_TRUE(warning.startsWith(QLatin1String("Main: ")) || warning.startsWith(QLatin1String("Main/")) ||
                    warning.startsWith(QLatin1String("Main ")))
            << warning.toStdString();
}

TEST_F(HmiManagerFrameTest, ListTablesShareOneLookAndOfferTheirNewItemOnEmptySpace)
{
    HmiManagerFrame *f = frame();
    f->show();
    // The menu that a right-click opens, read while it runs and then closed.
    auto menuOf = [](QTableWidget *table, const QPoint &pos) {
        QStringList entries;
        QTimer::singleShot(0, [&entries] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                EXPECT_EQ(menu->objectName(), QStringLiteral("blackmenu"));
                for (QAction *action : menu->actions())
                    entries.append(action->isSeparator() ? QStringLiteral("-")
                                                         : action->text() + (action->isEnabled() ? "" : " (off)"));
                menu->close();
            }
        });
        emit table->customContextMenuRequested(pos);
        return entries;
    };
    const QStringList send = {"-", "Send to AI", "Send selected to AI (off)"};
    struct Case {
        QTableWidget *table;
        QStringList menu;
    };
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
        c.table->clearSelection();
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
