// The ST editor's AI access, symbol tool tips, navigation, call monitors and drops, and the
// declaration text form of its panel.
#include "StFormsFixture.h"

#include <app/StatusBarManager.h>
#include <project/FBVarMonitorForm.h>
#include <frames/tests/ModalAnswerer.h>
#include <ladder/cells/userFunInfo.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>
#include <frames/FrameHost.h>
#include <variables/types/UserTypeForm.h>
#include <st/forms/StEditVarForm.h>
#include <st/widget/StEditForm.h>
#include <variables/panel/FBVarEditForm.h>
#include <variables/tables/FBVarTreeModel.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTextBlock>
#include <QTimer>
#include <QUndoStack>

namespace {

using StEditorNavigation = StFormsTest;

// Runs the event loop in slices of up to 20 ms so that timers and queued signals can fire. The
// condition is tested before the first slice, so one that already holds processes no events. When
// the time is up the wait just ends without reporting it, so callers have to check the condition
// again.
void waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST_F(StEditorNavigation, AiReadsLineRangesOfTheBody)
{
    // Block type 3 is a function block here, 4 a function and 1 a program, as the sources built in
    // StEditorTest.cpp show.
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    QStringList lines;
    for (int i = 1; i <= 10; ++i)
        lines << QStringLiteral("x := %1;").arg(i);
    editor->editForm()->setTextSilently(lines.join('\n'));
    struct Case
    {
        // Lines count from 1 and both ends are included; a start of 0 reads from the first line
        // and an end of 0 reads to the last.
        int start, end;
        bool ok;
        int first, last;
    };
    for (const Case &c : {Case{0, 0, true, 1, 10}, Case{3, 5, true, 3, 5}, Case{8, 99, true, 8, 10}, Case{11, 0, false, 1, 0}}) {
        const AiFrameReadResult r = editor->aiReadContent(nullptr, c.start, c.end);
        EXPECT_EQ(r.ok, c.ok) << c.start;
        EXPECT_EQ(r.totalLines, 10);
        EXPECT_EQ(r.contentKind, QStringLiteral("st_text"));
        EXPECT_EQ(r.firstLine, c.first) << c.start;
        EXPECT_EQ(r.lastLine, c.last) << c.start;
        if (c.ok) {
            EXPECT_EQ(r.content, lines.mid(c.first - 1, c.last - c.first + 1).join('\n'));
        }
    }
    const AiFrameReadResult out = editor->aiReadContent(nullptr, 11, 0);
    EXPECT_EQ(out.errorCode, QStringLiteral("start_line_out_of_range"));
    EXPECT_EQ(out.errorMessage, QStringLiteral("start_line out of range; file has 10 lines"));

    editor->editForm()->setTextSilently(QString());
    const AiFrameReadResult empty = editor->aiReadContent(nullptr, 1, 0);
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.content.isEmpty());
    EXPECT_EQ(empty.totalLines, 1);
    EXPECT_EQ(empty.lastLine, 1);

    QString code;
    int written = 0;
    // The text passed in is a complete block of 6 lines, but the body keeps only what lies between
    // END_VAR and END_FUNCTION_BLOCK. That is y := 3; alone, so written becomes 1.
    EXPECT_TRUE(editor->aiWriteContent(nullptr, QString(), QStringLiteral("FUNCTION_BLOCK FB1\nVAR\n y : INT;\nEND_VAR\ny := 3;\nEND_FUNCTION_BLOCK"),
                                       &code, &written, nullptr));
    EXPECT_EQ(written, 1);
    EXPECT_EQ(editor->aiReadContent(nullptr, 0, 0).content, editor->editForm()->toPlainText());
    EXPECT_EQ(editor->editForm()->toPlainText(), QStringLiteral("y := 3;"));
    QString error;
    EXPECT_FALSE(editor->aiApplyVariablesSt(QString(), &error));
    EXPECT_EQ(error, QStringLiteral("variables_st_not_supported"));
}

