// The alarms, locales, tags and users as workbooks and print pages, and the
// value texts of recipe parameters.
#include "HmiManagerFrame.h"

#include "HmiAiTable.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <hardware/pluginhost/HardwarePrintUtil.h>
#include <platform/xlsx/Document.h>
#include <plcmodel/PLCConstValueEdit.h>
#include <plcmodel/PLC_TypeKind.h>

#include <tavrel/model/HmiTableSheets.h>
#include <tavrel/store/HmiTableCommands.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTabBar>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

// Kept as plain char data because QObject::tr takes a const char pointer; the save and open
// dialogs translate it where they use it.
const char kExcelFilter[] = "Excel files (*.xlsx)";

// The sheet methods report a failure here themselves and then return false, so their callers stay
// silent on false and the user sees one message per failure.
void exportFailed(QWidget *parent, const QString &text)
{
    ModernMessageBox::warning(parent, QObject::tr("Export failed"), text, QMessageBox::Ok);
}

void importFailed(QWidget *parent, const QString &text)
{
    ModernMessageBox::warning(parent, QObject::tr("Import failed"), text, QMessageBox::Ok);
}

// Yes merges, No replaces; nothing when the list is empty or the user cancels.
bool askMergeOrReplace(QWidget *parent, const QString &caption, const QString &question, bool listEmpty, bool *replace)
{
    // With nothing stored, merging and replacing come to the same question, so it is skipped and
    // the rows count as a replacement.
    if (listEmpty) {
        *replace = true;
        return true;
    }
    const QMessageBox::StandardButton answer = QMessageBox::question(
        parent, caption, question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // Only Yes and No go on. Cancel, and any other answer the box could return, leaves *replace
    // untouched and stops the import before a working copy is made.
    if (answer == QMessageBox::Cancel || (answer != QMessageBox::Yes && answer != QMessageBox::No))
        return false;
    *replace = answer == QMessageBox::No;
    return true;
}

// The pattern takes its numbers in the order imported, added, updated, skipped. With 12, 5, 7 and
// 2 the alarm text reads "Imported 12 alarm(s): 5 added, 7 updated, 2 skipped."; a translated
// pattern has to keep that meaning of %1 to %4.
QString countsText(const QString &pattern, const HmiTableApplyResult &result)
{
    return pattern.arg(result.imported).arg(result.added).arg(result.updated).arg(result.skipped);
}

} // namespace

