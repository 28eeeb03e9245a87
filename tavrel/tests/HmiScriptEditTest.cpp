/*
 * Drives a shown script editor through its own child widgets, with key and mouse events, emitted
 * signals and slots called by name, and reads the outcome from the labels, lists and cursor a user
 * would see. The fixture finds those widgets by type, object name or starting text, so it has to
 * run while the editor is still untouched. Text set with setSource is analysed at once and without
 * a change signal, whereas typed text is analysed after a pause, which is why only the typing test
 * waits for diagnostics. Within a test the steps build on one another: source, cursor, find
 * options and current help entry carry over.
 */
#include <tavrel/scriptedit/HmiScriptEdit.h>
#include <tavrel/scriptedit/ScriptCodeEdit.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <TestScreenshots.h>

namespace {

// googletest builds a new fixture for each test, so no text, option or focus passes from one test
// to the next. The pointers refer to children that the editor owns; they are valid as long as it
// is and are not deleted here.
class ScriptEditTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the bodies use the pointers
    // without checking them again.
    void SetUp() override
    {
        editor.resize(1000, 640);
        editor.show();
        // Visibility and focus are checked later, and both need a window that is really on the
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        code = editor.findChild<ScriptCodeEdit *>();
        ASSERT_NE(code, nullptr);
        diagList = editor.findChild<QListWidget *>();
        tree = editor.findChild<QTreeWidget *>();
        browser = editor.findChild<QTextBrowser *>();
        findBar = editor.findChild<QFrame *>(QStringLiteral("hmiScriptFindBar"));
        // The labels are told apart by the text they start with. Once a source, help entry or find
        // text has been set, these texts change and the search would miss them.
        for (QLabel *label : editor.findChildren<QLabel *>()) {
            if (label->text() == QLatin1String("No issues"))
                summary = label;
            if (label->text() == QLatin1String("API reference"))
                helpTitle = label;
            if (label->text() == QLatin1String("0 of 0"))
                matchLabel = label;
        }
        // The search is limited to the find bar, and the two fields are told apart by their
        // placeholder texts.
        const QList<QLineEdit *> edits = findBar->findChildren<QLineEdit *>();
        for (QLineEdit *edit : edits) {
            if (edit->placeholderText() == QLatin1String("Find"))
                findEdit = edit;
            if (edit->placeholderText() == QLatin1String("Replace"))
                replaceEdit = edit;
        }
        ASSERT_TRUE(summary && helpTitle && matchLabel && findEdit && replaceEdit);
    }

    // Goes by the exact tool tip, so a reworded tip gives null here.
    QToolButton *findButton(const QString &toolTip) const
    {
        for (QToolButton *button : findBar->findChildren<QToolButton *>()) {
            if (button->toolTip() == toolTip)
                return button;
        }
        return nullptr;
    }

    // The entries sit below group items, so the search has to be recursive; with equal labels the
    // first one found is taken.
    QTreeWidgetItem *leaf(const QString &label) const
    {
        const QList<QTreeWidgetItem *> items = tree->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }

    // The format the highlighter gave to one character of a line.
    QTextCharFormat formatAt(int line, int column) const
    {
        // A syntax highlighter stores its formats in the block's layout and leaves the document's
        // character formats alone, so asking a cursor for its format would not show them.
        const QTextBlock block = code->document()->findBlockByNumber(line);
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            // The range is half open: start 4 and length 3 cover columns 4 to 6. A character
            // outside all ranges gets an empty format, which the colour test reads as no colour.
            if (column >= range.start && column < range.start + range.length)
                return range.format;
        }
        return QTextCharFormat();
    }

    // Without an anchor this only moves the cursor and drops the selection. With one, it selects
    // from the anchor to the position: placeCursor(4, 0) selects the first four characters and
    // leaves the cursor after them.
    void placeCursor(int position, int anchor = -1)
    {
        QTextCursor cursor = code->textCursor();
        cursor.setPosition(anchor < 0 ? position : anchor);
        if (anchor >= 0)
            cursor.setPosition(position, QTextCursor::KeepAnchor);
        code->setTextCursor(cursor);
    }

    QString selected() const { return code->textCursor().selectedText(); }

    HmiScriptEdit editor;
    ScriptCodeEdit *code = nullptr;
    QListWidget *diagList = nullptr;
    QTreeWidget *tree = nullptr;
    QTextBrowser *browser = nullptr;
    QFrame *findBar = nullptr;
    QLabel *summary = nullptr;
    QLabel *helpTitle = nullptr;
    QLabel *matchLabel = nullptr;
    QLineEdit *findEdit = nullptr;
    QLineEdit *replaceEdit = nullptr;
};

