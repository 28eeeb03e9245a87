#include "ModalScript.h"
#include "ToolFolder.h"

#include <dunmeretool/model/IoPoint.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/pages/iomonitor/FormIO.h>
#include <dunmeretool/pages/serialgateway/mscomm_config.h>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

using C = mscomm_config;

class SerialGatewayPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        coupler.pages.append(page);
        page->attachModule(&coupler);
    }

    void addRow(int function = -1)
    {
        ModalScript script;
        script.onMenu = chooseAction("增加");
        QWidget *viewport = page->tableWidget->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(viewport, &event);
        boxes += script.boxes;
        if (function >= 0)
            page->comboAt(page->tableWidget->rowCount() - 1, C::Function)->setCurrentIndex(function);
    }
    QSpinBox *spin(int row, int column) { return page->spinAt(row, column); }
    QString cell(int row, int column) { return page->tableWidget->item(row, column)->text(); }
    void click(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2)); }
    QStringList points()
    {
        QStringList list;
        for (const IoPoint *point : coupler.ioPoints)
            list.append(point->description + "@" + point->address + "/" + QString::number(point->displayFormat));
        return list;
    }

    ToolFolder folder;
    module coupler{"TR-EC16", "TR-EC16"};
    mscomm_config *page = new mscomm_config;  // the coupler owns its pages
    QStringList boxes;
};

TEST_F(SerialGatewayPage, TheFirstRowTakesTheDefaultsAndTheSecondCopiesIt)
{
    addRow();
    EXPECT_EQ(page->comboAt(0, C::Port)->currentIndex(), 0);
    EXPECT_EQ(spin(0, C::Slave)->value(), 1);
    EXPECT_EQ(spin(0, C::Register)->value(), 0);
    EXPECT_EQ(page->comboAt(0, C::Function)->currentText(), "03 读保持寄存器");
    EXPECT_EQ(spin(0, C::InputLength)->value(), 1);
    EXPECT_EQ(spin(0, C::InputLength)->minimum(), 1);
    EXPECT_TRUE(spin(0, C::InputLength)->isEnabled());
    EXPECT_EQ(spin(0, C::OutputLength)->value(), 0);
    EXPECT_FALSE(spin(0, C::OutputLength)->isEnabled());
    EXPECT_FALSE(page->comboAt(0, C::Trigger)->isEnabled());
    EXPECT_EQ(spin(0, C::PollTime)->value(), 300);
    EXPECT_EQ(spin(0, C::Timeout)->value(), 100);
    EXPECT_FALSE(page->swapAt(0)->isChecked());
    EXPECT_EQ(cell(0, C::InputBytes), "1...2");
    EXPECT_EQ(cell(0, C::OutputBytes), "");
    EXPECT_EQ(page->lineEdit_sumslots->text(), "1");
    EXPECT_EQ(page->inputSize(), 2);
    EXPECT_EQ(page->outputSize(), 0);

    page->comboAt(0, C::Port)->setCurrentIndex(1);
    spin(0, C::InputLength)->setValue(3);
    addRow();
    EXPECT_EQ(page->comboAt(1, C::Port)->currentIndex(), 1);
    EXPECT_EQ(page->comboAt(1, C::Function)->currentIndex(), 2);
    EXPECT_EQ(spin(1, C::InputLength)->value(), 3);
    EXPECT_EQ(spin(1, C::Slave)->value(), 2);
}

