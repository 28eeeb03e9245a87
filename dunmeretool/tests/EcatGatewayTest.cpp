#include "ModalScript.h"
#include "OpenpyxlSheet.h"
#include "ScreenTexts.h"
#include "ToolFolder.h"

#include <dunmeretool/pages/ecatgateway/EcatCommandSheets.h>
#include <dunmeretool/pages/ecatgateway/EcatModbusConfig.h>
#include <dunmeretool/pages/ecatgateway/EcatSlaveInformation.h>

#include <gtest/gtest.h>

#include <foundation/files/FileBytes.h>

#include <MissingPeer.h>
#include <PrintQt.h>
#include <TestScreenshots.h>
#include <platform/xlsx/tests/Openpyxl.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

namespace {

using E = EcatModbusConfig;

class EcatGatewayPage : public ::testing::Test
{
protected:
    void addRow()
    {
        ModalScript script;
        script.onMenu = chooseAction("增加");
        QWidget *viewport = page.tableWidget->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(viewport, &event);
        boxes += script.boxes;
    }
    QSpinBox *spin(int row, int column) { return page.spinAt(row, column); }
    QLineEdit *description(int row)
    {
        return qobject_cast<QLineEdit *>(page.tableWidget->cellWidget(row, E::Description));
    }

    EcatModbusConfig page;
    QStringList boxes;
};

TEST_F(EcatGatewayPage, NewRowsTakeTheirDefaultsAndCopyTheRowAbove)
{
    addRow();
    EXPECT_EQ(spin(0, E::Slave)->value(), 1);
    EXPECT_EQ(page.comboAt(0, E::Function)->currentText(), "03 读保持寄存器");
    EXPECT_EQ(spin(0, E::Length)->value(), 1);
    EXPECT_TRUE(spin(0, E::Length)->isEnabled());
    EXPECT_FALSE(page.comboAt(0, E::Trigger)->isEnabled());
    EXPECT_EQ(spin(0, E::PollTime)->value(), 300);
    EXPECT_EQ(spin(0, E::Timeout)->value(), 100);
    EXPECT_FALSE(page.checkAt(0, E::Swap)->isChecked());
    EXPECT_FALSE(page.checkAt(0, E::BitAccess)->isChecked());
    EXPECT_EQ(page.rowName(0), "Read_holding_Reg_ID_1");
    spin(0, E::Length)->setValue(5);
    addRow();
    EXPECT_EQ(page.functionIndex(1), 2);
    EXPECT_EQ(spin(1, E::Length)->value(), 5);
    EXPECT_EQ(spin(1, E::Slave)->value(), 2);
}

TEST_F(EcatGatewayPage, TheFunctionSwitchesLengthTriggerAndBitAccess)
{
    addRow();
    page.comboAt(0, E::Function)->setCurrentIndex(4);
    EXPECT_EQ(spin(0, E::Length)->value(), 1);
    EXPECT_FALSE(spin(0, E::Length)->isEnabled());
    EXPECT_TRUE(page.comboAt(0, E::Trigger)->isEnabled());
    EXPECT_TRUE(page.checkAt(0, E::BitAccess)->isChecked());
    page.comboAt(0, E::Function)->setCurrentIndex(2);
    EXPECT_TRUE(spin(0, E::Length)->isEnabled());
    EXPECT_FALSE(page.comboAt(0, E::Trigger)->isEnabled());
    EXPECT_TRUE(page.checkAt(0, E::BitAccess)->isChecked());
}

TEST_F(EcatGatewayPage, TheSlotLimitStopsAdding)
{
    page.slotLimit = 2;
    addRow();
    addRow();
    addRow();
    EXPECT_EQ(page.tableWidget->rowCount(), 2);
    EXPECT_EQ(boxes, QStringList{"错误|超出了槽数量"});
}

TEST_F(EcatGatewayPage, TheShareWithItsHeaderAndProductCode)
{
    EXPECT_EQ(page.parameterData().size(), 16);
    addRow();
    addRow();
    EXPECT_EQ(page.parameterData().size(), 114);
    const struct {
        const char *text;
        const char *bytes;
    } codes[] = {{"7FFFFFFF", "ffffff7f"}, {"80000000", "00000000"}, {"abc", "bc0a0000"}, {"", "00000000"}};
    for (const auto &c : codes) {
        page.lineEdit_code->setText(c.text);
        EXPECT_EQ(page.parameterData().mid(2, 4).toHex(), c.bytes) << c.text;
    }
    page.lineEdit_name->setText("Gate");
    page.lineEdit_code->setText("1234");
    const QByteArray block = page.parameterData();
    EXPECT_EQ(block.mid(6, 10), QByteArray("Gate").leftJustified(10, '\0'));
    EcatModbusConfig other;
    EXPECT_EQ(other.setParameterData(block), 114);
    EXPECT_EQ(other.lineEdit_name->text(), "RED7384") << "four characters are written, not read back";
    EXPECT_EQ(other.lineEdit_code->text(), "1234");
    EXPECT_EQ(other.tableWidget->rowCount(), 2);
    EXPECT_EQ(other.setParameterData({}), 0);
    EXPECT_EQ(other.tableWidget->rowCount(), 2);
}

TEST_F(EcatGatewayPage, ADescriptionSurvivesRepeatedSaves)
{
    addRow();
    spin(0, E::Slave)->setValue(3);
    description(0)->setText("Temp");
    const QByteArray block = page.parameterData();
    EXPECT_EQ(block.mid(16 + 17, 9), "Temp_ID_3");
    EcatModbusConfig other;
    other.setParameterData(block);
    EXPECT_EQ(qobject_cast<QLineEdit *>(other.tableWidget->cellWidget(0, E::Description))->text(), "Temp");
    EXPECT_EQ(other.parameterData(), block) << "no second _ID_ suffix";

    EcatModbusConfig generated;
    page.setDescription(0, QString());
    generated.setParameterData(page.parameterData());
    EXPECT_EQ(qobject_cast<QLineEdit *>(generated.tableWidget->cellWidget(0, E::Description))->text(), "");
    EXPECT_EQ(generated.rowName(0), "Read_holding_Reg_ID_3");
}

TEST_F(EcatGatewayPage, EveryStoredTriggerModeIsShownAndWrittenBack)
{
    addRow();
    page.comboAt(0, E::Function)->setCurrentIndex(7);  // 16, a write function
    const QByteArray written = page.parameterData();
    ASSERT_EQ(written.size(), 16 + 49);
    for (int mode : {0, 1, 2, 3}) {
        QByteArray block = written;
        block[16 + 4] = char(mode);
        EcatModbusConfig other;
        other.setParameterData(block);
        QComboBox *trigger = other.comboAt(0, E::Trigger);
        EXPECT_EQ(trigger->currentIndex(), mode) << mode;
        EXPECT_FALSE(trigger->currentText().isEmpty()) << mode;
        EXPECT_TRUE(trigger->isEnabled()) << mode;
        EXPECT_EQ(other.parameterData().toHex(), block.toHex()) << mode;
    }
    QByteArray read = written;
    read[16 + 2] = char(3);
    read[16 + 4] = char(3);
    EcatModbusConfig other;
    other.setParameterData(read);
    EXPECT_EQ(other.comboAt(0, E::Trigger)->currentIndex(), 0) << "a read row polls";
}

TEST_F(EcatGatewayPage, ATruncatedRecordIsLeftOut)
{
    addRow();
    const QByteArray block = page.parameterData() + "x";
    EcatModbusConfig other;
    EXPECT_EQ(other.setParameterData(block), block.size());
    EXPECT_EQ(other.tableWidget->rowCount(), 1);
    other.retranslatePage(1);
    EXPECT_EQ(other.lineEdit_name->text(), "RED7384");
    EXPECT_EQ(other.lineEdit_code->text(), "73840001");
}

// A read row and a coil write, as the page shows them ("~" marks a disabled cell).
TEST_F(EcatGatewayPage, TheScreenShowsEachRowsCellsAndTheProduct)
{
    addRow();
    addRow();
    page.comboAt(1, E::Function)->setCurrentIndex(4);
    page.show();
    QuorvantisTest::keepScreenshot(&page, "dunmeretool/ecatgateway.png");
    EXPECT_EQ(tableHeads(page.tableWidget), (QStringList{"从机地址", "功能码", "寄存器地址", "数据长度", "触发方式", "轮询时间",
                                                          "超时时间", "交换字节", "位访问", "描述"}));
    EXPECT_EQ(tableRow(page.tableWidget, 0),
              (QStringList{"1", "03 读保持寄存器", "0", "1", "~时间轮询", "300", "100", "[ ]", "[ ]", ""}));
    EXPECT_EQ(tableRow(page.tableWidget, 1),
              (QStringList{"2", "05 写单个线圈", "0", "~1", "时间轮询", "300", "100", "[ ]", "[x]", ""}));
    QStringList side;
    for (const QWidget *widget : std::initializer_list<const QWidget *>{page.pushButton_newExcel, page.pushButton_Import,
                                                                         page.pushButton_ESI, page.checkBox_state,
                                                                         page.checkBox_ctl, page.lineEdit_name, page.lineEdit_code})
        side.append(shownText(widget));
    EXPECT_EQ(side, (QStringList{"创建新Excel", "导入Excel", "导出ESI", "[ ]状态字使能", "[ ]控制字使能", "RED7384", "73840001"}));
}

class EcatSlaveInformationFile : public EcatGatewayPage
{
protected:
    void addRow(int function, int length, bool bits = false)
    {
        EcatGatewayPage::addRow();
        const int row = page.tableWidget->rowCount() - 1;
        page.comboAt(row, E::Function)->setCurrentIndex(function);
        spin(row, E::Length)->setValue(length);
        page.checkAt(row, E::BitAccess)->setChecked(bits);
    }
    // "TxPdo #x1a00 Read_holding_Reg_ID_1: #x6000:1 UINT, #x6000:2 UINT" per PDO, read back from the file.
    QStringList pdos()
    {
        const QString path = dir.filePath("esi.xml");
        EXPECT_TRUE(EcatSlaveInformation::exportEsi(page, path));
        EXPECT_FALSE(QStandardPaths::findExecutable("xmllint").isEmpty()) << "missing peer: xmllint (libxml2-utils)";
        EXPECT_EQ(QProcess::execute("xmllint", {"--noout", path}), 0) << "well-formed";
        QFile file(path);
        QDomDocument document;
        EXPECT_TRUE(file.open(QIODevice::ReadOnly) && document.setContent(&file));
        QStringList list;
        const QDomElement device = document.documentElement().firstChildElement("Descriptions")
                                       .firstChildElement("Devices").firstChildElement();
        for (QDomElement pdo = device.firstChildElement(); !pdo.isNull(); pdo = pdo.nextSiblingElement()) {
            if (pdo.tagName() != "TxPdo" && pdo.tagName() != "RxPdo")
                continue;
            QStringList entries;
            for (QDomElement e = pdo.firstChildElement("Entry"); !e.isNull(); e = e.nextSiblingElement("Entry"))
                entries.append(e.firstChildElement("Index").text() + ":" + e.firstChildElement("SubIndex").text() +
                               " " + e.firstChildElement("DataType").text());
            list.append(pdo.tagName() + " " + pdo.firstChildElement("Index").text() + " " +
                        pdo.firstChildElement("Name").text() + ": " + entries.join(", "));
        }
        typeCode = device.firstChildElement("Type").attribute("ProductCode");
        return list;
    }

