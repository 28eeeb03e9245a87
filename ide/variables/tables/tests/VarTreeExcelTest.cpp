/*
 * Exports variable tables to xlsx workbooks, changes them with Python scripts and imports them
 * again, checking the rows, the dialogs and the undo stack. Most tests follow one path: export
 * once, keep a copy, then for each change restore the copy to path, edit it there and import it.
 * Both flat tables and tables grouped under section rows are covered. The last test needs no
 * workbook and drives the commands that insert and remove sections.
 */
#include "VarTablesFixture.h"

#include <foundation/files/tests/FileFaults.h>
#include <frames/tests/ModalAnswerer.h>
#include <variables/tables/PouSectionCommands.h>
#include <variables/tables/VarTreeExcel.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUndoStack>
#include <QTemporaryDir>
#include <MissingPeer.h>

namespace K = PLC_TypeKind;

namespace {

// openpyxl is the independent reader and writer of the workbooks; it lives
// under Debian's own python3.
QString openpyxl(const QString &script, const QStringList &args, bool *ok)
{
    QProcess python;
    // With -c, Python puts "-c" in sys.argv[0], so the first entry of args reaches the script as
    // sys.argv[1].
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QStringLiteral("import sys, openpyxl\n") + script} + args);
    // A script that has not finished within 60 seconds is killed and counts as failed, like one
    // that cannot start or that exits with a non-zero code.
    const bool finished = python.waitForFinished(60000);
    if (!finished)
        python.kill();
    *ok = finished && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
    // Error output is appended so that a failing assertion can print the Python traceback.
    // Trimming drops the newline after the last print, so four prints split into four lines, not
    // five.
    return QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError()).trimmed();
}

bool haveOpenpyxl()
{
    // With an empty script only the prepended import line runs, so success means that python3
    // started and found openpyxl.
    bool ok = false;
    openpyxl(QString(), {}, &ok);
    return ok;
}

// A table that groups its variables under section rows, as the POU tables do:
// a section row holds its kind code in column 0.
class SectionedModel : public VarTreeModel
{
public:
    using VarTreeModel::VarTreeModel;
    bool isSectionRow(const QModelIndex &index) const override
    {
        // The index may point at any column, so the test moves to column 0 of the same row first.
        const QModelIndex first = index.sibling(index.row(), 0);
        // Calling the QStandardItemModel version reads the stored value, bypassing any override in
        // VarTreeModel. Only a top-level row with an int there is a section; a variable row has
        // address text in that column.
        return first.isValid() && !first.parent().isValid()
            && QStandardItemModel::data(first, Qt::EditRole).type() == QVariant::Int;
    }
    bool isTopLevelRow(const QModelIndex &index) const override
    {
        // Variables sit directly below a section. A struct member fails the test because its
        // parent is a variable, not a section row.
        const QModelIndex first = index.sibling(index.row(), 0);
        return first.isValid() && first.parent().isValid() && isSectionRow(first.parent());
    }
};

} // namespace

