/*
 * Checks that ladder edits can be undone and redone exactly, and that a locked or monitored scene
 * holds them back. Most tests fill a scene with six contacts, run a command through the fixture's
 * stack and compare text snapshots of the cells before and after. The move tests apply a removal
 * by hand first and let the scene finish it, and the last test asks a cell directly whether a drag
 * may start.
 */
#include "LadderFixture.h"

#include <ladder/Contacts.h>
#include <ladder/doc/undo/LadderCommands.h>
#include <ladder/SimpleCells.h>

#include <QMimeData>
#include <QSignalSpy>

#include <functional>

namespace {

class Undo : public LadderFixture
{
protected:
    // Each entry reads operand@column,row, so "X4@0,3" is X4 in column 0, row 3. Sorting makes
    // snapshots independent of the order in elementList. The instruction isn't part of the entry.
    QStringList layout() const
    {
        QStringList cells;
        for (const Element *e : scene->elementList)
            cells << QStringLiteral("%1@%2,%3").arg(e->cmd.operandAt(0)).arg(e->col).arg(e->row);
        cells.sort();
        return cells;
    }
    // Six rows with one contact each, X0 to X5.
    void sixRows()
    {
        QList<Element *> cells;
        for (int row = 0; row < 6; ++row)
            cells << contact(0, row, QStringLiteral("X%1").arg(row).toLatin1().constData());
        put(cells);
    }
};

struct UndoCase
{
    const char *name;
    // Called only once the scene is filled, because the commands take their elements from it.
    std::function<QUndoCommand *(Undo &, LDScene *)> make;
    QStringList afterRedo;
    int rowsAfterRedo;
};

} // namespace

TEST_F(Undo, ElementAndRowCommandsUndoAndRedoExactly)
{
    // Rows count from 0. Deleting rows 3 and 5 removes X3 and X5 and pulls X4 up from row 4 to row
    // 3, leaving four rows. Adding two rows at row 4 pushes X4 and X5 down to rows 6 and 7.
    // Replacing or deleting contacts leaves the row count at six.
    const std::vector<UndoCase> cases = {
        {"delete rows 3 and 5", [](Undo &, LDScene *s) { return new deletetRows({3, 5}, s->cells()); },
         {"X0@0,0", "X1@0,1", "X2@0,2", "X4@0,3"}, 4},
        {"add two rows at row 4", [](Undo &, LDScene *s) { return new addLRows(4, 2, s->cells()); },
         {"X0@0,0", "X1@0,1", "X2@0,2", "X3@0,3", "X4@0,6", "X5@0,7"}, 8},
        {"replace one contact",
         [](Undo &t, LDScene *s) { return new modfiyitem(s->elementAt(0, 2), t.contact(0, 2, "M7"), s->cells()); },
         {"M7@0,2", "X0@0,0", "X1@0,1", "X3@0,3", "X4@0,4", "X5@0,5"}, 6},
        {"delete two contacts",
         [](Undo &, LDScene *s) { return new delLDitems({s->elementAt(0, 1), s->elementAt(0, 4)}, s->cells()); },
         {"X0@0,0", "X2@0,2", "X3@0,3", "X5@0,5"}, 6},
    };
    for (const UndoCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The commands of the previous case were built on the old scene's cells, so they go before
        // that scene is replaced.
        stack.clear();
        scene = std::make_unique<LDScene>(&owner, &stack);
        sixRows();
        const QStringList before = layout();
        // Pushing runs the command's redo at once.
        stack.push(c.make(*this, scene.get()));
        EXPECT_EQ(layout(), c.afterRedo);
        EXPECT_EQ(scene->rowCount, c.rowsAfterRedo);
        stack.undo();
        EXPECT_EQ(layout(), before);
        EXPECT_EQ(scene->rowCount, 6);
        stack.redo();
        EXPECT_EQ(layout(), c.afterRedo);
    }
}

TEST_F(Undo, ReplacementKeepsTheCreationIdBothWays)
{
    Element *old = contact(0, 0);
    put({old});
    Element *replacement = contact(0, 0, "X9");
    auto *command = new modfiyitem(old, replacement, scene->cells(), nullptr, 4);
    QSignalSpy undone(command, &modfiyitem::sigUndo);
    QSignalSpy redone(command, &modfiyitem::sigRedo);
    // Read before the push, while the old contact is still the one placed; the same id must then
    // find whichever element is in the cell.
    const int id = old->id;
    stack.push(command);
    EXPECT_EQ(scene->elementById(id), replacement);
    stack.undo();
    EXPECT_EQ(scene->elementById(id), old);
    stack.redo();
    EXPECT_EQ(scene->elementById(id), replacement);
    ASSERT_EQ(undone.size(), 1);
    EXPECT_EQ(undone.front().front().toInt(), 4);
    // The push counts as the first redo, hence two signals for one explicit redo. The 4 given to
    // the constructor comes back as the signal's argument.
    ASSERT_EQ(redone.size(), 2);
    EXPECT_EQ(redone.back().front().toInt(), 4);
}

