/*
 * Writes the command table to an .xlsx sheet and reads such a sheet back in its place. Both
 * directions take their columns from sheetColumns, whose entry i is sheet column i + 1, and row 1
 * holds the headers. Export reads the cell widgets, whereas import puts values into the model
 * under Qt::UserRole and then runs initRow on the row. An import replaces the whole table and
 * becomes one undo step unless undo is suspended.
 */
#include "ModebusCommamdTableView.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <platform/xlsx/Document.h>

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QStandardItemModel>

using namespace ModbusColumn;

namespace {

// Export gives these columns a drop-down list. Import does not follow the same grouping: a ComPort
// text is stored as read, and Format is reduced to 0 or 1.
bool isChoiceColumn(int column)
{
    return column == ComPort || column == FunctionCode || column == TriggerMode || column == SwapBytes
        || column == Format;
}

} // namespace

QList<int> ModebusCommamdTableView::sheetColumns() const
{
    QList<int> columns;
    for (int c = 1; c < Count; ++c)
        if (columnShownForKind(c))
            columns << c;
    return columns;
}

void ModebusCommamdTableView::exportToSpreadsheet()
{
    const QString name = QFileDialog::getSaveFileName(this, tr("Export file"), QString(), tr("Export file (*.xlsx)"));
    if (name.isEmpty())
        return;
    if (!exportToFile(name))
        ModernMessageBox::warning(this, tr("Error"), tr("export excel failed: %1").arg(name));
}

bool ModebusCommamdTableView::exportToFile(const QString &fileName)
{
    // The archive writer replaces the file only once the new one is complete.
    QXlsx::Document book;
    book.addSheet(QStringLiteral("Sheet1"));
    book.selectSheet(QStringLiteral("Sheet1"));
    // The drop-down entries are read from the combo boxes of row 0, so an empty table first gets a
    // row, with undo suspended. That row stays in the table afterwards.
    if (m_model->rowCount() == 0) {
        ++undoSuspendCount;
        initRow(insertEmptyRow(-1));
        renumberRows();
        --undoSuspendCount;
    }
    const QList<int> columns = sheetColumns();
    const int rows = m_model->rowCount();
    for (int i = 0; i < columns.size(); ++i) {
        const int column = columns.at(i);
        book.write(1, i + 1, m_model->headerData(column, Qt::Horizontal).toString());
        if (!isChoiceColumn(column))
            continue;
        QStringList entries;
        if (QComboBox *box = comboBox(0, column))
            for (int e = 0; e < box->count(); ++e)
                entries << box->itemText(e);
        // The list reaches one row past the data: three commands fill sheet rows 2 to 4, and the
        // validation covers 2 to 5.
        book.currentWorksheet()->addListValidation(QXlsx::CellRange(2, i + 1, rows + 2, i + 1), entries);
    }
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < columns.size(); ++i) {
            const int column = columns.at(i);
            QWidget *widget = cellWidget(r, column);
            QString text;
            if (auto *box = qobject_cast<QComboBox *>(widget))
                text = box->currentText();
            else if (auto *edit = qobject_cast<ValivdLineEdit *>(widget))
                text = edit->text().trimmed().toUpper();
            // The H makes import read base 16: a hexadecimal 10 goes out as H10 and comes back as
            // 16, where a bare 10 would be taken as decimal. Invalid text gets no mark.
            if (column == SlaveRegister && m_hexRegisters && !text.isEmpty() && lineEdit(r, column)->valid
                && !text.startsWith(QLatin1Char('H')))
                text.prepend(QLatin1Char('H'));
            book.write(r + 2, i + 1, text);
        }
    }
    return book.saveAs(fileName);
}

void ModebusCommamdTableView::importFromSpreadsheet()
{
    const QString name = QFileDialog::getOpenFileName(this, tr("Import file"), QString(), tr("Import file (*.xlsx)"));
    if (!name.isEmpty())
        importFromFile(name);
}

bool ModebusCommamdTableView::importFromFile(const QString &fileName)
{
    QXlsx::Document book(fileName);
    // Each refusal happens before removeAllRows, so a file that is turned down leaves the table as
    // it was.
    auto refuse = [this](const QString &text) {
        ModernMessageBox::warning(this, tr("Error"), text);
        return false;
    };
    if (!book.isLoadPackage())
        return refuse(tr("open excel failed"));
    if (book.sheetNames().isEmpty() || !book.selectSheet(book.sheetNames().first()) || !book.currentWorksheet())
        return refuse(tr("open excel failed, no worksheet"));
    const QXlsx::Worksheet *sheet = book.currentWorksheet();
    const QXlsx::CellRange used = sheet->dimension();
    if (used.lastColumn() != 12)
        return refuse(tr("open excel failed, not correct columns"));

    std::unique_ptr<ModbusConfigImportCmd> command;
    if (undoSuspendCount == 0) {
        command = std::make_unique<ModbusConfigImportCmd>(this);
        command->captureOldTable();
    }
    const BindingsHold hold(this);
    removeAllRows();
    ++undoSuspendCount;
    const QList<int> columns = sheetColumns();
    const int lastRow = used.lastRow();
    // Row 1 is the header, hence the + 1. With the limit of 64 named in the message below, a sheet
    // of 70 rows yields 64 commands and reports 5 left out; a sheet with just the header leaves
    // the table empty.
    const int lastImported = qMin(lastRow, kMaxModbusRows + 1);
    const int first = appendEmptyRows(qMax(0, lastImported - 1));
    for (int sheetRow = 2; sheetRow <= lastImported; ++sheetRow) {
        const int row = first + sheetRow - 2;
        for (int i = 0; i < columns.size(); ++i) {
            const int column = columns.at(i);
            const QString text = sheet->read(sheetRow, i + 1).toString().trimmed();
            if (text.isEmpty())
                continue;
            const QModelIndex cell = m_model->index(row, column);
            if (column == SlaveRegister) {
                const QString upper = text.toUpper();
                bool ok = false;
                // H1F and 31 are both stored as 31. Text that does not parse, such as 1F without
                // its H, is kept in upper case instead of being dropped.
                const uint value = upper.startsWith(QLatin1Char('H')) ? upper.mid(1).toUInt(&ok, 16) : upper.toUInt(&ok, 10);
                m_model->setData(cell, ok ? QString::number(value) : upper, Qt::UserRole);
            } else if (column == Format) {
                m_model->setData(cell, text.startsWith(QLatin1String("ASCII")) ? 1 : 0, Qt::UserRole);
            } else if (column == FunctionCode || column == TriggerMode || column == SwapBytes) {
                QComboBox *box = comboBox(row, column);
                // MatchFixedString ignores case. The entry's data is stored, not its text, and a
                // text matching no entry leaves the cell unset.
                const int entry = box ? box->findText(text, Qt::MatchFixedString) : -1;
                if (entry >= 0)
                    m_model->setData(cell, box->itemData(entry), Qt::UserRole);
            } else {
                m_model->setData(cell, text, Qt::UserRole);
            }
        }
        initRow(row);
    }
    renumberRows();
    ensureCurrentCell();
    if (command) {
        // Captured after filling and renumbering, so the command holds the finished table; release
        // then hands its ownership to the stack.
        command->captureNewTable();
        m_undoStack.push(command.release());
    }
    --undoSuspendCount;
    emit rowsEdited();
    const int leftOut = qMax(0, lastRow - (kMaxModbusRows + 1));
    if (leftOut > 0)
        ModernMessageBox::warning(this, tr("info"),
                                  tr("A table holds at most 64 commands: %1 rows of the sheet were left out").arg(leftOut));
    return true;
}
