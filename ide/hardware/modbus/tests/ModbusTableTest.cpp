/*
 * Drives the Modbus master frames through their command table and checks cells, rows, undo,
 * project XML, download data and register reservations. Cells are set by the fixture's edit and
 * choose helpers where the result matters, and by real mouse and key events where the way of
 * typing matters. A committed cell passes its validity rule, may rewrite dependent cells, claims
 * registers in the PLC's map service and adds an undo step. The PLC and its map service are shared
 * by the frames of one test, so the order in which rows claim registers decides which of them is
 * refused. The last tests put the frames into windows and take them out again before those windows
 * are destroyed.
 */
#include <frames/tests/FrameContent.h>
#include <frames/tests/ModalAnswerer.h>
#include <hardware/modbus/ModbusFrames.h>
#include <hardware/modbus/ModebusCommamdTableView.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <plcmodel/BuildMessage.h>
#include <project/PLC_Project.h>
#include "ModbusFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDataStream>
#include <QDomDocument>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <frames/tests/Screenshot.h>

#include <app/HorizontalTabWidget.h>
#include <foundation/widgets/IpAddressEdit.h>
#include <foundation/widgets/PendingEntry.h>
#include <foundation/widgets/tests/RuledFieldWalk.h>

#include <functional>

using namespace ModbusColumn;
namespace K = PLC_TypeKind;

namespace {

// Owns the frames a test opens, so a test may hold several masters on the same PLC and keep plain
// pointers to them until it ends.
class ModbusTable : public ModbusFixture
{
protected:

    ModbusConfig *frame(bool tcp)
    {
        // The vector may move its owning pointers as it grows, but the frames themselves stay
        // where they are, so pointers returned earlier remain valid.
        frames.push_back(std::make_unique<ModbusConfig>(plc, tcp));
        return frames.back().get();
    }

    static QStringList visibleHeaders(ModebusCommamdTableView *table)
    {
        // Labels come in the model's column order, skipping the hidden columns, so a comparison
        // with a list checks both the order and which columns are shown.
        QStringList labels;
        for (int c = 0; c < Count; ++c)
            if (!table->isColumnHidden(c))
                labels << table->model()->headerData(c, Qt::Horizontal).toString();
        return labels;
    }

    static QString text(ModebusCommamdTableView *table, int row, int column)
    {
        // A choice cell gives its stored code here, not its label; a text cell gives the text it
        // holds.
        return table->cellRawValue(row, column).toString();
    }

