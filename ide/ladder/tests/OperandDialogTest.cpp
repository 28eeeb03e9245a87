/*
 * Drives LD_InputDialog through its child widgets, found by object name, and compares the
 * operands, instruction, title and tips it gives back. Data runs both ways: the area, number,
 * value, PLC and index controls build the operand line, and a text put into that line moves the
 * controls. Variables take a second path, through the trees on the other tabs. The fixture
 * supplies the device areas and owns them for as long as a dialog of a test can use them.
 */
#include "DialogFixture.h"

#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <foundation/widgets/NumberEntryRule.h>
#include <foundation/widgets/tests/RuledFieldWalk.h>
#include <ladder/LD_InputDialog.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

namespace {
QStringList comboTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}
} // namespace

// The device areas of a small PLC: X and Y from 0 to 255.
class OperandDialog : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        // The count sets the highest number, which is one less: 256 gives 0 to 255 and 8000 gives
        // 0 to 7999. B is in the table to show that byte areas are not offered.
        const struct
        {
            const char *name;
            const char *type;
            int count;
        } table[] = {{"X", "BIT", 256},    {"Y", "BIT", 256},     {"M", "BIT", 8000},  {"SM", "BIT", 100},
                     {"T", "TIMER", 256},  {"C", "COUNTER", 256}, {"D", "WORD", 8000}, {"SD", "WORD", 100},
                     {"B", "BYTE", 100}};
        for (const auto &row : table) {
            // The dialog gets raw pointers. Holding each entry in its own unique_ptr keeps its
            // address fixed while the vector grows.
            areaStore.push_back(std::make_unique<DeviceParam>(
                DeviceParam{QString::fromLatin1(row.type), row.count, 0, QString::fromLatin1(row.name), {}}));
            areas << areaStore.back().get();
        }
    }

    // A dialog for a new cell, prepared as the ladder editor's tool buttons do.
    std::unique_ptr<LD_InputDialog> newDialog(const char *kind, PLC_Project *target)
    {
        auto dialog = std::make_unique<LD_InputDialog>(QString::fromLatin1(kind));
        dialog->setProject(project.get());
        dialog->setDeviceAreas(areas);
        dialog->setPlc(target);
        return dialog;
    }
    // findChild gives null when no widget has this type and name, and the callers use the result
    // directly, so the names must match the object names in the dialog.
    template<class T>
    static T *child(const LD_InputDialog &d, const char *name)
    {
        return d.findChild<T *>(QString::fromLatin1(name));
    }
    // Picks the area before the number, because the number range follows the area and a QSpinBox
    // clamps what it is given to its current range. A null value leaves the value field as it is.
    static void setArea(LD_InputDialog &d, const char *name, int number, const char *value = nullptr)
    {
        auto *names = child<QComboBox>(d, "comboBox_name");
        names->setCurrentIndex(names->findText(QString::fromLatin1(name)));
        child<QSpinBox>(d, "spinBox")->setValue(number);
        if (value)
            child<QLineEdit>(d, "lineEdit")->setText(QString::fromLatin1(value));
    }

    // Owns what areas points to. Both live in the fixture and so outlast the dialogs, which are
    // locals of the tests.
    std::vector<std::unique_ptr<DeviceParam>> areaStore;
    QList<DeviceParam *> areas;
};