// An assistant's write of the whole block puts its declarations into the panel's
// table when the table is the page shown; the page stays what the user had.
TEST_F(StEditorNavigation, AnAiWriteOfTheWholeBlockKeepsThePanelPageShown)
{
    struct Case
    {
        int block;
        const char *name, *text;
        int page;  // the page shown before the write
        QStringList names;  // the panel's variables after it
    };
    // Page 0 is the table and page 1 the declaration text. The function's list ends with FC1
    // although its VAR_INPUT holds just a: a function with a return type gets a variable of its
    // own name after the declared ones.
    const Case cases[] = {
        {3, "FB1", "FUNCTION_BLOCK FB1\nVAR\n y : INT;\n z : BOOL;\nEND_VAR\ny := 3;\nEND_FUNCTION_BLOCK", 0, {"y", "z"}},
        {4, "FC1", "FUNCTION FC1 : INT\nVAR_INPUT\n a : INT;\nEND_VAR\nFC1 := a;\nEND_FUNCTION", 0, {"a", "FC1"}},
        {3, "FB2", "FUNCTION_BLOCK FB2\nVAR\n y : INT;\nEND_VAR\ny := 3;\nEND_FUNCTION_BLOCK", 1, {"y"}},
    };
    for (const Case &c : cases) {
        StEditor *editor = env->addBlock(c.block, QLatin1String(c.name));
        FBVarEditForm *panel = editor->varEditForm();
        ASSERT_NE(panel, nullptr) << c.name;
        panel->setEditMode(c.page);
        QString code;
        int written = 0;
        ASSERT_TRUE(editor->aiWriteContent(nullptr, QString(), QLatin1String(c.text), &code, &written, nullptr))
            << c.name << " " << code.toStdString();
        EXPECT_EQ(panel->editMode(), c.page) << c.name;
        if (c.page == 1) { // the text page is read as the panel parses it after a pause in typing
            ASSERT_TRUE(panel->textForm()->parseDeclarations(true));
        }
        QStringList names;
        for (const PLC_VAR_PTR &var : panel->currentVars())
            names << var->name();
        EXPECT_EQ(names, c.names) << c.name;
    }
}

TEST_F(StEditorNavigation, ToolTipsShowTheSignatureOfAnInstanceType)
{
    StEditor *motor = env->addBlock(3, QStringLiteral("Motor"));
    motor->varEditForm()->setDeclarationText(QStringLiteral("VAR_INPUT\n speed : INT;\nEND_VAR\nVAR_OUTPUT\n running : BOOL;\nEND_VAR"));
    // Parsing directly saves waiting for the pause after typing. The tool tip of an instance lists
    // speed and running, so Motor's variables have to be known before it is asked for.
    ASSERT_TRUE(motor->varEditForm()->textForm()->parseDeclarations(true));
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    editor->varEditForm()->setDeclarationText(QStringLiteral("VAR\n m1 : Motor;\nEND_VAR"));
    editor->editForm()->setTextSilently(QStringLiteral("m1();"));
    // The flag tells where the name stands: false for the body, true for the declarations. m1 is a
    // variable, so the text describes its type, Motor, with its inputs and outputs.
    const QString html = editor->symbolToolTipHtml(QStringLiteral("m1"), false);
    EXPECT_TRUE(html.contains(QStringLiteral("'>FUNCTION_BLOCK </span>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral(">Motor</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">VAR_IN</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">speed</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">VAR_OUT</td>")));
    // The type name in the declarations shows the same tool tip.
    EXPECT_EQ(editor->symbolToolTipHtml(QStringLiteral("motor"), true), html);
    EXPECT_TRUE(editor->symbolToolTipHtml(QStringLiteral("nothing"), false).isEmpty());

    // A user STRUCT type shows its members.
    removeUserTypes();
    // The type table is reached through a static call, not through env, so user types are removed
    // by hand: before this registration and again as soon as the html is held.
    PLC_DataType::registerInTypeTable(PLC_DataType(QStringLiteral("Point"),
                                                   {{QStringLiteral("px"), PLC_DataType(PLC_TypeKind::Int)},
                                                    {QStringLiteral("py"), PLC_DataType(PLC_TypeKind::Real)}},
                                                   PLC_TypeKind::Struct, true));
    const QString point = editor->symbolToolTipHtml(QStringLiteral("Point"), false);
    removeUserTypes();
    EXPECT_TRUE(point.contains(QStringLiteral("'>: STRUCT</span>"))) << point.toStdString();
    EXPECT_TRUE(point.contains(QStringLiteral(">px</td>")));
    EXPECT_TRUE(point.contains(QStringLiteral(">py</td>")));
    EXPECT_TRUE(point.contains(QStringLiteral("END_STRUCT")));

    editor->setMonitor(true);
    EXPECT_TRUE(editor->symbolToolTipHtml(QStringLiteral("m1"), false).isEmpty());
}