// Turns a stored recipe value into the text the PLC value editor works with, and
// hmiRecipeValueFromCell turns it back. A change to the quoting or the Bool spelling here needs
// the matching change there. Types other than Bool and String pass through unchanged.
QString hmiRecipeValueToPlcText(const PLC_DataType &type, const QString &value)
{
    // Case and outer blanks do not matter: " ON " and "1" both give "True". Whatever is not one of
    // the three words, an empty value included, gives "False".
    if (type.kind() == PLC_TypeKind::Bool) {
        const QString lowered = value.trimmed().toLower();
        const bool on = lowered == QLatin1String("true") || lowered == QLatin1String("1") || lowered == QLatin1String("on");
        return on ? QStringLiteral("True") : QStringLiteral("False");
    }
    // The entry quotes a text itself: quotes within the value are the value's own.
    if (type.kind() == PLC_TypeKind::String)
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

// Reads the editor's text back into the form a recipe stores. A null editor gives an empty text,
// which looks the same as an empty String value.
QString hmiRecipeValueFromCell(const PLCConstValueEdit *editor)
{
    if (!editor)
        return QString();
    const QString text = editor->valueText();
    // Drops just the outer pair of quotes. The value a"b is shown as "a"b" and comes back as a"b,
    // since the inner quote is left alone; an empty value is shown as "" and mid(1, 0) gives the
    // empty text again.
    if (editor->dataType().kind() == PLC_TypeKind::String)
        return text.mid(1, text.size() - 2);
    // The editor side spells Bool as "True" and "False", the recipe side in lower case.
    if (editor->dataType().kind() == PLC_TypeKind::Bool)
        return text.toLower();
    return text;
}

// ---------------------------------------------------------------- workbooks

bool HmiManagerFrame::writeSheetFile(QWidget *parent, const QString &path, const QString &sheetName,
                                     const QStringList &header, const QVector<QStringList> &rows)
{
    // Builds the workbook in memory and touches the disk only once the sheet is complete. Each
    // failure is reported before false is returned, so a caller must not add a message of its own.
    QXlsx::Document document;
    if (!document.addSheet(sheetName) || !document.selectSheet(sheetName)) {
        exportFailed(parent, QObject::tr("Failed to create Excel worksheet."));
        return false;
    }
    QXlsx::Worksheet *sheet = document.currentWorksheet();
    if (!sheet) {
        exportFailed(parent, QObject::tr("Failed to access Excel worksheet."));
        return false;
    }
    // The sheet counts rows and columns from 1 while the lists count from 0. The header fills row
    // 1, so the data row with index 0 lands in row 2, and the text with index 2 lands in column 3.
    for (int column = 0; column < header.size(); ++column)
        sheet->write(1, column + 1, header.at(column), QXlsx::Format());
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows.at(row).size(); ++column) {
            // An empty text leaves its cell empty, as a spreadsheet shows it.
            if (!rows.at(row).at(column).isEmpty())
                sheet->write(row + 2, column + 1, rows.at(row).at(column), QXlsx::Format());
        }
    }
    // The workbook is written beside the target first: a failed save keeps
    // the user's previous file.
    const QFileInfo target(path);
    // Stays empty when no temporary file could be created, for example in a folder without write
    // permission; the check below then reports the failure without having tried to save.
    QString staged;
    {
        // For a target alarms.xlsx the name starts with ".alarms.xlsx." and ends in a unique
        // suffix. The file lies in the target's own folder so that the later rename stays within
        // one file system; std::rename may refuse to move a file between two.
        QTemporaryFile reserve(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
        // The reserved file has to outlive this object, because the workbook is saved under its
        // name after the block. The block's end closes the handle first. From here on, each
        // failing path has to remove the file itself.
        reserve.setAutoRemove(false);
        if (reserve.open())
            staged = reserve.fileName();
    }
    if (staged.isEmpty() || !document.saveAs(staged)) {
        // A save that broke off may have left a partial file under the staged name, so it is
        // removed before the message appears. The message names the path the user chose, not the
        // staged one.
        if (!staged.isEmpty())
            QFile::remove(staged);
        exportFailed(parent, QObject::tr("Failed to save Excel file:\n%1").arg(path));
        return false;
    }
    // One rename replaces the target: there is no moment without either file.
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()) != 0) {
        // The target is still the user's old file here; just the staged copy is dropped.
        QFile::remove(staged);
        exportFailed(parent, QObject::tr("Cannot overwrite the file. It may be open in Excel:\n%1").arg(path));
        return false;
    }
    return true;
}

// Asks for a path, writes the sheet and then offers the result to the desktop. False means either
// that the user cancelled, which shows nothing, or that writeSheetFile failed and has already said
// so.
bool HmiManagerFrame::exportSheetToExcel(QWidget *parent, const QString &caption, const QString &proposedFile,
                                         const QString &sheetName, const QStringList &header,
                                         const QVector<QStringList> &rows)
{
    // The .xlsx layer writes no binary .xls, so the dialog offers .xlsx only.
    const QString path = QFileDialog::getSaveFileName(parent, caption, proposedFile, QObject::tr(kExcelFilter));
    if (path.isEmpty() || !writeSheetFile(parent, path, sheetName, header, rows))
        return false;
    ModernMessageBox::information(parent, QObject::tr("Export succeeded"),
                                  QObject::tr("Excel file exported successfully:\n%1").arg(path), QMessageBox::Ok);
    // A platform without a screen has no desktop to show the file on.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")
        && QGuiApplication::platformName() != QLatin1String("minimal")) {
        const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        // Opening waits until control is back in the event loop, so the caller finishes first. The
        // lambda holds its own copy of the URL because the local variables are gone by then.
        QTimer::singleShot(0, [url] { QDesktopServices::openUrl(url); });
    }
    return true;
}

