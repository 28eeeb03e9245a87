/*
 * Drives the HMI manager frame's sheet features through their real dialogs and checks what ends up
 * in the project store. Tests seed tags, recipes, users or alarms straight into the store, queue
 * handlers that answer the modal dialogs, then call a frame action that runs to its end. Workbooks
 * cross the boundary both ways: Python with openpyxl reads what the frame exported and writes the
 * files the frame must import. The queued handlers have to exist before the action starts, because
 * a modal dialog does not return until something answers it. The remaining checks cover print
 * pages, failed writes, the size bound on imports, and the conversion between stored recipe values
 * and PLC literals.
 */
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <PrintQt.h>

#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiManagerFrame.h>

#include <platform/xlsx/tests/Openpyxl.h>
#include <plcmodel/PLCConstValueEdit.h>
#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>

#include <QComboBox>
#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>
#include <MissingPeer.h>

namespace K = PLC_TypeKind;

namespace {

// Column 0 of the parameter table holds the variable box. The dialog must contain a table named
// recipeParams, and the row must already exist: callers use the result at once, and a row without
// a box gives null.
QComboBox *paramBox(QDialog *dialog, int row)
{
    return qobject_cast<QComboBox *>(dialog->findChild<QTableWidget *>(QStringLiteral("recipeParams"))->cellWidget(row, 0));
}

// Column 2 holds the value editor, whose text is a PLC literal: a string carries its quotes and a
// BOOL reads True, unlike the plain text that the store keeps.
PLCConstValueEdit *paramValue(QDialog *dialog, int row)
{
    return qobject_cast<PLCConstValueEdit *>(
        dialog->findChild<QTableWidget *>(QStringLiteral("recipeParams"))->cellWidget(row, 2));
}

// Runs a script and returns its output. Expected texts in the tests carry no final newline
// although the scripts end with print.
QString python(const QString &script, const QStringList &args)
{
    QString out;
    // EXPECT is used because gtest's ASSERT needs a function returning void. A failing script
    // therefore does not stop the test, and its output is attached to the failure.
    EXPECT_TRUE(runPython(script, args, &out)) << out.toStdString();
    return out;
}

} // namespace

// Every test starts with the same four tags, Speed, Level, Run and Label, and two global PLC
// variables. The counts asserted further down, such as four exported tags, depend on this seed.
class HmiSheetsTest : public HmiDesignerFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the lines below already use plc and frame().
        HmiDesignerFixture::SetUp();
        // Motor is a structure with one INT member, so the tests have both a path that can be a
        // parameter (Motor.Speed) and one that cannot (Motor itself). No seeded tag stands for
        // Motor.Speed.
        const PLC_DataType motor(QStringLiteral("MotorT"), {{QStringLiteral("Speed"), PLC_DataType(K::Int)}},
                                 K::Struct, false);
        for (const auto &[name, type, address] :
             {std::make_tuple("Motor", motor, "D100"), std::make_tuple("Level", PLC_DataType(K::Int), "D10")}) {
            auto variable = std::make_shared<PLC_Var>(plc, QString::fromUtf8(name), type);
            variable->setAddress(QString::fromUtf8(address));
            plc->globalVars.push_back(variable);
        }
        for (const auto &[id, type] : {std::pair<const char *, const char *>{"Speed", "INT"}, {"Level", "INT"},
                                       {"Run", "BOOL"}, {"Label", "STRING"}}) {
            HmiTag tag;
            tag.id = QString::fromUtf8(id);
            tag.type = QString::fromUtf8(type);
            // Tags go directly into the store's content, past the frame's own actions, so no
            // dialog has to be answered here.
            hmiTestContent(frame()->store).tags.append(tag);
        }
    }

    QString path(const char *name) const { return temp.filePath(QString::fromUtf8(name)); }
};

