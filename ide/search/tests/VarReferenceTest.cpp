// The variable reference finder over real ladder and ST editors, and the
// cross-reference panel that lists and opens what it finds.
#include <frames/tests/CommandWindow.h>
#include <search/VarDetailsMainwnd.h>
#include <search/VarReferenceFinder.h>

#include <project/tests/ProjectFixture.h>

#include <frames/ProgramEditorFrame.h>
#include <frames/tests/Screenshot.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/SimpleCells.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/PLC_DataType.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>
#include <st/forms/StEditor.h>

#include <QTest>
#include <QTreeWidget>

#include <PrintQt.h>

// Checks which operands count as references to a variable, which places in ladder networks and ST
// text the finder returns, and how the panel lists and opens them. SetUp makes one PLC with Motor
// at D100 and two variables whose names only begin with Motor, so that loose matching would show
// up as extra hits. The tests put cells and text into real editors, run the finder and compare its
// results as short strings. The panel gets its rows either from such a search or from references
// recorded on the variables. Opening a row goes through the project's main window, which is the
// recording host except where a test puts its own window there for a while.
class VarReferenceTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // Registered before the PLC is added, so that its main frame gets a real ladder editor,
        // which the tests reach by a cast.
        registerLadderEditor();
        registerStEditor();
        project->mainWindow = &host;
        plc = addPlc(*project, QStringLiteral("PLC1"));
        motor = addVar(QStringLiteral("Motor"), QStringLiteral("D100"));
        addVar(QStringLiteral("MotorX"), QString());
        addVar(QStringLiteral("Motor_1"), QString());
    }
    void TearDown() override
    {
        project->mainWindow = nullptr;
        ProjectFixture::TearDown();
    }
    // Adds the variable straight to the PLC's global list and returns the shared pointer. The
    // address is set only when one is given.
    PLC_VAR_PTR addVar(const QString &name, const QString &address)
    {
        auto var = std::make_shared<PLC_Var>(plc, name, PLC_DataType(PLC_TypeKind::Int));
        if (!address.isEmpty())
            var->setAddress(address);
        plc->globalVars.push_back(var);
        return var;
    }
    // Writes each reference as kind|operand|index. In the results below, kind 0 comes from ladder
    // and kind 2 from ST; text hits have index -1 because they have no operand position.
    QStringList texts(const QList<VarReference> &refs) const
    {
        QStringList out;
        for (const VarReference &ref : refs)
            out << QStringLiteral("%1|%2|%3").arg(ref.kind).arg(ref.operand).arg(ref.index);
        return out;
    }

    RecordingHost host;
    PLC_Project *plc = nullptr;
    PLC_VAR_PTR motor;
};

