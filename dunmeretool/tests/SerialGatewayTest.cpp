/*
 * Drives the serial gateway page as a user does, through its context menu, cell editors and check
 * boxes, and checks the three things it derives from its table: the byte ranges and totals on
 * screen, the coupler's I/O points, and the parameter block. Rows are added through addRow, which
 * keeps the boxes shown meanwhile. Further tests read blocks back into shown and new pages, and
 * the last group sends the table through xlsx files that openpyxl writes or reads. Most
 * expectations rest on one rule: a register takes two bytes, and the bytes of successive rows
 * follow one another.
 */
#include "ModalScript.h"
#include "ScreenTexts.h"
#include "ToolFolder.h"

#include <dunmeretool/model/IoPoint.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/pages/iomonitor/FormIO.h>
#include <dunmeretool/pages/serialgateway/mscomm_config.h>

#include <dunmeretool/pages/serialgateway/SerialGatewaySheets.h>
#include <platform/xlsx/tests/Openpyxl.h>

#include <gtest/gtest.h>

#include <MissingPeer.h>

#include <PrintQt.h>
#include <TestScreenshots.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

// Declared outside the unnamed namespace, so that it refers to the function defined elsewhere and
// not to a local one.
void initToolTranslations();

namespace {

using C = mscomm_config;

// A page attached to a TR-EC16 coupler, as the points are read from the coupler and not from the
// page.
class SerialGatewayPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        coupler.pages.append(page);
        page->attachModule(&coupler);
    }

    // Adds a row through the table's context menu. With -1 the row keeps what it was given on
    // creation; otherwise function is an index in the function box, not a Modbus code: 2 is code
    // 03 and 7 is code 16.
    void addRow(int function = -1)
    {
        // The script must be in place before the event is sent, because the menu opens and is
        // answered inside sendEvent. It lives for this call alone, so its boxes are copied out.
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
    // Clicks near the left edge, on the box itself: a check box stretched by its layout does not
    // react in the empty space beyond its text.
    void click(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2)); }
    // One string per point, description@address/format, in the coupler's order, so that a
    // comparison covers order as well as content.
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

    // Moves the first row off its defaults, so that a copy can be told from a second default row.
    // Port, function and length are copied; the slave address goes on to 2.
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
    // Index 4 writes a single value: the output length is fixed at 1, the input length at 0, and
    // the trigger can be chosen.
    addRow(4);
    EXPECT_EQ(spin(0, C::InputLength)->value(), 0);
    EXPECT_FALSE(spin(0, C::InputLength)->isEnabled());
    EXPECT_EQ(spin(0, C::OutputLength)->value(), 1);
    EXPECT_FALSE(spin(0, C::OutputLength)->isEnabled());
    EXPECT_TRUE(page->comboAt(0, C::Trigger)->isEnabled());
    EXPECT_EQ(cell(0, C::OutputBytes), "1...2");

    // Free protocol has no slave, register or byte swap, so those cells are locked and the slave
    // drops to 0. Both lengths open up, now with 128 as the maximum.
    page->comboAt(0, C::Function)->setCurrentIndex(C::FreeProtocol);
    EXPECT_EQ(spin(0, C::Slave)->value(), 0);
    EXPECT_FALSE(spin(0, C::Slave)->isEnabled());
    EXPECT_FALSE(spin(0, C::Register)->isEnabled());
    EXPECT_FALSE(page->swapAt(0)->isEnabled());
    EXPECT_EQ(spin(0, C::InputLength)->maximum(), 128);
    EXPECT_TRUE(spin(0, C::InputLength)->isEnabled());
    EXPECT_TRUE(spin(0, C::OutputLength)->isEnabled());
    EXPECT_FALSE(page->comboAt(0, C::Trigger)->isEnabled());

    // Going back to a Modbus function must bring back a usable slave address as well as unlock the
    // cells, or the row would keep slave 0.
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
    // Index 0 reads bits: 20 of them need three bytes, rounded up to whole words, so the row takes
    // bytes 5 to 8.
    addRow(0);
    spin(1, C::InputLength)->setValue(20);
    addRow(5);
    EXPECT_EQ((QStringList{cell(0, C::InputBytes), cell(1, C::InputBytes), cell(2, C::InputBytes)}),
              (QStringList{"1...4", "5...8", ""}));
    EXPECT_EQ((QStringList{cell(0, C::OutputBytes), cell(1, C::OutputBytes), cell(2, C::OutputBytes)}),
              (QStringList{"", "", "1...2"}));
    click(page->checkBox_state);
    click(page->checkBox_ctl);
    // The range is written with its end excluded: rows use input bytes 0 to 7, the status word 8
    // and 9, which gives I(8..10) and a total of 10. The control word follows the two output bytes
    // in the same way.
    EXPECT_EQ(page->lineEdit_stateadd->text(), "I(8..10)");
    EXPECT_EQ(page->lineEdit_suminsize->text(), "10");
    EXPECT_EQ(page->lineEdit_ctladd->text(), "Q(2..4)");
    EXPECT_EQ(page->lineEdit_sumoutsize->text(), "4");
    // slot is the row index and index the byte offset within the row, so it goes up by 2 per word.
    // The status and control words come after the points of the rows.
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
    // The coupler takes over the monitor, as it does the gateway page.
    coupler.pages.append(monitor);
    monitor->attachModule(&coupler);
    // Recalculates once more now that the monitor is attached, so that it shows the points set
    // before it existed.
    page->recalculate();
    QStringList rows;
    for (int i = 0; i < monitor->treeWidget->topLevelItemCount(); ++i)
        rows.append(monitor->treeWidget->topLevelItem(i)->text(0));
    // The coupler's list has the output %QW0 before the status word %IW4; the monitor puts the
    // inputs together first. Its third row is therefore the status word, whose comment is read
    // below.
    EXPECT_EQ(rows, (QStringList{"%IW0", "%IW2", "%IW4", "%QW0", "%QW2"}));
    auto *comment = qobject_cast<QLineEdit *>(monitor->treeWidget->itemWidget(monitor->treeWidget->topLevelItem(2), 7));
    EXPECT_EQ(comment->text(), "state_0");
    monitor->show();
    QuorvantisTest::keepScreenshot(monitor, "dunmeretool/gateway_points.png");
}

