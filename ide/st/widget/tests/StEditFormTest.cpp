// Settings, gutters, monitor values and silent text of the ST code widget.
#include "StEditFormFixture.h"

#include <plcmodel/PLC_TypeKind.h>

#include <QApplication>
#include <QCompleter>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

namespace {

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    // The filter sees the widget's events before the widget does, so no subclass of the viewport
    // is needed.
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on; true would swallow the paint being counted.
        return false;
    }
};

// A widget whose value popup answers at once with a fixed value.
class AnsweringEditForm : public StEditForm
{
public:
    using StEditForm::StEditForm;
    int asked = 0;

protected:
    // Replaces the interactive question, so a click test runs through without waiting for input,
    // and counts how often it was asked.
    QByteArray askMonitorValue(const PLC_VAR_PTR &, const QString &, const QPoint &) override
    {
        ++asked;
        // The length is given because the second byte is zero; without it the array would end
        // after the first byte.
        return QByteArray("\x05\x00", 2);
    }
};

} // namespace

TEST_F(StEditFormTest, SettingsFallBackWhenOutOfRange)
{
    struct Case
    {
        int fontSize, expectedPoints, tabWidth, expectedTabs, rows, expectedRows;
    };
    // The first row is below the limits: size 5 becomes 10, tab width 0 becomes 4 and 2 rows
    // become 10. The second row holds small values that are kept, 6, 3 and 3. The third mixes a
    // negative tab width, which becomes 4, with larger values that are kept.
    const Case cases[] = {{5, 10, 0, 4, 2, 10}, {6, 6, 3, 3, 3, 3}, {12, 12, -1, 4, 20, 20}};
    for (const Case &c : cases) {
        setSetting("STEDIT_FONT_SIZE", c.fontSize);
        setSetting("STEDIT_TAB_WIDTH", c.tabWidth);
        setSetting("STEDIT_COMPLETION_MAX_ITEMS", c.rows);
        // A new form is built for each case after the settings are written, so the constructor
        // meets the new values.
        StEditForm e(1);
        EXPECT_EQ(e.font().pointSize(), c.expectedPoints) << c.fontSize;
        // The tab stop is a distance in pixels, so the expected number of spaces is multiplied by
        // the width of one space in the form's own font.
        EXPECT_DOUBLE_EQ(e.tabStopDistance(),
                         c.expectedTabs * QFontMetricsF(e.font()).horizontalAdvance(QLatin1Char(' ')))
            << c.tabWidth;
        EXPECT_EQ(e.codeCompleter()->maxVisibleItems(), c.expectedRows) << c.rows;
    }
}

TEST_F(StEditFormTest, FontFamilyFromSettingsOrConsolas)
{
    setSetting("STEDIT_FONT_FAMILY", QStringLiteral("No Such Family Qvx"));
    StEditForm missing(1);
    // family() returns the requested name, not the font found for it, so this holds on machines
    // without Consolas too.
    EXPECT_EQ(missing.font().family(), QStringLiteral("Consolas"));
    setSetting("STEDIT_FONT_FAMILY", QString());
    StEditForm standard(1);
    // The preferred family can only be expected where it is installed. The gutter must match the
    // editor font in either case.
    if (QFontDatabase().families().contains(QStringLiteral("JetBrains Mono"))) {
        EXPECT_EQ(standard.font().family(), QStringLiteral("JetBrains Mono"));
    }
    EXPECT_EQ(standard.lineNumberGutter()->font().family(), standard.font().family());
}

TEST_F(StEditFormTest, GutterLayoutFollowsTheBreakpointGutter)
{
    auto e = makeEditor(1, QStringLiteral("a := 1;\nb := 2;\n"));
    const int left = e->contentsRect().left();
    // Positions are taken from the contents rectangle, so the width of the frame does not enter
    // the numbers.
    auto xOf = [&](QWidget *w) { return w->geometry().left() - left; };
    // The left margin is the sum of the gutters: 20 for breakpoints, 45 for line numbers and 30
    // for folds make 95. Without the breakpoint gutter 75 remain, and the other two move left by
    // 20.
    EXPECT_EQ(e->viewport()->geometry().left() - left, 95);
    EXPECT_EQ(xOf(e->breakpointGutter()), 0);
    EXPECT_EQ(xOf(e->lineNumberGutter()), 20);
    EXPECT_EQ(xOf(e->foldGutter()), 65);
    EXPECT_EQ(e->foldGutter()->width(), 30);
    e->setBreakpointGutterVisible(false);
    EXPECT_EQ(e->viewport()->geometry().left() - left, 75);
    EXPECT_EQ(xOf(e->lineNumberGutter()), 0);
    EXPECT_EQ(xOf(e->foldGutter()), 45);
    EXPECT_FALSE(e->breakpointGutter()->isVisible());
    EXPECT_EQ(e->breakpointGutter()->sizeHint(), QSize(0, 0));
    // A new line keeps the margin.
    QTest::keyClick(e.get(), Qt::Key_Return);
    EXPECT_EQ(e->viewport()->geometry().left() - left, 75);
}

