// The ST editor's inline find and replace bar on a real editor: the
// declaration text above the body, keys, counts, replaces and their undo.
#include <st/forms/StEditFindReplaceBar.h>

#include "StFormsFixture.h"

#include <frames/tests/Screenshot.h>
#include <st/forms/StEditVarForm.h>
#include <variables/panel/FBVarEditForm.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <PrintQt.h>

// Fixture that puts one block's editor in a shown window and hands the tests its find bar. A test
// calls open first, then drives the bar through its fields, buttons or key events and reads the
// outcome back from the count label and the text cursors. The bar reports a match by selecting it,
// so the cursor positions are the evidence of where a search went.
class StFindBarTest : public StFormsTest
{
protected:
    // Builds the block, shows its window and fills the texts. It returns void because the ASSERT
    // macros need that. Tests that work on the declaration text pass 3 as programType; those
    // passing 1 leave declarations empty.
    void open(int programType, const QString &body, const QString &declarations = QString())
    {
        editor = env->addBlock(programType, QStringLiteral("B1"));
        ASSERT_TRUE(editor);
        frame = StFormsEnv::frameOf(editor);
        frame->resize(800, 600);
        frame->show();
        // Keyboard focus needs an active, exposed window; without these two steps setFocus and the
        // later hasFocus check could fail.
        QApplication::setActiveWindow(frame);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        editor->editForm()->setTextSilently(body);
        // The declaration form can be null, so the declarations argument is ignored for such a
        // block.
        if (editor->varEditForm()) {
            editor->varEditForm()->showTextPage();
            editor->varEditForm()->textForm()->setTextSilently(declarations);
        }
        bar = editor->findBar();
        ASSERT_TRUE(bar);
    }
    QString selectedIn(QPlainTextEdit *text) const { return text->textCursor().selectedText(); }
    // Without a selection this is the plain cursor position, so a result of 0 alone does not prove
    // that a match was found.
    int selectionStart(QPlainTextEdit *text) const { return text->textCursor().selectionStart(); }
    // Selects from start to end with the anchor at start and the cursor at end. Equal values leave
    // a bare cursor and so clear the selection.
    void select(QPlainTextEdit *text, int start, int end)
    {
        QTextCursor c(text->document());
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        // textCursor objects are copies, so the selection reaches the widget only through
        // setTextCursor.
        text->setTextCursor(c);
    }
    QString count() const { return bar->countLabel()->text(); }

    // Borrowed pointers, null until open has run; the fixture deletes none of them.
    StEditor *editor = nullptr;
    ProgramEditorFrame *frame = nullptr;
    StEditFindReplaceBar *bar = nullptr;
};

