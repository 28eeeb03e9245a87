// Rows of the screen editor's outline dragged with the mouse through the X server, on a desktop with a
// window manager: the drag's drop moves them, and the elements' stacking follows the rows.
#include "HmiDesignerFixture.h"

#include <hmidesigner/HmiOutlineList.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <DesktopFixture.h>
#include <DesktopMouse.h>
#include <XvfbDisplay.h>

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Runs the designer fixture on a desktop of its own and adds a mouse that works on that desktop's
// display.
class OutlineDragAtADesktop : public DesktopFixture<HmiDesignerFixture>
{
protected:
    void setUpOnDesktop() override { mouse = std::make_unique<DesktopMouse>(*OwnDesktop::display()); }
    void TearDown() override
    {
        // The mouse was made from the desktop's display, so it is released before the fixture is
        // taken down.
        mouse.reset();
        HmiDesignerFixture::TearDown();
    }

    std::unique_ptr<DesktopMouse> mouse;
};

// Reads the ids from the model, top row first, which is the order the user sees.
QStringList idsShown(const HmiOutlineList *outline)
{
    const QAbstractItemModel *rows = outline->model();
    QStringList ids;
    for (int row = 0; row < rows->rowCount(); ++row)
        ids << rows->index(row, 0).data(Qt::UserRole).toString();
    return ids;
}

// The highest z comes first, to match the outline's top row. It sorts a copy, and elements with
// equal z keep their document order.
QStringList idsByStacking(const HmiDocument &document)
{
    QVector<HmiElement> elements = document.elements;
    std::stable_sort(elements.begin(), elements.end(), [](const HmiElement &a, const HmiElement &b) { return a.z > b.z; });
    QStringList ids;
    for (const HmiElement &element : elements)
        ids << element.id;
    return ids;
}

// An id without a row gives a null rectangle, which the test catches with isValid before it drags.
QRect rowRect(const HmiOutlineList *outline, const QString &id)
{
    const QAbstractItemModel *rows = outline->model();
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (rows->index(row, 0).data(Qt::UserRole).toString() == id)
            return outline->visualRect(rows->index(row, 0));
    }
    return QRect();
}

} // namespace

TEST_F(OutlineDragAtADesktop, RowsDraggedInTheOutlineRestackTheElements)
{
    HmiScreenEditor *editor = editorWith({testElement("a", "Lamp", 0, 0, 80, 40, 1),
                                          testElement("b", "Lamp", 100, 0, 80, 40, 3),
                                          testElement("c", "Lamp", 200, 0, 80, 40, 2),
                                          testElement("d", "Lamp", 300, 0, 80, 40, 4)});
    editor->resize(1280, 720);
    editor->show();
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    HmiOutlineList *outline = editor->outlineList();
    // The z values 4, 3, 2, 1 belong to d, b, c, a, so the outline starts in that order.
    ASSERT_EQ(idsShown(outline), QStringList({"d", "b", "c", "a"}));
    struct Drag
    {
        const char *what;
        QString from;          // the row pressed and dragged
        QString onto;          // the row it is let go on
        bool lowerHalf;        // let go on the lower half of that row: below it
        QStringList expected;  // the rows after the drop, front to back
    };
    // The drags build on each other, each starting from the rows the one before left. The third
    // takes c from d, b, c, a to the top, and the fourth then moves d below b, giving c, b, d, a.
    const QVector<Drag> drags = {
        {"the bottom row let go on the top half of the top row", "a", "d", false, {"a", "d", "b", "c"}},
        {"the top row let go below the bottom row", "a", "c", true, {"d", "b", "c", "a"}},
        {"a middle row let go on the top half of the row above the one above it", "c", "d", false, {"c", "d", "b", "a"}},
        {"a row let go below the row under it", "d", "b", true, {"c", "b", "d", "a"}},
    };
    for (const Drag &drag : drags) {
        const QRect from = rowRect(outline, drag.from);
        const QRect onto = rowRect(outline, drag.onto);
        ASSERT_TRUE(from.isValid() && onto.isValid()) << drag.what;
        // Two pixels inside the row's edge: still on that row, yet clearly in its upper or lower
        // half.
        const QPoint dropAt(onto.center().x(), drag.lowerHalf ? onto.bottom() - 2 : onto.top() + 2);
        const int stepsBefore = historyOf(editor).count();
        mouse->dragOn(outline->viewport(), from.center(), dropAt);
        // Waits for both, since the step must have been recorded and the mouse must have finished
        // before the next drag starts.
        ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && historyOf(editor).count() > stepsBefore; }, 20000))
            << drag.what << ": no reorder after the drag";
        // The rows are polled on their own, so a list that refreshes after the history step does
        // not fail the test.
        EXPECT_TRUE(QTest::qWaitFor([&] { return idsShown(outline) == drag.expected; }, 5000))
            << drag.what << ": " << idsShown(outline).join(' ').toStdString();
        EXPECT_EQ(idsByStacking(editor->currentDocument()), drag.expected) << drag.what;
        EXPECT_EQ(historyOf(editor).undoText(), QStringLiteral("Reorder")) << drag.what;
    }
    // Each drag is one step, taken back in turn.
    historyOf(editor).undo();
    // One undo takes back the fourth drag only, which leaves the third one's c, d, b, a.
    EXPECT_EQ(idsByStacking(editor->currentDocument()), drags.at(2).expected);
}
