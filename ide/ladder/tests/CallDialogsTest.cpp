/*
 * Runs the two dialogs that choose a block to call, CallInputDialog and addFunctionDlg, on the
 * two-PLC project of the fixture. A test first adds blocks through the project's managers, then
 * builds a dialog on that project, picks a tree item or types a name, and reads back the result.
 * Trees are compared as lists of indented texts, and message boxes are answered inside
 * boxesDuring, so nothing waits for a user. The blocks the second dialog leaves out of its tree
 * are those for which the editor's isCallCycle answers true.
 */
#include "DialogFixture.h"

#include <ladder/CallInputDialog.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/addFunctionDlg.h>
#include <ladder/ldeditsForm.h>

#include <frames/ProgramEditorFrame.h>
#include <project/SubsManager.h>

#include <QCheckBox>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTreeWidget>

namespace {
// The block is made under the manager's own prefix, with the folder appended when one is given:
// "Valve" in "pumps" ends up as "Plc1/SUB/pumps/Valve". The description is built from the name, so
// a test can tell from the text "about Lamp" which block a dialog describes.
ProgramEditorFrame *addBlock(SubsManager *manager, const char *name, const char *folder = nullptr)
{
    QString path = manager->pathPrefix();
    if (folder)
        path += QLatin1Char('/') + QString::fromLatin1(folder);
    return manager->newBlock(QString::fromLatin1(name), path, 0, QStringLiteral("about ") + QString::fromLatin1(name));
}

// The visible items of the tree in pre-order, indented by depth.
QStringList visibleItems(const QTreeWidget *tree)
{
    QStringList out;
    // The lambda calls itself, so it is held in a std::function and captured by reference; an auto
    // variable could not be named in its own initializer.
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
        // Returning here drops the whole subtree, so children of a hidden item are left out even
        // when their own hidden flag is not set.
        if (item->isHidden())
            return;
        // Two spaces stand for one level: a block inside a folder of a PLC has depth 2 and comes
        // out as "    Pump".
        out << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return out;
}

QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &text)
{
    // Hidden items are searched too, and of several items with the same text the first one is
    // returned. A null result means that no item carries exactly this text.
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}
} // namespace

using CallDialogs = DialogFixture;

TEST_F(CallDialogs, CallDialogTreeGlobalBoxAndChoice)
{
    addBlock(plc1->getSubPrograms(), "Pump", "pumps");
    addBlock(plc1->getSubPrograms(), "Valve", "pumps");
    addBlock(plc2->getSubPrograms(), "Fan");
    ProgramEditorFrame *lamp = addBlock(project->globalSubs, "Lamp");

    // A current PLC and no target: only that PLC's branch, "Global" unchecked.
    CallInputDialog fresh(project.get(), plc1, QString(), QString());
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("Call set"));
    EXPECT_FALSE(fresh.globalBox()->isChecked());
    // Motor comes from the fixture. Fan and Lamp exist in the project as well, but belong to Plc2
    // and to the global blocks, so they must be missing here.
    EXPECT_EQ(visibleItems(fresh.tree()), QStringList({"Plc1", "  Motor", "  pumps", "    Pump", "    Valve"}));
    fresh.globalBox()->setChecked(true);
    // The pattern keeps lines that do not start with a space, which are the top-level items:
    // "Plc1" stays and "  Motor" is dropped.
    EXPECT_EQ(visibleItems(fresh.tree()).filter(QRegularExpression(QStringLiteral("^\\S"))),
              QStringList({"Plc1", "Plc2", "Globel"}));
    // A folder is no target; a block is.
    fresh.tree()->setCurrentItem(findItem(fresh.tree(), QStringLiteral("pumps")));
    // The refusal has two signs, the box and a result that has not become Accepted, so the dialog
    // can be used again below with a real block.
    EXPECT_EQ(boxesDuring([&] { fresh.accept(); }), QStringList{QStringLiteral("The function name cannot be empty")});
    EXPECT_NE(fresh.result(), QDialog::Accepted);
    QTreeWidgetItem *valve = findItem(fresh.tree(), QStringLiteral("Valve"));
    fresh.tree()->setCurrentItem(valve);
    // Emitting the signal by hand runs the dialog's handler for a double click without a mouse
    // event, and the dialog need not be shown for it.
    emit fresh.tree()->itemDoubleClicked(valve, 0);
    EXPECT_EQ(fresh.result(), QDialog::Accepted);
    EXPECT_EQ(fresh.functionName(), QStringLiteral("Valve"));
    EXPECT_EQ(fresh.functionPath(), QStringLiteral("Plc1/SUB/pumps/Valve"));

    // A global target starts with "Global" checked and selected.
    CallInputDialog onGlobal(project.get(), plc1, QStringLiteral("Lamp"), lamp->fullPath(true));
    EXPECT_TRUE(onGlobal.globalBox()->isChecked());
    ASSERT_NE(onGlobal.tree()->currentItem(), nullptr);
    EXPECT_EQ(onGlobal.tree()->currentItem()->text(0), QStringLiteral("Lamp"));
    // The description is there without a click, so selecting the target at construction must also
    // fill the text view.
    EXPECT_EQ(onGlobal.findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText(),
              QStringLiteral("about Lamp"));
    screenshot(&onGlobal, QStringLiteral("call-dialog"));

    // Without a PLC every branch shows and the box cannot change.
    CallInputDialog noPlc(project.get(), nullptr, QStringLiteral("Gone"), QStringLiteral("Plc1/SUB/Gone"));
    EXPECT_TRUE(noPlc.globalBox()->isChecked());
    EXPECT_FALSE(noPlc.globalBox()->isEnabled());
    EXPECT_EQ(noPlc.tree()->currentItem(), nullptr);
    EXPECT_TRUE(boxesDuring([&] { noPlc.accept(); }).isEmpty());
    EXPECT_EQ(noPlc.functionName(), QStringLiteral("Gone"));
    EXPECT_EQ(noPlc.functionPath(), QStringLiteral("Plc1/SUB/Gone"));
}

