/*
 * Exercises a tab widget with tabs on its west side, both with and without an add tab at the end.
 * Pages go in and out through free functions such as appendTabPage and removeTabPage, which keep
 * the add tab last and leave it out of the page count, while QTabWidget's own count includes it.
 * Renaming, broadcasts and drawing are tested through real mouse and key events, signals and
 * grabbed pixels, so those tests that click or grab first wait for the window to be exposed.
 */
#include <app/Global.h>
#include <app/HorizontalTabWidget.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Goes through QTabWidget itself, so an add tab appears as a last, empty text.
QStringList tabTexts(const QTabWidget &tabs)
{
    QStringList out;
    for (int i = 0; i < tabs.count(); ++i)
        out.append(tabs.tabText(i));
    return out;
}

// A tab widget on the west side with the add tab and renaming, as its users build it.
struct Tabs
{
    Tabs()
    {
        tabs.setTabPosition(QTabWidget::West);
        enableTabBarExtras(&tabs, true, true);
        tabs.resize(500, 300);
    }
    // The cast is unchecked and relies on HorizontalTabWidget having installed a HorizontalTabar
    // as its bar.
    HorizontalTabar *bar() const { return static_cast<HorizontalTabar *>(tabs.tabBar()); }
    HorizontalTabWidget tabs;
};

} // namespace

TEST(HorizontalTabs, PagesLandBeforeTheAddTab)
{
    Tabs t;
    // The one tab is the add tab, which is not a page.
    EXPECT_EQ(t.tabs.count(), 1);
    EXPECT_EQ(tabPageCount(&t.tabs), 0);
    ASSERT_TRUE(tabAddButton(&t.tabs));
    EXPECT_EQ(tabAddButton(&t.tabs)->objectName(), QStringLiteral("btnTabAdd"));
    auto *a = new QLabel(QStringLiteral("a"));
    auto *b = new QLabel(QStringLiteral("b"));
    auto *c = new QLabel(QStringLiteral("c"));
    EXPECT_EQ(appendTabPage(&t.tabs, QStringLiteral("A"), a), 0);
    // With only A present, 99 is brought down to 1, the place of the add tab. B then goes in at 1
    // and pushes C to 2.
    EXPECT_EQ(insertTabPage(&t.tabs, 99, QStringLiteral("C"), c), 1) << "clamped before the add tab";
    EXPECT_EQ(insertTabPage(&t.tabs, 1, QStringLiteral("B"), b), 1);
    EXPECT_EQ(tabTexts(t.tabs), QStringList({"A", "B", "C", ""}));
    EXPECT_EQ(tabPageCount(&t.tabs), 3);
    EXPECT_EQ(tabPageAt(&t.tabs, 1), b);
    EXPECT_EQ(tabPageAt(&t.tabs, 3), nullptr) << "the add tab has no page";
    EXPECT_EQ(indexOfTabPage(&t.tabs, c), 2);
    EXPECT_EQ(tabPageText(&t.tabs, c), QStringLiteral("C"));
    EXPECT_EQ(t.tabs.widget(0)->objectName(), QStringLiteral("tab"));
    EXPECT_TRUE(tabStyleSheet(&t.tabs).startsWith(QStringLiteral("QTabBar::tab:selected{ background-color: #a0b4ce; }")));
    // Index 3 is the add tab, which cannot be removed as a page.
    EXPECT_FALSE(removeTabPage(&t.tabs, 3, true));
    EXPECT_TRUE(removeTabPage(&t.tabs, 0, true));
    clearTabPages(&t.tabs);
    EXPECT_EQ(tabTexts(t.tabs), QStringList{""});
}

TEST(HorizontalTabs, NextNameCountsVisibleTabsOnly)
{
    Tabs t;
    for (const char *text : {"Table 1", "Table 3", "Table 9", "My Table 2", "Other"})
        appendTabPage(&t.tabs, QString::fromLatin1(text), new QLabel);
    // Index 2 is "Table 9". Once it is hidden its number no longer counts, so the name after the
    // visible "Table 3" is "Table 4".
    t.tabs.setTabVisible(2, false);
    EXPECT_EQ(nextTabName(&t.tabs, QStringLiteral("Table")), QStringLiteral("Table 4"));
    // With no tab of that name the numbering starts at 1.
    EXPECT_EQ(nextTabName(&t.tabs, QStringLiteral("Sheet")), QStringLiteral("Sheet 1"));
    EXPECT_EQ(firstVisibleTabIndex(&t.tabs), 0);
}