TEST_F(SerialGatewayPage, FreeRowsUseBytesAndRoundTheTotals)
{
    // Free rows count single bytes, so three input bytes make three %IB points. The total is still
    // rounded up to an even number, 3 to 4. Within such a row the output points come before the
    // input points.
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
    // Seventeen rows of one register fill 34 bytes. Three status words add 6, which gives
    // I(34..40), and the last of them starts at 34 + 4 = 38.
    for (int i = 0; i < 17; ++i)
        addRow();
    click(page->checkBox_state);
    EXPECT_EQ(page->lineEdit_stateadd->text(), "I(34..40)");
    EXPECT_TRUE(points().endsWith("state_4@%IW38/2"));
}

TEST_F(SerialGatewayPage, TheShareAndItsReading)
{
    // Without rows the share is still its two header bytes, so a reader finds at least those.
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
    // Skips the two header bytes and the first 18-byte record. The second reads: port 0, row 1,
    // slave 2, code 0x10, input 0, output 4, two flags, register 0x1234 low byte first, poll time
    // 300 and timeout 100 in four bytes each.
    EXPECT_EQ(block.mid(20).toHex(' '), "00 01 02 10 00 04 01 01 34 12 2c 01 00 00 64 00 00 00");

    mscomm_config other;
    EXPECT_EQ(other.setParameterData(block), block.size());
    EXPECT_EQ(other.parameterData(), block);
    EXPECT_TRUE(other.swapcheckBox->isChecked());

    // Empty data is no share at all: nothing is consumed and the table stays. A bare header is a
    // share with no records, so it clears the rows and sets the check boxes.
    EXPECT_EQ(page->setParameterData({}), 0);
    EXPECT_EQ(page->tableWidget->rowCount(), 2);
    EXPECT_EQ(page->setParameterData(QByteArray::fromHex("0001")), 2);
    EXPECT_EQ(page->tableWidget->rowCount(), 0);
    EXPECT_FALSE(page->checkBox_state->isChecked());
    EXPECT_TRUE(page->checkBox_ctl->isChecked());
}

