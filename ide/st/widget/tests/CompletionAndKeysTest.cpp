// Completion candidates, snippets, key routing and comment toggling.
#include "StEditFormFixture.h"

#include <plcmodel/userfunbase.h>
#include <plcmodel/PLC_TypeKind.h>

#include <QAbstractItemView>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QApplication>
#include <QCompleter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTextBlock>

#include <functional>
#include <QTimer>
#include <QUndoStack>

namespace {

// Drives an StEditForm with key events and direct calls, and compares the completion rows, the
// popup's visibility and the resulting text with fixed expectations. SetUp() builds the variables
// and two function blocks, editor() hands them to a new editor, and completeAtEnd() asks for the
// list and reads it back through rows(). Typed letters only start a delay timer, so a test that
// types either waits for the timer to run out or stops it before the next check. The F9 and
// comment cases at the end use the plain StEditFormTest fixture, as they need no variables.
QStringList rows(StEditForm &e)
{
    QStringList out;
    // This is the completer's source model, not completionModel(), so the rows are what the editor
    // put in, before QCompleter narrows them by its prefix. Filtering and order seen here are
    // therefore the editor's own work.
    QAbstractItemModel *m = e.codeCompleter()->model();
    // Without a model the loop ends at once and the result is an empty list, which the tests read
    // as "nothing offered".
    for (int r = 0; m && r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString();
    return out;
}

PLC_DataType structType(const QString &name, const PLC_NamedTypeList &members)
{
    return PLC_DataType(name, members, PLC_TypeKind::Struct, true);
}

class CompletionTest : public StEditFormTest
{
protected:
    void SetUp() override
    {
        StEditFormTest::SetUp();
        const PLC_DataType point = structType(QStringLiteral("Point"), {{QStringLiteral("px"), PLC_DataType(PLC_TypeKind::Int)},
                                                                          {QStringLiteral("py"), PLC_DataType(PLC_TypeKind::Int)}});
        // Outer holds a Point, so "o.pos." has to be resolved in two steps: o to Outer, then pos
        // to Point.
        const PLC_DataType outer = structType(QStringLiteral("Outer"), {{QStringLiteral("pos"), point}});
        auto s = std::make_shared<PLC_Var>(nullptr, QStringLiteral("s"), point);
        auto o = std::make_shared<PLC_Var>(nullptr, QStringLiteral("o"), outer);
        auto arr = std::make_shared<PLC_Var>(nullptr, QStringLiteral("arr"), PLC_DataType::arrayOf(point, 0, 3));
        auto p = std::make_shared<PLC_Var>(nullptr, QStringLiteral("p"), PLC_DataType(PLC_TypeKind::Pointer, point));
        // The Timer struct has no members of its own, so the rows expected after "t1." can only
        // come from the function block of the same name.
        auto inst = std::make_shared<PLC_Var>(nullptr, QStringLiteral("t1"), structType(QStringLiteral("Timer"), {}));
        // Differs from the keyword IF in letter case only; the general list has to drop it as a
        // duplicate.
        auto ifVar = makeVariable(QStringLiteral("If"), PLC_TypeKind::Bool);
        auto temp = makeVariable(QStringLiteral("temp"), PLC_TypeKind::Int);
        // Has an address but no name, so it can be offered only as D100.
        auto unnamed = makeVariable(QString(), PLC_TypeKind::Int, QStringLiteral("D100"));
        variables = {s, o, arr, p, inst, ifVar, temp, unnamed};
        // Shares its name with the struct Point. A member list of that type is therefore px and py
        // from the struct, followed by extra from the block.
        pointBlock = std::make_unique<userfunbase>(QStringLiteral("Point"), QString(), 3);
        pointBlock->setVariables({makeVariable(QStringLiteral("extra"), PLC_TypeKind::Int)});
        timerBlock = std::make_unique<userfunbase>(QStringLiteral("Timer"), QString(), 3);
        // ET also has the address tet: after "t1." it is listed by its name, while the general
        // list offers the address.
        timerBlock->setVariables({makeVariable(QStringLiteral("IN"), PLC_TypeKind::Bool),
                                  makeVariable(QStringLiteral("ET"), PLC_TypeKind::Time, QStringLiteral("tet"))});
    }

    std::unique_ptr<StEditForm> editor(const QString &text)
    {
        auto e = makeEditor(1, text);
        e->setVariables(variables);
        // The editor gets plain pointers. The fixture keeps ownership, and its blocks outlive the
        // editors because those are locals of the test body.
        e->setKnownFunctionBlocks({pointBlock.get(), timerBlock.get()});
        return e;
    }

    // Places the cursor at the end of the text and asks for completions.
    QStringList completeAtEnd(StEditForm &e)
    {
        e.moveCursor(QTextCursor::End);
        e.showCompletions();
        return rows(e);
    }

    std::vector<PLC_VAR_PTR> variables;
    std::unique_ptr<userfunbase> pointBlock, timerBlock;
};

} // namespace

TEST_F(CompletionTest, MemberAccessResolvesPartByPart)
{
    // The comparison covers order as well as content: struct members come first, then those of the
    // block. An unknown name at any place in the chain, first or later, gives an empty list and
    // not the general one.
    const std::pair<const char *, QStringList> cases[] = {
        {"x := s.", {"px", "py", "extra"}},
        {"x := arr[2].", {"px", "py", "extra"}},
        {"x := arr[i + 1].", {}},  // the expression stops at a blank
        {"x := p^.", {"px", "py", "extra"}},
        {"x := o.pos.", {"px", "py", "extra"}},
        {"x := t1.", {"IN", "ET"}},
        {"x := nothing.", {}},
        {"x := o.missing.", {}},
    };
    for (const auto &c : cases) {
        auto e = editor(QString::fromLatin1(c.first));
        EXPECT_EQ(completeAtEnd(*e), c.second) << c.first;
    }
    // Letters after the dot narrow the member list: px and py begin with p, extra does not.
    auto e = editor(QStringLiteral("x := s.p"));
    EXPECT_EQ(completeAtEnd(*e), (QStringList{"px", "py"}));
}

TEST_F(CompletionTest, GeneralListIsFilteredDeduplicatedAndEndsWithSnippets)
{
    auto e = editor(QStringLiteral("IF"));
    const QStringList ifRows = completeAtEnd(*e);
    ASSERT_FALSE(ifRows.isEmpty());
    EXPECT_EQ(ifRows.first(), QStringLiteral("IF"));
    EXPECT_FALSE(ifRows.contains(QStringLiteral("If")));
    // Snippet rows hold the snippet's name, then " - " and more text, so only the start is
    // compared.
    EXPECT_TRUE(ifRows.last().startsWith(QStringLiteral("IF-THEN-ELSIF-ELSE-END_IF - ")));

    auto t = editor(QStringLiteral("t"));
    const QStringList tRows = completeAtEnd(*t);
    // The filter ignores letter case, so the typed "t" keeps THEN and Timer as well as temp.
    for (const QString &r : tRows)
        EXPECT_TRUE(r.startsWith(QLatin1Char('t'), Qt::CaseInsensitive)) << r.toStdString();
    EXPECT_TRUE(tRows.contains(QStringLiteral("THEN")));
    EXPECT_TRUE(tRows.contains(QStringLiteral("temp")));
    EXPECT_TRUE(tRows.contains(QStringLiteral("t1")));
    EXPECT_TRUE(tRows.contains(QStringLiteral("Timer")));
    EXPECT_TRUE(tRows.contains(QStringLiteral("tet")));   // an FB variable by its address
    // Keywords stand before variables. indexOf() gives -1 for a missing row, which would pass this
    // check, so the contains() checks above are needed too.
    EXPECT_LT(tRows.indexOf(QStringLiteral("THEN")), tRows.indexOf(QStringLiteral("temp")));

    auto d = editor(QStringLiteral("D1"));
    EXPECT_EQ(completeAtEnd(*d), (QStringList{"D100"}));
}

TEST_F(CompletionTest, ChoosingTheTypedWordChangesNothing)
{
    auto e = editor(QStringLiteral("x := temp"));
    QUndoStack stack;
    e->setUndoStack(&stack);
    e->moveCursor(QTextCursor::End);
    e->showCompletions();
    // The spy starts after the list has been opened, so it counts only changes made by the choice
    // itself.
    QSignalSpy textChanged(e.get(), &QPlainTextEdit::textChanged);
    // Emitting the completer's signal stands in for a choice in the popup.
    emit e->codeCompleter()->activated(QStringLiteral("temp"));
    EXPECT_EQ(e->toPlainText(), QStringLiteral("x := temp"));
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(textChanged.count(), 0);
    auto f = editor(QStringLiteral("x := te"));
    // The second editor shares the stack, which is still empty here, so its completion has to be
    // step 0.
    f->setUndoStack(&stack);
    f->moveCursor(QTextCursor::End);
    f->showCompletions();
    emit f->codeCompleter()->activated(QStringLiteral("temp"));
    EXPECT_EQ(f->toPlainText(), QStringLiteral("x := temp"));
    // Replacing "te" by "temp" has to be one step, so that one undo brings the typed letters back.
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Insert completion"));
}

TEST_F(CompletionTest, SnippetIsIndentedLikeItsTriggerWord)
{
    auto e = editor(QStringLiteral("    IF"));
    e->moveCursor(QTextCursor::End);
    // The snippet replaces the trigger word IF, and its later lines gain that line's indent of
    // four blanks: the blank second line grows from four to eight, and END_IF moves from column 0
    // to 4.
    e->insertSnippet(QStringLiteral("IF  THEN\n    \nEND_IF;"));
    EXPECT_EQ(e->toPlainText(), QStringLiteral("    IF  THEN\n        \n    END_IF;"));
    auto one = editor(QStringLiteral("x"));
    one->moveCursor(QTextCursor::End);
    one->insertSnippet(QStringLiteral("// "));
    // A snippet of a single line also replaces the word, but gets a line break after it, with the
    // cursor at the start of the new line.
    EXPECT_EQ(one->toPlainText(), QStringLiteral("// \n"));
    EXPECT_EQ(one->textCursor().blockNumber(), 1);
    EXPECT_EQ(one->textCursor().positionInBlock(), 0);
}

TEST_F(CompletionTest, ReturnInThePopupChoosesTheRow)
{
    auto e = editor(QStringLiteral("x := s"));
    QTest::keyClick(e.get(), Qt::Key_End, Qt::ControlModifier);
    // A period opens the member list at once, without the delay, so the popup can be checked right
    // after the key.
    QTest::keyClick(e.get(), Qt::Key_Period);
    QAbstractItemView *popup = e->codeCompleter()->popup();
    ASSERT_TRUE(popup->isVisible());
    // The popup shows completionModel(), so the index must come from there and not from the source
    // model. Row 1 of px, py, extra is py.
    popup->setCurrentIndex(e->codeCompleter()->completionModel()->index(1, 0));
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(e->toPlainText(), QStringLiteral("x := s.py"));
    EXPECT_FALSE(popup->isVisible());
}

// Return in the popup takes a chosen row that differs from the typed word; with no row chosen,
// or the chosen row already typed (a keyword written out), it breaks the line.
TEST_F(CompletionTest, ReturnAfterACompleteWordBreaksTheLine)
{
    struct Case
    {
        const char *typed;
        int downPresses;
        const char *text;
    };
    // One Down after "tem" picks temp, which differs from the typed word and replaces it. One Down
    // after "temp" picks the same word, so Return breaks the line instead.
    const Case cases[] = {
        {"IF X1 THEN", 0, "IF X1 THEN\n"},
        {"IF X1 THEN", 1, "IF X1 THEN\n"},
        {"x := tem", 0, "x := tem\n"},
        {"x := tem", 1, "x := temp"},
        {"x := temp", 1, "x := temp\n"},
    };
    for (const Case &c : cases) {
        auto e = editor(QString());
        // The delay opens the list only in an editor that has the focus, so the editor must be
        // shown and focused before typing.
        e->show();
        e->setFocus();
        QAbstractItemView *popup = e->codeCompleter()->popup();
        // Keys reach the popup while it is shown, as the window system delivers them.
        for (const QChar ch : QString::fromLatin1(c.typed))
            QTest::keyClicks(popup->isVisible() ? static_cast<QWidget *>(popup) : e.get(), QString(ch));
        // The popup shows the completions after the delay that the last letter started.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !e->completionDelayTimer()->isActive() && popup->isVisible(); },
                                    3000))
            << c.typed;
        for (int i = 0; i < c.downPresses; ++i)
            QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        EXPECT_EQ(e->toPlainText(), QString::fromLatin1(c.text)) << c.typed << " " << c.downPresses;
        EXPECT_FALSE(popup->isVisible()) << c.typed;
        e->completionDelayTimer()->stop();
    }
}

