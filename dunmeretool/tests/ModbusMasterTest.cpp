/*
 * Checks the Modbus master page: how its table becomes six-byte records and back, how rows get
 * their byte addresses and totals, and how workbooks are imported and created. Most tests load a
 * hex block with setParameterData, then compare cells, totals and parameterData. Others work the
 * menu, the editors and the buttons while a ModalScript answers what pops up. A record holds the
 * row index, slave address, function code, register (high byte first) and length.
 */
#include "ModalScript.h"
#include "OpenpyxlSheet.h"
#include "ScreenTexts.h"
#include "ToolFolder.h"

#include <dunmeretool/pages/modbus/ModbusFunctions.h>
#include <dunmeretool/pages/modbus/modbusconfig.h>
#include <platform/xlsx/tests/Openpyxl.h>

#include <gtest/gtest.h>

#include <foundation/files/FileBytes.h>
#include <foundation/files/tests/FileFaults.h>

#include <MissingPeer.h>
#include <PrintQt.h>
#include <TestScreenshots.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <iterator>

namespace {

// The table's column numbers in their order on screen; the enum is unscoped so that they pass as
// int.
enum Column { Slave, Function, Register, Length, InputBytes, OutputBytes };

class ModbusMasterPage : public ::testing::Test
{
protected:
    QStringList totals()
    {
        return {page.lineEdit_sumslots->text(), page.lineEdit_suminsize->text(), page.lineEdit_sumoutsize->text()};
    }
    // Only for cells that hold an item. Function and Length are reached through their cell
    // widgets, as item returns null where none was set.
    QString cell(int row, int column) { return page.tableWidget->item(row, column)->text(); }
    // Null when the cell has no spin box, so a test that adds rows checks it before use.
    QSpinBox *spin(int row, int column)
    {
        return qobject_cast<QSpinBox *>(page.tableWidget->cellWidget(row, column));
    }
    QComboBox *function(int row) { return qobject_cast<QComboBox *>(page.tableWidget->cellWidget(row, Function)); }
    // The table's own context menu, its action chosen by text.
    void chooseFromMenu(const QString &action)
    {
        // This script lives only for the one menu, so the boxes it saw are added to the fixture's
        // list before it goes.
        ModalScript script;
        script.onMenu = chooseAction(action);
        QWidget *viewport = page.tableWidget->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(viewport, &event);
        boxes += script.boxes;
    }
    // The index counts the entries of the function table, not Modbus codes: 2 is function 03, 4 is
    // 05 and 7 is 16.
    void setFunction(int row, int index)
    {
        page.tableWidget->setCurrentCell(row, Slave);
        function(row)->setCurrentIndex(index);
    }