// Covers both ways to an analysis: at once after setSource, and once after a run of keystrokes.
TEST_F(ScriptEditTest, DiagnosticsFollowTheTextAfterAPause)
{
    EXPECT_EQ(diagList->count(), 0);
    EXPECT_TRUE(code->extraSelections().isEmpty());
    EXPECT_TRUE(editor.isScriptValid());

    Hmi::ScriptAnalyzeContext context;
    context.event = QStringLiteral("onOpen");
    // Both spies exist before the source is set; the count of 0 below therefore proves that
    // setSource does not report a change.
    QSignalSpy sourceChanged(&editor, &HmiScriptEdit::sourceChanged);
    QSignalSpy diagnosticsChanged(&editor, &HmiScriptEdit::diagnosticsChanged);
    editor.setAnalyzeContext(context);
    // The two assignments to undeclared names are the errors. The warning comes from the first two
    // lines, as it is still there when only they remain.
    editor.setSource(QStringLiteral("var x = hmi.read('A');\nhmi.write('A', x);\nfoo1 = 1;\nbar2 = 2;\n"));
    EXPECT_EQ(sourceChanged.count(), 0);
    EXPECT_EQ(summary->text(), QStringLiteral("2 error(s), 1 warning(s)"));
    EXPECT_EQ(summary->styleSheet(), QStringLiteral("color:#b00020; font-weight:bold;"));
    EXPECT_FALSE(editor.isScriptValid());
    ASSERT_EQ(diagList->count(), 3);
    // The warning is listed after the errors, although the lines it comes from stand before
    // theirs.
    EXPECT_EQ(diagList->item(2)->foreground().color(), QColor(QStringLiteral("#8a6d00")));
    EXPECT_EQ(diagList->item(0)->foreground().color(), QColor(QStringLiteral("#b00020")));
    // One underline for each of the three diagnostics.
    EXPECT_EQ(code->extraSelections().size(), 3);
    EXPECT_EQ(code->extraSelections().first().format.underlineStyle(), QTextCharFormat::WaveUnderline);

    // Typing the fix reanalyses once, 150 ms after the last keystroke.
    diagnosticsChanged.clear();
    // The newline before foo1 is part of what gets selected, so Backspace leaves the text ending
    // exactly after the second line.
    const int fixEnd = editor.source().indexOf(QStringLiteral("\nfoo1"));
    placeCursor(editor.source().size(), fixEnd);
    code->setFocus();
    // Three keys make three changes of the text: the selection goes, a space comes, the space
    // goes. They fall within one pause, so sourceChanged counts 3 and diagnosticsChanged still 0.
    QTest::keyClick(code, Qt::Key_Backspace);
    QTest::keyClick(code, Qt::Key_Space);
    QTest::keyClick(code, Qt::Key_Backspace);
    EXPECT_EQ(diagnosticsChanged.count(), 0);
    EXPECT_EQ(sourceChanged.count(), 3);
    // The 5000 ms are only an upper limit for a slow machine; the wait ends with the first signal.
    EXPECT_TRUE(QTest::qWaitFor([&] { return diagnosticsChanged.count() > 0; }, 5000));
    // Twice the pause of 150 ms, so that a second analysis would have time to show up in the
    // count.
    QTest::qWait(300);
    EXPECT_EQ(diagnosticsChanged.count(), 1);
    EXPECT_EQ(summary->text(), QStringLiteral("0 error(s), 1 warning(s)"));
    EXPECT_EQ(summary->styleSheet(), QStringLiteral("color:#8a6d00;"));
    EXPECT_TRUE(editor.isScriptValid());
    EXPECT_EQ(editor.source(), QStringLiteral("var x = hmi.read('A');\nhmi.write('A', x);"));

    // A text that is not script language, or blank, has nothing to report.
    editor.setSource(QStringLiteral("   \n"));
    EXPECT_EQ(summary->text(), QStringLiteral("No issues"));
    EXPECT_TRUE(summary->styleSheet().isEmpty());
}