class VarExcelTest : public VarTableTest
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first, since it creates the model that addVar fills.
        VarTableTest::SetUp();
        if (!haveOpenpyxl())
            QUORVANTIS_MISSING_PEER("python3-openpyxl is not installed under /usr/bin/python3");
        path = dir.filePath(QStringLiteral("t.xlsx"));
        // The scripts count on this order. Row 1 of the sheet is the header, Motor and its members
        // take rows 2 to 7, with Motor.On in row 7, and count is row 8.
        addVar(QStringLiteral("Motor"), QStringLiteral("D0"), motorType());
        addVar(QStringLiteral("count"), QStringLiteral("D20"), PLC_DataType(K::Int));
        model->setData(cell(1, model->descriptionTitle), QStringLiteral("pieces"));
    }

    QStringList snapshotNames() const
    {
        // Lists the rows depth first as name:type:description, for example "count:INT:pieces".
        // Addresses and initial values are left out, so tests that care about them check them
        // separately.
        QStringList names;
        // A std::function is used because the lambda has to call itself for the child rows.
        std::function<void(const QModelIndex &)> visit = [&](const QModelIndex &parent) {
            for (int r = 0; r < model->rowCount(parent); ++r) {
                const QModelIndex row = model->index(r, 0, parent);
                names << cellDataByHeader(model, row, model->nameTitle, Qt::EditRole).toString() + QLatin1Char(':')
                        + varTypeAt(model, row).toText() + QLatin1Char(':')
                        + cellDataByHeader(model, row, model->descriptionTitle, Qt::EditRole).toString();
                visit(row);
            }
        };
        visit(QModelIndex());
        return names;
    }

    // Runs a script over the exported workbook (sys.argv[1]) and saves it.
    void editWorkbook(const QString &script)
    {
        bool ok = false;
        const QString out = openpyxl(QStringLiteral("wb = openpyxl.load_workbook(sys.argv[1]); ws = wb.active\n")
                                         + script + QStringLiteral("\nwb.save(sys.argv[1])\n"),
                                     {path}, &ok);
        // A fatal assertion only leaves this helper; the calling test carries on after it.
        ASSERT_TRUE(ok) << out.toStdString();
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(VarExcelTest, ExportShowsInOpenpyxlAndImportsBackAsOneUndoStep)
{
    // Hiding Value gives the table two accepted widths: nine columns with everything, or eight
    // without Value. Both counts include the depth column.
    view->setColumnHidden(findHeaderColumn(model, model->valueTitle), true);
    ASSERT_TRUE(exportToExcelFile(model, path));
    bool ok = false;
    // Prints four lines: the sheet title, the headers, the last column of rows 2 to 8, and the
    // cells of row 2 with empty ones as blanks.
    const QString out = openpyxl(QStringLiteral(
                                     "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                     "print(ws.title)\n"
                                     "print('|'.join(str(c.value) for c in ws[1]))\n"
                                     "print(','.join(str(ws.cell(r, ws.max_column).value) for r in range(2, ws.max_row + 1)))\n"
                                     "print('|'.join(str(c.value or '') for c in ws[2]))\n"),
                                 {path}, &ok);
    ASSERT_TRUE(ok) << out.toStdString();
    const QStringList lines = out.split('\n');
    ASSERT_EQ(lines.size(), 4) << out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Sheet1"));
    // The hidden column is written too.
    EXPECT_EQ(lines[1],
              QStringLiteral("Address|Name|Type|Init Value|Value|Show Format|Discription|Nvm|__TreeDepth__"));
    // These are the depths of Motor, Speed, its three elements, On and count, in sheet order.
    EXPECT_EQ(lines[2], QStringLiteral("0,1,2,2,2,1,0"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("D0|Motor|Motor|"))) << lines[3].toStdString();

    // A workbook holds every column, or the visible ones as earlier versions
    // exported it; any other count is refused.
    const QString exported = dir.filePath(QStringLiteral("all.xlsx"));
    ASSERT_TRUE(QFile::copy(path, exported));
    // Removes Value and Show Format, which leaves seven columns and matches neither accepted
    // width.
    editWorkbook(QStringLiteral("ws.delete_cols(5, 2)"));
    {
        ModalAnswerer answerer;
        EXPECT_FALSE(importFromExcelFile(model, path));
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_TRUE(answerer.texts.first().contains(QStringLiteral("Column count mismatch (expected 9, got 7)")));
    }
    // QFile::copy does not overwrite an existing file, so the edited workbook has to go before the
    // copy is restored.
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(exported, path));
    // Removes only column 5, the hidden Value column, so the eight visible ones remain.
    editWorkbook(QStringLiteral("ws.delete_cols(5)"));
    {
        ModalAnswerer answerer;
        EXPECT_TRUE(importFromExcelFile(model, path)) << answerer.texts.join('\n').toStdString();
        EXPECT_EQ(text(0, model->addressTitle), QStringLiteral("D0"));
        EXPECT_EQ(text(1, model->descriptionTitle), QStringLiteral("pieces"));
    }
    // The import above succeeded, so the stack is emptied to let the count below cover just the
    // next import.
    stack.clear();
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(exported, path));

    const QStringList before = snapshotNames();
    // G is the description column and row 8 is count, so this changes only the last entry of the
    // snapshot.
    editWorkbook(QStringLiteral("ws['G8'] = 'changed'"));
    // The table is given different content so that undo has something distinct to bring back.
    // These direct model edits add no undo step, as the count of 1 below confirms.
    model->setRowCount(0);
    addVar(QStringLiteral("other"), QStringLiteral("D1"), PLC_DataType(K::Dint));
    const QStringList replaced = snapshotNames();
    ASSERT_TRUE(importFromExcelFile(model, path));
    QStringList expected = before;
    expected.last() = QStringLiteral("count:INT:changed");
    EXPECT_EQ(snapshotNames(), expected);
    EXPECT_EQ(text(0, model->addressTitle), QStringLiteral("D0"));
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Import variables from Excel"));
    stack.undo();
    EXPECT_EQ(snapshotNames(), replaced);
    stack.redo();
    EXPECT_EQ(snapshotNames(), expected);
}