// Covers adding, renaming, editing and deleting recipes. The blocks build on each other: the id
// cases leave three recipes, the parameter block edits the first, and the last block deletes one
// of them.
TEST_F(HmiSheetsTest, RecipesAreEditedWithTheirParameterTable)
{
    HmiManagerFrame *f = frame();
    {
        // One handler per dialog, in the order the dialogs open. Both accept the proposed values,
        // so the second recipe shows how a taken id is made unique: Recipe, then Recipe_2.
        DialogSteps steps({fillAndAccept({}), fillAndAccept({})});
        f->addRecipeTriggered();
        f->addRecipeTriggered();
        ASSERT_EQ(f->store.recipes().size(), 2);
        EXPECT_EQ(f->store.recipes().at(0).id, QStringLiteral("Recipe"));
        EXPECT_EQ(f->store.recipes().at(1).id, QStringLiteral("Recipe_2"));
        EXPECT_EQ(f->store.recipes().at(1).name, QStringLiteral("Recipe_2"));
        EXPECT_TRUE(f->store.recipes().at(1).persist);
    }
    // Ids are compared without regard to case, but adding and editing react differently. A new
    // recipe typed as "recipe" gets the next free suffix and is stored as recipe_3, while renaming
    // Recipe to RECIPE_2 is refused because Recipe_2 exists. An id with a hyphen or only a blank
    // is refused in either case.
    const struct
    {
        bool adding;
        const char *id;
        const char *message;
        const char *stored; // the id stored, or empty for nothing
    } ids[] = {
        {true, "recipe", "", "recipe_3"},
        {false, "RECIPE_2", "HMI|A recipe with this id already exists.", ""},
        {true, "a-b", "HMI|Invalid id.", ""},
        {true, " ", "HMI|Invalid id.", ""},
    };
    for (const auto &entry : ids) {
        const int before = f->store.recipes().size();
        DialogSteps steps({fillAndAccept({{"recipeId", entry.id}})});
        if (entry.adding) {
            f->addRecipeTriggered();
        } else {
            // The edited recipe is the table's current row, here the first one, Recipe.
            f->recipeTable->setCurrentCell(0, 0);
            f->editRecipeTriggered();
        }
        // value(0) yields an empty string when no message was shown, which is what the accepted
        // case expects.
        EXPECT_EQ(steps.answerer.texts.value(0), QString::fromUtf8(entry.message)) << entry.id;
        if (*entry.stored)
            EXPECT_EQ(f->store.recipes().last().id, QString::fromUtf8(entry.stored));
        else
            EXPECT_EQ(f->store.recipes().size(), before) << entry.id;
    }
    // The refused rename must not have reached the store.
    EXPECT_EQ(f->store.recipes().at(0).id, QStringLiteral("Recipe"));

    // A whole structure blocks OK with its row; a member path is stored as its automatic tag.
    {
        QString valueAfterType;
        // The first handler fills three rows and presses OK with the whole structure in row 0. The
        // second one gets the dialog again after the refusal, with its rows still filled, and
        // repairs it.
        DialogSteps steps({[](QDialog *dialog) {
                               clickLater(dialog, QStringLiteral("Add"));
                               clickLater(dialog, QStringLiteral("Add"));
                               clickLater(dialog, QStringLiteral("Add"));
                               // The zero timer lets the event loop run the Add clicks first,
                               // since paramBox needs the rows they create. With the dialog as
                               // context object, the timer is dropped if the dialog is gone by
                               // then.
                               QTimer::singleShot(0, dialog, [dialog] {
                                   paramBox(dialog, 0)->setCurrentText(QStringLiteral("Motor"));
                                   paramBox(dialog, 1)->setCurrentText(QStringLiteral("Run"));
                                   paramValue(dialog, 1)->setValueText(QStringLiteral("True"));
                                   paramBox(dialog, 2)->setCurrentText(QStringLiteral("Label"));
                                   paramValue(dialog, 2)->setValueText(QStringLiteral("\"hi\""));
                                   pressOk(dialog);
                               });
                           },
                           [&valueAfterType](QDialog *dialog) {
                               paramBox(dialog, 0)->setCurrentText(QStringLiteral("Motor.Speed"));
                               paramValue(dialog, 0)->setValueText(QStringLiteral("7"));
                               // A BOOL row turned into a STRING row keeps its text, quoted.
                               paramBox(dialog, 1)->setCurrentText(QStringLiteral("Label"));
                               // The BOOL literal True is taken to the plain value true and then
                               // quoted as a string literal, giving "true" with its quotes.
                               valueAfterType = paramValue(dialog, 1)->valueText();
                               pressOk(dialog);
                           }});
        f->recipeTable->setCurrentCell(0, 0);
        f->editRecipeTriggered();
        // Exactly one message: the first OK was refused, the second went through.
        ASSERT_EQ(steps.answerer.texts.size(), 1);
        // The message counts rows from 1, so table row 0 is reported as Row 1.
        EXPECT_TRUE(steps.answerer.texts.at(0).startsWith(QStringLiteral("HMI|Row 1: "))) << steps.answerer.texts.at(0).toStdString();
        EXPECT_EQ(valueAfterType, QStringLiteral("\"true\""));
        const HmiRecipe &recipe = f->store.recipes().at(0);
        // Rows 1 and 2 both name Label by now, and both are stored: a repeated variable is not
        // refused.
        ASSERT_EQ(recipe.params.size(), 3);
        // The stored var is the id of a tag that exists in the store, not the typed path
        // Motor.Speed.
        EXPECT_NE(hmiFindTag(f->store.tags(), recipe.params.at(0).var), nullptr);
        EXPECT_NE(recipe.params.at(0).var, QStringLiteral("Motor.Speed"));
        EXPECT_EQ(recipe.params.at(0).value, QStringLiteral("7"));
        // Stored values are plain text: the quotes of the literals are gone, so "hi" is kept as
        // hi.
        EXPECT_EQ(recipe.params.at(1).value, QStringLiteral("true"));
        EXPECT_EQ(recipe.params.at(2).value, QStringLiteral("hi"));
    }
    {
        // Shown again as the path.
        QString shown;
        // Rejecting the dialog makes the edit return false. The lookup ignores case, as "recipe"
        // finds Recipe.
        DialogSteps steps({[&shown](QDialog *dialog) {
            shown = paramBox(dialog, 0)->currentText();
            dialog->reject();
        }});
        EXPECT_FALSE(f->editRecipeById(QStringLiteral("recipe")));
        EXPECT_EQ(shown, QStringLiteral("Motor.Speed"));
    }
    {
        // Cell -1, -1 leaves the table without a current row, so edit and delete each answer with
        // the same message and change nothing.
        f->recipeTable->setCurrentCell(-1, -1);
        ModalAnswerer answerer;
        f->editRecipeTriggered();
        f->deleteRecipeTriggered();
        EXPECT_EQ(answerer.texts, QStringList({"HMI|Select a recipe first.", "HMI|Select a recipe first."}));
        f->recipeTable->setCurrentCell(1, 0);
        f->deleteRecipeTriggered();
        // Three recipes existed after the id cases, so one deletion leaves two.
        EXPECT_EQ(f->store.recipes().size(), 2);
    }
}

