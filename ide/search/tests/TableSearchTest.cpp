// The find dock over the real variable and user type frames and a block's
// variable panel: hits in table cells and type pages, their rows, navigation
// and replacement with the tables' own name rules and undo stacks.
#include "DockDriver.h"

#include <frames/commands/LadderPanelCommands.h>
#include <project/tests/ProjectFixture.h>

#include <app/HorizontalTabWidget.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/Screenshot.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>
#include <st/forms/StEditDTUForm.h>
#include <st/forms/StEditVarForm.h>
#include <st/forms/StEditor.h>
#include <variables/panel/FBVarEditForm.h>
#include <ladder/LadderVarPanel.h>
#include <variables/tables/FBVarTreeModel.h>
#include <variables/panel/LadderVarPanelForm.h>
#include <variables/tables/FBVarTreeView.h>
#include <variables/types/TypeEditForm.h>
#include <variables/types/UserTypeForm.h>
#include <variables/types/UserTypeTreeModel.h>
#include <variables/frames/UserVarTreeModel.h>
#include <variables/frames/UserVarTreeView.h>
#include <variables/tables/VarTreeOps.h>
#include <variables/frames/Var_formForm.h>
#include <variables/frames/VariableFrames.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>

#include <PrintQt.h>

namespace K = PLC_TypeKind;

namespace {

// Builds an INT variable without an owning project, since the first argument of PLC_Var is null.
// The tests hand such variables to a block panel through setVars.
PLC_VAR_PTR variable(const char *name)
{
    auto var = std::make_shared<PLC_Var>(nullptr, QString::fromLatin1(name), PLC_DataType(K::Int));
    var->setKind(0);
    return var;
}

} // namespace

