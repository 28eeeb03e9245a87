/*
 * Runs the main window's module tree, its menus, dialogs and pages through the gestures of a user,
 * each test on a fresh window and its own copy of the data files. A test first sets what the modal
 * script is to do with the next menu, dialog or question, then makes the gesture that opens it,
 * because the gesture returns only when the modal part is over. The results are read from the
 * coupler list, the highlighted module, the widgets and the recorded boxes and menus. Menu entries
 * and buttons are found by their shown text, so the language set on the window decides which texts
 * a test must use.
 */
#include "ModalScript.h"
#include "ToolFolder.h"
#include "ToolSession.h"

#include <MessageCapture.h>

#include <dunmeretool/model/module.h>
#include <dunmeretool/model/moduleinfoForm.h>
#include <dunmeretool/model/submodule.h>
#include <dunmeretool/pages/iolink/IoLinkInfoForm.h>
#include <dunmeretool/pages/weighing/Weigh_Form.h>
#include <dunmeretool/pages/weighing/weighing_Factory_calibForm.h>
#include <dunmeretool/pages/weighing/weighingconfig.h>
#include <dunmeretool/shell/MainWindow.h>
#include <dunmeretool/shell/TitleForm.h>

#include <QDesktopServices>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <PrintQt.h>
#include <TestScreenshots.h>

#include <functional>

// Q_INIT_RESOURCE and Q_CLEANUP_RESOURCE declare a function of the resource and cannot be used
// inside a namespace, so these two stand ahead of the unnamed one.
void initToolTranslations() { Q_INIT_RESOURCE(voruze_language); }
void dropToolTranslations() { Q_CLEANUP_RESOURCE(voruze_language); }

namespace {

// The texts come in the order of the coupler's list, so comparing them checks the order of the
// sub-modules as well as their slots.
QStringList slotsOf(const module *coupler)
{
    QStringList texts;
    for (const submodule *sub : coupler->submodules)
        texts.append(sub->slotText);
    return texts;
}

// Builds a stored description in which each sub-module is a TR-16DI: {1, 5} gives a module element
// holding one at slot 1 and one at slot 5, with a gap between them. An empty list gives a module
// element without children.
QByteArray withSubmodules(const QList<int> &slotNumbers)
{
    QByteArray block = "<module>";
    for (int slot : slotNumbers)
        block += "<submodule name=\"TR-16DI\" slot=\"" + QByteArray::number(slot) + "\"/>";
    return block + "</module>";
}

// The main window as the entry calls build it, on a tool folder whose
// TR-EC16 couplers take eight sub-modules.
class TreeEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile catalogue(folder.file("ModuleParameter/TR-EC16/ModuleParameter.xml"));
        catalogue.open(QIODevice::ReadOnly);
        QByteArray text = catalogue.readAll();
        catalogue.close();
        // Only the copy in the temporary folder is changed. Every limit of 32 slots in this file
        // becomes 8, so a few sub-modules are enough to fill a coupler.
        folder.write("ModuleParameter/TR-EC16/ModuleParameter.xml", text.replace("Maxslotnum=\"32\"", "Maxslotnum=\"8\""));
        window = std::make_unique<MainWindow>();
        // Language 0 is the Chinese one, whose texts the helpers below and most tests look for.
        window->setLanguage(0);
        window->show();
    }
    module *coupler(int i) const { return window->couplerList().at(i); }
    void addSubmodulesByMenu(module *target, const QStringList &types)
    {
        // Both handlers must be in place before the menu is opened, because the dialog comes up
        // while the menu's action is still being carried out.
        modals.onMenu = chooseAction("添加子模块");
        modals.onDialog = checkRows(types);
        openTreeMenu(window.get(), target);
    }
    void setAddressByMenu(module *target, const QString &last)
    {
        modals.onMenu = chooseAction("连接设置");
        // Captures last by value, since the handler stays stored in modals after this method has
        // returned.
        modals.onDialog = [last](QDialog *dialog) {
            const char *fields[] = {"txtIP1", "txtIP2", "txtIP3", "txtIP4"};
            pressButton(dialog, "网络");
            // The address is typed in four parts, one for each field: "2" gives 192, 168, 0 and 2.
            const QStringList parts = QString("192.168.0." + last).split('.');
            for (int i = 0; i < 4; ++i) {
                auto *field = dialog->findChild<QLineEdit *>(fields[i]);
                // Without the selection the digits would be added to those already in the field.
                field->selectAll();
                QTest::keyClicks(field, parts.at(i));
            }
            pressButton(dialog, "确定");
        };
        openTreeMenu(window.get(), target);
    }
    bool buttonEnabled(const char *name) const { return window->findChild<QPushButton *>(name)->isEnabled(); }

    // Members are destroyed from the last to the first, so the window goes while the script and
    // the tool folder still exist. Keep the window last.
    ToolFolder folder;
    ModalScript modals;
    std::unique_ptr<MainWindow> window;
};

