// Context menus, copy with a line reference, Ctrl+click, drops, call insertion and formatting.
#include "StEditFormFixture.h"

#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/TestProgramEditor.h>

#include <frames/ProgramEditorFrame.h>
#include <plcmodel/userfunbase.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/PLC_TypeKind.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QUndoStack>

namespace {

// Separators appear as "-", so a comparison also checks the grouping of the entries.
QStringList actionTexts(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Takes a line counted from 1 and a column counted from 0, and returns viewport coordinates. The 2
// pixels to the right move the point off the caret position and into the character that follows
// it.
QPoint pointAt(StEditForm &e, int line, int column)
{
    QTextCursor c(e.document()->findBlockByNumber(line - 1));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    return e.cursorRect(c).center() + QPoint(2, 0);
}

// A function block body form: its body starts after twelve lines of header and declarations.
class FbBodyForm : public StEditForm
{
public:
    FbBodyForm() : StEditForm(3) {}
    int lineOffset() const override { return 12; }
};

} // namespace

// Builds the menu over a variable, a keyword and a dotted path, then in monitor and read-only
// mode, and checks which entries appear or vanish.
TEST_F(StEditFormTest, TextMenuOffersNavigationForVariablesOnly)
{
    auto e = makeEditor(1, QStringLiteral("IF speed > 1 THEN\n    a.b := 1;\nEND_IF;\n"));
    // Column 4 lies inside "speed", which starts at column 3. The caller owns the returned menu.
    std::unique_ptr<QMenu> menu(e->buildContextMenu(pointAt(*e, 1, 4)));
    const QStringList texts = actionTexts(menu.get());
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts.mid(0, 3), (QStringList{"Go to Definition", "Add to Monitor", "-"}));
    EXPECT_TRUE(texts.contains(QStringLiteral("Toggle Comment")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Add/Edit Conditional Breakpoint...")));
    EXPECT_EQ(menu->objectName(), QStringLiteral("blackmenu"));

    // Column 0 is the keyword IF: it names no symbol to go to, but it opens a region that can be
    // collapsed.
    std::unique_ptr<QMenu> onIf(e->buildContextMenu(pointAt(*e, 1, 0)));
    EXPECT_FALSE(actionTexts(onIf.get()).contains(QStringLiteral("Go to Definition")));
    EXPECT_TRUE(actionTexts(onIf.get()).contains(QStringLiteral("Collapse")));

    // Selects "a.b", columns 4 to 7 of the second line, so the menu is asked for over a member
    // path instead of a plain name.
    QTextCursor sel(e->document()->findBlockByNumber(1));
    sel.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 4);
    sel.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 3);
    e->setTextCursor(sel);
    std::unique_ptr<QMenu> onPath(e->buildContextMenu(pointAt(*e, 2, 5)));
    EXPECT_FALSE(actionTexts(onPath.get()).contains(QStringLiteral("Go to Definition")));

    e->setMonitorMode(true);
    std::unique_ptr<QMenu> monitoring(e->buildContextMenu(pointAt(*e, 1, 4)));
    EXPECT_FALSE(actionTexts(monitoring.get()).contains(QStringLiteral("Toggle Comment")));
    // Monitor mode is switched off first, so the next check depends on the read-only state alone.
    e->setMonitorMode(false);
    e->setEditorReadOnly(true);
    std::unique_ptr<QMenu> readOnly(e->buildContextMenu(pointAt(*e, 1, 4)));
    EXPECT_FALSE(actionTexts(readOnly.get()).contains(QStringLiteral("Comment Selection")));

    std::unique_ptr<QMenu> gutter(e->buildBreakpointGutterMenu(1));
    EXPECT_EQ(actionTexts(gutter.get()), (QStringList{"Add Breakpoint", "Add/Edit Conditional Breakpoint..."}));
    QSignalSpy conditional(e.get(), &StEditForm::addConditionalBreakpointRequested);
    // Triggers the conditional entry; the signal must carry the line the menu was built for.
    gutter->actions().at(1)->trigger();
    ASSERT_EQ(conditional.count(), 1);
    EXPECT_EQ(conditional.at(0).at(0).toInt(), 1);
}

