/*
 * Copies a blank command workbook for the user and reads a filled one back into the page's table.
 * The dialog functions only ask for a path and pass it to createSheet or importSheet. The import
 * drives the page's own cell setters row by row, so the page's ranges and function rules apply to
 * sheet values too.
 */
#include "EcatCommandSheets.h"

#include "EcatModbusConfig.h"

#include <dunmeretool/pages/modbus/ModbusFunctions.h>
#include <dunmeretool/pages/modbus/TemplateWorkbook.h>
#include <platform/xlsx/Document.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTableWidget>

namespace EcatCommandSheets {

namespace {


QString desktop() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

void warn(const QString &text) { QMessageBox::warning(nullptr, EcatModbusConfig::tr("错误"), text, QMessageBox::Ok); }

// 1 for the yes word, 0 for the no word, of either language; -1 for any other text.
int yesNo(const QString &text)
{
    // Surrounding spaces are dropped, but the comparison is case-sensitive: "true" gives -1.
    const QString word = text.trimmed();
    if (word == QStringLiteral("是") || word == QLatin1String("True") || word == EcatModbusConfig::tr("是"))
        return 1;
    if (word == QStringLiteral("否") || word == QLatin1String("False") || word == EcatModbusConfig::tr("否"))
        return 0;
    return -1;
}

// Numbers beyond any editor's range are cut before they become an int.
int number(const QString &text) { return int(qMin(text.trimmed().toUInt(), 100000u)); }

} // namespace

bool createSheet(const EcatModbusConfig &page, const QString &path)
{
    const QString name =
        page.language != 0 ? QStringLiteral("ecatmodbusconfig_En.xlsx") : QStringLiteral("ecatmodbusconfig_Zh.xlsx");
    switch (copyTemplateWorkbook(name, path)) {
    case TemplateCopy::Copied:
        return true;
    case TemplateCopy::TemplateMissing:
        warn(EcatModbusConfig::tr("模板文件丢失，创建文件失败"));
        return false;
    case TemplateCopy::Failed:
        warn(EcatModbusConfig::tr("创建文件失败"));
        return false;
    }
    return false;
}

bool importSheet(EcatModbusConfig &page, const QString &path)
{
    QXlsx::Document document(path);
    // A workbook that did not load gives a null sheet, and the return below comes before
    // clearRows(), so the old table survives.
    const QXlsx::Worksheet *sheet = document.isLoadPackage() ? document.currentWorksheet() : nullptr;
    if (!sheet)
        return false;
    page.clearRows();
    QTableWidget *table = page.tableWidget;
    const auto present = [sheet](int r, int c) { return sheet->cells().contains({r, c}); };
    const auto text = [sheet](int r, int c) { return sheet->read(r, c).toString(); };
    // The limit counts sheet rows, not imported ones: with a limit of 4, rows 2 to 5 are read, and
    // a skipped row still uses up one of them.
    for (int r = 2; r - 2 < page.slotLimit; ++r) {
        // The first row lacking one of its four leading cells ends the import, even if filled rows
        // follow.
        if (!present(r, 1) || !present(r, 2) || !present(r, 3) || !present(r, 4))
            break;
        // Texts of both interface languages count: a sheet made before the
        // language changed still imports.
        const int code = modbusFunctionCode(text(r, 2));
        if (code < 0)
            continue;
        // Skipped sheet rows make the two numberings drift apart, so the table row comes from the
        // table itself.
        const int row = table->rowCount();
        table->insertRow(row);
        // Setting the function can trigger functionChanged(), which works on the current row, so
        // the new row must be current first.
        table->setCurrentCell(row, 0);
        page.setSlaveAddress(row, number(text(r, 1)));
        // The function goes in before length, trigger and bit access, because their setters look
        // it up.
        page.setFunctionCode(row, code);
        page.setRegisterAddress(row, number(text(r, 3)));
        page.setDataLength(row, number(text(r, 4)));
        // Only time polling (0) and change trigger (1) exist; anything else
        // would leave the box empty and send 0xFF.
        const int trigger = number(text(r, 5));
        page.setTriggerMode(row, trigger <= 1 ? trigger : 0);
        // Only an empty cell gets the default; text that is not a number reads as 0.
        page.setPollTime(row, text(r, 6).isEmpty() ? 200 : number(text(r, 6)));
        page.setTimeout(row, text(r, 7).isEmpty() ? 80 : number(text(r, 7)));
        page.setSwapBytes(row, yesNo(text(r, 8)) == 1);
        // Without a clear yes or no, the function decides whether the box gets ticked.
        if (const int bits = yesNo(text(r, 9)); bits >= 0)
            page.setBitAccess(row, bits == 1);
        else
            page.updateBitAccessCell(row);
        if (const QString description = text(r, 10); !description.isEmpty())
            page.setDescription(row, description);
        else
            page.newDescriptionEditor(row);
    }
    return true;
}

void createWithDialog(EcatModbusConfig &page)
{
    const QString path = QFileDialog::getSaveFileName(&page, EcatModbusConfig::tr("选择文件"),
                                                      desktop() + QStringLiteral("/modbusmasterconfig.xlsx"),
                                                      QStringLiteral("BOM Files(*.xlsx)"));
    if (!path.isEmpty())
        createSheet(page, path);
}

void importWithDialog(EcatModbusConfig &page)
{
    const QString path =
        QFileDialog::getOpenFileName(&page, EcatModbusConfig::tr("选择文件"), desktop(), QStringLiteral("BOM Files(*.xlsx)"));
    // A cancelled dialog gives an empty path and no message. importSheet() reports failure only by
    // its result, so the message is shown here, while createSheet() shows its own.
    if (!path.isEmpty() && !importSheet(page, path))
        warn(EcatModbusConfig::tr("导入失败"));
}

} // namespace EcatCommandSheets
