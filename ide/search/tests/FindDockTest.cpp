// The find dock over a real project: two ladder programs and one ST program
// in their real editors, searched, replaced and undone.
#include "DockDriver.h"

#include <project/tests/ProjectFixture.h>

#include <frames/ProgramEditorFrame.h>
#include <frames/tests/Screenshot.h>
#include <ladder/Call_Element.h>
#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/ldeditsForm.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>
#include <st/forms/StEditVarForm.h>
#include <st/forms/StEditor.h>
#include <variables/panel/FBVarEditForm.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>

#include <PrintQt.h>

#include <algorithm>

namespace {

// Null when the frame's editor is not a ladder, for example for the ST block.
ldeditsForm *ladderOf(ProgramEditorFrame *frame)
{
    return dynamic_cast<ldeditsForm *>(frame->editor());
}

// Network 0 gets a contact and a coil.
void fillLadder(ProgramEditorFrame *frame, const QString &contact, const QString &coil)
{
    // The contact takes column 0 and the coil column 1, both in row 0. A failed ASSERT leaves only
    // this helper, so the caller runs on with the failure recorded.
    LDEditbaseForm *network = ladderOf(frame)->networkList().at(0);
    auto *ld = new LdCell(0, 0);
    ld->setOperands({contact});
    auto *out = new CoilCell(1, 0);
    out->setOperands({coil});
    ASSERT_TRUE(network->insertCell(ld));
    ASSERT_TRUE(network->insertCell(out));
}

} // namespace

// Builds a PLC with three blocks: the main program holds LD M1, OUT M10; SUB1 holds LD M10, OUT
// M1; the ST block STP holds both names on each of two lines. M1 and M10 therefore occur four
// times each, and the row counts of 4 and 8 in the tests follow from that. Rows come in the order
// main, SUB1, STP, so when M1 is sought as a whole word, row 1 is the coil in SUB1 and rows 2 and
// 3 are text.
class FindDockTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The editors are registered before a block is made, since the lines below need each
        // frame's editor() to be a real ladder or ST editor.
        registerLadderEditor();
        registerStEditor();
        project->mainWindow = &host;
        plc = addPlc(*project, QStringLiteral("PLC_0"));
        main = plc->mainFrame();
        fillLadder(main, QStringLiteral("M1"), QStringLiteral("M10"));
        sub = addBlock(plc->getSubPrograms(), QStringLiteral("SUB1"));
        ASSERT_TRUE(ladderOf(sub));
        fillLadder(sub, QStringLiteral("M10"), QStringLiteral("M1"));
        stFrame = addBlock(plc->getFBs(), QStringLiteral("STP"), 1);
        st = dynamic_cast<StEditor *>(stFrame->editor());
        ASSERT_TRUE(st);
        st->editForm()->setTextSilently(QStringLiteral("M1 := M10;\nM10 := M1;\n"));
        dock = std::make_unique<FindDockWidget>(project.get(), &host);
        // Range 2 finds hits in all three blocks without a current one; 0 is the current document
        // and 1 the current PLC, both tried in SourcesAndScopes.
        dock->rangeCombo()->setCurrentIndex(2);
    }
    void TearDown() override
    {
        // The dock goes first, while the project it was built on and the cells its rows point to
        // still exist. The project's mainWindow is cleared because host is a member of this
        // fixture, not of the base class that tears down next.
        dock.reset();
        project->mainWindow = nullptr;
        ProjectFixture::TearDown();
    }

    // Mode 1 only searches through the replace form; nothing is replaced until a replace command
    // is called.
    void findText(const QString &text, bool whole, int mode = 0) { findInDock(dock.get(), text, whole, mode); }
    QStringList column(int c) const { return dockColumn(dock.get(), c); }
    QUndoStack *ladderStack(ProgramEditorFrame *frame) const
    {
        // The networks of one block share this stack: other tests undo changes in networks 1 and 2
        // through it.
        return ladderOf(frame)->networkList().at(0)->ldScene()->stack();
    }
    // The instruction cells of network 0 by column.
    static QList<Element *> cellsOf(ProgramEditorFrame *frame)
    {
        QList<Element *> cells;
        for (Element *cell : ladderOf(frame)->networkList().at(0)->ldScene()->elementsOfType(0)) {
            // The type range keeps instruction cells only, and the sort below makes the result
            // independent of the scene's own order.
            if (cell->type >= LD_TYPE && cell->type <= MPS_TYPE)
                cells << cell;
        }
        std::sort(cells.begin(), cells.end(), [](Element *a, Element *b) { return a->col < b->col; });
        return cells;
    }
    // Double-clicks a row whose hit lies in `network`: the network unfolds and
    // exactly one cell is selected, which is returned (none otherwise).
    Element *navigateToLadderRow(int row, LDEditbaseForm *network)
    {
        // The slot gets a null item, so it has to work from the row selected here. The checks are
        // EXPECT because ASSERT cannot be used in a function that returns a value; the caller has
        // to test for null.
        dock->table()->selectRow(row);
        dock->on_tableWidget_itemDoubleClicked(nullptr);
        EXPECT_FALSE(network->isFolded());
        const QList<Element *> selected = network->ldScene()->selectedElements();
        EXPECT_EQ(selected.size(), 1);
        return selected.size() == 1 ? selected.first() : nullptr;
    }
    QStringList operandsOf(ProgramEditorFrame *frame) const
    {
        QStringList operands;
        for (Element *cell : cellsOf(frame))
            operands << cell->operands();
        return operands;
    }

    RecordingHost host;
    PLC_Project *plc = nullptr;
    ProgramEditorFrame *main = nullptr;
    ProgramEditorFrame *sub = nullptr;
    ProgramEditorFrame *stFrame = nullptr;
    StEditor *st = nullptr;
    // host is also the Qt parent. Declared after host, the dock is destroyed first and leaves its
    // parent's child list; the other order would delete it twice.
    std::unique_ptr<FindDockWidget> dock;
};

// The rows follow the block order, and in each ladder block only the cell on M1 is a hit. In the
// second ST line, M10 := M1;, M1 starts at offset 7 and is reported as position 8. The contact in
// column 0, row 0 is likewise shown as row 1, column 1.
TEST_F(FindDockTest, WholeWordFindsM1AndNotM10)
{
    findText(QStringLiteral("M1"), true);
    EXPECT_EQ(column(0), QStringList({"LD M1", "OUT M1", "M1", "M1"}));
    EXPECT_EQ(column(1), QStringList({main->fullPath(true), sub->fullPath(true), stFrame->fullPath(true),
                                      stFrame->fullPath(true)}));
    EXPECT_EQ(column(2).mid(2), QStringList({"St code line: 1 pos: 1", "St code line: 2 pos: 8"}));
    EXPECT_TRUE(column(2).at(0).endsWith("row: 1 col:1")) << column(2).at(0).toStdString();

    // Without whole word M10 is found too.
    findText(QStringLiteral("M1"), false);
    // Four places with M1 itself plus the four with M10.
    EXPECT_EQ(dock->table()->rowCount(), 8);
}

