// The undo commands on a network's document that no scene shows: each edit undone leaves the cells as they
// were before it, redone as the edit left them; read-only cells refuse a step and pass over the one back.
#include <ladder/cells/ContactCells.h>
#include <ladder/cells/Element.h>
#include <ladder/doc/NetworkCells.h>
#include <ladder/doc/tests/NoDrawingHost.h>
#include <ladder/doc/undo/LadderCommands.h>

#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Column comes before row, as in elementAt. The cell is made with a plain new, so whoever receives
// it, a network or a command, has to take it over.
Element *contact(const char *operand, int col, int row)
{
    auto *cell = new LdCell(col, row);
    cell->setOperands({QString::fromLatin1(operand)});
    return cell;
}

// Expected and actual layouts both pass through here, so they share one separator, and gtest
// prints a std::string readably on a mismatch.
std::string joined(const QStringList &items)
{
    return items.join(QStringLiteral("; ")).toStdString();
}

// The cells as "kind operand@col,row", sorted, and the row count last.
std::string layout(const NetworkCells &cells)
{
    QStringList all;
    // A line cell has no operand, so its entry keeps a blank before the @, as in " @1,1".
    for (const Element *e : cells.elements)
        all << QStringLiteral("%1 %2@%3,%4").arg(elementTypeName(e->type), e->cmd.operandAt(0)).arg(e->col).arg(e->row);
    // Sorting makes the text independent of the order in which the network holds its cells, which
    // an undo may change. The row count is added afterwards so that it stays last.
    all.sort();
    return joined(all << QStringLiteral("rows %1").arg(cells.rowCount));
}

// Four rows: X0 at the start of the first, X1 two columns into the second, X2 at the start of the third, the
// fourth empty.
struct Network
{
    // Declared before the stack, so the stack and its commands are destroyed first, while the
    // cells they were made on still exist.
    NetworkCells cells;
    QUndoStack stack;

    Network()
    {
        // A new network already has one row, so inserting three gives rows 0 to 3.
        cells.insertRows({1, 2, 3});
        for (Element *e : {contact("X0", 0, 0), contact("X1", 2, 1), contact("X2", 0, 2)})
            cells.add(e);
    }
    Element *at(int col, int row) const { return cells.elementAt(col, row); }
};

class MonitoredHost : public NoDrawingHost
{
public:
    bool isMonitored() const override { return monitored; }
    bool monitored = false;
};

} // namespace

