/*
 * Checks the linked devices page through its tree, its parameter block, its menu and its dialogs.
 * Most tests fill rows with addDeviceRow, turn them into bytes with parameterData and feed a block
 * back through setParameterData. The fixture's coupler supplies the network address and the
 * sub-modules, and a map file in the tool folder the type codes. Wherever something modal opens, a
 * ModalScript must already be alive, or the call would block.
 */
#include "ModalScript.h"
#include "LinkedDeviceTree.h"
#include "ToolFolder.h"

#include <dunmeretool/model/module.h>
#include <dunmeretool/model/moduleslot.h>
#include <dunmeretool/pages/ioutlink/IOlinkDevicelistDialog.h>
#include <dunmeretool/pages/ioutlink/IOutlinkForm.h>
#include <dunmeretool/pages/ioutlink/LinkedDeviceRows.h>
#include <dunmeretool/shell/TreeWidgetBase.h>

#include <gtest/gtest.h>

#include <PrintQt.h>
#include <TestScreenshots.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

namespace {

namespace F = LinkedDeviceRows;

class LinkedDevicesPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Written before the page is built, because the page's constructor reads the map. The line
        // break between two entries and the short [5:AB] are there for the parser to step over.
        folder.write("ModuleParameter/Sublistmap.map", "[1001:AI_A],[1002:DO_B],\n[5:AB],[1003:A]");
        page = std::make_unique<IOutlinkForm>();
        coupler.setNetwork("192.168.1.10");
        page->attachModule(&coupler);
    }
    QTreeWidget *tree() { return page->treeWidget; }
    QStringList column(int c)
    {
        QStringList texts;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            texts.append(tree()->topLevelItem(i)->text(c));
        return texts;
    }

    // Members are destroyed in reverse order: the page goes first, while the coupler attached to
    // it and the folder still exist.
    ToolFolder folder;
    module coupler{"TR-EC16", "TR-EC16"};
    std::unique_ptr<IOutlinkForm> page;
};

TEST_F(LinkedDevicesPage, TheTypeCodesOfTheMapFile)
{
    EXPECT_EQ(page->catalogue.typeCodes.value(1001), "AI_A");
    EXPECT_EQ(page->catalogue.typeCodes.value(1002), "DO_B");
    EXPECT_FALSE(page->catalogue.typeCodes.contains(5)) << "shorter than an entry";
    EXPECT_EQ(page->typeCodeOf("DO_B"), 1002);
    // 65535 stands for a name without a code; in a record it becomes ff ff 00 00.
    EXPECT_EQ(page->typeCodeOf("nothing"), 65535);

    folder.remove("ModuleParameter/Sublistmap.map");
    // The box comes up inside the constructor of the page, so the script has to exist before it.
    ModalScript script;
    IOutlinkForm without;
    EXPECT_EQ(script.boxes, QStringList{"错误|Missing file"});
    EXPECT_TRUE(without.catalogue.typeCodes.isEmpty());
}

TEST_F(LinkedDevicesPage, DevicesAndSubmodulesTravelAs33ByteRecords)
{
    EXPECT_TRUE(page->parameterData().isEmpty());
    addDeviceRow(tree(), "A", "192.168.0.20", 1, {"AI_A", "DO_B"});
    const QByteArray block = page->parameterData();
    // One device and two sub-modules make three records: 3 * 33 = 99.
    ASSERT_EQ(block.size(), 99);
    EXPECT_EQ(block.mid(16, 4).toHex(' '), "14 00 a8 c0");
    EXPECT_EQ(int(block.at(24)), 2);
    EXPECT_EQ(block.mid(25, 4).toHex(), "ffff0000") << "a name without a code";
    EXPECT_EQ(block.mid(29, 4).toHex(), "0a000000");
    // A sub-module's record has neither address nor scan period, but it repeats the slot of its
    // device at byte 20.
    for (int record : {1, 2}) {
        EXPECT_EQ(block.mid(33 * record + 16, 4).toHex(), "00000000");
        EXPECT_EQ(int(block.at(33 * record + 20)), 1);
        EXPECT_EQ(block.mid(33 * record + 29, 4).toHex(), "00000000");
    }
    // 1001 is 0x03e9, stored low byte first.
    EXPECT_EQ(block.mid(33 + 25, 4).toHex(), "e9030000");

    // A second device is made from the first one's record, moved to slot 2. Its sub-module count
    // at byte 24 must become 0, since no sub-module records follow it. The block is then 99 + 33 =
    // 132 bytes.
    QByteArray second = block.mid(0, 33);
    second[20] = 2;
    second[24] = 0;
    IOutlinkForm other;
    EXPECT_EQ(other.setParameterData(block + second), 132);
    ASSERT_EQ(other.treeWidget->topLevelItemCount(), 2);
    QTreeWidgetItem *first = other.treeWidget->topLevelItem(0);
    EXPECT_EQ(first->childCount(), 2);
    EXPECT_EQ(first->text(F::Address), "192.168.0.20");
    EXPECT_EQ(first->child(1)->text(F::Name), "DO_B");
    EXPECT_EQ(first->child(1)->text(F::SubSlot), "2");
    EXPECT_EQ(other.parameterData(), block + second);
    // An empty block is a valid one here: it clears the tree and takes no bytes.
    EXPECT_EQ(other.setParameterData({}), 0);
    EXPECT_EQ(other.treeWidget->topLevelItemCount(), 0);
}