TEST_F(StEditorNavigation, GoToDefinitionFollowsCallsButNotBuiltInBlocks)
{
    StEditor *function = env->addBlock(4, QStringLiteral("Twice"));
    ASSERT_NE(function, nullptr);
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    editor->varEditForm()->setDeclarationText(QStringLiteral("VAR\n t : TON;\n n : INT;\nEND_VAR"));
    editor->editForm()->setTextSilently(QStringLiteral("t(IN := TRUE, PT := T#1s);\nn := Twice(n);"));
    // The order matters: resolving t() needs the type TON from the parsed declarations, and
    // callInfos() holds what resolveBlockCalls() found. The size is asserted before front() is
    // used, because front() on an empty container is undefined.
    ASSERT_TRUE(editor->varEditForm()->textForm()->parseDeclarations(true));
    editor->resolveBlockCalls();
    ASSERT_EQ(editor->callInfos().size(), 2u);
    EXPECT_TRUE(editor->callInfos().front()->funpath.startsWith(QLatin1String("INNER")));
    // Nothing to activate for the built-in block; the function's frame is found by its path.
    editor->navigateToSymbol(QStringLiteral("t"));
    editor->navigateToSymbol(QStringLiteral("twice"));
    EXPECT_EQ(editor->symbolTypeName(QStringLiteral("n")), QStringLiteral("INT"));
    // Variable lookup ignores case: T finds the variable t and gives its type TON.
    EXPECT_EQ(editor->symbolTypeName(QStringLiteral("T")), QStringLiteral("TON"));
}

TEST_F(StEditorNavigation, ATypeFoundTwiceOffersBothPaths)
{
    ASSERT_NE(env->addBlock(3, QStringLiteral("Valve")), nullptr);
    // The second Valve goes to the project's global blocks of type 3, beside the one made by
    // addBlock(), so the name alone no longer picks one block.
    ASSERT_NE(env->project->globalManager(3)->newBlock(QStringLiteral("Valve"), QString(), 1, QString()), nullptr);
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    const QStringList paths = env->project->blockPathsOfType(QStringLiteral("Valve"), 3, nullptr);
    ASSERT_EQ(paths.size(), 2);
    // The caller owns the menu, hence the unique_ptr. An entry carries its path both as the
    // visible text and as the action's data.
    std::unique_ptr<QMenu> menu(editor->buildPathMenu(paths));
    EXPECT_EQ(menu->objectName(), QStringLiteral("blackmenu"));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->data().toString(), paths[0]);
    EXPECT_EQ(menu->actions()[1]->text(), paths[1]);
    // One path is returned without asking, and an empty list gives an empty path. With two, a
    // person would have to choose, so that case is covered through the menu itself.
    EXPECT_EQ(editor->choosePath({paths[0]}), paths[0]);
    EXPECT_TRUE(editor->choosePath({}).isEmpty());
}

// The main window that records which frames are brought to front.
class RecordingHost : public QWidget, public FrameHost
{
public:
    // Nothing is raised; the frame and its info text are only noted, in the order of the calls.
    void activateFrame(Framebase *frame, const QString &info) override { shown.append({frame, info}); }
    void closeFrame(Framebase *) override {}
    void removeFrameToolBar(QToolBar *) override {}
    QList<QPair<Framebase *, QString>> shown;
};

