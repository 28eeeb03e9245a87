// The Program variable frame of a real PLC: system and in-use tables built
// from the PLC's variable lists and kept current by variable broadcasts.
#include "VariableFramesFixture.h"

#include <app/Global.h>
#include <app/HorizontalTabWidget.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/CommandWindow.h>
#include <frames/tests/Screenshot.h>
#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/PLC_Project.h>
#include <variables/frames/ProgramVarForm.h>
#include <variables/tables/VarTreeOps.h>

#include <QMenu>

namespace K = PLC_TypeKind;

namespace {

// Each test works on the PLC made by the base fixture and on the frame that this PLC already
// holds. Tests change plc->globalVars directly, then let refreshTables, a broadcast or a build
// bring the two tables up to date.
class ProgramVariables : public VariableFrames
{
protected:
    // The main program is a real ladder program, so that a build marks what it uses.
    void beforePlc() override { registerLadderEditor(); }
    void SetUp() override
    {
        VariableFrames::SetUp();
        // The cast gives null both when no frame has this title and when the frame is of another
        // type, so one assertion covers both. A fatal failure in SetUp keeps the test body from
        // running with a null frame.
        frame = dynamic_cast<ProgramVarForm *>(plc->findSimpleFrame("Program variable"));
        ASSERT_NE(frame, nullptr);
    }
    // Collects the texts of one column in row order. rowCount() without a parent counts top-level
    // rows only, so child rows are left out, and comparing the whole list also checks the number
    // of rows.
    static QStringList column(const VarTreeModel *model, const QString &title)
    {
        QStringList texts;
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, findHeaderColumn(model, title)).data().toString();
        return texts;
    }
    // Stands in for a build: the reference added here marks the variable as used. The tables are
    // not told, so the caller still has to refresh them.
    PLC_VAR_PTR used(const QString &name, const QString &address, qint32 kind)
    {
        auto var = std::make_shared<PLC_Var>(plc, name, PLC_DataType(kind));
        var->setAddress(address);
        var->addReference("PLC_0/Main", "1,1");
        plc->globalVars.push_back(var);
        return var;
    }
    ProgramVarForm *frame = nullptr;
};

} // namespace

TEST_F(ProgramVariables, TablesFollowTheBuildAndTheVariableBroadcasts)
{
    EXPECT_EQ(frame->tabWidget()->tabText(0), "  System variable  ");
    EXPECT_EQ(frame->tabWidget()->tabText(1), "  Using variables  ");
    EXPECT_EQ(frame->systemModel()->rowCount(), 0);
    EXPECT_EQ(frame->usingModel()->rowCount(), 0);

    // Four cases: SPEED has an address and a reference, NOADDR has a reference but no address,
    // smFlag has no address but an SM name, and IDLE has an address but no reference. Only SPEED
    // may reach the in-use table.
    const PLC_VAR_PTR speed = used("SPEED", "D100", K::Int);
    used("NOADDR", "", K::Int);
    const PLC_VAR_PTR smName = used("smFlag", "", K::Bool);
    auto unused = std::make_shared<PLC_Var>(plc, "IDLE", PLC_DataType(K::Int));
    unused->setAddress("D200");
    plc->globalVars.push_back(unused);
    frame->refreshTables();

    const QStringList addresses = column(frame->systemModel(), frame->systemModel()->addressTitle);
    const QStringList names = column(frame->systemModel(), frame->systemModel()->nameTitle);
    // Without this check the loop below would pass on an empty table.
    EXPECT_FALSE(addresses.isEmpty());
    for (int i = 0; i < addresses.size(); ++i) {
        // The name decides only where the address is empty: smFlag gives the key "SMFLAG" and
        // passes, which is also why the key is put in upper case.
        const QString key = (addresses.at(i).isEmpty() ? names.at(i) : addresses.at(i)).toUpper();
        EXPECT_TRUE(key.startsWith("SM") || key.startsWith("SD")) << key.toStdString();
    }
    EXPECT_TRUE(column(frame->systemModel(), frame->systemModel()->nameTitle).contains("smFlag"));
    // Comparing with a one-entry list rules out NOADDR, IDLE and smFlag at once.
    EXPECT_EQ(column(frame->usingModel(), frame->usingModel()->nameTitle), QStringList({"SPEED"}));
    EXPECT_FALSE(frame->usingModel()->flags(frame->usingModel()->index(0, 0)) & Qt::ItemIsEditable);

    // A comment change shows at once; an address that cannot hold INT removes the row.
    speed->setComment("rpm");
    // The checks follow without a pass through the event loop, so the tables must be current by
    // the time the emit returns.
    emit Global::instance()->sigBroadcastMsg(BroadcastVariablesChanged, QVariant::fromValue(speed));
    EXPECT_EQ(column(frame->usingModel(), frame->usingModel()->descriptionTitle), QStringList({"rpm"}));
    EXPECT_EQ(frame->usingModel()->variableOfRow(0), speed);
    speed->setAddress("M10");
    emit Global::instance()->sigBroadcastMsg(BroadcastVariablesChanged, QVariant::fromValue(speed));
    EXPECT_EQ(frame->usingModel()->rowCount(), 0);
    (void)smName;

    // Menus only on a top-level row.
    frame->systemView()->setCurrentIndex(QModelIndex());
    EXPECT_EQ(frame->systemView()->createContextMenu(), nullptr);
    frame->systemView()->setCurrentIndex(frame->systemModel()->index(0, 0));
    // The test takes over the returned menu, and the unique_ptr deletes it at the end.
    std::unique_ptr<QMenu> menu(frame->systemView()->createContextMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().first()->text(), "Goto Edit");
    saveScreenshot(frame, "screenshots", "program-variables");
}