TEST_F(LinkedDevicesPage, TheSlotsCalledByNameLeaveTheRowsAlone)
{
    addDeviceRow(tree(), "A", "192.168.0.20", 1, {"AI_A"});
    const QByteArray before = page->parameterData();
    // Both counts start at -1, so that a dialog that never opened cannot pass for an empty one.
    int rows = -1;
    int named = -1;
    ModalScript script;
    script.onDialog = [&](QDialog *dialog) {
        auto *list = qobject_cast<IOlinkDevicelistDialog *>(dialog);
        ASSERT_NE(list, nullptr);
        rows = list->treeWidget->topLevelItemCount();
        named = 0;
        for (int i = 0; i < rows; ++i)
            named += list->treeWidget->topLevelItem(i)->text(F::Name).isEmpty() ? 0 : 1;
        list->buttonBox->button(QDialogButtonBox::Ok)->click();
    };
    // invokeMethod finds a slot by its name and argument types at run time and returns false when
    // none matches, so renaming one of these slots shows up only here.
    ASSERT_TRUE(QMetaObject::invokeMethod(page.get(), "additem", Q_ARG(bool, false)));
    EXPECT_EQ(rows, IOlinkDevicelistDialog::TableRows) << "the dialog opens empty";
    EXPECT_EQ(named, 0);
    ASSERT_TRUE(QMetaObject::invokeMethod(page.get(), "getmoduleinfoPrm", Q_ARG(QByteArray, QByteArray(40, 'x'))));
    ASSERT_TRUE(QMetaObject::invokeMethod(page.get(), "startnewscan", Q_ARG(QString, "127.0.0.1")));
    EXPECT_EQ(page->parameterData(), before) << "a confirmed dialog from additem is not taken";
}

TEST_F(LinkedDevicesPage, OnACouplerTheShareEndsWhereTheSubmodulesBegin)
{
    addDeviceRow(tree(), "A", "192.168.0.20", 1, {"AI_A"});
    const QByteArray share = page->parameterData();
    coupler.addSubmodule("TR-16DI", "TR-EC16", 1);
    coupler.addSubmodule("TR-4AI", "TR-EC16", 2);
    // Six bytes belong to the two sub-modules just added. The page must stop before them,
    // returning 66 for the records of A and AI_A.
    const QByteArray tail = QByteArray::fromHex("030101010108");
    EXPECT_EQ(page->setParameterData(share + tail), share.size());
    EXPECT_EQ(tree()->topLevelItemCount(), 1);
    EXPECT_EQ(page->parameterData(), share);
    // Three bytes do not even cover the six of the sub-modules, so nothing is left for linked
    // devices and the old rows go.
    EXPECT_EQ(page->setParameterData(tail.left(3)), 0) << "less than the sub-modules' share";
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
}

TEST_F(LinkedDevicesPage, LinkedDevicesAreFreshRecordsWithTypedColumns)
{
    addDeviceRow(tree(), "AI_A", "192.168.0.21", 1, {"DO_B"});
    const QList<moduleslot *> devices = page->linkedDevices();
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices.at(0)->typeCode, 1001);
    EXPECT_EQ(devices.at(0)->ip, "192.168.0.21");
    EXPECT_EQ(devices.at(0)->inputLen, 4);
    EXPECT_EQ(devices.at(0)->scanTime, 10);
    ASSERT_EQ(devices.at(0)->children.size(), 1);
    EXPECT_EQ(devices.at(0)->children.at(0)->typeCode, 1002);
    EXPECT_EQ(devices.at(0)->children.at(0)->parentSlot, devices.at(0));
    // The first records must still be alive here: once freed, their memory could be reused and the
    // pointers could be equal by chance. The caller deletes both lists.
    const QList<moduleslot *> again = page->linkedDevices();
    EXPECT_NE(again.at(0), devices.at(0)) << "each call gives new records";
    qDeleteAll(again);
    qDeleteAll(devices);
}

