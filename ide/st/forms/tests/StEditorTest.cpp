// The ST program editor in its program block frame: its POU text forms, its file, its
// variable panel and splitter, locations and the undo actions.
#include "StFormsFixture.h"

#include <project/SubsManager.h>

#include <foundation/files/FileBytes.h>
#include <frames/VarPanelSplitter.h>
#include <ladder/cells/userFunInfo.h>
#include <plcmodel/TypeTable.h>
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/Screenshot.h>
#include <st/forms/StEditFCForm.h>
#include <st/forms/StEditVarForm.h>
#include <st/widget/StEditForm.h>
#include <variables/panel/FBVarEditForm.h>
#include <variables/tables/FBVarTreeModel.h>
#include <variables/tables/FBVarTreeView.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>
#include <QUndoStack>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <TestScreenshots.h>

namespace {

// Adds the helpers for tests that need a visible, focused editor. Blocks come from the env of
// StFormsTest; a test that needs an untouched project or a second one builds its own StFormsEnv.
class StEditorTest : public StFormsTest
{
protected:
    // Waits for the deferred steps of the editor (0 ms timers) to run.
    static void settle()
    {
        // Several passes are made because the handler of one 0 ms timer may start another or post
        // further events, which a single pass need not reach.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    static void setBody(StEditor *editor, const QString &text) { editor->editForm()->setTextSilently(text); }

    // A new block of the type shown in its active frame, its body text focused.
    StEditor *openFocused(int programType, const QString &name)
    {
        // The order matters: a widget gets the keyboard focus only in an active window, so the
        // frame is shown and activated first and the events are processed before setFocus(). The
        // second settle() lets the focus change arrive, after which key presses and the undo
        // action go to the body.
        StEditor *editor = env->addBlock(programType, name);
        ProgramEditorFrame *frame = StFormsEnv::frameOf(editor);
        frame->resize(800, 600);
        frame->show();
        QApplication::setActiveWindow(frame);
        settle();
        editor->editForm()->setFocus();
        settle();
        return editor;
    }
};

TEST_F(StEditorTest, CompleteSourceOfEachPouKindAndItsLineOffset)
{
    struct Case
    {
        int programType;
        // The value 0xffff stands for no return type; the loop then leaves the function as it was
        // created.
        int returnKind;
        QString declarations;
        QString source;
        // Number of lines of the full source that come before the body.
        int lineOffset;
    };
    // The offsets follow from the sources: a function block has its header, two declaration lines
    // and an empty line before the body, which makes 4. A function has no empty line there, which
    // makes 3. A program has its header and two empty lines, again 3.
    const Case cases[] = {
        {3, 0xffff, "VAR\nEND_VAR", "FUNCTION_BLOCK P\nVAR\nEND_VAR\n\nx := 1;\nEND_FUNCTION_BLOCK\n", 4},
        {4, 0xffff, "VAR\nEND_VAR", "FUNCTION P\nVAR\nEND_VAR\nx := 1;\nEND_FUNCTION\n", 3},
        {4, 8, "VAR\nEND_VAR", "FUNCTION P : INT\nVAR\nEND_VAR\nx := 1;\nEND_FUNCTION\n", 3},
        {1, 0xffff, QString(), "PROGRAM P\n\n\nx := 1;\nEND_PROGRAM\n", 3},
    };
    for (const Case &c : cases) {
        // A new environment per case, so that the blocks can all be named P.
        StFormsEnv fresh;
        StEditor *editor = fresh.addBlock(c.programType, QStringLiteral("P"));
        ASSERT_NE(editor, nullptr);
        if (c.returnKind != 0xffff)
            editor->setReturnType(c.returnKind);
        // A program has no variable panel, so the pointer is null for the last case.
        if (editor->varEditForm())
            editor->varEditForm()->setDeclarationText(c.declarations);
        setBody(editor, QStringLiteral("x := 1;"));
        EXPECT_EQ(editor->fullSourceText(), c.source) << c.programType;
        EXPECT_EQ(editor->editForm()->lineOffset(), c.lineOffset) << c.programType;
        EXPECT_EQ(editor->bodyStartLine(), c.lineOffset + 1);
    }
}

TEST_F(StEditorTest, FunctionBlockFileHasNoBomEndsWithItsEndLineAndReopensTheSame)
{
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    ASSERT_NE(editor, nullptr);
    const QString declarations = QStringLiteral("VAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\nEND_VAR");
    editor->varEditForm()->setDeclarationText(declarations);
    setBody(editor, QStringLiteral("b := a * 2 + 1;"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/FB1.st"));
    // A longer file is replaced as a whole.
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    // The old file has 4096 bytes, far more than the new text. A save that wrote over it without
    // truncating would leave a tail of x behind, which the comparison of the bytes below would
    // show.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(4096, 'x'));
    old.close();
    editor->save(path, false);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("FUNCTION_BLOCK FB1\n")) << bytes.toStdString();
    // The file is the full source in UTF-8 plus one more newline. As the full source already ends
    // with a newline, the file ends with an empty line.
    EXPECT_EQ(bytes, (editor->fullSourceText() + QLatin1Char('\n')).toUtf8());
    EXPECT_TRUE(bytes.contains("\nEND_FUNCTION_BLOCK\n"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));

    // Emptied first, so that the checks below see what open() read and not what was still in the
    // editor. Opening has to split the file again into the panel's declarations and the body.
    editor->clear();
    editor->open(path);
    EXPECT_EQ(editor->declarationText(), declarations);
    EXPECT_EQ(editor->editForm()->toPlainText(), QStringLiteral("b := a * 2 + 1;"));
    const std::vector<PLC_VAR_PTR> vars = editor->panelVariables();
    ASSERT_EQ(vars.size(), 2u);
    EXPECT_EQ(vars[0]->name(), QStringLiteral("a"));
    EXPECT_EQ(vars[1]->kind(), PLC_VarKind::Output);
    // Read back and saved again, the file keeps its bytes.
    editor->save(path, false);
    // The extra newline at the end must not be taken into the body on reading, or the file would
    // grow with each save.
    QByteArray again;
    ASSERT_TRUE(readFileBytes(path, again));
    EXPECT_EQ(again, bytes);
}

TEST_F(StEditorTest, FailedSaveIsReportedAndKeepsTheFileOnDisk)
{
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("FB1.st"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("FUNCTION_BLOCK FB1\nEND_FUNCTION_BLOCK\n");
    old.close();
    // A file size limit makes the write fail part way, as a full disk would.
    ModalAnswerer answerer;
    // The 200 lines come to almost 1900 bytes, well over the limit of 512 bytes set below, so the
    // write cannot finish.
    QStringList body;
    for (int i = 0; i < 200; ++i)
        body << QStringLiteral("x := %1;").arg(i);
    setBody(editor, body.join('\n'));
    ProgramEditorFrame *frame = StFormsEnv::frameOf(editor);
    ASSERT_NE(frame, nullptr);
    const QString base = dir.filePath(QStringLiteral("project"));
    // A good save made before the limit is set. Its bytes are what the failed save later has to
    // leave in place.
    ASSERT_TRUE(frame->saveToFolder(base, false));
    const QString framePath = base + QLatin1Char('/') + frame->filePath();
    QFile framed(framePath);
    ASSERT_TRUE(framed.open(QIODevice::ReadOnly));
    const QByteArray saved = framed.readAll();
    framed.close();
    {
        // By default this signal ends the process when a write passes the file size limit.
        // Ignored, it lets the write fail with an error that the editor can handle.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        // Only the soft limit is lowered. The hard limit stays as it was, so that an ordinary
        // user's process can raise the soft one again afterwards.
        small.rlim_cur = 512;
        setrlimit(RLIMIT_FSIZE, &small);
        EXPECT_FALSE(editor->save(path, false));
        // The frame's save of the block fails with it, so the project save is not reported as done.
        setBody(editor, body.join('\n') + QStringLiteral("\nx := 1;"));
        // The line added to the body makes this text differ from the one saved before, so the
        // comparison at the end can tell an untouched file from a rewritten one.
        EXPECT_FALSE(frame->saveToFolder(base, false));
        // The limit and the signal handling belong to the whole process, so both are put back
        // before the test goes on and before other tests write files.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    // One message comes from the direct save and one from the save through the frame.
    ASSERT_EQ(answerer.texts.size(), 2);
    for (const QString &text : answerer.texts)
        EXPECT_TRUE(text.startsWith(QStringLiteral("File Open|Can't open: "))) << text.toStdString();
    // The earlier content is still complete, so a failed save neither truncates the target nor
    // leaves part of the new text in it.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("FUNCTION_BLOCK FB1\nEND_FUNCTION_BLOCK\n"));
    ASSERT_TRUE(framed.open(QIODevice::ReadOnly));
    EXPECT_EQ(framed.readAll(), saved);
}

TEST_F(StEditorTest, ImportOfAFunctionSetsReturnTypeDeclarationsAndBody)
{
    StEditor *editor = env->addBlock(4, QStringLiteral("F"));
    // The import takes the text of a whole function apart: the type after the colon becomes the
    // return type, the VAR section goes to the panel and the rest, without header and end line,
    // becomes the body.
    editor->editForm()->importText(QStringLiteral("FUNCTION F : REAL\nVAR_INPUT a : REAL; END_VAR\nF := a;\nEND_FUNCTION"));
    // The kind is looked up by the type's name, so the test does not depend on the number behind
    // REAL.
    EXPECT_EQ(editor->returnType(), findTypeByName(QStringLiteral("REAL")).kind());
    EXPECT_EQ(editor->declarationText(), QStringLiteral("VAR_INPUT a : REAL; END_VAR"));
    EXPECT_EQ(editor->editForm()->toPlainText(), QStringLiteral("F := a;"));

    // Without FUNCTION_BLOCK only the body changes.
    StEditor *block = env->addBlock(3, QStringLiteral("FB2"));
    block->varEditForm()->setDeclarationText(QStringLiteral("VAR\n q : INT;\nEND_VAR"));
    block->editForm()->importText(QStringLiteral("q := 3;"));
    EXPECT_EQ(block->editForm()->toPlainText(), QStringLiteral("q := 3;"));
    EXPECT_EQ(block->declarationText(), QStringLiteral("VAR\n q : INT;\nEND_VAR"));
}

TEST_F(StEditorTest, SyntaxErrorsFailTheBuildWithTheirLocation)
{
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    editor->varEditForm()->setDeclarationText(QStringLiteral("VAR\n x : INT;\nEND_VAR"));
    setBody(editor, QStringLiteral("x := 1;\nx := 2;\nx := := 3;"));
    bool error = false;
    // A failed build returns an empty text and sets the flag; the reason goes to the message list.
    EXPECT_TRUE(editor->compile(&error, env->plc, 0).isEmpty());
    EXPECT_TRUE(error);
    ASSERT_EQ(env->messages.size(), 1) << env->messages.join('\n').toStdString();
    EXPECT_TRUE(env->messages.first().contains(QStringLiteral(" Program Edit line:3 :"))) << env->messages.first().toStdString();

    // Cleared so that first() below is a message of the second build.
    env->messages.clear();
    editor->varEditForm()->setDeclarationText(QStringLiteral("VAR\n x : ;\nEND_VAR"));
    setBody(editor, QStringLiteral("x := 1;"));
    EXPECT_TRUE(editor->compile(&error, env->plc, 0).isEmpty());
    EXPECT_TRUE(error);
    ASSERT_FALSE(env->messages.isEmpty());
    // An error in the declarations is counted within the panel's text: x : ; is its second line.
    EXPECT_TRUE(env->messages.first().contains(QStringLiteral(" Variable Edit line:2"))) << env->messages.first().toStdString();
}

// Text nested past the grammar's depth is a finding of the block's diagnostics, at its line.
TEST_F(StEditorTest, NestingPastTheGrammarsDepthIsADiagnostic)
{
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    editor->varEditForm()->setDeclarationText(QStringLiteral("VAR\n x : INT;\nEND_VAR"));
    // With 1001 parentheses around the 1, the text goes one level past the limit of 1000 that the
    // message names.
    setBody(editor, QStringLiteral("x := 1;\nx := ") + QString("(").repeated(1001) + "1" + QString(")").repeated(1001)
                        + ";");
    const StCompileDiagnostics found = editor->compileDiagnostics(env->plc);
    ASSERT_EQ(found.messages.size(), 1) << found.messages.join('\n').toStdString();
    EXPECT_TRUE(found.messages.first().startsWith(QStringLiteral("Syntax error at line %1, column ")
                                                      .arg(editor->editForm()->lineOffset() + 2)))
        << found.messages.first().toStdString();
    EXPECT_TRUE(found.messages.first().endsWith(QStringLiteral("nesting deeper than 1000 levels")))
        << found.messages.first().toStdString();
}

TEST_F(StEditorTest, ProgramHasNoPanel)
{
    StEditor *editor = env->addBlock(1, QStringLiteral("Main"));
    EXPECT_EQ(editor->varEditForm(), nullptr);
    EXPECT_FALSE(editor->hasVarPanel());
    EXPECT_TRUE(editor->declarationText().isEmpty());
    EXPECT_TRUE(editor->panelVariables().empty());
    setBody(editor, QStringLiteral("x := 1;"));
    // The lines replace the body as a whole, and the returned text is empty.
    EXPECT_EQ(editor->setProgramLines({QStringLiteral("y := 2;")}), QString());
    EXPECT_EQ(editor->editForm()->toPlainText(), QStringLiteral("y := 2;"));
    EXPECT_EQ(editor->returnType(), 0xffff);
}

TEST_F(StEditorTest, FunctionPanelOffersInterfaceSectionsAndAddsTheReturnVariable)
{
    StEditor *editor = env->addBlock(4, QStringLiteral("Scale"));
    FBVarTreeModel *model = editor->varEditForm()->model();
    // The panel offers the sections by number: a function gets three of them, a function block two
    // more, as checked at the end.
    EXPECT_EQ(model->sectionKinds, (QList<int>{0, 1, 2}));
    EXPECT_EQ(editor->returnType(), 0xffff);
    // Setting a return type is enough to create the return variable. It carries the function's
    // name and comes last in panelVariables(), although the declarations do not mention it.
    editor->setReturnType(10);
    EXPECT_EQ(editor->returnType(), 10);
    const std::vector<PLC_VAR_PTR> vars = editor->panelVariables();
    ASSERT_FALSE(vars.empty());
    EXPECT_EQ(vars.back()->name(), QStringLiteral("Scale"));
    EXPECT_EQ(vars.back()->kind(), PLC_VarKind::ReturnValue);
    EXPECT_EQ(vars.back()->typeKind(), 10);

    StEditor *block = env->addBlock(3, QStringLiteral("FB1"));
    EXPECT_EQ(block->varEditForm()->model()->sectionKinds, (QList<int>{0, 1, 2, 3, 8}));
    EXPECT_TRUE(block->panelVariables().empty());
}

TEST_F(StEditorTest, LocationsOfBuildMessagesMoveTheCursor)
{
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    // Row and column in the location text count from 1, while blockNumber() below counts from 0.
    EXPECT_EQ(editor->locationText(), QStringLiteral("FB: FB1 row: 1, col: 1"));
    QStringList body;
    for (int i = 1; i <= 15; ++i)
        body << QStringLiteral("x := %1;").arg(i);
    setBody(editor, body.join('\n'));
    editor->varEditForm()->setDeclarationText(QStringLiteral("VAR\n x : INT;\nEND_VAR"));
    editor->gotoLocation(QStringLiteral("Error: Syntax error PLC1/FB1: Program Edit line:12 :1 missing"));
    EXPECT_EQ(editor->editForm()->textCursor().blockNumber(), 11);
    StEditVarForm *declarations = editor->varEditForm()->textForm();
    // The cursor is moved to the end first, so that finding it in block 0 afterwards proves that
    // gotoLocation() moved it.
    QTextCursor end(declarations->document());
    end.movePosition(QTextCursor::End);
    declarations->setTextCursor(end);
    editor->gotoLocation(QStringLiteral("Error: x PLC1/FB1: Variable Edit line:0 :1 y"));
    EXPECT_EQ(declarations->textCursor().blockNumber(), 0);

    StEditor *program = env->addBlock(1, QStringLiteral("Main"));
    setBody(program, body.join('\n'));
    // A program has no declaration text, so a location in the declarations has no target and the
    // cursor of the body stays on its first line.
    program->gotoLocation(QStringLiteral(" Variable Edit line:3"));
    EXPECT_EQ(program->editForm()->textCursor().blockNumber(), 0);
}

// The editor's own markers in Chinese, as the shipped catalogue gives them; other contexts stay
// untranslated, like a producer whose text the catalogue does not hold.
class EditorMarkersInChinese : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string tells Qt that this translator has no entry, and the lookup falls back to
        // the source text.
        if (qstrcmp(context, "StEditor") != 0)
            return QString();
        if (qstrcmp(source, " Program Edit line:") == 0)
            return QString::fromUtf8(" 程序编辑 行:");
        if (qstrcmp(source, " Variable Edit line:") == 0)
            return QString::fromUtf8(" 变量编辑 行:");
        return QString();
    }
    // A translator that has loaded no file counts as empty by default. For an empty one,
    // installTranslator() reports failure and sends no language change event.
    bool isEmpty() const override { return false; }
};

TEST_F(StEditorTest, LocationsInEitherLanguageMoveTheCursorUnderChinese)
{
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    QStringList body;
    for (int i = 1; i <= 15; ++i)
        body << QStringLiteral("x := %1;").arg(i);
    setBody(editor, body.join('\n'));
    editor->varEditForm()->setDeclarationText(QStringLiteral("VAR\n x : INT;\n y : INT;\nEND_VAR"));
    // Has to stay alive as long as it is installed. It is removed again at the end, so that other
    // tests run with untranslated texts.
    EditorMarkersInChinese chinese;
    QCoreApplication::installTranslator(&chinese);
    const struct
    {
        const char *message;
        bool inDeclarations;
        int block;
    } cases[] = {
        {"Error: 语法错误 PLC1/FB1: 程序编辑 行:12 :1 missing", false, 11},
        {"Error: Syntax error PLC1/FB1: Program Edit line:7 :1 missing", false, 6},
        {"Error: x PLC1/FB1: 变量编辑 行:2 :1 y", true, 1},
        {"Error: x PLC1/FB1: Variable Edit line:3 :1 y", true, 2},
    };
    for (const auto &c : cases) {
        // Both cursors are put back to places that no case expects, block 0 of the body and block
        // 3 of the declarations. A cursor left over from the case before can therefore not pass
        // for a move.
        editor->editForm()->gotoLine(1);
        StEditVarForm *declarations = editor->varEditForm()->textForm();
        declarations->gotoLine(4);
        editor->gotoLocation(QString::fromUtf8(c.message));
        const int block = c.inDeclarations ? declarations->textCursor().blockNumber()
                                           : editor->editForm()->textCursor().blockNumber();
        EXPECT_EQ(block, c.block) << c.message;
    }
    QCoreApplication::removeTranslator(&chinese);
}

TEST_F(StEditorTest, SplitterFirstLayoutAndPanelToggle)
{
    struct Case
    {
        int height;
        QList<int> sizes;
    };
    // The two sizes and the handle of 5 pixels fill the height of the frame: 100 + 295 + 5 = 400
    // and 60 + 135 + 5 = 200.
    for (const Case &c : {Case{400, {100, 295}}, Case{200, {60, 135}}}) {
        StFormsEnv fresh;
        StEditor *editor = fresh.addBlock(3, QStringLiteral("FB1"));
        ProgramEditorFrame *frame = StFormsEnv::frameOf(editor);
        VarPanelSplitter *splitter = editor->splitter();
        // The handle's width normally comes from the style; a fixed one keeps the expected sizes
        // the same on different platforms.
        splitter->setHandleWidth(5);
        frame->resize(800, c.height);
        frame->show();
        settle();
        EXPECT_EQ(splitter->sizes(), c.sizes) << c.height;
        EXPECT_TRUE(editor->isPanelExpanded());
        if (c.height != 400)
            continue;
        // Collapsing gives the panel the size 0 but keeps 100 as the height to return to, so
        // panelHeight() is not the size shown at the moment.
        editor->toggleVarPanel();
        EXPECT_FALSE(editor->isPanelExpanded());
        EXPECT_EQ(editor->panelHeight(), 100);
        EXPECT_EQ(splitter->sizes().first(), 0);
        settle();
        editor->toggleVarPanel();
        EXPECT_TRUE(editor->isPanelExpanded());
        // The splitter may shift a few pixels when it shares out the space again, so the restored
        // height is compared with a tolerance.
        EXPECT_NEAR(splitter->sizes().first(), 100, 3);
        settle();
        // A drag that leaves 8 pixels collapses the panel; 9 pixels is a height to keep.
        splitter->setSizes({8, 387});
        // setSizes() does not emit splitterMoved(), which Qt sends for a drag by the user. The
        // test therefore emits it itself, with the position and the handle's index 1.
        emit splitter->splitterMoved(8, 1);
        EXPECT_FALSE(editor->isPanelExpanded());
        // The 8 pixels of the collapsing drag are not remembered; the height to return to is still
        // 100. The drag to 9 pixels replaces it.
        EXPECT_EQ(editor->panelHeight(), 100);
        splitter->setSizes({9, 386});
        emit splitter->splitterMoved(9, 1);
        EXPECT_TRUE(editor->isPanelExpanded());
        EXPECT_EQ(editor->panelHeight(), 9);
    }
}

TEST_F(StEditorTest, UndoAndRedoFollowTheFocus)
{
    StEditor *editor = openFocused(3, QStringLiteral("FB1"));
    // Typed as keys and not set through setBody(), so that the text is an undoable edit of the
    // body.
    QTest::keyClicks(editor->editForm(), QStringLiteral("x"));
    settle();
    ASSERT_TRUE(editor->undoAction()->isEnabled());

    FBVarEditForm *panel = editor->varEditForm();
    // From here on the undo action works for the table, although the body has a step of its own to
    // take back.
    panel->tableView()->setFocus();
    settle();
    panel->model()->addSection(4);
    EXPECT_TRUE(panel->model()->hasSection(4));
    // Only the added section goes away. The x typed earlier is still there, which shows that the
    // two histories are kept apart.
    editor->undoAction()->trigger();
    EXPECT_FALSE(panel->model()->hasSection(4));
    EXPECT_EQ(editor->editForm()->toPlainText(), QStringLiteral("x"));

    editor->editForm()->setFocus();
    settle();
    editor->undoAction()->trigger();
    EXPECT_TRUE(editor->editForm()->toPlainText().isEmpty());
}

TEST_F(StEditorTest, CallsOfTheTextResolveToBlocks)
{
    StEditor *callee = env->addBlock(3, QStringLiteral("Motor"));
    ASSERT_NE(callee, nullptr);
    StEditor *function = env->addBlock(4, QStringLiteral("Twice"));
    ASSERT_NE(function, nullptr);
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    editor->varEditForm()->setDeclarationText(QStringLiteral("VAR\n m1 : Motor;\n n : INT;\nEND_VAR"));
    // A call of a function has no instance name, so it gets one made of FC_ and a running number:
    // the two calls of Twice become FC_0 and FC_1. The call of m1 does not use up a number. The
    // same function called twice gives two entries, one per call site.
    setBody(editor, QStringLiteral("m1();\nn := Twice(n);\nn := Twice(n);"));
    const QList<BlockCall> calls = editor->resolveBlockCalls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].instanceName, QStringLiteral("m1"));
    EXPECT_TRUE(calls[0].info->isFB);
    EXPECT_EQ(calls[0].info->funpath, StFormsEnv::frameOf(callee)->fullPath(true));
    EXPECT_EQ(calls[1].instanceName, QStringLiteral("FC_0"));
    EXPECT_EQ(calls[2].instanceName, QStringLiteral("FC_1"));
    EXPECT_FALSE(calls[2].info->isFB);
    EXPECT_EQ(editor->callInfos().size(), 3u);
}

TEST_F(StEditorTest, AnInstanceOfAnAmbiguousTypeIsReportedAndTakesTheFirstBlock)
{
    StEditor *own = env->addBlock(3, QStringLiteral("Twin"));
    ASSERT_NE(own, nullptr);
    SubsManager *global = env->project->globalManager(3);
    // The second Twin is created in the global blocks, so the type of t fits two blocks of the
    // project.
    ASSERT_NE(global->newBlock(QStringLiteral("Twin"), global->pathPrefix(), 1, QString()), nullptr);
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    ASSERT_NE(editor, nullptr);
    editor->varEditForm()->setDeclarationText(QStringLiteral("VAR\n t : Twin;\nEND_VAR"));
    setBody(editor, QStringLiteral("t();"));
    // Cleared so that the text searched below comes from this resolution alone.
    env->messages.clear();
    const QList<BlockCall> calls = editor->resolveBlockCalls();
    const QString shown = env->messages.join('\n');
    EXPECT_TRUE(shown.contains(QStringLiteral("Function block not unique: Twin"))) << shown.toStdString();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].instanceName, QStringLiteral("t"));
    // The ambiguity is reported but does not drop the call: it still gets one of the blocks.
    EXPECT_NE(calls[0].block, nullptr);
}