// Reads the first sheet as trimmed texts: row 1 becomes the header, the rows below it the data.
// The result counts only when true is returned, since a sheet with a header but no data fails with
// the header list already filled.
bool HmiManagerFrame::readSheetFile(QWidget *parent, const QString &path, QStringList *header,
                                    QVector<QStringList> *rows)
{
    if (!header || !rows)
        return false;
    // Emptied before anything can fail, so rows of an earlier import cannot be taken for rows of
    // this file.
    header->clear();
    rows->clear();
    QXlsx::Document document(path);
    // The load happens in the constructor, which returns no status. isLoadPackage tells whether it
    // worked, and a failed load is treated like a missing workbook.
    QXlsx::Workbook *workbook = document.isLoadPackage() ? document.workbook() : nullptr;
    if (!workbook) {
        importFailed(parent, QObject::tr("Cannot open or read Excel file:\n%1").arg(path));
        return false;
    }
    QXlsx::AbstractSheet *first = workbook->sheet(0);
    // The first sheet may be a chart sheet, which has no cells. The type check also makes the
    // static_cast below valid.
    if (!first || first->sheetType() != QXlsx::AbstractSheet::ST_WorkSheet) {
        importFailed(parent, QObject::tr("Excel file has no worksheet:\n%1").arg(path));
        return false;
    }
    const auto *sheet = static_cast<QXlsx::Worksheet *>(first);
    const QXlsx::CellRange used = sheet->dimension();
    // The last row and column are absolute positions, not the size of the used range. For cells in
    // B1 to D9 they are 9 and 4, so column A is read too and gives an empty header text. An
    // invalid range counts as an empty sheet.
    const int lastRow = used.isValid() ? used.lastRow() : 0;
    const int lastColumn = used.isValid() ? used.lastColumn() : 0;
    if (lastRow < 1 || lastColumn < 1) {
        importFailed(parent, QObject::tr("Excel file has no data rows:\n%1").arg(path));
        return false;
    }
    for (int column = 1; column <= lastColumn; ++column)
        header->append(sheet->read(1, column).toString().trimmed());
    // Every kept row gets lastColumn cells, empty ones included, so a cell and its header text
    // share one index.
    for (int row = 2; row <= lastRow; ++row) {
        QStringList cells;
        bool any = false;
        for (int column = 1; column <= lastColumn; ++column) {
            cells.append(sheet->read(row, column).toString().trimmed());
            any = any || !cells.last().isEmpty();
        }
        // Rows without any text are dropped. An index in the result is therefore not a sheet row:
        // with row 3 blank, the second kept row comes from sheet row 4.
        if (any)
            rows->append(cells);
    }
    if (rows->isEmpty()) {
        importFailed(parent, QObject::tr("Excel file has no data rows:\n%1").arg(path));
        return false;
    }
    return true;
}

// The step from the file dialog to the rows. A cancelled dialog returns false without a message,
// while a file that cannot be read has been reported by readSheetFile.
bool HmiManagerFrame::importSheetFromExcel(QWidget *parent, const QString &caption, QStringList *header,
                                           QVector<QStringList> *rows, QString *chosenPath)
{
    if (!header || !rows)
        return false;
    header->clear();
    rows->clear();
    const QString path = QFileDialog::getOpenFileName(parent, caption, QString(), QObject::tr(kExcelFilter));
    // Written before the outcome is known: an empty path tells a caller that the dialog was
    // cancelled, a filled one that a file was chosen, even if reading it then fails.
    if (chosenPath)
        *chosenPath = path;
    return !path.isEmpty() && readSheetFile(parent, path, header, rows);
}

// True means there was an issue and the user has been told, so callers stop on true. The import
// methods use it twice: on the rows before the merge question, and on the error of the applied
// result.
bool HmiManagerFrame::reportImportIssue(QWidget *parent, const QString &code)
{
    if (code.isEmpty())
        return false;
    // A code without a text of its own is shown as it is, so a new code from the sheet functions
    // still reaches the user, though untranslated.
    QString text = code;
    if (code == QLatin1String("missing_id"))
        text = QObject::tr("Excel must contain an Id column.");
    else if (code == QLatin1String("no_rows"))
        text = QObject::tr("No valid rows found.");
    else if (code == QLatin1String("missing_key"))
        text = QObject::tr("Excel must contain a Key column.");
    else if (code == QLatin1String("no_language"))
        text = QObject::tr("Excel must contain at least one language column.");
    importFailed(parent, text);
    return true;
}

// The exports read the store and not the table widgets, so a search that hides rows has no effect
// on the file. They change nothing in the project and therefore have no read-only check, unlike
// the imports.
void HmiManagerFrame::exportAlarmsTriggered()
{
    const HmiTableSheet sheet = hmiAlarmsToRows(store.alarms());
    exportSheetToExcel(this, tr("Export Alarms"), QStringLiteral("alarms.xlsx"), QStringLiteral("Alarms"), sheet.header,
                       sheet.rows);
}

void HmiManagerFrame::exportLocalesTriggered()
{
    const HmiTableSheet sheet = hmiLocalesToRows(store.locales());
    exportSheetToExcel(this, tr("Export Locales"), QStringLiteral("locales.xlsx"), QStringLiteral("Locales"),
                       sheet.header, sheet.rows);
}

void HmiManagerFrame::exportTagsTriggered()
{
    const HmiTableSheet sheet = hmiTagsToRows(store.tags());
    exportSheetToExcel(this, tr("Export Tags"), QStringLiteral("tags.xlsx"), QStringLiteral("Tags"), sheet.header,
                       sheet.rows);
}

