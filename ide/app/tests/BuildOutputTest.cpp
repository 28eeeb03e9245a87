/*
 * Feeds build messages to the message window and checks what the user sees. Each message goes
 * under a top-level tree item for its PLC, and its leading word sets the severity that decides on
 * icon, counter and filter. The severity table tests that word alone; the fixture gives each
 * further test a fresh window for grouping, filtering, copying, the context menu and double
 * clicks. The last tests cover tool tip wrapping and the way of a message from the shared
 * BulidOutMessage object through the dock into the window.
 */
#include <app/BuildDockWidget.h>
#include <app/BulidOutMessage.h>
#include "QtPrinters.h"
#include <app/buildMainwnd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

namespace {

// One row of the severity table; text is UTF-8, since some rows are Chinese, and is decoded as
// such by the test.
struct SeverityCase
{
    const char *name;
    const char *text;
    BuildMessageSeverity severity;
};

void PrintTo(const SeverityCase &c, std::ostream *os)
{
    *os << c.name;
}

class Severity : public ::testing::TestWithParam<SeverityCase> {};

TEST_P(Severity, FromLeadingWord)
{
    EXPECT_EQ(buildMessageSeverity(QString::fromUtf8(GetParam().text)), GetParam().severity);
}

// Blanks in front are skipped and case is ignored, but the word has to come first: "no error here"
// has no severity. A blank text has none either.
INSTANTIATE_TEST_SUITE_P(BuildTexts, Severity, ::testing::Values(
    SeverityCase{"error_any_case", "   ERROR: D100 out of range", BuildMessageSeverity::Error},
    SeverityCase{"error_chinese", "错误 1", BuildMessageSeverity::Error},
    SeverityCase{"warn_colon", "warn: unused variable", BuildMessageSeverity::Warning},
    SeverityCase{"warning_chinese", " 警告", BuildMessageSeverity::Warning},
    SeverityCase{"information", "Information: build done", BuildMessageSeverity::Information},
    SeverityCase{"info_chinese", "信息", BuildMessageSeverity::Information},
    SeverityCase{"other", "Compiling main", BuildMessageSeverity::None},
    SeverityCase{"word_inside", "no error here", BuildMessageSeverity::None},
    SeverityCase{"empty", "   ", BuildMessageSeverity::None}),
    [](const auto &info) { return std::string(info.param.name); });

class BuildOutput : public ::testing::Test
{
protected:
    // Top-level items stand in the order in which their PLCs first appeared. An index past the end
    // gives null, and the tree owns the items, so a pointer is dead after onClear.
    QTreeWidgetItem *plc(int i) const { return m_window.treeWidget()->topLevelItem(i); }
    buildMainwnd m_window;
};

} // namespace

// PLC names are compared with case, so four messages make two groups of three and one.
TEST_F(BuildOutput, GroupsMessagesPerPlcAndCounts)
{
    m_window.addBuildMessage("PLC_1", "  PLC_1/main ", "error: missing operand");
    m_window.addBuildMessage("plc_1", "PLC_1/sub", "warning: unused");
    m_window.addBuildMessage("PLC_1", "PLC_1/fb", "info: 12 steps");
    m_window.addBuildMessage("PLC_1", "", "Compiling");

    ASSERT_EQ(m_window.treeWidget()->topLevelItemCount(), 2);
    EXPECT_EQ(plc(0)->text(0), "PLC_1");
    EXPECT_EQ(plc(1)->text(0), "plc_1");
    ASSERT_EQ(plc(0)->childCount(), 3);
    QTreeWidgetItem *first = plc(0)->child(0);
    // The column shows the route trimmed, while the item data keeps it as it came; the double
    // click hands on the untrimmed form.
    EXPECT_EQ(first->text(1), "PLC_1/main");
    EXPECT_EQ(first->data(1, Qt::UserRole).toString(), "  PLC_1/main ");
    EXPECT_EQ(first->text(2), "error: missing operand");
    EXPECT_FALSE(first->icon(0).isNull());
    // The warning went to the other group, so child 2 is "Compiling", which has no severity and so
    // no icon.
    EXPECT_TRUE(plc(0)->child(2)->icon(0).isNull());
    EXPECT_EQ(first->text(3).size(), 8);

    // The counters run over all PLCs: the warning counted here sits under plc_1.
    EXPECT_EQ(m_window.errorFilterButton()->text(), "Error: 1");
    EXPECT_EQ(m_window.warningFilterButton()->text(), "Warning: 1");
    EXPECT_EQ(m_window.infoFilterButton()->text(), "Info 1");

    m_window.onClear();
    EXPECT_EQ(m_window.treeWidget()->topLevelItemCount(), 0);
    EXPECT_EQ(m_window.errorFilterButton()->text(), "Error: 0");
    EXPECT_EQ(m_window.warningFilterButton()->text(), "Waring: 0");
    EXPECT_EQ(m_window.infoFilterButton()->text(), "Info: 0");
    // Counting starts again from zero after a clear, so this error is the first and not the
    // second.
    m_window.addBuildMessage("PLC_1", "p", "Error x");
    EXPECT_EQ(m_window.errorFilterButton()->text(), "Error: 1");
    EXPECT_EQ(m_window.warningFilterButton()->text(), "Warning: 0");
    EXPECT_EQ(m_window.infoFilterButton()->text(), "Info 0");
}