    ToolFolder folder;
    QTemporaryDir dir;
    QString typeCode;
};

TEST_F(EcatSlaveInformationFile, OneReadRowGivesOneInputPdo)
{
    addRow(2, 2);
    EXPECT_EQ(pdos(), QStringList{"TxPdo #x1a00 Read_holding_Reg_ID_1: #x6000:1 UINT, #x6000:2 UINT"});
    EXPECT_EQ(typeCode, "#x73840001");
}

TEST_F(EcatSlaveInformationFile, PdosNumberEachKindInTableOrder)
{
    addRow(0, 17, true);
    addRow(7, 1);
    addRow(3, 1);
    page.lineEdit_code->setText("abc");
    // The template holds its output placeholder first.
    EXPECT_EQ(pdos(), (QStringList{"RxPdo #x1600 Write_Multipe_Regs_ID_2: #x7000:1 UINT",
                                   "TxPdo #x1a00 Read_Coid_ID_1: #x6000:1 BITARR16, #x6000:2 BITARR16",
                                   "TxPdo #x1a01 Read_Input_Reg_ID_3: #x6001:1 UINT"}));
    EXPECT_EQ(typeCode, "#xabc");
}

TEST_F(EcatSlaveInformationFile, TheWordSwitchesAloneGiveTheirPdos)
{
    page.checkBox_state->setChecked(true);
    page.checkBox_ctl->setChecked(true);
    EXPECT_EQ(pdos(), (QStringList{"RxPdo #x16ff slot_Ctl: #x2001:0 BITARR32",
                                   "TxPdo #x1Aff slot_state: #x2002:0 BITARR32"}));
}

TEST_F(EcatSlaveInformationFile, AWriteThatFailsKeepsTheChosenFileAndSaysWhy)
{
    const QString path = dir.filePath("mine.xml");
    ASSERT_TRUE(writeFileBytes(path, "<kept/>"));
    const QStringList boxes = boxesOfAFullDiskSave(page.pushButton_ESI, path, 64);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes.last().startsWith(saveFailurePrefix(path))) << qPrintable(boxes.last());
    QByteArray bytes;
    ASSERT_TRUE(readFileBytes(path, bytes));
    EXPECT_EQ(bytes, "<kept/>");
}