TEST_F(OperandDialog, TitlesAndAreasFollowTheKind)
{
    // A coil cannot write an X input, so its list lacks X and it opens on Y0, where the contacts
    // open on X0.
    const struct
    {
        const char *kind;
        const char *title;
        const char *line;
        bool hasX;
    } kinds[] = {{"LD", "LD-Input dialog", "X0", true},
                 {"LDI", "LD-Input dialog", "X0", true},
                 {"LDP", "LDI-Input dialog", "X0", true},
                 {"LDF", "LD-Input dialog", "X0", true},
                 {"COIL", "Coil-Input dialog", "Y0", false}};
    for (const auto &k : kinds) {
        auto d = newDialog(k.kind, plc1);
        EXPECT_EQ(d->windowTitle(), QString::fromLatin1(k.title)) << k.kind;
        EXPECT_EQ(child<QLineEdit>(*d, "lineEdit_plcvar")->text(), QString::fromLatin1(k.line)) << k.kind;
        const QStringList names = comboTexts(child<QComboBox>(*d, "comboBox_name"));
        EXPECT_EQ(names.contains(QStringLiteral("X")), k.hasX) << k.kind;
        // A newly opened dialog lists SM for a coil too. The list is different after a change of
        // kind, as checked below.
        EXPECT_TRUE(names.contains(QStringLiteral("SM"))) << k.kind;
        EXPECT_FALSE(names.contains(QStringLiteral("B"))) << k.kind;
    }

    auto d = newDialog("LD", plc1);
    auto *kind = child<QComboBox>(*d, "comboBox");
    // Changing the kind in an open dialog rebuilds the area list, the title and the operand. Entry
    // 4 is the coil with the instruction OUT. X0 cannot stay, as X leaves the list, so the operand
    // becomes Y0.
    kind->setCurrentIndex(4);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Coil-Input Dialog"));
    EXPECT_EQ(d->instruction(), QStringLiteral("OUT"));
    QStringList names = comboTexts(child<QComboBox>(*d, "comboBox_name"));
    EXPECT_FALSE(names.contains(QStringLiteral("X")));
    EXPECT_FALSE(names.contains(QStringLiteral("SM")));
    EXPECT_EQ(d->operands(), QStringList{QStringLiteral("Y0")});
    kind->setCurrentIndex(1);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("LD-Input Dialog"));
    EXPECT_EQ(d->instruction(), QStringLiteral("LDI"));
    // The names are a copy taken earlier and must be read again after the kind changes. X returns
    // and is selected, while SM stays out of a list rebuilt this way.
    names = comboTexts(child<QComboBox>(*d, "comboBox_name"));
    EXPECT_TRUE(names.contains(QStringLiteral("X")));
    EXPECT_FALSE(names.contains(QStringLiteral("SM")));
    EXPECT_EQ(child<QComboBox>(*d, "comboBox_name")->currentText(), QStringLiteral("X"));
}

TEST_F(OperandDialog, DeviceControlsBuildTheOperands)
{
    // The number is decimal, but X is written in octal: 15 becomes X17, and the last number 255
    // shows as 377. A timer on a coil gives two operands, the device and its set value, on a
    // contact just one. A bit of a word takes no index register even with the box ticked, so the D
    // row yields D100.a. Plc2 adds a prefix, while Plc1 is the dialog's own PLC and adds none.
    const struct
    {
        const char *kind;
        const char *area;
        int number;
        const char *value;
        const char *plc;
        bool index;
        QStringList operands;
        const char *range;
    } cases[] = {
        {"COIL", "T", 5, "K100", nullptr, false, {"T5", "K100"}, "0 - 255"},
        {"LD", "T", 5, nullptr, nullptr, false, {"T5"}, "0 - 255"},
        {"LD", "D", 100, "a", nullptr, true, {"D100.a"}, "0 - 7999"},
        {"LD", "X", 15, nullptr, nullptr, false, {"X17"}, "0 - 377"},
        {"LD", "M", 10, nullptr, "Plc2", false, {"Plc2::M10"}, "0 - 7999"},
        {"LD", "M", 10, nullptr, "Plc1", true, {"M10V0"}, "0 - 7999"},
    };
    for (const auto &c : cases) {
        auto d = newDialog(c.kind, plc1);
        setArea(*d, c.area, c.number, c.value);
        // A null PLC leaves the box on the entry it opened with.
        if (c.plc)
            child<QComboBox>(*d, "comboBox_plc")->setCurrentText(QString::fromLatin1(c.plc));
        // Set for rows without an index as well, so that no row depends on the state in which the
        // dialog opens.
        child<QCheckBox>(*d, "checkBox_IndexReg")->setChecked(c.index);
        EXPECT_EQ(d->operands(), c.operands) << c.kind << " " << c.area;
        // The line shows the same operands joined by a space, such as T5 K100.
        EXPECT_EQ(child<QLineEdit>(*d, "lineEdit_plcvar")->text(), c.operands.join(QLatin1Char(' ')))
            << c.kind << " " << c.area;
        EXPECT_EQ(child<QLabel>(*d, "label_range")->text(), QString::fromLatin1(c.range)) << c.area;
    }
}