// Every cell editor's look and value, row by row.
QStringList editorStates(mscomm_config &page)
{
    QStringList states;
    QTableWidget *table = page.tableWidget;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < C::ColumnCount; ++column) {
            QString state = QStringLiteral("%1,%2:").arg(row).arg(column);
            if (QSpinBox *spin = page.spinAt(row, column))
                state += QStringLiteral("spin %1..%2=%3").arg(spin->minimum()).arg(spin->maximum()).arg(spin->value());
            else if (QComboBox *combo = page.comboAt(row, column))
                state += QStringLiteral("combo %1/%2 %3").arg(combo->currentIndex()).arg(combo->count())
                             .arg(combo->currentText());
            else if (QCheckBox *check = page.checkAt(row, column))
                state += QStringLiteral("check %1").arg(check->isChecked());
            else if (QTableWidgetItem *item = table->item(row, column))
                state += "item " + item->text();
            // A check box cell is read through checkAt, so its enabled state is taken from the box
            // and not from the widget the cell holds.
            if (QWidget *editor = table->cellWidget(row, column)) {
                QWidget *focus = page.checkAt(row, column) ? page.checkAt(row, column) : editor;
                state += QStringLiteral(" enabled=%1 menu=%2").arg(focus->isEnabled())
                             .arg(int(editor->contextMenuPolicy()));
            }
            states.append(state);
        }
    }
    // The current cell counts too: reading a block has to leave the same cell selected as on a new
    // page.
    states.append(QStringLiteral("current %1,%2").arg(table->currentRow()).arg(table->currentColumn()));
    states.append(page.lineEdit_suminsize->text() + "/" + page.lineEdit_sumoutsize->text());
    return states;
}

TEST_F(SerialGatewayPage, ATableShownTakesABlockAsANewPageDoes)
{
    // One record per function (free protocol last) with values outside their
    // editors' ranges, then three copies with other bytes.
    QByteArray block = QByteArray::fromHex("0102");
    // Twelve records run through the nine codes and then repeat the first three. The poll time of
    // 5 lies below its range, slave addresses alternate between 200 and 0, and the input length
    // wraps past 255, so that row 9 holds 270 - 256 = 14.
    for (int i = 0; i < 12; ++i) {
        const int codes[] = {1, 2, 3, 4, 5, 6, 15, 16, 0};
        QByteArray record = QByteArray::fromHex("010000030905010134120500000030750000");
        record[0] = char(i % 2);
        record[1] = char(i);
        record[2] = char(i % 2 ? 0 : 200);
        record[3] = char(codes[i % 9]);
        record[4] = char(i * 30);
        record[5] = char(255 - i);
        record[6] = char(i / 2 % 2);
        record[7] = char(i % 2);
        block += record;
    }
    // The header and four records, 74 bytes. Read between two long blocks, it makes the table
    // shrink and then grow again.
    const QByteArray fewer = block.left(2 + 4 * 18);
    for (const QByteArray &next : {block, fewer, block}) {
        SCOPED_TRACE(next.size());
        mscomm_config fresh;
        // Raises the size limits to 4096 bytes on both pages, so that the large lengths in the
        // records are not turned down for their sum.
        for (mscomm_config *reader : {page, &fresh})
            reader->inputLimit = reader->outputLimit = 1 << 12;
        ASSERT_EQ(fresh.setParameterData(next), next.size());
        // Leaves rows of mixed functions in the shown table before the block is read. Ranges,
        // locks or values that reading failed to reset would then differ from the new page.
        for (int function : {C::FreeProtocol, 5, 0, 7, 2, 4})
            addRow(function);
        ASSERT_EQ(page->setParameterData(next), next.size());
        EXPECT_EQ(editorStates(*page), editorStates(fresh));
        EXPECT_EQ(page->parameterData(), fresh.parameterData());
    }
}