    std::vector<std::unique_ptr<ModbusConfig>> frames;
};

TEST_F(ModbusTable, ColumnsOfEachKindCollapsedAndExpanded)
{
    struct Case
    {
        bool tcp;
        QStringList collapsed;
        QStringList added;
    };
    // The first list is exact. The second holds the columns that expanding adds, checked without
    // regard to their order.
    const Case cases[] = {
        {true,
         {"No.", "Ip Address", "Function Code", "Slave Register", "Quantity", "Mapping Address", "Timeout(ms)"},
         {"Port", "Slave ID", "Status", "Trigger Mode", "Trigger Condition", "Swap Bytes"}},
        {false,
         {"No.", "Com Port", "Slave ID", "Function Code", "Slave Register", "Quantity", "Mapping Address", "Timeout(ms)"},
         {"Status", "Trigger Mode", "Trigger Condition", "Swap Bytes", "Format"}},
    };
    for (const Case &c : cases) {
        ModbusConfig *f = frame(c.tcp);
        ModebusCommamdTableView *table = f->commandTable();
        EXPECT_EQ(visibleHeaders(table), c.collapsed) << c.tcp;
        f->on_btnCollapse_clicked();
        const QStringList expanded = visibleHeaders(table);
        for (const QString &label : c.added)
            EXPECT_TRUE(expanded.contains(label)) << label.toStdString();
        // The size check catches a column shown by mistake that neither list names. For TCP 7 and
        // 6 make 13, for the serial master 8 and 5 make 13.
        EXPECT_EQ(expanded.size(), c.collapsed.size() + c.added.size());
        EXPECT_EQ(table->model()->rowCount(), 1);
        // Showing or hiding columns is a matter of display and must not become an undo step.
        EXPECT_FALSE(f->findChild<QWidget *>(QStringLiteral("btnUndo"))->isEnabled());
    }
}

TEST_F(ModbusTable, NewRowsHoldTheirDefaults)
{
    ModebusCommamdTableView *tcp = frame(true)->commandTable();
    EXPECT_EQ(text(tcp, 0, Ip), "192.168.0.1");
    EXPECT_EQ(text(tcp, 0, Port), "502");
    EXPECT_EQ(text(tcp, 0, SlaveId), "0");
    EXPECT_EQ(tcp->cellRawValue(0, FunctionCode).toInt(), 1);
    EXPECT_EQ(text(tcp, 0, Quantity), "1");
    EXPECT_EQ(text(tcp, 0, Timeout), "500");
    EXPECT_EQ(text(tcp, 0, TriggerCondition), "100");
    // The timeout is also published under the user role, which must agree with the cell's raw
    // value.
    EXPECT_EQ(tcp->model()->data(tcp->model()->index(0, Timeout), Qt::UserRole).toString(), "500");

    ModebusCommamdTableView *com = frame(false)->commandTable();
    EXPECT_EQ(text(com, 0, ComPort), "COM1");
    EXPECT_EQ(text(com, 0, SlaveId), "1");
    // A new serial row takes the slave number after the previous row's, so 7 is followed by 8.
    edit(com, 0, SlaveId, "7");
    com->addRow();
    EXPECT_EQ(text(com, 1, SlaveId), "8");
}

TEST_F(ModbusTable, FunctionCodeSetsQuantityLimitsAndTriggerModes)
{
    ModebusCommamdTableView *table = frame(true)->commandTable();
    ValivdLineEdit *quantity = table->lineEdit(0, Quantity);
    QComboBox *mode = table->comboBox(0, TriggerMode);
    // Trigger modes that do not fit the function stay in the combo box and are hidden in its popup
    // list, so findData still finds them and their visibility has to be asked of the list view.
    auto *list = qobject_cast<QListView *>(mode->view());

    // Function 5 writes one coil, so its quantity can be nothing but 1 and the validator must not
    // accept 2.
    choose(table, 0, FunctionCode, 5);
    EXPECT_EQ(quantity->toolTip(), "1");
    EXPECT_EQ(quantity->text(), "1");
    // The validator takes its text and cursor position by reference and may change them, so both
    // need to be variables.
    QString two = QStringLiteral("2");
    int pos = 0;
    EXPECT_NE(quantity->validator()->validate(two, pos), QValidator::Acceptable);
    EXPECT_FALSE(list->isRowHidden(mode->findData(4)));
    choose(table, 0, TriggerMode, 4);
    EXPECT_EQ(table->triggerStack(0)->currentIndex(), 1);

    // Trigger mode 4 belongs to the write functions. Going from function 5 to the read function 3
    // while it is chosen must hide it, set the mode back to 0 and turn the condition cell back to
    // its first page.
    choose(table, 0, FunctionCode, 3);
    EXPECT_EQ(quantity->toolTip(), "1-200");
    EXPECT_EQ(mode->currentData().toInt(), 0);
    EXPECT_TRUE(list->isRowHidden(mode->findData(4)));
    EXPECT_EQ(table->triggerStack(0)->currentIndex(), 0);

    choose(table, 0, FunctionCode, 16);
    EXPECT_FALSE(list->isRowHidden(mode->findData(4)));

    // Pairs of trigger mode and the page of the condition cell it shows. Going 1, 5, 0 makes each
    // step change the page, so a page left over from the step before cannot pass.
    const std::pair<int, int> pages[] = {{1, 2}, {5, 1}, {0, 0}};
    for (const auto &page : pages) {
        choose(table, 0, TriggerMode, page.first);
        EXPECT_EQ(table->triggerStack(0)->currentIndex(), page.second) << page.first;
    }
}

TEST_F(ModbusTable, MappingAddressFollowsFunctionAndQuantity)
{
    struct Case
    {
        int function;
        const char *quantity;
        const char *typed;
        const char *committed;
        bool valid;
    };
    // Registers hold 16 bits, so a bit function needs its quantity divided by 16 and rounded up:
    // 20 coils take 2 registers, 17 take 2 and 10 take 1. A register function takes one for each
    // unit. The end of a typed range is ignored and worked out again, so D100..D5 becomes
    // D0100..D0101. A text that is refused stays in the cell as typed.
    const Case cases[] = {
        {3, "10", "d100", "D0100..D0109", true}, {1, "20", "d100", "D0100..D0101", true},
        {1, "17", "D100..D5", "D0100..D0101", true}, {1, "10", "D100", "D0100", true},
        {5, "1", " d100 ", "D0100", true},       {3, "1", "D", "D", false},
        {3, "1", "M100", "M100", false},          {3, "1", "D99999", "D99999", false},
    };
    ModebusCommamdTableView *table = frame(true)->commandTable();
    for (const Case &c : cases) {
        // Function and quantity are set before the mapping, because the range written at the
        // mapping's commit is worked out from them.
        choose(table, 0, FunctionCode, c.function);
        edit(table, 0, Quantity, c.quantity);
        edit(table, 0, Mapping, c.typed);
        EXPECT_EQ(text(table, 0, Mapping), c.committed) << c.typed;
        EXPECT_EQ(table->lineEdit(0, Mapping)->valid, c.valid) << c.typed;
    }

    // A new quantity rewrites the range in the same undo step.
    choose(table, 0, FunctionCode, 3);
    edit(table, 0, Quantity, "10");
    edit(table, 0, Mapping, "D100");
    // The count is taken after the setup edits, so the check below sees the steps of the quantity
    // change alone. Two cells change, yet one undo must restore both.
    const int steps = table->undoStack()->count();
    edit(table, 0, Quantity, "4");
    EXPECT_EQ(text(table, 0, Mapping), "D0100..D0103");
    EXPECT_EQ(table->undoStack()->count(), steps + 1);
    table->undoStack()->undo();
    EXPECT_EQ(text(table, 0, Quantity), "10");
    EXPECT_EQ(text(table, 0, Mapping), "D0100..D0109");
}

TEST_F(ModbusTable, CellChecks)
{
    // One variable sits at an M address and one at an X input, so the trigger checks below can
    // tell a usable variable from one that is not.
    for (const auto &declared : {std::make_pair("Start", "M10"), std::make_pair("Input", "X0")}) {
        auto variable = std::make_shared<PLC_Var>(plc, QString::fromLatin1(declared.first), PLC_DataType(K::Bool));
        variable->setAddress(QString::fromLatin1(declared.second));
        plc->globalVars.push_back(variable);
    }
    struct Case
    {
        int column;
        const char *typed;
        bool valid;
        bool red;
    };
    // Valid and red are separate: an empty cell is not valid but is not marked either, while a
    // wrong text is both invalid and red. The address rule also has an upper bound, so D20 passes
    // and D9999 does not.
    const Case cases[] = {
        {Ip, "10.0.0", false, true},   {Ip, "", false, false},       {Ip, "10.0.0.7", true, false},
        {Port, "65535", true, false},  {Port, "70000", false, true}, {SlaveId, "255", true, false},
        {SlaveId, "300", false, true}, {Status, "D", false, true},   {Status, "D20", true, false},
        {Status, "D9999", false, true}, {Status, "", false, false},
        {Timeout, "99999", true, false},
    };
    // One row serves all the cases in turn, so each edit must also clear the mark left by the edit
    // before it.
    ModebusCommamdTableView *table = frame(true)->commandTable();
    for (const Case &c : cases) {
        edit(table, 0, c.column, c.typed);
        ValivdLineEdit *line = table->lineEdit(0, c.column);
        EXPECT_EQ(line->valid, c.valid) << c.column << " " << c.typed;
        EXPECT_EQ(line->styleSheet().contains("red"), c.red) << c.column << " " << c.typed;
    }
    // A trigger may not be an X input, either by its address or through a variable placed there.
    // Variable names match without regard to case, and the completions offer just the variables
    // that would be accepted.
    EXPECT_FALSE(TriggerConditionDelegate::isValidTriggerAddress(plc, "$Input"));
    EXPECT_TRUE(TriggerConditionDelegate::isValidTriggerAddress(plc, "$start"));
    EXPECT_FALSE(TriggerConditionDelegate::isValidTriggerAddress(plc, "X0"));
    EXPECT_TRUE(TriggerConditionDelegate::isValidTriggerAddress(plc, "M10"));
    EXPECT_EQ(TriggerConditionDelegate::triggerCompletions(plc), QStringList{"$Start"});

    // A serial line addresses 1 to 247.
    ModebusCommamdTableView *com = frame(false)->commandTable();
    edit(com, 0, SlaveId, "248");
    EXPECT_FALSE(com->lineEdit(0, SlaveId)->valid);
}

TEST_F(ModbusTable, UnchangedCommitRecordsNothingAndHexDisplayIsOneStepPerRow)
{
    ModbusConfig *f = frame(true);
    ModebusCommamdTableView *table = f->commandTable();
    // Committing the text the cell already holds must leave the undo stack untouched, or leaving a
    // cell would fill the stack with empty steps.
    edit(table, 0, Timeout, "500");
    EXPECT_EQ(table->undoStack()->count(), 0);
    edit(table, 0, SlaveRegister, "500");
    table->addRow();
    table->addRow();
    edit(table, 2, SlaveRegister, "31");
    // Three rows exist and two hold a register, so each switch of the display adds two steps: two
    // for hex and two more for decimal. The empty register in the middle row stays empty and adds
    // none.
    const int before = table->undoStack()->count();
    f->findChild<QRadioButton *>(QStringLiteral("radioButtonHex"))->setChecked(true);
    EXPECT_EQ(text(table, 0, SlaveRegister), "H1F4");
    EXPECT_EQ(text(table, 1, SlaveRegister), "");
    EXPECT_EQ(text(table, 2, SlaveRegister), "H1F");
    // The hint for the allowed range follows the display, so its upper end 65535 is written as
    // FFFF.
    EXPECT_EQ(table->lineEdit(0, SlaveRegister)->toolTip(), "1-FFFF");
    EXPECT_EQ(table->undoStack()->count(), before + 2);
    f->findChild<QRadioButton *>(QStringLiteral("radioButtonDec"))->setChecked(true);
    EXPECT_EQ(text(table, 0, SlaveRegister), "500");
    EXPECT_EQ(table->undoStack()->count(), before + 4);
}

TEST_F(ModbusTable, RowLimitClipboardAndDelete)
{
    ModbusConfig *f = frame(true);
    ModebusCommamdTableView *table = f->commandTable();
    edit(table, 0, SlaveRegister, "31");
    table->setCurrentIndex(table->model()->index(0, 0));
    // The register is shown as H1F when the row is copied, yet the clipboard must carry the
    // decimal 31. That keeps a copied row independent of how the table that receives it shows
    // registers.
    f->findChild<QRadioButton *>(QStringLiteral("radioButtonHex"))->setChecked(true);
    table->copyCurrentRow();
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime->hasFormat("MODBUSCOPY_TCP"));
    QByteArray bytes = mime->data("MODBUSCOPY_TCP");
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    // The reading stream must use the same format version as the writing one, otherwise the values
    // that follow could be decoded wrongly.
    stream.setVersion(19);
    qint32 count = 0;
    stream >> count;
    // The count covers the row number column too, so a value's position equals its column number.
    // The row number itself travels as an invalid value, since the row that is pasted gets its
    // own.
    EXPECT_EQ(count, 15);
    QList<QVariant> values;
    for (int i = 0; i < count; ++i) {
        QVariant v;
        stream >> v;
        values << v;
    }
    EXPECT_FALSE(values[0].isValid());
    EXPECT_EQ(values[SlaveRegister].toString(), "31");
    EXPECT_EQ(values[FunctionCode].toInt(), 1);