TEST_F(EcatSlaveInformationFile, AMissingTemplateKeepsTheChosenFile)
{
    const QString path = dir.filePath("mine.xml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<kept/>");
    file.close();
    folder.remove("Template/RED7384_Template.xml");
    ModalScript script({QMessageBox::Yes, QMessageBox::Ok});  // replace the file, then the warning
    script.onDialog = [&](QDialog *d) {
        auto *files = qobject_cast<QFileDialog *>(d);
        ASSERT_TRUE(files);
        auto *name = files->findChild<QLineEdit *>("fileNameEdit");
        ASSERT_TRUE(name);
        name->clear();
        QTest::keyClicks(name, path);
        QMetaObject::invokeMethod(files, "accept");
    };
    QTest::mouseClick(page.pushButton_ESI, Qt::LeftButton);
    EXPECT_TRUE(script.boxes.contains("错误|模板文件丢失，创建文件失败")) << qPrintable(script.boxes.join(" / "));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "<kept/>");
}

// Command sheets written by openpyxl.
class EcatCommandSheet : public EcatGatewayPage
{
protected:
    void SetUp() override
    {
        if (!haveOpenpyxl())
            QUORVANTIS_MISSING_PEER("python3-openpyxl");
    }
    QString sheet(const QString &rows) { return writeOpenpyxlSheet(dir.filePath("commands.xlsx"), rows); }
    // "slave fn register length(- when disabled) trigger poll timeout swap bits description" of each row.
    QStringList rows()
    {
        QStringList list;
        for (int row = 0; row < page.tableWidget->rowCount(); ++row) {
            QStringList cells;
            for (int column : {E::Slave, E::Function, E::Register, E::Length, E::Trigger, E::PollTime, E::Timeout}) {
                if (column == E::Function)
                    cells << page.comboAt(row, column)->currentData().toString();
                else if (column == E::Trigger)
                    cells << QString::number(page.comboAt(row, column)->currentIndex());
                else
                    cells << QString::number(spin(row, column)->value()) +
                                 (spin(row, column)->isEnabled() ? "" : "-");
            }
            cells << (page.checkAt(row, E::Swap)->isChecked() ? "swap" : "no") << (page.checkAt(row, E::BitAccess)->isChecked() ? "bits" : "no")
                  << description(row)->text();
            list << cells.join(' ');
        }
        return list;
    }
    void importWithButton(const QString &path)
    {
        ModalScript script;
        script.onDialog = chooseFile(path);
        QTest::mouseClick(page.pushButton_Import, Qt::LeftButton);
        boxes += script.boxes;
    }

