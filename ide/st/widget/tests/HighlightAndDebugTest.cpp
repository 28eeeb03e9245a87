// Keyword pairs, line marks, the symbol pick, breakpoints, the execution line and step targets.
#include "StEditFormFixture.h"

#include <app/Global.h>
#include <st/editor/tests/ParseAnswers.h>

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QTest>
#include <QTextBlock>

namespace {

const char kForIf[] = "FOR i := 1 TO 10 DO\n"
                      "    IF a THEN\n"
                      "        b := 1;\n"
                      "    ELSE\n"
                      "        b := 2;\n"
                      "    END_IF;\n"
                      "END_FOR;\n";

QString tokenText(StEditForm &e, const KeywordPairToken &t)
{
    return e.document()->findBlockByNumber(t.line - 1).text().mid(t.column - 1, t.length);
}

// The words under the selections drawn with a background colour.
QStringList markedWords(StEditForm &e, const QColor &background)
{
    QStringList out;
    for (const QTextEdit::ExtraSelection &s : e.extraSelections()) {
        if (s.format.background().color() == background && s.cursor.hasSelection())
            out << s.cursor.selectedText();
    }
    return out;
}

int indexOfBackground(StEditForm &e, const QColor &background)
{
    const QList<QTextEdit::ExtraSelection> all = e.extraSelections();
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).format.background().color() == background)
            return i;
    }
    return -1;
}

QColor colourSetting(const char *key)
{
    return Global::instance()->params.value(QString::fromLatin1(key)).value<QColor>();
}

QList<int> lines(const QList<BreakpointEntry> &entries)
{
    QList<int> out;
    for (const BreakpointEntry &e : entries)
        out << e.line;
    return out;
}

// The lines a step halts at, 0 for the block's exit.
QList<int> stops(const QList<BreakpointEntry> &entries)
{
    QList<int> out;
    for (const BreakpointEntry &e : entries)
        out << (e.leavesBlock ? 0 : e.line);
    return out;
}

} // namespace

TEST_F(StEditFormTest, KeywordPairsColouredByNestingAndMarkedAtTheCursor)
{
    auto e = makeEditor(1, QString::fromLatin1(kForIf));
    QStringList described;
    for (const KeywordPairToken &t : e->pairTokens())
        described << QStringLiteral("%1/%2/%3").arg(tokenText(*e, t)).arg(t.colourIndex).arg(t.pairId);
    EXPECT_EQ(described, (QStringList{"FOR/0/0", "TO/0/0", "DO/0/0", "IF/1/1", "THEN/1/1", "ELSE/1/1", "END_IF/1/1",
                                      "END_FOR/0/0"}));
    const QColor pairBg = colourSetting("STEDIT_PAIR_BRACKET_HIGHLIGHT_BG_LIGHT_COLOR");
    placeCursor(*e, 4, 4);
    EXPECT_EQ(markedWords(*e, pairBg), (QStringList{"IF", "THEN", "ELSE", "END_IF"}));
    placeCursor(*e, 4, 8);
    EXPECT_TRUE(markedWords(*e, pairBg).isEmpty());
    ASSERT_EQ(e->blockPairList().size(), 2);

    auto lone = makeEditor(1, QStringLiteral("END_IF;\n"));
    ASSERT_EQ(lone->pairTokens().size(), 1);
    EXPECT_EQ(lone->pairTokens().first().pairId, -1);
    EXPECT_EQ(lone->pairTokens().first().colourIndex, 0);
    placeCursor(*lone, 1, 1);
    EXPECT_TRUE(markedWords(*lone, pairBg).isEmpty());
}

TEST_F(StEditFormTest, NoPairTokensInCommentsStringsOrLongerWords)
{
    const char *const texts[] = {"(* first\nIF a THEN\n*)\n", "x := 1; // IF a THEN", "s := 'IF ''x'' THEN';",
                                 "IFX := 1; END_IF_1 := 2; FORMAT := 3;"};
    for (const char *t : texts) {
        auto e = makeEditor(1, QString::fromLatin1(t));
        EXPECT_TRUE(e->pairTokens().isEmpty()) << t;
    }
}