// Builds a project with one PLC, its user variable frame, the user type frame and a find dock, and
// gives the tests helpers to fill tables, search and replace. A test usually fills a frame, names
// it as the host's current document, searches, and then compares the dock's rows with the models
// and their undo stacks. Stack positions are compared with a count taken just before the step,
// because filling the tables may already have moved the stack.
class TableSearchTest : public ProjectFixture
{
protected:
    // The order matters: the frame factories come first, then the project and its editors, then
    // the PLC whose frames they build, and the dock last because it takes the finished project. If
    // an assertion fails here, googletest skips the test body but still runs TearDown, where
    // resetting an empty dock pointer does nothing.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        installVariableFrames();
        // The user type frames are made with the project.
        project = newProject();
        registerLadderEditor();
        registerStEditor();
        project->mainWindow = &host;
        plc = addPlc(*project, QStringLiteral("PLC_0"));
        // The frame is looked up by its name, and the cast gives null if the factory did not
        // supply a Var_formForm, so the assertion below stops the test before any helper uses it.
        users = dynamic_cast<Var_formForm *>(plc->findSimpleFrame(QStringLiteral("User variable")));
        ASSERT_TRUE(users);
        ASSERT_TRUE(dynamic_cast<UserTypeForm *>(project->structForm));
        dock = std::make_unique<FindDockWidget>(project.get(), &host);
    }
    void TearDown() override
    {
        // The dock was built with raw pointers to the project and the host, so it goes before
        // either of them.
        dock.reset();
        project->mainWindow = nullptr;
        // The factories are static and would outlive this fixture. Clearing them keeps later tests
        // in the same process from getting these frames.
        for (const char *name : {"User variable", "Var monitor", "Remote Variables", "Program variable"})
            PLC_Project::setStandardFrameFactory(QString::fromLatin1(name), nullptr);
        ProjectMag::setUserTypeFormFactory({});
        ProjectFixture::TearDown();
        removeUserTypes();
    }

    // Asks the frame for its current view on every call, so userModel and userCell follow the
    // shown tab instead of keeping a pointer to an earlier one.
    UserVarTreeView *userView() const { return users->getCurrentVarTreeView(); }
    UserVarTreeModel *userModel() const { return qobject_cast<UserVarTreeModel *>(userView()->model()); }
    // Finds the column by its header title, so the tests do not depend on the column order. The
    // row counts from 0, while the dock's location texts count from 1.
    QModelIndex userCell(int row, const QString &title) const
    {
        return cellIndexByHeader(userModel(), userModel()->index(row, 0), title);
    }
    // Appends an empty row and then fills it cell by cell through the model's setData, as an edit
    // in the table would. The new row is taken to be the last one, so the row count is read only
    // after appendRow.
    void addUserVariable(const QString &name, const QString &address, const QString &description)
    {
        userView()->appendRow();
        const int row = userModel()->rowCount() - 1;
        userModel()->setData(userCell(row, userModel()->typeTitle), QVariant::fromValue(PLC_DataType(K::Int)));
        userModel()->setData(userCell(row, userModel()->nameColumnTitle()), name);
        userModel()->setData(userCell(row, userModel()->keyColumnTitle()), address);
        userModel()->setData(userCell(row, userModel()->descriptionTitle), description);
    }
    UserTypeForm *structs() const { return static_cast<UserTypeForm *>(project->structForm); }
    // Adds a type page and loads its members from {name, type} pairs. QStringList::value gives an
    // empty string for a missing entry, so a short row leaves that part of the member empty
    // instead of failing.
    TypeEditForm *addStruct(const QString &name, const QList<QStringList> &rows)
    {
        QString n = name;
        TypeEditForm *page = structs()->addType(n, true);
        QList<UserTypeMember> members;
        for (const QStringList &row : rows) {
            UserTypeMember member;
            member.name = row.value(0);
            member.type = row.value(1);
            members.append(member);
        }
        page->model()->loadRows(members);
        return page;
    }

    // The tests use mode 0 for plain searches and mode 1 before a replacement. Pass whole as false
    // for patterns such as Motor*.
    void find(const QString &text, bool whole = true, int mode = 0) { findInDock(dock.get(), text, whole, mode); }
    // Gives the four cells of one hit: the matched text, the frame path, the location and the
    // replace note. QTableWidget::item returns null for a row that is not there, so check the row
    // count with an ASSERT before calling this.
    QStringList row(int r) const
    {
        QStringList texts;
        for (int c = 0; c < 4; ++c)
            texts << dock->table()->item(r, c)->text();
        return texts;
    }
    QStringList column(int c) const { return dockColumn(dock.get(), c); }
    // Replaces the hit of one row and pushes its command; false when nothing was returned.
    bool replaceRow(int r, const QString &replacement)
    {
        // The pair holds the undo stack and the command for it. A null command means the
        // replacement was refused, and then nothing has changed.
        const ReplacePair pair = dock->replaceOneLabel(r, replacement);
        if (!pair.second)
            return false;
        // QUndoStack::push takes ownership of the command and runs its redo at once, so the
        // replacement is in effect when this returns. A command that comes without a stack is
        // deleted unrun, and the result is still true.
        if (pair.first)
            pair.first->push(pair.second);
        else
            delete pair.second;
        return true;
    }

    // Only the given frame is searched: the current document.
    void searchOnly(Framebase *frame)
    {
        // The dock takes the current document from the host, so the host has to name the frame
        // before the search starts. Range index 0 then limits the search to that frame.
        host.current = frame;
        frame->show();
        dock->rangeCombo()->setCurrentIndex(0);
    }

    // Declared before the dock, so that even without TearDown the dock would be destroyed first.
    RecordingHost host;
    // This pointer and users below are not owned by the fixture; they are valid only as long as
    // the project.
    PLC_Project *plc = nullptr;
    Var_formForm *users = nullptr;
    std::unique_ptr<FindDockWidget> dock;
};

