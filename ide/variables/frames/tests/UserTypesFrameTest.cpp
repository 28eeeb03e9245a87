// The user type frames of a real project: the type table and its checks,
// the page's views and file, the frame's tabs, names, locks, storage, ST
// import and undo.
#include "VariableFramesFixture.h"

#include <app/Global.h>
#include <app/HorizontalTabWidget.h>
#include <frames/tests/Screenshot.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <st/forms/StEditDTUForm.h>
#include <variables/types/TypeEditForm.h>
#include <variables/types/UserTypeCommands.h>
#include <variables/types/UserTypeForm.h>
#include <variables/types/UserTypeTreeModel.h>
#include <variables/types/UserTypeTreeview.h>
#include <variables/frames/UserVarTreeModel.h>
#include <variables/frames/UserVarTreeView.h>
#include <variables/tables/VarTreeOps.h>
#include <variables/frames/Var_formForm.h>
#include <platform/xlsx/Document.h>

#include <QApplication>
#include <csignal>
#include <sys/resource.h>
#include <QClipboard>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextCodec>
#include <QToolButton>
#include <MissingPeer.h>

namespace {

using M = UserTypeTreeModel;

// Helpers for driving the two type frames through their pages. Cells are found by column title and
// not by number, so the same helpers serve structures and enumerations, whose columns differ.
// Pages are filled through the model, which also registers the type, so a test can look it up with
// findTypeByName right after typeWithRows.
class UserTypeFrames : public TypeFrames
{
protected:
    // A new table page of the frame named as given, with rows of name and
    // type (structures) or value (enumerations).
    TypeEditForm *typeWithRows(UserTypeForm *frame, const QString &name, const QList<QStringList> &rows)
    {
        // addType takes the name by reference and can write another one back, as it does for an
        // empty name. Working on a copy lets the check below notice that the wanted name was not
        // used.
        QString n = name;
        TypeEditForm *page = frame->addType(n, true);
        EXPECT_EQ(n, name);
        QList<UserTypeMember> members;
        for (const QStringList &row : rows) {
            UserTypeMember m;
            // value() gives an empty string past the end of the list, so a row may leave out its
            // comment or even its type.
            m.name = row.value(0);
            (frame->isEnumeration() ? m.init : m.type) = row.value(1);
            m.comment = row.value(2);
            members.append(m);
        }
        page->model()->loadRows(members);
        return page;
    }
    // Top to bottom in model order, so comparing with a list checks the order of the rows too.
    static QStringList column(const TypeEditForm *page, const QString &title)
    {
        QStringList texts;
        for (int r = 0; r < page->model()->rowCount(); ++r)
            texts << page->model()->cellText(r, title);
        return texts;
    }
    static QModelIndex cellOf(const TypeEditForm *page, int row, const QString &title)
    {
        return page->model()->index(row, findHeaderColumn(page->model(), title));
    }
    // The type and value checks show their result as the text colour. A cell without a brush
    // yields a default one, which is black and so counts as not red.
    static bool red(const TypeEditForm *page, int row, const QString &title)
    {
        return cellOf(page, row, title).data(Qt::ForegroundRole).value<QBrush>().color() == Qt::red;
    }
    // Any icon on the name cell counts; which one it is does not matter here.
    static bool marked(const TypeEditForm *page, int row)
    {
        return cellOf(page, row, M::nameTitle()).data(Qt::DecorationRole).isValid();
    }
    // A file that cannot be opened gives an empty string, the same as an empty file. Comparing
    // with the full expected text therefore also checks that the file exists.
    static QString readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Takes raw bytes, so a test can write a byte order mark or text that is not UTF-8. Missing
    // folders are created and an existing file is replaced.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Counts the type-change broadcasts while it lives.
    struct TypeNotices
    {
        int count = 0;
        // The lambda holds this, so the object must stay where it was built and must disconnect
        // before it goes; the destructor sees to that. Tests put it in a block of its own when
        // later notices should not count.
        QMetaObject::Connection connection = QObject::connect(
            Global::instance(), &Global::sigBroadcastMsg, [this](BroadcastMsg msg, const QVariant &) {
                if (msg == BroadcastUserTypesChanged)
                    ++count;
            });
        ~TypeNotices() { QObject::disconnect(connection); }
    };
};

} // namespace