// Each editor gets a step of its own, and any one of them takes the whole
// replacement back and brings it back.
TEST_F(FindDockTest, ReplaceAllIsOneStepAcrossTheEditors)
{
    QUndoStack *mainStack = ladderStack(main);
    QUndoStack *subStack = ladderStack(sub);
    QUndoStack *textStack = st->editForm()->sharedUndoStack();
    ASSERT_TRUE(mainStack && subStack && textStack);
    ASSERT_NE(mainStack, subStack);
    // Only the growth from these values is checked, as building the blocks may already have left
    // steps on the stacks.
    const int before[] = {mainStack->count(), subStack->count(), textStack->count()};

    dock->modeCombo()->setCurrentIndex(1);
    dock->replaceTextForm()->ui->lineEditReplace->setText(QStringLiteral("M2"));
    dock->replaceTextForm()->ui->lineEditSearch->setText(QStringLiteral("M1"));
    dock->replaceTextForm()->ui->checkBoxWhole->setChecked(true);
    dock->OnReplaceAllText();

    // Whole word leaves M10 alone: M1 := M10; becomes M2 := M10;. Each stack grows by one step,
    // whatever the number of hits in its editor; the ST text has two.
    EXPECT_EQ(mainStack->count(), before[0] + 1);
    EXPECT_EQ(subStack->count(), before[1] + 1);
    EXPECT_EQ(textStack->count(), before[2] + 1);
    EXPECT_EQ(operandsOf(main), QStringList({"M2", "M10"}));
    EXPECT_EQ(operandsOf(sub), QStringList({"M10", "M2"}));
    EXPECT_EQ(st->editForm()->toPlainText(), QStringLiteral("M2 := M10;\nM10 := M2;\n"));
    EXPECT_EQ(column(0), QStringList({"LD M2", "OUT M2", "M2", "M2"}));

    // Undo is started from the text stack, redo from SUB1's, and the next undo from the main
    // program's. After each of them all three editors must agree, and the dock's row must show the
    // changed text without another search.
    textStack->undo();
    EXPECT_EQ(st->editForm()->toPlainText(), QStringLiteral("M1 := M10;\nM10 := M1;\n"));
    EXPECT_EQ(dock->table()->item(3, 0)->text(), QStringLiteral("M1"));
    EXPECT_EQ(operandsOf(main), QStringList({"M1", "M10"}));
    EXPECT_EQ(operandsOf(sub), QStringList({"M10", "M1"}));
    EXPECT_EQ(column(0), QStringList({"LD M1", "OUT M1", "M1", "M1"}));
    subStack->redo();
    EXPECT_EQ(st->editForm()->toPlainText(), QStringLiteral("M2 := M10;\nM10 := M2;\n"));
    EXPECT_EQ(dock->table()->item(3, 0)->text(), QStringLiteral("M2"));
    EXPECT_EQ(operandsOf(main), QStringList({"M2", "M10"}));
    EXPECT_EQ(operandsOf(sub), QStringList({"M10", "M2"}));
    mainStack->undo();
    EXPECT_EQ(operandsOf(main), QStringList({"M1", "M10"}));
    EXPECT_EQ(operandsOf(sub), QStringList({"M10", "M1"}));
    EXPECT_EQ(st->editForm()->toPlainText(), QStringLiteral("M1 := M10;\nM10 := M1;\n"));
    for (QUndoStack *stack : {mainStack, subStack, textStack})
        EXPECT_TRUE(stack->canRedo());

    // A later edit in one editor is undone first there, and comes back with redo.
    ASSERT_TRUE(mainStack->canRedo());
    mainStack->redo();
    // With the index at n here, the extra command makes it n + 1. Undo from the text editor takes
    // off both that command and the replacement, giving n - 1, and redo from there restores both,
    // giving n + 1.
    const int subSteps = subStack->index();
    ladderOf(sub)->networkList().at(0)->ldScene()->stack()->push(new QUndoCommand(QStringLiteral("later")));
    textStack->undo();
    EXPECT_EQ(subStack->index(), subSteps - 1);
    EXPECT_EQ(operandsOf(sub), QStringList({"M10", "M1"}));
    textStack->redo();
    EXPECT_EQ(subStack->index(), subSteps + 1);
    EXPECT_EQ(operandsOf(sub), QStringList({"M10", "M2"}));

    // Nothing left to replace: nothing is pushed.
    const int after[] = {mainStack->count(), subStack->count(), textStack->count()};
    // Q77 occurs nowhere: the rows are emptied and the three counts stay.
    dock->replaceTextForm()->ui->lineEditSearch->setText(QStringLiteral("Q77"));
    dock->OnReplaceAllText();
    EXPECT_EQ(dock->table()->rowCount(), 0);
    EXPECT_EQ(mainStack->count(), after[0]);
    EXPECT_EQ(subStack->count(), after[1]);
    EXPECT_EQ(textStack->count(), after[2]);
}

TEST_F(FindDockTest, EditorClosedBetweenFindAndReplace)
{
    findText(QStringLiteral("M1"), true, 1);
    ASSERT_EQ(dock->table()->rowCount(), 4);
    // Row 1 is the coil in SUB1, so its block goes away while the dock still holds the hit.
    // Replacing from that row has to leave its text empty and the main program as it was, and
    // refreshing the rows has to cope with the lost cell too. The variable sub is not used after
    // this line.
    ASSERT_TRUE(plc->getSubPrograms()->removeBlock(sub));
    dock->replaceTextForm()->ui->lineEditReplace->setText(QStringLiteral("M2"));
    dock->table()->selectRow(1);
    dock->OnNextReplaceText();
    EXPECT_EQ(dock->table()->item(1, 0)->text(), QString());
    for (int r = 0; r < dock->table()->rowCount(); ++r)
        dock->refreshSearchResultRow(r, true);
    EXPECT_EQ(operandsOf(main), QStringList({"M1", "M10"}));
}

// The new text takes the place of the fixture's ST lines; the ladder cells keep M1 and M10. The
// dot in a.b is literal, so axb is no hit. A star runs on to the end of the line, so D* gives the
// one hit D5 := D17; and not a second for D17. A question mark stands for one character: M?
// matches M1 and the front part of M10. D* does not hit LD M1, because a text search does not look
// at the mnemonic.
TEST_F(FindDockTest, PatternsAndMatchCase)
{
    st->editForm()->setTextSilently(QStringLiteral("abc := a.b + axb;\nD5 := D17;\n"));
    const struct
    {
        const char *find;
        bool matchCase;
        QStringList objects;
    } cases[] = {
        {"a.b", false, {"a.b"}},
        {"ABC", true, {}},
        {"ABC", false, {"abc"}},
        {"D*", true, {"D5 := D17;"}},
        {"M?", true, {"LD M1", "OUT M10", "LD M10", "OUT M1"}},
    };
    for (const auto &c : cases) {
        // The option is set before findText, which runs the search at once.
        dock->findTextForm()->ui->checkBoxCase->setChecked(c.matchCase);
        findText(QString::fromLatin1(c.find), false);
        EXPECT_EQ(column(0), c.objects) << c.find;
    }
}

