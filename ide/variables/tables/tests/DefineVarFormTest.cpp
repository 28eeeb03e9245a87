/*
 * Runs the form for constants and its tables against a real PLC object, and checks after each step
 * that tabs, rows, PLC variables and the undo stack agree. Edits are made by setting a field's
 * text and emitting its finished signal by hand, since setting text alone does not commit a row.
 * The form and its tables work on a PLC passed by pointer, so the PLC has to outlive them. Saving
 * and reopening go through a DOM element, with a second PLC and form on the reading side. The
 * table and its lock command are also tested without the form.
 */
#include <variables/const/DefineVar_Form.h>
#include <variables/const/VarDeclCommands.h>
#include <variables/const/VarTreeWidget.h>

#include <app/HorizontalTabWidget.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLCConstValueEdit.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeTable.h>

#include <gtest/gtest.h>
#include <TestScreenshots.h>

#include <QDir>
#include <QDomDocument>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

namespace K = PLC_TypeKind;

namespace {

QStringList tabTexts(const QTabWidget *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabPageCount(tabs); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// Compares the shared pointers, not the names: after an undo the row must refer to the very object
// in the PLC's list, and an equally named copy would not pass. A null variable counts as not held.
bool plcHolds(const PLC &plc, const PLC_VAR_PTR &var)
{
    return var && std::find(plc.globalVars.begin(), plc.globalVars.end(), var) != plc.globalVars.end();
}

// Counts instead of searching, so that a second constant left behind under the same name shows up
// as 2. Null entries in the list are skipped.
int constantsNamed(const PLC &plc, const QString &name)
{
    return int(std::count_if(plc.globalVars.begin(), plc.globalVars.end(),
                             [&](const PLC_VAR_PTR &v) { return v && v->name() == name; }));
}

// Types a row's label and value as a user would, finishing each edit.
void typeConstant(VarTreeWidget *table, int row, const QString &label, const QString &value)
{
    // The label goes first because a constant enters the PLC once its row has both a label and a
    // value; finishing the value completes it.
    table->labelEdit(row)->setText(label);
    emit table->labelEdit(row)->editingFinished();
    table->valueEdit(row)->setValueText(value);
    emit table->valueEdit(row)->sigEditingFinished();
}

class DefineVarTest : public ::testing::Test
{
protected:
    // Declared before the form, which keeps its address. Members are destroyed in reverse order,
    // so the form goes first.
    PLC plc{nullptr, QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110};
    DefineVar_Form form{&plc};
};

} // namespace

TEST_F(DefineVarTest, TabsAreNumberedAfterTheHighestAndClosingIsUndoable)
{
    QTabWidget *tabs = form.tabWidget();
    EXPECT_EQ(tabTexts(tabs), QStringList{"Const Variables 1"});
    form.addNewTab();
    form.addNewTab();
    EXPECT_EQ(tabTexts(tabs), (QStringList{"Const Variables 1", "Const Variables 2", "Const Variables 3"}));
    // A rename through the tab bar is one step.
    tabs->setTabText(1, QStringLiteral("Limits"));
    // Setting the tab text does not inform the form, so the tab bar's signal is sent by hand with
    // the index, the new name and the old name. The cast relies on the form having installed a
    // HorizontalTabar.
    emit static_cast<HorizontalTabar *>(tabs->tabBar())->sigtabNameChanged(1, QStringLiteral("Limits"),
                                                                           QStringLiteral("Const Variables 2"));
    form.addNewTab();
    // The renamed tab no longer carries a number. The highest one left is 3, so the new tab gets 4
    // and the freed 2 is not reused.
    EXPECT_EQ(tabTexts(tabs), (QStringList{"Const Variables 1", "Limits", "Const Variables 3", "Const Variables 4"}));

    // Closing the third of four tabs and undoing puts it back at its place.
    VarTreeWidget *third = form.tableAt(2);
    form.closeTab(2);
    EXPECT_EQ(tabTexts(tabs), (QStringList{"Const Variables 1", "Limits", "Const Variables 4"}));
    form.undoStack()->undo();
    EXPECT_EQ(tabTexts(tabs), (QStringList{"Const Variables 1", "Limits", "Const Variables 3", "Const Variables 4"}));
    // The same widget comes back, not a rebuilt one, so its rows and any pointers to it stay
    // valid.
    EXPECT_EQ(form.tableAt(2), third);
    EXPECT_EQ(tabs->currentIndex(), 2);
    // Undoing the rename and the newest tab.
    form.undoStack()->undo();
    // Steps come off in reverse: the first undo took away "Const Variables 4", this one restores
    // the name "Const Variables 2".
    form.undoStack()->undo();
    EXPECT_EQ(tabTexts(tabs), (QStringList{"Const Variables 1", "Const Variables 2", "Const Variables 3"}));
    // One redo replays the rename and nothing more; the fourth tab would need another.
    form.undoStack()->redo();
    EXPECT_EQ(tabTexts(tabs)[1], QStringLiteral("Limits"));
}

TEST_F(DefineVarTest, ConstantsAreSavedWithLabelValueCommentAndReopen)
{
    VarTreeWidget *table = form.currentTable();
    ASSERT_NE(table, nullptr);
    form.on_pushButton_addrow_clicked();
    form.on_pushButton_addrow_clicked();
    ASSERT_EQ(table->topLevelItemCount(), 2);
    EXPECT_EQ(table->labelEdit(0)->placeholderText(), QStringLiteral("<Add input>"));
    typeConstant(table, 0, QStringLiteral("MAXSPEED"), QStringLiteral("1500"));
    table->labelEdit(1)->setText(QStringLiteral("NOVALUE")); // a label without value
    emit table->labelEdit(1)->editingFinished();
    EXPECT_EQ(constantsNamed(plc, QStringLiteral("MAXSPEED")), 1);
    // The row stays in the table, but without a value no constant is made in the PLC.
    EXPECT_EQ(constantsNamed(plc, QStringLiteral("NOVALUE")), 0);

    // Changing the value keeps one constant of that label, not two.
    table->valueEdit(0)->setValueText(QStringLiteral("1600"));
    emit table->valueEdit(0)->sigEditingFinished();
    EXPECT_EQ(constantsNamed(plc, QStringLiteral("MAXSPEED")), 1);
    EXPECT_EQ(table->rowVar(0)->initialValueText(), QStringLiteral("1600"));
    form.undoStack()->undo();
    EXPECT_EQ(constantsNamed(plc, QStringLiteral("MAXSPEED")), 1);
    // A single undo brings back 1500 in the cell, and the count above shows that the older value
    // replaces the newer one instead of joining it.
    EXPECT_EQ(table->valueText(0), QStringLiteral("1500"));

    QDomDocument doc;
    QDomElement frame = doc.createElement(QStringLiteral("workspace_frame"));
    doc.appendChild(frame);
    form.save(&doc, &frame);
    const QDomElement constVar = frame.firstChildElement(QStringLiteral("const_var"));
    ASSERT_FALSE(constVar.isNull());
    EXPECT_EQ(constVar.attribute(QStringLiteral("tab_name")), QStringLiteral("Const Variables 1"));
    const QDomNodeList vars = constVar.elementsByTagName(QStringLiteral("var"));
    // The table has two rows but one is written: the row without a value is left out of the XML.
    ASSERT_EQ(vars.count(), 1);
    const QDomElement var = vars.at(0).toElement();
    // The attribute name in the XML is "lable". Reading it under another spelling would give an
    // empty string, not an error.
    EXPECT_EQ(var.attribute(QStringLiteral("lable")), QStringLiteral("MAXSPEED"));
    EXPECT_EQ(var.firstChildElement(QStringLiteral("initvalue")).text(), QStringLiteral("1500"));
    // The comment element is written even when the comment is empty. Both checks are needed,
    // because text() of a missing element is empty as well.
    EXPECT_FALSE(var.firstChildElement(QStringLiteral("comment")).isNull());
    EXPECT_EQ(var.firstChildElement(QStringLiteral("comment")).text(), QString());

    // A fresh PLC without MAXSPEED, so that the constant found below can only have come from
    // reading the XML.
    PLC other(nullptr, QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    DefineVar_Form reopened(&other);
    reopened.open(frame);
    VarTreeWidget *again = reopened.currentTable();
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->topLevelItemCount(), 1);
    EXPECT_EQ(again->labelText(0), QStringLiteral("MAXSPEED"));
    EXPECT_EQ(again->valueText(0), QStringLiteral("1500"));
    EXPECT_EQ(constantsNamed(other, QStringLiteral("MAXSPEED")), 1);
    // Loading is not an edit: the tabs and rows it creates leave nothing to undo.
    EXPECT_EQ(reopened.undoStack()->count(), 0);
}

TEST_F(DefineVarTest, AllTabsClosedWritesNoTabAndReopensWithTheFirst)
{
    form.closeTab(0);
    EXPECT_EQ(tabPageCount(form.tabWidget()), 0);
    QDomDocument doc;
    QDomElement frame = doc.createElement(QStringLiteral("workspace_frame"));
    doc.appendChild(frame);
    form.save(&doc, &frame);
    EXPECT_TRUE(frame.firstChildElement(QStringLiteral("const_var")).isNull());
    // The frame holds no const_var element at all, and open() answers that by providing the first
    // tab, so the form is usable again.
    form.open(frame);
    EXPECT_EQ(tabTexts(form.tabWidget()), QStringList{"Const Variables 1"});
}

TEST_F(DefineVarTest, DeletedConstantRowComesBackWithThePlcHoldingItAgain)
{
    VarTreeWidget *table = form.currentTable();
    for (int i = 0; i < 4; ++i) {
        form.on_pushButton_addrow_clicked();
        typeConstant(table, i, QStringLiteral("C%1").arg(i), QString::number(10 + i));
    }
    // Filling the rows has recorded several steps already, so later counts are taken relative to
    // this one.
    const int steps = form.undoStack()->count();
    // The delete button works on the current item. Row 1 holds C1 with the value 10 + 1 = 11,
    // which is what the undo must bring back.
    table->setCurrentItem(table->topLevelItem(1));
    form.on_btnDel_clicked();
    EXPECT_EQ(table->topLevelItemCount(), 3);
    EXPECT_EQ(constantsNamed(plc, QStringLiteral("C1")), 0);
    form.undoStack()->undo();
    ASSERT_EQ(table->topLevelItemCount(), 4);
    EXPECT_EQ(table->labelText(1), QStringLiteral("C1"));
    EXPECT_EQ(table->valueText(1), QStringLiteral("11"));
    EXPECT_TRUE(plcHolds(plc, table->rowVar(1)));
    // The deletion added one step. Undoing it moves the stack's position but keeps the command, so
    // the count stays at steps + 1.
    EXPECT_EQ(form.undoStack()->count(), steps + 1);
    // An edit that leaves the constant equal records nothing.
    emit table->valueEdit(1)->sigEditingFinished();
    EXPECT_EQ(form.undoStack()->count(), steps + 1);
}

TEST(VarDeclCommands, DeclarationTableRowsAndTheLockOfATab)
{
    PLC plc{nullptr, QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110};
    QUndoStack stack;
    VarTreeWidget table;
    table.setPlc(&plc);
    table.setUndoStack(&stack);
    // Declared by label: each row shows a variable of the PLC.
    table.setColumnHidden(VarTreeWidget::AddressColumn, true);
    for (int i = 0; i < 4; ++i) {
        table.act_addrow();
        // findOrAddVar() puts the variable into the PLC and the row is then rebuilt from it, so
        // the row and the PLC share one object.
        table.rebuildRowFromVar(table.topLevelItem(i),
                                plc.findOrAddVar(QStringLiteral("v%1").arg(i), PLC_DataType(PLC_TypeKind::Int)));
    }
    ASSERT_TRUE(plcHolds(plc, table.rowVar(1)));
    // Delete the second of four variables and undo.
    table.setCurrentItem(table.topLevelItem(1));
    table.act_deleterow();
    EXPECT_EQ(table.topLevelItemCount(), 3);
    // Deleting the row takes the variable out of the PLC too, not just out of view.
    EXPECT_EQ(plc.findVar(QStringLiteral("v1"), false), nullptr);
    stack.undo();
    ASSERT_EQ(table.topLevelItemCount(), 4);
    EXPECT_EQ(table.labelText(1), QStringLiteral("v1"));
    EXPECT_TRUE(plcHolds(plc, table.rowVar(1)));
    // Rename and undo: the old name is back, in the row and in the PLC.
    table.labelEdit(2)->setText(QStringLiteral("renamed"));
    // setText() clears a line edit's modified flag, whereas typing sets it. It is set by hand so
    // that the signal below looks like a user's edit.
    table.labelEdit(2)->setModified(true);
    emit table.labelEdit(2)->editingFinished();
    EXPECT_EQ(table.rowVar(2)->name(), QStringLiteral("renamed"));
    stack.undo();
    EXPECT_EQ(table.labelText(2), QStringLiteral("v2"));
    EXPECT_EQ(table.rowVar(2)->name(), QStringLiteral("v2"));
    // The same name again records nothing.
    const int steps = stack.count();
    emit table.labelEdit(2)->editingFinished();
    EXPECT_EQ(stack.count(), steps);

    // The smallest host the lock command can work on: one flag, whichever widget is asked about.
    struct LockHost : VarTabLockHost
    {
        bool locked = false;
        bool isVarLocked(QWidget *) const override { return locked; }
        void applyVarLock(QWidget *, bool lock) override { locked = lock; }
    } host;
    QWidget view;
    // Pushing runs the command at once, so the tab is locked by this line. The stack owns the
    // command from here on.
    stack.push(new VarLockTabCmd(&host, &view, true));
    EXPECT_TRUE(host.locked);
    // The newest text is looked up from the count, because this push also dropped the rename that
    // had been undone.
    EXPECT_EQ(stack.text(stack.count() - 1), QStringLiteral("Lock this tab"));
    stack.undo();
    EXPECT_FALSE(host.locked);
}

TEST(DefineVarFrame, Screenshot)
{
    PLC plc{nullptr, QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110};
    DefineVar_Form form(&plc);
    form.addNewTab();
    VarTreeWidget *table = form.currentTable();
    // Three rows are added and two are filled, so the picture also shows an empty row with its
    // placeholder.
    for (int i = 0; i < 3; ++i)
        form.on_pushButton_addrow_clicked();
    typeConstant(table, 0, QStringLiteral("MAXSPEED"), QStringLiteral("1500"));
    typeConstant(table, 1, QStringLiteral("MINSPEED"), QStringLiteral("100"));
    table->commentEdit(1)->setText(QStringLiteral("lowest speed"));
    // A fixed size keeps the picture's dimensions from depending on the form's default size.
    form.resize(856, 536);
    form.show();
    const QImage image = form.grab().toImage();
    // The test fails only if nothing was rendered. The picture itself is kept for viewing and not
    // compared.
    EXPECT_FALSE(image.isNull());
    QuorvantisTest::keepScreenshot(image, QStringLiteral("define_variables.png"));
}