TEST_F(TreeEditing, OnlyTheFreeSlotsAreFilled)
{
    // Six of the eight slots are taken, so two of the three checked types fit. TR-16DO gets slot 7
    // and TR-4AI slot 8, TR-4AO is left out, and the last one added becomes the highlighted
    // module.
    ASSERT_TRUE(window->addCoupler("TR-EC16", "", "1", withSubmodules({1, 2, 3, 4, 5, 6}), false));
    addSubmodulesByMenu(coupler(0), {"TR-16DO", "TR-4AI", "TR-4AO"});
    EXPECT_EQ(modals.boxes, QStringList{"提示|主模块仅剩 2 个槽位，将只添加前 2 个勾选的子模块"});
    EXPECT_EQ(slotsOf(coupler(0)), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(coupler(0)->submodules.at(7)->name, "TR-4AI");
    EXPECT_EQ(window->highlightedModule(), coupler(0)->submodules.at(7));

    // The coupler is full now, so the same menu entry ends in a message and the sub-module list is
    // left alone.
    modals.onMenu = chooseAction("添加子模块");
    openTreeMenu(window.get(), coupler(0));
    EXPECT_EQ(modals.boxes.last(), "提示|主模块槽位已满（最多 8 个），无法继续添加子模块");
}

TEST_F(TreeEditing, TheNextSlotFollowsTheHighestOne)
{
    // With slots 1 and 5 taken the new sub-module goes to 6; the gap from 2 to 4 is not filled.
    ASSERT_TRUE(window->addCoupler("TR-EC16", "", "1", withSubmodules({1, 5}), false));
    addSubmodulesByMenu(coupler(0), {"TR-16DO"});
    EXPECT_EQ(slotsOf(coupler(0)), (QStringList{"1", "5", "6"}));
    EXPECT_EQ(coupler(0)->submodules.last()->typeCode, 4098);
}

TEST_F(TreeEditing, OneAddressPerTypeWhateverItsSeparators)
{
    // The first address is written with colons and must still count as equal to 192.168.0.1. The
    // third coupler may share that address because its type differs, while the fourth has both
    // type and address in common with the first and is refused.
    ASSERT_TRUE(window->addCoupler("TR-EC16", "192:168:0:1", "1", {}, false));
    ASSERT_TRUE(window->addCoupler("TR-EC16", "0.0.0.0", "2", {}, false));
    ASSERT_TRUE(window->addCoupler("TR-EC16-8DI8DO", "192.168.0.1", "3", {}, false));
    EXPECT_FALSE(window->addCoupler("TR-EC16", "192.168.0.1", "4", {}, false));
    // The same clash reached through the connection dialog. Its message speaks of setting instead
    // of adding, and the coupler keeps the address it had.
    setAddressByMenu(coupler(1), "1");
    EXPECT_EQ(modals.boxes, (QStringList{"提示|已存在相同类型和 IP 的主模块，不能重复添加",
                                          "提示|已存在相同类型和 IP 的主模块，不能重复设置"}));
    EXPECT_EQ(coupler(1)->connectionAddress(), "0.0.0.0");
    setAddressByMenu(coupler(1), "2");
    EXPECT_EQ(coupler(1)->text(0), "TR-EC16(192.168.0.2)");
}

TEST_F(TreeEditing, DeletingAsksFirstWithNoAsTheDefault)
{
    ASSERT_TRUE(window->addCoupler("TR-EC16", "", "1", withSubmodules({1, 2}), false));
    ASSERT_TRUE(window->addCoupler("TR-EC16-8DI8DO", "", "2", {}, false));
    // The three forms of the question: for a sub-module, for a coupler without sub-modules, and
    // for a coupler with the number of those that would go with it. The row is a function, so it
    // is looked up in the tree when its case is run.
    const struct {
        std::function<QTreeWidgetItem *()> row;
        const char *question;
    } cases[] = {{[this] { return coupler(0)->submodules.at(1); }, "删除确认|确定删除子模块“TR-16DI”吗？"},
                 {[this] { return coupler(1); }, "删除确认|确定删除主模块“TR-EC16-8DI8DO”吗？"},
                 {[this] { return coupler(0); }, "删除确认|确定删除主模块“TR-EC16”及其 2 个子模块吗？"}};
    for (const auto &c : cases) {
        modals.onMenu = chooseAction("删除");
        openTreeMenu(window.get(), c.row());
        EXPECT_EQ(modals.boxes.last(), c.question);
    }
    // No answer was queued for the questions, and after three of them both couplers and both
    // sub-modules are still there.
    EXPECT_EQ(modals.boxes.size(), 3);
    EXPECT_EQ(window->couplerList().size(), 2);
    EXPECT_EQ(coupler(0)->submodules.size(), 2);
}

TEST_F(TreeEditing, DeletingTheHighlightedSubmoduleLeavesItsCouplerShown)
{
    // Two answers for the two deletions of this test: the first sub-module, then the coupler
    // itself.
    modals.answerNext({QMessageBox::Yes, QMessageBox::Yes});
    ASSERT_TRUE(window->addCoupler("TR-EC16", "", "1", withSubmodules({1, 2, 3}), false));
    clickRow(window.get(), coupler(0)->submodules.at(0));
    ASSERT_EQ(window->highlightedModule(), coupler(0)->submodules.at(0));
    modals.onMenu = chooseAction("删除");
    openTreeMenu(window.get(), coupler(0)->submodules.at(0));
    EXPECT_EQ(window->highlightedModule(), coupler(0));
    EXPECT_EQ(window->currentCoupler(), coupler(0));
    EXPECT_EQ(window->findChild<QTreeWidget *>("treeWidget")->currentItem(), coupler(0));
    // The sub-modules left had slots 2 and 3 and have moved up to 1 and 2; the text of the first
    // row follows its new slot.
    EXPECT_EQ(slotsOf(coupler(0)), (QStringList{"1", "2"}));
    EXPECT_EQ(coupler(0)->child(0)->text(0), "TR-16DI_1");
    EXPECT_TRUE(buttonEnabled("pushButton_down"));
    EXPECT_TRUE(buttonEnabled("pushButton_Firmware"));

    // The menu handler set above still chooses the delete entry. With the last coupler gone the
    // window has no current one, and the download and firmware buttons are disabled while saving
    // stays possible.
    openTreeMenu(window.get(), coupler(0));
    EXPECT_TRUE(window->couplerList().isEmpty());
    EXPECT_EQ(window->currentCoupler(), nullptr);
    EXPECT_FALSE(buttonEnabled("pushButton_down"));
    EXPECT_FALSE(buttonEnabled("pushButton_Firmware"));
    EXPECT_TRUE(buttonEnabled("pushButton_save"));
}

TEST_F(TreeEditing, EmptySpaceWithoutCouplersOffersOnlyAddingOne)
{
    EXPECT_FALSE(buttonEnabled("pushButton_down"));
    EXPECT_FALSE(buttonEnabled("pushButton_Firmware"));
    // A null row means a click on the empty space. No handler is set yet, so this menu is just
    // recorded.
    openTreeMenu(window.get(), nullptr);
    ASSERT_EQ(modals.menus.size(), 1);
    EXPECT_EQ(modals.menus.at(0), QStringList{"添加主模块"});

    modals.onMenu = chooseAction("添加主模块");
    modals.onDialog = checkRows({"SVY-EC8", "TR-EC16"});
    openTreeMenu(window.get(), nullptr);
    // Recorded when the menu opened, thus before the two couplers were added: it still has the
    // single entry.
    EXPECT_EQ(modals.menus.at(1), QStringList{"添加主模块"});
    ASSERT_EQ(window->couplerList().size(), 2);
    EXPECT_EQ(coupler(0)->name, "SVY-EC8");
    EXPECT_TRUE(buttonEnabled("pushButton_down"));
    EXPECT_TRUE(buttonEnabled("pushButton_Firmware"));

    // Clears the handler so that the menu is recorded but nothing is chosen. With couplers in the
    // tree the empty space offers the entries for a coupler too.
    modals.onMenu = nullptr;
    openTreeMenu(window.get(), nullptr);
    EXPECT_EQ(modals.menus.at(2), (QStringList{"添加主模块", "连接设置", "添加子模块", "删除"}));
}

// The installed catalogue's function modules, serial modules of their own, reached as a user reaches them.
TEST_F(TreeEditing, TheIoLinkMasterAndTheWeighingModuleShowTheirPages)
{
    modals.onMenu = chooseAction("添加主模块");
    modals.onDialog = checkRows({"TR-IOL4", "TR-WT2"});
    openTreeMenu(window.get(), nullptr);
    ASSERT_EQ(window->couplerList().size(), 2);
    auto *tabs = window->findChild<QTabWidget *>("tabWidget");
    const struct {
        const char *type;
        QStringList pages;
        const char *shown;  // the page clicked, and the tabs of its own
        QStringList inner;
    } cases[] = {
        {"TR-IOL4", {"信息显示", "参数设置", "端口设置"}, "端口设置", {"端口1", "端口2", "端口3", "端口4"}},
        {"TR-WT2", {"称重配置", "工厂校准"}, "称重配置", {"通道1", "通道2"}},
    };
    for (const auto &c : cases) {
        module *entry = nullptr;
        // Found by type name, so the test does not depend on the order in which the two were
        // added.
        for (module *candidate : window->couplerList())
            if (candidate->name == c.type)
                entry = candidate;
        ASSERT_NE(entry, nullptr) << c.type;
        EXPECT_EQ(entry->connesttype, modulebase::CONNEST_UART) << c.type;
        EXPECT_EQ(entry->maxSlotNum, 0) << c.type;
        clickRow(window.get(), entry);
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles.append(tabs->tabText(i));
        EXPECT_EQ(titles, c.pages) << c.type;
        const int index = titles.indexOf(c.shown);
        // indexOf gives -1 for a missing title; stopping here keeps that from being used as the
        // tab to click.
        ASSERT_GE(index, 0) << c.type;
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        QStringList inner;
        // A page without tabs of its own leaves the list empty, which then shows up as a
        // difference from the expected names.
        if (auto *own = tabs->currentWidget()->findChild<QTabWidget *>())
            for (int i = 0; i < own->count(); ++i)
                inner.append(own->tabText(i));
        EXPECT_EQ(inner, c.inner) << c.type;
        QuorvantisTest::keepScreenshot(window.get(), QStringLiteral("dunmeretool/catalogue_%1.png").arg(c.type));
    }
}

// The weighing module's pages in English, reached as a user reaches them.
TEST_F(TreeEditing, InEnglishTheWeighingPagesShowTheirEnglishTexts)
{
    // The window was built in Chinese by SetUp, so its texts are switched here. From this point
    // menu entries and the dialog's button must be named in English.
    window->setLanguage(1);
    modals.onMenu = chooseAction("Add Master Module");
    modals.onDialog = checkRows({"TR-WT2"}, "OK");
    openTreeMenu(window.get(), nullptr);
    ASSERT_EQ(window->couplerList().size(), 1);
    clickRow(window.get(), coupler(0));
    auto *tabs = window->findChild<QTabWidget *>("tabWidget");
    ASSERT_EQ(tabs->count(), 2);
    // The side tabs are 100 pixels wide.
    EXPECT_EQ(tabs->tabText(0), "Weighing");
    EXPECT_EQ(tabs->tabText(1), "Factory");
    EXPECT_TRUE(qobject_cast<QGroupBox *>(tabs->parentWidget())->title().contains("Weighing module with 2 load-cell channels"));

    // The cast doubles as a check that the first tab holds the weighing page; the assertion after
    // it protects the accesses to its members.
    auto *weighing = qobject_cast<Weigh_Form *>(tabs->widget(0));
    ASSERT_NE(weighing, nullptr);
    QStringList channels;
    for (int i = 0; i < weighing->tabWidget->count(); ++i)
        channels.append(weighing->tabWidget->tabText(i));
    EXPECT_EQ(channels, (QStringList{"Channel 1", "Channel 2"}));
    EXPECT_EQ(weighing->pushButton_conset->text(), "Connect");
    const weighingconfig *panel = weighing->panel(0);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->pushButton_set_tare->text(), "Tare");
    EXPECT_EQ(panel->pushButton_factoryReset->text(), "Factory Resets");
    EXPECT_EQ(panel->groupBox_cailb->title(), "With Weights");
    EXPECT_EQ(panel->comboBox_Enable->itemText(1), "On");
    EXPECT_EQ(panel->comboBox_powerset->itemText(0), "Zero at Start");
    EXPECT_EQ(panel->calibButtons[0]->text(), "Save");
    window->resize(1500, 950);
    QuorvantisTest::keepScreenshot(window.get(), "dunmeretool/weighing_english.png");

    // The factory page must be brought to the front first, since it is then taken as the current
    // widget.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    auto *factory = qobject_cast<weighing_Factory_calibForm *>(tabs->currentWidget());
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->pushButton->text(), "Open") << "the text of a page shown again";
    EXPECT_EQ(factory->channels[0].finish->text(), "Done");
    EXPECT_EQ(factory->channels[1].reset->text(), "Reset");
    QStringList groups;
    for (const QGroupBox *box : factory->findChildren<QGroupBox *>())
        groups.append(box->title());
    // The titles are collected from all group boxes of the page and joined for the failure
    // message, so a wrong translation can be read from the test output.
    EXPECT_TRUE(groups.contains("Channel 2 Factory Test")) << qPrintable(groups.join('|'));
    QuorvantisTest::keepScreenshot(window.get(), "dunmeretool/weighing_factory_english.png");

    // Texts of the link's states and of the channel's replies.
    const struct {
        const char *context;
        const char *source;
        const char *shown;
    } later[] = {{"Weigh_Form", "连接成功", "Connected"},
                 {"weighing_Factory_calibForm", "重新连接", "Reconnect"},
                 {"weighing_Factory_calibForm", "1KG输入启动", "1KG Input On"},
                 {"weighingconfig", "保存标定%1 失败", "Saving calibration %1 failed"},
                 {"weighingconfig", "您确定要恢复出厂设置吗？这将清除所有当前配置。",
                  "Restore the factory settings? This clears the whole current configuration."}};
    // These texts are looked up by context and source instead of being read from a widget. A
    // source without a translation comes back unchanged and fails the comparison; %1 stays in
    // place because no argument is filled in.
    for (const auto &text : later)
        EXPECT_EQ(QCoreApplication::translate(text.context, text.source), text.shown) << text.source;
}

