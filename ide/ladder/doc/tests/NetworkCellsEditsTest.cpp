// The network document's own edits, with no scene: rows in and out with the cells they move or take, cells in
// and out, a load of cells made elsewhere and rungs made elsewhere in place of every cell.
#include <ladder/cells/CellKinds.h>
#include <ladder/doc/CallBoxCell.h>
#include <ladder/cells/Element.h>
#include <ladder/doc/NetworkCells.h>
#include <ladder/doc/tests/NoDrawingHost.h>

#include <QMap>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Four rows: a contact on each, a vertical link joining rows 0 and 1 and one joining rows 2 and 3.
struct Grid
{
    // Must stay declared before cells, which is given its address: members are built in this order
    // and destroyed in reverse.
    NoDrawingHost host;
    NetworkCells cells{&host};
    // Names the cells by address, so the expected results can be written as short strings.
    QMap<const Element *, QString> names;

    // The order of the put calls is the order of the network's list, and the expected lists below
    // follow it. Each link stands in the lower of the two rows it joins, so v1 is at row 1 and v3
    // at row 3.
    Grid()
    {
        cells.rowCount = 4;
        put("a", LD_TYPE, 0, 0);
        put("b", LD_TYPE, 0, 1);
        put("v1", VLINE_TYPE, 1, 1);
        put("c", LD_TYPE, 0, 2);
        put("v3", VLINE_TYPE, 1, 3);
        put("d", LD_TYPE, 0, 3);
    }
    void put(const char *name, int type, int col, int row)
    {
        Element *cell = makeCellOfType(type, col, row);
        names.insert(cell, QLatin1String(name));
        // A refused cell is reported as a failure at once, since every later expectation builds on
        // the full grid.
        EXPECT_TRUE(cells.add(cell));
    }
    // Writes each cell as name@column,row, column first, so "v3@1,3" is column 1, row 3. It reads
    // the cells themselves, so they must still be alive.
    QStringList placed(const QList<Element *> &list) const
    {
        QStringList all;
        for (const Element *e : list)
            all << QStringLiteral("%1@%2,%3").arg(names.value(e)).arg(e->col).arg(e->row);
        return all;
    }
};

// A cell to make: its kind, place and size.
struct CellSpec
{
    const char *name;
    int type;
    int col;
    int row;
    int width = 1;
    int height = 1;
};

// Cells made from their specs, each named, with a watch on whether it was freed.
struct MadeCells
{
    // Filled as the cells are made. An address stays usable as a key after its cell is freed,
    // because the lookup does not read the cell.
    QMap<const Element *, QString> names;
    // A QPointer turns null when its cell is deleted, which is how the tests tell a freed cell
    // from one still alive.
    QList<QPointer<Element>> made;

    Element *make(const CellSpec &spec)
    {
        Element *cell = nullptr;
        if (spec.type == USERFB_TYPE) {
            // Call boxes are built directly, as their constructor takes both width and height.
            cell = new CallBoxCell(0, spec.col, spec.row, spec.width, spec.height);
        } else if (spec.type == MPP_TYPE || spec.type == MPS_TYPE || spec.type == INVENT_TYPE) {
            // The import's marks are plain elements with only the type number set, so the load has
            // to recognise them by type and not by class.
            cell = new Element(spec.col, spec.row, 1, 1);
            cell->type = spec.type;
        } else {
            // The factory is given the width only; the height is set afterwards.
            cell = makeCellOfType(spec.type, spec.col, spec.row, spec.width);
            cell->heightCells = spec.height;
        }
        names.insert(cell, QLatin1String(spec.name));
        made << cell;
        return cell;
    }
    QList<Element *> make(const QList<CellSpec> &specs)
    {
        QList<Element *> cells;
        for (const CellSpec &spec : specs)
            cells << make(spec);
        return cells;
    }
    QStringList placed(const QList<Element *> &list) const
    {
        QStringList all;
        for (const Element *e : list)
            all << QStringLiteral("%1@%2,%3").arg(names.value(e)).arg(e->col).arg(e->row);
        return all;
    }
};

} // namespace