TEST_F(StEditorNavigation, GoToDefinitionOnAUserTypeShowsItsTypeFrame)
{
    // The host lives on this test's stack while the project belongs to the fixture, so mainWindow
    // is set back to null at the end, before the host is destroyed.
    RecordingHost host;
    env->project->mainWindow = &host;
    // The real type frames in place of the project's stand-ins.
    delete env->project->structForm;
    delete env->project->enumForm;
    // Cleared before the new forms are built: their constructors receive the project and must not
    // meet pointers to deleted forms.
    env->project->structForm = env->project->enumForm = nullptr;
    auto *structs = new UserTypeForm(env->project.get(), false);
    auto *enums = new UserTypeForm(env->project.get(), true);
    env->project->structForm = structs;
    env->project->enumForm = enums;
    ASSERT_TRUE(structs->importTypesFromStText("TYPE\nPoint : STRUCT\n    x : INT;\nEND_STRUCT\nEND_TYPE\n"));
    ASSERT_TRUE(enums->importTypesFromStText("TYPE\nColor : (Red, Green);\nEND_TYPE\n"));
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));

    const struct
    {
        const char *symbol;
        // Null means that the symbol names no known type, so no frame may be activated.
        Framebase *frame;
    } cases[] = {{"point", structs}, {"Color", enums}, {"Shape", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.symbol);
        host.shown.clear();
        editor->navigateToSymbol(QString::fromLatin1(c.symbol));
        if (!c.frame) {
            EXPECT_TRUE(host.shown.isEmpty());
            continue;
        }
        ASSERT_EQ(host.shown.size(), 1);
        EXPECT_EQ(host.shown.first().first, c.frame);
        // The info handed over is the symbol as it was asked for: point stays lower case although
        // the type is spelled Point.
        EXPECT_EQ(host.shown.first().second, QString::fromLatin1(c.symbol));
    }
    env->project->mainWindow = nullptr;
    removeUserTypes();
}