TEST_F(OperandDialog, TypedOperandsPointTheControlsAndOkChecksTheLine)
{
    auto d = newDialog("LD", plc1);
    auto *line = child<QLineEdit>(*d, "lineEdit_plcvar");
    // The reverse direction: M10Z2 is taken apart into area M, number 10 and index register Z2,
    // and the index box gets ticked.
    line->setText(QStringLiteral("M10Z2"));
    EXPECT_TRUE(child<QCheckBox>(*d, "checkBox_IndexReg")->isChecked());
    EXPECT_EQ(child<QComboBox>(*d, "comboBox_IndexReg")->currentText(), QStringLiteral("Z2"));
    EXPECT_EQ(child<QComboBox>(*d, "comboBox_name")->currentText(), QStringLiteral("M"));
    EXPECT_EQ(child<QSpinBox>(*d, "spinBox")->value(), 10);
    // Dropping the suffix must untick the box, or the next operand built from the controls would
    // still carry Z2.
    line->setText(QStringLiteral("M10"));
    EXPECT_FALSE(child<QCheckBox>(*d, "checkBox_IndexReg")->isChecked());
    EXPECT_EQ(d->operands(), QStringList{QStringLiteral("M10")});
    // X20 is octal, so the spin box holds 2 * 8 = 16. Reading the operands back must give X20
    // again and not X16.
    line->setText(QStringLiteral("X20"));
    EXPECT_EQ(child<QSpinBox>(*d, "spinBox")->value(), 16);
    EXPECT_EQ(d->operands(), QStringList{QStringLiteral("X20")});
    EXPECT_TRUE(boxesDuring([&] { d->accept(); }).isEmpty());
    EXPECT_EQ(d->result(), QDialog::Accepted);

    // A coil on a timer needs its set value; D7 of a 16-bit area with a bit passes.
    auto coil = newDialog("COIL", plc1);
    // The set value is emptied here, so accept() shows one box and the dialog does not end as
    // accepted. The same dialog is then corrected and accepted, which shows that a refusal leaves
    // it usable.
    setArea(*coil, "T", 3, "");
    const QStringList boxes = boxesDuring([&] { coil->accept(); });
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_NE(coil->result(), QDialog::Accepted);
    setArea(*coil, "T", 3, "K50");
    EXPECT_TRUE(boxesDuring([&] { coil->accept(); }).isEmpty());
    EXPECT_EQ(coil->operands(), QStringList({QStringLiteral("T3"), QStringLiteral("K50")}));
    screenshot(coil.get(), QStringLiteral("operand-dialog-coil"));
}

// The value field beside an area is held to the input rule: a bit number of a word (D, SD) and a timer's or
// counter's set value (T, C of a coil), typed with keys, are refused with a tip that names what the field takes,
// and the field keeps its text.
TEST_F(OperandDialog, TheValueFieldRefusesWhatItsAreaDoesNotTakeWithItsTip)
{
    // Applied before the dialogs are built and typed into, as the tip and the restored text
    // checked below come from this rule.
    NumberEntryRule::applyToApplication();
    // This text is part of the expected tip, which is compared as a whole, so it must follow the
    // dialog's wording to the letter.
    const QString setValue = "a D register (D and up to four digits), a decimal constant (K and digits) or a "
                             "hexadecimal one (H and hexadecimal digits), such as D100, K10 or H1F";
    // Each entry breaks its rule in one way: G is no hexadecimal digit, 12 has two digits where
    // one is taken, K1x ends in a letter, and D12345 has five digits where four are the limit.
    const struct
    {
        const char *kind;
        const char *area;
        const char *typed;
        QString accepted;
    } fields[] = {{"LD", "D", "G", "one hexadecimal digit"},
                  {"LD", "SD", "12", "one hexadecimal digit"},
                  {"COIL", "T", "K1x", setValue},
                  {"COIL", "C", "D12345", setValue}};
    for (const auto &f : fields) {
        SCOPED_TRACE(std::string(f.area) + " " + f.typed);
        auto d = newDialog(f.kind, plc1);
        // Typed keys need a shown, active window, and a child counts as visible only once its
        // window is shown.
        d->show();
        QApplication::setActiveWindow(d.get());
        setArea(*d, f.area, 1);
        auto *value = child<QLineEdit>(*d, "lineEdit");
        ASSERT_TRUE(value->isVisible());
        // Taken after the area is set, since this is the text the field must return to and the one
        // the tip names.
        const QString before = value->text();
        // The Tab key leaves the field, which ends the entry and has it judged.
        typeEntryOver(value, QString::fromLatin1(f.typed), Qt::Key_Tab);
        EXPECT_EQ(value->text(), before);
        EXPECT_EQ(value->property("refusal").toString(), refusalText(QString::fromLatin1(f.typed), f.accepted, before));
    }
}