TEST_F(StEditFormTest, SyntaxColoursOnlyAroundTheVisibleLines)
{
    QString text;
    for (int i = 1; i <= 400; ++i)
        text += QStringLiteral("v%1 := %1;\n").arg(i);
    auto e = makeEditor(1, text);
    auto spanned = [&] {
        int lo = 1 << 30, hi = -1;
        for (const QTextEdit::ExtraSelection &s : e->visibleSelections()) {
            lo = qMin(lo, s.cursor.blockNumber());
            hi = qMax(hi, s.cursor.blockNumber());
        }
        return std::make_pair(lo, hi);
    };
    const auto top = spanned();
    EXPECT_EQ(top.first, 0);
    EXPECT_LT(top.second, 80);
    e->verticalScrollBar()->setValue(300);
    const auto lower = spanned();
    EXPECT_GE(lower.first, 290);
    EXPECT_LE(lower.first, 300);
}

// A line far longer than the view is coloured only where the view shows it, scrolled along or wrapped:
// each selection costs the editor time along its line, so their number follows what is seen.
TEST_F(StEditFormTest, ALongLineIsColouredOnlyWhereItIsShown)
{
    QString body;
    for (int i = 0; body.size() < 256 * 1024; ++i)
        body += QStringLiteral("v%1 := v%1 + 1; ").arg(i);
    const QString text = QStringLiteral("x := 1;\n") + body + QStringLiteral("\ny := 2;\n");
    const int middle = int(body.size() / 2);
    for (const bool wrapped : {false, true}) {
        setSetting("STEDIT_WORD_WRAP", wrapped);
        auto e = makeEditor(1, text);
        ASSERT_EQ(e->lineWrapMode() == QPlainTextEdit::WidgetWidth, wrapped);
        const auto onLongLine = [&] {
            QList<QPair<int, int>> spans;
            for (const QTextEdit::ExtraSelection &s : e->visibleSelections()) {
                if (s.cursor.blockNumber() == 1)
                    spans.append({s.cursor.selectionStart() - s.cursor.block().position(),
                                  s.cursor.selectionEnd() - s.cursor.block().position()});
            }
            return spans;
        };
        const auto near = [](const QList<QPair<int, int>> &spans, int column) {
            return std::any_of(spans.cbegin(), spans.cend(),
                               [column](const QPair<int, int> &s) { return qAbs(s.first - column) < 40; });
        };
        const QList<QPair<int, int>> atStart = onLongLine();
        EXPECT_TRUE(near(atStart, 0)) << "wrapped " << wrapped;
        EXPECT_FALSE(near(atStart, middle)) << "wrapped " << wrapped;
        EXPECT_LT(atStart.size(), 2000) << "wrapped " << wrapped;

        // Placed at once: a cursor stepped along a long line takes the time of the line at each step.
        QTextCursor cursor(e->document());
        cursor.setPosition(e->document()->findBlockByNumber(1).position() + middle);
        e->setTextCursor(cursor);
        e->centerCursor();
        QApplication::processEvents();
        const QList<QPair<int, int>> inMiddle = onLongLine();
        EXPECT_TRUE(near(inMiddle, middle)) << "wrapped " << wrapped;
        EXPECT_FALSE(near(inMiddle, 0)) << "wrapped " << wrapped;
        EXPECT_LT(inMiddle.size(), 2000) << "wrapped " << wrapped;
        // The short lines around it are coloured as ever.
        placeCursor(*e, 3, 0);
        e->ensureCursorVisible();
        QApplication::processEvents();
        EXPECT_TRUE(std::any_of(e->visibleSelections().cbegin(), e->visibleSelections().cend(),
                                [](const QTextEdit::ExtraSelection &s) { return s.cursor.blockNumber() == 2; }))
            << "wrapped " << wrapped;
    }
}