TEST_F(StEditorTest, AiPasteIntoAFunctionBlockUndoesInOneStep)
{
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    ProgramEditorFrame *frame = StFormsEnv::frameOf(editor);
    frame->show();
    settle();
    FBVarEditForm *panel = editor->varEditForm();
    panel->setDeclarationText(QStringLiteral("VAR\n old : INT;\nEND_VAR"));
    panel->loadTableFromText();
    ASSERT_TRUE(panel->textForm()->parseDeclarations(true));
    panel->loadTableFromText();
    // The panel has to start on the table page with old in it, because the paste and its undo are
    // both read from the table's model.
    ASSERT_EQ(panel->editMode(), 0);
    setBody(editor, QStringLiteral("old := 1;"));

    // The clipboard takes ownership of the mime data, so it is allocated with new and not deleted
    // here.
    auto *mime = new QMimeData;
    // Data in this format is handled as a whole block: its VAR section replaces the panel's
    // variables and only the statement goes into the body. Pasted as plain text it would all land
    // in the body.
    mime->setData(QStringLiteral("Ai-stEdit"),
                  "FUNCTION_BLOCK FB1\nVAR\n fresh : INT;\nEND_VAR\nfresh := 2;\nEND_FUNCTION_BLOCK");
    QApplication::clipboard()->setMimeData(mime);
    editor->editForm()->paste();
    EXPECT_EQ(editor->editForm()->toPlainText(), QStringLiteral("fresh := 2;"));
    ASSERT_EQ(panel->model()->pouVariables().size(), 1u);
    EXPECT_EQ(panel->model()->pouVariables()[0]->name(), QStringLiteral("fresh"));

    // The undo action follows the focus, so the body has to have it. One trigger must then bring
    // back the old body and the old table together; undoing one of them alone would leave code and
    // declarations that do not match.
    editor->editForm()->setFocus();
    settle();
    editor->undoAction()->trigger();
    EXPECT_EQ(editor->editForm()->toPlainText(), QStringLiteral("old := 1;"));
    ASSERT_EQ(panel->model()->pouVariables().size(), 1u);
    EXPECT_EQ(panel->model()->pouVariables()[0]->name(), QStringLiteral("old"));
}