    // Across kinds the paste entry is off.
    ModebusCommamdTableView *com = frame(false)->commandTable();
    // The menu is handed over to the caller, so it is held in an owning pointer here. Paste is its
    // last entry.
    std::unique_ptr<QMenu> menu(com->createContextMenu());
    EXPECT_FALSE(menu->actions().last()->isEnabled());
    // The call is made directly as well, since a disabled menu entry alone does not stop the
    // keyboard shortcut's way in.
    com->pasteRow();
    EXPECT_EQ(com->model()->rowCount(), 1);

    // Stopping at 63 leaves room for exactly one paste. The second paste does nothing and shows no
    // message, while adding or inserting past 64 tells the user.
    while (table->model()->rowCount() < 63)
        table->addRow();
    table->pasteRow();
    ASSERT_EQ(table->model()->rowCount(), 64);
    EXPECT_EQ(text(table, 63, SlaveRegister), "H1F");
    EXPECT_EQ(table->currentIndex().row(), 63);
    table->pasteRow();
    EXPECT_EQ(table->model()->rowCount(), 64);
    {
        ModalAnswerer answerer;
        table->addRow();
        table->insertRowAtCurrent();
        EXPECT_EQ(answerer.texts, QStringList({"info|Max rows is 64", "info|Max rows is 64"}));
    }
    EXPECT_EQ(table->model()->rowCount(), 64);
    // This undo must take back the successful paste. Had one of the refused calls recorded a step,
    // the table would still hold 64 rows.
    table->undoStack()->undo();
    EXPECT_EQ(table->model()->rowCount(), 63);
    table->setCurrentIndex(table->model()->index(10, 0));
    table->insertRowAtCurrent();
    EXPECT_EQ(table->model()->rowCount(), 64);
    // The first column shows the row's position counted from 1, so the row inserted at index 10
    // shows 11.
    EXPECT_EQ(table->model()->index(10, 0).data().toInt(), 11);

    ModebusCommamdTableView *single = frame(true)->commandTable();
    edit(single, 0, Mapping, "D7");
    single->setCurrentIndex(single->model()->index(0, 0));
    // Deleting the last remaining row is allowed. It leaves an empty table without a current cell,
    // and one undo brings the row back with its mapping.
    single->deleteCurrentRow();
    EXPECT_EQ(single->model()->rowCount(), 0);
    EXPECT_FALSE(single->currentIndex().isValid());
    single->undoStack()->undo();
    ASSERT_EQ(single->model()->rowCount(), 1);
    EXPECT_EQ(text(single, 0, Mapping), "D0007");

    // The undo keys are taken even with nothing to do.
    QKeyEvent undoKey(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    // This table has no frame and an empty undo stack. The key must still be accepted, or it would
    // travel on to a parent widget.
    ModebusCommamdTableView fresh;
    QApplication::sendEvent(&fresh, &undoKey);
    EXPECT_TRUE(undoKey.isAccepted());
}

TEST_F(ModbusTable, HeaderBecomesResizableAfterFirstShow)
{
    ModbusConfig *f = frame(true);
    f->show();
    ModebusCommamdTableView *table = f->commandTable();
    // The header changes its mode some time after the show, so the wait runs the event loop until
    // it has happened and fails after ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([table] {
        return table->horizontalHeader()->sectionResizeMode(5) == QHeaderView::Interactive;
    }, 10000));
}

