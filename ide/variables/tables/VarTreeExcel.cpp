/*
 * Writes a variable table to an .xlsx sheet and reads such a sheet back as the table's new
 * content. Export flattens the tree depth-first and adds a last column with each row's depth, from
 * which import tells variables from their members. Import reads the rows into ImportedRow records,
 * lets validateImportRows classify and check them against the table, and then has
 * applyImportedRows clear, rebuild and fill the table. Nothing is changed until the checks have
 * passed, and the whole import becomes one undo step. Section kinds are plain integers, with 255
 * standing for no section.
 */
#include "VarTreeExcel.h"

#include "VarTreeCommands.h"
#include "VarTreeModel.h"
#include "VarTreeOps.h"
#include "VarTreeView.h"

#include <foundation/files/FileBytes.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <platform/xlsx/Document.h>
#include <plcmodel/MemberLayout.h>
#include <plcmodel/TypeText.h>
#include <plcmodel/ValueLiteral.h>

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QUndoStack>
#include <QUrl>

namespace K = PLC_TypeKind;

namespace {

// Written as the title of the last column and demanded again at import, so the text is part of the
// sheet format and is not translated.
const QString kDepthTitle = QStringLiteral("__TreeDepth__");

QWidget *dialogParent(const VarTreeModel *model)
{
    return model->view;
}

void warn(const VarTreeModel *model, const QString &title, const QString &text)
{
    ModernMessageBox::warning(dialogParent(model), title, text);
}

// The names follow the language of the user interface. A code without its own case, such as 5,
// gives the text for Unknown and not an empty string.
QString sectionKindName(int kind)
{
    switch (kind) {
    case 0: return QObject::tr("Input");
    case 1: return QObject::tr("Output");
    case 2: return QObject::tr("InOut");
    case 3: return QObject::tr("Static");
    case 4: return QObject::tr("Temp");
    case 6: return QObject::tr("Constant");
    case 8: return QObject::tr("Function block FB");
    default: return QObject::tr("Unknown");
    }
}

// The kind is the raw number stored in column 0, read past the model's own data(). A stored string
// is not taken for a kind, even if it reads as a number: the text "3" leads to the address
// column's display text, the number 3 to Static.
QString sectionNameOf(const VarTreeModel *model, const QModelIndex &section)
{
    const QVariant kind = model->QStandardItemModel::data(section.sibling(section.row(), 0), Qt::EditRole);
    bool ok = false;
    const int code = kind.toInt(&ok);
    if (ok && kind.type() != QVariant::String) {
        const QString name = sectionKindName(code);
        if (!name.isEmpty())
            return name;
    }
    return cellDataByHeader(model, section, model->addressTitle, Qt::DisplayRole).toString().trimmed();
}

// Prefers what the user sees. A cell whose display text is blank falls back to its stored value,
// so that the value is not lost from the sheet.
QString exportCellText(const VarTreeModel *model, const QModelIndex &cell)
{
    const QString title = headerText(model, cell.column());
    if (title == model->addressTitle && model->isSectionRow(cell))
        return sectionNameOf(model, cell);
    const QString display = model->data(cell, Qt::DisplayRole).toString();
    if (!display.trimmed().isEmpty())
        return display;
    return model->QStandardItemModel::data(cell, Qt::EditRole).toString();
}

// Lists a row before its children, in table order. In a table with sections a section gets depth
// 0, its variables 1 and their members 2 and deeper; without sections the variables start at 0.
void rowsDepthFirst(const VarTreeModel *model, const QModelIndex &parent, int depth,
                    QList<QPair<QModelIndex, int>> &rows)
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex row = model->index(r, 0, parent);
        rows << qMakePair(row, depth);
        rowsDepthFirst(model, row, depth + 1, rows);
    }
}

// One node of a variable's type tree: the dotted path from the variable's name and the type as
// text.
struct MemberEntry
{
    QString path;
    QString type;
};

// Appends the members in the order in which export writes rows, parent before children. For a
// variable M with a struct member a that holds b, the list gets M.a and then M.a.b. An enum ends
// the descent, so nothing below it is expected as a row.
void expectedMembers(const QString &path, const PLC_DataType &type, QList<MemberEntry> &list)
{
    if (type.kind() == K::Enum)
        return;
    for (const auto &member : namedMembers(type)) {
        const QString memberPath = path + QLatin1Char('.') + member.first;
        list << MemberEntry{memberPath, member.second.toText()};
        expectedMembers(memberPath, member.second, list);
    }
}