TEST_F(SerialGatewayPage, StoredTimesBelowTheirRangeComeBackAtItsFloor)
{
    // One record with input length 0, poll time 5 and timeout 0x32, which is 50. They come back as
    // 1, 10 and 100, the lowest values their editors take.
    QByteArray block = QByteArray::fromHex("0000" "000001030000000000000500000032000000");
    page->setParameterData(block);
    EXPECT_EQ(spin(0, C::PollTime)->value(), 10);
    EXPECT_EQ(spin(0, C::Timeout)->value(), 100);
    EXPECT_EQ(spin(0, C::InputLength)->value(), 1);
}

TEST_F(SerialGatewayPage, ABlockBeyondTheSlotLimitIsReadUpToItAndSaysHowManyItLeftOut)
{
    page->slotLimit = 1;
    QByteArray block = QByteArray::fromHex("0000");
    for (int i = 0; i < 3; ++i) {
        // The literal is one byte longer than a record, so it is cut to 18.
        QByteArray record = QByteArray::fromHex("000001030100000000002c0100006400000000").left(18);
        record[1] = char(i);
        block += record;
    }
    {
        ModalScript script;
        // All 56 bytes count as read although one row is kept. A smaller number would make
        // whatever follows in a coupler's block start in the middle of this table.
        EXPECT_EQ(page->setParameterData(block), block.size()) << "the whole table is its share";
        boxes += script.boxes;
    }
    EXPECT_EQ(page->tableWidget->rowCount(), 1);
    EXPECT_EQ(page->parameterData(), block.left(2 + 18));
    // The table is full, so adding by hand is refused with its own message, the second in the
    // list.
    addRow();
    EXPECT_EQ(boxes, (QStringList{"提示|参数中的记录多于槽数量 1：前 1 条已读入，其余 2 条未读入", "错误|超出槽数量"}));
    EXPECT_EQ(page->tableWidget->rowCount(), 1);
}

// The trigger box of a row added under the English interface.
TEST_F(SerialGatewayPage, InEnglishANewRowsTriggerBoxReadsInEnglish)
{
    initToolTranslations();
    QTranslator english;
    ASSERT_TRUE(english.load(":/voruze/language/en_US.qm"));
    // Installed before the row is added, since the cell texts are set at that moment. The menu is
    // in English as well, which is why this test picks "Add" itself and does not use addRow.
    QCoreApplication::installTranslator(&english);
    {
        ModalScript script;
        script.onMenu = chooseAction("Add");
        QWidget *viewport = page->tableWidget->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(viewport, &event);
    }
    // Taken out before the check, so that later tests see the texts they expect. The new row keeps
    // the English it was made with.
    QCoreApplication::removeTranslator(&english);
    EXPECT_EQ(tableRow(page->tableWidget, 0).value(C::Trigger), "~Poll Mode");
}

// A register read and a free-protocol row with the status word on, as the page shows them.
TEST_F(SerialGatewayPage, TheScreenShowsEachRowsCellsAndTheTotals)
{
    // The register row takes bytes 1 and 2, and the free row one byte, shown as plain "3". The
    // status word follows at I(3..5), and the total of 5 is rounded up to 6.
    addRow(2);
    addRow(C::FreeProtocol);
    click(page->checkBox_state);
    page->show();
    QuorvantisTest::keepScreenshot(page, "dunmeretool/serialgateway.png");
    EXPECT_EQ(tableHeads(page->tableWidget),
              (QStringList{"端口", "从机地址", "功能码", "寄存器地址", "交换字节", "输入数据长度", "输出数据长度", "触发方式",
                           "轮询时间", "超时时间", "I.地址", "Q.地址"}));
    EXPECT_EQ(tableRow(page->tableWidget, 0), (QStringList{"端口1", "1", "03 读保持寄存器", "0", "[ ]", "1", "~0",
                                                           "~时间轮询", "300", "100", "1...2", ""}));
    EXPECT_EQ(tableRow(page->tableWidget, 1), (QStringList{"端口1", "~0", "自由协议", "~0", "~[ ]", "1", "0", "~时间轮询",
                                                           "300", "100", "3", ""}));
    QStringList below;
    for (const QWidget *widget : std::initializer_list<const QWidget *>{
             page->checkBox_state, page->checkBox_ctl, page->lineEdit_sumslots, page->lineEdit_suminsize,
             page->lineEdit_sumoutsize, page->lineEdit_stateadd, page->lineEdit_ctladd, page->swapcheckBox})
        below.append(shownText(widget));
    EXPECT_EQ(below, (QStringList{"[x]状态字使能", "[ ]控制字使能", "2", "6", "0", "I(3..5)", "", "[ ]字节交换"}));
}