// A failed export says so and keeps the file that was there; a folder in the
// way is refused before anything is written.
TEST_F(VarExcelTest, AFailedExportKeepsThePreviousFile)
{
    QFile previous(path);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("the user's own workbook");
    previous.close();
    {
        // Dialogs raised while the answerer exists are collected as "title|text", so comparing the
        // whole list also proves that there was exactly one.
        ModalAnswerer answerer;
        const FileSizeLimit full(16);
        EXPECT_FALSE(exportToExcelFile(model, path));
        EXPECT_EQ(answerer.texts, QStringList{"Export failed|Failed to save Excel file:\n" + path});
    }
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), "the user's own workbook");

    const QString folder = dir.filePath(QStringLiteral("folder.xlsx"));
    // A directory with the name of a workbook stands in the way of the export.
    ASSERT_TRUE(QDir().mkpath(folder));
    ModalAnswerer answerer;
    EXPECT_FALSE(exportToExcelFile(model, folder));
    EXPECT_EQ(answerer.texts,
              QStringList{"Export failed|Cannot overwrite the file. It may be open in Excel:\n" + folder});
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(VarExcelTest, RefusedWorkbooksLeaveTheTableAndItsHistoryAlone)
{
    // One export serves all the cases; each starts from a fresh copy, so the edits do not add up.
    ASSERT_TRUE(exportToExcelFile(model, path));
    const QString exported = dir.filePath(QStringLiteral("exported.xlsx"));
    ASSERT_TRUE(QFile::copy(path, exported));
    struct Case
    {
        const char *name;
        const char *script;
        // Compared as a prefix, so a case may leave out the end of the message, such as the file
        // path.
        const char *message;
    };
    const Case cases[] = {
        {"no depth column", "ws.delete_cols(ws.max_column)",
         "Import failed|Excel file must include the __TreeDepth__ column exported by this application:\n"},
        {"last member row removed", "ws.delete_rows(7)",
         "Import validation failed|Top variable at row 2: missing path [Motor.On] type [BOOL] (expected 1, got 0)."},
        {"no usable row", "for r in range(2, ws.max_row + 1): ws.cell(r, 3).value = None",
         "Import failed|No rows were imported. Please check the Excel data and variable types.\n"
         "Row 2: type \"\" is empty or unknown; the row was skipped."},
        {"duplicate name", "ws['B8'] = 'motor'",
         "Import validation failed|Row 8: the variable name motor is already used at row 2."},
        {"address that cannot hold the type", "ws['A8'] = 'Q5'",
         "Import validation failed|Row 8: address Q5 cannot hold the type INT."},
        {"invalid initial value", "ws['D8'] = 'abc'", "Import validation failed|Row 8: initial value abc is not valid"},
        {"nested row first", "ws['I2'] = 1",
         "Import validation failed|Row 2: nested row without preceding top-level variable."},
        {"negative depth", "ws['I2'] = -1", "Import validation failed|Row 2: unrecognized tree depth -1."},
    };
    for (const Case &c : cases) {
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(exported, path));
        editWorkbook(QString::fromLatin1(c.script));
        const QStringList before = snapshotNames();
        ModalAnswerer answerer;
        EXPECT_FALSE(importFromExcelFile(model, path)) << c.name;
        ASSERT_EQ(answerer.texts.size(), 1) << c.name;
        EXPECT_TRUE(answerer.texts.first().startsWith(QString::fromUtf8(c.message)))
            << c.name << ": " << answerer.texts.first().toStdString();
        EXPECT_EQ(snapshotNames(), before) << c.name;
        // The fixture's own rows were added without undo commands, so the stack must still be
        // empty after a refusal.
        EXPECT_EQ(stack.count(), 0) << c.name;
    }
}

