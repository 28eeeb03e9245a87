#include "ModalScript.h"
#include "ModuleSimulator.h"
#include "LinkedDeviceTree.h"
#include "ToolFolder.h"
#include "ToolSession.h"

#include <dunmeretool/model/ToolSettings.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/model/moduleslot.h>
#include <dunmeretool/pages/ioutlink/IOutlinkForm.h>
#include <dunmeretool/pages/ioutlink/LinkedDeviceRows.h>
#include <dunmeretool/shell/TreeWidgetBase.h>

#include <gtest/gtest.h>

#include <MissingPeer.h>
#include <PrintQt.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

namespace F = LinkedDeviceRows;

QStringList texts(const QTreeWidgetItem *row)
{
    QStringList cells;
    for (int c = 0; c < F::ColumnCount; ++c)
        cells << row->text(c);
    return cells;
}

// A record of the page's share: a device with its address, or a sub-module.
QByteArray record(const char *name, const QList<int> &address, int slot, int subSlot, int submodules = 0)
{
    QByteArray bytes(IOutlinkForm::RecordSize, '\0');
    bytes.replace(0, int(qstrlen(name)), name);
    for (int i = 0; i < address.size(); ++i)
        bytes[19 - i] = char(address.at(i));
    bytes[20] = char(slot);
    bytes[21] = char(subSlot);
    bytes[24] = char(submodules);
    bytes[29] = address.isEmpty() ? 0 : 10;
    return bytes;
}

// A coupler's linked devices page scanning through the module simulator: an
// SVY-EC8 with an SVY-8DI and an SVY-8DO answers on 127.0.0.2, a device of a
// type the installed device list does not name on 127.0.0.3.
class LinkedDeviceScan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!listed.startNetwork("127.0.0.2", {"--type", "SVY-EC8", "--submodules", "8193,8194"}))
            QUORVANTIS_MISSING_PEER("the module simulator (python3): " << qPrintable(listed.startFailure()));
        ports.useSimulator(listed);
        ASSERT_TRUE(unlisted.startBeside(listed, "127.0.0.3", {"--type", "XX-NOT-LISTED"}))
            << qPrintable(unlisted.startFailure());
        coupler.setNetwork("192.168.1.10");
        page = std::make_unique<IOutlinkForm>();
        page->attachModule(&coupler);
        page->show();
    }

    // Presses the page's scan button and scans the range start..end.
    void scan(const QString &start, const QString &end)
    {
        writeToolSetting("ioutlink_scanip", "StartIP", start);
        writeToolSetting("ioutlink_scanip", "EndIP", end);
        ModalScript modals;
        modals.onDialog = scanAndClose(false);
        QTest::mouseClick(page->pushButton, Qt::LeftButton);
        EXPECT_EQ(modals.boxes, QStringList{"提示|扫描完成"});
    }
    QTreeWidgetItem *row(int i) { return page->treeWidget->topLevelItem(i); }

    ToolFolder folder;
    ModuleSimulator listed;
    ModuleSimulator unlisted;
    LinkPortsOverride ports;
    module coupler{"TR-EC16", "TR-EC16"};
    std::unique_ptr<IOutlinkForm> page;
};