TEST_F(TableSearchTest, UserVariableCellsAreFoundShownAndReplacedUnderTheNameRule)
{
    // Motor stands in the name and again inside the description, so one search gives two hits in
    // the same table row: the name cell first, then the description.
    addUserVariable(QStringLiteral("Motor"), QStringLiteral("D0"), QStringLiteral("runs Motor fast"));
    addUserVariable(QStringLiteral("Pump"), QStringLiteral("D10"), QString());
    const QString path = users->fullPath(true);
    const QString tab = users->getTab()->tabText(0);
    const QString nameTitle = userModel()->nameColumnTitle();
    searchOnly(users);

    find(QStringLiteral("Motor"));
    ASSERT_EQ(dock->table()->rowCount(), 2);
    // Model row 0 is shown as row 1. The empty last column means that the hit can be replaced.
    EXPECT_EQ(row(0), QStringList({"Motor", path, QStringLiteral("Tab: %1, Variable table row: 1 col: %2").arg(tab, nameTitle), ""}));
    EXPECT_EQ(row(1).at(0), QStringLiteral("runs Motor fast"));
    // Addresses and types are found too; a type cannot be replaced.
    find(QStringLiteral("D10"));
    EXPECT_EQ(column(0), QStringList({"D10"}));
    find(QStringLiteral("INT"));
    // Both variables are of type INT, so there is one hit in each row's type cell.
    EXPECT_EQ(column(3), QStringList({"Cannot replace", "Cannot replace"}));
    // Without the variable tables nothing of the frame is searched.
    dock->findTextForm()->ui->checkBoxVarTable->setChecked(false);
    find(QStringLiteral("Motor"));
    EXPECT_EQ(dock->table()->rowCount(), 0);
    dock->findTextForm()->ui->checkBoxVarTable->setChecked(true);

    // Searches again in mode 1, since the replacements below work on the rows of this result: dock
    // row 0 is the name and dock row 1 the description.
    find(QStringLiteral("Motor"), true, 1);
    ASSERT_EQ(dock->table()->rowCount(), 2);
    QUndoStack *stack = userModel()->undoStack;
    ASSERT_TRUE(stack);
    // Each case names the dock row, the replacement, whether a command is expected, and the name
    // and description after it. In the fourth case only the matched word changes, so "runs Motor
    // fast" becomes "runs a % fast".
    const struct
    {
        int row;
        const char *replacement;
        bool replaced;
        const char *name;
        const char *description;
    } cases[] = {
        {0, "Pump", false, "Motor", "runs Motor fast"},   // taken by another variable
        {0, "1x", false, "Motor", "runs Motor fast"},     // no symbol name
        {0, "Motor", false, "Motor", "runs Motor fast"},  // unchanged
        {1, "a %", true, "Motor", "runs a % fast"},       // a description has no name rule
        {0, "Drive", true, "Drive", "runs Motor fast"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.replacement);
        // A refused replacement must leave the index where it was and an accepted one must move it
        // by exactly one.
        const int count = stack->index();
        EXPECT_EQ(replaceRow(c.row, QString::fromLatin1(c.replacement)), c.replaced);
        EXPECT_EQ(stack->index(), count + (c.replaced ? 1 : 0));
        EXPECT_EQ(userModel()->data(userCell(0, nameTitle), Qt::EditRole).toString(), QString::fromLatin1(c.name));
        EXPECT_EQ(userModel()->data(userCell(0, userModel()->descriptionTitle), Qt::EditRole).toString(),
                  QString::fromLatin1(c.description));
        // Undoing puts the cells back before the next case, so each case starts from Motor and
        // "runs Motor fast" with the same two hits.
        if (c.replaced)
            stack->undo();
    }
    EXPECT_EQ(userModel()->data(userCell(0, nameTitle), Qt::EditRole).toString(), QStringLiteral("Motor"));

    // Navigation makes the frame current and the cell the view's current index.
    dock->table()->selectRow(0);
    // The slot gets no item, so the hit has to come from the table's selection. That is why row 0
    // is selected first.
    dock->on_tableWidget_itemDoubleClicked(nullptr);
    EXPECT_EQ(host.current, users);
    EXPECT_EQ(userView()->currentIndex(), userCell(0, nameTitle));
}

