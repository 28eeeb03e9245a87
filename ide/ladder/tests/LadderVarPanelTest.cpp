// The variable panel of ladder function blocks and functions: the interface
// is kept in the block's files, and the editor's operations reach the panel.
#include "EditorFixture.h"

#include <frames/commands/LadderPanelCommands.h>
#include <frames/tests/Screenshot.h>
#include <ladder/LDScene.h>
#include <ladder/LadderVarPanel.h>
#include <ladder/UserFunc_Element.h>
#include <project/SubsManager.h>
#include <plcmodel/TypeTable.h>
#include <variables/tables/FBVarTreeModel.h>
#include <variables/tables/FBVarTreeView.h>
#include <variables/panel/LadderVarPanelForm.h>

#include <QAction>
#include <QFile>
#include <QUndoStack>
#include <QTemporaryDir>

namespace {

// Keeps the real variable panel's factory registered for longer than the base fixture lives: it is
// installed before the base set-up and taken out after the base tear-down.
class LadderPanel : public EditorFixture
{
protected:
    void SetUp() override
    {
        // Comes before the base set-up so that an editor opened there or later by openFrame()
        // already finds a panel factory. Swapping the two lines would leave anything the base
        // opens without one.
        installLadderVarPanel();
        EditorFixture::SetUp();
    }
    void TearDown() override
    {
        // The base goes first, so the handler is still registered while the frames are taken down.
        // The handler is process-wide, so unregistering it keeps this panel out of the other test
        // suites.
        EditorFixture::TearDown();
        IdeCommands::makeLadderVarPanel.unregister();
    }
};

// The type is given by name and looked up with findTypeByName(). The kind is the plain number that
// described() prints back, so variable("a", 0, "INT") reads "a 0 INT" there.
PLC_VAR_PTR variable(const char *name, int kind, const char *type)
{
    auto var = std::make_shared<PLC_Var>(nullptr, QString::fromLatin1(name), findTypeByName(QString::fromLatin1(type)));
    var->setKind(kind);
    return var;
}

// Flattens each variable to "name kind type" and keeps the list's order, so one comparison covers
// names, kinds, types and sequence, and a failure prints readable text.
QStringList described(const std::vector<PLC_VAR_PTR> &vars)
{
    QStringList all;
    for (const PLC_VAR_PTR &var : vars)
        all << QStringLiteral("%1 %2 %3").arg(var->name()).arg(var->kind()).arg(var->dataType().toText());
    return all;
}

TEST_F(LadderPanel, TheInterfaceOfABlockIsKeptInItsFilesAndComesBackOnReopening)
{
    // The third row of each expectation has a different source. For type 3 it is a variable the
    // test passes in; for type 4 it is "Main 7 INT", which is not passed in but appears once the
    // return type is set.
    const struct
    {
        int programType;
        const char *returnType;
        QStringList expected;
    } cases[] = {
        {3, nullptr, {"a 0 INT", "b 1 BOOL", "s 3 DINT"}},
        {4, "INT", {"a 0 INT", "b 1 BOOL", "Main 7 INT"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.programType);
        openFrame(c.programType);
        ASSERT_NE(editor->varEditForm(), nullptr);
        std::vector<PLC_VAR_PTR> vars{variable("a", 0, "INT"), variable("b", 1, "BOOL")};
        if (c.programType == 3)
            vars.push_back(variable("s", 3, "DINT"));
        editor->setVariables(vars);
        // Setting the return type is what adds the row named after the block, with kind 7. It
        // follows setVariables() so that the comparison below sees both the given variables and
        // that row.
        if (c.returnType)
            frame->setFcReturnType(findTypeByName(QString::fromLatin1(c.returnType)).kind());
        EXPECT_EQ(described(editor->panelVariables()), c.expected);

        // Declared before the second frame, so it is destroyed after it: the temporary directory
        // is still there for as long as the reopened frame exists.
        QTemporaryDir dir;
        ASSERT_TRUE(frame->saveToFolder(dir.path(), false));
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("QV110/Main_var.xml"))));
        ProgramEditorFrame back(plc.get(), project.get(), c.programType);
        // loadFromFile() receives only the root folder, so the name and the QV110 folder have to
        // be set before it. Together they lead to the files that the first frame wrote below the
        // same root.
        back.setNameAndTitle(QStringLiteral("Main"), QStringLiteral("Main"));
        back.setFolderPath(QStringLiteral("QV110"));
        ASSERT_TRUE(back.loadFromFile(dir.path()));
        ASSERT_NE(back.editor(), nullptr);
        EXPECT_EQ(described(back.editor()->panelVariables()), c.expected);
        // The variables could come back without the ladder itself, so the cast and the count check
        // that the reopened editor is a ladder editor holding its four networks.
        auto *reopened = dynamic_cast<ldeditsForm *>(back.editor());
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->networkList().size(), 4);
    }
}