TEST_F(FindDockTest, SourcesAndScopes)
{
    // Without labels no ladder cell is found; ST text still is.
    dock->findTextForm()->ui->checkBoxSoftLabel->setChecked(false);
    findText(QStringLiteral("M1"), true);
    EXPECT_EQ(column(1), QStringList({stFrame->fullPath(true), stFrame->fullPath(true)}));
    dock->findTextForm()->ui->checkBoxSoftLabel->setChecked(true);

    // The current document: only the current, visible block; none without one.
    dock->rangeCombo()->setCurrentIndex(0);
    // host.current is still null here, so there is no current document to search.
    findText(QStringLiteral("M1"), true);
    EXPECT_EQ(dock->table()->rowCount(), 0);
    host.current = stFrame;
    stFrame->show();
    findText(QStringLiteral("M1"), true);
    EXPECT_EQ(column(1), QStringList({stFrame->fullPath(true), stFrame->fullPath(true)}));
    // The current PLC.
    dock->rangeCombo()->setCurrentIndex(1);
    // host.current is still the ST block, which is enough to name the PLC: hits come from all
    // three of its blocks. Without a current block, as below, there is no current PLC either.
    findText(QStringLiteral("M1"), true);
    EXPECT_EQ(dock->table()->rowCount(), 4);
    host.current = nullptr;
    findText(QStringLiteral("M1"), true);
    EXPECT_EQ(dock->table()->rowCount(), 0);
}

TEST_F(FindDockTest, ProtectedBlockRevealsNothing)
{
    // Rows found before the blocks were protected show nothing of them on refresh.
    findText(QStringLiteral("M1"), true);
    ASSERT_EQ(dock->table()->rowCount(), 4);
    sub->passwordHash = QStringLiteral("hash");
    stFrame->passwordHash = QStringLiteral("hash");
    // The rows stay, but those of SUB1 and STP lose their text; row 0 belongs to the main program,
    // which has no password.
    for (int r = 0; r < dock->table()->rowCount(); ++r)
        dock->refreshSearchResultRow(r, false);
    EXPECT_EQ(column(0), QStringList({"LD M1", "", "", ""}));
    // Cleared so that an opened block would show up: row 3 is an ST hit, and a double click on it
    // must leave current null.
    host.current = nullptr;
    dock->table()->selectRow(3);
    dock->on_tableWidget_itemDoubleClicked(nullptr);
    EXPECT_EQ(host.current, nullptr);

    findText(QStringLiteral("M1"), true);
    EXPECT_EQ(column(1), QStringList({main->fullPath(true)}));
    // Neither the protected block's name as a definition nor anything of its text.
    findText(QStringLiteral("STP"), false);
    EXPECT_EQ(dock->table()->rowCount(), 0);
    // Only ST text contains :=, so a hit here could come from nothing but the protected block.
    findText(QStringLiteral(":="), false);
    EXPECT_EQ(dock->table()->rowCount(), 0);
}

TEST_F(FindDockTest, InstructionFindAndReplace)
{
    dock->modeCombo()->setCurrentIndex(2);
    FindFormUi *find = dock->findCmdForm()->ui;
    // Kinds are picked by the cell type stored as item data, so the test does not depend on the
    // order of the list.
    find->comboBoxCmd->setCurrentIndex(find->comboBoxCmd->findData(int(LD_TYPE)));
    find->lineEditSearch->setText(QStringLiteral("M1"));
    find->checkBoxWhole->setChecked(true);
    dock->OnSearchAllCmd();
    // The coil on M1 in SUB1 is no contact.
    EXPECT_EQ(column(0), QStringList({"LD M1"}));

    // Each case starts from LD M1, OUT M10. A new operand or a change from LD to LDI goes through.
    // Replacing M10 with M10 changes nothing, and a coil does not take the two operands M11 M12,
    // so those two push no step.
    const struct
    {
        int found;
        int replaceKind;
        const char *findText;
        const char *replacement;
        bool replaced;
        QStringList mainCells;
    } cases[] = {
        {LD_TYPE, LD_TYPE, "M1", "M5", true, {"LD M5", "OUT M10"}},
        {COIL_TYPE, COIL_TYPE, "M10", "M10", false, {"LD M1", "OUT M10"}},
        {LD_TYPE, LDI_TYPE, "M1", "X3", true, {"LDI X3", "OUT M10"}},
        {COIL_TYPE, COIL_TYPE, "M10", "M11 M12", false, {"LD M1", "OUT M10"}},
    };
    for (const auto &c : cases) {
        dock->modeCombo()->setCurrentIndex(3);
        FindFormUi *ui = dock->replaceCmdForm()->ui;
        ui->comboBoxCmd->setCurrentIndex(ui->comboBoxCmd->findData(c.found));
        ui->comboBoxReplaceCmd->setCurrentIndex(ui->comboBoxReplaceCmd->findData(c.replaceKind));
        ui->lineEditSearch->setText(QString::fromLatin1(c.findText));
        ui->checkBoxWhole->setChecked(true);
        ui->lineEditReplace->setText(QString::fromLatin1(c.replacement));
        QUndoStack *stack = ladderStack(main);
        const int count = stack->count();
        dock->OnReplaceAllCmd();
        QStringList cells;
        for (Element *cell : cellsOf(main))
            cells << cell->cmd.ilText();
        EXPECT_EQ(cells, c.mainCells) << c.replacement;
        EXPECT_EQ(stack->count(), count + (c.replaced ? 1 : 0)) << c.replacement;
        // Puts the main program back for the next case. After a refused replacement there is
        // nothing of this case to undo.
        if (c.replaced)
            stack->undo();
    }
}

