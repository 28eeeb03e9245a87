/*
 * Operates the linked devices page and the dialog in which its devices are edited, by clicks,
 * typed text and a context menu. The page's rows go to the dialog as records, are changed there
 * and come back through mergeDevices, which marks what is new or altered. A modal dialog blocks
 * the click that opens it, so the work inside it is given to ModalScript beforehand as a callback.
 * The last two tests install the English translator and compare the texts shown.
 */
#include "ModalScript.h"
#include "LinkedDeviceTree.h"
#include "ToolFolder.h"
#include "ToolSession.h"

#include <dunmeretool/model/module.h>
#include <dunmeretool/pages/ecatgateway/EcatModbusConfig.h>
#include <dunmeretool/model/moduleslot.h>
#include <dunmeretool/pages/ioutlink/IOlinkDevicelistDialog.h>
#include <dunmeretool/pages/ioutlink/IOutlinkForm.h>
#include <dunmeretool/pages/ioutlink/LinkedDeviceRows.h>
#include <dunmeretool/shell/CatalogInfoForm.h>
#include <dunmeretool/shell/TitleForm.h>
#include <dunmeretool/shell/TreeWidgetBase.h>

#include <gtest/gtest.h>

#include <PrintQt.h>
#include <TestScreenshots.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

// Declared outside the unnamed namespace so that it refers to the function defined elsewhere;
// inside, it would be a separate one local to this file.
void initToolTranslations();

namespace {

namespace F = LinkedDeviceRows;

// Looks through the top-level items for one whose first column is exactly this name. The result is
// null when there is none, and the first one when there are several.
QTreeWidgetItem *catalogueItem(QTreeWidget *tree, const QString &name)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Clicks a standard button as a user would. The dialog must have a button box named buttonBox that
// holds the requested button.
void press(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>("buttonBox")->button(which), Qt::LeftButton);
}

// The linked devices page of a TR-EC16 with the installed device list: an
// SVY-EC8 takes at most two sub-modules, a TR-EC16 any number.
class DeviceListDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the page is attached. The network part of this address reappears in the
        // address that the page fills in for a device without one.
        coupler.setNetwork("192.168.1.10");
        page = std::make_unique<IOutlinkForm>();
        page->attachModule(&coupler);
        page->show();
    }
    // Commits hand-made rows as the page's own, with their records.
    void fill(int devices)
    {
        // Counting starts at 1, so device i has slot i and the address 192.168.1.(20 + i): the
        // first is .21, the third .23.
        for (int i = 1; i <= devices; ++i)
            addDeviceRow(page->treeWidget, "TR-EC16", QStringLiteral("192.168.1.%1").arg(20 + i), i, {"TR-16DI"});
        page->setParameterData(page->parameterData());
    }
    QTreeWidget *pageTree() { return page->treeWidget; }

    ToolFolder folder;
    module coupler{"TR-EC16", "TR-EC16"};
    // Declared after the coupler it is attached to and therefore destroyed before it, so the page
    // never holds a pointer to a coupler that is gone.
    std::unique_ptr<IOutlinkForm> page;
};