TEST_F(Undo, ReadOnlySceneNeitherUndoesNorAppliesAChangeTwice)
{
    sixRows();
    stack.push(new delLDitems({scene->elementAt(0, 1)}, scene->cells()));
    const QStringList removed = layout();
    scene->setLocked(true);
    EXPECT_FALSE(scene->canUndo());
    scene->undo();
    EXPECT_EQ(layout(), removed);
    EXPECT_EQ(stack.index(), 1) << "the scene's own undo waits while it is locked";
    // The stack is shared with other networks and may still be moved directly.
    stack.undo();
    // The stack's index has moved back, but the locked scene kept its cells. The command has to
    // remember that its undo did nothing, or the redo after unlocking would remove X1 again.
    EXPECT_EQ(layout(), removed);
    scene->setLocked(false);
    stack.redo();
    EXPECT_EQ(layout(), removed) << "the change is not applied a second time";
    stack.undo();
    EXPECT_EQ(layout().size(), 6);
    scene->setMonitoring(true);
    // The undo just above left a command to redo, so the refusal comes from monitoring and not
    // from an empty stack.
    EXPECT_FALSE(scene->canRedo());
}

TEST_F(Undo, MoveInsideANetworkIsOneStep)
{
    sixRows();
    Element *x1 = scene->elementAt(0, 1);
    Element *x2 = scene->elementAt(0, 2);
    const QStringList before = layout();
    scene->drawingOf(x1)->setSelected(true);
    scene->drawingOf(x2)->setSelected(true);
    // Taken before the removal, while both contacts are still in the scene and selected.
    std::unique_ptr<QMimeData> data(scene->elementsToMimeData(scene->selectedElements()));
    auto *removal = new delLDitems(scene->selectedElements(), scene->cells());
    // Applied by hand, outside the stack; finishElementMove receives a removal that has already
    // happened.
    removal->redo();
    // Row first, then column: X1 lands at column 3, row 4, and X2 keeps its place one row below
    // it.
    scene->moveCursor(4, 3);
    ASSERT_TRUE(scene->finishElementMove(removal, scene.get(), data.get()));
    // Removal and insertion share one stack entry, so a single undo brings both contacts back to
    // column 0.
    EXPECT_EQ(stack.count(), 1);
    EXPECT_TRUE(layout().contains(QStringLiteral("X1@3,4")));
    EXPECT_TRUE(layout().contains(QStringLiteral("X2@3,5")));
    EXPECT_FALSE(layout().contains(QStringLiteral("X1@0,1")));
    stack.undo();
    EXPECT_EQ(layout(), before);
    stack.redo();
    EXPECT_FALSE(layout().contains(QStringLiteral("X1@0,1")));
}

TEST_F(Undo, DropOntoALockedNetworkRestoresTheSource)
{
    sixRows();
    const QStringList before = layout();
    Element *x3 = scene->elementAt(0, 3);
    scene->drawingOf(x3)->setSelected(true);
    std::unique_ptr<QMimeData> data(scene->elementsToMimeData({x3}));
    auto *removal = new delLDitems({x3}, scene->cells());
    removal->redo();
    // The target shares the stack with the source, so the count below would also show an entry
    // made for the target.
    LDScene target(&owner, &stack);
    target.setLocked(true);
    EXPECT_FALSE(scene->finishElementMove(removal, &target, data.get()));
    // The refused drop has to take back the removal itself, as nothing was pushed that the user
    // could undo.
    EXPECT_EQ(layout(), before);
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(Undo, DragStartsOnlyPastTheDistanceAndTheDelay)
{
    Element *placed = contact(2, 0);
    put({placed});
    ElementItem *cell = scene->drawingOf(placed);
    cell->setSelected(true);
    const QDateTime pressed = QDateTime::currentDateTime();
    cell->pressPos = cell->rect().center();
    cell->pressTime = pressed;
    // With 80 units to a cell, this is 112 units, short of the 120 that make 1.5 cells; the far
    // point lies at 160.
    const QPointF near = cell->pressPos + QPointF(1.4 * 80, 0);
    const QPointF far = cell->pressPos + QPointF(2 * 80, 0);
    struct DragCase
    {
        const char *name;
        QPointF at;
        int afterMs;
        Qt::KeyboardModifiers modifiers;
        bool drags;
    };
    const DragCase cases[] = {
        {"under 1.5 cells, long press", near, 5000, Qt::NoModifier, false},
        {"2 cells within 400 ms", far, 400, Qt::NoModifier, false},
        {"2 cells after 600 ms", far, 600, Qt::NoModifier, true},
        {"Ctrl held", far, 600, Qt::ControlModifier, false},
    };
    for (const DragCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The time is passed in, so the test needs no waiting. The cases at 400 and 600 ms lie on
        // either side of the delay.
        EXPECT_EQ(cell->dragWanted(c.at, c.modifiers, Qt::LeftButton, pressed.addMSecs(c.afterMs)), c.drags);
    }
    scene->setLocked(true);
    // The same move that starts a drag in the third case, now refused because of the lock.
    EXPECT_FALSE(cell->dragWanted(far, Qt::NoModifier, Qt::LeftButton, pressed.addMSecs(600)));
}