// References use the line in the whole block, which is the body line plus the form's offset of 12.
TEST_F(StEditFormTest, CopyPutsTheLineReferenceOnTheClipboard)
{
    ProgramEditorFrame frame(nullptr, nullptr, 3);
    frame.setFolderPath(QStringLiteral("Blocks"));
    frame.setNameAndTitle(QStringLiteral("Motor"), QStringLiteral("Motor"));
    TestProgramEditor host(1, &frame);
    FbBodyForm e;
    e.setOwner(&host);
    QString text;
    for (int i = 1; i <= 9; ++i)
        text += QStringLiteral("v%1 := %1;\n").arg(i);
    e.setPlainText(text);
    QApplication::clipboard()->clear();
    placeCursor(e, 5, 2);
    QTest::keyClick(&e, Qt::Key_C, Qt::ControlModifier);
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(QString::fromUtf8(data->data(QStringLiteral("darg_ai_project_tree"))), QStringLiteral("Blocks/Motor#L17"));
    EXPECT_FALSE(data->hasText());

    QTextCursor sel(e.document()->findBlockByNumber(4));
    sel.setPosition(e.document()->findBlockByNumber(7).position(), QTextCursor::KeepAnchor);
    e.setTextCursor(sel);
    e.copyWithReference();
    data = QApplication::clipboard()->mimeData();
    EXPECT_EQ(QString::fromUtf8(data->data(QStringLiteral("darg_ai_project_tree"))),
              QStringLiteral("Blocks/Motor#L17-19"));
    // The copied text must have plain newlines, not the paragraph separators that QTextCursor
    // returns for selected text.
    EXPECT_EQ(data->text(), QStringLiteral("v5 := 5;\nv6 := 6;\nv7 := 7;\n"));

    // A blank path gives no reference at all, and a first line of 0 gives the trimmed path without
    // a line part.
    EXPECT_EQ(StEditForm::lineReference(QStringLiteral("   "), 3, 3), QString());
    EXPECT_EQ(StEditForm::lineReference(QStringLiteral(" P "), 0, 2), QStringLiteral("P"));
}

// Only the type in a declaration navigates; the declared name and an operand of an assignment do
// not.
TEST_F(StEditFormTest, CtrlClickNavigatesFromTheTypeOfADeclaration)
{
    auto e = makeEditor(1, QStringLiteral("x : INT;\na := b;\n"));
    QSignalSpy navigate(e.get(), &StEditForm::navigateToSymbolRequested);
    QTest::mouseClick(e->viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(*e, 1, 5));
    ASSERT_EQ(navigate.count(), 1);
    EXPECT_EQ(navigate.at(0).at(0).toString(), QStringLiteral("INT"));
    EXPECT_EQ(navigate.at(0).at(1).toInt(), 1);
    EXPECT_EQ(navigate.at(0).at(2).toInt(), 6);
    // Clicks on "x" and on "b" must leave the signal count at 1.
    QTest::mouseClick(e->viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(*e, 1, 0));
    QTest::mouseClick(e->viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(*e, 2, 5));
    EXPECT_EQ(navigate.count(), 1);
}