// Follows one structure from the tab's title to the file, back into a new project, into a variable
// table and through an import with undo. The steps build on each other, so most early checks are
// assertions that end the test.
TEST_F(UserTypeFrames, PointIsSavedReopenedUsedByAVariableAndReplacedByAnImport)
{
    ASSERT_NE(structs(), nullptr);
    UserTypeForm *frame = structs();
    frame->tabWidget()->setTabText(0, "Point");
    // The tab already shows the new text when the rename is called, as after editing a title in
    // place. The old name is passed along so that a refused rename can put it back.
    frame->renameTypeTab(0, "Point", "User_Type");
    TypeEditForm *page = frame->pageAt(0);
    page->tableView()->appendRow();
    page->tableView()->appendRow();
    ASSERT_TRUE(typeInCell(page->tableView(), cellOf(page, 0, M::nameTitle()), "x"));
    ASSERT_TRUE(typeInCell(page->tableView(), cellOf(page, 1, M::nameTitle()), "y"));
    EXPECT_EQ(column(page, M::typeTitle()), QStringList({"INT", "INT"}));
    // The type is known as soon as its cells are filled; no saving is needed for that.
    ASSERT_TRUE(findTypeByName("Point").isValid());
    saveScreenshot(frame, "screenshots", "user-struct-frame");

    ASSERT_TRUE(project->saveProject());
    // The file holds the bare structure without TYPE and name, since the file's name is the type's
    // name.
    const QString stText = readFile(temp.filePath("structType/Point.st"));
    EXPECT_EQ(stText, "STRUCT\n    x : INT;\n    y : INT;\nEND_STRUCT\n");
    QDomDocument document;
    ASSERT_TRUE(document.setContent(readFile(temp.filePath("PRJ/Project.xml"))));
    const QDomElement stored = document.documentElement().firstChildElement("DefTypes").firstChildElement("structType");
    EXPECT_EQ(stored.attribute("name"), "Point");
    // The attribute is the page's view, 0 for the table and 1 for the text.
    EXPECT_EQ(stored.attribute("type"), "0");
    EXPECT_EQ(stored.attribute("locked"), "0");

    // Reopened: the tab and its rows come back, and a variable of the type has members.
    userFrame = nullptr;
    project = newProject();
    ASSERT_TRUE(project->openProject(temp.path()));
    // The earlier frame and page went with the old project, so both have to be fetched again.
    frame = structs();
    // No default User_Type joins the stored types on loading.
    ASSERT_EQ(frame->visibleTypeNames(), QStringList({"Point"}));
    page = frame->pageAt(0);
    EXPECT_EQ(column(page, M::nameTitle()), QStringList({"x", "y"}));
    PLC_Project *reopened = project->findPlc("PLC_0");
    ASSERT_NE(reopened, nullptr);
    auto *vars = dynamic_cast<Var_formForm *>(reopened->findSimpleFrame("User variable"));
    ASSERT_NE(vars, nullptr);
    UserVarTreeView *view = vars->getCurrentVarTreeView();
    auto *model = qobject_cast<UserVarTreeModel *>(view->model());
    view->appendRow();
    const QModelIndex typeCell = cellIndexByHeader(model, model->index(0, 0), model->typeTitle);
    // Giving the row a structure type makes the model add one child row for each of its members.
    model->setData(typeCell, QVariant::fromValue(findTypeByName("Point")));
    // The index is taken again because the model has changed its rows since typeCell was found.
    const QModelIndex first = model->index(0, 0);
    ASSERT_EQ(model->rowCount(first), 2);
    const int nameColumn = findHeaderColumn(model, model->nameColumnTitle());
    EXPECT_EQ(model->index(0, nameColumn, first).data().toString(), "x");
    EXPECT_EQ(model->index(1, nameColumn, first).data().toString(), "y");

    // An import of Point replaces its page as one step; a name on the TYPE
    // line or a closing "END_TYPE;" is no block.
    const int steps = frame->typeUndoStack()->count();
    EXPECT_FALSE(frame->importTypesFromStText("TYPE Point : STRUCT\n    z : REAL;\nEND_STRUCT\nEND_TYPE\n"));
    EXPECT_FALSE(frame->importTypesFromStText("TYPE\nPoint : STRUCT\n    z : REAL;\nEND_STRUCT\nEND_TYPE;\n"));
    // An import that finds no complete block must leave no empty step on the stack.
    EXPECT_EQ(frame->typeUndoStack()->count(), steps);
    ASSERT_TRUE(frame->importTypesFromStText("TYPE\nPoint : STRUCT\n    z : REAL;\nEND_STRUCT\nEND_TYPE\n"));
    EXPECT_EQ(frame->typeUndoStack()->count(), steps + 1);
    EXPECT_EQ(frame->visibleTypeNames(), QStringList({"Point"}));
    TypeEditForm *imported = frame->pageAt(0);
    // The import puts a new page in place of the old one and does not edit it. The new page opens
    // in the text view.
    EXPECT_NE(imported, page);
    EXPECT_EQ(imported->currentView(), 1);
    EXPECT_EQ(findTypeByName("Point").members().size(), 1);
    frame->typeUndoStack()->undo();
    // The very same page object returns, so the undo step has to keep a replaced page alive and
    // must not delete it.
    EXPECT_EQ(frame->pageAt(0), page);
    EXPECT_EQ(findTypeByName("Point").members().size(), 2);
}

