/*
 * Runs the whole tool as a user would and checks what its window shows and which couplers it hands
 * back to the host. showOrvikTool returns only after the window closes, so the steps are
 * registered before the call, copy what they see into local variables, and the expectations follow
 * the call. ModalScript answers menus, dialogs and message boxes on the way and records the boxes.
 * Results reach the host through the modulesSaved signal of the ToolParameter. One test acts from
 * a polling timer instead, because it has to click before loading ends.
 */
#include "LinkedDeviceTree.h"
#include "ModalScript.h"
#include "ToolFolder.h"
#include "ToolSession.h"

#include <dunmeretool/ToolParameter.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/model/moduleFrame.h>
#include <dunmeretool/model/moduleshowform.h>
#include <dunmeretool/model/submodule.h>
#include <dunmeretool/pages/iomonitor/FormIO.h>
#include <dunmeretool/pages/iomonitor/IO_Monitor_Curve_Dialog.h>
#include <dunmeretool/pages/ioutlink/IOutlinkForm.h>
#include <dunmeretool/pages/ioutlink/LinkedDeviceRows.h>
#include <dunmeretool/shell/TreeWidgetBase.h>
#include <dunmeretool/shell/MainWindow.h>

#include <QCheckBox>
#include <QLabel>
#include <QDomDocument>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <PrintQt.h>
#include <TestScreenshots.h>

namespace {

// The first coupler as the host stored it: two sub-modules and their bytes.
const QByteArray kStored = "<ZuDevaZevo><module name=\"TR-EC16\" ip=\"10.0.0.1\" inlen=\"2\" outlen=\"2\">"
                           "<submodule name=\"TR-16DI\" slot=\"1\" softwareVer=\"1.0\"/>"
                           "<submodule name=\"TR-4AI\" slot=\"2\"/>"
                           "<Parameters data=\"00 c8 01 03 01 02 03 00 10 \"/></module></ZuDevaZevo>";

// "type ip | submodule types | data" of a saved coupler.
QString describe(const ModuleParameter &m)
{
    QDomDocument document;
    // Data that is empty, malformed or under another root element yields a fixed text, so a
    // comparison fails readably instead of showing empty fields.
    if (!document.setContent(m.data) || document.documentElement().tagName() != "ZuDevaZevo")
        return "not a description";
    const QDomElement module = document.documentElement().firstChildElement("module");
    QStringList subs;
    for (QDomElement s = module.firstChildElement("submodule"); !s.isNull(); s = s.nextSiblingElement("submodule"))
        subs.append(s.attribute("name") + "@" + s.attribute("slot"));
    return QStringLiteral("%1 %2 %3 | %4 | %5")
        .arg(m.type, m.id, m.ip, subs.join(' '), module.firstChildElement("Parameters").attribute("data"));
}

// The page of the highlighted coupler that its tab of that title opens by a click.
QWidget *openPageTab(MainWindow *window, const QString &title)
{
    auto *tabs = window->findChild<QTabWidget *>("tabWidget");
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == title)
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
    // With no tab of that title nothing is clicked and the page already on screen is returned.
    // Callers cast the result to the page type they expect and get null for a different one.
    return tabs->currentWidget();
}

// The highlighted coupler's I/O monitor page, opened by its tab.
FormIO *openMonitorTable(MainWindow *window) { return qobject_cast<FormIO *>(openPageTab(window, "监控表")); }

// Gives each test a fresh folder and two host couplers: the first with a stored description, the
// second with none, as if it had never been scanned. Tests may replace the modules before they
// open the tool.
class Session : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parameter.language = 25;
        parameter.folder = folder.path();
        parameter.hostMode = 1;
        parameter.modules = {{"TR-EC16", "5", "10.0.0.1", kStored}, {"TR-EC16-8DI8DO", "6", "10.0.0.2", {}}};
    }
    ToolFolder folder;
    ToolParameter parameter;
};