TEST_F(StEditFormTest, DoubleClickMarksTheVariableNearTheView)
{
    QString text = QStringLiteral("cnt := cnt + 1;\nIF cnt > 5 THEN\n    cnt := 0;\nEND_IF;\nx : INT;\n");
    for (int i = 0; i < 80; ++i)
        text += QStringLiteral("y := 1;\n");
    text += QStringLiteral("cnt := 7;\n");  // far below the view
    auto e = makeEditor(1, text);
    const QColor same = colourSetting("STEDIT_SAME_SYMBOL_BG_COLOR");
    auto doubleClickAt = [&](int line, int column) {
        QTextCursor c(e->document()->findBlockByNumber(line - 1));
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        QTest::mouseDClick(e->viewport(), Qt::LeftButton, {}, e->cursorRect(c).center() + QPoint(2, 0));
    };
    doubleClickAt(3, 5);
    EXPECT_EQ(markedWords(*e, same), (QStringList{"cnt", "cnt", "cnt", "cnt"}));
    QTest::mouseClick(e->viewport(), Qt::RightButton, {}, QPoint(200, 5));
    EXPECT_TRUE(markedWords(*e, same).isEmpty());
    doubleClickAt(2, 0);   // IF
    EXPECT_TRUE(markedWords(*e, same).isEmpty());
    doubleClickAt(5, 5);   // INT
    EXPECT_TRUE(markedWords(*e, same).isEmpty());
}

TEST_F(StEditFormTest, MarksFollowTheirSwitches)
{
    auto wave = [](StEditForm &e) {
        int n = 0;
        for (const QTextEdit::ExtraSelection &s : e.extraSelections())
            n += s.format.underlineStyle() == QTextCharFormat::WaveUnderline;
        return n;
    };
    auto e = makeEditor(1, QStringLiteral("x := ;\ny := 2;\n"));
    EXPECT_GT(wave(*e), 0);
    e->setSyntaxCheckingEnabled(false);
    EXPECT_EQ(wave(*e), 0);
    highlightNow(*e);
    EXPECT_EQ(wave(*e), 0);

    const QColor current = colourSetting("STEDIT_CURRENT_LINE_BG_COLOR");
    EXPECT_GE(indexOfBackground(*e, current), 0);
    e->setEditorReadOnly(true);
    e->setTextSilently(QStringLiteral("a := 1;\nb := 2;\n"));
    highlightNow(*e);
    EXPECT_EQ(indexOfBackground(*e, current), -1);

    QHash<int, bool> added;
    added.insert(2, true);
    e->setAiDiffLines({}, added);
    e->setExecutionLine(2);
    const int ai = indexOfBackground(*e, colourSetting("STEDIT_AI_DIFF_ADDED_BG_COLOR"));
    const int exec = indexOfBackground(*e, colourSetting("STEDIT_BREAKPOINT_HIT_BG_COLOR"));
    ASSERT_GE(ai, 0);
    EXPECT_GT(exec, ai);
}

TEST_F(StEditFormTest, BreakpointsOnlyOnCodeLines)
{
    auto e = makeEditor(1, QStringLiteral("a := 1;\n\nb := 2;\n"));
    e->setLineAddressMap({{1, {0}}, {3, {4}}});
    placeCursor(*e, 2, 0);
    QTest::keyClick(e.get(), Qt::Key_F9);
    EXPECT_TRUE(e->breakpoints().isEmpty());
    e->toggleBreakpointAtLine(3);
    EXPECT_EQ(lines(e->breakpoints()), (QList<int>{3}));
    // A later compile leaves line 3 without code: F9 still removes its breakpoint.
    e->setLineAddressMap({{1, {0}}});
    placeCursor(*e, 3, 0);
    QTest::keyClick(e.get(), Qt::Key_F9);
    EXPECT_TRUE(e->syntaxParser()->breakpoints().isEmpty());
    QTest::mouseClick(e->breakpointGutter(), Qt::LeftButton, {}, QPoint(5, e->cursorRect(QTextCursor(e->document()->begin())).center().y()));
    EXPECT_EQ(lines(e->breakpoints()), (QList<int>{1}));
}