TEST_F(VarExcelTest, SectionsOfTheSheetMustMatchTheTable)
{
    SectionedModel sectioned(view.get(), nullptr, nullptr);
    sectioned.setUndoStack(&stack);
    sectioned.setColumnTitles({sectioned.addressTitle, sectioned.nameTitle, sectioned.typeTitle,
                               sectioned.initValueTitle, sectioned.descriptionTitle});
    view->setModel(&sectioned);
    // Gives sheet rows 2 to 5: section Input, v0, section Output, v1. With five titled columns,
    // the depth goes into column F.
    for (int kind : {0, 1}) {
        QList<QStandardItem *> row;
        for (int c = 0; c < sectioned.columnCount(); ++c)
            row << new VarStandardItem(headerText(&sectioned, c));
        // The int in column 0 is what makes isSectionRow recognise the row; it replaces the header
        // text set by the loop.
        row[0]->setData(kind, Qt::EditRole);
        sectioned.appendRow(row);
        QVector<QVector<QVariant>> extra(1, QVector<QVariant>(sectioned.extraColumns.size()));
        // The variable goes below the column 0 item of the section just added, which puts it at
        // depth 1 and a member at depth 2.
        sectioned.item(sectioned.rowCount() - 1)
            ->appendRow(buildRowTree(&sectioned, QStringLiteral("v%1").arg(kind), QString(), PLC_DataType(K::Int),
                                     QByteArray(), extra, 0, PLC_DataType::invalid()));
    }
    ASSERT_TRUE(exportToExcelFile(&sectioned, path));
    bool ok = false;
    const QString fill = openpyxl(QStringLiteral("ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                                 "print(ws['A2'].value, ws['A2'].fill.fgColor.rgb, ws['A3'].fill.fill_type)"),
                                  {path}, &ok);
    ASSERT_TRUE(ok) << fill.toStdString();
    // The section row shows its name instead of the stored code 0 and has a grey fill; the
    // variable row below it has no fill.
    EXPECT_EQ(fill, QStringLiteral("Input FFE6E6E6 None"));
    const QString exported = dir.filePath(QStringLiteral("sections.xlsx"));
    ASSERT_TRUE(QFile::copy(path, exported));

    struct Case
    {
        const char *script;
        // All problems of a workbook arrive in one dialog, one per line, and the whole text must
        // match.
        QStringList messages;
    };
    // The last case inserts a depth 2 row under v0. It breaks two rules at once: a member has an
    // address, and an INT, which has one node, now has two.
    const Case cases[] = {
        {"ws['A2'], ws['A4'] = 'Output', 'Input'",
         {"Filter section at position 1 mismatch: Excel [Output], table [Input].",
          "Filter section at position 2 mismatch: Excel [Input], table [Output]."}},
        {"ws.insert_rows(3); ws['B3'] = 'x'; ws['C3'] = 'INT'; ws['F3'] = 2",
         {"Row 3: nested row without preceding top-level variable."}},
        {"ws.insert_rows(2); ws['B2'] = 'x'; ws['C2'] = 'INT'; ws['F2'] = 1",
         {"Row 2: not under any filter section."}},
        {"ws.insert_rows(4); ws['A4'] = 'D5'; ws['B4'] = 'x'; ws['C4'] = 'INT'; ws['F4'] = 2",
         {"Row 4: nested member must not fill PLC address column.",
          "Top variable at row 3: unexpected path [v0] type [INT] (expected 1, got 2)."}},
    };
    for (const Case &c : cases) {
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(exported, path));
        editWorkbook(QString::fromLatin1(c.script));
        ModalAnswerer answerer;
        EXPECT_FALSE(importFromExcelFile(&sectioned, path));
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_EQ(answerer.texts.first(), QStringLiteral("Import validation failed|") + c.messages.join('\n'));
    }
    // The unchanged file imports into the sections it came from.
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(exported, path));
    ASSERT_TRUE(importFromExcelFile(&sectioned, path));
    ASSERT_EQ(sectioned.rowCount(), 2);
    EXPECT_EQ(sectioned.rowCount(sectioned.index(1, 0)), 1);
    // Column 1 is the name, read from the first variable below the second section.
    EXPECT_EQ(sectioned.data(sectioned.index(0, 1, sectioned.index(1, 0))).toString(), QStringLiteral("v1"));
    // Puts the fixture's model back into the view before sectioned goes out of scope.
    view->setModel(model);
}

