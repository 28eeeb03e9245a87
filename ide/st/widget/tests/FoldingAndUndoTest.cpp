// Folding and the document undo steps on an external stack.
#include "StEditFormFixture.h"

#include <st/widget/StEditForm.h>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QUndoStack>

namespace {

const char kNestedIf[] = "x := 0;\n"
                         "y := 1;\n"
                         "IF x > 0 THEN\n"
                         "    a := 1;\n"
                         "    IF y > 0 THEN\n"
                         "        b := 2;\n"
                         "    END_IF;\n"
                         "    c := 3;\n"
                         "END_IF;\n"
                         "z := 0;\n";

// Gives the numbers counted from 1, as toggleFold() takes them, while blockNumber() counts from 0.
QList<int> hiddenLines(StEditForm &e)
{
    QList<int> out;
    for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next()) {
        if (!b.isVisible())
            out << b.blockNumber() + 1;
    }
    return out;
}

// Whether the fold gutter shows the marker colour at a point relative to the middle of a line.
bool markerAt(StEditForm &e, int line, int dx, int dy)
{
    const QTextBlock b = e.document()->findBlockByNumber(line - 1);
    // grab() draws the gutter at this moment, so the picture shows the current fold state without
    // waiting for a paint event.
    const QImage image = e.foldGutter()->grab().toImage();
    const QRect r = e.cursorRect(QTextCursor(b));
    const int height = int(e.document()->documentLayout()->blockBoundingRect(b).height());
    // cursorRect() is relative to the viewport and the picture to the gutter, so the line's top is
    // carried over through global coordinates. With a top of 32, a height of 16 and dy -3, the
    // pixel read is in row 37.
    const int top = e.foldGutter()->mapFromGlobal(e.viewport()->mapToGlobal(QPoint(0, r.top()))).y();
    return image.pixelColor(dx, top + height / 2 + dy) == QColor(0x58, 0x58, 0x5c);
}

} // namespace

TEST_F(StEditFormTest, CollapsingHidesTheInnerLinesAndTurnsTheMarker)
{
    auto e = makeEditor(1, QString::fromLatin1(kNestedIf));
    ASSERT_TRUE(e->hasFoldRegion(3));
    EXPECT_EQ(e->foldEndLine(3), 9);
    // The two points tell the directions apart: the one right of the middle and above it is
    // covered only when the marker points down, the one further left only when it points right.
    EXPECT_TRUE(markerAt(*e, 3, 17, -3));   // pointing down
    EXPECT_FALSE(markerAt(*e, 3, 12, 0));
    e->toggleFold(3);
    // The region is 3 to 9, but its first and last lines stay visible, so 4 to 8 are hidden.
    EXPECT_EQ(hiddenLines(*e), (QList<int>{4, 5, 6, 7, 8}));
    EXPECT_TRUE(markerAt(*e, 3, 12, 0));    // pointing right
    EXPECT_FALSE(markerAt(*e, 3, 17, -3));
    e->toggleFold(3);
    EXPECT_TRUE(hiddenLines(*e).isEmpty());
}