TEST_F(CallDialogs, InstanceDialogOffersOnlyBlocksThatCloseNoCycle)
{
    ProgramEditorFrame *motor = addBlock(plc1->getFBs(), "Motor");
    motor->setVariables({std::make_shared<PLC_Var>(plc1, QStringLiteral("IN"), PLC_DataType(PLC_TypeKind::Bool))});
    motor->variables().front()->setKind(0);
    ProgramEditorFrame *caller = addBlock(plc1->getFBs(), "Caller");
    addBlock(plc1->getFBs(), "Other", "tools");
    ProgramEditorFrame *scale = addBlock(plc1->getFCs(), "Scale");
    addBlock(project->globalFBs, "Timer2");
    auto *callerEditor = dynamic_cast<ldeditsForm *>(caller->editor());
    ASSERT_NE(callerEditor, nullptr);
    // Places a call of Motor in the first network of Caller, which gives the chain Caller -> Motor
    // that the cycle checks below depend on. The callee is identified by the full path in funpath.
    auto *call = new CallBoxCell(0, 1, 0, 4, 2);
    call->userFunInfo->funpath = motor->fullPath(true);
    call->userFunInfo->instname = QStringLiteral("m1");
    callerEditor->networkList().at(0)->ldScene()->addElement(call);

    auto *motorEditor = dynamic_cast<ldeditsForm *>(motor->editor());
    // Seen from Motor, a call of Motor is direct recursion, and a call of Caller closes Motor ->
    // Caller -> Motor. Scale contains no call back, so it may be called.
    EXPECT_TRUE(motorEditor->isCallCycle(motor, false));
    EXPECT_TRUE(motorEditor->isCallCycle(caller, false));
    EXPECT_FALSE(motorEditor->isCallCycle(scale, false));
    // The second argument decides whether a found cycle is also reported in a box; with false the
    // answer is returned silently.
    EXPECT_EQ(boxesDuring([&] { motorEditor->isCallCycle(caller, true); }),
              QStringList{QStringLiteral("models in a circle!")});
    // Motor may be called from the main program, because nothing in Motor leads back there.
    EXPECT_FALSE(mainEditor()->isCallCycle(motor, false));

    addFunctionDlg dialog(project.get(), plc1, motorEditor, nullptr, QString(), QString(), QString());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Funtion Block/Funtion set"));
    // show() returns at once, unlike exec(), so the test can go on working with the open dialog.
    dialog.show();
    EXPECT_TRUE(dialog.findChild<QRadioButton *>(QStringLiteral("radioButton_plc"))->isChecked());
    // Motor and Caller are missing because each would close a cycle with the edited block. Timer2
    // is global and appears after the other radio button is chosen below.
    EXPECT_EQ(visibleItems(dialog.libraryTree()),
              QStringList({"Plc1", "  Function Block", "    tools", "      Other", "  Function", "    Scale"}));
    // accept() looks for a block first and for the instance name second: without a selection this
    // message comes, and with Other selected the one about the name.
    EXPECT_EQ(boxesDuring([&] { dialog.accept(); }), QStringList{QStringLiteral("Please select function")});
    QTreeWidgetItem *other = findItem(dialog.libraryTree(), QStringLiteral("Other"));
    dialog.libraryTree()->setCurrentItem(other);
    EXPECT_EQ(dialog.selectedBlock()->name(), QStringLiteral("Other"));
    EXPECT_EQ(boxesDuring([&] { dialog.accept(); }), QStringList{QStringLiteral("The instance name cannot be empty")});
    // Emptying the name warns at once; "d100" names a register in either case.
    auto *instance = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_instname"));
    // The box opens while setText is still running, so even this plain assignment has to be
    // wrapped in boxesDuring. The live warning quotes the name as typed, "d100", while the refusal
    // by accept() quotes it in upper case, "D100".
    const QStringList live = boxesDuring([&] { instance->setText(QStringLiteral("d100")); });
    ASSERT_EQ(live.size(), 1);
    EXPECT_TRUE(live.first().startsWith(QStringLiteral("d100: The name is invalid !")));
    EXPECT_EQ(instance->styleSheet(), QStringLiteral("border: 1px solid red;"));
    const QStringList refused = boxesDuring([&] { dialog.accept(); });
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused.first().startsWith(QStringLiteral("D100: The name is invalid !")));
    // A valid name must bring up no box, since this call is outside boxesDuring and nothing would
    // answer one. It also has to take the red border away again.
    instance->setText(QStringLiteral("other1"));
    EXPECT_EQ(instance->styleSheet(), QString());
    emit dialog.libraryTree()->itemDoubleClicked(other, 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.instanceName(), QStringLiteral("other1"));
    // The second radio button changes the tree to the global blocks, where Timer2 stands at depth
    // 2, hence the four spaces.
    dialog.findChild<QRadioButton *>(QStringLiteral("radioButton_mag"))->click();
    EXPECT_TRUE(visibleItems(dialog.libraryTree()).contains(QStringLiteral("    Timer2")));
    dialog.hide();

    // On a function: its own title, no instance name.
    addFunctionDlg onFc(project.get(), plc1, mainEditor(), scale, QString(), QString(), QString());
    EXPECT_EQ(onFc.windowTitle(), QStringLiteral("Funtion set"));
    EXPECT_FALSE(onFc.findChild<QLineEdit *>(QStringLiteral("lineEdit_instname"))->isEnabled());
    onFc.show();
    EXPECT_EQ(onFc.libraryTree()->currentItem()->text(0), QStringLiteral("Scale"));
    // The empty instance name that stopped the dialog for Other is no obstacle here, as a function
    // has no instance.
    EXPECT_TRUE(boxesDuring([&] { onFc.accept(); }).isEmpty());
    EXPECT_EQ(onFc.result(), QDialog::Accepted);
    EXPECT_EQ(onFc.instanceName(), QString());
    onFc.hide();
}