TEST(PouSections, RemovedSectionComesBackAtItsRowAndNewOnesFollowTheLowerCode)
{
    QUndoStack stack;
    SectionedModel model(nullptr, nullptr, nullptr);
    model.setUndoStack(&stack);
    model.setColumnTitles({model.addressTitle, model.nameTitle, model.typeTitle});
    auto codes = [&model] {
        QList<int> list;
        // Reads the stored code through the base class, as isSectionRow does, rather than what the
        // model's own data function returns.
        for (int r = 0; r < model.rowCount(); ++r)
            list << model.QStandardItemModel::data(model.index(r, 0), Qt::EditRole).toInt();
        return list;
    };
    // Pushing a command onto a QUndoStack runs its redo at once, so the section exists when push
    // returns.
    for (int code : {1, 2, 3})
        stack.push(new FBVarTreeInsertAttriCmd(&model, code));
    QVector<QVector<QVariant>> extra(1, QVector<QVariant>(model.extraColumns.size()));
    // Row 1 is the section with code 2. The variable is added directly, not as an undo step, so
    // the undo below can only concern the section.
    model.item(1)->appendRow(buildRowTree(&model, QStringLiteral("out1"), QString(), PLC_DataType(K::Bool),
                                          QByteArray(), extra, 0, PLC_DataType::invalid()));
    ASSERT_EQ(codes(), (QList<int>{1, 2, 3}));

    // The 2 is the section's code, not its row; the section stands at row 1.
    stack.push(new FBVarTreeRemoveAttriCmd(&model, 2));
    EXPECT_EQ(codes(), (QList<int>{1, 3}));
    stack.undo();
    EXPECT_EQ(codes(), (QList<int>{1, 2, 3}));
    // Undo must bring back the section's contents too, not just an empty section row.
    ASSERT_EQ(model.rowCount(model.index(1, 0)), 1);
    EXPECT_EQ(model.data(model.index(0, 1, model.index(1, 0))).toString(), QStringLiteral("out1"));

    // In a table of sections 1 and 4: code 0 goes to row 0, code 3 right after section 1.
    stack.clear();
    model.setRowCount(0);
    for (int code : {1, 4})
        stack.push(new FBVarTreeInsertAttriCmd(&model, code));
    stack.push(new FBVarTreeInsertAttriCmd(&model, 0));
    EXPECT_EQ(codes(), (QList<int>{0, 1, 4}));
    stack.push(new FBVarTreeInsertAttriCmd(&model, 3));
    EXPECT_EQ(codes(), (QList<int>{0, 1, 3, 4}));
    // Undo takes out just the section with code 3, from the middle of the table, and leaves its
    // neighbours in order.
    stack.undo();
    EXPECT_EQ(codes(), (QList<int>{0, 1, 4}));
}