// The expected place is worked out from the first diagnostic itself, so the test does not depend
// on which one the analyser puts first.
TEST_F(ScriptEditTest, UnderlinesAndJumpsUseLineAndColumn)
{
    editor.setSource(QStringLiteral("hmi.write('A', 1);\nlet a = 1;\nvar ab = nope + 1;\n"));
    ASSERT_GE(diagList->count(), 1);
    const Hmi::ScriptDiag first = editor.diagnostics().first();
    const QTextEdit::ExtraSelection underline = code->extraSelections().first();
    QTextCursor expected(code->document());
    expected.movePosition(QTextCursor::NextBlock, QTextCursor::MoveAnchor, first.line - 1);
    expected.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, first.column - 1);
    EXPECT_EQ(underline.cursor.selectionStart(), expected.position());
    // A selection without width would have the right start but draw no underline.
    EXPECT_TRUE(underline.cursor.hasSelection());

    // A click on a list item puts the cursor before that character and focuses the code view.
    QListWidgetItem *item = diagList->item(0);
    item->setData(Qt::UserRole, 3);
    item->setData(Qt::UserRole + 1, 5);
    // Item views take mouse events on their viewport, and visualItemRect is in the viewport's
    // coordinates.
    QTest::mouseClick(diagList->viewport(), Qt::LeftButton, {}, diagList->visualItemRect(item).center());
    EXPECT_EQ(code->textCursor().blockNumber(), 2);
    EXPECT_EQ(code->textCursor().positionInBlock(), 4);
    EXPECT_TRUE(code->hasFocus());
}

// Types towards three different prefixes, then checks when leaving the code view counts as the end
// of editing.
TEST_F(ScriptEditTest, CompletionFromTheCursorPrefix)
{
    // Two tags, an empty one and a screen; the empty one must not become an entry, as the count of
    // all entries shows below.
    editor.setLiteralCompletions({QStringLiteral("Pump1"), QStringLiteral("Pump2"), QString()},
                                 {QStringLiteral("Main")});
    QCompleter *completer = editor.findChild<QCompleter *>();
    ASSERT_NE(completer, nullptr);
    QSignalSpy finished(&editor, &HmiScriptEdit::editingFinished);
    code->setFocus();
    QTest::keyClicks(code, QStringLiteral("x = hmi.ctx."));
    QTest::keyClick(code, Qt::Key_Space, Qt::ControlModifier);
    // The prefix runs back over the dots and stops at the space, so "x = " is not part of it.
    EXPECT_EQ(completer->completionPrefix(), QStringLiteral("hmi.ctx."));
    EXPECT_TRUE(completer->popup()->isVisible());
    EXPECT_EQ(completer->completionCount(), 10);
    // The popup that opened must not be taken for leaving the code view.
    EXPECT_EQ(finished.count(), 0);
    // Hidden so that the next keys go to the code view and not to the list.
    completer->popup()->hide();

    // At a line start every entry is offered, the tags and screens quoted.
    QTest::keyClick(code, Qt::Key_Return);
    QTest::keyClick(code, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(completer->completionPrefix(), QString());
    // The 10 are the ctx entries counted above, and the 3 are Pump1, Pump2 and Main, without the
    // empty tag.
    EXPECT_EQ(completer->completionCount(), 12 + 7 + 10 + 3);
    completer->popup()->hide();

    // A quote and part of an id: chosen, the whole prefix is replaced.
    QTest::keyClicks(code, QStringLiteral("'Pu"));
    QTest::keyClick(code, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(completer->completionCount(), 2);
    // The signal takes the place of picking a row. The typed "'Pu" has to go, quote included;
    // inserting the entry after it would give "'Pu'Pump2'".
    emit completer->activated(QStringLiteral("'Pump2'"));
    completer->popup()->hide();
    EXPECT_TRUE(editor.source().endsWith(QStringLiteral("\n'Pump2'")));

    // Leaving the code view for another widget finishes editing.
    QLineEdit other(&editor);
    other.show();
    // Focus moves between widgets only in an active window, so the test waits for that first.
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    code->setFocus();
    // Drops what focusing and activating may have sent, so that the count is of the one move that
    // follows.
    finished.clear();
    other.setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, 2000)) << finished.count();
    EXPECT_EQ(finished.count(), 1);
}

