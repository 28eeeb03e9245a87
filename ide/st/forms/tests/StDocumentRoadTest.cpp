// The build's two roads to an ST block give the same IL: the document of its open editor, with the
// edits not yet saved, and the document read from the block's file as the frame saved it, before and
// after the assistant's write.
#include "StFormsFixture.h"

#include <st/doc/StTextDocument.h>
#include <st/forms/PouText.h>
#include <st/forms/StEditVarForm.h>
#include <st/widget/StEditForm.h>
#include <variables/panel/FBVarEditForm.h>

#include <QTemporaryDir>

namespace {

struct RoadCase
{
    int programType;
    const char *name;
    const char *text;   // the block as the editor imports it
    const char *write;  // the assistant's whole new text
};

const RoadCase kCases[] = {
    {3, "FB1",
     "FUNCTION_BLOCK FB1\nVAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\nEND_VAR\n"
     "IF a > 100 THEN\n    b := 0;\nELSE\n    b := a * 2 + 1;\nEND_IF;\nEND_FUNCTION_BLOCK\n",
     "FUNCTION_BLOCK FB1\nVAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\n    c : INT;\nEND_VAR\n"
     "b := a + 7;\nc := a - 3;\nEND_FUNCTION_BLOCK\n"},
    {4, "FC1", "FUNCTION FC1 : INT\nVAR_INPUT\n    x : INT;\nEND_VAR\nFC1 := x * 3;\nEND_FUNCTION\n",
     "FUNCTION FC1 : DINT\nVAR_INPUT\n    x : DINT;\n    y : DINT;\nEND_VAR\nFC1 := x - y;\nEND_FUNCTION\n"},
    {1, "Main", "PROGRAM Main\nM0 := M1 AND NOT M2;\nEND_PROGRAM\n",
     "PROGRAM Main\nIF M3 THEN\n    D0 := D0 + 1;\nEND_IF;\nEND_PROGRAM\n"},
};

class StDocumentRoad : public StFormsTest
{
protected:
    QString built(ProgramDocument *document)
    {
        bool failed = true;
        const QString il = document->compile({env->plc, nullptr, 0}, &failed);
        EXPECT_FALSE(failed) << env->messages.join('\n').toStdString();
        EXPECT_FALSE(il.isEmpty());
        return il;
    }
};

TEST_F(StDocumentRoad, TheBlockFileBuildsWhatItsEditorBuildsBeforeAndAfterTheAssistantsWrite)
{
    for (const RoadCase &c : kCases) {
        SCOPED_TRACE(c.name);
        StEditor *editor = env->addBlock(c.programType, QLatin1String(c.name));
        ASSERT_NE(editor, nullptr);
        editor->editForm()->importText(QLatin1String(c.text));
        ProgramEditorFrame *frame = StFormsEnv::frameOf(editor);
        ASSERT_EQ(frame->document(), editor->document());
        const QString edited = built(frame->document());

        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(frame->saveToFolder(folder.path(), false));
        QString error;
        std::unique_ptr<StTextDocument> read =
            openStBlock({folder.path() + QLatin1Char('/') + frame->filePath(), c.programType, env->plc->name,
                         frame->fullPath(true), env->project.get(), &stEditorTextServices()},
                        &error);
        ASSERT_TRUE(read) << error.toStdString();
        EXPECT_EQ(read->fullSourceText(), editor->fullSourceText());
        EXPECT_EQ(built(read.get()), edited);

        QString code;
        int written = 0;
        ASSERT_TRUE(editor->aiWriteContent(nullptr, QString(), QLatin1String(c.write), &code, &written, nullptr));
        EXPECT_TRUE(read->applyWrite(QLatin1String(c.write)).changed);
        EXPECT_EQ(read->fullSourceText(), editor->fullSourceText());
        const QString rewritten = built(editor->document());
        EXPECT_NE(rewritten, edited);
        EXPECT_EQ(built(read.get()), rewritten);
    }
}

// The editor's document carries the calls the editor resolved from its text: a block calling a
// function block instance builds with them, as the build resolves them before it compiles.
TEST_F(StDocumentRoad, AnInstanceCallBuildsWithTheCallsTheEditorResolved)
{
    StEditor *called = env->addBlock(3, QStringLiteral("FB1"));
    ASSERT_NE(called, nullptr);
    called->editForm()->importText(QLatin1String(kCases[0].text));
    ASSERT_TRUE(called->varEditForm()->textForm()->parseDeclarations(true));
    StEditor *caller = env->addBlock(3, QStringLiteral("FB2"));
    ASSERT_NE(caller, nullptr);
    caller->editForm()->importText(QStringLiteral(
        "FUNCTION_BLOCK FB2\nVAR\n    inner : FB1;\nEND_VAR\nVAR_OUTPUT\n    r : INT;\nEND_VAR\n"
        "inner(a := 3);\nr := inner.b;\nEND_FUNCTION_BLOCK\n"));
    const QList<BlockCall> calls = caller->blockCalls();
    ASSERT_EQ(calls.size(), 1);
    ASSERT_TRUE(calls.first().info);
    calls.first().info->callIndex = 1;
    calls.first().info->blockNumber = 1;
    const QString il = built(caller->document());
    // The call of block 1, instance 1.
    EXPECT_TRUE(il.contains(QLatin1String("FB K1 K1 "))) << il.toStdString();
}

} // namespace