    ToolFolder folder;
    QTemporaryDir dir;
};

TEST_F(EcatCommandSheet, TheImportReadsEachColumnThroughTheRowRules)
{
    const struct Case
    {
        const char *sheetRow;
        const char *row;
    } cases[] = {
        {"[3, '03 读保持寄存器', 100, 4, 1, 500, 300, '是', '否', 'Temp_A']", "3 3 100 4 0 500 300 swap no Temp_A"},
        {"[1, '06 写单个寄存器', 7, 9]", "1 6 7 1- 0 200 100 no no "},
        {"[2, '01 读线圈', 0, 17, '', '', '', '', '']", "2 1 0 17 0 200 100 no bits "},
        {"[2, '15 写多个线圈', 0, 3, 1, 50, 1000, '否', '否']", "2 15 0 3 1 50 1000 no no "},
        {"['', '16 写多个寄存器', '', '', 1, 'x']", "1 16 0 1 1 10 100 no no "},
        {"[1, '16 写多个寄存器', 0, 1, 5]", "1 16 0 1 0 200 100 no no "},
        {"[4, '03 Read holding Reg', 1, 2, 0, 200, 80, 'True', 'False', 'Read_holding_Reg_ID_4']",
         "4 3 1 2 0 200 100 swap no "},
    };
    for (const Case &c : cases) {
        importWithButton(sheet(QStringLiteral("[['heading'], %1]").arg(c.sheetRow)));
        EXPECT_EQ(rows(), QStringList{c.row}) << c.sheetRow;
    }
    EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join(" / "));
}