TEST_F(StEditFormTest, OuterFoldTakesOverInnerFolds)
{
    auto e = makeEditor(1, QString::fromLatin1(kNestedIf));
    e->toggleFold(5);
    EXPECT_EQ(hiddenLines(*e), (QList<int>{6}));
    e->toggleFold(3);
    EXPECT_EQ(e->collapsedStarts(), (QList<int>{3}));
    e->toggleFold(3);
    EXPECT_TRUE(hiddenLines(*e).isEmpty());
    // The keys: Ctrl+Shift+[ folds the cursor's region, Ctrl+Shift+] opens it, nothing elsewhere.
    placeCursor(*e, 3, 0);
    QTest::keyClick(e.get(), Qt::Key_BracketLeft, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(e->isFolded(3));
    QTest::keyClick(e.get(), Qt::Key_BracketRight, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(e->isFolded(3));
    placeCursor(*e, 1, 0);
    QTest::keyClick(e.get(), Qt::Key_BracketLeft, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(e->collapsedStarts().isEmpty());
    EXPECT_EQ(line(*e, 1), QStringLiteral("x := 0;"));
}

TEST_F(StEditFormTest, TypingInsideACollapsedStartOpensIt)
{
    auto e = makeEditor(1, QString::fromLatin1(kNestedIf));
    e->toggleFold(3);
    // Moving the cursor to the end or the start of the collapsed line leaves it folded; only the
    // edit below opens it.
    placeCursor(*e, 3, int(line(*e, 3).size()));
    EXPECT_TRUE(e->isFolded(3));
    placeCursor(*e, 3, 0);
    EXPECT_TRUE(e->isFolded(3));
    placeCursor(*e, 3, 4);
    QTest::keyClick(e.get(), Qt::Key_Space);
    EXPECT_FALSE(e->isFolded(3));
    EXPECT_TRUE(hiddenLines(*e).isEmpty());
    EXPECT_EQ(line(*e, 3), QStringLiteral("IF x  > 0 THEN"));
}

TEST_F(StEditFormTest, StartWithoutRegionHidesNothing)
{
    auto e = makeEditor(1, QString::fromLatin1(kNestedIf));
    e->toggleFold(3);
    QTextCursor c(e->document()->findBlockByNumber(2));
    c.movePosition(QTextCursor::EndOfBlock);
    c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 5);
    c.removeSelectedText();
    highlightNow(*e);
    // The start stays marked as folded though its region is gone, and such a start must hide no
    // lines.
    EXPECT_TRUE(e->isFolded(3));
    EXPECT_FALSE(e->hasFoldRegion(3));
    EXPECT_TRUE(hiddenLines(*e).isEmpty());
}

TEST_F(StEditFormTest, EditsBecomeNamedStepsOnTheExternalStack)
{
    auto e = makeEditor(1, QStringLiteral("a := 1;\nb := 2;\nc := 3;\n"));
    QUndoStack stack;
    e->setUndoStack(&stack);
    placeCursor(*e, 1, 0);
    QTest::keyClicks(e.get(), QStringLiteral("q"));
    QTextCursor sel(e->document()->findBlockByNumber(0));
    // The selection ends two characters into the third line, so all three lines are commented.
    sel.setPosition(e->document()->findBlockByNumber(2).position() + 2, QTextCursor::KeepAnchor);
    e->setTextCursor(sel);
    QTest::keyClick(e.get(), Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(e->toPlainText(), QStringLiteral("//qa := 1;\n//b := 2;\n//c := 3;\n"));
    // Only a lower limit, as the number of steps typing takes is not fixed here. The last step
    // must be the comment, and those before it must be typing.
    ASSERT_GE(stack.count(), 2);
    EXPECT_EQ(stack.text(stack.count() - 1), QStringLiteral("comment"));
    for (int i = 0; i < stack.count() - 1; ++i)
        EXPECT_EQ(stack.text(i), QStringLiteral("Edit Text"));
    QTest::keyClick(e.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e->toPlainText(), QStringLiteral("qa := 1;\nb := 2;\nc := 3;\n"));
    QTest::keyClick(e.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(e->toPlainText(), QStringLiteral("//qa := 1;\n//b := 2;\n//c := 3;\n"));
    // Takes back the comment, which leaves it on the stack as a step that could be redone.
    stack.undo();
    // Ctrl+Z goes through the stack also when another command was pushed and undone after this edit.
    struct Other : QUndoCommand
    {
        Other() { setText(QStringLiteral("other")); }
    };
    // Pushing drops the undone comment step. After this command is undone as well, the next Ctrl+Z
    // reaches the typed "q" and the text is back at its start.
    stack.push(new Other);
    stack.undo();
    QTest::keyClick(e.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e->toPlainText(), QStringLiteral("a := 1;\nb := 2;\nc := 3;\n"));
}

TEST_F(StEditFormTest, StackAndWidgetOutliveEachOther)
{
    auto stack = std::make_unique<QUndoStack>();
    auto e = makeEditor(1, QStringLiteral("a := 1;\n"));
    e->setUndoStack(stack.get());
    QTest::keyClicks(e.get(), QStringLiteral("x"));
    // The stack goes first here, with the step for "x" on it. The editor must notice and go on
    // with an undo of its own: one Ctrl+Z then takes back both x and y.
    stack.reset();
    QTest::keyClicks(e.get(), QStringLiteral("y"));
    QTest::keyClick(e.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e->toPlainText(), QStringLiteral("a := 1;\n"));

    QUndoStack second;
    e->setUndoStack(&second);
    QTest::keyClicks(e.get(), QStringLiteral("z"));
    ASSERT_GE(second.count(), 1);
    // Now the editor goes first. Its steps remain on the second stack, so undo and redo have to
    // work without the widget and keep the step count.
    e.reset();
    second.undo();
    second.redo();
    EXPECT_GE(second.count(), 1);
}

TEST_F(StEditFormTest, SilentTextPushesNoStep)
{
    auto e = makeEditor(1);
    QUndoStack stack;
    e->setUndoStack(&stack);
    e->setTextSilently(QStringLiteral("a := 1;\n"));
    EXPECT_EQ(stack.count(), 0);
}

// A text that differs from the shown one in one span is edited in place; the widget is left as a
// text built anew leaves it.
TEST_F(StEditFormTest, ASilentTextChangedInOneSpanLeavesTheWidgetAsANewText)
{
    QStringList many;
    for (int i = 0; i < 400; ++i)
        many << QStringLiteral("x := x + %1;").arg(i);
    many.prepend(QString::fromLatin1(kNestedIf).trimmed());
    const QString start = many.join(QLatin1Char('\n'));
    QStringList changed = many;
    changed[250] = QStringLiteral("x := x + 250 ;");
    QStringList added = many;
    // One list entry with three lines, so the text grows by three lines in one place.
    added.insert(100, QStringLiteral("IF x > 0 THEN\n    y := 1;\nEND_IF;"));
    QStringList removed = many;
    // Removes the 30 entries 10 to 39, which are 30 lines in one stretch.
    removed.erase(removed.begin() + 10, removed.begin() + 40);
    // The two letters share their first UTF-16 unit and differ in the second. A comparison unit by
    // unit finds the change in the middle of a letter, which must not be split.
    const QString wide = start + QString::fromUtf8("\n(* \xF0\x9F\x98\x80 *)");
    const QString wideChanged = start + QString::fromUtf8("\n(* \xF0\x9F\x98\x81 *)");
    struct Case
    {
        const char *what;
        QString shown, set;
    };
    const Case cases[] = {
        {"one line changed", start, changed.join(QLatin1Char('\n'))},
        {"lines added", start, added.join(QLatin1Char('\n'))},
        {"lines removed", start, removed.join(QLatin1Char('\n'))},
        {"the same text", start, start},
        {"a wide letter's second half", wide, wideChanged},
        {"a text with a carriage return", start, changed.join(QStringLiteral("\r\n"))},
        {"a new text", QString::fromLatin1(kNestedIf), start},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto edited = makeEditor(1, c.shown);
        auto fresh = makeEditor(1, c.shown);
        for (StEditForm *e : {edited.get(), fresh.get()}) {
            e->toggleFold(3);
            ASSERT_FALSE(hiddenLines(*e).isEmpty());
            placeCursor(*e, 3, 2);
            QTest::keyClicks(e, QStringLiteral("z"));
            e->verticalScrollBar()->setValue(e->verticalScrollBar()->maximum());
        }
        edited->setTextSilently(c.set);
        // Blocks the reference editor's own signals while its text is replaced, then puts the
        // earlier setting back.
        const bool blocked = fresh->blockSignals(true);
        fresh->setPlainText(c.set);
        fresh->blockSignals(blocked);
        EXPECT_EQ(edited->toPlainText(), fresh->toPlainText());
        // toPlainText() turns separators and no-break spaces into plain characters; the raw text
        // would show a difference hidden there.
        EXPECT_EQ(edited->document()->toRawText(), fresh->document()->toRawText());
        EXPECT_EQ(edited->document()->blockCount(), fresh->document()->blockCount());
        EXPECT_TRUE(hiddenLines(*edited).isEmpty());
        EXPECT_EQ(edited->document()->isModified(), fresh->document()->isModified());
        EXPECT_EQ(edited->document()->isUndoAvailable(), fresh->document()->isUndoAvailable());
        EXPECT_EQ(edited->document()->isRedoAvailable(), fresh->document()->isRedoAvailable());
        EXPECT_EQ(edited->textCursor().position(), fresh->textCursor().position());
        EXPECT_EQ(edited->textCursor().anchor(), fresh->textCursor().anchor());
        EXPECT_EQ(edited->verticalScrollBar()->value(), fresh->verticalScrollBar()->value());
        EXPECT_EQ(edited->horizontalScrollBar()->value(), fresh->horizontalScrollBar()->value());
        EXPECT_EQ(edited->textCursor().charFormat(), fresh->textCursor().charFormat());
        // The revision grows with edits to the document, so an edit in place must leave the same
        // count as a text set anew.
        EXPECT_EQ(edited->document()->revision(), fresh->document()->revision());
    }
}