// A coupler added from the menu, without an address, gets the connection its catalogue names: a
// serial one (the compact coupler's entry made so here) waits for its port, the EtherNet/IP coupler
// has the unset IP address.
TEST_F(TreeEditing, AnAddedCouplerGetsTheConnectionOfItsCatalogue)
{
    QFile catalogue(folder.file("ModuleParameter/TR-EC16/ModuleParameter.xml"));
    ASSERT_TRUE(catalogue.open(QIODevice::ReadOnly));
    // This is the file SetUp has already changed, so the limit of eight slots survives the second
    // rewrite.
    QByteArray text = catalogue.readAll();
    catalogue.close();
    // The end of the compact coupler's description together with the start of the next attribute:
    // this picks out its entry, and the connection of TR-EC16 stays as it was.
    const QByteArray compact = "本体 8 路输入 8 路输出\" ConnestType=\"";
    // A replacement that finds nothing would leave the file unchanged without notice, and the
    // serial case would then fail for an unclear reason.
    ASSERT_TRUE(text.contains(compact + "ETH"));
    folder.write("ModuleParameter/TR-EC16/ModuleParameter.xml", text.replace(compact + "ETH", compact + "COM"));
    modals.onMenu = chooseAction("添加主模块");
    modals.onDialog = checkRows({"TR-EC16-8DI8DO", "TR-EC16"});
    openTreeMenu(window.get(), nullptr);
    ASSERT_EQ(window->couplerList().size(), 2);
    const struct {
        const char *type;
        modulebase::CONNEST_TYPE connection;
        const char *address;
        const char *label;
        bool ipButton;
    } cases[] = {
        {"TR-EC16-8DI8DO", modulebase::CONNEST_UART, "", " 串口号:", false},
        {"TR-EC16", modulebase::CONNEST_NET, "0.0.0.0", " IP 地址:", true},
    };
    for (const auto &c : cases) {
        module *entry = nullptr;
        for (module *candidate : window->couplerList())
            if (candidate->name == c.type)
                entry = candidate;
        ASSERT_NE(entry, nullptr) << c.type;
        clickRow(window.get(), entry);
        EXPECT_EQ(entry->connesttype, c.connection) << c.type;
        EXPECT_EQ(entry->connectionAddress(), c.address) << c.type;
        // Both sides are truth values: the unset address must appear in the row of the network
        // coupler and must be absent from the row of the serial one.
        EXPECT_EQ(entry->text(0).contains("0.0.0.0"), c.connection == modulebase::CONNEST_NET) << entry->text(0).toStdString();
        EXPECT_EQ(window->findChild<QLabel *>("label_10")->text(), c.label) << c.type;
        EXPECT_EQ(buttonEnabled("pushButton_IP"), c.ipButton) << c.type;
        QuorvantisTest::keepScreenshot(window.get(), QStringLiteral("dunmeretool/connection_%1.png").arg(c.type));
    }
}