TEST_F(StEditFormTest, CodeAddressOfALine)
{
    // A FOR line halts where the compiler says its next pass increments; any other line, and a FOR
    // line the compiler named no such place for, at its first code.
    auto e = makeEditor(1, QStringLiteral("FOR i := 1 TO 3 DO\n    x := i;\nEND_FOR;\n"));
    e->setLineAddressMap({{1, {20, 12, 15}}, {2, {30, 27}}, {3, {}}}, {{1, 15}, {2, 30}});
    EXPECT_EQ(e->codeAddressForLine(1), 15);
    EXPECT_EQ(e->codeAddressForLine(2), 27);
    EXPECT_EQ(e->codeAddressForLine(3), -1);
    EXPECT_EQ(e->codeAddressForLine(9), -1);
    e->setLineAddressMap({{1, {20, 12, 15}}, {2, {30, 27}}});
    EXPECT_EQ(e->codeAddressForLine(1), 12);
}

TEST_F(StEditFormTest, StepTargetsOfEachStatement)
{
    struct Case
    {
        const char *name;
        const char *text;
        std::map<int, std::vector<int>> code;
        int stopped;
        QList<int> expected;
    };
    const Case cases[] = {
        {"if", "x := 0;\nIF a THEN\n    b := 1;\nELSIF c THEN\n    b := 2;\nELSE\n    b := 3;\nEND_IF;\ny := 1;\n",
         {{1, {0}}, {2, {1}}, {3, {2}}, {4, {3}}, {5, {4}}, {7, {5}}, {8, {6}}, {9, {7}}}, 2, {3, 4, 7, 9}},
        {"case", "CASE n OF\n1:\n    a := 1;\n2:\n    a := 2;\nELSE\n    a := 3;\nEND_CASE;\nz := 1;\n",
         {{1, {0}}, {3, {1}}, {5, {2}}, {7, {3}}, {8, {4}}, {9, {5}}}, 1, {3, 5, 7, 9}},
        {"while", "WHILE a DO\n    b := 1;\nEND_WHILE;\nc := 1;\n", {{1, {0}}, {2, {1}}, {3, {2}}, {4, {3}}}, 1, {2, 4}},
        {"repeat", "REPEAT\n    b := 1;\nUNTIL b > 5\nEND_REPEAT;\nc := 1;\n",
         {{1, {0}}, {2, {1}}, {3, {2}}, {5, {3}}}, 1, {2, 5, 3}},
        // A jump halts where it goes: RETURN at the block's exit (0), EXIT after its loop, CONTINUE at the
        // loop's next pass or after it; never at the line after it in the text.
        {"return", "IF a THEN\n    RETURN;\nEND_IF;\nc := 1;\n", {{1, {0}}, {2, {1}}, {3, {2}}, {4, {3}}}, 2, {0}},
        {"return in a loop", "WHILE a DO\n    RETURN;\n    b := 1;\nEND_WHILE;\nc := 1;\n",
         {{1, {0}}, {2, {1}}, {3, {2}}, {4, {3}}, {5, {4}}}, 2, {0}},
        {"exit", "FOR i := 1 TO 3 DO\n    IF i = 2 THEN\n        EXIT;\n    END_IF;\n    x := i;\nEND_FOR;\ny := 1;\n",
         {{1, {0}}, {2, {1}}, {3, {2}}, {5, {3}}, {6, {4}}, {7, {5}}}, 3, {7}},
        {"exit ending the block", "WHILE a DO\n    EXIT;\n    b := 1;\nEND_WHILE;\n",
         {{1, {0}}, {2, {1}}, {3, {2}}, {4, {3}}}, 2, {0}},
        {"continue", "FOR i := 1 TO 3 DO\n    IF i = 2 THEN\n        CONTINUE;\n    END_IF;\n    x := i;\nEND_FOR;\ny := 1;\n",
         {{1, {0}}, {2, {1}}, {3, {2}}, {5, {3}}, {6, {4}}, {7, {5}}}, 3, {1, 2, 7}},
        {"continue in a repeat", "REPEAT\n    CONTINUE;\n    b := 1;\nUNTIL b > 5\nEND_REPEAT;\nc := 1;\n",
         {{1, {0}}, {2, {1}}, {3, {2}}, {4, {3}}, {6, {4}}}, 2, {4, 6}},
        // EXIT from a loop that ends an outer loop's body: the outer loop's next pass or the line after it.
        {"exit of an inner loop", "WHILE a DO\n    WHILE b DO\n        EXIT;\n    END_WHILE;\nEND_WHILE;\nc := 1;\n",
         {{1, {0}}, {2, {1}}, {3, {2}}, {4, {3}}, {5, {4}}, {6, {5}}}, 3, {1, 2, 6}},
        {"after end", "IF a THEN\n    b := 1;\nEND_IF;\nc := 1;\n", {{1, {0}}, {2, {1}}, {3, {2}}, {4, {3}}}, 2, {4}},
        // The loop's test, the next pass, or after the last pass the line after the loop.
        {"for body", "FOR i := 1 TO 3 DO\n    x := i;\nEND_FOR;\ny := 1;\n", {{1, {0}}, {2, {1}}, {3, {2}}, {4, {3}}}, 2,
         {1, 2, 4}},
    };
    for (const Case &c : cases) {
        auto e = makeEditor(1, QString::fromLatin1(c.text));
        e->setLineAddressMap(c.code);
        e->setMonitorMode(true);
        e->setExecutionLine(c.stopped);
        EXPECT_EQ(stops(e->stepOverEntries()), c.expected) << c.name;
    }
    auto last = makeEditor(1, QStringLiteral("a := 1;\nb := 2;"));
    last->setLineAddressMap({{1, {0}}, {2, {1}}});
    last->setMonitorMode(true);
    last->setExecutionLine(1);
    const QList<BreakpointEntry> entries = last->stepOverEntries();
    // The block's last line is halted before, as any other.
    ASSERT_EQ(lines(entries), (QList<int>{2}));
    EXPECT_FALSE(entries.first().atProgramEnd);
    last->setMonitorMode(false);
    EXPECT_TRUE(last->stepOverEntries().isEmpty());
}