TEST_F(LadderPanel, DeclarationsReadOnlyAndTextGoThroughThePanel)
{
    openFrame(4);
    // varEditForm() gives a general type. The cast yields null if some other panel was made, and
    // the ASSERT then stops the test before the panel is used.
    auto *panel = dynamic_cast<LadderVarPanelForm *>(editor->varEditForm());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(editor->variablePanel(), panel);
    editor->setVariables({variable("a", 0, "INT")});

    // An undeclared operand of a function becomes a Temp variable of its panel table.
    QString error;
    // The new variable lands behind the given one with kind 4, and that same kind is what puts it
    // under VAR_TEMP in the declaration text checked further down.
    ASSERT_TRUE(editor->declareVariable(QStringLiteral("Speed"), findTypeByName(QStringLiteral("INT")), &error));
    EXPECT_EQ(described(panel->model()->pouVariables()), (QStringList{"a 0 INT", "Speed 4 INT"}));
    // "SPEED" differs from "Speed" only in case and asks for another type. It is still taken as
    // the same name: the call returns false and fills in the error text.
    EXPECT_FALSE(editor->declareVariable(QStringLiteral("SPEED"), findTypeByName(QStringLiteral("BOOL")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(editor->variablesText().contains(QStringLiteral("VAR_TEMP\n    Speed : INT"))) << editor->variablesText().toStdString();

    // The switch is observed at the table view: read-only leaves it with no edit trigger at all,
    // and switching back has to restore at least one.
    editor->setReadOnly(true);
    EXPECT_EQ(panel->tableView()->editTriggers(), QAbstractItemView::NoEditTriggers);
    editor->setReadOnly(false);
    EXPECT_NE(panel->tableView()->editTriggers(), QAbstractItemView::NoEditTriggers);

    frame->resize(900, 600);
    saveScreenshot(frame.get(), QStringLiteral("ladder-screenshots"), QStringLiteral("function-with-variable-panel"));
}

// A panel that declares function block instances of its own (the ladder
// panel's table has no instance section), with the block's variables.
class InstancePanel : public QWidget, public LadderVarPanel
{
public:
    // The class is the widget and the panel interface in one object, so it hands out itself.
    QWidget *panelWidget() override { return this; }
    std::vector<PLC_VAR_PTR> panelVars() const override { return vars; }
    QList<ExtraVarEntry> panelExtraEntries() const override { return entries; }
    // Replaces both lists as a whole; nothing is merged with what the panel held before.
    void setPanelVars(const std::vector<PLC_VAR_PTR> &v, const QList<ExtraVarEntry> &e) override
    {
        vars = v;
        entries = e;
    }
    QString panelDeclarationText() const override { return buildVarDeclarationText(vars, entries); }
    // Loading and saving report success without touching a file, so a frame that opens or saves a
    // block is not stopped by this stand-alone panel.
    bool loadPanelFiles(const QString &, const QString &) override { return true; }
    bool savePanelFiles(const QString &, const QString &) override { return true; }
    void panelCopy() override {}
    void panelCut() override {}
    void panelPaste() override {}
    void panelDelete() override {}
    void setPanelReadOnly(bool) override {}
    void setPanelMonitor(bool) override {}
    void setPanelMonitorValues(const std::vector<PLC_VAR_PTR> &) override {}
    int panelReturnType() const override { return 0; }
    void setPanelReturnType(int) override {}
    int panelPage() const override { return 0; }
    void setPanelPage(int) override {}
    MonitorVarTable *panelMonitorTable() override { return nullptr; }
    void onPanelModifySelection(const std::function<void()> &) override {}
    void setPanelUndoStack(QUndoStack *) override {}

    // Both lists are public because the test fills the instance entries directly, without going
    // through setPanelVars().
    std::vector<PLC_VAR_PTR> vars;
    QList<ExtraVarEntry> entries;
};

class DeclaredInstances : public EditorFixture
{
protected:
    void SetUp() override
    {
        // Every function block gets one; the test's block keeps the first.
        IdeCommands::makeLadderVarPanel.registerHandler([this](ldeditsForm *, const QList<int> &, QUndoStack *) -> LadderVarPanel * {
            auto *made = new InstancePanel;
            // The blocks that the test creates later run through this handler too. Without the
            // check, the pointer would move on to the panel of the block made last.
            if (!panel)
                panel = made;
            return made;
        });
        EditorFixture::SetUp();
    }
    void TearDown() override
    {
        EditorFixture::TearDown();
        IdeCommands::makeLadderVarPanel.unregister();
    }
    // Only observes the first panel made; the fixture does not delete it. It is null until a
    // function block editor has been built, hence the ASSERT right after openFrame(3).
    InstancePanel *panel = nullptr;
};

// A function block's instances: those its panel declares come first, then the
// assistant's pending declarations, then the call boxes; the first of a name
// wins, and a declared instance of a known block is listed and resolves like a
// called one.
TEST_F(DeclaredInstances, ThePanelsComeFirstAndDeclaredInstancesResolve)
{
    openFrame(3);
    ASSERT_NE(panel, nullptr);
    SubsManager *fbs = project->globalManager(3);
    ProgramEditorFrame *motor = fbs->newBlock(QStringLiteral("Motor"), fbs->pathPrefix(), 0, QString());
    ASSERT_NE(motor, nullptr);
    // One input and one output: these are the two members that each collected call has to show
    // below.
    motor->setVariables({variable("IN", 0, "INT"), variable("OUT", 1, "INT")});
    // A declaration names a block that exists; the panel's "pump" still wins over PUMP.
    ASSERT_NE(fbs->newBlock(QStringLiteral("Other"), fbs->pathPrefix(), 0, QString()), nullptr);

    QString error;
    ASSERT_TRUE(editor->aiApplyVariablesSt(
        nullptr, QStringLiteral("VAR\n    PUMP : Other;\n    valve : Motor;\n    spare : Motor;\nEND_VAR"), &error))
        << error.toStdString();
    // Three kinds of entry: a known block, a type that no block has, and a blank name. The first
    // is listed and resolved, the second is listed but not resolved, and the third turns up in
    // neither list.
    panel->entries = {{QString(), QStringLiteral("Motor"), QStringLiteral("pump")},
                      {QString(), QStringLiteral("Nowhere"), QStringLiteral("ghost")},
                      {QString(), QStringLiteral("Motor"), QStringLiteral("  ")}};
    // Puts a finished call box straight into the given network's scene. The ports are built from
    // Motor's variables, and the comment makes it visible later which entries came from a box.
    const auto callBox = [&](const char *instance, int network) {
        auto *cell = new CallBoxCell(0, 1, 0, 4, 2);
        cell->userFunInfo->funpath = motor->fullPath(true);
        cell->userFunInfo->instname = QString::fromLatin1(instance);
        cell->rebuildPorts(motor->variables());
        cell->setComment(QStringLiteral("box %1").arg(QString::fromLatin1(instance)));
        net(network)->ldScene()->addElement(cell);
    };
    callBox("VALVE", 1);
    callBox("drum", 2);
    callBox("hidden", 4);
    // Excluding the network takes its box out of the listing, so "hidden" must not appear in any
    // expectation below.
    net(4)->setExcluded(true);

    // Prints an entry as name:type:comment. An entry without a comment therefore ends in a colon,
    // as in "pump:Motor:".
    const auto listed = [](const QList<ExtraVarEntry> &entries) {
        QStringList all;
        for (const ExtraVarEntry &e : entries)
            all << QStringLiteral("%1:%2:%3").arg(e.name, e.typeText, e.comment);
        return all;
    };
    EXPECT_EQ(listed(editor->program()->callBoxInstanceEntries()), (QStringList{"VALVE:Motor:box VALVE", "drum:Motor:box drum"}));
    // The declaration reader gives its instances in name order.
    const QStringList expected{"pump:Motor:", "ghost:Nowhere:", "spare:Motor:", "valve:Motor:", "drum:Motor:box drum"};
    // Traced: the panel gives pump and ghost. Of the pending PUMP, spare and valve, PUMP loses to
    // the panel's pump. Of the boxes, VALVE loses to the pending valve and only drum is new. Names
    // are compared without regard to case.
    EXPECT_EQ(listed(editor->instanceVarEntries()), expected);
    // The assistant reads them as the block's declarations.
    const QString read = editor->aiReadContent(nullptr, 1, 0).content;
    EXPECT_TRUE(read.contains(QStringLiteral("pump : Motor;"))) << read.toStdString();
    EXPECT_FALSE(read.contains(QStringLiteral("PUMP : Other;")));

    QStringList collected;
    // The order differs from the listing above: called instances come first, then those that are
    // only declared. The box VALVE stands for valve as well, and ghost is missing because its type
    // names no block. The "+" marks a call that has a record.
    for (const BlockCall &c : collectBlockCalls(project.get(), editor->program())) {
        collected << QStringLiteral("%1%2").arg(c.instanceName, c.info ? "+" : "");
        EXPECT_EQ(c.block, motor) << c.instanceName.toStdString();
        EXPECT_EQ(c.members.size(), 2u) << c.instanceName.toStdString();
    }
    EXPECT_EQ(collected, (QStringList{"VALVE+", "drum+", "pump+", "spare+"}));

    // A declared instance without a call box has one call record for good.
    QStringList calls;
    for (const BlockCall &c : editor->blockCalls())
        calls << c.instanceName;
    EXPECT_EQ(calls, (QStringList{"VALVE", "drum", "pump", "spare"}));
    // Index 2 is pump, the first instance without a box. Asking again below has to return the same
    // shared record, not a new one with equal contents.
    const std::shared_ptr<userFunInfo> pump = editor->blockCalls().at(2).info;
    ASSERT_NE(pump, nullptr);
    EXPECT_TRUE(pump->isFB);
    EXPECT_EQ(pump->funpath, motor->fullPath(true));
    EXPECT_EQ(editor->blockCalls().at(2).info, pump);

    // Pending declarations that the panel or a call box now holds are dropped.
    editor->program()->settlePendingInstances();
    EXPECT_EQ(listed(editor->pendingInstanceDecls()), QStringList{"spare:Motor:"});
}

} // namespace

// The panel's edits and the networks' edits are undone from one place: the
// block's stack that the tool bar's Undo and Redo and their keys act on.
TEST_F(LadderPanel, PanelEditsGoOnTheStackTheToolBarUndoes)
{
    openFrame(3);
    auto *panel = dynamic_cast<LadderVarPanelForm *>(editor->varEditForm());
    ASSERT_NE(panel, nullptr);
    // Comparing pointers proves that panel, table model and editor share one stack, not three that
    // happen to be in the same state.
    EXPECT_EQ(panel->undoStack(), editor->undoStack());
    EXPECT_EQ(panel->model()->undoStack, editor->undoStack());
    QAction *undo = nullptr;
    // The undo action is found by the platform's standard undo key, so the test uses the very
    // action that carries the shortcut.
    for (QWidget *bar : frame->toolBars()) {
        for (QAction *a : bar->actions()) {
            if (a->shortcut() == QKeySequence(QKeySequence::Undo))
                undo = a;
        }
    }
    ASSERT_NE(undo, nullptr);
    const int sections = panel->model()->rowCount();
    // Removing a section takes away one top-level row, which is why rowCount() without a parent
    // drops by exactly one and comes back by one after the undo.
    panel->model()->removeSection(3);
    ASSERT_EQ(panel->model()->rowCount(), sections - 1);
    // Triggering a disabled action does nothing, so this ASSERT tells an edit that never reached
    // the stack apart from an undo that failed.
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(panel->model()->rowCount(), sections);
}