TEST_F(FindDockTest, FormsAndModes)
{
    const auto texts = [](QComboBox *combo) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    };
    EXPECT_EQ(texts(dock->findCmdForm()->ui->comboBoxCmd),
              QStringList({"LD", "LDI", "LDP", "LDF", "OUT", "FB", "CALL FB", "USER FB", "CC"}));
    // The replace form offers one kind fewer: it has no user call boxes.
    EXPECT_EQ(dock->replaceCmdForm()->ui->comboBoxCmd->count(), 8);
    FindFormUi *ui = dock->replaceCmdForm()->ui;
    // What a cell can become depends on the kind to find: contacts only turn into contacts, a coil
    // into a coil or a box, and CC stays CC. FB and CALL FB can also become CALL FB, which a coil
    // is not offered.
    const struct
    {
        int kind;
        QStringList offered;
    } kinds[] = {
        {COIL_TYPE, {"OUT", "FB"}},
        {FB_TYPE, {"OUT", "FB", "CALL FB"}},
        {CALLFB_TYPE, {"OUT", "FB", "CALL FB"}},
        {CC_TYPE, {"CC"}},
        {LDP_TYPE, {"LD", "LDI", "LDP", "LDF"}},
    };
    for (const auto &k : kinds) {
        ui->comboBoxCmd->setCurrentIndex(ui->comboBoxCmd->findData(k.kind));
        EXPECT_EQ(texts(ui->comboBoxReplaceCmd), k.offered) << k.kind;
    }
    for (FindFormBase *form : {static_cast<FindFormBase *>(dock->findTextForm()),
                               static_cast<FindFormBase *>(dock->replaceTextForm()),
                               static_cast<FindFormBase *>(dock->findCmdForm()),
                               static_cast<FindFormBase *>(dock->replaceCmdForm())})
        EXPECT_FALSE(form->ui->checkBoxRegexp->isVisibleTo(form));
    // An option that a form lacks is a null pointer in its ui, so code shared by the forms has to
    // test for it.
    EXPECT_FALSE(dock->replaceTextForm()->ui->checkBoxFbFcDef);
    EXPECT_EQ(dock->minimumSize(), QSize(520, 220));

    // The two text forms keep in step once each way.
    int toggles = 0;
    // Counts the mirrored change: one click in the find form must arrive here once and not bounce
    // back and forth.
    QObject::connect(dock->replaceTextForm()->ui->checkBoxCase, &QCheckBox::toggled, [&toggles] { ++toggles; });
    dock->findTextForm()->ui->checkBoxCase->setChecked(true);
    EXPECT_TRUE(dock->replaceTextForm()->ui->checkBoxCase->isChecked());
    EXPECT_EQ(toggles, 1);
    dock->replaceTextForm()->ui->lineEditSearch->setText(QStringLiteral("abc"));
    EXPECT_EQ(dock->findTextForm()->ui->lineEditSearch->text(), QStringLiteral("abc"));

    // Return in the search field searches all and goes no further.
    dock->modeCombo()->setCurrentIndex(0);
    dock->findTextForm()->ui->checkBoxCase->setChecked(false);
    dock->findTextForm()->ui->lineEditSearch->setText(QStringLiteral("M10"));
    QTest::keyClick(dock->findTextForm()->ui->lineEditSearch, Qt::Key_Return);
    EXPECT_EQ(dock->table()->rowCount(), 4);
    EXPECT_EQ(dock->findTextForm()->ui->lineEditSearch->text(), QStringLiteral("M10"));
    // Switching the mode keeps the rows.
    dock->modeCombo()->setCurrentIndex(2);
    EXPECT_TRUE(dock->findCmdForm()->isVisibleTo(dock.get()));
    EXPECT_EQ(dock->table()->rowCount(), 4);
}

TEST_F(FindDockTest, FindNextRunsThroughTheRowsAndNavigates)
{
    LDEditbaseForm *network = ladderOf(sub)->networkList().at(0);
    // Folded first, so that unfolding can be seen as an effect of going to a hit.
    network->setExpanded(false);
    dock->findTextForm()->ui->lineEditSearch->setText(QStringLiteral("M1"));
    dock->findTextForm()->ui->checkBoxWhole->setChecked(true);
    QList<int> rows;
    // The first call searches and takes row 0; five calls over four rows come round to row 0
    // again.
    for (int i = 0; i < 5; ++i) {
        dock->OnNextSearchText();
        rows << dock->table()->currentRow();
    }
    EXPECT_EQ(rows, QList<int>({0, 1, 2, 3, 0}));
    // Row 1 was in the folded network of SUB1: unfolded and selected.
    Element *selected = navigateToLadderRow(1, network);
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->operands(), QStringList({"M1"}));
    EXPECT_EQ(host.current, sub);
    // An option change starts again at row 0.
    dock->findTextForm()->ui->checkBoxWhole->setChecked(false);
    dock->OnNextSearchText();
    EXPECT_EQ(dock->table()->currentRow(), 0);
    EXPECT_EQ(dock->table()->rowCount(), 8);
}

TEST_F(FindDockTest, Screenshot)
{
    findText(QStringLiteral("M1"), true, 1);
    dock->resize(900, 320);
    saveScreenshot(dock.get(), QStringLiteral("screenshots"), QStringLiteral("find_dock"));
    EXPECT_EQ(dock->table()->rowCount(), 4);
}

TEST_F(FindDockTest, CallBoxNamesAndDefinitionsHaveTheirOwnRows)
{
    auto *box = new CallBoxCell(0, 1, 0, 3, 2);
    // The path ties the box to the block STP and supplies its type name; the instance name is
    // separate. rebuildPorts then builds the pins from that block's variables.
    box->userFunInfo->funpath = stFrame->fullPath(true);
    box->userFunInfo->instname = QStringLiteral("STP_1");
    box->rebuildPorts(stFrame->variables());
    ASSERT_TRUE(ladderOf(main)->networkList().at(1)->insertCell(box));
    // The four columns in order: the text found, the block, the place, and the note on replacing.
    const auto rowTexts = [this](int r) {
        QStringList texts;
        for (int c = 0; c < 4; ++c)
            texts << dock->table()->item(r, c)->text();
        return texts;
    };

    // A star also stands for no characters, so STP* matches both STP and STP_1. The box gives two
    // rows, type and instance name, and the block itself a third.
    findText(QStringLiteral("STP*"), false);
    ASSERT_EQ(dock->table()->rowCount(), 3);
    EXPECT_EQ(rowTexts(0), QStringList({"STP", main->fullPath(true), "FB type name", "Cannot replace"}));
    EXPECT_EQ(rowTexts(1), QStringList({"STP_1", main->fullPath(true), "FB instance name", ""}));
    EXPECT_EQ(rowTexts(2), QStringList({"STP", stFrame->fullPath(true), "FB definition", "Cannot replace"}));
    // Call-box names only with "FB/FC in LD".
    dock->findTextForm()->ui->checkBoxLt->setChecked(false);
    findText(QStringLiteral("STP*"), false);
    EXPECT_EQ(column(2), QStringList({"FB definition"}));
    dock->findTextForm()->ui->checkBoxLt->setChecked(true);

    // Replace next on a row that cannot be replaced only moves on; the instance name is replaced.
    findText(QStringLiteral("STP_1"), false, 1);
    findText(QStringLiteral("STP*"), false, 1);
    // The replace form has no option for definitions, which leaves the two rows of the box.
    ASSERT_EQ(dock->table()->rowCount(), 2);
    dock->replaceTextForm()->ui->lineEditReplace->setText(QStringLiteral("Pump1"));
    QUndoStack *stack = ladderOf(main)->networkList().at(1)->ldScene()->stack();
    const int count = stack->count();
    // Row 0 is the type name, marked Cannot replace. The first call only moves to row 1 and pushes
    // nothing; the second renames the instance.
    dock->table()->selectRow(0);
    dock->OnNextReplaceText();
    EXPECT_EQ(stack->count(), count);
    EXPECT_EQ(dock->table()->currentRow(), 1);
    dock->OnNextReplaceText();
    EXPECT_EQ(stack->count(), count + 1);
    // Asked for again through the row, because the replacement may have put a new cell in the
    // place of box.
    auto *renamed = dynamic_cast<CallBoxCell *>(dock->hitOfRow(1)->pElement.data());
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->callInstanceName(), QStringLiteral("Pump1"));
    EXPECT_EQ(renamed->functionName(), QStringLiteral("STP"));
}

