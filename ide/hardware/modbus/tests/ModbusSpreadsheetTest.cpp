/*
 * Takes a master's command table out to an xlsx workbook and back, checking what survives the trip
 * and what a refused or failed one leaves behind. Python with openpyxl acts as the second party:
 * it reads what the table exported and writes the sheets the table imports, so a mistake shared by
 * the table's own writer and reader would still show. Rows are set through the cell editors,
 * exported, then imported into another master or the same one. The remaining cases cover sheets of
 * the wrong shape, blank cells, too many rows, undo, an emptied table and a write that fails part
 * way.
 */
#include <foundation/files/tests/FileFaults.h>
#include <frames/tests/ModalAnswerer.h>
#include <hardware/modbus/ModbusFrames.h>
#include <hardware/modbus/ModebusCommamdTableView.h>
#include <platform/xlsx/tests/Openpyxl.h>
#include <project/PLC_Project.h>
#include "ModbusFixture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QStandardItemModel>
#include <MissingPeer.h>

using namespace ModbusColumn;

namespace {

class ModbusSheets : public ModbusFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the Python package is looked for, so a machine
        // without openpyxl reports that reason before a test body runs.
        ModbusFixture::SetUp();
        if (!haveOpenpyxl())
            QUORVANTIS_MISSING_PEER("python3-openpyxl is not installed");
    }
    static QStringList rowValues(ModebusCommamdTableView *table, int row)
    {
        // Column 0, the row number, is left out. Choice cells give their raw codes, so two tables
        // compare equal by what is chosen and not by the label shown.
        QStringList values;
        for (int c = 1; c < Count; ++c)
            values << table->cellRawValue(row, c).toString();
        return values;
    }

    // Writes a sheet with openpyxl: the header row and the given rows, each a list of cell texts.
    QString writeSheet(const QString &name, const QList<QStringList> &rows, int columns = 12)
    {
        // Each row travels to the script as one argument with its cells joined by a bar, so a cell
        // text must not hold a bar itself. An empty text writes no cell at all, which is how a
        // test leaves a column blank. The header takes sheet row 1, so the first given row lands
        // in row 2.
        const QString path = temp.filePath(name);
        QStringList lines;
        for (const QStringList &row : rows)
            lines << row.join(QLatin1Char('|'));
        QString output;
        const bool ok = runPython(QStringLiteral(
            "import sys, openpyxl\n"
            "wb = openpyxl.Workbook(); ws = wb.active\n"
            "n = int(sys.argv[2])\n"
            "for c in range(1, n + 1): ws.cell(row=1, column=c, value='h%d' % c)\n"
            "for r, line in enumerate(sys.argv[3:]):\n"
            "    for c, v in enumerate(line.split('|')):\n"
            "        if v: ws.cell(row=r + 2, column=c + 1, value=v)\n"
            "wb.save(sys.argv[1])\n"), QStringList{path, QString::number(columns)} + lines, &output);
        EXPECT_TRUE(ok) << output.toStdString();
        return path;
    }

};

TEST_F(ModbusSheets, ExportedTableReadsBackAndImportsToTheSameCommands)
{
    ModbusConfig master(plc, true);
    ModebusCommamdTableView *table = master.commandTable();
    choose(table, 0, FunctionCode, 3);
    edit(table, 0, Quantity, "10");
    edit(table, 0, Mapping, "D100");
    edit(table, 0, SlaveRegister, "500");
    choose(table, 0, TriggerMode, 1);
    edit(table, 0, TriggerCondition, "M10");
    choose(table, 0, SwapBytes, 1);
    table->addRow();
    choose(table, 1, FunctionCode, 16);
    edit(table, 1, Mapping, "D200");
    // The switch to hex comes before the snapshot and the export, so both carry register 500 as
    // H1F4.
    master.on_radioButtonHex_toggled(true);
    const QList<QStringList> before{rowValues(table, 0), rowValues(table, 1)};
    const QString path = temp.filePath("tcp.xlsx");
    ASSERT_TRUE(table->exportToFile(path));

    QString output;
    ASSERT_TRUE(runPython(QStringLiteral(
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "print(ws.max_column, ws.max_row)\n"
        "print('|'.join(str(ws.cell(row=1, column=c).value) for c in range(1, 13)))\n"
        "print('|'.join(str(ws.cell(row=2, column=c).value) for c in range(1, 13)))\n"
        "for v in sorted(ws.data_validations.dataValidation, key=lambda v: str(v.sqref)):\n"
        "    print(v.type, v.sqref, v.formula1)\n"), {path}, &output)) << output.toStdString();
    // The script prints the sheet size, the header, the first command and then one line per
    // drop-down list, sorted by cell range. That order is what the fixed indices below rely on.
    const QStringList lines = output.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 6) << output.toStdString();
    EXPECT_EQ(lines[0], "12 3");
    EXPECT_EQ(lines[1], "Ip Address|Port|Slave ID|Function Code|Slave Register|Quantity|Mapping Address|Timeout(ms)|"
                        "Status|Trigger Mode|Trigger Condition|Swap Bytes");
    // The empty status has to come back as an empty text, because a cell without a value would
    // print None here. Quantity 10 from D100 gives the range D0100..D0109.
    EXPECT_EQ(lines[2].toStdString(), "192.168.0.1|502|0|Read Register (03)|H1F4|10|D0100..D0109|500||External Trigger|M10|True");
    // Two commands fill sheet rows 2 and 3, while the lists reach row 4, one row past the last
    // command.
    EXPECT_EQ(lines[3], "list D2:D4 \"Read Coil (01),Read Discrete Coil (02),Read Register (03),Read Input Register (04),"
                        "Write Single Coil (05),Write Single Register (06),Write Coil (15),Write Register (16)\"");
    EXPECT_TRUE(lines[4].startsWith("list J2:J4 \"Loop Trigger(ms),External Trigger,")) << lines[4].toStdString();
    EXPECT_EQ(lines[5], "list L2:L4 \"False,True\"");

    ModbusConfig other(plc, true);
    ModebusCommamdTableView *copy = other.commandTable();
    // The snapshot holds registers in hex, so the importing master is switched to hex too before
    // its rows are compared with it.
    other.on_radioButtonHex_toggled(true);
    ASSERT_TRUE(copy->importFromFile(path));
    ASSERT_EQ(copy->model()->rowCount(), 2);
    EXPECT_EQ(rowValues(copy, 0), before[0]);
    EXPECT_EQ(rowValues(copy, 1), before[1]);
}