TEST(NetworkCellsUndo, EachEditUndoesToTheCellsBeforeItAndRedoesToTheCellsAfterIt)
{
    const QString ld = elementTypeName(LD_TYPE);
    const QString line = elementTypeName(LINE_TYPE);
    // Builds an entry in the same format as layout(); the two must change together.
    auto cell = [&](const char *operand, int col, int row) {
        return QStringLiteral("%1 %2@%3,%4").arg(ld, QLatin1String(operand)).arg(col).arg(row);
    };
    struct Case
    {
        const char *what;
        // Makes the command on the network it is given, since cells such as n.at(2, 1) exist only
        // once that network is built.
        std::function<QUndoCommand *(Network &)> edit;
        QStringList after;
    };
    // The expected entries are not sorted by joined(), so each list must already stand in sorted
    // order: M7 on row 2 comes before X0 on row 0. Row lists may be unordered, repeat a row or
    // name one outside the network: of {-1, 1, 1, 4} only row 1 counts, so four rows become three
    // and X2 moves from row 2 to row 1.
    const QList<Case> cases{
        {"a cell goes in",
         [](Network &n) { return new addLDitems({contact("X5", 0, 3)}, n.cells); },
         {cell("X0", 0, 0), cell("X1", 2, 1), cell("X2", 0, 2), cell("X5", 0, 3), "rows 4"}},
        {"two rows go in below the first, the cells under them move down",
         [](Network &n) { return new addLRows(1, 2, n.cells); },
         {cell("X0", 0, 0), cell("X1", 2, 3), cell("X2", 0, 4), "rows 6"}},
        {"a cell goes out",
         [](Network &n) { return new delLDitem(n.at(2, 1), n.cells); },
         {cell("X0", 0, 0), cell("X2", 0, 2), "rows 4"}},
        {"two cells go out",
         [](Network &n) { return new delLDitems({n.at(0, 0), n.at(0, 2)}, n.cells); },
         {cell("X1", 2, 1), "rows 4"}},
        {"two rows go out with their cell, the cells below move up",
         [](Network &n) { return new deletetRows({1, 3}, n.cells); },
         {cell("X0", 0, 0), cell("X2", 0, 1), "rows 2"}},
        {"every row goes: the first stays, empty",
         [](Network &n) { return new deletetRows({3, 0, 2, 1}, n.cells); },
         {"rows 1"}},
        {"rows the network has not are passed over",
         [](Network &n) { return new deletetRows({-1, 1, 1, 4}, n.cells); },
         {cell("X0", 0, 0), cell("X2", 0, 1), "rows 3"}},
        {"a cell takes another's place",
         [](Network &n) { return new modfiyitem(n.at(0, 2), contact("M7", 0, 2), n.cells); },
         {cell("M7", 0, 2), cell("X0", 0, 0), cell("X1", 2, 1), "rows 4"}},
        {"two cells take the places of two others",
         [](Network &n) {
             // A replacement need not stand where the old cell stood: X1 leaves column 2 and M2
             // arrives in column 1 of the same row.
             return new modfiyitems({n.at(0, 0), n.at(2, 1)}, {contact("M1", 0, 0), contact("M2", 1, 1)}, n.cells);
         },
         {cell("M1", 0, 0), cell("M2", 1, 1), cell("X2", 0, 2), "rows 4"}},
        {"the network aligned: X1 shifts to the rail with lines behind it, the empty row goes",
         [](Network &n) { return new doAilgn(n.cells); },
         {cell("X0", 0, 0), cell("X1", 0, 1), cell("X2", 0, 2), line + QStringLiteral(" @1,1"),
          line + QStringLiteral(" @2,1"), "rows 3"}},
        {"a row and a cell on it as one step",
         [](Network &n) {
             // Both commands are made before either runs, so X6 is meant for row 4 while the
             // network still ends at row 3. The row command has to come first in the group.
             return new GroupCmds({new addLRows(4, 1, n.cells), new addLDitems({contact("X6", 0, 4)}, n.cells)});
         },
         {cell("X0", 0, 0), cell("X1", 2, 1), cell("X2", 0, 2), cell("X6", 0, 4), "rows 5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Network n;
        const std::string before = layout(n.cells);
        // Pushing runs the command's redo at once and gives the stack ownership of it.
        n.stack.push(c.edit(n));
        EXPECT_EQ(layout(n.cells), joined(c.after));
        // The second round undoes what a redo did rather than what the first push did, so a
        // command must keep its cells usable through repeated passes.
        for (int round = 0; round < 2; ++round) {
            n.stack.undo();
            EXPECT_EQ(layout(n.cells), before);
            n.stack.redo();
            EXPECT_EQ(layout(n.cells), joined(c.after));
        }
    }
}

TEST(NetworkCellsUndo, ReadOnlyCellsRefuseAStepAndPassOverTheOneBack)
{
    struct Case
    {
        const char *what;
        // Takes both the network and the host because the lock is kept in the cells while
        // monitoring is answered by the host.
        std::function<void(Network &, MonitoredHost &, bool)> setReadOnly;
    };
    const QList<Case> cases{
        {"locked", [](Network &n, MonitoredHost &, bool on) { n.cells.locked = on; }},
        {"monitored where shown", [](Network &, MonitoredHost &host, bool on) { host.monitored = on; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Network n;
        MonitoredHost host;
        n.cells.setHost(&host);
        const std::string before = layout(n.cells);
        n.stack.push(new delLDitems({n.at(2, 1)}, n.cells));
        const std::string removed = layout(n.cells);
        // Without a visible difference the later comparisons could not tell a passed-over undo
        // from one that ran.
        ASSERT_NE(removed, before);

        c.setReadOnly(n, host, true);
        EXPECT_TRUE(n.cells.isReadOnly());
        EXPECT_TRUE(commandTouchesReadOnlyCells(n.stack.command(0)));
        // Never pushed, so its row is never inserted; it only shows that a group answers for the
        // commands inside it.
        const GroupCmds group({new addLRows(4, 1, n.cells)});
        EXPECT_TRUE(commandTouchesReadOnlyCells(&group));
        // The stack steps back even though the command leaves the cells alone, so from here X1 is
        // still out while the stack counts its removal as undone.
        n.stack.undo();
        EXPECT_EQ(layout(n.cells), removed) << "a read-only network is not changed by an undo";
        EXPECT_FALSE(clearNetworkCells(n.cells, &n.stack));
        EXPECT_EQ(n.stack.count(), 1) << "nor cleared";
        EXPECT_EQ(layout(n.cells), removed);

        c.setReadOnly(n, host, false);
        EXPECT_FALSE(commandTouchesReadOnlyCells(n.stack.command(0)));
        // Brings the stack level with the cells again. The command has to remember that its undo
        // was passed over, because X1 is already out and must not be removed twice; the next undo
        // then really puts it back.
        n.stack.redo();
        EXPECT_EQ(layout(n.cells), removed) << "the change is not applied a second time";
        n.stack.undo();
        EXPECT_EQ(layout(n.cells), before);
        // The host is declared after the network and destroyed before it, so the network must let
        // go of it first.
        n.cells.setHost(nullptr);
    }
}

TEST(NetworkCellsUndo, AClearTakesEveryCellAsOneStepOrAtOnceWithoutAStack)
{
    Network n;
    const std::string before = layout(n.cells);
    ASSERT_TRUE(clearNetworkCells(n.cells, &n.stack));
    // Clearing keeps the four rows, whereas deleting every row leaves just one.
    EXPECT_EQ(layout(n.cells), "rows 4");
    EXPECT_EQ(n.stack.count(), 1);
    n.stack.undo();
    EXPECT_EQ(layout(n.cells), before);

    // With no stack the cells go at once and no undo step is recorded for it.
    EXPECT_TRUE(clearNetworkCells(n.cells, nullptr));
    EXPECT_EQ(layout(n.cells), "rows 4");
    EXPECT_TRUE(clearNetworkCells(n.cells, &n.stack)) << "an empty network is clear";
    EXPECT_EQ(n.stack.count(), 1);
}