TEST_F(TreeEditing, TheWindowIsNamedToTheWindowSystemAsInItsBar)
{
    // The name is the same in both languages; the loop makes sure that switching does not replace
    // it in either place.
    for (int language : {0, 1}) {
        window->setLanguage(language);
        EXPECT_EQ(window->windowTitle(), "Dunmere_Config") << language;
        EXPECT_EQ(window->findChild<TitleForm *>()->titleText(), window->windowTitle()) << language;
    }
}

TEST_F(TreeEditing, ACancelledSelectionAddsNothing)
{
    modals.onMenu = chooseAction("添加主模块");
    // The row is checked before the cancel button is pressed, so a selection does exist and has to
    // be dropped.
    modals.onDialog = checkRows({"TR-EC16"}, "取消");
    openTreeMenu(window.get(), nullptr);
    EXPECT_TRUE(window->couplerList().isEmpty());
}

TEST_F(TreeEditing, UnknownSubmoduleTypesAreNamedAndTheirBlockKept)
{
    // NEWER stands for a type the device list does not have. The one message must name it.
    const QByteArray block = "<ZuDevaZevo><module name=\"TR-EC16\" ip=\"10.0.0.1\"><submodule name=\"TR-16DI\" slot=\"1\"/>"
                             "<submodule name=\"NEWER\" slot=\"2\"/><Parameters data=\"00 64 00 03 07 \"/></module></ZuDevaZevo>";
    ASSERT_TRUE(window->addCoupler("TR-EC16", "", "1", block, false));
    ASSERT_EQ(modals.boxes.size(), 1);
    EXPECT_TRUE(modals.boxes.at(0).startsWith("提示|主模块“TR-EC16”的描述含有设备列表中没有的子模块类型：NEWER。"));
    // As long as nothing is edited the description is given back byte for byte, with the unknown
    // sub-module and the parameters in it.
    EXPECT_EQ(window->currentModuleParameters().at(0).data, block);
    addSubmodulesByMenu(coupler(0), {"TR-16DO"});
    // Once a sub-module has been added the old text no longer describes the coupler, so it must
    // not be returned any more.
    EXPECT_NE(window->currentModuleParameters().at(0).data, block);
}