TEST_F(TableSearchTest, ABlockPanelIsSearchedOnThePageItShows)
{
    ProgramEditorFrame *fb = addBlock(plc->getFBs(), QStringLiteral("FB1"), 1);
    auto *st = dynamic_cast<StEditor *>(fb->editor());
    ASSERT_TRUE(st && st->varEditForm());
    FBVarEditForm *panel = st->varEditForm();
    // The second name is there for the name rule at the end, where speed must not be renamed to
    // limit.
    panel->setVars({variable("speed"), variable("limit")}, {});
    st->editForm()->setTextSilently(QStringLiteral("limit := speed;\n"));
    dock->findTextForm()->ui->checkBoxStCode->setChecked(false);
    searchOnly(fb);

    // Edit mode 0 is the table page. The search covers only the page the panel shows, so the mode
    // has to be set before searching.
    panel->setEditMode(0);
    find(QStringLiteral("speed"));
    ASSERT_EQ(dock->table()->rowCount(), 2) << column(2).join(" | ").toStdString();
    EXPECT_EQ(column(0), QStringList({"speed", "speed"}));
    EXPECT_TRUE(column(2).at(0).startsWith(QStringLiteral("Variable table row: 1 col: "))) << column(2).at(0).toStdString();
    // Positions count from 1: in "limit := speed;" the word speed begins after nine characters,
    // which gives pos 10.
    EXPECT_EQ(column(2).at(1), QStringLiteral("St code line: 1 pos: 10"));
    // The text page shown: declaration text hits instead of cells.
    panel->showTextPage();
    find(QStringLiteral("speed"));
    // Only the first location is compared here. The declaration stands on the second line of the
    // generated text, after four characters, hence pos 5.
    EXPECT_EQ(column(2).mid(0, 1), QStringList({"St var code line: 2 pos: 5"}));
    // The shown page is searched for labels and again as a table: each match is listed once.
    EXPECT_EQ(dock->table()->rowCount(), 2);

    // A cell hit switches the panel back to its table and selects the cell.
    panel->setEditMode(0);
    find(QStringLiteral("speed"), true, 1);
    // The hit was found in the table, and the panel is then switched to text, so the double click
    // has to switch the page back before it can select the cell.
    panel->showTextPage();
    dock->table()->selectRow(0);
    dock->on_tableWidget_itemDoubleClicked(nullptr);
    EXPECT_EQ(panel->editMode(), 0);
    EXPECT_EQ(host.current, fb);
    FBVarTreeModel *model = panel->model();
    // In this model the variable name is read from the column titled addressTitle. The lookup goes
    // by header from the current index, so this checks that the right row was chosen.
    EXPECT_EQ(cellDataByHeader(model, panel->tableView()->currentIndex(), model->addressTitle, Qt::EditRole).toString(),
              QStringLiteral("speed"));

    // The block's name rule: a taken name is refused; a new one is one undo step.
    QUndoStack *stack = model->undoStack;
    ASSERT_TRUE(stack);
    const int count = stack->index();
    EXPECT_FALSE(replaceRow(0, QStringLiteral("limit")));
    EXPECT_EQ(stack->index(), count);
    EXPECT_TRUE(replaceRow(0, QStringLiteral("rate")));
    EXPECT_EQ(stack->index(), count + 1);
    // The row in the dock follows the undo stack: it shows the new name after the push and the old
    // one after the undo, without a new search.
    EXPECT_EQ(dock->table()->item(0, 0)->text(), QStringLiteral("rate"));
    stack->undo();
    EXPECT_EQ(dock->table()->item(0, 0)->text(), QStringLiteral("speed"));
}