// Adds what the workbook tests need to the page fixture: Python with openpyxl, a temporary folder
// and answers for file dialogs.
class SerialGatewaySheetsTest : public SerialGatewayPage
{
protected:
    void SetUp() override
    {
        // The page has to be attached by the base fixture first; without this call it would have
        // no coupler.
        SerialGatewayPage::SetUp();
        if (!haveOpenpyxl())
            QUORVANTIS_MISSING_PEER("python3-openpyxl");
    }
    // Runs a script with sys and openpyxl imported, args starting at sys.argv[1], and returns its
    // trimmed output. A failed run is recorded with that output but does not stop the test.
    QString python(const QString &script, const QStringList &args)
    {
        QString output;
        EXPECT_TRUE(runPython("import sys, openpyxl\n" + script, args, &output)) << qPrintable(output);
        return output.trimmed();
    }
    // rows is a Python list literal that the script evaluates, headings first. The file name is
    // fixed, so a second call in one test replaces the first workbook.
    QString sheet(const QString &rows)
    {
        const QString path = dir.filePath("in.xlsx");
        python("wb = openpyxl.Workbook(); ws = wb.active\n"
               "for r in eval(sys.argv[2]): ws.append(r)\nwb.save(sys.argv[1])\n",
               {path, rows});
        return path;
    }
    // Answers the next file dialog with path, or cancels it when path is empty.
    void answerFileDialog(ModalScript &script, const QString &path)
    {
        // The path is captured by value, because the dialog opens after this function has
        // returned.
        script.onDialog = [path](QDialog *d) {
            auto *files = qobject_cast<QFileDialog *>(d);
            ASSERT_TRUE(files);
            if (path.isEmpty()) {
                files->reject();
                return;
            }
            // This is the name field of Qt's own file dialog; a native dialog has no such child,
            // and the check below would fail.
            auto *name = files->findChild<QLineEdit *>("fileNameEdit");
            ASSERT_TRUE(name);
            name->clear();
            QTest::keyClicks(name, path);
            // Called by name because accept is protected in QFileDialog.
            QMetaObject::invokeMethod(files, "accept");
        };
    }
    QTemporaryDir dir;
};

TEST_F(SerialGatewaySheetsTest, AnEmptyTableExportsItsHeadingsAndImportingThemClearsTheTable)
{
    const QString path = dir.filePath("empty.xlsx");
    {
        ModalScript script;
        answerFileDialog(script, path);
        QTest::mouseClick(page->pushButton_newExcel, Qt::LeftButton);
        EXPECT_EQ(script.boxes, QStringList{"提示|导出成功"});
    }
    // One row in the file means headings alone; columns 1 and 12 are the first and last of the
    // table.
    EXPECT_EQ(python("ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                     "print(ws.max_row, ws.cell(1, 1).value, ws.cell(1, 12).value)\n",
                     {path}),
              "1 端口 Q.地址");
    // Gives the import something to clear: a sheet with headings and no rows is a valid, empty
    // table, not an error.
    addRow();
    ModalScript script;
    answerFileDialog(script, path);
    QTest::mouseClick(page->pushButton_Import, Qt::LeftButton);
    EXPECT_EQ(page->tableWidget->rowCount(), 0);
}