TEST_F(VarReferenceTest, OperandsReferringToAVariable)
{
    const PLC_VAR_PTR arr = addVar(QStringLiteral("Arr"), QString());
    const PLC_VAR_PTR ptr = addVar(QStringLiteral("Ptr"), QString());
    // Case does not matter, and a member access, an index, a dereference, the PLC prefix or the
    // variable's address still refers to the variable. A longer name that only begins with it does
    // not, nor does an empty operand.
    const struct
    {
        PLC_VAR_PTR var;
        const char *operand;
        bool refers;
    } cases[] = {
        {motor, "Motor", true},     {motor, "motor.speed", true}, {motor, "D100", true},
        {motor, "PLC1::Motor", true}, {motor, "MotorX", false},    {motor, "Motor_1", false},
        {arr, "Arr[i]", true},      {ptr, "Ptr^", true},          {arr, "Ptr^", false},
        {motor, "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(operandRefersToVar(plc, c.var, QString::fromLatin1(c.operand)), c.refers) << c.operand;
    EXPECT_EQ(varSearchNames(motor, plc), QStringList({"Motor", "D100"}));
}

TEST_F(VarReferenceTest, LadderAndStReferences)
{
    LDEditbaseForm *network = dynamic_cast<ldeditsForm *>(plc->mainFrame()->editor())->networkList().at(0);
    auto *contact = new LdCell(0, 0);
    // This near miss stands in the same network and must not appear among the results.
    contact->setOperands({QStringLiteral("MotorX")});
    auto *move = new InstructionCell(1, 0, 3);
    move->setInstruction(QStringLiteral("MOV"));
    // The same variable is used as both operands, so this one cell gives references with index 0
    // and index 1.
    move->setOperands({QStringLiteral("Motor"), QStringLiteral("Motor")});
    ASSERT_TRUE(network->insertCell(contact));
    ASSERT_TRUE(network->insertCell(move));
    // A line cell is never listed, even with an operand in its command record.
    auto *line = new LineCell(0, 0);
    line->cmd.setOperands({QStringLiteral("Motor")});
    ASSERT_TRUE(dynamic_cast<ldeditsForm *>(plc->mainFrame()->editor())->networkList().at(1)->insertCell(line));
    ProgramEditorFrame *fb = addBlock(plc->getFBs(), QStringLiteral("FB1"), 1);
    auto *st = dynamic_cast<StEditor *>(fb->editor());
    ASSERT_TRUE(st);
    // Holds two real uses and one near miss: motors must not match. On the second line Motor
    // begins after sixteen characters, "motors := PLC1::", which gives pos 17.
    st->editForm()->setTextSilently(QStringLiteral("motor := 1;\nmotors := PLC1::Motor;\n"));

    const QList<VarReference> refs = findVarReferences(project.get(), motor, plc);
    // One operand at two indexes gives two references; the words of ST are whole and any case.
    EXPECT_EQ(texts(refs), QStringList({"0|Motor|0", "0|Motor|1", "2|motor|-1", "2|Motor|-1"}));
    ASSERT_EQ(refs.size(), 4);
    EXPECT_EQ(refs.at(2).location, QStringLiteral("St code line: 1 pos: 1"));
    EXPECT_EQ(refs.at(3).location, QStringLiteral("St code line: 2 pos: 17"));
    EXPECT_TRUE(refs.at(0).location.endsWith(QStringLiteral(" row:0 col:1"))) << refs.at(0).location.toStdString();

    // A protected block shows nothing.
    fb->passwordHash = QStringLiteral("hash");
    // Any non-empty hash hides the block, so its two ST hits drop out and the two ladder hits
    // remain.
    EXPECT_EQ(findVarReferences(project.get(), motor, plc).size(), 2);
    fb->passwordHash.clear();

    // The panel lists them and puts the cursor at the line start for a hit at column 1.
    VarDetailsMainwnd panel(project.get());
    panel.showVarReferences(motor, plc);
    ASSERT_EQ(panel.tree()->topLevelItemCount(), 1);
    // The tree has the PLC at the top, the variable below it and the references as its children,
    // in the order in which the finder returned them.
    QTreeWidgetItem *varItem = panel.tree()->topLevelItem(0)->child(0);
    EXPECT_EQ(varItem->text(0), QStringLiteral("Motor(D100)"));
    ASSERT_EQ(varItem->childCount(), 4);
    QTextCursor moved = st->editForm()->textCursor();
    // Moves the cursor away from the start of the text, so that the jump back to position 0 can be
    // seen.
    moved.setPosition(8);
    st->editForm()->setTextCursor(moved);
    panel.on_treeWidget_itemDoubleClicked(varItem->child(2), 0);
    EXPECT_EQ(st->editForm()->textCursor().selectionStart(), 0);
    EXPECT_EQ(st->editForm()->textCursor().selectedText(), QStringLiteral("motor"));
    EXPECT_EQ(host.current, fb);
    // Child 1 is the second operand of the MOV cell, and opening it selects the whole cell and
    // nothing else in the network.
    panel.on_treeWidget_itemDoubleClicked(varItem->child(1), 0);
    EXPECT_EQ(network->ldScene()->selectedElements(), QList<Element *>({move}));

    panel.resize(820, 300);
    saveScreenshot(&panel, QStringLiteral("screenshots"), QStringLiteral("var_references"));
}

TEST_F(VarReferenceTest, AllRecordedReferences)
{
    motor->addReference(QStringLiteral("PLC1/Main"), QStringLiteral("N1 row:1 col:1"));
    motor->addReference(QStringLiteral("PLC1/Main"), QStringLiteral("N2 row:1 col:1"));
    // Repeats the record before it, so only two distinct places are listed below. The second PLC
    // has no references and gets no item in the tree.
    motor->addReference(QStringLiteral("PLC1/Main"), QStringLiteral("N2 row:1 col:1"));
    addPlc(*project, QStringLiteral("PLC2"));
    VarDetailsMainwnd panel(project.get());
    panel.refreshAll();
    ASSERT_EQ(panel.tree()->topLevelItemCount(), 1);
    EXPECT_EQ(panel.tree()->topLevelItem(0)->text(0), QStringLiteral("PLC1"));
    EXPECT_EQ(panel.tree()->topLevelItem(0)->child(0)->childCount(), 2);

    // A search without hits leaves the tree empty.
    panel.showVarReferences(addVar(QStringLiteral("Unused"), QString()), nullptr);
    EXPECT_EQ(panel.tree()->topLevelItemCount(), 0);
}

// A recorded reference double-clicked in the panel opens its frame in the main window.
TEST_F(VarReferenceTest, ADoubleClickedRecordedReferenceShowsItsFrame)
{
    motor->addReference(QStringLiteral("PLC1/Main"), QStringLiteral("N1 row:1 col:1"));
    CommandWindow window;
    project->mainWindow = &window;
    VarDetailsMainwnd panel(project.get());
    panel.resize(820, 300);
    // The panel must be shown so that the tree is laid out, because the click position is taken
    // from the item's visible rectangle.
    panel.show();
    panel.refreshAll();
    QTreeWidgetItem *place = panel.tree()->topLevelItem(0)->child(0)->child(0);
    ASSERT_TRUE(place);
    // A double click is a press and release, then the second press.
    const QPoint at = panel.tree()->visualItemRect(place).center();
    // visualItemRect gives viewport coordinates, so the clicks go to the viewport and not to the
    // tree widget itself.
    QTest::mouseClick(panel.tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(panel.tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The local window is destroyed at the end of this test, before TearDown runs, so the project
    // must stop pointing to it here.
    project->mainWindow = &host;
    // Exactly one entry is expected: the single click before the double click must not open the
    // frame as well.
    EXPECT_EQ(window.shownFrames,
              (QList<QPair<QString, QString>>{{QStringLiteral("PLC1/Main"), QStringLiteral("N1 row:1 col:1")}}));
}