// Stands in for the desktop's file browser.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this slot by its name, given as a string in the test below, so both
    // must be renamed together. As the class is defined in a .cpp file, its meta-object code comes
    // from the .moc include at the end.
    void open(const QUrl &url) { opened.append(url); }
};

TEST_F(TreeEditing, HelpShowsTheHelpFolder)
{
    UrlRecorder browser;
    QDesktopServices::setUrlHandler("file", &browser, "open");
    clickButton(window.get(), "pushButton_help");
    // Must be undone before browser goes out of scope, or later file addresses would be sent to a
    // destroyed object.
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl::fromLocalFile(folder.path() + "/helpfile/")});
}

TEST_F(TreeEditing, AFailedTranslationKeepsTheLanguage)
{
    // Starts from English, so a switch to Chinese that fails can be told from one that works.
    window->setLanguage(1);
    ASSERT_EQ(window->language(), 1);
    // The translations are built into the program as a resource; with it taken out, loading the
    // Chinese one fails.
    dropToolTranslations();
    MessageCapture capture;
    window->setLanguage(0);
    const QStringList warnings = capture.texts(QtWarningMsg);
    // Put back before the checks, because the resource is shared by the whole test program and
    // later tests need it.
    initToolTranslations();
    EXPECT_EQ(warnings, QStringList{"VoRuze: failed to load translation :/voruze/language/zh_CN.qm"});
    EXPECT_EQ(window->language(), 1);
}

QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    // Labels that are hidden, themselves or through a parent, are left out. Visibility is asked
    // relative to the window, so the answer does not depend on the window itself being on screen.
    for (const QLabel *label : widget->findChildren<QLabel *>())
        if (label->isVisibleTo(widget->window()))
            texts.append(label->text());
    return texts;
}

// The texts of the pages and of the information panel, in each language, as the window shows them.
TEST_F(TreeEditing, PagesAndTheInformationPanelShowTextsOfTheirLanguage)
{
    const struct {
        int language;
        const char *addCoupler;
        const char *linkedDevices;
        QStringList sizes;
        QStringList ioLink;
    } cases[] = {
        {0, "添加主模块", "级联设备", {"输入(字节)", "输出(字节)", "参数(字节)"}, {"输入数据 (Hex):", "输出数据 (Hex):"}},
        {1, "Add Master Module", "Linked Devices", {"I_SIZE(byte)", "O_Size(byte)", "C_Size(byte)"},
         {"Inputs(Hex):", "Outputs(Hex):"}},
    };
    for (const auto &c : cases) {
        // A new window for each language, so no text can be left over from the one before. It is
        // built before the old one is destroyed, and pointers to the old window's widgets must not
        // be kept beyond this line.
        window = std::make_unique<MainWindow>();
        window->setLanguage(c.language);
        window->show();
        ASSERT_TRUE(window->addCoupler("TR-EC16", "127.0.0.2", "1", {}, false));
        modals.onMenu = chooseAction(c.addCoupler);
        modals.onDialog = checkRows({"TR-IOL4"}, c.language == 0 ? "确定" : "OK");
        openTreeMenu(window.get(), nullptr);
        ASSERT_EQ(window->couplerList().size(), 2);
        auto *tabs = window->findChild<QTabWidget *>("tabWidget");
        clickRow(window.get(), coupler(0));
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles.append(tabs->tabText(i));
        EXPECT_TRUE(titles.contains(c.linkedDevices)) << qPrintable(titles.join('|'));
        // Read while the TR-EC16 is selected; the second half of the loop selects the TR-IOL4 for
        // its own page.
        const QStringList captions = labelTexts(window->findChild<moduleinfoForm *>());
        for (const QString &caption : c.sizes)
            EXPECT_TRUE(captions.contains(caption)) << qPrintable(caption + " in " + captions.join('|'));
        window->resize(1500, 950);
        QuorvantisTest::keepScreenshot(window.get(), QStringLiteral("dunmeretool/texts_%1.png").arg(c.language));

        clickRow(window.get(), coupler(1));
        auto *info = dynamic_cast<IoLinkInfoForm *>(tabs->widget(0));
        ASSERT_NE(info, nullptr);
        const QStringList shown = labelTexts(info);
        for (const QString &caption : c.ioLink)
            EXPECT_TRUE(shown.contains(caption)) << qPrintable(caption + " in " + shown.join('|'));
        QuorvantisTest::keepScreenshot(window.get(), QStringLiteral("dunmeretool/iolink_texts_%1.png").arg(c.language));
    }
}

