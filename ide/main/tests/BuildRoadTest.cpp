// A global renamed through the find dock's Replace All and the builds around
// it, in the real main window: the call box pin follows the variable, and a
// build shows its output with the errors in view.
#include <app/BuildDockWidget.h>
#include <app/buildMainwnd.h>
#include <main/MainWindow.h>
#include <frames/ProgramEditorFrame.h>
#include <ladder/Contacts.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/InstructionCatalogue.h>
#include <project/IdePlcServices.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>
#include <search/FindDockWidget.h>
#include <search/FindInputForms.h>
#include <st/forms/StEditVarForm.h>
#include <st/forms/StEditor.h>
#include <variables/panel/FBVarEditForm.h>
#include <variables/panel/LadderVarPanelForm.h>
#include <variables/frames/UserVarTreeModel.h>
#include <variables/frames/UserVarTreeView.h>
#include <variables/tables/VarTreeOps.h>
#include <variables/frames/Var_formForm.h>
#include <variables/frames/VariableFrames.h>

#include "IdeFixture.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

#include <app/BulidOutMessage.h>

#include <PrintQt.h>

namespace {

// The fixture holds one real main window with a fresh PLC project for each test, and its helpers
// drive that window through the models, editors and menu actions the user works with. plc and
// users are null until SetUp has run, so no helper may be called before it. The helpers look
// cells, pins and output up anew on each call, which lets a test compare the state before and
// after a replace, an undo or a build.
class BuildRoad : public IdeFixture
{
protected:
    // The build parts are installed before the PLC is created. An ASSERT that fails here makes
    // googletest skip the test body, so the tests use plc and users without checking them again;
    // TearDown still runs.
    void SetUp() override
    {
        IdeFixture::SetUp();
        installBuildParts();
        plc = showWithNewPlc(window, QStringLiteral("Road"));
        ASSERT_TRUE(plc && plc->mainFrame());
        users = dynamic_cast<Var_formForm *>(plc->findSimpleFrame(QStringLiteral("User variable")));
        ASSERT_TRUE(users);
    }
    // Undoes SetUp in reverse: the project is closed while the build parts are still installed,
    // and the base fixture goes last.
    void TearDown() override
    {
        EXPECT_TRUE(window.closeProject(false));
        uninstallBuildParts();
        IdeFixture::TearDown();
    }