QString describe(const MemberEntry &entry)
{
    if (!entry.path.isEmpty())
        return QObject::tr("path [%1] type [%2]").arg(entry.path, entry.type);
    return QObject::tr("(top) type [%1]").arg(entry.type);
}

// Compares the members a variable's type calls for with the rows found below it. The sheet's rows
// are matched by position, not by name: each takes the path of the expected member at its place,
// and then path and type are counted on both sides. If the type has a as Int and b as Bool, but
// the second row says Real, the result is two errors: b with Bool is missing and b with Real is
// unexpected.
void validateNestedRows(const VarTreeModel *model, const ImportedRow &top, const QList<const ImportedRow *> &nested,
                        QStringList &errors)
{
    // Members of a POU interface share the address of their variable; a plain
    // table just ignores what the sheet holds there.
    if (hasSectionRows(model))
        for (const ImportedRow *row : nested)
            if (!row->cells.value(model->keyColumnTitle()).trimmed().isEmpty())
                errors << QObject::tr("Row %1: nested member must not fill PLC address column.").arg(row->rowNumber);
    const QString name = top.cells.value(model->nameColumnTitle());
    const PLC_DataType &type = top.type;
    // Entry 0 is the variable itself on both sides, which is why nested row i is matched with
    // expected entry i + 1.
    QList<MemberEntry> expected{{name, type.toText()}};
    expectedMembers(name, type, expected);
    QList<MemberEntry> imported{{name, type.toText()}};
    for (int i = 0; i < nested.size(); ++i) {
        // A row beyond the last expected member has no path of its own and takes the variable's
        // name, so that it is counted as unexpected.
        const QString path = i + 1 < expected.size() ? expected[i + 1].path : name;
        imported << MemberEntry{path, nested[i]->type.isValid() ? nested[i]->type.toText()
                                                                : nested[i]->cells.value(model->typeTitle)};
    }
    // Letter case does not matter in the comparison. The separator keeps path and type from
    // running into each other.
    auto keyOf = [](const MemberEntry &e) {
        return e.path.trimmed().toLower() + QChar(0x1F) + e.type.trimmed().toLower();
    };
    QMap<QString, QPair<int, int>> counts; // key -> (expected, imported)
    QMap<QString, MemberEntry> entries;
    for (const MemberEntry &e : expected) {
        counts[keyOf(e)].first++;
        entries.insert(keyOf(e), e);
    }
    for (const MemberEntry &e : imported) {
        counts[keyOf(e)].second++;
        // The expected spelling was entered first and is kept for the message.
        if (!entries.contains(keyOf(e)))
            entries.insert(keyOf(e), e);
    }
    // The map is sorted by key, so the errors come in the order of paths and not of sheet rows.
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it->first == it->second)
            continue;
        const QString text = it->first > it->second
            ? QObject::tr("Top variable at row %1: missing %2 (expected %3, got %4).")
            : QObject::tr("Top variable at row %1: unexpected %2 (expected %3, got %4).");
        errors << text.arg(top.rowNumber).arg(describe(entries.value(it.key()))).arg(it->first).arg(it->second);
    }
}

// The kinds in table order, which the sheet has to repeat.
QList<int> tableSectionKinds(const VarTreeModel *model)
{
    QList<int> kinds;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex row = model->index(r, 0);
        if (model->isSectionRow(row))
            kinds << model->QStandardItemModel::data(row, Qt::EditRole).toInt();
    }
    return kinds;
}

// Gives the first section of that kind, or an invalid index. Since an invalid index also stands
// for the top level, callers that insert below the result depend on the section being there.
QModelIndex sectionIndexOf(const VarTreeModel *model, int kind)
{
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex row = model->index(r, 0);
        if (model->isSectionRow(row) && model->QStandardItemModel::data(row, Qt::EditRole).toInt() == kind)
            return row;
    }
    return QModelIndex();
}

