/*
 * Holds the members of one user type as a table of name, type, initial value and comment, and
 * marks wrong cells as they are shown. Cells are found by the header text of their column, so the
 * title functions are the shared key for editing, clipboard and workbook. loadRows replaces all
 * rows and collectRows hands them back with a verdict on each. Edits and row changes end in the
 * page's updateType; m_loading holds that back during a load so that it runs once at the end. A
 * workbook import is undone and redone by loading stored row lists.
 */
#include "UserTypeTreeModel.h"

#include "TypeEditForm.h"
#include <variables/tables/VarStandardItem.h>
#include <variables/tables/VarTreeOps.h>

#include <foundation/files/FileBytes.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/xml/DomReader.h>
#include <platform/xlsx/Document.h>
#include <plcmodel/TypeLists.h>
#include <project/UserTypeRegistration.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>
#include <QTreeView>
#include <QUndoStack>
#include <QUrl>

#include <algorithm>

namespace {

QString tr_(const char *text)
{
    return QCoreApplication::translate("UserTypeTreeModel", text);
}

struct Titles
{
    QString name, type, init, comment;
};

// One set of titles serves all models, made on first use.
Titles &titleTable()
{
    static Titles titles;
    return titles;
}

// The titles are filled once and then kept, even if the language changes later. They serve to find
// columns by header text, so they must stay equal to the labels already set from them.
void ensureTitles()
{
    Titles &t = titleTable();
    if (!t.name.isEmpty())
        return;
    t.name = tr_("Name");
    t.type = tr_("Type");
    t.init = tr_("Init");
    t.comment = tr_("Comment");
}

// Brings names and values into a form for comparing: lower case, trimmed, inner blanks reduced to
// one. Both sides of a comparison have to pass through it.
QString key(const QString &text)
{
    return text.toLower().simplified();
}

} // namespace

// Peels pointers, references and arrays off from the outside until a pass changes nothing, then
// drops a string's length. ARRAY[0..3] OF POINTER TO STRING(20) becomes POINTER TO STRING(20),
// then STRING(20), and finally STRING.
QString typeBaseName(const QString &text)
{
    QString t = text.trimmed();
    for (bool changed = true; changed;) {
        changed = false;
        for (const char *prefix : {"POINTER TO ", "REFERENCE TO "}) {
            if (t.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) {
                t = t.mid(int(qstrlen(prefix))).trimmed();
                changed = true;
            }
        }
        if (t.startsWith(QLatin1String("ARRAY"), Qt::CaseInsensitive)) {
            const int of = t.indexOf(QLatin1String(" OF "), 0, Qt::CaseInsensitive);
            if (of >= 0) {
                // The 4 is the length of " OF " with its blanks. The first match belongs to the
                // outermost array, so nested arrays come off one per pass.
                t = t.mid(of + 4).trimmed();
                changed = true;
            }
        }
    }
    if (t.startsWith(QLatin1String("STRING"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("WSTRING"), Qt::CaseInsensitive)) {
        const int cut = t.indexOf(QRegularExpression(QStringLiteral("[\\(\\[]")));
        if (cut > 0)
            t = t.left(cut).trimmed();
    }
    return t;
}

// Takes decimal numbers with an optional minus, and hexadecimal ones with a leading H: -5, 12 and
// H1F match, while +3, -H1F and 16#1F do not.
bool isEnumValueText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(-?[0-9]+|[Hh][0-9A-Fa-f]+)$"));
    return pattern.match(text).hasMatch();
}

const QString &UserTypeTreeModel::nameTitle()
{
    ensureTitles();
    return titleTable().name;
}

const QString &UserTypeTreeModel::typeTitle()
{
    ensureTitles();
    return titleTable().type;
}

const QString &UserTypeTreeModel::initTitle()
{
    ensureTitles();
    return titleTable().init;
}

const QString &UserTypeTreeModel::commentTitle()
{
    ensureTitles();
    return titleTable().comment;
}

// This order becomes the column order through setUndoStack, and newRowItems builds its cells in
// the same order.
QStringList UserTypeTreeModel::titles()
{
    return {nameTitle(), typeTitle(), initTitle(), commentTitle()};
}