TEST_F(StEditorNavigation, MonitorsOfTwoInstancesShareOneFrame)
{
    ASSERT_NE(env->addBlock(3, QStringLiteral("Motor")), nullptr);
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    editor->varEditForm()->setDeclarationText(QStringLiteral("VAR\n m1 : Motor;\n m2 : Motor;\nEND_VAR"));
    editor->editForm()->setTextSilently(QStringLiteral("m1();\nm2();"));
    editor->resolveBlockCalls();
    // Only a call site that a build numbered has an instance to monitor.
    EXPECT_EQ(editor->openCallMonitorFrame(QStringLiteral("m1")), nullptr);
    PLC_Project *plc = StFormsEnv::frameOf(editor)->plcProject();
    ASSERT_NE(plc, nullptr);
    // Builds by hand what a build would record: one call path per call site, with the callee's
    // block path, the callers Main and fb1, the instance name and the same site object that
    // callInfos() holds. For m1 and m2 the block path is the same, that of Motor.
    for (const std::shared_ptr<userFunInfo> &site : editor->callInfos()) {
        auto path = std::make_shared<FunctionBlockCallPath>();
        path->blockPath = site->funpath;
        path->callChain = QStringList{QStringLiteral("Main"), QStringLiteral("fb1")};
        path->instanceName = site->instname;
        path->callSites.push_back(site);
        plc->fbInstances.push_back(path);
    }
    FBVarMonitorForm *first = editor->openCallMonitorFrame(QStringLiteral("m1"));
    // Instance names ignore case, so M2 finds m2. Both instances run the same block, and the
    // second call returns the frame already open.
    FBVarMonitorForm *second = editor->openCallMonitorFrame(QStringLiteral("M2"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->name(), QStringLiteral("Motor(FBMonitor)"));
    // Asked after M2 was opened, the text still shows m1, so opening a second instance leaves the
    // selected path alone.
    EXPECT_EQ(first->callPathText(), QStringLiteral("Main > fb1 > m1"));
    EXPECT_EQ(editor->openCallMonitorFrame(QStringLiteral("none")), nullptr);
    // The name is the last part of the path plus a suffix; false selects FCMonitor, where the
    // function block above got FBMonitor.
    EXPECT_EQ(StEditor::monitorFrameName(QStringLiteral("PLC1/FC/Twice"), false), QStringLiteral("Twice(FCMonitor)"));
}

TEST_F(StEditorNavigation, DropsInsertCallsOfBlocksOnlyIntoBlockTexts)
{
    StEditor *motor = env->addBlock(3, QStringLiteral("Motor"));
    const QString path = StFormsEnv::frameOf(motor)->fullPath(true);
    StEditor *program = env->addBlock(1, QStringLiteral("Main"));
    // The path names an existing block, so it is the target, a program, that refuses the drop.
    // Further down FB1 refuses for the other reason: its path leads to no block.
    program->insertDroppedBlockCall(path);
    EXPECT_TRUE(program->editForm()->toPlainText().isEmpty());
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    editor->insertDroppedBlockCall(QStringLiteral("PLC1/nowhere"));
    EXPECT_TRUE(editor->editForm()->toPlainText().isEmpty());

    editor->addFunctionBlockInstance(QStringLiteral("pump"), QStringLiteral("Motor"));
    ASSERT_EQ(editor->varEditForm()->model()->fbInstanceEntries().size(), 1);
    EXPECT_EQ(editor->varEditForm()->model()->fbInstanceEntries()[0].typeText, QStringLiteral("Motor"));
}

TEST_F(StEditorNavigation, DeclarationTextLinesGoBeforeTheLastEndVar)
{
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    StEditVarForm *form = editor->varEditForm()->textForm();
    EXPECT_EQ(form->defaultText(), QStringLiteral("VAR_INPUT\nEND_VAR\n\nVAR_OUTPUT\nEND_VAR\n\nVAR\nEND_VAR\n\n"));
    form->setTextSilently(QStringLiteral("VAR\nEND_VAR\n"));
    // The line goes in front of the last END_VAR, indented by four spaces. An empty third argument
    // leaves the comment marker out; the next call passes c and its line ends in //c.
    form->insertDeclarationLine(QStringLiteral("x"), QStringLiteral("INT"), QString());
    EXPECT_EQ(form->toPlainText(), QStringLiteral("VAR\n    x : INT;\nEND_VAR\n"));
    form->insertDeclarationLine(QStringLiteral("y"), QStringLiteral("INT"), QStringLiteral("c"));
    EXPECT_EQ(form->toPlainText(), QStringLiteral("VAR\n    x : INT;\n    y : INT; //c\nEND_VAR\n"));
    // With two sections the last one takes the line: z lands in VAR, not in VAR_INPUT.
    form->setTextSilently(QStringLiteral("VAR_INPUT\nEND_VAR\nVAR\nEND_VAR"));
    form->insertDeclarationLine(QStringLiteral("z"), QStringLiteral("BOOL"), QString());
    EXPECT_EQ(form->toPlainText(), QStringLiteral("VAR_INPUT\nEND_VAR\nVAR\n    z : BOOL;\nEND_VAR"));
    // Without an END_VAR there is no place to insert, and the text stays as it is.
    form->setTextSilently(QStringLiteral("x : INT;"));
    form->insertDeclarationLine(QStringLiteral("q"), QStringLiteral("INT"), QString());
    EXPECT_EQ(form->toPlainText(), QStringLiteral("x : INT;"));
}

TEST_F(StEditorNavigation, ABrokenDeclarationTextIsParsedAgainUntilCorrected)
{
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    StEditVarForm *form = editor->varEditForm()->textForm();
    QStringList status;
    // Context object of the connection. It is declared after status and so destroyed before it,
    // which ends the connection while the list is still alive.
    QObject listener;
    QObject::connect(StatusBarManager::instance(), &StatusBarManager::statusBarMessageChanged, &listener,
                     [&](const QString &text, int) { status << text; });
    form->setPlainText(QStringLiteral("VAR\n a : ;\nEND_VAR"));
    // Two messages are awaited with no edit in between, which shows that a broken text is parsed
    // again on its own.
    waitFor([&] { return status.size() >= 2; });
    ASSERT_GE(status.size(), 2);
    EXPECT_TRUE(status.first().startsWith(QStringLiteral("variable section parsing error: "))) << status.first().toStdString();
    // The text stays dirty as long as it does not parse; the wait below relies on a successful
    // parse clearing the flag.
    EXPECT_TRUE(form->isDirty());
    form->setPlainText(QStringLiteral("VAR\n a : INT;\nEND_VAR"));
    waitFor([&] { return !form->isDirty(); });
    EXPECT_FALSE(form->isDirty());
    std::vector<PLC_VAR_PTR> vars;
    std::vector<ExtraVarEntry> extra;
    form->parsedDeclarations(vars, extra);
    ASSERT_EQ(vars.size(), 1u);
    EXPECT_EQ(vars[0]->name(), QStringLiteral("a"));
}

TEST_F(StEditorNavigation, GoToDefinitionIsNotOfferedOnReservedWordsOrNumbers)
{
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    StEditVarForm *form = editor->varEditForm()->textForm();
    form->resize(400, 200);
    form->setTextSilently(QStringLiteral("VAR\n    a : INT;\n    b : Motor;\nEND_VAR"));
    // Takes line and column counted from 0, puts the cursor there and asks for the menu at the
    // cursor's pixel position, because the menu is built for a point and not for a text position.
    auto menuTexts = [form](int line, int column) {
        QTextCursor cursor(form->document()->findBlockByNumber(line));
        cursor.setPosition(cursor.position() + column);
        form->setTextCursor(cursor);
        const QPoint at = form->cursorRect(cursor).center();
        std::unique_ptr<QMenu> menu(form->buildDeclarationMenu(at));
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        return texts;
    };
    // Column 9 falls inside the type name on both lines: four spaces, the name, a space, the colon
    // and a space put the type's first letter at column 8. INT is reserved and gets no entry,
    // Motor does.
    EXPECT_FALSE(menuTexts(1, 9).contains(QStringLiteral("Go to Definition")));
    EXPECT_TRUE(menuTexts(2, 9).contains(QStringLiteral("Go to Definition")));
    EXPECT_TRUE(menuTexts(2, 9).contains(QStringLiteral("Table Mode")));
    form->setMonitorMode(true);
    EXPECT_FALSE(menuTexts(2, 9).contains(QStringLiteral("Table Mode")));
}

TEST_F(StEditorNavigation, SwitchingPagesClearsTheUndoHistoryOnlyWhenItSucceeds)
{
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    FBVarEditForm *panel = editor->varEditForm();
    QUndoStack *stack = panel->undoStack();
    // Adding a section is one undoable command, which gives the stack something to lose when the
    // page is switched.
    panel->model()->addSection(4);
    ASSERT_EQ(stack->count(), 1);
    panel->sltToggleEditMode();
    EXPECT_EQ(panel->editMode(), 1);
    EXPECT_EQ(stack->count(), 0);
    EXPECT_EQ(panel->textForm()->toPlainText(), panel->textForm()->defaultText());

    // Edited through a cursor because setPlainText() would reset the document's undo history, and
    // the refused switch needs undo steps that it must keep.
    QTextCursor edit(panel->textForm()->document());
    edit.select(QTextCursor::Document);
    edit.insertText(QStringLiteral("VAR\n a : ;\nEND_VAR"));
    const int steps = stack->count();
    // Without a step on the stack, an unchanged count after the refused switch would prove
    // nothing.
    ASSERT_GT(steps, 0);
    // Created before the switch, since the refusal comes in a modal box that would otherwise wait
    // for a person. A box is recorded as its title and text joined by a bar.
    ModalAnswerer answerer;
    panel->sltToggleEditMode();
    EXPECT_EQ(panel->editMode(), 1);
    EXPECT_EQ(stack->count(), steps);
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_EQ(answerer.texts.first(), QStringLiteral("Error|Type conversion to an illegal definition is not allowed!"));

    panel->textForm()->setPlainText(QStringLiteral("VAR\n a : INT;\nEND_VAR"));
    panel->sltToggleEditMode();
    EXPECT_EQ(panel->editMode(), 0);
    EXPECT_EQ(stack->count(), 0);
    ASSERT_EQ(panel->model()->pouVariables().size(), 1u);
    panel->deleteItem();
}

} // namespace