TEST_F(DeviceListDialog, ComposesADeviceFromTheCatalogueAndMergesItIn)
{
    fill(5);
    ModalScript modals;
    // Has to be set before the click on pushButton_3, which does not return until the dialog is
    // closed.
    modals.onDialog = [&](QDialog *shown) {
        auto *dialog = qobject_cast<IOlinkDevicelistDialog *>(shown);
        ASSERT_NE(dialog, nullptr);
        QTreeWidget *table = dialog->treeWidget;
        // The table shows 33 rows however many devices there are: five used ones here and 28 free.
        // The current row is the first free one, index 5.
        EXPECT_EQ(table->topLevelItemCount(), 33);
        EXPECT_EQ(table->indexOfTopLevelItem(table->currentItem()), 5);
        EXPECT_EQ(table->topLevelItem(0)->child(0)->text(F::Name), "TR-16DI");
        QStringList names;
        for (int i = 0; i < dialog->treeWidgetsrc->topLevelItemCount(); ++i)
            names << dialog->treeWidgetsrc->topLevelItem(i)->text(0);
        EXPECT_EQ(names, (QStringList{"SVY-EC8", "TR-EC16"}));

        QTreeWidgetItem *svy = catalogueItem(dialog->treeWidgetsrc, "SVY-EC8");
        // A single click on a catalogue device lists its sub-modules on the other side; only the
        // double click puts the device into the current row of the table.
        clickItem(dialog->treeWidgetsrc, svy);
        EXPECT_EQ(dialog->treeWidget_sub->topLevelItemCount(), 2);
        doubleClickItem(dialog->treeWidgetsrc, svy);
        QTreeWidgetItem *added = table->topLevelItem(5);
        EXPECT_EQ(added->text(F::Name), "SVY-EC8");
        // Slots count from 1, so the row at index 5 gets slot 6.
        EXPECT_EQ(added->text(F::Slot), "6");
        EXPECT_EQ(added->text(F::ScanPeriod), "10");
        // Three sub-modules for two sub-slots: the third is turned away with a message box, which
        // is the one found in modals.boxes after the dialog has closed.
        for (const char *name : {"SVY-8DI", "SVY-8DO", "SVY-8DI"})
            doubleClickItem(dialog->treeWidget_sub, catalogueItem(dialog->treeWidget_sub, name));
        ASSERT_EQ(added->childCount(), 2) << "an SVY-EC8 has two sub-slots";
        EXPECT_EQ(added->child(1)->text(F::SubSlot), "2");
        EXPECT_EQ(added->child(1)->text(F::Slot), "6");
        saveScreenshot(dialog, "devicelist-dialog");
        press(dialog, QDialogButtonBox::Ok);
    };
    QTest::mouseClick(page->pushButton_3, Qt::LeftButton);
    EXPECT_EQ(modals.boxes, QStringList{"提示|超过了最大子槽数量"});
    ASSERT_EQ(pageTree()->topLevelItemCount(), 6);
    QTreeWidgetItem *added = pageTree()->topLevelItem(5);
    EXPECT_EQ(added->text(F::Name), "SVY-EC8");
    EXPECT_EQ(added->childCount(), 2);
    EXPECT_EQ(iconOf(added), "+.png");
    EXPECT_EQ(iconOf(pageTree()->topLevelItem(4)), "v.png") << "an unchanged device";
    // The host part is the device's slot number, 6, within the coupler's network.
    EXPECT_EQ(added->text(F::Address), "192.168.1.6") << "an empty address is filled by the check";
    EXPECT_EQ(added->background(F::Address).color(), QColor(0xEE, 0x63, 0x63));
    saveScreenshot(page.get(), "devicelist-merged");
    // Six devices are entered, yet the data has 13 * 33 = 429 bytes: its size is set by the
    // table's 33 places and not by the devices in use.
    EXPECT_EQ(page->parameterData().size(), 13 * 33);
}

TEST_F(DeviceListDialog, CancelLeavesThePageAndAFullTableHasNoFreeRow)
{
    fill(33);
    const QByteArray before = page->parameterData();
    ModalScript modals;
    modals.onDialog = [&](QDialog *shown) {
        auto *dialog = qobject_cast<IOlinkDevicelistDialog *>(shown);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->treeWidget->topLevelItemCount(), 33);
        // With all 33 rows taken there is no free row to preselect, so an insertion has no target
        // until the user picks one.
        EXPECT_EQ(dialog->treeWidget->currentItem(), nullptr);
        doubleClickItem(dialog->treeWidgetsrc, catalogueItem(dialog->treeWidgetsrc, "SVY-EC8"));
        // Takes away the current row again, so that the sub-module double click also meets the
        // case without a target. The click that follows is needed to fill the list of sub-modules
        // first.
        dialog->treeWidget->setCurrentItem(nullptr);
        clickItem(dialog->treeWidgetsrc, catalogueItem(dialog->treeWidgetsrc, "SVY-EC8"));
        doubleClickItem(dialog->treeWidget_sub, catalogueItem(dialog->treeWidget_sub, "SVY-8DI"));
        press(dialog, QDialogButtonBox::Cancel);
    };
    QTest::mouseClick(page->pushButton_3, Qt::LeftButton);
    // One box for the refused device and one for the refused sub-module, both with the same text.
    EXPECT_EQ(modals.boxes.size(), 2);
    for (const QString &box : modals.boxes)
        EXPECT_EQ(box, "提示|鼠标选择需要插入或者替换的行");
    EXPECT_EQ(page->parameterData(), before);
}