TEST_F(StEditFormTest, DeclarationAndTypeFormsIgnoreBreakpoints)
{
    for (int mode : {7, 8}) {
        auto e = makeEditor(mode, QStringLiteral("VAR\n  x : INT;\nEND_VAR\n"));
        e->setLineAddressMap({{2, {4}}});
        QSignalSpy changed(e.get(), &StEditForm::breakpointsChanged);
        // The key, the direct call and the gutter click are tried in turn, since each could set a
        // breakpoint by its own route.
        placeCursor(*e, 2, 0);
        QTest::keyClick(e.get(), Qt::Key_F9);
        e->toggleBreakpointAtLine(2);
        QTest::mouseClick(e->breakpointGutter(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(e->syntaxParser()->breakpoints().isEmpty()) << mode;
        EXPECT_EQ(changed.count(), 0);
        EXPECT_FALSE(e->isBreakableLine(2));
        // The text is compared as well, to show that the key press did not change the line.
        EXPECT_EQ(line(*e, 2), QStringLiteral("  x : INT;"));
    }
}

TEST_F(StEditFormTest, TemplateOfEmptyForms)
{
    // Modes 7 and 8 supply a skeleton when the form is empty, the other modes an empty string.
    // Once there is text, it is returned unchanged in every mode listed.
    const std::pair<int, const char *> cases[] = {
        {7, "VAR\nEND_VAR\n\n"}, {8, "TYPE\nEND_TYPE\n\n"}, {1, ""}, {3, ""}, {4, ""}};
    for (const auto &c : cases) {
        StEditForm e(c.first);
        EXPECT_EQ(e.textOrTemplate(), QString::fromLatin1(c.second)) << c.first;
        e.setPlainText(QStringLiteral("x"));
        EXPECT_EQ(e.textOrTemplate(), QStringLiteral("x"));
    }
}

TEST_F(StEditFormTest, WordWrapOnlyWhenEditable)
{
    setSetting("STEDIT_WORD_WRAP", true);
    StEditForm e(1);
    EXPECT_EQ(e.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // Monitor mode and read-only each switch wrapping off, and leaving monitor mode must bring the
    // configured wrapping back. The same form is used throughout to test these changes.
    e.setMonitorMode(true);
    EXPECT_EQ(e.lineWrapMode(), QPlainTextEdit::NoWrap);
    e.setMonitorMode(false);
    EXPECT_EQ(e.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    e.setEditorReadOnly(true);
    EXPECT_EQ(e.lineWrapMode(), QPlainTextEdit::NoWrap);
    setSetting("STEDIT_WORD_WRAP", false);
    StEditForm off(1);
    EXPECT_EQ(off.lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(StEditFormTest, GhostValuesOncePerVariableAfterTheLine)
{
    // The line names x twice and z has no variable, so four names lead to two ghost values, in the
    // order of first appearance.
    const QString text = QStringLiteral("x := x + y + z;\n");
    auto e = makeEditor(1, text);
    e->setVariables({makeVariable(QStringLiteral("x"), PLC_TypeKind::Int),
                     makeVariable(QStringLiteral("y"), PLC_TypeKind::Int)});
    e->setMonitorMode(true);
    // repaint() paints before it returns, while update() would only queue the paint, so the list
    // read next belongs to a finished paint.
    e->viewport()->repaint();
    const QList<MonitorGhostItem> ghosts = e->ghostValues();
    ASSERT_EQ(ghosts.size(), 2);
    EXPECT_EQ(ghosts.at(0).name, QStringLiteral("x"));
    EXPECT_EQ(ghosts.at(1).name, QStringLiteral("y"));
    EXPECT_TRUE(ghosts.at(0).label.startsWith(QStringLiteral("[ x: ")));
    const QFontMetrics fm(e->font());
    // The text ends at the document margin plus its width without the line break. The first box
    // starts 40 pixels further on, and each box is 10 pixels wider than its label.
    const int lineEnd = int(e->document()->documentMargin()) + fm.horizontalAdvance(text.trimmed());
    EXPECT_EQ(ghosts.at(0).rect.left(), lineEnd + 40);
    EXPECT_EQ(ghosts.at(0).rect.width(), fm.horizontalAdvance(ghosts.at(0).label) + 10);
    // QRect::right() is left plus width minus 1, hence the extra 1. A box at 100 with width 50 has
    // right 149; with the next at 160 the gap is 160 - 149 - 1 = 10.
    EXPECT_EQ(ghosts.at(1).rect.left() - ghosts.at(0).rect.right() - 1, 10);
    e->setMonitorMode(false);
}

TEST_F(StEditFormTest, GhostValueClickOpensThePopupOnlyForWritableVariables)
{
    AnsweringEditForm e(1);
    e.resize(640, 480);
    e.show();
    e.setTextSilently(QStringLiteral("k := v;\n"));
    QApplication::processEvents();
    auto constant = makeVariable(QStringLiteral("k"), PLC_TypeKind::Int);
    // A constant still shows its ghost value, so both boxes exist and only the reaction to the
    // click differs.
    constant->setKind(PLC_VarKind::Constant);
    e.setVariables({constant, makeVariable(QStringLiteral("v"), PLC_TypeKind::Int)});
    e.setMonitorMode(true);
    e.viewport()->repaint();
    const QList<MonitorGhostItem> ghosts = e.ghostValues();
    ASSERT_EQ(ghosts.size(), 2);
    QSignalSpy requested(&e, &StEditForm::varModifyValueRequested);
    // A click on a ghost value must not move the text cursor, whether or not the popup is asked.
    const int before = e.textCursor().position();
    QTest::mouseClick(e.viewport(), Qt::LeftButton, {}, ghosts.at(0).rect.center());
    EXPECT_EQ(e.asked, 0);
    EXPECT_EQ(e.textCursor().position(), before);
    QTest::mouseClick(e.viewport(), Qt::LeftButton, {}, ghosts.at(1).rect.center());
    EXPECT_EQ(e.asked, 1);
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0).at(0).toString(), QStringLiteral("v"));
    EXPECT_EQ(e.textCursor().position(), before);
}

TEST_F(StEditFormTest, EqualMonitorValuesCauseNoRepaint)
{
    auto e = makeEditor(1, QStringLiteral("x := 1;\n"));
    auto mine = makeVariable(QStringLiteral("x"), PLC_TypeKind::Int);
    e->setVariables({mine});
    e->setMonitorMode(true);
    QApplication::processEvents();
    // The online variable is a separate object with the same name, as the refresh pairs it with
    // the form's own variable.
    auto online = makeVariable(QStringLiteral("x"), PLC_TypeKind::Int);
    online->setValueBytes(mine->valueBytes());
    // The counter is installed after the pending events are handled, so paints from showing the
    // form and entering monitor mode are not counted.
    PaintCounter counter(e->viewport());
    e->refreshMonitorValues({online});
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    online->setValueBytes(QByteArray("\x07\x00", 2));
    e->refreshMonitorValues({online});
    QApplication::processEvents();
    // At least one paint is asked for, because the number of paint events per update is up to Qt.
    EXPECT_GE(counter.paints, 1);
    // The refresh must carry the new bytes over into the form's own variable object.
    EXPECT_EQ(mine->valueBytes(), online->valueBytes());
}

TEST_F(StEditFormTest, SilentTextEmitsNothingAndClearsFolds)
{
    auto e = makeEditor(1, QStringLiteral("IF a THEN\n  b := 1;\n  c := 2;\nEND_IF;\n"));
    // A fold is made first, otherwise the check for an empty fold list would prove nothing.
    e->toggleFold(1);
    ASSERT_TRUE(e->isFolded(1));
    QSignalSpy changed(e.get(), &StEditForm::textChangedIncremental);
    e->setTextSilently(QStringLiteral("x := 1;\n"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(e->collapsedStarts().isEmpty());
    // Silent text still starts the delayed highlighting; only the change signal is held back.
    EXPECT_TRUE(e->highlightDelayTimer()->isActive());
    // Typing a key must report one change, which shows that the signal works again after the
    // silent call.
    QTest::keyClick(e.get(), Qt::Key_A);
    EXPECT_EQ(changed.count(), 1);
}