TEST_F(StEditorTest, ScreenshotOfAFunctionBlockWithItsTable)
{
    StEditor *editor = env->addBlock(3, QStringLiteral("FB1"));
    ProgramEditorFrame *frame = StFormsEnv::frameOf(editor);
    FBVarEditForm *panel = editor->varEditForm();
    panel->setDeclarationText(QStringLiteral("VAR_INPUT\n    a : INT; //input\nEND_VAR\nVAR_OUTPUT\n    b : INT;\nEND_VAR\n"
                                             "VAR\n    count : DINT := 5;\nEND_VAR"));
    ASSERT_TRUE(panel->textForm()->parseDeclarations(true));
    panel->loadTableFromText();
    setBody(editor, QStringLiteral("b := a * 2 + 1;\ncount := count + 1;"));
    frame->resize(900, 600);
    frame->show();
    settle();
    panel->tableView()->expandAll();
    settle();
    // Without a folder for screenshots no pictures are written, and the test only checks that the
    // three declarations reached the table.
    const QString dir = QuorvantisTest::screenshotFolder();
    if (!dir.isEmpty()) {
        frame->grab().save(dir + QStringLiteral("/st-editor-table.png"));
        panel->sltToggleEditMode();
        settle();
        frame->grab().save(dir + QStringLiteral("/st-editor-text.png"));
    }
    EXPECT_EQ(panel->model()->pouVariables().size(), 3u);
}

} // namespace