// The checks a table applies when a user types into a cell, made on the
// sheet's texts before anything is changed.
void validateCellTexts(const VarTreeModel *model, const ImportedRow &row, QStringList &errors)
{
    const PLC_DataType &type = row.type;
    if (row.topLevel) {
        const QString address = row.cells.value(model->keyColumnTitle());
        // Applies only to tables whose key column is the address column. The address passes if the
        // type the model finds for it equals the row's own type.
        if (!address.isEmpty() && model->keyColumnTitle() == model->addressTitle) {
            const PLC_DataType fits = model->typeForAddress(address, type);
            if (!fits.isValid() || !fits.equals(type))
                errors << QObject::tr("Row %1: address %2 cannot hold the type %3.").arg(row.rowNumber).arg(address,
                                                                                                     type.toText());
        }
    }
    const QString init = row.cells.value(model->initValueTitle);
    // Arrays, structs, pointers, references and the two types named here are left out of the
    // check, so their initial value texts are taken over without an error.
    if (!init.isEmpty() && row.cells.contains(model->initValueTitle) && type.kind() != K::Array
        && type.kind() != K::Struct && type.kind() != K::Pointer && type.kind() != K::Reference
        && type.toText() != QLatin1String("T_32Bit") && type.toText() != QLatin1String("C_32Bit")) {
        QString message;
        if (!type.validateValueText(init, &message))
            errors << QObject::tr("Row %1: initial value %2 is not valid for %3: %4")
                          .arg(row.rowNumber)
                          .arg(init, type.toText(), message);
    }
}

// The columns the view shows: the layout of the workbooks that earlier versions exported.
QStringList visibleColumnTitles(const VarTreeModel *model)
{
    // Without a view no column counts as hidden, and the list equals that of exportedColumnTitles.
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        if (!model->view || !model->view->isColumnHidden(c))
            titles << headerText(model, c);
    return titles;
}

} // namespace

// Gives 255 for an empty text or one that names no section. Names in the current language match in
// any letter case, so " INPUT " gives 0 in English, while the plain English names tried afterwards
// must match exactly.
int sectionKindFromName(const QString &name)
{
    const QString t = name.trimmed();
    if (t.isEmpty())
        return 255;
    // Must list the same codes as the cases of sectionKindName; a new kind has to be added in both
    // places.
    for (int kind : {0, 1, 2, 3, 4, 6, 8})
        if (t.compare(sectionKindName(kind), Qt::CaseInsensitive) == 0)
            return kind;
    const QStringList plain{QStringLiteral("Input"), QStringLiteral("Output"), QStringLiteral("InOut"),
                            QStringLiteral("Static"), QStringLiteral("Temp"), QStringLiteral("Constant")};
    const QList<int> kinds{0, 1, 2, 3, 4, 6};
    for (int i = 0; i < plain.size(); ++i)
        if (t == plain[i])
            return kinds[i];
    return 255;
}

// Position in this list decides the sheet column, for export and import alike.
QStringList exportedColumnTitles(const VarTreeModel *model)
{
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles << headerText(model, c);
    return titles;
}

// Sheet rows and columns count from 1 and row 1 holds the titles, so table row k goes to sheet row
// k + 2 and column j to j + 1. With 8 columns the depth stands in column 9. Each failure is
// reported to the user before false is returned.
bool exportToExcelFile(VarTreeModel *model, const QString &path)
{
    const QString failed = VarTreeModel::tr("Export failed");
    // The workbook replaces the file only once it is complete: a failed export keeps the old one.
    if (!canReplaceFile(path)) {
        warn(model, failed, VarTreeModel::tr("Cannot overwrite the file. It may be open in Excel:\n%1").arg(path));
        return false;
    }
    QXlsx::Document document;
    if (!document.addSheet(QStringLiteral("Sheet1"))) {
        warn(model, failed, VarTreeModel::tr("Failed to create Excel worksheet."));
        return false;
    }
    document.selectSheet(QStringLiteral("Sheet1"));
    QXlsx::Worksheet *sheet = document.currentWorksheet();
    if (!sheet) {
        warn(model, failed, VarTreeModel::tr("Failed to access Excel worksheet."));
        return false;
    }
    // Hidden columns hold data of the table too (the statics' addresses of a POU interface).
    const QStringList titles = exportedColumnTitles(model);
    for (int j = 0; j < titles.size(); ++j)
        sheet->write(1, j + 1, titles[j]);
    sheet->write(1, titles.size() + 1, kDepthTitle);
    QXlsx::Format section;
    section.setFillPattern(QXlsx::Format::PatternSolid);
    section.setPatternBackgroundColor(QColor(230, 230, 230));
    section.setLocked(true);
    QList<QPair<QModelIndex, int>> rows;
    // Sections and members are written as rows of their own; their place in the tree survives only
    // as the depth.
    rowsDepthFirst(model, QModelIndex(), 0, rows);
    for (int k = 0; k < rows.size(); ++k) {
        const QModelIndex row = rows[k].first;
        const bool isSection = model->isSectionRow(row);
        for (int j = 0; j < titles.size(); ++j)
            sheet->write(k + 2, j + 1, exportCellText(model, row.sibling(row.row(), j)),
                         isSection ? section : QXlsx::Format());
        sheet->write(k + 2, titles.size() + 1, rows[k].second);
    }
    if (!document.saveAs(path)) {
        warn(model, failed, VarTreeModel::tr("Failed to save Excel file:\n%1").arg(path));
        return false;
    }
    return true;
}