// "Find usages" on a used variable lists its references in the main window.
TEST_F(ProgramVariables, FindUsagesShowsTheVariablesReferencesInTheMainWindow)
{
    const PLC_VAR_PTR speed = used("SPEED", "D100", K::Int);
    frame->refreshTables();
    CommandWindow window;
    QWidget *before = plc->project->mainWindow;
    plc->project->mainWindow = &window;
    // The menu acts on the current row, so the row has to be chosen before the menu is created.
    frame->usingView()->setCurrentIndex(frame->usingModel()->index(0, 0));
    std::unique_ptr<QMenu> menu(frame->usingView()->createContextMenu());
    ASSERT_NE(menu, nullptr);
    menuEntry(menu.get(), "Find usages")->trigger();
    // The window is local to this test body while the project lives on in the fixture, so the old
    // pointer goes back before the window is destroyed.
    plc->project->mainWindow = before;
    // The list compares shared pointers, so it must hold the very same variable object, not an
    // equal copy.
    EXPECT_EQ(window.referencedVars, QList<PLC_VAR_PTR>{speed});
}

// Here references come from the build itself, not from used(). START is read by the contact and
// IDLE by nothing, so only START may appear as in use.
TEST_F(ProgramVariables, ASuccessfulBuildFillsBothTables)
{
    auto start = std::make_shared<PLC_Var>(plc, "START", PLC_DataType(K::Bool));
    start->setAddress("X0");
    plc->globalVars.push_back(start);
    auto idle = std::make_shared<PLC_Var>(plc, "IDLE", PLC_DataType(K::Bool));
    idle->setAddress("X1");
    plc->globalVars.push_back(idle);
    auto *ladder = dynamic_cast<ldeditsForm *>(plc->mainFrame()->editor());
    ASSERT_NE(ladder, nullptr);
    LDEditbaseForm *network = ladder->networkList().at(0);
    auto *contact = new LdCell(0, 0);
    contact->setOperands({"START"});
    auto *coil = new CoilCell(1, 0);
    coil->setOperands({"Y0"});
    ASSERT_TRUE(network->insertCell(contact));
    ASSERT_TRUE(network->insertCell(coil));
    // Declaring variables and inserting cells leaves both tables empty, so the rows found below
    // must come from the build.
    EXPECT_EQ(frame->systemModel()->rowCount(), 0);
    EXPECT_EQ(frame->usingModel()->rowCount(), 0);

    // An empty text means that the build succeeded. No refreshTables call follows, so the build
    // has to fill the tables.
    ASSERT_EQ(plc->convert(), QString());
    EXPECT_GT(frame->systemModel()->rowCount(), 0);
    const QStringList names = column(frame->usingModel(), frame->usingModel()->nameTitle);
    EXPECT_TRUE(names.contains("START")) << names.join(',').toStdString();
    EXPECT_FALSE(names.contains("IDLE"));
    for (const QString &name : names)
        EXPECT_FALSE(name.toUpper().startsWith("SM") || name.toUpper().startsWith("SD")) << name.toStdString();
}
