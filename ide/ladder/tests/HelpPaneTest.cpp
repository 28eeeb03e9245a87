/*
 * Drives the instruction help pane of the command dialog in both directions: operand rows that
 * write the instruction line, and a typed line that fills the rows. A test gives the dialog its
 * project, instruction list and PLC, opens the pane with the help button and then works through
 * the widgets in the operand table. Those widgets depend on the chosen instruction and operand
 * kind, so they are looked up by row and column when needed. Message boxes raised by an action are
 * collected by boxesDuring, and an empty list means it raised none.
 */
#include "DialogFixture.h"

#include <ladder/CmdLineEdit.h>
#include <ladder/DialogCmdInput.h>
#include <ladder/ldeditsForm.h>

#include <plcmodel/OperandSyntax.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>

namespace {
// Looks only at the children of the top-level groups and returns the first whose first column
// matches, or null.
QTreeWidgetItem *catalogueItem(DialogCmdInput &dialog, const QString &name)
{
    QTreeWidget *tree = dialog.catalogueTree();
    for (int g = 0; g < tree->topLevelItemCount(); ++g)
        for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i)
            if (tree->topLevelItem(g)->child(i)->text(0) == name)
                return tree->topLevelItem(g)->child(i);
    return nullptr;
}

// The tests use column 0 for the source or jump label, 2 for the kind, 3 for the variable, 4 for
// the digit count and 6 for the value. The result is null both for an empty place and for a widget
// of another type.
template <typename W> W *cell(DialogCmdInput &dialog, int row, int column)
{
    return qobject_cast<W *>(dialog.operandTable()->cellWidget(row, column));
}

// Chooses the kind of a row and puts the value into its editor.
void setRow(DialogCmdInput &dialog, int row, const QString &kind, int value)
{
    cell<QComboBox>(dialog, row, 2)->setCurrentText(kind);
    // Fetched after the kind is set, because a kind may have no value editor. The assertion leaves
    // only this helper; the calling test goes on.
    auto *spin = cell<QSpinBox>(dialog, row, 6);
    ASSERT_NE(spin, nullptr) << kind.toStdString();
    spin->setValue(value);
}
} // namespace