TEST_F(CallDialogs, InstancePreviewShowsTheBoxWithTheCallsOperands)
{
    ProgramEditorFrame *motor = addBlock(plc1->getFBs(), "Motor");
    auto in = std::make_shared<PLC_Var>(plc1, QStringLiteral("IN"), PLC_DataType(PLC_TypeKind::Bool));
    // Kind 0 for IN and kind 1 for Q match the two operand texts below: X0 is read back as input
    // argument and Y0 as output argument.
    in->setKind(0);
    auto out = std::make_shared<PLC_Var>(plc1, QStringLiteral("Q"), PLC_DataType(PLC_TypeKind::Bool));
    out->setKind(1);
    motor->setVariables({in, out});
    addFunctionDlg dialog(project.get(), plc1, mainEditor(), motor, QStringLiteral("motor1"), QStringLiteral("X0"),
                          QStringLiteral("Y0"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Funtion Block set"));
    // screenshot() hides the widget when it is done, which is why show() follows.
    screenshot(&dialog, QStringLiteral("instance-dialog"));
    dialog.show();
    const QList<QGraphicsItem *> items = dialog.previewScene()->items();
    ASSERT_EQ(items.size(), 1);
    auto *drawing = dynamic_cast<UserFunc_Element *>(items.first());
    ASSERT_NE(drawing, nullptr);
    CallBoxCell *box = drawing->cell();
    EXPECT_EQ(box->inputArgsText(), QStringLiteral("X0"));
    EXPECT_EQ(box->outputArgsText(), QStringLiteral("Y0"));
    EXPECT_EQ(box->userFunInfo->instname, QStringLiteral("motor1"));
    // The box pointer taken above is read again after the edit, so the dialog must change the name
    // in the existing cell. Replacing the preview's cell would leave this pointer stale.
    dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_instname"))->setText(QStringLiteral("pump2"));
    EXPECT_EQ(box->userFunInfo->instname, QStringLiteral("pump2"));
    // The lower bound of the zoom is 1, so 0 is raised to 1, while 12 is taken unchanged.
    dialog.setZoom(0);
    EXPECT_EQ(dialog.zoom(), 1);
    dialog.setZoom(12);
    EXPECT_EQ(dialog.zoom(), 12);
    dialog.hide();
}
