// Tooltips, the monitor call lists and the hovered fold region.
#include "StEditFormFixture.h"

#include <app/Global.h>
#include <plcmodel/PLC_TypeKind.h>

#include <QApplication>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

namespace {

// Takes a line from 1 and a column from 0. The 2 pixels to the right move the point off the border
// between two characters and into the one after the cursor.
QPoint pointAt(StEditForm &e, int line, int column)
{
    QTextCursor c(e.document()->findBlockByNumber(line - 1));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    return e.cursorRect(c).center() + QPoint(2, 0);
}

bool sendToolTip(StEditForm &e, const QPoint &viewportPos)
{
    // The event is sent directly to the viewport, so the test does not depend on the hover delay
    // or the real mouse.
    QHelpEvent help(QEvent::ToolTip, viewportPos, e.viewport()->mapToGlobal(viewportPos));
    QApplication::sendEvent(e.viewport(), &help);
    return help.isAccepted();
}

class BodyForm : public StEditForm
{
public:
    BodyForm() : StEditForm(1) {}
    QString source;
    // The parser gets its source from this override, so a test can change the program without
    // touching the widget's text.
    QString fullSourceText() const override { return source; }
};

} // namespace

TEST_F(StEditFormTest, ToolTipsAskTheOwnerOutsideMonitorMode)
{
    auto e = makeEditor(1, QStringLiteral("speed := 1;\n\n"));
    QSignalSpy asked(e.get(), &StEditForm::showToolTipRequested);
    sendToolTip(*e, pointAt(*e, 1, 2));
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(0).toString(), QStringLiteral("speed"));
    EXPECT_EQ(asked.at(0).at(1).toInt(), 1);
    // Column 2 counted from 0 is reported as column 3, so line and column both count from 1 in the
    // signal.
    EXPECT_EQ(asked.at(0).at(2).toInt(), 3);
    sendToolTip(*e, QPoint(400, pointAt(*e, 2, 0).y()));
    EXPECT_EQ(asked.count(), 1);
    e->setVariables({makeVariable(QStringLiteral("speed"), PLC_TypeKind::Int)});
    e->setMonitorMode(true);
    sendToolTip(*e, pointAt(*e, 1, 2));
    EXPECT_EQ(asked.count(), 1);
}

TEST_F(StEditFormTest, MonitorCallListsFromTheFullSource)
{
    BodyForm e;
    // With an empty source nothing can be prepared, and the call reports false.
    EXPECT_FALSE(e.prepareMonitorCalls(nullptr));
    e.source = QStringLiteral("PROGRAM Main\nVAR\n    t1 : TON;\nEND_VAR\nt1(IN := TRUE);\nx := Scale(2);\nEND_PROGRAM\n");
    EXPECT_TRUE(e.prepareMonitorCalls(nullptr));
    const std::list<QString> calls = e.monitorFunctionCallList();
    // Both the instance call t1 and the function call Scale are listed, in source order.
    EXPECT_EQ(QStringList(calls.begin(), calls.end()), (QStringList{"t1", "Scale"}));
    EXPECT_TRUE(e.monitorFbInstanceList().empty());
    e.source = QStringLiteral("PROGRAM Main\nx := ;\n");
    EXPECT_FALSE(e.prepareMonitorCalls(nullptr));
    // A source that does not parse must also clear the list left by the successful run before it.
    EXPECT_TRUE(e.monitorFunctionCallList().empty());
}

TEST_F(StEditFormTest, HoveredFoldRegionIsMarkedInTheText)
{
    auto e = makeEditor(1, QStringLiteral("x := 0;\nIF a THEN\n    b := 1;\n    c := 2;\nEND_IF;\n"));
    const QColor hover = Global::instance()->params.value(QStringLiteral("STEDIT_FOLD_HOVER_LINE_BG")).value<QColor>();
    auto hovered = [&] {
        int n = 0;
        for (const QTextEdit::ExtraSelection &s : e->extraSelections())
            n += s.format.background().color() == hover;
        return n;
    };
    const int y = e->foldGutter()->mapFromGlobal(e->viewport()->mapToGlobal(pointAt(*e, 3, 0))).y();
    QTest::mouseMove(e->foldGutter(), QPoint(15, y));
    EXPECT_EQ(hovered(), 4);
    // Leaving is sent by hand, since no real pointer moves out of the gutter.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(e->foldGutter(), &leave);
    EXPECT_EQ(hovered(), 0);
    QTest::mouseClick(e->foldGutter(), Qt::LeftButton, {},
                      QPoint(15, e->foldGutter()->mapFromGlobal(e->viewport()->mapToGlobal(pointAt(*e, 2, 0))).y()));
    EXPECT_TRUE(e->isFolded(2));
}