// Sends real drag events for several formats and checks both the acceptance and the resulting
// text. The checks run in order on one editor, so later ones see the text left by earlier ones.
TEST_F(StEditFormTest, DropsOfProgramElements)
{
    auto e = makeEditor(1, QStringLiteral("x := 1;\n"));
    auto *instruction = new PLCFun(QStringLiteral("Test"), QStringLiteral("QVTESTINSTR"), 1, 0,
                                   InstructionFamily::Instruction, true);
    // The drop data carries just a name and a number, so the instruction has to be registered for
    // the editor to find it.
    registerInstruction(instruction, InstructionFamily::Instruction);
    auto drop = [&](const char *format, const QByteArray &bytes) {
        QMimeData mime;
        mime.setData(QString::fromLatin1(format), bytes);
        // A drop reaches only the target of the drag's enter event.
        QDragEnterEvent enter(pointAt(*e, 1, 7), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e->viewport(), &enter);
        QDropEvent ev(pointAt(*e, 1, 7), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Cleared beforehand, so a true result can come only from the handling of the drop.
        ev.setAccepted(false);
        QApplication::sendEvent(e->viewport(), &ev);
        return ev.isAccepted();
    };
    QByteArray bytes;
    {
        // The inner scope ends the stream before the bytes are used.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QStringLiteral("QVTESTINSTR") << 1;
    }
    // A known instruction is accepted, yet the drop leaves the text unchanged.
    EXPECT_TRUE(drop("darg_funtion_tree", bytes));
    EXPECT_EQ(e->toPlainText(), QStringLiteral("x := 1;\n"));
    QByteArray unknown;
    {
        QDataStream out(&unknown, QIODevice::WriteOnly);
        out << QStringLiteral("NOSUCH") << 4;
    }
    // The same format with an unregistered name is refused.
    EXPECT_FALSE(drop("darg_funtion_tree", unknown));
    QByteArray member;
    {
        QDataStream out(&member, QIODevice::WriteOnly);
        out << QStringLiteral("motor.speed");
    }
    // "x := 1;" is 7 characters long, so column 7 puts the member path at the end of the first
    // line.
    EXPECT_TRUE(drop("darg_fb_var_tree", member));
    EXPECT_EQ(e->toPlainText(), QStringLiteral("x := 1;motor.speed\n"));
    QSignalSpy dropped(e.get(), &StEditForm::projectTreeDropped);
    // A project tree path is announced by a signal, and an empty one is refused.
    EXPECT_TRUE(drop("darg_project_tree", QByteArray("Blocks/Motor")));
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_FALSE(drop("darg_project_tree", QByteArray()));
    EXPECT_FALSE(drop("text/plain", QByteArray("x")));
    // Repeats the member drop that was accepted above, so only the read-only state can explain the
    // refusal.
    e->setEditorReadOnly(true);
    EXPECT_FALSE(drop("darg_fb_var_tree", member));
}

// Inserts a call after asking for the instance name, then checks that cancelling the prompt
// changes nothing.
TEST_F(StEditFormTest, BlockCallWithItsParameters)
{
    auto e = makeEditor(3);
    QUndoStack stack;
    e->setUndoStack(&stack);
    userfunbase block(QStringLiteral("Conveyor"), QString(), 3);
    auto in = makeVariable(QStringLiteral("IN"), PLC_TypeKind::Bool);
    in->setKind(PLC_VarKind::Input);
    auto out = makeVariable(QStringLiteral("OUT"), PLC_TypeKind::Bool);
    out->setKind(PLC_VarKind::Output);
    auto tmp = makeVariable(QStringLiteral("TMP"), PLC_TypeKind::Int);
    tmp->setKind(PLC_VarKind::Temp);
    block.setVariables({in, out, tmp});
    QSignalSpy added(e.get(), &StEditForm::functionBlockAdded);
    {
        // Has to exist before the insertion starts, because the modal prompt blocks until
        // something answers it. The spaces around F check that the name is trimmed.
        ModalAnswerer answer([](QWidget *w) {
            if (auto *edit = w->findChild<QLineEdit *>())
                edit->setText(QStringLiteral(" F "));
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->accept();
        });
        e->insertBlockCall(&block);
    }
    // Inputs are written with ":=" and outputs with "=>", while the Temp variable is left out of
    // the call.
    EXPECT_EQ(e->toPlainText(), QStringLiteral("F(IN := ? , OUT => ? );"));
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toString(), QStringLiteral("F"));
    EXPECT_EQ(added.at(0).at(1).toString(), QStringLiteral("Conveyor"));
    // The whole call is a single undo entry with its own label.
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Insert function call"));
    {
        ModalAnswerer cancel;  // closes the prompt
        e->insertBlockCall(&block);
    }
    // Still 1 from the first insertion: the cancelled prompt sends no signal and inserts no text.
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(e->toPlainText(), QStringLiteral("F(IN := ? , OUT => ? );"));
}

// Formatting changes both indentation and operator spacing, and must still form a single undo
// entry.
TEST_F(StEditFormTest, FormatIsOneStepOrNone)
{
    auto e = makeEditor(1, QStringLiteral("IF a THEN\nb:=1;\nEND_IF;\n"));
    QUndoStack stack;
    e->setUndoStack(&stack);
    e->formatCode();
    EXPECT_EQ(e->toPlainText(), QStringLiteral("IF a THEN\n    b := 1;\nEND_IF;\n"));
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Format code"));
    // The text is already formatted, so a second run must not push an empty step onto the stack.
    e->formatCode();
    EXPECT_EQ(stack.count(), 1);
    // One undo brings back the original text, with both kinds of change reverted.
    stack.undo();
    EXPECT_EQ(e->toPlainText(), QStringLiteral("IF a THEN\nb:=1;\nEND_IF;\n"));
}