    ToolFolder folder;
    modbusconfig page;
    QStringList boxes;
};

TEST_F(ModbusMasterPage, AnEmptyTableCountsTheStatusAndControlWords)
{
    // The totals stay at 0 until the first recalculation, which then counts one word, 2 bytes, in
    // each direction.
    EXPECT_EQ(totals(), (QStringList{"0", "0", "0"}));
    page.recalculate();
    EXPECT_EQ(totals(), (QStringList{"0", "2", "2"}));
    EXPECT_TRUE(page.parameterData().isEmpty());
    // Slot control adds 64 bits, 8 bytes, each way: 2 + 8 = 10. The click goes to the left edge,
    // where the box itself is drawn.
    QTest::mouseClick(page.cbxSlotCtrl, Qt::LeftButton, {}, QPoint(5, page.cbxSlotCtrl->height() / 2));
    EXPECT_EQ(totals(), (QStringList{"0", "10", "10"}));
    // Slot control travels as a record of its own, with fe in the place of the function code.
    EXPECT_EQ(page.parameterData().toHex(' '), "00 00 fe 00 00 00");
}

TEST_F(ModbusMasterPage, RowsNumberTheirBytesAfterTheHeaderWord)
{
    page.setParameterData(QByteArray::fromHex("000703001004"));
    // Four registers are 8 bytes. The header word takes bytes 1 and 2, so they fill 3 to 10, and
    // the input total is 2 + 8 = 10.
    EXPECT_EQ(cell(0, InputBytes), "3...10");
    EXPECT_EQ(cell(0, OutputBytes), "");
    EXPECT_EQ(totals(), (QStringList{"1", "10", "2"}));
    EXPECT_EQ(page.parameterData().toHex(' '), "00 07 03 00 10 04");

    page.setParameterData(QByteArray::fromHex("000101000001" "010102000009"));
    // One coil still takes a whole byte, 3, and the nine bits of the next row take two, 4 and 5.
    EXPECT_EQ(cell(0, InputBytes), "3");
    EXPECT_EQ(cell(1, InputBytes), "4...5");

    page.setParameterData(QByteArray::fromHex("000110000002" "010105000001"));
    // Two registers fill output bytes 3 to 6 and the coil takes 7, so the output total is 2 + 4 +
    // 1 = 7. The input total stays at its header word.
    EXPECT_EQ(cell(0, OutputBytes), "3...6");
    EXPECT_EQ(cell(1, OutputBytes), "7");
    EXPECT_EQ(totals(), (QStringList{"2", "2", "7"}));

    // A length of 0 is loaded as it is: the row counts as a slot but gets no byte range.
    page.setParameterData(QByteArray::fromHex("000103000000"));
    EXPECT_EQ(cell(0, InputBytes), "");
    EXPECT_EQ(totals(), (QStringList{"1", "2", "2"}));
}

TEST_F(ModbusMasterPage, EachFunctionOfTheTableCountsItsOwnBytes)
{
    // Nine bits take two bytes, nine registers eighteen; reads fill the input image, writes the output image.
    const struct {
        int code;
        const char *text;
        const char *english;
        const char *inputBytes;
        const char *outputBytes;
    } rows[] = {
        {1, "01 读线圈", "01 Read Coid", "3...4", ""},
        {2, "02 读离散输入", "02 Read Discrete inputs", "3...4", ""},
        {3, "03 读保持寄存器", "03 Read holding Reg", "3...20", ""},
        {4, "04 读输入寄存器", "04 Read Input Reg", "3...20", ""},
        {5, "05 写单个线圈", "05 Write Single Coil", "", "3...4"},
        {6, "06 写单个寄存器", "06 Wirte Single Reg", "", "3...20"},
        {15, "15 写多个线圈", "15 Write Multiple Coils", "", "3...4"},
        {16, "16 写多个寄存器", "16 Write Multipe Regs", "", "3...20"},
    };
    // A function added to the tool's table fails here until it gets a row of its own above.
    ASSERT_EQ(modbusFunctions().size(), int(std::size(rows)));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const auto &r = rows[i];
        // Row 0, slave 1, the function code, register 0 and length 9.
        QByteArray record = QByteArray::fromHex("0001");
        record.append(char(r.code)).append(QByteArray::fromHex("000009"));
        page.setParameterData(record);
        EXPECT_EQ(function(0)->currentText(), r.text) << r.code;
        EXPECT_EQ(cell(0, InputBytes), r.inputBytes) << r.code;
        EXPECT_EQ(cell(0, OutputBytes), r.outputBytes) << r.code;
        EXPECT_EQ(page.parameterData(), record) << r.code;
        EXPECT_EQ(modbusFunctionIndex(r.code), i) << r.code;
        // A code is found by its English and by its Chinese text.
        EXPECT_EQ(modbusFunctionCode(r.english), r.code) << r.code;
        EXPECT_EQ(modbusFunctionCode(r.text), r.code) << r.code;
    }
    EXPECT_EQ(modbusFunctionIndex(7), -1);
    EXPECT_EQ(modbusFunctionCode("07 Read Exception Status"), -1);
}

TEST_F(ModbusMasterPage, SingleWritesKeepStoredLengthsUntilChosen)
{
    // Functions 05 and 06 write a single value, yet the stored lengths 3 and 4 must survive
    // loading and saving unchanged.
    const QByteArray block = QByteArray::fromHex("000105000003" "010206000004" "0000FE000000");
    // What follows the table's records is the next share's.
    EXPECT_EQ(page.setParameterData(block + "xy"), block.size());
    EXPECT_EQ(page.parameterData(), block);
    EXPECT_EQ(spin(0, Length)->value(), 3);
    EXPECT_TRUE(page.cbxSlotCtrl->isChecked());
    // Row 0 already shows 05, and a combo box reports no change when its current index is set
    // again. So 03 is chosen first, and going back to 05 then sets the length to 1 and locks it.
    setFunction(0, 2);
    setFunction(0, 4);
    EXPECT_EQ(spin(0, Length)->value(), 1);
    EXPECT_FALSE(spin(0, Length)->isEnabled());
    setFunction(1, 7);
    EXPECT_TRUE(spin(1, Length)->isEnabled());

    // Unlike a block with records, an empty one leaves the table as it was.
    EXPECT_EQ(page.setParameterData({}), 0);
    EXPECT_EQ(page.tableWidget->rowCount(), 2);
}