TEST_F(LinkedDeviceScan, ANewDeviceComesWithItsSubmodulesAndStaysNewUntilCommitted)
{
    scan("127.0.0.2", "127.0.0.2");
    ASSERT_EQ(page->treeWidget->topLevelItemCount(), 1);
    EXPECT_EQ(texts(row(0)), (QStringList{"SVY-EC8", "1", "0", "127.0.0.2", "0", "0", "10"}));
    EXPECT_EQ(iconOf(row(0)), "+.png");
    ASSERT_EQ(row(0)->childCount(), 2);
    EXPECT_EQ(texts(row(0)->child(0)), (QStringList{"SVY-8DI", "1", "1", "", "0", "0", ""}));
    EXPECT_EQ(texts(row(0)->child(1)), (QStringList{"SVY-8DO", "1", "2", "", "0", "0", ""}));
    ASSERT_TRUE(pumpUntil([this] { return page->label_count->text() == "1 个设备，2 个子模块"; }))
        << page->label_count->text().toStdString();
    saveScreenshot(page.get(), "linkeddevices-scan");

    // The range left in the dialog is the next scan's range.
    QString start, end;
    readToolSetting("ioutlink_scanip", "StartIP", start);
    readToolSetting("ioutlink_scanip", "EndIP", end);
    EXPECT_EQ(start + "|" + end, "127.0.0.2|127.0.0.2");

    // Met again before the rows were committed: the row's record knows it.
    scan("127.0.0.2", "127.0.0.2");
    ASSERT_EQ(page->treeWidget->topLevelItemCount(), 1);
    EXPECT_EQ(row(0)->childCount(), 2);
    EXPECT_EQ(iconOf(row(0)), "+.png");

    const QByteArray block = page->parameterData();
    EXPECT_EQ(block.size(), 3 * 33);
    scan("127.0.0.2", "127.0.0.2");
    EXPECT_EQ(iconOf(row(0)), "v.png");
    EXPECT_EQ(page->parameterData(), block);

    // A deleted row does not hide its device from the next scan.
    delete row(0);
    scan("127.0.0.2", "127.0.0.2");
    ASSERT_EQ(page->treeWidget->topLevelItemCount(), 1);
    EXPECT_EQ(iconOf(row(0)), "+.png");
}

TEST_F(LinkedDeviceScan, AKnownDeviceGetsItsReportedSubmodules)
{
    // Sub-slot 1 holds the wrong module, sub-slot 2 is free; a second device does not answer.
    page->setParameterData(record("SVY-EC8", {127, 0, 0, 2}, 1, 0, 1) + record("SVY-8DO", {}, 1, 1) +
                           record("SVY-EC8", {10, 0, 0, 9}, 2, 0));
    scan("127.0.0.2", "127.0.0.2");
    ASSERT_EQ(page->treeWidget->topLevelItemCount(), 2);
    EXPECT_EQ(iconOf(row(0)), "modify.png");
    ASSERT_EQ(row(0)->childCount(), 2);
    EXPECT_EQ(texts(row(0)->child(0)), (QStringList{"SVY-8DI", "1", "1", "", "0", "0", ""}));
    EXPECT_EQ(texts(row(0)->child(1)), (QStringList{"SVY-8DO", "1", "2", "", "0", "0", ""}));
    EXPECT_EQ(iconOf(row(1)), "-.png");
    EXPECT_TRUE(F::recordOf(row(1))->missing);
    saveScreenshot(page.get(), "linkeddevices-rescan");
}

TEST_F(LinkedDeviceScan, AScanMeetingNoListedDeviceMarksEveryRowMissing)
{
    page->setParameterData(record("SVY-EC8", {127, 0, 0, 2}, 1, 0) + record("TR-EC16", {127, 0, 0, 3}, 2, 0));
    scan("127.0.0.3", "127.0.0.3");
    ASSERT_EQ(page->treeWidget->topLevelItemCount(), 2) << "a type the device list does not name adds nothing";
    EXPECT_EQ(iconOf(row(0)), "-.png");
    EXPECT_EQ(iconOf(row(1)), "-.png");
    EXPECT_EQ(row(0)->childCount(), 0);
}

// The block a coupler's scan brings back may list thousands of devices: the page says how many it shows.
TEST(LinkedDeviceCount, ThousandsOfRecordsAreShownWithTheirNumber)
{
    ToolFolder folder;
    module coupler{"TR-EC16", "TR-EC16"};
    IOutlinkForm page;
    page.attachModule(&coupler);
    page.show();
    // Devices alternate between two slots; every tenth has a sub-module of its slot.
    QByteArray block;
    for (int i = 0; i < 5000; ++i) {
        block += record("SVY-EC8", {10, 0, i >> 8, i & 0xff}, 1 + i % 2, 0);
        if (i % 10 == 0)
            block += record("SVY-8DI", {}, 1 + i % 2, 1);
    }
    EXPECT_EQ(page.setParameterData(block), block.size());
    ASSERT_EQ(page.treeWidget->topLevelItemCount(), 5000);
    EXPECT_TRUE(pumpUntil([&page] { return page.label_count->text() == "5000 个设备，500 个子模块"; }))
        << page.label_count->text().toStdString();
    page.treeWidget->clear();
    EXPECT_TRUE(pumpUntil([&page] { return page.label_count->text() == "0 个设备，0 个子模块"; }));
}

} // namespace