TEST_F(TableSearchTest, TypePagesGiveNameCellAndTextHits)
{
    // Two types are needed: the second gives a taken name for the rename rule and another tab to
    // navigate away from.
    TypeEditForm *page = addStruct(QStringLiteral("MotorData"), {{"mspeed", "INT"}, {"mlimit", "INT"}});
    TypeEditForm *pump = addStruct(QStringLiteral("PumpData"), {{"pflow", "INT"}});
    const QString path = structs()->fullPath(true);
    searchOnly(structs());

    find(QStringLiteral("MotorData"));
    ASSERT_EQ(dock->table()->rowCount(), 1);
    // The hit is the type's name itself, so the location gives the tab and no row or column.
    EXPECT_EQ(row(0), QStringList({"MotorData", path, "Tab: MotorData, Type tab name", ""}));
    // In table view cell hits; in text view text hits; the name in both.
    find(QStringLiteral("mspeed"));
    ASSERT_EQ(dock->table()->rowCount(), 1);
    EXPECT_TRUE(column(2).at(0).startsWith(QStringLiteral("Tab: MotorData, Type table row: 1 col: "))) << column(2).at(0).toStdString();
    // View 1 is the text view and view 0 the table. The same member is still one hit, and only its
    // location changes from a table cell to an ST line.
    page->setCurrentView(1, false);
    find(QStringLiteral("mspeed"));
    ASSERT_EQ(dock->table()->rowCount(), 1);
    EXPECT_TRUE(column(2).at(0).startsWith(QStringLiteral("Tab: MotorData, Type ST line: "))) << column(2).at(0).toStdString();
    EXPECT_EQ(column(0), QStringList({"mspeed"}));
    // The page is still in text view here, so this shows that the type name is found in that view
    // as well.
    find(QStringLiteral("Motor*"), false);
    EXPECT_TRUE(column(2).contains(QStringLiteral("Tab: MotorData, Type tab name")));
    page->setCurrentView(0, false);

    // Without a current PLC only the user types are searched.
    addUserVariable(QStringLiteral("mspeed"), QStringLiteral("D0"), QString());
    host.current = nullptr;
    dock->rangeCombo()->setCurrentIndex(1);
    find(QStringLiteral("mspeed"));
    EXPECT_EQ(column(1), QStringList({path}));
    // Goes back to searching the type frame alone, since the rename below needs a current document
    // again.
    searchOnly(structs());

    // The type name rule, then one undo step for the rename.
    find(QStringLiteral("MotorData"), true, 1);
    ASSERT_EQ(dock->table()->rowCount(), 1);
    QUndoStack *stack = structs()->typeUndoStack();
    const int count = stack->index();
    // One name is refused because it begins with a digit, the other because the second type has
    // it. Neither may push a command, which the unchanged index shows.
    EXPECT_FALSE(replaceRow(0, QStringLiteral("1Motor")));
    EXPECT_FALSE(replaceRow(0, QStringLiteral("PumpData")));
    EXPECT_EQ(stack->index(), count);
    EXPECT_TRUE(replaceRow(0, QStringLiteral("DriveData")));
    // The tab is looked up by its page, not by its title, because the title is what the rename and
    // the undo change.
    const int motorTab = indexOfTabPage(structs()->tabWidget(), page);
    EXPECT_EQ(structs()->tabWidget()->tabText(motorTab), QStringLiteral("DriveData"));
    // The hit stores the tab name for navigation, so it has to change along with the type.
    EXPECT_EQ(dock->hitOfRow(0)->strTab, QStringLiteral("DriveData"));
    stack->undo();
    EXPECT_EQ(structs()->tabWidget()->tabText(motorTab), QStringLiteral("MotorData"));

    // A type-name hit shows its tab in table view without a current cell.
    structs()->tabWidget()->setCurrentIndex(indexOfTabPage(structs()->tabWidget(), pump));
    // Gives the hit the title the tab has again after the undo, so that it names an existing tab.
    dock->hitOfRow(0)->strTab = QStringLiteral("MotorData");
    dock->table()->selectRow(0);
    dock->on_tableWidget_itemDoubleClicked(nullptr);
    EXPECT_EQ(host.current, structs());
    EXPECT_EQ(structs()->currentPage(), page);
    EXPECT_EQ(page->currentView(), 0);

    // From here on the test only sizes the dock for the screenshot; nothing more is checked.
    dock->table()->setColumnWidth(0, 120);
    dock->table()->setColumnWidth(1, 180);
    dock->table()->setColumnWidth(2, 330);
    dock->resize(1100, 320);
    saveScreenshot(dock.get(), QStringLiteral("screenshots"), QStringLiteral("find_dock_tables"));
}

// Replace all renames the block's variables one after the other: two names that
// would become the same only the first takes, the other keeps its name.
TEST_F(TableSearchTest, ReplaceAllNeverGivesTwoBlockVariablesOneName)
{
    ProgramEditorFrame *fb = addBlock(plc->getFBs(), QStringLiteral("FB1"), 1);
    auto *st = dynamic_cast<StEditor *>(fb->editor());
    ASSERT_TRUE(st && st->varEditForm());
    FBVarEditForm *panel = st->varEditForm();
    // The pattern Motor* matches the first two names. The third must stay as it is through the
    // replacement and the undo.
    panel->setVars({variable("Motor1"), variable("Motor2"), variable("Valve1")}, {});
    panel->setEditMode(0);
    // Each form has its own check boxes, and the search below runs in mode 1, so the box is
    // cleared on the replace form.
    dock->replaceTextForm()->ui->checkBoxStCode->setChecked(false);
    searchOnly(fb);
    FBVarTreeModel *model = panel->model();
    // Reads the names from a two-level model, with sections at the top and the variables as their
    // children. Rows without a name are dropped and the rest is sorted, so the comparison does not
    // depend on the order of the rows.
    const auto names = [model] {
        QStringList all;
        for (int section = 0; section < model->rowCount(); ++section) {
            const QModelIndex parent = model->index(section, 0);
            for (int r = 0; r < model->rowCount(parent); ++r)
                all << cellDataByHeader(model, model->index(r, 0, parent), model->addressTitle, Qt::EditRole).toString();
        }
        all.removeAll(QString());
        all.sort();
        return all;
    };
    ASSERT_EQ(names(), QStringList({"Motor1", "Motor2", "Valve1"}));
    dock->replaceTextForm()->ui->lineEditReplace->setText(QStringLiteral("Pump"));
    find(QStringLiteral("Motor*"), false, 1);
    ASSERT_EQ(dock->table()->rowCount(), 2);
    dock->OnReplaceAllText();
    // Motor1 becomes Pump first. Motor2 would then need the same name and is refused, so after
    // sorting the names are Motor2, Pump and Valve1.
    EXPECT_EQ(names(), QStringList({"Motor2", "Pump", "Valve1"}));
    // Only one rename went through, so one undo gives back all three names.
    model->undoStack->undo();
    EXPECT_EQ(names(), QStringList({"Motor1", "Motor2", "Valve1"}));
}