TEST_F(Session, TheUserAddsASubmoduleEditsAParameterAndSaves)
{
    QSignalSpy saved(&parameter, &ToolParameter::modulesSaved);
    // The one prepared answer is for the question at closing. No leaves the second coupler's edit
    // unsaved.
    ModalScript modals({QMessageBox::No});
    QStringList shownAtStart;
    int savesAfterSecondPress = -1;
    whenToolOpens([&](MainWindow *window) {
        shownAtStart << window->currentCoupler()->name << window->highlightedModule()->name;
        module *first = window->couplerList().at(0);

        // Right-click the first coupler and add a digital output module.
        modals.onDialog = checkRows({"TR-16DO"});
        // Both reactions are in place before the right click, since the menu and the dialog behind
        // it appear while that click is being handled.
        modals.onMenu = chooseAction("添加子模块");
        openTreeMenu(window, first);
        // Select the coupler and change its timeout on the general page.
        clickRow(window, first);
        typeIntoPage(window, "通讯超时(ms)", "250");
        clickButton(window, "pushButton_save");
        // The second press comes without a new edit and must not send the list again, so the count
        // stays at 1.
        clickButton(window, "pushButton_save");
        savesAfterSecondPress = saved.count();

        // Change the second coupler's timeout and close without saving.
        clickRow(window, window->couplerList().at(1));
        typeIntoPage(window, "通讯超时(ms)", "90");
        closeWithTitleBar(window);
    });
    EXPECT_EQ(showOrvikTool(parameter, 1), 0);

    // The tool is opened with index 1, so the second coupler is both the current and the
    // highlighted one.
    EXPECT_EQ(shownAtStart, (QStringList{"TR-EC16-8DI8DO", "TR-EC16-8DI8DO"}));
    EXPECT_EQ(savesAfterSecondPress, 1);
    ASSERT_EQ(saved.count(), 1);
    const auto list = saved.at(0).at(0).value<QList<ModuleParameter>>();
    ASSERT_EQ(list.size(), 2);
    // The first two bytes hold the timeout, high byte first: the typed 250 is 00 fa, where the
    // stored block had 00 c8 for 200. The added TR-16DO takes slot 3 and appends one byte, the
    // last 00; the bytes between are kept.
    EXPECT_EQ(describe(list.at(0)), "TR-EC16 5 10.0.0.1 | TR-16DI@1 TR-4AI@2 TR-16DO@3 | 00 fa 01 03 01 02 03 00 10 00 ");
    // The host gets both couplers, not just the edited one. The second shows 00 64, a timeout of
    // 100, because 90 was typed after this save and then turned down.
    EXPECT_EQ(describe(list.at(1)), "TR-EC16-8DI8DO 6 10.0.0.2 |  | 00 64 00 02 ");
    EXPECT_EQ(parameter.modules.size(), 2);
    EXPECT_EQ(modals.boxes, QStringList{"保存|配置已修改，是否保存？"});
}

TEST_F(Session, AnAddressChangeIsAskedForAndSavedOnClose)
{
    QSignalSpy saved(&parameter, &ToolParameter::modulesSaved);
    ModalScript modals({QMessageBox::Yes});
    whenToolOpens([&](MainWindow *window) {
        modals.onMenu = chooseAction("连接设置");
        modals.onDialog = [](QDialog *dialog) {
            auto *last = dialog->findChild<QLineEdit *>("txtIP4");
            // Selecting the old text first makes the typed 9 replace the 2 instead of being added
            // to it.
            last->selectAll();
            QTest::keyClicks(last, "9");
            pressButton(dialog, "确定");
        };
        openTreeMenu(window, window->couplerList().at(1));
        closeWithTitleBar(window);
    });
    EXPECT_EQ(showOrvikTool(parameter, 0), 0);
    // A changed address brings a different question from the one for changed parameters.
    EXPECT_EQ(modals.boxes, QStringList{"保存|主模块名称/IP 有变更，是否保存并合并到宿主？"});
    ASSERT_EQ(saved.count(), 1);
    const auto list = saved.at(0).at(0).value<QList<ModuleParameter>>();
    EXPECT_EQ(list.at(1).ip, "10.0.0.9");
    EXPECT_EQ(describe(list.at(1)), "TR-EC16-8DI8DO 6 10.0.0.9 |  | 00 64 00 02 ");
}