// Colour and icon are separate results: a wrong or repeated value, or an unknown type, turns the
// cell red, while a repeated name gets the icon and leaves the value alone.
TEST_F(UserTypeFrames, TableChecksColourCellsAndMarkNames)
{
    struct Case
    {
        const char *what;
        bool enumeration;
        QList<QStringList> rows;  // name, type or value
        QList<bool> redCells;     // Init on enumerations, Type on structures
        QList<bool> marks;        // error icon on the name
    };
    // An empty value follows the one before it: after A = 1, B takes 2, so C with a written 2
    // collides. The red goes to A and C, the rows with a written value, while B's empty cell stays
    // plain. H10 and h1F are hexadecimal, but 0x10 is refused. An array is known if its element
    // type is, and an empty type is red.
    const QList<Case> cases = {
        {"implicit values", true, {{"A", "1"}, {"B", ""}, {"C", ""}}, {false, false, false}, {false, false, false}},
        {"hexadecimal and negative", true, {{"A", "H10"}, {"B", "h1F"}, {"C", "-5"}}, {false, false, false},
         {false, false, false}},
        {"C prefix is no value", true, {{"A", "0x10"}}, {true}, {false}},
        {"implicit value taken", true, {{"A", "1"}, {"B", ""}, {"C", "2"}}, {true, false, true}, {false, false, false}},
        {"names in other case", true, {{"Speed", "1"}, {"speed", "2"}, {"", ""}}, {false, false, false},
         {true, true, false}},
        {"known and unknown types", false, {{"a", "ARRAY[0..9] OF MyStruct"}, {"b", "NoSuchType"}, {"c", ""}, {"d", "INT"}},
         {false, true, true, false}, {false, false, false, false}},
    };
    // The array row in the last case needs this type; without it the cell would be red.
    typeWithRows(structs(), "MyStruct", {{"m", "INT"}});
    ASSERT_TRUE(findTypeByName("MyStruct").isValid());
    for (const Case &c : cases) {
        // The cases reuse the names E and S, which works because the page is closed at the end of
        // the loop and its name is free again.
        TypeEditForm *page = typeWithRows(c.enumeration ? enums() : structs(), c.enumeration ? "E" : "S", c.rows);
        const QString title = c.enumeration ? M::initTitle() : M::typeTitle();
        for (int r = 0; r < c.rows.size(); ++r) {
            EXPECT_EQ(red(page, r, title), c.redCells.at(r)) << c.what << " row " << r;
            EXPECT_EQ(marked(page, r), c.marks.at(r)) << c.what << " row " << r;
        }
        (c.enumeration ? enums() : structs())->closeTypeTab(indexOfTabPage((c.enumeration ? enums() : structs())->tabWidget(), page));
    }
    // The registered values.
    typeWithRows(enums(), "Counted", {{"A", "1"}, {"B", ""}, {"C", ""}});
    // H10 is 1 * 16 + 0 = 16 and h1F is 1 * 16 + 15 = 31, as the lookups below expect.
    typeWithRows(enums(), "Mixed", {{"A", "H10"}, {"B", "h1F"}, {"C", "-5"}});
    bool ok = false;
    // Members are asked for with the type's name and # in front. C has no value of its own and
    // gets 3 after A = 1 and B = 2.
    EXPECT_EQ(findTypeByName("Counted").enumValue("Counted#C", &ok), 3);
    EXPECT_EQ(findTypeByName("Mixed").enumValue("Mixed#A", &ok), 16);
    EXPECT_EQ(findTypeByName("Mixed").enumValue("Mixed#B", &ok), 31);
    EXPECT_EQ(findTypeByName("Mixed").enumValue("Mixed#C", &ok), -5);
    EXPECT_TRUE(ok);

    // MyStruct unknown: the array of it turns red.
    TypeEditForm *arrays = typeWithRows(structs(), "Holder", {{"a", "ARRAY[0..9] OF MyStruct"}});
    EXPECT_FALSE(red(arrays, 0, M::typeTitle()));
    // Tab 0 is the default type and tab 1 is MyStruct, since the pages of the cases are closed
    // again.
    structs()->closeTypeTab(1);
    EXPECT_FALSE(findTypeByName("MyStruct").isValid());
    // Holder itself was not touched. Closing a type must make the other pages check their cells
    // again.
    EXPECT_TRUE(red(arrays, 0, M::typeTitle()));
}

// A lock has to hold at several levels: the model's flags and setData, the view's triggers, the
// frame's edit actions and the tool buttons. Reading stays possible, so copy and export still
// work.
TEST_F(UserTypeFrames, LoadingLockingCopyingAndPastingRows)
{
    TypeEditForm *page = typeWithRows(structs(), "Rows", {});
    QList<UserTypeMember> ten;
    for (int i = 0; i < 10; ++i)
        ten.append({QStringLiteral("m%1").arg(i), "INT", QString(), QString(), true});
    {
        TypeNotices notices;
        page->model()->loadRows(ten);
        // Ten rows give one notice and not ten, because loadRows replaces the rows as a whole.
        EXPECT_EQ(notices.count, 1);
    }
    UserTypeTreeview *view = page->tableView();
    view->selectionModel()->clearSelection();
    // The rows are selected out of order on purpose of the check below: the copy must come in
    // table order, m2, m5, m9, and not in order of selection.
    for (int r : {5, 2, 9})
        view->selectionModel()->select(page->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // Locked: nothing edits, copy still works.
    structs()->setTypeLocked(page, true);
    EXPECT_TRUE(page->property("nameLocked").toBool());
    EXPECT_FALSE(page->model()->flags(cellOf(page, 0, M::nameTitle())) & Qt::ItemIsEditable);
    // The flags merely keep a view from editing. Code that calls setData directly has to be
    // refused by the model itself.
    EXPECT_FALSE(page->model()->setData(cellOf(page, 0, M::nameTitle()), "other"));
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Emptied first, so that rows from an earlier copy cannot pass for this one.
    QApplication::clipboard()->clear();
    structs()->copy();
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime->hasFormat("UserTypeTreeModel"));
    QDomDocument copied;
    // The rows travel as XML: one row element for each table row, with a child element per column
    // whose text sits in the value attribute.
    ASSERT_TRUE(copied.setContent(mime->data("UserTypeTreeModel")));
    QStringList order;
    for (QDomElement row = copied.documentElement().firstChildElement("row"); !row.isNull();
         row = row.nextSiblingElement("row"))
        order << row.firstChildElement("Name").attribute("value");
    EXPECT_EQ(order, QStringList({"m2", "m5", "m9"}));
    const int steps = structs()->typeUndoStack()->count();
    // Paste and the row actions work at the current row. Setting one makes sure that the lock
    // refuses them and not a missing position.
    view->setCurrentIndex(page->model()->index(0, 0));
    structs()->paste();
    structs()->cut();
    structs()->deleteItem();
    view->appendRow();
    view->insertRow();
    QString error;
    int imported = 0;
    EXPECT_FALSE(page->model()->importFromSpreadsheetFile(temp.filePath("none.xlsx"), &error, &imported));
    EXPECT_EQ(page->model()->rowCount(), 10);
    EXPECT_EQ(structs()->typeUndoStack()->count(), steps);
    EXPECT_FALSE(structs()->toolButton("pushButton_addrow")->isEnabled());
    EXPECT_FALSE(structs()->toolButton("btnImport")->isEnabled());
    // Export only reads the rows, so it is left enabled on a locked type.
    EXPECT_TRUE(structs()->toolButton("btnExport")->isEnabled());

    // Unlocked: the three rows paste above row 0 as one step, in reverse on undo.
    structs()->setTypeLocked(page, false);
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                        | QAbstractItemView::EditKeyPressed);
    view->setCurrentIndex(page->model()->index(0, 0));
    structs()->paste();
    // The clipboard still holds the rows copied while the type was locked. They go in above the
    // current row, so m0 moves down to fourth place.
    EXPECT_EQ(column(page, M::nameTitle()).mid(0, 4), QStringList({"m2", "m5", "m9", "m0"}));
    // Neither releasing the lock through setTypeLocked nor the number of pasted rows adds further
    // steps.
    EXPECT_EQ(structs()->typeUndoStack()->count(), steps + 1);
    structs()->typeUndoStack()->undo();
    EXPECT_EQ(page->model()->rowCount(), 10);
    EXPECT_EQ(column(page, M::nameTitle()).first(), "m0");
    structs()->typeUndoStack()->redo();
    EXPECT_EQ(column(page, M::nameTitle()).mid(0, 3), QStringList({"m2", "m5", "m9"}));
}