TEST_F(LinkedDevicesPage, DuplicateAddressesAreRedUntilOneMoves)
{
    addDeviceRow(tree(), "A", "192.168.0.20", 1);
    addDeviceRow(tree(), "B", "192.168.0.20", 2);
    addDeviceRow(tree(), "C", "", 3);
    // addDeviceRow sets only texts. Sent through the block, the rows come back as the page builds
    // them, with the record that recordOf returns below.
    page->setParameterData(page->parameterData());
    page->checkAddresses();
    const QColor red(0xEE, 0x63, 0x63);
    EXPECT_EQ(tree()->topLevelItem(0)->background(F::Address).color(), red);
    EXPECT_EQ(tree()->topLevelItem(1)->background(F::Address).color(), red);
    EXPECT_EQ(tree()->topLevelItem(2)->text(F::Address), "0.0.0.0") << "a read-back empty address is all zeros";

    // The clicks below are aimed by the geometry of header and rows, so the page is shown and its
    // pending events are handled first.
    page->show();
    QCoreApplication::processEvents();
    QTreeWidgetItem *second = tree()->topLevelItem(1);
    tree()->scrollToItem(second);
    const QRect cell = tree()->visualItemRect(second);
    const QPoint at(tree()->header()->sectionViewportPosition(F::Address) + 5, cell.center().y());
    // The click makes the row current, and the double click opens the editor that
    // typeOverAddressCell needs. The point lies 5 pixels inside the address column.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(typeOverAddressCell(tree(), second, F::Address, "192.168.0.30"));
    EXPECT_EQ(second->text(F::Address), "192.168.0.30");
    EXPECT_TRUE(LinkedDeviceRows::recordOf(second)->modified);
    // Moving one of the two takes the red off both, not just off the edited row.
    EXPECT_NE(tree()->topLevelItem(0)->background(F::Address).color(), red);
    EXPECT_NE(second->background(F::Address).color(), red);
    QuorvantisTest::keepScreenshot(page.get(), "dunmeretool/linkeddevices.png");
}

TEST_F(LinkedDevicesPage, AnEmptyAddressTakesTheModulesNetworkAndSlot)
{
    addDeviceRow(tree(), "A", "", 3);
    page->setParameterData(page->parameterData());
    tree()->topLevelItem(0)->setText(F::Address, "");
    page->checkAddresses();
    EXPECT_EQ(tree()->topLevelItem(0)->text(F::Address), "192.168.1.3");
}

TEST_F(LinkedDevicesPage, DeletingADeviceRenumbersTheOthers)
{
    addDeviceRow(tree(), "A", "10.0.0.1", 1, {"AI_A"});
    addDeviceRow(tree(), "B", "10.0.0.2", 2, {"AI_A"});
    addDeviceRow(tree(), "C", "10.0.0.3", 3, {"AI_A"});
    // The current row B is the one deleted, although the menu opens near the top left corner of
    // the tree.
    tree()->setCurrentItem(tree()->topLevelItem(1));
    ModalScript script;
    script.onMenu = chooseAction("删除");
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), tree()->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(tree()->viewport(), &event);
    EXPECT_EQ(column(F::Name), (QStringList{"A", "C"}));
    // C moves up from slot 3 to 2, and its sub-module has to follow, or the two would disagree in
    // the block.
    EXPECT_EQ(column(F::Slot), (QStringList{"1", "2"}));
    EXPECT_EQ(tree()->topLevelItem(1)->child(0)->text(F::Slot), "2");
}

TEST_F(LinkedDevicesPage, TheDeviceListReadsTheFamilyCataloguesAndLeavesOutTheUndescribed)
{
    // The catalogue of the family holds the sizes and times, while the device list below only
    // names devices and their families.
    folder.write("ModuleParameter/REMOTE/ModuleParameter.xml",
                 "<c><m><x ModuleName=\"AI_A\" Text=\"coupler\" Maxslotnum=\"2\" Scantime=\"20\">"
                 "<Data Inputsize=\"8\" Outputsize=\"2\"/></x>"
                 "<x ModuleName=\"DO_B\"><Data Outputsize=\"1\"/></x></m></c>");
    // Three entries must drop out: the sub-modules named NONE and with an empty name, and device
    // X, whose family has no catalogue. That leaves AI_A with the single child DO_B.
    folder.write("ModuleParameter/TR-EC16/TR-EC16_Deviceslist.xml",
                 "<list><d Name=\"AI_A\" Family=\"REMOTE\"><s SubName=\"DO_B\" Family=\"REMOTE\"/>"
                 "<s SubName=\"NONE\" Family=\"REMOTE\"/><s SubName=\"\" Family=\"REMOTE\"/></d>"
                 "<d Name=\"X\" Family=\"NOFAMILY\"/></list>");
    page->catalogue.loadDeviceList("TR-EC16", "TR-EC16");
    ASSERT_EQ(page->catalogue.devices.keys(), QStringList{"AI_A"});
    const moduleslot *record = page->catalogue.devices.value("AI_A");
    EXPECT_EQ(record->maxSlotNum, 2);
    EXPECT_EQ(record->scanTime, 20);
    EXPECT_EQ(record->inputLen, 8);
    ASSERT_EQ(record->children.size(), 1);
    EXPECT_EQ(record->children.at(0)->outputLen, 1);
}

} // namespace