TEST_F(StEditFormTest, ExecutionLineByAddressAndIntoView)
{
    QString text;
    for (int i = 1; i <= 200; ++i)
        text += QStringLiteral("v%1 := %1;\n").arg(i);
    auto e = makeEditor(1, text);
    std::map<int, std::vector<int>> code;
    for (int i = 1; i <= 200; ++i)
        code[i] = {i * 2};
    e->setLineAddressMap(code);
    EXPECT_TRUE(e->showExecutionAddress(20));
    EXPECT_EQ(e->currentExecutionLine(), 10);
    EXPECT_FALSE(e->showExecutionAddress(9999));
    EXPECT_EQ(e->currentExecutionLine(), 10);
    EXPECT_EQ(e->verticalScrollBar()->value(), 0);
    e->setExecutionLine(150);
    QApplication::processEvents();
    const int scrolled = e->verticalScrollBar()->value();
    EXPECT_GT(scrolled, 100);
    EXPECT_LE(e->cursorForPosition(QPoint(0, 0)).blockNumber() + 1, 150);
    e->setExecutionLine(e->cursorForPosition(QPoint(0, 0)).blockNumber() + 2);
    QApplication::processEvents();
    EXPECT_EQ(e->verticalScrollBar()->value(), scrolled);
    QTest::keyClick(e.get(), Qt::Key_A);
    EXPECT_EQ(e->currentExecutionLine(), -1);
}