TEST_F(ModbusTable, ProjectElementAndDownloadSection)
{
    ModbusConfig *f = frame(true);
    ModebusCommamdTableView *table = f->commandTable();
    edit(table, 0, Ip, "10.0.0.7");
    choose(table, 0, FunctionCode, 3);
    edit(table, 0, Quantity, "10");
    edit(table, 0, Mapping, "D100");
    edit(table, 0, SlaveRegister, "500");
    table->addRow();
    // The second row gets a short address and a port above 65535, so the same table shows what
    // saving, downloading and building each do with faulty cells.
    edit(table, 1, Ip, "10.0.1");
    edit(table, 1, Port, "70000");
    table->model()->setData(table->model()->index(0, 0), "Var1", ModbusRole::Variable);
    table->model()->setData(table->model()->index(0, 0), 10, ModbusRole::WordCount);
    // The display is switched to hex before saving, so the decimal 500 found below shows that
    // neither the project nor the download depends on the display.
    f->findChild<QRadioButton *>(QStringLiteral("radioButtonHex"))->setChecked(true);

    QDomDocument doc;
    QDomElement element = doc.createElement("Modbus_Tcp");
    doc.appendChild(element);
    f->save(&doc, &element);
    EXPECT_EQ(element.attribute("AI_VAR_TAB"), "ModbusTcp_var");
    QDomElement first = element.firstChildElement("modubus_command").firstChildElement("config");
    EXPECT_EQ(first.attribute("IP"), "10.0.0.7");
    EXPECT_EQ(first.attribute("REG"), "500");
    EXPECT_EQ(first.attribute("MAP"), "D0100..D0109");
    EXPECT_EQ(first.attribute("VARIABLE"), "Var1");
    // Optional values are written just when they are present: the first row has a variable but no
    // status variable, and the second has neither. The columns of the serial master are left out
    // of a TCP element.
    EXPECT_EQ(first.attribute("WORD_COUNT"), "10");
    EXPECT_FALSE(first.hasAttribute("STATUS_VAR"));
    EXPECT_FALSE(first.hasAttribute("COM_ID"));
    EXPECT_FALSE(first.hasAttribute("FORMAT"));
    QDomElement second = first.nextSiblingElement("config");
    EXPECT_EQ(second.attribute("SLOT"), "1");
    EXPECT_FALSE(second.hasAttribute("VARIABLE"));
    // The faulty text stays in the project file and shows red again on reading.
    EXPECT_EQ(second.attribute("PORT"), "70000");

    const int size = f->prepareDownloadData();
    // The returned size must match the buffer, because both are used together to send the section.
    ASSERT_EQ(size, f->downloadBuffer().size());
    const QByteArray section = f->downloadBuffer();
    EXPECT_FALSE(section.startsWith("<?xml"));
    EXPECT_TRUE(section.startsWith("<modubus_TCP>\n<config "));
    EXPECT_TRUE(section.endsWith("</modubus_TCP>\n"));
    // In the download a complete address is padded to three digits in each part, while the short
    // one passes as it was typed. A faulty port is sent empty, and a mapping is reduced to its
    // first register, D0100.
    EXPECT_TRUE(section.contains("IP=\"010.000.000.007\""));
    EXPECT_TRUE(section.contains("IP=\"10.0.1\""));
    EXPECT_TRUE(section.contains("REG=\"500\""));
    EXPECT_TRUE(section.contains("MAP=\"D0100\""));
    EXPECT_TRUE(section.contains("PORT=\"\""));
    EXPECT_TRUE(section.contains("TIME_OUT=\"500\""));
    bool failed = false;
    const QString report = f->compile(&failed, plc, 0);
    EXPECT_FALSE(failed) << report.toStdString();  // row 2 has no mapping address

    edit(table, 1, Mapping, "D300");
    // Once the second row has a mapping its faulty cells count. Findings are separated by line
    // breaks, so one break means two findings, the address and the port.
    EXPECT_EQ(f->compile(&failed, plc, 0).count('\n') + 1, 2) << f->compile(&failed, plc, 0).toStdString();
    EXPECT_TRUE(failed);
    EXPECT_TRUE(f->compile(&failed, plc, 0).contains("row 2, Port"));

    // The new frame shows registers in decimal, so 500 appears although the saving frame showed
    // hex. The faulty port comes back as saved and is marked red again.
    ModbusConfig *reopened = frame(true);
    reopened->open(element);
    ModebusCommamdTableView *copy = reopened->commandTable();
    ASSERT_EQ(copy->model()->rowCount(), 2);
    EXPECT_EQ(text(copy, 0, SlaveRegister), "500");
    EXPECT_EQ(copy->cellRawValue(0, FunctionCode).toInt(), 3);
    EXPECT_EQ(text(copy, 0, Mapping), "D0100..D0109");
    EXPECT_EQ(copy->model()->index(0, 0).data(ModbusRole::Variable).toString(), "Var1");
    EXPECT_EQ(text(copy, 1, Port), "70000");
    EXPECT_TRUE(copy->lineEdit(1, Port)->styleSheet().contains("red"));
    // Loading a project is not something the user can undo, so the stack starts empty.
    EXPECT_EQ(copy->undoStack()->count(), 0);
}

TEST_F(ModbusTable, SerialSectionAndLoadLimits)
{
    ModbusConfig *com = frame(false);
    ModebusCommamdTableView *table = com->commandTable();
    choose(table, 0, Format, 1);
    QDomDocument doc;
    QDomElement element = doc.createElement("Modbus_COM");
    // A name made of spaces counts as no name, and the serial master's default is saved in its
    // place.
    com->setVarTabName("  ");
    com->save(&doc, &element);
    EXPECT_EQ(element.attribute("AI_VAR_TAB"), "ModbusMB_Var");
    const QDomElement config = element.firstChildElement("modubus_command").firstChildElement("config");
    EXPECT_FALSE(config.hasAttribute("IP"));
    EXPECT_FALSE(config.hasAttribute("PORT"));
    EXPECT_EQ(config.attribute("COM_ID"), "COM1");
    EXPECT_EQ(config.attribute("FORMAT"), "1");
    com->prepareDownloadData();
    EXPECT_TRUE(com->downloadBuffer().startsWith("<modubus_MB>\n"));

    // An empty table downloads as its root alone.
    ModbusConfig *tcp = frame(true);
    tcp->commandTable()->setCurrentIndex(tcp->commandTable()->model()->index(0, 0));
    tcp->commandTable()->deleteCurrentRow();
    tcp->prepareDownloadData();
    EXPECT_EQ(tcp->downloadBuffer(), QByteArray("<modubus_TCP/>\n"));

    QDomDocument many;
    QDomElement root = many.createElement("Modbus_Tcp");
    root.setAttribute("AI_VAR_TAB", "");
    QDomElement list = many.createElement("modubus_command");
    root.appendChild(list);
    for (int i = 0; i < 70; ++i) {
        QDomElement c = many.createElement("config");
        c.setAttribute("ID", QString::number(i % 200));
        list.appendChild(c);
    }
    // The result is the number of commands left out: 70 in the element less the 64 that fit gives
    // 6. The first 64 are kept in order, so the last row holds number 63.
    EXPECT_EQ(tcp->commandTable()->loadCommands(root), 6);
    EXPECT_EQ(tcp->commandTable()->model()->rowCount(), 64);
    EXPECT_EQ(text(tcp->commandTable(), 63, SlaveId), "63");
    // The element has an empty table name, and opening it must restore the default and not leave
    // the name blank.
    tcp->open(root);
    EXPECT_EQ(tcp->varTabName(), "ModbusTcp_var");
    // An element without a command list still opens with one default row, unlike a table the user
    // has emptied.
    QDomElement none = many.createElement("Modbus_Tcp");
    tcp->open(none);
    ASSERT_EQ(tcp->commandTable()->model()->rowCount(), 1);
    EXPECT_EQ(text(tcp->commandTable(), 0, Ip), "192.168.0.1");
}