TEST_F(SerialGatewayPage, TheFunctionSwitchesTheCells)
{
    addRow(4);
    EXPECT_EQ(spin(0, C::InputLength)->value(), 0);
    EXPECT_FALSE(spin(0, C::InputLength)->isEnabled());
    EXPECT_EQ(spin(0, C::OutputLength)->value(), 1);
    EXPECT_FALSE(spin(0, C::OutputLength)->isEnabled());
    EXPECT_TRUE(page->comboAt(0, C::Trigger)->isEnabled());
    EXPECT_EQ(cell(0, C::OutputBytes), "1...2");

    page->comboAt(0, C::Function)->setCurrentIndex(C::FreeProtocol);
    EXPECT_EQ(spin(0, C::Slave)->value(), 0);
    EXPECT_FALSE(spin(0, C::Slave)->isEnabled());
    EXPECT_FALSE(spin(0, C::Register)->isEnabled());
    EXPECT_FALSE(page->swapAt(0)->isEnabled());
    EXPECT_EQ(spin(0, C::InputLength)->maximum(), 128);
    EXPECT_TRUE(spin(0, C::InputLength)->isEnabled());
    EXPECT_TRUE(spin(0, C::OutputLength)->isEnabled());
    EXPECT_FALSE(page->comboAt(0, C::Trigger)->isEnabled());

    page->comboAt(0, C::Function)->setCurrentIndex(0);
    EXPECT_EQ(spin(0, C::Slave)->value(), 1);
    EXPECT_TRUE(spin(0, C::Slave)->isEnabled());
    EXPECT_TRUE(spin(0, C::Register)->isEnabled());
    EXPECT_TRUE(page->swapAt(0)->isEnabled());
}

TEST_F(SerialGatewayPage, RowsWordsAndPointsFollowTheTable)
{
    addRow(2);
    spin(0, C::InputLength)->setValue(2);
    addRow(0);
    spin(1, C::InputLength)->setValue(20);
    addRow(5);
    EXPECT_EQ((QStringList{cell(0, C::InputBytes), cell(1, C::InputBytes), cell(2, C::InputBytes)}),
              (QStringList{"1...4", "5...8", ""}));
    EXPECT_EQ((QStringList{cell(0, C::OutputBytes), cell(1, C::OutputBytes), cell(2, C::OutputBytes)}),
              (QStringList{"", "", "1...2"}));
    click(page->checkBox_state);
    click(page->checkBox_ctl);
    EXPECT_EQ(page->lineEdit_stateadd->text(), "I(8..10)");
    EXPECT_EQ(page->lineEdit_suminsize->text(), "10");
    EXPECT_EQ(page->lineEdit_ctladd->text(), "Q(2..4)");
    EXPECT_EQ(page->lineEdit_sumoutsize->text(), "4");
    EXPECT_EQ(points(), (QStringList{"slave:1_slot:0_index:0@%IW0/1", "slave:1_slot:0_index:2@%IW2/1",
                                     "slave:2_slot:1_index:0@%IW4/2", "slave:2_slot:1_index:2@%IW6/2",
                                     "slave:3_slot:2_index:0@%QW0/1", "state_0@%IW8/2", "Ctl_0@%QW2/2"}));
}

TEST_F(SerialGatewayPage, TheSpecimenPointsInListOrder)
{
    addRow(2);
    spin(0, C::InputLength)->setValue(2);
    addRow(5);
    click(page->checkBox_state);
    click(page->checkBox_ctl);
    EXPECT_EQ(points(), (QStringList{"slave:1_slot:0_index:0@%IW0/1", "slave:1_slot:0_index:2@%IW2/1",
                                     "slave:2_slot:1_index:0@%QW0/1", "state_0@%IW4/2", "Ctl_0@%QW2/2"}));

    // The coupler's I/O page shows the gateway's points, inputs first.
    auto *monitor = new FormIO;
    coupler.pages.append(monitor);
    monitor->attachModule(&coupler);
    page->recalculate();
    QStringList rows;
    for (int i = 0; i < monitor->treeWidget->topLevelItemCount(); ++i)
        rows.append(monitor->treeWidget->topLevelItem(i)->text(0));
    EXPECT_EQ(rows, (QStringList{"%IW0", "%IW2", "%IW4", "%QW0", "%QW2"}));
    auto *comment = qobject_cast<QLineEdit *>(monitor->treeWidget->itemWidget(monitor->treeWidget->topLevelItem(2), 7));
    EXPECT_EQ(comment->text(), "state_0");
    monitor->show();
    EXPECT_TRUE(monitor->grab().save("/tmp/dunmeretool_gateway_points.png"));
}