namespace {

// Types text into the focused body as key presses, one line after the other.
void typeLines(StEditForm *form, const QStringList &lines)
{
    // Return is pressed between the lines and not after the last one, so the typed text ends
    // without an empty line.
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(form, Qt::Key_Return);
        QTest::keyClicks(form, lines.at(i));
    }
}

QStringList variableNames(const std::vector<PLC_VAR_PTR> &variables)
{
    // The order of the variables is kept, so comparing the lists checks it too.
    QStringList names;
    for (const PLC_VAR_PTR &var : variables)
        names << var->name();
    return names;
}

// A VAR section typed into a function block's body goes to its variable panel when the block is
// saved or built, in one undo step; the build then reaches it, the PLC's devices and the file
// reopens the same. Sections the reader refuses stay in the body.
TEST_F(StEditorTest, VarSectionsTypedIntoTheBodyMoveToThePanel)
{
    StEditor *editor = openFocused(3, QStringLiteral("FB1"));
    FBVarEditForm *panel = editor->varEditForm();
    panel->setDeclarationText(QStringLiteral("VAR\n    x : INT;\nEND_VAR"));
    ASSERT_TRUE(panel->textForm()->parseDeclarations(true));
    panel->loadTableFromText();
    settle();
    StEditForm *body = editor->editForm();
    body->setFocus();
    // X1 and D0 are declared nowhere: they are devices of the PLC. The code mixes them with a from
    // the typed section and x from the panel, so the build has to find names from three sources.
    const QString code = QStringLiteral("IF X1 THEN D0 := D0 + a; x := x + 1; END_IF;");
    typeLines(body, {QStringLiteral("VAR_INPUT"), QStringLiteral("a : INT;"), QStringLiteral("END_VAR"), code});
    // A completion popup that is open or about to open would take the later key presses and appear
    // in the screenshot.
    body->completionDelayTimer()->stop();
    body->codeCompleter()->popup()->hide();

    QTemporaryDir dir;
    ProgramEditorFrame *frame = StFormsEnv::frameOf(editor);
    // The save is what moves the section: afterwards the body holds only the statement, and the
    // table lists a from VAR_INPUT ahead of x.
    ASSERT_TRUE(frame->saveToFolder(dir.path(), false));
    EXPECT_EQ(body->toPlainText(), code);
    EXPECT_EQ(panel->editMode(), 0);
    EXPECT_EQ(variableNames(panel->model()->pouVariables()), (QStringList{"a", "x"}));
    panel->tableView()->expandAll();
    saveScreenshot(frame, QStringLiteral("screenshots"), QStringLiteral("st_editor_typed_declarations_moved"));

    // Starts as true, so the build has to clear it actively for the check to pass.
    bool error = true;
    const QString il = editor->compile(&error, env->plc, 0);
    EXPECT_FALSE(error) << env->messages.join('\n').toStdString();
    // The generated text separates its lines with carriage returns; they are replaced for the
    // failure output only. The device X1 appears under its own name as the condition of the IF.
    EXPECT_TRUE(il.contains(QStringLiteral("JMPN X1 "))) << QString(il).replace('\r', '\n').toStdString();
    EXPECT_TRUE(il.contains(QStringLiteral(" D0 #0 D0"))) << QString(il).replace('\r', '\n').toStdString();

    // One Ctrl+Z takes the move back: the typed section and the table as they were.
    body->setFocus();
    QTest::keyClick(body, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(body->toPlainText().startsWith(QStringLiteral("VAR_INPUT\na : INT;\nEND_VAR\n")))
        << body->toPlainText().toStdString();
    EXPECT_EQ(variableNames(panel->model()->pouVariables()), (QStringList{"x"}));

    {
        // A separate project can know the block only from the folder. The undo above changed the
        // open editor but not the saved file, which still holds the moved section.
        StFormsEnv other;
        StEditor *reopened = other.addBlock(3, QStringLiteral("FB1"));
        ASSERT_TRUE(StFormsEnv::frameOf(reopened)->loadFromFile(dir.path()));
        EXPECT_EQ(reopened->editForm()->toPlainText(), code);
        EXPECT_EQ(variableNames(reopened->panelVariables()), (QStringList{"a", "x"}));
    }

    // A section the reader refuses, or one naming a panel variable again, stays where it was typed
    // and fails the build with the reason.
    const std::pair<QString, QString> refused[] = {
        {QStringLiteral("VAR\n    y : ;\nEND_VAR\nx := 1;"), QStringLiteral("Syntax error")},
        {QStringLiteral("VAR\n    X : INT;\nEND_VAR\nx := 1;"), QStringLiteral("X is declared twice")},
    };
    // In the first text the type of y is missing. In the second, X clashes with the panel's x
    // because names ignore case; the undo left x as the only variable there.
    for (const auto &[typed, reason] : refused) {
        setBody(editor, typed);
        env->messages.clear();
        EXPECT_TRUE(editor->compile(&error, env->plc, 0).isEmpty());
        EXPECT_TRUE(error) << typed.toStdString();
        // One message per failed build, carrying both the notice that the section stays and the
        // reason for it.
        ASSERT_EQ(env->messages.size(), 1) << env->messages.join('\n').toStdString();
        EXPECT_TRUE(env->messages.first().startsWith(QStringLiteral("Error: The VAR sections typed into the body stay "
                                                                    "there: ")))
            << env->messages.first().toStdString();
        EXPECT_TRUE(env->messages.first().contains(reason)) << env->messages.first().toStdString();
        // A refusal changes nothing: the body keeps the typed section, and the panel does not take
        // over part of it.
        EXPECT_EQ(body->toPlainText(), typed);
        EXPECT_EQ(variableNames(panel->model()->pouVariables()), (QStringList{"x"}));
    }
}

TEST_F(StEditorTest, BlocksSavedByTheirFrameReopenWithDeclarationsBodyReturnTypeAndPage)
{
    QTemporaryDir dir;
    const QString declarations = QStringLiteral("VAR_INPUT\n    x : REAL;\nEND_VAR");
    {
        StEditor *editor = env->addBlock(4, QStringLiteral("Half"));
        editor->setReturnType(findTypeByName(QStringLiteral("REAL")).kind());
        editor->varEditForm()->setDeclarationText(declarations);
        setBody(editor, QStringLiteral("Half := x / 2.0;"));
        ASSERT_TRUE(StFormsEnv::frameOf(editor)->saveToFolder(dir.path(), false));
    }
    // Reopening in a second project makes sure that the values come from the folder and not from
    // the first editor.
    StFormsEnv other;
    StEditor *reopened = other.addBlock(4, QStringLiteral("Half"));
    ASSERT_TRUE(StFormsEnv::frameOf(reopened)->loadFromFile(dir.path()));
    EXPECT_EQ(reopened->returnType(), findTypeByName(QStringLiteral("REAL")).kind());
    EXPECT_EQ(reopened->declarationText(), declarations);
    EXPECT_EQ(reopened->editForm()->toPlainText(), QStringLiteral("Half := x / 2.0;"));
    // The declaration text was the page in use when the block was saved, and page 1 is shown
    // again.
    EXPECT_EQ(reopened->varPanelIndex(), 1);
    const std::vector<PLC_VAR_PTR> vars = reopened->panelVariables();
    // One variable is declared and the other is the return variable Half, which follows from the
    // return type that was read back.
    ASSERT_EQ(vars.size(), 2u);
    EXPECT_EQ(vars.back()->name(), QStringLiteral("Half"));
}

} // namespace

