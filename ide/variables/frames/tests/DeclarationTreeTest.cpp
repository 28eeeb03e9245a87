// The declaration tree widget over a real PLC: rows declared by address or
// by label, their type and value cells, the checks and the undo steps.
#include "VariableFramesFixture.h"

#include <frames/tests/Screenshot.h>
#include <plcmodel/PLCConstValueEdit.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <variables/const/VarTreeWidget.h>

#include <QTest>
#include <QUndoStack>

namespace K = PLC_TypeKind;

namespace {

// Holds one tree widget bound to the base fixture's PLC and to an undo stack of its own. The
// helpers type through the cell editors instead of calling setters, so the tests take the editors'
// checks and signals along.
class DeclarationTree : public VariableFrames
{
protected:
    void SetUp() override
    {
        // The base goes first, because the tree is given plc right after.
        VariableFrames::SetUp();
        tree = std::make_unique<VarTreeWidget>();
        tree->setPlc(plc);
        tree->setUndoStack(&stack);
        tree->resize(900, 300);
    }
    void TearDown() override
    {
        // The tree holds the PLC and must be gone before the base fixture takes that down.
        tree.reset();
        VariableFrames::TearDown();
    }
    // Types an address into a row's cell and finishes it, as the user does.
    void typeAddress(QTreeWidgetItem *item, const QString &text)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with its
        // own checks.
        CellLineEdit *edit = tree->addressEdit(item);
        ASSERT_NE(edit, nullptr);
        // Typed keys are inserted into the text already there, so the old text has to go first.
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Takes the same way through the editor as typeAddress, so a refused label may open a message
    // box before this returns.
    void typeLabel(QTreeWidgetItem *item, const QString &text)
    {
        CellLineEdit *edit = tree->labelEdit(item);
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QTreeWidgetItem *newRow()
    {
        // Relies on act_addrow appending at the end; the last top-level item is then the new one.
        tree->act_addrow();
        return tree->topLevelItem(tree->topLevelItemCount() - 1);
    }
    // Compares names exactly, with case, and skips null entries. Returns the PLC's own shared
    // pointer, so a test can compare it with the row's by identity; null when no variable has the
    // name.
    PLC_VAR_PTR globalNamed(const QString &name) const
    {
        for (const PLC_VAR_PTR &var : plc->globalVars)
            if (var && var->name() == name)
                return var;
        return nullptr;
    }
    // Reads the kinds from the items' data, in the order of the box. A row without a type box
    // gives an empty list, the same as a box without items.
    QList<int> typeKinds(QTreeWidgetItem *item) const
    {
        QList<int> kinds;
        for (int i = 0; tree->typeBox(item) && i < tree->typeBox(item)->count(); ++i)
            kinds << tree->typeBox(item)->itemData(i).toInt();
        return kinds;
    }

    // Declared before the tree, so that it is destroyed after it even if TearDown did not run.
    QUndoStack stack;
    std::unique_ptr<VarTreeWidget> tree;
};

} // namespace

TEST_F(DeclarationTree, AddressesBindTheVariableTheirKindCalls)
{
    // value(0) gives a default item when the list is empty, so an empty list shows up as a failed
    // comparison below and not as a crash.
    const QString timerType = systemTimerTypes().value(0).toText();
    struct Case
    {
        QString typed;
        QString name;
        QList<int> offered;  // empty: not checked
        int current;
    };
    // "x10" comes out as "X10": the address is put into upper case and also becomes the variable's
    // name. D100 offers six kinds and starts with the first of them, Word.
    const QList<Case> cases = {
        {"x10", "X10", {K::Bool}, K::Bool},
        {"D100", "D100", {K::Word, K::Dword, K::Lword, K::Real, K::Bcd, K::String}, K::Word},
        {"K2M0", "K2M0", {K::Kn}, K::Kn},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QTreeWidgetItem *row = newRow();
        // Counted after the row was added, so only the step made by the address is measured.
        const int steps = stack.count();
        typeAddress(row, c.typed);
        const PLC_VAR_PTR var = globalNamed(c.name);
        ASSERT_NE(var, nullptr);
        // The row and the PLC share one variable object; a copy in the row would fail here.
        EXPECT_EQ(tree->varOf(row), var);
        EXPECT_EQ(var->address(), c.name);
        EXPECT_EQ(var->typeKind(), c.current);
        EXPECT_EQ(tree->addressText(row), c.name);
        EXPECT_EQ(typeKinds(row), c.offered);
        EXPECT_EQ(tree->typeKindOf(row), c.current);
        EXPECT_EQ(stack.count(), steps + 1);
    }

    // A timer takes the timer type and leaves the type cell empty.
    QTreeWidgetItem *timer = newRow();
    typeAddress(timer, "T5");
    const PLC_VAR_PTR t5 = globalNamed("T5");
    ASSERT_NE(t5, nullptr);
    // The timer's type is compared by its text, since the row has no kind in its type box to look
    // at.
    EXPECT_EQ(t5->dataType().toText(), timerType);
    EXPECT_EQ(timerType, "T_32Bit");
    EXPECT_EQ(tree->typeBox(timer)->count(), 0);

    // A rejected address is orange while typing and after, and changes nothing.
    QTreeWidgetItem *bad = newRow();
    // Both counts are taken with the empty row already in place, so whatever adding it did is not
    // blamed on the address.
    const int steps = stack.count();
    const size_t variables = plc->globalVars.size();
    CellLineEdit *edit = tree->addressEdit(bad);
    QTest::keyClicks(edit, "X99999");
    // Checked before Return as well, which shows that the colour follows the typing and not only
    // the finishing.
    EXPECT_TRUE(edit->styleSheet().contains("rgb(255, 161, 117)"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(edit->styleSheet().contains("rgb(255, 161, 117)"));
    EXPECT_EQ(stack.count(), steps);
    EXPECT_EQ(plc->globalVars.size(), variables);
    // The row stays unbound, so it can still take a good address later.
    EXPECT_EQ(tree->varOf(bad), nullptr);
    // Finishing a cell that was not changed does nothing.
    emit edit->editingFinished();
    EXPECT_EQ(stack.count(), steps);

    // A new type reaches the variable; undo gives the old one back.
    QTreeWidgetItem *word = tree->topLevelItem(1);
    // Item 1 is the row of the second case, D100, as the cases were added in order to an empty
    // tree.
    const PLC_VAR_PTR d100 = tree->varOf(word);
    // The item is found by the kind in its data, so its place in the box does not matter. Setting
    // the index emits the same change signal as a choice by the user.
    tree->typeBox(word)->setCurrentIndex(tree->typeBox(word)->findData(int(K::Dword)));
    EXPECT_EQ(d100->typeKind(), K::Dword);
    // The value editor has to change along with the type, or it would go on checking values
    // against Word.
    EXPECT_EQ(tree->valueEdit(word)->dataType().kind(), K::Dword);
    stack.undo();
    // Variable and row are fetched anew after the undo, so the check does not depend on the old
    // pointers still being the current ones.
    EXPECT_EQ(globalNamed("D100")->typeKind(), K::Word);
    EXPECT_EQ(tree->typeKindOf(tree->topLevelItem(1)), K::Word);

    tree->show();
    saveScreenshot(tree.get(), "screenshots", "declaration-tree");
}

TEST_F(DeclarationTree, LabelsAreCheckedAndRowsComeBackByUndo)
{
    tree->setColumnHidden(VarTreeWidget::AddressColumn, true);
    auto speed = std::make_shared<PLC_Var>(plc, "SPEED", PLC_DataType(K::Int));
    // SPEED goes into the PLC without a row. The duplicate check below can therefore find it only
    // among the PLC's variables, not in the tree.
    plc->globalVars.push_back(speed);
    auto other = std::make_shared<PLC_Var>(plc, "OTHER", PLC_DataType(K::Int));
    other->setInitialValueText("5");
    plc->globalVars.push_back(other);
    QTreeWidgetItem *row = tree->insertEmptyRow(0);
    // Fills the empty row from the variable and binds it, without any typing.
    tree->rebuildRowFromVar(row, other);
    EXPECT_EQ(tree->labelText(row), "OTHER");
    EXPECT_EQ(tree->initValueText(row), "5");
    EXPECT_EQ(tree->typeKindOf(row), K::Int);

    struct Case
    {
        QString typed;
        QString message;  // empty: accepted
        QString name;     // the variable's name afterwards
    };
    // The cases run in order on the same row. The first two are refused and leave OTHER; "speed"
    // collides with SPEED because case does not count. The third renames the variable, and the
    // steps after the loop rely on the name Motor.
    const QList<Case> cases = {
        {"speed", "Invalid|SPEED: The internal variable name cannot be the same !\n", "OTHER"},
        {"1abc", "Invalid|1ABC: The internal variable name is invalid !", "OTHER"},
        {"Motor", "", "Motor"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // In place before the typing, because the box opens while the label is being finished. A
        // new one per case keeps the texts of the cases apart.
        ModalAnswerer answerer;
        typeLabel(row, c.typed);
        EXPECT_EQ(other->name(), c.name);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('|').toStdString();
            EXPECT_FALSE(tree->labelEdit(row)->styleSheet().contains("red"));
        } else {
            ASSERT_EQ(answerer.texts.size(), 1);
            EXPECT_TRUE(answerer.texts.first().startsWith(c.message)) << answerer.texts.first().toStdString();
            EXPECT_TRUE(tree->labelEdit(row)->styleSheet().contains("border: 1px solid red;"));
        }
        // A later edit of the row reaches the variable and leaves its name as it is.
        CellLineEdit *description = tree->descriptionEdit(row);
        // After a refusal the label cell may still show the refused text. This edit proves that
        // saving another cell does not carry that text into the name: after "speed" the comment is
        // "drive speed" and the name still OTHER.
        description->clear();
        QTest::keyClicks(description, "drive " + c.typed);
        QTest::keyClick(description, Qt::Key_Return);
        EXPECT_EQ(other->comment(), "drive " + c.typed);
        EXPECT_EQ(other->name(), c.name);
    }

    // Deleting the row takes its variable; undo brings both back.
    tree->setCurrentItem(row);
    tree->act_deleterow();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(globalNamed("Motor"), nullptr);
    stack.undo();
    // Has to hold before item 0 is read below.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    const PLC_VAR_PTR back = tree->varOf(tree->topLevelItem(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name(), "Motor");
    EXPECT_EQ(back->comment(), "drive Motor");
    // Undo must put one object into both places; two equal copies would drift apart with the next
    // edit.
    EXPECT_EQ(globalNamed("Motor"), back);

    // Without an undo stack rows are still added.
    tree->setUndoStack(nullptr);
    tree->act_addrow();
    // The row brought back by the undo and the new one.
    EXPECT_EQ(tree->topLevelItemCount(), 2);
}