// Follows recipe parameters out to a workbook and back in. The export starts from the edit
// dialog's rows, and the import fills a bare parameter table, so neither needs the dialog to be
// accepted.
TEST_F(HmiSheetsTest, RecipeParametersTravelThroughWorkbooks)
{
    if (!haveOpenpyxl())
        QUORVANTIS_MISSING_PEER("python3-openpyxl is not installed under /usr/bin/python3");
    HmiManagerFrame *f = frame();
    HmiRecipe mix;
    mix.id = QStringLiteral("Mix");
    mix.name = mix.id;
    mix.params = {{QStringLiteral("Speed"), QStringLiteral("12")}, {QStringLiteral("Run"), QStringLiteral("true")}};
    hmiTestContent(f->store).recipes.append(mix);
    // The recipe was put into the store behind the frame's back. Without this refresh the table
    // would have no row to select below.
    f->refreshRecipesPage();

    // Export: one sheet row per parameter with a variable.
    const QString exported = path("mix.xlsx");
    QString proposed;
    {
        // Three dialogs in order: the recipe dialog, the file chooser, and the recipe dialog
        // again, which is rejected. Add creates a third row without a variable, which the export
        // must leave out.
        DialogSteps steps({[](QDialog *dialog) {
                               clickLater(dialog, QStringLiteral("Add"));
                               clickLater(dialog, QStringLiteral("Export Excel"));
                           },
                           chooseFile(exported, &proposed), [](QDialog *dialog) { dialog->reject(); }});
        f->recipeTable->setCurrentCell(0, 0);
        f->editRecipeTriggered();
        EXPECT_EQ(steps.answerer.texts.value(0), QStringLiteral("Export succeeded|Excel file exported successfully:\n") + exported);
    }
    // The proposed file name comes from the recipe id.
    EXPECT_EQ(proposed, QStringLiteral("Mix.xlsx"));
    // Two parameters and the header make three rows. The value prints as true in lower case, so
    // the cell holds text: a boolean cell would print True in Python. None marks the empty
    // description cells.
    EXPECT_EQ(python(QStringLiteral("import sys, openpyxl\n"
                                    "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                    "print(ws.title, ws.max_row)\n"
                                    "for row in ws.iter_rows(values_only=True): print('|'.join(str(c) for c in row))\n"),
                     {exported}),
              QStringLiteral("Recipe 3\nVariable|Data Type|Value|Description\nSpeed|INT|12|None\nRun|BOOL|true|None"));

    {
        // Without an id the file is offered as Recipe.xlsx, as .xlsx only; "Delete"
        // without a current parameter row removes nothing.
        QString unnamed;
        QStringList filters;
        // Starting at -1 makes the later check fail if the handler never ran.
        int rowsAfterDelete = -1;
        DialogSteps steps({[&rowsAfterDelete](QDialog *dialog) {
                               auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("recipeParams"));
                               table->setCurrentCell(-1, -1);
                               for (QPushButton *button : dialog->findChildren<QPushButton *>())
                                   if (button->text() == QStringLiteral("Delete"))
                                       button->click();
                               // Both parameters of Mix must still be there, since no row was
                               // current when Delete was clicked.
                               rowsAfterDelete = table->rowCount();
                               dialog->findChild<QLineEdit *>(QStringLiteral("recipeId"))->clear();
                               clickLater(dialog, QStringLiteral("Export Excel"));
                           },
                           [&](QDialog *dialog) {
                               // The filters are read before the chooser is answered, while the
                               // dialog still exists.
                               filters = qobject_cast<QFileDialog *>(dialog)->nameFilters();
                               chooseFile(path("unnamed.xlsx"), &unnamed)(dialog);
                           },
                           [](QDialog *dialog) { dialog->reject(); }});
        f->recipeTable->setCurrentCell(0, 0);
        f->editRecipeTriggered();
        EXPECT_EQ(rowsAfterDelete, 2);
        EXPECT_EQ(unnamed, QStringLiteral("Recipe.xlsx"));
        EXPECT_EQ(filters, QStringList({"Excel files (*.xlsx)"}));
        // The id was cleared and the dialog rejected, so the stored recipe keeps its parameters.
        EXPECT_EQ(f->store.recipes().at(0).params.size(), 2);
    }

    // Sheets of other shapes, written by openpyxl.
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "def save(name, rows):\n"
        "    wb = openpyxl.Workbook(); ws = wb.active\n"
        "    for r in rows: ws.append(r)\n"
        "    wb.save(name)\n"
        "d = sys.argv[1]\n"
        "save(d + '/edited.xlsx', [['Variable', 'Data Type', 'Value', 'Description'], ['Speed', 'INT', '30', ''], ['Run', 'BOOL', 'on', '']])\n"
        "save(d + '/cols.xlsx', [['n', 'Tag', 'x', 'y', 'Value'], [1, 'Level', 'a', 'b', 5], [2, 'Run', 'a', 'b', 1]])\n"
        "save(d + '/plain3.xlsx', [['a', 'b', 'c'], ['Level', 'z', 4]])\n"
        "save(d + '/plain2.xlsx', [['a', 'b'], ['Level', 9]])\n"
        "save(d + '/novars.xlsx', [['Variable', 'Value'], [None, 5], ['  ', 6]])\n");
    // The script prints nothing. A failure in it is reported inside python().
    python(script, {temp.path()});
    // Columns are found by header where possible: in cols.xlsx the variable is under Tag in column
    // 2 and the value under Value in column 5. Unknown headers fall back to position: the first
    // column is the variable, the value is the third of three columns or the second of two. BOOL
    // texts are normalised, so both "on" and 1 become true. Rows whose variable is empty or blank
    // are dropped, and if none is left the import fails.
    const struct
    {
        const char *file;
        const char *pairs; // var=value;... after the import, or empty when refused
        const char *message;
    } imports[] = {
        {"edited.xlsx", "Speed=30;Run=true", "Import succeeded|Imported 2 parameter(s) from:\n"},
        {"cols.xlsx", "Level=5;Run=true", "Import succeeded|Imported 2 parameter(s) from:\n"},
        {"plain3.xlsx", "Level=4", "Import succeeded|Imported 1 parameter(s) from:\n"},
        {"plain2.xlsx", "Level=9", "Import succeeded|Imported 1 parameter(s) from:\n"},
        {"novars.xlsx", "", "Import failed|No recipe parameters found in file:\n"},
        {"missing.xlsx", "", "Import failed|File does not exist:\n"},
    };
    for (const auto &entry : imports) {
        const QString file = path(entry.file);
        QDialog dialog;
        // The table is declared after its parent dialog, so it is destroyed first and the dialog
        // does not delete it a second time. It starts without rows, so no question about replacing
        // comes before the result message.
        QTableWidget table(0, 4, &dialog);
        ModalAnswerer answerer;
        const bool ok = f->importRecipeSheet(&dialog, &table, file);
        EXPECT_EQ(ok, *entry.pairs != 0) << entry.file;
        EXPECT_EQ(answerer.texts.value(0), QString::fromUtf8(entry.message) + file) << entry.file;
        // Collects the rows as the store would keep them. A refused import must leave the table
        // empty, which gives an empty string here.
        QStringList pairs;
        for (int row = 0; row < table.rowCount(); ++row)
            pairs << qobject_cast<QComboBox *>(table.cellWidget(row, 0))->currentText() + QLatin1Char('=')
                         + hmiRecipeValueFromCell(qobject_cast<PLCConstValueEdit *>(table.cellWidget(row, 2)));
        EXPECT_EQ(pairs.join(QLatin1Char(';')), QString::fromUtf8(entry.pairs)) << entry.file;
    }
    {
        // Into a table with rows: No keeps them; Yes replaces them.
        QDialog dialog;
        QTableWidget table(0, 4, &dialog);
        f->appendRecipeRow(&table, QStringLiteral("Level"), QStringLiteral("1"));
        DialogSteps steps({});
        steps.replies << QStringLiteral("No");
        EXPECT_FALSE(f->importRecipeSheet(&dialog, &table, path("edited.xlsx")));
        EXPECT_EQ(steps.boxes, QStringList({"Import Excel|Replace current parameters with imported rows?"}));
        // After No, the one existing row is untouched and the call returns false.
        ASSERT_EQ(table.rowCount(), 1);
        EXPECT_EQ(qobject_cast<QComboBox *>(table.cellWidget(0, 0))->currentText(), QStringLiteral("Level"));
        steps.replies << QStringLiteral("Yes");
        EXPECT_TRUE(f->importRecipeSheet(&dialog, &table, path("edited.xlsx")));
        // Two rows, not three: the imported rows replaced Level instead of being added to it.
        EXPECT_EQ(table.rowCount(), 2);
    }
}