// The host's main window behind the modal tool, as the IDE is.
TEST_F(Session, TheCurveWindowOpensOverTheToolAndTakesClicks)
{
    QMainWindow host;
    host.show();
    host.activateWindow();
    ModalScript modals;
    bool overTheTool = false;
    bool ticked = false;
    QStringList variables;
    whenToolOpens([&](MainWindow *window) {
        clickRow(window, window->couplerList().at(0));
        FormIO *page = openMonitorTable(window);
        // When the page or the curve window is missing, the steps skip ahead to closing the tool.
        // The call below then still returns, and the flags left false make the expectations fail.
        if (page) {
            QTest::mouseClick(page->pushButton_2, Qt::LeftButton);
            IO_Monitor_Curve_Dialog *curves = page->curveWindow();
            // A widget has no window handle until its native window is created, and the screenshot
            // and the click need it on screen, so both conditions are waited for.
            if (curves && pumpUntil([&] { return curves->windowHandle() && curves->windowHandle()->isExposed(); })) {
                QuorvantisTest::keepScreenshot(curves, "dunmeretool/curves_over_the_tool.png");
                overTheTool = curves->windowHandle()->transientParent() == window->windowHandle();
                for (int i = 0; i < curves->treeWidget->topLevelItemCount(); ++i)
                    variables << curves->treeWidget->topLevelItem(i)->text(0);
                // Through the window system, where a window under a modal one gets no clicks.
                QCheckBox *cursor = curves->checkBox;
                // A click on a QWindow takes window coordinates, so the check box's point is
                // mapped to the dialog. Four pixels from the left edge falls on the box itself
                // rather than far along its label.
                QTest::mouseClick(curves->windowHandle(), Qt::LeftButton, {},
                                  cursor->mapTo(curves, QPoint(4, cursor->height() / 2)));
                ticked = cursor->isChecked();
                curves->close();
            }
        }
        closeWithTitleBar(window);
    });
    EXPECT_EQ(showOrvikTool(parameter, 0), 0);
    EXPECT_TRUE(overTheTool);
    EXPECT_TRUE(ticked);
    // The description also has outlen="2", yet no output byte is listed: the curve window offers
    // inputs only.
    EXPECT_EQ(variables, (QStringList{"%IB0", "%IB1"})) << "the two input bytes of the host's description";
}

TEST_F(Session, AFixedIoCouplerShowsItsOwnPointsBeforeAnyScan)
{
    // The host's second coupler has never been scanned: no description, no lengths.
    ModalScript modals;
    QStringList sizes;
    QStringList rows;
    QStringList variables;
    whenToolOpens([&](MainWindow *window) {
        clickRow(window, window->couplerList().at(1));
        // These fields show the number of sub-modules, the input size and the output size. Eight
        // points fill one byte, so the coupler's own points give 0, 1 and 1.
        for (const char *field : {"submodulenum", "InsizelineEdit", "OutsizelineEdit"})
            sizes << window->findChild<QLineEdit *>(field)->text();
        FormIO *page = openMonitorTable(window);
        if (page) {
            for (int i = 0; i < page->treeWidget->topLevelItemCount(); ++i)
                rows << page->treeWidget->topLevelItem(i)->text(0);
            saveScreenshot(window, "fixed-io-coupler-before-a-scan");
            QTest::mouseClick(page->pushButton_2, Qt::LeftButton);
            if (IO_Monitor_Curve_Dialog *curves = page->curveWindow()) {
                for (int i = 0; i < curves->treeWidget->topLevelItemCount(); ++i)
                    variables << curves->treeWidget->topLevelItem(i)->text(0);
                curves->close();
            }
        }
        closeWithTitleBar(window);
    });
    EXPECT_EQ(showOrvikTool(parameter, 1), 0);
    EXPECT_EQ(sizes, (QStringList{"0", "1", "1"})) << "eight inputs and eight outputs of its own";
    // The monitor page lists the input and the output byte, while the curve window opened from it
    // lists just the input.
    EXPECT_EQ(rows, (QStringList{"%IB0", "%QB0"}));
    EXPECT_EQ(variables, QStringList{"%IB0"});
    EXPECT_TRUE(modals.boxes.isEmpty()) << modals.boxes.join('\n').toStdString();
}