TEST_F(SerialGatewayPage, FreeRowsUseBytesAndRoundTheTotals)
{
    addRow(C::FreeProtocol);
    spin(0, C::InputLength)->setValue(3);
    spin(0, C::OutputLength)->setValue(2);
    EXPECT_EQ(cell(0, C::InputBytes), "1...3");
    EXPECT_EQ(page->lineEdit_suminsize->text(), "4");
    EXPECT_EQ(points(), (QStringList{"slave:0_slot:0_index:0@%QB0/0", "slave:0_slot:0_index:1@%QB1/0",
                                     "slave:0_slot:0_index:0@%IB0/0", "slave:0_slot:0_index:1@%IB1/0",
                                     "slave:0_slot:0_index:2@%IB2/0"}));
}

TEST_F(SerialGatewayPage, SeventeenRowsNeedThreeStatusWords)
{
    for (int i = 0; i < 17; ++i)
        addRow();
    click(page->checkBox_state);
    EXPECT_EQ(page->lineEdit_stateadd->text(), "I(34..40)");
    EXPECT_TRUE(points().endsWith("state_4@%IW38/2"));
}

TEST_F(SerialGatewayPage, TheShareAndItsReading)
{
    EXPECT_EQ(page->parameterData().toHex(' '), "00 00");
    click(page->checkBox_state);
    click(page->swapcheckBox);
    EXPECT_EQ(page->parameterData().toHex(' '), "02 00");

    addRow(C::FreeProtocol);
    spin(0, C::InputLength)->setValue(3);
    addRow(7);
    page->comboAt(1, C::Trigger)->setCurrentIndex(1);
    spin(1, C::OutputLength)->setValue(4);
    page->swapAt(1)->setChecked(true);
    spin(1, C::Register)->setValue(0x1234);
    const QByteArray block = page->parameterData();
    EXPECT_EQ(block.mid(20).toHex(' '), "00 01 02 10 00 04 01 01 34 12 2c 01 00 00 64 00 00 00");

    mscomm_config other;
    EXPECT_EQ(other.setParameterData(block), block.size());
    EXPECT_EQ(other.parameterData(), block);
    EXPECT_TRUE(other.swapcheckBox->isChecked());

    EXPECT_EQ(page->setParameterData({}), 0);
    EXPECT_EQ(page->tableWidget->rowCount(), 2);
    EXPECT_EQ(page->setParameterData(QByteArray::fromHex("0001")), 2);
    EXPECT_EQ(page->tableWidget->rowCount(), 0);
    EXPECT_FALSE(page->checkBox_state->isChecked());
    EXPECT_TRUE(page->checkBox_ctl->isChecked());
}

TEST_F(SerialGatewayPage, StoredTimesBelowTheirRangeComeBackAtItsFloor)
{
    QByteArray block = QByteArray::fromHex("0000" "000001030000000000000500000032000000");
    page->setParameterData(block);
    EXPECT_EQ(spin(0, C::PollTime)->value(), 10);
    EXPECT_EQ(spin(0, C::Timeout)->value(), 100);
    EXPECT_EQ(spin(0, C::InputLength)->value(), 1);
}

TEST_F(SerialGatewayPage, ABlockBeyondTheSlotLimitKeepsEveryRowAndSaysSo)
{
    page->slotLimit = 1;
    QByteArray block = QByteArray::fromHex("0000");
    for (int i = 0; i < 3; ++i) {
        QByteArray record = QByteArray::fromHex("000001030100000000002c0100006400000000").left(18);
        record[1] = char(i);
        block += record;
    }
    page->setParameterData(block);
    EXPECT_EQ(page->tableWidget->rowCount(), 3);
    EXPECT_EQ(page->lineEdit_sumslots->toolTip(), "超出槽数量");
    addRow();
    EXPECT_EQ(boxes, QStringList{"错误|超出槽数量"});
    EXPECT_EQ(page->tableWidget->rowCount(), 3);
}

TEST_F(SerialGatewayPage, Screenshot)
{
    addRow(2);
    addRow(C::FreeProtocol);
    click(page->checkBox_state);
    page->show();
    EXPECT_TRUE(page->grab().save("/tmp/dunmeretool_serialgateway.png"));
}

} // namespace