// The tool bar's text entries act on the focused text through their actions:
// Format Code indents the body, Comment and Uncomment take the selected
// lines in and out of comments, each as one undo step.
TEST_F(StEditorTest, ToolBarEntriesFormatAndCommentTheFocusedText)
{
    StEditor *editor = openFocused(1, QStringLiteral("Main"));
    const QList<QWidget *> bars = editor->toolBars();
    ASSERT_EQ(bars.size(), 1);
    QStringList texts;
    for (QAction *a : bars.first()->actions())
        texts << a->text();
    // The order counts as well: ReadOnlyEditorRefusesEditingKeysAndEntries takes Format Code and
    // Comment by their positions 0 and 1.
    EXPECT_EQ(texts, QStringList({"Format Code", "Comment", "Uncomment", "Undo", "Redo"}));
    // Finds an action by its visible text; this works because texts was filled from the same list
    // in the same order.
    const auto entry = [&](const QString &text) { return bars.first()->actions().at(texts.indexOf(text)); };

    StEditForm *form = editor->editForm();
    const QString body = QStringLiteral("IF a THEN\nb := 1;\nEND_IF;");
    setBody(editor, body);
    const struct
    {
        const char *entry;
        // Format Code works on the body without a selection, while Comment and Uncomment act on
        // the selected lines.
        bool selectAll;
        std::function<bool(const QString &)> expected;
    } steps[] = {
        {"Format Code", false, [](const QString &t) { return t.split('\n').value(1) == QLatin1String("    b := 1;"); }},
        {"Comment", true,
         [](const QString &t) {
             for (const QString &l : t.split('\n'))
                 if (!l.trimmed().startsWith(QLatin1String("//")))
                     return false;
             return true;
         }},
        {"Uncomment", true, [](const QString &t) { return !t.contains(QLatin1String("//")) && t.contains("    b := 1;"); }},
    };
    // The steps build on each other: redo leaves the result in place, so Comment gets the
    // formatted text and Uncomment the commented one. That is why the last step expects b := 1;
    // still indented by four spaces.
    for (const auto &s : steps) {
        if (s.selectAll)
            form->selectAll();
        const QString before = form->toPlainText();
        entry(QLatin1String(s.entry))->trigger();
        const QString after = form->toPlainText();
        EXPECT_TRUE(s.expected(after)) << s.entry << ": " << after.toStdString();
        // A single undo has to restore the text from before the step, even where several lines
        // were changed.
        entry(QStringLiteral("Undo"))->trigger();
        EXPECT_EQ(form->toPlainText(), before) << s.entry << " undoes in one step";
        entry(QStringLiteral("Redo"))->trigger();
        EXPECT_EQ(form->toPlainText(), after) << s.entry;
    }
}