UserTypeTreeModel::UserTypeTreeModel(ProjectMag *project, TypeEditForm *page, QTreeView *view, QObject *parent)
    : QStandardItemModel(parent), m_project(project), m_page(page), m_view(view),
      m_errorIcon(new QIcon(QStringLiteral(":/ambrel/images/icon16X16/addrError.png")))
{
    ensureTitles();
    if (m_errorIcon->isNull()) {
        // The installation's icon, or a small red mark where it has none.
        QPixmap mark(16, 16);
        mark.fill(Qt::red);
        *m_errorIcon = QIcon(mark);
    }
    // These signals cover inserted and removed rows; changed cells are reported by setData
    // instead.
    connect(this, &QAbstractItemModel::rowsInserted, this, &UserTypeTreeModel::onRowsChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &UserTypeTreeModel::onRowsChanged);
}

UserTypeTreeModel::~UserTypeTreeModel()
{
    delete m_errorIcon;
}

// Also sets the header labels. loadRows makes as many cells as there are columns, so the columns
// must exist before rows are loaded.
void UserTypeTreeModel::setUndoStack(QUndoStack *stack)
{
    m_undoStack = stack;
    setHorizontalHeaderLabels(titles());
}

bool UserTypeTreeModel::isLocked() const
{
    return m_page && m_page->isLocked();
}

bool UserTypeTreeModel::isEnumeration() const
{
    return m_page && m_page->isEnumerationPage();
}

void UserTypeTreeModel::onRowsChanged()
{
    if (!m_loading)
        notifyPage();
}

// Tests m_loading again because pasteRows calls it directly, not only through onRowsChanged.
void UserTypeTreeModel::notifyPage()
{
    if (!m_loading && m_page)
        m_page->updateType();
}

// Null has two causes: no column carries the title, or the row has no item there. cellText turns
// both into an empty string.
QStandardItem *UserTypeTreeModel::cell(int row, const QString &title) const
{
    const int column = findHeaderColumn(this, title);
    return column < 0 ? nullptr : item(row, column);
}

QString UserTypeTreeModel::cellText(int row, const QString &title) const
{
    QStandardItem *c = cell(row, title);
    return c ? c->data(Qt::EditRole).toString() : QString();
}

// Colours and the error icon are worked out on each request and not stored, so a mark goes away
// once the cause is corrected, even if that was in another row.
QVariant UserTypeTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QString title = headerText(this, index.column());
    if (role == Qt::ForegroundRole) {
        const QString text = key(QStandardItemModel::data(index, Qt::EditRole).toString());
        if (title == typeTitle() && !isTypeValid(text))
            return QBrush(Qt::red);
        // For a structure isEnumValueValid says yes to anything, so only an enumeration's values
        // can turn red.
        if (title == initTitle() && !isEnumValueValid(text, index.row()))
            return QBrush(Qt::red);
        return QBrush(Qt::black);
    }
    if (role == Qt::DecorationRole && title == nameTitle()) {
        const QString name = key(QStandardItemModel::data(index, Qt::EditRole).toString());
        // isNameUnique also says no to an empty name, hence the test before it: a row not yet
        // named gets no error icon.
        if (!name.isEmpty() && !isNameUnique(name, index.row()))
            return *m_errorIcon;
    }
    return QStandardItemModel::data(index, role);
}

Qt::ItemFlags UserTypeTreeModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QStandardItemModel::flags(index);
    if (isLocked())
        f &= ~Qt::ItemIsEditable;
    return f;
}

// Setting a cell can lead to another setData before this one returns. The depth counter lets only
// the outermost call tell the page, once the last value is in.
bool UserTypeTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (isLocked())
        return false;
    ++m_editDepth;
    const bool done = QStandardItemModel::setData(index, value, role);
    --m_editDepth;
    if (m_editDepth == 0 && !m_loading && m_page)
        m_page->updateType();
    return done;
}

// An enumeration's rows get INT whatever type is asked for, and a structure's row gets INT when
// none is given. The items belong to the caller until they are put into a model.
QList<QStandardItem *> UserTypeTreeModel::newRowItems(const QString &typeText) const
{
    const QString type = (isEnumeration() || typeText.isEmpty()) ? QStringLiteral("INT") : typeText;
    QList<QStandardItem *> items;
    for (const QString &title : titles()) {
        auto *c = new VarStandardItem(title);
        c->setData(title == typeTitle() ? type : QString(), Qt::EditRole);
        items.append(c);
    }
    return items;
}