TEST_F(ModbusSheets, SerialFormatSurvives)
{
    ModbusConfig com(plc, false);
    // Format is a column of the serial master, so the TCP round trip above cannot cover it. A
    // value other than the default 0 shows that it was really read back.
    choose(com.commandTable(), 0, Format, 1);
    const QString path = temp.filePath("com.xlsx");
    ASSERT_TRUE(com.commandTable()->exportToFile(path));
    ModbusConfig back(plc, false);
    ASSERT_TRUE(back.commandTable()->importFromFile(path));
    EXPECT_EQ(back.commandTable()->cellRawValue(0, Format).toInt(), 1);
}

TEST_F(ModbusSheets, ImportEdgesAndUndo)
{
    ModbusConfig master(plc, true);
    ModebusCommamdTableView *table = master.commandTable();
    edit(table, 0, Mapping, "D7");
    // The bound variable and its word count are kept as roles on the row's first cell, not as
    // columns. They are set here to see that an import drops them and an undo brings them back.
    table->model()->setData(table->model()->index(0, 0), "Bound", ModbusRole::Variable);
    table->model()->setData(table->model()->index(0, 0), 3, ModbusRole::WordCount);

    {
        ModalAnswerer answerer;
        // A TCP sheet has 12 columns, so 13 are refused. Both failures must leave the table as it
        // was, which the mapping D0007 confirms afterwards.
        EXPECT_FALSE(table->importFromFile(writeSheet("wide.xlsx", {{"1.2.3.4"}}, 13)));
        EXPECT_FALSE(table->importFromFile(temp.filePath("missing.xlsx")));
        EXPECT_EQ(answerer.texts,
                  QStringList({"Error|open excel failed, not correct columns", "Error|open excel failed"}));
    }
    EXPECT_EQ(table->cellRawValue(0, Mapping).toString(), "D0007");

    // The function label is matched without regard to case, and the blank cells take the defaults
    // of a new row.
    const QString lower = writeSheet("lower.xlsx", {{"", "", "", "read register (03)", "", "", "", "", "", "", "", ""}});
    ASSERT_TRUE(table->importFromFile(lower));
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(table->cellRawValue(0, FunctionCode).toInt(), 3);
    EXPECT_EQ(table->cellRawValue(0, Ip).toString(), "192.168.0.1");
    EXPECT_EQ(table->cellRawValue(0, Timeout).toString(), "500");
    EXPECT_FALSE(table->model()->index(0, 0).data(ModbusRole::Variable).isValid());

    // One undo brings back the replaced row whole, its roles included.
    table->undoStack()->undo();
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(table->cellRawValue(0, Mapping).toString(), "D0007");
    EXPECT_EQ(table->model()->index(0, 0).data(ModbusRole::Variable).toString(), "Bound");
    EXPECT_EQ(table->model()->index(0, 0).data(ModbusRole::WordCount).toInt(), 3);

    // A sheet with a header and no commands is a valid import that empties the table, not an
    // error.
    ASSERT_TRUE(table->importFromFile(writeSheet("header.xlsx", {}, 12)));
    EXPECT_EQ(table->model()->rowCount(), 0);

    // Of 100 rows the table keeps its limit of 64, and the message names the 36 left out.
    QList<QStringList> many;
    for (int i = 0; i < 100; ++i)
        many << QStringList{QStringLiteral("10.0.0.%1").arg(i % 250)};
    {
        ModalAnswerer answerer;
        ASSERT_TRUE(table->importFromFile(writeSheet("many.xlsx", many)));
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_TRUE(answerer.texts[0].contains("36")) << answerer.texts[0].toStdString();
    }
    EXPECT_EQ(table->model()->rowCount(), 64);
}

TEST_F(ModbusSheets, ExportingAnEmptyTableAddsTheDefaultRow)
{
    ModbusConfig master(plc, true);
    ModebusCommamdTableView *table = master.commandTable();
    // Deleting acts on the current row, so the row is made current first. The export then puts one
    // default row into the emptied table.
    table->setCurrentIndex(table->model()->index(0, 0));
    table->deleteCurrentRow();
    ASSERT_TRUE(table->exportToFile(temp.filePath("empty.xlsx")));
    EXPECT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(table->cellRawValue(0, Ip).toString(), "192.168.0.1");
}

// A failed export says so and leaves the file that was there.
TEST_F(ModbusSheets, AFailedExportKeepsThePreviousFile)
{
    ModbusConfig master(plc, true);
    const QString path = temp.filePath("commands.xlsx");
    QFile previous(path);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("the user's own workbook");
    previous.close();
    {
        // The limit lasts for this block alone, so the export meets it while the reading back
        // below does not.
        const FileSizeLimit full(16);
        EXPECT_FALSE(master.commandTable()->exportToFile(path));
    }
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), "the user's own workbook");
}

} // namespace