TEST_F(Session, ClosingWithoutAnEditSendsNothing)
{
    QSignalSpy saved(&parameter, &ToolParameter::modulesSaved);
    ModalScript modals;
    whenToolOpens([](MainWindow *window) { closeWithTitleBar(window); });
    EXPECT_EQ(showOrvikTool(parameter, 0), 0);
    // Loading must not count as an edit, even for the second coupler, which arrives without data
    // and is given default parameters.
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(modals.boxes.isEmpty());
}

TEST_F(Session, LoadsWhatTheDeviceListKnowsOnceEach)
{
    parameter.modules = {{"TR-EC16", "1", "10.0.0.1", {}},
                         {"PUMP", "2", "10.0.0.3", {}},
                         {"TR-EC16", "3", "10:0:0:1", {}},
                         {"TR-EC16", "4", "0.0.0.0", {}},
                         {"TR-EC16", "5", "", {}}};
    ModalScript modals;
    QStringList loaded;
    bool lastStaysCurrent = false;
    whenToolOpens([&](MainWindow *window) {
        for (const module *coupler : window->couplerList())
            loaded.append(coupler->text(0));
        lastStaysCurrent = window->findChild<QTreeWidget *>("treeWidget")->currentItem() == window->couplerList().last();
        closeWithTitleBar(window);
    });
    EXPECT_EQ(showOrvikTool(parameter, 3), 0);
    EXPECT_EQ(loaded, (QStringList{"TR-EC16(10.0.0.1)", "TR-EC16(0.0.0.0)", "TR-EC16(0.0.0.0)"}));
    EXPECT_EQ(modals.boxes, QStringList{"提示|已存在相同类型和 IP 的主模块，不能重复添加"});
    EXPECT_TRUE(lastStaysCurrent);  // index 3 of three couplers selects none
}

// The host's couplers: TR-EC16 of 32 sub-modules each, TR-16DI, TR-16DO, TR-4AI and TR-4AO in turn, each
// with its parameter bytes.
QList<ModuleParameter> manyCouplers(int count)
{
    // The two arrays run in parallel: bytes[i] are the parameters of types[i], so a change to the
    // order of one must be made in the other.
    const char *types[] = {"TR-16DI", "TR-16DO", "TR-4AI", "TR-4AO"};
    const char *bytes[] = {"02 ", "01 ", "00 01 02 03 08 ", "03 02 01 00 "};
    QList<ModuleParameter> list;
    for (int c = 0; c < count; ++c) {
        // The address follows the index, coupler 0 getting 10.0.1.1. Distinct addresses matter
        // because a second coupler of the same type and address would be refused.
        const QByteArray ip = "10.0.1." + QByteArray::number(c + 1);
        QByteArray block = "<ZuDevaZevo><module name=\"TR-EC16\" ip=\"" + ip + "\" inlen=\"4\" outlen=\"4\">";
        QByteArray data = "00 c8 01 ";
        // Slots count from 1 and the four types repeat, so slots 1, 5, 9 and so on are TR-16DI.
        // One round adds 1 + 1 + 5 + 4 = 11 bytes; eight rounds and the three leading bytes make a
        // block of 91.
        for (int s = 0; s < 32; ++s) {
            block += "<submodule name=\"" + QByteArray(types[s % 4]) + "\" slot=\"" + QByteArray::number(s + 1) + "\"/>";
            data += bytes[s % 4];
        }
        block += "<Parameters data=\"" + data + "\"/></module></ZuDevaZevo>";
        list.append({QStringLiteral("TR-EC16"), QString::number(c), QString::fromLatin1(ip), block});
    }
    return list;
}