// The delay's list is for the editor typed in: one whose text changed by code, or that the user left before the delay
// ran out, opens no popup, and the focus stays where the user put it.
TEST_F(CompletionTest, TheDelaysListOpensOnlyInTheEditorTypedIn)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The layout makes the window the editor's parent while the unique_ptr still owns it. Declared
    // after the window, the editor is destroyed first and leaves its parent, so it is not deleted
    // twice.
    auto e = editor(QString());
    auto *other = new QLineEdit;
    layout->addWidget(e.get());
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    // A widget has the focus only in an active window; without this wait the focus checks below
    // would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QAbstractItemView *popup = e->codeCompleter()->popup();
    const std::function<void()> roads[] = {
        [&] {
            other->setFocus();
            e->textCursor().insertText(QStringLiteral("x := tem"));
        },
        [&] {
            e->setFocus();
            QTest::keyClicks(e.get(), QStringLiteral("x := tem"));
            other->setFocus();
        },
    };
    for (size_t road = 0; road < std::size(roads); ++road) {
        SCOPED_TRACE(road);
        e->clear();
        roads[road]();
        // Shows that the delay really started. Otherwise a timer that never ran would let the
        // check for no popup pass.
        ASSERT_TRUE(e->completionDelayTimer()->isActive());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !e->completionDelayTimer()->isActive(); }, 3000));
        QCoreApplication::processEvents();
        EXPECT_FALSE(popup->isVisible());
        EXPECT_TRUE(other->hasFocus());
        popup->hide();
    }
}