// Each case runs on a fresh Grid and compares three things: the cells the edit returned, the cells
// left in the network and the row count. Both lists are compared in order, not as sets.
TEST(NetworkCellsEdits, RowsGoInAndOutWithTheCellsTheyMoveOrTake)
{
    struct Case
    {
        const char *what;
        std::function<QList<Element *>(NetworkCells &)> edit;
        QStringList taken;
        QStringList left;
        int rows;
    };
    auto removing = [](QList<int> rows) { return [rows](NetworkCells &c) { return c.removeRows(rows); }; };
    // Inserting returns nothing, so the wrapper answers with an empty list to share one signature
    // with removing. For rows {2, 0}, row 0 goes in first and moves b from row 1 to 2; row 2 then
    // goes in before b and moves it to 3. Counted in the old numbering, b would have ended at row
    // 2.
    auto inserting = [](QList<int> rows) {
        return [rows](NetworkCells &c) {
            c.insertRows(rows);
            return QList<Element *>();
        };
    };
    // Cells taken out are listed at the place they had before the edit. Removing row 1 takes b and
    // v1, and c moves from row 2 to 1. Removing row 0 takes v1 as well, though it stands at row 1,
    // because moved up it would be in the top row with nothing above to join. Removing row 2 keeps
    // v3, which moves to row 2 and now joins rows 1 and 2. Removing every row still leaves a row
    // count of 1.
    const QList<Case> cases{
        {"a middle row goes with its cell and the link that ends in it",
         removing({1}),
         {"b@0,1", "v1@1,1"},
         {"a@0,0", "c@0,1", "v3@1,2", "d@0,2"},
         3},
        {"the top row goes, and the link that would reach above the new top with it",
         removing({0}),
         {"a@0,0", "v1@1,1"},
         {"b@0,0", "c@0,1", "v3@1,2", "d@0,2"},
         3},
        {"a row above a link's row leaves the link, one row up",
         removing({2}),
         {"c@0,2"},
         {"a@0,0", "b@0,1", "v1@1,1", "v3@1,2", "d@0,2"},
         3},
        {"every row goes and one stays",
         removing({3, 1, 0, 2}),
         {"a@0,0", "b@0,1", "v1@1,1", "c@0,2", "v3@1,3", "d@0,3"},
         {},
         1},
        {"a row goes in before row 1 and moves what stands at and below it",
         inserting({1}),
         {},
         {"a@0,0", "b@0,2", "v1@1,2", "c@0,3", "v3@1,4", "d@0,4"},
         5},
        {"a row appended moves nothing",
         inserting({4}),
         {},
         {"a@0,0", "b@0,1", "v1@1,1", "c@0,2", "v3@1,3", "d@0,3"},
         5},
        {"rows given in any order go in from the top, each counted with the ones before it",
         inserting({2, 0}),
         {},
         {"a@0,1", "b@0,3", "v1@1,3", "c@0,4", "v3@1,5", "d@0,5"},
         6},
    };
    for (const Case &c : cases) {
        Grid grid;
        const QList<Element *> taken = c.edit(grid.cells);
        EXPECT_EQ(grid.placed(taken), c.taken) << c.what;
        EXPECT_EQ(grid.placed(grid.cells.elements), c.left) << c.what;
        EXPECT_EQ(grid.cells.rowCount, c.rows) << c.what;
    }
}

TEST(NetworkCellsEdits, ACellGoesInOnceAndOut)
{
    Grid grid;
    Element *b = grid.cells.elementAt(0, 1);
    // Stops the test here, because b is used again in the steps below.
    ASSERT_NE(b, nullptr);
    // A cell the network already holds is refused, and the count of six shows that no second entry
    // was made.
    EXPECT_FALSE(grid.cells.add(b));
    EXPECT_EQ(grid.cells.elements.size(), 6);
    // Removing does not free the cell: the same pointer goes back in below.
    grid.cells.remove(b);
    EXPECT_EQ(grid.cells.elementAt(0, 1), nullptr);
    EXPECT_EQ(grid.placed(grid.cells.elements), (QStringList{"a@0,0", "v1@1,1", "c@0,2", "v3@1,3", "d@0,3"}));
    EXPECT_TRUE(grid.cells.add(b));
    EXPECT_EQ(grid.cells.elementAt(0, 1), b);
    // Only the count is checked after b returns, not its position in the list.
    EXPECT_EQ(grid.cells.elements.size(), 6);
}