// Takes alarms, tags, users and locales through workbooks, then checks the sheet reader and the
// print pages. The steps share one store, so their order matters: the tag counts rest on the
// import before them.
TEST_F(HmiSheetsTest, ListsTravelThroughWorkbooksAndPrintPages)
{
    if (!haveOpenpyxl())
        QUORVANTIS_MISSING_PEER("python3-openpyxl is not installed under /usr/bin/python3");
    HmiManagerFrame *f = frame();
    // Answers the file dialog with the given path and returns the first message shown, or an empty
    // string if there was none.
    auto runExport = [](const std::function<void()> &action, const QString &file) {
        DialogSteps steps({chooseFile(file)});
        action();
        return steps.answerer.texts.value(0);
    };
    auto runImport = [](const std::function<void()> &action, const QString &file, const QStringList &replies) {
        DialogSteps steps({chooseFile(file)});
        steps.replies = replies;
        action();
        // Questions come first and result messages after them, whatever order they appeared in. A
        // message may itself contain line breaks and so cover several lines of the result.
        return (steps.boxes + steps.answerer.texts).join(QLatin1Char('\n'));
    };

    // An empty alarm list exports its header row only, which imports as no rows.
    const QString alarms = path("alarms.xlsx");
    EXPECT_EQ(runExport([f] { f->exportAlarmsTriggered(); }, alarms),
              QStringLiteral("Export succeeded|Excel file exported successfully:\n") + alarms);
    // Row count 1 means header only. N1 is the fourteenth column.
    EXPECT_TRUE(python(QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1])['Alarms']\n"
                                      "print(ws.max_row, ws['A1'].value, ws['N1'].value)\n"),
                       {alarms})
                    == QStringLiteral("1 Id RetainHistory"));
    EXPECT_EQ(runImport([f] { f->importAlarmsTriggered(); }, alarms, {}),
              QStringLiteral("Import failed|Excel file has no data rows:\n") + alarms);

    // Tags: the export opens in openpyxl; an edited copy merges by id with counts.
    const QString tags = path("tags.xlsx");
    runExport([f] { f->exportTagsTriggered(); }, tags);
    // C is the Description column and row 2 the first tag, so the edit must arrive as the comment
    // of tag 0. The appended row fills only Id and Type.
    EXPECT_EQ(python(QStringLiteral("import sys, openpyxl\n"
                                    "wb = openpyxl.load_workbook(sys.argv[1]); ws = wb['Tags']\n"
                                    "print(','.join(str(c.value) for c in ws[1][:4]))\n"
                                    "ws['C2'] = 'edited'\n"
                                    "ws.append(['HMI_Fresh', 'INT'])\n"
                                    "wb.save(sys.argv[2])\n"),
                     {tags, path("tags2.xlsx")}),
              QStringLiteral("Id,Type,Description,Connection"));
    // Four seeded tags match by id and count as updated, HMI_Fresh is added, which makes five.
    EXPECT_EQ(runImport([f] { f->importTagsTriggered(); }, path("tags2.xlsx"), {"Yes"}),
              QStringLiteral("Import Tags|Merge by Id (Yes), or replace all tags (No)?\n"
                             "Import succeeded|Imported 5 tag(s): 1 added, 4 updated, 0 skipped."));
    EXPECT_EQ(f->store.tags().at(0).comment, QStringLiteral("edited"));
    EXPECT_EQ(f->store.tags().size(), 5);
    {
        // With tags, Cancel changes nothing; into an empty list it replaces without asking.
        EXPECT_EQ(runImport([f] { f->importTagsTriggered(); }, tags, {"Cancel"}),
                  QStringLiteral("Import Tags|Merge by Id (Yes), or replace all tags (No)?"));
        EXPECT_EQ(f->store.tags().size(), 5);
        // With no tags left there is nothing to merge with, so the same file adds four and no
        // question is recorded.
        hmiTestContent(f->store).tags.clear();
        EXPECT_EQ(runImport([f] { f->importTagsTriggered(); }, tags, {}),
                  QStringLiteral("Import succeeded|Imported 4 tag(s): 4 added, 0 updated, 0 skipped."));
    }

    // Users: no secret leaves the project; a merge keeps every credential.
    HmiUser op;
    op.id = QStringLiteral("op");
    hmiSetUserPin(&op, QStringLiteral("1234"));
    HmiUser guest;
    guest.id = QStringLiteral("guest");
    // One user with a PIN and one without, to tell the two apart in the export.
    hmiTestContent(f->store).users = {op, guest};
    const QString users = path("users.xlsx");
    runExport([f] { f->exportUsersTriggered(); }, users);
    // Columns 5 and 6, counted from 0, are PIN and HasPIN. The PIN cell is empty for both users,
    // and only the flag differs.
    EXPECT_EQ(python(QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1])['Users']\n"
                                    "for r in ws.iter_rows(values_only=True): print(r[5], r[6])\n"),
                     {users}),
              QStringLiteral("PIN HasPIN\nNone 1\nNone 0"));
    const QString hash = f->store.users().at(0).pinHash;
    // The first two lines are the merge question, so section 2 onwards is the result message.
    EXPECT_EQ(runImport([f] { f->importUsersTriggered(); }, users, {"Yes"}).section(QLatin1Char('\n'), 2),
              QStringLiteral("Import succeeded|Imported 2 user(s): 0 added, 2 updated, 0 skipped."));
    // The imported row has an empty PIN cell, which must not be read as removing the PIN.
    EXPECT_EQ(f->store.users().at(0).pinHash, hash);

    // Locales count differently.
    const QString locales = path("locales.xlsx");
    // The last row has only blank cells. It is ignored and not even counted as skipped.
    python(QStringLiteral("import sys, openpyxl\nwb = openpyxl.Workbook(); ws = wb.active\n"
                          "ws.append(['Key', 'en', 'de']); ws.append(['Home.title', 'Home', 'Start'])\n"
                          "ws.append([' ', None, ' ']); wb.save(sys.argv[1])\n"),
           {locales});
    EXPECT_EQ(runImport([f] { f->importLocalesTriggered(); }, locales, {}),
              QStringLiteral("Import succeeded|Imported locales: 1 added, 0 updated, 0 skipped."));
    EXPECT_EQ(f->store.locales().strings.value(QStringLiteral("Home.title")).value(QStringLiteral("de")), QStringLiteral("Start"));

    // What the reader keeps of a sheet, and which sheet it reads.
    const QString shapes = path("shapes.xlsx");
    const QString chart = path("chart.xlsx");
    // The first workbook starts in column B, leaves row 2 empty and has only blanks in row 4. The
    // second has a chart sheet in front of its normal sheet.
    python(QStringLiteral("import sys, openpyxl\n"
                          "wb = openpyxl.Workbook(); ws = wb.active\n"
                          "ws['B1'] = 'Id'; ws['C1'] = 'Message'; ws['B3'] = 'A1'; ws['C4'] = '   '\n"
                          "wb.save(sys.argv[1])\n"
                          "wb = openpyxl.Workbook(); ws = wb.active; ws['A1'] = 'Id'; ws['A2'] = 'x'\n"
                          "wb.create_chartsheet('Chart', 0); wb.save(sys.argv[2])\n"),
           {shapes, chart});
    {
        QStringList header;
        QVector<QStringList> rows;
        ModalAnswerer answerer;
        ASSERT_TRUE(f->readSheetFile(f, shapes, &header, &rows));
        // The empty column A stays as an empty header, so header and row cells keep the same
        // index.
        EXPECT_EQ(header, QStringList({"", "Id", "Message"}));
        // Only row 3 survives: empty and blank rows are dropped, and the remaining one is filled
        // up to the header's width.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.at(0), QStringList({"", "A1", ""}));
        // The chart sheet comes first and the import is refused, although a worksheet with data
        // follows it.
        EXPECT_FALSE(f->readSheetFile(f, chart, &header, &rows));
        EXPECT_EQ(answerer.texts, QStringList({QStringLiteral("Import failed|Excel file has no worksheet:\n") + chart}));
    }
    {
        ModalAnswerer answerer;
        // Known codes become sentences, and an unknown one such as odd_code is shown as it is. The
        // result is true whenever there was an issue, while an empty code returns false and shows
        // nothing.
        for (const char *code : {"missing_id", "no_rows", "missing_key", "no_language", "odd_code"})
            EXPECT_TRUE(f->reportImportIssue(f, QString::fromLatin1(code)));
        EXPECT_FALSE(f->reportImportIssue(f, QString()));
        EXPECT_EQ(answerer.texts, QStringList({"Import failed|Excel must contain an Id column.", "Import failed|No valid rows found.",
                                               "Import failed|Excel must contain a Key column.",
                                               "Import failed|Excel must contain at least one language column.",
                                               "Import failed|odd_code"}));
    }

    // Print pages: the page handed to the preview.
    auto printed = [](const std::function<void()> &action) {
        QString html;
        ModalAnswerer answerer([&html](QWidget *modal) {
            if (auto *browser = modal->findChild<QTextBrowser *>())
                html = browser->toPlainText() + QLatin1Char('|') + modal->windowTitle();
            modal->close();
        });
        action();
        return html;
    };
    hmiTestContent(f->store).alarms.clear();
    // The page prints what the alarm table shows, so the table has to follow the store first.
    f->refreshAlarmsPage();
    const QString emptyPage = printed([f] { f->printAlarmsTriggered(); });
    EXPECT_TRUE(emptyPage.contains(QStringLiteral("(empty)")));
    EXPECT_TRUE(emptyPage.contains(f->alarmTable->horizontalHeaderItem(0)->text())) << "the header row is printed";
    EXPECT_TRUE(printed([f] { f->printAlarmsTriggered(); }).endsWith(QStringLiteral("|HMI Alarms")));
    QTableWidget table(1, 1);
    table.setHorizontalHeaderLabels({QStringLiteral("A&B")});
    table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("x < \"y\"")));
    // Header and cell texts are both escaped, so characters such as & and < cannot break the
    // markup.
    EXPECT_EQ(f->tableHtml(&table),
              QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\"><thead><tr><th>A&amp;B</th>"
                             "</tr></thead><tbody><tr><td>x &lt; &quot;y&quot;</td></tr></tbody></table>"));
    {
        ModalAnswerer answerer;
        f->printTable(f, nullptr, QStringLiteral("T"));
        EXPECT_EQ(answerer.texts, QStringList({"HMI|Nothing to print."}));
    }
}