// What a window shows of its couplers: each tree row with its sub-modules' rows, the current row, the pictures
// of the coupler on screen, the pages' tabs, and what it would hand the host.
QStringList shownCouplers(MainWindow *window)
{
    // The order of the entries is relied on by position: one per coupler, then the current row,
    // the pictures, the tabs and the descriptions. The pictures entry is left out when no coupler
    // is current, which shifts what follows.
    QStringList shown;
    auto *tree = window->findChild<QTreeWidget *>("treeWidget");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QStringList rows{tree->topLevelItem(i)->text(0)};
        for (int c = 0; c < tree->topLevelItem(i)->childCount(); ++c)
            rows << tree->topLevelItem(i)->child(c)->text(0);
        shown << rows.join(' ');
    }
    shown << "current " + (tree->currentItem() ? tree->currentItem()->text(0) : QString());
    if (module *coupler = window->currentCoupler()) {
        int pictures = 0;
        // Frames count only while visible, so the window must be on screen and its layout settled
        // before this is called.
        for (const moduleFrame *frame : coupler->showForm->findChildren<moduleFrame *>())
            pictures += frame->isVisible() && frame->findChild<QLabel *>("label") ? 1 : 0;
        shown << QStringLiteral("pictures %1").arg(pictures);
    }
    auto *tabs = window->findChild<QTabWidget *>("tabWidget");
    for (int i = 0; i < tabs->count(); ++i)
        shown << "page " + tabs->tabText(i);
    for (const ModuleParameter &coupler : window->currentModuleParameters())
        shown << describe(coupler);
    return shown;
}

// The tool opened over 24 couplers of 32 sub-modules each: the window's timer runs while they load, and once open
// the window shows what a window that loaded them in one piece shows; closed untouched, it sends nothing.
TEST_F(Session, OpeningOverManyCouplersKeepsTheWindowAnsweringAndShowsThemAll)
{
    parameter.modules = manyCouplers(24);
    QSignalSpy saved(&parameter, &ToolParameter::modulesSaved);
    ModalScript modals;
    int ticksWhileOpening = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Ticks before the window appears or after loading has ended do not count. A tick in
        // between can happen only if loading gives control back to the event loop.
        if (MainWindow *window = shownToolWindow(); window && window->isOpening())
            ++ticksWhileOpening;
    });
    ticker.start();
    QStringList opened;
    whenToolOpens([&](MainWindow *window) {
        opened = shownCouplers(window);
        saveScreenshot(window, "opened-over-many-couplers");
        closeWithTitleBar(window);
    });
    EXPECT_EQ(showOrvikTool(parameter, 5), 0);
    ticker.stop();
    EXPECT_GE(ticksWhileOpening, 2) << "the window's events are taken while its couplers load";
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(modals.boxes.isEmpty()) << modals.boxes.join('\n').toStdString();

    // The reference window gets the same couplers and the same index through direct calls, without
    // the tool's stepwise opening. Comparing whole lists then catches a row, picture, tab or byte
    // that differs between the two ways.
    MainWindow inOnePiece;
    inOnePiece.setLanguage(0);
    inOnePiece.show();
    inOnePiece.addHostCouplers(parameter.modules, 5);
    inOnePiece.selectCouplerAt(5);
    // The condition is never true, so this simply handles events until the time limit, letting
    // pending layout and show events finish.
    pumpUntil([] { return false; }, 100);
    const QStringList expected = shownCouplers(&inOnePiece);
    // For 24 couplers, entries 0 to 23 are the rows, 24 the current row and 25 the pictures. With
    // 24 descriptions at the end, more than 50 entries means that at least one tab was listed too.
    ASSERT_GT(expected.size(), 26 + 24);
    // 32 spaces join 33 texts, the coupler's and those of its 32 sub-modules, none of which
    // contains a space itself.
    EXPECT_EQ(expected.first().count(' '), 32) << expected.first().toStdString();
    // Index 5 counts from 0, so the selected coupler is the sixth, with the address ending in 6.
    EXPECT_EQ(expected.at(24), "current TR-EC16(10.0.1.6)");
    EXPECT_EQ(expected.at(25), "pictures 33");
    EXPECT_EQ(expected.at(26), "page 基本设置");
    EXPECT_EQ(opened, expected);
}