// Held cells go in through add() and the others through load(), so a case can tell the network's
// own cells from the loaded ones. Every case starts with a new network.
TEST(NetworkCellsEdits, ALoadPlacesEachCellInTurnAsAPlacementWould)
{
    struct Case
    {
        const char *what;
        QList<CellSpec> held;
        QList<CellSpec> loaded;
        // Checked twice, against what the load reports and against the network's list, so the two
        // must agree in order as well.
        QStringList placed;
        // Cells that had to make room. They stay alive after the load, whether they were in the
        // network before or came with the same load.
        QStringList takenOut;
        // Counts the logic modifiers alone: in the first-column case the coil and the call box are
        // refused too, yet the count is 2.
        int refusedModifiers;
        int rows;
        // 16 is the limit while no cell reaches further; a coil at column 21 is in the 22nd
        // column, so that case expects 22.
        int columns;
    };
    // Cells are placed one after the other, so a later one can push out an earlier one of the same
    // load: v2 takes the place of v1 and y that of x, and both losers are listed as taken out. In
    // the dropped-link case the output of row 1 stands at column 2, so the link at column 3 goes
    // and the one at column 1 stays. The box that is 3 high at row 0 brings the row count to 3.
    const QList<Case> cases{
        {"the loaded cells take the place of the network's",
         {{"a", LD_TYPE, 0, 0}, {"y", COIL_TYPE, 1, 0}},
         {{"b", LD_TYPE, 0, 0}, {"z", COIL_TYPE, 3, 0}},
         {"b@0,0", "z@3,0"},
         {"a@0,0", "y@1,0"},
         0, 1, 16},
        {"the import's rail link and branch marks go",
         {},
         {{"b", LD_TYPE, 0, 0}, {"rail", VLINE_TYPE, 0, 1}, {"mpp", MPP_TYPE, 0, 0}, {"mps", MPS_TYPE, 1, 0},
          {"mark", INVENT_TYPE, 2, 0}, {"z", COIL_TYPE, 1, 0}},
         {"b@0,0", "z@1,0"},
         {},
         0, 1, 16},
        {"an output, a call box or a logic modifier in the first column is refused, each modifier counted",
         {},
         {{"y", COIL_TYPE, 0, 0}, {"inv", INV_TYPE, 0, 0}, {"mep", MEP_TYPE, 0, 1}, {"box", USERFB_TYPE, 0, 0, 4},
          {"b", LD_TYPE, 0, 0}},
         {"b@0,0"},
         {},
         2, 1, 16},
        {"a link in the top row or right of its row's output, and a cell off the grid, are dropped",
         {},
         {{"b", LD_TYPE, 0, 0}, {"y", COIL_TYPE, 2, 0}, {"c", LD_TYPE, 0, 1}, {"w", COIL_TYPE, 2, 1},
          {"top", VLINE_TYPE, 1, 0}, {"right", VLINE_TYPE, 3, 1}, {"v", VLINE_TYPE, 1, 1}, {"left", LD_TYPE, -1, 0},
          {"above", LD_TYPE, 1, -1}},
         {"b@0,0", "y@2,0", "c@0,1", "w@2,1", "v@1,1"},
         {},
         0, 2, 16},
        {"a rung longer than the setting keeps its cells and widens the grid",
         {},
         {{"b", LD_TYPE, 0, 0}, {"line", LINE_TYPE, 20, 0}, {"z", COIL_TYPE, 21, 0}},
         {"b@0,0", "line@20,0", "z@21,0"},
         {},
         0, 1, 22},
        {"a box reaching below the last row adds the rows it takes",
         {},
         {{"b", LD_TYPE, 0, 0}, {"box", FB_TYPE, 1, 0, 3, 3}},
         {"b@0,0", "box@1,0"},
         {},
         0, 3, 16},
        {"a cell takes the place of the cells it covers, loaded ones among them",
         {},
         {{"b", LD_TYPE, 0, 0}, {"v1", VLINE_TYPE, 1, 1}, {"c", LD_TYPE, 0, 1}, {"v2", VLINE_TYPE, 1, 1},
          {"x", LD_TYPE, 1, 0}, {"y", COIL_TYPE, 1, 0}},
         {"b@0,0", "c@0,1", "v2@1,1", "y@1,0"},
         {"v1@1,1", "x@1,0"},
         0, 2, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NoDrawingHost host;
        NetworkCells cells(&host);
        MadeCells made;
        for (Element *cell : made.make(c.held))
            cells.add(cell);
        const QList<Element *> loading = made.make(c.loaded);

        // The load frees the cells it drops, so from here on the pointers in loading may be dead;
        // the checks read only the returned lists, the network's list and the QPointers.
        const LoadedCells loaded = cells.load(loading);
        EXPECT_EQ(made.placed(loaded.placed), c.placed);
        EXPECT_EQ(made.placed(cells.elements), c.placed);
        EXPECT_EQ(made.placed(loaded.takenOut), c.takenOut);
        EXPECT_EQ(loaded.refusedModifiers, c.refusedModifiers);
        EXPECT_EQ(cells.rowCount, c.rows);
        EXPECT_EQ(cells.columnLimit(), c.columns);
        // The cells the load dropped are freed; the network holds the rest.
        for (const QPointer<Element> &cell : made.made)
            EXPECT_EQ(cell.isNull(), !loaded.placed.contains(cell) && !loaded.takenOut.contains(cell));
    }
}

// Rungs in place of every cell, each rung two rows below the last row the one before takes; the expected places
// are worked out by hand from that rule.
TEST(NetworkCellsEdits, RungsTakeThePlaceOfEveryCellEachTwoRowsBelowTheOneBefore)
{
    // Row 2 is left empty on purpose of none of the cells; the last one stands at row 3, which
    // gives the four rows.
    const QList<CellSpec> fourRows{{"a", LD_TYPE, 0, 0}, {"y", COIL_TYPE, 1, 0}, {"b", LD_TYPE, 0, 1},
                                   {"c", LD_TYPE, 0, 3}};
    struct Case
    {
        const char *what;
        int rows;
        QList<CellSpec> held;
        QList<QList<CellSpec>> rungs;
        // The value loadRungs must return. When it is false, placed lists the cells the network
        // held before.
        bool loads;
        QStringList placed;
        QStringList takenOut;
        int refusedModifiers;
        // The count can fall as well as grow: a rung of one row put on four rows leaves 1.
        int rowsAfter;
    };
    // In the first case the first rung takes row 0, so the second starts at 0 + 2 = 2; its box is
    // 2 high and takes rows 2 and 3, which makes four rows. A rung of marks alone is passed over,
    // so c starts at row 2 and not at 4. The refused modifier still counts as a rung that takes
    // row 0, so b starts at row 2 and three rows remain.
    const QList<Case> cases{
        {"two rungs on an empty network: more rows come",
         1, {},
         {{{"b", LD_TYPE, 0, 0}, {"z", COIL_TYPE, 1, 0}}, {{"d", LD_TYPE, 0, 0}, {"box", FB_TYPE, 1, 0, 3, 2}}},
         true, {"b@0,0", "z@1,0", "d@0,2", "box@1,2"}, {}, 0, 4},
        {"one rung on four rows: the network's cells go and so do the spare rows",
         4, fourRows,
         {{{"e", LD_TYPE, 0, 0}, {"w", COIL_TYPE, 1, 0}}},
         true, {"e@0,0", "w@1,0"}, {"a@0,0", "y@1,0", "b@0,1", "c@0,3"}, 0, 1},
        {"a rung as tall as the network keeps its rows",
         2, {{"a", LD_TYPE, 0, 0}},
         {{{"e", LD_TYPE, 0, 0}, {"f", LD_TYPE, 0, 1}, {"w", COIL_TYPE, 1, 0}}},
         true, {"e@0,0", "f@0,1", "w@1,0"}, {"a@0,0"}, 0, 2},
        {"the import's marks go; a rung of marks alone takes no rows",
         1, {},
         {{{"b", LD_TYPE, 0, 0}, {"mps", MPS_TYPE, 1, 0}, {"z", COIL_TYPE, 1, 0}},
          {{"rail", VLINE_TYPE, 0, 0}, {"mark", INVENT_TYPE, 1, 0}},
          {{"c", LD_TYPE, 0, 0}, {"mpp", MPP_TYPE, 1, 0}, {"y", COIL_TYPE, 1, 0}}},
         true, {"b@0,0", "z@1,0", "c@0,2", "y@1,2"}, {}, 0, 3},
        {"a rung whose cells the load refuses still takes its rows",
         1, {},
         {{{"inv", INV_TYPE, 0, 0}}, {{"b", LD_TYPE, 0, 0}, {"z", COIL_TYPE, 1, 0}}},
         true, {"b@0,2", "z@1,2"}, {}, 1, 3},
        {"marks alone leave the network as it was",
         4, fourRows,
         {{{"mps", MPS_TYPE, 0, 0}}, {{"rail", VLINE_TYPE, 0, 1}}},
         false, {"a@0,0", "y@1,0", "b@0,1", "c@0,3"}, {}, 0, 4},
        {"no rung leaves the network as it was",
         4, fourRows, {}, false, {"a@0,0", "y@1,0", "b@0,1", "c@0,3"}, {}, 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NoDrawingHost host;
        NetworkCells cells(&host);
        cells.rowCount = c.rows;
        MadeCells made;
        for (Element *cell : made.make(c.held))
            cells.add(cell);
        // Each rung is laid out from its own row 0; moving it down to its place is left to
        // loadRungs.
        QList<QList<Element *>> rungs;
        for (const QList<CellSpec> &rung : c.rungs)
            rungs << made.make(rung);

        // Starts out empty, so the checks on takenOut and refusedModifiers also show that a call
        // that loads nothing reports nothing.
        LoadedCells loaded;
        EXPECT_EQ(cells.loadRungs(rungs, &loaded), c.loads);
        EXPECT_EQ(made.placed(cells.elements), c.placed);
        // With nothing loaded the network still holds its old cells, which the load did not place,
        // so this comparison would not fit.
        if (c.loads) {
            EXPECT_EQ(made.placed(loaded.placed), c.placed);
        }
        EXPECT_EQ(made.placed(loaded.takenOut), c.takenOut);
        EXPECT_EQ(loaded.refusedModifiers, c.refusedModifiers);
        EXPECT_EQ(cells.rowCount, c.rowsAfter);
        // The marks and the refused cells are freed; the network holds the rest.
        for (const QPointer<Element> &cell : made.made)
            EXPECT_EQ(cell.isNull(), !cells.elements.contains(cell) && !loaded.takenOut.contains(cell));
    }
}