TEST_F(CompletionTest, WhichKeysOpenThePopup)
{
    auto e = editor(QString());
    QTest::keyClicks(e.get(), QStringLiteral("x := s"));
    EXPECT_TRUE(e->completionDelayTimer()->isActive());
    EXPECT_FALSE(e->codeCompleter()->popup()->isVisible());
    // Stopped so that the popup seen next can only come from the period.
    e->completionDelayTimer()->stop();
    QTest::keyClick(e.get(), Qt::Key_Period);
    EXPECT_TRUE(e->codeCompleter()->popup()->isVisible());
    e->codeCompleter()->popup()->hide();
    QTest::keyClick(e.get(), Qt::Key_Escape);
    QTest::keyClick(e.get(), Qt::Key_Plus);
    // Behind the "+" there is no word or member access to complete, so even a direct request
    // leaves the popup closed.
    e->showCompletions();  // what the delay would run
    EXPECT_FALSE(e->codeCompleter()->popup()->isVisible());
    EXPECT_EQ(e->toPlainText(), QStringLiteral("x := s.+"));

    auto f = editor(QStringLiteral("IF"));
    f->moveCursor(QTextCursor::End);
    // Shift+Space types a blank but opens nothing. Backspace takes that blank away again, so the
    // plain Space below starts from the same "IF".
    QTest::keyClick(f.get(), Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_FALSE(f->codeCompleter()->popup()->isVisible());
    QTest::keyClick(f.get(), Qt::Key_Backspace);
    QTest::keyClick(f.get(), Qt::Key_Space);
    ASSERT_TRUE(f->codeCompleter()->popup()->isVisible());
    EXPECT_EQ(f->toPlainText(), QStringLiteral("IF "));
    // After the blank the list still belongs to the word before it, and now begins with a snippet.
    EXPECT_TRUE(rows(*f).first().startsWith(QStringLiteral("IF-THEN-END_IF - ")));
    f->codeCompleter()->popup()->hide();
}

TEST_F(StEditFormTest, F9OnlyInCodeForms)
{
    for (int mode : {7, 8}) {
        auto e = makeEditor(mode, QStringLiteral("a\n"));
        e->setLineAddressMap({{1, {1}}});
        e->moveCursor(QTextCursor::End);
        QTest::keyClick(e.get(), Qt::Key_F9);
        EXPECT_TRUE(e->syntaxParser()->breakpoints().isEmpty());
        EXPECT_EQ(e->toPlainText(), QStringLiteral("a\n"));
    }
    auto e = makeEditor(1, QStringLiteral("a := 1;\n"));
    e->setLineAddressMap({{1, {1}}});
    QTest::keyClick(e.get(), Qt::Key_F9);
    EXPECT_EQ(e->breakpoints().size(), 1);
}

TEST_F(StEditFormTest, CommentToggling)
{
    struct Case
    {
        const char *text;
        int fromLine, toLine;  // 0: no selection, cursor on line 1
        const char *expected;
    };
    // Markers are removed only if each line with text starts with one after its indent; otherwise
    // each such line gets one more, so "//b" becomes "////b" and a second toggle restores it.
    // Empty lines in a selection stay empty, but a lone empty line gets a marker. Removal keeps
    // the blanks around the marker: "   // x" becomes four blanks and x. A comment behind code
    // does not count.
    const Case cases[] = {
        {"a := 1;\n//b := 2;\n\nc := 3;", 1, 4, "//a := 1;\n////b := 2;\n\n//c := 3;"},
        {"//a := 1;\n\n  // b := 2;", 1, 3, "a := 1;\n\n   b := 2;"},
        {"", 0, 0, "//"},
        {"   // x", 0, 0, "    x"},
        {"x := 1; // note", 0, 0, "//x := 1; // note"},
    };
    for (const Case &c : cases) {
        auto e = makeEditor(1, QString::fromLatin1(c.text));
        if (c.fromLine > 0) {
            QTextCursor sel(e->document()->findBlockByNumber(c.fromLine - 1));
            // Lines count from 1 and blocks from 0. The selection ends one character into the last
            // line, so that line is covered by more than its start.
            sel.setPosition(e->document()->findBlockByNumber(c.toLine - 1).position() + 1, QTextCursor::KeepAnchor);
            e->setTextCursor(sel);
        } else {
            e->moveCursor(QTextCursor::Start);
        }
        QTest::keyClick(e.get(), Qt::Key_Slash, Qt::ControlModifier);
        EXPECT_EQ(e->toPlainText(), QString::fromLatin1(c.expected)) << c.text;
    }
}