// A filter works on messages that arrive later as well as on those already there, and a hidden
// message is still counted.
TEST_F(BuildOutput, FiltersHideBySeverity)
{
    m_window.warningFilterButton()->setChecked(false);
    m_window.addBuildMessage("PLC_1", "a", "warning: hidden on arrival");
    m_window.addBuildMessage("PLC_1", "b", "error: shown");
    m_window.addBuildMessage("PLC_1", "c", "plain line");
    EXPECT_TRUE(plc(0)->child(0)->isHidden());
    EXPECT_EQ(m_window.warningFilterButton()->text(), "Warning: 1");

    m_window.errorFilterButton()->setChecked(false);
    EXPECT_TRUE(plc(0)->child(1)->isHidden());
    // A line without severity belongs to no button, so it stays visible whatever is switched off.
    EXPECT_FALSE(plc(0)->child(2)->isHidden());
    m_window.warningFilterButton()->setChecked(true);
    EXPECT_FALSE(plc(0)->child(0)->isHidden());
    // Applying the filter again changes nothing, as the result depends on the state of the
    // buttons.
    m_window.applySeverityFilter();
    EXPECT_TRUE(plc(0)->child(1)->isHidden());
}

TEST_F(BuildOutput, CopyJoinsRouteAndInfo)
{
    m_window.addBuildMessage("PLC_1", " PLC_1/main ", " error: one ");
    m_window.addBuildMessage("PLC_1", "", "info: two");
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->setText("before");

    // A PLC row carries no message, so copying it alone leaves the clipboard as it was.
    plc(0)->setSelected(true);
    m_window.copySelectedBuildInfo();
    EXPECT_EQ(clipboard->text(), "before");

    plc(0)->child(0)->setSelected(true);
    plc(0)->child(1)->setSelected(true);
    m_window.copySelectedBuildInfo();
    // A tab parts route and text and a line break parts the messages; an empty route leaves out
    // its tab too. The PLC row, still selected, adds no line.
    EXPECT_EQ(clipboard->text(), "PLC_1/main\terror: one\ninfo: two");
}

TEST_F(BuildOutput, ContextMenuSelectsItemUnderCursor)
{
    m_window.resize(800, 400);
    // An item has a usable position only once it is laid out in view, so the window is sized and
    // shown before visualItemRect is asked.
    m_window.show();
    m_window.addBuildMessage("PLC_1", "p", "error: one");
    m_window.addBuildMessage("PLC_1", "q", "error: two");
    QTreeWidget *tree = m_window.treeWidget();
    tree->clearSelection();
    // Another item is selected first, so the test shows that opening the menu moves the selection
    // to the item under the cursor.
    plc(0)->child(0)->setSelected(true);
    const QPoint at = tree->visualItemRect(plc(0)->child(1)).center();
    QMenu *menu = m_window.createContextMenu(at);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "blackmenu");
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), "Copy Info");
    EXPECT_EQ(tree->selectedItems(), (QList<QTreeWidgetItem *>{plc(0)->child(1)}));
    // The menu is returned without being run, so its action can be triggered here without an open
    // popup waiting for input.
    menu->actions().first()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "q\terror: two");
    delete menu;
    // This point lies near the bottom of the view, below the few rows, where there is no item to
    // copy.
    EXPECT_EQ(m_window.createContextMenu(QPoint(5, tree->viewport()->height() - 2)), nullptr);
}