TEST_F(ModbusMasterPage, TheMenuAddsAndDeletesRowsWithinTheSlotLimit)
{
    page.slotLimit = 2;
    chooseFromMenu("增加");
    chooseFromMenu("增加");
    ASSERT_EQ(page.tableWidget->rowCount(), 2);
    EXPECT_EQ(function(1)->currentText(), "01 读线圈");
    EXPECT_EQ(spin(1, Length)->minimum(), 1);
    // The first new row reads one coil into byte 3, so the second gets byte 4.
    EXPECT_EQ(cell(1, InputBytes), "4");
    // The third row would pass the limit of 2: the box comes up and no row is added, which the
    // single row left after the deletion confirms.
    chooseFromMenu("增加");
    EXPECT_EQ(boxes, QStringList{"错误|超出了槽数量"});
    chooseFromMenu("删除");
    EXPECT_EQ(page.tableWidget->rowCount(), 1);
}

TEST_F(ModbusMasterPage, OverflowingTheInputImageResetsTheCurrentLength)
{
    // Four registers and the header word make 2 + 8 = 10 bytes and just fit. The next row's single
    // byte would be the eleventh, so the box appears, and the new row stays with length 1.
    page.inputLimit = 10;
    chooseFromMenu("增加");
    setFunction(0, 2);
    // Lives across both steps. It also records the boxes that the script inside chooseFromMenu
    // answers.
    ModalScript script;
    spin(0, Length)->setValue(4);
    chooseFromMenu("增加");
    EXPECT_TRUE(script.boxes.contains("错误|超出了输入数据长度")) << qPrintable(script.boxes.join(','));
    ASSERT_NE(spin(1, Length), nullptr);
    EXPECT_EQ(spin(1, Length)->value(), 1);
}

class ModbusMasterSheets : public ModbusMasterPage
{
protected:
    void SetUp() override
    {
        if (!haveOpenpyxl())
            QUORVANTIS_MISSING_PEER("python3-openpyxl");
    }
    // Each call writes to the same path, so a test has only its latest sheet at hand.
    QString sheet(const QString &rows) { return writeOpenpyxlSheet(dir.filePath("sheet.xlsx"), rows); }
    QTemporaryDir dir;
};

TEST_F(ModbusMasterSheets, ImportSkipsHeadingsEndsAtAnEmptyCellAndKeepsTheSlotLimit)
{
    // The heading row is skipped. The row of slave 5 has no register and ends the import, so the
    // complete row after it is not read either.
    page.importWorkbook(sheet("[['从机地址','功能码','寄存器地址','数据长度'], [3,'03 读保持寄存器',100,4],"
                              " [4,'16 Write Multipe Regs',7,2], [5,'01 读线圈',None,1], [6,'01 读线圈',1,1]]"));
    ASSERT_EQ(page.tableWidget->rowCount(), 2);
    EXPECT_EQ(page.parameterData().toHex(' '), "00 03 03 00 64 04 01 04 10 00 07 02");

    page.slotLimit = 2;
    // This sheet has no headings, so its first row is already data. Of its three rows the limit
    // lets two in.
    page.importWorkbook(sheet("[[1,'01 读线圈',1,1], [2,'01 读线圈',2,1], [3,'01 读线圈',3,1]]"));
    EXPECT_EQ(page.tableWidget->rowCount(), 2);
}