// Places are given as line and column, both from 0, with an empty colour where the highlighter
// leaves the text alone.
TEST_F(ScriptEditTest, HighlighterColours)
{
    editor.setSource(QStringLiteral("hmi.read('Tag') // let\n"
                                    "let s = 'it\\'s'; x1 = 1.2.3; Let; const\n"
                                    "var t = 'open\n"
                                    "/* let\n"
                                    "still */ let\n"
                                    "\"let\""));
    struct Case
    {
        int line;
        int column;
        const char *colour;
        bool bold;
    };
    const Case cases[] = {
        {0, 0, "#795E26", false},  {0, 4, "#795E26", false},  {0, 9, "#A31515", false},
        {0, 13, "#A31515", false}, {0, 19, "#008000", false}, {1, 0, "#0451A5", true},
        {1, 8, "#A31515", false},  {1, 13, "#A31515", false}, {1, 17, "", false},
        {1, 22, "#098658", false}, {1, 26, "#098658", false}, {1, 29, "", false},
        {1, 34, "", false},        {2, 8, "#A31515", false},  {2, 12, "#A31515", false},
        {3, 3, "#008000", false},  {4, 0, "#008000", false},  {4, 9, "#0451A5", true},
        {5, 1, "#A31515", false},
    };
    for (const Case &c : cases) {
        const QTextCharFormat format = formatAt(c.line, c.column);
        // Without this check, a format that sets no foreground would give the colour of a default
        // brush instead of none.
        const QString colour = format.hasProperty(QTextFormat::ForegroundBrush)
                                   ? format.foreground().color().name(QColor::HexRgb).toUpper()
                                   : QString();
        EXPECT_EQ(colour, QString::fromLatin1(c.colour).toUpper()) << c.line << ":" << c.column;
        EXPECT_EQ(format.fontWeight() == QFont::Bold, c.bold) << c.line << ":" << c.column;
    }
}

// The width is checked on both sides of the steps from one digit to two and from two to three.
TEST_F(ScriptEditTest, GutterWidensWithTheLineCount)
{
    const int digit = code->fontMetrics().horizontalAdvance(QLatin1Char('9'));
    // Eight lines with a newline and a last one without make 9 lines, hence one digit. Below, 9 +
    // 1 = 10 lines need two digits and 99 + 1 = 100 need three.
    editor.setSource(QString(QStringLiteral("x\n")).repeated(8) + QStringLiteral("x"));
    EXPECT_EQ(code->lineNumberAreaWidth(), digit + 8);
    editor.setSource(QString(QStringLiteral("x\n")).repeated(9) + QStringLiteral("x"));
    EXPECT_EQ(code->lineNumberAreaWidth(), 2 * digit + 8);
    editor.setSource(QString(QStringLiteral("x\n")).repeated(99) + QStringLiteral("x"));
    EXPECT_EQ(code->lineNumberAreaWidth(), 3 * digit + 8);
    // The text was set with the view's signals blocked; the gutter widened all the same.
    EXPECT_EQ(code->viewport()->geometry().left() - code->contentsRect().left(), 3 * digit + 8);
}