// The exported file is read by openpyxl as well as by the page's own import, so an error made
// alike in writing and reading would still show.
TEST_F(UserTypeFrames, EnumerationPagesExchangeSpreadsheets)
{
    TypeEditForm *page = typeWithRows(enums(), "Mode", {{"Off", "0", "stopped"}, {"On", "", "running"}});
    const QString path = temp.filePath("mode.xlsx");
    QString error;
    ASSERT_TRUE(page->model()->exportToSpreadsheetFile(path, &error)) << error.toStdString();
    QProcess python;
    // The script prints the sheet's title and then each row as a Python tuple. The quotes in that
    // form tell text from numbers and an empty string from None.
    python.start("/usr/bin/python3", {"-c",
                                      "import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                      "print(ws.title)\nfor r in ws.iter_rows(values_only=True): print(r)",
                                      path});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QString out = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    // The exit code is looked at before the output is compared, so a Python without openpyxl is
    // reported as such and not as a wrong export.
    if (python.exitCode() != 0)
        QUORVANTIS_MISSING_PEER("python3-openpyxl is not available: " << python.readAllStandardError().toStdString());
    // Values are stored as text, so '0' appears in quotes. The empty value of On is an empty
    // string in the file.
    EXPECT_EQ(out.toStdString(),
              "Sheet1\n('Name', 'Init', 'Comment')\n('Off', '0', 'stopped')\n('On', '', 'running')");

    // Back in, as one undo step; a sheet of titles only is refused.
    page->model()->loadRows({});
    int imported = 0;
    ASSERT_TRUE(page->model()->importFromSpreadsheetFile(path, &error, &imported)) << error.toStdString();
    // The row of titles is not counted.
    EXPECT_EQ(imported, 2);
    EXPECT_EQ(column(page, M::nameTitle()), QStringList({"Off", "On"}));
    enums()->typeUndoStack()->undo();
    // Back to the empty table that loadRows left just before the import.
    EXPECT_EQ(page->model()->rowCount(), 0);

    QXlsx::Document titles;
    titles.addSheet("Sheet1");
    titles.selectSheet("Sheet1");
    // Rows and columns count from 1 here, so this fills the title row and nothing else.
    titles.currentWorksheet()->write(1, 1, "Name");
    titles.currentWorksheet()->write(1, 2, "Init");
    titles.currentWorksheet()->write(1, 3, "Comment");
    const QString empty = temp.filePath("titles.xlsx");
    ASSERT_TRUE(titles.saveAs(empty));
    EXPECT_FALSE(page->model()->importFromSpreadsheetFile(empty, &error, &imported));
    EXPECT_EQ(error, QString("Excel file has no data rows:\n%1").arg(empty));
}

// Three contents pass through one page: UTF-8 with a byte order mark, Latin-1, and an empty text
// on the way out. Importing reads the file named after the type from the given folder.
TEST_F(UserTypeFrames, TypeFilesAreReadInTheirEncodingAndWrittenWithTheirTemplate)
{
    // The closing slash matters, because the file names are simply appended to this string.
    const QString folder = temp.filePath("probe") + "/";
    TypeEditForm *page = typeWithRows(structs(), "Probe", {});
    writeFile(folder + "Probe.st", "\xEF\xBB\xBFSTRUCT\n    a : INT;\nEND_STRUCT\n");
    ASSERT_TRUE(page->importStFile(folder, "Probe"));
    // The three bytes of the mark must not reach the text; as a leading character they would stand
    // before STRUCT.
    EXPECT_TRUE(page->textForm()->toPlainText().startsWith("STRUCT"));
    EXPECT_EQ(column(page, M::nameTitle()), QStringList({"a"}));
    // Not UTF-8: read in the local 8-bit code page, here Latin-1.
    QTextCodec *locale = QTextCodec::codecForLocale();
    // This setting holds for the whole process. It is put back right after the import and before
    // the result is asserted, since a failing ASSERT_TRUE would leave the test with Latin-1 still
    // set.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    // In UTF-8 the byte E9 starts a sequence of three, and the letter t cannot continue it. The
    // file is therefore no valid UTF-8 and the local code page is used.
    writeFile(folder + "Probe.st", "STRUCT\n    a : INT; // \xE9t\xE9\nEND_STRUCT\n");
    const bool read = page->importStFile(folder, "Probe");
    QTextCodec::setCodecForLocale(locale);
    ASSERT_TRUE(read);
    EXPECT_TRUE(page->textForm()->toPlainText().contains(QString::fromUtf8("// \xC3\xA9t\xC3\xA9")));

    // The text view has to be the current one, so that the export takes the emptied text and not
    // the table's row a.
    page->setCurrentView(1, true);
    page->textForm()->setTextSilently(QString());
    ASSERT_TRUE(page->exportStFile(folder));
    // An empty text is written as an empty declaration, not as an empty file.
    EXPECT_EQ(readFile(folder + "Probe.st"), "TYPE\nEND_TYPE\n\n");
}

