#include "SerialGatewaySheets.h"

#include "mscomm_config.h"

#include <dunmeretool/pages/modbus/ModbusFunctions.h>
#include <foundation/files/FileBytes.h>
#include <platform/xlsx/Document.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

namespace SerialGatewaySheets {

namespace {

using C = mscomm_config;

QString desktop() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

QString yes() { return mscomm_config::tr("是"); }
QString no() { return mscomm_config::tr("否"); }

// -1 for a text that is no function in either language.
int functionCode(const QString &text)
{
    const QString wanted = text.trimmed();
    if (wanted == QStringLiteral("自由协议") || wanted == QLatin1String("Free Message") ||
        wanted == mscomm_config::tr("自由协议"))
        return 0;
    return modbusFunctionCode(wanted);
}

// Gives a zero-based index, "Port2" becoming 1. On -1 importTable leaves the port box as
// createPortBox made it.
int portIndex(const QString &text)
{
    const QString wanted = text.trimmed();
    for (int port = 1; port <= 2; ++port)
        if (wanted == QStringLiteral("端口%1").arg(port) || wanted == QStringLiteral("Port%1").arg(port) ||
            wanted == mscomm_config::tr("端口%1").arg(port))
            return port - 1;
    return -1;
}

// Any text but the change trigger is read as a number, and toUInt gives 0 for what is not one: "1"
// gives 1, an empty cell or another word gives 0.
int triggerIndex(const QString &text)
{
    const QString wanted = text.trimmed();
    if (wanted == QStringLiteral("改变触发") || wanted == QLatin1String("Change Trigger") ||
        wanted == mscomm_config::tr("改变触发"))
        return 1;
    return int(wanted.toUInt());
}

// 1 yes, 0 no, -1 neither.
int swapFlag(const QString &text)
{
    const QString wanted = text.trimmed();
    if (wanted == QStringLiteral("是") || wanted == QLatin1String("True") || wanted == yes())
        return 1;
    if (wanted == QStringLiteral("否") || wanted == QLatin1String("False") || wanted == no())
        return 0;
    return -1;
}

} // namespace

bool exportTable(const mscomm_config &page, const QString &path)
{
    const QTableWidget *table = page.tableWidget;
    QXlsx::Document document;
    for (int column = 0; column < C::ColumnCount; ++column)
        document.write(1, column + 1, table->horizontalHeaderItem(column)->text());
    for (int row = 0; row < table->rowCount(); ++row) {
        const int line = row + 2;
        const auto number = [&](int column, int sheetColumn) {
            if (QSpinBox *box = page.spinAt(row, column))
                document.write(line, sheetColumn, box->value());
        };
        const auto text = [&](int column, int sheetColumn) {
            if (QComboBox *box = page.comboAt(row, column))
                document.write(line, sheetColumn, box->currentText());
        };
        text(C::Port, 1);
        number(C::Slave, 2);
        text(C::Function, 3);
        number(C::Register, 4);
        document.write(line, 5, page.swapAt(row) && page.swapAt(row)->isChecked() ? yes() : no());
        number(C::InputLength, 6);
        number(C::OutputLength, 7);
        text(C::Trigger, 8);
        number(C::PollTime, 9);
        number(C::Timeout, 10);
        // These two go to the sheet column of their table index plus one. importTable reads no
        // further than column 10, so it does not take them back.
        for (int column : {C::InputBytes, C::OutputBytes}) {
            const QTableWidgetItem *item = table->item(row, column);
            document.write(line, column + 1, item ? item->text() : QString());
        }
    }
    // The workbook is made aside; the file at path is replaced only by all of it.
    QTemporaryDir staging;
    const QString made = staging.filePath(QStringLiteral("table.xlsx"));
    QByteArray bytes;
    // The chain stops at its first failure, so path is written last and only with a workbook that
    // was saved and read back. The temporary directory is deleted on return.
    return staging.isValid() && document.saveAs(made) && readFileBytes(made, bytes) && writeFileBytes(path, bytes);
}

bool importTable(mscomm_config &page, const QString &path)
{
    QXlsx::Document document(path);
    QXlsx::Worksheet *sheet = document.isLoadPackage() ? document.currentWorksheet() : nullptr;
    if (!sheet)
        return false;
    // The sheet was opened before anything is cleared, so an unreadable file leaves the table as
    // it was. batch lives until the return and spans the clearing and all the row building.
    const mscomm_config::BatchEdit batch(page);
    page.clearRows();
    QTableWidget *table = page.tableWidget;
    const auto cell = [&](int r, int c) { return sheet->read(r, c).toString(); };
    const auto present = [&](int r, int c) { return !cell(r, c).isEmpty(); };
    for (int r = 2; r - 2 < page.slotLimit; ++r) {
        if (!present(r, 2) || !present(r, 3) || !present(r, 4) || !present(r, 6))
            break;
        // Texts of both interface languages count: a sheet made before the
        // language changed still imports.
        const int code = functionCode(cell(r, 3));
        if (code < 0)
            continue;
        const int t = table->rowCount();
        table->insertRow(t);
        table->setCurrentCell(t, 0);
        table->setRowHeight(t, 10);
        page.createPortBox(t);
        page.setSlaveAddress(t, int(cell(r, 2).toUInt()));
        page.setRegisterAddress(t, int(cell(r, 4).toUInt()));
        page.setRowFunction(t, code);
        page.updateInputLengthCell(t);
        page.updateOutputLengthCell(t);
        page.setInputLength(t, int(cell(r, 6).toUInt()));
        page.setOutputLength(t, int(cell(r, 7).toUInt()));
        page.updateTriggerCell(t);
        // Starts as off; a text in column 5 that swapFlag does not know leaves it so.
        page.setSwapBytes(t, false);
        if (const int port = portIndex(cell(r, 1)); port >= 0)
            page.setPort(t, port);
        page.setTriggerMode(t, triggerIndex(cell(r, 8)));
        // Empty cells get 200 here and 80 below, and 15000 is held at 10000. qMin works on the
        // unsigned number before the cast, so a huge value cannot turn negative.
        page.setPollTime(t, present(r, 9) ? int(qMin(cell(r, 9).toUInt(), 10000u)) : 200);
        page.setTimeout(t, present(r, 10) ? int(qMin(cell(r, 10).toUInt(), 10000u)) : 80);
        if (const int swap = swapFlag(cell(r, 5)); swap >= 0)
            page.setSwapBytes(t, swap == 1);
    }
    return true;
}

void exportWithDialog(mscomm_config &page)
{
    const QString path = QFileDialog::getSaveFileName(&page, mscomm_config::tr("选择文件"),
                                                      desktop() + QStringLiteral("/mscomm_config.xlsx"),
                                                      QStringLiteral("Excel Files(*.xlsx)"));
    if (path.isEmpty())
        return;
    if (exportTable(page, path))
        QMessageBox::information(&page, mscomm_config::tr("提示"), mscomm_config::tr("导出成功"));
    else
        QMessageBox::warning(&page, mscomm_config::tr("错误"), mscomm_config::tr("导出失败"));
}

void importWithDialog(mscomm_config &page)
{
    const QString path = QFileDialog::getOpenFileName(&page, mscomm_config::tr("选择文件"), desktop(),
                                                      QStringLiteral("BOM Files(*.xlsx)"));
    // An empty path means the dialog was cancelled, which is not reported; a successful import is
    // silent as well.
    if (!path.isEmpty() && !importTable(page, path))
        QMessageBox::warning(&page, mscomm_config::tr("错误"), mscomm_config::tr("导入失败"));
}

} // namespace SerialGatewaySheets