TEST_F(ModbusTable, FrameDownloadResultsAndTabs)
{
    ModbusConfig *f = frame(true);
    EXPECT_EQ(f->protocolName(), "MTMASTER");
    EXPECT_TRUE(f->isDownloadable());
    EXPECT_FALSE(f->storedAsWorkspaceFrame());
    EXPECT_EQ(f->uploadFromDevice(), -1);
    EXPECT_EQ(f->downloadToDevice(), 2);  // the PLC has no link
    // The same call is made again with a connection set, so the two results tell a missing link
    // apart from what follows once there is one.
    plc->setConnection(1, {QStringLiteral("127.0.0.1")});
    EXPECT_EQ(f->downloadToDevice(), 128);
    // The tool bar acts on commands, so it is disabled on the second page and must come back with
    // the first.
    f->tabs()->setCurrentIndex(1);
    EXPECT_FALSE(f->toolBarRow()->isEnabled());
    f->tabs()->setCurrentIndex(0);
    EXPECT_TRUE(f->toolBarRow()->isEnabled());
}

} // namespace

namespace {

TEST_F(ModbusTable, RowsReserveTheirRegistersInTheMapService)
{
    ModbusConfig *f = frame(true);
    ModebusCommamdTableView *table = f->commandTable();
    choose(table, 0, FunctionCode, 3);
    edit(table, 0, Quantity, "10");
    edit(table, 0, Mapping, "D100");
    table->addRow();
    choose(table, 1, FunctionCode, 3);
    edit(table, 1, Quantity, "2");
    // Two registers from D105 would be D105 and D106, inside the first row's D100 to D109. The
    // mapping is refused, marked red and explained in the tip.
    edit(table, 1, Mapping, "D105");
    ValivdLineEdit *second = table->lineEdit(1, Mapping);
    EXPECT_FALSE(second->valid);
    EXPECT_TRUE(second->styleSheet().contains("red"));
    EXPECT_FALSE(second->toolTip().isEmpty());
    // A refused mapping does not block the rest of its row: the status register is reserved on its
    // own.
    edit(table, 1, Status, "D300");

    EXPECT_EQ(bindings(), QStringList({"modbus_tcp_master/0/map=D100..D109", "modbus_tcp_master/1/status=D300"}));

    // The first row goes: the second takes instance 0 and its range is free now.
    table->setCurrentIndex(table->model()->index(0, 0));
    // Deleting a row renumbers those below it, so their reservations move to the new number. The
    // mapping refused before is tried again at the same time and now finds D105 and D106 free.
    table->deleteCurrentRow();
    EXPECT_EQ(bindings(), QStringList({"modbus_tcp_master/0/map=D105..D106", "modbus_tcp_master/0/status=D300"}));
    EXPECT_TRUE(table->lineEdit(0, Mapping)->valid);
}

// The TCP and the serial master number their rows alike; each keeps its own
// reservations whatever the other one does with a row of the same number.
TEST_F(ModbusTable, RowsOfTheTwoMastersKeepTheirOwnReservations)
{
    ModebusCommamdTableView *tcp = frame(true)->commandTable();
    ModebusCommamdTableView *serial = frame(false)->commandTable();
    choose(tcp, 0, FunctionCode, 3);
    edit(tcp, 0, Quantity, "10");
    edit(tcp, 0, Mapping, "D100");
    choose(serial, 0, FunctionCode, 3);
    edit(serial, 0, Quantity, "2");
    edit(serial, 0, Mapping, "D200");
    const QStringList both{"modbus_com_master/0/map=D200..D201", "modbus_tcp_master/0/map=D100..D109"};
    EXPECT_EQ(bindings(), both);
    EXPECT_TRUE(tcp->lineEdit(0, Mapping)->valid);

    // The serial row cannot take registers the TCP row holds.
    edit(serial, 0, Mapping, "D105");
    EXPECT_FALSE(serial->lineEdit(0, Mapping)->valid);
    EXPECT_EQ(bindings(), QStringList{"modbus_tcp_master/0/map=D100..D109"});
    edit(serial, 0, Mapping, "D200");
    EXPECT_EQ(bindings(), both);

    // Rows deleted and edited on one side leave the other side's alone.
    edit(tcp, 0, Quantity, "8");
    tcp->addRow();
    tcp->setCurrentIndex(tcp->model()->index(1, 0));
    tcp->deleteCurrentRow();
    EXPECT_EQ(bindings(), QStringList({"modbus_com_master/0/map=D200..D201", "modbus_tcp_master/0/map=D100..D107"}));
    serial->setCurrentIndex(serial->model()->index(0, 0));
    serial->deleteCurrentRow();
    EXPECT_EQ(bindings(), QStringList{"modbus_tcp_master/0/map=D100..D107"});
}

} // namespace

namespace {

// Opens the table's own row menu at a cell, picks the entry of that text and
// returns the entries as "text:enabled".
QStringList pickRowMenuEntry(ModebusCommamdTableView *table, int row, const QString &entry)
{
    QStringList seen;
    // The menu runs its own event loop inside the signal below and blocks there, so the pick has
    // to be queued beforehand. The list is filled by the time the signal returns.
    QTimer::singleShot(0, [&seen, entry] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // With no menu open there is nothing to pick, and the caller gets an empty list, which its
        // comparison then reports.
        if (!menu)
            return;
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            seen << (action->isSeparator() ? QStringLiteral("-")
                                           : action->text() + (action->isEnabled() ? ":on" : ":off"));
            if (action->text() == entry)
                chosen = action;
        }
        // A disabled entry is not made active, so Return has nothing of ours to run. Closing a
        // menu that is still open ends its event loop, without which the test would hang.
        if (chosen && chosen->isEnabled())
            menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
        if (menu->isVisible())
            menu->close();
    });
    // The position is taken from the row number column, which is shown in both the collapsed and
    // the expanded table.
    const QRect cell = table->visualRect(table->model()->index(row, No));
    emit table->customContextMenuRequested(cell.center());
    return seen;
}