// One page is taken through naming, locking and switching views. Most steps are refusals, and each
// time the name, the view or the pressed button must afterwards agree with the unchanged state.
TEST_F(UserTypeFrames, DefaultNamesRenamesLocksAndViewSwitches)
{
    EXPECT_EQ(structs()->visibleTypeNames(), QStringList({"User_Type"}));
    EXPECT_EQ(enums()->visibleTypeNames(), QStringList({"Enum_type"}));
    EXPECT_EQ(structs()->pageAt(0)->currentView(), 0);
    // An empty name asks for a default one. User_Type is taken, so the number 1 is added, then 2.
    QString name;
    structs()->addType(name, true);
    EXPECT_EQ(name, "User_Type1");
    // addType has written User_Type1 into the variable. Without clearing it the next call would
    // ask for that very name.
    name.clear();
    structs()->addType(name, true);
    EXPECT_EQ(name, "User_Type2");

    const int index = 2;
    // In order: a leading digit, no name, 21 characters, a name used in the other frame, and a
    // built-in type.
    for (const QString &bad : {QString("1abc"), QString(), QString(21, 'a'), QString("Enum_type"), QString("INT")}) {
        structs()->tabWidget()->setTabText(index, bad);
        structs()->renameTypeTab(index, bad, "User_Type2");
        // The refused text was already on the tab, so the rename has to restore the old one
        // itself.
        EXPECT_EQ(structs()->tabWidget()->tabText(index), "User_Type2") << bad.toStdString();
    }
    // The check against built-in names looks at upper and lower case: INT is refused above and Int
    // is accepted.
    EXPECT_TRUE(structs()->isTypeNameValid("Int", index));

    TypeEditForm *page = structs()->pageAt(index);
    // Goes through the undo stack, so the lock can be taken back as a step; setTypeLocked changes
    // it without one.
    structs()->requestTypeLock(page, true);
    EXPECT_EQ(structs()->typeUndoStack()->undoText(), "Lock this type");
    {
        ModalAnswerer answerer;
        structs()->tabWidget()->setTabText(index, "Renamed");
        structs()->renameTypeTab(index, "Renamed", "User_Type2");
        structs()->closeTypeTab(index);
        // One message from the rename and one from the close, each recorded as title and text with
        // a bar between.
        EXPECT_EQ(answerer.texts, QStringList({"Locked|This type is locked and cannot be modified.",
                                               "Locked|This type is locked and cannot be modified."}));
    }
    EXPECT_EQ(structs()->visibleTypeNames(), QStringList({"User_Type", "User_Type1", "User_Type2"}));
    // Undo has to work on a locked type here, since the step to be undone is the lock itself.
    structs()->typeUndoStack()->undo();
    EXPECT_FALSE(page->isLocked());

    // A table with two members of one name stays a table; a text that does not parse stays text.
    page->model()->loadRows({{"a", "INT", {}, {}, true}, {"a", "INT", {}, {}, true}});
    // The view buttons act on the current tab, so this page has to be brought forward first.
    structs()->tabWidget()->setCurrentIndex(index);
    structs()->on_btnSt_clicked();
    // The refusal comes from the two members named a; with one of them gone, the same button
    // switches the view.
    EXPECT_EQ(page->currentView(), 0);
    page->model()->loadRows({{"a", "INT", {}, {}, true}});
    structs()->on_btnSt_clicked();
    ASSERT_EQ(page->currentView(), 1);
    // In the text view the button for the type steps is off.
    EXPECT_FALSE(structs()->toolButton("btnUndo")->isEnabled());
    // The member has no type, so no table can be made from this text.
    page->textForm()->setTextSilently("STRUCT\n    a : ;\nEND_STRUCT\n");
    {
        ModalAnswerer answerer;
        structs()->on_btnLadder_clicked();
        EXPECT_EQ(answerer.texts, QStringList({"Error|Type conversion to an illegal definition is not allowed!"}));
    }
    EXPECT_EQ(page->currentView(), 1);
    // A click on the other button has taken place by now. The buttons must show the view that is
    // really open.
    EXPECT_TRUE(structs()->toolButton("btnSt")->isChecked());
    saveScreenshot(structs(), "screenshots", "user-struct-text");
}