namespace {

QStringList pairsOf(const StEditForm &editor)
{
    QStringList out;
    for (const KeywordPairToken &t : editor.pairTokens())
        out << QStringLiteral("token %1:%2+%3 colour %4 pair %5").arg(t.line).arg(t.column).arg(t.length).arg(t.colourIndex).arg(t.pairId);
    for (const BlockPair &p : editor.blockPairList())
        out << QStringLiteral("block %1-%2 at %3").arg(p.openLine).arg(p.closeLine).arg(p.openColumn);
    for (const FoldRegion &r : editor.currentFoldRegions())
        out << QStringLiteral("fold %1-%2").arg(r.startLine).arg(r.endLine);
    return out;
}

QStringList coloursOf(const StEditForm &editor)
{
    QStringList out;
    for (const QTextEdit::ExtraSelection &mark : editor.extraSelections())
        out << QStringLiteral("%1-%2 %3 %4")
                   .arg(mark.cursor.selectionStart())
                   .arg(mark.cursor.selectionEnd())
                   .arg(mark.format.foreground().color().name(), mark.format.background().color().name());
    return out;
}

} // namespace

// A block's editor behind another tab gets its text set: once shown, it shows what an editor in view shows.
TEST_F(StEditFormTest, AnEditorOutOfViewShowsTheSameColoursOnceShown)
{
    const auto inView = makeEditor(0, QString::fromLatin1(kForIf));
    QTabWidget tabs;
    tabs.resize(640, 480);
    auto *front = new StEditForm(0);
    auto *behind = new StEditForm(0);
    tabs.addTab(front, QStringLiteral("front"));
    tabs.addTab(behind, QStringLiteral("behind"));
    tabs.show();
    behind->setTextSilently(QString::fromLatin1(kForIf));
    // The parse follows the text while out of view: its folds are there before it is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !behind->highlightDelayTimer()->isActive() && !behind->currentFoldRegions().isEmpty(); }, 10000));
    tabs.setCurrentWidget(behind);
    QApplication::processEvents();
    ASSERT_FALSE(pairsOf(*inView).isEmpty());
    EXPECT_EQ(pairsOf(*behind), pairsOf(*inView));
    EXPECT_EQ(coloursOf(*behind), coloursOf(*inView));
    EXPECT_FALSE(coloursOf(*behind).isEmpty());
}