TEST_F(EcatCommandSheet, TheSlotLimitAMissingCellAndUnknownFunctionsEndOrSkipRows)
{
    page.slotLimit = 3;
    const QString five = "[1, '03 读保持寄存器', 0, 1], [2, '03 读保持寄存器', 0, 1], [3, '03 读保持寄存器', 0, 1], "
                         "[4, '03 读保持寄存器', 0, 1], [5, '03 读保持寄存器', 0, 1]";
    const struct Case
    {
        QString sheetRows;
        QStringList slaves;
    } cases[] = {
        {five, {"1", "2", "3"}},
        {QString(five).replace("[2, '03 读保持寄存器'", "[2, 'no function'"), {"1", "3"}},
        {"[1, '03 读保持寄存器', 0, 1], [2, '03 读保持寄存器', None, 1], [3, '03 读保持寄存器', 0, 1]", {"1"}},
        {"", {}},
    };
    for (const Case &c : cases) {
        importWithButton(sheet("[['heading'], " + c.sheetRows + "]"));
        QStringList slaves;
        for (int row = 0; row < page.tableWidget->rowCount(); ++row)
            slaves << QString::number(spin(row, E::Slave)->value());
        EXPECT_EQ(slaves, c.slaves) << qPrintable(c.sheetRows);
    }
}

TEST_F(EcatCommandSheet, ACancelledDialogOrAFileThatIsNoWorkbookKeepsTheTable)
{
    addRow();
    importWithButton({});
    EXPECT_EQ(page.tableWidget->rowCount(), 1);
    EXPECT_TRUE(boxes.isEmpty());

    QFile text(dir.filePath("notes.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a workbook");
    text.close();
    importWithButton(text.fileName());
    EXPECT_EQ(page.tableWidget->rowCount(), 1);
    EXPECT_EQ(boxes, QStringList{"错误|导入失败"});
}

TEST_F(EcatCommandSheet, TheNewSheetIsTheTemplateOfTheLanguage)
{
    QString target;
    for (int language : {1, 0}) {
        target = dir.filePath(QStringLiteral("mine%1.xlsx").arg(language));
        page.retranslatePage(language);
        ModalScript script;
        script.onDialog = chooseFile(target);
        QTest::mouseClick(page.pushButton_newExcel, Qt::LeftButton);
        EXPECT_TRUE(script.boxes.isEmpty());
        QString output;
        ASSERT_TRUE(runPython("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                              "print(ws.cell(1, 2).value, ws.max_column)\n",
                              {target}, &output));
        EXPECT_EQ(output.trimmed(), language ? "Fun Code 10" : "功能码 10");
    }
    // The blank sheet imports as an empty table.
    addRow();
    importWithButton(target);
    EXPECT_EQ(page.tableWidget->rowCount(), 0);

    folder.remove("Template/ecatmodbusconfig_Zh.xlsx");
    ModalScript script;
    EXPECT_FALSE(EcatCommandSheets::createSheet(page, target));
    EXPECT_EQ(script.boxes, QStringList{"错误|模板文件丢失，创建文件失败"});
    EXPECT_TRUE(QFile::exists(target)) << "the chosen file stays";
}

} // namespace