TEST_F(FindDockTest, ReplacementRulesOfOperandsPinsAndTexts)
{
    // One instruction box with the match in two operands: one replacement rewrites both.
    LDEditbaseForm *network = ladderOf(main)->networkList().at(1);
    auto *contact = new LdCell(0, 0);
    contact->setOperands({QStringLiteral("SM0")});
    auto *move = new InstructionCell(1, 0, 3);
    move->setInstruction(QStringLiteral("MOV"));
    move->setOperands({QStringLiteral("D0"), QStringLiteral("D0")});
    ASSERT_TRUE(network->insertCell(contact));
    ASSERT_TRUE(network->insertCell(move));
    findText(QStringLiteral("D0"), true, 1);
    ASSERT_EQ(dock->table()->rowCount(), 2);
    // replaceOneLabel only builds the command and names the stack it belongs to; the change
    // happens when the command is pushed, and the stack then owns it. A pair of nulls means that
    // there is nothing to replace.
    const ReplacePair both = dock->replaceOneLabel(0, QStringLiteral("D100"));
    ASSERT_TRUE(both.first && both.second);
    both.first->push(both.second);
    EXPECT_EQ(dock->hitOfRow(0)->pElement->operands(), QStringList({"D100", "D100"}));
    // The second row's match is gone with the first replacement.
    const ReplacePair none = dock->replaceOneLabel(1, QStringLiteral("D100"));
    EXPECT_FALSE(none.first || none.second);

    // A call box: the pin whose new operand the pin check refuses keeps its operand.
    FBVarEditForm *panel = st->varEditForm();
    // Two inputs of different type, so that the same replacement suits one pin and not the other.
    // The declarations are parsed before rebuildPorts, which is given the block's variables.
    panel->setDeclarationText(QStringLiteral("VAR_INPUT\n    x : INT;\n    y : BOOL;\nEND_VAR"));
    ASSERT_TRUE(panel->textForm()->parseDeclarations(true));
    auto *box = new CallBoxCell(0, 1, 0, 3, 2);
    box->userFunInfo->funpath = stFrame->fullPath(true);
    box->userFunInfo->instname = QStringLiteral("STP_1");
    box->rebuildPorts(stFrame->variables());
    for (const PortPtr &pin : box->allPortItems())
        pin->Refvar = pin->name == QLatin1String("x") ? QStringLiteral("D7") : QStringLiteral("X7");
    ASSERT_TRUE(ladderOf(main)->networkList().at(2)->insertCell(box));
    // Not a whole word, so 7 matches inside D7 and X7, and the new operands would be D9 and X9.
    findText(QStringLiteral("7"), false, 1);
    int boxRow = -1;
    for (int r = 0; r < dock->table()->rowCount(); ++r) {
        // Either row of the box serves, as one replacement covers all its matches; the loop keeps
        // the last.
        if (dock->hitOfRow(r)->pElement == box)
            boxRow = r;
    }
    ASSERT_GE(boxRow, 0);
    const ReplacePair pins = dock->replaceOneLabel(boxRow, QStringLiteral("9"));
    ASSERT_TRUE(pins.first && pins.second);
    pins.first->push(pins.second);
    auto *replaced = dynamic_cast<CallBoxCell *>(dock->hitOfRow(boxRow)->pElement.data());
    ASSERT_TRUE(replaced);
    QMap<QString, QString> operands;
    for (const PortPtr &pin : replaced->allPortItems())
        operands[pin->name] = pin->Refvar;
    EXPECT_EQ(operands.value("x"), QStringLiteral("D9"));
    EXPECT_EQ(operands.value("y"), QStringLiteral("X7"));  // inputs are octal: no X9

    // Text hits: the same text, or a selection that no longer matches, replace nothing.
    findText(QStringLiteral("M10"), true, 1);
    int textRow = -1;
    for (int r = 0; r < dock->table()->rowCount(); ++r) {
        if (dock->hitOfRow(r)->nType == SearchRst::StText && textRow < 0)
            textRow = r;
    }
    ASSERT_GE(textRow, 0);
    // Putting M10 in place of M10 would make an undo step without a change, so no command is
    // built.
    const ReplacePair same = dock->replaceOneText(textRow, QStringLiteral("M10"));
    EXPECT_FALSE(same.first || same.second);
    st->editForm()->setTextSilently(QStringLiteral("X := 1;\n"));
    const ReplacePair gone = dock->replaceOneText(textRow, QStringLiteral("M20"));
    EXPECT_FALSE(gone.first || gone.second);
    EXPECT_EQ(st->editForm()->toPlainText(), QStringLiteral("X := 1;\n"));
}

namespace {

// Network `index` of a ladder block, appended when the block has fewer.
LDEditbaseForm *networkOf(ProgramEditorFrame *frame, int index)
{
    ldeditsForm *ladder = ladderOf(frame);
    // Asking for network 5 also creates those missing before it. A new one goes to the end, so the
    // numbers of the existing networks do not change.
    while (ladder->networkList().size() <= index)
        ladder->insertNetworkForm(ladder->newNetworkWidget(), ladder->networkList().size(), false);
    return ladder->networkList().at(index);
}

// An instruction cell behind a contact in a network of its own.
template <typename Cell>
Cell *placeBehindContact(ProgramEditorFrame *frame, int network, Cell *cell)
{
    // The contact takes column 0 of row 0, so the caller must have built the cell for a later
    // column. The cell comes back with its own type, which spares the caller a cast.
    auto *contact = new LdCell(0, 0);
    contact->setOperands({QStringLiteral("SM0")});
    EXPECT_TRUE(networkOf(frame, network)->insertCell(contact));
    EXPECT_TRUE(networkOf(frame, network)->insertCell(cell));
    return cell;
}

InstructionCell *instructionBox(const char *mnemonic, const QStringList &operands)
{
    // The last argument is one more than the operand count: 3 for MOV D0 D5, the same as in the
    // MOV boxes that other tests build by hand.
    auto *box = new InstructionCell(1, 0, operands.size() + 1);
    box->setInstruction(QString::fromLatin1(mnemonic));
    box->setOperands(operands);
    return box;
}

} // namespace

TEST_F(FindDockTest, InstructionBoxesAreFoundByMnemonicOrOperands)
{
    placeBehindContact(main, 1, instructionBox("MOV", {"D0", "D5"}));
    dock->modeCombo()->setCurrentIndex(2);
    FindFormUi *ui = dock->findCmdForm()->ui;
    // A box answers to its mnemonic and to its operands, but only under its own kind: MOV looked
    // for as LD finds nothing. SM0 is on the contact in front of the box.
    const struct
    {
        int kind;
        const char *find;
        QStringList objects;
    } cases[] = {
        {FB_TYPE, "MOV", {"MOV D0 D5"}},
        {FB_TYPE, "D5", {"MOV D0 D5"}},
        {FB_TYPE, "M1", {}},          // the contact and the coil on M1 are no boxes
        {LD_TYPE, "MOV", {}},
        {LD_TYPE, "SM0", {"LD SM0"}},
    };
    for (const auto &c : cases) {
        ui->comboBoxCmd->setCurrentIndex(ui->comboBoxCmd->findData(c.kind));
        ui->lineEditSearch->setText(QString::fromLatin1(c.find));
        ui->checkBoxWhole->setChecked(true);
        dock->OnSearchAllCmd();
        EXPECT_EQ(column(0), c.objects) << c.find;
    }
}