class HelpPane : public DialogFixture
{
protected:
    std::unique_ptr<DialogCmdInput> openDialog(const QString &line = QString())
    {
        auto dialog = std::make_unique<DialogCmdInput>(line, mainEditor());
        dialog->setProject(project.get());
        const std::list<PLCFun *> list = plc1->instructionList(1);
        // A list of PLCFun pointers does not convert to a list of base pointers by itself, so it
        // is copied element by element.
        dialog->setInstructionList(std::list<InstructionDef *>(list.begin(), list.end()));
        dialog->setPlc(plc1);
        return dialog;
    }
    void choose(DialogCmdInput &dialog, const QString &name)
    {
        QTreeWidgetItem *item = catalogueItem(dialog, name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        // Calls the slot directly, so the pane need not be shown or receive mouse events.
        dialog.on_treeWidget_itemDoubleClicked(item, 0);
    }
};

TEST_F(HelpPane, OperandRowsWriteTheOperands)
{
    auto dialog = openDialog();
    dialog->on_pushButton_help_clicked(true);
    choose(*dialog, QStringLiteral("MOV"));
    QTableWidget *table = dialog->operandTable();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(cell<QComboBox>(*dialog, 0, 0)->currentText(), QStringLiteral("Plc1"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("D"));
    EXPECT_EQ(cell<QComboBox>(*dialog, 0, 2)->currentText(), QStringLiteral("K"));
    setRow(*dialog, 0, QStringLiteral("D"), 100);
    setRow(*dialog, 1, QStringLiteral("D"), 200);
    EXPECT_TRUE(boxesDuring([&] { dialog->on_pushButton_modfiy_clicked(); }).isEmpty());
    EXPECT_EQ(dialog->lineEdit()->text(), QStringLiteral("MOV D100 D200"));
    screenshot(dialog.get(), QStringLiteral("instruction-help-pane"));

    // A zero digit or a null source leaves that widget untouched. X and Y numbers are written in
    // octal: 8 becomes X10, and 16 with digit 3 becomes K3Y20. D numbers stay decimal, and a
    // source on another PLC adds its name in front, as in Plc2::D5.
    struct Case
    {
        const char *instruction;
        int row;
        const char *kind;
        int digit;
        int value;
        const char *source;
        const char *operand;
    } cases[] = {
        {"BIT_T", 0, "X", 0, 8, nullptr, "X10"},
        {"MOV", 1, "KnY", 3, 16, nullptr, "K3Y20"},
        {"MOV", 0, "D", 0, 5, "Plc2", "Plc2::D5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operand);
        choose(*dialog, QLatin1String(c.instruction));
        if (c.source)
            cell<QComboBox>(*dialog, c.row, 0)->setCurrentText(QLatin1String(c.source));
        setRow(*dialog, c.row, QLatin1String(c.kind), c.value);
        if (c.digit)
            cell<QSpinBox>(*dialog, c.row, 4)->setValue(c.digit);
        ASSERT_TRUE(dialog->applyRow(c.row));
        // Only the last operand is compared. For the MOV case on row 0 this also shows that
        // applying that row writes no second operand after it.
        EXPECT_EQ(splitOperands(dialog->lineEdit()->text()).last(), QLatin1String(c.operand));
    }

    // A kind without a value editor is refused and leaves the line alone.
    choose(*dialog, QStringLiteral("MOV"));
    cell<QComboBox>(*dialog, 1, 2)->setCurrentText(QStringLiteral("B"));
    const QString before = dialog->lineEdit()->text();
    // The inner check covers the return value, the outer one that exactly this one message
    // appeared.
    EXPECT_EQ(boxesDuring([&] { EXPECT_FALSE(dialog->applyRow(1)); }),
              QStringList{QStringLiteral("The input parameters are incorrect")});
    EXPECT_EQ(dialog->lineEdit()->text(), before);
}

TEST_F(HelpPane, OperandlessInstructionsAndThePulseBox)
{
    auto dialog = openDialog(QStringLiteral("LD X0"));
    dialog->on_pushButton_help_clicked(true);
    choose(*dialog, QStringLiteral("WDT"));
    EXPECT_EQ(dialog->operandTable()->rowCount(), 0);
    // Choosing an instruction without operands does not touch the line yet; ticking the pulse box
    // below replaces it with WDT plus the suffix P.
    EXPECT_EQ(dialog->lineEdit()->text(), QStringLiteral("LD X0"));
    ASSERT_TRUE(dialog->pulseBox()->isEnabled());
    dialog->pulseBox()->setChecked(true);
    EXPECT_EQ(dialog->lineEdit()->text(), QStringLiteral("WDTP"));
    choose(*dialog, QStringLiteral("MOV"));
    // This choice does change the line: WDTP gives way to a bare MOV and the box is cleared, so
    // the suffix does not carry over.
    EXPECT_EQ(dialog->lineEdit()->text(), QStringLiteral("MOV"));
    EXPECT_FALSE(dialog->pulseBox()->isChecked());
}

TEST_F(HelpPane, TypedLineFillsTheRowsAndJumpsListLabels)
{
    // Built by hand instead of through openDialog, so that the local variables are set before the
    // project, instruction list and PLC.
    auto dialog = std::make_unique<DialogCmdInput>(QStringLiteral("MOV D0 Count"), mainEditor());
    dialog->setLocalVariables({std::make_shared<PLC_Var>(plc1, QStringLiteral("Count"), PLC_DataType(PLC_TypeKind::Int)),
                               std::make_shared<PLC_Var>(plc1, QStringLiteral("Flag"), PLC_DataType(PLC_TypeKind::Bool))});
    dialog->setProject(project.get());
    const std::list<PLCFun *> list = plc1->instructionList(1);
    dialog->setInstructionList(std::list<InstructionDef *>(list.begin(), list.end()));
    dialog->setPlc(plc1);
    dialog->on_pushButton_help_clicked(true);
    // No catalogue item was chosen; the definition comes from the typed line alone.
    ASSERT_NE(dialog->selectedDefinition(), nullptr);
    EXPECT_EQ(dialog->selectedDefinition()->name(), QStringLiteral("MOV"));
    EXPECT_EQ(cell<QComboBox>(*dialog, 0, 2)->currentText(), QStringLiteral("D"));
    EXPECT_EQ(cell<QSpinBox>(*dialog, 0, 6)->value(), 0);
    // D0 filled row 0 as kind D with value 0, but Count is a declared variable, so row 1 switches
    // its source and offers a variable list in column 3.
    EXPECT_EQ(cell<QComboBox>(*dialog, 1, 0)->currentText(), QStringLiteral("Local Var"));
    auto *vars = cell<QComboBox>(*dialog, 1, 3);
    ASSERT_NE(vars, nullptr);
    EXPECT_EQ(vars->count(), 1);  // the BOOL variable does not fit MOV
    EXPECT_EQ(vars->currentText(), QStringLiteral("Count"));
    // Writing the untouched rows back must reproduce the typed line.
    EXPECT_TRUE(boxesDuring([&] { dialog->on_pushButton_modfiy_clicked(); }).isEmpty());
    EXPECT_EQ(dialog->lineEdit()->text(), QStringLiteral("MOV D0 Count"));

    auto jump = openDialog();
    jump->on_pushButton_help_clicked(true);
    QTreeWidgetItem *cj = catalogueItem(*jump, QStringLiteral("CJ"));
    ASSERT_NE(cj, nullptr);
    jump->on_treeWidget_itemDoubleClicked(cj, 0);
    ASSERT_EQ(jump->operandTable()->rowCount(), 1);
    // For a jump, column 0 lists labels instead of PLCs, and index 1 is the second of the four,
    // Network_2.
    auto *labels = cell<QComboBox>(*jump, 0, 0);
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(labels->count(), 4);
    labels->setCurrentIndex(1);
    ASSERT_TRUE(jump->applyRow(0));
    EXPECT_EQ(jump->lineEdit()->text(), QStringLiteral("CJ Network_2"));
}