// Loads a project file with faulty entries, saves it, and then saves single types to another
// folder. The rule throughout is that what cannot be read or written properly leaves existing
// files and text as they were.
TEST_F(UserTypeFrames, StoredTypesLoadSafelyAndSaveOnlyWhatIsAsked)
{
    // Two elements of one name, a name that would leave the folder, and a
    // table view whose text does not parse.
    writeFile(temp.filePath("structType/Twice.st"), "STRUCT\n    a : INT;\nEND_STRUCT\n");
    writeFile(temp.filePath("structType/Broken.st"), "STRUCT\n    a : ;\nEND_STRUCT\n");
    // The file really exists where "../evil" would lead, so the entry is refused for its name and
    // not because a file is missing.
    writeFile(temp.filePath("evil.st"), "STRUCT\n    a : INT;\nEND_STRUCT\n");
    // Odd attributes fall back to plain values: type "abc" opens the table and locked "true" is no
    // lock, since a lock is stored as "1". The order of the elements gives the order of the tabs.
    const QString xml = "<root><DefTypes>"
                        "<structType name=\"Twice\" type=\"abc\" locked=\"true\"/>"
                        "<structType name=\"../evil\" type=\"0\" locked=\"0\"/>"
                        "<structType name=\"Twice\" type=\"1\" locked=\"1\"/>"
                        "<structType name=\"Broken\" type=\"0\" locked=\"0\"/>"
                        "</DefTypes><project_info><comment/></project_info><devices/></root>";
    writeFile(temp.filePath("PRJ/Project.xml"), xml.toUtf8());
    project = newProject();
    {
        ModalAnswerer answerer;
        ASSERT_TRUE(project->openProject(temp.path()));
        // One message for the refused name; the repeated name and the broken text load without a
        // question.
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_TRUE(answerer.texts.first().contains("../evil"));
    }
    // The second Twice gets a suffix instead of being dropped, and it keeps its own view and lock.
    EXPECT_EQ(structs()->visibleTypeNames(), QStringList({"Twice", "Twice_00", "Broken"}));
    EXPECT_EQ(structs()->pageAt(0)->currentView(), 0);
    EXPECT_FALSE(structs()->pageAt(0)->isLocked());
    EXPECT_TRUE(structs()->pageAt(1)->isLocked());
    TypeEditForm *broken = structs()->pageAt(2);
    // The project file asks for the table, but a table from this text would be empty or wrong. The
    // text view is opened instead, so the text is kept for the user to correct.
    EXPECT_EQ(broken->currentView(), 1);
    EXPECT_EQ(broken->textForm()->toPlainText(), "STRUCT\n    a : ;\nEND_STRUCT\n");

    // Writing keeps the broken text and nothing lands outside the folder.
    ASSERT_TRUE(project->saveProject());
    EXPECT_EQ(readFile(temp.filePath("structType/Broken.st")), "STRUCT\n    a : ;\nEND_STRUCT\n");
    EXPECT_EQ(readFile(temp.filePath("evil.st")), "STRUCT\n    a : INT;\nEND_STRUCT\n");
    // The folder's top level still has the one file that the test put there.
    EXPECT_EQ(QDir(temp.path()).entryList({"*.st"}, QDir::Files), QStringList({"evil.st"}));

    const QString only = temp.filePath("only");
    // Just the named type is written, and the subfolder structType is created on the way.
    ASSERT_TRUE(structs()->saveTypeFiles(only, {"Twice_00"}));
    EXPECT_EQ(QDir(only + "/structType").entryList(QDir::Files), QStringList({"Twice_00.st"}));

    // A file that cannot be written whole keeps the folder as it was.
    TypeEditForm *big = structs()->pageAt(1);
    // Forty members take about 20 bytes each, some 800 in all, which goes over the limit of 512
    // bytes set below.
    QList<UserTypeMember> many;
    for (int i = 0; i < 40; ++i)
        many.append({QStringLiteral("member%1").arg(i), "DINT", QString(), QString(), true});
    // Twice_00 was stored as locked and in the text view. Both are changed first, so that the new
    // rows are what gets written.
    structs()->setTypeLocked(big, false);
    big->setCurrentView(0, true);
    big->model()->loadRows(many);
    QString error;
    bool saved = true;
    {
        // By default this signal ends the process when a file grows past its limit. Ignored, it
        // lets the write fail with an error that the code can report.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        rlimit small = limit;
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again afterwards.
        small.rlim_cur = 512;
        setrlimit(RLIMIT_FSIZE, &small);
        saved = structs()->saveTypeFiles(only, {}, &error);
        // Limit and signal are restored before anything is checked, because they also apply to
        // files that the test run itself writes.
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previous);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.contains("Twice_00")) << error.toStdString();
    // Neither a partly written file nor one of the other types may be left behind, so the folder
    // lists the same single file as before the attempt.
    EXPECT_EQ(QDir(only + "/structType").entryList(QDir::Files), QStringList({"Twice_00.st"}));
}

// The types of a frame share one undo stack, so a step may concern a page that is not in front or
// no longer has a tab. Undo has to restore the page, its place and its tab together.
TEST_F(UserTypeFrames, UndoBringsTypesAndTabsBack)
{
    UserTypeForm *frame = structs();
    TypeEditForm *kept = typeWithRows(frame, "Kept", {{"a", "INT"}});
    TypeEditForm *other = typeWithRows(frame, "Other", {{"b", "INT"}});
    // Filling the pages may have left steps; the undo calls below must start with the import.
    frame->typeUndoStack()->clear();

    // Two new types and one existing one, undone as one step with one notice.
    ASSERT_TRUE(frame->importTypesFromStText("TYPE\nNewA : STRUCT\n    x : INT;\nEND_STRUCT\nEND_TYPE\n"
                                             "TYPE\nNewB : STRUCT\n    y : INT;\nEND_STRUCT\nEND_TYPE\n"
                                             "TYPE\nKept : STRUCT\n    z : INT;\nEND_STRUCT\nEND_TYPE\n"));
    // Kept is replaced at its own place, while the new types are added at the end.
    EXPECT_EQ(frame->visibleTypeNames(), QStringList({"User_Type", "Kept", "Other", "NewA", "NewB"}));
    {
        TypeNotices notices;
        frame->typeUndoStack()->undo();
        // Three types change back, but listeners are told once, after the whole step.
        EXPECT_EQ(notices.count, 1);
    }
    EXPECT_EQ(frame->visibleTypeNames(), QStringList({"User_Type", "Kept", "Other"}));
    EXPECT_EQ(frame->pageAt(1), kept);

    // An edited value undone after switching types brings its tab forward.
    ASSERT_TRUE(typeInCell(kept->tableView(), cellOf(kept, 0, M::commentTitle()), "note"));
    // Moves the edited page out of sight, so that the undo has to bring it forward by itself.
    setCurrentTabPage(frame->tabWidget(), other);
    frame->typeUndoStack()->undo();
    EXPECT_EQ(frame->currentPage(), kept);
    EXPECT_EQ(kept->model()->cellText(0, M::commentTitle()), "");

    // A closed tab comes back at its place with its title and lock button.
    frame->closeTypeTab(1);
    // Index 1 is Kept, after the default type.
    EXPECT_EQ(frame->visibleTypeNames(), QStringList({"User_Type", "Other"}));
    frame->typeUndoStack()->undo();
    EXPECT_EQ(frame->visibleTypeNames(), QStringList({"User_Type", "Kept", "Other"}));
    EXPECT_EQ(frame->pageAt(1), kept);
    // A tab's button does not belong to the page, so it has to be put on again when the tab
    // returns. The tool tip names the action that a click offers, which shows that the type is not
    // locked.
    auto *lock = qobject_cast<QToolButton *>(frame->tabWidget()->tabBar()->tabButton(1, QTabBar::LeftSide));
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->toolTip(), "Lock this type");
}