// Input to any widget of the window while it opens, not only to the window itself: a press there meets every
// coupler loaded, on the title bar's close button, the half-loaded coupler list, the module's tabs and the status
// bar alike; the tool then closes untouched, with no question and nothing sent.
TEST_F(Session, AClickWhileTheToolOpensMeetsEveryCoupler)
{
    // Notes the moment a press reaches the widget. Filters on the application run before this one
    // and the widget's own handler after it, so the count taken here tells whether loading was
    // completed ahead of the press. Returning false lets the press go on to the widget.
    struct PressSeen : QObject
    {
        std::function<void()> pressed;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::MouseButtonPress)
                pressed();
            return false;
        }
    };
    const struct {
        const char *name;
        QWidget *(*target)(MainWindow *);
    } targets[] = {
        {"the title bar's close button", [](MainWindow *w) -> QWidget * { return w->findChild<QPushButton *>("closebutton"); }},
        {"the coupler list", [](MainWindow *w) -> QWidget * { return w->findChild<QTreeWidget *>("treeWidget")->viewport(); }},
        {"the module's tabs", [](MainWindow *w) -> QWidget * { return w->findChild<QTabWidget *>("tabWidget_main")->tabBar(); }},
        {"the status bar", [](MainWindow *w) -> QWidget * { return w->findChild<QStatusBar *>("statusbar"); }},
    };
    for (const auto &target : targets) {
        SCOPED_TRACE(target.name);
        // Twice as many couplers as in the test above, to leave the poll time to act while some
        // are still missing.
        parameter.modules = manyCouplers(48);
        QSignalSpy saved(&parameter, &ToolParameter::modulesSaved);
        ModalScript modals;
        // The -1 stays if the press never reaches the widget, so that case cannot pass for a
        // count.
        bool clicked = false, openingAtTheClick = false;
        int loadedAtTheClick = 0, loadedAtThePress = -1;
        PressSeen seen;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            MainWindow *window = shownToolWindow();
            // While the tool is opening, the click waits for at least one coupler, so it meets a
            // half-loaded list. A window that has already finished is clicked as well: it still
            // gets closed, and openingAtTheClick reports the miss.
            if (clicked || !window || (window->isOpening() && window->couplerList().isEmpty()))
                return;
            // Set before the click, because handling it may run events and fire this timer again.
            clicked = true;
            openingAtTheClick = window->isOpening();
            loadedAtTheClick = window->couplerList().size();
            QWidget *widget = target.target(window);
            ASSERT_NE(widget, nullptr);
            seen.pressed = [&, window] { loadedAtThePress = window->couplerList().size(); };
            widget->installEventFilter(&seen);
            QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, widget->height() / 2));
            widget->removeEventFilter(&seen);
            // The click on the close button may have closed the window already; for the other
            // targets it is closed here so that the tool returns.
            if (window->isVisible())
                closeWithTitleBar(window);
        });
        poll.start();
        EXPECT_EQ(showOrvikTool(parameter, 0), 0);
        poll.stop();
        EXPECT_TRUE(openingAtTheClick);
        EXPECT_LT(loadedAtTheClick, 48) << "clicked while the couplers loaded";
        EXPECT_EQ(loadedAtThePress, 48) << "the press met every coupler";
        EXPECT_EQ(saved.count(), 0);
        EXPECT_TRUE(modals.boxes.isEmpty()) << modals.boxes.join('\n').toStdString();
    }
}

// Parent changes of the linked devices pages while it counts: each is a restyle of the whole page.
class PageMoves : public QObject
{
public:
    PageMoves() { qApp->installEventFilter(this); }
    ~PageMoves() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ParentChange && qobject_cast<IOutlinkForm *>(watched))
            ++count;
        return false;
    }
};

// "name address | sub-module names" of each device row of the page, and its count line.
QStringList linkedRows(const IOutlinkForm *page)
{
    // The count line always comes last, so a page without devices still gives one entry.
    QStringList rows;
    for (int i = 0; i < page->treeWidget->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = page->treeWidget->topLevelItem(i);
        QStringList subs;
        for (int c = 0; c < row->childCount(); ++c)
            subs << row->child(c)->text(LinkedDeviceRows::Name);
        rows << row->text(LinkedDeviceRows::Name) + " " + row->text(LinkedDeviceRows::Address) + " | " + subs.join(' ');
    }
    rows << page->label_count->text();
    return rows;
}