TEST_F(BuildOutput, DoubleClickAsksForThePath)
{
    m_window.addBuildMessage("PLC_1", " PLC_1/main ", "error: e");
    QSignalSpy spy(&m_window, &buildMainwnd::showPathFarme);
    m_window.on_treeWidget_itemDoubleClicked(plc(0)->child(0), 1);
    // A PLC row emits the signal as well, with two empty strings, so whoever receives it has to
    // cope with an empty path.
    m_window.on_treeWidget_itemDoubleClicked(plc(0), 0);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), " PLC_1/main ");
    EXPECT_EQ(spy.at(0).at(1).toString(), "error: e");
    EXPECT_EQ(spy.at(1).at(0).toString(), "");
    EXPECT_EQ(spy.at(1).at(1).toString(), "");
}

// Under Simplified Chinese the lead word of a message the build wrote in English is shown in Chinese; the
// message keeps its kind for the filters and goes to the editor as the build wrote it.
TEST_F(BuildOutput, UnderChineseTheLeadWordIsShownInChinese)
{
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(QUORVANTIS_IDE_CHINESE_CATALOGUE)));
    QCoreApplication::installTranslator(&chinese);
    const struct
    {
        const char *written;
        const char *shown;
    } cases[] = {{"Info:Build end step: 12", "信息:Build end step: 12"},
                 {"Warning:Hardware module QV-16DI: no slot", "警告:Hardware module QV-16DI: no slot"},
                 {"Error:D100 out of range", "错误:D100 out of range"},
                 {"Compiling Main", "Compiling Main"}};
    for (const auto &c : cases)
        m_window.addBuildMessage("PLC_1", "PLC_1/Main", QString::fromUtf8(c.written));
    // The catalogue is gone before the texts are read, so the Chinese word must have been set when
    // the message was added.
    QCoreApplication::removeTranslator(&chinese);
    ASSERT_EQ(plc(0)->childCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(plc(0)->child(i)->text(2), QString::fromUtf8(cases[i].shown));
        EXPECT_EQ(plc(0)->child(i)->toolTip(2), QString::fromUtf8(cases[i].shown));
    }

    // Items 0 to 3 are information, warning, error and no severity, so these two clicks hide 0 and
    // 2 although their shown words are Chinese.
    m_window.infoFilterButton()->click();
    m_window.errorFilterButton()->click();
    EXPECT_TRUE(plc(0)->child(0)->isHidden());
    EXPECT_FALSE(plc(0)->child(1)->isHidden());
    EXPECT_TRUE(plc(0)->child(2)->isHidden());
    EXPECT_FALSE(plc(0)->child(3)->isHidden());
    // The error has to be visible again, since the mouse is about to click on it.
    m_window.errorFilterButton()->click();

    m_window.resize(900, 400);
    m_window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    QTreeWidget *tree = m_window.treeWidget();
    QSignalSpy spy(&m_window, &buildMainwnd::showPathFarme);
    const QPoint at = tree->visualItemRect(plc(0)->child(2)).center();
    ASSERT_EQ(tree->itemAt(at), plc(0)->child(2));
    // An item view reports a double click only on the item that was pressed before, so a plain
    // click goes first.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).toString(), "Error:D100 out of range");
}

// 250 characters break into 120, 120 and 10. Line breaks already in the text are kept, empty lines
// included.
TEST(BuildOutputText, ToolTipWrapsAt120)
{
    const QStringList lines = wrapToolTipText(QString(250, 'x')).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0).size(), 120);
    EXPECT_EQ(lines.at(1).size(), 120);
    EXPECT_EQ(lines.at(2).size(), 10);
    EXPECT_EQ(wrapToolTipText("a\n\nb"), "a\n\nb");
    EXPECT_EQ(wrapToolTipText(""), "");
}

TEST(BuildDock, HubMessagesReachTheWindow)
{
    BuildDockWidget dock;
    EXPECT_EQ(dock.objectName(), "BuildDockWidget");
    EXPECT_EQ(dock.windowTitle(), "Build info");
    EXPECT_EQ(dock.allowedAreas(), Qt::BottomDockWidgetArea);
    // Both objects live in this thread, so the slot runs during the emit and the tree can be
    // checked right after it. Qt drops the connection when the dock goes, while the shared object
    // lives on.
    QObject::connect(BulidOutMessage::instance(), &BulidOutMessage::sendShowBuildInfo, &dock,
                     &BuildDockWidget::showBuildInfo);
    emit BulidOutMessage::instance()->sendShowBuildInfo("PLC_1", "PLC_1/main", "error: e");
    ASSERT_EQ(dock.mainWnd()->treeWidget()->topLevelItemCount(), 1);
    EXPECT_EQ(dock.mainWnd()->treeWidget()->topLevelItem(0)->child(0)->text(2), "error: e");
}