QPushButton *toolButton(ModbusConfig *f, const char *name)
{
    return f->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

TEST_F(ModbusTable, ToolBarButtonsAndRowMenuEntriesActOnTheTable)
{
    ModbusConfig *f = frame(true);
    f->resize(980, 648);
    f->show();
    ModebusCommamdTableView *table = f->commandTable();
    auto rows = [table] { return table->model()->rowCount(); };
    // The clipboard outlives a single test, so a row copied earlier would turn on the paste entry
    // that is expected to be off below.
    QApplication::clipboard()->clear();
    EXPECT_FALSE(toolButton(f, "btnUndo")->isEnabled());
    // The timeout 700 marks this row, so its place can be followed while others are added around
    // it.
    edit(table, 0, Timeout, "700");

    toolButton(f, "btnNew")->click();
    ASSERT_EQ(rows(), 2);
    EXPECT_TRUE(toolButton(f, "btnUndo")->isEnabled());
    EXPECT_EQ(text(table, 1, Timeout), "500") << "a new row holds the defaults";
    table->setCurrentIndex(table->model()->index(0, 0));
    // The timeouts now read 500, 700, 500 from the top. Deleting the middle one leaves 500, 500,
    // and undo puts 700 back at index 1, so a row restored at the wrong place would show.
    toolButton(f, "btnInsert")->click();
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(text(table, 0, Timeout), "500") << "inserted before the current row";
    EXPECT_EQ(text(table, 1, Timeout), "700");
    table->setCurrentIndex(table->model()->index(1, 0));
    toolButton(f, "btnDel")->click();
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(text(table, 1, Timeout), "500");
    toolButton(f, "btnUndo")->click();
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(text(table, 1, Timeout), "700");
    EXPECT_TRUE(toolButton(f, "btnRedo")->isEnabled());
    toolButton(f, "btnRedo")->click();
    EXPECT_EQ(rows(), 2);
    EXPECT_FALSE(toolButton(f, "btnRedo")->isEnabled());

    QPushButton *collapse = toolButton(f, "btnCollapse");
    collapse->click();
    EXPECT_TRUE(collapse->isChecked());
    EXPECT_FALSE(table->isColumnHidden(Port));
    collapse->click();
    EXPECT_FALSE(collapse->isChecked());
    EXPECT_TRUE(table->isColumnHidden(Port));

    edit(table, 0, SlaveRegister, "500");
    f->findChild<QRadioButton *>(QStringLiteral("radioButtonHex"))->click();
    EXPECT_EQ(text(table, 0, SlaveRegister), "H1F4");
    f->findChild<QRadioButton *>(QStringLiteral("radioButtonDec"))->click();
    EXPECT_EQ(text(table, 0, SlaveRegister), "500");

    // Export and import go through their file dialogs.
    const QString sheet = temp.filePath(QStringLiteral("commands.xlsx"));
    QStringList titles;
    {
        // The handler runs while a dialog blocks the click, notes its title and accepts the
        // sheet's path. Both clicks therefore return with the export or import finished.
        ModalAnswerer files([&](QWidget *modal) {
            if (auto *chooser = qobject_cast<QFileDialog *>(modal)) {
                titles << chooser->windowTitle();
                acceptFile(chooser, sheet);
            }
        });
        toolButton(f, "btnExport")->click();
        ASSERT_TRUE(QFileInfo::exists(sheet));
        // A row is added after the export, so the table has three rows and the sheet two. The
        // import must bring it back to two and a single undo to three.
        toolButton(f, "btnNew")->click();
        ASSERT_EQ(rows(), 3);
        toolButton(f, "btnImport")->click();
    }
    EXPECT_EQ(titles, QStringList({"Export file", "Import file"}));
    ASSERT_EQ(rows(), 2) << "the import replaced the table";
    EXPECT_EQ(text(table, 0, SlaveRegister), "500");
    toolButton(f, "btnUndo")->click();
    EXPECT_EQ(rows(), 3) << "one undo step takes the import back";

    // The row menu runs the entry that is picked, at the row under the cursor.
    table->setCurrentIndex(QModelIndex());
    EXPECT_EQ(pickRowMenuEntry(table, 0, "Add Row"),
              QStringList({"Add Row:on", "Insert Row:on", "Delete Row(Delete):off", "-", "Copy Row(Ctrl+C):off",
                           "Paste Row(Ctrl+V):off"}));
    EXPECT_EQ(rows(), 4);
    table->setCurrentIndex(table->model()->index(3, 0));
    edit(table, 3, Timeout, "900");
    pickRowMenuEntry(table, 3, "Copy Row(Ctrl+C)");
    // The pasted row goes to the end of the table, so it is found at index 4 with the copied
    // timeout 900.
    const QStringList entries = pickRowMenuEntry(table, 3, "Paste Row(Ctrl+V)");
    EXPECT_TRUE(entries.contains("Paste Row(Ctrl+V):on"));
    ASSERT_EQ(rows(), 5);
    EXPECT_EQ(text(table, 4, Timeout), "900");
    pickRowMenuEntry(table, 4, "Delete Row(Delete)");
    EXPECT_EQ(rows(), 4);
    table->setCurrentIndex(table->model()->index(0, 0));
    pickRowMenuEntry(table, 0, "Insert Row");
    EXPECT_EQ(rows(), 5);

    // Typing a trigger period makes that row the current one, so the row
    // buttons act on the command being edited.
    collapse->click();
    table->setCurrentIndex(table->model()->index(0, 0));
    auto *period = qobject_cast<QWidget *>(table->triggerStack(2)->widget(0));
    f->activateWindow();
    // A field gets the keyboard focus just in an active window, so the test waits for activation
    // and for the field to be visible before it clicks.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    ASSERT_TRUE(QTest::qWaitFor([period] { return period->isVisible(); }, 2000));
    QTest::mouseClick(period, Qt::LeftButton);
    ASSERT_TRUE(period->hasFocus());
    EXPECT_EQ(table->currentIndex().row(), 2);
    EXPECT_EQ(table->currentIndex().column(), TriggerCondition);
    // The click must select the one row of the field, replacing the selection of row 0 and not
    // adding to it.
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(2, QModelIndex()));
    saveScreenshot(f, "modbus", "master-frame");

    // The tool bar is only for the command page.
    f->tabs()->setCurrentIndex(1);
    EXPECT_FALSE(toolButton(f, "btnNew")->isEnabled());
    f->tabs()->setCurrentIndex(0);
    EXPECT_TRUE(toolButton(f, "btnNew")->isEnabled());
}