    UserVarTreeModel *userModel() const
    {
        return qobject_cast<UserVarTreeModel *>(users->getCurrentVarTreeView()->model());
    }
    // Takes the column by its header title and asks the model for a new index each time, so a
    // result should be used at once and not kept across a change to the table.
    QModelIndex userCell(int row, const QString &title) const
    {
        return cellIndexByHeader(userModel(), userModel()->index(row, 0), title);
    }
    // The new row is taken to be the last one, hence rowCount() - 1. In a table that was empty the
    // global lands in row 0, which is the row the rename test reads back.
    void addGlobal(const QString &name, const QString &address)
    {
        users->getCurrentVarTreeView()->appendRow();
        const int row = userModel()->rowCount() - 1;
        userModel()->setData(userCell(row, userModel()->typeTitle), QVariant::fromValue(PLC_DataType(PLC_TypeKind::Int)));
        userModel()->setData(userCell(row, userModel()->nameColumnTitle()), name);
        userModel()->setData(userCell(row, userModel()->keyColumnTitle()), address);
    }
    // The ST block FB1 (b := a) called in network 0 of Main with a on `input`.
    CallBoxCell *callFb1(const QString &input)
    {
        ProgramEditorFrame *fb = plc->getFBs()->newBlock(QStringLiteral("FB1"), plc->getFBs()->pathPrefix(), 1, QString());
        auto *st = fb ? dynamic_cast<StEditor *>(fb->editor()) : nullptr;
        // A function that returns a value cannot use ASSERT_TRUE, so the failure is recorded here
        // and nullptr returned; the caller's ASSERT_TRUE then ends the test.
        EXPECT_TRUE(st);
        if (!st)
            return nullptr;
        // The declarations have to be parsed before rebuildPorts below reads fb->variables(),
        // because the pins a and b come from them.
        st->varEditForm()->setDeclarationText(
            QStringLiteral("VAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\nEND_VAR"));
        EXPECT_TRUE(st->varEditForm()->textForm()->parseDeclarations(true));
        st->editForm()->setTextSilently(QStringLiteral("b := a;"));
        auto *contact = new LdCell(0, 0);
        contact->setOperands({QStringLiteral("SM0")});
        auto *box = new CallBoxCell(0, 1, 0, 3, 2);
        box->userFunInfo->funpath = fb->fullPath(true);
        box->userFunInfo->instname = QStringLiteral("fb1");
        // The pins are made here from the block's variables, so operands can be put on them only
        // afterwards.
        box->rebuildPorts(fb->variables());
        for (const PortPtr &pin : box->allPortItems())
            pin->Refvar = pin->name == QLatin1String("a") ? input : QStringLiteral("D1");
        LDEditbaseForm *network = ladder()->networkList().at(0);
        EXPECT_TRUE(network->insertCell(contact));
        EXPECT_TRUE(network->insertCell(box));
        return box;
    }
    ldeditsForm *ladder() const { return dynamic_cast<ldeditsForm *>(plc->mainFrame()->editor()); }
    QUndoStack *ladderStack() const { return ladder()->networkList().at(0)->ldScene()->stack(); }
    // The operand on pin a of the call box in network 0.
    QString inputPin() const
    {
        // Searches the scene instead of keeping the pointer callFb1 returned, so the answer is
        // what the ladder holds now, also after an undo or redo. Without a call box or a pin a the
        // result is an empty string, which matches neither Speed nor Rate.
        for (Element *cell : ladder()->networkList().at(0)->ldScene()->elementsOfType(USERFB_TYPE)) {
            if (auto *box = dynamic_cast<CallBoxCell *>(cell)) {
                for (const PortPtr &pin : box->allPortItems()) {
                    if (pin->name == QLatin1String("a"))
                        return pin->Refvar;
                }
            }
        }
        return QString();
    }
    // Project > Compile, as the user picks it; the texts the build output shows.
    QStringList build()
    {
        QAction *compile = menuEntry(window, QStringLiteral("Projcet"), QStringLiteral("Compile"));
        EXPECT_TRUE(compile && compile->isEnabled());
        if (compile)
            compile->trigger();
        QTest::qWait(150);  // the build output fits its columns 100 ms after its first show
        QStringList texts;
        // The messages are the second level of the tree, with their text in column 2. They are
        // collected in tree order, so the last entry of the list is the last line of the last
        // group that has lines.
        QTreeWidget *tree = buildDock()->mainWnd()->treeWidget();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
                texts << tree->topLevelItem(i)->child(j)->text(2);
        }
        return texts;
    }
    // A build without output gives an empty string, because last() must not be called on an empty
    // list. The comparison then fails as an ordinary expectation.
    static std::string lastLine(const QStringList &texts) { return texts.isEmpty() ? std::string() : texts.last().toStdString(); }
    // Both docks are found by object name, so renaming one in the window makes its lookup return
    // null.
    BuildDockWidget *buildDock() const { return window.findChild<BuildDockWidget *>(QStringLiteral("dockWidgetBuild")); }
    QDockWidget *refDock() const { return window.findChild<QDockWidget *>(QStringLiteral("dockRefDetails")); }

    MainWindow window;
    // Both pointers are borrowed from the open project; the fixture never deletes them, and they
    // must not be used once the project is closed.
    PLC_Project *plc = nullptr;
    Var_formForm *users = nullptr;
};

} // namespace