TEST_F(DeviceListDialog, TheMergeUpdatesRowsInPlaceAndDropsDeletedOnes)
{
    fill(3);
    // Used without the page's button and without a modal loop. The test therefore does by hand
    // what opening and accepting would do: records and catalogue go in, and devices() is passed to
    // mergeDevices.
    IOlinkDevicelistDialog dialog;
    dialog.setDevices(F::recordsFromRows(pageTree(), false));
    // The catalogue must be loaded before its devices are handed to the dialog on the next line.
    page->catalogue.loadDeviceList("TR-EC16", "TR-EC16");
    dialog.setCatalog(page->catalogue.devices);
    dialog.show();
    QTreeWidget *table = dialog.treeWidget;

    // The first device gains a sub-module; the second is deleted from the context menu.
    table->setCurrentItem(table->topLevelItem(0));
    // Clicking a row of the table also lists the sub-modules of that row's type, four for a
    // TR-EC16, so a device already in the table can be extended.
    clickItem(table, table->topLevelItem(0));
    ASSERT_EQ(dialog.treeWidget_sub->topLevelItemCount(), 4) << "a TR-EC16's sub-modules";
    doubleClickItem(dialog.treeWidget_sub, catalogueItem(dialog.treeWidget_sub, "TR-4AI"));
    table->setCurrentItem(table->topLevelItem(1));
    {
        ModalScript modals;
        // Prepared before the event is sent, because the menu opens while the event is being
        // handled.
        modals.onMenu = chooseAction("删除");
        // Sent to the viewport, where a tree widget receives its mouse and menu events. The
        // position is given in the viewport's own coordinates and again as a screen position.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), table->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(table->viewport(), &event);
    }
    // Deleting closes the gap: the third device, .23, moves up to index 1 and its slot is
    // renumbered from 3 to 2.
    EXPECT_EQ(table->topLevelItem(1)->text(F::Address), "192.168.1.23");
    EXPECT_EQ(table->topLevelItem(1)->text(F::Slot), "2");
    EXPECT_EQ(table->topLevelItem(2)->text(F::Slot), "") << "free rows stay unnumbered";

    // Two devices now share an address: painted, never refused.
    doubleClickItem(table, table->topLevelItem(1), F::Address);
    // This is the address of the first device. Although the second row is edited, the first one
    // must be coloured as well, since the clash concerns both.
    ASSERT_TRUE(typeOverAddressCell(table, table->topLevelItem(1), F::Address, "192.168.1.21"));
    EXPECT_EQ(table->topLevelItem(0)->background(F::Address).color(), QColor(0xB0, 0xC4, 0xDE));

    page->mergeDevices(dialog.devices());
    // The dialog returns two devices for the page's three rows, so the surplus row is removed.
    ASSERT_EQ(pageTree()->topLevelItemCount(), 2);
    EXPECT_EQ(pageTree()->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(iconOf(pageTree()->topLevelItem(0)), "modify.png") << "it gained a sub-module";
    // The third device merged into the second row: its address differs from that row's record.
    EXPECT_EQ(pageTree()->topLevelItem(1)->text(F::Slot), "2");
    EXPECT_EQ(pageTree()->topLevelItem(1)->text(F::Address), "192.168.1.21");
    EXPECT_TRUE(F::recordOf(pageTree()->topLevelItem(1))->modified);
    saveScreenshot(&dialog, "devicelist-edited");
}

// The English catalogue holds the texts of the gateway and linked device pages.
// The dialog that "Edit modules" opens names itself in its bar and to the window system, shows no
// placeholder text and every column head whole, also in the longer English words.
TEST_F(DeviceListDialog, TheEditDialogIsTitledAndShowsItsHeadsWhole)
{
    initToolTranslations();
    QTranslator english;
    ASSERT_TRUE(english.load(":/voruze/language/en_US.qm"));
    // Installed before the click so that the dialog opens with the English texts in force.
    QCoreApplication::installTranslator(&english);
    ModalScript modals;
    modals.onDialog = [](QDialog *shown) {
        auto *dialog = qobject_cast<IOlinkDevicelistDialog *>(shown);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Edit modules");
        EXPECT_EQ(dialog->findChild<TitleForm *>("widget")->titleText(), "Edit modules");
        QStringList captions;
        for (const char *name : {"label_img", "label", "label_3", "label_4"})
            captions.append(dialog->widget_info->findChild<QLabel *>(name)->text());
        EXPECT_EQ(captions, (QStringList{"", "Device:", "Name:", "Description:"}));
        const QHeaderView *heads = dialog->treeWidget->header();
        // A section at least as wide as its size hint shows its caption uncut. Every column is
        // checked because the words differ in length.
        for (int column = 0; column < heads->count(); ++column)
            EXPECT_GE(heads->sectionSize(column), heads->sectionSizeHint(column))
                << qPrintable(dialog->treeWidget->headerItem()->text(column));
        QuorvantisTest::keepScreenshot(dialog, "dunmeretool/edit_modules_english.png");
        press(dialog, QDialogButtonBox::Cancel);
    };
    QTest::mouseClick(page->pushButton_3, Qt::LeftButton);
    // The translator is a local object to which the application holds only a pointer. Taking it
    // out also brings back the source texts that other tests compare with.
    QCoreApplication::removeTranslator(&english);
}

TEST(PageTranslations, TheEnglishCatalogueHoldsThePagesTexts)
{
    ToolFolder folder;
    initToolTranslations();
    QTranslator english;
    ASSERT_TRUE(english.load(":/voruze/language/en_US.qm"));
    QCoreApplication::installTranslator(&english);
    const struct Case
    {
        // Context and source together form the key of an entry. For an unknown key translate
        // returns the source text itself, so a missing entry shows up as Chinese text in the
        // comparison.
        const char *context;
        const char *source;
        const char *shown;
    } cases[] = {
        {"IOutlinkForm", "扫描子模块", "Scan sub-modules"},
        {"IOlinkDevicelistDialog", "超过了最大子槽数量", "The maximum number of sub-slots is exceeded"},
        {"modbusconfig", "03 读保持寄存器", "03 Read holding Reg"},
        {"mscomm_config", "自由协议", "Free Message"},
        {"FormIO", "监控表", "Monitor table"},
        {"GatewayTablePage", "改变触发", "Change Trigger"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source), c.shown) << c.source;
    // The count of linked devices and their sub-modules, one and more of each.
    const struct Count
    {
        int devices;
        int submodules;
        const char *shown;
    } counts[] = {{1, 1, "1 device, 1 sub-module"}, {1, 2, "1 device, 2 sub-modules"}, {0, 0, "0 devices, 0 sub-modules"}};
    for (const Count &c : counts) {
        // Three lookups make one line: the joining pattern with its comma, and the two counts. The
        // number passed as last argument replaces %n and chooses the form, so 1 gives "1 device"
        // while 0 and 2 take the plural.
        const QString shown = QCoreApplication::translate("IOutlinkForm", "%1，%2")
                                  .arg(QCoreApplication::translate("IOutlinkForm", "%n 个设备", nullptr, c.devices),
                                       QCoreApplication::translate("IOutlinkForm", "%n 个子模块", nullptr, c.submodules));
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
    }

    // The widgets are built after the translator is installed, so they take up the English texts
    // during construction.
    IOutlinkForm devices;
    EXPECT_EQ(devices.pushButton_3->text(), "Edit modules");
    IOlinkDevicelistDialog dialog;
    EXPECT_EQ(dialog.treeWidget->headerItem()->text(F::ScanPeriod), "Scan Time");
    EcatModbusConfig gateway;
    // Unlike the two widgets above, the gateway page is told explicitly to set its texts before
    // they are read.
    gateway.retranslatePage(1);
    EXPECT_EQ(gateway.pushButton_newExcel->text(), "Create new Excel");
    EXPECT_EQ(gateway.title, "Modbus Configure");
    QCoreApplication::removeTranslator(&english);
}

} // namespace