// The same library is imported three times: first answering No, then Yes with two locked types,
// then Yes after one lock is released. Each pass starts from the types the one before it left, so
// the order cannot be changed.
TEST_F(UserTypeFrames, LibraryTypesMoveBetweenProjectsWithoutTouchingLockedOnes)
{
    typeWithRows(structs(), "Point", {{"x", "INT"}, {"y", "INT"}});
    typeWithRows(structs(), "Shape", {{"corners", "INT"}});
    typeWithRows(structs(), "Gear", {{"teeth", "INT"}});
    typeWithRows(enums(), "Mode", {{"Run", "0"}, {"Stop", "1"}});
    // The library lies in a folder of its own, apart from both projects.
    QTemporaryDir work;
    const QString library = work.filePath("types.QvLib");
    QString error;
    // Structures and enumerations are named in separate lists.
    ASSERT_TRUE(project->writeLibrary({}, {"Point", "Shape", "Gear"}, {"Mode"}, library, &error)) << qPrintable(error);

    // Another project: Point differs, Shape is a locked enumeration, Gear a locked structure.
    QTemporaryDir otherFolder;
    // The first project goes before the type table is emptied, and the new one is built after
    // that. Otherwise types of the first project could still be found by name and would hide what
    // the import brings.
    project.reset();
    removeUserTypes();
    project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
    project->setFolder(otherFolder.path());
    addPlc(*project, "PLC_1");
    TypeEditForm *point = typeWithRows(structs(), "Point", {{"z", "REAL"}});
    TypeEditForm *gear = typeWithRows(structs(), "Gear", {{"g", "BOOL"}});
    TypeEditForm *shape = typeWithRows(enums(), "Shape", {{"Round", "0"}});
    structs()->setTypeLocked(gear, true);
    enums()->setTypeLocked(shape, true);
    structs()->typeUndoStack()->clear();
    // Asks the type table and not the pages, so that both can be checked against each other.
    auto members = [](const QString &name) {
        QStringList texts;
        const PLC_DataType type = findTypeByName(name);
        for (const auto &member : type.members())
            texts << member.name();
        return texts.join(',');
    };

    // Keeping the existing types still brings the new ones.
    {
        ModalAnswerer no(answerWith(QDialogButtonBox::No));
        project->importLibraryFiles({library}, "PLC_1");
        ASSERT_EQ(no.texts.size(), 1);
        // Enumerations first, the structures in the library's order.
        QStringList lines = no.texts.first().split('\n');
        // The introduction, three names and the question. Mode is missing because the second
        // project has no such type.
        ASSERT_EQ(lines.size(), 5);
        // Sorts just the two structure names. The introduction and Shape in front and the question
        // at the end keep their places, so the test does not depend on the order of Gear and
        // Point.
        std::sort(lines.begin() + 2, lines.end() - 1);
        EXPECT_EQ(lines, QStringList({"Confirm|These struct or enum:", "Shape", "Gear", "Point",
                                      "are already exists, Do you need to cover?"}));
    }
    EXPECT_EQ(structs()->visibleTypeNames(), QStringList({"User_Type", "Point", "Gear"}));
    // Mode is new and arrives although the answer was No; the answer concerns existing types
    // alone.
    EXPECT_EQ(enums()->visibleTypeNames(), QStringList({"Enum_type", "Shape", "Mode"}));
    EXPECT_EQ(structs()->pageAt(1), point);
    EXPECT_EQ(members("Point"), "z");
    EXPECT_EQ(members("Mode"), "Run,Stop");

    // Covering replaces what is not locked; the import is no undo step.
    ASSERT_TRUE(typeInCell(point->tableView(), cellOf(point, 0, M::commentTitle()), "note"));
    // There must be a step on the stack here, or the empty stack checked after the import would
    // prove nothing.
    ASSERT_GT(structs()->typeUndoStack()->count(), 0);
    {
        ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
        project->importLibraryFiles({library}, "PLC_1");
        EXPECT_EQ(yes.texts.size(), 1);
    }
    EXPECT_EQ(structs()->visibleTypeNames(), QStringList({"User_Type", "Point", "Gear"}));
    EXPECT_EQ(enums()->visibleTypeNames(), QStringList({"Enum_type", "Shape", "Mode"}));
    EXPECT_EQ(members("Point"), "x,y");
    // The replaced type stays at its place between the default type and Gear.
    EXPECT_EQ(column(structs()->pageAt(1), M::nameTitle()), QStringList({"x", "y"}));
    // Gear was part of the question, but its lock outweighs the answer Yes.
    EXPECT_EQ(column(gear, M::nameTitle()), QStringList({"g"}));
    EXPECT_EQ(members("Shape"), "Round");
    // The library's Shape is a structure. The locked enumeration keeps the name, so the structure
    // must not be added beside it.
    EXPECT_EQ(findTypeByName("Shape").kind(), PLC_TypeKind::Enum);
    EXPECT_EQ(structs()->typeUndoStack()->count(), 0);
    EXPECT_EQ(enums()->typeUndoStack()->count(), 0);

    // An unlocked type of the other kind gives way when covered.
    enums()->setTypeLocked(shape, false);
    {
        ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
        project->importLibraryFiles({library}, "PLC_1");
    }
    // Shape changes frames here, so it comes last among the structures and does not take over an
    // old place.
    EXPECT_EQ(structs()->visibleTypeNames(), QStringList({"User_Type", "Point", "Gear", "Shape"}));
    EXPECT_EQ(enums()->visibleTypeNames(), QStringList({"Enum_type", "Mode"}));
    EXPECT_EQ(members("Shape"), "corners");
    EXPECT_EQ(enums()->typeUndoStack()->count(), 0);
    ASSERT_TRUE(project->saveProject());
    EXPECT_EQ(readFile(otherFolder.filePath("structType/Shape.st")), "STRUCT\n    corners : INT;\nEND_STRUCT\n");
    EXPECT_FALSE(QFile::exists(otherFolder.filePath("enumType/Shape.st")));
}