// Checks that an export either replaces its target completely or leaves it as it was, for a
// failure before writing and one at the final replacement.
TEST_F(HmiSheetsTest, AFailedExportKeepsThePreviousFile)
{
    HmiManagerFrame *f = frame();
    const QString target = path("keep.xlsx");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    // Closed before the export, so that this test's own handle cannot stand in the way of
    // replacing the file.
    old.close();
    ModalAnswerer answerer;
    // A sheet name the workbook refuses: nothing is written.
    EXPECT_FALSE(f->writeSheetFile(f, target, QString(40, QLatin1Char('x')), {QStringLiteral("Id")}, {}));
    EXPECT_EQ(answerer.texts, QStringList({"Export failed|Failed to create Excel worksheet."}));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("previous"));
    old.close();
    EXPECT_TRUE(f->writeSheetFile(f, target, QStringLiteral("S"), {QStringLiteral("Id")}, {{QStringLiteral("a")}}));
    // Hidden files are listed too, so a leftover temporary file would show up after the successful
    // write.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"keep.xlsx"}));

    // A target that cannot be replaced (a folder with content) stays as it was, and no staged copy is left.
    const QString blocked = path("blocked.xlsx");
    // The inner folder makes the target a directory that is not empty, which a file cannot take
    // the place of.
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    answerer.texts.clear();
    EXPECT_FALSE(f->writeSheetFile(f, blocked, QStringLiteral("S"), {QStringLiteral("Id")}, {}));
    EXPECT_EQ(answerer.texts, QStringList({QStringLiteral("Export failed|Cannot overwrite the file. It may be open in Excel:\n") + blocked}));
    EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/inside")).isDir());
    // The blocked folder is not in this list because only files are asked for.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"keep.xlsx"}));
}