namespace {

// Runs the event loop until the condition holds or about two seconds have passed.
bool waitUntil(const std::function<bool()> &condition)
{
    // 200 waits of 10 ms make about two seconds. The condition is evaluated once more for the
    // result, so one that comes true during the last wait still counts.
    for (int i = 0; i < 200 && !condition(); ++i)
        QTest::qWait(10);
    return condition();
}

// The keys of the text as a user presses them in the editor inside its frame, where the frame's and the
// tool bar's shortcuts are live: comment toggle, format, undo and redo.
TEST_F(StEditorTest, KeysInTheFramedEditorReachTheirCommands)
{
    StEditor *editor = openFocused(3, QStringLiteral("FB1"));
    StEditForm *form = editor->editForm();
    setBody(editor, QStringLiteral("IF a THEN\nb:=1;\nEND_IF;"));
    form->setFocus();
    // The cursor stands on the second line with nothing selected, so Ctrl+/ toggles the comment of
    // that line alone.
    QTextCursor c(form->document()->findBlockByNumber(1));
    form->setTextCursor(c);
    settle();
    // Blocks count from 0, so line(1) is the second line of the text.
    const auto line = [form](int n) { return form->document()->findBlockByNumber(n).text(); };

    const struct
    {
        int key;
        Qt::KeyboardModifiers mods;
        QString line2;
    } steps[] = {
        {Qt::Key_Slash, Qt::ControlModifier, QStringLiteral("//b:=1;")},
        {Qt::Key_Slash, Qt::ControlModifier, QStringLiteral("b:=1;")},
        {Qt::Key_F, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("    b := 1;")},
        {Qt::Key_Z, Qt::ControlModifier, QStringLiteral("b:=1;")},
        {Qt::Key_Y, Qt::ControlModifier, QStringLiteral("    b := 1;")},
    };
    // Each step starts from the text the one before left: the comment is set and removed, then
    // formatting indents the line and puts spaces around the assignment. Undo takes back only the
    // formatting, and redo applies it again.
    for (const auto &s : steps) {
        QTest::keyClick(form, s.key, s.mods);
        settle();
        EXPECT_EQ(line(1), s.line2) << QKeySequence(int(s.mods) | s.key).toString().toStdString();
    }
}

// A read-only editor (a monitor view, a locked block) keeps its text whatever editing key or tool bar entry
// the user tries; copying and folding still work.
TEST_F(StEditorTest, ReadOnlyEditorRefusesEditingKeysAndEntries)
{
    StEditor *editor = openFocused(3, QStringLiteral("FB1"));
    StEditForm *form = editor->editForm();
    // The BO at the end gives the completion attempt a word to extend, and b:=1; without spaces is
    // something that formatting would change.
    const QString body = QStringLiteral("IF a THEN\nb:=1;\nEND_IF;\nBO");
    setBody(editor, body);
    ASSERT_TRUE(waitUntil([form] { return form->hasFoldRegion(1); }));
    editor->setReadOnly(true);
    form->setFocus();
    settle();
    // Ctrl+V needs something to paste; with an empty clipboard the text would stay the same in an
    // editable editor too.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));

    // Cutting without a selection would prove nothing, so the attempts that need one select the
    // second line first.
    const auto selectLine2 = [form] {
        QTextCursor c(form->document()->findBlockByNumber(1));
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        form->setTextCursor(c);
    };
    const struct
    {
        const char *what;
        std::function<void()> act;
    } attempts[] = {
        {"Ctrl+/", [&] { QTest::keyClick(form, Qt::Key_Slash, Qt::ControlModifier); }},
        {"Ctrl+X", [&] { selectLine2(); QTest::keyClick(form, Qt::Key_X, Qt::ControlModifier); }},
        {"Ctrl+V", [&] { QTest::keyClick(form, Qt::Key_V, Qt::ControlModifier); }},
        {"Ctrl+Alt+F", [&] { QTest::keyClick(form, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier); }},
        {"Format Code", [&] { editor->toolBars().first()->actions().at(0)->trigger(); }},
        {"Comment", [&] { selectLine2(); editor->toolBars().first()->actions().at(1)->trigger(); }},
        {"completion", [&] {
             // Return goes to the popup, where it would accept an entry if the completion had been
             // offered in the read-only text.
             form->moveCursor(QTextCursor::End);
             QTest::keyClick(form, Qt::Key_Space, Qt::ControlModifier);
             QTest::keyClick(form->codeCompleter()->popup(), Qt::Key_Return);
         }},
    };
    for (const auto &a : attempts) {
        a.act();
        settle();
        EXPECT_EQ(form->toPlainText(), body) << a.what;
        // The body is set again after an attempt, so one that got through does not make the
        // following ones fail as well.
        setBody(editor, body);
    }

    // The body was just set anew and its fold regions are found with a delay, so they have to be
    // awaited again before folding.
    ASSERT_TRUE(waitUntil([form] { return form->hasFoldRegion(1); }));
    selectLine2();
    QTest::keyClick(form, Qt::Key_C, Qt::ControlModifier);
    // The clipboard held pasted until now, so finding the second line there shows that the copy
    // took place.
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("b:=1;")));
    form->setTextCursor(QTextCursor(form->document()->findBlockByNumber(0)));
    QTest::keyClick(form, Qt::Key_BracketLeft, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(form->isFolded(1));
}