void UserTypeTreeModel::loadRows(const QList<UserTypeMember> &rows)
{
    // Each removed or appended row would otherwise call updateType on a half-filled table.
    m_loading = true;
    // Rows are removed one by one because clear() would also drop the header labels, by which the
    // cells below are assigned.
    while (rowCount() > 0)
        removeRow(0);
    const bool enumeration = isEnumeration();
    for (const UserTypeMember &member : rows) {
        QList<QStandardItem *> items;
        for (int c = 0; c < columnCount(); ++c) {
            const QString title = headerText(this, c);
            auto *cellItem = new VarStandardItem(title);
            QString text;
            if (title == nameTitle())
                text = member.name;
            else if (title == typeTitle())
                text = enumeration ? QStringLiteral("INT") : member.type;
            else if (title == initTitle())
                text = member.init;
            else if (title == commentTitle())
                text = member.comment;
            cellItem->setData(text, Qt::EditRole);
            items.append(cellItem);
        }
        appendRow(items);
    }
    m_loading = false;
    if (m_page)
        m_page->updateType();
    if (m_view)
        fitViewColumns(m_view);
}

// The row itself is left out of the comparison. An empty name counts as not unique, and Speed
// clashes with speed in another row.
bool UserTypeTreeModel::isNameUnique(const QString &name, int row) const
{
    const QString k = key(name);
    if (k.isEmpty())
        return false;
    for (int r = 0; r < rowCount(); ++r) {
        if (r != row && key(cellText(r, nameTitle())) == k)
            return false;
    }
    return true;
}