TEST_F(StFindBarTest, CtrlFTakesTheSelectedWordAndMovesOn)
{
    open(1, QStringLiteral("speed := 1;\nspeed := 2;\n"));
    StEditForm *body = editor->editForm();
    // A different old search text shows that Ctrl+F really overwrites the field with the selected
    // word.
    bar->findField()->setText(QStringLiteral("other"));
    select(body, 0, 5);
    body->setFocus();
    QTest::keyClick(body, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(bar->frame()->isVisible());
    EXPECT_EQ(bar->findField()->text(), QStringLiteral("speed"));
    EXPECT_EQ(bar->findField()->selectedText(), QStringLiteral("speed"));
    // The selected word at 0 is itself the first match, so the search goes on to the second line,
    // which starts at 12 after eleven characters and a line break.
    EXPECT_EQ(selectionStart(body), 12);
    EXPECT_EQ(count(), QStringLiteral("2 of 2"));

    // Enter and Shift+Enter in the find field, with wrap-around.
    QTest::keyClick(bar->findField(), Qt::Key_Return);
    EXPECT_EQ(selectionStart(body), 0);
    EXPECT_EQ(count(), QStringLiteral("1 of 2"));
    QTest::keyClick(bar->findField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(selectionStart(body), 12);
    // Esc hides the bar.
    QTest::keyClick(bar->findField(), Qt::Key_Escape);
    EXPECT_FALSE(bar->frame()->isVisible());
}

TEST_F(StFindBarTest, TypingMovesToAMatchAfterThePrevious)
{
    open(1, QStringLiteral("ab ab abc"));
    StEditForm *body = editor->editForm();
    bar->showBar(false);
    QList<int> starts;
    // Each round starts from the selection the previous one left: "a" selects 0 to 1, so "ab" is
    // sought from 1 and found at 3; that match ends at 5, so "abc" is found at 6.
    for (const char *typed : {"a", "ab", "abc"}) {
        bar->findField()->setText(QString::fromLatin1(typed));
        starts << selectionStart(body);
    }
    // "a" at 0, then "ab" from the end of that match: 3, then "abc": 6.
    EXPECT_EQ(starts, QList<int>({0, 3, 6}));
    bar->findField()->setText(QStringLiteral("ab"));
    // The selection ended at 9, the end of the text, so the search starts over at the top.
    EXPECT_EQ(selectionStart(body), 0);  // wrapped
}

TEST_F(StFindBarTest, DeclarationTextComesFirst)
{
    open(3, QStringLiteral("x := x + 1;"), QStringLiteral("VAR\n    x : INT;\nEND_VAR\n"));
    QPlainTextEdit *declarations = editor->varEditForm()->textForm();
    ASSERT_TRUE(declarations->isVisible());
    StEditForm *body = editor->editForm();
    // Puts the cursor at the top of the declarations and gives them focus, so that the first match
    // is the declared x.
    select(declarations, 0, 0);
    declarations->setFocus();
    bar->showBar(false);
    bar->wordButton()->setChecked(true);
    bar->findField()->setText(QStringLiteral("x"));
    QStringList order;
    // Three matches and four rounds, so the last round shows the wrap from the body back to the
    // declarations.
    for (int i = 0; i < 4; ++i) {
        // The label does not name the editor, so the body's selection tells which one holds the
        // match. This works only if the bar clears the body's selection when it wraps to the
        // declarations.
        order << (body->textCursor().hasSelection() ? QStringLiteral("body ") + count()
                                                    : QStringLiteral("decl ") + count());
        bar->findNext(true);
    }
    EXPECT_EQ(order, QStringList({"decl 1 of 3", "body 2 of 3", "body 3 of 3", "decl 1 of 3"}));
    // The bar sits over the declaration text.
    EXPECT_LT(bar->frame()->y(), declarations->mapTo(editor, QPoint()).y() + 20);
}

TEST_F(StFindBarTest, PatternsAndCounts)
{
    open(1, QStringLiteral("a.b axb a[1] aaa"));
    bar->showBar(false);
    // In "a.b axb a[1] aaa" the pattern a.b finds one place literally but two as a regex, where
    // the dot also takes the x. "a[1" has an unclosed bracket and is invalid as a regex. "aa"
    // counts once in "aaa" because matches do not overlap.
    const struct
    {
        const char *find;
        bool regex;
        bool word;
        const char *count;
        bool invalid;
    } cases[] = {
        {"a.b", false, false, "1 of 1", false},
        {"a.b", true, false, "1 of 2", false},
        {"a[1]", false, false, "1 of 1", false},
        {"a.b", false, true, "1 of 1", false},
        {"a[1", true, false, "0 of 0", true},
        {"aa", false, false, "1 of 1", false},
        {"^a", true, false, "1 of 1", false},
    };
    for (const auto &c : cases) {
        bar->regexButton()->setChecked(c.regex);
        bar->wordButton()->setChecked(c.word);
        // Setting a line edit to the text it already holds signals no change, and the first two
        // cases share "a.b". Clearing first makes every case search afresh, and the cursor at the
        // start makes the current match number 1.
        bar->findField()->setText(QString());
        editor->editForm()->moveCursor(QTextCursor::Start);
        bar->findField()->setText(QString::fromLatin1(c.find));
        EXPECT_EQ(count(), QString::fromLatin1(c.count)) << c.find;
        EXPECT_EQ(bar->findField()->property("st_invalid").toBool(), c.invalid) << c.find;
    }
}

TEST_F(StFindBarTest, ReplaceAllIsOneUndoStepPerEditor)
{
    open(3, QStringLiteral("Motor := MOTOR + motor;"), QStringLiteral("VAR\n    motor : INT;\nEND_VAR\n"));
    StEditForm *body = editor->editForm();
    QPlainTextEdit *declarations = editor->varEditForm()->textForm();
    QUndoStack *bodyStack = body->sharedUndoStack();
    ASSERT_TRUE(bodyStack);
    // Taken after open, so the later check counts only what the replace adds, whatever the stack
    // already holds.
    const int before = bodyStack->count();
    bar->showBar(true);
    bar->preserveCaseButton()->setChecked(true);
    bar->findField()->setText(QStringLiteral("motor"));
    bar->replaceField()->setText(QStringLiteral("pump"));
    // One call covers both texts, but undo stays separate: the body's three replacements go back
    // in one step on its shared stack, the declaration's through the text widget itself.
    bar->replaceAll();
    EXPECT_EQ(body->toPlainText(), QStringLiteral("Pump := PUMP + pump;"));
    EXPECT_EQ(declarations->toPlainText(), QStringLiteral("VAR\n    pump : INT;\nEND_VAR\n"));
    EXPECT_EQ(bodyStack->count(), before + 1);
    bodyStack->undo();
    EXPECT_EQ(body->toPlainText(), QStringLiteral("Motor := MOTOR + motor;"));
    // The declaration text took its replacement as one step of its own.
    declarations->undo();
    EXPECT_EQ(declarations->toPlainText(), QStringLiteral("VAR\n    motor : INT;\nEND_VAR\n"));
}

TEST_F(StFindBarTest, ReplaceCurrentWithGroupsAndInSelection)
{
    open(1, QStringLiteral("a1 a2 a3 a4"));
    StEditForm *body = editor->editForm();
    bar->showBar(true);
    bar->regexButton()->setChecked(true);
    bar->findField()->setText(QStringLiteral("a(\\d)"));
    bar->replaceField()->setText(QStringLiteral("b\\1"));
    // Filling the find field may already have moved the selection, so a1 is selected again to be
    // the match that Enter replaces. The group holds 1, which makes b\1 into b1.
    select(body, 0, 2);
    // Enter in the replace field replaces and goes on.
    QTest::keyClick(bar->replaceField(), Qt::Key_Return);
    EXPECT_EQ(body->toPlainText(), QStringLiteral("b1 a2 a3 a4"));
    EXPECT_EQ(selectedIn(body), QStringLiteral("a2"));

    // Find in selection: the scope limits count and replace all.
    bar->regexButton()->setChecked(false);
    bar->findField()->setText(QStringLiteral("a"));
    // b1 is as long as a1, so the offsets still hold: 6 to 11 covers "a3 a4", with matches at 6
    // and 9. The a2 at 3 lies outside and must survive the replace all.
    select(body, 6, 11);
    bar->selectionButton()->setChecked(true);
    EXPECT_EQ(count(), QStringLiteral("1 of 2"));
    // Find runs through the scope only, wrapping inside it.
    QList<int> starts;
    for (int i = 0; i < 3; ++i) {
        bar->findNext(true);
        starts << selectionStart(body);
    }
    EXPECT_EQ(starts, QList<int>({9, 6, 9}));
    bar->replaceField()->setText(QStringLiteral("c"));
    bar->replaceAll();
    EXPECT_EQ(body->toPlainText(), QStringLiteral("b1 a2 c3 c4"));
    bar->hideBar();
    EXPECT_FALSE(bar->selectionButton()->isChecked());
}

// Every button of the bar, clicked as a user does, on a real editor.
TEST_F(StFindBarTest, ButtonsDriveTheirActions)
{
    open(1, QStringLiteral("speed := 1;\nspeed := 2;\n"));
    StEditForm *body = editor->editForm();
    QUndoStack *stack = body->sharedUndoStack();
    ASSERT_TRUE(stack);
    // Finds a button by its exact tooltip, so rewording a tooltip breaks this test. The cast on
    // the null result gives both returns the same type, which the lambda needs.
    const auto buttonTipped = [this](const QString &tip) {
        for (QToolButton *b : bar->frame()->findChildren<QToolButton *>()) {
            if (b->toolTip() == tip)
                return b;
        }
        return static_cast<QToolButton *>(nullptr);
    };
    QToolButton *toggle = buttonTipped(QStringLiteral("Toggle Replace (Ctrl+H)"));
    QToolButton *next = buttonTipped(QStringLiteral("Next Match (Enter)"));
    QToolButton *previous = buttonTipped(QStringLiteral("Previous Match (Shift+Enter)"));
    QToolButton *replaceOne = buttonTipped(QStringLiteral("Replace current match"));
    QToolButton *replaceAll = buttonTipped(QStringLiteral("Replace all matches in current editor"));
    QToolButton *close = buttonTipped(QStringLiteral("Close (Esc)"));
    // Stops here if a lookup gave null, before any button is used.
    ASSERT_TRUE(toggle && next && previous && replaceOne && replaceAll && close);

    body->moveCursor(QTextCursor::Start);
    body->setFocus();
    QTest::keyClick(body, Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(bar->frame()->isVisible());
    EXPECT_TRUE(bar->replaceField()->isVisible());
    EXPECT_EQ(toggle->text(), QStringLiteral("v"));
    bar->findField()->setText(QStringLiteral("speed"));
    EXPECT_EQ(count(), QStringLiteral("1 of 2"));

    // The rows build on each other: with two matches, next and previous both wrap, and the last
    // row leaves the first match current for the replace below.
    const struct
    {
        QToolButton *button;
        const char *count;
        int start;
    } moves[] = {{next, "2 of 2", 12}, {next, "1 of 2", 0}, {previous, "2 of 2", 12}, {previous, "1 of 2", 0}};
    for (const auto &m : moves) {
        QTest::mouseClick(m.button, Qt::LeftButton);
        EXPECT_EQ(count(), QString::fromLatin1(m.count)) << m.button->toolTip().toStdString();
        EXPECT_EQ(selectionStart(body), m.start) << m.button->toolTip().toStdString();
    }

    // The toggle hides and shows the replace row.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(bar->replaceField()->isVisible());
    EXPECT_FALSE(replaceAll->isVisible());
    EXPECT_EQ(toggle->text(), QStringLiteral(">"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(replaceOne->isVisible());

    // Replace the current match, then all; each is one undo step of the editor.
    bar->replaceField()->setText(QStringLiteral("rate"));
    const int steps = stack->count();
    QTest::mouseClick(replaceOne, Qt::LeftButton);
    EXPECT_EQ(body->toPlainText(), QStringLiteral("rate := 1;\nspeed := 2;\n"));
    EXPECT_EQ(selectedIn(body), QStringLiteral("speed"));
    QTest::mouseClick(replaceAll, Qt::LeftButton);
    EXPECT_EQ(body->toPlainText(), QStringLiteral("rate := 1;\nrate := 2;\n"));
    EXPECT_EQ(count(), QStringLiteral("0 of 0"));
    EXPECT_TRUE(bar->findField()->property("st_notfound").toBool());
    // Two steps, one for the single replace and one for the replace all, which had just one match
    // left. The undos then run in reverse order.
    EXPECT_EQ(stack->count(), steps + 2);
    stack->undo();
    EXPECT_EQ(body->toPlainText(), QStringLiteral("rate := 1;\nspeed := 2;\n"));
    stack->undo();
    EXPECT_EQ(body->toPlainText(), QStringLiteral("speed := 1;\nspeed := 2;\n"));

    // Find in selection needs a selection; with one it takes it as scope, and the
    // close button drops it and hides the bar.
    select(body, 3, 3);
    QTest::mouseClick(bar->selectionButton(), Qt::LeftButton);
    EXPECT_FALSE(bar->selectionButton()->isChecked());
    // Covers exactly the second line, so one of the two matches is in scope.
    select(body, 12, 23);
    QTest::mouseClick(bar->selectionButton(), Qt::LeftButton);
    EXPECT_TRUE(bar->selectionButton()->isChecked());
    EXPECT_EQ(count(), QStringLiteral("1 of 1"));
    EXPECT_EQ(selectionStart(body), 12);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(bar->frame()->isVisible());
    EXPECT_FALSE(bar->selectionButton()->isChecked());
    EXPECT_TRUE(body->hasFocus());
}

// Needs no editor. The replacement "pUmP" differs from its capitalised, upper and lower forms, so
// each conversion shows. A matched text with mixed case, such as "MoTor", or an empty one leaves
// it as it is.
TEST(StFindBarCase, PreserveCase)
{
    const struct
    {
        const char *matched;
        const char *result;
    } cases[] = {{"Motor", "Pump"}, {"MOTOR", "PUMP"}, {"motor", "pump"}, {"MoTor", "pUmP"}, {"", "pUmP"}};
    for (const auto &c : cases)
        EXPECT_EQ(preserveCaseOf(QStringLiteral("pUmP"), QString::fromLatin1(c.matched)), QString::fromLatin1(c.result))
            << c.matched;
}

TEST_F(StFindBarTest, Screenshot)
{
    open(3, QStringLiteral("x := x + 1;"), QStringLiteral("VAR\n    x : INT;\nEND_VAR\n"));
    bar->showBar(true);
    bar->findField()->setText(QStringLiteral("x"));
    // Lets pending layout and paint events run before the picture is taken. The picture is not
    // compared with anything; the test checks only that the bar is visible.
    QApplication::processEvents();
    saveScreenshot(frame, QStringLiteral("screenshots"), QStringLiteral("st_find_bar"));
    EXPECT_TRUE(bar->frame()->isVisible());
}