namespace {

// Types a whole entry with keys over the field's text and ends it with Return, as the user does.
void typeOver(QWidget *field, const QString &text)
{
    field->setFocus();
    // Selecting the whole text first makes the first key replace it, so the result depends on the
    // typed entry alone.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// One table of command cells and the slave's port with entries typed into them: each entry is taken
// whole, or refused with what the field takes while the field keeps what it held.
TEST_F(ModbusTable, TypedEntriesAreTakenWholeOrRefused)
{
    ModbusConfig *master = frame(true);
    ModbusSlaveConfig slave(plc, true);
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    row->addWidget(master);
    row->addWidget(&slave);
    window.resize(1400, 600);
    window.show();
    // The port column is among those "Show More" shows.
    master->on_btnCollapse_clicked();
    // The columns just shown get their place when pending events are handled, which has to happen
    // before keys are sent to their fields.
    QCoreApplication::processEvents();
    ModebusCommamdTableView *table = master->commandTable();
    // Known valid contents give each refusal something to fall back to. They are the texts the
    // entries below expect to see again.
    edit(table, 0, Ip, "10.0.0.7");
    edit(table, 0, Port, "502");
    edit(table, 0, SlaveRegister, "31");
    edit(table, 0, Timeout, "500");
    auto *port = slave.findChild<QSpinBox *>("spinBox_tcpport");
    ASSERT_NE(port, nullptr);
    const QString address = "an IPv4 address of four numbers from 0 to 255";
    struct Entry
    {
        QWidget *field;
        const char *typed;
        const char *shown;
        QString accepted; // what the refusal says the field takes; empty when taken
    };
    // The entries run in order on the same fields, so a field keeps what the last accepted entry
    // gave it. That is why the accepted address and the accepted slave port each come after the
    // refusals of their field.
    const Entry entries[] = {
        {table->lineEdit(0, Ip), "192.168.0.256", "10.0.0.7", address},
        {table->lineEdit(0, Ip), "01.02.03.04", "10.0.0.7", address},
        {table->lineEdit(0, Ip), "300.1.1.1", "10.0.0.7", address},
        {table->lineEdit(0, Ip), "192.168.0.25", "192.168.0.25", {}},
        {table->lineEdit(0, Port), "70000", "502", "a number from 1 to 65535"},
        {table->lineEdit(0, SlaveRegister), "70000", "31", "a number from 1 to 65535"},
        // Each refused at its last key: a key after a refused one is a new entry.
        {table->lineEdit(0, Timeout), "999999", "500", "a number from 0 to 99999"},
        {table->lineEdit(0, Timeout), "-", "500", "a number from 0 to 99999"},
        {port, "70000", "502", "a number from 1 to 65535"},
        {port, "0", "502", "a number from 1 to 65535"},
        {port, "1502", "1502", {}},
    };
    for (const Entry &entry : entries) {
        SCOPED_TRACE(entry.typed);
        ASSERT_NE(entry.field, nullptr);
        // The refusal stays on the field as a property. It is cleared first, because an accepted
        // entry would otherwise show the message of the entry before.
        entry.field->setProperty("refusal", QVariant());
        typeOver(entry.field, QString::fromLatin1(entry.typed));
        const auto *line = qobject_cast<QLineEdit *>(entry.field);
        // The cells are line edits and the slave's port is a spin box, so the text is read by
        // whichever of the two the field turns out to be.
        EXPECT_EQ(line ? line->text() : qobject_cast<QSpinBox *>(entry.field)->text(), QString::fromLatin1(entry.shown));
        const QString refusal = entry.field->property("refusal").toString();
        if (entry.accepted.isEmpty())
            EXPECT_EQ(refusal, QString());
        else
            EXPECT_TRUE(refusal.contains(entry.accepted) && refusal.endsWith(QStringLiteral("keeps %1.").arg(entry.shown)))
                << refusal.toStdString();
    }
    // A window deletes its children, but the master belongs to the test class and the slave to
    // this function. Taking both out first keeps them from being deleted twice.
    master->setParent(nullptr);
    slave.setParent(nullptr);
}

// Keys go where the user's keys go: to the widget that has the focus.
void typeIntoFocus(const QString &keys)
{
    // The focus is looked up again for each key, because typing an address moves it from one part
    // of the entry to the next.
    for (const QChar key : keys)
        QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
}

// The IP cell is edited in the four-part entry laid over the line edit that holds the row's address: the entry
// ends at Return, at a command with the entry left in it (Ctrl+S) and at Tab onto the next cell, each whole
// address written into the line edit as one undo step; one short of a part is refused at Tab with its tip and
// writes nothing; Shift+Tab leaves the cell rather than coming back into it.
TEST_F(ModbusTable, TheIpCellsEntryEndsOnEveryRoadAsOneUndoStep)
{
    PendingEntry::applyToApplication();
    QWidget window;
    ModbusConfig frame(plc, true); // after the window, so that it leaves the window first
    ModbusConfig *master = &frame;
    (new QHBoxLayout(&window))->addWidget(master);
    QString saved;
    auto *save = new QAction(&window);
    save->setShortcut(QKeySequence::Save);
    // The action saves the way the user's command does and keeps the address found in the project
    // element, so the test can tell whether the entry was written before the command ran.
    QObject::connect(save, &QAction::triggered, &window, [&] {
        QDomDocument doc;
        QDomElement element = doc.createElement(QStringLiteral("Modbus_Tcp"));
        master->save(&doc, &element);
        saved = element.firstChildElement("modubus_command").firstChildElement("config").attribute("IP");
    });
    window.addAction(save);
    window.resize(1400, 500);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ModebusCommamdTableView *table = master->commandTable();
    ValivdLineEdit *holder = table->lineEdit(0, Ip);
    ASSERT_NE(holder, nullptr);
    // The four-part entry is made when the cell is first edited.
    IpAddressEdit *entry = nullptr;
    // The lambda refers to the variable, not to its value at this point, so it follows the entry
    // once the cell has created it.
    const auto inEntry = [&entry] { return entry && entry->isAncestorOf(QApplication::focusWidget()); };
    const struct
    {
        const char *road;
        const char *typed;
        Qt::Key end;
        Qt::KeyboardModifiers modifiers;
    } roads[] = {{"Return", "10.0.0.7", Qt::Key_Return, Qt::NoModifier},
                 {"Ctrl+S", "10.1.2.3", Qt::Key_S, Qt::ControlModifier},
                 {"Tab", "255.255.255.254", Qt::Key_Tab, Qt::NoModifier}};
    QString before = holder->text();
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        // Clicking the line edit lays the entry over it as its child, which is where it is looked
        // up.
        QTest::mouseClick(holder, Qt::LeftButton);
        entry = holder->findChild<IpAddressEdit *>();
        ASSERT_TRUE(entry && entry->isVisible());
        ASSERT_TRUE(inEntry()) << "the entry begins at its first part";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeIntoFocus(QString::fromLatin1(road.typed));
        EXPECT_EQ(holder->text(), before) << "nothing is written before the entry ends";
        saveScreenshot(&window, "modbus", QStringLiteral("ip-cell-entry-before-%1").arg(QLatin1String(road.road)));
        // The count is taken with the entry still open, so the comparison below covers the ending
        // of the entry and nothing before it.
        const int steps = table->undoStack()->count();
        QTest::keyClick(QApplication::focusWidget(), road.end, road.modifiers);
        EXPECT_EQ(holder->text(), QLatin1String(road.typed));
        EXPECT_EQ(table->cellValue(0, Ip).toString(), QLatin1String(road.typed)) << "taken as a valid address";
        if (road.end == Qt::Key_S) {
            EXPECT_EQ(saved, QLatin1String(road.typed)) << "the command reads the entry ended";
        }
        if (road.end == Qt::Key_Tab) {
            EXPECT_FALSE(inEntry());
            EXPECT_FALSE(entry->isVisible()) << "the focus going on closes the entry";
        }
        ASSERT_EQ(table->undoStack()->count(), steps + 1);
        // Undo and redo show that the step holds both the old and the new address. The round ends
        // with the new one, which is the next round's starting text.
        table->undoStack()->undo();
        EXPECT_EQ(holder->text(), before);
        table->undoStack()->redo();
        EXPECT_EQ(holder->text(), QLatin1String(road.typed));
        before = holder->text();
    }
    // An address short of a part is refused as Tab leaves it, its tip shown at the cell; the cell keeps its address.
    QTest::mouseClick(holder, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    typeIntoFocus(QStringLiteral("10.0.0."));
    // The fourth part has to be empty when the focus leaves, so the refusal quotes the address
    // with nothing after its last dot.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    const int steps = table->undoStack()->count();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const QString refusal = entry->property("refusal").toString();
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("\"10.0.0.\" is refused: enter an IPv4 address"))) << refusal.toStdString();
    // The tip may appear a little after the key is handled, so the test waits up to two seconds
    // for exactly the refusal's text.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::text() == refusal; }, 2000)) << QToolTip::text().toStdString();
    EXPECT_EQ(holder->text(), before);
    EXPECT_EQ(table->undoStack()->count(), steps);
    EXPECT_FALSE(inEntry());