TEST_F(SerialGatewaySheetsTest, ExportThenImportRestoresEveryRow)
{
    addRow(2);
    page->comboAt(0, C::Port)->setCurrentIndex(1);
    spin(0, C::Register)->setValue(4000);
    spin(0, C::InputLength)->setValue(6);
    spin(0, C::PollTime)->setValue(700);
    page->swapAt(0)->setChecked(true);
    addRow(7);
    spin(1, C::OutputLength)->setValue(3);
    page->comboAt(1, C::Trigger)->setCurrentIndex(1);
    spin(1, C::Timeout)->setValue(900);
    addRow(C::FreeProtocol);
    spin(2, C::InputLength)->setValue(5);
    const QByteArray before = page->parameterData();
    const QString path = dir.filePath("table.xlsx");
    ASSERT_TRUE(SerialGatewaySheets::exportTable(*page, path));
    // Sheet row 2 is the first table row. Choices are written as the texts on screen and numbers
    // as numbers; six registers give the range 1...12.
    EXPECT_EQ(python("ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                     "print([c.value for c in ws[2]])\n",
                     {path}),
              "['端口2', 1, '03 读保持寄存器', 4000, '是', 6, 0, '时间轮询', 700, 100, '1...12', '']");
    // Emptied first, so that the rows compared below can have come from the file alone.
    page->clearRows();
    ASSERT_TRUE(SerialGatewaySheets::importTable(*page, path));
    EXPECT_EQ(page->parameterData().toHex(' '), before.toHex(' '));
}

TEST_F(SerialGatewaySheetsTest, MissingTimesTakeTheirDefaultsAndTheOtherLanguageImports)
{
    // The headings stop before the time columns, and the rows mix English and Chinese texts, so
    // each cell must be recognised in either language whatever the interface uses.
    ASSERT_TRUE(SerialGatewaySheets::importTable(
        *page, sheet("[['Port','Slave Address','Fun Code','Reg Address','Swap','Input_Date_Len'],"
                     " ['Port2', 4, '04 Read Input Reg', 10, 'True', 2],"
                     " ['端口1', 5, '16 Write Multipe Regs', 20, '否', 0, 3, 'Change Trigger']]")));
    ASSERT_EQ(page->tableWidget->rowCount(), 2);
    EXPECT_EQ(page->comboAt(0, C::Port)->currentIndex(), 1);
    EXPECT_EQ(page->functionIndex(0), 3);
    EXPECT_TRUE(page->swapAt(0)->isChecked());
    // A missing poll time is read as 200, not as the 300 that a row added from the menu starts
    // with.
    EXPECT_EQ(spin(0, C::PollTime)->value(), 200);
    EXPECT_EQ(spin(0, C::Timeout)->value(), 100);
    EXPECT_EQ(page->functionIndex(1), 7);
    EXPECT_EQ(spin(1, C::OutputLength)->value(), 3);
    EXPECT_EQ(page->comboAt(1, C::Trigger)->currentIndex(), 1);
}

TEST_F(SerialGatewaySheetsTest, TheSlotLimitBoundsTheSheetRowsRead)
{
    page->slotLimit = 3;
    ModalScript script;
    // Five rows against a limit of three: the import succeeds with the first three and shows no
    // box, unlike a parameter block with too many records.
    ASSERT_TRUE(SerialGatewaySheets::importTable(
        *page, sheet("[['端口','从机地址','功能码','寄存器地址','交换字节','输入数据长度'],"
                     " ['端口1',1,'03 读保持寄存器',1,'否',1], ['端口1',2,'03 读保持寄存器',2,'否',1],"
                     " ['端口1',3,'03 读保持寄存器',3,'否',1], ['端口1',4,'03 读保持寄存器',4,'否',1], ['端口1',5,'03 读保持寄存器',5,'否',1]]")));
    EXPECT_EQ(page->tableWidget->rowCount(), 3);
    EXPECT_TRUE(script.boxes.isEmpty());
}

TEST_F(SerialGatewaySheetsTest, ACancelledDialogOrAnUnreadableFileKeepsTheTable)
{
    addRow();
    {
        ModalScript script;
        // An empty path makes the script cancel the dialog.
        answerFileDialog(script, QString());
        QTest::mouseClick(page->pushButton_Import, Qt::LeftButton);
    }
    EXPECT_EQ(page->tableWidget->rowCount(), 1);
    // A text file named .xlsx: the import must find it unreadable before it touches the rows, and
    // say so in one box.
    const QString broken = dir.filePath("broken.xlsx");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a workbook");
    file.close();
    ModalScript script;
    answerFileDialog(script, broken);
    QTest::mouseClick(page->pushButton_Import, Qt::LeftButton);
    EXPECT_EQ(page->tableWidget->rowCount(), 1);
    EXPECT_EQ(script.boxes, QStringList{"错误|导入失败"});
}

} // namespace