TEST(HorizontalTabs, RenameIsTrimmedAndEmitsOnlyChanges)
{
    Tabs t;
    auto *locked = new QLabel;
    // The lock is a dynamic property of the page widget, not of the tab, so it stays with the page
    // if the tab moves.
    locked->setProperty("nameLocked", true);
    appendTabPage(&t.tabs, QStringLiteral("Table 1"), new QLabel);
    appendTabPage(&t.tabs, QStringLiteral("Fixed"), locked);
    t.tabs.show();
    // The checks on the editor use isVisible(), which is false while a parent window is hidden.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.tabs));
    QSignalSpy renamed(t.bar(), &HorizontalTabar::sigtabNameChanged);
    QLineEdit *editor = t.bar()->renameEdit();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->maxLength(), 20);

    // Returns whether the editor opened, so the same steps serve for tabs that refuse renaming.
    // Return commits the typed text.
    const auto rename = [&](int index, const QString &typed) {
        t.tabs.setCurrentIndex(index);
        QTest::mouseDClick(t.bar(), Qt::LeftButton, {}, t.bar()->tabRect(index).center());
        if (!editor->isVisible())
            return false;
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        return true;
    };
    const struct
    {
        QString typed;
        QString shown;
        // A running total, as the spy is not cleared between rows: trimming to "Motors" emits
        // once, blank or unchanged text adds nothing, and "Axis" makes two.
        int emitted;
    } cases[] = {{"  Motors  ", "Motors", 1}, {"   ", "Motors", 1}, {"Motors", "Motors", 1}, {"Axis", "Axis", 2}};
    for (const auto &c : cases) {
        ASSERT_TRUE(rename(0, c.typed)) << c.typed.toStdString();
        EXPECT_EQ(t.tabs.tabText(0), c.shown);
        EXPECT_EQ(renamed.count(), c.emitted) << c.typed.toStdString();
        EXPECT_FALSE(editor->isVisible());
    }
    // Argument 1 is the new text and argument 2 the old one.
    EXPECT_EQ(renamed.last().at(1).toString(), QStringLiteral("Axis"));
    EXPECT_EQ(renamed.last().at(2).toString(), QStringLiteral("Motors"));
    EXPECT_FALSE(rename(1, QStringLiteral("x"))) << "a locked page opens no editor";
    EXPECT_FALSE(rename(2, QStringLiteral("x"))) << "the add tab opens no editor";

    // A press elsewhere commits, into the tab the editor covers.
    t.tabs.setCurrentIndex(2);
    // The tab being renamed is 0 although the add tab was made current just before, so a commit
    // that went by an outdated current index would hit the wrong tab.
    QTest::mouseDClick(t.bar(), Qt::LeftButton, {}, t.bar()->tabRect(0).center());
    ASSERT_TRUE(editor->isVisible());
    editor->setText(QStringLiteral("Clicked"));
    // No Return is pressed: the new text can only come from this click on the page.
    QTest::mouseClick(t.tabs.widget(0), Qt::LeftButton, {}, QPoint(5, 5));

    EXPECT_EQ(t.tabs.tabText(0), QStringLiteral("Clicked"));
}

TEST(HorizontalTabs, EveryTabChangeIsBroadcast)
{
    Tabs t;
    appendTabPage(&t.tabs, QStringLiteral("A"), new QLabel);
    appendTabPage(&t.tabs, QStringLiteral("B"), new QLabel);
    QList<QVariant> sent;
    QObject::connect(Global::instance(), &Global::sigBroadcastMsg, &t.tabs, [&](BroadcastMsg msg, QVariant value) {
        // The signal carries other messages as well, so only tab changes are kept.
        if (msg == BroadcastFrameTabChanged)
            sent.append(value);
    });
    t.tabs.setCurrentIndex(1);
    setCurrentTabPage(&t.tabs, tabPageAt(&t.tabs, 0));
    removeTabPage(&t.tabs, 0, true);
    // The pages were added before the connection and do not count. The three are the switch to B,
    // the switch back to A, and the removal of A while it was current.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.first().value<HorizontalTabWidget *>(), &t.tabs);
}

// A page's tab that is not the current one is drawn in the bar's button colour with its text, not as a black box.
TEST(HorizontalTabs, ATabNotCurrentShowsItsText)
{
    HorizontalTabWidget tabs;
    tabs.setTabPosition(QTabWidget::West);
    appendTabPage(&tabs, QStringLiteral("Command config"), new QLabel(QStringLiteral("commands")));
    appendTabPage(&tabs, QStringLiteral("monitor"), new QLabel(QStringLiteral("monitor")));
    applyTabStyle(&tabs);
    tabs.resize(500, 300);
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    const QImage bar = tabs.tabBar()->grab().toImage();
    // Tab 0 became current when it was added, so tab 1 is the one not current. The inset of 3
    // pixels keeps borders and neighbouring tabs out of the count.
    const QRect other = tabs.tabBar()->tabRect(1).adjusted(3, 3, -3, -3);
    QMap<QRgb, int> colours;
    for (int y = other.top(); y <= other.bottom(); ++y)
        for (int x = other.left(); x <= other.right(); ++x)
            ++colours[bar.pixel(x, y)];
    // Text covers fewer pixels than what lies behind it, so the most frequent colour is the
    // background.
    const QRgb background = std::max_element(colours.cbegin(), colours.cend()).key();
    EXPECT_EQ(QColor(background), QApplication::palette().color(QPalette::Button)) << QColor(background).name().toStdString();
    // A tab filled with one flat colour would give a single entry; smoothed text adds several
    // shades.
    EXPECT_GT(colours.size(), 2) << "the tab's text is drawn on it";
}

// Tabs already shown and polished take twenty pages, as a variable frame's reload adds its tables: the first page
// is polished again once for the style its container's rule brings, not once for every page after it, and the
// tabs keep that rule.
TEST(HorizontalTabs, PagesAddedToPolishedTabsDoNotPolishTheEarlierPagesAgain)
{
    HorizontalTabWidget tabs;
    tabs.resize(500, 300);
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    appendTabPage(&tabs, QStringLiteral("Table0"), new QLabel(QStringLiteral("first")));
    QWidget *first = tabPageAt(&tabs, 0);
    ASSERT_TRUE(first);
    // Polishes the page now, so that its first polish is over before counting begins.
    first->ensurePolished();
    struct StyleChanges : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::StyleChange ? 1 : 0;
            // Only observes: false lets the event go on to the page.
            return false;
        }
    } changes;
    // Counting starts after the first page is in, so restyling it for every later page would show
    // up as as many as 19 changes.
    first->installEventFilter(&changes);
    for (int i = 1; i < 20; ++i)
        appendTabPage(&tabs, QStringLiteral("Table%1").arg(i), new QLabel(QStringLiteral("page %1").arg(i)));
    EXPECT_LE(changes.count, 1);
    // The rule must be present, but not repeated for each of the twenty pages.
    EXPECT_EQ(tabs.styleSheet().count(QStringLiteral("#tab{")), 1);
}