TEST_F(BuildRoad, ReplaceAllRenamesAGlobalWithThePinBoundToIt)
{
    addGlobal(QStringLiteral("Speed"), QStringLiteral("D100"));
    ASSERT_TRUE(callFb1(QStringLiteral("Speed")));
    // The build before the replacement shows that the program compiles with Speed, so a later
    // failing build points at the rename.
    EXPECT_EQ(lastLine(build()), "build success, no error!");

    QAction *find = menuEntry(window, QStringLiteral("Edit"), QStringLiteral("Find/Replace"));
    ASSERT_TRUE(find);
    find->trigger();
    auto *dock = window.findChild<FindDockWidget *>(QStringLiteral("dockWidgetFind"));
    ASSERT_TRUE(dock && dock->isVisible());
    dock->modeCombo()->setCurrentIndex(1);
    // The chosen range has to take in both the ladder and the variable table, since the three rows
    // expected below come from both.
    dock->rangeCombo()->setCurrentIndex(2);
    FindFormUi *form = dock->replaceTextForm()->ui;
    form->lineEditSearch->setText(QStringLiteral("Speed"));
    // With whole words on, a longer name such as Speed2 would not count as a match for Speed.
    form->checkBoxWhole->setChecked(true);
    form->lineEditReplace->setText(QStringLiteral("Rate"));
    QTest::mouseClick(form->btnSearchAll, Qt::LeftButton);
    QStringList rows;
    for (int r = 0; r < dock->table()->rowCount(); ++r)
        rows << dock->table()->item(r, 0)->text() + QLatin1Char('@') + dock->table()->item(r, 1)->text();
    // The pin, the global's row and its entry among the variables in use.
    ASSERT_EQ(dock->table()->rowCount(), 3) << rows.join('|').toStdString();
    // Adding the global and the call box may already have put steps on the stacks, so the counts
    // are taken right before the replacement and compared as differences: a stack with 4 steps
    // must then have 5.
    const int ladderSteps = ladderStack()->count();
    QUndoStack *userStack = userModel()->undoStack;
    const int userSteps = userStack->count();
    QTest::mouseClick(form->btnRepalceAll, Qt::LeftButton);

    EXPECT_EQ(userCell(0, userModel()->nameColumnTitle()).data().toString().toStdString(), "Rate");
    EXPECT_EQ(inputPin(), QStringLiteral("Rate"));
    EXPECT_EQ(ladderStack()->count(), ladderSteps + 1);
    EXPECT_EQ(userStack->count(), userSteps + 1);
    EXPECT_EQ(lastLine(build()), "build success, no error!");

    // One undo in either editor takes the whole replacement back, and one redo brings it back.
    ladderStack()->undo();
    EXPECT_EQ(inputPin(), QStringLiteral("Speed"));
    EXPECT_EQ(userCell(0, userModel()->nameColumnTitle()).data().toString().toStdString(), "Speed");
    EXPECT_EQ(lastLine(build()), "build success, no error!");
    // The undo came from the ladder's stack and this redo comes from the variable table's. Both
    // the pin and the name must follow, which holds only if the two stacks move together.
    userStack->redo();
    EXPECT_EQ(inputPin(), QStringLiteral("Rate"));
    EXPECT_EQ(userCell(0, userModel()->nameColumnTitle()).data().toString().toStdString(), "Rate");
    userStack->undo();
    EXPECT_EQ(inputPin(), QStringLiteral("Speed"));
    EXPECT_EQ(userCell(0, userModel()->nameColumnTitle()).data().toString().toStdString(), "Speed");
    EXPECT_EQ(lastLine(build()), "build success, no error!");
}

// Every build of a failing program shows the whole output in front with the
// first error in view; the variable references wait behind it as its tab.
TEST_F(BuildRoad, AFailingBuildShowsItsErrorsInView)
{
    // No global called Missing is ever added, so the operand on the pin cannot be resolved and the
    // build has to fail.
    ASSERT_TRUE(callFb1(QStringLiteral("Missing")));
    // The second round builds with the output dock already open, which is a different path from
    // its first appearance.
    for (int round = 0; round < 2; ++round) {
        const QStringList texts = build();
        ASSERT_FALSE(texts.isEmpty()) << round;
        EXPECT_TRUE(texts.first().startsWith(QLatin1String("Error"))) << texts.join('\n').toStdString();
        for (const QString &text : texts)
            EXPECT_FALSE(text.contains(QLatin1String("logic_st"))) << text.toStdString();

        BuildDockWidget *output = buildDock();
        ASSERT_TRUE(output->isVisible()) << round;
        // isVisible() alone does not prove this, as a dock behind another tab can still report
        // itself visible; its visible region is empty then.
        EXPECT_FALSE(output->visibleRegion().isEmpty()) << "the output is the dock in front";
        // The dock must span nearly the whole window: at a window width of 1000 it needs at least
        // 900.
        EXPECT_GE(output->width(), window.width() * 9 / 10) << round;
        EXPECT_GE(output->height(), 200) << round;
        QDockWidget *references = refDock();
        // Passes when the references are hidden or when they share a tab group with the output; a
        // references dock shown beside it fails.
        EXPECT_TRUE(!references->isVisible() || window.tabifiedDockWidgets(output).contains(references)) << round;

        QTreeWidget *tree = output->mainWnd()->treeWidget();
        QTreeWidgetItem *error = tree->topLevelItem(0)->child(0);
        ASSERT_TRUE(error);
        // contains() wants the whole row inside the viewport, so a row that is cut off at an edge
        // or lies in a collapsed group fails.
        EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualItemRect(error))) << round;
        // The message column has most of the width; the tool tip holds the whole text.
        EXPECT_GE(tree->header()->sectionSize(2), tree->header()->width() / 2) << round;
        // The tool tip may be broken into lines, so line feeds are taken out first: "ab\ncd"
        // equals "abcd". toolTip() returns a copy, so the item keeps its line breaks.
        EXPECT_EQ(error->toolTip(2).remove(QLatin1Char('\n')), error->text(2)) << round;
        saveScreenshot(window, QStringLiteral("failing-build-%1.png").arg(round));
    }
}