TEST_F(FindDockTest, ReplacementCellsOfInstructionHits)
{
    // Each cell gets a network of its own, so replacing one cannot disturb another. The set covers
    // a coil, a box, a subroutine call, a user call box and a lone contact.
    Element *coil = placeBehindContact(main, 1, new CoilCell(1, 0));
    coil->setOperands({QStringLiteral("Y0")});
    Element *move = placeBehindContact(main, 2, instructionBox("MOV", {"D0", "D0"}));
    auto *call = placeBehindContact(main, 3, new SubroutineCallCell(1, 0, 3));
    call->calleePath = sub->fullPath(true);
    auto *box = new CallBoxCell(0, 1, 0, 3, 2);
    box->userFunInfo->funpath = stFrame->fullPath(true);
    box->userFunInfo->instname = QStringLiteral("STP_1");
    box->rebuildPorts(stFrame->variables());
    placeBehindContact(main, 4, box);
    auto *contact = new LdCell(0, 0);
    contact->setOperands({QStringLiteral("X0")});
    ASSERT_TRUE(networkOf(main, 5)->insertCell(contact));

    dock->modeCombo()->setCurrentIndex(3);
    FindFormUi *ui = dock->replaceCmdForm()->ui;
    // In a box the match is replaced in the whole instruction text: MOV D0 D0 with D0 to D100
    // gives MOV D100 D100. With D0* to nothing only MOV is left, with D0 D0 to D0 only MOV D0, and
    // with MOV to NOSUCH an unknown mnemonic; all three are refused. When the kind changes, the
    // replacement becomes the operand of the new cell, so a MOV turns into OUT Y5. The subroutine
    // call and the user call box are refused both as a coil and as a box.
    const struct
    {
        const char *name;
        Element *cell;
        int chosen;
        const char *find;
        const char *replacement;
        const char *result;  // the new cell's instruction text; null when refused
    } cases[] = {
        {"coil edited in place", coil, COIL_TYPE, "Y0", "Y10", "OUT Y10"},
        {"every match of a box", move, FB_TYPE, "D0", "D100", "MOV D100 D100"},
        {"equal to the operand text", coil, COIL_TYPE, "Y0", "OUT Y0", nullptr},
        {"no match", coil, COIL_TYPE, "Y7", "Y10", nullptr},
        {"contact becomes LDI", contact, LDI_TYPE, "X0", "X3", "LDI X3"},
        {"box becomes a coil", move, COIL_TYPE, "D0", "Y5", "OUT Y5"},
        {"box left with its mnemonic only", move, FB_TYPE, "D0*", "", nullptr},
        {"box with too few operands", move, FB_TYPE, "D0 D0", "D0", nullptr},
        {"unknown instruction", move, FB_TYPE, "MOV", "NOSUCH", nullptr},
        {"call as a coil", call, COIL_TYPE, "SUB1", "Y1", nullptr},
        {"call as a box", call, FB_TYPE, "SUB1", "MOV D0 D1", nullptr},
        {"user call box as a box", box, FB_TYPE, "STP", "MOV D0 D1", nullptr},
        {"user call box as a coil", box, COIL_TYPE, "STP", "Y1", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The replace form lists no user call boxes; they are looked for as boxes.
        const int kind = c.cell->type == USERFB_TYPE ? int(FB_TYPE) : c.cell->type;
        ui->comboBoxCmd->setCurrentIndex(ui->comboBoxCmd->findData(kind));
        // findData returns -1 for a kind that is not offered. The choices follow the kind to find,
        // so that one is set first.
        const int chosen = ui->comboBoxReplaceCmd->findData(c.chosen);
        ASSERT_GE(chosen, 0);
        ui->comboBoxReplaceCmd->setCurrentIndex(chosen);
        // The search settings are written straight into the dock and no search runs; the
        // expression is built after both are set.
        dock->strFind = QString::fromLatin1(c.find);
        dock->bWholeWord = false;
        dock->buildRegExp();
        SearchRst hit;
        hit.pElement = c.cell;
        Element *made = nullptr;
        const QString before = c.cell->cmd.ilText();
        const bool built = dock->buildReplacementCell(hit, QString::fromLatin1(c.replacement), &made);
        EXPECT_EQ(built, c.result != nullptr);
        EXPECT_EQ(built, made != nullptr);
        // The replacement is a new object; the old cell keeps its text whether or not one was
        // built.
        EXPECT_EQ(c.cell->cmd.ilText(), before);
        if (made) {
            EXPECT_EQ(made->cmd.ilText(), QString::fromLatin1(c.result));
            EXPECT_EQ(QPoint(made->col, made->row), QPoint(c.cell->col, c.cell->row));
            // The cell never went into a network, so the test has to delete it.
            delete made;
        }
    }

    // Through the dock: the coil on Y10 takes the old coil's place and serial.
    ui->comboBoxCmd->setCurrentIndex(ui->comboBoxCmd->findData(int(COIL_TYPE)));
    ui->comboBoxReplaceCmd->setCurrentIndex(ui->comboBoxReplaceCmd->findData(int(COIL_TYPE)));
    ui->lineEditSearch->setText(QStringLiteral("Y0"));
    ui->checkBoxWhole->setChecked(true);
    dock->OnReplaceSearchAllCmd();
    ASSERT_EQ(column(0), QStringList({"OUT Y0"}));
    const ReplacePair pair = dock->replaceOneCmd(0, QStringLiteral("Y10"));
    ASSERT_TRUE(pair.first && pair.second);
    // Noted before the push, which takes the old coil out of its network.
    const int serial = coil->id;
    const QPoint place(coil->col, coil->row);
    pair.first->push(pair.second);
    Element *now = dock->hitOfRow(0)->pElement;
    ASSERT_TRUE(now);
    EXPECT_NE(now, coil);
    EXPECT_EQ(now->cmd.ilText(), QStringLiteral("OUT Y10"));
    // The serial is kept, so whatever refers to a cell by its serial, as VarReference does, still
    // finds it after a replacement.
    EXPECT_EQ(now->id, serial);
    EXPECT_EQ(QPoint(now->col, now->row), place);
    EXPECT_EQ(now->type, int(COIL_TYPE));
}

TEST_F(FindDockTest, AReplacedHitNavigatesToTheReplacingCell)
{
    LDEditbaseForm *network = ladderOf(sub)->networkList().at(0);
    findText(QStringLiteral("M1"), true, 1);
    ASSERT_EQ(column(1).at(1), sub->fullPath(true));
    const ReplacePair pair = dock->replaceOneLabel(1, QStringLiteral("M2"));
    ASSERT_TRUE(pair.first && pair.second);
    pair.first->push(pair.second);
    // Folded and with no current block, so that the double click has to unfold the network and
    // open the block itself.
    network->setExpanded(false);
    host.current = nullptr;
    Element *selected = navigateToLadderRow(1, network);
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->operands(), QStringList({"M2"}));
    // The selected cell must be one that stands in the scene, not the old coil that the undo step
    // has put aside.
    EXPECT_TRUE(network->ldScene()->elementsOfType(0).contains(selected));
    EXPECT_EQ(host.current, sub);
    // Undo puts the old cell back, and the row follows it.
    pair.first->undo();
    EXPECT_EQ(dock->table()->item(1, 0)->text(), QStringLiteral("OUT M1"));
}