// In this text "a.b" stands at 0 and 21, "foo" at 8, "food" at 12 and "bar" at 17.
TEST_F(ScriptEditTest, FindSteppingWrapsAndCounts)
{
    editor.setSource(QStringLiteral("a.b axb foo food bar a.b"));
    code->setFocus();
    // The shortcut is exactly Ctrl+F; with Shift added it must not open the bar.
    QTest::keyClick(code, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(findBar->isVisible());
    QTest::keyClick(code, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(findBar->isVisible());
    EXPECT_TRUE(findEdit->hasFocus());

    // The search starts from the cursor, so it is put at the start before the find text is set.
    placeCursor(0);
    findEdit->setText(QStringLiteral("a.b"));
    EXPECT_EQ(code->textCursor().selectionStart(), 0);
    // Two and not three: the dot is literal here, so "axb" does not count.
    EXPECT_EQ(matchLabel->text(), QStringLiteral("1 of 2"));
    QTest::keyClick(findEdit, Qt::Key_Return);
    EXPECT_EQ(code->textCursor().selectionStart(), 21);
    QTest::keyClick(findEdit, Qt::Key_Return);
    EXPECT_EQ(code->textCursor().selectionStart(), 0);  // wrapped forwards
    QTest::keyClick(findEdit, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(code->textCursor().selectionStart(), 21);  // wrapped backwards

    findButton(QStringLiteral("Use regular expression"))->setChecked(true);
    findButton(QStringLiteral("Match whole word"))->setChecked(true);
    // The whole-word rule has to hold for both alternatives. Were it bound to the outer ends of
    // the pattern only, the "foo" in "food" would match too and the count would be 3.
    findEdit->setText(QStringLiteral("foo|bar"));
    // Setting the find text has already moved the cursor to a match, so it goes back to the start
    // for the first step to give "foo".
    placeCursor(0);
    // Called by name through the meta-object, which works whatever the slot's access; the result
    // is false if no such slot exists.
    EXPECT_TRUE(QMetaObject::invokeMethod(&editor, "findNext"));
    EXPECT_EQ(selected(), QStringLiteral("foo"));
    EXPECT_TRUE(QMetaObject::invokeMethod(&editor, "findNext"));
    EXPECT_EQ(selected(), QStringLiteral("bar"));
    EXPECT_EQ(matchLabel->text(), QStringLiteral("2 of 2"));
    // An unfinished pattern is shown as invalid and not as a search without matches.
    findEdit->setText(QStringLiteral("("));
    EXPECT_EQ(matchLabel->text(), QStringLiteral("Invalid"));
    findEdit->clear();
    EXPECT_EQ(matchLabel->text(), QStringLiteral("0 of 0"));

    QTest::keyClick(findEdit, Qt::Key_Escape);
    EXPECT_FALSE(findBar->isVisible());
    EXPECT_TRUE(code->hasFocus());

    // A single-line selection becomes the find text; a two-line one does not.
    editor.setSource(QStringLiteral("alpha\nbeta alpha"));
    placeCursor(4, 0);
    editor.showFind();
    EXPECT_EQ(findEdit->text(), QStringLiteral("alph"));
    editor.hideFindReplace();
    // Selects from the "p" of alpha into the second line, so the find text keeps its former value.
    placeCursor(8, 2);
    editor.showFind();
    EXPECT_EQ(findEdit->text(), QStringLiteral("alph"));
}

// First one replacement from the cursor, then all at once, with and without matches.
TEST_F(ScriptEditTest, ReplaceOneAndAll)
{
    editor.setSource(QStringLiteral("x = 1; x = 2; y = x;"));
    code->setFocus();
    QTest::keyClick(code, Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(replaceEdit->isVisible());
    EXPECT_TRUE(replaceEdit->hasFocus());
    findButton(QStringLiteral("Match whole word"))->setChecked(true);
    findEdit->setText(QStringLiteral("x"));
    // The text is $1\1, which looks like references to a captured group; it has to arrive in the
    // source unchanged.
    replaceEdit->setText(QStringLiteral("$1\\1"));
    // Placed after the find text is set, as that selects a match. From 3 the next "x" is the one
    // at 7, so the first one stays.
    placeCursor(3);
    replaceEdit->setFocus();
    QTest::keyClick(replaceEdit, Qt::Key_Return);  // no selection: the next match, then the one after it
    EXPECT_EQ(editor.source(), QStringLiteral("x = 1; $1\\1 = 2; y = x;"));
    // The last "x" stood at 18; the replacement is three characters longer than what it replaced,
    // so it is now at 21, already selected for the next step.
    EXPECT_EQ(code->textCursor().selectionStart(), 21);

    editor.setSource(QStringLiteral("x = 1; x = 2;"));
    // Replacing all without a match must leave the text as it is.
    findEdit->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(QMetaObject::invokeMethod(&editor, "replaceAll"));
    EXPECT_EQ(editor.source(), QStringLiteral("x = 1; x = 2;"));
    findEdit->setText(QStringLiteral("x"));
    replaceEdit->setText(QStringLiteral("value"));
    EXPECT_TRUE(QMetaObject::invokeMethod(&editor, "replaceAll"));
    EXPECT_EQ(editor.source(), QStringLiteral("value = 1; value = 2;"));
    // The count is taken again after the replacement, and "value" holds no whole word "x".
    EXPECT_EQ(matchLabel->text(), QStringLiteral("0 of 0"));
    // A single undo brings back both places, so the replacements form one step.
    code->undo();
    EXPECT_EQ(editor.source(), QStringLiteral("x = 1; x = 2;"));
}

// Follows the help pane from its starting text through a function, tag lists and links to
// insertion, and back to the starting text.
TEST_F(ScriptEditTest, HelpDetailAndInsertion)
{
    EXPECT_EQ(helpTitle->text(), QStringLiteral("API reference"));
    EXPECT_TRUE(browser->toPlainText().startsWith(QStringLiteral("Select a built-in function above")));

    QTreeWidgetItem *read = leaf(QStringLiteral("hmi.read(tag)"));
    ASSERT_NE(read, nullptr);
    // Making an entry current is enough to show its help; no click is needed.
    tree->setCurrentItem(read);
    EXPECT_EQ(helpTitle->text(), QStringLiteral("hmi.read(tag)"));
    QString text = browser->toPlainText();
    for (const char *section : {"Description", "Parameters", "Example", "Available tags",
                                "None available in this project."})
        EXPECT_TRUE(text.contains(QLatin1String(section))) << section;

    QStringList tags;
    // With the two added below there are 86 tags. The list stops at 80, so T79 is the last one
    // shown and "6 more" stands for the rest.
    for (int i = 0; i < 84; ++i)
        tags << QStringLiteral("T%1").arg(i);
    tags << QStringLiteral("Pumpe Süd") << QStringLiteral("<img src=x>");
    // The entry is still current, so its help has to be rebuilt with the new tags without being
    // chosen again.
    editor.setLiteralCompletions(tags, {});
    text = browser->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("… and 6 more")));
    EXPECT_TRUE(text.contains(QStringLiteral("T79")));
    EXPECT_FALSE(text.contains(QStringLiteral("T80")));

    // Listed ids keep their form through the percent-encoded link; hostile ids stay text.
    editor.setLiteralCompletions({QStringLiteral("Pumpe Süd"), QStringLiteral("<img src=x>")}, {});
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("<img src=x>")));
    // The space becomes %20 and the "ü" its two UTF-8 bytes, C3 and BC.
    EXPECT_TRUE(browser->toHtml().contains(QStringLiteral("tag:Pumpe%20S%C3%BCd")));
    // Emptied first, so that the source afterwards is exactly what the link inserts.
    editor.setSource(QString());
    QMetaObject::invokeMethod(&editor, "onHelpAnchorClicked", Q_ARG(QUrl, QUrl(QStringLiteral("tag:Pumpe%20S%C3%BCd"))));
    EXPECT_EQ(editor.source(), QStringLiteral("'Pumpe Süd'"));
    // A link of another scheme inserts nothing.
    QMetaObject::invokeMethod(&editor, "onHelpAnchorClicked", Q_ARG(QUrl, QUrl(QStringLiteral("http://x/"))));
    EXPECT_EQ(editor.source(), QStringLiteral("'Pumpe Süd'"));

    // Double-clicks insert the entry; the ctx leaves carry notes, the Math leaves no symbols.
    editor.setSource(QString());
    QTreeWidgetItem *sqrt = leaf(QStringLiteral("Math.sqrt(...)"));
    tree->setCurrentItem(sqrt);
    EXPECT_FALSE(browser->toPlainText().contains(QStringLiteral("Available")));
    // Sent as a signal, so the test does not depend on the row being scrolled into view.
    emit tree->itemDoubleClicked(sqrt, 0);
    QTreeWidgetItem *value = leaf(QStringLiteral("hmi.ctx.value"));
    tree->setCurrentItem(value);
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Notes")));
    emit tree->itemDoubleClicked(value, 0);
    // "Math.sqrt(...)" goes in only as far as its bracket, which leaves the cursor where the
    // argument belongs; the second entry lands there, and no closing bracket is added.
    EXPECT_EQ(editor.source(), QStringLiteral("Math.sqrt(hmi.ctx.value"));

    // Runs only when a screenshot folder is given, and checks nothing.
    if (!QuorvantisTest::screenshotFolder().isEmpty()) {
        editor.setSource(QStringLiteral("// pump\nvar level = hmi.read('Level');\nif (level > 80) {\n  hmi.write('Pump', 0);\n}\nnope = 1;\n"));
        editor.showReplace();
        tree->setCurrentItem(read);
        editor.grab().save(QuorvantisTest::screenshotFolder() + QStringLiteral("/script-editor.png"));
    }

    // A group cannot be selected by a user but can be made current from code; having no help of
    // its own, it brings the starting title back.
    QTreeWidgetItem *group = tree->topLevelItem(0);
    EXPECT_FALSE(group->flags() & Qt::ItemIsSelectable);
    tree->setCurrentItem(group);
    EXPECT_EQ(helpTitle->text(), QStringLiteral("API reference"));
}

} // namespace