void exportToExcel(VarTreeModel *model)
{
    const QString path = QFileDialog::getSaveFileName(dialogParent(model), VarTreeModel::tr("Export file"), QString(),
                                                      VarTreeModel::tr("Export file (*.xlsx)"));
    // An empty path means the dialog was cancelled. A failed export has already shown its own
    // message.
    if (path.isEmpty() || !exportToExcelFile(model, path))
        return;
    ModernMessageBox::information(dialogParent(model), VarTreeModel::tr("Export succeeded"),
                                  VarTreeModel::tr("Excel file exported successfully:\n%1").arg(path));
    // Without a program for .xlsx files nothing opens; the file is written all the same.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void importFromExcel(VarTreeModel *model)
{
    const QString path = QFileDialog::getOpenFileName(dialogParent(model), VarTreeModel::tr("Import file"), QString(),
                                                      VarTreeModel::tr("Import file (*.xlsx)"));
    if (!path.isEmpty())
        importFromExcelFile(model, path);
}

// Walks the sheet once, remembers the current section and variable, and marks each row as section,
// skipped, function block member, top-level or nested. Problems are collected rather than ending
// the walk, so the user sees them together. The marks are what applyImportedRows works from, so
// this has to run first, and the table itself is only read.
bool validateImportRows(const VarTreeModel *model, QList<ImportedRow> &rows, QStringList &errors)
{
    const bool tableHasSections = hasSectionRows(model);
    // With sections, depth 0 belongs to the section rows and variables sit at 1; without them,
    // variables sit at 0.
    const int topDepth = tableHasSections ? 1 : 0;
    int sectionKind = 255;
    bool sectionSeen = false;
    int currentTop = -1;
    // Points into rows, so rows must not grow, shrink or be reordered during the walk.
    QList<const ImportedRow *> nested;
    QList<int> fbRows;
    QMap<QString, int> topNames; // lower-case name -> row number
    // A variable's members are known to be complete only when something else begins, so this runs
    // at the next variable, section or function block member and once more after the last row.
    auto finishVariable = [&] {
        if (currentTop >= 0)
            validateNestedRows(model, rows[currentTop], nested, errors);
        currentTop = -1;
        nested.clear();
    };
    auto finishFb = [&] {
        for (int i : qAsConst(fbRows))
            if (rows[i].cells.value(model->nameColumnTitle()).isEmpty())
                errors << QObject::tr("Row %1: variable name is required in Function block FB section.")
                              .arg(rows[i].rowNumber);
        fbRows.clear();
    };
    for (int i = 0; i < rows.size(); ++i) {
        ImportedRow &row = rows[i];
        QString sectionName = row.cells.value(model->addressTitle);
        // In a section row the section's name stands in the address column; where that is empty,
        // the name column is tried.
        if (sectionName.isEmpty())
            sectionName = row.cells.value(model->nameColumnTitle());
        const int kind = sectionKindFromName(sectionName);
        if (kind != 255) {
            finishVariable();
            finishFb();
            row.section = true;
            row.sectionKind = kind;
            sectionKind = kind;
            sectionSeen = true;
            continue;
        }
        if (!row.type.isValid()) {
            // An unknown type is no error in itself, and the importer lists the row afterwards.
            // But a skipped member does not reach the nested list, so if its variable's type
            // expects it, the member count no longer fits and the import is refused.
            row.skipped = true;
            continue;
        }
        row.sectionKind = sectionKind;
        // Without a section above it, the row would have no place in a table that is divided into
        // sections.
        if (tableHasSections && !sectionSeen) {
            errors << QObject::tr("Row %1: not under any filter section.").arg(row.rowNumber);
            continue;
        }
        // Rows of the function block section are flat: their depth and members are not checked,
        // but each needs a name, which finishFb verifies.
        if (sectionKind == 8) {
            finishVariable();
            row.fbMember = true;
            fbRows << i;
            continue;
        }
        // In a table with sections, depth 1 starts a new variable, 2 or more belongs to the
        // variable above, and 0 is an error here, because section rows were handled earlier.
        if (row.depth == topDepth) {
            finishVariable();
            finishFb();
            row.topLevel = true;
            currentTop = i;
            const QString name = row.cells.value(model->nameColumnTitle()).trimmed().toLower();
            // Names must be unique in the whole sheet, across sections and regardless of case:
            // Motor in row 3 and motor in row 9 give an error at row 9. An empty name is allowed.
            if (!name.isEmpty()) {
                if (topNames.contains(name))
                    errors << QObject::tr("Row %1: the variable name %2 is already used at row %3.")
                                  .arg(row.rowNumber)
                                  .arg(row.cells.value(model->nameColumnTitle()))
                                  .arg(topNames.value(name));
                else
                    topNames.insert(name, row.rowNumber);
            }
            validateCellTexts(model, row, errors);
        } else if (row.depth < topDepth) {
            errors << QObject::tr("Row %1: unrecognized tree depth %2.").arg(row.rowNumber).arg(row.depth);
        } else if (currentTop >= 0) {
            // Taken before the row is appended, so the first member gets 0.
            row.nestedPosition = nested.size();
            nested << &rows[i];
            validateCellTexts(model, row, errors);
        } else {
            errors << QObject::tr("Row %1: nested row without preceding top-level variable.").arg(row.rowNumber);
        }
    }
    // No row follows the last variable or function block member, so their checks are started here.
    finishVariable();
    finishFb();
    // The sheet must have the table's sections in the same number and order, because import fills
    // existing sections and creates none.
    if (tableHasSections) {
        const QList<int> tableKinds = tableSectionKinds(model);
        QList<int> sheetKinds;
        QList<const ImportedRow *> sheetSections;
        for (const ImportedRow &row : rows)
            if (row.section) {
                sheetKinds << row.sectionKind;
                sheetSections << &row;
            }
        if (sheetKinds.size() != tableKinds.size()) {
            errors << QObject::tr("Excel filter sections (%1) do not match current table (%2).")
                          .arg(sheetKinds.size())
                          .arg(tableKinds.size());
        } else {
            for (int p = 0; p < tableKinds.size(); ++p) {
                // With Input, Output in the table and Output, Input in the sheet, both positions
                // are reported, and their names are not compared as well.
                if (sheetKinds[p] != tableKinds[p]) {
                    errors << QObject::tr("Filter section at position %1 mismatch: Excel [%2], table [%3].")
                                  .arg(p + 1)
                                  .arg(sectionKindName(sheetKinds[p]), sectionKindName(tableKinds[p]));
                    continue;
                }
                const QString tableName = sectionNameOf(model, sectionIndexOf(model, tableKinds[p]));
                QString sheetName = sheetSections[p]->cells.value(model->addressTitle);
                if (sheetName.isEmpty())
                    sheetName = sheetSections[p]->cells.value(model->nameColumnTitle());
                if (sheetName.isEmpty())
                    sheetName = sectionKindName(sheetKinds[p]);
                if (!tableName.isEmpty() && tableName.compare(sheetName, Qt::CaseInsensitive) != 0)
                    errors << QObject::tr("Filter section name at position %1 mismatch: Excel [%2], table [%3].")
                                  .arg(p + 1)
                                  .arg(sheetName, tableName);
            }
        }
    }
    return errors.isEmpty();
}

namespace {

// Counts the rows below a variable in the order collectRows lists them. That order has to agree
// with the sheet's for a member's cells to land on its own row. A position outside the list gives
// an invalid index.
QModelIndex descendantAt(const VarTreeModel *model, const QModelIndex &top, int position)
{
    QList<QModelIndex> all;
    collectRows(model, top, all, 0, false);
    return position >= 0 && position < all.size() ? all[position] : QModelIndex();
}

// Copies a sheet row's texts into an existing table row, each column by its own rule. A title the
// table does not have is passed over.
void applyImportedCells(VarTreeModel *model, const QModelIndex &row, const ImportedRow &imported, bool topLevel)
{
    for (auto it = imported.cells.constBegin(); it != imported.cells.constEnd(); ++it) {
        const QString &title = it.key();
        // The key column is filled for variables only; what the sheet holds there for a member is
        // ignored.
        if (!topLevel && title == model->keyColumnTitle())
            continue;
        const QModelIndex cell = cellIndexByHeader(model, row, title);
        if (!cell.isValid())
            continue;
        if (title == model->typeTitle) {
            // The type goes through the model's own setData, whereas the columns below are written
            // straight into the stored data, past that override.
            if (imported.type.isValid())
                model->setData(cell, QVariant::fromValue(imported.type), Qt::EditRole);
        } else if (title == model->showFormatTitle) {
            // The cell stores the position in the list of format names, not the text. An unknown
            // name gives -1 and leaves the cell as it was.
            const int code = displayFormatNames().indexOf(it.value());
            if (code >= 0)
                model->QStandardItemModel::setData(cell, code, Qt::EditRole);
        } else if (title == model->valueTitle) {
            // The value column shows the PLC's current value; it is not data of the table.
        } else if (title == model->nvmTitle) {
            model->QStandardItemModel::setData(cell, it.value() != VarTreeModel::tr("No"), Qt::EditRole);
        } else {
            model->QStandardItemModel::setData(cell, it.value(), Qt::EditRole);
        }
    }
}

} // namespace

// Works in three passes after clearing the table: build the variables with their members, add the
// function block rows, then fill the cells. It needs rows already marked by validateImportRows.
// The result counts steps, not rows: a struct variable with two members gives 1 for building, 1
// for its own cells and 2 for the members, so 4.
int applyImportedRows(VarTreeModel *model, QList<ImportedRow> &rows)
{
    const bool sections = hasSectionRows(model);
    // The section rows stay and only their content goes; a table without sections loses its rows
    // but keeps its columns.
    if (sections) {
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex section = model->index(r, 0);
            if (model->isSectionRow(section))
                model->removeRows(0, model->rowCount(section), section);
        }
    } else {
        model->setRowCount(0);
    }
    int result = 0;
    for (const ImportedRow &row : qAsConst(rows)) {
        if (!row.topLevel || row.skipped || row.fbMember)
            continue;
        const PLC_DataType &type = row.type;
        if (!type.isValid())
            continue;
        // Validation has matched the sections, so in a table with sections the lookup finds one.
        // Kind 255 puts the variable at the top level.
        const QModelIndex parent = row.sectionKind == 255 ? QModelIndex() : sectionIndexOf(model, row.sectionKind);
        // One entry per node of the type, each with a slot per extra column. Entry 0 is the
        // variable itself and takes the comment; the members' texts follow in the last pass.
        QVector<QVector<QVariant>> extra(nodeCount(type), QVector<QVariant>(model->extraColumns.size()));
        const int commentPosition = model->extraColumns.indexOf(model->descriptionTitle);
        const QString comment = row.cells.value(model->descriptionTitle);
        if (commentPosition >= 0 && !comment.isEmpty())
            extra[0][commentPosition] = comment;
        // The row is built with editing switched off, and the earlier setting is put back rather
        // than simply set to true.
        const bool wasEnabled = model->editingEnabled;
        model->editingEnabled = false;
        QList<QStandardItem *> items = buildRowTree(model, row.cells.value(model->nameColumnTitle()).trimmed(),
                                                    row.cells.value(model->keyColumnTitle()), type, QByteArray(), extra,
                                                    0, PLC_DataType::invalid());
        model->editingEnabled = wasEnabled;
        insertModelRow(model, model->rowCount(parent), items, parent);
        ++result;
    }
    // These rows get one plain item per column holding the sheet's text, without members. If the
    // table has no section of kind 8, they are dropped.
    const QModelIndex fbSection = sectionIndexOf(model, 8);
    for (const ImportedRow &row : qAsConst(rows)) {
        if (!row.fbMember || !fbSection.isValid())
            continue;
        QList<QStandardItem *> items;
        for (int c = 0; c < model->columnCount(); ++c) {
            auto *item = new VarStandardItem(headerText(model, c));
            item->setData(row.cells.value(headerText(model, c)), Qt::EditRole);
            items << item;
        }
        insertModelRow(model, model->rowCount(fbSection), items, fbSection);
        ++result;
    }
    // The last pass goes through the sheet again, finds each variable's new row and hands the
    // following nested rows to its descendants one by one.
    QModelIndex currentVariable;
    int counter = 0;
    const int nameColumn = findHeaderColumn(model, model->nameColumnTitle());
    // Caches the row numbers by lower-case name for each parent, so that a long sheet does not
    // search the table once per variable. It relies on the variables keeping their places during
    // this pass.
    QHash<QPersistentModelIndex, QHash<QString, int>> firstByName;
    for (const ImportedRow &row : qAsConst(rows)) {
        if (row.section || row.skipped || row.fbMember)
            continue;
        if (row.topLevel) {
            currentVariable = QModelIndex();
            counter = 0;
            const QModelIndex parent = row.sectionKind == 255 ? QModelIndex() : sectionIndexOf(model, row.sectionKind);
            const QString name = row.cells.value(model->nameColumnTitle()).trimmed();
            if (!name.isEmpty()) {
                auto found = firstByName.find(parent);
                if (found == firstByName.end()) {
                    // The first row of each name below this parent, found once.
                    QHash<QString, int> names;
                    // Runs from the last row up, so that a later insert overwrites an earlier one
                    // and the topmost row wins: for a, b, a the name a ends at row 0.
                    for (int r = model->rowCount(parent) - 1; r >= 0; --r) {
                        const QModelIndex candidate = model->index(r, 0, parent);
                        if (!model->isSectionRow(candidate))
                            names.insert(model->QStandardItemModel::data(candidate.sibling(r, nameColumn))
                                             .toString()
                                             .trimmed()
                                             .toLower(),
                                         r);
                    }
                    found = firstByName.insert(parent, names);
                }
                const int r = found->value(name.toLower(), -1);
                if (r >= 0)
                    currentVariable = model->index(r, 0, parent);
            } else {
                const PLC_DataType &type = row.type;
                for (int r = 0; r < model->rowCount(parent); ++r) {
                    const QModelIndex candidate = model->index(r, 0, parent);
                    if (model->isSectionRow(candidate))
                        continue;
                    const QString candidateName =
                        cellDataByHeader(model, candidate, model->nameColumnTitle(), Qt::EditRole).toString().trimmed();
                    if (candidateName.isEmpty() && varTypeAt(model, candidate).equals(type)) {
                        currentVariable = candidate;
                        break;
                    }
                }
            }
            if (currentVariable.isValid()) {
                applyImportedCells(model, currentVariable, row, true);
                ++result;
            }
            continue;
        }
        // Members of a variable that was not found are ignored, so they cannot end up in the
        // previous one.
        if (!currentVariable.isValid())
            continue;
        // The counter moves on even if no row is found, which keeps the following members in step
        // with their positions.
        const QModelIndex target = descendantAt(model, currentVariable, counter++);
        if (!target.isValid())
            continue;
        applyImportedCells(model, target, row, false);
        ++result;
    }
    return result;
}