void HmiManagerFrame::exportUsersTriggered()
{
    const HmiTableSheet sheet = hmiUsersToRows(store.users());
    exportSheetToExcel(this, tr("Export Users"), QStringLiteral("users.xlsx"), QStringLiteral("Users"), sheet.header,
                       sheet.rows);
}

// The pattern for the imports below. The rows are applied to a copy of the stored list, and the
// copy goes back through one import command. Cancelling, an unusable sheet or a row error leaves
// the store as it was.
void HmiManagerFrame::importAlarmsTriggered()
{
    if (refusedWhileReadOnly())
        return;
    const QString caption = tr("Import Alarms");
    QStringList header;
    QVector<QStringList> rows;
    bool replace = false;
    // The order of the chain matters: the columns are checked before the merge question, so the
    // user is not asked how to import a file that cannot be imported. Evaluation stops at the
    // first step that ends the import.
    if (!importSheetFromExcel(this, caption, &header, &rows) || reportImportIssue(this, hmiAlarmRowsIssue(header, rows))
        || !askMergeOrReplace(this, caption, tr("Merge by Id (Yes), or replace all alarms (No)?"), store.alarms().isEmpty(),
                              &replace))
        return;
    QVector<HmiAlarmDef> alarms = store.alarms();
    // Fills the local copy, not the store. Its error has to be checked before the import command,
    // as the copy may not hold a usable list.
    const HmiTableApplyResult result = hmiApplyAlarmRows(header, rows, &alarms, replace);
    if (reportImportIssue(this, result.error))
        return;
    // Despite its name, shownRefusal gives true when the command was accepted; on false the import
    // ends without the success message.
    if (!shownRefusal(HmiRowCommands<HmiAlarmDef>(store).import(alarms)))
        return;
    ModernMessageBox::information(dialogParent(), tr("Import succeeded"),
                                  countsText(tr("Imported %1 alarm(s): %2 added, %3 updated, %4 skipped."), result),
                                  QMessageBox::Ok);
}

void HmiManagerFrame::importLocalesTriggered()
{
    if (refusedWhileReadOnly())
        return;
    const QString caption = tr("Import Locales");
    QStringList header;
    QVector<QStringList> rows;
    bool replace = false;
    // Here the merge question depends on the strings alone: locales that have languages but no
    // strings yet are imported without asking.
    if (!importSheetFromExcel(this, caption, &header, &rows) || reportImportIssue(this, hmiLocaleRowsIssue(header, rows))
        || !askMergeOrReplace(this, caption, tr("Merge by Key (Yes), or replace all locale strings (No)?"),
                              store.locales().strings.isEmpty(), &replace))
        return;
    // The whole locales object is copied, not just its strings, because the imported sheet is
    // applied to it as one unit and handed back in one command.
    HmiLocales locales = store.locales();
    const HmiTableApplyResult result = hmiApplyLocaleRows(header, rows, &locales, replace);
    if (reportImportIssue(this, result.error))
        return;
    if (!shownRefusal(HmiLocaleCommands(store).import(locales)))
        return;
    ModernMessageBox::information(dialogParent(), tr("Import succeeded"),
                                  tr("Imported locales: %1 added, %2 updated, %3 skipped.")
                                      .arg(result.added)
                                      .arg(result.updated)
                                      .arg(result.skipped),
                                  QMessageBox::Ok);
}

void HmiManagerFrame::importTagsTriggered()
{
    if (refusedWhileReadOnly())
        return;
    const QString caption = tr("Import Tags");
    QStringList header;
    QVector<QStringList> rows;
    bool replace = false;
    if (!importSheetFromExcel(this, caption, &header, &rows) || reportImportIssue(this, hmiTagRowsIssue(header, rows))
        || !askMergeOrReplace(this, caption, tr("Merge by Id (Yes), or replace all tags (No)?"), store.tags().isEmpty(),
                              &replace))
        return;
    // The connection of the selected tab is handed to the row import. It stays empty when there is
    // no tab bar or no tab is selected, where currentIndex is -1.
    QString connectionId;
    if (tagConnectionBar && tagConnectionBar->currentIndex() >= 0)
        connectionId = tagConnectionBar->tabData(tagConnectionBar->currentIndex()).toString();
    QHash<QString, HmiAddressSchema> schemas;
    // The schema of every connection is refreshed before it is read from the cache, so the rows
    // are applied with current address rules rather than with whatever an earlier look-up left
    // there. The map is keyed by connection id, while the cache has a key of its own.
    for (const HmiConnection &connection : store.connections()) {
        refreshAddressSchema(connection);
        schemas.insert(connection.id, cachedAddressSchema(addressSchemaKey(connection)));
    }
    QVector<HmiTag> tags = store.tags();
    const HmiTableApplyResult result = hmiApplyTagRows(header, rows, &tags, replace, connectionId, schemas);
    if (reportImportIssue(this, result.error))
        return;
    if (!shownRefusal(HmiRowCommands<HmiTag>(store).import(tags)))
        return;
    // The editors draw from the project's tags, so their canvases are rebuilt once the new list is
    // stored, and before the message box holds up the method.
    rebuildEditorCanvases();
    ModernMessageBox::information(dialogParent(), tr("Import succeeded"),
                                  countsText(tr("Imported %1 tag(s): %2 added, %3 updated, %4 skipped."), result),
                                  QMessageBox::Ok);
}