TEST_F(OperandDialog, ExistingCellsOpenOnTheirOperandOrVariable)
{
    auto run = std::make_shared<PLC_Var>(plc1, QStringLiteral("Run"), PLC_DataType(PLC_TypeKind::Bool));
    // This address ties the variable to the device: the coil below has the operand M5, and the
    // dialog finds Run through it.
    run->setAddress(QStringLiteral("M5"));
    plc1->globalVars.push_back(run);
    plc1->globalVars.push_back(
        std::make_shared<PLC_Var>(plc1, QStringLiteral("Speed"), PLC_DataType(PLC_TypeKind::Int)));

    LdCell contact(0, 0);
    contact.setInstruction(QStringLiteral("LD"));
    contact.setOperands({QStringLiteral("X3")});
    // The two spaces are deliberate, as the dialog gives the comment back with a single one.
    contact.setComment(QStringLiteral("start  button"));
    // The cell is declared before the dialog that receives its address, so it is destroyed after
    // it. No variable has the address X3, so the operand stays a plain device.
    LD_InputDialog onContact(project.get(), plc1, {}, &contact);
    EXPECT_EQ(onContact.windowTitle(), QStringLiteral("LD-Input dialog"));
    EXPECT_EQ(onContact.findChild<QLineEdit *>(QStringLiteral("lineEdit_plcvar"))->text(), QStringLiteral("X3"));
    EXPECT_EQ(onContact.operands(), QStringList{QStringLiteral("X3")});
    EXPECT_EQ(onContact.comment(), QStringLiteral("start button"));
    // Only BOOL user variables are offered.
    auto *users = onContact.findChild<QTreeWidget *>(QStringLiteral("treeWidget_PLCVar"));
    ASSERT_EQ(users->topLevelItemCount(), 1);
    EXPECT_EQ(users->topLevelItem(0)->text(0), QStringLiteral("Run"));

    CoilCell coilCell(1, 0);
    coilCell.setOperands({QStringLiteral("M5")});
    // M5 is the address of Run, so the dialog opens on the user variable tab, index 1, and returns
    // the name instead of the device. The coil cell was given no instruction, yet the dialog
    // reports OUT.
    LD_InputDialog onCoil(project.get(), plc1, {}, &coilCell);
    EXPECT_EQ(onCoil.windowTitle(), QStringLiteral("Coil-Input dialog"));
    EXPECT_EQ(onCoil.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->currentIndex(), 1);
    EXPECT_EQ(onCoil.operands(), QStringList{QStringLiteral("Run")});
    EXPECT_EQ(onCoil.instruction(), QStringLiteral("OUT"));
    screenshot(&onCoil, QStringLiteral("operand-dialog-user-variable"));
    screenshot(&onContact, QStringLiteral("operand-dialog-contact"));
}

TEST_F(OperandDialog, StructuresAndArraysOpenOneLevelAtATimeDownToBits)
{
    // One BOOL, one INT and one array of BOOL: the first and the last lead to a bit and are
    // listed, speed does not and is left out.
    const PLC_DataType motorType(QStringLiteral("MotorData"),
                                 PLC_NamedTypeList{{QStringLiteral("run"), PLC_DataType(PLC_TypeKind::Bool)},
                                                   {QStringLiteral("speed"), PLC_DataType(PLC_TypeKind::Int)},
                                                   {QStringLiteral("flags"),
                                                    PLC_DataType::arrayOf(PLC_DataType(PLC_TypeKind::Bool), 1, 3)}},
                                 PLC_TypeKind::Struct, true);
    auto motor = std::make_shared<PLC_Var>(plc1, QStringLiteral("motor"), motorType);
    motor->setKind(3);
    auto speed = std::make_shared<PLC_Var>(plc1, QStringLiteral("rpm"), PLC_DataType(PLC_TypeKind::Int));
    auto d = newDialog("LD", plc1);
    d->setLocalVariables({motor, speed});
    auto *tree = d->findChild<QTreeWidget *>(QStringLiteral("treeWidget_LocalVar"));
    // Two variables are handed over, but rpm is a plain INT without bits, so motor stands alone.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *top = tree->topLevelItem(0);
    ASSERT_EQ(top->childCount(), 1);
    // Until it is expanded an item holds one placeholder child, which makes it expandable without
    // building the levels below. Expanding puts the real members in its place.
    EXPECT_EQ(top->child(0)->text(0), QStringLiteral("..."));
    top->setExpanded(true);
    QStringList members;
    // The item's user data holds the full access path, whereas its text shows a single step, such
    // as ARRAY[1].
    for (int i = 0; i < top->childCount(); ++i)
        members << top->child(i)->data(0, Qt::UserRole).toString();
    EXPECT_EQ(members, QStringList({"motor.run", "motor.flags"}));
    QTreeWidgetItem *flags = top->child(1);
    flags->setExpanded(true);
    // The bounds 1 to 3 give three elements, so child 0 is index 1 and child 2 is motor.flags[3].
    ASSERT_EQ(flags->childCount(), 3);
    EXPECT_EQ(flags->child(0)->text(0), QStringLiteral("ARRAY[1]"));
    EXPECT_EQ(flags->child(2)->data(0, Qt::UserRole).toString(), QStringLiteral("motor.flags[3]"));

    // An operand opens the tab on its item, expanding what leads there.
    auto fresh = newDialog("LD", plc1);
    // The variables come first, because the operand is looked up among them to find the item to
    // open.
    fresh->setLocalVariables({motor});
    fresh->initFromOperands({QStringLiteral("motor.flags[2]")});
    EXPECT_EQ(fresh->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->currentIndex(), 2);
    EXPECT_EQ(fresh->operands(), QStringList{QStringLiteral("motor.flags[2]")});
    // A prefix ends at each member or index. The dereference '^' is not a step of its own and is
    // dropped from the path that follows it.
    EXPECT_EQ(accessPathPrefixes(QStringLiteral("a.b[3]^.c")), QStringList({"a", "a.b", "a.b[3]", "a.b[3].c"}));
}