TEST_F(ModbusMasterSheets, TheImportButtonAsksForTheFileAndACancelKeepsTheTable)
{
    page.setParameterData(QByteArray::fromHex("000103000001"));
    const QString path = sheet("[[9,'04 读输入寄存器',1,2]]");
    // The cancelled round comes first, while the table still holds the block loaded above. The
    // second round replaces that with the sheet's row: slave 9, function 04, register 1, length 2.
    for (bool cancel : {true, false}) {
        ModalScript script;
        script.onDialog = [&](QDialog *d) {
            auto *files = qobject_cast<QFileDialog *>(d);
            ASSERT_NE(files, nullptr);
            EXPECT_EQ(files->windowTitle(), "选择文件");
            if (cancel) {
                files->reject();
            } else {
                auto *name = files->findChild<QLineEdit *>("fileNameEdit");
                ASSERT_TRUE(name);
                name->clear();
                QTest::keyClicks(name, path);
                QMetaObject::invokeMethod(files, "accept");
            }
        };
        // The click returns only after the file dialog has closed, so the result can be checked at
        // once.
        QTest::mouseClick(page.pushButton, Qt::LeftButton);
        EXPECT_EQ(page.parameterData().toHex(), cancel ? "000103000001" : "000904000102") << cancel;
    }
}

TEST_F(ModbusMasterSheets, TheTemplateFollowsTheLanguageAndAMissingOneKeepsTheTarget)
{
    const QString target = dir.filePath("mine.xlsx");
    // Language 1 takes the English template and 0 the Chinese one, the file removed further down.
    page.retranslatePage(1);
    ASSERT_TRUE(page.createWorkbook(target));
    QString output;
    ASSERT_TRUE(runPython("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                          "print(ws.cell(1, 2).value)\n",
                          {target}, &output));
    EXPECT_EQ(output.trimmed(), "Fun Code");

    {
        // The old content is written before the limit of 64 bytes applies. The inner scope lifts
        // the limit again and ends the script before the file is read back.
        ASSERT_TRUE(writeFileBytes(target, "mine"));
        ModalScript script;
        FileSizeLimit full(64);
        EXPECT_FALSE(page.createWorkbook(target));
        EXPECT_EQ(script.boxes, QStringList{"错误|创建文件失败"});
    }
    QByteArray kept;
    ASSERT_TRUE(readFileBytes(target, kept));
    EXPECT_EQ(kept, "mine") << "a copy that does not fit leaves the file as it was";

    folder.remove("Template/modbusconfig_Zh.xlsx");
    page.retranslatePage(0);
    ModalScript script;
    EXPECT_FALSE(page.createWorkbook(target));
    EXPECT_EQ(script.boxes, QStringList{"错误|模板文件丢失，创建文件失败"});
    EXPECT_TRUE(QFile::exists(target));
}

// A stored read and write, as the page shows them with their addresses and the totals.
TEST_F(ModbusMasterPage, TheScreenShowsEachRowsAddressesAndTheTotals)
{
    // The third record is slot control, which ticks the box and adds no row. The input total is 2
    // + 8 + 8 = 18 and the output total 2 + 4 + 8 = 14.
    page.setParameterData(QByteArray::fromHex("000103000004" "010210000002" "0000FE000000"));
    page.show();
    QuorvantisTest::keepScreenshot(&page, "dunmeretool/modbusconfig.png");
    EXPECT_EQ(tableHeads(page.tableWidget), (QStringList{"从机地址", "功能码", "寄存器地址", "数据长度", "I.地址", "Q.地址"}));
    // Reads and writes are numbered separately, so both rows start at byte 3, each in its own
    // image.
    EXPECT_EQ(tableRow(page.tableWidget, 0), (QStringList{"1", "03 读保持寄存器", "0", "4", "3...10", ""}));
    EXPECT_EQ(tableRow(page.tableWidget, 1), (QStringList{"2", "16 写多个寄存器", "0", "2", "", "3...6"}));
    QStringList below;
    for (const QWidget *widget : std::initializer_list<const QWidget *>{page.cbxSlotCtrl, page.lineEdit_sumslots,
                                                                         page.lineEdit_suminsize, page.lineEdit_sumoutsize,
                                                                         page.pushButton, page.pushButton_2})
        below.append(shownText(widget).trimmed());
    EXPECT_EQ(below, (QStringList{"[x]槽控制（长度64Bit）", "2", "18", "14", "导入Excel", "创建新Excel"}));
}

} // namespace