// Pins the two conversions of recipe values: stored text to PLC literal, and editor cell back to
// stored text.
TEST(HmiRecipeValues, TextsOfBoolAndStringValues)
{
    // A BOOL is trimmed and compared without case: " ON " and "1" give True, while "yes" gives
    // False. A string gets one pair of quotes around it and its own quotes are not escaped, so a
    // single quote becomes three. An INT passes unchanged, with its leading blank.
    const struct
    {
        int kind;
        const char *value;
        const char *plc;
    } toPlc[] = {
        {K::Bool, " ON ", "True"}, {K::Bool, "yes", "False"}, {K::Bool, "1", "True"},
        {K::String, "abc", "\"abc\""}, {K::String, "\"abc\"", "\"\"abc\"\""}, {K::String, "\"", "\"\"\""},
        {K::Int, " 5", " 5"},
    };
    for (const auto &entry : toPlc)
        EXPECT_EQ(hmiRecipeValueToPlcText(PLC_DataType(entry.kind), QString::fromUtf8(entry.value)), QString::fromUtf8(entry.plc))
            << entry.value;
    // A row without a value editor reads as an empty value.
    EXPECT_EQ(hmiRecipeValueFromCell(nullptr), QString());
    PLCConstValueEdit text(PLC_DataType(K::String));
    text.setValueText(QStringLiteral("\"abc\""));
    EXPECT_EQ(hmiRecipeValueFromCell(&text), QStringLiteral("abc"));
    PLCConstValueEdit flag(PLC_DataType(K::Bool));
    flag.setValueText(hmiRecipeValueToPlcText(PLC_DataType(K::Bool), QStringLiteral("on")));
    // The full way for a BOOL: on becomes the literal True and comes back as true.
    EXPECT_EQ(hmiRecipeValueFromCell(&flag), QStringLiteral("true"));
    // A text keeps its case and its own quotes.
    text.setValueText(QStringLiteral("\"TRUE\""));
    EXPECT_EQ(hmiRecipeValueFromCell(&text), QStringLiteral("TRUE"));
    // Only the outer pair is taken off again: "007" with its quotes becomes ""007"" and returns as
    // "007", quotes included.
    text.setValueText(hmiRecipeValueToPlcText(PLC_DataType(K::String), QStringLiteral("\"007\"")));
    EXPECT_EQ(hmiRecipeValueFromCell(&text), QStringLiteral("\"007\""));
}