TEST_F(OperandDialog, VariableTabsFiltersAndAccessPathCompletion)
{
    // With no global variable the tab is hidden. The dialog for the next checks is made after the
    // variables are added.
    auto empty = newDialog("LD", plc1);
    EXPECT_FALSE(child<QTabWidget>(*empty, "tabWidget")->isTabVisible(1));

    plc1->globalVars.push_back(std::make_shared<PLC_Var>(plc1, QStringLiteral("Lamp"), PLC_DataType(PLC_TypeKind::Bool)));
    // A pointer to BOOL is no bit itself but leads to one, so it is offered with filter entry 0
    // and hidden by entry 1. Picking it yields Probe^, the bit it points to.
    plc1->globalVars.push_back(std::make_shared<PLC_Var>(
        plc1, QStringLiteral("Probe"), PLC_DataType(PLC_TypeKind::Pointer, PLC_DataType(PLC_TypeKind::Bool))));
    auto d = newDialog("LD", plc1);
    ASSERT_TRUE(child<QTabWidget>(*d, "tabWidget")->isTabVisible(1));
    auto *users = child<QTreeWidget>(*d, "treeWidget_PLCVar");
    auto *kind = child<QComboBox>(*d, "comboBox_PLCVarDataKind");
    // Reads the tree anew at each call, since a change of the filter changes its items.
    const auto names = [users] {
        QStringList texts;
        for (int i = 0; i < users->topLevelItemCount(); ++i)
            texts << users->topLevelItem(i)->text(0);
        return texts;
    };
    kind->setCurrentIndex(1);
    EXPECT_FALSE(names().contains(QStringLiteral("Probe")));
    kind->setCurrentIndex(0);
    ASSERT_TRUE(names().contains(QStringLiteral("Probe")));
    // The tab is switched before the item is picked, so that the operand comes from the variable
    // tree and not from the device controls.
    child<QTabWidget>(*d, "tabWidget")->setCurrentIndex(1);
    users->setCurrentItem(users->topLevelItem(names().indexOf(QStringLiteral("Probe"))));
    EXPECT_EQ(d->operands(), QStringList{QStringLiteral("Probe^")});

    const PLC_DataType inner(QStringLiteral("Inner"), PLC_NamedTypeList{{QStringLiteral("c"), PLC_DataType(PLC_TypeKind::Bool)}},
                             PLC_TypeKind::Struct, true);
    const PLC_DataType outer(QStringLiteral("Outer"),
                             PLC_NamedTypeList{{QStringLiteral("a"), PLC_DataType(PLC_TypeKind::Bool)},
                                               {QStringLiteral("b"), inner},
                                               {QStringLiteral("n"), PLC_DataType(PLC_TypeKind::Int)}},
                             PLC_TypeKind::Struct, true);
    d->setLocalVariables({std::make_shared<PLC_Var>(plc1, QStringLiteral("s"), outer)});
    auto *line = child<QLineEdit>(*d, "lineEdit_plcvar");
    // Reads the completer's whole model, not the popup, and asks the line for its completer each
    // time in case typing has replaced it.
    const auto completions = [line] {
        QStringList texts;
        const QAbstractItemModel *model = line->completer()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, 0).data().toString();
        return texts;
    };
    line->setText(QStringLiteral("s."));
    EXPECT_EQ(completions(), QStringList({"s.a", "s.b", "s.b.c"}));  // the INT member leads to no bit
    // Without the final dot s.b itself still matches, together with what lies below it, and s.a
    // drops out.
    line->setText(QStringLiteral("s.b"));
    EXPECT_EQ(completions(), QStringList({"s.b", "s.b.c"}));
}