// Fold keys, Ctrl+Space and the declaration text's Ctrl+/ in the framed editor.
TEST_F(StEditorTest, FoldAndCompletionKeysInTheFramedEditor)
{
    StEditor *editor = openFocused(3, QStringLiteral("FB1"));
    StEditForm *form = editor->editForm();
    setBody(editor, QStringLiteral("IF a THEN\nb := 1;\nEND_IF;\nBO"));
    form->setFocus();
    ASSERT_TRUE(waitUntil([form] { return form->hasFoldRegion(1); }));
    // The fold keys act on the region at the cursor, so it is put on the line of the IF.
    form->setTextCursor(QTextCursor(form->document()->findBlockByNumber(0)));
    QTest::keyClick(form, Qt::Key_BracketLeft, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(form->isFolded(1));
    QTest::keyClick(form, Qt::Key_BracketRight, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(form->isFolded(1));

    form->moveCursor(QTextCursor::End);
    QTest::keyClick(form, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(form->codeCompleter()->popup()->isVisible());
    // The popup is closed before the test goes on, so that it does not catch the keys meant for
    // the declaration text.
    QTest::keyClick(form->codeCompleter()->popup(), Qt::Key_Escape);

    StEditForm *decl = editor->varEditForm()->textForm();
    ASSERT_TRUE(decl);
    // The panel starts with the table; the declaration text has to be the page shown before it can
    // take the focus.
    editor->varEditForm()->sltToggleEditMode();
    settle();
    decl->setFocus();
    decl->setTextCursor(QTextCursor(decl->document()->findBlockByNumber(0)));
    // Read before the key press, so the check does not depend on what the first line of a new
    // block's declarations is.
    const QString first = decl->document()->findBlockByNumber(0).text();
    QTest::keyClick(decl, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(decl->document()->findBlockByNumber(0).text(), QStringLiteral("//") + first);
}

// Snippet popup, fold marker and syntax underline of the framed editor, driven with keys and clicks.
TEST_F(StEditorTest, SnippetsFoldsAndSyntaxErrorsInTheFramedEditor)
{
    StEditor *editor = openFocused(3, QStringLiteral("FB1"));
    StEditForm *form = editor->editForm();
    QTest::keyClicks(form, QStringLiteral("WHILE"));
    QTest::keyClick(form, Qt::Key_Space);
    QAbstractItemView *popup = form->codeCompleter()->popup();
    ASSERT_TRUE(waitUntil([popup] { return popup->isVisible(); }));
    // The first entry is selected explicitly, so that Return accepts it whatever the popup had
    // marked.
    popup->setCurrentIndex(form->codeCompleter()->completionModel()->index(0, 0));
    QTest::keyClick(popup, Qt::Key_Return);
    // The two spaces after WHILE are the place for the condition, which the snippet leaves empty.
    EXPECT_EQ(form->toPlainText(), QStringLiteral("WHILE  DO\n    \nEND_WHILE;"));

    // The snippet's text parses into a fold region of line 1 once highlighting has run.
    ASSERT_TRUE(waitUntil([form] { return form->hasFoldRegion(1); }));
    QWidget *gutter = form->foldGutter();
    // The height of the first line is measured once and used for both clicks, as folding hides
    // only lines below it.
    const int y1 = form->cursorRect(QTextCursor(form->document()->findBlockByNumber(0))).center().y();
    QTest::mouseClick(gutter, Qt::LeftButton, {}, QPoint(15, y1));
    EXPECT_TRUE(form->isFolded(1));
    // Folding hides the blocks inside the region but leaves the text itself unchanged.
    EXPECT_FALSE(form->document()->findBlockByNumber(1).isVisible());
    saveScreenshot(StFormsEnv::frameOf(editor), QStringLiteral("screenshots"), QStringLiteral("st_editor_folded"));
    QTest::mouseClick(gutter, Qt::LeftButton, {}, QPoint(15, y1));
    EXPECT_FALSE(form->isFolded(1));
    EXPECT_TRUE(form->document()->findBlockByNumber(1).isVisible());

    // The snippet's empty condition is a syntax error of line 1; filling it in takes the underline away,
    // and an error typed below is underlined on its own line.
    const auto underlinedLines = [form]() {
        // Extra selections can also carry other marks, so only those with a wavy underline count.
        // The result holds line numbers from 1.
        QList<int> lines;
        for (const QTextEdit::ExtraSelection &s : form->extraSelections())
            if (s.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                lines << s.cursor.block().blockNumber() + 1;
        return lines;
    };
    EXPECT_TRUE(waitUntil([&] { return underlinedLines() == QList<int>{1}; }));
    form->setTextCursor(QTextCursor(form->document()->findBlockByNumber(0)));
    // End puts the cursor at column 9, behind WHILE  DO, and three steps to the left lead to
    // column 6, between the two spaces. Typing run there gives WHILE run DO.
    QTest::keyClick(form, Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(form, Qt::Key_Left);
    QTest::keyClicks(form, QStringLiteral("run"));
    // Typing may have opened the completion popup; Escape closes it, so that the keys that follow
    // reach the text.
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return underlinedLines().isEmpty(); })) << form->toPlainText().toStdString();
    form->moveCursor(QTextCursor::End);
    QTest::keyClick(form, Qt::Key_Return);
    QTest::keyClicks(form, QStringLiteral("x := := 1;"));
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return underlinedLines() == QList<int>{4}; })) << form->toPlainText().toStdString();
    saveScreenshot(StFormsEnv::frameOf(editor), QStringLiteral("screenshots"), QStringLiteral("st_editor_syntax_error"));
}

} // namespace