// The forms' real buttons, pressed with the mouse in each mode, run their
// commands on the real program blocks; a real double click opens a hit.
TEST_F(FindDockTest, FormButtonsAndKeysDriveTheirCommands)
{
    host.resize(1000, 480);
    dock->setGeometry(0, 0, 1000, 480);
    host.show();
    // Real clicks need a window that is on the screen, so the dock is laid out in a shown host.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const auto selected = [this] {
        const QList<QTableWidgetItem *> items = dock->table()->selectedItems();
        return items.isEmpty() ? -1 : items.first()->row();
    };
    const auto cells = [](ProgramEditorFrame *frame) {
        QStringList texts;
        for (Element *cell : cellsOf(frame))
            texts << cell->cmd.ilText();
        return texts;
    };
    // Every pushed replacement shows its own row, so replace all leaves one of them selected.
    const int anyRow = -2;
    // In the order of the modes, so a mode number picks its form.
    FindFormBase *forms[] = {dock->findTextForm(), dock->replaceTextForm(), dock->findCmdForm(), dock->replaceCmdForm()};
    // The steps build on each other, so their order matters. Replace next on M1 turns the main
    // contact into M2 and goes on to row 1. Replace all then searches again and finds three
    // places, since M1 is left in SUB1 and twice in the text. In mode 3 the only LD M10 is in SUB1
    // and becomes LDI X3, and the only coil on M10 is in the main program and becomes M11. The
    // button names are the widgets' object names and must be spelt as here, or findChild returns
    // null.
    const struct
    {
        int mode;
        const char *button;
        const char *find;
        int kind;         // instruction to find, -1 in the text modes
        int replaceKind;  // instruction to put in its place, -1 to leave the choice
        const char *replacement;
        int rows;
        int selectedRow;
        QStringList mainCells;
        QStringList subCells;
        const char *stText;
    } steps[] = {
        {0, "btnSearchAll", "M1", -1, -1, "", 4, -1, {"LD M1", "OUT M10"}, {"LD M10", "OUT M1"},
         "M1 := M10;\nM10 := M1;\n"},
        {0, "btnSearchNext", "M1", -1, -1, "", 4, 0, {"LD M1", "OUT M10"}, {"LD M10", "OUT M1"},
         "M1 := M10;\nM10 := M1;\n"},
        {1, "btnSearchAll", "M1", -1, -1, "M2", 4, -1, {"LD M1", "OUT M10"}, {"LD M10", "OUT M1"},
         "M1 := M10;\nM10 := M1;\n"},
        {1, "btnSearchNext", "M1", -1, -1, "M2", 4, 0, {"LD M1", "OUT M10"}, {"LD M10", "OUT M1"},
         "M1 := M10;\nM10 := M1;\n"},
        {1, "btnRepalceNext", "M1", -1, -1, "M2", 4, 1, {"LD M2", "OUT M10"}, {"LD M10", "OUT M1"},
         "M1 := M10;\nM10 := M1;\n"},
        {1, "btnRepalceAll", "M1", -1, -1, "M2", 3, anyRow, {"LD M2", "OUT M10"}, {"LD M10", "OUT M2"},
         "M2 := M10;\nM10 := M2;\n"},
        {2, "btnSearchAll", "M10", COIL_TYPE, -1, "", 1, -1, {"LD M2", "OUT M10"}, {"LD M10", "OUT M2"},
         "M2 := M10;\nM10 := M2;\n"},
        {2, "btnSearchNext", "M10", COIL_TYPE, -1, "", 1, 0, {"LD M2", "OUT M10"}, {"LD M10", "OUT M2"},
         "M2 := M10;\nM10 := M2;\n"},
        {3, "btnSearchAll", "M10", LD_TYPE, LDI_TYPE, "X3", 1, -1, {"LD M2", "OUT M10"}, {"LD M10", "OUT M2"},
         "M2 := M10;\nM10 := M2;\n"},
        {3, "btnSearchNext", "M10", LD_TYPE, LDI_TYPE, "X3", 1, 0, {"LD M2", "OUT M10"}, {"LD M10", "OUT M2"},
         "M2 := M10;\nM10 := M2;\n"},
        {3, "btnRepalceNext", "M10", LD_TYPE, LDI_TYPE, "X3", 1, 0, {"LD M2", "OUT M10"}, {"LDI X3", "OUT M2"},
         "M2 := M10;\nM10 := M2;\n"},
        {3, "btnRepalceAll", "M10", COIL_TYPE, COIL_TYPE, "M11", 1, anyRow, {"LD M2", "OUT M11"}, {"LDI X3", "OUT M2"},
         "M2 := M10;\nM10 := M2;\n"},
    };
    for (const auto &s : steps) {
        const std::string step = std::to_string(s.mode) + " " + s.button;
        dock->modeCombo()->setCurrentIndex(s.mode);
        FindFormUi *ui = forms[s.mode]->ui;
        ASSERT_TRUE(forms[s.mode]->isVisible()) << step;
        if (s.kind >= 0)
            ui->comboBoxCmd->setCurrentIndex(ui->comboBoxCmd->findData(s.kind));
        if (s.replaceKind >= 0)
            ui->comboBoxReplaceCmd->setCurrentIndex(ui->comboBoxReplaceCmd->findData(s.replaceKind));
        ui->lineEditSearch->setText(QString::fromLatin1(s.find));
        ui->checkBoxWhole->setChecked(true);
        // Null in the two find forms, which have no replacement field.
        if (ui->lineEditReplace)
            ui->lineEditReplace->setText(QString::fromLatin1(s.replacement));
        auto *button = forms[s.mode]->findChild<QPushButton *>(QLatin1String(s.button));
        ASSERT_TRUE(button && button->isVisible()) << step;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(dock->table()->rowCount(), s.rows) << step;
        if (s.selectedRow != anyRow) {
            EXPECT_EQ(selected(), s.selectedRow) << step;
        }
        EXPECT_EQ(cells(main), s.mainCells) << step;
        EXPECT_EQ(cells(sub), s.subCells) << step;
        EXPECT_EQ(st->editForm()->toPlainText(), QString::fromLatin1(s.stText)) << step;
    }

    // Return and Enter search all from the visible form; other keys reach the field.
    const struct
    {
        int mode;
        Qt::Key key;
        int rows;
    } keys[] = {{2, Qt::Key_Return, 1}, {0, Qt::Key_Enter, 4}, {1, Qt::Key_Return, 4}};
    // By now M2 stands on the main contact, on the coil in SUB1 and in both ST lines: four text
    // hits, but only one coil.
    for (const auto &k : keys) {
        dock->modeCombo()->setCurrentIndex(k.mode);
        FindFormUi *ui = forms[k.mode]->ui;
        if (ui->comboBoxCmd)
            ui->comboBoxCmd->setCurrentIndex(ui->comboBoxCmd->findData(int(COIL_TYPE)));
        ui->lineEditSearch->setText(QStringLiteral("M2"));
        // Emptied so that the rows counted can only come from the key press.
        dock->FillTableWidget({});
        QTest::keyClick(ui->lineEditSearch, k.key);
        EXPECT_EQ(dock->table()->rowCount(), k.rows) << k.mode;
        EXPECT_EQ(ui->lineEditSearch->text(), QStringLiteral("M2")) << k.mode;
        QTest::keyClick(ui->lineEditSearch, Qt::Key_0);
        EXPECT_EQ(ui->lineEditSearch->text(), QStringLiteral("M20")) << k.mode;
    }

    // A double click on a row of the text search opens the ST block with the match selected.
    dock->modeCombo()->setCurrentIndex(0);
    dock->findTextForm()->ui->lineEditSearch->setText(QStringLiteral("M10"));
    QTest::mouseClick(dock->findTextForm()->ui->btnSearchAll, Qt::LeftButton);
    // M10 is now left only in the ST text, so the last row is the match in its second line.
    ASSERT_EQ(column(1).last(), stFrame->fullPath(true));
    const int last = dock->table()->rowCount() - 1;
    host.current = nullptr;
    const QRect rect = dock->table()->visualItemRect(dock->table()->item(last, 0));
    // The first click, then the press the system reports as a double click.
    QTest::mouseClick(dock->table()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(dock->table()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    EXPECT_EQ(host.current, stFrame);
    const QTextCursor cursor = st->editForm()->textCursor();
    EXPECT_EQ(cursor.selectedText(), QStringLiteral("M10"));
    // The first line with its line break is 11 characters long, so the M10 at the start of the
    // second begins at 11.
    EXPECT_EQ(cursor.selectionStart(), 11);

    // Ctrl+Z in the ST editor takes the whole replace all back in one step.
    QTest::keyClick(st->editForm(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(st->editForm()->toPlainText(), QStringLiteral("M1 := M10;\nM10 := M1;\n"));
}

// Replace all over a cell with several hits (two operands, or a call box's pin
// and its instance name) changes that one cell once, and one undo puts it back.
TEST_F(FindDockTest, ReplaceAllChangesACellWithSeveralHitsOnce)
{
    // Position and text together, so that a doubled, moved or dropped cell shows up; sorted,
    // because the order of the scene does not matter here.
    const auto instructionCells = [](LDEditbaseForm *network) {
        QStringList texts;
        for (Element *cell : network->ldScene()->elementsOfType(0)) {
            if (cell->type >= LD_TYPE && cell->type <= MPS_TYPE)
                texts << QStringLiteral("%1,%2 %3").arg(cell->col).arg(cell->row).arg(cell->cmd.ilText());
        }
        texts.sort();
        return texts;
    };
    LDEditbaseForm *boxes = ladderOf(main)->networkList().at(1);
    auto *contact = new LdCell(0, 0);
    contact->setOperands({QStringLiteral("SM0")});
    auto *move = new InstructionCell(1, 0, 3);
    move->setInstruction(QStringLiteral("MOV"));
    move->setOperands({QStringLiteral("D0"), QStringLiteral("D0")});
    ASSERT_TRUE(boxes->insertCell(contact));
    ASSERT_TRUE(boxes->insertCell(move));
    const QStringList before = instructionCells(boxes);

    dock->replaceTextForm()->ui->lineEditReplace->setText(QStringLiteral("D100"));
    findText(QStringLiteral("D0"), true, 1);
    ASSERT_EQ(dock->table()->rowCount(), 2);
    dock->OnReplaceAllText();
    EXPECT_EQ(instructionCells(boxes), QStringList({"0,0 LD SM0", "1,0 MOV D100 D100"}));
    // The change lies in network 1, but the stack is reached through network 0.
    ladderStack(main)->undo();
    EXPECT_EQ(instructionCells(boxes), before);
    ladderStack(main)->redo();
    EXPECT_EQ(instructionCells(boxes), QStringList({"0,0 LD SM0", "1,0 MOV D100 D100"}));

    // A call box whose pin operand and instance name both match.
    FBVarEditForm *panel = st->varEditForm();
    panel->setDeclarationText(QStringLiteral("VAR_INPUT\n    x : INT;\nEND_VAR"));
    ASSERT_TRUE(panel->textForm()->parseDeclarations(true));
    LDEditbaseForm *calls = ladderOf(main)->networkList().at(2);
    auto *box = new CallBoxCell(0, 1, 0, 3, 2);
    box->userFunInfo->funpath = stFrame->fullPath(true);
    box->userFunInfo->instname = QStringLiteral("Pump_D7");
    box->rebuildPorts(stFrame->variables());
    for (const PortPtr &pin : box->allPortItems())
        pin->Refvar = QStringLiteral("D7");
    ASSERT_TRUE(calls->insertCell(box));
    const auto callBoxes = [calls] {
        QStringList texts;
        for (Element *cell : calls->ldScene()->elementsOfType(0)) {
            if (auto *call = dynamic_cast<CallBoxCell *>(cell)) {
                QStringList pins;
                for (const PortPtr &pin : call->allPortItems())
                    pins << pin->Refvar;
                texts << call->callInstanceName() + QLatin1Char(' ') + pins.join(QLatin1Char(','));
            }
        }
        return texts;
    };
    dock->replaceTextForm()->ui->lineEditReplace->setText(QStringLiteral("D9"));
    // Not as a whole word, since D7 in Pump_D7 follows an underscore, which counts as part of a
    // word. The two rows are the pin and the instance name.
    findText(QStringLiteral("D7"), false, 1);
    ASSERT_EQ(dock->table()->rowCount(), 2);
    dock->OnReplaceAllText();
    EXPECT_EQ(callBoxes(), QStringList({"Pump_D9 D9"}));
    ladderStack(main)->undo();
    EXPECT_EQ(callBoxes(), QStringList({"Pump_D7 D7"}));
    ladderStack(main)->redo();
    EXPECT_EQ(callBoxes(), QStringList({"Pump_D9 D9"}));
}

// Typing in front of a match moves it without changing the hits: Find Next keeps
// the rows, moves on, and selects the match where it now stands.
TEST_F(FindDockTest, FindNextFollowsAMatchMovedByTyping)
{
    dock->findTextForm()->ui->lineEditSearch->setText(QStringLiteral("M10"));
    dock->findTextForm()->ui->checkBoxWhole->setChecked(true);
    QTest::mouseClick(dock->findTextForm()->ui->btnSearchNext, Qt::LeftButton);
    const int rows = dock->table()->rowCount();
    ASSERT_GE(rows, 3);
    // Kept to check below that Find Next did not search again: the same hit object must still
    // stand in the row.
    const SearchRstPtr lastHit = dock->hitOfRow(rows - 1);
    ASSERT_EQ(lastHit->nType, SearchRst::StText);
    // Find Next goes on from the current row, so it lands on the last one.
    dock->table()->selectRow(rows - 2);
    // A new cursor on a document stands at its start, so the text goes in front of both matches in
    // the ST block.
    QTextCursor typing(st->editForm()->document());
    typing.insertText(QStringLiteral("(* moved *) "));
    QTest::mouseClick(dock->findTextForm()->ui->btnSearchNext, Qt::LeftButton);
    EXPECT_EQ(dock->table()->rowCount(), rows);
    EXPECT_EQ(dock->hitOfRow(rows - 1), lastHit);
    EXPECT_EQ(dock->table()->currentRow(), rows - 1);
    const QTextCursor shown = st->editForm()->textCursor();
    EXPECT_EQ(shown.selectedText(), QStringLiteral("M10"));
    // 11 is the old start of the match and 12 the length of the inserted text, so the selection
    // must now begin at 23.
    EXPECT_EQ(shown.selectionStart(), 11 + 12);
}