// A match in a block's declaration text is replaced through the dock and undone
// in one step of the block's editor.
TEST_F(TableSearchTest, DeclarationTextHitsAreReplacedAndUndone)
{
    // Ladder blocks get their variable panel as the application installs it.
    installLadderVarPanel();
    // Program type 0 gives a ladder block and type 1 an ST block, so both ways of hosting the
    // variable panel run through the same steps.
    for (int programType : {0, 1}) {
        ProgramEditorFrame *block = addBlock(plc->getFBs(), QStringLiteral("FB%1").arg(programType), programType);
        FBVarEditForm *panel = blockVarPanel(block);
        ASSERT_TRUE(panel) << programType;
        panel->setVars({variable("speed")}, {});
        panel->showTextPage();
        // The text generated from the variables is kept, both to build the expected result and to
        // compare with after the undo.
        const QString declarations = panel->textForm()->toPlainText();
        ASSERT_TRUE(declarations.contains(QStringLiteral("speed"))) << declarations.toStdString();
        dock->replaceTextForm()->ui->checkBoxStCode->setChecked(false);
        searchOnly(block);
        find(QStringLiteral("speed"), true, 1);
        // The prefix has 17 characters. value(0) gives an empty string when there is no hit, so
        // the check fails instead of reading past the list.
        ASSERT_EQ(column(2).value(0).left(17), QStringLiteral("St var code line:")) << programType;
        dock->replaceTextForm()->ui->lineEditReplace->setText(QStringLiteral("rate"));
        // Replacement starts with no row selected, so the first hit is the one taken.
        dock->table()->clearSelection();
        dock->OnNextReplaceText();
        QString expected = declarations;
        expected.replace(QStringLiteral("speed"), QStringLiteral("rate"));
        EXPECT_EQ(panel->textForm()->toPlainText(), expected) << programType;
        EXPECT_EQ(dock->table()->item(0, 0)->text(), QStringLiteral("rate")) << programType;
        // The undo goes through the stack the text form shares, not through the table model's
        // stack as in the tests above.
        QUndoStack *stack = panel->textForm()->sharedUndoStack();
        ASSERT_TRUE(stack) << programType;
        stack->undo();
        EXPECT_EQ(panel->textForm()->toPlainText(), declarations) << programType;
    }
    // The panel command is registered outside the fixture, and TearDown does not remove it, so the
    // test does it itself.
    IdeCommands::makeLadderVarPanel.unregister();
}