// A workbook of 600 alarms whose messages together pass what the panel reads of alarms.json, imported
// with Import Alarms: the import is refused with the file and its size, and the alarms stay as they were.
TEST_F(HmiSheetsTest, AnImportThatWouldGrowATablePastThePanelsBoundIsRefused)
{
    if (!haveOpenpyxl())
        QUORVANTIS_MISSING_PEER("python3-openpyxl is not installed under /usr/bin/python3");
    HmiManagerFrame *f = frame();
    HmiAlarmDef alarm;
    alarm.id = QStringLiteral("Kept");
    alarm.message = QStringLiteral("kept");
    hmiTestContent(f->store).alarms = {alarm};
    const QString file = path("long-alarms.xlsx");
    // Texts that do not compress: a workbook whose parts unpack a thousandfold is refused as such.
    ASSERT_FALSE(python(QStringLiteral("import os, sys, openpyxl\n"
                                       "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Alarms'\n"
                                       "ws.append(['Id', 'Message'])\n"
                                       "for n in range(600):\n"
                                       "    ws.append(['A%d' % n, os.urandom(15000).hex()])\n"
                                       "wb.save(sys.argv[1]); print('saved')\n"),
                        {file})
                     .isEmpty());
    DialogSteps steps({chooseFile(file)});
    // Yes stands ready for the question about merging, as the store already holds an alarm.
    steps.replies = QStringList{QStringLiteral("Yes")};
    f->importAlarmsTriggered();
    ASSERT_FALSE(steps.answerer.texts.isEmpty());
    // The refusal is looked for in the last message, and it names the table's file.
    EXPECT_TRUE(steps.answerer.texts.last().startsWith(QStringLiteral("HMI|Not changed: alarms.json would hold ")))
        << steps.answerer.texts.join('\n').toStdString();
    // Neither a part of the 600 rows nor a replacement may have reached the store.
    ASSERT_EQ(f->store.alarms().size(), 1);
    EXPECT_EQ(f->store.alarms().first().id, QStringLiteral("Kept"));
}