// Each of the tool's dialogs is named to the window system as in its bar, in each language.
TEST_F(TreeEditing, TheDialogsAreNamedAsInTheirBars)
{
    ASSERT_TRUE(window->addCoupler("TR-EC16", "127.0.0.2", "1", {}, false));
    clickRow(window.get(), coupler(0));
    QStringList names;
    // Each dialog is noted by its window title and then rejected, which ends its event loop and
    // lets the gesture that opened it return. A title bar that is missing or says something else
    // adds a suffix, so the comparison of the lists fails and shows which dialog it was.
    modals.onDialog = [&names](QDialog *dialog) {
        const auto *bar = dialog->findChild<TitleForm *>();
        names.append(dialog->windowTitle() + (bar && bar->titleText() == dialog->windowTitle() ? "" : " (bar differs)"));
        dialog->reject();
    };
    const QStringList buttons{"scanmodule", "pushButton_down", "pushButton_Firmware", "pushButton_dhcp", "pushButton_rev",
                              "pushButton_IP"};
    // In the order of the gestures: six dialogs from the buttons, then the connection settings and
    // the adding of a coupler from the tree menu.
    const QMap<int, QStringList> expected{
        {0, {"扫描模块", "下载参数", "固件升级", "DHCP配置", "工厂工具", "修改 IP", "连接设置", "添加主模块"}},
        {1, {"Scanning module", "Download parameters", "Upgrade Firmware", "DHCP", "Factory tools", "Change IP",
             "Connection Settings", "Add Master Module"}}};
    for (int language : {0, 1}) {
        window->setLanguage(language);
        // The list serves both languages and has to be emptied, or the second round would start
        // with the eight names of the first.
        names.clear();
        for (const QString &name : buttons)
            clickButton(window.get(), qPrintable(name));
        modals.onMenu = chooseAction(language == 0 ? "连接设置" : "Connection Settings");
        openTreeMenu(window.get(), coupler(0));
        modals.onMenu = chooseAction(language == 0 ? "添加主模块" : "Add Master Module");
        openTreeMenu(window.get(), nullptr);
        EXPECT_EQ(names, expected.value(language)) << language;
    }
}

} // namespace

#include "TreeEditingTest.moc"