// The host's coupler with two linked devices: its Linked Devices tab, opened by a click, lists them
// after the open, after another coupler was shown meanwhile, and after a click on the coupler's own
// picture shows its pages again; its page goes into its tab once and stays there while it is shown.
TEST_F(Session, TheLinkedDevicesOfTheHostsCouplerAreShownByItsTabThroughEveryShowing)
{
    // Written before the sample module is built, since the map holds the names AI_A and DO_B that
    // its device rows use.
    folder.write("ModuleParameter/Sublistmap.map", "[1001:AI_A],[1002:DO_B]");
    QByteArray block;
    {
        // The block is produced by the tool's own page and parameterBlock, so the test depends on
        // no hand-written byte layout. The sample is gone before the tool opens, and its page
        // cannot be counted as a move.
        module sample{"TR-EC16", "TR-EC16"};
        sample.makePages();
        IOutlinkForm *devices = nullptr;
        for (menubase *page : sample.pages)
            if (auto *typed = qobject_cast<IOutlinkForm *>(page))
                devices = typed;
        ASSERT_NE(devices, nullptr);
        addDeviceRow(devices->treeWidget, "RA", "192.168.0.20", 1, {"AI_A", "DO_B"});
        addDeviceRow(devices->treeWidget, "RB", "192.168.0.21", 2);
        block = sample.parameterBlock();
    }
    // toHex(' ') and the added space give the same form as the stored description above: two
    // digits and a space for each byte.
    parameter.modules.first().data = "<ZuDevaZevo><module name=\"TR-EC16\" ip=\"10.0.0.1\" inlen=\"0\" outlen=\"0\">"
                                     "<Parameters data=\"" + block.toHex(' ') + " \"/></module></ZuDevaZevo>";
    const QStringList expected{"RA 192.168.0.20 | AI_A DO_B", "RB 192.168.0.21 | ", "2 个设备，2 个子模块"};
    ModalScript modals;
    PageMoves moves;
    int movesAtOpen = -1, movesWhileShown = -1;
    QString firstTab;
    QStringList opened, afterAnother, reshown;
    QString tabAfterReshow;
    bool pictureShown = false;
    whenToolOpens([&](MainWindow *window) {
        movesAtOpen = moves.count;
        auto *tabs = window->findChild<QTabWidget *>("tabWidget");
        firstTab = tabs->tabText(tabs->currentIndex());
        const auto openLinkedDevices = [window]() -> IOutlinkForm * {
            auto *page = qobject_cast<IOutlinkForm *>(openPageTab(window, "级联设备"));
            return page && pumpUntil([page] { return page->isVisible(); }) ? page : nullptr;
        };
        if (IOutlinkForm *page = openLinkedDevices()) {
            // The rows may appear some time after the page does, so they are waited for. They are
            // read again whether or not the wait succeeded, and a mismatch then shows the actual
            // rows.
            pumpUntil([&] { return linkedRows(page) == expected; }, 2000);
            opened = linkedRows(page);
        }
        module *coupler = window->couplerList().at(0);
        clickRow(window, window->couplerList().at(1));
        // Showing the other coupler and then this one again replaces the pages in the tabs, so the
        // linked devices have to survive being taken away and brought back.
        clickRow(window, coupler);
        if (IOutlinkForm *page = openLinkedDevices())
            afterAnother = linkedRows(page);
        // The coupler's picture in its strip shows its pages once more, while they are on screen.
        const int before = moves.count;
        pictureShown = coupler->isVisible();
        if (pictureShown)
            QTest::mouseClick(coupler, Qt::LeftButton, {}, coupler->rect().center());
        // Read before the linked devices are opened again, since that click would change the
        // current tab.
        tabAfterReshow = tabs->tabText(tabs->currentIndex());
        movesWhileShown = moves.count - before;
        if (IOutlinkForm *page = openLinkedDevices())
            reshown = linkedRows(page);
        saveScreenshot(window, "linked-devices-of-the-host");
        closeWithTitleBar(window);
    });
    EXPECT_EQ(showOrvikTool(parameter, 0), 0);
    EXPECT_EQ(movesAtOpen, 1) << "the page is put into its tab once when the tool opens";
    EXPECT_EQ(firstTab, "基本设置");
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(afterAnother, expected);
    EXPECT_TRUE(pictureShown);
    EXPECT_EQ(tabAfterReshow, "基本设置") << "a showing of the pages starts on the first one";
    // Only the click on the picture lies between the two counts: showing pages that are already on
    // screen must not put the page into its tab anew.
    EXPECT_EQ(movesWhileShown, 0);
    EXPECT_EQ(reshown, expected);
    EXPECT_TRUE(modals.boxes.isEmpty()) << modals.boxes.join('\n').toStdString();
}

} // namespace