// Reloading goes back to what the project file says, but a file without stored types must not
// empty the frames.
TEST_F(UserTypeFrames, ReloadingTheTypesTakesTheStoredOnesBack)
{
    EXPECT_FALSE(project->reloadUserTypes()) << "no project file yet";
    typeWithRows(structs(), "Point", {{"x", "INT"}, {"y", "INT"}});
    ASSERT_TRUE(project->saveProject());
    // Created after the save, so the project file does not know it and the reload has to remove
    // it.
    typeWithRows(structs(), "Temp", {{"t", "INT"}});
    TypeEditForm *point = structs()->pageAt(1);
    point->model()->loadRows({{"z", "REAL", {}, {}, true}});
    // Announces the change now, before the counter below exists, so that only the reload's own
    // notice is counted.
    structs()->notifyTypesChanged();
    ASSERT_TRUE(findTypeByName("Temp").isValid());

    TypeNotices notices;
    ASSERT_TRUE(project->reloadUserTypes());
    EXPECT_EQ(notices.count, 1);
    EXPECT_EQ(structs()->visibleTypeNames(), QStringList({"User_Type", "Point"}));
    EXPECT_EQ(column(structs()->pageAt(1), M::nameTitle()), QStringList({"x", "y"}));
    EXPECT_EQ(findTypeByName("Point").members().size(), 2);
    EXPECT_FALSE(findTypeByName("Temp").isValid());

    // A readable project file that lacks the DefTypes element. The reload reports failure and
    // keeps the types in place, as the tab names show.
    writeFile(temp.filePath("PRJ/Project.xml"), "<root><project_info/></root>");
    EXPECT_FALSE(project->reloadUserTypes());
    EXPECT_EQ(structs()->visibleTypeNames(), QStringList({"User_Type", "Point"}));
}

// "Go to type define" in a variable table's menu shows the frame that defines
// the row's innermost type, with that type's tab current; built-in types and
// names that are no visible tab offer no entry.
TEST_F(UserTypeFrames, GoToTypeDefineShowsTheDefiningFrameAtTheTypesTab)
{
    // Stands in for the main window. The base class records the frame, and this one adds the info
    // text and shows the frame, so that the change of tab can be checked too.
    struct Host : RecordingHost
    {
        void activateFrame(Framebase *frame, const QString &info) override
        {
            RecordingHost::activateFrame(frame, info);
            infos.append(info);
            // The info is the type's name, and showFrame uses it to bring that type's tab to the
            // front.
            frame->showFrame(info);
        }
        QStringList infos;
    } host;
    project->mainWindow = &host;
    typeWithRows(structs(), "Point", {{"x", "INT"}});
    typeWithRows(structs(), "Motor", {{"speed", "REAL"}});
    typeWithRows(enums(), "Colour", {{"Red", "0"}, {"Green", "1"}});
    ASSERT_TRUE(findTypeByName("Point").isValid());
    ASSERT_TRUE(findTypeByName("Colour").isValid());

    UserVarTreeView *view = userFrame->getCurrentVarTreeView();
    auto *model = qobject_cast<UserVarTreeModel *>(view->model());
    // The second type is an array with bounds 0 and 3; its innermost type is the enumeration
    // Colour, so the menu must lead to the enumerations. The third is built in and has no frame.
    const QList<PLC_DataType> types = {findTypeByName("Point"), PLC_DataType::arrayOf(findTypeByName("Colour"), 0, 3),
                                       PLC_DataType(PLC_TypeKind::Int)};
    for (int row = 0; row < types.size(); ++row) {
        view->appendRow();
        model->setData(cellIndexByHeader(model, model->index(row, 0), model->typeTitle), QVariant::fromValue(types[row]));
    }
    // Another tab is put in front, so that Point can be current at the end only if the menu entry
    // made it so.
    structs()->tabWidget()->setCurrentIndex(structs()->visibleTypeNames().indexOf("Motor"));

    const struct
    {
        int row;
        Framebase *frame;
        const char *name;
    } cases[] = {{0, structs(), "Point"}, {1, enums(), "Colour"}, {2, nullptr, ""}};
    for (const auto &c : cases) {
        // The menu is built for the current row, so the row has to be chosen before the menu is
        // created.
        view->setCurrentIndex(model->index(c.row, 0));
        std::unique_ptr<QMenu> menu(view->createContextMenu());
        QAction *goTo = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == "Go to type define")
                goTo = a;
        // No frame in the case means that the entry must be missing altogether.
        if (!c.frame) {
            EXPECT_EQ(goTo, nullptr) << c.row;
            continue;
        }
        ASSERT_NE(goTo, nullptr) << c.row;
        // The action belongs to the menu and is deleted with it, so menus opened one after another
        // leave no actions behind.
        EXPECT_EQ(goTo->parent(), menu.get());
        if (c.row == 0) {
            saveScreenshot(menu.get(), "screenshots", "user-variable-menu-go-to-type");
            menu->hide();
        }
        goTo->trigger();
        ASSERT_FALSE(host.activated.isEmpty()) << c.row;
        EXPECT_EQ(host.activated.last(), c.frame) << c.row;
        EXPECT_EQ(host.infos.last(), c.name) << c.row;
        // Both frames in the cases are user type frames, so the cast needs no check at run time.
        auto *frame = static_cast<UserTypeForm *>(c.frame);
        EXPECT_EQ(frame->tabWidget()->tabText(frame->tabWidget()->currentIndex()), c.name) << c.row;
    }
    // The built-in type's row must not have activated anything, which leaves one call for each of
    // the other two.
    EXPECT_EQ(host.activated.size(), 2);
    // The host ends with this function while the project belongs to the fixture and lives on, so
    // the pointer has to be cleared here.
    project->mainWindow = nullptr;
}