// One Replace All over a ladder block's variable table, the call box pin
// bound to that variable and an ST block's text: the pin is renamed with the
// variable, and Ctrl+Z in any one of the editors takes the whole replacement
// back (and redo brings it back whole).
TEST_F(TableSearchTest, ReplaceAllRenamesAPinWithItsBlockVariableAndIsOneUndoStep)
{
    installLadderVarPanel();
    ProgramEditorFrame *callee = addBlock(plc->getFBs(), QStringLiteral("STB"), 1);
    auto *stCallee = dynamic_cast<StEditor *>(callee->editor());
    ASSERT_TRUE(stCallee);
    stCallee->varEditForm()->setDeclarationText(QStringLiteral("VAR_INPUT\n    x : INT;\nEND_VAR"));
    // The declarations must be parsed before the box is built, since the callee's variables supply
    // the pins. The one input x gives the one pin checked later.
    ASSERT_TRUE(stCallee->varEditForm()->textForm()->parseDeclarations(true));
    // The ST block mentions the variable's name only inside a comment. It is a plain text hit, and
    // Replace All has to change it like the others.
    stCallee->editForm()->setTextSilently(QStringLiteral("(* speed of the belt *)\n"));
    ProgramEditorFrame *block = addBlock(plc->getFBs(), QStringLiteral("LFB"), 0);
    FBVarEditForm *panel = blockVarPanel(block);
    ASSERT_TRUE(panel);
    panel->setVars({variable("speed")}, {});
    panel->setEditMode(0);
    auto *ladder = dynamic_cast<ldeditsForm *>(block->editor());
    ASSERT_TRUE(ladder);
    auto *box = new CallBoxCell(0, 1, 0, 3, 2);
    // The path ties the box to the block it calls; rebuildPorts then makes the pins from that
    // block's variables. The pins exist only after that, so they are bound to speed in the loop
    // below.
    box->userFunInfo->funpath = callee->fullPath(true);
    box->userFunInfo->instname = QStringLiteral("STB_1");
    box->rebuildPorts(callee->variables());
    for (const PortPtr &pin : box->allPortItems())
        pin->Refvar = QStringLiteral("speed");
    LDScene *scene = ladder->networkList().at(0)->ldScene();
    ASSERT_TRUE(ladder->networkList().at(0)->insertCell(box));
    FBVarTreeModel *model = panel->model();
    // Takes the three places the replacement touches as three strings: the variable names, the pin
    // operands and the ST text. Comparing them together shows at once if an undo or redo reached
    // only some of the editors.
    const auto state = [&] {
        QStringList names;
        for (int section = 0; section < model->rowCount(); ++section) {
            const QModelIndex parent = model->index(section, 0);
            for (int r = 0; r < model->rowCount(parent); ++r)
                names << cellDataByHeader(model, model->index(r, 0, parent), model->addressTitle, Qt::EditRole)
                             .toString();
        }
        names.removeAll(QString());
        QStringList pins;
        for (Element *cell : scene->elementsOfType(USERFB_TYPE)) {
            if (auto *call = dynamic_cast<CallBoxCell *>(cell)) {
                for (const PortPtr &pin : call->allPortItems())
                    pins << pin->Refvar;
            }
        }
        return QStringList({names.join(','), pins.join(','), stCallee->editForm()->toPlainText()});
    };
    const QStringList before = state();
    ASSERT_EQ(before, QStringList({"speed", "speed", "(* speed of the belt *)\n"}));

    host.current = block;
    block->show();
    callee->show();
    // Range 2 takes in both blocks, although only the ladder block is the current document.
    dock->rangeCombo()->setCurrentIndex(2);
    find(QStringLiteral("speed"), true, 1);
    dock->replaceTextForm()->ui->lineEditReplace->setText(QStringLiteral("velocity"));
    // Clicks the real button, so the whole path from the form to the dock is tested and not just
    // the slot.
    QTest::mouseClick(dock->replaceTextForm()->ui->btnRepalceAll, Qt::LeftButton);
    const QStringList after = {"velocity", "velocity", "(* velocity of the belt *)\n"};
    ASSERT_EQ(state(), after);

    // Ctrl+Z in the ST block, then Ctrl+Y in the ladder block.
    callee->activateWindow();
    // The keys are sent only after the window is active, since shortcuts depend on the active
    // window. The undo in the ST block must also bring back the ladder block's variable and its
    // pin.
    ASSERT_TRUE(QTest::qWaitForWindowActive(callee));
    QTest::keyClick(stCallee->editForm(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(state(), before);
    block->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(block));
    // The redo comes from the other editor than the undo did, so both must act on the same step.
    QTest::keyClick(ladder->networkList().at(0)->view()->viewport(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(state(), after);
    // The ladder block's own undo takes it back whole as well.
    QTest::keyClick(ladder->networkList().at(0)->view()->viewport(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(state(), before);
    IdeCommands::makeLadderVarPanel.unregister();
}