// Each return of false comes before the first change, so a refused file leaves the table as it
// was. The order matters: read, validate, record the old state, apply with signals blocked, tell
// the views, then record the new state and push.
bool importFromExcelFile(VarTreeModel *model, const QString &path)
{
    const QString failed = VarTreeModel::tr("Import failed");
    if (!QFile::exists(path)) {
        warn(model, failed, VarTreeModel::tr("File does not exist:\n%1").arg(path));
        return false;
    }
    QXlsx::Document document(path);
    if (!document.isLoadPackage() || !document.workbook()) {
        warn(model, failed, VarTreeModel::tr("Cannot open or read Excel file:\n%1").arg(path));
        return false;
    }
    auto *sheet = dynamic_cast<QXlsx::Worksheet *>(document.workbook()->sheet(0));
    if (!sheet) {
        warn(model, failed, VarTreeModel::tr("Excel file has no worksheet:\n%1").arg(path));
        return false;
    }
    const QXlsx::CellRange range = sheet->dimension();
    // An empty sheet has no valid range and counts as 0 rows, which the next check refuses.
    const int lastRow = range.isValid() ? range.lastRow() : 0;
    const int lastColumn = range.isValid() ? range.lastColumn() : 0;
    // Row 1 holds the titles, so data needs at least a second row.
    if (lastRow < 2) {
        warn(model, failed, VarTreeModel::tr("Excel file has no data rows:\n%1").arg(path));
        return false;
    }
    // The depth title must be in the last used column; a cell filled further to the right moves
    // that column and the file is refused.
    if (sheet->read(1, lastColumn).toString() != kDepthTitle) {
        warn(model, failed,
             VarTreeModel::tr("Excel file must include the %1 column exported by this application:\n%2")
                 .arg(kDepthTitle, path));
        return false;
    }
    QStringList titles = exportedColumnTitles(model);
    const QStringList visible = visibleColumnTitles(model);
    // The full layout comes first, the one with visible columns second. For a table of 10 columns
    // with 2 hidden, 11 sheet columns mean the full layout and 9 the visible one; other counts are
    // refused.
    if (lastColumn != titles.size() + 1 && lastColumn == visible.size() + 1)
        titles = visible;
    if (lastColumn != titles.size() + 1) {
        warn(model, failed,
             VarTreeModel::tr("Column count mismatch (expected %1, got %2) in file:\n%3")
                 .arg(titles.size() + 1)
                 .arg(lastColumn)
                 .arg(path));
        return false;
    }
    QList<ImportedRow> rows;
    // Cells are assigned by position. The titles in row 1 are not compared, apart from the depth
    // title, so the sheet's columns must stand in the table's order.
    for (int r = 2; r <= lastRow; ++r) {
        ImportedRow row;
        row.rowNumber = r;
        bool any = false;
        for (int j = 0; j < titles.size(); ++j) {
            const QString text = sheet->read(r, j + 1).toString().trimmed();
            row.cells.insert(titles[j], text);
            any = any || !text.isEmpty();
        }
        // A row without any text is left out, even if it has a depth. Since rowNumber was taken
        // from the sheet, messages still name the right row.
        if (!any)
            continue;
        // A missing or unreadable depth becomes 0.
        row.depth = sheet->read(r, titles.size() + 1).toInt();
        row.type = parseTypeText(row.cells.value(model->typeTitle));
        rows << row;
    }
    if (rows.isEmpty()) {
        warn(model, failed, VarTreeModel::tr("No valid data rows found in Excel file:\n%1").arg(path));
        return false;
    }
    QStringList errors;
    if (!validateImportRows(model, rows, errors)) {
        warn(model, VarTreeModel::tr("Import validation failed"), errors.join('\n'));
        return false;
    }
    // Nothing is changed unless at least one row will be built.
    QStringList skipped;
    bool willBuild = false;
    for (const ImportedRow &row : qAsConst(rows)) {
        if (row.skipped)
            skipped << VarTreeModel::tr("Row %1: type \"%2\" is empty or unknown; the row was skipped.")
                           .arg(row.rowNumber)
                           .arg(row.cells.value(model->typeTitle));
        // Mirrors the conditions under which applyImportedRows builds a row. It has to be known
        // beforehand, because that function begins by clearing the table.
        if ((row.topLevel || (row.fbMember && sectionIndexOf(model, 8).isValid())) && !row.skipped)
            willBuild = true;
    }
    if (!willBuild) {
        QString text = VarTreeModel::tr("No rows were imported. Please check the Excel data and variable types.");
        if (!skipped.isEmpty())
            text += QLatin1Char('\n') + skipped.join('\n');
        warn(model, failed, text);
        return false;
    }
    ReplaceVarTreeModelCmd *command = nullptr;
    // Without an undo stack, or while another command replays, the import is applied without an
    // undo step.
    if (model->undoStack && !model->undoRedoRunning) {
        command = new ReplaceVarTreeModelCmd(model);
        command->setText(VarTreeModel::tr("Import variables from Excel"));
        // Has to happen before applyImportedRows clears the table. From here to the push nothing
        // else owns the command, so an added early return would have to delete it.
        command->captureOldModel();
    }
    // Keeps views from reacting to each of the many row changes. The previous state is restored
    // afterwards, in case the caller had blocked signals already.
    const bool blocked = model->blockSignals(true);
    applyImportedRows(model, rows);
    model->blockSignals(blocked);
    // The view missed the row changes while signals were blocked.
    model->announceReset();
    emit model->layoutChanged();
    // Without rows or columns there is no valid corner index to announce.
    if (model->rowCount() > 0 && model->columnCount() > 0)
        emit model->dataChanged(model->index(0, 0),
                                model->index(model->rowCount() - 1, model->columnCount() - 1));
    // The reset collapses the tree, so the rows are opened again once the columns fit the new
    // content.
    if (auto *view = qobject_cast<VarTreeView *>(model->view)) {
        view->fitColumns();
        for (int r = 0; r < model->rowCount(); ++r)
            view->expandRecursively(model->index(r, 0));
    }
    if (command) {
        // Taken after the rows are in place. The push then changes nothing, because the command
        // skips its first redo, and the stack takes ownership.
        command->captureNewModel();
        model->undoStack->push(command);
    }
    // Skipped rows do not make the import fail; they are listed once the rest is in the table.
    if (!skipped.isEmpty())
        ModernMessageBox::information(dialogParent(model), VarTreeModel::tr("Import finished"), skipped.join('\n'));
    return true;
}