// Only the base type is looked up, so ARRAY[1..5] OF int is valid when INT is known; the array
// bounds are not tested here.
bool UserTypeTreeModel::isTypeValid(const QString &typeText) const
{
    const QString base = typeBaseName(typeText);
    if (base.isEmpty())
        return false;
    for (const PLC_DataType &type : knownTypeList(QStringList())) {
        if (type.toText().compare(base, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Judges the cell and then the whole column, since a member without a value takes the previous one
// plus 1. With A empty, B = 5, C empty and D = 6 the values run 0, 5, 6, 6: D repeats C, so B and
// D are both reported wrong, while the empty cells pass.
bool UserTypeTreeModel::isEnumValueValid(const QString &valueText, int row) const
{
    if (!isEnumeration())
        return true;
    const QString value = valueText.simplified();
    if (value.isEmpty() || cellText(row, nameTitle()).simplified().isEmpty())
        return true;
    qint32 parsed = 0;
    if (!parseEnumValue(value, parsed))
        return false;
    QSet<qint32> seen;
    bool first = true;
    qint32 previous = 0;
    for (int r = 0; r < rowCount(); ++r) {
        if (cellText(r, nameTitle()).simplified().isEmpty())
            continue;
        const QString text = key(cellText(r, initTitle()));
        // The first named member starts at 0. The counted value stands unless the cell holds a
        // text, which parseEnumValue then puts in its place.
        qint32 current = first ? 0 : previous + 1;
        if (!text.isEmpty() && !parseEnumValue(text, current))
            return false;
        if (seen.contains(current))
            return false;
        seen.insert(current);
        previous = current;
        first = false;
    }
    return true;
}

// Rows that fail are handed out too, with valid set to false; the return value is true only if no
// row failed. An empty table gives true.
bool UserTypeTreeModel::collectRows(QList<UserTypeMember> &out, bool checkTypes) const
{
    out.clear();
    bool all = true;
    const bool enumeration = isEnumeration();
    for (int r = 0; r < rowCount(); ++r) {
        UserTypeMember member;
        member.name = cellText(r, nameTitle());
        member.type = cellText(r, typeTitle());
        member.comment = cellText(r, commentTitle());
        member.init = cellText(r, initTitle());
        const bool restEmpty = member.comment.isEmpty() && member.init.isEmpty();
        // An enumeration row always shows INT, so its type says nothing about whether it was
        // filled in. A structure row with just INT in it is kept, and fails for want of a name.
        if (member.name.isEmpty() && restEmpty && (enumeration || member.type.isEmpty()))
            continue;
        member.valid = !member.name.simplified().isEmpty() && isNameUnique(member.name, r)
                       && (!checkTypes || isTypeValid(member.type)) && isEnumValueValid(member.init, r);
        all = all && member.valid;
        out.append(member);
    }
    return all;
}

QList<int> UserTypeTreeModel::visibleColumns() const
{
    QList<int> columns;
    for (int c = 0; c < columnCount(); ++c) {
        if (!m_view || !m_view->isColumnHidden(c))
            columns.append(c);
    }
    return columns;
}

// The rows are sorted so that a paste keeps the table's order, whatever order they were selected
// in. Hidden columns are copied as well, each under its header text as tag name.
void UserTypeTreeModel::copyRowsToClipboard(QList<int> rows, const QString &format) const
{
    std::sort(rows.begin(), rows.end());
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    for (int r : rows) {
        if (r < 0 || r >= rowCount())
            continue;
        QDomElement rowElement = document.createElement(QStringLiteral("row"));
        for (int c = 0; c < columnCount(); ++c) {
            QStandardItem *cellItem = item(r, c);
            if (!cellItem)
                continue;
            QDomElement column = document.createElement(headerText(this, c));
            column.setAttribute(QStringLiteral("value"), cellItem->data(Qt::EditRole).toString());
            rowElement.appendChild(column);
        }
        root.appendChild(rowElement);
    }
    // If no row number was in range, the clipboard keeps what it had.
    if (!root.hasChildNodes())
        return;
    auto *mime = new QMimeData;
    mime->setData(format, document.toByteArray(1));
    QApplication::clipboard()->setMimeData(mime);
}

// An element with another tag gives an empty list, which pasteRows skips. A column missing from
// the XML becomes an empty cell, so the row still has its full width.
QList<QStandardItem *> UserTypeTreeModel::rowItemsFromXml(const QDomElement &row) const
{
    QList<QStandardItem *> items;
    if (row.isNull() || row.tagName() != QLatin1String("row"))
        return items;
    for (int c = 0; c < columnCount(); ++c) {
        const QString title = headerText(this, c);
        auto *cellItem = new VarStandardItem(title);
        cellItem->setData(row.firstChildElement(title).attribute(QStringLiteral("value")), Qt::EditRole);
        items.append(cellItem);
    }
    return items;
}

// Returns the number of rows inserted; 0 also stands for a clipboard without this format or with
// XML that cannot be read.
int UserTypeTreeModel::pasteRows(int row, const QString &format)
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(format))
        return 0;
    QDomDocument document;
    if (!setBoundedDomContent(document, mime->data(format)))
        return 0;
    // A row below 0 pastes at the top and one past the end appends. target then moves on with each
    // row, so the pasted rows keep their order.
    int target = qBound(0, row, rowCount());
    int inserted = 0;
    ++m_editDepth;
    for (QDomElement e = document.documentElement().firstChildElement(QStringLiteral("row")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("row"))) {
        const QList<QStandardItem *> items = rowItemsFromXml(e);
        if (items.isEmpty())
            continue;
        insertRow(qMin(target, rowCount()), items);
        ++target;
        ++inserted;
    }
    --m_editDepth;
    notifyPage();
    return inserted;
}

bool UserTypeTreeModel::exportToSpreadsheetFile(const QString &path, QString *error) const
{
    // The workbook replaces the file only once it is complete: a failed export keeps the old one.
    if (!canReplaceFile(path)) {
        *error = tr_("Cannot overwrite the file. It may be open in Excel:\n%1").arg(path);
        return false;
    }
    QXlsx::Document document;
    if (!document.addSheet(QStringLiteral("Sheet1"))) {
        *error = tr_("Failed to create Excel worksheet.");
        return false;
    }
    document.selectSheet(QStringLiteral("Sheet1"));
    QXlsx::Worksheet *sheet = document.currentWorksheet();
    if (!sheet) {
        *error = tr_("Failed to access Excel worksheet.");
        return false;
    }
    // Only the columns on show are written. An import compares its column count with the view in
    // the same way, so a file fits a view with the same columns visible.
    const QList<int> columns = visibleColumns();
    for (int j = 0; j < columns.size(); ++j)
        sheet->write(1, j + 1, headerText(this, columns[j]));
    for (int r = 0; r < rowCount(); ++r) {
        for (int j = 0; j < columns.size(); ++j) {
            QStandardItem *cellItem = item(r, columns[j]);
            // Workbook rows and columns count from 1 and the titles take row 1, so model row 0
            // goes to row 2.
            sheet->write(r + 2, j + 1, cellItem ? cellItem->data(Qt::EditRole).toString() : QString());
        }
    }
    if (!document.saveAs(path)) {
        *error = tr_("Failed to save Excel file:\n%1").arg(path);
        return false;
    }
    return true;
}

void UserTypeTreeModel::exportToSpreadsheet()
{
    // The workbook is Office Open XML whatever the name, so the filter offers that extension.
    const QString path =
        QFileDialog::getSaveFileName(m_view, tr_("Export file"), QString(), tr_("Export file (*.xlsx)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!exportToSpreadsheetFile(path, &error)) {
        ModernMessageBox::warning(m_view, tr_("Export failed"), error, QMessageBox::Ok);
        return;
    }
    ModernMessageBox::information(m_view, tr_("Export succeeded"),
                                  tr_("Excel file exported successfully:\n%1").arg(path), QMessageBox::Ok);
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool UserTypeTreeModel::importFromSpreadsheetFile(const QString &path, QString *error, int *imported)
{
    *imported = 0;
    // A locked page fails without an error text, and importFromSpreadsheet then shows no message.
    if (isLocked())
        return false;
    if (!QFile::exists(path)) {
        *error = tr_("File does not exist:\n%1").arg(path);
        return false;
    }
    QXlsx::Document document(path);
    if (!document.isLoadPackage() || !document.workbook()) {
        *error = tr_("Cannot open or read Excel file:\n%1").arg(path);
        return false;
    }
    // The first sheet need not be a worksheet; a chart sheet makes the cast null.
    auto *sheet = dynamic_cast<QXlsx::Worksheet *>(document.workbook()->sheet(0));
    if (!sheet) {
        *error = tr_("Excel file has no worksheet:\n%1").arg(path);
        return false;
    }
    const QXlsx::CellRange range = sheet->dimension();
    const int lastRow = range.isValid() ? range.lastRow() : 0;
    const int lastColumn = range.isValid() ? range.lastColumn() : 0;
    if (lastRow <= 1) {
        *error = tr_("Excel file has no data rows:\n%1").arg(path);
        return false;
    }
    const QList<int> columns = visibleColumns();
    // Columns are matched by position and the titles in row 1 are not read, so the count is the
    // only check that the file fits.
    if (lastColumn != columns.size()) {
        *error = tr_("Column count mismatch (expected %1, got %2) in file:\n%3")
                     .arg(columns.size())
                     .arg(lastColumn)
                     .arg(path);
        return false;
    }
    QList<UserTypeMember> records;
    for (int r = 2; r <= lastRow; ++r) {
        UserTypeMember member;
        for (int j = 0; j < columns.size(); ++j) {
            const QVariant value = sheet->read(r, j + 1);
            const QString text = value.isValid() ? value.toString().trimmed() : QString();
            const QString title = headerText(this, columns[j]);
            if (title == nameTitle())
                member.name = text;
            else if (title == typeTitle())
                member.type = text;
            else if (title == initTitle())
                member.init = text;
            else if (title == commentTitle())
                member.comment = text;
        }
        if (member.name.isEmpty() && member.type.isEmpty() && member.init.isEmpty() && member.comment.isEmpty())
            continue;
        records.append(member);
    }
    if (records.isEmpty()) {
        *error = tr_("No valid data rows found in Excel file:\n%1").arg(path);
        return false;
    }
    // The old rows must be collected before loadRows replaces them. Up to here nothing in the
    // model has changed, so each failure above leaves the table as it was.
    UserTypeTreeImportCmd *command = nullptr;
    if (m_undoStack) {
        command = new UserTypeTreeImportCmd(this);
        QList<UserTypeMember> before;
        collectRows(before, false);
        command->setOldRows(before);
    }
    loadRows(records);
    if (command) {
        QList<UserTypeMember> after;
        // The new rows are read back from the model instead of taken from records, because
        // loadRows sets an enumeration's types to INT.
        collectRows(after, false);
        command->setNewRows(after);
        m_undoStack->push(command);
    }
    *imported = records.size();
    return true;
}

void UserTypeTreeModel::importFromSpreadsheet()
{
    if (isLocked())
        return;
    const QString path =
        QFileDialog::getOpenFileName(m_view, tr_("Import file"), QString(), tr_("Import file (*.xls *.xlsx)"));
    if (path.isEmpty())
        return;
    QString error;
    int imported = 0;
    if (!importFromSpreadsheetFile(path, &error, &imported)) {
        if (!error.isEmpty())
            ModernMessageBox::warning(m_view, tr_("Import failed"), error, QMessageBox::Ok);
        return;
    }
    ModernMessageBox::information(m_view, tr_("Import succeeded"),
                                  tr_("Imported %1 rows from Excel file:\n%2").arg(imported).arg(path),
                                  QMessageBox::Ok);
}

UserTypeTreeImportCmd::UserTypeTreeImportCmd(UserTypeTreeModel *model) : m_model(model)
{
    setText(tr_("Import user type from Excel"));
}

void UserTypeTreeImportCmd::undo()
{
    m_model->loadRows(m_before);
}

void UserTypeTreeImportCmd::redo()
{
    // Pushing a command onto a QUndoStack calls redo at once, but the import has already loaded
    // its rows; m_skip is there to let that first call pass.
    if (m_skip.passRedo())
        return;
    m_model->loadRows(m_after);
}