    // Shift+Tab leaves a second row's address for the table, as a cell's own editor does.
    table->addRow();
    ValivdLineEdit *second = table->lineEdit(1, Ip);
    EXPECT_EQ(second->findChild<IpAddressEdit *>(), nullptr) << "no entry before the cell is edited";
    QTest::mouseClick(second, Qt::LeftButton);
    auto *secondEntry = second->findChild<IpAddressEdit *>();
    ASSERT_TRUE(secondEntry && secondEntry->isAncestorOf(QApplication::focusWidget()));
    // Qt reports Shift+Tab as its own key, Backtab. The focus must end up outside the entry and
    // also not on the line edit beneath it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_FALSE(secondEntry->isAncestorOf(focus));
    EXPECT_NE(focus, second);
    EXPECT_FALSE(secondEntry->isVisible());
}

// Two commands mapped to the same registers: the build names the collision and what holds them, and fails.
TEST_F(ModbusTable, BuildNamesCommandsMappedToTheSameRegisters)
{
    ModbusConfig *f = frame(true);
    // The build goes through the frames registered with the PLC, so the master has to be among
    // them for its findings to appear.
    plc->registerFrame(f);
    ModebusCommamdTableView *table = f->commandTable();
    // Both rows want the single register D100. The first one claims it, so the second is the one
    // refused and reported.
    for (int row : {0, 1}) {
        if (row > 0)
            table->addRow();
        choose(table, row, FunctionCode, 3);
        edit(table, row, Quantity, "1");
        edit(table, row, Mapping, "D100");
    }
    QStringList texts;
    {
        const BuildMessageCapture capture(&texts, nullptr);
        EXPECT_EQ(plc->convert(), QStringLiteral("Conversion failed"));
    }
    // The refused text is quoted as the cell shows it, padded to D0100, while the holder's
    // register is named without padding as D100.
    EXPECT_TRUE(texts.join('\n').contains("Error:row 2, Mapping Address: \"D0100\" is not valid: the address is already "
                                          "bound to other address (D100 of MB TCP Master row 1, Mapping Address)"))
        << texts.join('\n').toStdString();
    // The PLC must not keep a frame that is destroyed with the test class, so it is taken off the
    // list again.
    plc->unregisterFrame(f);
}

} // namespace

// Every number and address field of the Modbus master and slave pages, the command cells of a filled
// row with every column shown included: an out-of-range entry typed into it is refused with its tip,
// and the page keeps what it held.
TEST_F(ModbusTable, EveryFieldOfEveryPageRefusesAnEntryOutOfRange)
{
    // Masters come from the test class, which keeps owning them, while slaves are created here and
    // belong to the loop. The number is the least count of fields the walk must reach on that
    // page.
    const struct
    {
        const char *name;
        std::function<Framebase *()> make;
        int fields; // at least
    } pages[] = {
        {"TCP master", [this] { return frame(true); }, 6},
        {"COM master", [this] { return frame(false); }, 5},
        {"TCP slave", [this] { return static_cast<Framebase *>(new ModbusSlaveConfig(plc, true)); }, 2},
        {"COM slave", [this] { return static_cast<Framebase *>(new ModbusSlaveConfig(plc, false)); }, 2},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.name);
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        Framebase *page = p.make();
        layout->addWidget(page);
        window.resize(1600, 700);
        window.show();
        QApplication::setActiveWindow(&window);
        if (auto *master = qobject_cast<ModbusConfig *>(page)) {
            ModebusCommamdTableView *table = master->commandTable();
            // A serial table has no address cell, so there is no line edit to fill. The other two
            // cells exist for both kinds.
            if (master->commandTable()->lineEdit(0, Ip))
                edit(table, 0, Ip, "10.0.0.7");
            edit(table, 0, SlaveRegister, "31");
            edit(table, 0, Mapping, "D100");
            // Expanding shows the hidden columns, so the walk also reaches their fields, such as
            // the port and the slave number.
            master->on_btnCollapse_clicked();
            QCoreApplication::processEvents();
        }
        // The content is taken after the row is filled, so a field changed by a refused entry
        // shows up as a difference at the end.
        const QString before = frameContent(page);
        const RuledFieldWalk walk = walkRuledFields(page);
        // A walk that found no fields would report no faults either, so the least count keeps the
        // test from passing on nothing.
        EXPECT_GE(walk.walked.size(), p.fields) << walk.walked.join(", ").toStdString();
        EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join('\n').toStdString();
        EXPECT_EQ(frameContent(page), before);
        // The page leaves the window before the window is destroyed along with its children. A
        // slave is then deleted here, and a master is left to the class that owns it.
        page->setParent(nullptr);
        if (!qobject_cast<ModbusConfig *>(page))
            delete page;
    }
}