void HmiManagerFrame::importUsersTriggered()
{
    if (refusedWhileReadOnly())
        return;
    const QString caption = tr("Import Users");
    QStringList header;
    QVector<QStringList> rows;
    bool replace = false;
    if (!importSheetFromExcel(this, caption, &header, &rows) || reportImportIssue(this, hmiUserRowsIssue(header, rows))
        || !askMergeOrReplace(this, caption,
                              tr("Merge by Id (Yes), or replace all users (No)?\nEmpty PIN/password keeps the existing "
                                 "credential on merge."),
                              store.users().isEmpty(), &replace))
        return;
    QVector<HmiUser> users = store.users();
    const HmiTableApplyResult result = hmiApplyUserRows(header, rows, &users, replace);
    if (reportImportIssue(this, result.error))
        return;
    if (!shownRefusal(HmiRowCommands<HmiUser>(store).import(users)))
        return;
    // The import may have removed the user chosen for the preview or left that user without a PIN.
    // In both cases the choice is cleared, so the preview does not go on under a user who no
    // longer qualifies. The look-up uses the store, which holds the new list by now.
    if (!previewUserIdRef().isEmpty()) {
        const HmiUser *user = hmiFindUser(store.users(), previewUserIdRef());
        if (!user || !hmiUserHasPin(*user))
            setPreviewUserId(QString());
    }
    ModernMessageBox::information(dialogParent(), tr("Import succeeded"),
                                  countsText(tr("Imported %1 user(s): %2 added, %3 updated, %4 skipped."), result),
                                  QMessageBox::Ok);
}

// ---------------------------------------------------------------- printing

QString HmiManagerFrame::tableHtml(const QTableWidget *table) const
{
    using HardwarePrintUtil::escapeHtml;
    // Builds the print table from the widget's header and cells. The table pointer is used without
    // a check; printTable makes sure of it before calling.
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\"><thead><tr>");
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem *item = table->horizontalHeaderItem(column);
        // A table widget returns null for a header or cell that was never set. It prints as an
        // empty cell, which keeps the columns aligned, and the text is escaped so that a "<" in an
        // alarm text does not become markup.
        html += QStringLiteral("<th>%1</th>").arg(escapeHtml(item ? item->text() : QString()));
    }
    html += QStringLiteral("</tr></thead><tbody>");
    // Every row, also those the page search hides.
    for (int row = 0; row < table->rowCount(); ++row) {
        html += QStringLiteral("<tr>");
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem *item = table->item(row, column);
            html += QStringLiteral("<td>%1</td>").arg(escapeHtml(item ? item->text() : QString()));
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</tbody></table>");
    // The note follows the closed table, so an empty list still prints its header row and the page
    // does not look like a failed print.
    if (table->rowCount() == 0)
        html += QStringLiteral("<p>%1</p>").arg(escapeHtml(tr("(empty)")));
    return html;
}

// Prints what the table widget holds, whereas the Excel exports take their rows from the store. A
// table that does not exist yet gives a message instead of an empty preview.
void HmiManagerFrame::printTable(QWidget *parent, QTableWidget *table, const QString &title)
{
    if (!table) {
        ModernMessageBox::warning(parent, QStringLiteral("HMI"), tr("Nothing to print."), QMessageBox::Ok);
        return;
    }
    HardwarePrintUtil::showPrintPreview(parent, title, HardwarePrintUtil::pageHtml(title, tableHtml(table)));
}

void HmiManagerFrame::printAlarmsTriggered()
{
    printTable(this, alarmTable, tr("HMI Alarms"));
}

void HmiManagerFrame::printLocalesTriggered()
{
    printTable(this, localeTable, tr("HMI Locales"));
}

void HmiManagerFrame::printTagsTriggered()
{
    printTable(this, tagTable, tr("HMI Tags"));
}

void HmiManagerFrame::printUsersTriggered()
{
    printTable(this, userTable, tr("HMI Users"));
}