// Edits typed into the editor, each from the text the one before left: the editor's parse of
// each text (made from the tree of the text before) answers as a parse from nothing, where an
// edit joins, splits or removes lines, ends on another line than it starts, lies within a
// token, at the text's end, among wide letters or brings CR LF line ends, and every edit fits
// the text it was made from.
TEST_F(StEditFormTest, TypedEditsAreParsedAsTheTextFromNothing)
{
    // Lines enough after the edited ones that each edit is a small part of the text.
    QString steps;
    for (int i = 0; i < 30; ++i)
        steps += QString::fromUtf8("v%1 := %1; (* step \xC3\xA4%1 *)\n").arg(i);
    auto e = makeEditor(1, QString::fromUtf8("x := 0; (* \xC3\xA4\xC3\xB6\xC3\xBC start *)\n"
                                             "IF x > 0 THEN\n"
                                             "    y := x + 1;\n"
                                             "    z := 2;\n"
                                             "END_IF;\n"
                                             "FOR i := 1 TO 10 DO\n"
                                             "    s := '\xC3\xA9'; (* \xC3\xA9 *)\n"
                                             "    a := a + i;\n"
                                             "END_FOR;\n")
                                + steps + QStringLiteral("b := 1;\n"));
    auto select = [&](int line, int column, int toLine, int toColumn) {
        QTextCursor c(e->document()->findBlockByNumber(line - 1));
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        const QTextBlock to = e->document()->findBlockByNumber(toLine - 1);
        c.setPosition(to.position() + toColumn, QTextCursor::KeepAnchor);
        e->setTextCursor(c);
    };
    const struct
    {
        const char *name;
        std::function<void()> type;
    } edits[] = {
        {"Return within a statement", [&] { placeCursor(*e, 3, 10); QTest::keyClick(e.get(), Qt::Key_Return); }},
        {"Backspace at a line's start", [&] { placeCursor(*e, 5, 0); QTest::keyClick(e.get(), Qt::Key_Backspace); }},
        {"two lines deleted", [&] { select(3, 0, 5, 0); QTest::keyClick(e.get(), Qt::Key_Delete); }},
        {"a selection over three lines typed over",
         [&] {
             select(1, 7, 4, 0);
             QTest::keyClicks(e.get(), QStringLiteral(" w := 5;"));
             QTest::keyClick(e.get(), Qt::Key_Return);
         }},
        {"lines with CR LF ends pasted",
         [&] {
             placeCursor(*e, 1, 7);
             e->textCursor().insertText(QStringLiteral("\r\nIF b > 1 THEN\r\n    c := 1;\r\nEND_IF;"));
         }},
        {"wide letters typed into a comment",
         [&] {
             placeCursor(*e, 6, 17);
             // Keys of letters past ASCII, as a keyboard layout sends them.
             for (const QChar letter : QString::fromUtf8("\xE2\x82\xAC\xC3\xA4 "))
                 QTest::sendKeyEvent(QTest::Click, e.get(), Qt::Key_unknown, QString(letter), Qt::NoModifier);
         }},
        {"a digit typed within a word", [&] { placeCursor(*e, 7, 5); QTest::keyClicks(e.get(), QStringLiteral("1")); }},
        {"a line typed after the text",
         [&] {
             e->moveCursor(QTextCursor::End);
             QTest::keyClicks(e.get(), QStringLiteral("c := 9;"));
         }},
        {"the text's last characters removed",
         [&] {
             e->moveCursor(QTextCursor::End);
             for (int i = 0; i < 2; ++i)
                 QTest::keyClick(e.get(), Qt::Key_Backspace);
         }},
        {"the text's end put back", [&] { QTest::keyClicks(e.get(), QStringLiteral("7;")); }},
        {"the first line joined to the second",
         [&] {
             placeCursor(*e, 1, 0);
             QTest::keyClick(e.get(), Qt::Key_End);
             QTest::keyClick(e.get(), Qt::Key_Delete);
         }},
    };
    WarningsSeen warnings;
    QString before = e->toPlainText();
    for (const auto &edit : edits) {
        edit.type();
        highlightNow(*e);
        const QString text = e->toPlainText();
        EXPECT_NE(text, before) << edit.name;
        before = text;
        EXPECT_EQ(parsedAnswers(*e->syntaxParser(), text).toStdString(),
                  freshAnswersOf(text, e->editorMode()).toStdString())
            << edit.name << "\n" << text.toStdString();
    }
    EXPECT_EQ(warnings.all(), "");
}

// The colours and the error marks of a line stand on the same characters whatever letters a
// string before them holds: a line with two letters of one, two, three or four UTF-8 bytes
// (the last one character of two UTF-16 units) is marked as the same line in ASCII.
TEST_F(StEditFormTest, ColoursAndErrorMarksStandOnTheirWordsAfterWideLetters)
{
    const char *const strings[] = {"ab", "\xC3\xA9\xC3\xA9", "\xE2\x82\xAC\xE2\x82\xAC", "\xF0\x9D\x84\x9E"};
    for (const char *line : {"s := '%1'; x := 1; (* c %1 *) IF x THEN y := ABS(x); END_IF;", "s := '%1'; y := ;"}) {
        QStringList marksOfLines;
        for (const char *string : strings) {
            auto e = makeEditor(1, QString::fromLatin1(line).arg(QString::fromUtf8(string)));
            QStringList marks;
            for (const QTextEdit::ExtraSelection &s : e->extraSelections()) {
                const int from = s.cursor.selectionStart() - s.cursor.block().position();
                marks << QStringLiteral("%1+%2 %3 %4")
                             .arg(from)
                             .arg(s.cursor.selectionEnd() - s.cursor.selectionStart())
                             .arg(s.format.foreground().color().name())
                             .arg(s.format.underlineStyle());
            }
            marksOfLines << marks.join(QLatin1Char(','));
        }
        ASSERT_FALSE(marksOfLines.at(0).isEmpty()) << line;
        for (int i = 1; i < marksOfLines.size(); ++i)
            EXPECT_EQ(marksOfLines.at(i).toStdString(), marksOfLines.at(0).toStdString()) << line << " with " << strings[i];
    }
}
